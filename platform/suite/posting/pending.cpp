// Notes of postings in progress (pending.h). The note is written and forced before the first
// posting, and removed after the last; its lock (a byte range, held by the open file) tells a
// living station's note from a dead one's.
#include "platform/suite/posting/pending.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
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
    // The document the last forced line of a run's note names as being marked, until the run
    // says it done: its header stands marked on the disk before that line does, so the line
    // vouches for it already.
    std::string vouched;
    // The tables outside the documents' journals the run's note names (changed by the run).
    std::vector<std::string> tables;
    // Whether the note's name was forced with its folder since it was made.
    bool named = false;
};
Note& note() {
    static Note n;
    return n;
}

namespace {

// A note made afresh under its path, locked while this process lives, its text written and
// forced (nothing when the folder refuses it).
void write_note(Note& n, std::string path, const std::string& text, bool forced = true) {
    n.path = std::move(path);
    // Made and removed through the file layer: its name reaches the disk with the folder's
    // next forcing, the journal's commit that follows it.
    n.fd = fileio::create_file(n.path, O_RDWR | O_TRUNC, 0644);
    if (n.fd < 0) return;
    fileio::lock_range(n.fd, F_WRLCK, 0, 1, false);
    fileio::write_all(n.fd, text.data(), text.size());
    if (forced) fileio::sync(n.fd);
}

// The line of a save's note written before its commit.
constexpr std::string_view kBeforeCommit = "przed_zapisem";
// The line another station appends to such a note of a dead one once it cleared the journals
// left in the folder (the note's among them) and named its document: later clearings name it no
// more; its own station's start still tells it.
constexpr std::string_view kJournalCleared = "dziennik_usuniety";

// Whether the note at the path is a save's written before its commit (no posting began).
bool noted_before_commit(const std::string& path) {
    for (const std::string& line : fs::file2array(path))
        if (line == kBeforeCommit) return true;
    return false;
}

std::string postings_path() {
    return folder() + "/" + prefix() + std::to_string(fs::station_nr()) + ".INF";
}

void drop_note(Note& n) {
    n.vouched.clear();
    n.tables.clear();
    n.named = false;
    if (n.fd < 0) return;
    fileio::remove_file(n.path);
    ::close(n.fd);
    n.fd = -1;
}

// A whole line appended to the note; with `forced` on the disk before the caller goes on to
// what the line tells of, and so is the note's name (made with the note, it reaches the disk
// with its folder's forcing, which may come only after what the line tells of).
void append_line(Note& n, const std::string& line, bool forced) {
    ::lseek(n.fd, 0, SEEK_END);
    fileio::write_all(n.fd, line.data(), line.size());
    if (!forced) return;
    fileio::sync(n.fd);
    if (!n.named) n.named = fileio::sync_folder(n.path.substr(0, n.path.rfind('/'))) == 0;
}

}  // namespace

void begin_save(const std::string& odnosnik, const std::string& opis, const NotedHeader& header) {
    end_postings();
    write_note(note(), postings_path(),
               "odnosnik=" + odnosnik + "\nopis=" + opis + "\ndokument=" + header.dokument +
                   "\nnr_dowodu=" + header.nr_dowodu + "\nczas=" + header.czas + "\n" +
                   std::string(kBeforeCommit) + "\nkoniec\n",
               false);
    note().named = true;
}

void begin_postings(const std::string& odnosnik, const std::string& opis,
                    const NotedHeader& header) {
    end_postings();
    write_note(note(), postings_path(),
               "odnosnik=" + odnosnik + "\nopis=" + opis + "\ndokument=" + header.dokument +
                   "\nnr_dowodu=" + header.nr_dowodu + "\nczas=" + header.czas + "\nkoniec\n");
    // Its name reaches the disk with the journal's commit that follows, before the postings
    // whose end a line appended to it tells.
    note().named = true;
}

void postings_posted() {
    Note& n = note();
    if (n.fd < 0) return;
    append_line(n, "zaksiegowano\n", true);
    posting_point("postings:posted");
}

void end_postings() {
    drop_note(note());
}

namespace {
int open_left_note(const std::string& path);
}  // namespace

