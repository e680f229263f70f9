// The Nestle settings: the restore putting wrong values back to their defaults, and the
// parameter form driven by keys as the operator fills it (first use, a data source chosen from
// the goods' additional-data definitions, Esc saving nothing).
#include <gtest/gtest.h>

#include "documents/settings_loaders.h"
#include "exchange/nestle/nestle.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/suite/settings.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace mv = platform::memvar;
namespace term = platform::term;

class NestleSettings : public export_test::ExportTest {
  protected:
    // The value the settings file holds, nil when it has none.
    Value saved(const char* name) {
        for (const auto& [n, v] : platform::read_memvars(
                 platform::fs::map_path(exchange::nestle::nestle_settings_file())))
            if (platform::same_ascii_nocase(n, mv::canonical(name))) return v;
        return Value();
    }
    // A memory file of the variables given, written as the program writes its own.
    void write_file(const std::string& file, const std::vector<std::pair<std::string, Value>>& vars,
                    const char* mask) {
        for (const auto& [n, v] : vars) mv::declare_public(n) = v;
        platform::suite::ensure_folder_of(file);
        ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(file), mask));
        mv::release_publics(mask);
    }
};

}  // namespace

TEST_F(NestleSettings, TheRestorePutsWrongValuesBackToTheirDefaults) {
    write_file(exchange::nestle::nestle_settings_file(),
               {{"nst_podglad", Value(7)},
                {"nst_polskie", Value("")},
                {"nst_fcat", Value("  ")},
                {"nst_kodnst", Value(5)},
                {"nst_wagnes", Value("")},
                {"nst_wagkons", Value("")},
                {"nst_przel", Value(3)},
                {"nst_kntukr", Value("T")},
                {"nst_grupy", Value("|    3")}},
               "nst_*");
    exchange::nestle::nestle_ini();
    EXPECT_EQ(mv::num("nst_podglad"), 2);
    EXPECT_EQ(mv::text("nst_polskie"), "ISOLATIN");
    EXPECT_EQ(mv::text("nst_fcat"), ".\\");
    EXPECT_EQ(mv::text("nst_kodnst"), "brak");
    // An empty weight reference stays empty; a good value is the file's.
    EXPECT_EQ(mv::text("nst_wagnes"), "");
    EXPECT_EQ(mv::text("nst_wagkons"), "");
    EXPECT_EQ(mv::text("nst_przel"), "brak");
    EXPECT_FALSE(mv::log("nst_kntukr", true));
    EXPECT_EQ(mv::text("nst_grupy"), "|    3");
    EXPECT_TRUE(mv::value("nst_datap").is_date());
    exchange::nestle::nestle_end();
    EXPECT_FALSE(mv::find("nst_grupy"));
}

