// Stand-ins for the routines of neighbouring subsystems that the print engine calls (declared
// in print/engine/others.h).
#include "print/engine/others.h"

using namespace platform;

namespace print {

}  // namespace print
