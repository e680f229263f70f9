// DST_EDIT_NAGL: the delivery document's header form (kind, date, number; the customer shown
// only), with the price kind, currency and export status the kind gives, ended by the
// customer's concession check. DST_STAT_DOST: the key help of the item browse.
#include <string>

#include "documents/documents.h"
#include "documents/kinds_choice.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery/delivery.h"
#include "sales/header/form_common.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"
#include "sales/delivery_dates.h"

using namespace platform;

namespace sales {
namespace {

namespace mv = platform::memvar;
using header_form::FormFrame;
using header_form::put;
using header_form::say;
using header_form::Step;

// An area that is not open, or stands past its last record, gives an empty string, so the form can
// show and test such fields without checking the area each time.
std::string text_of(const char* alias, const char* field) {
    db::WorkArea* w = db::areas().find(alias);
    return w && !w->eof() ? db::field_text(*w, field) : std::string();
}

// One object serves one run of the form. Its members outlive a single pass, so a restart by PgUp
// still knows which price kind the items are in and which customer status has already been acted
// on.
class DeliveryHeader {
  public:
    explicit DeliveryHeader(bool czy_naglowek) : czy_naglowek_(czy_naglowek) {}
    bool run();

  private:
    Step pass();
    Step number();
    void exchange_rate();
    void final_display();

