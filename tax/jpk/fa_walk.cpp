// B_FA: the invoice walk of the JPK_FA run. One pass over the period's headers of the branch in
// NAGLOWEK order 2 (date, kind, number); each sales invoice of a kind reported in JPK_FA is
// checked, its line rows are built (with the rows before and after a correction), its amounts
// per rate group, currency and special procedures are worked out, and while the run's data
// are correct it is appended to FAFAKTUR with its rows in FAWIERSZ.
//
// Invariants: every value of a record starts anew per document, so nothing passes from one
// document to the next; every fault is one entry of the run's error log and clears the data
// flag, after which the walk still checks the headers (so the log lists every header-level
// fault of the period) but writes nothing more; the shared tables' orders and records that a
// step changes for a seek are put back by that step; after a one-stop-shop document the home
// VAT rates are loaded again.
#include <memory>
#include <vector>

#include "documents/prices_conversions.h"
#include "documents/vat_oss.h"
#include "documents/vat_structure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "tax/jpk/jpk_internal.h"
#include "tax/vat/vat.h"

using namespace platform;
namespace sj = platform::suite::jpk;

namespace tax::jpk {

namespace {

// The statutory bases of an exemption by przepis 1 to 3.
const char* const kStatutory[] = {
    "Ze wzgle`du na zakres wykonywanych czynnos`ci (art. 43 ust. 1)",
    "Ze wzgle`du na szczego`l`owe przepisy (art. 82 ust. 3)",
    ("Ze wzgle`du na nieprzekroczenie limitu wartos`ci sprzedaz`y w ubiegl`ym roku podatkowym "
     "(art. 113 ust. 1 i 9)"),
};

// The texts of the margin procedures by marza 1 to 4.
const char* const kMargin[] = {
    "Procedura marx`y - towary ux`ywane",
    "Procedura marx`y - dziel`a sztuki",
    "Procedura marx`y - przedmioty kolekcjonerskie i antyki",
    "Procedura marx`y dla biur podro`x`y (art. 119 ust.1)",
};

db::WorkArea& area(const char* alias) {
    return *db::areas().find(alias);
}

std::string txt(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}
double num(db::WorkArea& w, const char* f) {
    return db::field_num(w, f);
}
bool flag(db::WorkArea& w, const char* f) {
    return db::field_value(w, f).as_log(false);
}
Date date(db::WorkArea& w, const char* f) {
    const Value v = db::field_value(w, f);
    return v.is_date() ? v.date() : Date{};
}

void entry(std::initializer_list<std::string> lines) {
    log_entry(lines);
}

// One row of FAWIERSZ.
struct Row {
    std::string p_2b, p_7, p_8a, p_12, p_12_xii;
    double p_8b = 0, p_9a = 0, p_9b = 0, p_10 = 0, p_11 = 0, p_11a = 0;
};

// One record of FAFAKTUR.
struct Invoice {
    Date p_1, p_6;
    std::string p_2a, p_3a, p_3b, p_3c, p_3d, p_4a, p_4b, p_5a, p_5b;
    double p_13[8] = {}, p_14[6] = {}, p_14w[5] = {};  // 1-based: p_13[1] .. p_13[7]
    double p_15 = 0;
    bool p_16 = false, p_17 = false, p_18 = false, p_19 = false, p_23 = false;
    std::string p_19a, p_19b, p_19c;
    bool p_106e_3 = false;
    std::string p_106e_3a;
    std::string rodzaj, przyczkor, nrfaktkor, okresfakor, kodwaluty, nrfazal;
    double zalzaplata = 0, zalpodatek = 0;
    bool p_18a = false, p_22 = false;
};

// The state of one walk.
struct Walk {
    bool& ok;
    bool jmobow, fiski;
    int war;
    std::string seller_name, seller_address, seller_prefix, seller_nip;
    bool seller_cash = false;
};

double rounded(double v) {
    return e_round(v, 2);
}

// The document's line rows (the step of the lines). `rev` the reversing correction, `before`
// a correction with rows before and after, `oss` a one-stop-shop document; `corrected` the
// reference of the corrected document and `corrected_gross` its pricing.
void line_rows(Walk& walk, db::WorkArea& n, std::vector<Row>& rows, bool rev, bool before, bool oss,
               bool foreign, bool reverse_charge, const std::string& corrected,
               bool corrected_gross, bool& exempt) {
    db::WorkArea& p = area("pozycje");
    db::WorkArea& s = area("stan_mag");
    const std::string branch = suite::branch_key();
    const std::string odn = txt(n, "odnosnik");
    const bool gross_doc = flag(n, "od_brutta");
    const bool exact = documents::stawki_exact();
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string desc = description();
    // The invoice's number as the document holds it and its e-invoice gives it.
    const std::string number = alltrim(txt(n, "nr_dowodu"));
    for (; !p.eof() && txt(p, "przeds") + txt(p, "zaklad") == branch && txt(p, "odnosnik") == odn;
         p.skip(1)) {
        Row r;
        r.p_2b = number;
        const std::string material = txt(p, "material");
        const double magazyn = num(p, "magazyn");
        const std::string nr_poz = alltrim(txt(p, "nr_poz"));
        // The goods card of the line's goods, price and warehouse (without price history the
        // goods item's card in that warehouse whatever its price).
        {
            db::KeepArea keep(&s);
            s.set_order(2);
            const std::string head = branch + "11" + material;
            bool found = s.seek(Value(
                text::_pl(head + str(sp_ceny ? num(p, "cena") : 0, 13, 2) + str(magazyn, 3))));
            if (!found && sp_ceny) {
                s.set_order(4);
                found = s.seek(Value(text::_pl(head + str(magazyn, 3))));
            }
            if (found) {
                r.p_7 = txt(s, "nazwa_mat");
                const std::string jm = alltrim(txt(s, "jm"));
                const std::string wh = alltrim(str(num(s, "magazyn"), 3));
                if (!jm.empty()) {
                    r.p_8a = suite::jm_nazwa(Value(jm));
                    if (r.p_8a.empty() && walk.jmobow) {
                        entry({"Material` " + alltrim(material) + " mag " + wh +
                               " - nie znaleziono jednostki miary w bazie JM.dbf."});
                        walk.ok = false;
                    }
                } else if (walk.jmobow) {
                    entry({"Material` " + alltrim(material) + " mag " + wh +
                           " - nie okres`lono jednostki miary."});
                    walk.ok = false;
                }
            } else {
                entry({"Dokument " + desc, "Pozycja " + nr_poz + " material` " + alltrim(material),
                       "Brak towaru w magazynie."});
                walk.ok = false;
            }
        }
        auto values = [&](db::WorkArea& src, double sign, Row& out) {
            out.p_8b = sign * num(src, "ilosc");
            if (oss || foreign) {
                out.p_10 = sign * num(src, "wbonifik_p");
                out.p_11 = sign * num(src, "wwartosc_p");
                out.p_11a = sign * (num(src, "wwartosc_p") + num(src, "wkw_podatk"));
            } else {
                out.p_10 = sign * num(src, "bonifik_p");
                out.p_11 = sign * num(src, "wartosc_p");
                out.p_11a = sign * (num(src, "wartosc_p") + num(src, "kw_podatku"));
            }
        };
        // Unit prices of a row from the line src priced gross or net.
        auto prices = [&](db::WorkArea& src, bool gross, Row& out) {
            const double oss_rate = num(src, "id_st_oss");
            if (oss) {
                const double cena = num(src, "wcena_sp");
                const Value key = suite::oss_rate_key(Value(oss_rate));
                const double pct = suite::getprocptu(key);
                if (gross) {
                    out.p_9b = cena;
                    out.p_9a = rounded(cena - cena * suite::stbr(key, exact) / 100);
                } else {
                    out.p_9a = cena;
                    out.p_9b = rounded(cena + cena * pct / 100);
                }
                out.p_12_xii = alltrim(str(pct, 6, 2));
            } else {
                const double cena = num(src, foreign ? "wcena_sp" : "cena_sp");
                const Value key(txt(src, "vat_symbol"));
                if (gross) {
                    out.p_9b = cena;
                    out.p_9a = rounded(cena - cena * suite::stbr(key, exact) / 100);
                } else {
                    out.p_9a = cena;
                    out.p_9b = rounded(cena + cena * suite::getprocptu(key) / 100);
                }
            }
        };
        if (rev) {
            values(p, -1, r);
        } else if (before && !corrected.empty()) {
            Row b;
            bool have_before = false;
            {
                db::KeepArea keep(&p);
                p.set_order(1);
                if (!p.seek(Value(branch + corrected + txt(p, "nr_poz")))) {
                    keep.restore();
                    entry({"Dokument " + desc,
                           "Pozycja " + nr_poz + " material` " + alltrim(material),
                           "Brak pozycji na dokumencie korygowanym."});
                    walk.ok = false;
                } else if (oss && num(p, "id_st_oss") <= 0) {
                    keep.restore();
                    entry({"Dokument " + desc, "Transakcja w procedurze unijnej (OSS).",
                           "Pozycja " + nr_poz + " dokumentu korygowanego bez stawki OSS."});
                    walk.ok = false;
                } else {
                    b.p_2b = r.p_2b;
                    b.p_7 = r.p_7;
                    values(p, -1, b);
                    prices(p, corrected_gross, b);
                    if (!oss) b.p_12_xii.clear();
                    have_before = true;
                }
            }
            if (have_before) {
                rows.push_back(b);
                values(p, 1, r);
            }
        } else {
            values(p, 1, r);
        }
        prices(p, gross_doc, r);
        if (!oss) {
            const std::string sym = txt(p, "vat_symbol");
            r.p_12 = daj_p12(sym, reverse_charge);
            if (sym == "B") exempt = true;
        }
        rows.push_back(r);
    }
}

// The rate a stored currency document was turned at: the kind kurs_walut (1 buying, 2 selling,
// 3 average) of its rate record; 0 when there is none.
double document_rate(db::WorkArea& n) {
    Value id = db::field_value(n, "id_kurs");
    if (!suite::currency::dajkurs4id(id, txt(n, "waluta"), Value(date(n, "data_dok")))) return 0;
    return suite::currency::wart_kursu(static_cast<int>(num(n, "kurs_walut")));
}

// The amounts per rate group in the currency the structure was computed in; with a rate, each
// rate's amounts turned into złoty one rate at a time.
void rate_sums(db::WorkArea& n, bool korekta, bool zal, bool rev, double* net13, double* vat14,
               double kurs = 0) {
    tax::vat::Structure st;
    // An advance invoice's structure is scaled to its gross in the currency it is summed in.
    Value wart_zal;
    if (zal)
        wart_zal = Value(memvar::log("jest_waluta") ? num(n, "wal_wart") + num(n, "wal_vat")
                                                    : num(n, "wartosc") + num(n, "kw_podatku"));
    tax::vat::strstawkowa("POZYCJE", korekta ? "sp_kor" : "sp", Value(suite::zaklad()),
                          txt(n, "odnosnik"), st, {}, Value(!flag(n, "od_brutta")), wart_zal);
    if (kurs > 0) documents::przel_stawki(kurs, Value("*"), !flag(n, "od_brutta"));
    const double sign = rev ? -1 : 1;
    auto net = [&](const char* s) { return sign * suite::getsetptu_get(Value(s), 1).value_or(0); };
    auto vat = [&](const char* s) { return sign * suite::getsetptu_get(Value(s), 2).value_or(0); };
    net13[1] = net("S") + net("C");
    vat14[1] = vat("S") + vat("C");
    net13[2] = net("T") + net("D");
    vat14[2] = vat("T") + vat("D");
    net13[3] = net("O");
    vat14[3] = vat("O");
    net13[6] = net("E") + net("J") + net("K") + net("P");
    net13[7] = net("B");
}

void write_invoice(const Invoice& f, int war) {
    db::WorkArea& w = area("fafaktur");
    w.append_blank();
    auto put = [&](const char* name, const Value& v) { db::put_field(w, name, v); };
    put("P_1", Value(f.p_1));
    put("P_2A", Value(f.p_2a));
    put("P_3A", Value(f.p_3a));
    put("P_3B", Value(f.p_3b));
    put("P_3C", Value(f.p_3c));
    put("P_3D", Value(f.p_3d));
    put("P_4A", Value(f.p_4a));
    put("P_4B", Value(f.p_4b));
    put("P_5A", Value(f.p_5a));
    put("P_5B", Value(f.p_5b));
    if (!f.p_6.empty()) put("P_6", Value(f.p_6));
    for (int i : {1, 2, 3, 5}) {
        put(("P_13_" + std::to_string(i)).c_str(), Value(f.p_13[i], 15, 2));
        put(("P_14_" + std::to_string(i)).c_str(), Value(f.p_14[i], 13, 2));
    }
    put("P_13_6", Value(f.p_13[6], 15, 2));
    put("P_13_7", Value(f.p_13[7], 15, 2));
    put("P_15", Value(f.p_15, 15, 2));
    put("P_16", Value(f.p_16));
    put("P_17", Value(f.p_17));
    put("P_18", Value(f.p_18));
    put("P_19", Value(f.p_19));
    put("P_19A", Value(f.p_19a));
    put("P_19B", Value(f.p_19b));
    put("P_19C", Value(f.p_19c));
    put("P_23", Value(f.p_23));
    put("P_106E_3", Value(f.p_106e_3));
    put("P_106E_3A", Value(f.p_106e_3a));
    put("RODZAJFAKT", Value(f.rodzaj));
    put("PRZYCZKOR", Value(f.przyczkor));
    put("NRFAKTKOR", Value(f.nrfaktkor));
    put("OKRESFAKOR", Value(f.okresfakor));
    put("ZALZAPLATA", Value(f.zalzaplata, 15, 2));
    put("ZALPODATEK", Value(f.zalpodatek, 13, 2));
    if (war >= 3) {
        put("KODWALUTY", Value(f.kodwaluty));
        put("P_14_1W", Value(f.p_14w[1], 13, 2));
        put("P_14_2W", Value(f.p_14w[2], 13, 2));
        put("P_14_3W", Value(f.p_14w[3], 13, 2));
        put("P_14_4W", Value(0));
        put("P_18A", Value(f.p_18a));
        put("P_22", Value(f.p_22));
        put("NRFAZAL", Value(f.nrfazal));
    }
}

void write_rows(const std::vector<Row>& rows) {
    db::WorkArea& w = area("fawiersz");
    for (const Row& r : rows) {
        w.append_blank();
        db::put_field(w, "LP", Value(static_cast<double>(w.recno()), 7, 0));
        db::put_field(w, "P_2B", Value(r.p_2b));
        db::put_field(w, "P_7", Value(r.p_7));
        db::put_field(w, "P_8A", Value(r.p_8a));
        db::put_field(w, "P_8B", Value(r.p_8b, 14, 6));
        db::put_field(w, "P_9A", Value(r.p_9a, 13, 2));
        db::put_field(w, "P_9B", Value(r.p_9b, 13, 2));
        // A line's values as wide as the document's lines hold them (15 places), with the sign
        // a correction's lines before it take.
        db::put_field(w, "P_10", Value(r.p_10, 16, 2));
        db::put_field(w, "P_11", Value(r.p_11, 16, 2));
        db::put_field(w, "P_11A", Value(r.p_11a, 16, 2));
        db::put_field(w, "P_12", Value(r.p_12));
        db::put_field(w, "P_12_XII", Value(r.p_12_xii));
    }
}

// The text of a date as year-month-day with hyphens.
std::string iso_date(Date d) {
    const std::string s = dtos(d);
    return s.size() == 8 ? s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) : "";
}

// One header the walk reports or checks; false ends the walk (the home rates could not be
// loaded again).
bool one_document(Walk& walk, db::WorkArea& n, bool& oss_document) {
    db::WorkArea& d = area("dokument");
    const std::string branch = suite::branch_key();
    const std::string kind = txt(n, "dokument");
    d.set_order(1);
    if (!d.seek(Value(branch + kind))) {
        entry({"Brak dokumentu " + alltrim(kind) + " w bazie DOKUMENT.dbf"});
        walk.ok = false;
        return true;
    }
    const int fiskalny = static_cast<int>(val(txt(d, "fiskalny")));
    const std::string magazyn = txt(d, "magazyn");
    const std::string rodz_ewid = txt(d, "rodz_ewid");
    if (!flag(d, "uwzg_jpkfa") || txt(d, "oper_kier") != "s" ||
        !(fiskalny == 0 || (walk.fiski && fiskalny < 3)) || alltrim(rodz_ewid).empty() ||
        (magazyn != "3" && magazyn != "4"))
        return true;

    Invoice f;
    std::vector<Row> rows;
    const std::string desc = description();
    tk::daj_wzorzec(Value(alltrim(kind) + " " + alltrim(txt(n, "nr_dowodu")) + " z dnia " +
                          dtoc(date(n, "data_dok"))),
                    Value("Dokument"));
    const bool reverse_charge = walk.war >= 2 && rodz_ewid == "DN";
    const bool rev = magazyn == "4";
    const bool fiscal = fiskalny > 0;
    if (walk.war == 1 && fiscal)
        f.rodzaj = "POZ";
    else if (rev || txt(d, "vat") == "1")
        f.rodzaj = "KOREKTA";
    else if (!alltrim(txt(n, "odn_poprz")).empty() || !alltrim(txt(n, "odn_nast")).empty())
        f.rodzaj = "ZAL";
    else
        f.rodzaj = "VAT";
    std::string corrected;
    bool corrected_gross = false;
    if (f.rodzaj == "KOREKTA") {
        const std::string uwagi = alltrim(txt(n, "uwagi"));
        if (uwagi.empty()) {
            entry({"Korekta " + desc + ".", "Brak przyczyny korekty (uwag) do dokumentu."});
            walk.ok = false;
        } else {
            f.przyczkor = uwagi.substr(0, 50);
        }
        const std::string obcy = txt(n, "nr_obcego");
        corrected = obcy.size() >= 15 ? obcy.substr(9, 6) : std::string();
        bool found = false;
        if (!corrected.empty()) {
            db::KeepArea keep(&n);
            n.set_order(3);
            if (n.seek(Value(branch + corrected))) {
                found = true;
                f.nrfaktkor = alltrim(txt(n, "nr_dowodu")).substr(0, 50);
                f.okresfakor = iso_date(date(n, "data_dok"));
                corrected_gross = flag(n, "od_brutta");
            }
        }
        if (!found) {
            entry({"Korekta " + desc + ".", "Brak dokumentu korygowanego."});
            walk.ok = false;
            corrected.clear();
        }
    } else if (f.rodzaj == "ZAL") {
        f.zalzaplata = num(n, "wartosc") + num(n, "kw_podatku");
        f.zalpodatek = num(n, "kw_podatku");
    }
    // The buyer.
    db::WorkArea& k = area("kontrahe");
    const std::string kontrahent = txt(n, "kontrahent");
    if (alltrim(kontrahent).empty()) {
        entry({"Dokument " + desc + " - brak kontrahenta."});
        walk.ok = false;
    }
    if (fiscal) {
        f.p_3a = f.p_3b = f.p_5b = "BRAK";
    } else {
        k.set_order(1);
        if (k.seek(Value(suite::przeds() + kontrahent))) {
            Value a, b, c, e;
            if (!sj::jpk_kontr(a, &b, &c, &e)) {
                walk.ok = false;
            } else {
                f.p_3a = a.as_str();
                f.p_3b = b.as_str();
                f.p_5a = c.as_str();
                f.p_5b = e.as_str();
            }
        } else {
            entry({"Dokument " + desc + " - brak kontrahenta w bazie kontrahento`w."});
            walk.ok = false;
        }
    }
    // The triangular-transaction mark.
    f.p_23 = flag(n, "trojstr2");
    if (memvar::log("p_vat") && memvar::log("_wrk_vat")) {
        if (db::WorkArea* v = db::areas().find("vat")) {
            db::KeepArea keep(v, db::KeepArea::kRecord);
            if (v->seek(Value(branch + txt(n, "odnosnik")))) f.p_23 = num(*v, "str3") == 2;
        }
    }
    // The earliest payment of the document's settlement.
    Date paid;
    if (memvar::log("_wrk_rozrach")) {
        db::WorkArea* r = db::areas().find("rozrach");
        db::WorkArea* pl = db::areas().find("platnosc");
        if (r && pl) {
            db::KeepArea keep_r(r, db::KeepArea::kRecord);
            db::KeepArea keep_p(pl, db::KeepArea::kRecord);
            // An entry under the invoice's data that is another's (what a deleted document's
            // settlement kept) holds none of its payments; its entry holding what a deletion kept
            // too, those naming it.
            namespace ps = platform::suite;
            const ps::EntryPayments which =
                r->seek(
                    Value(branch + "s" + dtos(date(n, "data_dok")) + kind + txt(n, "nr_dowodu")))
                    ? ps::entry_payments(txt(*r, "oper_kier"), txt(*r, "dokument"),
                                         txt(*r, "nr_dowodu"), txt(*r, "kontrahent"),
                                         txt(n, "odnosnik"))
                    : ps::EntryPayments::none;
            if (which != ps::EntryPayments::none) {
                const std::string ref = txt(*r, "rozr_odn");
                for (pl->seek(Value(branch + ref));
                     !pl->eof() && txt(*pl, "rozr_odn") == ref &&
                     txt(*pl, "przeds") + txt(*pl, "zaklad") == branch;
                     pl->skip(1)) {
                    if (!ps::payment_counted(which, *pl, txt(n, "odnosnik"))) continue;
                    const Date z = date(*pl, "data_zapl");
                    if (!z.empty() && (paid.empty() || z.jd < paid.jd)) paid = z;
                }
            }
        }
    }
    f.p_1 = date(n, "data_dok");
    // The number whole: its record field is as wide as the document's.
    f.p_2a = alltrim(txt(n, "nr_dowodu"));
    f.p_3c = walk.seller_name;
    f.p_3d = walk.seller_address;
    f.p_4a = walk.seller_prefix;
    f.p_4b = walk.seller_nip;
    const Date dost = date(n, "data_dost");
    f.p_6 = paid.empty() ? dost : (!dost.empty() && dost.jd < paid.jd ? dost : paid);
    // The header's totals carry the document's sign as the save stores them: a return's are
    // negative (its lines hold the returned amounts positive, turned for its rates and rows).
    f.p_15 = num(n, "wartosc") + num(n, "kw_podatku");
    f.p_16 = walk.seller_cash;
    f.p_17 = flag(n, "samofaktur");
    f.p_18 = flag(n, "odwr_obc");

    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    if (!p.seek(Value(branch + txt(n, "odnosnik") + str(1, 5)))) {
        entry({"Dokument " + desc + " - brak pozycji dokumentu."});
        walk.ok = false;
        return true;
    }
    const bool vat_kind = memvar::log("p_vat") && rodz_ewid != "RN" && !alltrim(rodz_ewid).empty();
    oss_document = walk.war == 4 && memvar::log("p_vat") && rodz_ewid == "OS";
    if (oss_document) {
        const std::string oss_desc = "Dokument " + desc;
        if (txt(n, "waluta") != "EUR") {
            entry({oss_desc, "Transakcja w procedurze unijnej (OSS).",
                   "Bl`e`dny symbol waluty. Powinno byc` \"EUR\"."});
            walk.ok = false;
        } else {
            f.kodwaluty = "EUR";
            const std::string country = documents::os_panstwo(Value(), Value(kind));
            memvar::assign("os_panstwo", Value(country));
            if (alltrim(country).empty()) {
                entry({oss_desc, "Transakcja w procedurze unijnej (OSS).",
                       "Bl`a`d okres`lenia pan`stwa kontrahenta."});
                walk.ok = false;
            } else if (!suite::ini_stawki(1, country)) {
                entry({oss_desc, "Transakcja w procedurze unijnej (OSS).",
                       "Bl`a`d inicjacji stawek."});
                walk.ok = false;
            } else {
                // In euro, as its currency code, its gross and its lines are.
                f.p_13[5] = num(n, "wal_wart");
                f.p_14[5] = num(n, "wal_vat");
                f.p_15 = num(n, "wal_wart") + num(n, "wal_vat");
            }
        }
    }
    // A currency invoice is reported in its currency (its amounts, gross and lines), its VAT
    // also in złoty (P_14_xW).
    const std::string waluta = upper_ascii(alltrim(txt(n, "waluta")));
    const bool foreign = !oss_document && !waluta.empty() &&
                         std::string("PLN,PLZ").find(waluta) == std::string::npos;
    if (foreign) f.p_15 = num(n, "wal_wart") + num(n, "wal_vat");
    // The advance paid, in the invoice's currency as its gross.
    if (f.rodzaj == "ZAL" && (foreign || oss_document)) {
        f.zalzaplata = num(n, "wal_wart") + num(n, "wal_vat");
        f.zalpodatek = num(n, "wal_vat");
    }
    // A value correction's rates are the difference against the corrected lines' old values;
    // a return's are its returned lines (their old values are the corrected lines').
    const bool value_kor = f.rodzaj == "KOREKTA" && !rev;
    bool exempt = false;
    if (walk.ok)
        line_rows(walk, n, rows, rev, value_kor, oss_document, foreign, reverse_charge, corrected,
                  corrected_gross, exempt);
    f.p_19 = exempt;
    if (!oss_document && walk.ok) {
        memvar::assign("jest_waluta", Value(foreign));
        if (vat_kind) rate_sums(n, value_kor, f.rodzaj == "ZAL", rev, f.p_13, f.p_14);
    }
    if (walk.ok) {
        const std::string reason = txt(n, "prz_zwol");
        if (!alltrim(reason).empty()) {
            db::WorkArea* z = db::areas().find("prz_zwol");
            std::unique_ptr<db::KeepArea> keep;
            if (z) keep = std::make_unique<db::KeepArea>(z, db::KeepArea::kRecord);
            if (z && z->seek(Value(reason))) {
                const int przepis = static_cast<int>(num(*z, "przepis"));
                if (przepis >= 1 && przepis <= 3) f.p_19a = text::_p(kStatutory[przepis - 1]);
                f.p_19b = alltrim(txt(*z, "dyrektywa"));
                f.p_19c = alltrim(txt(*z, "inna_pods"));
                // The file's exemption needs its basis: a reason naming none would make a file
                // the schema refuses.
                if (exempt && f.p_19a.empty() && f.p_19b.empty() && f.p_19c.empty()) {
                    entry({"Dokument " + desc,
                           "Wprowadzono na dokument stawke` \"ZW\", a przyczyna zwolnienia " +
                               alltrim(reason) + " nie podaje",
                           "podstawy prawnej: przepisu ustawy, przepisu dyrektywy ani",
                           "innej podstawy."});
                    walk.ok = false;
                }
            } else {
                entry({"Dokument " + desc,
                       "Wprowadzono na dokument stawke` \"ZW\" i nie znaleziono",
                       "w bazie PRZ_ZWOL.dbf przepisu, na podstawie kto`rego",
                       "stosuje sie` zwolnienie."});
                walk.ok = false;
            }
        } else if (exempt) {
            entry({"Dokument " + desc,
                   "Wprowadzono na dokument stawke` \"ZW\", a nie wskazano przepisu,",
                   "na podstawie kto`rego stosuje sie` zwolnienie."});
            walk.ok = false;
        }
        const int marza = static_cast<int>(num(n, "marza"));
        f.p_106e_3 = marza > 0;
        if (marza >= 1 && marza <= 4) f.p_106e_3a = padr(text::_p(kMargin[marza - 1]), 53);
    }
    if (walk.ok && !oss_document) {
        f.kodwaluty = waluta.empty() || waluta == "PLZ" ? "PLN" : alltrim(txt(n, "waluta"));
        if (memvar::log("jest_waluta") && vat_kind) {
            // Each rate's VAT in the currency turned at the document's rate, as the document
            // and its VAT register hold it.
            // Without its rate record, from the lines' złoty amounts.
            double net[8] = {}, vat[6] = {};
            const double kurs = document_rate(n);
            if (kurs <= 0) memvar::assign("jest_waluta", Value(false));
            rate_sums(n, value_kor, f.rodzaj == "ZAL", rev, net, vat, kurs);
            memvar::assign("jest_waluta", Value(false));
            for (int i = 1; i <= 3; ++i) f.p_14w[i] = vat[i];
        }
        f.p_18a = flag(n, "split_pay");
        f.p_22 = flag(n, "nowysrtran");
    }
    tk::daj_wzorzec(Value(), Value());
    // A one-stop-shop document takes no currency group: no chain in NRFAZAL.
    if (walk.ok && !oss_document && f.rodzaj == "ZAL" && walk.war >= 3)
        f.nrfazal = left(daj_pop_zal(), 100);
    if (walk.ok) {
        write_invoice(f, walk.war);
        write_rows(rows);
        // The orders the advance was paid for. An order the error log names (missing, without
        // lines, goods without a card) withholds the file, which would leave it out or list it
        // without its lines.
        if (f.rodzaj == "ZAL" && walk.war >= 3 && walk.ok && !zap_zam_zal()) walk.ok = false;
    }
    return true;
}

}  // namespace

