// The steps the three header forms share. See form_common.h.
#include "sales/header/form_common.h"

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "sales/header/header.h"
#include "sales/header/others.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"

using namespace platform;

namespace sales::header_form {

// Gives the header forms their common questions and the recalculations that follow from the
// answers. A FormFrame saves the pending reads, status line and colours when built, and each way
// out of a form goes through one of its methods; the questions answer with a Step that tells the
// form to go on, repeat, restart or leave. Everything else passes through named memory variables
// and the open tables. invoice_kind_text has to run before number_step, which reads the template
// it sets. Changes of export status or exchange rate rewrite the rows of the work table at once.
FormFrame::FormFrame()
    : gets_(tk::savegets()), statline_(tk::savestatline()), kolor_(term::k_set_zestaw(Value(38))) {}

// Ends a form. With all, the saved reads and status line are restored too; the colours are
// restored either way. The reason is stored only if some caller declared opisbledu, and an empty
// reason leaves an earlier one standing.
Step FormFrame::refuse(bool all, std::string_view opis) {
    if (all) {
        tk::restgets(gets_);
        tk::reststatline(statline_);
    }
    term::k_set_zestaw(kolor_);
    if (!opis.empty())
        if (Value* o = memvar::find("opisbledu")) *o = Value(text::_p(opis));
    return Step::refused;
}

// Asks whether to give up. If not, nothing is restored and declined tells the caller where to go
// on; if so, refuse is called without all, because the saved reads and status line were already
// handed to anulowanko.
Step FormFrame::cancel(std::string_view opis, Step declined) {
    if (!anulowanko(gets_, statline_)) return declined;
    return refuse(false, opis);
}

void FormFrame::restore_all() {
    tk::restgets(gets_);
    tk::reststatline(statline_);
    term::k_set_zestaw(kolor_);
}

// Returns a reference to write through and creates the variable empty when it is missing, so a
// question can be bound to a name not declared yet.
Value& var(std::string_view name) {
    if (!memvar::find(name)) memvar::assign(name, Value());
    return memvar::get(name);
}

// For texts with Polish letters written as a letter and a mark, which are converted first. Data
// from tables goes through put, which leaves it as it is.
void say(int row, int col, std::string_view what, std::string_view colour) {
    put(row, col, text::_p(what), colour);
}

void no_vat_note() {
    say(5, 55, "Faktura bez podatku VAT");
}

void put(int row, int col, std::string_view data, std::string_view colour) {
    term::devpos(row, col);
    term::devout(data, colour);
}

// Anything that is not a date becomes the empty date, so callers need not test the type.
Date date_var(std::string_view name) {
    const Value v = memvar::value(name);
    return v.is_date() ? v.date() : Date();
}

// netto is the basis newly chosen, the one named in the message. Only the decision comes back;
// recalculating the items is left to the caller.
bool price_change_question(bool netto) {
    Value lines = Value::array();
    lines.arr().push_back(
        Value(std::string("Wybrano sposo`b obliczania cen sprzedax`y jako: ") + price_kind(netto)));
    lines.arr().push_back(Value("spowoduje to koniecznos`c` przeliczenia cen"));
    lines.arr().push_back(Value("w dotychczas wprowadzonych pozycjach dokumentu !"));
    return tk::decyzja(false, Value("Chcesz zmienic` sposo`b obliczania cen ?"), 0, 0, lines);
}

// Without a _DefCols setting the screen itself decides: a last column of 79 gives 80 columns.
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
}

std::string bold() {
    return term::k_bold(Value(0), Value(38));
}

const char* price_kind(bool netto) {
    return netto ? "NETTO" : "BRUTTO";
}

bool short_mode() {
    const double f = memvar::num("_faktura");
    return f == 2 || f == 4;
}

// Setting the key returns its former action, which is kept here and put back by the destructor.
// Two bindings of one key must therefore end in the reverse order of their making.
HotKey::HotKey(int code, std::function<void()> fn)
    : code_(code), before_(term::setkey(code, term::make_block([fn](std::span<Value>) {
                                            fn();
                                            return Value();
                                        }))) {}

