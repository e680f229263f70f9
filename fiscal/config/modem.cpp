// The dial-up modem of the SYSTEM 600/ALFA registers: a register's modem settings (dial mode,
// telephone number, authorisation password, time-outs, retransmissions) kept in its FISK_URZ
// record, one password per modem line (the registers of the branch on one telephone number),
// the check whether a register is reached through its modem, the password change sent to the
// modem through the family's link program, and the link configuration file "FISK\KONFIG.TXT"
// that program reads.
//
// The password stays in the record and in the link configuration file as typed: the link
// program reads it there to authorise itself to the modem. It is never written to the screen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/device_hooks.h"
#include "fiscal/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/fs/run.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {
namespace {

// Compared with the untrimmed field and used as the last part of an index key, so its blanks are
// significant.
constexpr const char* kSys600 = "  2  4";
constexpr int kModemLog = 8523;
constexpr int kPasswordLog = 8524;

// Null when the table is not open; each caller tests for it before use.
db::WorkArea* urz_area() {
    return db::areas().find("fisk_urz");
}

std::string fld(db::WorkArea& w, const char* name) {
    return db::field_text(w, name);
}

// The key-help line of the modem screens.
std::string modem_help() {
    return "F2-Lista,\x18\x19-Wybo`r opcji,\x1a\x1bSPACE-Zmiana wartos`ci pola,"
           "Ctrl_W/Esc-Wyjs`cie";
}

// Calls fn on every SYSTEM 600/ALFA record of the enterprise and branch whose modem is
// configured and whose telephone number, trimmed, is tel trimmed; fn returns false to stop.
// The table's order and record are kept.
template <class Fn>
void walk_modem_line(db::WorkArea& urz, const std::string& tel, Fn fn) {
    db::KeepArea keep(&urz, db::KeepArea::kOrderRecord);
    // In order 2 the records of one enterprise, branch and kind stand together. The seek finds the
    // first of them and the loop ends at the first record that differs, so the rest of the table
    // is not read.
    urz.set_order(2);
    const std::string key = suite::branch_key() + kSys600;
    if (!urz.seek(Value(key))) return;
    for (; !urz.eof(); urz.skip(1)) {
        if (fld(urz, "kodslo") != kSys600 || fld(urz, "zaklad") != suite::zaklad() ||
            fld(urz, "przeds") != suite::przeds())
            break;
        // fn runs with the table standing on the matching record and reads or writes it there. It
        // must leave the fields of this order's key alone, because the walk goes on from that
        // place with skip.
        if (alltrim(fld(urz, "nrtel")) == alltrim(tel) && !alltrim(fld(urz, "rodz_wybie")).empty())
            if (!fn()) break;
    }
}

// Runs the kind's link program (FISK_SLO komunik) for an operation on the register FISK_URZ
// stands on, with the command line of the register's family (file: a name in the fiscal
// folder); false when it could not be started or ended with an error code (the runner has told
// the operator and noted it in the fiscal folder's error collection).
bool run_link_operation(db::WorkArea& slo, const std::string& operacja, const std::string& file) {
    const std::string kodslo = fld(slo, "kodslo");
    const std::string line = above::getprogline(kodslo, file, operacja, 0, {}, {}, 0, {});
    // An empty line means the command file for the link program could not be made. Otherwise the
    // line is appended to the trimmed komunik text as it is, with no blank put between them.
    if (line.empty()) {
        tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego."), 0, 0, 3);
        return false;
    }
    return above::run_link(alltrim(fld(slo, "komunik")) + line);
}

// The position is the real result: on success the table stays on the kind's record, from which
// run_link_operation takes the program. When the kind is missing the table is left at its end.
bool position_kind(db::WorkArea& slo, const std::string& kodslo) {
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (fld(slo, "kodslo") == kodslo) return true;
    return false;
}

}  // namespace

// The p_modhaslo setting wins when it is not blank; otherwise the built-in initial password is
// used.
std::string initial_modem_password() {
    const std::string s = alltrim(memvar::text("p_modhaslo"));
    return s.empty() ? "QUIRTVAN" : s;
}