bool postings_left_in(const std::string& in) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(in, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ZELPOST", 0) != 0 || !name.ends_with(".INF")) continue;
        const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        const bool gone = fileio::lock_range(fd, F_WRLCK, 0, 1, false) == 0 &&
                          !noted_before_commit(e.path().string());
        ::close(fd);
        if (gone) return true;
    }
    return false;
}

bool own_postings_left_in(const std::string& in) {
    if (note().fd >= 0) return false;  // this process's own save goes on
    const std::string path = in + "/" + prefix() + std::to_string(fs::station_nr()) + ".INF";
    const int fd = open_left_note(path);
    if (fd < 0) return false;
    const bool before = noted_before_commit(path);
    ::close(fd);
    return !before;
}

namespace {

// A dead station's postings note, as left_unposted reads it.
struct LeftPostings {
    std::string odnosnik, opis;
    // The document's kind and number (none in a note of an earlier version of the program).
    std::optional<std::string> dokument, nr_dowodu, czas;
    bool posted = false;
    // Written before the save's commit: its document never stood as the note names it.
    bool before_commit = false;
    // Its journal cleared and its document named by another station.
    bool cleared = false;
    std::string station;  // read off the note's name
};

// A note's fields as its lines give them; whole when its last line was written.
LeftPostings read_note(const std::string& path, bool& whole) {
    LeftPostings left;
    whole = false;
    for (const std::string& line : fs::file2array(path)) {
        if (line.rfind("odnosnik=", 0) == 0) left.odnosnik = line.substr(9);
        if (line.rfind("opis=", 0) == 0) left.opis = line.substr(5);
        if (line.rfind("dokument=", 0) == 0) left.dokument = line.substr(9);
        if (line.rfind("nr_dowodu=", 0) == 0) left.nr_dowodu = line.substr(10);
        if (line.rfind("czas=", 0) == 0) left.czas = line.substr(5);
        if (line == "koniec") whole = true;
        if (line == "zaksiegowano") left.posted = true;
        if (line == kBeforeCommit) left.before_commit = true;
        if (line == kJournalCleared) left.cleared = true;
    }
    return left;
}

// The whole notes of stations that are gone under the prefix, each removed once read unless
// only looked at.
std::vector<LeftPostings> left_notes(const std::string& pre, bool remove) {
    std::vector<LeftPostings> out;
    std::error_code ec;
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
        bool whole = false;
        LeftPostings left = read_note(path, whole);
        left.station = name.substr(pre.size(), name.size() - pre.size() - 4);
        // A save's note from before its commit is told by its own station's next start (its
        // document not saved): another station's leaves it there.
        if (remove && left.before_commit && left.station != std::to_string(fs::station_nr())) {
            ::close(fd);
            continue;
        }
        // A note cut short by the kill was written before what it tells of began (the first
        // posting, the deletion's journal): nothing of that was done.
        if (whole) out.push_back(std::move(left));
        if (remove) fileio::remove_file(path);
        ::close(fd);
    }
    return out;
}

// The postings notes of stations that are gone, each removed once read unless only looked at.
std::vector<LeftPostings> left_postings(bool remove = true) {
    return left_notes(prefix(), remove);
}

// What stands in NAGLOWEK under the note's reference: nothing (none), the noted document
// (true), or another one (false: another station's save took the reference, and the number
// with it, after the noted one died before it stood). The document is told by its kind, number
// and time, as far as the note has them.
std::optional<bool> stands_as_noted(const LeftPostings& left) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(branch_key() + left.odnosnik))) return std::nullopt;
    auto differs = [n](const std::optional<std::string>& noted, const char* field) {
        return noted && alltrim(*noted) != alltrim(db::field_text(*n, field));
    };
    return !(differs(left.dokument, "dokument") || differs(left.nr_dowodu, "nr_dowodu") ||
             differs(left.czas, "czas"));
}

}  // namespace

std::vector<DeadStationsDocument> dead_stations_documents() {
    std::vector<DeadStationsDocument> out;
    for (const LeftPostings& l : left_postings(false))
        if (!l.cleared)
            out.push_back({l.station, alltrim(l.dokument.value_or("")),
                           alltrim(l.nr_dowodu.value_or("")),
                           !l.before_commit && stands_as_noted(l).value_or(false)});
    return out;
}

