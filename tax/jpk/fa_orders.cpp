// The orders behind the advance invoices of a JPK_FA run (form variants 3 and 4): the work
// tables ZAMOW (one record per order of an advance invoice) and ZAMWIER (one per line of such an
// order, linked by the order record's number), filled from the orders the advance invoice's
// description names, and the list of the documents of an advance invoice's chain.
#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "tax/hooks.h"
#include "tax/jpk/jpk_internal.h"

using namespace platform;

namespace tax::jpk {

namespace sj = platform::suite::jpk;

namespace {

std::string zo_txt(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}
double zo_num(db::WorkArea& w, const char* f) {
    return db::field_num(w, f);
}
// Adds one line to the run's error log, which jpk_driver opens before the walk starts. It does not
// change any result, so the caller has to clear its own flag as well.
void zo_entry(const std::string& line) {
    sj::jpkerrzap(Value(line));
}

}  // namespace

// Used as a maker by zr_bazy_fa for form variants 3 and 4. A false result makes jpk_tables stop
// making tables and skip the invoice walk.
bool zr_zamow() {
    return sj::create_work_table("ZAMOW", "JPK");
}
bool zr_zamwier() {
    return sj::create_work_table("ZAMWIER");
}

// Joins the numbers of the chain's earlier documents with ", ", so two documents give "12/2024,
// 15/2024". The result is empty when NAGLOWEK is not open or stands at its end, or when the hook
// returns no array.
std::string daj_pop_zal() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n || n->eof()) return "";
    // Only the documents of the chain before the invoice: the file names the advance invoices
    // an invoice settles on top of, never the invoice itself or one issued after it.
    const Value rows =
        tax::above::zal_doki(db::field_value(*n, "odnosnik"), Value(2), nullptr, false, true, nullptr);
    std::string out;
    if (!rows.is_array()) return out;
    // Each invoice of the chain by its number as the file's invoice records give it in P_2A (the
    // number alone, trimmed, without the kind's code), so that every number listed names an
    // invoice of the file.
    for (const Value& r : rows.arr()) {
        // The document's text is the second element of a row; a row without one is passed over.
        if (!r.is_array() || r.arr().size() < 2) continue;
        // The text starts with three characters of kind and a separator, then up to 50 of number:
        // 54 in all, of which the first four are dropped. A text of four characters or fewer gives
        // an empty number.
        const std::string d = left(r.arr()[1].as_str(), 54);
        const std::string entry = alltrim(d.size() > 4 ? d.substr(4) : std::string());
        out += (out.empty() ? "" : ", ") + entry;
    }
    return out;
}

