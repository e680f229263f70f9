// Drawn sequences of saves, payments, deletions and killed saves of sales invoices and purchases
// (saved again under another party, number or, for a sale, kind, and back; a sale with another
// quantity of A, a purchase with another of B, so that what was paid may stand above what it
// owes), of a sale's corrections made by the sales editor (a return of part of what it sold, a
// price down, a price correction of a price correction, and a general correction lowering its
// quantity or price), of a return to the supplier of part of a purchase and of a purchase price
// correction ("Ko ", its row entered in the item form), each received by the warehouse save,
// and of payments in full, in part, or in part and then the rest, of the statement's run to cash
// and bank over one party's documents of a kind, one by one, and of a correction's save killed,
// each step checked against a small
// model of what every document owes: its gross less its payments, once, under the party and number
// its header names (a sale under its customer and number, a purchase under its supplier and the
// supplier's invoice number, a sale's correction under the corrected document's customer and its
// own kind and number, a return to the supplier under the purchase's supplier and the number it is
// received under, a purchase price correction under the supplier's correction kind "Ko " and
// number, each the change it makes); an entry kept by the operator's word stands
// beside it as what it owed then. The header's settlement mark says whether the document stands in
// settlements, and a document paid in full is offered no payment.
// The ledger check reads the folder after every step too.
//
// Every step goes through the program's own path: the sales editor's save (WRITE_ALL) with its
// questions answered on the virtual console, the warehouse save (ZAPIS_DAN), the deletion
// (DEL_DOK) under the modes a run passes, and a save killed at one of its points followed by the
// start's recoveries. RapidCheck draws the sequences from a seed and shrinks a failing one to its
// shortest steps; the failure prints them with the RC_PARAMS string that runs it again alone.
//
// The normal run draws 150 sequences in DrawnSequences.Part1..Part6, each its own CTest entry with
// a seed of its own; ZEL_DRAWN_SEQUENCES=<n> draws n sequences in all (split between the parts),
// RC_PARAMS gives RapidCheck's own settings (seed=..., reproduce=...).
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "desk/deletion/deletion.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "posting/statements/statements.h"
#include "sales/driver/driver.h"
#include "stock/journal/journal.h"
#include "tests/desk/drawn/drawn_saves.h"
#include "tests/support/kill_loop.h"
#include "tests/support/ledger_check.h"
#include "tests/support/next_start.h"
#include "tests/support/suite_payments.h"
#include "tests/warehouse/save/save_fixture.h"
#include "warehouse/warehouse.h"

