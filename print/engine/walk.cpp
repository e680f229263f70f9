// Resolution of the field and expression codes of one template line into an output line, and
// the output of that line inside the outline frame: the common core of the header walk, the
// closing section, the additional text file (HASZE) and the footer count (LICZ_STOPKE).
//
// A code's value is inserted once and never scanned again. The wrapped-name forms turn the name
// variable of their code into a list of lines that stays a list for the rest of the print.
#include <algorithm>

#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/engine/engine.h"
#include "print/engine/others.h"
#include "print/engine/state.h"
#include "sales/sales.h"

using namespace platform;

namespace print {

namespace {

// The name variable re-wrapped by the wrapped-name form of a code, or nullptr.
const char* name_variable(const std::string& xx, WalkMode mode) {
    if (xx == "12") return "cKontr";
    if (xx == "02") return "_zaklad";
    // The footer count gets no variable for code 54, so a width in brackets after it is neither
    // evaluated nor removed there; it stays in the line as plain text.
    if (xx == "54") return mode == WalkMode::Count ? nullptr : "_platnik";
    if (xx == "7D") return "pKontr";
    return nullptr;
}

// Positions here are 1-based and 0 means not found, so they can be compared directly with those
// from atn() and tested as true or false.
size_t pos1(const std::string& s, const std::string& what) {
    size_t p = s.find(what);
    return p == std::string::npos ? 0 : p + 1;
}

// A field code the engine does not know: one report per code and print, naming the form, the
// section and the template line; the code prints empty.
void report_unknown_code(const std::string& xx) {
    PrintState* ps = current_print();
    if (!ps) return;
    for (const std::string& c : ps->unknown_reported)
        if (c == xx) return;
    // The code is recorded before the message goes out, and the list lives in PrintState, so a
    // code used on ten lines gives one message, naming the first of them.
    ps->unknown_reported.push_back(xx);
    std::string where = "Format " + alltrim(form_field("nazwa_fa").as_str()) +
                        ": nieznany kod pola \"#" + xx + "\" w linii " +
                        std::to_string(ps->line_no) + " (" + ps->section + ")";
    report_stop(memvar::num("nSeryjny") == 2, where, where);
}

}  // namespace

// An empty text counts as blank too; a tab or any other character than a space does not.
bool blank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

Value lines_value(const std::vector<std::string>& lines) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    return Value::array(std::move(a));
}

std::vector<std::string> value_lines(const Value& v) {
    std::vector<std::string> out;
    // A value that is no list gives an empty result. An element that is not text becomes an empty
    // line instead of being skipped, so the other lines keep their positions.
    if (v.is_array())
        for (const Value& l : v.arr()) out.push_back(l.is_char() ? l.str() : "");
    return out;
}

Value form_field(const char* name) {
    db::WorkArea* w = db::areas().find("poz_fakt");
    if (!w || w->eof() || w->field_index(name) < 0) return Value();
    return w->get(w->field_index(name));
}

bool form_log(const char* name) {
    return form_field(name).as_log(false);
}

// A missing record or field, or one that is not text, also counts as empty, so the default is to
// keep the header lines for the page heading.
bool form_repeat_empty() {
    Value v = form_field("powtorz_n");
    return !v.is_char() || blank(v.str());
}

int form_width() {
    Value v = memvar::value("ile_znakow");
    if (v.is_num()) return static_cast<int>(v.num());
    return static_cast<int>(form_field("dlugosc").as_num(80));
}

// The reference leads to one static string that the next call refills. A caller that needs the
// value across other calls takes a copy, as emit_line does.
const std::string& frame_side() {
    static std::string side;
    side = memvar::text("zn_p0");
    return side;
}

void put_line(const std::string& line) {
    PrintState* ps = current_print();
    tk::dev_linia(Value(line), ps ? ps->page_block : Value());
}

