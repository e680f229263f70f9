// Delivery routes over documents saved through the sales save: documents put on routes and
// taken off, the route file saved and read back (a document renumbered or deleted since is said
// and left out), and the transport lists printed to a file with the goods per route and the
// sums per unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/routes.h"
#include "platform/core/strings.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/other_station.h"

namespace {

namespace pepsi = exchange::pepsi;
namespace tk = platform::tk;
namespace term = platform::term;
using driver_testing::DriverSave;
using driver_testing::Line;
using platform::Value;
namespace db = platform::db;

class Routes : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE | GRUPY | MATGRUPY", ""));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")},
                         {"kod", Value("00950")},
                         {"miasto", Value("Warszawa")},
                         {"ulica", Value("Polna")},
                         {"nr_d", Value("1")},
                         {"nr_m", Value("2")}});
        // The units of the goods cards: A by the piece, B by the kilogram.
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (db::field_text(s, "filt") != "11") continue;
            change(r,
                   {{"jm", Value(platform::alltrim(db::field_text(s, "material")) == "A" ? "szt"
                                                                                         : "kg")}});
        }
        set("sp_ilosc", Value(0));
        set("zn_poz1", Value("-"));
        // Three invoices: A 2 + B 1, A 3, B 4.
        doc({{"A", 2}, {"B", 1}});
        doc({{"A", 3}});
        doc({{"B", 4}});
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.set_order(1);
        refs = {};
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            refs.push_back(db::field_text(n, "odnosnik"));
        }
        ASSERT_EQ(refs.size(), 3u);
        std::filesystem::remove(platform::fs::map_path(pepsi::route_file()));
    }
    void doc(const std::vector<Line>& ls) {
        begin();
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        t.go_top();
        lines(ls);
        ASSERT_TRUE(save());
    }
    // NAGLOWEK on the document (0-based in saving order).
    db::WorkArea& on_doc(size_t i) {
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.set_order(3);
        EXPECT_TRUE(n.seek(Value("00011" + refs.at(i))));
        n.set_order(1);
        return n;
    }
    // The document put on a route through the Ins action, as the operator types its number.
    void assign(size_t i, int nr) {
        on_doc(i);
        keys().type(std::to_string(nr)).key(term::K_ENTER);
        pepsi::zmien_trase(docs, routes);
    }
    // The receiver 2 of the Pepsi orders (PSI_KONTR open) in Krakow, and the customer of the
    // same code.
    void receiver_in_krakow() {
        add("psi_kontr", {{"kontrahent", Value("     2")},
                          {"kod", Value("31100")},
                          {"miasto", Value("Krakow")},
                          {"ulica", Value("Rynek 5")}});
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     2")},
                         {"skrot", Value("ODBIORCA")}});
    }
    // The document (0-based in saving order) named made from the Pepsi order odn.
    void made_from_order(size_t i, const char* odn) {
        db::WorkArea& n = on_doc(i);
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "odn_psi", Value(odn));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    // The first document made from the Pepsi order 8 of the receiver 2 (of kind typ_zamow), the
    // order then moved out of the register by the archive run with the period it proposes; the
    // Pepsi tables closed again, as a run that opens them itself finds them.
    void made_from_archived_order(const char* typ_zamow) {
        std::string folder;
        ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
        const std::string native = platform::fs::map_path(folder);
        for (const char* t : {"PSI_NAGL", "PSI_POZ"})
            ASSERT_TRUE(db::_open_local(native, std::string(t) + ".DBF", t, "S"));
        ASSERT_TRUE(db::_open_local(native, "PSI_KONT.DBF", "PSI_KONTR", "S"));
        add("psi_nagl", {{"zaklad", Value("1")},
                         {"odnosnik", Value("     8")},
                         {"typ_zamow", Value(typ_zamow)},
                         {"kontr_odb", Value("     2")},
                         {"data_dost", Value(platform::make_date(2024, 3, 15))}});
        receiver_in_krakow();
        made_from_order(0, "     8");
        ASSERT_TRUE(pepsi::zap_odn_psi(refs[0], "     8", false));
        ASSERT_EQ(pepsi::psi_symb_zam("     8"), typ_zamow);
        keys().key(term::K_ENTER).key(term::K_CTRL_W).key(term::K_ENTER);
        ASSERT_TRUE(pepsi::doki2arch());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(live("psi_nagl").size(), 0u);
        for (const char* t : {"PSI_KONTR", "PSI_POZ", "PSI_NAGL"}) db::_close_local(t);
    }
    // Ins in the route browser on the document under its cursor: the route number typed and
    // confirmed, and the message after it.
    void ins_on_route(int nr) {
        keys().key(term::K_INS).type(std::to_string(nr)).key(term::K_ENTER).key(term::K_ENTER);
    }
    std::vector<std::pair<int, double>> route_totals() const {
        std::vector<std::pair<int, double>> out;
        for (const auto& r : routes) out.push_back({r.nr, r.ilosc});
        return out;
    }
    std::vector<std::pair<std::string, int>> assignments() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& d : docs) out.push_back({d.odnosnik, d.nr});
        return out;
    }
    // The messages shown while fn runs (each window's screen read before its key).
    std::string file() const { return platform::fs::map_path(pepsi::route_file()); }

    std::vector<std::string> refs;
    pepsi::Trasy routes;
    pepsi::DokiTras docs;
};

