// GTU marks (the JPK goods-and-services group marks 01 to 13): the chooser with the description
// of each mark (WYBOR_GTU, its key routine OBS_WYB_GTU), the mark of one goods card (OZ_TOW_GTU,
// under the card's semaphore and record lock), and a document's list of marks, each two
// characters followed by "|" in the order first added (DOD_TOW_GTU, USUN_GTU).
//
// Only OZ_TOW_GTU writes a shared table; the list routines read STAN_MAG and TYMCZAS and put
// both back as they were.
#include <vector>

#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/achoice.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

namespace {

// Ties a GTU mark to the description shown under the chooser, and its place in kMarks links the
// two: wybor_gtu turns a chosen row into a code, and wys_op_gtu turns the same row into
// description lines. oz_tow_gtu stores the chosen code in the current goods card. dod_tow_gtu and
// usun_gtu read that code back through the card's key to keep a document's list in step with its
// lines.
struct MarkText {
    GtuMark mark;
    std::vector<const char*> lines;
};

// The order of the entries is the order of the chooser's rows, with row 1 taken by "no mark", so
// entry i stands in row i + 2. The description window shows six lines, which entry 03 fills; a
// seventh line would be dropped. Texts are written in the form that tk::screen_form converts for
// display.
const MarkText kMarks[] = {
    {{"01", " 01: Napoje alkoholowe "},
     {"Napoje alkoholowe o zawartos`ci alkoholu powyx`ej 12%, piwa oraz",
      "napoje alkoholowe be`da`ce mieszanina` piwa i napojo`w bezalkoholowych,",
      "w kto`rych zawartos`c` alkoholu przekracza 0.5%, ozn. kodami CN 2203-2208"}},
    {{"02", " 02: Towary, o kto`rych mowa w art. 103 ust. 5aa ustawy "},
     {"Towary, o kto`rych mowa w art. 103 ust. 5aa ustawy (np. oleje nape`dowe",
      "o kodach CN 2710 19 43, CN 2710 20 11)"}},
    {{"03", " 03: Olej opal`owy "},
     {"Olej opal`owy w rozumieniu przepiso`w o podatku akcyzowym oraz oleje",
      "smarowe, pozostal`e oleje o kodach CN od 2710 19 71 do 2710 19 99,",
      "z wyl`a`czeniem wyrobo`w o kodzie CN 2710 19 85 (oleje bial`e i parafina",
      "ciek`la) oraz smary plastyczne zaliczane do kodu CN 2710 19 99, oleje",
      "smarowe o kodzie CN 2710 20 90, preparaty smarowe obje`te pozycja`",
      "CN 3403, z wyl`a`czeniem smaro`w plastycznych obje`tych ta` pozycja`"}},
    {{"04", " 04: Wyroby tytoniowe "},
     {"Wyroby tytoniowe, susz tytoniowy, pl`yn do papieroso`w elektronicznych",
      "i wyroby nowatorskie w rozumieniu przepiso`w o podatku akcyzowym"}},
    {{"05", " 05: Odpady "},
     {"Odpady - wyl`a`cznie okres`lone w poz. 79-91 zal`a`cznika nr 15 do usta-", "wy o VAT"}},
    {{"06", " 06: Urza`dzenia elektroniczne "},
     {"Urza`dzenia elektroniczne oraz cze`s`ci i material`y do nich wyl`a`cznie",
      "okres`lone w poz. 7-9, 59-83, 65, 66, 69 i 94-96 zal`a`cznika nr 15",
      "do ustawy VAT. Dostawa folii typu strech wymieniona w poz. 9 zal`a`cznika",
      "nr 15 do ustawy o VAT, jex`eli stanowi odre`bna` dostawe` poza dostawa`",
      "orza`dzen` elektronicznych"}},
    {{"07", " 07: Pojazdy oraz cze`s`ci samochodowe "},
     {"Pojazdy (nie tylko samochodowe) oraz cze`s`ci do tych pojazdo`w, kto`re",
      "zostaly wymienione w CN 8701-8708"}},
    {{"08", " 08: Metale szlachetne oraz nieszlachetne "},
     {"Metale szlachetne oraz nieszlachetne - wyl`a`cznie okres`lone w poz 1-3",
      "zal`a`cznika nr 12 do ustawy o VAT oraz w poz. 12-25, 33-40, 45, 46, 56",
      "i 78 zal`a`cznika nr 15 do ustaway"}},
    {{"09", " 09: Leki oraz wyroby medyczne "},
     {"Leki oraz wyroby medyczne - produkty lecznicze, s`rodki spoz`ywcze",
      "specjalnego przeznaczenia x`ywieniowego oraz wyroby medyczne, ob-",
      "je`te obowia`zkiem zgl`oszenia, o kto`rym mowa w art. 37av ust. 1 ustawy",
      "z dnia 6 wrzes`nia 2001 r. - Prawo farmaceutyczne (Dz. U. z 2019 r.", "poz. 499 ze zm.)"}},
    {{"10", " 10: Budynki, budowle i grunty "},
     {"Budynki, budowle i grunty. Dotyczy ro`wniex` cze`s`ci budynko`w, budowli",
      "i grunto`w oraz udzial`o`w w prawie wl`asnos`ci, a takx`e odnosza`cych sie`",
      "do nich czynnos`ci, o kto`rych mowa w art. 7 ust. 1 ustawy o VAT"}},
    {{"11", " 11: Przenoszenie uprawnien` do emisji gazo`w cieplarnianych "},
     {"Usl`ugi w zakresie przenoszenia uprawnien` do emisji gazo`w", "cieplarnianych"}},
    {{"12", " 12: Usl`ugi niematerialne "},
     {"Usl`ugi niematerialne: wyl`a`cznie doradcze, ksie`gowe, prawne, zarza`d-",
      "cze, szkoleniowe, marketingowe, firm centralnych (head offices), re-",
      "klamowe, badania rynku i opinii publicznej, w zakresie badan` naukowych",
      "i prac rozwojowych"}},
    {{"13", " 13: Usl`ugi transportowe i gospodarki magazynowej "},
     {"Usl`ugi transportowe i gospodarki magazynowej - sekcja H PKWiU 2015",
      "symbol ex 49.4, ex 52.1"}},
};
constexpr size_t kMarkCount = std::size(kMarks);

// WYS_OP_GTU: the description lines of a row in the description window.
void wys_op_gtu(int row, int col, size_t position, int width) {
    // All six rows are blanked first, because the description lines are not padded and a shorter
    // text would leave the end of the previous one visible.
    const uint8_t attr = term::pair_attr(38, 1);
    for (int i = 0; i < 6; ++i) term::put_text(row + i, col, std::string(width, ' '), attr);
    if (position == 1) {
        term::put_text(row, col, padr(tk::screen_form("Brak oznaczenia"), width), attr);
        return;
    }
    // Position counts from 1 and row 1 was handled above, so position 4 reads kMarks[2], the mark
    // 03. Position 0 must not be passed, as the subtraction would wrap.
    const MarkText& m = kMarks[position - 2];
    for (size_t i = 0; i < m.lines.size() && i < 6; ++i)
        term::put_text(row + static_cast<int>(i), col, tk::screen_form(m.lines[i]), attr);
}

// The goods card of a goods item, warehouse and (without price history) price, in order 2.
bool seek_card(db::WorkArea& w, std::string_view mat, int mag, double cena) {
    // The caller must already have put STAN_MAG in the order this key belongs to; dod_tow_gtu and
    // usun_gtu do so through SavedAreas before they call it.
    return w.seek(Value(stock::card_key(mat, cena, mag)));
}

double price_for_key(const Value& cena) {
    // With price history on, or without a numeric price, the key is built with price 0.
    return cena.is_num() && !stock::price_history() ? cena.num() : 0;
}

}  // namespace

