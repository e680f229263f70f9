// Adding a substitute to a goods key and editing a substitute's remark (DODAJ_ZAM), with the
// checks of the substitute field (OK_ZAMIEN0) and of the pair before it is written
// (OK_ZAMIEN1), and the goods list as the field's dictionary (SLOWZAMIEN). The pair is checked
// again and written under the file lock of ZAMIEN, which also covers what the mirrored ways
// spread to the other substitutes.
#include <memory>

#include "goods/hooks.h"
#include "goods/list/list.h"
#include "goods/substitutes/in_branch.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods {

namespace {

// Tells whether goods cards are kept per price; a missing setting counts as no. The answer shapes
// the whole file: without it the price part of a key is 0.00, and prices are neither compared nor
// shown.
bool sp_ceny() {
    return memvar::log("sp_ceny", false);
}

double price_of_card(db::WorkArea& m) {
    return sp_ceny() ? e_round(db::field_num(m, "cena"), 2) : 0.0;
}

// Builds the full key for STAN_MAG order 2: firm parts, "11", then code, price and warehouse in
// fixed widths of 13, 13 and 3. Code "ABC", price 12.5 and warehouse 4 give "ABC" with ten blanks,
// "12.50" after eight blanks, and "4" after two. A change of any width makes the seeks miss.
std::string card_key(const std::string& code, double cena, double mag) {
    return text::_pl(suite::przeds() + suite::zaklad() + "11" + padr(code, 13) +
                     str(sp_ceny() ? cena : 0.0, 13, 2) + str(mag, 3, 0));
}

// Turns a table that is not open into a RuntimeError naming it, so callers may use the reference
// without a null test.
db::WorkArea& table(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(alias, std::string("the table ") + alias + " is not open");
    return *w;
}

// Takes klucz apart by position: code at 0 to 12, price at 13 to 25, warehouse at 26 to 28. The
// key has to be the full 29 characters, since substr throws when its start lies beyond the end.
// The same code in another warehouse is not "self" and may be a substitute.
bool is_self(const std::string& klucz, const std::string& code, double cena, double mag) {
    return padr(code, 13) == klucz.substr(0, 13) && mag == val(klucz.substr(26, 3)) &&
           (!sp_ceny() || cena == val(klucz.substr(13, 13)));
}

void self_message() {
    tk::kom3(Value("Towar nie mox`e byc` sam dla siebie zamiennikiem!"), 0, 0, 3);
}

// Reads the code and warehouse from the current record of m, so the caller must still stand on the
// refused card.
void recipe_message(db::WorkArea& m) {
    tk::kom3(Value::array({Value("Towar: " + db::field_text(m, "material") +
                                 " w magazynie: " + str(db::field_num(m, "magazyn"), 3, 0)),
                           Value("jest receptura` realizowana` w trakcie sprzedax`y."),
                           Value("Ten towar nie mox`e byc` zamiennikiem !")}),
             0, 0, 4);
}

// Finds the pair in ZAMIEN (order 1); the existing-pair message with the record number when
// asked. The record found is current.
bool pair_found(const std::string& klucz, const std::string& code, double cena, double mag) {
    // After the zaklad part the key holds two blocks of 29 characters, first the goods and then
    // the substitute. The direction therefore counts: A with substitute B is a different key from
    // B with substitute A. The seek moves ZAMIEN, so callers save its position first.
    db::WorkArea& z = table("zamien");
    return z.seek(Value(text::_pl(suite::zaklad() + klucz + padr(code, 13) +
                                  str(sp_ceny() ? cena : 0.0, 13, 2) + str(mag, 3, 0))));
}

// A recno of 0 means no record number is to be shown; a real one adds a fifth row.
void pair_message(const std::string& klucz, const std::string& code, double cena, double mag,
                  uint32_t recno) {
    // The rows are padded to one width so that they line up. With prices the longest is
    // 13+10+13+9+3 = 48 columns and fits in 52; without them it is the record number row, 23+7 =
    // 30, within 42.
    const size_t w = sp_ceny() ? 52 : 42;
    std::string g = klucz.substr(0, 13), s = padr(code, 13);
    if (sp_ceny()) {
        g += " o cenie: " + klucz.substr(13, 13);
        s += " o cenie: " + str(cena, 13, 2);
    }
    g += " w mag.: " + klucz.substr(26, 3);
    s += " w mag.: " + str(mag, 3, 0);
    Array lines{Value(padr("Dla towaru:", w)), Value(padr(g, w)),
                Value(padr("istnieje jux` zamiennik:", w)), Value(padr(s, w))};
    if (recno) lines.push_back(Value(padr("w rekordzie o numerze: " + str(recno, 7), w)));
    tk::kom3(Value::array(std::move(lines)), 0, 0, recno ? 5 : 4);
}

// The goods list picks the substitute with F2 freed for the list's own use while it is open
// (the field's F2 would open another list within it); the binding comes back after.
bool pick_from_list(std::string& code, double& cena, double& mag, bool& chosen_recipe) {
    db::WorkArea& m = table("stan_mag");
    ViewMaterArgs pick;
    pick.wybr_m = code;
    // The destructor puts the old F2 binding back even if the list throws.
    struct F2Freed {
        Value was = setkey(K_F2, Value());
        ~F2Freed() { setkey(K_F2, was); }
    };
    bool chosen;
    {
        const F2Freed freed;
        chosen = above::view_mater("wybor", pick);
    }
    // On a cancelled list the output arguments stay as they were, which ok_zamien0 relies on when
    // it lets the typed value stand.
    if (!chosen) return false;
    // The choice is read from STAN_MAG's current record, so nothing may move that table between
    // the list's return and these reads.
    code = db::field_text(m, "material");
    cena = price_of_card(m);
    mag = db::field_num(m, "magazyn");
    chosen_recipe = db::field_num(m, "typ_rec") == 2;
    return true;
}

}  // namespace

