// NEW_CEN: "Cennik", the printed goods price list. Every goods card of the branch with the
// columns the operator chooses from the catalogue (PRZYG_CEN): the card's data, its six sale
// prices without and with its markup, its weights and lots, and, under each card, its
// substitutes (ZAMIEN, when substitutes are in use) and its finance-account assignments of the
// working year (MATKONTA, with the financial link) as related rows. DAJ_DAN_C prepares each row
// and leaves out the cards outside the goods groups chosen behind "Par. dod.".
//
// The run only reads the shared tables; it closes what it opened, puts back the goods table's
// order and removes the temporary index files of its two extra sort orders on every way out.
#include <functional>
#include <string>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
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
#include "platform/suite/classification.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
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

// Both flags must be set. The answer decides whether account columns, tables and related rows
// exist at all, so new_cen takes it once and passes it on to przyg_cen, while daj_dan_c asks again
// for each row.
bool fk_link() {
    return memvar::log("p_fk") && memvar::log("_wrk_fk");
}
bool substitutes() {
    return memvar::num("sp_zamien") == 2;
}

// The position carries the meaning, and przyg_cen's captions and daj_dan_c's loop rely on it: each
// six holds three net then three gross prices, and the second six has the markup. Index 10 gives
// 10 % 6 = 4, so gross, and 10 % 3 + 1 = 2, so price 2: _ncena_2b.
constexpr const char* kPrices[] = {"_cena_1",  "_cena_2",   "_cena_3",   "_cena_1b",
                                   "_cena_2b", "_cena_3b",  "_ncena_1",  "_ncena_2",
                                   "_ncena_3", "_ncena_1b", "_ncena_2b", "_ncena_3b"};

// The goods card's keys of its substitutes and of its account assignments, and the keys of a
// substitute and an account record: a related row belongs to the card while they are equal.
std::string card_substitute_key() {
    db::WorkArea& c = card();
    // The fixed widths keep the parts aligned with substitute_key: a price of 12.5 becomes "12.50"
    // right-aligned in 13 characters and magazyn 7 becomes "  7". Change both functions together,
    // or no substitute will match its card.
    return db::field_text(c, "przeds") + db::field_text(c, "zaklad") + db::field_text(c, "filt") +
           db::field_text(c, "material") + str(e_round(db::field_num(c, "cena"), 2), 13, 2) +
           str(db::field_num(c, "magazyn"), 3, 0);
}
std::string substitute_key() {
    db::WorkArea* z = area("zamien");
    // A missing table or one at its end gives a single character. A card key has at least the 16
    // characters of price and magazyn, so the two cannot be equal and no related row is taken.
    if (!z || z->eof()) return std::string(1, '\x01');
    // przeds and the "11" are not read from the substitute's record. They are filled in to match
    // the card key, where filt is "11" for the cards this report covers.
    return suite::przeds() + db::field_text(*z, "zaklad") + "11" + db::field_text(*z, "material") +
           str(db::field_num(*z, "cena"), 13, 2) + str(db::field_num(*z, "magazyn"), 3, 0);
}
std::string card_account_key() {
    db::WorkArea& c = card();
    // The working year sits between zaklad and material, where account_key has the record's rok,
    // so assignments of other years do not match.
    std::string k = db::field_text(c, "przeds") + db::field_text(c, "zaklad") +
                    strzero(reports::working_year(), 4) + db::field_text(c, "material") +
                    str(db::field_num(c, "magazyn"), 3, 0);
    // With sp_ceny the price adds 13 characters to the key, which is the difference between the 16
    // and 29 characters that account_key takes from klucz.
    if (memvar::log("sp_ceny")) k += str(db::field_num(c, "cena"), 13, 2);
    return k;
}
std::string account_key() {
    db::WorkArea* m = area("matkonta");
    if (!m || m->eof()) return std::string(1, '\x01');
    // The cut drops whatever klucz holds beyond the compared part, and the padding brings a
    // shorter value up to the same width, so the comparison with the card key is character for
    // character.
    return db::field_text(*m, "przeds") + db::field_text(*m, "zaklad") + db::field_text(*m, "rok") +
           padr(left(db::field_text(*m, "klucz"), memvar::log("sp_ceny") ? 29 : 16),
                memvar::log("sp_ceny") ? 29 : 16);
}

}  // namespace

