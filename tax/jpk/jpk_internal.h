// What the JPK runs share inside the tax area: the run's period and form variant, the invoice
// walk of JPK_FA, the rate code of a line and the description of a document in the error log.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace tax::jpk {

// The run parameters of JPK_FA (JPK_PAR of the JPK_FA module).
struct FaParams {
    int celzloz = 1;
    std::string kodwal = "PLN";
    bool jmobow = false;
    bool fiski = false;
    int warform = 4;
};

// The form variant of JPK_FA for a period ending on that day.
int form_variant(platform::Date last_day);

// The period as the period routine left it in tekst_1, _data_dok, okres, _data_od, _data_do.
void settle_period(platform::Date& od, platform::Date& do_);

// The period window's privates of a JPK run, declared in the run's scope with today's date.
void declare_period_vars(platform::memvar::PrivateScope& scope);

// The period label handed to the converter: the year of the first day, "_", its month.
std::string period_label(platform::Date od);

// JPK_PAR of the JPK_FA module: the parameter screen; true with the values written back.
bool jpk_par_fa(FaParams& p);

// ZR_BAZY of the JPK_FA module: the driver.
bool zr_bazy_fa(platform::Date od, platform::Date do_, const FaParams& p);

// The branch's JPK work folder (PRZEDS_PATH + "JPKTMP_" + branch) made when missing, into
// folder; false, told to the operator, when it cannot be made.
bool jpk_work_folder(std::string& folder);

// The frame of a JPK run's driver: the work folder, the run's error log (name + ".err"), the
// shared tables' states saved in the orders given and put back, the body (which writes the
// header, the subject and the work tables, lowering ok_dok on a fault of the data and answering
// false when the run cannot go on), then the file made by the converter when both hold.
bool jpk_driver(const std::string& name, platform::Date od, platform::Date do_,
                const std::vector<std::pair<std::string, int>>& orders,
                const std::function<bool(bool& ok_dok, std::string& skrot)>& body);
// The work tables made in their order (each only after the one before), the walk when all were
// made (else ok_dok false and the answer false), and the tables made closed, last first.
bool jpk_tables(const std::vector<std::pair<std::string, std::function<bool()>>>& makers,
                const std::function<bool()>& walk, bool& ok_dok);

// The menu option of the JPK_MAG and JPK_FA_RR runs: the question (No preselected), the period,
// the run's parameters (the order of the JPK_FA run), the table set of the runs opened and closed
// around the driver, which gets the period settled; the work area of before selected again. Always
// true.
bool jpk_menu_run(const std::string& question, const std::function<bool()>& params,
                  const std::function<void(platform::Date, platform::Date)>& driver);

// The menu options JPK_RAP_FA, JPK_RAP_MA and JPK_RAP_RR. Always true.
bool jpk_rap_fa();
bool jpk_rap_ma();
bool jpk_rap_rr();

// ZR_BAZY of the JPK_MAG module: the driver.
bool zr_bazy_mag(platform::Date od, platform::Date do_, int celzloz, const std::string& kodwal);

// ZR_FAKTURA, ZR_FAWIERSZ: the JPK_FA work tables made anew.
bool zr_faktura();
bool zr_fawiersz();
// ZR_ZAMOW, ZR_ZAMWIER: the tables of the orders of advance invoices (variants 3 and 4).
bool zr_zamow();
bool zr_zamwier();
// ZAP_ZAM_ZAL(): the orders the advance invoice NAGLOWEK stands on names in its description,
// with their lines, appended to ZAMOW and ZAMWIER; false (with the error log's entry) when an
// order, its first line or a line's goods card is missing.
bool zap_zam_zal();
// DAJ_POP_ZAL(): the documents of the current header's advance-invoice chain before it (its
// earlier advances and their corrections), "kind number" joined by ", "; "" for a chain's first.
std::string daj_pop_zal();
// B_FASTPOD: the table of rates of variants 1 and 2, made and filled.
bool b_fastpod();

// B_FA(first day, last day, @success flag, unit check, fiscal documents, variant): the walk.
bool b_fa(platform::Date od, platform::Date do_, bool& ok, bool jmobow, bool fiski, int warform);

// DAJ_P12(symbol, reverse charge): the JPK_FA rate code of a VAT symbol.
std::string daj_p12(const std::string& symbol, bool odwrotne = false);

// One entry of the run's error log: one line, or the lines of one entry.
void log_entry(std::initializer_list<std::string> lines);

// ZR_FAKT_RR, ZR_RRWIERSZ: the JPK_FA_RR work tables made anew.
bool zr_fakt_rr();
bool zr_rrwiersz();
// B_FA of the JPK_FA_RR module: the VAT RR invoices and their corrections of the period among
// the chosen kinds into RRFAKTUR and RRWIERSZ (open); false only when the operator stopped it.
// ok_dok: lowered by a fault of any document of the period (or when the enterprise's data are
// missing), never raised.
bool b_fa_rr(platform::Date od, platform::Date do_, bool& ok_dok, const std::string& doki_rr);

// The run parameters of JPK_FA_RR (JPK_PAR_RR): the purpose, the default currency and the
// marks text of the document kinds taken as RR invoices.
struct RrParams {
    int celzloz = 1;
    std::string kodwal = "PLN";
    std::string doki_rr;
};
// The kind condition of an RR invoice: a purchase kind that moves stock ("3", "4") or a
// correction kind of stock effect "5".
bool rr_kind(const std::string& oper_kier, const std::string& magazyn, const std::string& vat);
// The branch's settings file of the JPK_FA_RR run (the chosen kinds), native.
std::string rr_settings_file();
// JPK_PAR_RR: the parameter screen; true with the values written back and at least one kind.
bool jpk_par_rr(RrParams& p);
// ZR_BAZY of the JPK_FA_RR module: the driver.
bool zr_bazy_rr(platform::Date od, platform::Date do_, const RrParams& p);

// "kind nr number z dnia date" of the header NAGLOWEK stands on (kind and number trimmed).
std::string description();

}  // namespace tax::jpk