void report_stop(bool serial, const std::string& log_text, const std::string& window) {
    if (serial) {
        std::string task;
        // Without an open task record the entry is still logged, with an empty task. The serial
        // branch returns before the window, so a serial run never waits on a message here.
        if (db::WorkArea* w = db::areas().find("fakt_ser"); w && !w->eof())
            task = db::record_field(*w, "zadanie").as_str();
        sales::add_blad(task, "Wydruk", text::_p(log_text), 1, true);
        return;
    }
    if (!window.empty()) tk::kom3(Value(window), 0, 0, 3);
}

void print_stop(const std::string& log_text, const std::string& window) {
    report_stop(memvar::num("nSeryjny") == 2, log_text, window);
}

// Works through the line from the left: each pass takes the nearest code, appends the text before
// it and its value to nowa_linia, and shortens linia to what follows. Inserted values go only to
// nowa_linia, so a "#" inside a value is not taken for a code. On return linia is empty, except
// after a table marker, where it holds the rest of the line for the caller.
WalkResult resolve_codes(std::string& linia, std::string& nowa_linia, const Totals& totals,
                         WalkMode mode, std::vector<std::string>& tab_nagl, int* licznik) {
    WalkResult r;
    Totals t = totals;
    // Only the local copy is changed; the caller's sums keep their wart_dod.
    if (mode == WalkMode::Additional) t.wart_dod = 0;
    std::vector<std::string> scratch;
    for (;;) {
        size_t a0 = pos1(linia, "@@");
        size_t a1 = static_cast<size_t>(atn("@@", linia, Value(2)));
        size_t h = pos1(linia, "#");
        // Whichever code stands first is resolved first. An "@@" without a partner leaves a1 at 0
        // and is treated as ordinary text.
        if (h && h < a0) a0 = a1 = 0;
        if (a0 && a1) {
            // The opening mark must stand directly before the code. It is dropped from the text in
            // front, and one character behind the code, the place of the closing mark, is skipped
            // as well.
            const bool slow = a0 >= 2 && linia[a0 - 2] == kOpenMark;
            std::string przed = linia.substr(0, a0 - 1);
            if (slow) przed.pop_back();
            // In "ab@@x+1@@c" a0 is 3 and a1 is 8, so three characters from offset 4 give "x+1",
            // and the rest starts at offset 9 with "c".
            std::string co = linia.substr(a0 + 1, a1 - a0 - 2);
            memvar::assign("co", Value(co));
            std::string value = druk_wyr(co, t, slow);
            // The closing section keeps the text before an empty expression, and so does its
            // count.
            if (mode != WalkMode::Closing && mode != WalkMode::Count && blank(value) && co != "00")
                przed = linia_kodow(przed);
            nowa_linia += przed + value;
            size_t next = a1 + 1 + (slow ? 1 : 0);
            linia = next <= linia.size() ? linia.substr(next) : std::string();
            continue;
        }
        if (!h) {
            nowa_linia += linia;
            linia.clear();
            return r;
        }
        const bool slow = h >= 2 && linia[h - 2] == kOpenMark;
        std::string przed = linia.substr(0, h - 1);
        if (slow) przed.pop_back();
        std::string xx = linia.substr(h, 2);
        memvar::assign("co", Value(xx));
        size_t end = 0;
        if (const char* var = name_variable(xx, mode);
            var && linia.size() > h + 2 && linia[h + 2] == '(') {
            size_t e = pos1(linia, ")");
            if (e > h + 3) {
                // For "Nr #12(30) x" h is 4 and e is 10: the two characters from offset 7 give
                // width 30, and the line goes on at offset 10. The variable has to be re-wrapped
                // before okresl_co resolves the code below.
                int width = static_cast<int>(val(linia.substr(h + 3, e - h - 4)));
                memvar::assign(var, lam_nazwe(memvar::value(var), width));
                end = e;
            }
        }
        Value value;
        bool marker = false;
        if (mode == WalkMode::Header && xx == "##") {
            db::WorkArea* nag = db::areas().find("naglowek");
            db::WorkArea* dok = db::areas().find("dokument");
            std::string nr_obcego = nag ? db::record_field(*nag, "nr_obcego").as_str() : "";
            std::string magazyn = dok ? db::record_field(*dok, "magazyn").as_str() : "";
            if (memvar::text("jaka_cena").rfind("sprzedaz", 0) == 0 && !blank(nr_obcego) &&
                magazyn != "4") {
                // A sales document with a foreign number, outside magazyn "4", is a correction:
                // run_sections then prints a first table for the referenced document and a second
                // for this one.
                memvar::assign("czy_korekta", Value(true));
                marker = true;
            } else if (memvar::text("czy_k_zak") == "t" && magazyn != "4") {
                // No marker is raised here, so the walk goes on with the rest of the line.
                // run_sections later sees "t2", prints an extra table for it and sets the variable
                // back to "t".
                memvar::assign("czy_k_zak", Value("t2"));
            } else {
                // With neither case the marker has no table to announce: the text before it turns
                // into as many blanks and the rest of the line is dropped.
                nowa_linia += std::string(przed.size(), ' ');
                linia.clear();
                return r;
            }
            value = Value("");
        } else if (mode == WalkMode::Header &&
                   (text::_lower(xx) == "up" || text::_lower(xx) == "pu")) {
            // The order of the letters matters: run_sections passes the first to the first table
            // and the second to the second, so "up" prints "u" and then "p".
            memvar::assign("_tekst_up", Value(text::_lower(xx)));
            memvar::assign("czy_2tabelki", Value(true));
            marker = true;
            value = Value("");
        } else {
            std::string typ;
            value = okresl_co(xx, t, slow, &typ);
            // The count stays silent because it runs before run_sections switches to the closing
            // section: its report would name the wrong section and line, and would suppress the
            // proper one later.
            if (mode != WalkMode::Count && typ == "U" && !is_listed_code(xx) && value.is_char() &&
                value.str().empty())
                report_unknown_code(xx);
            // Unlike an expression, an empty field code passes the text before it through
            // linia_kodow in every mode, the closing section and its count included; only "00" is
            // exempt.
            if (value.is_char() && blank(value.str()) && xx != "00") przed = linia_kodow(przed);
            if (value.is_array()) {
                // Only the header walk hands over the real heading list; the other modes give
                // druk_tab a scratch list, so their rows cannot get into the page heading.
                if (mode == WalkMode::Header)
                    druk_tab(nowa_linia, przed, value, tab_nagl, licznik, true);
                else
                    druk_tab(nowa_linia, przed, value, scratch, licznik, false);
            }
        }
        nowa_linia += przed + (value.is_char() ? value.str() : std::string());
        size_t next = end ? end : h + 2 + (slow ? 1 : 0);
        linia = next <= linia.size() ? linia.substr(next) : std::string();
        if (marker) {
            r.table_marker = true;
            r.przed_hash = przed;
            return r;
        }
    }
}