// Reads the orders named in the invoice's description, one per line, and writes a ZAMOW record for
// each and a ZAMWIER record for each of its lines. It stops at the first order, order line or
// stock item it cannot find, logs it and returns false; records appended up to then stay in the
// work tables.
bool zap_zam_zal() {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* dk = db::areas().find("dokument");
    db::WorkArea* zam = db::areas().find("zamow");
    db::WorkArea* wier = db::areas().find("zamwier");
    // DOKUMENT is left out of this test because it is optional: without it the invoice simply does
    // not count as an OSS one.
    if (!n || !p || !s || !zam || !wier || n->eof()) return false;
    const std::string opis = alltrim(db::field_value(*n, "opis").as_str());
    // An invoice without a description names no orders, which is no fault.
    if (opis.empty()) return true;
    const int selected = db::areas().current_area();
    // The invoice's number, register kind and currency must be read here, before the loop: the
    // seeks below move this same NAGLOWEK area to the orders.
    const std::string p_2az = alltrim(zo_txt(*n, "nr_dowodu"));
    const bool oss = dk && !dk->eof() && zo_txt(*dk, "rodz_ewid") == "OS";
    // The orders of a currency invoice are given in its currency, as the invoice is.
    const std::string waluta = upper_ascii(alltrim(zo_txt(*n, "waluta")));
    // An OSS invoice counts as a currency one whatever its currency field holds. Otherwise a blank
    // field, PLN and PLZ mean the base amounts, while "eur", raised to "EUR", selects the currency
    // fields.
    const bool currency = oss || (!waluta.empty() && waluta != "PLN" && waluta != "PLZ");
    const bool sp_ceny = memvar::log("sp_ceny");
    const bool exact = memvar::log("sp_stawki");
    const std::string branch = suite::przeds() + suite::zaklad();
    Value sn, sp, ss;
    // Saves the three shared areas and sets the index orders the seeks below rely on. From here on
    // every way out has to pass the restoring calls at the end, which is why failures clear ok and
    // break instead of returning.
    db::zap_obszar(sn, "NAGLOWEK", 1);
    db::zap_obszar(sp, "POZYCJE", 1);
    db::zap_obszar(ss, "STAN_MAG", 2);
    bool ok = true;
    std::string rest = opis;
    while (ok && !rest.empty()) {
        std::string line;
        // Cuts one line off the front of rest; the last line may lack its line end.
        const size_t at = rest.find("\r\n");
        if (at == std::string::npos) {
            line = rest;
            rest.clear();
        } else {
            line = rest.substr(0, at);
            rest = rest.substr(at + 2);
        }
        if (alltrim(line).empty()) continue;
        // The line has fixed columns: kind at 0 to 2, number at 4 to 53, date at 55 to 64. Padding
        // to 65 keeps the substr calls within the text when a line is short, as substr throws if
        // it starts past the end.
        line = padr(line, 65);
        const std::string kind = line.substr(0, 3), nr = line.substr(4, 50),
                          data_txt = line.substr(55, 10);
        const Date d = ctod(data_txt);
        // The number enters the key with its padding, after the date as dtos gives it. A date that
        // cannot be read is reported as a missing order without a seek.
        if (d.empty() || !n->seek(Value(branch + kind + dtos(d) + nr))) {
            zo_entry("Brak zamo`wienia " + alltrim(kind) + " nr " + alltrim(nr) + " z dnia " +
                     alltrim(data_txt));
            ok = false;
            break;
        }
        // Taken from the order's header, where NAGLOWEK now stands, not from the invoice: it tells
        // whether the order's prices are gross.
        const bool od_brutta = db::field_value(*n, "od_brutta").as_log();
        {
            // _appe_blan works on the selected area, so the work table has to be selected first;
            // put_field names its area itself.
            db::areas().select_area(zam->number());
            db::_appe_blan();
            db::put_field(*zam, "P_2AZ", Value(p_2az));
            // The order's gross total, net plus tax: 1000.00 and 230.00 give 1230.00.
            db::put_field(*zam, "WART_ZAM",
                          Value(currency ? zo_num(*n, "wal_wart") + zo_num(*n, "wal_vat")
                                         : zo_num(*n, "wartosc") + zo_num(*n, "kw_podatku")));
        }
        // This record number is the link the ZAMWIER lines carry in NR_REK_ZAM, so it is read
        // after the append and before anything else can move ZAMOW.
        const double zam_rec = zam->recno();
        const std::string odn = zo_txt(*n, "odnosnik");
        // Position 1 is sought as the five characters "    1", the width str gives it. An order
        // without that line is treated as a fault.
        if (!p->seek(Value(branch + odn + str(1, 5, 0)))) {
            zo_entry("Brak pozycji zamo`wienia " + alltrim(zo_txt(*n, "dokument")) + " nr " +
                     alltrim(zo_txt(*n, "nr_dowodu")) + " z dnia " +
                     alltrim(dtoc(db::field_value(*n, "data_dok").date())));
            ok = false;
            break;
        }
        // Walks the order's lines while the reference, branch and company still match. The ok flag
        // in the condition ends the walk after the first item not found in stock.
        while (ok && !p->eof() && val(zo_txt(*p, "nr_poz")) > 0 && zo_txt(*p, "odnosnik") == odn &&
               zo_txt(*p, "zaklad") == suite::zaklad() && zo_txt(*p, "przeds") == suite::przeds()) {
            const std::string material = zo_txt(*p, "material");
            const double magazyn = zo_num(*p, "magazyn");
            const std::string head = branch + "11" + material;
            // The price is part of the stock key at width 13 with two decimals, so 12.5 becomes
            // "12.50" after eight spaces. When sp_ceny is off, a zero of the same width takes its
            // place.
            bool found = s->seek(Value(
                text::_pl(head + str(sp_ceny ? zo_num(*p, "cena") : 0, 13, 2) + str(magazyn, 3))));
            Value second;
            // With sp_ceny on, an item not found at this price is sought again by material and
            // warehouse alone, through index order 4. The name and unit are then taken from
            // whichever record matches.
            if (!found && sp_ceny) {
                db::zap_obszar(second, "STAN_MAG", 4);
                found = s->seek(Value(text::_pl(head + str(magazyn, 3))));
            }
            if (found) {
                std::string rate;
                if (oss) {
                    const Value key = suite::oss_rate_key(Value(zo_num(*p, "id_st_oss")));
                    // The rate is written as text with two decimals: 23 gives "23.00".
                    rate = alltrim(str(suite::getprocptu(key), 6, 2));
                }
                db::areas().select_area(wier->number());
                db::_appe_blan();
                db::put_field(*wier, "NR_REK_ZAM", Value(zam_rec));
                db::put_field(*wier, "LP", Value(zam_rec));
                db::put_field(*wier, "P_7Z", Value(left(zo_txt(*s, "nazwa_mat"), 40)));
                db::put_field(*wier, "P_8AZ",
                              Value(left(suite::jm_nazwa(db::field_value(*s, "jm")), 10)));
                db::put_field(*wier, "P_8BZ", Value(zo_num(*p, "ilosc")));
                if (oss) {
                    const double c = zo_num(*p, "wcena_sp");
                    const Value key = suite::oss_rate_key(Value(zo_num(*p, "id_st_oss")));
                    // stbr is applied as a percentage of the gross price, not on top of the net
                    // one: a gross 50.00 with a value of 20 gives 50 - 10 = 40.00. A net price
                    // goes in unchanged.
                    db::put_field(
                        *wier, "P_9AZ",
                        Value(od_brutta ? e_round(c - c * suite::stbr(key, exact) / 100, 2) : c));
                    db::put_field(*wier, "P_11NettoZ", Value(zo_num(*p, "wwartosc_p")));
                    db::put_field(*wier, "P_11VatZ", Value(zo_num(*p, "wkw_podatk")));
                    db::put_field(*wier, "P_12Z_XII", Value(rate));
                } else {
                    // The price, net value and tax must come from the same set of fields as
                    // WART_ZAM above, so that the lines and their order are in one currency.
                    const double c = zo_num(*p, currency ? "wcena_sp" : "cena_sp");
                    const Value key(zo_txt(*p, "vat_symbol"));
                    db::put_field(
                        *wier, "P_9AZ",
                        Value(od_brutta ? e_round(c - c * suite::stbr(key, exact) / 100, 2) : c));
                    db::put_field(*wier, "P_11NettoZ",
                                  Value(zo_num(*p, currency ? "wwartosc_p" : "wartosc_p")));
                    db::put_field(*wier, "P_11VatZ",
                                  Value(zo_num(*p, currency ? "wkw_podatk" : "kw_podatku")));
                    db::put_field(*wier, "P_12Z", Value(daj_p12(zo_txt(*p, "vat_symbol"))));
                }
            } else {
                zo_entry("Brak towaru " + text::_p(alltrim(material)) + " w mag. " +
                         alltrim(str(magazyn, 3)) +
                         (sp_ceny ? " o cenie " + alltrim(str(zo_num(*p, "cena"), 13, 2)) : ""));
                ok = false;
            }
            // Puts back order 2 for the next line's seek. It comes after the name and unit have
            // been read, because the restore may move the record; second is nil when no second
            // search was made.
            if (!second.is_nil()) db::odtw_obszar(second);
            p->skip(1);
        }
    }
    // Restores the areas in the reverse of the order they were saved in, which also returns
    // NAGLOWEK to the invoice, then reselects the caller's area.
    db::odtw_obszar(ss);
    db::odtw_obszar(sp);
    db::odtw_obszar(sn);
    db::areas().select_area(selected);
    return ok;
}

namespace {

// Makes the routine callable by name from expressions; arguments are ignored, as the invoice is
// the current NAGLOWEK record.
const expr::Registrar reg_zap_zam_zal("ZAP_ZAM_ZAL",
                                      [](expr::Args&) { return Value(zap_zam_zal()); });
const expr::Registrar reg_daj_pop_zal("DAJ_POP_ZAL",
                                      [](expr::Args&) { return Value(daj_pop_zal()); });

}  // namespace

}  // namespace tax::jpk
