// The settings screen of a Posnet register (F_ED_POS_1): its model, description, PLU count, the
// character rules of its fiscal names (shared by the branch's Posnet registers), warehouse,
// name lengths, link timeout and link (a serial port and speed, or a LAN address and port).
// The first three models (Perfekt, Ecr) have fixed name lengths and a serial link only, so
// their form is three fields shorter; a change of model group lays the form out again. The
// checks of the LAN address and port (SPR_IP, SPR_PORT) are here too.
#include <memory>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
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

// The order matters: the editor holds a model as its position counted from 1, and first_three
// takes positions 1 to 3 as the group with the short form. A new model of the later group must go
// after them. The code, not the position, is what is stored in eprom.
const std::vector<DeviceModel>& posnet_models() {
    static const std::vector<DeviceModel> kModels = {
        {"Perfekt", "prfkt"},
        {"Ecr (I generacja)", "ecr_1"},
        {"Ecr (II generacja)", "ecr"},
        {"Combo", "combo"},
        {"Neo", "neo"},
        {"Neo EJ", "neoej"},
        {"Neo XL EJ", "neoxl"},
        {"Bingo HS 3.02", "binhs"},
        {"Bingo HS EJ", "binhe"},
        {"Bingo XL", "binxl"},
        {"Mobile HS", "mobhs"},
        {"Revo", "revox"},
    };
    return kModels;
}

namespace {

// A text in which every character is one of allowed, else the message naming the first other.
bool only_chars(const std::string& text, const std::string& allowed, const char* message) {
    // An empty text passes, as the loop has nothing to refuse. The return at the first wrong
    // character keeps it to one message.
    for (char c : text) {
        if (allowed.find(c) != std::string::npos) continue;
        tk::kom3(Value(std::string(message) + "\"" + c + "\"!"));
        return false;
    }
    return true;
}

}  // namespace

// The space is allowed because the edited value is padded to 15 characters.
bool spr_ip(const std::string& ip) {
    return only_chars(ip, "0123456789. ", "Numer IP zawiera niepoprawny znak: ");
}

bool spr_port(const std::string& port) {
    return only_chars(port, "0123456789 ", "Numer portu zawiera niepoprawny znak: ");
}

namespace {

// Each text is padded to six characters, the width to which a stored speed is brought before the
// comparison. The choice field holds the position counted from 1, so its starting value 2 means
// 57600.
const char* const kPosnetSpeeds[] = {"115200", " 57600", " 38400", " 19200",
                                     "  9600", "  4800", "  2400", "  1200"};

bool first_three(double model) {
    return model <= 3;
}

// The rows and fields of the screen for the register's model group and link.
struct Layout {
    int w = 0;  // 1 with the warehouse field
    // The first row below the optional warehouse field: 13 without it, 14 with it. The rows of the
    // lengths, timeout and link are counted from here.
    int r() const { return 13 + w; }
};

void show_number(int row, int col, double v, int width) {
    term::devpos(row, col);
    term::devout(str(v, width), term::k_bold(Value(0.0), Value(38.0)));
}

void link_labels(const Layout& l, double komunikacja) {
    // Both rows are blanked first, because the new label can be shorter than the old one and the
    // value of the other link would stay beside it.
    for (int row : {l.r() + 6, l.r() + 7}) {
        term::devpos(row, 14);
        term::devout(std::string(50, ' '));
    }
    term::devpos(l.r() + 6, 14);
    // Only 2 means LAN; any other value gets the serial labels.
    term::devout(
        text::_p(komunikacja == 2 ? "IP kasy:" : "Pre`dkos`c` transmisji portu szeregowego:"));
    term::devpos(l.r() + 7, 14);
    term::devout(text::_p(komunikacja == 2 ? "Port komunikacji przez LAN:" : "Port szeregowy:"));
}

// This only draws. The caller must set maxnazwa, maxnazop and komunikacja to the same values, or
// the screen and the saved record would differ.
void fixed_lengths(const Layout& l) {
    show_number(l.r(), 29, 15, 3);
    show_number(l.r() + 1, 40, 15, 3);
    term::devpos(l.r() + 3, 27);
    term::devout(" COM ", term::k_bold(Value(0.0), Value(38.0)));
}

}  // namespace

