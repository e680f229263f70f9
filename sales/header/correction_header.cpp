// K_EDIT_NAGL, the header form of the corrections 12 to 15 (discount or complaint, price
// increase, change of VAT rate, general).
//
// The driver opens a correction with NAGLOWEK on the corrected document and KONTRAHE on its
// customer; the form takes the corrected document's dates, kind and number over, proposes and
// checks the correction's own kind, date and number, keeps the price kind of the corrected
// document, asks the percentage and margin hints, follows a changed export status in the items
// and settles the exchange rate of a currency document. It owns no data of its own.
#include <optional>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/header/form_common.h"
#include "sales/header/header.h"
#include "sales/header/others.h"

using namespace platform;

namespace sales {
namespace {

using header_form::bold;
using header_form::FormFrame;
using header_form::put;
using header_form::say;
using header_form::Step;
using header_form::var;

// Runs the correction's header as a chain of questions that can be started over. run prepares the
// shared memory variables from the corrected document, then repeats pass until it is accepted or
// refused; PgUp leads to another pass, and a confirmed Esc ends the form with false. Answers live
// in memory variables, so they outlast a restart. Only after acceptance does run settle the
// exchange rate and redraw the header in its final colours, while a refusal leaves through the
// frame, which puts the colours back.
class CorrectionHeader {
  public:
    explicit CorrectionHeader(bool czy_naglowek) : czy_naglowek_(czy_naglowek) {}
    bool run();

  private:
    Step pass();
    Step after_read();

