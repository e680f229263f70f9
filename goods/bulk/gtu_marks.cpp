// The bulk assignment of the JPK_V7 delivery mark (GTU "01" to "13", or none) to the chosen
// goods cards: the mark chosen in a dialog, then one field written per chosen card.
#include <string>
#include <vector>

#include "goods/bulk/bulk.h"
#include "goods/bulk/bulk_internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::bulk {

namespace {

// One row of the picker: the text offered for choice and the description shown below it. Both are
// kept in the backtick notation that text::_p turns into Polish letters. In each numbered entry
// characters 1 and 2 of option are the mark itself, after one leading blank, so changing that
// layout changes what gets stored on the cards.
struct Mark {
    const char* option;
    std::vector<const char*> lines;
};

// The table is built on the first call and lives until the program ends, so callers may hold
// references into it. Order matters: index 0 is the no-mark entry, and the dialog's position is
// the index plus one, so mark 03 sits at index 3 and position 4. A description may have at most
// six lines, which entry 03 uses up; wys_op_gtu draws no more.
const std::vector<Mark>& marks() {
    static const std::vector<Mark> m = {
        {" Brak ", {"Brak oznaczenia"}},
        {" 01: Napoje alkoholowe ",
         {"Napoje alkoholowe o zawartos`ci alkoholu powyx`ej 12%, piwa oraz",
          "napoje alkoholowe be`da`ce mieszanina` piwa i napojo`w bezalkoholowych,",
          "w kto`rych zawartos`c` alkoholu przekracza 0.5%, ozn. kodami CN 2203-2208"}},
        {" 02: Towary, o kto`rych mowa w art. 103 ust. 5aa ustawy ",
         {"Towary, o kto`rych mowa w art. 103 ust. 5aa ustawy (np. oleje nape`dowe",
          "o kodach CN 2710 19 43, CN 2710 20 11)"}},
        {" 03: Olej opal`owy ",
         {"Olej opal`owy w rozumieniu przepiso`w o podatku akcyzowym oraz oleje",
          "smarowe, pozostal`e oleje o kodach CN od 2710 19 71 do 2710 19 99,",
          "z wyl`a`czeniem wyrobo`w o kodzie CN 2710 19 85 (oleje bial`e i parafina",
          "ciek`la) oraz smary plastyczne zaliczane do kodu CN 2710 19 99, oleje",
          "smarowe o kodzie CN 2710 20 90, preparaty smarowe obje`te pozycja`",
          "CN 3403, z wyl`a`czeniem smaro`w plastycznych obje`tych ta` pozycja`"}},
        {" 04: Wyroby tytoniowe ",
         {"Wyroby tytoniowe, susz tytoniowy, pl`yn do papieroso`w elektronicznych",
          "i wyroby nowatorskie w rozumieniu przepiso`w o podatku akcyzowym"}},
        {" 05: Odpady ",
         {"Odpady - wyl`a`cznie okres`lone w poz. 79-91 zal`a`cznika nr 15 do usta-", "wy o VAT"}},
        {" 06: Urza`dzenia elektroniczne ",
         {"Urza`dzenia elektroniczne oraz cze`s`ci i material`y do nich wyl`a`cznie",
          "okres`lone w poz. 7-9, 59-83, 65, 66, 69 i 94-96 zal`a`cznika nr 15",
          "do ustawy VAT. Dostawa folii typu strech wymieniona w poz. 9 zal`a`cznika",
          "nr 15 do ustawy o VAT, jex`eli stanowi odre`bna` dostawe` poza dostawa`",
          "orza`dzen` elektronicznych"}},
        {" 07: Pojazdy oraz cze`s`ci samochodowe ",
         {"Pojazdy (nie tylko samochodowe) oraz cze`s`ci do tych pojazdo`w, kto`re",
          "zostaly wymienione w CN 8701-8708"}},
        {" 08: Metale szlachetne oraz nieszlachetne ",
         {"Metale szlachetne oraz nieszlachetne - wyl`a`cznie okres`lone w poz 1-3",
          "zal`a`cznika nr 12 do ustawy o VAT oraz w poz. 12-25, 33-40, 45, 46, 56",
          "i 78 zal`a`cznika nr 15 do ustaway"}},
        {" 09: Leki oraz wyroby medyczne ",
         {"Leki oraz wyroby medyczne - produkty lecznicze, s`rodki spoz`ywcze",
          "specjalnego przeznaczenia x`ywieniowego oraz wyroby medyczne, ob-",
          "je`te obowia`zkiem zgl`oszenia, o kto`rym mowa w art. 37av ust. 1 ustawy",
          "z dnia 6 wrzes`nia 2001 r. - Prawo farmaceutyczne (Dz. U. z 2019 r.",
          "poz. 499 ze zm.)"}},
        {" 10: Budynki, budowle i grunty ",
         {"Budynki, budowle i grunty. Dotyczy ro`wniex` cze`s`ci budynko`w, budowli",
          "i grunto`w oraz udzial`o`w w prawie wl`asnos`ci, a takx`e odnosza`cych sie`",
          "do nich czynnos`ci, o kto`rych mowa w art. 7 ust. 1 ustawy o VAT"}},
        {" 11: Przenoszenie uprawnien` do emisji gazo`w cieplarnianych ",
         {"Usl`ugi w zakresie przenoszenia uprawnien` do emisji gazo`w", "cieplarnianych"}},
        {" 12: Usl`ugi niematerialne ",
         {"Usl`ugi niematerialne: wyl`a`cznie doradcze, ksie`gowe, prawne, zarza`d-",
          "cze, szkoleniowe, marketingowe, firm centralnych (head offices), re-",
          "klamowe, badania rynku i opinii publicznej, w zakresie badan` naukowych",
          "i prac rozwojowych"}},
        {" 13: Usl`ugi transportowe i gospodarki magazynowej ",
         {"Usl`ugi transportowe i gospodarki magazynowej - sekcja H PKWiU 2015",
          "symbol ex 49.4, ex 52.1"}},
    };
    return m;
}

// The option texts and description lines as shown: converted (the no-mark entry as stored)
// and padded to the dialog's width.
std::vector<std::string> option_texts() {
    std::vector<std::string> out;
    // Padding comes after the conversion, so the width is counted on the converted text and not on
    // the backtick notation.
    for (size_t i = 0; i < marks().size(); ++i)
        out.push_back(i == 0 ? padr(marks()[i].option, 70) : padr(text::_p(marks()[i].option), 71));
    return out;
}

// The description lines of a position at row 11, column 5 (six rows cleared).
void wys_op_gtu(int pos) {
    const Mark& m = marks()[static_cast<size_t>(pos - 1)];
    // All six rows are written even when the entry has fewer lines, and each is padded to 70, so
    // nothing of a longer description shown before stays on the screen.
    for (size_t r = 0; r < 6; ++r) {
        std::string line;
        if (r < m.lines.size()) line = pos == 1 ? std::string(m.lines[r]) : text::_p(m.lines[r]);
        term::devpos(11 + static_cast<int>(r), 5);
        term::devout(padr(line, 70));
    }
}

}  // namespace

