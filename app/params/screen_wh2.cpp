// Parameter screen 8: substitutes, fiscal names, PLU numbering, the units of the unit prices
// (chosen among the goods additional-data definitions), Code 128, registers and collectors.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "app/services.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace app::params {
namespace {

// " Brak" and one 36-character line per goods additional-data definition: its number in four
// columns, ": " and its name in thirty.
Value definition_list() {
    Value list = Value::array({Value(padr(" Brak", 36))});
    std::string file = svc::settings_file("\\MD") + memorxpf();
    if (!fs::file(file)) return list;
    std::map<std::string, Value> md = read_memory_file(fs::map_path(file));
    auto var = [&md](const std::string& name) {
        auto it = md.find(memvar::canonical(name));
        return it == md.end() ? Value() : it->second;
    };
    int md_ilosc = static_cast<int>(e_int(var("md_ilosc").as_num()));
    for (int n = 1; n <= md_ilosc; ++n) {
        std::string zn = std::to_string(n);
        Value hash = var("md_hash" + zn);
        std::string number = hash.is_num() ? str(hash.num(), 4) : padl(hash.as_str(), 4);
        list.arr().push_back(Value(number + ": " + padr(var("md_n" + zn).as_str(), 30)));
    }
    return list;
}

int unit_position(const Value& list, const Value& stored) {
    std::string s = stored.as_str();
    if (s.substr(0, 4) == "brak") return 1;
    for (size_t i = 1; i <= list.arr().size(); ++i)
        if (alltrim(list.at(i).as_str().substr(0, 4)) == alltrim(s)) return static_cast<int>(i);
    return 1;
}

}  // namespace

bool ok_plu0(bool czy_plu_tow, const Value& ss_plu0, const Value& ss_pluopak) {
    double tow = ss_plu0.as_num(), opak = ss_pluopak.as_num();
    if (czy_plu_tow && tow < 0) {
        tk::kom3(
            Value("Pocza`tkowa wartos`c` numeracji PLU towaro`w nie mox`e byc` mniejsza "
                  "od ZERA!"));
        return false;
    }
    if (!czy_plu_tow && opak < 0) {
        tk::kom3(
            Value("Pocza`tkowa wartos`c` numeracji PLU opakowan` nie mox`e byc` mniejsza "
                  "od ZERA!"));
        return false;
    }
    if (tow > 0 && opak > 0 && tow > opak)
        tk::kom3(Value::array({Value("Pocza`tkowa wartos`c` numeracji PLU towaro`w jest"),
                               Value("wie`ksza od pocza`tkowej wartos`ci numeracji PLU"),
                               Value("opakowan` - numery PLU moga` sie` pokrywac` !")}),
                 0, 0, 3);
    return true;
}

