// The field checks of the goods card's tax and sale-price fields (the lump-sum rate has its own
// file, lump_sum_rate.cpp): the VAT rate (OK_ST_VAT), the PKWiU number (OK_PKWIU), the gross-or-net
// flag of the sale prices (WHEN_CZY_BR, OK_CZY_BR, which can convert the stored prices) and
// the other form of each sale price shown under it (SAY_CEN2_S).
//
// The price area lies at fixed rows from the bottom of the screen: the minimum price at
// _DefRows - 10, the prices as stored at - 9 and in the other form at - 8.
#include <vector>

#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

constexpr const char* kPricePicture = "9 999 999 999.99";
const int kPriceCols[3] = {14, 35, 57};

// The label of the row of the prices' other form: the net form under gross prices.
void say_other_label(bool gross) {
    term::put_text(def_rows() - 8, 4,
                   std::string(gross ? "NETTO " : "BRUTTO") + "  1:", term::pair_attr(38, 1));
}

// The other form of all three prices and the label of their row.
void say_other_forms(const double prices[3], bool gross, const Value& vat) {
    for (int i = 0; i < 3; ++i) say_cen2_s(i + 1, prices[i], gross, vat);
}

}  // namespace

bool ok_st_vat(Value& _vat, bool edycja_mat, double nCSp1, double nCSp2, double nCSp3, bool lBrutto,
               const Value& WyswIlCeny) {
    const bool show = !WyswIlCeny.is_log() || WyswIlCeny.log();
    if (!suite::dobry_vat(_vat, edycja_mat, Value())) return false;
    if (show) {
        say_cen2_s(1, nCSp1, lBrutto, _vat);
        say_cen2_s(2, nCSp2, lBrutto, _vat);
        say_cen2_s(3, nCSp3, lBrutto, _vat);
    }
    return true;
}

bool ok_pkwiu(const Value& get_sww, const Value& cSymbVat) {
    const int k = static_cast<int>(memvar::num("sp_pkwiu_k", 1));
    const std::string vat = cSymbVat.as_str();
    const bool basic = contains(vat, "C_A_S");
    if (!platform::suite::classified_by_pkwiu() || k <= 1 || basic ||
        !alltrim(get_sww.as_str()).empty())
        return true;
    const Value lines = Value::array(Array{Value("Dla stawki innej nix` podstawowa"),
                                           Value("powinien byc` wprowadzony numer PKWiU!")});
    if (k == 3) {
        tk::kom3(lines, 0, 0, 3);
        return false;
    }
    return tk::decyzja(false, Value("Czy mimo to chcesz pole PKWiU pozostawic` puste?"), 0, 0,
                       lines);
}

bool when_czy_br(const Value& czy_br) {
    if (tk::GetPtr g = tk::getactive()) g->cargo = czy_br;
    return true;
}

bool ok_czy_br(const Value& czy_br, Value& _cena1, Value& _cena2, Value& _cena3, Value& _csp_min,
               const Value& st_vat) {
    tk::GetPtr g = tk::getactive();
    const Value before = g ? g->cargo : Value();
    const std::string now = czy_br.as_str();
    Value* prices[3] = {&_cena1, &_cena2, &_cena3};
    if (before.as_str() == now) return true;
    const bool gross = upper_ascii(now) == "TAK";
    if (_cena1.as_num() == 0 && _cena2.as_num() == 0 && _cena3.as_num() == 0) {
        const double zero[3] = {0, 0, 0};
        say_other_forms(zero, gross, st_vat);
        return true;
    }
    const int choice = tk::_alert(
        Value("Sposo`b dzial`ania:"),
        Value::array(
            Array{Value(" Przeliczyc` "), Value(" Nie przeliczac` "), Value(" Rezygnacja ")}),
        1, Value(),
        Value::array(Array{
            Value("Zmieniono parametr dotycza`cy sposobu"),
            Value("przechowywania cen sprzedax`y dla towaru."),
            Value(std::string("Ceny moga` byc` przeliczone na ") + (gross ? "BRUTTO" : "NETTO"))}));
    if (choice == 0 || choice == 3) {
        if (g) {
            g->var_put(before);
            g->update_buffer();
        }
        return true;
    }
    const int rows = def_rows();
    const uint8_t stored = term::pair_attr(38, 5);
    if (choice == 1) {
        const char* kind = gross ? "b" : "n";
        for (Value* p : prices)
            *p = Value(documents::csp_obl(p->as_num(), Value(kind), st_vat, Value(!gross)), 13, 2);
        _csp_min =
            Value(documents::csp_obl(_csp_min.as_num(), Value(kind), st_vat, Value(!gross)), 13, 2);
        term::put_text(rows - 10, 38, transform(_csp_min, kPricePicture), stored);
        for (int i = 0; i < 3; ++i)
            term::put_text(rows - 9, kPriceCols[i], transform(*prices[i], kPricePicture), stored);
    }
    const double p[3] = {_cena1.as_num(), _cena2.as_num(), _cena3.as_num()};
    say_other_forms(p, gross, st_vat);
    return true;
}

bool say_cen2_s(int nKtoraCsp, double nCena, bool lBrutto, const Value& st_vat) {
    if (nCena < 0) return false;
    const double other = lBrutto ? documents::csp_obl(nCena, Value("n"), st_vat, Value(true))
                                 : documents::csp_obl(nCena, Value("b"), st_vat, Value(false));
    if (nKtoraCsp >= 1 && nKtoraCsp <= 3) {
        term::put_text(def_rows() - 8, kPriceCols[nKtoraCsp - 1],
                       transform(Value(other, 13, 2), kPricePicture), term::pair_attr(38, 2));
        // The label follows the form of the value beside it.
        say_other_label(lBrutto);
    }
    return true;
}

namespace {

const expr::Registrar reg_when_czy_br("WHEN_CZY_BR",
                                      [](expr::Args& a) { return Value(when_czy_br(a[0])); });
const expr::Registrar reg_ok_pkwiu("OK_PKWIU",
                                   [](expr::Args& a) { return Value(ok_pkwiu(a[0], a[1])); });

}  // namespace

}  // namespace goods
