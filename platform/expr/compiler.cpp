// The expression compiler: a scanner and a recursive-descent parser that build a tree of nodes,
// and the nodes themselves.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/data_env.h"
#include "platform/expr/expr.h"
#include "platform/expr/node.h"
#include "platform/expr/ops.h"
#include "platform/expr/routine_set.h"

namespace platform::expr {

using detail::Env;
using detail::EnvPtr;
using detail::Node;
using detail::NodePtr;

namespace {

// Nesting limits that keep a hostile or runaway text from exhausting the stack.
constexpr int kMaxParseDepth = 200;
// Counted in DepthGuard objects, not in tree nodes: 400 nested evaluations of code blocks and
// macro texts may run, and the next one fails with EG_COMPLEXITY.
constexpr int kMaxEvalDepth = 400;

// Number of DepthGuard objects alive now. Code blocks, evaluated macro texts and macro assignments
// share this one count, so a block that runs a macro that runs a block uses three levels.
int g_eval_depth = 0;
int g_probe = 0;  // > 0 while TYPE() evaluates a text

// Holds one level of evaluation depth for as long as it lives, so the level is given back on a
// normal return and on an exception alike.
struct DepthGuard {
    explicit DepthGuard(const char* what) {
        if (++g_eval_depth > kMaxEvalDepth) {
            // A constructor that throws gets no destructor call, so the level just taken has to be
            // given back here. Without this the count would grow by one with each refusal.
            --g_eval_depth;
            throw Error(EG_COMPLEXITY, what, "nesting too deep");
        }
    }
    ~DepthGuard() { --g_eval_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Thrown while TYPE() evaluates a text that calls a routine with side effects.
struct ProbeStop {};

// Reports an error for which no replacement value makes sense, such as an impossible assignment.
// Marking it not substitutable means raise must leave by an exception, which is why callers put no
// return after fail.
[[noreturn]] void fail(Error e) {
    e.substitutable(false);
    raise(e);
    throw e;  // not reached: raise throws what cannot be substituted
}

// Runs f; an error from below is raised here (once).
template <class F>
Value guarded(std::string_view op, F&& f) {
    // The result of raise is used as the result of f, so an error handler can supply a value and
    // the evaluation goes on with it.
    try {
        return f();
    } catch (const Error& e) {
        // An error marked as raised has already been through the handler further down. It passes
        // up unchanged, otherwise each enclosing call would present the same error to the handler
        // again.
        if (e.raised()) throw;
        return raise(e);
    } catch (const RuntimeError& e) {
        // Other runtime errors carry no operation name, so op supplies it while the error is
        // converted to the form raise takes.
        return raise(Error::from(e, op));
    }
}

// Turns an operand into a condition. A value that isn't logical goes to the error handler, whose
// replacement is used if it is logical.
bool need_log(const Value& v, const char* op) {
    if (v.is_log()) return v.log();
    Value r = raise(
        Error(EG_ARG, op, std::string("argument error: ") + type_name(v.type())).with_args({v}));
    // The replacement gets no second chance: if it isn't logical either, the error becomes one
    // that can't be substituted, so a handler that keeps giving wrong values can't cause a loop.
    if (!r.is_log()) fail(Error(EG_ARG, op, "argument error").with_args({v}));
    return r.log();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Node defaults

namespace detail {

// Default for nodes that aren't places to store a value. The parser asks assignable() first, but a
// macro's text is known just at run time, so MacroNode::assign can still arrive here, for example
// with the text "1+2".
void Node::assign(const EnvPtr&, Value) const {
    fail(Error(EG_SYNTAX, ":=", "cannot assign to this expression"));
}

// A null result means that the node can't be passed by reference; CallNode turns it into an
// argument error.
Value* Node::ref(const EnvPtr&) const {
    return nullptr;
}

// Read, change and write in two separate visits to the target: eval first, then assign. A node
// whose parts may have side effects has to override this to evaluate them once, as IndexNode does.
Value Node::update(const EnvPtr& env, const std::function<Value(const Value&)>& f) const {
    Value v = f(eval(env));
    assign(env, v);
    return v;
}

}  // namespace detail

namespace {

// ---------------------------------------------------------------------------------------------
// Field index cache: valid while the area's stamp is unchanged.

struct FieldCache {
    // The members are mutable because nodes are evaluated through const pointers. The starting
    // area of -1 matches no real work area, so the first lookup goes to the data environment.
    mutable int area = -1;
    mutable uint64_t stamp = 0;
    mutable int index = -1;

    // Finds the field's index by name once and reuses it while both the area and its stamp are the
    // same. A miss is remembered as well, so a name that isn't a field costs no new search until
    // the stamp changes.
    int lookup(DataEnvironment* de, int area_no, const std::string& name) const {
        uint64_t st = de->area_stamp(area_no);
        if (area != area_no || stamp != st) {
            index = de->field_index(area_no, name);
            area = area_no;
            stamp = st;
        }
        return index;
    }
};

Error no_variable(const std::string& name) {
    return Error(EG_NOVAR, name, "variable does not exist: " + name, 1003);
}

// Selects an area for the life of the object and selects the former one again.
class AreaSwitch {
  public:
    // Selects just when the area differs, so alias->(expr) on the current area makes no select
    // call.
    AreaSwitch(DataEnvironment* de, int area) : de_(de), old_(de->current_area()) {
        if (old_ != area) de_->select_area(area);
    }
    // The current area is read again, since the evaluated expression may have selected another
    // one. Exceptions are swallowed because one leaving a destructor ends the program, and this
    // destructor may be running while another error unwinds the stack.
    ~AreaSwitch() {
        try {
            if (de_->current_area() != old_) de_->select_area(old_);
        } catch (...) {
        }
    }
    AreaSwitch(const AreaSwitch&) = delete;
    AreaSwitch& operator=(const AreaSwitch&) = delete;

  private:
    DataEnvironment* de_;
    int old_;
};

// ---------------------------------------------------------------------------------------------
// Nodes

struct ConstNode : Node {
    explicit ConstNode(Value v) : value(std::move(v)) {}
    Value eval(const EnvPtr&) const override { return value; }
    Value value;
};

// Comma list: the items run from left to right and the value of the last one is the result. The
// parser builds it with at least two items, which back() relies on.
struct ListNode : Node {
    std::vector<NodePtr> items;
    Value eval(const EnvPtr& env) const override {
        for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->eval(env);
        return items.back()->eval(env);
    }
};

// A code block parameter, found by position instead of by name. In {|a| {|b| a + b}} the inner
// body sees b as depth 0, index 0 and a as depth 1, index 0.
struct ParamNode : Node {
    ParamNode(int d, int i) : depth(d), index(i) {}
    Value& slot(const EnvPtr& env) const {
        Env* e = env.get();
        // Each step goes from a block's Env to that of the block it was written in. The depth
        // comes from Parser::param, so the chain that CodeBlock::eval builds must have one Env for
        // each block scope the parser had open.
        for (int d = 0; d < depth; ++d) e = e->parent.get();
        return e->slots[static_cast<size_t>(index)];
    }
    Value eval(const EnvPtr& env) const override { return slot(env); }
    bool assignable() const override { return true; }
    void assign(const EnvPtr& env, Value v) const override { slot(env) = std::move(v); }
    Value* ref(const EnvPtr& env) const override { return &slot(env); }
    int depth, index;
};

// A name written with M-> or MEMVAR->. Fields of the work area are not consulted, so it reaches a
// variable that a field of the same name would hide.
struct MemvarNode : Node {
    explicit MemvarNode(std::string n) : name(memvar::canonical(n)) {}
    Value eval(const EnvPtr&) const override {
        if (Value* v = memvar::find(name)) return *v;
        return raise(no_variable(name));
    }
    bool assignable() const override { return true; }
    void assign(const EnvPtr&, Value v) const override { memvar::assign(name, std::move(v)); }
    // A reference needs an existing variable, so a missing one fails here. Reading a missing one
    // goes through raise instead and may be given a value by the handler.
    Value* ref(const EnvPtr&) const override {
        if (Value* v = memvar::find(name)) return v;
        fail(no_variable(name));
    }
    std::string name;
};

// An unqualified name: a field of the current area when it has one, else a memory variable.
struct NameNode : Node {
    // The two spellings are prepared once, since field names and memory variable names are looked
    // up under different rules.
    explicit NameNode(std::string n) : field(upper_ascii(n)), var(memvar::canonical(n)) {}

    // The field's index in the current area, or -1.
    int field_of(DataEnvironment* de, int& area) const {
        area = de->current_area();
        // No area is selected, so the name can mean just a memory variable.
        if (area <= 0) return -1;
        return cache.lookup(de, area, field);
    }
    // The choice between field and variable is made at each evaluation, not at compile time,
    // because the same tree may run with different areas selected.
    Value eval(const EnvPtr&) const override {
        if (DataEnvironment* de = data_environment()) {
            int area;
            int idx = field_of(de, area);
            if (idx >= 0) return guarded(field, [&] { return de->field_get(area, idx); });
        }
        if (Value* v = memvar::find(var)) return *v;
        return raise(no_variable(var));
    }
    bool assignable() const override { return true; }
    // Follows the same order as eval: when the current area has a field of this name the field is
    // written, and the memory variable stays as it was.
    void assign(const EnvPtr&, Value v) const override {
        if (DataEnvironment* de = data_environment()) {
            int area;
            int idx = field_of(de, area);
            if (idx >= 0) {
                guarded(field, [&] {
                    de->field_put(area, idx, v);
                    return Value();
                });
                return;
            }
        }
        memvar::assign(var, std::move(v));
    }
    // Looks at memory variables alone, even when the current area has a field of this name: a
    // field is read and written through the data environment and has no Value to point at.
    Value* ref(const EnvPtr&) const override {
        if (Value* v = memvar::find(var)) return v;
        fail(no_variable(var));
    }
    std::string field, var;
    FieldCache cache;
};

// FIELD->name: a field of the current area.
struct CurrentFieldNode : Node {
    explicit CurrentFieldNode(std::string n) : field(upper_ascii(n)) {}
    // Fills in de and area for the caller as well. With no data environment the area counts as 0,
    // so the missing environment and the missing field end in the same error, and after a return
    // de is not null.
    int index(DataEnvironment*& de, int& area) const {
        de = data_environment();
        area = de ? de->current_area() : 0;
        int idx = area > 0 ? cache.lookup(de, area, field) : -1;
        if (idx < 0) fail(no_variable(field));
        return idx;
    }
    Value eval(const EnvPtr&) const override {
        DataEnvironment* de;
        int area;
        int idx = index(de, area);
        return guarded(field, [&] { return de->field_get(area, idx); });
    }
    bool assignable() const override { return true; }
    void assign(const EnvPtr&, Value v) const override {
        DataEnvironment* de;
        int area;
        int idx = index(de, area);
        guarded(field, [&] {
            de->field_put(area, idx, v);
            return Value();
        });
    }
    std::string field;
    FieldCache cache;
};

// The work area an alias names: a fixed alias (cached while the area's stamp holds) or one
// computed at run time (a text alias or an area number).
struct AliasRef {
    std::string name;
    NodePtr dynamic;
    mutable int area = 0;
    mutable uint64_t stamp = 0;

    // Gives the number of the work area or fails. Both branches refuse a null de, so the callers
    // may use de without a test of their own once this has returned.
    int resolve(DataEnvironment* de, const EnvPtr& env) const {
        if (!dynamic) {
            if (!de) fail(Error(EG_NOALIAS, name, "alias does not exist: " + name, 1002));
            // The remembered area counts just while its stamp is the one seen at lookup. After a
            // change the alias is searched again, since it may have moved to another area or be
            // gone.
            if (area > 0 && de->area_stamp(area) == stamp) return area;
            int a = de->area_of_alias(name);
            if (a <= 0) fail(Error(EG_NOALIAS, name, "alias does not exist: " + name, 1002));
            area = a;
            stamp = de->area_stamp(a);
            return a;
        }
        Value v = dynamic->eval(env);
        // The number is cut to a whole one, so 2.7 gives area 2. The range test comes before the
        // cast because converting a double that doesn't fit an int is undefined.
        if (v.is_num() && de && v.num() >= 1 && v.num() < 1e6) return static_cast<int>(v.num());
        if (v.is_char() && de) {
            std::string n = upper_ascii(v.str());
            // Blanks around the alias are dropped, so " cust " finds CUST. A text of blanks alone
            // becomes an empty name, since substr can't be given npos as a start.
            size_t b = n.find_first_not_of(' '), e = n.find_last_not_of(' ');
            n = b == std::string::npos ? std::string() : n.substr(b, e - b + 1);
            int a = de->area_of_alias(n);
            if (a > 0) return a;
            fail(Error(EG_NOALIAS, n, "alias does not exist: " + n, 1002));
        }
        // Reached for a value that is neither a text nor a number in range, and for a missing data
        // environment.
        fail(Error(EG_NOALIAS, "->", "alias does not exist").with_args({v}));
    }
};

struct AliasFieldNode : Node {
    AliasRef alias;
    std::string field;
    FieldCache cache;

    int index(DataEnvironment* de, int area) const {
        int idx = cache.lookup(de, area, field);
        if (idx < 0) fail(no_variable(field));
        return idx;
    }
    // The area is resolved first and passed on explicitly, so a field of another area is read
    // without changing the current selection.
    Value eval(const EnvPtr& env) const override {
        DataEnvironment* de = data_environment();
        int area = alias.resolve(de, env);
        int idx = index(de, area);
        return guarded(field, [&] { return de->field_get(area, idx); });
    }
    bool assignable() const override { return true; }
    void assign(const EnvPtr& env, Value v) const override {
        DataEnvironment* de = data_environment();
        int area = alias.resolve(de, env);
        int idx = index(de, area);
        guarded(field, [&] {
            de->field_put(area, idx, v);
            return Value();
        });
    }
};

// alias->(expr): the expression evaluated with the alias's area selected.
struct AliasExprNode : Node {
    AliasRef alias;
    NodePtr expr;
    Value eval(const EnvPtr& env) const override {
        DataEnvironment* de = data_environment();
        int area = alias.resolve(de, env);
        // Resolved before the switch, so a computed alias is evaluated in the caller's area. The
        // switch then lasts until the result has been built and is undone even when expr throws.
        AreaSwitch sw(de, area);
        return expr->eval(env);
    }
};

// A node of its own and not a routine call, because a call would evaluate its arguments first.
// Here just the branch that is chosen runs, so iif(x = 0, 0, 1 / x) does not divide when x is 0.
struct IIfNode : Node {
    NodePtr cond, yes, no;
    Value eval(const EnvPtr& env) const override {
        if (need_log(cond->eval(env), "iif")) return yes->eval(env);
        // A third argument that was omitted or left empty gives nil.
        return no ? no->eval(env) : Value();
    }
};

// The right side runs only if the left one is true. When it does run it must be logical too, so
// the result is a logical value and never the operand itself.
struct AndNode : Node {
    NodePtr a, b;
    Value eval(const EnvPtr& env) const override {
        if (!need_log(a->eval(env), ".AND.")) return Value(false);
        return Value(need_log(b->eval(env), ".AND."));
    }
};

// Mirror of AndNode: a true left side settles the result and the right side is not evaluated.
struct OrNode : Node {
    NodePtr a, b;
    Value eval(const EnvPtr& env) const override {
        if (need_log(a->eval(env), ".OR.")) return Value(true);
        return Value(need_log(b->eval(env), ".OR."));
    }
};

struct NotNode : Node {
    NodePtr a;
    Value eval(const EnvPtr& env) const override { return Value(!need_log(a->eval(env), ".NOT.")); }
};

enum class Op { Plus, Minus, Mult, Div, Mod, Pow, Eq, Exact, Ne, Lt, Le, Gt, Ge, In };

// The text is used when a runtime error from an operator is turned into an Error, so it is the
// operator as the user would write it.
const char* op_name(Op op) {
    switch (op) {
        case Op::Plus:
            return "+";
        case Op::Minus:
            return "-";
        case Op::Mult:
            return "*";
        case Op::Div:
            return "/";
        case Op::Mod:
            return "%";
        case Op::Pow:
            return "**";
        case Op::Eq:
            return "=";
        case Op::Exact:
            return "==";
        case Op::Ne:
            return "!=";
        case Op::Lt:
            return "<";
        case Op::Le:
            return "<=";
        case Op::Gt:
            return ">";
        case Op::Ge:
            return ">=";
        case Op::In:
            return "$";
    }
    return "?";
}

// The left operand is taken by value and moved into op_plus and op_minus, which lets them build on
// its storage. The comparisons reduce to op_compare's sign, and != is the negation of =, not of
// ==.
Value apply(Op op, Value a, const Value& b) {
    switch (op) {
        case Op::Plus:
            return op_plus(std::move(a), b);
        case Op::Minus:
            return op_minus(std::move(a), b);
        case Op::Mult:
            return op_mult(a, b);
        case Op::Div:
            return op_div(a, b);
        case Op::Mod:
            return op_mod(a, b);
        case Op::Pow:
            return op_pow(a, b);
        case Op::Eq:
            return Value(op_eq(a, b));
        case Op::Exact:
            return Value(op_exact(a, b));
        case Op::Ne:
            return Value(!op_eq(a, b));
        case Op::Lt:
            return Value(op_compare(a, b, "<") < 0);
        case Op::Le:
            return Value(op_compare(a, b, "<=") <= 0);
        case Op::Gt:
            return Value(op_compare(a, b, ">") > 0);
        case Op::Ge:
            return Value(op_compare(a, b, ">=") >= 0);
        case Op::In:
            return Value(op_contains(a, b));
    }
    return Value();
}

// Same treatment of errors as guarded, written out so that the operator's name is looked up just
// when a runtime error has to be converted.
Value apply_guarded(Op op, Value a, const Value& b) {
    try {
        return apply(op, std::move(a), b);
    } catch (const Error& e) {
        if (e.raised()) throw;
        return raise(e);
    } catch (const RuntimeError& e) {
        return raise(Error::from(e, op_name(op)));
    }
}

struct BinaryNode : Node {
    Op op;
    NodePtr a, b;
    Value eval(const EnvPtr& env) const override {
        Value l = a->eval(env);
        Value r = b->eval(env);
        // Shortcut for joining two texts: the right one is appended to the left one's own buffer,
        // without the copy and the dispatch of apply_guarded. Both operands were evaluated before,
        // left first.
        if (op == Op::Plus && l.type() == Type::Character && r.is_char()) {
            l.str_mut() += r.str();
            return l;
        }
        return apply_guarded(op, std::move(l), r);
    }
};

// a + b + c + ...: texts are joined into one buffer sized once; other types add pairwise.
struct PlusChainNode : Node {
    // The parser starts a new chain at this many operands. The arrays in Slots and eval are sized
    // by it, so a longer list would write past them.
    static constexpr size_t kMax = 16;
    std::vector<NodePtr> items;  // 3 to kMax operands
    // Room for the operands' values, constructed only as far as they are used.
    struct Slots {
        // Raw bytes instead of an array of Value, so that a chain of three operands doesn't
        // construct and destroy sixteen. Hence the destructor, which destroys just the first used
        // elements.
        alignas(Value) unsigned char raw[kMax * sizeof(Value)];
        size_t used = 0;
        Value& operator[](size_t i) { return *std::launder(reinterpret_cast<Value*>(raw) + i); }
        ~Slots() {
            for (size_t i = 0; i < used; ++i) (*this)[i].~Value();
        }
    };
    Value eval(const EnvPtr& env) const override {
        Slots vals;
        const std::string* parts[kMax];
        size_t n = items.size();
        size_t total = 0;
        bool texts = true;
        for (size_t i = 0; i < n; ++i) {
            new (reinterpret_cast<Value*>(vals.raw) + i) Value(items[i]->eval(env));
            // Raised after the construction has succeeded. If the evaluation of operand i throws,
            // used is still i and the destructor leaves the unbuilt slot alone.
            vals.used = i + 1;
            if (texts && vals[i].is_char()) {
                // The pointer stays good until the join below because the values stay in their
                // slots while the remaining operands are evaluated.
                parts[i] = &vals[i].str();
                total += parts[i]->size();
            } else {
                texts = false;
            }
        }
        if (texts) {
            std::string out;
            out.reserve(total);
            for (size_t i = 0; i < n; ++i) out.append(*parts[i]);
            return Value(std::move(out));
        }
        // At least one operand is not a text, so the sum is done from left to right as ((a + b) +
        // c). The operands have all been evaluated by now, so an error in adding a and b shows up
        // after c has run.
        Value acc = std::move(vals[0]);
        for (size_t i = 1; i < n; ++i) acc = apply_guarded(Op::Plus, std::move(acc), vals[i]);
        return acc;
    }
};

// Unary plus also checks the type: +"x" is an argument error, although for a number it returns the
// operand unchanged. The parser folds signs on number literals, so those don't get here.
struct NegNode : Node {
    NodePtr a;
    bool minus = true;
    Value eval(const EnvPtr& env) const override {
        Value v = a->eval(env);
        if (!v.is_num())
            return raise(Error(EG_ARG, minus ? "-" : "+",
                               std::string("argument error: ") + type_name(v.type()))
                             .with_args({v}));
        return minus ? op_neg(v) : v;
    }
};

// The value of an assignment is the value stored, which is what makes a := b := 3 work.
struct AssignNode : Node {
    NodePtr target, value;
    bool compound = false;
    Op op = Op::Plus;
    Value eval(const EnvPtr& env) const override {
        if (!compound) {
            // The right side runs before the target is resolved. In a[i] := i++ the index
            // therefore uses the i that was already incremented.
            Value v = value->eval(env);
            target->assign(env, v);
            return v;
        }
        // For a compound operator the target is read first and the right side is evaluated after
        // it, inside the callback that update calls with the old value.
        return target->update(env, [&](const Value& old) {
            Value r = value->eval(env);
            return apply_guarded(op, old, r);
        });
    }
};

// Handles both ++ and --, before or after the operand. With x = 5, ++x stores 6 and gives 6, while
// x++ stores 6 and gives 5.
struct IncDecNode : Node {
    NodePtr target;
    int delta = 1;
    bool prefix = true;
    Value eval(const EnvPtr& env) const override {
        Value old;
        Value now = target->update(env, [&](const Value& v) {
            // The old value is copied before the new one is written, as the postfix form has to
            // return it after the store.
            old = v;
            // A date moves by whole days through its day number and stays a date.
            if (v.is_date()) return Value(Date{v.date().jd + delta});
            return apply_guarded(Op::Plus, v, Value(delta));
        });
        return prefix ? now : old;
    }
};

struct ArrayLitNode : Node {
    std::vector<NodePtr> items;  // nullptr: an empty element (nil)
    Value eval(const EnvPtr& env) const override {
        // The array is created at full length, so elements left out in the text keep their initial
        // nil and the loop just fills the others.
        Value a = Value::array(items.size());
        Array& arr = a.arr();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]) arr[i] = items[i]->eval(env);
        return a;
    }
};

struct IndexNode : Node {
    NodePtr base, index;

    // The element addressed, after type and bound checks.
    Value* element(const Value& arr, const Value& idx) const {
        // Base and index are checked together and both go into the error, so a handler can see
        // what was being indexed with what.
        if (!arr.is_array() || !idx.is_num())
            fail(Error(EG_ARG, "array access", "argument error").with_args({arr, idx}));
        double i = idx.num();
        Array& a = arr.arr();
        // Indexes start at 1. Written as !(i >= 1) so that NaN, for which each comparison is
        // false, is refused too. For an array of 3, both 0.5 and 3.5 are bound errors.
        if (!(i >= 1) || i > static_cast<double>(a.size()))
            fail(Error(EG_BOUND, "array access", "bound error").with_args({arr, idx}));
        // A fraction is cut off: index 2.9 addresses element 2, which is offset 1.
        return &a[static_cast<size_t>(i) - 1];
    }
    Value eval(const EnvPtr& env) const override {
        Value arr = base->eval(env);
        Value idx = index->eval(env);
        return *element(arr, idx);
    }
    bool assignable() const override { return true; }
    void assign(const EnvPtr& env, Value v) const override {
        // The write goes through a local Value, so it relies on array values sharing their
        // elements: a private copy would be lost at the end of this method.
        Value arr = base->eval(env);
        Value idx = index->eval(env);
        *element(arr, idx) = std::move(v);
    }
    // Overrides the default so that base and index are evaluated once. With the read and write of
    // Node::update, a[i++] += 1 would increment i twice and write to another element than it read.
    Value update(const EnvPtr& env, const std::function<Value(const Value&)>& f) const override {
        Value arr = base->eval(env);
        Value idx = index->eval(env);
        Value now = f(*element(arr, idx));
        *element(arr, idx) = now;  // checked again: f may have resized the array
        return now;
    }
};

struct CallArg {
    NodePtr node;  // nullptr: left out
    bool by_ref = false;
};

// A call to a routine by name. The routine is looked up when the text is compiled and again at run
// time if it wasn't registered then, so a text may be compiled before its routines are.
struct CallNode : Node {
    std::string name;
    mutable const Routine* fn = nullptr;
    std::vector<CallArg> args;
    // The argument list of the last call, kept so that a call does not allocate; a call made
    // while this one is running (recursion) uses its own.
    mutable Args scratch;
    // True while a call made from this node is using scratch. The same node can be entered again
    // when the routine it calls evaluates the same tree, for instance through a block that calls
    // itself.
    mutable bool busy = false;

    Value eval(const EnvPtr& env) const override {
        const Routine* f = fn;
        // Covers both a routine that wasn't found and an entry that holds no function. A
        // successful search is remembered in fn for the next call.
        if (!f || !*f) {
            f = find_routine(name);
            if (!f || !*f)
                return raise(Error(EG_NOFUNC, name, "undefined function: " + name, 1001));
            fn = f;
        }
        // Comes before the arguments are evaluated, so under TYPE() a routine not registered as
        // builtin stops the evaluation without running itself or its arguments.
        if (g_probe > 0 && !is_builtin(name)) throw ProbeStop{};
        Args local;
        // Gives scratch back on each way out, including exceptions from an argument or from the
        // routine. Clearing it also releases the argument values, which would otherwise live as
        // long as the tree.
        struct Lease {
            const CallNode& node;
            bool owns;
            ~Lease() {
                if (owns) {
                    node.scratch.clear();
                    node.busy = false;
                }
            }
        } lease{*this, !busy};
        Args& a = lease.owns ? scratch : local;
        // Must follow the creation of lease, which reads busy to decide who owns scratch. In a
        // nested call it is already true, and the inner lease, owning nothing, leaves it so for
        // the outer one.
        busy = true;
        a.reserve(args.size());
        for (const CallArg& arg : args) {
            if (!arg.node) {
                a.push(Value());
            } else if (arg.by_ref) {
                Value* p = arg.node->ref(env);
                // The parser puts just variables and parameters after @, and their ref gives a
                // pointer or fails. The test covers node types that keep the default ref.
                if (!p) fail(Error(EG_ARG, name, "argument by reference must be a variable"));
                a.push_ref(*p);
            } else {
                a.push(arg.node->eval(env));
            }
        }
        // Just the routine's own run is guarded under its name. The arguments were evaluated
        // outside, so their errors are not reported as errors of this routine.
        return guarded(name, [&] { return (*f)(a); });
    }
};

// obj:message and obj:message(args). The message name is stored in upper case by the parser.
struct SendNode : Node {
    NodePtr object;
    std::string message;
    std::vector<NodePtr> args;

    // An object that doesn't implement Sendable, and a value that is no object at all, give the
    // same error. The pointer is valid as long as the caller holds the Value it came from.
    Sendable* target(const Value& v) const {
        Sendable* s = v.is_object() ? dynamic_cast<Sendable*>(v.object().get()) : nullptr;
        if (!s) fail(Error(EG_NOMETHOD, message, "no exported method: " + message, 1004));
        return s;
    }
    Value eval(const EnvPtr& env) const override {
        Value o = object->eval(env);
        Sendable* s = target(o);
        std::vector<Value> a;
        a.reserve(args.size());
        // An argument left out is sent as nil, so later arguments keep their positions. The values
        // are copies in a local vector, and changes the method makes to them are not carried back.
        for (const NodePtr& n : args) a.push_back(n ? n->eval(env) : Value());
        return guarded(message, [&] { return s->send(message, a); });
    }
    // obj:name can be a target; obj:name(1) can't.
    bool assignable() const override { return args.empty(); }
    void assign(const EnvPtr& env, Value v) const override {
        Value o = object->eval(env);
        Sendable* s = target(o);
        std::vector<Value> a{std::move(v)};
        // Writing is a message too, named after the property with an underscore in front:
        // obj:color := 3 sends _COLOR with the argument 3. The answer to it is ignored.
        guarded(message, [&] { return s->send("_" + message, a); });
    }
};

// A code block made from its text.
class CodeBlock : public Block {
  public:
    CodeBlock(std::shared_ptr<const Node> body, int nparams, EnvPtr parent, std::string text)
        : body_(std::move(body)),
          nparams_(nparams),
          parent_(std::move(parent)),
          text_(std::move(text)) {}

    // Runs the body with a fresh Env for each call, so recursive calls of one block don't share
    // parameters. Missing arguments are nil, and arguments beyond the declared parameters are
    // ignored and left untouched.
    Value eval(std::span<Value> args) override {
        DepthGuard depth("code block");
        // Shared ownership, because a block created in the body keeps this Env as its parent and
        // may outlive the call.
        auto env = std::make_shared<Env>();
        env->parent = parent_;
        env->slots.resize(static_cast<size_t>(nparams_));
        size_t n = std::min(args.size(), env->slots.size());
        for (size_t i = 0; i < n; ++i) env->slots[i] = args[i];
        Value r = body_ ? body_->eval(env) : Value();
        // Parameters are copied back, so a block that assigns to one changes the caller's value.
        // With {|x| x := x + 1} and an argument of 4, the caller finds 5 in args[0]. If the body
        // throws, this is skipped and the span keeps what it had.
        for (size_t i = 0; i < n; ++i) args[i] = env->slots[i];
        return r;
    }
    std::string text() const override { return text_; }

  private:
    std::shared_ptr<const Node> body_;
    int nparams_;
    EnvPtr parent_;
    std::string text_;
};

struct BlockLitNode : Node {
    std::shared_ptr<const Node> body;  // nullptr: an empty block
    int nparams = 0;
    std::string text;
    // Each evaluation makes a new block that shares the parsed body but holds the Env current at
    // that moment. This is how an inner block goes on seeing the parameters of the outer one.
    Value eval(const EnvPtr& env) const override {
        return Value(BlockPtr(std::make_shared<CodeBlock>(body, nparams, env, text)));
    }
};

// &name, &name.suffix and &(expr): the text is compiled (cached) and evaluated.
struct MacroNode : Node {
    NodePtr source;
    std::string suffix;

    // Evaluates the source to get the text to compile. With name holding "cust", &name.no gives
    // "custno": the dot that ends the name isn't part of the result.
    std::string text(const EnvPtr& env) const {
        Value v = source->eval(env);
        if (!v.is_char()) fail(Error(EG_ARG, "&", "argument error").with_args({v}));
        return v.str() + suffix;
    }
    // The text is evaluated as a whole on its own, without env. Parameters of the enclosing block
    // are therefore not visible inside it, though the source expression itself may be one.
    Value eval(const EnvPtr& env) const override { return eval_text(text(env)); }
    bool assignable() const override { return true; }
    void assign(const EnvPtr& env, Value v) const override {
        CompiledPtr c;
        try {
            c = compile_cached(text(env));
        } catch (const Error& e) {
            // A text that doesn't compile leaves no place to store the value, so a substitute
            // result would be useless here. In eval the same error goes through raise and may be
            // replaced.
            fail(e);
        }
        DepthGuard depth("&");
        c->assign(v);
    }
};

// ---------------------------------------------------------------------------------------------
// Scanner

enum class Tok { End, Num, Str, Date, True, False, Nil, Ident, Macro, MacroParen, Op };

// One lexical unit. Which members are filled depends on kind; the others keep their defaults.
struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier (as written), operator, macro name
    std::string extra;  // macro suffix
    Value value;        // literals
    // Offset of the token's first character, used to place syntax errors and to cut out the source
    // text of a code block.
    size_t pos = 0;
};

// Positions are counted from 0 inside and reported from 1. The quoted source is cut to 200
// characters to keep messages from long texts readable.
[[noreturn]] void syntax(std::string_view src, size_t pos, const std::string& what) {
    std::string d = "syntax error: " + what + " at " + std::to_string(pos + 1) + " in \"" +
                    std::string(src.substr(0, 200)) + "\"";
    throw Error(EG_SYNTAX, "&", d, 1449);
}

bool ident_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Compares without regard to case, but w itself has to be in upper case, since just the characters
// of s are converted.
bool match_word(std::string_view s, size_t i, std::string_view w) {
    if (i + w.size() > s.size()) return false;
    for (size_t k = 0; k < w.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
    return true;
}

// Splits the whole text into tokens before parsing begins. The list ends with an End token, even
// for an empty text, and the parser depends on that to look ahead without bounds checks of its
// own.
std::vector<Token> scan(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    // Tells whether the last token can end an operand, which decides what "[" means: in a[1] it
    // opens an index, in x = [abc] it opens a text literal.
    auto operand_end = [&] {
        if (out.empty()) return false;
        const Token& t = out.back();
        if (t.kind == Tok::Ident || t.kind == Tok::Macro) return true;
        return t.kind == Tok::Op && (t.text == ")" || t.text == "]" || t.text == "}");
    };
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
        Token t;
        t.pos = i;
        if (i >= s.size()) {
            out.push_back(std::move(t));
            return out;
        }
        char c = s[i];
        if (c == '"' || c == '\'' || (c == '[' && !operand_end())) {
            char close = c == '[' ? ']' : c;
            size_t e = s.find(close, i + 1);
            // There is no escape character: a literal ends at the next closing mark. A text that
            // contains one kind of quote has to be written with another.
            if (e == std::string_view::npos) syntax(s, i, "unterminated text");
            t.kind = Tok::Str;
            t.value = Value(std::string(s.substr(i + 1, e - i - 1)));
            i = e + 1;
        } else if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'd' || s[i + 1] == 'D')) {
            // 0dYYYYMMDD
            std::string_view digits = s.substr(i + 2, 8);
            // substr returns fewer characters near the end of the text, so the length is tested as
            // well as the digits.
            bool ok = digits.size() == 8;
            for (char d : digits) ok = ok && std::isdigit(static_cast<unsigned char>(d));
            if (!ok || (i + 10 < s.size() && ident_char(s[i + 10])))
                syntax(s, i, "bad date literal");
            t.kind = Tok::Date;
            // Eight zeros stand for the empty date and skip the conversion. That lets the next
            // test treat an empty result from other digits as a bad literal.
            t.value = Value(digits == "00000000" ? Date{} : stod(digits));
            if (digits != "00000000" && t.value.date().empty()) syntax(s, i, "bad date literal");
            i += 10;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() &&
                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            size_t b = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
            size_t int_digits = i - b;
            int decimals = 0;
            // A dot followed by a letter is left alone, because it may open an operator: 5.AND. is
            // the number 5 and then .AND. A dot followed by a digit, or by nothing that starts a
            // name, belongs to the number.
            if (i < s.size() && s[i] == '.' && !(i + 1 < s.size() && ident_start(s[i + 1]))) {
                ++i;
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
                    ++i;
                    ++decimals;
                }
            }
            // Rejects 12ab instead of splitting it into a number and a name. It also means that
            // there is no exponent notation.
            if (i < s.size() && ident_char(s[i])) syntax(s, i, "bad number");
            double d = 0;
            std::string_view num = s.substr(b, i - b);
            std::string tmp(num);
            // Gives the conversion a plain form: "5." becomes "5" and ".5" becomes "0.5".
            if (!tmp.empty() && tmp.back() == '.') tmp.pop_back();
            if (!tmp.empty() && tmp.front() == '.') tmp.insert(tmp.begin(), '0');
            auto r = std::from_chars(tmp.data(), tmp.data() + tmp.size(), d);
            if (r.ec != std::errc()) syntax(s, b, "bad number");
            // The width and decimals travel with the value. 12.50 has 2 integer digits, so the
            // width starts at 10 and grows by 2 + 1 to 13, with 2 decimals; a plain 7 gets width
            // 10 and none.
            int width = std::max<int>(10, static_cast<int>(int_digits));
            if (decimals) width += decimals + 1;
            t.kind = Tok::Num;
            t.value = Value(d, width, decimals);
        } else if (c == '.') {
            // Logical literals and word operators, dots included. The operators become Op tokens
            // whose text is the upper case word, which is what the parser compares with.
            static const struct {
                const char* word;
                Tok kind;
                const char* op;
            } words[] = {{".T.", Tok::True, ""},      {".F.", Tok::False, ""},
                         {".Y.", Tok::True, ""},      {".N.", Tok::False, ""},
                         {".AND.", Tok::Op, ".AND."}, {".OR.", Tok::Op, ".OR."},
                         {".NOT.", Tok::Op, ".NOT."}};
            bool found = false;
            for (const auto& w : words) {
                if (match_word(s, i, w.word)) {
                    t.kind = w.kind;
                    t.text = w.op;
                    i += std::string_view(w.word).size();
                    found = true;
                    break;
                }
            }
            if (!found) syntax(s, i, "unexpected '.'");
        } else if (ident_start(c)) {
            size_t b = i;
            while (i < s.size() && ident_char(s[i])) ++i;
            t.text = std::string(s.substr(b, i - b));
            // NIL is the one plain word the scanner treats as a literal, in either case. The
            // original spelling stays in text for names.
            t.kind = upper_ascii(t.text) == "NIL" ? Tok::Nil : Tok::Ident;
        } else if (c == '&') {
            ++i;
            if (i < s.size() && s[i] == '(') {
                t.kind = Tok::MacroParen;
                ++i;
            } else if (i < s.size() && ident_start(s[i])) {
                size_t b = i;
                while (i < s.size() && ident_char(s[i])) ++i;
                t.kind = Tok::Macro;
                t.text = std::string(s.substr(b, i - b));
                // The dot after a macro name ends the name and is consumed, and the characters
                // that follow become the suffix. A dot with nothing after it leaves the suffix
                // empty, so &name. equals &name.
                if (i < s.size() && s[i] == '.') {
                    ++i;
                    size_t sb = i;
                    while (i < s.size() && ident_char(s[i])) ++i;
                    t.extra = std::string(s.substr(sb, i - sb));
                }
            } else {
                syntax(s, i - 1, "bad macro");
            }
        } else if (c == '{' && i + 1 < s.size() && s[i + 1] == '^') {
            // {^YYYY-MM-DD}
            size_t e = s.find('}', i);
            if (e == std::string_view::npos) syntax(s, i, "bad date literal");
            int parts[3] = {0, 0, 0}, n = 0;
            size_t k = i + 2;
            // Reads up to three numbers separated by "-", "/" or ".". {^2024-01-31} gives 2024, 1
            // and 31.
            while (k < e && n < 3) {
                if (!std::isdigit(static_cast<unsigned char>(s[k])))
                    syntax(s, k, "bad date literal");
                while (k < e && std::isdigit(static_cast<unsigned char>(s[k])))
                    parts[n] = parts[n] * 10 + (s[k++] - '0');
                ++n;
                if (k < e && (s[k] == '-' || s[k] == '/' || s[k] == '.')) ++k;
            }
            // Fewer than three numbers, or something left before the brace, is an error. So
            // {^20240131} fails, as its digits form one number.
            if (n != 3 || k != e) syntax(s, i, "bad date literal");
            Date d = make_date(parts[0], parts[1], parts[2]);
            if (d.empty()) syntax(s, i, "bad date literal");
            t.kind = Tok::Date;
            t.value = Value(d);
            i = e + 1;
        } else {
            // The first match wins, so a longer operator must stand before its own beginnings:
            // "**=" before "**" before "*", and "->" before "-". "||" is absent on purpose of the
            // grammar: the opening of {|| x} has to be read as two separate bars.
            static const char* ops[] = {"**=", ":=", "+=", "-=", "*=", "/=", "%=", "^=", "**", "==",
                                        "!=",  "<>", "<=", ">=", "->", "++", "--", "+",  "-",  "*",
                                        "/",   "%",  "^",  "=",  "#",  "<",  ">",  "$",  "(",  ")",
                                        "[",   "]",  "{",  "}",  ",",  "|",  "@",  ":",  "!"};
            bool found = false;
            for (const char* op : ops) {
                std::string_view o(op);
                if (s.substr(i, o.size()) == o) {
                    t.kind = Tok::Op;
                    t.text = std::string(o);
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found) syntax(s, i, std::string("unexpected character '") + c + "'");
        }
        out.push_back(std::move(t));
    }
}

// ---------------------------------------------------------------------------------------------
// Parser

class Parser {
  public:
    // The members are initialised in the order of their declaration, and src_ is a view: the text
    // must outlive the parser.
    explicit Parser(std::string_view src, const RoutineSet* limit = nullptr)
        : src_(src), toks_(scan(src)), limit_(limit) {}

