// ZESTAW_K: "Zestawienie obroto`w", the short turnover statement. A parameter screen (title,
// period, counterparty, payer, kind of turnover, the widths of the number and counterparty
// columns) and DRUK_WS, the list of the branch's documents kind by kind and day by day, each
// day of a kind a framed table with its day sums, ended by the sums of everything printed.
// Amounts carry the sign of the kind's stock direction.
//
// The statement only reads the shared tables; NAGLOWEK gets back its order without scope,
// filter or relation, and the device is closed on every way out, a broken-off printout included.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/hooks.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}
std::string T(const char* n) {
    return memvar::text(n);
}
double mem(const char* n) {
    return memvar::num(n);
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
// Documents before this day had no VAT: their gross value is the net one.
const Date kVatFrom = make_date(1993, 7, 5);

// A page length that is unset, zero or negative falls back to 60 lines, so the page-break sums in
// druk_ws have a positive limit to compare with.
int page_lines() {
    const double n = mem("p_licz_wie");
    return n > 0 ? static_cast<int>(n) : 60;
}
// Read afresh at each test, because every printed line moves the count; a copy kept in druk_ws
// would miss page breaks.
int lines_on_page() {
    return static_cast<int>(mem("dev_ll"));
}

}  // namespace

// Chooses by rodz_dat: "D" gives one day, "M" a month, anything else the span data_od to data_do.
// okres is laid out as year and month, so "199307" gives month 7, the seventh entry of tab_mies,
// followed by " '93". It must hold at least four characters, since substr(4, 2) throws on a
// shorter string.
std::string period_text() {
    const std::string r = T("rodz_dat");
    if (r == "D") return dtoc(memvar::value("_data_dok").date());
    if (r == "M") {
        const std::string okres = T("okres");
        const int m = static_cast<int>(val(okres.substr(4, 2)));
        const Value months = memvar::value("tab_mies");
        // The month table is indexed only when it is an array and the month lies within it;
        // otherwise the name comes from the date of the month's first day.
        std::string name =
            months.is_array() && m >= 1 && static_cast<size_t>(m) <= months.arr().size()
                ? months.arr()[static_cast<size_t>(m - 1)].as_str()
                : cmonth(platform::stod(okres + "01"));
        return name + " '" + okres.substr(2, 2);
    }
    return dtoc(memvar::value("data_od").date()) + " - " + dtoc(memvar::value("data_do").date());
}

// Makes the same choice by rodz_dat as period_text, so the printed period and the listed one
// agree. Both ends are inclusive.
std::pair<Date, Date> period_range() {
    const std::string r = T("rodz_dat");
    if (r == "D") {
        const Date d = memvar::value("_data_dok").date();
        return {d, d};
    }
    if (r == "M") {
        // Any day within the month would do here, as bom and eom move it to the ends: "199307"
        // becomes 2 July 1993 and then 1 to 31 July.
        const Date d = platform::stod(T("okres") + "02");
        return {bom(d), eom(d)};
    }
    return {memvar::value("data_od").date(), memvar::value("data_do").date()};
}

// Gives the kinds in the order in which they will be printed. For all kinds it walks the branch's
// rows of baza_dok, or of dokument when the former is not open; with neither open the list is
// empty, which druk_ws reports as no turnover. Otherwise the kinds are cut out of dok_string.
std::vector<std::string> chosen_kinds() {
    std::vector<std::string> out;
    if (T("rodz_obrot") == text::_p("ogo`l`em")) {
        db::WorkArea* b = area("baza_dok");
        if (!b) b = area("dokument");
        if (!b) return out;
        Value saved;
        db::zap_obszar(saved, b == area("baza_dok") ? "baza_dok" : "dokument", 1);
        const std::string branch = suite::przeds() + suite::zaklad();
        // The soft seek lands on the branch's first row, or on a later branch when there is none.
        // The loop test then fails at once, and the list stays empty.
        for (b->seek(Value(branch), true);
             !b->eof() && db::field_text(*b, "przeds") + db::field_text(*b, "zaklad") == branch;
             b->skip(1))
            out.push_back(db::field_text(*b, "dokument"));
        db::odtw_obszar(saved);
        return out;
    }
    const std::string s = T("dok_string");
    // Each kind takes four characters, of which the first is skipped and the next three are the
    // symbol. A string of 10 characters yields two kinds, at 0 and 4; the two characters left over
    // are ignored because 8 + 4 exceeds 10.
    for (size_t i = 0; i + 4 <= s.size(); i += 4) out.push_back(s.substr(i + 1, 3));
    return out;
}

