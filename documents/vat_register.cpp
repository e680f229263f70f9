#include "documents/vat_register.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "documents/vat_months.h"
#include "documents/vat_oss.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"

using namespace platform;

namespace documents {
namespace {

constexpr double kAmountLimit = 99999999999.99;

// The posting undo log the current transfer writes into (the local stand-ins join it).
suite::PostingUndo* g_undo = nullptr;

int field_len(db::WorkArea& w, const char* name, int fallback) {
    int i = w.field_index(name);
    return i < 0 ? fallback : static_cast<int>(w.table().fields()[i].length);
}

Value amount(double d) {
    return Value(d, 15, 2);
}

bool is_set_date(const Value& v) {
    return v.is_date();
}

void year_month(const Value& d, int& y, int& m) {
    int day = 0;
    y = m = 0;
    if (d.is_date()) split_date(d.date(), y, m, day);
}

double rate_col(int pos, int col) {
    return suite::getsetptu_get(Value(pos), col).value_or(0);
}

// The currency amounts of a foreign-currency document: the rate-sum table is used as the
// scratch table and given back holding the PLN sums.
template <typename AddItem>
Value currency_table(const std::string& ref, AddItem add_item) {
    Value copy = suite::allnettovat_get();
    suite::getsetptu_set(Value("ALL"), 1, 0);
    suite::getsetptu_set(Value("ALL"), 2, 0);
    try {
        db::SavedAreas saved;
        if (saved.save("pozycje", 1)) {
            db::WorkArea* poz = db::areas().find("pozycje");
            const std::string key = suite::branch_key() + ref;
            poz->seek(Value(key + padl("1", 5)), true);
            while (!poz->eof() && db::record_field(*poz, "odnosnik").as_str() == ref &&
                   db::record_field(*poz, "zaklad").as_str() == suite::zaklad() &&
                   db::record_field(*poz, "przeds").as_str() == suite::przeds()) {
                add_item(*poz);
                poz->skip(1);
            }
        }
    } catch (...) {
        suite::allnettovat_set(copy);
        throw;
    }
    Value cur = suite::allnettovat_get();
    suite::allnettovat_set(copy);
    return cur;
}

void add_to_rate(const Value& symbol, int col, double x) {
    double now = suite::getsetptu_get(symbol, col).value_or(0);
    suite::getsetptu_set(symbol, col, e_round(now + x, 2));
}

bool foreign_currency() {
    const Value* w = memvar::find("_waluta");
    if (!w || !w->is_char()) return false;
    const std::string c = w->str();
    return !alltrim(c).empty() && !contains(c, "PLN,PLZ");
}

bool czy_mozna(const Value& data_obow) {
    int y = 0, m = 0;
    year_month(data_obow, y, m);
    return suite::czy_mozna(y, m, true);
}

// The checks every transfer makes before it writes: no amount beyond the register's range (the
// refusal in the wording of the register asked for), the tax month still open, and a document
// moved out of a closed VAT month only with the operator's consent.
bool transfer_allowed(bool over_limit, bool lower_case, const Value& data_obow,
                      const Value& odnosnik, const Value& old_d_dok) {
    if (over_limit) {
        tk::kom3(lower_case
                     ? Value::array({Value("przekroczenie zakresu kwot."),
                                     Value("przesl`anie danych do vat-u nie jest mox`liwe !")})
                     : Value::array({Value("Przekroczenie zakresu kwot."),
                                     Value("Przesl`anie danych do VAT-u nie jest mox`liwe !")}),
                 0, 0, 3);
        return false;
    }
    if (!czy_mozna(data_obow)) return false;
    return !(memvar::log("sp_vv_zamk") && is_set_date(old_d_dok) &&
             !ok_vv_zamk(odnosnik, old_d_dok));
}

// The rows of a reference in a table of register amounts (VAT_WAL, OSS_VAT), opened for the
// transfer when needed and watched by the transfer's undo log, so that a failure puts them back.
void watch_rows(const char* table, const char* alias, const std::string& ref) {
    if (g_undo && !db::areas().find(alias)) db::_open_set(table);
    if (db::WorkArea* w = db::areas().find(alias); w && g_undo) {
        const std::string key = suite::branch_key() + padr(ref, 6);
        w->set_order(1);
        g_undo->watch(*w, key, {"przeds", "zaklad", "odnosnik"});
    }
}

// The entry's per-rate amounts, and for a one-stop-shop document its OSS amounts.
void array2vat(const std::string& ref, const Value& oss) {
    if (oss.is_array()) watch_rows("OSS_VAT", "oss_vat", ref);
    // A register without the OSS table (or the currency table below) takes the entry without
    // those rows; an open table that refuses them fails the transfer.
    if (!suite::array2vat(oss.is_array() ? oss : Value()) &&
        (!oss.is_array() || db::areas().find("oss_vat")))
        throw RuntimeError("VAT", "the entry's amounts could not be written");
}

void array2wal(const std::string& ref, const Value& table) {
    watch_rows("VAT_WAL", "vat_wal", ref);
    if (!suite::array2wal(ref, table) && db::areas().find("vat_wal"))
        throw RuntimeError("VAT", "the entry's currency amounts could not be written");
}

Value explanation(const std::vector<std::string>& texts) {
    Array lines;
    for (const std::string& t : texts) lines.push_back(Value(padr(text::_p(t), 56)));
    return Value::array(std::move(lines));
}

// The beginning of the register's order 2 for a register and the month of a date: enterprise,
// branch, register kind and number, year and month.
std::string month_key(db::WorkArea& vat, const Value& rodz_ewid, const Value& nr_ewid,
                      const Value& data) {
    return suite::branch_key() + padr(rodz_ewid.as_str(), field_len(vat, "rodz_ewid", 2)) +
           padr(nr_ewid.as_str(), field_len(vat, "nr_ewid", 3)) +
           left(data.is_date() ? dtos(data.date()) : space(8), 6);
}

// The same of the current entry, its month taken from the date the order takes for its kind.
std::string entry_month_key(db::WorkArea& vat) {
    const Value rodz = db::record_field(vat, "rodz_ewid");
    const bool by_sale = std::string("ZV|IM|WN|IU|DP|KZ").find(rodz.as_str()) != std::string::npos;
    return month_key(vat, rodz, db::record_field(vat, "nr_ewid"),
                     db::record_field(vat, by_sale ? "data_wp_sp" : "data_wyst"));
}

// Takes the register's file lock and, under it, the next position of the register and month
// (ADD_POZYC); then finds the document's entry, or appends a blank one. The lock is held until
// the entry is written (write_entry) or given up, so that two stations never give one position
// of a register and month twice. The register is selected. False, with every lock of the
// register released, when the lock or the append is refused; found tells which entry it is.
bool take_entry(db::WorkArea& vat, suite::PostingUndo& undo, const Value& rodz_ewid,
                const Value& nr_ewid, const Value& data, const std::string& ref, int& pozycja,
                bool& found) {
    found = false;
    if (!db::_file_lock()) return false;
    found = vat.seek(Value(suite::branch_key() + ref));
    pozycja = add_pozyc(rodz_ewid, nr_ewid, data);
    // An entry transferred again moves to the end of its month; one that stands there already
    // (the document posted again after a loss of power took its mark but left its entry) keeps
    // its position, which a move after itself would leave empty.
    if (found && entry_month_key(vat) == month_key(vat, rodz_ewid, nr_ewid, data) &&
        static_cast<int>(db::record_field(vat, "pozycja").as_num()) == pozycja - 1)
        --pozycja;
    if (found) {
        undo.before_change(vat);
        return true;
    }
    // The append is noted before it is made: a process killed inside it (the record written,
    // its keys not all) leaves the blank record to the next start's undo.
    undo.before_append(vat);
    if (db::_appe_blan(false)) {
        undo.appended(vat);
        return true;
    }
    db::_db_unlock(0);
    return false;
}

// A write that failed part-way: everything put back, the operator told.
void report_failure(const std::exception& e) {
    tk::kom3(Value::array({Value("Przesl`anie danych do VAT-u nie jest mox`liwe !"),
                           Value(tk::failure_text(e))}),
             0, 0, 3);
}

// A write that failed part-way: every record put back, the locks released, the caller's area
// selected again and the operator told.
void give_up(suite::PostingUndo& undo, db::WorkArea& vat, int saved_area, const std::exception& e) {
    try {
        undo.rollback();
    } catch (...) {
        // What could not be put back is overwritten by the next transfer of the document.
    }
    db::areas().select_area(vat.number());
    db::_db_unlock(0);
    db::areas().select_area(saved_area);
    report_failure(e);
}

// Gives back, when it ends, the record locks of the sums table SUMY_VAT taken while it lived
// (those the station held before stay).
class PeriodLocks {
  public:
    PeriodLocks() {
        if (db::WorkArea* w = db::areas().find("sumy_vat")) held_ = w->table().locked_records();
    }
    PeriodLocks(const PeriodLocks&) = delete;
    PeriodLocks& operator=(const PeriodLocks&) = delete;
    ~PeriodLocks() {
        db::WorkArea* w = db::areas().find("sumy_vat");
        if (!w) return;
        for (uint32_t r : w->table().locked_records())
            if (std::find(held_.begin(), held_.end(), r) == held_.end())
                w->table().unlock_record(r);
    }

