// The lines of an EDI delivery order copied into the work table of the sales document started
// from it (WPISZ_ZLECENIE), each item's goods card found by goods code, barcode or name, or
// chosen by the operator (SZUK_TOWAR). The delivery-order tables are held by the orders browse;
// the goods cards and the work table follow the sales editor's own locking.
#include <string>
#include <utility>

#include "documents/kinds_choice.h"
#include "documents/order_settings.h"
#include "documents/prices_conversions.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "orders/orders.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/edi/delivery_order_lines.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

namespace {

// Walks the items of one order, resolves each to a card and turns it into a priced row.
// wpisz_zlecenie settles the customer first, since the price level hangs on the customer's group,
// then calls szuk_towar for each item; the two share the record positions of DELPOZ and STAN_MAG,
// so the card found is simply the one STAN_MAG is left on. A row is written whole before its
// quantity is checked, and its values are worked out last, by one of two ways. dlr_dane_dod stands
// apart: it writes the order's own data into the current TRANNAGL record.
constexpr int kOrderBarcode = 9;
// Both numbers select an index order of STAN_MAG. Its keys must begin with the branch key and the
// card filter, because the seek in szuk_towar puts those before the barcode or the name.
constexpr int kOrderName = 3;

// Throws when the table is not open, so callers hold a reference and test nothing; the functions
// here ask for their tables before they change anything.
db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

// The operator's notice that an item is left out. The caller gives the third and fourth lines,
// which run on into the fixed fifth, so their wording has to end where that one begins.
void not_on_document(db::WorkArea& p, const std::string& third, const std::string& fourth) {
    tk::kom3(Value::array(
                 {Value(padr("Towar: " + padr(alltrim(db::field_text(p, "desc")), 63), 70)),
                  Value(padr("Skro`t: " + padr(alltrim(db::field_text(p, "material")), 13) +
                                 ", kod kreskowy: " + padr(alltrim(db::field_text(p, "ean")), 14),
                             70)),
                  Value(third), Value(fourth), Value("uwzgle`dniony na tworzonym dokumencie!")}),
             0, 0, 5);
}

double r2(double v) {
    return e_round(v, 2);
}

}  // namespace

