// The lines of a stored document copied into the work table TYMCZAS for the item stage: the
// edit of a stored document, a correction of modes 12 to 15, an advance invoice continuing a
// chain and a serial task. Each stored line becomes one work line holding its working values
// and the stored ones (old_ilosc, old_cena, old_kw_pod, old_cw) that the save compares with;
// prices follow a changed export status, the rate of an advance invoice's line is settled with
// the operator, and a document issued from stored lines has each line's quantity checked and
// taken off stock.
//
// Only the item table's main lines (item number 1 and above) are copied; their lot shares stay
// in POZYCJE for the save. An automatic serial run that cannot issue a line gives back what the
// lines loaded so far took off stock and ends the document.
#include <string>

#include "documents/checks_documents.h"
#include "documents/currency.h"
#include "goods/adddata/item_data.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/sales.h"
#include "stock/records/records.h"
#include "warehouse/warehouse.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

Value lines(std::initializer_list<std::string> l) {
    Value v = Value::array();
    for (const std::string& s : l) v.arr().push_back(Value(s));
    return v;
}

// The export status change of the document, as loaded against as now.
struct ExportChange {
    bool to_export = false;    // domestic to export
    bool to_domestic = false;  // export to domestic
    bool between = false;      // between the two export kinds
    // A move between the two export kinds is left out on purpose: it changes the rate symbol of a
    // line but not its price, and the callers of any() ask whether prices were converted.
    bool any() const { return to_export || to_domestic; }
};

// The quantities taken off by the lines loaded so far given back, for an automatic run that
// cannot issue the document.
void abandon_automatic() {
    if (db::WorkArea* nag = db::areas().find("naglowek")) {
        // semaf_f names no table and works on the selected area, so NAGLOWEK is selected for the
        // call and the guard puts the earlier selection back.
        db::AreaGuard g(nag->number());
        db::semaf_f(true);
    }
    // The run's variables are reset just on the paths where nothing had been taken or the stock
    // was given back; after a failed anuluj_stany they keep their values.
    auto clear = [] {
        set("czy_zam_wtorne", Value(false));
        for (const char* n : {"zn_Mat", "zn_Mag", "nCena"}) set(n, Value());
    };
    // An offer, an order and a document that moves no stock took nothing off, so the variables are
    // reset and the stock routines are not called.
    if (L("czy_oferta") || L("czy_zamowienie") || L("no_stany")) {
        clear();
        return;
    }
    rap_anul();
    const bool opak = L("czy_opak");
    // The packaging goes before the goods: when it cannot be given back the goods' stock is left
    // as it is. When the goods then fail, del_opak_s runs a second time with true.
    if (opak && !packaging::del_opak_s()) return;
    if (stock::anuluj_stany(T("_typ"), L("czy_edycja"), T("_odnosnik")))
        clear();
    else if (opak)
        packaging::del_opak_s(true);
}

// The stock card of the line's goods: STAN_MAG stands on it when true.
bool find_card(db::WorkArea& s, const std::string& material, double cena, double magazyn) {
    // Just the order is kept, not the record: the caller reads vat_symbol, nazwa_mat and the other
    // card fields from the record this seek stops on, so restoring the position here would give it
    // another card's data.
    db::KeepArea keep(&s, db::KeepArea::kOrder);
    std::string key = platform::suite::branch_key() + std::string(stock::kCardFilt) + material;
    // With sp_ceny the price is part of the card's key, so one goods in one warehouse may have
    // several cards. The parts have fixed widths: for cena 12.5 and magazyn 1 the material is
    // followed by 12.50 in 13 characters and 1 in 3. Without sp_ceny the warehouse follows the
    // material directly, and the order must match the key built.
    if (L("sp_ceny")) {
        s.set_order(stock::kOrderGoodsPriceWh);
        key += platform::str(cena, 13, 2) + platform::str(magazyn, 3);
    } else {
        s.set_order(stock::kOrderGoodsWh);
        key += platform::str(magazyn, 3);
    }
    return s.seek(Value(platform::text::_pl(key)));
}

