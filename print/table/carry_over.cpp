// Page breaks of the item table with the carry-over: every page the table fills ends with the
// bottom line, "Do przeniesienia :" and the totals so far; every continuation page starts with
// the document's page-header lines, "Przeniesione ze str. " with the number of the page before,
// the same totals and the table's heading.
//
// Page numbers follow the device's page counter: the document page is the one the table began
// on plus the pages the device has started since, so the numbers come out right whether the
// device updates the title before it ends a page or as it begins the next one.
#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/toolkit/print_dev.h"
#include "print/table/table.h"
#include "print/table/table_state.h"

using namespace platform;

namespace print::table_detail {

namespace {

constexpr const char* kCarriedFrom = "Przeniesione ze str. ";  // 21 characters
constexpr const char* kToCarry = "Do przeniesienia :";         // 18 characters

int device_int(const char* name, int fallback) {
    return static_cast<int>(memvar::num(name, fallback));
}

std::string first_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(0, 1);
}

std::string last_char(const std::string& s) {
    return s.empty() ? std::string(" ") : s.substr(s.size() - 1);
}

std::string& line_at(Value* lines, size_t i) {
    Value& v = lines->arr()[i];
    if (!v.is_char()) v = Value("");
    return v.str_mut();
}

std::string page_text(double n) {
    return alltrim(str(n, 10, 0));
}

}  // namespace

void build_carry_over(TableState& s, CarryOver& c, const Value& tab_nagl, const FixedLines& l) {
    std::vector<std::string> head;
    if (tab_nagl.is_array())
        for (const Value& v : tab_nagl.arr()) head.push_back(v.as_str());
    c.n = static_cast<int>(head.size());
    const std::string last = head.empty() ? std::string() : head.back();
    const std::string pocz0 = frame_char("zn_pocz0");
    const std::string e1 = !last.empty() && first_char(last) == pocz0 ? pocz0 : " ";
    const std::string e2 = !last.empty() && last_char(last) == pocz0 ? pocz0 : " ";
    const int W = static_cast<int>(last.size());
    const double nr_str = c.nr_str ? c.nr_str->as_num() : 2;
    c.old_d_ss = device_int("dev_ss", 1);
    c.ss_base = c.old_d_ss;
    c.page_base = static_cast<int>(nr_str) - 1;

    Array title(head.begin(), head.end());
    if (memvar::log("sp_str") && !title.empty())
        title[0] = Value(left(title[0].as_str(), 5) + page_text(nr_str));
    const std::string n1 = e1 + space(std::max(0, W - 2)) + e2;
    const std::string nr = page_text(nr_str - 1);
    const int L = static_cast<int>(n1.size());
    const std::string n2 =
        e1 + kCarriedFrom + nr + space(std::max(0, L - 2 - 21 - static_cast<int>(nr.size()))) + e2;
    const std::string n3 = e1 + space(std::max(0, static_cast<int>(n2.size()) - 2)) + e2;
    for (const std::string& t : {n1, n2, n3, n3, l.pocz, l.nagl1, l.nagl2, l.rozdz})
        title.push_back(Value(t));
    *c.tytul = Value::array(std::move(title));

    const std::string f2 = first_char(n1) + kToCarry +
                           space(std::max(0, static_cast<int>(n1.size()) - 2 - 18)) + last_char(n1);
    const std::string f3 =
        first_char(f2) + space(std::max(0, static_cast<int>(f2.size()) - 2)) + last_char(f2);
    std::string f5;
    if (s.czy_otocz) {
        const bool r3 = s.ramki == 3;
        f5 = frame_char(r3 ? "zn_p0" : "zn_rld") +
             replicate(frame_char("zn_poz1"), std::max(0, device_int("ile_znakow", 0) - 2)) +
             frame_char(r3 ? "zn_p0" : "zn_rpd");
    }
    Array footer;
    for (const std::string& t : {l.ostat, f2, f3, f3, f5, tk::txt_reklama()})
        footer.push_back(Value(t));
    *c.stopka = Value::array(std::move(footer));
}

void begin_on_next_page(TableState& s, CarryOver& c, const Value& tab_nagl, const FixedLines& l) {
    const Array built_title = c.tytul->arr(), built_footer = c.stopka->arr();
    *c.stopka = Value::array(Array(built_footer.end() - 2, built_footer.end()));
    *c.tytul = Value::array(Array(built_title.begin(), built_title.begin() + c.n));
    tk::dev_end_page();
    tk::dev_tytul();
    if (c.nr_str) *c.nr_str = Value(c.nr_str->as_num() + 1);
    build_carry_over(s, c, tab_nagl, l);
}

void evaluate_carry_over(TableState& s, CarryOver& c) {
    const auto sums = zrob_razem(s.dl_, s.wiersz_2, s.totals);
    const size_t n = static_cast<size_t>(c.n);
    if (!c.tytul->is_array() || c.tytul->arr().size() < n + 8 || !c.stopka->is_array() ||
        c.stopka->arr().size() < 6)
        return;
    line_at(c.tytul, n + 2) = sums[0];
    line_at(c.tytul, n + 3) = sums[1];
    line_at(c.stopka, 2) = sums[0];
    line_at(c.stopka, 3) = sums[1];

    const int dev_ss = device_int("dev_ss", 1);
    const int page = c.page_base + (dev_ss - c.ss_base);
    if (dev_ss != c.old_d_ss) {
        if (c.nr_str) *c.nr_str = Value(page + 1);
        c.old_d_ss = dev_ss;
    }
    // Evaluated as a page begins (nothing printed on it yet) the title is this page's; evaluated
    // after an item it is the title of the page that follows.
    const int carried_from = device_int("dev_ll", 0) == 0 ? page - 1 : page;
    const std::string nr = page_text(carried_from);
    std::string& t = line_at(c.tytul, n + 1);
    const int keep = std::max(0, static_cast<int>(t.size()) - 22 - static_cast<int>(nr.size()));
    t = left(t, 22) + nr + right(t, keep);
    if (s.czy_otocz) {
        std::string& f = line_at(c.stopka, 1);
        f = left(f, std::max(0, static_cast<int>(f.size()) - 1)) +
            frame_char(s.ramki == 3 ? "zn_p0" : "zn_pocz0");
    }
    if (memvar::log("sp_str") && n > 0) {
        std::string& first = line_at(c.tytul, 0);
        first = left(first, 5) + page_text(carried_from + 1);
    }
}

void page_break_after_item(const TableState& s, const FixedLines& l, int next, int ile_poz,
                           int len_stopka) {
    const int F = 6;
    const int ll = device_int("dev_ll", 0);
    const int pl = device_int("p_licz_wie", 60);
    const int footer_room = next >= ile_poz ? len_stopka : 0;
    auto close_page = [] {
        tk::dev_stopka(false);
        tk::dev_eject();
    };
    if (!s.czy_rozdz) {
        const int need = next >= ile_poz ? ll + len_stopka : ll + 1;
        if (need > pl - (F + 1)) close_page();
        return;
    }
    if (ll + 1 + (s.tak_l2 ? 1 : 0) + footer_room <= pl - (F + 3))
        tk::dev_linia(Value(l.rozdz2));
    else
        close_page();
}

}  // namespace print::table_detail
