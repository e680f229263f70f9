// The printout of one run of an import file's report, and the choice of the run to print
// (see import.h).
#include <array>
#include <vector>

#include "exchange/vxml/import.h"
#include "exchange/vxml/import_report.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

// Prints one run of an import report and lets the operator choose the run. dr_rap opens the table,
// gathers the runs that have records and passes the chosen number to fimp_rapdr, which scopes the
// table to that run and walks it in the order of tag 1. Records outside section 2 go out as single
// lines through dr_elem; section 2 becomes a framed two-column table whose rows are gathered
// before its head is printed. The page heading and footer are held in the private variables
// dev_tytul and dev_stopka, reassigned as the table opens, breaks and closes. Local guards put
// back the tag, scope and selected area on every return.
constexpr size_t kCol1 = 34, kCol2 = 61;
// The documents table's head: the top frame, two heading lines, a separator, the column numbers
// and a separator.
constexpr int kTableHead = 6;
// The lines a page must hold: the section's name, the table's head, a document's two lines,
// the bottom frame and the two footer lines.
constexpr int kPageLeast = 1 + kTableHead + 2 + 1 + 2;

void kom(const std::string& line, int seconds = 0) {
    tk::kom3(Value::array({Value(line)}), 0, 0, seconds);
}

// Cuts at the first dot, not the last: "a.b.xml" gives "a", the same cut that report_base_name
// makes, so both arrive at the same table name.
std::string base_of(const std::string& name) {
    std::string b = alltrim(name);
    const size_t dot = b.find('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

std::string ext() {
    return std::string(db::kIndexExtension);
}

// The line-drawing characters of the printout: the console's box characters when the station
// prints graphics (p_graf), plain signs otherwise.
struct Frame {
    std::string h, v, tl, tj, tr, lj, x, rj, bl, bj, br;
    static Frame make() {
        if (memvar::log("p_graf"))
            return {"\xC4", "\xB3", "\xDA", "\xC2", "\xBF", "\xC3",
                    "\xC5", "\xB4", "\xC0", "\xC1", "\xD9"};
        return {"-", "|", "+", "+", "+", "+", "+", "+", "+", "+", "+"};
    }
    // Every line of the frame is 98 characters wide: the two columns of 34 and 61 plus three
    // signs. row() reaches the same width only when its cells are already exactly kCol1 and kCol2
    // wide, which centred() and cell() see to.
    std::string rule(const std::string& a, const std::string& m, const std::string& b) const {
        std::string out = a;
        for (size_t i = 0; i < kCol1; ++i) out += h;
        out += m;
        for (size_t i = 0; i < kCol2; ++i) out += h;
        return out + b;
    }
    std::string top() const { return rule(tl, tj, tr); }
    std::string sep() const { return rule(lj, x, rj); }
    std::string bottom() const { return rule(bl, bj, br); }
    std::string row(const std::string& c1, const std::string& c2) const {
        return v + c1 + v + c2 + v;
    }
};

// An odd remainder goes to the right: "1" in 34 columns gets 16 blanks before it and 17 after.
// Text as long as the width or longer is cut, so a heading never pushes the frame out.
std::string centred(const std::string& t, size_t width) {
    if (t.size() >= width) return t.substr(0, width);
    const size_t left = (width - t.size()) / 2;
    return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

// One of the width's characters is the leading blank, so column 1 leaves 33 for text, enough for
// the 32 characters of NAZWA, and column 2 leaves 60.
std::string cell(const std::string& t, size_t width) {
    return " " + padr(t, static_cast<int>(width) - 1);
}

// The parts of a document's value, split at "|".
std::vector<std::string> parts(const std::string& value) {
    // The result holds at least three parts, so callers may index 0 to 2 unchecked: "A|B" gives
    // "A", "B" and "", and an empty value gives three empty parts. Parts beyond the third are kept
    // too.
    std::vector<std::string> p;
    size_t from = 0;
    for (;;) {
        const size_t bar = value.find('|', from);
        p.push_back(value.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    while (p.size() < 3) p.emplace_back();
    return p;
}

void line(const std::string& t) {
    tk::dev_linia(Value(t));
}

}  // namespace

// Prints the current record of fimprap, which must be open, without moving off it. Field number 0
// is a section's own record and prints as its bare name; a positive number prints as an indented
// "name: value". A negative number is reported and gives false, on which the print loop stops.
bool dr_elem() {
    db::WorkArea& w = *db::areas().find("fimprap");
    const double nr = db::field_num(w, "nr_pola");
    if (nr < 0) {
        kom("Niepoprawnie okres`lony typ pola w bazie raportuja`cej", 3);
        return false;
    }
    if (nr == 0) {
        line(db::field_text(w, "nazwa"));
        return true;
    }
    std::string name = alltrim(db::field_text(w, "nazwa"));
    // The colon is added only where the name lacks one, so "Plik" and "Plik:" both print as
    // "Plik:".
    if (name.empty() || name.back() != ':') name += ":";
    line("   " + name + " " + alltrim(db::field_text(w, "wartosc")));
    return true;
}

// Prints run nPrzebieg of the report, or the last run when that is not a number. With lOtwierac
// the table is opened and closed here; without it the caller must have it open already. False
// means that there was nothing to print from; a cancelled device choice or a broken-off printing
// still gives true.
bool fimp_rapdr(const std::string& cPlik, const Value& nPrzebieg, bool lOtwierac) {
    const int area = db::areas().current_area();
    const std::string base = base_of(cPlik);
    const std::string folder = memvar::text("vxml_imcat");
    // Both files are looked for before frap_init, because frap_init makes a missing table: without
    // this test, asking for a report that does not exist would create an empty one.
    if (!fs::file(folder + base + ".dbf")) {
        kom("Brak pliku raportu: " + base + ".dbf");
        return false;
    }
    if (!fs::file(folder + base + ext())) {
        kom("Brak pliku indeksowego raportu: " + base + ext());
        return false;
    }
    if (lOtwierac && !frap_init(cPlik)) return false;
    // Guards are undone in reverse order of declaration, so the tag and scope below are restored
    // while the table is still open, and only then is it closed and the caller's area selected.
    struct Close {
        bool on;
        int area;
        ~Close() {
            if (on) frap_close();
            db::areas().select_area(area);
        }
    } close{lOtwierac, area};
    db::WorkArea* t = db::areas().find("fimprap");
    if (!t) return false;
    db::WorkArea& w = *t;
    const int tag = w.order_number();
    struct Tag {
        db::WorkArea& w;
        int tag;
        ~Tag() {
            // The scope is taken off while the order it was set on is still selected; only then
            // does the tag change back.
            db::db_set_scope(w, 255, Value());
            w.set_order(tag);
        }
    } restore_tag{w, tag};
    w.set_order(1);
    const std::string ez = memvar::text("p_przds") + memvar::text("p_zkld");
    double run = 0;
    if (nPrzebieg.is_num()) {
        // Tag 1 sorts by run right after the two leading fields, so the last record matching those
        // fields alone belongs to the highest run.
        run = nPrzebieg.num();
    } else if (w.seek(Value(text::_pl(ez)), false, true)) {
        run = db::field_num(w, "przebieg");
    }
    // The run is padded to three places as in the index key: run 7 is sought as "  7", so it
    // cannot match run 70 or 700.
    const std::string key = text::_pl(ez + str(run, 3));
    if (!w.seek(Value(key))) {
        kom("Brak raportu z importu pliku: " + cPlik + " dla przebiegu nr: " + alltrim(str(run, 3)),
            3);
        return false;
    }
    // With the scope set to this run's key, eof() in the loops below means the end of the run, not
    // of the table.
    db::db_set_scope(w, 255, Value(key));
    w.go_top();
    memvar::PrivateScope scope;
    // These variables are private to this call, so the reassigned headings and footers do not
    // outlive it. The device guard is declared later and therefore closes the device while they
    // still exist.
    for (const char* n : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(n);
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_tytul", Value::array());
    scope.declare("dev_stopka", Value::array({Value(""), Value(tk::txt_reklama())}));
    scope.declare("dev_left", memvar::value("sp_lmargin"));
    scope.declare("dev_top", Value(0));
    if (tk::wyb_urz("Raport z przebiegu importu") == tk::Device::None || !tk::dev_open(kPageLeast))
        return true;
    struct DevClose {
        ~DevClose() {
            if (tk::dev_is_open()) tk::dev_close();
        }
    } dev_close;
    const Frame f = Frame::make();
    auto section2 = [&] { return db::field_num(w, "sekcja") == 2; };
    // A document is a section 2 record with a positive field number. The end of the scope, another
    // section or the head record of a section ends the gathering of rows.
    auto document = [&] { return !w.eof() && section2() && db::field_num(w, "nr_pola") > 0; };
    try {
        line(centred("Raport z przebiegu importu danych w formacie VORNA-XML", 100));
        line("");
        line("P: " + memvar::text("p_nazwa_p"));
        line("Z: " + memvar::text("p_nazwa_z"));
        line("");
        while (!w.eof()) {
            if (!section2()) {
                if (!dr_elem()) break;
                w.skip(1);
                continue;
            }
            // The documents of the section, read before anything of the table is printed: the
            // table begins on a page that holds its head and its first document, a document's
            // two lines stay on one page, and the bottom frame stays with the last document.
            const uint32_t section_record = w.recno();
            std::vector<std::array<std::string, 2>> rows;
            // The first skip passes the section's own record, so the walk moves on by at least one
            // record even when the section has no documents.
            for (w.skip(1); document(); w.skip(1)) {
                const std::vector<std::string> p = parts(alltrim(db::field_text(w, "wartosc")));
                const std::string second = alltrim(p[1]);
                // The third part goes in column 1 and the second in column 2 of the lower line:
                // with "A|B|C" the upper line shows the document's name and A, the lower one C and
                // B. When B and C are both blank, the lower line is left out.
                const std::string third = alltrim(p[2].substr(0, 29));
                rows.push_back(
                    {f.row(cell(alltrim(db::field_text(w, "nazwa")), kCol1), cell(p[0], kCol2)),
                     second.empty() && third.empty()
                         ? std::string()
                         : f.row(cell(third, kCol1), cell(second, kCol2))});
            }
            // Record numbers start at 1, so 0 can stand for the end of the run.
            const uint32_t after = w.eof() ? 0 : w.recno();
            // A document's lines and the bottom frame under them: the frame closes the table
            // right under its last row, at its end or at a page end.
            auto height = [&rows](size_t i) { return (rows[i][1].empty() ? 1 : 2) + 1; };
            w.go_to(section_record);
            // For a first document of two lines this asks for 6 + 1 + 3 = 10 lines: head, section
            // name, both lines and the bottom frame. With the two footer lines that makes the 12
            // of kPageLeast. An empty table needs just the frame under its head.
            if (!tk::dev_lines_fit(kTableHead + 1 + (rows.empty() ? 1 : height(0))))
                tk::dev_end_page();
            if (!dr_elem()) break;
            const std::string numbers = f.row(centred("1", kCol1), centred("2", kCol2));
            line(f.top());
            line(f.row(centred("Importowany dokument", kCol1),
                       centred(text::_p("Status dokumentu/przebieg"), kCol2)));
            line(f.row(centred("Utworzony dokument", kCol1),
                       centred(text::_p("Data/godzina importu lub opis bledu"), kCol2)));
            line(f.sep());
            line(numbers);
            line(f.sep());
            // Set only after the full head is printed, so the first page does not get the heading
            // twice. Later pages open with the shorter one: top frame, column numbers and
            // separator.
            memvar::assign("dev_tytul",
                           Value::array({Value(f.top()), Value(numbers), Value(f.sep())}));
            memvar::assign("dev_stopka",
                           Value::array({Value(f.bottom()), Value(tk::txt_reklama())}));
            for (size_t i = 0; i < rows.size(); ++i) {
                // A page end between two documents: the frame closed under the last row, the
                // page ended, and the next page's heading opens the frame again, ending in a
                // separator of its own.
                bool separator = i > 0;
                // The separator, the document's lines and the frame below must all fit: 1 + 2 + 1
                // = 4 lines for a document of two lines. The frame's line was counted for the
                // previous document too, so there is room to close the table here.
                if (separator && !tk::dev_lines_fit(1 + height(i))) {
                    line(f.bottom());
                    // The frame was just drawn by hand, so the footer's first line is blanked for
                    // this page end; otherwise the page would show it twice. It is set back at
                    // once for the pages that follow.
                    memvar::assign("dev_stopka",
                                   Value::array({Value(""), Value(tk::txt_reklama())}));
                    tk::dev_end_page();
                    memvar::assign("dev_stopka",
                                   Value::array({Value(f.bottom()), Value(tk::txt_reklama())}));
                    separator = false;
                }
                if (separator) line(f.sep());
                for (const std::string& r : rows[i])
                    if (!r.empty()) line(r);
            }
            // Reading the rows moved the table back to the section's record, so the position is
            // set again here. At the end of the run, the step past the last record brings back
            // eof(), which ends the outer loop.
            if (after)
                w.go_to(after);
            else
                w.go_bottom(), w.skip(1);
            // The footer loses its frame line before the closing frame is printed, so a page end
            // from here on does not draw a second one.
            memvar::assign("dev_stopka", Value::array({Value(""), Value(tk::txt_reklama())}));
            line(f.bottom());
            memvar::assign("dev_tytul", Value::array());
        }
    } catch (const RuntimeError&) {
        // The operator broke the printing off: the device is closed as after a normal end.
    }
    return true;
}

// Lets the operator pick a run of the named report and prints it. False comes back only when the
// table or its index file is missing; a failed opening, a report without runs and a declined print
// all give true.
bool dr_rap(const std::string& nazwa) {
    const int area = db::areas().current_area();
    const std::string name = base_of(nazwa);
    const std::string folder = memvar::text("vxml_imcat");
    if (!fs::file(folder + name + ".dbf") || !fs::file(folder + name + ext())) {
        kom("Brak pliku z raportem: \"" + name + ".DBF lub " + name + ext(), 3);
        return false;
    }
    if (!frap_init(name)) return true;
    ReportGuard guard;
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{area};
    db::WorkArea& w = *db::areas().find("fimprap");
    w.set_order(1);
    const std::string ez = memvar::text("p_przds") + memvar::text("p_zkld");
    if (!w.seek(Value(text::_pl(ez)), false, true)) return true;
    Array runs;
    // Counts down from the last run and keeps the numbers that have records, so the newest comes
    // first and gaps are passed over: runs 1, 2 and 4 give "  4", "  2", "  1".
    for (double r = db::field_num(w, "przebieg"); r >= 1; --r)
        if (w.seek(Value(text::_pl(ez + str(r, 3))))) runs.push_back(Value(str(r, 3)));
    if (runs.empty()) {
        kom("Brak raporto`w importu dla pliku: " + name + "!", 3);
        return true;
    }
    Value choice(1.0);
    bool esc = false;
    bool print = false;
    const Value colour = term::k_set_zestaw(Value(38));
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 9, 22, 12, 58, " Wydruk raportu - wybo`r przebiegu ", Value(38)));
        Value lens = Value::array();
        term::devpos(11, 25);
        term::devout(tk::_len("Numer przebiegu:", 1, lens));
        const int col = 25 + static_cast<int>(lens.at(1).num());
        tk::StatlineGuard help(std::string("F2-Lista,") + tk::unichr(24) + tk::unichr(25) +
                               "-Wybo`r pozycji," + tk::unichr(27) + tk::unichr(26) +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const Value list = Value::array(runs);
        int opcja = 1;
        for (;;) {
            tk::wybor_op(11, col, choice, list);
            if (tk::inc_opcje(opcja, 1, 3)) break;
        }
        // Read before the question below, which may take keys of its own. Esc does not skip that
        // question; it only changes its first argument.
        esc = term::lastkey() == term::K_ESC;
        print = tk::decyzja(!esc, Value("Chcesz wydrukowac` raport ?"));
    }
    term::k_set_zestaw(colour);
    if (print) {
        // The choice is a position counted from 1, not a run number: with runs 4, 2 and 1, choice
        // 2 prints run 2. A position outside the list falls back to the first entry, the newest
        // run.
        const size_t at = static_cast<size_t>(choice.is_num() ? choice.num() : 1);
        const double run = val(runs[at >= 1 && at <= runs.size() ? at - 1 : 0].str());
        // False, since the table is already open here: opening it again would close it and make
        // its index anew under this method.
        fimp_rapdr(name, Value(run), false);
    }
    return true;
}

namespace {
// An omitted third argument counts as true, so a script's call opens and closes the table by
// itself unless told otherwise.
const expr::Registrar reg_fimp_rapdr("FIMP_RAPDR", [](expr::Args& a) {
    return Value(fimp_rapdr(a[0].is_char() ? a[0].str() : "", a[1], a[2].as_log(true)));
});
const expr::Registrar reg_dr_elem("DR_ELEM", [](expr::Args&) { return Value(dr_elem()); });
const expr::Registrar reg_dr_rap("DR_RAP", [](expr::Args& a) {
    return Value(dr_rap(a[0].is_char() ? a[0].str() : ""));
});
}  // namespace

}  // namespace exchange
