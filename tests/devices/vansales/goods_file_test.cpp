// The goods load file of a device: the lines of the warehouse's goods in stock in Mazovia, the
// previous file kept under its backup name, and no file at all when a goods item is beyond the
// device's limits.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/file_io.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "tests/devices/vansales/vansales_fixture.h"
#include "tests/support/file_forcing.h"
#include "tests/support/wide_values.h"

using namespace vansales_testing;

namespace {

class GoodsFileTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        set("p_pol", Value(2));
        set("sp_pkwiu", Value(false));
        change_device({{"max_tow", Value(10)}});
    }
    uint32_t goods(const char* mat, int mag, double ilosc, const char* vat,
                   const std::string& name = "Towar") {
        return card(mat, mag, 0, ilosc,
                    {{"cena1", Value(12.5)},
                     {"cena2", Value(11)},
                     {"cena3", Value(10)},
                     {"vat_symbol", Value(vat)},
                     {"sww", Value("15.11")},
                     {"czy_brut", Value(false)},
                     {"nazwa_mat", Value(name)}});
    }
    std::string goods_file() { return read_all(folder + "/JAN.tow"); }
};

TEST_F(GoodsFileTest, TheWarehousesGoodsInStockAreWrittenInMazovia) {
    const std::string latin2 = platform::text::daj_pol(platform::text::kLatin2);
    const std::string mazovia = platform::text::daj_pol(platform::text::kMazovia);
    goods("A1", 2, 3, "C", "Mas" + latin2.substr(15, 1) + "lo");  // an s-acute
    goods("B2", 2, 12.5, "D");
    goods("U1", 2, 5, "C");
    change(area("stan_mag").recno(), {{"grupa", Value("u")}});  // a service
    goods("Z0", 2, 0, "C");                                     // nothing in stock
    goods("W1", 1, 4, "C");                                     // another warehouse
    device_file("JAN.tow", "the previous load");
    keys().key(platform::term::K_ENTER);  // the closing message
    ASSERT_TRUE(vs::set_tow2plik());
    EXPECT_EQ(goods_file(),
              "\"A1           \",\"15.11\",\"Mas" + mazovia.substr(15, 1) +
                  "lo\",\"12.50\",\"11.00\",\"10.00\",\"\",\"3.00\",\"\",\"22\"\r\n"
                  "\"B2           \",\"15.11\",\"Towar\",\"12.50\",\"11.00\",\"10.00\",\"\","
                  "\"12.50\",\"\",\"7\"\r\n");
    EXPECT_EQ(read_all(folder + "/JAN.!ow"), "the previous load");
}

// A card kept at gross prices goes to the device at net ones, its VAT part taken off at the
// card's rate: 123.00, 61.50 and 12.30 at 23% less 23.00, 11.50 and 2.30. A card kept net
// stays as it is.
TEST_F(GoodsFileTest, GrossPricesOfACardGoAsNetPrices) {
    set("p_vat", Value(true));
    // The sales rate table in force, as in the program; the one before is put back.
    struct RatesBack {
        int kind = platform::suite::current_vat_kind();
        ~RatesBack() {
            if (kind > 0)
                platform::suite::ini_stawki(kind);
            else
                platform::suite::load_vat_rates({}, 0, "");
        }
    } rates_back;
    ASSERT_TRUE(platform::suite::ini_stawki(1));
    const uint32_t gross = goods("A1", 2, 3, "S");
    change(gross, {{"czy_brut", Value(true)},
                   {"cena1", Value(123.0)},
                   {"cena2", Value(61.5)},
                   {"cena3", Value(12.3)}});
    goods("B2", 2, 1, "S");
    keys().key(platform::term::K_ENTER);  // the closing message
    ASSERT_TRUE(vs::set_tow2plik());
    EXPECT_EQ(goods_file(),
              "\"A1           \",\"15.11\",\"Towar\",\"100.00\",\"50.00\",\"10.00\",\"\","
              "\"3.00\",\"\",\"23\"\r\n"
              "\"B2           \",\"15.11\",\"Towar\",\"12.50\",\"11.00\",\"10.00\",\"\","
              "\"1.00\",\"\",\"23\"\r\n");
}

TEST_F(GoodsFileTest, AGoodsItemBeyondTheLimitsLeavesNoFile) {
    goods("A1", 2, 3, "C");
    goods("B2", 2, 12.505, "C");
    device_file("JAN.tow", "the previous load");
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_tow2plik());
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tow"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tw$"));
    EXPECT_EQ(read_all(folder + "/JAN.!ow"), "the previous load");
}

