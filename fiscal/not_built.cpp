// The bodies of the fiscal routines not built yet (declared in fiscal/fiscal.h). None at present.
#include "fiscal/fiscal.h"
