// What leaving the item editor does to the stock: a new invoice that moves stock takes its
// lines' quantities off the goods cards while it is edited (zdjety), and abandoning it through
// the end menu gives them back and writes the abandonment into the event log; a document that
// moves no stock has nothing to give back and writes no such line.
#include <string>

#include <fstream>
#include <sstream>

#include "platform/fs/raport.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/term/keys.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using items_testing::ItemsTest;

class ItemsAbandon : public ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        set("_typ", Value("rozchod"));
        set("_dokument", Value("Fa "));
        set("text_dowodu", Value("FV 7/3/2024"));
        set("no_stany", Value(false));
        goods("A", 10);
        area("tymczas").table().zap();
    }
    // The goods card of A in warehouse 1: its taken-off quantity.
    double zdjety() {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (db::field_text(s, "filt") == "11") return db::field_num(s, "zdjety");
        }
        return -1;
    }
    // The event log's lines written since `from` characters.
    static std::string log_since(size_t from) {
        std::ifstream in(fs::event_log_path(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        return from < text.size() ? text.substr(from) : std::string();
    }
};

TEST_F(ItemsAbandon, AbandoningANewInvoiceGivesBackWhatItsLinesTookOffStock) {
    struct Case {
        const char* what;
        bool no_stany;
        double during;  // taken off while the line stands
        bool logged;    // the abandonment is in the event log
    } cases[] = {{"a document that moves stock", false, 3, true},
                 {"a document that moves no stock", true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.no_stany) {
            new_invoice();
            set("_typ", Value("rozchod"));
            set("_dokument", Value("Fa "));
            set("text_dowodu", Value("FV 7/3/2024"));
            area("tymczas").table().zap();
        }
        set("no_stany", Value(c.no_stany));
        const size_t logged_before = log_since(0).size();
        double during = -1;
        // The goods, then 3 into the quantity, then the price and discount as proposed.
        keys().type("A").key(K_ENTER).type("3").key(K_ENTER).key(K_ENTER).key(K_ENTER);
        keys().action([&] { during = zdjety(); });
        keys().keys({K_ESC, K_ENTER});  // the end menu opens on "abandon"
        edit();
        EXPECT_DOUBLE_EQ(during, c.during);
        EXPECT_DOUBLE_EQ(zdjety(), 0);
        const std::string logged = log_since(logged_before);
        EXPECT_EQ(logged.find(" 6008 Fa  Nr FV 7/3/2024") != std::string::npos, c.logged) << logged;
    }
}

}  // namespace
