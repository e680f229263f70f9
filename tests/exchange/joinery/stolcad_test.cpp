// The STOLCAD order import: an order file read into the XML tree as the run reads it, its lines
// put into the sales document (products priced with their accessories, goods cards made on the
// way and found again), the document saved through the sales save and its records checked; the
// run itself with the sales driver stood in for (the customer found by tax number, the order
// number and date handed over), and the damaged files it refuses before any document opens.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/seam.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/xml_tree.h"
#include "sales/driver.h"
#include "stock/stock.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
namespace mv = platform::memvar;
namespace db = platform::db;

namespace {

// One POZYCJA of a file: a product ("Symbol") or an accessory ("Identyf").
struct Pos {
    bool product;
    std::string opis;
    std::string ilosc, cena, doplata;
    std::string vat = "23", jm = "szt";
};

std::string order_xml(const std::string& nr, const std::string& nip, const std::vector<Pos>& lines,
                      const std::string& extra_header = "") {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STOLCAD>\n"
        "<Xml><Xml_ver>1.0</Xml_ver><Encoding>UTF-8</Encoding></Xml>\n"
        "<FAKTURY><FAKTURA><NAGLOWEK><NIP>" +
        nip +
        "</NIP><NAZWA>Stolarnia Dąb</NAZWA>"
        "<NRZLEC>" +
        nr + "</NRZLEC><DATA>2024/05/17</DATA>" + extra_header + "</NAGLOWEK>\n<POZYCJE>\n";
    for (const Pos& p : lines)
        x += std::string("<POZYCJA>") +
             (p.product ? "<Symbol>S</Symbol>" : "<Identyf>I</Identyf>") + "<Opis>" + p.opis +
             "</Opis><Ilosc>" + p.ilosc + "</Ilosc><CenaNetto>" + p.cena + "</CenaNetto><Doplata>" +
             p.doplata + "</Doplata><Vat>" + p.vat + "</Vat><Jm>" + p.jm + "</Jm></POZYCJA>\n";
    return x + "</POZYCJE></FAKTURA></FAKTURY></STOLCAD>\n";
}

class Joinery3Stolcad : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("JM|KONTRAHE", ""));
        add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt")}});
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("    17")},
                         {"skrot", Value("DAB")},
                         {"nazwa", Value("Stolarnia Dab")},
                         {"nip", Value("526-000-12-46")}});
        stc_dir = dir + "/stolcad";
        std::filesystem::create_directories(stc_dir);
        for (const auto& [name, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"stc_init", Value(true)},
                                                                  {"stc_fcat", Value(stc_dir)},
                                                                  {"stc_magazyn", Value(1, 3, 0)},
                                                                  {"stc_grupa", Value("w")},
                                                                  {"stc_cenasp", Value(2)},
                                                                  {"stc_nrzlec", Value("brak")},
                                                                  {"stc_datazl", Value("brak")},
                                                                  {"stc_magww", Value("")},
                                                                  {"stc_magaut", Value(true)}})
            set(name, v);
        set("p_query", Value(1));
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"nazwa_dok", Value("Zamowienie odbiorcy")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("7")}});
    }
    void TearDown() override {
        tk::ie_destroy();
        DriverSave::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(stc_dir + "/" + name, std::ios::binary) << text;
    }
    // The file read into the tree and the tree positioned inside FAKTURA, as the run leaves it
    // for the sales driver.
    void inside_order(const std::string& name) {
        std::string err, opis;
        ASSERT_TRUE(tk::ie_import("xml\\stocadfv.txt", stc_dir + "/" + name, err)) << err;
        ASSERT_TRUE(tk::ie_nodetop() && tk::ie_childnode());
        ASSERT_TRUE(exchange::va_childnode(std::string("FAKTURY"), opis) &&
                    exchange::va_childnode(std::string("FAKTURA"), opis))
            << opis;
    }
    size_t cards() {
        size_t n = 0;
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (!m.table().deleted() && db::field_text(m, "filt") == "11") ++n;
        }
        return n;
    }
    db::WorkArea& card_of(const std::string& code) {
        db::WorkArea& m = area("stan_mag");
        m.set_order(stock::kOrderGoodsWh);
        EXPECT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, code, 1)))) << code;
        return m;
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    std::string stc_dir;
};

