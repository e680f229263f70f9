// Planning the fiscal receipt that follows an invoice: refused when the edited document has its
// receipt already, the operator asked, the receipt kind chosen, the buyer's NIP taken when the
// printer prints it, and the document switched to gross prices when the operator agrees.
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

// Returns true only when the document was switched to gross prices. A refusal, a declined question
// and a receipt planned without a change of prices all give false, so the caller must read the
// plan itself from wtorny_paragon and _NIP_parag.
bool wtor_paragon(const Value& lPytac) {
    bool netto = memvar::log("_czy_vat");
    if (memvar::num("_faktura") == 3) {
        db::WorkArea* n = db::areas().find("naglowek");
        if (n && !n->eof()) {
            const double wtorny = db::field_num(*n, "wtorny");
            // A receipt is recognised by wtorny 2, or by wtorny 1 with a trimmed opis of at least
            // 43 characters; with 42 it does not count. Both cases also need czy_par_fisk to
            // agree.
            const bool has_receipt =
                (wtorny == 2 && documents::czy_par_fisk()) ||
                (wtorny == 1 && alltrim(db::field_text(*n, "opis")).size() >= 43 &&
                 documents::czy_par_fisk());
            if (has_receipt) {
                tk::kom3(Value::array({Value("Nie mox`na wydrukowac` drugiego paragonu !"),
                                       Value("Edytowany dokument posiada jux` paragon fiskalny.")}),
                         0, 0, 3);
                return false;
            }
        }
    }
    // Three blanks mean no receipt, the same value that is tested after the choice and at the end.
    auto no_receipt = [] {
        memvar::assign("wtorny_paragon", Value("   "));
        memvar::assign("_NIP_parag", Value(""));
    };
    // With lPytac false the question is skipped and the choice of the kind comes up directly.
    if (lPytac.as_log(true) &&
        !tk::decyzja(true, Value("Chcesz wystawic` paragon na podstawie tego dokumentu ?"))) {
        no_receipt();
    } else {
        const std::string kind = documents::wyb_symb_par(memvar::value("wtorny_paragon"));
        memvar::assign("wtorny_paragon", Value(kind));
        if (kind == "   ") {
            memvar::assign("_NIP_parag", Value(""));
        } else {
            std::string nip;
            if (fiscal::ok_nip_par()) {
                // The customer file is used only if it is already open; without it, or without a
                // matching record, the NIP stays empty.
                if (db::WorkArea* k = db::areas().find("kontrahe")) {
                    // The seek changes the order and the record, so the guard puts them back at
                    // the end of this block.
                    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
                    k->set_order(1);
                    if (k->seek(Value(memvar::text("p_przds") + memvar::text("_kontrahent"))))
                        nip = alltrim(db::field_text(*k, "nip"));
                }
            }
            memvar::assign("_NIP_parag", Value(nip));
            if (netto &&
                tk::decyzja(
                    true, Value("Czy chcesz ustawic` parametr na ceny BRUTTO ?"), 0, 0,
                    Value::array(
                        {Value("Paragon fiskalny powinien byc` wystawiany w cenach BRUTTO !"),
                         Value("Ustawienie parametro`w sugeruje ustawienie cen NETTO.")})))
                netto = false;
        }
    }
    // netto can only have gone from true to false, so a difference here means that the operator
    // agreed to gross prices. The flag, the display and the amounts are then changed together, as
    // they must agree.
    if (memvar::text("wtorny_paragon") != "   " && netto != memvar::log("_czy_vat")) {
        memvar::assign("_czy_vat", Value(netto));
        documents::wysw_brunet(Value(netto));
        przel_netto_br(netto);
        return true;
    }
    return false;
}

}  // namespace sales