    // Parses one list and insists that nothing follows. Without the check for End, "a b" would
    // compile as just a.
    NodePtr parse_all() {
        NodePtr n = list();
        if (peek().kind != Tok::End) error("unexpected " + describe(peek()));
        return n;
    }

  private:
    std::string_view src_;
    std::vector<Token> toks_;
    size_t i_ = 0;
    // Number of Nest objects alive, compared with kMaxParseDepth.
    int depth_ = 0;
    std::vector<std::vector<std::string>> scopes_;  // parameters of the enclosing blocks
    const RoutineSet* limit_;                       // a text read from data: what it may call

    // A text read from data may not use what: a routine outside its set, or a construct that
    // could reach one or change state.
    void refuse_in_data(const std::string& what) const {
        // With no set given, the text comes from the program itself and may use the whole
        // language, so the calls to this method have no effect.
        if (!limit_) return;
        throw Error(EG_NOFUNC, what,
                    limit_->job() + " may not use " + what + ": \"" +
                        std::string(src_.substr(0, 200)) + "\"",
                    kRefusedInData);
    }

    // Counts recursion in the methods that can call themselves again. One pair of parentheses
    // passes through assignment, unary and primary and costs three levels, so a number inside 65
    // pairs uses 3 * 66 = 198 and a 66th pair is refused.
    struct Nest {
        explicit Nest(Parser& p) : p_(p) {
            if (++p_.depth_ > kMaxParseDepth) p_.error("expression too complex");
        }
        ~Nest() { --p_.depth_; }
        Parser& p_;
    };

