// The tree of one sales document in the EDI invoice XML of 2011 ("Document-Invoice"), in its
// versions 7.1 (format 6) and 7.49 (format 7): the refusals and the corrected document, the
// header with its order, reference and delivery, the parties, one "Line" per item record (for a
// correction with the values before it and the differences) and the summary with one
// "Tax-Summary-Line" per VAT rate. Everything goes into the toolkit's XML tree through the
// suite-XML node and element writers, which translate, escape and fit the texts.
//
// Every writer keeps one running result: each step runs only while it is true, and the first
// failure leaves its text in opisbledu; a failed document leaves a partial tree, which the caller
// does not export. Every table moved is put back (order and record) before its writer returns.
#include <array>
#include <optional>

#include "documents/documents.h"
#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "exchange/vxml/tree_helpers.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/suite/classification.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "tax/tax.h"

using namespace platform;

namespace exchange {

using export_fields::area;
using export_fields::branch;
using export_fields::fd;
using export_fields::fn;
using export_fields::ft;

namespace {

// The number of the document being corrected, taken from whatever record NAGLOWEK stands on and
// padded on the left to six characters, the width the order 3 seeks use after branch(). Fetch it
// before NAGLOWEK is moved: after the seek it would read the reference of the corrected document
// instead. An empty field gives blanks, so test it with alltrim, as xtaxsumary does.
std::string corrected_ref() {
    return padl(alltrim(ft("NAGLOWEK", "nr_obcego")), 6);
}

// Money goes out with two decimals; quantities, rates' codes and counters go through number(),
// where the caller gives the decimals.
Value amount(double v) {
    return Value(v, 15, 2);
}
Value number(double v, int dec) {
    return Value(v, 15, dec);
}

// The running result of one document and its writers' steps.
struct Tree {
    std::string& opis;
    bool ok = true;
    // The text is stored only while the result is still true, so a later failure can't replace the
    // first cause. It returns false in either case, which lets a writer end with "return
    // t.fail(...)".
    bool fail(const char* why) {
        if (ok) opis = why;
        ok = false;
        return false;
    }
    bool fail(const std::string& why) { return fail(why.c_str()); }
    void node(const char* name) {
        if (ok) ok = va_addnode(name, opis);
    }
    void up() {
        if (ok) ok = va_parentnode(opis);
    }
    // An element: a text with its length (nil: none), a number with none; direct or in a block.
    void elem(const char* name, const Value& v, const Value& len, bool direct) {
        // The step is skipped once the document has failed, so callers may write many elements in
        // a row and test the result at the end.
        if (ok) ok = va_addelem(name, v, len, opis, direct ? Value(true) : Value());
    }
    void text(const char* name, const std::string& v, int len, bool direct) {
        elem(name, Value(v), Value(len), direct);
    }
    // Passes the value's own size as its length, for values to which the caller sets no limit;
    // text() takes a fixed limit instead.
    void own(const char* name, const std::string& v, bool direct) {
        elem(name, Value(v), Value(static_cast<double>(v.size())), direct);
    }
    void num(const char* name, const Value& v, bool direct) { elem(name, v, Value(), direct); }
};

// The text for an empty number comes from the caller, because buyer, seller and delivery place
// each have their own. A blank inside the number is refused like a letter, so callers trim it
// first.
bool iln_ok(Tree& t, const std::string& iln, const char* empty) {
    if (iln.empty()) return t.fail(empty);
    for (char c : iln)
        if (c < '0' || c > '9') return t.fail("ILN mox`e zawierac` tylko cyfry!");
    return true;
}

// The number is first asked for in the plain way and, if that gives nothing, once more with the
// second argument true. Hyphens are dropped from the result. An empty result is not refused here;
// parties() does that.
std::string tax_id(const char* alias) {
    const std::string nip = ft(alias, "nip");
    std::string d = alltrim(suite::daj_nip(nip));
    if (d.empty()) d = alltrim(suite::daj_nip(nip, true));
    return strtran(d, "-", "");
}

// Gives for example "Polna 5/3" from street "Polna", house 5 and flat 3. The flat is used only
// together with a house number, so a flat alone is left out.
std::string street_and_number(const char* alias) {
    std::string s = alltrim(ft(alias, "ulica"));
    const std::string d = alltrim(ft(alias, "nr_d")), m = alltrim(ft(alias, "nr_m"));
    if (!d.empty()) {
        s += " " + d;
        if (!m.empty()) s += "/" + m;
    }
    return s;
}

// For columns that a table may lack: a missing one reads as empty text here, and as 0 in num_if,
// so the optional parts of the parties are just left out.
std::string field_if(const char* alias, const char* field) {
    db::WorkArea& w = area(alias);
    return db::has_field(w, field) ? db::field_text(w, field) : "";
}
double num_if(const char* alias, const char* field) {
    db::WorkArea& w = area(alias);
    return db::has_field(w, field) ? db::field_num(w, field) : 0;
}

// The court is added only after a register number, and its division only after a court. The two
// capitals follow whether or not there is a register number, each left out when it is 0. For a
// number 123 and a share capital of 50000 the text is "KRS: 123, Kapital` zakl`adowy: 50000.00".
std::string court_and_capital() {
    std::string s;
    const std::string krs = alltrim(field_if("ZAKLAD", "krs"));
    if (!krs.empty()) {
        s = "KRS: " + krs;
        const std::string sad = alltrim(field_if("ZAKLAD", "krssad"));
        if (!sad.empty()) {
            s += " " + sad;
            const std::string wydz = alltrim(field_if("ZAKLAD", "krswydz"));
            if (!wydz.empty()) s += " " + wydz;
        }
    }
    for (auto [field, label] : {std::pair{"kapitalzak", "Kapital` zakl`adowy: "},
                                std::pair{"kapitalwpl", "Kapital` wpl`acony: "}}) {
        const double v = num_if("ZAKLAD", field);
        if (v == 0) continue;
        // The separator depends on the text so far, so a capital that comes first doesn't begin
        // with a comma.
        if (!s.empty()) s += ", ";
        s += label + alltrim(str(v, 13, 2));
    }
    return s;
}

// The parties: the buyer from KONTRAHE, the seller from ZAKLAD.
void parties(Tree& t, bool lGenerator) {
    // Reads the current records of KONTRAHE and ZAKLAD without any seek. Whoever moves KONTRAHE
    // earlier, as the delivery part of xnagl does, has to put it back on the buyer first.
    t.node("Invoice-Parties");
    for (const bool buyer : {true, false}) {
        const char* alias = buyer ? "KONTRAHE" : "ZAKLAD";
        t.node(buyer ? "Buyer" : "Seller");
        const std::string iln = alltrim(ft(alias, "iln"));
        // The number is written only when iln_ok accepts it. For an empty or non-digit value the
        // failure is already set, and the remaining calls of this party do nothing.
        if (t.ok && iln_ok(t, iln, buyer ? "Brak ILN kupuja`cego !" : "Brak ILN sprzedaja`cego !"))
            t.own("ILN", iln, true);
        const std::string nip = tax_id(alias);
        if (t.ok && nip.empty())
            t.fail(buyer ? "Brak NIP kupuja`cego !" : "Brak NIP sprzedaja`cego !");
        t.own("TaxID", nip, true);
        if (t.ok) {
            // The account is looked up only while the document is still good. It is cut to 35
            // characters and trimmed again, since the cut may leave a blank at the end; with no
            // account the element is left out.
            const std::string konto =
                alltrim(left(alltrim(buyer ? ustal_konto("kontrahe", "kontrahenta", lGenerator)
                                           : ustal_konto("zaklad", "zakl`adu", lGenerator)),
                             35));
            if (!konto.empty()) t.own("AccountNumber", konto, false);
        }
        // The buyer's full name comes first, if the table has that column and it is filled;
        // otherwise the ordinary name is used. The seller goes by the ordinary name.
        std::string name = buyer ? alltrim(field_if(alias, "nazwapelna")) : "";
        if (name.empty()) name = alltrim(ft(alias, "nazwa"));
        if (!name.empty()) t.text("Name", name, 175, false);
        const std::string street = street_and_number(alias);
        // The format holds 35 characters: a longer address is refused, named, not cut.
        if (t.ok && street.size() > 35)
            t.fail(std::string(buyer ? "Adres kupuja`cego" : "Adres sprzedaja`cego") +
                   " dl`ux`szy nix` 35 znako`w: " + street);
        if (!street.empty()) t.text("StreetAndNumber", street, 35, false);
        const std::string city = alltrim(ft(alias, "miasto"));
        if (!city.empty()) t.text("CityName", city, 35, false);
        const std::string kod = alltrim(ft(alias, "kod"));
        if (!kod.empty()) t.text("PostalCode", postal_code(kod), 9, false);
        if (!buyer) {
            const std::string court = court_and_capital();
            if (!court.empty()) t.text("CourtAndCapitalInformation", court, 350, false);
        }
        t.up();
    }
    t.up();
}

// SPR_POZY(@lPozy, @opisbledu): whether the document's items come from more than one order.
bool spr_pozy(bool& lPozy, Tree& t) {
    db::WorkArea& p = area("POZYCJE");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const std::string odn = ft("NAGLOWEK", "odnosnik");
    // The key of order 1 is the branch, the document's reference and the item number in five
    // places, so str(1, 5) lands on the first item and skipping goes on from there.
    if (!p.seek(Value(branch() + odn + str(1, 5)))) {
        return t.fail("Dokument: " + alltrim(ft("NAGLOWEK", "dokument")) + " " +
                      alltrim(ft("NAGLOWEK", "nr_dowodu")) + " " +
                      dtoc(fd("NAGLOWEK", "data_dok")) + " - brak pozycji");
    }
    lPozy = false;
    const std::string first = db::field_text(p, "zamodn");
    for (; !p.eof() && db::field_text(p, "odnosnik") == odn &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
         p.skip(1))
        if (db::field_text(p, "zamodn") != first) {
            lPozy = true;
            break;
        }
    return true;
}

// DATA_DOSTAWY(): the delivery date: the document's, or the additional datum set as its source.
Date data_dostawy() {
    const std::string src = memvar::text("xml_ddost");
    if (src == "ddok") return fd("NAGLOWEK", "data_dok");
    const std::string t = alltrim(src);
    if (!t.empty() && t[0] == '#') {
        const std::string field = "F" + alltrim(t.substr(1));
        db::WorkArea& n = area("NAGLOWEK");
        if (db::has_field(n, field)) {
            const Value v = db::field_value(n, field);
            if (v.is_date()) return v.date();
        }
    }
    return Date{};
}

// This kind becomes nTypDok 1: its items hold the quantity and amounts taken off the corrected
// document, so the state after the correction has to be computed by subtraction.
bool is_correction_of_first_kind() {
    return ft("DOKUMENT", "magazyn") == "4";
}
// This kind becomes nTypDok 2: its items hold the state after the correction. nagl2xml1 tests the
// first kind before this one, so a document that meets both conditions counts as the first kind.
bool is_correction_of_second_kind() {
    const std::string rodz = alltrim(ft("DOKUMENT", "rodz_ewid"));
    return !rodz.empty() && contains(rodz, kVatRegisterKinds) && ft("DOKUMENT", "vat") == "1";
}

// XNAGL: the header and the parties.
void xnagl(Tree& t, bool lGenerator, int nTypDok, const std::string& KontrKor, bool& lPozy,
           int fmt) {
    // Required values are checked just before they are written, so that the refusal carries the
    // text given here; the element call after a refusal does nothing.
    t.node("Invoice-Header");
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
    if (t.ok && nr.empty()) t.fail("Bl`e`dny numer faktury!");
    t.text("InvoiceNumber", nr, 16, true);
    const Date dok = fd("NAGLOWEK", "data_dok");
    if (t.ok && dok.empty()) t.fail("Bl`e`dna data faktury !");
    t.text("InvoiceDate", iso_date(dok), 10, true);
    const Date sal = fd("NAGLOWEK", "data_wpl");
    // Version 7.49 demands the sales date, while 7.1 writes it only when the header has one.
    if (fmt == 7) {
        if (t.ok && sal.empty()) t.fail("Bl`e`dna data sprzedax`y !");
        t.text("SalesDate", iso_date(sal), 10, true);
    } else if (!sal.empty()) {
        t.text("SalesDate", iso_date(sal), 10, false);
    }
    const Date dpl = fd("NAGLOWEK", "data_dpl");
    if (!dpl.empty()) t.text("InvoiceDuplicateDate", iso_date(dpl), 10, false);
    // An empty currency means PLN. The letters are checked on the document's own currency, even
    // when the next element then names PLN because the amounts were converted.
    std::string waluta = upper_ascii(alltrim(ft("NAGLOWEK", "waluta")));
    if (waluta.empty()) waluta = "PLN";
    for (char c : waluta)
        if (t.ok && (c < 'A' || c > 'Z'))
            t.fail("Parametr: InvoiceCurrency mox`e zawierac` tylko znaki: \"A - Z\"!");
    t.text("InvoiceCurrency", zloty_converted() ? std::string("PLN") : waluta, 3, true);
    const Date plat = fd("NAGLOWEK", "data_plat");
    if (t.ok && plat.empty()) t.fail("Bl`e`dna data pl`atnos`ci !");
    t.text("InvoicePaymentDueDate", iso_date(plat), 10, true);
    // Days from the document's date to the payment date: from the 1st to the 15th of a month gives
    // 14. A payment date before the document counts as 0, and 0 is not written at all.
    const double days = plat.empty() || dok.empty() ? 0 : std::max(0.0, double(plat.jd - dok.jd));
    if (days != 0) t.num("InvoicePaymentTerms", number(days, 0), false);
    if (!dok.empty()) t.text("InvoicePPostDate", iso_date(dok), 10, false);
    // A correction gives 3 even when it also has a duplicate date; a duplicate of a plain document
    // gives 2, and the rest give 1.
    const int code = is_correction_of_first_kind() || is_correction_of_second_kind() ? 3
                     : !dpl.empty()                                                  ? 2
                                                                                     : 1;
    t.num("DocumentFunctionCode", number(code, 0), true);
    if (nTypDok > 0) {
        // A reason equal to one of the four offered texts gets the words "Korekta tytul`em: " in
        // front; a text typed by hand goes out as it is, and an empty one is left out.
        std::string reason = alltrim(ft("NAGLOWEK", "uwagi"));
        // The reasons the correction's editor offers, stored with their Polish letters.
        for (const char* r : {"Zwrotu od odbiorcy", "Rabatu/reklamacji", "Podwyx`szenia ceny",
                              "Zmiany stawki podatku VAT"})
            if (reason == text::_p(r)) reason = "Korekta tytul`em: " + reason;
        if (!reason.empty()) t.own("CorrectionReason", text::_p(reason), false);
    }
    const double zamow = memvar::num("xml_zamow", 3);
    // The order of these conditions matters: spr_pozy sets lPozy, which is read right after it.
    // One common order is written here in the header; with several, lPozy stays true and xpoz0
    // writes the order under every line. When the setting is 1 or less, spr_pozy is not called, so
    // no order is written in either place.
    if (t.ok && nTypDok == 0 && zamow > 1 && spr_pozy(lPozy, t) && !lPozy) {
        std::string numer, data;
        // With the setting 2 the order number comes from the header and the document's own date
        // stands for the order date. Otherwise POZYCJE is put on the first item and daj_zamow is
        // asked for both.
        if (zamow == 2) {
            numer = ft("NAGLOWEK", "nr_zamow");
            data = dtos(dok);
        } else {
            db::WorkArea& p = area("POZYCJE");
            db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
            p.set_order(1);
            p.seek(Value(branch() + ft("NAGLOWEK", "odnosnik") + str(1, 5)));
            numer = daj_zamow("numer");
            data = daj_zamow("data");
        }
        if (!alltrim(numer).empty() || !alltrim(data).empty()) {
            t.node("Order");
            t.text("BuyerOrderNumber", alltrim(numer), 16, true);
            // The date is expected as eight digits: "20110305" becomes "2011-03-05". A text of any
            // other length is passed on as empty.
            t.text("BuyerOrderDate",
                   data.size() == 8
                       ? data.substr(0, 4) + "-" + data.substr(4, 2) + "-" + data.substr(6, 2)
                       : "",
                   10, true);
            t.up();
        }
    }
    if (t.ok && nTypDok > 0) {
        // The values are copied out inside the inner block, so NAGLOWEK is back on the correction
        // itself before anything is written. If the corrected document is not found, the node is
        // left out here, though nagl2xml1 has refused such a correction before this point.
        std::optional<std::pair<std::string, Date>> ref;
        {
            db::WorkArea& n = area("NAGLOWEK");
            db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
            n.set_order(3);
            if (n.seek(Value(branch() + corrected_ref()))) {
                const Value d = db::field_value(n, "data_dok");
                ref.emplace(alltrim(db::field_text(n, "nr_dowodu")),
                            d.is_date() ? d.date() : Date{});
            }
        }
        if (ref) {
            t.node("Reference");
            t.text("InvoiceReferenceNumber", ref->first, 16, true);
            t.text("InvoiceReferenceDate", iso_date(ref->second), 10, true);
            t.up();
        }
    }
    t.node("Delivery");
    std::string iln;
    // For a plain document with this setting and a payer code other than zero, the delivery place
    // is the payer's ILN, sought in KONTRAHE. KontrKor stays empty for corrections, so they take
    // the ILN of the current KONTRAHE record, as does a document without a payer.
    if (t.ok && nTypDok == 0 && memvar::num("xml_odbior", 1) == 1 && !alltrim(KontrKor).empty() &&
        val(KontrKor) != 0) {
        db::WorkArea& k = area("KONTRAHE");
        // Puts KONTRAHE back on the buyer at the end of this block; without it parties() would
        // describe the payer as the buyer.
        db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
        k.set_order(1);
        if (k.seek(Value(memvar::text("p_przds") + KontrKor)))
            iln = alltrim(db::field_text(k, "iln"));
        else
            t.fail("Nie znaleziono pl`atnika w bazie kontrahento`w!");
    } else {
        iln = alltrim(ft("KONTRAHE", "iln"));
    }
    if (t.ok && iln_ok(t, iln, "Brak ILN odbiorcy!"))
        t.text("DeliveryLocationNumber", iln, 13, true);
    const std::string dd = iso_date(data_dostawy());
    if (t.ok && dd.empty()) t.fail("Bl`e`dna data dostawy!");
    t.text("DeliveryDate", dd, 10, true);
    if (t.ok && nr.empty()) t.fail("Bl`e`dny numer dostawy!");
    t.text("DespatchNumber", nr, 16, true);
    t.up();
    t.up();
    // Called after both the delivery and the header node are closed, so the parties stand beside
    // the header and not inside it.
    parties(t, lGenerator);
}

// ---- Lines ---------------------------------------------------------------------------------

// The unit net price of the current item, by the price setting and the header's pricing.
double unit_net_price(bool od_brutta) {
    double c =
        memvar::num("xml_cena", 1) == 1 ? fn("POZYCJE", "cena_sp") : fn("POZYCJE", "cena_pobon");
    if (od_brutta)
        c = documents::csp_obl(c, Value("n"), Value(ft("POZYCJE", "vat_symbol")), Value(od_brutta));
    return e_round(c, 2);
}

// Answers for the header NAGLOWEK stands on at the moment of the call, so its value changes once a
// writer has moved to the corrected document.
bool header_gross() {
    return db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false);
}

// KODPRODUKTU(ktorykod): the product code of the current goods card chosen by the setting.
std::string kodproduktu(int ktorykod) {
    const std::string s = alltrim(memvar::text(ktorykod == 1 ? "xml_kodwgn" : "xml_kodwgd"));
    if (s == "skrt") return alltrim(ft("STAN_MAG", "material"));
    if (s == "brak" || s.empty()) return "";
    Value id, len, dec;
    const Value v = goods::matdoddane(Value(val(s)), Value(), Value(), Value(), id, len, dec);
    return v.is_char() ? alltrim(v.str()) : v.is_nil() ? "" : alltrim(str(v));
}

// The corrected document's item matching the current goods card (first-kind corrections),
// POZYCJE left on it; false when there is none.
bool seek_matching_item(const std::string& ref) {
    // The caller must have set POZYCJE to order 1, hold it with a KeepArea and have STAN_MAG on
    // the goods card in question. Goods and warehouse have to agree, and the price too when prices
    // are kept apart. The first match wins if the goods appear twice.
    db::WorkArea& p = area("POZYCJE");
    if (!p.seek(Value(branch() + ref + str(1, 5)))) return false;
    const bool by_price = memvar::log("sp_ceny");
    for (; !p.eof() && db::field_text(p, "odnosnik") == ref &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
         p.skip(1))
        if (db::field_text(p, "material") == ft("STAN_MAG", "material") &&
            db::field_num(p, "magazyn") == fn("STAN_MAG", "magazyn") &&
            (!by_price || db::field_num(p, "cena") == fn("STAN_MAG", "cena")))
            return true;
    return false;
}

// One value of an item in its two states: after the correction, and as it was on the corrected
// document. For a plain document just "after" is used.
struct Pair {
    double after = 0, before = 0;
};

// Writes one item from the current records of POZYCJE and STAN_MAG, which xpozycje has set. The
// "after" values start as the item's own; for a correction the corrected document's item is looked
// up for the "before" values. POZYCJE must be back on the same item on return, since the caller
// skips on from it.
void xpoz0(Tree& t, int nTypDok, int nPoz,
           const std::vector<std::pair<std::string, std::string>>& aJm, bool lPozy, int fmt) {
    Pair q, price, vat, net;
    // Taken now, while NAGLOWEK still stands on the document itself.
    const bool gross = header_gross();
    const std::string nr_poz = alltrim(ft("POZYCJE", "nr_poz"));
    t.node("Line-Item");
    t.num("LineNumber", number(nPoz, 0), true);
    const std::string ean = alltrim(ft("STAN_MAG", "kodpaskowy"));
    if (t.ok && ean.empty()) t.fail("Brak EAN produktu");
    t.own("EAN", ean, true);
    for (int k : {1, 2}) {
        const std::string code = t.ok ? kodproduktu(k) : "";
        if (!code.empty()) t.own(k == 1 ? "BuyerItemCode" : "SupplierItemCode", code, false);
    }
    const std::string nazwa = alltrim(ft("STAN_MAG", "nazwa_mat"));
    if (t.ok && nazwa.empty()) t.fail("Brak nazwy produktu!");
    t.own("ItemDescription", nazwa, false);
    t.num("ItemType", number(ft("STAN_MAG", "grupa") == "o" ? 2 : 1, 0), true);
    // Kept apart from q.after, because a correction of the first kind replaces q.after below,
    // while the check for a missing quantity concerns what the item itself says.
    const double own_q = e_round(fn("POZYCJE", "ilosc"), 3);
    q.after = own_q;
    price.after = unit_net_price(gross);
    vat.after = fn("POZYCJE", "kw_podatku");
    net.after = fn("POZYCJE", "wartosc_p");
    const std::string ref = corrected_ref();
    // Both kinds need the earlier item here in format 7; in format 6 only the first kind does, and
    // the second gets its earlier quantity and price further down.
    if (t.ok && (nTypDok == 1 || (nTypDok == 2 && fmt == 7))) {
        db::WorkArea& p = area("POZYCJE");
        db::WorkArea& n = area("NAGLOWEK");
        db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
        db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
        p.set_order(1);
        n.set_order(3);
        if (!n.seek(Value(branch() + ref))) {
            t.fail("Brak dokumentu korygowanego dla korekty");
        } else if (nTypDok == 1 ? !seek_matching_item(ref)
                                : !p.seek(Value(branch() + ref + ft("POZYCJE", "nr_poz")))) {
            t.fail("Brak pozycji na dokumencie korygowanym dla korekty");
        } else {
            q.before = e_round(db::field_num(p, "ilosc"), 3);
            // Both tables now stand on the corrected document, so the earlier price is computed
            // with that document's own net or gross pricing.
            price.before = unit_net_price(header_gross());
            vat.before = db::field_num(p, "kw_podatku");
            net.before = db::field_num(p, "wartosc_p");
        }
        if (t.ok && nTypDok == 1) {
            // The item holds what is taken off: 10 sold before and 3 on the correction give 7
            // after, and the correction quantity further down becomes 7 - 10 = -3. The unit price
            // is not a difference and stays as the item has it.
            q.after = q.before - own_q;
            vat.after = vat.before - vat.after;
            net.after = net.before - net.after;
        }
    }
    // Tests the item's own quantity, not the result: taking back all 10 of 10 leaves 0 after the
    // correction, and that is allowed.
    if (t.ok && own_q == 0) t.fail("Brak ilos`ci w pozycji!");
    t.num("InvoiceQuantity", number(q.after, 3), true);
    const std::string jm = alltrim(suite::jm_nazwa(db::field_value(area("STAN_MAG"), "jm")));
    if (!jm.empty()) {
        // The first entry with this unit's name gives the partner's code. A unit that is not
        // listed goes out under its own name, and one listed with an empty code is left out.
        std::string unit = jm;
        for (const auto& [name, code] : aJm)
            if (name == jm) {
                unit = code;
                break;
            }
        if (!unit.empty()) t.own("UnitOfMeasure", unit, false);
    }
    if (t.ok && price.after == 0) t.fail("Bl`e`dna cena sprzedax`y w pozycji: \"" + nr_poz + "\"!");
    t.num("InvoiceUnitNetPrice", amount(price.after), true);
    const std::string sym = ft("POZYCJE", "vat_symbol");
    t.num("TaxRate", amount(e_round(suite::getprocptu(Value(sym)), 2)), true);
    t.num("TaxCategoryCode", number(alltrim(sym) == "B" ? 2 : 1, 0), true);
    const bool pkwiu = platform::suite::classified_by_pkwiu();
    const std::string klas = alltrim(ft("STAN_MAG", pkwiu ? "pkwiu" : "sww"));
    if (!klas.empty()) {
        t.node("TaxReference");
        t.num("ReferenceType", number(pkwiu ? 1 : 2, 0), true);
        t.own("ReferenceNumber", klas, true);
        t.up();
    }
    // The tax amount is a direct element in format 6 and not in format 7.
    t.num("TaxAmount", amount(vat.after), fmt != 7);
    t.num("NetAmount", amount(net.after), true);
    if (t.ok && nTypDok > 0) {
        // The earlier block has put POZYCJE back on the correction's item, so the corrected one is
        // sought again. The table stays there until this block ends, as the Previous values below
        // are read from it.
        db::WorkArea& p = area("POZYCJE");
        db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
        p.set_order(1);
        const std::string ref10 = substr(ft("NAGLOWEK", "nr_obcego"), 10, 6);
        bool found;
        if (nTypDok == 1) {
            found = seek_matching_item(ref);
            if (!found) t.fail("Brak pozycji na dokumencie korygowanym dla korekty");
        } else {
            // The second kind is sought here by the running line number, so both documents need
            // their items numbered alike from 1 without gaps.
            found = p.seek(Value(branch() + ref + str(nPoz, 5)));
            if (!found) t.fail("Nie znaleziono pozycji dokumentu pierwotnego do korekty");
        }
        (void)ref10;
        if (found) {
            const std::string found_nr = alltrim(db::field_text(p, "nr_poz"));
            // The second kind in format 6 passed over the earlier lookup, so its "before" values
            // are still 0 and are filled here.
            if (nTypDok == 2 && fmt == 6) {
                q.before = e_round(db::field_num(p, "ilosc"), 3);
                price.before = unit_net_price(gross);
            }
            // Format 7 writes the earlier quantity with two decimals, so 1.234 becomes 1.23, and a
            // quantity that rounds to 0 is refused. The difference below still uses the
            // three-decimal value.
            const double prev_q = fmt == 7 ? e_round(q.before, 2) : q.before;
            if (prev_q == 0) t.fail("Brak ilos`ci w pozycji!");
            t.num("PreviousInvoiceQuantity", number(prev_q, fmt == 7 ? 2 : 3), false);
            if (t.ok && e_round(price.before, 2) == 0)
                t.fail(std::string(fmt == 7 ? "Bl`e`dna poprzednia cena sprzedax`y w pozycji: "
                                            : "Bl`e`dna cena sprzedax`y w pozycji: ") +
                       "\"" + found_nr + "\"!");
            t.num("PreviousInvoiceUnitNetPrice", amount(e_round(price.before, 2)), false);
            const std::string psym = db::field_text(p, "vat_symbol");
            t.num("PreviousTaxRate", amount(e_round(suite::getprocptu(Value(psym)), 2)), false);
            t.num("PreviousTaxCategoryCode", number(alltrim(psym) == "B" ? 2 : 1, 0), false);
            // These are needed for the second kind in format 6, which has none yet; for the others
            // they are the same fields, now rounded.
            vat.before = e_round(db::field_num(p, "kw_podatku"), 2);
            net.before = e_round(db::field_num(p, "wartosc_p"), 3);
            t.num("PreviousTaxAmount", amount(vat.before), false);
            t.num("PreviousNetAmount", number(net.before, 2), false);
            // Every correction value is "after" less "before", so a reduction comes out negative
            // for both kinds.
            t.num("CorrectionInvoiceQuantity", number(e_round(q.after - q.before, 3), 3), false);
            t.num("CorrectionInvoiceUnitNetPrice", amount(e_round(price.after - price.before, 2)),
                  false);
            t.num("CorrectionTaxAmount", amount(vat.after - vat.before), false);
            t.num("CorrectionNetAmount", amount(e_round(net.after - net.before, 2)), false);
        }
    }
    t.up();
    // Written beside Line-Item, inside the same Line. POZYCJE is back on the document's own item
    // here, so daj_zamow is asked with that item current.
    if (nTypDok == 0 && lPozy) {
        t.node("Line-Order");
        t.own("BuyerOrderNumber", alltrim(daj_zamow("numer")), true);
        t.own("BuyerOrderDate", iso_date(platform::stod(daj_zamow("data"))), true);
        t.up();
    }
}

// Walks the document's items in order 1 and, before writing each one, puts STAN_MAG on its goods
// card, which xpoz0 reads. The counter is raised before the call, so lines are numbered from 1 and
// its final value serves as TotalLines.
void xpozycje(Tree& t, int nTypDok, const std::vector<std::pair<std::string, std::string>>& aJm,
              bool lPozy, int& ile_poz, int fmt) {
    db::WorkArea& p = area("POZYCJE");
    db::WorkArea& s = area("STAN_MAG");
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    p.set_order(1);
    s.set_order(2);
    const std::string odn = ft("NAGLOWEK", "odnosnik");
    if (!p.seek(Value(branch() + odn + str(1, 5)))) {
        t.fail("Brak pozycji dokumentu");
        return;
    }
    t.node("Invoice-Lines");
    // The walk ends where the reference, the plant or the firm changes. It relies on xpoz0
    // restoring both order and record; otherwise the skip would go on through the corrected
    // document.
    for (; t.ok && !p.eof() && db::field_text(p, "odnosnik") == odn &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
         p.skip(1)) {
        const std::string material = db::field_text(p, "material");
        const double mag = db::field_num(p, "magazyn");
        // The price is part of the card's key: when prices are not kept apart, the card is sought
        // with 0.00.
        const double cena = memvar::log("sp_ceny") ? db::field_num(p, "cena") : 0;
        if (!s.seek(
                Value(text::_pl(branch() + "11" + material + str(cena, 13, 2) + str(mag, 3))))) {
            t.fail("Towar: \"" + text::_p(alltrim(material)) + "\" magazyn: \"" +
                   alltrim(str(mag, 3)) + "\". Brak w magazynie!");
            break;
        }
        t.node("Line");
        ++ile_poz;
        xpoz0(t, nTypDok, ile_poz, aJm, lPozy, fmt);
        t.up();
    }
    t.up();
}

// ---- Summary -------------------------------------------------------------------------------

// The per-rate {net, VAT} of a document's items, by rate position.
using Rates = std::vector<std::array<double, 2>>;
// The result has one row for every rate position, whatever the source holds: missing or
// non-numeric values stay 0, and extra rows are dropped. Tables from different documents can
// therefore be compared by the same index.
Rates rates_of(const Value& stawki) {
    Rates r(static_cast<size_t>(suite::lstawek()), {0, 0});
    if (!stawki.is_array()) return r;
    for (size_t i = 0; i < stawki.arr().size() && i < r.size(); ++i) {
        const Value& e = stawki.arr()[i];
        if (!e.is_array()) continue;
        if (e.arr().size() > 0 && e.arr()[0].is_num()) r[i][0] = e.arr()[0].num();
        if (e.arr().size() > 1 && e.arr()[1].is_num()) r[i][1] = e.arr()[1].num();
    }
    return r;
}

// The index counts from 0 and the rate table from 1. "before" is null for a plain document, which
// leaves out the Previous and Correction groups. The rate is the same in both groups, since the
// comparison is made rate by rate.
void xlinesumary(Tree& t, size_t iii, const Rates& now, const Rates* before) {
    t.node("Tax-Summary-Line");
    const std::string sym = suite::getsymbptu(static_cast<int>(iii) + 1);
    const Value rate = amount(e_round(suite::getprocptu(Value(sym)), 2));
    const Value cat = number(alltrim(sym) == "B" ? 2 : 1, 0);
    const double an = now[iii][0], av = now[iii][1];
    t.num("TaxRate", rate, true);
    t.num("TaxCategoryCode", cat, true);
    t.num("TaxAmount", amount(av), true);
    t.num("TaxAbleBasis", amount(an), false);
    t.num("TaxAbleAmount", amount(an), true);
    t.num("GrossAmount", amount(an + av), false);
    if (before) {
        const double bn = (*before)[iii][0], bv = (*before)[iii][1];
        t.num("PreviousTaxRate", rate, false);
        t.num("PreviousTaxCategoryCode", cat, false);
        t.num("PreviousTaxAmount", amount(bv), false);
        t.num("PreviousTaxAbleBasis", amount(bn), false);
        t.num("PreviousTaxAbleAmount", amount(bn), false);
        t.num("PreviousTaxGrossAmount", amount(bn + bv), false);
        t.num("CorrectionTaxAmount", amount(av - bv), false);
        t.num("CorrectionTaxAbleBasis", amount(an - bn), false);
        t.num("CorrectionTaxAbleAmount", amount(an - bn), false);
        t.num("CorrectionTaxGrossAmount", amount(an + av - bn - bv), false);
    }
    t.up();
}

void xtaxsumary(Tree& t, int nTypDok) {
    const Value zkld(memvar::text("p_zkld"));
    const Value stawki = memvar::value("sp_stawki");
    tax::vat::Structure s;
    // For the second kind one call gives both states, new and old. A plain document and the first
    // kind get their own sums here, and for the first kind the old ones are computed separately
    // below.
    export_structure(nTypDok == 2 ? "sp_kor" : "sp", zkld, ft("NAGLOWEK", "odnosnik"), s, stawki,
                     Value(!header_gross()));
    Rates now = rates_of(s.new_stawki), before = rates_of(s.old_stawki);
    if (nTypDok == 1) {
        const std::string ref = corrected_ref();
        if (alltrim(ref).empty()) {
            t.fail("Brak dokumentu korygowanego");
            return;
        }
        db::WorkArea& n = area("NAGLOWEK");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (!n.seek(Value(branch() + ref))) {
            t.fail("Nie znaleziono dokumentu korygowanego");
            return;
        }
        tax::vat::Structure o;
        // NAGLOWEK stands on the corrected document here, so both the reference and the pricing
        // flag passed are that document's.
        export_structure("sp", zkld, db::field_text(n, "odnosnik"), o, stawki,
                         Value(!header_gross()));
        before = rates_of(o.new_stawki);
        for (size_t i = 0; i < now.size(); ++i) {
            // The same subtraction as for the items: 100 net before and 30 on the correction leave
            // 70, and the line's correction amount becomes 70 - 100 = -30.
            now[i][0] = before[i][0] - now[i][0];
            now[i][1] = before[i][1] - now[i][1];
        }
    }
    t.node("Tax-Summary");
    for (size_t i = 0; t.ok && i < now.size(); ++i) {
        // A rate whose goods were all taken back has 0 now but sums before; a correction still
        // shows it, so that the whole reduction can be seen.
        const bool shown = now[i][0] != 0 || now[i][1] != 0 ||
                           (nTypDok > 0 && (before[i][0] != 0 || before[i][1] != 0));
        if (shown) xlinesumary(t, i, now, nTypDok > 0 ? &before : nullptr);
    }
    t.up();
}

// In w the first index is net or VAT, the second the base or the correction. For a plain document
// the second column is 0 and the totals are its own. For a correction the base is the corrected
// document and its own header is added: 100 and -30 give a total of 70, a previous total of 100
// and a correction of -30.
void xstopka(Tree& t, int nTypDok, int nPoz, const std::array<std::array<double, 2>, 2>& w,
             int fmt) {
    t.node("Invoice-Summary");
    const double net1 = w[0][0], net2 = w[0][1], vat1 = w[1][0], vat2 = w[1][1];
    t.num("TotalLines", number(nPoz, 0), true);
    t.num("TotalNetAmount", amount(net1 + net2), true);
    t.num("TotalTaxableBasis", amount(net1 + net2), false);
    t.num("TotalTaxAmount", amount(vat1 + vat2), true);
    t.num("TotalGrossAmount", amount(net1 + net2 + vat1 + vat2), true);
    if (nTypDok > 0) {
        t.num("PreviousTotalNetAmount", amount(net1), false);
        if (fmt == 7) t.num("PreviousTotalTaxableBasis", amount(net1), false);
        t.num("PreviousTotalTaxAmount", amount(vat1), false);
        t.num("PreviousTotalGrossAmount", amount(net1 + vat1), false);
        t.num("CorrectionTotalNetAmount", amount(net2), false);
        t.num("CorrectionTotalTaxableBasis", amount(net2), false);
        t.num("CorrectionTotalTaxAmount", amount(vat2), false);
        t.num("CorrectionTotalGrossAmount", amount(net2 + vat2), false);
    }
    if (t.ok) xtaxsumary(t, nTypDok);
    t.up();
}

// The unit codes the partner expects: "comarch.jm", lines of name:code.
std::vector<std::pair<std::string, std::string>> unit_codes() {
    std::vector<std::pair<std::string, std::string>> out;
    if (!fs::file("comarch.jm")) return out;
    for (const std::string& line : fs::file2array("comarch.jm"))
        out.emplace_back(alltrim(token(line, ":", 1)), alltrim(token(line, ":", 2)));
    return out;
}

// The letter standard of the tree for the time of one document.
struct LetterStandard {
    // What fimp_pl returned when the standard was set; the destructor sets it again, so the early
    // refusals in nagl2xml1 restore it too.
    std::string before;
    LetterStandard() : before(fimp_pl(std::string("LATIN2"))) {}
    ~LetterStandard() { fimp_pl(before); }
};

}  // namespace

