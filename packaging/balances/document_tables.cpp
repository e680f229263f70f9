// The packaging tables of a printed document: at a format line marked "#op" the packaging
// issued with the document (DR_OPAK: its packaging items gathered per packaging and warehouse,
// and purchase price when every price has its own card, at gross prices, followed by the empty
// rows the settings ask for), at "#ro" the packaging the document settled with its
// counterparty (DR_R_OPAK: the document's balance rows gathered per packaging, warehouse and
// deposit price, the balance shown with its sign reversed).
#include <string>
#include <vector>

#include "packaging/balances/table_print.h"
#include "stock/column_screens.h"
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
#include "stock/stock.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

// The packaging's card of the warehouse and purchase price into the row, left current for the
// cell expressions; false when missing. Without price history a line keeps the purchase price
// it was issued at, and the card's price may have been edited since: then the card of the
// code in the warehouse gives the name, unit and VAT rate.
bool card_into(tables::Row& r, const std::string& material, double magazyn, double cena) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return r.card = false;
    const int mag = static_cast<int>(magazyn);
    bool found = s->seek(Value(stock::card_key(material, cena, mag)));
    if (!found && cena != 0) {
        db::KeepArea keep(s, db::KeepArea::kOrder);
        s->set_order(stock::kOrderGoodsWh);
        found = s->seek(Value(stock::goods_wh_key(stock::kCardFilt, material, mag)));
    }
    return tables::take_card(r, found);
}

// Whether the printed document is priced gross: its header (the one the print stands on, or
// the one of the reference).
bool priced_gross(const std::string& odn) {
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h) return true;
    if (!h->eof() && db::field_text(*h, "odnosnik") == platform::padr(odn, 6))
        return db::field_value(*h, "od_brutta").as_log(false);
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    bool gross = true;
    if (h->seek(Value(platform::suite::branch_key() + platform::padr(odn, 6))))
        gross = db::field_value(*h, "od_brutta").as_log(false);
    db::odtw_obszar(saved);
    return gross;
}

// The rows of the document's packaging table. A packaging line bound to a goods line, or of
// another goods type, opens no row; a deposit-document line opens none either, but one that
// directly follows a line of the same packaging and warehouse counts in that line's row.
std::vector<tables::Row> packaging_rows(const std::string& odn) {
    std::vector<tables::Row> rows;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string branch = platform::suite::branch_key();
    const std::string ref = platform::padr(odn, 6);
    const std::string zero = platform::str(0, 5);
    const bool sp_ceny = mv::log("sp_ceny");
    const bool gross = priced_gross(odn);
    auto of_document = [&] {
        return !p.eof() && db::field_text(p, "przeds") + db::field_text(p, "zaklad") == branch &&
               db::field_text(p, "odnosnik") == ref && db::field_text(p, "nr_poz") == zero;
    };
    if (!p.seek(Value(branch + ref + zero))) return rows;
    while (of_document()) {
        if (db::field_text(p, "grupa") != "o" ||
            platform::val(db::field_text(p, "nr_poz_gl")) != 0 ||
            db::field_value(p, "dok_kauc").as_log(false)) {
            p.skip(1);
            continue;
        }
        const std::string mat = db::field_text(p, "material");
        const double mag = db::field_num(p, "magazyn");
        const double cena = db::field_num(p, "cena");
        tables::Row r;
        card_into(r, mat, mag, sp_ceny ? cena : 0);
        const double cena_sp = db::field_num(p, "cena_sp");
        r.cena = cena_sp;
        if (!gross) {
            // The rate the line was sold at, as the document's value and the customer's balance
            // took it: a card's rate may have changed since (the card's for a line without one).
            Value symbol = db::field_value(p, "vat_symbol");
            if (platform::alltrim(symbol.as_str()).empty())
                symbol = r.card ? db::field_value(*db::areas().find("stan_mag"), "vat_symbol")
                                : Value("");
            r.cena = packaging_gross(mat, static_cast<int>(mag), cena, cena_sp, symbol);
        }
        while (of_document() && platform::val(db::field_text(p, "nr_poz_gl")) == 0 &&
               db::field_text(p, "material") == mat && db::field_num(p, "magazyn") == mag &&
               (!sp_ceny || db::field_num(p, "cena") == cena)) {
            r.ilosc += db::field_num(p, "il_analit");
            p.skip(1);
        }
        r.wart = platform::e_round(r.ilosc * r.cena, 2);
        rows.push_back(r);
    }
    return rows;
}

