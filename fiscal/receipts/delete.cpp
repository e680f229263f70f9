// An unprinted receipt deleted again through the shared document deletion: its header and lines
// go through the transaction journal with the stock they took given back, so that a process
// dying part-way leaves the receipt wholly there or wholly gone after the next start.
#include <string>

#include "documents/documents.h"
#include "fiscal/receipts/receipts.h"

namespace fiscal {

bool delete_receipt(const std::string& codnosnik) {
    documents::DelDokOptions o;
    o.czy_komy = false;
    o.belka = false;
    o.own_stock = true;  // the receipt's own save moved it, a packaging return's too
    // Its settlement entry and payments came with its own save: they go with it unasked.
    int remove_all = 5;
    o.nDelRozrach = &remove_all;
    o.nDelPlatnosc = &remove_all;
    std::string why;
    return documents::above::del_dok(codnosnik, true, o, why);
}

}  // namespace fiscal