namespace drawn_settlements {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

// ---------------------------------------------------------------------------------------------
// What the drawing knows: the documents begun so far, by side, and whether a deletion took one.

struct Drawn {
    std::vector<char> side;  // 's' a sale, 'z' a purchase, 'k' a sale's return correction, in
                             // the order begun
    std::vector<bool> gone;  // deleted (a killed new document may also be absent)
};

// A document as a step names it: the n-th of its side (so that a step of the other side taken
// out while shrinking leaves the reference as it was).
struct Ref {
    char side = 's';
    size_t n = 0;
    // Its index in the order begun (npos: none such).
    size_t in(const std::vector<char>& sides) const {
        size_t k = 0;
        for (size_t i = 0; i < sides.size(); ++i)
            if (sides[i] == side && k++ == n) return i;
        return std::string::npos;
    }
    bool live_in(const Drawn& m) const {
        const size_t i = in(m.side);
        return i != std::string::npos && !m.gone[i];
    }
    std::string name() const {
        return (side == 's'   ? "sale "
                : side == 'k' ? "correction "
                              : "purchase ") +
               std::to_string(n + 1);
    }
};

// One of the documents begun, drawn.
Ref drawn_ref(const Drawn& m) {
    RC_PRE(!m.side.empty());
    const size_t i = *rc::gen::inRange<size_t>(0, m.side.size());
    Ref r{m.side[i], 0};
    for (size_t j = 0; j < i; ++j) r.n += m.side[j] == m.side[i];
    return r;
}

// The parties and numbers the steps draw from: a few of each, so that a change is often
// changed back and two documents often meet under one key.
const char* const kParties[] = {"     1", "     2", "     3"};
const char* const kSaleKinds[] = {"Fa", "Fb"};
const char* const kSaleNumbers[] = {"FS 1/2024", "FS 2/2024", "FS 3/2024", "FS 4/2024"};
const char* const kInvoiceNumbers[] = {"FZ 7/2024", "FZ 8/2024", "FZ 9/2024"};
const char* const kCorrectionNumbers[] = {"KS 1/2024", "KS 2/2024", "KS 3/2024"};

using drawn_testing::Answers;

std::string show_answers(const Answers& a, bool old_entry = false) {
    std::string s;
    if (a.ask_send) s += a.send ? ", passed to settlements: Tak" : ", passed to settlements: Nie";
    if (old_entry) s += a.take_off ? ", old entry removed: Tak" : ", old entry removed: Nie";
    s += a.pay == 0   ? ", no payment asked"
         : a.pay == 1 ? ", payment: Nie"
         : a.pay == 2 ? ", payment: Tak, in full"
         : a.pay == 3 ? ", payment: Tak, 10.00"
                      : ", payment: Tak, 10.00, then the rest";
    return s;
}

// Steps held back while the program's faults they meet are being mended, so that the normal
// run passes meanwhile; once the mends are in, kHoldBackKnownFaults is false and every run draws
// everything. ZEL_DRAWN_ALL=1 draws everything now, ZEL_DRAWN_ALL=<names> (comma-separated)
// the steps of those names:
// - payments: a payment taken at a save (a paid document saved again under another number or
//   party leaves its payment on the old entry; a purchase joining an entry is offered the whole
//   entry, and its payment does not name it);
// - not-passed: "Nie" to "Czy przesl`ac` informacje do rozrachunko`w ?" on a document saved
//   again (it stays marked as passed under data it does not stand under);
// - kills: a kill during the save of a document saved again (after the start its header names
//   the new data, marked as passed, its share under the old), or of a new purchase (its entry
//   stands, its header is not marked);
// - kept: "Nie" to "Czy usuna`c` stary zapis w rozrachunkach ?" (the document brought back
//   under the kept entry owes there twice);
// - left-keys: a key another document has stood under, taken by a new document or one saved
//   again (the entry it joins still names the document that left it; one a deletion kept is
//   taken down by the newcomer's value).
constexpr bool kHoldBackKnownFaults = false;

bool held_back(const char* name) {
    return drawn_testing::held_back(kHoldBackKnownFaults, name);
}

rc::Gen<Answers> answers() {
    if (held_back("payments"))
        return rc::gen::build<Answers>(rc::gen::set(&Answers::ask_send, rc::gen::arbitrary<bool>()),
                                       rc::gen::set(&Answers::send, rc::gen::arbitrary<bool>()),
                                       rc::gen::set(&Answers::take_off, rc::gen::arbitrary<bool>()),
                                       rc::gen::set(&Answers::pay, rc::gen::inRange(0, 2)));
    return rc::gen::build<Answers>(rc::gen::set(&Answers::ask_send, rc::gen::arbitrary<bool>()),
                                   rc::gen::set(&Answers::send, rc::gen::arbitrary<bool>()),
                                   rc::gen::set(&Answers::take_off, rc::gen::arbitrary<bool>()),
                                   rc::gen::set(&Answers::pay, rc::gen::inRange(0, 5)));
}

class Sequence;
using Step = rc::state::Command<Drawn, Sequence>;

// ---------------------------------------------------------------------------------------------
// The model: each document as its header should stand, and what stands beside the documents.

// A settlement key: side and kind ("sFa": a sale of kind "Fa "), party, number.
using Key = std::tuple<std::string, std::string, std::string>;

std::string side_kind(char side, const std::string& kind) {
    return std::string(1, side) + platform::alltrim(kind);
}

std::string show_key(const Key& k) {
    const std::string& sk = std::get<0>(k);
    return std::string(sk[0] == 's' ? "sales " : "purchases ") + sk.substr(1) + " of party " +
           platform::alltrim(std::get<1>(k)) + " \"" + std::get<2>(k) + "\"";
}

std::string money(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

struct Doc {
    char side = 's';
    std::string kind = "Fa";  // a sale's kind; a purchase's supplier's document kind "Fo"
    std::string odn;          // its reference
    std::string name;         // as the steps name it: "sale 1", "purchase 2"
    std::string party, number;
    double qty = 5;           // a sale's quantity of A (10.00 net, 23 % VAT), a purchase's of B; a
                              // correction's given back or corrected
    bool correction = false;  // a sale's return ("Zo ") or price ("Kf ") correction, of `of`
    std::string of;
    double price = 10;    // a sale's or a price correction's price of A after it
    double returned = 0;  // a sale's quantity its corrections gave back
    double gross = 0, paid = 0;
    bool passed = false;  // stands in settlements (its header's mark)
    bool live = true;
    // Where its share stood when a save left it out of settlements ("Nie" to passing it on): it
    // may stand there until the document is passed on again.
    std::optional<std::pair<Key, double>> pending;
    // Entries the operator kept under the document's earlier data ("Nie" to removing the old
    // entry): what the document owed there then. Taken up again when it comes back.
    std::map<Key, double> kept;
    Key key() const {
        // A purchase and a return to the supplier stand under the supplier's invoice kind, a
        // purchase price correction under the supplier's correction kind "Ko ".
        const std::string k = side == 'z' ? (kind == "Ko" ? "Ko" : "Fo") : kind;
        return Key{side_kind(side, k), platform::alltrim(party), number};
    }
    double owes() const { return platform::e_round(gross - paid, 2); }
};

double sale_gross(double qty) {
    const double net = qty * 10;
    return platform::e_round(net + platform::e_round(net * 0.23, 2), 2);
}
// Each purchase: 5 A at 2.50 and 3 B at 5.00, 27.50 net and 6.33 VAT; saved again with 2 or 4
// B: 22.50 net and 5.18 VAT (23 % of it 5.175), or 32.50 and 7.48 (7.475).
constexpr double kPurchaseGross = 33.83;
double purchase_vat(double b) {
    return b == 2 ? 5.18 : b == 4 ? 7.48 : 6.33;
}
double purchase_gross(double b) {
    return platform::e_round(12.5 + 5 * b + purchase_vat(b), 2);
}

// ---------------------------------------------------------------------------------------------
// The fixture: the warehouse save's folder (which is the sales save's too) with settlements on
// and the book, VAT and finance postings off, its documents and its model.

class DrawnSettlements : public drawn_testing::DrawnSaves {
  protected:
    void SetUp() override {
        DrawnSaves::SetUp();
        // Stock of A for every sale a sequence makes: a lot of 1000 more on its card.
        lot("A", 1, 2.0, 1000, 3);
        change(1, {{"ilosc", Value(1010.0)}});
        saved_kinds();
        // The purchase price correction kind, settled.
        purchase_correction_kind();
        mark_kind("Ko ", {{"rozrach", "1"}});
    }

  public:
    // ---- the sales side: A at 10.00 ----
    // A new invoice of A x qty under the customer and number; its reference ("" not saved).
    std::string new_sale(const std::string& party, const std::string& number, double qty) {
        return save_new_sale(party, number, {{"A", qty}});
    }
    // A return correction of the stored invoice odn, of qty of A given back; its reference
    // ("" not saved).
    std::string new_return(const std::string& odn, const std::string& number, double qty) {
        return save_new_return(odn, number, {{"A", qty}});
    }

    // A correction of the stored document odn made by the sales editor (`mode` 12: of its
    // price, 15: a general one): the document opened as its correction, its lines as stored,
    // `change` setting its line of A as the item editor sets it (false: the editor refused it),
    // the totals reckoned as `reckon` says; saved under the number. Its reference ("" not
    // saved).
    std::string save_correction(const std::string& odn, const std::string& number, int mode,
                                int reckon, const std::function<bool(db::WorkArea&)>& change) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return "";
        area("tymczas").table().zap();
        open_as(mode, rec);
        std::string made;
        if (sales::load_stored_header() == sales::StoredHeader::kLoaded &&
            sales::load_stored_items()) {
            sale_header_data();
            mv::assign("_data_dok", Value(platform::make_date(2024, 3, 15)));
            mv::assign("text_dowodu", Value(number));
            if (change(work_line("A"))) {
                sales::_oblicz(Value(reckon));
                sales::daj_wart_vat(sales::totals_kind());
                if (sales::write_all(Value("tak"), Value(false), Value()))
                    made = mv::text("_odnosnik");
            }
        }
        db::semaf_f(true);
        state_.reset();
        area("tymczas").table().zap();
        return made;
    }
    // A price correction of the stored document odn (an invoice or a price correction of one):
    // the price of A set to `price`, the totals the change.
    std::string new_price_correction(const std::string& odn, const std::string& number,
                                     double price) {
        return save_correction(odn, number, 12, 6, [&](db::WorkArea& a) {
            db::put_field(a, "cena_sp", Value(price));
            return true;
        });
    }
    // A general correction of the stored invoice odn: the quantity of A set to `qty` as the item
    // editor of a general correction takes it (0 too) and its price to `price`.
    std::string new_general_correction(const std::string& odn, const std::string& number,
                                       double qty, double price) {
        return save_correction(odn, number, 15, 5, [&](db::WorkArea& a) {
            db::put_field(a, "cena_sp", Value(price));
            const double before = db::field_num(a, "ilosc");
            db::put_field(a, "ilosc", Value(qty));
            return sales::s_ok_ilosc(before, false, 0, true, true, false, nullptr, true);
        });
    }
    // The stored invoice opened again, its customer, number and quantity set, saved.
    bool resave_sale(const std::string& odn, const std::string& party, const std::string& number,
                     double qty, double old_qty, const std::string& kind = "") {
        std::map<std::string, double> quantities;
        if (qty != old_qty) quantities["A"] = qty;
        return resave_sale_lines(odn, party, number, quantities, kind);
    }

    // ---- the purchase side: 5 A at 2.50 and b B at 5.00 ----
    std::string new_purchase(const std::string& party, const std::string& nr_obcy) {
        return save_new_purchase(party, nr_obcy, {{"A", 5, 2.5}, {"B", 3, 5.0}}, purchase_vat(3));
    }

    // A return to the supplier of 2 A at 2.50 (5.00 net, 1.15 VAT) from the purchase odn,
    // received by the warehouse save under the supplier's correction nr_obcy and naming the
    // purchase's invoice as corrected; its reference ("" not saved).
    std::string new_supplier_return(const std::string& odn, const std::string& nr_obcy) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return "";
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string party = db::field_text(n, "kontrahent");
        const std::string corrected = db::field_text(n, "nr_obcego");
        area("tymczas").table().zap();
        platform::suite::ini_stawki(2);
        begin_wh("5");
        mv::assign("_kontrahent", Value(party));
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value(nr_obcy));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
        mv::assign("_kzp_dokum", Value("Fo "));
        mv::assign("_kzp_numer", Value(platform::padr(platform::rtrim(corrected), 50)));
        rows({{"A", 2, 2.5}});
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        db::put_field(t, "odl_vat", Value("P"));
        db::put_field(t, "vat_symbol", Value("S"));
        mv::assign("_kw_podatku", Value(1.15));
        const bool ok = save_wh();
        const std::string made = ok ? mv::text("_odnosnik") : "";
        wh_state_.reset();
        area("tymczas").table().zap();
        return made;
    }
    // A purchase price correction ("Ko ", a discount "5a" or a price rise "5b") of the purchase
    // odn, its row entered in the item form as the browse's Ins key opens it: the lot of A at
    // 2.50 repriced to `price` for qty, VAT at 23 % ("S") deducted in full. The header is
    // left for the save; false when the form took no row.
    bool begin_purchase_correction(const std::string& odn, const std::string& nr_obcy, double qty,
                                   double price) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return false;
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string party = db::field_text(n, "kontrahent");
        const std::string corrected = db::field_text(n, "nr_obcego");
        area("tymczas").table().zap();
        platform::suite::ini_stawki(2);
        const char* op = price < 2.5 ? "5a" : "5b";
        begin_wh(op);
        for (const auto& [name, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"_rodz_ewid", Value("")},
                                                                  {"spr_upr_09", Value(false)},
                                                                  {"spr_upr_08", Value(false)},
                                                                  {"wal_cena", Value(0)},
                                                                  {"wal_cena_bez", Value(0)},
                                                                  {"_o_p_vat", Value("2")},
                                                                  {"jest_tym_rec", Value(false)},
                                                                  {"czy_opak", Value(false)},
                                                                  {"ok_pow_op", Value(false)},
                                                                  {"suma_wart", Value(0)},
                                                                  {"wart_import", Value(0)},
                                                                  {"suma_brut", Value(0)}})
            wh_state_->declare(name, v);
        mv::assign("_bon_proc", Value(0));
        mv::assign("_kontrahent", Value(party));
        // The supplier's document as the header form leaves it: its kind as proposed ("Ko "),
        // its number typed, the invoice it corrects named.
        mv::assign("_dok_obcy", Value("Ko "));
        mv::assign("_nr_obcy", Value(nr_obcy));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
        mv::assign("_kzp_dokum", Value("Fo "));
        mv::assign("_kzp_numer", Value(platform::padr(platform::rtrim(corrected), 50)));
        mv::assign("_typ", Value("nic_zk"));
        mv::assign("_dokument", Value("Ko "));
        propose("Ko ", "_nr_dowodu", "text_dowodu");
        keys()
            .type("S")
            .key(term::K_ENTER)  // the VAT rate, 23 % (the card gives none)
            .key(term::K_ENTER)  // deducted in full
            .type("2.50")
            .key(term::K_ENTER)  // the price of the lot
            .type(money(price))
            .key(term::K_ENTER)  // the new price
            .type(std::to_string(static_cast<int>(qty)))
            .key(term::K_ENTER);  // quantity
        db::areas().select_area(area("tymczas").number());
        // The item form's settings, given back after it.
        std::vector<std::pair<const char*, Value>> form{
            {"sp_ceny", Value(false)},   {"sp_kontrol", Value(false)}, {"sp_kkol", Value(1)},
            {"sp_ilosc", Value(0)},      {"sp_axiscom", Value(0)},     {"sp_shcenyz", Value(false)},
            {"sp_bonzak", Value(false)}, {"sp_pict", Value("@!")}};
        for (auto& [name, v] : form) {
            const Value was = mv::value(name);
            set(name, v);
            v = was;
        }
        bool ok = false;
        try {
            ok = warehouse::ins_poz("A", 1, 0);
        } catch (const term::ScriptEnded&) {
            ok = false;
        }
        for (const auto& [name, v] : form) set(name, v);
        item_screen_ = term::screen_text();
        keys() = term::VirtualBackend();
        if (!ok) {
            wh_state_.reset();
            area("tymczas").table().zap();
            term::cls();
        }
        return ok;
    }
    // ... and saved by the warehouse save; its reference ("" not saved). The editor's screen
    // is left after it.
    std::string save_purchase_correction() {
        const bool ok = save_wh();
        const std::string made = ok ? mv::text("_odnosnik") : "";
        wh_state_.reset();
        area("tymczas").table().zap();
        term::cls();
        return made;
    }
    std::string item_screen_;

    // The stored purchase opened again, its supplier, supplier's number and quantity of B (`b`,
    // stored `was_b`) set, saved.
    bool resave_purchase(const std::string& odn, const std::string& party,
                         const std::string& nr_obcy, double b = 3, double was_b = 3) {
        return resave_purchase_rows(odn, party, nr_obcy, {{"A", 5, 2.5}, {"B", b, 5.0}}, {5, was_b},
                                    purchase_vat(b));
    }

    // ---- the statement's run to cash and bank over March 2024 for the documents of `kind`
    // of one party, one by one ("Wszystkie - pojedynczo"), its messages answered ----
    bool cash_run(const std::string& kind, const std::string& party) {
        mv::PrivateScope scope;
        if (!zel_test::choose_statement_run(scope, area("dokument"), kind, std::string(6, ' ')))
            return false;
        mv::assign("tekst_3", Value("Wszystkie - pojedynczo"));
        mv::assign("tekst_4", Value("Wybrany"));
        mv::assign("_kontrahent", Value(party));
        db::areas().select_area(area("naglowek").number());
        posting::przesyl_do(3, false, true, false, 0);
        return true;
    }
    // Whether the document's header is marked as passed to cash and bank.
    bool cashed(const std::string& odn) {
        const uint32_t rec = header_rec(odn);
        if (!rec) return false;
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        return db::field_num(n, "do_kasy") != 0;
    }

    // ---- what the tables hold ----
    struct Entry {
        double owed = 0, value = 0;
        int records = 0;
    };
    std::map<Key, Entry> entries() {
        std::map<Key, Entry> out;
        db::WorkArea& w = area("rozrach");
        for (uint32_t r : live("rozrach")) {
            w.go_to(r);
            const Key k{platform::alltrim(db::field_text(w, "oper_kier")) +
                            platform::alltrim(db::field_text(w, "dokument")),
                        platform::alltrim(db::field_text(w, "kontrahent")),
                        platform::alltrim(db::field_text(w, "nr_dowodu"))};
            Entry& e = out[k];
            e.owed = platform::e_round(e.owed + db::field_num(w, "do_zaplaty"), 2);
            e.value = platform::e_round(e.value + db::field_num(w, "wartosc"), 2);
            ++e.records;
        }
        return out;
    }
    std::string entries_text() {
        std::string s;
        for (const auto& [k, e] : entries())
            s += "  " + show_key(k) + ": value " + money(e.value) + ", to pay " + money(e.owed) +
                 " (" + std::to_string(e.records) + " record" + (e.records == 1 ? "" : "s") + ")\n";
        return s.empty() ? "  (none)\n" : s;
    }
    double payments_of(const std::string& odn) {
        double sum = 0;
        db::WorkArea& p = area("platnosc");
        for (uint32_t r : live("platnosc")) {
            p.go_to(r);
            if (db::field_text(p, "vat_odn") == odn) sum += db::field_num(p, "kwota");
        }
        return platform::e_round(sum, 2);
    }
    struct Header {
        bool found = false;
        std::string kind, party, number;
        double gross = 0;
        bool passed = false;
    };
    Header header(const Doc& d) {
        Header h;
        const uint32_t rec = header_rec(d.odn);
        if (!rec) return h;
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        h.found = true;
        h.party = db::field_text(n, "kontrahent");
        h.kind = d.side == 's' ? platform::alltrim(db::field_text(n, "dokument"))
                               : platform::alltrim(db::field_text(n, "dok_obcego"));
        h.number = platform::alltrim(db::field_text(n, d.side == 's' ? "nr_dowodu" : "nr_obcego"));
        h.gross =
            platform::e_round(db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku"), 2);
        h.passed = db::field_value(n, "rozrach").as_log(false);
        return h;
    }

    friend class Sequence;
};

