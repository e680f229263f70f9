// Mirror documents: a purchase whose supplier document kind belongs to the first register of a
// paired VAT register ("WN"-"WT", "IU"-"IS", "DP"-"DN") gets a document of a kind in the paired
// register beside it. The routines here find the mirror kind, the mirror of a stored document
// and a document's kind or number by its reference; every table they touch is left as found.
#include <string>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/dict/dict.h"
#include "platform/toolkit/messages.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace save_detail;

namespace {

// The register paired with reg: forward, and backward when asked; "" for any other.
std::string paired(const std::string& reg, bool backward) {
    // The left register of a row is the forward one: "WN" always gives "WT", but "WT" gives "WN"
    // only when backward is true and "" otherwise.
    static const char* kPairs[][2] = {{"WN", "WT"}, {"IU", "IS"}, {"DP", "DN"}};
    for (const auto& p : kPairs) {
        if (reg == p[0]) return p[1];
        if (backward && reg == p[1]) return p[0];
    }
    return "";
}

// Opens each key sought in this file, and daj_lustrz filters on the same two values, so a lookup
// stays within one przeds and zaklad.
std::string branch() {
    return T("p_przds") + T("p_zkld");
}

// A header field of the document with the reference ("" when there is none).
std::string header_field(const std::string& odn, const char* field) {
    db::WorkArea* nag = db::areas().find("naglowek");
    // A blank reference is turned away here, as its key would hold nothing beyond the branch but
    // blanks.
    if (!nag || platform::alltrim(odn).empty()) return "";
    db::KeepArea keep(nag, db::KeepArea::kAll);
    nag->set_order(3);
    // The field is read while nag still stands on the found record; keep puts the table back only
    // after the returned string is built.
    return nag->seek(Value(branch() + odn)) ? db::field_text(*nag, field) : std::string();
}

void missing_kind(const std::string& kind) {
    platform::tk::kom3(Value("Brak dokumentu: \"" + kind + "\" w bazie dokumento`w!"), 0, 0, 3);
}

}  // namespace

std::string daj_dok_odn(const std::string& cOdn) {
    return header_field(cOdn, "dokument");
}

// Seeks once itself instead of calling header_field for each part, so kind, number and date come
// from the same record.
std::string dane_dok(const std::string& cOdn) {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag || platform::alltrim(cOdn).empty()) return "";
    db::KeepArea keep(nag, db::KeepArea::kAll);
    nag->set_order(3);
    if (!nag->seek(Value(branch() + cOdn))) return "";
    // A value that is not a date is replaced by an empty Date, so the text keeps its three parts.
    const Value data = db::field_value(*nag, "data_dok");
    return platform::alltrim(db::field_text(*nag, "dokument")) + ", " +
           platform::alltrim(db::field_text(*nag, "nr_dowodu")) + ", " +
           platform::dtoc(data.is_date() ? data.date() : platform::Date{});
}

std::string nr_lustrz(const std::string& cOdn) {
    return header_field(cOdn, "nr_dowodu");
}

// The answer is both returned and left in cDokLustrz, except when cDokPierw is unknown: then "" is
// returned and cDokLustrz stays as passed in.
std::string daj_lustrz(const std::string& cDokPierw, std::string& cDokLustrz) {
    mv::PrivateScope scope;
    // The filter below is text that names cEwidLustrz, so the register has to be in a memory
    // variable; a C++ local would be out of its reach.
    scope.declare("cEwidLustrz", Value(""));
    db::WorkArea& baza = area("baza_dok");
    db::KeepArea keep(&baza, db::KeepArea::kAll);
    select(baza);
    baza.set_order(1);
    if (!baza.seek(Value(branch() + cDokPierw))) {
        platform::tk::kom3(Value::array({Value("Brak dokumentu o symbolu: \"" + cDokPierw + "\""),
                                         Value("w bazie dokumento`w!")}),
                           0, 0, 3);
        return "";
    }
    set("cEwidLustrz", Value(paired(db::field_text(baza, "rodz_ewid"), true)));
    // Kept so that the table's own filter can be set again once the mirror kinds have been looked
    // through.
    const std::string old_filter = baza.filter_text();
    baza.set_filter("przeds == p_przds .and. zaklad == p_zkld .and. rodz_ewid == cEwidLustrz");
    baza.go_top();
    if (!baza.eof()) {
        // Read before the skip, which only tests for a second match. A single match is taken at
        // once; with two or more, daj_dokum decides, called while the filter is still on.
        const std::string first = db::field_text(baza, "dokument");
        baza.skip();
        cDokLustrz = baza.eof() ? first : platform::suite::daj_dokum(-1, -1, cDokLustrz);
    } else {
        platform::tk::kom3(
            Value::array({Value("Brak dokumento`w lustrzanych do dokumentu o podanej ewidencji!"),
                          Value("Dokument lustrzany nie be`dzie utworzony.")}),
            0, 0, 3);
        cDokLustrz = "";
    }
    baza.set_filter(old_filter);
    return cDokLustrz;
}

