// The bodies of the document services not built yet (declared in documents/documents.h).
#include "documents/documents.h"

using namespace platform;

namespace documents {

void ed_kor_par(Value&) {}

bool _ok_dok(Value&, const Value&) {
    return true;
}

}  // namespace documents
