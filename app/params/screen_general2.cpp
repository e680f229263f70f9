// Parameter screen 9: packaging settled with customers, sales below the purchase or minimum
// price, the print style of NIP, the second VAT rate and the document-number column width.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace app::params {

bool ok_zkmnoz(const Value& nMnoznik) {
    if (nMnoznik.as_num() < 1) {
        tk::kom3(Value("Mnox`nik musi byc` wie`kszy lub ro`wny 1 !"), 0, 0, 3);
        return false;
    }
    return true;
}

bool ed_par9() {
    static const char* const names[] = {"sp_kntopak", "sp_speqzak", "sp_zakmnoz", "sp_kr_nip",
                                        "sp_stv2",    "sp_speqmin", "sp_nr_szer"};
    Value ss[7];
    load_params(names, ss, 7);
    Value control = screen_texts({" Nie kontrolowac`        ", " Ostrzegac`              ",
                                  " Ostrzegac` (+usl`ugi)    ", " Nie dopus`cic`           ",
                                  " Nie dopus`cic` (+usl`ugi) "});
    Page page;
    page.title = " Parametry ogo`lne 2";
    page.right = 77;
    page.fields = {
        yes_no("Rozliczanie opakowan` z kontrahentami:", &ss[0]),
        choice("Kontrola sprzedax`y ponix`ej cen zakupu:", &ss[1], control),
        edit("Mnox`nik ceny zakupu przy kontroli:", &ss[2], "99.99",
             [&] { return ok_zkmnoz(ss[2]); }),
        choice("Sposo`b wydruku NIP:", &ss[3], plain_texts({" Z kreskami ", " Bez kresek "})),
        yes_no("Sprzedax` dla VATowco`w wg 2-giej stawki VAT:", &ss[4]),
        choice("Kontrola sprzedax`y ponix`ej ceny minimalnej:", &ss[5], control),
        edit("Szerokos`c` kolumny \"Nr dokumentu\" w przegla`darkach:", &ss[6], "99",
             [&] { return ss[6].as_num() >= 15 && ss[6].as_num() <= 50; }),
    };
    if (!run_page(page)) return true;

    commit_params(names, ss, 7);
    return true;
}

static const ScreenRegistrar reg_ed_par9("ED_PAR9", [] { ed_par9(); });
static const expr::Registrar reg_ok_zkmnoz("OK_ZKMNOZ",
                                           [](expr::Args& a) { return Value(ok_zkmnoz(a[0])); });

}  // namespace app::params
