// Bodies of the routines of other subsystems that the register calls (declared in
// documents/register/others.h), until those subsystems come.
#include "platform/core/not_built.h"
#include "documents/register/others.h"

using namespace platform;

namespace print {

// owner: print/picker
namespace {
void druk_not_built(int, int) {
    not_built("DRUK");
}
}  // namespace
Seam<void(int, int)> druk{&druk_not_built};

}  // namespace print
