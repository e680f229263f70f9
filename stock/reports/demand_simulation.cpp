// SYMZAPOTRZ: the demand simulation. The operator lists the products planned, each a goods item
// of one warehouse with its planned quantity, in the per-process work table SYMULACJA (product
// rows "T"); ZAPOTRZEB (F6) turns them into demand rows ("P"): a product whose recipe is
// realised on an internal receipt or on sale stands for the goods of its recipe's lines times
// its quantity, any other product for itself; DR_ZAPOTRZ prints both with the stock on hand,
// the shortfall and its value.
//
// The work table is made at its first use in a program run and stays open with its rows.
#include <string>
#include <vector>

#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/frame.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

// The alias is also spelled out in the index keys of otwsymula and in the zap_obszar call of
// zapotrzeb, so a new name has to be set in those places too.
constexpr const char* kTable = "symulacja";

using reports::area;
// Past the last row the text is empty, so a loop condition such as produkt == "T" fails there by
// itself, and a search that ended at the end of the table cannot pass for a match.
std::string txt(db::WorkArea& w, const char* name) {
    return w.eof() ? std::string() : db::field_text(w, name);
}
// Past the last row this gives 0, which daj_rec and sym_kolory take as "no recipe type", so an
// empty list is drawn blank and in the plain colour.
double num(db::WorkArea& w, const char* name) {
    return w.eof() ? 0 : db::field_num(w, name);
}
void put(db::WorkArea& w, const char* name, const Value& v) {
    db::put_field(w, name, v);
}
// The path has no extension: create_dbf and ord_create take it as it is, while the checks and
// deletions of files add ".dbf" or ".cdx". The process name in it keeps two running programs from
// sharing one table.
std::string base_name() {
    return fs::map_path(fs::join(db::przeds_path(), fs::nazwa_procesu() + "s"));
}
// The goods card of a code and warehouse in STAN_MAG's fourth order.
bool seek_card(db::WorkArea& sm, const std::string& material, double magazyn) {
    // The order is not set here: zr_zapotrz puts STAN_MAG in order 4 before its first call, and
    // under another order the same text would be matched against other fields. A hit leaves the
    // cursor on the card, and dopiszzap reads the goods from that cursor, so nothing may move
    // STAN_MAG between the two calls.
    return sm.seek(
        Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + material + str(magazyn, 3, 0))));
}
// A demand adds the products' quantities times their recipes' lines: the quantities hold 14
// whole digits and a sign, past any one planned quantity, and so do the printout's columns of
// quantities and values. The list's column and the entry of a planned quantity keep a card's
// width.
constexpr int kSumWidth = 20;
// The decimals come from the setting sp_ilosc: 3 turns "9 999 999" into "9 999 999.999", while 0
// or less adds neither a point nor decimals.
std::string picture_of(const char* whole) {
    const int d = static_cast<int>(memvar::num("sp_ilosc"));
    return whole + (d > 0 ? "." + std::string(static_cast<size_t>(d), '9') : std::string());
}
std::string quantity_picture() {
    return picture_of("9 999 999");
}
std::string printed_quantity_picture() {
    return picture_of("99 999 999 999 999");
}
// The padding brings each quantity to the picture's length, on which dr_zapotrz bases its column
// width. With sp_ilosc at 2 that is 18 + 1 + 2 = 21 characters.
std::string quantity(double q) {
    const std::string picture = printed_quantity_picture();
    return padl(transform(Value(q), picture), picture.size());
}
// Seeks the work table (order 1) for the row kind and key.
bool seek_row(db::WorkArea& s, const std::string& key) {
    // The row found is checked by the first letter of the key only, so this tells whether a row of
    // that kind exists, not whether a given code does. The callers pass just "T" or "P", and a hit
    // leaves the cursor on the first row of the kind.
    return s.seek(Value(text::_pl(key)), true) &&
           text::_upper(txt(s, "produkt")) == text::_upper(key.substr(0, 1));
}

// Deletes every demand row of the work table (deleted rows are not found again).
void delete_demand_rows(db::WorkArea& s) {
    db::AreaGuard g(s.number());
    // Each pass seeks anew instead of skipping on from a deleted row, and the loop ends when no
    // "P" row is found. The "T" scope must be off here: with it on, the demand rows lie outside
    // the scope, the first seek fails and nothing is deleted.
    while (seek_row(s, "P")) {
        s.delete_record();
        s.table().flush_record();
    }
}

}  // namespace

// Makes the table ready and gives false, after a message, when it cannot be created or indexed. A
// table already open is left as it is, with its rows, order and cursor. The area that was current
// on entry is selected again on each path that builds the table.
bool otwsymula() {
    const std::string base = base_name();
    // Both the file and the open area are needed. If either is missing, the area is closed where
    // it is still open, and the table and its indexes are built from nothing.
    if (fs::file(base + ".dbf") && area(kTable)) return true;
    auto row = [](const char* n, const char* type, double width, double dec) {
        return Value::array({Value(n), Value(type), Value(width), Value(dec)});
    };
    Array fields = {row("produkt", "C", 1, 0), row("material", "C", 13, 0),
                    row("magazyn", "N", 3, 0), row("nazwa_mat", "C", 40, 0),
                    row("typ_rec", "N", 1, 0), row("ilosc", "N", kSumWidth, 5),
                    row("ilmag", "N", 13, 5),  row("cena", "N", 13, 2)};
    const int selected = db::areas().current_area();
    if (db::_test_open(kTable)) db::_close_only(kTable);
    fs::ferase(base + ".cdx");
    if (!db::create_dbf(base, kTable, Value::array(std::move(fields)))) {
        db::areas().select_area(selected);
        tk::kom3(Value("Bl`a`d tworzenia bazy SYMULACJA !"), 0, 0, 3);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("indeksowanie bazy \"symulacja\" ...")));
    // Each key begins with produkt, so in all three orders the product rows and the demand rows
    // form separate runs, and a one-letter scope or seek works in any of them. Code ABC in
    // warehouse 5 gives, in the first order, "T", ABC padded to 13 characters, "  5" and then the
    // name. The position in this list is the order's number, which column_of_order, change_order
    // and kOrderNames in symzapotrz rely on.
    const std::vector<std::pair<const char*, const char*>> tags = {
        {"sumula1",
         "_pl( produkt + symulacja->material + str( symulacja->magazyn, 3 ) + "
         "symulacja->nazwa_mat )"},
        {"symula2",
         "_pl( produkt + str( symulacja->magazyn, 3 ) + symulacja->material + "
         "symulacja->nazwa_mat )"},
        {"symula3",
         "_pl( produkt + symulacja->nazwa_mat + symulacja->material + str( symulacja->magazyn, "
         "3 ))"}};
    try {
        db::WorkArea& s = *area(kTable);
        for (const auto& [tag, key] : tags) {
            db::ord_create(s, base, {tag, key, ""});
        }
        // A new table starts in the order by name, so the list first opens with its name column
        // current.
        s.set_order(3);
    } catch (const std::exception&) {
        // The data file is removed together with the index. If it stayed, a table without its
        // orders would be left on the disk under the name the next call looks for.
        db::_close_only(kTable);
        fs::ferase(base + ".dbf");
        fs::ferase(base + ".cdx");
        db::areas().select_area(selected);
        tk::kom3(Value("Bl`a`d indeksowania bazy SYMULACJA !"), 0, 0, 3);
        return false;
    }
    db::areas().select_area(selected);
    return true;
}

