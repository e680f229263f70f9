#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"

using namespace platform;
using namespace platform::term;

namespace {

class Term : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        k_zmien_palete();
        k_set_zestaw(Value(0));
        vb = &install_virtual();
    }
    VirtualBackend* vb = nullptr;
};

TEST(Keys, RuntimeCodesOfFunctionAndAltKeys) {
    struct Case {
        int got, want;
    } cases[] = {
        {function_key(1), 28},      {function_key(2), -1},     {function_key(10), -9},
        {function_key(11), -40},    {function_key(1, 1), -10}, {function_key(3, 1), -12},
        {function_key(9, 1), -18},  {function_key(1, 2), -20}, {function_key(3, 2), -22},
        {function_key(9, 2), -28},  {function_key(2, 3), -31}, {function_key(9, 3), -38},
        {function_key(11, 3), -46}, {alt_key('q'), 272},       {alt_key('W'), 273},
        {alt_key('r'), 275},        {alt_key('y'), 277},       {alt_key('p'), 281},
        {alt_key('h'), 291},        {alt_key('v'), 303},       {alt_key('m'), 306},
        {alt_key('1'), K_ALT_1},    {alt_key('#'), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(alt_key_char(273), 'W');
    EXPECT_EQ(key_name(K_ALT_W), "Alt+W");
    EXPECT_EQ(key_name(-1), "F2");
    EXPECT_EQ(key_name(-22), "Ctrl+F3");
}

// The rest of a terminal's key sequence read after its Esc came alone: the key it names, never
// an Esc and letters; what is no whole sequence, or names no key, gives no key.
TEST(Keys, TheRestOfAKeySequenceNamesItsKey) {
    struct Case {
        const char* rest;
        bool whole;
        int key;
    } cases[] = {
        {"OA", true, K_UP},           {"OB", true, K_DOWN},        {"[C", true, K_RIGHT},
        {"[D", true, K_LEFT},         {"[H", true, K_HOME},        {"OF", true, K_END},
        {"[5~", true, K_PGUP},        {"[6~", true, K_PGDN},       {"[2~", true, K_INS},
        {"[3~", true, K_DEL},         {"[1~", true, K_HOME},       {"[4~", true, K_END},
        {"[1;5A", true, K_CTRL_UP},   {"[1;5D", true, K_CTRL_LEFT}, {"[1;3B", true, K_ALT_DOWN},
        {"[5;5~", true, K_CTRL_PGUP}, {"[3;3~", true, K_ALT_DEL},  {"[1;2A", true, K_UP},
        {"OP", true, K_F1},           {"OS", true, K_F4},          {"[15~", true, K_F5},
        {"[17~", true, K_F6},         {"[21~", true, K_F10},       {"[24~", true, K_F12},
        {"OM", true, K_ENTER},        {"[Z", true, 0},             {"[99~", true, 0},
        {"[1;5P", true, 0},           {"[1234;5A", true, 0},       {"[", false, 0},
        {"O", false, 0},              {"[1;5", false, 0},          {"A", false, 0},
        {"[1\x01" "A", false, 0},       {"", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escape_sequence_whole(c.rest), c.whole) << c.rest;
        EXPECT_EQ(escape_sequence_key(c.rest), c.key) << c.rest;
    }
}

TEST_F(Term, ScreenIsAtLeast25By80AndWritesAtThePosition) {
    EXPECT_EQ(maxrow(), 24);
    EXPECT_EQ(maxcol(), 79);
    devpos(3, 78);
    devout("abcd");  // cut at the right edge
    EXPECT_EQ(text_at(3, 78, 2), "ab");
    EXPECT_EQ(col(), 82);
    install_virtual(10, 40);
    EXPECT_EQ(maxrow(), 24);
    install_virtual(50, 132);
    EXPECT_EQ(maxrow(), 49);
    EXPECT_EQ(maxcol(), 131);
}

TEST_F(Term, CellsShowPolishLettersAndLineCharacters) {
    put_text(0, 0, "\xDA\xC4\xBF\xB3\xA5\xBE\x18\x19\x1A\x1B", 0x17);
    EXPECT_EQ(text_at(0, 0, 10), "┌─┐│ąż↑↓→←");
    EXPECT_EQ(attr_at(0, 0), 0x17);
}

TEST_F(Term, SavedRegionComesBackExactly) {
    put_text(5, 10, "hello", parse_colour("W+/R"));
    std::string before = savescreen(0, 0, maxrow(), maxcol());
    std::string region = savescreen(4, 8, 6, 20);
    fill(4, 8, 6, 20, 'x', 0x70);
    EXPECT_EQ(text_at(5, 10, 5), "xxxxx");
    restscreen(4, 8, 6, 20, region);
    EXPECT_EQ(savescreen(0, 0, maxrow(), maxcol()), before);
    // A short or damaged text restores what it holds and nothing else.
    restscreen(4, 8, 6, 20, "ab");
    EXPECT_EQ(text_at(4, 8, 1), "a");
}

TEST_F(Term, ScrollMovesLinesAndBlanksTheRest) {
    for (int r = 0; r < 4; ++r) put_text(r, 0, std::string(1, static_cast<char>('a' + r)), 0x07);
    scroll(0, 0, 3, 0, 1);
    EXPECT_EQ(text_at(0, 0, 1) + text_at(1, 0, 1) + text_at(2, 0, 1) + text_at(3, 0, 1), "bcd ");
    scroll(0, 0, 3, 0, -2);
    EXPECT_EQ(text_at(0, 0, 1) + text_at(1, 0, 1) + text_at(2, 0, 1) + text_at(3, 0, 1), "  bc");
}

TEST_F(Term, DisplayBatchShowsOnlyAtTheOutermostEnd) {
    int before = vb->presents();
    dispbegin();
    dispbegin();
    devout("x");
    refresh();
    dispend();
    EXPECT_EQ(vb->presents(), before);
    dispend();
    EXPECT_EQ(vb->presents(), before + 1);
    EXPECT_EQ(setcursor(0), 1);
    EXPECT_EQ(setcursor(), 0);
}

TEST_F(Term, KeyboardBufferComesBeforeTheDevice) {
    vb->key('d');
    keyboard("ab");
    _keyboard(std::string(1, '\0'));
    EXPECT_EQ(nextkey(), 'a');
    EXPECT_EQ(inkey(), 'a');
    EXPECT_EQ(lastkey(), 'a');
    EXPECT_EQ(inkey(0.0), 'b');
    EXPECT_EQ(inkey(), 0);  // the no-op key
    EXPECT_EQ(inkey(0.0), 'd');
    EXPECT_EQ(inkey(), 0);     // nothing waiting
    EXPECT_EQ(inkey(0.5), 0);  // a limited wait on an empty script ends
    EXPECT_THROW(inkey(0.0), ScriptEnded);
    keyboard("zz");
    clear_keyboard();
    EXPECT_EQ(inkey(), 0);
}

// The clear before a list that follows a form's last answer: the keys typed ahead of the list's
// screen from the first character on are kept in order (the code the operator began typing for
// the list), the keys before it and the keys the program put into the buffer go; keys still to
// come, after a pause, stay.
TEST_F(Term, TheClearBeforeAListKeepsWhatWasTypedFromTheFirstCharacter) {
    struct Case {
        const char* name;
        std::vector<int> typed;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"a code typed", {'T', '0', '1'}, {'T', '0', '1'}},
        {"Enters held down before the code", {K_ENTER, K_ENTER, 'T', '0'}, {'T', '0'}},
        {"an Enter after the code is the code's", {'T', '1', K_ENTER}, {'T', '1', K_ENTER}},
        {"a Polish letter first", {0xA5, 'B'}, {0xA5, 'B'}},
        {"no character: nothing", {K_DOWN, K_ENTER, K_ESC, ' '}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard("zz");  // the program's own, stale
        vb->typed_ahead();
        for (int k : c.typed) vb->key(k);
        vb->pause().key('x');
        clear_keyboard_to_typing();
        vb->typed_ahead(false);
        std::vector<int> got;
        for (size_t i = 0; i < c.kept.size(); ++i) got.push_back(inkey(0.0));
        EXPECT_EQ(got, c.kept);
        EXPECT_EQ(inkey(0.0), 'x');  // typed after the pause: still to come
    }
}

// Keys given back after a look ahead are put as key codes: function and Alt keys come back as
// themselves, not as the byte their code would make; the buffer is emptied first.
TEST_F(Term, KeysPutAsCodesComeBackAsTheSameKeys) {
    vb->key('d');
    keyboard("zz");
    const std::vector<int> codes = {'2', K_F2, K_F10, K_ALT_F4, 0xB1, K_ENTER};
    keyboard(std::span<const int>(codes));
    for (int code : codes) EXPECT_EQ(inkey(0.0), code);
    EXPECT_EQ(inkey(0.0), 'd');
}

TEST_F(Term, TypedUtf8ArrivesInTheDataCodePage) {
    vb->type("Aż ą");
    EXPECT_EQ(inkey(0.0), 'A');
    EXPECT_EQ(inkey(0.0), 0xBE);
    EXPECT_EQ(inkey(0.0), ' ');
    EXPECT_EQ(inkey(0.0), 0xA5);
}

TEST_F(Term, HotKeyFiresInsideWaitsWithFourArgumentsAndIsGivenBack) {
    std::vector<Value> got;
    Value block = make_block([&](std::span<Value> args) {
        got.assign(args.begin(), args.end());
        return Value();
    });
    EXPECT_TRUE(setkey(K_F2, block).is_nil());
    Value other = make_block([](std::span<Value>) { return Value(); });
    EXPECT_TRUE(setkey(K_F2, other).same_instance(block));
    setkey(K_F2, block);
    vb->keys({K_F2, 'x'});
    {
        HotKeyScope scope({"READMODAL", 12, "NAZWA", Value("obj")});
        EXPECT_EQ(e_inkey(0), 'x');
    }
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].str(), "READMODAL");
    EXPECT_EQ(got[1].num(), 12);
    EXPECT_EQ(got[2].str(), "NAZWA");
    // INKEY itself does not fire hot keys.
    got.clear();
    vb->key(K_F2);
    EXPECT_EQ(inkey(0.0), K_F2);
    EXPECT_TRUE(got.empty());
    // A block that frees its own key while it runs (the cash-drawer pattern).
    int runs = 0;
    Value self = make_block([&](std::span<Value>) {
        ++runs;
        Value kept = setkey(K_CTRL_BS, Value());
        push_key(K_CTRL_BS);
        EXPECT_EQ(wait_key(), K_CTRL_BS);  // inside, the key does not start the block again
        setkey(K_CTRL_BS, kept);
        return Value();
    });
    setkey(K_CTRL_BS, self);
    vb->keys({K_CTRL_BS, K_ENTER});
    EXPECT_EQ(wait_key(), K_ENTER);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(has_hot_key(K_CTRL_BS));
    setkey(K_F2, Value());
    EXPECT_FALSE(has_hot_key(K_F2));
}

