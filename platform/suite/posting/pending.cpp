// Notes of postings in progress (pending.h). The note is written and forced before the first
// posting, and removed after the last; its lock (a byte range, held by the open file) tells a
// living station's note from a dead one's.
#include "platform/suite/posting/pending.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

namespace platform::suite {
namespace {

constexpr int kUnpostedLog = 6005;

std::string folder() {
    std::string f = db::przeds_path();
    if (f.empty()) f = ".";
    if (f.back() == '/') f.pop_back();
    return f;
}

std::string prefix() {
    return "ZELPOST" + branch_key() + "_";
}

}  // namespace

struct Note {
    int fd = -1;
    std::string path;
};
Note& note() {
    static Note n;
    return n;
}

void begin_postings(const std::string& odnosnik, const std::string& opis) {
    end_postings();
    Note& n = note();
    n.path = folder() + "/" + prefix() + std::to_string(fs::station_nr()) + ".INF";
    n.fd = ::open(n.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (n.fd < 0) return;
    fileio::lock_range(n.fd, F_WRLCK, 0, 1, false);
    const std::string text = "odnosnik=" + odnosnik + "\nopis=" + opis + "\nkoniec\n";
    fileio::write_all(n.fd, text.data(), text.size());
    fileio::sync(n.fd);
}

void end_postings() {
    Note& n = note();
    if (n.fd < 0) return;
    ::unlink(n.path.c_str());
    ::close(n.fd);
    n.fd = -1;
}

std::vector<std::string> left_unposted() {
    std::vector<std::string> out;
    std::error_code ec;
    const std::string pre = prefix();
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(pre, 0) != 0 || !name.ends_with(".INF")) continue;
        const std::string path = e.path().string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        if (fileio::lock_range(fd, F_WRLCK, 0, 1, false) != 0) {
            ::close(fd);  // a living station is posting
            continue;
        }
        std::string odnosnik, opis;
        bool whole = false;
        for (const std::string& line : fs::file2array(path)) {
            if (line.rfind("odnosnik=", 0) == 0) odnosnik = line.substr(9);
            if (line.rfind("opis=", 0) == 0) opis = line.substr(5);
            if (line == "koniec") whole = true;
        }
        // A note cut short by the kill was written before the first posting: its document may
        // not stand yet either, and nothing of it was posted.
        if (whole) out.push_back(odnosnik + "|" + opis);
        ::unlink(path.c_str());
        ::close(fd);
    }
    return out;
}

void tell_left_unposted() {
    for (const std::string& d : left_unposted()) {
        const std::string odnosnik = d.substr(0, d.find('|')), opis = d.substr(d.find('|') + 1);
        // A save that died before its document stood left nothing to post.
        if (db::WorkArea* n = db::areas().find("naglowek")) {
            db::KeepArea keep(n, db::KeepArea::kOrderRecord);
            n->set_order(3);
            if (!n->seek(Value(branch_key() + odnosnik))) continue;
        }
        fs::raport(kUnpostedLog, "Przerwane ksiegowanie: " + opis);
        tk::kom3(Value::array({Value("Dokument zapisany przy przerwaniu programu:"),
                               Value(alltrim(opis)),
                               Value("nie zostal` zaksie`gowany w cal`os`ci. Zapisz go ponownie,"),
                               Value("aby zaksie`gowac` go w cal`os`ci.")}),
                 0, 0, 0);
    }
}

}  // namespace platform::suite
