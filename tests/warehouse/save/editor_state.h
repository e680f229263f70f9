// The state of a new warehouse document as its editor declares it (the operation code giving the
// kind and the stock operation), its proposed numbers, and its rows put in the work table as the
// item form accepts them (an issue row's quantity taken off its lot, a move's also put into the
// target), for the save through ZAPIS_DAN.
#pragma once

#include <string>
#include <vector>

#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "stock/stock.h"

namespace warehouse_save_testing {

struct WhRow {
    const char* material;
    double ilosc;
    double cena;
    int magazyn = 1;
    int mag_new = 0;
    const char* vat_symbol = "A";
};

// The kind a new document of the operation code is proposed as.
inline const char* warehouse_kind_of(const std::string& operacja) {
    return operacja == "4"                     ? "Pz "
           : operacja == "5"                   ? "Zd "
           : operacja == "1" || operacja == "8" ? "Ww "
                                                : "Pw ";
}

// The number the kind proposes for the day, put into nr and its text (by the kind's number
// template szablon) into text.
inline void propose_number(const char* kind, const char* nr, const char* text, platform::Date day,
                           const std::string& szablon = "") {
    namespace mv = platform::memvar;
    const double n = documents::_numer_d(kind, platform::Value(true));
    mv::assign(nr, platform::Value(n));
    mv::assign(text, platform::Value(platform::suite::szabl_zloz(szablon, n, "", day)));
}

// The editor's variables of a new document of the operation code dated day, declared in scope;
// its number by the kind's template szablon.
inline void declare_new_warehouse_document(platform::memvar::PrivateScope& scope,
                                           const std::string& operacja, platform::Date day,
                                           const std::string& customer = "     1",
                                           const std::string& skrot = "DOSTAWCA",
                                           const std::string& szablon = "") {
    using platform::Value;
    const bool move = operacja == "8";
    const char* kind = warehouse_kind_of(operacja);
    const char* typ = operacja == "4" || operacja == "3" ? "przychod"
                      : move                             ? "przesuniecie"
                      : operacja == "5"                  ? "ujemny_przychod"
                                                         : "rozchod_wew";
    const platform::Date none{};
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"operacja", Value(operacja)},
             {"lZamow", Value(false)},
             {"czy_edycja", Value(false)},
             {"czy_opak", Value(false)},
             {"bylo_f10", Value(true)},
             {"_typ", Value(typ)},
             {"s_doki", Value("")},
             {"_dokument", Value(kind)},
             {"_odnosnik", Value(platform::str(0, 6))},
             {"_data_dok", Value(day)},
             {"_kontrahent", Value(customer)},
             {"_skrot", Value(skrot)},
             {"_dok_obcy", Value("   ")},
             {"_nr_obcy", Value("")},
             {"_dok_2", Value(move ? "Pw " : "   ")},
             {"_nr_d_2", Value(0)},
             {"text_d_2", Value("")},
             {"codndok2", Value("")},
             {"_kontr_old", Value("")},
             {"kol_", Value(0)},
             {"_kw_podatku", Value(0)},
             {"dodaj_p", Value(0)},
             {"s_r_podat", Value(0)},
             {"s_r_netto", Value(0)},
             {"_rodzaj_fa", Value("")},
             {"_bon_proc", Value(0)},
             {"_waluta", Value("PLN")},
             {"kurs_wal", Value(0)},
             {"_id_kurs", Value("")},
             {"_wart_kursu", Value(0)},
             {"__uwagi", Value(std::string(25, ' '))},
             {"_uwagi", Value("")},
             {"_uwagi_fk", Value("")},
             {"_nr_zamow", Value("")},
             {"lNettoSp", Value(true)},
             {"lNettoSp2", Value(true)},
             {"OldNettoSp", Value(true)},
             {"_szablon", Value(szablon)},
             {"cOdnLustrz", Value("")},
             {"_czas", Value("")},
             {"_operator", Value("")},
             {"_stat_dok", Value("")},
             {"_kzp_dokum", Value("")},
             {"_kzp_numer", Value("")},
             {"_kzp_data", Value(none)},
             {"_oz_dow_dok", Value("")},
             {"_oz_sw_mpp", Value("")},
             {"jpk_samo", Value(false)},
             {"_znacz_ksef", Value("")},
             {"_data_wst", Value(day)},
             {"_data_wpl", Value(day)},
             {"_data_obow", Value(none)},
             {"_data_sprz", Value(day)},
             {"_data_zpl", Value(none)},
             {"_data_potw", Value(none)},
             {"_data_kont", Value(none)},
             {"_data_zakl", Value(none)},
             {"_data_dost", Value(none)},
             // The item being edited.
             {"_material", Value("")},
             {"_magazyn", Value(1)},
             {"_mag_new", Value(0)},
             {"_ilosc", Value(0)},
             {"_cena", Value(0)},
             {"_cena_bez", Value(0)},
             {"_grupa", Value("t")},
             {"_nazwa_mat", Value("")},
             {"znam_cene", Value(false)},
             {"ostat_stary", Value(0)},
             {"spr_upr_08", Value(true)},
             {"ob_mm_magi", Value(move)},
             {"mag_przyj", Value(2)}})
        scope.declare(name, v);
    propose_number(kind, "_nr_dowodu", "text_dowodu", day, szablon);
    if (move) propose_number("Pw ", "_nr_d_2", "text_d_2", day);
}

// The document's rows appended to the work table tym (VAT 23 % of each value); the quantity of
// an issue row is taken off its lot as the item check takes it while the document is edited, a
// move's also booked into its target. False when the check refuses a row.
inline bool put_warehouse_rows(platform::db::WorkArea& tym, const std::vector<WhRow>& rs) {
    using platform::Value;
    namespace db = platform::db;
    const std::string typ = platform::memvar::text("_typ");
    for (const WhRow& r : rs) {
        const double w = platform::e_round(r.ilosc * r.cena, 2);
        {
            db::AreaGuard sel(tym.number());
            if (!tym.append_blank()) return false;
            for (const auto& [f, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"material", Value(r.material)},
                     {"magazyn", Value(r.magazyn)},
                     {"mag_new", Value(r.mag_new)},
                     {"ilosc", Value(r.ilosc)},
                     {"cena", Value(r.cena)},
                     {"old_cena", Value(r.cena)},
                     {"wartosc_p", Value(w)},
                     {"kw_podatku", Value(platform::e_round(w * 0.23, 2))},
                     {"vat_symbol", Value(r.vat_symbol)},
                     {"grupa", Value("t")}})
                db::put_field(tym, f, v);
            tym.table().flush_record();
            db::_db_unlock(0);
        }
        if (typ == "rozchod_wew" || typ == "przesuniecie" || typ == "ujemny_przychod") {
            stock::ZdjZap1Args a;
            a.cOperacja = typ == "ujemny_przychod" ? typ : "rozchod_wew";
            a.nOperKier = 1;
            a.cMater = r.material;
            a.nMag = r.magazyn;
            a.nCena = r.cena;
            a.nilNowa = r.ilosc;
            if (!stock::zdj_zap1(a)) return false;
            if (typ == "przesuniecie") {
                a.cOperacja = "przychod";
                a.nMagNew = r.mag_new;
                if (!stock::zdj_zap1(a)) return false;
            }
        }
    }
    return true;
}

}  // namespace warehouse_save_testing
