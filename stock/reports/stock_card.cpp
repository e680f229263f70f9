// GEN_KARTA: "Wyszczego`lnienie obroto`w dla towaru", the stock card. For every stock record of
// the branch (a goods card per price without price history, a purchase-price lot with it) the
// report generator lists the document items of the record's goods item and warehouse dated in
// a period: receipt, issue and the running stock after each item, their values at the record's
// purchase price, the document and its counterparty. The running stock starts at 0 or, on the
// operator's request ("Par. dod."), at the stock at the end of the day before the period.
//
// FUNC_MATKA prepares each stock record, DZIALANIE each item, PRZYG_KARM builds the column
// catalogue. The run only reads the shared tables and puts back orders, relations and the
// selected work area on every way out.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "goods/adddata/goods_data.h"
#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/goods_types.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// Item numbers are compared as raw five-character text, so the four leading spaces are part of the
// value. Trimming nr_poz or writing a bare "0" would make every test against this constant fail.
constexpr const char* kSubLine = "    0";

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}
// The pointer is dereferenced without a test, so stan_mag has to be open. gen_karta checks that
// before it builds any block that calls this.
db::WorkArea& rec() {
    return *area("stan_mag");
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
Value private_value(const char* name) {
    return reports::private_block(name);
}
Value field_of(const char* alias, const char* name) {
    return reports::field_block(alias, name);
}
// Field width as text for a column definition, padded to three characters so that what follows it
// keeps its place: a width of 40 gives "40 ". With the table not open the width is taken as 10.
std::string w3(const char* alias, const char* field) {
    db::WorkArea* w = area(alias);
    return padr(std::to_string(w ? db::field_width(*w, field) : 10), 3);
}
double mem(const char* n) {
    return memvar::num(n);
}
void set(const char* n, double v) {
    memvar::assign(n, Value(v));
}

// The goods card record (filt "11") of the current stock record's goods item and warehouse, by
// an exact seek on order 4; fn runs on it (nullptr when there is none). STAN_MAG comes back.
void on_goods_card(const std::function<void(db::WorkArea*)>& fn) {
    db::WorkArea& c = rec();
    // The key is built before the work area is touched, because the seek below moves the same
    // stan_mag cursor that supplies the goods item and warehouse.
    const std::string key =
        text::_pl(suite::przeds() + suite::zaklad() + "11" + db::field_text(c, "material") +
                  str(db::field_num(c, "magazyn"), 3, 0));
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    // fn has to copy out what it needs. The pointer leads to the shared stan_mag area, which
    // stands on another record again once odtw_obszar has run.
    fn(c.seek(Value(key)) ? &c : nullptr);
    db::odtw_obszar(saved);
}

// The run's kind table (with the stock effect code of each kind) and opening-stock state.
struct CardRun {
    // zn_mag runs parallel to kinds.doki: one index, found by kinds.find, serves both.
    // card_kind_table fills them together.
    KindTable kinds;
    std::vector<std::string> zn_mag;
    StockAtDateState stock;
};
// The generator's blocks capture no run state and reach it through this pointer, so it is set for
// the whole of tk::generuj. gen_karta keeps the previous value and puts it back, which lets one
// run nest inside another.
CardRun* g_card = nullptr;

// Pairs of private variable and kontrahe field. dzialanie goes through them twice, first to blank
// the variables and then to fill them. The two tax number variables are not here because they pass
// through suite::daj_nip.
const char* const kCounterparty[][2] = {
    {"_skrot", "skrot"},   {"_nazwa", "nazwa"}, {"_grupa", "grupa"}, {"_miasto", "miasto"},
    {"_ulica", "ulica"},   {"_nr_d", "nr_d"},   {"_nr_m", "nr_m"},   {"_kod", "kod"},
    {"_poczta", "poczta"}, {"_regon", "regon"}};

}  // namespace

// Fills the descriptive goods variables for the current stock record. Without price history that
// record is itself the goods card and is copied directly; a purchase-price lot takes the texts
// from the card with filt "11". A lot with no such card gets empty texts, so nothing of the
// previous record remains.
bool dane_synt() {
    const char* const fields[][2] = {{"_plu", "plu"},
                                     {"_nazwa_mat", "nazwa_mat"},
                                     {"_nazwa_fis", "nazwa_fis"},
                                     {"_dzial", "dzial"},
                                     {"_pkwiu", "pkwiu"}};
    auto copy = [&](db::WorkArea* c) {
        for (auto [var, field] : fields)
            memvar::assign(var, c ? db::field_value(c, field) : Value(""));
    };
    if (memvar::log("sp_ceny"))
        copy(&rec());
    else
        on_goods_card(copy);
    return true;
}

// The bar code is looked up on the goods card in both kinds of run. With no card the result is
// blanks of the field's full width, which keeps the column's width steady.
std::string dajkodpaskowy() {
    std::string s(static_cast<size_t>(db::field_width(rec(), "kodpaskowy")), ' ');
    on_goods_card([&](db::WorkArea* c) {
        if (c) s = db::field_text(*c, "kodpaskowy");
    });
    return s;
}

