#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <tuple>

#include "app/params/par_mag.h"
#include "app_fixture.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/params.h"
#include "platform/text/polish.h"
#include "tests/support/ledger_check.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace app_testing;

namespace {

struct Card {
    std::string zaklad, filt, material;
    int magazyn;
    double cena, ilosc;
    std::string jm;
    bool operator<(const Card& o) const {
        return std::tie(zaklad, filt, material, magazyn, cena, ilosc, jm) <
               std::tie(o.zaklad, o.filt, o.material, o.magazyn, o.cena, o.ilosc, o.jm);
    }
    bool operator==(const Card& o) const {
        return std::tie(zaklad, filt, material, magazyn, cena, ilosc, jm) ==
               std::tie(o.zaklad, o.filt, o.material, o.magazyn, o.cena, o.ilosc, o.jm);
    }
};

void PrintTo(const Card& c, std::ostream* os) {
    *os << c.zaklad << " '" << c.filt << "' " << c.material << " " << c.magazyn << " " << c.cena
        << " x " << c.ilosc << " " << c.jm;
}

class ParMag : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
        fill();
    }

    void add(db::WorkArea& w, const char* zaklad, const char* filt, const char* material,
             int magazyn, double cena, double ilosc, const char* jm) {
        suite::append(w);
        suite::put(w, "przeds", Value("0001"));
        suite::put(w, "zaklad", Value(zaklad));
        suite::put(w, "filt", Value(filt));
        suite::put(w, "material", Value(material));
        suite::put(w, "magazyn", Value(magazyn));
        suite::put(w, "cena", Value(cena, 13, 2));
        suite::put(w, "ilosc", Value(ilosc, 13, 5));
        suite::put(w, "jm", Value(jm));
        suite::put(w, "nazwa_mat", Value(std::string("Towar ") + material));
        suite::put(w, "cena1", Value(10.0, 13, 2));
        suite::put(w, "opis", Value::memo(std::string("opis ") + material));
    }

    // A branch without price history, a record of another branch, and one lot record.
    void fill() {
        suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
            add(w, "1", "11", "A", 1, 2.00, 5, "szt");
            add(w, "1", "11", "A", 1, 3.00, 7, "kg");
            add(w, "1", "11", "B", 1, 0, 4, "szt");
            add(w, "1", "11", "B", 1, 5.00, 6, "szt");
            add(w, "1", "11", "C", 12, 0, 3, "l");
            add(w, "2", "11", "A", 1, 1.00, 9, "szt");
        });
    }

    std::string table_path() const { return suite::table_file(data_folder(), "STAN_MAG"); }

    // The live records, and a check that the compound index holds one key per record.
    std::vector<Card> snapshot() {
        EXPECT_TRUE(db::_open_set("STAN_MAG", "S"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        bool hidden = db::set_deleted(false);
        std::vector<Card> out;
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            if (w.table().deleted()) continue;
            auto f = [&](const char* n) { return w.get(w.field_index(n)); };
            out.push_back({f("zaklad").str(), f("filt").str(), rtrim(f("material").str()),
                           static_cast<int>(f("magazyn").num()), f("cena").num(), f("ilosc").num(),
                           rtrim(f("jm").str())});
        }
        uint32_t records = w.table().record_count();
        w.set_order(4);
        uint32_t keys = 0;
        for (w.go_top(); !w.eof(); w.skip(1)) ++keys;
        EXPECT_EQ(keys, records) << "index and table disagree";
        db::set_deleted(hidden);
        db::_close_set("STAN_MAG");
        std::sort(out.begin(), out.end());
        return out;
    }

    bool run(const char* kierunek) {
        EXPECT_TRUE(db::_open_set("STAN_MAG", "E"));
        bool ok = app::params::par_mag(kierunek);
        db::_close_set("STAN_MAG");
        return ok;
    }

    // An order line of the branch reserving 3 of A in warehouse 1 on the card at the price.
    void order_line_reserving(const char* zaklad, double cena) {
        suite::append_to_table(data_folder(), "ZAMOW", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "odnosnik", Value("   101"));
            suite::put(w, "nr_poz", Value("    1"));
            suite::put(w, "material", Value("A"));
            suite::put(w, "magazyn", Value(1));
            suite::put(w, "cena", Value(cena, 13, 2));
            suite::put(w, "il_zamow", Value(3));
            suite::put(w, "il_blok", Value(3));
        });
    }

    // A customer's price-list entry of the goods' card in the warehouse at the price.
    void price_list_entry(const char* zaklad, const char* cennik, const char* material, int magazyn,
                          double cena, double cena_sp) {
        suite::append_to_table(data_folder(), "CEN_TOW", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "cennik", Value(cennik));
            suite::put(w, "czy_grupa", Value(" "));
            suite::put(w, "material", Value(material));
            suite::put(w, "magazyn", Value(magazyn));
            suite::put(w, "cena", Value(cena, 13, 2));
            suite::put(w, "cena_sp", Value(cena_sp, 13, 2));
        });
    }

    // A branch-1 link number 1 of goods in warehouse 1 at its price to a packaging in a
    // warehouse at its price, with the quantity when one is given.
    void packaging_link(const char* material, double cen_mat, const char* opakowanie, int mag_opak,
                        double cen_opak, std::optional<double> ilosc) {
        suite::append_to_table(data_folder(), "OPAKOW", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "material", Value(material));
            suite::put(w, "mag_mat", Value(1));
            suite::put(w, "cen_mat", Value(cen_mat, 13, 2));
            suite::put(w, "typ", Value(" "));
            suite::put(w, "opakowanie", Value(opakowanie));
            suite::put(w, "mag_opak", Value(mag_opak));
            suite::put(w, "cen_opak", Value(cen_opak, 13, 2));
            if (ilosc) suite::put(w, "ilosc", Value(*ilosc, 13, 5));
            suite::put(w, "nr_pow", Value("  1"));
        });
    }

    // The switch to price history run by a station killed at the point given, the table kept
    // without price history (and the parameter file saying so) before it; then the next
    // start's recovery.
    void killed_switch_at(const char* name, long at) {
        ASSERT_TRUE(suite::store_sp("0001", "1", "sp_ceny", Value(true)));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            app::params::set_switch_hook([&](std::string_view point, long n) {
                if (point == name && n == at) ::raise(SIGKILL);
            });
            bool ok = db::_open_set("STAN_MAG", "E") && app::params::par_mag("s");
            ::_exit(ok ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not stopped at its point";
        ASSERT_TRUE(app::params::recover_table_switch(table_path()));
    }

    // Sets the taken-off and reserved quantities of the branch-1 card of goods at a price.
    void set_taken_and_reserved(const char* material, double cena, double zdjety, double rez) {
        ASSERT_TRUE(db::_open_set("STAN_MAG", "E"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        w.set_order(0);
        bool done = false;
        for (w.go_top(); !w.eof(); w.skip(1)) {
            auto f = [&](const char* n) { return w.get(w.field_index(n)); };
            if (f("zaklad").str() == "1" && rtrim(f("material").str()) == material &&
                f("cena").num() == cena) {
                w.put(w.field_index("zdjety"), Value(zdjety, 13, 5));
                w.put(w.field_index("rezerwacja"), Value(rez, 13, 5));
                w.table().flush_record();
                done = true;
            }
        }
        db::_close_set("STAN_MAG");
        ASSERT_TRUE(done) << material;
    }

    // Per "branch goods warehouse": on hand, taken off, reserved; the cards summed, or with
    // price history the one card at price 0 of each goods of branch 1.
    std::map<std::string, std::array<double, 3>> sums(const char* filt, bool one_card) {
        EXPECT_TRUE(db::_open_set("STAN_MAG", "S"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        bool hidden = db::set_deleted(true);
        std::map<std::string, std::array<double, 3>> out;
        std::map<std::string, int> cards;
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            auto f = [&](const char* n) { return w.get(w.field_index(n)); };
            if (f("filt").str() != filt) continue;
            const std::string key = f("zaklad").str() + " " + rtrim(f("material").str()) + " " +
                                    std::to_string(static_cast<int>(f("magazyn").num()));
            // Branch 2 is never switched.
            if (one_card && f("zaklad").str() == "1") {
                EXPECT_EQ(f("cena").num(), 0) << key;
                ++cards[key];
            }
            auto& t = out[key];
            t[0] += f("ilosc").num();
            t[1] += f("zdjety").num();
            t[2] += f("rezerwacja").num();
        }
        db::set_deleted(hidden);
        db::_close_set("STAN_MAG");
        if (one_card) {
            for (const auto& [key, n] : cards) EXPECT_EQ(n, 1) << key;
        }
        return out;
    }
    std::map<std::string, std::array<double, 3>> totals(bool history) {
        return sums("11", history);
    }
    std::map<std::string, std::array<double, 3>> lot_totals() { return sums("0 ", false); }

    std::string event_log() {
        std::string s;
        fs::readfile(fs::event_log_path(), s);
        return s;
    }
};

std::vector<Card> sorted(std::vector<Card> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(ParMag, WithoutToWithPriceHistoryAndBack) {
    ASSERT_TRUE(run("s"));
    EXPECT_EQ(snapshot(), sorted({
                              {"1", "0 ", "A", 1, 2.00, 5, ""},
                              {"1", "0 ", "A", 1, 3.00, 7, ""},
                              {"1", "11", "A", 1, 0, 12, "szt"},
                              {"1", "0 ", "B", 1, 5.00, 6, ""},
                              {"1", "11", "B", 1, 0, 10, "szt"},
                              {"1", "11", "C", 12, 0, 3, "l"},
                              {"2", "11", "A", 1, 1.00, 9, "szt"},
                          }));
    std::string log = event_log();
    EXPECT_NE(log.find(" 1000 bez hist. --> z hist."), std::string::npos);
    EXPECT_NE(log.find(" 1001 bez hist. --> z hist."), std::string::npos);

    // The new card carries the descriptive fields of the first old card, memo included,
    // and the change mark.
    ASSERT_TRUE(db::_open_set("STAN_MAG", "S"));
    db::WorkArea& w = *db::areas().find("stan_mag");
    db::set_deleted(true);
    w.set_order(4);
    ASSERT_TRUE(
        w.seek(Value(text::_pl("00011"
                               "11" +
                               padr("A", 13) + "  1"))));
    EXPECT_EQ(rtrim(w.get(w.field_index("opis")).as_str()), "opis A");
    EXPECT_EQ(w.get(w.field_index("imp_status")).num(), db::get_import(false));
    db::set_deleted(false);
    db::_close_set("STAN_MAG");

    ASSERT_TRUE(run("c"));
    EXPECT_EQ(snapshot(), sorted({
                              {"1", "11", "A", 1, 2.00, 5, "szt"},
                              {"1", "11", "A", 1, 3.00, 7, "szt"},
                              {"1", "11", "B", 1, 0, 4, "szt"},
                              {"1", "11", "B", 1, 5.00, 6, "szt"},
                              {"1", "11", "C", 12, 0, 3, "l"},
                              {"2", "11", "A", 1, 1.00, 9, "szt"},
                          }));
    EXPECT_NE(event_log().find(" 1001 z hist. --> bez hist."), std::string::npos);
}

// The reservations of order lines follow the reserved quantity the switch moves: 3 of A
// reserved on its card at 3.00 are, with price history, on the one card at price 0, and the
// order line's reservation names that card; back without price history the reservation goes
// to one of A's cards of a price (its lots cover the stock whole), and so does the order line's.
// Branch 2's reservation stays as it is.
TEST_F(ParMag, TheOrderLinesReservationsFollowTheReservedQuantity) {
    set_taken_and_reserved("A", 3.00, 0, 3);
    order_line_reserving("1", 3.00);
    order_line_reserving("2", 1.00);
    const auto reservations = [&] {
        EXPECT_TRUE(db::_open_set("ZAMOW", "S"));
        db::WorkArea& z = *db::areas().find("zamow");
        std::vector<std::pair<std::string, double>> out;
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            out.emplace_back(z.get(z.field_index("zaklad")).str(),
                             z.get(z.field_index("cena")).num());
        }
        // The order of the goods' reservations finds them by the new price.
        z.set_order(3);
        EXPECT_EQ(z.order()->key_count(), 2u);
        db::_close_set("ZAMOW");
        return out;
    };
    const auto reserved_card_price = [&] {
        EXPECT_TRUE(db::_open_set("STAN_MAG", "S"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        double price = -1;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && w.get(w.field_index("zaklad")).str() == "1" &&
                w.get(w.field_index("filt")).str() == "11" &&
                w.get(w.field_index("rezerwacja")).num() == 3)
                price = w.get(w.field_index("cena")).num();
        }
        db::_close_set("STAN_MAG");
        return price;
    };
    ASSERT_TRUE(run("s"));
    EXPECT_EQ(reserved_card_price(), 0);
    EXPECT_EQ(reservations(), (std::vector<std::pair<std::string, double>>{{"1", 0}, {"2", 1}}));
    ASSERT_TRUE(run("c"));
    const double at = reserved_card_price();
    EXPECT_TRUE(at == 2 || at == 3) << at;
    EXPECT_EQ(reservations(), (std::vector<std::pair<std::string, double>>{{"1", at}, {"2", 1}}));
}

// The tables keyed by a card's price follow their cards through the switch, each entry of the
// branch naming a card of the branch at its price afterwards: the customers' price lists, the
// packaging balances, the goods-packaging links and the substitutes. With price history A's
// cards at 2.00 and 3.00 are one card at 0: list 1's two entries of A become one (the first
// one's price, 9.00), the balance of B's crates at 5.00 (-2) stays with B's lot at 5.00, A's two
// links with the same number keep both (the second renumbered) and the substitute pair A-B
// names both cards at 0. Back without price history A's entry of a list is on each of A's cards,
// the links and the substitute go to the first of A's cards (2.00); B keeps its card at 0, so
// what is at 0 of B stays there. Branch 2 is not touched.
TEST_F(ParMag, TheEntriesKeyedByACardsPriceFollowTheirCards) {
    auto append = [&](const char* table, std::vector<std::pair<const char*, Value>> fields) {
        suite::append_to_table(data_folder(), table, [&](db::WorkArea& w) {
            suite::append(w);
            for (const auto& [n, v] : fields) suite::put(w, n, v);
        });
    };
    auto price = [](double p) { return Value(p, 13, 2); };
    for (auto [zaklad, list, cena, cena_sp] :
         {std::tuple<const char*, const char*, double, double>{"1", "     1", 2.00, 9.00},
          {"1", "     1", 3.00, 8.00},
          {"1", "     2", 3.00, 7.00},
          {"2", "     1", 1.00, 6.00}})
        price_list_entry(zaklad, list, "A", 1, cena, cena_sp);
    for (auto [cena, ilosc] : {std::pair<double, double>{5.00, -2}, {0, -3}})
        append("KNT_OPAK", {{"zaklad", Value("1")},
                            {"kontrahent", Value("     7")},
                            {"opakowanie", Value("B")},
                            {"magazyn", Value(1)},
                            {"cena", price(cena)},
                            {"cena_sp", price(1.00)},
                            {"ilosc", Value(ilosc, 13, 5)}});
    packaging_link("A", 2.00, "B", 1, 5.00, 10.0);
    packaging_link("A", 3.00, "C", 12, 0, 6.0);
    append("ZAMIEN", {{"zaklad", Value("1")},
                      {"material", Value("A")},
                      {"cena", price(2.00)},
                      {"magazyn", Value(1)},
                      {"zamiennik", Value("B")},
                      {"cen_zam", price(5.00)},
                      {"mag_zam", Value(1)},
                      {"typ_zam", Value(0)}});

    // The live rows of a table as text: the fields given, numbers to two places.
    auto rows = [&](const char* table, std::vector<const char*> fields) {
        EXPECT_TRUE(db::_open_set(table, "S"));
        db::WorkArea& w = *db::areas().find(lower_ascii(table));
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            std::string row;
            for (const char* n : fields) {
                const Value v = w.get(w.field_index(n));
                row += (v.is_num() ? str(v.num(), 0, 2) : alltrim(v.as_str())) + " ";
            }
            out.push_back(rtrim(row));
        }
        db::_close_set(table);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Every entry of branch 1 names a card of branch 1 at its price; with price history a
    // packaging balance names the lot its crates left.
    auto on_cards = [&](bool history) {
        std::set<std::string> cards, lots;
        for (const Card& c : snapshot())
            if (c.zaklad == "1")
                (c.filt == "11" ? cards : lots)
                    .insert(c.material + " " + std::to_string(c.magazyn) + " " + str(c.cena, 0, 2));
        const char* table_now = "";
        auto card = [&](const std::string& m, double g, double p) {
            const std::string k =
                m + " " + std::to_string(static_cast<int>(g)) + " " + str(p, 0, 2);
            return cards.count(k) ||
                   (history && std::string(table_now) == "KNT_OPAK" && lots.count(k));
        };
        for (const auto& [table, sides] :
             std::vector<std::pair<const char*, std::vector<std::array<const char*, 3>>>>{
                 {"CEN_TOW", {{"material", "magazyn", "cena"}}},
                 {"KNT_OPAK", {{"opakowanie", "magazyn", "cena"}}},
                 {"OPAKOW",
                  {{"material", "mag_mat", "cen_mat"}, {"opakowanie", "mag_opak", "cen_opak"}}},
                 {"ZAMIEN",
                  {{"material", "magazyn", "cena"}, {"zamiennik", "mag_zam", "cen_zam"}}}}) {
            table_now = table;
            ASSERT_TRUE(db::_open_set(table, "S"));
            db::WorkArea& w = *db::areas().find(lower_ascii(table));
            for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
                w.go_to(r);
                if (w.table().deleted() || w.get(w.field_index("zaklad")).str() != "1") continue;
                for (const auto& s : sides) {
                    const std::string m = rtrim(w.get(w.field_index(s[0])).str());
                    EXPECT_TRUE(
                        card(m, w.get(w.field_index(s[1])).num(), w.get(w.field_index(s[2])).num()))
                        << table << " " << r << ": " << m << " at "
                        << w.get(w.field_index(s[2])).num();
                }
            }
            db::_close_set(table);
        }
    };
    const std::vector<const char*> list = {"zaklad", "cennik", "material", "cena", "cena_sp"};
    const std::vector<const char*> balance = {"zaklad", "opakowanie", "cena", "ilosc"};
    const std::vector<const char*> link = {"material", "cen_mat", "opakowanie", "cen_opak",
                                           "nr_pow"};
    const std::vector<const char*> substitute = {"material", "cena", "zamiennik", "cen_zam"};

    ASSERT_TRUE(run("s"));
    on_cards(true);
    EXPECT_EQ(rows("CEN_TOW", list),
              (std::vector<std::string>{"1 1 A 0.00 9.00", "1 2 A 0.00 7.00", "2 1 A 1.00 6.00"}));
    // B's card at 5.00 is its lot at 5.00 now: the 2 crates the customer holds from it go back
    // into it, so their balance keeps that purchase price beside the 3 at 0.
    EXPECT_EQ(rows("KNT_OPAK", balance),
              (std::vector<std::string>{"1 B 0.00 -3.00", "1 B 5.00 -2.00"}));
    EXPECT_EQ(rows("OPAKOW", link),
              (std::vector<std::string>{"A 0.00 B 0.00 1", "A 0.00 C 0.00 2"}));
    EXPECT_EQ(rows("ZAMIEN", substitute), (std::vector<std::string>{"A 0.00 B 0.00"}));

    ASSERT_TRUE(run("c"));
    on_cards(false);
    EXPECT_EQ(rows("CEN_TOW", list),
              (std::vector<std::string>{"1 1 A 2.00 9.00", "1 1 A 3.00 9.00", "1 2 A 2.00 7.00",
                                        "1 2 A 3.00 7.00", "2 1 A 1.00 6.00"}));
    EXPECT_EQ(rows("KNT_OPAK", balance),
              (std::vector<std::string>{"1 B 0.00 -3.00", "1 B 5.00 -2.00"}));
    EXPECT_EQ(rows("OPAKOW", link),
              (std::vector<std::string>{"A 2.00 B 0.00 1", "A 2.00 C 0.00 2"}));
    EXPECT_EQ(rows("ZAMIEN", substitute), (std::vector<std::string>{"A 2.00 B 0.00"}));
}

// A table keyed by a card's price that the station itself has open (the links, a start-up
// table) does not keep the switch from running: it is open again afterwards, on the switched
// table, its link at the card's new price.
TEST_F(ParMag, ALinksTableTheStationHasOpenIsSwitchedAndOpenAgain) {
    packaging_link("A", 2.00, "C", 12, 0, std::nullopt);
    ASSERT_TRUE(db::_open_set("OPAKOW", "S"));
    ASSERT_TRUE(run("s"));
    db::WorkArea* o = db::areas().find("opakow");
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->table().record_count(), 1u);
    o->go_to(1);
    EXPECT_EQ(o->get(o->field_index("cen_mat")).num(), 0);
    db::_close_set("OPAKOW");
}

// A switch of the register's mode never changes what a goods item holds in a warehouse: on
// hand, taken off by documents being edited, reserved. Price-0 stock has no lot of its own,
// so it stays on the card and comes back as a card at price 0.
TEST_F(ParMag, SwitchesThereAndBackKeepTheQuantitiesOfEveryGoodsAndWarehouse) {
    // The fixture: A (two priced cards), B (a card at 0 and a priced one), C (only at 0), all in
    // warehouse 1 or 12. Added: D with a price-0 card in warehouse 2 only, E whose first card
    // is the priced one, and reservations and taken-off quantities on the cards of B.
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "11", "D", 1, 2.50, 3, "szt");
        add(w, "1", "11", "D", 2, 0, 8, "szt");
        add(w, "1", "11", "D", 2, 4.00, 1, "szt");
        add(w, "1", "11", "E", 1, 7.00, 2, "szt");
        add(w, "1", "11", "E", 1, 0, 5, "szt");
    });
    set_taken_and_reserved("B", 0, 1, 2);
    set_taken_and_reserved("B", 5.00, 0.5, 3);
    using Totals = std::map<std::string, std::array<double, 3>>;
    // Without price history the goods hold the sum of their cards.
    const Totals by_hand = {
        {"1 A 1", {12, 0, 0}}, {"1 B 1", {10, 1.5, 5}}, {"1 C 12", {3, 0, 0}}, {"1 D 1", {3, 0, 0}},
        {"1 D 2", {9, 0, 0}},  {"1 E 1", {7, 0, 0}},    {"2 A 1", {9, 0, 0}},
    };
    ASSERT_EQ(totals(false), by_hand);
    ASSERT_TRUE(run("s"));
    // With price history the card holds the totals, and the lots the priced part of them.
    EXPECT_EQ(totals(true), by_hand);
    const Totals lots = {
        {"1 A 1", {12, 0, 0}}, {"1 B 1", {6, 0.5, 3}}, {"1 D 1", {3, 0, 0}},
        {"1 D 2", {1, 0, 0}},  {"1 E 1", {2, 0, 0}},
    };
    EXPECT_EQ(lot_totals(), lots);
    ASSERT_TRUE(run("c"));
    EXPECT_EQ(totals(false), by_hand);
    std::vector<Card> after = snapshot();
    // The price-0 part is a card at price 0 again; the priced parts keep their prices.
    for (const Card& c : std::vector<Card>{{"1", "11", "B", 1, 0, 4, "szt"},
                                           {"1", "11", "D", 2, 0, 8, "szt"},
                                           {"1", "11", "D", 2, 4.00, 1, "szt"},
                                           {"1", "11", "E", 1, 0, 5, "szt"},
                                           {"1", "11", "E", 1, 7.00, 2, "szt"}})
        EXPECT_NE(std::find(after.begin(), after.end(), c), after.end()) << c.material;
}

