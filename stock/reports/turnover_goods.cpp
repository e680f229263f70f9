// RAPORTY: "Wykazy obroto`w", the goods turnover report. Every goods card of the branch with
// its stock and its turnover in the period, customers, payers and document kinds of the
// statement screen, valued at the purchase price and at the three sale prices; with price
// history one row per purchase-price lot, gathered per card in the process's work table
// `analityki`. It runs through the report generator: PRZYGOTUJ builds the column catalogue,
// DAJ_DANE computes a card, DAJ_DZ_DORAP a lot, GETPARDOD holds the two extra print options.
//
// The run only reads the shared tables; it puts back the orders and relations it set and
// removes its work table and the temporary index of its ninth order on every way out, an
// error raised or a run broken off inside the generator included.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

using reports::area;
using reports::card;
using reports::card_field;
using reports::width_def;
constexpr auto block = &reports::column_block;
constexpr auto private_value = &reports::private_block;
constexpr auto field_of = &reports::field_block;

// Alias of the work table. create_lots opens it in a history run and in a plain run alike, but
// rows are added only with price history.
constexpr const char* kLots = "analityki";
// Five characters wide because item numbers are compared as text, both for equality and with the
// less-than test in daj_dane_obroty. A sub-line carries this number; a main item has its own.
constexpr const char* kSubLine = "    0";
// The width of a lot's turnover sums, and the pictures of the columns of turnover (the digit of
// the lot rows before them).
constexpr int kSumWidth = 20;
// The 20 in both pictures is kSumWidth, and the last digit is the number of decimals: 5 for
// quantities and 2 for values, as in the lot fields Ilosc_poz and W_obr. Change the three
// constants together.
constexpr const char* kTurnoverQuantity = "n205";
constexpr const char* kTurnoverValue = "n202";

double mem(const char* n) {
    return memvar::num(n);
}
void set(const char* name, double v) {
    memvar::assign(name, Value(v));
}
// Price history is on when sp_ceny is off. The answer decides where a row's figures live: in the
// work table with history, in the privates and on the card without it.
bool history() {
    return !memvar::log("sp_ceny");
}
// A card field that older tables may lack: empty then.
std::string card_text(const char* field) {
    db::WorkArea& c = card();
    return c.field_index(field) >= 0 ? db::field_text(c, field) : std::string();
}
// A product made at sale: its components move, it has no lots of its own.
bool made_at_sale() {
    db::WorkArea& c = card();
    return !alltrim(card_text("skladniki")).empty() && c.field_index("typ_rec") >= 0 &&
           db::field_num(c, "typ_rec") == 2;
}

constexpr const auto& kPrices = reports::kSalePrices;
constexpr const char* kStock[] = {"w_mag_c1",  "w_mag_c2",  "w_mag_c3",
                                  "w_mag_cb1", "w_mag_cb2", "w_mag_cb3"};
constexpr const char* kTurnover[] = {"w_obr_c1",  "w_obr_c2",  "w_obr_c3",
                                     "w_obr_cb1", "w_obr_cb2", "w_obr_cb3"};

// The run's state beside its privates.
struct TurnoverRun {
    // Filled once by turnover_kinds before the generator starts. An item whose document kind is
    // not in it is passed over by daj_dane_obroty.
    KindTable kinds;
    const reports::TurnoverShape* shape = nullptr;
    std::string plik;  // the work table's path without extension
};
// The blocks handed to the generator capture nothing and reach the run through this pointer. It
// points at a local of run_turnover_report, so it is valid only during that call; the previous
// value is put back at the end, which lets one run nest in another.
TurnoverRun* g_run = nullptr;

// The quantity of the stock and of the turnover of the row: the card's, or the lot's.
double stock_quantity() {
    // Without history the card itself is the row. With history the current lot is, and an empty
    // work table or a position past its last lot counts as 0.
    if (!history()) return db::field_num(card(), "ilosc");
    db::WorkArea* l = area(kLots);
    return l && !l->eof() ? db::field_num(*l, "ilosc_mag") : 0;
}
double turnover_quantity() {
    if (!history()) return mem("ilosc_obr");
    db::WorkArea* l = area(kLots);
    return l && !l->eof() ? db::field_num(*l, "ilosc_poz") : 0;
}

}  // namespace

// The kinds of the run: every kind of the branch, or those chosen on the screen. The statement
// screen has made sure of the branch's kinds; with none left the goods are listed without
// turnover.
bool reports::turnover_kinds(KindTable& t) {
    if (memvar::text("rodz_obrot") == text::_p("ogo`l`em"))
        return build_kind_table(t, false, false);
    t = KindTable{};
    const std::string s = memvar::text("dok_string");
    // dok_string is cut into groups of four characters: one separator, then a three-character
    // kind. Eight characters give two kinds, taken from offsets 1 to 3 and 5 to 7; a tail shorter
    // than four is ignored.
    for (size_t i = 0; i + 4 <= s.size(); i += 4) {
        const std::string k = s.substr(i + 1, 3);
        KindClass c;
        ZnakIlosc in;
        in.KorWartSp0 = false;
        const double sign = znak_ilosc(k, in, &c);
        t.doki.push_back(k);
        t.te_znaki.push_back(sign);
        // The type steers the booking of an item: 8 for czy_inw, 1 for czy_wew, 7 for czy_kor_pz,
        // 0 for the rest. The tests run in this order, so a kind with several flags takes the
        // first match. The four lists are filled in step, because one index from find() reads them
        // all.
        t.typy_doki.push_back(c.czy_inw ? 8 : c.czy_wew ? 1 : c.czy_kor_pz ? 7 : 0);
        t.kor_sp.push_back(c.czy_kor_sp ? 1 : 0);
    }
    return true;
}