// Builds the two extra sort orders when one of them is first chosen and returns the order number
// it was given. With ile_indeksow 9, the first call for order 10 or 11 finds 9 orders and creates
// both. A later call finds another count and returns at once.
int rob_porz(int nr_ord, int ile_indeksow, bool cards_only) {
    db::WorkArea& c = card();
    if (c.order_count() != ile_indeksow) return nr_ord;
    const int order = c.order_number();
    // Record 0 stands for a table at its end, so that position can be put back as well as a real
    // record.
    const uint32_t rec = c.eof() ? 0 : c.recno();
    // The process name in the file names keeps runs of different processes apart.
    // erase_temporary_orders builds the same two names, so a change here must be made there too.
    const std::string base = fs::join(db::przeds_path(), fs::nazwa_procesu());
    const std::string z = fs::map_path(base + "Z.cdx"), y = fs::map_path(base + "Y.cdx");
    const std::string code = platform::suite::classified_by_pkwiu() ? "pkwiu" : "sww";
    // The condition is text evaluated for each record during indexing, so the current przeds and
    // zaklad are written into it as quoted values. Without cards_only, records with other filt
    // values are indexed as well.
    const std::string branch_only = "!deleted() .and. stan_mag->przeds == \"" + suite::przeds() +
                                    "\" .and. stan_mag->zaklad == \"" + suite::zaklad() + "\"" +
                                    (cards_only ? " .and. stan_mag->filt == \"11\"" : "");
    {
        tk::ProgressBar bar;
        db::AreaGuard sel(c.number());
        db::IndexOnSpec t1;
        t1.tag = "PORZ_Z";
        t1.key_expr = "_pl( stan_mag->przeds + stan_mag->zaklad + stan_mag->filt + stan_mag->" +
                      code + " + stan_mag->material )";
        t1.for_expr = branch_only;
        // Z must be created before Y: callers ask for ile + 1 to sort by the classification code
        // and ile + 2 to sort by uwagi.
        db::ord_create(c, z, t1);
        db::IndexOnSpec t2;
        t2.tag = "PORZ_Y";
        t2.key_expr =
            "_pl( stan_mag->przeds + stan_mag->zaklad + stan_mag->filt + stan_mag->uwagi + "
            "stan_mag->material )";
        t2.for_expr = branch_only;
        db::ord_create(c, y, t2);
    }
    // Indexing walks the table and can leave another order and record current, so both are put
    // back before the caller goes on.
    c.set_order(order);
    c.go_to(rec);
    return nr_ord;
}