HotKey::~HotKey() {
    term::setkey(code_, before_);
}

bool yes_no(int row, int col, std::string_view prompt, Value& value, bool edit) {
    return tk::taknie_pytanie(row, col, prompt, value, edit);
}

// Unlike a HotKey this binding is not undone on leaving, and it replaces whatever the key did
// before.
void bind_ctrl_w_inert() {
    term::setkey(term::K_CTRL_W, term::make_block([](std::span<Value>) {
                     stock::klaw1();
                     return Value();
                 }));
}

// Repeats until a number is accepted or the form is cancelled. PgUp goes round this step only, not
// the whole form, and a declined cancellation does the same.
Step number_step(FormFrame& frame, const NumberStep& step, std::string_view opis_cancel) {
    const std::string szablon = memvar::text("_szablon");
    for (;;) {
        const Date data =
            memvar::value("_data_dok").is_date() ? memvar::value("_data_dok").date() : Date();
        // With numbers locked there is no field to type in: the number in _nr_dowodu is put
        // through the template instead.
        if (memvar::log("sp_bloknrd")) {
            if (step.spr_n_when_locked) spr_n(memvar::log("czy_edycja"), false, Value(), true);
            suite::_szabl_num(memvar::num("_nr_dowodu"));
        } else {
            // The template's fields go to the form's list getList.
            var("getList") = Value::array();
            suite::szabl_get(szablon, step.row, step.col, step.start, data);
            tk::GetList list = tk::getlist_from(memvar::value("getList"));
            // A caller that supplies around_read must read the list itself, as readmodal is then
            // not called.
            if (step.around_read)
                step.around_read(list);
            else
                tk::readmodal(list);
            // The list is emptied after the read, so fields of this turn are not met by a later
            // one.
            var("getList") = Value::array();
        }
        const int key = term::lastkey();
        if (key == term::K_PGUP) continue;
        if (key == term::K_ESC) {
            const Step s = frame.cancel(opis_cancel, Step::repeat);
            if (s == Step::repeat) continue;
            return s;
        }
        const std::string text = suite::szabl_read(szablon, data);
        const double nr = suite::szabl_num(szablon, text);
        memvar::assign("text_dowodu", Value(padr(text, 50)));
        memvar::assign("_nr_dowodu", Value(nr, 10, 0));
        // Text and number are stored before the check, so after a refusal both variables hold the
        // refused number until the next turn.
        if (!ok_numer(text, nr, memvar::text("_dokument"))) continue;
        if (memvar::log("sp_bloknrd"))
            put(step.row, step.col, rtrim(memvar::text("text_dowodu")), bold());
        return Step::next;
    }
}

void customer_follow_ups() {
    db::WorkArea* k = db::areas().find("kontrahe");
    auto field = [k](const char* f) {
        return k && !k->eof() ? db::field_text(*k, f) : std::string();
    };
    const std::string grupa = field("grupa");
    // A customer without a group, or no customer at all, counts as group 1.
    memvar::assign("_gr_kontr", Value(alltrim(grupa).empty() ? std::string("1") : grupa));
    memvar::assign("KntDstrPap", Value(!alltrim(field("eu_id")).empty()));
    // The person is taken from the customer only for a new document; editing keeps the one already
    // on it.
    if (!memvar::log("czy_edycja")) memvar::assign("_osoba", Value(field("osoba")));
}

void invoice_kind_text(bool force) {
    db::WorkArea* b = db::areas().find("baza_dok");
    auto field = [b](const char* f) {
        return b && !b->eof() ? db::field_text(*b, f) : std::string();
    };
    // A text already present is kept unless the kind of document changed. The second part is
    // appended only when it is not blank, and the template below is refreshed in both cases.
    if (force || alltrim(memvar::text("_rodzaj_fa")).empty()) {
        const std::string fa2 = field("rodz_fa_2");
        memvar::assign("_rodzaj_fa", Value(field("rodz_fa") + (alltrim(fa2).empty() ? "" : fa2)));
    }
    memvar::assign("_szablon", Value(field("szablon")));
}

