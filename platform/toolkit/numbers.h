// How the program shows amounts, prices and quantities: one place that builds their pictures
// from the settings and formats a number into a column of a given width.
//
// Amounts (values and totals) take the public value picture `pt_wart_s`, taxes `pt_podat_s`
// (both set at start-up, blanks between thousands); unit prices "9 999 999 999.99";
// quantities a whole part followed, when the parameter `sp_ilosc` is 1 or more, by "." and
// `sp_ilosc` nines. A formatted number is right-aligned in its width: the picture's unused
// leading positions are dropped, and a number that does not fit gives asterisks, never a cut
// figure.
#pragma once

#include <string>
#include <string_view>

namespace platform::tk {

// The quantity picture: `whole` ("9 999 999", "99999999" ...) with `sp_ilosc` decimals.
std::string quantity_picture(std::string_view whole = "9 999 999");
// The quantity picture whose whole part fills `width` columns with the decimals (a field or
// column of a fixed width, whatever `sp_ilosc` is).
std::string quantity_picture_in(int width);
// The decimals of quantities (`sp_ilosc`, 0 to 5).
int quantity_decimals();
// The value picture (`pt_wart_s`) and the tax picture (`pt_podat_s`).
std::string amount_picture();
std::string tax_picture();
// The unit-price picture.
inline constexpr const char* kPricePicture = "9 999 999 999.99";

// A number under a picture, right-aligned in `width` columns (0 keeps the picture's width).
std::string fit_number(double v, std::string_view picture, int width = 0);
// An amount, a tax amount, a unit price and a quantity in `width` columns.
std::string fmt_amount(double v, int width = 0);
std::string fmt_tax(double v, int width = 0);
std::string fmt_price(double v, int width = 0);
std::string fmt_quantity(double v, int width = 0);

}  // namespace platform::tk
