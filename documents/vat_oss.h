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

// The country code of a NIP (trimmed, cut or padded to two characters), and whether it is one
// of the OSS countries (two blanks, a customer without a NIP, counts as listed).
std::string nip_country(const std::string& nip);
bool oss_country_listed(const std::string& code);

}  // namespace documents
