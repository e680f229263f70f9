// The fiscal printer's day from the operator's side and the program's numbering of shifts: the
// fiscal day begun and ended (the daily report), the shift report of "DF301" printers with the
// closing of the shift recorded in FISK_ZM, and the current shift of the active printer.
//
// FISK_ZM is only ever appended to; a printer's current shift is the last one recorded for the
// branch and device plus one (0 before any), found in the table's order of branch, device code
// and shift number. A closing is recorded under the whole table's lock, so two stations get
// consecutive numbers.
#include <string>

#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/printer/state.h"
#include "fiscal/receipts/receipts.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {
namespace {

constexpr int kDayLog = 8512;

// FISK_ZM open for a routine: opened shared when it was not, closed again at the end.
class ShiftTable {
  public:
    ShiftTable() : selected_(db::areas().current_area()) {
        was_open_ = db::_test_open("FISK_ZM");
        if (!was_open_ && !db::_open_set("FISK_ZM", "S")) return;
        w_ = db::areas().find("fisk_zm");
        if (w_) keep_ = std::make_unique<db::KeepArea>(w_, db::KeepArea::kOrderRecord);
    }
    ~ShiftTable() {
        keep_.reset();
        if (!was_open_ && w_) db::_close_set("FISK_ZM");
        db::areas().select_area(selected_);
    }
    db::WorkArea* get() { return w_; }

  private:
    int selected_;
    bool was_open_ = false;
    db::WorkArea* w_ = nullptr;
    std::unique_ptr<db::KeepArea> keep_;
};

// The current shift number of the device in FISK_ZM: the last recorded plus one, as STR(n, 6).
std::string shift_after_last(db::WorkArea& w, const std::string& device) {
    w.set_order(1);
    if (w.seek(Value(suite::zaklad() + device), true, true) &&
        db::field_text(w, "zaklad") + db::field_text(w, "kodurz") == suite::zaklad() + device)
        return str(val(db::field_text(w, "zmiana")) + 1, 6);
    return str(0, 6);
}

std::string operator_text() {
    const suite::Operator& op = suite::current_operator();
    return padr(left(std::to_string(op.numer) + " " + op.nazwisko, 32), 32);
}

}  // namespace

std::string st_kodurz() {
    std::string number = str(0, 6);
    const std::string device = left(padr(printer_state::kodurz(), 3), 3);
    {
        ShiftTable t;
        if (db::WorkArea* w = t.get()) number = shift_after_last(*w, device);
    }
    printer_state::kodurz() = device + number;
    return printer_state::kodurz();
}

bool zamk_kaucje(const std::string& cczmiana) {
    const std::string device = left(padr(printer_state::kodurz(), 3), 3);
    ShiftTable t;
    db::WorkArea* w = t.get();
    if (!w) return true;
    db::areas().select_area(w->number());
    db::FileLockHold lock;
    if (!lock) return true;
    const std::string number = shift_after_last(*w, device);
    if (db::_appe_blan()) {
        db::put_field(*w, "zaklad", Value(suite::zaklad()));
        db::put_field(*w, "kodurz", Value(device));
        db::put_field(*w, "zmiana", Value(number));
        db::put_field(*w, "nazwa_zm", Value(cczmiana));
        db::put_field(*w, "data_zak", Value(today()));
    }
    return true;
}

void _drrapzm() {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    const Value colours = term::k_set_zestaw(Value(38));
    struct Back {
        Value c;
        ~Back() { term::k_set_zestaw(c); }
    } back{colours};
    ShiftTable t;
    if (!t.get()) return;
    std::string nr_i_naz = operator_text();
    Value zmiana(std::string(8, ' '));
    {
        tk::WindowGuard window(tk::_rozwin(-2, 10, 23, 13, 56, "Nazwa zmiany", Value(38)));
        const std::string prompt = text::_p("Wprowadz` nazwe` zmiany :");
        term::devpos(12, 24);
        term::devout(prompt);
        tk::GetList gets;
        gets.push_back(
            tk::Get::ref(12, 24 + static_cast<int>(prompt.size()) + 1, zmiana, "zmiana"));
        tk::readmodal(gets);
    }
    std::string name = padr(zmiana.as_str(), 8);
    if (!d->to_printer(name) || !d->to_printer(nr_i_naz)) return;
    if (_dfbladkom(d->shift_report(name, nr_i_naz), true, false, Value(), "PSN_ZMIANA") != 0)
        return;
    if (tk::decyzja(true, Value("Wydrukowac` raport obrotu opakowaniami?")))
        _dfbladkom(d->packaging_report(st_kodurz(), name, nr_i_naz, dtos(today())), true, false,
                   Value(), "WD_DRKAUCJE");
    zamk_kaucje(name);
}

void _dfzmiana(bool poczatek) {
    db::AreaGuard selected(db::areas().current_area());
    if (!ok_fiskal(Value(0.0), Value("  1")) || !_dfinit(false)) return;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    if (poczatek) {
        if (!tk::decyzja(true, Value("Czy chcesz rozpocza`c` zmiane` ?"))) return;
        tk::WindowGuard note(tk::kom4(Value("rozpocze`cie doby fiskalnej ...")));
        const int r = _dfbladkom(d->begin_day(), false, false, Value(), "FDBEGINSHI");
        fs::raport(kDayLog, r != 0 ? "Rozpoczecie doby - FAIL." : "Rozpoczecie doby - OK.");
        return;
    }
    const bool df301 = _dfsymbol() == "DF301";
    int choice = 1;
    if (df301) {
        choice = tk::_alert(
            Value("Wybierz rodzaj raportu :"),
            Value::array({Value("Fiskalny dobowy"), Value("Zmiany"), Value("Rezygnacja")}), 1);
        if (choice == 0) choice = 3;
    }
    if (choice == 1) {
        int max_shift = 0;
        if (_dfbladkom(d->max_shifts(max_shift), true, false, Value(), "FDPARMAXSH") >= 2) return;
        if (!tk::decyzja(
                true, Value("Czy chcesz zakon`czyc` zmiane` ?"), 0, 0,
                Value("Maksymalna liczba zmian w cia`gu doby : \"" + str(max_shift, 1) + "\".")))
            return;
        tk::WindowGuard note(tk::kom4(
            Value(df301 ? "zamknie`cie doby fiskalnej, kto`re nalex`y potwierdzic` na drukarce ..."
                        : "zamknie`cie doby fiskalnej ...")));
        const std::string ceprom = _dfsymbol() == "FP600" ? akt_druk_get().ceprom.as_str() : "";
        const int r = _dfbladkom(d->end_day(ceprom), false, false, Value(), "FDSHIFTEND");
        fs::raport(kDayLog, r != 0 ? "Zamkniecie doby - FAIL." : "Zamkniecie doby - OK.");
    } else if (choice == 2) {
        _drrapzm();
    }
}

namespace {

const expr::Registrar reg_dfzmiana("_DFZMIANA", [](expr::Args& a) {
    _dfzmiana(a[0].as_log(false));
    return Value();
});
const expr::Registrar reg_st_kodurz("ST_KODURZ", [](expr::Args&) { return Value(st_kodurz()); });
const expr::Registrar reg_zamk_kaucje("ZAMK_KAUCJE", [](expr::Args& a) {
    return Value(zamk_kaucje(a[0].as_str()));
});

}  // namespace
}  // namespace fiscal
