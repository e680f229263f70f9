// The stocktaking's rows in the work table TYMCZAS: one row appended from a stock record or a
// document item, and the differences table of a saved stocktaking (one row per goods code,
// warehouse and price with the counted quantity and the quantity the register showed).
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/records/fields.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

// Fills TYMCZAS rows in which ilosc and old_ilosc can be compared to see a counting difference.
// baza_roznic walks a document's lines, adds a repeated line to the row it matches, and for a new
// key calls add_rek_tymczas and then daj_old_ilosc. The first appends a row with both quantities
// equal and leaves TYMCZAS on it; the second corrects old_ilosc on that current row, so the order
// of the two calls matters. The header's czy_nic picks the source: STAN_MAG when it is set, the
// document's own difference lines when it is not.
bool add_rek_tymczas(const std::string& z_kad, bool czy_il, const Value& czy_sum_wart,
                     Value* nLpDod, const Value& vat) {
    const bool sum = czy_sum_wart.is_log() ? czy_sum_wart.log() : true;
    db::WorkArea& src = inw::table(z_kad);
    db::WorkArea& t = inw::table("tymczas");
    db::AreaGuard g(db::areas().current_area());
    const bool from_stock = lower_ascii(z_kad) == "stan_mag";
    // A stock record copied without czy_il starts at quantity 0, so its value is 0 too and it
    // takes no lp_dodat number; a document line carries its quantity whatever czy_il says.
    const double ilosc = from_stock && !czy_il ? 0.0 : db::field_num(src, "ilosc");
    const double cena = db::field_num(src, "cena");
    t.append_blank(false);
    db::put_field(t, "magazyn", db::field_value(src, "magazyn"));
    db::put_field(t, "material", db::field_value(src, "material"));
    db::put_field(t, "cena", Value(cena));
    db::put_field(t, "grupa", db::field_value(src, "grupa"));
    db::put_field(t, "ilosc", Value(ilosc));
    db::put_field(t, "old_ilosc", Value(ilosc));
    db::put_field(t, "old_cena", Value(cena));
    const double wartosc = e_round(ilosc * cena, 2);
    db::put_field(t, "wartosc_p", Value(wartosc));
    db::put_field(t, "cena_sp", Value(from_stock ? 0.0 : db::field_num(src, "cena_sp")));
    db::put_field(t, "vat_symbol", vat.is_char() ? vat : db::field_value(src, "vat_symbol"));
    double lp = 0;
    // Rows with a quantity are numbered through the caller's counter: with 4 in nLpDod a row of
    // quantity 2 gets 5 and leaves 5 behind, while a zero row gets 0 and leaves the counter alone.
    if (ilosc != 0 && nLpDod && nLpDod->is_num()) {
        *nLpDod = Value(nLpDod->num() + 1);
        lp = nLpDod->num();
    }
    db::put_field(t, "lp_dodat", Value(lp));
    t.table().flush_record();
    if (sum) memvar::assign("suma_wart", Value(e_round(memvar::num("suma_wart") + wartosc, 2)));
    return true;
}

