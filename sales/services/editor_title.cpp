// The key-help line of the sales item browse, listing the keys the editor offers for the kind of
// document being edited, and the editor's background window with its title and the NOWY /
// EDYCJA label.
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/windows.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

namespace {

bool var_log(const char* name) {
    return memvar::log(name);
}

double var_num(const char* name) {
    return memvar::num(name);
}

// True when os_panstwo holds a non-blank text, except for kinds 12, 13 and 14, the price and VAT
// rate corrections. Kind 11, the return, is not excluded.
bool oss_sale() {
    const Value* p = memvar::find("os_panstwo");
    const double f = var_num("_faktura");
    return p && p->is_char() && !alltrim(p->str()).empty() && f != 12 && f != 13 && f != 14;
}

// Only the presence of the file counts, not its content, and it is looked up again each time the
// help line is built.
bool marker_file() {
    return fs::file("ubreta");
}

// The entries that several of the lists share.
std::string per_unit() {
    return marker_file() ? ",Ctrl+I-ilos`ci towaru dla j.m." : "";
}
// Like the other helpers here, it returns either nothing or a text that begins with its own comma,
// so callers can join the pieces without minding separators. This works only after a first entry,
// which each list in stat_fakt sets before calling them. With handles false the two assignment
// entries are left out.
std::string packaging(bool handles) {
    if (!var_log("czy_opak")) return "";
    return handles ? ",Ctrl+F5-Opakowania,Alt+F5-Zmiana przypisania opakowania do towaru,"
                     "Alt+F4-Informacja o przypisaniu opakowania do towaru"
                   : ",Ctrl+F5-Opakowania";
}
// Kinds 2 and 4 get neither of the date entries.
std::string data_dates() {
    const double f = var_num("_faktura");
    return f != 2 && f != 4 ? ",Ctrl+H-Ustalenie daty dla danych kontrahenta,Alt+H-Ustalenie daty "
                              "dla danych zakl`adu"
                            : "";
}
std::string scale() {
    return var_num("sp_axiscom") != 0 ? ",Ctrl+Q-Odczyt z wagi" : "";
}
// Offered only with sp_ceny off and sp_cz_kres equal to 1 or 4.
std::string search_warehouse() {
    const double k = var_num("sp_cz_kres");
    return !var_log("sp_ceny") && (k == 1 || k == 4) ? ",Ctrl+Z-Magazyn przeszukiwania" : "";
}
std::string last_price() {
    return !var_log("czy_parag") && !var_log("czy_kasa") ? ",Ctrl+N-Ostatnia cena dla kontrahenta"
                                                         : "";
}
std::string substitutes() {
    return var_num("sp_zamien") == 2 ? ",Ctrl+Y-Zamienniki" : "";
}

}  // namespace

