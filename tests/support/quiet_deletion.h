// A stored document deleted as a run deletes it without an operator: no message, no question,
// no progress bar; its settlement entry and its payments as the run's standing answers say.
#pragma once

#include <string>

#include "desk/deletion/deletion.h"
#include "documents/deletion_options.h"

namespace zel_test {

// The options of a deletion without messages and without the progress bar, its modes of the
// settlement entry and of the payments those given (left as the deletion leaves them).
inline documents::DelDokOptions quiet_deletion(int& mode_r, int& mode_p) {
    documents::DelDokOptions o;
    o.czy_komy = false;
    o.belka = false;
    o.nDelRozrach = &mode_r;
    o.nDelPlatnosc = &mode_p;
    return o;
}

// The stored document odn deleted without messages, with its stock given back unless `stock`
// is false; its settlement entry and its payments as the modes say (5: "Usuna`c` wszystkie", 4:
// "Nie usuwac` x`adnych"). False when refused, why saying what refused it.
inline bool delete_quietly(const std::string& odn, std::string& why, bool stock = true,
                           int mode_r = 5, int mode_p = 5) {
    return documents::del_dok(odn, stock, quiet_deletion(mode_r, mode_p), why);
}

}  // namespace zel_test
