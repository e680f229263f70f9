// The brewery's category file read into the goods' additional data: the values of a line
// written on the goods' cards of the chosen warehouses into the fields the branch settings name
// (read back as the assortment file reads them), a goods item the branch lacks passed over, and
// a line whose goods identifier has no branch part stopping the run with its line number.
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/brewery/settings.h"
#include "goods/adddata/definitions.h"
#include "goods/adddata/goods_data.h"
#include "platform/core/memfile.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/settings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;
namespace sfs = std::filesystem;

namespace {

class Brewery3Categories : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(1));
        ASSERT_TRUE(db::_open_set("MATERDOD", ""));
        // The goods data of the branch: 11 the category id, 12 its name (texts), 13 and 14 the
        // converters (numbers).
        const std::pair<int, int> defs[] = {{11, 2}, {12, 2}, {13, 1}, {14, 1}};
        set("md_ilosc", Value(4));
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            set(("md_hash" + n).c_str(), Value(defs[i].first));
            set(("md_t" + n).c_str(), Value(defs[i].second));
            set(("md_s" + n).c_str(), Value(20));
            set(("md_u" + n).c_str(), Value(defs[i].second == 1 ? 2 : 0));
            set(("md_n" + n).c_str(), Value("Dana " + n));
        }
        const std::string file = goods::definition_file("MD", "0001", "1");
        platform::suite::ensure_folder_of(file);
        ASSERT_TRUE(save_memvars(fs::map_path(file), "md_*"));
        memvar::release_publics("md_*");
        {
            db::WorkArea& m = area("stan_mag");
            m.go_to(card("A", 5));
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "id_mater", Value("      7"));  // as DAJ_ID_NEW gives it
            m.table().flush_record();
            db::_db_unlock(0);
        }
        exchange_dir = sfs::path(dir) / "wymiana";
        sfs::create_directories(exchange_dir);
        ASSERT_TRUE(exchange::brewery::kp_ini());
        memvar::assign("kp_fcat", Value(exchange_dir.string()));
        memvar::assign("kz_magi", Value("  1|"));
        memvar::assign("kz_id_kat", Value("  11"));
        memvar::assign("kz_kateg", Value("  12"));
        memvar::assign("kz_przel_s", Value("  13"));
        memvar::assign("kz_przel_l", Value("  14"));
        ASSERT_TRUE(exchange::brewery::zap_param(false));
        exchange::brewery::kp_release();
    }
    void file(const std::string& text) {
        std::ofstream(exchange_dir / "KATEGORIE.csv", std::ios::binary) << text;
    }
    bool run() {
        expr::Args a;
        return expr::call("KP_KAT", a).as_log(false);
    }
    // Goods datum n of goods A's card in warehouse `wh`.
    Value datum(int n, int wh = 1) {
        db::WorkArea& m = area("stan_mag");
        m.set_order(stock::kOrderGoodsWh);
        EXPECT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, "A", wh))));
        Value id, len, dec;
        return goods::matdoddane(Value(n), Value(), Value(), Value(), id, len, dec);
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    sfs::path exchange_dir;
};

