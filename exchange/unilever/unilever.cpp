// The Unilever exporter's parameter file (see unilever.h): its reader (CZYT_PLIK), its
// parameter window (DAJ_PAR) and the settings screen (PAR_UNILEVER) that writes it.
#include "exchange/unilever/unilever.h"

#include <algorithm>
#include <vector>

#include "documents/doc_kinds.h"
#include "exchange/run_tables.h"
#include "exchange/settings_form.h"
#include "goods/groups/groups.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::unilever {

// A relative name, so the file is looked for from the current folder; reader and writer both pass
// it through map_path before opening it.
std::string par_file() {
    return "UNILEVER\\UNILEVER.PAR";
}

namespace {

// The most choices a list of the file may hold, and the longest wholesaler's code.
constexpr size_t kMostChoices = 9999;
// Must agree with the 10 characters daj_par cuts and pads the code to, or the reader would refuse
// what the window stored.
constexpr size_t kCodeWidth = 10;

// The cast keeps letters above 127 from counting as negative numbers, which would make them look
// smaller than 32.
bool has_control(const std::string& t) {
    return std::any_of(t.begin(), t.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || u == 127;
    });
}

// Why a list line (a `lead` character and a choice of `width - 1` characters, per choice; a
// group holds no bar) is no list the screen's choosers write: "" when it is one.
std::string list_fault(const std::string& t, char lead, size_t width) {
    if (has_control(t)) return ": znak steruja`cy";
    // An empty text passes as a list of no choices. With width 6, "|AAAAA|BBBBB" is two choices of
    // 12 characters in all, while "|AAAAA|BB|BB" fails because a bar comes before the second
    // choice ends. For a blank lead that test is left out, since a kind may itself hold blanks.
    // find() gives the largest size_t when there is no further lead, so the last choice passes.
    bool form = t.size() % width == 0;
    for (size_t i = 0; form && i < t.size(); i += width)
        form = t[i] == lead && (lead == ' ' || t.find(lead, i + 1) >= i + width);
    if (!form) return " nie ma postaci zapisywanej przez program";
    if (t.size() / width > kMostChoices)
        return " dl`ux`sza nix` " + std::to_string(kMostChoices) + " pozycji";
    // Sorted copies bring equal choices side by side for adjacent_find; the list itself keeps its
    // order.
    std::vector<std::string> seen;
    for (size_t i = 0; i < t.size(); i += width) seen.push_back(t.substr(i + 1, width - 1));
    std::sort(seen.begin(), seen.end());
    const auto twice = std::adjacent_find(seen.begin(), seen.end());
    if (twice != seen.end()) return ": \"" + *twice + "\" powto`rzone";
    return {};
}

}  // namespace

