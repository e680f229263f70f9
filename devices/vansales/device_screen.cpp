/*
 * Brings up a device screen in stages and records how far it got, so the destructor undoes just
 * the stages reached. The caller's work area is noted at construction, before start selects the
 * register.
 */
#include "devices/vansales/device_screen.h"

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {

// Constructing this is the attempt to take the semaphore, so start tests the member afterwards.
struct DeviceScreen::Held {
    db::SemaphoreHold semaphore{true};
    int cursor = 0;
};

DeviceScreen::DeviceScreen(std::vector<std::string> aliases)
    : aliases_(std::move(aliases)), caller_(db::areas().current_area()) {}

DeviceScreen::~DeviceScreen() {
    if (saved_screen_) term::restscreen(0, 0, rows_ - 1, cols_ - 1, saved_);
    if (opened_) {
        for (const std::string& alias : aliases_) db::_close_local(alias);
        // opened_ implies held_ exists and holds the caller's cursor, so the dereference needs no
        // check.
        term::setcursor(held_->cursor);
    }
    db::areas().select_area(caller_);
    held_.reset();
}

bool DeviceScreen::start(const std::function<bool(const std::string& folder)>& open) {
    db::WorkArea* device = db::areas().find("setslo");
    if (!device) return false;
    const std::string magazyn = db::field_text(*device, "magazyn");
    if (alltrim(magazyn).empty()) {
        tk::kom3(Value("Brak przypisania magazynu do SETa !"), 0, 0, 3);
        return false;
    }
    const std::string folder =
        fs::map_path(suite::set_katalog(static_cast<int>(val(magazyn))));
    if (!sa_indeksy()) return false;
    // Selected before Held is built, because the semaphore is taken without naming an area.
    db::areas().select_area(device->number());
    held_ = std::make_unique<Held>();
    if (!held_->semaphore) return false;
    held_->cursor = term::setcursor(0);
    // Set before the tables are opened: if open fails halfway, the destructor still closes every
    // alias and restores the cursor.
    opened_ = true;
    {
        // The note's scope ends before the screen is saved, which keeps the note out of the
        // restored picture.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!open(folder)) return false;
    }
    rows_ = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    cols_ = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    // Corners are zero-based: 25 rows by 80 columns are saved as 0,0 to 24,79, and the destructor
    // restores the same rectangle.
    saved_ = term::savescreen(0, 0, rows_ - 1, cols_ - 1);
    saved_screen_ = true;
    return true;
}

}  // namespace devices::vansales