// The last check before writing. A new pair passes when its card exists, is neither the goods
// itself nor a recipe, and the pair is not yet in ZAMIEN. An edited pair passes only when the seek
// finds the very record being edited.
bool ok_zamien1(bool nowy, const std::string& klucz, const std::string& code, double cena,
                double mag) {
    db::WorkArea& z = table("zamien");
    // Must be taken before pair_found, whose seek moves ZAMIEN; otherwise the comparison below
    // would match the found record with itself.
    const uint32_t current = z.recno();
    // Every return puts both tables back. The edit in dodaj_zam depends on this, because it writes
    // the remark to the current ZAMIEN record straight after this check.
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    saved.save("ZAMIEN", 1);
    db::WorkArea& m = table("stan_mag");
    if (!m.seek(Value(card_key(code, cena, mag)))) {
        tk::kom3(Value("Brak zamiennika w magazynie !"), 0, 0, 3);
        return false;
    }
    if (db::field_text(m, "material") == klucz.substr(0, 13) &&
        db::field_num(m, "magazyn") == val(klucz.substr(26, 3)) &&
        (!sp_ceny() || e_round(db::field_num(m, "cena"), 2) == val(klucz.substr(13, 13)))) {
        self_message();
        return false;
    }
    // Applies with or without prices, while ok_zamien0 makes the recipe test only when cards are
    // not kept per price.
    if (db::field_num(m, "typ_rec") == 2) {
        tk::kom3(Value::array({Value("Receptura realizowana w trakcie sprzedax`y"),
                               Value("nie mox`e byc` zamiennikiem !")}),
                 0, 0, 3);
        return false;
    }
    if (pair_found(klucz, code, cena, mag)) {
        if (nowy) {
            pair_message(klucz, code, cena, mag, 0);
            return false;
        }
        // Same pair under another record number is a duplicate; its number is shown so the user
        // can find it.
        if (z.recno() != current) {
            pair_message(klucz, code, cena, mag, z.recno());
            return false;
        }
        return true;
    }
    // Reached when the pair is not in ZAMIEN: right for a new one, but for an edit it means the
    // record no longer answers to its own key, so it is refused.
    return nowy;
}

