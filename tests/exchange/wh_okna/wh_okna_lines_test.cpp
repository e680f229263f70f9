// The window order files of the joinery design program: the reader's header and item records,
// and the order lines put into the sales document with their new goods cards under free codes.
#include <fstream>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/dates.h"
#include "platform/suite/vat_rates.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Orders3WhOkna : public ReservationsTest {
  protected:
    // The import's settings (warehouse 1, the unit "szt") and the state of a net-priced sales
    // editor that the valuation of a line reads.
    void import_state(double cenasp, bool brutto) {
        ASSERT_TRUE(db::_open_set("JM", ""));
        add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt")}});
        set("wh_fcat", Value(dir));
        set("wh_magazyn", Value(1.0));
        set("wh_cenasp", Value(cenasp));
        set("wh_brutto", Value(brutto));
        set("wh_jm", Value("szt"));
        // the sales editor's state that the valuation of a line reads
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        for (const char* name : {"_czy_vat", "p_vat", "sp_stawki", "sp_bonifki"})
            set(name, Value(true));
        set("_faktura", Value(1.0, 2, 0));
        set("_dokument", Value("ZA "));
        set("global_wart", Value(0.0, 15, 2));
        set("global_podat", Value(0.0, 15, 2));
        set("_bonifik_n", Value(0.0, 15, 2));
        set("_DefRows", Value(25));
        set("tab_fast",
            Value::array({Value(0.0, 15, 2), Value(0.0, 15, 2), Value(" "), Value("D")}));
    }
};

// A file of the nineteen header lines and the item lines given (Windows-1250 bytes).
std::string order_file(const std::string& dir, const std::string& name,
                       std::initializer_list<std::string> items, const char* line2 = "Z7;;") {
    const std::string path = dir + "/" + name;
    std::ofstream f(path, std::ios::binary);
    const char* header[19] = {"WH OKNA",
                              line2,
                              "",
                              "",
                              "",
                              ";Okna Bia\xB3"
                              "e;NIP: 111-222-33-44",
                              ";ul. D\xB3uga 1",
                              ";00-950 Warszawa",
                              ";Tel: 123;Fax: 456",
                              ";Emial: a@b.pl Data realizacji: 15.06.2011;WWW: okna.pl",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              "",
                              ""};
    for (const char* l : header) f << l << "\r\n";
    for (const std::string& l : items) f << l << "\r\n";
    return path;
}

TEST_F(Orders3WhOkna, ReaderGivesTheHeaderAndOneRecordPerItemLine) {
    const std::string path = order_file(dir, "z7.txt",
                                        {"1;Profil A ;1200;1500;bialy;x;y;3;1000,00;1230,00",
                                         "2;Profil B;1200", "", "3;P;1;2;c;x;y;2,5;100;200;uwagi"});
    Value dane, opis("");
    ASSERT_TRUE(exchange::danezpliku(path, dane, opis));
    const Array& a = dane.arr();
    ASSERT_EQ(a.size(), 11u + 4u);
    EXPECT_EQ(a[0].str(), "Z7;");
    EXPECT_EQ(a[1].str(),
              "Okna Bia\x88"
              "e");  // the Windows-1250 letter in the data code page
    EXPECT_EQ(a[2].str(), " 111-222-33-44");
    EXPECT_EQ(a[4].str(), "00-950");
    EXPECT_EQ(a[5].str(), "Warszawa");
    EXPECT_EQ(a[6].str(), "123");
    EXPECT_EQ(a[7].str(), "456");
    EXPECT_EQ(a[9].str(), "okna.pl");
    EXPECT_EQ(a[10].date(), make_date(2011, 6, 15));
    const Array& r = a[11].arr();
    EXPECT_EQ(r[1].str(), "Profil A ");
    EXPECT_EQ(r[2].num(), 1200);
    EXPECT_EQ(r[3].num(), 1500);
    EXPECT_EQ(r[7].num(), 3);
    EXPECT_DOUBLE_EQ(r[8].num(), 333.33);
    EXPECT_DOUBLE_EQ(r[9].num(), 410.00);
    EXPECT_EQ(a[12].arr()[2].num(), 0);           // the field after the last ";" is not read
    EXPECT_EQ(a[13].arr()[1].str(), "");          // an empty line: starting values
    EXPECT_EQ(a[14].arr()[7].num(), 2);           // "2,5" reads as 2
    EXPECT_DOUBLE_EQ(a[14].arr()[9].num(), 100);  // field 10 is the rest after the ninth ";"

    EXPECT_FALSE(exchange::danezpliku(dir + "/none.txt", dane, opis));
    EXPECT_EQ(opis.str(), "Brak danych w pliku lub brak pliku");
}