bool ed_par8() {
    Value ss_zamien = memvar::get("sp_zamien");
    Value ss_zamlust = memvar::get("sp_zamlust");
    Value ss_aut_nf = memvar::get("sp_aut_nf");
    Value ss_oppr_zw(memvar::get("sp_oppr_zw").as_num() + 1);
    Value ss_podpplu(memvar::get("sp_podpplu").as_num() + 1);
    Value ss_gr_unik = memvar::get("sp_gr_unik");
    Value ss_ce_unik = memvar::get("sp_ce_unik");
    Value ss_cutjm2 = memvar::get("sp_cutjm2");
    Value ss_kod128 = memvar::get("sp_kod128");
    Value ss_pluopak = memvar::get("sp_pluopak");
    Value ss_plu0 = memvar::get("sp_plu0");
    Value ss_novi2c = memvar::get("sp_novi2c");
    Value ss_kol_kom = memvar::get("sp_kol_kom");

    Value units = definition_list();
    static const char* const unit_params[] = {"sp_jm2mag", "sp_jmjedn1", "sp_jmjedn2",
                                              "sp_jmjedn3"};
    Value unit_pos[4];
    for (int i = 0; i < 4; ++i)
        unit_pos[i] = Value(unit_position(units, memvar::get(unit_params[i])));

    Value aFaktOpcje;
    Value fis_texts = a_naz_fis(aFaktOpcje);
    term::clear_keyboard();
    auto mode_position = [&](double mode) {
        for (size_t i = 1; i <= aFaktOpcje.arr().size(); ++i)
            if (aFaktOpcje.at(i).as_num() == mode) return static_cast<int>(i);
        return 0;
    };
    int fis = mode_position(memvar::get("sp_naz_fis").as_num());
    for (int mode : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        if (fis) break;
        fis = mode_position(mode);
    }
    Value ss_naz_fis(fis ? fis : 1);

    Value cut_texts = screen_texts({" Pozostawic`        ", " Zaokra`glic` matem. ",
                                    " Zaokra`glic` w do`l`  ", " Zaokra`glic` w go`re` "});
    Value uniq = screen_texts({"Tylko unikalne ", "Kontrolowac`    ", "Nie kontrolowac`"});
    Page page;
    page.title = " Parametry magazyno`w 2 ";
    page.right = 76;
    page.fields = {
        choice("Wprowadzanie zamienniko`w towaro`w:", &ss_zamien, plain_texts({"Nie", "Tak"})),
        choice(
            "Sposo`b tworzenia zamienniko`w:", &ss_zamlust,
            screen_texts(
                {" Po zapytaniu                        ", " Do towaru jednostronnie             ",
                 " Do towaru lustrzanie                ", " Do zamienniko`w towaru jednostronnie ",
                 " Do zamienniko`w towaru lustrzanie    "})),
        yes_no("Automatyczne tworzenie nazwy fiskalnej ?:", &ss_aut_nf),
        choice("Sposo`b tworzenie nazw fiskalnych:", &ss_naz_fis, fis_texts),
        choice("Aktualizacja opakowan` w trakcie edycji paragonu:", &ss_oppr_zw,
               screen_texts({" Wg par. ogo`lnego ", " Nie aktualizowac` ", " Po zapytamiu     ",
                             " Automatycznie    "})),
        choice("Podpowiedx` numeru PLU:", &ss_podpplu,
               plain_texts({" Ostatni + 1              ", " Pierwszy niewykorzystany "})),
        choice("Kontrola unikalnos`ci towaru w grupach:", &ss_gr_unik, uniq),
        choice("Kontrola unikalnos`ci towaru w cennikach:", &ss_ce_unik, uniq),
        choice("Druga jednostka miary magazynu:", &unit_pos[0], units),
        choice("Pierwsza j.m. do obl. ceny jedn.:", &unit_pos[1], units),
        choice("Druga j.m. do obl. ceny jedn.:", &unit_pos[2], units),
        choice("Trzecia j.m. do obl. ceny jedn.:", &unit_pos[3], units),
        choice("Reszte` z wyliczania ilos`ci dla drugiej jm:", &ss_cutjm2, cut_texts),
        yes_no("Ux`ywac` kodu kreskowego Code 128/EAN128 ?:", &ss_kod128),
        edit("Wartos`c` zerowa PLU dla opakowan`:", &ss_pluopak, "9999999999",
             [&] { return ok_plu0(false, ss_plu0, ss_pluopak); }),
        edit("Wartos`c` zerowa PLU dla towaro`w:", &ss_plu0, "9999999999",
             [&] { return ok_plu0(true, ss_plu0, ss_pluopak); }),
        choice("Tryb wysyl`ania cennika do kas Novitus:", &ss_novi2c,
               plain_texts({" Standardowy  ", " 2 kody/towar "})),
        choice("Komunikat w trakcie s`cia`gania towaro`w do kolektora:", &ss_kol_kom,
               screen_texts({" Wys`wietlac` ", " Nie wys`wietlac` "})),
    };
    if (!run_page(page)) return true;

    memvar::assign("sp_zamien", ss_zamien);
    memvar::assign("sp_zamlust", ss_zamlust);
    memvar::assign("sp_oppr_zw", Value(ss_oppr_zw.as_num() - 1));
    int f = static_cast<int>(ss_naz_fis.as_num());
    if (f < 1 || f > static_cast<int>(aFaktOpcje.arr().size())) f = 1;
    memvar::assign("sp_naz_fis", aFaktOpcje.at(f));
    memvar::assign("sp_aut_nf", ss_aut_nf);
    memvar::assign("sp_podpplu", Value(ss_podpplu.as_num() - 1));
    memvar::assign("sp_gr_unik", ss_gr_unik);
    memvar::assign("sp_ce_unik", ss_ce_unik);
    memvar::assign("sp_cutjm2", ss_cutjm2);
    memvar::assign("sp_kod128", ss_kod128);
    memvar::assign("sp_pluopak", ss_pluopak);
    memvar::assign("sp_plu0", ss_plu0);
    memvar::assign("sp_novi2c", ss_novi2c);
    memvar::assign("sp_kol_kom", ss_kol_kom);
    const int n_units = static_cast<int>(units.arr().size());
    for (int i = 0; i < 4; ++i) {
        int p = static_cast<int>(unit_pos[i].as_num());
        memvar::assign(unit_params[i],
                       Value(p > 1 && p <= n_units ? units.at(p).as_str().substr(0, 4) : "brak"));
    }
    save_params();
    return true;
}

static const ScreenRegistrar reg_ed_par8("ED_PAR8", [] { ed_par8(); });
static const expr::Registrar reg_ok_plu0("OK_PLU0", [](expr::Args& a) {
    return Value(ok_plu0(a[0].as_log(), a[1], a[2]));
});

}  // namespace app::params