TEST_F(Term, ColourStrings) {
    struct Case {
        const char* spec;
        uint8_t want;
    } cases[] = {{"W/B", 0x17},  {"W+/B", 0x1F}, {"N/W", 0x70}, {"GR+/BG", 0x3E},
                 {"rb/n", 0x05}, {"15/1", 0x1F}, {"I", 0x70},   {"W+/R,N/W", 0x4F},
                 {"", 0x07},     {"QQ/QQ", 0x07}};
    for (const Case& c : cases) EXPECT_EQ(parse_colour(c.spec), c.want) << c.spec;
    EXPECT_EQ(colour_string(0x1F), "W+/B");
    EXPECT_EQ(parse_colour_at("W/B,N/W,,,GR+/B", 4, 0), 0x1E);
}

TEST_F(Term, ColourSetsSwitchAndComeBack) {
    Value prev = k_set_zestaw(Value(38));
    EXPECT_EQ(prev.num(), 0);
    EXPECT_EQ(standard_attr(), pair_attr(38, 1));
    EXPECT_EQ(enhanced_attr(), pair_attr(38, 3));
    EXPECT_EQ(k_set_zestaw().num(), 38);
    std::string fg = k_set_kolor(0, Value(), 5, Value(21));
    std::string bg = k_set_kolor(0, Value(), 5, Value(22));
    EXPECT_EQ(parse_colour(fg + "/" + bg), pair_attr(38, 5));
    EXPECT_EQ(parse_colour(k_bold(Value(0), Value(38))), pair_attr(38, 2));
    k_bold(Value(-1));
    EXPECT_EQ(standard_attr(), pair_attr(38, 2));
    k_norm();
    EXPECT_EQ(standard_attr(), pair_attr(38, 1));
    k_zamien_kolor(Value(), 7, Value("R"), Value("W"));
    EXPECT_EQ(pair_attr(38, 7), 0x74);
    k_zamien_kolor(Value(), 7, Value(), Value(0x1E));
    EXPECT_EQ(pair_attr(38, 7), 0x1E);
    // An array set and back.
    Value arr = Value::array({Value("N/W"), Value("W+/N")});
    EXPECT_EQ(k_set_zestaw(arr).num(), 38);
    EXPECT_EQ(standard_attr(), 0x70);
    EXPECT_TRUE(k_set_zestaw(Value(32)).same_instance(arr));
    EXPECT_EQ(k_set_zestaw(prev).num(), 32);
    EXPECT_EQ(standard_attr(), pair_attr(0, 1));
    // The palette puts changed pairs back.
    k_zmien_palete();
    EXPECT_EQ(pair_attr(38, 7), parse_colour("W/B"));
    // Sets the program never defined start as copies of the full-screen set.
    EXPECT_EQ(pair_attr(77, 3), pair_attr(32, 3));
}

}  // namespace