// The work goes in three stages: load the record into variables, edit them in a loop over numbered
// options, then lock the table and write. Until the last stage FISK_URZ is not written, so leaving
// with Esc changes nothing there. False comes back for a closed table, a missing record, a refused
// hold or lock, a failed append or Esc.
bool f_ed_pos_1(const Value& ckodUrz, const std::string& nazwa) {
    db::WorkArea* found = db::areas().find("fisk_urz");
    if (!found) return false;
    db::WorkArea& urz = *found;
    db::AreaGuard selected(urz.number());
    db::areas().select_area(urz.number());
    const std::vector<DeviceModel>& models = posnet_models();
    // A code that is not text means a new register.
    const bool adding = !ckodUrz.is_char();
    Layout l;
    l.w = memvar::log("p_unik_plu") ? 1 : 0;
    // The count for the later models; the first three have 3 fewer, and the code below adjusts it
    // at each change of group.
    int il_opcji = 11 + l.w;
    // These are the values a new register starts with: the first model, 57600 and COM 1. An
    // existing one overwrites them from its record.
    Value copis(std::string(20, ' ')), p_eprom(1.0), lPLU(0.0), nPOSZnaki(2.0), dwukropek(":");
    Value nMag(0.0), maxnazwa(15.0), maxnazop(15.0), timeout(5000.0), komunikacja(1.0);
    Value p_bps(2.0), p_port(1.0), ip(std::string(15, ' ')), lan_port(std::string(5, ' '));
    std::string cnumer = " 1", cnr_nad = " 1", mplekser;
    // Declared outside the branch so that the hold lasts through editing and saving. It stays
    // empty for a new register, which has no record yet.
    std::unique_ptr<db::SemaphoreHold> semaphore;
    if (!adding) {
        if (!urz.seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        semaphore = std::make_unique<db::SemaphoreHold>(true);
        if (!*semaphore) return false;
        const auto text = [&urz](const char* f) { return db::field_text(urz, f); };
        const auto num = [&urz](const char* f) { return Value(db::field_num(urz, f)); };
        cnumer = text("numer");
        mplekser = text("mplekser");
        cnr_nad = text("nr_nad");
        copis = Value(padr(text("opis"), 20));
        // A stored "9600" becomes "  9600" and matches the fifth entry, so p_bps is 5. With no
        // match the starting value stays.
        const std::string speed = padl(rtrim(text("szybkosct")), 6);
        for (size_t i = 0; i < std::size(kPosnetSpeeds); ++i)
            if (speed == kPosnetSpeeds[i]) {
                p_bps = Value(static_cast<double>(i + 1));
                break;
            }
        const std::string eprom = alltrim(text("eprom"));
        // An empty or unknown code leaves the first model chosen.
        for (size_t i = 0; i < models.size() && !eprom.empty(); ++i)
            if (eprom == models[i].code) {
                p_eprom = Value(static_cast<double>(i + 1));
                break;
            }
        // An empty or zero port becomes 1, since the list of ports is counted from 1.
        p_port = Value(std::max(1.0, val(text("port"))));
        nMag = num("magazyn");
        komunikacja = num("portszuf");
        // The address is kept in naglowek and the LAN port in stopka. They are padded to the
        // widths of their edit fields.
        ip = Value(padr(alltrim(text("naglowek")), 15));
        lan_port = Value(padr(alltrim(text("stopka")), 5));
        maxnazwa = num("maxnazwa");
        maxnazop = num("maxnazopak");
        timeout = num("timeout");
    }
    // A record with a shorter timeout is raised to the least value the field accepts.
    if (timeout.as_num() < 1000) timeout = Value(1000.0);
    if (!adding) {
        double znaki = 0, plu = 0;
        std::string colon;
        // The character rules and the PLU count are read by model code through get_pl_pos, which
        // has its own defaults for a model it does not find.
        get_pl_pos(znaki, colon, plu, models[static_cast<size_t>(p_eprom.as_num()) - 1].code);
        nPOSZnaki = Value(znaki == 0 ? 2.0 : znaki);
        dwukropek = Value(padr(colon, 1));
        lPLU = Value(plu);
    }

    // The colour set is changed for the whole screen and put back by hand after the block, so no
    // return may be added in between.
    const Value old_set = term::k_set_zestaw(Value(38.0));
    int key = 0;
    {
        // Both window guards live in this block, so the windows are gone before the old colours
        // return and the saving starts.
        tk::WindowGuard window(
            tk::_rozwin(-2, 6, 12, 17 + l.w, 68, "Parametry " + nazwa, Value(38.0)));
        tk::WindowGuard link(tk::_rozwin(-1, 18 + l.w, 12, 21 + l.w, 68, {}, Value(38.0)));
        const auto label = [](int row, const std::string& t) {
            term::devpos(row, 14);
            term::devout(text::_p(t));
        };
        label(8, "Opis (nazwa wl`asna) " + nazwa + ":");
        label(9, "Kasa:");
        label(10, "Liczba PLU:");
        label(11, "Dozwolone znaki w nazwach fisk. zgodne z:");
        label(12, "Znak zaste`puja`cy ':' w nazwach:");
        if (l.w) label(13, "Magazyn kasy:");
        label(l.r(), "Dl`ugos`c` nazwy:");
        label(l.r() + 1, "Dl`ugos`c` nazwy opakowania:");
        label(l.r() + 2, "Timeout [ms]:");
        label(l.r() + 3, "Komunikacja:");
        // The first three models show 15 for both lengths whatever the record holds.
        if (first_three(p_eprom.as_num())) {
            maxnazwa = Value(15.0);
            maxnazop = Value(15.0);
        }
        show_number(l.r(), 29, maxnazwa.as_num(), 3);
        show_number(l.r() + 1, 40, maxnazop.as_num(), 3);
        show_number(l.r() + 2, 28, timeout.as_num(), 5);
        // A stored LAN link is turned into a serial one here, and the option count drops to 8, or
        // 9 with the warehouse.
        if (first_three(p_eprom.as_num())) {
            komunikacja = Value(1.0);
            fixed_lengths(l);
            il_opcji -= 3;
        }
        link_labels(l, komunikacja.as_num());
        Array names;
        // The longest name, "Ecr (II generacja)", has 18 characters; padding to that width lets
        // each choice cover the one shown before.
        for (const DeviceModel& m : models) names.push_back(Value(padr(m.name, 18)));
        const Value model_texts = Value::array(std::move(names));
        Array speeds;
        for (const char* s : kPosnetSpeeds) speeds.push_back(Value(std::string(s)));
        const Value speed_texts = Value::array(std::move(speeds));
        const Value ports = texts(
            {"COM 1", "COM 2", "COM 3", "COM 4", "COM 5", "COM 6", "COM 7", "COM 8", "COM 9"});
        tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r opcji," +
                     tk::unichr(26) + tk::unichr(27) +
                     "SPACE-Zmiana wartos`ci pola,Ctrl_W/Esc-Wyjs`cie");
        // opcja is the current option. new_opcja is set when a choice must send the user to a
        // given option, and is handed to inc_opcje.
        Value opcja(1.0), new_opcja;
        tk::pikedycja(true);
        for (;;) {
            const int n = static_cast<int>(opcja.as_num());
            const bool short_form = first_three(p_eprom.as_num());
            // The field's meaning: the later models' numbering, the first three's shifted.
            int f = n;
            // The short form leaves out the lengths and the timeout. Without the warehouse its
            // options 7 and 8 become 10 and 11, the speed and the port, so one set of branches
            // serves both forms.
            if (n > 5 + l.w && short_form) f = n + 3;
            // The two link fields lie in the lower window, past the borders between the windows.
            // Without the warehouse, field 9 of the long form is on row 16 and field 10 on row 19.
            const int row = f <= 9 + l.w ? 7 + n : 9 + f;
            if (n == 1) {
                // The column follows the label: it starts at 14 and takes 21 characters plus
                // nazwa, and one space is left before the field.
                tk::read_par(8, 36 + static_cast<int>(nazwa.size()), copis,
                             Value(std::string(20, 'X')),
                             check_block([&] { return pole_ok(copis); }));
            } else if (n == 2) {
                // The old model and link are kept to tell afterwards whether the group or the link
                // has changed.
                const double old_kom = komunikacja.as_num(), oldpeprom = p_eprom.as_num();
                tk::wybor_op(9, 20, p_eprom, model_texts);
                // A change within a group, such as Neo to Combo, leaves the form as it is.
                if (!tk::pikedycja() && first_three(oldpeprom) != first_three(p_eprom.as_num())) {
                    tk::pikedycja(true);
                    if (first_three(oldpeprom)) {
                        // The lengths stay at 15 but can now be edited.
                        il_opcji += 3;
                    } else {
                        // Entering the short form resets the values its user can no longer reach,
                        // so they are saved as the screen shows them.
                        komunikacja = Value(1.0);
                        maxnazwa = Value(15.0);
                        maxnazop = Value(15.0);
                        fixed_lengths(l);
                        il_opcji -= 3;
                    }
                    new_opcja = Value(static_cast<double>(n + 1));
                    if (komunikacja.as_num() != old_kom) link_labels(l, komunikacja.as_num());
                }
            } else if (n == 3) {
                tk::read_par(10, 27, lPLU, count_picture("maxplu", 15),
                             check_block([&] { return ok_maxplu(lPLU.as_num()); }));
            } else if (n == 4) {
                tk::wybor_op(11, 56, nPOSZnaki, texts({" ECR/Bingo ", " Wszystkie "}));
            } else if (n == 5) {
                tk::read_par(12, 46, dwukropek, Value("X"), check_block([&] {
                                 // The check reads the character rule when it runs, so it follows
                                 // the choice made in the field above.
                                 return ok_dwukropek(dwukropek.as_str(), nPOSZnaki.as_num(), true);
                             }));
            } else if (n == 6 && l.w) {
                tk::read_par(13, 28, nMag, Value("999"), warehouse_check(nMag));
            } else if (f == 6 + l.w) {
                tk::read_par(row, 29, maxnazwa, Value("999"),
                             check_block([&] { return maxnazwa.as_num() >= 0; }));
            } else if (f == 7 + l.w) {
                tk::read_par(row, 40, maxnazop, Value("999"),
                             check_block([&] { return maxnazop.as_num() >= 0; }));
            } else if (f == 8 + l.w) {
                tk::read_par(row, 28, timeout, Value("99999"),
                             check_block([&] { return timeout.as_num() >= 1000; }));
            } else if (f == 9 + l.w) {
                // The first three models keep COM, so there is nothing to choose.
                if (!short_form) {
                    const double old_kom = komunikacja.as_num();
                    tk::wybor_op(row, 27, komunikacja, texts({" COM ", " LAN "}));
                    // A new link changes the meaning of the two rows below, so they are relabelled
                    // and the user is sent to the first of them.
                    if (!tk::pikedycja() && komunikacja.as_num() != old_kom) {
                        tk::pikedycja(true);
                        link_labels(l, komunikacja.as_num());
                        new_opcja = Value(static_cast<double>(n + 1));
                    }
                }
            } else if (f == 10 + l.w) {
                // The same row holds the speed for COM and the address for LAN; the next option
                // shares its row between the two ports in the same way.
                if (komunikacja.as_num() == 1)
                    tk::wybor_op(row, 53, p_bps, speed_texts);
                else if (komunikacja.as_num() == 2)
                    tk::read_par(row, 23, ip, Value(std::string(15, 'X')),
                                 check_block([&] { return spr_ip(ip.as_str()); }));
            } else if (f == 11 + l.w) {
                if (komunikacja.as_num() == 1)
                    tk::wybor_op(row, 30, p_port, ports);
                else if (komunikacja.as_num() == 2)
                    tk::read_par(row, 42, lan_port, Value("XXXXX"),
                                 check_block([&] { return spr_port(lan_port.as_str()); }));
            }
            if (tk::inc_opcje(opcja, il_opcji, 3, &new_opcja)) break;
        }
        // The key that ended the loop is taken at once, before later screen work; it decides below
        // between saving and giving up.
        key = term::lastkey();
        tk::statline(-1);
    }
    term::k_set_zestaw(old_set);
    if (key == term::K_ESC) return false;
    // A LAN register takes no serial port, so there is nothing to share. A new register has no
    // code yet and passes an empty one.
    if (komunikacja.as_num() != 2)
        warn_shared_port(urz, adding ? std::string() : ckodUrz.str(), "  2  7", p_port.as_num(),
                         cnumer, mplekser);

    // The calls below for the new code and the blank record are given no area, so the table is
    // selected again first.
    db::areas().select_area(urz.number());
    // Taken before the code is assigned and held until the return, so it also covers the writes of
    // put_pl_pos.
    db::FileLockHold table_lock;
    if (!table_lock) return false;
    std::string kodurz;
    if (adding) {
        urz.set_order(1);
        kodurz = next_device_code();
        if (kodurz.empty() || !db::_appe_blan(false)) return false;  // the table lock stays
    } else {
        // The record is looked up again rather than trusting the position left from before the
        // editing.
        if (!urz.seek(Value(suite::branch_key() + ckodUrz.str()))) return false;
        kodurz = db::field_text(urz, "kodurz");
    }
    const Value note = tk::kom4(Value("zapis danych..."));
    const std::string code = models[static_cast<size_t>(p_eprom.as_num()) - 1].code;
    const auto put = [&urz](const char* f, const Value& v) { db::put_field(urz, f, v); };
    put("kodurz", Value(kodurz));
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("kodslo", Value("  2  7"));
    // One digit is enough, as the list ends at COM 9.
    put("port", Value(str(p_port.as_num(), 1)));
    put("eprom", Value(code));
    put("szybkosct", Value(padl(alltrim(kPosnetSpeeds[static_cast<size_t>(p_bps.as_num()) - 1]),
                                db::field_width(urz, "szybkosct"))));
    // This number and nr_nad have no field on the screen; they go back as loaded, or as " 1" for a
    // new register.
    put("numer", Value(cnumer));
    put("nr_nad", Value(padl(alltrim(cnr_nad), db::field_width(urz, "nr_nad"))));
    put("opis", copis);
    put("portszuf", komunikacja);
    put("magazyn", nMag);
    put("szuflady", Value(1.0));
    // The address and LAN port are written for a serial link too, so they are still there if the
    // link is later changed back.
    put("naglowek", ip);
    put("stopka", lan_port);
    put("maxnazwa", maxnazwa);
    put("maxnazopak", maxnazop);
    put("timeout", Value(std::max(1000.0, timeout.as_num())));
    // The record is written out before put_pl_pos walks the branch's registers. That walk finds
    // them by kind, zaklad and przeds, which must be in a new record by then for it to get its
    // character rules.
    urz.table().flush_record();
    put_pl_pos(nPOSZnaki.as_num(), dwukropek.as_str(), lPLU.as_num(), code, maxnazwa.as_num(),
               maxnazop.as_num());
    tk::zwin(note);
    return true;
}

namespace {
// Both checks are also registered by name for expressions, each taking one text.
const expr::Registrar reg_spr_ip("SPR_IP",
                                 [](expr::Args& a) { return Value(spr_ip(a[0].as_str())); });
const expr::Registrar reg_spr_port("SPR_PORT",
                                   [](expr::Args& a) { return Value(spr_port(a[0].as_str())); });
}  // namespace

}  // namespace fiscal
