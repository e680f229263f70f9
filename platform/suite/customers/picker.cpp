// The customer picker F_KONTRAH: a direct look-up by short name (and code), else a browse of
// the customers of the enterprise, of one kind or of all, in the order of the column the
// operator stands on, with a search by typing and the current customer's panel below.
//
// The browse shows the records of the order whose key begins with the enterprise code and the
// kind mark ("1" regular, "2" one-time); orders 2/5 short name, 3/6 name, 4/7 address, 8/9
// NIP, 12/13 EU NIP, 10/11 number serve the columns (the first of each pair when all kinds are
// shown). On return KONTRAHE keeps its order of entry and stands on the chosen customer.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/customers/customers_internal.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite::customers {

namespace {

std::string g_ktora_grupa;
bool g_force_list = false;

struct Column {
    const char* heading;
    const char* search_name;
    int order_all, order_kind;
};
constexpr Column kColumns[] = {
    {"Skro`t", "Skro`t", 2, 5},   {"Nazwa (nazwisko) kontrahenta", "Nazwa", 3, 6},
    {"Adres", "Adres", 4, 7},     {"NIP", "Nip", 8, 9},
    {"NIP UE", "Nip UE", 12, 13}, {"Numer", "Numer", 10, 11},
};
constexpr int kColumnCount = 6;

bool is_empty_customer(db::WorkArea& w) {
    return val(db::field_text(w, "kontrahent")) == 0;
}

bool of_kind(db::WorkArea& w, const std::string& grupa) {
    if (grupa.empty()) return true;
    const int i = w.field_index("wybrany");
    const bool regular = i >= 0 && w.get(i).as_log();
    return grupa == "1" ? regular : !regular;
}

// The direct look-up; true when a customer can be returned without the list. The work area
// is left near the short name for the list otherwise.
bool direct_lookup(db::WorkArea& w, const std::string& przeds, const std::string& grupa,
                   const std::string& skrot, const std::string& kod, bool allow_empty,
                   int name_order) {
    if (!w.seek(Value(text::_pl(przeds + grupa + skrot)), true) || w.eof()) return false;
    const uint32_t first = w.recno();
    const std::string found = db::field_text(w, "skrot");
    w.skip(1);
    const bool ambiguous = !w.eof() && db::field_text(w, "skrot") == found &&
                           db::field_text(w, "przeds") == przeds && of_kind(w, grupa);
    w.go_to(first);
    if (ambiguous) {
        w.set_order(1);
        const bool hit = w.seek(Value(przeds + padl(alltrim(kod), 6))) &&
                         db::field_text(w, "skrot") == skrot && of_kind(w, grupa);
        const uint32_t rec = hit ? w.recno() : first;
        w.set_order(name_order);
        w.go_to(rec);
        if (!hit) return false;
    }
    return !g_force_list && (allow_empty || !is_empty_customer(w));
}

std::string column_text(db::WorkArea& w, int column) {
    switch (column) {
        case 0:
            return db::field_text(w, "skrot");
        case 1:
            return left(db::field_text(w, "nazwa"), 30) + "..";
        case 2:
            return rtrim(left(db::field_text(w, "miasto"), 24)) + ", " +
                   db::field_text(w, "ulica") + "..";
        case 3:
            return padr(daj_nip(db::field_text(w, "nip")), 13);
        case 4:
            return padr(daj_nip(db::field_text(w, "nip"), true), 15);
        default:
            return db::field_text(w, "numer");
    }
}

class Picker {
  public:
    Picker(db::WorkArea& w, std::string przeds, std::string grupa, const PickerOptions& o)
        : w_(w), przeds_(std::move(przeds)), grupa_(std::move(grupa)), options_(o) {}

