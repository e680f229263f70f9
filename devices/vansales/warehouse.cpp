// The warehouse of a van-sales device: its number tested (a warehouse of the branch, held by no
// other device of any branch, since the number alone names the device's folder), picked from the
// warehouse dictionary, assigned with the device warehouse folder and its intermediate tables made,
// and the goods of that warehouse shown.
//
// The change runs under the device record's semaphore, its record lock and the semaphore of the
// warehouse's ID_MAGAZ record, taken in this order and given back in the reverse order on every
// way out; the test that no other device holds the number is repeated under them.
#include <span>

#include "devices/vansales/vansales.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::vansales {
namespace {

constexpr int kWarehouseWidth = 3;

std::string warehouse_key(double n) {
    return suite::przeds() + suite::zaklad() + str(n, kWarehouseWidth);
}

// Gives back a semaphore of a table's current record when the scope ends.
struct SemaphoreBack {
    int area;
    bool all = false;
    ~SemaphoreBack() {
        db::AreaGuard g(area);
        db::semaf_f(all);
    }
};

// Whether a device other than the one of record `own` holds the warehouse, in any branch: the
// device warehouse folder is named by the number alone in the enterprise's folder, so two
// devices on one number would share their exchange files and intermediate tables.
bool held_by_another_device(db::WorkArea& setslo, const std::string& magazyn, uint32_t own) {
    for (uint32_t r = 1; r <= setslo.table().record_count(); ++r) {
        if (r == own) continue;
        setslo.go_to(r);
        if (!setslo.table().deleted() && db::field_value(setslo, "magazyn").as_str() == magazyn)
            return true;
    }
    return false;
}

}  // namespace

bool set_ok_mag(double& nMag, bool czy_valid) {
    db::WorkArea* setslo = db::areas().find("setslo");
    if (!setslo) return false;
    const uint32_t rek_mag = setslo->recno();
    double nnnMag = nMag;
    db::SavedAreas saved;
    saved.save("SETSLO", 2);
    saved.save("ID_MAGAZ", 1);
    db::WorkArea& id_magaz = *db::areas().find("id_magaz");
    if (!id_magaz.seek(Value(warehouse_key(nnnMag)))) {
        if (czy_valid) {
            const int picked = suite::wyb_mag("wybor");
            // The picker gives the warehouse's number; it does not move ID_MAGAZ onto it.
            nnnMag = picked < 0 || term::lastkey() == term::K_ESC ? -1 : picked;
        } else {
            tk::kom3(Value("Brak magazynu o numerze: " + alltrim(str(nnnMag, 10)) + " !"), 0, 0, 3);
            nnnMag = -1;
        }
    }
    if (nnnMag <= -1) return false;
    if (held_by_another_device(*setslo, str(nnnMag, kWarehouseWidth), rek_mag)) {
        tk::kom3(Value("Istnieje jux` przypisanie tego magazynu do innego SETa !"), 0, 0, 3);
        return false;
    }
    nMag = nnnMag;
    return true;
}

bool set_mag_slo(Value& nMag) {
    const double n = nMag.is_num() ? nMag.num() : 0;
    db::SavedAreas saved;
    if (!saved.save("ID_MAGAZ", 1)) return false;
    db::WorkArea& id_magaz = *db::areas().find("id_magaz");
    id_magaz.seek(Value(warehouse_key(n)));
    const int picked = suite::wyb_mag("wybor");
    if (picked < 0 || term::lastkey() == term::K_ESC) return false;
    // The picker gives the warehouse's number; it does not move ID_MAGAZ onto it.
    nMag = Value(static_cast<double>(picked));
    return true;
}

