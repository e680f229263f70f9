// The suite-XML tree helpers on the toolkit's XML tree engine (see tree_helpers.h).
#include "exchange/vxml/tree_helpers.h"

#include <cstdio>

#include "documents/version_compare.h"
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
// Held for the life of the process and shared by writing and reading. "BRAK" matches none of the
// four names fimp_pl_zn knows, so until fimp_pl sets a standard, texts are written with plain
// letters and read back untranslated.
std::string& file_standard() {
    static std::string s = "BRAK";
    return s;
}
double& run_number() {
    static double n = 0;
    return n;
}
}  // namespace

// The old standard is copied before the overwrite, because file_standard() hands out a reference.
// A caller can therefore set a standard, do its work and pass the returned text back in to restore
// the previous one.
std::string fimp_pl(const std::optional<std::string>& standard) {
    std::string before = file_standard();
    if (standard) file_standard() = *standard;
    return before;
}

// The letters are matched by position with those of the data code page, so the plain fallback must
// keep the same order and the count of 18. It has Z twice in each case, so a text written with it
// can't be turned back.
std::string fimp_pl_zn(const std::string& s) {
    if (s == "MAZOVIA") return text::daj_pol(text::kMazovia);
    if (s == "LATIN2") return text::daj_pol(text::kLatin2);
    if (s == "CP1250") return text::daj_pol(text::kWin1250);
    if (s == "ISOLATIN") return text::daj_pol(text::kIso88592);
    return "ACELNOSZZacelnoszz";
}

// The order matters: the node has to exist before it can be entered. On success the new node is
// current, and the caller has to leave it with va_parentnode before adding a sibling.
bool va_addnode(const std::string& nazwa, std::string& opisbledu) {
    const bool zwrot = tk::ie_addnode(nazwa) && tk::ie_childnode();
    if (!zwrot) opisbledu = "We`zel`: " + left(nazwa, 10) + " bl`a`d zapisu";
    return zwrot;
}

bool va_parentnode(std::string& opisbledu) {
    const bool zwrot = tk::ie_parentnode();
    if (!zwrot) opisbledu = "Bl`a`d przejs`cia do we`zl`a nadrze`dnego";
    return zwrot;
}

