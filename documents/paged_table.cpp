// The page logic of the framed tables a document prints at its format's markers (paged_table.h).
#include "documents/paged_table.h"

#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/expr/error.h"
#include "platform/toolkit/print_dev.h"

using namespace platform;

namespace print {

namespace {

namespace mv = platform::memvar;

std::string blanks(int n) {
    return std::string(static_cast<size_t>(std::max(0, n)), ' ');
}

int count(const char* list) {
    const Value v = mv::value(list);
    return v.is_array() ? static_cast<int>(v.arr().size()) : 0;
}

Value as_value(const std::vector<std::string>& v) {
    Value a = Value::array();
    for (const std::string& s : v) a.arr().push_back(Value(s));
    return a;
}

std::string first_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(0, 1);
}

std::string last_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(s.size() - 1);
}

}  // namespace

PagedResult print_paged_table(const PagedTable& t, const std::vector<std::string>& tab_nagl,
                              size_t rows, int fit_rows, const std::function<PagedRow(size_t)>& row,
                              const std::function<std::string(int, double)>& totals, int& nr_str,
                              double& total) {
    PagedResult out;
    // The document's page numbers follow the device's page counter from here: the page the
    // table starts on is the one before nr_str, and every page the device begins since, the
    // page change before the head included, is one more.
    const double ss_base = mv::num("dev_ss");
    const int page_base = nr_str - 1;
    auto page_now = [&] { return page_base + static_cast<int>(mv::num("dev_ss") - ss_base); };
    // The fit test and the table's head.
    const int page = static_cast<int>(mv::num("p_licz_wie", 60));
    const int need = 3 + fit_rows * (t.between ? 2 : 1) + (t.between ? 0 : 1);
    const bool fits = mv::num("dev_ll") + need <= page - count("dev_stopka") - 2;
    // A continuation page holds the document's header lines, seven lines of carry-over and head,
    // a row and the six-line footer. A page shorter than that takes the table without carrying
    // it over: it runs on under the document's header lines, its head kept with its first row.
    const bool carry = !fits && static_cast<int>(tab_nagl.size()) + 7 + 1 + 6 <= page;
    const bool run_on = !fits && !carry;
    if ((carry && mv::num("dev_ll") + 3 + 2 > page - 6 - 2) ||
        (run_on && !tk::dev_lines_fit(3 + 1))) {
        tk::dev_stopka();
        tk::dev_eject();
        tk::dev_tytul();
    }
    for (const std::string& l : {t.head_top, t.captions, t.separator}) tk::dev_linia(Value(l));
    nr_str = page_now() + 1;

    // The continuation header and, when the table runs over, the carry-over footer.
    mv::PrivateScope scope;
    std::string cNr_str = std::to_string(nr_str - 1);
    std::vector<std::string> title = tab_nagl;
    const size_t H = tab_nagl.size();
    const bool sp_str = mv::log("sp_str");
    auto page_number = [&] {
        if (sp_str && H > 0) {
            const size_t keep = static_cast<size_t>(std::max(0, t.page_prefix));
            title[0] = title[0].substr(0, std::min(keep, title[0].size())) + std::to_string(nr_str);
        }
    };
    page_number();
    const std::string pocz0 = mv::text("zn_pocz0");
    const std::string last = H > 0 ? tab_nagl.back() : t.no_title_line;
    const bool open = !last.empty() && last.compare(0, pocz0.size(), pocz0) == 0;
    const bool close = last.size() >= pocz0.size() && !pocz0.empty() &&
                       last.compare(last.size() - pocz0.size(), pocz0.size(), pocz0) == 0;
    const std::string L = open ? pocz0 : " ", R = close ? pocz0 : " ";
    const int hw = std::max(2, static_cast<int>(last.size()));
    title.push_back(L + blanks(hw - 2) + R);
    title.push_back(L + "Przeniesione ze str. " + cNr_str +
                    blanks(hw - 2 - 21 - static_cast<int>(cNr_str.size())) + R);
    const int pw = static_cast<int>(title.back().size());
    title.push_back(L + blanks(pw - 2) + R);
    title.push_back(title.back());
    title.push_back(t.top);
    title.push_back(t.captions);
    title.push_back(t.separator);
    if (run_on) title.resize(H);
    std::vector<std::string> footer;
    if (carry) {
        footer.push_back(t.footer_bottom);
        const std::string& h1 = title[H];
        footer.push_back(first_char(h1) + "Do przeniesienia :" +
                         blanks(static_cast<int>(h1.size()) - 2 - 18) + last_char(h1));
        const std::string& e2 = footer[1];
        footer.push_back(first_char(e2) + blanks(static_cast<int>(e2.size()) - 2) + last_char(e2));
        footer.push_back(footer[2]);
        footer.push_back(t.page_bottom);
        footer.push_back(tk::txt_reklama());
    }
    scope.declare("dev_tytul", as_value(title));
    scope.declare("dev_stopka", carry ? as_value(footer) : mv::value("dev_stopka"));
    double old_d_ss = mv::num("dev_ss");

    int value_at = 0;
    total = 0;
    auto blok = [&] {
        const std::string pod_sumy = totals(value_at, total);
        if (carry) {
            title[H + 2] = pod_sumy;
            footer[1] = pod_sumy;
            if (!t.total_edge.empty() && !footer[1].empty())
                footer[1] = footer[1].substr(0, footer[1].size() - 1) + t.total_edge;
        }
        // Run as a page begins (nothing printed on it yet) the header is this page's; run after
        // a row it is the header of the page that follows, which the table is carried from this
        // one. The device counts the page before the block runs.
        const int now = page_now();
        if (mv::num("dev_ss") != old_d_ss) {
            nr_str = now + 1;
            old_d_ss = mv::num("dev_ss");
        }
        const int carried_from = mv::num("dev_ll") == 0 ? now - 1 : now;
        cNr_str = std::to_string(carried_from);
        // The number of the page before stands after the left edge and the 21 characters of
        // "Przeniesione ze str. " (an unframed format has no edge).
        if (carry) {
            std::string& h2 = title[H + 1];
            const size_t at = L.size() + 21;
            if (h2.size() >= at + cNr_str.size())
                h2 = h2.substr(0, at) + cNr_str + h2.substr(at + cNr_str.size());
        }
        if (sp_str && H > 0) {
            const size_t keep = static_cast<size_t>(std::max(0, t.page_prefix));
            title[0] = title[0].substr(0, std::min(keep, title[0].size())) +
                       std::to_string(carried_from + 1);
        }
        mv::assign("dev_tytul", as_value(title));
        if (carry) mv::assign("dev_stopka", as_value(footer));
        return Value();
    };
    const Value blok_s =
        fits ? Value() : Value(expr::make_block([&](std::span<Value>) { return blok(); }));
    if (!fits) blok();

    bool byl_eject = false;
    // Running on, the last row keeps the table's bottom edge and totals line on its page.
    const int end_lines = t.close ? 1 + (t.totals_at_end ? 1 : 0) : 0;
    for (size_t ri = 0; ri < rows; ++ri) {
        const PagedRow r = row(ri);
        if (run_on && ri > 0 && ri + 1 == rows && !tk::dev_lines_fit(1 + end_lines))
            tk::dev_end_page();
        value_at = r.value_at;
        byl_eject = false;
        tk::dev_linia(Value(r.line), blok_s);
        total += r.value;
        if (!fits) blok();
        const int room = page - count("dev_stopka");
        const bool last_row = ri + 1 == rows;
        if (run_on) {
            // A separator stands between two rows of one page, never at a page's end.
            if (!last_row && t.between) {
                if (tk::dev_lines_fit(2))
                    tk::dev_linia(Value(t.separator), blok_s);
                else
                    tk::dev_end_page();
            }
        } else if (last_row && mv::num("dev_ll") > room - 3) {
            tk::dev_stopka(false);
            tk::dev_eject();
            byl_eject = true;
        } else if (!last_row && t.between) {
            if (mv::num("dev_ll") <= room - 4) {
                tk::dev_linia(Value(t.separator));
            } else {
                tk::dev_stopka(false);
                tk::dev_eject();
            }
        }
    }
    out.byl_eject = byl_eject;
    out.value_at = value_at;
    if (!t.close) return out;
    mv::assign("dev_stopka", Value::array());
    mv::assign("dev_tytul", Value::array());
    if (!byl_eject) {
        tk::dev_linia(Value(t.bottom));
        if (t.totals_at_end) tk::dev_linia(Value(totals(value_at, total)));
    }
    return out;
}

}  // namespace print
