// Captions; see caption.h.
#include "platform/text/caption.h"

#include "platform/text/polish.h"

namespace platform::text {

std::string z_duzej(std::string_view text) {
    if (text.empty()) return {};
    // The cut after one byte presumes single-byte text; UTF-8 would split a Polish letter.
    return _upper(text.substr(0, 1)) + _lower(text.substr(1));
}

}  // namespace platform::text
