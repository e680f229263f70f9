// The JPK services of the suite library other than the converter: the period dialog, the run
// parameters screens, the run's error log, the work-table procedure shared by every JPK work
// table, the header and subject tables and the party data (see jpk.h).
//
// The error log is one file per run, opened (replaced) by JPKERRINI and appended to entry by
// entry, each entry flushed at once, so that a run broken off still leaves what it found.
#include "platform/suite/jpk/jpk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <memory>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::suite::jpk {

namespace {

// The result of _p is handed to to_utf8 as text in the data code page, so the log holds UTF-8
// whatever code page the data uses.
std::string utf8(const std::string& s) {
    return text::to_utf8(text::_p(s), text::data_codepage());
}

std::string key_help() {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + tk::unichr(27) +
           tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

// The folder as the program names it to the operator: without blanks around it, and its last
// 67 characters after "..." when longer than 70.
std::string folder_text(const std::string& folder) {
    std::string t = alltrim(folder);
    // The end of the path is kept because the folder's own name stands there. A text of 80
    // characters loses its first 80 - 67 = 13 and comes out as 3 + 67 = 70.
    if (t.size() > 70) t = "..." + t.substr(t.size() - 67);
    return t;
}

// One log state for the process, shared by the jpkerr functions and append_to_log. `file` is the
// native path used for opening and comparing, `named` the form shown in messages. `held` is -1
// while this process owns no lock, which is also the case when another station's run has the log.
struct ErrorLog {
    std::string file;
    std::string named;  // the file as the program names it (its drive-letter form)
    std::ofstream out;
    // Entries added since jpkerrini, whose heading is not counted, so a fresh log stands at 0. The
    // count outlives jpkerrclr and can still be read once the log is closed.
    int entries = 0;
    int held = -1;  // the descriptor holding the log's lock while this station's run writes it
    // Closing the descriptor is what gives the lock up. Setting `held` back to -1 makes a repeated
    // call harmless, which jpkerrini needs because it calls this at every start.
    void release() {
        if (held >= 0) ::close(held);
        held = -1;
    }
};

// The byte whose write lock marks a run's log as in use (beyond any text of the log).
constexpr off_t kLogInUse = db::kShareLockOffset;

ErrorLog& log() {
    // Allocated once and not freed, so the log stays usable by code that runs while the program's
    // statics are being destroyed.
    static ErrorLog* l = new ErrorLog;
    return *l;
}

void write_entry(std::ostream& out, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) out << utf8(l) << "\n";
    out << "\n";
    out.flush();
}

// An array gives one line per element; any other value gives a single line.
std::vector<std::string> lines_of(const Value& entry) {
    std::vector<std::string> lines;
    if (entry.is_array()) {
        for (const Value& v : entry.arr()) lines.push_back(v.as_str());
    } else {
        lines.push_back(entry.as_str());
    }
    return lines;
}

// A table by its alias: the open one, or opened shared for the time of the visit.
class TableVisit {
  public:
    // `opened_` is filled only when this visit opened the table itself; that is how the destructor
    // tells its own table from one that was open before. A table that cannot be opened leaves
    // get() null, so callers must test it.
    explicit TableVisit(const char* name) {
        w_ = db::areas().find(name);
        if (!w_ && db::_open_set(name, "S")) {
            opened_ = name;
            w_ = db::areas().find(name);
        }
        if (w_) keep_ = std::make_unique<db::KeepArea>(w_);
    }
    ~TableVisit() {
        // The keeper was made for this work area, so it has to go before the table is closed under
        // it.
        keep_.reset();
        if (!opened_.empty()) db::_close_set(opened_);
    }
    TableVisit(const TableVisit&) = delete;
    TableVisit& operator=(const TableVisit&) = delete;
    db::WorkArea* get() const { return w_; }

