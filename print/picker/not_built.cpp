// The bodies of the routines of other subsystems that the picker calls, until they come.
#include "platform/core/value.h"
#include "print/picker/others.h"

namespace print {

// owner: documents/register
void pok_duplikat() {
    throw platform::RuntimeError("POK_DUPLIKAT", "the duplicate information is not built yet");
}

}  // namespace print
