// The index routines that texts, menus and the program call by name: scopes, key counts and
// positions, seeks, order numbers and key expressions, index files and index creation.
#include "platform/db/cdx_routines.h"
#include "platform/core/strings.h"

#include <unistd.h>

#include <utility>

#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/expr/error.h"

namespace platform::db {

namespace {

using expr::Args;
using expr::Registrar;

// The current area, or nullptr (the routines answer as the runtime does without a table).
WorkArea* cur() {
    return areas().current();
}

// The directory is cut off first, so a dot in a directory name is never taken for the start of an
// extension. Only the last dot counts: "/data/cust.v2.cdx" gives "cust.v2", and a name without a
// dot comes back whole.
std::string stem(const std::string& path) {
    auto s = path.find_last_of('/');
    std::string name = s == std::string::npos ? path : path.substr(s + 1);
    auto d = name.find_last_of('.');
    return d == std::string::npos ? name : name.substr(0, d);
}

// A dot counts as an extension only when it comes after the last slash: "/data.d/cust" gets
// kIndexExtension added, while "/data.d/cust.idx" stays as it is. Callers compare the result with
// the paths of attached index files, so each path goes through here first.
std::string with_ext(std::string path) {
    auto s = path.find_last_of('/');
    auto d = path.find_last_of('.');
    if (d == std::string::npos || (s != std::string::npos && d < s)) path += kIndexExtension;
    return path;
}

// One function for the whole program, made on first use and swapped by set_index_progress. It may
// be empty, so it has to be tested before it is called.
IndexProgressFn& index_progress() {
    static IndexProgressFn fn;
    return fn;
}

// What ORDCONDSET leaves for the next ORDCREATE.
struct PendingCondition {
    std::string for_expr;
    bool descending = false;
};
// Shared by all areas rather than kept per area: the next ORDCREATE takes the condition, whichever
// area is current by then, and resets it.
PendingCondition& pending() {
    static PendingCondition p;
    return p;
}

}  // namespace

// Sets one end of the current order's scope, 0 for the top and 1 for the bottom, and returns the
// value it replaced so that a caller can put it back. Without an order, or for another number,
// nothing changes and the result is nil.
Value cmx_set_scope(WorkArea& a, int which, const Value& key) {
    Order* o = a.order();
    if (!o || (which != 0 && which != 1)) return Value();
    Value old = o->scope(which);
    o->set_scope(which, key);
    return old;
}

// Puts the same key at both ends of the scope and keeps the two former values for the destructor.
ScopeOn::ScopeOn(WorkArea& a, const Value& key) : a_(a) {
    top_ = cmx_set_scope(a_, 0, key);
    bottom_ = cmx_set_scope(a_, 1, key);
}

// The old ends go to whatever order is current at this point, so the area must stay on the same
// order for as long as the object lives.
ScopeOn::~ScopeOn() {
    cmx_set_scope(a_, 0, top_);
    cmx_set_scope(a_, 1, bottom_);
}

// Here 2 and 255 both mean the two ends together, 0 the top and 1 the bottom; other numbers do
// nothing. Unlike cmx_set_scope, the former values are not returned.
void db_set_scope(WorkArea& a, int which, const Value& key) {
    Order* o = a.order();
    if (!o) return;
    if (which == 0 || which == 255 || which == 2) o->set_scope(0, key);
    if (which == 1 || which == 255 || which == 2) o->set_scope(1, key);
}

// Without an order this is the table's record count. With one, the current record is flushed
// before the order is asked, so the count is taken after that write.
uint64_t cmx_key_count(WorkArea& a) {
    if (!a.order()) return a.table().record_count();
    AreaGuard g(a.number());
    a.table().flush_record();
    return a.order()->key_count();
}

// The position within the order, or the record number itself when no order is set. At end of file
// the answer is 0 in both cases, and the order is not asked.
uint64_t cmx_key_no(WorkArea& a) {
    if (!a.order()) return a.eof() ? 0 : a.recno();
    if (a.eof()) return 0;
    AreaGuard g(a.number());
    a.table().flush_record();
    return a.order()->key_no(a.recno());
}

// Orders are numbered from 1, and zero or less means the current one. With three orders, n = 3
// reads all[2] and n = 4 gives an empty string, as does an area without an order.
std::string index_key(WorkArea& a, int n) {
    Order* o = nullptr;
    if (n <= 0) {
        o = a.order();
    } else {
        auto all = a.table().orders();
        if (static_cast<size_t>(n) <= all.size()) o = all[static_cast<size_t>(n - 1)];
    }
    return o ? o->key_expression() : std::string();
}

// Counts only the orders of structural index files; those of files added separately are left out.
int index_count(WorkArea& a) {
    int n = 0;
    for (size_t i = 0; i < a.table().bag_count(); ++i)
        if (a.table().bag(i)->structural()) n += static_cast<int>(a.table().bag(i)->order_count());
    return n;
}

// Detaches the secondary index files. An area whose order belongs to a structural file gets it
// back afterwards; otherwise it is left on order 0. The tag is copied as text beforehand, so
// selecting it again does not rely on a pointer or number from before the detach.
void close_ind(WorkArea& a) {
    std::string tag = a.order() ? a.order()->name() : std::string();
    OrderBag* b = nullptr;
    for (size_t i = 0; i < a.table().bag_count(); ++i)
        for (size_t j = 0; j < a.table().bag(i)->order_count(); ++j)
            if (a.table().bag(i)->order(j) == a.order()) b = a.table().bag(i);
    bool keep = b && b->structural();
    a.set_order(0);  // never leave the area on an order of a closed file
    a.table().detach_secondary();
    if (keep) a.set_order(tag);
}

// Adding a file that is already attached returns the existing bag instead of opening it a second
// time. Paths are compared as text, after the extension has been added.
CdxBag& ord_list_add(WorkArea& a, const std::string& path) {
    std::string p = with_ext(path);
    for (size_t i = 0; i < a.table().bag_count(); ++i)
        if (auto* b = dynamic_cast<CdxBag*>(a.table().bag(i)); b && b->path() == p) return *b;
    auto bag = CdxBag::open(a.table(), p, false);
    // Taken before the move: attaching hands over ownership, but the bag itself stays at the same
    // address.
    CdxBag& ref = *bag;
    a.table().attach(std::move(bag));
    return ref;
}

// Builds a tag in the index file at bag_path, or in the table's structural index when bag_path is
// empty. The file is looked for among the attached bags first, then on disk, and is created only
// if neither has it.
CdxOrder& ord_create(WorkArea& a, const std::string& bag_path, const IndexOnSpec& tag_def,
                     const Value& key_block) {
    AreaGuard g(a.number());
    a.table().flush_record();
    CdxBag* bag = nullptr;
    std::string p = bag_path.empty() ? std::string() : with_ext(bag_path);
    for (size_t i = 0; i < a.table().bag_count() && !bag; ++i) {
        auto* b = dynamic_cast<CdxBag*>(a.table().bag(i));
        if (b && (p.empty() ? b->structural() : b->path() == p)) bag = b;
    }
    if (!bag) {
        if (p.empty()) {
            // The structural index takes the table's path with its extension replaced:
            // "/data/cust.dbf" becomes "/data/cust" followed by kIndexExtension.
            std::string t = a.table().path();
            auto d = t.find_last_of('.');
            p = (d == std::string::npos ? t : t.substr(0, d)) + std::string(kIndexExtension);
        }
        std::unique_ptr<CdxBag> nb;
        if (::access(p.c_str(), F_OK) == 0)
            nb = CdxBag::open(a.table(), p, bag_path.empty());
        else
            nb = CdxBag::create(a.table(), p, bag_path.empty());
        bag = nb.get();
        a.table().attach(std::move(nb));
        // The table's own index opens with it from now on, here and at other stations.
        if (bag_path.empty() && !a.table().read_only()) a.table().set_structural_index(true);
    }
    IndexOnSpec s = tag_def;
    // A tag without a name is called after its file, in upper case and at most ten characters:
    // "customers_by_city" gives "CUSTOMERS_".
    if (s.tag.empty()) s.tag = upper_ascii(stem(bag->path())).substr(0, 10);
    CdxOrder& o = bag->index_on(s, {}, key_block);
    return o;
}

// Registered routines -----------------------------------------------------------------------------

namespace {

const Registrar reg_cmxsetscope("CMXSETSCOPE", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value();
    return cmx_set_scope(*w, static_cast<int>(a[0].as_num(0)), a[1]);
});

// Without an argument both ends are cleared and the result is nil; with one, only that end is
// cleared and its former value returned.
const Registrar reg_cmxclrscope("CMXCLRSCOPE", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value();
    if (a.missing(0)) {
        db_set_scope(*w, 255, Value());
        return Value();
    }
    return cmx_set_scope(*w, static_cast<int>(a[0].as_num(0)), Value());
});

