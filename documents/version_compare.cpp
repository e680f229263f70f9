// POR_STR: left-padding both texts to one length makes "9.1" compare below "26.04", as the
// numbers they stand for do.
#include "documents/version_compare.h"

#include <algorithm>
#include <string>

#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace exchange {

// A blank sorts below digits and letters, so after padding the shorter text counts as the smaller
// one. An empty text becomes all blanks: it equals another empty one and is below any other.
bool por_str(std::string_view ciag1, std::string_view ciag2, std::string_view operacja) {
    std::string a = platform::alltrim(ciag1), b = platform::alltrim(ciag2);
    const size_t n = std::max(a.size(), b.size());
    a.insert(0, n - a.size(), ' ');
    b.insert(0, n - b.size(), ' ');
    // One comparison serves every operator: negative, zero or positive as the first text is below,
    // equal to or above the second.
    const int c = a.compare(b);
    const std::string op = platform::alltrim(operacja);
    if (op == "<") return c < 0;
    if (op == "<=") return c <= 0;
    if (op == ">") return c > 0;
    if (op == ">=") return c >= 0;
    if (op == "=" || op == "==") return c == 0;
    if (op == "!=" || op == "<>" || op == "#") return c != 0;
    return false;
}

namespace {

const platform::expr::Registrar reg_por_str("POR_STR", [](platform::expr::Args& a) {
    return platform::Value(por_str(a[0].as_str(), a[1].as_str(), a[2].as_str()));
});

}  // namespace

}  // namespace exchange