  private:
    db::WorkArea* w_ = nullptr;
    std::string opened_;
    std::unique_ptr<db::KeepArea> keep_;
};

// Seeks the record of the current enterprise (and branch) in PRZEDS or ZAKLAD.
bool seek_own(db::WorkArea& w, const std::string& key) {
    // The order is set before the seek because the key is looked up in the index in force. PRZEDS
    // is searched with the enterprise key, ZAKLAD with the branch key.
    w.set_order(1);
    return w.seek(Value(key)) && !w.eof();
}

std::string digits_and_letters(const std::string& s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
    return out;
}

// A postal code kept as its five digits with its hyphen ("31-000"); one kept otherwise as it is.
std::string postal_code(const std::string& kod) {
    const std::string k = alltrim(kod);
    // "31000" becomes "31-000". One that already has its hyphen is six characters long and falls
    // through unchanged, as does an empty one.
    if (k.size() == 5 && k.find_first_not_of("0123456789") == std::string::npos)
        return k.substr(0, 2) + "-" + k.substr(2);
    return k;
}

// "ulica nr_d/nr_m, kod miasto" of a record with those fields.
std::string address_of(db::WorkArea& w) {
    // Each separator is added only together with the part that needs it, so empty fields leave no
    // stray blanks or commas. Street "Polna", house "5", flat "2", code "31000" and town "Opole"
    // give "Polna 5/2, 31-000 Opole"; without street, house and flat the result is "31-000 Opole".
    std::string street = alltrim(db::field_text(w, "ulica"));
    const std::string house = alltrim(db::field_text(w, "nr_d"));
    const std::string flat = alltrim(db::field_text(w, "nr_m"));
    if (!house.empty()) street += (street.empty() ? "" : " ") + house;
    if (!flat.empty()) street += "/" + flat;
    std::string town = postal_code(db::field_text(w, "kod"));
    const std::string city = alltrim(db::field_text(w, "miasto"));
    if (!city.empty()) town += (town.empty() ? "" : " ") + city;
    if (street.empty()) return town;
    return town.empty() ? street : street + ", " + town;
}

// Trimmed copies of the fields, so the data can be used after read_subject has closed its tables.
// The parts of the address serve the subject table, and `adres`, the same address in one line,
// serves jpk_podm.
struct Subject {
    std::string nazwa, skrot, nip, ulica, nr_d, nr_m, miasto, kod;
    bool kasowa = false;
    std::string adres;
};

// The enterprise and its branch; false when the enterprise record is missing.
bool read_subject(Subject& s) {
    TableVisit p("PRZEDS");
    if (!p.get() || !seek_own(*p.get(), przeds())) return false;
    db::WorkArea& pw = *p.get();
    s.nazwa = alltrim(db::field_text(pw, "nazwa"));
    s.skrot = alltrim(db::field_text(pw, "skrot"));
    s.nip = digits_and_letters(db::field_text(pw, "nip"));
    s.kasowa = db::field_num(pw, "kasowa") == 1;
    TableVisit z("ZAKLAD");
    // A missing branch is not a failure here: the address fields just stay empty, and b_eppodm1
    // and jpk_podm report them as incomplete data.
    if (z.get() && seek_own(*z.get(), branch_key())) {
        db::WorkArea& zw = *z.get();
        s.ulica = alltrim(db::field_text(zw, "ulica"));
        s.nr_d = alltrim(db::field_text(zw, "nr_d"));
        s.nr_m = alltrim(db::field_text(zw, "nr_m"));
        s.miasto = alltrim(db::field_text(zw, "miasto"));
        s.kod = postal_code(db::field_text(zw, "kod"));
        s.adres = address_of(zw);
        // The enterprise's own number has precedence; the branch's is taken only when that one is
        // empty.
        if (s.nip.empty()) s.nip = digits_and_letters(db::field_text(zw, "nip"));
    }
    return true;
}

// Appends one record to a table of the run's head just created (open exclusively and current)
// and keeps it open: the run holds it until it hands its tables to the converter, so that no
// other station's run replaces it meanwhile. The work area of before is current again.
template <typename F>
bool fill_and_keep(const std::string& name, int before, F&& fill) {
    // `before` has to be read by the caller ahead of create_work_table, because that function
    // leaves the new table as the current area when it succeeds.
    db::WorkArea* w = db::areas().find(name);
    if (!w) return false;
    const bool ok = w->append_blank();
    if (ok) {
        fill(*w);
        // The record is flushed at once because the table stays open after this function returns.
        w->table().flush_record();
    }
    db::areas().select_area(before);
    return ok;
}

}  // namespace

// ---- Period and parameters -------------------------------------------------------------------

