/*
 * Works out one customer's discount for the goods card on which STAN_MAG stands. Price lists are
 * gathered along two paths, first through the goods groups of the card, then through rows naming
 * the goods, warehouse and price directly, and both paths feed one list of candidates without
 * repeats. One candidate gives its discount at once, several are sorted and offered in a menu, and
 * none gives 0. The work areas are moved during the search and put back before the menu, and the
 * area selected on entry is selected again on return.
 */
#include "goods/discounts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

// Both search loops test this limit before each call that can add a list, and a call adds at most
// one, so the candidates stop at 200.
constexpr size_t kMaxLists = 200;

// Answers 0 for a missing area or field, so callers that need a usable key width raise it to 1
// themselves.
int width(db::WorkArea* w, const char* name) {
    int i = w ? w->field_index(name) : -1;
    return i < 0 ? 0 : w->table().fields()[i].length;
}

std::string percent(double v) {
    return padl(str(v, 6, 2), 6);
}

// A pick list at row 4, column 0 with the first line preselected; 0 on Esc.
int pick(const std::vector<std::string>& lines, const char* title) {
    tk::MenuOptions o;
    o.top = 4;
    o.left = 0;
    o.current = 1;
    o.title = title;
    return tk::menu(lines, o);
}

// Puts the area selected on entry back on every exit.
struct AreaBack {
    int area = db::areas().current_area();
    ~AreaBack() { db::areas().select_area(area); }
};

}  // namespace

// Every way of having no discount gives the same 0: no CENKONTR, a required area not found, no
// list assigned, or the menu left with Esc.
double upust_indyw(const Value& kontrahent_arg) {
    AreaBack back;
    const bool was_open = db::_test_open("CENKONTR");
    if (!was_open && !db::_open_set("CENKONTR", "S")) {
        tk::kom3(Value::array({Value("Upust indywidualny dla kontrahenta nie zostal` okres`lony!"),
                               Value("Zostanie przyje`ta wartos`c` ZERO.")}),
                 0, 0, 3);
        return 0;
    }
    // Closes CENKONTR only when this call opened it. It is declared after the AreaBack object, so
    // it is destroyed first and the entry area is selected after the closing.
    struct CloseBack {
        bool close;
        ~CloseBack() {
            if (close) db::_close_set("CENKONTR");
        }
    } close_back{!was_open};
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* m = db::areas().find("matgrupy");
    db::WorkArea* ct = db::areas().find("cen_tow");
    db::WorkArea* ck = db::areas().find("cenkontr");
    db::WorkArea* cn = db::areas().find("cennik");
    // MATGRUPY is left out of this test because it serves only the group path; without it the
    // direct path still runs.
    if (!s || !ct || !ck || !cn) return 0;
    const std::string kontrahent = kontrahent_arg.as_str();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string material = db::field_text(s, "material");
    const double magazyn = db::field_value(s, "magazyn").as_num(),
                 cena = db::field_value(s, "cena").as_num();
    struct Candidate {
        std::string cennik, nazwa;
        double upust;
    };
    std::vector<Candidate> lists;
    // A list assigned to the customer and present in CENNIK becomes a candidate once.
    auto consider = [&](const std::string& cennik) {
        // These seeks move only CENKONTR and CENNIK, so the loops below may call this while
        // walking MATGRUPY or CEN_TOW.
        if (!ck->seek(Value(zaklad + kontrahent + cennik))) return;
        const std::string assigned = db::field_text(ck, "cennik");
        if (!cn->seek(Value(zaklad + assigned))) return;
        if (std::any_of(lists.begin(), lists.end(),
                        [&](const Candidate& c) { return c.cennik == assigned; }))
            return;
        lists.push_back(
            {assigned, db::field_text(cn, "nazwa"), db::field_value(ck, "upust").as_num()});
    };
    Value saved;
    if (m) db::zap_obszar(saved, "MATGRUPY", 2);
    db::zap_obszar(saved, "CENKONTR", 1);
    db::zap_obszar(saved, "CENNIK", 1);
    db::zap_obszar(saved, "CEN_TOW", 3);
    if (m && m->seek(Value(przeds + zaklad + text::_pl(material)))) {
        while (!m->eof() && db::field_text(m, "material") == material &&
               db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds &&
               lists.size() < kMaxLists) {
            if (ct->seek(Value(text::_pl(zaklad + "G" + db::field_text(m, "grupa")))))
                consider(db::field_text(ct, "cennik"));
            m->skip(1);
        }
    }
    ct->set_order(2);
    if (lists.size() < kMaxLists) {
        const int wm = std::max(1, width(ct, "material"));
        const int ws = std::max(1, width(s, "material"));
        // The key is built from fixed-width parts: warehouse 2 becomes "  2" and price 12.5
        // becomes eight blanks and "12.50". Changing a width here breaks the match with the index
        // key.
        if (ct->seek(Value(text::_pl(zaklad + " " + padr(material, wm) + str(magazyn, 3, 0) +
                                     str(cena, 13, 2))))) {
            while (!ct->eof() && db::field_value(ct, "cena").as_num() == cena &&
                   db::field_value(ct, "magazyn").as_num() == magazyn &&
                   padr(db::field_text(ct, "material"), ws) == material &&
                   db::field_text(ct, "zaklad") == zaklad && lists.size() < kMaxLists) {
                consider(db::field_text(ct, "cennik"));
                ct->skip(1);
            }
        }
    }
    db::odtw_obszar(saved);
    double result = 0;
    if (lists.size() > 1) {
        std::stable_sort(lists.begin(), lists.end(), [](const Candidate& a, const Candidate& b) {
            return a.cennik < b.cennik;
        });
        std::vector<std::string> lines;
        const int wn = width(cn, "nazwa");
        for (const Candidate& c : lists)
            lines.push_back(" " + padr(text::_p(c.nazwa), wn) + " | " + percent(c.upust) + " ");
        int choice = 1;
        // With sp_upust equal to 5 no menu is shown and choice stays 1, so the list with the
        // lowest cennik code after sorting gives the discount.
        if (memvar::num("sp_upust") != 5) choice = pick(lines, "Wybierz cennik");
        if (choice > 0 && static_cast<size_t>(choice) <= lists.size())
            result = lists[choice - 1].upust;
    } else if (lists.size() == 1) {
        result = lists[0].upust;
    }
    return result;
}

namespace {

const expr::Registrar reg_upust_indyw("UPUST_INDYW",
                                      [](expr::Args& a) { return Value(upust_indyw(a[0]), 6, 2); });

}  // namespace
}  // namespace goods