TEST_F(Routes, DocumentsGoOnRoutesAndComeOffWithTheirQuantities) {
    assign(0, 12);
    assign(1, 3);
    assign(2, 12);
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{3, 3}, {12, 7}}));
    EXPECT_EQ(assignments(), (std::vector<std::pair<std::string, int>>{
                                 {refs[0], 12}, {refs[1], 3}, {refs[2], 12}}));
    EXPECT_EQ(pepsi::shnrtrasy(docs), " 12");  // the cursor moved on to the last document
    // Off again: the route keeps the other document's quantity; the last one takes the route.
    on_doc(0);
    pepsi::zmien_trase(docs, routes);
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{3, 3}, {12, 4}}));
    on_doc(1);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    pepsi::zmien_trase(docs, routes);
    EXPECT_NE(shown.find("Trasa nr: 3- usunięta."), std::string::npos) << shown;
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{12, 4}}));
    on_doc(1);
    EXPECT_EQ(pepsi::shnrtrasy(docs), "   ");
}

TEST_F(Routes, RouteNumbersAreCheckedAgainstTheLimits) {
    struct Case {
        int nr;
        size_t routes, assignments;
        bool ok;
    } cases[] = {{0, 0, 0, false},      {-1, 0, 0, false},  {151, 0, 0, false},
                 {1, 0, 0, true},       {150, 0, 0, true},  {101, 100, 100, false},
                 {100, 100, 100, true}, {5, 1, 1000, false}};
    for (const Case& c : cases) {
        pepsi::Trasy t;
        for (size_t i = 1; i <= c.routes; ++i) t.push_back({static_cast<int>(i), 0});
        pepsi::DokiTras d(c.assignments, {"     1", 1});
        EXPECT_EQ(pepsi::ok_nr_trasy(c.nr, d, t), c.ok) << c.nr << " " << c.routes;
    }
    // A 101st route is refused by the table too, and the table stays sorted.
    pepsi::Trasy t;
    for (int nr : {12, 3, 7}) pepsi::ile2trasy(t, nr, 1);
    EXPECT_EQ(t.front().nr, 3);
    EXPECT_EQ(t.back().nr, 12);
    for (int i = 20; i < 117; ++i) pepsi::ile2trasy(t, i, 1);
    EXPECT_EQ(t.size(), 100u);
    pepsi::ile2trasy(t, 150, 1);
    EXPECT_EQ(t.size(), 100u);
}

TEST_F(Routes, TheRouteFileNamesDocumentsByKindDateAndNumber) {
    assign(0, 7);
    assign(1, 3);
    assign(2, 7);
    keys().type("T");
    ASSERT_TRUE(pepsi::zapis_tras(docs, routes));
    Value list;
    ASSERT_TRUE(platform::fs::aryread(file(), list));
    ASSERT_EQ(list.arr().size(), 2u);
    EXPECT_EQ(list.arr()[0].arr()[0].num(), 3);
    const Value& seven = list.arr()[1];
    EXPECT_EQ(seven.arr()[0].num(), 7);
    ASSERT_EQ(seven.arr()[1].arr().size(), 2u);
    db::WorkArea& n = on_doc(0);
    const std::string entry = seven.arr()[1].arr()[0].str();
    EXPECT_EQ(entry.size(), 63u);
    EXPECT_EQ(entry, "Fa  20240315 " + platform::padr(db::field_text(n, "nr_dowodu"), 50));

    // Since the save: the second document renumbered, the third's lines changed.
    {
        db::WorkArea& d = on_doc(1);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "nr_dowodu", Value("RENUMBERED"));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    const std::string gone = list.arr()[0].arr()[1].arr()[0].str();
    pepsi::Trasy read_routes = {{99, 1}};
    pepsi::DokiTras read_docs = {{"     9", 99}};
    std::string shown;
    keys().type("T").action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(pepsi::odczyt_tras(read_docs, read_routes));
    EXPECT_NE(shown.find("Brak w bazach dokumentu:"), std::string::npos) << shown;
    EXPECT_NE(shown.find(platform::rtrim(gone)), std::string::npos) << shown;
    routes = read_routes;
    docs = read_docs;
    // Route 3 lost its only document; route 7 has both, with today's quantities.
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{7, 7}}));
    EXPECT_EQ(assignments(),
              (std::vector<std::pair<std::string, int>>{{refs[0], 7}, {refs[2], 7}}));
}

TEST_F(Routes, ASaveWithNoRouteLeftErasesTheFile) {
    assign(0, 4);
    keys().type("T");
    ASSERT_TRUE(pepsi::zapis_tras(docs, routes));
    ASSERT_TRUE(std::filesystem::exists(file()));
    on_doc(0);
    pepsi::zmien_trase(docs, routes);
    keys().type("T");
    EXPECT_TRUE(pepsi::zapis_tras(docs, routes));
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Nothing to save and no file: nothing written.
    keys().type("T");
    EXPECT_TRUE(pepsi::zapis_tras(docs, routes));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(Routes, ADamagedRouteFileLeavesTheTablesAsTheyWere) {
    {
        std::ofstream out(file(), std::ios::binary);
        out << "ZARY\x01garbage";
    }
    routes = {{5, 2}};
    docs = {{refs[0], 5}};
    keys().type("T");
    EXPECT_FALSE(pepsi::odczyt_tras(docs, routes, Value(true)));
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{5, 2}}));
    // A well-formed file of the wrong shape is refused the same way.
    ASSERT_TRUE(platform::fs::arywrite(file(), Value::array({Value(7), Value("x")})));
    keys().type("T");
    EXPECT_FALSE(pepsi::odczyt_tras(docs, routes, Value(true)));
    EXPECT_EQ(assignments(), (std::vector<std::pair<std::string, int>>{{refs[0], 5}}));
}