TEST_F(NestleSettings, TheFormStoresTheChoicesAndEscStoresNothing) {
    platform::tk::pikedycja(false);
    write_file(exchange::settings_file("\\MD"),
               {{"md_ilosc", Value(2)},
                {"md_hash1", Value(5)},
                {"md_n1", Value("Kod Nestle")},
                {"md_hash2", Value(12)},
                {"md_n2", Value("Jednostka")}},
               "md_*");
    exchange::nestle::nestle_ini();
    // First use, accepted at once: the folder ".\" and every data source "brak".
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_CTRL_W);
    exchange::nestle::par_nst_0();
    ASSERT_TRUE(saved("nst_fcat").is_char()) << shown;
    EXPECT_EQ(saved("nst_fcat").str(), ".\\");
    for (const char* n : {"nst_kodnst", "nst_jmnst", "nst_wagkons", "nst_wagnes", "nst_przel"})
        EXPECT_EQ(saved(n).str(), "brak") << n;
    EXPECT_EQ(saved("nst_polskie").str(), "ISOLATIN");
    EXPECT_EQ(saved("nst_podglad").num(), 2);
    // The folder typed without its backslash, the display "always", Windows letters, the second
    // definition as the EAN code and the gross prices.
    keys().key(term::K_CTRL_Y).type(out).key(term::K_ENTER);
    keys().key(term::K_SPACE).key(term::K_DOWN);
    keys().key(term::K_SPACE).key(term::K_DOWN);
    keys().key(term::K_SPACE).key(term::K_SPACE).key(term::K_DOWN);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_SPACE).key(term::K_CTRL_W);
    exchange::nestle::par_nst_0();
    EXPECT_EQ(saved("nst_fcat").str(), out + "\\");
    EXPECT_EQ(saved("nst_podglad").num(), 3);
    EXPECT_EQ(saved("nst_polskie").str(), "CP1250");
    EXPECT_EQ(saved("nst_kodnst").str(), "  12");
    EXPECT_EQ(saved("nst_jmnst").str(), "brak");
    EXPECT_TRUE(saved("nst_cenbru").as_log(false));
    // Esc after a change: neither the variables nor the file change.
    keys().key(term::K_DOWN).key(term::K_SPACE).key(term::K_ESC);
    exchange::nestle::par_nst_0();
    EXPECT_EQ(mv::num("nst_podglad"), 3);
    EXPECT_EQ(saved("nst_podglad").num(), 3);
}

// Every field of the form stays inside its window (columns 4 to 75): the right frame stands on
// every row, the data-source choices of 36 characters included.
TEST_F(NestleSettings, EveryFieldStaysInsideTheWindow) {
    write_file(
        exchange::settings_file("\\MD"),
        {{"md_ilosc", Value(1)}, {"md_hash1", Value(5)}, {"md_n1", Value(std::string(30, 'N'))}},
        "md_*");
    exchange::nestle::nestle_ini();
    std::vector<std::string> rights, lefts;
    keys().action([&] {
        for (int row = 6; row <= 16; ++row) {
            rights.push_back(term::text_at(row, 75, 1));
            lefts.push_back(term::text_at(row, 4, 1));
        }
    });
    keys().key(term::K_ESC);
    exchange::nestle::par_nst_0();
    ASSERT_EQ(rights.size(), 11u);
    for (size_t i = 0; i < rights.size(); ++i) {
        EXPECT_EQ(rights[i], lefts[i]) << "row " << i + 6;
        EXPECT_NE(rights[i], " ") << "row " << i + 6;
    }
}

// The kinds' item of the settings menu starts from the kinds chosen before: accepted at once,
// they are saved as they were; the menu's last item saves the set.
TEST_F(NestleSettings, TheKindsChosenBeforeStandMarkedInTheKindsList) {
    write_file(exchange::nestle::nestle_settings_file(), {{"nst_doki", Value(" Fa  Fk ")}},
               "nst_*");
    std::string shown;
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().action([&] { shown = term::screen_text(); }).key(term::K_CTRL_W);
    keys().key(term::K_ENTER).type("T");
    ASSERT_TRUE(exchange::nestle::par_nst());
    EXPECT_NE(shown.find("* Fa"), std::string::npos) << shown;
    EXPECT_EQ(saved("nst_doki").str(), " Fa  Fk ");
    EXPECT_FALSE(mv::find("nst_doki"));
}

// The display choice is a position of its list: a fraction in the file is none and reads as the
// default, as the form shows it; a whole choice in range is the file's.
TEST_F(NestleSettings, AFractionalDisplayChoiceIsTheDefault) {
    for (const auto& [stored, read] :
         std::vector<std::pair<double, double>>{{2.5, 2}, {1.5, 2}, {0.5, 2}, {3, 3}, {1, 1}}) {
        write_file(exchange::nestle::nestle_settings_file(), {{"nst_podglad", Value(stored)}},
                   "nst_*");
        exchange::nestle::nestle_ini();
        EXPECT_EQ(mv::num("nst_podglad"), read) << stored;
        exchange::nestle::nestle_end();
    }
}
