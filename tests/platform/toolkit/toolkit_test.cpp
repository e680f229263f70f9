#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/default_keys.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "tests/platform/fs/tmpdir.h"
#include "tests/support/folder_tree.h"

using namespace platform;
using namespace platform::term;
using namespace platform::tk;

namespace {

class Toolkit : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        k_zmien_palete();
        k_set_zestaw(Value(32));
        vb = &install_virtual();
    }
    std::string whole() { return savescreen(0, 0, maxrow(), maxcol()); }
    VirtualBackend* vb = nullptr;
};

// A message or a question of more lines than the screen holds keeps its frame and its buttons:
// the first lines, "...", and the last one (the question) are shown, none over another.
TEST_F(Toolkit, AWindowOfMoreLinesThanTheScreenHoldsKeepsItsFrameAndButtons) {
    Value lines = Value::array();
    for (int i = 1; i <= 30; ++i) lines.arr().push_back(Value("Wiersz " + std::to_string(i)));
    for (bool question : {true, false}) {
        SCOPED_TRACE(question ? "question" : "message");
        layout::watch(true);
        std::string shown;
        vb->action([&] { shown = screen_text(); }).key('N');
        if (question) {
            EXPECT_FALSE(decyzja(true, Value("Pytanie na koniec?"), 0, 0, lines));
        } else
            kom3(lines, 0, 0, 0);
        EXPECT_EQ(layout::take_overlaps(), std::vector<std::string>{});
        layout::watch(false);
        EXPECT_NE(shown.find("Wiersz 1 "), std::string::npos) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        EXPECT_NE(shown.find(question ? "Pytanie na koniec?" : "Wiersz 30"), std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("Wiersz 25"), std::string::npos) << shown;
        if (question) {
            EXPECT_NE(shown.find(" Tak "), std::string::npos) << shown;
        }
    }
}

TEST_F(Toolkit, WindowOpenedAndClosedLeavesTheScreenAsItWas) {
    put_text(3, 3, "under", 0x1E);
    devpos(7, 9);
    std::string before = whole();
    Value w = _rozwin(-2, 2, 1, 10, 40, "Parametry ogo`lne", Value(38));
    EXPECT_FALSE(whole() == before);
    EXPECT_NE(screen_lines()[2].find("Parametry ogólne"), std::string::npos);
    EXPECT_EQ(text_at(2, 1, 1), "╔");
    EXPECT_EQ(text_at(10, 40, 1), "╝");
    zwin(w);
    EXPECT_TRUE(whole() == before);
    EXPECT_EQ(row(), 7);
    EXPECT_EQ(col(), 9);
    zwin(Value("not a window"));  // harmless
    EXPECT_TRUE(whole() == before);
}

TEST_F(Toolkit, NestedWindowsComeBackInOrder) {
    std::string s0 = whole();
    Value a = _rozwin(-2, 2, 2, 12, 50, "A", Value(38));
    std::string s1 = whole();
    Value b = _rozwin(1, 6, 20, 16, 70, "B", Value(36));
    std::string s2 = whole();
    Value c = kom4(Value("Trwa praca ..."));
    EXPECT_FALSE(whole() == s2);
    zwin(c);
    EXPECT_TRUE(whole() == s2);
    zwin(b);
    EXPECT_TRUE(whole() == s1);
    zwin(a);
    EXPECT_TRUE(whole() == s0);
}

