// The deposit document of a saved sale: a document of its own for the sale's returnable
// deposit packaging, made (or made again) by the print area's secondary-document routine and
// then passed to settlements and payments like the sale itself. The link is the sale's
// odn_kauc; DajDKauc names the linked deposit document for the sale's printout.
//
// The editor's _odnosnik, _dokument and text_dowodu are switched to the deposit document only
// for its settlement and always given back; the work areas visited are restored on every path.
#include <string>

#include "documents/currency.h"
#include "documents/editors.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/deposit_document.h"
#include "sales/driver/driver.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// Restores the editor variables it switched, on every path. Besides the document's reference,
// kind and number, the stored customer, kind and number of an edited sale (the settlement step
// compares them with the document's to find a changed document) are switched too, to those of
// the deposit document, when the editor holds them.
class SwitchedEditor {
  public:
    SwitchedEditor() {
        for (int i = 0; i < kCount; ++i) {
            held_[i] = mv::find(kNames[i]) != nullptr;
            if (held_[i]) saved_[i] = mv::value(kNames[i]);
        }
    }
    ~SwitchedEditor() {
        for (int i = 0; i < kCount; ++i)
            if (held_[i]) mv::assign(kNames[i], saved_[i]);
    }
    SwitchedEditor(const SwitchedEditor&) = delete;
    SwitchedEditor& operator=(const SwitchedEditor&) = delete;

    // The editor now names the deposit document whose header n stands on; before it was made
    // again it was that of the customer `before` for the gross `wart` with the VAT `vat` (its
    // settlement record, when the customer changed, is taken off as an edited document's is).
    void to(db::WorkArea& n, const std::string& odnosnik, const Value& before, double wart,
            double vat) {
        mv::assign("_odnosnik", Value(odnosnik));
        mv::assign("_dokument", db::field_value(n, "dokument"));
        mv::assign("text_dowodu", db::field_value(n, "nr_dowodu"));
        if (held_[3])
            mv::assign("_old_kont", before.is_char() ? before : db::field_value(n, "kontrahent"));
        if (held_[4]) mv::assign("_old_dok", db::field_value(n, "dokument"));
        if (held_[5]) mv::assign("_old_numer", db::field_value(n, "nr_dowodu"));
        if (held_[6]) mv::assign("_old_wart", Value(wart));
        if (held_[7]) mv::assign("_old_kw_pod", Value(vat));
    }

  private:
    static constexpr int kCount = 8;
    static constexpr const char* kNames[kCount] = {"_odnosnik", "_dokument",  "text_dowodu",
                                                   "_old_kont", "_old_dok",   "_old_numer",
                                                   "_old_wart", "_old_kw_pod"};
    bool held_[kCount] = {};
    Value saved_[kCount];
};

void say(int row, int col, const std::string& text) {
    term::devpos(row, col);
    term::devout(platform::text::_p(text));
}

// The deposit kinds offered: sales kinds without VAT of stock effect "3" in the document's
// currency (a PLN document: blank, "PLN" or "PLZ").
std::string deposit_kind_filter() {
    std::string waluta = "(waluta == '   ' .or. waluta == 'PLN' .or. waluta == 'PLZ')";
    if (documents::jestwaluta()) waluta = "waluta == '" + mv::text("_waluta") + "'";
    return "przeds == '" + platform::suite::przeds() + "' .and. zaklad == '" +
           platform::suite::zaklad() + "' .and. vat == '2' .and. oper_kier == 's' .and. " +
           "magazyn == '3' .and. " + waluta;
}

}  // namespace

