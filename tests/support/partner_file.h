// The text of a partner file taken apart for the checks of the exports that write one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel_test {

// The lines of a file, each ended by CR LF; a line without one fails the test and ends the list.
inline std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF";
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The fields of a line between the separators `sep`, the text after the last one included.
inline std::vector<std::string> split_fields(const std::string& line, char sep) {
    std::vector<std::string> f;
    size_t s = 0;
    for (size_t c = line.find(sep); c != std::string::npos; c = line.find(sep, s)) {
        f.push_back(line.substr(s, c - s));
        s = c + 1;
    }
    f.push_back(line.substr(s));
    return f;
}

}  // namespace zel_test
