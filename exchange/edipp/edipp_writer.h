// The content of the EDI++ file: the codes and value forms of a document, its [INFO], header and
// VAT-rate lines, the per-run work tables of contractors (KNT_TMP), JPK_V7 marks (ZN_JPKV7) and
// KSeF numbers (ZN_KSEF), and the closing sections written from them; the export run (DOKI2EDI).
//
// A line is a list of comma-separated fields without a comma at the end; every line goes through
// ZAP_LINIA and every outcome to the run log through ERR_WRITE. Amounts have four decimals after
// a point ("1234.5000"), dates are fourteen digits (the day and six zeros), both unquoted.
#pragma once

#include <string>
#include <vector>

#include "exchange/edipp/edipp_files.h"
#include "platform/core/value.h"

namespace exchange {

// EDI_TYPDOK(): "FZ", "KFZ", "FS", "PA", "WZ", "KFS", "ZW", "PW", "RW" or "" by the kind.
std::string edi_typdok();
// DAJ_KORYG(@nr_koryg, @data_koryg): the corrected document's number and date.
bool daj_koryg(std::string& nr_koryg, platform::Date& data_koryg);
// RODZ_TRANS(): "0", "1", "2" or "4".
std::string rodz_trans();
std::string edi_data(platform::Date d);
std::string edi_kwota(double v);
std::string edi_stawka(const std::string& cStawka);
double edi_proc(const std::string& cStawka);

// The tax number as EDI++ lines carry it: the domestic form without hyphens, else the number as
// stored (trimmed).
std::string edi_nip(const std::string& nip);

bool edi_nagl(RunFile& we, RunFile& errwe, platform::Date od, platform::Date do_);
// The documents of a run that were not exported: those whose customer is not in KONTRAHE (a
// receipt or a sale without a customer among them), and those that failed otherwise (their
// entries are in the run log).
struct LeftOut {
    int no_customer = 0;
    int failed = 0;
};
// The end message's lines for what a run left out: none when every chosen document went out.
std::vector<std::string> left_out_lines(const LeftOut& left);
// DOK2EDI: one document written; false when it was not, counted in left (when given).
bool dok2edi(RunFile& we, RunFile& errwe, platform::Date od, platform::Date do_,
             LeftOut* left = nullptr);
bool edi_kontr(RunFile& we, RunFile& errwe);
bool edi_znjpkv7(RunFile& we, RunFile& errwe);
bool edi_ksef(RunFile& we, RunFile& errwe);

// The run's work tables: KNT_TMP (the ZROB_BAZE of the EDI++ run), ZN_JPKV7, ZN_KSEF; false
// after their message.
bool zrob_knt_tmp(const std::string& naz_baza);
bool zr_b_znacz(const std::string& naz_baza);
bool zr_b_ksef(const std::string& naz_baza);
// USUN_BAZY(naz_baza, naz_baza1, naz_baza2): the three dropped. True.
bool usun_bazy(const std::string& naz_baza, const std::string& naz_baza1,
               const std::string& naz_baza2);

// DOKI2EDI(): the EDI++ export run over the documents the operator chooses.
bool doki2edi();

}  // namespace exchange
