// A work-area stand-in for the expression tests: areas with an alias and named fields.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "platform/expr/data_env.h"

namespace zel_test {

struct FakeArea {
    std::string alias;
    uint64_t stamp = 1;
    std::vector<std::pair<std::string, platform::Value>> fields;
};

class FakeEnv : public platform::expr::DataEnvironment {
  public:
    std::vector<FakeArea> areas;  // area n is areas[n - 1]
    int current = 0;
    int field_index_calls = 0;

    static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) !=
                std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    int open(std::string alias, std::vector<std::pair<std::string, platform::Value>> fields) {
        areas.push_back(FakeArea{std::move(alias), platform::expr::next_area_stamp(), std::move(fields)});
        return static_cast<int>(areas.size());
    }
    platform::Value& field(int area, std::string_view name) {
        for (auto& f : areas[area - 1].fields)
            if (same(f.first, name)) return f.second;
        throw std::runtime_error("no field");
    }

    int current_area() const override { return current; }
    void select_area(int area) override { current = area; }
    int area_of_alias(std::string_view alias) const override {
        for (size_t i = 0; i < areas.size(); ++i)
            if (same(areas[i].alias, alias)) return static_cast<int>(i + 1);
        return 0;
    }
    uint64_t area_stamp(int area) const override {
        return area >= 1 && area <= static_cast<int>(areas.size()) ? areas[area - 1].stamp : 0;
    }
    int field_index(int area, std::string_view name) const override {
        ++const_cast<FakeEnv*>(this)->field_index_calls;
        if (area < 1 || area > static_cast<int>(areas.size())) return -1;
        const auto& f = areas[area - 1].fields;
        for (size_t i = 0; i < f.size(); ++i)
            if (same(f[i].first, name)) return static_cast<int>(i);
        return -1;
    }
    platform::Value field_get(int area, int index) override {
        return areas[area - 1].fields[index].second;
    }
    void field_put(int area, int index, const platform::Value& v) override {
        areas[area - 1].fields[index].second = v;
    }
    // Reopens an area with another layout (a new stamp).
    void reopen(int area, std::vector<std::pair<std::string, platform::Value>> fields) {
        areas[area - 1].fields = std::move(fields);
        areas[area - 1].stamp = platform::expr::next_area_stamp();
    }
};

}  // namespace zel_test
