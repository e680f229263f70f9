// The register of the certificates with which the print engine makes the second QR code of
// invoices issued offline (CERTYQR): per operator and KSeF environment, one entry the default
// ("*" in dom). SHQRKODY browses one operator's entries of one environment; EDYTCERT adds or
// changes one (the certificate's name and its password); UST_DOM makes an entry the default.
//
// The password is never stored in the clear: haslo holds only what ZASZYFRB64 gives for it, and
// it is deciphered only into the editor's masked field. The certificate files lie in
// <program folder>/KSEF/QRCERTY/<PROD|DEMO|TEST>/<name>.crt and .pem.
#include <sys/stat.h>
#include <algorithm>
#include <utility>

#include <ctime>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/suite/secret_cipher.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "tax/ksef_shared.h"
#include "tax/qrcerty/qrcerty.h"

using namespace platform;
using namespace platform::term;

namespace tax::qrcerty {

namespace {

// Polish letters are written in the literals as the plain letter and a backquote (hasl`o,
// s`rodowisko); such text goes through here before it is shown.
std::string pm(const std::string& t) {
    return text::_p(t);
}

// Looks the area up by alias on each call, so a reference is good only while CERTYQR stays open.
// The functions below rely on someone having opened it (shqrkody does); otherwise they end in this
// RuntimeError.
db::WorkArea& certy() {
    db::WorkArea* w = db::areas().find("certyqr");
    if (!w) throw RuntimeError("SHQRKODY", "nie otwarta baza CERTYQR");
    return *w;
}

// A code other than "P" and "D" counts as the test environment, the same fallback as in
// cert_folder, so the label and the folder agree. header lengthens only the Demo label.
std::string env_name(const std::string& srod, bool header) {
    if (srod == "P") return "Produkcyjne";
    if (srod == "D") return header ? "Demo (przedprodukcyjne)" : "Demo";
    return "Testowe";
}

// The semaphore of the current CERTYQR record for a scope.
class Semaphore : public ksef_files::RecordSemaphore {
  public:
    // Bound to the record CERTYQR stands on at construction, so the pointer must be moved first
    // and the object made after. Callers ask taken() before they write and treat a refusal as a
    // failed lock.
    Semaphore() : RecordSemaphore(certy(), true) {}
};

// The name as the index key and the field hold it: trimmed, then padded to the field, so that a
// name from a 40-character edit buffer and one from a file list compare equal.
std::string cert_width(db::WorkArea& c, const std::string& name) {
    return padr(alltrim(name), db::field_width(c, "cert"));
}

}  // namespace

// The result ends with a slash, so callers append the bare file name: "D" and "firma" give
// .../KSEF/QRCERTY/DEMO/firma.crt. The base is the process's current directory, which must
// therefore be the program folder. With the error_code form a failure gives an empty base instead
// of an exception.
std::string cert_folder(const std::string& srod) {
    std::error_code ec;
    const char* sub = srod == "P" ? "PROD" : srod == "D" ? "DEMO" : "TEST";
    return std::filesystem::current_path(ec).string() + "/KSEF/QRCERTY/" + sub + "/";
}

// A small field editor that works only at the end of the text. out is replaced, padded to width,
// only when the entry is accepted; Esc leaves it as it was. The key that ended it stays in
// lastkey(), which edytcert reads to decide where to go next.
bool get_secr1(int row, int col, std::string& out, bool masked, int width) {
    tk::StatlineGuard help(pm("Enter-Akceptacja,F7-Ukryte/odkryte hasl`o,Esc-Rezygnacja"));
    const uint8_t attr = pair_attr(38, 1);
    // The padding is taken off first, so that the cursor stands right after the last character and
    // Backspace removes a character, not a filler space.
    std::string typed = out;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    // A longer value is cut before the first drawing; otherwise the cursor would be put beyond the
    // field.
    if (static_cast<int>(typed.size()) > width) typed.resize(static_cast<size_t>(width));
    const int old_cursor = setcursor(1);
    bool ok = true;
    for (;;) {
        // One star per character, then spaces to the full width, so that a shortened text leaves
        // nothing of the longer one on the screen.
        std::string shown = masked ? std::string(typed.size(), '*') : typed;
        shown.resize(static_cast<size_t>(width), ' ');
        put_text(row, col, shown, attr);
        devpos(row, col + static_cast<int>(typed.size()));
        const int k = inkey(0);
        set_lastkey(k);
        if (k == K_F7) {
            // masked is this call's own copy: a password uncovered here is masked again at the
            // next call that asks for it.
            masked = !masked;
            continue;
        }
        if (k == K_ESC) {
            ok = false;
            break;
        }
        // Any key that leaves a field accepts the text, not only Enter; the caller tells the
        // arrows from Enter by lastkey().
        if (k == K_ENTER || k == K_CTRL_ENTER || k == K_CTRL_W || k == K_UP || k == K_DOWN ||
            k == K_TAB || k == K_PGUP || k == K_PGDN || tk::k_close(k))
            break;
        // The cursor has no position inside the text, so the left arrow erases just as Backspace
        // does.
        if (k == K_BS || k == K_LEFT) {
            if (!typed.empty()) {
                // pop_back only shortens the string, so the byte is overwritten before it drops
                // out of the length that the fill at the end covers.
                typed.back() = '\0';
                typed.pop_back();
            }
        } else if (k >= 32 && k <= 255 && static_cast<int>(typed.size()) < width) {
            // A character is one byte, 32 to 255. Once width is reached further characters are
            // dropped without a message.
            typed.push_back(static_cast<char>(k));
        }
    }
    setcursor(old_cursor);
    if (ok) out = padr(typed, width);
    // The working copy is zeroed on both ways out, accepted or not. What was copied to out is the
    // caller's to wipe, as edytcert does with its password.
    std::fill(typed.begin(), typed.end(), '\0');
    return ok;
}

// Tells whether the operator has any entry in the environment. The seek is a soft one that may
// stop on the next higher key, hence the comparison of the fields afterwards. cOper must come
// padded to the field's width, or the comparison fails even for an existing entry. The caller's
// order and record are kept.
bool sa_certy(const std::string& cOper, const std::string& cSrod) {
    db::WorkArea& c = certy();
    db::KeepArea keep(&c, db::KeepArea::kOrderRecord);
    c.set_order(1);
    return c.seek(Value(cOper + cSrod), true) &&
           db::field_text(c, "oper") + db::field_text(c, "srod") == cOper + cSrod;
}

// The numbers are places in the browse's colour_spec, counted from 1: 5 is its k_set_kolor(0, 35,
// 15), the colour the Ctrl+K legend gives to the default certificate, 1 the plain cells and 2 the
// cursor.
std::vector<int> cer_kolory() {
    db::WorkArea& c = certy();
    if (memvar::num("sp_kolory") == 1 && !c.eof() && db::field_text(c, "dom") == "*") return {5, 2};
    return {1, 2};
}

// True when the name may not be used, with exactly two lines in message, which callers read as [0]
// and [1]. A name is looked for among all operators of one environment; the same name in another
// environment is no clash, since the key of order 3 starts with srod.
bool juz_jest(bool lNowy, const std::string& cOperator, const std::string& srod,
              const std::string& name, std::vector<std::string>& message, uint32_t own) {
    message.clear();
    db::WorkArea& c = certy();
    db::KeepArea keep(&c, db::KeepArea::kOrderRecord);
    c.set_order(3);
    const std::string key = srod + cert_width(c, name);
    if (!c.seek(Value(key))) return false;
    // The station's own new entry, and any appended after it (whose station yields to this
    // one), are no other entry of the name.
    if (own > 0) {
        // With own = 12, entries 12 and 15 of the same key are passed over, while entry 7 stops
        // the loop and counts as a duplicate. The station that appended 15 checks with own = 15,
        // meets 12 and withdraws, so of two simultaneous entries the lower record number stays.
        while (!c.eof() && c.recno() >= own &&
               db::field_text(c, "srod") + db::field_text(c, "cert") == key)
            c.skip(1);
        if (c.eof() || db::field_text(c, "srod") + db::field_text(c, "cert") != key) return false;
    }
    if (lNowy) {
        message = {pm("Istnieje jux` w bazie certyfikat:"), alltrim(name)};
        return true;
    }
    // When an entry is edited, the one found may be that very entry, so the same operator's passes
    // and only another operator's blocks the name.
    if (db::field_text(c, "oper") != cOperator) {
        message = {"Certyfikat: " + alltrim(name), pm("jest jux` przypisany do innego operatora.")};
        return true;
    }
    return false;
}

// Makes the current record the default in two phases: the old marks of the operator and
// environment are cleared, then the new one is set. The record to be marked must be current on
// entry, and it is current again on return. cOperator must be at the field's width, as it forms
// the key.
bool ust_dom(const std::string& cOperator, const std::string& cSrod) {
    db::WorkArea& c = certy();
    const uint32_t current = c.recno();
    bool failed = false;
    {
        db::KeepArea keep(&c, db::KeepArea::kOrderRecord);
        db::AreaGuard g(c.number());
        c.set_order(2);
        // Order 2 has dom in its key, so clearing a mark takes the record out of the sought range
        // and the same seek then finds the next one. The loop ends when no "*" is left, which also
        // covers several marks or one on the chosen entry itself.
        while (!failed && c.seek(Value(cOperator + cSrod + "*"))) {
            // Made inside the loop, after the seek, so that it belongs to the record just found
            // and is given back before the next one is sought.
            Semaphore s;
            if (!s.taken() || !db::_rec_lock()) {
                failed = true;
                break;
            }
            db::put_field(c, "dom", Value(""));
            c.table().flush_record();
            db::_db_unlock(1);
        }
    }
    // The semaphore and the lock below act on the current record, so the pointer has to be back on
    // the chosen entry before they are taken.
    c.go_to(current);
    // If an old mark could not be removed, the new one is not set, so this call adds no second
    // default next to it. Marks already cleared in the loop stay cleared.
    if (failed) {
        tk::kom3(
            Value::array(
                {Value(pm("Nie udal`o sie` usuna`c` starych oznaczen` domys`lnego certyfikatu.")),
                 Value(pm("Oznaczenie nowego domys`lnego certyfikatu nie zostal`o wykonane."))}),
            0, 0, 5);
        return false;
    }
    {
        db::AreaGuard g(c.number());
        Semaphore s;
        if (!s.taken() || !db::_rec_lock()) {
            tk::kom3(Value(pm("Nie udal`o sie` ustawic` domys`lnego certyfikatu.")), 0, 0, 5);
            return false;
        }
        db::put_field(c, "dom", Value("*"));
        c.table().flush_record();
        db::_db_unlock(1);
    }
    // The confirmation appears only at p_query above 1, the same threshold that governs the
    // questions of the editor and the browse.
    if (memvar::num("p_query") > 1)
        tk::kom3(Value::array({Value(pm("Operator: " + alltrim(cOperator) +
                                        ", s`rodowisko: " + env_name(cSrod, false))),
                               Value(pm("Ustawiono domys`lny certyfikat: ") +
                                     alltrim(db::field_text(c, "cert")))}),
                 0, 0, 3);
    return true;
}

namespace {

// The save's checks of a name: the two files of the certificate and the duplicate check, the
// duplicate first when held records are checked again (another station may have saved the name
// or removed a file while the save waited for its record). False with the message, which is
// shown unless the caller shows it itself once it gave its record back.
bool save_checks(bool lNowy, const std::string& cOperator, const std::string& srod,
                 const std::string& name, bool duplicate_first, Value* message = nullptr,
                 uint32_t own = 0) {
    const std::string folder = cert_folder(srod);
    Value shown;
    // Both checks only prepare the message in shown; whether it is displayed here or handed to the
    // caller is decided once, at the end.
    auto duplicate = [&] {
        std::vector<std::string> msg;
        if (!juz_jest(lNowy, cOperator, srod, name, msg, own)) return false;
        shown = Value::array({Value(msg[0]), Value(msg[1])});
        return true;
    };
    // The pair checked is .crt and .pem, because imp_cert stores the downloaded .key under the
    // .pem extension. The first file not found gives the message.
    auto missing_file = [&] {
        for (const char* ext : {".crt", ".pem"})
            if (!fs::file(folder + alltrim(name) + ext)) {
                shown = Value::array({Value("Brak pliku " + alltrim(name) + ext + " w katalogu"),
                                      Value(fs::shown_path(folder))});
                return true;
            }
        return false;
    };
    // The second check runs only when the first one passes, so the order decides which message the
    // operator sees if both would fail.
    const bool failed =
        duplicate_first ? duplicate() || missing_file() : missing_file() || duplicate();
    if (!failed) return true;
    if (message)
        *message = shown;
    else
        tk::kom3(shown, 0, 0, 5);
    return false;
}

}  // namespace

namespace {

// A folder for messages, in the program's form: "... " and its last 56 characters when longer
// than 60.
std::string shown_folder(const std::string& path) {
    // A path of 75 characters loses its first 19 and comes out as 4 + 56 = 60; one of exactly 60
    // is left whole.
    const std::string p = fs::shown_path(path);
    return p.size() > 60 ? "... " + p.substr(p.size() - 56) : p;
}

struct FileRow {
    std::string name;
    uintmax_t size = 0;
    std::time_t time = 0;
};

// The regular files of a folder whose extension is ext ("*": all), in any letter case, as a
// folder listing of the station's system gives them; the names as spelled.
std::vector<FileRow> files_of(const std::string& folder, const std::string& ext) {
    std::vector<FileRow> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty list through ec, so callers
    // report it just like a folder without certificates.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string n = e.path().filename().string();
        // The name must have something before the dot: for "crt" it needs more than 4 characters,
        // so "a.CRT" is listed and a bare ".crt" is not. The length test also keeps substr from
        // starting before the beginning of the name.
        if (ext != "*" &&
            (n.size() <= ext.size() + 1 ||
             lower_ascii(n.substr(n.size() - ext.size() - 1)) != lower_ascii("." + ext)))
            continue;
        // stat gives the time as a time_t, which localtime_r in the list takes directly; a file
        // whose stat fails is still listed, with time 0.
        struct stat st {};
        const std::time_t t = ::stat(e.path().c_str(), &st) == 0 ? st.st_mtime : 0;
        out.push_back({n, e.file_size(ec), t});
    }
    return out;
}

// A key whose handler is put aside for a scope.
class KeyAside {
  public:
    // Code 0 stands for no key and leaves the handlers alone. For another code setkey gives back
    // the former handler, which the destructor installs again; until then the key cannot start its
    // own handler a second time from inside it.
    explicit KeyAside(int code) : code_(code) {
        if (code_) kept_ = setkey(code_, Value());
    }
    ~KeyAside() {
        if (code_) setkey(code_, kept_);
    }
    KeyAside(const KeyAside&) = delete;
    KeyAside& operator=(const KeyAside&) = delete;