bool emit_line(std::string nowa, std::vector<std::string>& sterki, std::vector<int>& poz_sterki,
               bool cut, bool keep, bool blank_is_empty, int* licznik) {
    PrintState* ps = current_print();
    const std::string zn = frame_side();
    const int total = form_width();
    // Two columns go to the frame sides: a form of 80 leaves 78 for the text.
    const int width = total - 2;
    bool tak_druk = true;
    // Counts the characters of the line that take no width on paper, the control codes; each width
    // calculation below has to allow for them.
    int ile_minus = 0;
    auto put = [&](const std::string& line, bool last) {
        // With a counter the line is only counted: nothing is printed, and neither tab_nagl nor
        // gdzie_przed changes.
        if (licznik) {
            ++*licznik;
            return;
        }
        if (keep && ps) {
            ps->tab_nagl.push_back(line);
            // print_marker_rest uses this index to replace the line in the heading when a
            // correction's second table follows.
            if (last) ps->gdzie_przed = ps->tab_nagl.size();
        }
        put_line(line);
    };
    if (blank_is_empty ? blank(nowa) : nowa.empty()) {
        nowa.clear();
    } else {
        ile_minus = zamien_stery(sterki, poz_sterki, nowa);
        while (!nowa.empty() && nowa.back() == ' ') nowa.pop_back();
        memvar::assign("nowa_linia", Value(nowa));
        // A form too narrow to hold a character prints its lines unwrapped.
        while (width >= 1 && static_cast<int>(nowa.size()) - ile_minus > width) {
            tak_druk = false;
            if (cut) {
                int ile_min1 = new_spac(width, sterki);
                nowa = nowa.substr(0, static_cast<size_t>(width)) +
                       odciete_kody(width, sterki, poz_sterki);
                ile_minus = ile_min1;
                break;
            }
            // Each pass prints the front part and keeps the rest: 100 characters at width 78 with
            // a break at 75 give a part padded by 3 blanks and 25 characters left. The break must
            // be at least 1, or the loop would not advance.
            int new_num = lamac_l(nowa, width);
            int ile_min1 = new_spac(new_num, sterki);
            std::string nowa1 = nowa.substr(0, static_cast<size_t>(new_num));
            if (!blank(nowa1))
                put(zn + nowa1 +
                        std::string(static_cast<size_t>(std::max(0, width - new_num + ile_min1)),
                                    ' ') +
                        zn,
                    false);
            nowa = nowa.substr(static_cast<size_t>(new_num));
            ile_minus -= ile_min1;
            memvar::assign("nowa_linia", Value(nowa));
        }
    }
    // A line that was never wrapped prints even when empty, as a framed blank row. After wrapping,
    // an empty remainder adds no row.
    if (tak_druk || (blank_is_empty ? !blank(nowa) : !nowa.empty())) {
        // With total 80 and 30 characters, 4 of them codes, the pad is 80 - 30 + 4 - 2 = 52, which
        // fills the 78 columns. The clamp below keeps a negative pad from becoming a huge size.
        int pad = total - static_cast<int>(nowa.size()) + ile_minus - 2;
        put(zn + nowa + std::string(static_cast<size_t>(std::max(0, pad)), ' ') + zn, true);
    }
    return tak_druk;
}

