// The list of returnable packaging (VIEW_OPAK): the packaging goods cards (type "o") of the
// branch in STAN_MAG order 1 (whose key puts the goods type before the card mark), held to
// their key range by the index scope. In picker mode Enter
// chooses (STAN_MAG is left on the chosen card); in review mode (the packaging register,
// PRZEGL_OPAK) Enter edits. Cards are added, edited and deleted through the goods card
// services; the full name is edited with F3, the cards are searched by code as typed and by
// any column with Ctrl+F3. F7 and Alt+F7 show the card's stock by warehouse and its value,
// Ctrl+F7 its goods groups, Ctrl+F8 its PKWiU/SWW, Ctrl+F4 its additional data (not in fiscal
// mode). An empty list offers a new packaging at once.
//
// The list keeps to the warehouses the operator may work in and to the goods list's saved
// filter (its warehouses, within the operator's, and its stock condition), through a filter on
// STAN_MAG taken off again when the list is left. Under the list the information window shows
// the card under the cursor, and a card made by a recipe is marked over the frame.
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "goods/card/card.h"
#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/list/list.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

// The packaging cards' key range in STAN_MAG order 1 (enterprise, branch, goods type, card
// mark, code, price).
std::string range_prefix() {
    return platform::suite::branch_key() + "o11";
}

// Both scopes of STAN_MAG on the packaging range, or cleared around a service that needs the
// whole table; the record comes back after the service.
void scope_on(db::WorkArea& s) {
    const Value key(platform::text::_pl(range_prefix()));
    db::cmx_set_scope(s, 0, key);
    db::cmx_set_scope(s, 1, key);
}
void scope_off(db::WorkArea& s) {
    db::cmx_set_scope(s, 0, Value());
    db::cmx_set_scope(s, 1, Value());
}
template <class Fn>
auto without_scope(db::WorkArea& s, Fn fn) {
    const uint32_t rec = s.recno();
    scope_off(s);
    auto r = fn();
    scope_on(s);
    s.go_to(rec);
    return r;
}

void filter_mark() {
    tk::frame_top_text(0, 0, "Filtr", term::k_set_kolor(0, Value(32), 11), 0, term::maxcol());
}

bool operator_limited(const std::string& oper) {
    const std::string t = platform::alltrim(oper);
    return !t.empty() && t != "wszystkie";
}

// The filter of the list: the goods list's saved settings (their warehouses, those of them the
// operator may work in, and their stock condition) when they set one, else the operator's
// warehouses when the operator is limited; none otherwise. The filter texts name the private
// variables, which live while the list runs.
void set_up_filter(db::WorkArea& s) {
    const bool restored = goods::restore_saved_filter();
    const std::string filt_o_mag = mv::text("filt_o_mag");
    const int filt_o_st = static_cast<int>(mv::num("filt_o_st", 1));
    const std::string oper = mv::text("flt_m_oper");
    db::AreaGuard g(s.number());
    if (restored && (filt_o_mag != "wszystkie" || filt_o_st != 1)) {
        tk::WindowGuard note(tk::kom4(Value("filtrowanie danych ...")));
        db::cmfilter(std::string_view());
        const std::string mag_tow = goods::filter_warehouses(filt_o_mag, oper);
        mv::assign("flt_mag_tow", Value(mag_tow));
        std::string t = "stan_mag->przeds+stan_mag->zaklad==p_przds+p_zkld";
        if (mag_tow != "wszystkie") t += ".and. str(stan_mag->magazyn,3)$flt_mag_tow";
        switch (filt_o_st) {
            case 2:
                t += " .AND. stan_mag->ilosc>0";
                break;
            case 3:
                t += " .AND. stan_mag->ilosc==0";
                break;
            case 4:
                t += " .AND. stan_mag->ilosc<0";
                break;
            case 5:
                t += " .AND. stan_mag->ilosc#0";
                break;
            case 6:
                t += " .AND. (stan_mag->grupa == 'u' .OR. stan_mag->ilosc>0)";
                break;
            default:
                break;
        }
        if (operator_limited(oper)) t += ".and.str(stan_mag->magazyn,3)$flt_m_oper";
        mv::assign("tekst_f", Value(t));
        db::cmfilter(std::string_view(t));
        s.go_top();
        note.close();
        filter_mark();
    } else if (operator_limited(oper)) {
        db::cmfilter(std::string_view());
        db::cmfilter(std::string_view("str(stan_mag->magazyn,3)$flt_m_oper"));
        filter_mark();
    }
}

}  // namespace