    // Looking past the end gives the End token again and again, so callers needn't check how many
    // tokens are left.
    const Token& peek(size_t k = 0) const { return toks_[std::min(i_ + k, toks_.size() - 1)]; }
    bool is_op(const char* op, size_t k = 0) const {
        const Token& t = peek(k);
        return t.kind == Tok::Op && t.text == op;
    }
    bool accept(const char* op) {
        if (!is_op(op)) return false;
        ++i_;
        return true;
    }
    void expect(const char* op) {
        if (!accept(op)) error(std::string("'") + op + "' expected, found " + describe(peek()));
    }
    // Reports the position of the token not yet consumed, so the message points at the place where
    // parsing stopped.
    [[noreturn]] void error(const std::string& what) const { syntax(src_, peek().pos, what); }
    static std::string describe(const Token& t) {
        switch (t.kind) {
            case Tok::End:
                return "end of text";
            case Tok::Op:
                return "'" + t.text + "'";
            case Tok::Ident:
                return "'" + t.text + "'";
            default:
                return "a value";
        }
    }

    // Makes a ListNode just when a comma follows; a single expression is returned as it is, which
    // keeps it assignable and lets block_of recognise a code block.
    NodePtr list() {
        NodePtr first = assignment();
        if (!is_op(",")) return first;
        auto l = std::make_unique<ListNode>();
        l->items.push_back(std::move(first));
        while (accept(",")) l->items.push_back(assignment());
        return l;
    }

