// RAPMARKU, the drug-turnover report: the run (the tables and orders in force, the work tables
// `towary` and `obroty` of the process, the column table, the generator call and the clean-up),
// the before-run step that checks the parameters and builds the kind arrays, and the per-card
// computation of the three periods' issues per customer number (DAJ_DANE_0, DAJ_DANE,
// OBL_MIES, ZAP_OBR_KNT).
//
// Both work tables live only while the menu entry runs: created empty in the enterprise folder
// under the process name, opened exclusively, emptied before every run of the generator and
// erased with their index files at the end, on every path out.
#include "stock/reports/drug_turnover.h"

#include <string>
#include <vector>

#include "documents/choose_returns.h"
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
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock::drug {

namespace {

using reports::area;
using reports::card;

// These are aliases, the same for each process; the files behind them carry the process name. The
// callbacks find the tables through area() by these names.
constexpr const char* kGoods = "towary";
constexpr const char* kTurnover = "obroty";
// Both keys are built from fixed-width parts, 16 characters here and 42 for the turnover table,
// and _pl is applied to the whole. A seek must build its text in the same way, as zap_obr_knt
// does.
constexpr const char* kGoodsKey = "_pl( material + str( magazyn, 3 ))";
constexpr const char* kTurnoverKey =
    "_pl( material + str( magazyn, 3 ) + str( miesiac, 1 ) + numer_knt )";
constexpr int kNumberWidth = 25;  // numer_knt
// A month's sums per goods item and receiver kind add many items: 14 whole digits and a sign,
// past any one item's width, so that no sum stops the run half-way.
constexpr int kSumWidth = 20;

Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}

// The result has no extension, because the callers add ".dbf" or ".cdx" themselves.
std::string base_path(const std::string& name) {
    return fs::map_path(fs::join(db::przeds_path(), name));
}

void erase_table(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + ".cdx");
}

// One field of a table structure: name, type, width and decimals, in that order.
Value row(const char* n, const char* type, double width, double dec) {
    return Value::array({Value(n), Value(type), Value(width), Value(dec)});
}

// Creates one work table open under its alias with its tag "jeden"; false, with nothing of it
// left open, when it cannot be created, opened or indexed.
bool make_table(const std::string& base, const char* alias, Array fields, const char* key) {
    // A table still open under the alias is closed first, and an index file left on disk is erased
    // so that the tag is built into a new one.
    if (db::_test_open(alias)) db::_close_only(alias);
    fs::ferase(base + ".cdx");
    if (!db::create_dbf(base, alias, Value::array(std::move(fields)))) return false;
    try {
        db::WorkArea& w = *area(alias);
        w.table().zap();
        // zap works on the table beneath the work area, so the area is told afterwards that its
        // position has changed. empty_table does the same.
        w.after_move();
        db::IndexOnSpec s;
        s.tag = "jeden";
        s.key_expr = key;
        // Deleted records stay out of the tag, so a seek through it cannot find them.
        s.for_expr = "!DELETED()";
        db::ord_create(w, base, s);
        w.set_order(1);
    } catch (const std::exception&) {
        // The table is closed before its index file is erased. The .dbf is left for zrob_b_obr,
        // which removes both data files when either table fails.
        db::_close_only(alias);
        fs::ferase(base + ".cdx");
        return false;
    }
    return true;
}

// A table that is not open is passed over without a message.
void empty_table(const char* alias) {
    db::WorkArea* w = area(alias);
    if (!w) return;
    db::AreaGuard g(w->number());
    w->table().zap();
    w->after_move();
}

// The kinds of a run kept by the menu entry for its callbacks.
KindArrays* g_kinds = nullptr;

}  // namespace