bool par_d_kauc(const std::string& ckontr, std::string& cdok_kauc) {
    const std::string before = cdok_kauc;
    const Value colours = term::k_set_zestaw(Value(38));
    db::WorkArea* k = db::areas().find("kontrahe");
    db::WorkArea* d = db::areas().find("dokument");
    bool result = false;
    if (k && d) {
        db::KeepArea keep_k(k, db::KeepArea::kAll);
        db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
        k->set_order(1);
        d->set_order(1);
        if (!k->seek(Value(platform::suite::przeds() + ckontr))) {
            tk::kom3(Value::array(
                         {Value("Tworzenie dokumentu kaucyjnego."),
                          Value("Nie znalezion kontrahenta o ID: " + platform::alltrim(ckontr))}),
                     0, 0, 5);
        } else {
            tk::WindowGuard window(
                tk::_rozwin(-2, 10, 25, 14, 55, "Dane dokumentu kaucyjnego", Value(38)));
            tk::statline("F2-Dokumenty kaucyjne,Enter-Potwierdzenie,Esc-Rezygnacja");
            say(12, 27, "Kontrahent:");
            term::devpos(12, 39);
            term::devout(platform::text::_p(db::field_text(*k, "skrot")), term::k_bold());
            {
                db::AreaGuard g(d->number());
                db::cmfilter(deposit_kind_filter());
            }
            if (platform::alltrim(cdok_kauc).empty()) cdok_kauc = mv::text("sp_psk_dok");
            Value field(platform::padr(cdok_kauc, 3));
            say(13, 27, "Dokument :");
            const std::string branch = platform::suite::branch_key();
            tk::GetList gets{tk::Get::ref(13, 38, field, "cDokKauc")};
            gets[0]->valid([d, &branch](tk::Get& g) {
                if (d->seek(Value(branch + g.var_get().as_str()))) return true;
                const std::string picked =
                    platform::suite::daj_dokum(3, 20, g.var_get().as_str(), false);
                g.var_put(Value(picked));
                g.update_buffer();
                return picked != "???";
            });
            tk::statline("F2-Dokument,Enter-Potwierdzenie,Esc-Rezygnacja");
            const Value f2 = term::setkey(
                term::K_F2, term::make_block([](std::span<Value>) {
                    tk::GetPtr active = tk::getactive();
                    if (!active) return Value();
                    const std::string picked = platform::suite::daj_dokum(3, 20, "", false);
                    active->var_put(Value(picked == "???" ? std::string("   ") : picked));
                    active->update_buffer();
                    return Value();
                }));
            tk::readmodal(gets);
            term::setkey(term::K_F2, f2);
            tk::statline(-1);
            tk::statline(-1);
            if (term::lastkey() == term::K_ESC) {
                cdok_kauc = before;
            } else {
                cdok_kauc = field.as_str();
                result = true;
            }
            db::AreaGuard g(d->number());
            db::cmfilter(std::nullopt);
        }
    }
    term::k_set_zestaw(colours);
    return result;
}

