// E-invoice verification QR lines: the closing-section mark "%%QRKody" with the number of lines
// it reserves. Not built yet: the mark reserves no lines and prints nothing.
#include "print/engine/engine.h"

namespace print {

int ileqrlinii(const std::string&) {
    return 0;
}

bool qrlinie(const std::string&, const std::string&, platform::Value&) {
    return true;
}

}  // namespace print
