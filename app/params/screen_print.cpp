// Parameter screen 4: printing, and the column layouts of the stocktaking and packaging
// printouts, each edited in its own column screen opened from a yes/no switch.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/params.h"

using namespace platform;

namespace app::params {

bool ed_par4() {
    static const char* const names[] = {"sp_lmargin", "sp_kopii",   "sp_format",  "sp_form_2",
                                        "sp_str",     "sp_dwa",     "sp_waski",   "sp_roz_inw",
                                        "sp_szer_op", "sp_nazw_op", "sp_szer_ok", "sp_nazw_ko",
                                        "sp_op_pust"};
    Value ss[13];
    load_params(names, ss, 13);
    Value& ss_lmargin = ss[0];
    Value& ss_kopii = ss[1];
    Value& ss_op_pust = ss[12];
    Value zm_roz_inw(false), zm_szer_op(false), zm_nazw_op(false), zm_szer_ko(false),
        zm_nazw_ko(false);

    // A switch set to yes and left with Enter opens its column screen on the working copy;
    // the column screen's own last key must not end this screen, so Enter stands again.
    auto opens = [](Value& zm, const char* routine, Value& working) {
        return [&zm, routine, &working](PageState&) {
            if (!zm.as_log() || term::lastkey() != term::K_ENTER || tk::pikedycja()) return;
            expr::Args a;
            a.push_ref(working);
            expr::call(routine, a);
            term::set_lastkey(term::K_ENTER);
        };
    };
    auto not_negative = [](Value& v) { return [&v] { return v.as_num() >= 0; }; };

    Page page;
    page.title = " Parametry wydruko`w ";
    page.right = 77;
    page.fields = {
        edit("Lewy margines dla wydruko`w:", &ss_lmargin, "999", not_negative(ss_lmargin)),
        edit("Liczba egzemplarzy dokumento`w:", &ss_kopii, "9"),
        yes_no("Wybo`r pierwszego formatu dokumentu przy zapisie:", &ss[2]),
        yes_no("Wybo`r drugiego formatu dokumentu przy zapisie:", &ss[3]),
        yes_no("Numerowac` strony dokumentu:", &ss[4]),
        yes_no("Drukowac` dwa dokumenty na stronie:", &ss[5]),
        choice("Sposo`b tworzenia zestawien`:", &ss[6],
               Value::array({Value(text::_p(" Zage`szczony ")), Value("  Normalny   ")})),
        yes_no("Definiowanie kolumn ro`x`nic inwentaryzacyjnych:", &zm_roz_inw),
        yes_no("Definiowanie szerokos`ci kolumn tabeli opakowan`:", &zm_szer_op),
        yes_no("Definiowanie nazw kolumn tabeli opakowan`:", &zm_nazw_op),
        edit("Liczba pustych pozycji w tabeli opakowan`:", &ss_op_pust, "99",
             not_negative(ss_op_pust)),
        yes_no("Szerokos`ci kolumn tabeli salda opakowan` z kontrahentem:", &zm_szer_ko),
        yes_no("Nazwy kolumn tabeli salda opakowan` z kontrahentem:", &zm_nazw_ko),
    };
    page.fields[7].after = opens(zm_roz_inw, "ROZ_DEF_KOL", ss[7]);
    page.fields[8].after = opens(zm_szer_op, "KOL_OP_SZER", ss[8]);
    page.fields[9].after = opens(zm_nazw_op, "KOL_OP_NAZWY", ss[9]);
    page.fields[11].after = opens(zm_szer_ko, "KOL_KO_SZER", ss[10]);
    page.fields[12].after = opens(zm_nazw_ko, "KOL_KO_NAZWY", ss[11]);
    if (!run_page(page)) return true;

    commit_params(names, ss, 13);
    return true;
}

static const ScreenRegistrar reg_ed_par4("ED_PAR4", [] { ed_par4(); });

}  // namespace app::params