// Prints to a device the caller has already opened. jakie_wtor is 1 for documents with wtorny
// equal to 1, 2 for the others and 3 for both. For each kind it seeks the start of the period in
// NAGLOWEK, prints a row per matching header, and looks ahead to the next match to learn whether
// the day, the page or the kind ends here.
void druk_ws(int jakie_wtor) {
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    // The answer governs only the day boxes; the day sums are still gathered and reset, and the
    // closing box is printed either way.
    const bool if_sumy = tk::decyzja(false, Value("Czy drukowac` sumy dzienne ?"));
    db::WorkArea* h = area("naglowek");
    db::WorkArea* k = area("kontrahe");
    db::WorkArea* dk = area("dokument");
    if (!h) return;
    const int selected = db::areas().current_area();
    Value saved;
    if (k) db::zap_obszar(saved, "KONTRAHE", 1);
    const int h_order = h->order_number();
    // Built before the scope is set, so every later return undoes it. The scope is cleared with
    // order 1 current, the order it was set on, and only then is the caller's order put back.
    // saved and h_order are declared earlier and so outlive this object.
    reports::Finally finally{[&] {
        if (k) db::odtw_obszar(saved);
        h->set_order(1);
        db::db_set_scope(*h, 255, Value());
        h->set_order(h_order);
        db::areas().select_area(selected);
    }};

    // The layout of the tables and boxes.
    const bool waski = memvar::log("sp_waski");
    // A width of zero drops the column altogether. The column list, the separator rule in line_of
    // and the cells of each row all test the same two widths and must keep doing so, or cells and
    // headings would no longer match.
    const int szer_nr = static_cast<int>(mem("sp_szer_nr"));
    const int szer_ko = static_cast<int>(mem("sp_szer_ko"));
    const reports::Frame f = reports::frame();
    // The narrow default picture is 15 characters long and the wide one, with its thousands gaps,
    // 18. The amount columns take their width from whichever picture is in use.
    const std::string pict = waski ? memvar::text("pt_wart", "999999999999.99")
                                   : memvar::text("pt_wart_s", "999 999 999 999.99");
    const int pw = static_cast<int>(pict.size());
    const std::string v(1, f.v);
    const std::string zn_pp = waski ? v : " " + v + " ";
    struct Col {
        std::string heading;
        int width, frame;
    };
    // width is the room for text and frame the length of the rule above it. They are equal in the
    // narrow layout; the wide one adds the blanks beside the text: one after LP, one before the
    // number and two around the others.
    std::vector<Col> cols = {{"LP", 5, waski ? 5 : 6}, {"Dk", 3, waski ? 3 : 5}};
    if (szer_nr) cols.push_back({"Numer", szer_nr, waski ? szer_nr : szer_nr + 1});
    cols.push_back({"Data", 10, waski ? 10 : 12});
    if (szer_ko) cols.push_back({"Kontrahent", szer_ko, waski ? szer_ko : szer_ko + 2});
    for (const char* hd : {"Wartos`c` NETTO", "Wartos`c` BRUT.", "Podatek"})
        cols.push_back({hd, pw, waski ? pw : pw + 2});
    // Joins cells with the column separators and closes the row. In the wide layout the separator
    // after the number loses its leading blank, which is why that column's frame has only one
    // extra. With a number width of 10 and no counterparty, a row has 102 characters: frames of 6,
    // 5, 11, 12 and three times 20, plus eight verticals.
    auto line_of = [&](const std::vector<std::string>& cells) {
        std::string s = v + cells[0];
        for (size_t i = 1; i < cells.size(); ++i) {
            const bool after_number = szer_nr && i == 3;
            s += (after_number ? ltrim(zn_pp) : zn_pp) + cells[i];
        }
        return s + (waski ? "" : " ") + v;
    };
    std::vector<int> frames;
    std::vector<std::string> heads;
    for (const Col& c : cols) {
        frames.push_back(c.frame);
        heads.push_back(centr(text::_p(c.heading), c.width));
    }
    const std::string fa_pocz = reports::rule(f, frames, f.tl, f.t, f.tr);
    const std::string fa_nagl = line_of(heads);
    const std::string fa_rozdz = reports::rule(f, frames, f.l, f.x, f.r);
    const std::string fa_ostat = reports::rule(f, frames, f.bl, f.b, f.br);
    // The length of the top rule serves as the width of the whole table, and the sum boxes are
    // drawn to it.
    const int dl_r = static_cast<int>(fa_pocz.size());
    const char box_h = f.h;
    // Every page opens with the title lines, the first one ending with the page's number.
    const Value page_number = reports::page_number_block("str. ");
    auto line = [&](const Value& text) { tk::dev_linia(text, page_number); };
    // Only the first page's titles are asked for here; for the pages after it the number block
    // travels with each line through dev_linia.
    auto first_title = [&] {
        expr::eval_block(page_number);
        tk::dev_tytul();
    };

    // Two sets of sums run side by side: global_ holds one day of one kind and is zeroed when that
    // day ends, while suma_ covers the whole printout and is never reset.
    double global_wn = 0, global_wb = 0, global_podat = 0;
    double suma_wn = 0, suma_wb = 0, suma_podat = 0;
    // Numbers the rows through the entire printout; it does not start again with a new kind, day
    // or page.
    int ktora_to = 0;
    // True while a table is open, that is, its head is printed and its bottom rule is not. Whoever
    // prints either of them must change this flag too.
    bool wnetrze = false;
    bool secondary_listed = false;
    // The day and kind of the last row printed. The look-ahead moves NAGLOWEK on before the day
    // box is printed, so the box takes both from here and not from the record.
    Date jaki_dzien{};
    std::string dokument;

    // A day's box names its kind and day; the final box (final) only its label.
    auto sum_box = [&](const std::string& label, double wn, double wb, double pod,
                       bool final = false) {
        // As wide as the separator between cells, one character or three, and the tail ends as a
        // row does, so the sums stand exactly under the three amount columns.
        const std::string gap = waski ? " " : "   ";
        std::string tail = transform(Value(wn), pict) + gap + transform(Value(wb), pict) + gap +
                           transform(Value(pod), pict) + (waski ? "" : " ") + v;
        std::string head =
            final ? v + label : v + label + dokument + " W DNIU " + dtoc(jaki_dzien) + " ";
        // With a three-character kind the day head takes 40 characters and the wide tail 62, which
        // leaves 23 blanks in a table of 125. When columns are dropped the difference can be
        // negative; it is held at zero, because a negative count turned into size_t would ask for
        // an enormous string.
        const int blanks = dl_r - static_cast<int>(head.size() + tail.size());
        line(Value(std::string(1, f.tl) +
                   std::string(static_cast<size_t>(std::max(0, dl_r - 2)), box_h) +
                   std::string(1, f.tr)));
        line(Value(head + std::string(static_cast<size_t>(std::max(0, blanks)), ' ') + tail));
        line(Value(std::string(1, f.bl) +
                   std::string(static_cast<size_t>(std::max(0, dl_r - 2)), box_h) +
                   std::string(1, f.br)));
    };

    memvar::assign("dev_tytul",
                   Value::array({Value("str. "), Value(""), Value("P: " + T("p_nazwa_p")),
                                 Value("Z: " + T("p_nazwa_z"))}));
    const std::string branch = suite::przeds() + suite::zaklad();
    h->set_order(1);
    // Set on order 1, whose keys begin with the branch. After go_top an end of file therefore
    // means that the branch has no headers at all.
    db::db_set_scope(*h, 255, Value(branch));
    db::areas().select_area(h->number());
    h->go_top();
    note.close();
    const std::vector<std::string> kinds = chosen_kinds();
    // The branch's work copy of the kinds holding none (chosen kinds included) says so alone.
    bool no_kinds = kinds.empty();
    if (db::WorkArea* b = area("baza_dok")) {
        Value bs;
        db::zap_obszar(bs, "baza_dok", b->order_number());
        b->go_top();
        no_kinds = no_kinds || b->eof();
        db::odtw_obszar(bs);
        db::areas().select_area(h->number());
    }
    // Covers only an empty list of kinds or a branch without headers. When documents exist but
    // none meets the conditions, the run goes on and ends with a closing box of zeros.
    if (no_kinds || h->eof()) {
        first_title();
        line(Value(" "));
        line(Value(text::_p("Brak obroto`w magazynowych spel`niaja`cych podane warunki !")));
        return;
    }
    Value tyt = memvar::value("dev_tytul");
    // The statement's title joins the page number only now, so the page that reports no turnover
    // is headed without it.
    tyt.arr()[0] = Value(T("tytul_zest") + " str. ");
    memvar::assign("dev_tytul", tyt);
    first_title();
    const char* wtor_text[] = {"Wto`rne", "Wszystkie opro`cz wto`rnych", "Wszystkie"};
    line(Value(""));
    line(Value("Rodzaj obrotu      : " + T("rodz_obrot")));
    line(Value(text::_p("Okres              : " + period_text())));
    line(Value(text::_p("Rodzaj dokumento`w  : " +
                        std::string(wtor_text[std::clamp(jakie_wtor, 1, 3) - 1]))));
    const auto [od, do_] = period_range();
    // As year, month and day in digits, dates compare correctly as plain strings, and cd_od can be
    // appended to the seek key as it stands.
    const std::string cd_od = dtos(od), cd_do = dtos(do_);
    const std::string tekst_2 = T("tekst_2"), tekst_3 = T("tekst_3");

    // Tests the header NAGLOWEK stands on, so the record must be in place before the call. The
    // period and kind are not looked at here; in_range and listed_here see to those.
    auto passes = [&] {
        // A header is refused only when all three hold: not aktualny, wtorny equal to 3 and status
        // 1 or more. One of them alone does not keep it out.
        if (!db::field_value(h, "aktualny").as_log(false) && db::field_num(*h, "wtorny") == 3 &&
            db::field_num(*h, "status") >= 1)
            return false;
        if (tekst_2 != "Wszyscy" && db::field_text(*h, "kontrahent") != T("_kontrahent"))
            return false;
        // A header also passes when the chosen payer is its counterparty, so documents naming that
        // payer in only one of the two fields are still found.
        if (tekst_3 != "Wszyscy" && db::field_text(*h, "platnik") != T("_platnik") &&
            db::field_text(*h, "kontrahent") != T("_platnik"))
            return false;
        const double wt = db::field_num(*h, "wtorny");
        if (jakie_wtor == 1) return wt == 1;
        if (jakie_wtor == 2) return wt != 1;
        return true;
    };
    db::WorkArea* kinds_table = area("baza_dok") ? area("baza_dok") : dk;
    const char* kinds_alias = area("baza_dok") ? "baza_dok" : "DOKUMENT";
    // The kind's direction from the branch's work copy of the kinds (the kinds table when no
    // copy is open); false for a chosen kind the copy lacks, which prints nothing.
    auto kind_direction = [&](const std::string& kind, std::string& oper) {
        oper.clear();
        // With neither table open a chosen kind is still accepted, but its direction stays empty
        // and its amounts then take the minus sign.
        if (kinds_table) {
            Value ds;
            db::zap_obszar(ds, kinds_alias, 1);
            const bool found = kinds_table->seek(Value(branch + kind));
            if (found) oper = db::field_text(*kinds_table, "oper_kier");
            db::odtw_obszar(ds);
            db::areas().select_area(h->number());
            if (!found) return false;
        }
        return true;
    };
    // Filled for all kinds before any row is printed, because a secondary document may name
    // primaries of a kind whose turn comes later.
    std::set<std::string> listed_kinds;
    for (const std::string& kind : kinds) {
        std::string oper;
        if (kind_direction(kind, oper)) listed_kinds.insert(kind);
    }
    // The header NAGLOWEK stands on is one this run lists: of a kind printed, in the period,
    // through every condition of the run.
    auto listed_here = [&] {
        const std::string d = dtos(db::field_value(h, "data_dok").date());
        return listed_kinds.count(db::field_text(*h, "dokument")) && !d.empty() && d >= cd_od &&
               d <= cd_do && passes();
    };
    // A secondary document's primaries are the headers its description names, a line each
    // (kind, number, date). Returns how many of them this run lists, and adds to net and VAT
    // the values of those it does not. NAGLOWEK is put back on the secondary document.
    auto primaries_listed = [&](double& net, double& vat) {
        // The seeks below move NAGLOWEK; without this position the row being built would go on
        // with fields of another document.
        const uint32_t at = h->recno();
        const std::string opis = db::field_text(*h, "opis");
        const size_t width = static_cast<size_t>(db::field_width(*h, "nr_dowodu"));
        // Record numbers already met, so a primary named twice in the description is counted and
        // summed once.
        std::set<uint32_t> seen;
        int listed = 0;
        for (size_t pos = 0; pos < opis.size();) {
            size_t end = opis.find("\r\n", pos);
            if (end == std::string::npos) end = opis.size();
            const std::string ref = opis.substr(pos, end - pos);
            pos = end + 2;
            // The kind takes positions 0 to 2, the number starts at 4 and a ten-character date at
            // width + 5. With a number width of 10 the date fills positions 15 to 24, so a usable
            // line has at least 25 characters; shorter ones are passed over as ordinary text, and
            // so are those without a readable date.
            if (ref.size() < width + 15) continue;
            const Date d = ctod(ref.substr(width + 5, 10));
            if (d.empty()) continue;
            // An exact seek by branch, kind, date and number, the number padded to its field width
            // so that the key matches in full. The insertion comes second: it is reached only when
            // the seek has found a record.
            if (!h->seek(Value(branch + ref.substr(0, 3) + dtos(d) + padr(ref.substr(4, width), width))) ||
                !seen.insert(h->recno()).second)
                continue;
            if (listed_here()) {
                ++listed;
            } else {
                net += e_round(db::field_num(*h, "wartosc"), 2);
                vat += e_round(db::field_num(*h, "kw_podatku"), 2);
            }
        }
        h->go_to(at);
        return listed;
    };
    for (const std::string& kind : kinds) {
        // Looked at between kinds. Leaving the loop here still leads to the closing box, which
        // then sums what was printed up to that point.
        if (tk::interrupted()) break;
        std::string oper;
        if (!kind_direction(kind, oper)) continue;
        // Directions "z" and "i" keep the amounts positive and every other one turns them
        // negative: a net value of 100.00 is printed and summed as -100.00.
        const double znak = oper == "z" || oper == "i" ? 1 : -1;
        // Checks only the end of the period, as the seek has already skipped everything before its
        // start. The branch and kind are compared first, so a date of the next kind cannot prolong
        // the range.
        auto in_range = [&] {
            return !h->eof() &&
                   db::field_text(*h, "przeds") + db::field_text(*h, "zaklad") == branch &&
                   db::field_text(*h, "dokument") == kind &&
                   dtos(db::field_value(h, "data_dok").date()) <= cd_do;
        };
        // A soft seek: when the first day has no document, it stops at the next key, and in_range
        // decides whether that one still belongs to this kind and period.
        h->seek(Value(branch + kind + cd_od), true);
        while (in_range()) {
            if (!passes()) {
                h->skip(1);
                continue;
            }
            // The look-ahead further down leaves this record, and the loop comes back to it before
            // stepping on.
            const uint32_t at = h->recno();
            if (!wnetrze) {
                // Five lines are the least a table needs: three for the head, one row and the
                // bottom rule. On a page of 60 a table may still start after 55 lines but not
                // after 56.
                if (lines_on_page() + 5 > page_lines()) tk::dev_eject();
                line(Value(fa_pocz));
                line(Value(fa_nagl));
                line(Value(fa_rozdz));
                jaki_dzien = db::field_value(h, "data_dok").date();
                wnetrze = true;
            }
            ++ktora_to;
            std::string knt;
            if (k) {
                Value ks;
                db::zap_obszar(ks, "KONTRAHE", 1);
                // Counterparties are looked up by company and number, without the branch. One that
                // is not found, or a table that is not open, leaves the name blank and the row is
                // still printed.
                if (k->seek(Value(suite::przeds() + db::field_text(*h, "kontrahent"))))
                    knt = db::field_text(*k, "skrot") + " " + db::field_text(*k, "nazwa");
                db::odtw_obszar(ks);
                db::areas().select_area(h->number());
            }
            const Date dd = db::field_value(h, "data_dok").date();
            const double wn = e_round(e_round(db::field_num(*h, "wartosc"), 2) * znak, 2);
            const double pod = e_round(e_round(db::field_num(*h, "kw_podatku"), 2) * znak, 2);
            // The gross value is built from the two rounded, signed parts: -100.00 and -22.00 give
            // -122.00. The limit day itself already counts with VAT.
            const double wb = dd < kVatFrom ? wn : wn + pod;
            // Among all documents, a secondary document that moved no stock (an invoice made
            // from delivery notes) whose primary documents this run lists beside it is marked,
            // and its sums take only what its primaries left out of the listing moved: the
            // listed ones already hold the rest. With none of them listed it counts whole.
            double part_wn = 0, part_pod = 0;
            // The order of the conditions matters: primaries_listed seeks through NAGLOWEK, so it
            // runs last and only for documents that qualify. When it returns 0 the partial amounts
            // it gathered are not used.
            const bool held_by_primaries =
                jakie_wtor == 3 && db::field_num(*h, "wtorny") == 1 &&
                db::field_value(h, "czy_nic").as_log(false) &&
                primaries_listed(part_wn, part_pod) > 0;
            if (held_by_primaries) secondary_listed = true;
            // Take a secondary document of 100.00 whose primaries are 60.00, listed, and 40.00,
            // not listed. Its row shows 100.00 but the sums take 40.00, which with the 60.00 of
            // the listed primary makes 100.00 once.
            const double sum_wn = held_by_primaries ? e_round(part_wn * znak, 2) : wn;
            const double sum_pod = held_by_primaries ? e_round(part_pod * znak, 2) : pod;
            const double sum_wb = dd < kVatFrom ? sum_wn : sum_wn + sum_pod;
            // The star takes the place of one digit position, so the cell stays five characters
            // wide.
            std::vector<std::string> cells = {
                held_by_primaries ? str(ktora_to, 4, 0) + "*" : str(ktora_to, 5, 0),
                rownaj_l(kind, 3)};
            if (szer_nr) {
                // Every blank of the number goes before it is fitted to its column.
                cells.push_back(rownaj_l(strtran(db::field_text(*h, "nr_dowodu"), " ", ""), szer_nr));
            }
            cells.push_back(dtoc(dd));
            if (szer_ko) cells.push_back(rownaj_l(knt, szer_ko));
            cells.push_back(transform(Value(wn), pict));
            cells.push_back(transform(Value(wb), pict));
            cells.push_back(transform(Value(pod), pict));
            line(Value(line_of(cells)));
            // Rounding the running sum before each addition keeps the tiny errors of binary
            // fractions from piling up over a long printout.
            global_wn = e_round(global_wn, 2) + sum_wn;
            global_wb = e_round(global_wb, 2) + sum_wb;
            global_podat = e_round(global_podat, 2) + sum_pod;
            suma_wn = e_round(suma_wn, 2) + sum_wn;
            suma_wb = e_round(suma_wb, 2) + sum_wb;
            if (!(dd < kVatFrom)) suma_podat = e_round(suma_podat, 2) + sum_pod;
            jaki_dzien = dd;
            dokument = kind;
            // The next printable document, or the end of the kind's range.
            h->skip(1);
            while (in_range() && !passes()) h->skip(1);
            const bool end = !in_range();
            // end is tested first, since past the range the record may be at end of file or belong
            // to another kind, and its date would mean nothing.
            const bool day_over = end || db::field_value(h, "data_dok").date() != jaki_dzien;
            if (lines_on_page() + 2 > page_lines() || day_over) {
                line(Value(fa_ostat));
                wnetrze = false;
                if (if_sumy && day_over) {
                    // The box is three lines high and is moved to the next page whole.
                    if (lines_on_page() + 3 > page_lines()) tk::dev_eject();
                    sum_box(" RAZEM DOKUMENTY ", global_wn, global_wb, global_podat);
                }
                // A table broken only by the page end keeps its sums, so the day's box covers all
                // its tables.
                if (day_over) global_wn = global_wb = global_podat = 0;
                // Reopens the table on a new page only if this kind has more to print. If there is
                // still room, the next pass opens it on the same page; after the last document the
                // next kind or the closing box does its own test.
                if (lines_on_page() + 5 > page_lines() && !end) {
                    tk::dev_eject();
                    line(Value(fa_pocz));
                    line(Value(fa_nagl));
                    line(Value(fa_rozdz));
                    wnetrze = true;
                }
            }
            // Undoes the look-ahead and steps once from the printed row. Documents it had skipped
            // are met and refused again by passes.
            h->go_to(at);
            h->skip(1);
        }
        if (wnetrze) {
            line(Value(fa_ostat));
            wnetrze = false;
        }
    }
    // Room for the blank line, the three lines of the box and the possible footnote, so that they
    // stay together.
    if (lines_on_page() + 5 > page_lines()) tk::dev_eject();
    line(Value(" "));
    sum_box(" RAZEM WSZYSTKIE ZESTAWIENIA:", suma_wn, suma_wb, suma_podat, true);
    if (secondary_listed)
        line(Value(text::_p("* dokument wto`rny bez ruchu magazynowego: do sum wchodzi tylko "
                            "wartos`c` jego dokumento`w pierwotnych spoza zestawienia")));
}

}  // namespace stock

