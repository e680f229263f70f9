#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/core/strict_fields.h"
#include "platform/expr/expr.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/anchor.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;
using namespace platform::tk;

namespace {

class Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        memvar::reset_all();
        k_zmien_palete();
        k_set_zestaw(Value(38));
        vb = &install_virtual();
        pikedycja(true);
        readinsert(false);
    }
    VirtualBackend* vb = nullptr;
};

// A form of three fields: a name with "@!", a quantity whose check refuses 0, a date; F2 is
// bound for the time of the read and fills the name through the active field.
TEST_F(Forms, ThreeFieldsWithPictureCheckAndHotKey) {
    memvar::PrivateScope scope;
    scope.declare("nazwa", Value(std::string(8, ' ')));
    scope.declare("ilosc", Value(0, 3, 0));
    scope.declare("data", Value(Date{}));

    Value before_f2 = make_block([](std::span<Value>) { return Value(); });
    setkey(K_F2, before_f2);  // what the caller had on F2

    int refusals = 0;
    GetList form;
    form.push_back(Get::memvar(2, 10, "nazwa", "@!"));
    form.push_back(Get::memvar(3, 10, "ilosc", "999"));
    form.back()->valid([&](Get& g) {
        bool ok = g.var_get().num() > 0;
        if (!ok) ++refusals;
        return ok;
    });
    form.push_back(Get::memvar(4, 10, "data"));

    // The read's own F2 (set by the form for this read).
    std::string seen_field;
    Value picker = make_block([&](std::span<Value> args) {
        seen_field = args[2].as_str();
        GetPtr g = getactive();
        g->var_put(Value("KOWAL   "));
        return Value();
    });
    Value kept = setkey(K_F2, picker);
    vb->type("ab").key(K_F2);           // F2 replaces what was typed
    vb->key(K_ENTER);                   // to the quantity
    vb->key(K_ENTER);                   // 0 is refused: the cursor stays
    vb->type("12").key(K_ENTER);        // accepted
    vb->type("31122024").key(K_ENTER);  // the last field: the read ends
    bool updated = myread(form, Value(), {K_F2});
    setkey(K_F2, kept);

    EXPECT_TRUE(updated);
    EXPECT_TRUE(form.empty());
    EXPECT_EQ(seen_field, "nazwa");
    EXPECT_EQ(memvar::get("nazwa").str(), "KOWAL   ");
    EXPECT_EQ(memvar::get("ilosc").num(), 12);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(dtoc(memvar::get("data").date()), "31.12.2024");
    EXPECT_EQ(lastkey(), K_ENTER);
    EXPECT_TRUE(setkey(K_F2).same_instance(before_f2));
}

// A timed message closed by a key typed ahead: a printable key goes on to the field the form
// returns to, so a quantity typed while its refusal shows keeps every digit; Esc or Enter only
// closes the message.
TEST_F(Forms, APrintableKeyThatClosesATimedMessageGoesOnToTheField) {
    memvar::PrivateScope scope;
    scope.declare("ilosc", Value(0, 4, 0));
    scope.declare("cena", Value(0, 4, 0));
    int refusals = 0;
    GetList form;
    form.push_back(Get::memvar(3, 10, "ilosc", "9999"));
    form.back()->valid([&](Get& g) {
        if (g.var_get().num() != 0) return true;
        ++refusals;
        kom3(Value("Pole ILOS`C` nie mox`e byc` ro`wne zero !"), 0, 0, 3);
        return false;
    });
    form.push_back(Get::memvar(4, 10, "cena", "9999"));
    vb->key(K_ENTER);             // the empty quantity: the message
    vb->key(K_ESC);               // closes the message only
    vb->key(K_ENTER);             // the message again
    vb->type("24").key(K_ENTER);  // "2" closes it and is the quantity's first digit
    vb->type("80").key(K_ENTER);  // the price, the last field
    myread(form);
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(memvar::get("ilosc").num(), 24);
    EXPECT_EQ(memvar::get("cena").num(), 80);
}