TEST_F(GoodsFileTest, MoreGoodsThanTheDeviceTakesLeaveNoFile) {
    change_device({{"max_tow", Value(1)}});
    goods("A1", 2, 3, "C");
    goods("B2", 2, 1, "C");
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_tow2plik());
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tow"));
}

// The limit's boundary: as many goods as the device takes are written (a service and goods
// without stock not counted); one more refuses the file, naming the limit.
TEST_F(GoodsFileTest, AsManyGoodsAsTheDeviceTakesAreWritten) {
    change_device({{"max_tow", Value(2)}});
    goods("A1", 2, 3, "C");
    goods("U1", 2, 5, "C");
    change(area("stan_mag").recno(), {{"grupa", Value("u")}});
    goods("Z0", 2, 0, "C");
    goods("B2", 2, 1, "C");
    keys().key(platform::term::K_ENTER);  // the closing message
    ASSERT_TRUE(vs::set_tow2plik());
    const std::string file = goods_file();
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2) << file;
    goods("C3", 2, 1, "C");
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_tow2plik());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("dla urządzenia SET (2) !"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tow"));
}

// An earlier load file that cannot take its backup name (a folder holds that name): the question
// names the file and the backup's extension; No leaves the earlier file as it was.
TEST_F(GoodsFileTest, AnEarlierFileWithoutItsBackupNameIsAsked) {
    goods("A1", 2, 3, "C");
    struct Case {
        const char* file;
        const char* backup;
        bool (*run)();
        const char* said;
    };
    const Case cases[] = {
        {"JAN.tow", "JAN.!ow", vs::set_tow2plik,
         "Próba zmiany rozszerzenia na \"*.!to\" nie powiodła się "},
        {"JAN.wew", "JAN.!ew", vs::set_wyslanie,
         "Próba zmiany rozszerzenia na \"*.!we\" nie powiodła się."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        device_file(c.file, "earlier");
        std::filesystem::create_directory(folder + "/" + c.backup);
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key('N');
        EXPECT_FALSE(c.run());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(said.find("Usunąć mimo to istniejący plik ?"), std::string::npos) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(read_all(folder + "/" + c.file), "earlier");
        std::filesystem::remove(folder + "/" + c.backup);
    }
}

}  // namespace

namespace {

// The earlier file could not take its backup name and the operator agreed to replace it; the
// new file is whole but its rename fails: the earlier file is still there under its own name.
TEST_F(GoodsFileTest, AFailedRenameKeepsTheEarlierFileTheOperatorAgreedToReplace) {
    goods("A1", 2, 3, "C");
    struct FaultGone {
        ~FaultGone() { platform::fileio::clear_fault(); }
    } gone;
    device_file("JAN.tow", "earlier");
    std::filesystem::create_directory(folder + "/JAN.!ow");
    platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailRename, 1, "JAN.tw$"});
    keys().key('T');
    EXPECT_FALSE(vs::set_tow2plik());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(goods_file(), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tw$"));
}

TEST_F(GoodsFileTest, MoreCustomersThanTheDeviceTakesLeaveNoCustomerFile) {
    change_device({{"max_kontr", Value(1)}});
    for (const char* code : {"    12", "    13"})
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value(code)}, {"nazwa", Value("K")}});
    platform::suite::create_table(folder, *platform::suite::find_schema("SET_KONT"));
    ASSERT_TRUE(db::_open_local(folder, "SET_KONT", "set_kont", "E"));
    add("set_kont", {{"kod", Value("      12")}});
    add("set_kont", {{"kod", Value("      13")}});
    db::_close_local("set_kont");
    device_file("JAN.kon", "earlier");
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_kont2plik());
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.kon"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.ko$"));
    change_device({{"max_kontr", Value(2)}});
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(vs::set_kont2plik());
    EXPECT_EQ(read_all(folder + "/JAN.kon").substr(0, 6), "\"12\",\"");
}

