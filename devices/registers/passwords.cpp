// The manager passwords some registers want before their link may act on them: asked with the
// masked input, never stored or shown, handed to the caller for the one run's command line or
// parameter file.
#include <string>

#include "devices/registers/exchange.h"
#include "fiscal/devices.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/ui.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// Asks the operator for the password a register wants and checks the settings of a Novitus link.
// haslo_kier and nvs_haslo first look at the register in fisk_urz and return true with an empty
// haslo when it wants none; otherwise they open a window and return true only with the string
// filled in. A caller therefore has to tell three ends apart: false for a refusal, true with an
// empty string and true with a password.
struct Colours {
    // Switches the colour set and keeps the previous one in one step, so each return below gives
    // it back.
    Value old = term::k_set_zestaw(Value(38.0));
    ~Colours() { term::k_set_zestaw(old); }
};

// A closed fisk_urz reads as empty fields, which both password functions take for a register that
// wants no password.
std::string device_text(const char* field) {
    db::WorkArea* urz = db::areas().find("fisk_urz");
    return urz ? db::field_text(*urz, field) : std::string();
}

void label(int row, int col, const char* text, bool bold = true) {
    term::devpos(row, col);
    if (bold)
        term::devout(text::_p(text), term::k_bold());
    else
        term::devout(text::_p(text));
}

}  // namespace

bool haslo_kier(std::string& haslo) {
    Colours colours;
    haslo.clear();
    // The model field is stored padded: its trailing blanks do not count.
    if (family_of(device_text("kodslo")) != Family::posnet || rtrim(device_text("eprom")) != "ecr_1")
        return true;
    tk::WindowGuard w(tk::_rozwin(-2, 9, 22, 12, 56, "Wprowadz` hasl`o", Value(38.0)));
    label(11, 25, "Hasl`o kierownika:");
    std::string typed;
    bool ok = suite::ui::read_secret(11, 43, typed);
    typed = alltrim(typed);
    // An abandoned input and a blank one end alike, with a message and haslo still empty.
    if (!ok || typed.empty()) {
        ok = false;
        tk::kom3(Value("Nie wprowadzono hasl`a kierownika!"), 0, 0, 3);
    } else {
        // The quotes are part of the value handed over: a typed abc leaves as five characters.
        haslo = "\"" + typed + "\"";
    }
    return ok;
}

bool nvs_haslo(std::string& haslo) {
    Colours colours;
    haslo.clear();
    if (family_of(device_text("kodslo")) != Family::novitus ||
        upper_ascii(alltrim(device_text("autoryz"))) != "TAK")
        return true;
    tk::WindowGuard w(tk::_rozwin(-2, 9, 22, 13, 56, "Wprowadz` hasl`o", Value(38.0)));
    label(11, 25, "Kierownik:", false);
    label(12, 25, "Hasl`o kierownika:", false);
    // As many blanks as the picture has places; they are trimmed off before the name is used.
    Value name(std::string(18, ' '));
    tk::GetList list{tk::Get::ref(11, 36, name, "KIEROWNIK", std::string(18, 'X'))};
    tk::readmodal(list);
    // Esc at the name leaves without a message and before the password is asked.
    if (term::lastkey() == term::K_ESC) return false;
    std::string password;
    bool ok = suite::ui::read_secret(12, 43, password);
    password = alltrim(password);
    if (!ok || password.empty()) {
        tk::kom3(Value("Nie wprowadzono hasl`a kierownika!"), 0, 0, 3);
        return false;
    }
    // Byte 179 with a blank on each side parts the two. Only the password is required, so with no
    // name the string begins with a blank.
    haslo = alltrim(name.as_str()) + " " + std::string(1, static_cast<char>(179)) + " " + password;
    return true;
}

bool nvs_link_ok() {
    db::WorkArea* urz = db::areas().find("fisk_urz");
    if (!urz) return false;
    // Two numbers in one field: the first character is one, the rest the other, so 312 gives 3 and
    // 12.
    const std::string mplekser = device_text("mplekser");
    return fiscal::ok_par_nvs(db::field_num(*urz, "szuflady"), val(device_text("port")),
                              val(device_text("szybkosct")), val(substr(mplekser, 1, 1)),
                              val(substr(mplekser, 2)), device_text("nrtel"),
                              val(substr(device_text("numer"), 1, 2)), val(device_text("nr_nad")),
                              alltrim(device_text("naglowek")),
                              val(alltrim(device_text("stopka"))));
}

}  // namespace devices