  private:
    int code_;
    Value kept_;
};

// The width of a certificate's name in the register (CERTYQR cert).
constexpr size_t kCertWidth = 40;

// The rows of a pick list in ascending order, each with the whole name it stands for: a row
// shows the name cut to the list's column, the choice is the file's own name.
struct PickRows {
    std::vector<std::string> rows;
    std::vector<std::string> names;
};
// Row and name are sorted as a pair, so rows[i] and names[i] stay together and a menu choice n
// means names[n - 1]. Two long names cut to the same row text are ordered by their whole names.
PickRows sorted_rows(std::vector<std::pair<std::string, std::string>> rows_and_names) {
    std::sort(rows_and_names.begin(), rows_and_names.end());
    PickRows out;
    for (auto& [row, whole] : rows_and_names) {
        out.rows.push_back(std::move(row));
        out.names.push_back(std::move(whole));
    }
    return out;
}

// A certificate whose name the register cannot hold whole is not taken under a cut name (that
// could be another certificate's): said, and false.
bool fits_register(const std::string& base) {
    if (base.size() <= kCertWidth) return true;
    tk::kom3(
        Value::array({Value(pm("Nazwa certyfikatu jest dl`ux`sza nix` 40 znako`w:")), Value(base)}),
        0, 0, 5);
    return false;
}

}  // namespace

