// The brewery exchange's entries in the suite's exchange error log (EH_ZAP_ERR's log of the
// enterprise): the error number, its text and its detail on one line.
#include "exchange/brewery/error_log.h"

#include "platform/core/strings.h"
#include "platform/suite/vxml_conversion.h"

using namespace platform;

namespace exchange::brewery {

std::string kp_error_text(int nErr, std::string& detail) {
    detail.clear();
    switch (nErr) {
        case 1004:
            detail = "Katalog KP w katalogu danych firmy";
            return "Brak katalogu roboczego";
        default:
            return "";
    }
}

bool kp_zaperr(int nErr, const Value& cBladOpis) {
    std::string detail;
    const std::string text = kp_error_text(nErr, detail);
    if (cBladOpis.is_char()) detail = cBladOpis.str();
    std::string line = "Kompania Piwowarska: " + text;
    if (!alltrim(detail).empty()) line += (text.empty() ? "" : " - ") + alltrim(detail);
    return suite::eh_zap_err(nErr, line);
}

bool kp_st_zamk() {
    return true;
}

}  // namespace exchange::brewery
