// The "Dokument" node of one document in the two Varico variants: the ledger (book of revenue
// and expenses, and the VAT register of variant 5) with its three lines, and the commercial
// books with the document's classification, counterparty, VAT structure, remarks and items.
// The rate table is loaded for the document's direction and put back whatever the outcome.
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
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange::varico {

using export_fields::area;
using export_fields::branch;
using export_fields::fd;
using export_fields::fn;
using export_fields::ft;

namespace {

// Overwrites whatever message opis held and returns false, so a caller can store the reason and
// leave in one return statement.
bool fail(std::string& opis, const char* why) {
    opis = why;
    return false;
}

// A padded text element.
bool text_elem(const char* name, const std::string& v, int width, std::string& opis) {
    return va_addelem(name, Value(padr(v, width)), width, opis);
}
bool amount_elem(const char* name, double v, std::string& opis) {
    return va_addelem(name, Value(v, 15, 2), 12, opis);
}

// The corrected document of a sales return or correction: its number, and for a correction the
// test that it has lines. False with the reason in opis.
bool sales_corrected(int& nTypDok, std::string& NrDokKor, std::string& opis) {
    // An ordinary sale passes straight through: nTypDok stays 0 and NrDokKor stays empty. When
    // this method returns true for a return or a correction, nTypDok is 1 or 2 and NrDokKor is not
    // blank.
    const bool ret = kind_is_return();
    if (!ret && !kind_is_sales_correction()) return true;
    // The reference is trimmed and then right-aligned in six places, so "123" becomes three blanks
    // and "123". Together with the branch it forms the key for both seeks below.
    const std::string ref = padl(alltrim(ft("NAGLOWEK", "nr_obcego")), 6);
    {
        // The seek moves NAGLOWEK to the corrected document. The keeper has to bring the current
        // header back at the end of the block, because the builders go on reading their fields
        // from it.
        db::WorkArea& n = area("NAGLOWEK");
        db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
        db::KeepArea keep_k(&area("DOKUMENT"), db::KeepArea::kOrderRecord);
        n.set_order(3);
        if (!n.seek(Value(branch() + ref))) return fail(opis, "Brak dokumentu korygowanego!");
        NrDokKor = alltrim(db::field_text(n, "nr_dowodu"));
    }
    if (ret) {
        nTypDok = 1;
    } else {
        // POZYCJE is kept for the same reason: poz_var_fk later walks from the record where this
        // area stands. A return skips this test, so it may refer to a document without lines.
        db::WorkArea& p = area("POZYCJE");
        db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
        p.set_order(1);
        if (!p.seek(Value(branch() + ref)))
            return fail(opis, "Brak pozycji dokumentu korygowanego!");
        nTypDok = 2;
    }
    if (NrDokKor.empty()) return fail(opis, "Brak numeru dokumentu korygowanego!");
    return true;
}

// The purchase corrections ask their corrected number.
bool purchase_corrected(int& nTypDok, std::string& NrDokKor, std::string& opis) {
    // nTypDok is set before nr_koryg is called, since that window receives the kind. The return
    // test comes first and wins if both would hold. An ordinary purchase asks nothing and keeps
    // kind 0.
    if (kind_is_return())
        nTypDok = 1;
    else if (kind_is_purchase_correction())
        nTypDok = 2;
    else
        return true;
    if (!nr_koryg(NrDokKor, nTypDok))
        return fail(opis, "Nie wprowadzono numeru faktury korygowanej!");
    return true;
}

// The correction kind and corrected number of the document by its direction.
bool corrections(int& nTypDok, std::string& NrDokKor, std::string& opis) {
    // Directions other than "s" and "z" are refused here, before a node is opened, so the code
    // after a successful call has just these two to handle.
    const std::string kier = ft("DOKUMENT", "oper_kier");
    if (kier == "s") return sales_corrected(nTypDok, NrDokKor, opis);
    if (kier == "z") return purchase_corrected(nTypDok, NrDokKor, opis);
    return fail(opis, "Bl`e`dnie okres`lony kierunek!");
}

// The rate table of the document's direction for the time of the builder.
struct RatesOfDirection {
    // The destructor loads table 1, the sales one, and does not remember which table was there
    // before. It also runs when the load in the constructor failed. The object must live as long
    // as anything that works with the direction's rates, so the builders hold it until they
    // return.
    bool loaded = false;
    explicit RatesOfDirection(bool purchase) { loaded = suite::ini_stawki(purchase ? 2 : 1); }
    ~RatesOfDirection() { suite::ini_stawki(1); }
};

// The kind is compared with its trailing blank because the field is read untrimmed. An "Sn "
// document gets a number made of "SN: " and its date; for others the result can be empty, which
// the callers refuse.
std::string number_text() {
    if (ft("NAGLOWEK", "dokument") == "Sn ") return "SN: " + dtoc(fd("NAGLOWEK", "data_dok"));
    return alltrim(ft("NAGLOWEK", "nr_dowodu"));
}

// ---- Ledger lines ----------------------------------------------------------------------------

bool var_lin_1(std::string& opis, std::string& OperC, double kw_plat, const std::string& cd_plat,
               const std::string& nr_plat, int nTypDok, bool lGenerator) {
    const std::string kier = ft("DOKUMENT", "oper_kier");
    const bool sale = kier == "s", purchase = kier == "z";
    if (!va_addnode("Wiersz1", opis)) return false;
    const Date d = fd("NAGLOWEK", "data_dok");
    // Tested before the conversion, because date_text turns an empty date into eight blanks
    // instead of failing.
    if (d.empty()) return fail(opis, "Bl`e`dna data dokumentu !");
    if (!va_addelem("DataDok", Value(date_text(d)), 8, opis)) return false;
    const std::string nr = number_text();
    if (nr.empty()) return fail(opis, "Bl`e`dny numer faktury!");
    if (!text_elem("NrDok", converted(nr), 16, opis) ||
        !text_elem("Kontrahent", converted(ft("KONTRAHE", "nazwa")), 40, opis) ||
        !text_elem("AdresKontr", converted(address("KONTRAHE")), 40, opis) ||
        !text_elem("IdVATKontr", converted(tax_number("KONTRAHE")), 15, opis))
        return false;
    bool chosen;
    {
        // daj_zdgosp hands the chosen description back through the private variable m_opis. It
        // must therefore be declared before the call and read before the scope closes.
        memvar::PrivateScope scope;
        scope.declare("m_opis", Value(std::string(30, ' ')));
        chosen = daj_zdgosp(nTypDok, lGenerator);
        if (chosen && !text_elem("OpisZdarz", memvar::text("m_opis"), 30, opis)) return false;
    }
    if (!chosen) return fail(opis, "Nie wybrano opisu zdarzenia gospodarczego");
    if (!sale && !purchase) return fail(opis, "Nieokres`lony kierunek operacji");
    // One character of the header's status drives both OperA and OperB: a purchase gets "M" and
    // "9" when it is "1", otherwise "N" and "N". A sale leaves OperA blank, and its OperB is "M"
    // under var_maly_p, else "9" or "N" as for a purchase.
    const bool stat = substr(ft("NAGLOWEK", "stat_dok"), 3, 1) == "1";
    // A sale carries a zero payment and blanks. For a purchase cd_plat comes in as YYYYMMDD and is
    // turned round: "20240315" is written as "15032024" and padded to ten. A blank cd_plat must be
    // caught first, as there is no date to convert.
    if (!amount_elem("KwPlat", sale ? 0 : kw_plat, opis) ||
        !text_elem("DataPlat",
                   sale ? std::string(10, ' ')
                        : (alltrim(cd_plat).empty() ? std::string(8, ' ')
                                                    : date_text(platform::stod(cd_plat))),
                   10, opis) ||
        !text_elem("NrPlat", sale ? "" : nr_plat, 15, opis) ||
        !text_elem("NrROBSP", "", 10, opis) ||
        !text_elem("OperA", sale ? " " : (stat ? "M" : "N"), 1, opis) ||
        !text_elem("OperB", sale && memvar::log("var_maly_p") ? "M" : (stat ? "9" : "N"), 1, opis))
        return false;
    if (sale) {
        // The export register takes precedence: an "EX" document is "E" even when it is priced
        // from gross. Otherwise od_brutta separates "R" from "F". The letter chosen here later
        // decides the date, the node name and the content of the second line.
        OperC = alltrim(ft("DOKUMENT", "rodz_ewid")) == "EX"                   ? "E"
                : db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false) ? "R"
                                                                               : "F";
    } else {
        // A false from czy_import means either "not an import" or "kind not found", and only the
        // text in opis tells them apart. For this reason opis must still be empty when the line is
        // reached; an older message left in it would stop the document.
        const bool import = czy_import(opis);
        if (!opis.empty()) return false;
        // Import is decided before p_vat, so an import is "I" whatever that flag says. Without an
        // import the flag gives "S", which also brings the third line, or "Z".
        OperC = import ? "I" : memvar::log("p_vat") ? "S" : "Z";
    }
    return text_elem("OperC", OperC, 1, opis) &&
           text_elem("RodzOper", nTypDok > 0 ? "K" : "N", 1, opis) && va_parentnode(opis);
}

// Wiersz2 is deliberately left open on success: nagl2var adds the part that depends on OperC
// inside it and then closes it. Sales letters (E, F, R) take data_wpl, purchase letters (Z, S, I)
// take data_dok.
bool var_lin_2(std::string& opis, const std::string& OperC) {
    if (!va_addnode("Wiersz2", opis)) return false;
    std::string data(8, ' ');
    if (!OperC.empty() && contains(OperC, "EFR")) data = dtos(fd("NAGLOWEK", "data_wpl"));
    if (!OperC.empty() && contains(OperC, "ZSI")) data = dtos(fd("NAGLOWEK", "data_dok"));
    return text_elem("Data", data, 8, opis) && text_elem("NrRejestr", "", 3, opis);
}

// An export sale has no VAT structure, just the invoice total: a value of 100.00 and a tax of
// 23.00 give 123.00.
bool var_l2_e(std::string& opis) {
    return va_addnode("E", opis) &&
           amount_elem("WartFakt", fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku"),
                       opis) &&
           va_parentnode(opis);
}

// The letter itself is the node's name, so this must be called with "F" or "R", as nagl2var does.
bool var_l2_fr(const std::string& OperC, std::string& opis, int nTypDok) {
    return va_addnode(OperC, opis) && tax_var(opis, nTypDok) && va_parentnode(opis);
}

}  // namespace

