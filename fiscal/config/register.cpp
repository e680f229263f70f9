// The register of the fiscal printers and cash registers of the enterprise and branch
// (_UFKONFIG): the list of FISK_URZ devices with their kinds, a new device added, a device
// deleted under the table's semaphore and its record lock, and the settings screen of a fiscal
// printer (F_EDYTUJ_P: description, port, station, drawers, operating system, error handling,
// the clock after a receipt, the buyer's NIP, the warehouse where PLU numbers are per
// warehouse). A new device takes the next code after the branch's last one under the whole
// table's lock; an edited one is held by the table's semaphore until it is written.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {
namespace {

// Lets a callable without parameters serve where the toolkit wants a code block; whatever
// arguments the block is evaluated with are dropped. The callable is copied into the block, but
// what it captured by reference must outlive the block.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The texts are five characters wide, right-aligned, because f_edytuj_p pads the stored speed to
// five before it compares: a stored "9600" becomes " 9600" and matches.
const char* const kSpeeds[] = {"19200", " 9600", " 4800", " 2400", " 1200", "  600"};
// The position in this list, counted from 1, is the code kept in the field wlaczzegar, and
// daj_czaszwl turns the same code into seconds. An entry added, removed or moved here needs the
// same change in its table of delays. For example, " Po 30 sek. " is the fifth entry, so code 5 is
// stored and daj_czaszwl reads 30 for it.
const char* const kClock[] = {" Nie wl`a`czac` ", " Na x`a`danie  ", " Po 10 sek.  ",
                              " Po 20 sek.  ",    " Po 30 sek.  ",   " Po 45 sek.  ",
                              " Po 1 min.  ",     " Po 2 min.  ",    " Po 3 min.  ",
                              " Po 5 min.  ",     " Po 10 min. "};

}  // namespace

Value texts(std::initializer_list<std::string> list) {
    Array a;
    for (const std::string& s : list) a.push_back(Value(s));
    return Value::array(std::move(a));
}

// The same wrapping as block(), for a check that answers yes or no; the answer is turned into a
// Value here.
Value check_block(std::function<bool()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return Value(fn()); }));
}

// The block holds a reference, so it tests the number as it stands when the field is checked, not
// as it was when the block was made. The Value must therefore live as long as the field that uses
// the block.
Value warehouse_check(Value& nMag) {
    return check_block([&nMag] { return suite::ok_magazyn(static_cast<int>(nMag.as_num())); });
}

// Walks the dictionary record by record from the top and leaves the cursor on the match, which the
// callers rely on when they read further fields of the kind. Without a match the cursor ends past
// the last record. The comparison is by prefix, so a shorter code stops at the first kind that
// begins with it, and an empty one at the first record.
bool seek_kind(db::WorkArea& slo, const std::string& kodslo) {
    for (slo.go_top(); !slo.eof(); slo.skip(1))
        if (db::field_text(slo, "kodslo").starts_with(kodslo)) return true;
    return false;
}

bool pole_ok(const Value& v) {
    // Nil, a text of blanks and the number zero count as empty. A value of another type, such as a
    // logical false, passes as filled in.
    const bool empty =
        v.is_nil() || (v.is_char() && alltrim(v.str()).empty()) || (v.is_num() && v.num() == 0);
    if (!empty) return true;
    tk::kom3(Value("Pole musi byc` wypel`nione!"), 0, 0, 3);
    return false;
}

bool ok_maxplu(double plu) {
    // Zero is accepted; the message appears for negative numbers alone.
    if (plu >= 0) return true;
    tk::kom3(Value("Liczba PLU nie mox`e byc` mniejsza od ZERA!"), 0, 0, 3);
    return false;
}

Value count_picture(const char* field, int digits) {
    db::WorkArea* urz = db::areas().find("fisk_urz");
    // The width is taken from the table itself, so that a number typed on the screen fits the
    // field it will be written to. The digits argument serves when the table is not open or lacks
    // the field. A width of 2 gives the picture "99", and the lower bound of 1 keeps the picture
    // from being empty.
    const int width = urz && urz->field_index(field) >= 0 ? db::field_width(*urz, field) : digits;
    return Value(std::string(static_cast<size_t>(std::max(1, width)), '9'));
}