class TransportList : public Routes {
  protected:
    // The transport lists printed to a file; `then` queues the keys of what the run asks after
    // the device.
    std::vector<std::string> print(const std::string& variant, int sums,
                                   const std::function<void()>& then = {}) {
        tk::set_report_folder(dir);
        tk::choose_device(tk::Device::File, "trasy.txt");
        // The device as chosen (the file), its name as proposed: the list's own; a list
        // printed before replaced.
        const std::string file = dir + "/KOMPLETACJA_TRAS.TXT";
        keys().key(term::K_ENTER).key(term::K_ENTER);
        if (std::filesystem::exists(file)) keys().key('T');
        if (then) then();
        EXPECT_TRUE(pepsi::druk_tras(routes, docs, variant, sums));
        return printed(file);
    }
    // The lines of a printed list, without their line ends and page breaks.
    static std::vector<std::string> printed(const std::string& file) {
        std::string s;
        platform::fs::readfile(file, s);
        std::vector<std::string> out;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty() && l.front() == '\f') l.erase(0, 1);
            out.push_back(platform::rtrim(l));
        }
        return out;
    }
    // The rows of the page of a route that begin with a text (trimmed).
    static std::vector<std::string> page(const std::vector<std::string>& all, int nr) {
        std::vector<std::string> out;
        bool in = false;
        for (const auto& l : all) {
            const std::string t = platform::alltrim(l);
            if (t.rfind("Trasa nr ", 0) == 0) in = t == "Trasa nr " + std::to_string(nr);
            if (in && !t.empty()) out.push_back(t);
        }
        return out;
    }
    // The row that begins with a text, its runs of blanks made one ("" when there is none).
    static std::string row_of(const std::vector<std::string>& rows, const std::string& start) {
        for (const auto& r : rows) {
            if (r.rfind(start, 0) != 0) continue;
            std::string out;
            for (char c : r)
                if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
            return out;
        }
        return "";
    }
    // The width of the first printed line holding the text (0 when there is none).
    static size_t width_of(const std::vector<std::string>& lines, const std::string& text) {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return l.size();
        return 0;
    }
    static bool has(const std::vector<std::string>& rows, const std::string& text) {
        for (const auto& r : rows)
            if (r.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(TransportList, EveryRouteGetsItsGoodsTotalAndSumsPerUnit) {
    assign(0, 7);
    assign(1, 3);
    assign(2, 7);
    const auto all = print("DYSTR", 3);
    const auto seven = page(all, 7);
    const auto three = page(all, 3);
    ASSERT_FALSE(seven.empty());
    ASSERT_FALSE(three.empty());
    // Route 7: the two documents with the customer's short name and delivery address, the
    // house and flat number after the street.
    EXPECT_TRUE(has(seven, "1 Fa  1 ")) << ::testing::PrintToString(seven);
    EXPECT_TRUE(has(seven, "2 Fa  3 "));
    EXPECT_FALSE(has(seven, "Fa  2 "));
    EXPECT_TRUE(has(seven, "KLIENT     00-950 Warszawa"));
    EXPECT_TRUE(has(seven, ", Polna 1/2"));
    // The goods to load: A 2 szt, B 1 + 4 kg; the route's total; one sum row per unit.
    EXPECT_EQ(row_of(seven, "1 A "), "1 A Towar A 1 2 szt");
    EXPECT_EQ(row_of(seven, "2 B "), "2 B Towar B 1 5 kg");
    EXPECT_TRUE(has(seven, "Suma:         7"));
    // The distributor's total: "9 999 999" without decimals, the line 72 characters wide.
    EXPECT_EQ(width_of(all, "Suma:         7"), 72u);
    EXPECT_TRUE(has(seven, "Sumaryczne ilo"));
    EXPECT_EQ(row_of(seven, "1  "), "1 5 kg");
    EXPECT_EQ(row_of(seven, "2  "), "2 2 szt");
    // Route 3: A 3 only.
    EXPECT_EQ(row_of(three, "1 A "), "1 A Towar A 1 3 szt") << ::testing::PrintToString(three);
    EXPECT_TRUE(has(three, "Suma:         3"));
    EXPECT_EQ(row_of(three, "2 B "), "");
    // The work table is gone with its index.
    EXPECT_FALSE(db::areas().find("tow_tras"));
}

// The goods to load keep the lines' decimals in the Pepsi variant too: two lines of 0.5 kg of B
// on one route are 1.00 kg, not two halves rounded on the way.
TEST_F(TransportList, ThePepsiVariantAddsTheLinesDecimals) {
    set("sp_ilosc", Value(2));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (platform::alltrim(db::field_text(p, "material")) != "B") continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "ilosc", Value(0.5));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    assign(0, 7);
    assign(2, 7);
    const auto seven = page(print("PEPSI", 3), 7);
    // A 2 szt and B 0.5 + 0.5 kg; the route's total 3; the kilograms' unit row 1.
    EXPECT_EQ(row_of(seven, "1 A "), "1 A Towar A 1 2.00 szt") << ::testing::PrintToString(seven);
    EXPECT_EQ(row_of(seven, "2 B "), "2 B Towar B 1 1.00 kg");
    EXPECT_TRUE(has(seven, "Suma:        3"));
    EXPECT_EQ(row_of(seven, "1  "), "1 1 kg");
}

TEST_F(TransportList, AMissingGoodsCardStopsTheRoutesList) {
    assign(0, 7);
    // The card of B is gone: the route's list ends at the document, with no goods and no total.
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (platform::alltrim(db::field_text(s, "material")) == "B" &&
            db::field_text(s, "filt") == "11")
            change(r, {{"material", Value("GONE")}});
    }
    const auto seven = page(print("PEPSI", 1), 7);
    EXPECT_TRUE(has(seven, "Nie znaleziono towaru: B w mag. 1")) << ::testing::PrintToString(seven);
    EXPECT_FALSE(has(seven, "Suma:"));
}

}  // namespace

