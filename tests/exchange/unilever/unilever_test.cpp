// The Unilever exporter's parameter file: read over its defaults from files of every length,
// written as sixteen lines, and kept through the settings screen driven by keys (the branch
// that wrote it, the parameter window, the refusal of empty lists).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "exchange/unilever/unilever.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace term = platform::term;
namespace db = platform::db;
namespace stdfs = std::filesystem;
using exchange::unilever::Params;

class UnileverFile : public export_test::ExportTest {
  protected:
    void write(const std::vector<std::string>& lines) {
        stdfs::create_directories(dir + "/UNILEVER");
        std::ofstream f(dir + "/UNILEVER/UNILEVER.PAR", std::ios::binary);
        for (const std::string& l : lines) f << l << "\r\n";
    }
    std::vector<std::string> lines() {
        return platform::fs::file2array(dir + "/UNILEVER/UNILEVER.PAR");
    }
};

const std::vector<std::string> kWritten = {"[Grupy]",
                                           "|    3|   12",
                                           "[Dokumenty]",
                                           " Fa  Fk ",
                                           "[Przedsiebiorstwo]",
                                           "0001",
                                           "[Zaklad]",
                                           "1",
                                           "[Cena sprzedazy]",
                                           "3",
                                           "[Wszystkie towary]",
                                           "tAK",
                                           "[NIP z kreskami]",
                                           "2",
                                           "[Kod hurtownika]",
                                           "HURT01    "};

}  // namespace

TEST_F(UnileverFile, TheReaderTakesTheValuesByLineOverTheDefaults) {
    Params p;
    // No file: the defaults.
    ASSERT_TRUE(exchange::unilever::czyt_plik(p));
    EXPECT_EQ(p.przeds, "   0");
    EXPECT_EQ(p.zaklad, "0");
    EXPECT_EQ(p.cena_sp, 1);
    // A whole file.
    write(kWritten);
    ASSERT_TRUE(exchange::unilever::czyt_plik(p));
    EXPECT_EQ(p.grupy, "|    3|   12");
    EXPECT_EQ(p.doki, " Fa  Fk ");
    EXPECT_EQ(p.przeds, "0001");
    EXPECT_EQ(p.zaklad, "1");
    EXPECT_EQ(p.cena_sp, 3);
    EXPECT_TRUE(p.wszystkie);
    EXPECT_EQ(p.plnip, 2);
    EXPECT_EQ(p.id_oddzial, "HURT01    ");
    // Ten lines: the last three values keep their defaults.
    write(std::vector<std::string>(kWritten.begin(), kWritten.begin() + 10));
    ASSERT_TRUE(exchange::unilever::czyt_plik(p));
    EXPECT_EQ(p.cena_sp, 3);
    EXPECT_FALSE(p.wszystkie);
    EXPECT_EQ(p.plnip, 1);
    EXPECT_EQ(p.id_oddzial, "");
    // A price that is no number of the three, or a tax-number mark out of range: said with
    // the file and the line, the default taken in its place, the other values read.
    const struct {
        size_t line;
        const char* value;
        const char* said;
    } bad[] = {
        {10, "abc", "linia 10: cena sprzedaży \"abc\""},
        {10, "7", "linia 10: cena sprzedaży \"7\""},
        {10, "1e1", "linia 10: cena sprzedaży \"1e1\""},
        {14, "9", "linia 14: znacznik NIP z kreskami \"9\""},
        {14, "-1", "linia 14: znacznik NIP z kreskami \"-1\""},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.value);
        std::vector<std::string> damaged = kWritten;
        damaged[b.line - 1] = b.value;
        write(damaged);
        std::string shown;
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_FALSE(exchange::unilever::czyt_plik(p));
        EXPECT_NE(shown.find("UNILEVER\\UNILEVER.PAR"), std::string::npos) << shown;
        EXPECT_NE(shown.find(b.said), std::string::npos) << shown;
        EXPECT_EQ(p.cena_sp, b.line == 10 ? 1 : 3);
        EXPECT_EQ(p.plnip, b.line == 14 ? 1 : 2);
        EXPECT_EQ(p.id_oddzial, "HURT01    ");
        EXPECT_EQ(keys().pending(), 0u);
    }
    // A file with no line: said, and the defaults.
    write({});
    keys().key(term::K_ENTER);
    EXPECT_FALSE(exchange::unilever::czyt_plik(p));
    EXPECT_EQ(p.grupy, "");
    EXPECT_EQ(p.przeds, "   0");
}

