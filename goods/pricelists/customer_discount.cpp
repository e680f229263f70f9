// The customer's own discount on the price list that holds a goods card.
//
// Candidates are the customer's lists that hold the card's goods item through one of its groups
// (every list holding the group, as the customer's price takes any of them) or through the
// card's own goods entry (same warehouse and lot price); each list once, at most 200. Several
// candidates are offered in a window in list-number order unless sp_upust is 5, which takes the
// lowest number.
#include <algorithm>
#include <vector>

#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {
namespace {

constexpr size_t kMaxLists = 200;

struct Candidate {
    std::string cennik, nazwa;
    double upust;
};

}  // namespace

double upust_indyw(const Value& kontrahent_arg) {
    SelectedAreaBack back;
    const bool was_open = db::_test_open("CENKONTR");
    if (!was_open && !db::_open_set("CENKONTR", "S")) {
        tk::kom3(Value::array({Value("Upust indywidualny dla kontrahenta nie zostal` okres`lony!"),
                               Value("Zostanie przyje`ta wartos`c` ZERO.")}),
                 0, 0, 3);
        return 0;
    }
    struct CloseBack {
        bool close;
        ~CloseBack() {
            if (close) db::_close_set("CENKONTR");
        }
    } close_back{!was_open};
    db::WorkArea& s = open_area("stan_mag");
    db::WorkArea& m = open_area("matgrupy");
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& ck = open_area("cenkontr");
    db::WorkArea& cn = open_area("cennik");
    const std::string kontrahent = kontrahent_arg.as_str();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string material = db::field_text(s, "material");
    const double magazyn = db::field_num(s, "magazyn"), cena = db::field_num(s, "cena");
    std::vector<Candidate> lists;
    // A list assigned to the customer and present in CENNIK becomes a candidate once.
    auto consider = [&](const std::string& cennik) {
        if (!ck.seek(Value(zaklad + kontrahent + cennik))) return;
        const std::string assigned = db::field_text(ck, "cennik");
        if (!cn.seek(Value(text::_pl(zaklad + assigned)))) return;
        if (std::any_of(lists.begin(), lists.end(),
                        [&](const Candidate& c) { return c.cennik == assigned; }))
            return;
        lists.push_back({assigned, db::field_text(cn, "nazwa"), db::field_num(ck, "upust")});
    };
    Value saved;
    db::zap_obszar(saved, "MATGRUPY", 2);
    db::zap_obszar(saved, "CENKONTR", 1);
    db::zap_obszar(saved, "CENNIK", 1);
    db::zap_obszar(saved, "CEN_TOW", 3);
    const std::string member = text::_pl(padr(material, db::field_width(m, "material")));
    if (m.seek(Value(przeds + zaklad + member))) {
        while (!m.eof() && db::field_text(m, "material") == material &&
               db::field_text(m, "zaklad") == zaklad && db::field_text(m, "przeds") == przeds &&
               lists.size() < kMaxLists) {
            // Every list holding the group, not only the lowest-numbered one: the customer's own
            // list among them gives its discount (its price comes from it too).
            const std::string grupa = db::field_text(m, "grupa");
            for (bool f = ct.seek(Value(text::_pl(zaklad + "G" + grupa)));
                 f && !ct.eof() && db::field_text(ct, "zaklad") == zaklad &&
                 db::field_text(ct, "czy_grupa") == "G" && db::field_text(ct, "grupa") == grupa &&
                 lists.size() < kMaxLists;
                 ct.skip(1))
                consider(db::field_text(ct, "cennik"));
            m.skip(1);
        }
    }
    ct.set_order(2);
    if (lists.size() < kMaxLists &&
        ct.seek(Value(text::_pl(zaklad + " " + padded_material(ct, material) + str(magazyn, 3, 0) +
                                str(cena, 13, 2))))) {
        const int ws = db::field_width(s, "material");
        while (!ct.eof() && db::field_num(ct, "cena") == cena &&
               db::field_num(ct, "magazyn") == magazyn &&
               padr(db::field_text(ct, "material"), ws) == material &&
               db::field_text(ct, "zaklad") == zaklad && lists.size() < kMaxLists) {
            consider(db::field_text(ct, "cennik"));
            ct.skip(1);
        }
    }
    db::odtw_obszar(saved);
    double result = 0;
    if (lists.size() > 1) {
        std::stable_sort(lists.begin(), lists.end(), [](const Candidate& a, const Candidate& b) {
            return a.cennik < b.cennik;
        });
        std::vector<std::string> lines;
        const int wn = db::field_width(cn, "nazwa");
        for (const Candidate& c : lists)
            lines.push_back(" " + padr(text::_p(c.nazwa), wn) + " | " + str(c.upust, 6, 2) + " ");
        int choice = 1;
        if (memvar::num("sp_upust") != 5) choice = choose(lines, "Wybierz cennik");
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
}  // namespace goods::pricelists