bool set_mag_przyp() {
    db::WorkArea* setslo = db::areas().find("setslo");
    db::WorkArea* id_magaz = db::areas().find("id_magaz");
    if (!setslo || !id_magaz) return false;
    tk::ColourSetGuard colours{Value(38)};
    db::AreaGuard on_device(setslo->number());
    const std::string stored = db::field_value(*setslo, "magazyn").as_str();
    Value nMag(val(stored));
    if (!db::semaf_t(true)) return false;
    SemaphoreBack device_semaphore{setslo->number()};
    std::string cMag = stored;
    {
        tk::WindowGuard window(
            tk::_rozwin(-2, 10, 23, 13, 47, "Wprowadz` numer magazynu", Value(38)));
        term::devpos(12, 28);
        term::devout("Magazyn:");
        tk::GetList form;
        auto g = tk::Get::ref(12, 37, nMag, "nMag");
        g->valid([&](tk::Get&) {
            double n = nMag.as_num();
            const bool ok = set_ok_mag(n, true);
            nMag = Value(n);
            return ok;
        });
        form.push_back(g);
        const Value previous = term::setkey(term::K_F2, expr::make_block([&](std::span<Value>) {
                                                set_mag_slo(nMag);
                                                if (tk::GetPtr active = tk::getactive())
                                                    active->update_buffer();
                                                return Value();
                                            }));
        tk::myread(form, Value(), {term::K_F2});
        term::setkey(term::K_F2, previous);
        if (term::lastkey() != term::K_ESC) cMag = str(nMag.as_num(), kWarehouseWidth);
    }
    if (cMag == stored) return false;
    db::areas().select_area(setslo->number());
    if (!db::_rec_lock()) return false;
    struct UnlockBack {
        int area;
        ~UnlockBack() {
            db::AreaGuard g(area);
            db::_db_unlock(0);
        }
    } record_lock{setslo->number()};
    db::areas().select_area(id_magaz->number());
    if (!db::semaf_t(true)) return false;
    SemaphoreBack warehouse_semaphore{id_magaz->number(), true};
    const auto write_warehouse = [&](const std::string& value) {
        db::put_field(*setslo, "magazyn", Value(value));
        setslo->table().flush_record();
    };
    if (!alltrim(stored).empty()) {
        const int old = static_cast<int>(val(stored));
        if (!suite::set_del_mozna(old) || unread_files_stay(suite::set_katalog(old))) return false;
        const bool released = suite::set_del_kat(old);
        write_warehouse(std::string(kWarehouseWidth, ' '));
        if (!released) return false;
    }
    double fresh = val(cMag);
    if (!set_ok_mag(fresh, false)) return false;
    write_warehouse(cMag);
    const std::string folder = suite::set_katalog(static_cast<int>(fresh));
    if (!fs::isdir(folder)) fs::makedir(folder);
    if (fs::isdir(folder) && set_cr_nagl(folder, true) && set_cr_poz(folder, true) &&
        set_cr_kontr(folder, true)) {
        tk::kom3(Value("Magazyn zostal` przypisany do SETa."), 0, 0, 3);
        return true;
    }
    write_warehouse(std::string(kWarehouseWidth, ' '));
    return false;
}

bool pokaz_magazyn() {
    db::WorkArea* setslo = db::areas().find("setslo");
    if (!setslo) return true;
    const std::string magazyn = db::field_value(*setslo, "magazyn").as_str();
    if (alltrim(magazyn).empty()) {
        tk::kom3(Value("Brak przypisania magazynu do SETa !"), 0, 0, 3);
        return true;
    }
    const Value* allowed = memvar::find("flt_m_oper");
    if (allowed && allowed->is_char() && !alltrim(allowed->str()).empty() &&
        alltrim(allowed->str()) != "wszystkie" &&
        allowed->str().find(magazyn) == std::string::npos) {
        tk::kom3(Value::array(
                     {Value("Operator " + memvar::text("pikoperator") + " nie ma praw do obsl`ugi"),
                      Value("magazynu SETa nr " + magazyn + "!")}),
                 0, 0, 3);
        return true;
    }
    db::SavedAreas saved;
    saved.save("STAN_MAG", 1);
    memvar::PrivateScope scope;
    scope.declare("filt_o_mag", Value(magazyn));
    goods::ViewMaterArgs args;
    args.nr_mag_set = static_cast<int>(val(magazyn));
    goods::above::view_mater("wybor", args);
    return true;
}

namespace {
const expr::Registrar reg_set_mag_przyp("SET_MAG_PRZYP",
                                        [](expr::Args&) { return Value(set_mag_przyp()); });
const expr::Registrar reg_set_ok_mag("SET_OK_MAG", [](expr::Args& a) {
    double n = a[0].as_num();
    const bool ok = set_ok_mag(n, a[1].as_log(true));
    if (ok) a[0] = Value(n);
    return Value(ok);
});
const expr::Registrar reg_set_mag_slo("SET_MAG_SLO", [](expr::Args& a) {
    Value n = a[0];
    const bool ok = set_mag_slo(n);
    a[0] = n;
    return Value(ok);
});
const expr::Registrar reg_pokaz_magazyn("POKAZ_MAGAZYN",
                                        [](expr::Args&) { return Value(pokaz_magazyn()); });
}  // namespace

}  // namespace devices::vansales
