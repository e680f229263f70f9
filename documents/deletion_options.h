// What the callers of a document's deletion (desk/deletion/deletion.h) below the desk need: the
// options of DEL_DOK and the hook by which they reach it.
#pragma once

#include <string>

#include "platform/core/hook.h"

namespace documents {

struct DelDokOptions {
    bool czy_lock = true;       // take the header's locks here (false: the caller holds them)
    bool belka = true;          // show the progress bar
    bool czy_komy = true;       // show messages and questions
    bool czy_rozn_inw = false;  // only the difference lines (line number 0) of a stocktaking
    // With czy_rozn_inw: the stocktaking's header marked not emitted (czy_nic true, opis
    // empty) in the same journal as the lines and their stock.
    bool inw_nie_emitowany = false;
    // A document of a deposit kind normally keeps its stock (it stands beside the document whose
    // packaging lines moved it). A receipt deleted because it was never printed undoes its own
    // save, so whatever its kind, the stock its items moved comes back.
    bool own_stock = false;
    // The deletion modes of the settlement entry and of the payments, carried between the
    // deletions of one run: 0 ask yes or no (the default, one document), 1 ask with the four
    // buttons of a run, 2 keep this document's entry, 3 delete it, 4 keep all further, 5 delete
    // all further. A kept entry loses only its document reference. After a deletion 2 and 3
    // become 1, so that the next document of a run is asked again. Without messages nothing
    // is asked and the entries are kept unless the mode says to delete them.
    int* nDelRozrach = nullptr;
    int* nDelPlatnosc = nullptr;
};

namespace above {
// DEL_DOK(odn_dok, czy_z_akt, ...) of desk/deletion/deletion.h, installed by the desk.
extern platform::Hook<bool(const std::string& odn_dok, bool czy_z_akt, const DelDokOptions& o,
                           std::string& opisbledu)>
    del_dok;
// OK_DEL_KSEF() of desk/deletion/deletion.h (the current NAGLOWEK record's e-invoice is in
// neither exchange folder, so the deletion does not refuse it for that), installed by the desk.
extern platform::Hook<bool()> ok_del_ksef;
}  // namespace above

}  // namespace documents
