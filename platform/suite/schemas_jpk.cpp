// JPK work tables, made in the branch's JPK work folder for the suite's converter. Each has one
// tag "jeden" with the condition "! DELETED()"; dates are declared with length 10 and stored in
// 8; numeric widths count the sign and the decimal point.
#include "platform/suite/schema_build.h"

namespace platform::suite::detail {

namespace {

std::vector<TagDef> jeden(const char* key = "str( RECNO (), 7 )") {
    return {tag("jeden", key, "! DELETED()")};
}

}  // namespace

void add_jpk_tables(Tables& t) {
    // JPK_FA invoices: 59 fields in file order.
    t.push_back(
        table("FAFAKTUR", TableKind::jpk, "JPK_FA (ZR_FAKTURA)",
              "P_1 D, P_2A C50, P_3A C120, P_3B C120, P_3C C120, P_3D C120, P_4A C2, P_4B C18, "
              "P_5A C2, P_5B C18, P_6 D, P_13_1 N15.2, P_14_1 N13.2, P_13_2 N15.2, P_14_2 N13.2, "
              "P_13_3 N15.2, P_14_3 N13.2, P_13_4 N15.2, P_14_4 N13.2, P_13_5 N15.2, P_14_5 N13.2, "
              "P_13_6 N15.2, P_13_7 N15.2, P_15 N15.2, P_16 L, P_17 L, P_18 L, P_19 L, P_19A C120, "
              "P_19B C120, P_19C C120, P_20 L, P_20A C100, P_20B C120, P_21 L, P_21A C100, "
              "P_21B C120, P_21C C20, P_22A D, P_22B N7, P_22C N7, P_23 L, P_106E_2 L, P_106E_3 L, "
              "P_106E_3A C60, RODZAJFAKT C7, PRZYCZKOR C50, NRFAKTKOR C50, OKRESFAKOR C50, "
              "ZALZAPLATA N15.2, ZALPODATEK N13.2, KODWALUTY C3, P_18A L, P_22 L, P_14_1W N13.2, "
              "P_14_2W N13.2, P_14_3W N13.2, P_14_4W N13.2, NRFAZAL C100",
              jeden()));
    t.push_back(table("FAWIERSZ", TableKind::jpk, "JPK_FA (ZR_FAWIERSZ)",
                      "LP N7, P_2B C50, P_7 C40, P_8A C10, P_8B N14.6, P_9A N13.2, P_9B N13.2, "
                      "P_10 N16.2, P_11 N16.2, P_11A N16.2, P_12 C2, P_12_XII C6",
                      jeden()));
    t.push_back(table("FASTPOD", TableKind::jpk, "JPK_FA (ZR_FASTPOD)",
                      "STAWKA1 N6.2, STAWKA2 N6.2, STAWKA3 N6.2, STAWKA4 N6.2, STAWKA5 N6.2",
                      jeden()));
    // Orders of advance invoices; during a JPK_FA run this work table takes the place of the
    // shared reservation table of the same name.
    {
        TableSchema z = table("ZAMOW", TableKind::jpk, "JPK_FA (advance invoices)",
                              "P_2AZ C50, WART_ZAM N15.2", jeden());
        z.variant = "JPK";
        t.push_back(std::move(z));
    }
    t.push_back(table("ZAMWIER", TableKind::jpk, "JPK_FA (advance invoices)",
                      "NR_REK_ZAM N7, LP N5, P_7Z C40, P_8AZ C10, P_8BZ N14.6, P_9AZ N15.2, "
                      "P_11NettoZ N15.2, P_11VatZ N15.2, P_12Z C2, P_12Z_XII C6",
                      jeden()));

    // JPK_MAG. The warehouse (the branch's two names of 70 joined by a blank), a document's
    // number and its party's name, address and tax number whole: the file's elements take up to
    // 256 characters.
    t.push_back(table("MAMAGAZ", TableKind::jpk, "JPK_MAG", "MAGAZYN C254", jeden()));
    t.push_back(table("MAPZWART", TableKind::jpk, "JPK_MAG",
                      "NUMERPZ C50, DATAPZ D, WARTOSCPZ N13.2, DATAOTRZPZ D, DOSTAWCA C254, "
                      "NUMERFAPZ C50, DATAFAPZ D",
                      jeden()));
    t.push_back(table("MAPZWIER", TableKind::jpk, "JPK_MAG",
                      "LP N7, NUMERPZ C50, KODTOWARU C13, NAZWATOWAR C40, ILOSCPRPZ N14.6, "
                      "JEDNMIARY C10, CENAJEDNPZ N13.2, WARTPOZPZ N13.2",
                      jeden("str( LP, 7 )")));
    t.push_back(table("MAWZWART", TableKind::jpk, "JPK_MAG",
                      "NUMERWZ C50, DATAWZ D, WARTOSCWZ N13.2, DATAWYDWZ D, ODBIORCAWZ C254, "
                      "NUMERFAWZ C50, DATAFAWZ D",
                      jeden()));
    t.push_back(table("MAWZWIER", TableKind::jpk, "JPK_MAG",
                      "LP N7, NUMERWZ C50, KODTOWARU C13, NAZWATOWAR C40, ILOSCWYD N14.6, "
                      "JEDNMIARY C10, CENAJEDNWZ N13.2, WARTPOZWZ N13.2",
                      jeden("str( LP, 7 )")));
    t.push_back(table("MARWWART", TableKind::jpk, "JPK_MAG",
                      "NUMERRW C50, DATARW D, WARTOSCRW N13.2, DATAWYDRW D, SKADRW C120, "
                      "DOKADRW C120",
                      jeden()));
    t.push_back(table("MARWWIER", TableKind::jpk, "JPK_MAG",
                      "LP N7, NUMERRW C50, KODTOWARU C13, NAZWATOWAR C40, ILOSCWYD N14.6, "
                      "JEDNMIARY C10, CENAJEDNRW N13.2, WARTPOZRW N13.2",
                      jeden("str( LP, 7 )")));
    // Moves between warehouses (MM): the issuing half of each move.
    t.push_back(table("MAMMWART", TableKind::jpk, "JPK_MAG",
                      "NUMERMM C50, DATAMM D, WARTOSCMM N13.2, DATAWYDMM D, SKADMM C120, "
                      "DOKADMM C120",
                      jeden()));
    t.push_back(table("MAMMWIER", TableKind::jpk, "JPK_MAG",
                      "LP N7, NUMERMM C50, KODTOWARU C13, NAZWATOWAR C40, ILOSCWYD N14.6, "
                      "JEDNMIARY C10, CENAJEDNMM N13.2, WARTPOZMM N13.2",
                      jeden("str( LP, 7 )")));

    // The header and subject of a JPK file, written by the suite's services before the work
    // tables of a run (one record each).
    t.push_back(table("JPKNAGL", TableKind::jpk, "JPK header",
                      "KOD C2, CELZLOZ N1, DATAOD D, DATADO D, KODWAL C3, WARIANT N1, "
                      "KODUS C4, DATAWYTW C19",
                      jeden()));
    t.push_back(table("JPKPODM", TableKind::jpk, "JPK subject",
                      "NIP C10, NAZWA C240, KRAJ C2, WOJ C36, POWIAT C36, GMINA C36, ULICA C65, "
                      "NRDOMU C9, NRLOKALU C10, MIEJSC C56, KODPOCZT C8",
                      jeden()));

    // JPK_FA_RR. The invoice's number and the corrected one as wide as the document holds them.
    t.push_back(table("RRFAKTUR", TableKind::jpk, "JPK_FA_RR",
                      "P_1A C100, P_1B C100, P_1C C100, P_1D C100, P_2A C18, P_2B C18, P_3A M, "
                      "P_3B M, P_4A D, P_4B D, P_4C1 C50, P_11_1 N13.2, P_11_2 N13.2, "
                      "P_12_1 N13.2, P_12_2 M, P_116_3 L, RodzFa C10, PrzyczKor C40, "
                      "NrKoryg C50",
                      jeden()));
    t.push_back(table("RRWIERSZ", TableKind::jpk, "JPK_FA_RR",
                      "P_4C2 C50, P_5 C40, P_6A C10, P_6B N14.6, P_6C C40, P_7 N13.2, "
                      "P_8 N13.2, P_9 N6.2, P_10 N13.2",
                      jeden()));
}

}  // namespace platform::suite::detail
