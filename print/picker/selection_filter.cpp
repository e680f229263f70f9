// The document picker's selection filters: posting-state filters (a document some module in
// force has not received yet), VAT-state filters of the primary-document mode and the
// advance-chain filters, as one table-driven predicate chosen once per run.
//
// Invariants: every predicate tests `aktualny` first; the header's field positions are resolved
// once when the predicate is made, so the scan reads fields by index.
#include "print/picker/selection_filter.h"

#include <optional>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace print {

namespace {

// Which customer a header must carry: Receipt takes the customer number 0, ReceiptNip also the
// given NIP, Own the caller's `_kontrahent`.
enum class Customer { None, Receipt, ReceiptNip, Own };
enum class Stock { None, NicFalseOrSecondary, NicTrue };
// NoPrevious wants a blank `odn_poprz`, while StartOfCustomer wants the number -1 in it. A header
// holding -1 therefore fails NoPrevious, yet passes LastOfChain if its `odn_nast` is blank.
enum class Chain { None, NoPrevious, LastOfChain, StartOfCustomer };
enum class Foreign { None, NoForeign, ForeignFilled };

// Conditions joined by AND, where a member left at its default adds no test. It keeps a plain
// pointer to the NAGLOWEK area and reads whatever record is current there, so the area must stay
// open as long as the predicate is in use.
struct Predicate {
    db::WorkArea* n = nullptr;
    std::vector<int> marks;  // at least one of these numeric fields is 0
    int vat_mark = -1;       // do_vat must equal this (0 or 1)
    Customer customer = Customer::None;
    Stock stock = Stock::None;
    Chain chain = Chain::None;
    Foreign foreign = Foreign::None;
    std::string kontrahent, nip;
    int f_aktualny = -1, f_do_vat = -1, f_kontrahent = -1, f_nip = -1, f_czy_nic = -1,
        f_wtorny = -1, f_poprz = -1, f_nast = -1, f_dok_obcego = -1, f_nr_obcego = -1;

    // A negative index reads as empty text, or as 0 in number(), so an unresolved field acts like
    // a blank one instead of stopping the scan.
    std::string text(int f) const { return f < 0 ? std::string() : n->get(f).as_str(); }
    double number(int f) const { return f < 0 ? 0 : n->get(f).as_num(); }

    bool operator()() const {
        // Without a resolved `aktualny` no header passes, whatever the other settings.
        if (!n || n->eof() || f_aktualny < 0 || !n->get(f_aktualny).as_log()) return false;
        if (!marks.empty()) {
            // One outstanding posting is enough: with `do_fk` 1 and `do_kasy` 0 the header is
            // listed, with both 1 it is not.
            bool any_zero = false;
            for (int f : marks) any_zero = any_zero || number(f) == 0;
            if (!any_zero) return false;
        }
        if (vat_mark >= 0 && number(f_do_vat) != vat_mark) return false;
        switch (customer) {
            case Customer::None:
                break;
            case Customer::Receipt:
                // The comparison is exact, with the 0 right-aligned in six characters; a
                // left-aligned "0" would not match.
                if (text(f_kontrahent) != "     0") return false;
                break;
            case Customer::ReceiptNip:
                if (text(f_kontrahent) != "     0" || text(f_nip) != nip) return false;
                break;
            case Customer::Own:
                if (text(f_kontrahent) != kontrahent) return false;
                break;
        }
        const bool nic = f_czy_nic >= 0 && n->get(f_czy_nic).as_log();
        switch (stock) {
            case Stock::None:
                break;
            case Stock::NicFalseOrSecondary:
                // A header with `czy_nic` false passes at once; one with it true passes only when
                // `wtorny` is 1.
                if (nic && number(f_wtorny) != 1) return false;
                break;
            case Stock::NicTrue:
                if (!nic) return false;
                break;
        }
        switch (chain) {
            case Chain::None:
                break;
            case Chain::NoPrevious:
                if (!alltrim(text(f_poprz)).empty()) return false;
                break;
            case Chain::LastOfChain:
                if (alltrim(text(f_poprz)).empty() || !alltrim(text(f_nast)).empty()) return false;
                break;
            case Chain::StartOfCustomer:
                if (text(f_kontrahent) != kontrahent || val(text(f_poprz)) != -1) return false;
                break;
        }
        switch (foreign) {
            case Foreign::None:
                break;
            case Foreign::NoForeign:
                if (!alltrim(text(f_dok_obcego)).empty()) return false;
                break;
            case Foreign::ForeignFilled:
                if (alltrim(text(f_dok_obcego)).empty() || alltrim(text(f_nr_obcego)).empty())
                    return false;
                break;
        }
        return true;
    }
};

bool flag(const char* name) {
    return memvar::log(name);
}

// Gives empty text when DOKUMENT is not open or stands at its end, so each comparison with "1",
// "2" or "s" then fails.
std::string kind_field(const char* name) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d || d->eof()) return {};
    return db::field_text(*d, name);
}

}  // namespace

// The posting-state filters take precedence: with `czy_vatfk` true this is false even in
// primary-document mode.
bool vat_state_filters(const SelectionInputs& in) {
    return in.czy_filt && !in.czy_vatfk && in.lWz && flag("p_vat");
}

