// The customer's price and discount from price lists: priority by list number, the goods entry
// before the group entries of one list, the choice window, the net or gross flag, the limits.
#include <sys/wait.h>

#include <fstream>
#include <random>
#include <tuple>

#include "platform/text/polish.h"
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
using goods::pricelists::c_sp_z_cen;
using goods::pricelists::upust_indyw;

namespace {

class CustomerPrice : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        list(2, "Hurt");
        list(5, "Detal");
        list(7, "Nieprzypisany");
        group("1", "Alfa");
        group("2", "Beta");
        // A: its own entries in lists 2 (net) and 5 (gross).
        goods_entry(2, "A", 1, 10, 12);
        goods_entry(5, "A", 1, 10, 15, true);
        // B: an own entry in list 2 and, through its groups Alfa and Beta, two group prices there.
        member("B", "1");
        member("B", "2");
        goods_entry(2, "B", 1, 0, 19);
        group_entry(2, "1", "Alfa", 20);
        group_entry(2, "2", "Beta", 21, true);
        // C: priced in list 5 only.
        goods_entry(5, "C", 1, 0, 30);
        // D: priced in list 7 only, which the customer does not have.
        goods_entry(7, "D", 1, 0, 40);
        assign("K1", 5);
        assign("K1", 2);
    }
    struct Result {
        double price;
        bool gross;
        std::string screen;
    };
    Result price(const char* material, double cena, std::vector<int> keys_after = {}) {
        ScreenShot s;
        if (!keys_after.empty()) keys().action(s.take());
        for (int k : keys_after) keys().key(k);
        bool gross = true;
        double p = c_sp_z_cen(padr("K1", 6), 1, material, cena, gross);
        EXPECT_EQ(keys().pending(), 0u);
        return {p, gross, s.text};
    }
};

TEST_F(CustomerPrice, PriorityAndChoiceByTheSetting) {
    struct Case {
        double sp_csp_cen;
        const char* material;
        double cena;
        std::vector<int> keys;
        double price;
        bool gross;
        std::vector<const char*> shown;  // texts the window or message shows, in order
    } cases[] = {
        // Two lists: the window lists the lower number first; the second is list 5's gross price.
        {2, "A", 10, {term::K_DOWN, term::K_ENTER}, 15, true, {"Hurt", "12.00 NETTO", "Detal"}},
        {2, "A", 10, {term::K_ENTER}, 12, false, {"NETTO/BRUTTO"}},
        // Esc: no price, and the message says so.
        {2, "A", 10, {term::K_ESC, term::K_ENTER}, 0, false, {"Hurt"}},
        // Priority: the first list giving one price wins, without a window.
        {3, "A", 10, {}, 12, false, {}},
        // One list giving three prices: the goods entry first, then the groups by name.
        {2,
         "B",
         0,
         {term::K_DOWN, term::K_DOWN, term::K_ENTER},
         21,
         true,
         {"19.00 NETTO", "Alfa", "20.00 NETTO", "Beta", "21.00 BRUTTO"}},
        {3, "B", 0, {}, 19, false, {}},
        // With 1 only the first list is read: C, priced in list 5 only, gets nothing.
        {1, "C", 0, {}, 0, false, {}},
        {3, "C", 0, {}, 30, false, {}},
        // Another lot price is another card; a list not assigned gives nothing.
        {3, "A", 11, {}, 0, false, {}},
        {2, "D", 0, {}, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " with " + std::to_string(c.sp_csp_cen));
        set("sp_csp_cen", Value(c.sp_csp_cen));
        Result r = price(c.material, c.cena, c.keys);
        EXPECT_DOUBLE_EQ(r.price, c.price);
        EXPECT_EQ(r.gross, c.gross);
        size_t at = 0;
        for (const char* text : c.shown) {
            at = r.screen.find(text, at);
            EXPECT_NE(at, std::string::npos) << text << "\n" << r.screen;
        }
    }
}

