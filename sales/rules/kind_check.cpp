// The check of a sales header's document kind (OK_DOK): the kind must exist in the branch's
// work copy baza_dok, pass the kind filter the document's mode chooses, fit the document's
// currency, keep an offer an offer (and an ordinary document ordinary) and respect the OSS
// rule of the customer. A kind not admitted as typed is picked from the filtered list. On
// return baza_dok is selected and carries no filter.
#include <string>

#include "documents/item_services.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {

namespace {

// Two blanks, a bar and "RN": dokFilter8 looks for the kind's whole rodz_ewid inside this text, so
// both a kind with a blank register and an "RN" kind pass. filter_for also compares symb with it
// to choose between the filters, so the text must stay the same in both uses.
const char* const kRn = "  |RN";

// An empty currency counts as national, in line with the EMPTY(waluta) branch of the filter text
// built in ok_dok.
bool national(const std::string& waluta) {
    const std::string w = alltrim(waluta);
    return w.empty() || std::string_view("PLN|PLZ").find(w) != std::string_view::npos;
}

// The result is false in every case, so a rule can show its message and fail in one return
// statement.
bool refuse(const Value& text, int seconds = 3) {
    tk::kom3(text, 0, 0, seconds);
    return false;
}

// The register kind a correction may take and the currency of the source document, from the
// header bound to the editor.
void source_document(std::string& symb, std::string& waluta) {
    db::SavedAreas saved;
    saved.save("NAGLOWEK", 3);
    saved.save("DOKUMENT", 1);
    db::WorkArea& n = *db::areas().find("naglowek");
    db::WorkArea& d = *db::areas().find("dokument");
    const std::string branch = suite::branch_key();
    // When the header or its kind is not found, symb stays empty and waluta keeps the value the
    // caller passed in; the check then goes on with those.
    if (!n.seek(Value(branch + memvar::text("_odnosnik")))) {
        tk::kom3(Value("Brak dokumentu o odnos`niku: \"" + memvar::text("_odnosnik") + "\"!"), 0, 0,
                 3);
        return;
    }
    const std::string kind = db::field_text(n, "dokument");
    if (!d.seek(Value(branch + kind))) {
        tk::kom3(Value("Brak dokumentu: \"" + kind + "\" w bazie dokumento`w!"), 0, 0, 3);
        return;
    }
    const std::string ewid = db::field_text(d, "rodz_ewid");
    const double faktura = memvar::num("_faktura");
    // For example, _faktura 12 with a source register "RN" or blank gives "  |RN", while "FV"
    // stays "FV". Below 11, which happens when a document is edited, the register is taken as it
    // is, even when blank.
    symb = faktura >= 11 && (ewid == "RN" || alltrim(ewid).empty()) ? kRn : ewid;
    // A return is made in the currency of the invoice it returns to, a correction in its kind's.
    waluta = db::field_text(faktura == 11 ? n : d, "waluta");
}

// The first condition that holds wins, so the order is part of the rule: kaucja comes before an
// offer, and a return to a fiscal document before the receipt modes. The edit filter stands near
// the end, so it applies only when no special mode does.
std::string filter_for(bool kaucja, const std::string& symb) {
    const double faktura = memvar::num("_faktura");
    if (kaucja) return "dokFilt10()";
    if (memvar::log("czy_oferta")) return "dokFilter1()";
    if (memvar::log("czy_zamowienie")) return "dokFilter2()";
    if (faktura == 11 && dok_fiskalny(memvar::text("_dok_obcy"), "1")) return "dokFilter3()";
    if (memvar::log("czy_parag") || memvar::log("czy_kasa")) return "dokFilter4()";
    if (faktura == 11) return symb == kRn ? "dokFilter8()" : "dokFilter5()";
    if (faktura > 11) return symb == kRn ? "dokFilter9()" : "dokFilter6()";
    if (memvar::log("f_zalicz")) return "dokFilter7()";
    if (memvar::log("czy_edycja")) return "dokFilter01()";
    return "dokFilter0()";
}

// The currency rules of a found or picked kind.
bool currency_fits(db::WorkArea& b, bool jedna_wal, const std::string& waluta) {
    if (!jedna_wal) return true;
    const std::string kind = db::field_text(b, "waluta");
    if (national(waluta)) {
        if (!national(kind))
            return refuse(Value("Wybrany dokument musi byc` wystawiany w zl`otych !"));
    } else if (kind != waluta) {
        return refuse(Value(
            "Wybrany dokument musi byc` wystawiony w walucie: " + memvar::text("_waluta") + " !"));
    }
    return true;
}

}  // namespace

// The name is printed from column 15, so 36 - 15 - 1 leaves 20 characters. Padding to the full
// width wipes out a longer name shown there before.
std::string kind_name_shown(std::string_view stored_name) {
    constexpr int kRoom = 36 - 15 - 1;
    return padr(text::_p(stored_name), kRoom);
}