namespace {

// A screen on a terminal of another size: centred on a bigger one; on a smaller one the top
// rows that fit, and the key-help row on the terminal's last row.
TEST(ScreenPlacement, CentredOrCutKeepingTheKeyHelp) {
    struct Case {
        int trows, tcols;
        int row0, row23, row24, col0, col79;  // terminal places of screen cells
    } cases[] = {
        {25, 80, 0, 23, 24, 0, 79},    // the same size
        {31, 100, 3, 26, 27, 10, 89},  // bigger: centred
        {20, 80, 0, -1, 19, 0, 79},    // fewer rows: the key help on the last row
        {25, 60, 0, 23, 24, 0, -1},    // fewer columns: cut at the right
        {24, 80, 0, -1, 23, 0, 79},
    };
    for (const Case& c : cases) {
        term::Placement p = term::place_screen(25, 80, c.trows, c.tcols);
        SCOPED_TRACE(std::to_string(c.trows) + "x" + std::to_string(c.tcols));
        EXPECT_EQ(p.term_row(0), c.row0);
        EXPECT_EQ(p.term_row(23), c.row23);
        EXPECT_EQ(p.term_row(24), c.row24);
        EXPECT_EQ(p.term_col(0), c.col0);
        EXPECT_EQ(p.term_col(79), c.col79);
    }
    // Every terminal row shows at most one screen row.
    term::Placement small = term::place_screen(25, 80, 20, 80);
    std::vector<int> seen(20, 0);
    for (int r = 0; r < 25; ++r)
        if (int t = small.term_row(r); t >= 0) ++seen[static_cast<size_t>(t)];
    for (int n : seen) EXPECT_EQ(n, 1);
}

}  // namespace

