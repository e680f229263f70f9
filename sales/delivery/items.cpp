// DST_WPISZ_POZ_DOST: the base items of one delivery date copied into the delivery document's
// work table, priced in its currency and price kind, their quantities taken off stock.
#include <string>

#include "documents/currency.h"
#include "documents/prices_conversions.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery/delivery.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {
namespace {

namespace mv = platform::memvar;

// Each string becomes one array element, which is one line of the message box.
Value lines(std::initializer_list<std::string> ls) {
    Value a = Value::array();
    for (const std::string& l : ls) a.arr().push_back(Value(l));
    return a;
}

// The code is trimmed first, so a padded field still matches. A blank code counts as złoty, so a
// base header without a currency is treated as a home-currency document.
bool home_currency(const std::string& w) {
    const std::string t = alltrim(w);
    return t.empty() || t == "PLN" || t == "PLZ";
}

}  // namespace

// On false, rows already copied stay in tymczas and quantities already taken stay off stock;
// dst_daj_poz answers that result with stock::anuluj_stany. The aliases naglowek, pozycje,
// stan_mag and dokument must be open, and the delivery's currency, rate and VAT memvars set,
// before the call.
bool dst_wpisz_poz_dost(const std::string& m_odn, const Date& data) {
    db::WorkArea* tp = db::areas().find("tymczas");
    if (!tp) return false;
    db::WorkArea& t = *tp;
    const bool sp_ceny = mv::log("sp_ceny");
    Value saved;
    db::zap_obszar(saved, "pozycje", 1);
    db::zap_obszar(saved, "naglowek", 3);
    // The order picked here must match the stock key built in the item loop: with sp_ceny the key
    // also holds the price, without it just material and warehouse.
    db::zap_obszar(saved, "stan_mag", sp_ceny ? 2 : 4);
    db::zap_obszar(saved, "dokument", 1);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    db::WorkArea& nag = *db::areas().find("naglowek");
    db::WorkArea& poz = *db::areas().find("pozycje");
    db::WorkArea& mag = *db::areas().find("stan_mag");
    db::WorkArea& dok = *db::areas().find("dokument");
    const std::string pz = suite::branch_key();
    if (!nag.seek(Value(pz + m_odn))) {
        tk::kom3(lines({"Tworzenie dokumentu dostawy.", "Brak dokumentu bazowego!",
                        "Szukany odnos`nik dokumentu: " + alltrim(m_odn)}),
                 0, 0, 5);
        return false;
    }
    const std::string kind = db::field_text(nag, "dokument");
    // The base document's class matters for one thing here: its od_brutta flag counts for class N
    // alone, so for EX and WD documents base_gross is false.
    std::string klasa = "N";
    if (!dok.seek(Value(pz + kind))) {
        tk::kom3(lines({"Tworzenie dokumentu dostawy",
                        "Brak dokumentu o symbolu: \"" + kind + "\" w bazie dokumento`w!"}),
                 0, 0, 5);
        return false;
    }
    const std::string ewid = alltrim(db::field_text(dok, "rodz_ewid"));
    if (ewid == "EX") klasa = "T";
    if (ewid == "WD") klasa = "W";
    const bool base_gross = klasa == "N" && db::field_value(nag, "od_brutta").as_log();
    const std::string prefix = pz + m_odn;
    // This pass counts the items of every delivery date, because the copying loop steps the bar
    // before it skips items of other dates. The prefix comparison is what ends both loops.
    double total = 0;
    for (bool f = poz.seek(Value(prefix), true);
         f && !poz.eof() &&
         db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                 db::field_text(poz, "odnosnik") ==
             prefix;
         poz.skip())
        ++total;
    // The count left the area behind the last item, so a second seek returns it to the first one
    // for the copying loop.
    if (total == 0 || !poz.seek(Value(prefix), true)) {
        tk::kom3(lines({"Tworzenie dokumentu dostawy.",
                        "Brak pozycji dokumentu bazowego dostawy!Dok.: " + alltrim(kind) +
                            ", nr: " + alltrim(db::field_text(nag, "nr_dowodu")) +
                            " z dnia: " + dtoc(db::field_value(nag, "data_dok").date())}),
                 0, 0, 5);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("przetwarzanie danych ...")));
    tk::ProgressBar bar;

    // The conversion between the two documents' currencies, decided once.
    const std::string base_cur = db::field_text(nag, "waluta");
    const bool delivery_foreign = documents::jestwaluta();
    const double kurs_d = mv::num("_wart_kursu");
    const bool base_foreign = !home_currency(base_cur);
    // Both flags stay false when the two documents share a currency, and the price is then copied
    // unconverted. Otherwise the price goes through złoty: to_pln multiplies by the base's rate,
    // to_delivery divides by the delivery's.
    bool to_pln = false, to_delivery = false;
    // Whether the base items are priced from their currency price (wcena_sp) or their złoty one.
    bool currency_price = base_foreign;
    double kurs_b = 0;
    if (base_foreign && (!delivery_foreign || alltrim(mv::text("_waluta")) != alltrim(base_cur))) {
        Date d = db::field_value(nag, "data_dok").date();
        // With sp_datawal the rate is looked up for the day before the base document's date.
        if (mv::log("sp_datawal")) d.jd -= 1;
        // The base's rate kind is where the sales save keeps it (kurs_walut); a rate of that
        // kind that is 0 is no rate.
        if (suite::currency::dobra_wal(Value(d), true, alltrim(base_cur)) &&
            (kurs_b = suite::currency::wart_kursu(
                 static_cast<int>(db::field_num(nag, "kurs_walut")))) > 0) {
            to_pln = true;
            to_delivery = delivery_foreign;
        } else {
            tk::kom3(lines({"Tworzenie dokumentu dostawy.",
                            "Dokument: " + alltrim(kind) + ", nr " +
                                alltrim(db::field_text(nag, "nr_dowodu")) +
                                ", z dnia: " + dtoc(db::field_value(nag, "data_dok").date()),
                            "Ceny sprzedax`y nie zostana` przeliczone na PLN !"}),
                     0, 0, 3);
            // Without the base rate the złoty price stored on the base item is the one known in
            // złoty; a currency price is never taken for złoty.
            currency_price = false;
            // cena_sp is already in złoty, so to_pln stays false and at most the division by the
            // delivery's rate remains.
            to_delivery = delivery_foreign;
        }
    } else if (delivery_foreign && !base_foreign) {
        to_delivery = true;
    }

    const std::string eksport = mv::text("_czy_export");
    const bool bez_vat = eksport == "T" || eksport == "W";
    const bool netto = mv::log("_czy_vat");
    const bool p_vat = mv::log("p_vat");
    // Three things turn this false: no stock card, a refused quantity, or a quantity that differs
    // from the base item. If no item has the wanted date, the result is true with nothing copied.
    bool result = true;
    double counter = 0;
    for (; !poz.eof() && db::field_text(poz, "przeds") + db::field_text(poz, "zaklad") +
                                 db::field_text(poz, "odnosnik") ==
                             prefix;
         poz.skip()) {
        bar.step(++counter, total);
        const Value dd = db::field_value(poz, "data_dost");
        if (!dd.is_date() || dd.date() != data) continue;
        const std::string material = db::field_text(poz, "material");
        const double magazyn = db::field_num(poz, "magazyn");
        const double cena = db::field_num(poz, "cena");
        // The parts have fixed widths, so they must be padded exactly: price 12.5 becomes 13
        // characters ending in 12.50, and warehouse 3 becomes two blanks and a 3.
        std::string key = pz + "11" + material;
        if (sp_ceny) key += str(cena, 13, 2);
        key += str(magazyn, 3);
        const std::string where = alltrim(material) + " w magazynie: " + alltrim(str(magazyn, 3));
        if (!mag.seek(Value(text::_pl(key)))) {
            tk::kom3(lines({"Tworzenie dokumentu dostawy.", "Brak towaru: " + where + "!"}), 0, 0,
                     5);
            result = false;
            break;
        }
        // The first item fills the blank row that zrob_dok_impl put into the table; an append is
        // needed once the current row holds a material. The guard selects tymczas because
        // _appe_blan is given no area.
        if (!db::field_text(t, "material").empty() &&
            !alltrim(db::field_text(t, "material")).empty()) {
            db::AreaGuard g(t.number());
            if (!db::_appe_blan()) continue;
        }
        auto put = [&](const char* f, const Value& v) { db::put_field(t, f, v); };
        put("magazyn", Value(magazyn));
        put("material", Value(material));
        put("cena", Value(cena));
        put("old_ilosc", Value(0));
        // The base item's price in the base document's currency: an item of a foreign-currency
        // document keeps its złoty price in cena_sp and its currency price in wcena_sp.
        double cs;
        {
            db::AreaGuard g(mag.number());
            cs = documents::csp_obl(db::field_num(poz, currency_price ? "wcena_sp" : "cena_sp"),
                                    Value(netto || bez_vat ? "n" : "b"), Value(true),
                                    Value(base_gross));
        }
        // Each step rounds to the grosz. A price of 10.00 with a base rate of 4.30 becomes 43.00,
        // and with a delivery rate of 4.00 then 10.75. A delivery rate of 0 skips the division.
        if (to_pln) cs = e_round(cs * kurs_b, 2);
        if (to_delivery && kurs_d != 0) cs = e_round(cs / kurs_d, 2);
        const std::string card_vat = db::field_text(mag, "vat_symbol");
        put("cena_sp", Value(cs));
        put("bon_proc", db::field_value(poz, "bon_proc"));
        put("ryczalt", db::field_value(poz, "ryczalt"));
        put("vat_symbol", Value(eksport == "T" ? "J" : eksport == "W" ? "E" : card_vat));
        put("grupa", db::field_value(poz, "grupa"));
        put("old_vat", Value(p_vat ? card_vat : "E"));
        put("czy_brut", db::field_value(mag, "czy_brut"));
        put("nazwa_mat", db::field_value(mag, "nazwa_mat"));
        put("jm", db::field_value(mag, "jm"));
        const double bon = db::field_num(poz, "bon_proc");
        // The two forms part only when the discount ends on exactly half a grosz. For 10.10 less
        // 5% the discount is 0.505: with halves rounded up, the first form gives 10.10 - 0.51 =
        // 9.59, the second rounds 9.595 to 9.60.
        const double pobon = mv::log("sp_bonifki") ? cs - e_round(bon * cs / 100, 2)
                                                   : e_round(cs - bon * cs / 100, 2);
        const double ilosc = db::field_num(poz, "ilosc");
        put("cena_pobon", Value(pobon));
        put("old_cena", Value(cs));
        put("ilosc", Value(ilosc));
        put("rezerwacja", db::field_value(mag, "rezerwacja"));
        put("czy_recep", Value(!sp_ceny && !alltrim(db::field_text(mag, "skladniki")).empty() &&
                               db::field_num(mag, "typ_rec") == 2));
        {
            // Neither s_ok_ilosc nor zer_rek_tym is told which area to use, so tymczas has to be
            // the selected one, standing on the row just filled.
            db::AreaGuard g(t.number());
            if (!s_ok_ilosc(0, false)) {
                // The refused item took nothing off stock: it holds nothing to be given back.
                zer_rek_tym();
                tk::kom3(lines({"Tworzenie dokumentu dostawy.", "Towar: " + where,
                                "Brak odpowiedniej ilos`ci w magazynie!"}),
                         0, 0, 5);
                result = false;
                break;
            }
        }
        // The quantity is read back from the row after s_ok_ilosc, and a delivery has to carry
        // exactly the base item's quantity, so a changed one stops the copy.
        if (db::field_num(t, "ilosc") != ilosc) {
            tk::kom3(lines({"Tworzenie dokumentu dostawy.", "Towar: " + where,
                            "Wprowadzona ilos`c` jest inna nix`", "na dokumencie bazowym!"}),
                     0, 0, 5);
            result = false;
            break;
        }
        // Read from the row and not from the stock card, so that the J or E set for an export is
        // the symbol in force.
        const std::string vat = db::field_text(t, "vat_symbol");
        double net, podatek, brut, obl, cs_net;
        // Net prices: tax is added on top. At 10.00 for 3 pieces and a rate of 23, net is 30.00,
        // tax 6.90 and gross 36.90.
        if (netto) {
            net = e_round(pobon * ilosc, 2);
            podatek = bez_vat ? 0 : e_round(net * suite::getprocptu(Value(vat)) / 100, 2);
            brut = net + podatek;
            obl = e_round(cs * ilosc, 2);
            cs_net = cs;
        } else {
            // Gross prices: st is the percentage of the gross that is tax. With a gross of 36.90
            // and st at 18.70, tax is 6.90 and net 30.00. Net is found by subtraction, so net and
            // tax add up to the gross.
            const double st = documents::stbr_by_setting(vat);
            brut = e_round(pobon * ilosc, 2);
            podatek = bez_vat ? 0 : e_round(brut * st / 100, 2);
            net = brut - podatek;
            cs_net = cs - (bez_vat ? 0 : e_round(cs * st / 100, 2));
            // The value before discount is brought to net as well, so obl means the same in both
            // branches.
            const double g = e_round(cs * ilosc, 2);
            obl = g - (bez_vat ? 0 : e_round(g * st / 100, 2));
        }
        put("wartosc_p", Value(e_round(net, 2)));
        put("kw_podatku", Value(podatek));
        put("wart_brut", Value(bez_vat ? e_round(net, 2) : e_round(brut, 2)));
        put("wart_obl", Value(e_round(obl, 2)));
        // An item without a discount has none: the grosz its value rounded on the document's
        // basis differs by is no discount.
        put("bonifik_p", Value(bon == 0 ? 0.0 : e_round(cs_net * ilosc, 2) - e_round(net, 2)));
        put("old_cw", Value(e_round(net, 2)));
        put("data_dost", Value(data));
        // These two fields tie the row to its base item. A filled odn_dost is also the mark by
        // which stored_delivery_document knows a delivery's items.
        put("odn_dost", db::field_value(poz, "odnosnik"));
        put("poz_dost", db::field_value(poz, "nr_poz"));
    }
    note.close();
    // Reached after a break too, so daj_wart_vat also runs for a partly copied document. It is
    // skipped when the first row is still blank.
    db::areas().select_area(t.number());
    t.go_top();
    if (!t.eof() && !alltrim(db::field_text(t, "material")).empty())
        daj_wart_vat("sp", Value(true));
    return result;
}

}  // namespace sales