bool dok_kaucyjne(const std::string& odn_in) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* k = db::areas().find("kontrahe");
    db::WorkArea* d = db::areas().find("dokument");
    if (!n) return false;
    db::KeepArea keep_n(n, db::KeepArea::kAll);
    std::optional<db::KeepArea> keep_k, keep_d;
    if (k) keep_k.emplace(k, db::KeepArea::kOrderRecord), k->set_order(1);
    if (d) keep_d.emplace(d, db::KeepArea::kOrderRecord);
    n->set_order(3);
    const std::string branch = platform::suite::branch_key();
    const std::string odnosnik = mv::text("_odnosnik");
    // An empty reference names no document (a part of a key would find the branch's first).
    if (platform::alltrim(odnosnik).empty() || !n->seek(Value(branch + odnosnik))) {
        tk::kom3(Value::array({Value("Tworzenie dokumentu kaucyjnego."),
                               Value("Nie znalezion dokumentu pierwotnego o odnos`niku: " +
                                     platform::alltrim(odnosnik))}),
                 0, 0, 5);
        return false;
    }
    std::string cdok_kauc;
    bool zwrot = false;
    // The deposit document is the sale's customer's, also when it is made again after an edit
    // moved the sale to another customer.
    const Value kontrahent = db::field_value(*n, "kontrahent");
    // The deposit document made before, as it stood: its customer and gross value.
    Value deposit_kontrahent;
    double deposit_wart = 0, deposit_vat = 0;
    const std::string codn_kauc = db::field_text(*n, "odn_kauc");
    if (!platform::alltrim(codn_kauc).empty()) {
        const std::string main_kind = db::field_text(*n, "dokument");
        const std::string main_nr = db::field_text(*n, "nr_dowodu");
        if (n->seek(Value(branch + codn_kauc))) {
            cdok_kauc = db::field_text(*n, "dokument");
            zwrot = true;
            deposit_kontrahent = db::field_value(*n, "kontrahent");
            deposit_vat = db::field_num(*n, "kw_podatku");
            deposit_wart = db::field_num(*n, "wartosc") + deposit_vat;
        } else {
            tk::kom3(Value::array({Value("Dok.: " + platform::alltrim(main_kind) + " nr " +
                                         platform::alltrim(main_nr)),
                                   Value("Nie znaleziono dokumentu kaucyjnego")}),
                     0, 0, 4);
        }
    } else {
        zwrot = par_d_kauc(kontrahent.as_str(), cdok_kauc);
    }
    if (!zwrot) return false;
    mv::PrivateScope scope;
    const Value* osoba = mv::find("_osoba_pr");
    if (!osoba || !osoba->is_char()) scope.declare("_osoba_pr", Value(""));
    Value odn(odn_in);
    documents::above::drukru(odn, Value(cdok_kauc), mv::value("_osoba_pr"), Value(true),
                             Value(false), kontrahent, Value(), Value(), Value(true));
    n->set_order(3);
    // A deposit document not made comes back as an empty reference: it names no document.
    const std::string made = odn.is_char() ? odn.str() : std::string();
    if (platform::alltrim(made).empty() || !n->seek(Value(branch + made))) {
        tk::kom3(Value::array({Value("Nie znaleziono dokumentu kaucyjnego o odnos`niku: " +
                                     platform::alltrim(odnosnik)),
                               Value("Przesyl` do modul`u ROZRACH nie be`dzie przeprowadzony.")}),
                 0, 0, 5);
        return zwrot;
    }
    // The deposit document's settlement and payment; its marks go to its own header.
    Value tab_przes = Value::array({Value(0), Value(false), Value(0), Value(0), Value(0)});
    Value rozr_wart(0.0), rozr_kw_pod(0.0), zaplacono(false);
    const double kw = db::field_num(*n, "wartosc") + db::field_num(*n, "kw_podatku");
    const Value data_zpl = db::field_value(*n, "data_plat");
    bool czy_vat = false;
    if (k) {
        db::KeepArea keep(k, db::KeepArea::kRecord);
        if (k->seek(Value(platform::suite::przeds() + db::field_text(*n, "kontrahent"))))
            czy_vat = db::field_value(*k, "czy_vat").as_log(false);
    }
    {
        SwitchedEditor editor;
        editor.to(*n, made, deposit_kontrahent, deposit_wart, deposit_vat);
        const uint32_t rec = n->recno();
        rozr_zapl(tab_przes, rozr_wart, zaplacono, data_zpl, Value(""),
                  Value(documents::jestwaluta()), kw > 0 ? Value(kw) : Value(), rozr_kw_pod,
                  Value(mv::log("p_vat") && czy_vat));
        n->set_order(3);
        n->go_to(rec);
        db::AreaGuard g(n->number());
        pisz_znaczniki(tab_przes);
    }
    return zwrot;
}

std::string dajdkauc() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof() || !db::has_field(*n, "odn_kauc")) return "";
    const std::string odn = db::field_text(*n, "odn_kauc");
    if (platform::alltrim(odn).empty()) return "";
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(platform::suite::branch_key() + odn))) return "";
    return platform::alltrim(db::field_text(*n, "dokument")) + " " +
           platform::alltrim(db::field_text(*n, "nr_dowodu")) + " " +
           platform::dtoc(db::field_value(*n, "data_dok").date());
}

}  // namespace sales