namespace {

// The lot record of a purchase price in the work table; false when the card has none.
bool seek_lot(db::WorkArea& l, double cena) {
    // Lots are keyed by a price with two decimals, so the price is rounded before the search. It
    // relies on the cena order that create_lots makes current, and it moves the work table: on
    // success the lot found is the record add_to writes to.
    return l.seek(Value(e_round(cena, 2)));
}
// Adds to the current record, so a lot must have been found or checked first; at the end of the
// table there is nothing to add to.
void add_to(db::WorkArea& l, const char* field, double v) {
    db::put_field(l, field, Value(db::field_num(l, field) + v));
}

// Whether the current item's document passes the screen's customer, kind and payer choice.
bool document_chosen(db::WorkArea& h) {
    // Reads the header the relation has placed under the current item. The three choices are
    // tested in turn and the first that fails rejects the document.
    const std::string kontrahent = db::field_text(h, "kontrahent");
    const std::string tekst_2 = memvar::text("tekst_2");
    if (tekst_2 == "NUMER") {
        db::WorkArea* k = area("kontrahe");
        if (!k) return false;
        Value saved;
        // The customer table is searched in its first order, and its earlier order and position
        // are put back before the result is used, so the search leaves no trace on either outcome.
        db::zap_obszar(saved, "KONTRAHE", 1);
        const bool ok = k->seek(Value(suite::przeds() + kontrahent)) &&
                        db::field_text(*k, "numer") == memvar::text("_numer");
        db::odtw_obszar(saved);
        if (!ok) return false;
    } else if (tekst_2 != "Wszyscy" && kontrahent != memvar::text("_kontrahent")) {
        return false;
    }
    if (memvar::text("rodz_obrot") != text::_p("ogo`l`em") &&
        !contains(db::field_text(h, "dokument"), memvar::text("dok_string")))
        return false;
    if (memvar::text("tekst_3") != "Wszyscy") {
        const std::string platnik = db::field_text(h, "platnik");
        const std::string p = memvar::text("_platnik");
        // A document without a payer number is paid by its customer, so the customer is compared
        // then. With platnik empty and kontrahent equal to the chosen payer the document passes;
        // with another payer filled in it does not.
        if (val(platnik) == 0 ? kontrahent != p : platnik != p) return false;
    }
    return true;
}

// The first day of the period and the prefix of the item key it starts from.
std::pair<Date, std::string> period_start() {
    const std::string r = memvar::text("rodz_dat");
    if (r == "D") {
        const Date d = memvar::value("_data_dok").date();
        return {d, dtos(d)};
    }
    if (r == "M") {
        const std::string okres = memvar::text("okres");
        // The item key holds the date as yyyymmdd, so a month needs only its six digits as a
        // prefix. An okres of 202403 gives 1 March 2024 as the first day and 202403 as the prefix,
        // which a soft search places at the first item of that month or later.
        return {platform::stod(okres + "01"), okres};
    }
    const Date d = memvar::value("data_od").date();
    return {d, dtos(d)};
}
// In the walk of daj_dane_obroty the dates ascend from the start of the period, so the first date
// refused here ends the walk for the card.
bool in_period(Date d) {
    const std::string r = memvar::text("rodz_dat");
    if (r == "D") return d == memvar::value("_data_dok").date();
    if (r == "M") return left(dtos(d), 6) == memvar::text("okres");
    return d >= memvar::value("data_od").date() && d <= memvar::value("data_do").date();
}

// The purchase value of the components issued under the current sale item of a product made
// at sale (sub-items of the same document naming the item as their main one, of another goods
// item or warehouse), times s; POZYCJE comes back on the item. True when any was found.
bool components_value(db::WorkArea& p, double s) {
    // The record and order are kept because the caller is in the middle of its own walk over the
    // same table; without them its next skip would go on from a component, in another order.
    const uint32_t rec = p.recno();
    const int order = p.order_number();
    const std::string odnosnik = db::field_text(p, "odnosnik");
    const std::string nr_poz = db::field_text(p, "nr_poz");
    const std::string mat = db::field_text(card(), "material");
    const double mag = db::field_num(card(), "magazyn");
    const std::string branch = suite::przeds() + suite::zaklad();
    bool found = false;
    p.set_order(1);
    // In the first order the sub-lines of a document stand together under branch, odnosnik and the
    // sub-line number, so the loop stops at the first record where one of the three differs.
    for (p.seek(Value(branch + odnosnik + kSubLine)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") != branch ||
            db::field_text(p, "odnosnik") != odnosnik || db::field_text(p, "nr_poz") != kSubLine)
            break;
        // Sub-lines of the other items of the document stand in the same group and are passed
        // over, not taken as the end.
        if (db::field_text(p, "nr_poz_gl") != nr_poz) continue;
        // A sub-line of the same goods item in the same warehouse is the product's own movement,
        // not a component. For the others, il_analit 2 at cena 10.50 with s = -1 takes 21.00 off
        // wart_zak_p. That private gathers over all items of the card; daj_dane_obroty zeroes it
        // at the start.
        if (db::field_text(p, "material") == mat && db::field_num(p, "magazyn") == mag) continue;
        set("wart_zak_p",
            e_round(mem("wart_zak_p") +
                        e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena"), 2) * s,
                    2));
        found = true;
    }
    // The order goes back first, then the record, so that the caller's skip continues from the
    // item in the order of its walk.
    p.set_order(order);
    p.go_to(rec);
    return found;
}

// One item of the walk, with price history: its quantity and value go to its lot.
void item_to_lots(db::WorkArea& p, db::WorkArea& l, double s, int type, bool internal_receipt,
                  bool value_correction, bool czy_wart_obr, bool inw_roznice) {
    // Books one item under one of four rules: a main item with no il_analit, a stocktaking, an
    // ordinary movement, or a warehouse price correction. Where a lot is sought by price and none
    // exists, that amount is left out and no lot is created. The amounts go straight into the work
    // table, not into ilosc_obr or wart_obr.
    const bool internal = type == 1, kor_pz = type == 7, inw = type == 8;
    const std::string nr_poz = db::field_text(p, "nr_poz");
    const bool sub = nr_poz == kSubLine;
    const double il_analit = db::field_num(p, "il_analit");
    const double ilosc = db::field_num(p, "ilosc");
    const double cena = db::field_num(p, "cena");
    const bool service = db::field_text(p, "grupa") == "u";
    // A blank odl_vat marks a sale item, except in internal documents, where the mark is ignored.
    const bool sale = alltrim(db::field_text(p, "odl_vat")).empty() && !internal;
    // A main item with il_analit 0 moves no lot of its own. It counts here only for a service,
    // whose quantity is in ilosc, or for a product made at sale with components found; for other
    // goods 0 is added.
    if (!sub && il_analit == 0) {
        bool add = service;
        const bool product = made_at_sale();
        if (product) add = components_value(p, s);
        // A product made at sale adds to the single blank row that daj_dane_obroty appended for it
        // and left current, so there is no search by price. With no current row there is nowhere
        // to book.
        const uint32_t lot = l.eof() ? 0 : l.recno();
        if (service) {
            if (!seek_lot(l, cena)) return;
        } else if (lot == 0) {
            return;
        }
        // A sales value correction keeps the corrected quantity on its item: no goods move,
        // only its value counts.
        add_to(l, "ilosc_poz", (add && !value_correction ? ilosc : 0) * s);
        // The value follows the same condition as the quantity, but a value correction still
        // counts here: with ilosc 5 its quantity adds 0 while its value is added.
        if (czy_wart_obr && add)
            add_to(l, "w_obr",
                   wart_obr_poz(alltrim(db::field_text(p, "odl_vat")).empty(), s, true));
        return;
    }
    // With stocktaking differences chosen only the lines numbered 0 count, with the difference in
    // il_analit; otherwise only the numbered items count, with ilosc. Taking both would book one
    // stocktaking twice.
    if (inw && inw_roznice) {
        if (val(nr_poz) != 0 || !seek_lot(l, cena)) return;
        add_to(l, "ilosc_poz", il_analit * s);
        if (czy_wart_obr) add_to(l, "w_obr", wart_obr_poz(false, s, false, false));
    } else if (inw) {
        if (val(nr_poz) <= 0 || !seek_lot(l, cena)) return;
        add_to(l, "ilosc_poz", ilosc * s);
        if (czy_wart_obr) add_to(l, "w_obr", wart_obr_poz(true, s, false, false));
    } else if (!kor_pz) {
        if (!seek_lot(l, cena)) return;
        const double q = service ? ilosc : il_analit;
        // On a sub-line of an internal document the quantity sign is turned, but the value sign
        // only when the document is a receipt. A receipt with s = 1 and il_analit 5 adds -5 and
        // passes -1 for the value; an issue with s = -1 adds +5 and keeps -1 for the value.
        const double s1 = sub && internal ? -s : s;
        const double s2 = sub && internal_receipt ? -s : s;
        add_to(l, "ilosc_poz", q * s1);
        if (czy_wart_obr) add_to(l, "w_obr", wart_obr_poz(sale, s2, false, sale && !sub));
    } else {
        // A price correction moves goods between lots: il_analit 4 corrected from 10.00 to 12.00
        // takes 4 from the lot at 10.00 and adds 4 to the lot at 12.00, so the card's quantity
        // does not change. The two searches are independent, and the sign of the kind is not used.
        if (seek_lot(l, db::field_num(p, "old_cw"))) {
            add_to(l, "ilosc_poz", -il_analit);
            if (czy_wart_obr) add_to(l, "w_obr", -wart_obr_poz(false, 1, false));
        }
        if (seek_lot(l, cena)) {
            add_to(l, "ilosc_poz", il_analit);
            if (czy_wart_obr) add_to(l, "w_obr", wart_obr_poz(false, 1, false));
        }
    }
}

// One item of the walk, without price history: the card is one goods item, warehouse and
// purchase price.
void item_to_card(db::WorkArea& p, double s, int type, bool sale_correction, bool czy_wart_obr,
                  bool inw_roznice) {
    // The counterpart of item_to_lots for a card with one price. It gathers in ilosc_obr and
    // wart_obr, and an item counts only if its price, or the old price of a correction, is the
    // card's own.
    const bool internal = type == 1, kor_pz = type == 7, inw = type == 8;
    const double cena = db::field_num(p, "cena");
    const double card_cena = db::field_num(card(), "cena");
    const double nr = val(db::field_text(p, "nr_poz"));
    // Quantity is gathered even when only the value column asked for the walk; the value is
    // touched only when wanted. The callers pass 0 for the value then, to spare its calculation.
    auto add = [&](double q, double v) {
        set("ilosc_obr", mem("ilosc_obr") + q);
        if (czy_wart_obr) set("wart_obr", mem("wart_obr") + v);
    };
    // A warehouse price correction keeps no quantity before it (old_iloscp): it moved between
    // its two cards the part of its quantity on hand (il_analit).
    const bool moved_part = kor_pz && db::field_num(p, "old_iloscp") == 0;
    const double ilosc = moved_part ? db::field_num(p, "il_analit") : db::field_num(p, "ilosc");
    if (cena == card_cena) {
        // The same choice as for lots: differences come from the lines numbered 0, counted
        // quantities from the numbered ones, never both for one run.
        if (inw && inw_roznice) {
            if (nr == 0)
                add(db::field_num(p, "il_analit") * s,
                    czy_wart_obr ? wart_obr_poz(false, s, false, false) : 0);
        } else if (inw) {
            if (nr > 0)
                add(db::field_num(p, "ilosc") * s,
                    czy_wart_obr ? wart_obr_poz(true, s, false, false) : 0);
        } else if (!(kor_pz && cena == db::field_num(p, "old_cw"))) {
            // A price correction whose old and new price are equal moved nothing between cards. It
            // is stopped here, or its quantity would be added with no card to take it from.
            const bool sale = alltrim(db::field_text(p, "odl_vat")).empty() && !internal;
            if (sale_correction) {
                // What the correction takes back of the sale, in quantity and value.
                const TakenBack back = sale_correction_taken_back(sale);
                add(-back.quantity * s, czy_wart_obr ? e_round(-back.value * s, 2) : 0);
            } else {
                // old_iloscp is the quantity before a correction, so only the change counts: ilosc
                // 7 after 10 gives -3 times s. In a price correction without old_iloscp, ilosc
                // already stands for the part on hand.
                add((ilosc - db::field_num(p, "old_iloscp")) * s,
                    czy_wart_obr ? wart_obr_poz(sale, s, true) : 0);
            }
        }
    } else if (kor_pz && db::field_num(p, "old_cw") == card_cena) {
        // The other half of a price correction: this card holds the old price and loses what the
        // card with the new price gains in the branch above. Each card is computed on its own, so
        // the item is met once for each of them.
        add(-ilosc, czy_wart_obr ? wart_obr_poz(false, -1, true) : 0);
    }
}

// kolej holds the print position of each column, 0 for one not printed. Columns count from 1 and
// the array from 0. A missing array or a column past its end counts as not printed.
bool printed(const Value* kolej, int column) {
    return kolej && kolej->is_array() && column >= 1 &&
           static_cast<size_t>(column) <= kolej->arr().size() &&
           kolej->arr()[static_cast<size_t>(column - 1)].as_num() != 0;
}

// The quantity q in the additional unit: times the converter between the goods' unit and the
// additional unit (0 without one), divided by the goods' divisor datum (1 when none is chosen
// or it holds no number other than 0).
double second_unit(double q) {
    // With a converter of 0.5 and a divisor of 2, 24 units give 6. The divisor is replaced only by
    // a number other than 0, so the division holds for goods without the datum.
    double divisor = 1;
    const std::string wsp = memvar::text("dodjmwsp");
    if (wsp != "brak" && val(wsp) > 0) {
        Value slow, len, dec;
        const Value v =
            goods::matdoddane(Value(val(wsp)), Value(), Value(), Value(), slow, len, dec);
        if (v.is_num() && v.num() != 0) divisor = v.num();
    }
    db::WorkArea& c = card();
    // The unit code is padded on the left to the width of the card's jm field, so that both units
    // reach the converter in the same form.
    const std::string jm2 = padl(alltrim(memvar::text("jm_synt2")), db::field_width(c, "jm"));
    return q * goods::daj_przelicznik(memvar::value("jm_synt"), Value(jm2)) / divisor;
}

}  // namespace

