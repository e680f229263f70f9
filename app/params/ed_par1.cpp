// Screen 1 of the parameter screens: the stock-register mode, the goods short-code picture and
// the scale settings.
#include "app/params/ed_par1.h"

#include "app/params/form.h"
#include "app/params/get_params.h"
#include "app/params/par_mag.h"
#include "app/services.h"
#include "fiscal/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace app::params {

bool ok_form_skr(const Value& pp_pict) {
    std::string pict = pp_pict.as_str();
    if (rtrim(pict).empty()) return false;
    if (pict[0] == ' ') {
        tk::kom3(Value("Pierwszy znak skro`tu towaru nie mox`e byc` spacja`!"), 0, 0, 3);
        return false;
    }
    if (pict.find('X') != std::string::npos) return true;
    tk::kom3(Value::array({Value("W formacie skro`tu towaru, musi znajdowac` sie`"),
                           Value(" przynajmniej  jeden  znak  \"X\"  !")}),
             0, 0, 3);
    return false;
}

namespace {

// Closes STAN_MAG, rewrites it under exclusive use and reopens the shared set. False when the
// exclusive open or the rewrite failed (the mode stays as it was).
bool switch_register(const char* kierunek) {
    svc::close_set("STAN_MAG");
    bool done = false;
    if (svc::open_set("STAN_MAG", "E")) {
        done = par_mag(kierunek);
        svc::close_set("STAN_MAG");
    }
    if (!svc::open_set("STAN_MAG | OPAKOW | JM | DOKUMENT | ID_MAGAZ | POZ_FAKT", "SSSSSS")) {
        svc::close_set("NAGLOWEK");
        tk::mfkoniec();
    }
    return done;
}

}  // namespace

bool ed_par1() {
    int area = db::areas().current_area();
    const bool sp_ceny = memvar::get("sp_ceny").as_log();
    Value pp_ceny(sp_ceny ? 1 : 2);
    Value pp_pict = memvar::get("sp_pict");
    Value pp_axiscom(memvar::get("sp_axiscom").as_num() + 1);
    Value pp_axisjm = memvar::get("sp_axisjm");
    Value ident = Value::array(
        {Value(" Bez historii cen (analityczny) "), Value(" Z historia` cen (synt. i anal.) ")});

    bool jest_waga = fiscal::is_waga();
    if (!jest_waga) set_param("sp_axiscom", Value(0));
    bool czy_fiskal = !sp_ceny && svc::call("ILE_FISKAL", {Value("")}).as_num() != 0;

    Form form;
    form.title = "Parametry systemowe";
    form.right = 75;
    const char* mode_label = "Rejestr przedmioto`w obrotu:";
    form.rows.push_back(
        czy_fiskal ? FormRow::display_row(mode_label, ident.at(static_cast<size_t>(pp_ceny.num())))
                   : FormRow::options_row(mode_label, &pp_ceny, ident));
    form.rows.push_back(FormRow::edit_row("Format skro`tu przedmiotu obrotu:", &pp_pict,
                                          replicate("X", 13),
                                          [&pp_pict] { return ok_form_skr(pp_pict); }));
    if (jest_waga) {
        form.rows.push_back(FormRow::options_row(
            "Port wagi:", &pp_axiscom,
            Value::array({Value("Brak"), Value("COM1"), Value("COM2"), Value("COM3")})));
        form.rows.push_back(FormRow::options_row(
            "Przeliczanie odczytu z wagi wg jednostek:", &pp_axisjm,
            Value::array({Value(" Nie przeliczac` "), Value(" Przeliczac`     ")})));
    }

    if (!run_form(form)) {
        db::areas().select_area(area);
        return true;
    }

    if (sp_ceny && pp_ceny.as_num() == 2) {
        bool yes = tk::decyzja(
            false, Value("Czy zmienic` wartos`c` parametru ?"), 0, 0,
            Value::array({Value("Prowadzenie rejestru przedmioto`w obrotu \"z historia` cen\""),
                          Value("wymaga, aby towary mial`y ro`x`ne (unikalne) skro`ty !")}));
        if (yes)
            yes =
                tk::decyzja(false, Value("Czy jestes` pewien ?"), 0, 0,
                            Value::array({Value("Sprawdz` konsekwencje zmiany wartos`ci parametru"),
                                          Value("w dokumentacji ux`ytkowej modul`u ZELMORAN !")}));
        if (!yes || !switch_register("s")) pp_ceny = Value(1);
    } else if (!sp_ceny && pp_ceny.as_num() == 1) {
        bool yes = tk::decyzja(
            false, Value("Czy dokonac` zmiany parametru ?"), 0, 0,
            Value::array({Value("Sprawdz` wszystkie mox`liwe konsekwencje zmiany parametru"),
                          Value("w dokumentacji ux`ytkowej modul`u ZELMORAN !")}));
        if (!yes || !switch_register("c")) pp_ceny = Value(2);
    }

    set_param("sp_ceny", Value(pp_ceny.as_num() == 1));
    set_param("sp_axiscom", Value(pp_axiscom.as_num() - 1));
    set_param("sp_axisjm", pp_axisjm);
    set_param("sp_pict", pp_pict);
    save_params();
    db::areas().select_area(area);
    return true;
}

static const ScreenRegistrar reg_ed_par1("ED_PAR1", [] { ed_par1(); });

}  // namespace app::params
