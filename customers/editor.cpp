// The customer record editor DANE_KONTRAH, with its additional-data form KONTR_DOD and the
// full-name editor ED_DUZA_NAZWA.
//
// The form never edits the table's fields directly: it reads the whole record into a record
// array, finds every item it needs by name, lets the operator edit the array and hands it to
// ZAMIANA. A change is written under the record's lock; a new customer's code is taken and its
// record appended while the whole table is locked, so two stations never give one code twice.
#include <functional>
#include <vector>

#include "customers/customers.h"
#include "customers/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sc = platform::suite::customers;

namespace {

// The value of a named item of a record array, to be read and written in place; nullptr when
// the array has no such item. Names are compared exactly (the record array holds them in
// capitals, as the editors ask for them); the first match wins.
Value* item(Value& gety, std::string_view name) {
    if (!gety.is_array()) return nullptr;
    for (Value& it : gety.arr()) {
        if (!it.is_array() || it.arr().size() < 2) continue;
        if (it.arr()[0].is_char() && it.arr()[0].str() == name) return &it.arr()[1];
    }
    return nullptr;
}

// A form field bound to a value that lives in a record array (or any array element).
tk::GetPtr field(int row, int col, Value* v, std::string name, std::string picture = {}) {
    return std::make_shared<tk::Get>(
        row, col, [v] { return *v; }, [v](const Value& x) { *v = x; }, std::move(name),
        std::move(picture));
}

// A text cut or padded to the width of the item's present value (the field's width).
Value fitted(const Value& like, std::string_view text) {
    return Value(padr(text, static_cast<int>(like.as_str().size())));
}

constexpr const char* kItems[24] = {"SKROT",   "WYBRANY",  "NAZWA",  "NIP",   "REGON",  "ULICA",
                                    "NR_D",    "NR_M",     "MIASTO", "KOD",   "POCZTA", "SKRYTKA",
                                    "TELEX",   "TEL",      "FAX",    "EMAIL", "UWAGI",  "GRUPA",
                                    "CZY_VAT", "DOSTAWCA", "OSOBA",  "NUMER", "UPUST",  "LIMIT_Z"};

void label(int row, int col, const char* text) {
    term::devpos(row, col);
    term::devout(tk::screen_form(text), term::k_norm(Value(0), Value(38)));
}

void flag(int row, int col, bool on) {
    term::devpos(row, col);
    term::devout(on ? "Tak" : "Nie", term::k_bold(Value(0), Value(38)));
}

// The labels of the customer panel under the form, at its rows r to r + 8.
void panel_labels(int r) {
    label(r, 1, "Skro`t:");
    label(r, 21, "Status:");
    label(r, 49, "Grupa:");
    label(r, 59, "VAT:");
    label(r, 68, "Stal`y:");
    label(r + 1, 1, "Nazwa:");
    label(r + 2, 1, "NIP:");
    label(r + 2, 27, "REGON:");
    label(r + 2, 52, "Limit:");
    label(r + 3, 1, "Osoba upowax`niona:");
    label(r + 3, 55, "Upust:");
    label(r + 4, 1, "Ulica:");
    label(r + 4, 42, "Nr:");
    label(r + 4, 65, "Lokal:");
    label(r + 5, 1, "Miejscowos`c`:");
    label(r + 5, 42, "Kod:");
    label(r + 6, 1, "Skrytka:");
    label(r + 6, 22, "Tx:");
    label(r + 6, 35, "Tel:");
    label(r + 6, 57, "Fax:");
    label(r + 7, 1, "E-mail:");
    label(r + 8, 1, "Uwagi:");
    label(r + 8, 41, "Numer:");
}

}  // namespace

