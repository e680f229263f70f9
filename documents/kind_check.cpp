// _OK_DOK: the check of a document-kind field of a warehouse header. Only the kinds that fit
// the operation (and, where the document carries a currency, that currency) are admitted; a
// typed kind that is admitted stays, anything else opens the kind picker over the admitted
// kinds. The chosen symbol goes into the active field and the kind's name is shown beside it.
// The check never refuses.
//
// The admission filter lives only for one call: installed on the branch's work copy baza_dok
// before the seek, in force while the picker is open, removed before the field is written.
// Afterwards baza_dok is the current work area, on its index, without filter.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "documents/kind_check.h"

using namespace platform;

namespace warehouse {

namespace {

// The pieces of the admission filters: the kind's direction and stock effect, then the VAT and
// currency tests that some rows add.
constexpr std::string_view kHome = " .AND.  baza_dok->waluta $ 'PLN|PLZ|   '";
constexpr std::string_view kPassed = " .AND.  baza_dok->waluta == fltWal";

std::string kinds(char magazyn) {
    std::string s = "baza_dok->oper_kier == 'z' .AND.  baza_dok->magazyn == '?'";
    s[s.size() - 2] = magazyn;
    return s;
}

// The filter text of an operation and the flags; empty when every kind is admitted.
std::string admission_filter(const std::string& opr, bool czy_obcy, bool lZamow, bool lEdycja,
                             const std::string& fltWal) {
    const bool pln = fltWal == "PLN";
    // While an existing document is edited the currency narrows the choice: home currency for
    // "PLN", the document's own currency otherwise.
    auto by_edit = [&](std::string base) {
        if (!lEdycja) return base;
        return base + std::string(pln ? kHome : kPassed);
    };
    if (opr == "1") return "baza_dok->oper_kier == 's' .AND.  baza_dok->magazyn == '1'";
    if (opr == "2" || opr == "3") return kinds('1');
    if (opr == "4") {
        if (lZamow) return by_edit(kinds('7'));
        if (!czy_obcy) return by_edit(kinds('3'));
        return kinds('5') + " .AND. baza_dok->vat $ '0,2'" +
               std::string(pln || fltWal.empty() ? kHome : kPassed);
    }
    if (opr == "5") {
        if (czy_obcy) return kinds('5') + " .AND. baza_dok->vat == '1'";
        return by_edit(kinds('4'));
    }
    if (opr == "5a" || opr == "5b" || opr == "5c")
        return by_edit(kinds('5') + " .and. baza_dok->vat == '1'");
    if (opr == "10") return kinds('6');
    return {};
}

bool flag(const Value& v) {
    return v.is_log() && v.log();
}

}  // namespace

bool _ok_dok(const Value& kind, const Value& operacja, const Value& czy_obcy_arg,
             const Value& lZamow_arg, const Value& waluta, const Value& lEdycja_arg, int room) {
    tk::GetPtr get = tk::getactive();
    const bool czy_obcy = flag(czy_obcy_arg), lZamow = flag(lZamow_arg),
               lEdycja = flag(lEdycja_arg);
    std::string dok = padr(kind.as_str(), 3);
    memvar::PrivateScope scope;
    Value& fltWal = scope.declare("fltWal", Value(""));
    if (waluta.is_char() && !alltrim(waluta.str()).empty()) fltWal = waluta;

    db::WorkArea* found = db::areas().find("baza_dok");
    if (!found) throw RuntimeError("_OK_DOK", "the document kinds of the branch are not open");
    db::WorkArea& b = *found;
    db::areas().select_area(b.number());
    b.set_order(1);
    const std::string filter = admission_filter(operacja.is_char() ? operacja.str() : std::string(),
                                                czy_obcy, lZamow, lEdycja, fltWal.str());
    db::cmfilter(filter.empty() ? std::nullopt : std::optional<std::string_view>(filter));
    b.go_top();
    if (!b.seek(Value(suite::przeds() + suite::zaklad() + dok))) dok = suite::daj_dokum(10, 5, dok);
    db::cmfilter(std::nullopt);

    if (get) {
        get->var_put(Value(dok));
        get->update_buffer();
        const std::string name = b.eof() ? std::string() : db::field_text(b, "nazwa_dok");
        int width = db::field_width(b, "nazwa_dok");
        if (room > 0) width = std::min(width, room);
        term::devpos(get->row(), get->col() + 4);
        term::devout(padr(text::_p(name), width), term::k_bold(Value(0.0), Value(38.0)));
    }
    return true;
}

}  // namespace warehouse
