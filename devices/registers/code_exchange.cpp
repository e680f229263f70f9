// The additional barcodes a Delta (SYSTEM 600/ALFA) register keeps: read by its link into an
// auxiliary file, or a codes file sent to it, through the kind's link program.
#include <filesystem>
#include <optional>
#include <string>

#include "devices/devices.h"
#include "devices/register_codes.h"
#include "devices/registers/exchange.h"
#include "fiscal/config/config.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

int event_of(const std::string& co) {
    if (co == "11") return 8527;
    if (co == "12") return 8528;
    if (co == "13") return 8529;
    if (co == "14") return 8530;
    return 8531;
}

// FISK_SLO on the kind of the register FISK_URZ stands on; false when there is none.
bool on_kind(db::WorkArea& urz, db::WorkArea& slo) {
    const std::string kod = db::field_text(urz, "kodslo");
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo") == kod) return true;
    return false;
}

// FISK_URZ and FISK_SLO open, FISK_SLO on the kind of the register FISK_URZ stands on; false
// after the event and the message (no_kind when the kind is missing).
bool device_ready(int event, const char* no_kind, db::WorkArea*& urz, db::WorkArea*& slo) {
    urz = db::areas().find("fisk_urz");
    slo = db::areas().find("fisk_slo");
    if (!urz || !slo) {
        fs::raport(event, "Zamkniete bazy fiskalne");
        tk::kom3(Value("Zamknie`te bazy fiskalne !"), 0, 0, 3);
        return false;
    }
    if (!on_kind(*urz, *slo)) {
        fs::raport(event, "Brak urzadzenia w bazie FISK_SLO");
        tk::kom3(Value(no_kind), 0, 0, 3);
        return false;
    }
    return true;
}

// The empty file the link program reads the codes into, made in the fiscal folder; a failure
// is logged and told.
bool empty_read_file(const std::string& filename, int event) {
    const int h = fs::fcreate("fisk\\" + filename);
    if (h < 0) {
        fs::raport(event, "Blad przy tworzeniu zbioru pomocniczego");
        tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego !"), 0, 0, 3);
        return false;
    }
    if (!fs::fclose(h)) {
        fs::raport(event, "Blad zamkniecia pliku pomocniczego");
        tk::kom3(Value("Bl`a`d zamknie`cia zbioru pomocniczego !"), 0, 0, 3);
        return false;
    }
    return true;
}

// After a link run: its error file looked at, the outcome logged (the error's text is the
// reads' own, a sending's ends "link'a.").
bool after_run(bool ran, int event, const char* error = "Blad podczas dzialania linka") {
    bool ok = ran;
    if (ran) {
        ok = !err_link();
        if (ok && memvar::num("p_query") > 2)
            tk::kom3(Value("Uruchomienie programu komunikacyjnego przebiegl`o poprawnie !"), 0, 0,
                     3);
        fs::raport(event, "Uruchomienie link'a - OK.");
        if (!ok) fs::raport(event, error);
    } else {
        fs::raport(event, "Uruchomienie link'a - FAIL.");
    }
    return ok;
}

}  // namespace

void remove_link_work_files() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fs::map_path("fisk"), ec)) {
        const std::string name = lower_ascii(e.path().filename().string());
        if (name.rfind("ks", 0) == 0 && name.find('.') != std::string::npos)
            std::filesystem::remove(e.path(), ec);
    }
}

ModemCall::ModemCall(Family family, const std::string& kodurz) {
    used_ = family == Family::sys600 && fiscal::modem_przypisany(kodurz, Value(false), Value(true));
    if (used_) ok_ = fiscal::modem_uruchom(true);
}

ModemCall::~ModemCall() {
    if (!used_) return;
    try {
        remove_link_work_files();
        fiscal::modem_uruchom(false);
    } catch (...) {
    }
}