    bool czy_naglowek_;
    FormFrame frame_;
    // The price kind the work table's amounts are expressed in. It is brought up to date once a
    // pass has settled the question, so a restarted pass does not convert the same items a second
    // time.
    bool old_czy_vat_ = false;
    bool kontr_vat_ = true;
};

// Repeats pass() for as long as it asks for a restart. A refusal returns at once, skipping the
// rate, the final display and the concession check. An accepted form can still give false, because
// the result is that of spr_koncesja().
bool DeliveryHeader::run() {
    old_czy_vat_ = mv::log("_czy_vat");
    // The called checks and forms reach these values by name, so they are declared here for the
    // length of the run and vanish with it.
    mv::PrivateScope scope;
    scope.declare("czy_naglowek", Value(czy_naglowek_));
    scope.declare("zmiana_dok", Value(false));
    scope.declare("old_dok", Value(""));
    scope.declare("bylo_pytanie", Value(false));
    scope.declare("jaki_n", Value(0));
    scope.declare("old_export", mv::value("_czy_export"));
    mv::assign("_szablon", Value(""));
    tk::statline("Enter-Potwierdzenie,PgUp-Pocza`tek okna,Esc-Rezygnacja");
    tk::_rozwin(1, 2, 1, 7, 78, "", Value(38));
    for (;;) {
        const Step s = pass();
        if (s == Step::refused) return false;
        if (s == Step::restart) continue;
        break;
    }
    // The rate comes after the loop because it depends on the kind, currency and date, which a
    // restarted pass could still change.
    exchange_rate();
    final_display();
    frame_.restore_all();
    return spr_koncesja(mv::text("_kontrahent"), mv::value("_data_dok"));
}

// Draws and reads the form once from top to bottom. The order matters: the kind decides the price
// kind and the currency, and the number is asked for only after these are settled. Each early
// return leaves the later questions unasked.
Step DeliveryHeader::pass() {
    mv::assign("zmiana_dok", Value(false));
    header_form::bind_ctrl_w_inert();
    say(3, 2, "Kontrahent:");
    put(3, 14, text_of("kontrahe", "skrot"), header_form::bold());
    put(3, 25, text_of("kontrahe", "nazwa").substr(0, 50), header_form::bold());
    const std::string grupa = text_of("kontrahe", "grupa");
    mv::assign("_gr_kontr", Value(alltrim(grupa).empty() ? "1" : grupa));
    mv::assign("_osoba", Value(text_of("kontrahe", "osoba")));
    // Taken before a default kind may be put in below, so a kind replaced by that default also
    // counts as changed when the invoice text is chosen.
    mv::assign("old_dok", mv::value("_dokument"));
    // The default kind follows the customer's VAT status once per change of it.
    db::WorkArea* k = db::areas().find("kontrahe");
    const bool customer_vat = k && !k->eof() && db::field_value(*k, "czy_vat").as_log();
    if (mv::log("czy_fakt") && mv::text("_dokument") != "Of " && mv::log("p_vat") &&
        czy_naglowek_) {
        // Since kontr_vat_ starts as true, a customer with VAT leaves the kind alone. For one
        // without, the first pass puts in sp_podp_ru and sets the flag to false; a restarted pass
        // finds both false and keeps whatever the operator has typed since. Padding to 3 matches
        // kinds such as "Of ", which are compared with their trailing blank.
        if (!customer_vat && kontr_vat_) {
            mv::assign("_dokument", Value(padr(mv::text("sp_podp_ru"), 3)));
            kontr_vat_ = false;
        } else if (customer_vat && !kontr_vat_) {
            mv::assign("_dokument", Value(padr(mv::text("sp_podp_fa"), 3)));
            kontr_vat_ = true;
        }
    }
    const Date old_dzien = header_form::date_var("_data_dok");
    say(4, 2, "Dokument");
    auto kind = tk::Get::memvar(4, 11, "_dokument", "XXX");
    const bool nowy = czy_naglowek_;
    // The check writes the accepted kind's name over the whole width of the name, across the
    // date and the delivery date beside it: their labels are written again after it.
    kind->valid([nowy](tk::Get&) {
        if (!ok_dok(mv::value("old_dok"), Value(), Value(!nowy),
                    nowy ? Value("") : mv::value("_waluta")))
            return false;
        say(4, 36, "Data");
        warehouse::wysw_d_dost(false);
        return true;
    });
    say(4, 36, "Data");
    auto date = tk::Get::memvar(4, 41, "_data_dok");
    date->valid([](tk::Get&) { return ok_data_nagl(true, true, nullptr, false); });
    warehouse::wysw_d_dost(false);
    {
        // The braces limit F2 to this one read. The handler acts only while the cursor is in the
        // kind field, so F2 in the date field does nothing.
        header_form::HotKey f2(term::K_F2, [nowy] {
            tk::GetPtr active = tk::getactive();
            if (!active || upper_ascii(active->name()) != "_DOKUMENT") return;
            const Value before = mv::value("_dokument");
            mv::assign("_dokument", Value("???"));
            if (!ok_dok(mv::value("old_dok"), Value(), Value(!nowy),
                        nowy ? Value("") : mv::value("_waluta")))
                mv::assign("_dokument", before);
            // The variable was changed behind the field's back. Without this the field would go on
            // showing its old text and could write it back on leaving.
            active->update_buffer();
        });
        tk::GetList list{kind, date};
        tk::myread(list, Value(), {term::K_F2});
    }
    warehouse::wysw_d_dost(false);
    const std::string dok = mv::text("_dokument");
    // Tested before the keys, so a form left with either of these kinds is refused even when PgUp
    // or Esc ended the read.
    if (dok == "???" || dok == "Sn ") return frame_.refuse(true);
    if (term::lastkey() == term::K_PGUP) return Step::restart;
    if (term::lastkey() == term::K_ESC) return frame_.cancel({});
    // The customer's and the firm's data dates follow the new document date only where their
    // flags, returned by the Ctrl+H and Alt+H questions of the item browse, are set.
    if (header_form::date_var("_data_dok") != old_dzien) {
        if (mv::log("zm_d_arc_k")) mv::assign("_data_kont", mv::value("_data_dok"));
        if (mv::log("zm_d_arc_z")) mv::assign("_data_zakl", mv::value("_data_dok"));
    }
    if (mv::log("p_vat")) {
        // For a new document that is not being edited, the price kind is first derived from the
        // document kind alone. The second call then runs in every case, with the price kind in
        // force at that point as its starting value.
        if (czy_naglowek_ && !mv::log("czy_edycja") && mv::num("_faktura") != 11)
            mv::assign("_czy_vat", Value(documents::ldoknetto(dok, Value(), Value(true))));
        mv::assign("_czy_vat", Value(documents::ldoknetto(dok, mv::value("_czy_vat"))));
    }
    std::string waluta = text_of("dokument", "waluta");
    // A NUL byte is an ordinary character to std::string and is not removed by trimming blanks, so
    // it is turned into a blank before the currency is stored and compared.
    for (char& c : waluta)
        if (c == '\0') c = ' ';
    mv::assign("_waluta", Value(waluta));
    ust_waluta();
    if (mv::log("p_vat")) {
        // vat_pierw may be undeclared or not logical, so both are tested before it is read. If the
        // operator declines the change, the price kind of the primary document is put back.
        if (mv::find("vat_pierw") && mv::value("vat_pierw").is_log() &&
            mv::log("vat_pierw") != mv::log("_czy_vat")) {
            const std::string line = std::string("Dokument pierwotny byl` wystawiony w cenach: ") +
                                     header_form::price_kind(mv::log("vat_pierw"));
            if (!tk::decyzja(false, Value("Chcesz zmienic` sposo`b obliczania cen na dokumencie ?"),
                             0, 0, Value(line)))
                mv::assign("_czy_vat", mv::value("vat_pierw"));
        }
        // Follows the question above because that may have reset the price kind. Say the items are
        // in kind false, the document kind gives true and the primary document had false:
        // answering no restores false, which equals old_czy_vat_, so nothing is asked or converted
        // here. An empty work table has nothing to convert and takes the new kind without a
        // question.
        if (mv::log("_czy_vat") != old_czy_vat_ && !documents::empty_tymczas()) {
            if (header_form::price_change_question(mv::log("_czy_vat")))
                przel_netto_br(mv::log("_czy_vat"));
            else
                mv::assign("_czy_vat", Value(old_czy_vat_));
        }
    }
    documents::wysw_brunet(mv::value("_czy_vat"));
    old_czy_vat_ = mv::log("_czy_vat");
    header_form::invoice_kind_text(mv::log("zmiana_dok") || dok != mv::text("old_dok"));
    // Any result but next ends the pass here, and run() then decides between starting over and
    // refusing.
    const Step s = number();
    if (s != Step::next) return s;
    if (mv::log("p_vat")) sh_ewid();
    // The discount taken over from the base document stands and is applied without being
    // edited; no margin prices. Both questions are shown with their answers only.
    const char* pytanie = mv::log("p_vat") ? "Wpisac` podp. bonif. indywidualnej ?"
                                           : "Wpisac` podpow. / wart. bonifikaty ?";
    // Blanks columns 2 to 77 of the row, so nothing from an earlier pass shows between the two
    // questions.
    say(6, 2, std::string(76, ' '));
    mv::assign("_czy_jest", Value(false));
    header_form::yes_no(6, 2, pytanie, header_form::var("_czy_jest"), false);
    show_bonifik(false, 38);
    mv::assign("_czy_narzut", Value(false));
    header_form::yes_no(6, 44, "Podpowiedz` ceny z narzutem ?", header_form::var("_czy_narzut"),
                        false);
    if (mv::log("p_vat"))
        header_form::export_status(true, header_form::totals_kind());
    else
        header_form::no_vat_note();
    return Step::accepted;
}

// Gets the number for the chosen kind; 0 means there is none, and the form is refused. Unless
// sp_num is 1 the number becomes _nr_dowodu, and this must happen before step.start is read from
// that variable.
Step DeliveryHeader::number() {
    const double jaki_n = documents::_numer_d(mv::text("_dokument"), Value(true));
    mv::assign("jaki_n", Value(jaki_n, 10, 0));
    if (jaki_n == 0) return frame_.refuse(true);
    if (mv::num("sp_num") != 1) mv::assign("_nr_dowodu", Value(jaki_n, 10, 0));
    say(5, 2, "Nr");
    header_form::NumberStep step;
    step.start = mv::value("_nr_dowodu");
    return header_form::number_step(frame_, step, {});
}

// The rate of a foreign-currency document: its kind from the document kind (1 to 3) or the
// operator's choice, the rate valid at the document's date (or the day before, by the setting).
// A rate not found blanks its identifier and keeps the value the base document gave.
void DeliveryHeader::exchange_rate() {
    const std::string waluta = mv::text("_waluta");
    if (suite::currency::home_currency(waluta)) return;
    db::WorkArea* d = db::areas().find("dokument");
    // A missing kind record counts as 0 and so leads to the question. Values 1 to 3 are used
    // directly, and the position of the chosen button, purchase 1, sale 2 or average 3, is stored
    // in the same coding.
    const double kind = d && !d->eof() ? db::field_num(*d, "kurs_walut") : 0;
    if (kind > 0 && kind < 4) {
        mv::assign("cena_sprzedazy", Value(kind, 1, 0));
    } else {
        const int b = tk::_alert(Value("Wybierz rodzaj kursu waluty \"" + waluta + "\""),
                                 Value::array({Value(" Zakupu "), Value(" Sprzedax`y "), Value("S`redni")}),
                                 2, Value(), Value(), true);
        mv::assign("cena_sprzedazy", Value(b, 1, 0));
    }
    const Date dzien = header_form::date_var("_data_dok");
    // Subtracting 1 from the day number crosses month ends correctly: 1 March gives the last day
    // of February. An empty date is left out of the subtraction and passed on as it is.
    const Value day = mv::log("sp_datawal") && !dzien.empty() ? Value(Date{dzien.jd - 1})
                                                               : mv::value("_data_dok");
    db::WorkArea* w = nullptr;
    // dobra_wal() has to run first: the identifier and the value are read only after it has
    // reported a rate for that day, and the area is not even looked up when it fails.
    if (suite::currency::dobra_wal(day, false, waluta) && (w = db::areas().find("waluty"))) {
        mv::assign("_id_kurs", db::field_value(*w, "id_kurs"));
        mv::assign("_wart_kursu",
                   Value(suite::currency::wart_kursu(static_cast<int>(mv::num("cena_sprzedazy"))),
                         12, 4));
    } else {
        mv::assign("_id_kurs", Value(std::string(6, ' ')));
    }
    mv::assign("jeden_kurs", Value(true));
}

// The accepted header shown once more in the highlight colour.
void DeliveryHeader::final_display() {
    const std::string b = term::k_bold(Value(-1), Value(38));
    put(3, 14, padr(mv::text("_skrot"), 10), b);
    put(4, 11, padr(mv::text("_dokument"), 3), b);
    term::devpos(4, 41);
    term::devout_value(mv::value("_data_dok"), b);
    put(5, 5, header_form::number_shown(rtrim(mv::text("text_dowodu"))), b);
    // With an empty question the answer is drawn at the given column, which is where the full
    // question ended: 2 + 35 = 37 here and 44 + 28 = 72 below. Both wordings of the first question
    // are 35 characters long once the accent marks merge with their letters. Rewording either
    // question means recalculating its column.
    header_form::yes_no(6, 37, "", header_form::var("_czy_jest"), false);
    header_form::yes_no(6, 72, "", header_form::var("_czy_narzut"), false);
}

}  // namespace

bool dst_edit_nagl(bool czy_naglowek) {
    DeliveryHeader h(czy_naglowek);
    return h.run();
}

// This is only text: the keys themselves are tested in dst_ed_fakt(), so a key changed there has
// to be changed here by hand.
std::string dst_stat_dost() {
    return std::string("Ctrl+F8-Struktura stawkowa") + ",F6-Nagl`o`wek,Ctrl+F2-Osoba uprawniona" +
           ",F4-Informacja o przedm. obr.,F8-Ceny sprzedax`y,F10-Format dokumentu" +
           ",Alt+W-Szukanie przedm. obr.,Ctrl+F3-Szukanie liniowe" +
           ",Ctrl+H-Ustalenie daty dla danych kontrahenta" +
           ",Alt+H-Ustalenie daty dla danych zakl`adu" + ",Ctrl+W/Esc-Wyjs`cie";
}

}  // namespace sales