const reports::TurnoverShape& reports::goods_turnover_shape() {
    static const TurnoverShape shape = [] {
        TurnoverShape s;
        // These are column numbers, counted from 1, in the catalogue that przyg_obroty builds: 14
        // to 21 are the turnover quantity, its values and the net differences, 35 to 40 the gross
        // values and differences, and 28 the value at invoiced prices. A column inserted before
        // them there must be followed by new numbers here.
        for (int n = 14; n <= 21; ++n) s.turnover_columns.push_back(n);
        for (int n = 35; n <= 40; ++n) s.turnover_columns.push_back(n);
        s.value_column = 28;
        return s;
    }();
    return shape;
}

// Computes one card, the current record of the goods table: clears the figures of the previous
// one, prepares prices and lots, then walks the card's items in the period. Without history the
// totals are finished here; with history they stay in the lots, and daj_dz_dorap turns them into
// row values.
void daj_dane_obroty(const KindTable& kinds, const reports::TurnoverShape& shape) {
    const int selected = db::areas().current_area();
    // The privates outlive a card, and the walk below may be skipped or find nothing, so without
    // this the previous card's turnover would print again.
    for (const char* n : {"ilosc_obr", "wart_obr", "wart_zak_p"}) set(n, 0);
    for (const char* n : kTurnover) set(n, 0);
    for (const char* n : kStock) set(n, 0);
    db::WorkArea& c = card();
    if (shape.two_units) {
        set("ilosc_obr2", 0);
        memvar::assign("jm_synt", db::field_value(&c, "jm"));
        Value jm2(""), len, dec;
        goods::matdoddane(Value(val(memvar::text("dodjm"))), Value(), Value(), Value(), jm2, len,
                          dec);
        // Goods without the chosen additional unit get an empty text, so second_unit always has a
        // text to trim and pad.
        memvar::assign("jm_synt2", jm2.is_char() ? jm2 : Value(""));
    }
    db::WorkArea* l = area(kLots);
    const bool hist = history();
    // The lots of the previous card go first. The table is emptied below the work area, so the
    // area is told of the move and then placed at the top.
    if (l) {
        l->table().zap();
        l->after_move();
        l->go_top();
    }
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
    // The rate stays 0 when the currency table is not open or no rate is found for the card's
    // currency as of today; daj_cenke then receives that 0.
    double kurs = 0;
    if (area("waluty") &&
        suite::currency::dobra_wal(Value(today()), true, db::field_text(c, "waluta")))
        kurs = db::field_num(*area("waluty"), "kurs_wal_s");
    const char* rodzaj[] = {"n", "n", "n", "b", "b", "b"};
    const char* sp[] = {"1", "2", "3", "1", "2", "3"};
    for (int i = 0; i < 6; ++i) set(kPrices[i], daj_cenke(rodzaj[i], false, sp[i], kurs));

    const std::string mat = db::field_text(c, "material");
    const int mag = static_cast<int>(db::field_num(c, "magazyn"));
    const bool product = made_at_sale();
    if (!hist) {
        set("_cena_zak", e_round(db::field_num(c, "cena"), 2));
        for (int i = 0; i < 6; ++i)
            set(kStock[i], e_round(db::field_num(c, "ilosc") * mem(kPrices[i]), 2));
    } else if (l && product) {
        // A product made at sale has no stock lots, so one blank row is appended and left current
        // for item_to_lots to add to.
        l->append_blank();
    } else if (l) {
        Value saved;
        // The loop below walks the same goods table the report is printing from, so the order and
        // position are kept and restored; otherwise the generator would go on from the last lot
        // instead of the card.
        db::zap_obszar(saved, "STAN_MAG", 4);
        const std::string key =
            text::_pl(suite::przeds() + suite::zaklad() + "0 " + mat + str(mag, 3, 0));
        // One lot row is made for each stock record of this goods item and warehouse. The soft
        // search may land on a neighbour, so the condition checks every part of the key again.
        for (c.seek(Value(key), true);
             !c.eof() && db::field_text(c, "przeds") == suite::przeds() &&
             db::field_text(c, "zaklad") == suite::zaklad() && db::field_text(c, "filt") == "0 " &&
             db::field_text(c, "material") == mat && db::field_num(c, "magazyn") == mag;
             c.skip(1)) {
            const double cena = db::field_num(c, "cena"), ilosc = db::field_num(c, "ilosc");
            if (!l->append_blank()) continue;
            db::put_field(*l, "cena", Value(cena));
            db::put_field(*l, "ilosc_mag", Value(ilosc));
        }
        db::odtw_obszar(saved);
    }

    const Value* kolej = memvar::find("kolej");
    // The walk is the costly part, so it runs only if a printed column needs it. The flags are
    // only turned on here and are stored back in the privates, where daj_dz_dorap reads them for
    // the lot rows.
    bool il = memvar::log("czy_il_obr"), wart = memvar::log("czy_wart_obr");
    for (int n : shape.turnover_columns)
        if (!il) il = printed(kolej, n);
    // The quantity difference of the goods turnover report moves with the lot column.
    if (!il && !shape.two_units) il = printed(kolej, hist ? 55 : 54);
    if (shape.two_units && !il) il = printed(kolej, 39);
    if (!wart) wart = printed(kolej, shape.value_column);
    memvar::assign("czy_il_obr", Value(il));
    memvar::assign("czy_wart_obr", Value(wart));

    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    // Needs the relation from items to headers set by run_turnover_report: each move in the items
    // brings the document's header with it, and the tests below read both.
    if ((il || wart) && p && h) {
        const bool inw_roznice = memvar::log("inw_roznice");
        const bool all_start = memvar::log("lAllStart");
        const auto [first_day, from] = period_start();
        const std::string branch = suite::przeds() + suite::zaklad();
        // Padded to the width of the item field and put in the _pl form of the key, so that the
        // search and the end-of-group test compare like with like.
        const std::string mat_pl = text::_pl(padr(mat, db::field_width(*p, "material")));
        p->set_order(3);
        // The third order runs by branch, goods, warehouse and date, so a soft search starts at
        // the first item of the period, and leaving the goods or the period ends the loop.
        for (p->seek(Value(branch + mat_pl + str(mag, 3, 0) + from), true); !p->eof(); p->skip(1)) {
            if (db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") != branch ||
                text::_pl(db::field_text(*p, "material")) != mat_pl ||
                db::field_num(*p, "magazyn") != mag)
                break;
            const Date d = db::field_value(p, "data_dok").date();
            if (!in_period(d)) break;
            // A blank item number sorts below the sub-line number and is passed over; sub-lines
            // themselves stay in.
            if (db::field_text(*p, "nr_poz") < kSubLine) continue;
            if (h->eof() || !db::field_value(h, "aktualny").as_log(false)) continue;
            if (!document_chosen(*h)) continue;
            if (deposit_copy(*h, *p)) continue;  // its document moved the crates
            const int k = kinds.find(db::field_text(*h, "dokument"));
            if (k < 0) continue;  // a kind left out of the run, or removed meanwhile
            const int type = kinds.typy_doki[static_cast<size_t>(k)];
            double s = kinds.te_znaki[static_cast<size_t>(k)];
            // Taken before a sign of 0 is turned into 1 on the next line; afterwards an internal
            // kind without a sign would pass for a receipt.
            const bool internal_receipt = type == 1 && s > 0;
            if (s == 0) s = 1;
            // Must follow the line above, which would turn this 0 back into 1. With stocktaking
            // differences chosen, a document marked czy_nic thus goes through the walk with a
            // weight of 0.
            if (inw_roznice && db::field_value(h, "czy_nic").as_log(false)) s = 0;
            // With the option for stocktakings only, the other documents of the first day are left
            // out, while those of later days count as usual. The day is the header's date, not the
            // item's.
            if (!all_start && type != 8 && db::field_value(h, "data_dok").date() == first_day)
                continue;
            if (hist) {
                if (l)
                    item_to_lots(*p, *l, s, type, internal_receipt, kinds.value_correction(k), wart,
                                 inw_roznice);
            } else {
                item_to_card(*p, s, type,
                             static_cast<size_t>(k) < kinds.kor_sp.size() &&
                                 kinds.kor_sp[static_cast<size_t>(k)] != 0,
                             wart, inw_roznice);
            }
        }
    }
    // Without history the card is the printed row, so its values are finished here: -3 units at a
    // purchase price of 10.50 give a wart_zak_p of -31.50. With history this would be wrong, as
    // ilosc_obr stays 0 and the quantities are in the lots.
    if (!hist) {
        for (int i = 0; i < 6; ++i)
            set(kTurnover[i], e_round(mem("ilosc_obr") * mem(kPrices[i]), 2));
        set("wart_zak_p", e_round(mem("ilosc_obr") * mem("_cena_zak"), 2));
        if (shape.two_units) set("ilosc_obr2", second_unit(mem("ilosc_obr")));
    }
    // Building and searching the lots has moved the table; the lot rows are read from the first
    // one.
    if (l) l->go_top();
    db::areas().select_area(selected);
}