namespace {

// A script's action runs when the program waits for the key after it, not when a running job
// only looks whether a key came.
TEST_F(Term, Toolkit2ActionsRunAtWaitsNotAtLooks) {
    int ran = 0;
    vb->key('a').action([&] { ++ran; }).key('b');
    EXPECT_EQ(nextkey(), 'a');
    EXPECT_EQ(inkey(), 'a');
    EXPECT_EQ(nextkey(), 0);  // the action is next: a look sees no key
    EXPECT_EQ(inkey(), 0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(inkey(0.0), 'b');  // a wait runs it
    EXPECT_EQ(ran, 1);
}

// The layout watch notes a write that changes another's text, and passes over a value redrawn
// over itself (a character at a time, or whole) and a field shown again in its place.
TEST_F(Term, TheLayoutWatchNotesWritesThatChangeAnothersText) {
    struct Write {
        bool field;
        int col;
        const char* text;
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        bool noted;
    } cases[] = {
        {"a field over the end of its label", {{false, 0, "Kod:"}, {true, 3, "00-950"}}, true},
        {"a field after its label", {{false, 0, "Kod:"}, {true, 5, "00-950"}}, false},
        {"a label over a field's text", {{true, 10, "123.45"}, {false, 12, "Waluta"}}, true},
        {"a label over another label", {{false, 0, "Narzut"}, {false, 4, "Waluta"}}, true},
        {"two fields over each other", {{true, 0, "Tel: 12"}, {true, 5, "Fax: 34"}}, true},
        {"a value redrawn a character at a time",
         {{true, 10, "  0.00"}, {false, 12, "0"}, {false, 13, "."}, {false, 14, "0"}},
         false},
        {"a field shown again whole", {{true, 10, "abc"}, {true, 10, "xyz"}}, false},
        {"a field over its own value shown as a label",
         {{false, 0, "Opis: stary   "}, {true, 6, "stary"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install_virtual();
        layout::watch(true);
        for (const Write& w : c.writes) {
            std::optional<layout::AsField> as_field;
            if (w.field) as_field.emplace();
            devpos(3, w.col);
            devout(w.text);
        }
        EXPECT_EQ(!layout::take_overlaps().empty(), c.noted);
        layout::watch(false);
    }
}

}  // namespace