    // Lowest level of the grammar below the comma. The methods from here down to primary each
    // handle one level of precedence and call the next tighter one for their operands.
    NodePtr assignment() {
        Nest nest(*this);
        NodePtr left = or_expr();
        // A plain "=" is missing here because it is a comparison in this language. The operator in
        // the ":=" row has no effect, as AssignNode ignores it unless compound is set.
        static const struct {
            const char* tok;
            bool compound;
            Op op;
        } assigns[] = {{":=", false, Op::Plus}, {"+=", true, Op::Plus}, {"-=", true, Op::Minus},
                       {"*=", true, Op::Mult},  {"/=", true, Op::Div},  {"%=", true, Op::Mod},
                       {"^=", true, Op::Pow},   {"**=", true, Op::Pow}};
        for (const auto& a : assigns) {
            if (is_op(a.tok)) {
                refuse_in_data(a.tok);
                // The left side has already been parsed as a full expression, so a + b := 3 is
                // caught here: its left side is a sum, which can't be assigned to.
                if (!left->assignable()) error("cannot assign to this expression");
                ++i_;
                auto n = std::make_unique<AssignNode>();
                n->target = std::move(left);
                // Recursion on the right makes assignments group from the right: a := b := 3
                // stores 3 in b and then in a.
                n->value = assignment();
                n->compound = a.compound;
                n->op = a.op;
                return n;
            }
        }
        return left;
    }

