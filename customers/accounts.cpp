// The customer's finance accounts: the chart of accounts of the working year opened on a
// customer's settlement account (K_PL_KONT), the list of the current customer's settlement
// accounts (POKAZ_KONTA), and the settlements key K_ROZRACH, which does nothing.
//
// Both account routines open the finance-accounting data for the enterprise and the branch
// (p_wsp standing in for p_zkld while they run, when it is set) unless the running module is
// finance-accounting itself, and give p_zkld, the tables they opened and the caller's work area
// back on every path.
#include <vector>

#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sp = platform::suite;

namespace {

// The finance-accounting data for the time of a scope.
class AccountingData {
  public:
    // Whether the scope does anything is settled here once and kept in active_, so the destructor
    // undoes exactly what was done even if pikconfig changes in between.
    AccountingData() : active_(memvar::text("pikconfig") != "FK") {
        if (!active_) return;
        wsp_ = alltrim(memvar::text("p_wsp"));
        if (!wsp_.empty()) {
            // The old p_zkld is kept as a Value, not as text, so it goes back with the type it
            // had. With p_wsp blank, p_zkld is neither kept nor touched.
            kept_ = memvar::value("p_zkld");
            memvar::assign("p_zkld", Value(wsp_));
        }
        sp::ini_fk(suite::przeds(), memvar::text("p_zkld"));
    }
    // p_zkld gets its old value before fk_release runs, the reverse of the constructor, where it
    // is replaced before ini_fk reads it.
    ~AccountingData() {
        if (!active_) return;
        if (!wsp_.empty()) memvar::assign("p_zkld", kept_);
        sp::fk_release();
    }
    // A copy would put p_zkld back and call fk_release a second time.
    AccountingData(const AccountingData&) = delete;
    AccountingData& operator=(const AccountingData&) = delete;

  private:
    bool active_;
    std::string wsp_;
    Value kept_;
};

// The year of pik_data when that variable exists and holds a date, otherwise of today. dtos gives
// year, month, day without separators: 15 March 2024 becomes "20240315", cut to "2024".
std::string working_year() {
    const Value* d = memvar::find("pik_data");
    const Date date = d && d->is_date() ? d->date() : today();
    return dtos(date).substr(0, 4);
}

// The same choice AccountingData makes for p_zkld, so a key comes out the same whether it is built
// before the scope begins or inside it.
std::string branch() {
    const std::string wsp = alltrim(memvar::text("p_wsp"));
    return wsp.empty() ? memvar::text("p_zkld") : wsp;
}

// The settlement key of a customer in order 11 of FK_KONTA.
std::string settlement_key(const std::string& kontrahent) {
    // Enterprise "1", branch "2", year 2024 and customer "000123" give "122024T000123", which _pl
    // then converts.
    return text::_pl(suite::przeds() + branch() + working_year() + "T" + kontrahent);
}

// Six blanks stand for no customer, when kontrahe is not open or is at its end.
std::string current_customer() {
    db::WorkArea* k = db::areas().find("kontrahe");
    return k && !k->eof() ? db::field_text(*k, "kontrahent") : std::string(6, ' ');
}

}  // namespace

// The account shown depends on which arguments are blank: both blank looks up the current
// customer's settlement account, only konto blank hands nr_kont_fk on, and a given konto wins over
// nr_kont_fk.
void k_pl_kont(const std::string& nr_kont_fk, const std::string& konto) {
    const std::string customer = current_customer();
    const std::string key = settlement_key(customer);
    // Declared before data, so it is destroyed after it: the caller's area comes back last, once
    // the tables are closed and p_zkld is restored.
    db::KeepArea keep(db::areas().current(), db::KeepArea::kAll);
    AccountingData data;
    const char* tables[] = {"FK_STAT", "FK_KONTA", "FK_OBR"};
    // Only tables opened here are listed; one the caller already had open is skipped and stays
    // open at the end.
    std::vector<const char*> opened;
    bool all_open = true;
    {
        Value note;
        for (const char* t : tables) {
            if (db::_test_open(t)) continue;
            // The message appears with the first table that really has to be opened; a nil note
            // means none was shown and there is none to take down.
            if (note.is_nil()) note = tk::kom4(Value("przygotowanie danych ..."));
            if (!db::_open_set(t, "S")) {
                // The first failure ends the opening and no account is shown, but the tables
                // opened before it are still closed below.
                all_open = false;
                break;
            }
            opened.push_back(t);
        }
        if (!note.is_nil()) tk::zwin(note);
    }
    if (all_open) {
        db::WorkArea& fk = *db::areas().find("fk_konta");
        db::areas().select_area(fk.number());
        std::string account = konto;
        if (alltrim(nr_kont_fk).empty() && alltrim(konto).empty()) {
            // The search moves the record and changes the order, so both are put back before
            // pl_kont runs on this table.
            db::KeepArea at(&fk, db::KeepArea::kOrderRecord);
            fk.set_order(11);
            // When the key is not found, account keeps the blank konto and pl_kont is called with
            // that.
            if (fk.seek(Value(key))) account = db::field_text(fk, "konto");
            at.restore();
            sp::pl_kont(working_year(), account, true, "*");
        } else if (!alltrim(nr_kont_fk).empty() && alltrim(konto).empty()) {
            sp::pl_kont(working_year(), konto, true, "*", nr_kont_fk);
        } else {
            sp::pl_kont(working_year(), konto, true, "*");
        }
    }
    // Closes in the reverse of the opening order. If FK_KONTA was already open, opened holds
    // FK_STAT and FK_OBR, and FK_OBR is closed first. The names are compared as strings because
    // equal literals need not share an address.
    for (const char* t : {"FK_OBR", "FK_KONTA", "FK_STAT"})
        for (const char* o : opened)
            if (std::string(o) == t) db::_close_only(t);
}

