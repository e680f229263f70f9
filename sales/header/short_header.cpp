// N_EDIT_NAGL, the header form of the sales documents that are not invoices: the receipt
// (czy_parag), the cash-register document (czy_kasa) and the daily statement of non-invoiced
// sales (neither; kind "Sn "). No variant asks for a customer.
//
// A pass reads the kind, dates and number (the daily statement only its date), settles the
// price kind (fiscal documents are priced gross unless the operator keeps net prices) and asks
// the hint questions; a daily statement is then checked against the day's stored statement,
// which an edit takes over. PgUp in the questions, a withdrawn cancellation and a refused day
// start the pass again; the number step repeats only itself.
#include <algorithm>
#include <optional>

#include "platform/core/numfmt.h"
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/numbering/numbering.h"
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
#include "sales/delivery_dates.h"

using namespace platform;

namespace sales {
namespace {

using header_form::bold;
using header_form::FormFrame;
using header_form::put;
using header_form::say;
using header_form::Step;
using header_form::var;

bool lg(const char* name) {
    return memvar::log(name);
}
Date dt(const char* name) {
    return header_form::date_var(name);
}

// One object serves one run of the form. The flags fix the variant at construction, while the
// entered values live in the program's memory variables, so a restarted pass finds what the
// operator has already typed.
class ShortHeader {
  public:
    explicit ShortHeader(bool czy_naglowek)
        : czy_naglowek_(czy_naglowek),
          parag_(lg("czy_parag")),
          kasa_(lg("czy_kasa")),
          daily_(!parag_ && !kasa_) {}
    bool run();

  private:
    Step pass();
    Step daily_date();
    Step receipt_fields();
    Step number();
    Step questions();
    Step day_check();
    void load_statement(db::WorkArea& n);
    Step on_esc() { return frame_.cancel({}); }