void discount_kind_question(std::string_view question, std::string_view line, bool& mozna_proc) {
    // Without a discount amount, or when either rule says no, nothing is asked and mozna_proc
    // keeps its earlier value.
    if (memvar::num("_bonifik_n") == 0 || !bon_nie_pr() || !przel_bon()) return;
    if (tk::decyzja(false, Value(question), 0, 0, Value(line))) {
        // Consent drops the amount and its mark together, which frees the percentage; a refusal
        // keeps the amount and closes the percentage.
        memvar::assign("_bonifik_n", Value(0.0, 15, 2));
        bon_nie_pr(Value(false));
        mozna_proc = true;
    } else {
        mozna_proc = false;
    }
}

Step margin_question(FormFrame& frame, bool editable, std::string_view opis) {
    // The question needs a logical value, and a variable just created by var is empty, so it
    // starts as no.
    if (!var("_czy_narzut").is_log()) memvar::assign("_czy_narzut", Value(false));
    yes_no(6, 45, "Podpowiedz` ceny z narzutem ?", var("_czy_narzut"), editable);
    if (term::lastkey() == term::K_PGUP) return Step::restart;
    if (term::lastkey() == term::K_ESC && term::e_inkey() == term::K_ESC) return frame.cancel(opis);
    return Step::next;
}

// Names the set of totals: kinds from 12 up are corrections, so 13 gives sp_kor; 2 and 4 give
// sp_sn unless a till or receipt is in use; the rest give sp.
std::string totals_kind() {
    const double f = memvar::num("_faktura");
    if (f >= 12) return "sp_kor";
    if (short_mode() && !memvar::log("czy_kasa") && !memvar::log("czy_parag")) return "sp_sn";
    return "sp";
}

namespace {

void recalculation_message() {
    Value lines = Value::array();
    lines.arr().push_back(Value("Zmieniono parametr dotycza`cy dokumentu eksportowego."));
    lines.arr().push_back(Value("Wszystkie pozycje be`da` przeliczone zgodnie z tym parametrem !"));
    tk::kom3(lines, 0, 0, 4);
}

// Every item of the work table, in its order, the table selected.
template <class Fn>
void each_item(db::WorkArea& t, Fn fn) {
    // Selection, order and position are put back afterwards, so a recalculation does not move the
    // row the operator stands on.
    db::KeepArea keep(&t, db::KeepArea::kAll);
    db::areas().select_area(t.number());
    for (t.go_top(); !t.eof(); t.skip(1)) fn();
    t.table().flush_record();
}

}  // namespace