namespace stock {

namespace {

// The 21 characters of label and 30 of value that menu_row puts together; set_value relies on the
// same split.
constexpr int kRowWidth = 51;

std::string menu_row(const std::string& label, const std::string& value) {
    return padr(label, 21) + padr(value, 30);
}
// row counts from 1, as the menu's choices do. The label part is kept and the value is cut or
// padded to 30, so the row's length does not change.
void set_value(std::vector<std::string>& rows, int row, const std::string& value) {
    std::string& r = rows[static_cast<size_t>(row - 1)];
    r = r.substr(0, 21) + padr(left(value, 30), 30);
}

// An edit window of one field: the title or a column width. True when confirmed.
bool edit_window(int top, int left_col, int bottom, int right, const std::string& title, int row,
                 int col, const std::string& label, Value& var, const std::string& name,
                 const std::string& picture, std::function<bool(const Value&)> check) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, top, left_col, bottom, right, title, Value(38)));
    int c = col;
    if (!label.empty()) {
        term::put_text(row, col, text::_p(label), term::pair_attr(38, 1));
        c += static_cast<int>(text::_p(label).size()) + 1;
    }
    // Editing works on a copy, so leaving with Esc keeps the caller's value untouched. The last
    // key is examined straight after the read, before another one can replace it.
    Value edited = var;
    tk::GetList fields;
    auto g = tk::Get::ref(row, c, edited, name, picture);
    g->valid([check](tk::Get& f) { return check(f.var_get()); });
    fields.push_back(g);
    tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::readmodal(fields);
    if (term::lastkey() == term::K_ESC) return false;
    var = edited;
    return true;
}

}  // namespace

