// The active-printer settings store of the run and the printer's initialisation state.
#include <array>

#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "fiscal/printer/state.h"
#include "platform/core/strings.h"

using namespace platform;

namespace fiscal {
namespace {

// Built on first use, so it can be called during static initialisation whatever the order of the
// source files.
PrinterSettings& store() {
    static PrinterSettings s;
    return s;
}

// Only nil is replaced: a stored 0 or false is a real setting and is returned as it is.
Value or_empty(const Value& v, const Value& empty) {
    return v.is_nil() ? empty : v;
}

}  // namespace

namespace printer_state {

int& ok() {
    static int state = 0;
    return state;
}

std::string& kodurz() {
    // Three blanks keep the width _dfinit pads the code to, and count there as no printer.
    static std::string code = "   ";
    return code;
}

}  // namespace printer_state

void akt_druk_set(const PrinterSettings& s) {
    store() = s;
}

PrinterSettings akt_druk_get() {
    const PrinterSettings& s = store();
    PrinterSettings r;
    r.nr_stan = or_empty(s.nr_stan, Value(1.0));
    r.il_szuf = or_empty(s.il_szuf, Value(0.0));
    r.port_s = or_empty(s.port_s, Value(1.0));
    r.typ_szuf = or_empty(s.typ_szuf, Value(1.0));
    // Trimmed so that a blank-padded field still equals "MER30" in ok_nip_par.
    r.ceprom = Value(alltrim(s.ceprom.as_str()));
    r.nip_novi = or_empty(s.nip_novi, Value(false));
    r.nip_posnet = or_empty(s.nip_posnet, Value(false));
    return r;
}

bool akt_druk(const Value& co, const Value& a2, const Value& a3, const Value& a4, const Value& a5,
              Value& model) {
    const std::string czego = upper_ascii(co.as_str());
    if (czego == "SET") {
        // Both NIP flags are set to false here, replacing those _dfinit stored.
        akt_druk_set({a2, a3, a4, a5, model, Value(false), Value(false)});
        return true;
    }
    if (czego != "GET") return false;
    // Of the seven settings only the EPROM kind is handed back; for an unknown command model stays
    // untouched.
    model = akt_druk_get().ceprom;
    return true;
}

}  // namespace fiscal
