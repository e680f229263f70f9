// The VAT-structure window of the edited document: one line per active rate with its net, VAT
// and gross amounts and the totals below, paged six rates at a time. It shows the rate-sum table
// as the last totals computation left it and computes nothing.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

namespace {

constexpr int kPgUp = 18, kPgDn = 3, kEsc = 27;

// The widths 11, 8 and three times 17 must match the rows drawn by wysw_stawki: started in column
// 4, the tees fall in columns 15, 24, 42 and 60, under or over the vertical bars.
std::string line_of(char tee) {
    const char h = static_cast<char>(196);
    return std::string(11, h) + tee + std::string(8, h) + tee + std::string(17, h) + tee +
           std::string(17, h) + tee + std::string(17, h);
}

int active_rates() {
    return suite::liczbaaktptu();
}

// The symbol of the n-th active rate (from 1) in the order of the rate table: a rate that is
// not active is not listed, even where it stands between active ones.
std::string active_symbol(int n) {
    // n goes down on active rates only, because the test of r.active comes first. With the first
    // and third rates active and the second not, n = 2 gives the third. Past the last active rate
    // the symbol is empty.
    for (const suite::VatRate& r : suite::vat_rates())
        if (r.active && --n == 0) return r.symbol;
    return {};
}

}  // namespace

bool wysw_stawki(int wiersz_1, int od_stawki, int do_stawki, const std::string& kol_bold) {
    const std::string v(1, static_cast<char>(179));
    int row = wiersz_1;
    for (int n = od_stawki; n <= do_stawki; ++n, ++row) {
        const Value symbol(active_symbol(n));
        term::devpos(row, 4);
        // The row is written with blank amount cells first and the amounts are then put over them,
        // so a redraw on paging replaces whatever stood there.
        term::devout(padr(suite::getopsptu(symbol), 10) + " " + v + " " +
                     str(suite::getprocptu(symbol), 6, 2) + " " + v + std::string(17, ' ') + v +
                     std::string(17, ' ') + v);
        const double net = suite::getsetptu_get(symbol, 1).value_or(0);
        const double vat = suite::getsetptu_get(symbol, 2).value_or(0);
        term::devpos(row, 26);
        term::devout(tk::fmt_amount(net, 15), kol_bold);
        term::devpos(row, 44);
        term::devout(tk::fmt_amount(vat, 15), kol_bold);
        term::devpos(row, 62);
        term::devout(tk::fmt_amount(net + vat, 15), kol_bold);
    }
    return true;
}

bool daj_st_vat() {
    // The call returns the former colour set, which both ways out must put back.
    const Value colours = term::k_set_zestaw(Value(38));
    const std::string bold = term::k_bold(Value(0), Value(38));
    const int rates = active_rates();
    if (rates == 0) {
        tk::kom3(Value("Brak danych !"), 0, 0, 3);
        term::k_set_zestaw(colours);
        return true;
    }
    double net = 0, vat = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        net = suite::getsetptu_get(Value("ALL"), 1).value_or(0);
        vat = suite::getsetptu_get(Value("ALL"), 2).value_or(0);
    }
    const int page = rates > 6 ? 6 : rates;
    // Counted upwards from the fixed bottom line in row 19, so that the rates always end in row
    // 18. Four rates put the header in row 13, the line in 14 and the rates in 15 to 18.
    const int header = 17 - page;
    const int rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    tk::WindowGuard window(
        tk::_rozwin(2, header - 2, 1, rows - 4, cols - 2, "Struktura stawkowa", Value(38)));
    term::devpos(header, 6);
    term::devout("Stawka        %" + std::string(10, ' ') + "NETTO" + std::string(14, ' ') + "VAT" +
                 std::string(13, ' ') + "BRUTTO");
    term::devpos(header + 1, 4);
    term::devout(line_of(static_cast<char>(194)));
    term::devpos(19, 4);
    term::devout(line_of(static_cast<char>(193)));
    term::devpos(20, 17);
    term::devout("Razem");
    term::devpos(20, 26);
    term::devout(tk::fmt_amount(net, 15) + "   " + tk::fmt_amount(vat, 15) + "   " +
                     tk::fmt_amount(net + vat, 15),
                 bold);
    if (rates > 6) {
        tk::statline("PgUp-strona w go`re`,PgDn-strona w do`l`,Esc-wyjs`cie");
        int first = 1, last = 6, key = 0;
        while (key != kEsc) {
            wysw_stawki(19 - page, first, last, bold);
            key = term::inkey(0);
            if (key == kPgDn) {
                // The end is limited first and the start derived from it, so the last page stays
                // full: with 8 rates, 1-6 is followed by 3-8. A shorter page would leave old rows
                // on the screen.
                last = std::min(last + page, rates);
                first = last - page + 1;
            } else if (key == kPgUp) {
                // The mirror case limits the start at 1, so 3-8 goes back to 1-6. Any key other
                // than the paging keys and Esc just redraws the same page.
                first = std::max(first - page, 1);
                last = first + page - 1;
            }
        }
    } else {
        // Up to six rates fit on one page, so there is no paging and any key closes the window.
        tk::statline("Nacis`nij dowolny klawisz...");
        wysw_stawki(19 - page, 1, page, bold);
        term::inkey(0);
    }
    tk::statline(-1);
    // Closed by hand rather than left to the guard, so the window is gone before the caller's
    // colours return.
    window.close();
    term::k_set_zestaw(colours);
    return true;
}

}  // namespace sales