    // The browse; true when a customer was chosen (the work area stands on it).
    bool run() {
        const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
        tk::ColourSetGuard colours{Value(35)};
        const std::string screen = term::savescreen(0, 0, rows - 2, cols - 1);
        tk::StatlineGuard line(
            "Ctrl+F2-Banki,Ctrl+F4-Dodatkowe dane kontrahenta,Alt+F8-Status kontrahenta,"
            "Ctrl+F8-zadl`ux`enie,Enter/Ctrl+W-Wybo`r,Esc-Rezygnacja");
        std::string title = std::string("Kontrahenci ") + (grupa_.empty()  ? "wszyscy"
                                                           : grupa_ == "1" ? "stali"
                                                                           : "jednokrotni");
        if (!options_.title_suffix.empty()) title += " " + options_.title_suffix;
        tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, title, Value(32)));
        const int bottom = (rows - 7) / 2 - 1;
        term::dispbox(2, 1, bottom + 1, cols - 2, tk::frame_chars(1), term::standard_attr());
        auto b = tk::tbrowsedb(3, 2, bottom, cols - 3);
        const std::string scope = przeds_ + grupa_;
        b->go_top_block = expr::make_block([scope](std::span<Value>) {
            tk::na_gore(scope);
            return Value();
        });
        b->go_bottom_block = expr::make_block([scope](std::span<Value>) {
            tk::na_dol(scope);
            return Value();
        });
        b->skip_block = expr::make_block([scope](std::span<Value> a) {
            return Value(static_cast<double>(
                tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), scope)));
        });
        db::WorkArea* w = &w_;
        for (int c = 0; c < kColumnCount; ++c)
            b->add_column(tk::tbcolumnnew(
                c == 0 ? text::_p(kColumns[c].heading) : kColumns[c].heading,
                expr::make_block([w, c](std::span<Value>) { return Value(column_text(*w, c)); })));
        b->set_freeze(2);
        b->head_sep = tk::kody_ramek("-") + tk::kody_ramek("+") + tk::kody_ramek("-");
        b->col_sep = " " + tk::kody_ramek("|") + " ";

        // A look-up past the kind's last customer shows the last one.
        const auto land_in_scope = [this, &scope] {
            if (w_.eof() || !tk::key_has_prefix(tk::order_prefix(scope))) tk::na_dol(scope);
        };
        land_in_scope();
        std::string search;
        bool chosen = false;
        for (;;) {
            const bool stable = tk::dbstabilize(*b);
            const bool empty = w_.eof() || !tk::key_has_prefix(tk::order_prefix(scope));
            if (stable) {
                tk::daj_wzorzec(Value(search), Value(kColumns[b->col_pos() - 1].search_name));
                if (!empty) panel(bottom + 3);
            }
            if (empty && search.empty()) {
                tk::kom3(Value(std::string("Rejestr kontrahento`w ") +
                               (grupa_.empty()  ? "wszystkich"
                                : grupa_ == "1" ? "stal`ych"
                                                : "jednokrotnych") +
                               " jest pusty !"),
                         0, 0, 3);
                break;
            }
            const int k = term::wait_key();
            if (tk::obs_obiekt(k, *b)) continue;
            if (k == term::K_LEFT || k == term::K_RIGHT || k == term::K_HOME || k == term::K_END) {
                const int c = b->col_pos();
                int to = c;
                if (k == term::K_LEFT && c > 1) to = c - 1;
                if (k == term::K_RIGHT && c < kColumnCount) to = c + 1;
                if (k == term::K_HOME) to = 1;
                if (k == term::K_END) to = kColumnCount;
                if (to == c) continue;
                b->set_col_pos(to);
                w_.set_order(order_of(to));
                search.clear();
                tk::after(*b);
                continue;
            }
            if (k == term::K_ENTER || k == term::K_CTRL_W || tk::k_close(k)) {
                if (empty) continue;
                if (is_empty_customer(w_) && !options_.allow_empty) {
                    tk::kom3(Value("Nalex`y okres`lic` kontrahenta 'niepustego' !"), 0, 0, 3);
                    continue;
                }
                chosen = true;
                break;
            }
            if (k == term::K_ESC) {
                term::clear_keyboard();
                break;
            }
            if (k == term::K_CTRL_F2 && !empty && !is_empty_customer(w_)) {
                pok_banki();
            } else if (k == term::K_CTRL_F4 && !empty) {
                show_dod();
            } else if (k == term::K_ALT_F8 && !empty) {
                kontr_blok();
                b->refresh_current();
            } else if (k == term::K_CTRL_F8 && !empty) {
                debt_window();
            } else if ((k >= 32 && k <= 255) || k == term::K_BS || k == term::K_F10) {
                if (k == term::K_BS) {
                    if (!search.empty()) search.pop_back();
                } else if (k == term::K_F10) {
                    search.clear();
                } else {
                    search += static_cast<char>(k);
                }
                b->go_top();
                tk::dbstabilize(*b);
                w_.seek(Value(text::_pl(scope + search)), true);
                land_in_scope();
                b->refresh_all();
            }
            db::areas().select_area(w_.number());
        }
        tk::daj_wzorzec(Value(), Value(""));
        term::restscreen(0, 0, rows - 2, cols - 1, screen);
        return chosen;
    }

  private:
    int order_of(int column) const {
        const Column& c = kColumns[column - 1];
        return grupa_.empty() ? c.order_all : c.order_kind;
    }

    void panel(int row) {
        if (row > term::maxrow() - 3) return;
        show_kontrah(row);
        db::areas().select_area(w_.number());
    }

    void debt_window() {
        double dlug = 0;
        const Value* module = memvar::find("_wrk_rozrach");
        if (!module || !module->as_log() || blokada(3)) {
            tk::kom3(Value("Nie mox`na obliczyc` zadl`ux`enia dla kontrahenta !"), 0, 0, 3);
            return;
        }
        if (!obl_zadluzenie(db::field_text(w_, "kontrahent"), dlug)) {
            tk::kom3(Value("Zadl`ux`enie nie zostal`o obliczone !"), 0, 0, 3);
            return;
        }
        const double limit = db::field_num(w_, "limit_z");
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 11, 22, 16, 60, "Zadl`ux`enie", Value(38)));
        tk::StatlineGuard line("Nacis`nij dowolny klawisz...");
        const std::string label = term::k_norm(Value(0), Value(38));
        const std::string value = term::k_bold(Value(0), Value(38));
        const auto put = [&](int r, const std::string& text, double amount) {
            term::devpos(r, 24);
            term::devout(tk::screen_form(text), label);
            term::devpos(r, 44);
            term::devout(str(amount, 15, 2), value);
        };
        put(13, "Limit:", limit);
        put(14, "Wartos`c` zadl`ux`enia:", dlug);
        if (dlug <= limit)
            put(15, "Do wykorzystania:", limit - dlug);
        else
            put(15, "Przekroczenie:", dlug - limit);
        term::wait_key();
        db::areas().select_area(w_.number());
    }

    db::WorkArea& w_;
    std::string przeds_, grupa_;
    const PickerOptions& options_;
};

}  // namespace