// The rows of the table of the packaging the document settled: its balance rows (order 3)
// gathered while packaging, warehouse and deposit price stay the same.
std::vector<tables::Row> settled_rows(const std::string& odn) {
    std::vector<tables::Row> rows;
    db::WorkArea& k = *db::areas().find("knt_opak");
    const std::string zaklad = mv::text("p_zkld");
    const std::string ref = platform::padr(odn, 6);
    const int wt = db::field_width(k, "transakcja");
    if (!k.seek(Value(std::string(static_cast<size_t>(wt), ' ') +
                      platform::text::_pl(zaklad + ref))))
        return rows;
    auto of_document = [&] {
        return !k.eof() && db::field_text(k, "odnosnik") == ref &&
               db::field_text(k, "zaklad") == zaklad &&
               platform::alltrim(db::field_text(k, "transakcja")).empty();
    };
    while (of_document()) {
        const std::string opak = db::field_text(k, "opakowanie");
        const double mag = db::field_num(k, "magazyn");
        const double cena_sp = db::field_num(k, "cena_sp");
        tables::Row r;
        card_into(r, opak, mag, 0);
        r.cena = cena_sp;
        while (of_document() && db::field_text(k, "opakowanie") == opak &&
               db::field_num(k, "magazyn") == mag && db::field_num(k, "cena_sp") == cena_sp) {
            r.ilosc -= db::field_num(k, "ilosc");
            k.skip(1);
        }
        r.wart = platform::e_round(r.ilosc * r.cena, 2);
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

bool dr_opak(const std::string& rodzaj_fa, const std::string& odn, double glob_w_op,
             const std::vector<std::string>& tab_nagl, int, platform::Value& byl_kom,
             const std::string& linia, int& nr_str) {
    db::AreaGuard area(db::areas().current_area());
    tables::Table t;
    if (!tables::text_before(linia, "#op", t.lin_przed, t.lin_przed_w)) return false;
    if (!tables::find_format(rodzaj_fa, t.form))
        return tables::failure("Brak rodzaju formularza dokumentu !",
                               "* UWAGA ! Brak rodzaju formularza dokumentu !!! *", 49);
    if (!db::areas().find("pozycje") || ile_popak(odn) == 0)
        return tables::failure(
            "Niepoprawny indeks lub brak opakowan` na dokumencie !",
            "* UWAGA ! Niepoprawny indeks lub brak opakowan` na dokumencie ! *", 64);
    if (!tables::layout(t, "sp_szer_op", daj_dom_1(), "sp_nazw_op", daj_dom_2(),
                        "Tabelka opakowan` be`dzie wydrukowana"))
        return true;
    std::vector<tables::Row> rows;
    {
        Value saved;
        db::zap_obszar(saved, "POZYCJE", 1);
        db::zap_obszar(saved, "STAN_MAG", 2);
        rows = packaging_rows(odn);
        db::odtw_obszar(saved);
    }
    const int pust = static_cast<int>(mv::num("sp_op_pust", 0));
    for (int i = 0; i < pust; ++i) {
        tables::Row r;
        r.empty = true;
        rows.push_back(r);
    }
    bool kom = byl_kom.as_log(false);
    tables::print(t, tab_nagl, rows, nr_str, glob_w_op, kom);
    byl_kom = Value(kom);
    return true;
}

bool dr_r_opak(const std::string& rodzaj_fa, const std::string& odn, double glob_w_op,
               const std::vector<std::string>& tab_nagl, int, platform::Value& byl_kom,
               const std::string& linia, int& nr_str) {
    db::AreaGuard area(db::areas().current_area());
    tables::Table t;
    if (!tables::text_before(linia, "#ro", t.lin_przed, t.lin_przed_w)) return false;
    if (!tables::find_format(rodzaj_fa, t.form))
        return tables::failure("Brak rodzaju formularza dokumentu !",
                               "* UWAGA ! Brak rodzaju formularza dokumentu !!! *", 49);
    if (mv::log("sp_ceny") || !db::areas().find("knt_opak") || ile_opak_r(odn) == 0) return true;
    if (!tables::layout(t, "sp_szer_ok", daj_dom_3(), "sp_nazw_ko", daj_dom_4(),
                        "Tabelka opakowan` be`dzie wydrukowana"))
        return true;
    std::vector<tables::Row> rows;
    {
        Value saved;
        db::zap_obszar(saved, "KNT_OPAK", 3);
        db::zap_obszar(saved, "STAN_MAG", 2);
        rows = settled_rows(odn);
        db::odtw_obszar(saved);
    }
    bool kom = byl_kom.as_log(false);
    tables::print(t, tab_nagl, rows, nr_str, glob_w_op, kom);
    byl_kom = Value(kom);
    return true;
}

}  // namespace packaging