TEST_F(Brewery3Categories, TheCategoryOfALineGoesIntoTheGoodsData) {
    // Goods A in warehouse 2 too, which the settings do not choose.
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(2.0, 3, 0)},
                     {"jm", Value("szt")},
                     {"grupa", Value("t")},
                     {"id_mater", Value("      8")}});
    file(
        "\xEF\xBB\xBFid_produkt;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
        "1_A; K7 ; Piwo jasne \xC5\xBC"
        "ywe;20;10\r\n"
        "1_NIEMA;K8;Inne;1;1\r\n");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(run()) << shown;
    EXPECT_NE(shown.find("zakończył się powodzeniem!"), std::string::npos) << shown;
    EXPECT_EQ(alltrim(datum(11).as_str()), "K7");
    EXPECT_EQ(alltrim(datum(12).as_str()),
              "Piwo jasne \xBE"
              "ywe");  // code page 852
    EXPECT_EQ(datum(13).as_num(), 20);
    EXPECT_EQ(datum(14).as_num(), 10);
    // The card of a warehouse the settings do not choose keeps its data.
    EXPECT_EQ(alltrim(datum(11, 2).as_str()), "");
    EXPECT_EQ(datum(13, 2).as_num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// Nothing marked ("wszystkie"): the line's values go onto A's cards of every warehouse of the
// branch's dictionary, 1 and 2 alike.
TEST_F(Brewery3Categories, NothingMarkedWritesTheCardsOfEveryWarehouse) {
    platform::suite::add_warehouse("0001", "1", 2, "Magazyn 2");
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("A")},
                     {"magazyn", Value(2.0, 3, 0)},
                     {"jm", Value("szt")},
                     {"grupa", Value("t")},
                     {"id_mater", Value("      8")}});
    ASSERT_TRUE(exchange::brewery::kp_ini());
    memvar::assign("kz_magi", Value("wszystkie"));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    exchange::brewery::kp_release();
    file("id_produkt;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n1_A;K7;Jasne;20;10\r\n");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(run()) << shown;
    for (int wh : {1, 2}) {
        SCOPED_TRACE(wh);
        EXPECT_EQ(alltrim(datum(11, wh).as_str()), "K7");
        EXPECT_EQ(alltrim(datum(12, wh).as_str()), "Jasne");
        EXPECT_EQ(datum(13, wh).as_num(), 20);
        EXPECT_EQ(datum(14, wh).as_num(), 10);
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// A goods code longer than the stored one names no goods item of the branch: it is passed over
// like a goods item the branch lacks, and the goods whose code is its first 13 characters keeps
// its data.
TEST_F(Brewery3Categories, AGoodsCodeLongerThanTheStoredOneTouchesNoOtherGoods) {
    const std::string stored = "ABCDEFGHIJKLM";  // 13 characters, the whole stored code
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value(stored)},
                     {"magazyn", Value(1.0, 3, 0)},
                     {"jm", Value("szt")},
                     {"grupa", Value("t")},
                     {"id_mater", Value("      9")}});
    file(
        "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
        "1_" +
        stored + "N;K7;Piwo;20;10\r\n");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(run()) << shown;
    EXPECT_NE(shown.find("zakończył się powodzeniem!"), std::string::npos) << shown;
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsWh);
    ASSERT_TRUE(m.seek(Value(stock::goods_wh_key(stock::kCardFilt, stored, 1))));
    Value id, len, dec;
    for (int n : {11, 12})
        EXPECT_EQ(
            alltrim(goods::matdoddane(Value(n), Value(), Value(), Value(), id, len, dec).as_str()),
            "")
            << n;
    for (int n : {13, 14})
        EXPECT_EQ(goods::matdoddane(Value(n), Value(), Value(), Value(), id, len, dec).as_num(0), 0)
            << n;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3Categories, ALineWithoutItsBranchStopsTheRunAtIt) {
    file(
        "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
        "1_A;K7;Piwo;20;10\r\n"
        "A;K8;Inne;1;1\r\n");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(run());
    EXPECT_NE(shown.find("Linia nr: 3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("zakończył się niepowodzeniem!"), std::string::npos) << shown;
    EXPECT_EQ(alltrim(datum(11).as_str()), "");  // nothing of the file is taken in
    EXPECT_EQ(keys().pending(), 0u);
}

// The branch code is one character: a part before "_" of two characters, or none, names no
// branch and stops the run at its line with the format message, as a missing branch part does;
// nothing of the file is taken in and the branch of the start is current again.
TEST_F(Brewery3Categories, ABranchPartOfOtherThanOneCharacterStopsTheRunAtIt) {
    for (const std::string& id : {std::string("12_A"), std::string("_A")}) {
        SCOPED_TRACE(id);
        file(
            "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
            "1_A;K7;Piwo;20;10\r\n" +
            id + ";K8;Inne;1;1\r\n");
        std::string reason, closing;
        keys().action([&] { reason = term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] { closing = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(run());
        EXPECT_NE(reason.find("Linia nr: 3"), std::string::npos) << reason;
        EXPECT_NE(reason.find("Niepoprawne pole ID_PRODUKT"), std::string::npos) << reason;
        EXPECT_NE(reason.find("Brak identyfikatora zakładu (oddzału)."), std::string::npos)
            << reason;
        EXPECT_NE(closing.find("zakończył się niepowodzeniem!"), std::string::npos) << closing;
        EXPECT_EQ(alltrim(datum(11).as_str()), "");
        EXPECT_EQ(datum(13).as_num(), 0);
        EXPECT_EQ(memvar::text("p_zkld"), "1");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The goods data definitions of the line's branch must exist and define fields: a missing
// definitions file is said by its path, a file of no definitions by the branch; the run stops at
// the line, nothing written.
TEST_F(Brewery3Categories, TheBranchsDataDefinitionsMustBeThere) {
    const std::string defs = goods::definition_file("MD", "0001", "1");
    for (bool file_there : {false, true}) {
        SCOPED_TRACE(file_there);
        sfs::remove(fs::map_path(defs));
        if (file_there) {
            set("md_ilosc", Value(0));
            ASSERT_TRUE(save_memvars(fs::map_path(defs), "md_*"));
            memvar::release_publics("md_*");
        }
        file("ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n1_A;K7;Piwo;20;10\r\n");
        std::string reason, closing;
        keys().action([&] { reason = term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] { closing = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(run());
        if (file_there) {
            EXPECT_NE(reason.find("Zakład nr 1"), std::string::npos) << reason;
            EXPECT_NE(reason.find("Brak definicji dodatkowych danych towarów!"), std::string::npos)
                << reason;
        } else {
            EXPECT_NE(reason.find("Brak pliku z definicjami danych dodatkowych towaru."),
                      std::string::npos)
                << reason;
            EXPECT_NE(reason.find("Plik: "), std::string::npos) << reason;
        }
        EXPECT_NE(closing.find("zakończył się niepowodzeniem!"), std::string::npos) << closing;
        EXPECT_EQ(alltrim(datum(11).as_str()), "");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A value wider than the additional data that keeps it (20 characters here) would be stored cut:
// the line is refused with the file, its number, the column and the width, none of its values
// written, and the run ends said as failed.
TEST_F(Brewery3Categories, AValueWiderThanItsDataIsRefusedByNameNotCut) {
    for (const std::string& kat : {std::string(21, 'x'), std::string(100000, 'x')}) {
        SCOPED_TRACE(kat.size());
        file(
            "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
            "1_A;K7;" +
            kat + ";20;10\r\n");
        std::string shown;
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] { shown += term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(run());
        EXPECT_NE(shown.find("Plik: KATEGORIE.csv"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Linia nr: 2"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Wartość pola KATEGORIA dłuższa niż 20 znaków."), std::string::npos)
            << shown;
        EXPECT_NE(shown.find("zakończył się niepowodzeniem!"), std::string::npos) << shown;
        EXPECT_EQ(alltrim(datum(11).as_str()), "");
        EXPECT_EQ(alltrim(datum(12).as_str()), "");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A converter of goods the branch has is a number the datum holds as written (20 places, 2
// decimals here), a
// category's identifier and name printable characters, a line every field of the heading, a
// goods identifier a code after its branch: any other line is refused with its number and the
// reason, after a good line before it, and nothing of the file is taken in.
// The converters are written as the file gives them, for the goods the branch has only: lines
// of goods the branch lacks are passed over whatever their converters (0, none, "2,5"), and a
// glass's litres converter of 0 replaces the 10 its card held.
TEST_F(Brewery3Categories, ConvertersAreTakenAsWrittenForTheGoodsTheBranchHas) {
    const std::string heading = "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n";
    file(heading + "1_A;K7;Piwo;20;10\r\n");
    keys().key(term::K_ENTER);
    ASSERT_TRUE(run());
    ASSERT_EQ(datum(14).as_num(), 10);
    file(heading +
         "1_NIEMA;K8;Inne;0;0\r\n"
         "1_NIEMA;K8;Inne;;\r\n"
         "1_NIEMA;K8;Inne;2,5;abc\r\n"
         "1_A;K9;Szklanka;6;0\r\n");
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_TRUE(run()) << shown;
    EXPECT_NE(shown.find("zakończył się powodzeniem!"), std::string::npos) << shown;
    EXPECT_EQ(alltrim(datum(11).as_str()), "K9");
    EXPECT_EQ(alltrim(datum(12).as_str()), "Szklanka");
    EXPECT_EQ(datum(13).as_num(), 6);
    EXPECT_EQ(datum(14).as_num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Brewery3Categories, ALineOfValuesNoDatumCanHoldRefusesTheWholeFile) {
    const struct Case {
        std::string line, reason;
    } cases[] = {
        {"1_A;K8;Inne;1e300;1", "Wartość pola PRZELICZNIK_SZT nie jest liczbą nieujemną."},
        {"1_A;K8;Inne;2,5;1", "Wartość pola PRZELICZNIK_SZT nie jest liczbą nieujemną."},
        {"1_A;K8;Inne;abc;1", "Wartość pola PRZELICZNIK_SZT nie jest liczbą nieujemną."},
        {"1_A;K8;Inne;1;NaN", "Wartość pola PRZELICZNIK_L nie jest liczbą nieujemną."},
        {"1_A;K8;Inne;-5;1", "Wartość pola PRZELICZNIK_SZT nie jest liczbą nieujemną."},
        {"1_A;K8;Inne;1;12345678901234567890",
         "Wartość pola PRZELICZNIK_L nie mieści się w danej dodatkowej."},
        {"1_A;K8;Inne;1.125;1", "Wartość pola PRZELICZNIK_SZT nie mieści się w danej dodatkowej."},
        {std::string("1_A;K8;In") + '\0' + "ne;1;1",
         "Wartość pola KATEGORIA zawiera znaki niedrukowalne."},
        {"1_A;K8;In\x1B"
         "ne;1;1",
         "Wartość pola KATEGORIA zawiera znaki niedrukowalne."},
        {"1_A;K8;Inne", "Niepoprawny format danych. Za mało pól w linii."},
        {"1_", "Niepoprawny format danych. Za mało pól w linii."},
        {"1_;K8;Inne;1;1", "Brak kodu towaru."},
    };
    for (const Case& c : cases) {
        const std::string& line = c.line;
        SCOPED_TRACE(c.line);
        file(
            "ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n"
            "1_A;K7;Piwo;20;10\r\n" +
            line + "\r\n");
        std::string reason, closing;
        keys().action([&] { reason = term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] { closing = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(run());
        EXPECT_NE(reason.find("Linia nr: 3"), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_NE(closing.find("zakończył się niepowodzeniem!"), std::string::npos) << closing;
        EXPECT_EQ(alltrim(datum(11).as_str()), "");
        EXPECT_EQ(datum(13).as_num(), 0);
        EXPECT_EQ(keys().pending(), 0u);
    }
    // Converters with decimals the datum holds are taken as written.
    file("ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n1_A;K7;Piwo;0.5;12.25\r\n");
    keys().key(term::K_ENTER);
    EXPECT_TRUE(run());
    EXPECT_EQ(datum(13).as_num(), 0.5);
    EXPECT_EQ(datum(14).as_num(), 12.25);
}

}  // namespace