namespace reports {

// A title of blanks only is refused. The stored title changes only after confirmation, and the
// result tells the caller whether to refresh its row.
bool ask_title(int top, int lc) {
    Value t = memvar::value("tytul_zest");
    if (!edit_window(top + 1, lc, top + 4, 80 - lc, "Wprowadz` tytul` zestawienia", top + 3, lc + 2,
                     "", t, "tytul_zest", "",
                     [](const Value& v) { return !alltrim(v.as_str()).empty(); }))
        return false;
    memvar::assign("tytul_zest", t);
    return true;
}

// The five period variables are edited as copies and written back together, so a cancelled
// dialogue cannot leave a kind of period with dates that do not belong to it. ostat_30 receives
// the text for the menu row and is meant to be read only after true.
bool ask_period(int row, Value& ostat_30) {
    Value d = memvar::value("_data_dok"), ok = memvar::value("okres"),
          od = memvar::value("data_od"), dd = memvar::value("data_do"),
          rd = memvar::value("rodz_dat");
    if (!documents::daj_okres(row, 40, d, ok, od, dd, rd, &ostat_30)) return false;
    memvar::assign("_data_dok", d);
    memvar::assign("okres", ok);
    memvar::assign("data_od", od);
    memvar::assign("data_do", dd);
    memvar::assign("rodz_dat", rd);
    return true;
}

// tekst_2, and _numer when asked for, are stored whether or not the choice was confirmed; the
// result only says whether the menu row should take the new text. Without numer the picker gets no
// place for a number.
bool ask_counterparty(int row, Value& ostat_30, bool numer) {
    Value t2 = memvar::value("tekst_2");
    Value n = memvar::value("_numer");
    const bool ok =
        stock::above::wyb_kontrah(row, 44, t2, Value(false), {}, {}, &ostat_30, numer ? &n : nullptr);
    memvar::assign("tekst_2", t2);
    if (numer) memvar::assign("_numer", n);
    return ok;
}

int parameter_menu(const std::vector<std::string>& rows, const std::vector<bool>& selectable,
                   int top, int lc, int current) {
    tk::MenuOptions o;
    o.top = top;
    o.left = lc;
    o.current = current;
    o.selectable = selectable;
    o.title = "Wprowadzanie parametro`w";
    tk::StatlineGuard help("Enter-Potwierdzenie,Esc-Rezygnacja");
    return tk::menu(rows, o);
}

// Handles the rows both statements share. True means that the choice was one of these, even if its
// dialogue was cancelled, and the caller must not look at it further. Confirmation moves opcja two
// rows down, because the rows in between are blank; cancelling leaves the cursor where it was.
bool first_parameter_rows(int choice, int top, int lc, Value& ostat_30, bool numer, int& opcja,
                          const std::function<void(int, const std::string&)>& show) {
    if (choice == 1) {
        if (ask_title(top, lc)) {
            show(1, T("tytul_zest"));
            opcja = 3;
        }
        return true;
    }
    if (choice == 3) {
        if (ask_period(top + 3, ostat_30)) {
            show(3, ostat_30.as_str());
            opcja = 5;
        }
        return true;
    }
    if (choice == 5) {
        if (ask_counterparty(top + 5, ostat_30, numer)) {
            show(5, ostat_30.as_str());
            opcja = 7;
        }
        return true;
    }
    return false;
}

// Returns 0 when cancelled, with nothing stored, 1 for all kinds and 2 for a list of symbols. It
// returns 3 when the list was opened but came back empty: the variables then say all kinds, yet
// the caller can tell this from a deliberate choice.
int ask_kind(int row, int current) {
    tk::MenuOptions m;
    m.top = row;
    m.current = current;
    m.left = 44;
    m.title = " Rodzaj obrotu : ";
    const int r = tk::menu({"          Ogo`l`em         ", "   Wedl`ug symbolu dokumentu  "}, m);
    if (r == 1) {
        memvar::assign("rodz_obrot", Value(text::_p("ogo`l`em")));
        memvar::assign("dok_string", Value(""));
        return 1;
    }
    if (r != 2) return 0;
    const std::string s = suite::daj_dokum(2, 45, "", true);
    memvar::assign("dok_string", Value(s));
    memvar::assign("rodz_obrot", Value(s.empty() ? text::_p("ogo`l`em") : "wg symbolu dokumentu"));
    return s.empty() ? 3 : 2;
}

}  // namespace reports