bool hasze(std::string& linia, std::string& nowa_lin, const Totals& t) {
    // The additional file adds nothing to the page heading, so this list is discarded.
    std::vector<std::string> tab_nagl;
    resolve_codes(linia, nowa_lin, t, WalkMode::Additional, tab_nagl);
    return true;
}

// A dry run of the closing section that notes how many lines follow each table mark. Three lines,
// a "#op" line and two more give "glo" 3 and "#op" 2. The table printers receive these numbers
// through dl_stopki, so the steps here have to stay in line with the closing loop of run_sections.
bool licz_stopke(const std::string& stopka, FooterSections& a, const Totals& t) {
    // The marks of the tables the closing section's print knows, in the order it tests them.
    static const char* const marks[] = {"#op", "#ro", "#fz", "#FZ", "#fp", "#to"};
    a.clear();
    a.emplace_back("glo", 0);
    int licznik = 0;
    std::string rest = stopka;
    const bool serial = memvar::num("nSeryjny") == 2;
    for (size_t p; (p = rest.find("\r\n")) != std::string::npos;) {
        memvar::assign("daj_abs", Value(false));
        std::string linia = rest.substr(0, p);
        rest.erase(0, p + 2);
        if (wytnij_linie(linia, t)) continue;
        const char* mark = nullptr;
        for (const char* m : marks)
            if (linia.find(m) != std::string::npos) {
                mark = m;
                break;
            }
        if (mark) {
            // The lines so far belong to the previous entry, so its count is stored before the new
            // one opens. The mark's own line is not counted.
            a.back().second = licznik;
            a.emplace_back(mark, 0);
            licznik = 0;
            continue;
        }
        int n = 0;
        if (!ile_kodow(linia, n, Value(serial ? 2 : 0))) {
            if (serial) report_stop(true, "Bl`e`dne kody steruja`ce", "");
            return false;
        }
        std::vector<std::string> sterki(static_cast<size_t>(n)), tab;
        std::vector<int> poz(static_cast<size_t>(n), 0);
        std::string nowa;
        // Both calls share the counter: resolve_codes passes it to druk_tab for list values, and
        // emit_line adds one for each printed part of a wrapped line.
        resolve_codes(linia, nowa, t, WalkMode::Count, tab, &licznik);
        emit_line(nowa, sterki, poz, form_log("obetnij_s"), false, false, &licznik);
    }
    a.back().second = licznik;
    return true;
}