// A value line the screen's choosers could never have written (a list of another form, one
// past the ten thousand choices, a group or kind twice, a control byte, a wholesaler's code past
// its ten characters) is said with the file and its line, and that value keeps its default; the
// other values are read.
TEST_F(UnileverFile, AValueOfNoFormTheScreenWritesIsRefusedWithItsLine) {
    std::string groups, kinds;
    for (int i = 1; i <= 16667; ++i) groups += "|" + platform::padl(std::to_string(i), 5);
    const std::string letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (size_t i = 0; i < 10000; ++i)
        kinds += std::string(" ") + letters[i / 1296] + letters[i / 36 % 36] + letters[i % 36];
    const struct {
        size_t line;
        std::string value;
        const char* said;
    } bad[] = {
        {2, groups, "lista grup dłuższa niż 9999 pozycji."},
        {2, std::string(100000, 'x'), "lista grup nie ma postaci zapisywanej przez program."},
        {2, "|    3|   12|    3", "lista grup: \"    3\" powtórzone."},
        {4, std::string(" Fa \0Fk ", 8), "lista dokumentów: znak sterujący."},
        {4, kinds, "lista dokumentów dłuższa niż 9999 pozycji."},
        {4, " Fa Fk ", "lista dokumentów nie ma postaci zapisywanej przez program."},
        {16, std::string(300, 'H'), "kod hurtownika dłuższy niż 10 znaków."},
        {16, "HURT\x1b", "kod hurtownika: znak sterujący."},
        {6, "00\x01", "kod przedsiębiorstwa: znak sterujący."},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.said);
        std::vector<std::string> damaged = kWritten;
        damaged[b.line - 1] = b.value;
        write(damaged);
        std::string shown;
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        Params p;
        EXPECT_FALSE(exchange::unilever::czyt_plik(p));
        EXPECT_NE(shown.find("Plik UNILEVER\\UNILEVER.PAR, linia " + std::to_string(b.line) + ":"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find(b.said), std::string::npos) << shown;
        EXPECT_EQ(p.grupy, b.line == 2 ? "" : "|    3|   12");
        EXPECT_EQ(p.doki, b.line == 4 ? "" : " Fa  Fk ");
        EXPECT_EQ(p.przeds, b.line == 6 ? "   0" : "0001");
        EXPECT_EQ(p.id_oddzial, b.line == 16 ? "" : "HURT01    ");
        EXPECT_EQ(p.cena_sp, 3);
        EXPECT_EQ(keys().pending(), 0u);
    }
    // The longest lists the choosers make are read.
    std::vector<std::string> longest = kWritten;
    longest[1] = groups.substr(0, 9999 * 6);
    longest[3] = kinds.substr(0, 9999 * 4);
    write(longest);
    Params p;
    ASSERT_TRUE(exchange::unilever::czyt_plik(p));
    EXPECT_EQ(p.grupy.size(), 9999u * 6);
    EXPECT_EQ(p.doki.size(), 9999u * 4);
}

// The screen opened on a file of a group list of 100 000 characters says so and starts from no
// group; left with Esc it leaves the file as it was.
TEST_F(UnileverFile, TheScreenOnADamagedGroupListSaysItAndKeepsTheFile) {
    std::vector<std::string> damaged = kWritten;
    damaged[1] = std::string(100000, '|');
    write(damaged);
    platform::tk::pikedycja(false);
    std::string said;
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ESC);
    ASSERT_TRUE(exchange::unilever::par_unilever());
    EXPECT_NE(said.find("UNILEVER.PAR, linia 2:"), std::string::npos) << said;
    EXPECT_NE(said.find("lista grup nie ma postaci"), std::string::npos) << said;
    EXPECT_EQ(lines(), damaged);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(UnileverFile, TheScreenWritesTheChangedParametersStampedWithTheBranch) {
    write(kWritten);
    platform::tk::pikedycja(false);
    // Row 5 (the parameter window): the second price, the code ABC; then row 9 writes.
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().key(term::K_LEFT).key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN);
    keys().key(term::K_CTRL_Y).type("ABC").key(term::K_CTRL_W);
    std::string screen;
    keys().key(term::K_ENTER).action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    ASSERT_TRUE(exchange::unilever::par_unilever());
    EXPECT_NE(screen.find("Plik z parametrami został zapisany !"), std::string::npos) << screen;
    std::vector<std::string> want = kWritten;
    want[9] = "2";
    want[11] = "Tak";
    want[15] = "ABC       ";
    EXPECT_EQ(lines(), want);
}

