// The frame pieces and lines of the printed tables of the stock reports, and the pieces the
// reports' runs share (column blocks, the check that the branch has goods).
#include "stock/reports/frame.h"

#include "documents/choose_returns.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "stock/reports/reports.h"

#include "platform/toolkit/windows.h"

namespace stock::reports {

// Both lists are positional and follow the member order of Frame (h, v, tl, t, tr, l, x, r, bl, b,
// br). All members are char, so a changed order in the struct would swap pieces without a compile
// error.
Frame frame() {
    if (platform::tk::graphic_frames())
        return {'\xC4', '\xB3', '\xDA', '\xC2', '\xBF', '\xC3',
                '\xC5', '\xB4', '\xC0', '\xC1', '\xD9'};
    return {'-', '|', '/', '-', '\\', '|', '+', '|', '\\', '-', '/'};
}

// The line is as long as the widths together plus one more than their count: {3, 2} gives 1 + 3 +
// 1 + 2 + 1 = 8 characters. Widths must not be negative, since the cast to size_t would make a
// huge count of them.
std::string rule(const Frame& f, const std::vector<int>& widths, char first, char between,
                 char last) {
    std::string s(1, first);
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) s += between;
        s += std::string(static_cast<size_t>(widths[i]), f.h);
    }
    return s + last;
}

// Cells are neither padded nor cut here. They must already have the widths given to rule, and sep
// must be one character, for the rows to line up with the borders.
std::string row(const Frame& f, const std::vector<std::string>& cells, const std::string& sep) {
    std::string s(1, f.v);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) s += sep;
        s += cells[i];
    }
    return s + f.v;
}

// The block owns fn and ignores the arguments it is evaluated with. What fn captures by reference
// must outlive the block.
platform::Value column_block(std::function<platform::Value()> fn) {
    return platform::expr::make_block(
        [fn = std::move(fn)](std::span<platform::Value>) { return fn(); });
}

platform::Value page_number_block(const std::string& marker) {
    return column_block([marker] {
        platform::Value t = platform::memvar::value("dev_tytul");
        if (t.is_array() && !t.arr().empty()) {
            std::string first = t.arr()[0].as_str();
            // Cutting after the last marker drops the number of the previous page: with marker
            // "Str. ", "Raport Str. 2" on page 3 becomes "Raport Str. 3". A line without the
            // marker gets the number at its end.
            const size_t at = first.rfind(marker);
            if (at != std::string::npos) first.resize(at + marker.size());
            t.arr()[0] = platform::Value(
                first + platform::alltrim(platform::str(platform::memvar::num("dev_ss"), 4, 0)));
            platform::memvar::assign("dev_tytul", t);
        }
        return platform::Value();
    });
}

// On both paths dev_stopka holds the closing footer on return. When the row does not fit, the page
// being left is ended with the plain one, and the closing one is set again for the page that takes
// the row.
void last_row_with_footer(const platform::Value& closing, const platform::Value& plain) {
    platform::memvar::assign("dev_stopka", closing);
    if (platform::tk::dev_lines_fit(1)) return;
    platform::memvar::assign("dev_stopka", plain);
    platform::tk::dev_end_page();
    platform::memvar::assign("dev_stopka", closing);
}

// The variable is looked up at each evaluation, so the block follows later changes. The name is
// kept as a bare pointer and must live as long as the block, as a string literal does.
platform::Value private_block(const char* name) {
    return column_block([name] { return platform::memvar::value(name); });
}

platform::Value field_block(const char* alias, const char* name) {
    return column_block([alias, name] {
        // The area is sought at evaluation, so the block may be built before the table is open;
        // without the area it gives an empty value.
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        return w ? platform::db::field_value(w, name) : platform::Value();
    });
}

platform::db::WorkArea* area(const char* alias) {
    return platform::db::areas().find(alias);
}

// The pointer is dereferenced unchecked: stan_mag must be open before this is called.
platform::db::WorkArea& card() {
    return *area("stan_mag");
}

platform::Value card_field(const char* name) {
    return field_block("stan_mag", name);
}

std::string width_def(const char* alias, const char* field, const std::string& rest) {
    platform::db::WorkArea* w = area(alias);
    const int n = w ? platform::db::field_width(*w, field) : 10;
    // The width is padded to three characters so that rest starts at a fixed place: width 8 gives
    // "1c8  " followed by rest.
    return "1c" + platform::padr(std::to_string(n), 3) + rest;
}

int working_year() {
    const platform::Value d = platform::memvar::value("pik_data");
    int y = 0, m = 0, dd = 0;
    platform::split_date(d.is_date() ? d.date() : platform::today(), y, m, dd);
    return y;
}

platform::Value lump_sum_rate_column() {
    return column_block([] {
        return documents::ry_staw1(platform::db::field_num(card(), "ryczalt"), working_year());
    });
}

std::vector<CardColumn> card_sale_columns() {
    return {
        {"Procent narzutu", "1n 62;$", "narzut"},
        {"PLU", width_def("stan_mag", "plu"), "plu"},
        {"Nazwa fiskalna towaru", width_def("stan_mag", "nazwa_fis"), "nazwa_fis"},
        {"Nr dzial`u fiskalnego", width_def("stan_mag", "dzial"), "dzial"},
        {"Nr fiskalnej ceny sp.", width_def("stan_mag", "cenaspfisk"), "cenaspfisk"},
        {"Ilos`c` minimalna", "1n135;$", "minimum"},
        {"Procent marx`y dla ceny sprzedax`y 1", "1n 62;$", "marza1"},
        {"Procent marx`y dla ceny sprzedax`y 2", "1n 62;$", "marza2"},
        {"Procent marx`y dla ceny sprzedax`y 3", "1n 62;$", "marza3"},
        {"Kod kreskowy towaru", width_def("stan_mag", "kodpaskowy"), "kodpaskowy"},
    };
}

bool branch_has_goods(const std::function<void()>& before_message) {
    namespace db = platform::db;
    namespace suite = platform::suite;
    db::WorkArea* sm = db::areas().find("stan_mag");
    if (!sm) return false;
    db::AreaGuard sel(sm->number());
    // The soft seek may stop at the next key when the branch has no goods, so both fields are
    // compared before the answer is yes.
    sm->seek(platform::Value(platform::text::_pl(suite::przeds() + suite::zaklad())), true);
    if (!sm->eof() && db::field_text(*sm, "przeds") == suite::przeds() &&
        db::field_text(*sm, "zaklad") == suite::zaklad())
        return true;
    // The hook runs just when the message is about to be shown, not when the area is missing or
    // goods are found.
    if (before_message) before_message();
    platform::tk::kom3(platform::Value("Brak wprowadzonych przedmioto`w obrotu !"), 0, 0, 3);
    return false;
}

}  // namespace stock::reports
