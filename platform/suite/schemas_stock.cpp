// Stock and goods: the goods register with its stock, goods additional data, barcodes,
// packaging links, units, warehouses, groups, reservations, substitutes, recipes, the
// classification dictionary, monthly stock snapshots and packaging balances.
//
// Keys of the shared stock tables pass through _pl as a whole: the collation keeps one byte
// per byte and leaves digits and blanks below the letters, so wrapping the numeric parts too
// gives the same order as wrapping only the character parts.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_stock_tables(Tables& t) {
    // Goods register and stock: card records (filt "11") and lot records (filt "0 ").
    // Widths not fixed by the program are chosen to fit every use: names 40, classification
    // 18 (the classification dictionary's code), notes 40, barcode 13, fiscal data as the
    // fiscal tables hold them, quantities N13.5, prices N13.2.
    t.push_back(table(
        "STAN_MAG", TableKind::shared, "suite (goods card, stock engine, stocktaking)",
        "przeds C4, zaklad C1, filt C2, material C13, magazyn N3, cena N13.2, grupa C1, "
        "nazwa_mat C40, ilosc N13.5, zdjety N13.5, rezerwacja N13.5, blokada L, jm C6, "
        "cena1 N13.2, cena2 N13.2, cena3 N13.2, marza1 N8.2, marza2 N8.2, marza3 N8.2, "
        "narzut N8.2, czy_brut L, vat_symbol C1, vat_symb_2 C1, waluta C3, aktualny L, sww C18, "
        "pkwiu C18, skladniki C10, typ_rec N1, ryczalt N4.1, opis M, uwagi C40, "
        "minimum N13.5, maximum N13.5, csp_min N13.2, mar_cmin N6.2, kodpaskowy C13, plu C20, "
        "nazwa_fis C40, dzial C2, cenaspfisk C1, oz_tow_gtu C2, id_mater C7, data_fifo D, "
        "dostawca1 C6, dostawca2 C6, dostawca3 C6, waga_net N12.4, waga_brut N12.4, "
        "rodz_opak C1, kaucyjne C9, dok_kauc L, jakosc_rr C40, il_blok N13.5, imp_status N2, "
        "stat_kwar C1",
        numbered({
            "_pl( przeds + zaklad + grupa + filt + material + str( cena, 13, 2 ))",
            "_pl( przeds + zaklad + filt + material + str( cena, 13, 2 ) + str( magazyn, 3 ))",
            "_pl( przeds + zaklad + filt + nazwa_mat + str( magazyn, 3 ))",
            "_pl( przeds + zaklad + filt + material + str( magazyn, 3 ))",
            "_pl( przeds + zaklad + filt + str( magazyn, 3 ) + material )",
            "_pl( przeds + zaklad + filt + str( magazyn, 3 ) + nazwa_mat )",
            // The warehouse part is written only when PLU numbers are unique per warehouse.
            "_pl( przeds + zaklad + filt + iif( p_unik_plu, str( magazyn, 3 ), space( 3 )) + "
            "plu )",
            "_pl( przeds + zaklad + filt + iif( p_unik_plu, str( magazyn, 3 ), space( 3 )) + "
            "nazwa_fis )",
            "_pl( przeds + zaklad + filt + kodpaskowy )",
            // Not used by the program; keeps the numbering of the orders after it.
            "_pl( przeds + zaklad + filt + pkwiu + material )",
            "_pl( przeds + zaklad + filt + id_mater )",
            "_pl( przeds + zaklad + filt + plu + str( magazyn, 3 ))",
            // Order 4 followed by the FIFO order of the lots: lot date, then price.
            "_pl( przeds + zaklad + filt + material + str( magazyn, 3 ) + dtos( data_fifo ) + "
            "str( cena, 13, 2 ))",
        })));

    t.push_back(table("MATERDOD", TableKind::shared, "suite (goods additional data editor)",
                      "zaklad C1, id_mater C7, nr_pola C4, typ C1, dlugosc N3, ulamek N2, "
                      "wartosc C100, wart_dod C155, baza_typ C1, baza_nr N3",
                      numbered({
                          "zaklad + id_mater + nr_pola",
                          "_pl( zaklad + nr_pola + wartosc )",
                      })));

    // Dictionary number as wide as the definition numbers (nr_pola), values as MATERDOD's.
    t.push_back(table("SLOWNIK", TableKind::shared, "suite (value dictionaries)",
                      "zaklad C1, slownik C4, wartosc C100",
                      numbered({"_pl( zaklad + slownik + wartosc )"})));

    t.push_back(table("KODYKRES", TableKind::shared,
                      "suite (barcode browser, register code exchange)",
                      "przeds C4, zaklad C1, material C13, magazyn N3, kodpaskowy C30, przeslany L",
                      numbered({
                          "_pl( przeds + zaklad + kodpaskowy + material + str( magazyn, 3 ))",
                          "_pl( przeds + zaklad + material + str( magazyn, 3 ) + kodpaskowy )",
                          "_pl( przeds + zaklad + kodpaskowy + str( magazyn, 3 ))",
                      })));

    // Goods-side and linked-side records of packaging / linked goods; the packaging-side
    // order leads with the type, which the seeks give as " ".
    t.push_back(table(
        "OPAKOW", TableKind::shared, "suite (link editors)",
        "zaklad C1, material C13, mag_mat N3, cen_mat N13.2, typ C1, opakowanie C13, mag_opak N3, "
        "cen_opak N13.2, ilosc N13.5, il_calk N1, nr_c_sp N1, aktual N1, nr_pow C3",
        numbered({
            "_pl( zaklad + material + str( mag_mat, 3 ) + str( cen_mat, 13, 2 ) + typ + "
            "opakowanie + str( mag_opak, 3 ) + str( cen_opak, 13, 2 ))",
            "_pl( zaklad + typ + opakowanie + str( mag_opak, 3 ) + str( cen_opak, 13, 2 ) + "
            "material + str( mag_mat, 3 ) + str( cen_mat, 13, 2 ))",
            "_pl( zaklad + material + str( mag_mat, 3 ) + str( cen_mat, 13, 2 ) + typ + nr_pow )",
        })));

    t.push_back(table("JM", TableKind::shared, "suite (unit register)",
                      "slownik C1, jm C6, nazwa C10, jm1 C6, mnoznik N13.5, stat_kwar C1",
                      numbered({
                          "slownik + _pl( nazwa )",
                          "slownik + jm + jm1",
                      })));

    t.push_back(table("ID_MAGAZ", TableKind::shared, "suite (read only here)",
                      "przeds C4, zaklad C1, magazyn N3, nazwa_mag C40, adres_mag C60",
                      numbered({"przeds + zaklad + str( magazyn, 3 )"})));

    t.push_back(table("GRUPY", TableKind::shared, "goods groups",
                      "przeds C4, zaklad C1, grupa C5, nazwa C20, uwagi C40, upust N6.2, "
                      "stat_kwar C1, id_pre_cat C10, towzast C29",
                      numbered({
                          "_pl( przeds + zaklad + nazwa )",
                          "przeds + zaklad + grupa",
                          "_pl( przeds + zaklad + towzast )",
                      })));
    t.push_back(table("MATGRUPY", TableKind::shared, "goods groups",
                      "przeds C4, zaklad C1, grupa C5, material C13",
                      numbered({
                          "przeds + zaklad + grupa + material",
                          "przeds + zaklad + _pl( material ) + grupa",
                      })));

    // Reservations of order lines (the JPK work table of the same name is registered as a
    // variant with the JPK tables).
    t.push_back(
        table("ZAMOW", TableKind::shared, "order reservations",
              "zaklad C1, odnosnik C6, nr_poz C5, material C13, magazyn N3, cena N13.2, "
              "il_zamow N13.5, il_blok N13.5, new_blok N13.5, kontrahent C6, dokument C3, "
              "nr_dowodu C50",
              numbered({
                  "zaklad + odnosnik + nr_poz",
                  "_pl( zaklad + odnosnik + str( magazyn, 3, 0 ) + material + str( cena, 13, 2 ) + "
                  "nr_poz )",
                  "_pl( zaklad + str( magazyn, 3, 0 ) + material + str( cena, 13, 2 ) + dokument + "
                  "nr_dowodu )",
              })));

    t.push_back(table(
        "ZAMIEN", TableKind::shared, "goods substitutes",
        "zaklad C1, material C13, cena N13.2, magazyn N3, zamiennik C13, cen_zam N13.2, "
        "mag_zam N3, typ_zam N1, uwagi C40",
        numbered({
            "_pl( zaklad + material + str( cena, 13, 2 ) + str( magazyn, 3 ) + zamiennik + "
            "str( cen_zam, 13, 2 ) + str( mag_zam, 3 ))",
            "_pl( zaklad + zamiennik + str( cen_zam, 13, 2 ) + str( mag_zam, 3 ) + material + "
            "str( cena, 13, 2 ) + str( magazyn, 3 ))",
        })));

    // Recipe lines. Order 2 (the component side) serves the question whether goods are used
    // as a component.
    t.push_back(table("SKLADNIK", TableKind::shared, "recipes",
                      "przeds C4, zaklad C1, skladniki C10, material C13, magazyn N3, "
                      "ilosc N12.5, uwagi C40",
                      numbered({
                          "_pl( przeds + zaklad + skladniki + material + str( magazyn, 3 ))",
                          "_pl( przeds + zaklad + material + str( magazyn, 3 ) + skladniki )",
                      })));
    t.push_back(table("WYMIEN_M", TableKind::shared, "suite (read only here)",
                      "przeds C4, zaklad C1, material C13, material_2 C13, ilosc_2 N12.5",
                      numbered({"przeds + zaklad + _pl( material )"})));

    t.push_back(table("PKWIU", TableKind::shared, "classification dictionary",
                      "pkwiu C18, opis C60", numbered({"_pl( pkwiu )"})));

    // Monthly stock snapshots (files ST<yyyymm> under the enterprise folder's STAN2DZ).
    t.push_back(table("STANDZIEN", TableKind::shared, "suite (daily stock snapshot step)",
                      "zaklad C1, filt C2, material C13, cena N13.2, magazyn N3, data_st D, "
                      "ilosc N13.5",
                      numbered({
                          "_pl( zaklad + filt + material + str( cena, 13, 2 ) + "
                          "str( magazyn, 3 ) + dtos( data_st ))",
                          "zaklad + dtos( data_st )",
                      })));

    // Counterparty packaging balances with their own journal rows.
    t.push_back(table(
        "KNT_OPAK", TableKind::shared, "packaging balances (document saves through its journal)",
        "transakcja C7, zaklad C1, kontrahent C6, odnosnik C6, opakowanie C13, magazyn N3, "
        "cena N13.2, cena_sp N13.2, ilosc N13.5, uwagi C40, operacja C4, rekord C7",
        numbered({
            "transakcja + rekord",
            "transakcja + _pl( zaklad + kontrahent + odnosnik + opakowanie + str( magazyn, 3 ) + "
            "str( cena, 13, 2 ) + str( cena_sp, 13, 2 ))",
            "transakcja + _pl( zaklad + odnosnik + opakowanie + str( magazyn, 3 ) + "
            "str( cena, 13, 2 ) + str( cena_sp, 13, 2 ) + kontrahent )",
            "transakcja + _pl( zaklad + odnosnik + kontrahent + opakowanie + str( magazyn, 3 ) + "
            "str( cena, 13, 2 ) + str( cena_sp, 13, 2 ))",
        })));
}

}  // namespace platform::suite::detail
