// The program's per-process work tables: the item work table of the edited document, its
// packaging and recipe companions, lock lists, pickers, deletion and copy lists, and the work
// tables of the reports. Each lives in the work folder under the process name plus a letter;
// key and FOR expressions are written exactly as the creating routines build them.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

namespace {

void add_document_edit_tables(Tables& t) {
    // Lines of the document under edit (PRZEP_TYMCZAS), 59 fields in this order, and the part of
    // a price correction's quantity that its lots move (IL_ANALIT, as the stored item keeps it).
    TableSchema tym = table(
        "TYMCZAS", TableKind::work, "document editors (PRZEP_TYMCZAS)",
        "MAGAZYN N3, MAG_NEW N3, MATERIAL C13, JM C6, ILOSC N13.5, OLD_ILOSC N13.5, CENA N13.2, "
        "CENA_SP N13.2, WART_OBL N15.2, BON_PROC N6.2, BONIFIK_P N15.2, WARTOSC_P N15.2, "
        "PODAT_OBR N6.2, CZY_RECEP L, KW_PODATKU N15.2, GRUPA C1, VAT_SYMBOL C1, OLD_VAT C1, "
        "WART_BRUT N15.2, ODL_VAT C1, OLD_CENA N13.2, R_NETTO N15.2, OLD_KW_POD N15.2, "
        "CZY_BRUT L, OLD_CW N15.2, NAZWA_MAT C40, RYCZALT N4.1, CENA_POBON N13.2, NR_POZ_GL C5, "
        "IL_Z_KAS N13.5, WART_Z_KAS N15.2, PLU_Z_KAS C20, ZAMODN C6, ZAMPOZ C5, "
        "REZERWACJA N13.5, NR_POW C3, IL_OPAK_ZW N13.5, REC_RZECZ N1, POZSUM C5, KTORE_SUM M, "
        "LP_DODAT N6, KOL_KS N2, POWTYP C1, POWGLOW C5, POWWSP C5, POPRZ_NET N13.2, "
        "POPRZ_VAT N13.2, DATA_DOST D, ODN_DOST C6, POZ_DOST C5, TZAM_MAT C13, TZAM_MAG N3, "
        "TZAM_CENA N13.2, WCENA N13.2, WBONIFIK_P N13.2, PAPIEROSY L, ID_ST_OSS N3, "
        "OLD_ST_OSS N3, DOK_KAUC L, IL_ANALIT N13.5",
        {tag("jeden", "str( RECNO (), 7 )", "! DELETED ()"),
         tag("dwa",
             "_pl ( tymczas->material ) +  STR ( tymczas->magazyn, 3 ) +  STR ( tymczas->cena, "
             "13, 2 )",
             "! DELETED ()")});
    auto when = [](TagDef d, const char* w) {
        d.made_when = w;
        return d;
    };
    tym.tags.push_back(
        when(tag("trzy", "str ( tymczas->cena, 13, 2 )", "! DELETED ()"), "czy_inwentar"));
    tym.tags.push_back(when(tag("cztery",
                                "iif( tymczas->lp_dodat # 0, str( tymczas->lp_dodat, 6 ), "
                                "'aaaaaa' )",
                                "! DELETED ()"),
                            "czy_inwentar .AND. lInwIlosc"));
    tym.tags.push_back(when(tag("trzy", "tymczas->plu_z_kas",
                                "! DELETED () .AND.  ( tymczas->wart_z_kas <> 0 .AND.  "
                                "tymczas->il_z_kas <> 0 )"),
                            "czy_kasa"));
    tym.tags.push_back(when(tag("trzy",
                                "_pl( tymczas->powtyp+tymczas->powglow+tymczas->powwsp+ "
                                "tymczas->material+str(tymczas->magazyn,3)+str(tymczas->cena,13,"
                                "2))",
                                "!DELETED()"),
                            "czy_powiaz"));
    t.push_back(std::move(tym));

    t.push_back(
        table("TYMOPAK", TableKind::work, "packaging entry (ZROB_TYMOPAK)",
              "opakowanie C13, mag_opak N3, cen_opak N13.2, ilosc N13.5, il_pocz N13.5, "
              "il_stara N13.5, cena_sp N13.2, stary C1, skasowany L, plu_z_kas C20, material C13, "
              "mag_mat N3, rodz_opak C1, pelu_ilop N13.2, rek_glowny N7, dok_kauc L",
              {tag("jeden",
                   "_pl( tymopak->stary + tymopak->opakowanie + str( tymopak->mag_opak, 3, 0 ) + "
                   "str( tymopak->cen_opak, 13, 2 ) + str( tymopak->cena_sp, 13, 2 ))",
                   "!deleted()"),
               tag("dwa",
                   "_pl( tymopak->stary + tymopak->opakowanie + str( tymopak->mag_opak, 3, 0 ) + "
                   "str( tymopak->cena_sp, 13, 2 ))",
                   "!deleted()"),
               tag("trzy",
                   "_pl( str( tymopak->rek_glowny, 7 ) + tymopak->material + "
                   "str( tymopak->mag_mat, 3, 0 ) + tymopak->rodz_opak )",
                   "!deleted()")}));

    t.push_back(table(
        "TYM_REC", TableKind::work, "recipe components (ZROB_TYM_REC)",
        "MAGAZYN N3, MATERIAL C13, ILOSC N13.5, OLD_ILOSC N13.5, POCZ_ILOSC N13.5, CENA N13.2, "
        "NR_POZ_GL C5, CENA_SP N13.2, SP_BRUTTO L, VAT_SYMBOL C1, GRUPA C1, CZY_OLD C1, "
        // A lot share's lot: two lots of one price (two lot dates) are told apart by it.
        "LOT_RECNO N10",
        {tag("jeden", "RECNO ()", "! DELETED ()"),
         tag("dwa",
             "czy_old + tym_rec->nr_poz_gl +  _pl ( tym_rec->material ) +  STR ( "
             "tym_rec->magazyn, 3 ) +  STR ( tym_rec->cena, 13, 2 )",
             "! DELETED ()"),
         tag("trzy",
             "czy_old + tym_rec->nr_poz_gl +  _pl ( tym_rec->material ) +  STR ( "
             "tym_rec->magazyn, 3 )",
             "! DELETED ()")}));

    // Lock list of a bulk rewrite: letter "g" for groups, "c" for price lists (same layout).
    t.push_back(table("BLOKADY", TableKind::work, "group renumbering, price-list locks",
                      "BAZA C8, REKORD N7",
                      {tag("jeden", "str( RECNO(), 7 )", "!DELETED()"),
                       tag("dwa", "blokady->baza + str( blokady->rekord, 7 )", "!DELETED()")}));

    // Recipe register (index file named process name + "1").
    TableSchema baza =
        table("baza", TableKind::work, "recipe register (CREATE_DBF)",
              "MATERIAL C13, SKLADNIKI C10, MAGAZYN N3, TYP_REC N1",
              {tag("first", "_pl ( baza->material ) + str ( baza->magazyn, 3 )", "! deleted ()"),
               tag("second", "baza->skladniki", "! deleted ()")});
    t.push_back(std::move(baza));

    t.push_back(table(
        "TYM_SER", TableKind::work, "serial documents", "NR_REK N7, ZAZN C1",
        {tag("jeden", "str( RECNO (), 7 )", "! DELETED ()"),
         tag("dwa", "str( NR_REK, 7 )", "! DELETED ()"), tag("trzy", "ZAZN", "! DELETED ()")}));

    // Document picker; the date is declared 10 and stored in 8.
    t.push_back(table(
        "TYMDOKI", TableKind::work, "document picker",
        "ODNOSNIK C6, DOKUMENT C3, NR_DOWODU C50, DATA_DOK D, WARTOSC N13.2, KW_PODATKU N13.2, "
        "WTORNY N1, OPIS M, ODN_POPRZ C6, CZY_NIC L, ZAM_FAKT N1, NR_REK N10",
        {tag("jeden", "tymdoki->dokument + dtos( tymdoki->data_dok ) + tymdoki->nr_dowodu",
             "! DELETED ()")}));

    // Document deletion and copy.
    t.push_back(
        table("BAZKA", TableKind::work, "document deletion", "REKORD N7, AKT L, DZIALANIE C1"));
    t.push_back(table("BAZ_MAT", TableKind::work, "document deletion", "REKORD N7, ILOSC N13.5",
                      {tag("jeden", "baz_mat->rekord", "! DELETED ()")}));
    t.push_back(table("TMP_SWITCH", TableKind::work, "document copy between customers",
                      "PRZEDS C4, ZAKLAD C1, DOKUMENT C3, NR_DOWODU C50, DATA_DOK D, "
                      "ODNOSNIK C6, KONTRAHENT C6",
                      {tag("jeden",
                           "tmp_switch->przeds + tmp_switch->zaklad + tmp_switch->kontrahent + "
                           "dtos( tmp_switch->data_dok ) + tmp_switch->nr_dowodu",
                           "!DELETED()")}));
    t.push_back(table("zam_tow", TableKind::work, "order statement",
                      "MATERIAL C13, CENA N13.2, MAGAZYN N3, ILOSC N13.5",
                      {tag("jeden",
                           "_pl( zam_tow->material + str( zam_tow->cena, 13, 2 ) + "
                           "str( zam_tow->magazyn, 3 ))",
                           "! DELETED()")}));
}

void add_report_tables(Tables& t) {
    auto variant = [](TableSchema s, const char* v) {
        s.variant = v;
        return s;
    };

    // Repricing and VAT-change report lines: two layouts under one alias, no index.
    t.push_back(table("baz_raport", TableKind::work, "repricing report",
                      "LP C7, MAGCENA C3, SKROTCENA C13, CENA_ZAK C13, ILOSCKWOTA C13, "
                      "OPISIKWOTY C45"));
    t.push_back(variant(table("baz_raport", TableKind::work, "VAT-rate change report",
                              "LP C7, MAGCENA C3, SKROTCENA C13, STARACENA C13, NOWACENA C13, "
                              "OPIS C35"),
                        "VAT"));

    // Run logs: the serial-document run log and the faulty-items list.
    t.push_back(table("baz_bledy", TableKind::work, "serial documents run log",
                      "DOKUMENT C40, OPIS C40",
                      {tag("jeden", "str( RECNO (), 7 )", "! DELETED ()"),
                       tag("dwa", "DOKUMENT", "! DELETED ()")}));
    t.push_back(variant(table("baz_bledy", TableKind::work, "faulty items list",
                              "DOKUMENT C3, NR_DOWODU C50, NR_POZ C5, NR_POZ_GL C5, "
                              "MATERIAL C13, MAGAZYN N3, TYP_BLEDU N1"),
                        "POZYCJE"));

    t.push_back(table("analityki", TableKind::work, "turnover reports (CREATE_DBF)",
                      "Cena N13.2, Ilosc_mag N13.5, Ilosc_poz N13.5, W_obr N13.2",
                      {tag("", "cena")}));

    // Stagnant goods: eleven tags, 6-10 descending.
    {
        const char* keys[] = {
            "str( obrot_il + 100000000, 15, 5 )",       "str( wart_obr_r + 100000000000, 15, 2  )",
            "str( wart_obr_s + 100000000000, 15, 2  )", "str( wart_obr_z + 100000000000, 15, 2  )",
            "str( stagnacja + 100000000, 15, 5 )",
        };
        const char* names[] = {"jeden",  "dwa",   "trzy",     "cztery",   "piec",      "szesc",
                               "siedem", "osiem", "dziewiec", "dziesiec", "jedenascie"};
        std::vector<TagDef> tags;
        for (int i = 0; i < 10; ++i) {
            std::string key = keys[i % 5];
            if (i == 9) key = "str( stagnacja + 100000000000, 15, 2  )";
            TagDef d = tag(names[i], key, "!DELETED()");
            d.descending = i >= 5;
            tags.push_back(d);
        }
        tags.push_back(tag(names[10], "_pl( material )", "!DELETED()"));
        t.push_back(table(
            "obroty", TableKind::work, "stagnant goods report",
            "material C13, cena N13.2, magazyn N3, obrot_il N13.5, wart_obr_s N13.2, "
            "wart_obr_z N13.2, wart_obr_r N13.2, przych_il N13.5, przych_s N13.2, "
            "przych_z N13.2, przych_r N13.2, rozch_il N13.5, rozch_s N13.2, rozch_z N13.2, "
            "rozch_r N13.2, stagnacja N13.2, mag_ilosc N13.5, w_mag_zak N13.2, w_mag_c1 N13.2, "
            "w_mag_c2 N13.2, w_mag_c3 N13.2, w_mag_cb1 N13.2, w_mag_cb2 N13.2, w_mag_cb3 N13.2, "
            "w_obr_c1 N13.2, w_obr_c2 N13.2, w_obr_c3 N13.2, w_obr_cb1 N13.2, w_obr_cb2 N13.2, "
            "w_obr_cb3 N13.2",
            std::move(tags)));
    }
    // Drug turnover report.
    t.push_back(variant(table("obroty", TableKind::work, "drug turnover report",
                              "material C13, magazyn N3, miesiac N1, numer_knt C25, "
                              "ilosc N13.5, wartosc N13.2"),
                        "LEKI"));
    t.push_back(table("towary", TableKind::work, "drug turnover report",
                      "material C13, magazyn N3, kodpaskowy C13, nazwa_mat C40, naz_prod C40, "
                      "naz_powsz C40, postac C30, dawka C20, opakowanie C30, podmiot C70, "
                      "kraj C40",
                      {tag("jeden", "_pl( material + str( magazyn, 3 ))", "!DELETED()")}));

    t.push_back(table(
        "KONTR_TOW", TableKind::work, "customer goods turnover (ZROB_BAZKE)",
        "RODZAJ_REK C1, SKROT C10, KONTRAHENT C6, NAZWA_KON C70, GRUPA C5, NAZWA_GR C20, "
        "MATERIAL C13, NAZWA_MAT C40, MAGAZYN N3, ILOSC N13.5, WARTOSC_N N13.2, "
        "WARTOSC_B N13.2",
        {tag("jeden", "_pl( kontrahent + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))",
             "! DELETED()"),
         tag("dwa", "_pl( skrot + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))",
             "! DELETED()"),
         tag("trzy", "_pl( nazwa_kon + rodzaj_rek + nazwa_gr + nazwa_mat + str( magazyn, 3 ))",
             "! DELETED()"),
         tag("cztery", "_pl( skrot + rodzaj_rek + nazwa_gr + str( magazyn, 3 ) + material )",
             "! DELETED()"),
         tag("piec", "_pl( rodzaj_rek + kontrahent + nazwa_gr + material + str( magazyn, 3 ))",
             "! DELETED()")}));

    // Demand simulation; the first tag is spelled "sumula1" where it is created.
    t.push_back(
        table("SYMULACJA", TableKind::work, "recipe demand simulation",
              "produkt C1, material C13, magazyn N3, nazwa_mat C40, typ_rec N1, ilosc N13.5, "
              "ilmag N13.5, cena N13.2",
              {tag("sumula1",
                   "_pl( produkt + symulacja->material + str( symulacja->magazyn, 3 ) + "
                   "symulacja->nazwa_mat )"),
               tag("symula2",
                   "_pl( produkt + str( symulacja->magazyn, 3 ) + symulacja->material + "
                   "symulacja->nazwa_mat )"),
               tag("symula3",
                   "_pl( produkt + symulacja->nazwa_mat + symulacja->material + "
                   "str( symulacja->magazyn, 3 ))")}));

    // Recipe turnover.
    t.push_back(table("MATERY", TableKind::work, "recipe turnover",
                      "material C13, nazwa_mat C40, magazyn N3",
                      {tag("jeden", "_pl( material + str( magazyn, 3 ))", "!DELETED()"),
                       tag("dwa", "_pl( str( magazyn, 3 ) + material )", "!DELETED()")}));
    t.push_back(table("OBRMAT", TableKind::work, "recipe turnover",
                      "material C13, magazyn N3, data_dok D, dokument C3, nr_dowodu C50, "
                      "ilosc N13.5",
                      {tag("jeden",
                           "_pl( material + str( magazyn, 3 ) + dtoc( data_dok ) + dokument + "
                           "nr_dowodu )",
                           "!DELETED()")}));

    t.push_back(table("ilejm", TableKind::work, "general reports", "JM C10, ILOSC N13.5",
                      {tag("jeden", "ilejm->jm", "! DELETED ()")}));
    t.push_back(table("sum_opak", TableKind::work, "customer packaging sums",
                      "OPAKOWANIE C13, MAGAZYN N3, ILOSC N13.5, WARTOSC N13.2, WARTOSC_SP N13.2"));
    t.push_back(table("tmp_opknt", TableKind::work, "packaging balance sums",
                      "OPAKOWANIE C13, MAGAZYN N3, ILOSC N13.5",
                      {tag("jeden", "_pl( opakowanie + str( magazyn, 3 ))")}));
    t.push_back(table("tmp_parag", TableKind::work, "statement of receipts",
                      "DOKUMENT C3, NR_DOWODU C50, DATA_DOK D, FORMA_PLAT C30, WARTOSC N13.2, "
                      "OPERATOR C20"));
    t.push_back(table("error", TableKind::work, "stock register check (CREATE_DBF)",
                      "Material C13, Nazwa_mat C40, Magazyn N3, Grupa C1, Nr_rek N7, "
                      "Cena_z N13.2"));
}

}  // namespace

void add_work_tables(Tables& t) {
    add_document_edit_tables(t);
    add_report_tables(t);
}

}  // namespace platform::suite::detail
