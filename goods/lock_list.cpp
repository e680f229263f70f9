#include "goods/lock_list.h"

#include "platform/db/cdx_routines.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {

void drop_lock_list(const std::string& nazwa_bazy) {
    if (db::WorkArea* b = db::areas().find("blokady")) db::areas().close(b->number());
    fs::ferase(nazwa_bazy + ".dbf");
    fs::ferase(nazwa_bazy + std::string(db::kIndexExtension));
}

bool zr_b_blokad(const Value& nazwa_bazy) {
    const int selected = db::areas().current_area();
    const std::string name = nazwa_bazy.is_char() ? nazwa_bazy.str() : fs::nazwa_procesu() + "g";
    // A list left by a process of the same name that died goes first, with its index.
    drop_lock_list(name);
    const Value structure = Value::array({Value::array({Value("BAZA"), Value("C"), Value(8)}),
                                          Value::array({Value("REKORD"), Value("N"), Value(7)})});
    if (!db::create_dbf(name, "blokady", structure)) {
        drop_lock_list(name);
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& b = *db::areas().find("blokady");
    try {
        db::ord_create(b, "", {"jeden", "str( RECNO(), 7 )", "!deleted()", false, false});
        db::ord_create(
            b, "",
            {"dwa", "blokady->baza + str( blokady->rekord, 7 )", "!deleted()", false, false});
        b.set_order("jeden");
        b.go_top();
    } catch (const RuntimeError&) {
        drop_lock_list(name);
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej zapisu blokad"),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        db::areas().select_area(selected);
        return false;
    }
    return true;
}

}  // namespace goods
