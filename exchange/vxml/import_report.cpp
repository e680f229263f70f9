// The report table of a suite-XML import file (see import_report.h).
#include "exchange/vxml/import_report.h"

#include <system_error>
#include <vector>

#include "exchange/vxml/tree_helpers.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange {

namespace {

// Keeps the report of an import as a table of runs, sections and fields, one record each, under a
// fixed alias. frap_init opens or makes the table exclusively and builds its three tags; the other
// routines need it open and answer false when it is not. Writing goes through fadd_elem and
// seeking through fseek_elem, and the shorter routines pass their arguments on to these two. The
// table's current record is shared state: a success leaves it on the record found or written, so
// the next call may leave out the section, and a failure puts it back.
constexpr const char* kAlias = "fimprap";
// The longest base name a report table takes (the import file's name up to its first ".").
constexpr size_t kLongestBase = 64;

// The widths of PRZEBIEG, SEKCJA and NR_POLA (3, 2 and 7) are repeated in the str() calls of the
// index keys and of every seek, and the 32 of NAZWA in padded(). Changing one means changing them
// all, or seeks stop matching.
const std::vector<db::FieldDef> kLayout = {{"PRZEDS", 'C', 4, 0},   {"ZAKLAD", 'C', 1, 0},
                                           {"PRZEBIEG", 'N', 3, 0}, {"SEKCJA", 'N', 2, 0},
                                           {"ZKLD_DOK", 'C', 1, 0}, {"NR_POLA", 'N', 7, 0},
                                           {"NAZWA", 'C', 32, 0},   {"WARTOSC", 'C', 200, 0}};

// "jeden" gives the printing order and the last section or field number, "dwa" finds a field by
// name within a section, and "trzy" finds a section by name within a run. The '1' or ' ' in the
// last two tells fields from section records, so a field and a section may share a name.
const db::IndexOnSpec kTags[3] = {
    {"jeden",
     "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + str( "
     "fimprap->sekcja, 2 ) + str( fimprap->nr_pola, 7 ) + nazwa + fimprap->zkld_dok )",
     "!deleted()"},
    {"dwa",
     "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + str( "
     "fimprap->sekcja, 2 ) + iif( fimprap->nr_pola > 0, '1', ' ' ) + fimprap->nazwa + "
     "fimprap->zkld_dok )",
     "!deleted()"},
    {"trzy",
     "_pl( fimprap->przeds + fimprap->zaklad + str( fimprap->przebieg, 3 ) + iif( "
     "fimprap->nr_pola > 0, '1', ' ' ) + fimprap->nazwa + fimprap->zkld_dok )",
     "!deleted()"}};

db::WorkArea* table() {
    return db::areas().find(kAlias);
}

std::string folder() {
    return memvar::text("vxml_imcat");
}

std::string zkld_imp() {
    const Value v = memvar::value("zkld_imp");
    return v.is_char() ? v.str() : memvar::text("p_zkld");
}

// The opening part shared by all three index keys. With "ABCD", "1" and run 7 it is "ABCD1  7";
// the run is padded on the left so that run 10 sorts after run 9.
std::string run_prefix(double run) {
    return memvar::text("p_przds") + zkld_imp() + str(run, 3);
}

// Fills the name to the field's full width, because ZKLD_DOK follows it in the key: an unpadded
// name would put that character in the wrong place.
std::string padded(const std::string& name) {
    return padr(name, 32);
}

// The key passes through _pl just as the index expressions do, so both sides compare alike. It may
// be just the start of a key; last then picks the last matching record instead of the first. The
// chosen tag stays selected, and Kept puts the old one back.
bool seek(db::WorkArea& w, int tag, const std::string& key, bool last = false) {
    w.set_order(tag);
    return w.seek(Value(text::_pl(key)), false, last);
}

// A failure told: to the import error log in the host profile, else in a message window.
void tell(int code, const std::string& log_text, std::initializer_list<std::string> lines,
          int seconds) {
    // In the host profile just the code and log text are used, and no window opens; the window's
    // lines and its time do not count there.
    if (host_profile()) {
        suite::eh_zap_err(code, log_text);
        return;
    }
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, seconds);
}

