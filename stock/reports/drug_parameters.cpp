// The drug-turnover report's parameter screen (PAR_DOD, the generator's option "Par. wykon.")
// and its checks (OK_DANE). The screen edits working copies of the sixteen parameters and
// writes them back only when the operator leaves with Ctrl+W and the checks pass; Esc leaves
// every parameter as it was.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/drug_turnover.h"
#include "stock/reports/reports.h"

using namespace platform;

namespace stock::drug {

namespace {

// Blank is judged by the value's own type: an empty date, a text of spaces alone, or nil. A number
// therefore passes as filled in, even 0.
bool blank(const Value& v) {
    if (v.is_date()) return v.date().empty();
    if (v.is_char()) return alltrim(v.str()).empty();
    return v.is_nil();
}

// A value that is not text is replaced by n blanks, so the field edited on the screen has a text
// of known width from the start.
Value padded(const Value& v, size_t n) {
    return Value(padr(v.is_char() ? v.str() : "", n));
}

}  // namespace

// The first failed check shows its message and ends the test, so the operator meets one fault at a
// time. Both par_dod, on leaving the screen, and f_przed_wyk, before a run, rely on it. Positions
// 13 to 15 (the folder and the two description choices) are not tested here.
bool ok_dane(const Params& p) {
    auto fail = [](Value lines, int n) {
        tk::kom3(lines, 0, 0, n);
        return false;
    };
    if (blank(p[0])) return fail(Value("Nie wybrano x`adnego numeru kontrahenta !"), 3);
    if (blank(p[1])) return fail(Value("Nie wybrano x`dnego symbolu dokumentu !"), 3);
    // Positions 2 to 7 hold the three periods as start and end pairs: 2 and 3, 4 and 5, 6 and 7.
    // They are tested for blanks first, because the comparisons below need all six dates.
    for (size_t i = 2; i < 8; ++i)
        if (blank(p[i]))
            return fail(Value("Pola dat definiuja`cych okresy powinny byc` wypel`nione !"), 3);
    const char* names[] = {"I", "II", "III"};
    // For m = 1 this compares p[5] with p[4], the second period. Equal dates pass, so a period may
    // be a single day.
    for (size_t m = 0; m < 3; ++m)
        if (p[3 + 2 * m].date() < p[2 + 2 * m].date())
            return fail(Value::array({Value(std::string("Okres (miesia`c) ") + names[m]),
                                      Value("Data kon`cowa wczes`niejsza od daty pocza`tkowej !")}),
                        4);
    // Neighbouring periods must come in order, but a gap between them is accepted, and so is a
    // period starting on the day the one before it ends.
    if (p[3].date() > p[4].date())
        return fail(Value::array({Value("Data kon`cowa pierwszego okresu po`x`niejsza"),
                                  Value("od daty pocza`tkowej drugiego okresu !")}),
                    4);
    if (p[5].date() > p[6].date())
        return fail(Value::array({Value("Data kon`cowa drugiego okresu po`x`niejsza"),
                                  Value("od daty pocza`tkowej trzeciego okresu !")}),
                    4);
    const char* fields[] = {"Odbiorca/podmiot symbol", "Symbol sprawozdania", "Data sprawozdania",
                            "Numer okresu", "Numer komo`rki organizacyjnej"};
    // fields runs parallel to positions 8 to 12, hence the index i - 8. A caption added here needs
    // its parameter in the same place.
    for (size_t i = 8; i < 13; ++i)
        if (blank(p[i]))
            return fail(Value(std::string("Niewypel`nione pole: \"") + fields[i - 8] + "\"!"), 3);
    return true;
}

// False means that one of the two choice lists could not be built. Leaving with Esc still gives
// true, with p unchanged, so the caller cannot tell a confirmed screen from a cancelled one by the
// result.
bool par_dod(Params& p) {
    Params w = p;
    w[8] = padded(p[8], 9);
    w[9] = padded(p[9], 10);
    w[11] = padded(p[11], 2);
    w[12] = padded(p[12], 3);
    // The folder is edited in a text of 256 characters, of which the "@S50" picture below shows 50
    // columns at a time. The padding is trimmed off again on confirmation.
    w[13] = padded(p[13], 256);
    // The two choices are 1-based positions in the text lists below, so a value that is not yet a
    // number starts at the first text.
    for (size_t i : {14, 15})
        if (!w[i].is_num()) w[i] = Value(1);
    tk::ColourSetGuard colours{Value(38)};
    term::clear_keyboard();
    // Both lists are gathered before the window is opened, so a failure returns with nothing of
    // the screen drawn.
    std::vector<std::string> numbers, symbols, texts;
    if (!daj_nr_knt(numbers)) return false;
    if (!daj_tab_dok(symbols, texts)) return false;
    auto list = [](const std::vector<std::string>& v) {
        Array a;
        for (const std::string& s : v) a.push_back(Value(s));
        return Value::array(std::move(a));
    };
    const Value number_list = list(numbers), symbol_list = list(symbols), text_list = list(texts);
    bool confirmed = false;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 15, 75, " Parametry generowania raportu", Value(38)));
        constexpr int top = 2;
        Value lens = Value::array(0);
        struct Label {
            const char* text;
            int row, col;
        };
        // The "do: " label of a period stands 13 columns after the end of its "od: " label.
        const std::vector<Label> labels = {
            {"Wybo`r kontrahento`w (wg pola NUMER): ", 2, 5},
            {"Wybo`r dokumento`w branych pod uwage` przy obl. obroto`w:", 3, 5},
            {"I okres (miesia`c) - od: ", 5, 5},
            {"II okres (miesia`c) - od: ", 6, 5},
            {"III okres (miesia`c) - od: ", 7, 5},
            {"Odbiorca/podmiot symbol: ", 8, 5},
            {"Sprawozdanie symbol: ", 8, 43},
            {"Data sprawozdania: ", 9, 5},
            {"Nr okresu: ", 9, 37},
            {"Nr komo`rki org.: ", 9, 53},
            {"Katalog docelowy: ", 10, 5},
            {"Zapamie`tywanie opisu towaru: ", 11, 5},
            {"Odtwarzanie zapamie`tanego opisu towaru: ", 12, 5}};
        // end[i] is the column just after label i, worked out from the length that _len puts into
        // lens at i + 1. A label at column 5 with a recorded length of 24 ends at 29, and its "do:
        // " label then stands at 42.
        std::vector<int> end(labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            term::devpos(top + labels[i].row, labels[i].col);
            term::devout(tk::_len(labels[i].text, static_cast<int>(i + 1), lens));
            end[i] = labels[i].col + static_cast<int>(lens.at(i + 1).as_num());
        }
        struct Pos {
            int row, col;
        };
        // pos[i] is the screen place of parameter i, in the same order as w. The loop below counts
        // fields from 1, so field opcja uses pos[opcja - 1] and w[opcja - 1].
        std::vector<Pos> pos(16);
        pos[0] = {top + 2, end[0]};
        pos[1] = {top + 4, 8};
        for (int m = 0; m < 3; ++m) {
            const int row = top + 5 + m;
            const int do_col = end[static_cast<size_t>(2 + m)] + 13;
            term::devpos(row, do_col);
            // A separate length array keeps the entries of the main labels in lens untouched.
            Value l2 = Value::array(0);
            term::devout(tk::_len("do: ", 1, l2));
            pos[static_cast<size_t>(2 + 2 * m)] = {row, end[static_cast<size_t>(2 + m)]};
            pos[static_cast<size_t>(3 + 2 * m)] = {row,
                                                   do_col + static_cast<int>(l2.at(1).as_num())};
        }
        pos[8] = {top + 8, end[5]};
        pos[9] = {top + 8, end[6]};
        pos[10] = {top + 9, end[7]};
        pos[11] = {top + 9, end[8]};
        pos[12] = {top + 9, end[9]};
        pos[13] = {top + 10, end[10]};
        pos[14] = {top + 11, end[11]};
        pos[15] = {top + 12, end[12]};
        tk::StatlineGuard help("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                               tk::unichr(27) + tk::unichr(26) +
                               "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        // The block holds w by reference and looks at w[13] when it is called, so it tests the
        // folder as it stands then. It must not outlive this function.
        const Value folder_check = reports::column_block(
            [&w] { return Value(fs::sprawdz_kat(fs::map_path(alltrim(w[13].as_str())))); });
        // The order of the texts is their meaning: description_steps stores nothing for 1, asks
        // for 2 and stores without asking for 3. In the next list 1 opens the editor and 2 skips
        // it for a complete description.
        const Value zap_texts =
            Value::array({Value(" Nie zapamie`tywac` "), Value(" Po zapytaniu     "),
                          Value(" Automatycznie    ")});
        const Value odt_texts = Value::array({Value(" Z edycja`   "), Value(" Bez edycji ")});
        int opcja = 1;
        for (;;) {
            const Pos& at = pos[static_cast<size_t>(opcja - 1)];
            Value& v = w[static_cast<size_t>(opcja - 1)];
            switch (opcja) {
                case 1:
                    tk::zazn_op(at.row, at.col, v, number_list);
                    break;
                case 2:
                    tk::zazn_op(at.row, at.col, v, symbol_list, text_list);
                    break;
                case 9:
                    tk::read_par(at.row, at.col, v, Value(std::string(9, 'X')));
                    break;
                case 10:
                    tk::read_par(at.row, at.col, v, Value(std::string(6, 'X')));
                    break;
                case 12:
                    tk::read_par(at.row, at.col, v, Value("XX"));
                    break;
                case 13:
                    tk::read_par(at.row, at.col, v, Value("999"));
                    break;
                case 14:
                    tk::read_par(at.row, at.col, v, Value("@S50"), folder_check);
                    break;
                case 15:
                    tk::wybor_op(at.row, at.col, v, zap_texts);
                    break;
                case 16:
                    tk::wybor_op(at.row, at.col, v, odt_texts);
                    break;
                default:
                    // The remaining fields are all dates: 3 to 8 are the period bounds and 11 is
                    // the report date.
                    tk::read_par(at.row, at.col, v, Value("@D"));
                    break;
            }
            if (!tk::inc_opcje(opcja, 16, 3)) continue;
            if (term::lastkey() == term::K_ESC) break;
            // The working copy is checked, not p. When the check fails the loop goes on with the
            // operator's entries still in place.
            if (ok_dane(w)) {
                confirmed = true;
                break;
            }
        }
    }
    if (confirmed) {
        // The stored folder ends in exactly the backslash it had or gets one: "C:\RAP" becomes
        // "C:\RAP\", while "C:\RAP\" stays as it is. A blank folder becomes a lone backslash.
        std::string folder = alltrim(w[13].as_str());
        if (folder.empty() || folder.back() != '\\') folder += "\\";
        w[13] = Value(folder);
        p = w;
    }
    return true;
}

}  // namespace stock::drug