    bool czy_naglowek_;
    FormFrame frame_;
    // Whether the percentage may still be typed. It turns false when the operator keeps a discount
    // already given as an amount, and it holds over restarts of the pass.
    bool mozna_proc_ = true;
};

// Turns the key that ended the last read into the next step, so it must be called right after a
// read, before anything else takes a key.
Step CorrectionHeader::after_read() {
    if (term::lastkey() == term::K_PGUP) return Step::restart;
    if (term::lastkey() == term::K_ESC) return frame_.cancel({});
    return Step::next;
}

bool CorrectionHeader::run() {
    const std::string kol_opis = term::k_set_kolor(0, Value(32), 11);
    // The variables declared here vanish when run returns, on any path; steps in other files find
    // them by name meanwhile.
    memvar::PrivateScope scope;
    scope.declare("czy_naglowek", Value(czy_naglowek_));
    scope.declare("bylo_pytanie", Value(false));
    scope.declare("old_export");
    scope.declare("jaki_n");
    // A caller's own old_dok is used when there is one, so changes made here are seen by that
    // caller; otherwise a private one starts from the present kind.
    if (!memvar::find("old_dok")) scope.declare("old_dok", memvar::value("_dokument"));
    const bool general = memvar::num("_faktura") == 15;
    // Optional, so that the key is bound only for the general correction and can be released by
    // hand before the function ends.
    std::optional<header_form::HotKey> ctrl_h;
    if (general) ctrl_h.emplace(term::K_CTRL_H, [] { suite::customers::edyt_kontr(); });
    tk::statline(general ? "Enter-Potwierdzenie,PgUp-Pocza`tek okna,Ctrl+H-Dane kontrahenta,"
                           "Esc-Rezygnacja"
                         : "Enter-Potwierdzenie,PgUp-Pocza`tek okna,Esc-Rezygnacja");
    memvar::assign("_szablon", Value(""));
    var("wroc_2") = Value(false);
    if (db::WorkArea* n = db::areas().find("naglowek"); n && !n->eof()) {
        memvar::assign("_data_wst", db::field_value(*n, "data_dok"));
        memvar::assign("_data_wpl", db::field_value(*n, "data_wpl"));
        memvar::assign("_data_obow", db::field_value(*n, "data_obow"));
        memvar::assign("_dok_obcy", db::field_value(*n, "dokument"));
        memvar::assign("_nr_obcy", db::field_value(*n, "nr_dowodu"));
        // The number goes into the remarks without its blanks, cut or filled to 25 characters: "FV
        // 12 / 3" becomes "FV12/3".
        std::string nr = db::field_text(*n, "nr_dowodu");
        std::erase(nr, ' ');
        memvar::assign("__uwagi", Value(padr(nr, 25)));
    }
    // A new correction starts from the export status of the corrected document. export_status
    // later compares against it, so it has to be set before the first pass.
    if (czy_naglowek_) memvar::assign("_czy_export", memvar::value("_old_export"));
    // One text on the title bar, a blank on each side, so that the bar's frame shows only
    // around it.
    put(0, 32,
        text::_p(" Na podst. dok. ") + padr(memvar::text("_dok_obcy"), 3) + "Nr " +
            alltrim(memvar::text("_nr_obcy")) + " ",
        kol_opis);
    tk::_rozwin(1, 2, 1, 7, header_form::def_cols() - 2, "", Value(38));
    // Restart goes round again, a refusal leaves at once, and acceptance falls through to the
    // closing steps.
    for (;;) {
        const Step s = pass();
        if (s == Step::refused) return false;
        if (s == Step::restart) continue;
        break;
    }
    // Comes after the pass because the rate depends on the document date, which the operator may
    // have changed there.
    if (!suite::currency::home_currency(memvar::text("_waluta"))) header_form::exchange_rate(true);
    ctrl_h.reset();
    const std::string b = term::k_bold(Value(-1), Value(38));
    put(4, 11, padr(memvar::text("_dokument"), 3), b);
    term::devpos(4, 41);
    term::devout_value(memvar::value("_data_dok"), b);
    put(5, 5, header_form::number_shown(rtrim(memvar::text("text_dowodu"))), b);
    // The answer is redrawn without editing when no percentage and no amount was given, or when
    // the question was answered no. The column follows the prompt: its 33 characters from column 2
    // end before 35, and the word for an increase is one letter longer, hence 36.
    if ((memvar::num("_bon_proc") == 0 && memvar::num("_bonifik_n") == 0) ||
        !memvar::log("_czy_jest"))
        header_form::yes_no(6, memvar::num("_faktura") == 13 ? 36 : 35, "", var("_czy_jest"),
                            false);
    header_form::yes_no(6, 73, "", var("_czy_narzut"), false);
    frame_.restore_all();
    return true;
}

Step CorrectionHeader::pass() {
    header_form::bind_ctrl_w_inert();
    db::WorkArea* k = db::areas().find("kontrahe");
    auto customer = [k](const char* f) {
        return k && !k->eof() ? db::field_text(*k, f) : std::string();
    };
    say(3, 2, "Kontrahent");
    put(3, 13, customer("skrot"), bold());
    put(3, 23, customer("nazwa").substr(0, 40), bold());
    // Taken before a kind is proposed below, so a proposal that differs from the present kind
    // counts as a change when the invoice kind text is set.
    memvar::assign("old_dok", memvar::value("_dokument"));
    header_form::customer_follow_ups();
    const bool payer = k && !k->eof() && db::field_value(*k, "czy_vat").as_log();
    // Needs all three: the module's setting, a document with VAT and a customer marked as a VAT
    // payer. With no customer record it is false.
    memvar::assign("_stv2", Value(memvar::log("sp_stv2") && memvar::log("p_vat") && payer));
    // A new correction gets its kind proposed from the corrected one on every pass, so PgUp
    // replaces a kind typed earlier.
    if (czy_naglowek_)
        memvar::assign("_dokument",
                       Value(documents::daj_dok_kor(memvar::text("korygowany"), false)));
    const bool first = czy_naglowek_;
    const Value waluta = memvar::value("_waluta");
    say(4, 2, "Dokument");
    say(4, 36, "Data");
    auto kind = tk::Get::memvar(4, 11, "_dokument", "XXX");
    // The check writes the accepted kind's name over the whole width of the name, up to the
    // date beside it: the date's label is written again after it.
    kind->valid([first, waluta](tk::Get&) {
        if (!ok_dok(memvar::value("old_dok"), Value(), Value(first), waluta)) return false;
        say(4, 36, "Data");
        return true;
    });
    auto date = tk::Get::memvar(4, 41, "_data_dok");
    date->valid([](tk::Get&) { return ok_data_nagl(true, true, nullptr, true); });
    {
        // F2 opens the customer's choice only while the kind and the date are read; the end of the
        // block gives the key back its former action.
        header_form::HotKey f2(term::K_F2,
                               [first, waluta] { daj_kontrah("", Value(first), waluta); });
        tk::GetList list{kind, date};
        tk::myread(list, Value(), {term::K_F2});
    }
    memvar::assign("_old_d_dok", memvar::value("_data_dok"));
    const std::string dok = memvar::text("_dokument");
    // These kinds end the form whatever key closed the read, which is why they are tested before
    // after_read. The kind is three characters wide, so the blank in the second one counts.
    if (dok == "???" || dok == "Sn ") return frame_.refuse(true);
    Step s = after_read();
    if (s != Step::next) return s;
    const bool p_vat = memvar::log("p_vat");
    const bool vat_pierw = memvar::log("vat_pierw");
    if (p_vat) {
        // The kind's own net or gross basis is worked out only to warn the operator when it
        // differs from the corrected document's; the assignment after this block sets the
        // corrected document's basis in either case.
        const bool netto = documents::ldoknetto(dok, memvar::value("_czy_vat"));
        memvar::assign("_czy_vat", Value(netto));
        if (netto != vat_pierw) {
            Value lines = Value::array();
            lines.arr().push_back(
                Value(std::string("Dokument z`ro`dl`owy (podst.) sporza`dzono w cenach ") +
                      header_form::price_kind(vat_pierw) + " !"));
            lines.arr().push_back(
                Value(" Korekta zostanie przeprowadzona wg tego samego sposobu."));
            tk::kom3(lines, 0, 0, 0);
        }
    }
    memvar::assign("_czy_vat", Value(vat_pierw));
    documents::wysw_brunet(Value(vat_pierw));
    header_form::invoice_kind_text(dok != memvar::text("old_dok"));
    if (czy_naglowek_) {
        const double jaki_n = documents::_numer_d(dok, Value(true));
        memvar::assign("jaki_n", Value(jaki_n, 10, 0));
        // Zero means that no number could be given for this kind, and the form is refused with the
        // screen state restored.
        if (jaki_n == 0) return frame_.refuse(true);
        if (memvar::num("sp_num") != 1 && !memvar::log("czy_edycja"))
            memvar::assign("_nr_dowodu", Value(jaki_n, 10, 0));
    }
    say(5, 2, "Nr");
    header_form::NumberStep number;
    // A new document starts from the bare number, to be put into the template; an edited one
    // starts from its full text.
    number.start = !memvar::log("czy_edycja") && czy_naglowek_ ? memvar::value("_nr_dowodu")
                                                               : memvar::value("text_dowodu");
    if ((s = header_form::number_step(frame_, number, {})) != Step::next) return s;
    sh_ewid();
    const std::string czego = memvar::num("_faktura") == 13 ? "podwyx`." : "obnix`.";
    memvar::assign("_czego", Value(czego));
    header_form::yes_no(6, 2, "Wpisac` % " + czego + " ceny sprzedax`y ? ", var("_czy_jest"), true);
    if ((s = after_read()) != Step::next) return s;
    header_form::discount_kind_question("Czy zmienic` sposo`b " + czego + " ceny ?",
                                        "Wyliczono jux` wartos`c` " + czego + " kwotowego !",
                                        mozna_proc_);
    // The percentage can be edited only when the hint was asked for and no amount stands in its
    // way; a false result is treated as a wish to cancel.
    if (!show_bonifik(mozna_proc_ && memvar::log("_czy_jest"), 38, Value(czego), Value(" ceny")))
        return frame_.cancel({});
    if ((s = header_form::margin_question(frame_, true, {})) != Step::next) return s;
    if (p_vat)
        header_form::export_status(false, "sp_kor");
    else
        header_form::no_vat_note();
    return Step::accepted;
}

}  // namespace

// True when the header was accepted, false when it was refused or cancelled. czy_naglowek is true
// for a new header, which gets its kind and number proposed.
bool k_edit_nagl(bool czy_naglowek) {
    CorrectionHeader form(czy_naglowek);
    return form.run();
}

namespace {

// Makes the form callable by name from expressions; the first argument is the logical flag.
const expr::Registrar reg_k_edit_nagl("K_EDIT_NAGL", [](expr::Args& a) {
    return Value(k_edit_nagl(a[0].as_log()));
});

}  // namespace
}  // namespace sales