TEST_F(CustomerPrice, EscapeSaysThePriceWasNotDetermined) {
    set("sp_csp_cen", Value(2));
    ScreenShot s;
    keys().key(term::K_ESC).action(s.take()).key(term::K_ENTER);
    bool gross = true;
    EXPECT_DOUBLE_EQ(c_sp_z_cen(padr("K1", 6), 1, "A", 10, gross), 0);
    EXPECT_FALSE(gross);
    EXPECT_NE(s.text.find("Cena towaru z cennika nie została określona!"), std::string::npos);
}

TEST_F(CustomerPrice, GroupMissingFromTheRegisterShowsQuestionMarks) {
    member("E", "9");
    group_entry(2, "9", "Skasowana", 5);
    goods_entry(2, "E", 1, 0, 4);
    set("sp_csp_cen", Value(2));
    Result r = price("E", 0, {term::K_DOWN, term::K_ENTER});
    EXPECT_DOUBLE_EQ(r.price, 5);
    EXPECT_NE(r.screen.find(std::string(20, '?')), std::string::npos) << r.screen;
}

TEST_F(CustomerPrice, ShorterCodeDoesNotTakeTheGroupOfALongerOne) {
    member("AB", "1");  // "A" is in no group; a prefix seek would find "AB"'s membership
    set("sp_csp_cen", Value(3));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 12);
    set("sp_csp_cen", Value(2));
    EXPECT_DOUBLE_EQ(price("A", 10, {term::K_ENTER}).price, 12);
}

TEST_F(CustomerPrice, AListWithoutItsRecordIsPassedOver) {
    assign("K1", 1);
    goods_entry(1, "C", 1, 0, 99);  // list 1 has no CENNIK record
    set("sp_csp_cen", Value(3));
    EXPECT_DOUBLE_EQ(price("C", 0).price, 30);
}

TEST_F(CustomerPrice, TablesAndWorkAreasComeBackAsTheyWere) {
    set("sp_csp_cen", Value(2));
    db::WorkArea& ct = area("cen_tow");
    ct.set_order(3);
    ct.go_to(2);
    db::WorkArea& ck = area("cenkontr");
    ck.set_order(2);
    ck.go_bottom();
    ck.skip(1);  // at end of file
    area("grupy").set_order(1);
    db::areas().select_area(area("stan_mag").number());
    EXPECT_DOUBLE_EQ(price("B", 0, {term::K_ENTER}).price, 19);
    EXPECT_EQ(ct.order_number(), 3);
    EXPECT_EQ(ct.recno(), 2u);
    EXPECT_EQ(ck.order_number(), 2);
    EXPECT_TRUE(ck.eof());
    EXPECT_EQ(area("grupy").order_number(), 1);
    EXPECT_EQ(db::areas().current_area(), area("stan_mag").number());

    // Closed on entry: opened for the call and closed again.
    for (const char* t : {"CENKONTR", "CEN_TOW", "CENNIK"}) db::_close_only(t);
    set("sp_csp_cen", Value(3));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 12);
    for (const char* t : {"CENNIK", "CEN_TOW", "CENKONTR"}) EXPECT_FALSE(db::_test_open(t)) << t;
    ASSERT_TRUE(db::_open_set("CENNIK", "S"));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 12);
    EXPECT_TRUE(db::_test_open("CENNIK"));
    EXPECT_FALSE(db::_test_open("CEN_TOW"));
}

