// The reserved quantity of one goods item: the dialog "Rezerwacja towaru" (ED_BLOK_ZAM) over
// the current goods card, writing the edited reservations of the item's orders (ZAP_REZ_TOW)
// and zeroing them (ZERUJ_REZERWACJE).
//
// Lock order: the card's semaphore and its record lock (taken once the dialog and the editor
// have been left, never while they wait for the operator), then for each changed reservation
// record its order header's semaphore, the record's semaphore and its lock.
// Everything is locked in a first pass and written in a second, so the card's rezerwacja moves
// by exactly what was written into the records, or nothing is written at all. The second pass
// writes only the records the first one locked: a record another station added or changed
// between the passes is its own change and stays as that station left it. The first pass takes
// only the records this station's editor changed (their semaphores held since the edit): a
// line another station's editor changed meanwhile is that station's.
#include "orders/orders.h"
#include "orders/reservations/holds.h"
#include "orders/reservations/reservations.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace orders {

using rez::area;

namespace {

// The reservation records of the card's goods item follow while the cursor is on one.
bool of_item(db::WorkArea& z, db::WorkArea& m) {
    return !z.eof() && db::field_num(z, "cena") == db::field_num(m, "cena") &&
           db::field_text(z, "material") == db::field_text(m, "material") &&
           db::field_num(z, "magazyn") == db::field_num(m, "magazyn") &&
           db::field_text(z, "zaklad") == suite::zaklad();
}

std::string item_key_of(db::WorkArea& m) {
    return rez::item_key(static_cast<int>(db::field_num(m, "magazyn")),
                         db::field_text(m, "material"), db::field_num(m, "cena"));
}

// ZAMOW opened as a set for the time of a routine; closing the set closes the table only
// when it was not open before.
class ZamowOpen {
  public:
    ZamowOpen() : ok_(db::_open_set("ZAMOW", "S")) {}
    ~ZamowOpen() {
        if (ok_) db::_close_set("ZAMOW");
    }
    ZamowOpen(const ZamowOpen&) = delete;
    ZamowOpen& operator=(const ZamowOpen&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

void write_card(db::WorkArea& m, const char* field, const Value& v) {
    db::put_field(m, field, v);
    m.table().flush_record();
    rez::point();
}

std::string card_entry_of(db::WorkArea& m) {
    return rez::card_entry(static_cast<int>(db::field_num(m, "magazyn")),
                           db::field_text(m, "material"), db::field_num(m, "cena"));
}

// The card, just taken, holds what the dialog showed (always true without a dialog's figures).
bool card_as_shown(db::WorkArea& m, CardShown* shown) {
    if (!shown) return true;
    if (db::field_value(m, "blokada").as_log() == shown->blokada &&
        db::field_num(m, "rezerwacja") == shown->rezerwacja)
        return true;
    shown->changed = true;
    return false;
}

}  // namespace

bool zap_rez_tow(const Value& wymag_rez, bool blokada, CardShown* shown) {
    db::WorkArea& m = area("stan_mag");
    db::WorkArea& nag = area("naglowek");
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    ZamowOpen open;
    if (!open.ok()) return false;
    db::WorkArea& z = area("zamow");
    rez::ItemEdit edit;
    db::KeepArea keep_z(&z);
    z.set_order(rez::kOrderItem);
    db::areas().select_area(z.number());
    if (!rezerwacja(3, wymag_rez)) return false;

    const std::string key = item_key_of(m);
    if (!z.seek(Value(key))) {
        const bool by_price = !stock::price_history();
        tk::kom3(Value::array(
                     {Value("Nie znaleziono rezerwacji"),
                      Value("dla towaru: " + alltrim(text::_p(db::field_text(m, "material"))) +
                            (by_price ? " o cenie " + alltrim(str(db::field_num(m, "cena"), 13, 2))
                                      : std::string()) +
                            " w mag. " + str(db::field_num(m, "magazyn"), 3, 0) + " !")}),
                 0, 0, 3);
        return false;
    }
    rez::Holds holds;
    if (!holds.take(m, shown && shown->semaphore) || !card_as_shown(m, shown)) return false;
    tk::WindowGuard note(tk::kom4(Value("zapis rezerwacji do baz")));
    const double total = 2 * static_cast<double>(rez::count_keys(z, key));
    double counter = 0;
    tk::ProgressBar bar;
    bool all = true;
    for (z.seek(Value(key)); of_item(z, m); z.skip()) {
        bar.step(++counter, total);
        if (db::field_num(z, "il_blok") == db::field_num(z, "new_blok")) continue;
        // A record another station's editor changed is left to it.
        if (!rez::ItemEdit::current()->has_semaphore(z, z.recno())) continue;
        const uint32_t at = z.recno();
        if (!nag.seek(Value(suite::przeds() + suite::zaklad() + db::field_text(z, "odnosnik"))) ||
            !holds.semaphore(nag) || !holds.take(z, true)) {
            all = false;
            break;
        }
        if (z.recno() != at) z.go_to(at);
    }
    bool result = false;
    rez::ChangeRecord record;
    if (all && record.begin("", {card_entry_of(m)}) && z.seek(Value(key))) {
        double difference = 0;
        for (; of_item(z, m); z.skip()) {
            bar.step(++counter, total);
            if (!holds.holds(z, z.recno())) continue;
            const double il_blok = db::field_num(z, "il_blok");
            const double new_blok = db::field_num(z, "new_blok");
            if (il_blok == new_blok) continue;
            difference += new_blok - il_blok;
            db::put_field(z, "il_blok", Value(new_blok));
            z.table().flush_record();
            rez::point();
        }
        write_card(m, "rezerwacja", Value(db::field_num(m, "rezerwacja") + difference));
        write_card(m, "blokada", Value(blokada));
        result = true;
    }
    return result;
}

bool zeruj_rezerwacje(double& left) {
    left = 0;
    db::WorkArea& m = area("stan_mag");
    const int selected = db::areas().current_area();
    ZamowOpen open;
    if (!open.ok()) {
        db::areas().select_area(selected);
        return false;
    }
    db::WorkArea& z = area("zamow");
    bool result = true;
    {
        db::KeepArea keep(&z);
        z.set_order(rez::kOrderItem);
        db::areas().select_area(z.number());
        const std::string key = item_key_of(m);
        const double total = 2 * static_cast<double>(rez::count_keys(z, key));
        if (z.seek(Value(key))) {
            tk::WindowGuard note(tk::kom4(Value("zerowanie rezerwacji towaru")));
            tk::ProgressBar bar;
            double counter = 0;
            rez::Holds holds;
            for (; of_item(z, m); z.skip()) {
                bar.step(++counter, total);
                if (!holds.take(z, true)) {
                    result = false;
                    break;
                }
            }
            rez::ChangeRecord record;
            if (result && !record.begin("", {card_entry_of(m)})) result = false;
            if (result) {
                for (z.seek(Value(key)); of_item(z, m); z.skip()) {
                    bar.step(++counter, total);
                    if (!holds.holds(z, z.recno())) {
                        left += db::field_num(z, "il_blok");
                        continue;
                    }
                    db::put_field(z, "il_blok", Value(0.0));
                    db::put_field(z, "new_blok", Value(0.0));
                    z.table().flush_record();
                    rez::point();
                }
            }
        }
    }
    db::areas().select_area(selected);
    return result;
}

bool ed_blok_zam(const Value& wymag_rez, const Value& lBlokSemaf) {
    db::WorkArea& m = area("stan_mag");
    const bool take_semaphore = lBlokSemaf.is_log() ? lBlokSemaf.log() : true;
    const std::string picture = rez::quantity_picture();
    auto reserved_row = [&] {
        term::devpos(12, 14);
        const std::string label = tk::screen_form("Zarezerwowana ilos`c` towaru: ");
        term::devout(label);
        term::devout(transform(Value(db::field_num(m, "rezerwacja")), picture),
                     term::k_bold(Value(0), Value(38)));
    };
    const std::string control = "Kontrola zarezerwowanej ilos`ci dla towaru:";
    const bool view_only = suite::pikuprawn() < 3;
    if (view_only) {
        Value shown(db::field_value(m, "blokada").as_log());
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 14, 71, "Rezerwacja towaru", Value(38)));
        reserved_row();
        tk::taknie(13, 14, text::_p(control), shown, false);
        tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
        term::inkey(0);
        return false;
    }
    // The dialog waits for the operator with nothing of the card held, so that no other
    // station's save waits for him. What he decided is written under the card's semaphore and
    // record lock, taken after the dialog, only when the card still holds the figures the dialog
    // showed; when another station changed it meanwhile, nothing is written and the dialog is
    // shown again on the card as it now stands. The card's semaphore is checked first: while
    // another station holds it (its own dialog writing, a document's line on the card) the
    // dialog does not open.
    for (;;) {
        if (take_semaphore) {
            rez::Holds card_semaphore;
            if (!card_semaphore.semaphore(m)) return false;
        }
        m.go_to(m.recno());  // the card as it now stands
        CardShown shown{db::field_value(m, "blokada").as_log(), db::field_num(m, "rezerwacja"),
                        take_semaphore};
        Value chosen(shown.blokada);
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 15, 71, "Rezerwacja towaru", Value(38)));
        reserved_row();
        Value lens = Value::array();
        term::devpos(13, 14);
        term::devout(tk::_len(control, 1, lens));
        term::devpos(14, 14);
        term::devout(tk::_len("Zmiana zarezerwowanej ilos`ci dla towaru:", 2, lens));
        const int col1 = 14 + static_cast<int>(lens.arr()[0].num()) + 1;
        const int col2 = 14 + static_cast<int>(lens.arr()[1].num()) + 1;
        const std::string arrows_v = {char(24), char(25)};
        const std::string arrows_h = {char(27), char(26)};
        tk::StatlineGuard help("F2-Lista," + arrows_v + "-Wybo`r pozycji," + arrows_h +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        const Value kinds =
            Value::array({Value(" Bez zmian "), Value(" Zmiana    "), Value(" Zerowanie ")});
        Value kind(1.0);
        int opcja = 1;
        for (;;) {
            if (opcja == 1)
                tk::wybor_op(13, col1, chosen);
            else
                tk::wybor_op(14, col2, kind, kinds);
            if (tk::inc_opcje(opcja, 2, 3)) break;
        }
        if (term::lastkey() == term::K_ESC) break;
        const int k = static_cast<int>(kind.num());
        const bool flag = chosen.as_log();
        if (k == 2) {
            zap_rez_tow(wymag_rez, flag, &shown);
        } else if (k == 3 || flag != shown.blokada) {
            rez::Holds lock;
            rez::ChangeRecord record;
            if (lock.take(m, take_semaphore) && card_as_shown(m, &shown) &&
                record.begin("", {card_entry_of(m)})) {
                double left = 0;
                if (k == 3 && zeruj_rezerwacje(left)) write_card(m, "rezerwacja", Value(left));
                write_card(m, "blokada", Value(flag));
            }
        }
        if (!shown.changed) break;
    }
    if (!wymag_rez.is_num()) return true;
    return !db::field_value(m, "blokada").as_log() ||
           wymag_rez.num() >= db::field_num(m, "rezerwacja");
}

}  // namespace orders
