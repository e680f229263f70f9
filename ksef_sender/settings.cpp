// See settings.h.
#include "ksef_sender/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ksef_sender/api.h"
#include "ksef_sender/tables.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"

namespace ksef {

namespace fs = platform::fs;

// The match is exact, so "p" or an empty field also gives "test": only a record that plainly says
// "P" selects production.
std::string environment_of(const std::string& code) {
    if (code == "P") return "prod";
    if (code == "D") return "demo";
    return "test";
}

// A name it does not know gets the test address, in step with environment_of. A new environment
// needs a branch in both functions, or it would silently go to the test system.
std::string environment_url(const std::string& name) {
    if (name == "prod") return "https://api.ksef.mf.gov.pl/v2";
    if (name == "demo") return "https://api-demo.ksef.mf.gov.pl/v2";
    return "https://api-test.ksef.mf.gov.pl/v2";
}

// The 300 seconds quoted for --co repeat Settings::interval by hand; change the two together.
const char* usage_text() {
    return "Uzycie: ksef_sender --dane <folder danych przedsiebiorstwa> [opcje]\n"
           "  --raz                jeden przebieg (bez tego: praca w petli)\n"
           "  --co <sekundy>       odstep miedzy przebiegami petli (domyslnie 300)\n"
           "  --przebiegi <n>      liczba przebiegow petli (domyslnie bez konca)\n"
           "  --adres <https://..> adres API zamiast adresu srodowiska przedsiebiorstwa\n"
           "                       (serwer zastepczy, posrednik)\n"
           "  --nip <NIP>          NIP do odbioru faktur zamiast NIP-u przedsiebiorstwa\n"
           "  --plik-tokena <plik> plik z tokenem KSeF (tylko dla wlasciciela); bez niego\n"
           "                       token ze zmiennej srodowiska KSEF_TOKEN\n"
           "  --plik-ca <plik>     zaufane certyfikaty (PEM) zamiast systemowych\n"
           "  --od <data>          poczatek odbioru, gdy nic jeszcze nie odebrano (ISO 8601)\n"
           "  --czas-przebiegu <s> najdluzszy czas jednego przebiegu (domyslnie 300)\n"
           "  --tylko-wysylka | --tylko-odbior\n"
           "Srodowisko KSeF (testowe, demo, produkcyjne) i NIP bierze z danych przedsiebiorstwa\n"
           "(PRZEDS w folderze nad folderem danych). Ustawienia mozna tez zapisac\n"
           "w KSEF_XML/ksef_sender.ini, sekcja [KSeF]: PlikTokena, PlikCA, Od, Co.\n";
}

// Neither the length nor the check digit is tested, and text without digits comes back empty.
std::string nip_digits(const std::string& nip) {
    std::string out;
    for (char c : nip)
        if (std::isdigit(static_cast<unsigned char>(c))) out += c;
    return out;
}

// Works in stages: raw texts from the command line, gaps filled from the settings file, the
// enterprise looked up from the data folder, then the checks. As the checks come last, a pause or
// a date from the file is held to the same rules as one typed as an option.
Settings read_settings(const std::vector<std::string>& args, bool* help) {
    Settings s;
    // Held as text until both sources are read, since empty is what marks a value as not given; a
    // number with a default could not show that.
    std::string address, nip, token_file, ca_file, from, every, pass_time;
    // Moves the loop's own index on to the value. With {"--co", "60", "--raz"} and i = 0 it
    // returns "60" and leaves i = 1, so the loop goes on at "--raz".
    auto value = [&](size_t& i) -> std::string {
        if (i + 1 >= args.size()) throw SettingsError("Brak wartosci opcji " + args[i]);
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Leaves before the folder check, so help works without --dane. The settings returned are
        // then incomplete, and the caller must look at *help before using them.
        if (a == "--help" || a == "-h") {
            if (help) *help = true;
            return s;
        } else if (a == "--dane") {
            s.data_folder = fs::map_path(value(i));
        } else if (a == "--raz") {
            s.once = true;
        } else if (a == "--co") {
            every = value(i);
        } else if (a == "--przebiegi") {
            s.passes = std::atoi(value(i).c_str());
        } else if (a == "--adres") {
            address = value(i);
        } else if (a == "--nip") {
            nip = value(i);
        } else if (a == "--plik-tokena") {
            token_file = value(i);
        } else if (a == "--plik-ca") {
            ca_file = value(i);
        } else if (a == "--od") {
            from = value(i);
        } else if (a == "--czas-przebiegu") {
            pass_time = value(i);
        } else if (a == "--tylko-wysylka") {
            // Both directions start switched on; each of the two "only" options clears the
            // opposite one.
            s.receive = false;
        } else if (a == "--tylko-odbior") {
            s.send = false;
        } else {
            throw SettingsError("Nieznana opcja: " + a);
        }
    }
    if (s.data_folder.empty() || !std::filesystem::is_directory(s.data_folder))
        throw SettingsError("Brak folderu danych przedsiebiorstwa (--dane)");
    // The settings file fills what the command line left out.
    std::string ksef_dir = fs::find_in_folder(s.data_folder, "KSEF_XML");
    // The folder and the file are both optional. The address, the NIP and the run mode are not
    // read from the file, only from the command line.
    if (!ksef_dir.empty()) {
        std::string path = fs::find_in_folder(ksef_dir, "ksef_sender.ini");
        if (!path.empty()) {
            fs::IniFile ini(path);
            if (token_file.empty()) token_file = ini.get_string("KSeF", "PlikTokena");
            if (ca_file.empty()) ca_file = ini.get_string("KSeF", "PlikCA");
            if (from.empty()) from = ini.get_string("KSeF", "Od");
            if (every.empty()) every = ini.get_string("KSeF", "Co");
            if (pass_time.empty()) pass_time = ini.get_string("KSeF", "CzasPrzebiegu");
        }
    }
    EnterpriseRecord e;
    // Lookup errors come as other exception types; they are turned into SettingsError, keeping
    // their reason, so that the caller has one type to report.
    try {
        e = enterprise_of(s.data_folder);
    } catch (const std::exception& x) {
        throw SettingsError(std::string("Nie mozna ustalic przedsiebiorstwa folderu danych: ") +
                            x.what());
    }
    s.enterprise = e.code;
    s.environment = environment_of(e.environment);
    // An address given by hand replaces only the URL; s.environment still names the enterprise's
    // own environment. The prefix must match exactly, in lower case.
    if (address.empty()) {
        s.base_url = environment_url(s.environment);
    } else if (address.rfind("https://", 0) == 0) {
        s.base_url = address;
    } else {
        throw SettingsError("Adres API musi zaczynac sie od https://: " + address);
    }
    // --nip changes only whose invoices are received. The NIP that hand-offs must name still comes
    // from the enterprise's record.
    s.nip = nip_digits(nip.empty() ? e.nip : nip);
    s.enterprise_nip = nip_digits(e.nip);
    s.token_file = token_file;
    s.ca_file = ca_file;
    // The first moment of the receiving, as the system writes its moments; the pause between
    // passes in whole seconds, at most a day. Anything else is refused, never read as a part of
    // it ("1e20" as 1) or passed over.
    if (!from.empty() && !iso_seconds(from))
        throw SettingsError("Niepoprawna chwila poczatku odbioru (Od): " + from.substr(0, 40));
    s.receive_from = from;
    if (!every.empty()) {
        // Five digits are enough for 86400 and keep atoi within int. Text such as "1e20" or "+60"
        // becomes 0 and fails the range check below, as does "99999". An empty value skips all
        // this and keeps the default.
        const bool digits =
            every.size() <= 5 && every.find_first_not_of("0123456789") == std::string::npos;
        const int seconds = digits ? std::atoi(every.c_str()) : 0;
        if (seconds < 1 || seconds > 86400)
            throw SettingsError("Niepoprawny odstep przebiegow (Co): " + every.substr(0, 40));
        s.interval = seconds;
    }
    if (!pass_time.empty()) {
        // Same scheme with up to six digits, so 999999 is the highest value accepted.
        bool digits =
            pass_time.size() <= 6 && pass_time.find_first_not_of("0123456789") == std::string::npos;
        int seconds = digits ? std::atoi(pass_time.c_str()) : 0;
        if (seconds < 1) throw SettingsError("Niepoprawny czas przebiegu: " + pass_time);
        s.limits.pass_seconds = seconds;
    }
    return s;
}

// A named token file is the only source used: if it proves empty, the call fails even when
// KSEF_TOKEN is set.
std::string read_token(const Settings& s) {
    std::string token;
    if (!s.token_file.empty()) {
        struct stat st {};
        // stat follows symbolic links, so the type, owner and mode tested are those of the link's
        // target.
        if (::stat(s.token_file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw SettingsError("Brak pliku tokena KSeF: " + s.token_file);
        if (st.st_uid != ::geteuid())
            throw SettingsError("Plik tokena KSeF " + s.token_file +
                                " nalezy do innego uzytkownika; odmowa uzycia");
        // The mask covers every group and other bit: 0600 & 077 is 0 and passes, 0640 & 077 is 040
        // and is refused.
        if ((st.st_mode & 077) != 0)
            throw SettingsError("Plik tokena KSeF " + s.token_file +
                                " moga czytac inni uzytkownicy; odmowa uzycia (ustaw prawa 600)");
        // Only the first line counts. A file that cannot be opened leaves the token empty, which
        // the last check reports.
        std::ifstream in(s.token_file);
        std::getline(in, token);
    } else if (const char* env = std::getenv("KSEF_TOKEN")) {
        token = env;
    }
    // getline drops only the newline, so a file with Windows line ends would otherwise leave a
    // carriage return in the token.
    while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back())))
        token.pop_back();
    size_t b = token.find_first_not_of(" \t");
    token = b == std::string::npos ? std::string() : token.substr(b);
    if (token.empty())
        throw SettingsError("Brak tokena KSeF (--plik-tokena albo zmienna KSEF_TOKEN)");
    return token;
}

}  // namespace ksef
