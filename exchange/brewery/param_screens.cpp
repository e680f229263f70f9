// The brewery exchange's parameter menu (KP_PARAM) and its screens: the exchange location
// (PAR_FTPKAT), the branches taking part (PAR_KP_ODDZ), the goods groups (GRUPY_SEL), the
// document kinds (KP_DOKI) and the additional-data mappings (PAR_KP_DOD). Every screen edits the
// settings sets in memory; only the menu's save item writes them (ZAP_PARAM).
#include <algorithm>
#include <string>
#include <vector>

#include "exchange/adddata_lists.h"
#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "goods/groups/groups.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

namespace {

// Shared by the two field-by-field screens, par_ftpkat and par_kp_dod. The arrows come from
// tk::unichr, so the line has to be built at run time and cannot be a plain literal.
std::string key_help() {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + tk::unichr(27) +
           tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

// The colour set 38 for the time of a screen.
struct Colour38 {
    // The call that sets the new set hands back the one in force before, and the destructor puts
    // that one back. The screens declare this object ahead of their window, so the window is
    // closed before the colours change back.
    Value previous = term::k_set_zestaw(Value(38));
    ~Colour38() { term::k_set_zestaw(previous); }
};

// What a screen's leaving says from the question level 3 on: the values taken, or dropped.
void outcome(bool kept) {
    // At question level 2 or lower the screen closes without a word. The message reports the
    // values held in memory, not the parameter file.
    if (memvar::num("p_query") > 2)
        tk::kom3(Value(kept ? "Parametry sa` zapamie`tane !" : "Parametry nie sa` zapamie`tane !"),
                 0, 0, 3);
}

// Every setting of the two sets as one text, to tell whether the menu's screens changed any.
std::string settings_state() {
    // Each setting becomes its name, a separator, a type letter, the value and an end mark. The
    // letter keeps number 1 ("N1") apart from text "1" ("C1"), and 17 significant digits tell
    // apart any two different doubles. kp_param compares two such texts, so both must be built in
    // this same form.
    std::string s;
    for (const char* mask : {"kp_*", "kz_*"})
        memvar::for_each_public(mask, [&s](const std::string& name, Value& v) {
            s += name + '\x01';
            if (v.is_num())
                s += 'N' + printf_number(v.num(), 'g', 17);
            else if (v.is_log())
                s += v.as_log(false) ? "LT" : "LF";
            else
                s += 'C' + v.as_str();
            s += '\x02';
        });
    return s;
}

Value array_of(const std::vector<std::string>& v) {
    Array a;
    for (const std::string& s : v) a.emplace_back(s);
    return Value::array(a);
}

}  // namespace

// The nine references are the live settings. The fields edit padded local copies, and the
// references are written at the end, in one go, when the screen is left by a key other than Esc.
// The result is true when they were written.
bool par_ftpkat(Value& e_na_ftp, Value& e_ftp_adr, Value& e_ftp_log, Value& e_ftp_pas,
                Value& e_fcat, Value& e_ftp_port, Value& e_ftp_tim, Value& e_ftp_ssl,
                Value& e_ft_pass) {
    Colour38 colour;
    // Padding gives each text field its full editing length: 60 for address, login and password,
    // 120 for the folder. The blanks are trimmed off again before the values are taken, so they do
    // not reach the settings.
    Value na_ftp(e_na_ftp.as_log(false)), adr(padr(alltrim(e_ftp_adr.as_str()), 60)),
        log(padr(alltrim(e_ftp_log.as_str()), 60)), pas(padr(alltrim(e_ftp_pas.as_str()), 60)),
        fcat(padr(alltrim(e_fcat.as_str()), 120)), port(e_ftp_port.as_num(), 5, 0),
        tim(e_ftp_tim.as_num(), 6, 0), ssl(e_ftp_ssl.as_log(false)), pass(e_ft_pass.as_log(false));
    tk::WindowGuard win(tk::_rozwin(-2, 2, 1, 13, 78,
                                    "Parametry lokalizacji wymiany danych Vorna - KP", Value(38)));
    const char* labels[9] = {
        "Punkt wymiany:",  "Adres serwera FTP:", "Login do FTPa:", "Hasl`o doste`pu do FTPa:",
        "Port:",           "Timeout:",           "SSL/TLS:",       "Tryb pasywny:",
        "Katalog roboczy:"};
    // tk::_len records a length for each label in this array while it prepares the text. Each
    // field then starts at column 5 plus its own label's length, so a changed caption moves its
    // field along with it.
    Value were = Value::array();
    int cols[9];
    for (int i = 0; i < 9; ++i) {
        term::devpos(4 + i, 5);
        term::devout(tk::_len(labels[i], i + 1, were));
        cols[i] = 5 + static_cast<int>(were.arr()[static_cast<size_t>(i)].num());
    }
    tk::statline(key_help());
    // Passing -1 in a destructor takes the hint line down on every way out of the function.
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    // Fields are numbered from 1 and sit on row 3 plus their number, matching the labels printed
    // from row 4: the port, field 5, is on row 8. A new field needs a label, a case and a higher
    // count in the tk::inc_opcje call.
    int opcja = 1;
    for (;;) {
        const int row = 3 + opcja;
        switch (opcja) {
            case 1:
                tk::wybor_op(row, cols[0], na_ftp,
                             Value::array({Value(" FTP     "), Value(" Katalog ")}));
                break;
            case 2: {
                // The block holds the variable by reference, so it tests what has just been typed.
                // An address of blanks alone is refused, but the test runs just when this field is
                // read, not when the screen is left from another one.
                Value check = term::make_block(
                    [&adr](std::span<Value>) { return Value(!alltrim(adr.str()).empty()); });
                tk::read_par(row, cols[1], adr, Value("@S50"), check);
                break;
            }
            case 3:
                tk::read_par(row, cols[2], log, Value(std::string(30, 'X')));
                break;
            case 4: {
                // When ok_haslo refuses the password, "continue" goes back to the outer loop past
                // tk::inc_opcje, so opcja stays 4 and the same field is read again. Esc passes
                // without the test because the whole screen is then dropped.
                const bool shown_only = tk::pikedycja();
                // The field holds as much as the settings keep (60), shown up to the frame.
                tk::get_secr1(row, cols[3], pas, 60, std::min(60, 77 - cols[3]));
                // The field is not left with a character the scramble cannot carry.
                if (!shown_only && term::lastkey() != term::K_ESC && !ok_haslo(pas.as_str()))
                    continue;
                break;
            }
            case 5: {
                // The transfer program takes no port outside 1 to 65535.
                Value check = term::make_block([&port](std::span<Value>) {
                    // The five-digit picture alone would let through 0 and 65536 to 99999. Both
                    // ends of the range are accepted: 1 and 65535 pass.
                    if (port.as_num() >= 1 && port.as_num() <= 65535) return Value(true);
                    tk::kom3(Value("Port musi byc` z zakresu 1 - 65535 !"), 0, 0, 3);
                    return Value(false);
                });
                tk::read_par(row, cols[4], port, Value("99999"), check);
                break;
            }
            case 6: {
                // A time-out of 0 would let a silent server hold every transfer for ever.
                Value check = term::make_block([&tim](std::span<Value>) {
                    if (tim.as_num() >= 1) return Value(true);
                    tk::kom3(Value("Timeout musi byc` wie`kszy od zera !"), 0, 0, 3);
                    return Value(false);
                });
                tk::read_par(row, cols[5], tim, Value("999999"), check);
                break;
            }
            case 7:
                tk::wybor_op(row, cols[6], ssl);
                break;
            case 8:
                tk::wybor_op(row, cols[7], pass);
                break;
            default: {
                // The picker key lives until the end of this case, so it serves the folder field
                // alone. Its 120 equals the length the folder was padded to; change the two
                // together.
                const tk::FolderPickerKey f2(120);
                Value check = term::make_block([&fcat](std::span<Value>) {
                    // The mapped path is tested first and the folder as typed second; when the
                    // first test fails, ok_kat_kp is not called.
                    const std::string f = alltrim(fcat.str());
                    return Value(fs::sprawdz_kat(fs::map_path(f)) && ok_kat_kp(f));
                });
                tk::read_par(row, cols[8], fcat, Value("@S52"), check);
                break;
            }
        }
        // tk::inc_opcje moves opcja to the next field to edit and returns true when the screen is
        // to be left.
        if (tk::inc_opcje(opcja, 9, 3)) break;
    }
    // Read before any message is shown, since a message may take a key of its own and change what
    // lastkey returns.
    const bool taken = term::lastkey() != term::K_ESC;
    std::string f = alltrim(fcat.str());
    // kp_daj_plik joins this folder directly with "*.*", so it must end in a backslash: without it
    // C:\KP would give C:\KP*.* and list the wrong folder. An empty folder stays empty. A folder
    // stored without the backslash gains one here, which settings_state then counts as a change
    // even if nothing was typed.
    if (!f.empty() && f.back() != '\\') f += "\\";
    const Value n_na_ftp(na_ftp.as_log(false)), n_adr(alltrim(adr.str())),
        n_log(alltrim(log.str())), n_pas(alltrim(pas.as_str())), n_fcat(f), n_port(port.as_num()),
        n_tim(tim.as_num()), n_ssl(ssl.as_log(false)), n_pass(pass.as_log(false));
    if (taken) {
        e_na_ftp = n_na_ftp;
        e_ftp_adr = n_adr;
        e_ftp_log = n_log;
        e_ftp_pas = n_pas;
        e_fcat = n_fcat;
        e_ftp_port = n_port;
        e_ftp_tim = n_tim;
        e_ftp_ssl = n_ssl;
        e_ft_pass = n_pass;
    }
    outcome(taken);
    return taken;
}

// The vector must hold 14 valid pointers in the order of the fields, z[0] for field 1 up to z[13]
// for field 14; neither the size nor the pointers are checked. As in par_ftpkat, the settings are
// written at the end and Esc leaves them alone.
bool par_kp_dod(std::vector<Value*> z) {
    Colour38 colour;
    const std::vector<std::string> goods = goods_data_list(), docs = document_data_list();
    // The fields: 1..6 goods data, 7 viewer, 8 files, 9 type flag, 10 days, 11..14 document data.
    const char* labels[14] = {"Pole kodu produktu u producenta: ",
                              "Pole wspo`l`cz. do wyliczania sztuk: ",
                              "Pole wspo`l`cz. do wyliczania litro`w: ",
                              "Pole z nazwa` kategorii: ",
                              "Pole z identyfikatorem kategorii: ",
                              "Pole z zawartos`cia` alkoholu: ",
                              "Przegla`danie pliko`w przed eksportem: ",
                              "Wybo`r pliko`w do przegla`dania: ",
                              "W numerze dokumento`w przesyl`ac` typ dokumentu: ",
                              "Liczba dni, za kto`re sporza`dzany jest raport biex`a`cy: ",
                              "Pole z numerem zamo`wienia KP: ",
                              "Pole z imieniem przedst. handl. KP: ",
                              "Pole z nazwiskiem przedst. handl. KP: ",
                              "Pole z id przedst. handl. KP: "};
    // Meant for the ten list fields: 1 to 6 take the goods list, 11 to 14 the document list.
    // Fields 7 to 10 have no list and do not ask for one.
    auto list_of = [&](int field) -> const std::vector<std::string>& {
        return field <= 6 ? goods : docs;
    };
    // Indexed by field number, so slot 0 is unused and field 14 needs a size of 15. The settings
    // vector is indexed from 0, hence the f - 1 beside it. definition_entry turns the stored
    // setting into its entry in the list, and definition_setting turns the position back on
    // leaving.
    std::vector<Value> pos(15);
    for (int f : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14})
        pos[static_cast<size_t>(f)] =
            Value(definition_entry(list_of(f), z[static_cast<size_t>(f - 1)]->as_str()));
    // A stored value outside 1 to 3 opens as the first choice: 0 or 7 becomes 1, and 1 is what
    // gets stored if the screen is then left by a key other than Esc.
    const double v = z[6]->as_num();
    Value viewer(v >= 1 && v <= 3 ? v : 1), files(z[7]->as_str()), typ(z[8]->as_log(false)),
        days(z[9]->as_num());
    tk::WindowGuard win(tk::_rozwin(
        -2, 2, 1, 18, 78, "Parametry importu/eksportu Vorna - Kompania Piwowarska", Value(38)));
    Value lens = Value::array();
    int cols[14];
    for (int i = 0; i < 14; ++i) {
        term::devpos(4 + i, 4);
        term::devout(tk::_len(labels[i], i + 1, lens));
        cols[i] = 4 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].num());
    }
    tk::statline(key_help());
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    // These codes and the texts below pair up by position, "POZ" with the sixth text. A kind added
    // or moved in one array must be added or moved in the other.
    const Value codes = Value::array(
        {Value("ODD"), Value("KAR"), Value("STA"), Value("KLI"), Value("NAG"), Value("POZ")});
    const Value texts = Value::array(
        {Value(" ODDZIALY - oddzial`y i magazyny  "), Value(" KARTOTEKA - asortyment          "),
         Value(" STANY - stany magazynowe        "), Value(" KLIENCI - klienci               "),
         Value(" NAGLOWKI - nagl`o`wki dokumento`w "),
         Value(" POZYCJE - pozycje dokumento`w    ")});
    int opcja = 1;
    for (;;) {
        const int row = 3 + opcja, col = cols[opcja - 1];
        if (opcja <= 6 || opcja >= 11) {
            // The entries shown end inside the window's frame (column 78), after the longest
            // label too; the entry chosen is stored by its position.
            std::vector<std::string> shown = list_of(opcja);
            // With the field at column 40 an entry keeps 38 characters. The lower bound of 1
            // matters because a negative difference cast to size_t would become a huge number and
            // nothing would be cut. The cut is made on a copy, as definition_setting needs the
            // whole entries later.
            const size_t room = static_cast<size_t>(std::max(1, 78 - col));
            for (std::string& e : shown)
                if (e.size() > room) e.resize(room);
            tk::wybor_op(row, col, pos[static_cast<size_t>(opcja)], array_of(shown));
        } else if (opcja == 7) {
            // The position chosen is the stored number itself: 1 no viewing, 2 after a question, 3
            // without one. Reordering these texts would change the meaning of settings already
            // saved.
            tk::wybor_op(row, col, viewer,
                         Value::array({Value(" Nie przegla`dac` "), Value(" Po zapytaniu   "),
                                       Value(" Bez pytania    ")}));
        } else if (opcja == 8) {
            tk::zazn_op(row, col, files, codes, texts);
        } else if (opcja == 9) {
            tk::wybor_op(row, col, typ);
        } else {
            // Zero days is accepted; just a negative number is refused.
            Value check =
                term::make_block([&days](std::span<Value>) { return Value(days.as_num() >= 0); });
            tk::read_par(row, col, days, Value("999"), check);
        }
        if (tk::inc_opcje(opcja, 14, 3)) break;
    }
    const bool taken = term::lastkey() != term::K_ESC;
    std::vector<Value> now(14);
    // Each position is turned back with the same list it was found in. The new values are gathered
    // whether or not the screen was left with Esc; the settings behind z change just below, when
    // they are taken.
    for (int f : {1, 2, 3, 4, 5, 6, 11, 12, 13, 14})
        now[static_cast<size_t>(f - 1)] = Value(
            definition_setting(list_of(f), static_cast<int>(pos[static_cast<size_t>(f)].as_num())));
    now[6] = Value(viewer.as_num());
    now[7] = Value(files.as_str());
    now[8] = Value(typ.as_log(false));
    now[9] = Value(days.as_num());
    if (taken)
        for (size_t i = 0; i < now.size(); ++i) *z[i] = now[i];
    outcome(taken);
    return taken;
}

