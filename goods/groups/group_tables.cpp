// The group tables' checks (name, emptiness, marked-groups strings), the per-row look-ups of a
// goods item's group and card, and the helpers every group routine shares.
//
// Invariants: group numbers and names are unique in the branch; a goods item's memberships
// follow one another in MATGRUPY's order 2 by group number, so its first membership is the
// group of highest priority. None of the look-ups changes a record, the selected area or the
// order of a table it visits.
#include <string>

#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace groups_detail {

// The answer is a reference, so callers use the area without a null test. A table that is not open
// stops the routine here, before any record has been read or written.
db::WorkArea& need(std::string_view routine, std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w)
        throw RuntimeError(std::string(routine),
                           "the table " + upper_ascii(alias) + " is not open");
    return *w;
}

// The leading blanks make text order the same as number order: 9 becomes "    9" and sorts before
// "   10". The keys and the priority of groups rest on this, so a number must not be stored or
// sought unpadded.
std::string group_number(double n) {
    return str(n, 5, 0);
}

std::string branch_prefix() {
    return suite::przeds() + suite::zaklad();
}

bool seek_group(db::WorkArea& grupy, const std::string& number) {
    return grupy.seek(Value(branch_prefix() + number));
}

// The seek lands on the code's first membership, and the loop goes on while code and branch still
// match, so it ends at the next code or at the end of the table. `code` is compared with the field
// text itself; only the seek key goes through _pl. When `each` answers false, the cursor stays on
// that membership. `each` must leave the record and order of `m` alone, because the skip goes on
// from wherever the cursor stands. A code without memberships means no call at all.
void for_each_membership(db::WorkArea& m, const std::string& code,
                         const std::function<bool()>& each) {
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (!m.seek(Value(przeds + zaklad + text::_pl(code)))) return;
    while (!m.eof() && db::field_text(m, "material") == code &&
           db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds) {
        if (!each()) return;
        m.skip(1);
    }
}

bool accounting_link() {
    return memvar::log("p_fk") && memvar::log("_wrk_fk");
}

std::string accounting_year() {
    int y = 0, mo = 0, d = 0;
    const Value pik = memvar::value("pik_data");
    // When pik_data holds no date the year stays 0 and the answer is "   0".
    if (pik.is_date()) split_date(pik.date(), y, mo, d);
    return str(y, 4, 0);
}

// The check needs only two records: the first card of the code and the one after it. If the next
// record is past the end or differs in code, filt or branch, the card is the only one. With cards
// in warehouses 1 and 2 the skip lands on the second, everything matches, and the answer is false.
bool single_card(db::WorkArea& s, const std::string& code) {
    if (!s.seek(Value(text::_pl(branch_prefix() + "11" + code))) ||
        db::field_text(s, "material") != code)
        return false;
    const uint32_t card = s.recno();
    s.skip(1);
    const bool single = s.eof() || db::field_text(s, "material") != code ||
                        db::field_text(s, "filt") != "11" ||
                        db::field_text(s, "zaklad") != suite::zaklad() ||
                        db::field_text(s, "przeds") != suite::przeds();
    // The skip has moved the cursor, and ok_towar reads the goods code from the record left here.
    s.go_to(card);
    return single;
}

// The widths are fixed, so the parts stay aligned: warehouse 5 gives "  5", and with sp_ceny a
// price of 12.5 adds "12.50" behind eight blanks.
std::string card_key(db::WorkArea& s) {
    std::string key = db::field_text(s, "material") + str(db::field_num(s, "magazyn"), 3, 0);
    if (memvar::log("sp_ceny")) key += str(db::field_num(s, "cena"), 13, 2);
    return key;
}

}  // namespace groups_detail

using namespace groups_detail;

