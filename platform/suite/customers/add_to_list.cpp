// DOD_KONTR: one customer of the register added to a list of customers kept in another table
// (or its row refreshed when the customer is there already). The operator types the short name
// or picks the customer; the list's table, its order by code and the copy of the customer's
// data into a row are the caller's.
//
// The register's record is held under its semaphore while the row is written, so two stations
// cannot copy a customer that is being changed; every table's order and position are given
// back, the list standing on the added or refreshed row.
#include <algorithm>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/customers/customers_internal.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite::customers {

namespace {

using namespace platform::term;

// The read of the short name: checked by the picker, F2/F3/F4 open it on every kind, on the
// regular or on the one-time customers. True when a customer was chosen (KONTRAHE on it).
bool read_customer(Value& skrot, Value& kod) {
    const std::string caption = tk::screen_form("Skro`t kontrahenta:");
    const int row = 12, col = 24;
    put_text(row, col, caption, pair_attr(38, 11));
    for (;;) {
        tk::GetList form;
        auto g = tk::Get::ref(row, col + static_cast<int>(caption.size()) + 1, skrot, "skrot");
        g->valid([&](tk::Get&) { return f_kontrah(skrot, kod); });
        form.push_back(g);
        auto pick = [&](const char* grupa) {
            return make_block([&skrot, &kod, grupa](std::span<Value>) {
                PickerOptions o;
                o.grupa = grupa;
                f1_kontrah();
                f_kontrah(skrot, kod, o);
                if (tk::GetPtr active = tk::getactive()) active->update_buffer();
                return Value();
            });
        };
        Value k2 = setkey(K_F2, pick("")), k3 = setkey(K_F3, pick("1")),
              k4 = setkey(K_F4, pick("2"));
        tk::myread(form, Value(), {K_F2, K_F3, K_F4});
        setkey(K_F2, k2);
        setkey(K_F3, k3);
        setkey(K_F4, k4);
        if (lastkey() != K_ESC) return true;
        if (tk::decyzja(false, Value("Chcesz zrezygnowac` z wprowadzenia kontrahenta ?")))
            return false;
    }
}

}  // namespace

bool dod_kontr(const CustomerList& list) {
    db::WorkArea* target = db::areas().find(list.alias);
    if (!target) {
        tk::kom3(Value("Nieotwarta baza " + list.alias), 0, 0, 3);
        return false;
    }
    detail::CustomerArea customers;
    if (!customers.open()) {
        tk::kom3(Value("Nie mox`na otworzyc` kartoteki kontrahento`w !"), 0, 0, 3);
        return false;
    }
    const int selected = db::areas().current_area();
    const Value colours = k_set_zestaw(Value(38));
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,F2/F3/F4-Sl`ownik,Enter/Ctrl+W-Zatwierdzenie,Esc-Wyjs`cie bez "
        "zatwierdzenia");
    tk::WindowGuard win(tk::_rozwin(-2, 10, 20, 13, 60, "Wprowadz` kontrahenta", Value(38)));
    db::WorkArea& k = customers.area();
    Value skrot(std::string(static_cast<size_t>(db::field_width(k, "skrot")), ' '));
    Value kod(std::string(static_cast<size_t>(db::field_width(k, "kontrahent")), ' '));
    uint32_t back_to = target->eof() ? 0 : target->recno();
    bool result = false;
    if (read_customer(skrot, kod)) {
        Value saved;
        db::zap_obszar(saved, list.alias, list.order);
        const uint32_t customer = k.recno();
        db::zap_obszar(saved, k.alias(), 1);
        k.go_to(customer);
        db::areas().select_area(k.number());
        if (!db::semaf_t()) {
            tk::kom3(Value("Dane wybranego kontrahenta nie be`da` wprowadzone !"), 0, 0, 3);
        } else {
            const std::string code = alltrim(db::field_text(k, "kontrahent"));
            db::areas().select_area(target->number());
            const int width = db::field_width(*target, list.code_field);
            bool row = false;
            if (target->seek(Value(padl(code, width)))) {
                tk::kom3(Value::array({Value("Wybrany kontrahent jux` istnieje !"),
                                       Value("jego dane zostana` ods`wiex`one !")}),
                         0, 0, 3);
                if (db::_rec_lock()) {
                    row = true;
                    result = list.copy(
                        [&](const char* f, const Value& v) { db::put_field(*target, f, v); });
                }
            } else {
                // The new row is made whole in memory and appended in one write: a station
                // killed meanwhile leaves no blank or half-filled row standing in the list.
                db::NewRecord r(target->table());
                result = list.copy([&](const char* f, const Value& v) { r.put(f, v); });
                row = result && db::_appe_image(r.image());
                result = row;
            }
            if (row) {
                back_to = target->recno();
                target->table().flush_record();
                db::_db_unlock(0);
            }
            db::areas().select_area(k.number());
            db::semaf_f();
        }
        db::odtw_obszar(saved);
    }
    if (back_to) target->go_to(back_to);
    db::areas().select_area(selected);
    k_set_zestaw(colours);
    return result;
}

}  // namespace platform::suite::customers