// A sale "FS 1/2024" of customer 1 (12.30) saved again as "FS 2/2024", its old entry kept
// ("Nie" to removing it), then saved again under customer 2, kind "Fb", and left out of
// settlements ("Nie" to passing it on): its shares stand under both numbers of customer 1, the
// newest under "FS 2/2024". The cash run of customer 2's "Fb" documents pays the sale's 12.30
// there; the entry the operator kept under "FS 1/2024" still owes its 12.30.
TEST_F(DrawnSettlements, TheCashRunPaysADocumentLeftOutOfSettlementsOnItsNewestShare) {
    const std::string odn = new_sale("     1", "FS 1/2024", 1);
    ASSERT_FALSE(odn.empty());
    Answers keep;
    keep.take_off = false;
    ASSERT_TRUE(with_answers(keep, [&] { return resave_sale(odn, "     1", "FS 2/2024", 1, 1); }));
    Answers left_out = keep;
    left_out.ask_send = true;
    left_out.send = false;
    ASSERT_TRUE(with_answers(left_out,
                             [&] { return resave_sale(odn, "     2", "FS 1/2024", 1, 1, "Fb"); }));
    ASSERT_TRUE(asked("pass to settlements"));
    using Owed = std::map<Key, double>;
    auto owed = [this] {
        Owed o;
        for (const auto& [k, e] : entries()) o[k] = e.owed;
        return o;
    };
    ASSERT_EQ(owed(),
              (Owed{{{"sFa", "1", "FS 1/2024"}, 12.30}, {{"sFa", "1", "FS 2/2024"}, 12.30}}));
    ASSERT_TRUE(with_answers(Answers{}, [&] { return cash_run("Fb ", "     2"); }));
    EXPECT_EQ(owed(), (Owed{{{"sFa", "1", "FS 1/2024"}, 12.30}, {{"sFa", "1", "FS 2/2024"}, 0}}));
    EXPECT_NEAR(payments_of(odn), 12.30, 0.001);
}

// A sale "FS 1/2024" of customer 1 (12.30) deleted with its entry kept ("Nie usuwac` z`adnych":
// the entry owes its 12.30, naming no document), then a new sale under that number left out of
// settlements ("Nie" to passing it on). The cash run of customer 1's "Fa " documents finds no
// settlement of the new sale's own: the kept entry still owes its 12.30, nothing is paid naming
// the new sale, and it is not marked as passed to cash.
TEST_F(DrawnSettlements, TheCashRunPaysNoDocumentLeftOutOfSettlementsOnAnEntryADeletionKept) {
    ledger_.start(dir);
    const std::string first = new_sale("     1", "FS 1/2024", 1);
    ASSERT_FALSE(first.empty());
    std::string why;
    ASSERT_TRUE(delete_doc(first, 4, 4, why)) << why;
    Answers left_out;
    left_out.ask_send = true;
    left_out.send = false;
    std::string odn;
    ASSERT_TRUE(with_answers(left_out, [&] {
        odn = new_sale("     1", "FS 1/2024", 1);
        return !odn.empty();
    }));
    ASSERT_TRUE(asked("pass to settlements"));
    using Owed = std::map<Key, double>;
    auto owed = [this] {
        Owed o;
        for (const auto& [k, e] : entries()) o[k] = e.owed;
        return o;
    };
    ASSERT_EQ(owed(), (Owed{{{"sFa", "1", "FS 1/2024"}, 12.30}}));
    ASSERT_TRUE(with_answers(Answers{}, [&] { return cash_run("Fa ", "     1"); }));
    EXPECT_EQ(owed(), (Owed{{{"sFa", "1", "FS 1/2024"}, 12.30}}));
    EXPECT_NEAR(payments_of(odn), 0, 0.001);
    EXPECT_FALSE(cashed(odn));
    for (const std::string& v : ledger_.violations(ledger_skip_)) ADD_FAILURE() << v;
}

// A sale "FS 1/2024" of 2 A (24.60) and its general correction "KS 1/2024" taking A down to 0
// (-24.60): a correction of that correction has no quantity left to correct. A price cut, a
// price rise and a return of 1 A (lowered by the save's check to the 0 the correction holds) are
// each refused with "Brak pozycji do skorygowania !" before anything is written: no header of
// theirs, the two entries owing as they did, the card as it stood, no journal left.
TEST_F(DrawnSettlements, ACorrectionOfAGeneralCorrectionThatLeftNoQuantityIsRefused) {
    ledger_.start(dir);
    const std::string sale = new_sale("     1", "FS 1/2024", 2);
    ASSERT_FALSE(sale.empty());
    const std::string general = new_general_correction(sale, "KS 1/2024", 0, 10);
    ASSERT_FALSE(general.empty());
    using Owed = std::map<Key, double>;
    auto owed = [this] {
        Owed o;
        for (const auto& [k, e] : entries()) o[k] = e.owed;
        return o;
    };
    const Owed before{{{"sFa", "1", "FS 1/2024"}, 24.60}, {{"sKf", "1", "KS 1/2024"}, -24.60}};
    ASSERT_EQ(owed(), before);
    const size_t headers = live("naglowek").size();
    const double card = card_quantity("A");
    const std::pair<const char*, std::function<std::string()>> corrections[] = {
        {"a price cut", [&] { return new_price_correction(general, "KS 2/2024", 9); }},
        {"a price rise",
         [&] {
             return save_correction(general, "KS 2/2024", 13, 6, [](db::WorkArea& a) {
                 db::put_field(a, "cena_sp", Value(11.0));
                 return true;
             });
         }},
        {"a return", [&] { return new_return(general, "KS 2/2024", 1); }},
    };
    for (const auto& c : corrections) {
        SCOPED_TRACE(c.first);
        std::string made = "not run";
        with_answers(Answers{}, [&] {
            made = c.second();
            return true;
        });
        EXPECT_EQ(made, "");
        EXPECT_TRUE(asked("nothing to correct"));
        EXPECT_EQ(live("naglowek").size(), headers);
        EXPECT_EQ(owed(), before);
        EXPECT_EQ(card_quantity("A"), card);
        EXPECT_FALSE(journal_left());
    }
    for (const std::string& v : ledger_.violations(ledger_skip_)) ADD_FAILURE() << v;
}