// Appends the column descriptions to parallel arrays: value, type text, heading and, if laczDzKol
// is an array, the mark of the table the row comes from. The private aDoddane must already be
// declared, because it is read and assigned at the end.
void przyg_cen(Value& wartosci, Value& typy, Value& naglowki, bool czy_fk, bool lZamTow,
               Value* laczDzKol) {
    // Anything that is not an array is replaced by an empty one; an existing array keeps its
    // entries and the new columns follow them.
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    const bool fk = czy_fk && !lZamTow;
    const bool zam = substitutes();
    // The mark is the table's place in new_cen's list of related tables. Substitutes come first,
    // so accounts are 2 beside them and 1 when they stand alone.
    const std::string fk_mark = zam ? " 2|" : " 1|";
    struct Col {
        std::string caption, def;
        Value value;
        // Columns that give no mark belong to the card's own row.
        std::string mark = " 0|";
    };
    // With lZamTow the material and the quantity come from zam_tow, while the other card columns
    // still read the goods card.
    const char* main = lZamTow ? "zam_tow" : "stan_mag";
    std::vector<Col> cols = {
        {"Skro`t towaru", "1c13 ;daj_view_mat ( \"\", 1, sp_zamien == 2 )",
         field_of(main, "material")},
        {"Nazwa towaru", "1c40 ;daj_view_mat ( \"\", 2, sp_zamien == 2 )", card_field("nazwa_mat")},
    };
    if (memvar::log("sp_ceny") && lZamTow)
        cols.push_back({"Cena zakupu towaru", "1n132;",
                        block([] { return Value(e_round(db::field_num(card(), "cena"), 2)); })});
    std::vector<Col> base = {
        {"Numer magazynu", "1n3  ;wyb_mag (\"wybor\")$", card_field("magazyn")},
        {"J.m.", width_def("jm", "nazwa", ";slownik_jm()"),
         block([] { return Value(suite::jm_nazwa(db::field_value(&card(), "jm"))); })},
        {lZamTow ? "Ilos`c` zamo`wiona" : "Ilos`c` wg stanu mag.", "1n135;$",
         field_of(main, "ilosc")},
        {"Uwagi", width_def("stan_mag", "uwagi"), card_field("uwagi")},
        {"Grupa", "1s1", card_field("grupa")},
        {"Waluta", "1c3  ;", block([] {
             db::WorkArea& c = card();
             const std::string w = db::field_text(c, "waluta");
             const std::string t = alltrim(w);
             // A foreign currency is shown only when aktualny is true. With aktualny false, "EUR"
             // is shown as PLN, while "PLZ" stays as the card has it.
             if (!db::field_value(&c, "aktualny").as_log(false) && t != "PLN" && t != "PLZ")
                 return Value("PLN");
             return Value(w);
         })},
        {"Stawka podatku VAT", "1c10  ;", private_value("_vat")},
        {"Stawka ryczal`tu", "1n 41;$", reports::lump_sum_rate_column()},
        {"SWW", "1c20 ;", card_field("sww")},
    };
    cols.insert(cols.end(), base.begin(), base.end());
    const char* price_caps[] = {"Cena sprzedax`y 1 NETTO",      "Cena sprzedax`y 2 NETTO",
                                "Cena sprzedax`y 3 NETTO",      "Cena sprzedax`y 1 BRUTTO",
                                "Cena sprzedax`y 2 BRUTTO",     "Cena sprzedax`y 3 BRUTTO",
                                "Cena sp. 1 NETTO z narzutem",  "Cena sp. 2 NETTO z narzutem",
                                "Cena sp. 3 NETTO z narzutem",  "Cena sp. 1 BRUTTO z narzutem",
                                "Cena sp. 2 BRUTTO z narzutem", "Cena sp. 3 BRUTTO z narzutem"};
    // These columns read private variables, not fields, so their values are right only after
    // daj_dan_c has run for the current card.
    for (int i = 0; i < 12; ++i)
        cols.push_back({price_caps[i], "1n132;$", private_value(kPrices[i])});
    std::vector<Col> rest = {
        {"Selekcja zbiorowa wg nr magazyno`w", "1c3  ;@",
         block([] { return Value(str(db::field_num(card(), "magazyn"), 3, 0)); })},
        {"Czy cena sp. BRUTTO ?", "1l1", card_field("czy_brut")},
    };
    cols.insert(cols.end(), rest.begin(), rest.end());
    for (const reports::CardColumn& c : reports::card_sale_columns())
        cols.push_back({c.caption, c.def, card_field(c.field)});
    std::vector<Col> reserved = {
        {"Grupa towarowa", width_def("grupy", "nazwa", ";ViewGroups( \"wybor\", .f., NIL, .f. )"),
         block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); })},
        {"Zarezerwowana ilos`c` towaru", "1n135;$", card_field("rezerwacja")},
        {"Ro`x`nica ilos`ci towaru i rezerwacji", "1n135;$", block([] {
             // The result is negative when more is reserved than is in stock: 5 in stock and 8
             // reserved gives -3.
             return Value(db::field_num(card(), "ilosc") - db::field_num(card(), "rezerwacja"));
         })},
        {"Rezerwacja towaru", "1l1  ;", card_field("blokada")},
    };
    cols.insert(cols.end(), reserved.begin(), reserved.end());
    if (fk) {
        std::vector<Col> acc = {
            {"Numer konta", "0c14 dajPictur();", field_of("matkonta", "konto"), fk_mark},
            {"Operacja", "0s3  ;", field_of("matkonta", "operacja"), fk_mark},
            {"Kwota", "0c40 ;", block([] {
                 db::WorkArea* m = area("matkonta");
                 // A card without an assignment gets 40 blanks, the same width as the padded
                 // description below.
                 if (!m || m->eof()) return Value(std::string(40, ' '));
                 return Value(
                     padr(suite::dajnkwoty(db::field_text(*m, "operacja"),
                                           static_cast<int>(db::field_num(*m, "kod_kwoty"))),
                          40));
             }),
             fk_mark},
            {"Strona", "0s2  ;", field_of("matkonta", "strona"), fk_mark},
            // The assignment's percentage with the two decimals it is kept with (33.33, not 33).
            {"Procent", "0n 82;$", field_of("matkonta", "procent"), fk_mark},
            {"Rok przetwarzania konta FK", "0c4  ;$", field_of("matkonta", "rok"), fk_mark},
        };
        cols.insert(cols.end(), acc.begin(), acc.end());
    }
    cols.push_back({"PKWiU", "1c18 ;SlowPKWiUg()", card_field("pkwiu")});
    cols.push_back(
        {"Identyfikator towaru wg dystrybutora (Connector)", "0c39", block([] {
             // The trimmed material is converted first, then cut and padded to 39 characters, so
             // the length is fixed whatever the conversion returns.
             return Value(
                 padr(left(documents::texttoascii(alltrim(db::field_text(card(), "material"))), 39),
                      39));
         })});
    if (zam) {
        std::vector<Col> sub = {
            {"Skro`t zamiennika", "0c13 ;daj_view_mat( \"\", 1, sp_zamien == 2 )",
             field_of("zamien", "zamiennik"), " 1|"},
            {"Nazwa zamiennika", "0c40 ;daj_view_mat( \"\", 2, sp_zamien == 2 )", block([] {
                 db::WorkArea* z = area("zamien");
                 // The name is looked up from the substitute's key and is empty when the current
                 // card has no substitute.
                 return Value(z && !z->eof() ? goods::daj_naztow(db::field_text(*z, "zamiennik"))
                                             : std::string());
             }),
             " 1|"},
        };
        if (memvar::log("sp_ceny"))
            sub.push_back({"Cena zamiennika", "0n132;$", field_of("zamien", "cen_zam"), " 1|"});
        sub.push_back({"Numer magazynu zamiennika", "0n3  ;wyb_mag (\"wybor\")$",
                       field_of("zamien", "mag_zam"), " 1|"});
        sub.push_back({"Uwagi zamiennika", "0c40 ;", field_of("zamien", "uwagi"), " 1|"});
        cols.insert(cols.end(), sub.begin(), sub.end());
    }
    std::vector<Col> tail = {
        {"Oznaczenie grup towarowo-usl`ugowych (GTU)", "1c2  ;daj_ozgtu()",
         card_field("oz_tow_gtu")},
        {"Waga netto", "1n135;", private_value("_waga_net")},
        {"Waga brutto", "1n135;", private_value("_waga_brut")},
        {"Ilos`c` analityk dla towaru", "1n 7 ;", private_value("nIlAnalit")},
    };
    cols.insert(cols.end(), tail.begin(), tail.end());
    // Each column adds one entry to every array in the same pass, which keeps the indexes in step.
    // A null laczDzKol is allowed and simply gets no marks.
    for (Col& c : cols) {
        wartosci.arr().push_back(c.value);
        typy.arr().push_back(Value(c.def));
        naglowki.arr().push_back(Value(c.caption));
        if (laczDzKol && laczDzKol->is_array()) laczDzKol->arr().push_back(Value(c.mark));
    }
    // md_prz_kol works on a local copy, so whatever it leaves there has to be assigned back to the
    // private variable.
    Value dod = memvar::value("aDoddane");
    goods::md_prz_kol(wartosci, typy, naglowki, dod, laczDzKol);
    memvar::assign("aDoddane", dod);
}

