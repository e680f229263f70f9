// What the three header forms share: the state each form saves on entry and gives back on
// every exit, the way a field's last key leads on (next step, a new pass, the end), and the
// steps the forms have in common (number, discount and margin questions, export status,
// exchange rate, final redisplay).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/dates.h"
#include "platform/core/value.h"
#include "platform/toolkit/get.h"

namespace sales::header_form {

// How a step ends: the form goes on, starts a new pass, repeats the step, or ends.
enum class Step { next, restart, repeat, accepted, refused };

// The form's saved GET list, key-help line and colour set, and the exits that give them back.
class FormFrame {
  public:
    FormFrame();
    const platform::Value& gets() const { return gets_; }
    const platform::Value& statline() const { return statline_; }
    // Gives back the colour set (and, with all, the GET list and the key-help line) and stores
    // the reason in opisbledu when the caller has one; the result is false.
    Step refuse(bool all, std::string_view opis = {});
    // Esc: the cancel question; yes ends the form (opis stored), no starts a new pass.
    Step cancel(std::string_view opis, Step declined = Step::restart);
    // Gives back everything (the accepted exit).
    void restore_all();

  private:
    platform::Value gets_, statline_, kolor_;
};

// The value of an editor-state variable by reference (made a private of the form when no
// caller declared it).
platform::Value& var(std::string_view name);
// Writes a text of the program on the screen in the screen form (backtick letters converted).
void say(int row, int col, std::string_view what, std::string_view colour = {});
// Writes data (a field or variable) on the screen as it is.
void put(int row, int col, std::string_view data, std::string_view colour = {});
// The document number as the final header shows it: padded over what the number entry showed
// in its place (prefix, padded number, suffix), `width` columns at least.
std::string number_shown(std::string_view text, size_t width = 45);
// The screen width the document windows use (_DefCols, else the console's).
int def_cols();
// The date in a memory variable (an empty date when it holds none).
platform::Date date_var(std::string_view name);
// The question whether the items already entered are to be recomputed for the price kind
// chosen (netto); the operator's answer.
bool price_change_question(bool netto);
// The highlight colour of colour set 38.
std::string bold();
// Text of a price kind for the questions: "NETTO" or "BRUTTO".
const char* price_kind(bool netto);
// A document of one of the short-document modes (2 and 4).
bool short_mode();
// Binds a hot key to a C++ function for the time of a scope; the earlier binding comes back.
class HotKey {
  public:
    HotKey(int code, std::function<void()> fn);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

  private:
    int code_;
    platform::Value before_;
};
// TAKNIE: a yes/no field after its prompt, edited (the display pass of parameter screens
// does not apply to a header form) or only shown.
bool yes_no(int row, int col, std::string_view prompt, platform::Value& value, bool edit);
// Ctrl+W made inert (the empty handler KLAW1).
void bind_ctrl_w_inert();

// The number step: the template's fields read (or the number moved on to a free one when
// numbers are locked), composed, and checked by OK_NUMER until accepted.
struct NumberStep {
    int row = 5;
    int col = 5;
    platform::Value start;  // the number or number text the fields start from
    bool spr_n_when_locked = true;
    std::function<void(platform::tk::GetList&)> around_read;  // runs the read (default: READMODAL)
};
Step number_step(FormFrame& frame, const NumberStep& step, std::string_view opis_cancel);

// The customer's follow-ups in the editor state: _gr_kontr, KntDstrPap and, for a new
// document, _osoba (KONTRAHE stands on the customer).
void customer_follow_ups();
// _rodzaj_fa from the kind (baza_dok) when it is empty or force is set, and _szablon.
void invoice_kind_text(bool force);
// The question whether an amount discount already worked out is to be dropped (asked when
// _bonifik_n is set and both discount flags are on); mozna_proc follows the answer.
void discount_kind_question(std::string_view question, std::string_view line, bool& mozna_proc);
// The margin question (row 6, column 45); Esc counts only when a second Esc waits.
Step margin_question(FormFrame& frame, bool editable, std::string_view opis);

// The note of an enterprise that is no VAT payer: "Faktura bez podatku VAT" on the number's row,
// where a VAT payer sees the document's VAT register (the date field stands on the date's row).
void no_vat_note();

// The export status from the kind's VAT register and the items recomputed when it changes;
// back_to_domestic: a change from export to domestic recomputes VAT (the invoice form).
void export_status(bool back_to_domestic, std::string_view rodzaj);
// The kind of the totals computation of the document: "sp_kor", "sp_sn" or "sp".
std::string totals_kind();

// The rate kind and the rate of a foreign-currency document, the items revalued when the rate
// changed. pick: the operator picks the rate record (else the rate valid at the date).
void exchange_rate(bool pick);

}  // namespace sales::header_form