namespace {

// The table's order and record come back; the scopes set are kept (a saved work-area state
// would put the old scopes back with it).
void set_scopes(const Value& key) {
    db::WorkArea* s = area(kTable);
    if (!s) return;
    db::AreaGuard g(s->number());
    const int order = s->order_number();
    const uint32_t rec = s->recno();
    const bool at_end = s->eof();
    // A scope belongs to one order, so it is set on each of them. Otherwise a change of column in
    // the list, which changes the order, would bring the demand rows into view.
    for (int n = 1; n <= s->order_count(); ++n) {
        s->set_order(n);
        db::db_set_scope(*s, 255, key);
    }
    s->set_order(order);
    // Record 0 stands for the position past the last row, so a table that was at its end is put
    // back there and not on some real record.
    s->go_to(at_end ? 0 : rec);
}

}  // namespace

// Limits the table to product rows, the normal state while the list is shown. Code that reads,
// seeks or deletes demand rows has to call zdejm_scopy first and this again when done. Without an
// open table both do nothing and still give true.
bool zal_scopy() {
    set_scopes(Value(text::_pl("T")));
    return true;
}

bool zdejm_scopy() {
    set_scopes(Value());
    return true;
}

// Adds the goods card on which STAN_MAG stands as a product row. The result is true as well when
// nothing needed adding, because the card is of group "u" or already listed; false means a table
// that is not open or a failed append. With outcome given, the texts go there and no message is
// shown; for group "u" it is left untouched. The new row's quantity stays blank, which reads as 0
// until the operator enters one.
bool dopisztow(std::string* outcome, bool /*quiet*/) {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* s = area(kTable);
    if (!sm || !s) return false;
    if (txt(*sm, "grupa") == "u") return true;
    const std::string mat = txt(*sm, "material");
    const double mag = num(*sm, "magazyn");
    const int order = s->order_number();
    // The key sought is code and warehouse, which only the first order begins with after the row
    // kind. The list may be in another order, so its own is put back right after the search.
    s->set_order(1);
    // The three fields are compared again after the seek, so only a row with exactly this code and
    // warehouse counts as already listed. The same code in another warehouse gets a row of its
    // own.
    const bool found = s->seek(Value(text::_pl("T" + mat + str(mag, 3, 0))), true) &&
                       txt(*s, "produkt") == "T" && txt(*s, "material") == mat &&
                       num(*s, "magazyn") == mag;
    s->set_order(order);
    if (found) {
        if (outcome) *outcome = "Istnieje w zestawieniu";
        return true;
    }
    db::AreaGuard g(s->number());
    if (!db::_appe_blan()) {
        if (outcome)
            *outcome = "Nie dodany do listy";
        else
            tk::kom3(Value("Towar: " + mat + " z mag.: " + str(mag, 3, 0) +
                           " nie zostal` dopisany do listy!"),
                     0, 0, 3);
        return false;
    }
    put(*s, "produkt", Value("T"));
    put(*s, "material", Value(mat));
    put(*s, "magazyn", Value(mag));
    put(*s, "typ_rec", Value(num(*sm, "typ_rec")));
    put(*s, "nazwa_mat", Value(txt(*sm, "nazwa_mat")));
    // A price flagged czy_brut is lowered by a percentage of itself, rounded to two places before
    // it is subtracted. If stbr gives 18.70, a price of 123.00 loses 23.001, rounded to 23.00, and
    // 100.00 is stored. A price without the flag is stored unchanged.
    double cena = num(*sm, "cena1");
    if (db::field_value(sm, "czy_brut").as_log(false))
        cena -= e_round(
            cena * suite::stbr(Value(txt(*sm, "vat_symbol")), memvar::log("sp_stawki")) / 100, 2);
    put(*s, "cena", Value(cena));
    s->table().flush_record();
    if (outcome) *outcome = "Dodany";
    return true;
}

// Names the recipe type of the current row; any type outside 1 to 3, and the position past the
// last row, gives 14 blanks. The fixed width matters because a browse column takes its width from
// the row it is first drawn on.
std::string daj_rec() {
    db::WorkArea* s = area(kTable);
    const int t = s ? static_cast<int>(num(*s, "typ_rec")) : 0;
    const char* texts[] = {"", "Przyje`cia wew.", "Sprzedax`y", "Wydania wew."};
    return padr(text::_p(t >= 1 && t <= 3 ? texts[t] : ""), 14);
}

