// The records of the Varico tree and their value forms, the VAT and deduction structure of a
// document (its amounts by rate and its deduction categories), and the payment of a purchase.
#include <algorithm>

#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "exchange/varico/varico.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/xml_tree.h"
#include "tax/tax.h"

using namespace platform;

namespace exchange::varico {

using export_fields::area;
using export_fields::ft;

namespace {

constexpr const char* kWriteFailed = "Bl`a`d zapisu do bazy tymczasowej eksportu";

}  // namespace

// ---- Tree records ----------------------------------------------------------------------------

bool va_addnode(const std::string& nazwa, std::string& opis) {
    // Adding and stepping in are one act, so what is added next goes inside the new node. A caller
    // that gets true closes the node with va_parentnode, or later records would land one level too
    // deep.
    const bool ok = tk::ie_addnode(nazwa) && tk::ie_childnode();
    if (!ok) opis = kWriteFailed;
    return ok;
}

bool va_addelem(const std::string& nazwa, const Value& wartosc, int dlugosc, std::string& opis) {
    // The file's records have fixed fields: an amount too wide for its field would be written
    // as stars, so the document is refused, named, before anything is written.
    if (wartosc.is_num() && dlugosc > 0) {
        // A negative count of decimals is raised to 0 before it is used as a format.
        const int dec = std::max(0, static_cast<int>(wartosc.decimals()));
        // The width counts the point, the decimals and a minus sign. With 12 characters and 2
        // decimals 999999999.99 fits, while 1000000000.00 needs 13 and is refused. Texts, and
        // amounts given with no width, skip this test.
        if (str(wartosc.num(), dlugosc, dec).find('*') != std::string::npos) {
            // The amount is formatted again at 30 characters, so that the message shows its digits
            // and not the stars.
            opis = "Dokument " + alltrim(ft("NAGLOWEK", "dokument")) + " " +
                   alltrim(ft("NAGLOWEK", "nr_dowodu")) + ": kwota " + nazwa + " " +
                   alltrim(str(wartosc.num(), 30, dec)) + " nie mies`ci sie` w " +
                   std::to_string(dlugosc) + " znakach";
            return false;
        }
    }
    const bool ok = tk::ie_addelem(nazwa, wartosc, Value(static_cast<double>(dlugosc)));
    if (!ok) opis = kWriteFailed;
    return ok;
}

bool va_parentnode(std::string& opis) {
    const bool ok = tk::ie_parentnode();
    if (!ok) opis = "Bl`a`d przejs`cia do we`zl`a nadrze`dnego";
    return ok;
}

// Depth and item count together name a place in the tree that va_take_back can return to after a
// failed document.
TreeMark va_mark() {
    return {tk::ie_depth(), tk::ie_items()};
}

// A failure can leave the tree several levels down, so the walk first climbs to the marked depth
// and only then drops what was added there. One item is dropped, so a mark covers a single node
// begun after it. If nothing was added at that level, the tree stays as it was.
void va_take_back(const TreeMark& mark) {
    while (tk::ie_depth() > mark.depth && tk::ie_parentnode()) {
    }
    if (tk::ie_depth() == mark.depth && tk::ie_items() > mark.items) tk::ie_droplast();
}

// Counts the items one level below the top blocks. It moves the tree's current position, so it is
// not to be called while a document is being built.
size_t va_documents() {
    size_t n = 0;
    for (bool at = tk::ie_nodetop(); at; at = tk::ie_nextnode()) {
        // An item that is no node, or that cannot be entered, adds nothing to the count.
        if (!tk::ie_node() || !tk::ie_childnode()) continue;
        n += tk::ie_items();
        tk::ie_parentnode();  // the walk goes on after the block left
    }
    return n;
}

// ---- Value forms -----------------------------------------------------------------------------

std::string date_text(Date d) {
    // An empty date keeps the width of eight characters.
    if (d.empty()) return std::string(8, ' ');
    const std::string s = dtos(d);
    // The year-first text is turned to day, month, year: 20240315 becomes 15032024.
    return s.substr(6, 2) + s.substr(4, 2) + s.substr(0, 4);
}

// Symbol B is written as a word, other symbols as their percentage in four characters with a
// decimal comma: 23 gives "23,0" and 5 gives " 5,0", with a leading blank.
std::string rate_text(const std::string& symbol) {
    if (alltrim(symbol) == "B") return "ZWOL";
    return strtran(str(e_round(suite::getprocptu(Value(symbol)), 1), 4, 1), ".", ",");
}

std::string converted(const std::string& t) {
    const std::string v = alltrim(t);
    if (v.empty()) return v;
    return text::_rt(v, text::daj_pol(static_cast<int>(memvar::num("p_pol", 2))),
                     text::daj_pol(static_cast<int>(memvar::num("var_stpol", 1))));
}

// Empty parts bring no separator with them, so the text never opens with a comma or a blank. Town,
// street, house 5 and flat 7 give "Town, Street 5/ 7"; without a street the number follows the
// town. A postal code of "-" counts as none.
std::string address(const char* alias) {
    std::string a;
    const std::string kod = alltrim(ft(alias, "kod"));
    if (!kod.empty() && kod != "-") a = postal_code(kod);
    const std::string miasto = alltrim(ft(alias, "miasto")), ulica = alltrim(ft(alias, "ulica"));
    if (!miasto.empty()) a += (a.empty() ? "" : " ") + miasto;
    if (!ulica.empty()) a += (a.empty() ? "" : ", ") + ulica;
    std::string nr = alltrim(ft(alias, "nr_d"));
    const std::string m = alltrim(ft(alias, "nr_m"));
    if (!m.empty()) nr += (nr.empty() ? "" : "/ ") + m;
    if (!nr.empty()) a += (a.empty() ? "" : " ") + nr;
    return a;
}

std::string tax_number(const char* alias) {
    const std::string nip = ft(alias, "nip");
    std::string d = alltrim(suite::daj_nip(nip));
    // The second form of the call is a fallback, used only when the first gives a blank number.
    if (d.empty()) d = alltrim(suite::daj_nip(nip, true));
    return d;
}

// ---- Kinds -----------------------------------------------------------------------------------

bool kind_is_return() {
    return ft("DOKUMENT", "magazyn") == "4";
}
bool kind_is_sales_correction() {
    const std::string r = alltrim(ft("DOKUMENT", "rodz_ewid"));
    // The register kind is looked up as a piece of a list. A blank kind is ruled out first, and
    // the VAT flag must be set as well.
    return !r.empty() && contains(r, kVatRegisterKinds) && ft("DOKUMENT", "vat") == "1";
}
bool kind_is_purchase_correction() {
    const std::string r = alltrim(ft("DOKUMENT", "rodz_ewid"));
    // The bars keep neighbouring codes apart: without them "VI" would be found across ZV and IM.
    return !r.empty() && contains(r, "ZV|IM|WN|IU|DP") && ft("DOKUMENT", "vat") == "1";
}

// ---- VAT and deduction structure -------------------------------------------------------------

namespace {

// Deductions exist for purchases only, so var_strodl passes true; tax_var passes false and takes
// both directions.
bool kind_has_structure(bool purchase_only) {
    const std::string mag = alltrim(ft("DOKUMENT", "magazyn")),
                      kier = alltrim(ft("DOKUMENT", "oper_kier"));
    const bool mag_ok = !mag.empty() && contains(mag, "3|4|5");
    return mag_ok && (purchase_only ? kier == "z" : (kier == "s" || kier == "z"));
}

std::string structure_code() {
    // The direction is settled first, so a sale never reaches the test for a return. On the
    // purchase side a return is treated as a correction.
    if (ft("DOKUMENT", "oper_kier") == "s") return kind_is_sales_correction() ? "sp_kor" : "sp";
    return kind_is_purchase_correction() || kind_is_return() ? "zk_kor" : "zk";
}

// One rate's node of a group: its rate text and the amount of the column.
bool rate_node(const char* node, const std::string& symbol, int column, int nTypDok,
               std::string& opis) {
    // Any failure from here on returns with the node still open; climbing out is left to whoever
    // holds a mark.
    if (!va_addnode(node, opis)) return false;
    if (alltrim(symbol) == "A") {
        opis = "Bl`e`dna stawka VAT";
        return false;
    }
    // Column 1 is net, 2 is VAT and 3 is gross. A rate without a sum counts as 0.
    double kwota = suite::getsetptu_get(Value(symbol), column).value_or(0);
    if (nTypDok == 1) kwota = -kwota;
    return va_addelem("Stawka", Value(rate_text(symbol)), 4, opis) &&
           va_addelem("Kwota", Value(kwota, 15, 2), 12, opis) && va_parentnode(opis);
}

// A group of rate nodes over the rates whose gross sum is not 0.
bool rate_group(const char* group, const char* node, int column, int nTypDok, std::string& opis) {
    // The group node is opened by the first rate that has something to show, so a document without
    // such rates gets no empty group.
    bool opened = false;
    for (int pos = 1; pos <= suite::lstawek(); ++pos) {
        const std::string s = suite::getsymbptu(pos);
        // The test reads the gross column whichever column is written, so the net or gross group
        // and the VAT group list the same rates, even where the VAT is 0.
        if (suite::getsetptu_get(Value(s), 3).value_or(0) == 0) continue;
        if (!opened && !va_addnode(group, opis)) return false;
        opened = true;
        if (!rate_node(node, s, column, nTypDok, opis)) return false;
    }
    return !opened || va_parentnode(opis);
}

}  // namespace

bool tax_var(std::string& opis, int nTypDok, const Value& lNETTO) {
    if (!kind_has_structure(false)) {
        opis = "Struktura stawkowa nie liczona dla dokumentu!";
        return false;
    }
    // A sale in a foreign currency converted at the save takes each rate's sums from its stored
    // lines, as the other exports do: the file carries no currency, its amounts are the złoty ones.
    tax::vat::Structure s;
    // The structure is built before any sum is read: the amounts below are fetched through
    // getsetptu_get, not from s.
    export_structure(structure_code(), Value(memvar::text("p_zkld")),
                     ft("NAGLOWEK", "odnosnik") + "N", s, memvar::value("sp_stawki"));
    const bool gross_sale = db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false) &&
                            ft("DOKUMENT", "oper_kier") == "s";
    // A logical lNETTO decides by itself. Otherwise only a sale priced from gross gets the gross
    // column; a purchase with the same flag still gets net.
    const int column = lNETTO.is_log() ? (lNETTO.log() ? 1 : 3) : (gross_sale ? 3 : 1);
    bool any = false;
    for (int pos = 1; pos <= suite::lstawek() && !any; ++pos)
        any = suite::getsetptu_get(Value(suite::getsymbptu(pos)), 3).value_or(0) != 0;
    // With no gross sum at any rate the call succeeds and writes nothing.
    if (!any) return true;
    // Only the sign is what the document type gives the rate nodes.
    if (nTypDok == 1) nTypDok = header_sign_multiplier() < 0 ? 1 : 0;
    return rate_group("GrKwNETBRU", "KwNETBRU", column, nTypDok, opis) &&
           rate_group("GrKwVAT", "KwVAT", 2, nTypDok, opis);
}