// The rate of an advance invoice's line: the operator chooses between the stored rate and the
// card's (f_zmtow keeps the answer: 1 yes, 2 yes to all, 3 no, 4 no to all).
std::string advance_rate(const std::string& stored, const std::string& card,
                         const std::string& material, double magazyn, int& f_zmtow) {
    // Equal rates need no question, and the remembered answer stays as it was.
    if (stored == card) return stored;
    // Answers 2 and 4 hold for the rest of the load, as the caller passes the same f_zmtow for
    // every line. After 1 or 3 the next differing line asks again, with the last answer offered as
    // the default. An answer of 4 on the first line thus keeps the stored rate on the later ones
    // without a window.
    if (f_zmtow != 2 && f_zmtow != 4) {
        const std::string line1 = "Towar: " + platform::alltrim(material) +
                                  " w mag.: " + platform::alltrim(platform::str(magazyn, 3));
        const std::string line2 =
            "Stawka na fakturze zaliczkowej: " + platform::suite::getopsptu(Value(stored));
        const std::string line3 =
            platform::padr("Stawka w magazynie:", 32) + platform::suite::getopsptu(Value(card));
        const int answer =
            platform::tk::_alert(Value("Zmienic` stawke` VAT na dokumencie?"),
                                 lines({"Tak", "Tak dla wszystkich", "Nie", "Nie dla wszystkch"}),
                                 f_zmtow == 0 ? 1 : f_zmtow, Value(), lines({line1, line2, line3}));
        // An answer of 0, no button chosen, counts as 3: the stored rate stays for this line and
        // the next differing line asks again.
        f_zmtow = answer == 0 ? 3 : answer;
    }
    return f_zmtow == 1 || f_zmtow == 2 ? card : stored;
}

}  // namespace