// Tells whether the modem settings are complete. dane holds, in this order, the multiplexer
// number, its channel, the dial mode and the telephone number; without it they are read from the
// current record. The checks run one after another and the first failure decides both the result
// and the message.
bool modem_przypisany(const std::string& kodurz, const Value& czy_komy, const Value& spr_mplx,
                      const std::array<std::string, 4>* dane) {
    // An argument that is not a logical value counts as true: messages are shown and the
    // multiplexer is checked unless the caller passes false.
    const bool komy = czy_komy.is_log() ? czy_komy.log() : true;
    const bool mplx = spr_mplx.is_log() ? spr_mplx.log() : true;
    std::array<std::string, 4> d;
    const auto refuse = [komy](const char* a, const char* b) {
        if (komy) tk::kom3(Value::array({Value(a), Value(b)}), 0, 0, 3);
        return false;
    };
    if (dane) {
        d = *dane;
    } else {
        db::WorkArea* urz = urz_area();
        if (!urz) return false;
        const std::string m = fld(*urz, "mplekser");
        // The first character of mplekser is the multiplexer number, the next two its channel: "2
        // 3" gives "2" and " 3". The settings come from the record the table stands on, while the
        // seek below only proves that kodurz exists, so callers must already stand on that device.
        d = {m.substr(0, std::min<size_t>(1, m.size())), m.size() > 1 ? m.substr(1, 2) : "",
             fld(*urz, "rodz_wybie"), fld(*urz, "nrtel")};
        bool found = false;
        {
            // The inner block ends the hold early, so order and record are back before any message
            // is shown.
            db::KeepArea keep(urz, db::KeepArea::kOrderRecord);
            urz->set_order(1);
            found = urz->seek(
                Value(suite::branch_key() + padl(kodurz, db::field_width(*urz, "kodurz"))));
        }
        if (!found)
            return refuse("Nie znaleziono urza`dzenia w bazie urza`dzen` !",
                          "Wykonaj porza`dkowanie danych lub wprowadz` urza`dzenie.");
    }
    if (d[2] != "P" && d[2] != "T")
        return refuse("Parametry modemu.", "Wprowadz` poprawny rodzaj wybierania centrali !");
    if (alltrim(d[3]).empty())
        return refuse("Parametry modemu.", "Wprowadz` poprawny numer telefonu modemu kasowego !");
    // The two multiplexer checks can be switched off, which edyt_modem does for the values on its
    // screen, since mplekser cannot be edited there.
    if (mplx && d[0] != "2")
        return refuse("Parametry modemu.", "Numer multipleksera powinien byc ustawiony na 2 !");
    if (mplx && (val(d[1]) < 1 || val(d[1]) > 5))
        return refuse("Parametry modemu.", "Kanal` multipleksera powinien byc` z zakresu 1-5 !");
    return true;
}

// Puts into haslo the password that belongs to the line tel. A configured modem whose number has
// not changed keeps its own; a new or changed number takes that of another register on the same
// line, and failing that the initial one. True is returned only in the second case, so false does
// not mean that haslo is empty.
bool zwroc_haslo(std::string& haslo, const std::string& tel, const std::string& old_tel) {
    db::WorkArea* urz = urz_area();
    if (!urz) return false;
    haslo = alltrim(fld(*urz, "autoryz"));
    // Numbers are compared trimmed, so a field padded with blanks equals the same number typed on
    // the screen.
    if (!alltrim(fld(*urz, "rodz_wybie")).empty() && alltrim(tel) == alltrim(old_tel)) return false;
    haslo = initial_modem_password();
    bool from_line = false;
    walk_modem_line(*urz, tel, [&] {
        haslo = alltrim(fld(*urz, "autoryz"));
        from_line = true;
        // Stops at the first register found, as the registers on one number share a password.
        return false;
    });
    return from_line;
}

