// The stock reports printed to a file as the operator does it: each report proposes its own
// title as the file's name in the device window and writes the report there; run again, the
// window asks before replacing that file, and "Nie" with Esc leaves it as it was while "Tak"
// replaces it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/gen_coldef.h"
#include "tests/stock/reports/report_fixture.h"

namespace report_testing {
namespace {

namespace term = platform::term;
namespace tk = platform::tk;

class ReportFileNames : public PrintedReports {
  protected:
    void SetUp() override {
        PrintedReports::SetUp();
        set("pik_data", Value(make_date(2024, 3, 31)));
        set("sp_il_jm", Value(1));
        set("sp_minim", Value(false));
        mark_kind("Pz ", {{"oper_kier", "z"}, {"magazyn", "3"}, {"vat", "0"}});
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}});
        march();
    }
    // The generator's columns of a report kept as chosen: the first `shown` columns of `count`.
    static void columns(const char* ext, int count, int shown) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += platform::padl(std::to_string(i < shown ? i + 1 : 0), 3);
        tk::GenSettings g;
        g.columns = s;
        g.order = 1;
        ASSERT_TRUE(tk::save_settings("GENERUJ", ext, g));
    }
    std::string text_of(const std::string& name) {
        std::string s;
        platform::fs::readfile(dir + "/" + name, s);
        return s;
    }
    // The file's text with the time of printing in its heading blanked, so that two runs a
    // second apart compare equal.
    std::string text_without_time(const std::string& name) {
        std::string s = text_of(name);
        const std::string label = "godz: ";
        const size_t at = s.find(label);
        if (at != std::string::npos && at + label.size() + 8 <= s.size())
            s.replace(at + label.size(), 8, "--:--:--");
        return s;
    }
};

// One report: the keys up to its device window, the run, the keys after the window, the file
// name it proposes and a text of its title the file holds.
struct Report {
    const char* name;
    std::function<void(platform::term::VirtualBackend&)> before;
    std::function<void()> run;
    std::function<void(platform::term::VirtualBackend&)> after;
    std::string file;
    std::string title;
};

TEST_F(ReportFileNames, EachReportProposesItsTitleAndAsksBeforeReplacingIt) {
    columns(".sal", 19, 4);
    columns(".som", 15, 4);
    const auto none = [](term::VirtualBackend&) {};
    const std::vector<Report> reports = {
        {"G_STAN", [](term::VirtualBackend& k) { k.key(term::K_ESC).key(term::K_F10); },
         [] { platform::expr::call("G_STAN"); }, none,
         "STAN_MAGAZYNOWY_NA_WSZYSTKICH_MAGAZYNACH.TXT",
         "Stan magazynowy na wszystkich magazynach."},
        {"G_MIESIAC",
         [](term::VirtualBackend& k) {
             k.key(term::K_ENTER).key(term::K_ENTER).key(term::K_F10);  // March to March
         },
         [] { platform::expr::call("G_MIESIAC", {Value(true)}); }, none,
         "PRZYCHODY_DLA_PRZEDMIOTOW_OBROTU.TXT", "Przychody dla przedmiot"},
        {"DR_NIEDOB", none, [] { platform::expr::call("DR_NIEDOB"); }, none,
         "NIEDOBOR_TOWAROW_W_MAGAZYNACH.TXT", "Wydruk niedoboru towar"},
        {"ZEST_STA", [](term::VirtualBackend& k) { k.key(term::K_END).key(term::K_ENTER); },
         [] { stock::zest_sta(); }, [](term::VirtualBackend& k) { k.key(term::K_ESC); },
         // the date the screen proposes: the last document's of the work month
         "ZESTAWIENIE_STANOW_MAGAZYNOWYCH_NA_DZIEN_25_03_2024.TXT", "MAGAZYNOWYCH na dzie"},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.name);
        const std::string path = dir + "/" + r.file;
        ASSERT_FALSE(std::filesystem::exists(path));
        // First: the title proposed, Enter takes it, the report is written under it.
        std::string seen;
        r.before(keys());
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys().action([&] { seen = term::screen_text(); }).key(term::K_ENTER);
        r.after(keys());
        r.run();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(seen.find("Nazwa pliku: " + r.file), std::string::npos) << seen;
        const std::string first = text_without_time(r.file);
        EXPECT_NE(first.find(r.title), std::string::npos) << first;
        // Again, with the file there: "Nie", then Esc to the name asked again: nothing is
        // printed and the file stays as it was.
        ASSERT_TRUE(platform::fs::write_file_atomic(path, "poprzedni wydruk"));
        std::string asked;
        r.before(keys());
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);
        keys().action([&] { asked = term::screen_text(); }).key('N').key(term::K_ESC);
        r.after(keys());
        r.run();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(asked.find("Plik " + r.file), std::string::npos) << asked;
        EXPECT_NE(asked.find("Zastąpić istniejący plik?"), std::string::npos) << asked;
        EXPECT_EQ(text_of(r.file), "poprzedni wydruk");
        // "Tak": the report replaces the file.
        r.before(keys());
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);
        keys().key('T');
        r.after(keys());
        r.run();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(text_without_time(r.file), first);
    }
}

}  // namespace
}  // namespace report_testing
