// ZNAK_ILOSC and WART_OBR_POZ: the sign with which the items of a document kind count in stock
// and turnover figures, and the net value of the movement of the current document item. Every
// stock and turnover report shares them, so their argument lists and defaults stay fixed.
//
// ZNAK_ILOSC moves only the record pointer of DOKUMENT and selects again the work area it found
// selected; WART_OBR_POZ reads the current POZYCJE item and its NAGLOWEK header and changes
// nothing.
#include <string>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// The nine sales registers of the value corrections.
bool sales_register(const std::string& rodz_ewid) {
    // The length test has to come first: find would also accept an empty string or a single letter
    // such as "F" as part of the list.
    if (rodz_ewid.size() != 2 || rodz_ewid == "  ") return false;
    static const std::string kRegisters = "FV|WD|EX|NO|SW|ND|WT|IS|DN";
    return kRegisters.find(rodz_ewid) != std::string::npos;
}

}  // namespace

// Reads the kind's record, then derives the sign and the flags from its fields. If DOKUMENT is not
// open or the kind is not found, the fields stay empty, so the flags are false and the sign is -1,
// or 1 with czy_obr_p.
double znak_ilosc(const std::string& dok, const ZnakIlosc& in, KindClass* out) {
    KindClass k;
    std::string oper, mag, ewid, vat, fisk;
    if (db::WorkArea* d = db::areas().find("dokument")) {
        db::AreaGuard sel(d->number());
        if (d->seek(Value(suite::przeds() + suite::zaklad() + dok))) {
            oper = db::field_text(*d, "oper_kier");
            mag = db::field_text(*d, "magazyn");
            ewid = db::field_text(*d, "rodz_ewid");
            vat = db::field_text(*d, "vat");
            fisk = db::field_text(*d, "fiskalny");
        }
    }
    k.czy_wew = mag == "1" || mag == "2";
    k.czy_inw = mag == "1" && oper == "i";
    // Both correction tests need vat "1" and their own oper/mag pair, so a kind can't satisfy the
    // two at once.
    const bool sales_corr = oper == "s" && mag == "3" && sales_register(ewid) && vat == "1";
    const bool purchase_corr = oper == "z" && mag == "5" && ewid == "ZV" && vat == "1";
    double sign = oper == "z" || oper == "i" ? 1 : -1;
    // A return reverses the direction of its operation unless the caller asks for the header's
    // sign. With oper "z" and mag "4" the result is -1, but 1 when czy_nagl is set.
    if (mag == "4" && !in.czy_nagl) sign = -sign;
    if (in.czy_kor) {
        // With czy_kor a purchase correction always drops out, while a sales correction does so
        // only under KorWartSp0; without KorWartSp0 it keeps the plain -1.
        if ((sales_corr && in.KorWartSp0) || purchase_corr) sign = 0;
    } else if (sales_corr && !in.KorWartSp0) {
        // Reached only with czy_kor off: a sales correction starts at -1 and becomes 1 here.
        sign = -sign;
    }
    // Catches the purchase correction that the branch above left at 1 because czy_kor was off.
    if (in.czy_odtw && purchase_corr) sign = 0;
    k.czy_kor_pz = purchase_corr;
    k.czy_zwrot = mag == "4";
    // Wider than czy_kor_sp: neither the operation nor mag is checked here, so a kind can have
    // this flag without the other.
    k.czy_kor_fa = sales_register(ewid) && vat == "1";
    k.czy_kor_sp = sales_corr;
    k.czy_kaucja = oper == "s" && mag == "3" && fisk == "3";
    if (out) *out = k;
    // The zero test avoids a negative zero, which could show up as "-0" when formatted.
    if (in.czy_obr_p && sign != 0) sign = -sign;
    return sign;
}