const Registrar reg_dbsetscope("DBSETSCOPE", [](Args& a) -> Value {
    if (WorkArea* w = cur()) db_set_scope(*w, static_cast<int>(a[0].as_num(255)), a[1]);
    return Value();
});

const Registrar reg_dbclearscope("DBCLEARSCOPE", [](Args& a) -> Value {
    if (WorkArea* w = cur()) db_set_scope(*w, static_cast<int>(a[0].as_num(255)), Value());
    return Value();
});

const Registrar reg_cmxkeycount("CMXKEYCOUNT", [](Args&) -> Value {
    WorkArea* w = cur();
    return Value(static_cast<double>(w ? cmx_key_count(*w) : 0));
});

const Registrar reg_cmxkeyno("CMXKEYNO", [](Args&) -> Value {
    WorkArea* w = cur();
    return Value(static_cast<double>(w ? cmx_key_no(*w) : 0));
});

const Registrar reg_cmxseeklast("CMXSEEKLAST", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value(false);
    return Value(w->seek(a[0], a[1].as_log(false), true));
});

const Registrar reg_o_dbseek("O_DBSEEK", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value(false);
    return Value(w->seek(a[0], a[1].as_log(false), false));
});

const Registrar reg_e_dbseek("E_DBSEEK", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w) return Value(false);
    return Value(w->seek(a[0], true, false));
});

