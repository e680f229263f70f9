// The settings screen of one configured device (F_EDYTUJ): the kind settled from the record or
// chosen for a new device, the device handed to the screen of its family (the "DF301" printer,
// Posnet and Novitus registers) or edited here: the fiscal printer and the registers driven
// through link programs (PS2000, ENTRY01, SYSTEM 600/ALFA, SHARP A495, DATECS), each family
// with its own rows and fields, every working value written back on Ctrl+W. A new device takes
// the next code of the branch under the whole table's lock; an edited one is held by its
// semaphore from loading to the write.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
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
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {

// The list is built on the first call and lives to the end of the program, so the reference stays
// valid. The code is what the record keeps, so entries may change places freely. A code taken out
// makes edit_device open such a register on the first model and, on saving, store that one
// instead.
const std::vector<DeviceModel>& elzab_models() {
    static const std::vector<DeviceModel> kModels = {
        {"System 600", "SYS60"},
        {"Alfa", "ALFA"},
        {"Alfa Plus", "ALFA+"},
        {"Croatia Alfa", "CROAL"},
        {"Croatia Alfa Plus", "CROA+"},
        {"Alfa Super 767", "ALS76"},
        {"Alfa Super 1279", "ALS12"},
        {"Alfa Super 2047", "ALS20"},
        {"Alfa Super 4095", "ALS40"},
        {"Alfa Lux 1279", "ALL12"},
        {"Alfa Lux 2047", "ALL20"},
        {"Alfa Lux 4095", "ALL40"},
        {"Delta 9983", "DEL99"},
        {"Delta 20479", "DEL20"},
        {"Jota", "JOTA"},
        {"Alfa Super 2047 (II gen.)", "2ALS2"},
        {"Alfa Super 4095 (II gen.)", "2ALS4"},
        {"Alfa Extra 2047 (II gen.)", "2ALE2"},
        {"Alfa Extra 4095 (II gen.)", "2ALE4"},
        {"Delta 10239 (II gen.)", "2DE10"},
        {"Delta 20479 (II gen.)", "2DE20"},
        {"Delta Lux 10239 (II gen.)", "2DEL1"},
        {"Delta Lux 20479 (II gen.)", "2DEL2"},
        {"Jota 2047 (II gen.)", "2JOTA"},
        {"Mini", "2MINI"},
        {"Alfa Max", "2ALMA"},
        {"Alfa Eco", "2ALEC"},
        {"Delta Max", "2DEMA"},
        {"K10", "K10"},
        {"Elzab Online", "ONLIN"},
    };
    return kModels;
}

// A nil or numeric argument is answered false before str() is reached. The comparison is exact, so
// the blanks inside the six-character code count.
bool wd_ok_win(const Value& kodslo) {
    // The driver of this build runs the fiscal printer under the station's own system; the
    // register families go through their link programs. (A true answer sends every kind on a
    // "DF301" system to the printer's screen.)
    return kodslo.is_char() && kodslo.str() == "  1  1";
}

namespace {

// Tests the kind code alone, while ok_win in the family is set by the caller. The functions below
// therefore ask for both where the operating-system row matters.
bool printer_kind(const DeviceFamily& f) {
    return f.kodslo == "  1  1";
}
// Lets the k_... predicates, which take a Value, be asked about the plain string held in the
// family.
bool is(bool (*test)(const Value&), const DeviceFamily& f) {
    return test(Value(f.kodslo));
}

}  // namespace

// The count has to agree with device_field and device_labels: the editor walks positions 1 to this
// number and sizes its window by it. For SYSTEM 600/ALFA it is 8, or 9 with the warehouse field;
// for the printer with ok_win it is 7, 8 on an "FP600", and 9 when the warehouse is added too.
int device_positions(const DeviceFamily& f) {
    int n = 0;
    // This branch comes first because the printer kind would also match the next one. The extra
    // position for the printer version is counted only here, as device_field offers that field
    // only with ok_win.
    if (f.ok_win)
        n = 7 + (is(k_datecs, f) ? 2 : 0) + (f.fp600 ? 1 : 0);
    else if (printer_kind(f) || is(k_entry, f))
        n = 7;
    else if (is(k_ps2000, f) || is(k_sys600, f))
        n = 8;
    else if (is(k_datecs, f))
        n = 9;
    else
        n = 6;
    // The warehouse adds one position in whichever family; where it falls is decided in
    // device_field.
    return n + (f.unik ? 1 : 0);
}

// The tests run from the top and the first match wins, so a later one may rely on the earlier ones
// having failed. A position that no test claims gives none, which the editor passes over without
// drawing a field.
DeviceField device_field(int p, const DeviceFamily& f) {
    const bool printer = printer_kind(f), ps2000 = is(k_ps2000, f), entry = is(k_entry, f);
    const bool sys600 = is(k_sys600, f), sharp = is(k_sharp, f), datecs = is(k_datecs, f);
    const bool posnet = is(k_posnet, f);
    using F = DeviceField;
    if (p == 1) return F::opis;
    if (p == 2) return F::speed;
    if (p == 3) return F::port;
    if (p == 4) return F::numer;
    // SHARP and DATECS have no superior register number, so their position 5 falls through to the
    // multiplexer test below and their later fields move up by one.
    if (p == 5 && !sharp && !datecs) return printer ? F::szuflady : F::nr_nad;
    if (p == 6 && (printer || ps2000)) return printer ? F::portszuf : F::eprom;
    if (p == 8 && datecs) return F::datecs_type;
    // One test finds the position of two different fields, and the return tells them apart.
    // Position 7 of the printer with ok_win gives sysop; position 7 of a PS2000, 6 of a SYSTEM 600
    // and 5 of a SHARP, all without ok_win, give plekser.
    if ((p == 9 && f.ok_win && datecs) || (p == 7 && (ps2000 || (f.ok_win && !datecs))) ||
        (p == 6 && (sys600 || entry)) || (p == 5 && (sharp || datecs)))
        return f.ok_win && (!datecs || p == 9) ? F::sysop : F::plekser;
    // The channel follows directly after the multiplexer in each of these families: 7 then 8 for
    // PS2000, 6 then 7 for SYSTEM 600 and ENTRY01, 5 then 6 for SHARP and DATECS.
    if ((p == 8 && ps2000) || (p == 7 && (sys600 || entry)) || (p == 6 && (sharp || datecs)))
        return F::kanal;
    if ((p == 8 && sys600) || (p == 7 && datecs)) return datecs ? F::plu : F::elzab_model;
    // With the warehouse field on, it takes the position after the family's own fields. On an
    // "FP600" printer it takes 8 and pushes the printer version to 9; without it the version stays
    // at 8, as the else branch has it.
    if (f.unik) {
        if (printer && p == (f.ok_win ? 8 : 7)) return F::magazyn;
        if (posnet && p == 6) return F::magazyn;
        if (sharp && p == 7) return F::magazyn;
        if (entry && p == 8) return F::magazyn;
        if (p == 9 && f.fp600 && f.ok_win) return F::printer_version;
        if (p == 9 && (ps2000 || sys600)) return F::magazyn;
        if (p == 10 && datecs) return F::magazyn;
    } else if (p == 8 && f.fp600 && f.ok_win) {
        return F::printer_version;
    }
    return F::none;
}

std::vector<std::pair<int, std::string>> device_labels(const DeviceFamily& f,
                                                       const std::string& name) {
    // Rows count from 0 and positions from 1, so the label at row r belongs to the field at
    // position r + 1. A row moved here must be moved in device_field as well, or a label stands
    // beside another field.
    std::vector<std::pair<int, std::string>> rows = {
        {0, "Opis (nazwa wl`asna) " + name + ":"},
        {1, "Pre`dkos`c` transmisji portu szeregowego:"},
        {2, "Port szeregowy:"}};
    const auto add = [&rows](int r, const char* text) { rows.push_back({r, text}); };
    const bool sys600 = is(k_sys600, f), sharp = is(k_sharp, f), datecs = is(k_datecs, f);
    if (printer_kind(f)) {
        add(3, "Numer stanowiska:");
        add(4, "Liczba szuflad:");
        add(5, "Port szuflady:");
        if (f.ok_win) add(6, "System operacyjny:");
        if (f.unik) add(f.ok_win ? 7 : 6, "Magazyn drukarki:");
        // Row 7 or 8 here is position 8 or 9 in device_field, depending on whether the warehouse
        // row comes before it.
        if (f.ok_win && f.fp600) add(f.unik ? 8 : 7, "Wersja drukarki:");
    } else if (f.kodslo == "  2  7") {
        add(3, "Kasa:");
        add(4, "Liczba PLU:");
        if (f.unik) add(5, "Magazyn kasy:");
    } else {
        add(3, "Numer kasy w sieci kasowej:");
        if (sys600)
            add(4, "Czas oczekiwania dla portu:");
        else if (!sharp && !datecs)
            add(4, "Numer kasy nadrze`dnej w sieci:");
        if (is(k_ps2000, f)) {
            add(5, "Wersja EPROM'u:");
            add(6, "Numer multipleksera:");
            add(7, "Kanal` multipleksera:");
            if (f.unik) add(8, "Magazyn kasy:");
        } else if (is(k_entry, f) || sys600) {
            add(5, "Numer multipleksera:");
            add(6, "Kanal` multipleksera:");
            if (sys600) add(7, "Kasa:");
            if (f.unik) add(sys600 ? 8 : 7, "Magazyn kasy:");
        } else if (sharp || datecs) {
            add(4, "Numer multipleksera:");
            add(5, "Kanal` multipleksera:");
            if (datecs) {
                add(6, "Liczba PLU:");
                add(7, "Typ kasy:");
                add(8, "System operacyjny:");
            }
            if (f.unik) add(datecs ? 9 : 6, "Magazyn kasy:");
        }
    }
    return rows;
}

void sysop_field(int row, int col, Value& sysop) {
    // The first pass only draws the fields: a system not chosen (1) stays not chosen until
    // the operator comes into the field.
    const bool drawn_only = tk::pikedycja();
    // The stored value runs one ahead of the list position: 3 opens on the second system and 2 on
    // the first. A stored 1 would give 0, which is no position, so it is raised to 1 and looks the
    // same as a stored 2.
    Value s(std::max(1.0, sysop.as_num() - 1));
    tk::wybor_op(row, col, s, texts({" Windows 98/Me      ", " Windows NT/2000/XP/Vista/7 "}));
    if (!drawn_only) sysop = Value(s.as_num() + 1);
}

void warn_shared_port(db::WorkArea& urz, const std::string& own, const std::string& kodslo,
                      double port, const std::string& numer, const std::string& mplekser) {
    // Both sides of the comparison go through this test: the device being saved and each record
    // read. The first three characters of the code, "  2", mark the cash registers.
    const auto a_register = [](const std::string& k) {
        return left(k, 3) == "  2" && !k_novitus(Value(k));
    };
    if (!a_register(kodslo)) return;
    std::vector<std::string> others;
    {
        // The scan changes the order and moves through the table; the hold puts both back when
        // this block ends, before the message is shown.
        db::KeepArea keep(&urz, db::KeepArea::kOrderRecord);
        urz.set_order(1);
        const std::string branch = suite::branch_key();
        // The seek goes to the start of the branch in order 1, and the loop stops at the first
        // record whose przeds and zaklad differ, so records of other branches are not read
        // through.
        for (urz.seek(Value(branch), true); !urz.eof(); urz.skip(1)) {
            if (db::field_text(urz, "przeds") + db::field_text(urz, "zaklad") != branch) break;
            const std::string k = db::field_text(urz, "kodslo");
            // The register's own record is still in the table with its old settings, so without
            // this test it could be reported as its own rival. Codes are compared trimmed, because
            // own may come padded.
            if (!a_register(k) || alltrim(db::field_text(urz, "kodurz")) == alltrim(own)) continue;
            // For a Posnet register portszuf holds the kind of link, 2 being the LAN, and its
            // serial port then says nothing. For the printer the same column holds the drawer
            // port.
            if (k_posnet(Value(k)) && db::field_num(urz, "portszuf") == 2) continue;
            // The port is compared as a number and the other two as trimmed texts, so " 1" and "1
            // " count as the same register number. A blank port reads as 0 and matches none of the
            // ports 1 to 9.
            if (val(db::field_text(urz, "port")) != port ||
                alltrim(db::field_text(urz, "numer")) != alltrim(numer) ||
                alltrim(db::field_text(urz, "mplekser")) != alltrim(mplekser))
                continue;
            others.push_back(alltrim(db::field_text(urz, "opis")));
        }
    }
    if (others.empty()) return;
    Array lines{Value("Na porcie COM" + alltrim(str(port, 1)) + " z numerem " + alltrim(numer) +
                      " pracuje jux`:")};
    for (const std::string& o : others) lines.push_back(Value(o));
    lines.push_back(Value("Dane wysl`ane do tej kasy trafia` takx`e tam !"));
    tk::kom3(Value::array(std::move(lines)), 0, 0, 3);
}

namespace {

// The texts are right-aligned to six characters, the form to which the loader pads a stored speed
// before looking it up. A text of another width would never be found.
const char* const kDeviceSpeeds[] = {"115200", " 57600", " 38400", " 19200", "  9600",
                                     "  4800", "  2400", "  1200", "   600"};
// The fifth entry, "1.6", is what a new device starts with and what a stored version missing from
// this list falls back to.
const char* const kPs2000Eproms[] = {"1.7", "2.0", "2.1", "1.3", "1.6", "1.9", "2.3", "2.5"};
// The order of this list is part of the stored data: the record keeps the position less one, so
// "MIDI MP5XX " is stored as "2". An entry put in anywhere but at the end would change the type of
// registers already saved.
const char* const kDatecsTypes[] = {"MP5XX      ", "MALUCH     ", "MIDI MP5XX ",
                                    "MIDI_MALUCH", "MP54 MP5XX ", "MP54 MALUCH"};
// These codes and the names below run in parallel: the screen shows the name, and the code at the
// same position is written.
const char* const kPrinterVersions[] = {"FP600", "MER30"};
const char* const kPrinterVersionNames[] = {" ELZAB FP600 ", " MERA TE 3.0 "};

// The length is taken from the array type, so this works only on a true array and cannot disagree
// with the list.
template <size_t N>
Value list_of(const char* const (&items)[N]) {
    Array a;
    for (const char* s : items) a.push_back(Value(std::string(s)));
    return Value::array(std::move(a));
}

// The position (1-based) of text in the list, 0 when it is not there.
int position(const std::vector<std::string>& list, const std::string& text) {
    // The match is exact, blanks included, so callers trim or pad the text first.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == text) return static_cast<int>(i) + 1;
    return 0;
}

// The working values of one device, as the screen edits them.
struct Working {
    // These are the starting values of a new device. The speed, ports, eprom and wersja are list
    // positions counted from 1, numer, nr_nad, plekser and kanal are texts as typed, and the
    // blanks in a text set its width.
    Value opis{std::string(20, ' ')};
    Value bps{5.0}, port{1.0}, numer{" 1"}, nr_nad{" 1"}, szuflady{0.0}, portszuf{1.0};
    Value plekser{" "}, kanal{"  "}, eprom{5.0}, plu{0.0}, sysop{1.0}, wersja{1.0}, magazyn{0.0};
};

// The editor's own screen of one device; true when it was written.
bool edit_device(db::WorkArea& urz, const Value& ckodUrz, const std::string& kodslo,
                 const std::string& name, bool ok_win) {
    const bool adding = !ckodUrz.is_char();
    const Value kind(kodslo);
    DeviceFamily family{kodslo, ok_win, _dfsymbol() == "FP600", memvar::log("p_unik_plu")};
    const bool fp600 = family.fp600;
    const int il_opcji = device_positions(family);
    std::vector<std::string> eproms(std::begin(kPs2000Eproms), std::end(kPs2000Eproms));
    if (kodslo == "  2  3") eproms = {"3.1"};
    std::vector<std::string> models;
    if (k_sys600(kind)) {
        eproms.clear();
        // The codes and names are filled in the same order, so the one position in v.eprom picks
        // the name on the screen and the code for the record.
        for (const DeviceModel& m : elzab_models()) {
            eproms.push_back(m.code);
            models.push_back(m.name);
        }
    }
    const std::vector<std::string> versions(std::begin(kPrinterVersions),
                                            std::end(kPrinterVersions));
    const std::vector<std::string> speeds(std::begin(kDeviceSpeeds), std::end(kDeviceSpeeds));
    // These families fall back to the first entry when the stored one is unknown. For "  2  3" it
    // could not be otherwise, as its list has one entry and position 5 would lie outside it.
    const bool first_model = k_sys600(kind) || k_datecs(kind) || kodslo == "  2  3";

    Working v;
    if (k_sys600(kind)) v.nr_nad = Value("  1");
    if (k_sys600(kind) || kodslo == "  2  3") v.eprom = Value(1.0);
    std::unique_ptr<db::SemaphoreHold> semaphore;
    // An edited device is found first and its semaphore taken before any value is read, so that
    // what is shown cannot be overwritten by another editor holding the same semaphore. Failure of
    // either step leaves without opening the window.
    if (!adding) {
        if (!urz.seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        semaphore = std::make_unique<db::SemaphoreHold>(true);
        if (!*semaphore) return false;
        const auto text = [&urz](const char* f) { return db::field_text(urz, f); };
        v.opis = Value(padr(text("opis"), 20));
        // A stored "9600" becomes "  9600" and is found at position 5. An unknown or blank speed
        // gives 0 and opens on 5 as well, so saving then stores 9600.
        const int bps = position(speeds, padl(alltrim(text("szybkosct")), 6));
        v.bps = Value(bps == 0 ? 5.0 : bps);
        v.port = Value(std::max(1.0, val(text("port"))));
        v.numer = Value(stored_device_number(text("numer")));
        v.nr_nad = Value(k_sys600(kind) ? text("nr_nad") : right(text("nr_nad"), 2));
        v.szuflady = Value(db::field_num(urz, "szuflady"));
        v.portszuf = Value(db::field_num(urz, "portszuf"));
        // One column holds both parts: "212" is multiplexer "2" and channel "12". Padding to three
        // characters keeps both substr calls in range when the stored text is shorter.
        const std::string mplekser = padr(text("mplekser"), 3);
        v.plekser = Value(mplekser.substr(0, 1));
        v.kanal = Value(mplekser.substr(1, 2));
        const std::string eprom = alltrim(text("eprom"));
        int at = 0;
        // The DATECS type is stored from 0, so "0" becomes position 1, and a blank reads as 0 too.
        // In the other families a blank is taken as the first entry, while a text not in the list
        // gives 0 and goes to the fallback below.
        if (k_datecs(kind))
            at = static_cast<int>(val(eprom)) + 1;
        else
            at = eprom.empty() ? 1 : position(eproms, eprom);
        const int in_use =
            static_cast<int>(k_datecs(kind) ? std::size(kDatecsTypes) : eproms.size());
        if (at < 1 || at > in_use) at = first_model ? 1 : 5;
        v.eprom = Value(static_cast<double>(at));
        // The column may be absent from the table or not be numeric; it is then neither read here
        // nor written on saving, and the count stays 0.
        if (urz.field_index("maxplu") >= 0 && db::field_value(urz, "maxplu").is_num())
            v.plu = Value(db::field_num(urz, "maxplu"));
        if (ok_win) {
            const double so = db::field_num(urz, "sysop");
            v.sysop = Value(so >= 1 && so <= 3 ? so : 1.0);
            // On the printer the eprom column holds the printer version, so it is looked up in
            // another list than the v.eprom above. A text not found gives 0 and is raised to the
            // first version.
            if (fp600)
                v.wersja = Value(std::max(1, position(versions, alltrim(text("eprom")))) * 1.0);
        }
        v.magazyn = Value(db::field_num(urz, "magazyn"));
    }
    // A stored 0 means no drawer port, but the list starts at 1, so it opens on COM 1 and is
    // written back as 1.
    if (v.portszuf.as_num() == 0) v.portszuf = Value(1.0);

    const int wiersz = 10;
    // INT(40 - (45 + length) / 2): the half taken before the integer part, so that an odd
    // width leans left and the widest choice keeps inside the frame.
    const int x = static_cast<int>(40 - (45 + static_cast<double>(name.size())) / 2);
    const Value old_set = term::k_set_zestaw(Value(38.0));
    int key = 0;
    {
        tk::WindowGuard window(tk::_rozwin(-2, wiersz - 2, x, wiersz + il_opcji, 80 - x,
                                           "Parametry " + name, Value(38.0)));
        for (const auto& [row, label] : device_labels(family, name)) {
            term::devpos(wiersz + row, x + 2);
            term::devout(text::_p(label));
        }
        const Value ports = texts(
            {"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6", "COM 7", "COM 8", "COM 9"});
        Array eprom_list;
        for (const std::string& e : k_sys600(kind) ? models : eproms)
            eprom_list.push_back(Value(e));
        const Value eprom_texts = Value::array(std::move(eprom_list));
        tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r opcji," +
                     tk::unichr(26) + tk::unichr(27) +
                     "SPACE-Zmiana wartos`ci pola,Ctrl_W/Esc-Wyjs`cie");
        int opcja = 1;
        // Turns on the drawing pass: the loop goes once through the positions to show the fields
        // before the operator edits them.
        tk::pikedycja(true);
        for (;;) {
            const int row = wiersz + opcja - 1;
            using F = DeviceField;
            // The field is looked up anew on each turn, as inc_opcje changes opcja. Its true
            // result is the only way out of the loop, for saving and for Esc alike.
            switch (device_field(opcja, family)) {
                case F::opis:
                    // The column moves with the device name because the label on this row contains
                    // it: with a name of 10 characters the text starts at x + 34.
                    tk::read_par(row, x + 24 + static_cast<int>(name.size()), v.opis,
                                 Value(std::string(20, 'X')),
                                 check_block([&] { return pole_ok(v.opis); }));
                    break;
                case F::speed:
                    tk::wybor_op(row, x + 41, v.bps, list_of(kDeviceSpeeds));
                    break;
                case F::port:
                    tk::wybor_op(row, x + 18, v.port, ports);
                    break;
                case F::numer:
                    tk::read_par(row, x + (family.kodslo == "  1  1" ? 20 : 30), v.numer,
                                 Value("99"), check_block([&] { return pole_ok(v.numer); }));
                    break;
                case F::szuflady:
                    tk::read_par(row, x + 18, v.szuflady, count_picture("szuflady", 2),
                                 check_block([&] { return v.szuflady.as_num() >= 0; }));
                    break;
                case F::nr_nad:
                    tk::read_par(row, x + (k_sys600(kind) ? 30 : 33), v.nr_nad,
                                 Value(k_sys600(kind) ? "999" : "99"),
                                 check_block([&] { return val(v.nr_nad.as_str()) >= 0; }));
                    break;
                case F::portszuf:
                    tk::wybor_op(row, x + 17, v.portszuf, ports);
                    break;
                case F::eprom:
                    tk::wybor_op(row, x + 18, v.eprom, eprom_texts);
                    break;
                case F::datecs_type:
                    // The DATECS type shares v.eprom with the EPROM version and the ELZAB model;
                    // no family has two of them on its screen.
                    tk::wybor_op(row, x + 12, v.eprom, list_of(kDatecsTypes));
                    break;
                case F::sysop:
                    sysop_field(row, x + 23, v.sysop);
                    break;
                case F::plekser:
                    tk::read_par(row, x + 23, v.plekser, Value("9"));
                    break;
                case F::kanal:
                    tk::read_par(row, x + 23, v.kanal, Value("99"));
                    break;
                case F::plu:
                    tk::read_par(row, x + 23, v.plu, count_picture("maxplu", 15),
                                 check_block([&] { return ok_maxplu(v.plu.as_num()); }));
                    break;
                case F::elzab_model:
                    tk::wybor_op(row, x + 8, v.eprom, eprom_texts);
                    break;
                case F::magazyn:
                    tk::read_par(row, x + (family.kodslo == "  1  1" ? 20 : 16), v.magazyn,
                                 Value("999"), warehouse_check(v.magazyn));
                    break;
                case F::printer_version:
                    tk::wybor_op(row, x + 20, v.wersja, list_of(kPrinterVersionNames));
                    break;
                case F::none:
                    break;
            }
            if (tk::inc_opcje(opcja, il_opcji, 3)) break;
        }
        // Taken before anything else can read a key; the warning further down waits for one of its
        // own.
        key = term::lastkey();
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    // Leaving with Esc comes before the warning and before any lock on the table, so a cancelled
    // screen writes nothing and warns of nothing. The semaphore goes with its holder on return.
    if (key == term::K_ESC) return false;
    warn_shared_port(urz, adding ? std::string() : ckodUrz.str(), kodslo, v.port.as_num(),
                     v.numer.as_str(), padr(v.plekser.as_str(), 1) + padr(v.kanal.as_str(), 2));

    // The lock, append and record-lock calls below name no table and work on the selected area,
    // which the screen may have changed.
    db::areas().select_area(urz.number());
    std::unique_ptr<db::FileLockHold> table_lock;
    std::string kodurz;
    if (adding) {
        // The lock is held from reading the highest code until the new record is written and
        // flushed; otherwise two stations could read the same last code and both add it.
        table_lock = std::make_unique<db::FileLockHold>();
        if (!*table_lock) return false;
        urz.set_order(1);
        kodurz = next_device_code();
        if (kodurz.empty() || !db::_appe_blan()) return false;
    } else {
        // The record is sought again because the pickers and checks of the screen may have moved
        // the table. An edited device keeps the code it already has.
        if (!urz.seek(Value(suite::branch_key() + ckodUrz.str())) || !db::_rec_lock()) return false;
        kodurz = db::field_text(urz, "kodurz");
    }
    // Turns a position back into its text: 5 gives index 4, which is "  9600" among the speeds.
    // Positions below 1 and past the end give the first entry, so no index leaves the list.
    const auto at = [](const std::vector<std::string>& list, const Value& pos) {
        const size_t i = static_cast<size_t>(std::max(1.0, pos.as_num())) - 1;
        return i < list.size() ? list[i] : list.front();
    };
    const auto put = [&urz](const char* f, const Value& value) { db::put_field(urz, f, value); };
    put("kodurz", Value(kodurz));
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("kodslo", kind);
    // One character is enough, since the list of ports ends at COM 9.
    put("port", Value(str(v.port.as_num(), 1)));
    // The eprom column means something different in each family: a version text or model code
    // here, the type number for DATECS below, the printer version on an "FP600". In other cases it
    // is left as it was.
    if (k_ps2000(kind) || k_sys600(kind)) put("eprom", Value(at(eproms, v.eprom)));
    if (k_datecs(kind)) put("eprom", Value(alltrim(str(v.eprom.as_num() - 1, 10))));
    put("szybkosct", Value(padl(alltrim(at(speeds, v.bps)), db::field_width(urz, "szybkosct"))));
    put("numer", Value(padl(alltrim(v.numer.as_str()), 2)));
    put("nr_nad", Value(padl(alltrim(v.nr_nad.as_str()), db::field_width(urz, "nr_nad"))));
    put("opis", v.opis);
    put("szuflady", Value(v.szuflady.as_num()));
    put("portszuf", Value(v.portszuf.as_num()));
    // Both parts are padded, so the channel begins at the second character even when the
    // multiplexer is blank; the loader splits the text at that place.
    put("mplekser", Value(padr(v.plekser.as_str(), 1) + padr(v.kanal.as_str(), 2)));
    if (urz.field_index("maxplu") >= 0 && db::field_value(urz, "maxplu").is_num())
        put("maxplu", Value(v.plu.as_num()));
    if (ok_win) {
        put("sysop", Value(v.sysop.as_num()));
        if (fp600) put("eprom", Value(at(versions, v.wersja)));
    }
    put("magazyn", Value(v.magazyn.as_num()));
    // The record is flushed while the locks are still held, so the next station to get them finds
    // it complete. The semaphore is let go last.
    urz.table().flush_record();
    db::_db_unlock(0);
    table_lock.reset();
    semaphore.reset();
    // The link configuration file is made from the table, so it is rewritten only after the new
    // settings are in it and the locks are released.
    if (k_sys600(kind)) save_konfig();
    return true;
}

}  // namespace

namespace {

// The highest device code of the branch that a table keyed by branch and device code still
// holds rows for (the price list last sent to a device, its closed shifts); 0 when it holds
// none or cannot be opened. The table is opened for the look when it is not open.
double last_code_held(const char* table, const std::string& prefix) {
    // The caller's selected area comes back on every return, including the early one when the
    // table cannot be opened.
    db::AreaGuard selected(db::areas().current_area());
    const std::string alias = lower_ascii(table);
    const bool was_open = db::_test_open(alias);
    if (!was_open && !db::_open_set(table, "S")) return 0;
    double last = 0;
    if (db::WorkArea* w = db::areas().find(alias)) {
        // This hold ends with the if block, before the table may be closed below, so it puts the
        // order and record back while the area still exists.
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        w->set_order(1);
        db::areas().select_area(w->number());
        tk::na_dol(prefix);
        if (!w->eof()) last = val(db::field_text(*w, "kodurz"));
    }
    // A table that was already open belongs to another part of the program and stays open.
    if (!was_open) db::_close_only(alias);
    return last;
}

}  // namespace

std::string stored_device_number(const std::string& numer) {
    return padl(alltrim(numer), 2);
}

std::string next_device_code() {
    const int urz_area = db::areas().current_area();
    tk::na_dol(suite::branch_key());
    // Taken without a test: the caller must have FISK_URZ open and selected, and na_dol above
    // moves in that selected area.
    db::WorkArea& urz = *db::areas().find("fisk_urz");
    double last = urz.eof() ? 0 : val(db::field_text(urz, "kodurz"));
    // A deleted device leaves its sent price list and its closed shifts under its code: a new
    // device never takes such a code, or it would be taken for already holding those goods
    // (and sent only their changes) and would go on with the old device's shift numbers.
    last = std::max({last, last_code_held("FISK_CEN", suite::zaklad() + " "),
                     last_code_held("FISK_ZM", suite::zaklad())});
    // The look into the other tables has changed areas; the caller appends its record next and
    // needs FISK_URZ selected.
    db::areas().select_area(urz_area);
    if (last + 1 > 999) return {};
    return str(last + 1, 3);
}

bool f_edytuj(const Value& ckodUrz) {
    db::WorkArea* urz = db::areas().find("fisk_urz");
    if (!urz) return false;
    db::AreaGuard selected(urz->number());
    db::KeepArea keep(urz, db::KeepArea::kOrder);
    urz->set_order(1);
    // Noted before the kind picker runs, since that may leave FISK_SLO open. Only a table found
    // closed here is closed again at the end.
    const bool zamkniete = !db::_test_open("FISK_SLO");
    std::string kodslo;
    if (ckodUrz.is_char()) {
        if (!urz->seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        kodslo = db::field_text(*urz, "kodslo");
    } else {
        kodslo = obs_fisk(Value(), Value());
        if (alltrim(kodslo).empty()) return false;
    }
    if (zamkniete && !db::_open_set("FISK_SLO", "S")) return false;
    db::WorkArea* slo = db::areas().find("fisk_slo");
    if (!slo) return false;
    // The kind must still exist in FISK_SLO; an unknown one ends the editing. The name is read
    // before the table is closed, because it comes from the record found.
    const bool found = seek_kind(*slo, kodslo);
    const std::string name = found ? alltrim(gettext(db::field_text(*slo, "kodslo"))) : "";
    if (zamkniete) db::_close_set("FISK_SLO");
    if (!found) return false;
    db::areas().select_area(urz->number());
    const bool ok_win = wd_ok_win(Value(kodslo));
    // The printer's own screen is tested first, then the register families; what none of them
    // takes goes to edit_device at the end, the only path that can return true.
    if (ok_win && _dfsymbol() == "DF301") {
        f_edytuj_p(ckodUrz, kodslo);
        return false;
    }
    if (!ok_win && k_posnet(Value(kodslo))) {
        f_ed_pos_1(ckodUrz, name);
        return false;
    }
    if (!ok_win && k_novitus(Value(kodslo))) {
        // The register on which the list stands (the edited one, or the one under the cursor
        // for a new device) proposes its own link program.
        const bool resident = urz->eof() || db::field_num(*urz, "ret") == 0;
        const auto line = [](const char* text) { return Value(padr(text::_p(text), 60)); };
        const Value lines = Value::array(
            {line("  Komunikacja z kasami NOVITUS mox`e odbywac` sie`"), line("na 2 sposoby:"),
             line("  - poprzez program: NOVIBEZP.exe (wywol`anie bezpos`rednie)"),
             line("  - poprzez program: WAITNOVI.exe (przez program rezydentny)")});
        if (tk::decyzja(resident, Value("Chcesz wybrac` komunikacje` przez program rezydentny ?"),
                        0, 0, lines))
            f_ed_nvs(ckodUrz, name);
        else
            f_ed_nvs1(ckodUrz, name);
        return false;
    }
    return edit_device(*urz, ckodUrz, kodslo, name, ok_win);
}

namespace {
// Makes the function callable by this name in expressions; the registration runs when the program
// starts, and the first argument, possibly nil, is passed on as it is.
const expr::Registrar reg_f_edytuj("F_EDYTUJ", [](expr::Args& a) { return Value(f_edytuj(a[0])); });
const expr::Registrar reg_wd_ok_win("WD_OK_WIN",
                                    [](expr::Args& a) { return Value(wd_ok_win(a[0])); });
}  // namespace

}  // namespace fiscal