const GtuMark* gtu_marks(size_t& count) {
    // The array belongs to this function and is refilled with the same values at each call, so the
    // returned pointer stays valid and the caller must not free it.
    static GtuMark marks[kMarkCount];
    for (size_t i = 0; i < kMarkCount; ++i) marks[i] = kMarks[i].mark;
    count = kMarkCount;
    return marks;
}

// Lets the user pick a mark and returns true only if a row was accepted. cGTU is both the row to
// start on and the result; it is rewritten in both cases, so a code not found in kMarks comes back
// as two blanks even after Esc.
bool wybor_gtu(const Value& cMat, const Value& cNazwaMat, Value& cGTU) {
    tk::ColourSetGuard colours{Value(38)};
    const int rows = def_rows();
    const int cols = term::maxcol() + 1;
    if (!cGTU.is_char()) cGTU = Value("  ");
    // The "no mark" row goes in first, which shifts the marks by one against kMarks; the rows and
    // kMarks must keep this same order.
    std::vector<std::string> items{padr("   Brak ", cols - 10)};
    for (const MarkText& m : kMarks)
        items.push_back("  " + padr(tk::screen_form(m.mark.text), 71) + "   ");
    tk::WindowGuard outer(tk::_rozwin(2, 0, 0, rows - 3, cols - 1,
                                      "Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru",
                                      Value(32)));
    // With 25 rows the description frame spans rows 14 to 21, so the six description rows 15 to 20
    // fit inside it, and the list above uses rows 5 to 12. The offsets here, in wiersz and in
    // wys_op_gtu depend on one another.
    tk::WindowGuard desc(tk::_rozwin(1, rows - 11, 1, rows - 4, cols - 2, "", Value(38)));
    std::string title = "Wybierz oznaczenie grupy";
    if (cMat.is_char() && cNazwaMat.is_char())
        title = "Towar:" + tk::screen_form(alltrim(cMat.str())) + ", " +
                tk::screen_form(alltrim(cNazwaMat.str()));
    term::put_text(3, 5, title.substr(0, static_cast<size_t>(std::max(0, cols - 10))),
                   term::pair_attr(38, 2));
    size_t wybor = 1;
    // Finds the row of the present mark: code "07" is at index 6 and gives row 8. Without a match
    // the choice starts on row 1.
    for (size_t i = 0; i < kMarkCount; ++i)
        if (cGTU.str() == kMarks[i].mark.code) wybor = i + 2;
    const size_t old_wybor = wybor;
    const int wiersz = rows - 11, kolumna = 1;
    // Draws the description of the starting row before the list takes control; later changes come
    // from the idle calls below.
    wys_op_gtu(wiersz + 1, kolumna + 2, wybor, cols - 6);
    tk::StatlineGuard help("\x18\x19-Wybo`r pozycji,Ctrl_W/Enter-Wyjs`cie z zapisem,Esc-Wyjs`cie");
    const int result = tk::achoice(
        5, 2, wiersz - 2, cols - 3, items, {},
        [&](int mode, int current, int) {
            // An idle call carries the row the cursor is on, and the description follows it.
            if (mode == tk::kAcIdle) {
                wys_op_gtu(wiersz + 1, kolumna + 2, static_cast<size_t>(current), cols - 6);
                return tk::kAcContinue;
            }
            if (mode == tk::kAcException) {
                const int k = term::lastkey();
                if (k == term::K_ENTER || k == term::K_CTRL_W) return tk::kAcSelect;
                if (k == term::K_ESC) return tk::kAcAbort;
                return 3;
            }
            return tk::kAcContinue;
        },
        static_cast<int>(wybor), true);
    bool zwrot = false;
    // Zero or less means that nothing was accepted, so the starting row is used again.
    if (result <= 0) {
        wybor = old_wybor;
    } else {
        wybor = static_cast<size_t>(result);
        zwrot = true;
    }
    // Row 1 stands for two blanks, which keeps the value as wide as a real code.
    cGTU = Value(wybor == 1 ? std::string("  ") : std::string(kMarks[wybor - 2].mark.code));
    return zwrot;
}