// Returns true with STAN_MAG on the card, or false after telling the operator that the item is
// left out. The picker may move DELPOZ, so a caller that loops over the items must put its record
// back itself.
bool szuk_towar() {
    db::WorkArea& p = area("delpoz");
    db::WorkArea& m = area("stan_mag");
    // Each key starts with the enterprise and branch and the filter of ordinary cards, so a card
    // of another branch with the same code is not met.
    const std::string branch = suite::branch_key() + std::string(stock::kCardFilt);
    uint32_t chosen = 0;
    {
        // Order and position of STAN_MAG are kept only for the search; the record found is carried
        // out of the block as a number, because leaving the block puts the old position back.
        db::KeepArea keep(&m);
        db::areas().select_area(m.number());
        // An item is sought by its value fitted to the card's field: the description is wider
        // than a goods name, so as stored it would never meet the warehouse that follows the
        // name in the key. A key the item leaves empty, or longer than the card's field, is not
        // sought: blanks would find the first card whose barcode or name is blank too.
        auto seek = [&](int order, const char* field, const char* card_field) {
            const std::string value = rtrim(db::field_text(p, field));
            const int width = db::field_width(m, card_field);
            if (alltrim(value).empty() || static_cast<int>(value.size()) > width) return false;
            m.set_order(order);
            return m.seek(Value(text::_pl(branch + padr(value, width))));
        };
        // The first way that finds a card wins: the barcode is tried only when the code fails, and
        // the name only when both fail. An 18-character barcode against a 14-character card field
        // is passed over, not cut to fit.
        bool found = seek(stock::kOrderGoodsWh, "material", "material") ||
                     seek(kOrderBarcode, "ean", "kodpaskowy") ||
                     seek(kOrderName, "desc", "nazwa_mat");
        if (!found) {
            goods::ViewMaterArgs a;
            a.wybr_m = db::field_text(p, "material");
            // The item's code, a zero, its description and its barcode are handed to the picker
            // along with the code to look for.
            a.aNewTowar = Value::array({db::field_value(p, "material"), Value(0.0),
                                        Value(alltrim(db::field_text(p, "desc"))),
                                        Value(alltrim(db::field_text(p, "ean")))});
            // Lives for as long as the picker is open and tells it which delivery item is being
            // resolved; the record number is taken beforehand, while DELPOZ is still on that item.
            const orders::DeliveryItemResolved resolving(p.recno());
            found = goods::above::view_mater("wybor", a);
            if (!found) {
                not_on_document(p, "nie istnieje w magazynie lub nie wybrano odpowiadaja`cego",
                                "mu towaru. W zwia`zku z powyx`szym nie zostanie");
                return false;
            }
        }
        chosen = m.recno();
    }
    m.set_order(stock::kOrderGoodsWh);
    m.go_to(chosen);
    const std::string material = db::field_text(m, "material");
    // In this order the cards of one goods code follow one another by warehouse, so the next card
    // tells whether there is another warehouse. With a code held in warehouses 01 and 02 and the
    // first one chosen, the skip lands on 02 and the operator is asked.
    m.skip();
    const bool elsewhere = !m.eof() && db::field_text(m, "filt") == stock::kCardFilt &&
                           db::field_text(m, "przeds") == suite::przeds() &&
                           db::field_text(m, "zaklad") == suite::zaklad() &&
                           db::field_text(m, "material") == material;
    // The look ahead may have ended on a foreign card or past the end, so the chosen card is
    // restored before either outcome.
    m.go_to(chosen);
    if (!elsewhere) return true;
    tk::kom3(Value::array({Value("Towar: " + alltrim(material) +
                                 " istnieje na wie`cej nix` jednym magazynie."),
                           Value("Wybierz odpowiedni magazyn.")}),
             0, 0, 5);
    goods::ViewMaterArgs a;
    a.wybr_m = db::field_text(p, "material");
    db::areas().select_area(m.number());
    {
        // The second choice replaces the first: on true STAN_MAG stays where the picker left it,
        // and on false the item is refused, though a card had been found.
        const orders::DeliveryItemResolved resolving(p.recno());
        if (goods::above::view_mater("wybor", a)) return true;
    }
    not_on_document(p, "Nie wybrano odpowiadaja`cego mu towaru w magazynie. ",
                    "W zwia`zku z powyx`szym nie zostanie");
    return false;
}