void reports::drop_kinds_filter() {
    if (db::WorkArea* b = area("baza_dok")) b->set_filter("");
}

// Accepts widths from 0 to 99, both ends included, and shows a message for the first rule broken.
// Zero must pass, as it is how a column is switched off in druk_ws.
bool ok_szer(double szer1, double szer2) {
    if (szer1 < 0 || szer2 < 0) {
        tk::kom3(Value("Szerokos`c` kolumny nie mox`e byc` mniejsza nix` ZERO!"), 0, 0, 3);
        return false;
    }
    if (szer1 > 99 || szer2 > 99) {
        tk::kom3(Value("Szerokos`c` kolumny nie mox`e byc` wie`ksza nix` 99!"), 0, 0, 3);
        return false;
    }
    return true;
}

// The parameter screen of the turnover statements: the short statement (ZESTAW_K) with its two
// column widths and its print row, and the goods turnover report (RAPORTY) with its run row.
// Both keep every parameter between runs while the screen is open.
static void statement_screen(bool goods_report) {
    if (suite::blokada(1)) return;
    const int selected = db::areas().current_area();
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    if (!documents::czy_sa_doki()) return;
    db::WorkArea* h = area("naglowek");
    db::WorkArea* sm = area("stan_mag");
    if (!h || !sm) return;
    // The parameters live only as long as this screen. The column widths are left out of the list
    // on purpose of use: druk_ws reads them, and they are kept as public variables.
    memvar::PrivateScope scope;
    for (const char* n : {"tytul_zest", "rodz_dat", "_data_dok", "data_od", "data_do", "okres",
                          "rodz_obrot", "dok_string", "tekst_2", "_kontrahent", "_skrot", "tekst_3",
                          "_platnik", "_skrot_pl", "ord_nag", "ord_poz", "_dokument", "_numer"})
        scope.declare(n, Value(""));
    scope.declare("dev_tytul", Value::array(4));
    scope.declare("dac_stronke", Value(true));
    memvar::assign("ord_nag", Value(h->order_number()));
    // On failure only the selected area has to be put back, as nothing has yet been changed in
    // NAGLOWEK; the full clean-up is set up just after this.
    if (!db::_open_set("WALUTY | KONTRAHE | GRUPY | MATGRUPY | RYCZ_STA", "SSSSS")) {
        db::areas().select_area(selected);
        return;
    }
    const int ord_nag = h->order_number();
    reports::Finally finally{[&] {
        h->set_order(2);
        db::db_set_scope(*h, 255, Value());
        h->set_filter("");
        h->clear_relations();
        h->set_order(ord_nag);
        db::_close_set("WALUTY");
        db::areas().select_area(selected);
    }};
    if (!reports::branch_has_goods([&] { note.close(); })) return;
    if (goods_report)
        if (db::WorkArea* k = area("kontrahe")) k->set_order(1);
    note.close();
    memvar::assign(
        "tytul_zest",
        Value(padr(text::_p(goods_report ? "Wykazy obroto`w" : "Zestawienie obroto`w"), 69)));
    struct Screen {
        std::string saved = term::savescreen(0, 0, term::maxrow(), term::maxcol());
        ~Screen() { term::restscreen(0, 0, term::maxrow(), term::maxcol(), saved); }
    } screen;
    tk::_rozwin(2, 0, 0, term::maxrow() - 2, term::maxcol(), T("tytul_zest"), Value(32));
    memvar::assign("tekst_2", Value("Wszyscy"));
    memvar::assign("tekst_3", Value("Wszyscy"));
    memvar::assign("rodz_obrot", Value(text::_p("ogo`l`em")));
    memvar::assign("rodz_dat", Value("D"));
    memvar::assign("_kontrahent", Value(str(0, 6, 0)));
    memvar::assign("_platnik", Value(str(0, 6, 0)));
    memvar::assign("_skrot", Value(std::string(10, ' ')));
    memvar::assign("_skrot_pl", Value(std::string(10, ' ')));
    db::areas().select_area(h->number());
    documents::dziendata(block([] { return Value(false); }));
    // Both ends of the span start from the single day, so switching from "D" to a span begins with
    // a valid one-day period.
    memvar::assign("data_od", memvar::value("_data_dok"));
    memvar::assign("data_do", memvar::value("_data_dok"));
    Value ostat_30(padr(dtoc(memvar::value("_data_dok").date()), 30));

    // Odd rows carry the parameters and even ones stay blank. The goods report ends with its run
    // row 13; the short statement uses 11 and 13 for the column widths and 17 for printing, so the
    // row after the kind differs as well.
    const int last_row = goods_report ? 13 : 17;
    const int after_kind = goods_report ? 13 : 11;
    std::vector<std::string> rows(static_cast<size_t>(last_row), std::string(kRowWidth, ' '));
    rows[0] = menu_row(text::_p("  Tytul` zestawienia: "), left(T("tytul_zest"), 30));
    rows[2] = menu_row("              Okres: ", ostat_30.as_str());
    rows[4] = menu_row("         Kontrahent: ", T("tekst_2"));
    rows[6] = menu_row(text::_p("            Pl`atnik: "), T("tekst_3"));
    rows[8] = menu_row("      Rodzaj obrotu: ", T("rodz_obrot"));
    std::vector<bool> selectable(static_cast<size_t>(last_row), false);
    if (goods_report) {
        rows[10] = std::string(kRowWidth, '\xC4');
        rows[12] = centr("GENEROWANIE RAPORTU", kRowWidth);
        for (int r : {1, 3, 5, 7, 9, 13}) selectable[static_cast<size_t>(r - 1)] = true;
    } else {
        rows[10] = menu_row(" Szer.numeru dokum.: ", str(mem("sp_szer_nr"), 2, 0));
        rows[12] = menu_row(" Szer. naz.kontrah.: ", str(mem("sp_szer_ko"), 2, 0));
        rows[14] = std::string(kRowWidth, '\xC4');
        rows[16] = centr("WYDRUKI", kRowWidth);
        for (int r : {1, 3, 5, 7, 9, 11, 13, 17}) selectable[static_cast<size_t>(r - 1)] = true;
    }
    const int top = goods_report ? 5 : 3, lc = 4;
    int opcja = 1;
    for (;;) {
        const int choice = reports::parameter_menu(rows, selectable, top, lc, opcja);
        if (choice == 0) break;
        // Remembered before the dialogue, so a cancelled one returns to the same row; the branches
        // overwrite it to move on.
        opcja = choice;
        if (reports::first_parameter_rows(
                choice, top, lc, ostat_30, goods_report, opcja,
                [&](int row, const std::string& v) { set_value(rows, row, v); }))
            continue;
        if (choice == 7) {
            // The picker is the one used for the counterparty and works through _kontrahent and
            // _skrot. The payer is therefore lent to these two, the outcome is copied to _platnik
            // and _skrot_pl, and only then is the real counterparty put back. Restoring earlier
            // would store the counterparty as payer.
            const Value kept_k = memvar::value("_kontrahent"), kept_s = memvar::value("_skrot");
            memvar::assign("_kontrahent", memvar::value("_platnik"));
            memvar::assign("_skrot", memvar::value("_skrot_pl"));
            Value t3 = memvar::value("tekst_3");
            const bool ok = stock::above::wyb_kontrah(top + 7, 44, t3, Value(false), {}, {}, &ostat_30, nullptr);
            memvar::assign("tekst_3", t3);
            if (ok) {
                set_value(rows, 7, ostat_30.as_str());
                opcja = 9;
            }
            memvar::assign("_platnik", memvar::value("_kontrahent"));
            memvar::assign("_skrot_pl", memvar::value("_skrot"));
            memvar::assign("_kontrahent", kept_k);
            memvar::assign("_skrot", kept_s);
        } else if (choice == 9) {
            if (db::WorkArea* b = area("baza_dok")) db::areas().select_area(b->number());
            const int r = reports::ask_kind(top + 10);
            // All kinds: every kind of the work copy counts again, whatever filter was left on it.
            if (r == 1) reports::drop_kinds_filter();
            // Result 3 refreshes the row but does not move the cursor on, so the kind can be
            // chosen again.
            if (r != 0) set_value(rows, 9, T("rodz_obrot"));
            if (r == 1 || r == 2) opcja = after_kind;
        } else if (goods_report && choice == 13) {
            gen_raport_obr();
            opcja = 13;
        } else if (choice == 11 || choice == 13) {
            const bool nr = choice == 11;
            Value w = memvar::value(nr ? "sp_szer_nr" : "sp_szer_ko");
            // ok_szer judges both widths at once, so the one not being edited goes along with the
            // new value.
            const double other = mem(nr ? "sp_szer_ko" : "sp_szer_nr");
            const int r0 = top + (nr ? 11 : 13);
            if (edit_window(r0, lc + 25, r0 + 3, (nr ? 76 : 78) - lc,
                            "Wprowadz` szerokos`c` kolumny", r0 + 2, lc + 28,
                            nr ? "Szerokos`c` kolumny: Numer dokumentu "
                               : "Szerokos`c` kolumny: Nazwa kontrahenta ",
                            w, nr ? "sp_szer_nr" : "sp_szer_ko", "99",
                            [other](const Value& v) { return ok_szer(v.as_num(), other); })) {
                // Stored as public, unlike the screen's own parameters, so the width outlives the
                // screen and serves the next printout.
                memvar::declare_public(nr ? "sp_szer_nr" : "sp_szer_ko") = Value(w.as_num());
                set_value(rows, choice, str(w.as_num(), 2, 0));
                opcja = nr ? 13 : 17;
            }
        } else if (choice == 17) {
            const int wtor = tk::_alert(Value("Wybierz rodzaj drukowanych dokumento`w :"),
                                        Value::array({Value("Wto`rne"), Value("Pozostal`e"),
                                                      Value("Wszystkie"), Value("Rezygnacja")}),
                                        3);
            // Esc gives 0 and the fourth button declines. What remains, 1 to 3, is passed to
            // druk_ws unchanged as its jakie_wtor.
            if (wtor == 0 || wtor == 4) continue;
            if (tk::dev(T("tytul_zest")) == tk::Device::None) continue;
            memvar::assign("dev_left", memvar::value("sp_lmargin"));
            if (tk::dev_open(16)) {
                // The device is closed by a destructor, so each of the early returns in druk_ws
                // and an exception closes it too. It is declared after a successful dev_open, so a
                // device that failed to open is not closed.
                struct Close {
                    ~Close() { tk::dev_close(); }
                } close;
                druk_ws(wtor);
            }
            // druk_ws gives back the order it found; here the header table is also freed of filter
            // and relations, so a second printout from the same screen starts from the same state
            // as the first.
            h->set_order(2);
            db::db_set_scope(*h, 255, Value());
            h->set_filter("");
            h->set_order(ord_nag);
            h->clear_relations();
        }
    }
}

void zest_skrocony() {
    statement_screen(false);
}

void zestawik() {
    statement_screen(true);
}

namespace {

const expr::Registrar reg_zestaw_k("ZESTAW_K", [](expr::Args&) {
    zest_skrocony();
    return Value();
});
const expr::Registrar reg_raporty("RAPORTY", [](expr::Args&) {
    zestawik();
    return Value();
});
// Makes the width check callable by name from expressions as well, with the same two arguments and
// messages as in the screen.
const expr::Registrar reg_ok_szer("OK_SZER", [](expr::Args& a) {
    return Value(ok_szer(a[0].as_num(), a[1].as_num()));
});

}  // namespace

}  // namespace stock