    bool czy_naglowek_, parag_, kasa_, daily_;
    FormFrame frame_;
    // The price kind last settled (true for net). receipt_fields() compares the new kind with it
    // to notice a change, and goes back to it when the operator declines the change.
    bool old_czy_vat_ = false;
    // Handed to fiscal::akt_druk in number() and then copied into the F2 handler, which passes it
    // to fiscal::fdgetlastt.
    Value ceprom = Value("");
};

// Returns false only when a step refuses the form. After acceptance it redraws the entered values
// in bold and sets the dates that depend on the finished header.
bool ShortHeader::run() {
    old_czy_vat_ = lg("_czy_vat");
    memvar::PrivateScope scope;
    scope.declare("czy_naglowek", Value(czy_naglowek_));
    // An old_dok already declared by a caller is used as it is; declaring it here would hide the
    // caller's.
    if (!memvar::find("old_dok")) scope.declare("old_dok", Value(""));
    tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    // The bottom edge lies one row below the last row a variant writes: daily statement row 3,
    // cash-register document row 4, receipt row 5. A new row in a variant needs this number raised
    // too.
    tk::_rozwin(1, 2, 1, kasa_ ? 5 : parag_ ? 6 : 4, header_form::def_cols() - 2, "", Value(38));
    for (;;) {
        const Step s = pass();
        if (s == Step::refused) return false;
        if (s == Step::restart) continue;
        break;
    }
    const std::string b = term::k_bold(Value(-1), Value(38));
    if (!daily_) {
        put(3, 11, padr(memvar::text("_dokument"), 3), b);
        term::devpos(3, 41);
        term::devout_value(memvar::value("_data_dok"), b);
        if (parag_) warehouse::wysw_d_dost(true);
    } else {
        term::devpos(3, 7);
        term::devout_value(memvar::value("_data_dok"), b);
    }
    if (!kasa_)
        header_form::yes_no(parag_ ? 4 : 3, parag_ ? 72 : 67, "", var("_czy_narzut"), false);
    if (!daily_) {
        // Over the template's entry, whose padded number took more room than the number.
        const int entry = suite::szabl_width(memvar::text("_szablon"));
        // The width is held at zero or more because a negative one would become a huge size_t.
        put(4, 6,
            header_form::number_shown(rtrim(memvar::text("text_dowodu")),
                                      static_cast<size_t>(std::max(entry, 0))),
            b);
        // The answer is redrawn when it is No, or when both discount values are zero. Otherwise
        // the row stays as the questions left it.
        if (parag_ &&
            ((memvar::num("_bon_proc") == 0 && memvar::num("_bonifik_n") == 0) || !lg("_czy_jest")))
            header_form::yes_no(5, 50, "", var("_czy_jest"), false);
    }
    frame_.restore_all();
    // This has to follow the passes: receipt_fields() sets _data_wpl to the document date and
    // load_statement() blanks it, and with sp_cspgray the delivery date replaces either.
    if (lg("sp_cspgray")) memvar::assign("_data_wpl", memvar::value("_data_dost"));
    memvar::assign("_data_zakl", memvar::value("_data_dok"));
    return true;
}

// The order matters: the price kind and dates must be settled before the questions, and
// day_check() comes last because it may load a stored statement over the values entered so far.
Step ShortHeader::pass() {
    // yes_no() works on this variable directly, so a value that is not logical yet becomes No
    // first. The cash-register document does not ask the question.
    if (!kasa_ && !var("_czy_narzut").is_log()) memvar::assign("_czy_narzut", Value(false));
    Step s = daily_ ? daily_date() : receipt_fields();
    if (s != Step::next) return s;
    if (daily_) memvar::assign("_data_dost", memvar::value("_data_dok"));
    if ((s = questions()) != Step::next) return s;
    // Drops keys typed ahead before day_check() can show a message.
    term::clear_keyboard();
    if (daily_ && (s = day_check()) != Step::next) return s;
    return Step::accepted;
}

Step ShortHeader::daily_date() {
    // Only a new statement takes its price kind from the settings for "Sn "; on an edit the kind
    // stored with the statement decides, in load_statement().
    if (!lg("czy_edycja"))
        memvar::assign("_czy_vat", Value(documents::ldoknetto("Sn ", memvar::value("_czy_vat"))));
    say(3, 2, "Data");
    auto date = tk::Get::memvar(3, 7, "_data_dok");
    // The date check may change the price kind through the pointer. The result is written back
    // whether or not the date is accepted, and old_czy_vat_ and the price display follow after the
    // read.
    date->valid([](tk::Get&) {
        bool netto = memvar::log("_czy_vat");
        const bool ok = ok_data_nagl(true, true, &netto, false);
        memvar::assign("_czy_vat", Value(netto));
        return ok;
    });
    tk::GetList list{date};
    tk::readmodal(list);
    old_czy_vat_ = lg("_czy_vat");
    documents::wysw_brunet(memvar::value("_czy_vat"));
    memvar::assign("_data_dost", memvar::value("_data_dok"));
    if (term::lastkey() == term::K_ESC) return on_esc();
    memvar::assign("_data_obow", memvar::value("_data_dok"));
    return Step::next;
}

// Reads kind, document date and delivery date in turn, then settles the price kind and the number.
// Esc in any of these reads goes through on_esc(), whose step ends this pass.
Step ShortHeader::receipt_fields() {
    // Keeps the kind this pass began with; both the field's check and F2 hand it to ok_dok.
    memvar::assign("old_dok", memvar::value("_dokument"));
    say(3, 2, "Dokument");
    auto kind = tk::Get::memvar(3, 11, "_dokument", "XXX");
    kind->valid([](tk::Get&) { return ok_dok(memvar::value("old_dok"), Value(3), Value(true)); });
    {
        // The block ties F2 to this one read, so the key does not act in the date fields that
        // follow.
        header_form::HotKey f2(term::K_F2, [] {
            tk::GetPtr active = tk::getactive();
            if (!active || upper_ascii(active->name()) != "_DOKUMENT") return;
            const Value before = memvar::value("_dokument");
            memvar::assign("_dokument", Value("???"));
            if (!ok_dok(memvar::value("old_dok"), Value(3), Value(true)))
                memvar::assign("_dokument", before);
            active->update_buffer();
        });
        tk::GetList list{kind};
        tk::myread(list, Value(), {term::K_F2});
    }
    if (term::lastkey() == term::K_ESC) return on_esc();
    // Taken before the delivery date can change, because ddost2tym below needs both the old and
    // the new date.
    const Value old_ddost = memvar::value("_data_dost");
    say(3, 36, "Data");
    {
        auto date = tk::Get::memvar(3, 41, "_data_dok");
        date->valid(
            [](tk::Get&) { return ok_data_nagl(true, true, nullptr, false); });
        tk::GetList list{date};
        tk::myread(list);
    }
    if (term::lastkey() == term::K_ESC) return on_esc();
    if (parag_) {
        say(3, 53, "Data dostawy");
        if (czy_naglowek_)
            memvar::assign("_dostawa", Value(warehouse::daj_w_dost(memvar::value("_dokument"),
                                                                   Value("BAZA_DOK"))));
        const double dostawa = memvar::num("_dostawa");
        // With 0 or 2 the delivery date is worked out and only shown; other values let the
        // operator enter it. A blank date is left blank when czy_naglowek_ is false.
        if (dostawa == 0 || dostawa == 2) {
            if (czy_naglowek_ || !dt("_data_dost").empty()) {
                Value dost = memvar::value("_data_dost");
                memvar::assign("_data_dost",
                               warehouse::daj_d_dost(Value(), dt("_data_dok"), dost, false, false));
            }
            warehouse::wysw_d_dost(true);
        } else {
            auto dost = tk::Get::memvar(3, 66, "_data_dost");
            const bool edycja = !czy_naglowek_;
            // The check returns true for every date, so it does not hold the operator in the
            // field; what daj_d_dost leaves in d is stored as the delivery date.
            dost->valid([edycja](tk::Get&) {
                Value d = memvar::value("_data_dost");
                warehouse::daj_d_dost(Value(), dt("_data_dok"), d, edycja, true);
                memvar::assign("_data_dost", d);
                return true;
            });
            tk::GetList list{dost};
            tk::myread(list);
            if (term::lastkey() == term::K_ESC) return on_esc();
        }
    } else {
        memvar::assign("_data_dost", memvar::value("_data_dok"));
    }
    warehouse::ddost2tym(old_ddost, memvar::value("_data_dost"));
    // The delivery date decides when there is one; a blank one falls back to the document date.
    memvar::assign("_data_obow", dt("_data_dost").empty() ? memvar::value("_data_dok")
                                                          : memvar::value("_data_dost"));
    // A number is drawn only while there is none, so a restarted pass keeps the one it already
    // has. Zero from _numer_d means no number could be given, and the form is refused.
    if (memvar::num("_nr_dowodu") == 0) {
        const double n = documents::_numer_d(memvar::text("_dokument"), Value(true));
        memvar::assign("_nr_dowodu", Value(n, 10, 0));
        if (n == 0) return frame_.refuse(true);
    }
    const bool p_vat = lg("p_vat");
    if (p_vat) {
        memvar::assign("_czy_vat",
                       Value(documents::ldoknetto(memvar::text("_dokument"), Value(false))));
        // On the first pass the kind's own setting becomes the starting point, so that it does not
        // count as a change of price kind.
        if (lg("pierw_raz")) {
            old_czy_vat_ = lg("_czy_vat");
            memvar::assign("pierw_raz", Value(false));
        }
        // Asked only when the kind proposes net prices; Yes switches to gross, which is false in
        // _czy_vat.
        if (lg("_czy_vat") &&
            tk::decyzja(true, Value("Chcesz zmienic` sposo`b obliczania cen na dokumencie ?"), 0, 0,
                        Value("Dokument fiskalny powinien byc` wystawiany w cenach BRUTTO !")))
            memvar::assign("_czy_vat", Value(false));
        // Lines already in the work table carry prices of the old kind, so a change needs consent
        // and a conversion. For example, old gross (false) and new net (true): Yes converts the
        // lines to net, No puts _czy_vat back to false. With no lines the new kind simply stands.
        if (old_czy_vat_ != lg("_czy_vat") && !documents::empty_tymczas()) {
            if (header_form::price_change_question(lg("_czy_vat")))
                przel_netto_br(lg("_czy_vat"), Value(false));
            else
                memvar::assign("_czy_vat", Value(old_czy_vat_));
        }
    }
    documents::wysw_brunet(memvar::value("_czy_vat"));
    // The settled kind becomes the base for the next comparison, so a restart does not ask about,
    // or convert, the same change twice.
    old_czy_vat_ = lg("_czy_vat");
    db::WorkArea* d = db::areas().find("dokument");
    const std::string key =
        memvar::text("p_przds") + memvar::text("p_zkld") + memvar::text("_dokument");
    // The seek is skipped when the area already stands on this kind. It relies on order 1 being
    // keyed in the same sequence as the key: przeds, zaklad, dokument.
    if (d && (d->eof() || db::field_text(*d, "przeds") + db::field_text(*d, "zaklad") +
                                  db::field_text(*d, "dokument") !=
                              key)) {
        d->set_order(1);
        d->seek(Value(key));
    }
    // A kind without a record gets an empty template.
    memvar::assign("_szablon", Value(d && !d->eof() ? db::field_text(*d, "szablon") : ""));
    say(4, 2, "Nr:");
    Step s = number();
    if (s != Step::next) return s;
    for (const char* name : {"_data_wpl", "_data_plat", "_data_wst"})
        memvar::assign(name, memvar::value("_data_dok"));
    // The position is checked again before rodz_fa is read, because the number step has run since
    // the first seek.
    if (d && (d->eof() || db::field_text(*d, "dokument") != memvar::text("_dokument"))) {
        d->set_order(1);
        d->seek(Value(key));
    }
    memvar::assign("_rodzaj_fa", Value(d && !d->eof() ? db::field_text(*d, "rodz_fa") : ""));
    return Step::next;
}

// Supplies the shared number step with its place on the screen, the proposed number and a read
// that offers F2. Repeating a rejected number is left to number_step().
Step ShortHeader::number() {
    header_form::NumberStep step;
    step.row = 4;
    step.col = 6;
    step.start = memvar::value("_nr_dowodu");
    if (parag_ && fiscal::_dfsymbol() == "FP600")
        fiscal::akt_druk(Value("GET"), Value(), Value(), Value(), Value(), ceprom);
    const Value model = ceprom;
    // Wraps the read of the number so that F2 and its status line exist only while the field is
    // open. The model is captured by value, so the handlers carry their own copy.
    step.around_read = [model](tk::GetList& list) {
        header_form::HotKey f2(term::K_F2, [model] {
            tk::GetPtr active = tk::getactive();
            if (!active || upper_ascii(active->name()) != "_SZABL_NUM") return;
            Value n(0.0, 10, 0);
            // Proposes the number after the printer's last one: 152 gives 153. If the printer
            // gives no answer or zero, the field keeps its content.
            if (fiscal::fdgetlastt(n, model) && n.as_num() != 0) {
                active->var_put(Value(n.as_num() + 1, 10, 0));
                active->update_buffer();
            }
        });
        tk::statline("F2-Nr paragonu wg drukarki,Enter-Potwierdzenie,Esc-Rezygnacja");
        tk::myread(list, Value(), {term::K_F2});
        tk::statline(-1);
    };
    return header_form::number_step(frame_, step, {});
}

Step ShortHeader::questions() {
    if (kasa_) return Step::next;
    // With sp_prosto the answers are shown but not asked. The key tests are then skipped, since
    // lastkey() would still hold the key of an earlier read.
    const bool edit = !lg("sp_prosto");
    const int row = parag_ ? 4 : 3;
    const int col = parag_ ? 40 : 35;
    header_form::yes_no(row, col, "Czy podpowiedz` ceny z narzutem ?", var("_czy_narzut"), edit);
    if (edit) {
        if (term::lastkey() == term::K_PGUP) return Step::restart;
        if (term::lastkey() == term::K_ESC) return on_esc();
    }
    if (!parag_) return Step::next;
    header_form::yes_no(5, 2, "Czy wpisac` podpowiedz` bonifikaty indywidualnej ?",
                        var("_czy_jest"), edit);
    if (!edit) return Step::next;
    if (term::lastkey() == term::K_PGUP) return Step::restart;
    if (term::lastkey() == term::K_ESC) return on_esc();
    // Leaving the discount window without acceptance counts as Esc in the form.
    if (!show_bonifik(lg("_czy_jest"), 38)) return on_esc();
    return Step::next;
}

// Looks up the statement by kind and day. A new statement passes if none is stored; a stored one
// passes only while it carries no posting, VAT or cash mark.
Step ShortHeader::day_check() {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return Step::next;
    // Puts back the area's order on each way out, including the early returns.
    db::KeepArea keep(n, db::KeepArea::kOrder);
    n->set_order(1);
    const std::string day = dtos(dt("_data_dok"));
    // The key ends with the day as yyyymmdd and holds no number, so the day alone picks the
    // statement within its kind.
    const bool found = n->seek(
        Value(memvar::text("p_przds") + memvar::text("p_zkld") + memvar::text("_dokument") + day));
    if (!found) {
        // No statement is what a new entry expects, but an edit then has nothing to work on and
        // the operator must choose another date.
        if (!lg("czy_edycja")) return Step::next;
        tk::kom3(Value("Nie wprowadzono jeszcze pozycji na ten dzien` ! "), 0, 0, 3);
        return Step::restart;
    }
    const std::string date = dtoc(dt("_data_dok"));
    auto refused = [&](const char* what) {
        Value lines = Value::array();
        lines.arr().push_back(Value("Zestawienie na dzien` " + date + " zostal`o " + what));
        lines.arr().push_back(Value("Nie mox`na jux` wprowadzac` pozycji na ten dzien` !"));
        tk::kom3(lines, 0, 0, 4);
        return Step::restart;
    };
    // Accepts numeric and character marks alike: 7 or "A" counts as set, 0 or blanks as not set.
    auto set_num = [n](const char* f) {
        const Value v = db::field_value(*n, f);
        return v.is_num() ? v.num() != 0 : !alltrim(v.as_str()).empty();
    };
    // The marks are tested in turn and the first one found gives the message, so a posted
    // statement is reported as posted even if it also went to VAT or cash.
    if (set_num("lp") || set_num("do_fk")) return refused("zaksiegowane.");
    if (set_num("do_vat")) return refused("przesl`ane do modul`u VAT.");
    if (set_num("do_kasy")) return refused("przesl`ane do kasy.");
    // Loading waits until every refusal is behind, because it overwrites the header and adds to
    // the running totals.
    if (czy_naglowek_ && lg("czy_edycja")) load_statement(*n);
    return Step::next;
}

// Copies the record found by day_check() into the header variables and blanks those a daily
// statement does not use. The area must stay on that record until the last field is read.
void ShortHeader::load_statement(db::WorkArea& n) {
    auto f = [&n](const char* name) { return db::field_value(n, name); };
    // Remembers which record is being edited.
    memvar::assign("_rek_nagl", Value(static_cast<double>(n.recno()), 10, 0));
    memvar::assign("_forma_plat", Value(std::string(db::field_width(n, "forma_plat"), ' ')));
    for (const char* name : {"_data_plat", "_data_wst", "_data_wpl", "_data_obow"})
        memvar::assign(name, Value(Date()));
    memvar::assign("_uwagi", Value(std::string(40, ' ')));
    memvar::assign("_uwagi_fk", Value(std::string(40, ' ')));
    memvar::assign("__uwagi", Value(std::string(25, ' ')));
    memvar::assign("_nr_zamow", Value(std::string(15, ' ')));
    memvar::assign("_platnik", Value(padl("0", 6)));
    memvar::assign("_rola_plat", Value(0));
    memvar::assign("_skr_plat", Value(std::string(10, ' ')));
    memvar::assign("_dokument", f("dokument"));
    memvar::assign("_nr_dowodu", Value(platform::val(alltrim(f("numer").as_str())), 10, 0));
    memvar::assign("text_dowodu", f("nr_dowodu"));
    memvar::assign("_data_dok", f("data_dok"));
    memvar::assign("_kontrahent", f("kontrahent"));
    // The stored flag means "from gross", the opposite of _czy_vat, hence the negations below.
    const bool od_brutta = f("od_brutta").as_log();
    if (lg("p_vat")) {
        const bool netto = documents::ldoknetto("Sn ", Value(!od_brutta));
        memvar::assign("_czy_vat", Value(netto));
        // Equal values mean a conflict: od_brutta true with netto true is a gross statement under
        // a net setting. The message only informs.
        if (netto == od_brutta) {
            Value lines = Value::array();
            lines.arr().push_back(Value(std::string("Wybrano wystawianie dokumentu w cenach ") +
                                        (netto ? "NETTO." : "BRUTTO.")));
            lines.arr().push_back(
                Value(std::string("Dokument z`ro`dl`owy (podst.) jest sporza`dzony w cenach ") +
                      (od_brutta ? "BRUTTO." : "NETTO.")));
            lines.arr().push_back(
                Value(" Edycja zostanie przeprowadzona wg tego samego sposobu !"));
            tk::kom3(lines, 0, 0, 0);
        }
    }
    // The statement's own price kind wins over the setting assigned above, so its lines stay in
    // the prices they were entered in.
    memvar::assign("_czy_vat", Value(!od_brutta));
    documents::wysw_brunet(Value(!od_brutta));
    memvar::assign("_odnosnik", f("odnosnik"));
    // Zero bytes in the stored currency become blanks, which keeps the field's length.
    std::string waluta = f("waluta").as_str();
    for (char& c : waluta)
        if (c == '\0') c = ' ';
    memvar::assign("_waluta", Value(waluta));
    memvar::assign("_bon_proc", f("bon_proc"));
    memvar::assign("_bonifik_n", f("bonifik_n"));
    memvar::assign("_czy_narzut", Value(f("czy_zaop").as_str() == "T"));
    memvar::assign("_czy_jest", Value(false));
    // The stored amounts are added to the totals, not put in their place: 100.00 plus a statement
    // of 250.50 gives 350.50. A second load in the same form would count the statement twice; the
    // pass is accepted straight after this one.
    memvar::assign("global_wart", Value(memvar::num("global_wart") + f("wartosc").as_num(), 15, 2));
    memvar::assign("global_podat",
                   Value(memvar::num("global_podat") + f("kw_podatku").as_num(), 15, 2));
    memvar::assign("_bank", Value(0));
}

}  // namespace

// Returns true when the header was accepted; the values themselves are left in the memory
// variables.
bool n_edit_nagl(bool czy_naglowek) {
    ShortHeader form(czy_naglowek);
    return form.run();
}

namespace {

// Makes the form callable by name from expressions, with the first argument as czy_naglowek.
const expr::Registrar reg_n_edit_nagl("N_EDIT_NAGL", [](expr::Args& a) {
    return Value(n_edit_nagl(a[0].as_log()));
});

}  // namespace
}  // namespace sales
