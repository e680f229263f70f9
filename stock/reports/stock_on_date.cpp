// WYDR_STDZ: "Zestawienie stano`w magazynowych na dzien` ", the stock of every goods card (or,
// with price history, of every purchase-price lot) of the branch on a past date the operator
// chooses, with its values at the purchase price and at the three sale prices, beside the
// current stock and its values. It runs through the report generator: PRZYGOTUJ builds the
// column catalogue, DAJ_DANE computes each row into the run's privates, F_PRZED asks for the
// date and opens the snapshot that serves it, F_PO closes it.
//
// The run only reads the shared tables; it puts back the orders and relations it set, closes
// the snapshot table and removes the temporary index file of its ninth sort order on every way
// out, an error raised inside the run included.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// Null when no open area has the alias, so gen_stdz tests the tables it needs before the run
// starts and width_def falls back to a default width.
db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}
// Dereferences without a test: the callers below may run only while STAN_MAG is open, which
// gen_stdz checks first.
db::WorkArea& card() {
    return *area("stan_mag");
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
Value private_value(const char* name) {
    return reports::private_block(name);
}
Value card_field(const char* name) {
    return reports::field_block("stan_mag", name);
}
// Joins the letter code, the field's width padded to three places and the picker after the
// semicolon. A field 40 wide with no picker gives "1c40 ;". A table that is not open counts as a
// width of 10, so the catalogue can still be built.
std::string width_def(const char* alias, const char* field, const std::string& picker = "") {
    db::WorkArea* w = area(alias);
    const int n = w ? db::field_width(*w, field) : 10;
    return "1c" + padr(std::to_string(n), 3) + ";" + picker;
}
void set(const memvar::Name& name, double v) {
    memvar::assign(name, Value(v));
}
// Key of branch, record kind, goods code and warehouse, taken from the record STAN_MAG stands on,
// so it must be built before the area is moved. filt is two characters in both uses, "11" for the
// card and "0 " for its lots, which keeps the goods code at one place in the key. Warehouse 7 is
// written as "  7".
std::string card_key(const std::string& filt) {
    db::WorkArea& c = card();
    return text::_pl(suite::przeds() + suite::zaklad() + filt + db::field_text(c, "material") +
                     str(db::field_num(c, "magazyn"), 3, 0));
}

// Three parallel lists: index 0 to 2 is sale price 1 to 3 net, 3 to 5 the same prices gross.
// daj_dane pairs them by index with the array daj_cenki fills, and przygotuj with its captions, so
// a change of order in one must be made in the others.
constexpr const auto& kPrices = reports::kSalePrices;
constexpr const char* kOnDate[] = {"w_mag_c1",  "w_mag_c2",  "w_mag_c3",
                                   "w_mag_cb1", "w_mag_cb2", "w_mag_cb3"};
constexpr const char* kCurrent[] = {"w_akt_c1",  "w_akt_c2",  "w_akt_c3",
                                    "w_akt_cb1", "w_akt_cb2", "w_akt_cb3"};

// Six privates a row sets, each found by its name once for the program's run.
struct SixNames {
    explicit SixNames(const char* const (&n)[6])
        : at{memvar::Name(n[0]), memvar::Name(n[1]), memvar::Name(n[2]),
             memvar::Name(n[3]), memvar::Name(n[4]), memvar::Name(n[5])} {}
    const memvar::Name at[6];
};
// The static is built at the first call and then shared, so the look-up of the six names is not
// repeated for the rows that follow.
const SixNames& price_names() {
    static const SixNames n(kPrices);
    return n;
}
const SixNames& on_date_names() {
    static const SixNames n(kOnDate);
    return n;
}
const SixNames& current_names() {
    static const SixNames n(kCurrent);
    return n;
}

}  // namespace

