#include "platform/toolkit/generuj.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/gen_scope.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"

namespace platform::tk {

namespace {

constexpr int kTitleWidth = 75;
constexpr int kMaxHeadingWidth = 15;

Value eval_if_block(const Value& b) {
    return b.is_block() ? expr::eval_block(b) : Value();
}

std::string extension_var() {
    const Value* v = memvar::find("extension");
    return v && v->is_char() ? v->str() : std::string();
}

std::vector<int> positions_of(const std::string& order, size_t n) {
    std::vector<int> out(n, 0);
    for (size_t i = 0; i < n && i * 3 < order.size(); ++i)
        out[i] = std::max(0, static_cast<int>(val(order.substr(i * 3, 3))));
    return out;
}

std::string order_string(const std::vector<int>& pos) {
    std::string s;
    for (int p : pos) s += padl(std::to_string(p), 3);
    return s;
}

bool stop_requested() {
    const Value* v = memvar::find("przerwanie");
    return (v && v->is_log() && v->log()) || interrupted();
}

// A caption as it stands over a column of the given width: the whole caption, in as many lines
// as it needs, broken between words (a word wider than the column across lines).
std::vector<std::string> heading_lines(const std::string& caption, int width) {
    std::vector<std::string> out;
    const size_t w = static_cast<size_t>(std::max(1, width));
    std::string line;
    std::istringstream words(caption);
    for (std::string word; words >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() <= w) {
            line += ' ' + word;
            continue;
        }
        if (!line.empty()) out.push_back(line);
        line.clear();
        for (; word.size() > w; word.erase(0, w)) out.push_back(word.substr(0, w));
        line = word;
    }
    if (!line.empty() || out.empty()) out.push_back(line);
    return out;
}

bool left_out(const Value& r) {
    return r.is_char() && text::_upper(alltrim(r.str())) == "T";
}

// A related table: its work area, the block evaluated on its rows and the one evaluated on the
// main row (nil: the row block alone tells, true while the row belongs). A main-row value that
// is no block but a constant makes rows that do not read the table (one per month, say): they
// go on while the row block gives true, the table's end included.
struct Related {
    db::WorkArea* area = nullptr;
    Value row_key;
    Value main_key;
    bool past_end = false;
};

Value nth(const Value& v, size_t n) {
    if (!v.is_array()) return n == 0 ? v : Value();
    return n < v.arr().size() ? v.arr()[n] : Value();
}

// The related tables of the call: one alias or a list of them, with per table the block on the
// related row and the block on the main row (one block each, or a list in the aliases' order).
// An alias that is not open is a message and leaves the report without it.
std::vector<Related> related_tables(const Value& aliases, const Value& row_keys,
                                    const Value& main_keys) {
    std::vector<Related> out;
    size_t count = aliases.is_array() ? aliases.arr().size() : 1;
    for (size_t n = 0; n < count; ++n) {
        std::string alias = alltrim(nth(aliases, n).as_str());
        if (alias.empty()) continue;
        db::WorkArea* w = db::areas().find(alias);
        if (!w) {
            kom3(Value("Nieotwarta baza " + alias), 0, 0, 3);
            continue;
        }
        const Value main_key = nth(main_keys, n);
        out.push_back({w, nth(row_keys, n), main_key, !main_key.is_nil() && !main_key.is_block()});
    }
    return out;
}

// Whether a related row belongs to the main row: the two blocks give equal values; without a
// block on the main row the row block's true.
bool belongs(const Value& row, const Value& parent) {
    if (parent.is_nil()) return row.is_log() && row.log();
    if (row.is_char() && parent.is_char()) return row.str() == parent.str();
    if (row.is_log() && parent.is_log()) return row.log() == parent.log();
    if (row.is_num() && parent.is_num()) return row.num() == parent.num();
    if (row.is_date() && parent.is_date()) return row.date() == parent.date();
    return false;
}

// Per catalogue column the table it is read from: 0 the main table, n related table n
// (" 0|", " 2|" ... in the call's second argument; none: every column of the main table).
std::vector<int> column_tables(const Value& marks, size_t n) {
    std::vector<int> out(n, 0);
    if (!marks.is_array()) return out;
    for (size_t i = 0; i < n && i < marks.arr().size(); ++i) {
        const Value& m = marks.arr()[i];
        if (m.is_char()) out[i] = std::max(0, static_cast<int>(val(m.str())));
        if (m.is_num()) out[i] = std::max(0, static_cast<int>(m.num()));
    }
    return out;
}

}  // namespace

