// The items of a STOLCAD internal-issue file taken off stock into the edited internal issue:
// automatically over the allowed warehouses and their lots, the items not written (or written in
// part) listed, the issue saved through the warehouse save; and a goods item without a card in
// any allowed warehouse.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

struct Item {
    const char* identyf;
    const char* ilosc;
};

class Joinery3StolcadIssue : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        set("stc_magww", Value(""));
        set("stc_magaut", Value(true));
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_cz_dop", Value(false));
        set("sp_minim", Value(false));
    }
    void TearDown() override {
        platform::tk::ie_destroy();
        WarehouseSave::TearDown();
    }
    // The file read and the tree positioned inside RW, as the run leaves it for the editor.
    void inside_issue(const std::vector<Item>& items) {
        std::string x =
            "<STOLCAD><Xml><Xml_ver>1</Xml_ver><Encoding>UTF-8</Encoding></Xml>"
            "<ROZCHOD><RW><NAGLOWEK><NRZLEC>RW/1</NRZLEC></NAGLOWEK><POZYCJE>";
        for (const Item& i : items)
            x += std::string("<POZYCJA><Identyf>") + i.identyf + "</Identyf><Opis>o</Opis><Ilosc>" +
                 i.ilosc + "</Ilosc><Jm>szt</Jm></POZYCJA>";
        x += "</POZYCJE></RW></ROZCHOD></STOLCAD>";
        const std::string path = dir + "/z_rw.xml";
        std::ofstream(path, std::ios::binary) << x;
        std::string err, opis;
        ASSERT_TRUE(platform::tk::ie_import("xml\\stocadrw.txt", path, err)) << err;
        ASSERT_TRUE(platform::tk::ie_nodetop() && platform::tk::ie_childnode());
        ASSERT_TRUE(exchange::va_childnode(std::string("ROZCHOD"), opis) &&
                    exchange::va_childnode(std::string("RW"), opis));
    }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    std::vector<std::string> work_rows() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "ilosc"), 13, 0)));
        }
        return out;
    }
    std::string shown;
};

TEST_F(Joinery3StolcadIssue, ItemsAreTakenOffTheLotsAndTheShortfallsListed) {
    begin_wh("1");
    inside_issue({{"A", "5"}, {"B", "8"}, {"X", "1"}, {"A", "0"}});
    // B's rest is sought in warehouse 2 too, where its card has no lot (the inserter says so);
    // then the closing question: two items not wholly written; no printout.
    keys().action([this] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().action([this] { shown += platform::term::screen_text(); }).type("N");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_NE(shown.find("Brak analityki towaru \"B\" w magazynie: 2"), std::string::npos) << shown;
    EXPECT_TRUE(exchange::joinery::stl_okdok());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Zapisano    :   3"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nie zapisano:   2"), std::string::npos) << shown;
    // A over its two lots in warehouse 1, B as far as its one lot holds.
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"A 2.00 4", "A 3.00 1", "B 5.00 5"}));
    // Saved, the issue takes those quantities off stock.
    const double a_before = on_hand("A"), b_before = on_hand("B");
    ASSERT_TRUE(save_wh());
    EXPECT_DOUBLE_EQ(on_hand("A"), a_before - 5);
    EXPECT_DOUBLE_EQ(on_hand("B"), b_before - 5);
}

