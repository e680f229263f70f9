// The bodies of the register's services not built yet (declared in customers/customers.h): the
// chip-card side of the register and the printed packaging settlement. The card-reader test
// gives its neutral answer; the others raise a runtime error that names the routine.
#include "customers/customers.h"

using platform::RuntimeError;

namespace customers {

bool dan_kon_kar(int, bool, bool) {
    throw RuntimeError("DAN_KON_KAR", "the chip-card customer editor is not built yet");
}

bool nip_z_czyt(platform::Value&) {
    return false;
}

void par_czyt_kart() {
    throw RuntimeError("PAR_CZYT_KART", "the chip-card reader parameters are not built yet");
}

void gg_kntopak(const std::string&) {
    throw RuntimeError("GG_KNTOPAK", "the packaging settlement printout is not built yet");
}

}  // namespace customers