namespace {

const char* const kSendError = "Blad podczas dzialania link'a.";

void remove_work_files() {
    remove_link_work_files();
}

// The data test of a codes file: whether its first record holds a code record's mark; czy_ok
// false after the event and the message when the file cannot be opened.
bool codes_in_file(const std::string& filename, std::string_view kod, std::string_view mark,
                   bool& czy_ok, int event) {
    czy_ok = true;
    const int h = fs::fopen("fisk\\" + filename, fs::FO_READ);
    if (h < 0) {
        czy_ok = false;
        fs::raport(event, "Blad otwarcia zbioru pomocniczego");
        tk::kom3(Value("Bl`a`d otwarcia zbioru pomocniczego !"), 0, 0, 3);
        return false;
    }
    std::string line;
    const bool some = freadline(h, kod, 60, line) && line.find(mark) != std::string::npos;
    fs::fclose(h);
    return some;
}

}  // namespace

bool dk_sa_dane(const std::string& filename, bool& czy_ok, int event) {
    return codes_in_file(filename, "  2  4", "$", czy_ok, event);
}

bool pk_sa_dane(const std::string& filename, bool& czy_ok, int event) {
    return codes_in_file(filename, "  2  7", "\",\"", czy_ok, event);
}

bool d_kodyzkasy(const std::string&, std::string& filename) {
    constexpr int kEvent = 8527;
    filename = substr(fs::nazwa_procesu(), 3) + "f.odk";
    db::WorkArea *urz = nullptr, *slo = nullptr;
    if (!device_ready(kEvent, "Bl`e`dne dane w bazie fiskalnej (slownikowej) !", urz, slo))
        return false;
    const std::string program = alltrim(db::field_text(*slo, "komunik"));
    const bool debug = fs::file("DEBUG");
    const std::string exe = program.substr(0, program.find(' '));
    if (!debug && (exe.empty() || !fs::file("fisk\\" + exe))) {
        tk::kom3(Value("Nie znaleziono programu komunikacyjnego !"), 0, 0, 3);
        fs::raport(kEvent, "Nie znaleziono link'a");
        return false;
    }
    if (!empty_read_file(filename, kEvent)) return false;
    bool ran = true;
    // A register on a dial-up modem is let go once the link's error file was looked for: the
    // hang-up's own check would take it otherwise.
    std::optional<ModemCall> modem;
    {
        tk::WindowGuard note(tk::kom4(Value("czytanie kodo`w kreskowych z kasy fiskalnej ...")));
        if (debug) {
            tk::mk_viewer(fs::map_path("fisk\\" + filename),
                          "Kody kreskowe odczytane z kasy DELTA, plik: " + filename);
        } else {
            modem.emplace(family_of(db::field_text(*urz, "kodslo")),
                          db::field_text(*urz, "kodurz"));
            ran = modem->ok() &&
                  run_link(program + getprogline(db::field_text(*urz, "kodslo"), filename, "11"));
        }
    }
    const bool ok = after_run(ran, kEvent);
    modem.reset();
    if (!ok) {
        remove_work_files();
        fs::e_filedelete("fisk\\" + filename);
    }
    return ok;
}

bool p_kodyzkasy(std::string& filename) {
    constexpr int kEvent = 8527;
    const bool debug = fs::file("DEBUG");
    filename = debug ? std::string("kodyzkasy.odk") : substr(fs::nazwa_procesu(), 3) + "f.odk";
    db::WorkArea *urz = nullptr, *slo = nullptr;
    if (!device_ready(kEvent, "Bl`e`dne dane w bazie fiskalnej (slownikowej) !", urz, slo))
        return false;
    // Only a register driven through the driver library's DLL, with the newer link's files.
    if (!czy_posdll(db::field_text(*urz, "eprom")) || !spr_posnew_prog()) return false;
    const std::string program = "posnnew.exe";
    if (!debug && !fs::file("fisk\\" + program)) {
        tk::kom3(Value("Nie znaleziono programu komunikacyjnego !"), 0, 0, 3);
        fs::raport(kEvent, "Nie znaleziono link'a");
        return false;
    }
    if (!debug && !empty_read_file(filename, kEvent)) return false;
    bool ran = true;
    {
        tk::WindowGuard note(tk::kom4(Value("czytanie kodo`w kreskowych z kasy fiskalnej ...")));
        if (debug)
            tk::mk_viewer(fs::map_path("fisk\\" + filename),
                          "Kody kreskowe odczytane z kasy POSNET, plik: " + filename);
        else
            ran = run_link(program + getprogline(db::field_text(*urz, "kodslo"), filename, "11"));
    }
    const bool ok = after_run(ran, kEvent);
    if (!ok) {
        remove_work_files();
        fs::e_filedelete("fisk\\" + filename);
    }
    return ok;
}

