// The mirror document edited in the sales editor run nested in the warehouse editor: the item
// work table parked under its second name while the sales editor runs (which makes its own under
// the first name), then back under its name on its record; the stored mirror document edited,
// or a new one made, and the saved reference handed back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/memvar.h"
#include "platform/core/seam.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "tests/warehouse/save/save_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
using stock_testing::ScreenShot;
using warehouse_save_testing::WarehouseSave;

class MirrorEdit : public WarehouseSave {
  protected:
    // The item work table moved to its working name (the process name and "t"), two rows, the
    // second current.
    std::string stem;
    void work_table() {
        stem = work_table_under_its_working_name();
        add("tymczas", {{"material", Value("A")}, {"ilosc", Value(1)}});
        add("tymczas", {{"material", Value("B")}, {"ilosc", Value(2)}});
        area("tymczas").go_to(2);
    }
    // The work table back under its name with its two rows, on its second; nothing left under
    // the parking name.
    void expect_work_table_back() {
        db::WorkArea* t = db::areas().find("tymczas");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->table().record_count(), 2u);
        EXPECT_EQ(t->recno(), 2u);
        EXPECT_EQ(platform::alltrim(db::field_text(*t, "material")), "B");
        EXPECT_FALSE(fs::file(stem + "s.dbf"));
    }
};

TEST_F(MirrorEdit, TheWorkTableIsParkedWhileTheSalesEditorRuns) {
    struct Case {
        const char* name;
        const char* stored;  // the stored mirror's reference handed in
        bool present;        // its header is there
        bool saved;          // the sales editor saves
        int mode;            // the sales editor's mode
        const char* back;    // the reference handed back
        const char* message;
    };
    const Case cases[] = {
        {"a new mirror document", "", false, true, 1, "  0077", ""},
        {"the stored one edited", "  0042", true, true, 3, "  0077", ""},
        {"the stored one missing: a new one", "  0043", false, true, 1, "  0077",
         "Brak dokumentu o odnośniku: 0043"},
        {"a new one not saved", "", false, false, 1, "", "Dokument lustrzany nie został zapisany!"},
        {"an edit not saved", "  0042", true, false, 3, "",
         "Zmiany w dokumencie lustrzanym nie zostały zapisane!"},
    };
    begin_wh("4");
    work_table();
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("  0042")},
                     {"dokument", Value("Fs ")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("czy_magazyn", Value(true));
        int mode = 0;
        bool parked = false, table_closed = false;
        std::string kontr;
        platform::Seam<bool(platform::expr::Args&)>::StandIn nested(
            sales::faktura, [&](platform::expr::Args& a) {
                mode = static_cast<int>(a[0].as_num());
                kontr = a[3].as_str();
                table_closed = db::areas().find("tymczas") == nullptr;
                parked = fs::file(stem + "s.dbf") && !fs::file(stem + "t.dbf");
                // The sales editor's own work table, left behind.
                std::ofstream(stem + "t.dbf") << "x";
                if (c.present) {
                    EXPECT_EQ(db::field_text(area("naglowek"), "odnosnik"), "  0042");
                }
                a[10].arr()[2] = Value(c.saved ? "  0077" : "");
                EXPECT_FALSE(platform::memvar::log("czy_magazyn"));
                return c.saved;
            });
        ScreenShot shot;
        if (*c.message) keys().action(shot.take()).key(platform::term::K_ENTER);
        std::string odn = c.stored;
        EXPECT_EQ(warehouse::ed_flustrz("  0001", "     1", "Fs ", odn, Value(""),
                                        Value::array(std::vector<Value>(18))),
                  c.saved);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(kontr, "     1");
        EXPECT_TRUE(table_closed);
        EXPECT_TRUE(parked);
        EXPECT_EQ(odn, c.back);
        if (*c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
        // Back under its name with its rows, on its record; nothing left under the second name.
        expect_work_table_back();
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The stored mirror document is a sale under the e-invoice guard: one already sent to the
// e-invoice system (its KSeF number on the header) is not edited; the guard says why, the
// sales editor never starts and the mirror's changes are said not saved. The purchase keeps the
// mirror's reference: the stored mirror stands, and a later edit must not make a second one.
TEST_F(MirrorEdit, AMirrorSentToTheEInvoiceSystemIsNotEdited) {
    begin_wh("4");
    work_table();
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("  0044")},
                     {"dokument", Value("Fs ")},
                     {"nr_ksef", Value("5265877635-20250305-0100A0B1C2D3-52")}});
    bool started = false;
    platform::Seam<bool(platform::expr::Args&)>::StandIn nested(
        sales::faktura, [&](platform::expr::Args&) { return started = true; });
    ScreenShot guard, told;
    keys().action(guard.take()).key(platform::term::K_ENTER);
    keys().action(told.take()).key(platform::term::K_ENTER);
    std::string odn = "  0044";
    EXPECT_FALSE(warehouse::ed_flustrz("  0001", "     1", "Fs ", odn, Value(""),
                                       Value::array(std::vector<Value>(18))));
    EXPECT_FALSE(started);
    EXPECT_NE(guard.text.find("Dokument jest już przesłany do KSeF."), std::string::npos)
        << guard.text;
    EXPECT_NE(told.text.find("Zmiany w dokumencie lustrzanym nie zostały zapisane!"),
              std::string::npos)
        << told.text;
    EXPECT_EQ(odn, "  0044");
    EXPECT_EQ(keys().pending(), 0u);
    expect_work_table_back();
}

