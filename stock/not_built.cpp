// Routines of the stock area whose subsystems are not built yet. Each body says so by raising
// a runtime error that names the routine; the real body replaces it here when the subsystem
// comes. Nothing answers in place of a missing routine.
#include "platform/core/value.h"
#include "stock/stock.h"

using platform::RuntimeError;

namespace stock {

// The transaction journal's stock engine.
bool zdj_zapisz(const ZdjZapiszArgs&) {
    throw RuntimeError("ZDJ_ZAPISZ", "the stock engine is not built yet");
}
bool zdj_zap1(const ZdjZap1Args&) {
    throw RuntimeError("ZDJ_ZAP1", "the stock engine is not built yet");
}
bool zdj_zeruj(const ZdjZerujArgs&) {
    throw RuntimeError("ZDJ_ZERUJ", "the stock engine is not built yet");
}

}  // namespace stock
