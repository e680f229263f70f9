// OBROTY: one run of the warehouse document editor. It checks the operator's rights, completes a
// journal left by an interrupted save, loads the VAT rates, opens the run's table set, declares
// the editor state and makes one document after another in the document cycle: a fresh item
// work table, the stored header and items of an edited document, the header form, the totals
// panel and the item browse, then (new purchase-side documents) the question for a further one.
//
// Every exit gives back what the run took: the item, packaging and recipe work tables, the table
// set, the "fx_*" variables, the screen and colour set, the purchase VAT rates (the sales rates
// come back), the work area and order of the caller and the scanner's search warehouse. Only the
// normal end returns zwrot_obr; every failure returns false with its reason in opisbledu.
#include <string>
#include <utility>

#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "warehouse/editor/editor.h"
#include "warehouse/vars.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

using vars::set;

// The caller's work area, its order and the scanner's search warehouse, given back on every
// return of the run.
struct EntryState {
    int area = db::areas().current_area();
    int order = 0;
    Value mag_szu = mv::value("sp_mag_szu");
    EntryState() {
        if (db::WorkArea* w = db::areas().area(area)) order = w->order_number();
    }
    ~EntryState() {
        db::areas().select_area(area);
        if (db::WorkArea* w = db::areas().area(area)) w->set_order(order);
        if (mv::find("sp_mag_szu")) set("sp_mag_szu", mag_szu);
    }
};

// The purchase VAT rates loaded for the run; the sales rates come back at its end.
struct PurchaseRates {
    bool loaded = false;
    ~PurchaseRates() {
        if (loaded) platform::suite::ini_stawki(1);
    }
};

// The run's table set: the tables opened shared, and the first of them, by which it is closed.
std::pair<std::string, std::string> table_set(const std::string& code, int kolektor) {
    auto L = [](const char* n) { return mv::log(n); };
    const bool zakup = code_in(code, "45a5b5c");
    std::string s;
    std::string first;
    auto add = [&](const std::string& t) {
        if (first.empty()) first = t;
        s += (s.empty() ? "" : " | ") + t;
    };
    if (code == "4" && kolektor == 0) add("ZAMIEN");
    if (L("_wrk_rozrach") && zakup) add("ROZRACH");
    add("WALUTY");
    add("PLATNOSC");
    if (L("_wrk_vat") && zakup) {
        add("SUMY_VAT");
        add("VAT");
        add("VAT_WAL");
    }
    if (L("_wrk_ksiega") && L("p_ksiega")) {
        add("KSIEGA");
        add("ZAKLAD_S");
    }
    add("KONTRAHE");
    add("KNT_OPAK");
    if (L("_wrk_ksiega") || L("_wrk_fk")) add("OPIS");
    add("ZAKLAD");
    if (code_in(code, "1|3|8") && code != "10" && !L("sp_ceny")) add("SKLADNIK");
    const bool fk = L("_wrk_fk") && L("p_fk");
    add("GRUPY");
    if (fk) add("GRKONTA");
    add("MATGRUPY");
    if (fk) add("MATKONTA");
    add("CENNIK");
    add("CEN_TOW");
    return {s, first};
}

void close_alias(const char* alias) {
    if (db::WorkArea* w = db::areas().find(alias)) db::areas().close(w->number());
}

// What every end of the run gives back besides the entry state: the packaging, recipe and item
// work tables, the table set, the additional-data variables, the screen and colour set.
struct RunResources {
    std::string close_set;
    Value screen;
    Value colour;
    bool screen_saved = false;
    ~RunResources() {
        try {
            if (mv::log("czy_opak")) close_alias("tymopak");
            if (screen_saved) {
                term::k_set_zestaw(colour);
                tk::zwin(screen);
            }
            if (mv::log("jest_tym_rec")) close_alias("tym_rec");
            sales::zamknij_tymczas();
            if (!close_set.empty()) db::_close_set(close_set);
            mv::nil_privates("fx_*");
        } catch (...) {
        }
    }
};

void describe(const char* text) {
    if (mv::find("opisbledu")) set("opisbledu", Value(text));
}

}  // namespace

