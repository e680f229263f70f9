// Screen 2 of the parameter screens: stock, goods and barcode-reader settings in one scrolling
// list (ROLL_DANE).
#include "platform/term/keys.h"
#include "app/params/ed_par2.h"

#include <algorithm>

#include "app/params/form.h"
#include "app/params/get_params.h"
#include "app/params/par_st_dz.h"
#include "documents/roll_dane.h"
#include "goods/warehouses.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/params.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::params {

bool ok_cz_ocz(const Value& ss_cz_ocz) {
    double v = ss_cz_ocz.as_num();
    if (v < 0.01 || v > 9.99) {
        tk::kom3(Value("Czas oczekiwania musi zawierac` sie` w przedziale: < 0.01 .. 9.99 > !"), 0,
                 0, 3);
        return false;
    }
    return true;
}

namespace {

Value sp(const char* name) {
    return memvar::get(name);
}

Value texts(std::initializer_list<const char*> t) {
    Array a;
    for (const char* s : t) a.emplace_back(s);
    return Value::array(std::move(a));
}

// One option-row record: name, label (screen form), offset, value, width, decimals,
// selectable, texts or picture, block, hot keys.
Value row(const char* name, const char* label, int offset, Value value, Value slot8,
          Value block = {}, Value width = {}, Value decimals = {}) {
    return Value::array({Value(name), Value(tk::screen_form(label)), Value(offset), value, width,
                         decimals, Value(true), slot8, block, Value()});
}

}  // namespace