// Name used as a block in the selection fields of the report. The current record answers directly
// when it is a goods card; for a lot the card is sought, and 40 blanks stand for a missing card.
std::string st_naz_mat() {
    if (memvar::log("sp_ceny")) return db::field_text(rec(), "nazwa_mat");
    std::string s(40, ' ');
    on_goods_card([&](db::WorkArea* c) {
        if (c) s = db::field_text(*c, "nazwa_mat");
    });
    return s;
}

// Runs once per stock record, before its items. It fills the goods texts, places pozycje at the
// start of the period and sets il_stan, which dzialanie then carries from item to item. "N" is the
// normal result; "T" comes back, with przerwanie set, when the opening stock could not be worked
// out.
std::string func_matka(StockAtDateState& opening) {
    dane_synt();
    db::WorkArea& c = rec();
    db::WorkArea* p = area("pozycje");
    const Date od = memvar::value("_data_od").date();
    // The date is the last part of the key, so the items of one goods item and warehouse stand in
    // date order and the walk begins at the period's start instead of the item's first document.
    // This depends on order 3, which gen_karta sets on pozycje.
    if (p)
        p->seek(Value(db::field_text(c, "przeds") + db::field_text(c, "zaklad") +
                      text::_pl(db::field_text(c, "material")) +
                      str(db::field_num(c, "magazyn"), 3, 0) + dtos(od)),
                true);
    set("il_stan", 0);
    std::string s1, s2, s3;
    daj_skrdst(s1, s2, s3);
    memvar::assign("_skr_dost1", Value(s1));
    memvar::assign("_skr_dost2", Value(s2));
    memvar::assign("_skr_dost3", Value(s3));
    if (memvar::log("r_stanpocz")) {
        // stdz_tow may move pozycje while it counts, so the place found by the seek is kept and
        // put back afterwards. 0 stands for no item found.
        const uint32_t at = p && !p->eof() ? p->recno() : 0;
        StdzTowArgs a;
        // The opening stock belongs to the end of the previous day, since items dated on the first
        // day are listed and added by dzialanie. For a period from 1 March 2023 the day asked for
        // is 28 February.
        a.ddata = Date{od.jd - 1};
        a.lAnalityki = !memvar::log("sp_ceny");
        a.lZamBazy = false;
        a.lZamkRelacje = false;
        double il = 0;
        const bool ok = stdz_tow(a, il, opening);
        memvar::assign("nOtwBaza", Value(opening.nOtwBaza));
        memvar::assign("data_st_od", Value(opening.data_st_od));
        // The position is put back before the result is tested, so it holds on the failing way out
        // too.
        if (p) p->go_to(at);
        if (!ok) {
            memvar::assign("przerwanie", Value(true));
            return "T";
        }
        // A lot that shares its price with other lots opens at its own share of the price.
        if (a.lAnalityki) il = lot_of_its_price(il, opening.nOtwBaza, opening.data_st_od);
        set("il_stan", il);
    }
    return "N";
}

