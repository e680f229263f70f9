// The purchase price of a collected item that came without one: the operator types it or picks
// a price kind from the goods' list (individual, last, means, highest and lowest purchase price,
// sales prices, and for a stocktaking the FIFO kind). A kind picked and applied to all goes on
// pricing the following items of the run without a window.
#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::collectors {
namespace {

// The result is 19 characters wide: the 17 of the picture and a blank on each side. daj_tab_cen
// fills the individual row with 19 blanks so that the rows end in the same column.
std::string price_column(double v) {
    return " " + transform(Value(v), "99 999 999 999.99") + " ";
}

// KL_CENA_ZAK: the price field's list of kinds, the picked kind's value put into the field.
bool kl_cena_zak(tk::Get& g, const std::vector<double>& wartosci,
                 const std::vector<std::string>& linie, int& nKtoraCena) {
    // nKtoraCena counts the list's rows from 1, so a kind n has its value in wartosci[n - 1]. A
    // remembered number outside 2 to n opens the list on its first row. Leaving without a pick
    // changes neither the field nor the number, and the field is entered all the same.
    const int n = static_cast<int>(linie.size());
    const int picked = price_kind_menu(linie, nKtoraCena >= 2 && nKtoraCena <= n ? nKtoraCena : 1);
    if (picked > 0) {
        g.var_put(Value(wartosci[static_cast<size_t>(picked - 1)]));
        g.update_buffer();
        nKtoraCena = picked;
        // Row 10 is the FIFO kind, whose value is 0 and needs no typing. The pushed Enter confirms
        // the field at once, which brings ok_cena with its question.
        if (picked == 10) term::push_key(term::K_ENTER);
    }
    return true;
}

// OK_CENA: a negative price refused; a picked kind may be applied to all the items.
bool ok_cena(tk::Get& g, const std::vector<std::string>& linie, int& nKtoraCena) {
    // A zero passes here; it is the loop in kl_wyb_cene that brings the operator back to the field
    // for it.
    const double cena = g.var_get().as_num();
    if (cena < 0) {
        tk::kom3(Value("Cena musi byc` wie`ksza od ZERA !"), 0, 0, 3);
        return false;
    }
    const int n = static_cast<int>(linie.size());
    if (nKtoraCena >= 2 && nKtoraCena <= n) {
        // The first 23 characters of a row are its padded label; the separator and the price after
        // them stay out of the question.
        const std::string kind = alltrim(linie[static_cast<size_t>(nKtoraCena - 1)].substr(0, 23));
        const bool all =
            tk::decyzja(false, Value("Chcesz wyliczenia tej ceny dla wszystkich pozycji? "), 0, 0,
                        Value::array({Value("Wybrano rodzaj ceny: \"" + kind + "\""),
                                      Value("Ta cena mox`e byc` automatycznie wyliczona dla"),
                                      Value("wszystkich pozycji s`cia`ganych z kolektora,"),
                                      Value("dla kto`rych cena jest ro`wna ZERO !")}));
        if (!all) {
            // Refused for all, kinds 2 to 9 fall back to 1, so the next item is asked about again.
            // 10 has to stay, since it is what ends the loop in kl_wyb_cene with the price still
            // 0.
            if (nKtoraCena != 10) nKtoraCena = 1;
        } else if (nKtoraCena == 10) {
            // 11 marks FIFO for the whole run: unlike 10, it is not reset when kl_wyb_cene starts
            // on the next item.
            nKtoraCena = 11;
        }
    } else {
        nKtoraCena = 1;
    }
    return true;
}

}  // namespace

int price_kind_menu(const std::vector<std::string>& linie, int current) {
    tk::MenuOptions o;
    o.top = 3;
    o.left = 19;
    o.title = " Ceny towaru (kryterium/koszt)";
    o.current = current;
    return tk::menu(linie, o);
}

}  // namespace devices::collectors

namespace devices {

// The order is a contract: entry i is the label of the price akolceny returns at index i, and i +
// 1 is the number kept in nKtoraCena. Moving an entry would put a label beside another price.
const std::array<const char*, 9>& kl_rodzaje_cen() {
    static const std::array<const char*, 9> kinds = {" Cena zerowa",
                                                     " Ostatnia cena zakupu",
                                                     " S`r. arytm. cen zakupu",
                                                     " S`r. wax`ona cen zakupu",
                                                     " Maksymalna cena zakupu",
                                                     " Minimalna cena zakupu",
                                                     " Cena sprzedax`y 1",
                                                     " Cena sprzedax`y 2",
                                                     " Cena sprzedax`y 3"};
    return kinds;
}

}  // namespace devices