// The caller's seek in the memberships found the entry of B's group Alfa, whose record another
// program gave B's other group (the two membership records swapped in the file, the index left
// as it was), and read nothing of it yet. The look-up in between leaves the area where the seek's
// check of its record puts it: on the record of group Alfa, told found.
TEST_F(CustomerPrice, TheCallersSeekNotReadYetStandsOnTheRecordSoughtAfterTheLookUp) {
    db::WorkArea& mg = area("matgrupy");
    ASSERT_EQ(mg.table().record_count(), 2u);  // B in Alfa (1), B in Beta (2)
    const std::string path = mg.table().path();
    db::_close_only("MATGRUPY");
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char h[12];
        f.read(reinterpret_cast<char*>(h), sizeof h);
        const size_t header = h[8] | size_t{h[9]} << 8, length = h[10] | size_t{h[11]} << 8;
        std::string one(length, ' '), two(length, ' ');
        f.seekg(static_cast<std::streamoff>(header));
        f.read(one.data(), static_cast<std::streamsize>(length));
        f.read(two.data(), static_cast<std::streamsize>(length));
        ASSERT_NE(one, two);
        f.seekp(static_cast<std::streamoff>(header));
        f.write(two.data(), static_cast<std::streamsize>(length));
        f.write(one.data(), static_cast<std::streamsize>(length));
        ASSERT_TRUE(f.good());
    }
    ASSERT_TRUE(db::_open_set("MATGRUPY", "S"));
    db::WorkArea& m = area("matgrupy");
    m.set_order(2);
    const std::string alfa = padl("1", 5);
    ASSERT_TRUE(m.seek(Value("0001" + suite::zaklad() +
                             text::_pl(padr("B", db::field_width(m, "material"))) + alfa)));
    set("sp_csp_cen", Value(3));
    EXPECT_DOUBLE_EQ(price("B", 0).price, 19);
    EXPECT_TRUE(m.found());
    EXPECT_EQ(db::field_text(m, "grupa"), alfa);
    EXPECT_EQ(m.recno(), 2u);
    EXPECT_EQ(m.order_number(), 2);
}

// The walks over a customer's lists, a goods item's groups and a group's entries end where
// their key prefix ends; deleted records among them are passed over, a scope the caller set
// stays in force, and every order is left with the scope it had.
TEST_F(CustomerPrice, DeletedEntriesArePassedOverAndTheOrdersKeepTheirScopes) {
    auto remove = [&](const char* alias, uint32_t recno) {
        db::WorkArea& w = area(alias);
        w.go_to(recno);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_rec_lock());
        w.delete_record();
        db::_db_unlock(0);
    };
    // C in group Alfa (list 2 prices it at 20) by a membership that is deleted, then the
    // customer's deleted assignment to list 7 (which prices D) and a deleted assignment of the
    // next customer, right after K1's lists, to list 2.
    member("C", "1");
    remove("matgrupy", area("matgrupy").table().record_count());
    remove("cenkontr", assign("K1", 7));
    remove("cenkontr", assign("K2", 2));
    assign("K2", 7);
    struct Case {
        double sp_csp_cen;
        const char* material;
        double cena;
        double price;
    } cases[] = {
        {3, "C", 0, 30},  // the group price through the deleted membership is not there
        {3, "D", 0, 0},   // nor the list of the deleted assignment, nor K2's lists
        {3, "B", 0, 19},  // the live memberships and assignments still count
        {3, "A", 10, 12},
    };
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(when) + ": " + c.material);
            set("sp_csp_cen", Value(c.sp_csp_cen));
            EXPECT_DOUBLE_EQ(price(c.material, c.cena).price, c.price);
        }
    };
    check("no scopes");
    const std::pair<const char*, int> orders[] = {{"cenkontr", 1}, {"matgrupy", 2}, {"cen_tow", 3}};
    for (const auto& [alias, order] : orders) {
        db::Order* o = area(alias).table().order_at(static_cast<size_t>(order));
        ASSERT_NE(o, nullptr) << alias;
        EXPECT_TRUE(o->scope(0).is_nil()) << alias;
        EXPECT_TRUE(o->scope(1).is_nil()) << alias;
    }
    // A scope of the caller on the customers' order: from K1 on, so K1's lists are all in it.
    db::Order* ck = area("cenkontr").table().order_at(1);
    ck->set_scope(0, Value(suite::zaklad() + "K1"));
    check("the caller's scope");
    EXPECT_EQ(ck->scope(0).str(), suite::zaklad() + "K1");
    EXPECT_TRUE(ck->scope(1).is_nil());
    ck->set_scope(0, Value());
}

TEST_F(CustomerPrice, TablesOpenOutOfSequenceGiveNoPrice) {
    db::_close_only("CENNIK");
    set("sp_csp_cen", Value(3));
    Result r = price("A", 10, {term::K_ENTER});
    EXPECT_DOUBLE_EQ(r.price, 0);
    EXPECT_NE(r.screen.find("Zostanie przyjęta wartość ZERO."), std::string::npos) << r.screen;
    EXPECT_FALSE(db::_test_open("CENNIK"));
    EXPECT_TRUE(db::_test_open("CEN_TOW"));
}

