// Postings of saved documents to the suite's other modules: the book of revenue and expenses
// (KSIEGA), the lump-sum register (RYCZALT, its month states in RYCZAL_S), settlements and
// payments (ROZRACH, PLATNOSC), cash (KASA_OBR) and finance-accounting (FK_DOK, turnover
// FK_OBR, month states FK_STAT, chart of accounts FK_KONTA, account assignments GRKONTA and
// MATKONTA).
//
// Every posting that writes more than one record does so under a PostingUndo: it either writes
// everything or leaves nothing behind, also when the process is killed half-way (the next
// start undoes it). The callers open the tables they post to; a table that is not open makes
// the posting give 0 / false with a message, and nothing is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

class PostingUndo;

// ---- Book of revenue and expenses ----------------------------------------------------------

struct BookEntry {
    Value data;        // 1  date of the entry
    Value dokument;    // 2  kind symbol
    Value nr_dowodu;   // 3  number text
    Value kontrahent;  // 4  customer code
    Value opis;        // 5  event description
    Value opis_szcz;   // 6  detailed description
    Value kolumna;     // 7  column, or array of columns parallel to kwota
    Value kwota;       // 8  amount, or array of amounts
    Value wart_dod;    // 9  additional value (posted in the entry's first record)
    Value uwagi;       // 11 remarks
    Value kol9;        // 13 the column is 9 (informational)
    Value id_kurs;     // 14 exchange-rate record of a currency document
    Value kurs_walut;  // 15 rate kind
    Value nr_ksef;     // 19 e-invoice system number
};
// KSIEGUJ(19 args): one book record per column whose amount is not 0 (the additional value
// goes with the first), all under the branch's next position lp of the year, the document
// reference from the private _odnosnik. The code 20 of a statement's collective sale enters
// the sales column 7. Returns lp, 0 when nothing was written (the message
// says why); the book table then stands on the entry's first record.
double ksieguj(const BookEntry& e);

// ---- Lump-sum register ---------------------------------------------------------------------

struct LumpSumEntry {
    Value data;        // 1  date of the entry
    Value opis;        // 2  kind and number of the document
    double kw[10]{};   // amounts per rate position 0-9 (arguments 3-5, 9-11, 14-17)
    Value data_wpl;    // 6  date of receipt / of the document
    Value uwagi;       // 7
    Value id_kurs;     // 12
    Value kurs_walut;  // 13
    Value nr_ksef;     // 18
    Value kontrahent;  // 19
};
// RYCZALTUJ(19 args): one register entry under the branch's next position lp of the year;
// refused in a month the register has closed, and when every amount is 0. Returns lp, 0 when
// nothing was written; the register table then stands on the entry.
double ryczaltuj(const LumpSumEntry& e);
// CZYTAJ_RYCZ(cYear, @ry_staw1..): the lump-sum rate of each register position 0-9 in force in
// the year (RYCZ_STA rows of the year, else the standard rates).
void czytaj_rycz(std::string_view rok, double (&stawki)[10]);
// The same rates of the year into the memory variables ry_staw0 .. ry_staw9, ry_stawN holding the
// rate of register position N (the goods card editor and the document editors read them).
void czytaj_rycz_do_zmiennych(std::string_view rok);
// SUMY_RYCZ(zaklad, cRef, ...): the document's net sale value per register position, from its
// items' lump-sum rates (in the currency fields when lWaluta).
void sumy_rycz(std::string_view zaklad, std::string_view odnosnik, bool waluta, double (&kw)[10]);

// ---- Settlements, payments, cash -----------------------------------------------------------