// Fills the privates for the lot the work table stands on and does not move to the next one. It
// relies on the prices and flags daj_dane_obroty left for the card, so it must run after it.
bool daj_dz_dorap(const reports::TurnoverShape& shape) {
    if (!history()) return true;
    db::WorkArea* l = area(kLots);
    if (!l || l->eof()) return false;
    db::WorkArea& c = card();
    const double cena = db::field_num(*l, "cena");
    if (!shape.two_units) {
        Value saved;
        // The second order finds a card by goods, price and warehouse, which gives the remarks of
        // the very record the lot came from. The printed card's position is restored afterwards.
        // The two-unit report has no such column and skips the search.
        db::zap_obszar(saved, "STAN_MAG", 2);
        const std::string key =
            text::_pl(suite::przeds() + suite::zaklad() + "0 " + db::field_text(c, "material") +
                      str(cena, 13, 2) + str(db::field_num(c, "magazyn"), 3, 0));
        const bool found = c.seek(Value(key));
        memvar::assign("uwagi_analit",
                       Value(found ? db::field_text(c, "uwagi") : std::string(40, ' ')));
        db::odtw_obszar(saved);
    }
    set("_cena_zak", e_round(cena, 2));
    const double ilosc_mag = db::field_num(*l, "ilosc_mag"),
                 ilosc_poz = db::field_num(*l, "ilosc_poz");
    for (int i = 0; i < 6; ++i) set(kStock[i], e_round(ilosc_mag * mem(kPrices[i]), 2));
    const bool il = memvar::log("czy_il_obr");
    // When no turnover column is printed these values keep the zeros set for the card.
    if (il)
        for (int i = 0; i < 6; ++i) set(kTurnover[i], e_round(ilosc_poz * mem(kPrices[i]), 2));
    if (memvar::log("czy_wart_obr")) set("wart_obr", db::field_num(*l, "w_obr"));
    // For a product made at sale wart_zak_p already holds the sum of its components from
    // components_value. Its only lot has no price, so computing it here would replace that sum
    // with 0.
    if (il && !made_at_sale()) set("wart_zak_p", e_round(ilosc_poz * mem("_cena_zak"), 2));
    if (shape.two_units) set("ilosc_obr2", second_unit(ilosc_poz));
    return false;
}

