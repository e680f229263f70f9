// Writing a row of differently coloured text pieces, as the receipt screens show their
// summaries.
#include "fiscal/fiscal.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"

using namespace platform;

namespace fiscal {

void multisay(int row, int col, const Value& pieces) {
    if (!pieces.is_array()) return;
    for (const Value& piece : pieces.arr()) {
        if (!piece.is_array() || piece.arr().empty()) continue;
        const std::string text = text::_p(piece.arr()[0].as_str());
        const std::string colour = piece.arr().size() > 1 ? piece.arr()[1].as_str() : std::string();
        term::devpos(row, col);
        term::devout(text, colour);
        col += static_cast<int>(text.size());
    }
}

}  // namespace fiscal