// The drawn folder keeps no book of revenue (its module off): a sale, its saving again and its
// return correction, saved as the drawn steps save them, go to no book and tell nothing of it
// ("Brak otwartej bazy ksiega !", "Dokument nie został zaksięgowany !").
TEST_F(DrawnSettlements, TheDrawnSavesTellNothingOfTheBookTheFolderDoesNotKeep) {
    std::string odn;
    const std::vector<std::pair<const char*, std::function<bool()>>> saves = {
        {"a sale",
         [&] {
             odn = new_sale("     1", "FS 1/2024", 2);
             return !odn.empty();
         }},
        {"the sale saved again", [&] { return resave_sale(odn, "     1", "FS 1/2024", 3, 2); }},
        {"its return", [&] { return !new_return(odn, "KS 1/2024", 1).empty(); }},
    };
    for (const auto& [what, save] : saves) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(with_answers(Answers{}, save));
        for (const std::string& q : screen_.asked)
            for (const char* book : {"ksieg", "księg", "KSIEG", "KSIĘG"})
                EXPECT_EQ(q.find(book), std::string::npos) << q;
    }
}

// ---------------------------------------------------------------------------------------------
// The system under test: the fixture's folder and the model of what it should hold.

class Sequence {
  public:
    // An entry as the ledger check names it.
    static std::string entry_name(const Key& k) {
        const std::string& sk = std::get<0>(k);
        return "settlement " + sk.substr(0, 1) + " " + sk.substr(1) + " " + std::get<2>(k) +
               " of " + std::get<1>(k) + ":";
    }
    using Fixture = DrawnSettlements;
    explicit Sequence(DrawnSettlements& f) : f_(f) {}
    // The drawing's state at a sequence's start: no document begun.
    Drawn start() const { return {}; }
    DrawnSettlements& f() { return f_; }
    std::vector<Doc> docs;             // by the order begun (the drawing's indexes)
    std::map<Key, double> orphans;     // entries a deletion kept: what they owed then
    std::vector<std::string> log;      // the steps as run, in words
    std::vector<std::string> resaved;  // references saved again (for the ledger check)
    // The documents (by name) that have stood under each key, and "kept" for an entry a
    // deletion kept.
    std::map<Key, std::set<std::string>> ever;

    // Whether a document named `me` may take the key: always, unless the known faults are held
    // back, when a key another document has stood under (its entry may still name that one)
    // is not taken; a purchase joining the documents that stand there now may (join).
    bool may_take(const Key& k, const std::string& me, bool join = false) const;

    Doc* doc(const Ref& r) {
        std::vector<char> sides;
        for (const Doc& d : docs) sides.push_back(d.correction ? 'k' : d.side);
        const size_t i = r.in(sides);
        return i != std::string::npos && docs[i].live ? &docs[i] : nullptr;
    }
    std::string note(const std::string& s) {
        log.push_back(s);
        return s;
    }
    // The documents' new count of a side, for their names.
    int count(char side) const {
        int n = 0;
        for (const Doc& d : docs) n += (d.correction ? 'k' : d.side) == side;
        return n;
    }

    // The model's rules against the tables after a step; failure says which and the amounts.
    void check(const std::string& step) {
        for (const Doc& d : docs)
            if (d.live && !d.name.empty()) ever[d.key()].insert(d.name);
        for (const auto& [k, v] : orphans) ever[k].insert("kept");
        std::string failed;
        // What each key should owe: the documents standing there and the kept entries, exactly;
        // and what may stand there beside it (a share left out of settlements, an entry kept
        // under data a document has left).
        std::map<Key, double> due;
        std::map<Key, std::vector<double>> may;
        for (const Doc& d : docs) {
            if (!d.live) continue;
            if (d.passed) due[d.key()] = platform::e_round(due[d.key()] + d.owes(), 2);
            if (!d.passed && d.pending) may[d.pending->first].push_back(d.pending->second);
            for (const auto& [k, v] : d.kept)
                if (k != d.key() || !d.passed) may[k].push_back(v);
        }
        for (const auto& [k, v] : orphans) due[k] = platform::e_round(due[k] + v, 2);
        const std::map<Key, DrawnSettlements::Entry> have = f_.entries();
        std::set<Key> keys;
        for (const auto& [k, v] : due) keys.insert(k);
        for (const auto& [k, v] : have) keys.insert(k);
        for (const Key& k : keys) {
            const double want = due.count(k) ? due[k] : 0;
            const double got = have.count(k) ? have.at(k).owed : 0;
            const std::vector<double>& extra = may[k];
            bool ok = false;
            // Any of the optional amounts may stand (each entry kept or taken up).
            for (unsigned mask = 0; mask < (1u << extra.size()) && !ok; ++mask) {
                double sum = want;
                for (size_t i = 0; i < extra.size(); ++i)
                    if (mask & (1u << i)) sum += extra[i];
                ok = std::fabs(platform::e_round(sum, 2) - got) < 0.005;
            }
            if (ok) continue;
            std::string who;
            for (const Doc& d : docs)
                if (d.live && d.passed && d.key() == k)
                    who += (who.empty() ? "" : ", ") + d.name + " (" + money(d.gross) + " less " +
                           money(d.paid) + " paid)";
            if (orphans.count(k))
                who += (who.empty() ? "" : ", ") + std::string("an entry a deletion kept (") +
                       money(orphans.at(k)) + ")";
            std::string maybe;
            for (double e : extra) maybe += (maybe.empty() ? "" : ", ") + money(e);
            failed += "  owed under " + show_key(k) + ": " + money(got) + " where " + money(want) +
                      " is due" + (who.empty() ? " (no document's key)" : " (" + who + ")") +
                      (maybe.empty() ? "" : ", or with the kept " + maybe) + "\n";
        }
        // Each header's settlement mark says whether the document stands in settlements.
        for (const Doc& d : docs) {
            if (!d.live) continue;
            const DrawnSettlements::Header h = f_.header(d);
            if (!h.found) {
                failed += "  " + d.name + ": its header is gone\n";
                continue;
            }
            if (h.passed != d.passed)
                failed += "  " + d.name + ": its header " + (h.passed ? "is" : "is not") +
                          " marked as passed to settlements, its settlement " +
                          (d.passed ? "stands" : "does not stand") + " under its data\n";
        }
        // The ledger check of the folder against the empty one the sequence began on.
        // The ledger check reckons an entry by the documents' shares in it, what a deletion kept
        // there among them; one the operator kept under old data names the document still, and
        // the amount it owes there is told apart by the model above.
        std::set<std::string> kept_entries;
        for (const Doc& d : docs)
            for (const auto& [k, v] : d.kept) kept_entries.insert(entry_name(k));
        std::string ledger;
        for (const std::string& v : f_.ledger_.violations(f_.ledger_skip_)) {
            bool explained = false;
            // ... and an entry kept under old data names the document still (it owes there
            // what it owed then, beside what it owes under its own data).
            if (v.rfind("settlements:", 0) == 0 && (v.find(": holds ") != std::string::npos ||
                                                    v.find(": owes twice: ") != std::string::npos))
                for (const std::string& e : kept_entries) {
                    const std::string under = e.substr(0, e.size() - 1);  // without its colon
                    explained = explained || v.find(e) != std::string::npos || v.ends_with(under);
                }
            if (!explained) ledger += "  ledger check: " + v + "\n";
        }
        if (failed.empty() && ledger.empty()) return;
        std::string steps;
        for (size_t i = 0; i < log.size(); ++i)
            steps += "  " + std::to_string(i + 1) + ". " + log[i] + "\n";
        RC_FAIL("after \"" + step + "\":\n" + failed + ledger + "the steps:\n" + steps +
                "settlements:\n" + f_.entries_text());
    }

  private:
    DrawnSettlements& f_;
};

