// The price-list record of a device price-list entry in the input format of each register
// family's link program. The writers read the current FISKAL entry, the device (FISK_URZ) and
// its kind (FISK_SLO), move none of them, and write no file: the sending writes the lines.
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices {
namespace {

constexpr int kPriceListLog = 8500;
const std::string kCrLf = "\r\n";

// Read view of the current price-list entry. The work area is looked up once per object, so each
// writer creates its own. Without an open area, texts come back empty and numbers 0 instead of a
// null being followed.
struct Entry {
    db::WorkArea* f = db::areas().find("fiskal");
    std::string text(const char* name) const { return f ? db::field_text(*f, name) : ""; }
    std::string trimmed(const char* name) const { return alltrim(text(name)); }
    double num(const char* name) const { return f ? db::field_num(*f, name) : 0; }
    // Cuts the stored name to its first mnazwa characters. Writers that convert Polish letters do
    // so after this cut.
    std::string name(int mnazwa) const { return left(text("nazwa"), mnazwa); }
    bool deleted() const { return text("dopis") == "K"; }
};

// Kind code that rate() passes on to choose the VAT letter; empty when the kind area is not open.
std::string kind_code() {
    db::WorkArea* slo = db::areas().find("fisk_slo");
    return slo ? db::field_text(*slo, "kodslo") : "";
}

// One failed check: its message (waiting for a key) and its event.
void refuse(const std::string& message, const char* event, bool& ok) {
    tk::kom3(Value(message), 0, 0, 3);
    fs::raport(kPriceListLog, event);
    ok = false;
}

// Converts the name in place, so it must run before the name is put into a line. The flag datecs
// picks the converter.
void letters(std::string& name, bool datecs, bool& ok) {
    if (!(datecs ? dts_pl(name, true) : changelat(name)))
        refuse("Bl`a`d przy konwersji polskich znako`w !", "Konwersja na Latin - FAIL.", ok);
}

// Turns the entry's VAT symbol into the register's own mark for the current kind. On failure it
// returns an empty string and lowers ok, so callers must test ok before they use a line built with
// the result.
std::string rate(const Entry& e, bool& ok,
                 const char* message = "Bl`a`d przy konwersji stawki VAT !") {
    std::string r = e.text("vat_symbol");
    if (!fiscal::stawka_fis(kind_code(), r)) {
        refuse(message, "Konwersja VAT - FAIL.", ok);
        return "";
    }
    return alltrim(r);
}

// The price forms of the records.
std::string form8(double cena) {
    // The last 9 characters of the 13-wide text are kept: 1234.5 becomes "1234.50" with two
    // leading spaces. Anything longer would lose its front, hence fits_form8 in each writer that
    // uses this form.
    return cena_ps2(right(str(cena, 13, 2), 9));
}
// The 8-digit form holds a price of up to 999 999.99: a dearer entry is refused, never sent at
// a price that lost its leading digits.
void fits_form8(const Entry& e, bool& ok) {
    // Nine characters are six digits, the point and two decimals: "999999.99" passes, while
    // "1000000.00" has ten and is refused.
    if (alltrim(str(e.num("cena"), 13, 2)).size() > 9)
        refuse("Cena przekracza 999 999.99 !", "Cena poza zakresem - FAIL.", ok);
}
std::string form12(double cena) {
    return cena_ps2(str(cena, 13, 2));
}
std::string decimal(double cena) {
    return alltrim(str(cena, 13, 2));
}
std::string grosze(double cena) {
    // The price as a whole number of hundredths. Rounding comes before formatting because the
    // product may fall just short in floating point: 1.15 * 100 is slightly under 115, and
    // rounding gives "115".
    return alltrim(str(e_round(cena * 100, 0), 20, 0));
}

// A blank department is sent as "1", so the field is never empty.
std::string department(const Entry& e) {
    const std::string d = e.trimmed("dzial");
    return d.empty() ? "1" : d;
}

// Values enclosed in double quotes, separated by commas, the line closed.
std::string quoted_line(const std::vector<std::string>& v) {
    std::string r;
    // The separator goes before each value but the first. Empty values still give a pair of
    // quotes, so later fields keep their positions.
    for (size_t i = 0; i < v.size(); ++i) r += (i ? ",\"" : "\"") + v[i] + "\"";
    return r + kCrLf;
}

std::string kf_ps2(int mnazwa) {
    const Entry e;
    db::WorkArea* slo = db::areas().find("fisk_slo");
    // Padding to 12 lets the fixed slices below (1-2, 3-6, 7-8 and 9-12) be cut even when the
    // field is short or the area is missing.
    const std::string dod = padr(slo ? db::field_text(*slo, "dodatek") : "", 12);
    bool ok = true;
    // Both checks run whatever the first one finds, so one entry can raise two messages before the
    // line is dropped.
    const std::string r = rate(e, ok, "Bl`a`d przy konwersji stawki VAT");
    fits_form8(e, ok);
    const std::string dopis = e.text("dopis");
    // The operation code leads the line: D gives 1, K gives 2, Z gives 0. With any other mark the
    // line starts directly with the PLU.
    std::string line = dopis == "D" ? "1," : dopis == "K" ? "2," : dopis == "Z" ? "0," : "";
    const std::string dz = e.text("dzial");
    line += right(e.text("plu"), 13) + ",\"" + e.name(mnazwa) + "\"," +
            (alltrim(dz).empty() ? " 1" : dz) + "," + form8(e.num("cena")) + "," +
            substr(dod, 1, 2) + "," + (ok ? r + substr(dod, 3, 4) + "," : "") + substr(dod, 7, 2) +
            "," + substr(dod, 9, 4) + kCrLf;
    return ok ? line : "";
}

// The price range is the only check here: this record carries no VAT rate. The name is
// upper-cased, and a deleted entry gets an extra ",K1" before the closing semicolon.
std::string kf_ibm(int mnazwa) {
    const Entry e;
    bool ok = true;
    fits_form8(e, ok);
    if (!ok) return "";
    return "LOAD,@B,N1,R" + department(e) + ",C" + alltrim(right(e.text("plu"), 13)) +
           ",:" + text::_upper(e.name(mnazwa)) + ",B0,P" + alltrim(form8(e.num("cena"))) +
           (e.deleted() ? ",K1" : "") + ";" + kCrLf;
}

// The highest PLU a record of n digits holds.
double highest_of_digits(int n) {
    double h = 0;
    // Each pass appends a nine: for n = 3 the value goes 9, 99, 999.
    for (int i = 0; i < n; ++i) h = h * 10 + 9;
    return h;
}

// A PLU the register cannot hold is refused, never cut to another goods item's number.
void fits_plu(const Entry& e, double highest, bool& ok) {
    if (val(e.trimmed("plu")) > highest)
        refuse("Przekroczony zakres PLU !", "Przekroczony PLU", ok);
}

std::string kf_sys(int mnazwa) {
    const Entry e;
    bool ok = true;
    // This check must come with the 5-character cut below: 42 is sent as "00042", while 100000 is
    // refused rather than sent as "00000".
    fits_plu(e, highest_of_digits(5), ok);
    std::string name = e.name(mnazwa);
    letters(name, false, ok);
    const std::string r = rate(e, ok);
    fits_form8(e, ok);
    const std::string line = "$" + padl(right(e.trimmed("plu"), 5), 5, '0') + "\t" + name + "\t" +
                             r + "\t" + department(e) + "\t" +
                             alltrim(str(std::min(memvar::num("sp_ilosc"), 3.0), 3, 0)) + "\t" +
                             fiscal::dajjm600() + "\t" + (e.deleted() ? "1" : "0") + "\t" +
                             strzero(val(e.text("barcode")), 13) + "\t" + form8(e.num("cena")) +
                             "\t" + (e.text("grupa") == "o" ? "1" : "0") + kCrLf;
    return ok ? line : "";
}

std::string kf_shp(int mnazwa, double max_plu) {
    const Entry e;
    // The record's PLU width is the number of digits in max_plu: 99999 gives 5, so PLU 42 is
    // written as "PLU00042".
    const int n = static_cast<int>(alltrim(str(max_plu, 20, 0)).size());
    bool ok = true;
    fits_plu(e, highest_of_digits(n), ok);
    if (!ok) return "";
    std::string line = "PLU" + strzero(val(alltrim(right(e.text("plu"), n))), n) + "," +
                       department(e) + ",0,0,1,0,0,3,0,0," + decimal(e.num("cena")) + "," +
                       e.name(mnazwa);
    for (int i = 0; i < 5; ++i) line += ",0.00";
    return line + kCrLf;
}

std::string kf_dts(int mnazwa) {
    const Entry e;
    db::WorkArea* urz = db::areas().find("fisk_urz");
    // The separator depends on the device's sysop value: a semicolon from 2 up, otherwise a space,
    // also when no device area is open.
    const std::string sep = urz && db::field_num(*urz, "sysop") >= 2 ? ";" : " ";
    bool ok = true;
    std::string name = e.name(mnazwa);
    letters(name, true, ok);
    const std::string r = rate(e, ok);
    const std::string zero = space(11) + "0";
    const std::string line =
        "$" +
        padl(e.trimmed("plu"), std::max<int>(14, static_cast<int>(e.trimmed("plu").size())), '0') +
        sep + padr(name, 18) + sep + form12(e.num("cena")) + sep +
        (e.text("grupa") == "1" ? "1" : "0") + sep + r + sep + zero + sep + zero + kCrLf;
    return ok ? line : "";
}

std::string kf_psn(int mnazwa, double max_plu, bool new_posnet) {
    const Entry e;
    bool ok = true;
    const double pluopak = memvar::num("sp_pluopak");
    // The plain PLU limit applies only while no packaging numbering is set; with a non-zero
    // sp_pluopak this check is skipped.
    if (pluopak == 0 && val(e.trimmed("plu")) > max_plu)
        refuse("Przekroczony zakres PLU !", "Przekroczony PLU", ok);
    std::string name = e.name(mnazwa);
    letters(name, false, ok);
    std::string r;
    // The rate is looked up only if the earlier checks passed, so a refused entry does not raise a
    // VAT message as well.
    if (ok) r = rate(e, ok);
    if (!ok) return "";
    name = alltrim(name);
    const std::string code = e.trimmed("barcode"), price = grosze(e.num("cena"));
    const std::string op = e.deleted() ? "K" : "D";
    const bool whole_qty = memvar::num("sp_ilosc") == 0;
    if (new_posnet) {
        // A packaging item goes under the number its goods' packaging link names; a packaging
        // PLU not above the start of the packaging numbering has none, and the entry (or the
        // goods entry linked to such a packaging) is refused, the card named.
        const std::string base = alltrim(str(pluopak, 10, 0));
        const std::string plu =
            e.text("grupa") == "o" ? register_packaging_number(e.trimmed("plu")) : e.trimmed("plu");
        // An empty number is refused only when packaging numbering is in use. With sp_pluopak at 0
        // the empty text passes, and the same holds for the link below.
        if (plu.empty() && pluopak > 0) {
            refuse("Opakowanie " + alltrim(e.text("nazwa")) + ": PLU " + e.trimmed("plu") +
                       " nie jest wie`ksze od wartos`ci zerowej PLU dla opakowan` (" + base + ") !",
                   "Przekroczony PLU", ok);
            return "";
        }
        const std::string link = pos_pluopak(e.text("opakowanie"), e.num("mag_opak"));
        if (link.empty() && pluopak > 0) {
            refuse("Opakowanie " + e.trimmed("opakowanie") + " towaru " + alltrim(e.text("nazwa")) +
                       ": PLU nie jest wie`ksze od wartos`ci zerowej PLU dla opakowan` (" + base +
                       ") !",
                   "Przekroczony PLU", ok);
            return "";
        }
        // Its price kind is kept as "1" closed, any other value open.
        return quoted_line({plu, name, code, price, "", "", e.text("rodz_ceny") == "1" ? "1" : "0",
                            whole_qty ? "1" : "0", e.trimmed("dzial"), r, link, op});
    }
    // The older layout has 11 fields against 12 above: it has no packaging link, sends "0" where
    // the newer one sends the department, and pads the PLU to 14 digits.
    return quoted_line({padl(e.trimmed("plu"), 14, '0'), name, code, price, "", "",
                        e.text("grupa") == "1" ? "1" : "0",
                        e.trimmed("dzial") == "1" || whole_qty ? "1" : "0", "0", r, op});
}

std::string kf_nvs(int mnazwa, double max_plu) {
    const Entry e;
    bool ok = true;
    const double plu = val(e.trimmed("plu"));
    // The PLU must lie above 0 and not above max_plu, so an entry with a blank PLU is refused here
    // too.
    if (plu <= 0 || plu > max_plu) refuse("Przekroczony zakres PLU !", "Przekroczony PLU", ok);
    std::string name = e.name(mnazwa);
    letters(name, false, ok);
    std::string r;
    if (ok) r = rate(e, ok);
    if (!ok) return "";
    // Price kind "Z" is sent as "1" and every other value as "0". The two empty fields after it
    // hold their places before the rate.
    return quoted_line({padl(e.trimmed("plu"), 14, '0'), alltrim(name), e.trimmed("barcode"),
                        grosze(e.num("cena")), "", "", e.text("rodz_ceny") == "Z" ? "1" : "0", "",
                        "", r, e.deleted() ? "K" : "D"});
}

}  // namespace

// Builds one line for the register family of kod and gives it back both in linia_danych and as the
// result. Empty text means there is nothing to send: the entry was refused and its message already
// shown, the code has no family, or the family has no closing line.
std::string getline(std::string_view kod, std::string& linia_danych, int mnazwa, bool ostatnia,
                    double max_plu, const Value& new_posnet) {
    // Cleared first, so no text from a previous entry survives on a path that sets nothing.
    linia_danych.clear();
    // Anything but a logical true selects the older layout; only the posnet branch uses this.
    const bool newer = new_posnet.is_log() && new_posnet.as_log(false);
    const Family f = family_of(kod);
    // The closing call reads no entry. Only the entry family has a closing command, and it goes
    // without a line end.
    if (ostatnia) {
        if (f == Family::entry) linia_danych = "CLEA;";
        return linia_danych;
    }
    switch (f) {
        case Family::ps2000:
            linia_danych = kf_ps2(mnazwa);
            break;
        case Family::entry:
            linia_danych = kf_ibm(mnazwa);
            break;
        case Family::sys600:
            linia_danych = kf_sys(mnazwa);
            break;
        case Family::sharp:
            linia_danych = kf_shp(mnazwa, max_plu);
            break;
        case Family::datecs:
            linia_danych = kf_dts(mnazwa);
            break;
        case Family::posnet:
            linia_danych = kf_psn(mnazwa, max_plu, newer);
            break;
        case Family::novitus:
            linia_danych = kf_nvs(mnazwa, max_plu);
            break;
        case Family::none:
            break;
    }
    return linia_danych;
}

}  // namespace devices
