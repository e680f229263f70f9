// The command line of a register's link program for one operation, and the small files some
// links take beside it: the SYSTEM 600/ALFA register-number file, the Novitus parameter file and
// the exchange file made for a family.

#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"

using namespace platform;

namespace devices {
namespace {

// The fields of the current FISK_URZ record the lines read; "" without the table.
struct Device {
    // The table is looked up once per object, but the fields are read at each call, so they follow
    // the table's current record.
    db::WorkArea* w = db::areas().find("fisk_urz");
    std::string text(const char* name) const { return w ? db::field_text(*w, name) : ""; }
    std::string trimmed(const char* name) const { return alltrim(text(name)); }
    double num(const char* name) const { return w ? db::field_num(*w, name) : 0; }
};

// A number written without blanks.
std::string num_text(double n) {
    return alltrim(str(n, 20, 0));
}

// The letter mode of the PS2000, ENTRY01 and SHARP links from p_pol.
std::string letter_mode() {
    const Value p = memvar::value("p_pol");
    if (!p.is_num()) return "AN";
    const double n = p.num();
    if (n == 1) return "MA";
    if (n == 2) return "LA";
    if (n == 4) return "AN";
    tk::kom3(Value::array({Value("Kasa fiskalna wspo`l`pracuje tylko z trzema"), Value("trybami :"),
                           Value("- Latin 2           "), Value("- Mazowia           "),
                           Value("- Bez polskich liter")}),
             0, 0, 5);
    return "AN";
}

// The code must match in full and the first match wins; an operation missing from the table gives
// other.
std::string one_of(const std::string& op,
                   std::initializer_list<std::pair<const char*, const char*>> t,
                   const char* other = "") {
    for (const auto& [code, text] : t)
        if (op == code) return text;
    return other;
}

// The multiplexer type index (1 "brak", 2 "falwi", 3 "elzab", 4 "aster") and channel of a
// Novitus register, at most `types` kinds.
int plexer_type(const std::string& mplekser, int types) {
    // The first character is the type counted from 0, so "107" gives type 2, "falwi", with channel
    // 7. A blank or a type beyond types falls back to 1, "brak".
    const int k = static_cast<int>(val(left(mplekser, 1))) + 1;
    return k < 1 || k > types || left(mplekser, 1) == " " ? 1 : k;
}
int plexer_channel(const std::string& mplekser, int type) {
    // Without a multiplexer the channel is 0, whatever digits the field holds.
    return type > 1 ? static_cast<int>(val(substr(mplekser, 2, 2))) : 0;
}
const char* plexer_name(int k) {
    static const char* const names[] = {"brak", "falwi", "elzab", "aster"};
    // The fallback matters for the virtual multiplexer in fileparnov, whose index comes straight
    // from a field without a range check.
    return names[k >= 1 && k <= 4 ? k - 1 : 0];
}

}  // namespace

// Writes the register-number file into FISK and returns its name without the directory, or "" when
// creating, writing or closing fails.
std::string sysinput(const std::string& nr_kasy) {
    const std::string name = substr(fs::nazwa_procesu(), 3) + "f.tmp";
    const int h = fs::fcreate("FISK\\" + name);
    if (h < 0) return "";
    const bool written = sysinput_into(h, nr_kasy);
    // The file is closed before either result is tested, so a failed write does not leave the
    // handle open.
    const bool closed = fs::fclose(h);
    return written && closed ? name : "";
}

bool sysinput_into(int handle, const std::string& nr_kasy) {
    const std::string header = "#" + nr_kasy + "\r\n#\r\n#\r\n";
    // The three "#" signs and three line ends make 9 characters; with the number "12" a full write
    // is 11.
    return fs::fwrite(handle, header) >= static_cast<long>(9 + nr_kasy.size());
}

// Gives the files of the POSNET link their long names and checks that they are there. Once
// POSNEW.OK exists the check is skipped altogether; deleting that file makes it run again.
bool spr_posnew_prog() {
    if (fs::file("fisk\\POSNEW.OK")) return true;
    bool ok = true;
    if (fs::longfile("fisk\\POSNET~1.LNG") && !fs::longfile("fisk\\POSNET_PL.LNG"))
        ok = fs::long_rename("fisk\\POSNET~1.LNG", "fisk\\POSNET_PL.LNG");
    // The digit in a short name depends on the order in which the files were created, so it does
    // not tell the two libraries apart; the size does.
    for (const char* short_name : {"fisk\\LIBPOS~1.DLL", "fisk\\LIBPOS~2.DLL"}) {
        if (!ok || !fs::longfile(short_name)) continue;
        const Value rows = fs::directory(short_name);
        // The size is the second column of the directory row; a row without it counts as 0, which
        // fits neither range and fails the check.
        const double size = rows.is_array() && !rows.arr().empty() && rows.arr()[0].is_array() &&
                                    rows.arr()[0].arr().size() > 1
                                ? rows.arr()[0].arr()[1].as_num()
                                : 0;
        const char* long_name = nullptr;
        if (size > 52000 && size < 62000)
            long_name = "fisk\\LIBPOS_SERIAL.DLL";
        else if (size > 355000 && size < 365000)
            long_name = "fisk\\LIBPOSNET.DLL";
        else
            ok = false;
        // A file that already has the long name is kept, and the short one is then left as it is.
        if (long_name && !fs::longfile(long_name)) ok = fs::long_rename(short_name, long_name);
    }
    for (const char* name : {"POSNET_PL.LNG", "LIBPOS_SERIAL.DLL", "LIBPOSNET.DLL"}) {
        // After a failed rename or an unknown size the loop ends without a message; otherwise the
        // first missing file is reported.
        if (!ok) break;
        if (fs::longfile(std::string("fisk\\") + name)) continue;
        tk::kom3(Value(std::string("Brak pliku FISK\\") + name + "!"), 0, 0, 3);
        ok = false;
    }
    // The control file is written only once all three files are present, because it switches off
    // every later check.
    if (ok)
        fs::writefile("fisk\\POSNEW.OK",
                      "Plik kontrolny komunikacji z kasa POSNET.\r\nNie usuwac!");
    return ok;
}

// Creates the exchange file and returns it open, so closing it is up to the caller. An unknown
// family gives -1 before anything is created. A SYSTEM 600 file begins with the register-number
// header.
int plik2kasa(std::string_view kod, const std::string& name) {
    const Family f = family_of(kod);
    if (f == Family::none) return -1;
    const int h = fs::fcreate(name);
    if (h >= 0 && f == Family::sys600) sysinput_into(h, Device().trimmed("numer"));
    return h;
}

// Writes the parameter file into FISK and appends its name, with a blank before it, to line. When
// the file cannot be written, line stays unchanged and the result is false.
bool fileparnov(const std::string& operacja, const std::string& filename, const Value& filename2,
                const std::string& haslo, std::string& line) {
    const Device d;
    std::vector<std::string> l = {"[Ogolne]", "Link=novitus", "Kasa=" + d.trimmed("eprom"),
                                  "Operacja=" + operacja,
                                  "PrzesylEAN=" + num_text(memvar::num("sp_novi2c"))};
    if (upper_ascii(d.trimmed("autoryz")) == "TAK") {
        // The manager and the password are joined by " " CHR(179) " ": split at that mark, so
        // that an empty manager's name or one of two words keeps the password in its place.
        std::string oper, pass;
        const size_t mark = haslo.find(static_cast<char>(179));
        if (mark != std::string::npos) {
            oper = alltrim(haslo.substr(0, mark));
            pass = alltrim(haslo.substr(mark + 1));
        } else {
            // Without the mark, the first blank divides the text: "KASA 1234" gives the operator
            // "KASA" and the password "1234". With no blank, all of it is the operator and the
            // password is empty.
            const std::string t = alltrim(haslo);
            const size_t blank = t.find(' ');
            oper = t.substr(0, blank);
            pass = blank == std::string::npos ? std::string() : alltrim(t.substr(blank + 1));
        }
        l.push_back("[Autoryzacja]");
        l.push_back("Operator=" + oper);
        l.push_back("Haslo=" + pass);
    }
    l.push_back("[Pliki]");
    l.push_back("Plik1=" + filename);
    if (filename2.is_char() && !filename2.str().empty()) l.push_back("Plik2=" + filename2.str());
    l.push_back("[Komunikacja]");
    const int kind = static_cast<int>(d.num("szuflady"));
    static const char* const kinds[] = {
        "BEZP", "MLTPLX", "MLTPLX-MODEM", "MLTPLX-MODEM-MLTPLX", "MODEM", "MODEM-MLTPLX", "LAN"};
    // A kind outside 1 to 7 leaves the section heading with no lines under it.
    if (kind >= 1 && kind <= 7) {
        l.push_back(std::string("Polaczenie=") + kinds[kind - 1]);
        const std::string mpl = d.text("mplekser");
        const int type = plexer_type(mpl, 4);
        // Passing through a number drops zeros and blanks, so the field "01" gives "Port=COM1".
        auto port = [&] { l.push_back("Port=COM" + num_text(val(d.text("port")))); };
        auto speed = [&] { l.push_back("Szybkosc=" + d.trimmed("szybkosct")); };
        auto plexer = [&] {
            l.push_back(std::string("Multiplekser=") + plexer_name(type));
            l.push_back("Kanal=" + num_text(plexer_channel(mpl, type)));
        };
        auto phone = [&] { l.push_back("Telefon=" + d.trimmed("nrtel")); };
        auto virt = [&] {
            // The field counts the types from 0 and the names from 1: "1" gives "falwi".
            l.push_back(std::string("MultiplekserVirtual=") +
                        plexer_name(static_cast<int>(val(d.text("numer"))) + 1));
            l.push_back("KanalVirtual=" + d.trimmed("nr_nad"));
        };
        // For a LAN link the address and the port come from naglowek and stopka, as in the POSNET
        // line of getprogline.
        if (kind == 7) {
            l.push_back("Adres=" + d.trimmed("naglowek"));
            l.push_back("Port=" + d.trimmed("stopka"));
        } else {
            port();
            speed();
            // The ranges follow the parts of the kind's name: kind 4, "MLTPLX-MODEM-MLTPLX",
            // writes the multiplexer, the telephone and the virtual multiplexer; kind 5, "MODEM",
            // only the telephone; kind 6 the telephone and the virtual one.
            if (kind >= 2 && kind <= 4) plexer();
            if (kind >= 3 && kind <= 6) phone();
            if (kind == 4 || kind == 6) virt();
        }
    }
    std::string text;
    for (const std::string& s : l) text += s + "\r\n";
    const std::string name = fs::nazwa_procesu() + "n.par";
    // The register's operator password may be in it: readable by this user only.
    if (!fs::write_private_file("FISK\\" + name, text)) return false;
    if (fs::file("DEBUGNVS")) tk::mk_viewer(fs::map_path("FISK\\" + name));
    line += " " + name;
    return true;
}

// Builds the arguments only, without the program's name, starting with a blank. The call can also
// write a file into FISK: the register-number file for SYSTEM 600 and the parameter file for
// Novitus. An unknown family gives "".
std::string getprogline(std::string_view kod, const std::string& filename,
                        const std::string& operacja, double ile_poz, const Value& haslo_v,
                        const Value& filename2, double novi_prog, const std::string& cplu) {
    const std::string haslo = haslo_v.as_str();
    const Device d;
    const Family f = family_of(kod);
    std::string r, c_pl;
    if (f == Family::ps2000 || f == Family::entry || f == Family::sharp) {
        r = " /E" + d.trimmed("numer") + " /P" + d.text("port") + " /F" + filename;
        c_pl = letter_mode();
        const std::string mpl = d.text("mplekser");
        // The switch needs both a type and a channel: "305" gives " /K305", while a type with a
        // blank channel adds nothing.
        if (left(mpl, 1) != " " && !mpl.empty() && alltrim(substr(mpl, 2, 2)) != "")
            r += " /K" + left(mpl, 1) + alltrim(substr(mpl, 2, 2));
    }
    switch (f) {
        case Family::ps2000:
            r += " /Q0 /M" + d.trimmed("eprom") + " /N" + d.trimmed("nr_nad") + " /R" +
                 d.trimmed("szybkosct") + " /L" + c_pl + " /S1 /C" +
                 (contains(operacja, "13") ? "U" : "c") + " /D" +
                 (operacja == "1"           ? "1"
                  : contains(operacja, "4") ? "3"
                                            : "0");
            break;
        case Family::entry:
            r += " /Q2 " +
                 one_of(operacja, {{"1", " /L"}, {"2", " /D"}, {"3", " /T"}, {"4", " /C0"}}) +
                 (c_pl == "AN" ? "" : " /S" + num_text(memvar::num("p_pol")));
            break;
        case Family::sys600: {
            const std::string with_file = one_of(operacja, {{"1", " CZ "},
                                                            {"5", " CU "},
                                                            {"8", " MH "},
                                                            {"12", " ZB "},
                                                            {"13", " KB "},
                                                            {"14", " DB "},
                                                            {"15", " JM "}});
            // These operations name only the exchange file. "15" belongs here only when it has a
            // file; without one it goes on to the " AB " form below.
            if (!with_file.empty() && !(operacja == "15" && filename.empty())) {
                r += with_file + filename;
                break;
            }
            const std::string p = sysinput(d.trimmed("numer"));
            // An empty line tells the caller that the register-number file could not be made.
            if (p.empty()) return "";
            if (operacja == "2")
                r += " S " + p + " " + filename;
            else if (operacja == "3")
                r += " CO " + p + " " + filename;
            else if (operacja == "4")
                r += " Z " + p;
            else if (operacja == "6")
                r += " MS " + p;
            else if (operacja == "7")
                r += " MK " + p;
            else if (operacja == "9")
                r += " O " + p + " " + filename;
            else if (operacja == "11")
                r += " OB " + p + " " + filename;
            else if (operacja == "15")
                r += " AB " + p;
            else
                r += " ??";
            break;
        }
        case Family::sharp: {
            std::string a;
            if (operacja == "1")
                a = "/L /CO /U0 /N /I" + num_text(ile_poz);
            else if (operacja == "2")
                a = "/D /CO /A ";
            else if (operacja == "3")
                a = "/D /CO ";
            else if (operacja == "4")
                a = "/D /CX ";
            r += a + (d.trimmed("szybkosct") == "19200" ? " /B " : "") +
                 (c_pl == "AN" ? "/S3" : "/S" + num_text(memvar::num("p_pol")));
            break;
        }
        case Family::datecs: {
            const std::string letter =
                one_of(operacja, {{"10", "D"}, {"2", "R"}, {"3", "P"}, {"4", "Z"}}, "S");
            r += " " + d.text("port") + " " + d.trimmed("szybkosct") + " " + d.trimmed("numer") +
                 " ";
            // Operation "4" shows the difference: with sysop below 2 it becomes "S" and the file
            // name, and from 2 up, with eprom "300", it becomes "3 Z" and no file.
            if (d.num("sysop") < 2) {
                r += (operacja == "4" ? std::string("S") : letter) + " " + filename;
            } else {
                r += left(num_text(val(d.trimmed("eprom"))), 1) + " " + letter;
                if (operacja != "4") r += " " + filename;
            }
            break;
        }
        case Family::posnet:
            if (czy_posdll(d.text("eprom"))) {
                // The timeout is never less than 5000, so an empty field gives 5000 too.
                const double t = d.num("timeout") < 5000 ? 5000 : d.num("timeout");
                const std::string n =
                    d.num("portszuf") == 2
                        ? " LAN " + d.trimmed("naglowek") + " " + d.trimmed("stopka")
                        : " COM " + d.text("port") + " " + d.trimmed("szybkosct");
                r += " " + d.trimmed("eprom") + n + " " + num_text(t) + " " + operacja;
                // Operation "14" passes the PLU as a plain number in place of the file, so "0042"
                // goes as 42; "15" passes neither.
                if (operacja == "14")
                    r += " " + num_text(val(cplu));
                else if (operacja != "15")
                    r += " " + filename;
            } else {
                // haslo is joined to the file name directly, so any blank between them has to be
                // part of haslo itself.
                r += " " + d.trimmed("eprom") + " " + d.text("port") + " " +
                     d.trimmed("szybkosct") + " " + operacja + " " + filename + haslo;
            }
            break;
        case Family::novitus:
            // With novi_prog 0 the settings go through the parameter file and the line holds just
            // its name; otherwise they all stand on the line.
            if (novi_prog == 0) {
                fileparnov(operacja, filename, filename2, haslo, r);
            } else {
                const std::string mpl = d.text("mplekser");
                // Only three multiplexer types are allowed here, so a field starting with "3",
                // which the parameter file writes as "aster", becomes "brak" with channel 0.
                const int k = plexer_type(mpl, 3);
                r += " " + d.trimmed("eprom") + " " + d.text("port") + " " +
                     d.trimmed("szybkosct") + " " + operacja + " " + plexer_name(k) + " " +
                     alltrim(str(plexer_channel(mpl, k), 2, 0)) + " " + filename;
                if (filename2.is_char()) r += " " + filename2.str();
            }
            break;
        case Family::none:
            break;
    }
    return r;
}

}  // namespace devices