bool Sequence::may_take(const Key& k, const std::string& me, bool join) const {
    if (!held_back("left-keys")) return true;
    const auto it = ever.find(k);
    if (it == ever.end()) return true;
    for (const std::string& who : it->second) {
        if (who == me) continue;
        bool there_now = false;
        for (const Doc& d : docs)
            there_now = there_now || (d.live && d.passed && d.name == who && d.key() == k);
        if (!join || !there_now) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The steps.

// The questions a save asked that the model reads: whether the old entry was kept, whether the
// document was passed on, what was paid.
void after_save(Sequence& s, Doc& d, const Answers& a, const Key& before_key, double before_owes,
                bool was_passed, std::string& words) {
    DrawnSettlements& f = s.f();
    const bool sent = !(a.ask_send && f.asked("pass to settlements") && !a.send);
    const bool moved = d.key() != before_key;
    // Not passed on again, and nothing it posted changed: it stands as it stood.
    if (!sent && was_passed && !moved && d.owes() == before_owes) return;
    if (!sent) {
        // Left out of settlements: what it posted may stand where it stood, its mark cleared.
        if (was_passed) d.pending = std::pair{before_key, before_owes};
        d.passed = false;
        return;
    }
    if (f.asked("old entry") && !a.take_off) {
        // The operator keeps the entry under the old data as it stood, less the payments naming
        // the document: they go with its share to the entry under its new data, and the kept
        // entry owes what they paid again.
        if (was_passed && moved) d.kept[before_key] = platform::e_round(before_owes + d.paid, 2);
        if (!was_passed && d.pending && d.pending->first != d.key())
            d.kept[d.pending->first] = platform::e_round(d.pending->second + d.paid, 2);
    }
    // "Tak" takes off every entry kept under old data with the one the document leaves.
    if (f.asked("old entry") && a.take_off) d.kept.clear();
    d.kept.erase(d.key());
    d.pending.reset();
    d.passed = true;
    if (f.asked("payment")) {
        if (d.owes() == 0) {
            s.log.push_back(words);
            s.check(words);  // the amounts first
            RC_FAIL("\"" + words + "\": a payment was offered for " + d.name +
                    ", which owes nothing");
        }
        // What the payments naming the document hold (the window proposes what the entry
        // owes, which may be more than the document's own share: told by the rules above).
        if (a.pay >= 2 && f.asked("payment window")) d.paid = f.payments_of(d.odn);
    }
    (void)words;
}

std::string asked_text(const DrawnSettlements& f) {
    std::string s;
    for (const std::string& q : f.screen_.asked) s += (s.empty() ? "" : "; ") + q;
    return s.empty() ? "" : " [asked: " + s + "]";
}

// A new document `d` saved by `save` (its reference, empty when not saved) with the drawn
// answers: followed into the sequence, noted as not saved, or its questions read and the
// tables checked against the model (when `check_unsaved`, also after a save that wrote nothing).
template <class Save>
void save_new(Sequence& s, Doc d, const Answers& a, std::string words, Save&& save,
              bool check_unsaved = false) {
    DrawnSettlements& f = s.f();
    std::string odn;
    f.with_answers(a, [&] {
        odn = save(d);
        return !odn.empty();
    });
    d.odn = odn;
    d.live = !odn.empty();
    words += asked_text(f);
    s.docs.push_back(d);
    if (!d.live) {
        s.note(words + " (not saved)");
        if (check_unsaved) s.check(words);
        return;
    }
    after_save(s, s.docs.back(), a, s.docs.back().key(), 0, false, words);
    s.note(words);
    s.check(words);
}

// A new correction on the side and of the kind, named after the corrections before it.
Doc new_correction(const Sequence& s, char side, const std::string& kind) {
    Doc d;
    d.side = side;
    d.correction = true;
    d.kind = kind;
    d.name = "correction " + std::to_string(s.count('k') + 1);
    return d;
}

// The first correction number from the drawn one on that no live correction holds ("" none).
std::string free_correction_number(const Sequence& s, int from) {
    for (int i = 0; i < 3; ++i) {
        const std::string c = kCorrectionNumbers[(from + i) % 3];
        bool used = false;
        for (const Doc& o : s.docs) used = used || (o.live && o.correction && o.number == c);
        if (!used) return c;
    }
    return "";
}

struct NewSale : Step {
    int party = *rc::gen::inRange(0, 3);
    int number = *rc::gen::inRange(0, 4);
    int qty = *rc::gen::inRange(1, 10);
    Answers a = *answers();
    void apply(Drawn& m) const override {
        m.side.push_back('s');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        // A number no live sale holds: the first free one from the drawn.
        std::string nr;
        const std::string me = "sale " + std::to_string(s.count('s') + 1);
        for (int i = 0; i < 4 && nr.empty(); ++i) {
            const std::string c = kSaleNumbers[(number + i) % 4];
            bool used = false;
            for (const Doc& d : s.docs) used = used || (d.live && d.side == 's' && d.number == c);
            if (!used && s.may_take(Key{"sFa", platform::alltrim(kParties[party]), c}, me)) nr = c;
        }
        Doc d;
        d.side = 's';
        d.name = me;
        d.party = kParties[party];
        d.number = nr;
        d.qty = qty;
        d.gross = sale_gross(qty);
        std::string words = "new " + d.name + " \"" + nr + "\" to customer " +
                            platform::alltrim(d.party) + ", " + money(d.gross) + show_answers(a);
        if (nr.empty()) {
            d.live = false;
            s.docs.push_back(d);
            s.note("new " + d.name + ": no number left to type");
            return;
        }
        save_new(s, d, a, words,
                 [&](const Doc& n) { return f.new_sale(n.party, n.number, n.qty); });
    }
    void show(std::ostream& os) const override {
        os << "NewSale(customer " << platform::alltrim(kParties[party]) << ", \""
           << kSaleNumbers[number] << "\", A x " << qty << show_answers(a) << ")";
    }
};

struct NewPurchase : Step {
    int party = *rc::gen::inRange(0, 3);
    int number = *rc::gen::inRange(0, 3);
    Answers a = *answers();
    void apply(Drawn& m) const override {
        m.side.push_back('z');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc d;
        d.side = 'z';
        d.name = "purchase " + std::to_string(s.count('z') + 1);
        d.party = kParties[party];
        d.gross = kPurchaseGross;
        d.qty = 3;
        for (int i = 0; i < 3 && d.number.empty(); ++i) {
            const std::string c = kInvoiceNumbers[(number + i) % 3];
            if (s.may_take(Key{"zFo", platform::alltrim(d.party), c}, d.name)) d.number = c;
        }
        if (d.number.empty()) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        std::string words = "new " + d.name + " on \"" + d.number + "\" of supplier " +
                            platform::alltrim(d.party) + ", " + money(d.gross) + show_answers(a);
        save_new(s, d, a, words, [&](const Doc& n) { return f.new_purchase(n.party, n.number); });
    }
    void show(std::ostream& os) const override {
        os << "NewPurchase(supplier " << platform::alltrim(kParties[party]) << ", \""
           << kInvoiceNumbers[number] << "\"" << show_answers(a) << ")";
    }
};

// A document saved again with its party, number (and a sale's quantity) as drawn: the same
// ones save it unchanged (a payment then), others change it or change it back.
struct SaveAgain : Step {
    Ref which;
    int party = *rc::gen::inRange(0, 3);
    int number = *rc::gen::inRange(0, 4);
    int kind = *rc::gen::inRange(0, 2);  // a sale's kind: "Fa " or "Fb "
    int qty = *rc::gen::inRange(0, 10);  // 0: unchanged
    Answers a = *answers();
    explicit SaveAgain(const Drawn& m) : which(drawn_ref(m)) {
        RC_PRE(which.side != 'k');
        if (held_back("not-passed")) a.send = true;
        if (held_back("kept")) a.take_off = true;
    }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side != 'k' && which.live_in(m));
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* dp = s.doc(which);
        if (!dp) return;
        Doc& d = *dp;
        const Key before = d.key();
        const double before_owes = d.owes();
        const bool was_passed = d.passed;
        std::string party_to = kParties[party];
        std::string nr = d.side == 's' ? kSaleNumbers[number % 4] : kInvoiceNumbers[number % 3];
        if (d.side == 's')
            for (const Doc& o : s.docs)
                if (&o != &d && o.live && o.side == 's' && o.number == nr) nr = d.number;
        std::string kind_to = d.side == 's' ? kSaleKinds[kind] : d.kind;
        if (!s.may_take(Key{side_kind(d.side, kind_to), platform::alltrim(party_to), nr}, d.name)) {
            party_to = d.party;
            nr = d.number;
            kind_to = d.kind;
        }
        // A purchase's quantity of B: 2, 3 or 4 (0 unchanged).
        const double new_qty = qty == 0 ? d.qty : d.side == 's' ? qty : 2 + qty % 3;
        std::string words = d.name + " saved again";
        if (platform::alltrim(party_to) != platform::alltrim(d.party))
            words += std::string(d.side == 's' ? " to customer " : " to supplier ") +
                     platform::alltrim(party_to);
        if (nr != d.number) words += " as \"" + nr + "\"";
        if (new_qty != d.qty)
            words += std::string(d.side == 's' ? " with A x " : " with B x ") +
                     std::to_string(static_cast<int>(new_qty));
        if (kind_to != d.kind) words += " as kind \"" + kind_to + "\"";
        words += show_answers(a, d.side == 's');
        const bool changed =
            before != Key{side_kind(d.side, kind_to), platform::alltrim(party_to), nr};
        if (changed) s.resaved.push_back(platform::alltrim(d.odn));
        if (changed) f.ledger_.resaved(platform::alltrim(d.odn));
        const bool ok = f.with_answers(a, [&] {
            return d.side == 's' ? f.resave_sale(d.odn, party_to, nr, new_qty, d.qty, kind_to)
                                 : f.resave_purchase(d.odn, party_to, nr, new_qty, d.qty);
        });
        words += asked_text(f);
        if (!ok) {
            s.note(words + " (not saved)");
            s.check(words);
            return;
        }
        d.party = party_to;
        d.number = nr;
        d.kind = kind_to;
        d.qty = new_qty;
        d.gross = d.side == 's' ? sale_gross(new_qty) : purchase_gross(new_qty);
        after_save(s, d, a, before, before_owes, was_passed, words);
        s.note(words);
        s.check(words);
    }
    void show(std::ostream& os) const override {
        os << "SaveAgain(" << which.name() << ", party " << platform::alltrim(kParties[party])
           << ", number " << number << ", kind " << kSaleKinds[kind] << ", qty " << qty
           << show_answers(a, true) << ")";
    }
};