// Lists the columns once and splits them into three parallel arrays: the value blocks, the type
// definitions and the captions. The order of the list is the numbering that the default layout in
// gen_stdz counts on. The results are appended, so an array that already has elements keeps them
// in front and shifts the numbers.
bool przygotuj(Value& wartosci, Value& typy, Value& naglowki, bool lAnalityki) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    const bool bez_historii = memvar::log("sp_ceny");
    // A null caption marks a value column whose heading is put together in the closing loop.
    struct Col {
        const char* caption;
        std::string def;
        Value value;
    };
    std::vector<Col> cols = {
        {"Skro`t material`u", "1c13 ;daj_view_mat( \"\", 1 )", card_field("material")},
        {"Nazwa material`u", "1c40 ;daj_view_mat( \"\", 2 )", card_field("nazwa_mat")},
        {"Numer magazynu", "1n3  ;wyb_mag(\"wybor\")$", card_field("magazyn")},
        {"J.m.", width_def("jm", "nazwa", "slownik_jm()"),
         block([] { return Value(daj_jm_naz()); })},
    };
    // A card without its own price may cover lots bought at several prices, so the purchase price
    // gets a column only for lots or with sp_ceny. When it is there the later columns move by one:
    // the stock on the date is column 12 with it and 11 without.
    if (lAnalityki || bez_historii)
        cols.push_back(
            {"Cena zakupu", bez_historii ? "1n132;$" : "0n132;$", private_value("_cena_zak")});
    const char* price_caps[] = {"Cena sprzedax`y 1 NETTO",  "Cena sprzedax`y 2 NETTO",
                                "Cena sprzedax`y 3 NETTO",  "Cena sprzedax`y 1 BRUTTO",
                                "Cena sprzedax`y 2 BRUTTO", "Cena sprzedax`y 3 BRUTTO"};
    for (int i = 0; i < 6; ++i)
        cols.push_back({price_caps[i], "1n132;$", private_value(kPrices[i])});
    cols.push_back({"Ilos`c` na magazynie", "1n135", private_value("_ilosc")});
    cols.push_back({"Wart. wg stanu mag. i ceny zak.", "1n152", private_value("_wart_zak")});
    const char* kinds[] = {"sp.1 NETTO",  "sp.2 NETTO",  "sp.3 NETTO",
                           "sp.1 BRUTTO", "sp.2 BRUTTO", "sp.3 BRUTTO"};
    // These six must come before the six current values below: the closing loop tells the two
    // groups apart only by counting the null captions, the first six being the values on the date.
    for (int i = 0; i < 6; ++i) cols.push_back({nullptr, "1n152", private_value(kOnDate[i])});
    cols.push_back({"Aktualny stan na magazynie", "1n135", card_field("ilosc")});
    cols.push_back({"Wart. wg akt. stanu i ceny zak.", "1n152", private_value("_wart_z_akt")});
    for (int i = 0; i < 6; ++i) cols.push_back({nullptr, "1n152", private_value(kCurrent[i])});
    std::vector<Col> rest = {
        {"Uwagi", width_def("stan_mag", "uwagi"), card_field("uwagi")},
        {"Grupa", "1s1", card_field("grupa")},
        {"Waluta", "1c3  ;", card_field("waluta")},
        {"Stawka VAT", "1c10 ;", private_value("_vat")},
        {"Stawka ryczal`tu", "1n 41;$", block([] {
             // The rate depends on the year, taken from pik_data when it holds a date and
             // otherwise from today.
             const Value d = memvar::value("pik_data");
             int y = 0, m = 0, dd = 0;
             split_date(d.is_date() ? d.date() : today(), y, m, dd);
             return documents::ry_staw1(db::field_num(card(), "ryczalt"), y);
         })},
        {"SWW", "1c20 ;", card_field("sww")},
        {"Czy cena sp. brutto ?", "1l1", card_field("czy_brut")},
    };
    cols.insert(cols.end(), rest.begin(), rest.end());
    for (const reports::CardColumn& c : reports::card_sale_columns())
        cols.push_back({c.caption, c.def, card_field(c.field)});
    std::vector<Col> tail = {
        {"Grupa towarowa", width_def("grupy", "nazwa", "ViewGroups( \"wybor\", .f., NIL, .f. )"),
         block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); })},
        {"PKWiU", "1c18 ;SlowPKWiUg()", private_value("_pkwiu")},
    };
    cols.insert(cols.end(), tail.begin(), tail.end());
    // The counters walk the kinds list twice: the first null caption gets "sp.1 NETTO" for the
    // date, the seventh gets "sp.1 NETTO" again for the current stock.
    int on_date = 0, current = 0;
    for (Col& c : cols) {
        std::string caption;
        if (c.caption) {
            caption = c.caption;
        } else if (on_date < 6) {
            caption = std::string("Wartos`c` wg stanu mag. i ceny ") + kinds[on_date++];
        } else {
            caption = std::string("Wartos`c` wg akt. stanu i ceny ") + kinds[current++];
        }
        // The three arrays grow together, so one index describes one column in all of them.
        wartosci.arr().push_back(c.value);
        typy.arr().push_back(Value(c.def));
        naglowki.arr().push_back(Value(caption));
    }
    return true;
}

