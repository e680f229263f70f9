// The damaged-file corpus (tests/damage/corpus.txt): every damage it lists is made to a fresh
// data folder, then the program is started on the virtual console and brelstan lists the
// enterprises. A damage is said on the screen (naming the file) or by brelstan, never read as
// data, and neither of them writes anything into the folder, save an index the start finds
// broken as it reads it, which is built again from its table and said.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "app_fixture.h"
#include "platform/db/cdx_format.h"
#include "platform/fs/run.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace app_testing;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> split(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        std::string part =
            s.substr(start, at == std::string::npos ? std::string::npos : at - start);
        while (!part.empty() && part.front() == ' ') part.erase(0, 1);
        while (!part.empty() && part.back() == ' ') part.pop_back();
        out.push_back(part);
        if (at == std::string::npos) return out;
        start = at + sep.size();
    }
}

struct Entry {
    std::string line, file, damage, message, list;
    int start = 0;
};

std::vector<Entry> corpus() {
    std::ifstream in(std::string(ZEL_SOURCE_DIR) + "/tests/damage/corpus.txt");
    std::vector<Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> c = split(line, " | ");
        if (c.size() != 5)
            throw std::runtime_error("corpus line of " + std::to_string(c.size()) +
                                     " columns: " + line);
        out.push_back({line, c[0], c[1], c[3], c[4], std::stoi(c[2])});
    }
    return out;
}

// Every file of the folder with its bytes, the event logs, the station's memory of its last
// enterprise and the process's own work tables (_WRK..., made by every start) aside.
std::map<std::string, std::string> folder_state(const std::string& dir) {
    std::map<std::string, std::string> state;
    for (const auto& e : stdfs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string name = upper(e.path().filename().string());
        if (name.ends_with(".LOG") || name.starts_with("STACJA") || name.starts_with("_WRK"))
            continue;
        state[e.path().string()] = slurp(e.path().string());
    }
    return state;
}

std::string find_file(const std::string& dir, const std::string& name) {
    std::string found;
    for (const auto& e : stdfs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && upper(e.path().filename().string()) == upper(name)) {
            if (!found.empty()) throw std::runtime_error(name + " is not the only one");
            found = e.path().string();
        }
    if (found.empty()) throw std::runtime_error(name + " is not in the folder");
    return found;
}

uint32_t get(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b.at(at + i));
    return v;
}
void put(std::string& b, size_t at, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; ++i) b.at(at + i) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Applies one "operation argument..." of a corpus line to a file's bytes.
void damage(std::string& b, const std::string& op) {
    std::istringstream in(op);
    std::string what;
    in >> what;
    if (what == "header-length" || what == "count") {
        long d = 0;
        in >> d;
        size_t at = what == "count" ? 4 : 8;
        int width = what == "count" ? 4 : 2;
        put(b, at, width, static_cast<uint32_t>(static_cast<long>(get(b, at, width)) + d));
    } else if (what == "cut-end") {
        size_t n = 0;
        in >> n;
        b.resize(b.size() - n);
    } else if (what == "cut") {
        size_t n = 0;
        in >> n;
        b.resize(n);
    } else if (what == "byte") {
        size_t at = 0;
        int v = 0;
        in >> at >> v;
        b.at(at) = static_cast<char>(v);
    } else if (what == "replace" || what == "replace-blanks") {
        std::string from, to;
        in >> from >> to;
        std::replace(to.begin(), to.end(), '_', ' ');
        if (what == "replace-blanks") std::replace(from.begin(), from.end(), '_', ' ');
        if (from.size() != to.size()) throw std::runtime_error("replace of another length");
        size_t at = b.find(from);
        if (at == std::string::npos) throw std::runtime_error(from + " is not in the file");
        for (; at != std::string::npos; at = b.find(from, at + 1)) b.replace(at, to.size(), to);
    } else if (what == "leaf-siblings" || what == "leaf-self") {
        uint32_t page = 0;
        if (what == "leaf-siblings") in >> page;
        namespace cdx = platform::db::cdx;
        int changed = 0;
        // The tag directory's own tree (its root in the file's header) is left sound by
        // leaf-self: the tags open, and only a walk of their keys meets the links.
        const uint32_t directory = get(b, cdx::kHdrRoot, 4);
        for (size_t at = cdx::kHeaderSize; at + cdx::kPage <= b.size(); at += cdx::kPage)
            if (uint32_t attr = get(b, at + cdx::kPgAttr, 2);
                (attr & cdx::kAttrLeaf) != 0 && attr <= cdx::kAttrMax &&
                !(what == "leaf-self" && at == directory)) {
                put(b, at + cdx::kPgRight, 4,
                    what == "leaf-self" ? static_cast<uint32_t>(at) : page * cdx::kPage);
                ++changed;
            }
        if (!changed) throw std::runtime_error("no leaf page");
    } else if (what == "field") {
        // field R F T: the text into field F of record R (fields counted from 1)
        uint32_t rec = 0, field = 0;
        std::string text;
        in >> rec >> field >> text;
        size_t hl = get(b, 8, 2), rl = get(b, 10, 2), at = 1;
        for (uint32_t f = 1; f < field; ++f) at += static_cast<uint8_t>(b.at(32 * f + 16));
        size_t len = static_cast<uint8_t>(b.at(32 * field + 16));
        text.resize(len, ' ');
        b.replace(hl + (rec - 1) * rl + at, len, text);
    } else if (what == "last-mark") {
        int v = 0;
        in >> v;
        const size_t hl = get(b, 8, 2), rl = get(b, 10, 2);
        if (b.size() < hl + rl) throw std::runtime_error("no record");
        b.at(hl + ((b.size() - hl) / rl - 1) * rl) = static_cast<char>(v);
    } else {
        throw std::runtime_error("unknown damage " + what);
    }
}