TEST_F(Forms, HotKeysListedForAReadAreGivenBackOnEveryExit) {
    Value name("abc");
    Value mine = make_block([](std::span<Value>) { return Value(); });
    setkey(K_F3, mine);
    // A handler that rebinds its own key while the read runs.
    setkey(K_F4, make_block([&](std::span<Value>) {
               setkey(K_F3, Value());
               readkill(true);
               return Value();
           }));
    Value f4 = setkey(K_F4);
    GetList form{Get::ref(1, 1, name)};
    vb->key(K_F4);
    myread(form, Value(), {K_F3, K_F4});
    EXPECT_TRUE(setkey(K_F3).same_instance(mine));
    EXPECT_TRUE(setkey(K_F4).same_instance(f4));
    // A listed key without a block ends the read with that key.
    GetList form2{Get::ref(1, 1, name)};
    vb->key(K_F5);
    myread(form2, Value(), {K_F5});
    EXPECT_EQ(lastkey(), K_F5);
    // The read ends by a script running out: the keys still come back.
    setkey(K_F3, mine);
    GetList form3{Get::ref(1, 1, name)};
    EXPECT_THROW(myread(form3, Value(), {K_F3}), ScriptEnded);
    EXPECT_TRUE(setkey(K_F3).same_instance(mine));
}

TEST_F(Forms, EscLeavesTheVariableAndWhenSkipsAField) {
    Value a("aaa"), b("bbb"), c("ccc");
    GetList form{Get::ref(1, 1, a), Get::ref(2, 1, b), Get::ref(3, 1, c)};
    form[1]->when([](Get&) { return false; });
    vb->type("x").key(K_DOWN).type("z").key(K_ESC);
    readmodal(form);
    EXPECT_EQ(a.str(), "xaa");  // left with Down: taken
    EXPECT_EQ(b.str(), "bbb");  // never entered
    EXPECT_EQ(c.str(), "ccc");  // Esc: dropped
    EXPECT_EQ(lastkey(), K_ESC);
}

// A text longer than its field's picture loses its end once typed over: in a test run that is a
// failure naming the field and the text, and the variable keeps it; the program a user runs
// keeps what the field shows.
TEST_F(Forms, ATextLongerThanItsFieldFailsInATestRunOnceTypedOver) {
    for (const bool strict : {true, false}) {
        SCOPED_TRACE(strict);
        const platform::StrictFieldsSet on(strict);
        Value v("ABCDEFGH");
        GetList form{Get::ref(1, 1, v, "_nr_obcy", "XXXXX")};
        vb->type("Z");
        vb->key(K_ENTER);
        if (strict) {
            try {
                readmodal(form);
                ADD_FAILURE() << "no failure";
            } catch (const platform::RuntimeError& e) {
                EXPECT_NE(std::string(e.what()).find("field _nr_obcy (width 5): 'ABCDEFGH'"),
                          std::string::npos)
                    << e.what();
            }
            EXPECT_NE(platform::take_field_cuts(), "");
            EXPECT_EQ(v.str(), "ABCDEFGH");
        } else {
            readmodal(form);
            EXPECT_EQ(v.str(), "ZBCDE");
        }
    }
    // Nothing typed: the text stays whole, nothing to say.
    const platform::StrictFieldsSet on(true);
    Value v("ABCDEFGH");
    GetList form{Get::ref(1, 1, v, "_nr_obcy", "XXXXX")};
    vb->key(K_ENTER);
    readmodal(form);
    EXPECT_EQ(v.str(), "ABCDEFGH");
    EXPECT_EQ(platform::take_field_cuts(), "");
}

