// The sales document driver: the run FAKTURA that opens one sales document for creation or
// editing, the editor state every routine of the run reads and writes by name, and the
// transactional save WRITE_ALL that writes the document through the transaction journal.
//
// The editor state lives in private memory variables declared by the run (declare_state);
// the save works on that state, on the work table TYMCZAS of the document's lines and on the
// shared tables, and runs while the run's scope is open.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"

namespace sales {

// FAKTURA with its fifteen parameters (see sales/driver.h); the result byl_zapis.
bool faktura_run(platform::expr::Args& args);

// The editor state of a run, declared into scope with its initial values. _faktura and the
// other parameters are declared by the run before. mode_as_passed: the mode code before
// decoding (201 makes a secondary cash document).
void declare_state(platform::memvar::PrivateScope& scope, double mode_as_passed);

// The header state of a new document: kind, dates, customer, remarks, currency and additional
// data, as the header form finds them (the run calls it per document). For the edit of a
// stored short document (mode 4) and a return correction (mode 11) NAGLOWEK stands on the stored
// or corrected header. kChain: the corrected document's stock-moving documents could not be
// settled; kRate: a foreign currency without a stored rate.
enum class NewHeader { kReady, kChain, kRate };
NewHeader new_header();
// What a new document's header starts with, set alike by new_header and the suite-XML import.
// new_header_payment: the payment form forma_plat, no payment, issue, receipt, tax or
// acknowledgement date, the payment date today, no status, number, foreign number, margin hint
// or print formats, the price kind of sp_netto. new_header_marks: no payer, the notes uwagi, no
// order number, number text or discounts, not exported, in the home currency.
void new_header_payment(const std::string& forma_plat);
void new_header_marks(const std::string& uwagi);

// The header state of the stored invoice-type document NAGLOWEK stands on, under a named
// semaphore held for the rest of the pass: kSemaphore when another station holds the header,
// kRate when its foreign currency has no stored rate (the semaphore given back).
enum class StoredHeader { kLoaded, kSemaphore, kRate, kShares };
StoredHeader load_stored_header();
// The tax marks of the stored header h into the editor state (exemption reason, JPK marks,
// split payment, GTU and procedure marks, the e-invoice mark): what an edited document and a
// new advance invoice continuing a chain both take from a header.
void take_tax_marks(platform::db::WorkArea& h);

// TOW2VATED(lEdycja, @cTow2Vat, @sv_info_ue, @czy_stat_7): the subject of taxation of the
// document and its EU-summary answer, proposed and asked in a small form where the kind needs
// them (baza_dok stands on the document's kind); true when the subject text is not empty.
// DAJ_TOW2VAT(): the names of the lines at the rates "K" and "P", at most 80 characters.
// UST_INFO_UE(lEdycja): the EU-summary answer stored for an edited document, true otherwise.
bool tow2vated(bool lEdycja, std::string& cTow2Vat, bool& sv_info_ue, bool& czy_stat_7);
std::string daj_tow2vat();
bool ust_info_ue(bool lEdycja);

// The definitions of the additional document data of the enterprise ("faktury.mem": fx_ilosc
// fields, the type fx_t<n> and width fx_s<n> of each) taken into a run as privates of scope,
// with a value variable w_fx<n> per field; fx_ilosc 0 without the file.
void declare_additional_data(platform::memvar::PrivateScope& scope);

// An entry of a serial run's error log under the run's task, at the place "Tworzenie dokumentu".
void serial_log(const std::string& text, const platform::Value& numer);

// Whether the save of the document open in the editor hands its packaging to the customer's
// packaging balance: balances kept (sp_kntopak), an invoice of a sales mode up to 11. Without
// price history (sp_ceny) no balance is written, whatever the flag.
bool packaging_to_balance();
// Whether the packaging the saved document hands over reaches the customer's balance: the flag
// above with price history, on a document that moves stock, or on one made from delivery notes,
// whose crates reached the balance with the notes (another document that moves none writes no
// balance).
bool packaging_reaches_balance();
// Whether the document open in the editor moves no stock because its goods left with the
// documents on its source list (an invoice made from delivery notes), not with an order nor
// with receipts (a fiscal kind), whose crates went with their fiscal receipts.
bool made_from_notes();

// WRITE_ALL(czy_przesyly, czy_dr_dok, wart_zal_ed): the save of the document open in the editor.
// True when the document was saved, and also when the journal was complete but its replay into
// the master tables failed (the journal is kept for the recovery, byl_zapis stays false); false
// on every abandonment, with what the save added undone.
bool write_all(const platform::Value& czy_przesyly = {}, const platform::Value& czy_dr_dok = {},
               const platform::Value& wart_zal_ed = {});

// What the save settles before its locks and hands to the postings after it: the settlement
// gross and VAT (for an advance invoice the advance), the document's value when the save
// began, whether the save closed an advance chain, the settlement remark and the EU-summary
// answers of the subject of taxation.
struct SaveTotals {
    double rozr_wart = 0, rozr_kw_pod = 0, old_global = 0;
    // What the customer pays for this document: a non-invoiced sale joining the day's document
    // brings that document's totals into global_wart and global_podat, not into this.
    double do_zaplaty = 0;
    bool czy_zamk_fz = false;
    std::string uw = std::string(40, ' ');
    bool sv_info_ue = true, czy_stat_7 = false;
    // The posting marks of the stored header an edit writes anew (nil for a new document),
    // read under the headers' lock before the replay blanks them.
    platform::Value stored_marks;
};
// The postings of the saved document (NAGLOWEK on its header, DOKUMENT on its kind): book or
// lump-sum register, VAT structure and register, finance-accounting, settlement; each success
// sets its mark in tab_przes ({lp, rozrach, do_vat, do_fk, do_kasy}).
void post_saved_document(platform::Value& tab_przes, SaveTotals& t);
// What follows the replay while the save still holds its locks: the secondary receipt document
// of the saved invoice (wtorny_paragon), its reference ("" when none was made).
std::string secondary_receipt(const SaveTotals& t);
// What follows a completed save once its locks are given up (NAGLOWEK on the saved header):
// drawer and change, the deposit document, the e-invoice decision, the printout, the fiscal
// receipt of the secondary document odn_parag, the exports, the track-and-trace report, then
// the end of a document that is not posted or the postings with their marks.
void follow_up(bool automat, SaveTotals& totals, const std::string& odn_parag);
// DOK_KAUCYJNE(_odn): the deposit document of the saved sale _odn made (or made again) and
// passed to settlements; true when its kind was known or chosen.
bool dok_kaucyjne(const std::string& odn);
// PAR_D_KAUC(ckontr, @cDokKauc): the operator chooses the deposit document's kind for the
// customer; true when confirmed (on Esc cDokKauc keeps its value).
bool par_d_kauc(const std::string& ckontr, std::string& cdok_kauc);
// A mirror document's currency, rate and dates as its caller hands them over in aLustrzane.
void mirror_currency_and_dates(const platform::Value& lustro);

// RUN_DBEDIT(): the item stage of the document open in the run: the item screen, the work
// table filled from the document's source, then the item editor (an automatic serial run saves
// at once). True after the editor ran; false when the lines could not be loaded.
bool run_dbedit();
// The lines of the stored document named by _odnosnik copied into TYMCZAS (an edit, a
// correction, an advance invoice of a chain, a serial task), their totals computed; false
// when the run must end.
bool load_stored_items();

// The documents of a new demo data folder (enterprise 0001, branch "1"), written through
// WRITE_ALL in a run of their own; the kinds that could not be written.
std::vector<std::string> write_demo_documents();

// The lines a new document made from a distributor's order starts with, copied into the work
// table by the routine the exchange installs while it runs the driver for an order (the run
// names the order in the private _odn_psi). Gives back the routine it replaces.
using OrderLinesFill = bool (*)(const std::string& odn);
OrderLinesFill set_order_lines_fill(OrderLinesFill fill);

// Named points of the save (each step's start: "checks", "locks", "journal", "header",
// "stored items", "reference", "sources", "header fields", "lines", "stage 30", "replay",
// "follow-up"): a hook set here is asked at each; false makes that step fail as its own failure
// would. Tests use it to fail or stop the save at every step; nothing is asked when none is set.
using SavePointHook = std::function<bool(std::string_view point)>;
void set_save_point_hook(SavePointHook hook);

}  // namespace sales