ReportLayout report_layout(const Value& defs, const Value& captions,
                           const std::vector<int>& positions) {
    ReportLayout l;
    std::vector<ColumnDef> d = defs_of(defs);
    std::vector<std::string> caps = texts_of(captions);
    std::vector<std::pair<int, int>> shown;
    for (size_t i = 0; i < positions.size() && i < d.size(); ++i)
        if (positions[i] > 0) shown.push_back({positions[i], static_cast<int>(i)});
    std::sort(shown.begin(), shown.end());
    for (auto [pos, i] : shown) {
        int w = d[i].width;
        if (d[i].type == 's')
            for (const auto& e : glob_list(d[i].list))
                w = std::max(
                    w, static_cast<int>(
                           rtrim(text::_p(e.substr(std::min<size_t>(1, e.size())))).size()));
        if (!d[i].picture.empty()) w = std::max(w, picture_width(d[i].picture));
        int cap =
            i < static_cast<int>(caps.size()) ? static_cast<int>(text::_p(caps[i]).size()) : 0;
        w = std::max(w, std::min(cap, kMaxHeadingWidth));
        l.columns.push_back(i);
        l.widths.push_back(std::max(1, w));
    }
    return l;
}

namespace {

// A column's total in the totals line. A sum wider than its column, which the column's width
// would print as asterisks though every row fits, is printed whole: it takes the blanks before
// it (one kept), and what follows moves right when they are not enough.
void put_total(std::string& line, const std::string& cell, double sum, int decimals) {
    if (cell.empty() || cell.find_first_not_of('*') != std::string::npos) {
        line += cell;
        return;
    }
    const std::string whole = alltrim(str(sum, 40, decimals));
    const size_t over = whole.size() > cell.size() ? whole.size() - cell.size() : 0;
    const size_t blanks = line.size() - rtrim(line).size();
    line.resize(line.size() - std::min(over, blanks > 0 ? blanks - 1 : 0));
    line += padl(whole, std::max(cell.size(), whole.size()));
}

}  // namespace