// Takes the first of four lists that fits: an advance document with rek_num zero, any other
// advance document, a document with the aLustrzane array, and the general case. The order of the
// tests matters, because an advance document keeps its own list even when the array exists. The
// finished text is both returned and left in tekst_st. It only names keys; nothing is bound here,
// so a change to a key's action has to be matched here by hand.
std::string stat_fakt() {
    const std::string down = tk::unichr(25);
    const bool waluta = documents::jestwaluta(), oss = oss_sale();
    const bool fakt = var_log("czy_fakt"), edycja = var_log("czy_edycja");
    const bool parag = var_log("czy_parag"), kasa = var_log("czy_kasa");
    const double faktura = var_num("_faktura");
    std::string s;
    // While rek_num is zero the advance document is still open to changes, so this list has the
    // entries for editing, adding, deleting, copying and reordering.
    if (var_log("f_zalicz") && var_num("rek_num") == 0) {
        s = "Enter-Edycja," + down + "/Ins-Dodaj,Del-Usun`,Ctrl+W/Esc-Wyjs`cie";
        s += ",Ctrl+F8-Struktura stawkowa,Alt+F11-Cia`g faktur zaliczkowych";
        s += ",F9-Kopiowanie dokumento`w";
        s += ",Alt+F9-Kopiowanie ofert,Alt+F7-Kopiowanie zamo`wien`";
        // For an OSS sale F2 stands for the VAT rate instead of the waived VAT; the same swap
        // returns in the other lists.
        s += oss ? ",F2-stawka VAT (OSS),F3-Kolumna" : ",F2-VAT zaniechany,F3-Kolumna";
        if (!waluta) s += ",Alt+F8-Paragon";
        s += ",F6-Nagl`o`wek,Ctrl+F2-Osoba uprawniona";
        s += ",F4-Informacja o przedm. obr.,F8-Ceny sprzedax`y,F10-Format dokumentu";
        s += ",F7-Przeliczenie bonifikaty,Alt+W-Szukanie przedm. obr.,Ctrl+F3-Szukanie liniowe";
        if (waluta) s += ",Ctrl+F7-Przeliczanie ceny";
        s += ",Ctrl+F4-Sumowanie powtarzaja`cych sie` pozycji";
        s += per_unit() + packaging(true) + ",Ctrl+P-Porza`dek alfabetyczny" + data_dates() +
             scale();
        if (faktura == 11) s += ",Alt+F11-Parametry zwrotu zaliczki";
        s += search_warehouse() + last_price() + substitutes();
        s += ",Ctrl+T-Dane JPK,Ctrl+F6-Dane dodatkowe pozycji";
    } else if (var_log("f_zalicz")) {
        // With rek_num set, the entries for editing, adding, deleting, copying and reordering
        // lines are gone. F2 appears only for an OSS sale.
        s = "Alt+F11-Cia`g faktur zaliczkowych,Ctrl+W/Esc-Wyjs`cie,Ctrl+F8-Struktura stawkowa";
        s += oss ? ",F2-stawka VAT (OSS),F3-Kolumna" : ",F3-Kolumna";
        if (!waluta) s += ",Alt+F8-Paragon";
        s += ",F6-Nagl`o`wek,Ctrl+F2-Osoba uprawniona";
        s += ",F4-Informacja o przedm. obr.,F8-Ceny sprzedax`y,F10-Format dokumentu";
        s += ",Alt+W-Szukanie przedm. obr.,Ctrl+F3-Szukanie liniowe";
        s += per_unit() + packaging(true) + data_dates() + scale() + search_warehouse() +
             last_price() + substitutes();
        s += ",Ctrl+T-Dane JPK,Ctrl+F6-Dane dodatkowe pozycji";
    } else if (memvar::type_of("aLustrzane") == 'A') {
        // With the array present, lines can be edited, but no entry offers to add, delete or copy
        // them.
        s = "Enter-Edycja,Ctrl+W/Esc-Wyjs`cie";
        s += oss ? ",Ctrl+F8-Struktura stawkowa,F2-stawka VAT (OSS),F3-Kolumna"
                 : ",Ctrl+F8-Struktura stawkowa,F2-VAT zaniechany,F3-Kolumna";
        // The header entry is missing only when an existing document that is not an invoice is
        // being edited.
        if (fakt || !edycja) s += ",F6-Nagl`o`wek";
        s += ",F4-Informacja o przedm. obr.";
        if (fakt || parag) s += ",F7-Przeliczenie bonifikaty";
        s += ",Alt+W-Szukanie przedm. obr.,Ctrl+F3-Szukanie liniowe";
        s += data_dates();
        s += ",Ctrl+T-Dane JPK,Ctrl+F6-Dane dodatkowe pozycji";
    } else {
        // The cash register list has no delete entry.
        s = "Enter-Edycja," + down + "/Ins-Dodaj," + (kasa ? "" : "Del-Usun`,") +
            "Ctrl+W/Esc-Wyjs`cie";
        s += ",Ctrl+F8-Struktura stawkowa";
        s += ",F9-Kopiowanie dokumento`w aktualizujacych stany,Alt+F9-Kopiowanie ofert,"
             "Alt+F7-Kopiowanie zamo`wien`";
        // F2 changes its meaning with the mode: the customer for a receipt, a VAT entry for the
        // remaining documents, and no entry at all for the cash register, which gets F3 for its
        // own data.
        if (parag) {
            s += ",F2-Kontrahent";
        } else if (kasa) {
            s += ",F3-Dane z kasy";
            if (!waluta) s += ",Alt+F8-Paragon fiskalny";
        } else {
            s += oss ? ",F2-stawka VAT (OSS)" : ",F2-VAT zaniechany";
            const Value dd = memvar::value("_data_dost");
            // This extends the F2 entry just added, so it must come before F3 is appended. With
            // _dostawa at 1 and no delivery date the text reads "F2-VAT zaniechany/data
            // systemowa".
            if (var_num("_dostawa") > 0 && (!dd.is_date() || dd.date().empty()))
                s += "/data systemowa";
            s += ",F3-Kolumna";
            if (!waluta) s += ",Alt+F8-Paragon";
        }
        if (fakt || !edycja) s += ",F6-Nagl`o`wek";
        s += ",Ctrl+F2-Osoba uprawniona";
        s += ",F4-Informacja o przedm. obr.,F8-Ceny sprzedax`y";
        // A positive sign offers the document format for invoices, a negative one only with
        // _wrk_ksiega set; at zero neither test holds and the entry is dropped.
        const double znak = memvar::num("ujemna_sprz", 1);
        if ((fakt && znak > 0) || (znak < 0 && var_log("_wrk_ksiega")))
            s += ",F10-Format dokumentu";
        if (fakt || parag) s += ",F7-Przeliczenie bonifikaty";
        s += ",Alt+W-Szukanie przedm. obr.,Ctrl+F3-Szukanie liniowe";
        if (waluta) s += ",Ctrl+F7-Przeliczanie ceny";
        if (faktura < 11) s += ",Ctrl+F4-Sumowanie powtarzaja`cych sie` pozycji";
        // The cash register keeps just the plain packaging entry, without the two about assigning
        // packaging to goods.
        s += per_unit() + packaging(!kasa);
        // Ctrl+P has two meanings: alphabetical order for kind 1 and for kind 2 on a receipt, and
        // the lines of the original document for kind 11. Other kinds get no entry.
        if (faktura == 1 || (faktura == 2 && parag))
            s += ",Ctrl+P-Porza`dek alfabetyczny";
        else if (faktura == 11)
            s += ",Ctrl+P-Pozycje dokumentu pierwotnego";
        s += data_dates() + scale() + search_warehouse() + last_price();
        s += ",Alt+T-Marx`a dla towaru";
        s += substitutes();
        s += ",Shift+F9-Kopiowanie dokumento`w na dostawe`,Ctrl+F9-Kopiowanie dokumento`w nie "
             "aktualizuja`cych stany";
        if (!var_log("czy_zamowienie") && !var_log("czy_oferta")) s += ",Ctrl+T-Dane JPK";
        s += ",Ctrl+F6-Dane dodatkowe pozycji";
        // The printer check comes second, so it is made only for receipts.
        if (parag && fiscal::ok_nip_par()) s += ",Shift+F7-NIP na paragonie";
    }
    memvar::assign("tekst_st", Value(s));
    return s;
}

