// The bodies of the document services not built yet (declared in documents/documents.h).
#include "platform/core/not_built.h"
#include "documents/documents.h"

using namespace platform;

namespace documents {

bool wpisz_pztke(const platform::Value&, const platform::Value&, const platform::Value&, bool&,
                 const platform::Value&) {
    platform::not_built("WPISZ_PZTKE");
}

}  // namespace documents
