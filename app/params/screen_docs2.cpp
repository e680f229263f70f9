// Parameter screen 10: options of the warehouse and sales document editors.
#include "app/params/get_params.h"
#include "app/params/screen_page.h"
#include "app/params/screens2.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"

using namespace platform;

namespace app::params {

bool ed_par10() {
    static const char* const names[] = {
        "sp_ed_ocen", "sp_podp_fo", "sp_shcenyz", "sp_opaobcy", "sp_edoppow", "sp_pz2fisk",
        "sp_mm_magi", "sp_mm_ile",  "sp_mm_fifo", "sp_datawal", "sp_pw_ile",  "sp_wydr_sp",
        "sp_zamfakt", "sp_dodspec", "sp_bloknrd", "sp_bonzak",  "sp_zam2par", "sp_inkrefi"};
    Value ss[18];
    load_params(names, ss, 18);
    ss[12] = Value(ss[12].as_num() + 1);  // sp_zamfakt and sp_zam2par as option numbers
    ss[16] = Value(ss[16].as_num() + 1);

    // The foreign documents: purchase kinds that take goods in, without the VAT mark.
    Value filter = term::make_block([](std::span<Value>) {
        return Value(area_field("dokument", "oper_kier") == "z" &&
                     area_field("dokument", "magazyn") == "5" &&
                     area_field("dokument", "vat") == "0");
    });
    int pos = 1;
    Value kinds = Value::array(), symbols = Value::array();
    for (const std::string& s : suite::daj_t_dokum(filter, &pos, ss[1].as_str()))
        kinds.arr().push_back(Value(s));
    if (kinds.arr().empty())
        kinds.arr().push_back(
            Value(" Fo   " + std::string(1, '\xB3') + "  " + padr("Faktura obca", 21)));
    for (const Value& k : kinds.arr()) symbols.arr().push_back(Value(k.str().substr(1, 3)));
    const int n_kinds = static_cast<int>(kinds.arr().size());
    if (pos < 1 || pos > n_kinds) pos = 1;
    Value ss_podp_fo(pos);

    std::string quantity = "9 999 999 999";
    int decimals = static_cast<int>(memvar::get("sp_ilosc").as_num());
    if (decimals > 0) quantity += "." + std::string(decimals, '9');
    Value tak_nie = plain_texts({" Tak ", " Nie "});

    Page page;
    page.title = " Parametry dokumento`w 2";
    page.bottom = 22;
    page.right = 77;
    page.fields = {
        yes_no("Edycja ceny opakowania na dokumencie:", &ss[0]),
        choice("Podpowiedx` dokumentu obcego na Pz-ce:", &ss_podp_fo, kinds),
        yes_no("Wste`pne wys`wietlanie cen zakupu na Pz i Pw:", &ss[2]),
        marks("Aktualizacja opak. pow. dla dok. obcych:", &ss[3], kinds, symbols),
        yes_no("Edycja opakowan` powia`zanych:", &ss[4]),
        yes_no("Kopiowanie towaro`w z Pz'ki do kasy fiskalnej:", &ss[5]),
        yes_no("Wybo`r magazyno`w w nagl`o`wku przesunie`cia mie`dzymagazynowego:", &ss[6]),
        edit("Ilos`c` przy przesunie`ciu mie`dzym. czytnikiem kodo`w:", &ss[7], quantity,
             [&] { return ss[7].as_num() >= 0; }),
        yes_no("S`cia`ganie towaru przy przesunie`ciu mie`dzymagaz. zgodnie z FIFO:", &ss[8]),
        yes_no("Kurs waluty na dokumentach sprzedax`y z dnia poprzedniego:", &ss[9]),
        edit("Ilos`c` przy przyje`ciu wewne`trznym czytnikiem kodo`w:", &ss[10], quantity,
             [&] { return ss[10].as_num() >= 0; }),
        yes_no("Wydruk dokumentu sprzedax`y po wykonaniu przesyl`o`w:", &ss[11]),
        choice("Zamykanie faktur sprzedax`y:", &ss[12], plain_texts({" Nie ", " Tak "})),
        choice("Uzalex`nienie edycji dat w danych dodat. od faktury specjalnej:", &ss[13], tak_nie),
        choice("Blokada re`cznej edycji numeru dokumento`w sprzedax`y:", &ss[14], tak_nie),
        yes_no("Edycja bonifikaty indywidualnej dla zakupo`w:", &ss[15]),
        choice("S`cia`ganie zamo`wienia na paragon:", &ss[16],
               screen_texts({" Nie s`cia`gac`                 ", " Dla kontrahenta \"pustego\"   ",
                             " Dla wszystkich kontrahento`w "})),
        choice("Inwentaryzacja - dodawanie towaru czytnikiem kodo`w wg FIFO:", &ss[17], tak_nie),
    };
    if (!run_page(page)) return true;

    int p = static_cast<int>(ss_podp_fo.as_num());
    if (p < 1 || p > n_kinds) p = 1;
    ss[1] = symbols.at(p);
    ss[12] = Value(ss[12].as_num() - 1);
    ss[16] = Value(ss[16].as_num() - 1);
    commit_params(names, ss, 18);
    return true;
}

static const ScreenRegistrar reg_ed_par10("ED_PAR10", [] { ed_par10(); });

}  // namespace app::params