void dead_saves_cleared() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix(), 0) != 0 || !name.ends_with(".INF")) continue;
        const std::string path = e.path().string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        bool whole = false;
        if (fileio::lock_range(fd, F_WRLCK, 0, 1, false) == 0) {
            const LeftPostings left = read_note(path, whole);
            if (whole && left.before_commit && !left.cleared) {
                const std::string line = std::string(kJournalCleared) + "\n";
                ::lseek(fd, 0, SEEK_END);
                fileio::write_all(fd, line.data(), line.size());
            }
        }
        ::close(fd);
    }
}

namespace {

Note& deletion_note() {
    static Note n;
    return n;
}

std::string deletion_prefix() {
    return "ZELUSUN" + branch_key() + "_";
}

std::string deletion_path() {
    return folder() + "/" + deletion_prefix() + std::to_string(fs::station_nr()) + ".INF";
}

// A deletion's note as its station is named and its document stands.
DeadStationsDocument noted_deletion(const LeftPostings& l) {
    return {l.station, alltrim(l.dokument.value_or("")), alltrim(l.nr_dowodu.value_or("")),
            stands_as_noted(l).value_or(false)};
}

// This station's deletion note its dead process left, read and removed (none when it left no
// whole one, or a living process of this station deletes).
std::optional<LeftPostings> take_own_deletion_note() {
    const std::string path = deletion_path();
    const int fd = open_left_note(path);
    if (fd < 0) return std::nullopt;
    bool whole = false;
    LeftPostings l = read_note(path, whole);
    l.station = std::to_string(fs::station_nr());
    fileio::remove_file(path);
    ::close(fd);
    // A note cut short by the kill was written before the deletion's journal: nothing was done.
    if (!whole) return std::nullopt;
    return l;
}

// The note of this station's dead process that a deletion of this process took off the note's
// path to write its own there: kept here until told.
std::optional<LeftPostings>& carried_deletion() {
    static std::optional<LeftPostings> carried;
    return carried;
}

}  // namespace

void begin_deletion(const std::string& odnosnik, const NotedHeader& header) {
    end_deletion();
    if (!carried_deletion()) carried_deletion() = take_own_deletion_note();
    // The document is told by what the note has of it: a time not given is not noted.
    write_note(deletion_note(), deletion_path(),
               "odnosnik=" + odnosnik + "\ndokument=" + header.dokument +
                   "\nnr_dowodu=" + header.nr_dowodu +
                   (header.czas.empty() ? std::string() : "\nczas=" + header.czas) + "\nkoniec\n");
    // Its name reaches the disk with the journal's first forcing, before anything of the
    // deletion reaches the masters.
    deletion_note().named = true;
}

void end_deletion() {
    drop_note(deletion_note());
}

std::vector<DeadStationsDocument> dead_stations_deletions() {
    std::vector<DeadStationsDocument> out;
    if (carried_deletion()) out.push_back(noted_deletion(*carried_deletion()));
    for (const LeftPostings& l : left_notes(deletion_prefix(), false))
        out.push_back(noted_deletion(l));
    return out;
}

std::optional<DeadStationsDocument> left_deletion() {
    std::optional<LeftPostings> l;
    l.swap(carried_deletion());
    // The note on the path is this process's own while its deletion goes on.
    if (!l && deletion_note().fd < 0) l = take_own_deletion_note();
    if (!l) return std::nullopt;
    return noted_deletion(*l);
}

void tell_left_deletion() {
    const std::optional<DeadStationsDocument> d = left_deletion();
    if (!d) return;
    const std::string name = d->dokument + " " + d->nr_dowodu;
    fs::raport(kUnpostedLog, "Przerwane usuwanie dokumentu: " + name +
                                 (d->stands ? " (bez zmian)" : " (dokonczone)"));
    tk::kom3(Value::array({Value("Usuwanie dokumentu " + name),
                           Value("zostal`o przerwane przy poprzednim uruchomieniu programu."),
                           Value(d->stands
                                     ? "Dokument nie zostal` usunie`ty: trzeba go usuna`c` ponownie."
                                     : "Dokument zostal` usunie`ty z baz systemu w cal`os`ci.")}),
             0, 0, 0);
}

