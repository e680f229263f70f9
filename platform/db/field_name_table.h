// The fields of a table by name: each name's key in an open-addressed table (a power of two, at
// least twice the names; a slot of index -1 is free), so that a look-up costs no allocation, one
// hash and a compare of two words. Names are compared as their keys are (ASCII case ignored).
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/name_key.h"

namespace platform::db {

class FieldNameTable {
  public:
    // The longest field name a table holds (a descriptor's 11 bytes without their terminator).
    static constexpr size_t kLongest = 11;

    // Empty, with room for `expected` names.
    void reset(size_t expected) {
        size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots_.assign(size, Slot{});
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
        count_ = 0;
    }
    // Adds the name (1 to kLongest characters) as field `index`: -1 when added, else the index
    // of the field of that name already there (which stays).
    int add(std::string_view name, int index) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const NameKey key = make_name_key(name);
        Slot& s = slots_[slot_of(key)];
        if (s.index >= 0) return s.index;
        s = Slot{key, index};
        ++count_;
        return -1;
    }
    // The index of the field of that name (trailing blanks ignored), -1 when there is none.
    int find(std::string_view name) const {
        size_t n = name.size();
        while (n > 0 && name[n - 1] == ' ') --n;
        if (n == 0 || n > kLongest || slots_.empty()) return -1;
        return slots_[slot_of(make_name_key(name.substr(0, n)))].index;
    }

  private:
    struct Slot {
        NameKey key;
        int index = -1;
    };
    std::vector<Slot> slots_;
    unsigned shift_ = 63;  // a key's first slot: the top bits of its hash
    size_t count_ = 0;

    // The slot holding key, or the free one where it would go.
    size_t slot_of(const NameKey& key) const {
        const size_t mask = slots_.size() - 1;
        size_t at = static_cast<size_t>(key.hash() >> shift_);
        while (slots_[at].index >= 0 && !(slots_[at].key == key)) at = (at + 1) & mask;
        return at;
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        const size_t count = count_;
        reset(old.empty() ? 8 : old.size());
        for (const Slot& s : old)
            if (s.index >= 0) slots_[slot_of(s.key)] = s;
        count_ = count;
    }
};

}  // namespace platform::db