TEST_F(CustomerPrice, WalkStopsBeforeAFurtherListOnceAHundredPricesAreThere) {
    // Lists 10 .. 69, each giving the card two prices (its entry and a group entry).
    member("F", "3");
    group("3", "Gamma");
    for (int n = 10; n < 70; ++n) {
        list(n, std::string("L").append(std::to_string(n)));
        goods_entry(n, "F", 1, 2.5, n);
        group_entry(n, "3", "Gamma", 1000 + n);
        assign("K1", n);
    }
    for (bool sp_ceny : {true, false}) {
        set("sp_ceny", Value(sp_ceny));
        set("sp_csp_cen", Value(3));  // two prices per list: the walk goes on
        Result r = price("F", 2.5, {term::K_ENTER});
        EXPECT_DOUBLE_EQ(r.price, 10);
        EXPECT_NE(r.screen.find("przekroczyła 100."), std::string::npos) << r.screen;
        EXPECT_EQ(r.screen.find("o cenie: 2.50") != std::string::npos, sp_ceny) << r.screen;
        EXPECT_NE(r.screen.find("w mag.: 1"), std::string::npos);
    }
}

// Another station's changes of an entry's price, an entry, an assignment and a new entry are
// seen by the next look-up.
TEST_F(CustomerPrice, AnotherStationsChangesAreSeenByTheNextLookUp) {
    set("sp_csp_cen", Value(3));
    ASSERT_DOUBLE_EQ(price("A", 10).price, 12);
    const uint32_t entry = [&] {
        db::WorkArea& ct = area("cen_tow");
        for (uint32_t r = 1; r <= ct.table().record_count(); ++r) {
            ct.go_to(r);
            if (db::field_text(ct, "material") == padr("A", 13) &&
                db::field_text(ct, "cennik") == nr(2))
                return r;
        }
        return 0u;
    }();
    ASSERT_NE(entry, 0u);
    const uint32_t to_list_5 = [&] {
        db::WorkArea& ck = area("cenkontr");
        for (uint32_t r = 1; r <= ck.table().record_count(); ++r) {
            ck.go_to(r);
            if (db::field_text(ck, "cennik") == nr(5)) return r;
        }
        return 0u;
    }();
    ASSERT_NE(to_list_5, 0u);
    // The other station: opens one table, changes or appends one record and ends.
    auto other_station = [&](const char* alias, uint32_t recno,
                             std::vector<std::pair<const char*, Value>> fields, bool remove) {
        const std::string path = area(alias).table().path();
        const pid_t pid = fork();
        if (pid == 0) {
            int rc = 1;
            try {
                db::areas().close_all();
                const int n = db::areas().open(path, "other", {}, 0, true);
                db::WorkArea& w = *db::areas().area(n);
                const bool ready = recno ? w.table().lock_record(recno) : w.append_blank();
                if (ready) {
                    if (recno) w.go_to(recno);
                    for (const auto& [name, v] : fields) db::put_field(w, name, v);
                    if (remove) w.delete_record();
                    w.table().flush_record();
                    w.table().unlock_all();
                    rc = 0;
                }
                db::areas().close(n);
            } catch (...) {
                rc = 2;
            }
            _exit(rc);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(other_station("cen_tow", entry, {{"cena_sp", Value(13.0, 13, 2)}}, false));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 13);
    ASSERT_TRUE(other_station("cen_tow", entry, {}, true));
    Result r = price("A", 10);  // list 2's entry is gone: list 5's gross price
    EXPECT_DOUBLE_EQ(r.price, 15);
    EXPECT_TRUE(r.gross);
    ASSERT_TRUE(other_station("cenkontr", to_list_5, {}, true));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 0);
    ASSERT_TRUE(other_station("cen_tow", 0,
                              {{"zaklad", Value(suite::zaklad())},
                               {"cennik", Value(nr(2))},
                               {"czy_grupa", Value(" ")},
                               {"material", Value("A")},
                               {"magazyn", Value(1, 3, 0)},
                               {"cena", Value(10.0, 13, 2)},
                               {"cena_sp", Value(17.0, 13, 2)}},
                              false));
    EXPECT_DOUBLE_EQ(price("A", 10).price, 17);
}

