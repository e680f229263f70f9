// The fiscal receipt of a document of an advance-invoice chain. A fiscal printer sells only goods
// it knows by PLU number and fiscal name, and an advance sells no goods yet: the receipt lists one
// service item per VAT rate instead, "Zaliczka <rate>" for an advance and "Rozl. zal. <rate>" for
// the document that closes the chain, each carrying that rate's share of the document's gross.
// The goods card of such an item is made on request in the first warehouse of the branch that
// has none (or whose card of that code can be completed), with its PLU number and fiscal name.
#include <string>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace sales {

namespace {

constexpr size_t kMaterialWidth = 13;

// The goods code of the advance item of a rate: "" for an unknown kind.
std::string advance_code(const std::string& stawka, double nParZal) {
    const char* prefix = nParZal == 1 ? "Zaliczka " : nParZal == 2 ? "Rozl. zal. " : "";
    return padr(std::string(prefix) + stawka, kMaterialWidth);
}

bool usable(db::WorkArea& s, const std::string& stawka) {
    return db::field_text(s, "vat_symbol") == stawka &&
           !alltrim(db::field_text(s, "nazwa_fis")).empty() && val(db::field_text(s, "plu")) > 0;
}

std::string card_key(const std::string& code) {
    return text::_pl(suite::branch_key() + "11" + code);
}

struct FiscalData {
    double plu = 0;
    std::string name;
};

// The next PLU number of warehouse mag and the fiscal name of a card named name, found among
// all the goods cards whatever filter STAN_MAG is under (grupa: the card's group, nil for the
// current card's).
FiscalData fiscal_data(db::WorkArea& s, const std::string& name, int mag, const Value& grupa) {
    // The filter is lifted for the look-ups and put back on every exit.
    struct FilterLifted {
        db::WorkArea& s;
        const std::string filter;
        explicit FilterLifted(db::WorkArea& area) : s(area), filter(area.filter_text()) {
            if (alltrim(filter).empty()) return;
            db::AreaGuard g(s.number());
            db::cmfilter(std::nullopt);
        }
        ~FilterLifted() {
            if (alltrim(filter).empty()) return;
            db::AreaGuard g(s.number());
            db::cmfilter(filter);
        }
    } lifted(s);
    FiscalData fd;
    goods::above::last_plu(fd.plu, mag, grupa);
    fd.name = goods::above::fisk_name(name, fd.plu, false, Value(), Value(), mag, grupa, Value());
    return fd;
}

// The card of the advance item of a rate made in one warehouse of the branch: a card of the code
// there is completed when it is a service of the rate without fiscal data, otherwise the next
// warehouse is tried; a warehouse without one gets a new card. The made card's warehouse in
// *made_in.
bool make_card(db::WorkArea& s, const std::string& code, const std::string& stawka, double nParZal,
               double* made_in) {
    db::WorkArea* m = db::areas().find("id_magaz");
    const bool opened = !m;
    if (opened) {
        if (!db::_open_set("ID_MAGAZ", "S")) return false;
        m = db::areas().find("id_magaz");
    }
    bool made = false;
    {
        db::KeepArea keep_m(m, db::KeepArea::kOrderRecord);
        m->set_order(1);
        const std::string branch = suite::branch_key();
        for (m->seek(Value(branch), true); !m->eof(); m->skip(1)) {
            if (db::field_text(*m, "przeds") + db::field_text(*m, "zaklad") != branch) break;
            const double mag = db::field_num(*m, "magazyn");
            db::areas().select_area(s.number());
            if (s.seek(Value(card_key(code) + str(mag, 3)))) {
                if (db::field_text(s, "vat_symbol") != stawka ||
                    !alltrim(db::field_text(s, "nazwa_fis")).empty() ||
                    val(db::field_text(s, "plu")) != 0 || db::field_text(s, "grupa") != "u")
                    continue;
                db::FileLockHold lock;
                if (lock) made = dane_fisk();
            } else {
                // The card is made whole in memory and appended in one write: a station killed
                // meanwhile leaves no blank or half-filled card in the goods table.
                db::FileLockHold lock;
                if (lock) {
                    const std::string name =
                        (nParZal == 1 ? "Zaliczka." : "Rozl.zaliczki.") + stawka;
                    const FiscalData fd = fiscal_data(s, name, static_cast<int>(mag), Value("u"));
                    db::NewRecord card(s.table());
                    card.put("przeds", Value(suite::przeds()));
                    card.put("zaklad", Value(suite::zaklad()));
                    card.put("filt", Value("11"));
                    card.put("material", Value(code));
                    card.put("magazyn", Value(mag, 3, 0));
                    card.put("grupa", Value("u"));
                    card.put("vat_symbol", Value(stawka));
                    card.put("czy_brut", Value(true));
                    card.put("nazwa_mat", Value(name));
                    card.put("plu", Value(str(fd.plu, 20)));
                    card.put("nazwa_fis", Value(fd.name));
                    card.put("imp_status", Value(db::get_import(false), 2, 0));
                    card.put("stat_kwar", Value(""));
                    db::areas().select_area(s.number());
                    made = db::_appe_image(card.image());
                }
            }
            if (made) {
                s.table().flush_record();
                *made_in = mag;
            }
            break;
        }
    }
    if (opened) db::_close_set("ID_MAGAZ");
    return made;
}

}  // namespace