// Returns exactly two characters. They stay blank if the choice leaves mark untouched; a longer
// mark is cut and a shorter one padded, so "5" becomes "5 ".
std::string daj_ozgtu() {
    Value mark(std::string(2, ' '));
    goods::above::wybor_gtu(Value(), Value(), mark);
    const std::string m = mark.as_str();
    return m.size() >= 2 ? m.substr(0, 2) : padr(m, 2);
}

// Run for each row before its columns are read. It places the related tables on the card's first
// match and fills the private variables that the columns show. "T" leaves the card out and nil
// keeps it.
Value daj_dan_c() {
    const int selected = db::areas().current_area();
    db::WorkArea& c = card();
    // Both values are copied before the count below moves the goods table, since its loop compares
    // other records with this card.
    const std::string mat = db::field_text(c, "material");
    const double mag = db::field_num(c, "magazyn");
    const std::string groups = memvar::text("r_gr_towar");
    // A blank choice of groups lets every card through. The test comes first, so a card left out
    // costs no seeks or price calculations.
    if (!alltrim(groups).empty() && !goods::czy_w_gr(mat, groups)) return Value("T");
    if (fk_link())
        if (db::WorkArea* m = area("matkonta")) {
            // When nothing is found, record 0 puts the table at its end and account_key then
            // returns its non-matching character. Without this the position of an earlier card
            // could remain.
            if (!m->seek(Value(text::_pl(card_account_key())))) m->go_to(0);
        }
    if (substitutes())
        if (db::WorkArea* z = area("zamien")) {
            // This seek key begins with zaklad and has neither przeds nor filt, unlike
            // card_substitute_key, which is used for comparing. The price is rounded the same way
            // in both.
            const std::string key =
                text::_pl(db::field_text(c, "zaklad") + mat +
                          str(e_round(db::field_num(c, "cena"), 2), 13, 2) + str(mag, 3, 0));
            if (!z->seek(Value(key))) z->go_to(0);
        }
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
    // The rate stays 0 if the waluty table is not open or dobra_wal finds no rate for today. The
    // area test must come first, because the table is dereferenced afterwards.
    double kurs = 0;
    if (area("waluty") &&
        suite::currency::dobra_wal(Value(today()), true, db::field_text(c, "waluta")))
        kurs = db::field_num(*area("waluty"), "kurs_wal_s");
    // The index is split in the order of kPrices: i = 7 gives "n", price "2" and markup, stored in
    // _ncena_2.
    for (int i = 0; i < 12; ++i) {
        const char* rodzaj = i % 6 < 3 ? "n" : "b";
        const std::string sp = std::to_string(i % 3 + 1);
        memvar::assign(kPrices[i], Value(daj_cenke(rodzaj, i >= 6, sp, kurs), 13, 2));
    }
    memvar::assign("_waga_net", db::field_value(&c, "waga_net"));
    memvar::assign("_waga_brut", db::field_value(&c, "waga_brut"));
    // With sp_ceny the count is set to 1 without a search. Otherwise the records of the same
    // material and magazyn whose filt is "0 " are counted.
    if (memvar::log("sp_ceny")) {
        memvar::assign("nIlAnalit", Value(1));
    } else {
        double n = 0;
        Value saved;
        // The count moves the goods table itself, so its state is saved here and restored after
        // the loop. Otherwise the report would go on from the last record counted instead of the
        // card being printed.
        db::zap_obszar(saved, "STAN_MAG", 4);
        const std::string key =
            text::_pl(suite::przeds() + suite::zaklad() + "0 " + mat + str(mag, 3, 0));
        // The loop stops at the first record that differs in any part of the key, so it relies on
        // an order in which equal keys stand together. If the seek fails the count stays 0.
        if (c.seek(Value(key)))
            for (; !c.eof() && db::field_num(c, "magazyn") == mag &&
                   db::field_text(c, "material") == mat && db::field_text(c, "filt") == "0 " &&
                   db::field_text(c, "zaklad") == suite::zaklad() &&
                   db::field_text(c, "przeds") == suite::przeds();
                 c.skip(1))
                ++n;
        db::odtw_obszar(saved);
        memvar::assign("nIlAnalit", Value(n));
    }
    db::areas().select_area(selected);
    return Value();
}