TEST_F(Joinery3StolcadIssue, GoodsWithoutACardInAnAllowedWarehouseAreNotFound) {
    set("stc_magww", Value("  3|"));  // a warehouse the branch does not have
    begin_wh("1");
    inside_issue({{"A", "2"}});
    keys().action([this] { shown += platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().type("N");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_NE(shown.find("Nie znaleziono towaru \"A\" !"), std::string::npos) << shown;
    EXPECT_TRUE(work_rows().empty());
}

// An identifier is a goods code only whole: one longer than a goods code names no goods,
// not the goods whose code it begins with, and nothing of that goods is issued.
TEST_F(Joinery3StolcadIssue, AnIdentifierLongerThanAGoodsCodeFindsNoGoods) {
    card("ABCDEFGHIJKLM", 1, 0, 6);
    lot("ABCDEFGHIJKLM", 1, 4.0, 6, 1);
    begin_wh("1");
    inside_issue({{"ABCDEFGHIJKLMN", "2"}});
    keys().action([this] { shown = platform::term::screen_text(); }).type("N");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(work_rows().empty());
    EXPECT_NE(shown.find("Zapisano    :   0"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Nie zapisano:   1"), std::string::npos) << shown;
}

// An identifier as long as a goods code, 13 characters, names that goods whole.
TEST_F(Joinery3StolcadIssue, AnIdentifierAsLongAsAGoodsCodeFindsItsGoods) {
    card("ABCDEFGHIJKLM", 1, 0, 6);
    lot("ABCDEFGHIJKLM", 1, 4.0, 6, 1);
    begin_wh("1");
    inside_issue({{"ABCDEFGHIJKLM", "2"}});
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_EQ(work_rows(), (std::vector<std::string>{"ABCDEFGHIJKLM 4.00 2"}));
}

// An item of quantity 0 writes no line. Taken automatically it counts as written once a
// warehouse is considered, whether or not the goods has a card there; chosen by hand only when
// it has one (C's only card is in warehouse 2, which the setting leaves out).
TEST_F(Joinery3StolcadIssue, AnItemOfNoQuantityWritesNoLine) {
    card("C", 2, 0, 0);
    set("stc_magww", Value("  1|"));
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        shown.clear();
        set("stc_magaut", Value(automatic));
        begin_wh("1");
        inside_issue({{"C", "0"}});
        if (!automatic) {
            keys()
                .action([this] { shown += platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
            keys().action([this] { shown += platform::term::screen_text(); }).type("N");
        }
        std::string opis;
        ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(work_rows().empty());
        if (!automatic) {
            EXPECT_NE(shown.find("Nie znaleziono towaru \"C\" !"), std::string::npos) << shown;
            EXPECT_NE(shown.find("Zapisano    :   0"), std::string::npos) << shown;
            EXPECT_NE(shown.find("Nie zapisano:   1"), std::string::npos) << shown;
        }
        platform::tk::ie_destroy();
    }
}

// The list of items not written keeps 201 of them: the 202nd is said once and listed no more.
TEST_F(Joinery3StolcadIssue, TheListOfFaultsStopsAfter201) {
    begin_wh("1");
    inside_issue(std::vector<Item>(203, Item{"NIEMA", "1"}));
    std::string limit;
    keys().action([&] { limit = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().action([this] { shown = platform::term::screen_text(); }).type("N");
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(limit.find("Liczba błędnych pozycji przekroczyła 200 !"), std::string::npos) << limit;
    EXPECT_NE(shown.find("Nie zapisano: 201"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Zapisano    :   0"), std::string::npos) << shown;
}

// The report of the items not written, printed to a file: its frame of 80 characters, one line
// per listed item, and the line that says the list stopped.
TEST_F(Joinery3StolcadIssue, TheReportListsTheItemsNotWritten) {
    platform::tk::set_report_folder(dir);
    set("p_graf", Value(false));
    begin_wh("1");
    inside_issue(std::vector<Item>(202, Item{"NIEMA", "1"}));
    using namespace platform::term;
    keys().key(K_ENTER);                                       // the limit's message
    keys().type("T");                                          // printed
    keys().key(K_DOWN).key(K_DOWN).key(K_ENTER).key(K_ENTER);  // to a file, the name proposed
    std::string opis;
    ASSERT_TRUE(exchange::stc_pozww(opis)) << opis;
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".TXT" || e.path().extension() == ".txt") {
            std::ifstream f(e.path(), std::ios::binary);
            for (std::string l; std::getline(f, l);) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                lines.push_back(l);
            }
        }
    auto has = [&](const std::string& want) {
        for (const std::string& l : lines)
            if (l.find(want) != std::string::npos) return true;
        return false;
    };
    const std::string reason = platform::padr("Brak towaru w magazynie", 54) + " |";
    const std::string row1 = "|   1 | NIEMA         | " + reason;
    const std::string row201 = "| 201 | NIEMA         | " + reason;
    EXPECT_EQ(row1.size(), 80u);
    EXPECT_TRUE(has(row1));
    EXPECT_TRUE(has(row201));
    EXPECT_FALSE(has("| 202 |"));
    EXPECT_TRUE(has(std::string("/").append(78, '-').append("\\")));
    EXPECT_TRUE(has(std::string("|")
                        .append(platform::padc("L.p.", 5))
                        .append("|")
                        .append(platform::padc("Towar", 15))
                        .append("|")));
    EXPECT_TRUE(has("|-----+---------------+" + std::string(56, '-') + "|"));
    EXPECT_TRUE(has(std::string("\\").append(78, '-').append("/")));
    EXPECT_TRUE(has("Dokument: "));
    EXPECT_TRUE(has(", data dokumentu: "));
    EXPECT_TRUE(has("           Raport nie zapisanych towar"));
    EXPECT_TRUE(has("Przekroczona liczba 200 b"));
    for (const std::string& l : lines)
        if (l.find("Przekroczona liczba 200 b") != std::string::npos) {
            EXPECT_EQ(l.substr(0, 22), std::string("|").append(21, ' ')) << l;
            EXPECT_EQ(l.back(), '|') << l;
        }
}

}  // namespace
