// The fiscal printer's initialisation: the printer chosen among those configured, its device
// record read, its drawer type chosen, its settings stored for the run, the connection opened
// through the driver, its PLU parameters kept in its kind record and its receipt footer loaded.
//
// It runs once per run: while the state is "initialised" a call that is not from the menu
// answers at once; after a failed start only the menu's initialisation tries again.
#include <string>
#include <vector>

#include "fiscal/fiscal.h"
#include "fiscal/printer/install.h"
#include "fiscal/printer/printer.h"
#include "fiscal/printer/state.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {
namespace {

constexpr int kLogCode = 8515;

// The folder of the fiscal files below the current folder, made when it is missing.
bool fiscal_folder() {
    return fs::isdir("FISK") || fs::makedir("FISK");
}

// What the chosen FISK_URZ record gives the initialisation.
struct DeviceRecord {
    std::string kodslo, stopka, szybkosc, eprom;
    int port = 0, sysop = 1, timeout = 5;
    Value szuflady, portszuf, numer;
    bool nip_novi = false, nip_posnet = false;
};

// Reads the record w stands on, so the caller must have moved it to the chosen printer first.
DeviceRecord read_record(db::WorkArea& w, const std::string& family) {
    DeviceRecord r;
    r.stopka = db::field_text(w, "stopka");
    r.port = static_cast<int>(val(db::field_text(w, "port")));
    r.kodslo = db::field_text(w, "kodslo");
    r.sysop = static_cast<int>(db::field_num(w, "sysop"));
    // A value outside 1 to 3, such as 0 or 7, becomes 1, the start without speed and timeout.
    if (r.sysop < 1 || r.sysop > 3) r.sysop = 1;
    // On a DF301 with sysop 2 or 3, t1 works as a switch: 0 gives a timeout of 1, another value
    // gives 0. Otherwise the 5 set in DeviceRecord stands.
    if (r.sysop > 1 && family == "DF301") r.timeout = db::field_num(w, "t1") == 0 ? 1 : 0;
    r.szybkosc = db::field_text(w, "szybkosct");
    // szuflady and portszuf stay raw values, so a nil field remains nil: _dfinit then offers no
    // drawer choice and akt_druk_get puts in its default.
    r.szuflady = db::field_value(w, "szuflady");
    r.portszuf = db::field_value(w, "portszuf");
    r.numer = Value(val(db::field_text(w, "numer")));
    r.eprom = family == "FP600" ? db::field_text(w, "eprom") : std::string();
    if (family == "DF301") {
        r.nip_novi = db::field_value(w, "nip_novi").as_log(false);
        r.nip_posnet = db::field_value(w, "nip_posnet").as_log(false);
    }
    return r;
}

// The drawer type: the only one the printer offers, or the operator's choice of several.
int choose_drawer(pdev::FiscalDriver& d, int sysop) {
    std::vector<std::string> entries;
    // Types are asked from 1 upwards until the driver answers other than 0, so the numbers have no
    // gaps and an entry's place in the list equals its type: the third line is type 3.
    for (int n = 1;; ++n) {
        std::string name;
        int count = 0;
        if (d.drawer_type(n, name, count, sysop) != 0) break;
        entries.push_back(std::to_string(n) + " - " + alltrim(name));
    }
    if (entries.size() <= 1) return static_cast<int>(entries.size());
    tk::MenuOptions o;
    o.top = 0;
    o.left = 0;
    o.title = " Numery i nazwy szuflad ";
    return tk::menu(entries, o);
}

// Declining leaves the state as it was. Agreeing sets a DF301 back to 0 at once, so that when
// _dfinit ends before the driver's start the next call tries again; other families keep their
// state until the start's verdict.
bool ask_again(const std::string& family) {
    if (!tk::decyzja(true, Value("Czy zainicjowac` drukarke` ?"))) return false;
    if (family == "DF301") printer_state::ok() = 0;
    return true;
}

}  // namespace

