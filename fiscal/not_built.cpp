// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h).
#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {

namespace {
bool not_available(const char* what) {
    tk::kom3(Value::array({Value(what), Value("w tej wersji programu.")}), 0, 0, 3);
    return false;
}
}  // namespace

bool edyt_modem(bool) {
    return not_available("Konfiguracja modemu kasowego nie jest doste`pna");
}
bool zmiana_autor() {
    return not_available("Zmiana hasl`a autoryzacji modemu nie jest doste`pna");
}

// The fiscal device's price list is not built yet: nothing is sent.
void fc_dok2cennik(const std::string&, const Value&) {}

}  // namespace fiscal
