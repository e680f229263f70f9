// The bodies of the document services not built yet (declared in documents/documents.h).
#include "platform/core/not_built.h"
#include "documents/documents.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

bool doki2dost(const std::string&) {
    tk::kom3(Value("Kopiowanie dokumento`w na dostawe` nie jest jeszcze doste`pne."), 0, 0, 3);
    return false;
}

bool wpisz_pztke(const platform::Value&, const platform::Value&, const platform::Value&, bool&,
                 const platform::Value&) {
    platform::not_built("WPISZ_PZTKE");
}

}  // namespace documents