struct Delete : Step {
    Ref which;
    int mode_r = *rc::gen::inRange(2, 6);
    int mode_p = *rc::gen::inRange(2, 6);
    explicit Delete(const Drawn& m) : which(drawn_ref(m)) {}
    void checkPreconditions(const Drawn& m) const override { RC_PRE(which.live_in(m)); }
    void apply(Drawn& m) const override { m.gone[which.in(m.side)] = true; }
    static const char* mode(int m) {
        return m == 2   ? "Nie"
               : m == 3 ? "Tak"
               : m == 4 ? "Nie usuwac` z`adnych"
                        : "Usuna`c` wszystkie";
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* dp = s.doc(which);
        if (!dp) return;
        Doc& d = *dp;
        std::string words = d.name + " deleted, settlement entry: \"" + mode(mode_r) +
                            "\", payments: \"" + mode(mode_p) + "\"";
        std::string why;
        if (!f.delete_doc(d.odn, mode_r, mode_p, why)) {
            s.note(words + " (refused: " + why + ")");
            s.check(words);
            return;
        }
        const bool removes = mode_r == 3 || mode_r == 5;
        const bool payments_go = removes || mode_p == 3 || mode_p == 5;
        if (!removes) {
            // The entry stays, no longer naming the document, owing what is not paid by the
            // payments that stay.
            if (d.passed)
                s.orphans[d.key()] =
                    platform::e_round(s.orphans[d.key()] + (payments_go ? d.gross : d.owes()), 2);
            // Where a save that left it out of settlements left its share, the payments naming
            // it stand too: deleted, they give that entry back what they paid.
            if (!d.passed && d.pending)
                s.orphans[d.pending->first] = platform::e_round(
                    s.orphans[d.pending->first] + d.pending->second + (payments_go ? d.paid : 0),
                    2);
            for (const auto& [k, v] : d.kept) s.orphans[k] = platform::e_round(s.orphans[k] + v, 2);
        }
        d.live = false;
        s.note(words);
        s.check(words);
    }
    void show(std::ostream& os) const override {
        os << "Delete(" << which.name() << ", entry " << mode(mode_r) << ", payments "
           << mode(mode_p) << ")";
    }
};

// A save (a new sale or purchase, or one saved again under other data) killed at its n-th
// point, then the start: the document stands as its header now says.
struct KilledSave : Step {
    int target = *rc::gen::inRange(-2, 6);  // -2 a new sale, -1 a new purchase, else a document
    Ref which;
    int party = *rc::gen::inRange(0, 3);
    int number = *rc::gen::inRange(0, 4);
    int point = *rc::gen::inRange(1, 40);
    explicit KilledSave(const Drawn& m) {
        if (held_back("kills")) target = -2;
        if (target >= 0) which = drawn_ref(m);
        if (target >= 0) RC_PRE(which.side != 'k');
    }
    void checkPreconditions(const Drawn& m) const override {
        if (target >= 0) RC_PRE(which.side != 'k' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        if (target < 0) {
            m.side.push_back(target == -2 ? 's' : 'z');
            m.gone.push_back(false);
        }
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        std::set<std::string> known;
        for (const Doc& d : s.docs) known.insert(d.odn);
        const std::string party_to = kParties[party];
        std::string words;
        bool killed = false;
        if (target < 0) {
            Doc d;
            d.side = target == -2 ? 's' : 'z';
            d.name = (d.side == 's' ? "sale " : "purchase ") + std::to_string(s.count(d.side) + 1);
            // A number no live sale holds (and, the known faults held back, a key no other
            // document has stood under).
            std::string nr;
            const int of = d.side == 's' ? 4 : 3;
            for (int i = 0; i < of && nr.empty(); ++i) {
                const std::string c = d.side == 's' ? kSaleNumbers[(number + i) % 4]
                                                    : kInvoiceNumbers[(number + i) % 3];
                bool used = false;
                for (const Doc& o : s.docs)
                    used = used || (d.side == 's' && o.live && o.side == 's' && o.number == c);
                if (!used &&
                    s.may_take(Key{side_kind(d.side, d.kind), platform::alltrim(party_to), c},
                               d.name))
                    nr = c;
            }
            if (nr.empty()) {
                d.live = false;
                s.docs.push_back(d);
                return;
            }
            words = "new " + d.name + " \"" + nr + "\" of party " + platform::alltrim(party_to) +
                    " killed at point " + std::to_string(point) + ", then the start";
            killed = f.killed_save(point, [&] {
                // The operator answers its messages as they come.
                f.screen_ = DrawnSettlements::Screen{Answers{}, {}, 0};
                f.answer_next();
                if (d.side == 's')
                    f.new_sale(party_to, nr, 5);
                else
                    f.new_purchase(party_to, nr);
            });
            // The document stands as its header says, or is absent.
            d.live = false;
            for (uint32_t r : f.live("naglowek")) {
                db::WorkArea& n = f.area("naglowek");
                n.go_to(r);
                const std::string odn = db::field_text(n, "odnosnik");
                if (!known.count(odn)) {
                    d.odn = odn;
                    d.live = true;
                }
            }
            s.docs.push_back(d);
            if (d.live) {
                Doc& nd = s.docs.back();
                const DrawnSettlements::Header h = f.header(nd);
                nd.party = h.party;
                nd.number = h.number;
                if (!h.kind.empty()) nd.kind = h.kind;
                nd.gross = h.gross;
                nd.qty = nd.side == 's' ? 5 : 3;
                nd.passed = h.passed;
                words += std::string(killed ? "" : " (not killed)") + ": it stands" +
                         (h.passed ? ", marked as passed" : ", not passed");
            } else {
                words += std::string(killed ? "" : " (not killed)") + ": it is absent";
            }
        } else {
            Doc* dp = s.doc(which);
            if (!dp) return;
            Doc& d = *dp;
            const std::string nr =
                d.side == 's' ? kSaleNumbers[number % 4] : kInvoiceNumbers[number % 3];
            std::string nr_to = nr;
            if (d.side == 's')
                for (const Doc& o : s.docs)
                    if (&o != &d && o.live && o.side == 's' && o.number == nr) nr_to = d.number;
            words = d.name + " saved again to party " + platform::alltrim(party_to) + " as \"" +
                    nr_to + "\", killed at point " + std::to_string(point) + ", then the start";
            s.resaved.push_back(platform::alltrim(d.odn));
            f.ledger_.resaved(platform::alltrim(d.odn));
            const Key before = d.key();
            const double before_owes = d.owes();
            const bool was_passed = d.passed;
            const std::string odn = d.odn;
            const char side = d.side;
            const double qty = d.qty;
            killed = f.killed_save(point, [&] {
                f.screen_ = DrawnSettlements::Screen{Answers{}, {}, 0};
                f.answer_next();
                if (side == 's')
                    f.resave_sale(odn, party_to, nr_to, qty, qty);
                else
                    f.resave_purchase(odn, party_to, nr_to, qty, qty);
            });
            const DrawnSettlements::Header h = f.header(d);
            if (h.found) {
                d.party = h.party;
                d.number = h.number;
                if (!h.kind.empty()) d.kind = h.kind;
                d.gross = h.gross;
                d.passed = h.passed;
                if (d.key() != before && !d.passed && was_passed)
                    d.pending = std::pair{before, before_owes};
                if (d.passed) d.pending.reset();
                // Come back under an entry kept under its data, it takes it up, as a save that
                // is not killed does.
                if (d.passed) d.kept.erase(d.key());
                // The save asks again whether an entry kept under old data is removed, and the
                // killed save's operator says yes: each kept entry is gone once its settlement
                // went through (the tables tell which), or stands.
                const std::map<Key, DrawnSettlements::Entry> have = f.entries();
                for (auto it = d.kept.begin(); it != d.kept.end();) {
                    double others = 0;
                    for (const Doc& o : s.docs)
                        if (&o != &d && o.live && o.passed && o.key() == it->first)
                            others += o.owes();
                    if (s.orphans.count(it->first)) others += s.orphans.at(it->first);
                    const double got = have.count(it->first) ? have.at(it->first).owed : 0;
                    if (std::fabs(platform::e_round(got - others, 2)) < 0.005)
                        it = d.kept.erase(it);
                    else
                        ++it;
                }
                words += std::string(killed ? "" : " (not killed)") + ": it stands under party " +
                         platform::alltrim(h.party) + " \"" + h.number + "\"" +
                         (h.passed ? ", marked as passed" : ", not passed");
            }
        }
        s.note(words);
        s.check(words);
    }
    void show(std::ostream& os) const override {
        os << "KilledSave("
           << (target == -2   ? std::string("new sale")
               : target == -1 ? std::string("new purchase")
                              : which.name())
           << ", party " << platform::alltrim(kParties[party]) << ", number " << number
           << ", point " << point << ")";
    }
};

// A return correction of a sale made by the sales editor: part of what the invoice sold given
// back (what its earlier returns left). It owes the difference, below 0, under the invoice's
// customer and its own kind and number; the invoice owes as it did.
struct NewReturn : Step {
    Ref which;
    int number = *rc::gen::inRange(0, 3);
    int qty = *rc::gen::inRange(1, 10);
    Answers a = *answers();
    explicit NewReturn(const Drawn& m) : which(drawn_ref(m)) { RC_PRE(which.side == 's'); }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 's' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* sale = s.doc(which);
        Doc d = new_correction(s, 's', "Zo");
        const double left = sale ? sale->qty - sale->returned : 0;
        d.number = free_correction_number(s, number);
        if (!sale || left < 1 || d.number.empty()) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        const double back = std::min<double>(qty, left);
        d.of = sale->name;
        d.party = sale->party;
        d.qty = back;
        d.gross = -sale_gross(back);
        const std::string sale_odn = sale->odn;
        std::string words = "new " + d.name + " \"" + d.number + "\" of " + sale->name + ", A x " +
                            std::to_string(static_cast<int>(back)) + " given back, " +
                            money(d.gross) + show_answers(a);
        save_new(
            s, d, a, words,
            [&](const Doc& n) {
                // What it gave back is counted on the sale before the return joins the list.
                std::string odn = f.new_return(sale_odn, n.number, back);
                if (!odn.empty()) sale->returned += back;
                return odn;
            },
            true);
    }
    void show(std::ostream& os) const override {
        os << "NewReturn(of " << which.name() << ", \"" << kCorrectionNumbers[number] << "\", A x "
           << qty << show_answers(a) << ")";
    }
};

