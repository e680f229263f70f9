// Column order and widths of the item table: the position of every column from its definition
// in the print form, the width of a position, the column at a position, the cell of a position
// in a printed line of the current item, and the fitting of a formatted value into a column.
//
// Invariants: a cell is exactly as wide as its column, or "" when no column stands at the
// position in either line (the caller then closes the line); a multi-line column (16 the goods
// description, 48 the item's additional data) standing in line 1 owns its position in the lines
// below it; the deleted-goods message is shown once per printed document.
#include <memory>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "print/table/table.h"
#include "print/table/table_state.h"

using namespace platform;

namespace print {
namespace table_detail {

namespace {
TableState* g_current = nullptr;
}

TableState* current() {
    return g_current;
}

CurrentTable::CurrentTable(TableState& s) : saved_(g_current) {
    g_current = &s;
}

CurrentTable::~CurrentTable() {
    g_current = saved_;
}

int TableState::column_at(int line, int position) const {
    if (position < 1 || position > 99) return 0;
    std::string key = std::to_string(line) + ".";
    if (position < 10) key += "0";
    key += std::to_string(position);
    for (int n = 1; n <= rozm; ++n)
        if (cols[static_cast<size_t>(n)].key == key) return n;
    return 0;
}

std::string text(db::WorkArea* w, const char* name) {
    if (!w || w->eof()) return {};
    return db::field_text(*w, name);
}

double number(db::WorkArea* w, const char* name) {
    if (!w || w->eof()) return 0;
    return db::field_num(*w, name);
}

Value value(db::WorkArea* w, const char* name) {
    if (!w) return {};
    return db::record_field(*w, name);
}

}  // namespace table_detail

using namespace table_detail;

int zrob_num(int position) {
    const TableState* s = current();
    if (!s) return 0;
    const int c1 = s->column_at(1, position), c2 = s->column_at(2, position);
    return std::max(s->width(c1), s->width(c2));
}

int daj_indeks(int line, int position) {
    const TableState* s = current();
    return s ? s->column_at(line, position) : 0;
}

std::string sprawdz(std::string_view text, int column) {
    const TableState* s = current();
    const int width = s ? s->width(column) : 0;
    if (static_cast<int>(alltrim(text).size()) > width) return replicate("*", width);
    return right(space(50) + std::string(text), width);
}

namespace {

// Line `line` of a text word-wrapped to a width, padded to it ("" past the last line).
std::string wrapped_line(const std::string& text, int width, int line) {
    if (line < 1 || width < 1) return {};
    return memoline(text, width, line);
}

void deleted_goods_message(Value& message_shown) {
    if (message_shown.as_log()) return;
    Value lines = Value::array();
    for (const char* l : {"Przedmiot obrotu wyste`puja`cy na dokumencie,",
                          "zostal` usunie`ty z magazynu !", "W pozycji z takim przedmiotem obrotu,",
                          "dla niekto`rych kolumn be`da` drukowane znaki '?'."})
        lines.arr().push_back(Value(l));
    tk::kom3(lines, 0, 0, 0);
    message_shown = Value(true);
}

}  // namespace

std::string zrob_kolej(int line, int position, int description_line, bool continuation,
                       Value& message_shown, const std::string& item_text) {
    TableState* s = current();
    if (!s) return {};
    const int c1 = s->column_at(1, position), c2 = s->column_at(2, position);
    int col = c1 == 16 ? 16 : (line == 1 ? c1 : c2);
    if (col != 16) col = c1 == 48 ? 48 : (line == 1 ? c1 : c2);
    auto set_indeks = [&](int c) {
        if (s->indeks) *s->indeks = Value(c);
    };
    set_indeks(col);
    if (line == 1 && c1 == 0 && c2 != 0) return space(s->width(c2));
    if (line >= 2 && c2 == 0 && c1 != 0 && c1 != 16 && c1 != 48) return space(s->width(c1));
    if (c1 == 0 && c2 == 0) return {};
    if (!continuation && (col == 16 || col == 48) && line == 2 && description_line == 1 &&
        c2 != 0) {
        col = c2;
        set_indeks(col);
    }
    if (col == 16 || col == 48) {
        const int used = description_line == 2 ? line - 1 : line;
        const int w = s->width(col);
        std::string cell = wrapped_line(col == 16 ? text(s->mag, "opis") : item_text, w, used);
        if (!continuation && line == 2 && description_line == 1 && c2 == 0)
            cell = space(static_cast<int>(cell.size()));
        if (cell.empty()) cell = space(w);
        return cell;
    }
    const Column& c = s->cols[static_cast<size_t>(col)];
    std::string cell = c.value ? c.value() : space(c.width);
    if ((col == 2 || col == 3 || col == 12 || col == 14 || col == 17) && alltrim(cell).empty() &&
        s->mag && s->mag->eof()) {
        deleted_goods_message(message_shown);
        cell = replicate("?", static_cast<int>(cell.size()));
    }
    if (continuation) cell = space(static_cast<int>(cell.size()));
    return cell;
}

}  // namespace print
