// The bodies of the packaging services not built yet (declared in packaging/packaging.h).
#include "platform/core/not_built.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace packaging {

platform::Value inishkopak(const std::string&) {
    throw RuntimeError("INISHKOPAK", "the packaging balances are not built yet");
}

void freshshkopak(const platform::Value&, const std::string&) {
    throw RuntimeError("FRESHSHKOPAK", "the packaging balances are not built yet");
}

void shkopak(const platform::Value&, const std::string&) {
    throw RuntimeError("SHKOPAK", "the packaging balances are not built yet");
}

void clshkopak(const platform::Value&) {
    throw RuntimeError("CLSHKOPAK", "the packaging balances are not built yet");
}

void gg_wer_kop() {
    throw RuntimeError("GG_WER_KOP", "the packaging balances are not built yet");
}

bool dr_opak(const std::string&, const std::string&, double, const std::vector<std::string>&, int,
             platform::Value&, const std::string&, int&) {
    platform::not_built("DR_OPAK");
}
bool dr_r_opak(const std::string&, const std::string&, double, const std::vector<std::string>&, int,
               platform::Value&, const std::string&, int&) {
    platform::not_built("DR_R_OPAK");
}

bool kontropakow(const platform::Value&) {
    platform::tk::kom3(
        platform::Value::array({platform::Value("Przegla`d rozliczen` opakowan` z kontrahentami"),
                                platform::Value("nie jest jeszcze doste`pny w programie.")}),
        0, 0, 3);
    return false;
}
const platform::expr::Registrar reg_kontropakow("KONTROPAKOW", [](platform::expr::Args& a) {
    return platform::Value(kontropakow(a[0]));
});

}  // namespace packaging
