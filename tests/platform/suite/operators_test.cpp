/*
 * Each test that asks a gate first installs an operator with set_operator, because the operator is
 * state shared by the whole process and would otherwise carry over from an earlier test. The gates
 * are asked both directly and through expression text given to expr::eval_text, and both routes
 * must see the same operator. Password hashing is tested on an Operator value alone, without
 * anyone logged in.
 */
#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/suite/ui.h"

using namespace platform;
using namespace platform::suite;

namespace {

Operator seller() {
    Operator o;
    o.numer = 2;
    o.nazwisko = "Sprzedawca";
    o.uprawn = 1;
    o.blokady = "FFFTFT";  // levels 3 and 5 barred
    return o;
}

// Messages the toolkit would show, caught instead of drawn.
struct Messages {
    // The handler captures this object, so the destructor has to replace it, or a later message
    // would write into a destroyed vector. What it leaves is a handler that ignores messages, not
    // the previous one.
    std::vector<std::string> shown;
    Messages() {
        suite::ui::set_message([this](const std::vector<std::string>& lines) {
            shown.insert(shown.end(), lines.begin(), lines.end());
        });
    }
    ~Messages() {
        suite::ui::set_message([](const std::vector<std::string>&) {});
    }
};

TEST(Operators, LevelsBarredAsTheOperatorRecordSays) {
    set_operator(seller(), {});
    // blokady has six flags, positions 0 to 5, so levels 6 to 9 lie past its end and must read as
    // not barred, while -1 and 10 are refused.
    const bool want[] = {false, false, false, true, false, true, false, false, false, false};
    for (int level = 0; level <= 9; ++level) EXPECT_EQ(blokada(level), want[level]) << level;
    EXPECT_TRUE(blokada(-1));
    EXPECT_TRUE(blokada(10));
    EXPECT_EQ(pikuprawn(), 1);
    EXPECT_EQ(memvar::get("pikoperator").str(), "Sprzedawca");

    Operator admin = seller();
    admin.uprawn = 9;  // the administrator is barred from nothing
    // The record still holds FFFTFT, so only uprawn 9 can open levels 3 and 5.
    set_operator(admin, {});
    for (int level = 0; level <= 9; ++level) EXPECT_FALSE(blokada(level));

    clear_operator();  // nobody logged in: everything refused
    EXPECT_TRUE(blokada(0));
    EXPECT_FALSE(spr_upraw("041", "f"));
}

TEST(Operators, RightsHeldByCodeModuleAndContext) {
    // A right held with an empty context answers for whatever context is asked, one with a context
    // only for that text. Codes match whole: holding 041 does not give 0411.
    set_operator(seller(), {{"f", "041", ""}, {"f", "0413", "Ceny minimalne"}, {"k", "042", ""}});
    EXPECT_TRUE(spr_upraw("041", "f"));
    EXPECT_TRUE(spr_upraw("041", "F", "any context"));
    EXPECT_FALSE(spr_upraw("0411", "f"));
    EXPECT_FALSE(spr_upraw("042", "f"));  // held for another module only
    EXPECT_TRUE(spr_upraw("0413", "f", "Ceny minimalne"));
    EXPECT_FALSE(spr_upraw("0413", "f", "Inna operacja"));
}

TEST(Operators, BarredOperatorGetsTheCallersRefusal) {
    Messages m;
    set_operator(seller(), {});
    // A document driver's gate: level 1 for editing, its own refusal text.
    Value r =
        expr::eval_text("iif(BLOKADA(1), 'Brak uprawnien operatora do wykonania funkcji', 'ok')");
    EXPECT_EQ(r.str(), "ok");
    EXPECT_TRUE(m.shown.empty());
    r = expr::eval_text(
        "iif(BLOKADA(3), 'Brak uprawnien` operatora do wystawienia dokumentu', 'ok')");
    EXPECT_EQ(r.str(), "Brak uprawnien` operatora do wystawienia dokumentu");
    ASSERT_EQ(m.shown.size(), 1u);  // the gate tells the operator too
    EXPECT_EQ(m.shown[0], "Brak uprawnien` do wykonania tej operacji !");

    // Cleared so that the counts below start from zero.
    m.shown.clear();
    EXPECT_FALSE(expr::eval_text("SPR_UPRAW('0412', 'f', '')").log());
    EXPECT_TRUE(m.shown.empty());  // a silent question (columns shown or hidden)
    EXPECT_FALSE(expr::eval_text("SPR_UPRAW('0412', 'f', 'Edycja ceny sprzedazy')").log());
    // One refusal shows two lines, the second being the context passed in.
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1], "Edycja ceny sprzedazy");
    EXPECT_EQ(expr::eval_text("PIKOPERATOR('NR')").num(), 2);
    EXPECT_EQ(expr::eval_text("PIKUPRAWN()").num(), 1);
}

TEST(Operators, PasswordsAreSaltedHashesComparedWhole) {
    std::string salt1 = new_salt(), salt2 = new_salt();
    EXPECT_EQ(salt1.size(), 32u);
    EXPECT_NE(salt1, salt2);
    std::string h1 = hash_password("tajne", salt1);
    EXPECT_EQ(h1.size(), 64u);
    EXPECT_EQ(h1.find("tajne"), std::string::npos);
    EXPECT_NE(h1, hash_password("tajne", salt2));  // same password, other salt
    EXPECT_EQ(h1, hash_password("tajne", salt1));

    Operator o = seller();
    o.sol = salt1;
    o.haslo = h1;
    EXPECT_TRUE(check_password(o, "tajne"));
    // The near misses cover a prefix, a trailing blank, other letter case and one extra character.
    for (const char* wrong : {"", "tajn", "tajne ", "TAJNE", "tajnee"})
        EXPECT_FALSE(check_password(o, wrong)) << wrong;
    o.haslo = "";  // no password set: only the empty one
    EXPECT_TRUE(check_password(o, ""));
    EXPECT_FALSE(check_password(o, "x"));
}

}  // namespace
