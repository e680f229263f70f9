// The bodies of the document services not built yet (declared in documents/documents.h); none
// at present.
#include "documents/documents.h"

namespace documents {}  // namespace documents