// Expects NAGLOWEK, DOKUMENT and KONTRAHE to stand on the document to be written. Refusals come
// first, before any node is added; then the header totals are collected, for a correction from
// both documents, and the parts are written. A format other than 6 or 7 is treated as 6.
bool nagl2xml1(std::string& opisbledu, bool lGenerator, int fmt) {
    if (fmt != 6 && fmt != 7) fmt = 6;
    Tree t{opisbledu};
    LetterStandard letters;
    db::WorkArea& p = area("POZYCJE");
    const uint32_t poz_rec = p.recno();
    std::array<std::array<double, 2>, 2> w{};
    int nTypDok = 0, nPoz = 0;
    bool lPozy = false;
    std::string KontrKor;
    std::string kor_nr;
    Date kor_date;
    // Decided now, while DOKUMENT is on this document's kind and nothing has been moved.
    const bool kind1 = is_correction_of_first_kind(),
               kind2 = !kind1 && is_correction_of_second_kind();
    const std::string fisk = alltrim(ft("DOKUMENT", "fiskalny"));
    // Compared untrimmed, so the trailing blank is part of the value.
    if (ft("NAGLOWEK", "dokument") == "Sn ")
        return t.fail("Sprzedax` niefakturowana - dokument nieobsl`ugiwany");
    if (!fisk.empty() && contains(fisk, "1|2"))
        return t.fail("Dokument fiskalny - nieobsl`ugiwany");
    if (kind1 || kind2) {
        // The correction's own values and its reference are read before the seek below moves
        // NAGLOWEK to the corrected document.
        w[0][1] = fn("NAGLOWEK", "wartosc");
        w[1][1] = fn("NAGLOWEK", "kw_podatku");
        const std::string ref = corrected_ref();
        db::WorkArea& n = area("NAGLOWEK");
        db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
        db::KeepArea keep_k(&area("DOKUMENT"), db::KeepArea::kOrderRecord);
        n.set_order(3);
        area("DOKUMENT").set_order(1);
        if (!n.seek(Value(branch() + ref))) return t.fail("Brak dokumentu korygowanego!");
        kor_nr = alltrim(alltrim(db::field_text(n, "dokument")) + " " +
                         alltrim(db::field_text(n, "nr_dowodu")));
        const Value d = db::field_value(n, "data_dok");
        if (d.is_date()) kor_date = d.date();
        w[0][0] = db::field_num(n, "wartosc");
        w[1][0] = db::field_num(n, "kw_podatku");
        if (kind1) {
            nTypDok = 1;
        } else {
            db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
            p.set_order(1);
            // The key has no item number, so any item of the corrected document is enough.
            if (!p.seek(Value(branch() + ref)))
                return t.fail("Brak pozycji dokumentu korygowanego!");
            nTypDok = 2;
        }
    } else {
        // Plain documents alone pass a payer on to the delivery part; their second column in w
        // stays 0.
        KontrKor = ft("NAGLOWEK", "platnik");
        w[0][0] = fn("NAGLOWEK", "wartosc");
        w[1][0] = fn("NAGLOWEK", "kw_podatku");
    }
    p.go_to(poz_rec);
    if (nTypDok > 0) {
        // The number and date serve just as conditions for going on; xnagl reads its reference
        // from the table again.
        if (kor_nr.empty()) return t.fail("Brak numeru dokumentu korygowanego!");
        if (kor_date.empty()) return t.fail("Brak daty dokumentu korygowanego!");
    }
    const auto aJm = unit_codes();
    t.node("Document-Invoice");
    // The order is needed: xnagl settles lPozy, on which the lines depend, and xpozycje counts
    // nPoz, which the summary writes.
    if (t.ok) xnagl(t, lGenerator, nTypDok, KontrKor, lPozy, fmt);
    if (t.ok) xpozycje(t, nTypDok, aJm, lPozy, nPoz, fmt);
    if (t.ok) xstopka(t, nTypDok, nPoz, w, fmt);
    t.up();
    return t.ok;
}

}  // namespace exchange
