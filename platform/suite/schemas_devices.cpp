// Devices: fiscal printers and registers, data collectors, labels, van-sales devices, and the
// work tables of their exchanges.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

void add_device_tables(Tables& t) {
    // Configured fiscal devices. Widths not fixed by the program are chosen to fit every use
    // (the footer holds at least 139 characters).
    t.push_back(table(
        "FISK_URZ", TableKind::shared, "fiscal device settings",
        "przeds C4, zaklad C1, kodurz C3, kodslo C6, opis C20, port C1, szybkosct C6, numer C3, "
        "nr_nad C3, szuflady N1, portszuf N1, eprom C6, mplekser C3, maxplu N6, maxnazwa N3, "
        "maxnazopak N3, timeout N6, magazyn N3, sysop N1, t1 N5, t2 N5, ret N3, rodz_wybie C1, "
        "nrtel C15, autoryz C8, naglowek C15, stopka C200, wlaczzegar N2, nip_posnet L, "
        "nip_novi L",
        numbered({
            "przeds + zaklad + kodurz",
            "przeds + zaklad + kodslo",
            "przeds + zaklad + str( magazyn, 3 ) + kodurz",  // keeps the numbering
            "_pl( przeds + zaklad + opis )",                 // keeps the numbering
            "przeds + zaklad + kodslo + eprom",
        })));
    // Device kinds: no index, found by a sequential search.
    t.push_back(table("FISK_SLO", TableKind::shared, "suite (fiscal printer initialisation)",
                      "kodslo C6, co C1, komunik C12, dodatek C12, znaki C100, maxPlu N6, "
                      "maxNazwa N3"));
    // What was last sent to each device, per branch, device and PLU (not through _pl).
    t.push_back(table("FISK_CEN", TableKind::shared, "fiscal price lists",
                      "zaklad C1, kodurz C3, plu C20, mater_kod C13, nazwa_fis C40, "
                      "vat_symbol C1, cena N13.2, dzial C2, dopis C1, barcode C13, grupa C1, "
                      "rodz_ceny C1",
                      numbered({"zaklad + ' ' + kodurz + plu"})));
    t.push_back(table("FISK_ZM", TableKind::shared, "fiscal shift close",
                      "zaklad C1, kodurz C3, zmiana C6, nazwa_zm C8, data_zak D",
                      numbered({"zaklad + kodurz + zmiana"})));

    // Collectors.
    t.push_back(table("KOLE_SLO", TableKind::shared, "suite (collector kinds)",
                      "kodslo C6, nazwa C40, programy C60", numbered({"kodslo", "_pl( nazwa )"})));
    t.push_back(table("KOLE_URZ", TableKind::shared, "collector register",
                      "zaklad C1, kodurz C2, kodslo C6, nazwa C30, urz_komun N2, komunik N3, "
                      "transmisja N2, aplikacja N2, czy_brutto L, zewn_odcz L, zewn_zapis L",
                      numbered({"_pl( zaklad + kodurz )", "_pl( zaklad + nazwa )"})));
    // The collector's goods list in its working folder; KTOW_TYM is the copy of an old
    // layout (without numeric warehouse and price) made while it is rewritten.
    t.push_back(table("KOLE_TOW", TableKind::exchange, "collector goods list",
                      "zaklad C1, material C13, kod C13, nazwa C40, magazyn N3, cena N13.2",
                      {tag("ktow1",
                           "_pl( kole_tow->zaklad + kole_tow->kod + kole_tow->material + "
                           "kole_tow->nazwa )",
                           "! deleted()"),
                       tag("ktow2",
                           "_pl( kole_tow->zaklad + kole_tow->material + kole_tow->nazwa + "
                           "kole_tow->kod )",
                           "! deleted()"),
                       tag("ktow3",
                           "_pl( kole_tow->zaklad + kole_tow->kod + kole_tow->material + "
                           "str( kole_tow->magazyn, 3 ) + kole_tow->nazwa )",
                           "! deleted()"),
                       tag("ktow4",
                           "_pl( kole_tow->zaklad + kole_tow->material + "
                           "str( kole_tow->magazyn, 3 ) + kole_tow->kod + kole_tow->nazwa )",
                           "! deleted()")}));
    t.push_back(table("KTOW_TYM", TableKind::exchange, "collector goods list (upgrade)",
                      "zaklad C1, material C13, kod C13, nazwa C40"));
    t.push_back(table("TYM_KOL", TableKind::work, "collector file reading (kl_tym0)",
                      "WYROZNIK C8, IDENTYF1 C13, IDENTYF2 C13, CMAG C3, NAZWA C40, "
                      "CENA N13.2, ILOSC N13.5",
                      {tag("jeden", "str( tym_kol->( recno()), 7 )", "! deleted()"),
                       tag("dwa", "_pl( tym_kol->wyroznik )", "! deleted()"),
                       tag("trzy", "_pl( tym_kol->wyroznik + tym_kol->identyf1 + tym_kol->cmag )",
                           "! deleted()")}));
    t.push_back(table(
        "TYMKODY", TableKind::work, "barcode exchange with registers",
        "MATERIAL C13, MAGAZYN N3, PLU N20, KODPASKOWY C30, TYP C1",
        {tag("jeden", "str( RECNO(), 7 )", "! DELETED()"),
         tag("dwa", "str( tymkody->plu, 20 ) + tymkody->typ + tymkody->kodpaskowy", "! DELETED()"),
         tag("trzy", "tymkody->kodpaskowy + str( tymkody->plu, 20 )", "! DELETED()")}));
    // Device price list being prepared (kept between runs).
    t.push_back(table(
        "FISKAL", TableKind::work, "fiscal price lists",
        "PRZEDS C4, ZAKLAD C1, NAZWA C40, PLU C20, VAT_SYMBOL C1, CENA N13.2, DZIAL C2, "
        "DOPIS C1, BARCODE C13, GRUPA C1, RODZ_CENY C1, JM C6, OPAKOWANIE C13, MAG_OPAK N3",
        {tag("fis_naz", "_pl( fiskal->przeds + fiskal->zaklad + fiskal->nazwa )"),
         tag("fis_plu", "_pl( fiskal->przeds + fiskal->zaklad + fiskal->plu + fiskal->nazwa )"),
         tag("fis_opa",
             "_pl( fiskal->przeds + fiskal->zaklad + iif( fiskal->grupa == 'o', 'o', 'm' ) + "
             "fiskal->plu + fiskal->nazwa )")}));

    // Labels.
    t.push_back(table("ETIKIETY", TableKind::shared, "label definitions",
                      "zaklad C1, urzadzenie C3, etykieta C30, znak_rozdz C1, znak_ogran C1, "
                      "znak_konca C1, parametry C297, doddane C50, firmowa C1",
                      numbered({"_pl( zaklad + urzadzenie + etykieta )"})));
    t.push_back(table("ETIPOLA", TableKind::shared, "suite (read only here)",
                      "parametr C3, nazwa C40, pole C100, znacznik C1", numbered({"parametr"})));

    // Van-sales devices and their exchange tables.
    t.push_back(table("SETSLO", TableKind::shared, "van-sales device settings",
                      "zaklad C1, nazwa C30, wersja C20, uzytkownik C8, magazyn C3, com N1, "
                      "sposob_kom N1, program C12, typ_plikow N1, max_tow N7, max_kontr N7, "
                      "max_fakt N7, max_poz N7, vat_symbol C1, email C60, new_klient L, "
                      "data_waz L, doki C30",
                      numbered({
                          "_pl( zaklad + nazwa )",
                          "zaklad + magazyn",
                          "zaklad + uzytkownik",
                      })));
    t.push_back(table(
        "SET_NAGL", TableKind::exchange, "van-sales device readers and posting",
        "kontrahent C6, skrkontr C10, dokument C3, rodz_dok N2, datas D, data D, numer C4, "
        "termin D, platnosc C1, suma N9.2, wplata N9.2, pierw_nr C4, pierw_data D, rabat N5, "
        "opakowania C1, status N1, blad N2",
        {tag("snagl1", "set_nagl->dokument + set_nagl->numer", "!deleted()"),
         tag("snagl2", "set_nagl->skrkontr + set_nagl->dokument + set_nagl->numer", "!deleted()"),
         tag("snagl3", "dtoc( set_nagl->datas ) + set_nagl->dokument + set_nagl->numer",
             "!deleted()"),
         tag("snagl4", "str( set_nagl->status, 1, 0 )", "!deleted()")}));
    t.push_back(table("SET_POZ", TableKind::exchange, "van-sales device readers and posting",
                      "kod C20, ile N7.2, cena N9.2, dokument C3, fa C4, blad N2, brak N13.5, "
                      "rabat N5.2",
                      {tag("spoz1", "set_poz->dokument + set_poz->fa", "!deleted()")}));
    t.push_back(table(
        "SET_KONT", TableKind::exchange, "van-sales customer list (SET_BAZ_KONTR)",
        "kod C8, skrot C10, nazwa1 C40, nazwa2 C40, adres1 C40, kod_p C6, miasto C30, "
        "adres2 C36, NIP C13, regon C11, dlug N6.2, inne C23, platnik C8",
        {tag("kontr1", "_pl( set_kont->skrot+ set_kont->miasto + set_kont->adres1 )", "!deleted()"),
         tag("kontr2", "_pl( set_kont->nazwa1 + set_kont->miasto + set_kont->adres1 )",
             "!deleted()"),
         tag("kontr3", "set_kont->kod", "!deleted()")}));
    // Upgrade copies with the current layouts, made while an old table is rewritten.
    for (const char* pair : {"TYM_NAGL=SET_NAGL", "TYM_POZ=SET_POZ"}) {
        std::string_view p(pair);
        size_t eq = p.find('=');
        TableSchema c = get(t, p.substr(eq + 1));
        c.name = std::string(p.substr(0, eq));
        c.tags.clear();
        c.owner = "van-sales table upgrade";
        t.push_back(std::move(c));
    }
}

}  // namespace platform::suite::detail