std::vector<std::string> left_unposted() {
    std::vector<std::string> out;
    for (const LeftPostings& l : left_postings())
        if (!l.before_commit)
            out.push_back(l.odnosnik + "|" + l.opis + (l.posted ? "|zaksiegowano" : ""));
    return out;
}

namespace {

Note& run_note() {
    static Note n;
    return n;
}

std::string run_path_in(const std::string& in) {
    return in + "/ZELRUN" + branch_key() + "_" + std::to_string(fs::station_nr()) + ".INF";
}

std::string run_path() {
    return run_path_in(folder());
}

// The note of a run this station's dead process left at the path: open with its lock taken
// (-1 when there is none, or a living process of this station holds it).
int open_left_note(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fileio::lock_range(fd, F_WRLCK, 0, 1, false) != 0) {
        ::close(fd);  // a living process of this station runs it
        return -1;
    }
    return fd;
}

// The note's whole lines.
std::vector<std::string> note_lines(int fd) {
    std::string text;
    char buf[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(got));
    std::vector<std::string> out;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(text.substr(at, nl - at));
    return out;
}

constexpr std::string_view kTableLine = "tabela=";

// A line of the note: its words kept on one line.
std::string one_line(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

void begin_run(const std::string& kind, const std::string& opis, const std::string& odnosnik) {
    end_run();
    write_note(run_note(), run_path(),
               "rodzaj=" + one_line(kind) + "\nopis=" + one_line(opis) +
                   "\nodnosnik=" + one_line(odnosnik) + "\npoczatek\n");
}

void run_done(const std::string& document) {
    Note& n = run_note();
    if (n.fd < 0) return;
    // Appended whole lines only: a line cut short by a kill is not read as a document. Forced
    // before the run goes on to its next document, unless the forced line of the document's
    // mark tells as much already (its header stands marked on the disk now).
    const bool vouched = !n.vouched.empty() && n.vouched == one_line(document);
    append_line(n, "ostatni=" + one_line(document) + "\n", !vouched);
    n.vouched.clear();
}

void run_marking(const std::string& odnosnik, const std::string& mark,
                 const std::string& document) {
    Note& n = run_note();
    if (n.fd < 0) return;
    // On the disk before the mark (or the document's journal) is written: a loss after the
    // mark reached the disk finds the line that names it.
    append_line(
        n,
        "znacznik=" + one_line(odnosnik) + "|" + one_line(mark) + "|" + one_line(document) + "\n",
        true);
    n.vouched = one_line(document);
}

void run_changes_table(const std::string& path) {
    Note& n = run_note();
    if (n.fd < 0) return;
    // Named relative to the note's folder (a table outside it by its full path): a start on a
    // copy of the folder, its restore or another mount point builds its own tables' tags.
    const std::optional<std::string> in =
        fs::name_in_folder(n.path.substr(0, n.path.rfind('/')), path);
    const std::string name = one_line(in ? *in : path);
    if (std::find(n.tables.begin(), n.tables.end(), name) != n.tables.end()) return;
    append_line(n, std::string(kTableLine) + name + "\n", true);
    n.tables.push_back(name);
}

void end_run() {
    drop_note(run_note());
}

void rebuild_left_run_tags(const std::string& in) {
    if (run_note().fd >= 0) return;  // this process's own run goes on
    const int fd = open_left_note(run_path_in(in));
    if (fd < 0) return;
    const std::vector<std::string> lines = note_lines(fd);
    for (const std::string& line : lines) {
        if (line.compare(0, kTableLine.size(), kTableLine) != 0) continue;
        const std::string name = line.substr(kTableLine.size());
        // Only a table of this folder: one of another (the note read in a copy of the folder
        // the run ran in) is left as it is, and said so.
        const std::optional<std::string> path = fs::path_of_name_in(in, name);
        if (!path) {
            fs::raport(6231, "Nie odbudowane indeksy " + name + ": baza spoza katalogu " + in);
            continue;
        }
        struct stat st {};
        // Checked and, where they disagree, built again as after an interrupted save; told
        // by the table's name.
        if (::stat(path->c_str(), &st) == 0)
            mend_tags_of(*path, "ZELRUNTG",
                         upper_ascii(std::filesystem::path(name).stem().string()));
    }
    ::close(fd);
}

namespace {

// Whether the header of the branch's document stands with its mark of the field written (a
// logical true or a number other than 0). NAGLOWEK is opened for the look when it is not open.
bool header_marked(const std::string& odnosnik, const std::string& mark) {
    const int selected = db::areas().current_area();
    struct Opened {
        bool on = false;
        int selected;
        ~Opened() {
            if (on) db::_close_only("naglowek");
            db::areas().select_area(selected);
        }
    } opened{false, selected};
    if (!db::_test_open("naglowek")) {
        if (!db::_open_set("NAGLOWEK", "S")) return false;
        opened.on = true;
    }
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return false;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(branch_key() + padr(odnosnik, 6)))) return false;
    if (mark.empty()) return true;  // the document's standing is its mark
    const int at = n->field_index(mark);
    if (at < 0) return false;
    const Value v = n->get(at);
    return v.is_log() ? v.log() : v.as_num(0) != 0;
}

}  // namespace

