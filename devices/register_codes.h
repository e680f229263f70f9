// The additional barcodes a Posnet register on the newer link keeps, read back through its link
// program (the services other areas use; devices/devices.h has the others).
#pragma once

#include <string>

namespace devices {

// p_kodyzkasy(@filename): the additional barcodes of the Posnet register (newer link) FISK_URZ
// stands on read by its link into "fisk\" + filename (the process name from its third character
// + "f.odk"; "kodyzkasy.odk" in test mode, when nothing is run); false after its message.
bool p_kodyzkasy(std::string& filename);
// The link programs' own work files "fisk\ks*.*" removed.
void remove_link_work_files();

}  // namespace devices