std::string gettext(const std::string& kodslo) {
    // The codes are two numbers of three characters, both right-aligned, and are compared whole,
    // blanks included: "  2  4" is found, "2 4" is not. The longest name has exactly the 19
    // characters the others are padded to, so the names fill a list column evenly.
    static const std::pair<const char*, const char*> kNames[] = {
        {"  1  1", "DRUKARKA"},        {"  2  1", "PS2000"},
        {"  2  2", "ENTRY01"},         {"  2  3", "PS2000 EPROM w. 3.1"},
        {"  2  4", "SYSTEM 600/ALFA"}, {"  2  5", "SHARP A495"},
        {"  2  6", "DATECS"},          {"  2  7", "POSNET"},
        {"  2  8", "NOVITUS"}};
    for (const auto& [code, name] : kNames)
        if (kodslo == code) return padr(name, 19);
    // An unknown code gives question marks rather than an empty text, so a caller cannot recognise
    // it by testing for emptiness.
    return std::string(17, '?');
}

// Shows the dictionary of device kinds and gives the code of the chosen one. Three blanks come
// back when the user leaves with Esc, when the list is empty or when the dictionary cannot be
// opened, so the caller trims the result before it tests it.
std::string obs_fisk(const Value& y_at, const Value& x_at) {
    std::string wynik = "   ";
    db::AreaGuard selected(db::areas().current_area());
    const bool zamkniete = !db::_test_open("FISK_SLO");
    if (zamkniete && !db::_open_set("FISK_SLO", "S")) return wynik;
    // Closes the dictionary only if this function opened it, so a caller that already works with
    // the table keeps it open. The object is declared after the area guard and before the windows:
    // the windows go first, then the table is closed, and the caller's area is selected last.
    struct Close {
        bool was_closed;
        ~Close() {
            if (was_closed) db::_close_only("FISK_SLO");
        }
    } close{zamkniete};
    db::WorkArea& slo = *db::areas().find("fisk_slo");
    db::areas().select_area(slo.number());
    slo.go_top();
    int dy = 0;
    // Counts no further than five, since the count only sets the height of the window; a longer
    // dictionary scrolls within it.
    for (; !slo.eof() && dy < 5; slo.skip(1)) ++dy;
    dy += 1;
    // Without a given row the window is centred around row 12. Three kinds give dy = 4 and y = 10;
    // five or more give dy = 6 and y = 9.
    const int y = static_cast<int>(y_at.is_num() ? y_at.num() : 12 - dy / 2.0);
    const int x = static_cast<int>(x_at.is_num() ? x_at.num() : 32);
    tk::ColourSetGuard colours(Value(35.0));
    tk::WindowGuard window(tk::_rozwin(-2, y - 2, x - 2, y + dy + 2, x + 21,
                                       text::_p("Urza`dzenia fiskalne"), Value(32.0)));
    tk::WindowGuard frame(tk::_rozwin(1, y, x - 1, y + dy + 1, x + 20, {}, Value(35.0)));
    term::k_set_zestaw(Value(35.0));
    tk::StatlineGuard help("Enter-Wybo`r,Esc-Wyjs`cie");
    tk::TBrowsePtr b = tk::tbrowsedb(y + 1, x, y + dy, x + 19);
    b->col_sep = std::string(" ") + static_cast<char>(179) + " ";
    b->head_sep.clear();  // one column without a heading
    // The block reads the record that is current at the time of drawing, so it holds a reference
    // to the area, which stays open until the browse is done.
    b->add_column(std::make_shared<tk::TBColumn>(
        "", block([&slo] { return Value(gettext(db::field_text(slo, "kodslo"))); })));
    // The counting loop has moved the cursor down or past the end, so the list is taken back to
    // its first record before it is shown.
    slo.go_top();
    const std::string chosen = browse_choice(*b, slo, "kodslo");
    return chosen.empty() ? wynik : chosen;
}

// Runs a prepared browse until the user decides, and gives the text of the named field in the
// record under the cursor. Enter on an empty list gives the same empty text as Esc, so the callers
// treat both as no choice. prac_fisk in fiscal/devices.cpp uses the same loop for device codes.
std::string browse_choice(tk::TBrowse& b, db::WorkArea& w, const char* field) {
    b.refresh_all();
    for (;;) {
        tk::dbstabilize(b);
        const int key = term::e_inkey(0);
        // The browse gets the key first; one that it has handled, such as a cursor movement, only
        // leads to a new drawing.
        if (tk::obs_obiekt(key, b)) continue;
        if (key == term::K_ENTER) return w.eof() ? std::string() : db::field_text(w, field);
        if (key == term::K_ESC) return {};
    }
}