namespace reports {

// Edits the values in place through a menu. The line for the factor appears only when nWspWart is
// given. The result is true on both ways out, so it does not tell the caller whether the changes
// were dropped.
bool group_parameters(Value& r_gr_towar, Value* nWspWart) {
    const int width = nWspWart ? 45 : 41;
    const Value kept_colours = term::k_set_zestaw(Value(32));
    const std::string saved_screen = term::savescreen(0, 0, 24, 79);
    // Copies taken before any editing, used to undo everything when the operator leaves without
    // saving.
    const Value kept = r_gr_towar;
    const Value kept_factor = nWspWart ? *nWspWart : Value();
    {
        // The window lives in this inner block so that it is closed before the saved screen and
        // colours are put back.
        tk::WindowGuard win(
            tk::_rozwin(2, 0, 0, 22, 79, "Parametry dodatkowe wydruku cennika", Value(32)));
        tk::daj_wzorzec(Value(), Value(""));
        std::vector<std::string> lines = {
            padr(text::_p(" Wybo`r grup towarowych do wydruku"), width)};
        if (nWspWart)
            lines.push_back(
                padr(text::_p(" Wspo`l`czynnik do wyliczenia wartos`ci kolumny"), width));
        lines.push_back(std::string(static_cast<size_t>(width), '\xC4'));
        lines.push_back(padr(text::_p(" Wyjs`cie z zapamie`taniem parametro`w"), width));
        const int exit_line = static_cast<int>(lines.size());
        std::vector<bool> selectable(lines.size(), true);
        selectable[static_cast<size_t>(exit_line - 2)] = false;
        int current = 1;
        for (;;) {
            tk::MenuOptions o;
            o.top = 3;
            o.left = 5;
            o.current = current;
            o.selectable = selectable;
            const int r = tk::menu(lines, o);
            if (r == 0) {
                // A refusal here changes nothing and the menu opens again on the same line.
                if (tk::decyzja(true, Value("Chcesz wyjs`c` bez zapamie`tania parametro`w ?"))) {
                    r_gr_towar = kept;
                    if (nWspWart) *nWspWart = kept_factor;
                    break;
                }
            } else if (r == 1) {
                // viewgroups writes into a std::string, so the value is copied out and back.
                std::string g = r_gr_towar.as_str();
                goods::viewgroups("wybor", false, nullptr, false, &g, false);
                r_gr_towar = Value(g);
                // Moves the bar to the next useful line: the factor if there is one, otherwise the
                // exit.
                current = nWspWart ? 2 : exit_line;
            } else if (r == 2 && nWspWart) {
                getwsp(*nWspWart);
                current = exit_line;
            } else if (r == exit_line) {
                // Agreeing leaves the loop with the edited values in place; refusing goes back to
                // the first line with the edits kept.
                if (tk::decyzja(true, Value("Chcesz wyjs`c` i zapamie`tac` parametry ?"))) break;
                current = 1;
            }
        }
    }
    term::restscreen(0, 0, 24, 79, saved_screen);
    term::k_set_zestaw(kept_colours);
    return true;
}

}  // namespace reports