const std::string& ktora_grupa() {
    return g_ktora_grupa;
}

void f1_kontrah() {
    g_force_list = true;
}

bool f_kontrah(Value& skrot, Value& kod, const PickerOptions& options) {
    g_ktora_grupa = options.grupa.empty() ? "" : options.grupa == "1" ? "1" : "2";
    const std::string grupa = g_ktora_grupa;
    detail::CustomerArea k;
    if (!k.open()) {
        g_force_list = false;
        tk::kom3(Value("Nie mox`na otworzyc` kartoteki kontrahento`w !"), 0, 0, 3);
        return false;
    }
    k.keep_open();
    db::WorkArea& w = k.area();
    const std::string przeds = suite::przeds();
    const int name_order = grupa.empty() ? 2 : 5;
    w.set_order(name_order);
    const std::string wanted = skrot.as_str();
    bool chosen =
        direct_lookup(w, przeds, grupa, wanted, kod.as_str(), options.allow_empty, name_order);
    g_force_list = false;
    if (!chosen) {
        const int old_cursor = term::setcursor(0);
        Picker p(w, przeds, grupa, options);
        chosen = p.run();
        term::setcursor(old_cursor);
    }
    g_force_list = false;
    if (!chosen) return false;
    k.keep_position();
    kod = Value(db::field_text(w, "kontrahent"));
    skrot = Value(db::field_text(w, "skrot"));
    if (options.row && options.col && options.row->is_num() && options.col->is_num()) {
        term::devpos(static_cast<int>(options.row->num()), static_cast<int>(options.col->num()));
        term::devout(left(db::field_text(w, "nazwa"), 40), term::k_bold(Value(0), Value(38)));
    }
    return true;
}

namespace {

const expr::Registrar reg_f_kontrah("F_KONTRAH", [](expr::Args& a) -> Value {
    PickerOptions o;
    o.grupa = a[1].as_str();
    o.allow_empty = a[4].as_log();
    const Value row = a[5], col = a[6];
    o.row = &row;
    o.col = &col;
    if (a[12].is_char()) o.title_suffix = a[12].str();
    return Value(f_kontrah(a[2], a[3], o));
});
const expr::Registrar reg_f1_kontrah("F1_KONTRAH", [](expr::Args&) -> Value {
    f1_kontrah();
    return Value();
});

}  // namespace

}  // namespace platform::suite::customers
