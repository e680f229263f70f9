// The device price list loaded into the PLU table of the fiscal printer: driven through the
// printer's driver directly, one PLU definition per entry, no exchange file and no link program.
#include <string>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "fiscal/fiscal.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/raport.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace devices {
namespace {

// Loads the branch's entries of the fiskal list into the printer within one definition, begun
// before the walk and ended after it. Two flags run through the loop: ok keeps it going and falls
// only on an interruption, while wynik is the result and also falls when an entry fails. A failed
// entry puts Esc into the keyboard, so the interruption test at the end of the same pass meets it.
constexpr int kPluLog = 8500;
// The blanks belong to the code: it is compared whole with kodslo and also selects the rate
// conversion.
constexpr const char* kPrinterKind = "  1  1";

// The fiscal-name length of the printer: its own (FISK_URZ), else its kind's, else 40.
int name_length(db::WorkArea& urz, db::WorkArea& slo) {
    // Zero or less counts as not set and passes the choice on to the printer's kind.
    if (db::field_num(urz, "maxnazwa") > 0) return static_cast<int>(db::field_num(urz, "maxnazwa"));
    // The search walks fisk_slo, so the guard puts its record back on either return.
    db::KeepArea keep(&slo, db::KeepArea::kRecord);
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo") == kPrinterKind && db::field_num(slo, "maxNazwa") > 0)
            return static_cast<int>(db::field_num(slo, "maxNazwa"));
    return 40;
}

// Esc handed to the interruption test, as if the operator had pressed it.
void hand_esc() {
    term::_keyboard(std::string(1, '\x1b'));
}

}  // namespace

// True needs every entry of the branch defined: one failure gives false even though other entries
// may already be in the printer.
bool sendcsf() {
    db::WorkArea* f = db::areas().find("fiskal");
    if (!db::_test_open("FISK_URZ") || !db::_test_open("FISK_SLO") || !f) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    db::WorkArea& urz = *db::areas().find("fisk_urz");
    db::WorkArea& slo = *db::areas().find("fisk_slo");
    db::KeepArea keep(f, db::KeepArea::kOrderRecord);
    // The order the price list's browse labels PLU; the guard above gives the former order and
    // record back.
    f->set_order(2);
    if (!fiscal::_dfinit(false)) return false;
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return false;
    const int mnazwa = name_length(urz, slo);
    if (fiscal::_dfbladkom(d->plu_definition_params(), true) > 0) return false;
    if (fiscal::_dfbladkom(d->begin_plu_definition(), true) > 0) {
        // Ended even when the beginning failed, so no half-begun definition is left behind.
        fiscal::_dfbladkom(d->end_plu_definition(), true);
        return false;
    }
    bool wynik = true, ok = true;
    {
        tk::StatlineGuard help("Esc-Przerwanie operacji");
        tk::WindowGuard note(
            tk::kom4(Value("przesyl`anie cennika na drukarke` fiskalna` ...")));
        tk::WindowGuard bar(tk::initprogres());
        // Counts the whole table, other branches' entries too, which is why a passed-over entry
        // also moves the progress on.
        const double count = static_cast<double>(f->table().record_count());
        double done = 0;
        db::AreaGuard g(f->number());
        for (f->go_top(); ok && !f->eof();) {
            if (!entry_of_branch(*f)) {  // another enterprise's or branch's list is not sent
                f->skip(1);
                tk::goprogres(++done, count);
                continue;
            }
            const long long plu = static_cast<long long>(val(alltrim(db::field_text(*f, "plu"))));
            std::string name = text::_upper(left(db::field_text(*f, "nazwa"), mnazwa));
            std::string rate = db::field_text(*f, "vat_symbol");
            // An entry reaches define_plu only after its rate and then its name were converted; a
            // failure at any step logs or reports it and leaves it out.
            if (!fiscal::stawka_fis(kPrinterKind, rate)) {
                fs::raport(kPluLog, "Konwersja VAT - FAIL.");
                tk::kom3(Value::array({Value("Bl`a`d przy konwersji na stawke` fiskalna`."),
                                       Value("Towar zostal` pominie`ty !")}),
                         0, 0, 3);
                hand_esc();
                wynik = false;
            } else if (!changelat(name)) {
                fs::raport(kPluLog, "Konwersja LATIN - FAIL.");
                wynik = false;
                hand_esc();
            } else if (fiscal::_dfbladkom(d->define_plu(plu, name, alltrim(rate)), true) > 0) {
                hand_esc();
                wynik = false;
            }
            // Tested after the entry's own work, so the Esc of a failed entry is met here and not
            // one entry later.
            if (tk::przerwanie()) ok = wynik = false;
            f->skip(1);
            tk::goprogres(++done, count);
        }
    }
    // Reached after an interruption as well, so a begun definition does not stay open.
    fiscal::_dfbladkom(d->end_plu_definition(), true);
    if (wynik) fs::raport(kPluLog, "Cennik do drukarki fisk. - OK");
    return wynik;
}

}  // namespace devices