bool oz_tow_gtu() {
    db::WorkArea& w = stock::stan_mag();
    // _rec_lock below names no area, so the goods card's area has to be the selected one; the
    // guard selects it and brings back the earlier selection on every return.
    db::AreaGuard sel(w.number());
    Value mark(ftext(w, "oz_tow_gtu"));
    // The choice is made before the semaphore and the record lock are taken, so other users are
    // not kept waiting while the window is open. Esc leaves the card untouched.
    if (!wybor_gtu(Value(ftext(w, "material")), Value(ftext(w, "nazwa_mat")), mark)) return false;
    if (!db::semaf_t(true)) return false;
    bool result = false;
    if (db::_rec_lock()) {
        db::put_field(w, "oz_tow_gtu", mark);
        // A changed card, as every write of a card marks it for the suite's other modules.
        db::put_field(w, "imp_status", Value(db::get_import(false)));
        db::put_field(w, "stat_kwar", Value(""));
        // The record is flushed while it is still locked, so the new mark is written out before
        // another user can take the lock.
        w.table().flush_record();
        db::_db_unlock(0);
        result = true;
    }
    // Reached with or without the record lock, so the semaphore is released even when the lock was
    // refused and the result is false.
    db::semaf_f();
    return result;
}

// Adds a card's mark to the list and returns true on every path; a list that is not text, a card
// that is not found or a blank mark changes nothing.
bool dod_tow_gtu(const Value& cMat, const Value& nMag, const Value& nCena, Value& _oz_GTU) {
    if (!_oz_GTU.is_char()) return true;
    db::WorkArea& w = stock::stan_mag();
    std::string mark;
    // Without a goods code and a warehouse, the card STAN_MAG already stands on is used, and no
    // seek is made.
    if (!cMat.is_char() && !nMag.is_num()) {
        mark = ftext(w, "oz_tow_gtu");
    } else {
        db::SavedAreas saved;
        saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
        DeletedHidden hidden;
        if (!seek_card(w, cMat.as_str(), static_cast<int>(nMag.as_num()), price_for_key(nCena)))
            return true;
        mark = ftext(w, "oz_tow_gtu");
    }
    // The separator is part of both the test and the entry: adding "13" to "01|07|" gives
    // "01|07|13|", while adding "07" leaves the list as it is.
    if (!alltrim(mark).empty() && !contains(mark + "|", _oz_GTU.str()))
        _oz_GTU = Value(_oz_GTU.str() + mark + "|");
    return true;
}