namespace {

// ODNLUSTRZ of the document with the reference (nil: the one NAGLOWEK stands on).
std::string mirror_of(const Value& cOdn) {
    std::string result;
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& dok = area("dokument");
    // Both tables are moved by the seeks below, and with a nil reference the caller's own place in
    // NAGLOWEK is the input, so both are put back on every return.
    db::KeepArea keep_nag(&nag, db::KeepArea::kAll);
    db::KeepArea keep_dok(&dok, db::KeepArea::kAll);
    nag.set_order(3);
    dok.set_order(1);
    if (cOdn.is_char() && !nag.seek(Value(branch() + cOdn.str()))) {
        platform::tk::kom3(Value("Brak dokuemntu bazowego przy szukaniu dokumentu lustrzanego!"), 0,
                           0, 3);
        return "";
    }
    if (nag.eof()) return "";
    const std::string odn = db::field_text(nag, "odnosnik");
    if (L("p_vat") && L("_wrk_vat"))
        if (db::WorkArea* vat = db::areas().find("vat")) {
            db::KeepArea keep_vat(vat, db::KeepArea::kAll);
            vat->set_order(1);
            // A blank odnwewn leaves result empty, which lets the search through opis below have
            // its turn.
            if (vat->seek(Value(branch() + odn)) &&
                !platform::alltrim(db::field_text(*vat, "odnwewn")).empty())
                result = db::field_text(*vat, "odnwewn");
        }
    const std::string opis = db::field_text(nag, "opis");
    if (result.empty() && db::field_num(nag, "wtorny") == 2 && !platform::alltrim(opis).empty()) {
        // Taken before the seek in order 4 moves nag off this document.
        const std::string kind = db::field_text(nag, "dok_obcego");
        if (!dok.seek(Value(branch() + kind))) {
            missing_kind(kind);
            return "";
        }
        const std::string reg = db::field_text(dok, "rodz_ewid");
        // Padding to 40 keeps every substr below in range, however short opis is.
        const std::string o = platform::padr(opis, 40);
        nag.set_order(4);
        // The key is cut from fixed columns of opis: 3 characters of kind, 25 of number widened to
        // 50, then the date turned round. With "15.03.2024" in columns 30 to 39 it ends in
        // "20240315". The record found must also have wtorny 1.
        if (!nag.seek(Value(branch() + o.substr(0, 3) + platform::padr(o.substr(4, 25), 50) +
                            o.substr(36, 4) + o.substr(33, 2) + o.substr(30, 2))) ||
            db::field_num(nag, "wtorny") != 1)
            return "";
        const std::string found_kind = db::field_text(nag, "dokument");
        if (!dok.seek(Value(branch() + found_kind))) {
            missing_kind(found_kind);
            return "";
        }
        const std::string found_reg = db::field_text(dok, "rodz_ewid");
        // Only the forward pairing counts: "WN" in reg needs "WT" in found_reg, while "WT" in reg
        // has no pair here and leaves the result empty.
        if (!paired(reg, false).empty() && paired(reg, false) == found_reg)
            result = db::field_text(nag, "odnosnik");
    }
    return result;
}

}  // namespace

// NAGLOWEK must already stand on the document; at its end the answer is "" without a message,
// whereas the overload below reports a reference it cannot find.
std::string odnlustrz() {
    return mirror_of(Value());
}
std::string odnlustrz(const std::string& cOdn) {
    return mirror_of(Value(cOdn));
}

}  // namespace warehouse
