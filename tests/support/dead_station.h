// A station killed in its save's journal, before its commit, as the others and its own next start
// tell it: the station that clears the journal names the dead one's document and the station, and
// the dead station's next start says, once, that its document was not saved, naming it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/suite/posting/pending.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"

namespace zel_test {

// What the clearing station showed (`told`) names `named` (the document as the message has it:
// its kind and number, or its number alone) and the dead station.
inline void expect_clearing_named(const std::string& told, const std::string& named,
                                  const std::string& dead) {
    EXPECT_NE(told.find("Usunięto pozostałości przerwanego zapisu dokumentu:"), std::string::npos)
        << told;
    EXPECT_NE(told.find(named + " (stanowisko " + dead + "),"), std::string::npos) << named << told;
}

// The start of station `dead` tells what its notes left, its message answered with Enter from
// `keys`; the station this process stands for is given back after it. Checks that it said, once
// (nothing left to tell after it), that the document numbered `number` was not saved; gives back
// what it said.
inline std::string expect_start_names_unsaved(platform::term::VirtualBackend& keys,
                                              const std::string& dead, const std::string& number) {
    std::string said;
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    {
        const char* const was = std::getenv("ZEL_STATION");
        const std::string kept = was ? was : "";
        setenv("ZEL_STATION", dead.c_str(), 1);
        platform::suite::tell_left_unposted();
        if (was)
            setenv("ZEL_STATION", kept.c_str(), 1);
        else
            unsetenv("ZEL_STATION");
    }
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find("nie został zapisany."), std::string::npos) << said;
    EXPECT_NE(said.find(number), std::string::npos) << number << said;
    EXPECT_TRUE(platform::suite::left_unposted().empty());  // named once
    return said;
}

}  // namespace zel_test
