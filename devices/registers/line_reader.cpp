// The reader of the files a register's link program leaves in FISK: one record at a time,
// whatever the family's form (fixed-length records, lines carrying a marker, plain lines).
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/fs/lowio.h"

using namespace platform;

namespace devices {
namespace {

constexpr long kBlock = 200;
const std::string kCrLf = "\r\n";

// The record from `from` of block up to the CR LF, the file set at that CR; false when the
// block has no CR LF after `from`.
bool cut_at_line_end(int handle, const std::string& block, size_t from, std::string& lin_dan) {
    // The seek back assumes the file stands right after block. With 200 characters read and the CR
    // at index 150, it moves back 50, onto the CR, where each_record expects to find it.
    const size_t cr = block.find(kCrLf, from);
    if (cr == std::string::npos) return false;
    lin_dan = block.substr(from, cr - from);
    fs::fseek(handle, -static_cast<long>(block.size() - cr), 1);
    return true;
}

// A record starts five characters before its "@B". As pos counts from 1, a marker at pos 6 means
// the record starts at index 0.
bool read_entry(int handle, std::string& lin_dan) {
    long blocks = 0, pos = 0;
    std::string block = stringseek(handle, "@B", &blocks, &pos);
    if (block.empty()) return false;
    size_t first;
    if (pos >= 6) {
        first = static_cast<size_t>(pos - 6);
    } else {
        // The record began in the block before: read again from its first character.
        const long end = fs::fseek(handle, 0, 1);
        // With a 200-character block ending at offset 400 and pos 3, the record starts at 400 -
        // 200 + 2 - 5 = 197, three characters before the block.
        const long start = end - static_cast<long>(block.size()) + (pos - 1) - 5;
        fs::fseek(handle, start < 0 ? 0 : start, 0);
        fs::fread(handle, block, kBlock);
        first = 0;
    }
    if (cut_at_line_end(handle, block, first, lin_dan)) return true;
    std::string more;
    // The line end may lie in one further block; a record that runs past it is refused.
    fs::fread(handle, more, kBlock);
    const size_t cr = more.find(kCrLf);
    if (cr == std::string::npos) {
        // A CR closing the first block with its LF opening the continuation.
        if (!block.empty() && block.back() == '\r' && !more.empty() && more.front() == '\n') {
            lin_dan = block.substr(first, block.size() - 1 - first);
            // The CR is the last character of the earlier block, so the way back is all of more
            // and one character besides.
            fs::fseek(handle, -static_cast<long>(more.size()) - 1, 1);
            return true;
        }
        return false;
    }
    lin_dan = block.substr(first) + more.substr(0, cr);
    fs::fseek(handle, -static_cast<long>(more.size() - cr), 1);
    return true;
}

// The record runs from the "$" to the line end, and text before the marker is dropped.
// search_again allows a second try when the line end falls outside the block.
bool read_dollar(int handle, std::string& lin_dan, bool search_again) {
    long blocks = 0, pos = 0;
    std::string block = stringseek(handle, "$", &blocks, &pos);
    if (block.empty() || pos <= 0) return false;
    if (cut_at_line_end(handle, block, static_cast<size_t>(pos - 1), lin_dan)) return true;
    if (!search_again) return false;
    // Moves back onto the "$" itself, so that the second block starts with the marker and leaves
    // the record the full block length.
    fs::fseek(handle, -static_cast<long>(block.size() - static_cast<size_t>(pos) + 1), 1);
    block = stringseek(handle, "$", &blocks, &pos);
    if (block.empty() || pos <= 0) return false;
    return cut_at_line_end(handle, block, static_cast<size_t>(pos - 1), lin_dan);
}

bool read_plain(int handle, std::string& lin_dan) {
    const long start = fs::fseek(handle, 0, 1);
    long blocks = 0, pos = 0;
    const std::string block = stringseek(handle, kCrLf, &blocks, &pos);
    // The line end must begin within the first block, so a longer line is refused, as is a last
    // line without CR LF. An empty line is accepted and gives an empty record.
    if (block.empty() || blocks > 0) return false;
    lin_dan = block.substr(0, static_cast<size_t>(pos - 1));
    fs::fseek(handle, start + pos - 1, 0);
    return true;
}

}  // namespace

// Returns the block that holds the marker, with the file left right after that block, which the
// callers' relative seeks rely on. blocks counts the blocks passed before it and position counts
// from 1; without a marker the result is "" and position is 0.
std::string stringseek(int handle, std::string_view marker, long* blocks, long* position) {
    long whole = 0;
    for (;;) {
        std::string block;
        const long n = fs::fread(handle, block, kBlock);
        if (n <= 0) break;
        size_t at = block.find(marker);
        // A two-character marker (CR LF) that begins on the block's last character.
        if (at == std::string::npos && marker.size() == 2 && block.back() == marker[0]) {
            std::string next;
            if (fs::fread(handle, next, 1) == 1) {
                // The character looked at is given back, so the file still stands at the end of
                // block.
                fs::fseek(handle, -1, 1);
                if (next[0] == marker[1]) at = block.size() - 1;
            }
        }
        if (at != std::string::npos) {
            if (blocks) *blocks = whole;
            if (position) *position = static_cast<long>(at) + 1;
            return block;
        }
        ++whole;
        if (n < kBlock) break;
    }
    if (blocks) *blocks = whole;
    if (position) *position = 0;
    return "";
}

// False means the end of the file as well as a record that cannot be read. Only the fixed-length
// family uses ile, and there a short read fails although lin_dan receives the partial text.
bool freadline(int handle, std::string_view kod, long ile, std::string& lin_dan) {
    switch (family_of(kod)) {
        case Family::ps2000: {
            std::string record;
            const long n = fs::fread(handle, record, ile);
            lin_dan = record;
            return n == ile;
        }
        case Family::entry:
            return read_entry(handle, lin_dan);
        case Family::sys600:
            return read_dollar(handle, lin_dan, true);
        case Family::datecs:
            return read_dollar(handle, lin_dan, false);
        case Family::sharp:
        case Family::posnet:
        case Family::novitus:
            return read_plain(handle, lin_dan);
        case Family::none:
            break;
    }
    return false;
}

bool each_record_of(const std::string& path, std::string_view kod, long ile,
                    std::vector<std::string>& records) {
    // Records are added after those already in the vector, which is not cleared first.
    return each_record(path, kod, ile, [&](const std::string& r) {
        records.push_back(r);
        return true;
    });
}

// For the families with a marker, a file that has text but no marker counts as empty; for the
// others only the length decides. An unknown family counts as empty. The file position is moved,
// so a caller that reads afterwards must seek first.
bool spfis_zero(int handle, std::string_view kodslo) {
    switch (family_of(kodslo)) {
        case Family::entry:
            fs::fseek(handle, 0, 0);
            return stringseek(handle, "@B").empty();
        case Family::sys600:
            fs::fseek(handle, 0, 0);
            return stringseek(handle, "$").empty();
        case Family::none:
            return true;
        default:
            return fs::fseek(handle, 0, 2) == 0;
    }
}

}  // namespace devices
