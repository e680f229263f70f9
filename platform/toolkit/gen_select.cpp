#include "platform/toolkit/gen_select.h"
#include "platform/db/index_expr.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/gen_scope.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/selection.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

Value eval_if_block(const Value& b) {
    return b.is_block() ? expr::eval_block(b) : Value();
}

std::string extension_var() {
    const Value* v = memvar::find("extension");
    return v && v->is_char() ? v->str() : std::string();
}

// Sets the index order that order block n (1-based) gives.
void apply_order(db::WorkArea& w, const Value& order_blocks, int n) {
    Value v = order_blocks.is_array() && n >= 1 && n <= static_cast<int>(order_blocks.arr().size())
                  ? expr::eval_block(order_blocks.arr()[n - 1])
                  : Value();
    if (v.is_num()) w.set_order(static_cast<int>(v.num()));
}

// The list of the scope's records, where the operator marks the records to take.
void mark_list(const std::string& title, const Value& blocks, const Value& captions,
               GenScope& scope, std::set<uint32_t>& marks) {
    db::WorkArea* w = db::areas().current();
    if (!w) return;
    uint32_t start = w->recno();
    StatlineGuard line("+/Spacja-Oznacz/Odznacz,Alt+minus-Usun` oznaczenia,Enter/Esc-Powro`t");
    WindowGuard win(_rozwin(-2, 2, 1, maxrow() - 3, maxcol() - 1, title, Value(35)));
    auto b = tbrowsedb(3, 2, maxrow() - 4, maxcol() - 2);
    b->go_top_block = Value(expr::make_block([&scope](std::span<Value>) {
        scope.first();
        return Value();
    }));
    b->go_bottom_block = Value(expr::make_block([&scope](std::span<Value>) {
        scope.last();
        return Value();
    }));
    b->skip_block = Value(expr::make_block([&scope](std::span<Value> a) {
        long n = !a.empty() && a[0].is_num() ? static_cast<long>(a[0].num()) : 1;
        return Value(static_cast<double>(scope.skip(n)));
    }));
    b->add_column(tbcolumn(" ", [&marks]() -> Value {
        db::WorkArea* a = db::areas().current();
        return Value(a && marks.count(a->recno()) ? kody_ramek("*") : std::string(" "));
    }));
    b->set_freeze(1);
    std::vector<std::string> caps = texts_of(captions);
    if (blocks.is_array())
        for (size_t i = 0; i < blocks.arr().size(); ++i)
            b->add_column(tbcolumnnew(i < caps.size() ? caps[i] : std::string(), blocks.arr()[i]));
    scope.first();
    for (;;) {
        dbstabilize(*b);
        int k = wait_key();
        if (ifdelfresh(*b)) continue;
        if (list_move(k, *b)) continue;
        if (k == K_ESC || k == K_ENTER || k == K_CTRL_W) break;
        if ((k == '+' || k == ' ') && !w->eof()) {
            uint32_t r = w->recno();
            if (!marks.erase(r)) marks.insert(r);
            b->refresh_current();
            b->down();
        } else if (k == K_ALT_MINUS) {
            marks.clear();
            b->refresh_all();
        } else if (k == K_RIGHT) {
            wprawo(*b);
        } else if (k == K_LEFT) {
            wlewo(*b);
        }
    }
    w->go_to(start);
}

// The operator's range of the run: bounds on the chosen order's key after the scope prefix
// (each compared over its own length, so "A" to "B" takes every key beginning with A or B).
struct Range {
    std::string od, do_;
    bool empty() const { return od.empty() && do_.empty(); }
};

void ask_range(Range& r) {
    LineInputOptions o;
    o.title = "Zakres dzial`ania generatora";
    o.width = 30;
    o.label = "Od:";
    auto od = gen_input(r.od, o);
    if (!od) return;
    o.label = "Do:";
    auto to = gen_input(r.do_, o);
    if (!to) return;
    r.od = *od;
    r.do_ = *to;
}

// Whether the current record's key lies within the range.
class RangeCheck {
  public:
    RangeCheck(db::WorkArea& w, const Range& r, size_t prefix) : prefix_(prefix) {
        if (r.empty() || !w.order()) return;
        const std::string expression = w.order()->key_expression();
        key_ = db::compile_index_text(expression);
        // Keys kept in their collation form take bounds in that form too.
        const bool collated = text::_upper(alltrim(expression)).starts_with("_PL");
        od_ = collated ? text::_pl(r.od) : r.od;
        do_ = collated ? text::_pl(r.do_) : r.do_;
    }
    bool holds() const {
        if (!key_) return true;
        std::string k = expr::eval(*key_).as_str();
        k.erase(0, std::min(prefix_, k.size()));
        if (!od_.empty() && k.substr(0, od_.size()) < od_) return false;
        if (!do_.empty() && k.substr(0, do_.size()) > do_) return false;
        return true;
    }