    // Loops instead of recursing on the left, so a long row of .OR. groups from the left and uses
    // no parse depth.
    NodePtr or_expr() {
        NodePtr l = and_expr();
        while (accept(".OR.")) {
            auto n = std::make_unique<OrNode>();
            n->a = std::move(l);
            n->b = and_expr();
            l = std::move(n);
        }
        return l;
    }

    NodePtr and_expr() {
        NodePtr l = not_expr();
        while (accept(".AND.")) {
            auto n = std::make_unique<AndNode>();
            n->a = std::move(l);
            n->b = not_expr();
            l = std::move(n);
        }
        return l;
    }

    // Binds looser than the comparisons: !a = b means !(a = b). The Nest is needed as a row of
    // negations recurses without passing through assignment or unary.
    NodePtr not_expr() {
        if (accept(".NOT.") || accept("!")) {
            Nest nest(*this);
            auto n = std::make_unique<NotNode>();
            n->a = not_expr();
            return n;
        }
        return relation();
    }

    // Comparisons group from the left, so a < b < c compares the logical result of a < b with c.
    // The tokens are already whole operators, which makes the order of this table unimportant.
    NodePtr relation() {
        NodePtr l = additive();
        while (true) {
            static const struct {
                const char* tok;
                Op op;
            } rel[] = {{"==", Op::Exact}, {"=", Op::Eq},  {"!=", Op::Ne}, {"<>", Op::Ne},
                       {"#", Op::Ne},     {"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt},
                       {">", Op::Gt},     {"$", Op::In}};
            bool found = false;
            for (const auto& r : rel) {
                if (accept(r.tok)) {
                    l = binary(r.op, std::move(l), additive());
                    found = true;
                    break;
                }
            }
            if (!found) return l;
        }
    }

    static NodePtr binary(Op op, NodePtr a, NodePtr b) {
        auto n = std::make_unique<BinaryNode>();
        n->op = op;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Collects runs of "+" into one PlusChainNode, so a long concatenation is joined once instead
    // of through a growing intermediate text per operator.
    NodePtr additive() {
        NodePtr l = multiplicative();
        // While a chain is open, l has been moved into it and is empty. It has to be closed before
        // l is used or returned.
        std::unique_ptr<PlusChainNode> chain;  // a run of "+" of three or more operands
        // Puts the collected operands back into l. Two of them become an ordinary BinaryNode,
        // which is cheaper; three or more keep the chain.
        auto close_chain = [&] {
            if (!chain) return;
            if (chain->items.size() == 2)
                l = binary(Op::Plus, std::move(chain->items[0]), std::move(chain->items[1]));
            else
                l = std::move(chain);
            chain.reset();
        };
        while (true) {
            if (accept("+")) {
                // A full chain is closed and becomes the first operand of the next one. With 17
                // operands, the first 16 form a chain, and that chain and the 17th form a
                // BinaryNode.
                if (!chain || chain->items.size() == PlusChainNode::kMax) {
                    close_chain();
                    chain = std::make_unique<PlusChainNode>();
                    chain->items.push_back(std::move(l));
                }
                chain->items.push_back(multiplicative());
            } else if (accept("-")) {
                // Subtraction ends the run, since the grouping from the left must hold: a + b - c
                // + d is ((a + b) - c) + d.
                close_chain();
                l = binary(Op::Minus, std::move(l), multiplicative());
            } else {
                close_chain();
                return l;
            }
        }
    }

    NodePtr multiplicative() {
        NodePtr l = power();
        while (true) {
            if (accept("*"))
                l = binary(Op::Mult, std::move(l), power());
            else if (accept("/"))
                l = binary(Op::Div, std::move(l), power());
            else if (accept("%"))
                l = binary(Op::Mod, std::move(l), power());
            else
                return l;
        }
    }

    // Also groups from the left: 2 ** 3 ** 2 is 8 ** 2, or 64. A sign belongs to the operand, so
    // -2 ** 2 is (-2) ** 2, or 4.
    NodePtr power() {
        NodePtr l = unary();
        while (accept("**") || accept("^")) l = binary(Op::Pow, std::move(l), unary());
        return l;
    }

    NodePtr unary() {
        Nest nest(*this);
        if (accept("-") || accept("+")) {
            bool minus = toks_[i_ - 1].text == "-";
            NodePtr a = unary();
            // A sign before a number literal is applied now, so -5 is a constant in the tree.
            // Other operands, text literals included, get a NegNode and are checked when
            // evaluated.
            if (auto* c = dynamic_cast<ConstNode*>(a.get()); c && c->value.is_num()) {
                if (minus) c->value = op_neg(c->value);
                return a;
            }
            auto n = std::make_unique<NegNode>();
            n->a = std::move(a);
            n->minus = minus;
            return n;
        }
        if (accept("++") || accept("--")) {
            refuse_in_data(toks_[i_ - 1].text);
            int delta = toks_[i_ - 1].text == "++" ? 1 : -1;
            NodePtr t = unary();
            // The operand was parsed with its postfix parts, so ++a[1] increments the element and
            // not a.
            if (!t->assignable()) error("cannot assign to this expression");
            auto n = std::make_unique<IncDecNode>();
            n->target = std::move(t);
            n->delta = delta;
            n->prefix = true;
            return n;
        }
        return postfix(primary());
    }

    // Applies index, message and increment suffixes in the order written, wrapping the node built
    // so far: a[1]:name is the message name sent to the element a[1].
    NodePtr postfix(NodePtr n) {
        while (true) {
            if (accept("[")) {
                // Several indexes in one pair of brackets nest: a[1, 2] builds the same tree as
                // a[1][2].
                do {
                    auto ix = std::make_unique<IndexNode>();
                    ix->base = std::move(n);
                    ix->index = assignment();
                    n = std::move(ix);
                } while (accept(","));
                expect("]");
            } else if (accept(":")) {
                refuse_in_data(":");
                if (peek().kind != Tok::Ident) error("message name expected");
                auto s = std::make_unique<SendNode>();
                s->object = std::move(n);
                s->message = upper_ascii(peek().text);
                ++i_;
                if (accept("(")) s->args = arguments_plain();
                n = std::move(s);
            } else if (is_op("++") || is_op("--")) {
                // A ++ after something that can't be changed isn't consumed. It is left to the
                // callers, which have no rule for it there and report a syntax error.
                if (!n->assignable()) return n;
                refuse_in_data(peek().text);
                auto d = std::make_unique<IncDecNode>();
                d->delta = peek().text == "++" ? 1 : -1;
                ++i_;
                d->target = std::move(n);
                d->prefix = false;
                n = std::move(d);
            } else {
                return n;
            }
        }
    }

    // After "(": arguments up to ")", with empty ones and @name.
    std::vector<CallArg> arguments() {
        std::vector<CallArg> out;
        // Handled apart because the loop would read () as one argument left out. In the loop a
        // comma promises another argument, so f(,) has two, both left out, and f(a,) has two as
        // well.
        if (accept(")")) return out;
        while (true) {
            CallArg a;
            if (is_op(",") || is_op(")")) {
                // left out
            } else if (accept("@")) {
                a.node = reference();
                a.by_ref = true;
            } else {
                a.node = assignment();
            }
            out.push_back(std::move(a));
            if (accept(")")) return out;
            expect(",");
        }
    }

    // For messages, where values are sent as copies and @name has no meaning.
    std::vector<NodePtr> arguments_plain() {
        std::vector<NodePtr> out;
        for (CallArg& a : arguments()) {
            if (a.by_ref) error("argument by reference not allowed here");
            out.push_back(std::move(a.node));
        }
        return out;
    }

    // The variable after "@".
    NodePtr reference() {
        // Accepts a bare name or one with M-> or MEMVAR->. A bare name is tried as a block
        // parameter first and otherwise becomes a NameNode, whose ref looks just at memory
        // variables.
        if (peek().kind != Tok::Ident) error("variable expected after '@'");
        std::string name = peek().text;
        ++i_;
        if (accept("->")) {
            std::string a = upper_ascii(name);
            if (a != "M" && a != "MEMVAR") error("only memory variables pass by reference");
            if (peek().kind != Tok::Ident) error("variable expected");
            name = peek().text;
            ++i_;
            return std::make_unique<MemvarNode>(name);
        }
        if (NodePtr p = param(name)) return p;
        return std::make_unique<NameNode>(name);
    }

    // Finds a name among the parameters of the enclosing blocks, or returns null. The position
    // found is fixed in the tree, so no names are searched at run time.
    NodePtr param(const std::string& name) const {
        std::string u = upper_ascii(name);
        // Runs from the innermost block outwards, and d becomes the number of parent steps
        // ParamNode takes. An inner parameter thus hides an outer one of the same name.
        for (size_t d = 0; d < scopes_.size(); ++d) {
            const auto& sc = scopes_[scopes_.size() - 1 - d];
            for (size_t k = 0; k < sc.size(); ++k)
                if (sc[k] == u)
                    return std::make_unique<ParamNode>(static_cast<int>(d), static_cast<int>(k));
        }
        return nullptr;
    }

    // After "->" with the alias known: a field name or a parenthesised expression.
    NodePtr aliased(AliasRef alias) {
        // The parentheses hold a whole list, which runs with the alias's area selected. Without
        // them just a field name is accepted, and that needs no switch.
        if (accept("(")) {
            auto n = std::make_unique<AliasExprNode>();
            n->alias = std::move(alias);
            n->expr = list();
            expect(")");
            return n;
        }
        if (peek().kind != Tok::Ident) error("field name expected after '->'");
        auto n = std::make_unique<AliasFieldNode>();
        n->alias = std::move(alias);
        n->field = upper_ascii(peek().text);
        ++i_;
        return n;
    }

    NodePtr primary() {
        Nest nest(*this);
        // A reference into toks_, which isn't changed after construction, so it stays valid while
        // i_ moves on.
        const Token& t = peek();
        switch (t.kind) {
            case Tok::Num:
            case Tok::Str:
            case Tok::Date: {
                Value v = t.value;
                ++i_;
                return std::make_unique<ConstNode>(std::move(v));
            }
            case Tok::True:
                ++i_;
                return std::make_unique<ConstNode>(Value(true));
            case Tok::False:
                ++i_;
                return std::make_unique<ConstNode>(Value(false));
            case Tok::Nil:
                ++i_;
                return std::make_unique<ConstNode>(Value());
            case Tok::Ident:
                return identifier();
            case Tok::Macro: {
                refuse_in_data("&");
                std::string name = t.text, suffix = t.extra;
                ++i_;
                // The name holding the macro's text may be a block parameter; otherwise it is a
                // field or variable, as for a plain name.
                NodePtr src = param(name);
                if (!src) src = std::make_unique<NameNode>(name);
                // &name->field takes the value of name as the alias itself, without compiling it.
                // With a suffix it stays an ordinary macro.
                if (suffix.empty() && accept("->")) {
                    AliasRef a;
                    a.dynamic = std::move(src);
                    return aliased(std::move(a));
                }
                auto m = std::make_unique<MacroNode>();
                m->source = std::move(src);
                m->suffix = std::move(suffix);
                return m;
            }
            case Tok::MacroParen: {
                refuse_in_data("&");
                ++i_;
                auto m = std::make_unique<MacroNode>();
                m->source = list();
                expect(")");
                return m;
            }
            case Tok::Op:
                break;
            case Tok::End:
                error("unexpected end of text");
        }
        if (accept("(")) {
            NodePtr n = list();
            expect(")");
            // (expr)->field and (expr)->(expr2): the parenthesised value is the alias, either a
            // text or an area number, worked out at each evaluation.
            if (accept("->")) {
                AliasRef a;
                a.dynamic = std::move(n);
                return aliased(std::move(a));
            }
            return n;
        }
        if (accept("{")) {
            // Both "{" and "|" have been consumed, so the brace that opens the block is two tokens
            // back.
            if (accept("|")) return block_literal(toks_[i_ - 2].pos);
            auto a = std::make_unique<ArrayLitNode>();
            if (accept("}")) return a;
            while (true) {
                // A missing element becomes nil, and a comma before the closing brace counts: {,}
                // has two elements, while {} was handled above and has none.
                if (is_op(",") || is_op("}"))
                    a->items.push_back(nullptr);
                else
                    a->items.push_back(assignment());
                if (accept("}")) return a;
                expect(",");
            }
        }
        error("unexpected " + describe(t));
    }

    // Called after "{|". The start is the offset of the brace, needed to keep the block's source
    // text.
    NodePtr block_literal(size_t start) {
        std::vector<std::string> params;
        if (!accept("|")) {
            while (true) {
                if (peek().kind != Tok::Ident) error("parameter name expected");
                params.push_back(upper_ascii(peek().text));
                ++i_;
                if (accept("|")) break;
                expect(",");
            }
        }
        auto b = std::make_unique<BlockLitNode>();
        b->nparams = static_cast<int>(params.size());
        // The parameters must be in scope while the body is parsed and gone afterwards. This stack
        // mirrors the chain of Env objects at run time, one entry for each block.
        scopes_.push_back(std::move(params));
        // Shared, because the blocks made from this literal keep the body and may outlive the
        // tree. With no body the pointer stays null and the block evaluates to nil.
        if (!is_op("}")) b->body = std::shared_ptr<const Node>(list().release());
        scopes_.pop_back();
        // Taken before expect moves past the brace; the text then runs from the opening to the
        // closing brace, both included.
        size_t end = peek().pos;
        expect("}");
        b->text = std::string(src_.substr(start, end + 1 - start));
        return b;
    }

    // The token after a name decides what it is: "(" makes it a call, "->" an alias, and otherwise
    // it is a block parameter or a plain name.
    NodePtr identifier() {
        std::string name = peek().text;
        std::string u = upper_ascii(name);
        ++i_;
        if (is_op("(")) {
            ++i_;
            // Recognised before the routine check, so a limited text may use it without having it
            // in its set.
            if (u == "IIF" || u == "IF") {
                auto n = std::make_unique<IIfNode>();
                std::vector<CallArg> args = arguments();
                if (args.size() < 2 || args.size() > 3 || !args[0].node)
                    error("IIF needs 3 arguments");
                for (auto& a : args)
                    if (a.by_ref) error("IIF takes no reference");
                n->cond = std::move(args[0].node);
                n->yes =
                    args[1].node ? std::move(args[1].node) : std::make_unique<ConstNode>(Value());
                // A missing or empty third argument leaves no null, which IIfNode reads as nil.
                // The second one is given a nil constant instead, since eval doesn't test yes.
                if (args.size() == 3) n->no = std::move(args[2].node);
                return n;
            }
            // The check belongs to parsing alone: the finished tree has no memory of the set it
            // was compiled against.
            if (limit_ && !limit_->allows(u)) refuse_in_data(u);
            auto c = std::make_unique<CallNode>();
            c->name = u;
            // May be null if the routine isn't registered yet; CallNode then searches at the first
            // call and reports the error there.
            c->fn = find_routine(u);
            c->args = arguments();
            return c;
        }
        // Tested before the parameters, so in a block with a parameter x, x->name still means the
        // alias X.
        if (accept("->")) {
            if (u == "M" || u == "MEMVAR") {
                if (peek().kind != Tok::Ident) error("variable name expected after '->'");
                auto n = std::make_unique<MemvarNode>(peek().text);
                ++i_;
                return n;
            }
            if (u == "FIELD" || u == "_FIELD") {
                if (peek().kind != Tok::Ident) error("field name expected after '->'");
                auto n = std::make_unique<CurrentFieldNode>(peek().text);
                ++i_;
                return n;
            }
            AliasRef a;
            a.name = u;
            return aliased(std::move(a));
        }
        if (NodePtr p = param(name)) return p;
        return std::make_unique<NameNode>(name);
    }
};

// ---------------------------------------------------------------------------------------------
// Caches and the set of side-effect-free routines

struct CompileCache {
    // When this many texts are held the whole map is emptied, which needs no record of use; texts
    // in use are simply compiled again.
    static constexpr size_t kLimit = 512;
    std::unordered_map<std::string, CompiledPtr> map;
};

CompileCache& cache() {
    static CompileCache c;
    return c;
}

// Trees compile keeps for reuse: when every holder of a text's tree has let it go (a table
// closed, a filter cleared), the next compile of the same text gets that tree instead of
// parsing the text again. A tree is never given to two holders at once, so its field caches
// follow one work area, as when every holder compiled its own.
struct ReuseCache {
    static constexpr size_t kLimit = 1024;  // trees kept in all
    static constexpr size_t kPerText = 8;   // trees kept of one text
    std::unordered_map<std::string, std::vector<CompiledPtr>> map;
    // Counts the trees in all the vectors of map, so it has to change together with them.
    size_t trees = 0;
};

ReuseCache& reuse_cache() {
    static ReuseCache c;
    return c;
}

// Parses without any cache. The text is copied into the Compiled, so the caller's view may go away
// afterwards.
CompiledPtr parse_text(std::string_view text, const RoutineSet* limit = nullptr) {
    Parser p(text, limit);
    std::shared_ptr<const Node> root(p.parse_all().release());
    return std::make_shared<const Compiled>(std::string(text), std::move(root));
}

// Upper case names entered by register_builtin. Held in a function's static so that it exists on
// first use, even when registration happens during static initialisation.
std::unordered_set<std::string>& builtins() {
    static std::unordered_set<std::string> s;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public interface

Compiled::Compiled(std::string text, std::shared_ptr<const detail::Node> root)
    : text_(std::move(text)), root_(std::move(root)) {}

Value Compiled::eval() const {
    // There is no Env at the top level. That is sound because the parser creates a ParamNode just
    // inside a block, and a block brings its own Env.
    return root_->eval(nullptr);
}

bool Compiled::assignable() const {
    return root_->assignable();
}

void Compiled::assign(const Value& v) const {
    root_->assign(nullptr, v);
}

namespace {

// The cache key of a text compiled against a set: the set's job and the text.
std::string limited_key(std::string_view text, const RoutineSet* limit) {
    // Unlimited texts are stored under the text itself. Since the limit is checked while parsing,
    // the key must keep the two kinds apart, or a tree parsed without a limit could be handed to a
    // limited caller.
    if (!limit) return std::string(text);
    std::string key = "\x01" + limit->job() + "\x01";
    key += text;
    return key;
}

// For holders that keep a tree for long. Unlike compile_kept, it doesn't hand out a tree that
// someone else still holds: two filters with the same text get two trees.
CompiledPtr compile_reused(std::string_view text, const RoutineSet* limit) {
    ReuseCache& c = reuse_cache();
    std::string key = limited_key(text, limit);
    if (auto it = c.map.find(key); it != c.map.end())
        for (const CompiledPtr& t : it->second)
            if (t.use_count() == 1) return t;  // only this cache holds it
    CompiledPtr p = parse_text(text, limit);
    // Done before the entry is taken from the map, because clearing would destroy the vector that
    // kept refers to.
    if (c.trees >= ReuseCache::kLimit) {
        c.map.clear();  // holders keep their trees
        c.trees = 0;
    }
    std::vector<CompiledPtr>& kept = c.map[std::move(key)];
    // With eight trees of this text already kept, the new one is returned but not remembered, and
    // it ends with its holder.
    if (kept.size() < ReuseCache::kPerText) {
        kept.push_back(p);
        ++c.trees;
    }
    return p;
}

// For texts evaluated on the spot, such as macros: each caller gets the same tree, even while it
// is running. The argument lease in CallNode allows for that.
CompiledPtr compile_kept(std::string_view text, const RoutineSet* limit) {
    CompileCache& c = cache();
    std::string key = limited_key(text, limit);
    auto it = c.map.find(key);
    if (it != c.map.end()) return it->second;
    CompiledPtr p = parse_text(text, limit);
    if (c.map.size() >= CompileCache::kLimit) c.map.clear();
    c.map.emplace(std::move(key), p);
    return p;
}

// A text that fails to compile goes to the error handler, whose value then stands for the result
// of the text.
Value eval_kept(std::string_view text, const RoutineSet* limit) {
    CompiledPtr c;
    try {
        c = compile_kept(text, limit);
    } catch (const Error& e) {
        return raise(e);
    }
    // The local c keeps the tree alive during the evaluation: a nested macro may fill the cache
    // and cause it to be cleared.
    DepthGuard depth("&");
    return c->eval();
}

// Compiles a text that must be a single block literal. Evaluating the literal just creates the
// block, so nothing in its body runs here.
BlockPtr block_of(std::string_view text, const RoutineSet* limit) {
    Parser p(text, limit);
    NodePtr root = p.parse_all();
    if (!dynamic_cast<BlockLitNode*>(root.get()))
        throw Error(EG_SYNTAX, "&", "syntax error: not a code block: \"" + std::string(text) + "\"",
                    1449);
    // The block shares the parsed body, so root can be dropped. With a null env the block has no
    // enclosing parameters.
    return root->eval(nullptr).block();
}

}  // namespace

// The result isn't shared with another holder, which suits an expression tied to one work area.
CompiledPtr compile(std::string_view text) {
    return compile_reused(text, nullptr);
}

CompiledPtr compile_cached(std::string_view text) {
    return compile_kept(text, nullptr);
}

Value eval(const Compiled& c) {
    return c.eval();
}

Value eval_text(std::string_view text) {
    return eval_kept(text, nullptr);
}

BlockPtr compile_block(std::string_view text) {
    return block_of(text, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Texts read from data

namespace {
// Establishes the form RoutineSet::allows needs: upper case, in order and without duplicates. The
// conversion has to come before the sort, since it can change the order.
std::vector<std::string> upper_sorted(std::vector<std::string> names) {
    for (std::string& n : names) n = upper_ascii(n);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
}  // namespace

RoutineSet::RoutineSet(std::string job, std::initializer_list<std::string_view> routines)
    : job_(std::move(job)),
      names_(upper_sorted(std::vector<std::string>(routines.begin(), routines.end()))) {}

RoutineSet::RoutineSet(std::string job, const RoutineSet& base,
                       std::initializer_list<std::string_view> more)
    : job_(std::move(job)) {
    // Works on a copy, so the base set stays unchanged. The joined list is sorted anew, because
    // the added names may fall anywhere.
    std::vector<std::string> all = base.names_;
    all.insert(all.end(), more.begin(), more.end());
    names_ = upper_sorted(std::move(all));
}

// Accepts the name in either case. The binary search relies on names_ having been through
// upper_sorted, as both constructors do.
bool RoutineSet::allows(std::string_view routine) const {
    return std::binary_search(names_.begin(), names_.end(), upper_ascii(routine));
}

// The routines a text read from data may call by default. A name added here becomes callable from
// such texts, so it should belong to a routine that just computes a result from its arguments.
const RoutineSet& pure_routines() {
    static const RoutineSet s(
        "expression",
        {// text
         "LEN", "SUBSTR", "LEFT", "RIGHT", "UPPER", "LOWER", "ALLTRIM", "LTRIM", "RTRIM", "TRIM",
         "PADL", "PADR", "PADC", "STR", "STRZERO", "STRZER", "VAL", "STRTRAN", "AT", "RAT",
         "REPLICATE", "SPACE", "CHR", "ASC", "TRANSFORM", "STUFF", "ISDIGIT", "ISALPHA", "EMPTY",
         "_EMPTY", "_ALLTRIM", "VALTYPE", "DESCEND", "TOKEN", "NUMTOKEN", "CENTR", "E_TRANSFOR",
         // collation and Polish letters
         "_P", "_PL", "_UPPER", "_LOWER", "Z_DUZEJ",
         // numbers
         "ABS", "INT", "ROUND", "MOD", "MAX", "MIN", "SQRT", "E_ROUND", "E_INT", "SIGNUM",
         // dates
         "YEAR", "MONTH", "DAY", "DOW", "CMONTH", "BOM", "EOM", "DTOC", "CTOD", "DTOS", "STOD",
         "E_DOW", "_MIESIAC", "_ROK"});
    return s;
}

// A refused text throws here at compile time, not at the first evaluation.
CompiledPtr compile_limited(std::string_view text, const RoutineSet& may_call) {
    return compile_reused(text, &may_call);
}

// A refusal passes through raise like other compile errors, so the error handler sees it.
Value eval_limited(std::string_view text, const RoutineSet& may_call) {
    return eval_kept(text, &may_call);
}

// Builds an expression whose value is the given text. As the scanner knows no escapes, each double
// quote closes the literal and is added by a call: a"b becomes "a"+CHR(34)+"b". In a limited text
// the set must therefore allow CHR.
std::string text_literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "\"+CHR(34)+\"";
        else
            out += c;
    }
    return out + "\"";
}

BlockPtr compile_block_limited(std::string_view text, const RoutineSet& may_call) {
    return block_of(text, &may_call);
}

// EG_NOFUNC also reports an undefined routine, so the sub code is needed to tell a refusal from a
// name that doesn't exist.
bool refused_in_data(const RuntimeError& e) {
    const auto* x = dynamic_cast<const Error*>(&e);
    return x && x->gen_code() == EG_NOFUNC && x->sub_code() == kRefusedInData;
}

// The block may write to args, as CodeBlock copies its parameters back there.
Value eval_block(const Value& v, std::span<Value> args) {
    if (!v.is_block()) fail(Error(EG_NOMETHOD, "EVAL", "not a code block").with_args({v}));
    return v.block()->eval(args);
}

// Finds the type by evaluating the text for real, with errors turned into codes: "UE" for a text
// that doesn't compile, "U" for a missing variable or alias, "UI" when the type can't be
// determined.
std::string type_of_text(std::string_view text) {
    CompiledPtr c;
    try {
        c = compile_cached(text);
    } catch (const Error&) {
        return "UE";
    }
    // Takes the error block away and marks the probe for as long as the evaluation lasts. Its
    // destructor undoes both, whichever catch below is taken.
    struct Probe {
        // set_error_block returns the former handler, kept for the destructor. With none in place,
        // a handler can't show a message or supply a value for a text that is merely being tested.
        Probe() : handler(set_error_block(Value())) { ++g_probe; }
        ~Probe() {
            --g_probe;
            set_error_block(std::move(handler));
        }
        Value handler;
    } probe;
    try {
        Value v = c->eval();
        return std::string(1, v.valtype());
    } catch (const ProbeStop&) {
        return "UI";
    } catch (const Error& e) {
        // A name that doesn't exist is an answer in itself, "U". Other errors mean that the text
        // is valid but gave no value to take a type from.
        return (e.gen_code() == EG_NOVAR || e.gen_code() == EG_NOALIAS) ? "U" : "UI";
    } catch (const RuntimeError&) {
        return "UI";
    } catch (const BreakSignal&) {
        return "UI";
    }
}

// Registers the routine and also marks it as one that may run while TYPE() evaluates a text.
// Routines entered through register_routine alone stop such an evaluation.
void register_builtin(std::string_view name, Routine fn) {
    builtins().insert(upper_ascii(name));
    register_routine(name, std::move(fn));
}

// Asked by CallNode during a probe. The name is converted to upper case, as it was when stored.
bool is_builtin(std::string_view name) {
    return builtins().count(upper_ascii(name)) != 0;
}

}  // namespace platform::expr
