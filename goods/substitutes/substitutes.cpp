// The goods substitutes as the goods deletion needs them (substitutes.h). ZAMIEN's order 1
// leads with the goods side (zaklad + material + price + warehouse), order 2 with the
// substitute side; both keys pass through _pl.
#include "goods/substitutes/substitutes.h"
#include "goods/record_removal.h"

#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

// The relations of the branch naming the goods key on the side of an order.
std::vector<uint32_t> relations(db::WorkArea& w, int order, std::string_view key) {
    std::vector<uint32_t> out;
    w.set_order(order);
    const std::string k = text::_pl(suite::zaklad() + std::string(key));
    const char* mat = order == 1 ? "material" : "zamiennik";
    const char* cena = order == 1 ? "cena" : "cen_zam";
    const char* mag = order == 1 ? "magazyn" : "mag_zam";
    for (bool f = w.seek(Value(k)); f && !w.eof(); w.skip(1)) {
        const std::string here = db::field_text(w, mat) + str(db::field_num(w, cena), 13, 2) +
                                 str(db::field_num(w, mag), 3, 0);
        if (db::field_text(w, "zaklad") != suite::zaklad() || here != key) break;
        out.push_back(w.recno());
    }
    return out;
}

struct OpenZamien {
    bool opened = false, ok = true;
    int selected = db::areas().current_area();
    OpenZamien() {
        if (!db::_test_open("ZAMIEN")) ok = opened = db::_open_set("ZAMIEN", "S");
    }
    ~OpenZamien() {
        if (opened) db::_close_only("ZAMIEN");
        db::areas().select_area(selected);
    }
};

}  // namespace

bool jest_zamien(std::string_view cKey) {
    OpenZamien z;
    if (!z.ok) return false;
    db::WorkArea& w = *db::areas().find("zamien");
    db::KeepArea keep(&w, db::KeepArea::kAll);
    const bool hide = db::set_deleted(true);
    const bool any = !relations(w, 1, cKey).empty() || !relations(w, 2, cKey).empty();
    db::set_deleted(hide);
    return any;
}

bool del_zamien(std::string_view cKey) {
    OpenZamien z;
    if (!z.ok) return false;
    db::WorkArea& w = *db::areas().find("zamien");
    db::KeepArea keep(&w, db::KeepArea::kAll);
    db::areas().select_area(w.number());
    const bool hide = db::set_deleted(true);
    // The records naming the goods as substitute go first; its own records as goods only when
    // every one of those went. The deletion stops at the first record it cannot take.
    std::vector<uint32_t> rows = relations(w, 2, cKey);
    const std::vector<uint32_t> as_goods = relations(w, 1, cKey);
    rows.insert(rows.end(), as_goods.begin(), as_goods.end());
    const std::string code = alltrim(cKey.substr(0, 13));
    tk::WindowGuard note;
    if (rows.size() > 5) note.reset(tk::kom4(Value("usuwanie zamiennika " + code + "..")));
    const bool all = delete_records_locked(w, rows, 5);
    db::set_deleted(hide);
    if (!all) tk::kom3(Value("Nie usunie`to towaru: " + code + " z bazy zamienniko`w !"), 0, 0, 3);
    return all;
}

}  // namespace goods
