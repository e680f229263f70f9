// The report table of a suite-XML import file: one table beside each import file (its name up
// to the first "." with ".dbf", and its index), holding every run made from that file, each run
// a list of named sections with named fields (FRAP_INIT, FADD_ELEM, FADD_SEKCJA, FADD_POLE,
// FSEEK_ELEM, FSEEK_SEKCJA, FSEEK_POLE, FDAJ_POLE).
//
// The table is open exclusively under the alias fimprap while a run or a printout uses it: that
// is the lock that keeps two stations off one file's report and its run numbers. Its index is
// built anew at every opening; its records are only appended and their values written over.
// Every operation puts back the selected work area and the table's tag; a failed one also puts
// the table back on its record.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace exchange {

// The table's base name for an import file: the name trimmed, up to its first "."; "" when it
// cannot be a file name of the import folder.
std::string report_base_name(const std::string& nazwa);

// FRAP_INIT(nazwa): the report table of that import file open under fimprap, freshly indexed,
// tag 1 active; created when missing, replaced when of the earlier layout (without ZKLD_DOK).
bool frap_init(const std::string& nazwa);
// Closes fimprap when it is open.
void frap_close();
// Writes the report table's buffers and forces its files to disk (false: it is not open or the
// write failed).
bool frap_force();
// Closes fimprap at the end of its scope (an exception included) when it was open then.
class ReportGuard {
  public:
    ReportGuard() = default;
    ~ReportGuard() { frap_close(); }
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;
};

using OptText = std::optional<std::string>;

bool fadd_elem(const OptText& nazwas, const OptText& warts, const OptText& nazwap,
               const OptText& wartp, bool lDodac = false);
bool fadd_sekcja(const std::string& nazwa, const OptText& opis = std::nullopt);
bool fadd_pole(const OptText& sekcja, const std::string& nazwa, const OptText& opis,
               bool lDodac = false);

// sekcja and pole: a number, a name, or nil (the current section; the section itself); the
// run: a number, or nil for the current run (FIMP_PRZEB).
bool fseek_elem(const platform::Value& sekcja, const platform::Value& pole,
                const platform::Value& nprzebieg = {}, bool lKomun = true);
bool fseek_sekcja(const platform::Value& sekcja, const platform::Value& nprzebieg = {});
bool fseek_pole(const platform::Value& sekcja, const platform::Value& pole,
                const platform::Value& nprzebieg = {});
bool fdaj_pole(const platform::Value& sekcja, const platform::Value& pole, std::string& cwartosc,
               const platform::Value& nprzebieg = {});

// The installation profile of an import driven by an outside host (pikconfig "KWARTEL").
bool host_profile();

}  // namespace exchange