bool plik2druk(const std::string& filename, const Totals& t) {
    // The heading, footer and dac_stronke declared below are private to this call; the caller's
    // values show again when the scope ends, on every return path.
    memvar::PrivateScope scope;
    // Empty when the form has no outline, which makes the rule empty too.
    const std::string zn_poz = memvar::text("zn_poz0");
    const int inner = std::max(0, form_width() - 2);
    std::string rule;
    for (int i = 0; i < inner; ++i) rule += zn_poz;
    scope.declare("dev_tytul",
                  lines_value({memvar::text("zn_rlg0") + rule + memvar::text("zn_rpg0")}));
    scope.declare(
        "dev_stopka",
        lines_value({memvar::text("zn_rld0") + rule + memvar::text("zn_rpd0"), tk::txt_reklama()}));
    scope.declare("dac_stronke", Value(false));
    // Stays false until a line has been resolved, so a file without a complete line returns false.
    bool wynik = false;
    std::string text;
    // An unreadable file returns before the page is ejected, so nothing is printed for it.
    if (!fs::readfile(filename, text)) return false;
    tk::dev_eject();
    PrintState* ps = current_print();
    // Messages about unknown codes then name this file and its own line numbers.
    if (ps) ps->section = filename, ps->line_no = 0;
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) {
        std::string linia = text.substr(0, p);
        text.erase(0, p + 2);
        if (ps) ++ps->line_no;
        std::string nowa;
        memvar::assign("nowa_linia", Value(""));
        int n = 0;
        if (!ile_kodow(linia, n)) break;
        std::vector<std::string> sterki(static_cast<size_t>(n));
        std::vector<int> poz(static_cast<size_t>(n), 0);
        wynik = hasze(linia, nowa, t);
        if (!wynik) break;
        emit_line(nowa, sterki, poz, form_log("obetnij_s"), false, true);
    }
    tk::dev_stopka();
    if (memvar::log("p_eject")) tk::dev_eject();
    return wynik;
}

namespace {

// PLIK2DRUK(cFile, nGlobObl, nGlobPod, nGlobBon, nGlobBrut, nWglobObl, nWglobPod, nWglobBon,
// nWglobBrut, nWwartDod): called by name from a print form's expression, inside the print.
const platform::expr::Registrar reg_plik2druk("PLIK2DRUK", [](platform::expr::Args& a) {
    // An argument that is not a number counts as 0.
    auto n = [&](size_t i) { return a[i].is_num() ? a[i].num() : 0.0; };
    Totals t;
    t.global_w_obl = n(1);
    t.global_w_pod = n(2);
    t.global_w_bon = n(3);
    t.global_brut = n(4);
    t.wglob_w_obl = n(5);
    t.wglob_w_pod = n(6);
    t.wglob_w_bon = n(7);
    t.wglob_brut = n(8);
    // wart_dod is not among the arguments; resolve_codes sets it to 0 for the additional file
    // anyway.
    t.wwart_dod = n(9);
    // A first argument that is not text returns false without printing; trailing blanks of the
    // file name are removed.
    return Value(a[0].is_char() && plik2druk(rtrim(a[0].str()), t));
});

}  // namespace

}  // namespace print
