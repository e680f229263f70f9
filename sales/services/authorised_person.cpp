// The person authorised to collect the goods of the edited document: a small window over the
// editor's _osoba; F2 there stores the person typed so far on the customer's card as the
// default for later documents, under the table's semaphore and the record's lock.
#include "customers/customers.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

constexpr int kF2 = -1, kEsc = 27;

}  // namespace

void saveosoba(const std::string& cosoba) {
    db::WorkArea& k = open_area("kontrahe");
    if (k.eof() || val(db::field_text(k, "kontrahent")) == 0) return;
    db::AreaGuard g(k.number());
    // The table's semaphore, then the record's lock, given back in the reverse order however
    // the write ends.
    const db::SemaphoreHold sem(true);
    if (!sem || !db::_rec_lock()) return;
    struct Unlock {
        bool held = true;
        ~Unlock() {
            if (held) db::_db_unlock(0);
        }
    } unlock;
    db::put_field(k, "osoba", Value(cosoba));
    customers::mark_customer_changed(k);
    k.table().flush_record();
    unlock.held = false;
    db::_db_unlock(0);
    db::flush_all();
}

void inputosoba(bool czy_parag) {
    Value& osoba = memvar::get("_osoba");
    const int h = static_cast<int>(osoba.as_str().size() / 2);
    const Value colours = term::k_set_zestaw(Value(38));
    tk::WindowGuard window(
        tk::_rozwin(-2, 10, 40 - h - 2, 13, 40 + h + 1, "Osoba uprawniona do odbioru", Value(38)));
    tk::GetList gets;
    gets.push_back(tk::Get::memvar(12, 40 - h, "_osoba"));
    tk::statline("F2-Zapis osoby,Ctrl_W/Enter-Zatwierdzenie,Esc-Rezygnacja");
    const Value saved_f2 = term::setkey(kF2);
    term::setkey(kF2, term::make_block([](std::span<Value>) {
                     db::WorkArea& k = open_area("kontrahe");
                     db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
                     k.set_order(1);
                     if (k.seek(Value(memvar::text("p_przds") + memvar::text("_kontrahent")))) {
                         tk::GetPtr active = tk::getactive();
                         saveosoba(active ? active->buffer() : memvar::text("_osoba"));
                     } else {
                         tk::kom3(
                             Value::array({Value("Brak mox`liwos`ci zapisu osoby uprawnionej."),
                                           Value("Nie odnaleziono kontrahenta!")}),
                             0, 0, 5);
                     }
                     return Value();
                 }));
    tk::myread(gets, Value(), {kF2});
    term::setkey(kF2, saved_f2);
    tk::statline(-1);
    if (czy_parag && term::lastkey() != kEsc) memvar::assign("_osoba_pr", osoba);
    window.close();
    term::k_set_zestaw(colours);
}

}  // namespace sales
