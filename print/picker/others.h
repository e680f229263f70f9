// Routines of other subsystems that the document picker and batch printing call.
#pragma once

namespace print {

// owner: documents/register
// POK_DUPLIKAT(): the window of the duplicate information of the current NAGLOWEK document.
void pok_duplikat();

}  // namespace print