// With sp_ceny the row itself holds the unit. Otherwise the row may be a lot, and the unit is read
// from the "11" card of the same goods and warehouse; six blanks stand in when there is no such
// card. The area is saved around the seek so that the report goes on from its own row.
std::string daj_jm_naz() {
    std::string jm;
    if (memvar::log("sp_ceny")) {
        jm = db::field_text(card(), "jm");
    } else {
        const std::string key = card_key("11");
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", 4);
        jm = card().seek(Value(key)) ? db::field_text(card(), "jm") : std::string(6, ' ');
        db::odtw_obszar(saved);
    }
    return suite::jm_nazwa(Value(jm));
}

// Works out one row from the record STAN_MAG stands on and leaves the results in privates, where
// the column blocks pick them up. The quantity is the opening stock at st_data_od plus the
// document items up to st_data_do: an opening 10 and items that sum to -2 give 8. The prices and
// the current values are set before the items are walked.
void daj_dane(const KindTable& kinds, bool lAnalityki, int nOtwBaza) {
    const int selected = db::areas().current_area();
    using namespace memvar::literals;
    const SixNames &on_date = on_date_names(), &current = current_names();
    for (const memvar::Name& n : on_date.at) set(n, 0);
    set("_wart_zak"_mv, 0);
    set("_wart_z_akt"_mv, 0);
    db::WorkArea& c = card();
    const bool bez_historii = memvar::log("sp_ceny"_mv);
    // A start that is not a date becomes an empty Date, an end that is not one becomes today.
    const Value od = memvar::value("st_data_od"_mv), do_ = memvar::value("st_data_do"_mv);
    const Date st_od = od.is_date() ? od.date() : Date{};
    const Date st_do = do_.is_date() ? do_.date() : today();
    // The row's fields are copied now because the seeks below leave the row for its card or its
    // lots.
    const std::string filt = db::field_text(c, "filt");
    const std::string mat = db::field_text(c, "material");
    const int mag = static_cast<int>(db::field_num(c, "magazyn"));
    const double cena = db::field_num(c, "cena");
    const double ilosc = db::field_num(c, "ilosc");
    double il = daj_il_pocz(nOtwBaza, mat, mag, filt, cena, st_od);
    double prices[6] = {};

    // The card of the row's goods and warehouse gives the prices (a lot row looks it up).
    {
        Value saved;
        if (lAnalityki) {
            const std::string key = card_key("11");
            db::zap_obszar(saved, "STAN_MAG", 4);
            // A lot with no card is moved to record 0, so its tax symbol, code and prices are not
            // taken from some other card.
            if (!c.seek(Value(key))) c.go_to(0);
        }
        memvar::assign("_vat"_mv, Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
        memvar::assign("_pkwiu"_mv, db::field_value(&c, "pkwiu"));
        // The rate stays 0 when WALUTY is not open or no rate is found for the card's currency on
        // the closing date.
        double kurs = 0;
        if (area("waluty") &&
            suite::currency::dobra_wal(Value(st_do), true, db::field_text(c, "waluta")))
            kurs = db::field_num(*area("waluty"), "kurs_wal_s");
        // daj_cenki is not told which card to use, so the prices must be taken while STAN_MAG
        // still stands on the card, before the area is put back for a lot.
        daj_cenki(kurs, prices);
        for (int i = 0; i < 6; ++i) set(price_names().at[i], prices[i]);
        if (lAnalityki) db::odtw_obszar(saved);
    }

    double wart_zak = 0;
    if (bez_historii || lAnalityki) {
        // The price is rounded before it is multiplied, so that the value agrees with the price
        // printed: 10 pieces at 1.234 are worth 12.30, not 12.34.
        const double cena_zak = e_round(cena, 2);
        set("_cena_zak"_mv, cena_zak);
        set("_wart_z_akt"_mv, e_round(cena_zak * ilosc, 2));
    } else {
        set("_cena_zak"_mv, 0);
        // A card with price history has no single price, so its current value is summed lot by
        // lot: 3 at 1.234 and 2 at 2.00 give 3.69 + 4.00 = 7.69.
        double akt = 0;
        std::vector<double> prices_seen;
        const std::string key = card_key("0 ");
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", 4);
        // The whole key is tested again on each record, so a card without lots makes no pass
        // wherever the seek stops, and the walk ends at the next warehouse or goods code.
        for (c.seek(Value(key), true);
             !c.eof() && db::field_text(c, "przeds") == suite::przeds() &&
             db::field_text(c, "zaklad") == suite::zaklad() && db::field_text(c, "filt") == "0 " &&
             db::field_text(c, "material") == mat && db::field_num(c, "magazyn") == mag;
             c.skip(1)) {
            const double lot_cena = db::field_num(c, "cena");
            const double nCen = e_round(lot_cena, 2);
            akt += e_round(db::field_num(c, "ilosc") * nCen, 2);
            // Lots of one price share the snapshot of the price: counted once, whole.
            if (nOtwBaza == 1 &&
                std::find(prices_seen.begin(), prices_seen.end(), lot_cena) == prices_seen.end()) {
                // The comparison is on the unrounded price. Two lots at 5.00 with 10 pieces in the
                // snapshot add 50.00 once, not 100.00; lots at 1.231 and 1.234 count as two prices
                // though both round to 1.23.
                prices_seen.push_back(lot_cena);
                wart_zak +=
                    e_round(il_pocz_of_price(nOtwBaza, mat, mag, "0 ", lot_cena, st_od) * nCen, 2);
            }
        }
        db::odtw_obszar(saved);
        set("_wart_z_akt"_mv, akt);
    }
    for (int i = 0; i < 6; ++i) set(current.at[i], e_round(ilosc * prices[i], 2));

    // The walk covers the documents from the opening date to the closing one for this goods code
    // and warehouse.
    ItemWalk w;
    w.cMat = mat;
    w.nMag = mag;
    w.nCena = cena;
    w.lAnalityki = lAnalityki;
    w.from = st_od;
    w.to = st_do;
    // gen_stdz has already linked POZYCJE to NAGLOWEK for the whole run, so the walk need not do
    // it for each row.
    w.set_relation = false;
    // Only a card with many lots hands over the address of its value, because there the value
    // cannot be got as quantity times one price. In the other cases it is worked out after the
    // walk.
    w.wart_zak = !bez_historii && !lAnalityki ? &wart_zak : nullptr;
    il += branch_items_to_date(w, kinds);
    // Replaces the quantity of a lot, so it has to come before _ilosc and the values that are
    // derived from il.
    if (lAnalityki) il = lot_of_its_price(il, nOtwBaza, st_od);
    set("_ilosc"_mv, il);
    // The past quantity is valued at the sale prices taken from the card as it is now; of the
    // price data only the currency rate was looked up for the closing date.
    for (int i = 0; i < 6; ++i) set(on_date.at[i], e_round(il * prices[i], 2));
    if (bez_historii || lAnalityki) wart_zak = e_round(il * memvar::num("_cena_zak"_mv), 2);
    set("_wart_zak"_mv, wart_zak);
    db::areas().select_area(selected);
}

namespace {

// The run's state beside its privates: the kind table, the record kind, the temporary order.
struct StockOnDateRun {
    KindTable kinds;
    bool lAnalityki = false;
    int orders_at_start = 0;
};
// The generator's blocks take no arguments, so they reach the run through this pointer. gen_stdz
// sets it and puts the former one back at its end; outside a run it is null, which f_przed tests
// for.
StockOnDateRun* g_run = nullptr;

// 1 means the snapshot table STANDZIEN is open, 0 that no snapshot serves the date and the
// documents alone are counted, -1 that nothing is open. A private that is missing or not a number
// also reads as -1.
int open_state() {
    const Value* v = memvar::find("nOtwBaza");
    return v && v->is_num() ? static_cast<int>(v->num()) : -1;
}

}  // namespace

namespace {

// With no snapshot serving the date the stock on it is counted from the documents alone, which
// is the stock only of a card whose documents give its whole current stock. The number of the
// branch's goods cards whose documents do not (services hold no stock), with the first one's
// code in first.
int cards_without_their_documents(const KindTable& kinds, std::string& first) {
    db::WorkArea& c = card();
    db::KeepArea keep(&c, db::KeepArea::kOrderRecord);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // The end lies a hundred years ahead so that items dated after today are counted too: the
    // card's current stock is compared with the whole of its documents.
    const Date end{today().jd + 365 * 100};
    int count = 0;
    tk::WindowGuard note(tk::kom4(Value("sprawdzanie stano`w kart ...")));
    // Going by record number makes the pass independent of the order in force, but it also reaches
    // deleted records, hence the test for them.
    for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
        c.go_to(r);
        if (c.table().deleted() || db::field_text(c, "przeds") != przeds ||
            db::field_text(c, "zaklad") != zaklad || db::field_text(c, "filt") != "11")
            continue;
        // A service's documents never move its card: its stock is nothing to agree with.
        if (db::field_text(c, "grupa") == "u") continue;
        ItemWalk w;
        w.cMat = db::field_text(c, "material");
        w.nMag = static_cast<int>(db::field_num(c, "magazyn"));
        w.nCena = db::field_num(c, "cena");
        w.to = end;
        w.set_relation = false;
        // Half a unit of the fifth decimal: a rounding difference of 0.0000001 agrees, while
        // 0.00001, the smallest step of a quantity with five decimals, counts as a difference.
        if (std::abs(branch_items_to_date(w, kinds) - db::field_num(c, "ilosc")) < 0.000005)
            continue;
        if (count++ == 0) first = alltrim(w.cMat);
    }
    return count;
}

// Says that the stock on the date cannot be known: no snapshot serves it and the documents do
// not give the current stock of some cards.
void stock_unknown(Date d, int cards, const std::string& first) {
    tk::kom3(Value::array(
                 {Value("Brak zapisu stano`w \"na dzien`\" z " + dtoc(d) + " lub wczes`niejszego,"),
                  Value("a dokumenty nie daja` aktualnego stanu " + std::to_string(cards) +
                        " kart (np. " + first + ")."),
                  Value("Stano`w na ten dzien` nie mox`na poznac`: zestawienie nie powstanie.")}));
}

}  // namespace

