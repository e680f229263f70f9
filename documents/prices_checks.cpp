/*
 * Compares the discounted sale price of a sales line with two limits: the highest purchase price,
 * gathered from stock batches and the document's own items, and the minimum sale price on the
 * stock card. Each check takes missing arguments from the current TYMCZAS record, brings its limit
 * to the net or gross kind of the sale price and returns true when the price may stay. A price
 * below the limit leads to a question or a message built from shared explanatory lines, and the
 * memory variables sp_speqzak and sp_speqmin set how strict the answer is.
 */
#include "documents/prices_checks.h"

#include <algorithm>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "documents/item_services.h"

using namespace platform;

namespace documents {
namespace {

// Orders whose keys begin with the parts the checks seek.
constexpr int kStanMagByGoodsWarehouse = 4;  // enterprise, branch, filt, goods, warehouse
constexpr int kStanMagByGoodsPrice = 2;      // ... goods, purchase price, warehouse
constexpr int kPozycjeByGoods = 2;           // enterprise, branch, reference, goods ...

// A short-lived view of an open work area that it does not own; w must not be null. A field the
// table lacks reads as nil instead of failing.
struct Fields {
    db::WorkArea* w;
    Value get(std::string_view name) const {
        int i = w->field_index(name);
        return i < 0 ? Value() : w->get(i);
    }
    std::string text(std::string_view name) const { return get(name).as_str(); }
    double num(std::string_view name) const { return get(name).as_num(); }
};

// Under these two settings, records of group "u" count towards the purchase price whatever their
// quantity.
bool with_services() {
    const double s = memvar::num("sp_speqzak");
    return s == 3 || s == 5;
}

Value tymczas_field(std::string_view name) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) return Value();
    return Fields{t}.get(name);
}

std::string line_number() {
    return alltrim(str(sales::l_p(), 3, 0));
}

// The eight explanatory lines of a refused price.
Value explanation(const std::string& mat, const char* what, const char* limit_label, double cena_sp,
                  double cena_pobon, double limit, bool gross) {
    const std::string x = gross ? "BRUTTO: " : "NETTO: ";
    // An operator without this right sees 15 asterisks in place of the limit, so the message does
    // not give the purchase or minimum price away.
    const bool may_see = suite::spr_upraw("042", "f", "");
    Array lines;
    lines.push_back(
        Value("Pozycja dok. \"" + line_number() + "\"  towar \"" + alltrim(text::_p(mat)) + "\""));
    lines.push_back(Value(""));
    lines.push_back(Value("Cena sprzedax`y po bonifikacie jest"));
    lines.push_back(Value(what));
    lines.push_back(Value(""));
    lines.push_back(Value("cena sprzedax`y " + x + str(cena_sp, 15, 2)));
    // The padding keeps the amounts in one column: BRUTTO is one letter longer than NETTO, hence 7
    // blanks against 6.
    lines.push_back(Value(space(gross ? 7 : 6) + "po bonifikacie: " + str(cena_pobon, 15, 2)));
    lines.push_back(
        Value(std::string(limit_label) + x + (may_see ? str(limit, 15, 2) : std::string(15, '*'))));
    return Value::array(std::move(lines));
}

// A numeric price after discount is taken as given; otherwise it is worked out from the discount
// percentage of the TYMCZAS line.
double computed_pobon(double cena_sp, const Value& cena_pobon) {
    if (cena_pobon.is_num()) return cena_pobon.num();
    return price_after_discount(cena_sp, tymczas_field("bon_proc").as_num());
}

}  // namespace