// The branches are kept as codes each followed by "|", such as "01|03|". Enter stores the marks in
// e_oddzial; Esc, or a ZAKLAD table that does not open, leaves it as it was.
void par_kp_oddz(int wsp_x, int wsp_y, Value& e_oddzial) {
    // Noted before the table is opened, so the caller's area can be selected again both when the
    // open fails and when the screen ends.
    const int area = db::areas().current_area();
    if (!db::_open_set("ZAKLAD", "S")) {
        db::areas().select_area(area);
        return;
    }
    struct Close {
        int area;
        ~Close() {
            db::_close_set("ZAKLAD");
            db::areas().select_area(area);
        }
    } close{area};
    db::WorkArea& z = *db::areas().find("zaklad");
    std::vector<std::string> texts, codes;
    // The branches of the current enterprise: the exchange is the enterprise's, and a branch
    // code of another enterprise would name this enterprise's branch of the same code again.
    for (z.go_top(); !z.eof(); z.skip()) {
        if (db::field_text(z, "przeds") != suite::przeds()) continue;
        std::string t =
            alltrim(db::field_text(z, "skrot")) + ", " + alltrim(db::field_text(z, "nazwa"));
        // A longer text is cut to 52 characters plus three dots, which makes 55, the width the
        // shorter ones are padded to. Texts and codes are filled in step, so one index serves
        // both.
        if (t.size() > 55) t = t.substr(0, 52) + "...";
        texts.push_back(padr(t, 55));
        codes.push_back(db::field_text(z, "zaklad"));
    }
    // Work goes on in a copy. A stored code that is not among the listed branches survives Ins and
    // Enter, but both minus and plus clear the whole text and so drop it.
    std::string marks = e_oddzial.as_str();
    const std::string bar(1, static_cast<char>(0xB3));
    // The search relies on all codes having one width, as "1|" would also be found inside "01|".
    // That is why the codes are kept as the field gives them, without trimming.
    auto line = [&](size_t i) {
        const bool on = marks.find(codes[i] + "|") != std::string::npos;
        return (on ? " " + tk::kody_ramek("*") + " " : std::string("   ")) + bar + " " + texts[i];
    };
    const int n = static_cast<int>(codes.size());
    // The menu opens two rows below wsp_x unless it would pass row 21, and then above it if there
    // is room. With wsp_x 15, five branches reach 23, so the top becomes 15 - 1 - 5 - 2 = 7; ten
    // branches would give 2, too high, so row 4 is used. From kp_param, with wsp_x 4, the top is 6
    // for any number of branches.
    int top = wsp_x + 2;
    if (wsp_x + 1 + n + 2 > 21)
        top = wsp_x - 1 - n - 2 > 4 ? wsp_x - 1 - n - 2 : (wsp_x > 12 ? 4 : wsp_x + 2);
    int current = 1;
    // The horizontal line between the slashes stands for the minus key.
    tk::statline("+/" + std::string(1, static_cast<char>(0xC4)) + "/Ins-Oznacz/Anuluj wszystkie");
    struct Statline {
        ~Statline() { tk::statline(-1); }
    } statline;
    // The rows are rebuilt on each turn so that changed marks show. The extra keys make the menu
    // return on minus, plus and Ins, and the key is read straight after it to tell these from
    // Enter and Esc.
    for (;;) {
        std::vector<std::string> rows;
        for (size_t i = 0; i < codes.size(); ++i) rows.push_back(line(i));
        tk::MenuOptions o;
        o.top = top;
        o.left = wsp_y;
        o.current = current;
        o.title = "Wybierz elementy";
        o.extra_keys = {'-', '+', term::K_INS};
        const int chosen = tk::menu(rows, o);
        const int key = term::lastkey();
        if (key == term::K_ESC) return;
        if (key == '-') {
            marks.clear();
            current = 1;
        } else if (key == '+') {
            marks.clear();
            for (const std::string& c : codes) marks += c + "|";
            current = n;
        } else if (key == term::K_INS && chosen > 0) {
            const std::string code = codes[static_cast<size_t>(chosen - 1)] + "|";
            if (marks.find(code) != std::string::npos) {
                // Every occurrence is removed, or a code stored twice would still show as marked:
                // "01|02|01|" without 01 becomes "02|".
                for (size_t at; (at = marks.find(code)) != std::string::npos;)
                    marks.erase(at, code.size());
            } else {
                marks += code;
            }
            // Moves one row down, stopping at the last, so that repeated Ins marks branches one
            // after another.
            current = std::min(chosen + 1, n);
        } else if (key == term::K_ENTER && chosen > 0) {
            e_oddzial = Value(marks);
            return;
        } else if (chosen > 0) {
            current = chosen;
        }
    }
}