struct Settlement {
    std::string oper_kier;   // 1  side "s" sale / "z" purchase
    std::string dokument;    // 2
    std::string nr_dowodu;   // 3
    std::string kontrahent;  // 4
    std::string waluta;      // 5
    double wartosc = 0;      // 6  amount (negative cancels)
    double wal_wart = 0;     // 7  amount in the currency
    std::string forma_plat;  // 8
    Date data_dok;           // 9
    Date data_plat;          // 10
    bool nowy = true;        // 11 a new receivable (false: a cancelling entry)
    std::string dok_obcy;    // 12 external document kind
    std::string nr_obcy;     // 13 external document number
    std::string uwagi;       // 15
    Date data_wpl;           // 17 date of receipt (of a sale: the document date)
    std::string odnosnik;    // 18 document reference
    Date data_sprz;          // 19 date of sale (of a purchase: the issue date)
    double kw_vat = 0;       // 21 VAT amount (a cancelling entry passes it unsigned)
    // The posted document's own mark of the settlement (its header's), written by the caller
    // under the entry's undo before it commits: it reaches the disk with the entry, forced with
    // it, and an entry undone takes it back with it. Empty: none.
    std::function<void(PostingUndo& undo)> marks;
    // The document's postings under other data are left standing (its operator keeps them),
    // each still the document's share of its entry, so that a later save that takes them off
    // finds them; the new amount is added, and is the document's share there.
    bool keep_old = false;
};
// ZAPIS_ROZR(22 args): records the settlement. A new receivable of a document (odnosnik given)
// follows the one settlement rule of documents: every amount the stored document posted is
// taken off the entry where it stands (whatever its customer, kind and number now, unless
// keep_old and the entry is under other data), and the new amount is added to the entry of the
// side, kind, number and customer given, joined to one there (sposob 1) or in a new entry with
// the branch's next settlement reference (sposob 0); the payments naming the document go with
// its amount from an entry it leaves to that entry, which owes less by them. An entry the
// document leaves no longer names it (another document holding a share there takes it, else
// none does, and a document joining it later takes it as its own). The document's share
// of that entry (its amount and VAT) is kept in the program's own table ROZR_DOK, which the
// suite's modules do not read, so that an entry two documents joined gives each back its own.
// An entry without a document is joined or made as given. A cancelling entry (nowy false) takes
// off the entry it finds all that the same document posted (the payments stay), or its value
// and VAT from an entry of another document, and writes nothing when there is none. All under
// one undo with the caller's marks. True when written; ROZRACH then stands on the entry.
// Fields a table of an older layout lacks are left out.
bool zapis_rozr(const Settlement& s, int* sposob = nullptr);

// What a document left in settlements when it goes (a deletion) or owes nothing more there (a
// correction's old entry taken off): see zapis_rozr for the shares.
enum class Withdrawal {
    take_off,  // the document's amount is taken off the entries holding it; they stay
    remove,    // an entry that was the document's alone is deleted (its reference given back),
               // the document's share taken off one another document shares
    unlink,    // the entries keep the amounts and no longer name the document; its shares
               // stay naming no document, as what the entries hold of it
};
// The document odnosnik's postings to settlements on side oper_kier (any side when empty)
// withdrawn as `how` says, under one undo with the caller's marks; an entry deleted takes its
// payments with it, one passed to another document passes its payments naming this one; the
// references of the entries deleted go into removed. True when done (also when the document
// had nothing there).
bool withdraw_settlement(std::string_view oper_kier, std::string_view odnosnik, Withdrawal how,
                         const std::function<void(PostingUndo& undo)>& marks = {},
                         std::vector<std::string>* removed = nullptr);
// The payments naming the document odnosnik (a deletion's, once its entries are settled):
// deleted, each entry they stand on given back what they paid and the VAT they carried, or (not
// remove) kept without naming it; under one undo. True when done (also when it had none).
bool withdraw_payments(std::string_view odnosnik, bool remove);
// Whether the document's postings to settlements on the side stand, with an amount, in an
// entry of other kind, number or customer than those given: a save that changed them (or was
// cut short before its settlement step ran) would leave them owing twice. With `own_only`, only
// what its last save posted (its newest share) is looked at, not the shares the operator kept
// under its old data ("Nie" to removing the old entry).
bool posted_under_other_data(std::string_view oper_kier, std::string_view dokument,
                             std::string_view numer, std::string_view kontrahent,
                             std::string_view odnosnik, bool own_only = false);
// What the document's postings to settlements on the side hold in all (the amounts of its
// shares, or of the entries naming it less the shares others hold there); nullopt when it has
// nothing there with an amount. `own_only` as above.
std::optional<double> posted_amount(std::string_view oper_kier, std::string_view odnosnik,
                                    bool own_only = false);