// With sp_ceny set, the price passed in is the base and no table is read. Otherwise the base is
// the maximum over the counted batches and items, and stays 0 when nothing counts.
double max_cena_zak(const std::string& mat, double mag, double cena, const std::string& odnosnik) {
    double c_z = 0;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    if (memvar::log("sp_ceny")) {
        c_z = cena;
    } else {
        db::SavedAreas saved;
        if (saved.save("stan_mag", kStanMagByGoodsWarehouse)) {
            Fields s{db::areas().find("stan_mag")};
            const bool kontrol = memvar::log("sp_kontrol"), uj_stan = memvar::log("sp_uj_stan");
            s.w->seek(Value(text::_pl(przeds + zaklad + "0 " + mat + str(mag, 3, 0))));
            for (; !s.w->eof(); s.w->skip(1)) {
                // The key fields are compared again on each record, because the order runs on into
                // other goods and warehouses; the first record outside the group ends the loop.
                if (s.text("przeds") != przeds || s.text("zaklad") != zaklad ||
                    s.text("filt") != "0 " || s.text("material") != mat || s.num("magazyn") != mag)
                    break;
                // Take batches of 5, 0 and -2 pieces bought at 10, 15 and 12. With sp_kontrol
                // alone only the first counts, giving 10; with sp_uj_stan as well, every nonzero
                // quantity counts, giving 12; without sp_kontrol all count, giving 15.
                bool counts;
                if (with_services() && s.text("grupa") == "u")
                    counts = true;
                else if (kontrol && !uj_stan)
                    counts = s.num("ilosc") > 0;
                else if (kontrol)
                    counts = s.num("ilosc") != 0;
                else
                    counts = true;
                if (counts) c_z = std::max(c_z, s.num("cena"));
            }
            // The "11" record of the goods is read only for its group, which tells whether the
            // document's items are services. Without that record, or without a document reference,
            // the items are left out.
            if (!odnosnik.empty() &&
                s.w->seek(Value(text::_pl(przeds + zaklad + "11" + mat + str(mag, 3, 0))))) {
                const bool service = s.text("grupa") == "u";
                if (saved.save("pozycje", kPozycjeByGoods)) {
                    Fields p{db::areas().find("pozycje")};
                    // A soft seek, since the key holds only the leading parts of the order; the
                    // loop then checks that the record found really belongs to this document and
                    // these goods.
                    p.w->seek(Value(przeds + zaklad + odnosnik + text::_pl(mat)), true);
                    for (; !p.w->eof(); p.w->skip(1)) {
                        if (p.text("material") != mat || p.text("odnosnik") != odnosnik ||
                            p.text("zaklad") != zaklad || p.text("przeds") != przeds)
                            break;
                        // An item counts as a service, or under sp_kontrol with a nonzero
                        // quantity. Otherwise it adds nothing to the maximum.
                        if (p.num("magazyn") == mag && p.num("cena") != 0 &&
                            ((with_services() && service) || (kontrol && p.num("ilosc") != 0)))
                            c_z = std::max(c_z, p.num("cena"));
                    }
                }
            }
        }
    }
    const Value* mn = memvar::find("sp_zakmnoz");
    if (mn && mn->is_num()) {
        // A factor outside 1 to 99.99 is replaced by 1, so it can never lower the limit. A base of
        // 20.00 with a factor of 1.05 gives 21.00.
        const double m = mn->num() >= 1 && mn->num() <= 99.99 ? mn->num() : 1;
        c_z = c_z * m;
    }
    return e_round(c_z, 2);
}

bool sp_eq_maxzak(double cena_sp, const Value& cena_pobon, bool czy_brut, bool czy_decyzja,
                  const Value& mat, const Value& mag, const Value& cena, const Value& odnosnik) {
    const std::string m = mat.is_char() ? mat.str() : tymczas_field("material").as_str();
    const double g = mag.is_num() ? mag.num() : tymczas_field("magazyn").as_num();
    const double c = cena.is_num() ? cena.num() : tymczas_field("cena").as_num();
    const std::string odn = odnosnik.is_char() ? odnosnik.str() : std::string();
    double max = max_cena_zak(m, g, c, odn);
    const std::string waluta = memvar::text("_waluta");
    const double kurs = memvar::num("_wart_kursu");
    // The purchase price is brought to the document's currency: 430.00 at a rate of 4.30 becomes
    // 100.00. The test for a positive rate also keeps a zero out of the division.
    if (!alltrim(waluta).empty() && !contains(waluta, "PLN,PLZ") && kurs > 0)
        max = e_round(max / kurs, 2);
    const double speq = memvar::num("sp_speqzak");
    if (speq <= 1) return true;
    const double pobon = computed_pobon(cena_sp, cena_pobon);
    // For gross comparison the VAT is added after the currency step: 100.00 at 23 percent becomes
    // 123.00.
    if (czy_brut)
        max = max + e_round(suite::getprocptu(tymczas_field("vat_symbol")) * max / 100, 2);
    // A price equal to the limit passes, and so does one of zero or less.
    if (!(pobon > 0 && pobon < max)) return true;
    Value lines = explanation(m, "nix`sza od ceny zakupu !", "   cena zakupu ", cena_sp, pobon, max,
                              czy_brut);
    bool zwrot = true;
    // The question asks whether to change the document, so a yes becomes false: the price may not
    // stay. Where no question is asked the message is shown, and only settings 4 and 5 refuse. For
    // example, setting 2 without czy_decyzja warns and returns true.
    if (czy_decyzja && speq < 4) {
        zwrot =
            !tk::decyzja(true, Value("Czy chcesz zmienic` zawartos`c` dokumentu ?"), 0, 0, lines);
    } else {
        if (speq == 4 || speq == 5) zwrot = false;
        tk::kom3(lines, 0, 0, 0);
    }
    return zwrot;
}

