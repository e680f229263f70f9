// FI_WYSW_SUMY, FI_ZAP_DAN and FI_ZAP_OBR: an imported warehouse document written through the
// transaction journal, as the warehouse editor's save writes one.
//
// Invariants:
// - NAGLOWEK, POZYCJE and STAN_MAG change only in the replay of a journal marked complete: a
//   failure before the mark leaves the masters untouched and the journal is deleted; a replay
//   that does not finish leaves the complete journal for the recovery (OLD_TRANS), never
//   deleted, so the document comes out whole;
// - the masters' file locks and the kind's record lock are held from before the journal is
//   made until after it is replayed or deleted, and given back on every way out, an exception
//   included; a journal found under them belongs to an interrupted save and is settled first;
// - every field of a new header and line is set here: journal records start blank.
#include <map>
#include <string>

#include "documents/documents.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_warehouse.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "sales/sales.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"
#include "warehouse/warehouse.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
using namespace import_detail;

namespace {

constexpr int kLineLimit = 99999;
constexpr int kOrderLot = 2;

double R2(double x) {
    return platform::e_round(x, 2);
}

bool exists_as(std::string_view name, char type) {
    const Value* v = platform::memvar::find(name);
    return v && v->valtype() == type;
}

// The VAT of rows summed per rate: each rate's VAT worked out once from its net total.
class RateSums {
  public:
    void add(const std::string& symbol, double net) { net_[symbol] += net; }
    double vat() const {
        double sum = 0;
        for (const auto& [symbol, net] : net_)
            sum += R2(R2(net) * platform::suite::getprocptu(Value(symbol)) / 100);
        return R2(sum);
    }

  private:
    std::map<std::string, double> net_;
};

std::string event_text() {
    return T("_dokument") + " Nr " + platform::alltrim(T("text_dowodu")) +
           " | Data dok.:" + platform::dtoc(D("_data_dok"));
}

// The journal header: the fields a warehouse document's save sets, made now.
void header_fields() {
    warehouse::journal_header_fields(V("_dok_obcy"), V("_nr_obcy"),
                                     L("p_vat") ? N("_kw_podatku") + N("dodaj_p") : 0.0);
    db::WorkArea& jn = area("TRANNAGL");
    put(jn, "czas", Value(platform::time_hhmmss()));
    put(jn, "operator", V("pikoperator"));
}

// One row of TYMCZAS as a journal line with its stock movement; "" or the reason of the fault.
std::string write_line(int ile_) {
    const std::string op = T("operacja");
    db::WorkArea& tym = area("tymczas");
    db::WorkArea& poz = area("pozycje");
    db::WorkArea& stan = area("stan_mag");
    select(poz);
    Value lot_date = op == "3" || op == "4" ? V("_data_dok") : Value();
    stock::AktStTowArgs a;
    a.cBaza = "TYMCZAS";
    a._data_fifo = &lot_date;
    if (!stock::akt_st_tow(T("_typ"), a)) return "Blad aktualizacji stanow magazynowych";
    select(poz);
    if (!stock::rek2tran("POZYCJE", stock::kOpAppend))
        return "Nieutworzona baza transakcyjna pozycji";
    db::WorkArea& jp = area("TRANPOZ");
    const std::string material = db::field_text(tym, "material");
    const double magazyn = db::field_num(tym, "magazyn");
    const double ilosc = db::field_num(tym, "ilosc");
    const double cena = db::field_num(tym, "cena");
    const std::string nr = platform::str(ile_, 5);
    put(jp, "data_dok", V("_data_dok"));
    put(jp, "przeds", V("p_przds"));
    put(jp, "zaklad", V("p_zkld"));
    put(jp, "odnosnik", V("_odnosnik"));
    put(jp, "magazyn", Value(magazyn, 3, 0));
    put(jp, "material", Value(material));
    put(jp, "ilosc", Value(ilosc));
    put(jp, "il_analit", Value(ilosc));
    put(jp, "cena", Value(cena));
    put(jp, "bonifik_p", db::field_value(tym, "bonifik_p"));
    put(jp, "nr_poz_gl", Value(nr));
    // The document's value is its lines' values, each the file's (not the price kept to the
    // grosz times the quantity).
    set("_global_wart", Value(N("_global_wart") + R2(db::field_num(tym, "wartosc_p"))));
    double cena_sp = 0;
    std::string vat_wew;
    {
        db::KeepArea keep(&stan, db::KeepArea::kOrder | db::KeepArea::kSelection);
        stan.set_order(kOrderLot);
        if (!stan.seek(
                Value(platform::text::_pl(branch_key() + "11" + material + platform::str(0, 13, 2) +
                                          platform::str(magazyn, 3)))))
            return "Brak towaru: " + platform::alltrim(material) + " o cenie: " +
                   platform::alltrim(platform::str(stock::stanmag_cena(cena), 13, 2)) +
                   " w mag: " + platform::alltrim(platform::str(magazyn, 3));
        select(stan);
        const bool brutta = db::field_value(area("TRANNAGL"), "od_brutta").as_log();
        cena_sp = documents::csp_obl(documents::csp_zbaz(Value(platform::str(N("sp_cena_sp"), 1))),
                                     Value(brutta ? "b" : "n"), Value(true),
                                     db::field_value(stan, "czy_brut"));
        vat_wew = db::field_text(stan, "vat_symbol");
    }
    select(poz);
    // The price of the parameter's number, made gross, may outgrow the line's field: the save
    // gives up with its goods named, before the line is put.
    if (!sale_price_fits(cena_sp)) return sale_price_refused(material);
    put(jp, "cena_sp", Value(cena_sp));
    if (L("p_vat")) put(jp, "kw_podatku", db::field_value(tym, "kw_podatku"));
    put(jp, "old_cw", Value(0));
    put(jp, "nr_poz", Value(nr));
    const std::string vat = op == "4" ? db::field_text(tym, "vat_symbol") : vat_wew;
    put(jp, "vat_symbol", Value(vat));
    put(jp, "old_vat", Value(vat));
    for (const char* f : {"odl_vat", "grupa", "wartosc_p", "nr_pow", "kol_ks"})
        put(jp, f, db::field_value(tym, f));
    return {};
}

}  // namespace