// Walks the documents of the branch's cards anew at each call, and shows the message itself when
// some card does not agree, so the caller has only to stop.
bool stock_knowable(Date d, const KindTable& kinds) {
    std::string first;
    const int cards = cards_without_their_documents(kinds, first);
    if (cards > 0) stock_unknown(d, cards, first);
    return cards == 0;
}

// Gives true only when a date was entered, the opening did not fail and, with no snapshot, the
// documents account for the current stock. The dates, the title and nOtwBaza are left in privates
// for daj_dane and f_po.
bool f_przed() {
    tk::ColourSetGuard colours{Value(38)};
    const int selected = db::areas().current_area();
    // Set before the question, so that leaving with Esc gives the closing code nothing to close.
    memvar::assign("nOtwBaza", Value(-1));
    bool ok = false;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 10, 19, 13, 63, "Wprowadz` date` zestawienia", Value(38)));
        const std::string label = "Stany magazynowe na dzien`:";
        term::put_text(12, 23, text::_p(label), term::pair_attr(38, 1));
        Value d = memvar::value("st_data_do");
        tk::GetList fields;
        // The column is counted from the label after its conversion by text::_p, since the text as
        // written can differ in length from the text shown.
        auto g =
            tk::Get::ref(12, 23 + static_cast<int>(text::_p(label).size()) + 1, d, "st_data_do");
        g->valid([](tk::Get& f) {
            Value v = f.var_get();
            return v.is_date() && !v.date().empty();
        });
        fields.push_back(g);
        tk::readmodal(fields);
        // Esc leaves the form without passing the check on the field, so the date is tested once
        // more here.
        if (term::lastkey() != term::K_ESC && d.is_date() && !d.date().empty()) {
            memvar::assign("st_data_do", d);
            memvar::assign(
                "r_tytul1",
                Value(padr(text::_p("Zestawienie stano`w magazynowych na dzien` " + dtoc(d.date())),
                           75)));
            const int state = open_stdz(d.date());
            memvar::assign("nOtwBaza", Value(state));
            if (state != -1) {
                // daj_dane counts the items from this date, so it has to match the state just
                // opened.
                memvar::assign("st_data_od", Value(daj_d_od(state, d.date())));
                ok = true;
            }
            // The refusal leaves nOtwBaza at 0, which is right: only state 1 has a table to close.
            if (state == 0 && g_run && !stock_knowable(d.date(), g_run->kinds)) ok = false;
        }
    }
    db::areas().select_area(selected);
    return ok;
}