std::string _dfsymbol() {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    return d ? d->symbol() : std::string();
}

// Only a start the driver was asked for writes state 1 or 2. A missing table, no printer chosen or
// no FISK folder answers false without being recorded as a failed start.
bool _dfinit(bool z_menu) {
    db::AreaGuard selected(db::areas().current_area());
    // Noted before any other call: it decides whether FISK_URZ is opened here, put back to its
    // order and record, and closed again.
    const bool was_open = db::_test_open("FISK_URZ");
    if (!ok_fiskal(Value(0.0), Value("  1"))) return false;
    const std::string family = _dfsymbol();
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (family.empty() || !d) {
        tk::kom3(Value::array(
            {Value("Modul` TK_RW nie jest przygotowany do pracy z drukarkami fiskalnymi !"),
             Value("Prosze` skontaktowac` sie` z producentem !")}));
        return false;
    }
    if (z_menu) fs::raport(kLogCode, "Inicjacja z menu");
    if (z_menu) {
        if (!ask_again(family)) return false;
    } else if (printer_state::ok() == 1) {
        return true;
    } else if (printer_state::ok() == 2) {
        tk::kom3(Value("Wykonaj opcje` \"Inicjacja drukarki\" !"), 0, 0, 2);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("inicjacja drukarki fiskalnej ...")));
    if (!was_open && !db::_open_set("FISK_URZ", "S")) return false;
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (!w) return false;
    bool result = true;
    DeviceRecord rec;
    {
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        w->set_order(1);
        // read_record reads where the area stands, so prac_fisk has to leave FISK_URZ on the
        // chosen device's record. The code is padded to 3 characters, "1" becoming "1" and two
        // blanks; a blank one means no printer and ends the start.
        printer_state::kodurz() = padr(prac_fisk(Value(), Value(), Value(), Value("  1")), 3);
        if (alltrim(printer_state::kodurz()).empty()) {
            result = false;
        } else {
            rec = read_record(*w, family);
            int typ_szuf = 0;
            if (!rec.szuflady.is_nil() && rec.szuflady.as_num() != 0)
                typ_szuf = choose_drawer(*d, rec.sysop);
            // The values are positional, in the order of PrinterSettings. Drawer type 0, for a
            // printer without drawers, is a value and not nil, so akt_druk_get returns 0 and not
            // its default 1. Stored before the start, the settings stay even when the start fails.
            akt_druk_set({rec.numer, rec.szuflady, rec.portszuf, Value(typ_szuf), Value(rec.eprom),
                          Value(rec.nip_novi), Value(rec.nip_posnet)});
        }
        if (was_open) keep.restore();
    }
    if (!was_open) db::_close_only("FISK_URZ");
    if (result && !fiscal_folder()) {
        // Without its folder the printer's files have nowhere to go: the printer is not
        // started and the caller is told so, never answered as if it were ready.
        tk::kom3(Value::array({Value("Nie mox`na utworzyc` katalogu pliko`w fiskalnych \"FISK\" !"),
                               Value("Drukarka fiskalna nie zostal`a zainicjowana.")}),
                 0, 0, 3);
        result = false;
    }
    if (result) {
        const int start =
            rec.sysop > 1 ? d->start(family, rec.port, rec.szybkosc, rec.timeout, rec.sysop, true)
                          : d->start(family, rec.port, "", 0, 0, false);
        // Verdicts 0 and 1 both count as started. The PLU parameters and the footer follow before
        // the state becomes 1; neither call returns a result, so a problem there does not undo the
        // start.
        if (_dfbladkom(start, false, false, Value(), "_DFINIT") < 2) {
            test_char(rec.kodslo);
            _dfdefstopka(rec.stopka, 0, 0, false);
            fs::raport(kLogCode, "Inicjacja - OK");
            printer_state::ok() = 1;
        } else {
            fs::raport(kLogCode, "Inicjacja - FAIL");
            printer_state::ok() = 2;
            result = false;
        }
    }
    return result;
}

