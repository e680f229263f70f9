// Template line syntax and line assembly: the bracket check that marks control codes, the
// replacement of control codes by the device's control strings, and the routines that fit an
// assembled line into the form's width (cut or broken at a blank), print a value of several
// lines in the middle of a template line, and leave out a line whose marked field is empty.
//
// Positions follow the runtime's convention (counted from 1) wherever a routine hands one out
// or takes one in; 0 means "none". Control codes are the text between an opening mark (16) and
// the next closing mark (17); they take no room on paper, so every width below is counted
// without the control strings that replaced them.
#include <algorithm>

#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "print/engine/state.h"

using namespace platform;

namespace print {

namespace {

// Gives the position counted from 1, so that 0 can mean "not found": "{" in "a{b" gives 2. A start
// of 0 is taken as 1, and a start more than one past the end gives 0 instead of searching.
size_t find_from1(const std::string& s, const std::string& what, size_t from1 = 1) {
    if (from1 < 1) from1 = 1;
    if (from1 > s.size() + 1) return 0;
    size_t p = s.find(what, from1 - 1);
    return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

// Turns each "{...}" pair into the two control marks, in place. Since a converted bracket is no
// longer a bracket, every round searches from the start and finds the next pair. licz_l counts the
// opening brackets met, which is the size qrlinie gives its lists for zamien_stery. On a false
// result the pairs before the error are already converted.
bool ile_kodow(std::string& tekst, int& licz_l, const Value& nseryjny) {
    licz_l = 0;
    size_t last_close = 0;
    const char* log_text = nullptr;
    const char* window = nullptr;
    for (;;) {
        size_t p = find_from1(tekst, "{");
        if (!p) break;
        // An opening bracket in front of the last closing one lies inside the code just converted:
        // in "{a{b}" the pair is 1 and 5, and the next round finds the bracket at 3.
        if (p <= last_close) {
            log_text = "Brak nawiasu \"}\"";
            window = "Brak nawiasu \"}\". Skoryguj format dokumentu.";
            break;
        }
        ++licz_l;
        size_t q = find_from1(tekst, "}");
        if (q > p) {
            tekst[p - 1] = kOpenMark;
            tekst[q - 1] = kCloseMark;
            last_close = q;
            continue;
        }
        if (q == 0) {
            log_text = "Brak nawiasu \"}\"";
            window = "Brak nawiasu \"}\". Skoryguj format dokumentu.";
        } else {
            log_text = "Bl`a`d kolejnos`ci nawiaso`w \"}\"";
            window = "Nawias \"}\" nie mox`e poprzedzac` nawiasu \"{\". Skoryguj format dokumentu.";
        }
        break;
    }
    // A "}" that no "{" follows closes nothing: it is ordinary text and is printed.
    if (!log_text) return true;
    report_stop(nseryjny.is_num() && nseryjny.num() == 2, log_text, window);
    return false;
}

// Finds the device string for one code, trying three readings in turn: the table, decimal triples,
// plain text. The table looks at the first and last letter only, in either case, so "bn" and
// "Bold_on" both give dev_b_on.
std::string zobacz_s(const std::string& tekst) {
    static const struct {
        char first, last;
        const char* var;
    } table[] = {{'b', 'n', "dev_b_on"},  {'b', 'f', "dev_b_off"}, {'e', 'n', "dev_e_on"},
                 {'e', 'f', "dev_e_off"}, {'d', 'n', "dev_d_on"},  {'d', 'f', "dev_d_off"},
                 {'i', 'n', "dev_i_on"},  {'i', 'f', "dev_i_off"}, {'u', 'n', "dev_u_on"},
                 {'u', 'f', "dev_u_off"}, {'s', 'n', "dev_s_on"},  {'s', 'f', "dev_s_off"},
                 {'k', '1', "dev_k1"},    {'k', '2', "dev_k2"},    {'k', '3', "dev_k3"},
                 {'k', '4', "dev_k4"},    {'k', '5', "dev_k5"},    {'k', 'f', "dev_k_def"}};
    // On an empty code size() - 1 would wrap round and substr would throw; an empty code falls
    // through to the triples and gives an empty string.
    if (!tekst.empty()) {
        std::string z1 = text::_lower(tekst.substr(0, 1));
        std::string z2 = text::_lower(tekst.substr(tekst.size() - 1));
        for (const auto& row : table)
            if (z1[0] == row.first && z2[0] == row.last) return memvar::text(row.var);
    }
    // Each three digits are one character code, so "027069" becomes characters 27 and 69. The mask
    // keeps the low byte: 300 gives 44.
    if (tekst.size() % 3 == 0) {
        std::string out;
        for (size_t i = 0; i < tekst.size(); i += 3)
            out += static_cast<char>(static_cast<int>(val(tekst.substr(i, 3))) & 0xFF);
        return out;
    }
    return tekst;
}

// Replaces every marked code by its device string and returns the total length of the strings put
// in, which callers subtract to get the printed width. The lists are filled but never grown: the
// caller sizes them beforehand, and with empty lists only the line and the sum are produced.
// Positions count from 1 in the new line, where the earlier codes are already replaced.
int zamien_stery(std::vector<std::string>& sterki, std::vector<int>& poz_sterki,
                 std::string& nowa_linia) {
    size_t ii = 0;
    int ile_minus = 0;
    std::string w = nowa_linia;
    size_t from = 0;
    for (;;) {
        size_t t1 = w.find(kOpenMark, from);
        if (t1 == std::string::npos) break;
        size_t t2 = w.find(kCloseMark, t1 + 1);
        // An opening mark without a closing one stays in the line as it is.
        if (t2 == std::string::npos) break;
        ++ii;
        std::string s = zobacz_s(w.substr(t1 + 1, t2 - t1 - 1));
        w = w.substr(0, t1) + s + w.substr(t2 + 1);
        if (!sterki.empty() && ii <= sterki.size()) {
            sterki[ii - 1] = s;
            if (ii <= poz_sterki.size()) poz_sterki[ii - 1] = static_cast<int>(t1 + 1);
        }
        ile_minus += static_cast<int>(s.size());
        // A control string never holds a mark of its own: the search goes on behind it.
        from = t1 + s.size();
    }
    nowa_linia = w;
    return ile_minus;
}

// Moves on by one character after a hit, so overlapping matches count: "aa" occurs twice in "aaa".
// The empty pattern is turned away first because find would match it at every position.
int ile_zn(const std::string& tekst, const std::string& zn) {
    if (zn.empty()) return 0;
    int n = 0;
    for (size_t p = tekst.find(zn); p != std::string::npos; p = tekst.find(zn, p + 1)) ++n;
    return n;
}

// Counts lines ended by CR LF, plus one for each further piece when a line is longer than width;
// text behind the last line end is not counted. "abcdefg\r\nxy" at width 3 gives 3, for abc, def
// and g. A width of 0 or less turns the splitting off.
int ile_linijek(const std::string& s, int width) {
    int n = ile_zn(s, "\r\n");
    int result = n;
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t e = s.find("\r\n", start);
        std::string line = s.substr(start, e - start);
        start = e + 2;
        while (width > 0 && static_cast<int>(line.size()) > width) {
            ++result;
            line.erase(0, static_cast<size_t>(width));
        }
    }
    return result;
}

// Position of the n-th match, or 0 when there are fewer; a ktore that is no number or is below 1
// means the first. The search goes on behind the whole match, so unlike in ile_zn matches do not
// overlap: the second "aa" in "aaaa" is at 3.
int atn(const std::string& co, const std::string& gdzie, const Value& ktore) {
    int n = 1;
    if (ktore.is_num() && e_int(ktore.num()) >= 1) n = static_cast<int>(e_int(ktore.num()));
    if (co.empty()) return 0;
    size_t from = 0;
    for (int i = 1;; ++i) {
        size_t p = gdzie.find(co, from);
        if (p == std::string::npos) return 0;
        if (i == n) return static_cast<int>(p + 1);
        from = p + co.size();
    }
}

// Gives the length of the part to break off, at the last blank within numer, with that blank
// included: "ab cd ef" with 7 gives 6. Without a blank the answer is numer itself, a cut inside
// the word. For a positive numer the result is at least 1, which keeps the loop in zloz_linie
// moving.
int lamac_l(const std::string& tekst, int numer) {
    for (int i = numer; i >= 1; --i)
        if (static_cast<size_t>(i) <= tekst.size() && tekst[static_cast<size_t>(i - 1)] == ' ')
            return i;
    return numer;
}

// Keeps the codes and their marks in their columns and blanks everything else, so the result is as
// long as the input. An opening mark that is never closed counts as ordinary text.
std::string linia_kodow(const std::string& linia) {
    std::string out(linia.size(), ' ');
    bool in = false;
    for (size_t i = 0; i < linia.size(); ++i) {
        char c = linia[i];
        if (!in && c == kOpenMark && linia.find(kCloseMark, i + 1) != std::string::npos) in = true;
        if (in) out[i] = c;
        if (in && c == kCloseMark) in = false;
    }
    return out;
}

// The other half of linia_kodow: codes are left out altogether and each remaining character
// becomes a blank, which gives the printed width of the line.
std::string pusta_linia(const std::string& linia) {
    size_t n = 0;
    bool in = false;
    for (size_t i = 0; i < linia.size(); ++i) {
        char c = linia[i];
        if (!in && c == kOpenMark && linia.find(kCloseMark, i + 1) != std::string::npos) {
            in = true;
            continue;
        }
        if (in) {
            if (c == kCloseMark) in = false;
            continue;
        }
        ++n;
    }
    return std::string(n, ' ');
}

// Works on the memory variable nowa_linia, so the assembled line must be stored there before the
// call. Adds up the lengths of the strings that lie wholly within its first dokad characters; one
// cut by that limit adds nothing.
int new_spac(int dokad, const std::vector<std::string>& sterki) {
    if (sterki.empty()) return 0;
    std::string examined = memvar::text("nowa_linia");
    if (dokad < 0) dokad = 0;
    examined = examined.substr(0, std::min(examined.size(), static_cast<size_t>(dokad)));
    int n = 0;
    for (const std::string& s : sterki)
        if (!s.empty() && examined.find(s) != std::string::npos) n += static_cast<int>(s.size());
    return n;
}

// Joins the control strings that start behind poz_konca. From the first such position the rest are
// taken without a test, so positions must rise, as zamien_stery fills them: with 3, 10, 20 and a
// cut at 9, the second and third are returned.
std::string odciete_kody(int poz_konca, const std::vector<std::string>& sterki,
                         const std::vector<int>& poz_sterki) {
    std::string out;
    for (size_t i = 0; i < poz_sterki.size(); ++i) {
        if (poz_sterki[i] > poz_konca) {
            for (size_t k = i; k < poz_sterki.size() && k < sterki.size(); ++k) out += sterki[k];
            break;
        }
    }
    return out;
}

// Frames and pads a line to the form's width. Pieces broken off on the way are printed here, or
// only counted when licznik is given; the last piece is returned, neither printed nor counted, and
// is left to the caller.
std::string zloz_linie(const std::string& poczatek, const Value& koniec,
                       std::vector<std::string>& tab_nagl, int* licznik) {
    std::string line = poczatek + (koniec.is_char() ? koniec.str() : std::string());
    std::vector<std::string> no_s;
    std::vector<int> no_p;
    int minus = zamien_stery(no_s, no_p, line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Two columns go to the frame. The lower limit of 1 keeps the breaking loop from running
    // without end on a very narrow form.
    const int width = std::max(1, form_width() - 2);
    const std::string& zn = frame_side();
    while (static_cast<int>(line.size()) - minus > width) {
        if (form_log("obetnij_n")) {
            line = line.substr(0, static_cast<size_t>(width));
            // The cut line is exactly width characters long, so with minus at 0 the padding below
            // comes to 0.
            minus = 0;
            break;
        }
        // At width 10 "alpha beta gamma" breaks at 6: "alpha " gets 4 blanks of padding, and "beta
        // gamma" just fits and stays for the return.
        int p = lamac_l(line, width);
        std::string piece = line.substr(0, static_cast<size_t>(p));
        // A piece of blanks alone is dropped: neither printed nor counted.
        if (piece.find_first_not_of(' ') != std::string::npos) {
            std::string framed = zn + piece + std::string(static_cast<size_t>(width - p), ' ') + zn;
            if (form_repeat_empty()) tab_nagl.push_back(framed);
            if (licznik)
                ++*licznik;
            else
                put_line(framed);
        }
        line = line.substr(static_cast<size_t>(p));
    }
    int pad = width - (static_cast<int>(line.size()) - minus);
    return zn + line + std::string(static_cast<size_t>(std::max(0, pad)), ' ') + zn;
}

// Makes one text of the name and breaks it into an array of lines for druk_tab. Array elements are
// joined with nothing between them, and elements that are not text are skipped.
Value lam_nazwe(const Value& nazwa, int lenline) {
    std::string text;
    if (nazwa.is_array()) {
        for (const Value& v : nazwa.arr())
            if (v.is_char()) text += v.str();
    } else if (nazwa.is_char()) {
        text = nazwa.str();
    }
    for (size_t p; (p = text.find("\x8D\n")) != std::string::npos;) text.erase(p, 2);
    // A name padded to its field's width makes no line of blanks.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    Array lines;
    for (std::string& l : string2array(text, std::max(1, lenline), true))
        lines.push_back(Value(std::move(l)));
    return Value::array(std::move(lines));
}

// Prints all lines but the last, which goes back in linie so that the caller can finish the
// template line with it. Once a first line has been printed, the two prefixes are replaced by
// blanks of equal printed width, so the remainder lines up beneath. With a single line nothing is
// printed and the prefixes stay; with none, linie becomes an empty text.
bool druk_tab(std::string& przed0, std::string& przed1, Value& linie,
              std::vector<std::string>& tab_nagl, int* licznik, bool czy_nagl) {
    std::vector<std::string> lines;
    if (linie.is_array())
        for (const Value& v : linie.arr()) lines.push_back(v.is_char() ? v.str() : "");
    const std::string blank0 = pusta_linia(przed0), blank1 = pusta_linia(przed1);
    const size_t n = lines.size();
    auto put = [&](const std::string& text) {
        if (licznik) {
            // zloz_linie counts only the pieces it breaks off, so the line it returns is added
            // here.
            zloz_linie(text, Value(), tab_nagl, licznik);
            ++*licznik;
            return;
        }
        std::string l = zloz_linie(text, Value(), tab_nagl);
        put_line(l);
        if (czy_nagl && form_repeat_empty()) tab_nagl.push_back(l);
    };
    for (size_t i = 1; i <= n; ++i) {
        if (i == 1 && n > 1)
            put(przed0 + przed1 + lines[0]);
        else if (i > 1 && i < n)
            put(blank0 + blank1 + lines[i - 1]);
        else if (i == n && n > 1) {
            przed0 = blank0;
            przed1 = blank1;
        }
    }
    linie = Value(n ? lines.back() : std::string());
    return true;
}

// Takes each "&&" and its two-character code out of the line, so "ab &&07cd" becomes "ab cd"; the
// values are looked up but not put in. One blank text value is enough to return true, whatever the
// other fields hold. Code "00" and values that are not text never drop the line.
bool wytnij_linie(std::string& linia, const Totals& t) {
    std::string rest = linia, out;
    bool drop = false;
    size_t p;
    while (!rest.empty() && (p = rest.find("&&")) != std::string::npos) {
        out += rest.substr(0, p);
        std::string code = rest.substr(p + 2, 2);
        // A code cut short by the end of the line leaves no rest, which ends the loop.
        rest = p + 4 <= rest.size() ? rest.substr(p + 4) : std::string();
        // A field with nothing to print leaves its line out, also when its value is the blank
        // that some codes give for an empty field (a customer without a tax number).
        Value v = okresl_co(code, t, false);
        if (v.is_char() && blank(v.str()) && code != "00") drop = true;
    }
    linia = out + rest;
    return drop;
}

// Compares names without regard to case or outer blanks; the first match wins and an unknown
// symbol has 0 lines.
int dl_stopki(const FooterSections& a, const std::string& symbol) {
    const std::string want = text::_upper(alltrim(symbol));
    for (const auto& [name, count] : a)
        if (text::_upper(alltrim(name)) == want) return count;
    return 0;
}

}  // namespace print