// Compares the typed password with the one zwroc_haslo proposes and, when they differ, asks which
// to keep. The result is true on every path; the answer comes back in haslo, which is replaced
// only when the user agrees.
bool ok_autoryz(std::string& haslo, const std::string& tel, const std::string& old_tel) {
    db::WorkArea* urz = urz_area();
    if (!urz) return true;
    std::string proposal;
    const bool from_line = zwroc_haslo(proposal, tel, old_tel);
    if (alltrim(haslo) == alltrim(proposal)) return true;
    // The same condition as in zwroc_haslo, turned round. When it is false the proposal is the
    // register's own stored password, which is why the last question asks about the previous one.
    const bool new_line =
        alltrim(fld(*urz, "rodz_wybie")).empty() || alltrim(tel) != alltrim(old_tel);
    bool yes = false;
    if (from_line) {
        yes = tk::decyzja(
            true, Value("Chcesz wprowadzic` hasl`o zgodne z innymi kasami ?"), 0, 0,
            Value::array({Value("Wprowadzono jux` pol`a`czenie o  takim numerze telefonu"),
                          Value(""), Value("Wprowadzone hasl`o jest ro`x`ne od hasl`a"),
                          Value("ustawionego dla innych kas o tym numerze telefonu.")}));
    } else if (new_line) {
        yes = tk::decyzja(true, Value("Chcesz wprowadzic` hasl`o producenta ?"), 0, 0,
                          Value::array({Value("Definicja nowego pol`a`czenia."), Value(""),
                                        Value("Wprowadzone hasl`o jest ro`x`ne od hasl`a"),
                                        Value("ustawianego pocza`tkowo przez producenta.")}));
    } else {
        yes = tk::decyzja(true, Value("Pozostawaic` poprzednie hasl`o ?"));
    }
    if (yes) haslo = proposal;
    return true;
}

// Starts or ends the connection through the link program of the kind fisk_slo stands on, so that
// table must be positioned before the call. True needs two things: the program ran, and err_link
// reports no error after it.
bool modem_uruchom(bool start) {
    db::WorkArea* slo = db::areas().find("fisk_slo");
    if (!slo) return false;
    tk::WindowGuard note(tk::kom4(Value(start ? "uruchomienie pol`a`czenia modemowego"
                                              : "rozl`a`czanie pol`a`czenia modemowego")));
    const bool ran = run_link_operation(*slo, start ? "6" : "7", {});
    bool ok = ran;
    if (ran) {
        fs::raport(kModemLog, start ? "Uruchomienie modemu - OK." : "Rozlaczenie modemu - OK");
        // Asked only after a run. The log line above records that the program ran; an error it
        // reported gets a second line.
        if (above::err_link()) {
            fs::raport(kModemLog, start ? "Blad podczas uruchamiania modemu."
                                        : "Blad podczas rozlaczania modemu");
            ok = false;
        } else if (memvar::num("p_query") > 2) {
            tk::kom3(Value(start ? "Uruchomienie modemu przebiegl`o poprawnie !"
                                 : "Rozl`a`czenie pol`a`czenia przebiegl`o poprawnie !"),
                     0, 0, 3);
        }
    } else {
        fs::raport(kModemLog, start ? "Uruchomienie modemu - FAIL." : "Rozlaczenie modemu - FAIL");
    }
    // The work file of this process is removed after a failed run as well.
    fs::e_filedelete("fisk\\" + fs::nazwa_procesu().substr(2) + "f.tmp");
    return ok;
}

// Three header lines come first, the register's number after "#" and two bare "#", then the
// trimmed password after "$". The units file of the registers starts with the same header.
bool plik_haslo(const std::string& haslo) {
    const std::string numer = urz_area() ? fld(*urz_area(), "numer") : std::string();
    // The password reaches the link program in this file only: readable by this user alone.
    return fs::write_private_file("FISK\\" + fs::nazwa_procesu().substr(2) + "f.has",
                                  "#" + numer + "\r\n#\r\n#\r\n$" + alltrim(haslo) + "\r\n");
}

