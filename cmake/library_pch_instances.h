// Template instances that most units of the program's libraries made for themselves, made once
// in the libraries' precompiled headers instead (cmake/zel.cmake adds this header to them when
// the headers' inline code is compiled once, ZEL_PCH_CODEGEN). An instance a header holds is
// neither instantiated nor compiled again by a unit that uses it: the unit calls the one
// compiled with the header's inline code. The function below is never called; its body only
// names the instances: the value's copies and lists, and the texts' members and lists, which
// mean the same wherever they are used.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/strings.h"
#include "platform/core/value.h"

namespace zel_pch_instances {

inline void name_the_library_instances(const platform::Value& value,
                                       std::vector<platform::Value>& values,
                                       const std::string& text, std::vector<std::string>& texts,
                                       std::vector<unsigned>& numbers,
                                       const std::shared_ptr<platform::Array>& shared) {
    // The value: copies, moves and its lists.
    platform::Value copy(value);
    copy = value;
    platform::Value moved(std::move(copy));
    moved = std::move(copy);
    std::vector<platform::Value> list(values);
    std::vector<platform::Value> listed{value, moved};
    list = listed;
    list.push_back(value);
    list.push_back(std::move(moved));
    list.emplace_back();
    values = std::move(list);
    std::shared_ptr<platform::Array> other(shared);
    other = shared;

    // Texts and their lists.
    std::string joined = "" + text;
    joined = text + "";
    joined = text + text;
    joined += text;
    (void)text.compare("");
    (void)text.find("", 0, 0);
    (void)text.find(' ');
    (void)text.rfind(' ');
    (void)text.substr(0);
    std::string copied(text);
    std::vector<std::string> more(texts);
    std::vector<std::string> listed_texts{text, copied};
    more = listed_texts;
    more.push_back(text);
    more.push_back(std::move(copied));
    more.emplace_back(joined);
    more.emplace_back();
    texts = std::move(more);

    // Lists of record numbers.
    numbers.push_back(1);
    numbers.emplace_back(2u);
}

}  // namespace zel_pch_instances