void pokaz_konta() {
    const std::string year = working_year();
    const int entry_area = db::areas().current_area();
    // Decides whether the table is closed at the end or left open for the caller.
    const bool was_open = db::_test_open("FK_KONTA");
    const std::string customer = current_customer();
    db::WorkArea* k = db::areas().find("kontrahe");
    const std::string skrot = k && !k->eof() ? db::field_text(*k, "skrot") : std::string();
    const std::string nazwa = k && !k->eof() ? db::field_text(*k, "nazwa") : std::string();
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    if (!was_open && !db::_open_set("FK_KONTA", "S")) {
        tk::zwin(note);
        db::areas().select_area(entry_area);
        return;
    }
    AccountingData data;
    tk::zwin(note);
    db::WorkArea& fk = *db::areas().find("fk_konta");
    db::areas().select_area(fk.number());
    bool confirmed = false, found = false;
    std::string chosen;
    {
        // Ends with this block, so order, record and scopes are restored while the table is still
        // open.
        db::KeepArea keep(&fk, db::KeepArea::kOrderRecord | db::KeepArea::kScopes);
        fk.set_order(11);
        const std::string key = settlement_key(customer);
        found = fk.seek(Value(key));
        if (found) {
            // Keeps the list to the accounts under this customer's key; the same call with an
            // empty Value lifts the limit after the list.
            db::db_set_scope(fk, 255, Value(key));
            fk.go_top();
            const std::string screen = term::savescreen(0, 0, 23, 79);
            tk::ColourSetGuard colours{Value(35)};
            {
                tk::WindowGuard outer(tk::_rozwin(
                    -2, 0, 0, 22, 79,
                    "Rok: " + year + ". Kontrahent: " + rtrim(skrot) + " " + left(nazwa, 40),
                    Value(32)));
                tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
                tk::daj_wzorzec(Value(), Value(""));
                tk::StatlineGuard help("Enter-Przejs`cie do planu kont,Esc-Koniec");
                term::clear_keyboard();
                // The column blocks capture this pointer by value and read the row the list stands
                // on at each call.
                db::WorkArea* f = &fk;
                confirmed = tk::tbdbedit(
                    3, 2, 20, 77, Value::array({Value("Nr konta"), Value("Nazwa konta")}),
                    Value::array({Value(expr::make_block([f](std::span<Value>) {
                                      return Value(sp::zwroc_konto(db::field_text(*f, "konto")));
                                  })),
                                  Value(expr::make_block([f](std::span<Value>) {
                                      return Value(db::field_text(*f, "nazwa"));
                                  }))}));
                // Read before the scope is lifted, while the table still stands on the chosen row.
                // It is the stored form of the number, not the zwroc_konto form shown in the list.
                chosen = db::field_text(fk, "konto");
            }
            db::db_set_scope(fk, 255, Value());
            term::restscreen(0, 0, 23, 79, screen);
        }
    }
    if (!was_open) db::_close_only("FK_KONTA");
    db::areas().select_area(entry_area);
    if (!found) {
        tk::kom3(Value::array({Value("Kontrahent nie ma skojarzonego konta w planie kont"),
                               Value("w roku " + year + " !")}),
                 0, 0, 3);
        return;
    }
    term::clear_keyboard();
    // Runs inside this function's AccountingData, and the two nest: with p_zkld "01" and p_wsp
    // "02", the inner one keeps and restores "02", the outer one then restores "01". Leaving the
    // list by a key other than Enter opens nothing.
    if (confirmed && term::lastkey() == term::K_ENTER) k_pl_kont(customer, chosen);
}

void k_rozrach(const std::string&) {}

namespace {

// Both defaults are all blanks, which count as empty after trimming, so a call that falls back on
// both looks up the current customer's account.
const expr::Registrar reg_k_pl_kont("K_PL_KONT", [](expr::Args& a) -> Value {
    k_pl_kont(a[0].as_str(std::string(6, ' ')), a[1].as_str(std::string(18, ' ')));
    return Value();
});
const expr::Registrar reg_pokaz_konta("POKAZ_KONTA", [](expr::Args&) -> Value {
    pokaz_konta();
    return Value();
});
const expr::Registrar reg_k_rozrach("K_ROZRACH", [](expr::Args& a) -> Value {
    k_rozrach(a[0].as_str());
    return Value();
});

}  // namespace

}  // namespace customers