// Works on the document line TYMCZAS stands on, the one about to be removed, and takes its mark
// off the list only if no other line needs it and the user agrees. Returns true on every path, so
// a "no" keeps the mark but does not stop the removal.
bool usun_gtu(Value& _oz_GTU) {
    db::WorkArea& t = area("tymczas");
    const uint32_t line = t.recno();
    // Reads the price of whichever line TYMCZAS is on at the time of the call, so the same helper
    // serves the line being removed and each line of the scan.
    auto price_of = [&] { return stock::price_history() ? 0.0 : fnum(t, "cena"); };
    const std::string mat = ftext(t, "material");
    const int mag = static_cast<int>(fnum(t, "magazyn"));
    const double cena = price_of();
    if (!_oz_GTU.is_char() || _oz_GTU.str().empty()) return true;
    db::SavedAreas saved;
    saved.save("TYMCZAS", t.order_number());
    saved.save("STAN_MAG", stock::kOrderGoodsPriceWh);
    db::WorkArea& w = stock::stan_mag();
    std::string mark;
    {
        DeletedHidden hidden;
        if (!seek_card(w, mat, mag, cena)) return true;
        mark = ftext(w, "oz_tow_gtu");
    }
    // Stops before the slow scan when the card has no mark or the list does not hold it.
    if (alltrim(mark).empty() || !contains(mark + "|", _oz_GTU.str())) return true;
    bool in_use = false;
    {
        tk::WindowGuard note(tk::kom4(Value("wyszukiwanie GTU usuwanego towaru...")));
        // Every line of the document, removed ones included, in record order.
        for (uint32_t r = 1; r <= t.table().record_count() && !in_use; ++r) {
            // The line being removed must not count, or its own mark would always seem to be in
            // use.
            if (r == line) continue;
            t.go_to(r);
            // Lines marked as deleted are passed over, so a mark found only on them counts as
            // unused.
            if (t.table().deleted()) continue;
            DeletedHidden hidden;
            // A line holds no mark of its own here; its card is sought by goods code, warehouse
            // and price, and the card's mark is compared. One match is enough to end the loop.
            if (seek_card(w, ftext(t, "material"), static_cast<int>(fnum(t, "magazyn")),
                          price_of()) &&
                ftext(w, "oz_tow_gtu") == mark)
                in_use = true;
        }
    }
    if (!in_use &&
        tk::decyzja(
            false, Value("Usuna`c` wraz z towarem, znacznik z dokumentu?"), 0, 0,
            Value::array(Array{Value("Usunie`cie towaru spowoduje, x`e na dokumencie nie be`dzie"),
                               Value("wyste`powac` towar z oznaczeniem GTU = " + mark)})))
        _oz_GTU = Value(strtran(_oz_GTU.str(), mark + "|", ""));
    return true;
}

namespace {

const expr::Registrar reg_oz_tow_gtu("OZ_TOW_GTU", [](expr::Args&) { return Value(oz_tow_gtu()); });
// The third argument is passed by reference, so the chosen code is written into the argument
// itself, while the returned value only tells whether a choice was made.
const expr::Registrar reg_wybor_gtu("WYBOR_GTU", [](expr::Args& a) {
    return Value(wybor_gtu(a[0], a[1], a[2]));
});
const expr::Registrar reg_dod_tow_gtu("DOD_TOW_GTU", [](expr::Args& a) {
    return Value(dod_tow_gtu(a[0], a[1], a[2], a[3]));
});
const expr::Registrar reg_usun_gtu("USUN_GTU", [](expr::Args& a) { return Value(usun_gtu(a[0])); });

}  // namespace

}  // namespace goods