// The settlement step of a document whose save stood and whose postings were cut short (a loss
// of power between its journal's commit and its settlement's): each of its shares standing in
// an entry of other data than its header now names (supplier's number, customer or payer) moved,
// amount and VAT as posted, to the entry of its header's data, joined there or made anew, under
// one undo. Nothing when it stands there already, is not marked as passed, or ROZRACH is not in
// the folder. False (said) when a lock, a damaged share or the write refused it.
bool settle_as_header(std::string_view odnosnik);
// Whether the document has anything in settlements: an entry naming it, or its share in one.
bool in_settlements(std::string_view odnosnik);
// What a document's header says it posted to settlements, for the check of its shares: whether
// it is marked as passed, its gross in złoty (none for a currency document: its entry is kept
// in the currency) and the side, kind, number and customer its entry may stand under.
struct HeaderPosting {
    bool posted = false;
    std::optional<double> gross;
    struct Key {
        std::string oper_kier, dokument, nr_dowodu, kontrahent;
    };
    std::vector<Key> keys;
};
// A share of the document that cannot be trusted: the settlement reference it is in and why.
struct ShareFault {
    std::string entry, why;
};
// The document's shares checked before they are trusted (only read): each names an entry that
// stands and holds at least the share, one share per entry, their sum of the header's sign and
// no more than its gross, and a document marked as passed whose entry stands under its data has
// its share. None when they hold (or the settlements are not open here).
std::optional<ShareFault> shares_fault(std::string_view odnosnik, const HeaderPosting& header);
// The message of such a fault: the document as the operator knows it and the entry.
void tell_shares_fault(const std::string& document, const ShareFault& fault);
// What the header n stands on says it posted to settlements.
HeaderPosting header_posting(db::WorkArea& n);
// The shares of the stored document odnosnik checked as its header stands (before a save again
// writes it anew), only read: false when they cannot be trusted, said (`tell`) naming the
// document and the entry. A document its header marks as passed whose share row is lost is no
// new document. True when there is no stored header or settlements are not open here.
bool stored_shares_hold(std::string_view odnosnik, bool tell = true);

// The entry where the document's posting on side oper_kier stands now (its share's entry, or
// one naming it that holds its amount), wherever a run or a save put it: its side, kind, number
// and customer (the payer's, for a sale settled on the payer's account) and what the document
// still owes there, and of its VAT (document_due: not another document's share of the entry).
// None when the document has nothing there.
struct StandingEntry {
    std::string oper_kier, dokument, nr_dowodu, kontrahent;
    double do_zaplaty = 0, kw_pod_doz = 0;
};
std::optional<StandingEntry> entry_of_document(std::string_view oper_kier,
                                               std::string_view odnosnik);

// Whether the entry under the side, kind, number and party holds the share of a document other
// than odnosnik, or what a deleted document owed there, kept by its deletion: that settlement is
// not odnosnik's, and odnosnik, holding no share of it, does not pay it as its own.
bool entry_of_another(std::string_view oper_kier, std::string_view dokument,
                      std::string_view nr_dowodu, std::string_view kontrahent,
                      std::string_view odnosnik);

// Whether the entry under the side, kind, number and party is the document odnosnik's own, as a
// printout or a file reads its payments: not when entry_of_another finds it another's, unless
// the document's own posting stands on it (entry_of_document). True without a reference.
bool entry_is_own(std::string_view oper_kier, std::string_view dokument, std::string_view nr_dowodu,
                  std::string_view kontrahent, std::string_view odnosnik);

// Which payments of the entry under the side, kind, number and party a printout or a file counts
// as the document odnosnik's: none where entry_is_own finds the entry another's; all of them on an
// entry the document holds alone or with another document that joined it (or without a
// reference); on an entry holding what a deletion kept too, those naming it (payment_counted).
enum class EntryPayments { none, all, naming };
EntryPayments entry_payments(std::string_view oper_kier, std::string_view dokument,
                             std::string_view nr_dowodu, std::string_view kontrahent,
                             std::string_view odnosnik);

// Whether the payment record pl stands on is counted as the document odnosnik's under `which`.
bool payment_counted(EntryPayments which, db::WorkArea& pl, std::string_view odnosnik);

