// The runtime's table functions, registered by name for expressions, menus and reports.
#include "platform/db/errors.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/expr/settings.h"

namespace platform::db {

namespace {

// One flag serves all work areas. DBUSEAREA and DBAPPEND set or clear it, and NETERR reads or
// replaces it, so a caller must ask before the next open or append overwrites the answer.
bool g_neterr = false;

// May be null when no table is open in the current area, so a routine using it tests the pointer
// and answers a neutral value instead of failing.
WorkArea* cur() {
    return areas().current();
}
// For routines that make no sense without a table: it throws, with op naming the routine in the
// error, where cur() would give null.
WorkArea& need(std::string_view op) {
    return areas().current_or_throw(op);
}

// Width and decimals travel with the number. Record numbers ask for width 7 and the DBSTRUCT
// columns for 3; the rest take 10.
Value num(double d, int width = 10, int dec = 0) {
    return Value(d, width, dec);
}

// A missing argument or one of another type gives dflt rather than an error. The cast drops the
// fraction, so 2.9 becomes 2.
int int_arg(const expr::Args& a, size_t i, int dflt) {
    return a.missing(i) || !a[i].is_num() ? dflt : static_cast<int>(a[i].num());
}
bool log_arg(const expr::Args& a, size_t i, bool dflt) {
    return a.missing(i) || !a[i].is_log() ? dflt : a[i].log();
}

// An area given as a number or an alias (nil: the current one).
WorkArea* area_arg(const expr::Args& a, size_t i) {
    if (a.missing(i)) return cur();
    if (a[i].is_num()) return areas().area(static_cast<int>(a[i].num()));
    if (a[i].is_char()) return areas().find(a[i].str());
    // A value that is neither number nor text names no area; DBSETRELATION turns this null into
    // its alias error.
    return nullptr;
}

// The constructor does the registering, so the single g_builtins object puts these names in place
// during static initialization. These handlers mostly report state, and without an open table they
// answer values such as 0, empty text or false.
struct Builtins {
    Builtins() {
        using expr::Args;
        expr::register_builtin("RECNO", [](Args&) -> Value {
            WorkArea* w = cur();
            return num(w ? w->recno() : 0, 7);
        });
        auto lastrec = [](Args&) -> Value {
            WorkArea* w = cur();
            return num(w ? w->table().record_count() : 0, 7);
        };
        expr::register_builtin("LASTREC", lastrec);
        expr::register_builtin("RECCOUNT", lastrec);
        // Without a table both EOF and BOF are true, so a loop that runs until end of file stops
        // at once.
        expr::register_builtin("EOF", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->eof() : true);
        });
        expr::register_builtin("BOF", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->bof() : true);
        });
        expr::register_builtin("FOUND", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->found() : false);
        });
        expr::register_builtin("DELETED", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->table().deleted() : false);
        });
        expr::register_builtin("FIELDGET", [](Args& a) -> Value {
            WorkArea* w = cur();
            int n = int_arg(a, 0, 0);
            // Fields are numbered from 1 in expressions and from 0 in the work area: FIELDGET(1)
            // reads get(0). A missing number becomes 0, which the range test refuses, and the
            // answer is then nil.
            if (!w || n < 1 || n > w->table().field_count()) return Value();
            return w->get(n - 1);
        });
        expr::register_builtin("FIELDPOS", [](Args& a) -> Value {
            WorkArea* w = cur();
            if (!w || a.missing(0) || !a[0].is_char()) return num(0);
            // Adds 1 to turn the zero-based index into the numbering FIELDGET and FIELDPUT take,
            // so the first field answers 1.
            return num(w->field_index(a[0].str()) + 1);
        });
        auto fieldname = [](Args& a) -> Value {
            WorkArea* w = cur();
            int n = int_arg(a, 0, 0);
            // Out of range gives empty text here, where FIELDGET gives nil, so the result can be
            // used as text without a test.
            if (!w || n < 1 || n > w->table().field_count()) return Value("");
            return Value(w->table().fields()[static_cast<size_t>(n - 1)].name);
        };
        expr::register_builtin("FIELDNAME", fieldname);
        expr::register_builtin("FIELD", fieldname);
        expr::register_builtin("FCOUNT", [](Args&) -> Value {
            WorkArea* w = cur();
            return num(w ? w->table().field_count() : 0);
        });
        expr::register_builtin("ALIAS", [](Args& a) -> Value {
            WorkArea* w = a.missing(0) ? cur() : areas().area(int_arg(a, 0, 0));
            return Value(w ? w->alias() : std::string());
        });
        // Without an argument it answers the current area's number. A number comes back unchanged,
        // with no look at whether that area is in use, and text is looked up as an alias, with 0
        // for one that is not open. Nothing is selected; DBSELECTAREA does that.
        expr::register_builtin("SELECT", [](Args& a) -> Value {
            if (a.missing(0)) return num(areas().current_area());
            if (a[0].is_num()) return num(a[0].num());
            return num(areas().area_of_alias(a[0].as_str()));
        });
        expr::register_builtin("USED", [](Args&) -> Value { return Value(cur() != nullptr); });
        expr::register_builtin("HEADER", [](Args&) -> Value {
            WorkArea* w = cur();
            return num(w ? w->table().header().header_length : 0);
        });
        expr::register_builtin("RECSIZE", [](Args&) -> Value {
            WorkArea* w = cur();
            return num(w ? w->table().header().record_length : 0);
        });
        expr::register_builtin("LUPDATE", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->table().last_update() : Date{});
        });
        // Rows come as {name, type, length, decimals}, the column order create_dbf reads, so the
        // result can serve as its structure argument. Without a table the array is empty.
        expr::register_builtin("DBSTRUCT", [](Args&) -> Value {
            WorkArea* w = cur();
            Array rows;
            if (w)
                for (const Field& f : w->table().fields())
                    rows.push_back(Value::array(Array{Value(f.name), Value(std::string(1, f.type)),
                                                      num(f.length, 3), num(f.decimals, 3)}));
            return Value::array(std::move(rows));
        });
        expr::register_builtin("DBFILTER", [](Args&) -> Value {
            WorkArea* w = cur();
            return Value(w ? w->filter_text() : std::string());
        });
        expr::register_builtin("NETERR", [](Args& a) -> Value {
            // The old value is kept before a logical argument replaces it, so NETERR(.F.) both
            // tells the last outcome and clears it.
            bool old = g_neterr;
            if (!a.missing(0) && a[0].is_log()) g_neterr = a[0].log();
            return Value(old);
        });
        expr::register_builtin("DBRELATION", [](Args& a) -> Value {
            WorkArea* w = cur();
            // Relations count from 1 and the first is the default. DBRSELECT below numbers them
            // the same way, so one number gives the text here and the child area there.
            int n = int_arg(a, 0, 1);
            if (!w || n < 1 || n > static_cast<int>(w->relations().size())) return Value("");
            return Value(w->relations()[static_cast<size_t>(n - 1)].text);
        });
        expr::register_builtin("DBRSELECT", [](Args& a) -> Value {
            WorkArea* w = cur();
            int n = int_arg(a, 0, 1);
            if (!w || n < 1 || n > static_cast<int>(w->relations().size())) return num(0);
            return num(w->relations()[static_cast<size_t>(n - 1)].child);
        });
    }
} g_builtins;