TEST_F(Orders3WhOkna, EachImportMakesNewGoodsUnderFreeCodes) {
    import_state(2, false);
    order_file(dir, "z7.txt",
               {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00",
                "2;Profil B;600;900;szary;x;y;1;50,00;50,00"},
               "Z7;");
    std::vector<std::string> codes;
    for (int run = 0; run < 3; ++run) {
        area("tymczas").table().zap();
        Value opis("");
        ASSERT_TRUE(exchange::wh_pozzam(opis, Value("z7.txt"))) << opis.str();
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip())
            codes.push_back(alltrim(db::field_text(t, "material")));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"Z7_1", "Z7_2", "Z7_1:00", "Z7_2:00", "Z7_1:01",
                                               "Z7_2:01"}));
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsWh);
    ASSERT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, "Z7_1", 1))));
    EXPECT_EQ(rtrim(db::field_text(m, "nazwa_mat")), "OKNO 1500x1200 Profil A");
    EXPECT_EQ(db::field_text(m, "grupa"), "u");
    EXPECT_EQ(db::field_text(m, "vat_symbol"), "S");
    EXPECT_EQ(db::field_num(m, "cena2"), 100);
    // The long description: the name, the profile, the colour and the order number, a line each.
    EXPECT_EQ(db::field_value(m, "opis").as_str(),
              "OKNO 1500x1200 Profil A\r\nTyp profilu: Profil A\r\nKolor: bialy\r\n"
              "Nr zlecenia: Z7");
    ASSERT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, "Z7_2", 1))));
    EXPECT_EQ(db::field_text(m, "vat_symbol"), "E");  // equal net and gross prices
}

// The lines put in killed before each change the goods cards' making makes to a file: every
// stock record is whole (it names its goods), the indexes agree with the table, and each card
// made holds its name.
TEST_F(Orders3WhOkna, KilledAtEveryFileChangeEachNewCardIsWhole) {
    ASSERT_NO_FATAL_FAILURE(import_state(2.0, false));
    order_file(dir, "z7.txt",
               {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00",
                "2;Profil B;600;900;szary;x;y;1;50,00;50,00"},
               "Z7;");
    db::areas().close_all();
    const auto open = [this] {
        open_tables();
        ASSERT_TRUE(db::_open_set("JM", ""));
    };
    int made_both = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 300;
    loop.child = [&](int n) {
        open();
        area("tymczas").table().zap();
        zel_test::die_at_file_change(n);
        Value opis("");
        return exchange::wh_pozzam(opis, Value("z7.txt"));
    };
    loop.check = [&](const zel_test::KillRun&) {
        open();
        zel_test::expect_open_tables_agree();
        db::WorkArea& m = area("stan_mag");
        int cards = 0;
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (m.table().deleted()) continue;
            EXPECT_NE(rtrim(db::field_text(m, "material")), "") << r;
            const std::string code = rtrim(db::field_text(m, "material"));
            if (code == "Z7_1") {
                ++cards;
                EXPECT_EQ(rtrim(db::field_text(m, "nazwa_mat")), "OKNO 1500x1200 Profil A");
            }
            if (code == "Z7_2") ++cards;
        }
        made_both += cards == 2;
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 4);
    EXPECT_GT(made_both, 0);
}

// An order file of its nineteen header lines alone makes no goods item and no line, and the
// lines are read.
TEST_F(Orders3WhOkna, AHeaderAloneMakesNoLine) {
    set("wh_fcat", Value(dir));
    set("wh_magazyn", Value(1.0));
    set("wh_cenasp", Value(1.0));
    set("wh_brutto", Value(false));
    set("wh_jm", Value("szt"));
    order_file(dir, "z7.txt", {});
    const uint32_t cards = area("stan_mag").table().record_count();
    Value opis("");
    EXPECT_TRUE(exchange::wh_pozzam(opis, Value("z7.txt"))) << opis.str();
    EXPECT_TRUE(exchange::joinery::wh_okdok());
    EXPECT_EQ(area("stan_mag").table().record_count(), cards);
    EXPECT_EQ(area("tymczas").table().record_count(), 0u);
}

// Goods kept at gross prices: the card holds the unit gross price with its gross mark, while the
// line of the net-priced document is valued from the unit net price (2 x 200.00 / 2 = 200.00 net,
// 246.00 gross, at 23 %).
TEST_F(Orders3WhOkna, GoodsKeptGrossStillGiveTheLineItsNetValue) {
    import_state(2, true);
    order_file(dir, "z7.txt", {"1;Profil A;1200;1500;bialy;x;y;2;200,00;246,00"}, "Z7;");
    Value opis("");
    ASSERT_TRUE(exchange::wh_pozzam(opis, Value("z7.txt"))) << opis.str();
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsWh);
    ASSERT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, "Z7_1", 1))));
    EXPECT_DOUBLE_EQ(db::field_num(m, "cena2"), 123.00);
    EXPECT_TRUE(db::field_value(m, "czy_brut").as_log());
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 2);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 100.00);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wart_obl"), 200.00);
    EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), 46.00);
    // The goods table is given back to the other stations once the card is made.
    EXPECT_FALSE(m.table().file_locked());
    EXPECT_TRUE(m.table().locked_records().empty());
}

}  // namespace