struct Payment {
    int sp_kasa = 0;         // 1  1: cash payments also go to the cash module
    std::string kontrahent;  // 2
    Date data_zapl;          // 3
    std::string forma_zapl;  // 4
    double kwota = 0;        // 5
    std::string waluta;      // 6
    std::string dokument;    // 7
    std::string nr_dowodu;   // 8
    std::string oper_kier;   // 9
    Date data_dok;           // 12
    std::string uwagi;       // 13
    bool zapytaj = false;    // 16 asked before the payment goes to the cash module
    bool split = false;      // 17 split payment
    double kw_vat = 0;       // 18
    // The reference of the document paid (a save's own payment), which the payment names, so
    // that it goes with that document's share; empty: the payment names the entry's document.
    std::string odnosnik;
    // The paid document's own marks of the payment (its header's payment date, and its mark of
    // a payment passed to the cash module when `cash`), written by the caller under the
    // payment's undo before it commits: they reach the disk with the payment, forced with it,
    // and a payment undone takes them back with it. Empty: none.
    std::function<void(PostingUndo& undo, bool cash)> marks;
};
// ZAPLAC(18 args): records the payment against the document's settlement (its amount and VAT
// still to pay go down) and, under sp_kasa 1 with a cash form or none, in the cash module
// (*kasa true), after the question "Czy przesl`ac` zapl`ate` do KASY/BANKU ?" when zapytaj
// (a document's save; a statement asked once for all its documents). The cash module's table
// is taken for the payment when the caller has not opened it. True when recorded.
bool zaplac(const Payment& p, bool* kasa = nullptr);
// What the document odnosnik (on side kier) still owes in the settlement entry ROZRACH stands
// on: its share there less the payments naming it, no more than the entry still awaits, and the
// VAT of that (into *vat_due); an entry without its share, or a document of a negative share (a
// correction), owes as it stands, and so does one owing nothing or below 0 that holds the
// document's share alone (a payment another program made naming no document overpaid it). Two documents joined in one entry are each offered their own:
// an entry owing nothing or below 0 pays a document of a positive share back only what its own
// payments stand above its share (none where another document's credit, a return joined to a
// purchase, makes it so).
double document_due(std::string_view kier, std::string_view odnosnik, double* vat_due);
// ZAPLAC asked, without recording anything, whether a document is paid: true when the amount
// p.kwota settles what its settlement still awaits, or when settlements are not open here;
// false when the document has no settlement or more is still owed.
bool zaplacony(const Payment& p);
// Whether the cash module holds a row of the document (the branch's, of the customer, kind
// and number): the document was passed to cash, at a save or by a statement. A save made
// again of such a document keeps its header's cash mark by it, though it asks for no payment
// (the settlement paid). KASA_OBR is opened for the look when the caller has not opened it;
// false without the table.
bool w_kasie(const std::string& kontrahent, const std::string& dokument,
             const std::string& nr_dowodu);
// INKASUJ(14 args): a receipt straight into the cash module; true when written.
bool inkasuj(const Payment& p);
// DAJ_PLAT(11 args): the one-payment window: amount, date, remarks, payment form and, when
// offered, the split-payment flag and the VAT amount. False when the operator gives up.
// With vat_of, the VAT follows the amount: the window shows vat_of(amount) as the amount is
// changed, until the operator types a VAT of his own, and a VAT the window does not show is
// vat_of of the amount confirmed.
struct PaymentForm {
    double kwota = 0;
    Date data;
    std::string uwagi;
    std::string forma;
    bool split = false;
    double kw_vat = 0;
    std::function<double(double)> vat_of;
};
bool daj_plat(PaymentForm& f, double do_zaplaty, bool split_offered);

// The VAT a payment of `amount` carries of a document's `vat` when `due` is owed and `paid` of
// it with `vat_paid` of the VAT was paid before: its share of the VAT, rounded to the grosz;
// the payment that settles the rest takes the rest of the VAT.
double payment_vat_share(double vat, double due, double paid, double vat_paid, double amount);

// ---- Finance-accounting --------------------------------------------------------------------

// INI_FK(p_przds, p_zkld) / FK_RELEASE(): the module's tables of the enterprise (FK_STAT,
// FK_KONTA, FK_OBR, FK_DOK) opened for the branch, and closed again by the matching release
// (calls nest). False when a table does not open.
bool ini_fk(std::string_view przeds, std::string_view zaklad);
void fk_release();
// ZWROC_KONTO(cKonto): the account number in display form (segments joined by "-").
std::string zwroc_konto(std::string_view konto);
// ZEST_KWOT(cKey, cTable, @acKwoty, cOperation, sp_cfk): adds the amounts of the current
// POZYCJE line to the per-account list under the assignments of the key (group number or
// goods key) in GRKONTA / MATKONTA for the operation: each row is {account, side, amount x
// percent / 100}, the amount chosen by the row's amount code (1 the value at the purchase
// price, 2 at the valuation price of sp_cfk, 3 the VAT, any other the net sale value). False
// with a message when the key has no assignment for the operation: the document must not go
// to finance-accounting with amounts missing.
bool zest_kwot(std::string_view key, std::string_view table, Value& ackwoty,
               std::string_view operacja, int sp_cfk);
