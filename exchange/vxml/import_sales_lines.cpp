// FI_SP_POZ and FI_ST_OSS: the lines of an imported sales document into the work table, every
// value taken from the file as it stands (nothing priced again). The first pass finds each
// line's goods card, appends its row and, for a document that moves stock, takes the quantity
// off stock through the sales quantity check; when the check refuses, the stock the document
// took so far is given back at once. The second pass makes sure of each taken line's goods card
// (added from the file when missing) and gives the row the card's unit. STAN_MAG is put back
// as the call found it.
#include <cmath>
#include <string>
#include <vector>

#include "documents/currency.h"
#include "documents/item_services.h"
#include "exchange/vxml/import_goods.h"
#include "exchange/vxml/import_sales.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "goods/adddata/item_data.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/xml_tree.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"
#include "stock/records/records.h"
#include "tax/tax.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
using namespace import_detail;

namespace {

constexpr int kOrderCard = 4;
constexpr int kOrderBarcode = 9;

// The line's warehouse, which must be one of the branch's.
bool warehouse_of(double& magazyn, bool& okdok, std::string& opisbledu) {
    if (!read_line_warehouse(magazyn, opisbledu)) return false;
    if (!branch_warehouse(magazyn)) {
        okdok = false;
        opisbledu = missing_warehouse(magazyn);
    }
    return true;
}

std::string where(const std::string& s, double magazyn) {
    return platform::alltrim(s) + " w mag. " + platform::alltrim(platform::str(magazyn, 3));
}

// The numbers of a line as the file gives them.
struct LineValues {
    double ilosc = 0, cena_sp = 0, bon_proc = 0, cena_pobon = 0, netto = 0, vat = 0;
};

// The checks of a line's numbers before anything of it is stored or taken off stock: each a
// plain number that fits its field (and its zloty form, for a document in a currency), a
// positive quantity and no negative price. The refusal names the goods and the element.
bool line_values_ok(const std::string& code, const Value* read, LineValues& l, bool foreign,
                    std::string& opisbledu) {
    static const char* const names[] = {"Ilosc",          "CenaSprzedazy",
                                        "BonifikataProc", "CenaPoBonifikacie",
                                        "WartoscNETTO",   "WartoscVAT"};
    static const char* const fields[] = {"ilosc",      "cena_sp",   "bon_proc",
                                         "cena_pobon", "wartosc_p", "kw_podatku"};
    double* const out[] = {&l.ilosc, &l.cena_sp, &l.bon_proc, &l.cena_pobon, &l.netto, &l.vat};
    const std::string goods = " towaru " + platform::alltrim(code);
    for (size_t i = 0; i < std::size(names); ++i) {
        const bool amount = i != 0 && i != 2;
        if (!number_of(read[i], *out[i]) || !fits_field("pozycje", fields[i], *out[i]) ||
            !fits_field("tymczas", fields[i], *out[i]) ||
            (foreign && amount && !fits_field("pozycje", fields[i], documents::wal2zl(*out[i])))) {
            opisbledu = std::string("Niepoprawna wartosc pola ") + names[i] + goods;
            return false;
        }
    }
    if (l.ilosc <= 0) {
        opisbledu = "Niepoprawna ilosc" + goods;
        return false;
    }
    if (l.cena_sp < 0 || l.cena_pobon < 0) {
        opisbledu = "Ujemna cena" + goods;
        return false;
    }
    return true;
}

std::string amount(double x) {
    return platform::alltrim(platform::str(x, 20, 2));
}

std::string figure(double x) {
    std::string t = platform::alltrim(platform::str(x, 20, 4));
    while (t.size() > 1 && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

// A line's values are stored as the file gives them, so they must be what its quantity, price
// and rate give, as the sales editor values a line: the value (the net one, or the gross one
// of a gross document) the quantity times the price after the discount, rounded to the grosz;
// the VAT the rate of the net value, or for a gross document the rate's share (exact or to two
// decimals) of the gross value, or none at all. A grosz of rounding either way is allowed, no
// more. A price
// after the discount the file leaves out is the price less the discount, rounded before or
// after the subtraction.
bool line_amounts_agree(const std::string& code, const LineValues& l, double procent, bool gross,
                        std::string& opisbledu) {
    constexpr double kGrosz = 0.01 + 1e-7;
    const std::string goods = " towaru " + platform::alltrim(code);
    const double value = gross ? l.netto + l.vat : l.netto;
    std::vector<double> prices{l.cena_pobon};
    if (l.bon_proc != 0 && l.cena_pobon == l.cena_sp) {
        const double d = l.cena_sp * l.bon_proc / 100;
        prices.push_back(l.cena_sp - platform::e_round(d, 2));
        prices.push_back(platform::e_round(l.cena_sp - d, 2));
    }
    bool priced = false;
    for (double p : prices)
        if (std::fabs(value - platform::e_round(l.ilosc * p, 2)) <= kGrosz) priced = true;
    if (!priced) {
        opisbledu = "Wartosc pozycji niezgodna z iloscia i cena" + goods + " (" + figure(l.ilosc) +
                    " x " + amount(l.cena_pobon) + " = " + amount(platform::e_round(l.ilosc * l.cena_pobon, 2)) +
                    ", " + (gross ? "WartoscNETTO + WartoscVAT " : "WartoscNETTO ") +
                    amount(value) + ")";
        return false;
    }
    // A line without VAT (of a seller outside VAT, or of a bill) keeps its rate.
    if (procent < 0 || l.vat == 0) return true;
    const double of_net = platform::e_round(l.netto * procent / 100, 2);
    bool taxed = std::fabs(l.vat - of_net) <= kGrosz;
    if (!taxed && gross) {
        const double share = procent * 100 / (100 + procent);
        for (double s : {share, platform::e_round(share, 2)})
            if (std::fabs(l.vat - platform::e_round(value * s / 100, 2)) <= kGrosz) taxed = true;
    }
    if (!taxed) {
        opisbledu = "Kwota VAT pozycji niezgodna ze stawka" + goods + " (" + figure(procent) +
                    "% od " + amount(l.netto) + " = " + amount(of_net) + ", WartoscVAT " +
                    amount(l.vat) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool fi_st_oss(double& id_st_oss, bool& okstawka, std::string& opisbledu, double* percent) {
    okstawka = true;
    id_st_oss = -1;
    std::string before = opisbledu;
    if (!va_childnode(std::string("StawkaOSS"), before, false)) return true;
    Value kraj, procent, rodzaj, symbol, uwagi;
    bool result = read_value("Kraj", kraj, opisbledu, true);
    if (result) result = read_value("Procent", procent, opisbledu, true);
    if (result) result = read_value("Rodzaj", rodzaj, opisbledu, false, Value(1));
    if (result) result = read_value("Symbol", symbol, opisbledu, false, Value(""));
    if (result) result = read_value("Uwagi", uwagi, opisbledu, false, Value(""));
    if (result) {
        if (platform::alltrim(text_of(kraj)).empty()) {
            okstawka = false;
            opisbledu = "Brak kodu kraju dla stawki OSS";
        }
        const double r = num_of(rodzaj);
        if (r < 1 || r > 2) {
            okstawka = false;
            opisbledu = "Niepoprawny rodzaj stawki OSS";
        }
        if (okstawka) {
            Value dane = Value::array({Value(), Value(text_of(kraj)), Value(num_of(procent)),
                                       Value(r == 1 ? "P" : "O"), Value(text_of(symbol)),
                                       Value(text_of(uwagi))});
            tax::vat::os_daj_id(dane, Value(true));
            const Value id = dane.arr().empty() ? Value() : dane.arr()[0];
            if (id.is_num() && id.num() > 0) {
                id_st_oss = id.num();
                if (percent) *percent = num_of(procent);
            } else {
                okstawka = false;
                opisbledu = "Brak stawki OSS w bazie";
            }
        }
        result = va_parentnode(opisbledu);
    }
    return result;
}

bool fi_sp_poz(bool& okdok, std::string& opisbledu) {
    okdok = true;
    const bool barcode = N("vxml_szmat") == 2;
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& stan = area("stan_mag");
    bool result = va_childnode(std::string("Tabela-pozycje"), opisbledu);
    if (result) first_line(okdok, opisbledu);
    db::KeepArea keep_stan(&stan, db::KeepArea::kOrderRecord);
    goods::ini_pdod();
    bool end = false;
    while (result && okdok && !end) {
        const LineEntry line = enter_line("Brak wezla: Pozycja", okdok, opisbledu);
        if (!line.line) break;
        bool taken = true;
        std::string code;
        double magazyn = 0;
        result = line.towar;
        if (result) result = line_taken(taken, opisbledu);
        if (result && !taken) set("poz_pominiete", Value(true));
        Value v;
        if (result && taken) {
            result = read_value("Skrot", v, opisbledu, true);
            if (result) code = goods_code(text_of(v));
            const Value skrot = v;
            std::string ean;
            Value ean_read;
            if (result && barcode) {
                result = read_value("EAN_13_8", v, opisbledu, false, Value(""));
                ean = platform::padr(text_of(v), 13);
                ean_read = v;
            }
            if (result) result = warehouse_of(magazyn, okdok, opisbledu);
            // A code longer than its field is refused: cut, it would name other goods.
            if (result && okdok &&
                (!value_fits("stan_mag", "material", "Skrot", skrot, opisbledu) ||
                 !value_fits("stan_mag", "kodpaskowy", "EAN_13_8", ean_read, opisbledu)))
                okdok = false;
            if (result && okdok) {
                db::KeepArea keep(&stan, db::KeepArea::kOrderRecord);
                if (barcode) {
                    stan.set_order(kOrderBarcode);
                    if (platform::alltrim(ean).empty()) {
                        okdok = false;
                        opisbledu = "Brak kodu kreskowego dla towaru: " + where(code, magazyn);
                    } else if (!stan.seek(Value(platform::text::_pl(branch_key() + "11" + ean)))) {
                        okdok = false;
                        opisbledu = "Brak kodu kreskowego: " + where(ean, magazyn);
                    } else {
                        code = db::field_text(stan, "material");
                    }
                }
                // The goods of the line's barcode or code must have their card in the line's
                // warehouse (a barcode names the goods, whichever warehouse's card holds it).
                if (okdok) {
                    stan.set_order(kOrderCard);
                    if (!stan.seek(Value(card_key(code, magazyn))) && L("vxml_wmag")) {
                        // Goods forced into the default warehouse are copied into it: the
                        // card is made there from the line's goods node.
                        double grupa = 1;
                        result = read_value("GrupaTowarowa", v, opisbledu, false, Value(1));
                        if (result) grupa = num_of(v);
                        if (result)
                            result = fi_tow_synt(code, magazyn, grupa, true, okdok, opisbledu);
                        stan.set_order(kOrderCard);
                    }
                    if (result && okdok && !stan.seek(Value(card_key(code, magazyn)))) {
                        okdok = false;
                        opisbledu = "Brak towaru: " + where(code, magazyn);
                    }
                }
            }
        }
        if (result) result = va_parentnode(opisbledu);
        if (result && okdok && taken) {
            double oss = -1;
            bool ok_rate = true;
            std::string symbol;
            double procent = -1;
            result = fi_st_oss(oss, ok_rate, opisbledu, &procent);
            if (result && ok_rate && oss <= 0) {
                result = fi_st_vat(symbol, ok_rate, opisbledu);
                procent = vat_percent_of(symbol);
            }
            if (result && !ok_rate) okdok = false;
            struct Read {
                const char* name;
                bool required;
                Value value;
            };
            Read reads[] = {{"Ilosc", true, {}},
                            {"CenaSprzedazy", true, {}},
                            {"BonifikataProc", false, Value(0)},
                            {"CenaPoBonifikacie", false, {}},
                            {"WartoscNETTO", true, {}},
                            {"WartoscVAT", true, {}},
                            {"DanaDodatkowa", false, Value("")}};
            for (Read& r : reads) {
                if (!result || !okdok) break;
                Value dflt = r.value;
                if (std::string_view(r.name) == "CenaPoBonifikacie") dflt = reads[1].value;
                result = read_value(r.name, r.value, opisbledu, r.required, dflt);
            }
            LineValues values;
            if (result && okdok) {
                const Value read[] = {reads[0].value, reads[1].value, reads[2].value,
                                      reads[3].value, reads[4].value, reads[5].value};
                okdok = line_values_ok(code, read, values, foreign_document(), opisbledu) &&
                        line_amounts_agree(code, values, procent, !L("_czy_vat"), opisbledu);
            }
            if (result && okdok) {
                const std::string dana = text_of(reads[6].value);
                if (!platform::alltrim(dana).empty())
                    goods::pddpoj2tmp(dana, Value(sales::l_p() + 1), Value(1));
                select(tym);
                if (!db::_appe_blan()) {
                    okdok = false;
                    opisbledu = "Nie dopisano pozycji do bazy tymczasowej";
                } else {
                    put(tym, "material", Value(code));
                    put(tym, "magazyn", Value(magazyn, 3, 0));
                    {
                        db::KeepArea keep(&stan, db::KeepArea::kOrderRecord);
                        stan.set_order(kOrderCard);
                        if (stan.seek(Value(card_key(code, magazyn))))
                            put(tym, "grupa", db::field_value(stan, "grupa"));
                    }
                    put(tym, "vat_symbol", Value(symbol));
                    put(tym, "old_vat", Value(symbol));
                    put(tym, "ilosc", Value(values.ilosc));
                    put(tym, "bon_proc", Value(values.bon_proc));
                    put(tym, "cena_sp", Value(values.cena_sp));
                    put(tym, "cena_pobon", Value(values.cena_pobon));
                    put(tym, "wart_obl", Value(values.netto));
                    put(tym, "wartosc_p", Value(values.netto));
                    put(tym, "kw_podatku", Value(values.vat));
                    if (oss > 0) {
                        put(tym, "id_st_oss", Value(oss));
                        put(tym, "old_st_oss", Value(0));
                    }
                    tym.table().flush_record();
                    if (!L("no_stany")) {
                        std::string why;
                        {
                            db::KeepArea keep(&stan, db::KeepArea::kOrderRecord);
                            stan.set_order(kOrderCard);
                            stan.seek(Value(card_key(code, magazyn)));
                            select(tym);
                            // As a serial run: a line above the free stock is refused,
                            // never cut to it (the document keeps the file's values).
                            okdok = sales::s_ok_ilosc(0, false, 2, true, false, true, &why,
                                                      N("_faktura") == 15);
                        }
                        if (!okdok) {
                            select(tym);
                            sales::zer_rek_tym();
                            stock::anuluj_stany(T("_typ"), false);
                            set("stany_oddane", Value(true));
                            opisbledu = why;
                        }
                    }
                }
            }
        }
        if (result) result = va_parentnode(opisbledu);
        if (result && okdok) end = !tk::ie_nextnode();
    }
    goods::rel_pdod();
    if (result) {
        first_line(okdok, opisbledu);
        select(tym);
        tym.go_top();
        end = false;
        while (result && okdok && !end) {
            const LineEntry line = enter_line("Brak wezla: <Pozycja>", okdok, opisbledu);
            if (!line.line) break;
            result = line.towar;
            bool taken = true;
            if (result) result = line_taken(taken, opisbledu);
            Value v;
            std::string code;
            double magazyn = 0, grupa = 1;
            if (result && taken) {
                if (barcode) {
                    code = db::field_text(tym, "material");
                } else {
                    result = read_value("Skrot", v, opisbledu, true);
                    if (result) code = goods_code(text_of(v));
                }
                if (result) result = warehouse_of(magazyn, okdok, opisbledu);
                if (result) result = read_value("GrupaTowarowa", v, opisbledu, false, Value(1));
                if (result) grupa = num_of(v);
                if (result && okdok)
                    result = fi_tow_synt(code, magazyn, grupa, true, okdok, opisbledu);
                if (result && okdok) {
                    put(tym, "jm", db::field_value(stan, "jm"));
                    put(tym, "grupa", db::field_value(stan, "grupa"));
                }
            }
            if (result) result = va_parentnode(opisbledu);
            if (result) result = va_parentnode(opisbledu);
            if (result && okdok) {
                if (taken) tym.skip();
                end = !tk::ie_nextnode();
            }
        }
    }
    keep_stan.restore();
    select(tym);
    if (result) result = va_parentnode(opisbledu);
    return result;
}

}  // namespace exchange