// The callbacks capture nothing: the chosen mark and the counter pass between them as private
// variables found by name. The scope therefore has to stay alive until run_selection returns.
bool gen_tow_gtu() {
    memvar::PrivateScope scope;
    declare_selection(scope, ".OID");
    scope.declare("_oz_tow_gtu", Value(""));
    // The blocks follow the field order of Run, with the row action first, although the before-run
    // block does its work earlier.
    Run run{nullptr, nullptr, ".OID", block([] { return Value(przyp_ozn()); }),
            // Each run of the call starts with no mark and nothing counted.
            block([] {
                memvar::assign("_oz_tow_gtu", Value(""));
                memvar::assign("nIleZm", Value(0));
                // The dialog gets the private variable itself by reference, so the mark it stores
                // there is what przyp_ozn later reads by name for each card.
                return Value(przed_ozn(memvar::get("_oz_tow_gtu")));
            }),
            block([] { return Value(po_ozn()); })};
    // Run keeps bare pointers to the titles, so both strings are named locals that outlast the
    // run_selection call; a temporary would leave the pointers dangling.
    const std::string window =
        text::_p("Przypisywanie oznaczen` grup towarowo-usl`usl`ugowych (GTU) towarom");
    const std::string title = text::_p("Przypisanie oznaczen` identyfikuja``cych dostawy towarom");
    run.window_title = window.c_str();
    run.run_title = title.c_str();
    return run_selection(run);
}

