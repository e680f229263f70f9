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

std::string lock_list_base(const Value& name) {
    const std::string n = name.is_char() ? name.str() : fs::nazwa_procesu() + "g";
    if (n.find('/') != std::string::npos) return n;
    return db::przeds_path() + "/" + n;
}

void drop_lock_list(const std::string& nazwa_bazy) {
    if (db::WorkArea* b = db::areas().find("blokady")) db::areas().close(b->number());
    const std::string base = lock_list_base(Value(nazwa_bazy));
    fs::ferase(base + ".dbf");
    fs::ferase(base + std::string(db::kIndexExtension));
}

}  // namespace goods
