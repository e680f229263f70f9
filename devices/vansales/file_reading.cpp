/*
 * Checks, opens and withdraws on behalf of the code that reads a device's exchange files. begin
 * comes first, since it fills Start with the three work areas and the paths that open_file can
 * then be given. One Report travels through the steps, and after its first failed write it writes
 * nothing more. delete_appended and delete_items take back stored records, and report_not_copied
 * then names the document concerned.
 */
#include "devices/vansales/file_reading.h"

#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/suite/vansales_folders.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales::reading {

namespace {
// The two widths make up the seven-character item key, for example "FV " followed by "12  ".
constexpr int kSymbolWidth = 3;
constexpr int kNumberWidth = 4;
}  // namespace

bool Report::operator()(const std::string& text) {
    // A failure sticks: later calls skip the write and return false, so a caller may test just the
    // last of several calls.
    if (ok) ok = zap_err(handle, text);
    return ok;
}

void FileBack::close() {
    if (handle >= 0) fs::fclose(handle);
    // Resetting the handle lets the destructor run after an explicit close without closing the
    // same handle twice.
    handle = -1;
}

std::string counter_text(int n) {
    return alltrim(str(n, 10));
}

bool begin(Report& report, const std::string& kind_name, std::initializer_list<const char*> exts,
           Start& start) {
    start.setslo = db::areas().find("setslo");
    start.nagl = db::areas().find("set_nagl");
    start.poz = db::areas().find("set_poz");
    if (!start.setslo || !start.nagl || !start.poz) {
        report("Brak otwartych baz urza`dzenia SET");
        return false;
    }
    db::WorkArea& setslo = *start.setslo;
    start.uzytkownik = alltrim(db::field_value(setslo, "uzytkownik").as_str());
    std::string files;
    for (const char* ext : exts) files += (files.empty() ? "" : " i ") + start.uzytkownik + ext;
    report("");
    report(text::_p("Kopiowanie pliko`w ") + kind_name + ": " + files);
    // This one test also covers the two writes above it.
    if (!report("")) return false;
    // A user identifier that could name a file outside the device folder names none.
    const std::string base = exchange_base_name(start.uzytkownik);
    if (base.empty()) {
        report(text::_p("Niedozwolona nazwa ux`ytkownika SETa: ") + start.uzytkownik);
        return false;
    }
    const std::string folder =
        suite::set_katalog(static_cast<int>(val(db::field_value(setslo, "magazyn").as_str()))) +
        "\\";
    start.paths.clear();
    for (const char* ext : exts) start.paths.push_back(folder + base + ext);
    for (const std::string& path : start.paths)
        if (!fs::file(path)) {
            report("Brak pliku: " + path);
            return false;
        }
    return true;
}

std::string kind_symbol(Report& report, int setting, const std::string& unreadable,
                        const std::string& for_whom) {
    Value symbol;
    if (!set_dan_set(setting, symbol)) {
        report(text::_p(unreadable));
        return {};
    }
    // The trimmed copy serves the test alone; the symbol is returned with its stored padding.
    const std::string s = alltrim(symbol.as_str());
    if (s.empty() || s == "???") {
        report(text::_p("Brak symbolu dokumentu dla ") + for_whom);
        return {};
    }
    return symbol.as_str();
}

bool open_file(Report& report, const std::string& path, FileBack& file) {
    file.close();
    file.handle = fs::fopen(path, fs::FO_READ | fs::FO_EXCLUSIVE);
    if (file.handle >= 0) return true;
    tk::kom3(Value("Bl`a`d otwarcia pliku: \"" + path + "\" !"), 0, 0, 3);
    report(text::_p("Bl`a`d otwarcia pliku: ") + path);
    return false;
}

void delete_appended(db::WorkArea& w, uint32_t count_before) {
    // With 10 records before and 11 now, record 11 is the one marked; an equal count leaves the
    // table alone.
    if (w.table().known_record_count() <= count_before) return;
    w.go_to(w.table().known_record_count());
    w.delete_record();
    w.table().flush_record();
}

void delete_items(db::WorkArea& w, const std::string& key) {
    // Record numbers are gathered first, so the walk along the order is over before any deletion
    // moves the position. The key must be padded to seven characters, or the comparison matches
    // nothing.
    std::vector<uint32_t> found;
    if (w.seek(Value(key)))
        while (!w.eof() && padr(db::field_value(w, "dokument").as_str(), kSymbolWidth) +
                                   padr(db::field_value(w, "fa").as_str(), kNumberWidth) ==
                               key) {
            found.push_back(w.recno());
            w.skip();
        }
    for (uint32_t r : found) {
        w.go_to(r);
        w.delete_record();
        w.table().flush_record();
    }
}

bool report_not_copied(Report& report, int counter, const std::string& symbol,
                       const std::string& number) {
    report(text::_p("Bl`a`d odczytu w linii: " + counter_text(counter)));
    return report("Dokument:" + symbol + " nr: " + alltrim(number) + "- nie skopiowany");
}

}  // namespace devices::vansales::reading
