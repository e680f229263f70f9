// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h).
#include "platform/core/not_built.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/toolkit/messages.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace warehouse {

namespace {
void inwentar_not_built(int) {
    not_built("INWENTAR");
}
void dst_szuk_dost_not_built(const std::string&) {
    not_built("DST_SZUK_DOST");
}
}  // namespace
Seam<void(int)> inwentar{&inwentar_not_built};
Seam<void(const std::string&)> dst_szuk_dost{&dst_szuk_dost_not_built};

// Stocktaking sheets are written by the stocktaking editor, not built yet.
bool zap_d_inw(const Value&, const Value&) {
    tk::kom3(Value("Zapis arkusza inwentaryzacji nie jest jeszcze doste`pny."), 0, 0, 3);
    return false;
}

// The recipe work table is not built yet: a recipe product is booked as plain goods.
bool czy_rec_pw(Value& nowy, bool) {
    nowy = Value(false);
    return false;
}

// The component sub-items of recipe items: refused with a message, so that the save gives its
// journal up before anything reaches the shared tables.
bool rec_pw2poz(int, const std::string&, const Value&) {
    tk::kom3(Value("Zapis skl`adniko`w receptur nie jest jeszcze doste`pny."), 0, 0, 3);
    return false;
}
bool rec_ww2poz(int, const std::string&, const Value&) {
    tk::kom3(Value("Zapis skl`adniko`w receptur nie jest jeszcze doste`pny."), 0, 0, 3);
    return false;
}

}  // namespace warehouse

// The item checks and the save that the document editor calls, until they are built. A check
// accepts what was typed; the save and the insertions refuse with a message naming themselves
// before they change anything.
namespace warehouse {

namespace {
void refuse(const char* routine) {
    platform::tk::kom3(
        Value::array({Value(std::string("Funkcja ") + routine + " nie jest jeszcze doste`pna."),
                      Value("Operacja nie zostal`a wykonana.")}),
        0, 0, 3);
}
}  // namespace

bool ok_skl_ww(bool) {
    return true;
}
bool zrob_tym_rec() {
    refuse("ZROB_TYM_REC");
    return false;
}
bool spr_rec_poz(bool&, const std::string&) {
    return true;
}

}  // namespace warehouse