// Works out one item's receipt, issue and new running stock and loads its counterparty. "" comes
// back for an item that counts and "T" for one that does not. il_stan is both input and output, so
// items must come in date order, and a skipped item leaves it unchanged.
std::string dzialanie(const KindTable& kinds, const std::vector<std::string>& zn_mag) {
    db::WorkArea& c = rec();
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    set("il_przychod", 0);
    set("il_rozchod", 0);
    // The rounded price is used for the value columns and for matching old_cw. The match with the
    // item's own price further down uses the unrounded field.
    const double cena_zak = e_round(db::field_num(c, "cena"), 2);
    set("cena_zak", cena_zak);
    db::WorkArea* k = area("kontrahe");
    // All counterparty variables are blanked before any return, otherwise an item whose
    // counterparty is not found would show the one of the item before. The blanks have the field's
    // width.
    for (auto [var, field] : kCounterparty)
        memvar::assign(
            var, Value(std::string(static_cast<size_t>(k ? db::field_width(*k, field) : 0), ' ')));
    const size_t nip_w = static_cast<size_t>(k ? db::field_width(*k, "nip") : 13);
    memvar::assign("_nip", Value(std::string(nip_w, ' ')));
    memvar::assign("_nip_ue", Value(std::string(nip_w, ' ')));
    // These two assignments come after the loop on purpose of order: they replace the widths it
    // gave _kod and _grupa with fixed ones, six characters and one.
    memvar::assign("_kod", Value(std::string(6, ' ')));
    memvar::assign("_grupa", Value(" "));
    if (!p || !h || p->eof()) return "T";
    const bool bez_historii = memvar::log("sp_ceny");
    const std::string nr_poz = db::field_text(*p, "nr_poz");
    const bool usluga = db::field_text(*p, "grupa") == "u";
    const double cena = db::field_num(*p, "cena");
    const double ilosc = db::field_num(*p, "ilosc");
    const double il_analit = db::field_num(*p, "il_analit");
    const double old_cw = e_round(db::field_num(*p, "old_cw"), 2);
    // i is negative for a document kind missing from the table, and both zn_mag and the kind
    // vectors may be indexed only after that test. An item of such a kind at the record's price
    // still counts, with zero receipt and issue.
    const int i = kinds.find(db::field_text(*h, "dokument"));
    double przychod = 0, rozchod = 0, stan = mem("il_stan");
    bool counts = true;
    // A deposit document made from a document holds copies of that document's deposit
    // packaging as its main items: the document moved them, the copies move nothing.
    if (deposit_copy(*h, *p)) {
        counts = false;
    } else if (db::field_num(c, "cena") == cena) {
        // An item belongs to the record whose price equals its own. Even then it is left out when
        // its document has czy_nic set, wtorny equal to 1 or 3, or a status above 0.
        const double wtorny = db::field_num(*h, "wtorny");
        if (db::field_value(h, "czy_nic").as_log(false) || wtorny == 1 || wtorny == 3 ||
            db::field_num(*h, "status") > 0) {
            counts = false;
        } else if (i < 0) {
            set("znak", 0);
        } else {
            const size_t n = static_cast<size_t>(i);
            // The sign gives the direction of the movement: above 0 a receipt, below 0 an issue.
            // It is a local copy because the branch for the sub line may reverse it.
            double znak = kinds.te_znaki[n];
            const int type = kinds.typy_doki[n];
            if (type == 8) {
                // For kind type 8 just the sub line moves stock, and the sign of il_analit decides
                // the column. With il_analit -3 and a running stock of 10, the issue is 3 and the
                // stock becomes 7. Other lines of such a document count with zero quantities.
                if (val(nr_poz) == 0 && nr_poz == kSubLine) {
                    if (il_analit >= 0)
                        przychod = il_analit;
                    else
                        rozchod = -il_analit;
                    // A service (grupa "u") shows its quantity in the receipt or issue column but
                    // never changes the running stock here, as it has none.
                    if (!usluga) stan += il_analit;
                }
            } else if (znak == 0 && zn_mag[n] == "5") {
                // A price correction moved the part of its quantity on hand (il_analit).
                if (old_cw != cena) {
                    // This is the new-price side of a correction. If 4 pieces go from 10.00 to
                    // 12.00, the record priced 12.00 receives 4 here, and the record priced 10.00
                    // issues the same 4 in the old_cw branch further down. Both sides are needed
                    // for the total quantity to stay the same.
                    przychod = il_analit;
                    if (!usluga) stan += przychod - rozchod;
                } else {
                    // A correction that leaves the price as it was has nothing to move between
                    // records.
                    counts = false;
                }
            } else {
                // In a run by lots, the sub line of a kind with effect code "1" or "2" moves stock
                // the opposite way to its main line: a kind with sign -1 becomes a receipt on that
                // line. Without price history the sign stays as the table gives it.
                if (!bez_historii && (zn_mag[n] == "1" || zn_mag[n] == "2") && nr_poz == kSubLine)
                    znak = -znak;
                // A return's packaging item is counted by what came back.
                const double f = packaging_item_of_return(*p, zn_mag[n]) ? -1 : 1;
                const double ia = f * il_analit;
                // A lot is moved by il_analit. A goods card without price history, and any
                // service, shows the item's full ilosc. The factor f turns both quantities
                // together, so an ilosc of -5 on a returned packaging item becomes 5.
                const double q = f * (bez_historii || usluga ? ilosc : il_analit);
                // Type 10 ignores the kind's sign and goes by the quantity alone. A positive ia is
                // an issue and a negative one a receipt; one subtraction serves both, so ia = -2
                // gives a receipt of 2 and raises the stock by 2.
                if (type == 10) {
                    if (ia > 0)
                        rozchod = ia;
                    else
                        przychod = -ia;
                    stan -= ia;
                } else if (type == 9) {
                    // For type 9 the direction follows from the signs of the kind and of ia
                    // together: equal signs make a receipt, opposite signs an issue. With znak -1
                    // and ia -4 the item is a receipt. The amount is taken as an absolute value
                    // because the direction is already settled; a zero znak or ia moves nothing.
                    if ((znak > 0 && ia > 0) || (znak < 0 && ia < 0)) {
                        przychod = std::abs(q);
                        if (!usluga) stan += przychod;
                    } else if (znak != 0 && ia != 0) {
                        rozchod = std::abs(q);
                        if (!usluga) stan -= rozchod;
                    }
                } else if (znak > 0) {
                    // In the remaining kinds the quantity keeps its sign. With q = -2 a receipt
                    // kind shows -2 in the receipt column and lowers the stock by 2, instead of
                    // moving to the issue column.
                    przychod = q;
                    if (!usluga) stan += przychod;
                } else if (znak < 0) {
                    rozchod = q;
                    if (!usluga) stan -= rozchod;
                }
            }
            set("znak", znak);
        }
    } else if (old_cw == cena_zak && i >= 0 && kinds.te_znaki[static_cast<size_t>(i)] == 0 &&
               zn_mag[static_cast<size_t>(i)] == "5") {
        set("znak", 0);
        // The record's price is the one the correction took the goods away from, so the quantity
        // leaves it. przychod is still 0 here, and the stock falls by il_analit.
        rozchod = il_analit;
        if (!usluga) stan += przychod - rozchod;
    } else {
        counts = false;
    }
    // Leaving before the variables are written keeps the running stock of the last counted item,
    // while il_przychod and il_rozchod stay at the zeros set on entry.
    if (!counts) return "T";
    set("il_przychod", przychod);
    set("il_rozchod", rozchod);
    set("il_stan", stan);
    if (k) {
        Value saved;
        db::zap_obszar(saved, "KONTRAHE", 1);
        // The document header is already on the item's document through the relation set in
        // gen_karta, so its kontrahent field gives the key. When the seek fails the blanks set on
        // entry remain.
        if (k->seek(Value(suite::przeds() + db::field_text(*h, "kontrahent")))) {
            for (auto [var, field] : kCounterparty) memvar::assign(var, db::field_value(k, field));
            memvar::assign("_nip", Value(suite::daj_nip(db::field_text(*k, "nip"))));
            memvar::assign("_nip_ue", Value(suite::daj_nip(db::field_text(*k, "nip"), true)));
        }
        db::odtw_obszar(saved);
    }
    return "";
}