// Lists the environment's .crt files and puts the one taken with Enter into name. False means only
// that the folder has no certificates; leaving the list without Enter gives true with name
// unchanged. klaw_wyl is the key that opened the list, 0 when no key did.
bool daj_pliki(const std::string& srod, std::string& name, int klaw_wyl) {
    tk::ColourSetGuard colours{Value(35)};
    const std::string folder = cert_folder(srod);
    KeyAside aside(klaw_wyl);
    int last = 1;
    // The folder is read anew on each turn, so after a deletion the list shows what is really
    // left, or the message that nothing is.
    for (;;) {
        Value note = tk::kom4(Value(pm("czytanie pliko`w ...")));
        std::vector<std::string> names;
        for (const FileRow& f : files_of(folder, "crt"))
            names.push_back(strtran(f.name, ".crt", ""));
        if (names.empty()) {
            tk::zwin(note);
            tk::kom3(Value::array({Value("W katalogu: " + shown_folder(folder)),
                                   Value(pm("brak certyfikato`w!"))}),
                     0, 0, 3);
            return false;
        }
        // The column is as wide as the longest name, but at least 12 and at most 40 characters.
        size_t width = 12;
        for (const std::string& n : names) width = std::max(width, n.size());
        width = std::min<size_t>(width, 40);
        std::vector<std::pair<std::string, std::string>> listed;
        for (const std::string& n : names)
            listed.push_back({" " + padr(n.substr(0, width), static_cast<int>(width)) + " ", n});
        const PickRows picked = sorted_rows(std::move(listed));
        const std::vector<std::string>& rows = picked.rows;
        int start = last;
        // The list opens on the name already in the field. The text sought is built exactly as the
        // rows are, cut, padded and with a space on both sides, because the search compares whole
        // rows; a name not found opens the list on row 1.
        if (!alltrim(name).empty()) {
            const std::string want =
                " " + padr(alltrim(name).substr(0, width), static_cast<int>(width)) + " ";
            auto it = std::find(rows.begin(), rows.end(), want);
            start = it == rows.end() ? 1 : static_cast<int>(it - rows.begin()) + 1;
        }
        tk::zwin(note);
        tk::MenuOptions o;
        // After the last row has been deleted the remembered position lies past the end: position
        // 5 with 4 rows left becomes 4.
        o.current = std::min<int>(start, static_cast<int>(rows.size()));
        o.title = pm("Wybo`r certyfikatu");
        o.extra_keys = {K_DEL};
        tk::StatlineGuard help("Del-Usuwanie");
        const int choice = tk::menu(rows, o);
        if (choice > 0) last = choice;
        // The menu returns the row also when Del closed it, so lastkey() tells a deletion from a
        // choice. The operator's right (blokada) is asked for only after a yes. Only files are
        // removed here; the register's entries are not touched.
        if (lastkey() == K_DEL && choice > 0) {
            if (tk::decyzja(false, Value(pm("Usuna`c` wybrany certyfikat?"))) &&
                !suite::blokada(2)) {
                // The files of the row's own certificate, never of one named by its cut text.
                const std::string base = folder + picked.names[static_cast<size_t>(choice - 1)];
                for (const char* ext : {".crt", ".pem", ".key"}) fs::ferase(base + ext);
            }
            continue;
        }
        if (lastkey() == K_ENTER && choice > 0) {
            const std::string& whole = picked.names[static_cast<size_t>(choice - 1)];
            // A name longer than the field brings its message and then the list again, with name
            // unchanged.
            if (!fits_register(whole)) continue;
            name = padr(alltrim(whole), static_cast<int>(kCertWidth));
        }
        return true;
    }
}