// A table of the editor's set that cannot be opened again after the sales editor (its file gone
// meanwhile) leaves the editor short of that table alone: its work table comes back under its
// name with its rows, on its record, and nothing stays under the parking name.
TEST_F(MirrorEdit, ATableOfTheSetNotOpenedAgainStillGivesTheWorkTableBack) {
    begin_wh("4");
    work_table();
    const char* table = "WALUTY";
    ASSERT_EQ(db::areas().find(table), nullptr);
    ASSERT_TRUE(db::_open_set(table, "S"));
    const std::string where = platform::fs::map_path(db::table_folder(table));
    const std::string file = platform::fs::find_in_folder(where, "WALUTY.dbf");
    ASSERT_FALSE(file.empty());
    platform::Seam<bool(platform::expr::Args&)>::StandIn nested(
        sales::faktura, [&](platform::expr::Args& a) {
            std::filesystem::rename(file, file + ".away");
            a[10].arr()[2] = Value("  0077");
            return true;
        });
    std::string odn;
    EXPECT_TRUE(warehouse::ed_flustrz("  0001", "     1", "Fs ", odn, Value(table),
                                      Value::array(std::vector<Value>(18))));
    std::filesystem::rename(file + ".away", file);
    EXPECT_EQ(odn, "  0077");
    EXPECT_EQ(db::areas().find(table), nullptr);
    expect_work_table_back();
}

// The editor names its set by the set's first table; the sales editor runs with the whole set
// closed, and afterwards every table of it is open again where it stood, as one set that the
// editor's end still closes by that name.
TEST_F(MirrorEdit, EveryTableOfTheEditorsSetIsOpenAgainAfterTheSalesEditor) {
    begin_wh("4");
    work_table();
    for (const char* t : {"WALUTY", "PLATNOSC"}) ASSERT_EQ(db::areas().find(t), nullptr) << t;
    ASSERT_TRUE(db::_open_set("WALUTY | PLATNOSC", "SS"));
    db::WorkArea& pl = *db::areas().find("PLATNOSC");
    pl.set_order(2);
    const int order = pl.order_number();
    bool closed = false;
    platform::Seam<bool(platform::expr::Args&)>::StandIn nested(
        sales::faktura, [&](platform::expr::Args& a) {
            closed = !db::areas().find("WALUTY") && !db::areas().find("PLATNOSC");
            a[10].arr()[2] = Value("  0077");
            return true;
        });
    std::string odn;
    EXPECT_TRUE(warehouse::ed_flustrz("  0001", "     1", "Fs ", odn, Value("WALUTY"),
                                      Value::array(std::vector<Value>(18))));
    EXPECT_TRUE(closed);
    for (const char* t : {"WALUTY", "PLATNOSC"}) {
        EXPECT_NE(db::areas().find(t), nullptr) << t;
    }
    if (db::WorkArea* w = db::areas().find("PLATNOSC")) {
        EXPECT_EQ(w->order_number(), order);
    }
    expect_work_table_back();
    // The editor's end closes its set by its first table's name: all of it goes.
    EXPECT_TRUE(db::_close_set("WALUTY"));
    for (const char* t : {"WALUTY", "PLATNOSC"}) {
        EXPECT_EQ(db::areas().find(t), nullptr) << t;
    }
}

// A parking name that cannot be cleared (a folder stands there): the sales editor is not
// started and the editor keeps its work table open, where it stood.
TEST_F(MirrorEdit, AFailedParkingKeepsTheWorkTableOpen) {
    begin_wh("4");
    work_table();
    std::filesystem::create_directory(stem + "s.dbf");
    bool started = false;
    platform::Seam<bool(platform::expr::Args&)>::StandIn nested(
        sales::faktura, [&](platform::expr::Args&) { return started = true; });
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    std::string odn;
    EXPECT_FALSE(warehouse::ed_flustrz("  0001", "     1", "Fs ", odn, Value(""), Value()));
    EXPECT_FALSE(started);
    EXPECT_EQ(odn, "");
    EXPECT_NE(shot.text.find("Nie można usunąc pliku"), std::string::npos) << shot.text;
    db::WorkArea* t = db::areas().find("tymczas");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->table().record_count(), 2u);
    EXPECT_EQ(t->recno(), 2u);
    std::filesystem::remove(stem + "s.dbf");
}

}  // namespace
