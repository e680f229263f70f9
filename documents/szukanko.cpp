/*
 * Asks for a text in a small window and moves the current work area to the matching line. The seek
 * runs under another order; the area's own order is put back before the record is positioned. Esc
 * or a blank text changes neither.
 */
#include "documents/szukanko.h"

#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app {

void szukanko() {
    db::WorkArea* w = db::areas().current();
    if (!w) return;
    int width = 13;
    // As wide as the material column; 13 stays when the area has no such field.
    if (int i = w->field_index("material"); i >= 0) width = w->table().fields()[i].length;
    Value szukanie(space(width));
    {
        Value kolor = term::k_set_zestaw(Value(38));
        term::k_norm();
        Value okno = tk::_rozwin(-2, 2, 10, 5, 68, "Szukanie", Value(38));
        std::string prompt = tk::screen_form("Podaj tekst do szukania: ");
        term::devpos(4, 18);
        term::devout(prompt);
        tk::GetList getlist{tk::Get::ref(4, 18 + static_cast<int>(prompt.size()) + 1, szukanie)};
        tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::readmodal(getlist);
        tk::statline(-1);
        tk::zwin(okno);
        term::k_set_zestaw(kolor);
    }
    if (term::lastkey() == 27 || alltrim(szukanie.as_str()).empty()) return;
    int order = w->order_number();
    if (!w->set_order("dwa")) w->set_order(2);
    // Untrimmed, the blanks that fill the entry would join the key, and AB would no longer find
    // AB12.
    w->seek(Value(text::_pl(alltrim(szukanie.as_str()))), true);
    // Both are read before the order changes back, since they hold the result of the seek.
    bool at_end = w->eof();
    uint32_t rec_no = w->recno();
    w->set_order(order);
    if (at_end) {
        w->go_bottom();
    } else {
        w->go_to(rec_no);
        w->skip(0);
    }
}

static const expr::Registrar reg_szukanko("SZUKANKO", [](expr::Args&) {
    szukanko();
    return Value();
});

}  // namespace app