// Gives the browse a pair of colour numbers, for a plain cell and for the highlighted one. Only
// the first depends on the recipe type, and only while sp_kolory is 1; otherwise each row uses
// colour 1.
Value sym_kolory() {
    db::WorkArea* s = area(kTable);
    const int t = s ? static_cast<int>(num(*s, "typ_rec")) : 0;
    int normal = 1;
    if (memvar::num("sp_kolory") == 1) normal = t == 1 ? 6 : t == 2 ? 5 : t == 3 ? 4 : 1;
    return Value::array({Value(normal), Value(2)});
}

// Adds a quantity to the demand row of the card on which STAN_MAG stands, making the row at the
// first demand for it. If one product needs 5 of some goods and a later one 8, a single row with
// 13 results. A card of group "u" adds no row and counts as success. SYMULACJA must already be in
// order 1 without scopes, and its cursor is moved to a demand row, so the caller has to find its
// own row again.
bool dopiszzap(double nIlosc) {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* s = area(kTable);
    if (!sm || !s) return false;
    Value saved;
    // The lot order is needed for the price search further down. The guard puts STAN_MAG back
    // afterwards, so zr_zapotrz can go on seeking cards in its fourth order.
    db::zap_obszar(saved, "STAN_MAG", kOrderGoodsWhFifo);
    reports::Finally back{[&] { db::odtw_obszar(saved); }};
    if (txt(*sm, "grupa") == "u") return true;
    const std::string mat = txt(*sm, "material");
    const double mag = num(*sm, "magazyn");
    db::AreaGuard g(s->number());
    // For goods already in the demand only the quantity grows. The stock and the price stay as
    // they were taken when the row was made, since they belong to the goods and not to one
    // product.
    if (s->seek(Value(text::_pl("P" + mat + str(mag, 3, 0))))) {
        put(*s, "ilosc", Value(num(*s, "ilosc") + nIlosc));
        s->table().flush_record();
        return true;
    }
    if (!db::_appe_blan()) {
        tk::kom3(Value("Towar: " + mat + " z mag.: " + str(mag, 3, 0) +
                       " nie zostal` dopisany do listy zapotrzebowania!"),
                 0, 0, 3);
        return false;
    }
    // All that comes from the card has to be copied before the lot search below, which moves
    // STAN_MAG away from the card.
    put(*s, "produkt", Value("P"));
    put(*s, "material", Value(mat));
    put(*s, "magazyn", Value(mag));
    put(*s, "typ_rec", Value(num(*sm, "typ_rec")));
    put(*s, "nazwa_mat", Value(txt(*sm, "nazwa_mat")));
    put(*s, "ilosc", Value(nIlosc));
    put(*s, "ilmag", Value(num(*sm, "ilosc")));
    // The purchase price of the newest lot that still has stock, else of the newest lot.
    double cena = 0;
    // Cards and lots share STAN_MAG and differ in this key by the two characters after the branch:
    // "11" for a card, as in seek_card, and "0 " for a lot.
    const std::string lots = suite::przeds() + suite::zaklad() + "0 " + mat + str(mag, 3, 0);
    if (sm->seek(Value(text::_pl(lots)), false, true)) {
        // The search starts at the last lot of the goods and goes backwards, with that lot's price
        // as the fallback. With lots from oldest to newest at 4.00 (5 left), 4.50 (2 left) and
        // 5.00 (none left), it starts with 5.00, steps back once and takes 4.50. If no lot has
        // stock, 5.00 stays; goods without lots get price 0.
        cena = num(*sm, "cena");
        for (; !sm->bof() && !sm->eof() &&
               txt(*sm, "przeds") + txt(*sm, "zaklad") + txt(*sm, "filt") + txt(*sm, "material") +
                       str(num(*sm, "magazyn"), 3, 0) ==
                   lots;
             sm->skip(-1))
            if (num(*sm, "ilosc") > 0) {
                cena = num(*sm, "cena");
                break;
            }
    }
    put(*s, "cena", Value(cena));
    s->table().flush_record();
    return true;
}

