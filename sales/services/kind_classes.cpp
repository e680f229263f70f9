// Questions about document kinds asked by the sales editors: the class of a kind (sales kinds of
// the VAT register, fiscal receipts, issue notes), whether a secondary fiscal document may follow
// a kind, whether a date is closed by a posted daily statement, and the register kind shown in
// the header window.
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// Answers yes-or-no questions about document kinds from the fields of their dokument record, and
// draws the register kind in the header window. kind_of_class holds the rules and judges the
// record the area stands on; czy_dok brings the area to the right record first, and wtor_fisk
// builds on czy_dok. data_sn and sh_ewid stand apart, reading naglowek and baza_dok.
bool in_list(const std::string& item, const std::string& list) {
    return list.find(item) != std::string::npos;
}

bool kind_of_class(db::WorkArea& d, const std::string& co) {
    const std::string oper = db::field_text(d, "oper_kier"), mag = db::field_text(d, "magazyn");
    const std::string ewid = db::field_text(d, "rodz_ewid"), fisk = db::field_text(d, "fiskalny");
    // The blank test comes first because in_list is a plain substring search, which finds an empty
    // text in any list.
    if (co == "Ru" || co == "Fa")
        return oper == "s" && mag == "3" && !alltrim(ewid).empty() &&
               in_list(ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN") && fisk != "1";
    if (co == "PrFisk") return oper == "s" && mag == "3" && fisk == "1";
    if (co == "Wz") return oper == "s" && mag == "3" && alltrim(ewid).empty();
    return false;
}

}  // namespace

bool czy_dok(const std::string& cCo, const Value& cDok) {
    db::WorkArea& d = open_area("dokument");
    // Without a kind code the current record is judged, and the area is left in order 1. With a
    // code, the order and record are kept for the caller.
    if (!cDok.is_char()) {
        d.set_order(1);
        return !d.eof() && kind_of_class(d, cCo);
    }
    db::KeepArea keep(&d, db::KeepArea::kOrderRecord);
    d.set_order(1);
    return d.seek(Value(branch_key() + cDok.str())) && kind_of_class(d, cCo);
}

bool wtor_fisk(const Value& cDok, const Value& nJak) {
    // The setting must reach the asked level, 2 by default: a setting of 1 fails when nJak is
    // omitted and passes when nJak is 1.
    const double jak = nJak.is_num() ? nJak.num() : 2;
    if (czy_dok("Ru", cDok) || czy_dok("Fa", cDok)) return memvar::num("sp_wtor_fa") >= jak;
    if (czy_dok("PrFisk", cDok)) return memvar::num("sp_wtor_pr") >= jak;
    return false;
}

bool data_sn() {
    db::WorkArea& n = open_area("naglowek");
    const Value data = db::record_field(n, "data_dok");
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 1);
    db::areas().select_area(selected);
    bool closed = false;
    // A statement that exists but has an empty lp and zeros in do_vat and do_fk leaves the date
    // open, as does a missing statement or date.
    if (data.is_date() && n.seek(Value(branch_key() + "Sn " + dtos(data.date()))))
        closed = !empty(db::field_value(n, "lp")) || db::field_num(n, "do_vat") != 0 ||
                 db::field_num(n, "do_fk") != 0;
    db::odtw_obszar(saved);
    return closed;
}

void sh_ewid() {
    if (!memvar::log("p_vat")) return;
    db::WorkArea& b = open_area("baza_dok");
    std::string text = text::_p(alltrim(db::field_text(b, "opis_ewid")));
    // Cut to 25 characters plus two dots, 27 in all, which leaves room for "/" and a two-character
    // kind within the 30 used below.
    if (text.size() > 27) text = text.substr(0, 25) + "..";
    const std::string ewid = db::field_text(b, "rodz_ewid");
    if (!alltrim(ewid).empty()) text += "/" + ewid;
    text = alltrim(padr(text, 30));
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    const int w = cols - 2 - 56;
    // The label takes 7 places. On 80 columns w is 22, so texts of up to 14 characters get the
    // label, 15 to 22 stand alone, and longer ones are cut to 19 plus "...".
    if (static_cast<int>(text.size()) + 7 < w) {
        term::devpos(5, 56);
        term::devout("Ewid.: ");
        term::devout(text, term::k_bold(Value(0)));
        return;
    }
    if (static_cast<int>(text.size()) > w) text = text.substr(0, std::max(0, cols - 61)) + "...";
    term::devpos(5, 56);
    term::devout(text, term::k_bold(Value(0)));
}

}  // namespace sales
