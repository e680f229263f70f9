// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h and
// fiscal/config/config.h).
#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {

// The fiscal device's price list is not built yet: nothing is sent.
void fc_dok2cennik(const std::string&, const Value&) {}

namespace {
// A register family whose settings screen is not built: said, and nothing is changed.
bool family_screen_missing(const std::string& nazwa) {
    tk::kom3(Value::array({Value("Ustawienia kas " + nazwa),
                           Value("nie sa` jeszcze doste`pne w tej wersji programu.")}),
             0, 0, 3);
    return false;
}
}  // namespace

bool f_ed_nvs(const Value&, const std::string& nazwa) {
    return family_screen_missing(nazwa);
}
bool f_ed_nvs1(const Value&, const std::string& nazwa) {
    return family_screen_missing(nazwa);
}

}  // namespace fiscal
