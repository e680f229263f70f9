// Starting a register's link program in the fiscal folder FISK and learning how it ended: the
// program runner with an argument vector (no shell, so no character of a file name or setting
// is interpreted on the way), the link's error file collected, offered and removed, and the
// program's error collection files.
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/outside_program.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// Runs a register's link program and turns the way it ended into a yes or no for the caller.
// run_link splits the command line, runs it and reports a failed start or a non-zero exit code;
// err_link, asked after a successful run, looks for an error file the link left all the same. Both
// collect their findings through pisz_error, run_link in the common ERROR.WRK and err_link in the
// .WRK file of the register's family, whose name shares its stem with the .ERR file it is filled
// from.
constexpr long kCollectionLimit = 500000;

// The file name stem of each family's link files.
std::string family_stem(std::string_view kodslo) {
    switch (family_of(kodslo)) {
        case Family::ps2000:
            return "PS2000";
        case Family::entry:
            return "ENTRY";
        case Family::sys600:
            return "SYS600";
        case Family::sharp:
            return "SHARP";
        case Family::datecs:
            return "DATECS";
        case Family::posnet:
            return "POSNET";
        case Family::novitus:
            return "NOVITUS";
        case Family::none:
            break;
    }
    // Family::none leaves the switch by its break and gets this common stem, so its files are
    // KASA.ERR and KASA.WRK.
    return "KASA";
}

// Serves both ways a start can fail, an empty command line and a negative code from the runner.
// The reason is logged as text under a date line, since czy_plik is false.
void start_failed(const std::string& why) {
    tk::kom3(Value::array({Value("Bl`a`d przy l`adowaniu programu komunikacyjnego !"), Value(why)}),
             0, 0, 3);
    pisz_error("wrk - Uruchomienie programu komunikacyjnego.\r\n" + space(12) +
                   "Bl`a`d uruchomienia: " + why,
               "FISK\\ERROR.WRK", false, true);
}

}  // namespace

std::string geterrname(std::string_view kodslo) {
    return family_stem(kodslo) + ".ERR";
}

std::string getwrkerr(std::string_view kodslo) {
    return family_stem(kodslo) + ".WRK";
}

// A false result has already been shown and logged here, so the caller needs no message of its
// own. True speaks only of the exit code: odb_opakow still asks err_link afterwards.
bool run_link(const std::string& link) {
    tk::StatlineGuard help("Uruchamianie programu komunikacyjnego ...");
    // The file's presence alone decides, whatever the register's family, and the caller goes on as
    // after a good run.
    if (fs::file("DEBUGNVS")) {
        tk::kom3(Value("Wersja testowa NOVITUS - bez uruchamiania linka!"), 0, 0, 3);
        return true;
    }
    std::vector<std::string> argv = fs::split_command_line(link);
    // argv[0] is rewritten below, so an empty vector has to be turned away first.
    if (argv.empty()) {
        start_failed("brak programu komunikacyjnego");
        return false;
    }
    if (fs::file("FISK\\dajlink")) tk::kom3(Value(link), 0, 0, 3);
    // Only the program name gets the folder: posnnew.exe becomes FISK\posnnew.exe. The arguments
    // stay as given, because the link works with FISK as its working folder.
    argv[0] = "FISK\\" + argv[0];
    fs::RunOptions options;
    options.workdir = fs::map_path("FISK");
    std::string message;
    const int code = tk::run_from_screen(argv, options, &message);
    // Below zero the program did not start; when the runner gives no reason, the command line
    // itself is logged in its place.
    if (code < 0) {
        start_failed(message.empty() ? link : message);
        return false;
    }
    if (code != 0) {
        // A link that ended with an error code did not do its work, whatever files it left.
        tk::kom3(Value::array({Value("Program komunikacyjny zakon`czyl` prace` z bl`e`dem !"),
                               Value("Kod bl`e`du: " + std::to_string(code))}),
                 0, 0, 3);
        pisz_error("wrk - Praca programu komunikacyjnego.\r\n" + space(12) + "Kod bledu " +
                       std::to_string(code) + ": " + link,
                   "FISK\\ERROR.WRK", false, true);
        return false;
    }
    return true;
}

// czy_plik says what dopisywany is: true for the path of a file to copy in, false for the text
// itself. When do_pliku can be neither opened nor created, the entry is dropped without a message.
void pisz_error(const std::string& dopisywany, const std::string& do_pliku, bool czy_plik,
                bool czy_data) {
    int h = fs::fopen(do_pliku, fs::FO_READWRITE);
    bool anew = h < 0;
    // The seek gives the size and at once places the writing at the end. A file of 500000 bytes is
    // still appended to; one of 500001 is closed and begun anew.
    if (h >= 0 && fs::fseek(h, 0, 2) > kCollectionLimit) {
        if (!fs::fclose(h)) {
            tk::kom3(Value("Bl`a`d zamknie`cia pliku pomocniczego !"), 0, 0, 3);
            return;
        }
        anew = true;
    }
    if (anew) {
        h = fs::fcreate(do_pliku);
        if (h < 0) return;
    }
    if (czy_data) {
        int y = 0, m = 0, d = 0;
        const Date now = today();
        split_date(now, y, m, d);
        fs::fwrite(h, "\r\n==> " + std::to_string(d) + " " + cmonth(now) + " " + std::to_string(y) +
                          ", " + time_hhmmss() + ", " + alltrim(memvar::text("pikoperator")) +
                          "\r\n\t");
    }
    if (czy_plik) {
        const int src = fs::fopen(dopisywany, fs::FO_READ);
        if (src >= 0) {
            std::string block;
            for (;;) {
                // A short read ends the copying: 120 bytes come as 50, 50 and 20, while exactly
                // 100 need a third read that gives 0.
                const long n = fs::fread(src, block, 50);
                if (n <= 0 || fs::fwrite(h, block) < n || n < 50) break;
            }
            fs::fclose(src);
        }
    } else {
        fs::fwrite(h, dopisywany);
    }
    fs::fclose(h);
}

// True means the link did report an error, so odb_opakow takes the opposite as its success.
bool err_link() {
    db::WorkArea* slo = db::areas().find("fisk_slo");
    const std::string kodslo = slo ? db::field_text(*slo, "kodslo") : "";
    const std::string error_file = "FISK\\" + geterrname(kodslo);
    if (!fs::file(error_file)) return false;
    {
        // Collected before the question, so the text is kept whatever the operator answers.
        tk::WindowGuard note(tk::kom4(Value("kopiowanie zbioru z zawartos`cia` bl`e`du ...")));
        pisz_error(error_file, "FISK\\" + getwrkerr(kodslo), true, true);
    }
    if (tk::decyzja(true, Value("Czy chcesz przegla`dac` zbio`r z opisem bl`e`du ?"), 0, 0,
                    Value::array({Value("Wysta`pil` bl`a`d podczas dzial`ania programu "
                                        "komunikacyjnego !")})))
        tk::mk_viewer(fs::map_path(error_file));
    // Left in place, this file would make the check after the next run report an old error.
    fs::e_filedelete(error_file);
    return true;
}

}  // namespace devices
