// The price lists of a customer, kept from the customer register's side: a window below the
// customer list with the customer's assignments (list name, the customer's discount, the
// list's remarks), and the form that assigns a further list, changes a discount or removes an
// assignment.
//
// A customer stands at most once in a list: the list chosen in the form is checked again under
// a lock of the whole assignment table before the record is appended, and a list that became
// assigned meanwhile (or disappeared) sends the operator back to the picker.
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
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

using namespace platform;
using namespace platform::term;

namespace goods::pricelists {
namespace {

int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", maxcol() + 1));
}

std::string customer_prefix(const std::string& kontrahent) {
    return suite::zaklad() + padr(kontrahent, 6);
}

// The browse's movement held to the customer's assignments.
void point_at(tk::TBrowse& b, const std::string& kontrahent) {
    const std::string prefix = customer_prefix(kontrahent);
    hold_to_prefix(b, [prefix] { return prefix; });
}

// Both ends of CENKONTR's scope on the customer, order 1 current, for the time of a scope; the
// record goes to the top when it is not the customer's.
class CustomerScope {
  public:
    CustomerScope(db::WorkArea& ck, const std::string& kontrahent)
        : ck_(ck), order_(ck.order_number()) {
        ck.set_order(1);
        const Value prefix(customer_prefix(kontrahent));
        top_ = db::cmx_set_scope(ck, 0, prefix);
        bottom_ = db::cmx_set_scope(ck, 1, prefix);
        if (db::field_text(ck, "kontrahent") != padr(kontrahent, 6)) {
            db::AreaGuard g(ck.number());
            ck.go_top();
        }
    }
    ~CustomerScope() {
        db::cmx_set_scope(ck_, 0, Value());
        db::cmx_set_scope(ck_, 1, Value());
        ck_.set_order(order_);
    }

  private:
    db::WorkArea& ck_;
    int order_;
    Value top_, bottom_;
};

bool assigned(const std::string& cennik) {
    db::WorkArea& ck = open_area("cenkontr");
    const std::string kontrahent = db::field_text(open_area("kontrahe"), "kontrahent");
    return ck.seek(Value(suite::zaklad() + kontrahent + cennik));
}

}  // namespace

double upust_z_cen(double entered, double list) {
    if (entered == list) return entered;
    return tk::decyzja(
               true, Value("Chcesz zmienic` jego wartos`c`?"), 0, 0,
               Value::array({Value("Upust przypisany do cennika: " + alltrim(str(list, 6, 2))),
                             Value("Wprowadzony upust: " + alltrim(str(entered, 6, 2)))}))
               ? list
               : entered;
}

bool ok_cen_dod(Value& cennik, const Value& nazwa, Value& upust, bool valid) {
    db::WorkArea& cn = open_area("cennik");
    const std::string zaklad = suite::zaklad();
    tk::GetPtr active = valid ? tk::getactive() : nullptr;
    const std::string sought =
        valid ? (active ? active->var_get().as_str() : nazwa.as_str()) : cennik.as_str();
    Value saved;
    db::zap_obszar(saved, "CENNIK", valid ? 2 : 1);
    db::zap_obszar(saved, "CENKONTR", 1);
    if (cn.seek(Value(text::_pl(zaklad + sought)))) {
        const std::string code = db::field_text(cn, "cennik");
        if (!assigned(code)) {
            const double own = db::field_num(cn, "upust");
            db::odtw_obszar(saved);
            cennik = Value(code);
            if (valid) upust = Value(upust_z_cen(upust.as_num(), own), 6, 2);
            return true;
        }
    }
    Value nr(cennik.as_str()), name(valid ? sought : std::string()), own(0);
    const std::string chosen = viewcenniki(Value("wybor"), nr, name, own).as_str();
    if (rtrim(chosen).empty()) {
        db::odtw_obszar(saved);
        return false;
    }
    const bool taken = assigned(chosen);
    db::odtw_obszar(saved);
    if (taken) {
        tk::kom3(Value("Wybrany cennik jest jux` przypisny do kontrahenta!"), 0, 0, 3);
        return false;
    }
    cennik = Value(chosen);
    if (valid) {
        upust = Value(upust_z_cen(upust.as_num(), own.as_num()), 6, 2);
        if (active) {
            active->var_put(name);
            active->update_buffer();
        }
    }
    return true;
}

