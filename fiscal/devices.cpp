/*
 * Answers questions about the registered fiscal devices of the current branch: how many there are
 * of a kind, which one to work with, whether a scale is in use, and after how long a printer shows
 * its clock. The counts and the scale test go through walk_devices, which selects the records by a
 * key of branch and kind and then puts the table back or closes it. The choice of a device builds
 * on such a count and opens a list only when there is something to choose. The rest opens the cash
 * drawers through the printer driver, tells the kinds of cash register apart by their codes, and
 * reports a missing link program. Many of the functions are also registered under their names for
 * expressions.
 */
#include "fiscal/devices.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/devices/scale.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {

namespace {

// Calls visit on each FISK_URZ record of the current enterprise and branch whose device kind
// begins with kind_prefix, until visit gives false. FISK_URZ is opened shared for the walk when
// it is not open; otherwise its order and record are as before. False when it cannot be opened.
bool walk_devices(const std::string& kind_prefix, const std::function<bool(db::WorkArea&)>& visit) {
    // Null means that the table is closed; the walk then opens it and is also the one to close it.
    db::WorkArea* w = db::areas().find("fisk_urz");
    bool opened_here = false;
    // The caller's work area stays selected: a table opened here for the walk and closed again
    // would otherwise leave its emptied area selected under the caller.
    db::AreaGuard selected(db::areas().current_area());
    if (!w) {
        if (!db::_open_set("FISK_URZ", "S")) return false;
        w = db::areas().find("fisk_urz");
        if (!w) return false;
        opened_here = true;
    }
    int old_order = w->order_number();
    uint32_t old_rec = w->recno();
    // Order 2 has the kind after the branch, so a longer prefix narrows the walk: "  1" takes the
    // kinds whose code begins so, among them "  1  1", and an empty one takes the whole branch.
    std::string key = suite::branch_key() + kind_prefix;
    // When the order cannot be selected no record is visited, yet the result is still true: it
    // tells that the table could be opened, not that something was found.
    if (w->set_order(2)) {
        db::Order* o = w->order();
        // The limits already set on the order belong to whoever has the table open, perhaps a list
        // on the screen, so they are saved here and put back after the walk.
        Value top = o->scope(0), bottom = o->scope(1);
        o->set_scope(0, Value(key));
        o->set_scope(1, Value(key));
        // The visitor gets the live area and must leave it on the same record, because the walk
        // goes on from there.
        for (w->go_top(); !w->eof(); w->skip(1))
            if (!visit(*w)) break;
        o->set_scope(0, top);
        o->set_scope(1, bottom);
    }
    if (opened_here) {
        db::_close_set("FISK_URZ");
    } else {
        w->set_order(old_order);
        w->go_to(old_rec);
    }
    return true;
}

}  // namespace

// Gives 0 both when no device matches and when the table cannot be opened; the callers do not tell
// the two apart.
int ile_fiskal(const Value& klucz) {
    int count = 0;
    walk_devices(klucz.as_str(), [&](db::WorkArea&) {
        ++count;
        return true;
    });
    return count;
}

bool szyfrfis() {
    return ile_fiskal(Value("")) != 0;
}

bool is_waga() {
    // The presence of the scale program is enough, and the register is not even opened then.
    if (fs::file(platform::devices::kScaleProgram)) return true;
    const int station = fs::station_nr();
    bool found = false;
    walk_devices(kScaleFamily, [&](db::WorkArea& w) {
        int f = w.field_index("numer");
        const std::string numer = f < 0 ? std::string() : alltrim(w.get(f).as_str());
        // A device without a station number serves all stations; otherwise the number must be that
        // of this station, so " 3" matches station 3. The first match ends the walk.
        found = numer.empty() || static_cast<int>(val(numer)) == station;
        return !found;
    });
    return found;
}

