// The scanner reader against a scripted key source whose keys carry the pauses before them:
// which bursts are codes, what the code is, and which keys go back to the keyboard.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "goods/barcodes/scanner.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"

using namespace platform;

namespace {

// Keys with the pause (seconds) before each; a wait shorter than the pause uses it up and
// finds nothing. Records the waits asked for, what is given back and whether the buffer was
// emptied.
class ScriptedKeys final : public goods::ScannerKeys {
  public:
    struct Key {
        int code;
        double gap;
    };
    ScriptedKeys(int first, std::vector<Key> rest)
        : first_(first), keys_(rest.begin(), rest.end()) {}
    int last() override { return first_; }
    int wait(double seconds) override {
        waits.push_back(seconds);
        if (keys_.empty()) return 0;
        if (keys_.front().gap > seconds + 1e-9) {
            keys_.front().gap -= seconds;
            return 0;
        }
        const int k = keys_.front().code;
        keys_.pop_front();
        return k;
    }
    int next() override {
        return !keys_.empty() && keys_.front().gap <= 0 ? keys_.front().code : 0;
    }
    int take() override {
        const int k = next();
        if (k) keys_.pop_front();
        return k;
    }
    void give_back(const std::vector<int>& keys) override {
        given.insert(given.end(), keys.begin(), keys.end());
    }
    void clear() override {
        cleared = true;
        keys_.clear();
    }
    std::vector<double> waits;
    std::vector<int> given;
    bool cleared = false;

  private:
    int first_;
    std::deque<Key> keys_;
};

void set(const char* name, Value v) {
    memvar::declare_public(name) = std::move(v);
}

// A burst: every character of the text right after the one before (a scanner's speed).
std::vector<ScriptedKeys::Key> fast(const std::string& s, double gap = 0.001) {
    std::vector<ScriptedKeys::Key> k;
    for (char c : s) k.push_back({static_cast<unsigned char>(c), gap});
    return k;
}

std::string as_text(const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) s += static_cast<char>(k);
    return s;
}

struct Case {
    const char* name;
    bool kod128;
    const char* pref;
    const char* suf;
    std::string burst;  // the first character is the key the caller holds
    bool ok;
    std::string text;
    std::string given;         // keys given back ("" none)
    std::string waiting = "";  // keys that come after a pause longer than the reader waits
};

class Link3Scanner : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        set("sp_cz_ocz", Value(0.0));
        set("sp_cz_pref", Value(""));
        set("sp_cz_suf", Value(""));
        set("sp_kod128", Value(false));
    }
};

const std::string E = "\r";