namespace {

// The item fields the value reads.
enum ItemValue { kIlosc, kIlAnalit, kVatSymbol, kCenaPobon, kCenaSp, kKwPodatku };
// The order must match ItemValue, because the enum value indexes this table and also the positions
// kept in ItemValueFields.
constexpr const char* kItemValueNames[] = {"ilosc",      "il_analit", "vat_symbol",
                                           "cena_pobon", "cena_sp",   "kw_podatku"};

// WART_OBR_POZ's arithmetic over the item's fields as num and text read them.
template <class Num, class Text>
double item_value(Num num, Text text, bool gross, bool czy_sprzedaz, double mnoznik, bool czy_synt,
                  bool licz_kvat, double* w_pod) {
    // The synthetic value takes the whole item quantity, the analytic one il_analit.
    const double q = num(czy_synt ? kIlosc : kIlAnalit);
    const Value symbol(text(kVatSymbol));
    double v = 0, t = 0;
    if (czy_sprzedaz) {
        v = q * e_round(num(kCenaPobon), 2);
        if (gross) {
            // The price contains the tax, so t is taken out of v. With quantity 1, price 123 and a
            // stored kw_podatku of 23, v becomes 100 and t 23; on a net document v would stay 123.
            t = licz_kvat ? v * documents::stbr_by_setting(symbol.as_str()) / 100
                          : e_round(num(kKwPodatku), 2);
            v -= t;
        } else {
            t = licz_kvat ? v * suite::getprocptu(symbol) / 100 : e_round(num(kKwPodatku), 2);
        }
        // The multiplier comes after the tax is split off, so value and tax change sign together:
        // -1 turns 100 and 23 into -100 and -23.
        t *= mnoznik;
        v *= mnoznik;
    } else {
        // This branch works from cena_sp and computes the tax from the rate in both cases;
        // licz_kvat and the stored kw_podatku play no part.
        v = q * e_round(num(kCenaSp), 2);
        if (gross) {
            // The tax is rounded before it is subtracted, so net and tax add up to the gross
            // amount before the multiplier and the final rounding.
            t = e_round(v * documents::stbr_by_setting(symbol.as_str()) / 100, 2);
            v = (v - t) * mnoznik;
            t *= mnoznik;
        } else {
            t = v * suite::getprocptu(symbol) / 100;
            v *= mnoznik;
            t *= mnoznik;
        }
    }
    if (w_pod) *w_pod = e_round(t, 2);
    return e_round(v, 2);
}

}  // namespace

double wart_obr_poz(bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat,
                    double* w_pod) {
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* h = db::areas().find("naglowek");
    // Without a current item both the value and the tax are zero, so a caller can add them up
    // without a test of its own.
    if (!p || p->eof()) {
        if (w_pod) *w_pod = 0;
        return 0;
    }
    // A missing header area, or one at its end, counts as a document in net prices.
    const bool gross = h && !h->eof() && db::field_value(h, "od_brutta").as_log(false);
    return item_value([p](ItemValue f) { return db::field_num(*p, kItemValueNames[f]); },
                      [p](ItemValue f) { return db::field_text(*p, kItemValueNames[f]); }, gross,
                      czy_sprzedaz, mnoznik, czy_synt, licz_kvat, w_pod);
}

// What a correction takes back is old minus new: a quantity cut from 10 to 8 gives 2, and a value
// cut from 100 to 80 gives 20. An increase comes out negative.
TakenBack sale_correction_taken_back(bool czy_sprzedaz) {
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p || p->eof()) return {};
    TakenBack t;
    t.quantity = db::field_num(*p, "old_iloscp") - db::field_num(*p, "ilosc");
    // czy_synt is true so that the value rests on ilosc, the same field as the quantity above.
    t.value =
        e_round(e_round(db::field_num(*p, "old_cw"), 2) - wart_obr_poz(czy_sprzedaz, 1, true), 2);
    return t;
}

// Looks the field positions up once, so that a loop over many items need not search by name each
// time. They hold only for tables with the same structure.
ItemValueFields::ItemValueFields(const db::WorkArea& p) {
    for (size_t i = 0; i < std::size(at); ++i) at[i] = db::field_at(p, kItemValueNames[i]);
}

// Same arithmetic as wart_obr_poz, but the caller passes gross and must already stand on a valid
// item, as the end of the table is not tested here.
double wart_obr_poz_of(db::WorkArea& p, const ItemValueFields& fields, bool gross,
                       bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat,
                       double* w_pod) {
    return item_value([&](ItemValue f) { return db::field_num_at(p, fields.at[f]); },
                      [&](ItemValue f) { return db::field_text_at(p, fields.at[f]); }, gross,
                      czy_sprzedaz, mnoznik, czy_synt, licz_kvat, w_pod);
}