TEST_F(UnileverFile, AFileOfAnotherBranchEmptiesTheListsAndIsNotWrittenWithoutThem) {
    std::vector<std::string> other = kWritten;
    other[7] = "2";
    write(other);
    platform::tk::pikedycja(false);
    std::string change, refused;
    keys().action([&] { change = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().action([&] { refused = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ESC);
    ASSERT_TRUE(exchange::unilever::par_unilever());
    EXPECT_NE(change.find("Uwaga. Zmiana zakładu eksportu !"), std::string::npos) << change;
    EXPECT_NE(refused.find("Nie wybrano żadnych dokumentów !"), std::string::npos) << refused;
    EXPECT_EQ(lines(), other);
}

// A file another enterprise, or another branch of this one, wrote: its lists are emptied; once
// groups and kinds are chosen again the write asks first and then stamps the file with the
// enterprise and branch now working, the other four values kept as read.
TEST_F(UnileverFile, AFileOfAnotherEnterpriseIsStampedWithThisOneWhenWritten) {
    if (!db::areas().find("GRUPY")) {
        ASSERT_TRUE(db::_open_set("GRUPY", ""));
    }
    {
        db::WorkArea& g = area("grupy");
        db::AreaGuard sel(g.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(g, "przeds", Value("0001"));
        db::put_field(g, "zaklad", Value("1"));
        db::put_field(g, "grupa", Value("    3"));
        db::put_field(g, "nazwa", Value("Lody"));
        db::_db_unlock(0);
    }
    for (const auto& [line, value] : {std::pair<size_t, const char*>{5, "0002"}, {7, "2"}}) {
        SCOPED_TRACE(value);
        std::vector<std::string> other = kWritten;
        other[line] = value;
        write(other);
        platform::tk::pikedycja(false);
        std::string asked;
        keys().key(term::K_ENTER);                               // the change of branch said
        keys().key(term::K_ENTER).key('+').key(term::K_ENTER);   // row 1: the group marked
        keys().key(term::K_ENTER).key(' ').key(term::K_CTRL_W);  // row 3: the first kind marked
        keys().key(term::K_DOWN).key(term::K_ENTER);             // row 9: the file written
        keys().action([&] { asked = term::screen_text(); }).key('T').key(term::K_ENTER);
        ASSERT_TRUE(exchange::unilever::par_unilever());
        EXPECT_NE(asked.find("Na pewno chcesz zapisać parametry?"), std::string::npos) << asked;
        const std::vector<std::string> got = lines();
        ASSERT_EQ(got.size(), 16u);
        EXPECT_EQ(got[1], "|    3");
        EXPECT_EQ(got[3].size(), 4u) << got[3];
        EXPECT_EQ(got[5], "0001");
        EXPECT_EQ(got[7], "1");
        EXPECT_EQ(std::vector<std::string>(got.begin() + 9, got.end()),
                  (std::vector<std::string>{"3", "[Wszystkie towary]", "Tak", "[NIP z kreskami]",
                                            "2", "[Kod hurtownika]", "HURT01    "}));
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The kinds offered are those of the enterprise and branch working now: a kind only another
// branch or another enterprise defines is not in the list, so marking the list's last kind
// marks one of this branch's own.
TEST_F(UnileverFile, TheKindsOfferedAreThoseOfThisBranch) {
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard sel(d.number());
        for (const auto& [przeds, zaklad, symbol] :
             {std::tuple<const char*, const char*, const char*>{"0001", "2", "Qx "},
              {"0002", "1", "Qy "}}) {
            ASSERT_TRUE(db::_appe_blan());
            db::put_field(d, "przeds", Value(przeds));
            db::put_field(d, "zaklad", Value(zaklad));
            db::put_field(d, "dokument", Value(symbol));
            db::put_field(d, "nazwa_dok", Value(std::string("Obcy ") + symbol));
            db::put_field(d, "oper_kier", Value("s"));
            db::put_field(d, "magazyn", Value("3"));
            db::_db_unlock(0);
        }
    }
    write(kWritten);
    platform::tk::pikedycja(false);
    std::string list;
    keys().key(term::K_DOWN).key(term::K_ENTER);  // row 3: the kinds
    keys().key(term::K_END).action([&] { list = term::screen_text(); }).key(' ');
    keys().key(term::K_CTRL_W);
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);  // row 9: written
    ASSERT_TRUE(exchange::unilever::par_unilever());
    EXPECT_EQ(list.find("Obcy"), std::string::npos) << list;
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[3].find("Q"), std::string::npos) << got[3];
    EXPECT_GT(got[3].size(), 8u) << got[3];  // Fa and Fk kept, one more of this branch marked
    EXPECT_EQ(keys().pending(), 0u);
}