// The device's limits hold at their edges: a net price of 999999.99 and a quantity of 9999.99
// are written; a cent more of either leaves no goods file.
TEST_F(GoodsFileTest, TheLimitsHoldAtTheirEdges) {
    struct Case {
        double price, quantity;
        bool written;
    };
    const Case cases[] = {
        {999999.99, 9999.99, true}, {1000000.00, 1, false}, {12.5, 10000.00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        SCOPED_TRACE(c.quantity);
        const uint32_t r = goods("A1", 2, c.quantity, "C");
        change(r, {{"cena1", Value(c.price)}});
        keys().key(platform::term::K_ENTER);                  // the closing message
        if (!c.written) keys().key(platform::term::K_ENTER);  // the limit's message before it
        EXPECT_EQ(vs::set_tow2plik(), c.written);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.written) {
            EXPECT_EQ(goods_file(),
                      "\"A1           \",\"15.11\",\"Towar\",\"999999.99\",\"11.00\","
                      "\"10.00\",\"\",\"9999.99\",\"\",\"22\"\r\n");
        } else
            EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.tow"));
        change(r, {{"ilosc", Value(0.0)}});  // out of the next case's file
        std::filesystem::remove(folder + "/JAN.tow");
        std::filesystem::remove(folder + "/JAN.!ow");
    }
}

// The customer file of the widest customer card: each field as wide as the device's list row
// holds it and no wider, the values written whole up to there. The name (70) is cut to the
// row's 40 after its warning, the address to 40 (the street alone, 40 wide), the 14 digits of
// a local unit's number to the row's 11, the remarks to their first 23; the town (30), the post
// code and the tax number in its domestic form (with its dashes) whole.
TEST_F(GoodsFileTest, TheWidestCustomerIsWrittenToTheWidthsOfTheDevicesList) {
    change_device({{"max_kontr", Value(1)}});
    const std::string uwagi = zel_test::polish_letters(80);
    const uint32_t r = add("kontrahe", {{"przeds", Value("0001")},
                                        {"kontrahent", Value("    12")},
                                        {"uwagi", Value(uwagi)}});
    db::WorkArea& k = area("kontrahe");
    k.go_to(r);
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    platform::suite::create_table(folder, *platform::suite::find_schema("SET_KONT"));
    ASSERT_TRUE(db::_open_local(folder, "SET_KONT", "set_kont", "E"));
    add("set_kont", {{"kod", Value("      12")}});
    db::_close_local("set_kont");
    stock_testing::ScreenShot warned;
    keys().action(warned.take()).key(platform::term::K_ENTER);  // the name's warning
    keys().key(platform::term::K_ENTER);                        // the closing message
    ASSERT_TRUE(vs::set_kont2plik());
    EXPECT_NE(warned.text.find("do 40 znaków"), std::string::npos) << warned.text;
    auto q = [](const std::string& t) { return "\"" + platform::alltrim(t) + "\""; };
    const std::string want = q("12") + "," + q(v.at("nazwa").substr(0, 40)) + ",\"\"," +
                             q(v.at("ulica")) + "," + q("00-950") + "," + q(v.at("miasto")) +
                             ",\"\"," + q("526-025-09-95") + "," + q("12345678512") + ",\"\"," +
                             q(uwagi.substr(0, 23)) + ",\"\"\r\n";
    EXPECT_EQ(read_all(folder + "/JAN.kon"),
              platform::text::_rt(want, platform::text::data_codepage(),
                                  platform::text::kMazovia));
}

}  // namespace

namespace {

// The goods file and the customer file are on the disk before they take their names, and the
// names with their folder before the run tells them made: after a loss of power the transfer
// finds the earlier file or the new one whole, never an empty file under the new name.
TEST_F(GoodsFileTest, TheDevicesFilesAreForcedBeforeTheyTakeTheirNamesAndTheirFolderAfter) {
    goods("A1", 2, 3, "C");
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("    12")}, {"nazwa", Value("K")}});
    platform::suite::create_table(folder, *platform::suite::find_schema("SET_KONT"));
    ASSERT_TRUE(db::_open_local(folder, "SET_KONT", "set_kont", "E"));
    add("set_kont", {{"kod", Value("      12")}});
    db::_close_local("set_kont");
    change_device({{"max_kontr", Value(5)}});
    const struct {
        const char* name;
        bool (*run)();
    } cases[] = {{"JAN.tow", vs::set_tow2plik}, {"JAN.kon", vs::set_kont2plik}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_file(c.name, "earlier");
        keys().key(platform::term::K_ENTER);  // the closing message
        zel_test::ForcingLog log;
        ASSERT_TRUE(c.run());
        zel_test::expect_forced_then_named(log.events, folder + "/" + c.name);
        EXPECT_NE(read_all(folder + "/" + c.name), "earlier");
    }
}

}  // namespace
