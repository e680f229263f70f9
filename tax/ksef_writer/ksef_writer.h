// The FA(3) e-invoice writer: one e-invoice file per saved sales document, written through the
// XML service, checked against the official schema in the program and recorded on the header.
//
// The entries other areas call (KSEF_RAP_FA, KS_RAP_WOREK) are declared in tax/tax.h; this
// header holds the writer's own pieces that tests and the e-invoice registers use.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace tax::ksef {

// The FA(3) namespace and the header constants of the form.
inline constexpr const char* kNamespace = "http://crd.gov.pl/wzor/2025/06/25/13775/";
inline constexpr const char* kSystemCode = "FA (3)";
inline constexpr const char* kSchemaVersion = "1-0E";
inline constexpr const char* kVariant = "3";

// KONWSTD2UTF(cText): every apostrophe made a double quote, then the text in UTF-8.
std::string konwstd2utf(std::string_view text);
// KONWUTF2STD(cText): UTF-8 text in the data code page (characters it lacks become "?").
std::string konwutf2std(std::string_view utf8);

// D2KSFD(value): a date (or its program text dd-mm-yyyy) as yyyy-mm-dd from the fixed places
// of the program's date text; an empty date gives "    -  -  ".
std::string d2ksfd(const platform::Value& v);

// KSEF_NIP(cText): the text without blanks and the separators "-", "/" and "\".
std::string ksef_nip(std::string_view text);

// KF_PLIK(shortName, date, number, branch, reference): the e-invoice file name.
std::string kf_plik(std::string_view short_name, const platform::Value& date,
                    std::string_view number, std::string_view branch, std::string_view reference);

// DAJ_P12(symbol, reverse charge, VAT register kind, VAT status): the schema's rate code of a
// line ("" when no rule applies).
std::string daj_p12(std::string_view symbol, const platform::Value& odwr_obc,
                    std::string_view rodz_ewid, double status_vat);
// KF_VAT_SYMB(code, @reverse charge): the program's VAT symbol of a received rate code.
std::string kf_vat_symb(std::string_view code, bool* odwr_obc = nullptr);

// OBSL_SPEC(folder, fileName): every "&amp;" of the saved file turned back into "&".
bool obsl_spec(const std::string& folder, const std::string& file_name);

// KSEF_XSD_RUNLINK(_xml_file): the schema check of a saved e-invoice against the data folder's
// schema set (platform/suite/ksef_schema.h), in the program. True when the file conforms. A file
// that does not conform leaves the error file beside it (".xml" made ".err") and offers it in the
// viewer; a missing schema is said and counts as a failed check.
bool ksef_xsd_runlink(const std::string& xml_file);

// The correction parameters kept on a general correction's header (kor_param, 100 characters).
struct KorParam {
    int typ = 1;     // 1 not given, 2 to 4 the schema's correction types "1" to "3"
    std::string nr;  // the right number of the corrected invoice (50 characters)
    bool seller = false, buyer = false, payer = false;  // whose data of it are corrected
    double kwzal = 0;   // amount paid before the correction (advance invoice)
    double walkor = 0;  // currency rate of the corrected advance document
};
KorParam decode_kor_param(std::string_view stored);
std::string compose_kor_param(const KorParam& p);
// The schema's TypKorekty code of a stored string ("" when position 1 holds none).
std::string typ_korekty(std::string_view stored);

// KSEF_RUNLINK(folder, , link, @aParam): runs the link program <link> of the folder with the
// INI file aParam[1] (quoted in the caller's list afterwards) and the further parameters, in
// that folder; true when it left no error file (<folder>/logs/<link>.err). ERR_LINK(folder,
// link): the error file exists (offered in the viewer).
bool ksef_runlink(const std::string& folder, const std::string& link, platform::Value& params);
bool err_link(const std::string& folder, const std::string& link);

// FB_FA_KSEF(reference): the driver, on the tables its callers have open. Returns ok_dok.
bool fb_fa_ksef(const std::string& odnosnik);

// The full path of the last file the driver saved in this process ("" when none).
const std::string& last_written_file();

}  // namespace tax::ksef
