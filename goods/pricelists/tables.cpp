// Shared lookups over the price-list tables: a list's name or remarks, whether a list has goods
// entries or customers, and the discount check. Each saves the state of the table it moves in
// and puts it back, so the caller's order and position survive.
#include "goods/pricelists/internal.h"

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {

std::string list_number(double n) {
    return padl(str(n, 6, 0), 6);
}

db::WorkArea& open_area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, "the table is not open");
    return *w;
}

std::string daj_cennik(const Value& mode, const Value& code) {
    db::WorkArea& cn = open_area("cennik");
    std::string number =
        code.is_char() ? code.str() : db::field_text(db::areas().find("cenkontr"), "cennik");
    const char* field = mode.is_num() && mode.num() == 1 ? "nazwa" : "uwagi";
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    std::string result = cn.seek(Value(suite::zaklad() + number))
                             ? db::field_text(cn, field)
                             : space(db::field_width(cn, field));
    db::odtw_obszar(saved);
    return result;
}

bool empty_cennik() {
    const std::string number = db::field_text(open_area("cennik"), "cennik");
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "CEN_TOW", 1);
    const bool found = ct.seek(Value(text::_pl(suite::zaklad() + number + " ")));
    db::odtw_obszar(saved);
    return !found;
}

bool sa_kontrah() {
    const std::string number = db::field_text(open_area("cennik"), "cennik");
    db::WorkArea& ck = open_area("cenkontr");
    Value saved;
    db::zap_obszar(saved, "CENKONTR", 2);
    const bool found = ck.seek(Value(text::_pl(suite::zaklad() + number)));
    db::odtw_obszar(saved);
    return found;
}

bool ok_upust(double upust) {
    if (upust < 0) {
        tk::kom3(Value("Upust nie mox`e byc` mniejszy nix` ZERO!"), 0, 0, 3);
        return false;
    }
    if (upust > 99.99) {
        tk::kom3(Value("Upust nie mox`e byc` wie`kszy nix` 99.99!"), 0, 0, 3);
        return false;
    }
    return true;
}

int choose(const std::vector<std::string>& lines, const std::string& title) {
    tk::MenuOptions o;
    o.top = 4;
    o.left = 0;
    o.current = 1;
    o.title = title;
    return tk::menu(lines, o);
}

std::string padded_material(db::WorkArea& ct, const std::string& material) {
    return padr(material, db::field_width(ct, "material"));
}

bool delete_current_locked(db::WorkArea& w) {
    if (!db::semaf_t(true)) return false;
    const bool locked = db::_rec_lock();
    if (locked) {
        w.delete_record();
        w.table().flush_record();
        db::_db_unlock(0);
    }
    db::semaf_f();
    return locked;
}

}  // namespace goods::pricelists