namespace {

// A catalogue column: its caption, definition and value block.
struct Col {
    std::string caption, def;
    Value value;
};

// The three arrays are parallel: one index gives a column's value, definition and caption, and
// index plus one is the column number used by the shapes and layouts. They are created when the
// caller passes something that is not an array.
void append_columns(const std::vector<Col>& cols, Value& wartosci, Value& typy, Value& naglowki) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    for (const Col& c : cols) {
        wartosci.arr().push_back(c.value);
        typy.arr().push_back(Value(c.def));
        naglowki.arr().push_back(Value(c.caption));
    }
}

// The first fifteen columns of both turnover catalogues: the goods item, its prices, its stock
// and the turnover in quantity and at the purchase price. L: the lot digit of the stock and
// turnover columns ("0" with price history, which prints them on the lot rows).
std::vector<Col> leading_columns(const std::string& L) {
    // The order is part of the contract: both shapes count on the turnover quantity being column
    // 14 and on the turnover at the sale prices being 16 to 18. Columns starting with L move to
    // the lot rows with history; the names, unit and sale prices stay on the card row.
    std::vector<Col> cols = {
        {"Skro`t material`u", "1c13 ;daj_view_mat ( \"\", 1 )", card_field("material")},
        {"Nazwa material`u", "1c40 ;daj_view_mat ( \"\", 2 )", card_field("nazwa_mat")},
        {"Numer magazynu", "1n3  ;wyb_mag (\"wybor\")$", card_field("magazyn")},
        {"J.m.", width_def("jm", "nazwa", ";slownik_jm()"),
         block([] { return Value(suite::jm_nazwa(db::field_value(&card(), "jm"))); })},
        {"Cena zakupu", L + "n132;$", private_value("_cena_zak")},
        {"Cena sprzedax`y 1 NETTO", "1n132;$", private_value("_cena_1")},
        {"Cena sprzedax`y 2 NETTO", "1n132;$", private_value("_cena_2")},
        {"Cena sprzedax`y 3 NETTO", "1n132;$", private_value("_cena_3")},
        {"Ilos`c` wg stanu mag.", L + "n135", block([] { return Value(stock_quantity()); })},
        {"Wart. wg stanu mag. i ceny zak.", L + "n152",
         block([] { return Value(e_round(mem("_cena_zak") * stock_quantity(), 2)); })},
        {"Wartos`c` wg stanu mag. i ceny sp.1 NETTO", L + "n152", private_value("w_mag_c1")},
        {"Wartos`c` wg stanu mag. i ceny sp.2 NETTO", L + "n152", private_value("w_mag_c2")},
        {"Wartos`c` wg stanu mag. i ceny sp.3 NETTO", L + "n152", private_value("w_mag_c3")},
        {"Ilos`c` wg obrotu", L + kTurnoverQuantity,
         block([] { return Value(turnover_quantity()); })},
        {"Wart. wg obrotu i ceny zak.", L + kTurnoverValue, private_value("wart_zak_p")},
    };
    for (int i = 0; i < 3; ++i)
        cols.push_back(
            {std::string("Wartos`c` wg obrotu i ceny sp. ") + std::to_string(i + 1) + " NETTO",
             L + kTurnoverValue, private_value(kTurnover[i])});
    return cols;
}

}  // namespace

