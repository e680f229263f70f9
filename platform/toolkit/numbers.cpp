// Pictures of amounts, prices and quantities from the settings, and numbers fitted to a column
// (see numbers.h).
#include "platform/toolkit/numbers.h"

#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"

namespace platform::tk {

int quantity_decimals() {
    return std::clamp(static_cast<int>(memvar::num("sp_ilosc", 0)), 0, 5);
}

std::string quantity_picture(std::string_view whole) {
    std::string p(whole);
    if (const int d = quantity_decimals(); d >= 1)
        p += "." + std::string(static_cast<size_t>(d), '9');
    return p;
}

std::string quantity_picture_in(int width) {
    const int d = quantity_decimals();
    const int whole = std::max(1, width - (d >= 1 ? d + 1 : 0));
    std::string w;
    for (int i = 0; i < whole; ++i) w.insert(w.begin(), i % 4 == 3 ? ' ' : '9');
    if (w.front() == ' ') w.front() = '9';
    return quantity_picture(w);
}

std::string amount_picture() {
    return memvar::text("pt_wart_s", "999 999 999 999.99");
}

std::string tax_picture() {
    return memvar::text("pt_podat_s", "999 999 999 999.99");
}

std::string fit_number(double v, std::string_view picture, int width) {
    std::string t = transform(Value(v), picture);
    if (width <= 0) return t;
    const auto w = static_cast<size_t>(width);
    if (t.size() <= w) return std::string(w - t.size(), ' ') + t;
    const size_t cut = t.size() - w;
    if (t.find_first_not_of(' ') < cut) return std::string(w, '*');
    return t.substr(cut);
}

std::string fmt_amount(double v, int width) {
    return fit_number(v, amount_picture(), width);
}

std::string fmt_tax(double v, int width) {
    return fit_number(v, tax_picture(), width);
}

std::string fmt_price(double v, int width) {
    return fit_number(v, kPricePicture, width);
}

std::string fmt_quantity(double v, int width) {
    return fit_number(v, quantity_picture(), width);
}

}  // namespace platform::tk