// Expects the modem connection to be up: zmiana_autor starts it before this call and ends it
// afterwards. False covers every failure, from a table that is not open to an error reported by
// the link program after its run.
bool sendhasmod(const std::string& haslo) {
    db::WorkArea* urz = urz_area();
    db::WorkArea* slo = db::areas().find("fisk_slo");
    if (!urz || !slo) {
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    // Leaves fisk_slo on the register's kind, which both the program check below and
    // run_link_operation depend on.
    if (!position_kind(*slo, fld(*urz, "kodslo"))) {
        tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        return false;
    }
    // The kind's link is the whole komunik text: one with arguments is no program file.
    const std::string program = alltrim(fld(*slo, "komunik"));
    if (program.empty() || !fs::file("fisk\\" + program)) {
        fiscal::no_link_program(program);
        fs::raport(kPasswordLog, "Nie znaleziono link'a kasy fiskalnej.");
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value("przesyl` hasl`a autoryzacyjnego do modemu ...")));
    // Must stay the same name that plik_haslo builds; if the two differed, the file with the
    // password would not be the one removed.
    const std::string name = "FISK\\" + fs::nazwa_procesu().substr(2) + "f.has";
    // Removed after the run, and when it could not be written in full, whatever happens.
    struct Remove {
        std::string path;
        ~Remove() { fs::e_filedelete(path); }
    } remove{name};
    if (!plik_haslo(haslo)) {
        tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego z hasl`em."), 0, 0, 3);
        return false;
    }
    // substr(5) drops the folder "FISK\" and its five characters, as run_link_operation takes a
    // name within the fiscal folder.
    if (!run_link_operation(*slo, "8", name.substr(5))) {
        fs::raport(kPasswordLog, "Zmiana hasla autoryzacji - FAIL.");
        return false;
    }
    const bool ok = !above::err_link();
    if (ok && memvar::num("p_query") > 2)
        tk::kom3(Value("Zmiana hasl`a autoryzuja`cego przebiegl`a poprawnie !"), 0, 0, 3);
    fs::raport(kPasswordLog, "Zmiana hasla autoryzacji - OK.");
    if (!ok) fs::raport(kPasswordLog, "Blad zmiany hasla");
    return ok;
}

namespace {

// Translates the eprom code into the model name written to the configuration file. The code is
// trimmed and upper-cased, then compared whole; several codes may share a name, as ALS20 and JOTA
// do, and an unknown one gives "System 600". konfig_line tests the names of the entries K10 and
// ONLIN literally, so changing those texts would change the connection type it writes.
std::string model_name(const std::string& eprom) {
    static const std::pair<const char*, const char*> kModels[] = {{"ALFA", "Alfa"},
                                                                  {"ALFA+", "Alfa Plus"},
                                                                  {"CROAL", "Croatia Alfa"},
                                                                  {"CROA+", "Croatia Alfa Plus"},
                                                                  {"ALS76", "Alfa Super 767"},
                                                                  {"ALS12", "Alfa Super 1279"},
                                                                  {"ALS20", "Alfa Super 2047"},
                                                                  {"JOTA", "Alfa Super 2047"},
                                                                  {"2ALS2", "Alfa Super 2047"},
                                                                  {"ALS40", "Alfa Super 4095"},
                                                                  {"2ALS4", "Alfa Super 4095"},
                                                                  {"ALL12", "Alfa Lux 1279"},
                                                                  {"ALL20", "Alfa Lux 2047"},
                                                                  {"ALL40", "Alfa Lux 4095"},
                                                                  {"DEL99", "Delta 9983"},
                                                                  {"DEL20", "Delta 20479"},
                                                                  {"2DE20", "Delta 20479"},
                                                                  {"2ALE2", "Alfa Extra 2047"},
                                                                  {"2ALE4", "Alfa Extra 4095"},
                                                                  {"2DE10", "Delta 10239"},
                                                                  {"2DEL1", "Delta Lux 10239"},
                                                                  {"2DEL2", "Delta Lux 20479"},
                                                                  {"2JOTA", "JOTA 2047"},
                                                                  {"2MINI", "Mini"},
                                                                  {"2ALMA", "Alfa Max"},
                                                                  {"2ALEC", "Alfa Eco"},
                                                                  {"2DEMA", "Delta Max"},
                                                                  {"K10", "K10"},
                                                                  {"ONLIN", "Elzab Online"}};
    const std::string code = upper_ascii(alltrim(eprom));
    for (const auto& [c, name] : kModels)
        if (code == c) return name;
    return "System 600";
}

// Formats at width 10 and trims, so 30 becomes "30" without leading blanks.
std::string number(db::WorkArea& urz, const char* name) {
    return alltrim(str(db::field_num(urz, name), 10));
}

// Builds the line of the record urz stands on, with tabs between its parts. Number 1, port 2,
// speed 9600, mplekser "2 3" and nr_nad 5 with eprom ALFA give "$1", "COM2:9600:MUX2:3", "5" and
// "Alfa", each followed by a tab. A blank channel is written as 1.
std::string konfig_line(db::WorkArea& urz) {
    const std::string model = model_name(fld(urz, "eprom"));
    const std::string m = fld(urz, "mplekser");
    const std::string channel = m.size() > 1 ? alltrim(m.substr(1, 2)) : std::string();
    std::string line = "$" + alltrim(fld(urz, "numer")) + "\tCOM" + fld(urz, "port") + ":" +
                       alltrim(fld(urz, "szybkosct")) + ":" +
                       (model == "K10" || model == "Elzab Online" ? "STX" : "MUX") +
                       std::to_string(static_cast<int>(val(m.substr(0, 1)))) + ":" +
                       (channel.empty() ? "1" : channel) + "\t" + alltrim(fld(urz, "nr_nad")) +
                       "\t" + model + "\t";
    // The silent check includes the multiplexer, as an empty value counts as true. Only a register
    // that passes gets the last part: dial letter and number, password, the two time-outs and the
    // retransmissions, with colons between. For others the line ends after the model.
    if (modem_przypisany(fld(urz, "kodurz"), Value(false), Value()))
        line += fld(urz, "rodz_wybie") + alltrim(fld(urz, "nrtel")) + ":" +
                alltrim(fld(urz, "autoryz")) + ":" + number(urz, "t1") + ":" + number(urz, "t2") +
                ":" + number(urz, "ret");
    return line + "\r\n";
}

}  // namespace

// Rewrites the whole file from the table, one line per register of this kind in the branch, so it
// has to be called after the changed fields are in the record. The table's order and record are
// put back at the end.
void save_konfig() {
    db::WorkArea* urz = urz_area();
    if (!urz) return;
    db::KeepArea keep(urz, db::KeepArea::kOrderRecord);
    const std::string name = "FISK\\KONFIG.TXT";
    // The link programs' folder is made on the first register's save when missing.
    if (!fs::isdir("FISK")) fs::makedir("FISK");
    int h = -1;
    // The file is created and closed, then opened again in a mode that keeps other writers out
    // while it is being filled. As long as that fails the user may repeat; any other answer leaves
    // without writing the lines.
    for (;;) {
        const int c = fs::fcreate(name);
        if (c >= 0) fs::fclose(c);
        h = fs::fopen(name, fs::FO_WRITE | fs::FO_DENYWRITE);
        if (h >= 0) break;
        if (tk::_alert(Value("Brak doste`pu do zbioru konfiguracyjnego!"),
                       Value::array({Value("Powto`rz"), Value("Rezygnacja")})) != 1)
            return;
    }
    std::string text;
    // The key is enterprise, branch and kind, the same order walk_modem_line uses, so the loop can
    // stop at the first record whose three fields no longer equal it.
    urz->set_order(2);
    const std::string key = suite::branch_key() + kSys600;
    if (urz->seek(Value(key)))
        for (; !urz->eof() &&
               (fld(*urz, "przeds") + fld(*urz, "zaklad") + fld(*urz, "kodslo")) == key;
             urz->skip(1))
            text += konfig_line(*urz);
    // The text is collected first and written in one call; with no register of this kind the file
    // ends up empty.
    fs::fwrite(h, text);
    fs::fclose(h);
}

// Returns true only after the settings are stored and the configuration file rewritten. Viewing,
// Esc, a semaphore held elsewhere and a missing record all give false.
bool edyt_modem(bool lEdycja) {
    db::WorkArea* urzp = urz_area();
    if (!urzp || urzp->eof()) return false;
    db::WorkArea& urz = *urzp;
    db::AreaGuard selected(urz.number());
    const std::string kodurz = fld(urz, "kodurz");
    const std::string mplekser = padr(fld(urz, "mplekser"), 3);
    // Choice 1 is pulse dialling, stored as "P", and 2 is tone, stored as "T". Any stored value
    // other than "T", a blank one too, starts at 1.
    Value wybor(fld(urz, "rodz_wybie") == "T" ? 2.0 : 1.0);
    const std::string old_tel = fld(urz, "nrtel");
    Value tel(padr(old_tel, 15));
    Value t1(db::field_num(urz, "t1")), t2(db::field_num(urz, "t2")),
        ret(db::field_num(urz, "ret"));
    std::string proposal;
    // With the same number passed twice, a configured modem gets its own password here, and one
    // not yet configured gets that of its line or the initial one.
    zwroc_haslo(proposal, old_tel, old_tel);
    Value haslo(padr(proposal, 8));
    // The plain copy is overwritten as soon as haslo holds the value.
    std::fill(proposal.begin(), proposal.end(), '\0');
    tk::ColourSetGuard colours(Value(38.0));
    tk::StatlineGuard help(modem_help());
    tk::WindowGuard window(tk::_rozwin(-2, 8, 19, 17, 61, "Konfiguracja modemu", Value(38.0)));
    const auto label = [](int row, const char* text) {
        term::devpos(row, 21);
        term::devout(text::_p(text));
    };
    label(10, "Modem:");
    label(11, "Rodzaj wybierania centrali:");
    label(12, "Numer telefonu:");
    label(13, "Hasl`o autoryzacji:");
    label(14, "Timeout sekwencji AT [s]:");
    label(15, "Timeout komunikacji z modemem [s]:");
    label(16, "Maksymalna ilos`c` retransmisji:");
    const std::string bold = term::k_bold(Value(0.0), Value(38.0));
    term::devpos(10, 28);
    // Reflects the stored record with the full check, multiplexer included, and is not refreshed
    // while the fields are edited.
    term::devout(
        padr(modem_przypisany(kodurz, Value(false), Value()) ? "Przypisany " : "Nie przypisany ",
             16),
        bold);
    const char* const kDial[] = {" Impulsowy ", " Tonowy    "};
    if (!lEdycja) {
        const std::string rw = fld(urz, "rodz_wybie");
        const auto show = [&bold](int row, int col, const std::string& s) {
            term::devpos(row, col);
            term::devout(s, bold);
        };
        // A dial mode not yet set is shown as eleven blanks, the width of the two texts.
        show(11, 49, alltrim(rw).empty() ? std::string(11, ' ') : kDial[rw == "T" ? 1 : 0]);
        show(12, 37, padr(old_tel, 15));
        // Eight stars whatever the password is, so not even its length can be read from the
        // screen.
        show(13, 41, std::string(8, '*'));
        show(14, 47, str(t1.as_num(), 3));
        show(15, 56, str(t2.as_num(), 3));
        show(16, 52, str(ret.as_num(), 3));
        tk::statline("Nacis`nij dowolny klawisz ..");
        term::e_inkey(0);
        return false;
    }
    // Taken only for editing; the view has already returned.
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return false;
    const Value dial_texts = Value::array({Value(kDial[0]), Value(kDial[1])});
    int opcja = 1;
    // Each pass edits one of the six fields. A refused check or record lock goes back to the same
    // field by continue, and since the values live outside the loop nothing typed is lost.
    for (;;) {
        switch (opcja) {
            case 1:
                tk::wybor_op(11, 49, wybor, dial_texts);
                break;
            case 2:
                tk::read_par(12, 37, tel, Value(std::string(15, 'X')));
                break;
            case 3:
                tk::get_secr1(13, 40, haslo, 8);
                break;
            case 4:
                tk::read_par(14, 47, t1, Value("999"));
                break;
            case 5:
                tk::read_par(15, 56, t2, Value("999"));
                break;
            case 6:
                tk::read_par(16, 52, ret, Value("999"));
                break;
        }
        if (!tk::inc_opcje(opcja, 6, 3)) continue;
        if (term::lastkey() == term::K_ESC) return false;
        const std::string dial = wybor.as_num() == 1 ? "P" : "T";
        const std::array<std::string, 4> dane = {mplekser.substr(0, 1), mplekser.substr(1, 2), dial,
                                                 tel.as_str()};
        // Checks the values on the screen, not the stored ones, and shows the reason for a
        // refusal.
        if (!modem_przypisany(kodurz, Value(), Value(false), &dane)) continue;
        std::string typed = haslo.as_str();
        ok_autoryz(typed, tel.as_str(), old_tel);
        // The password may have been exchanged by ok_autoryz, so it is put back into the edited
        // value; if the lock then fails, the next pass starts from the accepted one.
        haslo = Value(padr(typed, 8));
        std::fill(typed.begin(), typed.end(), '\0');
        if (!db::_rec_lock()) continue;
        const auto put = [&urz](const char* f, const Value& v) { db::put_field(urz, f, v); };
        put("nrtel", Value(padr(tel.as_str(), db::field_width(urz, "nrtel"))));
        put("autoryz", Value(padr(haslo.as_str(), db::field_width(urz, "autoryz"))));
        put("rodz_wybie", Value(dial));
        put("t1", Value(t1.as_num()));
        put("t2", Value(t2.as_num()));
        put("ret", Value(ret.as_num()));
        urz.table().flush_record();
        db::_db_unlock(0);
        // Comes after the flush and unlock, because the file is built by reading the table again.
        save_konfig();
        return true;
    }
}

// Changes the password of a whole line. The modem gets it first, and only after success is it
// stored in every configured register on that number; when the sending fails the records keep the
// old password. The result tells whether it was sent.
bool zmiana_autor() {
    db::WorkArea* urzp = urz_area();
    if (!urzp || urzp->eof()) return false;
    db::WorkArea& urz = *urzp;
    db::AreaGuard selected(urz.number());
    const std::string kodurz = fld(urz, "kodurz");
    const int width = db::field_width(urz, "autoryz");
    Value haslo(padr(fld(urz, "autoryz"), width));
    const std::string tel = fld(urz, "nrtel");
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return false;
    // Here the multiplexer is checked too and the reason is shown, before the user is asked to
    // type anything.
    if (!modem_przypisany(kodurz, Value(true), Value(true))) return false;
    tk::ColourSetGuard colours(Value(38.0));
    tk::StatlineGuard help(modem_help());
    tk::WindowGuard window(tk::_rozwin(-2, 8, 22, 12, 58, "Wprowadz` nowe hasl`o", Value(38.0)));
    term::devpos(10, 24);
    term::devout(text::_p("Hasl`o autoryzcji modemu:"));
    int opcja = 1;
    bool sent = false;
    for (;;) {
        tk::get_secr1(10, 49, haslo, width);
        if (!tk::inc_opcje(opcja, 1, 3)) continue;
        if (term::lastkey() == term::K_ESC) return false;
        // The whole table is locked, as the new password may go into several records. The lock
        // lasts through dialling, sending and storing; when it is refused the entry field opens
        // again with the typed text kept.
        db::FileLockHold table_lock;
        if (!table_lock) continue;
        // Repeated silently under the lock, since the first check was made before it and the user
        // may have spent any length of time on the screen.
        if (modem_przypisany(kodurz, Value(false), Value(true))) {
            if (db::WorkArea* slo = db::areas().find("fisk_slo"))
                position_kind(*slo, fld(urz, "kodslo"));
            if (modem_uruchom(true)) sent = sendhasmod(haslo.as_str());
            // Run whether or not the start or the sending succeeded, so that no line is left
            // connected.
            modem_uruchom(false);
        }
        if (sent) {
            const std::string stored = padr(haslo.as_str(), width);
            walk_modem_line(urz, tel, [&] {
                db::put_field(urz, "autoryz", Value(stored));
                urz.table().flush_record();
                // True lets the walk go on to the next register, unlike the callback in
                // zwroc_haslo, which stops at the first.
                return true;
            });
            // One rewrite after the walk is enough, as the file is made from all the records at
            // once.
            save_konfig();
        }
        break;
    }
    return sent;
}

namespace {
const expr::Registrar reg_modem_przypisany("MODEM_PRZYPISANY", [](expr::Args& a) {
    std::array<std::string, 4> d;
    // Four elements are needed for the array to be used; with a shorter one, or none, the settings
    // come from the current record. A missing second or third argument is passed as an empty
    // value, which modem_przypisany takes as true.
    const bool with_data = a.size() > 3 && a[3].is_array() && a[3].arr().size() >= 4;
    if (with_data)
        for (size_t i = 0; i < 4; ++i) d[i] = a[3].arr()[i].as_str();
    return Value(modem_przypisany(a[0].as_str(), a.size() > 1 ? a[1] : Value(),
                                  a.size() > 2 ? a[2] : Value(), with_data ? &d : nullptr));
});
}  // namespace

}  // namespace fiscal
