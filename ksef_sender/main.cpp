// ksef_sender: sends the e-invoices the program hands over to the national e-invoice system
// and fetches the e-invoices received there, for one enterprise's data folder; once (--raz)
// or in a loop. See README.md beside this file for its use and the files it keeps.
#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ksef_sender/api.h"
#include "ksef_sender/http.h"
#include "ksef_sender/log.h"
#include "ksef_sender/receiving.h"
#include "ksef_sender/sending.h"
#include "ksef_sender/settings.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

// One pass: sending first, then receiving. False when something was left for later.
bool pass(const ksef::Settings& s, ksef::Api& api, const std::string& token, const ksef::Log& log) {
    bool ok = true;
    api.begin_pass();
    if (s.send) {
        try {
            ksef::SendSummary r =
                ksef::send_handoffs(s.data_folder, s.enterprise, s.enterprise_nip, api, token, log);
            if (r.interrupted || r.left || r.set_aside) ok = false;
            if (r.numbered || r.rejected || r.files)
                log.line("Wysylka: numery KSeF " + std::to_string(r.numbered) + ", odrzucone " +
                         std::to_string(r.rejected) + ", wykonane pliki przekazania " +
                         std::to_string(r.files));
        } catch (const std::exception& e) {
            log.line("Wysylka nieudana: " + ksef::failure_text(e));
            ok = false;
        }
    }
    if (s.receive) {
        if (s.nip.size() != 10) {
            log.line("Odbior pominiety: brak NIP-u przedsiebiorstwa (--nip)");
        } else {
            try {
                api.set_credentials(s.nip, token);
                ksef::ReceiveSummary r =
                    ksef::receive_invoices(s.data_folder, s.receive_from, s.wait_kop, api, log);
                if (r.waited || r.held_back || r.more_left) ok = false;
                if (r.received || r.set_aside)
                    log.line("Odbior: odebrane " + std::to_string(r.received) + ", wadliwe " +
                             std::to_string(r.set_aside));
            } catch (const std::exception& e) {
                log.line("Odbior przerwany: " + ksef::failure_text(e) +
                         "; reszta w nastepnym przebiegu");
                ok = false;
            }
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ksef::Log log;  // the error output until the log file is known
    // However the run ends, the tables still open are closed at the end of main; what could not
    // be written goes to the log, a table by its name and folder.
    const platform::db::AreasClosedAtEnd tables_closed(
        [&log](const std::string& m) { log.line("Zamkniecie tabel: " + m); },
        [](const std::exception& e) { return ksef::failure_text(e); });
    ksef::Settings s;
    std::string token;
    try {
        bool help = false;
        s = ksef::read_settings(args, &help);
        if (help) {
            std::cout << ksef::usage_text();
            return 0;
        }
        token = ksef::read_token(s);
    } catch (const ksef::SettingsError& e) {
        std::cerr << "ksef_sender: " << e.what() << "\n" << ksef::usage_text();
        return 1;
    }
    std::string ksef_dir = platform::fs::find_in_folder(s.data_folder, "KSEF_XML");
    if (ksef_dir.empty()) ksef_dir = s.data_folder + "/KSEF_XML";
    std::error_code ec;
    std::filesystem::create_directories(ksef_dir, ec);
    log.set_path(ksef_dir + "/ksef_sender.log");
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);  // a connection the server closed is an error, not an end
    try {
        ksef::Http http(s.ca_file);
        ksef::Api api(http, s.base_url, log, s.limits);
        log.line("Start: przedsiebiorstwo " + s.enterprise + ", srodowisko " + s.environment +
                 ", " + s.base_url);
        bool ok = true;
        for (int n = 1; !g_stop; ++n) {
            ok = pass(s, api, token, log);
            if (s.once || (s.passes > 0 && n >= s.passes)) break;
            for (int i = 0; i < s.interval && !g_stop; ++i)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        return ok ? 0 : 2;
    } catch (const std::exception& e) {
        log.line("Blad: " + ksef::failure_text(e));
        return 2;
    }
}
