// The two small forms of a collector's goods lists: a goods item entered into the collector's
// goods table KOLE_TOW (its main line and, in the list with additional codes, one line for each
// additional barcode it has in the warehouse), and the price of the current line changed.
#include <string>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "goods/barcodes/codes.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::collectors {
namespace {

const char* const kTitle = "Wprowadz` nowy towar";
const char* const kHelp = "F2-Sl`ownik,Ctrl_W/Esc-Wyjs`cie";

std::string whs(double magazyn) {
    return str(magazyn, 3, 0);
}

db::WorkArea& stan_mag() {
    return *db::areas().find("stan_mag");
}

// The field under edit shows a value put into it from outside the field.
void put_active(const Value& v) {
    if (tk::GetPtr g = tk::getactive()) {
        g->var_put(v);
        g->update_buffer();
        g->display(true);
    }
}

// F2 of a price field: the price kinds of the goods in the warehouse; the picked one's value.
Value price_list_key(const std::string& material, double magazyn, Value& cena) {
    const Value self = term::setkey(term::K_F2, Value());
    std::vector<double> values;
    const std::vector<std::string> lines = daj_tab_cen(material, magazyn, false, values, {}, false);
    const std::string now = " " + transform(cena, "99 999 999 999.99") + " ";
    int current = 1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= 45 && lines[i].substr(26, 19) == now) {
            current = static_cast<int>(i) + 1;
            break;
        }
    const int picked = price_kind_menu(lines, current);
    if (picked > 0) {
        cena = Value(values[static_cast<size_t>(picked - 1)]);
        put_active(cena);
    }
    term::setkey(term::K_F2, self);
    return Value(true);
}

// The price field's check: no negative price.
Value price_check(const Value& cena) {
    if (cena.as_num() < 0) {
        tk::kom3(Value("Cena nie mox`e byc` mniejsza od ZERA !"), 0, 0, 3);
        return Value(false);
    }
    return Value(true);
}

// Edits the price at the row and column with its F2 list and check.
void edit_price(int row, int col, const std::string& material, double magazyn, Value& cena) {
    const Value old = term::setkey(term::K_F2, term::make_block([&](std::span<Value>) {
                                       return price_list_key(material, magazyn, cena);
                                   }));
    tk::read_par(row, col, cena, Value("9999999999.99"),
                 term::make_block([&](std::span<Value>) { return price_check(cena); }));
    term::setkey(term::K_F2, old);
}

// The goods card of the goods code and warehouse: its barcode and name.
bool card_of(const std::string& material, int magazyn, std::string& kod, std::string& nazwa) {
    db::WorkArea& m = stan_mag();
    db::KeepArea keep(&m, db::KeepArea::kAll);
    m.set_order(4);
    if (!m.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + material +
                                whs(magazyn)))))
        return false;
    kod = db::field_text(m, "kodpaskowy");
    nazwa = db::field_text(m, "nazwa_mat");
    return true;
}

// The goods check of the form: the goods code and warehouse name a card of the branch, whose
// code, warehouse, barcode and name it leaves.
bool goods_check(std::string& material, int& magazyn, bool& wybor, std::string& kod,
                 std::string& nazwa) {
    if (!goods::ok_towar_s(material, magazyn, wybor)) return false;
    material = padr(material, 13);
    return card_of(material, magazyn, kod, nazwa);
}

std::string goods_line_text(const std::string& material, int magazyn) {
    return "Towar: \"" + text::_p(alltrim(material)) + "\", magazyn: \"" + alltrim(whs(magazyn)) +
           "\"";
}

