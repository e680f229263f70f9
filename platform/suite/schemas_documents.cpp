// Documents: headers, items, document kinds, item additional data, print forms, serial
// documents and the transaction journal.
//
// Common widths, chosen to fit every use: enterprise C4, branch C1, reference C6, item number
// C5, kind symbol C3, printed number C50, customer code C6, goods code C13, warehouse N3,
// purchase price N13.2, quantity N13.5, line amounts N15.2 (as the item work table holds them).
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_document_tables(Tables& t) {
    // Document headers. "kursd_walut" is stored as "kursd_walu" (DBF names hold 10 characters).
    t.push_back(table(
        "NAGLOWEK", TableKind::shared, "suite (sales, warehouse, delivery, stocktaking saves)",
        "przeds C4, zaklad C1, odnosnik C6, dokument C3, numer C6, nr_dowodu C50, data_dok D, "
        "kontrahent C6, skrot C10, skrkontr C10, platnik C6, rola_plat N2, osoba C50, aktualny L, "
        "wartosc N13.2, kw_podatku N13.2, wal_wart N13.2, wal_vat N13.2, waluta C3, id_kurs C6, "
        "kurs_walut N1, kursd_walu N1, od_brutta L, o_p_vat C1, bon_proc N6.2, bonifik_n N15.2, "
        "czy_zaop C1, forma_plat C30, data_plat D, data_wpl D, data_wst D, data_obow D, "
        "data_dost D, data_zapl D, data_potw D, data_kontr D, data_zakld D, data_dpl D, data_sp D, "
        "data_ksef D, rodzaj_fa C10, kol_ks N2, uwagi C40, uwagi_fk C40, uwagi_ks C25, "
        "nr_zamow C20, stat_dok C4, czas C8, operator C20, status N1, wtorny N1, opis M, "
        "czy_nic L, odn_poprz C6, odn_nast C6, odn_kauc C6, zam_fakt N1, dok_obcego C3, "
        "nr_obcego C15, kzp_dokum C3, kzp_numer C50, kzp_data D, kor_param C100, nip_parag C20, "
        "kodurzfisk C9, samofaktur L, bank N1, status_vat N1, oz_sw_mpp C60, oz_dow_dok C30, "
        "oz_tow_gtu C60, znacz_ksef C3, nr_ksef C35, plik_ksef C60, prz_zwol C6, marza N1, "
        "vat_marza N15.2, odwr_obc L, split_pay L, trojstr2 L, odn_psi C6, eksport L, "
        "papierosy L, lp N7, do_vat N1, do_fk N1, do_kasy N1, rozrach L, rodz_ewid C2, vat C1, "
        "vat_symbol C1, magazyn C1, fiskalny C1, cena_sp N1, czy_brut L, czy_edycja L, "
        "odl_vat C1, nowysrtran L, nr_klienta C20",
        numbered({
            "przeds + zaklad + dokument + dtos( data_dok ) + nr_dowodu",
            "przeds + zaklad + dtos( data_dok ) + dokument + nr_dowodu",
            "przeds + zaklad + odnosnik",
            "przeds + zaklad + dokument + nr_dowodu + dtos( data_dok )",
            // Mark: "Z" customer orders (status 1-3), "N" own orders (5, 6), "A" the rest.
            "przeds + zaklad + kontrahent + iif( status >= 5, 'N', iif( status >= 1, 'Z', 'A' "
            ")) + dtos( data_dok )",
            "przeds + zaklad + dok_obcego + nr_obcego",
            "_pl( przeds + zaklad + skrot )",
            "przeds + zaklad + dokument + dtos( data_wpl )",
            // Not used by the program; keeps the numbering of order 10.
            "przeds + zaklad + kontrahent + dtos( data_plat )",
            // Mark: "N" not yet entered in the income book / lump-sum register.
            "przeds + zaklad + dokument + iif( lp > 0, 'T', 'N' ) + dtos( data_dok )",
        })));

    // Document items. "wp_2b" has no stated meaning; N15.2 like the other amounts.
    t.push_back(table(
        "POZYCJE", TableKind::shared, "suite (journal replay, stock engine, stocktaking)",
        "przeds C4, zaklad C1, odnosnik C6, nr_poz C5, nr_poz_gl C5, data_dok D, material C13, "
        "magazyn N3, mag_new N3, cena N13.2, ilosc N13.5, il_analit N13.5, grupa C1, "
        "vat_symbol C1, old_vat C1, id_st_oss N3, old_st_oss N3, cena_sp N13.2, "
        "cena_pobon N13.2, bon_proc N6.2, bonifik_p N15.2, wart_obl N15.2, wartosc_p N15.2, "
        "kw_podatku N15.2, wcena_sp N13.2, wcena_pobo N13.2, wbonifik_p N15.2, wwart_obl N15.2, "
        "wwartosc_p N15.2, wkw_podatk N15.2, wcena N13.2, old_cw N15.2, old_kw_pod N15.2, "
        "wold_cw N15.2, wold_kw_po N15.2, old_iloscp N13.5, old_cenasp N13.2, old_ilosc N13.5, "
        "odl_vat C1, ryczalt N4.1, kol_ks N2, podat_obr N6.2, czy_zaop C1, data_dost D, "
        "odn_dost C6, poz_dost C5, zamodn C6, dok_kauc L, nr_pow C3, nr_poz_pow C5, "
        "rodz_opak C1, powtyp C1, powglow C5, powwsp C5, cen_opak N13.2, os_panstwo C2, "
        "oper_kier C1, wp_2b N15.2, xml_cena N13.2",
        numbered({
            "przeds + zaklad + odnosnik + nr_poz",
            "przeds + zaklad + odnosnik + _pl( material ) + str( cena, 13, 2 ) + str( magazyn, 3 )",
            "przeds + zaklad + _pl( material ) + str( magazyn, 3 ) + dtos( data_dok )",
            "_pl( przeds + zaklad + material + dtos( data_dok ) )",
        })));

    // Document kinds. "nazwa_dok" width chosen to fit every use; rodz_fa... hold format names.
    t.push_back(table(
        "DOKUMENT", TableKind::shared, "BRELSTAN (the program writes nr_dow_os and szablon)",
        "przeds C4, zaklad C1, dokument C3, nazwa_dok C40, oper_kier C1, magazyn C1, vat C1, "
        "rodz_ewid C2, nr_ewid C3, opis_ewid C40, fiskalny C1, rozrach C1, ksiega C1, fk C1, "
        "waluta C3, kurs_walut N1, dewizy C1, szablon C40, nr_dow_os N10, rodz_fa C10, "
        "rodz_fa_2 C10, rodz_fa_3 C10, rodz_fa_4 C10, cena_sp N1, prior_cen N1, dostawa N1, "
        "bru_net N1, uwzg_jpkfa L, uwzg_ksef N1, znacz_ksef C3, oz_dow_dok C30, oz_sw_mpp C60",
        numbered({
            "przeds + zaklad + dokument",
            "przeds + zaklad + oper_kier",
        })));

    // The branch's work copy of the document kinds: every field of DOKUMENT, one tag without
    // a name in an index file of the same base name.
    {
        TableSchema w = get(t, "DOKUMENT");
        w.name = "baza_dok";
        w.kind = TableKind::work;
        w.owner = "document kinds (PRZEP_DOK)";
        w.tags = {
            tag("", "baza_dok->przeds + baza_dok->zaklad + baza_dok->dokument", "!DELETED ()")};
        t.push_back(std::move(w));
    }

    // Item additional data. Value text split over wartosc + wart_dod.
    t.push_back(table("POZYDOD", TableKind::shared, "suite (item data editor, journal replay)",
                      "zaklad C1, odnosnik C6, nr_poz C5, nr_pola C4, typ C1, dlugosc N3, "
                      "ulamek N2, wartosc C100, wart_dod C155",
                      numbered({"zaklad + odnosnik + nr_poz + nr_pola"})));

    // Additional data of documents, one value per reference and kind of datum ("V  0" the
    // taxable item, "OSP" the description data of a saved document); typ is the value's type.
    t.push_back(table("DODDANE", TableKind::shared, "suite (additional document data)",
                      "przeds C4, zaklad C1, odnosnik C6, rodzaj C4, typ C1, wartosc M",
                      numbered({"przeds + zaklad + odnosnik + rodzaj"})));

    // Print forms and their continuation records. Item-table columns P1..P53 (expression) and
    // N1..N53 (heading): 48-53 live in the continuation record. The start-up set opens the
    // format tables FORMAT_N (form records) and FORMAT_P (their continuations) with the same
    // layouts and keys as POZ_FAKT and POZ_FA1.
    {
        std::string f =
            "przeds C4, zaklad C1, odnosnik C6, rodz_fa C1, nazwa_fa C30, plik C8, plik_cfg C12, "
            "dlugosc N3, ramki N1, czy_otocz L, powtorz_n C1, obetnij_n L, obetnij_s L, "
            "czy_tabela L, plik_dod C8, druk_dod L, czy_spacja L, czy_rozdz L, czy_suma L";
        for (int n = 1; n <= 47; ++n) {
            f += ", P" + std::to_string(n) + " C60";
            f += ", N" + std::to_string(n) + " C20";
        }
        std::string f1 = "przeds C4, zaklad C1, odnosnik C6";
        for (int n = 48; n <= 53; ++n) {
            f1 += ", P" + std::to_string(n) + " C60";
            f1 += ", N" + std::to_string(n) + " C20";
        }
        // The additional-data columns name their datum by number: goods data for columns
        // 37-46 in the form record, item data for 48-52 in the continuation record.
        for (int n = 37; n <= 46; ++n) f += ", nr_pola" + std::to_string(n) + " C4";
        for (int n = 48; n <= 52; ++n) f1 += ", nr_pola" + std::to_string(n) + " C4";
        const struct {
            const char* form;
            const char* continuation;
            const char* owner;
        } sets[] = {{"POZ_FAKT", "POZ_FA1", "suite (read only here)"},
                    {"FORMAT_N", "FORMAT_P", "suite (print formats, opened at start-up)"}};
        for (const auto& s : sets) {
            t.push_back(table(s.form, TableKind::shared, s.owner, f,
                              numbered({"przeds + zaklad + rodz_fa"})));
            t.push_back(table(s.continuation, TableKind::shared, s.owner, f1,
                              numbered({"przeds + zaklad + odnosnik"})));
        }
    }

    // Serial document tasks.
    t.push_back(table("FAKT_SER", TableKind::shared, "serial documents",
                      "zaklad C1, zadanie C40, odn_baz C6, odn_biez C6, okres C40, d_pocz D, "
                      "d_konc D, d_plan D, d_term D, zazn C1",
                      numbered({
                          "zaklad + dtos( d_term )",
                          "_pl( zaklad + zadanie )",
                          "zaklad + odn_baz",
                      })));

    // Transaction journal: the master's fields in the master's order, then three journal
    // fields. TRANNAGL has no index; every journal tag has the condition "! deleted()".
    const std::string jfields = "TRANRECNO N7, TRANOPER N3, TRANSTAT N2";
    auto journal = [&](const char* name, const char* master, std::vector<TagDef> tags) {
        TableSchema j = get(t, master);
        j.name = name;
        j.kind = TableKind::journal;
        j.owner = "transaction journal (ZALOZ_TRANS)";
        for (auto& f : fields(jfields)) j.fields.push_back(f);
        j.tags = std::move(tags);
        t.push_back(std::move(j));
    };
    journal("TRANNAGL", "NAGLOWEK", {});
    journal("TRANPOZ", "POZYCJE",
            {tag("jeden", "str( tranoper, 2 ) + str( tranrecno, 7 )", "! deleted()"),
             tag("dwa",
                 "odnosnik + nr_poz_gl + nr_poz + _pl( material ) + str( magazyn, 3 ) + "
                 "str( cena, 13, 2 )",
                 "! deleted()")});
    journal(
        "TRANMAG", "STAN_MAG",
        {tag("jeden", "str( tranoper, 2 ) + str( tranrecno, 7 )", "! deleted()"),
         tag("dwa", "_pl( filt + material + str( magazyn, 3 ) + str( cena, 13, 2 ))",
             "! deleted()"),
         tag("trzy", "_pl( iif( tranrecno > 0, ' ', 'N' ) + filt + material + str( magazyn, 3 ))",
             "! deleted()")});
}

}  // namespace platform::suite::detail
