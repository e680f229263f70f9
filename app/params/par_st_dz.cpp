#include "app/params/par_st_dz.h"

#include "app/params/form.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::params {

bool par_stdz_1() {
    if (tk::pikedycja()) return true;
    Value zmienna = memvar::get("zmienna");
    double z = zmienna.as_num();
    if (z > 1 && (term::lastkey() == 13 || z != memvar::get("p_o_st_1").as_num())) {
        par_st_dz(memvar::get("p_st_2"), memvar::get("p_st_3"));
    } else if (z == 1) {
        memvar::assign("p_st_3", Value(1));
        memvar::assign("p_st_2", Value(1));
    }
    memvar::assign("p_o_st_1", zmienna);
    return true;
}

bool par_st_dz(Value& ss_st_2, Value& ss_st_3) {
    Value pp_st_2 = ss_st_2, pp_st_3 = ss_st_3;
    const std::string kol_bold = term::k_bold(Value(0), Value(38));
    const Value aOkres =
        Value::array({Value(" Codziennie  "), Value(" Tygodniowo  "), Value(" Miesie`cznie ")});
    const Value aTydzien =
        Value::array({Value(" Poniedzial`ek "), Value(" Wtorek       "), Value(" S`roda        "),
                      Value(" Czwartek     "), Value(" Pia`tek       "), Value(" Sobota       "),
                      Value(" Niedziela    ")});
    const bool old_pik_ed = tk::pikedycja(true);
    const int wiersz = 17;
    Value were = Value::array(2);
    int il_opcji = pp_st_2.as_num() == 1 ? 1 : 2;
    tk::WindowGuard okno(tk::_rozwin(-2, wiersz - 1, 3, wiersz + 1 + 2, 54,
                                     "Parametry zapisu stano`w magazynowych", Value(38)));
    term::devpos(wiersz + 1, 5);
    term::devout(tk::_len("Okresy pomie`dzy zapisami stano`w:", 1, were));
    term::devpos(wiersz + 2, 5);
    term::devout(tk::_len("Dzien` zapisu:", 2, were));
    const int col1 = 5 + static_cast<int>(were.at(1).as_num());
    const int col2 = 5 + static_cast<int>(were.at(2).as_num());
    auto blank_day = [&] {
        term::devpos(wiersz + 2, col2);
        term::devout(space(14));
    };
    auto day_check = term::make_block([&pp_st_3](std::span<Value>) {
        return Value(pp_st_3.as_num() > 0 && pp_st_3.as_num() < 32);
    });
    blank_day();
    term::devpos(wiersz + 2, col2);
    term::devout(tk::screen_form(aOkres.at(1).as_str()), kol_bold);
    tk::statline(params_statline());

    int opcja = 1;
    for (;;) {
        if (opcja == 1) {
            Value old_st = pp_st_2;
            tk::wybor_op(wiersz + 1, col1, pp_st_2, aOkres);
            if (!tk::pikedycja() && pp_st_2.as_num() != old_st.as_num()) {
                tk::pikedycja(true);
                pp_st_3 = Value(1);
                blank_day();
                if (pp_st_2.as_num() == 1) {
                    il_opcji = 1;
                    term::devpos(wiersz + 2, col2);
                    term::devout("Codziennie", kol_bold);
                } else if (pp_st_2.as_num() == 2) {
                    il_opcji = 2;
                    tk::wybor_op(wiersz + 2, col2, pp_st_3, aTydzien);
                } else {
                    il_opcji = 2;
                    tk::read_par(wiersz + 2, col2, pp_st_3, Value("99"), day_check);
                }
                tk::pikedycja(false);
            }
        } else if (pp_st_2.as_num() == 2 || pp_st_2.as_num() == 3) {
            blank_day();
            if (pp_st_2.as_num() == 2)
                tk::wybor_op(wiersz + 2, col2, pp_st_3, aTydzien);
            else
                tk::read_par(wiersz + 2, col2, pp_st_3, Value("99"), day_check);
        }
        if (tk::inc_opcje(opcja, il_opcji, 3)) break;
    }
    if (term::lastkey() != 27) {
        ss_st_2 = pp_st_2;
        ss_st_3 = pp_st_3;
    }
    tk::statline(-1);
    okno.close();
    tk::pikedycja(old_pik_ed);
    term::clear_keyboard();
    return true;
}

static const expr::Registrar reg_par_stdz_1("PAR_STDZ_1",
                                            [](expr::Args&) { return Value(par_stdz_1()); });

}  // namespace app::params