// True comes back on each way out, also when the customer or the items are missing, so the result
// does not tell whether rows were added.
bool wpisz_zlecenie() {
    db::WorkArea& n = area("delnagl");
    db::WorkArea& p = area("delpoz");
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& k = area("kontrahe");
    db::WorkArea& t = area("tymczas");
    Value saved;
    db::zap_obszar(saved, "DELPOZ", 1);
    db::zap_obszar(saved, "STAN_MAG", stock::kOrderGoodsWh);
    db::zap_obszar(saved, "KONTRAHE", 1);
    // Puts the three saved areas back on any return or exception. TYMCZAS is not among them: its
    // position after the call is the one the totals leave.
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};

    const int width = db::field_width(k, "kontrahent");
    const std::string code = orders::delord_customer_code(db::field_text(n, "pay_locid"), width);
    // A blank code is not sought, as the bare enterprise prefix could match some customer. On
    // success KONTRAHE stays on the customer, whose group is read below.
    if (alltrim(code).empty() || !k.seek(Value(suite::przeds() + code))) {
        std::string who =
            alltrim(db::field_text(n, "pay_sname")) + ", " + alltrim(db::field_text(n, "pay_desc"));
        // Keeps the line within 70 characters: a text of 80 becomes its first 67 and three dots.
        if (who.size() > 70) who = who.substr(0, 67) + "...";
        tk::kom3(Value::array({Value("Brak kontrahenta w bazie!"), Value(who)}), 0, 0, 5);
        return true;
    }
    const std::string onbr = db::field_text(n, "hdo_onbr");
    // The scope narrows DELPOZ to this order only to count its items for the progress bar, and is
    // lifted again before the seek.
    db::db_set_scope(p, 255, Value(onbr));
    const double count = static_cast<double>(db::cmx_key_count(p));
    db::db_set_scope(p, 255, Value());
    if (!p.seek(Value(onbr))) {
        tk::kom3(Value::array({Value("Brak pozycji dla zlecenia nr:"), Value(alltrim(onbr))}), 0, 0,
                 3);
        return true;
    }
    const std::string grupa = db::field_text(k, "grupa");
    const bool czy_vat = memvar::log("_czy_vat");
    const bool parag = memvar::log("czy_parag");
    const bool p_vat = memvar::log("p_vat");
    const bool bonifki = memvar::log("sp_bonifki");
    {
        tk::WindowGuard note(tk::kom4(Value("przetwarzanie danych ...")));
        tk::ProgressBar bar;
        double done = 0;
        // Items of one order stand together in this index order, so the first one with another
        // number ends the walk.
        for (; !p.eof() && db::field_text(p, "onbr") == onbr; p.skip()) {
            bar.step(++done, count);
            const uint32_t item = p.recno();
            const bool card = szuk_towar();
            // The picker can leave DELPOZ elsewhere; without this step the loop would read another
            // item's quantity and go on from the wrong place.
            if (p.recno() != item) p.go_to(item);
            if (!card) continue;
            // A receipt has a limit of lines. Once it is reached the remaining items are dropped
            // with a message, whereas other refusals only pass over one item.
            if (parag && documents::moj_eof() >= sales::max_na_parag()) {
                tk::kom3(Value(sales::parag_limit_text()), 0, 0, 0);
                break;
            }
            {
                db::AreaGuard g(t.number());
                // A row without a goods code is used again before a new one is added, so the blank
                // row of a fresh work table does not stay ahead of the copied lines. If no row can
                // be added, the item is passed over.
                if (t.eof() || !alltrim(db::field_text(t, "material")).empty()) {
                    if (!db::_appe_blan()) continue;
                }
            }
            // Customer groups 2 and 3 have price levels of their own; any other group, a blank one
            // included, takes cena1.
            const std::string level = grupa == "2" ? "cena2" : grupa == "3" ? "cena3" : "cena1";
            double price;
            {
                db::AreaGuard g(m.number());
                price = r2(documents::csp_obl(db::field_num(m, level), Value(czy_vat ? "n" : "b"),
                                              Value(true), Value(false)));
            }
            const double bon = db::field_num(p, "dsct");
            // The setting decides what gets rounded, the discount or the price after it. With
            // halves rounded up, a price of 10.10 and 25 percent give 10.10 - 2.53 = 7.57 with
            // sp_bonifki and 7.58 without.
            const double after =
                bonifki ? price - r2(price * bon / 100) : r2(price - price * bon / 100);
            const std::string vat = db::field_text(m, "vat_symbol");
            const double qty = db::field_num(p, "qty");
            db::put_field(t, "magazyn", db::field_value(m, "magazyn"));
            db::put_field(t, "material", db::field_value(m, "material"));
            db::put_field(t, "old_ilosc", Value(0.0));
            db::put_field(t, "cena", Value(0.0));
            db::put_field(t, "cena_sp", Value(price));
            db::put_field(t, "bon_proc", Value(bon));
            db::put_field(t, "vat_symbol", Value(vat));
            db::put_field(t, "grupa", db::field_value(m, "grupa"));
            // Holds the domestic rate, which export_status reads back when a document stops being
            // an export; a document without VAT gets E.
            db::put_field(t, "old_vat", Value(p_vat ? vat : std::string("E")));
            db::put_field(t, "czy_brut", Value(db::field_value(m, "czy_brut").as_log()));
            db::put_field(t, "nazwa_mat", db::field_value(m, "nazwa_mat"));
            db::put_field(t, "jm", db::field_value(m, "jm"));
            db::put_field(t, "cena_pobon", Value(after));
            db::put_field(t, "old_cena", Value(price));
            db::put_field(t, "ilosc", Value(qty));
            db::put_field(t, "czy_recep",
                          Value(!alltrim(db::field_text(m, "skladniki")).empty() &&
                                db::field_num(m, "typ_rec") == 2));
            // The row is stored before the stock check, which works on the selected work table and
            // not on arguments.
            t.table().flush_record();
            bool kept;
            {
                db::AreaGuard g(t.number());
                kept = sales::s_ok_ilosc(0, false);
            }
            if (!kept) {
                db::AreaGuard g(t.number());
                sales::zer_rek_tym();
                continue;
            }
            const double q = db::field_num(t, "ilosc");
            // The check may have changed the quantity in the row, so it is read back and compared.
            // A changed one goes through the editor's own recalculation, which is first given the
            // row's present value, tax, rate and group in tab_fast.
            if (q != qty) {
                Value& fast = memvar::get("tab_fast");
                if (fast.is_array() && fast.arr().size() >= 4) {
                    fast.arr()[0] = db::field_value(t, "wartosc_p");
                    fast.arr()[1] = db::field_value(t, "kw_podatku");
                    const Value oss = memvar::value("os_panstwo");
                    fast.arr()[2] = oss.is_char() && !alltrim(oss.str()).empty()
                                        ? db::field_value(t, "id_st_oss")
                                        : db::field_value(t, "vat_symbol");
                    fast.arr()[3] = Value(db::field_text(t, "grupa") == "u" ? "U" : "D");
                }
                db::AreaGuard g(t.number());
                sales::_oblicz(Value(6.0), Value(), Value(false));
            } else {
                double net, tax, list;
                double base = price;
                if (czy_vat) {
                    // Net basis: tax is added on top of the rounded net value. At 7.57 and a
                    // quantity of 3 the net is 22.71, and a rate of 23 percent gives 5.22 of tax.
                    net = r2(after * q);
                    tax = r2(net * suite::getprocptu(Value(vat)) / 100);
                    list = r2(price * q);
                } else {
                    // Gross basis: the share is the part of a gross amount that is tax, in
                    // percent. A gross of 60.00 with a share of 20 gives 12.00 of tax and 48.00
                    // net; net is found by subtraction, so the two add up to the gross.
                    const double share = documents::stbr_by_setting(vat);
                    const double gross = r2(after * q);
                    tax = r2(gross * share / 100);
                    net = gross - tax;
                    base = price - r2(price * share / 100);
                    list = r2(db::field_num(t, "cena_sp") * q);
                    list -= r2(list * share / 100);
                }
                db::put_field(t, "wartosc_p", Value(net));
                db::put_field(t, "kw_podatku", Value(tax));
                db::put_field(t, "wart_brut", Value(net + tax));
                db::put_field(t, "wart_obl", Value(list));
                // A line without a discount has none: the grosz its value rounded on the
                // document's basis differs by is no discount.
                db::put_field(t, "bonifik_p", Value(bon == 0 ? 0.0 : r2(base * q) - net));
                db::put_field(t, "old_cw", Value(net));
                t.table().flush_record();
            }
        }
    }
    // Totals are taken once, after the last row, and only if the work table has a row at all.
    t.go_top();
    if (!t.eof()) sales::daj_wart_vat("sp", Value(true));
    return true;
}

bool dlr_dane_dod() {
    db::WorkArea& n = area("delnagl");
    db::WorkArea& j = area("TRANNAGL");
    // Pairs of a setting and the DELNAGL field it places; the setting's value is the item number,
    // so 12 leads to the field F12.
    static const std::pair<const char*, const char*> kSettings[] = {{"dlr_nrzlec", "hdo_onbr"},
                                                                    {"dlr_prz_na", "hdo_san"},
                                                                    {"dlr_prz_im", "hdo_safn"},
                                                                    {"dlr_prz_id", "hdo_sai"}};
    for (const auto& [setting, field] : kSettings) {
        const std::string item = alltrim(memvar::text(setting));
        if (item.empty() || item == "brak") continue;
        const int at = j.field_index("F" + item);
        if (at < 0) continue;
        // The enterprise's additional data hold numbers and dates too: the order's texts go
        // only into a text field (as the document's own additional data are written).
        if (!j.get(at).is_char()) continue;
        j.put(at, db::field_value(n, field));
    }
    return true;
}

}  // namespace orders