// Asks for the mark and, after a yes, locks the goods table. True means the mark is set and the
// lock is held; Esc, a no or a refused lock gives false.
bool przed_ozn(Value& oz_tow_gtu) {
    const Value old_set = term::k_set_zestaw(Value(38));
    const std::vector<std::string> options = option_texts();
    Value list = Value::array();
    for (const std::string& o : options) list.arr().push_back(Value(o));
    bool result = false;
    {
        const int top = 6, left = 3;
        tk::WindowGuard window(tk::_rozwin(
            -2, top, left, top + 11, 79 - left,
            "Oznaczenie identyfikuja`ce dostawe` towaru lub usl`ugi (JPK_V7)", Value(38)));
        term::devpos(top + 2, left + 2);
        term::devout("Oznaczenie:");
        term::devpos(top + 4, left + 1);
        term::devout(std::string(static_cast<size_t>(79 - 2 * left - 1), '\xC4'),
                     term::k_bold(Value(0), Value(38)));
        // The dialog opens on the mark of the current card: with "03" stored, options[3] matches
        // and the position becomes 4. An empty or unlisted mark leaves position 1. The search
        // starts at index 1 because the no-mark entry has no number to compare.
        const std::string current = db::field_text(stan_mag(), "oz_tow_gtu");
        int pos = 1;
        for (size_t i = 1; i < options.size(); ++i)
            if (options[i].substr(1, 2) == current) {
                pos = static_cast<int>(i) + 1;
                break;
            }
        wys_op_gtu(pos);
        tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                     tk::unichr(27) + tk::unichr(26) +
                     "SPACE-Zmiana,Ctrl_W/Enter-Wyjs`cie z zapisem,Esc-Wyjs`cie");
        Value choice(pos);
        int field = 1;
        for (;;) {
            // Asked before the picker is called, since on a display pass the last key is still an
            // earlier one. Without this check, an Enter pressed before the dialog opened could
            // close it at once.
            const bool drawn_only = tk::pikedycja();  // a display pass reads no key
            tk::wybor_op(top + 2 + field, left + 2, choice, list);
            // Redrawn after every pass of the picker, so the description keeps up with the choice.
            wys_op_gtu(static_cast<int>(choice.as_num(1)));
            // Enter leaves with the question, as the key help says, like Ctrl+W.
            if (!drawn_only && term::lastkey() == term::K_ENTER) {
                tk::pikedycja(true);  // the next screen starts with its display pass
                break;
            }
            if (tk::inc_opcje(field, 1, 3)) break;
        }
        // The Esc test has to come before the question: it looks at the key that ended the loop,
        // and after Esc nothing is asked or locked.
        if (term::lastkey() != term::K_ESC &&
            tk::decyzja(true, Value("Zapisac` oznaczenie dostawy wybranym towarom?"))) {
            const int chosen = static_cast<int>(choice.as_num(1));
            // Position 1 stores an empty string, because cutting its text would give "Br". For
            // position 4 the text begins " 03:" and the cut gives "03".
            oz_tow_gtu = Value(chosen == 1 ? std::string()
                                           : options[static_cast<size_t>(chosen - 1)].substr(1, 2));
            // The lock call names no table and works on the selected area, so the goods area is
            // selected just for this block.
            db::AreaGuard g(stan_mag().number());
            result = db::_file_lock();
        }
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    return result;
}

// Runs once for each chosen card, on the current record, with the table lock taken by przed_ozn
// already held.
bool przyp_ozn() {
    db::put_field(stan_mag(), "oz_tow_gtu", memvar::value("_oz_tow_gtu"));
    // A changed card, marked for the suite's other modules.
    db::put_field(stan_mag(), "imp_status", Value(db::get_import(false)));
    db::put_field(stan_mag(), "stat_kwar", Value(""));
    // Counts every card written, including one that already carried the same mark, as the old
    // value is not compared.
    memvar::assign("nIleZm", Value(memvar::num("nIleZm") + 1));
    return true;
}

// The lock is given up before the message appears, so the table is not held while the operator
// reads it. The count is shown even when it is 0.
bool po_ozn() {
    release_table(stan_mag());
    tk::kom3(Value::array({Value("Oznaczenie identyfikuja`ce dostawe` zostal`o zmienione."),
                           Value("Liczba towaro`w, kto`rym zmieniono oznaczenie: " +
                                 ltrim(str(memvar::num("nIleZm"))))}));
    return true;
}

}  // namespace goods::bulk
