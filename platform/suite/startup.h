// The suite's start-up services: the enterprise and branch of the run (VORNA, WYB_ZAKL) and the
// other steps the program's start-up calls (KSEF_INI, TTR_INI, TTR_KOM3, INI_ST_RYCZ,
// AKT_STA_DZ, CZY_AKT_WER).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

// One enterprise-and-branch pair as offered for choice.
struct BranchChoice {
    std::string enterprise, branch;  // codes
    std::string text;                // the line shown
};
std::vector<BranchChoice> branch_choices();

// VORNA(cVersion): settles the operator (see choose_operator), then the enterprise and branch:
// ZEL_PRZEDS and ZEL_ZAKLAD when set (unattended runs), else the pair this station used last
// when it still exists, else the only pair, else the operator's choice. Then sets the run up for
// it (set_enterprise_and_branch). False when no pair could be settled (p_przds and p_zkld are
// then blank and the reason was shown).
bool vorna(std::string_view version);

// Makes a pair the one of the run: p_przds, p_zkld, p_nazwa_p, p_nazwa_z, the enterprise
// settings and modules (p_*, _wrk_*), the data code page from p_pol, the event log, the process
// names and the table sets in the enterprise folder (the configuration folder's tables from
// there), and the station's memory of the pair.
// False (nothing changed) when the pair does not exist.
bool set_enterprise_and_branch(std::string_view enterprise, std::string_view branch);

// WYB_ZAKL(): the operator chooses a pair (the current one offered first); true when the codes
// changed. After a change of enterprise the table sets point at the new enterprise's folder:
// tables open from the old folder must be opened again (the listeners below are told).
bool wyb_zakl();
using EnterpriseChangeListener =
    std::function<void(const std::string& old_enterprise, const std::string& new_enterprise)>;
void add_enterprise_change_listener(EnterpriseChangeListener fn);

// The file in which this station keeps the pair it used last (program form).
std::string station_file();
// The station's work folder (native), "STACJA<nn>" of the configuration folder, made when
// missing: the report generators' settings and the printouts to a file go there, whatever
// folder the program was started in. The configuration folder itself when it cannot be made.
std::string station_folder();

// KSEF_INI(): the e-invoice settings of the enterprise (p_ksef_srod from PRZEDS->ksef_srod,
// "T" test, "D" demo, "P" production; "T" when not set).
void ksef_ini();
// TTR_INI(lFlag, @nError, @cError): no tobacco track-and-trace link is configured here;
// false with error 0, so start-up shows nothing and goes on.
bool ttr_ini(bool flag, int& error, std::string& text);
// TTRACE():new(cKind, cRef[, lFlag]):ZrobDok() then :Destroy(): the document reported to the
// track-and-trace link; without a configured link the reason goes to the event log.
void ttrace_report(const std::string& kind, const std::string& odnosnik, bool flag = false);
// TTR_KOM3(nError, cError): shows the link's problem.
void ttr_kom3(int error, const std::string& text);
// INI_ST_RYCZ(): the lump-sum tax rates (public array p_st_rycz of {code, percent}).
void ini_st_rycz();
// RY_STAW(nCode): the lump-sum rate of that code when p_st_rycz holds it, else 0 (5,1).
platform::Value ry_staw(double code);
// AKT_STA_DZ(): the daily stock-snapshot step; snapshots are taken by the stock subsystem's
// own routines, so the step only records that the day was seen.
void akt_sta_dz();
// CZY_AKT_WER(cModule, lFlag): the version step of a module; nothing to update here.
bool czy_akt_wer(std::string_view module, bool flag);

}  // namespace platform::suite
