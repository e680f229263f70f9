// The gross value of a stored document's returnable packaging (WART_OPAKOW): its packaging
// items valued at gross sale prices, negated for the correction kinds. Only reads. OP_ZM_CENY:
// the sale prices of the edited document's packaging lines (TYMOPAK) converted with the
// document between net and gross; it writes only the process's own work table.
#include <string>
#include <vector>

#include "documents/prices_conversions.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;

namespace {

constexpr int kNaglowekByReference = 3;
constexpr int kPozycjeByReference = 1;
constexpr const char* kCorrectionKind = "4";

}  // namespace

bool deposit_item(db::WorkArea& p) {
    return db::field_text(p, "grupa") == "o" &&
           platform::val(db::field_text(p, "nr_poz_gl")) == 0 &&
           db::field_value(p, "dok_kauc").as_log(false) && db::field_num(p, "il_analit") > 0;
}

namespace {

// The gross value of a packaging item at its gross sale price: the net price grossed up by its
// rate when the document is priced net.
double at_gross_price(db::WorkArea& p, bool gross) {
    double g = db::field_num(p, "cena_sp");
    if (!gross)
        g = packaging_gross(db::field_text(p, "material"),
                            static_cast<int>(db::field_num(p, "magazyn")), db::field_num(p, "cena"),
                            g, db::field_value(p, "vat_symbol"));
    return platform::e_round(db::field_num(p, "il_analit") * g, 2);
}

// The packaging items of the stored document odn that `take` accepts, each valued by `value`,
// negated for the correction kinds.
template <class Take, class Valued>
double packaging_value(const std::string& odn, Take take, Valued value) {
    DeletedRowsHidden hidden;
    const std::string przeds = platform::memvar::text("p_przds");
    const std::string zaklad = platform::memvar::text("p_zkld");
    double total = 0;
    {
        db::SavedAreas saved;
        if (!saved.save("NAGLOWEK", kNaglowekByReference) ||
            !saved.save("POZYCJE", kPozycjeByReference))
            return 0;
        db::WorkArea& n = *db::areas().find("naglowek");
        db::WorkArea& p = *db::areas().find("pozycje");
        const std::string key = przeds + zaklad + odn;
        if (n.seek(Value(key)) && p.seek(Value(key))) {
            const bool gross = db::field_value(n, "od_brutta").as_log();
            for (; !p.eof() && db::field_text(p, "przeds") == przeds &&
                   db::field_text(p, "zaklad") == zaklad && db::field_text(p, "odnosnik") == odn &&
                   platform::val(db::field_text(p, "nr_poz")) == 0;
                 p.skip(1)) {
                if (platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
                    db::field_text(p, "grupa") != "o" || !take(p))
                    continue;
                total += value(p, gross);
            }
        }
    }
    db::WorkArea* d = db::areas().find("dokument");
    if (total != 0 && d && !d->eof() && db::field_text(*d, "magazyn") == kCorrectionKind)
        total = -total;
    return total;
}

}  // namespace

double wart_opakow(const std::string& odn) {
    return packaging_value(
        odn, [](db::WorkArea&) { return true; }, at_gross_price);
}

double wart_kaucji(const std::string& odn) {
    return packaging_value(
        odn, [](db::WorkArea& p) { return deposit_item(p); }, at_gross_price);
}

DepositLine deposit_line(double ilosc, double cena, const Value& vat_symbol, bool gross,
                         bool exact) {
    if (gross) {
        const double brutto = platform::e_round(ilosc * cena, 2);
        const double vat =
            platform::e_round(brutto * platform::suite::stbr(vat_symbol, exact) / 100, 2);
        return {brutto - vat, vat};
    }
    const double net = platform::e_round(ilosc * cena, 2);
    return {net, platform::e_round(net * platform::suite::getprocptu(vat_symbol) / 100, 2)};
}

double wart_dok_kauc(const std::string& odn) {
    const bool exact = platform::memvar::log("sp_stawki");
    return packaging_value(
        odn, [](db::WorkArea& p) { return deposit_item(p); },
        [exact](db::WorkArea& p, bool gross) {
            const DepositLine l =
                deposit_line(db::field_num(p, "il_analit"), db::field_num(p, "cena_sp"),
                             db::field_value(p, "vat_symbol"), gross, exact);
            return platform::e_round(l.net + l.vat, 2);
        });
}

bool op_zm_ceny(bool lNettoStare, bool lNettoNowe) {
    db::WorkArea* t = db::areas().find("tymopak");
    if (lNettoStare == lNettoNowe || !t || t->table().record_count() == 0) return true;
    db::SavedAreas saved;
    if (!saved.save("STAN_MAG", 2) || !saved.save("TYMOPAK", 1)) return true;
    db::WorkArea& s = *db::areas().find("stan_mag");
    const std::string branch =
        platform::memvar::text("p_przds") + platform::memvar::text("p_zkld") + "11";
    // The lines are taken first: a new sale price moves a line within the work table's order.
    std::vector<uint32_t> lines;
    for (t->go_top(); !t->eof(); t->skip(1)) lines.push_back(t->recno());
    for (const uint32_t r : lines) {
        t->go_to(r);
        const std::string key =
            platform::text::_pl(branch + db::field_text(*t, "opakowanie") +
                                platform::str(db::field_num(*t, "cen_opak"), 13, 2) +
                                platform::str(db::field_num(*t, "mag_opak"), 3));
        if (!s.seek(Value(key))) continue;
        const Value vat = db::field_value(s, "vat_symbol");
        const double c = db::field_num(*t, "cena_sp");
        const double nowa =
            lNettoNowe
                ? c - platform::e_round(
                          c * platform::suite::stbr(vat, platform::memvar::log("sp_stawki")) / 100,
                          2)
                : documents::gross_of_net(c, vat, true);
        db::put_field(*t, "cena_sp", Value(nowa));
        t->table().flush_record();
    }
    return true;
}

}  // namespace packaging