// One line of KOLE_TOW for each additional barcode of the goods in the warehouse that the
// branch's lines do not carry yet. False when a line could not be appended.
bool copy_barcodes(db::WorkArea& t, const std::string& material, int magazyn,
                   const std::string& nazwa) {
    db::WorkArea* codes = db::areas().find("kodykres");
    if (!codes) return true;
    bool ok = true;
    db::KeepArea keep_t(&t, db::KeepArea::kAll);
    db::KeepArea keep_k(codes, db::KeepArea::kOrderRecord);
    t.set_order(3);
    codes->set_order(2);
    const std::string zaklad = suite::zaklad();
    const std::string goods_key = suite::przeds() + zaklad + material + whs(magazyn);
    for (codes->seek(Value(text::_pl(goods_key))); !codes->eof(); codes->skip(1)) {
        if (db::field_text(*codes, "przeds") != suite::przeds() ||
            db::field_text(*codes, "zaklad") != zaklad ||
            db::field_text(*codes, "material") != material ||
            db::field_num(*codes, "magazyn") != magazyn)
            break;
        const std::string barcode = db::field_text(*codes, "kodpaskowy");
        const std::string nie_dodano = "Nie dodano kodu kreskowego: \"" + barcode + "\" !";
        // KOLE_TOW keeps a barcode in 13 characters: a longer one (a Code 128 code) is not
        // written, for its first 13 would be another code, perhaps another goods item's.
        const std::string whole = rtrim(barcode);
        if (whole.size() > 13) {
            tk::kom3(Value::array({Value(goods_line_text(material, magazyn)),
                                   Value("Kod kreskowy dl`ux`szy nix` 13 znako`w."),
                                   Value("Nie dodano kodu kreskowego: \"" + whole + "\" !")}),
                     0, 0, 5);
            continue;
        }
        db::areas().select_area(codes->number());
        db::SemaphoreHold held;
        if (!held) {
            tk::kom3(Value::array({Value(goods_line_text(material, magazyn)),
                                   Value("Nie udana pro`ba blokady semaforowej."),
                                   Value(nie_dodano)}),
                     0, 0, 5);
            continue;
        }
        const std::string kod = padr(whole, 13);
        db::areas().select_area(t.number());
        if (t.seek(Value(text::_pl(zaklad + kod)))) continue;
        if (!db::_appe_blan(false)) {
            tk::kom3(Value::array({Value(goods_line_text(material, magazyn)), Value(nie_dodano)}),
                     0, 0, 5);
            ok = false;
            continue;
        }
        db::put_field(t, "zaklad", Value(zaklad));
        db::put_field(t, "material", Value(material));
        db::put_field(t, "kod", Value(kod));
        db::put_field(t, "nazwa", Value(nazwa));
        db::put_field(t, "magazyn", Value(static_cast<double>(magazyn)));
        t.table().flush_record();
    }
    return ok;
}

// The goods dictionary of the goods field: the card picked sets the goods code and warehouse.
Value goods_dictionary(Value& mat, int& magazyn, bool& wybor) {
    const Value self = term::setkey(term::K_F2, Value());
    db::WorkArea& m = stan_mag();
    goods::ViewMaterArgs args;
    args.wybr_m = rtrim(mat.as_str());
    {
        db::KeepArea keep(&m, db::KeepArea::kAll);
        m.set_order(1);
        if (goods::above::view_mater("wybor", args)) {
            wybor = true;
            mat = Value(padr(db::field_text(m, "material"), 13));
            magazyn = static_cast<int>(db::field_num(m, "magazyn"));
        }
    }
    if (wybor) put_active(mat);
    term::setkey(term::K_F2, self);
    return Value();
}

}  // namespace