// Builds the demand anew: the old demand rows go first, then one pass over the product rows adds
// to it through dopiszzap. It expects SYMULACJA in order 1, as zapotrzeb sets it. False means that
// there were no products or that an error stopped the pass, in both cases after a message, and
// then nothing should be printed.
bool zr_zapotrz() {
    db::WorkArea* s = area(kTable);
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* sk = area("skladnik");
    if (!s || !sm || !sk) return false;
    double total = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("usuwanie starych wpiso`w zapotrzebowania...")));
        // The scope is on just long enough to count the product rows for the progress bar. It has
        // to be off again before the deletion, which could not see the demand rows otherwise.
        zal_scopy();
        total = static_cast<double>(db::cmx_key_count(*s));
        zdejm_scopy();
        delete_demand_rows(*s);
    }
    // The "T" scope comes back on each return below, but only after the function's last statements
    // have run, so the deletion after an error still reaches the demand rows.
    reports::Finally restore{[] { zal_scopy(); }};
    // A hit also places the cursor on the first product, where the loop below starts. As "P" sorts
    // before "T", demand rows added during the loop fall ahead of the products and are never met
    // by it.
    if (!seek_row(*s, "T")) {
        tk::kom3(Value::array({Value("Brak towaro`w, dla kto`rych ma byc` przeprowadzona"),
                               Value("symulacja zapotrzebowania")}),
                 0, 0, 3);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("tworzenie bazy zapotrzebowania na towary...")));
    tk::ProgressBar bar("", tk::Stop::no);
    Value saved_sm, saved_sk;
    // The fourth order is the one seek_card searches in, and the first order of SKLADNIK keeps the
    // lines of one recipe together, as the loop over them requires.
    db::zap_obszar(saved_sm, "STAN_MAG", 4);
    db::zap_obszar(saved_sk, "SKLADNIK", 1);
    reports::Finally back{[&] {
        db::odtw_obszar(saved_sk);
        db::odtw_obszar(saved_sm);
    }};
    auto fail = [](const std::string& a, const std::string& b) {
        tk::kom3(Value::array({Value(a), Value(b)}), 0, 0, 3);
        return false;
    };
    bool ok = true;
    double done = 0;
    while (ok && !s->eof() && txt(*s, "produkt") == "T") {
        bar.step(++done, std::max(1.0, total));
        // The record number and the row's fields are taken now because dopiszzap moves this
        // table's cursor to demand rows. Read later, they would belong to another row.
        const uint32_t rek_t = s->recno();
        const double q = num(*s, "ilosc");
        const std::string mat = txt(*s, "material");
        const double mag = num(*s, "magazyn");
        const std::string where = alltrim(mat) + ", mag.: " + alltrim(str(mag, 3, 0));
        const int row_kind = static_cast<int>(num(*s, "typ_rec"));
        if (!seek_card(*sm, mat, mag)) {
            ok = fail("Nie znaleziono w bazie towarowej towaru:", where);
        } else {
            const int kind = static_cast<int>(num(*sm, "typ_rec"));
            const std::string recipe = txt(*sm, "skladniki");
            // The row holds the recipe type from the time the product was listed, the card the
            // type it has now. A row listed with type 1 or 2 must still match its card. A row
            // listed with another type is not refused and follows the card's present type.
            if ((row_kind == 2 && kind != 2) || (row_kind == 1 && kind != 1)) {
                ok = fail("Towar: " + where, "Bl`e`dnie okrs`lony typ receptury.");
            } else if ((kind == 1 || kind == 2) && alltrim(recipe).empty()) {
                ok =
                    fail("Receptura: " + where, "Bl`e`dnie okrs`lone odniesienie do skl`adniko`w.");
            } else if (kind == 1 || kind == 2) {
                const std::string key = suite::przeds() + suite::zaklad() + recipe;
                if (!sk->seek(Value(key))) {
                    ok = fail("Receptura: " + where, "Bl`e`dnie zdefiniowane skl`adniki.");
                } else {
                    // The lines are taken while the recipe's key stays the same, and the first
                    // goods without a card ends the whole computation. Only one level is resolved:
                    // an ingredient that has a recipe of its own is added as itself.
                    for (; ok && !sk->eof() &&
                           txt(*sk, "przeds") + txt(*sk, "zaklad") + txt(*sk, "skladniki") == key;
                         sk->skip(1)) {
                        const std::string cm = txt(*sk, "material");
                        const double cmag = num(*sk, "magazyn");
                        // A successful seek leaves STAN_MAG on the ingredient's card, which is
                        // what dopiszzap then adds. With 10 planned and 0.25 on the recipe line,
                        // the demand grows by 2.5.
                        if (seek_card(*sm, cm, cmag))
                            dopiszzap(q * num(*sk, "ilosc"));
                        else
                            ok = fail(
                                "Skl`adnik: " + alltrim(cm) + ", mag.: " + alltrim(str(cmag, 3, 0)),
                                "Nie znaleziono towaru w magzynie!");
                    }
                }
            } else {
                // STAN_MAG still stands on the product's own card from the seek above, so the
                // product itself is added with its planned quantity.
                dopiszzap(q);
            }
        }
        // Back to the product by its record number first, and only then on to the next row in the
        // order. A skip straight from the demand row would not lead on from this product.
        s->go_to(rek_t);
        s->skip(1);
    }
    // A computation stopped by an error leaves no demand behind: the rows written before the
    // error are no result, and the next F6 would offer them as a whole earlier one.
    if (!ok) delete_demand_rows(*s);
    return ok;
}