using expr::Args;
using expr::Registrar;

// SET(9) soft seek and SET(11) deleted-record hiding.
[[maybe_unused]] const bool g_settings = [] {
    // Each setting is a reader and a writer over the runtime's own switch, with no copy kept here.
    // DBSEEK takes its default from set_softseek(), so a change through SET holds from the next
    // seek.
    expr::install_setting(
        expr::kSetSoftseek,
        {[] { return Value(set_softseek()); },
         [](const Value& v) { set_softseek(expr::logical_setting(v, set_softseek())); }});
    expr::install_setting(
        expr::kSetDeleted,
        {[] { return Value(set_deleted()); },
         [](const Value& v) { set_deleted(expr::logical_setting(v, set_deleted())); }});
    return true;
}();

// Answers the value it was given, not one read back from the field. With no table or a number out
// of range nothing is written and the answer is nil.
const Registrar reg_fieldput("FIELDPUT", [](Args& a) -> Value {
    WorkArea* w = cur();
    int n = int_arg(a, 0, 0);
    if (!w || n < 1 || n > w->table().field_count()) return Value();
    w->put(n - 1, a[1]);
    return a[1];
});

const Registrar reg_dbselectarea("DBSELECTAREA", [](Args& a) -> Value {
    if (a.missing(0)) return Value();
    if (a[0].is_num()) {
        int n = static_cast<int>(a[0].num());
        // Area 0 stands for the lowest free area, so selecting 0 before opening a table leaves the
        // tables already open alone.
        areas().select_area(n == 0 ? areas().lowest_free() : n);
        return Value();
    }
    std::string alias = a[0].as_str();
    int n = areas().area_of_alias(alias);
    // Thrown before select_area, so an unknown alias leaves the current area as it was.
    if (!n) throw RuntimeError("DBSELECTAREA", "alias does not exist: " + alias, expr::EG_NOALIAS);
    areas().select_area(n);
    return Value();
});