bool view_opak_list(const std::string& wybr_m, bool fiskal, bool dodgrupy, bool lWybor) {
    db::WorkArea* sp = db::areas().find("stan_mag");
    if (!sp) throw platform::RuntimeError("VIEW_OPAK", "the stock table is not open");
    db::WorkArea& s = *sp;
    const int cursor = term::setcursor(0);
    tk::ColourSetGuard colours{Value(35)};
    mv::PrivateScope scope;
    scope.declare("_tryb", Value("wybor"));
    scope.declare("symb_grupy", Value("o"));
    scope.declare("tekst_f", Value(""));
    scope.declare("flt_mag_tow", Value(""));
    scope.declare("filt_o_st", Value(1));
    scope.declare("filt_o_mag", Value("wszystkie"));
    scope.declare("flt_m_oper", Value(platform::suite::daj_mag_op()));
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    const std::string screen = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    std::string help =
        "Ins-Dodanie opakowania,F4-Edycja opakowania,Del-Usunie`cie opakowania,"
        "Enter/Ctrl+W/Ctrl+Enter-Wybo`r (wyjs`cie z zatwierdzeniem),Esc-Wyjs`cie bez "
        "zatwierdzenia,F3/Ctrl+F5-Pel`na nazwa,F7-Stany analityczne,Alt+F7-Stan mag. wart.,"
        "Ctrl+F3-Szukanie liniowe,Ctrl+F7-Grupa towarowa towaru,"
        "Ctrl+F8-Wys`wietlanie informacji o PKWiU/SWW";
    if (!fiskal) help += ",Ctrl+F4-Dodatkowe dane";
    tk::StatlineGuard statline(help);
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    tk::WindowGuard back(tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, "", Value(32)));
    // The title stands on the window's frame, which stays whole around it, as the goods
    // list's does.
    tk::frame_top_text(0, 0, platform::centr(platform::text::_p("Lista opakowan`"), cols - 25),
                       term::k_set_kolor(0, Value(32), 11), 0, cols - 1);
    db::areas().select_area(s.number());
    set_up_filter(s);
    tk::WindowGuard frame(tk::_rozwin(1, 2, 1, rows - 15, cols - 2, "", Value(35)));
    auto b = packaging_browse(3, 2, rows - 16, cols - 3);
    db::WorkArea* a = &s;
    auto column = [&](const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
        b->add_column(tk::tbcolumnnew(
            platform::text::_p(heading),
            platform::expr::make_block([a, fn](std::span<Value>) { return fn(*a); })));
    };
    auto plu = [](db::WorkArea& r) { return db::field_value(r, "plu"); };
    if (fiskal) column("PLU", plu);
    const std::string pict = mv::text("sp_pict");
    column("Skro`t", [pict](db::WorkArea& r) {
        return Value(pict.empty() ? db::field_text(r, "material")
                                  : platform::transform(db::field_value(r, "material"), pict));
    });
    column("Mag", [](db::WorkArea& r) { return db::field_value(r, "magazyn"); });
    column("Nazwa opakowania", [](db::WorkArea& r) { return db::field_value(r, "nazwa_mat"); });
    column("Kod kreskowy", [](db::WorkArea& r) { return db::field_value(r, "kodpaskowy"); });
    if (!fiskal) column("PLU", plu);
    column("Nazwa fis.", [](db::WorkArea& r) { return db::field_value(r, "nazwa_fis"); });
    const std::string prefix = range_prefix();
    tk::hold_to_prefix(*b, prefix);
    scope_on(s);
    s.seek(Value(platform::text::_pl(prefix + platform::rtrim(wybr_m))), true);
    tk::stand_in_range(prefix);  // a code past the last packaging: on the last one
    if (fiskal) b->set_col_pos(2);
    tk::WindowGuard info(tk::_rozwin(1, rows - 14, 1, rows - 4, cols - 2, "", Value(38)));
    goods::above::wypisz_okno(1, Value(), Value());
    db::areas().select_area(s.number());
    const bool ask = mv::num("p_query") > 1;
    std::string szukanie;
    uint32_t drawn = 0;
    bool chosen = false;
    for (;;) {
        if (tk::stabilize_redrawn(*b, s, drawn)) {
            tk::frame_top_text(0, 57,
                               goods::recipe_mark(db::field_text(s, "skladniki"),
                                                  static_cast<int>(db::field_num(s, "typ_rec"))),
                               term::k_set_kolor(0, Value(32), 11), 0, cols - 1);
            goods::above::wypisz_okno(2, Value(), Value());
            db::areas().select_area(s.number());
        }
        tk::daj_wzorzec(Value(szukanie), Value("Wg skro`tu"));
        int key = 0;
        if (s.eof())
            key = term::K_INS;
        else {
            key = term::e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
            if (tk::obs_obiekt(key, *b)) continue;
        }
        db::areas().select_area(s.number());
        if (pan_key(*b, key)) continue;
        if (key == term::K_INS) {
            const bool empty = s.eof();
            bool yes = true;
            if (ask || empty)
                yes = tk::decyzja(
                    true, Value("Czy dodac` nowe opakowanie ?"), 0, 0,
                    empty ? Value("Nie wprowadzono jeszcze x`adnego opakowania !") : Value());
            if (!yes) {
                if (empty) break;
                continue;
            }
            if (platform::suite::blokada(1)) {
                if (empty) break;
                continue;
            }
            mv::assign("symb_grupy", Value("o"));
            uint32_t added = 0;
            const bool ok = without_scope(s, [&] {
                goods::ChangeMaterArgs args;
                args.czy_opak = Value(true);
                const bool r = goods::above::change_mater(args);
                if (r) {
                    added = s.recno();
                    if (dodgrupy) goods::dodtowdogrupy(false);
                }
                return r;
            });
            if (ok && added) s.go_to(added);
            tk::after(*b);
        } else if (key == term::K_DEL) {
            if (platform::suite::blokada(3)) continue;
            if (!tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) continue;
            if (goods::above::del_mater(false, nullptr)) {
                b->go_top();
                b->refresh_all();
                if (mv::num("p_query") > 2)
                    tk::kom3(Value("Przedmiot obrotu zostal` usunie`ty !"), 0, 0, 3);
            }
        } else if (key == term::K_F3 || key == term::K_CTRL_F5) {
            const std::string code = platform::alltrim(db::field_text(s, "material"));
            const std::string text =
                tk::edyt_opis(db::field_text(s, "opis"), "Pel`na nazwa przedmiotu: " + code);
            if (text != db::field_text(s, "opis") && db::_rec_lock()) {
                db::put_field(s, "opis", Value(text));
                s.table().flush_record();
                db::_db_unlock(0);
            }
        } else if (key == term::K_F4 || (key == term::K_ENTER && !lWybor)) {
            if (platform::suite::blokada(1)) continue;
            if (ask && !tk::decyzja(true, Value("Czy dokonac` edycji pozycji ?"))) continue;
            without_scope(s, [&] {
                goods::ChangeMaterArgs args;
                args.edycja_mat = true;
                args.czy_opak = Value(true);
                return goods::above::change_mater(args);
            });
            tk::after(*b);
        } else if ((key == term::K_ENTER && lWybor) || key == term::K_CTRL_ENTER ||
                   key == term::K_CTRL_W) {
            chosen = true;
            break;
        } else if (key == term::K_ESC) {
            term::clear_keyboard();
            break;
        } else if (key == term::K_CTRL_F4 && !fiskal) {
            if (mv::log("czy_pelu"))
                orders::ed_d_tow_pelu(Value(true));
            else
                orders::ed_k_d_tow();
        } else if (key == term::K_ALT_F7) {
            without_scope(s, [] {
                stock::mag_wart();
                return true;
            });
            b->refresh_current();
        } else if (key == term::K_F7) {
            const std::string code = db::field_text(s, "material");
            {
                tk::StatlineGuard stock_help("F4-Pokax` uwagi,Esc/Enter-Koniec");
                without_scope(s, [&] {
                    stock::pisz_magaz(code, "wybor");
                    return true;
                });
            }
            b->refresh_current();
        } else if (key == term::K_CTRL_F7) {
            goods::pokazgrtow(db::field_text(s, "material"));
        } else if (key == term::K_CTRL_F8) {
            goods::above::pokazsww();
        } else if (key == term::K_CTRL_F3) {
            auto field = [](const char* f) {
                return platform::expr::make_block([f](std::span<Value>) {
                    return db::field_value(*db::areas().find("stan_mag"), f);
                });
            };
            const bool pkwiu = platform::suite::classified_by_pkwiu();
            const Value blocks =
                Value::array({field("material"), field("nazwa_mat"), field("plu"),
                              field("nazwa_fis"), field("jm"), field("uwagi"), field("waluta"),
                              field(pkwiu ? "pkwiu" : "sww"), field("kodpaskowy")});
            const Value headings = Value::array(
                {Value(" Skro`t "), Value(" Nazwa "), Value(" PLU "), Value(" Nazwa fiskalna "),
                 Value(" J.m. (nr wewn.)"), Value(" Uwagi "), Value(" Waluta "),
                 Value(pkwiu ? " PKWiU " : " SWW "), Value(" Kod kreskowy ")});
            if (tk::szuk_lin(blocks, headings, prefix)) b->refresh_all();
        } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
            if (key == term::K_F10)
                szukanie.clear();
            else if (key == term::K_BS) {
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            b->go_top();
            b->force_stable();
            s.seek(Value(platform::text::_pl(prefix + szukanie)), true);
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*b);
        }
    }
    {
        db::AreaGuard g(s.number());
        db::cmfilter(std::string_view());
    }
    const uint32_t rec = s.recno();
    scope_off(s);
    term::restscreen(0, 0, term::maxrow(), term::maxcol(), screen);
    term::setcursor(cursor);
    db::odtw_obszar(saved);
    s.go_to(rec);
    return chosen && term::lastkey() != term::K_ESC;
}

