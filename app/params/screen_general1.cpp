// Parameter screen 6: general parameters; the three debt sub-settings take part only while
// documents for debtors are not simply allowed.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"

using namespace platform;

namespace app::params {
namespace {

// The width of a field of the units table (its usual width when the table is not open).
int jm_width(const char* field, int fallback) {
    db::WorkArea* a = db::areas().find("jm");
    if (!a) return fallback;
    int i = a->field_index(field);
    return i < 0 ? fallback : a->table().fields()[i].length;
}

}  // namespace

bool ed_par6() {
    int il_opcji = memvar::get("sp_dlug").as_num() == 1 ? 14 : 17;
    Value ss_ilosc = memvar::get("sp_ilosc");
    Value ss_data = memvar::get("sp_data");
    Value ss_kolory = memvar::get("sp_kolory");
    Value ss_paliwa = memvar::get("sp_paliwa");
    Value ss_bon = memvar::get("sp_bon");
    Value ss_term_pl = memvar::get("sp_term_pl");
    Value ss_end_zer(!memvar::get("sp_end_zer").as_log());
    Value ss_upust = memvar::get("sp_upust");
    Value ss_csp_cen = memvar::get("sp_csp_cen");
    Value ss_dlug = memvar::get("sp_dlug");
    Value ss_dlug_za = memvar::get("sp_dlug_za");
    Value ss_spr_nip = memvar::get("sp_spr_nip");
    Value ss_limit = memvar::get("sp_limit");
    Value ss_plat = memvar::get("sp_plat");
    Value ss_odb_op = memvar::get("sp_odb_op");
    Value ss_seryjne = memvar::get("sp_seryjne");
    const int code_width = jm_width("jm", 6);
    const int name_width = jm_width("nazwa", 10);
    Value _jm(str(val(memvar::get("sp_jm").as_str()), code_width));
    Value _jm_nazwa(padr(suite::jm_nazwa(_jm), name_width));

    Value dlug_texts = screen_texts({" Dopuszczac`   ", " Po zapytaniu ", " Blokowac`     "});
    Value limit_texts = plain_texts({" Wszystkie ", " Niezerowe "});
    auto show_debt_settings = [&](const PageState& st) {
        st.show_value(15, ss_dlug_za.as_log() ? "Tak" : "Nie");
        st.show_value(16, ss_limit.as_log() ? " Wszystkie " : " Niezerowe ");
        st.show_value(17, ss_plat.as_log() ? "Tak" : "Nie");
    };

    Page page;
    page.title = " Parametry ogo`lne ";
    page.right = 77;
    page.il_opcji = il_opcji;
    page.fields = {
        edit("Liczba miejsc po przecinku dla pola ilos`c`:", &ss_ilosc, "9",
             [&] { return ss_ilosc.as_num() <= 5; }),
        edit("Podpowiedz` jednostki miary:", &_jm_nazwa, std::string(name_width, 'X'),
             [&] { return goods::jm_ok(_jm, _jm_nazwa, Value(false)); }),
        edit("Termin pl`atnos`ci (dni):", &ss_data, "999"),
        choice("Wyro`x`niac` kolorami:", &ss_kolory, plain_texts({" Tak", " Nie "})),
        yes_no("Stacja paliw:", &ss_paliwa),
        yes_no("Zablokowac` edycje` bonifikaty indywidualnej:", &ss_bon),
        choice("Obliczanie daty pl`atnos`ci", &ss_term_pl,
               plain_texts({" Wg parametru globalnego   ", " Indywid. dla kontrahenta  ",
                            " Indywidualnie i globalnie "})),
        choice("Porza`dek pozycji na inwentaryzacji:", &ss_end_zer,
               plain_texts(
                   {" Wedl`ug kolejnos`ci wprowadzania ", " Pierwsze z niezerowa` ilos`cia`   "})),
        choice("Ustalenie upustu cenowego:", &ss_upust,
               plain_texts({" Dla kontrahenta - indyw.                 ",
                            " Dla grupy towarowej                      ",
                            " Dla kontrahenta - wg cennika             ",
                            " Dla grupy towarowej - wg priorytetu      ",
                            " Dla kontrahenta - wg cennika i priorytetu "})),
        choice("Ustalenie ceny sprzedax`y:", &ss_csp_cen,
               plain_texts({" Wg cen magazynu         ", " Wg cennika              ",
                            " Wg cennika i priorytetu "})),
        choice("Odbio`r opakowan` z kasy fiskalnej:", &ss_odb_op,
               screen_texts({" Nie odbierac` ", " Po zapytaniu ", " Odbierac`     "})),
        choice("Wystawianie dokumento`w dla kontrahento`w z zastrz. NIP:", &ss_spr_nip, dlug_texts),
        yes_no("Informowac` o niewykonanych dokumentach seryjnych:", &ss_seryjne),
        choice("Wystawianie dokumento`w dla dl`ux`niko`w:", &ss_dlug, dlug_texts),
        yes_no("   Uwzgle`dnianie niezrealizowanych zamo`wien`: ", &ss_dlug_za),
        choice("   Uwzgle`dniane limity zadl`ux`enia kontrahenta: ", &ss_limit, limit_texts),
        yes_no("   Uwzgle`dnianie daty pl`atnos`ci: ", &ss_plat),
    };
    // F2 on the unit: the units dictionary gives the name and, through the code, the unit.
    page.fields[1].f2 = [&] {
        bool chosen = false;
        _jm_nazwa = Value(padr(goods::slownik_jm(_jm_nazwa, _jm, chosen).as_str(), name_width));
        return Value();
    };
    // Field 14 decides, when the operator leaves it, whether the three debt sub-settings take
    // part. The keys that only change the choice keep the cursor in the field; Esc leaves the
    // screen, which keeps nothing of it.
    page.fields[13].after = [&](PageState& st) {
        if (tk::pikedycja()) return;
        const int k = term::lastkey();
        const bool changing = k == term::K_SPACE || k == term::K_LEFT || k == term::K_RIGHT ||
                              k == term::K_F2 || (k > 32 && k <= 255);
        if (changing || k == term::K_ESC) return;
        if (st.il_opcji == 14 && ss_dlug.as_num() != 1) {
            st.il_opcji = 17;
            // Ctrl+W keeps the screen as it stands: the sub-settings take the values shown.
            if (k == term::K_CTRL_W) return;
            tk::pikedycja(true);  // the pass draws the sub-settings as fields
            st.next = 14;         // and the cursor comes back to the debtors field
        } else if (st.il_opcji == 17 && ss_dlug.as_num() == 1) {
            st.il_opcji = 14;
            st.opcja = 14;
            ss_dlug_za = Value(false);
            ss_limit = Value(true);
            ss_plat = Value(false);
            show_debt_settings(st);
        }
    };
    // Shown, not edited, while debtors are simply allowed.
    if (il_opcji == 14) page.opened = show_debt_settings;
    if (!run_page(page)) return true;

    memvar::assign("sp_ilosc", ss_ilosc);
    memvar::assign("sp_data", ss_data);
    memvar::assign("sp_kolory", ss_kolory);
    memvar::assign("sp_paliwa", ss_paliwa);
    memvar::assign("sp_bon", ss_bon);
    memvar::assign("sp_term_pl", ss_term_pl);
    memvar::assign("sp_end_zer", Value(!ss_end_zer.as_log()));
    memvar::assign("sp_upust", ss_upust);
    memvar::assign("sp_csp_cen", ss_csp_cen);
    memvar::assign("sp_dlug", ss_dlug);
    memvar::assign("sp_dlug_za", ss_dlug_za);
    memvar::assign("sp_spr_nip", ss_spr_nip);
    memvar::assign("sp_jm", Value(str(val(_jm.as_str()), code_width)));
    memvar::assign("sp_limit", ss_limit);
    memvar::assign("sp_plat", ss_plat);
    memvar::assign("sp_odb_op", ss_odb_op);
    memvar::assign("sp_seryjne", ss_seryjne);
    save_params();
    return true;
}

static const ScreenRegistrar reg_ed_par6("ED_PAR6", [] { ed_par6(); });

}  // namespace app::params
