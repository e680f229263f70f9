/*
 * Turns the failures of the tables layer and of routines into Polish lines for the operator, while
 * the original wording goes to the event log. failure_text takes an exception and hands
 * db::FileError to table_failure_text, which splits off the path, looks at the file on disk and
 * then matches phrases of the description. folder_words names the folder relative to the
 * configuration folder, which is obtained through a callback stored once for the process.
 * follow_up_step shows such a line in a message box, and end_failure_line gives it in UTF-8.
 */
#include "platform/toolkit/table_messages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/core/events.h"
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/errors.h"
#include "platform/fs/paths.h"
#include "platform/term/backend.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace platform::tk {

namespace {

bool has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::function<std::string()>& configuration_folder() {
    // Allocated once and never deleted, so the callback stays usable during static initialisation
    // and at exit. It is empty until set_configuration_folder runs, and folder_words tests for
    // that.
    static auto* f = new std::function<std::string()>;
    return *f;
}

// An absolute path without "." and ".." components and without a closing separator.
std::filesystem::path plain(const std::string& native) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(native, ec);
    // When the current folder cannot be determined the path is used as given, so no exception
    // leaves this step.
    if (ec) p = native;
    p = p.lexically_normal();
    // "/srv/data/" has an empty last component after normalising; its parent is "/srv/data". The
    // root itself keeps its separator.
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

}  // namespace

void set_configuration_folder(std::function<std::string()> native_folder) {
    configuration_folder() = std::move(native_folder);
}

std::string folder_words(std::string_view native_file) {
    const std::filesystem::path folder = plain(std::string(native_file)).parent_path();
    const std::string config = configuration_folder() ? configuration_folder()() : std::string();
    if (!config.empty()) {
        // Purely textual, without touching the disk: "/srv/app/P0001/KSEF_XML" against "/srv/app"
        // gives "P0001/KSEF_XML". The result is empty when no relative path exists, for example
        // between an absolute and a relative path.
        const std::filesystem::path below = folder.lexically_relative(plain(config));
        const std::string rel = below.generic_string();
        if (rel == ".") return "w katalogu konfiguracji";
        // A leading ".." component means the folder lies outside the configuration folder, so it
        // gets its full path below. Testing for "../" rather than ".." keeps a folder whose name
        // merely begins with two dots.
        if (!below.empty() && rel != ".." && !rel.starts_with("../")) {
            std::string shown = upper_ascii(rel);
            std::replace(shown.begin(), shown.end(), '/', '\\');
            return "w katalogu danych " + shown;
        }
    }
    return "w katalogu " + fs::shown_path(folder.string());
}

std::string table_failure_text(std::string_view error) {
    report_event(kEventTableFailure, std::string(error));
    // "<path>: <description>"; a path never holds ": " in this layer's messages.
    const size_t sep = error.find(": ");
    if (sep == std::string_view::npos) return "Bl`a`d bazy danych.";
    const std::string path(error.substr(0, sep));
    const std::string_view what = error.substr(sep + 2);
    const size_t slash = path.find_last_of("/\\");
    // The file's name and its folder, as the operator knows them.
    const std::string file =
        upper_ascii(slash == std::string::npos ? path : path.substr(slash + 1)) + " " +
        folder_words(path);

    // Tested before the disk, because a file held by another station normally exists and would
    // pass the checks below.
    if (has(what, "another station"))
        return "Plik " + file + " jest ux`ywany przez inna` stacje`, spro`buj po`z`niej.";
    struct stat st {};
    // What the disk says now outranks the description. Errors other than a missing file or a
    // refused access fall through to the phrases below.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return "Brak pliku " + file + ".";
        if (errno == EACCES) return "Brak uprawnien` do pliku " + file + ".";
    } else if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        return "Brak uprawnien` do pliku " + file + ".";
    }
    if (has(what, "not a table name")) return "Bl`e`dna nazwa zbioru danych: " + file + ".";
    if (what.starts_with("tag ") && has(what, "key expression")) {
        // The name runs from after "tag " to the first colon: in "tag NAZWA: ..." the colon is at
        // 9, so 5 characters are taken.
        const std::string_view tag = what.substr(4, what.find(':') - 4);
        if (has(what, "may not call"))
            return "Indeks " + file + " jest uszkodzony: wyrax`enie klucza " + std::string(tag) +
                   " wywol`uje funkcje` niedozwolona` w indeksie.";
        return "Indeks " + file + ": wyrax`enie klucza " + std::string(tag) +
               " nie pasuje do tabeli.";
    }
    if (has(what, "read failed") || has(what, "write failed") || has(what, "cannot write") ||
        has(what, "full"))
        return "Bl`a`d odczytu lub zapisu pliku " + file + ".";
    return "Plik " + file + " jest uszkodzony lub niedoste`pny.";
}

std::string failure_text(const std::exception& e) {
    // Returns before the report below, since table_failure_text does its own logging; one failure
    // is thus logged once, under one code.
    if (dynamic_cast<const db::FileError*>(&e)) return table_failure_text(e.what());
    report_event(kEventRoutineFailure, e.what());
    const auto* r = dynamic_cast<const RuntimeError*>(&e);
    if (r && (is_not_built(*r) || r->description().find("not built") != std::string::npos))
        return "Ta czynnos`c` nie jest jeszcze doste`pna w programie.";
    const std::string what = r ? r->description() : std::string(e.what());
    const bool polish = std::any_of(what.begin(), what.end(), [](char c) {
        // The cast matters where char is signed: letters from 0x80 up would be negative and fail
        // the comparison.
        return c == '`' || static_cast<unsigned char>(c) >= 0x80;
    });
    if (polish) return what;
    return "Wysta`pil` bl`a`d programu; jego opis zapisano w dzienniku zdarzen`.";
}

std::string terminal_form(std::string_view text) {
    return text::to_utf8(text::_p(text), text::data_codepage());
}

std::string end_failure_line(const std::exception& e) {
    return terminal_form(failure_text(e));
}

bool follow_up_step(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const term::ScriptEnded&) {
        // Caught ahead of the general handler, which would otherwise be able to show it as a
        // message and carry on.
        throw;
    } catch (const std::exception& e) {
        kom3(Value(failure_text(e)), 0, 0, 3);
        return false;
    }
}

}  // namespace platform::tk