const Registrar reg_dbgotop("DBGOTOP", [](Args&) -> Value {
    need("DBGOTOP").go_top();
    return Value();
});
const Registrar reg_dbgobottom("DBGOBOTTOM", [](Args&) -> Value {
    need("DBGOBOTTOM").go_bottom();
    return Value();
});
const Registrar reg_dbgoto("DBGOTO", [](Args& a) -> Value {
    double n = a.missing(0) || !a[0].is_num() ? 0 : a[0].num();
    // The range is tested before the cast because converting a double outside the target's range
    // is undefined. So 12.7 goes to record 12, while -3, 4294967295 and a NaN all become 0.
    need("DBGOTO").go_to(n >= 1 && n < 4294967295.0 ? static_cast<uint32_t>(n) : 0);
    return Value();
});
const Registrar reg_dbskip("DBSKIP", [](Args& a) -> Value {
    // Without a number it moves one record on; a negative number is passed through and moves back.
    need("DBSKIP").skip(a.missing(0) || !a[0].is_num() ? 1 : static_cast<long>(a[0].num()));
    return Value();
});
const Registrar reg_dbseek("DBSEEK", [](Args& a) -> Value {
    // An explicit second argument overrides the soft seek setting for this one call; without it
    // the setting in force decides.
    return Value(need("DBSEEK").seek(a[0], log_arg(a, 1, set_softseek()), log_arg(a, 2, false)));
});
const Registrar reg_dbsetorder("DBSETORDER", [](Args& a) -> Value {
    need("DBSETORDER").set_order(int_arg(a, 0, 0));
    return Value();
});
const Registrar reg_ordsetfocus("ORDSETFOCUS", [](Args& a) -> Value {
    WorkArea& w = need("ORDSETFOCUS");
    Order* old = w.order();
    // The name is taken before set_order changes the order, so the answer is the order that was
    // controlling until now. Called without an argument, the routine only reports it.
    Value name(old ? old->name() : std::string());
    if (!a.missing(0)) {
        if (a[0].is_num())
            w.set_order(static_cast<int>(a[0].num()));
        else
            w.set_order(a[0].as_str());
    }
    return name;
});
const Registrar reg_dbappend("DBAPPEND", [](Args& a) -> Value {
    // A refused append raises no error here: the flag is its only sign, and a later successful
    // append clears it.
    g_neterr = !need("DBAPPEND").append_blank(log_arg(a, 0, true));
    return Value();
});
const Registrar reg_dbdelete("DBDELETE", [](Args&) -> Value {
    need("DBDELETE").delete_record();
    return Value();
});
const Registrar reg_dbrecall("DBRECALL", [](Args&) -> Value {
    need("DBRECALL").recall();
    return Value();
});
const Registrar reg_rlock("RLOCK", [](Args&) -> Value {
    WorkArea* w = cur();
    if (!w || w->eof()) return Value(false);
    // The table's earlier locks go first, so RLOCK leaves at most the current record locked. At
    // end of file it has already answered false and the earlier locks stay.
    w->table().unlock_all();
    return Value(w->table().lock_record(w->recno()));
});
// Unlike RLOCK it gives nothing back first, so repeated calls gather locks on several records.
const Registrar reg_dbrlock("DBRLOCK", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value(false);
    uint32_t r = a.missing(0) ? w->recno() : static_cast<uint32_t>(int_arg(a, 0, 0));
    // Numbers outside the table are refused before locking; this also covers the position past the
    // last record, where recno() exceeds the record count.
    if (r == 0 || r > w->table().record_count()) return Value(false);
    return Value(w->table().lock_record(r));
});
const Registrar reg_dbrunlock("DBRUNLOCK", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value();
    if (a.missing(0))
        w->table().unlock_all();
    else
        w->table().unlock_record(static_cast<uint32_t>(int_arg(a, 0, 0)));
    return Value();
});
const Registrar reg_flock("FLOCK", [](Args&) -> Value {
    WorkArea* w = cur();
    return Value(w ? w->table().lock_file() : false);
});
const Registrar reg_dbunlock("DBUNLOCK", [](Args&) -> Value {
    if (WorkArea* w = cur()) w->table().unlock_all();
    return Value();
});
const Registrar reg_dbunlockall("DBUNLOCKALL", [](Args&) -> Value {
    // Level 2 reaches every table of the station, where DBUNLOCK stops at the current one.
    _db_unlock(2);
    return Value();
});
const Registrar reg_dbcommit("DBCOMMIT", [](Args&) -> Value {
    // Only the current table is written out; DBCOMMITALL covers every open one.
    if (WorkArea* w = cur()) w->table().flush(true);
    return Value();
});
const Registrar reg_dbcommitall("DBCOMMITALL", [](Args&) -> Value {
    flush_all();
    return Value();
});
const Registrar reg_dbsetfilter("DBSETFILTER", [](Args& a) -> Value {
    // The text is what is compiled; a block without its text cannot be kept as a filter.
    need("DBSETFILTER").set_filter(a.missing(1) ? std::string() : a[1].as_str());
    return Value();
});
const Registrar reg_dbclearfilter("DBCLEARFILTER", [](Args&) -> Value {
    need("DBCLEARFILTER").set_filter("");
    return Value();
});
const Registrar reg_dbsetrelation("DBSETRELATION", [](Args& a) -> Value {
    WorkArea& w = need("DBSETRELATION");
    WorkArea* child = area_arg(a, 0);
    // Tested before set_relation, so an unknown child leaves the existing relations unchanged.
    if (!child) throw RuntimeError("DBSETRELATION", "alias does not exist", expr::EG_NOALIAS);
    // The child is kept by area number, not alias. The expression is taken as text from the third
    // argument; the second is not read.
    w.set_relation(child->number(), a[2].as_str());
    return Value();
});
const Registrar reg_dbclearrelation("DBCLEARRELATION", [](Args&) -> Value {
    if (WorkArea* w = cur()) w->clear_relations();
    return Value();
});
// The second argument is not read. A table opens shared and writable, in the current area, unless
// the arguments say otherwise.
const Registrar reg_dbusearea("DBUSEAREA", [](Args& a) -> Value {
    bool new_area = log_arg(a, 0, false);
    std::string file = expression_table_path(a[2].as_str());
    std::string alias = a.missing(3) ? std::string() : a[3].as_str();
    bool shared = log_arg(a, 4, true);
    bool ro = log_arg(a, 5, false);
    // The path is split because only the file name gets the default extension and is searched for
    // without regard to case. For data/items, dir is data and name becomes items.dbf.
    auto slash = file.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : file.substr(0, slash);
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.find('.') == std::string::npos) name += ".dbf";
    std::string path = find_file_nocase(dir, name);
    // A file that was not found is no error yet: the path as asked goes on to open(), whose
    // failure then sets the flag below.
    if (path.empty()) path = slash == std::string::npos ? name : dir + "/" + name;
    // Cleared first, so a successful open leaves NETERR false. Only a FileError sets it; other
    // errors pass with the flag down, and both kinds reach the caller.
    g_neterr = false;
    try {
        areas().open(path, alias, {.exclusive = !shared, .read_only = ro},
                     new_area ? 0 : areas().current_area(), true);
    } catch (const FileError&) {
        g_neterr = true;
        throw;
    }
    return Value();
});
const Registrar reg_dbclosearea("DBCLOSEAREA", [](Args&) -> Value {
    areas().close(areas().current_area());
    return Value();
});
const Registrar reg_dbcloseall("DBCLOSEALL", [](Args&) -> Value {
    areas().close_all();
    return Value();
});
const Registrar reg_dbpack("__DBPACK", [](Args&) -> Value {
    WorkArea& w = need("__DBPACK");
    w.table().pack();
    // Packing drops records and renumbers those behind them, so the old position no longer means
    // the same record.
    w.go_top();
    return Value();
});
const Registrar reg_dbzap("__DBZAP", [](Args&) -> Value {
    WorkArea& w = need("__DBZAP");
    w.table().zap();
    w.go_top();
    return Value();
});

}  // namespace

}  // namespace platform::db
