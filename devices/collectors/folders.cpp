// Where a collector's files live and how its loaders are called: the device's working folder
// (its goods table), the exchange folder "KOLEKTOR", the names of the exchange files of the
// current KOLE_URZ device, the 8400 marker of application 8's program files and the loader
// command lines (or the reader's INI file). Nothing here shows a message or writes a table.
//
// The working folder lies inside the enterprise's data folder ("KOLE" + branch + device code,
// blanks as "_"); a device code or branch that could step out of it (a separator, "..", a drive
// colon, a wildcard) gives no folder at all.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/folder_tools.h"

using namespace platform;

namespace devices {
namespace {

db::WorkArea* device() {
    return db::areas().find("kole_urz");
}

std::string device_text(const char* field) {
    db::WorkArea* k = device();
    return k ? db::field_text(*k, field) : std::string();
}

int device_num(const char* field) {
    db::WorkArea* k = device();
    return k ? static_cast<int>(db::field_num(*k, field)) : 0;
}

// The ending of a device's exchange file names: branch + code (blanks as "_") + ".txt".
std::string device_ending(const std::string& zaklad, const std::string& kodurz) {
    return zaklad + strtran(kodurz, " ", "_") + ".txt";
}

std::string digits(int n) {
    return std::to_string(n);
}

// The absolute path of a file of the exchange folder, as a loader is given it.
std::string exchange_path(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return (here / collectors::kFolder / name).string();
}

}  // namespace

bool kl_c8000(std::string_view kodslo) {
    return kodslo == " 10  1";
}
bool kl_mscpl2(std::string_view kodslo) {
    return kodslo == " 10  2";
}
bool kl_cpt711(std::string_view kodslo) {
    return kodslo == " 10  3";
}

std::string kl_katalog(const Value& zaklad, const Value& kodurz) {
    const std::string branch = zaklad.is_char() ? zaklad.str() : device_text("zaklad");
    const std::string code = kodurz.is_char() ? kodurz.str() : device_text("kodurz");
    // Branch and device codes are letters, digits and blanks: nothing that could name a folder.
    auto plain = [](const std::string& t) {
        return !alltrim(t).empty() && std::all_of(t.begin(), t.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == ' ';
        });
    };
    if (!plain(branch) || !plain(code)) return {};
    return suite::przeds_path() + "KOLE" + branch + strtran(code, " ", "_");
}

std::string kl_end_file() {
    return device_ending(suite::zaklad(), device_text("kodurz"));
}

bool collectors::drop_device_files(const std::string& zaklad, const std::string& kodurz,
                                   std::string& left) {
    const std::string folder = kl_katalog(Value(zaklad), Value(kodurz));
    if (folder.empty()) {
        left = "KOLE" + zaklad + kodurz;
        return false;
    }
    if (fs::isdir(folder) &&
        !(tk::delstruct(folder, suite::przeds_path()) && tk::e_remdir(folder) == 0)) {
        left = folder;
        return false;
    }
    const std::string ending = upper_ascii(device_ending(zaklad, kodurz));
    std::error_code ec;
    const std::filesystem::path exchange = fs::map_path(collectors::kFolder);
    if (!std::filesystem::is_directory(exchange, ec)) return true;
    std::vector<std::filesystem::path> own;
    for (const auto& e : std::filesystem::directory_iterator(exchange, ec)) {
        const std::string name = e.path().filename().string();
        std::error_code kind;
        if (!e.is_directory(kind) && name.size() >= ending.size() &&
            upper_ascii(name.substr(name.size() - ending.size())) == ending)
            own.push_back(e.path());
    }
    if (ec) {
        left = collectors::kFolder;
        return false;
    }
    for (const std::filesystem::path& f : own)
        if (std::filesystem::remove(f, ec); ec) {
            left = std::string(collectors::kFolder) + "\\" + f.filename().string();
            return false;
        }
    return true;
}

std::string kl_plik(int program, int file) {
    const int app = device_num("aplikacja");
    std::string name;
    if (app > 0) name = alltrim(platform::devices::collector_base_name(app, program, file));
    if ((program != 1 || file != 1) && !name.empty()) name += kl_end_file();
    // A device code from the record that would make the name reach another folder gives none.
    return name.empty() || fs::sprawdz_naz(name) ? name : std::string();
}

std::string kl_8400(const std::string& file) {
    const size_t at = upper_ascii(file).find(".AGX");
    if (at == std::string::npos) return file;
    std::string first = file.substr(0, at);
    const std::string up = upper_ascii(first);
    auto ends = [&](const char* tail) {
        const std::string t(tail);
        return up.size() >= t.size() && up.compare(up.size() - t.size(), t.size(), t) == 0;
    };
    if (ends("DOSTAWA") || ends("INWENTAR") || ends("KODY")) first += "8400";
    return first + file.substr(at);
}

std::string kl_getprog(int program, int command, const std::string& file, const Value& aplikacja) {
    namespace pd = platform::devices;
    const int app =
        aplikacja.is_num() ? static_cast<int>(aplikacja.num()) : device_num("aplikacja");
    const std::string kind = device_text("kodslo");
    const std::string loader = pd::collector_loader(kind, app, program);
    const int port = device_num("komunik"), speed = device_num("transmisja");
    const int komun = device_num("urz_komun");
    const std::string com = digits(port);
    if (kl_c8000(kind) && app == 8 && (program == 1 || program == 2))
        return loader + " " + file + "," + com + "," + pd::collector_speed_name(speed, true) + "," +
               digits(komun) + ",0,0";
    if (kl_c8000(kind) && app == 8 && program == 3) {
        const std::vector<std::string> ini = {exchange_path(file),
                                              "1",
                                              com,
                                              pd::collector_speed_name(speed, true),
                                              "1",
                                              "1",
                                              "1",
                                              "0",
                                              "0",
                                              "0",
                                              "0",
                                              "2",
                                              "2",
                                              "0",
                                              "0",
                                              "0",
                                              "0",
                                              "0",
                                              "3",
                                              "0",
                                              "9",
                                              "0",
                                              "2",
                                              "1",
                                              "",
                                              "",
                                              "1"};
        fs::makedir("KOLEKT_1");
        return fs::array2file("KOLEKT_1/Data_Read.ini", ini) ? loader : std::string();
    }
    if ((kl_c8000(kind) && app == 2 && program == 1) || (kl_cpt711(kind) && program == 1))
        return loader + " " + file + "," + com + "," + digits(6 - speed);
    return loader + " " + pd::collector_loader_word() + " " +
           pd::collector_communication(komun, 2) + " " + alltrim(pd::collector_port_name(port)) +
           " " + pd::collector_speed_name(speed) + " " + pd::collector_operation_word(command) +
           " " + file;
}

}  // namespace devices