bool var_strodl(std::string& opis, int nTypDok) {
    if (!kind_has_structure(true)) {
        opis = "Struktura odliczen` nie liczona dla dokumentu!";
        return false;
    }
    tax::vat::Deduction d;
    // A purchase correction or a return is counted as zk_kor, any other purchase as zk.
    tax::vat::strodliczen(structure_code() == "zk_kor" ? "zk_kor" : "zk", memvar::text("p_zkld"),
                          ft("NAGLOWEK", "odnosnik"), d, memvar::value("sp_cfk"));
    // A return's elements take the header's sign, as its rate sums do.
    const double all = d.netto_bezp + d.netto_rozl + d.netto_nptr + d.netto_npa + d.netto_nps +
                       d.vat_bezp + d.vat_rozl + d.vat_nptr + d.vat_npa + d.vat_nps + d.netto_zwol;
    // The sign is judged on the total of all categories and applied to each of them alike; other
    // document types keep their amounts unchanged.
    const double sign = nTypDok == 1 ? header_sign_multiplier(all) : 1;
    // Three categories share one element: nets of 100, 50 and 0 make a ZSSN of 150.00, and V3
    // joins their VAT in the same way.
    const std::pair<const char*, double> el[] = {
        {"ZSSO", d.netto_bezp},
        {"ZSSOiN", d.netto_rozl},
        {"ZSSN", d.netto_nptr + d.netto_npa + d.netto_nps},
        {"V1", d.vat_bezp},
        {"V2", d.vat_rozl},
        {"V3", d.vat_nptr + d.vat_npa + d.vat_nps},
        {"ZZ", d.netto_zwol},
    };
    // Elements go out in the order of the table. A failure stops the loop but leaves those already
    // added in the tree.
    for (const auto& [name, v] : el)
        if (!va_addelem(name, Value(sign * v, 15, 2), 12, opis)) return false;
    return true;
}

