// Parameter screen 5: how prices and document values are computed.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/text/polish.h"

using namespace platform;

namespace app::params {

bool ed_par5() {
    static const char* const names[] = {"sp_stawki", "sp_brutto", "sp_netto",   "sp_vat_zk",
                                        "sp_zaokr",  "sp_z_cen",  "sp_bonifki", "sp_c1",
                                        "sp_c2",     "sp_c3",     "sp_narzut",  "sp_marza"};
    Value ss[12];
    load_params(names, ss, 12);
    auto at_least = [&ss](int i, double lo, bool strict) {
        return [&ss, i, lo, strict] {
            double x = ss[i].as_num();
            return strict ? x > lo : x >= lo;
        };
    };
    Value narzut = plain_texts({" \"W stu\"  ", " \"Od sta\" "});

    Page page;
    page.title = " Parametry obliczen` ";
    page.right = 77;
    page.bottom = page.wiersz + 12 - 1;
    page.fields = {
        choice("Przeliczanie cen BRUTTO na NETTO:", &ss[0],
               plain_texts({" Wg stawki 23/123 lub 8/108 ", " Wg stawki 18.70% lub 7.41% "})),
        yes_no("Przeliczac` fakture` VAT wg cen BRUTTO:", &ss[1]),
        yes_no("Przeliczac` rachunek uproszczony wg cen NETTO:", &ss[2]),
        choice("Sposo`b naliczania VAT dla zakupu:", &ss[3],
               Value::array({Value(" Od sumy NETTO wg stawek "),
                             Value(text::_p(" Od kax`dej pozycji osobno ")),
                             Value("    Po zapytaniu     ")})),
        edit("Zaokra`glenie kwoty dokumentu:", &ss[4], "999999999.99", at_least(4, 0, true)),
        edit("Zaokra`glenie cen sprzedax`y:", &ss[5], "999999999.99"),
        choice("Wartos`c` zaokra`glana przy obliczaniu bonifikaty:", &ss[6],
               plain_texts({" Bonifikata ceny     ", " Cena po bonifikacie "})),
        edit("Marx`a dla ceny sprzedax`y 1:", &ss[7], "999.99", at_least(7, 0, false)),
        edit("2:", &ss[8], "999.99", at_least(8, 0, false)),
        edit("3:", &ss[9], "999.99", at_least(9, 0, false)),
        choice("Sposo`b obliczania narzutu:", &ss[10], narzut),
        choice("Sposo`b obliczania marx`y:", &ss[11], narzut),
    };
    // "2:" and "3:" stand in the row of the first margin; the last two fields move up.
    const int margin_row = page.wiersz + 8;
    page.fields[8].line = margin_row;
    page.fields[8].label_col = 43;
    page.fields[9].line = margin_row;
    page.fields[9].label_col = 55;
    page.fields[10].line = page.wiersz + 11 - 2;
    page.fields[11].line = page.wiersz + 12 - 2;
    if (!run_page(page)) return true;

    commit_params(names, ss, 12);
    return true;
}

static const ScreenRegistrar reg_ed_par5("ED_PAR5", [] { ed_par5(); });

}  // namespace app::params