// Builds three parallel arrays: the element at one index in each gives a column's value, its
// definition and its caption. The columns are first collected as Col entries so that the three
// cannot drift apart, and are then split up in order. Definitions that depend on field widths are
// made from the open tables.
void przyg_karm(Value& wartosci, Value& typy, Value& naglowki) {
    // An argument that is not yet an array becomes an empty one; an array handed in is kept and
    // the columns are added behind its elements.
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    struct Col {
        std::string caption;
        std::string def;
        Value value;
    };
    // The product is formed when the column is evaluated, from the variables dzialanie has just
    // set. A receipt of 3 at 12.50 shows 37.50. var is captured by value because the block
    // outlives this call.
    auto times_price = [](const char* var) {
        return block([var] { return Value(mem(var) * mem("cena_zak")); });
    };
    db::WorkArea* h = area("naglowek");
    std::vector<Col> c = {
        {"Skro`t towaru", "1c13 ;daj_view_mat ( \"\", 1 )", field_of("stan_mag", "material")},
        {"Nazwa towaru", "1c40 ;daj_view_mat ( \"\", 2 )", private_value("_nazwa_mat")},
        {"Numer magazynu", "1n3  ;wyb_mag (\"wybor\")$", field_of("stan_mag", "magazyn")},
        {"Grupa", "1s1", field_of("stan_mag", "grupa")},
        {"Cena zakupu", "1n132;$", private_value("cena_zak")},
        {"Symbol dok.",
         "0c" + std::to_string(h ? db::field_width(*h, "dokument") : 3) +
             "  ;daj_dokum( 10, 5, .f., .t. )",
         field_of("naglowek", "dokument")},
        {"Nr dok.", "0c25 ;", field_of("naglowek", "nr_dowodu")},
        {"Data dok.", "0d10", field_of("naglowek", "data_dok")},
        {"Przycho`d", "0n135", private_value("il_przychod")},
        {"Rozcho`d", "0n135", private_value("il_rozchod")},
        {"Stan na magazynie (wg obrotu)", "0n135;$", private_value("il_stan")},
        {"Wartos`c` przych. w cenach zak.", "0n135", times_price("il_przychod")},
        {"Wartos`c` rozch. w cenach zak.", "0n135", times_price("il_rozchod")},
        {"Wartos`c` stanu mag. w cenach zak.", "0n135;$", times_price("il_stan")},
        {"Nr pozycji gl`o`wnej dok.", "0n5  ;$", block([] {
             db::WorkArea* p = area("pozycje");
             return Value(p ? val(db::field_text(*p, "nr_poz_gl")) : 0.0);
         })},
        {"Typ pozycji", "0s2;", block([] {
             // Shows "0" for a sub line and "1" for any other item, and also "1" when pozycje is
             // not open.
             db::WorkArea* p = area("pozycje");
             return Value(p && db::field_text(*p, "nr_poz") == kSubLine ? "0" : "1");
         })},
        {"PLU", "1c" + w3("stan_mag", "plu") + ";", private_value("_plu")},
        {"Nazwa fiskalna towaru", "1c" + w3("stan_mag", "nazwa_fis") + ";",
         private_value("_nazwa_fis")},
        {"Nr dzial`u fiskalnego", "1c" + w3("stan_mag", "dzial") + ";", private_value("_dzial")},
        {"Grupa towarowa", "1c" + w3("grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )",
         block([] { return Value(goods::gr_towarowa(db::field_text(rec(), "material"))); })},
        {"Kod kreskowy towaru", "1c" + w3("stan_mag", "kodpaskowy") + ";",
         block([] { return Value(dajkodpaskowy()); })},
        {"Uwagi dla dokumentu", "0c" + w3("naglowek", "uwagi"), field_of("naglowek", "uwagi")},
        {"PKWiU", "1c18 ;SlowPKWiUg()", private_value("_pkwiu")},
        {"Uwagi FK", "0c" + w3("naglowek", "uwagi_fk"), field_of("naglowek", "uwagi_fk")},
        {"Data dostawy dokumentu", "0d10", field_of("naglowek", "data_dost")},
        {"Data dostawy pozycji", "0d10", field_of("pozycje", "data_dost")},
    };
    // Extra document columns come from numbered variables: fx_hash1, fx_t1, fx_s1, fx_u1 and fx_n1
    // describe the first one, and so on up to fx_ilosc. They must exist before this function runs.
    const int fx = static_cast<int>(mem("fx_ilosc"));
    for (int n = 1; n <= fx; ++n) {
        const std::string k = std::to_string(n);
        // The field name is "F" followed by the number without blanks, so an fx_hash value of 12
        // gives "F12".
        const std::string field = "F" + alltrim(str(memvar::value("fx_hash" + k).as_num(), 10, 0));
        const double type = memvar::num("fx_t" + k);
        std::string def;
        // Type 1 is numeric, type 2 text and everything else a date. A numeric field of size 9
        // with 2 decimals gives "0n 92;": the size is padded on the left to two characters and the
        // decimals take one. A text field of size 20 gives "0c20 ;".
        if (type == 1)
            def = "0n" + padl(alltrim(str(memvar::value("fx_s" + k).as_num(), 10, 0)), 2) +
                  left(alltrim(str(memvar::value("fx_u" + k).as_num(), 10, 0)) + " ", 1) + ";";
        else if (type == 2)
            def = "0c" + padr(alltrim(str(memvar::value("fx_s" + k).as_num(), 10, 0)), 3) + ";";
        else
            def = "0d8  ;";
        c.push_back({alltrim(memvar::value("fx_n" + k).as_str()), def, block([field] {
                         // The field is looked for at each evaluation, so a definition whose field
                         // the header table does not have gives an empty value instead of a failed
                         // read.
                         db::WorkArea* hh = area("naglowek");
                         return hh && db::has_field(*hh, field) ? db::field_value(hh, field)
                                                                : Value();
                     })});
    }
    // Kept apart from the first list so that the extra document columns stand between the document
    // data and the counterparty. Merging the two lists would change the column numbers.
    std::vector<Col> rest = {
        {"Skro`t kontrahenta", "0c10;DajKontr ( 1 )", private_value("_skrot")},
        {"Nazwa kontrahenta", "0c70;DajKontr ( 2 )", private_value("_nazwa")},
        {"Nr grupy kontrahenta", "0c1  ;DajKontr(11)", private_value("_grupa")},
        {"Miasto kontrahenta", "0c" + w3("kontrahe", "miasto") + ";DajKontr ( 3 )",
         private_value("_miasto")},
        {"Ulica kontrahenta", "0c" + w3("kontrahe", "ulica") + ";DajKontr ( 4 )",
         private_value("_ulica")},
        {"Nr domu kontrahenta", "0c" + w3("kontrahe", "nr_d") + ";DajKontr ( 5 )",
         private_value("_nr_d")},
        {"Nr mieszkania kontrahenta", "0c" + w3("kontrahe", "nr_m") + ";DajKontr ( 6 )",
         private_value("_nr_m")},
        {"Kod pocztowy kontrahenta",
         "0c" + w3("kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
             ";DajKontr ( 7 )",
         private_value("_kod")},
        {"Poczta kontrahenta", "0c" + w3("kontrahe", "poczta") + ";DajKontr ( 8 )",
         private_value("_poczta")},
        {"NIP kontrahenta", "0c13", private_value("_nip")},
        {"REGON kontrahenta", "0c15 ;DajKontr(10)", private_value("_regon")},
        {"NIP UE kontrahenta", "0c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)",
         private_value("_nip_ue")},
        {"Skro`t nazwy dostawcy 1", "1c10 ;DajKontr(1)", private_value("_skr_dost1")},
        {"Skro`t nazwy dostawcy 2", "1c10 ;DajKontr(1)", private_value("_skr_dost2")},
        {"Skro`t nazwy dostawcy 3", "1c10 ;DajKontr(1)", private_value("_skr_dost3")},
        {"Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
         "1c" + w3("stan_mag", "oz_tow_gtu") + ";daj_ozgtu()", block([] {
             std::string s = db::field_text(rec(), "oz_tow_gtu");
             // The field separates its codes with a bar; the report shows commas, so "01|02" is
             // printed as "01,02". The replacement is made on a copy and the record is untouched.
             for (char& ch : s)
                 if (ch == '|') ch = ',';
             return Value(s);
         })},
    };
    c.insert(c.end(), rest.begin(), rest.end());
    for (Col& col : c) {
        wartosci.arr().push_back(col.value);
        typy.arr().push_back(Value(col.def));
        naglowki.arr().push_back(Value(col.caption));
    }
    // find is used because the variable may not exist at all. The additional goods columns come
    // last, after the three arrays are complete.
    const Value* md = memvar::find("md_ilosc");
    if (md && md->is_num() && md->num() > 0) {
        // md_prz_kol works on a local copy of the list, so the result has to be written back to
        // aDoddane to be kept.
        Value dod = memvar::value("aDoddane");
        goods::md_prz_kol(wartosci, typy, naglowki, dod);
        memvar::assign("aDoddane", dod);
    }
}

// Adds to the kind table the effect code of each kind, read from the magazyn field of its dokument
// record. A kind without a record gets an empty code instead of being skipped, because zn_mag must
// stay as long as kinds.doki. False means the kind table itself could not be built.
bool card_kind_table(KindTable& kinds, std::vector<std::string>& zn_mag) {
    zn_mag.clear();
    if (!build_kind_table(kinds, true)) return false;
    db::WorkArea* dk = area("dokument");
    for (const std::string& kind : kinds.doki) {
        std::string zm;
        if (dk) {
            Value saved;
            db::zap_obszar(saved, "DOKUMENT", 1);
            if (dk->seek(Value(suite::przeds() + suite::zaklad() + kind)))
                zm = db::field_text(*dk, "magazyn");
            db::odtw_obszar(saved);
        }
        zn_mag.push_back(zm);
    }
    return true;
}

// Window of the "Par. dod." button with the one switch r_stanpocz. The inner block closes the
// window and the help line before the colour set is put back.
bool getpardod_karta() {
    const Value kept_colours = term::k_set_zestaw(Value(38));
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 5, 75, "Parametry dodatkowe karty towarowej", Value(38)));
        Value lens = Value::array(0);
        const std::string label =
            tk::_len(" Obliczanie pocza`tkowego stanu magazynowego:", 1, lens);
        term::devpos(4, 5);
        term::devout(label);
        tk::StatlineGuard help(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const int col = 5 + static_cast<int>(lens.at(1).as_num());
        // The switch is edited on a copy, so leaving with Esc keeps the earlier setting.
        Value choice(memvar::log("r_stanpocz"));
        int opcja = 1;
        for (;;) {
            if (opcja == 1) tk::wybor_op(4, col, choice);
            if (tk::inc_opcje(opcja, 1, 3)) break;
        }
        if (term::lastkey() != term::K_ESC)
            memvar::assign("r_stanpocz", Value(choice.as_log(false)));
    }
    term::k_set_zestaw(kept_colours);
    return true;
}