// The state an operation keeps: the selected area and the table's tag, and, for a failure,
// the record.
class Kept {
  public:
    explicit Kept(db::WorkArea& w)
        : w_(w),
          area_(db::areas().current_area()),
          tag_(w.order_number()),
          rec_(w.eof() ? 0 : w.recno()) {}
    // After a success only the tag and area go back and the record stays where the operation left
    // it. Success has to be declared through done(), so an early return or an exception counts as
    // failure and brings the old record back too.
    ~Kept() {
        if (!ok_) {
            if (rec_ == 0) {
                // The old position was the end of the table, which has no record number to return
                // to. It is reached by stepping past the last record, and the old tag comes first
                // because it decides which record is last.
                w_.set_order(tag_);
                w_.go_bottom();
                if (!w_.eof()) w_.skip(1);
            } else {
                w_.go_to(rec_);
            }
        }
        w_.set_order(tag_);
        db::areas().select_area(area_);
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    bool done(bool ok) {
        ok_ = ok;
        return ok;
    }

  private:
    db::WorkArea& w_;
    int area_, tag_;
    uint32_t rec_;
    bool ok_ = false;
};

// Writes everything the index keys are built from, but not WARTOSC, which write_value sets.
// ZKLD_DOK comes from the caller: section records get zkld_imp(), fields get p_zkld, and seeks for
// a field must use the same.
void fill(db::WorkArea& w, int sekcja, int nr_pola, const std::string& nazwa,
          const std::string& zkld_dok) {
    db::put_field(w, "przeds", Value(memvar::text("p_przds")));
    db::put_field(w, "zaklad", Value(zkld_imp()));
    db::put_field(w, "przebieg", Value(fimp_przeb()));
    db::put_field(w, "sekcja", Value(static_cast<double>(sekcja)));
    db::put_field(w, "nr_pola", Value(static_cast<double>(nr_pola)));
    db::put_field(w, "zkld_dok", Value(zkld_dok));
    db::put_field(w, "nazwa", Value(padded(nazwa)));  // kept to 32, as it is sought
}

// A thrown error and a false result are treated alike: code 1008 is told and the caller gets
// false. The new record is then current, ready for fill().
bool append(db::WorkArea& w) {
    bool ok = false;
    try {
        ok = w.append_blank();
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) tell(1008, "Nie dodany nowy rekord", {}, 0);
    return ok;
}

// Works on whatever record is current, so the caller must seek or append first. The record is
// flushed at once rather than at closing.
void write_value(db::WorkArea& w, const std::string& v) {
    db::put_field(w, "wartosc", Value(v));
    w.table().flush_record();
}

}  // namespace

bool host_profile() {
    return memvar::text("pikconfig") == "KWARTEL";
}