// A register with price history whose card holds more than its lots (stock entered at no
// price): the switch back keeps the difference on a card at price 0.
TEST_F(ParMag, CardAboveItsLotsKeepsTheDifferenceAtPriceZero) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "11", "F", 3, 0, 10, "kg");
        add(w, "1", "0 ", "F", 3, 3.00, 7, "");
        add(w, "1", "11", "G", 3, 0, 4, "kg");  // covered whole: no card at 0 is left
        add(w, "1", "0 ", "G", 3, 1.50, 4, "");
    });
    ASSERT_TRUE(run("c"));
    std::vector<Card> after = snapshot();
    std::vector<Card> fg;
    for (const Card& c : after)
        if (c.material == "F" || c.material == "G") fg.push_back(c);
    EXPECT_EQ(fg, sorted({
                      {"1", "11", "F", 3, 0, 3, "kg"},
                      {"1", "11", "F", 3, 3.00, 7, "kg"},
                      {"1", "11", "G", 3, 1.50, 4, "kg"},
                  }));
}

// A customer's price-list entry of the card of a register with price history whose card holds
// more than its lots: the switch back keeps F's card at 0 and makes a card at 3.00 of its lot;
// the entry is on both, so that a sale from either finds the customer's price of 9.00.
TEST_F(ParMag, APriceListEntryOfACardAboveItsLotsIsOnEveryCardAfterTheSwitchBack) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "11", "F", 3, 0, 10, "kg");
        add(w, "1", "0 ", "F", 3, 3.00, 7, "");
    });
    price_list_entry("1", "     1", "F", 3, 0.0, 9.00);
    ASSERT_TRUE(run("c"));
    ASSERT_TRUE(db::_open_set("CEN_TOW", "S"));
    db::WorkArea& c = *db::areas().find("cen_tow");
    std::vector<std::pair<double, double>> entries;
    for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
        c.go_to(r);
        if (c.table().deleted()) continue;
        entries.emplace_back(c.get(c.field_index("cena")).num(),
                             c.get(c.field_index("cena_sp")).num());
    }
    db::_close_set("CEN_TOW");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::pair<double, double>>{{0, 9.00}, {3.00, 9.00}}));
}

