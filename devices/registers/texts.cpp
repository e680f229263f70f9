// The family of a register kind, the price texts of the exchange files and the Polish letters
// of the registers.
#include <string>

#include "devices/registers/exchange.h"
#include "fiscal/fiscal.h"
#include "platform/core/strings.h"
#include "platform/text/codepage.h"

using namespace platform;

namespace devices {

Family family_of(std::string_view kodslo) {
    const Value k{std::string(kodslo)};
    if (fiscal::k_ps2000(k)) return Family::ps2000;
    if (fiscal::k_entry(k)) return Family::entry;
    if (fiscal::k_sys600(k)) return Family::sys600;
    if (fiscal::k_sharp(k)) return Family::sharp;
    if (fiscal::k_datecs(k)) return Family::datecs;
    if (fiscal::k_posnet(k)) return Family::posnet;
    if (fiscal::k_novitus(k)) return Family::novitus;
    return Family::none;
}

std::string cena_ps2(std::string_view cena) {
    const size_t p = cena.find('.');
    if (p != std::string_view::npos) {
        std::string s(cena);
        s.erase(p, 1);
        return s;
    }
    auto put_point = [](std::string_view t) {
        const size_t n = t.size();
        if (n < 3) return "0." + std::string(n == 1 ? "0" : "") + std::string(t);
        return std::string(t.substr(0, n - 2)) + "." + std::string(t.substr(n - 2));
    };
    if (!cena.empty() && cena.front() == '-') return "-" + put_point(cena.substr(1));
    return put_point(cena);
}

namespace {

constexpr int kRegisterCodepage = text::kWin1250;

// Every character of text moved from one code page to another; false, text unchanged, when one
// has no place in the target.
bool recode(std::string& text, int from, int to) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        unsigned char b = 0;
        if (!text::from_unicode(text::to_unicode(c, from), to, b)) return false;
        out += static_cast<char>(b);
    }
    text = std::move(out);
    return true;
}

}  // namespace

bool changelat(std::string& text) {
    return recode(text, text::data_codepage(), kRegisterCodepage);
}

bool changelat_back(std::string& text) {
    return recode(text, kRegisterCodepage, text::data_codepage());
}

bool dts_pl(std::string& text, bool na_dts) {
    // The eighteen letters of a Datecs register (Windows-1250), in the order of DAJ_POL.
    static const std::string kDatecs =
        "\xa5\xc6\xca\xa3\xd1\xd3\x8c\x8f\xaf\xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbf";
    const int pol = text::data_codepage();
    // Plain letters of a data folder without Polish letters are not taken for Polish ones.
    if (na_dts && pol == text::kNoPolish) return true;
    const std::string program = text::daj_pol(pol);
    text = na_dts ? text::_rt(text, program, kDatecs) : text::_rt(text, kDatecs, program);
    return true;
}

}  // namespace devices
