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

// The groups the goods code belongs to (its memberships in MATGRUPY).
std::vector<std::string> groups_of(const std::string& material) {
    db::WorkArea& mg = open_area("matgrupy");
    Value saved;
    // By goods, then group: the order whose goods code is in collation form wherever it stands.
    db::zap_obszar(saved, "MATGRUPY", 2);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // Padded, so that a shorter code never takes the groups of a longer one.
    const std::string code = padr(material, db::field_width(mg, "material"));
    const int i_przeds = db::field_at(mg, "przeds"), i_zaklad = db::field_at(mg, "zaklad"),
              i_material = db::field_at(mg, "material"), i_grupa = db::field_at(mg, "grupa");
    std::vector<std::string> groups;
    for (mg.seek(Value(przeds + zaklad + text::_pl(code)));
         !mg.eof() && mg.get(i_material).str() == code && mg.get(i_zaklad).str() == zaklad &&
         mg.get(i_przeds).str() == przeds;
         mg.skip(1))
        groups.push_back(mg.get(i_grupa).str());
    db::odtw_obszar(saved);
    return groups;
}

// The group entries of list `cennik` for the goods item's groups, in the order of the group
// names they carry (the list's order of its group entries). Found from the item's few groups
// rather than by a walk of the list's group entries. The caller has saved the state of
// CENNIK, GRUPY and CEN_TOW (a look-up walks many lists under one saved state); CEN_TOW is
// left in its group order.
void group_prices_unsaved(const std::string& cennik, const std::vector<std::string>& groups,
                          std::vector<Price>& prices) {
    if (groups.empty()) return;
    db::WorkArea& cn = open_area("cennik");
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& gr = open_area("grupy");
    cn.set_order(1);
    gr.set_order(2);
    ct.set_order(3);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const int i_czy_grupa = db::field_at(ct, "czy_grupa"), i_cennik = db::field_at(ct, "cennik"),
              i_zaklad = db::field_at(ct, "zaklad"), i_grupa = db::field_at(ct, "grupa"),
              i_material = db::field_at(ct, "material"), i_cena_sp = db::field_at(ct, "cena_sp"),
              i_czy_brut = db::field_at(ct, "czy_brut");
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
        for (ct.seek(Value(text::_pl(zaklad + "G" + grupa + cennik)));
             !ct.eof() && ct.get(i_czy_grupa).str() == "G" && ct.get(i_grupa).str() == grupa &&
             ct.get(i_cennik).str() == cennik && ct.get(i_zaklad).str() == zaklad;
             ct.skip(1)) {
            if (list_state == 0) {
                list_state = cn.seek(Value(zaklad + cennik)) ? 1 : -1;
                if (list_state > 0) list_name = db::field_text(cn, "nazwa");
            }
            if (list_state < 0) break;
            std::string nazwa_gr = gr.seek(Value(przeds + zaklad + grupa))
                                       ? db::field_text(gr, "nazwa")
                                       : replicate("?", db::field_width(gr, "nazwa"));
            found.push_back({text::_pl(ct.get(i_material).str()),
                             ct.recno(),
                             {list_name, ct.get(i_cena_sp).num(), ct.get(i_czy_brut).log(),
                              std::move(nazwa_gr)}});
        }
        if (list_state < 0) break;
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    for (Found& f : found) prices.push_back(std::move(f.price));
}

void save_group_tables(Value& saved) {
    db::zap_obszar(saved, "CENNIK", 1);
    db::zap_obszar(saved, "GRUPY", 2);
    db::zap_obszar(saved, "CEN_TOW", 3);
}

void no_price_message() {
    tk::kom3(Value::array({Value("Cena towaru z cennika nie zostal`a okres`lona!"),
                           Value("Zostanie przyje`ta wartos`c` ZERO.")}),
             0, 0, 3);
}

}  // namespace

bool cena_z_gr(const std::string& cennik, const std::string& material, Value& ceny) {
    std::vector<Price> prices;
    const std::vector<std::string> groups = groups_of(material);
    if (!groups.empty()) {
        Value saved;
        save_group_tables(saved);
        group_prices_unsaved(cennik, groups, prices);
        db::odtw_obszar(saved);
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
    db::WorkArea& cn = open_area("cennik");
    db::WorkArea& ct = open_area("cen_tow");
    db::WorkArea& ck = open_area("cenkontr");
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    db::zap_obszar(saved, "CEN_TOW", 1);
    db::zap_obszar(saved, "CENKONTR", 1);
    const std::string zaklad = suite::zaklad();
    const double sp_csp_cen = memvar::num("sp_csp_cen");
    std::vector<Price> prices;
    const std::string card_key =
        str(magazyn, 3, 0) + padded_material(ct, material) + str(cena, 13, 2);
    if (ck.seek(Value(zaklad + kontr))) {
        const std::vector<std::string> groups = groups_of(material);
        // One saved state for the walk of every list; each list sets the orders it seeks in.
        if (!groups.empty()) save_group_tables(saved);
        const int i_kontr = db::field_at(ck, "kontrahent"), i_zaklad = db::field_at(ck, "zaklad"),
                  i_cennik = db::field_at(ck, "cennik");
        while (!ck.eof() && ck.get(i_kontr).str() == kontr && ck.get(i_zaklad).str() == zaklad) {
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
            cn.set_order(1);
            ct.set_order(1);
            if (ct.seek(Value(text::_pl(zaklad + cennik + " " + card_key))) &&
                cn.seek(Value(zaklad + db::field_text(ct, "cennik"))))
                prices.push_back({db::field_text(cn, "nazwa"), db::field_num(ct, "cena_sp"),
                                  db::field_value(ct, "czy_brut").as_log(), space(20)});
            group_prices_unsaved(cennik, groups, prices);
            if (sp_csp_cen == 1 || (sp_csp_cen == 3 && prices.size() == 1)) break;
            ck.skip(1);
        }
    }
    size_t choice = 1;
    if (prices.size() > 1 && sp_csp_cen == 2) {
        std::vector<std::string> lines;
        for (const Price& p : prices)
            lines.push_back(" " + p.nazwa + " " + p.grupa + " " + str(p.cena_sp, 13, 2) + " " +
                            (p.czy_brut ? "BRUTTO" : "NETTO ") + " ");
        choice = static_cast<size_t>(choose(
            lines, " Nazwa cennika                  Grupa                Cena    NETTO/BRUTTO "));
        if (choice == 0) no_price_message();
    }
    double result = 0;
    if (choice > 0 && choice <= prices.size()) {
        result = prices[choice - 1].cena_sp;
        czy_br = prices[choice - 1].czy_brut;
    }
    db::odtw_obszar(saved);
    close_opened();
    return result;
}

}  // namespace goods::pricelists
