// Stand-ins for the routines of the neighbouring parts of the sales editor that the header
// forms call (declared in sales/header/others.h). Each gives the answer that lets a header be
// accepted as typed, or says that it is not built.
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "sales/header/others.h"

using namespace platform;

namespace sales {

// owner: sales/services
bool mm_kontrah(int, int, bool, bool, bool, Value&, Value&, Value&, bool, Value&, bool) {
    return true;
}
void daj_kontrah(const Value&, const Value&, const Value&, const Value&) {}
bool blok_kontr(std::string_view, const Value&) {
    return false;
}
bool sprawdz_nip(std::string_view, const Value&) {
    return true;
}
bool spr_koncesja(std::string_view, const Value&) {
    return true;
}
void spr_n(bool, bool, const Value&, bool) {}
void sh_ewid(const Value&) {}
bool daj_wart_vat(std::string_view, bool) {
    return true;
}
bool przel_netto_br(bool, const Value&) {
    throw RuntimeError("PRZEL_NETTO_BR", "PRZEL_NETTO_BR is not built yet");
}

}  // namespace sales
