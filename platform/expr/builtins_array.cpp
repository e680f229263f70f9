// Built-in array functions. Positions are 1-based; a start or count outside the array is
// clipped to it, never read or written past its end.
#include <algorithm>

#include "platform/expr/builtins.h"
#include "platform/expr/ops.h"

namespace platform::expr::builtin {

namespace {

constexpr double kMaxElements = 1 << 22;

// The 0-based range [from, to) that start and count select in an array of n elements.
void range(const Args& a, size_t i_start, size_t i_count, size_t n, const char* fn, size_t& from,
           size_t& to) {
    long long start = int_arg(a, i_start, fn, 1);
    long long count = int_arg(a, i_count, fn, static_cast<int>(std::min<size_t>(n, 2000000000)));
    if (start < 1) start = 1;
    from = std::min<size_t>(static_cast<size_t>(start - 1), n);
    if (count < 0) count = 0;
    to = std::min<size_t>(from + static_cast<size_t>(count), n);
}

Value make_array(const Args& a, size_t dim) {
    double n = num_arg(a, dim, "ARRAY");
    if (n < 0 || n > kMaxElements) arg_error("ARRAY", a);
    Value v = Value::array(static_cast<size_t>(n));
    if (dim + 1 < a.size() && !a.missing(dim + 1))
        for (Value& e : v.arr()) e = make_array(a, dim + 1);
    return v;
}

const Builtin array_("ARRAY", [](Args& a) -> Value {
    double total = 1;
    for (size_t i = 0; i < a.size(); ++i) total *= num_arg(a, i, "ARRAY");
    if (a.size() == 0 || total > kMaxElements) arg_error("ARRAY", a);
    return make_array(a, 0);
});

const Builtin aadd_("AADD", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "AADD");
    if (static_cast<double>(arr.size()) >= kMaxElements) arg_error("AADD", a);
    arr.push_back(a[1]);
    return a[1];
});

const Builtin asize_("ASIZE", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "ASIZE");
    double n = num_arg(a, 1, "ASIZE");
    if (n < 0 || n > kMaxElements) arg_error("ASIZE", a);
    arr.resize(static_cast<size_t>(n));
    return a[0];
});

// ASCAN(array, value or block, start, count): position of the first element equal (=) to the
// value, or for which the block (element, position) is true; 0 when none.
const Builtin ascan_("ASCAN", [](Args& a) -> Value {
    Value keep = a[0];  // the array stays alive while blocks run
    Array& arr = array_arg(a, 0, "ASCAN");
    size_t from, to;
    range(a, 2, 3, arr.size(), "ASCAN", from, to);
    Value what = a[1];
    for (size_t i = from; i < to && i < arr.size(); ++i) {
        if (what.is_block()) {
            Value args[2] = {arr[i], Value(static_cast<long long>(i + 1))};
            Value r = what.block()->eval(args);
            if (r.is_log() && r.log()) return Value(static_cast<long long>(i + 1));
        } else {
            const Value& e = arr[i];
            bool same_kind = (e.is_char() && what.is_char()) || e.type() == what.type();
            if (same_kind && op_eq(e, what)) return Value(static_cast<long long>(i + 1));
        }
    }
    return Value(0);
});

const Builtin acopy_("ACOPY", [](Args& a) -> Value {
    Array src = array_arg(a, 0, "ACOPY");
    Array& dst = array_arg(a, 1, "ACOPY");
    size_t from, to;
    range(a, 2, 3, src.size(), "ACOPY", from, to);
    long long ds = int_arg(a, 4, "ACOPY", 1);
    size_t d = ds < 1 ? 0 : static_cast<size_t>(ds - 1);
    for (size_t i = from; i < to && d < dst.size(); ++i, ++d) dst[d] = src[i];
    return a[1];
});