bool slowcenniki() {
    tk::GetPtr active = tk::getactive();
    if (!active) return true;
    Value nr, name = active->var_get(), upust(0);
    const std::string chosen = viewcenniki(Value("wybor"), nr, name, upust).as_str();
    if (!rtrim(chosen).empty()) {
        active->var_put(Value(padr(name.as_str(), db::field_width(open_area("cennik"), "nazwa"))));
        active->update_buffer();
        active->display(true);
    }
    return true;
}

bool dodcennik(Value& cennik, Value& upust, bool edycja) {
    tk::ColourSetGuard colours{Value(38)};
    db::WorkArea& cn = open_area("cennik");
    Value nazwa(space(db::field_width(cn, "nazwa")));
    tk::StatlineGuard help(std::string(edycja ? "" : "F2-Sl`ownik cenniko`w,") +
                           "Enter-zatwierdzenie danych,Esc-wyjs`cie bez zapisu");
    tk::WindowGuard win(tk::_rozwin(-2, 10, 17, 14, 61, "Wprowadx` dane", Value(38)));
    cennik = Value(padr(cennik.as_str(), db::field_width(cn, "cennik")));
    for (;;) {
        tk::GetList gets;
        devpos(12, 20);
        devout(text::_p("Cennik: "));
        if (edycja) {
            devout(daj_cennik(Value(1)), k_bold(Value(0)));
        } else {
            auto gn =
                tk::Get::ref(12, 28, nazwa, "_cen_nazwa",
                             std::string(static_cast<size_t>(db::field_width(cn, "nazwa")), 'X'));
            gn->valid([&](tk::Get& g) { return ok_cen_dod(cennik, g.var_get(), upust, true); });
            gets.push_back(gn);
        }
        devpos(13, 20);
        devout(text::_p(" Upust:"));
        auto gu = tk::Get::ref(13, 28, upust, "_upust", "999.99");
        gu->valid([](tk::Get& g) { return ok_upust(g.var_get().as_num()); });
        gets.push_back(gu);
        Value old_f2;
        if (!edycja)
            old_f2 = setkey(K_F2, make_block([](std::span<Value>) {
                                tk::GetPtr a = tk::getactive();
                                if (a && upper_ascii(a->name()) == "_CEN_NAZWA") slowcenniki();
                                return Value(true);
                            }));
        tk::readmodal(gets);
        if (!edycja) setkey(K_F2, old_f2);
        if (lastkey() == K_ESC) {
            if (p_query() > 1 &&
                !tk::decyzja(true, Value("Chcesz zrezygnowac` z wprowadzenia danych?")))
                continue;
            return false;
        }
        return p_query() <= 1 || tk::decyzja(true, Value("Chcesz zapisac` dane?"));
    }
}

tk::TBrowsePtr inicenniki(const std::string& kontrahent) {
    const int rows = def_rows(), cols = def_cols();
    const int top = 2 + (rows - 4 - 2 - 1) / 2, bottom = rows - 5;
    db::WorkArea& ck = open_area("cenkontr");
    db::AreaGuard g(ck.number());
    auto b = tk::tbrowsedb(top, 2, bottom, cols - 3);
    browse_separators(*b);
    b->add_column(tk::tbcolumn("Nazwa cennika", [] { return Value(daj_cennik(Value(1))); }));
    b->add_column(tk::tbcolumn("Upust", [&ck] { return db::field_value(ck, "upust"); }));
    b->add_column(tk::tbcolumn("Uwagi", [] { return Value(daj_cennik(Value(2))); }));
    b->set_freeze(1);
    point_at(*b, kontrahent);
    b->cargo = tk::_rozwin(1, top - 1, 1, bottom + 1, cols - 2, "", Value(35));
    ck.seek(Value(text::_pl(customer_prefix(kontrahent))));
    return b;
}

void freshcenniki(tk::TBrowse& b, const std::string& kontrahent) {
    db::WorkArea& ck = open_area("cenkontr");
    db::AreaGuard g(ck.number());
    point_at(b, kontrahent);
    CustomerScope scope(ck, kontrahent);
    dispbegin();
    b.refresh_all();
    b.force_stable();
    tk::hilite(b, 3, true);
    dispend();
}