std::optional<LeftRun> left_run() {
    if (run_note().fd >= 0) return std::nullopt;  // this process's own run goes on
    const std::string path = run_path();
    const int fd = open_left_note(path);
    if (fd < 0) return std::nullopt;
    LeftRun r;
    bool begun = false;
    // The documents whose marks were about to be written since the last one finished.
    std::vector<std::string> marking;
    for (const std::string& line : note_lines(fd)) {
        auto take = [&line](std::string_view key, std::string& out) {
            if (line.compare(0, key.size(), key) != 0) return false;
            out = line.substr(key.size());
            return true;
        };
        take("rodzaj=", r.kind);
        take("opis=", r.opis);
        take("odnosnik=", r.odnosnik);
        if (take("ostatni=", r.last)) marking.clear();
        std::string m;
        if (take("znacznik=", m)) marking.push_back(m);
        if (line == "poczatek") begun = true;
    }
    // The run got as far as the latest of them whose header stands marked.
    for (auto m = marking.rbegin(); m != marking.rend(); ++m) {
        const size_t a = m->find('|'), b = a == std::string::npos ? a : m->find('|', a + 1);
        if (b == std::string::npos) continue;
        if (header_marked(m->substr(0, a), m->substr(a + 1, b - a - 1))) {
            r.last = m->substr(b + 1);
            break;
        }
    }
    fileio::remove_file(path);
    ::close(fd);
    // A note cut short by the kill was written before the run's first step: nothing was done.
    if (!begun) return std::nullopt;
    return r;
}

void tell_left_run() {
    if (const std::optional<LeftRun> r = left_run()) tell_run(*r);
}

void tell_run(const LeftRun& left) {
    const LeftRun* r = &left;
    Value lines = Value::array();
    auto line = [&lines](const std::string& t) { lines.arr().push_back(Value(t)); };
    if (r->kind == "emission") {
        // The sheet stands emitted when its header no longer says it is not.
        bool emitted = false;
        if (db::WorkArea* n = db::areas().find("naglowek")) {
            db::KeepArea keep(n, db::KeepArea::kOrderRecord);
            n->set_order(3);
            if (n->seek(Value(branch_key() + r->odnosnik)))
                emitted = !db::field_value(*n, "czy_nic").as_log(true);
        }
        fs::raport(kUnpostedLog, "Przerwana aktualizacja stanow: " + r->opis +
                                     (emitted ? " (dokonczona)" : " (bez zmian)"));
        line("Aktualizacja stano`w magazynowych ze spisu z natury:");
        line(r->opis);
        line("zostal`a przerwana przy poprzednim uruchomieniu programu.");
        if (emitted) {
            line("Zapis dokon`czono: stany zaktualizowano w cal`os`ci.");
        } else {
            line("Stany pozostal`y bez zmian, spis nie zostal` wyemitowany.");
            line("Wykonaj aktualizacje` stano`w ponownie.");
        }
    } else if (r->kind == "import") {
        fs::raport(kUnpostedLog, "Przerwany import z pliku: " + r->opis +
                                     " do: " + (r->last.empty() ? std::string("-") : r->last));
        line("Import dokumento`w z pliku:");
        line(r->opis);
        line("zostal` przerwany przy poprzednim uruchomieniu programu.");
        line(r->last.empty() ? std::string("Nie zaimportowano x`adnego dokumentu.")
                             : "Zaimportowano dokumenty do: " + r->last);
        line("Kax`dy zaimportowany dokument zapisano w cal`os`ci; pozostal`e");
        line("zaimportuj, uruchamiaja`c import z tego pliku ponownie.");
    } else {
        fs::raport(kUnpostedLog, "Przerwany przesyl: " + r->opis +
                                     " do: " + (r->last.empty() ? std::string("-") : r->last));
        line("Przesyl`anie dokumento`w przerwane przy poprzednim uruchomieniu:");
        line(r->opis);
        line(r->last.empty() ? std::string("Nie przesl`ano x`adnego dokumentu.")
                             : "Przesl`ano dokumenty do: " + r->last);
        line("Kax`dy przesl`any dokument przesl`ano w cal`os`ci;");
        line("pozostal`e przes`lij, uruchamiaja`c przesyl` ponownie.");
    }
    tk::kom3(lines, 0, 0, 0);
}