// ---- Purchase parts of the second line -------------------------------------------------------

bool czy_import(std::string& opis) {
    // Three outcomes: a blank dok_obcego is no import and leaves opis alone; an unknown kind
    // returns false with a message; a known kind is an import when its register is "IM". The field
    // is trimmed for the blank test but goes untrimmed into the key.
    const std::string obcy = ft("NAGLOWEK", "dok_obcego");
    if (alltrim(obcy).empty()) return false;
    db::WorkArea& k = area("DOKUMENT");
    // The seek leaves the document's own kind, whose direction and register other methods read
    // from the current DOKUMENT record, so the position has to be put back.
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(1);
    if (!k.seek(Value(branch() + obcy))) {
        opis = "Brak dokumentu: " + alltrim(ft("NAGLOWEK", "nr_obcego")) + " w bazie DOKUMENT";
        return false;
    }
    return db::field_text(k, "rodz_ewid") == "IM";
}

bool var_l2_zs(const std::string& OperC, std::string& opis, int nTypDok,
               const std::string& NrDokKor) {
    if (!va_addnode(OperC, opis) || !var_strodl(opis, nTypDok)) return false;
    // The group with the corrected invoice's number is written for kinds 1 and 2 alone;
    // purchase_corrected has obtained that number before any node was opened.
    if (nTypDok > 0 &&
        !(va_addnode("GrFaktKor", opis) && text_elem("NrFaktKor", alltrim(NrDokKor), 15, opis) &&
          va_parentnode(opis)))
        return false;
    return va_parentnode(opis);
}

