// A map from short texts to small facts, for what a report keeps over its run: a document's
// header by its branch and reference, a goods card's place by its goods code and warehouse. Keys
// of up to 16 bytes lie with their facts in one flat array found by their hash, so that a
// look-up costs about one cache line where a node map costs a bucket, a node and its key apart
// (a report over a large folder looks up once per document item): the facts kept so should be
// a few bytes. A longer key goes to a node map of its own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/large_block.h"

namespace stock {

// The tables of a report (and their items) in huge pages: a table of some megabytes looked up at
// random otherwise misses the processor's cache of page translations at nearly every look-up
// (a report looks up once per document item).
template <class T>
using LargeTableAllocator = platform::LargeBlockAllocator<T>;

template <class V>
class ShortKeyMap {
  public:
    // The facts kept under the key; nullptr when none are. Valid until the next put.
    const V* find(std::string_view key) const {
        if (key.size() > kShort) {
            auto it = long_.find(std::string(key));
            return it == long_.end() ? nullptr : &it->second;
        }
        if (slots_.empty()) return nullptr;
        const Packed k = pack(key);
        for (size_t i = k.hash & mask(); slots_[i].len != kEmpty; i = (i + 1) & mask())
            if (slots_[i].same(k)) return &slots_[i].value;
        return nullptr;
    }
    // Asks the processor for the slot the key's look-up starts at, ahead of the look-up (a
    // hint: nothing is read).
    void prefetch(std::string_view key) const {
        if (key.size() > kShort || slots_.empty()) return;
        __builtin_prefetch(&slots_[pack(key).hash & mask()]);
    }
    // Keeps the facts under a key that has none yet (one look for both); false, and nothing
    // kept, when the key has facts.
    bool put_new(std::string_view key, V value) {
        if (key.size() > kShort) return long_.try_emplace(std::string(key), std::move(value)).second;
        if ((count_ + 1) * 10 > slots_.size() * 7) grow(slots_.empty() ? 1024 : slots_.size() * 2);
        const Packed k = pack(key);
        size_t i = k.hash & mask();
        for (; slots_[i].len != kEmpty; i = (i + 1) & mask())
            if (slots_[i].same(k)) return false;
        slots_[i].set(k, std::move(value));
        ++count_;
        return true;
    }
    // Keeps the facts under the key, in place of any kept before.
    void put(std::string_view key, V value) {
        if (key.size() > kShort) {
            long_[std::string(key)] = std::move(value);
            return;
        }
        if ((count_ + 1) * 10 > slots_.size() * 7) grow(slots_.empty() ? 1024 : slots_.size() * 2);
        const Packed k = pack(key);
        size_t i = k.hash & mask();
        for (; slots_[i].len != kEmpty; i = (i + 1) & mask())
            if (slots_[i].same(k)) {
                slots_[i].value = std::move(value);
                return;
            }
        slots_[i].set(k, std::move(value));
        ++count_;
    }
    // Room for n keys of up to 16 bytes in all, so that putting them does not grow the map.
    void reserve(size_t n) {
        size_t slots = slots_.empty() ? 1024 : slots_.size();
        while (n * 10 > slots * 7) slots *= 2;
        if (slots > slots_.size()) grow(slots);
    }
    size_t size() const { return count_ + long_.size(); }
    // Empties the map and gives its memory back.
    void clear() {
        decltype(slots_)().swap(slots_);
        count_ = 0;
        decltype(long_)().swap(long_);
    }

  private:
    static constexpr size_t kShort = 16;
    static constexpr uint8_t kEmpty = 0xFF;
    struct Packed {
        uint64_t a = 0, b = 0;
        uint8_t len = 0;
        size_t hash = 0;
    };
    struct Slot {
        uint64_t a = 0, b = 0;
        V value{};
        uint8_t len = kEmpty;
        bool same(const Packed& k) const { return len == k.len && a == k.a && b == k.b; }
        void set(const Packed& k, V v) {
            a = k.a;
            b = k.b;
            len = k.len;
            value = std::move(v);
        }
    };
    static Packed pack(std::string_view key) {
        Packed k;
        // The lengths the reports' keys have (a goods code and warehouse, two numbers) copied
        // at a fixed length, the others through a room padded with zeros: the same a and b either way.
        if (key.size() == kShort) {
            std::memcpy(&k.a, key.data(), 8);
            std::memcpy(&k.b, key.data() + 8, 8);
        } else if (key.size() == 8) {
            std::memcpy(&k.a, key.data(), 8);
        } else {
            char bytes[kShort] = {};
            std::memcpy(bytes, key.data(), key.size());
            std::memcpy(&k.a, bytes, 8);
            std::memcpy(&k.b, bytes + 8, 8);
        }
        k.len = static_cast<uint8_t>(key.size());
        uint64_t h = (k.a ^ (uint64_t{k.len} << 56)) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ k.b) * 0xBF58476D1CE4E5B9ull;
        k.hash = static_cast<size_t>(h ^ (h >> 32));
        return k;
    }
    size_t mask() const { return slots_.size() - 1; }
    void grow(size_t slots) {
        std::vector<Slot, LargeTableAllocator<Slot>> old;
        old.swap(slots_);
        // Every slot is written at once: the pages are made by a few threads first.
        slots_.reserve(slots);
        platform::large_block_populate(slots_.data(), slots * sizeof(Slot));
        slots_.resize(slots);
        for (Slot& s : old) {
            if (s.len == kEmpty) continue;
            char bytes[kShort];
            std::memcpy(bytes, &s.a, 8);
            std::memcpy(bytes + 8, &s.b, 8);
            const Packed k = pack(std::string_view(bytes, s.len));
            size_t i = k.hash & mask();
            while (slots_[i].len != kEmpty) i = (i + 1) & mask();
            slots_[i].set(k, std::move(s.value));
        }
    }
    std::vector<Slot, LargeTableAllocator<Slot>> slots_;
    size_t count_ = 0;
    std::unordered_map<std::string, V> long_;
};

// The places of a report's rows by their owner (a customer) and the row's number within the
// report (a goods row): an owner's first rows in a short list of its own, which the items of
// one document find in the processor's cache, the rest in a map by both numbers.
class RowsByOwner {
  public:
    explicit RowsByOwner(size_t owners) : lists_(owners) {}
    // The place kept for the owner's row id; none kept, `place` is kept for it and added is set.
    uint32_t find_or_keep(uint32_t owner, uint32_t id, uint32_t place, bool& added) {
        added = false;
        std::vector<std::pair<uint32_t, uint32_t>>& list = lists_[owner];
        for (const auto& [row, at] : list)
            if (row == id) return at;
        const uint64_t both = uint64_t{owner} << 32 | id;
        const std::string_view key(reinterpret_cast<const char*>(&both), sizeof both);
        if (list.size() >= kShortList) {
            if (const uint32_t* at = rest_.find(key)) return *at;
            rest_.put(key, place);
        } else {
            list.emplace_back(id, place);
        }
        added = true;
        return place;
    }

    // Asks the processor for the owner's short list, ahead of a find_or_keep (a hint).
    void prefetch(uint32_t owner) const {
        const auto& list = lists_[owner];
        __builtin_prefetch(list.data());
    }

  private:
    static constexpr size_t kShortList = 32;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lists_;
    ShortKeyMap<uint32_t> rest_;
};

}  // namespace stock
