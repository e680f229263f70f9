// Exchanges: e-invoice queues and the outside sender's / receiver's tables, QR certificates,
// received e-invoice lines, EDI delivery orders, the Pepsi order register and its archives,
// the suite-XML import report, the brewery report tables and the export work tables.
#include <cstdio>

#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

namespace {

void add_ksef(Tables& t) {
    t.push_back(table("KSEF_EXP", TableKind::shared, "e-invoice intake and hand-off",
                      "zaklad C1, odnosnik C6, oper_kier C1, dokument C3, nr_dowodu C50, "
                      "data_wyst D, wartosc N15.2, kontrahent C6, plik C80, status N2, "
                      "nr_ksef C35, upo C60",
                      numbered({
                          "zaklad + odnosnik",
                          "zaklad + dokument + dtos( data_wyst ) + nr_dowodu",
                          "zaklad + nr_ksef",
                          "zaklad + upo + dokument + nr_dowodu + dtos( data_wyst )",
                          "zaklad + plik",
                      })));
    t.push_back(table("KSEF_IMP", TableKind::shared, "received e-invoices (TKSF_IMP)",
                      "rodz_dok C7, oper_kier C1, nr_dowodu C50, data_wyst D, wartosc N15.2, "
                      "waluta C3, nr_ksef C35, nazwa_knt C100, nip C20, adres C100, "
                      "plik_xml C80, status N1, modul C1, uwagi C60",
                      numbered({
                          "rodz_dok + dtos( data_wyst ) + nr_dowodu",
                          "nr_dowodu + dtos( data_wyst )",
                          "dtos( data_wyst ) + nr_dowodu",
                          "nr_ksef",
                          "_pl( nazwa_knt ) + nr_dowodu + dtos( data_wyst )",
                          "nip + nr_dowodu + dtos( data_wyst )",
                          "str( status, 1 )",
                      })));
    // The outside receiver's and sender's own tables in the enterprise's KSEF_XML folder.
    t.push_back(table("DOKI_IMP", TableKind::exchange, "outside e-invoice receiver",
                      "plik_xml C80, nr_ksef C35"));
    t.push_back(table("DOKI_EXP", TableKind::exchange, "outside e-invoice sender",
                      "odnosnik N6, nr_ksef C35"));
    // Operator width as the operator name (PIKOPERATOR); the password is stored enciphered.
    t.push_back(table("CERTYQR", TableKind::shared, "QR certificate register",
                      "oper C20, srod C1, cert C40, haslo C120, dom C1",
                      numbered({
                          "oper + srod + cert",
                          "oper + srod + dom",
                          "srod + cert",
                      })));
    // NAZWA and INDEKS are declared with 2 decimals as character fields; decimals are
    // meaningless there and kept 0. WARTOSC: the line's net as the invoice gives it, in złoty
    // (a currency line's turned whole at its rate; 0: the price times the quantity).
    t.push_back(table("POZYKSEF", TableKind::work, "received e-invoice lines (TPOZYKSEF)",
                      "NR_WIERSZA N5, NAZWA C150, INDEKS C50, GTIN C30, PKWIU C18, MIARA C10, "
                      "ILOSC N13.5, CENA N13.2, STAWKA C5, GTU C6, PROCEDURA C14, MATERIAL C13, "
                      "MAGAZYN N3, WARTOSC N15.2",
                      {tag("jeden", "str( pozyksef->nr_wiersza, 5 )", "!deleted()")}));
}

void add_delivery_orders(Tables& t) {
    // Written by the outside importer; widths chosen to fit its files as the program shows
    // them. The program rebuilds the index files itself.
    t.push_back(table(
        "DELNAGL", TableKind::exchange, "outside EDI importer (the program writes odnosnik)",
        "hdo_onbr C20, hdo_odate D, hdo_dldate D, hdo_dltime C4, hdo_ipmt C1, hdo_ipmd N3, "
        "hdo_ibil C1, hdo_san C20, hdo_safn C70, hdo_sat C20, hdo_sai C20, hdo_txt M, "
        "pay_sname C35, pay_desc C70, pay_pcode C10, pay_city C35, pay_str C35, pay_no C10, "
        "pay_tax C20, pay_locid C13, del_sname C35, del_desc C70, del_pcode C10, del_city C35, "
        "del_str C35, del_no C10, odnosnik C6",
        {tag("delnagl1", "dtos( hdo_odate ) + hdo_onbr", "!deleted()"),
         tag("delnagl2", "hdo_onbr + dtos( hdo_odate )", "!deleted()"),
         tag("delnagl3", "dtos( hdo_dldate ) + hdo_dltime + hdo_onbr", "!deleted()"),
         tag("delnagl4", "del_sname + dtos( hdo_dldate ) + hdo_dltime + hdo_onbr", "!deleted()")}));
    t.push_back(table("DELPOZ", TableKind::exchange,
                      "outside EDI importer (the program writes material)",
                      "onbr C20, nbr N5, material C13, ean C14, desc C70, sname C35, sku C20, "
                      "qty N13.3, uom C5, dsct N6.2, psuid C20, txt C254",
                      {tag("delpoz1", "onbr + str( nbr, 5, 0 )", "!deleted()")}));
}

void add_pepsi(Tables& t) {
    t.push_back(table(
        "PSI_NAGL", TableKind::exchange, "Pepsi order register (PSI_CR_BAZA)",
        "zaklad C1, odnosnik C6, data_dost D, typ_zamow C4, nr_zamow N10, nr_zam_kl C20, "
        "nr_dystryb N10, nr_mag C4, nr_faktpro C10, termin_pl C4, typ_dok C1, kontrahent C6, "
        "skrot C10, kontr_zam C6, kontr_odb C6, czas_dost C188, Instr_sta C255, "
        "Instr_spec C255, Bank C60, Konto C40, plik C27, odn_vor C6",
        {tag("snagl1", "zaklad + odnosnik", "!deleted()"),
         tag("snagl2", "zaklad + dtos( data_dost ) + typ_zamow + str( nr_zamow, 10 )",
             "!deleted()"),
         tag("snagl3", "zaklad + typ_zamow + str( nr_zamow, 10 )", "!deleted()"),
         tag("snagl4", "zaklad + _pl( skrot ) + typ_zamow + str( nr_zamow, 10 )", "!deleted()"),
         tag("snagl5", "zaklad + plik + typ_zamow + str( nr_zamow, 10 )", "!deleted()")}));
    t.push_back(table(
        "PSI_POZ", TableKind::exchange, "Pepsi order register (PSI_CR_BAZA)",
        "zaklad C1, odnosnik C6, nr_poz C5, symb_prod C8, magazyn N3, ean C18, nazwa_mat C40, "
        "jm C32, ilosc N6, cena_net N6.2, vat N2, pkwiu C14",
        {tag("spoz1", "zaklad + odnosnik + nr_poz", "!deleted()"),
         tag("spoz2", "zaklad + symb_prod + str( magazyn, 3, 0 ) + odnosnik + nr_poz",
             "!deleted()")}));
    t.push_back(
        table("PSI_KONT", TableKind::exchange, "Pepsi order register (PSI_CR_BAZA)",
              "kontrahent C6, skrot C10, numer C10, nazwa C80, kod C6, miasto C34, "
              "ulica C40, regon C50, tel C16",
              {tag("kontr1", "kontrahent", "!deleted()"), tag("kontr2", "numer", "!deleted()")}));
    // Archives: exactly the register's layouts.
    for (const char* pair : {"AR_PSI_N=PSI_NAGL", "AR_PSI_P=PSI_POZ"}) {
        std::string_view p(pair);
        size_t eq = p.find('=');
        TableSchema c = get(t, p.substr(eq + 1));
        c.name = std::string(p.substr(0, eq));
        c.owner = "Pepsi order archive";
        t.push_back(std::move(c));
    }
}

void add_reports_and_exports(Tables& t) {
    // Suite-XML import report, named after the import file.
    t.push_back(
        table("fimprap", TableKind::exchange, "suite-XML import",
              "PRZEDS C4, ZAKLAD C1, PRZEBIEG N3, SEKCJA N2, ZKLD_DOK C1, NR_POLA N7, NAZWA C32, "
              "WARTOSC C200",
              {tag("jeden",
                   "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + "
                   "str( fimprap->sekcja, 2 ) + str( fimprap->nr_pola, 7 ) + nazwa + "
                   "fimprap->zkld_dok )",
                   "!deleted()"),
               tag("dwa",
                   "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + "
                   "str( fimprap->sekcja, 2 ) + iif( fimprap->nr_pola > 0, '1', ' ' ) + "
                   "fimprap->nazwa + fimprap->zkld_dok )",
                   "!deleted()"),
               tag("trzy",
                   "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + "
                   "iif( fimprap->nr_pola > 0, '1', ' ' ) + fimprap->nazwa + fimprap->zkld_dok )",
                   "!deleted()")}));

    // Brewery sales report tables (written out as CSV); every tag covers all records.
    t.push_back(
        table("KLIENCI", TableKind::work, "brewery sales report",
              "ID_ODDZIAL C1, ID_MAGAZYN C3, ID_KLIENT C11, NAZWA_1 C160, NAZWA_2 C10, KRAJ C50, "
              "KOD_POCZTO C6, MIEJSCOWOS C23, ULICA C28, NR_LOKALU C10, NIP C18, ID_PLATNIK C6, "
              "RABAT N5.2, TYP_PLAT C3, TERM_PLAT N3, WOJEWODZTW C30, POWIAT C30, GMINA C30",
              {tag("jeden", "klienci->id_oddzial + klienci->id_magazyn + klienci->id_klient")}));
    t.push_back(table(
        "NAGLOWKI", TableKind::work, "brewery sales report",
        "ID_ODDZIAL C1, ID_MAGAZYN C3, ID N6, TYP C10, NUMER C29, ID_KLIENT C11, AKWIZYTOR C1, "
        "DATA_WYST D, DATA_ZAPL D, DATA_SPRZ D, FORMA_ZAPL C3, TYP_ZR C10, NUMER_ZR C29, "
        "DATA_SP_ZR D, NETTO N15.2, VAT N15.2, BRUTTO N15.2",
        {tag("jeden",
             "naglowki->id_oddzial + naglowki->id_magazyn + naglowki->typ + naglowki->numer"),
         tag("dwa", "str( naglowki->id, 6 ) + naglowki->id_magazyn")}));
    t.push_back(table(
        "POZY", TableKind::work, "brewery sales report",
        "ID_ODDZIAL C1, ID_MAGAZYN C3, MATERIAL C13, ID_NAG N6, ID N6, ID_PRO_KAT C30, "
        "NAZWA C40, LP N5, ILOSC N13.2, ILOSC_SZT N13.2, ILOSC_L N13.2, CENA_ZAK N13.2, "
        "CENA_N_B N13.2, CENA_B_B N13.2, RABAT N6.2, CENA_N N13.2, CENA_B N13.2, VAT N2, "
        "VAT_ZW L, WARTOSC N13.2, GRATIS L, ID_KAT C30, NR_ZAM C30, DATA_REAL D, ID_KLIENT C11, "
        "NR_DOK_MAG C50, DOKUMENT C3, NR_DOWODU C50, DATA_DOK D, KNT_SKROT C10",
        {tag("jeden",
             "pozy->id_oddzial + pozy->id_magazyn + str( pozy->id_nag, 6 ) + "
             "str( pozy->lp, 5 )")}));

    // EDI++ / Varico and EDI XML export work tables. The contractor's fields copied unchanged
    // from the customer card are as wide as the card's (the names are shortened at a blank).
    t.push_back(
        table("KNT_TMP", TableKind::work, "accounting program exports",
              "KONTRAHENT C6, DOSTAWCA C2, SKROT C10, NAZWA C40, NAZWAP C80, MIASTO C30, KOD C6, "
              "ULICA C40, NR_D C9, NR_M C6, NIP C20, REGON C15, TEL C20, FAX C20, TELEX C20, "
              "EMAIL C60, OSOBA C50, BANK C40, KONTO C50, PANSTWO C2, UNIJNY L",
              {tag("jeden", "knt_tmp->kontrahent", "! DELETED ()")}));
    t.push_back(table("ZN_JPKV7", TableKind::work, "accounting program exports",
                      "DOK_NUMER C30, ZNACZNIKI C28", {tag("jeden", "dok_numer")}));
    t.push_back(table("ZN_KSEF", TableKind::work, "accounting program exports",
                      "DOK_NUMER C30, NR_KSEF C35, TRYB N1, DATA_KSEF D",
                      {tag("jeden", "dok_numer")}));
    t.push_back(table("BAZA_XML", TableKind::work, "retail-chain XML exports",
                      "ID C10, WARTOSC C35, DLUGOSC N2, ID_BLOKU C10, POZYCJA C1"));

    // Transport list goods: quantity N13.5 in both variants. The Pepsi variant prints its unit
    // sums without decimals, but a whole-number field would round every line added on the way
    // (two lines of 0.5 kg summed as 2).
    const char* tras =
        "RODZ_REK C1, MATERIAL C13, MAGAZYN N3, NAZWA C40, ILOSC %s, JM C6, JM_NAZWA C10";
    auto tras_tags = [] {
        return std::vector<TagDef>{
            tag("jeden", "_pl( rodz_rek + str( tow_tras->magazyn, 3 ) + tow_tras->material + jm )",
                "! DELETED()"),
            tag("dwa", "_pl( rodz_rek + str( tow_tras->magazyn, 3 ) + nazwa + jm_nazwa )",
                "! DELETED()")};
    };
    char buf[160];
    std::snprintf(buf, sizeof buf, tras, "N13.5");
    t.push_back(table("TOW_TRAS", TableKind::work, "Pepsi routes", buf, tras_tags()));
    TableSchema pepsi = table("TOW_TRAS", TableKind::work, "Pepsi routes", buf, tras_tags());
    pepsi.variant = "PEPSI";
    t.push_back(std::move(pepsi));
}

}  // namespace

void add_exchange_tables(Tables& t) {
    add_ksef(t);
    add_delivery_orders(t);
    add_pepsi(t);
    add_reports_and_exports(t);
}

}  // namespace platform::suite::detail
