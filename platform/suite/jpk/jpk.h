// The suite library's JPK services: the period dialog, the run parameters screen, the run's error
// log, the header and subject tables of the branch's JPK work folder, the seller's and a
// customer's data, and the converter that turns the closed work tables of a run into the XML
// file of the official schema, checked against that schema before the run is said to succeed.
//
// Texts handed in and out are in the data code page (backtick letters where they are the
// system's own); the error log and the XML file are written in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/value.h"

namespace platform::suite::jpk {

// ---- Period and parameters -------------------------------------------------------------------

// JPK_CZASY(cTitle): the period dialog. The caller has declared the privates tekst_1, _data_dok,
// _data_od, _data_do, okres; on true tekst_1 is "M" (the month in okres as YYYYMM), "D" (the
// day in _data_dok) or "O" (the range in _data_od and _data_do). False on Esc.
bool jpk_czasy(const std::string& title);

// One field of a run parameters screen: a choice among texts (value a number, the position),
// a yes/no choice (value a logical, no texts), an edit with a picture (value a text or a
// number; a text field with `required` may not be left empty) or a multi-choice over lines
// (value the marks text: the symbol of each marked line followed by "|").
struct ParamField {
    std::string label;
    Value* value = nullptr;
    std::vector<std::string> choices;
    std::string picture;
    bool required = false;
    std::vector<std::string> symbols;  // a multi-choice: one symbol per line of `choices`
    bool currency = false;             // a code of the currency table (another opens the table)
    // Run after the field was left (not with Esc) on the screen's values, one a field in turn;
    // the edit fields it changes are shown again.
    std::function<void(std::vector<Value>&)> after;

    static ParamField choice(std::string label, Value* v, std::vector<std::string> texts) {
        ParamField f;
        f.label = std::move(label);
        f.value = v;
        f.choices = std::move(texts);
        return f;
    }
    static ParamField yes_no(std::string label, Value* v) {
        ParamField f;
        f.label = std::move(label);
        f.value = v;
        return f;
    }
    static ParamField currency_code(std::string label, Value* v) {
        ParamField f = edit(std::move(label), v, "XXX", true);
        f.currency = true;
        return f;
    }
    static ParamField edit(std::string label, Value* v, std::string picture,
                           bool required = false) {
        ParamField f;
        f.label = std::move(label);
        f.value = v;
        f.picture = std::move(picture);
        f.required = required;
        return f;
    }
    static ParamField marks(std::string label, Value* v, std::vector<std::string> symbols,
                            std::vector<std::string> lines) {
        ParamField f;
        f.label = std::move(label);
        f.value = v;
        f.symbols = std::move(symbols);
        f.choices = std::move(lines);
        return f;
    }
};
// A run parameters screen: the window of `title` in colour set 38 with one label a row from
// row 4, the key-help line of the run screens, the fields edited in turn. True (the values
// written back) when the operator left it with anything but Esc; on Esc the values stay.
bool run_params_screen(const std::string& title, const std::vector<ParamField>& fields);

// JPK_PAR("MAG", @_celzloz, @_kodwal): the JPK_MAG run's purpose and default currency.
bool jpk_par_mag(Value& celzloz, Value& kodwal);

// The purpose of a submission as the screens offer it (value 1).
const std::string& first_submission_text();

// ---- Error log -------------------------------------------------------------------------------

// JPKERRINI(file, name, NIL, dFrom, dTo): opens the run's log, replacing a log of an earlier
// run, with a heading naming the file kind and the period; the log of a run another station has
// under way is not replaced but added to.
void jpkerrini(const std::string& file, const std::string& name, Date od, Date do_);
// JPKERRZAP(entry): one entry, a text or an array of texts (its lines); nothing when no log is
// open.
void jpkerrzap(const Value& entry);
// JPKERRCLR(): closes the log; when entries were written the operator is told where it is.
void jpkerrclr();
// Entries written since the log was opened (also after it was closed).
int jpkerr_count();
// The native path of the last log opened.
const std::string& jpkerr_file();
// Appends an entry to a closed log file (the converter's findings after the run).
void append_to_log(const std::string& native_file, const std::vector<std::string>& lines);

// ---- Header, subject and party data ----------------------------------------------------------

// B_EPNAGL(kind, _celzloz, _dod, _ddo, _kodwal[, _WarForm]): the header table JPKNAGL of the
// work folder for "FA", "RR" or "MA", kept open for the run alone until close_head_tables. False
// (with a log entry) when the enterprise's tax office is not set or the table cannot be written
// (another station's run holds it).
bool b_epnagl(const std::string& kind, int celzloz, Date dod, Date ddo, const std::string& kodwal,
              int warform = 0);
// B_EPPODM1(kind, NIL, @_skrot): the subject table JPKPODM (the enterprise as the subject of
// the file); _skrot comes back as the enterprise's short name. False with a log entry when a
// datum the file needs is missing. The table is kept open as the header table is.
bool b_eppodm1(const std::string& kind, std::string& skrot);
// Closes the header and subject tables of the run, before it hands its tables to the converter.
void close_head_tables();
// JPK_PODM(@name, @address, @prefix, @nip[, @cash]): the enterprise as seller.
bool jpk_podm(Value& nazwa, Value& adres, Value& prefiks, Value& nip, Value* kasowa = nullptr);
// JPK_KONTR(@name, @address, @prefix, @nip, .F.): the current KONTRAHE record as the other
// party. A VAT payer without a tax number is an entry of the log and the answer false; another
// customer without one has "BRAK". JPK_KONTR(@text) (the rest NIL): the party as one text.
bool jpk_kontr(Value& nazwa, Value* adres = nullptr, Value* prefiks = nullptr,
               Value* nip = nullptr);

// The branch's JPK work folder (PRZEDS_PATH + "JPKTMP_" + branch), native, without a closing
// separator.
std::string work_folder();

// The one procedure of every JPK work table: the table `name` (its layout `variant`) made anew
// in the work folder from its registered layout, opened exclusively under its name with its
// one tag "jeden" controlling; its work area is then current. False, with a log entry of two
// lines ("Bl`a`d tworzenia bazy ", "Bl`a`d otwarcia bazy " or "Bl`a`d tworzenia indeksu bazy "
// + name + " w katalogu", then the folder) and the work area of before current again, when a
// step fails; a table of an earlier run stays when the new one cannot be made, neither file
// of the table remains after a later failure.
bool create_work_table(const std::string& name, const std::string& variant = {});
// Closes a work table by its name (nothing when it is not open).
void close_work_table(const std::string& name);

// ---- Converter -------------------------------------------------------------------------------

// JPK_RUNLINK(name, params): the XML file of the run "JPK_FA", "JPK_RR" or "JPK_MAG" from the
// closed work tables of the folder params[0]; params[5] is the period label YYYY_MM. The file
// goes to the work folder as name + "_" + label + ".xml", or, when p_jpkkat names a folder,
// there as name + "_" + enterprise + "_" + branch + "_" + label + ".xml" (blanks of the codes
// made "_"), and is checked against the official schema; a failure of any kind (a table that
// cannot be read, no record to report, a file that does not validate, with the element named)
// is an entry of the run's log, the file is removed and the answer is false.
bool jpk_runlink(const std::string& name, const std::vector<std::string>& params);
// The path of the file the last successful conversion wrote.
const std::string& last_jpk_file();

// The folder of the official schemas (with jpk/ and catalog.xml).
std::string schema_source();

}  // namespace platform::suite::jpk
