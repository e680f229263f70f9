// Captions made from stored texts.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// Z_DUZEJ(cText): the text with its first letter in capitals and the others in small letters
// (Polish letters included), e.g. a column caption from a field name.
std::string z_duzej(std::string_view text);

}  // namespace platform::text
