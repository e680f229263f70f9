// The brewery's CSV files (see csv_files.h).
#include "exchange/brewery/csv_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange::brewery {

// The empty date is answered first, so the cuts below always work on the eight digits of dtos: 5
// March 2024 gives "20240305", then "2024-03-05".
std::string data_kp(Date d) {
    if (d.empty()) return "";
    const std::string s = dtos(d);
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

// Hyphens are dropped wherever they stand, so "20240305" reads like "2024-03-05"; a trailing blank
// makes nine characters and gives the empty date.
Date kp2data(std::string_view s) {
    const std::string t = strtran(std::string(s), "-", "");
    if (t.size() != 8) return Date{};
    for (char c : t)
        if (c < '0' || c > '9') return Date{};
    return platform::stod(t);
}

std::string data_e_kp() {
    return data_kp(today()) + " " + time_hhmmss();
}

std::string kp_amount(double v) {
    return alltrim(str(e_round(v, 2), 13, 2));
}

// Sign and point count among the 13 characters: 9999999999.99 still fits, while below zero the
// limit is -999999999.99.
bool kp_amount_fits(double v) {
    return kp_amount(v).find('*') == std::string::npos;
}

std::string kp_whole(double v) {
    return alltrim(str(v, 13, 0));
}

std::string kp_logical(bool b) {
    return b ? "True" : "False";
}

// Only the inner quotes are doubled here; the enclosing pair comes from CsvFile::line, which
// escapes nothing itself, so free text has to pass through here first.
std::string kp_text(std::string_view s) {
    return strtran(alltrim(s), "\"", "\"\"");
}

std::vector<std::string> line2array(std::string_view linia, int NrLinii) {
    std::vector<std::string> out;
    std::string rest(linia);
    auto blank = [](const std::string& s) {
        return s.find_first_not_of(" \t\r\n") == std::string::npos;
    };
    // Values already read are dropped too, so a caller never gets part of a line.
    auto malformed = [&] {
        tk::kom3(Value("Brak zamykaja`cego cudzysl`owa w linii " + std::to_string(NrLinii) + "!"),
                 0, 0, 3);
        return std::vector<std::string>{};
    };
    // A blank remainder ends the line: after a quoted last field the CR goes with the closing
    // quote and the LF left over adds no value.
    while (!rest.empty() && !blank(rest)) {
        if (rest == "\"") return malformed();
        // An empty quoted field ("" at the end or before a comma) is an empty value.
        if (rest.rfind("\"\"", 0) == 0 && (rest.size() == 2 || rest[2] == ',')) {
            out.emplace_back();
            rest.erase(0, std::min<size_t>(rest.size(), 3));
            continue;
        }
        // Three quotes open a field whose text begins with a doubled quote: """Bar"" X" yields
        // "Bar" X, with its quotes.
        const bool quoted =
            rest[0] == '"' && (rest.size() < 2 || rest[1] != '"' || rest.rfind("\"\"\"", 0) == 0);
        if (quoted) {
            rest.erase(0, 1);
            std::string value;
            for (;;) {
                const size_t q = rest.find('"');
                if (q == std::string::npos) return malformed();
                if (q + 1 < rest.size() && rest[q + 1] == '"') {
                    // The first quote of the pair is kept as text and both are removed from the
                    // input.
                    value += rest.substr(0, q + 1);
                    rest.erase(0, q + 2);
                    continue;
                }
                value += rest.substr(0, q);
                rest.erase(0, std::min(rest.size(), q + 2));
                break;
            }
            out.push_back(value);
            continue;
        }
        const size_t c = rest.find(',');
        if (c == std::string::npos) {
            out.push_back(strtran(rest, "\"\"", "\""));
            rest.clear();
        } else {
            out.push_back(strtran(rest.substr(0, c), "\"\"", "\""));
            rest.erase(0, c + 1);
            // A comma at the very end after an unquoted field announces one more, empty value: a,
            // gives two values.
            if (rest.empty()) out.emplace_back();
        }
    }
    return out;
}

CsvFile::CsvFile(std::string folder, std::string name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
    final_ = fs::map_path(folder + name);
    // The process number keeps two running programs off each other's temporary file, and staying
    // beside the final name lets commit finish with a plain rename.
    temp_ = final_ + ".tmp" + std::to_string(::getpid());
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
}

CsvFile::~CsvFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());  // never committed: nothing is left under either name
    }
}

bool CsvFile::write(const std::string& text) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // The system may take fewer bytes than offered, so the loop goes on from the first byte
        // not yet written.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CsvFile::header(const std::vector<std::string>& columns) {
    std::string l;
    for (const std::string& c : columns) l += (l.empty() ? "\"" : ",\"") + c + "\"";
    return write(l + "\r\n");
}

bool CsvFile::line(const std::vector<std::string>& values) {
    std::string l = "\"";
    for (size_t i = 0; i < values.size(); ++i) l += (i ? "\",\"" : "") + values[i];
    return write(l + "\"\r\n");
}

// Data is forced to disk before the rename, so the final name never appears ahead of its contents.
// Clearing fd_ keeps the destructor from closing again and makes later writes or a second commit
// return false. Failed writes are not remembered here: callers check the results of header and
// line before committing.
bool CsvFile::commit() {
    if (fd_ < 0) return false;
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (synced && closed && std::rename(temp_.c_str(), final_.c_str()) == 0) return true;
    ::unlink(temp_.c_str());
    return false;
}

}  // namespace exchange::brewery
