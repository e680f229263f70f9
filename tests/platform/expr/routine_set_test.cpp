// Texts read from data compiled against the routines their job needs: a routine outside the
// set, a macro, an assignment or a message is refused before anything runs.
#include "platform/expr/routine_set.h"

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/expr/registry.h"

using namespace platform;
using namespace platform::expr;

namespace {

// A routine with an effect that a test can see.
int g_effects = 0;
const Registrar reg_effect("ZZ_EFFECT", [](Args&) {
    ++g_effects;
    return Value(std::string("x"));
});

const RoutineSet& key_set() {
    static const RoutineSet s("index key", pure_routines(), {"RECNO"});
    return s;
}

TEST(RoutineSet, WhatDataMayNotUseIsRefusedBeforeItRuns) {
    memvar::PrivateScope scope;
    scope.declare("victim", Value(std::string("ZZ_EFFECT()")));
    const char* const refused[] = {
        "ZZ_EFFECT()",
        "UPPER(ZZ_EFFECT())",
        "RUNSHELL('rm -rf x')",
        "FERASE('a.dbf')",
        "WRITEFILE('a.txt', 'b')",
        "IIF(.T., 'a', ZZ_EFFECT())",
        "EVAL({|| ZZ_EFFECT()})",
        "{|| ZZ_EFFECT()}",
        "&victim",
        "&('ZZ_EFFECT()')",
        "victim := 'a'",
        "victim += 'a'",
        "++victim",
        "victim--",
        "victim:close()",
        "LEFT('a', 1) + ZZ_EFFECT()",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        g_effects = 0;
        try {
            compile_limited(text, key_set())->eval();
            ADD_FAILURE() << "compiled";
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(refused_in_data(e)) << e.what();
            EXPECT_NE(std::string(e.what()).find("index key"), std::string::npos) << e.what();
        }
        EXPECT_THROW(compile_block_limited(std::string("{|| ") + text + " }", key_set()),
                     RuntimeError);
        EXPECT_EQ(g_effects, 0);
        EXPECT_EQ(memvar::text("victim"), "ZZ_EFFECT()");
    }
}

TEST(RoutineSet, WhatTheSetHoldsRunsAndTheSameTextIsCheckedEveryTime) {
    EXPECT_EQ(compile_limited("_PL(UPPER('ab')) + STR(12, 4) + DTOS(CTOD(''))", key_set())
                  ->eval()
                  .str()
                  .size(),
              2u + 4u + 8u);
    EXPECT_EQ(compile_limited("IIF(1 > 2, 'a', 'b')", key_set())->eval().str(), "b");
    // A tree made for the program's own use is not handed to a text read from data.
    compile("ZZ_EFFECT()");
    EXPECT_THROW(compile_limited("ZZ_EFFECT()", key_set()), RuntimeError);
    EXPECT_THROW(eval_limited("ZZ_EFFECT()", key_set()), RuntimeError);
    const RoutineSet wider("print field", key_set(), {"zz_effect"});
    g_effects = 0;
    EXPECT_EQ(eval_limited("ZZ_EFFECT()", wider).str(), "x");
    EXPECT_EQ(g_effects, 1);
    EXPECT_TRUE(wider.allows("recno"));
}

}  // namespace