// Without price history a goods item has one card per warehouse and purchase price (the stock
// engine seeks it by price). Lots of one price, usual with price history, become one card that
// holds them all.
TEST_F(ParMag, LotsOfOnePriceBecomeOneCard) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "11", "J", 4, 0, 10, "kg");
        add(w, "1", "0 ", "J", 4, 2.00, 4, "");
        add(w, "1", "0 ", "J", 4, 3.00, 2, "");
        add(w, "1", "0 ", "J", 4, 2.00, 3, "");
        add(w, "1", "0 ", "J", 4, 2.40, 1, "");  // a price of its own, by its grosze
    });
    set_taken_and_reserved("J", 0, 1, 2);       // the card's totals
    set_taken_and_reserved("J", 2.00, 0.5, 1);  // on each lot of 2.00
    ASSERT_TRUE(run("c"));
    // Taken off and reserved go with the lots: 2 x 0.5 and 2 x 1 on the card of 2.00.
    EXPECT_EQ(sums("11", false).at("1 J 4"), (std::array<double, 3>{10, 1, 2}));
    std::vector<Card> j;
    for (const Card& c : snapshot())
        if (c.material == "J") j.push_back(c);
    EXPECT_EQ(j, sorted({
                     {"1", "11", "J", 4, 2.00, 7, "kg"},
                     {"1", "11", "J", 4, 2.40, 1, "kg"},
                     {"1", "11", "J", 4, 3.00, 2, "kg"},
                 }));
}

