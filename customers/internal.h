// What the register's own files share and other areas do not use.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/get.h"

namespace customers::detail {

// The open customer table (alias kontrahe); raises when it is not open.
platform::db::WorkArea& kontrahe();
// The force-list flag of SPF1_KONTR: taken (and cleared) by the register's direct look-up.
bool take_force_list();
void clear_force_list();
// The word of a customer kind: "" all, "1" regular, any other one-time.
std::string kind_word(const std::string& kind, const char* all, const char* regular,
                      const char* one_time);
// The change marks of the current customer record for the exchange with the other modules:
// a new record's import mark, a changed record's when it has none yet; the status mark emptied.
void mark_changed(platform::db::WorkArea& w, bool is_new);
// Whether the current record is of the kind ("" any).
bool of_kind(platform::db::WorkArea& w, const std::string& kind);
// Whether the current record is the enterprise's empty customer (code value 0).
bool is_empty_customer(platform::db::WorkArea& w);
// Whether the register's rows are coloured by the customer's status (the running module's
// colour setting is 1).
bool status_colours_on();
// The names of the eleven additional values, in their order (DATA ... OP_LIMIT_P).
const char* const* additional_names();
// The name of bank pair i (1 to 9): BANK, BANK1 ... BANK8 (KONTO likewise).
std::string bank_item(const char* base, int i);

// ---- The customer columns every customer screen shows alike (columns.cpp) -----------------

// Column 1 to 6 of a customer row: short name, name cut to 30 + "..", trimmed town + ", " +
// street cut to 24 + "..", NIP padded to 13, EU NIP padded to 15, number; any other column the
// code.
std::string column_text(platform::db::WorkArea& w, int column);
// The six columns as blocks over kontrahe, their captions, and the six sorts of the reports
// (order blocks of the kind: all customers, or one kind) with their names.
platform::Value column_blocks();
platform::Value column_captions();
platform::Value sort_blocks(const std::string& kind);
platform::Value sort_names();
// The report generator's arguments that every customer report shares (printouts.cpp): the
// privates the generator reads (extension by the kind, kod, T_glob) declared in scope, the
// suite's contractor columns, the title, the sorts, the six customer columns, the enterprise
// and kind prefix with its filter and the row label "Kontrahent: " + short name.
std::vector<platform::Value> customer_report(platform::memvar::PrivateScope& scope,
                                             const std::string& kind, const platform::Value& title);

// ---- What the two customer editors share ---------------------------------------------------

// The record array of the current record, or of the table's blank record for an addition (the
// table is left there; the caller puts its record back).
platform::Value read_for_edit(platform::db::WorkArea& w, bool czy_nowy);
// The 24 items of the form located by name (SKROT, WYBRANY, NAZWA, NIP, REGON, ULICA, NR_D,
// NR_M, MIASTO, KOD, POCZTA, SKRYTKA, TELEX, TEL, FAX, EMAIL, UWAGI, GRUPA, CZY_VAT, DOSTAWCA,
// OSOBA, NUMER, UPUST, LIMIT_Z); 0, or the number of the first one missing.
int locate_items(platform::Value& gety, std::array<platform::Value*, 24>& it);
// A new customer's starting values (kind, town, post office, postal code, group, VAT payer)
// and the status in its editing form.
void starting_values(std::array<platform::Value*, 24>& it, bool czy_nowy);
// A copy of a record array that later changes of the array do not reach.
platform::Value record_copy(const platform::Value& gety);
// The eleven additional values from the record array (remarks padded to 80); false when one
// is missing.
bool additional_data(platform::Value& gety, platform::Value& dod_gety);
// The 18-item bank list of the current record.
platform::Value bank_list(platform::db::WorkArea& w);
// A group that is not one of the allowed digits becomes "1".
void fix_group(platform::Value& grupa);
// Form fields both editors lay out alike: the credit limit (a field only from rights level 3),
// the discount (0 to 100), the post office (a new customer's takes the town on entering).
void limit_field(platform::tk::GetList& list, int row, int col, platform::Value& limit);
void discount_field(platform::tk::GetList& list, int row, int col, platform::Value& upust);
void post_office_field(platform::tk::GetList& list, int row, int col, platform::Value& poczta,
                       platform::Value& miasto, bool czy_nowy);
// The empty customer (code 0) is never changed: false with its message.
bool may_edit(platform::db::WorkArea& w, bool czy_nowy);
// The checks before saving, in order: the name, the status, the NIP, the customer number; the
// first that fails gives false (with its message or question).
bool record_checks(platform::Value& gety, std::array<platform::Value*, 24>& it, int status_row,
                   bool czy_nowy);
// After Esc: whether the operator goes on editing ("Czy kontynuowac` ?" above level 1).
bool go_on_after_esc();
// The name check before saving, with its message.
bool name_given(const platform::Value& nazwa);
// Writes the edited customer: a change under the record's lock, an addition with the next code
// under the table's lock on a freshly appended record. kStored when the record was written;
// kWriteRefused when the suite's write refused it (reported; the record array holds the entries
// as typed again and the form goes on); kNotLocked when the lock was not granted or the append
// failed (nothing written; the form ends with false).
enum class StoreResult { kStored, kWriteRefused, kNotLocked };
StoreResult store_customer(platform::db::WorkArea& w, bool czy_nowy,
                           const platform::Value& tab_bank, platform::Value& gety,
                           const platform::Value& dod_gety, const platform::Value& old_gety);
// Hot keys bound for one read of a form and removed when the scope ends.
class HotKeys {
  public:
    explicit HotKeys(std::vector<std::pair<int, std::function<void()>>> keys);
    ~HotKeys();
    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

  private:
    std::vector<int> codes_;
};

}  // namespace customers::detail
