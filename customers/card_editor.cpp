// The card customer editor DAN_KON_KAR: the customer form laid over the information window,
// used when the chip-card reader is enabled. In automatic mode the ten address and identity
// fields come from the card (read at once for a new customer, and on Alt+F4) and are not
// edited by hand. It shares the register editor's record handling, checks and write: nothing
// reaches the table before every check passed and the lock is taken.
#include <algorithm>
#include <span>
#include <string>

#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sc = platform::suite::customers;

namespace {

// The value padded with blanks to at least n characters.
Value at_least(const Value& v, int n) {
    const std::string s = v.as_str();
    return Value(static_cast<int>(s.size()) >= n ? s : padr(s, n));
}

tk::GetPtr edit_field(int row, int col, Value* v, std::string name, std::string picture = {}) {
    return std::make_shared<tk::Get>(
        row, col, [v] { return *v; }, [v](const Value& x) { *v = x; }, std::move(name),
        std::move(picture));
}

// A field wider than its room (up to the next label of its row, with one blank before it, or
// up to the frame) scrolls within the room; one that fits has no picture.
std::string within(const Value& v, int room) {
    return static_cast<int>(v.as_str().size()) > room ? "@S" + std::to_string(room) : "";
}

void show_flag(int row, int col, bool on) {
    term::devpos(row, col);
    term::devout(on ? "Tak" : "Nie", term::k_bold(Value(0), Value(38)));
}

// The key help of the automatic mode: four lines, together too long for the one key-help row.
const char* const kAutomaticHelp[] = {"Ctrl+F1-Informacja,F2-NIP/Banki,F8-Stal`y/Jednokrotny,",
                                      "F4-Dodatkowe dane kontrahenta,",
                                      "Alt+F4-Czytanie danych z czytnika kart chipowych KORDEMA",
                                      "F3-Pl`atnik VAT,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja"};

// Key help of several lines for the time of a scope. The lines that fit between the form's
// window (its last row `window_bottom`) and the key-help line stand on the rows just above the
// key-help line in the key-help colours; the key-help line shows the rest, a page at a time.
// The form stays whole, and what the lines cover comes back on every exit.
class KeyHelpLines {
  public:
    KeyHelpLines(std::span<const char* const> lines, int window_bottom)
        : above_(std::clamp<int>(term::maxrow() - 1 - window_bottom, 0,
                                 static_cast<int>(lines.size()) - 1)),
          last_(joined(lines.subspan(static_cast<size_t>(above_)))),
          top_(term::maxrow() - above_),
          bottom_(term::maxrow() - 1),
          saved_(top_ <= bottom_ ? term::savescreen(top_, 0, bottom_, term::maxcol())
                                 : std::string()) {
        const uint8_t attr = term::pair_attr(32, 9);
        for (int row = top_; row <= bottom_; ++row) {
            term::fill(row, 0, row, term::maxcol(), ' ', attr);
            term::put_text(row, 0, tk::screen_form(lines[static_cast<size_t>(row - top_)]), attr);
        }
    }
    ~KeyHelpLines() {
        if (top_ <= bottom_) term::restscreen(top_, 0, bottom_, term::maxcol(), saved_);
    }
    KeyHelpLines(const KeyHelpLines&) = delete;
    KeyHelpLines& operator=(const KeyHelpLines&) = delete;