const std::vector<Pos> kTwoProducts = {
    {true, "Okno dębowe", "2", "100.00", "10.00"},
    {false, "Klamka", "4", "5.00", "0"},
    {false, "Nawiewnik", "1", "30.00", "0"},
    {true, "Parapet", "1", "50.00", "0", "zw"},
};

TEST_F(Joinery3Stolcad, ProductsWithTheirAccessoriesBecomePricedItemsOfTheSavedDocument) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "526-000-12-46", kTwoProducts));
    // A new customer order: no stock taken, as FAKTURA(203) opens it.
    begin();
    mv::assign("no_stany", Value(true));
    const size_t before = cards();
    inside_order("z1_fv.xml");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozzam(opis, "ZK/2024/15")) << opis;
    EXPECT_TRUE(exchange::joinery::stl_okdok());
    EXPECT_EQ(cards(), before + 2);
    // The goods table is given back to the other stations once the cards are made.
    EXPECT_FALSE(area("stan_mag").table().file_locked());
    // The new cards: name, VAT symbol and net price (without the surcharge) in the price
    // field of the settings, the goods type of the settings.
    db::WorkArea& c1 = card_of("01/0015/ZK/24");
    EXPECT_EQ(rtrim(db::field_text(c1, "nazwa_mat")),
              "Okno d\xA9"
              "bowe");  // code page 852
    EXPECT_EQ(db::field_text(c1, "vat_symbol"), "S");
    EXPECT_EQ(db::field_num(c1, "cena2"), 100);
    EXPECT_EQ(db::field_num(c1, "cena1"), 0);
    EXPECT_EQ(db::field_text(c1, "grupa"), "w");
    EXPECT_EQ(db::field_text(card_of("02/0015/ZK/24"), "vat_symbol"), "B");

    // The product's item holds its own and its accessories' value: 2 x 110 + 4 x 5 + 30.
    db::WorkArea& t1 = work_line("01/0015/ZK/24");
    EXPECT_DOUBLE_EQ(db::field_num(t1, "ilosc"), 2);
    EXPECT_DOUBLE_EQ(db::field_num(t1, "wartosc_p"), 270);
    EXPECT_DOUBLE_EQ(db::field_num(t1, "cena_sp"), 135);
    EXPECT_DOUBLE_EQ(db::field_num(t1, "kw_podatku"), 62.10);
    db::WorkArea& t2 = work_line("02/0015/ZK/24");
    EXPECT_DOUBLE_EQ(db::field_num(t2, "wartosc_p"), 50);

    // Saved: the document's lines carry those amounts.
    ASSERT_TRUE(save());
    std::vector<std::pair<std::string, double>> saved;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        saved.emplace_back(rtrim(db::field_text(p, "material")), db::field_num(p, "wartosc_p"));
    }
    EXPECT_EQ(saved, (std::vector<std::pair<std::string, double>>{{"01/0015/ZK/24", 270},
                                                                  {"02/0015/ZK/24", 50}}));
}

// Each accessory adds its own value to the grosz: three of 1 x 0.004 add 0.00 each, so the
// product of 100.00 stays at 100.00 (their 0.012 added whole would make 100.01).
TEST_F(Joinery3Stolcad, EachAccessoryAddsItsValueRoundedToTheGrosz) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "526-000-12-46",
                                 {{true, "Okno", "1", "100.00", "0"},
                                  {false, "Wkret", "1", "0.004", "0"},
                                  {false, "Wkret", "1", "0.004", "0"},
                                  {false, "Wkret", "1", "0.004", "0"}}));
    begin();
    mv::assign("no_stany", Value(true));
    inside_order("z1_fv.xml");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozzam(opis, "ZK/2024/15")) << opis;
    db::WorkArea& t = work_line("01/0015/ZK/24");
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 100);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 100);
}

