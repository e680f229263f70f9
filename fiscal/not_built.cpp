// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h).
#include "platform/core/not_built.h"
#include "fiscal/fiscal.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {

bool wd_drfis() {
    return false;
}

bool cw_forpl(std::string&) {
    return false;
}

namespace {
void dfparag_not_built() {
    not_built("_DFPARAG");
}
}  // namespace
Seam<void()> _dfparag{&dfparag_not_built};

bool _druk_parag(const std::string&) {
    return false;
}
bool del_parag(const std::string&, bool) {
    tk::kom3(Value::array({Value("Usuwanie paragonu nie jest jeszcze doste`pne:"),
                           Value("niewydrukowany paragon pozostaje w bazie dokumento`w.")}),
             0, 0, 3);
    return false;
}

// The fiscal device's price list is not built yet: nothing is sent.
void fc_dok2cennik(const std::string&, const Value&) {}

}  // namespace fiscal