Value clone(const Value& v, int depth) {
    if (!v.is_array()) return v;
    if (depth > 256) throw Error(EG_COMPLEXITY, "ACLONE", "nesting too deep");
    Value out = Value::array(v.arr().size());
    for (size_t i = 0; i < v.arr().size(); ++i) out.arr()[i] = clone(v.arr()[i], depth + 1);
    return out;
}

const Builtin aclone_("ACLONE", [](Args& a) -> Value {
    if (!a[0].is_array()) return Value();
    return clone(a[0], 0);
});

// AEVAL(array, block, start, count): the block gets each element and its position.
const Builtin aeval_("AEVAL", [](Args& a) -> Value {
    Value keep = a[0];
    Array& arr = array_arg(a, 0, "AEVAL");
    if (!a[1].is_block()) arg_error("AEVAL", a);
    BlockPtr b = a[1].block();
    size_t from, to;
    range(a, 2, 3, arr.size(), "AEVAL", from, to);
    for (size_t i = from; i < to && i < arr.size(); ++i) {
        Value args[2] = {arr[i], Value(static_cast<long long>(i + 1))};
        b->eval(args);
    }
    return keep;
});

// The order ASORT uses without a block: by type, then by value within a type.
bool default_less(const Value& x, const Value& y) {
    bool xc = x.is_char(), yc = y.is_char();
    if (xc && yc) return x.str() < y.str();
    if (xc != yc || x.type() != y.type())
        return static_cast<int>(x.type()) < static_cast<int>(y.type());
    switch (x.type()) {
        case Type::Numeric:
        case Type::Date:
        case Type::Logical:
            return x.compare(y) < 0;
        default:
            return false;
    }
}

// A merge sort that stays within bounds whatever the comparison answers.
template <class Less>
void merge_sort(std::vector<Value>& v, Less less) {
    std::vector<Value> tmp(v.size());
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid) tmp[k++] = v[i++];
            while (j < hi) tmp[k++] = v[j++];
        }
        v.swap(tmp);
    }
}

// ASORT(array, start, count, block): ascending, or by the block (x, y) true when x goes first.
const Builtin asort_("ASORT", [](Args& a) -> Value {
    Value keep = a[0];
    Array& arr = array_arg(a, 0, "ASORT");
    size_t from, to;
    range(a, 1, 2, arr.size(), "ASORT", from, to);
    std::vector<Value> part(arr.begin() + static_cast<long>(from),
                            arr.begin() + static_cast<long>(to));
    if (a[3].is_block()) {
        BlockPtr b = a[3].block();
        merge_sort(part, [&](const Value& x, const Value& y) {
            Value args[2] = {x, y};
            Value r = b->eval(args);
            return r.is_log() && r.log();
        });
    } else {
        merge_sort(part, default_less);
    }
    // The block may have resized the array meanwhile.
    for (size_t i = 0; i < part.size() && from + i < arr.size(); ++i) arr[from + i] = part[i];
    return keep;
});

const Builtin adel_("ADEL", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "ADEL");
    long long pos = int_arg(a, 1, "ADEL", 0);
    if (pos >= 1 && static_cast<size_t>(pos) <= arr.size()) {
        arr.erase(arr.begin() + (pos - 1));
        arr.emplace_back();
    }
    return a[0];
});

const Builtin ains_("AINS", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "AINS");
    long long pos = int_arg(a, 1, "AINS", 0);
    if (pos >= 1 && static_cast<size_t>(pos) <= arr.size()) {
        arr.pop_back();
        arr.insert(arr.begin() + (pos - 1), Value());
    }
    return a[0];
});

const Builtin afill_("AFILL", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "AFILL");
    size_t from, to;
    range(a, 2, 3, arr.size(), "AFILL", from, to);
    for (size_t i = from; i < to; ++i) arr[i] = a[1];
    return a[0];
});

const Builtin atail_("ATAIL", [](Args& a) -> Value {
    Array& arr = array_arg(a, 0, "ATAIL");
    return arr.empty() ? Value() : arr.back();
});

}  // namespace

}  // namespace platform::expr::builtin