// Prints the rows as they are in the table and computes no demand itself. The result is true also
// when no device is chosen, when printing is broken off or when the table is not open, so it does
// not tell whether anything was printed.
bool dr_zapotrz() {
    db::WorkArea* s = area(kTable);
    if (!s) return true;
    // The columns of quantities as wide as their picture and those of values as their sums, the
    // totals ending where the value column ends.
    const int qw = std::max(15, static_cast<int>(printed_quantity_picture().size()) + 2);
    const int vw = kSumWidth + 2;
    const int wider = vw - 15 - (kSumWidth - 13);
    const int nSzer = 15 + 5 + 15 + 3 * qw + vw + 8;
    tk::WindowGuard note(tk::kom4(Value("drukowanie zapotrzebowania...")));
    memvar::PrivateScope scope;
    // The printing routines share these settings by name, so they are declared as private
    // variables for the length of this call. The references to dev_tytul and dev_stopka let the
    // code below change the header and footer of the pages still to come.
    for (const char* name : {"dev_ss", "dev_ll", "dev_lp", "dev_druk_lp"}) scope.declare(name);
    scope.declare("urzadzenie", Value(0));
    scope.declare("rap_file", Value(""));
    scope.declare("dev_left", Value(memvar::num("sp_lmargin")));
    scope.declare("dev_top", Value(0));
    Value& tytul = scope.declare("dev_tytul", Value::array(12));
    Value& stopka = scope.declare("dev_stopka", Value::array(2));
    // The list normally hides the demand rows, which the second section prints. The scope returns
    // on each way out, also when the operator chooses no device.
    zdejm_scopy();
    reports::Finally restore{[] { zal_scopy(); }};
    try {
        if (tk::wyb_urz("Zapotrzebowanie na towary") == tk::Device::None) return true;
        // A page holds at least the title, one row and the closing footer with the total.
        tk::dev_open(12 + 1 + 3);
        const reports::Frame f = reports::frame();
        const std::string v(1, f.v);
        // The 25 characters taken off are "Str. " with a four-digit page number, 9 together, and
        // "Data: " with a ten-character date, 16 together. The line thus fills the page width and
        // the date ends at the right edge.
        auto page_line = [&] {
            return "Str. " + str(memvar::num("dev_ss"), 4, 0) + std::string(nSzer - 25, ' ') +
                   "Data: " + dtoc(today());
        };
        struct Section {
            const char* kind;
            const char* title;
            std::vector<int> widths;
            std::vector<std::string> captions;
            std::string total_label;
            int total_indent;
        };
        // The indents make the total end under the last digit of the value column. With quantity
        // columns of 24 the demand's indent is 65 + 27 = 92; the label of 23 characters and the
        // sum of 20 bring it to 135, and the closing blank and frame line make up the 137. A
        // changed label or column width needs its indent worked out again.
        const std::vector<Section> sections = {
            {"T",
             "Produkty:",
             {15, 5, 15, qw, vw},
             {"Towar", " Mag.", "Cena", "Ilos`c`", "Wartos`c`"},
             "Razem wartos`c` produkto`w: ",
             31 + (qw - 15) + wider},
            {"P",
             "Zapotrzebowanie na towary:",
             {15, 5, 15, qw, qw, qw, vw},
             {"Towar", " Mag.", "Cena", "Ilos`c`", "Ilos`c` na mag.", "Zapotrzeb.", "Wartos`c`"},
             "Razem wartos`c` towaro`w: ",
             65 + 3 * (qw - 15) + wider}};
        // The first page's header stands once the first line is printed; a page begun by the
        // page end after the products has its header printed with its first line.
        bool header_due = true;
        // Each new page's title gets its own number before it is printed.
        const Value page_number = reports::column_block([&] {
            tytul.arr()[0] = Value(page_line());
            return Value();
        });
        for (const Section& sec : sections) {
            const std::string bottom = reports::rule(f, sec.widths, f.bl, f.b, f.br);
            // Header and footer are set anew for each section, since the rules must have the
            // section's own column widths. This has to precede the section's first printed line.
            stopka = Value::array({Value(bottom), Value(tk::txt_reklama())});
            std::vector<std::string> caps;
            for (size_t i = 0; i < sec.captions.size(); ++i)
                caps.push_back(padc(text::_p(sec.captions[i]), sec.widths[i]));
            Array& t = tytul.arr();
            t[0] = Value(page_line());
            t[1] = Value("");
            t[2] = Value(padc("Zapotrzebowanie na towary potrzebne do wytworzenia", nSzer));
            t[3] = Value(padc(text::_p("okres`lonej liczby produkto`w"), nSzer));
            t[4] = Value("");
            t[5] = Value("P: " + memvar::text("p_nazwa_p"));
            t[6] = Value("Z: " + memvar::text("p_nazwa_z"));
            t[7] = Value("");
            t[8] = Value(sec.title);
            t[9] = Value(reports::rule(f, sec.widths, f.tl, f.t, f.tr));
            t[10] = Value(reports::row(f, caps, v));
            t[11] = Value(reports::rule(f, sec.widths, f.l, f.x, f.r));
            // The section's last row is looked up before printing, since its footer differs from
            // that of other pages. Record numbers start at 1, so 0 is free to mean a section
            // without rows.
            uint32_t last = 0;
            {
                db::AreaGuard g(s->number());
                if (s->seek(Value(text::_pl(sec.kind)), false, true)) last = s->recno();
            }
            double suma = 0;
            if (last > 0 && seek_row(*s, sec.kind)) {
                for (; !s->eof() && txt(*s, "produkt") == sec.kind; s->skip(1)) {
                    const double cena = num(*s, "cena"), ilosc = num(*s, "ilosc"),
                                 ilmag = num(*s, "ilmag");
                    const bool demand = sec.kind[0] == 'P';
                    // For demand only the shortfall counts: 120 needed with 45 in stock gives 75,
                    // and 200 in stock gives 0, not a surplus. For products it is the whole
                    // planned quantity. At a price of 12.50 the 75 missing are worth 937.50. Each
                    // row's value is rounded before it is summed, so the total agrees with the
                    // printed rows.
                    const double brak = demand ? std::max(0.0, ilosc - ilmag) : ilosc;
                    const double wart = e_round(cena * brak, 2);
                    suma += wart;
                    // The section's last row goes with its closing footer (the total).
                    if (s->recno() == last)
                        reports::last_row_with_footer(
                            Value::array(
                                {Value(bottom),
                                 Value(std::string(static_cast<size_t>(sec.total_indent), ' ') +
                                       text::_p(sec.total_label) + str(suma, kSumWidth, 2)),
                                 Value(tk::txt_reklama())}),
                            Value::array({Value(bottom), Value(tk::txt_reklama())}));
                    std::vector<std::string> cells = {" " + padr(txt(*s, "material"), 14),
                                                      " " + str(num(*s, "magazyn"), 3, 0) + " ",
                                                      " " + str(cena, 13, 2) + " ",
                                                      " " + quantity(ilosc) + " "};
                    if (demand) {
                        cells.push_back(" " + quantity(ilmag) + " ");
                        cells.push_back(" " + quantity(brak) + " ");
                    }
                    cells.push_back(" " + str(wart, kSumWidth, 2) + " ");
                    // Only the first row of the whole printout finds the flag set. That is a
                    // product row as a rule, but a demand row if the first section had none.
                    if (header_due) {
                        tk::dev_tytul();
                        header_due = false;
                    }
                    tk::dev_linia(Value(reports::row(f, cells, v)), page_number);
                }
            }
            // A section without rows prints nothing. The products end with their footer and the
            // page end, so the demand starts on a page of its own; the demand's last page ends
            // with its footer.
            if (last > 0 && tk::dev_is_open()) {
                tk::dev_stopka(false);
                if (sec.kind[0] == 'T') tk::dev_eject();
            }
        }
    } catch (const expr::BreakSignal&) {
    }
    // Reached after a normal end and after printing broken off by the break signal, so the device
    // is closed in both cases.
    tk::dev_close();
    return true;
}

