// The lookup files a collector gets: lookup 1 its goods list by barcode, lookup 2 by goods code,
// built from the collector's goods table KOLE_TOW (the current branch's records, in the tag of
// the lookup and application group) into "KOLEKTOR". Lines are fixed-width fields joined by
// commas, each ending with CR LF, the values as they stand in the table (no conversion).
//
// A file is written beside its final name and renamed over it only when it is whole: a build
// that stops (a comma in a field, a repeated code the operator stops at, a write that fails)
// leaves no half file for a loader to send.
#include <cstdio>
#include <string>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices::collectors {
namespace {

// Applications from 6 on form the long group, whose lines carry the warehouse and the price.
// Without a KOLE_URZ area the short group applies.
bool long_group() {
    db::WorkArea* k = db::areas().find("kole_urz");
    return k && db::field_num(*k, "aplikacja") > 5;
}

int application() {
    db::WorkArea* k = db::areas().find("kole_urz");
    return k ? static_cast<int>(db::field_num(*k, "aplikacja")) : 0;
}

std::string kind_code() {
    db::WorkArea* k = db::areas().find("kole_urz");
    return k ? db::field_text(*k, "kodslo") : std::string();
}

// WDERRZAPIS: the failure of a device operation kept as the collector's last error.
void wderrzapis(int code, const std::string& text, bool with_kind) {
    platform::devices::set_collector_error(code, "Bl`a`d tworzenia pliku lookup",
                                           with_kind ? text + " (" + kind_code() + ")" : text);
}

std::string file_error_text(const std::string& name) {
    return "Bl`a`d pliku " + name + " nr " + std::to_string(fs::ferror());
}

}  // namespace

// The comma separates the fields of a line, so one inside a value would shift what follows it. The
// current record is tested and the first offending field, in the order kod, material, nazwa, is
// shown to the operator and returned through pole; 0 there means none was found.
bool spr_text(int lookup, int& pole) {
    db::WorkArea& t = *db::areas().find("kole_tow");
    const bool lng = long_group();
    // The lookup 2 line of the long group has no kod in it, so a comma there does no harm.
    const bool check_kod = !(lookup == 2 && lng);
    const bool check_name = !(lookup == 1 && lng);
    // The numbers are positions in the name list kl_zroblkp keeps for its error text: 2 found here
    // is reported there as KOD. The two lists have to change together.
    const struct {
        bool on;
        const char* field;
        const char* caption;
        int number;
    } fields[] = {{check_kod, "kod", "Kod", 2},
                  {true, "material", "Material`", 1},
                  {check_name, "nazwa", "Nazwa", 3}};
    for (const auto& f : fields) {
        if (!f.on || db::field_text(t, f.field).find(',') == std::string::npos) continue;
        tk::kom3(
            Value::array(
                {Value("Towar: \"" + text::_p(alltrim(db::field_text(t, "material"))) + "\""),
                 Value("Pole: \"" + std::string(f.caption) + "\" zawiera niedozwolony znak: \",\""),
                 Value("Przesyl` pliku do kolektora zostanie przerwany !")}),
            0, 0, 4);
        pole = f.number;
        return false;
    }
    pole = 0;
    return true;
}