bool getpardod_cen(Value& r_gr_towar) {
    return reports::group_parameters(r_gr_towar, nullptr);
}

// Declares the private variables, opens the tables, describes the report in array a and hands it
// to generuj, whose blocks call back into this file for keys, sort orders and row data.
void new_cen() {
    const int selected = db::areas().current_area();
    const bool zam = substitutes();
    const bool fk = fk_link();
    // Declared before anything is opened, because przyg_cen, daj_dan_c and the parameter window
    // reach these variables by name.
    memvar::PrivateScope scope;
    scope.declare("_vat", Value("  "));
    scope.declare("akt_w", Value(""));
    for (const char* n : kPrices) scope.declare(n, Value());
    scope.declare("kod", Value(1));
    scope.declare("extension", Value(".SMC"));
    Array lists = {Value::array({Value("mMaterial`"), Value("tTowar h."), Value("uUsl`uga  "),
                                 Value("wWyro`b g."), Value("oOpakow. ")})};
    // Later lists are found by their position after the goods types, so these two are added only
    // with the link and in this order.
    if (fk) {
        lists.push_back(Value::array({Value("mMa"), Value("wWn")}));
        lists.push_back(
            Value::array({Value("sSprzedax`  "), Value("zZakup     "), Value("wWewne`trzne")}));
    }
    scope.declare("T_Glob", Value::array(std::move(lists)));
    scope.declare("aDoddane", Value::array());
    scope.declare("r_gr_towar", Value(""));
    for (const char* n : {"_waga_net", "_waga_brut", "nIlAnalit"}) scope.declare(n, Value(0));
    if (suite::blokada(1)) return;
    std::vector<std::string> restored;
    // Every table needs its own letter in modes. Four tables are opened in any case, substitutes
    // add one and the link two, so with both there are seven names and seven letters.
    std::string set = std::string(zam ? "ZAMIEN | " : "") + "WALUTY | GRUPY | MATGRUPY" +
                      (fk ? " | MATKONTA" : "") + " | RYCZ_STA" + (fk ? " | FK_KONTA" : "");
    std::string modes = std::string(zam ? "S" : "") + "SSSS" + (fk ? "SS" : "");
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return;
    int ile_indeksow = 0;
    Value wartosci, typy, naglowki, lacz = Value::array();
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        restored = load_goods_definitions();
        // The clean-up object does not exist yet, so the definitions already loaded and the
        // selected area have to be given back here by hand.
        if (!db::_open_set(set, modes)) {
            for (const std::string& n : restored) memvar::release_publics(n);
            db::areas().select_area(selected);
            return;
        }
        if (fk) {
            suite::ini_fk(suite::przeds(), suite::zaklad());
            if (db::WorkArea* m = area("matkonta")) m->set_order(1);
        }
        db::areas().select_area(sm->number());
        // Counted before any temporary order exists. rob_porz compares against this number to tell
        // whether its files still have to be built.
        ile_indeksow = db::index_count(*sm);
        przyg_cen(wartosci, typy, naglowki, fk, false, &lacz);
    }
    const int sm_order = sm->order_number();
    // Created only after the set is open, and it runs on every later way out. The set is closed by
    // its first name, so that choice must follow the start of the set string above.
    reports::Finally finally{[&] {
        reports::erase_temporary_orders(*sm);
        sm->set_order(sm_order);
        db::_close_set(zam ? "ZAMIEN" : "WALUTY");
        if (fk) suite::fk_release();
        for (const std::string& n : restored) memvar::release_publics(n);
        db::areas().select_area(selected);
    }};
    const bool pkwiu = platform::suite::classified_by_pkwiu();
    const int ile = ile_indeksow;
    std::vector<Value> a(29);
    a[0] = Value(7);
    a[1] = lacz;
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Cennik");
    Array orders;
    // These numbers are the table's own orders, rearranged to match the labels in a[8]: order 5 is
    // "Magazynu i towaru" and order 1 is the fifth label, by group.
    for (int n : {5, 6, 4, 3, 1, 7, 8, 9}) orders.push_back(block([n] { return Value(n); }));
    // The last two orders are built only when chosen. ile is captured by value, so the blocks keep
    // the count taken before indexing.
    orders.push_back(block([ile] { return Value(rob_porz(ile + 1, ile)); }));
    orders.push_back(block([ile] { return Value(rob_porz(ile + 2, ile)); }));
    a[7] = Value::array(std::move(orders));
    a[8] = Value::array({Value("Magazynu i towaru"), Value("Magazynu i nazwy towaru"),
                         Value("Towaru i magazynu"), Value("Nazwy towaru i magazynu"),
                         Value("Grupy (m/t/u/w/o) i towaru"), Value("PLU"),
                         Value("Nazwy fiskalnej"), Value("Kodu kreskowego"),
                         Value(pkwiu ? "PKWiU i towaru" : "SWW i towaru"), Value("Uwag i towaru")});
    // a[9] holds the values and a[10] their headings, nine each and in the same sequence; the
    // classification column follows the same choice as rob_porz.
    a[9] = Value::array(
        {block([] { return Value(goods::jaka_grupa(db::field_text(card(), "grupa"))); }),
         card_field("magazyn"), card_field("material"), card_field("nazwa_mat"), card_field("plu"),
         card_field("nazwa_fis"), card_field("kodpaskowy"), card_field(pkwiu ? "pkwiu" : "sww"),
         card_field("uwagi")});
    a[10] = Value::array({Value("Grupa"), Value("Magazyn"), Value("Towar"), Value("Nazwa towaru"),
                          Value("PLU"), Value("Nazwa fiskalna"), Value("Kod kreskowy"),
                          Value(pkwiu ? "PKWiU" : "SWW"), Value("Uwagi")});
    a[11] = block([] { return Value(suite::stock_scope_key(card(), "11")); });
    // True while the card belongs to the current przeds and zaklad and its filt is "11", the range
    // that the key in a[11] is built for.
    a[12] = block([] {
        db::WorkArea& c = card();
        return Value(db::field_text(c, "przeds") == suite::przeds() &&
                     db::field_text(c, "zaklad") == suite::zaklad() &&
                     db::field_text(c, "filt") == "11");
    });
    a[13] = Value("  1  2  0  3  0  0  0  0  4  0  5  6  7  8  9 10 11");
    a[14] = block([] { return daj_dan_c(); });
    // The related tables: the substitutes, then the account assignments.
    Array names, row_keys, card_keys;
    // The sequence of these lists must agree with the marks set in przyg_cen: zamien is 1, and
    // matkonta is 2 or, without substitutes, 1.
    if (zam) {
        names.push_back(Value("zamien"));
        row_keys.push_back(block([] { return Value(substitute_key()); }));
        card_keys.push_back(block([] { return Value(card_substitute_key()); }));
    }
    if (fk) {
        names.push_back(Value("matkonta"));
        row_keys.push_back(block([] { return Value(account_key()); }));
        card_keys.push_back(block([] { return Value(card_account_key()); }));
    }
    // With neither table in use, elements 15 to 18 stay nil.
    if (!names.empty()) {
        a[15] = Value("");
        a[16] = Value::array(std::move(names));
        a[17] = Value::array(std::move(row_keys));
        a[18] = Value::array(std::move(card_keys));
    }
    a[21] = block(
        [] { return Value(text::_p("Skro`t towaru: ") + db::field_text(card(), "material")); });
    a[27] = Value::array({Value("Par. dod.")});
    // The choice is edited in a copy and assigned back, so the next call of daj_dan_c filters by
    // the new groups.
    a[28] = Value::array({block([] {
        Value g = memvar::value("r_gr_towar");
        getpardod_cen(g);
        memvar::assign("r_gr_towar", g);
        return Value(true);
    })});
    db::areas().select_area(sm->number());
    // The card's own row, then its substitutes and account assignments under it.
    tk::generuj(a, tk::RelatedRows::under_main_row);
}