// Gives in name the chosen file's name with its extension, unlike daj_pliki, and an empty name
// whenever it returns false. It only chooses; imp_cert does the copying.
bool daj_plikcrt(const std::string& folder, std::string& name, const std::string& ext) {
    tk::ColourSetGuard colours{Value(35)};
    const std::string shown = shown_folder(alltrim(folder));
    name.clear();
    const std::string e = ext.empty() ? "*" : ext;
    int last = 1;
    for (;;) {
        Value note = tk::kom4(Value(pm("czytanie pliko`w ...")));
        std::vector<FileRow> files = files_of(alltrim(folder), e);
        if (files.empty()) {
            tk::zwin(note);
            tk::kom3(Value::array({Value("W katalogu: " + shown),
                                   Value(pm("brak pliko`w z certyfikatami!"))}),
                     0, 0, 3);
            return false;
        }
        const std::string sep = " \xB3 ";
        // Each row's size, date and time, after the name's column.
        std::vector<std::string> tails;
        size_t tail = 0;
        for (const FileRow& f : files) {
            std::tm tm{};
            localtime_r(&f.time, &tm);
            char hms[16];
            std::strftime(hms, sizeof hms, "%H:%M:%S", &tm);
            // The tails are built before the name column is measured, since the longest one
            // decides how much of the screen is left for names.
            tails.push_back(sep + transform(Value(static_cast<double>(f.size)), "999 999 999") +
                            sep + dtoc(make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)) +
                            sep + hms + " ");
            tail = std::max(tail, tails.back().size());
        }
        size_t width = 12;
        for (const FileRow& f : files) width = std::max(width, f.name.size());
        width = std::min<size_t>(width, 40);
        // The row, the list's margins and its frame fit the screen: the name's column gives way,
        // never the time (the name copied is the file's whole name whatever the row shows).
        const size_t screen = static_cast<size_t>(term::maxcol()) + 1;
        // For example, with 80 columns and a tail of 39 the names get at most 80 - 39 - 5 = 36.
        // The limit is applied only while more than 12 characters remain, which also keeps the
        // unsigned subtraction from wrapping on a narrow screen.
        if (screen > tail + 5 + 12) width = std::min(width, screen - tail - 5);
        std::vector<std::pair<std::string, std::string>> listed;
        for (size_t i = 0; i < files.size(); ++i) {
            const FileRow& f = files[i];
            // tails[i] still matches files[i] here; the sort comes afterwards and moves the
            // finished rows together with their names.
            listed.push_back(
                {" " + padr(f.name.substr(0, width), static_cast<int>(width)) + tails[i], f.name});
        }
        const PickRows picked = sorted_rows(std::move(listed));
        const std::vector<std::string>& rows = picked.rows;
        tk::zwin(note);
        tk::MenuOptions o;
        o.current = std::min<int>(last, static_cast<int>(rows.size()));
        o.title = pm("Wybo`r certyfikatu do skopiowania");
        const int choice = tk::menu(rows, o);
        const int key = lastkey();
        if (choice > 0) last = choice;
        // Another key that closes the menu with a row selected falls through, and the list is read
        // and shown again on that row.
        if (key == K_ENTER || key == K_ESC || choice == 0) {
            // With p_query below 2 the selected row is taken without a question.
            if (choice > 0 &&
                (memvar::num("p_query") < 2 ||
                 tk::decyzja(key == K_ENTER,
                             Value(pm("Skopiowac` certyfikat do katalogu docelowego KSeF?"))))) {
                // The file's whole name: the row shows it cut to the column.
                name = picked.names[static_cast<size_t>(choice - 1)];
                return true;
            }
            return false;
        }
    }
}

