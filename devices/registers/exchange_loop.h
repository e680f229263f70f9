// The reading loop over an exchange file (see exchange.h).
#pragma once

#include <string>

#include "platform/fs/lowio.h"

namespace devices {

// The result is false only when the file cannot be opened; a stop asked for by fn and an
// unreadable record both still give true.
template <class Fn>
bool each_record(const std::string& path, std::string_view kod, long ile, Fn fn) {
    namespace fs = platform::fs;
    const int h = fs::fopen(path, fs::FO_READ);
    if (h < 0) return false;
    fs::fseek(h, 0, 0);
    bool read_one = false;
    for (;;) {
        // freadline leaves the file at the CR LF ending a record, so those two bytes are consumed
        // before the next one.
        if (read_one) {
            std::string crlf;
            if (fs::fread(h, crlf, 2) != 2 || crlf != "\r\n") break;
        }
        std::string line;
        if (!freadline(h, kod, ile, line)) break;
        read_one = true;
        if (!fn(line)) break;
    }
    fs::fclose(h);
    return true;
}

}  // namespace devices
