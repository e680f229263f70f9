// A STOLCAD internal-issue file imported from its run: the file checked, the warehouse editor
// opened on a new internal issue and the file's items taken off stock into it.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/warehouse/editor/editor_fixture.h"

namespace {

using editor_testing::EditorTest;
using namespace platform;

class Joinery3StolcadIssueRun : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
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
        ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
        goods("A", 1, 10, 2);
    }
    void TearDown() override {
        tk::ie_destroy();
        EditorTest::TearDown();
    }
    std::string stc_dir;
};

// An item of quantity 0, or of none given, gives no line and no fault: the file is imported,
// the issue takes the other item off stock (3 of A at 2.00) and nothing is listed as not
// written.
TEST_F(Joinery3StolcadIssueRun, AnItemOfNoQuantityGivesNoLineAndNoFault) {
    std::string x =
        "<STOLCAD><Xml><Xml_ver>1</Xml_ver><Encoding>UTF-8</Encoding></Xml>"
        "<ROZCHOD><RW><NAGLOWEK><NRZLEC>RW/1</NRZLEC></NAGLOWEK><POZYCJE>";
    for (const char* ilosc : {"<Ilosc>3</Ilosc>", "<Ilosc>0</Ilosc>", "<Ilosc>0.00</Ilosc>", ""})
        x += std::string("<POZYCJA><Identyf>A</Identyf><Opis>o</Opis>") + ilosc +
             "<Jm>szt</Jm></POZYCJA>";
    x += "</POZYCJE></RW></ROZCHOD></STOLCAD>";
    std::ofstream(stc_dir + "/z1_rw.xml", std::ios::binary) << x;
    std::vector<EditorTest::Row> seen;
    std::string shown;
    keys()
        .key(term::K_ENTER)  // the file
        .type("T")           // its import confirmed
        .action([&] { shown += screen(); })
        .key(term::K_ENTER)  // the kind list
        .key(term::K_ENTER)  // "Ww "
        .key(term::K_ENTER)  // date
        .key(term::K_ENTER)  // number: the file's items read into the issue
        .action([&] {
            shown += screen();
            seen = rows();
        })
        .key(term::K_ESC);  // the issue abandoned (p_query 1)
    exchange::stc_imp("_rw");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(shown.find("równa zero"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Nie zapisano"), std::string::npos) << shown;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].material, "A");
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 3);
    EXPECT_DOUBLE_EQ(seen[0].cena, 2);
}

// An item the stock covers but for 1 or less is written in part and listed as not wholly
// written: of 11 (or 10.5) of A, 10 are taken, and the closing question counts it.
TEST_F(Joinery3StolcadIssueRun, AShortfallOfOneOrLessIsListed) {
    for (const char* ilosc : {"11", "10.5"}) {
        SCOPED_TRACE(ilosc);
        std::ofstream(stc_dir + "/z1_rw.xml", std::ios::binary)
            << std::string(
                   "<STOLCAD><Xml><Xml_ver>1</Xml_ver><Encoding>UTF-8</Encoding></Xml>"
                   "<ROZCHOD><RW><NAGLOWEK><NRZLEC>RW/1</NRZLEC></NAGLOWEK><POZYCJE>"
                   "<POZYCJA><Identyf>A</Identyf><Opis>o</Opis><Ilosc>") +
                   ilosc + "</Ilosc><Jm>szt</Jm></POZYCJA></POZYCJE></RW></ROZCHOD></STOLCAD>";
        std::vector<EditorTest::Row> seen;
        std::string asked;
        keys()
            .key(term::K_ENTER)
            .type("T")
            .key(term::K_ENTER)
            .key(term::K_ENTER)
            .key(term::K_ENTER)
            .key(term::K_ENTER)  // the header: the file's items read into the issue
            .action([&] { asked = screen(); })
            .type("N")  // the list of items not written not printed
            .action([&] { seen = rows(); })
            .key(term::K_ESC);
        exchange::stc_imp("_rw");
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(asked.find("Nie zapisano:   1"), std::string::npos) << asked;
        EXPECT_NE(asked.find("Zapisano    :   1"), std::string::npos) << asked;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].ilosc, 10);
        tk::ie_destroy();
    }
}

}  // namespace