bool kl_nowy_tow() {
    db::WorkArea& t = *db::areas().find("kole_tow");
    tk::ColourSetGuard colours{Value(38)};
    db::KeepArea keep_order(&t, db::KeepArea::kOrder | db::KeepArea::kSelection);
    const bool l_kody = kl_c8000(db::field_text(current_device(), "kodslo")) &&
                        db::field_num(current_device(), "aplikacja") >= 6 &&
                        db::field_num(current_device(), "aplikacja") <= 8;
    tk::WindowGuard win(tk::_rozwin(-2, 4, 15, l_kody ? 8 : 7, 64, kTitle, Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    Value mat(std::string(13, ' '));
    int magazyn = 0;
    Value cena(0.0);
    std::string kod, nazwa;
    bool wybor = false;
    auto show_warehouse = [&] {
        term::devpos(6, 57);
        term::devout(whs(magazyn), bold);
    };
    term::devpos(6, 19);
    term::devout(tk::screen_form("Material`:"));
    term::devpos(6, 30);
    term::devout(mat.as_str());
    term::devpos(6, 47);
    term::devout("Magazyn:");
    show_warehouse();
    if (l_kody) {
        term::devpos(7, 19);
        term::devout("Cena:");
        term::devpos(7, 25);
        term::devout(transform(cena, "9999999999.99"));
    }
    tk::StatlineGuard help(kHelp);
    int field = 1;
    for (;;) {
        if (field == 1) {
            wybor = false;
            const Value old = term::setkey(
                term::K_F2, term::make_block([&](std::span<Value>) {
                    return goods_dictionary(mat, magazyn, wybor);
                }));
            const Value check = term::make_block([&](std::span<Value>) {
                std::string m = mat.as_str();
                const bool ok = goods_check(m, magazyn, wybor, kod, nazwa);
                if (ok) mat = Value(m);
                show_warehouse();
                return Value(ok);
            });
            tk::read_par(6, 30, mat, Value(std::string(13, 'X')), check);
            show_warehouse();
            term::setkey(term::K_F2, old);
            wybor = false;
        } else {
            edit_price(7, 25, padr(mat.as_str(), 13), magazyn, cena);
        }
        if (tk::inc_opcje(field, l_kody ? 2 : 1, 3)) break;
    }
    if (term::lastkey() == term::K_ESC) return false;
    db::areas().select_area(t.number());
    db::FileLockHold lock;
    if (!lock) return false;
    // The warehouse shown in the form is the one written: the final check looks up that card
    // first, and only when it is gone goes through the goods check again.
    std::string material = padr(mat.as_str(), 13);
    wybor = false;
    if (!card_of(material, magazyn, kod, nazwa) &&
        !goods_check(material, magazyn, wybor, kod, nazwa))
        return false;
    bool result = false;
    {
        db::KeepArea keep_main(&t, db::KeepArea::kOrder);
        t.set_order(l_kody ? 4 : 2);
        db::areas().select_area(t.number());
        const std::string zaklad = suite::zaklad();
        const std::string key =
            l_kody ? zaklad + material + whs(magazyn) + padr(kod, 13).substr(0, 13)
                   : zaklad + material;
        bool fresh = false;
        if (t.seek(Value(text::_pl(key)))) {
            tk::kom3(Value::array({Value("Istnieje jux` w bazie towar: \"" + material + "\"."),
                                   Value("Jego dane zostana` zmodyfikowane!")}),
                     0, 0, 3);
            result = true;
        } else {
            result = fresh = db::_appe_blan(false);
        }
        if (result) {
            db::put_field(t, "zaklad", Value(zaklad));
            db::put_field(t, "material", Value(material));
            db::put_field(t, "kod", Value(kod));
            db::put_field(t, "nazwa", Value(nazwa));
            // A new line of the plain list carries the warehouse of the form too: a sale read
            // from the collector finds the goods card by it (a line of warehouse 0 could never
            // be sold). Its price stays 0, and a line rewritten keeps what it had.
            if (l_kody || fresh)
                db::put_field(t, "magazyn", Value(static_cast<double>(magazyn)));
            if (l_kody) db::put_field(t, "cena", cena);
            t.table().flush_record();
        }
        if (l_kody && !copy_barcodes(t, material, magazyn, nazwa)) result = false;
    }
    return result;
}

bool kl_edyt_tow() {
    db::WorkArea& t = *db::areas().find("kole_tow");
    tk::ColourSetGuard colours{Value(38)};
    const std::string material = db::field_text(t, "material");
    const double magazyn = db::field_num(t, "magazyn");
    Value cena(db::field_num(t, "cena"));
    tk::WindowGuard win(tk::_rozwin(-2, 4, 12, 8, 67, kTitle, Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    const bool gross = db::field_value(current_device(), "czy_brutto").as_log(false);
    term::devpos(6, 16);
    term::devout(tk::screen_form("Material`:"));
    term::devpos(6, 27);
    term::devout(text::_p(material), bold);
    term::devpos(6, 44);
    term::devout("Magazyn:");
    term::devpos(6, 54);
    term::devout(whs(magazyn), bold);
    term::devpos(7, 16);
    term::devout("Kod:");
    term::devpos(7, 22);
    term::devout(db::field_text(t, "kod"), bold);
    term::devpos(7, 37);
    term::devout(std::string("Cena ") + (gross ? "BRUTTO" : "NETTO") + ":");
    tk::StatlineGuard help(kHelp);
    int field = 1;
    do {
        edit_price(7, 50, material, magazyn, cena);
    } while (!tk::inc_opcje(field, 1, 3));
    if (term::lastkey() == term::K_ESC || t.eof()) return false;
    db::AreaGuard on(t.number());
    if (!db::_rec_lock()) return false;
    struct Release {
        ~Release() { db::_db_unlock(1); }
    } release;
    db::put_field(t, "cena", cena);
    t.table().flush_record();
    return true;
}

}  // namespace devices::collectors