// Each card made from lots keeps the date of its own lot, not its old card's, and the quantities
// to their five decimals: lots of 1.23456 and 2.00001 at 2.00 make one card of 3.23457 dated as
// the first of them; the lot of 7.26543 at 3.00 a card of its own date.
TEST_F(ParMag, CardsMadeFromLotsKeepTheirLotsDateAndFiveDecimals) {
    const Date card_date = make_date(2024, 1, 1), first = make_date(2024, 2, 10),
               second = make_date(2024, 2, 20), third = make_date(2024, 3, 5);
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "11", "K", 3, 0, 10.5, "kg");
        suite::put(w, "data_fifo", Value(card_date));
        add(w, "1", "0 ", "K", 3, 2.00, 1.23456, "");
        suite::put(w, "data_fifo", Value(first));
        add(w, "1", "0 ", "K", 3, 2.00, 2.00001, "");
        suite::put(w, "data_fifo", Value(second));
        add(w, "1", "0 ", "K", 3, 3.00, 7.26543, "");
        suite::put(w, "data_fifo", Value(third));
    });
    ASSERT_TRUE(run("c"));
    ASSERT_TRUE(db::_open_set("STAN_MAG", "S"));
    db::WorkArea& w = *db::areas().find("stan_mag");
    std::map<double, std::pair<double, Date>> cards;  // price: quantity, lot date
    w.set_order(0);
    for (w.go_top(); !w.eof(); w.skip(1)) {
        auto f = [&](const char* n) { return w.get(w.field_index(n)); };
        if (w.table().deleted() || rtrim(f("material").str()) != "K") continue;
        EXPECT_EQ(f("filt").str(), "11");
        cards[f("cena").num()] = {f("ilosc").num(), f("data_fifo").date()};
    }
    db::_close_set("STAN_MAG");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_DOUBLE_EQ(cards[2.00].first, 3.23457);
    EXPECT_EQ(cards[2.00].second, first);
    EXPECT_DOUBLE_EQ(cards[3.00].first, 7.26543);
    EXPECT_EQ(cards[3.00].second, third);
}

