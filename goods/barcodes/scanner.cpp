// The scanner reader: tells a burst of keys typed by a keyboard-wedge scanner from keys typed
// by hand, by the pause between keys and by the shape of the burst (the EAN/UPC lengths, or any
// code of 4 characters and more where Code 128 is allowed), and returns the code.
//
// Keys are never lost: every key read after the first that does not end in a code goes back to
// the keyboard buffer, in its order and ahead of the keys still waiting there; the first one
// stays with the caller, which took it.
#include "goods/barcodes/scanner.h"

#include <algorithm>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"

using namespace platform;

namespace goods {
namespace {

constexpr int kEnter = 13;
// The fixed wait between the keys of a burst framed by a prefix or a suffix.
constexpr double kFramedWait = 0.1;
// The shortest wait between two keys of a plain burst, and the wait for a key trailing a code.
constexpr double kShortestWait = 0.01;

class ConsoleKeys final : public ScannerKeys {
  public:
    int last() override { return term::lastkey(); }
    int wait(double seconds) override { return term::e_inkey(std::max(seconds, kShortestWait)); }
    int next() override { return term::nextkey(); }
    int take() override { return term::inkey(); }
    void give_back(const std::vector<int>& keys) override {
        for (int k : keys) term::push_key(k);
    }
    void clear() override { term::clear_keyboard(); }
    void set_last(int key) override { term::set_lastkey(key); }
};

ScannerKeys* installed = nullptr;

// A framing character of the scanner (prefix or suffix): in use when set and not a blank.
int framing(const char* name) {
    const std::string s = memvar::text(name);
    return !s.empty() && s[0] != ' ' ? static_cast<unsigned char>(s[0]) : 0;
}

// The character a key stands for in the code; keys outside the character range (function and
// cursor keys inside a burst) count as a character that is no digit.
char as_char(int key) {
    return key > 0 && key < 256 ? static_cast<char>(key) : '\0';
}

std::string as_text(const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) s += as_char(k);
    return s;
}

bool all_digits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decision on a burst: a Code 128 code, or a digit code of an EAN/UPC length (with or
// without its final Enter). `text` receives the code, or the rejected candidate.
bool decide(const std::vector<int>& burst, std::string& text) {
    const std::string s = as_text(burst);
    const size_t n = s.size();
    if (memvar::log("sp_kod128") && n >= 4) {
        text = alltrim(s);
        if (!text.empty() && text.back() == static_cast<char>(kEnter)) text.pop_back();
        return true;
    }
    const bool enter = n > 0 && s.back() == static_cast<char>(kEnter);
    size_t take = 0;
    if (n == 14 && enter)
        take = 13;
    else if (n == 13)
        take = enter ? 12 : 13;
    else if (n == 9 && enter)
        take = 8;
    else if (n == 8)
        take = enter ? 7 : 8;
    else if (n == 12 || n == 7)
        take = n;
    if (take == 0) return false;
    text = s.substr(0, take);
    return all_digits(text);
}

// Puts the keys back, followed by every key still waiting, so that they are read in order.
void give_back(ScannerKeys& k, std::vector<int> keys) {
    while (k.next() != 0) keys.push_back(k.take());
    k.give_back(keys);
}

}  // namespace

ScannerKeys* scanner_keys() {
    static ConsoleKeys console;
    if (installed) return installed;
    return term::backend().keys_typed_ahead() ? &console : nullptr;
}

ScannerKeysScope::ScannerKeysScope(ScannerKeys* keys) : before_(installed) {
    installed = keys;
}

ScannerKeysScope::~ScannerKeysScope() {
    installed = before_;
}

bool kod_z_czyt(std::string& text) {
    text.clear();
    ScannerKeys* k = scanner_keys();
    if (!k) return false;
    const int first = k->last();
    if (framing("sp_cz_pref") || framing("sp_cz_suf")) return kod_czyt_p(first, text);
    const char c = as_char(first);
    if (!memvar::log("sp_kod128") && !(c >= '0' && c <= '9')) return false;
    const double gap = std::max(memvar::num("sp_cz_ocz", 0), kShortestWait);
    std::vector<int> burst{first};
    for (int key; (key = k->wait(gap)) != 0;) burst.push_back(key);
    if (decide(burst, text)) {
        k->wait(kShortestWait);
        k->clear();
        return true;
    }
    if (burst.size() > 1) {
        give_back(*k, std::vector<int>(burst.begin() + 1, burst.end()));
        k->set_last(first);
    }
    return false;
}

bool kod_czyt_p(int znak1, std::string& text) {
    text.clear();
    ScannerKeys* k = scanner_keys();
    if (!k) return false;
    const int pref = framing("sp_cz_pref"), suf = framing("sp_cz_suf");
    std::vector<int> bufor{znak1}, do_zwrotu;
    if ((pref && znak1 == pref) || suf) {
        for (int key; (key = k->wait(kFramedWait)) != 0;) {
            if (suf && key == suf) {
                bufor.push_back(key);
                break;
            }
            if (pref && !suf && key == pref) {  // the next scan has begun
                do_zwrotu.push_back(key);
                break;
            }
            bufor.push_back(key);
        }
    }
    // The keys read after the first, as they came: what goes back when no code is taken.
    std::vector<int> unused(bufor.begin() + 1, bufor.end());
    bool zwrot = false;
    if (!suf || bufor.back() == suf) {
        std::vector<int> code = bufor;
        if (suf) code.pop_back();
        if (pref && !code.empty()) code.erase(code.begin());
        zwrot = decide(code, text);
        if (zwrot) {
            unused.clear();
            if (suf) do_zwrotu.clear();
        }
    }
    for (int key; (key = k->wait(kFramedWait)) != 0;) do_zwrotu.push_back(key);
    if (!unused.empty() || do_zwrotu.size() > 1) {
        unused.insert(unused.end(), do_zwrotu.begin(), do_zwrotu.end());
        give_back(*k, unused);
        if (!zwrot) k->set_last(znak1);
    }
    return zwrot;
}

}  // namespace goods
