// The subject-of-taxation data of a sales document: the short text naming the subject of a sale
// not subject to VAT with the right to deduction (kept as the additional document datum "V  0"
// when the journal is replayed) and, for the register kinds "NO" and "WD", whether the document
// goes on the EU summary information. Asked once per save, in a small form.
#include <span>
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

// Walks the work lines and joins the names of the goods whose rate symbol is K or P, giving at
// most 80 characters, the width of the form's field. The order and record of TYMCZAS are restored,
// so it can also be called from the F2 key while the form is open. Without TYMCZAS the text is
// empty.
std::string daj_tow2vat() {
    std::string text;
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return text;
    db::KeepArea keep(t, db::KeepArea::kOrderRecord);
    for (t->go_top(); !t->eof(); t->skip()) {
        const std::string vat = db::field_text(*t, "vat_symbol");
        // The empty symbol is tested apart because find reports an empty string as found at
        // position 0, which would let lines without a rate in.
        if (vat.empty() || std::string("KP").find(vat) == std::string::npos) continue;
        if (!text.empty()) text += ", ";
        text += platform::alltrim(db::field_text(*t, "nazwa_mat"));
        // The cut may fall inside a name or right after a separator: with 78 characters gathered,
        // the next name adds just its ", ". At exactly 80 nothing more fits and the walk stops.
        if (text.size() > 80) text.resize(80);
        if (text.size() == 80) break;
    }
    return text;
}

// The answer is yes by default: for a new document, with _wrk_vat off, or when a table, the header
// or its VAT record is not found. Just a stored status_ue of 1 turns it to no.
bool ust_info_ue(bool lEdycja) {
    if (!mv::log("_wrk_vat") || !lEdycja) return true;
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* vat = db::areas().find("vat");
    if (!nag || !vat) return true;
    // Both tables are searched in order 1, and their earlier state must come back, since the
    // editor relies on where NAGLOWEK stands.
    db::KeepArea kn(nag, db::KeepArea::kAll), kv(vat, db::KeepArea::kOrderRecord);
    nag->set_order(1);
    vat->set_order(1);
    const std::string pz = mv::text("p_przds") + mv::text("p_zkld");
    const Value d = mv::value("_data_dok");
    if (!nag->seek(Value(pz + mv::text("_dokument") +
                         (d.is_date() ? platform::dtos(d.date()) : "") + mv::text("text_dowodu"))))
        return true;
    if (!vat->seek(Value(pz + db::field_text(*nag, "odnosnik")))) return true;
    return db::field_num(*vat, "status_ue") != 1;
}

// Results come back through the references, and the return value says whether a text remains. For
// a new document without a proposal cTow2Vat keeps what the caller passed in. The text is padded
// to 80 characters once the form was shown and to 120 otherwise, so callers have to trim it.
bool tow2vated(bool lEdycja, std::string& cTow2Vat, bool& sv_info_ue, bool& czy_stat_7) {
    std::string rodz;
    if (db::WorkArea* b = db::areas().find("baza_dok")) rodz = db::field_text(*b, "rodz_ewid");
    // The blank test is needed because an empty string would be found in the list too.
    const bool two = !platform::alltrim(rodz).empty() &&
                     std::string("NO|WD").find(platform::alltrim(rodz)) != std::string::npos;
    const int fields = two ? 2 : 1;
    czy_stat_7 = false;
    if (lEdycja) {
        cTow2Vat.clear();
        if (platform::suite::opendoddane(true)) {
            Value x;
            if (platform::suite::getdoddane(mv::text("_odnosnik"), "V  0", x) && x.is_char())
                cTow2Vat = x.str();
            platform::suite::closedoddane();
        }
    }
    // With p_tow2vat at 0 a text is proposed for every kind that has a register, with 2 for "NO"
    // alone; the default of 1 proposes nothing.
    const double p = mv::num("p_tow2vat", 1);
    const bool propose =
        (p == 0 && !platform::alltrim(rodz).empty()) || (p == 2 && platform::alltrim(rodz) == "NO");
    std::string proposal;
    // On an edit the stored text wins over the proposal, but propose still opens the form, where
    // F2 brings in the text from the lines.
    if (propose) {
        proposal = daj_tow2vat();
        if (!lEdycja) cTow2Vat = proposal;
    }
    cTow2Vat = platform::padr(cTow2Vat, 120);
    sv_info_ue = ust_info_ue(lEdycja);
    // With no text and nothing to propose the operator is not asked at all.
    if (!platform::alltrim(cTow2Vat).empty() || propose) {
        Value text(platform::padr(cTow2Vat, 80));
        Value ue(sv_info_ue);
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(
            tk::_rozwin(-2, 10, 7, two ? 15 : 14, 75,
                        "Przedmiot opodatkowania niepodl. opdatk. z  prawem do odl.", Value(38)));
        platform::term::devpos(12, 10);
        platform::term::devout(tk::screen_form("Przedmiot opdatkowania:"));
        const std::string ue_label = "Uwzgle`dniac` dokument na informacji podsumowuja`cej UE:";
        if (two) {
            platform::term::devpos(13, 10);
            platform::term::devout(tk::screen_form(ue_label));
        }
        platform::term::devpos(two ? 14 : 13, 16);
        platform::term::devout(tk::screen_form("F2 - dane z pozycji dokumentu"),
                               platform::term::k_bold(Value(0), Value(38)));
        tk::StatlineGuard help(
            "Enter-Zatwierdzenie danych,F2-Dane z pozycji dokumentu,Esc-Wyjs`cie bez zmian,"
            "Wykasowanie danych-Skasowanie zapisu");
        const int col1 = 10 + tk::shown_width("Przedmiot opdatkowania:") + 1;
        const int col2 = 10 + tk::shown_width(ue_label) + 1;
        int opcja = 1;
        for (;;) {
            // F2 is bound just while the text field is read and its former action is put back
            // afterwards. The block holds references to this function's variables and must not
            // stay bound once it returns.
            if (opcja == 1) {
                Value old = platform::term::setkey(
                    platform::term::K_F2, platform::expr::make_block([&](std::span<Value>) {
                        text = Value(platform::padr(daj_tow2vat(), 80));
                        // Changing text alone would not show in the field being edited, so the
                        // active field's variable, buffer and display are brought up to date as
                        // well.
                        if (tk::GetPtr g = tk::getactive()) {
                            g->var_put(text);
                            g->update_buffer();
                            g->display(true);
                        }
                        return Value();
                    }));
                tk::read_par(12, col1, text, Value("@S40"));
                platform::term::setkey(platform::term::K_F2, old);
            } else {
                tk::wybor_op(13, col2, ue);
            }
            if (tk::inc_opcje(opcja, fields, 3)) break;
        }
        // Set just when the second question was asked and answered yes, so other register kinds
        // leave it false.
        if (two && ue.as_log()) czy_stat_7 = true;
        cTow2Vat = text.as_str();
        sv_info_ue = ue.as_log(true);
    }
    // Without a text the EU answer falls back to its default of yes, whatever was chosen in the
    // form.
    if (platform::alltrim(cTow2Vat).empty()) sv_info_ue = true;
    return !platform::alltrim(cTow2Vat).empty();
}

}  // namespace sales