bool generuj(const std::vector<Value>& args, RelatedRows related_rows, Totals totals) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    db::WorkArea* main = db::areas().current();
    if (!main) {
        kom3(Value("Brak otwartej bazy danych !"), 0, 0, 3);
        return false;
    }
    const Value blocks = arg(2), defs = arg(3), captions = arg(4), order_blocks = arg(7);
    std::vector<ColumnDef> d = defs_of(defs);
    // The title: one line, or a list of lines whose first is the title of the screens and the
    // others follow it at the head of the report.
    std::string title = arg(6).as_str();
    std::vector<std::string> more_title;
    if (arg(6).is_array()) {
        const std::vector<std::string> lines = texts_of(arg(6));
        if (!lines.empty()) title = lines.front();
        for (size_t i = 1; i < lines.size(); ++i) more_title.push_back(rtrim(text::_p(lines[i])));
    }
    std::string ext = extension_var();

    memvar::PrivateScope scope;
    scope.declare("r_tytul1", Value(padr(text::_p(title), kTitleWidth)));
    scope.declare("przerwanie", Value(false));
    Value& kolej = scope.declare("kolej", Value::array(d.size()));

    GenSettings settings = load_settings("GENERUJ", ext);
    std::vector<int> positions = positions_of(
        settings.columns.size() == d.size() * 3 ? settings.columns : arg(13).as_str(), d.size());
    if (std::all_of(positions.begin(), positions.end(), [](int p) { return p == 0; }))
        for (size_t i = 0; i < d.size(); ++i)
            positions[i] = d[i].visible ? static_cast<int>(i) + 1 : 0;
    settings.conditions.erase(std::remove_if(settings.conditions.begin(), settings.conditions.end(),
                                             [&](const Condition& c) {
                                                 return c.column < 1 ||
                                                        c.column > static_cast<int>(d.size());
                                             }),
                              settings.conditions.end());
    std::vector<std::string> order_names = texts_of(arg(8));
    if (settings.order < 1 || settings.order > static_cast<int>(order_names.size()))
        settings.order = 1;

    GenScreen g;
    g.title = title;
    g.defs = d;
    g.captions = texts_of(captions);
    g.captions.resize(d.size());
    g.order_names = order_names;
    g.report = true;
    g.positions = &positions;
    g.extra_captions = texts_of(arg(27));
    if (arg(28).is_array()) g.extra_blocks = arg(28).arr();

    // The caller's variables kept with the settings come back before the screen, and what the
    // screen's extra buttons left in them is kept again when the operator leaves it.
    const std::vector<std::string> kept_names = kept_names_of(arg(29));
    restore_kept("GENERUJ", ext, kept_names);
    bool run = run_gen_screen(g, settings);
    settings.columns = order_string(positions);
    if (save_settings("GENERUJ", ext, settings)) store_kept("GENERUJ", ext, kept_names);
    if (!run) return false;
    for (size_t i = 0; i < d.size(); ++i) kolej.arr()[i] = Value(positions[i]);
    ReportLayout layout = report_layout(defs, captions, positions);
    std::vector<int> levels = column_tables(arg(1), d.size());
    const bool marked = arg(1).is_array();
    if (layout.columns.empty()) {
        kom3(Value("Nie wybrano x`adnej kolumny wydruku !"), 0, 0, 3);
        return false;
    }
    // The run's own questions (its date or period) come before the output device, so that a
    // file's proposed name follows the title they give (r_tytul1).
    clear_interruption();
    Value before = eval_if_block(arg(22));
    if (before.is_log() && !before.log()) {
        eval_if_block(arg(24));
        return false;
    }
    const std::string titled = rtrim(memvar::get("r_tytul1").as_str());
    if (wyb_urz(titled.empty() ? title : titled) == Device::None) {
        eval_if_block(arg(24));
        return false;
    }

    // Title and column headings; they head every continuation page as well.
    // A caption wider than its column goes on in the heading lines under it.
    std::vector<std::string> caps = texts_of(captions);
    std::vector<std::vector<std::string>> column_heads;
    size_t head_lines = 1;
    std::string rule;
    for (size_t k = 0; k < layout.columns.size(); ++k) {
        int i = layout.columns[k], w = layout.widths[k];
        if (k) rule += ' ';
        std::string cap = i < static_cast<int>(caps.size()) ? text::_p(caps[i]) : std::string();
        column_heads.push_back(heading_lines(cap, w));
        head_lines = std::max(head_lines, column_heads.back().size());
        rule += std::string(w, '-');
    }
    std::vector<std::string> heads(head_lines);
    for (size_t k = 0; k < layout.columns.size(); ++k) {
        int i = layout.columns[k], w = layout.widths[k];
        for (size_t l = 0; l < head_lines; ++l) {
            if (k) heads[l] += ' ';
            const std::string part = l < column_heads[k].size() ? column_heads[k][l] : "";
            heads[l] += d[i].type == 'n' ? padl(part, w) : padr(part, w);
        }
    }
    std::string r_tytul1 = memvar::get("r_tytul1").as_str();
    Value tytul = Value::array({Value(rtrim(r_tytul1))});
    for (const std::string& l : more_title) tytul.arr().push_back(Value(l));
    for (const std::string& h : heads) tytul.arr().push_back(Value(rtrim(h)));
    tytul.arr().push_back(Value(rule));
    scope.declare("dev_tytul", tytul);
    scope.declare("dev_stopka", Value::array());
    if (!dev_open(static_cast<int>(tytul.arr().size()) + 1)) return false;
    dev_tytul();

    // A row of the main table (related == 0) or of related table n: columns that belong to
    // another related table stay blank.
    // A column's value as printed: a number times the column's multiplier (argument 6: per
    // column none or a block giving it, such as the sign of the document's direction).
    const Value multipliers = arg(5);
    auto cell = [&](size_t i) {
        Value v = eval_element(blocks, i);
        if (!v.is_num() || !multipliers.is_array() || i >= multipliers.arr().size()) return v;
        const Value m = eval_if_block(multipliers.arr()[i]);
        return m.is_num() ? Value(v.num() * m.num()) : v;
    };
    // Each row is written when the next one comes, so that the last can go with the closing
    // lines: a page of headings without rows never ends the printout.
    std::optional<std::string> held;
    auto table_of = [&](int i) { return i < static_cast<int>(levels.size()) ? levels[i] : 0; };
    // With the main row above its related rows each row shows its own table's columns alone.
    const bool own_rows = related_rows == RelatedRows::under_main_row && marked;
    auto shows = [&](int i, int table) {
        const int own = table_of(i);
        return own == table || (own == 0 && !own_rows);
    };
    // The columns a totals line sums: numeric ones whose values add up (no final "$").
    auto summed = [&](int i) {
        return totals == Totals::summed_columns && d[i].type == 'n' && d[i].flag != '$';
    };
    std::vector<double> sums(layout.columns.size(), 0.0);
    bool rows_printed = false;
    // A printed row: its line and the values of its summed columns, as printed.
    struct Row {
        std::string line;
        std::vector<double> values;
    };
    auto line_of = [&](int table) {
        Row row;
        row.values.assign(layout.columns.size(), 0.0);
        for (size_t k = 0; k < layout.columns.size(); ++k) {
            int i = layout.columns[k];
            if (k) row.line += ' ';
            if (!shows(i, table)) {
                row.line += std::string(layout.widths[k], ' ');
                continue;
            }
            const Value v = cell(static_cast<size_t>(i));
            if (summed(i) && v.is_num()) row.values[k] = e_round(v.num(), d[i].decimals);
            row.line += format_cell(d[i], v, layout.widths[k]);
        }
        row.line = rtrim(row.line);
        return row;
    };
    auto emit = [&](Row row) {
        if (held) dev_linia(Value(*held));
        held = std::move(row.line);
        rows_printed = true;
        for (size_t k = 0; k < sums.size(); ++k)
            sums[k] = e_round(sums[k] + row.values[k], d[layout.columns[k]].decimals);
    };
    auto print_row = [&](int table) { emit(line_of(table)); };
    auto passes = [&] {
        for (const Condition& c : settings.conditions)
            if (!condition_holds(d[c.column - 1], cell(static_cast<size_t>(c.column - 1)), c))
                return false;
        return true;
    };
    // The conditions on the columns of one table (0 the main one).
    auto passes_own = [&](int table) {
        for (const Condition& c : settings.conditions)
            if (table_of(c.column - 1) == table &&
                !condition_holds(d[c.column - 1], cell(static_cast<size_t>(c.column - 1)), c))
                return false;
        return true;
    };
    // A related table none of whose columns is printed gives no row of its own.
    auto printed = [&](int table) {
        return std::any_of(layout.columns.begin(), layout.columns.end(),
                           [&](int i) { return table_of(i) == table; });
    };
    // A main row printed once for its related rows: no related table's column printed.
    const bool once = related_rows == RelatedRows::main_row_once && marked &&
                      std::none_of(layout.columns.begin(), layout.columns.end(),
                                   [&](int i) { return table_of(i) != 0; });
    auto conditioned = [&](int table) {
        return std::any_of(settings.conditions.begin(), settings.conditions.end(),
                           [&](const Condition& c) { return table_of(c.column - 1) == table; });
    };

    if (order_blocks.is_array() && settings.order <= static_cast<int>(order_blocks.arr().size())) {
        Value v = expr::eval_block(order_blocks.arr()[settings.order - 1]);
        if (v.is_num()) main->set_order(static_cast<int>(v.num()));
    }
    std::string key = eval_if_block(arg(11)).as_str();
    std::vector<Related> related = related_tables(arg(16), arg(17), arg(18));
    {
        ProgressBar bar(title, Stop::on_esc);
        double total = static_cast<double>(std::max<uint32_t>(1, main->table().record_count()));
        long long seen = 0;
        db::areas().select_area(main->number());
        GenScope scope(key, arg(12));
        for (bool at = scope.first(); at && !stop_requested(); at = scope.skip(1) == 1) {
            Value heading = eval_if_block(arg(21));
            if (heading.is_char()) daj_wzorzec(Value(), heading);
            Value r = eval_if_block(arg(14));
            if (own_rows && !related.empty()) {
                if (!left_out(r) && !stop_requested() && passes_own(0)) {
                    // A main row none of whose columns is printed gives no line of its own.
                    std::vector<Row> rows;
                    if (printed(0)) rows.push_back(line_of(0));
                    bool met = true;
                    for (size_t n = 0; n < related.size(); ++n)
                        if (conditioned(static_cast<int>(n) + 1)) met = false;
                    for (size_t n = 0; n < related.size() && !stop_requested(); ++n) {
                        const Related& rel = related[n];
                        const int table = static_cast<int>(n) + 1;
                        Value parent = eval_if_block(rel.main_key);
                        db::areas().select_area(rel.area->number());
                        while ((rel.past_end || !rel.area->eof()) && !stop_requested() &&
                               belongs(eval_if_block(rel.row_key), parent)) {
                            Value cr = eval_if_block(arg(15));
                            if (!left_out(cr) && passes_own(table)) {
                                if (printed(table)) rows.push_back(line_of(table));
                                met = met || conditioned(table);
                            }
                            rel.area->skip(1);
                        }
                        db::areas().select_area(main->number());
                    }
                    if (met)
                        for (Row& row : rows) emit(std::move(row));
                }
            } else if (!left_out(r) && !stop_requested()) {
                bool any_related = false, shown = false;
                for (size_t n = 0; n < related.size() && !stop_requested(); ++n) {
                    const Related& rel = related[n];
                    Value parent = eval_if_block(rel.main_key);
                    db::areas().select_area(rel.area->number());
                    while ((rel.past_end || !rel.area->eof()) && !stop_requested() &&
                           belongs(eval_if_block(rel.row_key), parent)) {
                        any_related = true;
                        Value cr = eval_if_block(arg(15));
                        if (!left_out(cr) && !(once && shown) && passes()) {
                            print_row(static_cast<int>(n) + 1);
                            shown = true;
                        }
                        rel.area->skip(1);
                    }
                    db::areas().select_area(main->number());
                }
                // A main row without related rows is printed alone when the columns say which
                // table they read (the related columns stay blank); otherwise its columns would
                // show whatever related row the walk stopped on.
                if ((related.empty() || (!any_related && marked)) && passes()) print_row(0);
            }
            if (!bar.step(static_cast<double>(++seen), total)) break;
            db::areas().select_area(main->number());
        }
        daj_wzorzec(Value(), Value(""));
    }
    const bool any_summed = std::any_of(layout.columns.begin(), layout.columns.end(), summed);
    const bool total_line = rows_printed && any_summed;
    if (held) {
        if (!dev_lines_fit(total_line ? 5 : 3)) dev_end_page();
        dev_linia(Value(*held));
    }
    if (total_line) {
        // Under the rows: a rule and the sums under their columns, the label in the first
        // column when that one is not summed.
        std::string sum_rule, line;
        for (size_t k = 0; k < layout.columns.size(); ++k) {
            const int i = layout.columns[k], w = layout.widths[k];
            if (k) {
                sum_rule += ' ';
                line += ' ';
            }
            sum_rule += std::string(static_cast<size_t>(w), summed(i) ? '-' : ' ');
            if (summed(i))
                put_total(line, format_cell(d[i], Value(sums[k], 19, d[i].decimals), w), sums[k],
                          d[i].decimals);
            else
                line += k == 0 ? padr("RAZEM:", w)
                               : std::string(static_cast<size_t>(w), ' ');
        }
        dev_linia(Value(rtrim(sum_rule)));
        dev_linia(Value(rtrim(line)));
    }
    // On a page too short for the blank line too the program's line follows the row at once.
    if (!held || dev_lines_fit(2)) dev_linia(Value(""));
    dev_linia(Value(txt_reklama()));
    bool ok = dev_close();
    eval_if_block(arg(24));
    clear_interruption();
    return ok;
}

namespace {

const expr::Registrar reg_generuj("GENERUJ", [](expr::Args& a) {
    std::vector<Value> v;
    for (size_t i = 0; i < a.size(); ++i) v.push_back(a[i]);
    return Value(generuj(v));
});

}  // namespace

}  // namespace platform::tk