// Values stand on the even lines, each under a heading that is not checked. A missing file is no
// error and leaves the defaults. False means that the file was empty or that at least one value
// was refused; p is still usable then, with the default in each refused place.
bool czyt_plik(Params& p) {
    p = Params{};
    if (!fs::file(par_file())) return true;
    std::vector<std::string> lines = fs::file2array(fs::map_path(par_file()));
    if (lines.empty()) {
        tk::kom3(Value("Brak danych w pliku UNILEVER\\UNILEVER.PAR !"), 0, 0, 3);
        return false;
    }
    // A short file reads as though its missing lines were empty.
    auto line = [&](size_t n) { return n <= lines.size() ? lines[n - 1] : std::string(); };
    // Cleared by any refusal, while reading goes on, so that one pass tells the operator about
    // every bad line.
    bool sound = true;
    // A value of no form the program writes is said with its line and keeps its default.
    auto refuse = [&](size_t n, const std::string& what) {
        sound = false;
        tk::kom3(Value::array({Value("Plik UNILEVER\\UNILEVER.PAR, linia " + std::to_string(n) +
                                     ":"),
                               Value(what + "."), Value("Nie przyje`to wartos`ci z pliku.")}),
                 0, 0, 3);
    };
    auto list = [&](size_t n, const char* what, char lead, size_t width, std::string& out) {
        const std::string t = line(n);
        if (const std::string why = list_fault(t, lead, width); !why.empty())
            refuse(n, what + why);
        else
            out = t;
    };
    auto text = [&](size_t n, const char* what, size_t width, std::string& out) {
        const std::string t = line(n);
        // Trailing blanks do not count towards the length, as the program writes the code padded,
        // but an accepted text is stored with them.
        if (has_control(t))
            refuse(n, std::string(what) + ": znak steruja`cy");
        else if (rtrim(t).size() > width)
            refuse(n, std::string(what) + " dl`ux`szy nix` " + std::to_string(width) + " znako`w");
        else
            out = t;
    };
    // The width counts the lead: a group is a bar and 5 characters, a document kind a blank and 3.
    list(2, "lista grup", '|', 6, p.grupy);
    list(4, "lista dokumento`w", ' ', 4, p.doki);
    text(6, "kod przedsie`biorstwa", 4, p.przeds);
    text(8, "kod zakl`adu", 1, p.zaklad);
    // A choice of the file is one of its numbers, or empty for the default; anything else is
    // said with its line and the default taken in its place.
    auto choice = [&](size_t n, const char* what, int highest, double& out) {
        const std::string t = alltrim(line(n));
        double x = 0;
        if (t.empty()) return;
        // The range is tested before the cast, so a huge number never reaches the conversion to
        // int, where it would not fit. "2" is taken; "2.5" is in range but differs from its whole
        // part 2 and is refused.
        if (parse_plain_decimal(t, x) && x >= 1 && x <= highest && x == static_cast<int>(x)) {
            out = x;
            return;
        }
        sound = false;
        // out still holds the default here, which is the value the message says was taken.
        tk::kom3(Value::array({Value("Plik UNILEVER\\UNILEVER.PAR, linia " + std::to_string(n) +
                                     ": " + what + " \"" + t + "\""),
                               Value("nie jest liczba` od 1 do " + std::to_string(highest) +
                                     "; przyje`to " + alltrim(str(out, 1, 0)) + ".")}),
                 0, 0, 3);
    };
    choice(10, "cena sprzedax`y", 3, p.cena_sp);
    // The line counts are tested because a missing line reads as empty: here that would turn the
    // default into false, and for the code below it would store an empty text. What is there must
    // be "Tak" in any case of letters; everything else means no.
    if (lines.size() >= 12) p.wszystkie = upper_ascii(line(12)) == "TAK";
    if (lines.size() >= 14) choice(14, "znacznik NIP z kreskami", 2, p.plnip);
    if (lines.size() >= 16) text(16, "kod hurtownika", kCodeWidth, p.id_oddzial);
    return sound;
}

// Sixteen lines, a heading and a value in turn. Their order is the line numbering czyt_plik relies
// on (groups on 2, price on 10, code on 16), so a new value belongs at the end, with its own line
// count test in the reader.
bool write_par_file(const Params& p) {
    return fs::array2file(
        fs::map_path(par_file()),
        std::vector<std::string>{"[Grupy]", p.grupy, "[Dokumenty]", p.doki, "[Przedsiebiorstwo]",
                                 p.przeds, "[Zaklad]", p.zaklad, "[Cena sprzedazy]",
                                 alltrim(str(p.cena_sp, 10, 0)), "[Wszystkie towary]",
                                 p.wszystkie ? "Tak" : "Nie", "[NIP z kreskami]",
                                 alltrim(str(p.plnip, 1, 0)), "[Kod hurtownika]", p.id_oddzial});
}