TEST_F(Toolkit, FramesFollowTheGraphicsSetting) {
    EXPECT_EQ(unichr(24), "\x18");
    EXPECT_EQ(unichr(27), "\x1B");
    EXPECT_EQ(kody_ramek("*"), "\xFE");
    EXPECT_EQ(frame_chars(1).substr(0, 2), "\xDA\xC4");
    // Scroll arrows of a list of 10 rows on lines 3..6, row 5 on line 1: rows above and below.
    strzalki(10, 4, 5, 1, 2, 40);
    EXPECT_EQ(text_at(3, 40, 1) + text_at(6, 40, 1), "↑↓");
    strzalki(10, 4, 2, 1, 2, 40);  // the first row shown: no up arrow
    EXPECT_EQ(text_at(3, 40, 1) + text_at(6, 40, 1), " ↓");
    strzalki(10, 4, 10, 3, 2, 40);  // the last row shown: no down arrow
    EXPECT_EQ(text_at(3, 40, 1) + text_at(6, 40, 1), "↑ ");
}

TEST_F(Toolkit, MessageWaitsForAKeyAndGivesTheScreenBack) {
    std::string before = whole();
    std::string shown;
    vb->action([&] { shown = screen_text(); }).key('x');
    EXPECT_EQ(kom3(Value::array({Value("Pierwszy znak skro`tu"), Value("nie mox`e byc` spacja`!")}),
                   0, 0, 3),
              'x');
    EXPECT_NE(shown.find("Pierwszy znak skrótu"), std::string::npos);
    EXPECT_NE(shown.find("nie może być spacją!"), std::string::npos);
    EXPECT_TRUE(whole() == before);
    // The printable key that closed the timed message is the next key read.
    EXPECT_EQ(inkey(), 'x');
    // With a time limit and no key the message closes by itself.
    EXPECT_EQ(kom3(Value("chwila"), 0, 0, 1), 0);
    EXPECT_TRUE(whole() == before);
}

// Whatever key closes a timed message is read again after it, Enter and Esc excepted: Ins
// pressed over the message still adds, F2 still opens its list.
TEST_F(Toolkit, TheKeyThatClosesATimedMessageIsReadAgainButEnterAndEsc) {
    const struct {
        int key;
        bool again;
    } cases[] = {{'7', true},    {K_INS, true},    {K_F2, true},     {K_DEL, true},
                 {K_DOWN, true}, {K_CTRL_W, true}, {K_ENTER, false}, {K_ESC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        vb->key(c.key).key('z');
        EXPECT_EQ(kom3(Value("Ustawiono szukanie"), 0, 0, 3), c.key);
        EXPECT_EQ(inkey(), c.again ? c.key : 'z');
        if (c.again) {
            EXPECT_EQ(inkey(), 'z');
        }
    }
    // A message without a time limit never gives its key back.
    vb->key(K_INS).key('z');
    EXPECT_EQ(kom3(Value("Bez limitu"), 0, 0, 0), K_INS);
    EXPECT_EQ(inkey(), 'z');
}

// A key-help line of twelve entries "Alt+F<n>-Czynność <n>", much wider than the screen.
std::string twelve_keys_help() {
    std::string help;
    for (int i = 1; i <= 12; ++i) {
        if (i > 1) help += ',';
        help.append("Alt+F")
            .append(std::to_string(i))
            .append("-Czynnos`c` ")
            .append(std::to_string(i));
    }
    return help;
}

// Ctrl+F1 (and F1) where nothing else takes it shows the whole key-help line of the window,
// however much wider than the screen it is, and the read goes on after the window.
TEST_F(Toolkit, InformationKeyShowsTheWholeKeyHelpLine) {
    statline(twelve_keys_help());
    for (int key : {K_CTRL_F1, K_F1}) {
        SCOPED_TRACE(key);
        std::string shown;
        vb->key(key).action([&] { shown = screen_text(); }).key(K_ESC).key('x');
        EXPECT_EQ(e_inkey(0), 'x');
        EXPECT_NE(shown.find("Klawisze tego okna:"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Alt+F12-Czynność 12"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Alt+F1-Czynność 1,"), std::string::npos) << shown;
    }
    // A routine that reads F1 itself gets it.
    DefaultKeyOff f1(K_F1);
    vb->key(K_F1);
    EXPECT_EQ(e_inkey(0), K_F1);
    statline(-1);
}

// A key-help line wider than the screen, or given in several lines, is shown a page at a time
// on the bottom row, each page whole entries, and the pages come in turn: every key of it is
// seen at some time.
TEST_F(Toolkit, AWideKeyHelpLineIsShownAPageAtATime) {
    auto bottom = [] { return rtrim(text_at(24, 0, 80)); };
    statline(twelve_keys_help());
    ASSERT_EQ(statline_pages().size(), 3u);
    std::string seen;
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(statline_page(), p);
        const std::string row = bottom();
        EXPECT_LE(row.size(), 80u + 12u);  // the Polish letters take two bytes each
        EXPECT_NE(row.back(), '-') << row;
        seen += row;
        next_statline_page();
    }
    EXPECT_EQ(statline_page(), 0u);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(seen.find("Alt+F" + std::to_string(i) + "-Czynność " + std::to_string(i)),
                  std::string::npos)
            << i;
    // Lines given by the caller are pages of their own, each shown as given.
    statline("F4-Edytuj,F6-Wydruk,\nPlus-Zaznaczanie\nEsc-Koniec");
    EXPECT_EQ(statline_pages(),
              (std::vector<std::string>{"F4-Edytuj,F6-Wydruk,", "Plus-Zaznaczanie", "Esc-Koniec"}));
    EXPECT_EQ(bottom(), "F4-Edytuj,F6-Wydruk,");
    next_statline_page();
    EXPECT_EQ(bottom(), "Plus-Zaznaczanie");
    // A line that fits is one page, and the line before comes back whole.
    statline(-1);
    statline(-1);
    statline("Esc-Koniec");
    EXPECT_EQ(statline_pages().size(), 1u);
    statline(-1);
}

