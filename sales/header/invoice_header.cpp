// EDIT_NAGL, the header form of invoice-type sales documents (invoices, offers, orders,
// advance invoices, returns from the customer), new or stored.
//
// The form edits no table: it works on the editor state (the driver's privates) and, where a
// header change must reach the items, on the work table TYMCZAS. It runs in passes: PgUp, or
// an Esc whose cancel question is declined, on any field but the number starts a new pass at
// the customer with the values entered so far; the number step repeats only itself. After the
// last pass come the exchange rate, the final redisplay and the trade-concession check. The
// number it proposes is verified again under the locks of the save.
#include "documents/documents.h"
#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery/delivery.h"
#include "sales/delivery_dates.h"
#include "sales/header/form_common.h"
#include "sales/header/header.h"
#include "sales/header/others.h"
#include "sales/sales.h"
#include "tax/tax.h"

using namespace platform;

namespace sales {
namespace {

using header_form::bold;
using header_form::FormFrame;
using header_form::put;
using header_form::say;
using header_form::Step;
using header_form::var;

// The reason given to the cancel question by the kind, date, number, discount and margin steps;
// customer() passes its own wording.
const char* const kStopped = "Przerwanie na x`a`danie operatora.";

// These short readers look a private up by name at the moment of the call. A value kept in a local
// such as faktura is therefore a snapshot, while a new call sees what a validation or another step
// has assigned since.
bool lg(const char* name) {
    return memvar::log(name);
}
double nm(const char* name) {
    return memvar::num(name);
}
std::string tx(const char* name) {
    return memvar::text(name);
}
Date dt(const char* name) {
    return header_form::date_var(name);
}

bool mirror() {
    return memvar::type_of("aLustrzane") == 'A';
}
// An array shorter than n gives an empty Value: with five elements, the number text asked for as
// element 6 comes back empty instead of reading past the end.
Value mirror_item(size_t n) {
    const Value a = memvar::value("aLustrzane");
    return a.arr().size() >= n ? a.at(n) : Value();
}

db::WorkArea* table(const char* alias) {
    return db::areas().find(alias);
}
// Without the table, or at its end, the text is empty, so a test such as magazyn == "6" is simply
// false and needs no check of its own.
std::string text_of(const char* alias, const char* field) {
    db::WorkArea* w = table(alias);
    return w && !w->eof() ? db::field_text(*w, field) : std::string();
}

// The comparison is exact, so _dokument must keep its three characters: the second value matches
// only with its trailing blank.
bool bad_kind() {
    const std::string d = tx("_dokument");
    return d == "???" || d == "Sn ";
}

// The members keep what has to outlive a single pass. Values the operator enters are not among
// them: they stay in the privates, which is why a new pass starts with them.
class InvoiceHeader {
  public:
    explicit InvoiceHeader(bool czy_naglowek) : czy_naglowek_(czy_naglowek) {}
    bool run();

  private:
    Step pass();
    Step customer();
    void default_kind();
    Step kind();
    Step dates();
    void proposal_rule();
    void date_stamps();
    Step advance_chain();
    void price_kind();
    Step number();
    Step discount_and_margin();
    void final_display();
    Step after_read(const char* opis);