// Checks the substitute field and may fill in code, price and warehouse. A value picked with F2 is
// sought by its full key, a typed code by the code alone. If that does not settle on one
// acceptable card, the goods list opens. False keeps the value from being accepted.
bool ok_zamien0(bool nowy, const std::string& klucz, std::string& code, double& cena, double& mag) {
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    saved.save("ZAMIEN", 1);
    db::WorkArea& m = table("stan_mag");
    bool result = false;
    auto self_test = [&] {
        if (is_self(klucz, code, cena, mag)) {
            self_message();
            result = false;
        }
    };
    // Only warns and leaves the result alone; an existing pair is refused later by ok_zamien1.
    auto pair_test = [&] {
        if (nowy && pair_found(klucz, code, cena, mag)) pair_message(klucz, code, cena, mag, 0);
    };
    if (memvar::log("zeSlownika", false)) {
        // The mark serves one check only. Left set, it would make a code typed afterwards be
        // sought with the price and warehouse of the earlier pick.
        memvar::assign("zeSlownika", Value(false));
        if (m.seek(Value(card_key(code, cena, mag)))) {
            if (db::field_num(m, "typ_rec") == 2 && !sp_ceny())
                recipe_message(m);
            else
                result = true;
        }
        if (result) self_test();
        if (result) pair_test();
    } else if (m.seek(
                   Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + padr(code, 13))))) {
        if (db::field_num(m, "typ_rec") == 2 && !sp_ceny()) {
            recipe_message(m);
        } else {
            // The key sought ends after the code, so this is the first card with that code. Its
            // price and warehouse are read now because the skip below changes the current record.
            const uint32_t first = m.recno();
            const double first_price = price_of_card(m);
            const double first_mag = db::field_num(m, "magazyn");
            m.skip();
            // A next card with the same code and firm means the typed code is ambiguous. A code
            // held only in warehouse 1 is accepted with mag = 1; one held in warehouses 1 and 2
            // leaves the result false and opens the list.
            const bool second = !m.eof() && db::field_text(m, "material") == padr(code, 13) &&
                                db::field_text(m, "zaklad") == suite::zaklad() &&
                                db::field_text(m, "przeds") == suite::przeds();
            m.go_to(first);
            if (!second) {
                result = true;
                cena = first_price;
                mag = first_mag;
            }
        }
    }
    // Also reached after a refusal above, so picking the goods itself or a recipe leads back to
    // the list and not straight to the field.
    if (!result) {
        bool recipe = false;
        if (pick_from_list(code, cena, mag, recipe)) {
            if (recipe && !sp_ceny())
                recipe_message(m);
            else
                result = true;
        } else {
            result = true;  // the typed value stands; the final check judges it
        }
    }
    // Repeated because the list, or the single card found, may have set values not yet compared
    // with the goods.
    if (result) self_test();
    if (result) pair_test();
    return result;
}

// Sets the mark only after a real choice, telling ok_zamien0 that price and warehouse belong to
// the code. STAN_MAG is put back on return, so the choice travels in the three arguments alone.
std::string slowzamien(std::string& code, double& cena, double& mag) {
    memvar::assign("zeSlownika", Value(false));
    db::SavedAreas saved;
    saved.save("STAN_MAG", 2);
    bool recipe = false;
    if (pick_from_list(code, cena, mag, recipe)) memvar::assign("zeSlownika", Value(true));
    return code;
}

