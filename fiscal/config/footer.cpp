// The receipt footer of a fiscal printer (FIS_STOPKA, F9 of the device register): the stored
// footer (FISK_URZ.stopka) edited as the printer's lines, written back under the record lock
// and loaded into the printer at once. The footer is edited by one station at a time (the
// table's semaphore on the record). The coded five-line footer of "FP600" printers is not
// offered yet: that case says so and changes nothing.
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {

void fis_stopka() {
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (!w || w->eof()) return;
    const uint32_t rec = w->recno();
    if (!_dfinit(false)) return;
    w->go_to(rec);
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    const double sysop = db::field_num(*w, "sysop");
    const bool fp600 = _dfsymbol() == "FP600";
    if (fp600 && ((wd_drfis() && sysop < 2) || (!wd_drfis() && sysop > 1))) return;
    int lines = 0, length = 0;
    if (_dfbladkom(d->footer_size(lines, length), true, false, Value(), "FDPARFOOTE") != 0) return;
    db::AreaGuard selected(w->number());
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return;
    if (fp600 && wd_drfis() && sysop > 1) {
        tk::kom3(Value::array({Value("Definicja stopki drukarki FP600"),
                               Value("nie jest jeszcze doste`pna.")}),
                 0, 0, 3);
        return;
    }
    const std::string stored = db::field_text(*w, "stopka");
    const int x = 40 - length / 2 - 1, y = 12 - lines / 2 - 1;
    const Value colours = term::k_set_zestaw(Value(38));
    struct Back {
        Value c;
        ~Back() { term::k_set_zestaw(c); }
    } back{colours};
    tk::WindowGuard window(
        tk::_rozwin(-2, y, x, y + lines + 2, x + length + 3, "Stopka", Value(38)));
    std::vector<Value> texts;
    for (int i = 0; i < lines; ++i)
        texts.emplace_back(padr(substr(stored, i * length + 1, length), length));
    tk::GetList gets;
    for (int i = 0; i < lines; ++i)
        gets.push_back(tk::Get::ref(y + i + 2, x + 2, texts[static_cast<size_t>(i)]));
    const Value help = tk::savestatline();
    tk::statline("Ctrl+W/Enter-Zatwierdzenie,ESC-Rezygnacja");
    tk::readmodal(gets);
    tk::reststatline(help);
    if (term::lastkey() == 27) return;
    w->go_to(rec);
    if (!db::_rec_lock()) return;
    std::string footer;
    for (const Value& t : texts) footer += padr(t.as_str(), length);
    db::put_field(*w, "stopka", Value(footer));
    db::_db_unlock(0);
    _dfdefstopka(footer, lines, length, true);
}

namespace {

const expr::Registrar reg_fis_stopka("FIS_STOPKA", [](expr::Args&) {
    fis_stopka();
    return Value();
});

}  // namespace
}  // namespace fiscal
