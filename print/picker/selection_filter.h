// The selection filter of the document picker: from the picker's inputs, the kind being issued
// and the modules of the suite in force, the one predicate that decides which headers of
// NAGLOWEK the picker lists. Chosen once per run; evaluated on every header of the scan with
// NAGLOWEK current.
#pragma once

#include <functional>
#include <string>

namespace print {

struct SelectionInputs {
    bool czy_filt = true;    // restrict to one kind and period; false: `aktualny` alone
    bool czy_vatfk = false;  // the posting-state filters
    bool czy_kontr = false;  // the customer of the document being issued
    std::string cNIP;        // buyer's NIP of the receipt being issued
    bool lWz = false;        // primary-document mode
    bool Dostawy = false;    // stock condition of the VAT-state filters
    double czyZalCiag = 0;   // advance-chain filter 1, 2 or 3
    double co_wz2fakt = 0;   // VAT-state filters: 2 not passed to VAT, 3 passed
    double wew_przes = 0;    // the warehouse editor's operation (foreign-document condition)
};

// The predicate over the current NAGLOWEK record. The kind being issued is the current DOKUMENT
// record (its `magazyn`, `oper_kier`, `fiskalny`); `_kontrahent` and the module flags are read
// now. An empty function when the VAT-state filters apply and co_wz2fakt is neither 2 nor 3
// (the picker then ends without a list).
std::function<bool()> selection_filter(const SelectionInputs& in);

// Whether the VAT-state filters apply to these inputs (the picker settles co_wz2fakt first).
bool vat_state_filters(const SelectionInputs& in);

}  // namespace print