namespace {

// The Pepsi variant: a document made from a Pepsi order goes to the order's receiver; one whose
// order is gone ends its route's list; a document without an order goes to its customer.
TEST_F(TransportList, ThePepsiVariantDeliversToTheOrdersReceiver) {
    std::string folder;
    ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
    const std::string native = platform::fs::map_path(folder);
    ASSERT_TRUE(db::_open_local(native, "PSI_NAGL.DBF", "PSI_NAGL", "S"));
    ASSERT_TRUE(db::_open_local(native, "PSI_KONT.DBF", "PSI_KONTR", "S"));
    add("psi_nagl",
        {{"zaklad", Value("1")}, {"odnosnik", Value("     8")}, {"kontr_odb", Value("     2")}});
    receiver_in_krakow();
    made_from_order(0, "     8");
    made_from_order(1, "     9");
    assign(2, 5);
    assign(0, 7);
    assign(1, 3);
    keys().key(term::K_ENTER);  // the failure's message
    const auto all = print("PEPSI", 1);
    const auto seven = page(all, 7), three = page(all, 3), five = page(all, 5);
    EXPECT_TRUE(has(seven, "ODBIORCA   31-100 Krakow")) << ::testing::PrintToString(seven);
    EXPECT_TRUE(has(seven, ", Rynek 5"));
    EXPECT_TRUE(has(seven, "Suma:        3"));
    EXPECT_EQ(width_of(all, "Suma:        3"), 70u);  // the total in 8 characters, 70 wide
    EXPECT_TRUE(has(three, "Brak dokumentu Pepsi o odno")) << ::testing::PrintToString(three);
    EXPECT_FALSE(has(three, "Suma:"));
    EXPECT_TRUE(has(five, "KLIENT     00-950 Warszawa")) << ::testing::PrintToString(five);
    EXPECT_TRUE(has(five, "Suma:        4"));
    // The assignments are left in route order.
    EXPECT_EQ(assignments(),
              (std::vector<std::pair<std::string, int>>{{refs[1], 3}, {refs[2], 5}, {refs[0], 7}}));
}

}  // namespace

namespace {

// Sums per group and unit: the goods of a group summed under its name; goods whose group is
// not defined are said (once per line) and left out of the sums, not out of the goods.
TEST_F(TransportList, GroupSumsLeaveOutGoodsOfAnUndefinedGroup) {
    add("grupy", {{"przeds", Value("0001")},
                  {"zaklad", Value("1")},
                  {"grupa", Value("NAP")},
                  {"nazwa", Value("Napoje")}});
    add("matgrupy", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"grupa", Value("NAP")},
                     {"material", Value("A")}});
    add("matgrupy", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"grupa", Value("XX")},
                     {"material", Value("B")}});
    assign(0, 7);
    assign(2, 7);
    int said = 0;
    const auto seven =
        page(print("DYSTR", 2,
                   [&] {
                       // The two messages of B's lines.
                       for (int i = 0; i < 2; ++i)
                           keys()
                               .action([&] {
                                   said += term::screen_text().find("Brak definicji grupy") !=
                                           std::string::npos;
                               })
                               .key(term::K_ENTER);
                   }),
             7);
    EXPECT_EQ(said, 2);
    EXPECT_EQ(row_of(seven, "2 B "), "2 B Towar B 1 5 kg") << ::testing::PrintToString(seven);
    EXPECT_TRUE(has(seven, "Suma:         7"));
    EXPECT_EQ(row_of(seven, "1 Napoje"), "1 Napoje 2 szt");
    // The unit table: its heading, the column heads, the line, then that one row only.
    const auto head = std::find_if(seven.begin(), seven.end(), [](const std::string& r) {
        return r.rfind("Sumaryczne ilo", 0) == 0;
    });
    ASSERT_NE(head, seven.end());
    EXPECT_EQ(seven.end() - head, 4);
}

}  // namespace

namespace {

// Without a route file the offer at the browser's start says nothing; F8 says so (p_query 2).
TEST_F(Routes, AMissingRouteFileIsSaidOnlyWhenAskedFor) {
    set("p_query", Value(2));
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::odczyt_tras(docs, routes));
    EXPECT_EQ(keys().pending(), 2u);  // nothing shown, nothing asked
    EXPECT_FALSE(pepsi::odczyt_tras(docs, routes, Value(true)));
    EXPECT_NE(shown.find("Brak pliku z zapisem tras"), std::string::npos) << shown;
}

}  // namespace