TEST_F(Toolkit, QuestionAnsweredByKeys) {
    struct Case {
        bool preset;
        std::vector<int> keys;
        bool answer;
        int last;
    } cases[] = {
        {false, {K_ENTER}, false, K_ENTER},
        {true, {K_ENTER}, true, K_ENTER},
        {false, {K_LEFT, K_ENTER}, true, K_ENTER},
        {false, {K_TAB, K_ENTER}, true, K_ENTER},
        {true, {'n'}, false, 'n'},
        {false, {'T'}, true, 'T'},
        {true, {K_ESC}, false, K_ESC},
    };
    std::string before = whole();
    for (const Case& c : cases) {
        for (int k : c.keys) vb->key(k);
        std::string shown;
        vb->action([] {});
        bool r = decyzja(c.preset, Value("Czy jestes` pewien ?"), 0, 0,
                         Value::array({Value("Sprawdz` konsekwencje")}));
        EXPECT_EQ(r, c.answer);
        EXPECT_EQ(lastkey(), c.last);
        EXPECT_TRUE(whole() == before);
    }
    std::string shown;
    vb->action([&] { shown = screen_text(); }).key(K_ESC);
    decyzja(false, Value("Czy jestes` pewien ?"));
    EXPECT_NE(shown.find("Czy jesteś pewien ?"), std::string::npos);
    EXPECT_NE(shown.find(" Tak "), std::string::npos);
}