bool ok_dok(const Value& stary_dok, const Value& y_arg, const Value& jedna_wal_arg,
            const Value& waluta_arg, const Value& kaucja_arg) {
    // Defaults for omitted arguments: row 4, one currency enforced, kaucja off.
    const int y = static_cast<int>(y_arg.as_num(4));
    const bool jedna_wal = jedna_wal_arg.as_log(true);
    std::string waluta = waluta_arg.as_str();
    const bool kaucja = kaucja_arg.as_log(false);
    std::string symb;
    const bool c_of = memvar::log("czy_oferta");
    // For corrections and edits the source document's currency replaces the one passed in.
    if (memvar::num("_faktura") > 10 || memvar::log("czy_edycja")) source_document(symb, waluta);
    // The filters run by name and take no arguments; dokFilter5, 6 and 8 read the register from
    // this variable, so it must be set before the filter is put on.
    memvar::assign("symb", Value(symb));

    db::WorkArea* found = db::areas().find("baza_dok");
    if (!found) throw RuntimeError("OK_DOK", "the document kinds of the branch are not open");
    db::WorkArea& b = *found;
    db::areas().select_area(b.number());
    db::cmfilter(std::nullopt);
    std::string filter = filter_for(kaucja, symb);
    // With "EUR" the filter becomes, for instance, dokFilter0() .AND. waluta == "EUR". Kinds with
    // a blank currency are let through only for a national document.
    if (jedna_wal)
        filter += national(waluta) ? " .AND. (EMPTY(waluta) .OR. ALLTRIM(waluta) $ \"PLN|PLZ\")"
                                   : " .AND. waluta == \"" + waluta + "\"";
    db::cmfilter(filter);
    b.set_order(1);
    b.go_top();
    const bool typed = b.seek(Value(suite::branch_key() + memvar::text("_dokument")));
    // The picker has to run while the filter is still set, otherwise it would offer kinds the mode
    // does not admit. The filter is dropped straight after it, before any return.
    if (!typed) {
        const std::string picked = suite::daj_dokum(10, 5, memvar::text("_dokument"));
        memvar::assign("_dokument", Value(picked));
        db::cmfilter(std::nullopt);
        if (picked == "???") return false;
        // From here on the currency, register and name are read from the current record of
        // baza_dok, so it must be the picked kind.
        if (!currency_fits(b, jedna_wal, waluta)) return false;
    } else {
        db::cmfilter(std::nullopt);
        if (!currency_fits(b, jedna_wal, waluta)) return false;
        const std::string old = stary_dok.as_str();
        // A blank previous kind or an unchanged one needs no change guard. With czy_naglowek set
        // the guard runs only in edit mode.
        if (!alltrim(old).empty() && (!memvar::log("czy_naglowek") || memvar::log("czy_edycja")) &&
            memvar::text("_dokument") != old) {
            const bool offer_kind = db::field_text(b, "magazyn") == "6";
            if (c_of && !offer_kind)
                return refuse(Value("Niedozwolona zmiana dokumentu: oferta -> dokument zwykl`y !"));
            // dokFilter01 is the filter that admits "6" kinds to a document that is not an offer,
            // so this test is what stops an edited ordinary document from becoming one.
            if (!c_of && offer_kind)
                return refuse(Value("Niedozwolona zmiana dokumentu: dokument zwykl`y -> oferta!"));
            if (!memvar::log("nie_pytaj") &&
                !tk::decyzja(true, Value("Czy na pewno chcesz zmienic` rodzaj dokumentu ?")))
                return false;
            memvar::assign("zmiana_dok", Value(true));
        }
    }
    // The variable may not exist, hence the pointer test. The flag is worked out before the
    // customer check below is given the same variable.
    const Value* kraj = memvar::find("os_panstwo");
    const bool oss = kraj && kraj->is_char() && !alltrim(kraj->str()).empty();
    if (db::field_text(b, "rodz_ewid") == "OS") {
        Value& panstwo = memvar::get("os_panstwo");
        // An "OS" kind depends on the customer passing the OSS check; with any other kind, a
        // country already set is a contradiction and is refused.
        if (!tax::vat::os_ok_knt(memvar::value("_kontrahent"), panstwo)) return false;
    } else if (oss) {
        return refuse(Value::array({Value("Okres`lono wczes`niej pan`stwo kontrahenta, z kto`rym "
                                          "naste`puje"),
                                    Value("rozliczenie w ramach procedury unijnej (OSS)."),
                                    Value("W zwia`zku z powyx`szym, dokument musi byc` "
                                          "przypisany do"),
                                    Value("ewidencji tego typu!")}),
                      5);
    }
    // The calls above can work in other areas, and callers rely on baza_dok being selected on
    // return.
    db::areas().select_area(b.number());
    term::devpos(y, 11);
    term::devout(padr(memvar::text("_dokument"), 3));
    term::devpos(y, 15);
    term::devout(kind_name_shown(db::field_text(b, "nazwa_dok")),
                 term::k_bold(Value(0.0), Value(38.0)));
    // nie_pytaj silences the change question for one accepted check only; a refusal returns
    // earlier and leaves it set.
    memvar::assign("nie_pytaj", Value(false));
    return true;
}

namespace {
const expr::Registrar reg_ok_dok("OK_DOK", [](expr::Args& a) {
    return Value(ok_dok(a[0], a[1], a[2], a[3], a[4]));
});
}  // namespace

}  // namespace sales
