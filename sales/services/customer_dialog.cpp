// The dialog "Kontrahent i dokument": the customer of a secondary or correction document and
// the kind of its related document (offered from the branch's kinds that fit the mode and the
// currency), with a one-line summary in the header area. The orders and records of KONTRAHE
// and DOKUMENT, the work area and the colours come back as they were.
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// The function keys have negative codes, falling by one from F2, while Esc has its ordinary
// character code.
constexpr int kEsc = 27, kF2 = -1, kF3 = -2, kF4 = -3;

// Builds the condition as text: the company, branch and currency are pasted in as literals at the
// time of the call, so a later change of those variables does not alter a filter already set. In
// this expression language $ tests whether the left text occurs in the right one, so !fiskalny $
// '21' keeps out the kinds marked '2' or '1'.
std::string kinds_filter(bool edytuj) {
    std::string f = "przeds == '" + memvar::text("p_przds") + "' .and. zaklad == '" +
                    memvar::text("p_zkld") + "' .and. dokument <> 'Sn '";
    // For _faktura 11 the flag edytuj decides which kinds fit: without it only those with fiskalny
    // '1', with it those marked neither '1' nor '2' that have vat '1'. Every other mode takes vat
    // '0' and a filled rodz_ewid from the list.
    if (memvar::num("_faktura") == 11 && !edytuj)
        f += " .and. fiskalny == '1' .and. magazyn == '4' .and. oper_kier == 's'";
    else if (memvar::num("_faktura") == 11)
        f += " .and. !fiskalny $ '21' .and. magazyn == '4' .and. oper_kier == 's' .and. vat == '1'";
    else
        f += " .and. !fiskalny $ '21' .and. rodz_ewid $ 'FV|WD|EX|NO|SW|ND|WT|IS|DN' .and. "
             "!empty(rodz_ewid) .and. vat == '0'";
    // A document in a currency needs a kind of exactly that currency; otherwise a blank currency,
    // PLN and PLZ all count as domestic.
    if (documents::jestwaluta())
        f += " .and. waluta == '" + memvar::text("_waluta") + "'";
    else
        f += " .and. (empty(waluta) .or. waluta == 'PLN' .or. waluta == 'PLZ')";
    return f;
}

// Wraps a plain callable as a block that setkey can hold; the block ignores its arguments and
// returns an empty value. The callables used below refer to locals of par_kontrah, so the keys
// must be cleared before that function returns.
Value key_block(std::function<void()> fn) {
    return term::make_block([fn = std::move(fn)](std::span<Value>) {
        fn();
        return Value();
    });
}

}  // namespace