// The look-up by keys against the walk by seeks (which an area's filter brings in), over random
// price lists: entries, memberships and assignments deleted or not, repeated assignments and
// entries, goods codes and group names equal in collation form, lists and groups without their
// record, group entries of another kind letter; every setting of sp_csp_cen, deleted records
// hidden and shown.
TEST_F(CustomerPrice, TheLookUpByKeysGivesWhatTheWalkBySeeksGives) {
    auto remove_last = [&](const char* alias) {
        db::WorkArea& w = area(alias);
        w.go_to(w.table().record_count());
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_rec_lock());
        w.delete_record();
        db::_db_unlock(0);
    };
    std::mt19937 rng(20261219);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto maybe_remove = [&](const char* alias) {
        if (pick(4) == 0) remove_last(alias);
    };
    int compared = 0, windows = 0, priced = 0;
    for (int seed = 1; seed <= 2; ++seed) {
        const std::string s = std::to_string(seed);
        std::vector<int> lists;
        for (int i = 1; i <= 8; ++i) lists.push_back(seed * 10 + i);
        for (int i = 0; i < 7; ++i)
            list(lists[static_cast<size_t>(i)], "Lista " + s + "-" + std::to_string(i));
        remove_last("cennik");  // the seventh list's record is deleted, the eighth has none
        const std::vector<std::string> codes = {s + "A", s + "a", s + "B", s + "AB"};
        std::vector<std::string> groups;
        for (int g = 1; g <= 4; ++g) groups.push_back(std::to_string(seed * 10 + g));
        for (int g = 0; g < 3; ++g)
            group(groups[static_cast<size_t>(g)], "Grupa " + s + std::to_string(g));
        const char* names[] = {"Alfa", "alfa", "Beta", "Gamma"};
        for (int i = 0; i < 30; ++i) {
            goods_entry(lists[static_cast<size_t>(pick(8))], codes[static_cast<size_t>(pick(4))],
                        1 + pick(2), pick(2) * 10, 1 + pick(99), pick(2) == 0);
            maybe_remove("cen_tow");
        }
        for (int i = 0; i < 16; ++i) {
            const int n = lists[static_cast<size_t>(pick(8))];
            const std::string& g = groups[static_cast<size_t>(pick(4))];
            if (i % 8 == 7)
                add("cen_tow", {{"zaklad", Value(suite::zaklad())},
                                {"cennik", Value(nr(n))},
                                {"czy_grupa", Value("g")},
                                {"grupa", Value(padl(g, 5))},
                                {"material", Value("Inna")},
                                {"cena_sp", Value(5.0, 13, 2)}});
            else
                group_entry(n, g, names[pick(4)], 1 + pick(99), pick(2) == 0);
            maybe_remove("cen_tow");
        }
        for (int i = 0; i < 8; ++i) {
            member(codes[static_cast<size_t>(pick(4))], groups[static_cast<size_t>(pick(4))]);
            maybe_remove("matgrupy");
        }
        for (const char* k : {"K1", "K2"}) {
            const std::string kontr = s + k;
            for (int i = 0; i < 4; ++i) {
                assign(kontr, lists[static_cast<size_t>(pick(8))]);
                maybe_remove("cenkontr");
            }
        }
        for (const char* k : {"K1", "K2"})
            for (const std::string& code : codes)
                for (double magazyn : {1.0, 2.0})
                    for (double cena : {0.0, 10.0})
                        for (double sp : {1.0, 2.0, 3.0})
                            for (bool hide : {true, false}) {
                                SCOPED_TRACE(s + k + " " + code + " " + std::to_string(magazyn) +
                                             " " + std::to_string(cena) + " sp " +
                                             std::to_string(sp) + (hide ? " hidden" : " shown"));
                                set("sp_csp_cen", Value(sp));
                                db::set_deleted(hide);
                                auto look = [&](bool by_seeks) {
                                    term::install_virtual();
                                    area("cen_tow").set_filter(by_seeks ? ".T." : "");
                                    ScreenShot shot;
                                    keys().action(shot.take()).key(term::K_DOWN).key(term::K_ENTER);
                                    bool gross = true;
                                    const double p =
                                        c_sp_z_cen(padr(s + k, 6), magazyn, code, cena, gross);
                                    area("cen_tow").set_filter("");
                                    return std::make_tuple(
                                        p, gross, keys().pending(),
                                        keys().pending() ? std::string() : shot.text);
                                };
                                const auto by_keys = look(false);
                                const auto by_seeks = look(true);
                                EXPECT_EQ(by_keys, by_seeks);
                                ++compared;
                                if (std::get<2>(by_keys) == 0) ++windows;
                                if (std::get<0>(by_keys) != 0) ++priced;
                            }
    }
    db::set_deleted(true);
    // The data gave windows and prices, not only empty look-ups.
    EXPECT_GT(windows, 20);
    EXPECT_GT(priced, compared / 4);
}