// Lot records whose card is missing: a lot that holds nothing goes, a lot that holds stock
// becomes a card of its own price and quantity, so the switch loses no stock.
TEST_F(ParMag, LotRecordsWithoutTheirCardKeepTheirStock) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        add(w, "1", "0 ", "D", 1, 4.00, 2, "");
        add(w, "1", "0 ", "D", 1, 6.00, 1, "");
        add(w, "1", "0 ", "D", 1, 8.00, 0, "");  // empty: dropped
        add(w, "1", "0 ", "H", 5, 1.25, 0, "");  // empty, its goods gone
    });
    ASSERT_TRUE(run("c"));
    std::vector<Card> after = snapshot();
    std::vector<Card> dh;
    for (const Card& c : after)
        if (c.material == "D" || c.material == "H") dh.push_back(c);
    EXPECT_EQ(dh, sorted({
                      {"1", "11", "D", 1, 4.00, 2, ""},
                      {"1", "11", "D", 1, 6.00, 1, ""},
                  }));
    EXPECT_EQ(after.size(), 8u);  // the six cards without history are left as they were
}

TEST_F(ParMag, BranchWithoutRecordsDoesNothing) {
    memvar::declare_public("p_zkld") = Value("3");
    std::vector<Card> before = snapshot();
    ASSERT_TRUE(run("s"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(event_log().find(" 1000 "), std::string::npos);
}

// A rewrite killed at any point leaves the old table or the new one, whole, once the
// recovery of the next start has run.
TEST_F(ParMag, KilledRewriteLeavesOldOrNewTable) {
    const std::vector<Card> old_table = snapshot();
    ASSERT_TRUE(run("s"));
    const std::vector<Card> new_table = snapshot();
    ASSERT_NE(old_table, new_table);

    struct Point {
        const char* name;
        long n;
        bool new_expected;
    } points[] = {
        {"copied", 0, false},  {"record", 1, false}, {"record", 3, false},
        {"flushed", 0, false}, {"marker", 0, true},  {"renamed", 1, true},
        {"renamed", 2, true},  {"renamed", 3, true}, {"parameter", 0, true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.n));
        TearDown();
        SetUp();
        ASSERT_EQ(snapshot(), old_table);
        killed_switch_at(p.name, p.n);
        if (HasFatalFailure()) return;
        EXPECT_EQ(snapshot(), p.new_expected ? new_table : old_table);
        // The next start reads the mode the table is in (with price history: sp_ceny false).
        suite::ini_sp("0001", "1");
        EXPECT_EQ(memvar::get("sp_ceny").as_log(), !p.new_expected);
        // No copy or marker is left behind.
        for (const auto& e : stdfs::directory_iterator(data_folder()))
            EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
}

// A rewrite killed at any point, the reservation table's copy and renames among them, leaves
// the order line's reservation and a customer's price-list entry on the card that holds them
// once the next start's recovery has run: 3 of A reserved on its card at 3.00, the order line
// and the entry naming that price; with price history all are at price 0, without it all as
// they were.
TEST_F(ParMag, KilledRewriteLeavesTheReservationsWithTheirCard) {
    struct Point {
        const char* name;
        long n;
        bool new_expected;
    } points[] = {
        {"copied", 0, false}, {"record", 1, false}, {"flushed", 0, false}, {"marker", 0, true},
        {"renamed", 1, true}, {"renamed", 3, true}, {"renamed", 4, true},  {"renamed", 5, true},
        {"renamed", 6, true}, {"renamed", 7, true}, {"renamed", 12, true}, {"parameter", 0, true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(p.name) + " " + std::to_string(p.n));
        TearDown();
        SetUp();
        set_taken_and_reserved("A", 3.00, 0, 3);
        order_line_reserving("1", 3.00);
        // A customer's price-list entry of A's card at 3.00, switched with the register.
        price_list_entry("1", "     1", "A", 1, 3.00, 8.00);
        killed_switch_at(p.name, p.n);
        if (HasFatalFailure()) return;
        const double at = p.new_expected ? 0 : 3;
        ASSERT_TRUE(db::_open_set("STAN_MAG", "S"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        double reserved = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && w.get(w.field_index("zaklad")).str() == "1" &&
                rtrim(w.get(w.field_index("material")).str()) == "A" &&
                w.get(w.field_index("cena")).num() == at)
                reserved += w.get(w.field_index("rezerwacja")).num();
        }
        db::_close_set("STAN_MAG");
        EXPECT_EQ(reserved, 3);
        ASSERT_TRUE(db::_open_set("ZAMOW", "S"));
        db::WorkArea& z = *db::areas().find("zamow");
        ASSERT_EQ(z.table().record_count(), 1u);
        z.go_to(1);
        EXPECT_EQ(z.get(z.field_index("cena")).num(), at);
        db::_close_set("ZAMOW");
        ASSERT_TRUE(db::_open_set("CEN_TOW", "S"));
        db::WorkArea& c = *db::areas().find("cen_tow");
        ASSERT_EQ(c.table().record_count(), 1u);
        c.go_to(1);
        EXPECT_EQ(c.get(c.field_index("cena")).num(), at);
        db::_close_set("CEN_TOW");
        for (const auto& e : stdfs::directory_iterator(data_folder()))
            EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
}

// The reservation table held open by another station (its orders register): the switch is not
// made, STAN_MAG and the order line stay as they were, and the reason is said.
TEST_F(ParMag, AReservationTableOpenElsewhereLeavesTheRegisterAsItIs) {
    const std::vector<Card> before = snapshot();
    order_line_reserving("1", 3.00);
    zel_test::StationHolding other([] {
        db::areas().close_all();
        return db::_open_set("ZAMOW", "S");
    });
    ASSERT_TRUE(other.held());
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(run("s"));
    other.release();
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(shot.text.find("Zmiana rejestru przedmiotów obrotu nie została wykonana."),
              std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("ZAMOW.DBF"), std::string::npos) << shot.text;
    ASSERT_TRUE(db::_open_set("ZAMOW", "S"));
    db::WorkArea& z = *db::areas().find("zamow");
    z.go_to(1);
    EXPECT_EQ(z.get(z.field_index("cena")).num(), 3);
    db::_close_set("ZAMOW");
    for (const auto& e : stdfs::directory_iterator(data_folder()))
        EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
}

// The ledger check's rule of the entries naming a card by its price, on folders the switch
// made. The switch there and back with an order line reserving 3 of A on its card at 3.00: the
// reservation stands on the card at 0 with price history and on a card of a price without it,
// and every entry names a card at its price. (The fixture's B at price 0 has no lot: its card
// stands over its lots with price history, which the lots rule says; left out here.)
TEST_F(ParMag, TheReservationsTheSwitchMovesNameACardAtTheirPrice) {
    set_taken_and_reserved("A", 3.00, 0, 3);
    order_line_reserving("1", 3.00);
    const std::string root = stdfs::path(data_folder()).parent_path().string();
    zel_test::LedgerWatch watch;
    watch.start(root);
    ASSERT_TRUE(run("s"));
    EXPECT_EQ(watch.violations({"lots"}), std::vector<std::string>{});
    watch.start(root);
    ASSERT_TRUE(run("c"));
    EXPECT_EQ(watch.violations({"lots"}), std::vector<std::string>{});
}

// A price-list entry of A at 3.00 (list 1, 12.00) when the switch gives A one card at 0: an
// entry left at 3.00 names no card, and the check says so; one moved with its card to 0 keeps
// the rule.
TEST_F(ParMag, APriceListEntryLeftAtAPriceNoCardHasBreaksTheRule) {
    price_list_entry("1", "     1", "A", 1, 3.00, 12.00);
    const std::string root = stdfs::path(data_folder()).parent_path().string();
    zel_test::LedgerWatch watch;
    watch.start(root);
    ASSERT_TRUE(run("s"));
    ASSERT_TRUE(db::_open_set("CEN_TOW", "S"));
    db::WorkArea& c = *db::areas().find("cen_tow");
    c.go_to(1);
    const double at = c.get(c.field_index("cena")).num();
    db::_close_set("CEN_TOW");
    ASSERT_TRUE(at == 3.00 || at == 0) << at;
    const std::string folder = stdfs::path(data_folder()).filename().string();
    EXPECT_EQ(watch.violations({"lots"}),
              at == 0 ? std::vector<std::string>{}
                      : std::vector<std::string>{
                            "prices: " + platform::upper_ascii(folder) +
                            "/CEN_TOW.DBF: an entry names the card of A in warehouse 1 at 3.00 "
                            "in branch 1, which is not there"});
}

// A table keyed by a card's price held open by another station (a price-list screen, the
// packaging balances, the links or substitutes window): the switch is not made, STAN_MAG stays
// as it was, the reason names the table, and no copy is left behind.
TEST_F(ParMag, APriceKeyedTableOpenElsewhereLeavesTheRegisterAsItIs) {
    for (const char* table : {"CEN_TOW", "KNT_OPAK", "OPAKOW", "ZAMIEN"}) {
        SCOPED_TRACE(table);
        const std::vector<Card> before = snapshot();
        zel_test::StationHolding other([table] {
            db::areas().close_all();
            return db::_open_set(table, "S");
        });
        ASSERT_TRUE(other.held());
        ScreenShot shot;
        keys().action(shot.take()).key(term::K_ESC);
        EXPECT_FALSE(run("s"));
        other.release();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(snapshot(), before);
        EXPECT_NE(shot.text.find("Zmiana rejestru przedmiotów obrotu nie została wykonana."),
                  std::string::npos)
            << shot.text;
        EXPECT_NE(shot.text.find(std::string(table) + ".DBF"), std::string::npos) << shot.text;
        for (const auto& e : stdfs::directory_iterator(data_folder()))
            EXPECT_NE(e.path().filename().string()[0], '~') << e.path();
    }
}

}  // namespace