bool run_params_screen(const std::string& title, const std::vector<ParamField>& fields) {
    const int n = static_cast<int>(fields.size());
    // Editing goes on in copies, so that Esc leaves the caller's values untouched. The copies
    // stand in the order of `fields`, and `after` handlers address them by that position, so a
    // handler must not change the size of the vector.
    std::vector<Value> work;
    for (const ParamField& f : fields) work.push_back(*f.value);
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard okno(tk::_rozwin(-2, 2, 3, 3 + n + 1, 75, title, Value(38)));
    Value lens = Value::array();
    // _len gets `lens` here and col() reads it later to place the input behind the label, so the
    // labels must be drawn before the first call of edit.
    for (int i = 0; i < n; ++i) {
        term::devpos(4 + i, 5);
        term::devout(tk::_len(fields[static_cast<size_t>(i)].label, i + 1, lens));
    }
    tk::StatlineGuard help(key_help());
    auto col = [&](int i) {
        return 5 + static_cast<int>(lens.at(static_cast<size_t>(i)).as_num());
    };
    // Fields are counted from 1 here, so field i is edited on row 3 + i, the row where the loop
    // above drew its label as 4 + (i - 1).
    auto edit = [&](int i) {
        const ParamField& f = fields[static_cast<size_t>(i - 1)];
        Value& v = work[static_cast<size_t>(i - 1)];
        // The order of these tests decides the kind of field. One with symbols carries the lines
        // to show in `choices`, so symbols must be tested first or it would be taken for a plain
        // choice list.
        if (!f.symbols.empty()) {
            Value symbols = Value::array(), lines = Value::array();
            for (const std::string& c : f.symbols) symbols.arr().push_back(Value(c));
            for (const std::string& c : f.choices) lines.arr().push_back(Value(c));
            tk::zazn_op(3 + i, col(i), v, symbols, lines);
        } else if (!f.choices.empty()) {
            Value texts = Value::array();
            for (const std::string& c : f.choices) texts.arr().push_back(Value(text::_p(c)));
            tk::wybor_op(3 + i, col(i), v, texts);
        } else if (v.is_log()) {
            tk::wybor_op(3 + i, col(i), v);
        } else if (f.currency) {
            // The home currency or a code of the currency table: another code opens the table
            // to choose from, and is not taken.
            Value check = term::make_block([&v](std::span<Value>) {
                return Value(alltrim(v.as_str()) == "PLN" || currency::ok_slo_wal(v, true));
            });
            tk::read_par(3 + i, col(i), v, Value(f.picture), check);
        } else if (f.required) {
            Value check = term::make_block(
                [&v](std::span<Value>) { return Value(!alltrim(v.as_str()).empty()); });
            tk::read_par(3 + i, col(i), v, Value(f.picture), check);
        } else {
            tk::read_par(3 + i, col(i), v, Value(f.picture));
        }
    };
    // The first round goes through the fields in display mode, so the whole form is on the screen
    // before input starts at field 1. The mode found on entry is put back after the loop.
    const bool display_pass = tk::pikedycja(true);
    for (int i = 1; i <= n; ++i) edit(i);
    tk::pikedycja(false);
    int opcja = 1;
    for (;;) {
        edit(opcja);
        const ParamField& left = fields[static_cast<size_t>(opcja - 1)];
        // The handler runs after each visit to its field, except on Esc, when the copies are about
        // to be dropped anyway. It may change other fields, so those with a picture are drawn
        // again from `work`.
        if (left.after && term::lastkey() != term::K_ESC) {
            left.after(work);
            for (int i = 1; i <= n; ++i) {
                const ParamField& f = fields[static_cast<size_t>(i - 1)];
                if (f.choices.empty() && f.symbols.empty() && !f.picture.empty())
                    tk::Get::ref(3 + i, col(i), work[static_cast<size_t>(i - 1)], "", f.picture)
                        ->display(false);
            }
        }
        if (tk::inc_opcje(opcja, n, 3)) break;
    }
    tk::pikedycja(display_pass);
    // Esc is the one way out that discards. Any other key that ends the loop stores all the fields
    // together, so the caller does not get a partly accepted form.
    if (term::lastkey() == term::K_ESC) return false;
    for (int i = 0; i < n; ++i)
        *fields[static_cast<size_t>(i)].value = work[static_cast<size_t>(i)];
    return true;
}

const std::string& first_submission_text() {
    static const std::string t = " Zl`ox`enie JPK po raz pierwszy ";
    return t;
}