// A price correction made by the sales editor, the price of A down, of a sale or of a price
// correction (a correction of a correction: against the prices that one left). It owes the
// change of the lines' gross, below 0, under the corrected document's customer and its own
// kind and number; the document corrected owes as it did.
struct NewPriceCorrection : Step {
    Ref which;
    int number = *rc::gen::inRange(0, 3);
    int down = *rc::gen::inRange(1, 6);  // zloty off the price
    Answers a = *answers();
    explicit NewPriceCorrection(const Drawn& m) : which(drawn_ref(m)) {
        RC_PRE(which.side == 's' || which.side == 'k');
    }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE((which.side == 's' || which.side == 'k') && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    // A line of qty of A at the price: its net and 23 % VAT, gross.
    static double line_gross(double qty, double price) {
        const double net = platform::e_round(qty * price, 2);
        return platform::e_round(net + platform::e_round(net * 0.23, 2), 2);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* of = s.doc(which);
        Doc d = new_correction(s, 's', "Kf");
        d.number = free_correction_number(s, number);
        // A return is not corrected in price here, nor a general correction that left no
        // quantity (outside a general correction a line of quantity 0 is not written).
        if (!of || (of->correction && of->kind != "Kf") || of->price - down <= 0 || of->qty <= 0 ||
            d.number.empty()) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        d.of = of->name;
        d.party = of->party;
        d.qty = of->qty;
        d.price = of->price - down;
        d.gross = platform::e_round(line_gross(d.qty, d.price) - line_gross(d.qty, of->price), 2);
        const std::string of_odn = of->odn;
        std::string words = "new " + d.name + " \"" + d.number + "\" of " + of->name + ", A at " +
                            money(d.price) + " instead of " + money(of->price) + ", " +
                            money(d.gross) + show_answers(a);
        save_new(
            s, d, a, words,
            [&](const Doc& n) { return f.new_price_correction(of_odn, n.number, n.price); }, true);
    }
    void show(std::ostream& os) const override {
        os << "NewPriceCorrection(of " << which.name() << ", \"" << kCorrectionNumbers[number]
           << "\", " << down << " off" << show_answers(a) << ")";
    }
};

// A general correction of a sale made by the sales editor: its quantity of A lowered (by no more
// than its returns left it, to 0 at the least) and, drawn, its price 1.00 down. It owes the change
// of the line's gross (the line after less the line before, each with its 23 % VAT rounded to the
// grosz), under the sale's customer and its own kind and number; the sale owes as it did, and what
// it lowered counts as given back for a later return.
struct NewGeneralCorrection : Step {
    Ref which;
    int number = *rc::gen::inRange(0, 3);
    int down = *rc::gen::inRange(0, 4);  // quantity off
    bool cheaper = *rc::gen::arbitrary<bool>();
    Answers a = *answers();
    explicit NewGeneralCorrection(const Drawn& m) : which(drawn_ref(m)) {
        RC_PRE(which.side == 's');
    }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 's' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* sale = s.doc(which);
        Doc d = new_correction(s, 's', "Kf");
        d.number = free_correction_number(s, number);
        // Down to 0 at most (a general correction takes a quantity of 0).
        const double off = sale ? std::min<double>({static_cast<double>(down),
                                                    sale->qty - sale->returned, sale->qty})
                                : 0;
        if (!sale || (off <= 0 && !cheaper) || d.number.empty()) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        const double qty_to = sale->qty - off, price_to = sale->price - (cheaper ? 1 : 0);
        d.of = sale->name;
        d.party = sale->party;
        d.qty = qty_to;
        d.price = price_to;
        d.gross = platform::e_round(NewPriceCorrection::line_gross(qty_to, price_to) -
                                        NewPriceCorrection::line_gross(sale->qty, sale->price),
                                    2);
        const std::string sale_odn = sale->odn;
        std::string words = "new " + d.name + " \"" + d.number + "\" (general) of " + sale->name +
                            ", A x " + std::to_string(static_cast<int>(qty_to)) + " at " +
                            money(price_to) + " instead of " +
                            std::to_string(static_cast<int>(sale->qty)) + " at " +
                            money(sale->price) + ", " + money(d.gross) + show_answers(a);
        save_new(
            s, d, a, words,
            [&](const Doc& n) {
                std::string odn = f.new_general_correction(sale_odn, n.number, qty_to, price_to);
                if (!odn.empty()) sale->returned += off;
                return odn;
            },
            true);
    }
    void show(std::ostream& os) const override {
        os << "NewGeneralCorrection(of " << which.name() << ", \"" << kCorrectionNumbers[number]
           << "\", A " << down << " off" << (cheaper ? ", 1.00 cheaper" : "") << show_answers(a)
           << ")";
    }
};

// A return to the supplier of part of a purchase (2 A, 6.15 gross) received by the warehouse
// save, under the supplier's correction or under the purchase's own invoice (the supplier sent
// no correction). It owes -6.15 under the purchase's supplier and the number it is received
// under: beside the purchase, or in the purchase's entry, which then owes the difference.
struct NewSupplierReturn : Step {
    Ref which;
    int number = *rc::gen::inRange(0, 3);  // 2: the purchase's own invoice
    Answers a = *answers();
    explicit NewSupplierReturn(const Drawn& m) : which(drawn_ref(m)) { RC_PRE(which.side == 'z'); }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 'z' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        static const char* const kSupplierCorrections[] = {"FZK 1/2024", "FZK 2/2024"};
        DrawnSettlements& f = s.f();
        Doc* bought = s.doc(which);
        Doc d = new_correction(s, 'z', "Zd");
        if (!bought) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        d.of = bought->name;
        d.party = bought->party;
        d.number = number == 2 ? bought->number : kSupplierCorrections[number];
        d.qty = 2;
        d.gross = -6.15;
        const std::string bought_odn = bought->odn;
        std::string words = "new " + d.name + ": 2 A of " + bought->name +
                            " returned to supplier " + platform::alltrim(d.party) + " on \"" +
                            d.number + "\", -6.15" + show_answers(a);
        save_new(
            s, d, a, words,
            [&](const Doc& n) { return f.new_supplier_return(bought_odn, n.number); }, true);
    }
    void show(std::ostream& os) const override {
        os << "NewSupplierReturn(of " << which.name() << ", number " << number << show_answers(a)
           << ")";
    }
};

// A purchase price correction ("Ko ") of a purchase received by the warehouse save, its row
// entered in the item form: qty of the A it bought at 2.50 repriced down (a discount) or up (a
// price rise). It owes the change of the row's net and of its VAT (each the value after less the
// value before, the VAT of each at 23 % rounded to the grosz) under the purchase's supplier and
// the supplier's correction number, kind "Ko "; the purchase owes as it did.
struct NewPurchaseCorrection : Step {
    Ref which;
    int number = *rc::gen::inRange(0, 3);
    int qty = *rc::gen::inRange(1, 6);
    int to = *rc::gen::inRange(0, 3);  // the new price: 2.00, 1.50 or 3.00
    Answers a = *answers();
    explicit NewPurchaseCorrection(const Drawn& m) : which(drawn_ref(m)) {
        RC_PRE(which.side == 'z');
    }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 'z' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    static double price_to(int to) { return to == 0 ? 2.0 : to == 1 ? 1.5 : 3.0; }
    void run(const Drawn&, Sequence& s) const override {
        static const char* const kCorrections[] = {"FZK 1/2024", "FZK 2/2024", "FZK 3/2024"};
        DrawnSettlements& f = s.f();
        Doc* bought = s.doc(which);
        Doc d = new_correction(s, 'z', "Ko");
        if (!bought) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        const double price = price_to(to);
        const auto vat = [](double net) { return platform::e_round(net * 0.23, 2); };
        const double before = platform::e_round(qty * 2.5, 2),
                     after = platform::e_round(qty * price, 2);
        d.of = bought->name;
        d.party = bought->party;
        d.number = kCorrections[number];
        d.qty = qty;
        d.price = price;
        d.gross = platform::e_round(after - before + vat(after) - vat(before), 2);
        std::string words = "new " + d.name + " \"" + d.number + "\" of " + bought->name +
                            ": A x " + std::to_string(qty) + " from 2.50 to " + money(price) +
                            ", " + money(d.gross) + show_answers(a);
        if (!f.begin_purchase_correction(bought->odn, d.number, qty, price)) {
            d.live = false;
            s.docs.push_back(d);
            s.note(words + " (the item form took no row)");
            RC_FAIL("\"" + words + "\": the item form took no row:\n" + f.item_screen_);
        }
        save_new(
            s, d, a, words, [&](const Doc&) { return f.save_purchase_correction(); }, true);
    }
    void show(std::ostream& os) const override {
        os << "NewPurchaseCorrection(of " << which.name() << ", number " << number << ", A x "
           << qty << " to " << money(price_to(to)) << show_answers(a) << ")";
    }
};

