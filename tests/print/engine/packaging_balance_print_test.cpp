// The printout of a customer's returnable-packaging balance to a file at the widest values: the
// customer's card filled to every width it stores, and a balance of 9 999 999 crates held at a
// sale price of 999.99 (9 999 899 000.01, the sign reversed as the printout shows what the
// customer holds); every value prints whole, or as stars where it is wider than its column, the
// print engine's rule.
#include <map>
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/wide_values.h"

using namespace platform;

namespace {

class PackagingBalanceWide : public print_testing::PrintTest {
  protected:
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        set("sp_ceny", Value(false));
        set("sp_op_pust", Value(0));
        set("sp_szer_op", Value(" 5_ 0_40_ 3_ 8_ 8_ 0_10_ 0_"));
        set("sp_nazw_op", Value("L.p.||Opakowanie|Mag|Cena|Ilos`c`||Wartos`c`|"));
        set("sp_szer_ok", Value(" 3_13_40_ 0_ 0_10_10_10_18_"));
        set("sp_nazw_ko", Value("L.p.|Skro`t|Opakowanie|||Saldo il.|J.m.|Saldo wart.|Uwagi"));
        set("p_nazwa_p", Value("Hurtownia Testowa"));
        set("p_nazwa_z", Value("Centrala"));
        customer("000001", "Odbiorca Testowy", "5260001246");
    }
};

TEST_F(PackagingBalanceWide, TheWidestCustomerAndBalancePrintWhole) {
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"grupa", Value("o")},
                     {"material", Value("SKRZ")},
                     {"magazyn", Value(1)},
                     {"nazwa_mat", Value(zel_test::polish_letters(40))},
                     {"jm", Value("szt")},
                     {"vat_symbol", Value("S")}});
    add("knt_opak", {{"zaklad", Value("1")},
                     {"kontrahent", Value("000001")},
                     {"odnosnik", Value("      ")},
                     {"opakowanie", Value("SKRZ")},
                     {"magazyn", Value(1)},
                     {"cena", Value(0.30)},
                     {"cena_sp", Value(999.99)},
                     {"ilosc", Value(9999999)}});
    db::WorkArea& k = *db::areas().find("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value(std::string("0001000001"))));
    const std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    ASSERT_TRUE(k.seek(Value(std::string("0001000001"))));
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    vb.keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).type("saldo.txt").key(term::K_ENTER);
    packaging::dr_sal_opa("000001");
    std::string raw;
    ASSERT_TRUE(fs::readfile(dir + "/saldo.txt", raw));
    const std::string out = text::to_utf8(raw, 852);
    auto utf8 = [](const std::string& t) { return text::to_utf8(rtrim(t), 852); };
    // The customer whole: code and name, street with house and flat numbers, postal code and
    // town.
    EXPECT_NE(out.find("Kontrahent: " + utf8(v.at("skrot")) + ", " + utf8(v.at("nazwa")) + "\r\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ul. " + utf8(v.at("ulica")) + " " + v.at("nr_d") + "/" + v.at("nr_m")),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("00-950  " + utf8(v.at("miasto"))), std::string::npos) << out;
    // The crate's row: its name whole, the quantity held by the customer (-9 999 999) whole in
    // its column; the value, wider than its 10 columns, is stars across them, as is the table's
    // total under it.
    std::string row;
    for (size_t a = 0, b; a < out.size(); a = b + 1) {
        b = out.find('\n', a);
        const std::string l = out.substr(a, (b == std::string::npos ? out.size() : b) - a);
        if (l.find("SKRZ") != std::string::npos) row = l;
        if (b == std::string::npos) break;
    }
    ASSERT_FALSE(row.empty()) << out;
    EXPECT_NE(row.find(utf8(zel_test::polish_letters(40))), std::string::npos) << row;
    EXPECT_NE(row.find(" -9999999 "), std::string::npos) << row;
    EXPECT_NE(row.find(" ********** "), std::string::npos) << row;
    // The balance line is no column: its amount, -9 999 899 000.01, prints whole.
    EXPECT_NE(out.find("Saldo rozliczenia opakowań: -9999899000.01\r\n"), std::string::npos)
        << out;
}

}  // namespace