namespace devices::collectors {

// Fills wartosci in step with the returned rows: row n of the menu has its value at n - 1. With
// indywidualna the first row gets another label and a blank price column, while its value stays in
// wartosci, so picking it still puts that value into the field.
std::vector<std::string> daj_tab_cen(const std::string& material, double mag, bool indywidualna,
                                     std::vector<double>& wartosci, const Value& brutto,
                                     bool fifo) {
    const std::array<double, 9> ceny = akolceny(material, mag, brutto);
    wartosci.assign(ceny.begin(), ceny.end());
    std::vector<std::string> linie;
    for (size_t i = 0; i < 9; ++i) {
        const std::string text =
            i == 0 && indywidualna ? " Cena indywidualna" : kl_rodzaje_cen()[i];
        linie.push_back(padr(text::_p(text), 23) + " " + char(179) + " " +
                        (i == 0 && indywidualna ? std::string(19, ' ') : price_column(ceny[i])));
    }
    // Appended after the nine kinds, FIFO is row 10, the number the callers test for. Its 0 keeps
    // the two lists equally long.
    if (fifo) {
        wartosci.push_back(0);
        linie.push_back(padr(" Ceny wg FIFO", 23) + " " + char(179) + " " + price_column(0));
    }
    return linie;
}

double kl_wyb_cene(const std::string& material, double mag, const std::string& nazwa,
                   const std::string& kod, int& nKtoraCena, bool lFIFO) {
    std::vector<double> wartosci;
    const std::vector<std::string> linie =
        daj_tab_cen(material, mag, true, wartosci, Value(false), lFIFO);
    // 10 was FIFO for the previous item alone, so it must not carry over to this one.
    if (nKtoraCena == 10) nKtoraCena = 1;
    const int ile = static_cast<int>(wartosci.size());
    // A remembered kind from 2 to 9 saves the question only if this item has a price of that kind.
    // With kind 4, a wartosci[3] of 12.50 is returned straight away, while a 0 there opens the
    // window with the menu standing on row 4.
    const bool ask = nKtoraCena < 2 || nKtoraCena > ile ||
                     (nKtoraCena < 10 && wartosci[static_cast<size_t>(nKtoraCena - 1)] <= 0);
    if (!ask) return nKtoraCena == 11 ? 0 : wartosci[static_cast<size_t>(nKtoraCena - 1)];
    Value cena(0.0);
    const Value colours = term::k_set_zestaw(Value(38));
    // Declared before the window guard, so it is destroyed after it: the window closes first, then
    // the caller's colours return.
    struct Colours {
        Value set;
        ~Colours() { term::k_set_zestaw(set); }
    } back{colours};
    tk::WindowGuard win(
        tk::_rozwin(-2, 13, 10, 18, 70, "Wprowadz` cene` zakupu towaru", Value(38)));
    const uint8_t norm = term::pair_attr(38, 1);
    const std::string bold = term::k_bold(Value(0));
    // Returns the column just after the value, so the next label can follow a text of any length.
    // "Towar: " at column 12 with a code of 5 characters gives 24, and the warehouse label starts
    // at 26.
    auto say = [&](int row, int col, const std::string& label, const std::string& value) {
        term::put_text(row, col, label, norm);
        term::devpos(row, col + static_cast<int>(label.size()));
        term::devout(value, bold);
        return col + static_cast<int>(label.size() + value.size());
    };
    const int after_code = say(15, 12, "Towar: ", text::_p(material));
    say(15, after_code + 2, "Magazyn: ", str(mag, 3));
    say(16, 12, "Nazwa: ", text::_p(nazwa));
    const int after_kod = say(17, 12, "Kod: ", text::_p(kod));
    const std::string label = "Cena: ";
    term::put_text(17, after_kod + 2, label, norm);
    const int field_col = after_kod + 2 + static_cast<int>(label.size());
    // A price of 0 is accepted only with a FIFO kind; otherwise the field comes back, and its when
    // block shows the list of kinds again. The get list is built anew on each pass over the same
    // cena.
    while (cena.as_num() == 0 && nKtoraCena != 10 && nKtoraCena != 11) {
        tk::GetList fields{tk::Get::ref(17, field_col, cena, "_cena", "9999999999.99")};
        fields[0]->when([&](tk::Get& g) { return kl_cena_zak(g, wartosci, linie, nKtoraCena); });
        fields[0]->valid([&](tk::Get& g) { return ok_cena(g, linie, nKtoraCena); });
        tk::readmodal(fields);
    }
    return cena.as_num();
}

}  // namespace devices::collectors