TEST_F(Joinery3Stolcad, AnOrderImportedAgainFindsItsGoodsCards) {
    write("z1_fv.xml", order_xml("ZAM/2024/7", "", {kTwoProducts[0]}));
    begin();
    inside_order("z1_fv.xml");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozzam(opis, "ZAM/2024/7")) << opis;
    const size_t after_first = cards();
    {
        // The register's name stands for the goods from then on.
        db::WorkArea& m = card_of("01/0007/ZAM/2");
        db::AreaGuard g(m.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "nazwa_mat", Value("Okno z rejestru"));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    tk::ie_destroy();
    area("tymczas").table().zap();
    inside_order("z1_fv.xml");
    ASSERT_TRUE(exchange::stc_pozzam(opis, "ZAM/2024/7")) << opis;
    EXPECT_EQ(cards(), after_first);
    EXPECT_EQ(rtrim(db::field_text(work_line("01/0007/ZAM/2"), "nazwa_mat")), "Okno z rejestru");
}

// The new card's net price goes to the sale price the settings name (1, 2 or 3) and to no
// other; the item takes the card's VAT symbol as its symbol before any change too.
TEST_F(Joinery3Stolcad, ANewCardsPriceGoesToTheSalePriceOfTheSettings) {
    struct Case {
        int cenasp;
        const char* nr;
        const char* code;
    };
    for (const Case& c :
         {Case{1, "ZK/2024/11", "01/0011/ZK/24"}, Case{2, "ZK/2024/12", "01/0012/ZK/24"},
          Case{3, "ZK/2024/13", "01/0013/ZK/24"}}) {
        SCOPED_TRACE(c.cenasp);
        set("stc_cenasp", Value(c.cenasp));
        write("z1_fv.xml", order_xml(c.nr, "", {kTwoProducts[0]}));
        begin();
        area("tymczas").table().zap();
        inside_order("z1_fv.xml");
        std::string opis;
        ASSERT_TRUE(exchange::stc_pozzam(opis, c.nr)) << opis;
        db::WorkArea& m = card_of(c.code);
        const char* prices[] = {"cena1", "cena2", "cena3"};
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(db::field_num(m, prices[i - 1]), i == c.cenasp ? 100 : 0) << prices[i - 1];
        db::WorkArea& t = work_line(c.code);
        EXPECT_EQ(db::field_text(t, "vat_symbol"), "S");
        EXPECT_EQ(db::field_text(t, "old_vat"), "S");
        tk::ie_destroy();
        state_.reset();
    }
}

TEST_F(Joinery3Stolcad, AGrossDocumentHoldsTheGrossUnitPrice) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "", {{true, "Okno", "2", "100.00", "0"}}));
    begin();
    mv::assign("_czy_vat", Value(false));
    inside_order("z1_fv.xml");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozzam(opis, "ZK/2024/15")) << opis;
    db::WorkArea& t = work_line("01/0015/ZK/24");
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 123);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wart_brut"), 246);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 200);
}

TEST_F(Joinery3Stolcad, LinesThatCannotBeReadEndTheImport) {
    struct Case {
        const char* name;
        std::string body;  // the POZYCJE node's content
        const char* error;
    };
    const Case cases[] = {
        {"no line", "", "Brak pozycji dokumentu"},
        {"a line of neither kind after three products",
         "<POZYCJA><Symbol>a</Symbol><Ilosc>1</Ilosc></POZYCJA>"
         "<POZYCJA><Symbol>b</Symbol><Ilosc>1</Ilosc></POZYCJA>"
         "<POZYCJA><Symbol>c</Symbol><Ilosc>1</Ilosc></POZYCJA><POZYCJA><Opis>x</Opis></POZYCJA>",
         "Poz: 3 brak pola SYMBOL lub IDENTYF"},
        {"another element among the lines",
         "<POZYCJA><Symbol>a</Symbol><Ilosc>1</Ilosc></POZYCJA><UWAGI>x</UWAGI>",
         "Brak wezla: POZYCJA"},
    };
    begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("bad_fv.xml",
              "<STOLCAD><Xml><Xml_ver>1</Xml_ver><Encoding>UTF-8</Encoding></Xml>"
              "<FAKTURY><FAKTURA><NAGLOWEK><NRZLEC>A/2024/1</NRZLEC></NAGLOWEK>"
              "<POZYCJE>" +
                  c.body + "</POZYCJE></FAKTURA></FAKTURY></STOLCAD>");
        inside_order("bad_fv.xml");
        std::string opis;
        EXPECT_FALSE(exchange::stc_pozzam(opis, "A/2024/1"));
        EXPECT_EQ(opis, c.error);
        EXPECT_FALSE(exchange::joinery::stl_okdok());
        tk::ie_destroy();
    }
}