// A setting that is not text starts as no marks. The viewer works on the local string through its
// address, and the string is stored back however the viewer was left, so nil becomes an empty
// text.
bool grupy_sel(Value& grupy_str) {
    std::string marks = grupy_str.is_char() ? grupy_str.str() : std::string();
    goods::viewgroups("wybor", true, nullptr, false, &marks, true);
    grupy_str = Value(marks);
    return true;
}

// With lZamow one kind is chosen for the imported orders (kz_dokzam), otherwise the kinds to
// export (kz_doki). When the "dokument" table is not open nothing is shown or changed, and the
// result is still true.
bool kp_doki(bool lZamow) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return true;
    // The current codes are written into the filter as quoted literals: for enterprise 0001 and
    // branch 01 it begins przeds == "0001" .AND. zaklad == "01". Each branch below adds its own
    // condition on magazyn.
    const std::string base = "przeds == \"" + suite::przeds() + "\" .AND. zaklad == \"" +
                             suite::zaklad() + "\" .AND. oper_kier == \"s\"";
    db::AreaGuard g(d->number());
    // The dictionary left with Esc keeps the kinds chosen before.
    bool given_up = false;
    if (lZamow) {
        d->set_filter(base + " .AND. magazyn == \"7\"");
        const std::string kind =
            suite::daj_dokum(2, 45, memvar::text("kz_dokzam"), false, &given_up);
        if (!given_up) memvar::assign("kz_dokzam", Value(kind));
    } else {
        d->set_filter(base + " .AND. (magazyn == \"3\" .OR. magazyn == \"4\")");
        // dok_string exists for the length of this block, starting from the kinds already chosen,
        // and goes away with the scope.
        memvar::PrivateScope scope;
        scope.declare("dok_string", memvar::value("kz_doki"));
        // The dictionary's marks ("|" + symbol) kept as the exported kinds' "^" + symbol.
        const std::string marked =
            suite::daj_dokum(2, 45, memvar::text("kz_doki"), true, &given_up);
        // A result of "|FA|WZ" is stored as "^FA^WZ". After Esc the result is ignored and kz_doki
        // is not touched.
        if (!given_up) memvar::assign("kz_doki", Value(strtran(marked, "|", "^")));
    }
    // The table stays open after this call, so a filter left on it would hide the other document
    // kinds from whatever reads it next.
    d->set_filter("");
    return true;
}