bool kontr_dod(Value& dod_gety) {
    Value edited = Value::array(11);
    for (size_t i = 1; i <= 11; ++i) edited.at(i) = dod_gety.at(i);
    tk::StatlineGuard line("Enter/Ctrl+W-Potwierdzenie,Esc-Rezygnacja");
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 3, 5, 16, 75, "Dodatkowe dane kontrahenta", Value(38)));
    db::WorkArea* k = db::areas().find("kontrahe");
    auto xs = [k](const char* name) { return replicate("X", k ? db::field_width(*k, name) : 10); };
    // A value below zero is refused with its message.
    auto not_negative = [](const char* message) {
        return [message](tk::Get& g) {
            g.assign();
            if (g.var_get().as_num() >= 0) return true;
            tk::kom3(Value(message), 0, 0, 3);
            return false;
        };
    };
    struct Field {
        int row, col;
        const char* label;
        std::string picture;
        std::function<bool(tk::Get&)> check;
    };
    const Field fields[11] = {
        {5, 14, "Data: ", "@D", nullptr},
        {6, 14, "Uwagi: ", "@S61", nullptr},
        {7, 14, nullptr, "@S61", nullptr},
        {8, 26, "PESEL: ", xs("pesel"),
         [](tk::Get& g) {
             g.assign();
             return sc::vpesel(g.var_get(), memvar::num("p_kontrpes") == 2 ? 2 : 0);
         }},
        {9, 26, "Nr dow. tox`samos`ci: ", xs("dow_os"), nullptr},
        {10, 26, "Data wydania: ", "@D", nullptr},
        {11, 26, "Organ wydaja`cy: ", xs("organ_wyd"), nullptr},
        {12, 14, "ILN: ", "@S13", nullptr},
        {13, 30, "Termin pl`atnos`ci (dni): ", "999",
         not_negative("Termnin pl`atnos`ci nie mox`e byc` mniejszy nix` 0!")},
        {14, 28, "Limit salda opakowan`: ", "9999999999.99",
         not_negative("Limit nie mox`e byc mniejszy nix` ZERO !")},
        {15, 30, "Procent salda opakowan`: ", "999.99",
         not_negative("Procent limitu nie mox`e byc mniejszy nix` ZERO !")},
    };
    tk::GetList list;
    for (size_t i = 0; i < 11; ++i) {
        const Field& f = fields[i];
        if (f.label) label(f.row, 6, f.label);
        list.push_back(
            field(f.row, f.col, &edited.at(i + 1), "DOD" + std::to_string(i + 1), f.picture));
        if (f.check) list.back()->valid(f.check);
    }
    tk::readmodal(list);
    if (term::lastkey() != term::K_ESC)
        for (size_t i = 1; i <= 11; ++i) dod_gety.at(i) = edited.at(i);
    return true;
}

bool ed_duza_nazwa(Value& gety) {
    Value* full = item(gety, "NAZWAPELNA");
    if (!full) return true;  // a table without the full name: nothing to edit
    const std::string title =
        " Pel`na nazwa kontrahenta: " + alltrim(db::field_text(detail::kontrahe(), "skrot"));
    *full = Value::memo(tk::edyt_opis(full->as_str(), title));
    return true;
}