TEST_P(Link3Scanner, DecidesTheBurst) {
    const Case& c = GetParam();
    set("sp_kod128", Value(c.kod128));
    set("sp_cz_pref", Value(c.pref));
    set("sp_cz_suf", Value(c.suf));
    auto rest = fast(c.burst.substr(1));
    for (auto k : fast(c.waiting, 5.0)) rest.push_back(k);
    ScriptedKeys keys(static_cast<unsigned char>(c.burst[0]), rest);
    goods::ScannerKeysScope scope(&keys);
    std::string text = "old";
    EXPECT_EQ(goods::kod_z_czyt(text), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(as_text(keys.given), c.given);
    if (c.ok && !*c.pref && !*c.suf) {
        EXPECT_TRUE(keys.cleared);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plain, Link3Scanner,
    ::testing::Values(
        Case{"Ean13Enter", false, "", "", "5901234123457" + E, true, "5901234123457", ""},
        Case{"Ean13", false, "", "", "5901234123457", true, "5901234123457", ""},
        Case{"Upc12Enter", false, "", "", "590123412345" + E, true, "590123412345", ""},
        Case{"Upc12", false, "", "", "590123412345", true, "590123412345", ""},
        Case{"Ean8", false, "", "", "59012341", true, "59012341", ""},
        Case{"Ean8Enter", false, "", "", "59012341" + E, true, "59012341", ""},
        Case{"UpcE7Enter", false, "", "", "5901234" + E, true, "5901234", ""},
        Case{"Eleven digits and Enter", false, "", "", "59012341234" + E, false, "59012341234" + E,
             "9012341234" + E},
        Case{"Twelve digits and a letter", false, "", "", "590123412345A", false, "590123412345A",
             "90123412345A"},
        Case{"Ten digits", false, "", "", "5901234123", false, "", "901234123"},
        Case{"A single digit", false, "", "", "5", false, "", ""},
        Case{"A letter first", false, "", "", "A5901234123457", false, "", ""},
        Case{"Code128", true, "", "", "AB1" + E, true, "AB1", ""},
        Case{"Code128 too short", true, "", "", "AB" + E, false, "", "B" + E},
        Case{"Code128 blanks", true, "", "", "  X-12" + E, true, "X-12", ""},
        Case{"Blank framing is none", false, " ", " ", "59012341", true, "59012341", ""},
        // Keys typed by hand after a pause are no part of the burst: they are read later.
        Case{"Hand typing after a pause", false, "", "", "5901", false, "", "901", "xy"}),
    [](const auto& info) {
        std::string n;
        for (char ch : std::string(info.param.name))
            if (isalnum(static_cast<unsigned char>(ch))) n += ch;
        return n;
    });

INSTANTIATE_TEST_SUITE_P(
    Framed, Link3Scanner,
    ::testing::Values(
        Case{"PrefixEan13", false, "#", "", "#5901234123457", true, "5901234123457", ""},
        Case{"PrefixNextScan", false, "#", "", "#5901234123457#12", true, "5901234123457", "#12"},
        Case{"PrefixNotFirst", false, "#", "", "512", false, "", "12"},
        Case{"PrefixNotFirstOneKey", false, "#", "", "51", false, "", ""},
        Case{"SuffixEan8", false, "", "$", "59012341$", true, "59012341", ""},
        Case{"SuffixMissing", false, "", "$", "59012341", false, "", "9012341"},
        Case{"BothUpcEnter", false, "#", "$", "#590123412345" + E + "$", true, "590123412345", ""},
        Case{"Code128Three", true, "#", "$", "#AB1$", false, "", "AB1$"},
        Case{"Code128Four", true, "#", "$", "#AB12$", true, "AB12", ""},
        Case{"SevenDigitsAndALetter", false, "#", "$", "#5901234A$", false, "5901234A",
             "5901234A$"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Link3Scanner, WaitsFollowTheSetting) {
    struct W {
        double ocz;
        double wait;
    };
    for (W w : {W{0, 0.01}, W{0.005, 0.01}, W{0.01, 0.01}, W{0.5, 0.5}}) {
        set("sp_cz_ocz", Value(w.ocz));
        ScriptedKeys keys('5', {});
        goods::ScannerKeysScope scope(&keys);
        std::string text;
        EXPECT_FALSE(goods::kod_z_czyt(text));
        ASSERT_EQ(keys.waits.size(), 1u);
        EXPECT_DOUBLE_EQ(keys.waits[0], w.wait) << w.ocz;
    }
    // The framed reading waits 0.1 second whatever the setting says.
    set("sp_cz_pref", Value("#"));
    ScriptedKeys keys('#', {});
    goods::ScannerKeysScope scope(&keys);
    std::string text;
    EXPECT_FALSE(goods::kod_z_czyt(text));
    for (double w : keys.waits) EXPECT_DOUBLE_EQ(w, 0.1);
    // A letter with Code 128 off reads nothing at all.
    set("sp_cz_pref", Value(""));
    ScriptedKeys letter('A', fast("BC"));
    goods::ScannerKeysScope scope2(&letter);
    EXPECT_FALSE(goods::kod_z_czyt(text));
    EXPECT_TRUE(letter.waits.empty());
}

// On the virtual console no reader is configured: scripted digits are typed, not scanned.
TEST_F(Link3Scanner, TheVirtualConsoleHasNoReader) {
    term::install_virtual();
    ASSERT_EQ(goods::scanner_keys(), nullptr);
    term::keyboard("5901234123457\r");
    std::string text = "x";
    EXPECT_FALSE(goods::kod_z_czyt(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(term::inkey(), '5');
}

}  // namespace