bool sp_eq_minsp(double cena_sp, const Value& cena_pobon, bool czy_brut, bool czy_decyzja,
                 const Value& mat, const Value& mag, const Value& cena) {
    const std::string m = mat.is_char() ? mat.str() : tymczas_field("material").as_str();
    const double g = mag.is_num() ? mag.num() : tymczas_field("magazyn").as_num();
    const double c = cena.is_num() ? cena.num() : tymczas_field("cena").as_num();
    const Value kind(czy_brut ? "b" : "n");
    const bool no_history = memvar::log("sp_ceny");
    double min = 0;
    bool found = false;
    {
        db::SavedAreas saved;
        if (saved.save("stan_mag", kStanMagByGoodsPrice)) {
            Fields s{db::areas().find("stan_mag")};
            // The price is part of this order's key. With sp_ceny the card is sought under the
            // given price, otherwise under price 0.
            const double p = no_history ? c : 0;
            if (s.w->seek(Value(
                    text::_pl(suite::branch_key() + "11" + m + str(p, 13, 2) + str(g, 3, 0))))) {
                found = true;
                // The card's minimum may be net or gross, as its czy_brut tells; csp_obl turns it
                // into the kind being compared.
                min = csp_obl(s.num("csp_min"), kind, s.get("vat_symbol"), s.get("czy_brut"));
            }
        }
    }
    // A missing card refuses the price, since there is no minimum to compare with. The message
    // names the price only when it was part of the search.
    if (!found) {
        std::string t = "Nie znaleziono towaru: " + alltrim(m);
        if (no_history) t += " o cenie: " + alltrim(str(c, 13, 2));
        t += " w mag.: " + alltrim(str(g, 3, 0));
        tk::kom3(Value(t), 4, 0);
        return false;
    }
    const double pobon = computed_pobon(cena_sp, cena_pobon);
    if (!(pobon > 0 && pobon < min)) return true;
    Value lines = explanation(m, "nix`sza od ceny minimalnej !", "cena minimalna ", cena_sp, pobon,
                              min, czy_brut);
    const double speq = memvar::num("sp_speqmin");
    const bool refuse_mode = speq == 4 || speq == 5;
    bool zwrot = true;
    if ((czy_decyzja && speq < 4) || (refuse_mode && !suite::spr_upraw("10", "f", ""))) {
        zwrot =
            !tk::decyzja(true, Value("Czy chcesz zmienic` zawartos`c` dokumentu ?"), 0, 0, lines);
    } else {
        if (refuse_mode) zwrot = false;
        tk::kom3(lines, 0, 0, 0);
    }
    return zwrot;
}

namespace {

const expr::Registrar reg_max_cena_zak("MAX_CENA_ZAK", [](expr::Args& a) {
    return Value(max_cena_zak(a[0].as_str(), a[1].as_num(), a[2].as_num(), a[3].as_str()), 15, 2);
});
// The arguments from the fifth on are passed as values, not converted, so that a missing one stays
// nil and is filled from TYMCZAS.
const expr::Registrar reg_sp_eq_maxzak("SP_EQ_MAXZAK", [](expr::Args& a) {
    return Value(
        sp_eq_maxzak(a[0].as_num(), a[1], a[2].as_log(), a[3].as_log(), a[4], a[5], a[6], a[7]));
});
const expr::Registrar reg_sp_eq_minsp("SP_EQ_MINSP", [](expr::Args& a) {
    return Value(sp_eq_minsp(a[0].as_num(), a[1], a[2].as_log(), a[3].as_log(), a[4], a[5], a[6]));
});

}  // namespace
}  // namespace documents