TEST_F(Forms, PicturesEditTheBuffer) {
    struct Case {
        Value start;
        std::string picture;
        std::string typed;
        std::vector<int> keys;
        std::string want;  // as STR/DTOC/text
    } cases[] = {
        {Value("      "),
         "@!",
         "ąbc",
         {},
         "\xA4"
         "BC   "},
        {Value("abcdef"), "@K", "x", {}, "x     "},
        {Value("abcdef"), "", "", {K_RIGHT, K_DEL}, "acdef "},
        {Value("abcdef"), "", "", {K_END, K_BS}, "abcdf "},  // End stays on the last letter
        {Value("abcdef"), "", "", {K_RIGHT, K_CTRL_Y}, "a     "},
        {Value("      "), "999", "1a2", {}, "12 "},         // the template decides the width
        {Value("      "), "@R 99-99", "1234", {}, "1234"},  // the dash is not stored
        // A value the picture cannot show as it is stays as it is while nothing is typed.
        {Value("20-001"), "@R 99-999", "", {}, "20-001"},
        {Value("20-001"), "@R 99-999", "31000", {}, "31000"},
        // The postal code typed with its dash: the template's dash stands, the typed one is no
        // digit and is refused, so no digit goes over another.
        {Value("     "), "@R 99-999", "60-101", {}, "60101"},
        {Value("      "), "999", "1-2+3", {}, "123"},
        {Value(5.0, 8, 2), "", "12.5", {}, "   12.50"},
        {Value(5.0, 8, 2), "", "7", {}, "    7.00"},
        {Value(5.0, 8, 2), "99999.99", "-3", {}, "   -3.00"},
        {Value(5.0, 8, 2), "", "a", {}, "    5.00"},  // a letter is refused, nothing cleared
        {Value(5.0, 8, 2), "", "x7", {}, "    7.00"},
        {Value(Date{}), "", "01022023", {}, "01.02.2023"},
        {Value(true), "", "n", {}, "F"},
    };
    // The postal code typed over a value the picture cannot show replaces it whole.
    const platform::StrictFieldsSet cut(false);
    for (const Case& c : cases) {
        Value v = c.start;
        GetList form{Get::ref(1, 1, v, "", c.picture)};
        vb->type(c.typed);
        for (int k : c.keys) vb->key(k);
        vb->key(K_ENTER);
        readmodal(form);
        std::string got;
        if (v.is_num()) {
            got = platform::printf_number(v.num(), 'f', 2);  // "%8.2f"
            if (got.size() < 8) got.insert(0, 8 - got.size(), ' ');
        } else if (v.is_date()) {
            got = dtoc(v.date());
        } else if (v.is_log()) {
            got = v.log() ? "T" : "F";
        } else {
            got = v.str();
        }
        EXPECT_EQ(got, c.want) << "picture '" << c.picture << "' typed '" << c.typed << "'";
    }
}

// A number whose picture groups its digits takes them as a number while they are typed: each
// at the right end, the groups counted from the right (80 is drawn "80", never "8 0");
// Backspace takes the last one back. A picture without groups types from the left as before.
TEST_F(Forms, GroupedNumbersAreDrawnAsTheNumberTyped) {
    struct Case {
        std::string picture, typed;
        std::vector<int> keys;
        std::string drawn;  // the field just before Enter
        double want;
    } cases[] = {
        {"9 999 999 999.99", "80", {}, "           80.  ", 80},
        {"9 999 999 999.99", "8000", {}, "        8 000.  ", 8000},
        {"9 999 999 999.99", "1234567", {}, "    1 234 567.  ", 1234567},
        {"9 999 999 999.99", "80.5", {}, "           80.5 ", 80.5},
        {"9 999 999 999.99", "-1500", {}, "       -1 500.  ", -1500},
        {"9 999 999 999.99", "805", {K_BS}, "           80.  ", 80},
        {"9 999.99", "12345", {}, "1 234.  ", 1234},  // the fifth digit does not fit
        {"999,999.99", "80", {}, "     80.  ", 80},
        {"999,999.99", "1234", {}, "  1,234.  ", 1234},
        {"99 999", "80", {}, "    80", 80},
        {"99999.99", "80", {}, "80   .  ", 80},  // no groups: as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("picture '" + c.picture + "' typed '" + c.typed + "'");
        Value v(5.0, static_cast<int>(c.picture.size()), 2);
        GetList form{Get::ref(1, 1, v, "", c.picture)};
        std::string drawn;
        vb->type(c.typed);
        for (int k : c.keys) vb->key(k);
        vb->action([&] { drawn = text_at(1, 1, static_cast<int>(c.picture.size())); });
        vb->key(K_ENTER);
        readmodal(form);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_DOUBLE_EQ(v.num(), c.want);
    }
}

