// A screen's text with its frames, blanks and line breaks taken out, so that a message a window
// wraps wherever the length of a temporary folder's path puts the break (between words or inside
// one) is found by its words alone: flat_text(screen).find(flat_text("the words")).
#pragma once

#include <string>

namespace zel_test {

inline std::string flat_text(const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        // a box-drawing character, U+2500 to U+257F
        if (static_cast<unsigned char>(t[i]) == 0xE2 && i + 2 < t.size() &&
            (static_cast<unsigned char>(t[i + 1]) & 0xFE) == 0x94) {
            i += 2;
            continue;
        }
        if (t[i] != ' ' && t[i] != '\n') out += t[i];
    }
    return out;
}

}  // namespace zel_test