// Asks for the period and turns the answer into _data_od and _data_do, which the item seek and the
// item condition read. Only the day choice also changes _data_dok.
bool okres_od_do() {
    Value data_dok = memvar::value("_data_dok"), okres(""), od = memvar::value("_data_od"),
          do_ = memvar::value("_data_do"), rodzaj("D");
    documents::daj_okres(10, 32, data_dok, okres, od, do_, rodzaj);
    const std::string r = alltrim(rodzaj.as_str());
    // An empty kind counts as a single day: the document date becomes both ends of the period.
    if (r == "D" || r.empty()) {
        memvar::assign("_data_dok", data_dok);
        memvar::assign("_data_od", data_dok);
        memvar::assign("_data_do", data_dok);
    } else if (r == "M") {
        // For a month, okres holds year and month: "202402" with "01" added gives 1 February 2024,
        // and eom gives 29 February as the end.
        const Date first = platform::stod(okres.as_str() + "01");
        memvar::assign("_data_od", Value(first));
        memvar::assign("_data_do", Value(eom(first)));
    } else {
        memvar::assign("_data_od", od);
        memvar::assign("_data_do", do_);
    }
    return true;
}

namespace {

// Before a run with the opening stock: the snapshot serving the day before the period is
// opened for the run's cards; with none the opening stock is counted from the documents alone,
// and the run is refused, as the stock on that day is, when they do not give every card its
// stock.
bool opening_known(StockAtDateState& st) {
    // Without the opening stock the card starts at 0 and there is nothing to find out.
    if (!memvar::log("r_stanpocz")) return true;
    // The same day as func_matka asks for, so the snapshot opened here fits every card of the run.
    const Date day{memvar::value("_data_od").date().jd - 1};
    // 0 means that no snapshot is open yet. The number and its start date are kept in the run
    // state, which func_matka hands to stdz_tow, and are copied to the private variables of the
    // same meaning.
    if (st.nOtwBaza == 0) {
        st.nOtwBaza = open_stdz(day);
        if (st.nOtwBaza == -1) return true;  // each card's opening stock says so
        st.data_st_od = daj_d_od(st.nOtwBaza, day);
        memvar::assign("nOtwBaza", Value(st.nOtwBaza));
        memvar::assign("data_st_od", Value(st.data_st_od));
    }
    if (st.nOtwBaza != 0) return true;
    // The opening-stock state has its own kind table, apart from the one the cards use, and it is
    // built only when it is still empty.
    if (st.kinds.doki.empty() && !build_kind_table(st.kinds, false)) return false;
    return stock_knowable(day, st.kinds);
}

}  // namespace