// Decides between printing the demand already in the table and computing it again, then prints.
// False is returned only when the table is not open; a refusal, an empty list and a failed
// computation all end in true.
bool zapotrzeb() {
    db::WorkArea* s = area(kTable);
    if (!s) return false;
    Value saved;
    // Order 1 is needed by everything called from here: dopiszzap finds its row by code and
    // warehouse, and the loops over one kind of row go through it in that order. The list's own
    // order and row come back at the end.
    db::zap_obszar(saved, "SYMULACJA", 1);
    reports::Finally back{[&] {
        zal_scopy();
        db::odtw_obszar(saved);
    }};
    // The search for earlier demand rows would find none while the table is limited to product
    // rows.
    zdejm_scopy();
    int co_robic = 1;
    db::AreaGuard g(s->number());
    if (seek_row(*s, "P")) {
        co_robic = tk::_alert(
            Value("Sposo`b dzial`ania:"),
            Value::array(
                {Value(" Stara symulacja "), Value(" Nowa symulacja"), Value(" Rezygnacja ")}),
            1, Value(),
            Value::array({Value("Symulacja zapotrzebowania byl`a jux` przeprowadzona wczes`niej."),
                          Value("W bazie sa` zapisane jej wyniki. Mox`na ja` wydrukowac`,"),
                          Value("lub przeprowadzic` nowa`")}));
    } else {
        co_robic =
            tk::decyzja(true, Value("Chcesz przeprowadzic` symulacje` zapotrzebowania na towary?"))
                ? 2
                : 0;
    }
    // The alert numbers its buttons from 1, so 1 prints the old demand, 2 computes a new one and 3
    // gives up; 0 stands for leaving without a choice. The yes/no question of the other branch is
    // mapped to the same numbers.
    if (co_robic == 3 || co_robic == 0) return true;
    // Without products any demand left over has no list it could belong to, so the table is
    // emptied instead of printed. The cursor is refreshed after that because the record it stood
    // on is gone.
    if (!seek_row(*s, "T")) {
        s->table().zap();
        s->after_move();
        tk::kom3(Value("Brak towaro`w w zestawieniu!"), 0, 0, 3);
        return true;
    }
    // A successful computation goes on to the printout; a failed one has already shown its message
    // and prints nothing.
    if (co_robic == 2) co_robic = zr_zapotrz() ? 1 : 0;
    if (co_robic == 1) {
        s->set_order(1);
        dr_zapotrz();
    }
    return true;
}

namespace {

// The list's adding of goods through the goods picker: the marked goods, or the one chosen.
// True when the picker returned a choice.
bool add_from_picker(bool ask) {
    // The question is left out when the list is empty, since the operator has then just chosen
    // this way of adding goods.
    if (ask && memvar::num("p_query") >= 2 &&
        !tk::decyzja(true, Value("Chcesz dodac` nowy towar do zestawienia?")))
        return false;
    memvar::PrivateScope scope;
    scope.declare("filt_o_st", Value(1));
    scope.declare("filt_o_mag", Value("wszystkie"));
    Value marked = Value::array();
    goods::ViewMaterArgs args;
    // The picker writes its marks through this pointer, as record numbers of STAN_MAG, so the
    // array has to outlive the call. It stays empty when a single card was chosen or when all
    // goods were asked for.
    args.czy_oznacz = &marked;
    args.czy_wszyst = true;
    if (!goods::above::view_mater("wybor", args)) return false;
    // The choice of all goods is told by the Ctrl+Enter the picker leaves waiting: looked at
    // before the keys waiting are discarded.
    const bool all =
        (!marked.is_array() || marked.arr().empty()) && term::nextkey() == term::K_CTRL_ENTER;
    term::clear_keyboard();
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return true;
    const bool quiet = memvar::num("p_query") > 1;
    // The card under the goods table added; false when it was not and the operator stops.
    const auto add_or_go_on = [&] {
        // True means go on: the card was added, needed no adding, or failed while the operator
        // chose not to stop. False ends the loop that called it, and the rows added so far remain.
        return dopisztow(nullptr, quiet) ||
               !tk::decyzja(true, Value("Przerwac` dodawanie towaro`w?"), 0, 0,
                            Value("Towar \"" + alltrim(txt(*sm, "material")) +
                                  "\" nie zostal` dopisany do zestawienia."));
    };
    if (all) {
        // Every goods card of the branch, as far as the picker's filter (left in force for this)
        // lets them through; the filter goes afterwards.
        db::AreaGuard g(sm->number());
        db::KeepArea keep(sm, db::KeepArea::kOrderRecord);
        sm->set_order(
            kOrderGoodsWh);  // the branch's cards together, whatever order the picker left
        const std::string prefix = suite::przeds() + suite::zaklad() + "11";
        // The filter call names no area and works on the current one, so this object is declared
        // after the area guard and is destroyed before it. The filter therefore goes from the
        // right table on each way out, the early return included, and before the old order and
        // record are put back.
        struct DropFilter {
            ~DropFilter() { db::cmfilter(std::string_view()); }
        } drop_filter;
        if (!sm->seek(Value(text::_pl(prefix)))) {
            tk::kom3(Value("Brak towaro`w w bazie towarowej!"), 0, 0, 3);
            return true;
        }
        tk::WindowGuard note(tk::kom4(Value("zapis towaro`w do cennika.")));
        tk::StatlineGuard help("Esc-Przerwanie");
        tk::ProgressBar bar("", tk::Stop::on_esc);
        // The scope serves only to count the cards for the progress bar and is taken off at once.
        // The loop itself stops where the branch's card prefix ends, which is why the cards must
        // lie together in the order set above.
        db::db_set_scope(*sm, 255, Value(text::_pl(prefix)));
        const double total = static_cast<double>(db::cmx_key_count(*sm));
        db::db_set_scope(*sm, 255, Value());
        double done = 0;
        for (; !sm->eof() && txt(*sm, "przeds") + txt(*sm, "zaklad") + txt(*sm, "filt") == prefix;
             sm->skip(1)) {
            if (!add_or_go_on()) break;
            if (!bar.step(++done, total) || tk::przerwanie()) break;
        }
    } else if (marked.is_array() && !marked.arr().empty()) {
        tk::WindowGuard note(tk::kom4(Value("zapis towaro`w do cennika.")));
        tk::StatlineGuard help("Esc-Przerwanie");
        tk::ProgressBar bar("", tk::Stop::on_esc);
        const double total = static_cast<double>(marked.arr().size());
        double done = 0;
        for (const Value& rec : marked.arr()) {
            // The marks are record numbers, so each card is reached directly, whatever order
            // STAN_MAG is in.
            sm->go_to(static_cast<uint32_t>(rec.as_num()));
            if (!add_or_go_on()) break;
            if (!bar.step(++done, total) || tk::przerwanie()) break;
        }
    } else if (!dopisztow(nullptr, quiet)) {
        tk::kom3(Value("Towar nie zostal` dodany do zestawienia!"), 0, 0, 3);
    }
    return true;
}

// A change of the product list makes the demand computed before it stale: its rows go, so
// that the next printout computes the demand of the list as it stands.
void forget_demand() {
    db::WorkArea* s = area(kTable);
    if (!s) return;
    // The list's order and row are put back when this object goes, after the scope has been set
    // again, so the browse finds its place unchanged.
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    zdejm_scopy();
    s->set_order(1);
    delete_demand_rows(*s);
    zal_scopy();
}

}  // namespace