  private:
    size_t prefix_;
    expr::CompiledPtr key_;
    std::string od_, do_;
};

// Lines of one list of the header and footer callback's result, printed on the run report.
void print_lines(const Value& header_footer, size_t which) {
    if (!header_footer.is_array() || which >= header_footer.arr().size()) return;
    const Value& lines = header_footer.arr()[which];
    if (lines.is_char()) dev_linia(Value(text::_p(lines.str())));
    if (!lines.is_array()) return;
    for (const Value& l : lines.arr()) dev_linia(Value(l.is_char() ? text::_p(l.str()) : ""));
}

// The number of records the innermost run's row actions treat (0 outside them).
size_t g_chosen = 0;

}  // namespace

size_t gen_records_chosen() {
    return g_chosen;
}

bool gen(const std::vector<Value>& args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    db::WorkArea* w = db::areas().current();
    if (!w) {
        kom3(Value("Brak otwartej bazy danych !"), 0, 0, 3);
        return false;
    }
    const Value blocks = arg(2), order_blocks = arg(5);
    GenScreen g;
    g.title = arg(0).as_str();
    g.defs = defs_of(arg(3));
    g.captions = texts_of(arg(4));
    g.captions.resize(g.defs.size());
    g.order_names = texts_of(arg(6));
    g.extra_captions = texts_of(arg(20));
    if (arg(21).is_array()) g.extra_blocks = arg(21).arr();
    std::string ext = extension_var();
    GenSettings settings = load_settings("GEN", ext);
    settings.conditions.erase(std::remove_if(settings.conditions.begin(), settings.conditions.end(),
                                             [&](const Condition& c) {
                                                 return c.column < 1 ||
                                                        c.column > static_cast<int>(g.defs.size());
                                             }),
                              settings.conditions.end());
    if (settings.order < 1 || settings.order > static_cast<int>(g.order_names.size()))
        settings.order = 1;

    // The scope in the order set: its prefix may follow the order.
    auto scope = [&] { return GenScope(eval_if_block(arg(9)).as_str(), arg(10)); };
    // The current record meets the conditions set (the positioning block run first, so that
    // the columns of related tables read the record's own rows).
    auto meets_conditions = [&] {
        eval_if_block(arg(11));
        for (const Condition& c : settings.conditions)
            if (!condition_holds(g.defs[c.column - 1], eval_element(blocks, c.column - 1), c))
                return false;
        return true;
    };
    std::string empty_msg = arg(19).is_char() ? arg(19).str() : "Brak danych !";

    apply_order(*w, order_blocks, settings.order);
    if (!scope().first()) {
        kom3(Value(empty_msg), 0, 0, 3);
        return false;
    }
    std::set<uint32_t> marks;
    Range range;
    g.range_key = [&] { ask_range(range); };
    g.list_key = [&] {
        apply_order(*w, order_blocks, settings.order);
        // The list holds the records the run would take: those of the scope that meet the
        // conditions set.
        const Value scope_test = arg(10);
        GenScope listed(eval_if_block(arg(9)).as_str(),
                        Value(expr::make_block([&meets_conditions, scope_test](std::span<Value>) {
                            if (scope_test.is_block()) {
                                const Value v = expr::eval_block(scope_test);
                                if (v.is_log() && !v.log()) return Value(false);
                            }
                            return Value(meets_conditions());
                        })));
        mark_list(g.title, arg(7), arg(8), listed, marks);
    };
    // The caller's variables kept with the settings come back before the screen, and what the
    // screen's extra buttons left in them is kept again each time the operator leaves it.
    const std::vector<std::string> kept_names = kept_names_of(arg(22));
    restore_kept("GEN", ext, kept_names);
    auto keep_settings = [&] {
        if (save_settings("GEN", ext, settings)) store_kept("GEN", ext, kept_names);
    };

    // One run the operator started from the screen; false when none took place (the device
    // choice left, the before-run callback refused).
    auto one_run = [&]() -> bool {
        // What the operator chose, for the before-run callback: a condition, marked records.
        memvar::PrivateScope choices;
        choices.declare("r_selekcji", Value(selection_text(settings.conditions)));
        choices.declare("g_tab_ozn", Value(marks.empty() ? "" : "1"));
        choices.declare("r_zakr_od", Value(range.od));
        choices.declare("r_zakr_do", Value(range.do_));
        // The run report of a caller that gives a header and footer callback: open while the
        // rows are treated, headed by the callback's first list and closed by its second one,
        // taken after the last row.
        const bool report = arg(17).is_block();
        if (report) {
            choices.declare("dev_tytul", Value::array());
            choices.declare("dev_stopka", Value::array());
            if (wyb_urz(g.title) == Device::None) return false;
        }
        // The run report is closed by its footer after the last pass (or the one stopped).
        auto close_report = [&] {
            if (report && dev_is_open()) {
                print_lines(eval_if_block(arg(17)), 1);
                dev_close();
            }
        };
        // The records the run takes, walked once in the chosen order.
        std::vector<uint32_t> chosen;
        auto choose = [&] {
            apply_order(*w, order_blocks, settings.order);
            GenScope walked = scope();
            RangeCheck in_range(*w, range, walked.prefix().size());
            clear_interruption();
            ProgressBar bar("Wybieranie...", Stop::on_esc);
            long long seen = 0;
            double total = static_cast<double>(std::max<uint32_t>(1, w->table().record_count()));
            for (bool at = walked.first(); at; at = walked.skip(1) == 1) {
                if ((marks.empty() || marks.count(w->recno())) && in_range.holds() &&
                    meets_conditions())
                    chosen.push_back(w->recno());
                if (!bar.step(static_cast<double>(++seen), total)) break;
            }
        };
        // The row action over every record chosen; false when the operator stopped the run.
        auto treat = [&] {
            if (interrupted()) return false;
            ProgressBar bar("Wykonywanie...", Stop::on_esc);
            const size_t outer = g_chosen;
            g_chosen = chosen.size();
            struct Back {
                size_t n;
                ~Back() { g_chosen = n; }
            } back{outer};
            for (size_t i = 0; i < chosen.size(); ++i) {
                w->go_to(chosen[i]);
                Value label = eval_if_block(arg(16));
                if (label.is_char()) daj_wzorzec(Value(), label);
                eval_if_block(arg(11));
                eval_if_block(arg(12));
                if (!bar.step(static_cast<double>(i + 1), static_cast<double>(chosen.size())))
                    break;
            }
            daj_wzorzec(Value(), Value(""));
            return !interrupted();
        };
        // A caller may ask for several passes over the selection (position 24): each pass runs
        // the before-run callback, the row action over the records chosen and the after-run
        // callback, the pass number held in the caller's `g_przebieg` when it has one. The
        // records are chosen in the first pass, so every pass treats the same ones.
        const int passes =
            arg(24).is_num() ? static_cast<int>(std::clamp(arg(24).num(), 1.0, 9.0)) : 1;
        const bool numbered = memvar::find("g_przebieg") != nullptr;
        for (int pass = 1; pass <= passes; ++pass) {
            if (numbered) memvar::assign("g_przebieg", Value(pass));
            Value before = eval_if_block(arg(14));
            if (before.is_log() && !before.log()) {
                close_report();
                clear_interruption();
                return pass > 1;
            }
            if (pass == 1) {
                if (report && dev_open()) print_lines(eval_if_block(arg(17)), 0);
                choose();
            }
            const bool went_on = treat();
            if (pass == passes || !went_on) close_report();
            eval_if_block(arg(15));
            clear_interruption();
            if (!went_on) break;
        }
        return true;
    };

    // The screen comes back after every run (and after a run that did not start), with the
    // conditions, order, range, marks and kept variables as they stand, until the operator
    // leaves it without starting a run.
    const int area = w->number();
    bool ran = false;
    for (bool first = true;; first = false) {
        db::areas().select_area(area);
        w = db::areas().current();
        if (!w) break;
        if (!first) {
            // A run may have left the scope empty (every record deleted).
            apply_order(*w, order_blocks, settings.order);
            if (!scope().first()) {
                kom3(Value(empty_msg), 0, 0, 3);
                break;
            }
        }
        const bool start = run_gen_screen(g, settings);
        keep_settings();
        if (!start) break;
        if (one_run()) ran = true;
    }
    return ran;
}

namespace {

const expr::Registrar reg_gen("GEN", [](expr::Args& a) {
    std::vector<Value> v;
    for (size_t i = 0; i < a.size(); ++i) v.push_back(a[i]);
    return Value(gen(v));
});

}  // namespace

}  // namespace platform::tk