bool var_l2_i(std::string& opis, int nTypDok) {
    if (!va_addnode("I", opis) || !var_strodl(opis, nTypDok) ||
        !va_addelem("KZ", Value(""), 12, opis))
        return false;
    double clo = 0, pod = 0, akc = 0, manip = 0;
    // The charges are asked for after the node and its deduction elements are already in the tree.
    // If the window is refused, the node stays half-built, and dok2var removes it with
    // va_take_back.
    if (!daj_import(clo, pod, akc, manip)) return fail(opis, "Nie okres`lono parametro`w importu!");
    return amount_elem("Clo", clo, opis) && amount_elem("PodatekImp", pod, opis) &&
           amount_elem("Akcyza", akc, opis) && amount_elem("KosztManip", manip, opis) &&
           va_parentnode(opis);
}

// ---- The ledger ------------------------------------------------------------------------------

bool nagl2var(std::string& opis, bool lGenerator, int) {
    // Corrections, payment and rates are settled before the first node, so a refusal there leaves
    // the tree untouched. A later failure returns with nodes still open; the caller must take a
    // mark beforehand and go back to it, as dok2var does.
    int nTypDok = 0;
    std::string NrDokKor;
    if (!corrections(nTypDok, NrDokKor, opis)) return false;
    const bool purchase = ft("DOKUMENT", "oper_kier") == "z";
    double kw_plat = 0;
    std::string cd_plat(8, ' '), nr_plat(15, ' ');
    if (purchase) {
        Date d;
        std::string nr;
        daj_plat_z(kw_plat, d, nr);
        // A blank payment number means no payment: the amount is reset to 0 and the date and
        // number keep their blanks, whatever daj_plat_z put into its arguments.
        if (alltrim(nr).empty()) {
            kw_plat = 0;
        } else {
            cd_plat = dtos(d);
            nr_plat = nr;
        }
    }
    RatesOfDirection rates(purchase);
    if (!rates.loaded) {
        // This failure shows its own message and leaves opis unset.
        tk::kom3(Value("Nie zainicjowano stawek podatkowych!"), 0, 0, 3);
        return false;
    }
    std::string OperC;
    // The order matters: var_lin_1 fills OperC and var_lin_2 reads it. The || chain stops at the
    // first failure, so its message is not overwritten by a later step.
    if (!va_addnode("Dokument", opis) ||
        !var_lin_1(opis, OperC, kw_plat, cd_plat, nr_plat, nTypDok, lGenerator) ||
        !var_lin_2(opis, OperC))
        return false;
    bool part;
    if (OperC == "E")
        part = var_l2_e(opis);
    else if (OperC == "F" || OperC == "R")
        part = var_l2_fr(OperC, opis, nTypDok);
    else if (OperC == "Z" || OperC == "S")
        part = var_l2_zs(OperC, opis, nTypDok, NrDokKor);
    else if (OperC == "I")
        part = var_l2_i(opis, nTypDok);
    else
        part = fail(opis, "Przekroczony zakres danych dla 2 linii (cz. zmienna)!");
    // This va_parentnode closes the Wiersz2 that var_lin_2 left open. Without it the third line
    // would land inside the second instead of beside it.
    if (!part || !va_parentnode(opis)) return false;
    if (OperC == "S" && !var_lin_3(opis, nTypDok)) return false;
    return va_parentnode(opis);
}