// DELKTOW(cTable, cKey, cDescription): deletes the account assignments (GRKONTA or MATKONTA)
// of the branch whose key (klucz) is cKey, of every year, each under its record lock. False,
// with a message naming the description, when one could not be deleted.
bool delktow(std::string_view table, std::string_view key, std::string_view description);
// ZAMKZESTKWOT(@acKwoty): closes the list (rows of one account and side summed, amounts
// rounded, rows of 0 dropped).
void zamkzestkwot(Value& ackwoty);
// DO_EFKI(...): the document or payment posted to finance-accounting (FK_DOK records, one per
// account row of acKwoty and, when the document's own amounts are asked (kwoty_dok), one per
// amount of the private amount variables after them, an internal document's ("w") values when
// it has no net and VAT; a payment without rows posts its variables; FK_OBR turnover of the
// month). True when posted; refused in a closed month.
struct FkPosting {
    std::string rodzaj;      // 1  "S" document, "" payment
    std::string kier;        // 2  "s" / "z" / "w" / "r"
    std::string kontrahent;  // 3
    Date data;               // 6  date of the posting
    std::string dokument;    // 7
    std::string nr_dowodu;   // 8
    Date data_dok;           // 9
    Value ackwoty;           // 21 per-account amounts
    bool kwoty_dok = true;   // 22 the document's own amounts are posted
    std::string id_kurs;     // 23
    double kurs = 0;         // 24
    std::string uwagi;       // 26
    std::string nr_ksef;     // 32
};
bool do_efki(const FkPosting& p);
// INWENTFK(): the go-ahead of the stocktaking document on which NAGLOWEK stands for
// finance-accounting, with its totals added to the caller's private _global_wart (counted
// items at their prices), _global_sp (at the valuation price of sp_cfk), _rozn_nadw
// (surpluses) and _rozn_nied (shortages, as a positive amount). False with a message when the
// document has no items, or when its index does not find every item (the items must be re-indexed).
bool inwentfk();
// DAJ_WEW_SP(sp_cfk): the internal valuation unit price of the current POZYCJE item: 2 the net
// sale price after discounts (value / quantity), or the item's sale price cena_sp when it carries
// no sale value (a warehouse document's item); any other setting the purchase price.
double daj_wew_sp(int sp_cfk);
// The values of the document line POZYCJE stands on, each record's amount rounded to the grosz.
// A line split over lots carries its first lot (its price and il_analit) with the whole
// quantity, every further lot being a share of the same goods and warehouse numbered 0 under it
// (nr_poz_gl its number) with its own price, the lot's quantity in il_analit and no quantity of
// its own: such a line is worth its lots, each at its price. Any other record (a line of one
// lot, a recipe component, a line with no lot quantity) counts its own quantity. POZYCJE ends
// where it stood.
// The value at the purchase price (cena).
double purchase_value();
// The value at the valuation price of sp_cfk (DAJ_WEW_SP): at the net sale price (2) the
// line's own quantity, whatever lots it took.
double valuation_value(int sp_cfk);
// The value at the net sale price (setting 2) of the POZYCJE record's own quantity: a line that
// carries its sale value is worth it (wart_obl), any other its quantity at its sale price.
double sale_valuation();
// Whether the record POZYCJE stands on is a further lot of a line of its document (counted in
// that line's values, not on its own).
bool lot_share();

// ---- Account screens -----------------------------------------------------------------------

// PL_KONT(cYear, cAccount, lEdit, cMask[, NIL, cCustomer]): the chart of accounts of the year,
// positioned on the account; with a customer code, Ins defines that customer's settlement
// account. Returns when the operator leaves it.
void pl_kont(std::string_view rok, std::string_view konto, bool edycja, std::string_view maska,
             std::string_view kontrahent = {});
// EDYTKONTTOW(cTable, cKey, cYear, @konto, @strona, @operacja, @kwota, @procent, NIL, lNew):
// the form of one account assignment; true when confirmed with an account of the chart.
bool edytkonttow(std::string_view table, std::string_view rok, Value& konto, Value& strona,
                 Value& operacja, Value& kwota, Value& procent);
// INISHKONTA / FRESHSHKONTA / SHKONTA / CLOSESHKONTA: the panel of the assignments of a key
// (group number or goods key) in the lower part of the screen: open (the panel is returned),
// redraw, edit (Ins adds, Enter changes, Del removes; changed tells whether anything was
// written) and close.
Value inishkonta(std::string_view table, std::string_view key);
void freshshkonta(const Value& panel, std::string_view table, std::string_view key);
void shkonta(const Value& panel, std::string_view table, std::string_view key, bool& changed);
void closeshkonta(const Value& panel);

// ---- A document that never stood -------------------------------------------------------------

// Every entry the document odnosnik of the branch left in the ledgers open in this run (the
// book, the lump-sum register, the VAT register with its currency and one-stop-shop rows,
// finance-accounting with the turnover its entries added), withdrawn under one undo: for a
// document deleted because it never stood, a receipt the printer did not take. True when
// nothing is left; false, with nothing changed, when a ledger could not be locked or written.
bool withdraw_document_postings(std::string_view odnosnik);

}  // namespace platform::suite
