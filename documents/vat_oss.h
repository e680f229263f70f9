// The one-stop-shop (OSS) country of a document.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// OS_PANSTWO(_kontr, _dokument): for a kind whose register kind is "OS", the customer's country
// (the first two characters of its trimmed NIP, padded to two) when it is one of the OSS
// countries; two blanks otherwise. A text argument is sought (the table's state kept), any
// other value takes the current record of KONTRAHE or DOKUMENT.
std::string os_panstwo(const platform::Value& kontr, const platform::Value& dokument);

}  // namespace documents