// Copies a downloaded certificate into the environment's folder and gives its base name. True only
// when both files are in place. name is emptied when no file was chosen, and stays untouched when
// the folder question was abandoned or the name is too long.
bool imp_cert(const std::string& srod, std::string& name) {
    KeyAside aside(K_F3);
    const std::string target = cert_folder(srod);
    // The folder the operator downloaded the certificate into (typed; nothing is remembered).
    tk::LineInputOptions io;
    io.title = pm("Katalog z pobranymi certyfikatami KSeF");
    io.label = "Katalog:";
    io.width = 60;
    const std::optional<std::string> typed = tk::gen_input("", io);
    if (!typed || alltrim(*typed).empty()) return false;
    // File names are simply appended to source, so the ending slash is supplied when the operator
    // left it out.
    std::string source = fs::map_path(alltrim(*typed));
    if (source.back() != '/') source += '/';
    std::string file;
    if (!daj_plikcrt(source, file, "crt")) {
        name.clear();
        return false;
    }
    // The list was limited to names ending in .crt, so four characters come off: "firma.crt" gives
    // "firma".
    const std::string base = file.substr(0, file.size() >= 4 ? file.size() - 4 : 0);
    if (!fits_register(base)) return false;
    name = base;
    // Both files are looked for before anything is created or copied, so an incomplete download
    // leaves the target folder as it was.
    for (const char* ext : {".crt", ".key"}) {
        if (!fs::file(source + name + ext)) {
            tk::kom3(Value::array({Value("Nie znaleziono pliku:"), Value(source + name + ext)}), 0,
                     0, 5);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (fs::copyfile(source + name + ".crt", target + name + ".crt") != 0) return false;
    // The key file changes its extension on the way: save_checks expects .pem. If this copy fails
    // the .crt is taken back, or daj_pliki would go on offering a certificate that has no key
    // beside it.
    if (fs::copyfile(source + name + ".key", target + name + ".pem") != 0) {
        fs::ferase(target + name + ".crt");
        return false;
    }
    return true;
}

// A form of two fields, name (opcja 1) and password (opcja 2), drawn in one pass and then edited
// in turn. Only a completed save returns true; a failed check or lock goes back to the form with
// the typed values kept. For an edit, the entry must be the current record and its semaphore held
// by the caller.
bool edytcert(bool lNowy, const std::string& cOperator, const std::string& srod) {
    tk::ColourSetGuard colours{Value(38)};
    db::WorkArea& c = certy();
    Value name(std::string(40, ' '));
    std::string password(30, ' ');
    if (!lNowy) {
        name = Value(db::field_text(c, "cert"));
        // The stored text is trimmed before deciphering, and the result padded to 30, the width of
        // the password field.
        password = padr(suite::b64szyfr(alltrim(db::field_text(c, "haslo"))), 30);
    }
    // Holds a reference to the password, so the buffer is zeroed on each way out of the function,
    // an exception included.
    struct Wipe {
        std::string& s;
        ~Wipe() { std::fill(s.begin(), s.end(), '\0'); }
    } wipe{password};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 14, 72,
                                    lNowy ? "Nowy certyfikat" : "Edycja certyfikatu", Value(38)));
    devpos(12, 12);
    devout("Nazwa certyfikatu:");
    devpos(13, 12);
    devout(pm("Hasl`o:"));
    tk::StatlineGuard help(
        "F2-Lista certyfikato`w,F3-Kopiowanie pobranych certyfikato`w z KSeF,F7-Ukryte/odkryte "
        "hasl`o,Enter/Ctrl+W-Wyjs`cie z zapisem,Esc-Wyjs`cie bez zapisu");
    int opcja = 1;
    tk::pikedycja(true);
    for (;;) {
        // Read before the fields run, as the pass may change during this turn. The Enter that
        // opened the editor can still be in lastkey() while the form is only being drawn, and must
        // not be taken for Enter on the password.
        const bool drawing = tk::pikedycja();
        if (opcja == 1) {
            // The name the F2 list or the F3 copy gives is put into the field being edited.
            auto into_field = [&name](const std::string& v) {
                // name alone is not enough while the field is being edited: the active Get has its
                // own buffer, which would otherwise overwrite the new value on leaving the field.
                name = Value(padr(v, 40));
                if (tk::GetPtr g = tk::getactive()) {
                    g->var_put(name);
                    g->update_buffer();
                    g->display(true);
                }
            };
            // What the operator has typed so far is in the Get's buffer and not yet in name, so
            // the handlers and the check read it from there.
            auto field_text = [&name] {
                tk::GetPtr g = tk::getactive();
                return g ? g->buffer() : name.as_str();
            };
            // The blocks refer to locals of this turn (field_text, into_field), so the former
            // handlers must be back before this branch ends. K_F2 is passed on so that the list
            // does not open itself again.
            Value old_f2 = setkey(K_F2, expr::make_block([&](std::span<Value>) {
                                      std::string n = field_text();
                                      if (daj_pliki(srod, n, K_F2)) into_field(n);
                                      return Value();
                                  }));
            Value old_f3 = setkey(K_F3, expr::make_block([&](std::span<Value>) {
                                      std::string n = field_text();
                                      const bool copied = imp_cert(srod, n);
                                      // An empty n means that imp_cert ended without a chosen
                                      // file, and the field is then blanked. After other failures
                                      // the field keeps its text.
                                      if (copied || alltrim(n).empty()) into_field(n);
                                      return Value();
                                  }));
            tk::read_par(12, 31, name, {}, expr::make_block([&](std::span<Value>) {
                             // OK_CERT.
                             std::string n = field_text();
                             if (alltrim(n).empty()) {
                                 tk::kom3(Value("Nie wprowadzono nazwy certyfikatu."), 0, 0, 3);
                                 return Value(false);
                             }
                             std::vector<std::string> msg;
                             if (juz_jest(lNowy, cOperator, srod, n, msg)) {
                                 tk::kom3(Value::array({Value(msg[0]), Value(msg[1])}), 0, 0, 5);
                                 return Value(false);
                             }
                             // A name whose .crt exists is accepted at once. For one without a
                             // file the list opens, and its result decides: without any
                             // certificate in the folder the name is refused.
                             if (fs::file(cert_folder(srod) + alltrim(n) + ".crt"))
                                 return Value(true);
                             const bool listed = daj_pliki(srod, n, 0);
                             into_field(n);
                             return Value(listed);
                         }));
            setkey(K_F3, old_f3);
            // The drawing pass shows only stars, one per character of the trimmed password and
            // spaces up to 30: 8 characters give 8 stars and 22 spaces.
            setkey(K_F2, old_f2);
        } else if (tk::pikedycja()) {
            put_text(13, 19,
                     std::string(static_cast<size_t>(30), '*').substr(0, alltrim(password).size()) +
                         std::string(30 - alltrim(password).size(), ' '),
                     pair_attr(38, 1));
        } else {
            // The result is not needed: Esc leaves password unchanged and is recognised below by
            // lastkey().
            get_secr1(13, 19, password, true, 30);
        }
        // Enter on the password, the last field, leaves with the save as Ctrl+W does.
        const bool enter_on_last = !drawing && opcja == 2 && lastkey() == K_ENTER;
        // The form goes on until inc_opcje reports its end; Enter on the password goes straight to
        // the save instead.
        if (enter_on_last)
            tk::pikedycja(true);  // the next form starts with its display pass
        else if (!tk::inc_opcje(opcja, 2))
            continue;
        if (lastkey() == K_ESC) {
            if (memvar::num("p_query") > 1 &&
                tk::decyzja(false, Value(pm("Czy kontynuowac` edycje`?"))))
                continue;
            return false;
        }
        if (memvar::num("p_query") > 1 && !tk::decyzja(true, Value(pm("Czy zapisac` certyfikat?"))))
            continue;
        const std::string n = name.as_str();
        if (alltrim(n).empty()) {
            tk::kom3(Value("Nie wprowadzono nazwy certyfikatu"), 0, 0, 3);
            continue;
        }
        // A first check without any lock, so that a plain mistake is reported before a record is
        // taken. The same checks are repeated below with the record held.
        if (!save_checks(lNowy, cOperator, srod, n, false)) continue;
        // The lock, append and unlock calls below name no area and work on the selected one, so
        // CERTYQR is selected for the rest of this turn.
        db::AreaGuard g(c.number());
        if (lNowy) {
            // The entry is appended whole in one write: a station killed meanwhile leaves no
            // blank record in the register.
            const bool first = !sa_certy(cOperator, srod);
            db::NewRecord entry(c.table());
            entry.put("oper", Value(cOperator));
            entry.put("srod", Value(srod));
            entry.put("cert", Value(n));
            entry.put("haslo", Value(suite::zaszyfrb64(password)));
            entry.put("dom", Value(first ? "*" : ""));
            if (!db::_appe_image(entry.image())) continue;
            // Checked again with the record held; a failure takes the record back first.
            Value msg;
            // The new record is current, and its number tells juz_jest which entry is its own;
            // without it the check would find the entry just appended and refuse each new name.
            if (!save_checks(lNowy, cOperator, srod, n, true, &msg, c.recno())) {
                c.delete_record();
                c.table().flush_record();
                db::_db_unlock(1);
                // Shown only after the record is deleted and unlocked, so that no other station
                // waits while the operator reads.
                tk::kom3(msg, 0, 0, 5);
                continue;
            }
        } else {
            if (!db::_rec_lock()) continue;
            Value msg;
            // No own number is given here: the entry being edited belongs to the same operator,
            // and juz_jest lets that pass.
            if (!save_checks(lNowy, cOperator, srod, n, true, &msg)) {
                db::_db_unlock(1);
                tk::kom3(msg, 0, 0, 5);
                continue;
            }
            db::put_field(c, "cert", Value(n));
            db::put_field(c, "haslo", Value(suite::zaszyfrb64(password)));
        }
        // Both branches arrive here with the record still locked; the data is flushed first, so
        // that a station that gets the lock next reads the finished entry.
        c.table().flush_record();
        db::_db_unlock(1);
        return true;
    }
}