// Prepares the private variables, tables, orders and relation, fills the parameter array and hands
// control to tk::generuj, whose blocks call back into this file. False means that a needed table
// is not open or could not be opened. A kind table that cannot be built ends the run with true.
bool gen_karta() {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    if (!sm || !p || !h) return false;
    const int selected = db::areas().current_area();
    const bool bez_historii = memvar::log("sp_ceny");
    // Declared before finally, so it is destroyed after it: the private variables still exist
    // while the clean-up runs.
    memvar::PrivateScope scope;
    // The filt value selects the records: "11" for goods cards without price history, "0 " for
    // purchase-price lots. The blank is part of the two-character value and of the comparison in
    // a[12].
    const std::string filt = bez_historii ? "11" : "0 ";
    scope.declare("kod", Value(1));
    scope.declare("T_Glob",
                  Value::array({::stock::reports::goods_types(),
                                Value::array({Value("0Analityczna"), Value("1Gl`o`wna    ")})}));
    scope.declare("_filt", Value(filt));
    scope.declare("znak", Value(1));
    scope.declare("_data_dok", Value(Date{}));
    for (const char* n : {"il_przychod", "il_rozchod", "il_stan", "cena_zak"})
        scope.declare(n, Value(0.0));
    for (const char* n :
         {"_plu",   "_nazwa_mat", "_nazwa_fis", "_dzial",     "_pkwiu",     "_skrot",    "_nazwa",
          "_grupa", "_miasto",    "_ulica",     "_nr_d",      "_nr_m",      "_kod",      "_poczta",
          "_nip",   "_regon",     "_nip_ue",    "_skr_dost1", "_skr_dost2", "_skr_dost3"})
        scope.declare(n, Value(""));
    scope.declare("nOtwBaza", Value(0));
    scope.declare("data_st_od", Value(Date{}));
    scope.declare("r_stanpocz", Value(false));
    scope.declare("aDoddane", Value::array());
    scope.declare("extension", Value(".KAM"));

    db::areas().select_area(h->number());
    documents::dziendata(block([] { return Value(false); }));
    // Read only after dziendata has run. The date then in _data_dok becomes both ends of the
    // period, so the report starts out with a single day.
    const Value d = memvar::value("_data_dok");
    scope.declare("_data_od", d);
    scope.declare("_data_do", d);

    CardRun run;
    std::vector<std::string> restored;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        load_document_definitions(scope);
        restored = load_goods_definitions();
        if (!db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS")) {
            // finally does not exist yet at this point, so this way out and the next release the
            // loaded names and put the work area back themselves. The next one also closes the set
            // just opened.
            for (const std::string& n : restored) memvar::release_publics(n);
            db::areas().select_area(selected);
            return false;
        }
        if (!card_kind_table(run.kinds, run.zn_mag)) {
            db::_close_set("KONTRAHE");
            for (const std::string& n : restored) memvar::release_publics(n);
            db::areas().select_area(selected);
            return true;
        }
    }
    db::WorkArea* k = area("kontrahe");
    // Orders are read before any is changed, and kontrahe can be looked up only after _open_set
    // has opened it.
    const int k_order = k ? k->order_number() : 0, h_order = h->order_number(),
              p_order = p->order_number(), sm_order = sm->order_number();
    CardRun* outer = g_card;
    g_card = &run;
    // Runs on every way out from here on, also by an exception. The order of kontrahe is put back
    // before its set is closed, and the work area is selected last, after the steps that may
    // change it.
    reports::Finally finally{[&] {
        close_stdz(run.stock);
        if (k) k->set_order(k_order);
        db::_close_set("KONTRAHE");
        p->clear_relations();
        p->set_order(p_order);
        h->set_order(h_order);
        sm->set_order(sm_order);
        for (const std::string& n : restored) memvar::release_publics(n);
        g_card = outer;
        db::areas().select_area(selected);
    }};
    if (k) k->set_order(1);
    // Order 3 of naglowek has to match the relation expression below, and order 3 of pozycje the
    // key that func_matka seeks.
    h->set_order(3);
    p->set_order(3);
    p->clear_relations();
    // Moving pozycje brings naglowek to the item's document. dzialanie and the document columns
    // read the header without any seek of their own and depend on this.
    p->set_relation(h->number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    sm->set_order(1);

    Value wartosci, typy, naglowki;
    przyg_karm(wartosci, typy, naglowki);
    db::areas().select_area(sm->number());

    // The generator's parameters go by position; elements not assigned here stay empty.
    std::vector<Value> a(30);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Wyszczego`lnienie obroto`w dla towaru");
    // The five numbers pair by position with the five captions in a[8], so a change in one array
    // needs the same change in the other.
    a[7] = Value::array({block([] { return Value(5); }), block([] { return Value(6); }),
                         block([] { return Value(4); }), block([] { return Value(3); }),
                         block([] { return Value(1); })});
    a[8] = Value::array({Value("Magazynu i towaru"), Value("Magazynu i nazwy towaru"),
                         Value("Towaru i magazynu"), Value("Nazwy towaru i magazynu"),
                         Value("Grupy (m/t/u/w/o) i towaru")});
    // Selection fields, paired by position with the captions in a[10]. The price is rounded to two
    // decimals, as cena_zak is on the card.
    a[9] = Value::array({field_of("stan_mag", "magazyn"), field_of("stan_mag", "material"),
                         block([] { return Value(e_round(db::field_num(rec(), "cena"), 2)); }),
                         block([] { return Value(st_naz_mat()); }), block([] {
                             return Value(goods::jaka_grupa(db::field_text(rec(), "grupa")));
                         })});
    a[10] = Value::array({Value("Magazyn"), Value("Skro`t"), Value("Cena zak."),
                          Value("Nazwa przedmiotu obrotu"), Value("Grupa")});
    a[11] = block([filt] { return Value(suite::stock_scope_key(rec(), filt)); });
    // Holds the walk over stan_mag to the current company, branch and kind of record. filt is
    // captured by value, like in a[11], so both use the same setting throughout the run.
    a[12] = block([filt] {
        return Value(db::field_text(rec(), "przeds") == suite::przeds() &&
                     db::field_text(rec(), "zaklad") == suite::zaklad() &&
                     db::field_text(rec(), "filt") == filt);
    });
    a[13] = Value("  1  2  3  0  4  5  6  7  8  9 10");
    a[14] = block([] { return Value(func_matka(g_card->stock)); });
    a[15] = block([] { return Value(dzialanie(g_card->kinds, g_card->zn_mag)); });
    a[16] = Value("pozycje");
    // The item walk goes on while this is true: same company, branch, goods item and warehouse,
    // and a date within the period, both ends included. It completes the seek in func_matka, which
    // only finds the starting place. The end of the table is tested first, before any field is
    // read.
    a[17] = block([] {
        db::WorkArea* pp = area("pozycje");
        if (!pp || pp->eof()) return Value(false);
        db::WorkArea& c = rec();
        const Date dd = db::field_value(pp, "data_dok").date();
        return Value(db::field_text(*pp, "przeds") == db::field_text(c, "przeds") &&
                     db::field_text(*pp, "zaklad") == db::field_text(c, "zaklad") &&
                     db::field_text(*pp, "material") == db::field_text(c, "material") &&
                     db::field_num(*pp, "magazyn") == db::field_num(c, "magazyn") &&
                     dd >= memvar::value("_data_od").date() &&
                     dd <= memvar::value("_data_do").date());
    });
    a[18] = block([] { return Value(true); });
    a[21] = block([] {
        return Value(text::_p("Skro`t towaru: ") + db::field_text(rec(), "material") +
                     " cena: " + str(db::field_num(rec(), "cena"), 13, 2));
    });
    // The period has to be asked for first, because opening_known works out the opening day from
    // _data_od. A false result from it makes this block false.
    a[22] = block([] { return Value(okres_od_do() && opening_known(g_card->stock)); });
    // Closes the snapshot and clears the private copy of its number. finally calls close_stdz
    // again on the same state, so that function has to accept a repeated call.
    a[24] = block([] {
        if (g_card) close_stdz(g_card->stock);
        memvar::assign("nOtwBaza", Value(0));
        return Value(true);
    });
    // Caption, action and variable name of the additional button sit at the same position in
    // a[27], a[28] and a[29].
    a[27] = Value::array({Value("Par. dod.")});
    a[28] = Value::array({block([] { return Value(getpardod_karta()); })});
    a[29] = Value::array({Value("r_stanpocz")});
    tk::generuj(a);
    return true;
}

