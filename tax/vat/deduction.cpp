// The deduction structure of a stored purchase document (STRODLICZEN): net and VAT of its items
// by their deduction mark, the net of the exempt items, and the margin figures at the suite's
// internal valuation price. Reads only; NAGLOWEK is left on the header, POZYCJE and DOKUMENT
// where they stood.
#include <string>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "tax/vat/vat.h"
#include "tax/vat/vat_internal.h"

using namespace platform;

namespace tax::vat {

// Sums the stored items of one purchase document into net and VAT pairs, one pair for each
// deduction mark, and works out the margin figures in the same pass. The header and the document
// kind are found first, because their fields steer the later steps; if either is not found the
// answer is false, with the pairs already zeroed. Marked items collect in a rate table per mark,
// which may be recalculated as a whole before it is totalled into out. The margin sums get their
// sign or correction last, from the kind's fields.
bool strodliczen(const std::string& rodzaj, const std::string& p_zkld,
                 const std::string& odnosnik_arg, Deduction& out, const Value& csp_fk) {
    // Marks "P", "R", "N", "W", "S" and their arrays.
    static const char kMarks[] = "PRNWS";
    Value arrays[5];
    for (Value& a : arrays) a = zero_rows();
    out.netto_bezp = out.vat_bezp = out.netto_rozl = out.vat_rozl = 0;
    out.netto_nptr = out.vat_nptr = out.netto_npa = out.vat_npa = 0;
    out.netto_nps = out.vat_nps = out.netto_zwol = 0;

    std::string odnosnik = odnosnik_arg;
    if (!find_header(odnosnik, p_zkld, 3)) return false;
    db::WorkArea& nag = *db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    // Held at function level, unlike the guard on the items, because kind_field is still read near
    // the end.
    std::unique_ptr<db::KeepArea> keep_dok;
    if (dok) keep_dok = std::make_unique<db::KeepArea>(dok, db::KeepArea::kOrderRecord);
    if (!find_kind(db::record_field(nag, "dokument").as_str(), 3)) return false;
    const std::string o_p_vat = db::record_field(nag, "o_p_vat").as_str();
    const std::string magazyn = kind_field("magazyn");

    double vat_mar_old = 0;
    db::WorkArea* poz = db::areas().find("pozycje");
    if (poz) {
        db::KeepArea keep_poz(poz, db::KeepArea::kOrderRecord);
        poz->set_order(1);
        // The same string is the seek prefix and the loop's stop test, so both must join the same
        // fields in the same order.
        const std::string key = suite::przeds() + p_zkld + padr(odnosnik, 6);
        const int fp = db::field_at(*poz, "przeds"), fz = db::field_at(*poz, "zaklad"),
                  fo = db::field_at(*poz, "odnosnik"), fi = db::field_at(*poz, "ilosc"),
                  fc = db::field_at(*poz, "cena"), foc = db::field_at(*poz, "old_cw"),
                  fv = db::field_at(*poz, "vat_symbol"), fov = db::field_at(*poz, "old_vat"),
                  fk = db::field_at(*poz, "kw_podatku"), fm = db::field_at(*poz, "odl_vat");
        const int setting = static_cast<int>(csp_fk.as_num());
        if (poz->seek(Value(key + str(1, 5)))) {
            for (; !poz->eof() &&
                   poz->get(fp).as_str() + poz->get(fz).as_str() + poz->get(fo).as_str() == key;
                 poz->skip(1)) {
                const double ilosc = poz->get(fi).as_num();
                double value = e_round(ilosc * poz->get(fc).as_num(), 2);
                // A correction counts only the change in value: 10 pieces going from 5.00 to 4.50
                // give 45.00 - 50.00 = -5.00.
                if (rodzaj == "zk_kor")
                    value = e_round(value - e_round(ilosc * poz->get(foc).as_num(), 2), 2);
                const Value sym = poz->get(fv);
                const std::string mark = poz->get(fm).as_str();
                // The position in kMarks is also the index into arrays and pairs: "W" gives 3, so
                // netto_npa and vat_npa. An empty or longer mark matches nothing.
                const size_t m =
                    mark.size() == 1 ? std::string(kMarks).find(mark[0]) : std::string::npos;
                if (m != std::string::npos)
                    suite::addptu(sym, value, poz->get(fk).as_num(), &arrays[m]);
                else if (mark == "Z" || o_p_vat == "0")
                    out.netto_zwol = e_round(out.netto_zwol + value, 2);
                // Setting 2 takes the valuation as a finished amount; the other settings give a
                // unit price to multiply by the quantity.
                const double n = setting == 2 ? suite::sale_valuation()
                                              : e_round(ilosc * suite::daj_wew_sp(setting), 2);
                out.netto_mar = e_round(out.netto_mar + n, 2);
                // VAT is rounded per item: two items of 10.03 at 23% give 2.31 + 2.31 = 4.62, not
                // 4.61.
                out.vat_mar =
                    e_round(out.vat_mar + e_round(n * suite::getprocptu(sym) / 100, 2), 2);
                vat_mar_old = e_round(
                    vat_mar_old + e_round(n * suite::getprocptu(poz->get(fov)) / 100, 2), 2);
            }
        }
    }

    // Compared as text, so a blank o_p_vat also passes. This must precede the totalling below,
    // which reads the recalculated rows.
    if (o_p_vat < "2" && (rodzaj == "zk" || (rodzaj == "zk_kor" && magazyn == "4")))
        for (Value& a : arrays) wyliczstrukture(a, true, Value(true));
    double* pairs[5][2] = {{&out.netto_bezp, &out.vat_bezp},
                           {&out.netto_rozl, &out.vat_rozl},
                           {&out.netto_nptr, &out.vat_nptr},
                           {&out.netto_npa, &out.vat_npa},
                           {&out.netto_nps, &out.vat_nps}};
    for (int k = 0; k < 5; ++k)
        for (size_t i = 0; i < arrays[k].arr().size(); ++i) {
            auto [n, v] = row_of(arrays[k], i);
            *pairs[k][0] = e_round(*pairs[k][0] + n, 2);
            *pairs[k][1] = e_round(*pairs[k][1] + v, 2);
        }

    const std::string kier = kind_field("oper_kier");
    if (kier == "z" && magazyn == "4") {
        out.netto_mar = -out.netto_mar;
        out.vat_mar = -out.vat_mar;
    } else if (kier == "z" && magazyn == "5" && kind_field("rodz_ewid") == "ZV" &&
               kind_field("vat") == "1") {
        // Only the VAT difference between the new and old rates remains: 100.00 going from 8% to
        // 23% gives 23.00 - 8.00 = 15.00.
        out.vat_mar = e_round(out.vat_mar - vat_mar_old, 2);
        out.netto_mar = 0;
    }
    // Worked out after the branches above, so the gross and the margin carry their sign change or
    // zeroed net.
    out.brutto_mar = e_round(out.netto_mar + out.vat_mar, 2);
    out.marza = e_round(out.netto_mar - db::record_field(nag, "wartosc").as_num(), 2);
    return true;
}

}  // namespace tax::vat