bool daj_old_ilosc() {
    db::WorkArea& t = inw::table("tymczas");
    db::WorkArea& n = inw::table("naglowek");
    detail::DeletedHidden hidden;
    const std::string material = db::field_text(t, "material");
    const double cena = db::field_num(t, "cena");
    const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    if (db::field_value(n, "czy_nic").as_log()) {
        db::WorkArea& s = inw::table("stan_mag");
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        if (!price_history()) {
            s.set_order(kOrderGoodsPriceWh);
            if (s.seek(Value(card_key(material, cena, magazyn))))
                db::put_field(t, "old_ilosc", db::field_value(s, "ilosc"));
        } else {
            s.set_order(kOrderGoodsWh);
            if (s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)))) {
                // What the register holds at the price: every lot of it (lots received on
                // different days may share a price), 0 without one.
                s.set_order(kOrderGoodsPriceWh);
                double held = 0;
                for (bool f = s.seek(Value(analytic_key(material, cena, magazyn))); f && !s.eof();
                     s.skip(1)) {
                    // The seek finds just the first lot, so each record is compared with the whole
                    // key and the sum ends at the first that differs. Lots of 4 and 6 at one price
                    // give 10.
                    if (db::field_text(s, "filt") != kAnalyticFilt ||
                        db::field_text(s, "material") != material ||
                        db::field_num(s, "magazyn") != magazyn ||
                        e_round(db::field_num(s, "cena"), 2) != e_round(cena, 2) ||
                        db::field_text(s, "przeds") + db::field_text(s, "zaklad") !=
                            suite::branch_key())
                        break;
                    held += db::field_num(s, "ilosc");
                }
                db::put_field(t, "old_ilosc", Value(held));
            } else {
                // No card for the goods in this warehouse: the quantity held is taken as 0, so the
                // whole count becomes the difference, and podat_obr is set to 1.
                db::put_field(t, "old_ilosc", Value(0.0));
                db::put_field(t, "podat_obr", Value(1.0));
            }
        }
    } else {
        db::WorkArea& p = inw::table("pozycje");
        // baza_roznic is in the middle of walking pozycje in order 1; unless order and record are
        // put back, its next skip would go on from the wrong line.
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        p.set_order(2);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string key = suite::branch_key() + odn + text::_pl(padr(material, 13)) +
                                str(cena, 13, 2) + str(magazyn, 3);
        for (bool f = p.seek(Value(key)); f && !p.eof(); p.skip(1)) {
            if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") !=
                    suite::branch_key() ||
                db::field_text(p, "odnosnik") != odn || db::field_text(p, "material") != material ||
                e_round(db::field_num(p, "cena"), 2) != e_round(cena, 2) ||
                db::field_num(p, "magazyn") != magazyn)
                break;
            // The first difference line with podat_obr below 2 decides. A count of 10 with
            // il_analit 3 turns old_ilosc into 7; without such a line old_ilosc stays equal to the
            // count.
            if (db::field_text(p, "nr_poz") == inw::kDiffLine && db::field_num(p, "podat_obr") < 2) {
                db::put_field(t, "old_ilosc",
                              Value(db::field_num(t, "old_ilosc") - db::field_num(p, "il_analit")));
                db::put_field(t, "podat_obr", db::field_value(p, "podat_obr"));
                break;
            }
        }
    }
    t.table().flush_record();
    return true;
}

bool baza_roznic(const std::string& codn) {
    inw::Note note("tworzenie bazy ro`x`nic inwentaryzacyjnych...");
    db::WorkArea& n = inw::table("naglowek");
    db::WorkArea& p = inw::table("pozycje");
    db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    n.set_order(3);
    p.set_order(1);
    detail::DeletedHidden hidden;
    // The selected area is put back by hand before each return below; a new exit has to do the
    // same.
    const int selected = db::areas().current_area();
    if (!sales::przep_tymczas(Value(true), Value(), Value(), Value(false))) {
        db::areas().select_area(selected);
        return false;
    }
    const std::string key = suite::branch_key() + codn;
    const double total = inw::key_count(p, key) - inw::key_count(p, key + inw::kDiffLine);
    db::WorkArea& t = inw::table("tymczas");
    t.set_order(2);
    if (!n.seek(Value(key)) || !p.seek(Value(key + str(1, 5)))) {
        tk::kom3(Value("Brak dokumentu inwetaryzacji !"), 0, 0, 3);
        sales::zamknij_tymczas();
        db::areas().select_area(selected);
        return false;
    }
    const bool emitted = !db::field_value(n, "czy_nic").as_log();
    tk::ProgressBar bar;
    double done = 0;
    for (; !p.eof() && db::field_text(p, "odnosnik") == codn &&
           db::field_text(p, "przeds") + db::field_text(p, "zaklad") == suite::branch_key();
         p.skip(1)) {
        bar.step(++done, total);
        // Built to match order 2 of TYMCZAS, with warehouse before price; the pozycje key in
        // daj_old_ilosc has them the other way round.
        const std::string row = text::_pl(db::field_text(p, "material") +
                                          str(db::field_num(p, "magazyn"), 3, 0) +
                                          str(db::field_num(p, "cena"), 13, 2));
        if (t.seek(Value(row))) {
            const double il = db::field_num(p, "ilosc");
            db::put_field(t, "ilosc", Value(db::field_num(t, "ilosc") + il));
            // Here old_ilosc is the count less the difference, so a further line goes into both:
            // 10 and 7 plus 5 become 15 and 12, still 3 apart. With czy_nic set, old_ilosc comes
            // from the register and must not grow with the count.
            if (emitted) db::put_field(t, "old_ilosc", Value(db::field_num(t, "old_ilosc") + il));
            t.table().flush_record();
        } else {
            add_rek_tymczas("pozycje", true, Value(false));
            daj_old_ilosc();
        }
    }
    db::areas().select_area(selected);
    return true;
}

}  // namespace stock