// Side-effect free, so TYPE() may call them (TYPE("INDEXKEY(0)") and the like).
[[maybe_unused]] const bool reg_index_builtins = [] {
    expr::register_builtin("INDEXKEY", [](Args& a) -> Value {
        WorkArea* w = cur();
        return Value(w ? index_key(*w, static_cast<int>(a[0].as_num(0))) : std::string());
    });
    expr::register_builtin("INDEXORD", [](Args&) -> Value {
        WorkArea* w = cur();
        return Value(w ? w->order_number() : 0);
    });
    return true;
}();

// A character argument names the area to look in; anything else means the current one. An area
// that is not found counts 0.
const Registrar reg_index_count("_INDEX_COUNT", [](Args& a) -> Value {
    WorkArea* w = a[0].is_char() ? areas().find(a[0].str()) : cur();
    return Value(w ? index_count(*w) : 0);
});

const Registrar reg_cmxcount("CMXCOUNT", [](Args&) -> Value {
    WorkArea* w = cur();
    return Value(w ? w->order_count() : 0);
});

const Registrar reg_give_ext("GIVE_EXT",
                             [](Args&) -> Value { return Value(std::string(kIndexExtension)); });

const Registrar reg_close_ind("CLOSE_IND", [](Args&) -> Value {
    if (WorkArea* w = cur()) close_ind(*w);
    return Value();
});

