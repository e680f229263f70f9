// The price of a goods card for a customer from the customer's price lists.
//
// The customer's lists are walked in ascending number (their priority). Each list gives the
// card's own goods entry (same warehouse, goods code and lot price) and the group entries of the
// list whose group holds the goods code. With sp_csp_cen 2 the operator chooses among several
// prices; with 3 the walk stops at the first list that gave exactly one price, with 1 after the
// first list. At most about 100 prices are gathered: the walk stops before a further list once
// 100 are there. Tables that were closed on entry are closed again, and every work area's
// order and position come back as they were.
#include <algorithm>
#include <optional>
#include <vector>

#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {
namespace {

constexpr size_t kPriceLimit = 100;
const char* const kTables[] = {"CENNIK", "CEN_TOW", "CENKONTR"};

struct Price {
    std::string nazwa;
    double cena_sp;
    bool czy_brut;
    std::string grupa;
};

// The order and position of a work area, put back when the look-up leaves it (the look-up
// sets no filter and leaves every scope as it found it, so these are all it changes).
class AreaBack {
  public:
    explicit AreaBack(db::WorkArea& w)
        : w_(w), order_(w.order_number()), recno_(w.recno()), eof_(w.eof()) {}
    AreaBack(const AreaBack&) = delete;
    AreaBack& operator=(const AreaBack&) = delete;
    ~AreaBack() {
        try {
            restore();
        } catch (...) {
        }
    }
    void restore() {
        if (done_) return;
        done_ = true;
        w_.set_order(order_);
        w_.go_to(eof_ ? 0 : recno_);
    }

  private:
    db::WorkArea& w_;
    int order_;
    uint32_t recno_;
    bool eof_;
    bool done_ = false;
};

void use_order(db::WorkArea& w, int order) {
    if (w.order_number() != order) w.set_order(order);
}

// Holds the controlling order of an area to the keys that begin with a prefix while it lives:
// a walk over the records of one key prefix then ends at the prefix's last key, without
// reading the record after it. An order that has a scope already is left alone (the walk's
// own test still ends the walk where the prefix ends).
class PrefixScope {
  public:
    PrefixScope(db::WorkArea& w, const std::string& prefix) : o_(w.order()) {
        if (!o_ || !o_->scope(0).is_nil() || !o_->scope(1).is_nil()) {
            o_ = nullptr;
            return;
        }
        const Value key(prefix);
        o_->set_scope(0, key);
        o_->set_scope(1, key);
    }
    PrefixScope(const PrefixScope&) = delete;
    PrefixScope& operator=(const PrefixScope&) = delete;
    ~PrefixScope() {
        if (!o_) return;
        o_->set_scope(0, Value());
        o_->set_scope(1, Value());
    }