    bool czy_naglowek_;
    FormFrame frame_;
    // The price kind (net or gross) the lines of TYMCZAS are priced in now. price_kind() compares
    // with it to decide on recomputing, and renews it at its end.
    bool old_czy_vat_ = false;
    // The customer at entry to the form, read once in run(); later passes do not renew it, so
    // date_stamps() compares with the customer the form was opened on.
    std::string old_kontr_;
    // Taken anew in each pass, just ahead of the steps that may change them: the delivery date
    // before dates(), the document date already before kind().
    Date old_ddost_, old_dzien_;
    // Which of the two default kinds is in force, the VAT payer's (true) or the other. It lasts
    // from pass to pass so that default_kind() acts only when this changes.
    bool kontr_vat_ = true;
    bool mozna_proc_ = true;
    std::string kol_opis_;
};

// PgUp starts a new pass; Esc asks the cancel question.
Step InvoiceHeader::after_read(const char* opis) {
    // lastkey is the key that ended the step's read, and any later read would replace it, so it is
    // tested before anything more is asked.
    if (term::lastkey() == term::K_PGUP) return Step::restart;
    if (term::lastkey() == term::K_ESC) return frame_.cancel(opis);
    return Step::next;
}

bool InvoiceHeader::run() {
    kol_opis_ = term::k_set_kolor(0, Value(32), 11);
    old_czy_vat_ = lg("_czy_vat");
    old_kontr_ = tx("_kontrahent");
    // The privates declared in this scope disappear on every return below; until then the routines
    // the form calls can read them by name.
    memvar::PrivateScope scope;
    scope.declare("czy_naglowek", Value(czy_naglowek_));
    for (const char* name :
         {"what_rek", "o_kontrahencie", "kol", "bylo_pytanie", "old_export", "jaki_n"})
        scope.declare(name);
    scope.declare("zmiana_dok", Value(false));
    // Declared here only when no caller has it. A caller's own old_dok is used as it stands, and
    // the value pass() assigns to it remains after the form ends.
    if (!memvar::find("old_dok")) scope.declare("old_dok", Value(tx("_dokument")));
    memvar::assign("_szablon", Value(""));
    var("wroc_2") = Value(false);
    const double faktura = nm("_faktura");
    tk::statline(lg("czy_parag") && faktura == 11
                     ? "F2-Dokument,Enter-Potwierdzenie,PgUp-Pocza`tek okna,Esc-Rezygnacja"
                     : "F2-Kontr/dok,F3/F4-Kontr,Enter-Potwierdzenie,PgUp-Pocza`tek okna,"
                       "Esc-Rezygnacja");
    memvar::assign("o_kontrahencie", Value(false));
    memvar::assign("bylo_pytanie", Value(false));
    // A stored document has its flags worked out again from its records: with direction "s",
    // magazyn 6 and wtorny 3 make it an offer, magazyn 7 and a status between 0 and 4 an order (2
    // qualifies, 0 and 4 do not). Both also set no_stany.
    if (lg("czy_edycja")) {
        const std::string kier = text_of("baza_dok", "oper_kier");
        const std::string mag = text_of("baza_dok", "magazyn");
        db::WorkArea* n = table("naglowek");
        if (kier == "s" && mag == "6" && n && db::field_num(*n, "wtorny") == 3) {
            memvar::assign("czy_oferta", Value(true));
            memvar::assign("no_stany", Value(true));
        }
        if (kier == "s" && mag == "7" && n && db::field_num(*n, "status") > 0 &&
            db::field_num(*n, "status") < 4) {
            memvar::assign("czy_zamowienie", Value(true));
            memvar::assign("no_stany", Value(true));
        }
    }
    if (faktura == 11) {
        // One text on the title bar, a blank on each side, so that the bar's frame shows only
        // around it.
        put(0, 32,
            text::_p(" Na podst. dok. ") + padr(tx("_dok_obcy"), 3) + " Nr " +
                padr(alltrim(tx("_nr_obcy")), 15) + " ",
            kol_opis_);
    }
    tk::_rozwin(1, 2, 1, 7, header_form::def_cols() - 2, "", Value(38));
    // A restart goes round again with the privates as they are; every result other than refused or
    // restart leaves the loop as accepted.
    for (;;) {
        const Step s = pass();
        // Giving the screen state back is left to the step that refused, through frame_;
        // restore_all() below runs only after an accepted pass.
        if (s == Step::refused) return false;
        if (s == Step::restart) continue;
        break;
    }
    // Done after the loop, so that the items are revalued once, for the final date and currency,
    // and not in each pass.
    header_form::exchange_rate(nm("_faktura") == 11 || nm("sp_wyb_kwal") == 1);
    final_display();
    // Everything is given back before the concession check, so its refusal can return directly
    // without going through frame_.
    frame_.restore_all();
    if (!spr_koncesja(tx("_kontrahent"), memvar::value("_data_dok"))) {
        // The reason is stored only if some caller declared opisbledu; find does not create it.
        if (Value* o = memvar::find("opisbledu")) *o = Value(text::_p("Brak koncesji."));
        return false;
    }
    if (lg("sp_cspgray")) memvar::assign("_data_wpl", memvar::value("_data_dost"));
    return true;
}

// The order matters: the default kind depends on the customer, the dates and currency on the kind,
// and the number on the kind finally chosen. A step that does not end with next stops the pass,
// and its result goes straight to run().
Step InvoiceHeader::pass() {
    memvar::assign("zmiana_dok", Value(false));
    header_form::bind_ctrl_w_inert();
    Step s = customer();
    if (s != Step::next) return s;
    header_form::customer_follow_ups();
    // Taken before default_kind(), so a kind changed by the default counts as a change below just
    // as one changed by the operator does.
    memvar::assign("old_dok", memvar::value("_dokument"));
    default_kind();
    old_dzien_ = dt("_data_dok");
    if ((s = kind()) != Step::next) return s;
    old_ddost_ = dt("_data_dost");
    if ((s = dates()) != Step::next) return s;
    date_stamps();
    const bool p_vat = lg("p_vat");
    if (p_vat) {
        // On the first entry of a new document other than a return, the price kind is asked for
        // from the kind alone, without passing the present setting. The call after it runs for
        // every document when p_vat is on and is given the value so far.
        if (czy_naglowek_ && !lg("czy_edycja") && nm("_faktura") != 11)
            memvar::assign("_czy_vat",
                           Value(documents::ldoknetto(tx("_dokument"), Value(), Value(true))));
        memvar::assign("_czy_vat",
                       Value(documents::ldoknetto(tx("_dokument"), memvar::value("_czy_vat"))));
    }
    // Only a new document takes its currency from the kind; a stored one keeps its own. ust_waluta
    // has to come second, because it works jest_waluta out from the _waluta just set.
    if (!lg("czy_edycja")) {
        wal_dok_dew(false, var("_waluta"));
        ust_waluta();
    }
    if ((s = advance_chain()) != Step::next) return s;
    price_kind();
    if (czy_naglowek_ && nm("_faktura") < 11 && text_of("baza_dok", "magazyn") == "6") {
        memvar::assign("czy_oferta", Value(true));
        memvar::assign("no_stany", Value(true));
    }
    // Forced when the kind changed during this pass, so that the old kind's text does not stay;
    // otherwise a text already there is kept.
    header_form::invoice_kind_text(lg("zmiana_dok") || tx("_dokument") != tx("old_dok"));
    if ((s = number()) != Step::next) return s;
    if (p_vat) sh_ewid();
    if ((s = discount_and_margin()) != Step::next) return s;
    // A return carries the number of its source document in __uwagi: cut to 25 characters,
    // stripped of blanks, then padded again. "12 / 7 A" becomes "12/7A" followed by 20 blanks.
    if (nm("_faktura") == 11) {
        std::string nr = tx("_nr_obcy").substr(0, 25);
        std::erase(nr, ' ');
        memvar::assign("__uwagi", Value(padr(nr, 25)));
    }
    if (p_vat)
        header_form::export_status(true, header_form::totals_kind());
    else
        header_form::no_vat_note();
    return Step::accepted;
}

Step InvoiceHeader::customer() {
    const double faktura = nm("_faktura");
    // The customer is shown but not asked for when the document already depends on one: a return,
    // an order, an advance invoice with rek_num set, a "nic" document that moves no stock, or
    // whatever orders::czy_delord() reports. pierw_parag() is consulted only for a stored
    // document.
    const bool fixed = faktura == 11 || lg("czy_zamowienie") ||
                       (lg("f_zalicz") && nm("rek_num") != 0) ||
                       (!lg("czy_oferta") && lg("no_stany") && tx("_typ") == "nic" && !mirror() &&
                        faktura < 11 && (!lg("czy_edycja") || !pierw_parag())) ||
                       orders::czy_delord();
    say(3, 2, "Kontrahent:");
    if (fixed) {
        put(3, 14, text_of("kontrahe", "skrot"), bold());
        put(3, 25, text_of("kontrahe", "nazwa").substr(0, 50), bold());
        // No field is read on this path, so the checks made by its validation do not run; the
        // block and the NIP are tested here instead, except for orders and _faktura 3.
        if (!lg("czy_zamowienie") && faktura != 3 &&
            (blok_kontr(tx("_kontrahent")) || !sprawdz_nip(tx("_kontrahent"))))
            return frame_.refuse(false, "Kontrahent zablokowany");
        return Step::next;
    }
    // The three bindings last until this function returns, so they cover the customer field alone;
    // later steps bind F2 again for their own fields.
    header_form::HotKey f2(term::K_F2, [] { daj_kontrah(""); });
    header_form::HotKey f3(term::K_F3, [] { daj_kontrah("1"); });
    header_form::HotKey f4(term::K_F4, [] { daj_kontrah("2"); });
    // With nie_pytaj set, an Enter placed ahead of the read confirms the customer already in the
    // field in the operator's stead.
    if (lg("nie_pytaj")) term::keyboard(std::string(1, static_cast<char>(term::K_ENTER)));
    const bool oferta = lg("czy_oferta");
    const bool zamowienie = lg("czy_zamowienie");
    auto get = tk::Get::memvar(3, 14, "_skrot", "XXXXXXXXXX");
    get->valid([=](tk::Get&) {
        // mm_kontrah works on local copies of these four values, and all four are written back
        // whether or not it accepts the customer. A value added here needs its line after the call
        // too.
        Value zadl = var("nZadluzenie"), zezw = var("zezw_klienta"), niezr = var("zam_niezr");
        Value stv2 = var("_stv2");
        KontrahArgs a;
        a.x = Value(3);
        a.y = Value(25);
        a.czy_pusty = Value(oferta);
        a.spr_zadluzenie = Value(!oferta && !zamowienie);
        a.spr_blok_kontr = Value(!oferta && faktura != 3);
        a.nZadluzenie = &zadl;
        a.zezw_klienta = &zezw;
        a.zam_niezr = &niezr;
        a.lRozlOpak = Value(lg("sp_kntopak") && faktura < 11);
        a._stv2 = &stv2;
        a.czy_fakt = Value(true);
        const bool ok = mm_kontrah(a);
        var("nZadluzenie") = zadl;
        var("zezw_klienta") = zezw;
        var("zam_niezr") = niezr;
        var("_stv2") = stv2;
        return ok;
    });
    tk::GetList list{get};
    tk::myread(list, Value(), {term::K_F2, term::K_F3, term::K_F4});
    const int key = term::lastkey();
    if (key == term::K_PGUP) return Step::restart;
    if (key == term::K_ESC) {
        // While o_kontrahencie is on, one Esc is not enough: unless a second one follows at once,
        // the step ends as if the field had been confirmed. With it off, the first Esc brings the
        // cancel question and e_inkey is not called.
        const bool o_kontr = lg("o_kontrahencie");
        if (!o_kontr || term::e_inkey() == term::K_ESC)
            return frame_.cancel("rezygnacja na x`a`danie operatora");
    }
    term::keyboard(std::string(1, '\0'));
    return Step::next;
}

void InvoiceHeader::default_kind() {
    if (mirror()) {
        memvar::assign("_dokument", mirror_item(2));
        return;
    }
    const double faktura = nm("_faktura");
    // The default is assigned only when the customer's VAT status changes, so a kind picked by
    // hand survives a new pass. Starting from true, a first customer who is a payer changes
    // nothing; a non-payer brings sp_podp_ru, a second non-payer nothing, and a payer after that
    // sp_podp_fa.
    if (!lg("czy_edycja") && faktura != 11) {
        if (tx("_dokument") != "Of " && !lg("czy_zamowienie") && lg("p_vat") && czy_naglowek_) {
            db::WorkArea* k = table("kontrahe");
            // A customer without a record counts as one who pays no VAT.
            const bool payer = k && !k->eof() && db::field_value(*k, "czy_vat").as_log();
            if (!payer && kontr_vat_) {
                memvar::assign("_dokument", memvar::value("sp_podp_ru"));
                kontr_vat_ = false;
            } else if (payer && !kontr_vat_) {
                memvar::assign("_dokument", memvar::value("sp_podp_fa"));
                kontr_vat_ = true;
            }
        }
    } else if (faktura == 11 && czy_naglowek_) {
        memvar::assign("_dokument", Value(documents::daj_dok_kor(tx("korygowany"), true)));
    }
}

Step InvoiceHeader::kind() {
    if (mirror()) {
        const std::string dok = tx("_dokument");
        say(4, 2, "Dokument ");
        put(4, 11, dok, bold());
        db::WorkArea* b = table("baza_dok");
        if (b) b->set_order(1);
        // The seek does more than test that the kind exists: it leaves baza_dok on its record,
        // from which the name and the VAT register are read here and magazyn later in the pass.
        if (!b || !b->seek(Value(tx("p_przds") + tx("p_zkld") + dok))) {
            tk::kom3(Value("Brak dokumentu: \"" + dok + "\" w bazie DOKUMENT.dbf!"), 0, 0, 3);
            return frame_.refuse(false, "Brak dokumentu: \"" + dok);
        }
        // Only a kind posted to register "OS" puts this condition on the customer; os_panstwo is
        // handed over by reference with it.
        if (db::field_text(*b, "rodz_ewid") == "OS" &&
            !tax::vat::os_ok_knt(memvar::value("_kontrahent"), var("os_panstwo")))
            return frame_.refuse(false);
        put(4, 15, kind_name_shown(db::field_text(*b, "nazwa_dok")), bold());
        return Step::next;
    }
    // A return is made in the currency of the invoice it returns to.
    const bool jedna = lg("czy_edycja") || !czy_naglowek_ || nm("_faktura") == 11;
    // The currency is passed on for a return and for a new document whose header is reopened from
    // the items; a first entry or a stored document that is no return passes an empty text.
    const Value waluta = nm("_faktura") != 11 && (lg("czy_edycja") || czy_naglowek_)
                             ? Value("")
                             : memvar::value("_waluta");
    say(4, 2, "Dokument");
    auto get = tk::Get::memvar(4, 11, "_dokument", "XXX");
    get->valid([jedna, waluta](tk::Get&) {
        return ok_dok(memvar::value("old_dok"), Value(), Value(jedna), waluta);
    });
    {
        // The block limits the F2 binding and the keeping of a refused kind to this one read.
        header_form::HotKey f2(term::K_F2,
                               [jedna, waluta] { daj_kontrah("", Value(jedna), waluta); });
        tk::GetList list{get};
        // The kind the picker was left with ("???") ends the form, Esc or not.
        tk::RefusedKeptOnEsc picked_kept;
        tk::myread(list, Value(), {term::K_F2});
    }
    // Tested ahead of the key, so a bad kind ends the form at once: PgUp cannot start a new pass
    // with it and Esc asks no question.
    if (bad_kind()) return frame_.refuse(true, "Bl`e`dny dokument");
    return after_read(kStopped);
}

// dates() calls this before its read, to show a proposal, and again after it, because the proposal
// depends on the document date that was just entered.
void InvoiceHeader::proposal_rule() {
    db::WorkArea* n = table("naglowek");
    // A delivery document opened again keeps the delivery date it issued its goods on: the
    // kind's proposal for a new header (none, for dated items) would leave it moving no stock.
    if (lg("czy_edycja") && n && sales::stored_delivery_document(*n)) return;
    // A stored secondary document of this sort may rightly have no delivery date, and an empty
    // date is what makes dates() set no_stany.
    const bool stored_secondary_nic = lg("czy_edycja") && n && !n->eof() &&
                                      db::field_num(*n, "wtorny") == 1 &&
                                      db::field_value(*n, "czy_nic").as_log();
    const bool empty = dt("_data_dost").empty();
    // On the first entry a date is proposed unless such a document has none; on a return from the
    // items, only when a date is already there. A date left empty earlier thus stays empty when
    // the header is reopened.
    if ((czy_naglowek_ && (!stored_secondary_nic || !empty)) || (!czy_naglowek_ && !empty)) {
        Value dost = memvar::value("_data_dost");
        memvar::assign("_data_dost",
                       warehouse::daj_d_dost(Value(), dt("_data_dok"), dost, false, false));
    }
}

Step InvoiceHeader::dates() {
    const double faktura = nm("_faktura");
    const bool f_zalicz = lg("f_zalicz");
    const bool oferta = lg("czy_oferta") || lg("czy_zamowienie");
    const bool regular = !f_zalicz && !oferta && (faktura == 1 || faktura == 3);
    if (mirror()) {
        memvar::assign("_data_dok", mirror_item(4));
        memvar::assign("_data_dost", mirror_item(4));
        say(4, 36, "Data");
        term::devpos(4, 41);
        term::devout_value(memvar::value("_data_dok"), bold());
        if (regular) warehouse::wysw_d_dost(false);
        return Step::next;
    }
    // An advance invoice deals with a delivery date only when it moves stock and is either stored
    // or reopened from the items. sp_zaldost then chooses: 1 makes it equal to the document date,
    // 2 lets the operator enter it. Ordinary documents fall under case_c, and at most one case
    // holds.
    const bool chain_moves_stock =
        f_zalicz && !lg("no_stany") && (lg("czy_edycja") || !czy_naglowek_);
    const double zaldost = nm("sp_zaldost");
    const bool case_a = chain_moves_stock && zaldost == 1;
    const bool case_b = chain_moves_stock && zaldost == 2;
    const bool case_c = !case_a && !case_b && regular;
    say(4, 36, "Data");
    tk::GetList list;
    auto date = tk::Get::memvar(4, 41, "_data_dok");
    date->valid([faktura](tk::Get&) { return ok_data_nagl(true, true, nullptr, faktura == 11); });
    list.push_back(date);
    if (case_a) {
        memvar::assign("_data_dost", memvar::value("_data_dok"));
        warehouse::wysw_d_dost(false);
    } else if (case_b) {
        say(4, 53, "Data dostawy");
        list.push_back(tk::Get::memvar(4, 66, "_data_dost", "@D"));
    } else if (case_c) {
        say(4, 53, "Data dostawy");
        if (czy_naglowek_) {
            db::WorkArea* n = table("naglowek");
            // The same stored document that proposal_rule() leaves without a date: _dostawa 0
            // gives it no field, so the operator is not asked for one. On a return from the items
            // _dostawa keeps its earlier value.
            if (lg("czy_edycja") && n && !n->eof() && db::field_value(*n, "data_dost").is_date() &&
                db::field_value(*n, "data_dost").date().empty() &&
                db::field_num(*n, "wtorny") == 1 && db::field_value(*n, "czy_nic").as_log())
                memvar::assign("_dostawa", Value(0));
            else
                memvar::assign("_dostawa", Value(warehouse::daj_w_dost(memvar::value("_dokument"),
                                                                       Value("BAZA_DOK"))));
        }
        const double dostawa = nm("_dostawa");
        // With 0 or 2 the date comes from the rule and is only displayed; with any other value it
        // gets a field of its own.
        if (dostawa == 0 || dostawa == 2) {
            proposal_rule();
            warehouse::wysw_d_dost(lg("czy_parag"));
        } else {
            auto dost = tk::Get::memvar(4, 66, "_data_dost");
            const bool edycja = !czy_naglowek_;
            dost->valid([edycja](tk::Get&) {
                Value d = memvar::value("_data_dost");
                warehouse::daj_d_dost(Value(), dt("_data_dok"), d, edycja, true);
                memvar::assign("_data_dost", d);
                // True whatever daj_d_dost makes of the date, so this check does not hold the
                // operator in the field.
                return true;
            });
            list.push_back(dost);
        }
    }
    {
        header_form::HotKey f2(term::K_F2, [] { daj_kontrah(""); });
        tk::myread(list, Value(), {term::K_F2});
    }
    // The document date may have changed in the read, so the date derived from it before the read
    // is set and shown again. The branches after this one set a return's delivery date and the
    // no_stany flag.
    if (case_a) {
        memvar::assign("_data_dost", memvar::value("_data_dok"));
        warehouse::wysw_d_dost(false);
    } else if (faktura == 11) {
        memvar::assign("_data_dost", memvar::value("_data_dok"));
    } else if ((faktura == 1 || faktura == 3) && (dt("_data_dost").empty() || lg("wtor_kas")) &&
               !oferta && !f_zalicz) {
        // For _faktura 1 or 3 an empty delivery date, or wtor_kas, means that no stock is moved.
        memvar::assign("no_stany", Value(true));
    } else if (!oferta && !f_zalicz && !lg("czy_edycja")) {
        // Clears what an earlier pass may have set: a new document first left without a delivery
        // date and then given one moves stock again. Offers, orders, advance invoices and stored
        // documents keep their flag.
        memvar::assign("no_stany", Value(false));
    }
    if (case_c && (nm("_dostawa") == 0 || nm("_dostawa") == 2)) {
        proposal_rule();
        warehouse::wysw_d_dost(lg("czy_parag"));
    }
    // Gets the delivery date from before this step and the one now settled, so it must follow the
    // last assignment above.
    warehouse::ddost2tym(Value(old_ddost_), memvar::value("_data_dost"));
    // Checked again because F2 during the date read opens the picker too and can leave a bad kind
    // behind.
    if (bad_kind()) return frame_.refuse(true, "Bl`e`dny dokument");
    return after_read(kStopped);
}

void InvoiceHeader::date_stamps() {
    if (tx("_kontrahent") != old_kontr_) memvar::assign("_data_kont", memvar::value("_data_dok"));
    // If the document date moves from the 3rd to the 5th, an obligation date of the 3rd moves to
    // the 5th, while one of the 7th stays; the other two dates follow only when their flags are
    // set.
    if (dt("_data_dok") != old_dzien_) {
        if (lg("zm_d_arc_k")) memvar::assign("_data_kont", memvar::value("_data_dok"));
        if (lg("zm_d_arc_z")) memvar::assign("_data_zakl", memvar::value("_data_dok"));
        // A tax-obligation date taken from the document date follows it; one of its own stays.
        if (dt("_data_obow") == old_dzien_)
            memvar::assign("_data_obow", memvar::value("_data_dok"));
    }
}

Step InvoiceHeader::advance_chain() {
    if (lg("f_zalicz")) {
        Value& rek_num = var("rek_num");
        Value rek = rek_num, no_stany = memvar::value("no_stany"), exp = var("_czy_export");
        Value ptu = var("PTUZalPop"), odn = var("_odnosnik"), mozna = var("mozna_zmienic");
        const bool ok = spr_f_zalicz(true, rek, no_stany, lg("wtor_kas"), exp, ptu, odn, mozna);
        // The results are stored before ok is looked at, so they remain in the privates even when
        // the check fails.
        memvar::assign("rek_num", rek);
        memvar::assign("no_stany", no_stany);
        memvar::assign("_czy_export", exp);
        memvar::assign("PTUZalPop", ptu);
        memvar::assign("_odnosnik", odn);
        memvar::assign("mozna_zmienic", mozna);
        // A failed check leads to the cancel question with no reason text; if the operator
        // declines, a new pass starts.
        if (!ok) return frame_.cancel({});
    }
    // Read anew after the call, so that a flag changed by the check counts.
    if (lg("f_zalicz")) {
        // Padding to four characters makes the replacement of the first one valid for short texts
        // as well: "0 20" becomes "1 20", and an empty text "1" with three blanks.
        const std::string stat = padr(tx("_stat_dok"), 4);
        memvar::assign("_stat_dok", Value("1" + stat.substr(1)));
        if (lg("no_stany")) memvar::assign("_data_dost", Value(Date()));
    }
    return Step::next;
}

void InvoiceHeader::price_kind() {
    // Lines that come from an order are brought to the header's price kind without a question, and
    // zam_czy_vat records it so that a later pass does not recompute them again.
    if (lg("czy_zam_wtorne")) {
        if (lg("zam_czy_vat") != lg("_czy_vat")) {
            przel_netto_br(lg("_czy_vat"), Value(false));
            memvar::assign("zam_czy_vat", Value(lg("_czy_vat")));
        }
    } else if (lg("p_vat")) {
        // A stored document or a return should not leave its original's price kind unnoticed. With
        // a gross original and net chosen, the answer no sets gross back, and if the lines are
        // gross as well the next test finds nothing to recompute.
        if ((lg("czy_edycja") || nm("_faktura") == 11) && lg("vat_pierw") != lg("_czy_vat")) {
            const std::string line = std::string("Dokument pierwotny byl` wystawiony w cenach: ") +
                                     header_form::price_kind(lg("vat_pierw"));
            if (!tk::decyzja(false, Value("Chcesz zmienic` sposo`b obliczania cen na dokumencie ?"),
                             0, 0, Value(line)))
                memvar::assign("_czy_vat", Value(lg("vat_pierw")));
        }
        // The header and its lines must agree on net or gross: either the lines are recomputed, or
        // the header goes back to the kind they are priced in. Without lines the new setting
        // simply stands.
        if (lg("_czy_vat") != old_czy_vat_ && !documents::empty_tymczas()) {
            if (header_form::price_change_question(lg("_czy_vat")))
                przel_netto_br(lg("_czy_vat"));
            else
                memvar::assign("_czy_vat", Value(old_czy_vat_));
        }
    }
    documents::wysw_brunet(memvar::value("_czy_vat"));
    // From here on the lines match the header, so the next pass measures a change from this point
    // and not from the entry to the form.
    old_czy_vat_ = lg("_czy_vat");
}

Step InvoiceHeader::number() {
    // A number is fetched on the first entry or after a change of kind; a header reopened from the
    // items with the same kind keeps the one it has.
    if (czy_naglowek_ || lg("zmiana_dok")) {
        const double jaki_n = documents::_numer_d(tx("_dokument"), Value(true));
        memvar::assign("jaki_n", Value(jaki_n, 10, 0));
        if (jaki_n == 0) return frame_.refuse(true, "Bl`e`dny numer dokumentu.");
        // The fetched number becomes the proposal only for a new document and when sp_num is not
        // 1; otherwise _nr_dowodu is left alone.
        if (nm("sp_num") != 1 && !lg("czy_edycja"))
            memvar::assign("_nr_dowodu", Value(jaki_n, 10, 0));
        if (nm("nSeryjny") == 1 || nm("nSeryjny") == 2)
            spr_n(lg("czy_edycja"), false, Value(), true);
    }
    say(5, 2, "Nr");
    if (mirror()) {
        for (;;) {
            // The text is taken from the array at every turn, so after PgUp or a declined cancel
            // the field starts from the given number again and not from what was typed.
            memvar::assign("text_dowodu", Value(padr(mirror_item(6).as_str(), 50)));
            auto get = tk::Get::memvar(5, 5, "text_dowodu", std::string(50, 'X'));
            tk::GetList list{get};
            tk::readmodal(list);
            if (term::lastkey() == term::K_PGUP) continue;
            if (term::lastkey() == term::K_ESC) {
                const Step s = frame_.cancel(kStopped, Step::repeat);
                if (s == Step::repeat) continue;
                return s;
            }
            // The number exists only as text here, so the numeric one is set to zero.
            memvar::assign("_nr_dowodu", Value(0.0, 10, 0));
            put(5, 5, header_form::number_shown(rtrim(tx("text_dowodu"))), bold());
            return Step::next;
        }
    }
    header_form::NumberStep step;
    // A new document or a changed kind starts from the bare number; otherwise the fields start
    // from the complete number text already composed.
    step.start = (czy_naglowek_ && !lg("czy_edycja")) || lg("zmiana_dok")
                     ? memvar::value("_nr_dowodu")
                     : memvar::value("text_dowodu");
    const double seryjny = nm("nSeryjny");
    // For nSeryjny 1 and 2 spr_n is called above when a number is fetched, so number_step is told
    // not to call it for locked numbers.
    step.spr_n_when_locked = seryjny != 1 && seryjny != 2;
    return header_form::number_step(frame_, step, kStopped);
}

Step InvoiceHeader::discount_and_margin() {
    const bool p_vat = lg("p_vat");
    const char* pytanie = !lg("czy_edycja") ? (p_vat ? "Wpisac` podp. bonif. indywidualnej ?"
                                                     : "Wpisac` podpow. / wart. bonifikaty ?")
                                            : (p_vat ? "Zmienic` podp.bonif. indywidualnej ?"
                                                     : "Zmienic` podpow./ wart. bonifikaty ?");
    memvar::assign("pytanie", Value(pytanie));
    // The question, the discount and the margin of an earlier pass share this row, and their texts
    // differ in length, so it is blanked first.
    say(6, 2, std::string(76, ' '));
    // With mirrored data, on a first entry with sp_prosto, or on an advance invoice with rek_num
    // set, the discount and margin answers are shown but cannot be changed.
    const bool editable = !mirror() && !((czy_naglowek_ && lg("sp_prosto")) ||
                                         (lg("f_zalicz") && nm("rek_num") != 0));
    header_form::yes_no(6, 2, pytanie, var("_czy_jest"), editable);
    Step s = after_read(kStopped);
    if (s != Step::next) return s;
    header_form::discount_kind_question("Czy zmienic` rodzaj bonifikaty ?",
                                        "Wyliczono jux` bonifikate` kwotowa` !", mozna_proc_);
    db::WorkArea* k = table("kontrahe");
    const double upust = k && !k->eof() ? db::field_num(*k, "upust") : 0;
    // The customer's own discount is proposed only while no percentage is set: upust 5 with
    // _bon_proc 0 gives 5.00, but a percentage of 3 stays 3. It also allows percentages again,
    // whatever the question above decided.
    if (lg("_czy_jest") && upust > 0 && nm("_bon_proc") == 0) {
        memvar::assign("_bon_proc", Value(upust, 6, 2));
        mozna_proc_ = true;
    }
    if (!show_bonifik(mozna_proc_ && lg("_czy_jest"), 38)) return frame_.cancel(kStopped);
    return header_form::margin_question(frame_, editable, kStopped);
}

// Runs before restore_all(), while the form's window is still in use, and writes the final values
// over the fields, since later steps and the exchange rate may have changed what they show.
void InvoiceHeader::final_display() {
    const std::string b = term::k_bold(Value(-1), Value(38));
    const double faktura = nm("_faktura");
    if (faktura != 11) put(3, 14, padr(tx("_skrot"), 10), b);
    put(4, 11, padr(tx("_dokument"), 3), b);
    term::devpos(4, 41);
    term::devout_value(memvar::value("_data_dok"), b);
    const bool oferta = lg("czy_oferta") || lg("czy_zamowienie");
    const bool f_zalicz = lg("f_zalicz");
    // This must cover the same documents for which dates() shows a delivery date; a case added
    // there has to be added here.
    if ((!f_zalicz && !oferta && (faktura == 1 || faktura == 3)) ||
        (f_zalicz && !lg("no_stany") && (lg("czy_edycja") || !czy_naglowek_) &&
         (nm("sp_zaldost") == 1 || nm("sp_zaldost") == 2)))
        warehouse::wysw_d_dost(false);
    put(5, 5, header_form::number_shown(rtrim(tx("text_dowodu"))), b);
    // The discount answer is written again only when it is no or when both the percentage and the
    // amount are zero.
    if ((nm("_bon_proc") == 0 && nm("_bonifik_n") == 0) || !lg("_czy_jest"))
        header_form::yes_no(6, 37, "", var("_czy_jest"), false);
    header_form::yes_no(6, 73, "", var("_czy_narzut"), false);
}

}  // namespace

bool edit_nagl(bool czy_naglowek) {
    InvoiceHeader form(czy_naglowek);
    return form.run();
}

namespace {

// Makes the form callable by name; its single argument is read as a logical value.
const expr::Registrar reg_edit_nagl("EDIT_NAGL",
                                    [](expr::Args& a) { return Value(edit_nagl(a[0].as_log())); });

}  // namespace
}  // namespace sales