namespace {

// The browser over the period and the chosen kinds: only those documents are shown and put on
// routes, and the routes are offered for saving when it is left.
TEST_F(Routes, TheBrowserShowsTheChosenKindsAndOffersTheSaveAtTheEnd) {
    {
        db::WorkArea& d = on_doc(1);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        // A kind that comes first in the browser's order.
        db::put_field(d, "dokument", Value("F1 "));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    area("naglowek").set_order(1);
    ins_on_route(5);
    ins_on_route(6);
    keys().key(term::K_ESC).type("T");
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "|Fa ", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    Value list;
    ASSERT_TRUE(platform::fs::aryread(file(), list));
    ASSERT_EQ(list.arr().size(), 2u);
    EXPECT_EQ(list.arr()[0].arr()[0].num(), 5);
    EXPECT_EQ(list.arr()[1].arr()[0].num(), 6);
    EXPECT_EQ(list.arr()[0].arr()[1].arr()[0].str().substr(0, 13), "Fa  20240315 ");
    EXPECT_EQ(platform::rtrim(list.arr()[0].arr()[1].arr()[0].str().substr(13)), "1");
    EXPECT_EQ(platform::rtrim(list.arr()[1].arr()[1].arr()[0].str().substr(13)), "3");
    // The tables the browser opened are closed again, its filter gone.
    EXPECT_TRUE(db::areas().find("kontrahe"));
    EXPECT_EQ(live("naglowek").size(), 3u);
}

}  // namespace

namespace {

// Esc in the route-number input changes nothing; the cursor still goes on to the next document,
// and stays on the last one.
TEST_F(Routes, EscInTheRouteInputChangesNothing) {
    db::WorkArea& n = on_doc(1);
    keys().key(term::K_ESC);
    pepsi::zmien_trase(docs, routes);
    EXPECT_TRUE(routes.empty());
    EXPECT_TRUE(docs.empty());
    EXPECT_EQ(db::field_text(n, "odnosnik"), refs[2]);
    keys().key(term::K_ESC);
    pepsi::zmien_trase(docs, routes);
    EXPECT_FALSE(n.eof());
    EXPECT_EQ(db::field_text(n, "odnosnik"), refs[2]);
}

// A failure while the pages are printed (here the order table of a Pepsi document gone) ends the
// pages there: said, the pages printed so far kept, the device closed, the work table deleted
// and the tables and the routes as they were.
TEST_F(TransportList, AFailureWhilePrintingEndsThePagesAndKeepsTheRoutes) {
    {
        db::WorkArea& n = on_doc(0);
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "odn_psi", Value("     8"));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    assign(1, 3);
    assign(0, 7);
    db::WorkArea& n = area("naglowek");
    n.set_order(1);
    n.go_to(live("naglowek").front());
    const uint32_t before = n.recno();
    std::string said;
    const auto all = print(
        "PEPSI", 1, [&] { keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER); });
    EXPECT_NE(said.find("Wydruk nie zosta"), std::string::npos) << said;
    EXPECT_EQ(keys().pending(), 0u);
    const auto three = page(all, 3);
    EXPECT_TRUE(has(three, "Suma:        3")) << ::testing::PrintToString(all);
    EXPECT_FALSE(has(page(all, 7), "Suma:"));
    EXPECT_FALSE(db::areas().find("tow_tras"));
    EXPECT_EQ(n.order_number(), 1);
    EXPECT_EQ(n.recno(), before);
    EXPECT_EQ(assignments(),
              (std::vector<std::pair<std::string, int>>{{refs[1], 3}, {refs[0], 7}}));
}

// A sale made from an order the archive run moved out of the register: the route browser shows
// the order's receiver as the document's delivery address, and F6 prints the document on its
// route with the receiver, the goods and the route's total.
TEST_F(TransportList, ASaleWhoseOrderWasArchivedKeepsItsReceiverInTheBrowserAndTheList) {
    made_from_archived_order("    ");
    if (HasFatalFailure()) return;

    tk::set_report_folder(dir);
    tk::choose_device(tk::Device::File, "trasy.txt");
    const std::string list = dir + "/KOMPLETACJA_TRAS.TXT";
    std::filesystem::remove(list);
    std::string shown;
    area("naglowek").set_order(1);
    keys().action([&] { shown = term::screen_text(); });
    ins_on_route(7);
    // F6: the device as chosen (the file), its name as proposed.
    keys().key(term::K_F6).key(term::K_ENTER).key(term::K_ENTER).key(term::K_ESC).type("T");
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("PEPSI"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    // The first document's row: the receiver's postal code.
    EXPECT_NE(shown.find("31-100"), std::string::npos) << shown;
    const auto all = printed(list);
    const auto seven = page(all, 7);
    EXPECT_FALSE(has(seven, "Brak dokumentu Pepsi")) << ::testing::PrintToString(all);
    EXPECT_TRUE(has(seven, "ODBIORCA   31-100 Krakow")) << ::testing::PrintToString(all);
    EXPECT_TRUE(has(seven, ", Rynek 5"));
    EXPECT_TRUE(has(seven, "Suma:        3")) << ::testing::PrintToString(all);
    EXPECT_FALSE(db::areas().find("ar_psi_n"));
}

// The order kind a document's print takes (PSI_SYMB_ZAM) of a sale whose order the archive run
// moved out of the register: the print opens the tables itself, and the order is found in the
// archive as in the register; an order in neither gives the default kind.
TEST_F(TransportList, ThePrintTakesTheKindOfAnArchivedOrder) {
    made_from_archived_order("ZASN");
    if (HasFatalFailure()) return;
    EXPECT_EQ(pepsi::psi_symb_zam("     8"), "ZASN");
    EXPECT_EQ(pepsi::psi_symb_zam("     9"), "PPSI");
    for (const char* t : {"psi_nagl", "ar_psi_n"}) EXPECT_FALSE(db::areas().find(t)) << t;
}

// The columns choose the header order (the short name's column order 7, the date's order 2), each
// order keeping its own F3 selection: the selection of order 7 holds the browse to its customer,
// is gone under order 2 and back with order 7; F3 with an empty text takes it away. The typed
// short name finds its documents in the order's collation form.
TEST_F(Routes, EachOrderKeepsItsOwnSelection) {
    {
        db::WorkArea& d = on_doc(1);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "skrot", Value("ZETA"));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    struct Seen {
        int order = 0;
        std::string screen;
    };
    Seen by_name, selected, by_date, back, cleared;
    const auto take = [this](Seen& s) {
        return [&s, this] {
            s.order = area("naglowek").order_number();
            s.screen = term::screen_text();
        };
    };
    for (int i = 0; i < 6; ++i) keys().key(term::K_RIGHT);  // to "Skrot;kontrah."
    keys().action(take(by_name)).key(term::K_F3).type("ZETA").key(term::K_ENTER);
    keys().action(take(selected)).key(term::K_RIGHT);  // to "Data;dok."
    keys().action(take(by_date)).key(term::K_LEFT);
    keys().action(take(back)).key(term::K_F3).key(term::K_CTRL_Y).key(term::K_ENTER);
    keys().key(term::K_UP);  // the documents before the one of the selection are there again
    std::string found;
    keys().action(take(cleared)).key(term::K_TAB).key(term::K_TAB);  // down and back up
    keys().type("ZE");  // the incremental search in the same order
    keys().action([&] { found = db::field_text(area("naglowek"), "skrot"); }).key(term::K_ESC);
    const platform::Date day = platform::make_date(2024, 3, 15);
    tk::statline("Przed menu");
    tk::statline("Menu");
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    // The key-help lines as they were, however often the windows were switched.
    EXPECT_EQ(tk::current_statline(), "Menu");
    tk::statline(-1);
    EXPECT_EQ(tk::current_statline(), "Przed menu");
    EXPECT_EQ(by_name.order, 7);
    EXPECT_NE(by_name.screen.find("Wg kontrahenta (pełny skrót)"), std::string::npos)
        << by_name.screen;
    EXPECT_EQ(selected.order, 7);
    EXPECT_NE(selected.screen.find("ZETA"), std::string::npos) << selected.screen;
    EXPECT_EQ(selected.screen.find("KLIENT"), std::string::npos) << selected.screen;
    EXPECT_EQ(by_date.order, 2);
    EXPECT_NE(by_date.screen.find("Wg daty, dokumentu i numeru"), std::string::npos)
        << by_date.screen;
    EXPECT_NE(by_date.screen.find("KLIENT"), std::string::npos) << by_date.screen;
    EXPECT_EQ(back.order, 7);
    EXPECT_EQ(back.screen.find("KLIENT"), std::string::npos) << back.screen;
    EXPECT_NE(cleared.screen.find("KLIENT"), std::string::npos) << cleared.screen;
    EXPECT_NE(cleared.screen.find("ZETA"), std::string::npos) << cleared.screen;
    EXPECT_EQ(platform::alltrim(found), "ZETA");
    // The run leaves no scope and no filter behind.
    EXPECT_EQ(live("naglowek").size(), 3u);
    EXPECT_EQ(area("naglowek").order_number(), 1);
}

// A text typed past the last document, or past the document's last line, stands on that row:
// the documents window is not closed as empty ("Brak dokumentów spełniających zadane
// kryteria!") and the lines window does not hand the keys back to the documents.
TEST_F(Routes, ASearchPastTheLastRowStandsOnIt) {
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    const platform::Date day = platform::make_date(2024, 3, 15);
    std::string upper, lower;
    keys().type("z").action([&] { upper = term::screen_text(); });
    keys().key(term::K_TAB).type("9").action([&] { lower = term::screen_text(); });
    keys().key(term::K_TAB).key(term::K_ESC);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(upper.find("Brak dokumentów spełniających"), std::string::npos) << upper;
    EXPECT_NE(lower.find("Numer pozycji"), std::string::npos) << lower;
}

// The save offered at the end only for routes changed since the last save: a save with F7 and
// nothing after it leaves without the offer; a change after F7 brings it back.
TEST_F(Routes, TheSaveIsOfferedAtTheEndOnlyAfterAChange) {
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    const platform::Date day = platform::make_date(2024, 3, 15);
    ins_on_route(5);
    keys().key(term::K_F7).type("T").key(term::K_ESC);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    // Again, the saved routes not read: F7, then a change, then Esc asks.
    std::string asked;
    keys().type("N");
    ins_on_route(6);
    keys().key(term::K_F7).type("T");
    ins_on_route(7);
    keys().key(term::K_ESC);
    keys().action([&] { asked = term::screen_text(); }).type("N");
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Chcesz zapisać trasy do pliku?"), std::string::npos) << asked;
}

// The parameter screen of the routes: a month chosen gives the period from its first to its last
// day (29 February in a leap year), shown by its name; the unit sums chosen; the browser opened
// over that period only.
TEST_F(Routes, AMonthChosenOnTheParameterScreenIsThePeriodOfTheBrowser) {
    set("p_query", Value(1));
    set("pik_data", Value(platform::make_date(2024, 3, 15)));
    {
        db::WorkArea& d = on_doc(1);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "data_dok", Value(platform::make_date(2024, 2, 29)));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    area("naglowek").set_order(1);
    std::string start, chosen;
    platform::Date first;
    int browsed = 0;
    keys().action([&] { start = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_ENTER);  // "Miesiąc": the picker on March 2024
    keys().key(term::K_UP).key(term::K_ENTER);    // February
    // The cursor on the turnover (its menu left as it was), then the sums, then the browser.
    std::string turnover;
    keys().action([&] { chosen = term::screen_text(); }).key(term::K_ENTER);
    keys().action([&] { turnover = term::screen_text(); }).key(term::K_ESC);
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER);
    keys().key(term::K_ENTER);
    keys().action([&] {
        first = db::field_value(area("naglowek"), "data_dok").date();
        ++browsed;
    });
    keys().key(term::K_DOWN).key(term::K_ESC).key(term::K_ESC);
    EXPECT_FALSE(pepsi::tr_dok_0(Value("DYSTR")));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(start.find("Okres: 15.03.2024"), std::string::npos) << start;
    EXPECT_NE(chosen.find("Okres: Luty '24"), std::string::npos) << chosen;
    EXPECT_NE(turnover.find("Według symbolu dokumentu"), std::string::npos) << turnover;
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(first, platform::make_date(2024, 2, 29));
}

// Without a variant the route run is the Pepsi distributor's: the browser keeps the Pepsi orders
// and contractors open; the other distributor's variant opens neither.
TEST_F(Routes, WithoutAVariantTheRunIsPepsis) {
    std::string folder;
    ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
    set("p_query", Value(1));
    set("pik_data", Value(platform::make_date(2024, 3, 15)));
    for (const Value& variant : {Value(), Value("DYSTR")}) {
        bool orders = false, contractors = false;
        // "Przeglądarka dokumentów" over the day of the documents.
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys().action([&] {
            orders = db::areas().find("psi_nagl") != nullptr;
            contractors = db::areas().find("psi_kontr") != nullptr;
        });
        keys().key(term::K_ESC).key(term::K_ESC);
        EXPECT_FALSE(pepsi::tr_dok_0(variant));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(orders, variant.is_nil());
        EXPECT_EQ(contractors, variant.is_nil());
        EXPECT_EQ(db::areas().find("psi_kontr"), nullptr);
    }
}

// The delivery address of the browser's columns: the customer's, the town at its stored width and
// the street with the house and flat number in the distributor's variant, the town in 34 and the
// street in 40 characters in Pepsi's; a document made from a Pepsi order goes to the order's
// receiver, and to nothing once the order is gone from the register.
TEST_F(Routes, TheDeliveryAddressOfADocument) {
    std::string folder;
    ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
    const std::string native = platform::fs::map_path(folder);
    ASSERT_TRUE(db::_open_local(native, "PSI_NAGL.DBF", "PSI_NAGL", "S"));
    ASSERT_TRUE(db::_open_local(native, "PSI_KONT.DBF", "PSI_KONTR", "S"));
    add("psi_nagl",
        {{"zaklad", Value("1")}, {"odnosnik", Value("     8")}, {"kontr_odb", Value("     2")}});
    add("psi_kontr", {{"kontrahent", Value("     2")},
                      {"kod", Value("31100")},
                      {"miasto", Value("Krakow")},
                      {"ulica", Value("Rynek 5")}});
    on_doc(0);
    const auto address = [](const char* variant) {
        return std::vector<std::string>{pepsi::adr_dostawy("kod", variant),
                                        pepsi::adr_dostawy("miasto", variant),
                                        pepsi::adr_dostawy("ulica", variant)};
    };
    using platform::padr;
    EXPECT_EQ(address("DYSTR"),
              (std::vector<std::string>{"00-950 ", padr("Warszawa", 30), padr("Polna 1/2", 57)}));
    EXPECT_EQ(address("PEPSI"),
              (std::vector<std::string>{"00-950 ", padr("Warszawa", 34), padr("Polna 1/2", 40)}));
    for (const auto& [odn, pepsi_address] :
         {std::pair<const char*, std::vector<std::string>>{
              "     8", {"31-100 ", padr("Krakow", 34), padr("Rynek 5", 40)}},
          {"     9", {"", "", ""}}}) {
        db::WorkArea& n = on_doc(0);
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "odn_psi", Value(odn));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        EXPECT_EQ(address("PEPSI"), pepsi_address) << odn;
        // The distributor's variant keeps to the document's customer.
        EXPECT_EQ(address("DYSTR")[1], padr("Warszawa", 30));
    }
}

}  // namespace