// The run with the sales driver stood in for: what the driver is given, and what the item
// editor's reading of the lines finds.
// The order's goods cards and its document, killed at each point of the save and its journal,
// then before each change the cards' making and the save make to a file: after the next start
// every card stands whole or is not made, the document stands whole or not at all (never
// without its cards), and the order imported again makes no card twice.
TEST_F(Joinery3Stolcad, KilledAtEveryPointTheCardsAndTheDocumentAreWholeOrAbsent) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "526-000-12-46", kTwoProducts));
    const size_t before = cards();
    db::areas().close_all();
    const auto open = [this] {
        open_run_tables();
        ASSERT_TRUE(db::_open_set("JM|KONTRAHE", ""));
    };
    int saved_runs = 0;
    zel_test::KillRounds rounds(
        [](int n) {
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        },
        4);
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 300;
    loop.child = [&](int n) {
        open();
        begin();
        mv::assign("no_stany", Value(true));
        inside_order("z1_fv.xml");
        rounds.arm(n);
        std::string opis;
        return exchange::stc_pozzam(opis, "ZK/2024/15") && exchange::joinery::stl_okdok() && save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        open();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        zel_test::expect_open_tables_agree();
        // No stock record half made: each names its goods.
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            m.go_to(r);
            EXPECT_NE(rtrim(db::field_text(m, "material")), "") << r;
        }
        const size_t made = cards();
        EXPECT_LE(made, before + 2);
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        saved_runs += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
        if (saved) {
            EXPECT_EQ(made, before + 2);
        }
        // Imported again: the cards made are found, none made twice.
        tk::ie_destroy();
        begin();
        mv::assign("no_stany", Value(true));
        area("tymczas").table().zap();
        inside_order("z1_fv.xml");
        std::string opis;
        EXPECT_TRUE(exchange::stc_pozzam(opis, "ZK/2024/15")) << opis;
        EXPECT_EQ(cards(), before + 2);
        tk::ie_destroy();
        state_.reset();
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 800);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

class Joinery3StolcadRun : public Joinery3Stolcad {
  protected:
    void SetUp() override {
        Joinery3Stolcad::SetUp();
        ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
        for (const char* t : {"ROZRACH", "WALUTY", "KNT_OPAK", "ZAMOW"})
            if (!db::areas().find(t)) {
                const platform::suite::TableSchema* s = platform::suite::find_schema(t);
                ASSERT_NE(s, nullptr) << t;
                if (!std::filesystem::exists(platform::suite::table_file(dir, t)))
                    platform::suite::create_table(dir, *s);
            }
        driver = std::make_unique<Seam<bool(expr::Args&)>::StandIn>(
            sales::faktura, [this](expr::Args& a) {
                ++calls;
                mode = a[0].as_num();
                customer = a[3].as_str();
                number = a[7].as_str();
                date = a[8].is_date() ? a[8].date() : Date{};
                // The item editor reads the lines at its start.
                begin();
                std::string opis;
                const bool read = exchange::stc_pozzam(opis, number);
                if (!read) a[9] = Value(opis);
                lines_read = read ? area("tymczas").table().record_count() : 0;
                if (lines_read > 0) {
                    db::WorkArea& t = area("tymczas");
                    t.go_to(1);
                    first_value = db::field_num(t, "wartosc_p");
                }
                return read;
            });
    }
    // The run with the first file chosen and confirmed; each message window's text kept.
    bool run(const char* kind = "_fv", int messages = 0) {
        keys().key(term::K_ENTER).type("T");
        for (int i = 0; i < messages; ++i)
            keys().action([this] { shown += term::screen_text(); }).key(term::K_ENTER);
        return exchange::stc_imp(kind);
    }
    std::unique_ptr<Seam<bool(expr::Args&)>::StandIn> driver;
    int calls = 0;
    double mode = 0;
    std::string customer, number, shown;
    Date date;
    uint32_t lines_read = 0;
    double first_value = 0;  // the value of the document's first item
};