// An empty result means that the name cannot be used. "zam.2.xml" gives "zam", while ".xml" gives
// nothing before the dot and is refused. A name of 65 characters is refused too, not cut, so two
// long names cannot end up in one table.
std::string report_base_name(const std::string& nazwa) {
    std::string base = alltrim(nazwa);
    const size_t dot = base.find('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    if (base.empty() || base.size() > kLongestBase || !fs::sprawdz_naz(base)) return "";
    return base;
}

void frap_close() {
    if (db::WorkArea* w = table()) db::areas().close(w->number());
}

// Tells the caller by its result alone whether the flush succeeded: a table that is not open and a
// failed write both give false, with no message.
bool frap_force() {
    db::WorkArea* w = table();
    if (!w) return false;
    try {
        w->table().flush(true);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Opens the report table for nazwa, making it if there is none, and leaves it on tag 1 at its
// first record. Any report already open is closed first. Each failure is told here, so callers
// need only pass the false on; the caller's selected area is restored either way.
bool frap_init(const std::string& nazwa) {
    const std::string base = report_base_name(nazwa);
    const int selected = db::areas().current_area();
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    // The files as the folder holds them, in whatever letter case another station wrote them.
    const std::string native = fs::map_path(folder());
    // A file not found in any letter case gets the path as spelled, which is where a new table
    // will then be made.
    auto in_folder = [&](const std::string& name) {
        const std::string found = fs::find_in_folder(native, name);
        return found.empty() ? fs::map_path(folder() + name) : found;
    };
    const std::string dbf = in_folder(base + ".dbf");
    const std::string cdx = in_folder(base + std::string(db::kIndexExtension));
    // Checked before frap_close, so an unusable name leaves the report that is now open untouched.
    if (base.empty()) {
        tell(1007, "Nazwa bazy: " + base + ".dbf",
             {"Bl`ad tworzenia bazy do raportowania importu !", "Nazwa bazy: " + nazwa}, 5);
        return false;
    }
    frap_close();
    bool create = !fs::file(dbf);
    if (!create) {
        // A table of the earlier layout (without ZKLD_DOK) is replaced; its runs are gone.
        try {
            // A trial opening without the alias, just to look at the fields; it is closed again
            // before the file may be erased. Being exclusive, it fails while another station holds
            // the table, and the import is then refused.
            const int a = db::areas().open(dbf, "", {.exclusive = true}, 0, false);
            db::WorkArea* w = db::areas().area(a);
            create = !db::has_field(*w, "zkld_dok");
            db::areas().close(a);
        } catch (const std::exception&) {
            tell(1007, "Blad otwarcia bazy",
                 {"Bl`a`d otwarcia bazy do raportowania importu.",
                  "Biex`a`ca operacja nie jest mox`liwa !"},
                 10);
            return false;
        }
        if (create && fs::ferase(dbf) != 0) create = false;
    }
    if (create) {
        // Made under a name of this process's own beside it and forced, then given the
        // report's name in one step (the folder forced): a station killed or losing its power
        // while making it leaves no half-made table of that name, which no later run could open.
        const std::string made = fs::map_path(folder() + "~" + fs::nazwa_procesu() + ".dbf");
        try {
            db::Table::create(made, kLayout, {});
            // Both file calls return 0 on success and an error number otherwise. Turning that
            // number into an exception leads every failure to one handler, which erases the
            // temporary file.
            if (const int e = fileio::sync_files({made}))
                throw std::system_error(e, std::generic_category(), made);
            if (const int e = fileio::rename_file(made, dbf))
                throw std::system_error(e, std::generic_category(), made);
        } catch (const std::exception&) {
            fs::ferase(made);
            tell(1007, "Nazwa bazy: " + base + ".dbf",
                 {"Bl`ad tworzenia bazy do raportowania importu !", "Nazwa bazy: " + base + ".dbf"},
                 5);
            return false;
        }
    }
    int a = 0;
    try {
        // The exclusive hold lasts as long as the report is open, so a second import of the same
        // file cannot write into it meanwhile.
        a = db::areas().open(dbf, kAlias, {.exclusive = true}, 0, false);
    } catch (const std::exception&) {
        tell(1007, "Blad otwarcia bazy",
             {"Bl`a`d otwarcia bazy do raportowania importu.",
              "Biex`a`ca operacja nie jest mox`liwa !"},
             10);
        return false;
    }
    db::WorkArea& w = *db::areas().area(a);
    // The index is made anew at every opening, once the table is this station's alone: the
    // index of a station still importing the file is never taken from under it.
    fs::ferase(cdx);
    try {
        for (const db::IndexOnSpec& tag : kTags) {
            db::note_own_index_text(tag.key_expr);
            db::ord_create(w, cdx, tag);
        }
        w.set_order(1);
        w.go_top();
    } catch (const std::exception&) {
        // Without all three tags no seek could work, so the table is closed rather than left open
        // under the alias, where table() would find it.
        db::areas().close(a);
        tell(1007, "Blad tworzenia indeksu",
             {"Bl`a`d tworzenia indeksu bazy do raportowania importu.",
              "Biex`a`ca operacja nie jest mox`liwa !"},
             10);
        return false;
    }
    return true;
}

// Adds or updates a section (nazwas, warts) and, in it, a field (nazwap, wartp). Without nazwas
// the section of the current record is used. With lDodac a field is always appended, even if its
// name is there already; without it an existing field of that name is written over.
bool fadd_elem(const OptText& nazwas, const OptText& warts, const OptText& nazwap,
               const OptText& wartp, bool lDodac) {
    db::WorkArea* t = table();
    if (!t) return false;
    db::WorkArea& w = *t;
    Kept kept(w);
    const double run = fimp_przeb();
    const std::string prefix = run_prefix(run);
    int sekcja = 0;
    std::string sname;
    bool ok = true;
    if (!nazwas) {
        sekcja = static_cast<int>(db::field_num(w, "sekcja"));
        sname = alltrim(db::field_text(w, "nazwa"));
    } else {
        sname = *nazwas;
        // The blank stands where the key of tag 3 has its field mark, so only section records can
        // match.
        if (seek(w, 3, prefix + " " + *nazwas)) {
            sekcja = static_cast<int>(db::field_num(w, "sekcja"));
        } else {
            // A new section takes the number after the highest one in the run: after 0, 1 and 2
            // comes 3. A run with no records yet starts at 0.
            sekcja =
                seek(w, 1, prefix, true) ? static_cast<int>(db::field_num(w, "sekcja")) + 1 : 0;
            ok = append(w);
            if (ok) fill(w, sekcja, 0, *nazwas, zkld_imp());
        }
    }
    // Has to come before the field is looked up, while the section's record is still current;
    // afterwards the value would land in another record.
    if (ok && warts) write_value(w, *warts);
    if (ok && nazwap) {
        const std::string zkld = memvar::text("p_zkld");
        bool found = false;
        // For section 2 the part after the run reads " 21", then the padded name and p_zkld: the
        // section in two places and the field mark.
        if (!lDodac) found = seek(w, 2, prefix + str(sekcja, 2) + "1" + padded(*nazwap) + zkld);
        if (!found) {
            // The last record of the section carries its highest field number. Even a section with
            // no fields has its own record, numbered 0, so a miss means that the section itself is
            // not there.
            if (!seek(w, 1, prefix + str(sekcja, 2), true)) {
                tell(1008,
                     "Sekcja: " + sname + ", pole: " + *nazwap +
                         ": Blad w okresleniu nowego numeru pola",
                     {"Sekcja: " + sname, "Pole: " + *nazwap,
                      "Bl`a`d w okres`leniu nowego numeru pola !"},
                     5);
                ok = false;
            } else {
                // The section's own record counts as 0, so the first field becomes 1, and after 12
                // comes 13. Numbers thus follow the order of adding, which is also the printing
                // order.
                const int nr = static_cast<int>(db::field_num(w, "nr_pola")) + 1;
                ok = append(w);
                if (ok) fill(w, sekcja, nr, *nazwap, zkld);
            }
        }
    }
    if (ok && wartp) write_value(w, *wartp);
    // Flushed even when no value was given, so that a new record holding just its key fields is
    // written as well.
    if (ok) w.table().flush_record();
    // On success the record just written stays current, which lets the next call add to this
    // section without naming it.
    return kept.done(ok);
}

bool fadd_sekcja(const std::string& nazwa, const OptText& opis) {
    return fadd_elem(nazwa, opis, std::nullopt, std::nullopt, false);
}

bool fadd_pole(const OptText& sekcja, const std::string& nazwa, const OptText& opis, bool lDodac) {
    return fadd_elem(sekcja, std::nullopt, nazwa, opis, lDodac);
}

// Moves to a section or field of a run. Each of sekcja and pole may be a number, a name or
// neither: no sekcja means the section of the current record, no pole means the section itself.
// Without a run number the current import's run is searched. A miss leaves the table where it was,
// and is told only with lKomun.
bool fseek_elem(const Value& sekcja, const Value& pole, const Value& nprzebieg, bool lKomun) {
    db::WorkArea* t = table();
    if (!t) return false;
    db::WorkArea& w = *t;
    Kept kept(w);
    const double run = nprzebieg.is_num() ? nprzebieg.num() : fimp_przeb();
    const std::string P = run_prefix(run);
    const std::string r = alltrim(str(run, 3));
    const std::string zkld = memvar::text("p_zkld");
    const std::string W1 = "W bazie raportuja`cej import";
    const std::string W2 = "W bazie raportujaa`cej import";
    const bool has_field = pole.is_num() || pole.is_char();
    const std::string fnum = pole.is_num() ? alltrim(str(pole.num(), 7)) : "";
    const std::string fname = pole.is_char() ? alltrim(pole.str()) : "";
    auto miss = [&](const std::string& log, std::initializer_list<std::string> lines, int s) {
        if (lKomun) tell(1008, log, lines, s);
        return kept.done(false);
    };
    int sec = 0;
    std::string sec_name;
    if (sekcja.is_num()) {
        sec = static_cast<int>(sekcja.num());
        const std::string s = alltrim(str(sec, 2));
        if (!has_field) {
            // Only the run and section are given, and the first match is the section's own record,
            // since its field number 0 sorts before the rest.
            if (!seek(w, 1, P + str(sec, 2)))
                return miss("Nie znaleziono sekcji nr: " + s,
                            {W2, "nie znaleziono sekcji nr: " + s + " (przebieg: " + r + ")"}, 4);
            return kept.done(true);
        }
        if (pole.is_num()) {
            if (!seek(w, 1, P + str(sec, 2) + str(pole.num(), 7)))
                return miss("Nie znaleziono pola nr: " + fnum,
                            {W1, "nie znaleziono pola nr: " + fnum,
                             "w sekcji nr: " + s + " (przebieg: " + r + ")"},
                            4);
            return kept.done(true);
        }
        if (!seek(w, 2, P + str(sec, 2) + "1" + padded(pole.str()) + zkld))
            return miss("Nie znaleziono pola nr: " + fname,
                        {W2, "nie znaleziono pola: " + fname,
                         "w sekcji nr: " + s + " (przebieg: " + r + ")"},
                        4);
        return kept.done(true);
    }
    if (sekcja.is_char()) {
        sec_name = sekcja.str();
        if (!seek(w, 3, P + " " + sec_name))
            return miss("Nie znaleziono sekcji: " + sec_name,
                        {W2, "nie znaleziono sekcji: " + sec_name + " (przebieg: " + r + ")"}, 4);
        if (!has_field) return kept.done(true);
        // Tags 1 and 2 know a section only by number, so it is read from the record just found
        // before the field is sought.
        sec = static_cast<int>(db::field_num(w, "sekcja"));
        if (pole.is_num()) {
            if (!seek(w, 1, P + str(sec, 2) + str(pole.num(), 7)))
                return miss("Nie znaleziono pola nr: " + fnum,
                            {W2, "nie znaleziono pola nr: " + fnum,
                             "w sekcji: " + sec_name + " (przebieg: " + r + ")"},
                            4);
            return kept.done(true);
        }
        if (!seek(w, 2, P + str(sec, 2) + "1" + padded(pole.str()) + zkld))
            return miss("Nie znaleziono pola nr: " + fname,
                        {W2, "nie znaleziono pola: " + fname,
                         "w sekcji nr: " + alltrim(str(sec, 2)) + " (przebieg: " + r + ")"},
                        4);
        return kept.done(true);
    }
    // The current section.
    if (!has_field) {
        // With neither section nor field given there is nothing to seek: any current record will
        // do, and the end of the table is a miss.
        if (w.eof())
            return miss("Nie mozna okreslic biezacej sekcji",
                        {W2, "nie mox`na okres`lic` biex`a`cej sekcji !"}, 3);
        return kept.done(true);
    }
    sec = static_cast<int>(db::field_num(w, "sekcja"));
    const std::string current = alltrim(db::field_text(w, "nazwa"));
    const bool found = pole.is_num()
                           ? seek(w, 1, P + str(sec, 2) + str(pole.num(), 7))
                           : seek(w, 2, P + str(sec, 2) + "1" + padded(pole.str()) + zkld);
    if (!found)
        return miss(
            "Nie znaleziono pola nr: " + (pole.is_num() ? fnum : fname),
            {W2,
             (pole.is_num() ? "nie znaleziono pola nr: " + fnum : "nie znaleziono pola: " + fname),
             "w sekcji: " + current + " (przebieg: " + r + ")"},
            4);
    return kept.done(true);
}

bool fseek_sekcja(const Value& sekcja, const Value& nprzebieg) {
    return fseek_elem(sekcja, Value(), nprzebieg, true);
}

// Without a field it only checks that the table stands on a record, whatever section or run was
// passed. A field that is not found gives false silently, unlike a missing section in
// fseek_sekcja.
bool fseek_pole(const Value& sekcja, const Value& pole, const Value& nprzebieg) {
    if (!pole.is_num() && !pole.is_char()) {
        db::WorkArea* w = table();
        if (w && !w->eof()) return true;
        tell(1008, "Nie mozna okreslic biezacego pola",
             {"W bazie raportujaa`cej import", "nie mox`na okres`lic` biex`a`cego pola !"}, 3);
        return false;
    }
    return fseek_elem(sekcja, pole, nprzebieg, false);
}

// cwartosc changes only when the field is found, so a caller may set a default beforehand. The
// text is passed on as field_text returns it, with no trimming here.
bool fdaj_pole(const Value& sekcja, const Value& pole, std::string& cwartosc,
               const Value& nprzebieg) {
    if (!fseek_pole(sekcja, pole, nprzebieg)) return false;
    cwartosc = db::field_text(*table(), "wartosc");
    return true;
}

namespace {
// A script argument that is not text counts as left out, which is how FADD_ELEM is told to use the
// current section or to leave a value alone.
OptText opt(const Value& v) {
    return v.is_char() ? OptText(v.str()) : std::nullopt;
}
const expr::Registrar reg_frap_init("FRAP_INIT", [](expr::Args& a) {
    return Value(frap_init(a[0].is_char() ? a[0].str() : ""));
});
const expr::Registrar reg_fadd_elem("FADD_ELEM", [](expr::Args& a) {
    return Value(fadd_elem(opt(a[0]), opt(a[1]), opt(a[2]), opt(a[3]), a[4].as_log(false)));
});
// Calls fadd_elem directly rather than fadd_sekcja, so that a script may leave out the name and
// write into the current record.
const expr::Registrar reg_fadd_sekcja("FADD_SEKCJA", [](expr::Args& a) {
    return Value(fadd_elem(opt(a[0]), opt(a[1]), std::nullopt, std::nullopt, false));
});
const expr::Registrar reg_fadd_pole("FADD_POLE", [](expr::Args& a) {
    return Value(fadd_elem(opt(a[0]), std::nullopt, opt(a[1]), opt(a[2]), a[3].as_log(false)));
});
// Messages are on unless the script passes false as the fourth argument.
const expr::Registrar reg_fseek_elem("FSEEK_ELEM", [](expr::Args& a) {
    return Value(fseek_elem(a[0], a[1], a[2], a[3].as_log(true)));
});
const expr::Registrar reg_fseek_sekcja("FSEEK_SEKCJA", [](expr::Args& a) {
    return Value(fseek_sekcja(a[0], a[1]));
});
const expr::Registrar reg_fseek_pole("FSEEK_POLE", [](expr::Args& a) {
    return Value(fseek_pole(a[0], a[1], a[2]));
});
const expr::Registrar reg_fdaj_pole("FDAJ_POLE", [](expr::Args& a) {
    std::string v = a[2].is_char() ? a[2].str() : "";
    const bool ok = fdaj_pole(a[0], a[1], v, a[3]);
    // The third argument is assigned only on success, so the script's variable keeps its earlier
    // value when the field is missing.
    if (ok) a[2] = Value(v);
    return Value(ok);
});
}  // namespace

}  // namespace exchange