bool dane_fisk() {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return false;
    const FiscalData fd = fiscal_data(*s, db::field_text(*s, "nazwa_mat"),
                                      static_cast<int>(db::field_num(*s, "magazyn")), Value());
    db::put_field(*s, "plu", Value(str(fd.plu, 20)));
    db::put_field(*s, "nazwa_fis", Value(fd.name));
    db::put_field(*s, "imp_status", Value(db::get_import(false), 2, 0));
    db::put_field(*s, "stat_kwar", Value(""));
    return true;
}

bool jest_st_zal(const std::string& cStawka, double nParZal) {
    db::WorkArea* sp = db::areas().find("stan_mag");
    if (!sp) return false;
    db::WorkArea& s = *sp;
    const std::string code = advance_code(cStawka, nParZal);
    if (nParZal != 1 && nParZal != 2) {
        tk::kom3(Value("Bl`ednie okres`lony parametr dotycza`cy typu zaliczki!"), 0, 0, 3);
        return false;
    }
    {
        db::AreaGuard g(s.number());
        const std::string key = card_key(code);
        for (s.seek(Value(key), true); !s.eof(); s.skip(1)) {
            if (db::field_text(s, "material") != code || db::field_text(s, "filt") != "11" ||
                db::field_text(s, "przeds") + db::field_text(s, "zaklad") != suite::branch_key())
                break;
            if (usable(s, cStawka)) return true;
        }
    }
    const Value why = Value::array(
        {Value("Brak zdefiniowanej zaliczki: \"" + code + "\""), Value("w bazie towarowej,"),
         Value("lub brak przypisanej stawki: \"" + suite::getopsptu(Value(cStawka)) + "\","),
         Value("lub brak nazwy fiskalnej lub brak numeru PLU !")});
    if (!tk::decyzja(true, Value("Utworzyc` odpowiednia` zaliczke` w bazie towarowej?"), 0, 0, why))
        return false;
    tk::WindowGuard note(tk::kom4(Value("tworzenie zaliczki w przedmiotach obrotu...")));
    double mag = 0;
    db::AreaGuard g(s.number());
    const bool made = make_card(s, code, cStawka, nParZal, &mag);
    note.close();
    if (made)
        tk::kom3(Value::array({Value("Zaliczka: \"" + code + "\" zostal`a wprowadzona"),
                               Value("w magazynie nr: \"" + alltrim(str(mag, 3)) + "\"")}),
                 0, 0, 5);
    else
        tk::kom3(Value("Zaliczka nie zostal`a utworzona!"), 0, 0, 5);
    return made;
}

