// A whole import run, its loop and the real sales posting, killed at every point of the
// document's journal: after the next start's recovery the document and its report field agree
// (a later run of the file reads the field as imported exactly when the document is there), and
// the next run of the same file leaves the document written once, with the stock moved once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "exchange/settings_loaders.h"
#include "exchange/vxml/import.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/keyboard.h"
#include "tests/exchange/vxml/import_fixture.h"
#include "tests/support/kill_loop.h"

namespace import_testing {
namespace {

const std::string kKey = "FV Fv  FV 12/2024";

class ImportRunKilled : public ImportTest {
  protected:
    std::string folder() { return dir + "/imp/"; }
    void write_file() {
        std::filesystem::create_directories(folder());
        const std::string id = x_field("Id_Producenta", "INNY") + x_field("Telefon", "22 1") +
                               x_field("Wersja", "33.02") + x_field("Data", "01.03.2024") +
                               x_field("Czas", "10:15");
        std::ofstream(folder() + "faktury.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            << x_node("VORNA_Eksport",
                      x_node("Id_pliku", id) +
                          x_node("Dane-dokumenty", invoice({{"A", "5", "10.00", "50.00", "11.50"}},
                                                           "50.00", "11.50")));
    }
    // A station's run settings: the import folder and the invoices made as Fv.
    void run_settings() {
        mv::declare_public("vxml_imcat") = Value(folder());
        mv::declare_public("vxml_imkon") = Value(platform::padr("FV FV Fv ", 31));
        mv::declare_public("p_query") = Value(1);
        exchange::fini_imp();
        exchange::fimp_przeb(0.0);
    }
    // One run from the menu's path: the file picked with Enter, neither the report nor the
    // deletion wanted.
    bool run() {
        platform::term::clear_keyboard();
        platform::term::keyboard("\rNN");
        const bool r = exchange::vxml_imp1();
        platform::term::clear_keyboard();
        return r;
    }
    // The invoice's field in each run of the file's report, by run.
    std::map<int, std::string> fields() {
        std::map<int, std::string> out;
        const std::string path = folder() + "faktury.dbf";
        if (!std::filesystem::exists(path)) return out;
        const int a = db::areas().open(path, "raport", {}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        for (w.go_top(); !w.eof(); w.skip(1))
            if (platform::alltrim(db::field_text(w, "nazwa")) == kKey)
                out[static_cast<int>(db::field_num(w, "przebieg"))] =
                    platform::alltrim(db::field_text(w, "wartosc"));
        db::areas().close(a);
        return out;
    }
    // The next start: the journal the killed station left finished or discarded, what its
    // lines took off stock given back.
    void next_start() {
        restart_import();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        if (zdjete_total() != 0) {
            db::areas().close_all();
            stock::zeruj_zdjete(db::przeds_path());
            restart_import();
        }
        run_settings();
    }
};

TEST_F(ImportRunKilled, TheReportFieldAndTheDocumentStandOrFallTogether) {
    write_file();
    int there = 0, absent = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        restart_import();
        run_settings();
        stock::set_journal_point_hook(zel_test::KillAt(n));
        return run();
    };
    loop.check = [&](const zel_test::KillRun& r) {
        next_start();
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        (saved ? there : absent) += 1;
        if (!r.killed) EXPECT_TRUE(saved);
        EXPECT_EQ(card_quantity("A"), saved ? 5 : 10);
        // The field, whatever its form, never says imported of a document that is not there.
        const std::map<int, std::string> before = fields();
        ASSERT_LE(before.size(), 1u);
        for (const auto& [run, v] : before)
            if (v.rfind("Zaimportowany", 0) == 0) EXPECT_TRUE(saved) << v;

        // The file run again: the document written once, the field telling which run did it.
        ASSERT_TRUE(run());
        ASSERT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(card_quantity("A"), 5);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 5}));
        EXPECT_EQ(zdjete_total(), 0);
        const std::map<int, std::string> after = fields();
        ASSERT_FALSE(after.empty());
        const std::string last = after.rbegin()->second;
        if (saved)
            EXPECT_EQ(last.rfind("Zaimportowany, poprzednio (" +
                                     std::to_string(after.rbegin()->first - 1) + ")|",
                                 0),
                      0u)
                << last << " / " << (before.empty() ? "-" : before.begin()->second);
        else
            EXPECT_EQ(last.rfind("Zaimportowany, przebieg: ", 0), 0u) << last;
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 3);
    EXPECT_GT(there, 1);
    EXPECT_GT(absent, 1);
}

}  // namespace
}  // namespace import_testing
