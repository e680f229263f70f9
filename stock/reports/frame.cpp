// The frame pieces and lines of the printed tables of the stock reports.
#include "stock/reports/frame.h"

#include "platform/toolkit/windows.h"

namespace stock::reports {

Frame frame() {
    if (platform::tk::graphic_frames())
        return {'\xC4', '\xB3', '\xDA', '\xC2', '\xBF', '\xC3',
                '\xC5', '\xB4', '\xC0', '\xC1', '\xD9'};
    return {'-', '|', '/', '-', '\\', '|', '+', '|', '\\', '-', '/'};
}

std::string rule(const Frame& f, const std::vector<int>& widths, char first, char between,
                 char last) {
    std::string s(1, first);
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) s += between;
        s += std::string(static_cast<size_t>(widths[i]), f.h);
    }
    return s + last;
}

std::string row(const Frame& f, const std::vector<std::string>& cells, const std::string& sep) {
    std::string s(1, f.v);
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) s += sep;
        s += cells[i];
    }
    return s + f.v;
}

}  // namespace stock::reports
