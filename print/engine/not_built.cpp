// Stand-ins for the routines of neighbouring subsystems that the print engine calls (declared
// in print/engine/others.h).
#include "print/engine/others.h"

using namespace platform;

namespace print {

// owner: print/table
namespace {
bool druk_poz_not_built(const std::string&, const std::string&, const std::string&, const Value&,
                        const Value&, const Value&, double& global_w_obl, double& global_w_pod,
                        double& global_w_bon, double& global_brut, std::vector<std::string>&, int,
                        Value&, double& wart_dod, const Value&, bool, int&, double& wglob_w_obl,
                        double& wglob_w_pod, double& wglob_w_bon, double& wglob_brut,
                        double& wwart_dod) {
    // No item table yet: the sums of an empty table.
    global_w_obl = global_w_pod = global_w_bon = global_brut = wart_dod = 0;
    wglob_w_obl = wglob_w_pod = wglob_w_bon = wglob_brut = wwart_dod = 0;
    return true;
}
}  // namespace
Seam<bool(const std::string&, const std::string&, const std::string&, const Value&, const Value&,
          const Value&, double&, double&, double&, double&, std::vector<std::string>&, int, Value&,
          double&, const Value&, bool, int&, double&, double&, double&, double&, double&)>
    druk_poz{&druk_poz_not_built};

}  // namespace print

namespace sales {

// owner: sales/driver
std::string dajdkauc() {
    return "";
}

}  // namespace sales