TEST_F(Toolkit, ChoiceBoxAndPickList) {
    vb->keys({K_RIGHT, K_ENTER});
    EXPECT_EQ(_alert(Value("Co dalej?"),
                     Value::array({Value("Drukuj"), Value("Zapisz"), Value("Anuluj")}), 1),
              2);
    vb->key('a');
    EXPECT_EQ(_alert(Value("Co dalej?"),
                     Value::array({Value("Drukuj"), Value("Zapisz"), Value("Anuluj")}), 1),
              3);
    vb->key(K_ESC);
    EXPECT_EQ(_alert(Value("?"), Value::array({Value("Tak")}), 1), 0);

    std::string before = whole();
    std::vector<std::string> rows = {"Jeden", "Dwa", "Trzy", "Cztery"};
    MenuOptions o;
    o.selectable = {true, false, true, true};
    vb->keys({K_DOWN, K_ENTER});  // the second row cannot be chosen: Down goes to the third
    EXPECT_EQ(menu(rows, o), 3);
    EXPECT_TRUE(whole() == before);
    vb->keys({'c', K_ENTER});
    EXPECT_EQ(menu(rows, o), 4);
    vb->keys({K_DOWN, K_ESC});
    EXPECT_EQ(menu(rows, o), 0);
    EXPECT_EQ(lastkey(), K_ESC);
    // An extra key ends the list with the current row; a kept list stays until ZWIN.
    Value kept;
    o.keep = &kept;
    o.extra_keys = {K_CTRL_W};
    vb->keys({K_END, K_CTRL_W});
    EXPECT_EQ(menu(rows, o), 4);
    EXPECT_EQ(lastkey(), K_CTRL_W);
    EXPECT_FALSE(whole() == before);
    zwin(kept);
    EXPECT_TRUE(whole() == before);
}