namespace {

// Registers the report under the name used in expressions. Success gives an empty value, and just
// a failed start gives a logical false.
const expr::Registrar reg_gen_karta("GEN_KARTA", [](expr::Args&) {
    const bool ok = gen_karta();
    return ok ? Value() : Value(false);
});
const expr::Registrar reg_okres_od_do("OKRES_OD_DO",
                                      [](expr::Args&) { return Value(okres_od_do()); });
const expr::Registrar reg_dajkodpaskowy("DAJKODPASKOWY",
                                        [](expr::Args&) { return Value(dajkodpaskowy()); });
const expr::Registrar reg_st_naz_mat("ST_NAZ_MAT", [](expr::Args&) { return Value(st_naz_mat()); });

}  // namespace

// True for an item that is not a sub line, is marked dok_kauc and whose header names a source
// document in odn_kauc. Each field is looked for before it is read, so tables without these fields
// give false. A header with only blanks in odn_kauc does not count as a copy.
bool deposit_copy(db::WorkArea& h, db::WorkArea& p) {
    return db::field_text(p, "nr_poz") != kSubLine && db::has_field(p, "dok_kauc") &&
           db::field_value(p, "dok_kauc").as_log(false) && db::has_field(h, "odn_kauc") &&
           !alltrim(db::field_text(h, "odn_kauc")).empty();
}

}  // namespace stock