// Two purchases on one supplier's invoice: a second purchase received on the number and from
// the supplier an earlier purchase names.
struct SameInvoice : Step {
    Ref which;
    Answers a = *answers();
    explicit SameInvoice(const Drawn& m) : which(drawn_ref(m)) { RC_PRE(which.side == 'z'); }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 'z' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('z');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* first = s.doc(which);
        if (!first || first->side != 'z' ||
            !s.may_take(first->key(), "purchase " + std::to_string(s.count('z') + 1), true)) {
            Doc none;
            none.side = 'z';
            none.live = false;
            s.docs.push_back(none);
            return;
        }
        Doc d;
        d.side = 'z';
        d.name = "purchase " + std::to_string(s.count('z') + 1);
        d.party = first->party;
        d.number = first->number;
        d.gross = kPurchaseGross;
        d.qty = 3;
        std::string words = "new " + d.name + " on the invoice of " + first->name + " (\"" +
                            d.number + "\" of supplier " + platform::alltrim(d.party) + ")" +
                            show_answers(a);
        save_new(s, d, a, words, [&](const Doc& n) { return f.new_purchase(n.party, n.number); });
    }
    void show(std::ostream& os) const override {
        os << "SameInvoice(as " << which.name() << show_answers(a) << ")";
    }
};

// A correction of a sale whose save by the sales editor is killed at its n-th point, then the
// start: a return of 1 A (-12.30) or the price of A 1.00 down; the correction stands as its
// header says (owing, when marked as passed, the change it makes, below 0, under the sale's
// customer and its own kind and number), or is absent; the sale owes as it did.
struct KilledCorrection : Step {
    Ref which;
    bool price = *rc::gen::arbitrary<bool>();  // a price correction, else a return
    int number = *rc::gen::inRange(0, 3);
    int point = *rc::gen::inRange(1, 40);
    explicit KilledCorrection(const Drawn& m) : which(drawn_ref(m)) { RC_PRE(which.side == 's'); }
    void checkPreconditions(const Drawn& m) const override {
        RC_PRE(which.side == 's' && which.live_in(m));
    }
    void apply(Drawn& m) const override {
        m.side.push_back('k');
        m.gone.push_back(false);
    }
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        Doc* sale = s.doc(which);
        Doc d = new_correction(s, 's', price ? "Kf" : "Zo");
        d.number = free_correction_number(s, number);
        if (!sale || (!price && sale->qty - sale->returned < 1) || d.number.empty()) {
            d.live = false;
            s.docs.push_back(d);
            return;
        }
        d.of = sale->name;
        d.party = sale->party;
        d.qty = price ? sale->qty : 1;
        d.price = price ? sale->price - 1 : sale->price;
        d.gross = price ? platform::e_round(NewPriceCorrection::line_gross(d.qty, d.price) -
                                                NewPriceCorrection::line_gross(d.qty, sale->price),
                                            2)
                        : -sale_gross(1);
        std::set<std::string> known;
        for (const Doc& o : s.docs) known.insert(o.odn);
        const std::string sale_odn = sale->odn, nr = d.number;
        const double to = d.price;
        std::string words = "new " + d.name + " \"" + nr + "\" of " + sale->name +
                            (price ? ", A at " + money(to) : std::string(", A x 1 given back")) +
                            ", " + money(d.gross) + ", killed at point " + std::to_string(point) +
                            ", then the start";
        const bool killed = f.killed_save(point, [&] {
            // The operator answers its windows as they come (the settlement data as proposed).
            f.screen_ = DrawnSettlements::Screen{Answers{}, {}, 0};
            f.answer_next();
            if (price)
                f.new_price_correction(sale_odn, nr, to);
            else
                f.new_return(sale_odn, nr, 1);
        });
        d.live = false;
        for (uint32_t r : f.live("naglowek")) {
            db::WorkArea& n = f.area("naglowek");
            n.go_to(r);
            const std::string odn = db::field_text(n, "odnosnik");
            if (!known.count(odn)) {
                d.odn = odn;
                d.live = true;
            }
        }
        if (d.live) {
            const DrawnSettlements::Header h = f.header(d);
            d.passed = h.passed;
            if (!price) sale->returned += 1;
            words += std::string(killed ? "" : " (not killed)") + ": it stands" +
                     (h.passed ? ", marked as passed" : ", not passed");
        } else {
            words += std::string(killed ? "" : " (not killed)") + ": it is absent";
        }
        s.docs.push_back(d);
        s.note(words);
        s.check(words);
    }
    void show(std::ostream& os) const override {
        os << "KilledCorrection(" << (price ? "price" : "return") << " of " << which.name()
           << ", \"" << kCorrectionNumbers[number] << "\", point " << point << ")";
    }
};

// The statement's run to cash and bank over March 2024 for one party's documents of one kind,
// one by one: each of them not yet passed to cash that stands in settlements is paid what it
// still owes, or paid back what it was paid above its gross, as far as its entry owes that
// (a purchase whose return joined its entry pays what the entry owes), and marked as passed to
// cash; one paid exactly, or left out of settlements, is paid nothing and not marked.
struct CashRun : Step {
    int kind = *rc::gen::inRange(0, 3);  // "Fa ", "Fb " or "Pz "
    int party = *rc::gen::inRange(0, 3);
    void run(const Drawn&, Sequence& s) const override {
        DrawnSettlements& f = s.f();
        static const char* const kKinds[] = {"Fa ", "Fb ", "Pz "};
        const std::string kind_of = kKinds[kind];
        std::vector<Doc*> taken;  // the documents the run takes
        std::string who;
        for (Doc& d : s.docs) {
            if (!d.live || d.correction ||
                platform::alltrim(d.party) != platform::alltrim(kParties[party]))
                continue;
            if (kind == 2 ? d.side != 'z' : (d.side != 's' || d.kind != platform::alltrim(kind_of)))
                continue;
            if (f.cashed(d.odn)) continue;
            taken.push_back(&d);
            who += (who.empty() ? "" : ", ") + d.name;
        }
        std::string words = "the cash run of \"" + platform::alltrim(kind_of) + "\" of party " +
                            platform::alltrim(kParties[party]) +
                            (who.empty() ? " (no document)" : " (" + who + ")");
        const bool ok =
            f.with_answers(Answers{}, [&] { return f.cash_run(kind_of, kParties[party]); });
        words += asked_text(f);
        if (!ok) {
            s.note(words + " (no statement)");
            s.check(words);
            return;
        }
        // What each entry owed before the run: its documents' and what deletions kept there;
        // and the keys where an amount kept under old data may stand too.
        std::map<Key, double> entry_due;
        std::set<Key> unsure;
        for (const Doc& o : s.docs) {
            if (!o.live) continue;
            if (o.passed) entry_due[o.key()] = platform::e_round(entry_due[o.key()] + o.owes(), 2);
            if (!o.passed && o.pending) unsure.insert(o.pending->first);
            for (const auto& [k, v] : o.kept) unsure.insert(k);
        }
        for (const auto& [k, v] : s.orphans) entry_due[k] = platform::e_round(entry_due[k] + v, 2);
        std::string marks;
        for (Doc* d : taken) {
            // A share a save left out of settlements may stand under its data still: paid
            // there or not, as the tables say (the payments naming it), and owing less by what
            // was paid there.
            if (!d->passed && d->pending) {
                const double now = f.payments_of(d->odn);
                d->pending->second = platform::e_round(d->pending->second - (now - d->paid), 2);
                d->paid = now;
            }
            // A document in settlements is paid what it owes, or paid back what its payments
            // stand above its gross, never beyond what its entry owes: no other document's
            // share is paid, no other's credit taken.
            double pay = 0;
            if (d->passed && unsure.count(d->key())) {
                pay = platform::e_round(f.payments_of(d->odn) - d->paid, 2);
            } else if (d->passed) {
                const double owes = d->owes(), entry = entry_due[d->key()];
                pay = owes > 0   ? std::min(owes, std::max(entry, 0.0))
                      : owes < 0 ? std::max(owes, std::min(entry, 0.0))
                                 : 0;
            }
            const bool pays = std::fabs(pay) >= 0.005;
            if (pays) {
                d->paid = platform::e_round(d->paid + pay, 2);
                entry_due[d->key()] = platform::e_round(entry_due[d->key()] - pay, 2);
            }
            // The mark says the document's payment is made.
            if (f.cashed(d->odn) != pays && (d->passed || !d->pending))
                marks += "  " + d->name + ": its header " +
                         (pays ? "is not marked as passed to cash, its payment made\n"
                               : "is marked as passed to cash, no payment made\n");
        }
        s.note(words);
        s.check(words);
        if (!marks.empty()) RC_FAIL("after \"" + words + "\":\n" + marks);
    }
    void show(std::ostream& os) const override {
        os << "CashRun(kind " << kind << ", party " << platform::alltrim(kParties[party]) << ")";
    }
};

rc::Gen<std::shared_ptr<const Step>> step(const Drawn& m) {
    (void)m;
    // The list's size sets only how many steps it has: each step draws its kind and values over
    // their whole ranges.
    return rc::gen::resize(
        100,
        rc::state::gen::execOneOfWithArgs<NewSale, NewPurchase, SaveAgain, SaveAgain, Delete,
                                          KilledSave, SameInvoice, NewReturn, NewPriceCorrection,
                                          NewSupplierReturn, NewPurchaseCorrection,
                                          NewGeneralCorrection, KilledCorrection, CashRun>()(m));
}

constexpr int kParts = 6;

class DrawnSequences : public DrawnSettlements {
  protected:
    void draw(int part) {
        DrawnSettlements::draw<Drawn, Sequence>(part, kParts, 150, 20240315ull * 1000, &step);
    }
};

TEST_F(DrawnSequences, Part1) {
    draw(1);
}
TEST_F(DrawnSequences, Part2) {
    draw(2);
}
TEST_F(DrawnSequences, Part3) {
    draw(3);
}
TEST_F(DrawnSequences, Part4) {
    draw(4);
}
TEST_F(DrawnSequences, Part5) {
    draw(5);
}
TEST_F(DrawnSequences, Part6) {
    draw(6);
}

}  // namespace drawn_settlements