  private:
    db::Order* o_;
};

// The groups the goods code belongs to (its memberships in MATGRUPY).
std::vector<std::string> groups_of(const std::string& material, const std::string& przeds,
                                   const std::string& zaklad) {
    db::WorkArea& mg = open_area("matgrupy");
    AreaBack back(mg);
    // By goods, then group: the order whose goods code is in collation form wherever it stands.
    use_order(mg, 2);
    // Padded, so that a shorter code never takes the groups of a longer one.
    const std::string code = padr(material, db::field_width(mg, "material"));
    const int i_przeds = db::field_at(mg, "przeds"), i_zaklad = db::field_at(mg, "zaklad"),
              i_material = db::field_at(mg, "material"), i_grupa = db::field_at(mg, "grupa");
    std::vector<std::string> groups;
    const std::string key = przeds + zaklad + text::_pl(code);
    {
        PrefixScope scope(mg, key);
        for (mg.seek(Value(key));
             !mg.eof() && mg.get(i_material).str() == code && mg.get(i_zaklad).str() == zaklad &&
             mg.get(i_przeds).str() == przeds;
             mg.skip(1))
            groups.push_back(mg.get(i_grupa).str());
    }
    back.restore();
    return groups;
}

// The tables of the group entries, open for the walk of one look-up.
struct GroupTables {
    GroupTables(db::WorkArea& cn_, db::WorkArea& ct_, const std::string& przeds_,
                const std::string& zaklad_)
        : cn(cn_), ct(ct_), przeds(przeds_), zaklad(zaklad_) {}
    db::WorkArea& cn;
    db::WorkArea& ct;
    db::WorkArea& gr = open_area("grupy");
    const std::string& przeds;
    const std::string& zaklad;
    int i_czy_grupa = db::field_at(ct, "czy_grupa"), i_cennik = db::field_at(ct, "cennik"),
        i_zaklad = db::field_at(ct, "zaklad"), i_grupa = db::field_at(ct, "grupa"),
        i_material = db::field_at(ct, "material"), i_cena_sp = db::field_at(ct, "cena_sp"),
        i_czy_brut = db::field_at(ct, "czy_brut");
};

// The group entries of list `cennik` for the goods item's groups, in the order of the group
// names they carry (the list's order of its group entries). Found from the item's few groups
// rather than by a walk of the list's group entries. The caller keeps the state of CENNIK,
// GRUPY and CEN_TOW (a look-up walks many lists under one saved state); CEN_TOW is left in its
// group order.
void group_prices_unsaved(GroupTables& t, const std::string& cennik,
                          const std::vector<std::string>& groups, std::vector<Price>& prices) {
    if (groups.empty()) return;
    db::WorkArea& cn = t.cn;
    db::WorkArea& ct = t.ct;
    db::WorkArea& gr = t.gr;
    use_order(ct, 3);
    const std::string& przeds = t.przeds;
    const std::string& zaklad = t.zaklad;
    struct Found {
        std::string key;  // the group name in collation form
        uint32_t recno;
        Price price;
    };
    std::vector<Found> found;
    // The list's name is read once, and only when the list has an entry for the item.
    int list_state = 0;  // 0 not read yet, 1 the list exists, -1 it does not
    std::string list_name;
    for (const std::string& grupa : groups) {
        const std::string key = text::_pl(zaklad + "G" + grupa + cennik);
        PrefixScope scope(ct, key);
        for (ct.seek(Value(key));
             !ct.eof() && ct.get(t.i_czy_grupa).str() == "G" && ct.get(t.i_grupa).str() == grupa &&
             ct.get(t.i_cennik).str() == cennik && ct.get(t.i_zaklad).str() == zaklad;
             ct.skip(1)) {
            if (list_state == 0) {
                use_order(cn, 1);
                list_state = cn.seek(Value(zaklad + cennik)) ? 1 : -1;
                if (list_state > 0) list_name = db::field_text(cn, "nazwa");
            }
            if (list_state < 0) break;
            use_order(gr, 2);
            std::string nazwa_gr = gr.seek(Value(przeds + zaklad + grupa))
                                       ? db::field_text(gr, "nazwa")
                                       : replicate("?", db::field_width(gr, "nazwa"));
            found.push_back({text::_pl(ct.get(t.i_material).str()),
                             ct.recno(),
                             {list_name, ct.get(t.i_cena_sp).num(), ct.get(t.i_czy_brut).log(),
                              std::move(nazwa_gr)}});
        }
        if (list_state < 0) break;
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    for (Found& f : found) prices.push_back(std::move(f.price));
}

void no_price_message() {
    tk::kom3(Value::array({Value("Cena towaru z cennika nie zostal`a okres`lona!"),
                           Value("Zostanie przyje`ta wartos`c` ZERO.")}),
             0, 0, 3);
}

}  // namespace

bool cena_z_gr(const std::string& cennik, const std::string& material, Value& ceny) {
    std::vector<Price> prices;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::vector<std::string> groups = groups_of(material, przeds, zaklad);
    if (!groups.empty()) {
        GroupTables t(open_area("cennik"), open_area("cen_tow"), przeds, zaklad);
        AreaBack cn_back(t.cn), gr_back(t.gr), ct_back(t.ct);
        group_prices_unsaved(t, cennik, groups, prices);
        ct_back.restore();
        gr_back.restore();
        cn_back.restore();
    }
    if (!ceny.is_array()) ceny = Value::array();
    for (const Price& p : prices)
        ceny.arr().push_back(Value::array(
            {Value(p.nazwa), Value(p.cena_sp, 13, 2), Value(p.czy_brut), Value(p.grupa)}));
    return true;
}

double c_sp_z_cen(const std::string& kontr, double magazyn, const std::string& material,
                  double cena, bool& czy_br) {
    SelectedAreaBack back;
    czy_br = false;
    bool was_open[3];
    for (int i = 0; i < 3; ++i) was_open[i] = db::_test_open(kTables[i]);
    // Only a leading part of the sequence may be open.
    const bool leading = (was_open[1] <= was_open[0]) && (was_open[2] <= was_open[1]);
    int opened_from = 3;
    bool ok = leading;
    for (int i = 0; ok && i < 3; ++i) {
        if (was_open[i]) continue;
        if (opened_from == 3) opened_from = i;
        ok = db::_open_set(kTables[i], "S");
    }
    auto close_opened = [&] {
        for (int i = 2; i >= opened_from; --i)
            if (db::_test_open(kTables[i])) db::_close_set(kTables[i]);
    };
    if (!ok) {
        close_opened();
        no_price_message();
        return 0;
    }
    std::vector<Price> prices;
    double result = 0;
    {
        db::WorkArea& cn = open_area("cennik");
        db::WorkArea& ct = open_area("cen_tow");
        db::WorkArea& ck = open_area("cenkontr");
        AreaBack cn_back(cn), ct_back(ct), ck_back(ck);
        use_order(cn, 1);
        use_order(ct, 1);
        use_order(ck, 1);
        const std::string zaklad = suite::zaklad();
        const double sp_csp_cen = memvar::num("sp_csp_cen");
        const std::string card_key =
            str(magazyn, 3, 0) + padded_material(ct, material) + str(cena, 13, 2);
        const std::string ck_key = zaklad + kontr;
        PrefixScope ck_scope(ck, ck_key);
        if (ck.seek(Value(ck_key))) {
            const std::string przeds = suite::przeds();
            const std::vector<std::string> groups = groups_of(material, przeds, zaklad);
            // The group tables' state is kept once for the walk of every list.
            std::optional<GroupTables> gt;
            std::optional<AreaBack> gr_back;
            if (!groups.empty()) {
                gt.emplace(cn, ct, przeds, zaklad);
                gr_back.emplace(gt->gr);
            }
            const int i_kontr = db::field_at(ck, "kontrahent"),
                      i_zaklad = db::field_at(ck, "zaklad"), i_cennik = db::field_at(ck, "cennik");
            while (!ck.eof() && ck.get(i_kontr).str() == kontr &&
                   ck.get(i_zaklad).str() == zaklad) {
                if (prices.size() >= kPriceLimit) {
                    std::string line1 = "Towar: " + alltrim(material);
                    if (memvar::log("sp_ceny")) line1 += " o cenie: " + alltrim(str(cena, 13, 2));
                    line1 += " w mag.: " + alltrim(str(magazyn, 3, 0));
                    tk::kom3(Value::array({Value(line1),
                                           Value("Liczba cen dla towaru wynikaja`ca z cenniko`w"),
                                           Value("kontrahenta przekroczyl`a 100."),
                                           Value("Pozostal`e cenniki nie be`da` przeszukiwane !")}),
                             0, 0, 5);
                    break;
                }
                const std::string cennik = ck.get(i_cennik).str();
                use_order(cn, 1);
                use_order(ct, 1);
                if (ct.seek(Value(text::_pl(zaklad + cennik + " " + card_key))) &&
                    cn.seek(Value(zaklad + db::field_text(ct, "cennik"))))
                    prices.push_back({db::field_text(cn, "nazwa"), db::field_num(ct, "cena_sp"),
                                      db::field_value(ct, "czy_brut").as_log(), space(20)});
                if (gt) group_prices_unsaved(*gt, cennik, groups, prices);
                if (sp_csp_cen == 1 || (sp_csp_cen == 3 && prices.size() == 1)) break;
                ck.skip(1);
            }
            if (gr_back) gr_back->restore();
        }
        size_t choice = 1;
        if (prices.size() > 1 && sp_csp_cen == 2) {
            std::vector<std::string> lines;
            for (const Price& p : prices)
                lines.push_back(" " + p.nazwa + " " + p.grupa + " " + str(p.cena_sp, 13, 2) + " " +
                                (p.czy_brut ? "BRUTTO" : "NETTO ") + " ");
            choice = static_cast<size_t>(choose(
                lines,
                " Nazwa cennika                  Grupa                Cena    NETTO/BRUTTO "));
            if (choice == 0) no_price_message();
        }
        if (choice > 0 && choice <= prices.size()) {
            result = prices[choice - 1].cena_sp;
            czy_br = prices[choice - 1].czy_brut;
        }
    }
    close_opened();
    return result;
}

}  // namespace goods::pricelists