bool jpk_czasy(const std::string& title) {
    // The window proposes the previous month; the range starts from the caller's dates, and
    // from that month's first and last day when the caller left them at today (as a run
    // declares them), so that the window proposes one period.
    Value rodzaj(1.0);
    // A variable that does not hold a date counts as today, which the test below treats as a range
    // not chosen yet.
    Date od = memvar::value("_data_od").is_date() ? memvar::value("_data_od").date() : today();
    Date do_ = memvar::value("_data_do").is_date() ? memvar::value("_data_do").date() : today();
    std::string okres = alltrim(memvar::text("okres"));
    // On 15 March 2024 the month before is "202402", and a range left at today becomes 1 to 29
    // February 2024. An `okres` that already has six characters is proposed as it is.
    if (okres.size() != 6) okres = dtos(add_months(today(), -1)).substr(0, 6);
    if (od == today() && do_ == today()) {
        od = stod(std::string_view(okres + "01"));
        do_ = eom(od);
    }
    Value miesiac(okres), v_od(od), v_do(do_);
    // A month typed there moves the range beside it to that month.
    ParamField month = ParamField::edit("Miesia`c (RRRRMM):", &miesiac, "999999");
    // The indexes follow the field list passed below: 0 is the kind of period, 1 the month, 2 and
    // 3 the two dates. Reordering that list means changing them here too. A month that gives no
    // date leaves the range alone.
    month.after = [](std::vector<Value>& v) {
        const std::string m = alltrim(v[1].as_str());
        const Date first = m.size() == 6 ? stod(std::string_view(m + "01")) : Date{};
        if (first.empty()) return;
        v[2] = Value(first);
        v[3] = Value(eom(first));
    };
    // The edited values live outside the loop, so after an error message the window comes back
    // with what the operator typed.
    for (;;) {
        if (!run_params_screen(" " + title + " ",
                               {ParamField::choice("Rodzaj okresu:", &rodzaj,
                                                   {" Miesia`c ", " Zakres dat ", " Dzien` "}),
                                month,
                                ParamField::edit("Od dnia:", &v_od, "@D"),
                                ParamField::edit("Do dnia:", &v_do, "@D")}))
            return false;
        // The choice is counted from 1 in the order of the list: 1 month, 2 range, 3 day. Each
        // kind sets `tekst_1` to M, O or D and stores only its own variables, so the caller must
        // read `tekst_1` first to know which of them were set by this window.
        const int k = static_cast<int>(rodzaj.as_num(1));
        if (k == 1) {
            const std::string m = alltrim(miesiac.as_str());
            const Date first = m.size() == 6 ? stod(std::string_view(m + "01")) : Date{};
            if (first.empty()) {
                tk::kom3(Value("Bl`e`dnie podany miesia`c (RRRRMM)!"), 0, 0, 3);
                continue;
            }
            memvar::assign("tekst_1", Value("M"));
            memvar::assign("okres", Value(m));
            return true;
        }
        // A single day uses the first date alone, so the second one is checked only for a range.
        // Equal dates pass: a range may be one day long.
        if (!v_od.is_date() || v_od.date().empty() ||
            (k == 2 &&
             (!v_do.is_date() || v_do.date().empty() || v_do.date().jd < v_od.date().jd))) {
            tk::kom3(Value("Bl`e`dnie podany okres!"), 0, 0, 3);
            continue;
        }
        if (k == 3) {
            memvar::assign("tekst_1", Value("D"));
            memvar::assign("_data_dok", v_od);
            return true;
        }
        memvar::assign("tekst_1", Value("O"));
        memvar::assign("_data_od", v_od);
        memvar::assign("_data_do", v_do);
        return true;
    }
}

bool jpk_par_mag(Value& celzloz, Value& kodwal) {
    // The code is padded to three characters to give the entry its full width. Both parameters are
    // written back only after the screen is accepted.
    Value cel(celzloz.as_num(1)), wal(padr(kodwal.as_str("PLN"), 3));
    if (!run_params_screen(
            " Parametry generowania pliku JPK_MAG ",
            {ParamField::choice("Cel zl`ox`enia JPK:", &cel, {first_submission_text()}),
             ParamField::currency_code("Domys`lny symbol waluty:", &wal)}))
        return false;
    celzloz = cel;
    kodwal = wal;
    return true;
}

// ---- Error log -------------------------------------------------------------------------------