// The index files are closed before they are erased. This leaves the table without its former
// order, so the caller must set it again afterwards. Results of ferase are ignored, since the
// files exist only if a temporary order was chosen.
void reports::erase_temporary_orders(db::WorkArea& sm) {
    db::close_ind(sm);
    const std::string base = fs::join(db::przeds_path(), fs::nazwa_procesu());
    fs::ferase(fs::map_path(base + "Z.cdx"));
    fs::ferase(fs::map_path(base + "Y.cdx"));
}

// Fills elements 7 to 12 of a report description for other goods reports. The indexes are not
// checked, so the vector needs at least 13 elements. Only the ninth order is a temporary one here,
// although rob_porz creates both files.
void reports::goods_report_orders(std::vector<Value>& a, int ile, const std::string& filt) {
    const bool pkwiu = platform::suite::classified_by_pkwiu();
    Array orders;
    for (int n : {5, 6, 4, 3, 1, 7, 8, 9}) orders.push_back(block([n] { return Value(n); }));
    // With filt "11" the temporary indexes can be limited to those records; for another value they
    // must include every filt, or the report would find none of its rows.
    const bool cards_only = filt == "11";
    orders.push_back(
        block([ile, cards_only] { return Value(rob_porz(ile + 1, ile, cards_only)); }));
    a[7] = Value::array(std::move(orders));
    a[8] = Value::array({Value("Magazynu i material`u"), Value("Magazynu i nazwy material`u"),
                         Value("Materialu i magazynu"), Value("Nazwy material`u i magazynu"),
                         Value("Grupy (m/t/u/w/o) i material`u"), Value("PLU"),
                         Value("Nazwy fiskalnej"), Value("Kodu kreskowego"),
                         Value(pkwiu ? "PKWiU i towaru" : "SWW i towaru")});
    a[9] = Value::array(
        {block([] { return Value(goods::jaka_grupa(db::field_text(card(), "grupa"))); }),
         card_field("magazyn"), card_field("material"), card_field("nazwa_mat"), card_field("plu"),
         card_field("nazwa_fis"), card_field("kodpaskowy"), card_field(pkwiu ? "pkwiu" : "sww")});
    a[10] = Value::array({Value("Grupa"), Value("Magazyn"), Value("Material`"),
                          Value("Nazwa material`u"), Value("PLU"), Value("Nazwa fiskalna"),
                          Value("Kod kreskowy"), Value(pkwiu ? "PKWiU" : "SWW")});
    // filt is captured by value because the blocks run after this function has returned, when the
    // reference may no longer be valid.
    a[11] = block([filt] { return Value(suite::stock_scope_key(card(), filt)); });
    a[12] = block([filt] {
        db::WorkArea& c = card();
        return Value(db::field_text(c, "przeds") == suite::przeds() &&
                     db::field_text(c, "zaklad") == suite::zaklad() &&
                     db::field_text(c, "filt") == filt);
    });
}

namespace {

const expr::Registrar reg_new_cen("NEW_CEN", [](expr::Args&) {
    new_cen();
    return Value();
});
// Makes the function callable by name, as the type text of the GTU column in przyg_cen does.
const expr::Registrar reg_daj_ozgtu("DAJ_OZGTU", [](expr::Args&) { return Value(daj_ozgtu()); });

}  // namespace

}  // namespace stock