bool poz_par_zal(const std::string& odnosnik, const std::string& new_odn, double npar_zal) {
    db::WorkArea* np = db::areas().find("naglowek");
    db::WorkArea* pp = db::areas().find("pozycje");
    if (!np || !pp || !db::areas().find("stan_mag")) return false;
    db::WorkArea& n = *np;
    db::WorkArea& p = *pp;
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::zap_obszar(saved, "STAN_MAG", 4);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    const std::string branch = suite::branch_key();
    if (!n.seek(Value(branch + padl(alltrim(odnosnik), 6)))) {
        tk::kom3(Value("Brak dokumentu pierwotnego dla tworzonego paragonu!"), 0, 0, 3);
        return false;
    }
    const double gross = db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
    if (!n.seek(Value(branch + padl(alltrim(new_odn), 6)))) {
        tk::kom3(Value("Brak wpisanego nagl`o`wka dla tworzonego paragonu!"), 0, 0, 3);
        return false;
    }
    const Value data_dok = db::field_value(n, "data_dok");
    // The rate-sum table of the primary document scaled to its gross.
    const Value kept = suite::allnettovat_get();
    struct KeepRates {
        Value v;
        ~KeepRates() { suite::allnettovat_set(v); }
    } keep_rates{kept};
    tax::vat::Structure st;
    tax::vat::strstawkowa("POZYCJE", "sp", Value(suite::zaklad()), odnosnik + "N", st,
                          memvar::value("sp_stawki"), Value(), Value(gross, 15, 2));
    struct Rate {
        std::string symbol;
        double net, vat;
    };
    std::vector<Rate> rates;
    for (int i = 1; i <= suite::lstawek(); ++i) {
        const std::string sym = suite::getsymbptu(i);
        const double net = suite::getsetptu_get(Value(sym), 1).value_or(0);
        const double vat = suite::getsetptu_get(Value(sym), 2).value_or(0);
        // The gross is taken as net + VAT, so that the items add up to the document's gross.
        if (e_round(net + vat, 2) == 0) continue;
        rates.push_back({sym, net, vat});
    }
    // A document with a value whose structure came out without a rate (the structure routine
    // has told why) gets no receipt of nothing told as written.
    if (rates.empty() && e_round(gross, 2) != 0) return false;
    int nr = 0;
    for (const Rate& r : rates) {
        db::WorkArea& s = *db::areas().find("stan_mag");
        if (!jest_st_zal(r.symbol, npar_zal)) return false;
        db::AreaGuard g(p.number());
        ++nr;
        const std::string nr_poz = str(nr, 5);
        const double cena = e_round(r.net + r.vat, 2);
        // The item is made whole in memory and appended in one write: a station killed
        // meanwhile leaves no blank or half-filled item among the document's.
        db::NewRecord item(p.table());
        item.put("przeds", Value(suite::przeds()));
        item.put("zaklad", Value(suite::zaklad()));
        item.put("odnosnik", Value(padl(alltrim(new_odn), 6)));
        item.put("nr_poz", Value(nr_poz));
        item.put("material", Value(db::field_text(s, "material")));
        item.put("magazyn", db::field_value(s, "magazyn"));
        item.put("vat_symbol", Value(db::field_text(s, "vat_symbol")));
        item.put("grupa", Value(db::field_text(s, "grupa")));
        item.put("ilosc", Value(1, 13, 5));
        item.put("cena_sp", Value(cena, 13, 2));
        item.put("wart_obl", Value(r.net, 15, 2));
        item.put("wartosc_p", Value(r.net, 15, 2));
        item.put("kw_podatku", Value(r.vat, 15, 2));
        item.put("cena_pobon", Value(cena, 13, 2));
        item.put("old_vat", Value(db::field_text(s, "vat_symbol")));
        item.put("nr_poz_gl", Value(nr_poz));
        item.put("data_dok", data_dok);
        if (!db::_appe_image(item.image())) return false;
        p.table().flush_record();
        db::_db_unlock(1);
    }
    return true;
}

}  // namespace sales