namespace detail {

Value read_for_edit(db::WorkArea& w, bool czy_nowy) {
    if (czy_nowy) w.go_to(w.table().record_count() + 1);  // the blank record
    db::AreaGuard g(w.number());
    return db::read_rekord();
}

int locate_items(Value& gety, std::array<Value*, 24>& it) {
    for (size_t i = 0; i < 24; ++i) {
        it[i] = item(gety, kItems[i]);
        if (!it[i]) return static_cast<int>(i) + 1;
    }
    return 0;
}

void starting_values(std::array<Value*, 24>& it, bool czy_nowy) {
    auto at = [&it](int n) -> Value& { return *it[static_cast<size_t>(n) - 1]; };
    const std::string miasto = memvar::text("p_miasto"), kod = memvar::text("p_kod");
    if (czy_nowy) {
        at(2) = Value(ktora_grupa() != "2");
        if (!alltrim(miasto).empty()) {
            at(9) = fitted(at(9), miasto);
            at(11) = fitted(at(11), miasto);
        }
        if (!alltrim(kod).empty()) at(10) = fitted(at(10), kod);
        at(18) = Value("1");
        at(19) = Value(memvar::log("p_podp_vat"));
    }
    at(20) = Value(sc::shstkontr(czy_nowy ? "" : at(20).as_str(), true));
}

Value record_copy(const Value& gety) {
    Value copy = Value::array(0);
    for (const Value& pair : gety.arr())
        copy.arr().push_back(Value::array({pair.at(1), pair.at(2)}));
    return copy;
}

bool additional_data(Value& gety, Value& dod_gety) {
    dod_gety = Value::array(11);
    for (size_t i = 0; i < 11; ++i) {
        Value* v = item(gety, additional_names()[i]);
        if (!v) return false;
        dod_gety.at(i + 1) = (i == 1 || i == 2) ? Value(padr(v->as_str(), 80)) : *v;
    }
    return true;
}

Value bank_list(db::WorkArea& w) {
    Value tab_bank = Value::array(18);
    for (int i = 1; i <= 9; ++i) {
        const std::string b = bank_item("bank", i), k = bank_item("konto", i);
        tab_bank.at(static_cast<size_t>(i)) =
            Value(db::has_field(w, b) ? db::field_text(w, b) : std::string());
        tab_bank.at(static_cast<size_t>(9 + i)) =
            Value(db::has_field(w, k) ? db::field_text(w, k) : std::string());
    }
    return tab_bank;
}

void fix_group(Value& grupa) {
    const std::string g = grupa.as_str(), groups = allowed_groups();
    if (g.size() != 1 || groups.find(g[0]) == std::string::npos) grupa = Value("1");
}

StoreResult store_customer(db::WorkArea& w, bool czy_nowy, const Value& tab_bank, Value& gety,
                           const Value& dod_gety, const Value& old_gety) {
    db::AreaGuard g(w.number());
    const Value entered = record_copy(gety);
    bool stored = false, refused = false;
    if (!czy_nowy) {
        if (db::_rec_lock()) {
            stored = zamiana(tab_bank, gety, std::nullopt, dod_gety, old_gety);
            refused = !stored;
            db::_db_unlock(0);
        }
    } else if (db::_file_lock()) {
        const std::string code = next_code();
        if (db::_appe_blan()) {
            stored = zamiana(tab_bank, gety, code, dod_gety, old_gety);
            refused = !stored;
            if (refused) w.delete_record();  // the blank record appended for it
        }
        db::_db_unlock(0);
    }
    if (!w.eof()) w.go_to(w.recno());
    if (!stored) {
        // Back to the form with the operator's entries as they were typed (the write turned
        // the status into its stored form and merged the banks and additional data).
        for (size_t i = 1; i <= gety.arr().size() && i <= entered.arr().size(); ++i)
            gety.at(i).at(2) = entered.at(i).at(2);
    }
    if (refused) tk::kom3(Value("Nie zapisano danych kontrahenta !"), 0, 0, 3);
    return stored    ? StoreResult::kStored
           : refused ? StoreResult::kWriteRefused
                     : StoreResult::kNotLocked;
}

void limit_field(tk::GetList& list, int row, int col, Value& limit) {
    if (suite::pikuprawn() >= 3) {
        list.push_back(field(row, col, &limit, "LIMIT_Z", "999999999999.99"));
    } else {
        term::devpos(row, col);
        term::devoutpict(limit, "999999999999.99", term::k_bold(Value(0), Value(38)));
    }
}

void discount_field(tk::GetList& list, int row, int col, Value& upust) {
    list.push_back(field(row, col, &upust, "UPUST", "999.99"));
    list.back()->valid([](tk::Get& g) {
        g.assign();
        const double v = g.var_get().as_num();
        return v >= 0 && v <= 100;
    });
}

void post_office_field(tk::GetList& list, int row, int col, Value& poczta, Value& miasto,
                       bool czy_nowy) {
    list.push_back(field(row, col, &poczta, "POCZTA", "@S26"));
    if (czy_nowy)
        list.back()->when([&poczta, &miasto](tk::Get& g) {
            if (alltrim(poczta.as_str()).empty() && !alltrim(miasto.as_str()).empty()) {
                poczta = fitted(poczta, miasto.as_str());
                g.update_buffer();
            }
            return true;
        });
}

bool may_edit(db::WorkArea& w, bool czy_nowy) {
    if (czy_nowy || !is_empty_customer(w)) return true;
    tk::kom3(Value("'Pusty' kontrahent musi pozostac` nie zmieniony !"), 0, 0, 3);
    return false;
}

bool record_checks(Value& gety, std::array<Value*, 24>& it, int status_row, bool czy_nowy) {
    return name_given(*it[2]) && spr_dostawca(gety, status_row, 29, true) &&
           spr_nip(it[3]->as_str(), czy_nowy) && spr_licencje(it[21]->as_str(), czy_nowy);
}

bool go_on_after_esc() {
    return memvar::num("p_query") > 1 && tk::decyzja(false, Value("Czy kontynuowac` ?"));
}

bool name_given(const Value& nazwa) {
    if (!alltrim(nazwa.as_str()).empty()) return true;
    tk::kom3(Value("Nazwa kontrahenta musi byc` wypel`niona !"), 0, 0, 3);
    return false;
}

HotKeys::HotKeys(std::vector<std::pair<int, std::function<void()>>> keys) {
    for (auto& [code, fn] : keys) {
        codes_.push_back(code);
        term::setkey(code, expr::make_block([f = fn](std::span<Value>) {
                         f();
                         return Value();
                     }));
    }
}

HotKeys::~HotKeys() {
    for (int code : codes_) term::setkey(code, Value());
}

}  // namespace detail