// A digit typed after the last place of a number or a date is refused: it never takes the
// place of the digit typed there before (0.2304 under three decimals stays 0.230, not 0.234).
TEST_F(Forms, ADigitPastTheLastPlaceIsRefused) {
    struct Case {
        Value start;
        std::string picture, typed;
        std::vector<int> keys;
        std::string want;
    } cases[] = {
        {Value(1.0, 9, 3), "99999.999", "0.2304", {}, "0.230"},
        {Value(1.0, 9, 3), "99999.999", "2.0005", {}, "2.000"},
        {Value(1.0, 9, 3), "", "12.3456", {}, "12.345"},
        {Value(1.0, 8, 2), "99999.99", "7.129", {}, "7.12"},
        {Value(1.0, 6, 0), "999999", "1234567", {}, "123456"},
        // A grouped whole part typed full refuses every further digit, not only the first.
        {Value(1.0, 6, 0), "99 999", "1234567", {}, "12345"},
        {Value(1.0, 8, 2), "9 999.99", "123456", {}, "1234.00"},
        // Moving back to the last place and typing there still replaces it.
        {Value(1.0, 9, 3), "99999.999", "0.2304", {K_LEFT}, "0.230"},
        {Value(1.0, 9, 3), "99999.999", "0.230", {K_END}, "0.230"},
        {Value(Date{}), "", "010220231", {}, "01.02.2023"},
        // A text under a picture of its own: a month of six places.
        {Value("      "), "999999", "2026112", {}, "202611"},
        {Value("      "), "999999", "20260399", {}, "202603"},
        {Value("     "), "@R 99-999", "0012345", {}, "00123"},
        // Backspace in a field typed full takes back its last place, then the one before.
        {Value(1.0, 9, 3), "99999.999", "2.589", {K_BS}, "2.580"},
        {Value(1.0, 9, 3), "99999.999", "2.589", {K_BS, K_BS}, "2.500"},
        {Value(1.0, 6, 0), "999999", "123456", {K_BS}, "12345"},
        {Value("      "), "999999", "202611", {K_BS}, "20261 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("picture '" + c.picture + "' typed '" + c.typed + "'");
        Value v = c.start;
        GetList form{Get::ref(1, 1, v, "", c.picture)};
        vb->type(c.typed);
        for (int k : c.keys) vb->key(k);
        vb->key(K_ENTER);
        readmodal(form);
        if (v.is_date()) {
            EXPECT_EQ(dtoc(v.date()), c.want);
        } else if (v.is_char())
            EXPECT_EQ(v.str(), c.want);
        else
            EXPECT_EQ(platform::alltrim(platform::str(v.num(), 12, c.start.decimals())), c.want);
    }
    // The last place typed over after moving onto it takes the new digit.
    Value q(1.0, 9, 3);
    GetList form{Get::ref(1, 1, q, "", "99999.999")};
    vb->type("0.2304").key(K_LEFT).key(K_RIGHT).type("9").key(K_ENTER);
    readmodal(form);
    EXPECT_EQ(platform::alltrim(platform::str(q.num(), 12, 3)), "0.239");
    // A place given back by Backspace takes the next digit typed.
    Value r(1.0, 9, 3);
    GetList again{Get::ref(1, 1, r, "", "99999.999")};
    vb->type("2.589").key(K_BS).type("7").key(K_ENTER);
    readmodal(again);
    EXPECT_EQ(platform::alltrim(platform::str(r.num(), 12, 3)), "2.587");
}

TEST_F(Forms, AnImpossibleDateKeepsTheCursorInTheField) {
    Value d(Date{});
    GetList form{Get::ref(1, 1, d)};
    std::string refused, next;
    vb->type("31022023").key(K_ENTER);  // no such day: the operator is told
    vb->action([&] { refused = text_at(0, 0, maxcol() + 1); });
    vb->key(K_HOME).action([&] { next = text_at(0, 0, maxcol() + 1); });
    vb->type("28").key(K_ENTER);
    readmodal(form);
    EXPECT_EQ(dtoc(d.date()), "28.02.2023");
    EXPECT_NE(refused.find("Niepoprawna data"), std::string::npos) << refused;
    EXPECT_EQ(next.find("Niepoprawna data"), std::string::npos) << next;  // gone at the next key
}

// After a value the check refused, what is typed replaces the whole value, as on entry.
TEST_F(Forms, RefusedValueIsReplacedByWhatIsTypedNext) {
    struct Case {
        Value start;
        std::string picture, typed;
        double want;
    } cases[] = {
        {Value(0.0, 7, 2), "9999.99", "1234", 1234},
        {Value(0.0, 7, 2), "", "56", 56},
        {Value(0.0, 5, 0), "99999", "7", 7},
    };
    for (const Case& c : cases) {
        Value v = c.start;
        int refusals = 0;
        GetList form{Get::ref(1, 1, v, "", c.picture)};
        form[0]->valid([&](Get& g) {
            bool ok = g.var_get().num() != 0;
            refusals += ok ? 0 : 1;
            return ok;
        });
        vb->key(K_ENTER);  // 0 is refused
        vb->type(c.typed).key(K_ENTER);
        readmodal(form);
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(v.num(), c.want) << "picture '" << c.picture << "' typed " << c.typed;
    }
}

// A value the check refused and the field then left with Esc: the variable has the value the
// field was entered with again, in a read of its own and in a parameter screen's field; a field
// left before with a value taken keeps it.
TEST_F(Forms, EscAfterARefusedValueGivesBackTheValueTheFieldOpenedWith) {
    auto positive = [](Get& g) { return g.var_get().num() > 0; };
    {
        Value name("abc"), zaokr(0.05, 12, 2);
        GetList form{Get::ref(1, 1, name), Get::ref(2, 1, zaokr, "", "999999999.99")};
        form[1]->valid(positive);
        vb->type("x").key(K_ENTER);   // the name taken
        vb->type("-3").key(K_ENTER);  // refused
        vb->key(K_ESC);
        readmodal(form);
        EXPECT_EQ(name.str(), "xbc");
        EXPECT_DOUBLE_EQ(zaokr.num(), 0.05);
        EXPECT_EQ(lastkey(), K_ESC);
    }
    {
        // The check is a code block, as a parameter screen gives it.
        Value zaokr(0.01, 12, 2);
        Value check = make_block([&](std::span<Value>) { return Value(zaokr.num() > 0); });
        pikedycja(false);  // the screen's fields are read, not only drawn
        vb->type("0").key(K_ENTER).key(K_ESC);
        EXPECT_FALSE(read_par(1, 1, zaokr, Value("999999999.99"), check));
        EXPECT_DOUBLE_EQ(zaokr.num(), 0.01);
        EXPECT_EQ(vb->pending(), 0u);
    }
    {
        // A form that goes on with what was typed keeps the refused value; a window opened
        // from its field's check still gives back its own.
        Value ilosc(0.0, 5, 0), inner(7.0, 5, 0);
        GetList form{Get::ref(1, 1, ilosc, "", "99999")};
        form[0]->valid([&](Get& g) {
            GetList window{Get::ref(5, 1, inner, "", "99999")};
            window[0]->valid(positive);
            readmodal(window);
            return g.var_get().num() > 5;
        });
        RefusedKeptOnEsc kept;
        vb->type("3").key(K_ENTER);  // the field's check opens the window
        vb->type("0").key(K_ENTER);  // the window refuses 0
        vb->key(K_ESC).key(K_ESC);   // the window left, then the form
        readmodal(form);
        EXPECT_DOUBLE_EQ(inner.num(), 7);
        EXPECT_DOUBLE_EQ(ilosc.num(), 3);
        EXPECT_EQ(vb->pending(), 0u);
    }
}

TEST_F(Forms, NestedFormsKeepTheirFieldLists) {
    Value x("1"), y("2");
    current_getlist().push_back(Get::ref(1, 1, x));
    Value saved = savegets();
    EXPECT_TRUE(current_getlist().empty());
    current_getlist().push_back(Get::ref(2, 1, y));
    restgets(saved);
    ASSERT_EQ(current_getlist().size(), 1u);
    EXPECT_EQ(current_getlist()[0]->row(), 1);
    EXPECT_FALSE(getactive());
    EXPECT_TRUE(k_close(K_CTRL_END));
    EXPECT_FALSE(k_close(K_F9));
    k_close_add(K_F9);
    EXPECT_TRUE(k_close(K_F9));
}

// --- option fields and the parameter-screen loop -------------------------------------------

TEST_F(Forms, OptionListChangedWithSpaceAndF2) {
    pikedycja(false);
    Value texts =
        Value::array({Value(" Brak "), Value(" COM1 "), Value(" COM2 "), Value(" COM3 ")});
    Value port(1);
    vb->key(K_SPACE);
    EXPECT_TRUE(wybor_op(5, 10, port, texts));
    EXPECT_EQ(port.num(), 2);
    EXPECT_EQ(text_at(5, 10, 6), " COM1 ");
    vb->key(K_LEFT);
    wybor_op(5, 10, port, texts);
    EXPECT_EQ(port.num(), 1);
    vb->key(K_LEFT);  // wraps to the last
    wybor_op(5, 10, port, texts);
    EXPECT_EQ(port.num(), 4);
    std::string list_shown;
    vb->key(K_F2).action([&] { list_shown = screen_text(); }).keys({K_UP, K_UP, K_ENTER});
    wybor_op(5, 10, port, texts);
    EXPECT_EQ(port.num(), 2);
    EXPECT_EQ(lastkey(), K_F2);
    EXPECT_NE(list_shown.find(" COM2 "), std::string::npos);
    // A logical with two texts is true for the first.
    Value ceny(true);
    Value two = Value::array({Value(" Bez historii cen "), Value(" Z historia` cen  ")});
    vb->key(K_SPACE);
    wybor_op(6, 10, ceny, two);
    EXPECT_FALSE(ceny.log());
    EXPECT_EQ(text_at(6, 10, 18), " Z historią cen   ");
    // Without texts: a Tak/Nie toggle; Enter ends without a change.
    Value flag(false);
    vb->key(K_RIGHT);
    wybor_op(7, 10, flag);
    EXPECT_TRUE(flag.log());
    vb->key(K_ENTER);
    EXPECT_TRUE(wybor_op(7, 10, flag));
    EXPECT_TRUE(flag.log());
    EXPECT_EQ(text_at(7, 10, 3), "Tak");
    // A bound F2 wins over the list (the dispatcher frees F2 for the screens).
    int fired = 0;
    setkey(K_F2, make_block([&](std::span<Value>) {
               ++fired;
               return Value();
           }));
    vb->keys({K_F2, K_ENTER});
    wybor_op(5, 10, port, texts);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(port.num(), 2);
}

// The masked field given a text: what is typed first takes its place (the operator sees only
// asterisks), also when the text given fills the field; an editing key first edits the text
// given; Esc keeps it; the value comes back at the field's width and never shows.
TEST_F(Forms, AMaskedFieldTypedOverItsTextReplacesIt) {
    pikedycja(false);
    const struct {
        std::vector<int> keys;
        const char* want;
        bool result;
    } cases[] = {
        {{'N', 'O', 'W', 'E', '1', '2', K_ENTER}, "NOWE12  ", true},
        {{K_BS, 'X', K_ENTER}, "QUIRTVAX", true},
        {{K_CTRL_Y, 'A', K_ENTER}, "A       ", true},
        {{'Z', K_ESC}, "QUIRTVAN", false},
        {{K_ENTER}, "QUIRTVAN", true},
        // No more than the field's width is taken.
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9', K_ENTER}, "12345678", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        Value secret("QUIRTVAN");
        for (const int k : c.keys) vb->key(k);
        std::string shown;
        EXPECT_EQ(get_secr1(5, 10, secret, 8), c.result);
        shown = screen_text();
        EXPECT_EQ(secret.as_str(), c.want);
        EXPECT_EQ(shown.find("NOWE"), std::string::npos);
        EXPECT_EQ(shown.find("QUIRT"), std::string::npos);
    }
    // What is typed past the width neither counts nor shows beyond the field.
    Value secret("");
    std::string typed;
    for (const char k : std::string("123456789")) vb->key(k);
    vb->action([&] { typed = text_at(5, 10, 10); }).key(K_ENTER);
    EXPECT_TRUE(get_secr1(5, 10, secret, 8));
    EXPECT_EQ(typed, "********  ");
    EXPECT_EQ(secret.as_str(), "12345678");
}

TEST_F(Forms, MultiChoiceKeepsMarkedSymbols) {
    pikedycja(false);
    Value marks("FV |");
    Value syms = Value::array({Value("FV "), Value("PA "), Value("WZ ")});
    Value texts = Value::array({Value("Faktury"), Value("Paragony"), Value("Wydania")});
    vb->keys({K_SPACE, K_SPACE, K_DOWN, K_SPACE, K_DOWN, K_SPACE, K_ENTER, K_ENTER});
    zazn_op(4, 10, marks, syms, texts);  // FV unmarked, PA and WZ marked
    zazn_op(4, 10, marks, syms, texts);  // Enter ends the field
    EXPECT_EQ(marks.str(), "PA |WZ |");
    vb->keys({K_F2, K_SPACE, K_ESC, K_ESC});
    zazn_op(4, 10, marks, syms, texts);
    EXPECT_FALSE(zazn_op(4, 10, marks, syms, texts));
    EXPECT_EQ(marks.str(), "PA |WZ |");
}

// A parameter screen as the dispatcher's screens run it: labels through _LEN, a display pass,
// then the loop of field editors and INC_OPCJE.
struct Screen {
    Value ident = Value::array(
        {Value(" Bez historii cen (analityczny) "), Value(" Z historia` cen (synt. i anal.) ")});
    Value pp_ceny{1};
    Value pp_pict{"XXXXXXXXXXXXX"};
    Value pp_axisjm{1};
    int refused = 0;
    int wiersz = 3;

    void run() {
        Value were = Value::array();
        int il_opcji = 3;
        Value okno =
            _rozwin(-2, wiersz - 1, 3, wiersz + il_opcji + 1, 75, "Parametry systemowe", Value(38));
        const char* labels[] = {"Rejestr przedmioto`w obrotu:", "Format skro`tu przedmiotu obrotu:",
                                "Przeliczanie odczytu z wagi wg jednostek:"};
        for (int opcja = 1; opcja <= il_opcji; ++opcja) {
            devpos(wiersz + opcja, 5);
            devout(_len(labels[opcja - 1], opcja, were));
        }
        statline("F2-Lista," + unichr(24) + unichr(25) + "-Wybo`r pozycji," + unichr(27) +
                 unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        Value check = make_block([this](std::span<Value>) {
            bool ok = pp_pict.str()[0] != ' ' && pp_pict.str().find('X') != std::string::npos;
            if (!ok) ++refused;
            return Value(ok);
        });
        Value opcja(1);
        auto col = [&](int n) { return 5 + static_cast<int>(were.arr()[n - 1].num()); };
        for (;;) {
            switch (static_cast<int>(opcja.num())) {
                case 1:
                    wybor_op(wiersz + 1, col(1), pp_ceny, ident);
                    break;
                case 2:
                    read_par(wiersz + 2, col(2), pp_pict, Value("@!"), check);
                    break;
                case 3:
                    wybor_op(
                        wiersz + 3, col(3), pp_axisjm,
                        Value::array({Value(" Nie przeliczac` "), Value(" Przeliczac`     ")}));
                    break;
            }
            if (inc_opcje(opcja, il_opcji, 3)) break;
        }
        statline(-1);
        zwin(okno);
    }
};

TEST_F(Forms, ParameterScreenDrawsEveryValueThenEdits) {
    Screen s;
    std::string first_look;
    vb->action([&] { first_look = screen_text(); });
    vb->key(K_ESC);
    std::string before = savescreen(0, 0, maxrow() - 1, maxcol());
    s.run();
    // The display pass showed all three values before the first key.
    EXPECT_NE(first_look.find("Rejestr przedmiotów obrotu:  Bez historii cen"), std::string::npos);
    EXPECT_NE(first_look.find("Format skrótu przedmiotu obrotu: XXXXXXXXXXXXX"), std::string::npos);
    EXPECT_NE(first_look.find(" Nie przeliczać "), std::string::npos);
    EXPECT_NE(first_look.find("F2-Lista,↑↓-Wybór pozycji,←→SPACE-Zmiana,Ctrl_W/Esc-Wyjście"),
              std::string::npos);
    EXPECT_TRUE(savescreen(0, 0, maxrow() - 1, maxcol()) == before);
    EXPECT_EQ(lastkey(), K_ESC);
    EXPECT_TRUE(pikedycja());  // ready for the next screen
}

TEST_F(Forms, ParameterScreenKeysMoveChangeAndLeave) {
    Screen s;
    vb->key(K_SPACE);                        // row 1: the second text
    vb->key(K_DOWN);                         // row 2
    vb->key(K_CTRL_Y).key(K_ENTER);          // empty picture: refused, stays
    vb->type(" X").key(K_ENTER);             // starts with a blank: refused
    vb->key(K_HOME).key(K_DEL).key(K_DOWN);  // "X": accepted; Down to row 3
    vb->key(K_SPACE);                        // row 3: the second text
    vb->key(K_UP);                           // row 2
    vb->key(K_UP);                           // row 1
    vb->key(K_UP);                           // wraps to row 3
    vb->key(K_CTRL_W);
    s.run();
    EXPECT_EQ(s.pp_ceny.num(), 2);
    EXPECT_EQ(s.pp_pict.str(), "X            ");
    EXPECT_EQ(s.pp_axisjm.num(), 2);
    EXPECT_EQ(s.refused, 2);
    EXPECT_EQ(lastkey(), K_CTRL_W);
}

TEST_F(Forms, DisplayPassStartedInTheMiddleDrawsAllAndResumes) {
    pikedycja(false);
    Value opcja(2);
    set_lastkey(K_DOWN);
    pikedycja(true);  // a field's follow-up asks for the values to be drawn again
    std::vector<int> visited;
    for (int i = 0; i < 5; ++i) {
        if (pikedycja()) visited.push_back(static_cast<int>(opcja.num()));
        if (inc_opcje(opcja, 4, 3)) break;
        if (!pikedycja()) break;
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 1, 2, 3, 4}));
    EXPECT_EQ(opcja.num(), 3);  // where Down pointed before the pass
    EXPECT_FALSE(pikedycja());
    // A field to continue at, handed over by reference, wins over the key.
    Value wanted(4);
    set_lastkey(K_UP);
    EXPECT_FALSE(inc_opcje(opcja, 4, 3, &wanted));
    EXPECT_EQ(opcja.num(), 4);
    EXPECT_EQ(wanted.num(), 0);
    struct Case {
        int key, from, want;
    } moves[] = {{K_UP, 1, 4},     {K_DOWN, 4, 1}, {K_ENTER, 2, 3}, {K_PGUP, 3, 1},  {K_PGDN, 1, 4},
                 {K_SH_TAB, 2, 1}, {'x', 3, 3},    {K_ESC, 2, 0},   {K_CTRL_W, 2, 0}};
    for (const Case& m : moves) EXPECT_EQ(new_opcja(m.key, m.from, 4), m.want) << m.key;
}