namespace {

// The route file read in the browser restores every document it names wherever it lies: one
// dated outside the browser's period, and one of another kind than the F3 selection in force
// when F8 reads the file again. Left with Esc, the save writes all three routes back.
TEST_F(Routes, TheBrowsersPeriodAndSelectionHideNoDocumentOfTheRouteFile) {
    const auto change_header = [this](size_t i, const char* f, const Value& v) {
        db::WorkArea& d = on_doc(i);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, f, v);
        d.table().flush_record();
        db::_db_unlock(0);
    };
    change_header(1, "dokument", Value("F1 "));
    change_header(2, "data_dok", Value(platform::make_date(2024, 3, 16)));
    assign(0, 7);
    assign(1, 6);
    assign(2, 5);
    keys().type("T");
    ASSERT_TRUE(pepsi::zapis_tras(docs, routes));
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    keys().type("T");                                           // the file read at the start
    keys().key(term::K_F3).type("Fa").key(term::K_ENTER);      // the selection of kind "Fa"
    keys().key(term::K_F8).type("T");                           // and read again
    keys().key(term::K_ESC).type("T");                          // the save offered at the end
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    Value list;
    ASSERT_TRUE(platform::fs::aryread(file(), list));
    std::vector<std::pair<int, std::string>> saved;
    for (const Value& pair : list.arr())
        for (const Value& e : pair.arr()[1].arr())
            saved.push_back({static_cast<int>(pair.arr()[0].num()), e.str().substr(0, 12)});
    EXPECT_EQ(saved, (std::vector<std::pair<int, std::string>>{
                         {5, "Fa  20240316"}, {6, "F1  20240315"}, {7, "Fa  20240315"}}));
}

}  // namespace