bool daj_par(Params& p) {
    // The window works on copies, so Esc leaves p as it was. Values outside the choices are
    // brought into them first: a price number other than 1 to 3 becomes 1, and any plnip but 2
    // becomes 1.
    Value cena(p.cena_sp >= 1 && p.cena_sp <= 3 ? p.cena_sp : 1), wszystkie(p.wszystkie),
        plnip(p.plnip == 2 ? 2.0 : 1.0), kod(padr(left(p.id_oddzial, 10), 10));
    bool esc;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 3, 8, 77, " Parametry eksportu do Unilevera", Value(38)));
        const char* labels[4] = {"Numer eksportowanej ceny sprzedax`y z magazynu:",
                                 "Eksport wszystkich towaro`w gdy brak wyro`x`niko`w:",
                                 "Sposo`b wydruku NIP:", "Kod hurtownika wg UNILEVERa:"};
        int cols[4];
        // Labels go on rows 4 to 7. Each field starts right after its label as shown, so the width
        // is measured on the text _p has converted.
        for (int i = 0; i < 4; ++i) {
            const std::string l = text::_p(labels[i]);
            term::devpos(4 + i, 5);
            term::devout(l);
            cols[i] = 5 + tk::shown_width(l);
        }
        tk::statline(std::string(
            "F2-Lista,\x18\x19-Wybo`r pozycji,\x1b\x1aSPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie"));
        int opcja = 1;
        for (;;) {
            const int row = 3 + opcja, col = cols[opcja - 1];
            // A choice from a list is its position from 1, so the stored price number is the
            // chosen entry and plnip 2 means without dashes.
            switch (opcja) {
                case 1:
                    tk::wybor_op(row, col, cena,
                                 Value::array({Value(" 1 "), Value(" 2 "), Value(" 3 ")}));
                    break;
                case 2:
                    tk::wybor_op(row, col, wszystkie);
                    break;
                case 3:
                    tk::wybor_op(row, col, plnip,
                                 Value::array({Value(" Z kreskami "), Value(" Bez kresek ")}));
                    break;
                default:
                    tk::read_par(row, col, kod, Value(std::string(10, 'X')));
                    break;
            }
            // This stands outside the switch, so its break ends the loop; the breaks above only
            // leave the switch.
            if (tk::inc_opcje(opcja, 4, 3)) break;
        }
        // Read before the window closes; any way out other than Esc accepts the values.
        esc = term::lastkey() == term::K_ESC;
        tk::statline(-1);
    }
    if (!esc) {
        p.cena_sp = cena.as_num();
        p.wszystkie = wszystkie.as_log(false);
        p.plnip = plnip.as_num();
        // Always 10 characters, cut or padded with blanks, which is why the reader measures the
        // code without them.
        p.id_oddzial = padr(left(kod.as_str(), 10), 10);
    }
    return !esc;
}

namespace {

// The branch's kinds of sales documents whose stock meaning is 3 or 4, chosen several at a
// time.
void choose_kinds(Params& p) {
    // Declared first so that it is destroyed last: the area guard below is undone before DOKUMENT
    // is closed, if it was opened here.
    RunTables own;
    if (!own.need("DOKUMENT")) return;
    db::WorkArea& d = *db::areas().find("DOKUMENT");
    db::AreaGuard g(d.number());
    // For a table that was open already, RunTables brings back only order and record, so the
    // filter is saved and set again by hand.
    const std::string filter = d.filter_text();
    // DOKUMENT holds the kinds of every enterprise and branch; only this branch's are offered.
    d.set_filter("przeds == \"" + suite::przeds() + "\" .AND. zaklad == \"" + suite::zaklad() +
                 "\" .AND. oper_kier == 's' .and. magazyn $ '3,4'");
    // Setting a filter does not move the record pointer; this goes to the first record the filter
    // lets through.
    d.go_top();
    memvar::PrivateScope scope;
    scope.declare("dok_string", Value(p.doki));
    const std::string marked = suite::daj_dokum(2, 45, p.doki, true);
    // The chooser marks kinds with bars, but the file keeps them with a leading blank: "|AAA|BBB"
    // becomes " AAA BBB", two choices of width 4 as list_fault expects. After Esc the earlier
    // choice stays.
    if (term::lastkey() != term::K_ESC) p.doki = strtran(marked, "|", " ");
    d.set_filter(filter);
}

// A menu row: the text in the program's letters, centred in 45 columns.
std::string centred(const std::string& s) {
    // Converted first, so that the centring counts the characters really shown.
    return padc(text::_p(s), 45);
}

}  // namespace

