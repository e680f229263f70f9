// The bodies of the fiscal-printer driver routines not built yet (declared in fiscal/fiscal.h).
#include "platform/core/not_built.h"
#include "fiscal/fiscal.h"
#include "platform/term/console.h"
#include "platform/core/not_built.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace fiscal {

bool _dfinit(bool) {
    return false;
}

void fddrawerop(int) {}

std::string _dfsymbol() {
    return {};
}

namespace {
void dfparag_not_built() {
    not_built("_DFPARAG");
}
}  // namespace
Seam<void()> _dfparag{&dfparag_not_built};
bool akt_druk(const Value&, const Value&, const Value&, const Value&, const Value&, Value&) {
    return false;
}

bool fdgetlastt(Value&, const Value&) {
    return false;
}
bool ok_nip_par() {
    return false;
}

namespace {

const expr::Registrar reg_dfinit("_DFINIT",
                                 [](expr::Args& a) { return Value(_dfinit(a[0].as_log())); });

}  // namespace


std::string st_kodurz() {
    return {};
}
bool _druk_parag(const std::string&) {
    return false;
}
void del_parag(const std::string&, bool) {
    not_built("DEL_PARAG");
}

void show_z_kasy() {
    not_built("SHOW_Z_KASY");
}

}  // namespace fiscal
