// The suite-XML tree helpers on the toolkit's XML tree engine (see tree_helpers.h).
#include "exchange/vxml/tree_helpers.h"

#include <cstdio>

#include "exchange/version_compare.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/xml_tree.h"

using namespace platform;

namespace exchange {

namespace {
std::string& file_standard() {
    static std::string s;
    return s;
}
}  // namespace

std::string fimp_pl(const std::optional<std::string>& standard) {
    std::string before = file_standard();
    if (standard) file_standard() = *standard;
    return before;
}

std::string fimp_pl_zn(const std::string& st_pl) {
    const std::string s = upper_ascii(alltrim(st_pl));
    if (s == "MAZOVIA") return text::daj_pol(text::kMazovia);
    if (s == "LATIN2") return text::daj_pol(text::kLatin2);
    if (s == "CP1250") return text::daj_pol(text::kWin1250);
    if (s == "ISOLATIN") return text::daj_pol(text::kIso88592);
    return "ACELNOSZZacelnoszz";
}

bool va_addnode(const std::string& nazwa, std::string& opisbledu) {
    const bool zwrot = tk::ie_addnode(nazwa) && tk::ie_childnode();
    if (!zwrot) opisbledu = "We`zel`: " + left(nazwa, 10) + " bl`a`d zapisu";
    return zwrot;
}

bool va_parentnode(std::string& opisbledu) {
    const bool zwrot = tk::ie_parentnode();
    if (!zwrot) opisbledu = "Bl`a`d przejs`cia do wezl`a nadrze`dnego";
    return zwrot;
}

bool va_addelem(const std::string& nazwa, const Value& wartosc, const Value& dlugosc,
                std::string& opisbledu, const Value& lBezBlokow) {
    const bool bez_blokow = lBezBlokow.is_log() && lBezBlokow.log();
    bool zwrot = true;
    if (!bez_blokow) zwrot = va_addnode(nazwa, opisbledu);
    if (zwrot) {
        Value value = wartosc;
        Value length = dlugosc;
        if (value.is_char()) {
            const std::string from = text::daj_pol(text::data_codepage());
            const std::string to = fimp_pl_zn(fimp_pl());
            std::string t = value.str();
            if (por_str(memvar::text("vxml_werja"), "33.02", ">=")) {
                size_t len = length.is_num() && length.num() > 0 ? static_cast<size_t>(length.num())
                                                                 : (length.is_num() ? 0 : t.size());
                if (t.size() > len) t = t.substr(t.size() - len);
                t = text::xmlznspec(text::_rt(t, from, to));
                if (t.size() > len) len = t.size();
                length = Value(static_cast<double>(len));
            } else {
                t = text::xmlznspec(text::_rt(t, from, to));
            }
            value = Value(std::move(t));
        }
        zwrot = tk::ie_addelem(nazwa, value, length);
        if (!zwrot) opisbledu = "Elem: " + left(nazwa, 10) + " blad zapisu";
    }
    if (!bez_blokow && zwrot) zwrot = va_parentnode(opisbledu);
    return zwrot;
}

std::string vxmldata(Date ddata) {
    if (ddata.empty()) return "";
    const std::string s = dtos(ddata);
    return s.substr(6, 2) + "." + s.substr(4, 2) + "." + s.substr(0, 4);
}

namespace {

std::string text_of(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}

// The error text argument: the caller's variable by reference, written only on failure.
Value with_error(expr::Args& a, size_t at, bool (*step)(expr::Args&, std::string&)) {
    std::string err = text_of(a[at]);
    const bool ok = step(a, err);
    if (!ok) a[at] = Value(err);
    return Value(ok);
}

const expr::Registrar reg_va_addnode("VA_ADDNODE", [](expr::Args& a) {
    return with_error(a, 1,
                      [](expr::Args& x, std::string& e) { return va_addnode(text_of(x[0]), e); });
});
const expr::Registrar reg_va_addelem("VA_ADDELEM", [](expr::Args& a) {
    return with_error(a, 3, [](expr::Args& x, std::string& e) {
        return va_addelem(text_of(x[0]), x[1], x[2], e, x[4]);
    });
});
const expr::Registrar reg_va_parentnode("VA_PARENTNODE", [](expr::Args& a) {
    return with_error(a, 0, [](expr::Args&, std::string& e) { return va_parentnode(e); });
});
const expr::Registrar reg_vxmldata("VXMLDATA", [](expr::Args& a) {
    return Value(vxmldata(a[0].is_date() ? a[0].date() : Date{}));
});
const expr::Registrar reg_fimp_pl("FIMP_PL", [](expr::Args& a) {
    return Value(fimp_pl(a[0].is_char() ? std::optional<std::string>(a[0].str()) : std::nullopt));
});
const expr::Registrar reg_fimp_pl_zn("FIMP_PL_ZN", [](expr::Args& a) {
    return Value(fimp_pl_zn(text_of(a[0])));
});

}  // namespace

}  // namespace exchange