// Resetting the state makes a second call harmless; the clean-up in gen_stdz then finds nothing
// left to close.
void f_po() {
    if (open_state() == 1) db::_close_local("STANDZIEN");
    memvar::assign("nOtwBaza", Value(-1));
}

// Returns false before anything has been changed when a table is not open or the document kinds
// cannot be read. From there on the clean-up block below undoes the settings.
bool gen_stdz(Date dDataZest, bool lAnalityki) {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    if (!sm || !p || !h) return false;
    StockOnDateRun run;
    run.lAnalityki = lAnalityki;
    if (!build_kind_table(run.kinds)) return false;

    // Must be declared before the clean-up block: objects are destroyed in reverse order, so
    // nOtwBaza still exists when the clean-up asks for the state.
    memvar::PrivateScope scope;
    for (const char* n : {"_cena_zak", "_ilosc", "_wart_zak", "_wart_z_akt"})
        scope.declare(n, Value(0.0));
    for (const char* n : kPrices) scope.declare(n, Value(0.0));
    for (const char* n : kOnDate) scope.declare(n, Value(0.0));
    for (const char* n : kCurrent) scope.declare(n, Value(0.0));
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_pkwiu", Value(""));
    scope.declare("st_data_od", Value(Date{}));
    scope.declare("st_data_do", Value(dDataZest));
    scope.declare("nOtwBaza", Value(-1));
    scope.declare("kod", Value(1));
    scope.declare(
        "T_Glob",
        Value::array({::stock::reports::goods_types()}));
    scope.declare("extension", Value(".SD1"));

    const int sm_order = sm->order_number(), p_order = p->order_number(),
              h_order = h->order_number();
    StockOnDateRun* outer = g_run;
    g_run = &run;
    // Runs on a normal return and when an exception passes through. The snapshot is closed here if
    // the run broke off before f_po.
    reports::Finally finally{[&] {
        if (open_state() == 1) db::_close_local("STANDZIEN");
        reports::erase_temporary_orders(*sm);
        sm->set_order(sm_order);
        sm->clear_relations();
        p->clear_relations();
        p->set_order(p_order);
        h->set_order(h_order);
        g_run = outer;
    }};
    if (db::WorkArea* g = area("grupy")) g->set_order(2);
    if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
    h->set_order(3);
    p->set_order(3);
    p->clear_relations();
    // The relation seeks in the order NAGLOWEK has in force, so order 3 is set on it first; each
    // item then brings its document's header along.
    p->set_relation(h->number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    sm->set_order(1);

    Value wartosci, typy, naglowki;
    przygotuj(wartosci, typy, naglowki, lAnalityki);
    // Counted before the report can add its temporary order to STAN_MAG.
    run.orders_at_start = db::index_count(*sm);
    const int ile = run.orders_at_start;
    const std::string filt = lAnalityki ? "0 " : "11";

    std::vector<Value> a(25);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Zestawienie stano`w magazynowych na dzien` " + dtoc(dDataZest));
    reports::goods_report_orders(a, ile, filt);
    // The default layout: goods code, name, warehouse, the price (purchase price where the
    // catalogue has one, else sale price 1 net), the stock on the date and its value at it.
    a[13] = Value(lAnalityki || memvar::log("sp_ceny") ? "  1  2  3  0  4  0  0  0  0  0  0  5  6"
                                                       : "  1  2  3  0  5  0  0  0  0  0  4  0  6");
    // The state is asked for at each row and not stored when the block is made, because f_przed
    // opens the snapshot only after this array is complete.
    a[14] = block([] {
        daj_dane(g_run->kinds, g_run->lAnalityki, open_state());
        return Value();
    });
    a[15] = Value("");
    a[16] = Value("");
    a[21] = block(
        [] { return Value(text::_p("Skro`t material`u: ") + db::field_text(card(), "material")); });
    a[22] = block([] { return Value(f_przed()); });
    a[24] = block([] {
        f_po();
        return Value();
    });
    db::areas().select_area(sm->number());
    tk::generuj(a, tk::RelatedRows::with_main_columns, tk::Totals::summed_columns);
    return true;
}

bool wydr_stdz() {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(Date{}));
    if (suite::blokada(1)) return true;
    int choice = 0;
    {
        tk::StatlineGuard help("Enter-Potwierdzenie,Esc-Rezygnacja");
        tk::MenuOptions o;
        o.top = term::row() + 1;
        o.left = std::max(0, term::col() - 1);
        // With sp_ceny there is no separate lot kind to list, so the second line cannot be chosen.
        o.selectable = {true, !memvar::log("sp_ceny")};
        o.title = " Rodzaj rekordo`w ";
        choice = tk::menu({"   syntetyczne   ", "   analityczne   "}, o);
    }
    if (choice == 0) return true;
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    if (!documents::czy_sa_doki()) return true;
    db::WorkArea* h = area("naglowek");
    db::WorkArea* sm = area("stan_mag");
    if (!h || !sm) return true;
    const int h_order = h->order_number();
    // The clean-up block does not exist yet at this point, so the selected area is put back by
    // hand.
    if (!db::_open_set("WALUTY | GRUPY | MATGRUPY", "SSS")) {
        db::areas().select_area(selected);
        return true;
    }
    // A scope belongs to the order in force when it is set or cleared, so order 2 is chosen before
    // its scope is removed and the order found at the start comes back last.
    reports::Finally finally{[&] {
        h->set_order(2);
        db::db_set_scope(*h, 255, Value());
        h->set_filter("");
        h->set_order(h_order);
        db::_close_set("WALUTY");
        db::areas().select_area(selected);
    }};
    // The callback closes the waiting note when branch_has_goods calls for it, so the note need
    // not stay over a message.
    if (!reports::branch_has_goods([&] { note.close(); })) return true;
    db::areas().select_area(h->number());
    documents::dziendata(block([] { return Value(false); }));
    const Value d = memvar::value("_data_dok");
    note.close();
    // The date found in _data_dok is only the first proposal; f_przed asks again and its answer
    // counts.
    gen_stdz(d.is_date() && !d.date().empty() ? d.date() : today(), choice == 2);
    return true;
}

namespace {

// Static objects, built at program start, that make the two functions callable by name from
// expression text.
const expr::Registrar reg_wydr_stdz("WYDR_STDZ", [](expr::Args&) { return Value(wydr_stdz()); });
const expr::Registrar reg_daj_jm_naz("DAJ_JM_NAZ", [](expr::Args&) { return Value(daj_jm_naz()); });

}  // namespace

}  // namespace stock