namespace {

// The Pepsi variant on a data folder whose Pepsi folder has no order tables yet (the order
// register never opened): the browser still opens over the period, its tables made.
TEST_F(Routes, ThePepsiVariantOpensWithoutTheOrderTablesYet) {
    const std::string native = platform::fs::map_path(pepsi::psi_katalog());
    for (const char* f : {"PSI_NAGL.dbf", "PSI_KONT.dbf", "PSI_POZ.dbf"})
        std::filesystem::remove(native + "/" + f);
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("PEPSI"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Przegląd i edycja dokumentów"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Fa "), std::string::npos) << shown;  // the period's documents
    EXPECT_FALSE(db::areas().find("psi_kontr"));
}

}  // namespace

namespace {

// The unit sums over all goods come in the order of the units' names, as the named groups do:
// the kilograms (code 2) before the pieces (code 1).
TEST_F(TransportList, TheUnitSumsComeInTheOrderOfTheUnitsNames) {
    ASSERT_TRUE(db::_open_set("JM", ""));
    add("jm", {{"jm", Value("     1")}, {"nazwa", Value("szt.")}});
    add("jm", {{"jm", Value("     2")}, {"nazwa", Value("kg")}});
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (db::field_text(s, "filt") != "11") continue;
        const bool a = platform::alltrim(db::field_text(s, "material")) == "A";
        change(r, {{"jm", Value(a ? "     1" : "     2")}});
    }
    assign(0, 7);
    assign(2, 7);
    const auto seven = page(print("DYSTR", 3), 7);
    // A 2 szt., B 1 + 4 kg.
    EXPECT_EQ(row_of(seven, "1  "), "1 5 kg") << ::testing::PrintToString(seven);
    EXPECT_EQ(row_of(seven, "2  "), "2 2 szt.");
}

}  // namespace