void przyg_obroty(Value& wartosci, Value& typy, Value& naglowki) {
    const bool hist = history();
    const std::string L = hist ? "0" : "1";
    // The block runs when a row is printed, after the privates have been computed. It keeps the
    // two names by value; they must be lasting texts, as the literals and the kTurnover entries
    // are.
    auto diff = [](const char* a, const char* b) {
        return block([a, b] { return Value(mem(a) - mem(b)); });
    };
    const char* kind[] = {"sp. 1 NETTO", "sp. 2 NETTO", "sp. 3 NETTO"};
    const char* kind_b[] = {"sp. 1 BRUTTO", "sp. 2 BRUTTO", "sp. 3 BRUTTO"};
    std::vector<Col> cols = leading_columns(L);
    for (int i = 0; i < 3; ++i)
        cols.push_back({std::string("Ro`x`nica wartos`ci wg obrotu i ceny ") + kind[i],
                        L + kTurnoverValue, diff(kTurnover[i], "wart_zak_p")});
    std::vector<Col> mid = {
        {"Uwagi", width_def("stan_mag", "uwagi"), card_field("uwagi")},
        {"Grupa", "1s1", card_field("grupa")},
        {"Waluta", "1c3  ;", card_field("waluta")},
        {"Stawka VAT", "1c10 ;", private_value("_vat")},
        {"Stawka ryczal`tu", "1n 41;$", reports::lump_sum_rate_column()},
        {"SWW", "1c20 ;", card_field("sww")},
        {"Wartos`c` wg obrotu i fakt.ceny sp", L + kTurnoverValue, private_value("wart_obr")},
        {"Cena sprzedax`y 1 BRUTTO", "1n132;$", private_value("_cena_1b")},
        {"Cena sprzedax`y 2 BRUTTO", "1n132;$", private_value("_cena_2b")},
        {"Cena sprzedax`y 3 BRUTTO", "1n132;$", private_value("_cena_3b")},
        {"Wartos`c` wg stanu mag. i ceny sp.1 BRUTTO", L + "n152", private_value("w_mag_cb1")},
        {"Wartos`c` wg stanu mag. i ceny sp.2 BRUTTO", L + "n152", private_value("w_mag_cb2")},
        {"Wartos`c` wg stanu mag. i ceny sp.3 BRUTTO", L + "n152", private_value("w_mag_cb3")},
    };
    cols.insert(cols.end(), mid.begin(), mid.end());
    for (int i = 0; i < 3; ++i)
        cols.push_back({std::string("Wartos`c` wg obrotu i ceny ") + kind_b[i], L + kTurnoverValue,
                        private_value(kTurnover[i + 3])});
    for (int i = 0; i < 3; ++i)
        cols.push_back({std::string("Ro`x`nica wartos`ci wg obrotu i ceny ") + kind_b[i],
                        L + kTurnoverValue, diff(kTurnover[i + 3], "wart_zak_p")});
    std::vector<Col> rest = {
        {"Czy cena sp. brutto ?", "1l1", card_field("czy_brut")},
    };
    cols.insert(cols.end(), rest.begin(), rest.end());
    // The length of this list sets the number of the quantity difference column below. With ten
    // entries they take 42 to 51, and the difference falls on 54, or on 55 after the remarks of
    // the lot, as daj_dane_obroty expects.
    for (const reports::CardColumn& c : reports::card_sale_columns())
        cols.push_back({c.caption, c.def, card_field(c.field)});
    if (hist) {
        std::string d = width_def("stan_mag", "uwagi");
        // Takes the definition of the card's remarks but changes the leading digit, so that the
        // column prints on the lot rows, where daj_dz_dorap fills uwagi_analit.
        d[0] = '0';
        cols.push_back({"Uwagi analityczne", d, private_value("uwagi_analit")});
    }
    std::vector<Col> tail = {
        {"Grupa towarowa", width_def("grupy", "nazwa", ";ViewGroups( \"wybor\", .f., NIL, .f. )"),
         block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); })},
        {"PKWiU", "1c18 ;SlowPKWiUg()", card_field("pkwiu")},
        {"Ro`z`nica ilos`ci wg stanu mag. i obrotu", L + kTurnoverQuantity,
         block([] { return Value(stock_quantity() - turnover_quantity()); })},
        {"Identyfikator towaru wg dystrybutora (Connector)", "0c39", block([] {
             return Value(
                 padr(documents::texttoascii(alltrim(db::field_text(card(), "material"))), 39));
         })},
        {"Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
         width_def("stan_mag", "oz_tow_gtu", ";daj_ozgtu()"), block([] {
             std::string g = card_text("oz_tow_gtu");
             // Several codes are stored with a bar between them and printed with commas. Tables
             // without the field give an empty text here.
             for (char& ch : g)
                 if (ch == '|') ch = ',';
             return Value(g);
         })},
    };
    cols.insert(cols.end(), tail.begin(), tail.end());
    append_columns(cols, wartosci, typy, naglowki);
    if (hist) {
        // The additional goods columns go after the fixed ones, so the fixed numbers do not shift.
        // The variable aDodDane is read, handed over and stored back; gen_raport_obr has it
        // declared only for a run with price history, as here.
        Value dod = memvar::value("aDodDane");
        goods::md_prz_kol(wartosci, typy, naglowki, dod, nullptr, Value(true));
        memvar::assign("aDodDane", dod);
    }
}