// ---- The commercial books --------------------------------------------------------------------

namespace {

// Both kinds are compared as three characters with the trailing blank; trimming the field would
// make the test fail for both.
bool special_header() {
    const std::string d = ft("NAGLOWEK", "dokument");
    return d == "Id " || d == "Sn ";
}

// The order of the tests decides overlapping cases. A non-fiscal sale with stock effect "3" and no
// register is "MA", unless its kind is one of special_header; with a register it falls through to
// "SP". A combination matching no test, such as a sale with effect "5", gives an empty text that
// var_lin_fk refuses.
std::string operation_kind() {
    const std::string mag = ft("DOKUMENT", "magazyn"), kier = ft("DOKUMENT", "oper_kier");
    const bool rodz = !alltrim(ft("DOKUMENT", "rodz_ewid")).empty();
    if (mag == "1" || (mag == "3" && kier == "s" && !rodz && !special_header() &&
                       ft("DOKUMENT", "fiskalny") != "1"))
        return "MA";
    if (kier == "s" && (mag == "3" || mag == "4")) return "SP";
    if (kier == "z" && (mag == "3" || mag == "4" || mag == "5")) return "ZA";
    return "";
}

std::string document_type(const std::string& kind, int nTypDok) {
    const std::string mag = ft("DOKUMENT", "magazyn"), kier = ft("DOKUMENT", "oper_kier");
    const std::string fisk = ft("DOKUMENT", "fiskalny");
    const bool rodz = !alltrim(ft("DOKUMENT", "rodz_ewid")).empty();
    const bool brutto = db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false);
    // A KONTRAHE table without the czy_vat field counts the contractor as not paying VAT, so a
    // registered, non-fiscal ordinary sale then becomes "FNV".
    const bool vat_payer = db::has_field(area("KONTRAHE"), "czy_vat") &&
                           db::field_value(area("KONTRAHE"), "czy_vat").as_log(false);
    const bool obcy = !alltrim(ft("NAGLOWEK", "dok_obcego")).empty() &&
                      !alltrim(ft("NAGLOWEK", "nr_obcego")).empty();
    // The cases assume the kind from operation_kind. With a register, fiskalny "0" and a VAT
    // payer, an ordinary sale is "FVN" from net and "FVB" from gross prices. "FKV" takes returns
    // and corrections alike, provided vat is "1". "P--" needs neither a register nor a VAT payer.
    // What fits no case ends as an empty type.
    if (kind == "SP") {
        if (nTypDok == 0 && !brutto && rodz && vat_payer && fisk == "0") return "FVN";
        if (nTypDok == 0 && brutto && rodz && vat_payer && fisk == "0") return "FVB";
        if (nTypDok == 0 && rodz && !vat_payer && fisk == "0") return "FNV";
        if (nTypDok > 0 && rodz && ft("DOKUMENT", "vat") == "1" && fisk == "0") return "FKV";
        if (nTypDok == 0 && fisk == "1") return "P--";
    }
    if (kind == "ZA") return nTypDok == 0 ? "FV-" : "FK-";
    if (kind == "MA") {
        // The narrower cases come first: a stock movement with effect "1" is "MMP" or "MMW" when
        // it names a foreign document by both kind and number, and otherwise falls to "PW-" or
        // "WW-".
        if (mag == "3" && kier == "s" && !rodz && !special_header()) return "WZ-";
        if (obcy && mag == "1" && kier == "z") return "MMP";
        if (obcy && mag == "1" && kier == "s") return "MMW";
        if (kier == "z" && mag == "1") return "PW-";
        if (kier == "s" && mag == "1") return "WW-";
    }
    return "";
}