// Takes the new status from the document's register and adapts the items. Leaving domestic strips
// the tax, returning restores it if back_to_domestic allows, and a move between the two export
// kinds changes only the rate symbol.
void export_status(bool back_to_domestic, std::string_view rodzaj) {
    db::WorkArea* baza = db::areas().find("baza_dok");
    db::KeepArea keep_dok(db::areas().find("dokument"), db::KeepArea::kOrderRecord);
    const std::string old_export = memvar::text("_czy_export");
    var("old_export") = Value(old_export);
    const std::string ewid = baza ? db::field_text(*baza, "rodz_ewid") : std::string();
    // Register EX means export (T) and WD the second kind (W); any other register, or no table,
    // means domestic.
    const std::string nowy = ewid == "EX" ? "T" : ewid == "WD" ? "W" : "N";
    memvar::assign("_czy_export", Value(nowy));
    db::WorkArea* t = db::areas().find("tymczas");
    // Amounts are recalculated, and the operator told, only when the document already has items.
    const bool items = t && documents::moj_eof() != 0;
    const bool netto = memvar::log("_czy_vat");
    auto num = [t](const char* f) { return db::field_num(*t, f); };
    auto put = [t](const char* f, double v) { db::put_field(*t, f, Value(v)); };
    const std::string symbol = nowy == "T" ? "J" : "E";
    if (old_export == "N" && nowy != "N" && items) {
        recalculation_message();
        if (!netto) {
            double bonifik = 0;
            each_item(*t, [&] {
                const Value vat = db::field_value(*t, "vat_symbol");
                double cena = num("cena_sp");
                // Gross prices become net by taking off the tax share: 12.00 with a share of 20
                // becomes 9.60.
                cena -= cena * gross_share(vat) / 100;
                put("cena_sp", cena);
                // Read back from the field, so that the amounts below rest on the price as stored.
                // With 9.60, 10 percent and a quantity of 3, the unit discount is 0.96, the line
                // discount 2.88, the price after it 8.64 and the value 25.92.
                cena = num("cena_sp");
                const double jedn = e_round(cena * num("bon_proc") / 100, 2);
                put("bonifik_p", e_round(num("ilosc") * jedn, 2));
                put("cena_pobon", cena - jedn);
                put("wartosc_p", e_round(num("ilosc") * num("cena_pobon"), 2));
                bonifik += num("bonifik_p");
            });
            memvar::assign("_bonifik_n", Value(bonifik, 15, 2));
            if (bonifik != 0) show_bonifik(false, 38);
        }
        // A separate pass after the prices, because the one above still needs each item's domestic
        // rate, which is overwritten here. Without tax the gross value equals the net.
        each_item(*t, [&] {
            db::put_field(*t, "vat_symbol", Value(symbol));
            put("wart_brut", num("wartosc_p"));
            put("kw_podatku", 0);
        });
        memvar::assign("global_podat", Value(0.0, 15, 2));
        daj_wart_vat(std::string(rodzaj), Value(true));
        memvar::assign("wroc_2", Value(true));
        if (!back_to_domestic && memvar::num("_bonifik_n") != 0) show_bonifik(false, 38);
    } else if (back_to_domestic && old_export != "N" && nowy == "N" && items) {
        recalculation_message();
        double podat = 0, bonifik = 0;
        each_item(*t, [&] {
            // The domestic rate kept in old_vat comes back first, as the amounts below are worked
            // out from it.
            db::put_field(*t, "vat_symbol", db::field_value(*t, "old_vat"));
            const double proc = suite::getprocptu(db::field_value(*t, "vat_symbol"));
            // On a gross basis the price gets its tax back: 9.60 at 25 percent is 12.00 again. A
            // value of 25.92 then gives 6.48 of tax and 32.40 gross, and the discount is 3 * 12.00
            // - 32.40 = 3.60.
            if (!netto) put("cena_sp", num("cena_sp") + num("cena_sp") * proc / 100);
            const double cena = num("cena_sp");
            put("cena_pobon", cena - e_round(cena * num("bon_proc") / 100, 2));
            put("wart_brut", num("wartosc_p") + num("wartosc_p") * proc / 100);
            put("kw_podatku", num("wartosc_p") * proc / 100);
            podat += num("kw_podatku");
            bonifik +=
                e_round(num("ilosc") * cena, 2) - (netto ? num("wartosc_p") : num("wart_brut"));
        });
        memvar::assign("global_podat", Value(podat, 15, 2));
        memvar::assign("_bonifik_n", Value(bonifik, 15, 2));
        daj_wart_vat(std::string(rodzaj), Value(true));
        if (bonifik != 0) show_bonifik(false, 38);
        memvar::assign("wroc_2", Value(true));
    } else if (old_export != nowy && nowy != "N" && t) {
        each_item(*t, [&] { db::put_field(*t, "vat_symbol", Value(symbol)); });
    }
}