// Runs in three stages: entry in a window, choice of the way, then check and write under the lock.
// True is returned only once a record has been written and flushed; Esc, a refused check or a
// failed lock gives false.
bool dodaj_zam(const std::string& klucz, bool nowy) {
    db::WorkArea& z = table("zamien");
    const int selected = db::areas().current_area();
    tk::ColourSetGuard colours{Value(38)};
    memvar::PrivateScope privates;
    // Private to this call; ok_zamien0 and slowzamien pass their mark through it.
    privates.declare("zeSlownika", Value(false));
    const bool by_price = sp_ceny();
    // A new pair has two fields, code and remark; an edit has the remark alone, so opcja 1 is then
    // the remark.
    const int fields = nowy ? 2 : 1;
    Value code(std::string(static_cast<size_t>(db::field_width(z, "zamiennik")), ' '));
    double cena = 0, mag = 0;
    Value uwagi(std::string(static_cast<size_t>(db::field_width(z, "uwagi")), ' '));
    bool zapis = false;
    // Selects the caller's area again on every way out, early returns included.
    struct Back {
        int selected;
        ~Back() { db::areas().select_area(selected); }
    } back{selected};
    // Declared outside the window's block so that an edit keeps its semaphore past the entry,
    // through the way question and the write, until the function returns.
    std::unique_ptr<db::SemaphoreHold> semaphore;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 3, 3, 8, 75,
                                        std::string(nowy ? "Dodawanie" : "Edycja") + " zamiennika",
                                        Value(38)));
        if (!nowy) {
            // The semaphore call names no table, so ZAMIEN has to be the selected area while it is
            // taken.
            db::AreaGuard g(z.number());
            semaphore = std::make_unique<db::SemaphoreHold>(true);
            if (!*semaphore) return false;
            // Read only after the semaphore is held, so that the window starts from the record's
            // state under it.
            code = Value(db::field_text(z, "zamiennik"));
            cena = db::field_num(z, "cen_zam");
            mag = db::field_num(z, "mag_zam");
            uwagi = Value(db::field_text(z, "uwagi"));
        }
        const std::string bold = k_bold(Value(0), Value(38));
        auto at = [&](int row, int col, const std::string& text, bool value = false) {
            devpos(row, col);
            devout(text, value ? bold : std::string());
        };
        at(4, 5, "Towar:");
        at(4, 12, klucz.substr(0, 13), true);
        if (by_price) {
            at(4, 28, "Cena:");
            at(4, 34, klucz.substr(13, 13), true);
        }
        at(4, by_price ? 50 : 28, "Magazyn:");
        at(4, by_price ? 59 : 37, klucz.substr(26, 3), true);
        at(6, 5, "Zamiennik:");
        at(7, 5, "Uwagi:");
        // A separate step because the check or F2 can change price and warehouse; it is run again
        // after the code field is read.
        auto substitute_values = [&] {
            if (by_price) {
                at(6, 32, "Cena:");
                at(6, 38, str(cena, 13, 2), true);
            }
            at(6, by_price ? 54 : 32, "Magazyn:");
            at(6, by_price ? 63 : 41, str(mag, 3, 0), true);
        };
        if (!nowy) at(6, 16, code.str(), true);
        substitute_values();
        const std::string arrows_v = {char(24), char(25)}, arrows_h = {char(27), char(26)};
        tk::StatlineGuard help("F2-Sl`ownik/Lista," + arrows_v + "-Wybo`r pozycji," + arrows_h +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        int opcja = 1;
        for (;;) {
            if (nowy && opcja == 1) {
                memvar::assign("zeSlownika", Value(false));
                // Both blocks capture local variables by reference, so F2 must be rebound before
                // those go out of scope; the setkey after the read does that.
                const Value f2 = make_block([&](std::span<Value>) {
                    std::string c = code.str();
                    slowzamien(c, cena, mag);
                    code = Value(padr(c, 13));
                    return Value();
                });
                const Value before = setkey(K_F2, f2);
                const Value check = make_block([&](std::span<Value>) {
                    std::string c = code.str();
                    const bool ok = ok_zamien0(true, klucz, c, cena, mag);
                    // The check may have replaced the code from the list. It is copied back padded
                    // to 13, the width the keys and the field mask expect.
                    code = Value(padr(c, 13));
                    return Value(ok);
                });
                tk::read_par(6, 16, code, Value(std::string(13, 'X')), check);
                setkey(K_F2, before);
                substitute_values();
            } else if (opcja == fields) {
                tk::read_par(
                    7, 12, uwagi,
                    Value(std::string(static_cast<size_t>(db::field_width(z, "uwagi")), 'X')));
            }
            if (tk::inc_opcje(opcja, fields, 3)) break;
        }
    }
    if (lastkey() == K_ESC) return false;
    int way = 0;
    const Value* fixed = memvar::find("sp_zamlust");
    // A missing or non-numeric setting counts as 1, which means ask the user.
    const int sp_zamlust = fixed && fixed->is_num() ? static_cast<int>(fixed->num()) : 1;
    const std::string c = code.str();
    if (sp_zamlust == 1) {
        // The text is converted before padding, so the 65 columns count the converted characters.
        auto line = [](const std::string& s) { return Value(padr(text::_p(s), 65)); };
        const Value lines = Value::array(
            {line("Program dodaje zamiennik w naste`puja`cy sposo`b:"),
             line("\"  -> \" - jako zamiennik jednostronny do towaru;"),
             line("\" <-> \" - jako zamiennik lustrzany do towaru;"),
             line("\" ->> \" - jako zamiennik jednostronny do zamienniko`w towaru;"),
             line("\"<<->>\" - jako zamiennik lustrzany do zamienniko`w towaru;"),
             line("\"Rezygnacja\" - rezygnacja z tworzenia zamienniko`w lustrzanych.")});
        const Value buttons = Value::array({Value("  -> "), Value(" <-> "), Value(" ->> "),
                                            Value("<<->>"), Value(" Rezygnacja ")});
        way = tk::_alert(Value("Wybierz sposo`b dzial`ania:"), buttons, 1, Value(), lines);
        // The fifth button and any answer outside 1 to 4 become 0, which skips the write.
        if (way < 1 || way > 4) way = 0;
        // The reverse pair is already there, so only the one-sided record remains to be added.
        // Note that jest_lustrz takes the warehouse before the price, the opposite of ok_zamien1;
        // both are doubles, so a swap would compile unnoticed.
        if (way == 2 && jest_lustrz(klucz, c, mag, cena)) {
            tk::kom3(Value("Istnieje jux` zamiennik lustrzany do tworzonego !"));
            way = 1;
        }
    } else {
        // A fixed setting is one above the way it selects: 2 gives way 1 (one-sided), 5 gives way
        // 4. A setting of 0 gives -1 and nothing is written.
        way = sp_zamlust - 1;
    }
    if (way > 0) {
        // The lock names no table either, so ZAMIEN is selected first.
        db::AreaGuard g(z.number());
        db::FileLockHold file_lock;
        if (file_lock) {
            if (ok_zamien1(nowy, klucz, c, cena, mag)) {
                if (nowy) {
                    if (!z.append_blank(false)) {
                        tk::kom3(Value("Zamiennik nie zostal` zapisany !"), 0, 0, 3);
                    } else {
                        db::put_field(z, "zaklad", Value(suite::zaklad()));
                        db::put_field(z, "material", Value(klucz.substr(0, 13)));
                        db::put_field(z, "cena", Value(val(klucz.substr(13, 13)), 13, 2));
                        db::put_field(z, "magazyn", Value(val(klucz.substr(26, 3)), 3, 0));
                        db::put_field(z, "zamiennik", Value(padr(c, 13)));
                        db::put_field(z, "cen_zam", Value(cena, 13, 2));
                        db::put_field(z, "mag_zam", Value(mag, 3, 0));
                        // The new record is typed 1 when its reverse pair exists and 0 otherwise.
                        const bool mirror = jest_lustrz(klucz, c, mag, cena);
                        db::put_field(z, "typ_zam", Value(mirror ? 1.0 : 0.0));
                        // The record is complete and flushed before the mirror routines run; they
                        // are given no key, only flags.
                        z.table().flush_record();
                        const uint32_t added = z.recno();
                        if (mirror) zap_lustrz(false, Value(1.0));
                        if (way == 2) zam_lustrz(Value(false));
                        if (way == 3 || way == 4) zam_lus_all(Value(way == 4));
                        // Returns to the added record in case the calls above moved ZAMIEN;
                        // without it the remark could land in another record.
                        z.go_to(added);
                        db::put_field(z, "uwagi", uwagi);
                        z.table().flush_record();
                        zapis = true;
                    }
                } else {
                    // An edit changes the remark alone; the pair itself was only displayed.
                    db::put_field(z, "uwagi", uwagi);
                    z.table().flush_record();
                    zapis = true;
                }
            }
        }
    }
    return zapis;
}

}  // namespace goods
