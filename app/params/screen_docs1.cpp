// Parameter screen 3: how documents are issued.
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
namespace {

// The kinds offered as default documents: own sales invoices of the VAT registers, or sales
// documents outside them that issue goods; never "Sn ", never fiscal, never with VAT mark.
bool default_kind(const std::string& dok, const std::string& fisk, const std::string& ewid,
                  const std::string& vat, const std::string& kier, const std::string& mag) {
    bool fiscal = contains(fisk, "12");
    bool own =
        dok != "Sn " && !fiscal && contains(ewid, "FV|WD|EX|NO|SW|ND|WT|IS|DN") && vat == "0";
    bool issue = contains(ewid, "  |ID|RN") && kier == "s" && mag == "3" &&
                 !contains(dok, "Fd |Sn ") && !fiscal && vat == "0";
    return own || issue;
}

int position_of(const Value& list, const std::string& symbol) {
    for (size_t i = 1; i <= list.arr().size(); ++i)
        if (list.at(i).as_str().substr(1, 3) == symbol) return static_cast<int>(i);
    return 0;
}

}  // namespace

bool ed_par3() {
    Value aOpcje =
        screen_texts({" Nie wystawiac` ", " Na klawisz    ", " Po zapytaniu  ", " Zawsze        "});
    static const char* const names[] = {"sp_wtor_fa", "sp_wtor_pr", "sp_num",     "sp_prosto",
                                        "sp_j_data",  "sp_net_zak", "sp_blok_wt", "sp_ktora",
                                        "sp_cena_sp", "sp_spr_obc", "sp_dbl_kor", "sp_dod_zam",
                                        "sp_lustrz",  "sp_st_plus", "sp_reszta",  "sp_ww_skl"};
    Value ss[16];
    load_params(names, ss, 16);
    ss[0] = option_in_range(ss[0], 4);
    ss[1] = option_in_range(ss[1], 4);
    ss[9] = Value(ss[9].as_num() + 1);  // sp_spr_obc and sp_lustrz count from 0
    ss[12] = Value(ss[12].as_num() + 1);
    Value &ss_wtor_fa = ss[0], &ss_wtor_pr = ss[1], &ss_num = ss[2], &ss_prosto = ss[3],
          &ss_j_data = ss[4], &ss_net_zak = ss[5], &ss_blok_wt = ss[6], &ss_ktora = ss[7],
          &ss_cena_sp = ss[8], &ss_spr_obcy = ss[9], &ss_dbl_kor = ss[10], &ss_dod_zam = ss[11],
          &ss_lustrz = ss[12], &ss_st_plus = ss[13], &ss_reszta = ss[14], &ss_ww_skl = ss[15];

    Value filter = term::make_block([](std::span<Value>) {
        auto f = [](const char* name) { return area_field("dokument", name); };
        return Value(default_kind(f("dokument"), f("fiskalny"), f("rodz_ewid"), f("vat"),
                                  f("oper_kier"), f("magazyn")));
    });
    int indeks_fa = 0;
    Value aFa = Value::array();
    for (const std::string& s :
         suite::daj_t_dokum(filter, &indeks_fa, memvar::get("sp_podp_fa").as_str()))
        aFa.arr().push_back(Value(s));
    if (aFa.arr().empty())
        aFa.arr().push_back(Value(" Fa   " + std::string(1, '\xB3') + "  " +
                                  padr(text::_p("Faktura wl`asna"), 21)));
    const int n_fa = static_cast<int>(aFa.arr().size());
    if (indeks_fa < 1 || indeks_fa > n_fa) {
        indeks_fa = position_of(aFa, "Fa ");
        if (indeks_fa == 0) indeks_fa = 1;
    }
    int indeks_ru = position_of(aFa, memvar::get("sp_podp_ru").as_str());
    if (indeks_ru == 0) indeks_ru = position_of(aFa, "Fa ");
    if (indeks_ru == 0) indeks_ru = 1;
    Value v_fa(indeks_fa), v_ru(indeks_ru);

    Page page;
    page.title = " Parametry dokumento`w ";
    page.right = 77;
    page.fields = {
        choice("Sposo`b wystawiania paragono`w wto`rnych do faktur:    ", &ss_wtor_fa, aOpcje),
        choice("Sposo`b wystawiania dokumento`w wto`rnych do paragono`w:", &ss_wtor_pr, aOpcje),
        choice("Domys`lny dok. dla kontr. pl`aca`cego VAT:", &v_fa, aFa),
        choice("Domys`lny dok. dla kontr. nie pl`ac. VAT:", &v_ru, aFa),
        choice("Rodzaj numeracji dokumento`w:", &ss_num,
               screen_texts({"     Re`cznie       ", " Podpowiedz` numeru "})),
        yes_no("Upros`cic` wprowadzanie nagl`o`wka dokumento`w:", &ss_prosto),
        choice("Dla dok. sprzedax`y podpowiadac` date`:", &ss_j_data,
               screen_texts({" Ostatniego dokumentu ", " Systemowa` komputera  "})),
        choice("Rodzaj ceny sprz. dla dokumento`w wewn. i zakupu:", &ss_net_zak,
               plain_texts({" NETTO ", " BRUTTO "})),
        choice("Powto`rne wystawianie dokumentu wto`rnego:", &ss_blok_wt,
               screen_texts({" Dopuszczac`     ", " Po zapytaniu   ", " Nie dopuszczac` "})),
        yes_no("Dok. wewn. i zakupu - cena sprzedax`y z dnia zakupu:", &ss_ktora),
        choice("Ceny sprz. dla dokumento`w wewn. i zakupu:", &ss_cena_sp,
               plain_texts({" cena sp. 1 ", " cena sp. 2 ", " cena sp. 3 "})),
        choice("Kontrola unikalnos`ci dokumentu obcego na dok. zak.:", &ss_spr_obcy,
               screen_texts({" Nie kontrolowac` ", " Kontrolowac` ", " Po zapytaniu "})),
        choice("Kontrola dublowania sie` korekt:", &ss_dbl_kor,
               screen_texts({" Pytac`           ", " Blokowac`        "})),
        choice("Kopiowanie danych dodatkowych z zamo`wienia:", &ss_dod_zam,
               screen_texts({" Nie kopiowac` ", " Kopiowac`     "})),
        choice("Kopiowanie dok. w ewidencjach wewne`trznych:", &ss_lustrz,
               screen_texts({" Nie przenosic` ", " Automatycznie "})),
        yes_no("Dodatnie stany magazynowe dla dokumento`w rozchodowych:", &ss_st_plus),
        yes_no("Wyliczanie reszty dla dokumento`w sprzedax`y:", &ss_reszta),
        choice("Wystawianie dokumentu Ww dla skl`adniko`w receptur:", &ss_ww_skl,
               screen_texts({" Nie tworzyc`    ", " Po zapytaniu   ", " Zawsze tworzyc` "})),
    };
    if (!run_page(page)) return true;

    auto symbol_at = [&](const Value& pos) {
        int i = static_cast<int>(pos.as_num());
        if (i < 1 || i > n_fa) i = 1;
        return Value(aFa.at(i).as_str().substr(1, 3));
    };
    memvar::assign("sp_podp_fa", symbol_at(v_fa));
    memvar::assign("sp_podp_ru", symbol_at(v_ru));
    ss_spr_obcy = Value(ss_spr_obcy.as_num() - 1);
    ss_lustrz = Value(ss_lustrz.as_num() - 1);
    commit_params(names, ss, 16);
    return true;
}

static const ScreenRegistrar reg_ed_par3("ED_PAR3", [] { ed_par3(); });

}  // namespace app::params