  private:
    static std::string joined(std::span<const char* const> lines) {
        std::string text;
        for (const char* line : lines) text += (text.empty() ? "" : "\n") + std::string(line);
        return text;
    }
    int above_;
    tk::StatlineGuard last_;
    int top_, bottom_;
    std::string saved_;
};

bool regon_digits(const Value& regon) {
    const std::string r = alltrim(regon.as_str());
    if (r.empty() || sc::all_numerics(r) == r) return true;
    tk::kom3(Value("Regon powinien zawierac` same cyfry !"), 0, 0, 3);
    return false;
}

// The values a card read may bring longer than the table keeps (the form's own fields are no
// wider than the stored ones): a name longer than the name field keeps its whole text as the
// full name (where the table has one), as a handed-over name does in the register's own
// editor; each card value is then cut to its field, before the write rather than by it.
void fit_card_values(db::WorkArea& w, Value& gety, std::array<Value*, 24>& it) {
    Value& nazwa = *it[2];
    const std::string name = alltrim(nazwa.as_str());
    if (static_cast<int>(name.size()) > db::field_width(w, "nazwa") &&
        !a_daj_dana(gety, "NAZWAPELNA").is_nil())
        m_ascan(gety, "NAZWAPELNA", Value(), Value::memo(name));
    static const std::pair<int, const char*> kCardFields[] = {
        {1, "skrot"}, {3, "nazwa"},  {4, "nip"},  {5, "regon"}, {6, "ulica"},
        {7, "nr_d"},  {9, "miasto"}, {10, "kod"}, {14, "tel"},  {21, "osoba"}};
    for (const auto& [n, field] : kCardFields) {
        Value& v = *it[static_cast<size_t>(n) - 1];
        const int width = db::field_width(w, field);
        if (v.is_char() && static_cast<int>(rtrim(v.str()).size()) > width)
            v = Value(padr(v.str(), width));
    }
}

}  // namespace