class CustomerDiscount : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        for (int n : {1, 3, 4, 8}) list(n, "Lista " + std::to_string(n));
        group("7", "Siodemka");
        member("G", "7");
        group_entry(1, "7", "Siodemka", 0);  // the lowest list holding group 7: not assigned
        group_entry(4, "7", "Siodemka", 0);
        assign("K1", 4, 5);
        goods_entry(3, "H", 1, 10, 0);
        goods_entry(8, "H", 1, 10, 0);
        goods_entry(8, "H", 2, 10, 0);  // another warehouse
        assign("K1", 3, 2);
        assign("K1", 8, 4);
        member("H", "8");
        group("8", "Osemka");
        group_entry(3, "8", "Osemka", 0);  // list 3 again, through the group
    }
    double discount(const char* material, double magazyn, double cena, std::vector<int> keys_after,
                    std::string* screen = nullptr) {
        area("stan_mag").go_to(card(material, magazyn, cena));
        ScreenShot s;
        if (!keys_after.empty()) keys().action(s.take());
        for (int k : keys_after) keys().key(k);
        double d = upust_indyw(Value(padr("K1", 6)));
        if (screen) *screen = s.text;
        EXPECT_EQ(keys().pending(), 0u);
        return d;
    }
};

TEST_F(CustomerDiscount, CandidatesThroughGroupsAndGoodsEntries) {
    std::string screen;
    set("sp_upust", Value(3));
    // Lists 1 and 4 hold group 7; the customer has list 4 only, with discount 5 (and gets its
    // group price from it).
    EXPECT_DOUBLE_EQ(discount("G", 1, 0, {}), 5);
    // Lists 3 (through the group and the goods entry: one line) and 8.
    EXPECT_DOUBLE_EQ(discount("H", 1, 10, {term::K_DOWN, term::K_ENTER}, &screen), 4);
    EXPECT_NE(screen.find("Wybierz cennik"), std::string::npos);
    EXPECT_NE(screen.find("Lista 3"), std::string::npos);
    EXPECT_LT(screen.find("Lista 3"), screen.find("Lista 8"));
    EXPECT_EQ(screen.find("Lista 3", screen.find("Lista 3") + 1), std::string::npos);
    EXPECT_DOUBLE_EQ(discount("H", 1, 10, {term::K_ESC}), 0);
    set("sp_upust", Value(5));
    EXPECT_DOUBLE_EQ(discount("H", 1, 10, {}), 2);
    // Warehouse 2: list 3 through the group, list 8 directly; the lowest list wins.
    EXPECT_DOUBLE_EQ(discount("H", 2, 10, {}), 2);
    // Another lot price: through the group only.
    EXPECT_DOUBLE_EQ(discount("H", 1, 11, {}), 2);
    EXPECT_DOUBLE_EQ(discount("X", 1, 0, {}), 0);
}

}  // namespace
