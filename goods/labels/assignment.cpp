// The field assignment of a label as ETIKIETY keeps it: `parametry`, 99 cells of the field
// number in two characters and the divider "|"; `doddane`, 10 cells of the additional-data
// definition's number in four characters (or "brak") and the divider.
#include <string>
#include <vector>

#include "goods/labels/labels.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

namespace goods::label_print {
namespace {

constexpr size_t kParamWidth = 297;
constexpr size_t kDodWidth = 50;

// The text made exactly width characters long, padded with blanks or cut; in place, so that the
// caller returns its own string.
void fit(std::string& s, size_t width) {
    if (s.size() > width)
        s.erase(width);
    else
        s.append(width - s.size(), ' ');
}

}  // namespace

std::string eti_konw_param(const std::vector<int>& fields) {
    std::string out;
    for (int f : fields) out += platform::padl(std::to_string(f), 2) + "|";
    fit(out, kParamWidth);
    return out;
}

std::vector<int> eti_konw_param(const std::string& parametry) {
    std::vector<int> out(kParameters, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t at = 3 * i;
        if (at >= parametry.size()) break;
        out[i] = static_cast<int>(platform::val(parametry.substr(at, 2)));
    }
    return out;
}

std::string eti_konw_dod(const std::vector<std::string>& slots) {
    std::string out;
    for (const std::string& s : slots) {
        const std::string t = platform::alltrim(s);
        if (t == "brak" || platform::val(t) == 0)
            out += "brak|";
        else
            out += platform::padl(t, 4).substr(0, 4) + "|";
    }
    fit(out, kDodWidth);
    return out;
}

std::vector<std::string> eti_konw_dod(const std::string& doddane) {
    std::vector<std::string> out(kSlots, "brak");
    for (size_t s = 0; s < out.size(); ++s) {
        const std::string cell = 5 * s < doddane.size() ? doddane.substr(5 * s, 4) : std::string();
        if (!platform::alltrim(cell).empty()) out[s] = cell;
    }
    return out;
}

}  // namespace goods::label_print