bool posting_at_living_station(std::string_view odnosnik) {
    // This station's own note is not opened: closing a descriptor of it would give back the
    // lock its living save holds.
    const std::string own = prefix() + std::to_string(fs::station_nr()) + ".INF";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix(), 0) != 0 || !name.ends_with(".INF") || name == own) continue;
        const int fd = ::open(e.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        const bool living = fileio::lock_range(fd, F_WRLCK, 0, 1, false) != 0;
        ::close(fd);
        if (!living) continue;
        bool whole = false;
        const LeftPostings l = read_note(e.path().string(), whole);
        if (alltrim(l.odnosnik) == alltrim(odnosnik)) return true;
    }
    return false;
}

void finish_left_settlements() {
    // A recovery finishes what its own station left: another station's document is finished by
    // that station's start, or stands as told until it is saved again.
    const std::string own = std::to_string(fs::station_nr());
    for (const LeftPostings& left : left_postings(false)) {
        if (left.station != own) continue;
        const std::optional<bool> stands = stands_as_noted(left);
        if (stands && *stands) (void)settle_as_header(left.odnosnik);
    }
}

void tell_left_unposted() {
    for (const LeftPostings& left : left_postings()) {
        const std::string& opis = left.opis;
        const bool posted = left.posted;
        // A save that died before its document stood (before its commit, or before the commit
        // reached the disk: nothing stands under the reference) left nothing to post, and its
        // document is to be saved again; another document under the reference is not it.
        const std::optional<bool> stands =
            left.before_commit ? std::optional<bool>(false) : stands_as_noted(left);
        if (!stands || !*stands) {
            fs::raport(kUnpostedLog, "Przerwany zapis, dokument nie zapisany: " + opis);
            tk::kom3(Value::array({Value("Dokument przerwany przy przerwaniu programu:"),
                                   Value(alltrim(opis)), Value("nie zostal` zapisany."),
                                   Value("Wprowadz` go i zapisz ponownie.")}),
                     0, 0, 0);
            continue;
        }
        const auto tell = [&](const char* logged, const char* first, const char* second) {
            fs::raport(kUnpostedLog, logged + opis);
            tk::kom3(Value::array({Value("Dokument zapisany przy przerwaniu programu:"),
                                   Value(alltrim(opis)), Value(first), Value(second)}),
                     0, 0, 0);
        };
        if (posted)
            // Every posting is there; the header's marks of them may not be.
            tell("Przerwany zapis po ksiegowaniu: ",
                 "Jego ksie`gowania zakon`czono. Jes`li brak przy nim",
                 "znaczniko`w przesl`ania, zapisz go ponownie.");
        else
            tell("Przerwane ksiegowanie: ",
                 "nie zostal` zaksie`gowany w cal`os`ci. Zapisz go ponownie,",
                 "aby zaksie`gowac` go w cal`os`ci.");
    }
}

}  // namespace platform::suite
