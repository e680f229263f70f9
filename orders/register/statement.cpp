// The order statement of the orders register (F6): the orders of one kind or of one customer
// handed to the report generator GENERUJ with the 43 columns of the order, its customer and its
// items (PRZYG_TAB), and the prices of each item row before discount (DAJ_DZIECI).
#include <string>
#include <vector>

#include "documents/documents.h"
#include "orders/register/register.h"
#include "orders/reservations/holds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {

// Assembles the parameter array of an order report and hands it to GENERUJ, which works through
// code blocks instead of ready data. The blocks read whatever record is current in NAGLOWEK,
// KONTRAHE, POZYCJE and STAN_MAG, so the positioning blocks have to run before the column blocks.
// One block finds the customer and the first item of an order; another calls daj_dzieci, which
// finds the goods card of an item and leaves its prices and amounts in memory variables. Those
// variables are private to wydruk_zam_report and are the only link between daj_dzieci and the
// price columns. On the way out the record positions of the headers and items are put back.
constexpr int kGoodsByWh = 4;  // STAN_MAG: przeds zaklad filt material magazyn

db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

// A closed table, a cursor past the end or a field the table lacks gives an empty Value. A column
// block can therefore run when its lookup found nothing.
Value fv(const char* alias, const char* field) {
    db::WorkArea* w = find(alias);
    if (!w || w->eof() || !db::has_field(*w, field)) return Value();
    return db::field_value(*w, field);
}

// Anything that is not text, including the empty Value of a failed lookup, becomes an empty
// string, so keys and captions can be joined without checks.
std::string ft(const char* alias, const char* field) {
    const Value v = fv(alias, field);
    return v.is_char() ? v.str() : std::string();
}

// A missing or non-numeric field counts as 0, which lets the sums below go on without a test.
double fn(const char* alias, const char* field) {
    const Value v = fv(alias, field);
    return v.is_num() ? v.num() : 0;
}

double r2(double v) {
    return e_round(v, 2);
}

// The variable is looked up by name at the moment of the call; one that does not exist or holds no
// number reads as 0.
double mv_num(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? v->num() : 0;
}

// The width of a field as text padded with blanks to 3 characters.
std::string width_of(const char* alias, const char* field) {
    // Without the table or the field the width falls back to 10, so the result is "10 "; a field
    // of 25 characters gives "25 ".
    db::WorkArea* w = find(alias);
    const int n = w && db::has_field(*w, field) ? db::field_width(*w, field) : 10;
    return padr(std::to_string(n), 3);
}

}  // namespace