  private:
    std::vector<uint32_t> held_;
};

// The entry's identity, the first fields of every transfer.
void put_identity(db::WorkArea& vat, const Value& nr_ewid, const Value& rodz_ewid,
                  const Value& odnosnik, int pozycja) {
    db::put_field(vat, "przeds", Value(suite::przeds()));
    db::put_field(vat, "zaklad", Value(suite::zaklad()));
    db::put_field(vat, "nr_ewid", nr_ewid);
    db::put_field(vat, "rodz_ewid", rodz_ewid);
    db::put_field(vat, "odnosnik", odnosnik);
    db::put_field(vat, "pozycja", Value(pozycja));
}

// Writes the locked entry and what belongs to it (write), then commits; a failure anywhere puts
// every record back. The register's locks are released and the caller's area selected again.
bool write_entry(db::WorkArea& vat, suite::PostingUndo& undo, int saved_area,
                 const std::function<void()>& write) {
    try {
        g_undo = &undo;
        write();
        undo.commit();
        g_undo = nullptr;
    } catch (const std::exception& e) {
        g_undo = nullptr;
        give_up(undo, vat, saved_area, e);
        return false;
    }
    db::areas().select_area(vat.number());
    db::_db_unlock(0);
    db::areas().select_area(saved_area);
    return true;
}

}  // namespace

int add_pozyc(const Value& rodz_ewid, const Value& nr_ewid, const Value& data) {
    db::WorkArea* vat = db::areas().find("vat");
    if (!vat) return 1;
    db::AreaGuard g(vat->number());
    db::KeepArea keep(vat, db::KeepArea::kOrderRecord);
    vat->set_order(2);
    const std::string key = month_key(*vat, rodz_ewid, nr_ewid, data);
    double last = 0;
    if (vat->seek(Value(key), false, true)) last = db::record_field(*vat, "pozycja").as_num();
    return static_cast<int>(last) + 1;
}

bool stawkidovat(const SalesTransfer& t) {
    static const char* const kStatus[2] = {
        "Dostawa towaro`w oraz s`wiad. usl`ug - nabywca podatnikiem (z VAT-27)",
        "Dostawa towaro`w oraz s`wiad. usl`ug - nabywca podatn. (bez VAT-27)"};
    std::vector<std::string> menu_rows = {padc(text::_p(kStatus[0]), 66),
                                          padc(text::_p(kStatus[1]), 66)};
    memvar::PrivateScope scope;
    Value nag_kontr, nag_dok;
    if (db::WorkArea* nag = db::areas().find("naglowek")) {
        nag_kontr = db::record_field(*nag, "kontrahent");
        nag_dok = db::record_field(*nag, "dokument");
    }
    const std::string os = os_panstwo(nag_kontr, nag_dok);
    scope.declare("os_panstwo", Value(os));
    const bool oss = !alltrim(os).empty();

    const std::string rodz = t.rodz_ewid.as_str(), nr = t.nr_ewid.as_str();
    const std::string ref = t.odnosnik.as_str();
    const Value id_kurs = t.id_kurs.is_char() ? t.id_kurs : Value("");
    const double kurs_walut = t.kurs_walut.as_num(0), info_ue = t.info_ue.as_num(0);
    double stat = t.stat_dok.as_num(0);
    const double skad = t.skad.as_num(0);
    const Value odn_lustrz = t.odn_lustrz.is_char() ? t.odn_lustrz : Value("");

    if (rodz == "RN" || alltrim(rodz).empty() || alltrim(nr).empty()) return false;
    const int n = suite::lstawek();
    bool any = false;
    for (int i = 1; i <= n && !any; ++i) any = rate_col(i, 1) != 0 || rate_col(i, 2) != 0;
    if (!any) return false;
    bool over = false;
    for (int i = 1; i <= n && !over; ++i)
        over = rate_col(i, 1) > kAmountLimit || rate_col(i, 2) > kAmountLimit;
    if (!transfer_allowed(over, false, t.data_obow, t.odnosnik, t.old_d_dok)) return false;

    const double vatnapn = memvar::num("sp_vatnapn", 1);
    auto not_taxed = [] {
        return suite::getsetptu_get(Value("K"), 1).value_or(0) != 0 ||
               suite::getsetptu_get(Value("P"), 1).value_or(0) != 0;
    };
    if (vatnapn > 1 && stat != 9 && rodz == "DN" && (skad == 3 || (skad == 1 && not_taxed()))) {
        if (vatnapn == 3) {
            stat = 9;
        } else {
            Value lines = explanation(
                {skad == 3 ? "Dokument lustrzany dla ewidencji: \"Nabywca podatnikiem\","
                           : "Dokument sprzedax`y dla ewidencji: \"Nabywca podatnikiem\",",
                 "zawiera kwoty w stawkach:", "   \"Nie podlegaja`ca opodatkowaniu\".", "",
                 "Kwoty moga` byc` zapisane do pozycji VAT-7:",
                 "   \"Dostawa towaro`w oraz s`wiadczenie usl`ug, dla kto`rych",
                 "    podatnikiem jest nabywca\"."});
            lines.arr()[3] = Value("");
            stat = tk::decyzja(true, Value("Dodac` kwoty do tej pozycji?"), 0, 0, lines) ? 9 : 0;
        }
    }

    const int saved_area = db::areas().current_area();
    Value cur = Value::array();
    if (foreign_currency() && !oss && t.cur_stawki.is_array())
        cur = t.cur_stawki;
    else if (foreign_currency() && !oss)
        cur = currency_table(ref, [](db::WorkArea& poz) {
            const Value sym = db::record_field(poz, "vat_symbol");
            const double net = db::record_field(poz, "wwartosc_p").as_num(),
                         vat = db::record_field(poz, "wkw_podatk").as_num();
            if (net != 0) add_to_rate(sym, 1, net);
            if (vat != 0) add_to_rate(sym, 2, vat);
        });

    db::WorkArea* vat = db::areas().find("vat");
    if (!vat) return false;
    db::areas().select_area(vat->number());
    vat->set_order(1);
    // The status menu comes before the register is locked, so that no station waits on the
    // operator's answer; the entry's stored status only preselects an item.
    if (skad == 1 && rodz == "DN" && vatnapn == 2 && stat == 9 && not_taxed()) {
        const bool stored = vat->seek(Value(suite::branch_key() + ref));
        const int preselect = stored && db::record_field(*vat, "status_dok").as_num() == 10 ? 2 : 1;
        tk::MenuOptions o;
        o.top = 10;
        o.left = 0;
        o.current = preselect;
        o.title = "Status dokumentu dla dostawy - nabywca podatnikiem";
        int choice = tk::menu(menu_rows, o);
        stat = choice == 1 ? 9 : choice == 2 ? 10 : 8 + preselect;
    }
    int pozycja = 0;
    bool found = false;
    suite::posting_point("vat:begin");
    // The lock the split-payment mark takes on its period's sums record is given back with the
    // register's, whichever way the transfer ends (after a failure, once the record is put back).
    PeriodLocks period_locks;
    suite::PostingUndo undo;
    if (!take_entry(*vat, undo, t.rodz_ewid, t.nr_ewid, t.data, ref, pozycja, found)) return false;

    return write_entry(*vat, undo, saved_area, [&] {
        put_identity(*vat, t.nr_ewid, t.rodz_ewid, t.odnosnik, pozycja);
        db::put_field(*vat, "nr_dowodu", t.nr_dowodu.is_char() ? t.nr_dowodu : Value(""));
        db::put_field(*vat, "data_wyst", t.data.is_date() ? t.data : Value(Date{}));
        db::put_field(*vat, "data_wp_sp", t.data_sprz.is_date() ? t.data_sprz : Value(Date{}));
        db::put_field(*vat, "data_obow", t.data_obow.is_date() ? t.data_obow : Value(Date{}));
        db::put_field(*vat, "uwagi",
                      t.uwagi.is_char() ? t.uwagi : Value(space(field_len(*vat, "uwagi", 40))));
        db::put_field(*vat, "id_kurs", id_kurs);
        db::put_field(*vat, "kurs_walut", Value(kurs_walut));
        db::put_field(*vat, "status_ue", Value(info_ue));
        db::put_field(*vat, "status_dok", Value(stat));
        db::put_field(*vat, "oper_ed", Value(memvar::text("pikoperator")));
        db::put_field(*vat, "odnwewn", odn_lustrz);
        vat->table().flush_record();
        suite::posting_point("vat:entry");
        const Value* podz = memvar::find("_podz_plat");
        if (memvar::log("_wrk_vat") && podz && podz->is_log() && podz->log()) {
            splpay2vat(t.odnosnik, false, &undo);
            db::areas().select_area(vat->number());
        }
        const Value* oss_arr = memvar::find("os_dost_usl");
        array2vat(ref, oss && oss_arr && oss_arr->is_array() ? *oss_arr : Value());
        vat->table().flush_record();
        suite::posting_point("vat:amounts");
        if (!oss) array2wal(ref, cur);
        suite::posting_point("vat:currency");
    });
}

bool odliczdovat(const PurchaseTransfer& t, Value& stat_dok) {
    stat_dok = Value(0);
    const std::string rodz = t.rodz_ewid.as_str(), nr = t.nr_ewid.as_str();
    const std::string ref = t.odnosnik.as_str();
    const Value odn_lustrz = t.odn_lustrz.is_char() ? t.odn_lustrz : Value("");
    if (alltrim(rodz).empty() || alltrim(nr).empty()) return false;
    bool any = false;
    for (const Value& k : t.kwoty) any = any || k.as_num() != 0;
    if (!any) return false;
    bool over = false;
    for (const Value& k : t.kwoty) over = over || k.as_num() > kAmountLimit;
    if (!transfer_allowed(over, true, t.data_obow, t.odnosnik, t.old_d_dok)) return false;
    const double vatnapn = memvar::num("sp_vatnapn", 1);
    if (vatnapn > 1 && rodz == "DP" && !alltrim(odn_lustrz.str()).empty()) {
        if (vatnapn == 3) {
            stat_dok = Value(9);
        } else {
            Value lines =
                explanation({"Dokument lustrzany dla ewidencji: \"Nabywca podatnikiem\"",
                             "Kwoty z dokumentu moga` byc` zapisane do pozycji VAT-7:",
                             "   \"Dostawa towaro`w oraz s`wiadczenie usl`ug, dla kto`rych",
                             "    podatnikiem jest nabywca\"."});
            if (tk::decyzja(true, Value("Dodac` kwoty do tej pozycji?"), 0, 0, lines))
                stat_dok = Value(9);
        }
    }

    const int saved_area = db::areas().current_area();
    Value cur = Value::array();
    if (foreign_currency())
        cur = currency_table(ref, [](db::WorkArea& poz) {
            const Value sym = db::record_field(poz, "vat_symbol");
            const double wcena = db::record_field(poz, "wcena").as_num();
            if (wcena == 0) return;
            const double value = e_round(wcena * db::record_field(poz, "ilosc").as_num(), 2);
            add_to_rate(sym, 1, value);
            add_to_rate(sym, 2, e_round(value * suite::getprocptu(sym) / 100, 2));
        });

    Value nr_obcego;
    if (db::WorkArea* nag = db::areas().find("naglowek"))
        nr_obcego = db::record_field(*nag, "nr_obcego");
    db::WorkArea* vat = db::areas().find("vat");
    if (!vat) return false;
    db::areas().select_area(vat->number());
    vat->set_order(1);
    int pozycja = 0;
    bool found = false;
    suite::posting_point("vat:begin");
    suite::PostingUndo undo;
    if (!take_entry(*vat, undo, t.rodz_ewid, t.nr_ewid, t.data, ref, pozycja, found)) return false;

    static const char* const kFields[11] = {"netto_bezp", "vat_bezp", "netto_rozl", "vat_rozl",
                                            "netto_nptr", "vat_nptr", "netto_nppa", "vat_nppa",
                                            "netto_npps", "vat_npps", "netto_zwol"};
    return write_entry(*vat, undo, saved_area, [&] {
        put_identity(*vat, t.nr_ewid, t.rodz_ewid, t.odnosnik, pozycja);
        for (int i = 0; i < 11; ++i) db::put_field(*vat, kFields[i], amount(t.kwoty[i].as_num()));
        db::put_field(*vat, "nr_dowodu", nr_obcego.is_char() ? nr_obcego : Value(""));
        db::put_field(*vat, "data_wyst", t.data_wyst.is_date() ? t.data_wyst : Value(Date{}));
        db::put_field(*vat, "data_wp_sp", t.data.is_date() ? t.data : Value(Date{}));
        db::put_field(*vat, "data_obow", t.data_obow.is_date() ? t.data_obow : Value(Date{}));
        db::put_field(*vat, "uwagi",
                      t.uwagi.is_char() ? t.uwagi : Value(space(field_len(*vat, "uwagi", 40))));
        db::put_field(*vat, "status_dok", Value(stat_dok.as_num()));
        db::put_field(*vat, "odnwewn", odn_lustrz);
        db::put_field(*vat, "oper_ed", Value(memvar::text("pikoperator")));
        vat->table().flush_record();
        suite::posting_point("vat:entry");
        array2vat(ref, Value());
        vat->table().flush_record();
        suite::posting_point("vat:amounts");
        array2wal(ref, cur);
        suite::posting_point("vat:currency");
    });
}

namespace {

SalesTransfer sales_args(expr::Args& a) {
    SalesTransfer t;
    Value* f[] = {&t.nr_ewid,   &t.rodz_ewid, &t.odnosnik, &t.data,       &t.data_sprz,
                  &t.data_obow, &t.nr_dowodu, &t.uwagi,    &t.id_kurs,    &t.kurs_walut,
                  &t.info_ue,   &t.stat_dok,  &t.skad,     &t.odn_lustrz, &t.old_d_dok};
    for (size_t i = 0; i < 15; ++i) *f[i] = a[i];
    return t;
}

const expr::Registrar reg_stawkidovat("STAWKIDOVAT", [](expr::Args& a) -> Value {
    return Value(stawkidovat(sales_args(a)));
});

const expr::Registrar reg_odliczdovat("ODLICZDOVAT", [](expr::Args& a) -> Value {
    PurchaseTransfer t;
    Value* f[] = {&t.nr_ewid,   &t.rodz_ewid, &t.odnosnik,  &t.data,
                  &t.data_wyst, &t.data_obow, &t.nr_dowodu, &t.uwagi};
    for (size_t i = 0; i < 8; ++i) *f[i] = a[i];
    for (size_t i = 0; i < 11; ++i) t.kwoty[i] = a[8 + i];
    t.odn_lustrz = a[19];
    t.old_d_dok = a[21];
    Value stat;
    bool ok = odliczdovat(t, stat);
    a[20] = stat;
    return Value(ok);
});

const expr::Registrar reg_add_pozyc("ADD_POZYC", [](expr::Args& a) -> Value {
    return Value(add_pozyc(a[0], a[1], a[2]));
});

}  // namespace

}  // namespace documents