// Tells whether wart_obr_poz_image can read these fields straight from record bytes: the VAT
// symbol must be character and the others N or F, stored as text digits. The positions in at must
// lie within fields.
bool wart_obr_poz_image_fits(const std::vector<db::Field>& fields, const ItemValueFields& at) {
    for (size_t i = 0; i < std::size(at.at); ++i) {
        const char type = fields[static_cast<size_t>(at.at[i])].type;
        if (i == kVatSymbol ? type != 'C' : type != 'N' && type != 'F') return false;
    }
    return true;
}

double wart_obr_poz_image(const char* image, const std::vector<db::Field>& fields,
                          const ItemValueFields& at, double ilosc, double il_analit, bool gross,
                          bool czy_sprzedaz, double mnoznik, bool czy_synt, bool licz_kvat,
                          double* w_pod) {
    const auto bytes = [&](ItemValue f) {
        // The view points into image without copying, so the record buffer must stay unchanged
        // during the call.
        const db::Field& d = fields[static_cast<size_t>(at.at[f])];
        return std::string_view(image + d.offset, static_cast<size_t>(d.length));
    };
    return item_value(
        [&](ItemValue f) {
            // The two quantities come from the arguments, not from the record bytes, so a caller
            // can value the item for other amounts.
            return f == kIlosc ? ilosc : f == kIlAnalit ? il_analit : db::decode_number(bytes(f));
        },
        [&](ItemValue f) { return std::string(bytes(f)); }, gross, czy_sprzedaz, mnoznik, czy_synt,
        licz_kvat, w_pod);
}

namespace {

// An argument that is left out or is not logical takes the default.
bool log_or(const expr::Args& a, size_t i, bool def) {
    return i < a.size() && a[i].is_log() ? a[i].log() : def;
}

// Argument 10 is an input in the middle of the outputs 5 to 12. With the optional arguments left
// out, czy_kor and KorWartSp0 are both true, so sales and purchase corrections return 0.
const expr::Registrar reg_znak_ilosc("ZNAK_ILOSC", [](expr::Args& a) {
    ZnakIlosc in;
    in.czy_kor = log_or(a, 1, true);
    in.czy_odtw = log_or(a, 2, false);
    in.czy_obr_p = log_or(a, 3, false);
    in.czy_nagl = log_or(a, 4, false);
    in.KorWartSp0 = log_or(a, 10, true);
    KindClass k;
    const double sign = znak_ilosc(a[0].as_str(), in, &k);
    const std::pair<size_t, bool> outs[] = {
        {5, k.czy_wew},    {6, k.czy_kor_pz},  {7, k.czy_inw},    {8, k.czy_zwrot},
        {9, k.czy_kor_fa}, {11, k.czy_kor_sp}, {12, k.czy_kaucja}};
    // Only arguments passed by reference are written; the caller may leave out the others.
    for (auto [i, v] : outs)
        if (a.by_ref(i)) a[i] = Value(v);
    return Value(sign);
});

const expr::Registrar reg_wart_obr_poz("WART_OBR_POZ", [](expr::Args& a) {
    double t = 0;
    const double v = wart_obr_poz(a[0].as_log(false), a[1].as_num(), a[2].as_log(false),
                                  log_or(a, 3, false), &t);
    if (a.by_ref(4)) a[4] = Value(t);
    return Value(v);
});

}  // namespace

// The conditions differ on blanks: nr_poz must be exactly the text of a five-wide zero, while
// nr_poz_gl is compared as a number, so a blank one also counts as zero.
bool packaging_item_of_return(db::WorkArea& p, const std::string& zn_mag) {
    return zn_mag == "4" && db::field_text(p, "nr_poz") == platform::str(0, 5) &&
           platform::val(db::field_text(p, "nr_poz_gl")) == 0 && db::field_text(p, "grupa") == "o";
}

}  // namespace stock