bool dan_kon_kar(int y, bool czy_nowy, bool czy_automat) {
    db::WorkArea& w = detail::kontrahe();
    db::AreaGuard selected(w.number());
    if (!detail::may_edit(w, czy_nowy)) return false;
    const int r = y - 1;
    tk::ColourSetGuard colours{Value(38)};
    db::KeepArea entry(&w, db::KeepArea::kRecord);
    Value gety = detail::read_for_edit(w, czy_nowy);
    tk::WindowGuard panel(show_kon_kar(r));
    std::array<Value*, 24> it{};
    if (const int missing = detail::locate_items(gety, it)) {
        entry.restore();
        tk::kom3(Value("W rekordzie brak danej o numerze " + std::to_string(missing)), 0, 0, 3);
        return false;
    }
    detail::starting_values(it, czy_nowy);
    auto at = [&](int n) -> Value& { return *it[static_cast<size_t>(n) - 1]; };
    // The copy the write compares with and archives is the record as stored: the postal code
    // without the dash the form shows it with.
    const Value old_gety = detail::record_copy(gety);
    const int kod_width = static_cast<int>(at(10).as_str().size());
    // Each field takes as many characters as the record keeps of it, never more.
    const std::string kod = alltrim(at(10).as_str());
    at(10) =
        at_least(Value(kod.empty() ? std::string() : daj_kod(kod)), std::max(kod_width + 1, 9));
    Value dod_gety;
    if (!detail::additional_data(gety, dod_gety)) {
        entry.restore();
        return false;
    }
    Value tab_bank = detail::bank_list(w);
    entry.restore();
    if (czy_nowy && czy_automat) czyt_karte(r, gety);

    bool confirmed = false;
    for (;;) {
        tk::GetList list;
        if (!czy_automat) {
            list.push_back(edit_field(r, 9, &at(1), "SKROT", within(at(1), 24)));
            list.push_back(edit_field(r, 39, &at(4), "NIP", within(at(4), 15)));
            list.push_back(edit_field(r, 62, &at(5), "REGON",
                                      replicate("X", static_cast<int>(at(5).as_str().size()))));
            list.push_back(edit_field(r + 1, 9, &at(3), "NAZWA", "@S68"));
            list.push_back(edit_field(r + 2, 19, &at(21), "OSOBA", within(at(21), 59)));
            list.push_back(edit_field(r + 3, 7, &at(10), "KOD", "XXXXXXXXX"));
            list.push_back(edit_field(r + 3, 27, &at(9), "MIASTO", within(at(9), 25)));
            list.push_back(edit_field(r + 3, 58, &at(14), "TEL", within(at(14), 20)));
            list.push_back(edit_field(r + 4, 9, &at(6), "ULICA", within(at(6), 30)));
            list.push_back(edit_field(r + 4, 49, &at(7), "NR_D", within(at(7), 29)));
        }
        list.push_back(edit_field(r + 6, 9, &at(8), "NR_M", within(at(8), 11)));
        list.push_back(edit_field(r + 6, 29, &at(20), "DOSTAWCA"));
        list.back()->valid([&gety, r](tk::Get& g) {
            g.assign();
            return spr_dostawca(gety, r + 6, 29, true);
        });
        list.push_back(edit_field(r + 6, 56, &at(18), "GRUPA"));
        list.back()->valid([&](tk::Get& g) {
            g.assign();
            detail::fix_group(at(18));
            g.update_buffer();
            return true;
        });
        detail::post_office_field(list, r + 7, 10, at(11), at(9), czy_nowy);
        detail::discount_field(list, r + 7, 47, at(23));
        detail::limit_field(list, r + 7, 62, at(24));
        list.push_back(edit_field(r + 8, 11, &at(12), "SKRYTKA", within(at(12), 6)));
        list.push_back(edit_field(r + 8, 25, &at(13), "TELEX", within(at(13), 30)));
        list.push_back(edit_field(r + 8, 61, &at(15), "FAX", within(at(15), 17)));
        list.push_back(edit_field(r + 9, 8, &at(16), "EMAIL", "@S60"));
        list.push_back(edit_field(r + 10, 9, &at(17), "UWAGI", within(at(17), 31)));
        list.push_back(edit_field(r + 10, 48, &at(22), "NUMER", "@S25"));
        show_flag(r + 6, 64, at(19).as_log());
        show_flag(r + 6, 75, at(2).as_log());
        {
            std::vector<std::pair<int, std::function<void()>>> keys = {
                {term::K_F2,
                 [&] {
                     tk::GetPtr active = tk::getactive();
                     if (active && active->name() == "NIP")
                         sc::_nip("NIP");
                     else
                         sc::dod_banki(tab_bank, true);
                 }},
                {term::K_F3, [&] { zmien_param(true, r + 6, gety); }},
                {term::K_F8, [&] { zmien_param(false, r + 6, gety); }},
                {term::K_F4, [&] { kontr_dod(dod_gety); }},
            };
            if (czy_automat) keys.push_back({term::K_ALT_F4, [&] { czyt_karte(r, gety); }});
            detail::HotKeys hot(std::move(keys));
            static const char* const kSemiAutomaticHelp[] = {
                "F2-NIP/Banki,F8-Stal`y/Jedn.,F4-Dodatkowe dane kontrahenta,F3-Pl`atnik VAT,"
                "Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja"};
            KeyHelpLines help(czy_automat ? std::span<const char* const>(kAutomaticHelp)
                                          : std::span<const char* const>(kSemiAutomaticHelp),
                              r + 11);
            tk::myread(list, Value(), {term::K_F8, term::K_F4, term::K_F3, term::K_F2});
        }
        if (term::lastkey() == term::K_ESC) {
            if (detail::go_on_after_esc()) continue;
            break;
        }
        if (!detail::record_checks(gety, it, r + 6, czy_nowy)) continue;
        if (!sc::spr_kskrot(czy_nowy, Value(padr(at(1).as_str(), 10)))) continue;
        if (!regon_digits(at(5))) continue;
        detail::fix_group(at(18));
        const Value typed_code = at(10);
        // Back in its stored form and width (a longer one is cut with the card's values).
        const std::string digits = rtrim(strtran(at(10).as_str(), "-", ""));
        at(10) = Value(static_cast<int>(digits.size()) <= kod_width ? padr(digits, kod_width)
                                                                    : digits);
        fit_card_values(w, gety, it);
        // A write the suite refused keeps the form open with the entries; a lock not granted
        // (or a failed append) ends it with nothing written.
        const detail::StoreResult stored =
            detail::store_customer(w, czy_nowy, tab_bank, gety, dod_gety, old_gety);
        if (stored == detail::StoreResult::kWriteRefused) {
            at(10) = typed_code;
            continue;
        }
        confirmed = stored == detail::StoreResult::kStored;
        break;
    }
    return confirmed;
}

namespace {

const expr::Registrar reg_dan_kon_kar("DAN_KON_KAR", [](expr::Args& a) -> Value {
    return Value(dan_kon_kar(static_cast<int>(a[0].as_num(11)), a[1].as_log(), a[2].as_log()));
});

}  // namespace

}  // namespace customers