void _dfdefstopka(std::string cstopka, int nMaxLines, int nLength, bool show) {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    int answer = 0;
    // One zero is enough to ask the printer for its size. With 3 lines of 40 characters the text
    // is then cut to 120.
    if (nMaxLines == 0 || nLength == 0) answer = d->footer_size(nMaxLines, nLength);
    if (answer == 0) {
        cstopka = left(cstopka, nMaxLines * nLength);
        if (d->to_printer(cstopka)) d->define_footer(cstopka);
    } else if (answer == -3 && show) {
        tk::kom3(Value::array({Value("Dla aktualnej drukarki fiskalnej"),
                               Value("nie mox`na definiowac` stopki paragonu")}),
                 0, 0, 3);
    }
}

void test_char(const std::string& ckodslo) {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    db::AreaGuard selected(db::areas().current_area());
    if (!db::_open_set("FISK_SLO", "S")) return;
    db::WorkArea* w = db::areas().find("fisk_slo");
    int max_plu = 0, max_name = 0;
    std::string chars;
    const int r = d->plu_params(max_plu, max_name, chars);
    // Stricter than in _dfinit: only verdict 0 will do, because the values may be written to the
    // table.
    if (w && _dfbladkom(r, true, false, Value(), "TEST_CHAR") == 0) {
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        bool found = false;
        for (w->go_top(); !w->eof(); w->skip(1))
            if (db::field_text(*w, "kodslo").starts_with(ckodslo)) {
                found = true;
                break;
            }
        if (found &&
            (rtrim(db::field_text(*w, "znaki")) != chars ||
             db::field_num(*w, "maxplu") != max_plu || db::field_num(*w, "maxNazwa") != max_name)) {
            // semaf_t and _rec_lock name no area, so FISK_SLO is selected for them; the guard puts
            // the caller's area back on return. Without the lock the record stays as it is and the
            // semaphore is still released.
            db::areas().select_area(w->number());
            if (db::semaf_t()) {
                if (db::_rec_lock()) {
                    db::put_field(*w, "znaki", Value(chars));
                    db::put_field(*w, "maxplu", Value(static_cast<double>(max_plu)));
                    db::put_field(*w, "maxNazwa", Value(static_cast<double>(max_name)));
                    db::_db_unlock(1);
                }
                db::semaf_f();
            }
        }
    }
    db::_close_set("FISK_SLO");  // closes it only when this call opened it
}

void install_printer_driver(const std::string& folder) {
    install_printer(pdev::VirtualFiscalPrinter::in_folder(folder));
}

void install_printer(std::unique_ptr<pdev::FiscalDriver> driver) {
    pdev::install_fiscal_driver(std::move(driver));
    printer_state::ok() = 0;
    printer_state::kodurz() = "   ";
    akt_druk_set({});
}

// numer is written only on success, as a number 10 wide without decimals; with no driver or a
// failing one the caller's value stays.
bool fdgetlastt(Value& numer, const Value&) {
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return false;
    int n = 0;
    if (d->last_receipt(n) != 0) return false;
    numer = Value(static_cast<double>(n), 10, 0);
    return true;
}

// Other families pass without being initialised. The EPROM kind of an FP600 is known only once
// _dfinit has read its record, hence the order.
bool ok_nip_par() {
    if (_dfsymbol() != "FP600") return true;
    if (!_dfinit(false)) return false;
    return akt_druk_get().ceprom.as_str() == "MER30";
}

namespace {

const expr::Registrar reg_dfinit("_DFINIT",
                                 [](expr::Args& a) { return Value(_dfinit(a[0].as_log(false))); });
const expr::Registrar reg_dfsymbol("_DFSYMBOL", [](expr::Args&) { return Value(_dfsymbol()); });

}  // namespace
}  // namespace fiscal