// Returns the name of the certificate the browse was left on, at the field's width, or "" after
// Esc, on an empty register or when the operator, environment or base is missing. In "edycja"
// Enter edits and the closing keys also set the default; in "wybor", which replaces any other
// action, Enter only chooses.
std::string shqrkody(const Value& operator_arg, const Value& srod_arg, const Value& action) {
    tk::ColourSetGuard colours{Value(35)};
    std::string cOperator =
        operator_arg.is_char() ? operator_arg.as_str() : memvar::text("pikoperator");
    std::string dzialanie = action.is_char() ? action.as_str() : "wybor";
    if (dzialanie != "edycja" && dzialanie != "wybor") dzialanie = "wybor";
    std::string cSrod = srod_arg.is_char() ? srod_arg.as_str() : std::string();
    // The caller's area is noted before any base is opened. Restore is declared ahead of the two
    // closing guards and so runs after them, once the bases opened here are closed.
    Value caller;
    if (db::areas().current()) db::zap_obszar(caller, db::areas().current()->alias(), 0);
    struct Restore {
        Value& s;
        ~Restore() {
            if (!s.is_nil()) db::odtw_obszar(s);
        }
    } restore{caller};
    // PRZEDS is needed only when no environment was passed: it is taken from ksef_srod of the
    // record found for suite::przeds(). Whether the base was open beforehand is remembered, so
    // that only one opened here is closed.
    const bool przeds_open = db::_test_open("PRZEDS");
    if (alltrim(cSrod).empty() && (przeds_open || db::_open_set("PRZEDS", "S"))) {
        db::WorkArea* pr = db::areas().find("przeds");
        db::KeepArea keep(pr, db::KeepArea::kOrderRecord);
        pr->set_order(1);
        if (pr->seek(Value(suite::przeds()))) cSrod = db::field_text(*pr, "ksef_srod");
    }
    struct ClosePrzeds {
        bool opened;
        ~ClosePrzeds() {
            if (opened && db::_test_open("PRZEDS")) db::_close_set("PRZEDS");
        }
    } close_przeds{!przeds_open && db::_test_open("PRZEDS")};
    const Value tail = Value::array({Value(pm("Wybo`r domys`lnego certyfikatu dla kodu QR,")),
                                     Value(pm("nie mox`e byc` kontynuowany."))});
    if (alltrim(cOperator).empty()) {
        tk::kom3(Value::array({Value(pm("Nie okres`lono operatora systemu.")), tail.arr()[0],
                               tail.arr()[1]}),
                 0, 0, 5);
        return "";
    }
    if (alltrim(cSrod).empty()) {
        tk::kom3(Value::array(
                     {Value(pm("Nie okres`lono s`rodowiska KSeF.")), tail.arr()[0], tail.arr()[1]}),
                 0, 0, 5);
        return "";
    }
    // The register holds the environment as one letter, and the keys are built from it: "PROD"
    // becomes "P".
    cSrod = cSrod.substr(0, 1);
    const bool certy_open = db::_test_open("CERTYQR");
    if (!certy_open && !db::_open_set("CERTYQR", "S")) return "";
    struct CloseCerty {
        bool opened;
        ~CloseCerty() {
            if (opened) db::_close_set("CERTYQR");
        }
    } close_certy{!certy_open};
    db::WorkArea& c = certy();
    // The operator as the keys hold it: at the width of the field.
    cOperator = padr(cOperator, db::field_width(c, "oper"));
    // The beginning of every key this browse may show. It works only with the padded operator, as
    // otherwise the environment's letter would fall in the wrong place of the key.
    const std::string prefix = cOperator + cSrod;
    const int R = maxrow() + 1, C = maxcol() + 1;
    tk::WindowGuard win(tk::_rozwin(2, 0, 0, R - 3, C - 1,
                                    pm("Wybo`r domys`lnego certyfikatu dla kodu QR"), Value(38)));
    devpos(2, 5);
    devout("Operator:", k_norm(Value(0), Value(38)));
    devpos(2, 15);
    devout(alltrim(memvar::text("pikoperator")), k_bold(Value(0), Value(38)));
    devpos(2, 40);
    devout(pm("S`rodowisko:"), k_norm(Value(0), Value(38)));
    devpos(2, 52);
    devout(env_name(cSrod, true), k_bold(Value(0), Value(38)));
    tk::_rozwin(1, 4, 1, R - 4, C - 2, {}, Value(35));
    db::areas().select_area(c.number());
    c.set_order(1);
    auto b = tk::tbrowsedb(5, 2, R - 5, C - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = k_set_kolor(0, Value(35), 1) + "," + k_set_kolor(0, Value(35), 3) + "," +
                     k_bold(Value(0), Value(35)) + "," + k_set_kolor(0, Value(35), 13) + "," +
                     k_set_kolor(0, Value(35), 15) + "," + k_set_kolor(0, Value(35), 17);
    const Value colour = expr::make_block([](std::span<Value>) {
        const std::vector<int> k = cer_kolory();
        return Value::array({Value(k[0]), Value(k[1])});
    });
    b->add_column(tk::tbcolumnnew(pm("Domys`ny"), expr::make_block([](std::span<Value>) {
                                      return Value(tk::kody_ramek(db::field_text(certy(), "dom")));
                                  }),
                                  colour));
    b->add_column(tk::tbcolumnnew("Certyfikat", expr::make_block([](std::span<Value>) {
                                      return Value(pm(db::field_text(certy(), "cert")));
                                  }),
                                  colour));
    // Order 1 holds the entries of all operators one after another, so the browse is confined to
    // those whose key starts with prefix.
    tk::hold_to_prefix(*b, prefix);
    tk::StatlineGuard help(
        dzialanie == "edycja"
            ? "Ins-Nowy certyfikat,Enter/F4-Edycja certyfikatu,Del-Usuwanie certyfikatu,"
              "Spacja-Wybo`r domys`lnego certyfikatu,Ctrk_K-Kolory,Ctrl+W/Ctrl+Enter-Wybo`r "
              "domys`lnego i wyjs`cie,Esc-Wyjs`cie"
            : "Ins-Nowy certyfikat,F4-Edycja certyfikatu,Del-Usuwanie certyfikatu,Spacja-Domys`lny "
              "certyfikat,Enter/Ctr+W/Ctrl+Enter-Wyjs`cie-wybo`r certyfikatu");
    tk::na_gore(prefix);
    // wwar is the text typed so far for the search, cCert the result, noted the record for which
    // the search text was last shown.
    std::string wwar, cCert;
    uint32_t noted = 0;
    const bool edycja = dzialanie == "edycja";
    // Only the editing browse asks, and only at p_query above 1. The question is whether to go on
    // browsing, so a yes keeps the browse open.
    auto may_leave = [&] {
        return !edycja || memvar::num("p_query") <= 1 ||
               !tk::decyzja(false, Value(pm("Czy kontynuowac` przegla`d ?")));
    };
    for (;;) {
        db::areas().select_area(c.number());
        const bool stable = tk::dbstabilize(*b);
        if (stable && c.recno() != noted) {
            noted = c.recno();
            tk::daj_wzorzec(Value(wwar), Value("Certyfikat"));
        }
        int k;
        // With no entry to show, the browse acts as if Ins had been pressed. This waits for a
        // stable display, because only then does the record pointer tell whether the range is
        // empty.
        if (stable && (c.eof() || !tk::key_has_prefix(tk::order_prefix(prefix)))) {
            k = K_INS;
        } else {
            k = e_inkey(0);
            if (tk::ifdelfresh(*b)) continue;
        }
        if (tk::obs_obiekt(k, *b)) continue;
        // Tested again after the key: while it was awaited, another station may have removed the
        // last entry.
        const bool empty = c.eof() || !tk::key_has_prefix(tk::order_prefix(prefix));
        if (k == K_INS) {
            // On an empty register the question comes whatever p_query is: since Ins is repeated
            // by itself there, answering no is the way out of the loop.
            if (memvar::num("p_query") > 1 || empty) {
                Value lines;
                if (empty)
                    lines = Value::array({Value(pm("Rejestr certyfikato`w kodo`w QR")),
                                          Value("dla operatora jest pusty !")});
                if (!tk::decyzja(true, Value(pm("Czy dodac` nowy certyfikat ?")), 0, 0, lines)) {
                    if (empty) break;
                    continue;
                }
            }
            // A refused right or an editor left unsaved: an empty register asks again.
            if (suite::blokada_kom(3)) continue;
            if (edytcert(true, cOperator, cSrod)) {
                db::areas().select_area(c.number());
                c.set_order(1);
                tk::after(*b);
            }
        } else if (k == K_F4 || (k == K_ENTER && edycja)) {
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(true, Value(pm("Przeprowadzic` edycje` certyfikatu ?"))))
                continue;
            if (suite::blokada_kom(3)) continue;
            // Held for the whole time the editor is open, so a second station that tries to edit,
            // delete or mark this entry is refused the semaphore.
            Semaphore s;
            if (!s.taken()) continue;
            if (edytcert(false, cOperator, cSrod)) b->refresh_all();
        } else if (k == K_DEL) {
            // The name and the default mark are read now, because after the deletion the pointer
            // moves to another entry.
            const std::string cPlik = alltrim(db::field_text(c, "cert"));
            if (memvar::num("p_query") > 1 &&
                !tk::decyzja(
                    true, Value(pm("Chcesz usuna`c` certyfikat ?")), 0, 0,
                    Value::array({Value(pm("Usunie`cie certyfikatu spowoduje trwal`e usunie`cie")),
                                  Value(pm("certyfikatu z baz programu VORNA jak ro`wniex`")),
                                  Value(pm("pliko`w: ") + cPlik + ".crt, " + cPlik + ".key"),
                                  Value("oraz " + cPlik + ".pem z dysku.")})))
                continue;
            if (suite::blokada_kom(3)) continue;
            bool deleted = false;
            const bool was_default = !alltrim(db::field_text(c, "dom")).empty();
            {
                // The block ends before the questions that follow, so the semaphore is not held
                // while the operator answers them.
                Semaphore s;
                if (!s.taken()) continue;
                if (db::_rec_lock()) {
                    c.delete_record();
                    c.table().flush_record();
                    db::_db_unlock(1);
                    deleted = true;
                }
            }
            // The browse comes back to where the deleted entry stood.
            c.skip(0);
            const uint32_t after_deletion = c.recno();
            if (!deleted) continue;
            const std::string sciezka = cert_folder(cSrod);
            // The files are a separate decision; without it they stay on the disk and can be
            // entered again from the F2 list. Each is looked for first, as imp_cert creates no
            // .key in this folder.
            if (tk::decyzja(true, Value(pm("Usuna`c` ro`wniex` pliki?")), 0, 0,
                            Value::array({Value(pm("Certyfikat zostal` usunie`ty z bazy.")),
                                          Value("W katalogu:"), Value(fs::shown_path(sciezka)),
                                          Value(pm("znajduja` sie` jeszcze pliki certyfikatu."))})))
                for (const char* ext : {".crt", ".pem", ".key"})
                    if (fs::file(sciezka + cPlik + ext)) fs::e_filedelete(sciezka + cPlik + ext);
            // Offered only if the default was deleted and the operator has other entries left in
            // this environment; otherwise there is nothing to choose from.
            if (was_default && sa_certy(cOperator, cSrod) &&
                tk::decyzja(
                    true, Value(pm("Chcesz ustawic` nowy domys`lny certyfikat?")), 0, 0,
                    Value::array({Value(pm("Usunie`to domys`lny certyfikat dla operatora.")),
                                  Value(pm("Brak domys`lnego certyfikatu spowoduje, x`e")),
                                  Value("wydruk kodu QR II na fakturze offline"),
                                  Value(pm("nie be`dzie mox`liwy."))}))) {
                std::vector<std::string> rows;
                std::vector<uint32_t> recs;
                // Walks the operator's entries from the first one to the first foreign key. rows
                // and recs are filled in step, so menu row n is record recs[n - 1].
                for (c.seek(Value(prefix), true); !c.eof(); c.skip(1)) {
                    if (db::field_text(c, "oper") + db::field_text(c, "srod") != prefix) break;
                    rows.push_back(" " + db::field_text(c, "cert") + " ");
                    recs.push_back(c.recno());
                }
                // A single remaining entry is taken without a menu; 0 means that nothing was
                // chosen.
                int chosen = rows.size() == 1 ? 1 : 0;
                if (rows.size() > 1) {
                    tk::MenuOptions o;
                    o.title = pm("Wybierz domys`lny certyfikat");
                    chosen = tk::menu(rows, o);
                }
                bool set = false;
                if (chosen > 0) {
                    // The pointer is moved before the semaphore is made, since that takes the
                    // current record. No old mark has to be cleared as in ust_dom: the one that
                    // carried it has just been deleted.
                    c.go_to(recs[static_cast<size_t>(chosen - 1)]);
                    Semaphore s;
                    if (s.taken() && db::_rec_lock()) {
                        db::put_field(c, "dom", Value("*"));
                        c.table().flush_record();
                        db::_db_unlock(1);
                        set = true;
                    }
                }
                if (!set) tk::kom3(Value(pm("Certyfikat domys`lny nie zostal` wybrany.")), 0, 0, 3);
            }
            db::areas().select_area(c.number());
            // The walk and the choice moved the pointer; the browse is to go on from the place of
            // the deleted entry.
            c.go_to(after_deletion);
            tk::after(*b);
        } else if (k == K_SPACE) {
            if (!empty && ust_dom(cOperator, cSrod)) b->refresh_all();
        } else if (k == K_RIGHT) {
            b->right();
        } else if (k == K_LEFT) {
            b->left();
        } else if (k == K_END) {
            b->pan_end();
        } else if (k == K_HOME) {
            b->pan_home();
        } else if (k == K_CTRL_K) {
            if (memvar::num("sp_kolory") == 1)
                tk::legenda(Value::array(
                    {Value::array({Value(k_set_kolor(0, Value(35), 15)),
                                   Value(tk::kody_ramek("*") + pm(": domys`lny certyfikat"))}),
                     Value::array({Value(k_set_kolor(0, Value(35), 1)),
                                   Value(pm(" :pozostal`e certyfikaty"))})}));
        } else if (k == K_CTRL_W || tk::k_close(k) || (k == K_ENTER && !edycja)) {
            // Only the editing browse changes the default on leaving. ust_dom comes back to the
            // same record, so the name read after it is that of the entry under the cursor.
            if (!may_leave()) continue;
            if (!empty) {
                if (edycja) ust_dom(cOperator, cSrod);
                cCert = db::field_text(c, "cert");
            }
            break;
        } else if (k == K_ESC) {
            if (may_leave()) break;
        } else if ((k >= 33 && k <= 255) || k == K_BS || k == K_F10) {
            // Typed characters build up the search text; Backspace shortens it and F10 empties it.
            // A space is not part of it, as that key sets the default.
            if (k == K_F10)
                wwar.clear();
            else if (k == K_BS) {
                if (!wwar.empty()) wwar.pop_back();
            } else
                wwar += static_cast<char>(k);
            tk::na_gore(prefix);
            // The text is sought right behind the operator and environment in the key: after "f"
            // and "i" the cursor stands on the first name starting with "fi", or on the next
            // higher one.
            c.seek(Value(prefix + wwar), true);
            tk::stand_in_range(prefix);  // past the last certificate: on it, not empty
            b->refresh_all();
        }
    }
    return cCert;
}

namespace {
// The arguments go through unconverted: shqrkody tests their types itself and puts its defaults in
// place of those that are not text.
const expr::Registrar reg_shqrkody("SHQRKODY",
                                   [](expr::Args& a) { return Value(shqrkody(a[0], a[1], a[2])); });
// Unlike shqrkody, this neither opens CERTYQR nor pads the operator, so the calling expression has
// to have done both.
const expr::Registrar reg_sa_certy("SA_CERTY", [](expr::Args& a) {
    return Value(sa_certy(a[0].as_str(), a[1].as_str()));
});
// Without the fourth argument the text is masked, and without the sixth the field is 30 wide. The
// third is written back only on acceptance, so after Esc the caller still has its former value.
const expr::Registrar reg_get_secr1("GET_SECR1", [](expr::Args& a) {
    std::string v = a[2].as_str();
    const int width = a.missing(5) ? 30 : static_cast<int>(a[5].as_num(30));
    const bool ok = get_secr1(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()), v,
                              a.missing(3) ? true : a[3].is_log() && a[3].log(), width);
    if (ok) a[2] = Value(v);
    std::fill(v.begin(), v.end(), '\0');
    return Value(ok);
});
}  // namespace

}  // namespace tax::qrcerty