TEST_F(Forms, LabelLengthsAndYesNoField) {
    Value lens;
    EXPECT_EQ(_len("Port wagi:", 3, lens), "Port wagi: ");
    ASSERT_EQ(lens.arr().size(), 3u);
    EXPECT_EQ(lens.arr()[2].num(), 11);
    EXPECT_EQ(_len("Ilos`c`:", 1, lens), "Ilo\x98\x86: ");
    EXPECT_EQ(lens.arr()[0].num(), 7);
    pikedycja(false);
    Value yes(false);
    vb->key(K_SPACE);
    taknie(3, 2, "Drukowac` ?", yes, true);
    EXPECT_TRUE(yes.log());
    EXPECT_EQ(text_at(3, 2, 15), "Drukować ? Tak ");
}

TEST_F(Forms, MemoEditorKeepsOrDropsChanges) {
    vb->type("ab").key(K_ENTER).type("cd").key(K_CTRL_W);
    EXPECT_EQ(edyt_opis("x", "Opis"), "ab\r\ncdx");
    vb->type("zz").key(K_ESC);
    EXPECT_EQ(edyt_opis("stary", "Opis"), "stary");
}

// Called by name with its fifth argument false, the window only shows the text: typing and
// Ctrl+W change nothing, and its key help offers no saving.
TEST_F(Forms, MemoShownWithoutEditingKeepsItsText) {
    memvar::PrivateScope scope;
    scope.declare("tekst", Value("stary"));
    std::string help;
    vb->type("zz").key(K_ENTER).action([&] { help = current_statline(); }).key(K_CTRL_W);
    EXPECT_EQ(expr::eval_text("EDYT_OPIS(@tekst, 'Opis', NIL, .T., .F.)").as_str(), "stary");
    EXPECT_EQ(memvar::text("tekst"), "stary");
    EXPECT_EQ(help, "Esc-Powro`t");
}

}  // namespace