bool ok_grupa(const std::string& nazwa_gr, bool lNowa) {
    db::WorkArea& g = need("OK_GRUPA", "grupy");
    // The record is noted before the seek below moves the cursor. A change that keeps the name
    // finds this same record and is not refused; a new group, or a GRUPY standing at its end, has
    // no record of its own, so there every match is a duplicate.
    const uint32_t rec = g.recno();
    const bool at_record = !g.eof();
    db::SavedAreas saved;
    saved.save("GRUPY", 1);
    const char* refusal = nullptr;
    if (alltrim(nazwa_gr).empty()) {
        refusal = "Nazwa grupy nie mox`e byc` pusta !";
    } else if (nazwa_gr[0] == ' ') {
        refusal = "Pierwszy znak nazwy grupy nie mox`e byc` spacja` !";
    } else {
        // The name is padded to the field's width so that the seek compares whole names: a new
        // "Piwo" does not run into an existing "Piwo jasne".
        const int w = db::field_width(g, "nazwa");
        if (g.seek(Value(text::_pl(branch_prefix() + padr(nazwa_gr, w)))) &&
            (lNowa || !at_record || g.recno() != rec))
            refusal = "Grupa o takiej nazwie jux` istnieje !";
    }
    // The area is put back before the message, so GRUPY is already on its own record and order
    // while the message is shown.
    saved.restore();
    if (refusal) {
        tk::kom3(Value(refusal), 0, 0, 3);
        return false;
    }
    return true;
}

// One seek by branch and group number is enough, since the first membership found already proves
// that the group has goods. The number is read from GRUPY's current record, which this routine
// does not move.
bool empty_grupa() {
    db::WorkArea& g = need("EMPTY_GRUPA", "grupy");
    db::WorkArea& m = need("EMPTY_GRUPA", "matgrupy");
    const std::string grupa = db::field_text(g, "grupa");
    db::SavedAreas saved;
    saved.save("MATGRUPY", 1);
    return !m.seek(Value(branch_prefix() + grupa));
}

bool spr_gr_zaz(std::string& grupy_str) {
    db::WorkArea& g = need("SPR_GR_ZAZ", "grupy");
    db::SavedAreas saved;
    saved.save("GRUPY", 2);
    std::string kept;
    // An entry takes 6 characters and the "|" in front is stepped over: entry 1 is read from
    // offset 1, entry 2 from offset 7. The division drops an incomplete entry at the end. If group
    // 3 is gone, "|    3|   12" becomes "|   12".
    for (size_t n = 1; n <= grupy_str.size() / 6; ++n) {
        const std::string number = grupy_str.substr(6 * n - 5, 5);
        if (seek_group(g, number)) kept += "|" + db::field_text(g, "grupa");
    }
    saved.restore();
    grupy_str = kept;
    return true;
}

namespace {

// The group name of the first membership accepted by `take` (the plain rule takes only the
// first membership, whatever its group).
std::string group_of(const std::string& code, const char* field, bool plain,
                     const std::string& listed) {
    db::WorkArea& m = need("GR_TOWAROWA", "matgrupy");
    db::WorkArea& g = need("GR_TOWAROWA", "grupy");
    // The blanks have the field's width, so a goods item without a group still fills its report
    // column.
    std::string result = space(db::field_width(g, field));
    db::SavedAreas saved;
    saved.save("MATGRUPY", 2);
    saved.save("GRUPY", 2);
    for_each_membership(m, code, [&] {
        const std::string grupa = db::field_text(m, "grupa");
        // The plain rule stops after the first membership even when its group has no record in
        // GRUPY; the blanks then stay, and the second group is not tried.
        if (plain) {
            if (seek_group(g, grupa)) result = db::field_text(g, field);
            return false;
        }
        // Here the walk goes on until a group is both listed and present in GRUPY. With
        // memberships 3 and 12 and only 12 listed, the name of group 12 is returned.
        if (contains(grupa, listed) && seek_group(g, grupa)) {
            result = db::field_text(g, field);
            return false;
        }
        return true;
    });
    return result;
}

}  // namespace

// The listed groups count only when wydr_kp exists and is a true logical; a missing variable or
// one of another type falls back to the first group.
std::string gr_towarowa(const std::string& skr_towaru) {
    const Value* brewery = memvar::find("wydr_kp");
    if (brewery && brewery->is_log() && brewery->log())
        return group_of(skr_towaru, "nazwa", false,
                        memvar::text("kz_grkomp") + memvar::text("kz_grkon"));
    return group_of(skr_towaru, "nazwa", true, {});
}

