// Small helpers shared by the sales services' own files (not for other areas).
#pragma once

#include <string>
#include <string_view>

namespace platform::db {
class WorkArea;
}

namespace sales::services_detail {

// The open work area of an alias; a RuntimeError naming the table when it is not open.
platform::db::WorkArea& open_area(std::string_view alias);
// p_przds + p_zkld: the leading part of the keys of the branch's documents.
std::string branch_key();

}  // namespace sales::services_detail