// False only when the screen could not start, because of blokada or for want of document kinds.
// Once the menu is up the result is true, whether the operator saved, left with Esc or the save
// failed.
bool par_unilever() {
    db::AreaGuard selected(db::areas().current_area());
    const Value colour = term::k_set_zestaw(Value(38));
    // Restores the colours on each return below. The objects declared later are destroyed earlier,
    // so the windows and the saved screen are dealt with first.
    struct Colour {
        Value c;
        ~Colour() { term::k_set_zestaw(c); }
    } restore_colour{colour};
    if (suite::blokada(1)) return false;
    Params p;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!documents::czy_sa_doki()) return false;
        // The result is not needed: the reader has shown its messages and left a default in each
        // refused place, so the screen can go on.
        czyt_plik(p);
        // Document kinds belong to one enterprise and branch, so the lists of another are emptied.
        // przeds and zaklad keep the file's values on purpose: the save step compares them again
        // to ask for confirmation.
        if (p.przeds != suite::przeds() || p.zaklad != suite::zaklad()) {
            tk::kom3(
                Value::array(
                    {Value("Uwaga. Zmiana zakl`adu eksportu !"),
                     Value("Parametry eksportu zostana` ustawione na wartos`c` pocza`tkowa`")}),
                0, 0, 3);
            p.grupy.clear();
            p.doki.clear();
        }
    }
    const std::string screen = term::savescreen(0, 0, 24, 79);
    // Declared before the main window, so the window closes first and the saved picture is put
    // back over what remains.
    struct Screen {
        std::string s;
        ~Screen() {
            term::restscreen(0, 0, 24, 79, s);
            term::clear_keyboard();
        }
    } restore_screen{screen};
    tk::WindowGuard win(tk::_rozwin(
        2, 0, 0, 22, 79, padr(text::_p("Parametry eksportu danych do UNILEVER"), 69), Value(32)));
    tk::daj_wzorzec(Value(), Value(""));
    // Nine rows, of which 1, 3, 5 and 9 can be chosen; the blank rows and the rule only space
    // them. The selectable flags and the numbers tested in the loop go by these positions, so all
    // three change together.
    const std::vector<std::string> rows = {centred("Grupy towarowe zawieraja`ce towary UNILEVER "),
                                           std::string(45, ' '),
                                           centred(" Rodzaj obrotu (dokumenty) "),
                                           std::string(45, ' '),
                                           centred(" Parametry "),
                                           std::string(45, ' '),
                                           std::string(45, static_cast<char>(0xC4)),
                                           std::string(45, ' '),
                                           centred("Zapis danych do pliku")};
    // Each finished step moves the cursor to the next one: 1, 3, 5, then 9 to save.
    int current = 1;
    for (;;) {
        const int chosen =
            options_menu(rows, current, "Wprowadzanie parametro`w",
                         {true, false, true, false, true, false, false, false, true});
        if (chosen == 0) return true;
        if (chosen == 1) {
            goods::viewgroups("wybor", true, nullptr, false, &p.grupy);
            current = 3;
        } else if (chosen == 3) {
            choose_kinds(p);
            current = 5;
        } else if (chosen == 5) {
            // The result can be ignored, as Esc leaves p unchanged.
            daj_par(p);
            current = 9;
        } else {
            // Nothing is saved without at least one kind and one group; the cursor is put on the
            // row where the missing list is chosen.
            if (p.doki.empty()) {
                tk::kom3(Value("Nie wybrano x`adnych dokumento`w !"), 0, 0, 3);
                current = 3;
                continue;
            }
            if (p.grupy.empty()) {
                tk::kom3(Value("Nie wybrano x`adnych grup !"), 0, 0, 3);
                current = 1;
                continue;
            }
            // Asked only when the file was made for another enterprise or branch. A refusal
            // returns to the menu with the choices kept and nothing written.
            if ((p.przeds != suite::przeds() || p.zaklad != suite::zaklad()) &&
                !tk::decyzja(
                    false, Value("Na pewno chcesz zapisac` parametry?"), 0, 0,
                    Value::array(
                        {Value("Zapisanie pliku spowoduje, x`e eksport nasta`pi z innego"),
                         Value("zakl`adu nix` pierwotnie zapisany w pliku konfiguracyjnym !")})))
                continue;
            if (!fs::isdir("UNILEVER")) fs::makedir("UNILEVER");
            // Looking for the folder again covers both cases, one that was there before and one
            // just made, without relying on the result of makedir.
            if (!fs::isdir("UNILEVER")) {
                tk::kom3(Value("Brak katalogu: UNILEVER !"), 0, 0, 3);
                return true;
            }
            // Set only after the confirmation. Set earlier, the comparison above would find no
            // difference and the question would not be asked.
            p.przeds = suite::przeds();
            p.zaklad = suite::zaklad();
            tk::kom3(Value(write_par_file(p) ? "Plik z parametrami zostal` zapisany !"
                                             : "Plik z parametrami nie zostal` zapisany !"),
                     0, 0, 3);
            return true;
        }
    }
}

namespace {

// The constructor of this static object registers the function while the program starts, so
// PAR_UNILEVER can be called by name from expressions; its arguments are ignored.
const expr::Registrar reg_par_unilever("PAR_UNILEVER",
                                       [](expr::Args&) { return Value(par_unilever()); });

}  // namespace

}  // namespace exchange::unilever