bool var_lin_3(std::string& opis, int nTypDok) {
    return va_addnode("Wiersz3", opis) && tax_var(opis, nTypDok) && va_parentnode(opis);
}

// ---- Payment of a purchase -------------------------------------------------------------------

bool daj_plat_z(double& kw_plat, Date& d_plat, std::string& nr_plat) {
    // The outputs are cleared first because the function returns true in every case: a caller
    // learns that no payment was found from the zero amount and the empty date and number.
    kw_plat = 0;
    d_plat = Date{};
    nr_plat.clear();
    Value saved;
    // The state of both areas is saved before the seeks move them, and is put back whether or not
    // KASA_OBR could be opened.
    db::zap_obszar(saved, "ROZRACH", 10);
    db::zap_obszar(saved, "PLATNOSC", 8);
    const bool opened = db::_open_set("KASA_OBR", "S");
    if (opened) {
        Value saved_kasa;
        db::zap_obszar(saved_kasa, "KASA_OBR", 8);
        const std::string key =
            memvar::text("p_przds") + memvar::text("p_zkld") + ft("NAGLOWEK", "odnosnik");
        db::WorkArea& r = area("ROZRACH");
        db::WorkArea& p = area("PLATNOSC");
        db::WorkArea& k = area("KASA_OBR");
        if (r.seek(Value(key)) && p.seek(Value(key))) {
            const Value dd = db::field_value(r, "data_dok");
            // The cash key is built from the settlement record found above. A missing date is
            // replaced by eight blanks, so the parts after it keep their places in the key.
            const std::string kkey = memvar::text("p_przds") + memvar::text("p_zkld") +
                                     ft("NAGLOWEK", "kontrahent") +
                                     (dd.is_date() ? dtos(dd.date()) : std::string(8, ' ')) +
                                     db::field_text(r, "dokument") + db::field_text(r, "nr_dowodu");
            // Outputs are filled only when all three records are found; a payment without its cash
            // document is reported as none.
            if (k.seek(Value(kkey))) {
                kw_plat = db::field_num(p, "kwota");
                const Value dz = db::field_value(p, "data_zapl");
                d_plat = dz.is_date() ? dz.date() : Date{};
                nr_plat = db::field_text(k, "nr_dowodu");
            }
        }
        // The area's state is restored while its table is still open, and only then is the table
        // closed.
        db::odtw_obszar(saved_kasa);
        db::_close_set("KASA_OBR");
    }
    db::odtw_obszar(saved);
    return true;
}

}  // namespace exchange::varico
