// The bodies of the posting services not built yet (declared in posting/posting.h).
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "posting/posting.h"

using namespace platform;

namespace posting {}  // namespace posting