// Starts at the record where POZYCJE stands, so the area must already be on the document's first
// line, in an order that keeps its lines together. The walk ends at the first line of another
// document, branch or enterprise and leaves the area there. A document without lines still gets an
// empty "Towary" node.
bool poz_var_fk(std::string& opis) {
    if (!va_addnode("Towary", opis)) return false;
    db::WorkArea& p = area("POZYCJE");
    const std::string odn = ft("NAGLOWEK", "odnosnik");
    for (; !p.eof() && db::field_text(p, "odnosnik") == odn &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
         p.skip(1)) {
        if (!va_addnode("Towar", opis)) return false;
        const std::string mat = alltrim(db::field_text(p, "material"));
        // One line without an item code fails the whole document, not just that line.
        if (mat.empty()) return fail(opis, "Bl`e`dny kod towaru");
        if (!text_elem("Kod", converted(mat), 20, opis) || !text_elem("KodPoz", "", 12, opis) ||
            !amount_elem("NETTO", db::field_num(p, "wartosc_p"), opis) ||
            !amount_elem("VAT", db::field_num(p, "kw_podatku"), opis) || !va_parentnode(opis))
            return false;
    }
    return va_parentnode(opis);
}

bool var_lin_fk(std::string& opis, int nTypDok, const std::string& NrDokKor, bool& dok_ok) {
    const std::string kind = operation_kind();
    if (kind.empty()) {
        // dok_ok is true although the result is false: the document was refused by its
        // classification and nothing was written. In a selection run dok2var returns dok_ok in
        // place of the result, so such a document does not count as a failure, while its message
        // still goes to the report.
        dok_ok = true;
        return fail(opis, "Bl`e`dny rodzaj operacji !");
    }
    const std::string typ = document_type(kind, nTypDok);
    if (typ.empty()) {
        dok_ok = true;
        return fail(opis, "Bl`e`dnie okres`lony typ operacji !");
    }
    // The writing sits in a lambda so that its many early returns meet at one place, where dok_ok
    // is set from the outcome.
    auto write = [&]() {
        if (!va_addnode("Dokument", opis) || !text_elem("RodzOper", kind, 2, opis) ||
            !text_elem("Typ", typ, 3, opis))
            return false;
        const std::string dd = date_text(fd("NAGLOWEK", "data_dok"));
        if (alltrim(dd).empty()) return fail(opis, "Bl`e`dna data dokumentu !");
        // The second date depends on the kind: data_wpl for a sale, data_sp for a purchase, eight
        // blanks for a stock movement.
        const std::string inna = kind == "SP"   ? date_text(fd("NAGLOWEK", "data_wpl"))
                                 : kind == "ZA" ? date_text(fd("NAGLOWEK", "data_sp"))
                                                : std::string(8, ' ');
        if (!va_addelem("DataDok", Value(dd), 8, opis) ||
            !va_addelem("DataInna", Value(inna), 8, opis))
            return false;
        const std::string nr = number_text();
        if (nr.empty()) return fail(opis, "Bl`e`dny numer dokumentu!");
        // An ordinary purchase or a purchase return (kinds 0 and 1) is labelled with the foreign
        // document's symbol; a purchase value correction, a sale and a stock movement use the
        // document's own kind. It is tested for blank further down, just before it is written.
        const std::string symbol = kind == "ZA" && nTypDok <= 1 ? ft("NAGLOWEK", "dok_obcego")
                                                                : ft("NAGLOWEK", "dokument");
        if (!text_elem("NrDok", converted(nr), 16, opis) ||
            !text_elem("NrDokKor", converted(NrDokKor), 16, opis) ||
            !text_elem("NrRejSp", "", 3, opis) || !text_elem("NrRejZak", "", 3, opis) ||
            !amount_elem("KwotaDok", fn("NAGLOWEK", "wartosc") + fn("NAGLOWEK", "kw_podatku"),
                         opis) ||
            !va_addelem("TermPlat", Value(date_text(fd("NAGLOWEK", "data_plat"))), 8, opis))
            return false;
        if (alltrim(symbol).empty()) return fail(opis, "Bl`e`dny symbol dokumentu !");
        if (!text_elem("Symbol", symbol, 5, opis) ||
            !text_elem("Kod", converted(ft("KONTRAHE", "skrot")), 20, opis) ||
            !text_elem("Nazwa", converted(ft("KONTRAHE", "nazwa")), 40, opis) ||
            !text_elem("Adres", converted(address("KONTRAHE")), 40, opis) ||
            !text_elem("NIP", converted(tax_number("KONTRAHE")), 15, opis))
            return false;
        // Stock movements carry no VAT structure. The third argument is what sets this call apart
        // from the ledger's, which leaves lNETTO at its default.
        if ((kind == "SP" || kind == "ZA") && !tax_var(opis, nTypDok, Value(true))) return false;
        const std::string uwagi = alltrim(ft("NAGLOWEK", "uwagi"));
        if (!uwagi.empty()) {
            const bool ok =
                va_addnode("Info", opis) && text_elem("Info", converted(uwagi), 40, opis);
            // When writing the remarks failed, opis already holds the reason. The node is then
            // left with a throwaway text, so that closing it cannot replace that reason.
            std::string ignored;
            va_parentnode(ok ? opis : ignored);
            if (!ok) return false;
        }
        if (!poz_var_fk(opis)) return false;
        if ((kind == "SP" || kind == "ZA") &&
            !(va_addnode("NrRekPow", opis) && text_elem("NrRek", "", 10, opis) &&
              va_parentnode(opis)))
            return false;
        return va_parentnode(opis);
    };
    const bool result = write();
    // From here on a false result means that writing the node itself failed, and dok_ok says the
    // same.
    dok_ok = result;
    return result;
}

}  // namespace

bool var_przeks(std::string& opis) {
    return va_addnode("Towary", opis) && text_elem("KontoWn", "", 20, opis) &&
           text_elem("KontoMa", "", 20, opis) && text_elem("KwotaWn", "", 12, opis) &&
           text_elem("KwotaMa", "", 12, opis) && va_parentnode(opis);
}

bool nagl2varfk(std::string& opis, bool, bool& dok_ok) {
    // Set first, so that a refusal by corrections or by the rate table, both before any node
    // exists, is reported as a document not written and not as a failed write. dok2var starts its
    // own copy at false, for a document that never gets as far as this builder.
    dok_ok = true;
    int nTypDok = 0;
    std::string NrDokKor;
    if (!corrections(nTypDok, NrDokKor, opis)) return false;
    RatesOfDirection rates(ft("DOKUMENT", "oper_kier") == "z");
    if (!rates.loaded) {
        tk::kom3(Value("Nie zainicjowano stawek podatkowych!"), 0, 0, 3);
        return false;
    }
    return var_lin_fk(opis, nTypDok, NrDokKor, dok_ok);
}

}  // namespace exchange::varico