bool dane_kontrah(int y, bool czy_nowy, const Value& aNewKontr) {
    db::WorkArea& w = detail::kontrahe();
    db::AreaGuard selected(w.number());
    if (!detail::may_edit(w, czy_nowy)) return false;
    const int r = y - 1;
    tk::ColourSetGuard colours{Value(38)};
    const int bottom = std::min(r + 9, term::maxrow() - 2);
    tk::WindowGuard panel(tk::save_window(r, 0, bottom, term::maxcol()));
    term::fill(r, 0, bottom, term::maxcol(), ' ', term::pair_attr(38, 1));
    panel_labels(r);

    db::KeepArea entry(&w, db::KeepArea::kRecord);
    Value gety = detail::read_for_edit(w, czy_nowy);
    std::array<Value*, 24> it{};
    if (const int missing = detail::locate_items(gety, it)) {
        entry.restore();
        tk::kom3(Value::array({Value("W rekordzie kontrahenta brak danej !"),
                               Value("Nr kolejny danej: " + std::to_string(missing))}),
                 0, 0, 3);
        return false;
    }
    detail::starting_values(it, czy_nowy);
    auto at = [&](int n) -> Value& { return *it[static_cast<size_t>(n) - 1]; };
    const Value old_gety = detail::record_copy(gety);
    if (aNewKontr.is_array()) {
        auto arg = [&](size_t n) {
            return n <= aNewKontr.arr().size() ? alltrim(aNewKontr.at(n).as_str()) : std::string();
        };
        const std::string name = arg(2);
        at(1) = fitted(at(1), name);
        at(3) = fitted(at(3), name);
        if (name.size() > 70)
            if (Value* full = item(gety, "NAZWAPELNA")) *full = Value::memo(name);
        at(4) = fitted(at(4), aNewKontr.arr().size() >= 1 ? aNewKontr.at(1).as_str() : "");
        at(10) = fitted(at(10), strtran(arg(3), "-", ""));
        at(9) = fitted(at(9), arg(4));
        at(6) = fitted(at(6), arg(5));
        const std::string building = arg(6);
        const size_t slash = building.find('/');
        at(7) = fitted(at(7), slash == std::string::npos ? building : building.substr(0, slash));
        at(8) = fitted(at(8), slash == std::string::npos ? "" : building.substr(slash + 1));
    }
    Value dod_gety;
    if (!detail::additional_data(gety, dod_gety)) {
        entry.restore();
        return false;
    }
    Value tab_bank = detail::bank_list(w);
    entry.restore();

    bool confirmed = false;
    flag(r, 64, at(19).as_log());
    flag(r, 75, at(2).as_log());
    for (;;) {
        tk::GetList list;
        list.push_back(field(r, 9, &at(1), "SKROT"));
        list.back()->valid([czy_nowy](tk::Get&) { return sc::spr_kskrot(czy_nowy); });
        list.push_back(field(r, 29, &at(20), "DOSTAWCA"));
        list.back()->valid([&gety, r](tk::Get& g) {
            g.assign();
            return spr_dostawca(gety, r, 29, true);
        });
        list.push_back(field(r, 56, &at(18), "GRUPA"));
        list.back()->valid([&](tk::Get& g) {
            g.assign();
            detail::fix_group(at(18));
            g.update_buffer();
            return true;
        });
        list.push_back(field(r + 1, 8, &at(3), "NAZWA", "@S70"));
        list.back()->valid([](tk::Get& g) { return !alltrim(g.buffer()).empty(); });
        term::devpos(r + 2, 7);
        term::devout(space(15));
        list.push_back(field(r + 2, 7, &at(4), "NIP"));
        list.back()->valid([](tk::Get& g) {
            g.assign();
            return sc::vnip(g.var_get(), memvar::num("p_kontrnip") == 2 ? 2 : 0);
        });
        list.push_back(field(r + 2, 34, &at(5), "REGON",
                             replicate("X", static_cast<int>(at(5).as_str().size()))));
        list.back()->valid([](tk::Get& g) {
            g.assign();
            return sc::vregon(g.var_get(), memvar::num("p_kontrreg") == 2 ? 2 : 0);
        });
        detail::limit_field(list, r + 2, 62, at(24));
        list.push_back(field(r + 3, 20, &at(21), "OSOBA", "@S33"));
        detail::discount_field(list, r + 3, 62, at(23));
        // The street scrolls within its room: the house number's "Nr:" follows it.
        list.push_back(field(r + 4, 9, &at(6), "ULICA", "@S32"));
        list.push_back(field(r + 4, 47, &at(7), "NR_D"));
        list.push_back(field(r + 4, 72, &at(8), "NR_M"));
        // The town and the phone scroll within their room: "Kod:" and "Fax:" follow them.
        list.push_back(field(r + 5, 15, &at(9), "MIASTO", "@S26"));
        list.push_back(field(r + 5, 47, &at(10), "KOD", "@R 99-999"));
        detail::post_office_field(list, r + 5, 54, at(11), at(9), czy_nowy);
        list.push_back(field(r + 6, 11, &at(12), "SKRYTKA"));
        // The telex and the phone scroll within their room ("Tel:" and "Fax:" follow them), the
        // fax, the post office and the remarks within the screen and before "Numer:".
        list.push_back(field(r + 6, 25, &at(13), "TELEX", "@S10"));
        list.push_back(field(r + 6, 39, &at(14), "TEL", "@S17"));
        list.push_back(field(r + 6, 61, &at(15), "FAX", "@S19"));
        list.push_back(field(r + 7, 9, &at(16), "EMAIL", "@S60"));
        list.push_back(field(r + 8, 9, &at(17), "UWAGI", "@S31"));
        list.push_back(field(r + 8, 48, &at(22), "NUMER", "@S25"));
        {
            detail::HotKeys hot({
                {term::K_F2,
                 [&] {
                     tk::GetPtr active = tk::getactive();
                     const std::string name = active ? active->name() : "";
                     if (name == "NIP") {
                         sc::_nip("NIP");
                     } else if (name == "DOSTAWCA") {
                         active->assign();
                         spr_dostawca(gety, r, 29, false);
                         active->update_buffer();
                     } else {
                         sc::dod_banki(tab_bank, true);
                     }
                 }},
                {term::K_F3, [&] { zmien_param(true, r, gety); }},
                {term::K_F8, [&] { zmien_param(false, r, gety); }},
                {term::K_F4, [&] { kontr_dod(dod_gety); }},
                {term::K_CTRL_F5,
                 [&] {
                     // The window names the customer by the current record's stored short
                     // name: a customer being added has none yet (the blank record).
                     db::KeepArea cursor(&w, db::KeepArea::kRecord);
                     if (czy_nowy) w.go_to(w.table().record_count() + 1);
                     ed_duza_nazwa(gety);
                 }},
                {term::K_F7, [&] { sc::adr_koresp(r, gety); }},
            });
            tk::StatlineGuard line(
                "F2-NIP/Banki/Status,F4-Edycja dodatkowe danych,F8-Stal`y/Jedn.,F3-Pl`atnik VAT,"
                "Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja,Ctrl+F5-Pel`na nazwa kontrahenta,"
                "F7-Dane teleadresowe do korespondencji");
            tk::myread(list, Value(), {term::K_F8, term::K_F4, term::K_F3, term::K_F2, term::K_F7});
        }
        if (term::lastkey() == term::K_ESC) {
            if (detail::go_on_after_esc()) continue;
            break;
        }
        if (!detail::record_checks(gety, it, r, czy_nowy)) continue;
        detail::fix_group(at(18));
        // A write the suite refused keeps the form open with the entries; a lock not granted
        // (or a failed append) ends it with nothing written.
        const detail::StoreResult stored =
            detail::store_customer(w, czy_nowy, tab_bank, gety, dod_gety, old_gety);
        if (stored == detail::StoreResult::kWriteRefused) continue;
        confirmed = stored == detail::StoreResult::kStored;
        break;
    }
    return confirmed;
}

namespace {

const expr::Registrar reg_dane_kontrah("DANE_KONTRAH", [](expr::Args& a) -> Value {
    return Value(dane_kontrah(static_cast<int>(a[0].as_num(13)), a[1].as_log(), a[2]));
});

}  // namespace

}  // namespace customers
