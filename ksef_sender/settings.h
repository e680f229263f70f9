// The sender's settings: the command line over the settings file "ksef_sender.ini" of the
// enterprise's KSEF_XML folder; the environment (test, demo, production) and the NIP come
// from the enterprise's record in PRZEDS; and the KSeF token, read from a file that only its owner
// may read, or from the environment variable KSEF_TOKEN. The token is kept in memory only.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ksef_sender/api.h"

namespace ksef {

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Settings {
    std::string data_folder;   // the enterprise's data folder (native path)
    std::string enterprise;    // its code in PRZEDS
    std::string environment;   // "test", "demo" or "prod": the enterprise's ksef_srod
    std::string base_url;      // the API's address, ".../v2"
    std::string nip;           // the enterprise's NIP for receiving (digits)
    std::string enterprise_nip;  // the enterprise's own NIP (digits): every hand-off's
    std::string token_file;    // "" : the environment variable KSEF_TOKEN
    std::string ca_file;       // trusted authorities instead of the system's ("" : system)
    std::string receive_from;  // first moment fetched when nothing was fetched yet (ISO 8601)
    bool once = false;         // one pass, then end
    int interval = 300;        // seconds between passes of the loop
    int passes = 0;            // passes of the loop (0: until stopped)
    int wait_kop = 60;         // seconds the receiver waits for the program's reading lock
    bool send = true, receive = true;
    Limits limits;
};

// The environment of the enterprise's KSeF code: "P" production ("prod"), "D" demo, any
// other value test.
std::string environment_of(const std::string& code);
// The address of a named environment ("test", "demo", "prod").
std::string environment_url(const std::string& name);

// The settings from the command line and the settings file; throws SettingsError with the
// message for the user. The usage text comes back in *usage when asked for (--help).
Settings read_settings(const std::vector<std::string>& args, bool* help = nullptr);
const char* usage_text();

// The KSeF token: from the token file (refused when it is not a regular file of the user or
// when others may read or write it) or from KSEF_TOKEN; throws SettingsError.
std::string read_token(const Settings& s);

// The NIP as digits only ("PL 526-587-76-35" -> "5265877635").
std::string nip_digits(const std::string& nip);

}  // namespace ksef