bool ed_par2() {
    const bool ubreta = fs::file("ubreta");
    const Value* pvat = memvar::find("p_vat");
    const bool p_vat = pvat && pvat->as_log(false);

    memvar::PrivateScope scope;
    scope.declare("p_st_2", sp("sp_st_2"));
    scope.declare("p_st_3", sp("sp_st_3"));
    scope.declare("p_o_st_1", sp("sp_st_1"));

    // The reader's search mode and the barcode uniqueness of older files put right.
    suite::correct_barcode_parameters();
    const double ss_cz_kres = sp("sp_cz_kres").num();

    int nMagWybr = 1;
    std::vector<std::string> magazyny = goods::tab_mag_sz(sp("sp_mag_szu"), nMagWybr);
    Array aTab;
    for (const std::string& m : magazyny) aTab.emplace_back(m);
    term::clear_keyboard();

    const int wiersz = 3;
    const int il_opcji = 18 + (p_vat ? 1 : 0) + (ubreta ? 1 : 0);
    tk::WindowGuard okno(tk::_rozwin(-2, wiersz - 1, 3, wiersz + 1 + std::min(il_opcji, 17), 75,
                                     " Parametry magazyno`w 1 ", Value(38)));

    auto one_char = [](const Value& v) { return Value(padr(v.as_str(), 1)); };
    Value none = Value::array();
    Array a;
    a.push_back(row("ss_kontrol", "Kontrolowac` stan magazynowy:", 29, sp("sp_kontrol"), none));
    a.push_back(row("ss_uj_stan", "Dopus`cic` do ujemnego stanu magazynowego:", 41,
                    sp("sp_uj_stan"), none));
    a.push_back(row("ss_minim", "Uwzgle`dniac` ilos`c` minimalna`:", 29, sp("sp_minim"), none));
    a.push_back(row("ss_pkwiu", "Wyroby i usl`ugi klasyfikowac` wg:", 33, sp("sp_pkwiu"),
                    texts({" PKWiU ", " SWW   "})));
    a.push_back(row("ss_pkwiu_k", "Wprowadzanie PKWiU dla stawek niepodstawowych:", 47,
                    sp("sp_pkwiu_k"),
                    texts({" Nie kontrolowac` ", " Po zapytaniu    ", " Wymuszac`        "})));
    a.push_back(row("ss_prz_grupy", "Przypisanie przedm. obrotu do grupy towarowej:", 47,
                    sp("sp_prz_gru"),
                    texts({" Nie przypisywac` ", " Automatycznie  ", " Po zapytaniu "})));
    if (p_vat)
        a.push_back(row("ss_czy_br",
                        "Podpowiedz` parametru 'Czy cena BRUTTO ?' dla przedmiotu obrotu:", 64,
                        sp("sp_czy_br"), none));
    a.push_back(row("ss_opak_zw", "Aktualizacja opak. w trakcie wyst. dokumentu:", 46,
                    Value(sp("sp_opak_zw").as_num() + 1),
                    texts({" Nie aktualizowac`    ", " Po zapytaniu        ",
                           " Automatycznie       ", " Po jednym zapytaniu "})));
    a.push_back(row("ss_kodp_un", "Kontrola unikalnos`ci kodu kreskowego:", 38, sp("sp_kodp_un"),
                    texts({" Nie kontrolowac`       ", " Pomie`dzy towarami     ",
                           " Unikalnos`c` w systemie "})));
    a.push_back(row("ss_il_jm", "Pokazywanie ilos`ci w jm po wydr. stano`w magazynowych:", 54,
                    sp("sp_il_jm"),
                    texts({" Nie pokazywac` ", " Po zapytaniu  ", " Pokazywac`     "})));
    a.push_back(row("ss_filt_mem", "Zapis filtra na magazyny:", 26, sp("sp_filt_me"),
                    texts({" Globalnie - dla wszystkich stanowisk   ",
                           " Indywidualnie - dla kax`dego stanowiska "})));
    a.push_back(row("ss_st_1", "Zapisywanie stano`w magazynowych \"na dzien`\":", 44, sp("sp_st_1"),
                    texts({" Nie zapisywac` ", " Po zapytaniu  ", " Automatycznie "}),
                    term::make_block([](std::span<Value>) { return Value(par_stdz_1()); },
                                     "{|| PAR_STDZ_1()}")));
    a.push_back(row("ss_szuk_ko", "Ostrzeganie o niepowodzeniu przy szybkim szukaniu:", 51,
                    sp("sp_szuk_ko"), texts({" Nie ", " Tak "})));
    a.push_back(row("ss_cz_kres", "Szukanie towaru czytnikiem kodo`w kreskowych:", 45,
                    Value(ss_cz_kres),
                    texts({" Tak                    ", " Nie                    ",
                           " Tylko w przedm. obrotu ", " Tylko poza przedm. obr."})));
    a.push_back(row(
        "ss_cz_ocz", "Czas oczekiwania na znak z czytnika kodo`w kreskowych:", 54,
        Value::number(sp("sp_cz_ocz").as_num(), 5, 2), Value("99.99"),
        term::make_block([](std::span<Value>) { return Value(ok_cz_ocz(memvar::get("zmienna"))); },
                         "{|| OK_CZ_OCZ(zmienna)}"),
        Value(5), Value(2)));
    a.push_back(row("nMagWybr", "Magazyn przeszukiwania czytnikiem kodo`w kreskowych:", 52,
                    Value(nMagWybr), Value::array(aTab)));
    a.push_back(row("ss_cz_dop", "Dodanie towaru odczytanego czytnikiem do starej pozycji:", 57,
                    sp("sp_cz_dop"), none));
    if (ubreta)
        a.push_back(row("ss_tow_wt", "Wprowadzanie towaru zaste`pczego przy kopiowaniu Wz'ek:", 54,
                        sp("sp_tow_wt"), none));
    a.push_back(row("ss_cz_pref", "Prefiks czytnika kodo`w kreskowych:", 36,
                    one_char(sp("sp_cz_pref")), Value("X"), Value(), Value(1), Value(0)));
    a.push_back(row("ss_cz_suf", "Sufiks czytnika kodo`w kreskowych:", 35,
                    one_char(sp("sp_cz_suf")), Value("X"), Value(), Value(1), Value(0)));
    Value aOpcje = Value::array(std::move(a));

    tk::statline(params_statline());
    // PgUp on the first row leaves the list; this screen has nothing above it, so the list
    // simply goes on there (the screen is kept only by Ctrl+W, a closing key or Enter on the
    // last row).
    int wybor = 0;
    do {
        wybor = roll_dane(wiersz + 1, 5, wiersz + std::min(il_opcji, 17), 74, aOpcje, Value(true),
                          Value(), Value(1), Value(false), Value(0), Value(38), Value(), Value(75));
    } while (wybor > 0 && term::lastkey() == term::K_PGUP);
    if (wybor > 0) {
        static const std::pair<const char*, const char*> direct[] = {
            {"ss_kontrol", "sp_kontrol"}, {"ss_uj_stan", "sp_uj_stan"},
            {"ss_minim", "sp_minim"},     {"ss_pkwiu", "sp_pkwiu"},
            {"ss_pkwiu_k", "sp_pkwiu_k"}, {"ss_prz_grupy", "sp_prz_gru"},
            {"ss_czy_br", "sp_czy_br"},   {"ss_kodp_un", "sp_kodp_un"},
            {"ss_il_jm", "sp_il_jm"},     {"ss_filt_mem", "sp_filt_me"},
            {"ss_st_1", "sp_st_1"},       {"ss_tow_wt", "sp_tow_wt"},
            {"ss_szuk_ko", "sp_szuk_ko"}, {"ss_cz_kres", "sp_cz_kres"},
            {"ss_cz_ocz", "sp_cz_ocz"},   {"ss_cz_dop", "sp_cz_dop"},
        };
        for (const Value& rec : aOpcje.arr()) {
            std::string name = lower_ascii(rec.at(1).as_str());
            const Value& v = rec.at(4);
            bool done = false;
            for (const auto& [ss, target] : direct)
                if (name == ss) {
                    set_param(target, v);
                    done = true;
                }
            if (done) continue;
            if (name == "ss_opak_zw") {
                set_param("sp_opak_zw", Value(v.as_num() - 1));
            } else if (name == "nmagwybr") {
                size_t i = static_cast<size_t>(v.as_num());
                std::string el = i >= 1 && i <= aTab.size() ? aTab[i - 1].as_str() : "";
                set_param("sp_mag_szu", Value(i <= 1 || el == " Wszystkie " ? -1.0 : val(el)));
            } else if (name == "ss_cz_pref") {
                set_param("sp_cz_pref", Value(alltrim(v.as_str())));
            } else if (name == "ss_cz_suf") {
                set_param("sp_cz_suf", Value(alltrim(v.as_str())));
            }
        }
        set_param("sp_st_2", memvar::get("p_st_2"));
        set_param("sp_st_3", memvar::get("p_st_3"));
        save_params();
    }
    tk::statline(-1);
    okno.close();
    return true;
}

static const ScreenRegistrar reg_ed_par2("ED_PAR2", [] { ed_par2(); });
static const expr::Registrar reg_ok_cz_ocz("OK_CZ_OCZ",
                                           [](expr::Args& a) { return Value(ok_cz_ocz(a[0])); });

}  // namespace app::params