bool kodydokasy(const std::string& co, const std::string& filename) {
    const int event = event_of(co);
    // A file without a code record is nothing to send, and that counts as sent.
    if (co != "15") {
        bool czy_ok = false;
        if (!dk_sa_dane(filename, czy_ok, event)) return czy_ok;
    }
    db::WorkArea *urz = nullptr, *slo = nullptr;
    if (!device_ready(event, "Trzeba wykonac` indeksowanie !", urz, slo)) return false;
    const std::string program = alltrim(db::field_text(*slo, "komunik"));
    bool ok = true;
    if (fs::file("DEBUG")) {
        if (!filename.empty()) tk::mk_viewer(fs::map_path("fisk\\" + filename));
    } else {
        const std::string exe = program.substr(0, program.find(' '));
        if (exe.empty() || !fs::file("fisk\\" + exe)) {
            fs::raport(event, "Nie znaleziono linka");
            tk::kom3(Value("Nie znaleziono programu komunikacyjnego !"), 0, 0, 3);
            fs::raport(8500, "Nie znaleziono link'a kasy fiskalnej.");
            return false;
        }
        tk::WindowGuard note(tk::kom4(Value("przesyl` danych do kasy fiskalnej ...")));
        const ModemCall modem(family_of(db::field_text(*urz, "kodslo")),
                              db::field_text(*urz, "kodurz"));
        ok = after_run(modem.ok() && run_link(program + getprogline(db::field_text(*urz, "kodslo"),
                                                                    filename, co)),
                       event, kSendError);
    }
    remove_work_files();
    return ok;
}

bool kodypos2kasa(const std::string& co, const std::string& filename, const std::string& cplu) {
    const int event = event_of(co);
    // The goods item's codes ("14") and the deletion of all ("15") go without the data test.
    if (co != "14" && co != "15") {
        bool czy_ok = false;
        if (!pk_sa_dane(filename, czy_ok, event)) return czy_ok;
    }
    db::WorkArea *urz = nullptr, *slo = nullptr;
    if (!device_ready(event, "Trzeba wykonac` indeksowanie !", urz, slo)) return false;
    if (!czy_posdll(db::field_text(*urz, "eprom")) || !spr_posnew_prog()) return false;
    const std::string program = "posnnew.exe";
    bool ok = true;
    if (fs::file("DEBUG")) {
        if (!filename.empty()) tk::mk_viewer(fs::map_path("fisk\\" + filename));
    } else {
        if (!fs::file("fisk\\" + program)) {
            fs::raport(event, "Nie znaleziono linka");
            tk::kom3(Value("Nie znaleziono programu komunikacyjnego !"), 0, 0, 3);
            fs::raport(8500, "Nie znaleziono link'a kasy fiskalnej.");
            return false;
        }
        tk::WindowGuard note(tk::kom4(Value("przesyl` danych do kasy fiskalnej ...")));
        ok = after_run(run_link(program + getprogline(db::field_text(*urz, "kodslo"), filename, co,
                                                      0, Value(), Value(), 0, cplu)),
                       event, kSendError);
    }
    remove_work_files();
    return ok;
}

}  // namespace devices