// A text in ckodUrz edits the device with that code; any other value adds a new one, of
// chosen_kind or, when that is empty, of a kind picked from the list. True comes back only after
// the record has been written; leaving with Esc, a missing table or record and a refused lock all
// give false.
bool f_edytuj_p(const Value& ckodUrz, const std::string& chosen_kind) {
    db::WorkArea* urz = db::areas().find("fisk_urz");
    db::WorkArea* slo = db::areas().find("fisk_slo");
    // Both tables must be open already; they are looked up here, not opened.
    if (!urz || !slo) return false;
    db::AreaGuard selected(urz->number());
    // The order is changed below for the seek, and keep.restore() puts back the caller's order
    // once the screen is closed.
    db::KeepArea keep(urz, db::KeepArea::kOrder);
    urz->set_order(1);
    const bool adding = !ckodUrz.is_char();
    std::string kodslo;
    if (!adding) {
        // In order 1 the key is the branch followed by the device code, so the same code in
        // another branch is not found by mistake.
        if (!urz->seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        kodslo = db::field_text(*urz, "kodslo");
    } else {
        kodslo = chosen_kind.empty() ? obs_fisk(Value(), Value()) : chosen_kind;
        if (alltrim(kodslo).empty()) return false;
    }
    // Places the dictionary on the kind of this device, from which the window's title and labels
    // take the name. A kind missing from the dictionary ends the edit before anything is locked.
    if (!seek_kind(*slo, kodslo)) return false;
    const std::string kind = alltrim(gettext(db::field_text(*slo, "kodslo")));
    const bool unik = memvar::log("p_unik_plu");
    // The warehouse is the last field, so leaving it out needs no renumbering of the others. When
    // it is not shown, its value is still written back as it was read, or as 0 for a new device.
    const int fields = unik ? 11 : 10;
    Value opis(std::string(20, ' ')), port(1.0), numer(" 1"), szuflady(0.0), portszuf(1.0);
    Value sysop(1.0), t1(true), zegar(1.0), nip(1.0), magazyn(0.0);
    std::string speed = " 9600", nr_nad = " 1";
    // Declared outside the branch that fills it, so that the hold lasts through the screen and the
    // writing until the function returns. For a new device it stays empty, as there is no record
    // yet to protect.
    std::unique_ptr<db::SemaphoreHold> semaphore;
    if (!adding) {
        semaphore = std::make_unique<db::SemaphoreHold>(true);
        if (!*semaphore) return false;
        // A stored speed that is not among kSpeeds leaves the default of " 9600" in place.
        const std::string s = padl(alltrim(db::field_text(*urz, "szybkosct")), 5);
        for (const char* k : kSpeeds)
            if (s == k) speed = k;
        // The value is a position in the list of ports, counted from 1, so a blank or zero field
        // is raised to the first entry. The next fields are brought into their ranges in the same
        // way: sysop to 1-3 and the clock to 1-11, with 1 for whatever lies outside.
        port = Value(std::max(1.0, val(db::field_text(*urz, "port"))));
        const double so = db::field_num(*urz, "sysop");
        sysop = Value(so >= 1 && so <= 3 ? so : 1.0);
        // The field has the opposite sense to the choice on the screen: a stored 0 is shown as
        // true. The writing below turns it round again, and the two places must be kept in step.
        t1 = Value(db::field_num(*urz, "t1") == 0);
        const double z = db::field_num(*urz, "wlaczzegar");
        zegar = Value(z >= 1 && z <= 11 ? z : 1.0);
        numer = Value(stored_device_number(db::field_text(*urz, "numer")));
        szuflady = Value(db::field_num(*urz, "szuflady"));
        portszuf = Value(db::field_num(*urz, "portszuf"));
        opis = Value(padr(db::field_text(*urz, "opis"), 20));
        magazyn = Value(db::field_num(*urz, "magazyn"));
        // No field on the screen shows this number, so it is carried from the record to the
        // writing. Its last two characters are kept and right-aligned: "  1" becomes " 1".
        nr_nad = padl(alltrim(right(db::field_text(*urz, "nr_nad"), 2)), 2);
        // Two logical fields are folded into one choice of three. When both are set, nip_novi
        // wins, and the next save leaves just that one set.
        nip = Value(db::field_value(*urz, "nip_novi").as_log(false)     ? 3.0
                    : db::field_value(*urz, "nip_posnet").as_log(false) ? 2.0
                                                                        : 1.0);
    }
    if (portszuf.as_num() == 0) portszuf = Value(1.0);
    const int wiersz = 8;
    // INT(40 - (45 + length) / 2): the half taken before the integer part, so that an odd
    // width leans left and the widest choice keeps inside the frame.
    const int x = static_cast<int>(40 - (45 + static_cast<double>(kind.size())) / 2);
    const Value old_set = term::k_set_zestaw(Value(38.0));
    // Lives outside the block below, because the key that closed the screen is needed after the
    // window has gone.
    int key = 0;
    {
        tk::WindowGuard window(tk::_rozwin(-2, wiersz - 2, x, wiersz + fields, 80 - x + 3,
                                           "Parametry " + kind, Value(38.0)));
        // The order follows the case numbers of the switch below: label i stands in row wiersz + i
        // and belongs to case i + 1. A new field needs its place in both, and a new value of
        // fields.
        const std::vector<std::string> labels = {"Opis (nazwa wl`asna) " + kind + ":",
                                                 "Pre`dkos`c` transmisji portu szeregowego:",
                                                 "Port szeregowy:",
                                                 "Numer stanowiska:",
                                                 "Liczba szuflad:",
                                                 "Port szuflady:",
                                                 "System operacyjny:",
                                                 "Obsl`uga bl`e`do`w drukarki:",
                                                 "Wys`wietlanie zegara po wyst. paragonu:",
                                                 "Sposo`b wydruku NIP-u nabywcy:",
                                                 "Magazyn drukarki:"};
        for (int i = 0; i < fields; ++i) {
            term::devpos(wiersz + i, x + 2);
            term::devout(text::_p(labels[static_cast<size_t>(i)]));
        }
        // One list serves both the printer's port and the drawer's port. The printer's port is
        // stored as a single digit, so nine entries are the most that can be written.
        const Value coms = texts(
            {"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6", "COM 7", "COM 8", "COM 9"});
        Array clock;
        for (const char* c : kClock) clock.push_back(Value(text::_p(c)));
        const Value clocks = Value::array(std::move(clock));
        const Value nips = texts({"   W stopce paragonu    ", text::_p(" Wg protokol`u POSNET "),
                                  text::_p(" Wg protokol`u NOVITUS ")});
        tk::statline(
            "F2-Lista,\x18\x19-Wybo`r opcji,\x1a\x1bSPACE-Zmiana wartos`ci pola,"
            "Ctrl_W/Esc-Wyjs`cie");
        int opcja = 1;
        // One pass edits one field. The field leaves its last key behind, then inc_opcje sets
        // opcja for the next pass or ends the loop.
        for (;;) {
            const int row = wiersz + opcja - 1;
            switch (opcja) {
                case 1:
                    tk::read_par(row, x + 24 + static_cast<int>(kind.size()), opis,
                                 Value(std::string(20, 'X')),
                                 check_block([&] { return pole_ok(opis); }));
                    break;
                case 2:
                    // The speed is shown but not edited here, so the one read from the record, or
                    // the default of a new device, is what gets written.
                    term::devpos(row, x + 41);
                    term::devout(speed, term::k_bold(Value(0.0), Value(38.0)));
                    break;
                case 3:
                    tk::wybor_op(row, x + 18, port, coms);
                    break;
                case 4:
                    // The number stays a text while it is edited, so pole_ok refuses it when it is
                    // blank; it is aligned to two characters when it is written.
                    tk::read_par(row, x + 20, numer, Value("99"),
                                 check_block([&] { return pole_ok(numer); }));
                    break;
                case 5:
                    tk::read_par(row, x + 18, szuflady, count_picture("szuflady", 2),
                                 check_block([&] { return szuflady.as_num() >= 0; }));
                    break;
                case 6:
                    tk::wybor_op(row, x + 17, portszuf, coms);
                    break;
                case 7:
                    sysop_field(row, x + 23, sysop);
                    break;
                case 8:
                    tk::wybor_op(row, x + 29, t1);
                    break;
                case 9:
                    tk::wybor_op(row, x + 41, zegar, clocks);
                    break;
                case 10:
                    tk::wybor_op(row, x + 32, nip, nips);
                    break;
                case 11:
                    tk::read_par(row, x + 20, magazyn, Value("999"), warehouse_check(magazyn));
                    break;
            }
            if (tk::inc_opcje(opcja, fields, 3)) break;
        }
        // Read before the status line is put back and the window closed, so that nothing in
        // between can replace the key that ended the screen.
        key = term::lastkey();
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    keep.restore();
    // Nothing has been written or appended up to here, so Esc leaves no trace; an edited device is
    // released when the semaphore goes out of scope.
    if (key == term::K_ESC) return false;
    std::unique_ptr<db::FileLockHold> table_lock;
    std::string kodurz;
    if (adding) {
        // The lock comes before the search for the next code and is held past the append. In the
        // reverse order two stations could read the same last code and both add a device under it.
        table_lock = std::make_unique<db::FileLockHold>();
        if (!*table_lock) return false;
        // next_device_code and _appe_blan are given no work area, so the register is made the
        // current one, in the order of device codes, before they are called.
        urz->set_order(1);
        db::areas().select_area(urz->number());
        kodurz = next_device_code();
        // An empty code means that there is no code to give, and no record is appended then.
        if (kodurz.empty() || !db::_appe_blan()) return false;
    } else {
        kodurz = db::field_text(*urz, "kodurz");
        // The code of an edited device does not change. The record lock is taken just for the
        // writing; during the screen the semaphore alone holds the device.
        if (!db::_rec_lock()) return false;
    }
    const auto put = [&](const char* f, const Value& v) { db::put_field(*urz, f, v); };
    put("kodurz", Value(kodurz));
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("kodslo", Value(kodslo));
    put("port", Value(str(port.as_num(), 1)));
    // Padded to the width of the field, which may differ from the five characters of kSpeeds; the
    // reading above trims the text first, so either width is read back correctly.
    put("szybkosct", Value(padl(speed, db::field_width(*urz, "szybkosct"))));
    put("numer", Value(padl(alltrim(numer.as_str()), 2)));
    put("nr_nad", Value(padl(nr_nad, db::field_width(*urz, "nr_nad"))));
    put("opis", opis);
    put("szuflady", Value(szuflady.as_num()));
    put("portszuf", Value(portszuf.as_num()));
    put("sysop", Value(sysop.as_num()));
    put("t1", Value(t1.as_log(true) ? 0.0 : 1.0));
    put("magazyn", Value(magazyn.as_num()));
    put("wlaczzegar", Value(zegar.as_num()));
    // At most one of the two flags is set: choice 3 sets this one, choice 2 the other, and choice
    // 1 clears both.
    put("nip_novi", Value(nip.as_num() == 3));
    put("nip_posnet", Value(nip.as_num() == 2));
    // The record is flushed before it is unlocked, so that a station that gets the lock next finds
    // the new values.
    urz->table().flush_record();
    db::_db_unlock(0);
    // The System 600 configuration is saved again after a device of this kind has been written, as
    // _ufkonfig does after deleting one.
    if (k_sys600(Value(kodslo))) save_konfig();
    return true;
}

// Shows the devices of the current branch and sends the keys to the editor and the other settings
// screens. The flag czy_edycja, false when suite::blokada(3) holds, takes away adding, deleting,
// the footer and the authorisation password; the modem and unit screens receive it as an argument.
void _ufkonfig() {
    db::AreaGuard selected(db::areas().current_area());
    if (!ok_fiskal(Value(0.0), Value())) return;
    const bool czy_edycja = !suite::blokada(3);
    if (!db::_open_set("FISK_URZ|FISK_SLO", "SS")) return;
    struct Close {
        ~Close() { db::_close_set("FISK_URZ"); }
    } close;
    db::WorkArea& urz = *db::areas().find("fisk_urz");
    db::WorkArea& slo = *db::areas().find("fisk_slo");
    std::string jaka_druk;
    {
        // seek_kind moves the dictionary's cursor, which is put back at the end of this block. If
        // the dictionary has no fiscal printer, jaka_druk stays empty and the keys F7, F8 and F9
        // do nothing.
        db::KeepArea keep(&slo, db::KeepArea::kRecord);
        if (seek_kind(slo, "  1  1")) jaka_druk = _dfsymbol();
    }
    const Value old_set = term::k_set_zestaw(Value(35.0));
    db::areas().select_area(urz.number());
    urz.set_order(1);
    const std::string prefix = suite::branch_key();
    tk::TBrowsePtr b = tk::tbrowsedb(3, 2, 20, 77);
    b->col_sep = std::string(" ") + static_cast<char>(179) + " ";
    b->head_sep =
        std::string(1, static_cast<char>(196)) + static_cast<char>(194) + static_cast<char>(196);
    b->add_column(std::make_shared<tk::TBColumn>(
        "Opis ( nazwa )", block([&urz] { return db::field_value(urz, "opis"); })));
    // Drawing a row moves the dictionary to the kind of that row's device. After a drawing the
    // dictionary may thus stand on any of the visible kinds, and code that needs the kind under
    // the cursor has to seek it again, as printer_here does.
    b->add_column(std::make_shared<tk::TBColumn>(text::_p("Urza`dzenie  "), block([&urz, &slo] {
                                                     seek_kind(slo, db::field_text(urz, "kodslo"));
                                                     return Value(
                                                         gettext(db::field_text(slo, "kodslo")));
                                                 })));
    // Keeps the movements of the list within the records of this branch; without it the cursor
    // would run on into the devices of the next one.
    tk::hold_to_prefix(*b, prefix);
    // The device under the cursor is of a kind the dictionary marks as a fiscal printer.
    const auto printer_here = [&urz, &slo] {
        // The order of the tests matters: the seek places the dictionary on the right kind before
        // its field co is read, and at the end of the table neither is tried.
        return !urz.eof() && seek_kind(slo, db::field_text(urz, "kodslo")) &&
               db::field_text(slo, "co") == "D";
    };
    std::string help;
    if (czy_edycja) {
        help = "Ins-Dopisz,";
        if (jaka_druk == "DF301") help += "F7-Gl`os,F8-Kasetka,";
        if (!jaka_druk.empty()) help += "F9-Stopka,";
        help += "Del-Kasuj,F4/Enter-Ustawienia,Esc-Wyjs`cie,";
        if (jaka_druk == "FP600")
            help +=
                "Ctrl+F4-Modem kasowy (System 600/Alfa),Alt+F4-Zmiana hasl`a autoryzacji "
                "(System 600/Alfa),F2-Sekwencje steruja`ce modemu";
        help += ",F3-Jednostki miary dla kas ELZAB";
    } else {
        help = "F4/Enter-Ustawienia,";
        if (jaka_druk == "DF301") help += "F7-Gl`os,F8-Kasetka,";
        if (jaka_druk == "FP600")
            help += "Ctrl+F4-Modem kasowy (System 600/Alfa),F2-Sekwencje steruja`ce modemu,";
        help += ",F3-Jednostki miary dla kas ELZAB,Esc-Wyjs`cie";
    }
    tk::statline(help);
    {
        tk::WindowGuard window(
            tk::_rozwin(2, 0, 0, 22, 79, text::_p(" Zdefiniowane urza`dzenia "), Value(32.0)));
        tk::WindowGuard frame(tk::_rozwin(1, 2, 1, 21, 78, {}, Value(35.0)));
        tk::na_gore(prefix);
        b->refresh_all();
        for (;;) {
            const bool stable = tk::dbstabilize(*b);
            int key = 0;
            // An empty register acts as if Ins had been pressed, so the user is asked at once
            // about the first device. The list must be stable first, because the cursor moves
            // through the table while the rows are still being drawn.
            if (urz.eof() && stable && czy_edycja) {
                key = term::K_INS;
            } else {
                key = term::e_inkey(0);
                // When the list reports that it has to be drawn again, the key just read is
                // dropped, since it was meant for the old picture.
                if (tk::ifdelfresh(*b)) continue;
            }
            if (key == term::K_ESC || key == term::K_CTRL_W) break;
            if (tk::obs_obiekt(key, *b)) continue;
            if (key == term::K_INS && czy_edycja) {
                bool yes = true;
                if (urz.eof()) {
                    // A refusal leaves the register altogether. To go on with the loop would press
                    // Ins again on the empty list and repeat the question without end.
                    if (!tk::decyzja(true, Value("Czy dopisac` nowe urza`dzenie ?"), 0, 0,
                                     Value("Brak zdefiniowanych urza`dzen` fiskalnych !")))
                        break;
                } else if (memvar::num("p_query") > 1) {
                    // With p_query at 1 or less the editor opens without a question, as yes is
                    // already true.
                    yes = tk::decyzja(true, Value("Czy dopisac` nowe urza`dzenie ?"));
                }
                if (yes) {
                    // The list comes back on the record the editor left current: the device
                    // just added, or the one the cursor stood on.
                    f_edytuj(Value());
                    db::areas().select_area(urz.number());
                    tk::after(*b);
                }
            } else if (key == term::K_DEL && czy_edycja && !urz.eof()) {
                if (!tk::decyzja(false, Value("Czy skasowac` urza`dzenie ?"))) continue;
                db::areas().select_area(urz.number());
                // Belongs to this branch alone, so the semaphore is free again before the next key
                // is read. The record lock is tried only when the semaphore is held, and if either
                // is refused the device stays.
                db::SemaphoreHold semaphore(true);
                if (!semaphore || !db::_rec_lock()) continue;
                // Read before the deletion, because the cursor stands on another device by the
                // time the answer is used.
                const bool sys600 = k_sys600(db::field_value(urz, "kodslo"));
                urz.delete_record();
                urz.table().flush_record();
                db::_db_unlock(0);
                // The cursor goes on to the next device; after the last one of the branch it
                // stays on the one that is last now (the end of the table only when none is left).
                urz.skip(1);
                // The end of the table is tested first; only a real record has an enterprise and a
                // branch to compare. With the prefix of this branch gone, na_dol goes to the last
                // device that still has it.
                if (urz.eof() ||
                    db::field_text(urz, "przeds") + db::field_text(urz, "zaklad") != prefix)
                    tk::na_dol(prefix);
                if (sys600) save_konfig();
                b->refresh_all();
            } else if ((key == term::K_ENTER || key == term::K_F4) && !urz.eof()) {
                f_edytuj(Value(db::field_text(urz, "kodurz")));
                db::areas().select_area(urz.number());
                b->refresh_all();
            } else if (key == term::K_F9 && czy_edycja && !jaka_druk.empty() && printer_here()) {
                fis_stopka();
                // A called screen may leave another table selected, and calls such as _rec_lock
                // name no area but work on the current one. The register is therefore selected
                // again after each screen called from this loop.
                db::areas().select_area(urz.number());
                b->refresh_all();
            } else if (key == term::K_F7 && jaka_druk == "DF301" && printer_here()) {
                _dfglos();
                db::areas().select_area(urz.number());
            } else if (key == term::K_F8 && jaka_druk == "DF301" && printer_here()) {
                _dfobs_kasy();
                db::areas().select_area(urz.number());
            } else if (key == term::K_CTRL_F4 && !urz.eof() &&
                       k_sys600(db::field_value(urz, "kodslo"))) {
                edyt_modem(czy_edycja);
                db::areas().select_area(urz.number());
            } else if (key == term::K_ALT_F4 && czy_edycja && !urz.eof() &&
                       k_sys600(db::field_value(urz, "kodslo"))) {
                zmiana_autor();
                db::areas().select_area(urz.number());
            } else if (key == term::K_F2) {
                // Tied to no device, so it works on an empty register too, unlike the other
                // settings keys here.
                ed_mod_konf(czy_edycja);
                db::areas().select_area(urz.number());
            } else if (key == term::K_F3 && !urz.eof() &&
                       k_sys600(db::field_value(urz, "kodslo"))) {
                sys600jm(czy_edycja);
                db::areas().select_area(urz.number());
            } else if (key == term::K_LEFT) {
                b->left();
            } else if (key == term::K_RIGHT) {
                b->right();
            }
        }
    }
    // The loop ends by break alone, so the status line and the colours set by hand above are put
    // back whichever way the user leaves.
    tk::statline(-1);
    term::k_set_zestaw(old_set);
}

namespace {
const expr::Registrar reg_ufkonfig("_UFKONFIG", [](expr::Args&) {
    _ufkonfig();
    return Value();
});
// The expression's argument is an output: the delay is written back into it even when the result
// is false, and it is then the default of 3 seconds.
const expr::Registrar reg_daj_czaszwl("DAJ_CZASZWL", [](expr::Args& a) {
    int d = 3;
    const bool r = daj_czaszwl(d);
    a[0] = Value(static_cast<double>(d));
    return Value(r);
});
const expr::Registrar reg_pole_ok("POLE_OK", [](expr::Args& a) { return Value(pole_ok(a[0])); });
const expr::Registrar reg_ok_maxplu("OK_MAXPLU",
                                    [](expr::Args& a) { return Value(ok_maxplu(a[0].as_num())); });
const expr::Registrar reg_gettext("GETTEXT",
                                  [](expr::Args& a) { return Value(gettext(a[0].as_str())); });
}  // namespace

}  // namespace fiscal