void przyg_o2j(Value& wartosci, Value& typy, Value& naglowki) {
    const std::string P = history() ? "0" : "1";
    const char* gross[] = {"sp.1 BRUTTO", "sp.2 BRUTTO", "sp.3 BRUTTO"};
    std::vector<Col> cols = leading_columns(P);
    std::vector<Col> mid = {
        {"Uwagi", width_def("stan_mag", "uwagi"), card_field("uwagi")},
        {"Grupa", "1s1", card_field("grupa")},
        {"Waluta", "1c3  ;", card_field("waluta")},
        {"Stawka VAT", "1c10 ;", private_value("_vat")},
        {"Wartos`c` wg obrotu i fakt.ceny sp", P + kTurnoverValue, private_value("wart_obr")},
        {"Cena sprzedax`y 1 BRUTTO", "1n132;$", private_value("_cena_1b")},
        {"Cena sprzedax`y 2 BRUTTO", "1n132;$", private_value("_cena_2b")},
        {"Cena sprzedax`y 3 BRUTTO", "1n132;$", private_value("_cena_3b")},
    };
    cols.insert(cols.end(), mid.begin(), mid.end());
    for (int i = 0; i < 3; ++i)
        cols.push_back({std::string("Wartos`c` wg stanu mag. i ceny ") + gross[i], P + "n152",
                        private_value(kStock[i + 3])});
    // The offset of 3 drops the leading "sp." of the text, as the caption already has it: "sp.1
    // BRUTTO" gives "1 BRUTTO".
    for (int i = 0; i < 3; ++i)
        cols.push_back({std::string("Wartos`c` wg obrotu i ceny sp. ") + (gross[i] + 3),
                        P + kTurnoverValue, private_value(kTurnover[i + 3])});
    std::vector<Col> rest = {
        {"PLU", width_def("stan_mag", "plu"), card_field("plu")},
        {"Nazwa fiskalna towaru", width_def("stan_mag", "nazwa_fis"), card_field("nazwa_fis")},
        {"Ilos`c` minimalna", "1n135;$", card_field("minimum")},
        {"Kod kreskowy towaru", width_def("stan_mag", "kodpaskowy"), card_field("kodpaskowy")},
        {"Grupa towarowa", width_def("grupy", "nazwa", ";ViewGroups( \"wybor\", .f., NIL, .f. )"),
         block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); })},
        {"PKWiU", "1c18 ;SlowPKWiUg()", card_field("pkwiu")},
        {"Ilos`c` wg dodatkowej jedn. miary", P + kTurnoverQuantity, private_value("ilosc_obr2")},
    };
    cols.insert(cols.end(), rest.begin(), rest.end());
    append_columns(cols, wartosci, typy, naglowki);
    Value dod = memvar::value("aDodDane");
    Value links = Value::array();
    goods::md_prz_kol(wartosci, typy, naglowki, dod, &links);
    memvar::assign("aDodDane", dod);
}

const reports::TurnoverShape& reports::two_unit_shape() {
    static const TurnoverShape shape = [] {
        TurnoverShape s;
        // Column numbers in the catalogue of przyg_o2j: 14 to 18 and 30 to 32 are turnover
        // columns, 39 the quantity in the additional unit and 23 the value at invoiced prices.
        // They must follow any change of order there.
        for (int n = 14; n <= 18; ++n) s.turnover_columns.push_back(n);
        for (int n = 30; n <= 32; ++n) s.turnover_columns.push_back(n);
        s.turnover_columns.push_back(39);
        s.value_column = 23;
        s.two_units = true;
        return s;
    }();
    return shape;
}

bool gen_raport_o2j() {
    memvar::PrivateScope scope;
    // Declared here because only this report uses them; the scope lasts through the run below, in
    // which daj_dane_obroty and second_unit assign and read them.
    scope.declare("ilosc_obr2", Value(0.0));
    scope.declare("jm_synt", Value(""));
    scope.declare("jm_synt2", Value(""));
    reports::TurnoverReport r;
    // The suffix is part of the work table's file name. It differs from that of gen_raport_obr, so
    // the two reports do not use the same files in one process.
    r.work_suffix = "a";
    r.extension = ".O2J";
    std::string layout;
    for (int n = 1; n <= 43; ++n) {
        // Each column gets three characters with its print position, 0 meaning not printed:
        // columns 1 to 5 keep their number, 14 to 16 become 6 to 8, and 39 becomes 9, the quantity
        // in the additional unit.
        const int pos = n <= 5 ? n : n >= 14 && n <= 16 ? n - 8 : n == 39 ? 9 : 0;
        layout += padl(std::to_string(pos), 3);
    }
    r.layout = layout;
    r.shape = &reports::two_unit_shape();
    r.columns = przyg_o2j;
    return reports::run_turnover_report(r);
}

bool getpardod_obroty(Value& lRoznice, Value& lAllStart) {
    // The colour set in force is returned by the call and put back at the end, after the inner
    // block has closed the window and the help line.
    const Value kept_colours = term::k_set_zestaw(Value(38));
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 6, 75, " Parametry dodatkowe wydruku raporto`w ", Value(38)));
        Value lens = Value::array(0);
        const std::string l1 = tk::_len("Dla inwentaryzacji drukowac`:", 1, lens);
        const std::string l2 = tk::_len("W pierwszym dniu zakresu uwzgle`dniac`:", 2, lens);
        term::devpos(4, 5);
        term::devout(l1);
        term::devpos(5, 5);
        term::devout(l2);
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        // The list offers document items first and differences second, so the choice is the
        // opposite of lRoznice and is turned back after the loop. lAllStart matches its own list
        // and is edited in place.
        Value items = Value(!lRoznice.as_log(false));
        const Value o1 = Value::array(
            {Value(" Pozycje dokumentu        "), Value(text::_p(" Ro`x`nice inwentaryzacyjne "))});
        const Value o2 = Value::array(
            {Value(" Wszystkie dokumenty  "), Value(text::_p(" Tylko inwentaryzacje` "))});
        int opcja = 1;
        // Moves between the two choices until inc_opcje reports the end. The values are kept
        // whichever key ended the loop; there is no way out that drops them.
        for (;;) {
            if (opcja == 1) tk::wybor_op(4, 5 + static_cast<int>(lens.at(1).as_num()), items, o1);
            if (opcja == 2)
                tk::wybor_op(5, 5 + static_cast<int>(lens.at(2).as_num()), lAllStart, o2);
            if (tk::inc_opcje(opcja, 2, 3)) break;
        }
        lRoznice = Value(!items.as_log(false));
    }
    term::k_set_zestaw(kept_colours);
    return true;
}

namespace {}  // namespace

bool reports::create_lots(const std::string& plik) {
    auto row = [](const char* name, const char* type, double width, double dec) {
        return Value::array({Value(name), Value(type), Value(width), Value(dec)});
    };
    // A lot's turnover adds the items of the period: its sums hold 14 whole digits and a sign,
    // past any one item's width, so that no sum stops the run half-way.
    const Value structure =
        Value::array({row("Cena", "N", 13, 2), row("Ilosc_mag", "N", 13, 5),
                      row("Ilosc_poz", "N", kSumWidth, 5), row("W_obr", "N", kSumWidth, 2)});
    // A table left open under this alias would block the new one, and an old index file would
    // belong to the former table, so both go before the table is created.
    if (db::_test_open(kLots)) db::_close_only(kLots);
    fs::ferase(plik + ".cdx");
    if (!db::create_dbf(plik, kLots, structure)) {
        fs::ferase(plik + ".dbf");
        return false;
    }
    try {
        // seek_lot needs this index, so a table without it is of no use: on an error it is closed
        // first and then both files are erased, and the caller gets false with nothing left
        // behind.
        db::ord_create(*area(kLots), plik, {"cena", "cena", ""});
        area(kLots)->set_order(1);
    } catch (const std::exception&) {
        db::_close_only(kLots);
        fs::ferase(plik + ".dbf");
        fs::ferase(plik + ".cdx");
        return false;
    }
    return true;
}

