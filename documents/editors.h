// The document editors of the areas above that lower areas open (the receipt issue and the
// orders register open the sales document editor, the orders register and the e-invoice import
// the warehouse document editor; the saves print their secondary documents and write their export
// files): each a hook under the editor's own name, installed by the editor's area at start-up
// (platform/core/hook.h).
#pragma once

#include <array>
#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"
#include "platform/expr/registry.h"

namespace warehouse {

// The parameters of OBROTY, in their order; each is also a private of the run under its name.
struct ObrotyArgs {
    std::string operacja;        // "1", "5a", "10"; "1 E" edits the document NAGLOWEK is on
    platform::Value codndok2;    // reference of the paired receipt of an edited move
    platform::Value lZamow;      // an order to a supplier (code "4"); non-logical: false
    platform::Value cKontr;      // counterparty preset in the header
    platform::Value nKolektor;   // data collector filling the document; non-numeric: 0
    platform::Value cStcNrZlec;  // order number of a joinery order made into an issue
    platform::Value dStcData;    // its date
    platform::Value* opisbledu = nullptr;  // receives the reason of a run without a document
    // {file, supplier's number, date, KSeF number, payment form} or nil
    platform::Value DaneKSeF;
    // A purchase correction's corrected document preset in its header, {supplier's document
    // kind, its number, its date, its currency}, or nil (the operator gives it); the correction
    // takes a kind in that currency when the branch has one.
    platform::Value Korygowany;
};

// The purchase corrections a new document may be, in the order the menus offer them: the
// menu line and the editor's operation code.
struct PurchaseCorrection {
    const char* text;
    const char* code;
};
inline constexpr std::array<PurchaseCorrection, 4> kPurchaseCorrections = {{
    {" Korekta zak. - zwrot do dostawcy ", "5"},
    {" Korekta zak. - rabat/skonto ", "5a"},
    {" Korekta zak. - podwyx`szenie ceny ", "5b"},
    {" Korekta zak. - zmiana stawki VAT ", "5c"},
}};

}  // namespace warehouse

namespace documents::above {

// FAKTURA(_faktura, @odn_fisk, ...) of sales/driver.h, the sales document editor: true when the
// document was saved; arguments passed by reference get back what the editor put there.
extern platform::Hook<bool(platform::expr::Args& args)> faktura;
// OBROTY(operacja, codndok2) and OBROTY with its nine parameters (ObrotyArgs) of
// warehouse/warehouse.h, the warehouse document editor: true when a document was saved.
extern platform::Hook<void(const std::string& operacja, const std::string& codndok2)> obroty;
extern platform::Hook<bool(warehouse::ObrotyArgs& args)> obroty_run;
// DRUKRU(@orgOdn, sym_dok, ...) of print/print.h: a secondary document recorded from a saved
// document, then printed.
extern platform::Hook<void(platform::Value& org_odn, const platform::Value& sym_dok,
                           const platform::Value& osoba_upr, const platform::Value& czy_druk,
                           const platform::Value& czy_par_wt, const platform::Value& ckontr,
                           const platform::Value& npar_zal, const platform::Value& lwtor_zwr,
                           const platform::Value& ldok_kauc)>
    drukru;

// The export files of a saved document (NAGLOWEK on its header), each written when its own setting
// asks for it: WYSTAW_XMLDOK, WYSTAW_PCMDOK, WYSTAW_VARDOK, WYSTAW_PSSDOK and WYST_VXMLD of
// exchange/exchange.h.
extern platform::Hook<void()> wystaw_xmldok;
extern platform::Hook<void()> wystaw_pcmdok;
extern platform::Hook<void()> wystaw_vardok;
extern platform::Hook<void()> wystaw_pssdok;
extern platform::Hook<void()> wyst_vxmld;

}  // namespace documents::above