namespace {

// The rate found is of an earlier day than the one asked (the table holds none of that day):
// the operator is told which day's rate of which kind the document takes, and its value (a
// timed note, as the header's others are).
void older_rate_note(db::WorkArea& w, const std::string& waluta, Date day) {
    const Value of = db::field_value(w, "data");
    // Silent when the rate is of the day asked or later, or when its record has no date.
    if (!of.is_date() || of.date().empty() || !(of.date() < day)) return;
    const int kind = static_cast<int>(memvar::num("cena_sprzedazy"));
    const char* name = kind == 1 ? "zakupu" : kind == 2 ? "sprzedax`y" : "s`redni";
    tk::kom3(
        Value::array({Value("Brak kursu waluty " + waluta + " z dnia " + dtoc(day) + " !"),
                      Value(std::string("Przyje`to kurs ") + name + " z dnia " + dtoc(of.date()) +
                            ": " + alltrim(str(suite::currency::wart_kursu(kind), 12, 4)))}),
        0, 0, 3);
}

}  // namespace

void exchange_rate(bool pick) {
    // Remembered so that the items are recalculated only if the rate really changed.
    const double old_w_kursu = memvar::num("_wart_kursu");
    const std::string waluta = memvar::text("_waluta");
    // The rate is left alone for the home currency and while aLustrzane holds an array.
    if (!suite::currency::home_currency(waluta) && memvar::type_of("aLustrzane") != 'A') {
        double kind = 0;
        if (db::WorkArea* d = db::areas().find("dokument")) kind = db::field_num(*d, "kurs_walut");
        // A kind of rate from 1 to 3 set on the document type is taken without asking; otherwise
        // the operator chooses, and the buttons stand in the same order: purchase, sale, average.
        if (kind > 0 && kind < 4) {
            memvar::assign("cena_sprzedazy", Value(kind, 1, 0));
        } else {
            Value buttons = Value::array();
            buttons.arr().push_back(Value(" Zakupu "));
            buttons.arr().push_back(Value(" Sprzedax`y "));
            buttons.arr().push_back(Value("S`redni"));
            const int b =
                tk::_alert(Value("Wybierz rodzaj kursu waluty \"" + waluta + "\""), buttons, 2);
            memvar::assign("cena_sprzedazy", Value(b, 1, 0));
        }
        const Value data = memvar::value("_data_dok");
        bool ok = false;
        // The operator either picks the rate from the table, or it is looked up by day.
        if (pick) {
            Value w(waluta);
            ok = suite::currency::ed_walut(w, true, "Wybierz kurs dla waluty " + waluta, data);
        } else {
            Value day = data;
            // With sp_datawal the rate of the day before the document counts, found by taking one
            // from the day number, which also works across the end of a month.
            if (memvar::log("sp_datawal") && data.is_date()) day = Value(Date{data.date().jd - 1});
            ok = suite::currency::dobra_wal(day, false, waluta);
            if (db::WorkArea* w = db::areas().find("waluty"); ok && w && day.is_date())
                older_rate_note(*w, waluta, day.date());
        }
        db::WorkArea* w = db::areas().find("waluty");
        if (ok && w) {
            memvar::assign("_id_kurs", db::field_value(*w, "id_kurs"));
            memvar::assign(
                "_wart_kursu",
                Value(suite::currency::wart_kursu(static_cast<int>(memvar::num("cena_sprzedazy"))),
                      12, 4));
        } else {
            // Without a rate the identifier is blanked and the value zeroed, so the document does
            // not keep a rate of another currency or day.
            memvar::assign("_id_kurs", Value(std::string(6, ' ')));
            memvar::assign("_wart_kursu", Value(0.0, 12, 4));
        }
        memvar::assign("jeden_kurs", Value(true));
    }
    // _oblicz works on the selected row, so it is run through each_item, and each row is
    // recalculated at the new rate.
    if (memvar::num("_wart_kursu") != old_w_kursu)
        if (db::WorkArea* t = db::areas().find("tymczas")) each_item(*t, [] { _oblicz(Value(6)); });
}

// Pads but does not cut: a shorter number gets blanks that cover what stood on the screen before,
// and a longer one is shown whole.
std::string number_shown(std::string_view text, size_t width) {
    std::string s(text);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

}  // namespace sales::header_form
