// Record arrays and exact array search; see records.h.
#include "platform/core/records.h"

#include "platform/core/strings.h"

namespace platform {
namespace {

bool same_name(std::string_view a, std::string_view b) {
    return upper_ascii(rtrim(alltrim(a))) == upper_ascii(rtrim(alltrim(b)));
}

// The {name, value} pair of a record array holding field, or nullptr.
Array* find_item(const Value& record, std::string_view field) {
    if (!record.is_array()) return nullptr;
    for (Value& item : record.arr()) {
        // Elements that are not arrays of at least two are skipped, so callers may read [1] of the
        // result unchecked.
        if (!item.is_array() || item.arr().size() < 2) continue;
        const Value& name = item.arr()[0];
        // The first match wins, and the pointer leads into the record itself: the write m_ascan
        // makes through it changes the record.
        if (name.is_char() && same_name(name.str(), field)) return &item.arr();
    }
    return nullptr;
}

bool exactly_equal(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        // Character and memo are one kind of value.
        if (!(a.is_char() && b.is_char())) return false;
    }
    // Identity counts here, not contents: two separate arrays both holding {1, 2} do not match.
    if (a.is_array() || a.is_block() || a.is_object()) return a.same_instance(b);
    if (a.is_nil()) return true;
    return a.exact_equal(b);
}

}  // namespace

size_t ascan_exact(const Value& array, const Value& test, size_t start) {
    if (!array.is_array()) return 0;
    Array& items = array.arr();
    // Positions are 1-based, so 0 is taken as 1; a start past the end skips the loop and gives 0.
    if (start < 1) start = 1;
    for (size_t i = start; i <= items.size(); ++i) {
        if (test.is_block()) {
            // The block gets a copy, so assigning to its parameter does not replace the element; a
            // non-logical result counts as no match.
            Value arg = items[i - 1];
            Value r = test.block()->eval(std::span<Value>(&arg, 1));
            if (r.is_log() && r.log()) return i;
        } else if (exactly_equal(items[i - 1], test)) {
            return i;
        }
    }
    return 0;
}

Value a_daj_dana(const Value& record, std::string_view field, Value* value, std::string* error) {
    Array* item = find_item(record, field);
    if (!item) {
        // value is left untouched here, and a successful lookup does not clear error.
        if (error) *error = "Brak pola " + upper_ascii(alltrim(field));
        return Value();
    }
    if (value) *value = (*item)[1];
    return (*item)[1];
}

bool m_ascan(Value& record, std::string_view field, const Value& templ, const Value& value) {
    Array* item = find_item(record, field);
    if (!item) return false;
    (*item)[1] = value.is_nil() ? templ : value;
    return true;
}

}  // namespace platform