// Letters typed one after another in a pick list seek the row that begins with all of them; a
// letter no row continues leaves the cursor, the same letter again steps to the next such row.
TEST_F(Toolkit, LettersTypedInAPickListSeekTheRowBeginningWithThem) {
    const std::vector<std::string> rows = {"  Ru   Rachunek",   "  Ww   Wydanie",
                                           "  Zd   Zwrot",      "  Zm   Zamowienie",
                                           "  Zs   Zamowienie", "  Zz   Zamowienie"};
    struct Case {
        std::string typed;
        int chosen;
    } cases[] = {
        {"Zm", 4}, {"zs", 5}, {"Z", 3}, {"ZZ", 4}, {"ZZZ", 5}, {"Rw", 1},
        {"RwW", 2}, {"Zx", 3}, {"W", 2}, {"Zmx", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        for (char ch : c.typed) vb->key(static_cast<unsigned char>(ch));
        vb->key(K_ENTER);
        EXPECT_EQ(menu(rows, MenuOptions{}), c.chosen);
    }
}

TEST_F(Toolkit, KeyHelpLineIsAStack) {
    statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    EXPECT_NE(screen_lines()[24].find("Enter-Potwierdzenie,Esc-Rezygnacja"), std::string::npos);
    Value saved = savestatline();
    statline("F2-Lista," + unichr(24) + unichr(25) + "-Wybo`r pozycji");
    EXPECT_NE(screen_lines()[24].find("F2-Lista,↑↓-Wybór pozycji"), std::string::npos);
    statline("x");
    reststatline(saved);
    EXPECT_EQ(current_statline(), "Enter-Potwierdzenie,Esc-Rezygnacja");
    {
        StatlineGuard g("Esc-Koniec");
        EXPECT_EQ(current_statline(), "Esc-Koniec");
    }
    EXPECT_EQ(current_statline(), "Enter-Potwierdzenie,Esc-Rezygnacja");
    statline(-1);
    EXPECT_EQ(current_statline(), "");
}

TEST_F(Toolkit, ColourSetGuardGivesTheSetBackOnEveryExit) {
    k_set_zestaw(Value(35));
    try {
        ColourSetGuard g(Value(38));
        EXPECT_EQ(current_set(), 38);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(current_set(), 35);
}

}  // namespace

namespace {

// The tables layer's wording becomes a Polish line naming the file and its folder as the
// operator knows them, never the machine's path.
TEST(TableMessages, PolishTextNamingTheFileAndItsFolder) {
    const std::string dir = ::testing::TempDir() + "zel_table_msg_" + std::to_string(::getpid());
    const std::string data = dir + "/P0001";
    std::filesystem::create_directories(data + "/KSEF_XML");
    const std::string present = data + "/Stan_Mag.dbf";
    std::ofstream(present) << "x";
    std::ofstream(dir + "/Zaklad.dbf") << "x";
    std::ofstream(data + "/KSEF_XML/Doki_Imp.dbf") << "x";
    // A folder outside the configuration folder is named under its drive.
    const std::string drive = dir + "_drive_d";
    std::filesystem::create_directories(drive + "/Import");
    std::ofstream(drive + "/Import/Faktury.dbf") << "x";
    const fs_test::EnvVar drive_d("ZEL_DRIVE_D", drive);
    tk::set_configuration_folder([&] { return dir + "/"; });
    struct Case {
        std::string error, want;
    } cases[] = {
        {present + ": table held exclusively by another station",
         "Plik STAN_MAG.DBF w katalogu danych P0001 jest ux`ywany przez inna` stacje`, "
         "spro`buj po`z`niej."},
        {present + ": table in use by another station (exclusive use refused)",
         "Plik STAN_MAG.DBF w katalogu danych P0001 jest ux`ywany przez inna` stacje`, "
         "spro`buj po`z`niej."},
        {data + "/JM.dbf: table not found", "Brak pliku JM.DBF w katalogu danych P0001."},
        {present + ": not a table (version byte 0x78)",
         "Plik STAN_MAG.DBF w katalogu danych P0001 jest uszkodzony lub niedoste`pny."},
        {dir + "/./Zaklad.dbf: table damaged: the file holds 3 of the 4 records its header counts",
         "Plik ZAKLAD.DBF w katalogu konfiguracji jest uszkodzony lub niedoste`pny."},
        {data + "/KSEF_XML/../KSEF_XML/Doki_Imp.dbf: not a table (version byte 0x78)",
         "Plik DOKI_IMP.DBF w katalogu danych P0001\\KSEF_XML jest uszkodzony lub "
         "niedoste`pny."},
        {drive + "/Import/Faktury.dbf: not a table (version byte 0x78)",
         "Plik FAKTURY.DBF w katalogu D:\\Import jest uszkodzony lub niedoste`pny."},
        {present + ": write failed: No space left on device",
         "Bl`a`d odczytu lub zapisu pliku STAN_MAG.DBF w katalogu danych P0001."},
        {present + ": tag NR: key expression \"PRZEDS+ZAKLAD\" cannot be evaluated for the "
                   "table (ZAKLAD: variable does not exist)",
         "Indeks STAN_MAG.DBF w katalogu danych P0001: wyrax`enie klucza NR nie pasuje do "
         "tabeli."},
        {"something odd", "Bl`a`d bazy danych."},
    };
    for (const Case& c : cases) EXPECT_EQ(tk::table_failure_text(c.error), c.want) << c.error;
    tk::set_configuration_folder({});
    zel_test::remove_tree(dir);
    zel_test::remove_tree(drive);
}

// Whatever a routine raises, the operator reads Polish and no routine's name: a part of the
// program not built yet says so, a routine's Polish wording stays, anything else is a failure
// of the program whose own wording goes to the event log.
TEST(TableMessages, AnyFailureReadsInPolishWithoutARoutineName) {
    const std::string not_yet = "Ta czynnos`c` nie jest jeszcze doste`pna w programie.";
    const std::string failure =
        "Wysta`pil` bl`a`d programu; jego opis zapisano w dzienniku zdarzen`.";
    auto text_of = [](auto raise) -> std::string {
        try {
            raise();
        } catch (const std::exception& e) {
            return tk::failure_text(e);
        }
        return "";
    };
    EXPECT_EQ(text_of([] { platform::not_built("KSEF_RAP_FA"); }), not_yet);
    EXPECT_EQ(text_of([] {
                  throw platform::RuntimeError(
                      "PAR_MAG", "poprzednia zmiana rejestru nie zostal`a dokon`czona");
              }),
              "poprzednia zmiana rejestru nie zostal`a dokon`czona");
    EXPECT_EQ(text_of([] {
                  throw platform::RuntimeError("SHKOPAK",
                                               "the packaging balances are not built yet");
              }),
              not_yet);
    EXPECT_EQ(text_of([] { throw std::runtime_error("cannot open the table: Permission denied"); }),
              failure);
}

// The texts the program hands to its message windows, questions, key-help lines, labels and
// window titles, in every source of the program: each with the file it stands in.
std::vector<std::pair<std::string, std::string>> message_texts(
    std::initializer_list<std::string_view> routines) {
    const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
    std::vector<std::pair<std::string, std::string>> out;
    const std::filesystem::path root(ZEL_SOURCE_DIR);
    // The build folders, where other tests make and remove files meanwhile, are not entered.
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        const std::string path = entry.path().string();
        const std::string rel = path.substr(root.string().size());
        const bool skipped = rel.starts_with("/tests") || rel.starts_with("/bench") ||
                             rel.starts_with("/build") || rel.starts_with("/.") ||
                             rel.starts_with("/demo");
        if (skipped && it.depth() == 0 && entry.is_directory()) it.disable_recursion_pending();
        if (entry.path().extension() != ".cpp" || skipped) continue;
        std::ifstream in(path);
        const std::string src((std::istreambuf_iterator<char>(in)), {});
        for (std::string_view name : routines) {
            for (size_t hit = src.find(name); hit != std::string::npos;
                 hit = src.find(name, hit + 1)) {
                // The name called, not a part of a longer name.
                if (hit > 0 &&
                    (std::isalnum(static_cast<unsigned char>(src[hit - 1])) || src[hit - 1] == '_'))
                    continue;
                size_t at = hit + name.size();
                while (at < src.size() && src[at] == ' ') ++at;
                if (at >= src.size() || src[at] != '(') continue;
                // The call's arguments, up to its closing bracket.
                const size_t from = ++at;
                for (int depth = 1; at < src.size() && depth > 0; ++at) {
                    if (src[at] == '(') ++depth;
                    if (src[at] == ')') --depth;
                }
                const std::string args = src.substr(from, at - from);
                for (auto l = std::sregex_iterator(args.begin(), args.end(), literal);
                     l != std::sregex_iterator(); ++l)
                    out.emplace_back(rel, (*l)[1]);
            }
        }
    }
    return out;
}

// The texts the program hands to its message windows, questions and key-help lines are its own
// Polish: no English words and no routine name in front ("NAME: ..."), in any source of the
// program.
TEST(TableMessages, MessageTextsOfTheProgramAreNeitherEnglishNorNamedAfterARoutine) {
    const std::regex english(
        R"(\b(the|not|cannot|is|are|file|error|failed|built|yet|open|table|missing|unknown|)"
        R"(invalid|permission|denied|while|with|from|which|should|must|please)\b)",
        std::regex::icase);
    const std::regex routine(R"(^[A-Z][A-Z0-9_]{2,}(\(\))?:)");
    std::vector<std::string> found;
    for (const auto& [file, text] :
         message_texts({"kom3", "kom4", "kom5", "decyzja", "_alert", "statline"}))
        if (std::regex_search(text, english) || std::regex_search(text, routine))
            found.push_back(file + ": \"" + text + "\"");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The program's texts keep their Polish letters (written with the backtick after the letter):
// words a user reads often, and the ones found written without them, never stand there bare.
TEST(TableMessages, MessageTextsOfTheProgramKeepTheirPolishLetters) {
    const std::regex bare(
        R"((^|[^A-Za-z`])(wyslan\w*|korygujac\w*|gotowk\w*|gotka|zarowk\w*|czesci|uzywan\w*|)"
        R"(roznic\w*|dostepu|rowne|rozne|wieksz\w*|wydrukow|zewnetrzn\w*|blad|bledn\w*|wartosc|)"
        R"(ilosc|towarow|dokumentow|zapisac|uprawnien|mozna|moze|nalezy|prosze|sprzedazy|zakladu|)"
        R"(przedsiebiorstw\w*|kontrahentow|platnosc\w*|rowniez|juz|sie|usunac|zmienic|wprowadz|)"
        R"(niz|byc|ktor\w*|pozniej|zadn\w*)([^A-Za-z`]|$))",
        std::regex::icase);
    // A lone word is a name (a field, an alias, a key of a settings file), not a text.
    const std::regex field_name("^[A-Za-z_0-9]+$");
    std::vector<std::string> found;
    for (const auto& [file, text] : message_texts({"kom3", "kom4", "kom5", "decyzja", "_alert",
                                                   "statline", "label", "devout", "_rozwin"}))
        if (!std::regex_match(text, field_name) && std::regex_search(text, bare))
            found.push_back(file + ": \"" + text + "\"");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace

namespace {

// A title bar written over a window's top line keeps the frame where its text is blank, and a
// window's title padded with blanks is centred without them: the frame stays whole.
TEST_F(Toolkit, TitleBarsKeepTheirFrame) {
    Value w = _rozwin(-2, 0, 0, 10, 79, "", Value(32));
    frame_top_text(0, 0, "     Lista  towarow   ", term::k_set_kolor(0, Value(32), 11), 0, 79);
    frame_top_text(0, 74, "      ", term::k_set_kolor(0, Value(32), 11), 0, 79);
    EXPECT_EQ(text_at(0, 0, 22), "╔════Lista  towarow═══");
    EXPECT_EQ(text_at(0, 74, 6), "═════╗");
    zwin(w);
    Value t = _rozwin(-2, 2, 10, 8, 50, "   Zestawienie   ", Value(38));
    EXPECT_EQ(text_at(2, 10, 1), "╔");
    EXPECT_EQ(text_at(2, 23, 4), "═ Ze") << screen_lines()[2];
    EXPECT_EQ(text_at(2, 36, 2), " ═") << screen_lines()[2];
    zwin(t);
}

// Scroll marks on a frame: where no mark is due the frame shows again, never a blank.
TEST_F(Toolkit, ScrollMarksGiveTheFrameBack) {
    Value w = _rozwin(-2, 2, 10, 12, 50, "Lista", Value(38));
    auto right_side = [] { return text_at(3, 50, 1) + text_at(11, 50, 1); };
    const std::string frame = right_side();
    ASSERT_EQ(frame, "║║");
    strzalki(20, 9, 8, 3, 2, 50);  // rows above and below: both marks
    EXPECT_NE(text_at(3, 50, 1), "║");
    EXPECT_NE(text_at(11, 50, 1), "║");
    strzalki(20, 9, 1, 0, 2, 50);  // at the top: the up mark goes
    EXPECT_EQ(text_at(3, 50, 1), "║");
    EXPECT_NE(text_at(11, 50, 1), "║");
    strzalki(9, 9, 1, 0, 2, 50);  // everything shown: no marks
    EXPECT_EQ(right_side(), frame);
    strzalki(9, 9, 1, 0, 2, 50);  // again: nothing is blanked
    EXPECT_EQ(right_side(), frame);
    zwin(w);

    // A list longer than the screen: its top frame is whole again after going back up.
    std::vector<std::string> rows;
    for (int i = 1; i <= 40; ++i) rows.push_back("Pozycja " + std::to_string(i));
    MenuOptions o;
    o.top = 1;
    o.left = 5;
    std::string first, scrolled, back;
    vb->action([&] { first = text_at(1, 0, maxcol() + 1); });
    vb->key(K_END).action([&] { scrolled = text_at(1, 0, maxcol() + 1); });
    vb->key(K_HOME).action([&] { back = text_at(1, 0, maxcol() + 1); });
    vb->key(K_ESC);
    menu(rows, o);
    EXPECT_NE(scrolled, first);  // the up mark
    EXPECT_EQ(back, first);
}

}  // namespace