// Gives the code of the device to work with. No device gives three blanks, a single one is taken
// without a question unless wybor asks for the list, and several are offered for choice. Esc in
// the list gives three blanks as well.
std::string prac_fisk(const Value& y_at, const Value& x_at, const Value& wybor, const Value& klucz,
                      const Value& cFiltr) {
    std::string wynik = space(3);
    const bool zamkniete = !db::_test_open("FISK_URZ");
    if (zamkniete && !db::_open_set("FISK_URZ", "S")) return wynik;
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (!w) return wynik;
    db::AreaGuard selected(w->number());
    db::areas().select_area(w->number());
    // A prefix that is not a text is the empty one: every device of the branch.
    const std::string prefix = suite::branch_key() + (klucz.is_char() ? klucz.str() : "");
    // Undoes the changes to the table on the way out: the filter is cleared rather than set back
    // to an earlier one, the order returns, and the table is closed if it was opened here. Being
    // declared after the area guard, it runs before the caller's area is selected again.
    struct Restore {
        db::WorkArea& w;
        bool close;
        int order;
        ~Restore() {
            w.set_filter("");
            w.set_order(order);
            if (close) db::_close_only("FISK_URZ");
        }
    };
    // Set before the count, as ile_fiskal walks this same open table: the number of devices then
    // agrees with what the list will show.
    if (cFiltr.is_char()) w->set_filter(cFiltr.str());
    int dy = ile_fiskal(Value(klucz.is_char() ? klucz.str() : ""));
    Restore restore{*w, zamkniete, w->order_number()};
    w->set_order(2);
    // With wybor true one device is enough for the list, otherwise it takes two. With none,
    // neither branch runs and the blanks remain.
    if (dy > (wybor.as_log(false) ? 0 : 1)) {
        // The height follows the count up to eight devices, and more of them scroll. Three give dy
        // = 4 and y = 10, eight or more give dy = 9 and y = 7.
        dy = std::min(dy, 8) + 1;
        const int y = static_cast<int>(y_at.is_num() ? y_at.num() : 12 - dy / 2.0);
        const int x = static_cast<int>(x_at.is_num() ? x_at.num() : 32);
        w->seek(Value(prefix), true);
        tk::ColourSetGuard colours(Value(35.0));
        tk::TBrowsePtr b = tk::tbrowsedb(y, x, y + dy, x + 24);
        b->col_sep = std::string(" ") + static_cast<char>(179) + " ";
        b->head_sep.clear();  // one column without a heading
        b->add_column(
            std::make_shared<tk::TBColumn>("", Value(expr::make_block([w](std::span<Value>) {
                                               return db::field_value(*w, "opis");
                                           }))));
        tk::hold_to_prefix(*b, prefix);
        tk::StatlineGuard help("Enter-Wybo`r,Esc-Wyjs`cie");
        tk::WindowGuard window(tk::_rozwin(-2, y - 3, x - 2, y + dy + 2, x + 26,
                                           text::_p(" Pracuja`ce urza`dzenia "), Value(32.0)));
        tk::WindowGuard frame(tk::_rozwin(1, y - 1, x - 1, y + dy + 1, x + 25, {}, Value(35.0)));
        term::k_set_zestaw(Value(35.0));
        tk::na_gore(prefix);
        const std::string chosen = browse_choice(*b, *w, "kodurz");
        if (!chosen.empty()) wynik = chosen;
    } else if (dy == 1) {
        // The device has been counted, so a seek that does not find it points to the index, and
        // the user is asked to rebuild it. At the end of the table the result is again three
        // blanks.
        if (!w->seek(Value(prefix))) tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        wynik = w->eof() ? space(3) : db::field_text(*w, "kodurz");
    }
    return wynik;
}

// Reads the clock delay of the first fiscal printer of the branch. The output is set to 3 before
// anything can fail, so it holds a usable number even when the result is false.
bool daj_czaszwl(int& czaszwloki) {
    czaszwloki = 3;
    db::AreaGuard selected(db::areas().current_area());
    const bool was_open = db::_test_open("FISK_URZ");
    if (!was_open && !db::_open_set("FISK_URZ", "S")) return false;
    bool found = false;
    int code = 0;
    if (db::WorkArea* w = db::areas().find("fisk_urz")) {
        // Lives inside this block, so the order and record are put back before the table may be
        // closed below.
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        w->set_order(2);
        if (w->seek(Value(suite::branch_key() + "  1"))) {
            found = true;
            code = static_cast<int>(db::field_num(*w, "wlaczzegar"));
        }
    }
    if (!was_open) db::_close_set("FISK_URZ");
    // Seconds for codes 2 to 11, in the order of kClock in fiscal/config/register.cpp; code 1, the
    // clock switched off, has no entry and gives false. Code 7 reads entry 5, which is 60 seconds.
    static const int kDelays[] = {0, 10, 20, 30, 45, 60, 120, 180, 300, 600};
    if (!found || code < 2 || code > 11) return false;
    czaszwloki = kDelays[code - 2];
    return true;
}

void _dfszuflady(bool z_menu) {
    // From the menu the printer has to be checked and initialised first; another caller passes
    // false and must have done so already.
    if (z_menu && (!ok_fiskal(Value(0.0), Value("  1")) || !_dfinit(false))) return;
    const PrinterSettings s = akt_druk_get();
    // No drawers, or no type of drawer, ends the matter before the user is asked.
    if (s.il_szuf.as_num() == 0 || s.typ_szuf.as_num() == 0) return;
    if (!tk::decyzja(true, Value("Czy otworzyc` szuflade` ?"))) return;
    platform::devices::FiscalDriver* d = platform::devices::fiscal_driver();
    if (!d) return;
    const int types = d->define_drawer(static_cast<int>(s.typ_szuf.as_num()),
                                       static_cast<int>(s.port_s.as_num()));
    // The driver has to know the type and port of the drawer before one can be opened, so an error
    // here stops the whole operation.
    if (_dfbladkom(types, true, false, Value(), "_DFSZUFLADY") != 0) return;
    const int il_szuf = static_cast<int>(s.il_szuf.as_num());
    // A single drawer is opened without a menu. The rows of the menu are numbered from 1, so the
    // chosen row is also the drawer's number, and 0 opens nothing.
    int drawer = il_szuf;
    if (il_szuf > 1) {
        std::vector<std::string> rows;
        for (int i = 1; i <= il_szuf; ++i) rows.push_back(str(i, 8, 0));
        tk::MenuOptions o;
        o.top = 0;
        o.left = 0;
        o.title = "Szuflady";
        drawer = tk::menu(rows, o);
    }
    if (drawer != 0)
        _dfbladkom(d->open_drawer(drawer, s.ceprom.as_str()), true, false, Value(), "_DFSZUFLADY");
}