// Returns false when price_history_kept refuses or kp_ini fails, and true once the menu has run,
// whether or not anything was saved. The guards unwind in reverse order: kp_release first, then
// the window, then the screen and colour as they were on entry.
bool kp_param() {
    if (!price_history_kept()) return false;
    const Value colour = term::k_set_zestaw(Value(32));
    const std::string screen = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    // Declared before the window guard so that it runs after it; the saved picture of the screen
    // is then drawn last, over anything left behind.
    struct Restore {
        Value colour;
        std::string screen;
        ~Restore() {
            term::restscreen(0, 0, term::maxrow(), term::maxcol(), screen);
            term::k_set_zestaw(colour);
        }
    } restore{colour, screen};
    tk::WindowGuard win(tk::_rozwin(
        2, 0, 0, 22, 79, "Parametry eksportu/importu danych do/z Kompanii Piwowarskiej (absysco)",
        Value(32)));
    tk::daj_wzorzec(Value(), Value(""));
    Value nBlad(0), cBlad("");
    if (!kp_ini(&nBlad, &cBlad, false)) {
        tk::kom3(Value::array(
                     {Value("Bl`a`d w trakcie inicjacji wymiany danych z Kompania` Piwowarska`"),
                      Value(padr("Bl`a`d: #" + alltrim(str(nBlad.as_num(), 10, 0)), 60)),
                      Value(padr(cBlad.as_str(), 60))}),
                 0, 0, 5);
        return false;
    }
    // Declared after kp_ini has succeeded, so a failed start returns without calling kp_release.
    struct Release {
        ~Release() { kp_release(); }
    } release;
    // A caption's position is its case number in the switch below. The null entry is the dividing
    // line: it takes number 10, which cannot be selected, so saving is 11. Adding a caption means
    // changing the cases, the selectable flags and the step to the next row as well.
    const char* captions[11] = {"Parametry FTP i katalogu z plikami",
                                "Definicja oddzial`o`w",
                                "Wybo`r magazyno`w do eksportu danych",
                                "Selekcja kontrahento`w",
                                "Wybo`r grup towaro`w Kompanii Piwowarskiej",
                                "Wybo`r grup towaro`w konkurencji Kompanii Piwowarskiej",
                                "Wybo`r dokumento`w eksportu",
                                "Wybo`r dokumentu importu zamo`wien`",
                                "Parametry eksportu/importu",
                                nullptr,
                                "Zapis parametro`w do pliku"};
    std::vector<std::string> rows;
    for (const char* c : captions) {
        if (!c) {
            rows.push_back(std::string(54, static_cast<char>(0xC4)));
            continue;
        }
        std::string r = " " + std::string(c);
        // Polish letters are written as a letter and a backquote, so the byte count is larger than
        // the width on screen: "oddzial`o`w" has 11 bytes but shows 9 letters. Padding by size
        // would leave such rows short of 54.
        const int width = tk::shown_width(r);
        rows.push_back(r + std::string(static_cast<size_t>(std::max(0, 54 - width)), ' '));
    }
    // Taken after kp_ini, so whatever that call sets is not counted as the operator's change.
    const std::string loaded = settings_state();
    int current = 1;
    Value window;
    struct CloseMenu {
        Value& w;
        ~CloseMenu() {
            if (!w.is_nil()) tk::zwin(w);
        }
    } close_menu{window};
    for (;;) {
        tk::MenuOptions o;
        o.top = 3;
        o.left = 5;
        o.current = current;
        o.selectable = {true, true, true, true, true, true, true, true, true, false, true};
        if (!window.is_nil()) {
            tk::zwin(window);
            window = Value();
        }
        const int chosen = tk::menu(rows, o);
        if (chosen == 0) {
            // Nothing to lose when every setting is as loaded: the menu is left at once.
            if (settings_state() == loaded ||
                tk::decyzja(true, Value("Chcesz wyjs`c` bez zapisania parametro`w ?")))
                break;
            continue;
        }
        // Gives a reference to the memory variable itself, so a screen writing to its argument
        // changes the setting at once, with no copying back here.
        auto v = [](const char* n) -> Value& { return memvar::get(n); };
        switch (chosen) {
            case 1:
                par_ftpkat(v("kp_na_ftp"), v("kp_ftp_adr"), v("kp_ftp_log"), v("kp_ftp_pas"),
                           v("kp_fcat"), v("kp_ftp_port"), v("kp_ftp_tim"), v("kp_ftp_ssl"),
                           v("kp_ft_pass"));
                break;
            case 2:
                par_kp_oddz(4, 5, v("kp_oddzial"));
                break;
            case 3: {
                // The dictionary opens on the warehouses chosen before; Esc keeps them.
                memvar::PrivateScope scope;
                const std::string before = memvar::text("kz_magi");
                scope.declare("filt_o_mag", Value(before));
                bool given_up = false;
                // This text hides the menu's number of the same name inside the case; after the
                // switch, chosen is the menu row again.
                const std::string chosen = suite::wyb_mag_oznacz(&given_up, before);
                if (!given_up) memvar::assign("kz_magi", Value(chosen));
                break;
            }
            case 4:
                exchange::kontr_sel();
                break;
            case 5:
                grupy_sel(v("kz_grkomp"));
                break;
            case 6:
                grupy_sel(v("kz_grkon"));
                break;
            case 7:
                kp_doki(false);
                break;
            case 8:
                kp_doki(true);
                break;
            case 9:
                // The order must match par_kp_dod's field numbers. The list is all of one type, so
                // two names swapped here would compile and store each value under the other
                // setting.
                par_kp_dod({&v("kz_kod_sku"), &v("kz_przel_s"), &v("kz_przel_l"), &v("kz_kateg"),
                            &v("kz_id_kat"), &v("kz_obj_alk"), &v("kp_viewer"), &v("kp_vpliki"),
                            &v("kp_NrZTyp"), &v("kp_wstecz"), &v("kz_nr_zam"), &v("kz_ph_imie"),
                            &v("kz_ph_naz"), &v("kz_ph_id")});
                break;
            default:
                break;
        }
        // A "no" to the question returns to the menu with the cursor where it was. After a "yes"
        // the break leaves the loop, since it stands outside the switch.
        if (chosen == 11) {
            if (tk::decyzja(true, Value("Chcesz zapisac` parametry ?"))) {
                zap_param(false);
                break;
            }
            continue;
        }
        // The cursor moves on to the next item, 4 to 5 for example. After 9 it jumps to 11,
        // because row 10 is the dividing line.
        current = chosen == 9 ? 11 : chosen + 1;
    }
    // Whatever the screens did to these two variables, after the menu they hold the enterprise and
    // branch that were current on entry.
    memvar::assign("p_przds", Value(przeds));
    memvar::assign("p_zkld", Value(zaklad));
    return true;
}

namespace {
// A static object, so the name is registered as the program starts. Arguments given in an
// expression are ignored, and the value is kp_param's own result.
const expr::Registrar reg_kp_param("KP_PARAM", [](expr::Args&) { return Value(kp_param()); });
}  // namespace

}  // namespace exchange::brewery