void przyg_tab(Value& wartosci, Value& typy, Value& naglowki, const std::string& kier) {
    // Only "z" selects the purchase wording; every other direction, an empty one included, is
    // taken as sales. daj_dzieci and wydruk_zam_report split on the same test, so the captions
    // agree with the prices.
    const bool s = kier != "z";
    // One call extends all three arrays, which keeps the value block, the definition and the
    // caption of a column at the same index. A column added or removed any other way would shift
    // the captions against the values. Definitions of order and customer columns begin with 1,
    // those of item columns with 0.
    auto add = [&](const std::string& caption, const std::string& def,
                   std::function<Value()> value) {
        wartosci.arr().push_back(rez::block(std::move(value)));
        typy.arr().push_back(Value(def));
        naglowki.arr().push_back(Value(caption));
    };
    db::WorkArea* n = find("naglowek");
    // The symbol column takes its width from the table when NAGLOWEK is open and 3 otherwise; a
    // width of 3 makes the definition start with "1c3".
    const int dok_w = n ? db::field_width(*n, "dokument") : 3;
    add("Symbol zam.", "1c" + std::to_string(dok_w % 10) + "  ;daj_dokum( 10, 5, .f., .t. )",
        [] { return fv("naglowek", "dokument"); });
    add("Nr zam.", "1c25 ;", [] { return fv("naglowek", "nr_dowodu"); });
    add("Data wystawienia zam.", "1d10", [] { return fv("naglowek", "data_dok"); });
    add("Termin realizacji zam.", "1d10", [] { return fv("naglowek", "data_plat"); });
    add("Data realizacji zam.", "1d10", [] { return fv("naglowek", "data_wpl"); });
    // The status goes out as a one-character text, the form in which the status entries of T_Glob
    // begin ("0", "1" and so on).
    add("Realizacja zam.", "1s2", [] { return Value(str(fn("naglowek", "status"), 1, 0)); });
    add("SUMA wartos`ci NETTO dla dok.", "1n152;",
        [] { return Value(r2(fn("naglowek", "wartosc"))); });
    add("SUMA podatku VAT dla dok.", "1n152;",
        [] { return Value(r2(fn("naglowek", "kw_podatku"))); });
    // The raw amounts are added first and rounded once: 10.004 and 2.304 give 12.31, while the two
    // columns above show 10.00 and 2.30.
    add("SUMA wartos`ci BRUTTO dla dok.", "1n152;",
        [] { return Value(r2(fn("naglowek", "wartosc") + fn("naglowek", "kw_podatku"))); });
    add("Bonifikata ogo`lna dla dok.", "1n152;",
        [] { return Value(r2(fn("naglowek", "bonifik_n"))); });
    add("Uwagi", "1c40 ;", [] { return Value(text::_p(ft("naglowek", "uwagi"))); });
    // The customer columns read the KONTRAHE record that the a[14] block of the report found for
    // the current order.
    add("Skro`t kontrahenta", "1c10 ;DajKontr(1)", [] { return fv("kontrahe", "skrot"); });
    add("Nazwa kontrahenta", "1c70 ;DajKontr(2)", [] { return fv("kontrahe", "nazwa"); });
    add("Limit nalex`nos`ci", "1n152;$", [] { return fv("kontrahe", "limit_z"); });
    add("Nr grupy kontrahenta", "1c1  ;DajKontr(11)", [] { return fv("kontrahe", "grupa"); });
    add("Miasto kontrahenta", "1c" + width_of("kontrahe", "miasto") + ";DajKontr ( 3 )",
        [] { return fv("kontrahe", "miasto"); });
    add("Ulica kontrahenta", "1c" + width_of("kontrahe", "ulica") + ";DajKontr ( 4 )",
        [] { return fv("kontrahe", "ulica"); });
    add("Nr domu kontrahenta", "1c" + width_of("kontrahe", "nr_d") + ";DajKontr ( 5 )",
        [] { return fv("kontrahe", "nr_d"); });
    add("Nr mieszkania kontrahenta", "1c" + width_of("kontrahe", "nr_m") + ";DajKontr ( 6 )",
        [] { return fv("kontrahe", "nr_m"); });
    add("Kod pocztowy kontrahenta",
        "1c" + width_of("kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
            ";DajKontr ( 7 )",
        [] { return fv("kontrahe", "kod"); });
    add("Poczta kontrahenta", "1c" + width_of("kontrahe", "poczta") + ";DajKontr ( 8 )",
        [] { return fv("kontrahe", "poczta"); });
    add("NIP kontrahenta", "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)",
        [] { return Value(suite::daj_nip(ft("kontrahe", "nip"))); });
    add("REGON kontrahenta", "1c10 ;DajKontr(10)", [] { return fv("kontrahe", "regon"); });
    // The item number is stored as text and is turned into a number here to suit the numeric
    // column.
    add("Nr pozycji dok.", "0n5  ;$", [] { return Value(val(ft("pozycje", "nr_poz"))); });
    add("Skro`t material`u", "0c13 ;daj_view_mat ( \"\", 1 )",
        [] { return fv("pozycje", "material"); });
    add("Nazwa material`u", "0c40 ;daj_view_mat ( \"\", 2 )",
        [] { return fv("stan_mag", "nazwa_mat"); });
    add("Nr magazynu", "0n3  ;wyb_mag(\"wybor\")$", [] { return fv("pozycje", "magazyn"); });
    const std::string cena_kind = s ? "sprzedax`y" : "zakupu";
    // The price is not a field of the item: daj_dzieci must have run for the current item, or this
    // shows the price of the one before.
    add("Cena " + cena_kind + " NETTO material`u", "0n132;$",
        [] { return Value(mv_num("cena_n_przed")); });
    add("Cena " + cena_kind + " BRUTTO material`u", "0n132;$",
        [] { return Value(mv_num("cena_b_przed")); });
    add("Ilos`c` material`u", "0n135", [] { return fv("pozycje", "ilosc"); });
    // The quantity multiplies a price already rounded to 2 places. A price of 1.234 is held as
    // 1.23, so 3 pieces give 3.69 and not 3.702.
    add("Wartos`c` poz. wg c. " + cena_kind + " NETTO", "0n152",
        [] { return Value(fn("pozycje", "ilosc") * mv_num("cena_n_przed")); });
    add("Wartos`c` poz. wg c. " + cena_kind + " BRUTTO", "0n152",
        [] { return Value(fn("pozycje", "ilosc") * mv_num("cena_b_przed")); });
    add("Bonifikata indywidualna dla poz.", "0n152",
        [] { return Value(r2(fn("pozycje", "bonifik_p"))); });
    const std::string short_kind = s ? "c.sp." : "c.zak.";
    // The amount after discount comes from the stored value of the item, not from price times
    // quantity, so it can differ from the columns above.
    add("Wartos`c` poz. wg " + short_kind + " NETTO po bon.", "0n152",
        [] { return Value(r2(mv_num("_wartosc_p"))); });
    add("Wartos`c` poz. wg " + short_kind + " BRUTTO po bon.", "0n152",
        [] { return Value(mv_num("_wartosc_p") + mv_num("_kw_pod")); });
    add("Kwota podatku VAT dla poz.", "0n152;", [] { return Value(mv_num("_kw_pod")); });
    add("Stawka VAT material`u", "0c10 ;",
        [] { return Value(suite::getopsptu(fv("pozycje", "vat_symbol"))); });
    add("Grupa", "0s1", [] { return fv("stan_mag", "grupa"); });
    // The rate depends on the year of the item's document; with no valid date the year is passed
    // as 0.
    add("Stawka ryczal`tu dla material`u z dok.", "0n 41;$", [] {
        const Value d = fv("pozycje", "data_dok");
        int y = 0, m = 0, dd = 0;
        if (d.is_date() && !d.date().empty()) split_date(d.date(), y, m, dd);
        return documents::ry_staw1(fn("pozycje", "ryczalt"), y);
    });
    // The unit is taken from the goods card, so it relies on the STAN_MAG seek made by daj_dzieci.
    add("J.m.", "0c" + width_of("jm", "nazwa") + ";", [] { return Value(suite::jm_nazwa(fv("stan_mag", "jm"))); });
    add("Skrytka", "1c5  ;", [] { return fv("kontrahe", "skrytka"); });
    add("NIP UE kontrahenta", "1c15 Daj_nip(kontrahe->nip,.t., .t. );DajKontr(27)",
        [] { return Value(suite::daj_nip(ft("kontrahe", "nip"), true)); });
    add("Kod kraju kontrahenta", "1c  2;DajKontr(40)", [] { return fv("kontrahe", "kod_kraju"); });
}

// Prepares one item row: moves STAN_MAG to the item's card and sets the four memory variables the
// columns read. POZYCJE must stand on the item and NAGLOWEK on its order, since the header decides
// whether the sale price is gross.
void daj_dzieci(const std::string& kier) {
    // Cleared before the early return, so that without POZYCJE the row does not repeat the amounts
    // of the previous one.
    memvar::assign("_wartosc_p", Value(0.0));
    memvar::assign("_kw_pod", Value(0.0));
    db::WorkArea* p = find("pozycje");
    db::WorkArea* m = find("stan_mag");
    if (!p) return;
    const std::string material = db::field_text(*p, "material");
    const double magazyn = db::field_num(*p, "magazyn");
    if (m) {
        db::AreaGuard g(m->number());
        // The card's index is switched only for the seek and then set back; changing the order
        // leaves the cursor on the record found, which the goods columns read afterwards.
        const int order = m->order_number();
        const std::string pz = suite::przeds() + suite::zaklad() + "11";
        if (!memvar::log("sp_ceny", false)) {
            m->set_order(kGoodsByWh);
            // The parts of the key need their full widths to match the index: the material is
            // padded to 13 characters and warehouse 7 becomes "  7".
            m->seek(Value(text::_pl(pz + padr(material, 13) + str(magazyn, 3, 0))));
        } else {
            // With sp_ceny on, the same goods can have a card for each price, so the price joins
            // the key between material and warehouse. It takes 13 characters with 2 decimals: 12.5
            // becomes eight blanks and "12.50".
            m->set_order(stock::kOrderGoodsPriceWh);
            m->seek(Value(text::_pl(pz + padr(material, 13) +
                                    str(db::field_num(*p, "cena"), 13, 2) +
                                    str(magazyn, 3, 0))));
        }
        m->set_order(order);
    }
    const Value symbol = db::field_value(*p, "vat_symbol");
    const bool vat_payer = memvar::log("p_vat", true);
    // When p_vat is off the rate is 0 and net and gross come out equal.
    const double r = vat_payer ? suite::getprocptu(symbol) : 0;
    double net = 0, gross = 0;
    if (kier != "z") {
        const double cena_sp = db::field_num(*p, "cena_sp");
        // The type is tested first because fv gives an empty Value when the header is not
        // available; the price is then treated as net.
        if (fv("naglowek", "od_brutta").is_log() && fv("naglowek", "od_brutta").log()) {
            // For an order kept in gross prices cena_sp is already the gross price, and the tax is
            // taken out of it as a percentage of the gross, hence stbr and not the plain rate r.
            const double g = vat_payer ? suite::stbr(symbol, memvar::log("sp_stawki", false)) : 0;
            gross = cena_sp;
            net = cena_sp - cena_sp * g / 100;
        } else {
            net = cena_sp;
            // Here cena_sp is net and the tax is added: 100 at a rate of 23 gives 123.
            gross = cena_sp + cena_sp * r / 100;
        }
    } else {
        // Purchases start from cena, which is net whatever od_brutta says.
        net = db::field_num(*p, "cena");
        gross = net + net * r / 100;
    }
    // Rounding comes last, so the gross price is worked out from the unrounded net price.
    memvar::assign("cena_n_przed", Value(r2(net)));
    memvar::assign("cena_b_przed", Value(r2(gross)));
    memvar::assign("_wartosc_p", Value(r2(db::field_num(*p, "wartosc_p"))));
    memvar::assign("_kw_pod", Value(r2(db::field_num(*p, "kw_podatku"))));
}

// Runs the whole statement. With zest equal to 5 the orders are those of customer co, and skrot
// serves only the title; with any other value co is a document symbol. The result is true on every
// path, also when a table is not open and nothing was printed.
bool wydruk_zam_report(int zest, const std::string& co, const std::string& skrot,
                       const std::string& kier) {
    db::WorkArea* n = find("naglowek");
    db::WorkArea* p = find("pozycje");
    if (!n || !p) return true;
    const uint32_t n_rec = n->recno(), p_rec = p->recno();
    // The variables live as long as this call, which covers the run of GENERUJ, where the blocks
    // read and assign them by name.
    memvar::PrivateScope scope;
    for (const char* v : {"_wartosc_p", "_kw_pod", "cena_n_przed", "cena_b_przed"})
        scope.declare(v, Value(0.0));
    scope.declare("kod", Value(1));
    scope.declare("T_Glob", Value::array());
    const bool by_customer = zest == 5;
    // The customer set is opened here only for the statement of one customer, and only then does
    // Restore close it.
    const bool opened = by_customer && db::_open_set("KONTRAHE | GRUPY | MATGRUPY", "SSS");
    if (by_customer && !opened) return true;
    // Puts the cursors back on every exit from here on. The customer set is closed before NAGLOWEK
    // is selected, so the caller goes on with the header area current.
    struct Restore {
        db::WorkArea* n;
        db::WorkArea* p;
        uint32_t n_rec, p_rec;
        bool close_k;
        ~Restore() {
            p->go_to(p_rec);
            if (close_k) db::_close_set("KONTRAHE");
            n->go_to(n_rec);
            db::areas().select_area(n->number());
        }
    } restore{n, p, n_rec, p_rec, opened};
    Value a_cols, a_defs, a_caps;
    {
        // The guard lives in this inner block, so the notice is gone before the report starts.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        scope.declare("extension", Value(by_customer ? ".ZM5" : ".ZM1"));
        db::areas().select_area(n->number());
        n->go_top();
        Value& tg = memvar::get("T_Glob");
        // Each entry starts with the one-letter code held in the field, followed by the text to
        // show. The goods groups must stay first and the statuses second, as the column
        // definitions refer to them as s1 and s2.
        tg.arr().push_back(Value::array({Value("mMaterial`"), Value("tTowar h."),
                                         Value("uUsl`uga  "), Value("wWyro`b g."),
                                         Value("oOpakow. ")}));
        // The status list depends on the direction: sales use codes 0 to 3, purchases 5 and 6.
        if (kier != "z")
            tg.arr().push_back(Value::array({Value("0Zwykl`y        "), Value("1Niedopuszczony "),
                                             Value("2Dopuszczony    "),
                                             Value("3Zrealizowany   ")}));
        else
            tg.arr().push_back(
                Value::array({Value("5Niezrealizowany"), Value("6Zrealizowany   ")}));
        a_cols = Value::array();
        a_defs = Value::array();
        a_caps = Value::array();
        przyg_tab(a_cols, a_defs, a_caps, kier);
    }
    const std::string title =
        !by_customer ? "Zestawienie dokumento`w zamo`wien` o symbolu " + co
        : kier != "z" ? "Zestawienie zamo`wien` dla kontrahenta " + skrot
                      : "Zestawienie zamo`wien` dla dostawcy " + skrot;
    // The index has to suit the start key built below: order 5 for the orders of a customer, order
    // 1 for those of a symbol.
    const int order = by_customer ? 5 : 1;
    const std::string start = suite::przeds() + suite::zaklad() + co;
    auto customer = [] {
        db::WorkArea* k = find("kontrahe");
        db::WorkArea* nn = find("naglowek");
        if (!k || !nn) return false;
        db::KeepArea keep(k);
        k->set_order(1);
        k->seek(Value(suite::przeds() + db::field_text(*nn, "kontrahent")));
        return true;
    };
    // GENERUJ takes its parameters by position. The slots not filled here stay empty Values.
    std::vector<Value> a(25);
    a[0] = Value(7);
    a[2] = a_cols;
    a[3] = a_defs;
    a[4] = a_caps;
    a[6] = Value(title);
    // The order is captured by value, so the block can set the index again whenever it is called.
    a[7] = Value::array({rez::block([order] {
        if (db::WorkArea* h = find("naglowek")) h->set_order(order);
        return Value(order);
    })});
    a[8] = Value::array({Value("Daty")});
    a[9] = Value::array({
        rez::block([] { return fv("naglowek", "dokument"); }),
        rez::block([] { return fv("naglowek", "data_dok"); }),
        rez::block([] { return fv("naglowek", "nr_dowodu"); }),
        rez::block([customer] {
            customer();
            return fv("kontrahe", "skrot");
        }),
        rez::block([] { return Value(left(ft("kontrahe", "nazwa"), 60) + " ..."); }),
        rez::block([] {
            return Value(left(alltrim(ft("kontrahe", "miasto")) + ", " + ft("kontrahe", "ulica"),
                              24) +
                         "..");
        }),
        rez::block([] { return Value(suite::daj_nip(ft("kontrahe", "nip"))); }),
    });
    a[10] = Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"),
                          Value("Skro`t"), Value("Nazwa kontrahenta"),
                          Value("Adres kontrahenta"), Value("NIP")});
    a[11] = rez::block([start] { return Value(start); });
    // True while the current header still belongs to the selection: its company, plant and
    // customer or symbol, joined as in start, must equal it in full. It works as a stop condition
    // because the index keeps such headers together.
    a[12] = rez::block([start, by_customer] {
        return Value(ft("naglowek", "przeds") + ft("naglowek", "zaklad") +
                         (by_customer ? ft("naglowek", "kontrahent")
                                      : ft("naglowek", "dokument")) ==
                     start);
    });
    a[13] = Value(by_customer ? "  1  2  3  4  5  6  0  0  7"
                              : "  0  1  3  4  5  6  0  0  7  0  0  2");
    // Brings the related tables to the current order: the customer by its code, then the first
    // item by the order's odnosnik. A table that is not open is left out.
    a[14] = rez::block([] {
        db::WorkArea* k = find("kontrahe");
        db::WorkArea* nn = find("naglowek");
        db::WorkArea* pp = find("pozycje");
        if (!nn) return Value();
        if (k) {
            k->set_order(1);
            k->seek(Value(suite::przeds() + db::field_text(*nn, "kontrahent")));
        }
        if (pp) {
            pp->set_order(1);
            pp->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(*nn, "odnosnik")));
        }
        return Value();
    });
    // The direction is captured by value because the block runs inside GENERUJ.
    a[15] = rez::block([kier] {
        daj_dzieci(kier);
        return Value();
    });
    a[16] = Value("pozycje");
    // This key of the item and the a[18] key of the header are built from the same three fields,
    // so they are equal exactly while the item belongs to the order.
    a[17] = rez::block([] {
        return Value(ft("pozycje", "przeds") + ft("pozycje", "zaklad") +
                     ft("pozycje", "odnosnik"));
    });
    a[18] = rez::block([] {
        return Value(ft("naglowek", "przeds") + ft("naglowek", "zaklad") +
                     ft("naglowek", "odnosnik"));
    });
    a[21] = rez::block([] {
        return Value("Dok.: " + ft("naglowek", "dokument") + " " + ft("naglowek", "nr_dowodu"));
    });
    // NAGLOWEK is made current again because the steps above may have left another area selected.
    db::areas().select_area(n->number());
    tk::generuj(a);
    return true;
}

// For callers that have no use for the result.
void wydruk_zam(int zest, const std::string& co, const std::string& skrot,
                const std::string& kier) {
    wydruk_zam_report(zest, co, skrot, kier);
}

namespace {
// Makes the statement callable from expressions with four arguments: the kind as a number, then
// the symbol or customer code, the short name and the direction as text.
const expr::Registrar reg_wydruk_zam("WYDRUK_ZAM", [](expr::Args& a) {
    return Value(wydruk_zam_report(static_cast<int>(a[0].as_num()), a[1].as_str(), a[2].as_str(),
                                   a[3].as_str()));
});
}  // namespace

}  // namespace orders
