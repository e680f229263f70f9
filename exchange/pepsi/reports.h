// The files the distributor writes for Pepsi: the daily sales report and the stocktaking file.
#pragma once

#include <string>
#include <vector>

#include "exchange/pepsi/output_file.h"
#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace exchange::pepsi {

// ---- Sales report ---------------------------------------------------------------------------

// The 18 Polish letters in the suite's standard (in) and in the Pepsi standard (out); both
// empty when no conversion applies (the same standard on both sides, p_pol 4, or no Pepsi
// standard chosen).
struct PepsiLetters {
    std::string in, out;
};
PepsiLetters psi_letters(int p_pol, int sp_psi_pol);
// A number as the Pepsi files write it: the integer part, "-" when negative.
std::string psi_number(double n);
// The fields joined by ";" and ended by CR LF.
std::string psi_record(const std::vector<std::string>& fields);

// POZ2PSIRAP: the D0 record of the current POZYCJE item (NAGLOWEK on its document, KONTRAHE on
// the customer when the document has one, `order` on the order of a Pepsi document: the header
// in PSI_NAGL or in the archive AR_PSI_N, PSI_NAGL when none is given), its quantity added to
// psi_sum_il.
bool poz2psirap(PepsiOutput& out, double jaki_znak, const PepsiLetters& letters, double& psi_sum_il,
                bool customer, platform::db::WorkArea* order = nullptr);
// RAPSP2PSI(ddatadok, cDoki): the report of the day for the kinds in cDoki (empty: every kind);
// true when the file was written whole and given its final name.
bool rapsp2psi(platform::Date ddatadok, const std::string& cDoki);
// RAP_PEPSI(): the parameter screen of the report (menu entry). Always false.
bool rap_pepsi();

// ---- Stocktaking ----------------------------------------------------------------------------

// ZAP_L_INW(line, nUchwyt, @nr_hash): the records of one pattern line; false when a write
// failed or a quantity does not fit the file's 7 characters (said).
bool zap_l_inw(const std::string& line, PepsiOutput& out, int& nr_hash);
// INW2PSI(): the stocktaking file from a pattern the operator picks (menu entry).
bool inw2psi();

}  // namespace exchange::pepsi
