// The lines of a printout written to a file (line ends without their CR).
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/files.h"

namespace posting_testing {

inline std::vector<std::string> printout_lines(const std::string& path) {
    std::string s;
    platform::fs::readfile(path, s);
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

}  // namespace posting_testing