namespace {

// Ins on the branch's last document of the period moves the cursor to the next document of the
// branch only: a document of another branch that follows in the table (its key past the
// branch's) is never the current one, so it cannot be put on a route.
TEST_F(Routes, InsOnTheBranchsLastDocumentStaysInTheBranch) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("2")},
                     {"odnosnik", Value("     1")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("OTHER BRANCH")},
                     {"data_dok", Value(platform::make_date(2024, 3, 15))},
                     {"aktualny", Value(true)}});
    set("p_query", Value(1));
    area("naglowek").set_order(1);
    std::string zaklad, odn;
    keys().key(term::K_DOWN).key(term::K_DOWN);  // the branch's last document
    ins_on_route(5);
    keys().action([&] {
        db::WorkArea& n = area("naglowek");
        zaklad = db::field_text(n, "zaklad");
        odn = db::field_text(n, "odnosnik");
    });
    keys().key(term::K_ESC).type("N");
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_TRUE(pepsi::trasy_dok(day, day, "", Value("DYSTR"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(zaklad, "1");
    EXPECT_EQ(odn, refs[2]);
}

}  // namespace

namespace {

// A document no longer current since the save (cancelled) is no document of the route file: its
// entry is said at reading and left out, with its route.
TEST_F(Routes, ADocumentNoLongerCurrentIsLeftOutAtReading) {
    assign(0, 7);
    assign(1, 3);
    keys().type("T");
    ASSERT_TRUE(pepsi::zapis_tras(docs, routes));
    {
        db::WorkArea& d = on_doc(1);
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(d, "aktualny", Value(false));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    std::string shown;
    keys().type("T").action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(pepsi::odczyt_tras(docs, routes));
    EXPECT_NE(shown.find("Brak w bazach dokumentu:"), std::string::npos) << shown;
    EXPECT_EQ(route_totals(), (std::vector<std::pair<int, double>>{{7, 3}}));
    EXPECT_EQ(assignments(), (std::vector<std::pair<std::string, int>>{{refs[0], 7}}));
}

}  // namespace

namespace {

// The Pepsi orders held alone by another station: the browser says which table it cannot open
// and does not start.
TEST_F(Routes, ThePepsiVariantSaysAnOrderTableItCannotOpen) {
    std::string folder;
    ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
    const std::string native = platform::fs::map_path(folder);
    zel_test::StationHolding other(
        [&] { return db::_open_local(native, "PSI_NAGL.DBF", "HELD", "E"); });
    ASSERT_TRUE(other.held());
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    const platform::Date day = platform::make_date(2024, 3, 15);
    EXPECT_FALSE(pepsi::trasy_dok(day, day, "", Value("PEPSI"), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Nie otwarto bazy PSI_NAGL.DBF"), std::string::npos) << shown;
    EXPECT_FALSE(db::areas().find("psi_nagl"));
}

}  // namespace