void fi_wysw_sumy() {
    db::WorkArea& tym = area("tymczas");
    const uint32_t rec = tym.recno();
    if (!exists_as("_o_p_vat", 'C')) set("_o_p_vat", Value(L("p_vat") ? "1" : "0"));
    if (T("operacja") != "4") {
        tym.go_to(rec);
        return;
    }
    const std::string mode = T("_o_p_vat");
    double kw = 0, dodaj = 0;
    if (mode == "1") {
        RateSums deductible, other;
        for (tym.go_top(); !tym.eof(); tym.skip()) {
            const std::string odl = db::field_text(tym, "odl_vat");
            const std::string symbol = db::field_text(tym, "vat_symbol");
            const double net = db::field_num(tym, "wartosc_p");
            if (odl != "N" && odl != "Z")
                deductible.add(symbol, net);
            else if (odl == "N")
                other.add(symbol, net);
        }
        kw = deductible.vat();
        dodaj = other.vat();
    } else if (mode == "2") {
        for (tym.go_top(); !tym.eof(); tym.skip()) {
            const double v = db::field_num(tym, "kw_podatku");
            (db::field_text(tym, "odl_vat") == "N" ? dodaj : kw) += v;
        }
        kw = R2(kw);
        dodaj = R2(dodaj);
    }
    set("_kw_podatku", Value(kw));
    set("dodaj_p", Value(dodaj));
    tym.go_to(rec);
}

