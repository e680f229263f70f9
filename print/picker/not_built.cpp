// The bodies of the routines of other subsystems that the picker and batch printing call,
// until they come.
#include "platform/core/value.h"
#include "print/picker/others.h"

using platform::RuntimeError;
using platform::Value;

namespace print {

// owner: documents/register
void pok_duplikat() {
    throw RuntimeError("POK_DUPLIKAT", "the duplicate information is not built yet");
}

// owner: print/engine
namespace {
void druk_fakt_not_built(const Value&, int, const std::string&, int, Value&, const std::string&,
                         const Value&, const Value&, Value*) {
    throw RuntimeError("DRUK_FAKT", "the document print is not built yet");
}
}  // namespace
platform::Seam<void(const Value&, int, const std::string&, int, Value&, const std::string&,
                    const Value&, const Value&, Value*)>
    druk_fakt{&druk_fakt_not_built};

// owner: sales/services
bool wyb_kontrah(int, int, Value&, const Value&, const Value&, const Value&, Value*, Value*) {
    throw RuntimeError("WYB_KONTRAH", "the customer choice of the sales services is not built yet");
}

}  // namespace print