TEST_F(Joinery3StolcadRun, TheOrderGoesToTheDriverWithTheCustomerOfItsTaxNumber) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "5260001246", kTwoProducts));
    EXPECT_TRUE(run());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(mode, 203);
    EXPECT_EQ(customer, "    17");
    EXPECT_EQ(number, "ZK/2024/15");
    EXPECT_EQ(date, make_date(2024, 5, 17));
    EXPECT_EQ(lines_read, 2u);
    // The settings are released at the end of the run.
    EXPECT_EQ(mv::type_of("stc_init"), 'U');
}

TEST_F(Joinery3StolcadRun, ADamagedFileIsSaidWithItsLineAndOpensNoDocument) {
    struct Case {
        const char* name;
        std::string text;
        const char* said;
    };
    const Case cases[] = {
        {"not well-formed", "<STOLCAD>\n<Xml>\n<Xml_ver>1</Xml_ver>\n</STOLCAD>\n", "linia "},
        {"a character the data code page lacks",
         order_xml("ZK/2024/15", "", {{true, "Okno \xE6\xBC\xA2", "1", "1", "0"}}), "U+6F22"},
        {"a quantity that is no number",
         order_xml("ZK/2024/15", "", {{true, "Okno", "1,5", "1", "0"}}),
         "pole Ilosc nie jest liczbą"},
        {"cut short", order_xml("ZK/2024/15", "", kTwoProducts).substr(0, 300),
         "w trakcie odczytu danych z pliku:"},
        // Numbers are plain decimals of the document's range, checked before it is opened.
        {"a hexadecimal quantity", order_xml("ZK/2024/15", "", {{true, "Okno", "0x10", "1", "0"}}),
         "pole Ilosc nie jest liczbą"},
        {"a quantity NaN", order_xml("ZK/2024/15", "", {{true, "Okno", "NaN", "1", "0"}}),
         "pole Ilosc nie jest liczbą"},
        {"a quantity 1e300", order_xml("ZK/2024/15", "", {{true, "Okno", "1e300", "1", "0"}}),
         "pole Ilosc nie jest liczbą"},
        {"a price inf", order_xml("ZK/2024/15", "", {{true, "Okno", "1", "inf", "0"}}),
         "pole CenaNetto nie jest liczbą"},
        {"a quantity of 11 digits",
         order_xml("ZK/2024/15", "", {{true, "Okno", "12345678901", "1", "0"}}),
         "wartość pola Ilosc spoza zakresu"},
        {"a line worth more than its field",
         order_xml("ZK/2024/15", "", {{true, "Okno", "9999999", "9999999", "0"}}),
         "wartość pozycji spoza zakresu"},
        // A rate the program does not know is no 23 %.
        {"VAT 150", order_xml("ZK/2024/15", "", {{true, "Okno", "1", "1", "0", "150"}}),
         "nieznana stawka VAT: \"150\""},
        {"VAT abc", order_xml("ZK/2024/15", "", {{true, "Okno", "1", "1", "0", "abc"}}),
         "nieznana stawka VAT: \"abc\""},
        {"VAT -23", order_xml("ZK/2024/15", "", {{true, "Okno", "1", "1", "0", "-23"}}),
         "nieznana stawka VAT: \"-23\""},
        // Another vocabulary, and a second document that would be passed over.
        {"a root in a namespace",
         [] {
             std::string x = order_xml("ZK/2024/15", "", kTwoProducts);
             return x.replace(x.find("<STOLCAD>"), 9, "<STOLCAD xmlns=\"urn:inny\">");
         }(),
         "w przestrzeni nazw urn:inny"},
        {"another root element",
         [] {
             std::string x = order_xml("ZK/2024/15", "", kTwoProducts);
             x.replace(x.find("<STOLCAD>"), 9, "<INNY>");
             return x.replace(x.find("</STOLCAD>"), 10, "</INNY>");
         }(),
         "element INNY - to nie jest plik STOLCAD"},
        {"an accessory before any product",
         order_xml("ZK/2024/15", "", {{false, "Klamka", "4", "5.00", "0"}, kTwoProducts[0]}),
         "dodatek (Identyf) przed pierwszym produktem"},
        {"a second order in a second list",
         [] {
             std::string x = order_xml("ZK/2024/15", "5260001246", kTwoProducts);
             return x.replace(x.find("</FAKTURY>"), 10,
                              "</FAKTURY>\n<FAKTURY><FAKTURA><NAGLOWEK><NIP>7770001122</NIP>"
                              "<NRZLEC>ZK/2024/16</NRZLEC></NAGLOWEK></FAKTURA></FAKTURY>");
         }(),
         "drugi dokument w pliku"},
        {"a negative quantity", order_xml("ZK/2024/15", "", {{true, "Okno", "-2", "1", "0"}}),
         "ujemna wartość pola Ilosc"},
        // A product line of no quantity (0, or none given) would be an item of nothing.
        {"a quantity of 0", order_xml("ZK/2024/15", "", {{true, "Okno", "0", "1", "0"}}),
         "linia 6: ilość pozycji (Ilosc) równa zero"},
        {"a product without its quantity",
         [] {
             std::string x = order_xml("ZK/2024/15", "", {{true, "Okno", "1", "1", "0"}});
             return x.replace(x.find("<Ilosc>1</Ilosc>"), 16, "");
         }(),
         "linia 6: ilość pozycji (Ilosc) równa zero"},
        {"a negative price", order_xml("ZK/2024/15", "", {{true, "Okno", "2", "-1", "0"}}),
         "ujemna wartość pola CenaNetto"},
        {"a negative surcharge", order_xml("ZK/2024/15", "", {{true, "Okno", "2", "1", "-5"}}),
         "ujemna wartość pola Doplata"},
        {"an order number of 21 characters", order_xml(std::string(21, 'Z'), "", kTwoProducts),
         "(NRZLEC) dłuższy niż 20 znaków"},
        {"an empty order number", order_xml("", "", kTwoProducts), "brak numeru zlecenia (NRZLEC)"},
        // A text past the 10 000 000 bytes kept for a text read from outside: the limit named.
        {"a product name of 50 MB",
         order_xml("ZK/2024/15", "", {{true, std::string(50u << 20, 'x'), "1", "1", "0"}}),
         "tekst elementu dluzszy"},
        {"a 13th month",
         [] {
             std::string x = order_xml("ZK/2024/15", "", kTwoProducts);
             return x.replace(x.find("2024/05/17"), 10, "2024/13/45");
         }(),
         "nieprawidłowa data zlecenia (DATA): \"2024/13/45\""},
        {"a date of letters",
         [] {
             std::string x = order_xml("ZK/2024/15", "", kTwoProducts);
             return x.replace(x.find("2024/05/17"), 10, "abc");
         }(),
         "nieprawidłowa data zlecenia (DATA): \"abc\""},
        {"a second order of another tax number",
         [] {
             std::string x = order_xml("ZK/2024/15", "5260001246", kTwoProducts);
             return x.replace(x.find("</FAKTURA>"), 10,
                              "</FAKTURA>\n<FAKTURA><NAGLOWEK><NIP>7770001122</NIP>"
                              "<NRZLEC>ZK/2024/16</NRZLEC></NAGLOWEK></FAKTURA>");
         }(),
         "drugi dokument w pliku"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        write("z1_fv.xml", c.text);
        EXPECT_FALSE(run("_fv", 1));
        EXPECT_EQ(calls, 0);
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// An accessory of no quantity (0, 0.00 or none given) adds nothing to its product: the order
// is imported with the one product's item of 2 x (100.00 + 10.00) = 220.00.
TEST_F(Joinery3StolcadRun, AnAccessoryOfNoQuantityAddsNothingToItsProduct) {
    for (const char* ilosc : {"0", "0.00", ""}) {
        SCOPED_TRACE(std::string("\"") + ilosc + "\"");
        calls = 0;
        lines_read = 0;
        first_value = 0;
        if (db::WorkArea* t = db::areas().find("tymczas")) t->table().zap();
        std::string x = order_xml("ZK/2024/15", "5260001246",
                                  {kTwoProducts[0], {false, "Klamka", ilosc, "5.00", "0"}});
        if (!*ilosc) x.replace(x.find("<Ilosc></Ilosc>"), 15, "");
        write("z1_fv.xml", x);
        EXPECT_TRUE(run());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(lines_read, 1u);
        EXPECT_DOUBLE_EQ(first_value, 220);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Joinery3StolcadRun, ACustomerNotAddedEndsTheRunWithItsReason) {
    write("z1_fv.xml", order_xml("ZK/2024/15", "", kTwoProducts));
    // The new-customer question answered no.
    keys().key(term::K_ENTER).type("T").type("N");
    keys().action([this] { shown += term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::stc_imp("_fv"));
    EXPECT_EQ(calls, 0);
    EXPECT_NE(shown.find("Brak kontrahenta w bazie!"), std::string::npos) << shown;
}

TEST_F(Joinery3StolcadRun, AFolderWithoutFilesOfTheKindIsSaid) {
    keys().action([this] { shown += term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::stc_imp("_rw"));
    EXPECT_NE(shown.find("wydań wewnętrznych !"), std::string::npos) << shown;
}

// The new-customer question names the customer by the file's name: whole up to 70 characters,
// beyond that its first 67 and "...".
TEST_F(Joinery3StolcadRun, TheNewCustomersNameIsShownCutBeyondSeventyCharacters) {
    const std::string name70 = "Stolarnia " + std::string(60, 'x');
    for (const std::string& name : {name70, name70 + "Y"}) {
        SCOPED_TRACE(name.size());
        std::string x = order_xml("ZK/2024/15", "", kTwoProducts);
        x.replace(x.find("Stolarnia Dąb"), std::string("Stolarnia Dąb").size(), name);
        write("z1_fv.xml", x);
        std::string asked;
        keys().key(term::K_ENTER).type("T");
        keys().action([&] { asked = term::screen_text(); }).type("N");
        keys().key(term::K_ENTER);
        EXPECT_FALSE(exchange::stc_imp("_fv"));
        EXPECT_EQ(keys().pending(), 0u);
        const std::string want = name.size() > 70 ? name.substr(0, 67) + "..." : name;
        EXPECT_NE(asked.find("  " + want + " ║"), std::string::npos) << asked;
        EXPECT_EQ(asked.find("xY"), std::string::npos) << asked;
    }
}

}  // namespace

// A customer not in the register, the new-customer question answered yes: the picker opens the
// new customer's form with the file's data, and only what the operator does there decides the
// order's customer; the register's first customer is never taken in its place.
TEST_F(Joinery3StolcadRun, ANewCustomerIsTheOneTheOperatorAddsOrNone) {
    std::string x = order_xml("ZK/2024/15", "1234563218", kTwoProducts);
    x.replace(x.find("Stolarnia Dąb"), std::string("Stolarnia Dąb").size(), "Stolarnia Nowa");
    write("z1_fv.xml", x);
    // Esc in the form and in the register: no customer, no document.
    keys().key(term::K_ENTER).type("T").type("T").key(term::K_ESC).key(term::K_ESC);
    keys().action([this] { shown += term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::stc_imp("_fv"));
    EXPECT_EQ(calls, 0);
    EXPECT_NE(shown.find("Nie wybrano kontrahenta !"), std::string::npos) << shown;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(area("kontrahe").table().record_count(), 1u);
    // The form saved as the file filled it, the new customer chosen in the register.
    keys().key(term::K_ENTER).type("T").type("T").key(term::K_CTRL_W).key(term::K_ENTER);
    EXPECT_TRUE(exchange::stc_imp("_fv"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& k = area("kontrahe");
    ASSERT_EQ(k.table().record_count(), 2u);
    k.go_to(2);
    EXPECT_EQ(rtrim(db::field_text(k, "nazwa")), "Stolarnia Nowa");
    EXPECT_EQ(rtrim(db::field_text(k, "nip")), "1234563218");
    EXPECT_EQ(customer, db::field_text(k, "kontrahent"));
    EXPECT_NE(customer, "    17");
}