namespace {

// A field built at run time edits its variable through an anchor block: a memory variable
// passed by reference, one named by text, or a C++ variable.
TEST_F(Forms, Toolkit2AnchorBlocksLetAFieldEditItsVariable) {
    memvar::PrivateScope scope;
    scope.declare("dana", Value(std::string(6, ' ')));
    scope.declare("inna", Value(std::string(6, ' ')));
    Value by_ref = expr::eval_text("ANCHORCB(@dana)");
    Value by_name = expr::eval_text("ANCHORCB('inna')");
    Value local(std::string(6, ' '));
    Value of_local = anchorcb(local);
    ASSERT_TRUE(by_ref.is_block());
    GetList form;
    form.push_back(Get::block(2, 10, by_ref, "dana", "@!"));
    form.push_back(Get::block(3, 10, by_name, "inna"));
    form.push_back(Get::block(4, 10, of_local, "dana"));
    vb->type("abc");
    vb->key(K_ENTER);
    vb->type("xyz");
    vb->key(K_ENTER);
    vb->type("qq");
    vb->key(K_ENTER);
    EXPECT_TRUE(readmodal(form));
    EXPECT_EQ(memvar::get("dana").str(), "ABC   ");
    EXPECT_EQ(memvar::get("inna").str(), "xyz   ");
    EXPECT_EQ(local.str(), "qq    ");
    // The block gives the value back without changing it.
    EXPECT_EQ(eval_block(by_ref).str(), "ABC   ");
    EXPECT_THROW(expr::eval_text("ANCHORCB(1)"), RuntimeError);
    Value unknown = anchorcb_by_name("nie_ma");
    EXPECT_THROW(eval_block(unknown), RuntimeError);
}

}  // namespace
