// What the two joinery-order imports (STOLCAD XML files and WH OKNA text files) share: their
// settings sets (public memory variables with a prefix, one memory file per enterprise and
// branch), the questions of their settings screens, the choice of the order file, the customer
// found by tax number or added through the customer register, and the valuation of one line of
// the document's work table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/fs/long_directory.h"

namespace exchange::joinery {

// The order number of a joinery order file, held whole by the order number field of the
// document header (NAGLOWEK's nr_zamow): checked on the open header table, by its layout when
// it is not open. The field's width, for the refusal.
bool fits_order_number(const std::string& number);
int order_number_width();

// One variable of a settings set: its name, the type it must have ('L', 'C', 'N'), the value
// it is declared with and the value it takes when the file gave it another type.
struct SettingVar {
    const char* name;
    char type;
    platform::Value initial;
    platform::Value fallback;
};

// The settings file of a set: PRZEDS_PATH() + _KAT_MEM() + "\sp" + the enterprise code with its
// blanks as "_" + the branch + ext (".stc", ".who"), in the program's path form.
std::string set_file(std::string_view ext);
// Declares every variable public with its initial value, restores the file when it exists and
// gives each variable of another type its fallback.
void load_set(const std::vector<SettingVar>& set, std::string_view ext);
// A set's start: loads it, and unless called for its own parameters (`param` a logical true)
// tells an uninitialised set (its `init_var` false) with `third_line`, answering false then.
bool start_set(const std::vector<SettingVar>& set, std::string_view ext, const platform::Value& param,
               const char* init_var, const char* third_line);
// Releases the set's variables.
void release_set(const std::vector<SettingVar>& set);
// Writes every public of the mask ("stc_*") to the set's file; a failure is told.
bool save_set(std::string_view ext, std::string_view mask);
// "Opcja nie zainicjowana!" with its two further lines (the third as the set's screen says it).
void not_initialised(const char* third_line);

// A_DOKI_TYP(cTyp, cCurrent, @nPos, @aSymbols): the names of the document kinds of the branch
// of the type ("ZA" customer orders, "WW" internal issues), their symbols in `symbols` and the
// position of `current` among them in `pos` (0 when it is not there).
std::vector<std::string> a_doki_typ(std::string_view typ, std::string_view current, int& pos,
                                    std::vector<std::string>& symbols);

// How a settings screen ends once the operator left its fields: saved, left unsaved, or back
// to editing (Esc answered no). The questions and the closing message follow p_query; `what`
// names the files in the message ("STOLCAD", "WH OKNA").
enum class ScreenEnd { save, leave, edit };
ScreenEnd screen_end(bool esc, const char* what);
// After the save (or its refusal) when p_query is above 2.
void screen_outcome(bool saved, const char* what);

// The choice of one file of the listing: the shown names padded to 30 in a pick list titled
// "Wybierz plik importu", Esc (after "Chcesz zaniechac` wyboru ?" from p_query 2 on) gives
// nothing, a file is taken after "Wykonac` import zamo`wienia z tego pliku ?". The index of
// the file chosen, or -1.
int choose_file(const std::vector<platform::fs::LongEntry>& files);

// The customer of a tax number: a number with only an EU VAT form is sought in the customer
// order 12, one with a domestic form in order 8, both within the current enterprise. True with
// its number and short name; KONTRAHE's order is left on 8 (12 after an EU seek).
bool customer_by_nip(const std::string& nip, platform::Value& kontrahent, platform::Value& skrot);
// The explanation lines of the customer questions: "Kontrahent:", the name (cut to 67 and "..."
// beyond 70), the tax number, the street (with the house number when given), the postcode and
// town, each padded to 72, an empty line and the closing line.
platform::Value customer_lines(const std::string& name, const std::string& nip,
                               const std::string& street, const std::string& code,
                               const std::string& town, const std::string& closing);
// The new customer asked for ("Chcesz dodac` kontrahenta do bazy?") and, on yes, added in the
// customer register from the data {nip, name, postcode, town, street, house number}. True with
// the customer's number and short name; false with the reason in opisbledu.
bool add_customer(const platform::Value& lines, const platform::Value& data,
                  platform::Value& kontrahent, platform::Value& skrot, std::string& opisbledu);

// POZPODSUM(nDodWart): the current TYMCZAS line valued from its net value (the unit price the
// value over the quantity; a zero quantity keeps the line's price), gross on a document priced
// gross, then recomputed by the item computation as after its price field. True.
bool pozpodsum(double nDodWart);

// The tables an order's customer is found or added in (ROZRACH, WALUTY, KONTRAHE, KNT_OPAK,
// ZAMOW), opened on construction; close() (or leaving the scope) closes them and selects again
// the work area current before.
class OrderTables {
public:
    OrderTables();
    ~OrderTables() { close(); }
    OrderTables(const OrderTables&) = delete;
    OrderTables& operator=(const OrderTables&) = delete;
    bool opened() const { return open_; }
    void close();

private:
    int area_;
    bool open_;
};

// A new customer order (document kind 203) of `customer` numbered `number` of `date` through
// the invoice driver, `file` (when not nil) the order's source file; a fault is told in `error`.
bool new_order(const platform::Value& customer, const platform::Value& number,
               const platform::Value& date, std::string& error,
               const platform::Value& file = platform::Value());

// The STOLCAD run's module-wide state (see stolcad_run.cpp).
bool& stl_okdok();
std::string& stl_stnd();
// The WH OKNA run's flag: the lines of its order were read (a variable of the module, never
// one of the wh_* set that the settings screen saves by its mask).
bool& wh_okdok();

}  // namespace exchange::joinery