std::string gr_numer(const std::string& skr_towaru) {
    return group_of(skr_towaru, "grupa", true, {});
}

bool czy_w_gr(const std::string& cTowar, const std::string& cGrupy) {
    db::WorkArea& m = need("CZY_W_GR", "matgrupy");
    bool result = false;
    db::SavedAreas saved;
    saved.save("MATGRUPY", 2);
    for_each_membership(m, cTowar, [&] {
        result = contains(db::field_text(m, "grupa"), cGrupy);
        // The walk ends at the first hit, so `result` cannot be overwritten by a later membership.
        // A code in no group leaves it false.
        return !result;
    });
    return result;
}

namespace {

// The goods card of the code in its lowest-numbered warehouse (STAN_MAG order 4), read by
// `take`, past the goods list's filter (a member's card in a warehouse the list hides is its
// card still); STAN_MAG goes back to its filter, order and record.
template <class Take>
std::string card_value(const char* routine, const std::string& code, std::string blank, Take take) {
    db::WorkArea& s = need(routine, "stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    // Declared after `keep`, so it is destroyed first: the filter is back before the order and
    // record are restored.
    const db::PastListFilter past(&s);
    s.set_order(4);
    // `take` runs while the cursor is still on the card found; the guards move it back only after
    // the answer has been built.
    if (s.seek(Value(text::_pl(branch_prefix() + "11" + code)))) return take(s);
    return blank;
}

}  // namespace

std::string daj_vat(const std::string& skr_towaru) {
    return card_value("DAJ_VAT", skr_towaru, space(10), [](db::WorkArea& s) {
        return suite::getopsptu(db::field_value(s, "vat_symbol"));
    });
}

std::string daj_naztow(const std::string& skr_towaru) {
    // The area is needed here only for the width of the blank answer; card_value finds the card
    // itself.
    db::WorkArea& s = need("DAJ_NAZTOW", "stan_mag");
    return card_value("DAJ_NAZTOW", skr_towaru, space(db::field_width(s, "nazwa_mat")),
                      [](db::WorkArea& c) { return db::field_text(c, "nazwa_mat"); });
}

namespace {

std::string text_arg(expr::Args& a, size_t i) {
    return a[i].as_str();
}

const expr::Registrar reg_ok_grupa("OK_GRUPA", [](expr::Args& a) {
    return Value(ok_grupa(text_arg(a, 0), a[1].as_log(false)));
});
const expr::Registrar reg_empty_grupa("EMPTY_GRUPA",
                                      [](expr::Args&) { return Value(empty_grupa()); });
// The shortened string is written back into the first argument, which is how the caller receives
// it; the returned value is true whatever was dropped.
const expr::Registrar reg_spr_gr_zaz("SPR_GR_ZAZ", [](expr::Args& a) {
    std::string s = text_arg(a, 0);
    spr_gr_zaz(s);
    a[0] = Value(s);
    return Value(true);
});
const expr::Registrar reg_gr_towarowa("GR_TOWAROWA", [](expr::Args& a) {
    return Value(gr_towarowa(text_arg(a, 0)));
});
const expr::Registrar reg_gr_numer("GR_NUMER",
                                   [](expr::Args& a) { return Value(gr_numer(text_arg(a, 0))); });
const expr::Registrar reg_czy_w_gr("CZY_W_GR", [](expr::Args& a) {
    return Value(czy_w_gr(text_arg(a, 0), text_arg(a, 1)));
});
const expr::Registrar reg_daj_vat("DAJ_VAT",
                                  [](expr::Args& a) { return Value(daj_vat(text_arg(a, 0))); });
const expr::Registrar reg_daj_naztow("DAJ_NAZTOW", [](expr::Args& a) {
    return Value(daj_naztow(text_arg(a, 0)));
});

}  // namespace
}  // namespace goods