bool fi_zap_obr(bool& lBylZapis, bool, std::string& opisbledu) {
    lBylZapis = false;
    auto fail = [&](const std::string& text) {
        opisbledu = fimp_opis(false, text);
        return false;
    };
    if (!stock::zaloz_trans(Value(false))) return fail("Nie zalozone bazy transakcyjne");
    set("_odnosnik", Value(documents::daj_new_odn()));
    set("czy_new", Value(true));
    // The number checked again under the locks. Unattended: a number another station took
    // since the header moves on to the next free one; a window here would hold every master's
    // lock until an operator answered it.
    sales::spr_n(false, Value(false), Value(), Value(true));
    warehouse::default_book_column();
    select(area("naglowek"));
    bool juz_jest = false;
    if (!stock::nagl2tran(stock::kOpAppend, T("_odnosnik"), juz_jest))
        return fail("Nie utworzona glowna baza transakcyjna");
    header_fields();
    db::WorkArea& tym = area("tymczas");
    {
        db::KeepArea keep(&tym, db::KeepArea::kOrder);
        tym.set_order(0);
        int ile_ = 0;
        for (tym.go_top(); !tym.eof() && ile_ < kLineLimit; tym.skip()) {
            select(tym);
            if (platform::alltrim(db::field_text(tym, "material")).empty()) continue;
            if (L("czy_pomijac_z") && db::field_num(tym, "ilosc") == 0) continue;
            const std::string fault = write_line(ile_ + 1);
            if (!fault.empty()) return fail(fault);
            ++ile_;
        }
    }
    select(area("naglowek"));
    put(area("TRANNAGL"), "wartosc", Value(N("_global_wart")));
    stock::reserve_new_records();
    // The document's report field goes to disk before the mark that makes the document.
    if (!write_pending_report()) return fail("Blad zapisu raportu importu");
    if (!stock::zazn_wyk(stock::kStageComplete))
        return fail("Transakcja przerwana w trakcie zapisu");
    lBylZapis = stock::wpisz_trans(V("p_przds"), Value(false), Value(true));
    if (!lBylZapis) {
        stock::replay_interrupted_note();
        return fail("Transakcja przerwana w trakcie zapisu");
    }
    opisbledu = fimp_opis(true, saved_document_text());
    return true;
}

bool fi_zap_dan(bool czy_kontynu, bool czy_pomijac_z, std::string& opisbledu) {
    platform::memvar::PrivateScope scope;
    scope.declare("czy_kontynu", Value(czy_kontynu));
    scope.declare("czy_pomijac_z", Value(czy_pomijac_z));
    scope.declare("ord_stmg", Value());
    scope.declare("czy_new", Value(false));
    scope.declare("_global_wart", Value(0));
    scope.declare("czy_magazyn", Value(true));
    const Value* dodaj = platform::memvar::find("dodaj_p");
    scope.declare("dodaj_p", Value(dodaj && dodaj->is_num() ? dodaj->num() : 0.0));
    db::WorkArea& dok = area("dokument");
    {
        db::AreaGuard g(dok.number());
        dok.set_order(1);
        dok.seek(Value(branch_key() + T("_dokument")));
    }
    const bool packaging = L("sp_kntopak") && !L("sp_ceny") && T("operacja") == "4";
    bool byl_zapis = false;
    {
        SaveLocks locks;
        if (!locks.take(packaging) || !stock::old_trans(V("p_przds"), Value(false))) return false;
        try {
            fi_zap_obr(byl_zapis, false, opisbledu);
        } catch (...) {
            // The journal of this save: an incomplete one is removed, a complete one stays
            // for the recovery; the locks go with the scope.
            const bool complete =
                db::areas().find("TRANNAGL") && stock::pokaz_wyk() >= stock::kStageComplete;
            stock::zamk_all1(Value(!complete), Value(true), Value(false), Value(""), Value(),
                             Value(packaging));
            throw;
        }
        const bool complete =
            db::areas().find("TRANNAGL") && stock::pokaz_wyk() >= stock::kStageComplete;
        stock::zamk_all1(Value(!byl_zapis && !complete), Value(true), Value(false), Value(""),
                         Value(), Value(packaging));
        locks.release();
    }
    db::_close_only("CEN_TOW");
    db::_close_only("CENNIK");
    select(area("naglowek"));
    platform::fs::raport(6003, event_text());
    return true;
}

}  // namespace exchange
