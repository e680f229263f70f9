// The settings screens of a Novitus register: F_ED_NVS for a register served by the resident
// link program (WAITNOVI.exe: seven communication methods, each with its own settings in a
// window of its own under the main one, checked before the screen is accepted) and F_ED_NVS1
// for one served directly (NOVIBEZP.exe: a serial link with an optional multiplexer). Both
// share the model (its PLU capacity and fiscal-name length shown, never stored), the
// description, the colon substitute (one setting of every Novitus register of the branch) and
// the warehouse, and one save. The register records which link program it uses in ret.
#include <memory>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/devices.h"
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
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace fiscal {

// Matches the whole model code after trimming, so a padded "frg2+ " gives 28 and 4000 and is not
// taken for "frg2". Both results are assigned on every path: a blank or unknown code gives 0 and
// 0, and a caller need not preset them.
void get_pl_nvs(const std::string& model, double& nazwa, double& plu) {
    // The capacities the driver gives per model: fiscal-name length and PLU count.
    static const struct {
        const char* code;
        double nazwa, plu;
    } kModels[] = {{"frg2", 28, 2000},
                   {"frg2+", 28, 4000},
                   {"fsta", 40, 8000},
                   {"syst", 40, 10000},
                   {"ps300", 40, 60000}};
    for (const auto& m : kModels)
        if (alltrim(model) == m.code) {
            nazwa = m.nazwa;
            plu = m.plu;
            return;
        }
    nazwa = 0;
    plu = 0;
}

// Gives the size of the method window and the number of settings in it. For method 4 wys is 6 and
// ilop1 is 7. When the method is refused both results keep their former values, so f_ed_nvs
// replaces its window only on true.
bool daj_wys_1(double komunik, int& wys, int& ilop1) {
    static const int kHeights[] = {2, 3, 4, 6, 3, 5, 3};
    // Each count equals the length of the same method's row in kOrder of f_ed_nvs; a setting added
    // there needs its count changed here, or the cursor would not reach it. The heights above must
    // likewise leave room for the rows that opisy1 labels.
    static const int kFields[] = {2, 4, 5, 7, 3, 5, 2};
    // The last test refuses fractions, since 2.5 would otherwise be cut to 2 and silently take the
    // second entry.
    if (komunik < 1 || komunik > 7 || komunik != static_cast<int>(komunik)) {
        tk::kom3(Value("Bl`e`dnie okres`lony sposo`b komunikacji z kasa` !"), 0, 0, 3);
        return false;
    }
    wys = kHeights[static_cast<int>(komunik) - 1];
    ilop1 = kFields[static_cast<int>(komunik) - 1];
    return true;
}

// Accepts exactly one character from the fixed list. An empty text, a space or a longer text is
// refused; the message appears only when lkomunikat is set, so the same test can be made silently.
bool ok_nvs2krop(const std::string& c2kropek, bool lkomunikat) {
    static const std::string kAllowed =
        std::string(",./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\\abcdefghijklmnopqrstuvwxyz") +
        "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD\x8C\x8F\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE";
    // The list is held in the bytes of the kLatin2 page, so the character is converted from the
    // page chosen by p_pol before it is looked up.
    const std::string c =
        text::_rt(c2kropek, text::daj_pol(static_cast<int>(memvar::num("p_pol", 2))),
                  text::daj_pol(text::kLatin2));
    // The length test must stay: find of an empty string succeeds at position 0, so an empty value
    // would pass the search alone.
    const bool ok = c.size() == 1 && kAllowed.find(c) != std::string::npos;
    if (!ok && lkomunikat) tk::kom3(Value("Niedozwolony znak !"), 0, 0, 3);
    return ok;
}

namespace {

// The position in this table plus one is the value of p_eprom, and kNvsNames lists the models in
// the same order. A model added to one table must be added at the same place in the other, and to
// get_pl_nvs for its capacities.
const char* const kNvsCodes[] = {"frg2", "frg2+", "fsta", "syst", "ps300"};
const char* const kNvsNames[] = {" Frigo II  ", " Frigo II+ ", " Fiesta    ", " System    ",
                                 " PS 3000   "};
// Entries are right-aligned to six characters because load pads the stored speed the same way
// before comparing. The position plus one is p_bps, so 2 means 57600.
const char* const kNvsSpeeds[] = {"115200", " 57600", " 38400", " 19200", "  9600",
                                  "  4800", "  2400", "  1200", "   600"};
// The order is the method number, 1 to 7, that save writes to szuflady. The same numbering drives
// daj_wys_1, opisy1 and kOrder, so reordering would change the meaning of records already stored.
const char* const kNvsMethods[] = {" Bezpos`rednie pol`a`czenie",
                                   " Multiplekser",
                                   " Multiplekser - Modemy",
                                   " Multiplekser - Modemy - Multiplekser",
                                   " Modemy",
                                   " Modemy - Multiplekser",
                                   " LAN"};

template <size_t N>
Value nvs_options(const char* const (&items)[N], int width = 0) {
    Array a;
    // With a width the text passes through text::_p before it is padded, so the width is that of
    // the converted text. Without one the entries are used as they are, which suits only lists
    // that carry no Polish letter marks.
    for (const char* s : items)
        a.push_back(Value(width > 0 ? padr(text::_p(s), static_cast<size_t>(width)) : s));
    return Value::array(std::move(a));
}

// The position in the list is the port number itself. Save writes it with a width of one digit, so
// nine entries are the limit of this form.
Value nvs_ports() {
    return texts({"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6", "COM 7", "COM 8", "COM 9"});
}

const std::string& nvs_key_help() {
    static const std::string kHelp = "F2-Lista," + tk::unichr(24) + tk::unichr(25) +
                                     "-Wybo`r opcji," + tk::unichr(26) + tk::unichr(27) +
                                     "SPACE-Zmiana wartos`ci pola,Ctrl_W/Esc-Wyjs`cie";
    return kHelp;
}

void nvs_say(int row, int col, const std::string& t) {
    term::devpos(row, col);
    term::devout(text::_p(t));
}

// The values of one Novitus register as both screens edit them.
struct Novitus {
    // These initial values are what a new register starts with. The fields the screens edit are of
    // type Value because the entry functions change them in place; choices count from 1, even
    // where the record counts from 0.
    Value copis{std::string(20, ' ')}, c2kropek{":"}, nMag{0.0}, p_eprom{1.0}, p_port{1.0};
    Value p_bps{2.0}, nnrplekser{1.0}, cnrkanal{"  "}, nKomunik{1.0}, cTel, nnumer{1.0};
    Value cnr_nad{" 1"}, adr_tcpip, nPort{5001.0}, lAutoryz{false};
    double nPLU = 0, nNazwa = 0;
    // What the direct program's screen keeps as it found it.
    double szuflady = 0, portszuf = 1;
    // The raw texts of numer and nr_nad, carried from load to save by the direct screen. The
    // resident screen edits the same two database fields through nnumer and cnr_nad instead.
    std::string numer = " 1", nr_nad = " 1";
    int stored_plekser = 0;
};

// A choice outside 1 to 5 falls back to the first model, so the index never leaves the table.
std::string model_code(const Value& p) {
    const int i = static_cast<int>(p.as_num());
    return i >= 1 && i <= 5 ? kNvsCodes[i - 1] : kNvsCodes[0];
}

// The two positions are passed in because the resident screen puts both figures on one row and the
// direct screen on two.
void show_capacity(int row_plu, int col_plu, int row_name, int col_name, const Novitus& v) {
    const std::string b = term::k_bold(Value(0.0), Value(38.0));
    term::devpos(row_plu, col_plu);
    term::devout(str(v.nPLU, 5), b);
    term::devpos(row_name, col_name);
    term::devout(str(v.nNazwa, 3), b);
}

// Loads the register (existing) or its new values; false when it is not there or held by
// another station (the semaphore, taken here, is then not held).
bool load(db::WorkArea& urz, const Value& ckodUrz, bool resident, Novitus& v,
          std::unique_ptr<db::SemaphoreHold>& semaphore) {
    // Blanks as wide as the database field set how much can be typed for a new register: f_ed_nvs
    // builds the telephone picture from the length of this text.
    v.cTel = Value(std::string(static_cast<size_t>(db::field_width(urz, "nrtel")), ' '));
    v.adr_tcpip = Value(std::string(static_cast<size_t>(db::field_width(urz, "naglowek")), ' '));
    // A code that is not a character value means a new register: the defaults stand, and nothing
    // is looked up or held. The capacities stay 0, which is why the screens show them at once only
    // for an existing register.
    if (!ckodUrz.is_char()) return true;
    if (!urz.seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
    semaphore = std::make_unique<db::SemaphoreHold>(true);
    if (!*semaphore) return false;
    const auto text = [&urz](const char* f) { return db::field_text(urz, f); };
    // One field holds two settings: the first character is the multiplexer counted from 0, the
    // next two its channel. "207" gives stored_plekser 2, choice 3 and channel "07". Padding to
    // three keeps the substr calls valid when the field is short or empty.
    const std::string mplekser = padr(text("mplekser"), 3);
    v.stored_plekser = static_cast<int>(val(mplekser.substr(0, 1)));
    int plekser = v.stored_plekser + 1;
    // Only the resident screen forces the choice into its list of four. The direct one leaves an
    // unlisted number alone, so that saving does not alter it unless the operator does.
    if (resident && (plekser < 1 || plekser > 4)) plekser = 1;
    v.nnrplekser = Value(static_cast<double>(plekser));
    v.cnrkanal = Value(mplekser.substr(1, 2));
    // "9600" becomes "  9600" and matches the fifth entry, so p_bps is 5. A speed that is not
    // listed leaves the default of 2.
    const std::string speed = padl(rtrim(text("szybkosct")), 6);
    for (size_t i = 0; i < std::size(kNvsSpeeds); ++i)
        if (speed == kNvsSpeeds[i]) v.p_bps = Value(static_cast<double>(i + 1));
    const std::string eprom = alltrim(text("eprom"));
    for (size_t i = 0; i < std::size(kNvsCodes) && !eprom.empty(); ++i)
        if (eprom == kNvsCodes[i]) v.p_eprom = Value(static_cast<double>(i + 1));
    // A blank or zero port becomes 1, the first entry of the port list.
    v.p_port = Value(std::max(1.0, val(text("port"))));
    v.copis = Value(padr(text("opis"), 20));
    v.c2kropek = Value(padr(text("rodz_wybie"), 1));
    v.nMag = Value(db::field_num(urz, "magazyn"));
    if (resident) {
        // In a record of the resident program szuflady holds the communication method. Anything
        // outside 1 to 7 becomes 1, so later code can use the method as a table index without a
        // further test.
        const double method = db::field_num(urz, "szuflady");
        v.nKomunik = Value(method >= 1 && method <= 7 ? method : 1.0);
        // The virtual multiplexer is stored from 0 and chosen from 1: a stored "1" is choice 2. A
        // number outside the list becomes choice 1.
        const int vir = static_cast<int>(val(text("numer"))) + 1;
        v.nnumer = Value(vir >= 1 && vir <= 4 ? vir * 1.0 : 1.0);
        v.cnr_nad = Value(padl(alltrim(text("nr_nad")), 2));
        v.cTel = Value(text("nrtel"));
        v.adr_tcpip = Value(text("naglowek"));
        v.nPort = Value(val(alltrim(text("stopka"))));
        v.lAutoryz = Value(alltrim(text("autoryz")) == "TAK");
    } else {
        v.szuflady = db::field_num(urz, "szuflady");
        v.numer = text("numer");
        v.nr_nad = text("nr_nad");
        v.portszuf = db::field_num(urz, "portszuf");
        if (v.portszuf == 0) v.portszuf = 1;
    }
    get_pl_nvs(model_code(v.p_eprom), v.nNazwa, v.nPLU);
    return true;
}

// The save of both screens: the record written under the whole table's lock (a new register
// with the branch's next code), then the colon substitute of every Novitus register of the
// branch.
bool save(db::WorkArea& urz, const Value& ckodUrz, bool resident, const Novitus& v) {
    // The table lock and the append take no area argument, so the area is selected before either
    // of them.
    db::areas().select_area(urz.number());
    db::FileLockHold table_lock;
    if (!table_lock) return false;
    std::string kodurz;
    if (!ckodUrz.is_char()) {
        urz.set_order(1);
        // The next code is worked out while the table is locked, so another station cannot take
        // the same one between this step and the append.
        kodurz = next_device_code();
        if (kodurz.empty() || !db::_appe_blan(false)) return false;  // the table lock stays
    } else {
        urz.set_order(1);
        // The record is looked up again by its code instead of relying on the position left from
        // load, and a register that is gone by now ends the save with false before anything is
        // written.
        if (!urz.seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        kodurz = db::field_text(urz, "kodurz");
    }
    const Value note = tk::kom4(Value("zapis danych..."));
    const auto put = [&urz](const char* f, const Value& value) { db::put_field(urz, f, value); };
    const int width_nr_nad = db::field_width(urz, "nr_nad");
    put("kodurz", Value(kodurz));
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("kodslo", Value("  2  8"));
    put("opis", v.copis);
    put("eprom", Value(model_code(v.p_eprom)));
    put("port", Value(str(v.p_port.as_num(), 1)));
    // The speed is stored without the list's padding and then right-aligned to the field's own
    // width. The index needs p_bps between 1 and 9.
    put("szybkosct", Value(padl(alltrim(kNvsSpeeds[static_cast<size_t>(v.p_bps.as_num()) - 1]),
                                db::field_width(urz, "szybkosct"))));
    int plekser = static_cast<int>(v.nnrplekser.as_num()) - 1;
    if (!resident && v.nnrplekser.as_num() == v.stored_plekser + 1) plekser = v.stored_plekser;
    // Puts together what load took apart: choice 3 with channel "07" is stored as "207". The
    // number has one digit, so the channel always begins at the second character.
    put("mplekser", Value(str(plekser, 1) + padr(v.cnrkanal.as_str(), 2)));
    if (resident) {
        put("szuflady", v.nKomunik);
        // Back to counting from 0: choice 2 is written as " 1".
        put("numer", Value(str(v.nnumer.as_num() - 1, 2)));
        put("nr_nad", Value(padl(alltrim(v.cnr_nad.as_str()), width_nr_nad)));
        put("nrtel", v.cTel);
        put("naglowek", Value(alltrim(v.adr_tcpip.as_str())));
        put("stopka", Value(alltrim(str(v.nPort.as_num(), 5))));
        put("autoryz", Value(v.lAutoryz.as_log(false) ? "TAK" : "NIE"));
        put("ret", Value(0.0));
    } else {
        // Here szuflady is not a communication method, so the value found at load goes back
        // untouched, as do portszuf and numer. A new register gets the defaults of Novitus.
        put("szuflady", Value(v.szuflady));
        put("portszuf", Value(v.portszuf));
        put("numer", Value(v.numer));
        put("nr_nad", Value(padl(alltrim(v.nr_nad), width_nr_nad)));
        put("ret", Value(1.0));
    }
    put("magazyn", v.nMag);
    urz.table().flush_record();
    {
        // The walk below changes both order and record; this guard brings back the saved
        // register's position when the block ends.
        db::KeepArea keep(&urz, db::KeepArea::kOrderRecord);
        urz.set_order(2);
        urz.seek(Value(suite::branch_key() + "  2  8"));
        // The index runs on into other groups, so the walk stops at the first record of another
        // kodslo, zaklad or przeds, or at the end of the table. The lock taken at the start also
        // covers these other registers.
        for (; !urz.eof() && db::field_text(urz, "kodslo") == "  2  8" &&
               db::field_text(urz, "zaklad") == suite::zaklad() &&
               db::field_text(urz, "przeds") == suite::przeds();
             urz.skip(1)) {
            // This is the one place where save writes the substitute. The register being saved
            // receives it here too, because its own record was given the same kodslo above and
            // flushed before the walk.
            db::put_field(urz, "rodz_wybie", v.c2kropek);
            urz.table().flush_record();
        }
    }
    tk::zwin(note);
    return true;
}

// One opening of a Novitus screen: FISK_URZ selected (the selection and its order given back
// at the end), the register's values, and for an existing register its semaphore, held until
// the screen returns.
struct Opening {
    db::WorkArea& urz;
    // Members are built in this order and destroyed in reverse, so the semaphore goes first, then
    // the order is given back, then the selection. The area reference must stay valid for the
    // whole life of the object.
    db::AreaGuard selected;
    db::KeepArea keep;
    std::unique_ptr<db::SemaphoreHold> semaphore;
    Novitus v;
    explicit Opening(db::WorkArea& w)
        : urz(w), selected(w.number()), keep(&w, db::KeepArea::kOrder) {
        db::areas().select_area(w.number());
    }
};

// The block keeps a reference, not a copy, so it tests what has just been typed. The value passed
// must outlive the entry; both screens pass a member of their Opening.
Value colon_check(Value& c2kropek) {
    return check_block([&c2kropek] { return ok_nvs2krop(c2kropek.as_str(), true); });
}

}  // namespace

// Draws the labels only; f_ed_nvs places the entry fields on the same rows, so both must be
// changed together. With wiersz 8 and il_opcji 6, method 4 uses rows 18 to 22. An invalid method
// draws nothing, and the result is true in every case.
bool opisy1(double komunik, int wiersz, int x, int il_opcji) {
    const int r = wiersz + il_opcji;
    const int m = static_cast<int>(komunik);
    if (m < 1 || m > 7 || m != komunik) return true;
    if (m <= 6) {
        nvs_say(r + 4, x + 2, "Port szeregowy:");
        nvs_say(r + 4, x + 26, "pre`dkos`c` transmisji:");
    }
    if (m >= 2 && m <= 4) {
        nvs_say(r + 5, x + 2, "Multiplekser:");
        nvs_say(r + 5, x + 29, "kanal` multipleksera:");
    }
    if (m == 3 || m == 4) nvs_say(r + 6, x + 2, "Numer telefonu:");
    if (m == 5 || m == 6) nvs_say(r + 5, x + 2, "Numer telefonu:");
    if (m == 4 || m == 6) {
        // Method 6 has no row for a first multiplexer, so its virtual one and the channel stand
        // one row higher than in method 4.
        nvs_say(r + (m == 4 ? 7 : 6), x + 2, "Multiplekser wirtualny:");
        nvs_say(r + (m == 4 ? 8 : 7), x + 2, "kanal` multipleksera:");
    }
    if (m == 7) {
        nvs_say(r + 4, x + 2, "Adres TCP/IP:");
        nvs_say(r + 5, x + 2, "Port:");
    }
    return true;
}

// Gives false when the table is not open, the register is absent or held elsewhere, the operator
// leaves with Esc, or the save fails. The Opening lives until the return, so an existing register
// stays held during the save as well.
bool f_ed_nvs(const Value& ckodUrz, const std::string& nazwa) {
    db::WorkArea* found = db::areas().find("fisk_urz");
    if (!found) return false;
    Opening e(*found);
    if (!load(e.urz, ckodUrz, true, e.v, e.semaphore)) return false;
    db::WorkArea& urz = e.urz;
    Novitus& v = e.v;
    // The warehouse row exists only with p_unik_plu. The method choice is therefore option 6 or 5,
    // and the method's own settings are numbered from the one after it.
    const int il_opcji = memvar::log("p_unik_plu") ? 6 : 5;
    int wys = 0, ilop1 = 0;
    daj_wys_1(v.nKomunik.as_num(), wys, ilop1);
    const int wiersz = 8, x = 12, R = wiersz + il_opcji;
    const Value old_set = term::k_set_zestaw(Value(38.0));
    int key = 0;
    {
        tk::WindowGuard window(tk::_rozwin(-2, wiersz - 2, x, wiersz + il_opcji + 2, 80 - x,
                                           "Parametry " + nazwa + " (program rezydentny)",
                                           Value(38.0)));
        tk::WindowGuard method(tk::_rozwin(-1, R + 3, x, R + 3 + wys, 80 - x, {}, Value(38.0)));
        nvs_say(wiersz, x + 2, "Opis (nazwa wl`asna) " + nazwa + ":");
        nvs_say(wiersz + 1, x + 2, "Kasa:");
        nvs_say(wiersz + 2, x + 2, "Liczba PLU:");
        nvs_say(wiersz + 2, x + 22, "Dl`ugos`c` nazwy fiskalnej:");
        nvs_say(wiersz + 3, x + 2, "Dokonywac` autoryzacji pol`a`czenia z kasa` ?:");
        nvs_say(wiersz + 4, x + 2, "Znak zaste`puja`cy dwukropek:");
        if (il_opcji == 6) nvs_say(wiersz + 5, x + 2, "Magazyn kasy:");
        nvs_say(wiersz + il_opcji, x + 2, "Sposo`b komunikacji z kasa`:");
        if (ckodUrz.is_char()) show_capacity(wiersz + 2, x + 15, wiersz + 2, x + 47, v);
        opisy1(v.nKomunik.as_num(), wiersz, x, il_opcji);
        tk::statline(nvs_key_help());
        // Choices 1 to 4 stand for the stored numbers 0 to 3, both for the first multiplexer and
        // for the virtual one.
        const Value multiplexers = texts({" Brak  ", " Falwi ", " Elzab ", " Aster "});
        const std::string tel_pict(static_cast<size_t>(v.cTel.as_str().size()), 'X');
        Value opcja(1.0), next;
        tk::pikedycja(true);
        // Each pass edits one option, then inc_opcje picks the next or reports that the operator
        // is leaving. Leaving with Esc ends the loop at once; any other way out must first pass
        // ok_par_nvs, otherwise editing goes on.
        for (;;) {
            const int n = static_cast<int>(opcja.as_num());
            const int m = static_cast<int>(v.nKomunik.as_num());
            if (n == 1) {
                tk::read_par(wiersz, x + 24 + static_cast<int>(nazwa.size()), v.copis,
                             Value(std::string(20, 'X')),
                             check_block([&] { return pole_ok(v.copis); }));
            } else if (n == 2) {
                tk::wybor_op(wiersz + 1, x + 8, v.p_eprom, nvs_options(kNvsNames));
                get_pl_nvs(model_code(v.p_eprom), v.nNazwa, v.nPLU);
                show_capacity(wiersz + 2, x + 15, wiersz + 2, x + 47, v);
            } else if (n == 3) {
                tk::wybor_op(wiersz + 3, x + 45, v.lAutoryz);
            } else if (n == 4) {
                // Only this one register is on the screen, but on saving the character typed here
                // goes to all Novitus registers of the branch.
                tk::read_par(wiersz + 4, x + 29, v.c2kropek, Value("X"), colon_check(v.c2kropek));
            } else if (n == 5 && il_opcji == 6) {
                // Without the warehouse row option 5 is the method choice, so the second condition
                // lets it fall through to the branch below.
                tk::read_par(wiersz + 5, x + 16, v.nMag, Value("999"), warehouse_check(v.nMag));
            } else if (n == il_opcji) {
                const double before = v.nKomunik.as_num();
                tk::wybor_op(wiersz + il_opcji + 1, x + 4, v.nKomunik,
                             nvs_options(kNvsMethods, 38));
                // The window is rebuilt only when the method really changes. The same call
                // refreshes ilop1, which inc_opcje needs further down to know the new last option.
                if (v.nKomunik.as_num() != before && daj_wys_1(v.nKomunik.as_num(), wys, ilop1)) {
                    method.reset(tk::_rozwin(-1, R + 3, x, R + 3 + wys, 80 - x, {}, Value(38.0)));
                    opisy1(v.nKomunik.as_num(), wiersz, x, il_opcji);
                    if (!tk::pikedycja()) tk::pikedycja(true);
                    // Names the first setting of the new method as the place to go on: option 7
                    // with the warehouse row, 6 without.
                    next = Value(static_cast<double>(il_opcji + 1));
                }
            } else {
                // The method's own settings, in the order of its table.
                static const std::vector<std::vector<int>> kOrder = {
                    {1, 2},    {1, 2, 3, 4},    {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7},
                    {1, 2, 5}, {1, 2, 5, 6, 7}, {8, 9}};
                const std::vector<int>& order = kOrder[static_cast<size_t>(m) - 1];
                // The branches above take all options up to il_opcji, so the subtraction cannot go
                // below zero. Example: method 5 with il_opcji 6 and option 9 gives index 2, whose
                // entry is 5, the telephone number. An index past the row gives 0 and edits
                // nothing.
                const size_t i = static_cast<size_t>(n - il_opcji - 1);
                switch (i < order.size() ? order[i] : 0) {
                    case 1:
                        tk::wybor_op(R + 4, x + 18, v.p_port, nvs_ports());
                        break;
                    case 2:
                        tk::wybor_op(R + 4, x + 47, v.p_bps, nvs_options(kNvsSpeeds));
                        break;
                    case 3:
                        tk::wybor_op(R + 5, x + 16, v.nnrplekser, multiplexers);
                        break;
                    case 4:
                        tk::read_par(R + 5, x + 50, v.cnrkanal, Value("99"));
                        break;
                    case 5:
                        // Methods 3 and 4 have a multiplexer row above the telephone, methods 5
                        // and 6 do not, hence the two rows.
                        tk::read_par(R + (m <= 4 ? 6 : 5), x + 18, v.cTel, Value(tel_pict));
                        break;
                    case 6:
                        tk::wybor_op(R + (m == 4 ? 7 : 6), x + 26, v.nnumer, multiplexers);
                        break;
                    case 7:
                        tk::read_par(R + (m == 4 ? 8 : 7), x + 23, v.cnr_nad, Value("99"));
                        break;
                    case 8:
                        tk::read_par(R + 4, x + 16, v.adr_tcpip, Value("@S30"));
                        break;
                    case 9:
                        tk::read_par(R + 5, x + 8, v.nPort, Value("99999"));
                        break;
                    default:
                        break;
                }
            }
            if (!tk::inc_opcje(opcja, il_opcji + ilop1, 3, &next)) continue;
            if (term::lastkey() == term::K_ESC) break;
            const double speed = val(kNvsSpeeds[static_cast<size_t>(v.p_bps.as_num()) - 1]);
            // The check gets values as they will be stored, not as chosen: both multiplexers
            // counted from 0, the speed as a number and the address trimmed.
            if (ok_par_nvs(v.nKomunik.as_num(), v.p_port.as_num(), speed, v.nnrplekser.as_num() - 1,
                           val(v.cnrkanal.as_str()), v.cTel.as_str(), v.nnumer.as_num() - 1,
                           val(v.cnr_nad.as_str()), alltrim(v.adr_tcpip.as_str()),
                           v.nPort.as_num()))
                break;
        }
        // The leaving key is read before the status line and the windows are taken down, and kept
        // outside the block because it decides afterwards between giving up and saving.
        key = term::lastkey();
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    e.keep.restore();
    if (key == term::K_ESC) return false;
    return save(urz, ckodUrz, true, v);
}

// Works as f_ed_nvs does, but with a fixed set of options in a single window, so no option depends
// on another. The record is saved with ret 1, and settings that only the resident screen edits are
// left alone.
bool f_ed_nvs1(const Value& ckodUrz, const std::string& nazwa) {
    db::WorkArea* found = db::areas().find("fisk_urz");
    if (!found) return false;
    Opening e(*found);
    if (!load(e.urz, ckodUrz, false, e.v, e.semaphore)) return false;
    db::WorkArea& urz = e.urz;
    Novitus& v = e.v;
    const bool unik = memvar::log("p_unik_plu");
    // The PLU count and name length take two rows but are not options, so the warehouse is option
    // 8 while standing on row wiersz + 9. Without p_unik_plu the last option is 7 and case 8 is
    // not reached.
    const int il_opcji = unik ? 8 : 7;
    const int wiersz = 10, x = 12;
    const Value old_set = term::k_set_zestaw(Value(38.0));
    int key = 0;
    {
        tk::WindowGuard window(tk::_rozwin(-2, wiersz - 2, x, wiersz + il_opcji + 2, 80 - x,
                                           "Parametry " + nazwa + " (komunikacja bezpos`rednia)",
                                           Value(38.0)));
        nvs_say(wiersz, x + 2, "Opis (nazwa wl`asna) " + nazwa + ":");
        nvs_say(wiersz + 1, x + 2, "Pre`dkos`c` transmisji portu szeregowego:");
        nvs_say(wiersz + 2, x + 2, "Port szeregowy:");
        nvs_say(wiersz + 3, x + 2, "Nazwa multipleksera:");
        nvs_say(wiersz + 4, x + 2, "Kanal` multipleksera:");
        nvs_say(wiersz + 5, x + 2, "Znak zaste`puja`cy dwukropek:");
        nvs_say(wiersz + 6, x + 2, "Kasa:");
        nvs_say(wiersz + 7, x + 2, "Liczba PLU:");
        nvs_say(wiersz + 8, x + 2, "Maksymalna dl`ugos`c` nazwy fiskalnej:");
        if (unik) nvs_say(wiersz + 9, x + 2, "Magazyn kasy:");
        if (ckodUrz.is_char()) show_capacity(wiersz + 7, x + 15, wiersz + 8, x + 39, v);
        tk::statline(nvs_key_help());
        int opcja = 1;
        tk::pikedycja(true);
        for (;;) {
            switch (opcja) {
                case 1:
                    tk::read_par(wiersz, x + 24 + static_cast<int>(nazwa.size()), v.copis,
                                 Value(std::string(20, 'X')),
                                 check_block([&] { return pole_ok(v.copis); }));
                    break;
                case 2:
                    tk::wybor_op(wiersz + 1, x + 41, v.p_bps, nvs_options(kNvsSpeeds));
                    break;
                case 3:
                    tk::wybor_op(wiersz + 2, x + 18, v.p_port, nvs_ports());
                    break;
                case 4:
                    // This list ends one entry earlier than the resident one. A stored number
                    // beyond it stays as it was unless another choice is made.
                    tk::wybor_op(wiersz + 3, x + 23, v.nnrplekser,
                                 texts({" Brak ", " Falwi ", " Elzab "}));
                    break;
                case 5:
                    tk::read_par(wiersz + 4, x + 23, v.cnrkanal, Value("99"));
                    break;
                case 6:
                    tk::read_par(wiersz + 5, x + 29, v.c2kropek, Value("X"),
                                 colon_check(v.c2kropek));
                    break;
                case 7:
                    tk::wybor_op(wiersz + 6, x + 8, v.p_eprom, nvs_options(kNvsNames));
                    get_pl_nvs(model_code(v.p_eprom), v.nNazwa, v.nPLU);
                    show_capacity(wiersz + 7, x + 15, wiersz + 8, x + 39, v);
                    break;
                case 8:
                    tk::read_par(wiersz + 9, x + 16, v.nMag, Value("999"), warehouse_check(v.nMag));
                    break;
            }
            // There is no joint check of the settings here: leaving ends the loop directly, and
            // only the checks attached to single fields apply.
            if (tk::inc_opcje(opcja, il_opcji, 3)) break;
        }
        key = term::lastkey();
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    e.keep.restore();
    if (key == term::K_ESC) return false;
    return save(urz, ckodUrz, false, v);
}

namespace {
// Registers the check under this name for expressions. The second argument decides whether a
// refusal is shown.
const expr::Registrar reg_ok_nvs2krop("OK_NVS2KROP", [](expr::Args& a) {
    return Value(ok_nvs2krop(a[0].as_str(), a[1].as_log(false)));
});
// The expression form hands the results back through its second and third arguments. It returns
// true for an unknown model too, so a caller has to recognise that case by the zeros.
const expr::Registrar reg_get_pl_nvs("GET_PL_NVS", [](expr::Args& a) {
    double nazwa = 0, plu = 0;
    get_pl_nvs(a[0].as_str(), nazwa, plu);
    a[1] = Value(nazwa);
    a[2] = Value(plu);
    return Value(true);
});
}  // namespace

}  // namespace fiscal
