// The parameters load file of a device: the next numbers of its document kinds and the branch's
// data line by line, and no file under its name when a line cannot be made.
#include <gtest/gtest.h>

#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

class ParametersFileTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        set("p_pol", Value(2));
        ASSERT_TRUE(db::_open_set("ZAKLAD|DOKUMENT", ""));
        db::WorkArea& z = area("zaklad");
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("00011")));
        zaklad = z.recno();
        edit_branch({{"nazwa", Value("Hurtownia")},
                     {"kod", Value("00950")},
                     {"poczta", Value("")},
                     {"miasto", Value("Warszawa")},
                     {"ulica", Value("Prosta")},
                     {"nr_d", Value("5")},
                     {"nr_m", Value("2")},
                     {"nip", Value("5260250274")},
                     {"bank", Value("")},
                     {"tel", Value("22 111")},
                     {"fax", Value("")}});
        change_device({{"doki", Value("FAK")}, {"wersja", Value("W7")}, {"sposob_kom", Value(1)}});
    }
    void edit_branch(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.go_to(zaklad);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) put(z, name, value);
        z.table().flush_record();
        db::_db_unlock(0);
    }
    uint32_t zaklad = 0;
};

TEST_F(ParametersFileTest, TheFileHoldsTheNumbersAndTheBranch) {
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    if (!d.seek(Value("00011FAK")))
        add("dokument",
            {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"dokument", Value("FAK")}});
    ASSERT_TRUE(d.seek(Value("00011FAK")));
    {
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        put(d, "nr_dow_os", Value(41));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_TRUE(vs::set_wyslanie());  // no transfer program: the file stays
    const std::string file = read_all(folder + "/JAN.wew");
    EXPECT_EQ(file.substr(0, file.find("NIP=")),
              "Faktura=0042\r\nRachunek=0001\r\nWZ=0001\r\nKP=0001\r\nNazwa1=Hurtownia\r\n"
              "Adres1=00-950 Warszawa\r\nAdres2=Prosta 5/2\r\n");
    EXPECT_NE(file.find("\r\n\r\n\r\nInfo3=Tel: 22 111\r\nSAB=W7\r\nZerowanie=Nie\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("Raport_paragon\xA2w=0001\r\n"), std::string::npos);
    int lines = 0;
    for (char c : file) lines += c == '\n';
    EXPECT_EQ(lines, 21);
}

TEST_F(ParametersFileTest, ALineThatCannotBeMadeLeavesTheEarlierFile) {
    device_file("JAN.wew", "earlier");
    edit_branch({{"kod", Value("")}});
    EXPECT_TRUE(vs::set_wyslanie());
    EXPECT_EQ(read_all(folder + "/JAN.wew"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder + "/JAN.we$"));
}

}  // namespace