// Draws the window unless czy_linia_0_v is true, in which case only the top line is written. All
// drawing lies between dispbegin and dispend, which must stay paired, so that the screen changes
// in one go; an early return added in between would leave the output held back. The result is
// always true.
bool tlo_fakt(const Value& czy_linia_0_v) {
    const bool linia_0 = czy_linia_0_v.as_log(false);
    term::dispbegin();
    const double faktura = var_num("_faktura");
    std::string title;
    // Offers and orders are tested before the invoice flag, so they keep their own titles even
    // when that flag is on as well.
    if (var_log("czy_oferta")) {
        title = "Wystawianie oferty sprzedax`y";
    } else if (var_log("czy_zamowienie")) {
        title = "Wystawianie zamo`wienia";
    } else if (var_log("czy_fakt") && faktura < 11) {
        title = "Ewidencja sprzedax`y fakturowanej";
        // An advance invoice that updates stock gets both additions: "(f. zaliczkowa)" and then "z
        // akt. stano`w".
        if (var_log("f_zalicz")) {
            title += " (f. zaliczkowa)";
            if (!var_log("no_stany")) title += " z akt. stano`w";
        }
    } else if (var_log("czy_fakt")) {
        // A correction opens its window without a title, since its text is written on the top line
        // later.
        title = "";
    } else if (var_log("czy_kasa")) {
        title = "Ewidencja sprzedax`y dla kasy fiskalnej";
    } else if (var_log("czy_parag")) {
        title = "Wystawianie paragono`w dla drukarki fiskalnej";
    } else {
        title = "Ewidencja sprzedax`y niefakturowanej";
    }
    // maxrow and maxcol are the last indexes, hence the added one. On a screen of 25 by 80 the
    // window ends at row 22 and column 79.
    const int rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    if (!linia_0) tk::_rozwin(2, 0, 0, rows - 3, cols - 1, title, Value(32));
    // These titles are set after the window is drawn, so they reach only the top line, and they
    // replace whatever was chosen above.
    if (faktura == 11) title = "Korekta - zwrot od odbiorcy";
    if (faktura == 12) title = "Korekta - obnix`enie cen";
    if (faktura == 13) title = "Korekta - podwyx`szenie cen";
    if (faktura == 14) title = "Korekta - zmiana stawki VAT";
    const std::string colour = term::k_set_kolor(0, Value(32), 11);
    // The bar's words stand on the frame's top line, which its blanks leave whole.
    auto bar = [&](int col, const std::string& text) {
        tk::frame_top_text(0, col, text, colour, 0, cols - 1, 2);
    };
    // Below kind 11 the window already shows the title, so it is repeated here, centred, only when
    // no window was drawn. The NOWY or EDYCJA label follows it and so stays on top at the left
    // edge. Corrections show a left-aligned title and no label.
    if (faktura < 11) {
        if (linia_0) bar(1, padc(text::_p(title), cols - 1));
        bar(0, var_log("czy_edycja") ? " EDYCJA   " : " NOWY   ");
    } else {
        bar(1, padr(text::_p(title), cols - 1));
    }
    tk::daj_wzorzec(Value(), Value(""));
    term::dispend();
    return true;
}

}  // namespace sales