// Needs NAGLOWEK, POZYCJE and TYMCZAS open and NAGLOWEK standing on the stored document, whose
// fields are read at once. True leaves TYMCZAS on its first record with the totals counted. False
// means packaging, the mirrored lines or a new work record failed, or an automatic run gave up;
// lines already appended are not removed here.
bool load_stored_lines(bool on_screen) {
    const int mode = static_cast<int>(N("_faktura"));
    const bool automat = N("nSeryjny") == 2;
    const bool serial = N("nSeryjny") == 1 || automat;
    const bool f_zalicz = L("f_zalicz");
    const bool p_vat = L("p_vat");
    const bool waluta = documents::jestwaluta();
    const bool oss = !platform::alltrim(T("os_panstwo")).empty();
    const bool exact = mv::num("sp_stawki", 1) != 2;
    db::WorkArea& nag = *db::areas().find("naglowek");
    db::WorkArea& poz = *db::areas().find("pozycje");
    db::WorkArea& tym = *db::areas().find("tymczas");
    db::WorkArea& stan = stock::stan_mag();
    const std::string h_odn = db::field_text(nag, "odnosnik");
    const bool h_od_brutta = db::field_value(nag, "od_brutta").as_log();
    // Read before the load moves anything; after it the sum goes to _old_wart, which the debt
    // control of the save subtracts from the new total. A stored 100 + 23 gives 123, so a document
    // now worth 150 is checked for 27 more.
    const double h_wartosc = db::field_num(nag, "wartosc");
    const double h_kw_podatku = db::field_num(nag, "kw_podatku");

    // 1. A changed export status.
    const std::string old_export = T("_old_export"), czy_export = T("_czy_export");
    ExportChange change;
    if (old_export != czy_export) {
        platform::tk::kom3(
            lines({"Zmieniono parametr dotycza`cy dokumentu eksportowego !",
                   "Wszystkie pozycje dokumentu be`da` przeliczone", "zgodnie z tym parametrem"}),
            0, 0, 3);
        set("_bonifik_n", Value(0));
        // "N" stands for a domestic document. As the two values differ here, at most one of the
        // first two flags is set: "N" to "T" is to_export, "T" to "N" is to_domestic, and a change
        // with "N" on neither side is between.
        change.to_export = old_export == "N";
        change.to_domestic = czy_export == "N";
        change.between = !change.to_export && !change.to_domestic;
    }
    // This symbol is written to lines on a change to export or between the export kinds; on a
    // change to domestic it is not used.
    const std::string export_rate = czy_export == "T" ? "J" : "E";

    // 2. The packaging of an edited document.
    if (L("czy_edycja") && L("czy_opak")) {
        const bool ok =
            L("czy_pelu") && platform::contains(T("sp_dokpelu"), T("_dokument"))
                ? packaging::pelu2tym(T("_odnosnik"))
                : packaging::przep_opak(T("_odnosnik"), false, !h_od_brutta, L("_czy_vat"));
        if (!ok) {
            // An invoice's header semaphore is given up before leaving, since the edit does not go
            // on and the document would stay held from other stations.
            if (L("czy_fakt")) {
                db::AreaGuard g(nag.number());
                db::semaf_f(true);
            }
            return false;
        }
        set("global_opak", Value(packaging::wart_opakow(h_odn)));
    }

    platform::tk::WindowGuard okno, kk;
    const Value lustro = mv::value("aLustrzane");
    // An array here means a mirror document: its lines come from the purchase document, and the
    // per-line steps, the progress window and the closing step are passed over. The totals and the
    // _old_ values at the end are common to both ways.
    if (lustro.is_array()) {
        // 3. The lines of the purchase document the sales document mirrors.
        const bool cur = lustro.arr().size() >= 12 && !lustro.at(9).is_nil();
        if (!warehouse::koppozpz(lustro.at(1), lustro.at(3), cur)) return false;
    } else {
        // 4. The stored lines in item order.
        db::KeepArea keep_poz(&poz, db::KeepArea::kOrder);
        poz.set_order(1);
        const std::string key = platform::suite::branch_key() + T("_odnosnik");
        // Serves as the total of the progress bar and nothing else; it stays 0 when the document
        // has no items.
        double ile_rek = 0;
        if (poz.seek(Value(key), false, true))
            ile_rek = platform::val(db::field_text(poz, "nr_poz"));
        double lp = 0;
        if (on_screen) {
            okno.reset(platform::tk::kom4(Value("odczyt danych ...")));
            kk.reset(platform::tk::initprogres());
        }
        int f_zmtow = 0;
        // nr_poz is compared as text, which works because the numbers are right-aligned in five
        // characters: "    9" sorts before "   10". Lot shares carry number 0 and sort before this
        // value, so starting here leaves them out.
        const std::string first = platform::str(1, 5);
        const std::string przeds = T("p_przds"), zaklad = T("p_zkld"), odn = T("_odnosnik");
        // The soft seek stops on the next higher key when item 1 itself is missing, so a document
        // whose numbering starts later is still loaded. The loop condition then checks the
        // enterprise, branch and reference again, as the record found may belong to another
        // document.
        poz.seek(Value(key + first), true);
        for (; !poz.eof() && db::field_text(poz, "przeds") == przeds &&
               db::field_text(poz, "zaklad") == zaklad && db::field_text(poz, "odnosnik") == odn &&
               db::field_text(poz, "nr_poz") >= first;
             poz.skip()) {
            // On a document in a foreign currency the w fields hold the amounts in that currency,
            // and the work line is kept in the document's own currency throughout.
            auto pn = [&](const char* home, const char* cur) {
                return db::field_num(poz, waluta ? cur : home);
            };
            auto put = [&](std::string_view n, const Value& v) { db::put_field(tym, n, v); };
            auto copy = [&](std::string_view n) { put(n, db::field_value(poz, n)); };
            const std::string material = db::field_text(poz, "material");
            const double magazyn = db::field_num(poz, "magazyn");
            const double ilosc = db::field_num(poz, "ilosc");
            const std::string stored_vat = db::field_text(poz, "vat_symbol");
            const Value stored_oss = db::field_value(poz, "id_st_oss");
            const double price = pn("cena_sp", "wcena_sp");
            const std::string nr_poz = db::field_text(poz, "nr_poz");

            // 5. Copy.
            {
                // The appended record stays current in TYMCZAS for the rest of the pass, and the
                // put calls below write to it without selecting the area.
                db::AreaGuard g(tym.number());
                if (!tym.append_blank()) return false;
            }
            put("magazyn", Value(magazyn));
            put("material", Value(material));
            put("ilosc", Value(ilosc));
            // old_ilosc is what the document already took off stock, and the lot analysis of an
            // edit's save moves just the difference: stored 10 and now 12 issues 2. On a serial
            // task, or an advance invoice that is new or moves no stock, it stays blank, as the
            // stored quantity is not one this document issued.
            if (N("nSeryjny") == 0 && (!f_zalicz || (!L("no_stany") && L("czy_edycja"))))
                put("old_ilosc", Value(ilosc));
            for (const char* n : {"cena", "bon_proc", "ryczalt", "grupa", "nr_poz_gl", "powtyp",
                                  "powglow", "powwsp", "odn_dost", "dok_kauc"})
                copy(n);
            // Counts the lines marked dok_kauc on top of what psk_ile_ok already holds.
            if (db::field_value(poz, "dok_kauc").as_log())
                set("psk_ile_ok", Value(N("psk_ile_ok") + 1));
            // The links to the source order and the delivery are carried over below mode 11; a
            // correction's lines go without them.
            if (mode < 11)
                for (const char* n : {"zamodn", "data_dost", "poz_dost"}) copy(n);
            if (L("czy_opak")) {
                db::AreaGuard g(tym.number());
                packaging::op_zap_przyw();
            }

            // 6. The stock card and the rate the line is compared with.
            const bool card = find_card(stan, material, db::field_num(poz, "cena"), magazyn);
            // card_vat stays empty without a card. rate_settled tells step 7 that vat_symbol
            // already holds the operator's choice, which the stored rate must not overwrite.
            std::string card_vat;
            bool rate_settled = false;
            if (card) {
                card_vat = db::field_text(stan, "vat_symbol");
                if (p_vat && mode != 11 && f_zalicz) {
                    put("vat_symbol",
                        Value(advance_rate(stored_vat, card_vat, material, magazyn, f_zmtow)));
                    rate_settled = true;
                    {
                        db::AreaGuard g(tym.number());
                        f_poprzpoz(mv::value("PTUZalPop"), nr_poz);
                    }
                    // The stored rate is kept beside the chosen one, so that step 9 sees a
                    // difference and has the VAT of the line counted again.
                    put("old_vat", Value(stored_vat));
                } else {
                    // Without p_vat the comparison rate is "E". From mode 12 it is the rate on the
                    // corrected document; below that, the card's present rate.
                    put("old_vat", Value(!p_vat ? "E" : (mode >= 12 ? stored_vat : card_vat)));
                    if (oss) put("old_st_oss", stored_oss);
                }
                put("czy_brut", db::field_value(stan, "czy_brut"));
                put("nazwa_mat", db::field_value(stan, "nazwa_mat"));
                put("jm", db::field_value(stan, "jm"));
                put("czy_recep",
                    Value(!L("sp_ceny") &&
                          !platform::alltrim(db::field_text(stan, "skladniki")).empty() &&
                          db::field_num(stan, "typ_rec") == 2));
                put("papierosy", Value(documents::czypapieros(material)));
            } else if (!automat) {
                // A line whose card is gone is still loaded, with its stored rate for comparison;
                // its name and unit stay blank because they come from the card.
                put("old_vat", Value(stored_vat));
                if (oss) put("old_st_oss", stored_oss);
            } else {
                // An automatic run logs the missing card and goes on to the next lines; whether it
                // gives up for errors is decided by blad_ok after the loop.
                serial_log("Nie znaleziono " + platform::text::_p(material) + " w mag. " +
                               platform::str(magazyn, 3),
                           Value(1));
            }

            // 7. Sale price and rate by the export status.
            const bool keep_net = L("_czy_vat") && f_zalicz;
            if (change.to_export) {
                if (f_zalicz)
                    platform::tk::kom3(
                        lines({"Faktura zaliczkowa.",
                               "Niedozwolona zmiana dokumentu na fakture` eksportowa`",
                               "Ceny w pozycji: " + platform::alltrim(nr_poz) +
                                   " nie be`da` przeliczone."}),
                        0, 0, 5);
                // The VAT is taken out of the price by the percentage stbr returns: were it 18.7,
                // a price of 123.00 would lose 23.00 and become 100.00. With both _czy_vat and
                // f_zalicz set the price is kept as stored.
                put("cena_sp",
                    Value(keep_net
                              ? price
                              : price - platform::e_round(
                                            price *
                                                platform::suite::stbr(
                                                    oss ? stored_oss : Value(stored_vat), exact) /
                                                100,
                                            2)));
                put("vat_symbol", Value(export_rate));
            } else if (change.to_domestic) {
                if (f_zalicz)
                    platform::tk::kom3(
                        lines({"Faktura zaliczkowa.", "Niedozwolona zmiana dokumentu z faktury",
                               "eksportowej na zwykl`a`!",
                               "Ceny w pozycji: " + platform::alltrim(nr_poz) +
                                   " nie be`da` przeliczone."}),
                        0, 0, 5);
                // Coming back from export the line needs a domestic rate, and its stored symbol is
                // an export one, so the rate is taken from the card.
                if (card) {
                    put("vat_symbol", Value(card_vat));
                    // VAT is added on top of the export price: 100.00 at 23 percent becomes
                    // 123.00.
                    const double proc =
                        platform::suite::getprocptu(oss ? stored_oss : Value(card_vat));
                    put("cena_sp",
                        Value(keep_net ? price : price + platform::e_round(price * proc / 100, 2)));
                } else {
                    // Without a card there is no rate to convert with: the operator is told the
                    // item, and the stored price and symbol stand.
                    platform::tk::kom3(
                        lines({"Nie przeliczona cena sprzedax`y w pozycji: " + nr_poz + " !",
                               "Brak towaru: " + material + " w magazynie nr " +
                                   platform::str(magazyn, 3) + "."}),
                        0, 0, 4);
                    put("cena_sp", Value(price));
                    put("vat_symbol", Value(stored_vat));
                    if (oss) put("id_st_oss", stored_oss);
                }
            } else if (change.between) {
                put("cena_sp", Value(price));
                put("vat_symbol", Value(export_rate));
            } else {
                put("cena_sp", Value(price));
                // On an advance line settled with the operator vat_symbol is left alone here.
                if (!rate_settled) {
                    put("vat_symbol", Value(stored_vat));
                    if (oss) put("id_st_oss", stored_oss);
                }
            }

            // 8. A document issued from stored lines takes their quantities off stock.
            bool cleared = false;
            // Runs after the price and rate are in the record, with TYMCZAS selected because
            // s_ok_ilosc and zer_rek_tym work on the current line. When the quantity cannot be
            // taken the line is emptied. An automatic run then gives up the document, while an
            // operator's load goes on to the next line.
            if ((f_zalicz || serial) && !L("no_stany")) {
                db::AreaGuard g(tym.number());
                if (!s_ok_ilosc(0, false, static_cast<int>(N("nSeryjny")))) {
                    zer_rek_tym();
                    cleared = true;
                    if (automat) {
                        abandon_automatic();
                        return false;
                    }
                }
            }

            // 9. The remaining amounts.
            if (mode >= 12) put("old_kw_pod", Value(pn("kw_podatku", "wkw_podatk")));
            // Read back from the work line, not from price, because step 7 may have written a
            // converted price.
            const double cena_sp = db::field_num(tym, "cena_sp");
            // On a document priced gross a converted sale price needs its discounted price counted
            // anew: 123.00 with a discount of 10 percent gives 123.00 - 12.30 = 110.70. Otherwise
            // the stored discounted price is copied.
            if (!L("_czy_vat") && change.any())
                put("cena_pobon",
                    Value(cena_sp -
                          platform::e_round(cena_sp * db::field_num(poz, "bon_proc") / 100, 2)));
            else
                put("cena_pobon", Value(pn("cena_pobon", "wcena_pobo")));
            // The stored price before conversion, so the save can tell what the line cost earlier.
            put("old_cena", Value(price));
            const double net = pn("wartosc_p", "wwartosc_p");
            double kw_podatku = pn("kw_podatku", "wkw_podatk");
            // The VAT follows the rate now on the line: back from export a net 200.00 at 23
            // percent gives 46.00, or 0 for an OSS document. An edit changed to export gets 0, and
            // an advance line whose rate the operator changed is counted by wyl_vatpoz. In the
            // remaining cases the stored amount stands.
            if (change.to_domestic) {
                kw_podatku =
                    oss ? 0
                        : platform::e_round(
                              net *
                                  platform::suite::getprocptu(db::field_value(tym, "vat_symbol")) /
                                  100,
                              2);
            } else if (change.to_export && L("czy_edycja")) {
                kw_podatku = 0;
            } else if (p_vat && f_zalicz && mode != 11 &&
                       db::field_text(tym, "old_vat") != db::field_text(tym, "vat_symbol")) {
                db::AreaGuard g(tym.number());
                kw_podatku = wyl_vatpoz();
            }
            put("kw_podatku", Value(kw_podatku));
            // An advance line has its amounts counted by _oblicz from the work record, which is
            // why kw_podatku is written first. Other lines keep their stored amounts, so that an
            // edit which changes nothing does not shift them by rounding.
            if (f_zalicz) {
                db::AreaGuard g(tym.number());
                _oblicz(Value(6));
            } else {
                put("wart_obl", Value(pn("wart_obl", "wwart_obl")));
                put("bonifik_p", Value(pn("bonifik_p", "wbonifik_p")));
                put("wartosc_p", Value(net));
                put("wart_brut",
                    Value(net + (waluta ? db::field_num(poz, "wkw_podatk") : kw_podatku)));
            }
            // Stays the stored net value even where the amounts above were counted again, as the
            // save measures the line's change against it.
            put("old_cw", Value(net));
            // The header discount, set to 0 when the export change was found, is built up again
            // line by line: 10 pieces at 123.00 before and 110.70 after the discount add 123.00.
            if (change.any())
                set("_bonifik_n", Value(N("_bonifik_n") +
                                        platform::e_round(db::field_num(tym, "ilosc") *
                                                              (db::field_num(tym, "cena_sp") -
                                                               db::field_num(tym, "cena_pobon")),
                                                          2)));
            // A line whose quantity did not fit stays cleared beside its stored prices.
            if (cleared) {
                db::AreaGuard g(tym.number());
                zer_rek_tym();
            }
            tym.table().flush_record();
            if (on_screen) platform::tk::goprogres(++lp, ile_rek);
        }

        // 10. Closing.
        if (L("czy_edycja") || mode >= 12) goods::pdod2tmp(T("_odnosnik"));
        // The extra item data was loaded just above, so it is removed too once the stock is given
        // back.
        if (automat && N("blad_ok") > 0) {
            abandon_automatic();
            goods::pdoddel("");
            return false;
        }
        // od_brutta is the opposite of _czy_vat when the price basis is unchanged, so equal values
        // mean it was switched. A document stored gross (true) and now priced net (_czy_vat true)
        // has its lines converted.
        if (mode == 3 && h_od_brutta == L("_czy_vat")) {
            db::AreaGuard g(tym.number());
            przel_netto_br(L("_czy_vat"));
        }
        if (change.any() && N("_bonifik_n") != 0) show_bonifik(false, 38);
        if (on_screen) {
            platform::tk::goprogres(1, 1);
            kk.close();
        }
    }
    // The totals are counted after the lines are complete, and are passed over when there is no
    // work record to add up.
    if (tym.table().record_count() > 0) {
        db::AreaGuard g(tym.number());
        tym.go_top();
        daj_wart_vat(totals_kind(), Value(on_screen));
    }
    set("_old_wart", Value(h_wartosc + h_kw_podatku));
    set("_old_kw_pod", Value(h_kw_podatku));
    okno.close();
    db::AreaGuard g(tym.number());
    tym.go_top();
    return true;
}

}  // namespace sales