bool gen_raport_obr() {
    reports::TurnoverReport r;
    r.work_suffix = "2";
    r.extension = ".SM1";
    // Three characters for each column, as in the two-unit report: columns 1 to 5 are printed
    // first, then 9 and 10 as the sixth and seventh, then 14 to 16 as the eighth to tenth.
    r.layout = "  1  2  3  4  5  0  0  0  6  7  0  0  0  8  9 10";
    r.shape = &reports::goods_turnover_shape();
    r.columns = przyg_obroty;
    // The definitions and aDodDane are needed only where przyg_obroty adds the additional goods
    // columns, which it does with price history.
    r.load_definitions = history();
    r.declares_md_ilosc = true;
    return reports::run_turnover_report(r);
}

bool reports::run_turnover_report(const TurnoverReport& rep) {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    // Nothing has been changed yet at this point, so a missing table ends the run with no cleaning
    // up.
    if (!sm || !p || !h) return false;
    const int selected = db::areas().current_area();
    const bool hist = history();
    TurnoverRun run;
    run.shape = rep.shape;
    // The process name in the path keeps the work tables of programs running side by side apart.
    run.plik = fs::map_path(fs::join(db::przeds_path(), fs::nazwa_procesu() + rep.work_suffix));
    const int sm_order = sm->order_number();

    // Declared before the clean-up object, so the privates still exist while that object runs and
    // are released after it.
    memvar::PrivateScope scope;
    for (const char* n : {"ilosc_obr", "wart_obr", "wart_zak_p"}) scope.declare(n, Value(0.0));
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_cena_zak", Value());
    for (const char* n : kPrices) scope.declare(n, Value());
    scope.declare("akt_w", Value(""));
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array({::stock::reports::goods_types()}));
    for (const char* n : kTurnover) scope.declare(n, Value(0.0));
    for (const char* n : kStock) scope.declare(n, Value(0.0));
    scope.declare("czy_il_obr", Value(false));
    scope.declare("czy_wart_obr", Value(false));
    scope.declare("uwagi_analit", Value(""));
    scope.declare("inw_roznice", Value(false));
    scope.declare("lAllStart", Value(true));
    if (rep.load_definitions) scope.declare("aDodDane", Value::array());
    scope.declare("extension", Value(rep.extension));

    std::vector<std::string> restored;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // Ends before the work table exists and before orders are changed, and returns true, so
        // the caller does not take it for a failure.
        if (!turnover_kinds(run.kinds)) return true;
        if (!create_lots(run.plik)) {
            db::areas().select_area(selected);
            return false;
        }
    }
    // The orders are noted before the code below changes them. From here on the clean-up object
    // puts them back, also when an exception leaves the function.
    const int p_order = p->order_number(), h_order = h->order_number();
    TurnoverRun* outer = g_run;
    g_run = &run;
    reports::Finally finally{[&] {
        // The temporary orders are removed while the goods table is still in the report's state,
        // and only then is the former order set. The work table is likewise closed before its
        // files are erased.
        erase_temporary_orders(*sm);
        sm->set_order(sm_order);
        db::_close_only(kLots);
        fs::ferase(run.plik + ".dbf");
        fs::ferase(run.plik + ".cdx");
        sm->clear_relations();
        p->clear_relations();
        p->set_order(p_order);
        h->set_order(h_order);
        // Releases the variables load_goods_definitions brought in. The list is captured by
        // reference, so it is seen as filled later, and it is empty when nothing was loaded.
        for (const std::string& n : restored) memvar::release_publics(n);
        g_run = outer;
        db::areas().select_area(h->number());
    }};
    if (db::WorkArea* g = area("grupy")) g->set_order(2);
    if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
    h->set_order(3);
    p->set_order(3);
    p->clear_relations();
    // Makes the header follow each item. The expression must match the header's third order, set
    // above, or h would stand on a wrong document or none during the walk.
    p->set_relation(h->number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    sm->set_order(1);

    Value wartosci, typy, naglowki;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (rep.load_definitions) restored = load_goods_definitions();
        // No settings file: no additional goods data (the restore keeps a variable already
        // declared, so md_ilosc is declared only when the file did not bring it).
        if (rep.declares_md_ilosc &&
            std::none_of(restored.begin(), restored.end(),
                         [](const std::string& n) { return memvar::name_matches(n, "md_ilosc"); }))
            scope.declare("md_ilosc", Value(0));
        rep.columns(wartosci, typy, naglowki);
    }
    // Counted before goods_report_orders is called, so the number covers the orders the table has
    // of its own.
    const int ile = db::index_count(*sm);

    // The generator takes its settings by position, so the index of each entry is its meaning.
    // Entries not set below stay empty values.
    std::vector<Value> a(29);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = memvar::value("tytul_zest");
    goods_report_orders(a, ile, "11");
    a[13] = Value(rep.layout);
    // Called for a card before its row is printed. It goes through g_run, so it works only while
    // this function is running.
    a[14] = block([] {
        daj_dane_obroty(g_run->kinds, *g_run->shape);
        return Value();
    });
    // With price history the generator also gets the lot block and the alias of the table it walks
    // for the lot rows; without it both are empty texts and a card gives a single row.
    if (hist) {
        a[15] = block([] { return Value(daj_dz_dorap(*g_run->shape)); });
        a[16] = Value(kLots);
        a[17] = block([] { return Value(""); });
        a[18] = block([] { return Value(""); });
    } else {
        a[15] = Value("");
        a[16] = Value("");
    }
    a[21] = block(
        [] { return Value(text::_p("Skro`t material`u: ") + db::field_text(card(), "material")); });
    a[27] = Value::array({Value("Par. dod.")});
    // Parallel to the captions in the entry before. The choice is edited on copies and stored back
    // in the privates, which daj_dane_obroty reads anew for each card.
    a[28] = Value::array({block([] {
        Value r = memvar::value("inw_roznice"), s = memvar::value("lAllStart");
        getpardod_obroty(r, s);
        memvar::assign("inw_roznice", r);
        memvar::assign("lAllStart", s);
        return Value(true);
    })});
    // The generator starts from the selected area, so the goods table is selected last, after the
    // preparations that may have changed it.
    db::areas().select_area(sm->number());
    tk::generuj(a);
    return true;
}

}  // namespace stock
