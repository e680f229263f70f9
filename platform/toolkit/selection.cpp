// Stored selections of the generators: the condition text, its conditions back, and the
// routines that apply a selection to a record.
#include "platform/toolkit/selection.h"

#include <algorithm>
#include <cctype>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/expr/routine_set.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"

namespace platform::tk {

namespace {

// Turns conditions into a storable expression text and back, and evaluates such a text against the
// current record. selection_text writes calls that selection_conditions can parse again, while
// selection_block and wyk_r_selekcji compile the same text, whose calls then arrive in
// column_meets through the registered routine. The columns come from memory variables, so `pola`
// must be set before a selection is evaluated. g_t_sel uses the parsing side to fill a table from
// the stored text.
constexpr char kOpen = '\x10';
constexpr char kClose = '\x11';
// g_t_sel makes this many rows whatever the number of conditions; those after the sixth do not get
// into the table.
constexpr int kRows = 6;
constexpr int kRowWidth = 8;
constexpr std::string_view kCall = "COLUMN_MEETS";

std::string quoted(const std::string& s) {
    return expr::text_literal(s);
}

// Reads what quoted() wrote from position p; false when the text holds something else.
bool read_quoted(const std::string& t, size_t& p, std::string& out) {
    // Joins pieces linked by '+', where CHR(34) stands for a quote that cannot be written inside a
    // literal: "a"+CHR(34)+"b" reads as a"b. On success `p` is left at the first character after
    // the literal and its blanks.
    out.clear();
    for (;;) {
        while (p < t.size() && t[p] == ' ') ++p;
        if (p < t.size() && t[p] == '"') {
            size_t e = t.find('"', p + 1);
            if (e == std::string::npos) return false;
            out += t.substr(p + 1, e - p - 1);
            p = e + 1;
        } else if (t.compare(p, 7, "CHR(34)") == 0) {
            out += '"';
            p += 7;
        } else {
            return false;
        }
        while (p < t.size() && t[p] == ' ') ++p;
        if (p < t.size() && t[p] == '+') {
            ++p;
            continue;
        }
        return true;
    }
}

}  // namespace

// Brackets inside the quoted values are changed too; plain_brackets turns them back along with
// those of the calls.
std::string stored_brackets(std::string text) {
    std::replace(text.begin(), text.end(), '(', kOpen);
    std::replace(text.begin(), text.end(), ')', kClose);
    return text;
}

std::string plain_brackets(std::string text) {
    std::replace(text.begin(), text.end(), kOpen, '(');
    std::replace(text.begin(), text.end(), kClose, ')');
    return text;
}

std::string selection_text(const std::vector<Condition>& conditions) {
    std::string out;
    for (const Condition& c : conditions) {
        if (!out.empty()) out += " .AND. ";
        out += std::string(kCall) + "(" + std::to_string(c.column) + "," + quoted(c.op) + "," +
               quoted(c.value) + ")";
    }
    return stored_brackets(out);
}

std::vector<Condition> selection_conditions(const std::string& text) {
    std::vector<Condition> out;
    const std::string t = plain_brackets(text);
    // The upper-case copy serves only to find the name in any case; values are cut from `t`, so
    // positions must match in both.
    const std::string upper = text::_upper(t);
    for (size_t at = upper.find(kCall); at != std::string::npos;
         at = upper.find(kCall, at + kCall.size())) {
        size_t p = at + kCall.size();
        while (p < t.size() && t[p] == ' ') ++p;
        // A call that does not parse is dropped, and the search goes on right after its name, so
        // later conditions are still found.
        if (p >= t.size() || t[p] != '(') continue;
        ++p;
        size_t digits = p;
        while (p < t.size() && std::isdigit(static_cast<unsigned char>(t[p]))) ++p;
        if (p == digits) continue;
        Condition c;
        c.column = std::stoi(t.substr(digits, p - digits));
        while (p < t.size() && t[p] == ' ') ++p;
        // The comma is stepped over in the test itself, leaving `p` at the start of the literal.
        if (p >= t.size() || t[p++] != ',') continue;
        if (!read_quoted(t, p, c.op) || p >= t.size() || t[p++] != ',') continue;
        if (!read_quoted(t, p, c.value) || p >= t.size() || t[p] != ')') continue;
        out.push_back(c);
    }
    return out;
}

bool column_meets(int n, const std::string& relation, const std::string& value) {
    const Value* pola = memvar::find("pola");
    // Columns count from 1 and array elements from 0, so column 1 is arr()[0] and a column beyond
    // the array is simply not met.
    if (!pola || !pola->is_array() || n < 1 || n > static_cast<int>(pola->arr().size()))
        return false;
    // Without a definition string for the column, the default ColumnDef is used.
    ColumnDef def;
    const Value* typ = memvar::find("typ");
    if (typ && typ->is_array() && n <= static_cast<int>(typ->arr().size()) &&
        typ->arr()[n - 1].is_char())
        def = parse_column_def(typ->arr()[n - 1].str());
    Condition c;
    c.column = n;
    c.op = relation;
    c.value = value;
    return condition_holds(def, eval_element(*pola, static_cast<size_t>(n - 1)), c);
}

namespace {
// A selection kept with a generator's settings: its conditions on the columns.
const expr::RoutineSet& selection_routines() {
    static const expr::RoutineSet s("selection", expr::pure_routines(), {kCall});
    return s;
}
}  // namespace

Value selection_block(const std::string& text) {
    // The "{||" and "}" make the text a code block, so it can be compiled once and evaluated for
    // many records.
    return Value(
        expr::compile_block_limited("{||" + plain_brackets(text) + "}", selection_routines()));
}

bool wyk_r_selekcji(const Value& selection) {
    // `v` stays nil for a blank text or another type, so an empty selection gives false, not true.
    Value v;
    if (selection.is_block())
        v = term::eval_block(selection);
    else if (selection.is_char() && !alltrim(selection.str()).empty())
        v = expr::eval_limited(plain_brackets(selection.str()), selection_routines());
    return v.is_log() && v.log();
}

void g_t_sel() {
    std::vector<Condition> conds = selection_conditions(memvar::text("r_selekcji"));
    const Value* kolumny = memvar::find("kolumny");
    Value table = Value::array(0);
    for (int r = 0; r < kRows; ++r) {
        Value row = Value::array(kRowWidth);
        if (r < static_cast<int>(conds.size())) {
            const Condition& c = conds[r];
            std::string caption;
            // A condition on a column that `kolumny` lacks keeps its row, with an empty caption.
            if (kolumny && kolumny->is_array() && c.column >= 1 &&
                c.column <= static_cast<int>(kolumny->arr().size()))
                caption = kolumny->arr()[c.column - 1].as_str();
            row.arr()[0] = Value(c.column);
            row.arr()[1] = Value(c.op);
            row.arr()[2] = Value(c.value);
            row.arr()[3] = Value(caption);
            for (int k = 4; k < kRowWidth; ++k) row.arr()[k] = Value("");
        }
        table.arr().push_back(row);
    }
    memvar::assign("g_t_sel", table);
}

namespace {

// A column that is not a number becomes 0, which column_meets rejects.
const expr::Registrar reg_column_meets("COLUMN_MEETS", [](expr::Args& a) {
    return Value(column_meets(a[0].is_num() ? static_cast<int>(a[0].num()) : 0, a[1].as_str(),
                              a[2].as_str()));
});
const expr::Registrar reg_wyk_r_selekcji("WYK_R_SELEKCJI",
                                         [](expr::Args& a) { return Value(wyk_r_selekcji(a[0])); });
const expr::Registrar reg_g_t_sel("G_T_SEL", [](expr::Args&) {
    g_t_sel();
    return Value();
});

}  // namespace
}  // namespace platform::tk
