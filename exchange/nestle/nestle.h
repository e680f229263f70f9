// The Nestle export for the distributor's SWED ICE system: the thirteen nst_* settings of the
// branch (NESTLE_INI, PAR_NST), the goods catalogue KATALOG.TXT, the invoice file FAKTURY.TXT of
// a period and the run report NESTRAP.TXT (NST_EXP).
//
// The catalogue and the invoice file are written under temporary names beside their final ones;
// a run that got both whole puts them under their names together, any other run leaves the last
// good pair as it was (and its temporary files are removed), so the partner never reads half a
// file or a catalogue of one run with the invoices of another.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "exchange/edipp/edipp_files.h"
#include "platform/core/value.h"

namespace exchange::nestle {

// NESTLE_INI(): the nst_* publics created with their defaults, the settings file restored over
// them, each wrong value put back.
void nestle_ini();
// NESTLE_END(): the nst_* publics released.
void nestle_end();
// The settings file: enterprise folder, settings folder, "\NST", enterprise, branch, suffix.
std::string nestle_settings_file();
// Saves every nst_* public into the settings file; false when it could not be written.
bool save_settings();

// PAR_NST(): the settings menu. PAR_NST_0(): the parameter form.
bool par_nst();
void par_nst_0();

// The run report NESTRAP.TXT: a handle that ZAP_ERR closes when a line fails.
struct Report {
    int handle = -1;
    // ZAP_ERR: one 80-byte line; false (after its message, the report closed) when it failed.
    bool line(const std::string& text);
    ~Report();
};

// ZAP_LINE(handle, line, @cOpis): the line and CR LF in one write; false with
// "Blad zapisu linii do pliku" in cOpis when fewer bytes were written.
bool zap_line(RunFile& f, const std::string& line, std::string& cOpis);
// KODNESTLE(): the Nestle code of the goods card STAN_MAG stands on, in its data's type (an
// empty text when nst_kodnst is "brak").
platform::Value kodnestle();
// _DAJ_NIP_(cNip): the domestic form of the tax number, else its EU form.
std::string daj_nip_(const std::string& cNip);
// POLKONWERT(text, , target): the Polish letters of the program's texts made those of target
// ("ISOLATIN", "CP1250", "LATIN2", "MAZOVIA", "BRAK"; any other name changes nothing).
std::string polkonwert(const std::string& text, const std::string& target);

// A message window of the lines, closed by a key (or after three seconds).
void window(std::initializer_list<std::string> lines);
void window(const std::vector<std::string>& lines);

// The screen's bottom line kept for a step and put back at its end.
struct BottomLine {
    BottomLine();
    ~BottomLine();
    BottomLine(const BottomLine&) = delete;
    BottomLine& operator=(const BottomLine&) = delete;
    std::string saved;
};

// What a file step (the catalogue, the invoice file) begins with: the step's three report lines,
// its choice list checked (an empty one, or one whose length is no multiple of its entries'
// width, sets ok false, shows its window and writes its report line), its file created (a
// failure sets ok false and writes its report line). True when the step goes on; otherwise
// result holds what the step returns (false when a report line failed).
struct FileStep {
    const char* title;                     // "Zapis danych do pliku KATALOG.TXT"
    std::string list;                      // the choice list
    size_t width;                          // of its entries
    std::vector<std::string> none_window;  // the windows and report lines of the checks
    const char* none_report;
    std::vector<std::string> format_window;
    const char* format_report;
    const char* file;           // "katalog.txt", in nst_fcat
    const char* create_failed;  // the report line when it cannot be created
};
bool start_file_step(Report& err, RunFile& f, bool& ok, bool& result, const FileStep& step);
// The branch's tax number for a file's header record: ZAKLAD sought for the branch, the number
// given by _DAJ_NIP_ with every "-" removed. A missing branch or an empty number sets ok false
// and the description, with its window.
std::string branch_nip(bool& ok, std::string& opis);
// What a file step ends with: the description of the failure when ok is false, else the line
// done and an empty line; false when a report line failed.
bool end_file_step(Report& err, bool ok, const std::string& opis, const char* done);

// NST2KATAL(errhandle, @ok): the catalogue written into cat (created here); false only when a
// report line failed.
bool nst2katal(Report& err, RunFile& cat, bool& ok);
// NST2FAKT(errhandle, @ok, d_od, d_do): the invoice file of the period written into fak; false
// when a report line failed or the run stopped inside a document.
bool nst2fakt(Report& err, RunFile& fak, bool& ok, platform::Date d_od, platform::Date d_do);

// The number forms of the invoice lines: the quantity (five decimals, trailing zeros and a
// last point removed), the unit price (whole part, ".", hundredths with no leading zero) and
// the value's whole and hundredths parts, each with its sign.
std::string quantity_text(double q);
std::string price_text(double p);
std::string value_whole(double v);
std::string value_cents(double v);

// NST_EXP(): the export run.
bool nst_exp();

}  // namespace exchange::nestle
