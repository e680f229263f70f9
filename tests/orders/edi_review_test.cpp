// The delivery orders' items window over an order without items: Tab gives the keys back to
// the orders browse at once, with the note of the empty order only above question level 2.
#include <filesystem>

#include "orders/edi/edi.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;
namespace edi = orders::edi;

namespace {

// Holds the table fixtures and the key script shared by the tests. Keys and screen captures are
// queued first, then edi::dlr_przeglad() consumes them in order.
class DeliveryOrderItemsReview : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        set("sp_ceny", Value(false));
        set("p_query", Value(1.0));
        // Must be set before lay_tables(), which creates the folder and both tables at this path.
        folder = fs::map_path(edi::exchange_folder());
        lay_tables();
    }
    void lay_tables() {
        std::filesystem::create_directories(folder);
        for (const char* name : {"DELNAGL", "DELPOZ"}) {
            std::vector<db::FieldDef> fields;
            for (const suite::FieldDef& f : suite::find_schema(name)->fields) {
                const std::string up = upper_ascii(f.name);
                // The order number is widened to 80 in both tables, and 60 for the item identifier
                // leaves room for the 37 characters used below.
                fields.push_back({f.name, f.type,
                                  up == "HDO_ONBR" || up == "ONBR" ? 80
                                  : up == "PSUID"                  ? 60
                                                                   : f.len,
                                  f.dec});
            }
            db::Table::create(folder + "/" + name + ".dbf", fields);
        }
    }
    // Appends one record and closes the area again, so that the browse can open the table itself
    // afterwards.
    void lay(const char* name, std::initializer_list<std::pair<const char*, Value>> fields) {
        const int n =
            db::areas().open(folder + "/" + name + ".dbf", "LAYING", {.exclusive = true}, 0, false);
        db::WorkArea& w = *db::areas().area(n);
        w.append_blank();
        for (const auto& [f, v] : fields) db::put_field(w, f, v);
        w.table().flush_record();
        db::areas().close(n);
    }
    std::string folder;
    // Level 1 gives neither note nor question, level 2 asks on Esc, level 3 also shows the note,
    // so the queued keys differ by level.
    void tab_on_the_empty_order(double query) {
        set("p_query", Value(query));
        // ZL/1 has the earlier date and stands first; Down then reaches ZL/2, the order without
        // items.
        lay("DELNAGL", {{"hdo_onbr", Value("ZL/1")}, {"hdo_odate", Value(make_date(2026, 12, 1))}});
        lay("DELNAGL", {{"hdo_onbr", Value("ZL/2")}, {"hdo_odate", Value(make_date(2026, 12, 2))}});
        lay("DELPOZ", {{"onbr", Value("ZL/1")}, {"nbr", Value(1.0, 5, 0)}, {"qty", Value(1.0)}});
        keys().key(term::K_DOWN).key(term::K_TAB);
        // The note is captured while it is still on screen; the Enter after it closes it.
        if (query > 2) keys().action([&] { note = term::screen_text(); }).key(term::K_ENTER);
        keys().action([&] {
            const std::string s = term::screen_text();
            // The search for a line break starts before the last character, so a closing line
            // break is skipped and the bottom row is taken.
            help = s.substr(s.rfind('\n', s.size() - 2) + 1);
        });
        keys().key(term::K_ESC);
        if (query > 1) keys().key(term::K_ENTER);  // "Czy kontynuowac` przegla`d ?": No
        edi::dlr_przeglad();
        EXPECT_NE(help.find("Tab-Przełącz,Enter-Wystawienie dokumentu"), std::string::npos) << help;
        // A leftover key would mean that an expected window or question never came up to take it.
        EXPECT_EQ(keys().pending(), 0u);
    }
    std::string note, help;
};

TEST_F(DeliveryOrderItemsReview, TabOnAnOrderWithoutItemsComesBackAtOnce) {
    for (double query : {1.0, 2.0}) {
        SCOPED_TRACE(query);
        note.clear();
        help.clear();
        // Each call appends its records again. On the old tables ZL/1 would stand there twice, and
        // Down would land on the second one, which has items.
        if (query > 1) {
            // The same tables again: the orders as the browse found them.
            std::filesystem::remove(folder + "/DELNAGL.dbf");
            std::filesystem::remove(folder + "/DELNAGL.dbt");
            std::filesystem::remove(folder + "/DELPOZ.dbf");
            lay_tables();
        }
        tab_on_the_empty_order(query);
        EXPECT_EQ(note, "");
        EXPECT_EQ(help.find("Brak pozycji"), std::string::npos);
    }
}

TEST_F(DeliveryOrderItemsReview, AboveLevelTwoTheEmptyOrderIsSaidFirst) {
    tab_on_the_empty_order(3);
    EXPECT_NE(note.find("Brak pozycji dla wybranego zlecenia!"), std::string::npos) << note;
}

// The item's remarks window is titled with its identifier; a title above 54 characters is cut
// to 51 and "...".
TEST_F(DeliveryOrderItemsReview, TheItemRemarksTitleIsCutAbove54Characters) {
    // The title's opening words take 18 characters: 18 + 36 = 54 still fits, 18 + 37 = 55 is cut.
    const std::string id36(36, 'I'), id37 = std::string(36, 'I') + "J";
    lay("DELNAGL", {{"hdo_onbr", Value("ZL/1")}, {"hdo_odate", Value(make_date(2026, 12, 1))}});
    lay("DELPOZ", {{"onbr", Value("ZL/1")}, {"nbr", Value(1.0, 5, 0)}, {"psuid", Value(id36)}});
    lay("DELPOZ", {{"onbr", Value("ZL/1")}, {"nbr", Value(2.0, 5, 0)}, {"psuid", Value(id37)}});
    std::string first, second;
    keys().key(term::K_TAB).key(term::K_F4);
    keys().action([&] { first = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_F4);
    keys().action([&] { second = term::screen_text(); }).key(term::K_ENTER);
    // Tab returns to the orders browse, where Esc ends it without a question at level 1.
    keys().key(term::K_TAB).key(term::K_ESC);
    edi::dlr_przeglad();
    std::string whole = "Uwagi do pozycji: ", cut = whole;
    // The frame character right after the identifier shows that the title ends there uncut.
    whole.append(id36).append("═");
    // 18 + 33 = 51 characters are kept before the dots.
    cut.append(33, 'I').append("...");
    EXPECT_NE(first.find(whole), std::string::npos) << first;
    EXPECT_NE(second.find(cut), std::string::npos) << second;
    EXPECT_EQ(second.find("IJ"), std::string::npos) << second;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
