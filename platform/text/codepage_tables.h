// Byte -> Unicode tables of the single-byte code pages (generated into codepage_tables.cpp).
#pragma once

namespace platform::text::tables {

extern const char16_t kMazovia[256];
extern const char16_t kCp852[256];
extern const char16_t kIso88592[256];
extern const char16_t kCp1250[256];

}  // namespace platform::text::tables