class DamageCorpus : public AppTest {
  protected:
    // Starts the program; Enter answers every message, Esc leaves the main menu. The exit code,
    // with every screen seen on the way.
    int start(std::string& seen, bool& menu_shown) {
        std::function<void()> look = [&] {
            std::string s = term::screen_text();
            seen += s;
            if (s.find("Wprowadzanie") != std::string::npos &&
                s.find("Kartoteki") != std::string::npos) {
                menu_shown = true;
                keys().key(term::K_ESC).key('T');  // the end confirmed
            } else {
                keys().key(term::K_ENTER).action(look);
            }
        };
        keys().action(look);
        return app::run_program(Value(dir));
    }
};

TEST_F(DamageCorpus, EveryDamageIsSaidAndNothingIsWritten) {
    std::vector<Entry> entries = corpus();
    ASSERT_FALSE(entries.empty());
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.line);
        TearDown();
        SetUp();
        std::string path = find_file(dir, e.file);
        std::string bytes = slurp(path);
        for (const std::string& op : split(e.damage, " + ")) damage(bytes, op);
        spit(path, bytes);
        const auto before = folder_state(dir);

        std::string seen;
        bool menu_shown = false;
        EXPECT_EQ(start(seen, menu_shown), e.start);
        EXPECT_EQ(menu_shown, e.start == 0);
        EXPECT_NE(seen.find(text::to_utf8(text::_p(e.message), text::kLatin2)), std::string::npos)
            << seen;
        EXPECT_EQ(seen.find(dir), std::string::npos) << "no path of this machine";
        db::areas().close_all();

        // brelstan lists from the configuration folder's tables only.
        zel_test::TempDir outputs("zel-list");
        const std::string out = outputs.file("list");
        std::string why;
        fs::RunOptions o;
        o.stdout_file = out;
        o.stderr_file = out + ".err";
        int rc = fs::run_program({ZEL_BRELSTAN, dir, "list"}, o, &why);
        std::string said = slurp(out + ".err");
        if (e.list == "-") {
            EXPECT_EQ(rc, 0) << said << why;
        } else {
            EXPECT_EQ(rc, 1) << why;
            EXPECT_NE(said.find(e.list), std::string::npos) << said;
            EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
        }
        const auto after = folder_state(dir);
        // An index the start built again from its table is the one file it writes.
        const bool rebuilt = e.message.find("odbudowany") != std::string::npos;
        for (const auto& [file, bytes] : after) {
            auto it = before.find(file);
            if (rebuilt && it != before.end() && upper(file) == upper(path)) continue;
            EXPECT_TRUE(it != before.end() && it->second == bytes) << file << " written";
        }
        for (const auto& [file, bytes] : before) EXPECT_TRUE(after.count(file)) << file << " gone";
    }
}

}  // namespace
