// The warehouse dictionary (table ID_MAGAZ of the suite) and the operator's warehouses.
#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/dict/warehouse_numbers.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite {
namespace {

struct Warehouse {
    int number;
    std::string name;
    std::string address;
};

// The warehouses of the branch, read through ID_MAGAZ (opened for the call when it is not
// open; an open table keeps its order and record). nullopt when the table cannot be opened.
std::optional<std::vector<Warehouse>> branch_warehouses() {
    const bool was_open = db::_test_open("ID_MAGAZ");
    if (!was_open && !db::_open_set("ID_MAGAZ", "S")) return std::nullopt;
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return std::nullopt;
    const int order = w->order_number();
    const uint32_t rec = w->recno();
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    const int fp = w->field_index("przeds"), fz = w->field_index("zaklad"),
              fm = w->field_index("magazyn"), fn = w->field_index("nazwa_mag"),
              fa = w->field_index("adres_mag");
    std::vector<Warehouse> out;
    if (fp >= 0 && fz >= 0 && fm >= 0) {
        w->set_order(1);
        for (w->seek(Value(przeds + zaklad), true);
             !w->eof() && w->get(fp).as_str() == przeds && w->get(fz).as_str() == zaklad;
             w->skip(1))
            out.push_back({static_cast<int>(w->get(fm).as_num()),
                           fn < 0 ? std::string() : rtrim(w->get(fn).as_str()),
                           fa < 0 ? std::string() : rtrim(w->get(fa).as_str())});
    }
    if (was_open) {
        w->set_order(order);
        w->go_to(rec);
    } else {
        db::_close_set("ID_MAGAZ");
    }
    return out;
}

// The name and address of warehouse `number` of the branch edited in a window: Ctrl+W (or
// Enter past the last field) keeps them, written under the record's lock; Esc drops what was
// typed. A warehouse needs a name.
void edit_warehouse(db::WorkArea& w, int number) {
    const std::string key = memvar::text("p_przds") + memvar::text("p_zkld") + str(number, 3, 0);
    w.set_order(1);
    if (!w.seek(Value(key))) return;
    const uint32_t rec = w.recno();
    const bool has_address = w.field_index("adres_mag") >= 0;
    Value name(db::field_text(w, "nazwa_mag"));
    Value address(has_address ? db::field_text(w, "adres_mag") : std::string());
    tk::WindowGuard win(
        tk::_rozwin(-2, 8, 3, 13, 76, "Magazyn nr " + alltrim(str(number, 3, 0)), Value(38)));
    Value lens = Value::array();
    const char* labels[2] = {"Nazwa magazynu:", "Adres magazynu:"};
    int cols[2];
    for (int i = 0; i < 2; ++i) {
        term::devpos(10 + i, 5);
        term::devout(tk::_len(labels[i], i + 1, lens));
        cols[i] = 5 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].num());
    }
    tk::statline("Ctrl_W-Zapis,Esc-Rezygnacja");
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    int opcja = 1;
    for (;;) {
        if (opcja == 1) {
            Value check = term::make_block([&name](std::span<Value>) {
                if (!alltrim(name.str()).empty()) return Value(true);
                tk::kom3(Value("Nazwa magazynu nie mox`e byc` pusta !"), 0, 0, 3);
                return Value(false);
            });
            tk::read_par(10, cols[0], name, Value("@S50"), check);
        } else {
            tk::read_par(11, cols[1], address, Value("@S50"));
        }
        if (tk::inc_opcje(opcja, has_address ? 2 : 1, 3)) break;
    }
    if (term::lastkey() == term::K_ESC) return;
    db::AreaGuard g(w.number());
    w.go_to(rec);
    if (!db::_rec_lock()) return;
    db::put_field(w, "nazwa_mag", Value(alltrim(name.str())));
    if (has_address) db::put_field(w, "adres_mag", Value(alltrim(address.str())));
    w.table().flush_record();
    db::_db_unlock(1);
}

// WYB_MAG("edycja"): the branch's warehouses listed with their names and addresses; Enter
// edits one; Esc leaves. Warehouses are added by the suite's administration.
void edit_warehouses() {
    const bool was_open = db::_test_open("ID_MAGAZ");
    if (!was_open && !db::_open_set("ID_MAGAZ", "S")) {
        tk::kom3(Value("Nie mox`na otworzyc` sl`ownika magazyno`w !"), 0, 0, 3);
        return;
    }
    struct Close {
        bool was_open;
        ~Close() {
            if (!was_open) db::_close_set("ID_MAGAZ");
        }
    } close{was_open};
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return;
    db::KeepArea keep(w);
    tk::statline("Enter-Edycja nazwy i adresu magazynu,Esc-Wyjs`cie");
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    int current = 1;
    for (;;) {
        const auto list = branch_warehouses();
        if (!list || list->empty()) {
            tk::kom3(Value("Brak zdefiniowanych magazyno`w !"), 0, 0, 3);
            return;
        }
        std::vector<std::string> rows;
        for (const Warehouse& m : *list) {
            const std::string address =
                m.address.empty() ? std::string("(brak adresu)") : m.address;
            rows.push_back(str(m.number, 3, 0) + "  " + padr(m.name.substr(0, 25), 25) + "  " +
                           padr(address.substr(0, 35), 35));
        }
        tk::MenuOptions o;
        o.title = "Magazyny";
        o.current = std::min<int>(current, static_cast<int>(rows.size()));
        const int k = tk::menu(rows, o);
        if (k == 0) return;
        current = k;
        edit_warehouse(*w, (*list)[static_cast<size_t>(k - 1)].number);
    }
}

}  // namespace