// Returns 0 for a file with lines, 1 for a file that was made but is empty, and -1 for a failure
// or a stop by the operator. The callers tell these apart: kl_lookup takes 1 as nothing to send,
// kl_lup_all gives up on it.
int kl_zroblkp(int lookup) {
    db::WorkArea& t = *db::areas().find("kole_tow");
    const std::string name = kl_plik(2, lookup);
    const std::string path = std::string(kFolder) + "/" + name;
    const std::string building = path + "." + fs::nazwa_procesu();
    const bool lng = long_group();
    const int app = application();
    // The record is kept before the walk through the branch moves it, and is gone back to on
    // success and failure alike once the walk has begun.
    const uint32_t start_rec = t.recno();
    const int row = term::maxrow() - 1;
    const std::string saved_row = term::savescreen(row, 0, row, std::max(0, term::maxcol() - 19));
    tk::WindowGuard note(tk::kom4(Value(" tworzenie pliku: " + name + "...")));
    fs::makedir(kFolder);
    // An empty name means no lookup file to make; it is turned into the same -1 a failed create
    // gives, so one branch reports both and no nameless file appears.
    const int h = name.empty() ? -1 : fs::fcreate(building);
    if (h < 0) {
        wderrzapis(1004, file_error_text(name), true);
        term::restscreen(row, 0, row, std::max(0, term::maxcol() - 19), saved_row);
        return -1;
    }
    bool failed = false;
    long written = 0;
    {
        // The guards of this block end with it: the handle is closed and the table's order put
        // back before the file is renamed or erased below. Windows would commonly refuse either on
        // a file still open.
        fs::HandleCloser close{h};
        tk::ProgressBar bar;
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        // Orders 1 and 2 serve the short group, 3 and 4 the long one: lookup 2 for application 7
        // gives 2 + 2 = 4. The order of the tags in the KOLE_TOW schema therefore matters here.
        t.set_order(lookup + (lng ? 2 : 0));
        const std::string branch = suite::zaklad();
        const std::string key = text::_pl(branch);
        int total = 0;
        // A first pass that only counts, to give the progress bar its total. Like the pass below,
        // it stops at the first record of another branch and so relies on the tag keeping a
        // branch's records together.
        for (bool f = t.seek(Value(key)); f && !t.eof() && db::field_text(t, "zaklad") == branch;
             t.skip(1))
            ++total;
        std::string previous(13, ' ');
        int counter = 0;
        for (t.seek(Value(key)); !t.eof() && db::field_text(t, "zaklad") == branch; t.skip(1)) {
            const std::string kod = db::field_text(t, "kod"), mat = db::field_text(t, "material");
            int pole = 0;
            // The comma test comes before the skip of records without a barcode, so a comma in the
            // material of such a record still stops the build.
            if (!spr_text(lookup, pole)) {
                const char* const fields[] = {"", "MATERIAL", "KOD", "NAZWA"};
                wderrzapis(1006,
                           "Towar: " + alltrim(mat) +
                               (lng ? ", mag: " + alltrim(str(db::field_num(t, "magazyn"), 3, 0))
                                    : std::string()) +
                               ", kod: " + kod + ", pole: " + fields[pole],
                           true);
                failed = true;
                break;
            }
            tk::daj_wzorzec(Value(lookup == 1 ? "Kod: " + kod : "Towar: " + mat), Value());
            bar.step(++counter, total);
            // Lookup 1 is searched by barcode, so a record without one is left out. It has already
            // been counted on the bar.
            if (lookup == 1 && alltrim(kod).empty()) continue;
            const std::string& code = lookup == 1 ? kod : mat;
            // Just the code of the line before is compared, which finds repeats because the order
            // puts equal codes next to each other. Answering no lets the repeated line be written,
            // and a third record with the same code brings the question again.
            if (code == previous &&
                tk::decyzja(
                    true,
                    Value(std::string("Przerwac` tworzenie pliku lookup") +
                          (lookup == 1 ? "1" : "2") + " ?"),
                    0, 0,
                    Value::array({Value((lookup == 1 ? "Kod: \"" : "Towar: \"") + alltrim(code) +
                                        "\" powtarza sie` na co najmniej 2 pozycjach."),
                                  Value("Mox`e to spowodowac` problemy z szukaniem towaru"),
                                  Value("podczas pracy z kolektorem lub bl`e`dny zapis"),
                                  Value("danych zwrotnych do programu !")}))) {
                failed = true;
                break;
            }
            previous = code;
            const std::string nazwa = db::field_text(t, "nazwa");
            // Numbers are right-aligned to a fixed width to keep the columns in place: warehouse 7
            // becomes two blanks and 7, and a price of 12.5 becomes 12.50 behind eight blanks.
            const std::string mag = str(db::field_num(t, "magazyn"), 3, 0);
            const std::string cena = str(db::field_num(t, "cena"), 13, 2);
            // The shape of the line depends on lookup and application. For lookup 1, application 3
            // gives label, kod, material, nazwa; application 7 puts warehouse and price in place
            // of the name; application 8 drops the label and carries all five values. The lookup
            // defined on the collector has to expect the same order.
            std::string line;
            if (lookup == 1 && !lng)
                line = "Kod:," + kod + "," + mat + "," + nazwa;
            else if (lookup == 1 && app == 8)
                line = kod + "," + mat + "," + nazwa + "," + mag + "," + cena;
            else if (lookup == 1)
                line = "Kod:," + kod + "," + mat + "," + mag + "," + cena;
            else if (!lng)
                line = "Towar:," + mat + "," + kod + "," + nazwa;
            else
                line = "Towar:," + mat + "," + mag + "," + nazwa + "," + cena;
            line += "\r\n";
            // A write shorter than the line counts as failed, as a full disk may take just a part
            // of it.
            if (fs::fwrite(h, line) != static_cast<long>(line.size())) {
                wderrzapis(1002,
                           file_error_text(name) + " Plik: " + name + "Towar: \"" + mat +
                               "\" Kod: \"" + kod + "\"",
                           false);
                failed = true;
                break;
            }
            written += static_cast<long>(line.size());
        }
        // On the disk before it takes its name.
        if (!failed && !fs::fcommit(h)) {
            wderrzapis(1002, file_error_text(name) + " Plik: " + name, false);
            failed = true;
        }
    }
    t.go_to(start_rec);
    term::restscreen(row, 0, row, std::max(0, term::maxcol() - 19), saved_row);
    // The whole file replaces an older one of the name in one step, its folder forced after.
    if (failed || !fs::long_replace(building, path)) {
        fs::ferase(building);
        return -1;
    }
    // The empty file has already replaced the older one by now, so a list that no longer holds
    // goods does not stay behind. Zero bytes come from a branch without records or, for lookup 1,
    // from records that all lack a barcode.
    if (written == 0) {
        tk::kom3(Value::array({Value("Plik: " + name + " z danymi do kolektora"),
                               Value("nie zawiera x`adnych danych!")}),
                 0, 0, 3);
        return 1;
    }
    return 0;
}

}  // namespace devices::collectors