bool va_addelem(const std::string& nazwa, const Value& wartosc, const Value& dlugosc,
                std::string& opisbledu, const Value& lBezBlokow) {
    // Only a logical true writes straight into the current node; nil or a value of another type
    // gives the element its own node.
    const bool bez_blokow = lBezBlokow.is_log() && lBezBlokow.log();
    bool zwrot = true;
    if (!bez_blokow) zwrot = va_addnode(nazwa, opisbledu);
    if (zwrot) {
        Value value = wartosc;
        Value length = dlugosc;
        // Only texts are translated, cut and escaped; other values go to the engine with the
        // length as given.
        if (value.is_char()) {
            const std::string from = text::daj_pol(text::data_codepage());
            const std::string to = fimp_pl_zn(fimp_pl());
            std::string t = value.str();
            if (por_str(memvar::text("vxml_werja"), "33.02", ">=")) {
                // A positive length is cut to a whole number, zero or a negative one empties the
                // text, and a length that is not a number keeps all of it.
                size_t len = length.is_num() && length.num() > 0 ? static_cast<size_t>(length.num())
                                                                 : (length.is_num() ? 0 : t.size());
                // The end of the text is kept: "ABCDE" with length 3 gives "CDE". The cut comes
                // before the escaping, so an escape sequence is not split.
                if (t.size() > len) t = t.substr(t.size() - len);
                t = text::xmlznspec(text::_rt(t, from, to));
                // Escaping can lengthen the text: "A&B" with length 3 becomes "A&amp;B", so the
                // length passed on rises to 7 and the element has room for it.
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
    // The step up undoes the entry made by va_addnode. After a failed write it is skipped, so the
    // element's error text stays and the new node remains current.
    if (!bez_blokow && zwrot) zwrot = va_parentnode(opisbledu);
    return zwrot;
}

// Works like fimp_pl: without an argument it just reads the number, while 0 is a number like any
// other and replaces it.
double fimp_przeb(std::optional<double> przebieg) {
    const double before = run_number();
    if (przebieg) run_number() = *przebieg;
    return before;
}

// An item of that name that holds a value counts as not found. With lWymagane false a miss returns
// false and leaves opisbledu as it was.
bool va_seek_node(const std::string& nazwa, std::string& opisbledu, bool lWymagane) {
    const bool found = tk::ie_seek(nazwa) && tk::ie_node();
    if (!found && lWymagane) opisbledu = "brak wezla: " + nazwa;
    return found;
}

bool va_seek_pole(const std::string& nazwa, std::string& opisbledu) {
    const bool found = tk::ie_seek(nazwa) && !tk::ie_node();
    if (!found) opisbledu = "brak pola: " + nazwa;
    return found;
}

bool va_childnode(const std::optional<std::string>& nazwa, std::string& opisbledu, bool lWymagany) {
    bool result = true;
    if (nazwa) result = va_seek_node(*nazwa, opisbledu, lWymagany);
    // The assignment inside the condition is meant: the text is written only when the entry itself
    // fails, so a message from va_seek_node is not overwritten.
    if (result && !(result = tk::ie_childnode()))
        opisbledu = "bl`a`d wejs`cia do we`zl`a: " + (nazwa ? *nazwa : std::string("biex`a`cego"));
    return result;
}

namespace {
// A text read from the file: the file's Polish letters made the program's.
Value program_letters(Value v) {
    // The names are checked because fimp_pl_zn answers plain letters for any other standard.
    // Translating from those would turn each ordinary "A" into a Polish letter.
    const std::string st = fimp_pl();
    if (v.is_char() && (st == "MAZOVIA" || st == "LATIN2" || st == "CP1250" || st == "ISOLATIN"))
        v = Value(text::_rt(v.str(), fimp_pl_zn(st), text::daj_pol(text::data_codepage())));
    return v;
}
}  // namespace

bool va_value(const Value& nazwa, Value& wartpola, std::string& opisbledu, const Value& wymagana,
              const Value& wart_dom) {
    bool result = true;
    Value value;
    if (!nazwa.is_char()) {
        opisbledu = "Blad okreslenia nazwy pola";
        result = false;
    }
    const std::string name = nazwa.is_char() ? nazwa.str() : std::string();
    const bool required = wymagana.is_log() && wymagana.log();
    auto read = [&] {
        value = tk::ie_value();
        if (value.is_nil()) {
            opisbledu = "bl`a`d odczytu wartos`ci z pola: " + name;
            result = false;
        } else {
            // The engine gave the text unescaped already: unescaping it again would turn a
            // text's own "&amp;" into "&".
            value = program_letters(value);
        }
    };
    // A required value is looked for directly in the current node, with no node entered or left.
    if (result && required) {
        result = va_seek_pole(name, opisbledu);
        if (result) read();
    } else if (result) {
        // This mirrors what va_addelem writes by default: a node holding an element of the same
        // name. The search is optional, so a missing node sets no error text.
        if (va_seek_node(name, opisbledu, false)) {
            result = tk::ie_childnode();
            if (!result) opisbledu = "bl`a`d wejs`cia do we`zl`a: " + name;
            if (result) result = va_seek_pole(name, opisbledu);
            if (result) read();
            // Leaving the node puts the reader back where it started, ready for the next field.
            if (result) result = va_parentnode(opisbledu);
        } else if (wart_dom.is_char() || wart_dom.is_num() || wart_dom.is_date() ||
                   wart_dom.is_log()) {
            // The default stands in just for a missing node; a node found without its value is a
            // failure. With no usable default the result is nil and still true.
            value = wart_dom;
        }
    }
    // On failure the caller's variable becomes nil, even if a value was read before a later step
    // failed.
    wartpola = result ? value : Value();
    return result;
}

std::string va_name() {
    return alltrim(tk::ie_name());
}

// dtos gives YYYYMMDD, so 20240307 is put together as "07.03.2024".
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
    // The step works on a copy that starts with the caller's text; at must be the position of the
    // error text in that function's argument list.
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
const expr::Registrar reg_va_seek_node("VA_SEEK_NODE", [](expr::Args& a) {
    return with_error(a, 1, [](expr::Args& x, std::string& e) {
        // Required unless a logical false is passed, which agrees with the default in the C++
        // declaration.
        return va_seek_node(text_of(x[0]), e, !(x[2].is_log() && !x[2].log()));
    });
});
const expr::Registrar reg_va_seek_pole("VA_SEEK_POLE", [](expr::Args& a) {
    return with_error(a, 1,
                      [](expr::Args& x, std::string& e) { return va_seek_pole(text_of(x[0]), e); });
});
const expr::Registrar reg_va_childnode("VA_CHILDNODE", [](expr::Args& a) {
    return with_error(a, 1, [](expr::Args& x, std::string& e) {
        return va_childnode(x[0].is_char() ? std::optional<std::string>(x[0].str()) : std::nullopt,
                            e, !(x[2].is_log() && !x[2].log()));
    });
});
const expr::Registrar reg_va_value("VA_VALUE", [](expr::Args& a) {
    return with_error(a, 2, [](expr::Args& x, std::string& e) {
        Value v;
        const bool ok = va_value(x[0], v, e, x[3], x[4]);
        // Stored whether or not the read succeeded, unlike the error text, so a failed VA_VALUE
        // leaves nil in the variable.
        x[1] = v;
        return ok;
    });
});
const expr::Registrar reg_va_name("VA_NAME", [](expr::Args&) { return Value(va_name()); });
const expr::Registrar reg_fimp_przeb("FIMP_PRZEB", [](expr::Args& a) {
    return Value(fimp_przeb(a[0].is_num() ? std::optional<double>(a[0].num()) : std::nullopt));
});
const expr::Registrar reg_vxmldata("VXMLDATA", [](expr::Args& a) {
    // An argument that is not a date is taken as the empty date and gives "".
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