// The two arguments are file names without a path. Either both tables end up open and indexed or
// neither does: when the second fails, the first is closed and its index erased. The work area
// selected on entry is selected again on both outcomes.
bool zrob_b_obr(const std::string& goods, const std::string& turnover) {
    const int selected = db::areas().current_area();
    const std::string g = base_path(goods), t = base_path(turnover);
    // The seven text fields from naz_prod to kraj have the widths of the description pieces: 40,
    // 40, 30, 20, 30, 70 and 40. With six CR LF pairs between them these make the 282 characters
    // of the stored text. A narrower field here would cut what description_steps copies in.
    Array gf = {
        row("material", "C", 13, 0),  row("magazyn", "N", 3, 0),   row("kodpaskowy", "C", 13, 0),
        row("nazwa_mat", "C", 40, 0), row("naz_prod", "C", 40, 0), row("naz_powsz", "C", 40, 0),
        row("postac", "C", 30, 0),    row("dawka", "C", 20, 0),    row("opakowanie", "C", 30, 0),
        row("podmiot", "C", 70, 0),   row("kraj", "C", 40, 0)};
    // One row holds the sums for a material, a warehouse, a period and a customer number. miesiac
    // is one digit wide, enough for the period numbers 1 to 3 that daj_dane passes.
    Array tf = {row("material", "C", 13, 0), row("magazyn", "N", 3, 0),
                row("miesiac", "N", 1, 0),   row("numer_knt", "C", kNumberWidth, 0),
                row("ilosc", "N", kSumWidth, 5), row("wartosc", "N", kSumWidth, 2)};
    bool ok = make_table(g, kGoods, std::move(gf), kGoodsKey);
    if (ok && !make_table(t, kTurnover, std::move(tf), kTurnoverKey)) {
        db::_close_only(kGoods);
        fs::ferase(g + ".cdx");
        ok = false;
    }
    if (!ok) {
        tk::kom3(Value::array({Value("Bl`a`d otwarcia baz obroto`w."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        fs::ferase(g + ".dbf");
        fs::ferase(t + ".dbf");
    }
    db::areas().select_area(selected);
    return ok;
}

// The parameters are read back from the private variables and checked again, since they start out
// blank and a run may be asked for without a confirmed parameter screen. The work tables are
// emptied only after the check has passed, so a refused run leaves them as they were.
bool f_przed_wyk(KindArrays& k) {
    const Params p = load_params();
    if (!ok_dane(p)) return false;
    const std::string doki = p[1].as_str();
    // The chosen kinds are one text with four characters for each: a symbol of three and one more
    // that is skipped. A text of 8 characters gives two symbols, taken from offsets 0 and 4.
    const size_t n = doki.size() / 4;
    k = KindArrays{};
    for (size_t i = 0; i < n; ++i) {
        const std::string symbol = doki.substr(4 * i, 3);
        KindClass c;
        // znak_ilosc gives the sign as its result and fills the class flags in c in the same call.
        // The three arrays of k grow together, so one index serves a kind's symbol, sign and class
        // number.
        const double sign = znak_ilosc(symbol, ZnakIlosc{}, &c);
        k.doki.push_back(symbol);
        k.te_znaki.push_back(sign);
        // The first flag that is set decides, so the order matters: a kind with both czy_wew and
        // czy_zwrot gets 1, not 9. obl_mies tests for 7, 9 and 10; the other numbers take its
        // general path.
        k.typy_doki.push_back(c.czy_inw      ? 8
                              : c.czy_wew    ? 1
                              : c.czy_kor_pz ? 7
                              : c.czy_zwrot  ? 9
                              : c.czy_kor_fa ? 10
                                             : 0);
    }
    empty_table(kTurnover);
    empty_table(kGoods);
    return true;
}

// Gives the distinct customer numbers of the current enterprise in the order they are first met.
// False means that the table is not open or the enterprise has no customers; the second case shows
// a message. The walk needs an order that keeps an enterprise's customers together, and rapmarku
// puts order 1 in force for it.
bool daj_nr_knt(std::vector<std::string>& tab_nr) {
    tk::WindowGuard note(tk::kom4(Value("tworzenie tablicy numero`w kontrahenta...")));
    tab_nr.clear();
    db::WorkArea* k = area("kontrahe");
    if (!k) return false;
    db::KeepArea keep(k);
    const std::string przeds = suite::przeds();
    // The seek is a soft one and may stop on the next enterprise's record, so the field is
    // compared as well.
    if (!k->seek(Value(przeds), true) || db::field_text(*k, "przeds") != przeds) {
        // The progress note is taken off the screen before the message is shown.
        note.close();
        tk::kom3(Value("Brak kontrahento`w dla biex`a`cego przedsie`biorstwa !"), 0, 0, 3);
        return false;
    }
    for (; !k->eof() && db::field_text(*k, "przeds") == przeds; k->skip(1)) {
        tk::daj_wzorzec(Value(), Value("Kontrahent: " + text::_p(db::field_text(*k, "skrot"))));
        const std::string numer = db::field_text(*k, "numer");
        bool there = false;
        // Several customers may share one number, and it must be offered once in the list.
        for (const std::string& n : tab_nr) there = there || n == numer;
        if (!there) tab_nr.push_back(numer);
    }
    tk::daj_wzorzec(Value(), Value(""));
    return true;
}

// The two lists run parallel: tab_symb holds the bare symbol and tab_dok, at the same index, the
// text shown for it. A table that is not open gives two empty lists and still true.
bool daj_tab_dok(std::vector<std::string>& tab_symb, std::vector<std::string>& tab_dok) {
    tk::WindowGuard note(tk::kom4(Value("tworzenie tablicy dokumento`w...")));
    tab_symb.clear();
    tab_dok.clear();
    db::WorkArea* d = area("dokument");
    if (!d) return true;
    db::KeepArea keep(d);
    d->set_order(1);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // The soft seek finds the first kind of this enterprise and zaklad, and the walk ends at the
    // first record that differs in either.
    for (d->seek(Value(przeds + zaklad), true);
         !d->eof() && db::field_text(*d, "zaklad") == zaklad &&
         db::field_text(*d, "przeds") == przeds;
         d->skip(1)) {
        const std::string kier = db::field_text(*d, "oper_kier");
        const std::string mag = db::field_text(*d, "magazyn");
        // The warehouse field is compared as text, and both conditions must hold: direction "s" or
        // "z", and warehouse "3", "4" or "5".
        if ((kier == "s" || kier == "z") && (mag == "3" || mag == "4" || mag == "5")) {
            const std::string symbol = db::field_text(*d, "dokument");
            tab_symb.push_back(symbol);
            tab_dok.push_back(symbol + " " + db::field_text(*d, "nazwa_dok"));
        }
    }
    return true;
}

// Builds the columns as three parallel arrays: the block that yields the value, its type and width
// text, and the heading. They go to the generator as a[2], a[3] and a[4].
void przygotuj(Value& wartosci, Value& typy, Value& naglowki) {
    Array v, t, n;
    // Each column is added through this one helper, which keeps the three arrays the same length
    // and in step.
    auto col = [&](Value b, std::string def, const char* caption) {
        v.push_back(std::move(b));
        t.push_back(Value(std::move(def)));
        n.push_back(Value(caption));
    };
    // A column made with field reads the goods card itself. One made with var reads a private
    // variable, which daj_dane_0 must have filled for the current card beforehand.
    auto field = [](const char* name) { return reports::card_field(name); };
    auto var = [](const char* name) { return reports::private_block(name); };
    col(field("material"), "1c13 ;daj_view_mat ( \"\", 1 )", "Skro`t material`u");
    // Without price history this column is left out, and daj_dane_0 sets its variable to 0.
    if (memvar::log("sp_ceny")) col(var("_cena_zak"), "1n132;$", "Cena zakupu");
    col(field("nazwa_mat"), "1c40 ;daj_view_mat ( \"\", 2 )", "Nazwa material`u");
    col(field("magazyn"), "1n3  ;wyb_mag (\"wybor\")$", "Numer magazynu");
    col(field("grupa"), "1s1", "Grupa");
    col(block([] { return Value(suite::jm_nazwa(db::field_value(&card(), "jm"))); }),
        reports::width_def("jm", "nazwa", ";Slownik_jm()"), "J.m.");
    col(block([] { return Value(goods::gr_towarowa(db::field_text(card(), "material"))); }),
        reports::width_def("grupy", "nazwa", ";ViewGroups( \"wybor\", .f., NIL, .f. )"),
        "Grupa towarowa");
    col(field("kodpaskowy"), reports::width_def("stan_mag", "kodpaskowy"), "Kod kreskowy towaru");
    const char* net[] = {"Cena sprzedax`y 1 NETTO",  "Cena sprzedax`y 2 NETTO",
                         "Cena sprzedax`y 3 NETTO",  "Cena sprzedax`y 1 BRUTTO",
                         "Cena sprzedax`y 2 BRUTTO", "Cena sprzedax`y 3 BRUTTO"};
    // The captions follow the order of kSalePrices: net prices 1 to 3, then gross prices 1 to 3.
    // daj_dane_0 fills the variables in that same order.
    for (int i = 0; i < 6; ++i) col(var(reports::kSalePrices[i]), "1n132;$", net[i]);
    col(field("ilosc"), "1n135", "Ilos`c` wg stanu mag.");
    col(field("uwagi"), reports::width_def("stan_mag", "uwagi"), "Uwagi");
    col(field("waluta"), "1c3  ;", "Waluta");
    col(var("_vat"), "1c10 ;", "Stawka VAT");
    col(reports::lump_sum_rate_column(), "1n 41;$", "Stawka ryczal`tu");
    col(field("pkwiu"), "1c18 ;SlowPKWiUg()", "PKWiU");
    col(field("sww"), "1c20 ;", "SWW");
    col(field("czy_brut"), "1l1", "Czy cena sp. brutto ?");
    col(field("narzut"), "1n 62;$", "Procent narzutu");
    col(field("plu"), reports::width_def("stan_mag", "plu"), "PLU");
    col(field("nazwa_fis"), reports::width_def("stan_mag", "nazwa_fis"), "Nazwa fiskalna towaru");
    col(field("dzial"), reports::width_def("stan_mag", "dzial"), "Nr dzial`u fiskalnego");
    col(field("cenaspfisk"), reports::width_def("stan_mag", "cenaspfisk"), "Nr fiskalnej ceny sp.");
    col(field("minimum"), "1n135;$", "Ilos`c` minimalna");
    col(field("marza1"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 1");
    col(field("marza2"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 2");
    col(field("marza3"), "1n 62;$", "Procent marx`y dla ceny sprzedax`y 3");
    wartosci = Value::array(std::move(v));
    typy = Value::array(std::move(t));
    naglowki = Value::array(std::move(n));
}

// Works out the values of the current card that are not plain fields: the VAT rate, the six sale
// prices and the purchase price. The private variables it assigns are declared in rapmarku.
void daj_dane_0() {
    db::WorkArea& c = card();
    memvar::assign("_vat", Value(suite::getopsptu(db::field_value(&c, "vat_symbol"))));
    // The rate stays 0 when the currency table is not open or dobra_wal gives false. Otherwise it
    // is read from the record of waluty that is current after that call.
    double kurs = 0;
    if (area("waluty") &&
        suite::currency::dobra_wal(Value(today()), true, db::field_text(c, "waluta")))
        kurs = db::field_num(*area("waluty"), "kurs_wal_s");
    const char* rodzaj[] = {"n", "n", "n", "b", "b", "b"};
    const char* sp[] = {"1", "2", "3", "1", "2", "3"};
    // rodzaj and sp are read in pairs: i = 1 asks for net price 2, and i = 4 for gross price 2.
    for (int i = 0; i < 6; ++i)
        memvar::assign(reports::kSalePrices[i], Value(daj_cenke(rodzaj[i], false, sp[i], kurs)));
    memvar::assign("_cena_zak",
                   Value(memvar::log("sp_ceny") ? e_round(db::field_num(c, "cena"), 2) : 0.0));
}

// Adds one amount to the sums of the current card, period and customer number, making the row at
// its first amount. Quantities of 5 and then 3 for the same key leave one row with 8. False means
// that the table is not open or a row could not be appended.
bool zap_obr_knt(int nMiesiac, const std::string& cNumer, double obr_il, double obr_wart) {
    db::WorkArea* o = area(kTurnover);
    if (!o) return false;
    db::WorkArea& c = card();
    const std::string mat = db::field_text(c, "material");
    const double mag = db::field_num(c, "magazyn");
    const std::string numer = padr(cNumer, kNumberWidth);
    db::AreaGuard g(o->number());
    // The text repeats kTurnoverKey part by part, with the number padded to its 25 characters and
    // _pl over the whole. If the key expression or a width changes, this line must change with it,
    // or existing rows would not be found and the sums would split over several rows.
    if (!o->seek(Value(text::_pl(mat + str(mag, 3, 0) + str(nMiesiac, 1, 0) + numer)))) {
        if (!db::_appe_blan()) return false;
        db::put_field(*o, "material", Value(mat));
        db::put_field(*o, "magazyn", Value(mag));
        db::put_field(*o, "miesiac", Value(static_cast<double>(nMiesiac)));
        db::put_field(*o, "numer_knt", Value(numer));
    }
    // A row just appended has both sums blank, which read as 0, so new and existing rows share
    // these two lines.
    db::put_field(*o, "ilosc", Value(db::field_num(*o, "ilosc") + obr_il));
    db::put_field(*o, "wartosc", Value(db::field_num(*o, "wartosc") + obr_wart));
    o->table().flush_record();
    return true;
}

// Walks the document items of the current card within one period, both end dates included, and
// adds each accepted item to the turnover of its customer number. False is returned when a table
// is not open or when an item's header or customer cannot be found; daj_dane then ends the row
// with "T".
bool obl_mies(int nMiesiac, Date mies_od, Date mies_do, const KindArrays& k) {
    const int selected = db::areas().current_area();
    reports::Finally back{[selected] { db::areas().select_area(selected); }};
    db::WorkArea* p = area("pozycje");
    db::WorkArea* h = area("naglowek");
    db::WorkArea* kn = area("kontrahe");
    if (!p || !h || !kn) return false;
    db::WorkArea& c = card();
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string mat = db::field_text(c, "material");
    const std::string mat_pl = text::_pl(mat);
    const double mag = db::field_num(c, "magazyn");
    const double card_cena = db::field_num(c, "cena");
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string doki = memvar::text("r_doki");
    const std::string numbers = memvar::text("r_nr_kontr");
    // The soft seek lands on the card's first item dated mies_od or later. It depends on order 3
    // of the items, put in force by rapmarku, and so does leaving the loop at the first item of
    // another card or past mies_do.
    p->seek(Value(przeds + zaklad + mat_pl + str(mag, 3, 0) + dtos(mies_od)), true);
    for (; !p->eof(); p->skip(1)) {
        const Date d = db::field_value(p, "data_dok").date();
        if (db::field_text(*p, "przeds") != przeds || db::field_text(*p, "zaklad") != zaklad ||
            text::_pl(db::field_text(*p, "material")) != mat_pl ||
            db::field_num(*p, "magazyn") != mag || d < mies_od || d > mies_do)
            break;
        // The header is looked up by the item's odnosnik and the customer by the header's
        // kontrahent. This comes before the filters, so a missing record ends the period even for
        // an item that the filters would have passed over.
        h->seek(Value(przeds + zaklad + db::field_text(*p, "odnosnik")));
        const std::string customer = h->eof() ? std::string() : db::field_text(*h, "kontrahent");
        if (h->eof() || !kn->seek(Value(przeds + customer))) return false;
        const std::string nr_poz = db::field_text(*p, "nr_poz");
        const std::string kind = db::field_text(*h, "dokument");
        const std::string numer = db::field_text(*kn, "numer");
        // nr_poz is compared as text of five characters aligned to the right, so "    0" itself is
        // accepted here. The customer number is looked for together with its closing bar, so "12"
        // does not match the beginning of "123|".
        if (nr_poz < "    0" || !db::field_value(h, "aktualny").as_log() || !contains(kind, doki) ||
            !contains(numer + "|", numbers))
            continue;
        size_t at = 0;
        while (at < k.doki.size() && k.doki[at] != kind) ++at;
        // The test above looks for the symbol anywhere in the list text. This one asks for an
        // exact entry, which is also needed to get the kind's sign and class.
        if (at == k.doki.size()) continue;
        const double te = k.te_znaki[at];
        const int type = k.typy_doki[at];
        // A sale here is a kind with a negative sign other than classes 7 and 9, a return (9) with
        // sign 1, or a correction (10) with sign 0. It decides whether the value comes from
        // wart_obr_poz or from quantity times cena.
        const bool sale =
            (te < 0 && type != 7 && type != 9) || (te == 1 && type == 9) || (te == 0 && type == 10);
        // A correction of a sale (sign 0, class 10) keeps the corrected quantity on its line and
        // the quantity and value before it in old_iloscp and old_cw: without price history it
        // counts what it takes back of the sale, in quantity and value (no goods for a correction
        // of value); with price history none.
        const bool value_corr = te == 0 && type == 10;
        // Sign 0 is replaced by 1 so that the products below do not vanish. A header marked
        // czy_nic sets the factor to 0, which brings every product with s to nothing.
        double s = te == 0 ? 1 : te;
        if (db::field_value(h, "czy_nic").as_log()) s = 0;
        const bool E = alltrim(db::field_text(*p, "odl_vat")).empty();
        const double il_analit = db::field_num(*p, "il_analit");
        // A purchase price correction moved only the part of its quantity on hand.
        const double ilosc = type == 7 && sp_ceny ? il_analit : db::field_num(*p, "ilosc");
        const double cena = db::field_num(*p, "cena"), old_cw = db::field_num(*p, "old_cw");
        double q = 0, v = 0;
        if (sp_ceny) {
            // With price history a card stands for one price, so an item counts for the card whose
            // cena it carries. A class 7 item concerns two cards: when 10 pieces go from 4.00 to
            // 5.00 and s is 1, the card at 5.00 gets a quantity of 10 and the card at 4.00 gets
            // -10. If both prices are equal, nothing is counted.
            if (cena == card_cena) {
                if (!(type == 7 && cena == old_cw)) {
                    if (value_corr) {
                        // What the correction takes back of the sale, in quantity and value.
                        const TakenBack back = sale_correction_taken_back(E);
                        q = back.quantity * s;
                        v = e_round(back.value * s, 2);
                    } else {
                        q = ilosc * s;
                        v = s == 0 ? 0
                            : sale ? wart_obr_poz(E, s, true)
                                   : e_round(s * ilosc * cena, 2);
                    }
                }
            } else if (type == 7 && old_cw == card_cena) {
                q = -ilosc;
                v = -ilosc * cena;
            }
        } else if (nr_poz > "    0" && il_analit == 0) {
            q = value_corr ? 0 : ilosc * s;
            v = q != 0 ? wart_obr_poz(E, s, true) : 0;
        } else if (type == 7) {
            // Without price history a class 7 item changes the value but no quantity: 10 pieces
            // going from 4.00 to 5.00 give 50.00 - 40.00 = 10.00, with q left at 0. Each product
            // is rounded before the subtraction.
            v = e_round(il_analit * cena, 2) - e_round(il_analit * old_cw, 2);
        } else {
            // Items of group "u" are counted by ilosc, the others by il_analit.
            q = (db::field_text(*p, "grupa") == "u" ? ilosc : il_analit) * s;
            v = sale ? wart_obr_poz(E, s, false, E && nr_poz != "    0") : il_analit * cena * s;
        }
        // The signs are turned here, because the report shows issues as positive amounts. A sale
        // of 5 with sign -1 gives q = -5 and adds 5 to the turnover; a return of 2 with sign 1
        // takes 2 off.
        if (!zap_obr_knt(nMiesiac, numer, -q, -v)) break;
    }
    return true;
}

namespace {

// The description steps of one goods row without a barcode: decide, edit, store, copy into
// the row's `towary` record. False when the row ends negatively.
bool description_steps(Description d) {
    db::WorkArea& c = card();
    const int opis_odt = static_cast<int>(memvar::num("r_opis_odt", 1));
    const int opis_zap = static_cast<int>(memvar::num("r_opis_zap", 1));
    // Choice 2 skips the editor only for a complete description; an incomplete one is opened for
    // editing under either choice. Cancelling the editor ends the row negatively.
    if (opis_odt == 1 || !description_complete(d)) {
        if (!ed_tow_dod(db::field_text(c, "material"), db::field_num(c, "magazyn"),
                        db::field_text(c, "nazwa_mat"), d))
            return false;
        // Storing is considered only after an edit, so a description taken over unchanged from the
        // card is not written back. A failed store also ends the row.
        const bool store =
            opis_zap == 3 ||
            (opis_zap == 2 && tk::decyzja(true, Value("Chcesz zapiamie`tac` opis towaru ?")));
        if (store && !store_description(d)) return false;
    }
    // No seek is made: the pieces go into the current record of towary, the one daj_dane appended
    // for this card. Nothing between the append and this point may move that table. kPieceField
    // must name the fields in the order of the pieces.
    db::WorkArea* t = area(kGoods);
    if (!t) return false;
    for (int i = 0; i < 7; ++i) db::put_field(*t, kPieceField[i], Value(d[static_cast<size_t>(i)]));
    t->table().flush_record();
    return true;
}

}  // namespace

// Handles one goods card in a fixed order: its row in towary, the turnover of the three periods,
// then the description if the card has no barcode. A nil result means that the row went through,
// and "T" that one of the steps failed or was cancelled.
Value daj_dane(const KindArrays& k) {
    db::WorkArea& c = card();
    const Description d = restore_description(db::field_text(c, "opis"));
    db::WorkArea* t = area(kGoods);
    if (!t) return Value("T");
    {
        db::AreaGuard g(t->number());
        if (!db::_appe_blan()) return Value("T");
        for (const char* f : {"material", "magazyn", "nazwa_mat", "kodpaskowy"})
            db::put_field(*t, f, db::field_value(&c, f));
        t->table().flush_record();
    }
    const char* bounds[3][2] = {
        {"r_mies1_od", "r_mies1_do"}, {"r_mies2_od", "r_mies2_do"}, {"r_mies3_od", "r_mies3_do"}};
    // The period number stored in miesiac is m + 1, so the first pair of bounds gives rows with 1
    // and the last gives rows with 3.
    for (int m = 0; m < 3; ++m)
        if (!obl_mies(m + 1, memvar::value(bounds[m][0]).date(), memvar::value(bounds[m][1]).date(),
                      k))
            return Value("T");
    // A card with a barcode skips the description steps altogether, and the text fields of its row
    // stay blank.
    if (alltrim(db::field_text(c, "kodpaskowy")).empty() && !description_steps(d))
        return Value("T");
    return Value();
}

// The position in Params follows kParamNames, and ok_dane and par_dod address the parameters by
// that number. store_params is the exact reverse, so the order of the names must not change alone.
Params load_params() {
    Params p;
    for (size_t i = 0; i < p.size(); ++i) p[i] = memvar::value(kParamNames[i]);
    return p;
}

void store_params(const Params& p) {
    for (size_t i = 0; i < p.size(); ++i) memvar::assign(kParamNames[i], p[i]);
}

bool rapmarku() {
    // The process name keeps the files of two programs working in the same enterprise folder
    // apart; the last letter tells the two tables apart.
    const std::string goods = fs::nazwa_procesu() + "p", turnover = fs::nazwa_procesu() + "q";
    // The private variables must exist before the columns and callbacks use them, and they last
    // until this function returns. The sixteen parameters come first, then the values that
    // daj_dane_0 fills for each card.
    memvar::PrivateScope scope;
    scope.declare("r_nr_kontr", Value(""));
    scope.declare("r_doki", Value(""));
    for (const char* n :
         {"r_mies1_od", "r_mies1_do", "r_mies2_od", "r_mies2_do", "r_mies3_od", "r_mies3_do"})
        scope.declare(n, Value(Date{}));
    scope.declare("r_odbiorca", Value(""));
    scope.declare("r_spr_symb", Value(""));
    scope.declare("r_spr_data", Value(today()));
    scope.declare("r_okres_nr", Value(""));
    scope.declare("r_nr_k_org", Value(""));
    scope.declare("r_katalog", Value(std::string(256, ' ')));
    scope.declare("r_opis_zap", Value(1));
    scope.declare("r_opis_odt", Value(1));
    scope.declare("_vat", Value(std::string(10, ' ')));
    for (const char* n :
         {"_cena_zak", "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b", "_cena_3b"})
        scope.declare(n, Value(0.0));
    reports::GoodsWorkRun run(scope, "");
    if (!run.open("WALUTY | KONTRAHE | ZAKLAD | GRUPY | MATGRUPY | RYCZ_STA", "SSSSSS") ||
        !zrob_b_obr(goods, turnover))
        return false;
    // The clean-up is handed over only once both tables exist; if zrob_b_obr fails it has already
    // removed its own files. The tables are closed before their files are erased. The lambda holds
    // goods and turnover by reference, which works because both are declared before run and so
    // outlive it.
    run.started([&] {
        db::_close_only(kGoods);
        db::_close_only(kTurnover);
        erase_table(base_path(goods));
        erase_table(base_path(turnover));
    });
    db::WorkArea& sm = run.cards();
    KindArrays kinds;
    // The earlier pointer is kept and put back, so a run started inside another one does not
    // disturb it. The guard is declared after kinds and is therefore destroyed first, so g_kinds
    // never points at an array that is gone.
    KindArrays* outer = g_kinds;
    g_kinds = &kinds;
    reports::Finally finally{[&] { g_kinds = outer; }};
    // The seeks in obl_mies depend on these orders: customers by enterprise and symbol, headers by
    // odnosnik, and items by card and date. Changing one of them means changing the text sought
    // there.
    if (db::WorkArea* k = area("kontrahe")) k->set_order(1);
    run.headers().set_order(3);
    run.items().set_order(3);
    sm.set_order(1);
    memvar::assign("extension", Value(".MAR"));
    Value wartosci, typy, naglowki;
    przygotuj(wartosci, typy, naglowki);
    run.close_note();
    const int ile = db::index_count(sm);
    // The generator takes its settings by position in this array. Positions not assigned below
    // stay nil.
    std::vector<Value> a(23);
    a[0] = Value("Generowanie szczego`lowego raportu obrotu lekami dla ministra zdrowia");
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    std::vector<Value> orders(13);
    reports::goods_report_orders(orders, ile, "11");
    // Entries 7 to 12 of orders become a[5] to a[10].
    for (int i = 0; i < 6; ++i) a[static_cast<size_t>(5 + i)] = orders[static_cast<size_t>(7 + i)];
    a[11] = block([] {
        daj_dane_0();
        return Value();
    });
    // The callbacks take no arguments of their own, so they reach the kinds of the run through
    // g_kinds. f_przed_wyk must have filled them before the first card is computed.
    a[12] = block([] { return g_kinds ? daj_dane(*g_kinds) : Value("T"); });
    a[14] = block([] { return Value(g_kinds && f_przed_wyk(*g_kinds)); });
    a[15] = block([] { return Value(f_po_wyk()); });
    a[16] = block(
        [] { return Value(text::_p("Skro`t material`u: ") + db::field_text(card(), "material")); });
    a[20] = Value::array({Value("Par. wykon.")});
    // The option's block stands at the same place in a[21] as its caption in a[20]. The parameters
    // are stored whatever par_dod returns; after Esc they are the same values that were loaded.
    a[21] = Value::array({block([] {
        Params prm = load_params();
        const bool r = par_dod(prm);
        store_params(prm);
        return Value(r);
    })});
    Array names;
    for (const char* n : kParamNames) names.push_back(Value(n));
    a[22] = Value::array(std::move(names));
    // The goods cards are made the selected area again before the generator starts, since the
    // steps above worked with several tables.
    db::areas().select_area(sm.number());
    tk::gen(a);
    return true;
}

namespace {

// The registration happens when the program's static objects are set up, and makes the report
// callable from expressions by this name. Arguments passed to it are ignored.
const expr::Registrar reg_rapmarku("RAPMARKU", [](expr::Args&) { return Value(rapmarku()); });

}  // namespace

}  // namespace stock::drug