// Runs the product list: it opens the tables, draws the browse and handles keys until the operator
// leaves. False means that the list was never shown. The table stays open on leaving, with its
// rows but without the "T" scope, so the next call can go on from the same list.
bool symzapotrz() {
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value::array({Value("Opcja doste`pna tylko dla rejestru"),
                               Value("prowadzonego \"z historia` cen\"!")}),
                 0, 0, 3);
        return false;
    }
    const int selected = db::areas().current_area();
    Value saved_sm;
    db::zap_obszar(saved_sm, "STAN_MAG", 1);
    if (!db::_open_set("SKLADNIK | GRUPY | MATGRUPY", "SSS")) {
        db::odtw_obszar(saved_sm);
        return false;
    }
    // Declared before the windows, guards and scopes below, so it runs after them: the scopes are
    // taken off and the screen is restored before the tables and the current area return to their
    // earlier state.
    reports::Finally back{[&] {
        db::_close_set("SKLADNIK");
        db::odtw_obszar(saved_sm);
        db::areas().select_area(selected);
    }};
    if (!otwsymula()) return false;
    db::WorkArea& s = *area(kTable);
    db::areas().select_area(s.number());
    // The table lives for the whole program run, so rows from an earlier visit may still be there.
    // Refusing the question keeps them, along with any demand already computed.
    if (s.table().record_count() > 0 &&
        tk::decyzja(false, Value("Chcesz je usuna`c` i rozpocza`c` symulacje` od nowa?"), 0, 0,
                    Value("Wprowadzono jux` towary do symulacji zapotrzebowania na produkty"))) {
        s.table().zap();
        s.after_move();
    }
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    tk::ColourSetGuard colours{Value(35)};
    tk::WindowGuard outer(tk::_rozwin(2, 0, 0, rows - 3, cols - 1,
                                      "Symulacja zapotrzebowania na produkty", Value(32)));
    tk::WindowGuard inner(tk::_rozwin(1, 2, 1, rows - 4, cols - 2, "", Value(35)));
    tk::StatlineGuard help(
        "Ins-Dodanie towaru,Ctrl+Ins-Dodanie towaru przy ux`yciu generatora,Enter/F4-Edycja "
        "ilos`ci,F6-Wydruk zapotrzebowania,Del-Usunie`cie towaru z listy,Ctrl+K-Kolory,"
        "Esc-Wyjs`cie");
    zal_scopy();
    reports::Finally scopes{[] { zdejm_scopy(); }};
    tk::TBrowsePtr b = tk::tbrowsedb(3, 2, rows - 5, cols - 3);
    tk::hold_to_prefix(*b, "T");
    b->head_sep = "\xCD\xCD\xCD";
    b->col_sep = " \xB3 ";
    const Value colours_of = expr::make_block([](std::span<Value>) { return sym_kolory(); });
    // The goods code and name at their fields' full width, blank past the last row as well: the
    // columns take their widths from the row they are first drawn on, and the list may start
    // empty.
    auto field = [](const char* name) {
        db::WorkArea& t = *area(kTable);
        return Value(padr(txt(t, name), db::field_width(t, name)));
    };
    b->add_column(tk::tbcolumn(
        "Towar", [field] { return field("material"); }, colours_of));
    b->add_column(tk::tbcolumn(
        text::_p("Ilos`c`"),
        [] { return Value(transform(Value(num(*area(kTable), "ilosc")), quantity_picture())); },
        colours_of));
    b->add_column(tk::tbcolumn(
        "Mag", [] { return Value(str(num(*area(kTable), "magazyn"), 3, 0)); }, colours_of));
    b->add_column(tk::tbcolumn(
        "Typ rec.", [] { return Value(daj_rec()); }, colours_of));
    b->add_column(tk::tbcolumn(
        "Nazwa towaru", [field] { return field("nazwa_mat"); }, colours_of));
    b->set_freeze(2);
    // The current column follows the order: the warehouse for order 2, the name for order 3.
    auto column_of_order = [&] {
        const int o = s.order_number();
        return o == 2 ? 3 : o == 3 ? 5 : 1;
    };
    b->set_col_pos(column_of_order());
    std::string search;
    // A column move: the order of the column now current, the browse kept on the same row.
    auto change_order = [&] {
        search.clear();
        Value noted;
        const std::string key = db::index_key(s, 0);
        if (!key.empty() && !s.eof()) {
            db::AreaGuard g(s.number());
            noted = db::eval_index_text(key);
        }
        const int c = b->col_pos();
        s.set_order(c == 3 ? 2 : c == 5 ? 3 : 1);
        tk::after(*b, noted);
    };
    int adding = 1;
    uint32_t drawn = 0;
    for (;;) {
        const bool stable = tk::stabilize_redrawn(*b, s, drawn);
        // The checks below move the table's cursor, so they run only once the browse has finished
        // drawing.
        if (stable) {
            static const char* const kOrderNames[] = {"Wg skro`tu, magazynu i nazwy",
                                                      "Wg magazynu, skro`tu i nazwy",
                                                      "Wg nazwy, skro`tu i magazynu"};
            const int o = s.order_number();
            tk::daj_wzorzec(Value(search), Value(o >= 1 && o <= 3 ? text::_p(kOrderNames[o - 1])
                                                                  : std::string()));
            // Whether any product row is left, the cursor kept on its row.
            const uint32_t at = s.recno();
            const bool off_rows = s.eof() || db::field_text(s, "produkt") != "T";
            tk::na_gore("T");
            const bool empty = s.eof();
            if (empty) {
                const int r = tk::_alert(
                    Value("Sposo`b dzial`ania:"),
                    Value::array(
                        {Value(" Indywidualny "), Value(" Zbiorczy "), Value(" Rezygnacja ")}),
                    adding, Value(),
                    Value::array({Value("Brak towaro`w w symulacji"),
                                  Value("Wybierz odpowiedni sposo`b dodawania towaro`w")}));
                // The third button, or leaving without a choice, closes the whole list, as there
                // is nothing to show. After either way of adding, the loop starts over, so the
                // question comes again if nothing was added. The last answer is kept as the button
                // offered next time.
                if (r != 1 && r != 2) break;
                adding = r;
                if (r == 1) {
                    if (add_from_picker(false)) tk::dopoczatku(*b);
                } else {
                    sym_gener();
                }
                tk::after(*b);
                continue;
            }
            if (off_rows) {
                tk::after(*b);
            } else {
                s.go_to(at);
            }
        }
        const int key = term::e_inkey(0.0);
        // A key the browse has handled itself is not looked at again; the branches below see only
        // the others.
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == term::K_RIGHT && b->col_pos() < b->col_count()) {
            tk::wprawo(*b);
            change_order();
        } else if (key == term::K_LEFT && b->col_pos() > 1) {
            tk::wlewo(*b);
            change_order();
        } else if (key == term::K_HOME && b->col_pos() > 1) {
            tk::dopoczatku(*b);
            change_order();
        } else if (key == term::K_END && b->col_pos() < b->col_count()) {
            tk::dokonca(*b);
            change_order();
        } else if (key == term::K_CTRL_K) {
            if (memvar::num("sp_kolory") == 1)
                tk::legenda(Value::array(
                    {Value::array({Value(19), Value(text::_p("Receptura real. w trakcie Pw"))}),
                     Value::array(
                         {Value(17), Value(text::_p("Receptura real. w trakcie Sprzedax`y"))}),
                     Value::array(
                         {Value(13), Value(text::_p("Receptura realizowana w trakcie Ww"))}),
                     Value::array({Value(1), Value(text::_p("Zwykl`y towar"))})}));
        } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
            // The typed search within the current order.
            if (key == term::K_F10)
                search.clear();
            else if (key == term::K_BS) {
                if (!search.empty()) search.pop_back();
            } else {
                search += static_cast<char>(key);
            }
            // The typed text is matched against the current order's key behind the "T", so it
            // means a code in order 1 and a name in order 3. In order 2 the key starts with the
            // warehouse padded to three characters, so warehouse 5 is matched by two blanks and a
            // 5. With the search cleared, the bare "T" leads to the first product.
            s.seek(Value(text::_pl("T" + search)), true);
            tk::ustaw_eof(*b);
        } else if (key == term::K_ESC) {
            if (memvar::num("p_query") < 2 ||
                tk::decyzja(true, Value("Chcesz wyjs`c` z zestawienia?")))
                break;
        } else if (key == term::K_DEL) {
            if (memvar::num("p_query") < 2 ||
                tk::decyzja(true, Value("Chcesz usuna`c` towar z zestawienia?"))) {
                // The row goes first and the demand computed with it afterwards, so the next F6
                // finds no old result to offer. Only then is the browse moved to a remaining
                // product.
                s.delete_record();
                s.table().flush_record();
                forget_demand();
                tk::do_rekordu(1, "T");
                tk::after(*b);
            }
        } else if (key == term::K_ENTER || key == term::K_F4) {
            // The quantity is edited over its own cell.
            b->set_col_pos(2);
            b->refresh_current();
            b->force_stable();
            Value q(num(s, "ilosc"));
            tk::ColourSetGuard edit{Value(38)};
            tk::GetList fields;
            fields.push_back(
                tk::Get::ref(term::row(), term::col(), q, "ilosc", quantity_picture()));
            tk::readmodal(fields);
            // The field edits a copy, so Esc leaves the row untouched. An unchanged quantity is
            // not written either, which keeps a demand already computed valid. No index key
            // contains the quantity, so the row does not move in the list.
            if (term::lastkey() != term::K_ESC && q.as_num() != num(s, "ilosc")) {
                put(s, "ilosc", q);
                s.table().flush_record();
                forget_demand();
            }
            tk::after(*b);
        } else if (key == term::K_F6) {
            zapotrzeb();
            tk::after(*b);
        } else if (key == term::K_INS) {
            // After a choice the list stands on its first column again.
            const uint32_t rows = s.table().record_count();
            if (add_from_picker(true)) tk::dopoczatku(*b);
            // An append raises the record count, so a difference tells that products were really
            // added. Goods already listed or of group "u" leave it unchanged, and the demand
            // computed before still stands.
            if (s.table().record_count() != rows) forget_demand();
            tk::after(*b);
        } else if (key == term::K_CTRL_INS) {
            const uint32_t rows = s.table().record_count();
            if (sym_gener()) tk::after(*b);
            if (s.table().record_count() != rows) forget_demand();
        }
    }
    return true;
}

namespace {

// These constants are set up at program start and make the functions callable by name from
// expressions, which ignore any arguments given. The other functions here, such as zapotrzeb and
// dopisztow, are not registered and can be reached only from C++ code.
const expr::Registrar reg_symzapotrz("SYMZAPOTRZ", [](expr::Args&) { return Value(symzapotrz()); });
const expr::Registrar reg_otwsymula("OTWSYMULA", [](expr::Args&) { return Value(otwsymula()); });
const expr::Registrar reg_daj_rec("DAJ_REC", [](expr::Args&) { return Value(daj_rec()); });
const expr::Registrar reg_sym_kolory("SYM_KOLORY", [](expr::Args&) { return sym_kolory(); });

}  // namespace

}  // namespace stock