std::string daj_p12(const std::string& symbol, bool odwrotne) {
    if (odwrotne) return "oo";
    if (symbol.size() != 1) return "";
    const char c = symbol[0];
    if (c == 'B') return "zw";
    if (c == 'C') return "22";
    if (c == 'D') return "7";
    if (std::string("EJL").find(c) != std::string::npos) return "0";
    if (c == 'H') return "2";
    if (c == 'I') return "4";
    if (std::string("KPQ").find(c) != std::string::npos) return "np";
    if (c == 'M') return "3";
    if (c == 'N') return "12";
    if (c == 'O') return "5";
    if (c == 'S') return "23";
    if (c == 'T') return "8";
    return "";
}

void log_entry(std::initializer_list<std::string> lines) {
    Value e = Value::array();
    for (const std::string& l : lines) e.arr().push_back(Value(l));
    sj::jpkerrzap(lines.size() == 1 ? e.arr()[0] : e);
}

std::string description() {
    db::WorkArea& n = area("naglowek");
    return alltrim(txt(n, "dokument")) + " nr " + alltrim(txt(n, "nr_dowodu")) + " z dnia " +
           dtoc(date(n, "data_dok"));
}

bool b_fa(Date od, Date do_, bool& ok, bool jmobow, bool fiski, int warform) {
    memvar::PrivateScope scope;
    scope.declare("os_panstwo", Value("  "));
    if (!memvar::find("jest_waluta")) scope.declare("jest_waluta", Value(false));
    Walk walk{ok, jmobow, fiski, warform, {}, {}, {}, {}, false};
    {
        Value a, b, c, d, e;
        if (!sj::jpk_podm(a, b, c, d, &e)) walk.ok = false;
        walk.seller_name = a.as_str();
        walk.seller_address = b.as_str();
        walk.seller_prefix = c.as_str();
        walk.seller_nip = d.as_str();
        walk.seller_cash = e.as_log(false);
    }
    db::WorkArea& n = area("naglowek");
    n.set_order(2);
    const std::string branch = suite::branch_key();
    uint64_t total = 0;
    {
        db::cmx_set_scope(n, 0, Value(branch + dtos(od)));
        db::cmx_set_scope(n, 1, Value(branch + dtos(do_)));
        total = db::cmx_key_count(n);
        db::db_set_scope(n, 255, Value());
    }
    auto in_period = [&] {
        if (n.eof() || txt(n, "przeds") + txt(n, "zaklad") != branch) return false;
        const Date d = date(n, "data_dok");
        return d.jd >= od.jd && d.jd <= do_.jd;
    };
    n.seek(Value(branch + dtos(od)), true);
    if (!in_period()) return true;
    tk::WindowGuard note(tk::kom4(Value("raportowanie faktur...")));
    tk::WindowGuard bar(tk::initprogres());
    bool result = true;
    long long counter = 0;
    while (in_period()) {
        ++counter;
        tk::goprogres(static_cast<double>(counter), static_cast<double>(total));
        if (tk::przerwa_z_interwalem(10, counter)) {
            result = false;
            break;
        }
        bool oss_document = false;
        if (flag(n, "aktualny")) one_document(walk, n, oss_document);
        memvar::assign("os_panstwo", Value("  "));
        if (oss_document && !suite::ini_stawki(1)) {
            entry({"Dokument " + description(), "Transakcja w procedurze unijnej (OSS).",
                   "Bl`a`d powto`rnej inicjacji polskich stawekVAT."});
            walk.ok = false;
            result = false;
            break;
        }
        n.skip(1);
    }
    bar.close();
    note.close();
    return result;
}

}  // namespace tax::jpk