int wyb_mag(std::string_view mode) {
    if (mode == "edycja") {
        edit_warehouses();
        return -1;
    }
    const auto list = branch_warehouses();
    if (!list) {
        tk::kom3(Value("Nie mox`na otworzyc` sl`ownika magazyno`w !"), 0, 0, 3);
        return -1;
    }
    if (list->empty()) {
        tk::kom3(Value("Brak zdefiniowanych magazyno`w !"), 0, 0, 3);
        return -1;
    }
    std::vector<std::string> rows;
    for (const Warehouse& m : *list) rows.push_back(str(m.number, 3, 0) + "  " + m.name);
    tk::MenuOptions o;
    o.title = "Magazyny";
    const int k = tk::menu(rows, o);
    return k == 0 ? -1 : (*list)[static_cast<size_t>(k - 1)].number;
}

std::string wyb_mag_oznacz(bool* given_up, std::string_view marked) {
    if (given_up) *given_up = false;
    const auto list = branch_warehouses();
    if (!list) {
        tk::kom3(Value("Nie mox`na otworzyc` sl`ownika magazyno`w !"), 0, 0, 3);
        return "wszystkie";
    }
    if (list->empty()) return "wszystkie";
    std::vector<std::string> rows;
    std::vector<bool> initial;
    for (const Warehouse& m : *list) {
        rows.push_back(str(m.number, 3, 0) + "  " + m.name);
        // Four characters a warehouse: its number in three, then the separator.
        const std::string number = str(m.number, 3, 0);
        bool in = false;
        for (size_t i = 0; i + 3 <= marked.size() && !in; i += 4)
            in = marked.substr(i, 3) == number;
        initial.push_back(in);
    }
    tk::MenuOptions o;
    o.title = "Magazyny";
    const auto chosen = tk::mark_menu(rows, o, initial);
    if (given_up) *given_up = !chosen;
    std::string out;
    if (chosen)
        for (size_t i = 0; i < list->size(); ++i)
            if ((*chosen)[i]) out += str((*list)[i].number, 3, 0) + "|";
    return out.empty() ? std::string("wszystkie") : out;
}

int slow_mag(int when_none) {
    const int m = wyb_mag("wybor");
    return m < 0 ? when_none : m;
}

int first_warehouse() {
    const auto list = branch_warehouses();
    return list && !list->empty() ? list->front().number : -1;
}

std::vector<int> warehouse_numbers() {
    // The dictionary opened for the call would leave its own area selected.
    db::AreaGuard keep(db::areas().current_area());
    std::vector<int> out;
    if (const auto list = branch_warehouses())
        for (const Warehouse& m : *list) out.push_back(m.number);
    return out;
}

bool ok_magazyn(int n, bool quiet) {
    const auto list = branch_warehouses();
    if (list)
        for (const Warehouse& m : *list)
            if (m.number == n) return true;
    if (!quiet)
        tk::kom3(Value("Nie ma magazynu nr " + alltrim(str(n, 3, 0)) + " w sl`owniku magazyno`w !"),
                 0, 0, 3);
    return false;
}

std::string daj_mag_op() {
    if (!operator_chosen()) return {};
    const Operator& op = current_operator();
    if (op.uprawn >= 9) return {};
    std::string out;
    // The operator's warehouses as stored: numbers separated by anything but digits.
    const std::string& s = op.magazyny;
    for (size_t i = 0; i < s.size();) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        const int n = std::stoi(s.substr(i, std::min<size_t>(j - i, 3)));
        out += str(n, 3, 0) + "|";
        i = j;
    }
    return out;
}

std::string filt_mem() {
    const std::string op =
        operator_chosen() ? alltrim(str(current_operator().numer, 3, 0)) : std::string("0");
    return settings_file("FM", memvar::text("p_przds"), memvar::text("p_zkld") + "_" + op);
}

namespace {

// WYB_MAG(cMode[, nRow]): "oznacz" gives the marked warehouses, any other mode one number.
const expr::Registrar reg_wyb_mag("WYB_MAG", [](expr::Args& a) {
    const std::string mode = a[0].is_char() ? rtrim(a[0].str()) : std::string("wybor");
    if (mode == "oznacz") return Value(wyb_mag_oznacz());
    return Value(wyb_mag(mode), 3, 0);
});
const expr::Registrar reg_slow_mag("SLOW_MAG", [](expr::Args& a) {
    return Value(slow_mag(a[0].is_num() ? static_cast<int>(a[0].num()) : -1), 3, 0);
});
const expr::Registrar reg_ok_magazyn("OK_MAGAZYN", [](expr::Args& a) {
    return Value(a[0].is_num() && ok_magazyn(static_cast<int>(a[0].num())));
});
const expr::Registrar reg_daj_mag_op("DAJ_MAG_OP", [](expr::Args&) { return Value(daj_mag_op()); });
const expr::Registrar reg_filt_mem("FILT_MEM", [](expr::Args&) { return Value(filt_mem()); });

}  // namespace
}  // namespace platform::suite