bool obroty_run(ObrotyArgs& args) {
    EntryState entry;
    mv::PrivateScope scope;
    // The parameters, each a private of the run under its own name.
    Value& operacja = scope.declare("operacja", Value(args.operacja));
    scope.declare("codndok2", args.codndok2);
    scope.declare("lZamow", Value(args.lZamow.is_log() && args.lZamow.log()));
    scope.declare("cKontr", args.cKontr);
    scope.declare("nKolektor", Value(args.nKolektor.is_num() ? args.nKolektor.num() : 0.0));
    scope.declare("cStcNrZlec", args.cStcNrZlec);
    scope.declare("dStcData", args.dStcData);
    Value& opis = scope.declare("opisbledu", args.opisbledu ? *args.opisbledu : Value());
    scope.declare("DaneKSeF", args.DaneKSeF);
    scope.declare("Korygowany", args.Korygowany);
    struct CarryBack {
        ObrotyArgs& a;
        Value& opis;
        ~CarryBack() {
            if (a.opisbledu) *a.opisbledu = opis;
        }
    } carry{args, opis};

    const std::string full = operacja.as_str();
    const bool czy_edycja = full.size() >= 3 && full[2] == 'E';
    scope.declare("czy_edycja", Value(czy_edycja));
    scope.declare("ostat_stary", Value(0));
    scope.declare("ok_pow_op", Value(true));
    scope.declare("ps_opak_zw", Value(0));
    if (czy_edycja && platform::suite::blokada(1)) return false;
    const std::string code = alltrim(full.substr(0, std::min<size_t>(2, full.size())));
    operacja = Value(code);
    const bool lZamow = mv::log("lZamow");
    if (platform::suite::blokada(code_in(code, "123489") ? 0 : 1)) {
        describe("Brak uprawnien operatora do wykonania funkcji");
        return false;
    }
    if (!lZamow && (code == "6" || code == "7")) {
        scope.declare("ujemna_sprz", Value(-1.0));
        scope.declare("czy_magazyn", Value(true));
        platform::expr::Args a;
        a.push(Value(11));
        sales::faktura(a);
        return false;
    }
    if (!stock::old_trans(mv::value("p_przds"), Value(true))) {
        describe("Nie zrealizowana poprzednia transakcja");
        return false;
    }
    declare_editor_state(scope);
    // Without a scale for this workstation the scale port is switched off for the run.
    if (mv::find("sp_axiscom") && !fiscal::is_waga()) set("sp_axiscom", Value(0));
    PurchaseRates rates;
    if (!platform::suite::ini_stawki(2)) {
        describe("Nie zainicjowane stawki VAT");
        return false;
    }
    rates.loaded = true;
    if (platform::suite::liczbaaktptu() == 0)
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla zakupo`w !"), 0, 0, 3);
    if (!documents::czy_sa_doki()) {
        describe("Brak dokumento`w dla zakl`adu");
        return false;
    }
    set("zmien_p", Value(false));
    set("_szablon", Value(""));
    set("_rodz_ewid", Value(""));
    set("kol_", Value(0));

    RunResources res;
    const bool ksef = mv::value("DaneKSeF").is_array();
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!ksef) {
            const auto [names, first] = table_set(code, static_cast<int>(mv::num("nKolektor")));
            if (!db::_open_set(names, std::string(64, 'S'))) {
                describe("Nie otwarte bazy");
                return false;
            }
            res.close_set = first;
        }
        set("text_close", Value(res.close_set));
        sales::declare_additional_data(scope);
    }
    res.screen = tk::save_window(0, 0, term::maxrow(), term::maxcol());
    res.colour = term::k_set_zestaw();
    res.screen_saved = true;
    if (code == "4" && mv::log("czy_opak") && !lZamow && !ksef)
        set("czy_opak", Value(packaging::zrob_tymopak()));
    else
        set("czy_opak", Value(false));

    const CycleEnd end = document_cycle(res.close_set);
    if (end == CycleEnd::failed) return false;
    return mv::log("zwrot_obr");
}

namespace {

void obroty_from_register(const std::string& operacja, const std::string& codndok2) {
    ObrotyArgs a;
    a.operacja = operacja;
    if (!codndok2.empty()) a.codndok2 = Value(codndok2);
    obroty_run(a);
}

const platform::expr::Registrar reg_obroty("OBROTY", [](platform::expr::Args& a) {
    ObrotyArgs o;
    o.operacja = a[0].as_str();
    o.codndok2 = a[1];
    o.lZamow = a[2];
    o.cKontr = a[3];
    o.nKolektor = a[4];
    o.cStcNrZlec = a[5];
    o.dStcData = a[6];
    Value opis = a[7];
    o.opisbledu = &opis;
    o.DaneKSeF = a[8];
    const bool ok = obroty_run(o);
    if (a.by_ref(7)) a[7] = opis;
    return Value(ok);
});

}  // namespace

platform::Seam<void(const std::string&, const std::string&)> obroty{&obroty_from_register};

}  // namespace warehouse