namespace {
// Compares whole codes, blanks included, so a trimmed code matches none of them. A value that is
// not a text gives false instead of an error.
bool kind_is(const Value& kodslo, std::initializer_list<const char*> codes) {
    if (!kodslo.is_char()) return false;
    for (const char* c : codes)
        if (kodslo.str() == c) return true;
    return false;
}
}  // namespace

bool k_ps2000(const Value& kodslo) {
    // Two codes, because the variant with EPROM 3.1 is a kind of its own in the dictionary.
    return kind_is(kodslo, {"  2  1", "  2  3"});
}
bool k_entry(const Value& kodslo) {
    return kind_is(kodslo, {"  2  2"});
}
bool k_sys600(const Value& kodslo) {
    return kind_is(kodslo, {"  2  4"});
}
bool k_sharp(const Value& kodslo) {
    return kind_is(kodslo, {"  2  5"});
}
bool k_datecs(const Value& kodslo) {
    return kind_is(kodslo, {"  2  6"});
}
bool k_posnet(const Value& kodslo) {
    return kind_is(kodslo, {"  2  7"});
}
bool k_novitus(const Value& kodslo) {
    return kind_is(kodslo, {"  2  8"});
}

static const expr::Registrar reg_k_ps2000("K_PS2000",
                                          [](expr::Args& a) { return Value(k_ps2000(a[0])); });
static const expr::Registrar reg_k_entry("K_ENTRY",
                                         [](expr::Args& a) { return Value(k_entry(a[0])); });
static const expr::Registrar reg_k_sys600("K_SYS600",
                                          [](expr::Args& a) { return Value(k_sys600(a[0])); });
static const expr::Registrar reg_k_sharp("K_SHARP",
                                         [](expr::Args& a) { return Value(k_sharp(a[0])); });
static const expr::Registrar reg_k_datecs("K_DATECS",
                                          [](expr::Args& a) { return Value(k_datecs(a[0])); });
static const expr::Registrar reg_k_posnet("K_POSNET",
                                          [](expr::Args& a) { return Value(k_posnet(a[0])); });
static const expr::Registrar reg_k_novitus("K_NOVITUS",
                                           [](expr::Args& a) { return Value(k_novitus(a[0])); });
static const expr::Registrar reg_ile_fiskal("ILE_FISKAL",
                                            [](expr::Args& a) { return Value(ile_fiskal(a[0])); });
static const expr::Registrar reg_szyfrfis("SZYFRFIS",
                                          [](expr::Args&) { return Value(szyfrfis()); });
static const expr::Registrar reg_is_waga("IS_WAGA", [](expr::Args&) { return Value(is_waga()); });
static const expr::Registrar reg_dfszuflady("_DFSZUFLADY", [](expr::Args& a) {
    _dfszuflady(a[0].as_log(false));
    return Value();
});

// The message separates two causes: an empty name means that the dictionary gives no program for
// the kind, and otherwise the file was looked for and not found, so its name and full path are
// shown.
void no_link_program(const std::string& program) {
    const std::string name = alltrim(program);
    Value lines = Value::array({Value("Nie znaleziono programu komunikacyjnego !")});
    if (name.empty()) {
        lines.arr().push_back(Value("Rodzaj urza`dzenia w sl`owniku FISK_SLO"));
        lines.arr().push_back(Value("nie ma programu komunikacyjnego (pole komunik)."));
    } else {
        lines.arr().push_back(Value("Szukano pliku: " + upper_ascii("FISK\\" + name)));
        // The folder as the system sees it, its end kept when it is wider than the window.
        std::string where = fs::map_path("fisk\\" + name);
        // Keeps the last 67 characters behind three dots, 70 in all: a path of 80 loses its first
        // 13. The end is the useful part, as it holds the file name.
        if (where.size() > 70) where = "..." + where.substr(where.size() - 67);
        lines.arr().push_back(Value(where));
    }
    tk::kom3(lines, 0, 0, 3);
}

}  // namespace fiscal

namespace devices {

// Works by exclusion: a model name is accepted unless it is blank or one of the older ones listed,
// so a name not known here counts as accepted. Case and outer blanks do not matter, and "ECR " is
// refused just as "ecr" is.
bool czy_posdll(std::string_view eprom) {
    const std::string model = platform::lower_ascii(platform::alltrim(std::string(eprom)));
    if (model.empty()) return false;
    for (const char* older : {"prfkt", "ecr_1", "bingo", "ecr"})
        if (model == older) return false;
    return true;
}

}  // namespace devices