// Tries the modes in a fixed order: no filter, posting state, VAT state, advance chain. The first
// that applies returns, so conditions of different modes are never combined.
std::function<bool()> selection_filter(const SelectionInputs& in) {
    Predicate p;
    p.n = db::areas().find("naglowek");
    if (p.n) {
        auto idx = [&](const char* name) { return p.n->field_index(name); };
        p.f_aktualny = idx("aktualny");
        p.f_do_vat = idx("do_vat");
        p.f_kontrahent = idx("kontrahent");
        p.f_nip = idx("nip_parag");
        p.f_czy_nic = idx("czy_nic");
        p.f_wtorny = idx("wtorny");
        p.f_poprz = idx("odn_poprz");
        p.f_nast = idx("odn_nast");
        p.f_dok_obcego = idx("dok_obcego");
        p.f_nr_obcego = idx("nr_obcego");
    }
    p.kontrahent = memvar::text("_kontrahent");
    std::string nip = in.cNIP;
    // Padded to the field's width because the predicate compares whole texts; a shorter NIP would
    // otherwise never equal the stored, blank-filled one.
    if (!alltrim(nip).empty() && p.n && p.f_nip >= 0)
        nip = padr(nip, db::field_width(*p.n, "nip_parag"));
    p.nip = nip;
    if (!in.czy_filt) return p;

    const std::string magazyn = kind_field("magazyn");
    // Kinds with `magazyn` "1" or "2" switch off the book, VAT and settlement conditions below,
    // which leaves only `fk` able to set a mark.
    const bool dok_wew = magazyn == "1" || magazyn == "2";
    const bool fiscal = kind_field("fiskalny") == "1";
    const bool has_nip = !alltrim(in.cNIP).empty();
    // Falls back to the plain receipt test when the NIP is blank, so a missing NIP does not narrow
    // the list.
    auto receipt = [&](bool with_nip) {
        return with_nip && has_nip ? Customer::ReceiptNip : Customer::Receipt;
    };

    if (in.czy_vatfk) {
        const bool book =
            !dok_wew &&
            ((flag("_wrk_ksiega") && flag("p_ksiega")) ||
             (flag("_wrk_ryczalt") && flag("p_ryczalt") && kind_field("oper_kier") == "s"));
        const bool vat = !dok_wew && flag("_wrk_vat") && flag("p_vat");
        const bool fk = flag("_wrk_fk") && flag("p_fk");
        const bool rozrach = !dok_wew && flag("_wrk_rozrach");
        // The first matching branch wins, so the widest combinations must stay on top. `lp` is
        // used together with `do_vat` or alone: with `fk` and `book` but no `vat`, the only mark
        // is `do_fk`.
        std::vector<const char*> marks;
        if (rozrach && fk && vat && book)
            marks = {"lp", "do_vat", "do_fk", "do_kasy"};
        else if (rozrach && fk && vat)
            marks = {"do_vat", "do_fk", "do_kasy"};
        else if (rozrach && fk)
            marks = {"do_fk", "do_kasy"};
        else if (rozrach)
            marks = {"do_kasy"};
        else if (fk && vat && book)
            marks = {"lp", "do_vat", "do_fk"};
        else if (fk && vat)
            marks = {"do_vat", "do_fk"};
        else if (fk)
            marks = {"do_fk"};
        else if (vat && book)
            marks = {"lp", "do_vat"};
        else if (vat)
            marks = {"do_vat"};
        else if (book)
            marks = {"lp"};
        // With no posting module in force only `aktualny` is tested; the customer and
        // foreign-document conditions are not applied either.
        if (marks.empty()) return p;
        for (const char* m : marks)
            if (p.n) p.marks.push_back(p.n->field_index(m));
        if (in.czy_kontr) p.customer = fiscal ? receipt(true) : Customer::Own;
        // Applies only when `do_fk` is the sole mark. Operation 1 lists headers without a foreign
        // document, a higher one those with both its kind and number filled, and the NIP is then
        // no longer compared.
        if (fk && !rozrach && !vat && in.wew_przes > 0) {
            p.foreign = in.wew_przes == 1 ? Foreign::NoForeign : Foreign::ForeignFilled;
            if (p.customer == Customer::ReceiptNip) p.customer = Customer::Receipt;
        }
        return p;
    }
    if (vat_state_filters(in)) {
        const int co = static_cast<int>(in.co_wz2fakt);
        // The caller must test for this empty function before scanning: copy_headers takes an
        // empty predicate as no condition and would copy every header in scope.
        if (co != 2 && co != 3) return {};
        p.vat_mark = co == 2 ? 0 : 1;
        // For a fiscal kind the NIP counts only with `Dostawy` true; otherwise all receipts of
        // customer 0 qualify.
        if (in.czy_kontr) p.customer = fiscal ? receipt(in.Dostawy) : Customer::Own;
        // Without deliveries the documents without stock, whatever the VAT mark and customer.
        p.stock = in.Dostawy ? Stock::NicFalseOrSecondary : Stock::NicTrue;
        return p;
    }
    // Also reached in primary-document mode when `p_vat` is off. Values other than 1, 2 and 3 add
    // no chain condition, and `czy_kontr` has no effect here: only filter 3 compares the customer.
    const int z = static_cast<int>(in.czyZalCiag);
    if (z == 1) p.chain = Chain::NoPrevious;
    if (z == 2) p.chain = Chain::LastOfChain;
    if (z == 3) p.chain = Chain::StartOfCustomer;
    return p;
}

}  // namespace print