// Runs two reads one after the other, customer and then document kind. Esc in either puts ckontr
// and cskrot back as they came in. The result is the customer code or, when that is blank, a zero
// formatted to the width of the kontrahent field, so the caller gets text of the field's width
// either way.
std::string par_kontrah(Value& ckontr, Value& cskrot, const Value& czy_pusty_v,
                        const Value& lEdytKontr_v) {
    const bool czy_pusty = czy_pusty_v.as_log(true), edytuj = lEdytKontr_v.as_log(true);
    db::WorkArea& k = open_area("kontrahe");
    db::WorkArea& d = open_area("dokument");
    const int selected = db::areas().current_area();
    db::KeepArea keep_k(&k, db::KeepArea::kOrderRecord);
    db::KeepArea keep_d(&d, db::KeepArea::kOrderRecord);
    k.set_order(2);
    d.set_order(1);
    const Value colours = term::k_set_zestaw(Value(38));
    tk::WindowGuard window(tk::_rozwin(-2, 10, 25, 15, 55, "Kontrahent i dokument", Value(38)));
    // These are copies, because the pickers write straight into the caller's variables and Esc
    // needs the old values.
    const Value entry_kontr = ckontr, entry_skrot = cskrot;
    // The reference stays bound to the memory variable, so the field, the F2 handler and the Esc
    // branch all work on one value. Three blanks stand for no kind chosen.
    Value& wtorny = memvar::find("_wtorny_pr") ? memvar::get("_wtorny_pr")
                                               : memvar::assign("_wtorny_pr", Value("   "));
    const Value entry_wtorny = wtorny;
    term::devpos(12, 27);
    term::devout("Kontrahent :");
    if (edytuj) {
        tk::statline("F2/F3/F4-Kontrahent,Enter-Potwierdzenie,Esc-Rezygnacja");
        tk::GetList gets;
        auto g = tk::Get::ref(12, 40, cskrot, "cskrot");
        // The picker fills in ckontr as well as the short name, and its answer decides whether the
        // field may be left.
        g->valid([&](tk::Get&) {
            suite::customers::PickerOptions o;
            o.allow_empty = czy_pusty;
            return suite::customers::f_kontrah(cskrot, ckontr, o);
        });
        gets.push_back(g);
        const char* groups[3] = {"", "1", "2"};
        const int keys[3] = {kF2, kF3, kF4};
        // F2 offers customers without a group limit, F3 passes group "1" and F4 group "2". The
        // group is captured by value because it lives for one pass of the loop only; the other
        // captures outlive it.
        for (int i = 0; i < 3; ++i) {
            const std::string grupa = groups[i];
            term::setkey(keys[i], key_block([&, grupa] {
                             suite::customers::f1_kontrah();
                             suite::customers::PickerOptions o;
                             o.grupa = grupa;
                             o.allow_empty = czy_pusty;
                             suite::customers::f_kontrah(cskrot, ckontr, o);
                             // The picker changed cskrot behind the field's back, so the edit
                             // buffer has to be reloaded from it.
                             if (tk::GetPtr a = tk::getactive()) a->update_buffer();
                         }));
        }
        tk::myread(gets, Value(), {kF2, kF3, kF4});
        // F2 is left alone here: the second read binds it anew, and the common ending clears it
        // when Esc skips that read.
        term::setkey(kF3, Value());
        term::setkey(kF4, Value());
        tk::statline(-1);
    }
    if (term::lastkey() == kEsc) {
        ckontr = entry_kontr;
        cskrot = entry_skrot;
    } else {
        tk::statline("F2-Dokument,Enter-Potwierdzenie,Esc-Rezygnacja");
        term::setkey(kF2, key_block([&] {
                         const std::string kind = suite::daj_dokum(3, 20, "");
                         wtorny = Value(kind == "???" ? std::string("   ") : kind);
                         if (tk::GetPtr a = tk::getactive()) a->update_buffer();
                     }));
        db::areas().select_area(d.number());
        d.set_filter(kinds_filter(edytuj));
        // As usual in xBase, a new filter acts once the record pointer moves, so the move to the
        // top puts the area on a matching record.
        d.go_top();
        term::devpos(14, 27);
        term::devout("Dokument :");
        tk::GetList gets;
        auto g = tk::Get::ref(14, 38, wtorny, "_wtorny_pr");
        g->valid([&](tk::Get&) {
            // A code found under the branch key is accepted at once; anything else opens the
            // picker, and leaving that without a choice keeps the cursor in the field.
            if (d.seek(Value(branch_key() + wtorny.as_str()))) return true;
            const std::string kind = suite::daj_dokum(3, 20, wtorny.as_str());
            wtorny = Value(kind);
            return kind != "???";
        });
        gets.push_back(g);
        tk::myread(gets, Value(), {kF2});
        tk::statline(-1);
        if (term::lastkey() == kEsc) {
            // Esc at this stage also undoes the customer accepted in the first read, not just the
            // kind.
            ckontr = entry_kontr;
            cskrot = entry_skrot;
            wtorny = entry_wtorny;
        } else if (val(ckontr.as_str()) == 0 || alltrim(wtorny.as_str()).empty()) {
            // Without a customer number or a kind the old summary is wiped with blanks, and the
            // person and NIP variables keep their values.
            term::devpos(3, 51);
            term::devout(std::string(26, ' '), term::k_norm(Value(0), Value(38)));
        } else {
            // The code lookup needs order 1, keyed by company and customer code; order 2 was in
            // force for the entry of the short name.
            k.set_order(1);
            const bool found = k.seek(Value(memvar::text("p_przds") + ckontr.as_str()));
            if (memvar::log("czy_parag"))
                memvar::assign("_NIP_parag",
                               Value(found ? alltrim(db::field_text(k, "nip")) : std::string()));
            // A customer that is not found gives an empty person, so nothing is left over from an
            // earlier choice.
            const std::string osoba = found ? db::field_text(k, "osoba") : std::string();
            memvar::assign("_osoba", Value(osoba));
            memvar::assign("_osoba_pr", Value(osoba));
            const std::string norm = term::k_norm(Value(0), Value(38)),
                              bold = term::k_bold(Value(0), Value(38));
            fiscal::multisay(3, 52,
                             Value::array({Value::array({Value("Dok. "), Value(norm)}),
                                           Value::array({wtorny, Value(bold)}),
                                           Value::array({Value(" Kontr. "), Value(norm)}),
                                           Value::array({cskrot, Value(bold)})}));
        }
        // The filter is taken off by hand, since the guard was asked to keep only the order and
        // the record.
        d.set_filter("");
    }
    term::setkey(kF2, Value());
    term::k_set_zestaw(colours);
    window.close();
    keep_d.restore();
    keep_k.restore();
    db::areas().select_area(selected);
    const std::string kod = ckontr.as_str();
    return alltrim(kod).empty() ? str(0, db::field_width(k, "kontrahent")) : kod;
}

}  // namespace sales