bool clshcenniki(tk::TBrowse& b) {
    tk::zwin(b.cargo);
    b.cargo = Value();
    return true;
}

bool shcenniki(tk::TBrowse& b, const std::string& kontrahent) {
    db::WorkArea& ck = open_area("cenkontr");
    db::KeepArea keep(&ck, db::KeepArea::kSelection);
    db::areas().select_area(ck.number());
    const Value colour_set = k_set_zestaw();
    point_at(b, kontrahent);
    tk::StatlineGuard help(
        "Tab/Ctrl+W/Esc-Go`rne okno,Ins-Przypisanie cennika,Enter/F4-Edycja upustu,"
        "Del-Usuwanie przypisania cennika");
    CustomerScope scope(ck, kontrahent);
    tk::daj_wzorzec(Value(""), Value(""));
    LowerWindow keys;
    keys.insert = [&](bool empty) {
        if ((p_query() > 1 || empty) &&
            !tk::decyzja(true, Value("Czy przypisac` nowy cennik?"), 0, 0,
                         empty ? Value::array({Value("Rejestr cenniko`w powia`zanych"),
                                               Value("z  kontrahentem  jest  pusty!")})
                               : Value()))
            return !empty;
        if (suite::blokada_kom(3)) return true;
        Value cennik(""), upust(0.0, 6, 2);
        if (!dodcennik(cennik, upust, false)) return true;
        db::areas().select_area(ck.number());
        if (!db::_file_lock()) {
            tk::kom3(Value("Cennik nie zostanie przypisany!"), 0, 0, 3);
            return true;
        }
        Value none;
        bool added = false;
        if (ok_cen_dod(cennik, Value(), none, false)) {
            db::areas().select_area(ck.number());
            if (db::_appe_blan()) {
                db::WorkArea& kh = open_area("kontrahe");
                db::put_field(ck, "zaklad", Value(suite::zaklad()));
                db::put_field(ck, "cennik", cennik);
                db::put_field(ck, "kontrahent", Value(db::field_text(kh, "kontrahent")));
                db::put_field(ck, "skrot", Value(db::field_text(kh, "skrot")));
                db::put_field(ck, "upust", upust);
                ck.table().flush_record();
                added = true;
            }
        }
        db::areas().select_area(ck.number());
        db::_db_unlock(0);
        if (added) tk::after(b);
        return true;
    };
    keys.edit = [&] {
        if (p_query() > 1 &&
            !tk::decyzja(true, Value("Przeedytowac` upust dla przypisania kontrahent-cennik?")))
            return;
        if (suite::blokada_kom(3) || !db::semaf_t(true)) return;
        Value cennik(db::field_text(ck, "cennik")), upust(db::field_num(ck, "upust"), 6, 2);
        if (dodcennik(cennik, upust, true)) {
            db::areas().select_area(ck.number());
            if (db::_rec_lock()) {
                db::put_field(ck, "upust", upust);
                ck.table().flush_record();
                db::_db_unlock(0);
                tk::after(b);
            } else {
                tk::kom3(Value("Zmiana nie zostanie zapisana!"), 0, 0, 3);
            }
        }
        db::areas().select_area(ck.number());
        db::semaf_f();
    };
    keys.remove = [&] {
        if (suite::blokada_kom(3)) return;
        if (p_query() >= 1 &&
            !tk::decyzja(false, Value("Czy usuna`c` wybrane przypisanie cennika ?")))
            return;
        if (!delete_current_locked(ck)) return;
        if (p_query() > 2)
            tk::kom3(Value("Przypisanie cennika do kontrahenta zostal`o usunie`te !"), 0, 0, 3);
        b.refresh_all();
    };
    keys.linear_search = [&] {
        const Value blocks = Value::array(
            {make_block([&ck](std::span<Value>) { return db::field_value(ck, "cennik"); })});
        if (tk::szuk_lin(blocks, Value::array({Value(" Nr cennika ")}),
                         text::_pl(customer_prefix(kontrahent))))
            b.refresh_all();
    };
    keys.typed_search = [&](const std::string& pattern) {
        ck.seek(Value(text::_pl(customer_prefix(kontrahent) + pattern)), true);
    };
    run_lower_window(b, ck, keys);
    k_set_zestaw(colour_set);
    return true;
}

}  // namespace goods::pricelists