bool slow_opak(std::string& opak, int& mag, double& cena) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    const Value f2 = term::setkey(term::K_F2, Value());
    const bool ok = view_opak_list(opak);
    if (ok) {
        db::WorkArea& s = *db::areas().find("stan_mag");
        opak = db::field_text(s, "material");
        mag = static_cast<int>(db::field_num(s, "magazyn"));
        cena = mv::log("sp_ceny") ? platform::e_round(db::field_num(s, "cena"), 2) : 0;
    }
    term::setkey(term::K_F2, f2);
    db::odtw_obszar(saved);
    return ok;
}

void przegl_opak() {
    const int area = db::areas().current_area();
    const Value note = tk::kom4(Value("przygotowanie danych ..."));
    const bool fk = mv::log("p_fk") && mv::log("_wrk_fk");
    std::string set = "ZAMIEN | WALUTY | KONTRAHE";
    if (!mv::log("sp_ceny")) set += " | SKLADNIK";
    set += fk ? " | GRUPY | GRKONTA | MATGRUPY | MATKONTA" : " | GRUPY | MATGRUPY";
    const size_t n = static_cast<size_t>(std::count(set.begin(), set.end(), '|')) + 1;
    std::vector<std::string> opened;
    for (const char* t :
         {"ZAMIEN", "WALUTY", "KONTRAHE", "SKLADNIK", "GRUPY", "GRKONTA", "MATGRUPY", "MATKONTA"})
        if (set.find(t) != std::string::npos && !db::_test_open(t)) opened.push_back(t);
    const bool ok = db::_open_set(set, std::string(n, 'S'));
    tk::zwin(note);
    if (ok) {
        view_opak_list("", false, true, false);
        for (const std::string& t : opened) db::_close_set(t);
    }
    db::areas().select_area(area);
}

namespace {

const platform::expr::Registrar reg_przegl_opak("PRZEGL_OPAK", [](platform::expr::Args&) {
    przegl_opak();
    return Value();
});

}  // namespace

}  // namespace packaging
