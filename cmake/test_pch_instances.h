// Template instances that nearly every test unit made for itself, made once in the tests'
// precompiled header instead (cmake/zel.cmake adds this header to it when the header's inline
// code is compiled once, ZEL_PCH_CODEGEN). An instance the header holds is neither instantiated
// nor compiled again by a unit that uses it: the unit calls the one compiled with the header's
// inline code. The function below is never called; its body only names the instances.
// Only instances whose meaning cannot depend on what a unit declares after the header: the
// value's and the standard containers' members, and GoogleTest's printers and comparisons of
// the built-in types, texts and pointers (a test may give a type of its own a printer of its
// own, so no printer of a class of the program is named here).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <istream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cmake/library_pch_instances.h"
#include "platform/core/value.h"
#include "platform/suite/schema.h"
#include "platform/suite/vat_rates.h"
#include "tests/support/data_folder.h"

namespace zel_pch_instances {

// The value's copies and lists are named by the libraries' header, included above.
inline void name_the_instances(const std::vector<std::string>& texts, std::istream& in,
                               void (&tell)(const std::string&),
                               const platform::suite::TableSchema* schema) {
    // Lists of numbers and texts.
    std::vector<int> numbers{1, 2};
    std::vector<double> amounts{1.0, 2.0};
    std::vector<std::string> names(texts);
    names.push_back(texts.front());
    (void)(names == texts);
    std::vector<platform::suite::VatRateRow> rates;

    // A file read whole into a text.
    std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    // Callbacks.
    std::function<void(const std::string&)> told(tell);

    // The test folders' owners.
    std::unique_ptr<zel_test::FolderCopy> folder;
    folder.reset();
    std::unique_ptr<zel_test::FolderCopy> other(std::move(folder));
    folder = std::move(other);

    // GoogleTest's printers and comparisons of the built-in types, texts and pointers.
    (void)testing::PrintToString(std::size_t{0});
    (void)testing::PrintToString(0u);
    (void)testing::PrintToString(0);
    (void)testing::PrintToString(0L);
    (void)testing::PrintToString(0.0);
    (void)testing::PrintToString(true);
    (void)testing::PrintToString('a');
    (void)testing::PrintToString(nullptr);
    (void)testing::PrintToString(read);
    (void)testing::PrintToString(texts);
    (void)testing::PrintToString(schema);
    (void)testing::internal::CmpHelperEQFailure("", "", 0, 0);
    (void)testing::internal::CmpHelperEQFailure("", "", std::size_t{0}, std::size_t{0});
    (void)testing::internal::CmpHelperEQFailure("", "", std::size_t{0}, 0u);
    (void)testing::internal::CmpHelperEQFailure("", "", 0.0, 0);
    (void)testing::internal::CmpHelperEQFailure("", "", read, read);
    (void)testing::internal::CmpHelperFloatingPointEQ<double>("", "", 0.0, 0.0);
    (void)testing::internal::CmpHelperOpFailure("", "", 0, 0, "");
    (void)testing::internal::CmpHelperOpFailure("", "", std::size_t{0}, std::size_t{0}, "");
    (void)testing::internal::CmpHelperOpFailure("", "", std::size_t{0}, 0u, "");
    (void)testing::internal::CmpHelperOpFailure("", "", schema, nullptr, "");
}

}  // namespace zel_pch_instances
