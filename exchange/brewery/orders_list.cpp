// The choice of the brewery's order file and the processed-file list KP\zam_zap.lst: the
// server's listing (names a download would refuse left out and said) shown with the files an
// order was made from marked (the list trimmed on
// request to the names still on the server when it grows past its limit), the exchange folder's
// files, and a name added to the list once its order is written. The list is written whole
// under a temporary name and renamed, so it is never left half-written.
#include <algorithm>
#include <string>
#include <vector>

#include "exchange/brewery/orders.h"
#include "exchange/brewery/settings_sets.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

namespace {

constexpr size_t kListLimit = 3000;
// The built-in service operator, for whom the trimming question always comes.
constexpr const char* kServiceOperator = "ZUVORUZIR";
constexpr const char* kPickTitle = "Wybierz plik do utworzenia zamo`wienia";

bool write_list(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + "\r\n";
    return fs::write_file_atomic(processed_list_file(), text);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The pick list (one blank and the name shown in 45 before each mark): the chosen file's whole
// name as the listing gives it, "" on Esc.
std::string pick(const std::vector<std::string>& rows, const std::vector<std::string>& names) {
    tk::MenuOptions o;
    o.top = 10;
    o.left = 10;
    o.title = kPickTitle;
    const int chosen = tk::menu(rows, o);
    if (chosen <= 0) return {};
    return names[static_cast<size_t>(chosen - 1)];
}

// A name as a message may show it: control bytes as "?", cut to 40.
std::string shown_name(const std::string& name) {
    std::string s = name.substr(0, 40);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return s;
}

// The names a download or a reading would take: a plain file name (no folder, no control
// byte); the others left out of the list and said once, with the first of them.
std::vector<std::string> offered(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    size_t refused = 0;
    std::string first;
    for (const std::string& n : names) {
        if (fs::sprawdz_naz(n)) {
            out.push_back(n);
        } else if (refused++ == 0) {
            first = n;
        }
    }
    if (refused > 0)
        tk::kom3(Value::array({Value("Pominie`to " + std::to_string(refused) +
                                     " plik(o`w) o niedozwolonej nazwie, np.:"),
                               Value("\"" + shown_name(first) + "\"")}),
                 0, 0, 5);
    return out;
}

}  // namespace

std::string processed_list_file() {
    return stock::brewery::kp_folder() + "zam_zap.lst";
}

std::vector<std::string> processed_names() {
    return fs::file(processed_list_file()) ? fs::file2array(processed_list_file())
                                           : std::vector<std::string>{};
}

bool mark_processed(const std::string& name) {
    std::vector<std::string> names = processed_names();
    if (contains(names, name)) return true;
    names.push_back(name);
    if (write_list(names)) return true;
    tk::kom3(
        Value::array({Value("Plik z lista` pliko`w, na podstawie kto`rych utworzono zamo`wienia"),
                      Value("nie zostal` zapisany."),
                      Value("Plik: " + fs::map_path(processed_list_file()))}),
        0, 0, 5);
    return false;
}

std::string order_listing_file() {
    return fs::nazwa_procesu() + "z.zab";
}

bool kp_daj_zam(const std::string& cPlik, std::string& cPlikZam) {
    std::vector<std::string> rows, names;
    {
        tk::WindowGuard note(
            tk::kom4(Value("weryfikacja informacji o s`cia`gnie`tych plikach...")));
        if (!fs::file(cPlik)) {
            note.close();
            tk::kom3(Value::array({Value("Brak pliku z lista` pliko`w zamo`wien` z FTP"),
                                   Value("Plik: " + cPlik)}),
                     0, 0, 5);
            return false;
        }
        const std::vector<std::string> listing = fs::file2array(cPlik);
        if (listing.empty()) {
            note.close();
            tk::kom3(Value("Brak pliko`w zamo`wien` na FTP."), 0, 0, 3);
            return false;
        }
        std::vector<std::string> done = processed_names();
        const bool service = alltrim(memvar::text("pikoperator")) == kServiceOperator;
        if (done.size() > kListLimit || service) {
            const long limit =
                service ? static_cast<long>(done.size()) - 1 : static_cast<long>(kListLimit);
            if (tk::decyzja(true, Value("Chcesz usuna`c` nadmiarowe pliki z listy?"), 0, 0,
                            Value::array({Value("Plik z lista` pliko`w, na podstawie kto`rych "
                                                "utworzono"),
                                          Value("zamo`wienia w systemie, przekracza " +
                                                std::to_string(limit) + ".")}))) {
                tk::WindowGuard bar(tk::initprogres());
                std::vector<std::string> kept;
                for (size_t i = 0; i < done.size(); ++i) {
                    tk::goprogres(static_cast<double>(i + 1), static_cast<double>(done.size()));
                    if (contains(listing, done[i])) kept.push_back(done[i]);
                }
                if (!write_list(kept))
                    tk::kom3(Value::array({Value("Plik z lista` pliko`w, na podstawie kto`rych "
                                                 "utworzono"),
                                           Value("zamo`wienia nie zostal` zapisany!")}),
                             0, 0, 5);
                done = kept;
            }
        }
        names = offered(listing);
        tk::WindowGuard bar(tk::initprogres());
        for (size_t i = 0; i < names.size(); ++i) {
            tk::goprogres(static_cast<double>(i + 1), static_cast<double>(names.size()));
            rows.push_back(" " + padr(names[i], 45) +
                           (contains(done, names[i]) ? " | Zapisany " : " |          "));
        }
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak pliko`w zamo`wien` na FTP."), 0, 0, 3);
        return false;
    }
    cPlikZam = pick(rows, names);
    return !cPlikZam.empty();
}

bool kp_daj_plik(std::string& cPlik) {
    cPlik.clear();
    const std::string folder = memvar::text("kp_fcat");
    std::vector<std::string> rows, names;
    {
        tk::WindowGuard note(tk::kom4(Value("tworzenie listy pliko`w...")));
        const Value dir = fs::directory(folder + "*.*");
        std::vector<std::string> found;
        for (const Value& e : dir.arr()) {
            const std::string name = e.arr()[0].as_str();
            if (name != "." && name != "..") found.push_back(name);
        }
        names = offered(found);
        tk::WindowGuard bar(tk::initprogres());
        for (size_t i = 0; i < names.size(); ++i) {
            tk::goprogres(static_cast<double>(i + 1), static_cast<double>(names.size()));
            rows.push_back(" " + padr(names[i], 45));
        }
    }
    if (rows.empty()) {
        tk::kom3(Value("Brak pliko`w w katalogu " + folder));
        return false;
    }
    cPlik = pick(rows, names);
    return !cPlik.empty();
}

}  // namespace exchange::brewery