void jpkerrini(const std::string& file, const std::string& name, Date od, Date do_) {
    ErrorLog& l = log();
    // A log still open from an earlier run is closed first and its lock given up after that,
    // before the state is reused for the new file.
    if (l.out.is_open()) l.out.close();
    l.release();
    l.file = fs::map_path(file);
    l.named = file;
    l.entries = 0;
    // The log of a run that another station has under way is that run's: this run adds its
    // entries after them instead of replacing them. Every run appends, so that neither writes
    // over the other's entries.
    const int fd = ::open(l.file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // The attempt does not wait. Success means that no other run is using the log, and the
    // descriptor is then kept open for as long as the run writes, since the lock goes with it.
    if (fd >= 0 && db::ofd_try_lock(fd, kLogInUse, 1, db::LockKind::Write)) {
        l.held = fd;
        if (::ftruncate(fd, 0) != 0) {
            l.release();
            return;
        }
    } else if (fd >= 0) {
        ::close(fd);
    }
    // Writing goes through a separate stream in append mode, which puts text at the end of the
    // file as it is at that moment. The lock marks the log as in use; it does not stop another
    // station from appending.
    l.out.open(l.file, std::ios::app);
    if (!l.out) {
        l.release();
        return;
    }
    write_entry(l.out, {"Raport bl`e`do`w generowania pliku " + name,
                        "Okres od " + dtoc(od) + " do " + dtoc(do_),
                        "Utworzony " + dtoc(today()) + " " + time_hhmmss()});
}

void jpkerrzap(const Value& entry) {
    ErrorLog& l = log();
    // Without an open log the entry is neither written nor counted, so jpkerrini has to come
    // first.
    if (!l.out.is_open()) return;
    write_entry(l.out, lines_of(entry));
    ++l.entries;
}

void jpkerrclr() {
    ErrorLog& l = log();
    if (!l.out.is_open()) return;
    // The stream is closed before the lock is released, so that all of this run's text is in the
    // file before another run can win the lock and empty it.
    l.out.close();
    l.release();
    if (l.entries > 0)
        tk::kom3(
            Value::array({Value("W danych wykryto bl`e`dy (" + std::to_string(l.entries) + ")."),
                          Value("Plik JPK nie zostanie utworzony."),
                          Value("Raport bl`e`do`w: " + folder_text(l.named))}),
            0, 0, 5);
}

int jpkerr_count() {
    return log().entries;
}

// This refers to the live state, so the text changes with the next jpkerrini; copy it if it must
// last longer.
const std::string& jpkerr_file() {
    return log().file;
}

void append_to_log(const std::string& native_file, const std::vector<std::string>& lines) {
    std::ofstream out(native_file, std::ios::app);
    if (out) write_entry(out, lines);
    ErrorLog& l = log();
    // The comparison is with the native path, as jpkerr_file gives it. Lines added to the run's
    // own log count as one entry, however many they are; those for another file leave the count
    // alone.
    if (native_file == l.file) ++l.entries;
}

// ---- The work tables -------------------------------------------------------------------------

std::string work_folder() {
    return fs::map_path(przeds_path() + "JPKTMP_" + zaklad());
}

// On success the new table is open exclusively, is the current area and stands at the top of its
// first order. On failure the reason is in the log and the area of before is current again.
bool create_work_table(const std::string& name, const std::string& variant) {
    const int before = db::areas().current_area();
    const std::string folder = work_folder();
    const std::string shown = folder_text(przeds_path() + "JPKTMP_" + zaklad() + "\\");
    // It returns false so that each failing step can log, restore the area and leave in one
    // statement.
    auto entry = [&](const char* what) {
        jpkerrzap(Value::array({Value(std::string(what) + name + " w katalogu"), Value(shown)}));
        db::areas().select_area(before);
        return false;
    };
    auto erase = [&] {
        for (const std::string ext : {".dbf", ".cdx"}) {
            const std::string f = fs::find_in_folder(folder, name + ext);
            if (!f.empty()) fs::ferase(f);
        }
    };
    // The schema is looked up before anything is deleted, so an unknown name or variant costs no
    // existing table.
    const TableSchema* schema = find_schema(name, variant);
    if (!schema) return entry("Bl`a`d tworzenia bazy ");
    // A table of an earlier run stays as it was when the new one cannot be made.
    try {
        // A table that another station's run holds open is that run's: neither it nor its index
        // is touched.
        const std::string old = fs::find_in_folder(folder, name + ".dbf");
        // The order of the two tests matters. An open file can be unlinked here, so deleting
        // without asking first would take the table away from the run that holds it. This exit
        // also skips erase(), which would remove that run's files.
        if (!old.empty() && (db::table_in_use(old) || fs::ferase(old) != 0))
            return entry("Bl`a`d tworzenia bazy ");
        const std::string idx = fs::find_in_folder(folder, name + ".cdx");
        // The old index describes records that are gone, so it must not survive beside the new
        // table. It is deleted only once the table is known to be free.
        if (!idx.empty()) fs::ferase(idx);
        create_table(folder, *schema);
    } catch (const std::exception&) {
        erase();
        return entry("Bl`a`d tworzenia bazy ");
    }
    try {
        db::areas().open(table_file(folder, name), name, {.exclusive = true});
    } catch (const std::exception&) {
        erase();
        return entry("Bl`a`d otwarcia bazy ");
    }
    db::WorkArea* w = db::areas().find(name);
    // Selecting the first order doubles as the check that the index was built, so a schema used
    // here needs at least one order.
    if (!w || !w->set_order(1)) {
        // The area is closed before its files are deleted.
        if (w) db::areas().close(w->number());
        erase();
        return entry("Bl`a`d tworzenia indeksu bazy ");
    }
    w->go_top();
    return true;
}

void close_work_table(const std::string& name) {
    // A table that is not open is passed over, so this can be called after a run that got only
    // part of its tables.
    if (db::WorkArea* w = db::areas().find(name)) db::areas().close(w->number());
}

void close_head_tables() {
    close_work_table("JPKPODM");
    close_work_table("JPKNAGL");
}

// ---- Header, subject and party data ----------------------------------------------------------

bool b_epnagl(const std::string& kind, int celzloz, Date dod, Date ddo, const std::string& kodwal,
              int warform) {
    // The office code is checked before the table is made, so a refusal leaves nothing open. It is
    // kept as text, which preserves a leading zero.
    const std::string us = alltrim(memvar::text("p_jpk_us"));
    if (us.size() != 4 || us.find_first_not_of("0123456789") != std::string::npos) {
        jpkerrzap(Value::array({Value("Nie podano kodu urze`du skarbowego (4 cyfry)"),
                                Value("w parametrach firmy (p_jpk_us).")}));
        return false;
    }
    const int before = db::areas().current_area();
    if (!create_work_table("JPKNAGL")) return false;
    return fill_and_keep("JPKNAGL", before, [&](db::WorkArea& w) {
        db::put_field(w, "KOD", Value(kind));
        db::put_field(w, "CELZLOZ", Value(static_cast<double>(celzloz)));
        db::put_field(w, "DATAOD", Value(dod));
        db::put_field(w, "DATADO", Value(ddo));
        db::put_field(w, "KODWAL", Value(kodwal));
        db::put_field(w, "WARIANT", Value(static_cast<double>(warform)));
        db::put_field(w, "KODUS", Value(us));
        // dtos gives "20240315", which is cut into "2024-03-15" and joined to the time with "T".
        const std::string d = dtos(today());
        db::put_field(w, "DATAWYTW",
                      Value(d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T" +
                            time_hhmmss()));
    });
}

bool b_eppodm1(const std::string&, std::string& skrot) {
    Subject s;
    if (!read_subject(s)) {
        jpkerrzap(Value("Brak danych firmy " + przeds() + " w bazie PRZEDS.dbf."));
        return false;
    }
    // Set before the checks below, so the caller has it even when the data turn out to be
    // incomplete.
    skrot = s.skrot;
    // All gaps are gathered into one log entry, so the operator sees the whole list after a single
    // run. Street and flat number are not among them: they may be empty and are then written
    // empty.
    std::vector<std::string> missing;
    // Letters survive digits_and_letters, so "PL1234567819" has 12 characters and is reported; the
    // number must be kept without its prefix.
    if (s.nip.size() != 10 || s.nip.find_first_not_of("0123456789") != std::string::npos)
        missing.push_back("NIP firmy (10 cyfr)");
    if (s.nazwa.empty()) missing.push_back("nazwa firmy");
    if (s.miasto.empty()) missing.push_back("miejscowos`c` zakl`adu");
    if (s.kod.empty()) missing.push_back("kod pocztowy zakl`adu");
    if (s.nr_d.empty()) missing.push_back("numer domu zakl`adu");
    const char* admin[][2] = {
        {"p_jpk_woj", "wojewo`dztwo"}, {"p_jpk_pow", "powiat"}, {"p_jpk_gmi", "gmina"}};
    for (const auto& a : admin)
        if (alltrim(memvar::text(a[0])).empty())
            missing.push_back(std::string(a[1]) + " (parametr firmy " + a[0] + ")");
    if (!missing.empty()) {
        Value e = Value::array({Value("Niekompletne dane podmiotu:")});
        for (const std::string& m : missing) e.arr().push_back(Value(" - " + m));
        jpkerrzap(e);
        return false;
    }
    const int before = db::areas().current_area();
    if (!create_work_table("JPKPODM")) return false;
    return fill_and_keep("JPKPODM", before, [&](db::WorkArea& w) {
        db::put_field(w, "NIP", Value(s.nip));
        db::put_field(w, "NAZWA", Value(s.nazwa));
        db::put_field(w, "KRAJ", Value("PL"));
        db::put_field(w, "WOJ", Value(alltrim(memvar::text("p_jpk_woj"))));
        db::put_field(w, "POWIAT", Value(alltrim(memvar::text("p_jpk_pow"))));
        db::put_field(w, "GMINA", Value(alltrim(memvar::text("p_jpk_gmi"))));
        db::put_field(w, "ULICA", Value(s.ulica));
        db::put_field(w, "NRDOMU", Value(s.nr_d));
        db::put_field(w, "NRLOKALU", Value(s.nr_m));
        db::put_field(w, "MIEJSC", Value(s.miasto));
        db::put_field(w, "KODPOCZT", Value(s.kod));
    });
}

bool jpk_podm(Value& nazwa, Value& adres, Value& prefiks, Value& nip, Value* kasowa) {
    Subject s;
    // When the enterprise is missing the outputs are untouched; when its data are incomplete they
    // are filled all the same, so the caller must go by the result.
    if (!read_subject(s)) {
        jpkerrzap(Value("Brak danych firmy " + przeds() + " w bazie PRZEDS.dbf."));
        return false;
    }
    nazwa = Value(s.nazwa);
    adres = Value(s.adres);
    prefiks = Value("");
    nip = Value(s.nip);
    if (kasowa) *kasowa = Value(s.kasowa);
    if (s.nazwa.empty() || s.adres.empty() || s.nip.empty()) {
        jpkerrzap(Value::array({Value("Niekompletne dane sprzedawcy (nazwa, adres, NIP)"),
                                Value("w danych firmy " + przeds() + ".")}));
        return false;
    }
    return true;
}

bool jpk_kontr(Value& nazwa, Value* adres, Value* prefiks, Value* nip) {
    // This reads the record on which the caller has placed the customer table; nothing is sought
    // here. With no table or no record it returns false without a log entry.
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k || k->eof()) return false;
    std::string name = alltrim(db::field_text(*k, "nazwa"));
    const std::string address = address_of(*k);
    std::string number = digits_and_letters(db::field_text(*k, "nip"));
    std::string prefix;
    // "DE123456789" is split into prefix "DE" and number "123456789". "PL1234567819" keeps its ten
    // digits with an empty prefix, so a domestic number looks the same with or without it.
    if (number.size() > 2 && std::isalpha(static_cast<unsigned char>(number[0])) &&
        std::isalpha(static_cast<unsigned char>(number[1]))) {
        prefix = upper_ascii(number.substr(0, 2));
        number = number.substr(2);
        if (prefix == "PL") prefix.clear();
    }
    // A null `adres` asks for the short form: name, address and number in one text, with no checks
    // and no log entries.
    if (!adres) {
        nazwa = Value(name + ", " + address + (number.empty() ? "" : ", NIP " + prefix + number));
        return true;
    }
    const std::string code = alltrim(db::field_text(*k, "kontrahent"));
    if (name.empty()) {
        jpkerrzap(Value("Kontrahent " + code + " - brak nazwy kontrahenta."));
        return false;
    }
    // A missing number is an error only for a customer marked as a VAT payer; for others "BRAK" is
    // put in its place below. The outputs are set after both checks, so a refusal leaves them
    // unchanged.
    if (number.empty() && db::field_value(*k, "czy_vat").as_log(false)) {
        jpkerrzap(Value::array(
            {Value("Kontrahent " + code + " " + name), Value("Podatnik VAT bez numeru NIP.")}));
        return false;
    }
    nazwa = Value(name);
    *adres = Value(address.empty() ? std::string("BRAK") : address);
    if (prefiks) *prefiks = Value(prefix);
    if (nip) *nip = Value(number.empty() ? std::string("BRAK") : number);
    return true;
}

}  // namespace platform::suite::jpk