const Registrar reg_ordlistadd("ORDLISTADD", [](Args& a) -> Value {
    WorkArea* w = cur();
    if (!w || !a[0].is_char()) return Value();
    ord_list_add(*w, a[0].str());
    return Value();
});

// Only the first and eleventh arguments are used. Each call overwrites both fields, so a condition
// set earlier does not linger.
const Registrar reg_ordcondset("ORDCONDSET", [](Args& a) -> Value {
    pending().for_expr = a[0].as_str();
    pending().descending = a[10].as_log(false);
    return Value(true);
});

const Registrar reg_ordcreate("ORDCREATE", [](Args& a) -> Value {
    WorkArea& w = areas().current_or_throw("ORDCREATE");
    IndexOnSpec s;
    s.tag = a[1].as_str();
    s.key_expr = a[2].as_str();
    s.unique = a[4].as_log(false);
    s.for_expr = pending().for_expr;
    s.descending = pending().descending;
    // Cleared before the build starts, so that a build that throws does not leave its condition to
    // the next index.
    pending() = {};
    ord_create(w, a[0].as_str(), s, a[3]);
    w.set_order(upper_ascii(s.tag.empty() ? stem(with_ext(a[0].as_str())) : s.tag).substr(0, 10));
    return Value();
});

// REDAJKLUCZ(nStart, nTotal, @nCount, nStep, cKeyExpr, @xKey): the key block of an index
// build: evaluates the key, counts the record and moves the progress bar every nStep records.
const Registrar reg_redajklucz("REDAJKLUCZ", [](Args& a) -> Value {
    double count = a[2].as_num(0) + 1;
    a[2] = Value(count);
    double step = a[3].as_num(0);
    // The test for at least 1 comes first because the step is cut to a whole number: 0.5 would
    // become 0 and divide by zero. With a step of 100, counts 100, 200 and so on are reported.
    if (step >= 1 && static_cast<long long>(count) % static_cast<long long>(step) == 0) {
        if (index_progress()) index_progress()(count, a[1].as_num(0));
    }
    Value key = a[4].is_char() ? expr::eval_text(a[4].str()) : Value();
    a[5] = key;
    return key;
});

}  // namespace

// Returns the function it replaces, so that a caller can restore it when its build is over.
IndexProgressFn set_index_progress(IndexProgressFn fn) {
    return std::exchange(index_progress(), std::move(fn));
}

// Finds order n (0: the current one) if its key expression equals key and nothing narrows or
// rearranges its entries: no filter, scope, FOR condition, unique or descending order. Otherwise
// it returns nullptr. The key must be given in upper case and without blanks, since only the
// order's expression is normalised.
CdxOrder* order_for_walk(WorkArea& a, int n, std::string_view key) {
    if (!a.filter_text().empty()) return nullptr;
    const int at = n == 0 ? a.order_number() : n;
    if (at <= 0 || static_cast<size_t>(at) > a.table().order_total()) return nullptr;
    auto* o = dynamic_cast<CdxOrder*>(a.table().order_at(static_cast<size_t>(at)));
    if (!o || o->descending() || o->unique() || o->tag().has_for() ||
        o->tag().key_type() != CdxKeyType::Character || !o->scope(0).is_nil() ||
        !o->scope(1).is_nil())
        return nullptr;
    // The expression without its blanks, its letters in upper case, compared as it is read (a
    // report asks once for each customer it treats). The names and operators of an expression
    // are ASCII: its letters are raised without the locale's tables.
    size_t matched = 0;
    for (const char c : o->tag().key_expr()) {
        if (c == ' ' || c == '\t') continue;
        const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        // The length is tested first, so key is never read past its end when the expression is the
        // longer one.
        if (matched == key.size() || up != key[matched]) return nullptr;
        ++matched;
    }
    // Rejects an expression that is only the start of key: "NAME" against "NAME+CITY" stops at 4
    // of 9 characters.
    return matched == key.size() ? o : nullptr;
}

}  // namespace platform::db
