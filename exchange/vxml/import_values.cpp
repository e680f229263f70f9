// FI_CZYTBLOK, FI_WARTOSC and FI_ST_VAT over the reading helpers of the suite-XML tree. The
// reading position is the tree engine's: a reader that succeeds returns to the level it started
// on; one that fails may leave it lower, and its caller then gives up the document.
#include "exchange/vxml/import_values.h"

#include <array>
#include <cmath>

#include "exchange/vxml/import_warehouse_state.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/xml_tree.h"

namespace exchange {

using platform::Value;

bool read_value(const std::string& name, Value& v, std::string& opisbledu, bool required,
                const Value& dflt) {
    return va_value(Value(name), v, opisbledu, Value(required), dflt);
}

bool fi_czytblok(const std::string& cBlok, bool& okdok, ValueBlock& aWartosci,
                 std::string& opisbledu, bool lZamkWezel) {
    okdok = true;
    // When the node cannot be entered the loop below stops at its first test, and the block keeps
    // its defaults.
    bool result = va_childnode(cBlok, opisbledu);
    for (BlockEntry& e : aWartosci) {
        if (!result || !okdok) break;
        if (e.mode <= 0) continue;
        // Read into a separate value so that a failed read does not spoil the entry. Entries
        // before it already hold what was read, so after a false the block may be partly filled.
        // As read values replace the defaults, a block used for another node has to be built anew.
        Value work;
        result = read_value(e.name, work, opisbledu, e.mode == 2, e.value);
        if (result) e.value = work;
    }
    // With lZamkWezel false the reader stays inside cBlok, and the caller has to climb back
    // itself.
    if (result && lZamkWezel) result = va_parentnode(opisbledu);
    return result;
}

bool fi_wartosc(std::string_view cPole, const ValueBlock& aWartosci, Value& Wartosc,
                std::string& opisbledu) {
    const std::string wanted = platform::upper_ascii(cPole);
    for (const BlockEntry& e : aWartosci)
        if (platform::upper_ascii(e.name) == wanted) {
            Wartosc = e.value;
            return true;
        }
    opisbledu = "Blednie okreslone pole w tablicy";
    Wartosc = Value();
    return false;
}

namespace {

struct RateSymbol {
    double procent;
    int rodzaj;
    char symbol;
};
// The percentage alone is no key: 0 stands in seven rows, told apart by the kind, so (0, 1) is 'E'
// and (0, 2) is 'B'. Each symbol occurs once, which lets vat_percent_of search by symbol alone.
constexpr std::array<RateSymbol, 17> kRateSymbols{{{22, 1, 'C'},
                                                   {12, 1, 'N'},
                                                   {7, 1, 'D'},
                                                   {5, 1, 'O'},
                                                   {4, 1, 'I'},
                                                   {3, 1, 'M'},
                                                   {2, 1, 'H'},
                                                   {0, 1, 'E'},
                                                   {6, 1, 'R'},
                                                   {23, 1, 'S'},
                                                   {8, 1, 'T'},
                                                   {0, 2, 'B'},
                                                   {0, 3, 'A'},
                                                   {0, 4, 'J'},
                                                   {0, 5, 'L'},
                                                   {0, 6, 'P'},
                                                   {0, 7, 'Q'}}};
constexpr std::array<const char*, 7> kKindNames{"STANDARD", "ZWOLNIONA", "NIEOKR",  "EKSPORT",
                                                "EKSP_TUR", "NIE_PODL",  "NIE_ROZL"};

}  // namespace

std::string vat_symbol_of(double procent, int rodzaj) {
    for (const RateSymbol& r : kRateSymbols)
        if (r.procent == procent && r.rodzaj == rodzaj) return std::string(1, r.symbol);
    return {};
}

double vat_percent_of(const std::string& symbol) {
    for (const RateSymbol& r : kRateSymbols)
        if (symbol.size() == 1 && symbol[0] == r.symbol) return r.procent;
    return -1;
}

std::string vat_kind_name(int rodzaj) {
    // Kinds count from 1 and the array from 0; the range test guards the index.
    return rodzaj >= 1 && rodzaj <= 7 ? kKindNames[rodzaj - 1] : "";
}

bool fi_st_vat(std::string& cStVAT, bool& okstawka, std::string& opisbledu) {
    okstawka = true;
    bool result = va_childnode(std::string("StawkaVAT"), opisbledu);
    Value procent, rodzaj;
    if (result) result = read_value("ProcentVAT", procent, opisbledu, true);
    // RodzajVAT is optional with 1 as its default, so a rate given by percentage only is looked up
    // as kind 1.
    if (result) result = read_value("RodzajVAT", rodzaj, opisbledu, false, Value(1));
    const double nRodzaj = num_of(rodzaj);
    if (!result) {
        // Checked before the casts to int below, which would quietly turn 1.5 into kind 1. A kind
        // that is not a number fails the comparison with its floor and is refused too.
        okstawka = false;
    } else if (nRodzaj < 1 || nRodzaj > 7 || nRodzaj != std::floor(nRodzaj)) {
        okstawka = false;
        opisbledu = "Niepoprawny rodzaj stawki VAT";
    }
    if (result && okstawka) {
        const double nProc = num_of(procent);
        const std::string symbol = vat_symbol_of(nProc, static_cast<int>(nRodzaj));
        if (symbol.empty()) {
            okstawka = false;
            // For 19 percent of kind 1 the text ends in "(19.00-STANDARD)".
            opisbledu = "Niepoprawna stawka VAT: (" +
                        platform::alltrim(platform::str(nProc, 5, 2)) + "-" +
                        vat_kind_name(static_cast<int>(nRodzaj)) + ")";
        } else {
            cStVAT = symbol;
        }
    }
    // Depends on result, not on okstawka: after a refused rate the reader still climbs out of
    // StawkaVAT, and the caller can go on from its own level.
    if (result) result = va_parentnode(opisbledu);
    return result;
}

bool first_line(bool& okdok, std::string& opisbledu) {
    if (platform::tk::ie_nodetop() && va_name() == "POZYCJA") return true;
    okdok = false;
    opisbledu = "Brak pozycji dokumentu";
    return false;
}

LineEntry enter_line(const char* not_a_line, bool& okdok, std::string& opisbledu) {
    LineEntry e;
    if (!platform::tk::ie_node() || va_name() != "POZYCJA") {
        okdok = false;
        opisbledu = not_a_line;
        return e;
    }
    e.line = true;
    e.entered = va_childnode(std::nullopt, opisbledu);
    if (!e.entered) okdok = false;
    // A line without a Towar leaves okdok as it was, unlike the two failures above, so the caller
    // has to look at towar itself. Nothing here climbs back: on success the reader is left inside
    // the line's Towar.
    e.towar = e.entered && va_childnode(std::string("Towar"), opisbledu);
    return e;
}

// Stricter than num_of, which always gives some number: here an infinite value, a nil, a date or a
// logical is refused.
bool number_of(const Value& v, double& out) {
    if (v.is_num()) {
        if (!std::isfinite(v.num())) return false;
        out = v.num();
        return true;
    }
    return v.is_char() && platform::parse_plain_decimal(platform::alltrim(v.str()), out);
}

bool fits_field(std::string_view alias, std::string_view field, double x) {
    platform::db::WorkArea& w = import_detail::area(alias);
    const int i = w.table().field_index(field);
    // An unknown field counts as not fitting, because the put could not be made; value_fits
    // answers the opposite for it.
    if (i < 0) return false;
    const platform::db::Field& f = w.table().fields()[static_cast<size_t>(i)];
    if (!std::isfinite(x)) return false;
    // The number is encoded on trial into a scratch buffer of the field's length, so the record is
    // not touched. The encoder's exception is the answer "does not fit" and goes no further.
    std::string raw(static_cast<size_t>(f.length), ' ');
    try {
        platform::db::encode_number_field(f, x, raw.data());
    } catch (const platform::RuntimeError&) {
        return false;
    }
    return true;
}

bool value_fits(std::string_view alias, std::string_view field, std::string_view element,
                const Value& v, std::string& opisbledu) {
    platform::db::WorkArea& w = import_detail::area(alias);
    const int i = w.table().field_index(field);
    if (i < 0) return true;
    const platform::db::Field& f = w.table().fields()[static_cast<size_t>(i)];
    const std::string name = platform::lower_ascii(std::string(field));
    if (f.type == 'C' && v.is_char()) {
        // Measured without the outer blanks for the message: 25 characters for a field of 20 are
        // reported as "(25 > 20)".
        const size_t n = platform::alltrim(v.str()).size();
        if (platform::db::text_fits(w, field, v.str())) return true;
        opisbledu = "Wartosc elementu " + std::string(element) + " dluzsza niz pole " + name +
                    " (" + std::to_string(n) + " > " + std::to_string(f.length) + ")";
        return false;
    }
    if (f.type == 'N' && v.is_num()) {
        if (platform::db::number_fits(w, field, v.num())) return true;
        opisbledu = "Wartosc elementu " + std::string(element) + " nie miesci sie w polu " + name +
                    ": " + platform::db::said_number(v.num());
        return false;
    }
    return true;
}

Value kept_cut(std::string_view alias, std::string_view field, const std::string& text) {
    platform::db::WorkArea& w = import_detail::area(alias);
    const int width = platform::db::field_width(w, field);
    // When no width is known the text is returned whole, as there is nothing to cut it to.
    if (width <= 0 || platform::db::text_fits(w, field, text)) return Value(text);
    const std::string trimmed = platform::alltrim(text);
    return Value(trimmed.substr(0, std::min(trimmed.size(), static_cast<size_t>(width))));
}

Value source_remarks() {
    return kept_cut("naglowek", "uwagi",
                    platform::alltrim(text_of(platform::memvar::value("cDokPierw"))));
}

// Gives 0 for a nil or a date, so a caller that must tell a missing number from a real zero has to
// test the value first or use number_of.
double num_of(const Value& v) {
    if (v.is_num()) return v.num();
    if (v.is_char()) return platform::val(platform::alltrim(v.str()));
    if (v.is_log()) return v.log() ? 1 : 0;
    return 0;
}

platform::Date date_of(const Value& v) {
    if (v.is_date()) return v.date();
    if (v.is_char()) return platform::ctod(platform::alltrim(v.str()));
    return {};
}

std::string kind_symbol_refusal(const std::string& symbol) {
    if (platform::alltrim(symbol).empty()) return "Brak symbolu dokumentu";
    // The length is that of the text as passed, blanks included: " FV " counts 4 and is refused,
    // so the caller must have dropped the closing blanks.
    if (symbol.size() > 3)
        return "Wartosc elementu SymbolDokumentu dluzsza niz pole dokument (" +
               std::to_string(symbol.size()) + " > 3)";
    return {};
}

std::string text_of(const Value& v) {
    if (v.is_char()) return v.str();
    // A number becomes text with five decimals, so 12 reads "12.00000". Dates, logicals and nil
    // fall through to an empty text.
    if (v.is_num()) return platform::alltrim(platform::str(v.num(), 20, 5));
    return {};
}

bool log_of(const Value& v) {
    if (v.is_log()) return v.log();
    if (v.is_num()) return v.num() != 0;
    if (v.is_char()) {
        const std::string t = platform::upper_ascii(platform::alltrim(v.str()));
        // Any text not listed, an empty one included, counts as false.
        return t == "T" || t == ".T." || t == "TAK" || t == "Y" || t == "TRUE" || t == "1";
    }
    return false;
}

bool line_taken(bool& taken, std::string& opisbledu) {
    taken = true;
    const Value zakl = import_detail::V("imp_zakl");
    if (!zakl.is_char()) return true;
    if (zakl.str().size() != 10) {
        opisbledu = "Blad definicji zakladow dla importu";
        return false;
    }
    Value v;
    // The default -1 marks a missing number, so a -1 written in the file is treated as missing
    // too.
    if (!read_value("NrZakladu", v, opisbledu, false, Value(-1))) return false;
    const double n = num_of(v);
    if (n == -1) {
        opisbledu = "Brak numeru zakladu dla towaru";
        return false;
    }
    // Every source branch the table maps to the current branch is taken, not only the first.
    const std::string branch = import_detail::T("p_zkld");
    // The range is tested before n is used as a position counted from 0, and an empty branch is
    // ruled out because it would match anywhere. With the table "1121111111" and current branch
    // "1", a line of branch 0 is taken and one of branch 2 is passed over; both return true.
    taken = n >= 0 && n < 10 && n == static_cast<int>(n) && !branch.empty() &&
            zakl.str().compare(static_cast<size_t>(n), branch.size(), branch) == 0;
    return true;
}

}  // namespace exchange
