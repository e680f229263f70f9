// One document of the current NAGLOWEK record written into the suite-XML tree (see
// document_writer.h). Every table the writers move is put back on its order and record on every
// exit (KeepArea guards); the run's VAT-rate table is restored after each document of a run.
#include "exchange/vxml/document_writer.h"

#include <array>
#include <optional>

#include "documents/version_compare.h"
#include "exchange/vxml/file_frame.h"
#include "exchange/vxml/tree_helpers.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

// A code's place in this table is its number in the XML: vxml_type_number returns the index plus
// one, so FV is 1, KF is 2 and ZA is 13. Reordering or inserting an entry renumbers the ones after
// it, so a new code belongs at the end, with the array size raised to match.
constexpr std::array<const char*, 17> kTypes = {"FV", "KF", "ZF", "WZ", "PR", "ZP",
                                                "SN", "PW", "WW", "IN", "OK", "OF",
                                                "ZA", "ZW", "PZ", "KZ", "ZZ"};

// Every field helper below goes through here, so a table that is not open ends in a RuntimeError
// naming it and not in a null dereference. The exception passes over the opisbledu reporting of
// the section in progress.
db::WorkArea& area(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("", std::string("Tabela ") + alias + " nie jest otwarta");
    return *w;
}

Value fv(const char* alias, const char* field) {
    return db::field_value(area(alias), field);
}
std::string ft(const char* alias, const char* field) {
    return db::field_text(area(alias), field);
}
double fn(const char* alias, const char* field) {
    return db::field_num(area(alias), field);
}
// A value that is not logical reads as false, so a flag tested with fl() needs no check of its
// own.
bool fl(const char* alias, const char* field) {
    return fv(alias, field).as_log(false);
}
// Anything but a date becomes an empty Date, which Section::date leaves unwritten and which the
// required dates turn into an error text.
Date fd(const char* alias, const char* field) {
    const Value v = fv(alias, field);
    return v.is_date() ? v.date() : Date{};
}

// The failure flag shared by the whole run. The section writers start from it, so once it is set a
// later call writes nothing and returns false until the flag is cleared elsewhere.
bool run_error() {
    return memvar::log("vxml_blad");
}

// Decides whether amounts come from the currency columns or the zloty ones. It needs both an
// export version of at least 33.02 and a header currency that is filled in and is not PLN or PLZ;
// lines and footer both ask here, so they agree on the choice.
bool currency_document() {
    const std::string w = alltrim(ft("NAGLOWEK", "waluta"));
    return por_str(memvar::text("vxml_werja"), "33.02", ">=") && !w.empty() &&
           !contains(w, "PLN,PLZ");
}

// The steps of one section: each is made only while every one before it succeeded.
struct Section {
    // The caller's error text, held by reference: the tree calls and require() write into it, so
    // it has to outlive the section.
    std::string& err;
    // Once false it stays false within the section, unless a caller assigns it. That lets the
    // writers list their steps in a row without testing each one, while a nested writer's result
    // has to be stored here to stop the rest.
    bool ok;
    Section(std::string& e, bool start) : err(e), ok(start) {}
    void node(const std::string& name) {
        // Opens a child and makes it current, so each node() needs one up() on the successful
        // path. After a failure up() does nothing, and the tree position stays where the failure
        // happened.
        if (ok) ok = va_addnode(name, err);
    }
    void up() {
        if (ok) ok = va_parentnode(err);
    }
    // A value straight into the current node (plain) or in a node of its own.
    void plain(const std::string& name, const Value& v, const Value& len = {}) {
        if (ok) ok = va_addelem(name, v, len, err, Value(true));
    }
    void own(const std::string& name, const Value& v, const Value& len = {}) {
        if (ok) ok = va_addelem(name, v, len, err);
    }
    // A text trimmed, with its length, when not empty.
    void text(const std::string& name, const std::string& raw, bool straight = false) {
        // The length handed on is that of the trimmed text, not of the table field: a
        // ten-character field holding "FV 12" is written with length 5. A blank field leaves no
        // node and is not an error.
        const std::string t = alltrim(raw);
        if (t.empty()) return;
        const Value len(static_cast<double>(t.size()));
        straight ? plain(name, Value(t), len) : own(name, Value(t), len);
    }
    void number(const std::string& name, double v, bool when = true) {
        // Zero counts as not given and leaves no node, so a reader cannot tell a stored zero from
        // an empty field. Negative values are written.
        if (when && v != 0) own(name, Value(v));
    }
    void date(const std::string& name, Date d, bool straight) {
        // An empty date is skipped silently; where a date is compulsory the caller puts require()
        // in front. The 10 is the length declared for the date text.
        if (d.empty()) return;
        straight ? plain(name, Value(vxmldata(d)), Value(10))
                 : own(name, Value(vxmldata(d)), Value(10));
    }
    // A required value: its absence ends the section with the text given.
    bool require(bool present, const char* why) {
        // The text is set only while the section is still good, so the first error survives later
        // checks. The return value is ok, not present: after an earlier failure it is false even
        // for a value that is there, and the guarded write is skipped.
        if (ok && !present) {
            ok = false;
            err = why;
        }
        return ok;
    }
    // A write whose result is not taken into the section's.
    void loose(const std::string& name, const std::string& raw) {
        const std::string t = alltrim(raw);
        if (ok && !t.empty()) va_addelem(name, Value(t), Value(), err);
    }
};

// The header of FV and WZ; wz: the goods-issue differences.
bool header(std::string& opisbledu, bool wz) {
    // Both kinds share one order of elements, and wz switches off or loosens single steps.
    // Starting from the run flag means an export that has already failed adds no header.
    Section s(opisbledu, !run_error());
    // Version 33.02 and later get two elements, NETTO_BRUTTO and AktStany, written for invoices
    // even at their default value; other cases get them only when the value differs from the
    // default.
    const bool v33 = por_str(memvar::text("vxml_werja"), "33.02", ">=");
    s.node("Naglowek");
    s.text("SymbolDokumentu", ft("NAGLOWEK", "dokument"));
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
    if (s.require(!nr.empty(), "Brak numeru dokumentu"))
        s.plain("NumerDokumentu", Value(nr), Value(static_cast<double>(nr.size())));
    // The own number is held as text in the table, so it is turned into a number first; a blank
    // field and a zero both count as missing.
    const double numer = val(ft("NAGLOWEK", "numer"));
    if (s.require(numer != 0, "Brak wl`as`ciwego numeru dokumentu"))
        s.plain("NumerWlasciwyDok", Value(numer));
    // The seller is read from the record ZAKLAD already stands on, as no code is passed to search
    // for. The buyer is looked up by the header's customer code.
    if (s.ok) s.ok = fkontr(opisbledu, "Sprzedawca", Value("ZAKLAD"));
    if (s.ok) s.ok = fkontr(opisbledu, "Kupujacy", Value("KONTRAHE"), fv("NAGLOWEK", "kontrahent"));
    const std::string platnik = ft("NAGLOWEK", "platnik");
    // A payer code that is blank or reads as 0 means there is no separate payer, and no node is
    // written. Any other code must be found in KONTRAHE, or the header fails.
    if (s.ok && !alltrim(platnik).empty() && val(platnik) != 0)
        s.ok = fkontr(opisbledu, "Platnik", Value("KONTRAHE"), Value(platnik));
    const Date ddok = fd("NAGLOWEK", "data_dok");
    if (s.require(!ddok.empty(), "Brak daty wystawienia dokumentu"))
        s.date("DataDokumentu", ddok, true);
    Date dwpl = fd("NAGLOWEK", "data_wpl"), dplat = fd("NAGLOWEK", "data_plat");
    // Goods issues keep their dates as stored, so an empty one simply leaves its element out.
    // Invoices fill the gaps: issued on 5 March with data_wpl, data_dost and data_plat empty, the
    // document gets 5 March as both sale date and due date.
    if (!wz) {
        // An invoice of this program keeps its sale date in data_wpl only when it differs from
        // the delivery date (data_dost), and that only when it differs from the issue date; a
        // due date left empty means payable on the day of issue, as the settlements and the
        // other exports read them.
        if (dwpl.empty()) dwpl = fd("NAGLOWEK", "data_dost");
        if (dwpl.empty()) dwpl = ddok;
        if (dplat.empty()) dplat = ddok;
    }
    const Date dzapl = fd("NAGLOWEK", "data_zapl");
    // For a goods issue a due or payment date equal to the issue date is left out as carrying
    // nothing new, and the others go into nodes of their own. For an invoice the sale, due and
    // tax-point dates are required and go straight into the header node.
    if (wz) {
        s.date("DataSprzedazy", dwpl, false);
        if (dplat != ddok) s.date("TerminPlatnosci", dplat, false);
        if (dzapl != ddok) s.date("DataZaplaty", dzapl, false);
    } else {
        if (s.require(!dwpl.empty(), "Brak daty sprzedax`y")) s.date("DataSprzedazy", dwpl, true);
        if (s.require(!dplat.empty(), "Brak terminu pl`atnos`ci"))
            s.date("TerminPlatnosci", dplat, true);
        s.date("DataZaplaty", dzapl, false);
        const Date dobow = fd("NAGLOWEK", "data_obow");
        if (s.require(!dobow.empty(), "Brak daty obowia`zku podatkowego"))
            s.date("DataObowPodat", dobow, true);
    }
    s.date("DataDostawy", fd("NAGLOWEK", "data_dost"), false);
    s.date("DataDuplikatu", fd("NAGLOWEK", "data_dpl"), false);
    // 1 when od_brutta is off; when it is on, sp_stawki chooses between 2 and 3.
    const int nb = !fl("NAGLOWEK", "od_brutta") ? 1 : (memvar::log("sp_stawki") ? 2 : 3);
    // The value 1 is the default and is left out, except in an invoice of version 33.02 or later.
    // A goods issue with od_brutta off therefore has no NETTO_BRUTTO node at all.
    if (nb != 1 || (!wz && v33)) s.own("NETTO_BRUTTO", Value(nb));
    s.number("ProcentBonifikaty", fn("NAGLOWEK", "bon_proc"));
    if (!memvar::log("sp_bonifki")) s.own("ZaokrBonifikaty", Value(2));
    // The field holds the opposite of the element: czy_nic set gives AktStany false. False is
    // written for both kinds, true only for invoices from version 33.02.
    const bool akt = !fl("NAGLOWEK", "czy_nic");
    if (!akt || (!wz && v33)) s.own("AktStany", Value(akt));
    const double wtorny = fn("NAGLOWEK", "wtorny");
    // The numbering is crossed: a stored 1 goes out as 2 and any other non-zero value as 1. Zero
    // leaves the element out.
    if (wtorny != 0) s.own("WtornyPierwotny", Value(wtorny == 1 ? 2 : 1));
    if (fl("NAGLOWEK", "rozrach")) s.own("Rozrachunki", Value(true));
    // These fields have three states: 0 means not stated and gives no element, 1 gives true, and
    // any other value gives false.
    for (auto [name, field] :
         {std::pair{"VAT", "do_vat"}, {"FK", "do_fk"}, {"Kasa_Bank", "do_kasy"}}) {
        const double d = fn("NAGLOWEK", field);
        if (d != 0) s.own(name, Value(d == 1));
    }
    if (fn("NAGLOWEK", "lp") > 0) s.own("PozycjaKsiegi", fv("NAGLOWEK", "lp"));
    if (fn("NAGLOWEK", "kol_ks") > 0) s.own("KolumnaKsiegi", fv("NAGLOWEK", "kol_ks"));
    const std::string uwagi_ks = ft("NAGLOWEK", "uwagi_ks");
    // Written as stored, with its spaces and without a length, unlike the texts that go through
    // text(). Trimming is used only to see whether there is anything to write.
    if (!alltrim(uwagi_ks).empty()) s.own("UwagiDoKsiegi", Value(uwagi_ks));
    if (!wz) {
        const std::string stat = ft("NAGLOWEK", "stat_dok");
        // stat_dok is a row of flags read by position: the third character sets MalyPodatnik, the
        // fourth FakturaSpecjalna, so "0010" writes just the first. The length tests keep a short
        // value from being read past its end.
        if (stat.size() >= 3 && stat[2] == '1') s.own("MalyPodatnik", Value(true));
        if (stat.size() >= 4 && stat[3] == '1') s.own("FakturaSpecjalna", Value(true));
    }
    // A failed write of one of these three marks leaves ok as it was, so the header can still
    // succeed. The correction and order headers write the same fields through jpk_marks, where a
    // failure does end the section.
    s.loose("GTU", ft("NAGLOWEK", "oz_tow_gtu"));
    s.loose("SW_MPP", ft("NAGLOWEK", "oz_sw_mpp"));
    s.loose("DOW_DOK", ft("NAGLOWEK", "oz_dow_dok"));
    s.up();
    return s.ok;
}

// A rounded number through its text form, as the runtime's STR and VAL give it: the number
// keeps the decimals of its text, so it is written with all of them.
Value through_text(double v, int width, int decimals) {
    // With 3 decimals 2.5 becomes "2.500", is read back as 2.5 and is marked as having three
    // decimals, so the XML shows 2.500. Passing the bare number would lose the trailing zeros.
    return Value(val(alltrim(str(v, width, decimals))), -1, decimals);
}

}  // namespace

// Numbers start at 1 so that 0 can mean an unknown code. The comparison is exact, upper case and
// without padding.
int vxml_type_number(const std::string& code) {
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (code == kTypes[i]) return static_cast<int>(i) + 1;
    return 0;
}

// ---- Kinds -----------------------------------------------------------------------------------

bool zakres_dok() {
    // Works on whatever record DOKUMENT stands on, so the caller must have found the document's
    // kind first. Kinds with oper_kier "s" pass for magazyn 1, 3, 4 or 7 unless fiskalny is 2;
    // kinds with "z" pass only for magazyn 1.
    const std::string oper = ft("DOKUMENT", "oper_kier"), mag = ft("DOKUMENT", "magazyn");
    const std::string fisk = ft("DOKUMENT", "fiskalny");
    if (oper == "s" && (mag == "1" || mag == "3" || mag == "4" || mag == "7") && fisk != "2")
        return true;
    return oper == "z" && mag == "1";
}

// Turns the kind's settings in DOKUMENT and the header's symbol into one of the type codes. The
// branches overlap and the first match wins, so their order is part of the rule. An unmatched
// combination leaves cTypDok empty and returns false, which fdok2xml treats as a document to skip.
bool ftyp_dok(std::string& cTypDok) {
    cTypDok.clear();
    const std::string o = ft("DOKUMENT", "oper_kier"), m = ft("DOKUMENT", "magazyn");
    const std::string r = alltrim(ft("DOKUMENT", "rodz_ewid")), v = ft("DOKUMENT", "vat");
    const std::string f = ft("DOKUMENT", "fiskalny"), kind = ft("NAGLOWEK", "dokument");
    // A blank rodz_ewid matches none of the lists. A kind with "s", magazyn 3 and both flags 0 but
    // no rodz_ewid therefore falls through to SN or WZ and does not become an invoice.
    auto in = [&](const char* list) { return !r.empty() && contains(r, list); };
    const char* code = nullptr;
    // The symbol is compared with its trailing space, as the field stores it. The same settings
    // give FV for other symbols but WZ for "Wz ", because that symbol is turned away here and
    // caught further down. The SN test has to stay ahead of the WZ one, which accepts any symbol.
    if (o == "s" && m == "3" && in("FV|WD|EX|NO|SW|ND|WT|IS|DN|OS") && v == "0" && f == "0" &&
        kind != "Wz ")
        code = "FV";
    else if (o == "s" && m == "3" && in("FV|WD|EX|NO|SW|ND|WT|IS|DN") && v == "1" && f == "0")
        code = "KF";
    else if (o == "s" && m == "4" && in("FV|WD|EX|NO|SW|ND|WT|IS|DN") && v == "1" && f == "0")
        code = "ZF";
    else if (o == "s" && m == "3" && v == "0" && f == "0" && kind == "Sn ")
        code = "SN";
    else if (o == "s" && m == "3" && v == "0" && f == "0")
        code = "WZ";
    else if (o == "s" && m == "3" && v == "0" && f == "1")
        code = "PR";
    else if (o == "s" && m == "4" && v == "1" && f == "1")
        code = "ZP";
    else if (o == "z" && m == "1")
        code = "PW";
    else if (o == "s" && m == "1")
        code = "WW";
    else if (o == "s" && m == "7")
        code = "ZA";
    if (code) cTypDok = code;
    return !cTypDok.empty();
}

// Moves KONTRAHE to the customer of the current header and leaves it there, with no guard, for
// whoever calls next. The result is true whether or not the customer was found, and the search
// uses the order the table already has.
bool fprzedrek() {
    area("KONTRAHE").seek(Value(memvar::text("p_przds") + ft("NAGLOWEK", "kontrahent")));
    return true;
}

// ---- The document ----------------------------------------------------------------------------

namespace {
using HeaderWriter = bool (*)(std::string&, const std::string&);
// Corrections, receipts and internal documents have headers of their own; a code not listed gets
// the invoice header. A new type in ftyp_dok that needs different elements must be added here too,
// or it is written as an invoice.
HeaderWriter header_writer(const std::string& code) {
    if (code == "PW" || code == "WW") return fnagl_pw;
    if (code == "WZ") return fnagl_wz;
    if (code == "PR" || code == "SN") return fnagl_pr;
    if (code == "KF" || code == "ZF") return fnagl_kf;
    if (code == "ZP") return fnagl_zp;
    if (code == "ZA") return fnagl_za;
    return fnagl_fv;
}
}  // namespace

// Checks the document, writes it as Dokument with header, lines and footer, then reports. With
// lGenerator the document is one of a run: the VAT-rate table is switched for it and the outcome
// goes to frap_opis. Without it the user sees a message only on trouble. Returns "" when nothing
// failed and "T" otherwise; a document skipped as out of scope or of an unsupported type also
// returns "".
std::string fdok2xml(bool lGenerator) {
    bool zwrot = !run_error();
    std::string opisbledu;
    std::string cTypDok;
    bool ok_dok = false;
    const std::string przds = memvar::text("p_przds"), zkld = memvar::text("p_zkld");
    db::KeepArea keep_lines(&area("POZYCJE"), db::KeepArea::kRecord);
    const std::string dokument = ft("NAGLOWEK", "dokument"), nr = ft("NAGLOWEK", "nr_dowodu");
    // skip and zwrot are kept apart on purpose: a skipped document writes nothing but is no
    // failure, so in a run the next document can still be exported. zwrot set to false stops the
    // run through vxml_blad.
    bool skip = false;
    // This search also places DOKUMENT on the record that zakres_dok, ftyp_dok and the choice of
    // rate table read afterwards, so it has to come first.
    if (zwrot && !area("DOKUMENT").seek(Value(przds + zkld + dokument))) {
        opisbledu = "Brak dokumentu w DOKUMENT.dbf";
        zwrot = false;
    }
    // A header that names no customer (an internal document, an undocumented sale: its code
    // is blank or 0) has none to find; a kind whose header writes a buyer is refused by the
    // buyer's section. A code that names a customer who is gone is refused here, whatever the
    // kind.
    const std::string kontrahent = ft("NAGLOWEK", "kontrahent");
    if (zwrot && val(kontrahent) != 0 && !area("KONTRAHE").seek(Value(przds + kontrahent))) {
        opisbledu = "Brak kontrahenta w KONTRAHE.dbf";
        zwrot = false;
    }
    // The header must belong to the company and branch being exported, be marked as current and be
    // of a kind in scope. Failing any of these skips the document with a note and raises no error.
    if (zwrot && !(ft("NAGLOWEK", "przeds") + ft("NAGLOWEK", "zaklad") == przds + zkld &&
                   fl("NAGLOWEK", "aktualny") && zakres_dok())) {
        opisbledu = "nie wyeksportowany - poza zakresem";
        skip = true;
    }
    if (zwrot && !skip) {
        // ok_dok stays false for every earlier refusal as well, which is how the reporting below
        // tells a document that was never started from one that broke while being written.
        ok_dok = ftyp_dok(cTypDok);
        if (!ok_dok) {
            opisbledu = "nieobsl`ugiwany typ dokumentu";
            skip = true;
        }
    }
    if (zwrot && !skip) {
        tk::WindowGuard okienko(
            tk::kom4(Value("eksport dok. " + dokument + " " + nr + " do pliku *.XML")));
        int oldstawki = 0;
        bool open_stawki = false;
        if (lGenerator) {
            // The rate table depends on the direction of the document: 1 for oper_kier "s" and 2
            // otherwise. The number of the table in use before comes back in oldstawki for the
            // restore after writing.
            const int kind = ft("DOKUMENT", "oper_kier") == "s" ? 1 : 2;
            open_stawki = suite::ini_stawki(kind, {}, &oldstawki);
            if (!open_stawki) {
                opisbledu = "Nie zainicjowano stawek podatkowych!";
                zwrot = false;
            }
        }
        // When the rates could not be set up zwrot is already false, so the section starts failed
        // and every step down to the last up() does nothing. The error text set above is kept.
        Section s(opisbledu, zwrot);
        // Three levels are opened here, Dokument, DaneDokumentu and one named after the type code,
        // and the three up() calls at the end close them. Header, lines and footer each return to
        // the type node when they succeed, so the count must stay matched.
        s.node("Dokument");
        s.plain("TypDokumentu", Value(vxml_type_number(cTypDok)));
        s.node("DaneDokumentu");
        s.node(cTypDok);
        const bool internal = cTypDok == "PW" || cTypDok == "WW";
        if (s.ok) s.ok = header_writer(cTypDok)(opisbledu, cTypDok);
        // A correction carries the lines of the document it corrects before its own.
        if (s.ok && cTypDok == "KF")
            s.ok =
                fpozy2xml(opisbledu, cTypDok, Value(padl(alltrim(ft("NAGLOWEK", "nr_obcego")), 6)));
        if (s.ok) s.ok = internal ? fpozw2xml(opisbledu, cTypDok) : fpozy2xml(opisbledu, cTypDok);
        if (s.ok) s.ok = internal ? fstopw2xml(opisbledu, cTypDok) : fstopa2xml(opisbledu, cTypDok);
        s.up();
        s.up();
        s.up();
        zwrot = s.ok;
        // The restoring call stands before the test of zwrot, so the old table is brought back
        // after a failed document too. Testing zwrot last means a failed restore does not replace
        // the error the document already had.
        if (open_stawki && oldstawki > 0 && !suite::ini_stawki(oldstawki) && zwrot) {
            opisbledu = "Nie odtworzono stawek podatkowych!";
            zwrot = false;
        }
    }
    const std::string doc_text = alltrim(dokument) + " " + alltrim(nr);
    if (lGenerator) {
        if (zwrot && ok_dok) opisbledu = "Dokument poprawny";
        // When the run had failed before this document, nothing is reported for it and the flag is
        // left set. Otherwise each document is logged, good, skipped or failed, and only a failed
        // one sets the flag.
        if (!run_error()) {
            frap_opis(doc_text, opisbledu);
            memvar::assign("vxml_blad", Value(!zwrot));
        }
    } else if (!ok_dok) {
        tk::kom3(Value::array({Value("Dokument " + doc_text), Value(opisbledu)}), 0, 0, 4);
        // The file of this one document would hold no document: the closing writes none.
        memvar::assign("vxml_blad", Value(true));
    } else if (!zwrot) {
        tk::kom3(Value::array(
            {Value("Podczas generowania pliku XML wysta`pil` bl`a`d:"), Value(opisbledu)}));
        memvar::assign("vxml_blad", Value(true));
    }
    return zwrot ? "" : "T";
}

bool fnagl_fv(std::string& opisbledu, const std::string&) {
    return header(opisbledu, false);
}

bool fnagl_wz(std::string& opisbledu, const std::string&) {
    return header(opisbledu, true);
}

// ---- Receipts, corrections and orders --------------------------------------------------------

namespace {

enum class Family { Receipt, Correction, ReceiptCorrection, Order };

// The number, own number and seller of every header of the family (rows 1 to 4).
void identity(Section& s) {
    s.text("SymbolDokumentu", ft("NAGLOWEK", "dokument"));
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
    if (s.require(!nr.empty(), "Brak numeru dokumentu"))
        s.plain("NumerDokumentu", Value(nr), Value(static_cast<double>(nr.size())));
    const double numer = val(ft("NAGLOWEK", "numer"));
    if (s.require(numer != 0, "Brak wl`as`ciwego numeru dokumentu"))
        s.plain("NumerWlasciwyDok", Value(numer));
    if (s.ok) s.ok = fkontr(s.err, "Sprzedawca", Value("ZAKLAD"));
}

// The buyer, and the payer when the header names one.
void parties(Section& s) {
    // Both lookups move KONTRAHE inside fkontr and put it back on return, so the order of the two
    // calls decides only the order of the nodes.
    if (s.ok) s.ok = fkontr(s.err, "Kupujacy", Value("KONTRAHE"), fv("NAGLOWEK", "kontrahent"));
    const std::string platnik = ft("NAGLOWEK", "platnik");
    if (s.ok && !alltrim(platnik).empty() && val(platnik) != 0)
        s.ok = fkontr(s.err, "Platnik", Value("KONTRAHE"), Value(platnik));
}

int netto_brutto() {
    return !fl("NAGLOWEK", "od_brutta") ? 1 : (memvar::log("sp_stawki") ? 2 : 3);
}

// Same crossed numbering as in the invoice header: a stored 1 is written as 2, another non-zero
// value as 1, and 0 not at all.
void wtorny(Section& s) {
    const double w = fn("NAGLOWEK", "wtorny");
    if (w != 0) s.own("WtornyPierwotny", Value(w == 1 ? 2 : 1));
}

// Written through text(), so a failed write ends the section here, unlike the loose writes of the
// invoice header.
void jpk_marks(Section& s) {
    s.text("GTU", ft("NAGLOWEK", "oz_tow_gtu"));
    s.text("SW_MPP", ft("NAGLOWEK", "oz_sw_mpp"));
    s.text("DOW_DOK", ft("NAGLOWEK", "oz_dow_dok"));
}

// The corrected document: the header whose reference the correction names in nr_obcego.
void corrected(Section& s) {
    if (!s.ok) return;
    // Padded to six characters on the left because the reference forms the end of the search key;
    // the blank test trims it again, since padding makes even an empty reference six spaces long.
    const std::string ref = padl(alltrim(ft("NAGLOWEK", "nr_obcego")), 6);
    if (!s.require(!alltrim(ref).empty(), "Brak informacji o dokumencie korygowanym")) return;
    // The values are copied into locals because the corrected header is in the same table as the
    // correction. When the inner block ends, the guard moves NAGLOWEK back to the correction, and
    // the field helpers would then read the wrong document.
    std::string dokument, nr;
    double numer = 0;
    Date data;
    bool found = false;
    {
        db::WorkArea& n = area("NAGLOWEK");
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        // Order 3 is searched by company, branch and reference. The guard was made before this
        // line, so it is the previous order that gets restored.
        n.set_order(3);
        if (n.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + ref))) {
            found = true;
            dokument = ft("NAGLOWEK", "dokument");
            nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
            numer = val(ft("NAGLOWEK", "numer"));
            data = fd("NAGLOWEK", "data_dok");
        }
    }
    if (!s.require(found, "Brak dokumentu korygowanego")) return;
    s.text("SymbolDokumKoryg", dokument);
    if (s.require(!nr.empty(), "Brak numeru dokumentu"))
        s.plain("NumerDokumKoryg", Value(nr), Value(static_cast<double>(nr.size())));
    if (s.require(numer != 0, "Brak wl`as`c. nru dokumentu koryg."))
        s.plain("NumerWlascDokumKoryg", Value(numer));
    if (s.require(!data.empty(), "Brak daty dokumentu korygowanego"))
        s.date("DataDokumKoryg", data, true);
}

// The headers of receipts (PR, SN), corrections (KF, ZF) and receipt corrections (ZP).
bool family_header(std::string& opisbledu, Family f) {
    Section s(opisbledu, !run_error());
    const bool kf = f == Family::Correction;
    // The family decides the optional parts. Both kinds of correction get the duplicate date, the
    // corrected document and the stat_dok flags; only Correction adds buyer, payer, Rozrachunki
    // and the three marks. Receipts get none of these.
    const bool correction = kf || f == Family::ReceiptCorrection;
    s.node("Naglowek");
    identity(s);
    if (kf) parties(s);
    const Date ddok = fd("NAGLOWEK", "data_dok");
    if (s.require(!ddok.empty(), "Brak daty wystawienia dokumentu"))
        s.date("DataDokumentu", ddok, true);
    // The program keeps a sale date in data_wpl only when it differs from the delivery date
    // (data_dost), and that only when it differs from the issue date; a due date left empty
    // means payable on the day of issue (as the invoice header reads them).
    Date dwpl = fd("NAGLOWEK", "data_wpl"), dplat = fd("NAGLOWEK", "data_plat");
    // Order matters: the delivery date is tried before the issue date. With data_dost on 7 March
    // and the document issued on 5 March, an empty data_wpl gives 7 March as the sale date.
    if (dwpl.empty()) dwpl = fd("NAGLOWEK", "data_dost");
    if (dwpl.empty()) dwpl = ddok;
    if (dplat.empty()) dplat = ddok;
    if (s.require(!dwpl.empty(), "Brak daty sprzedax`y")) s.date("DataSprzedazy", dwpl, true);
    if (s.require(!dplat.empty(), "Brak terminu pl`atnos`ci"))
        s.date("TerminPlatnosci", dplat, true);
    s.date("DataZaplaty", fd("NAGLOWEK", "data_zapl"), false);
    const Date dobow = fd("NAGLOWEK", "data_obow");
    if (s.require(!dobow.empty(), "Brak daty obowia`zku podatkowego"))
        s.date("DataObowPodat", dobow, true);
    s.date("DataDostawy", fd("NAGLOWEK", "data_dost"), false);
    if (correction) {
        s.date("DataDuplikatu", fd("NAGLOWEK", "data_dpl"), false);
        corrected(s);
    }
    const int nb = netto_brutto();
    // The default 1 is left out here whatever the export version, and AktStany below is likewise
    // written only as false. The invoice header differs in both from version 33.02 on.
    if (nb != 1) s.own("NETTO_BRUTTO", Value(nb));
    s.number("ProcentBonifikaty", fn("NAGLOWEK", "bon_proc"));
    if (!memvar::log("sp_bonifki")) s.own("ZaokrBonifikaty", Value(2));
    if (fl("NAGLOWEK", "czy_nic")) s.own("AktStany", Value(false));
    wtorny(s);
    if (kf && fl("NAGLOWEK", "rozrach")) s.own("Rozrachunki", Value(true));
    for (auto [name, field] :
         {std::pair{"VAT", "do_vat"}, {"FK", "do_fk"}, {"Kasa_Bank", "do_kasy"}}) {
        const double d = fn("NAGLOWEK", field);
        if (d != 0) s.own(name, Value(d == 1));
    }
    if (fn("NAGLOWEK", "lp") > 0) s.own("PozycjaKsiegi", fv("NAGLOWEK", "lp"));
    if (fn("NAGLOWEK", "kol_ks") > 0) s.own("KolumnaKsiegi", fv("NAGLOWEK", "kol_ks"));
    const std::string uwagi_ks = ft("NAGLOWEK", "uwagi_ks");
    if (!alltrim(uwagi_ks).empty()) s.own("UwagiDoKsiegi", Value(uwagi_ks));
    if (correction) {
        const std::string stat = ft("NAGLOWEK", "stat_dok");
        if (stat.size() >= 3 && stat[2] == '1') s.own("MalyPodatnik", Value(true));
        if (stat.size() >= 4 && stat[3] == '1') s.own("FakturaSpecjalna", Value(true));
    }
    if (kf) jpk_marks(s);
    s.up();
    return s.ok;
}

}  // namespace

bool fnagl_pr(std::string& opisbledu, const std::string&) {
    return family_header(opisbledu, Family::Receipt);
}

bool fnagl_kf(std::string& opisbledu, const std::string&) {
    return family_header(opisbledu, Family::Correction);
}

bool fnagl_zp(std::string& opisbledu, const std::string&) {
    return family_header(opisbledu, Family::ReceiptCorrection);
}

// Orders do not use family_header: they have a completion date in place of sale, due and tax-point
// dates, and carry no posting or bookkeeping fields.
bool fnagl_za(std::string& opisbledu, const std::string&) {
    Section s(opisbledu, !run_error());
    s.node("Naglowek");
    identity(s);
    parties(s);
    const Date ddok = fd("NAGLOWEK", "data_dok");
    if (s.require(!ddok.empty(), "Brak daty wystawienia dokumentu"))
        s.date("DataDokumentu", ddok, true);
    // Required, yet written as a block: the reading side takes it as an optional block.
    const Date realizacja = fd("NAGLOWEK", "data_plat");
    if (s.require(!realizacja.empty(), "Brak daty realizacji"))
        s.date("DataRealizacji", realizacja, false);
    s.date("DataDuplikatu", fd("NAGLOWEK", "data_dpl"), false);
    // Written for every order, including the value 1 that the other headers may leave out.
    s.own("NETTO_BRUTTO", Value(netto_brutto()));
    s.number("ProcentBonifikaty", fn("NAGLOWEK", "bon_proc"));
    jpk_marks(s);
    if (!memvar::log("sp_bonifki")) s.own("ZaokrBonifikaty", Value(2));
    wtorny(s);
    const double status = fn("NAGLOWEK", "status");
    // Only a status above 0 and below 4 is passed on; 0 or 4 leaves the element out and does not
    // fail the order.
    if (status > 0 && status < 4) s.own("Status", Value(status));
    s.up();
    return s.ok;
}

// ---- Internal receipts and issues ------------------------------------------------------------

bool fnagl_pw(std::string& opisbledu, const std::string&) {
    // Used for both PW and WW. There is no buyer or payer, and the sale and payment dates are
    // absent; what is special is the link to the other document of a stock transfer.
    Section s(opisbledu, !run_error());
    s.node("Naglowek");
    s.text("SymbolDokumentu", ft("NAGLOWEK", "dokument"));
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
    if (s.require(!nr.empty(), "Brak numeru dokumentu"))
        s.plain("NumerDokumentu", Value(nr), Value(static_cast<double>(nr.size())));
    const double numer = val(ft("NAGLOWEK", "numer"));
    if (s.require(numer != 0, "Brak wl`as`ciwego numeru dokumentu"))
        s.plain("NumerWlasciwyDok", Value(numer));
    if (s.ok) s.ok = fkontr(opisbledu, "Sprzedawca", Value("ZAKLAD"));
    const Date ddok = fd("NAGLOWEK", "data_dok");
    if (s.require(!ddok.empty(), "Brak daty wystawienia dokumentu"))
        s.date("DataDokumentu", ddok, true);
    s.date("DataDuplikatu", fd("NAGLOWEK", "data_dpl"), false);
    const std::string dok_obcego = ft("NAGLOWEK", "dok_obcego"),
                      nr_obcego = ft("NAGLOWEK", "nr_obcego");
    // The symbol and number of the other transfer document must be both given or both blank; one
    // without the other ends the header. With both blank no link is written and no search is made.
    const bool has_dok = !alltrim(dok_obcego).empty(), has_nr = !alltrim(nr_obcego).empty();
    s.require(has_dok == has_nr, "Bl`a`d okres`lenia dokumentu przesunie`cia");
    s.text("SymbolDokPrzes", dok_obcego);
    s.text("NumerDokPrzes", nr_obcego);
    if (s.ok && has_dok && has_nr) {
        db::WorkArea& n = area("NAGLOWEK");
        // The optional keeps "not found" apart from a found document whose own number is 0. Only
        // the first is an error.
        std::optional<double> other;
        {
            db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
            // Order 4 is searched by company, branch, symbol and number. The fields enter the key
            // untrimmed, with their stored padding. The block closes before anything more is
            // written, so the reads below see the current header again.
            n.set_order(4);
            if (n.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + dok_obcego +
                             nr_obcego)))
                other = val(ft("NAGLOWEK", "numer"));
        }
        // require() returns true only when the value is present, which is what makes reading
        // *other valid here.
        if (s.require(other.has_value(), "Brak drugiego dokumnetu przesunie`cia"))
            s.own("NumerWlascDokPrzes", Value(*other));
    }
    const int nb = !fl("NAGLOWEK", "od_brutta") ? 1 : (memvar::log("sp_stawki") ? 2 : 3);
    if (nb != 1) s.own("NETTO_BRUTTO", Value(nb));
    const double fk = fn("NAGLOWEK", "do_fk");
    if (fk != 0) s.own("FK", Value(fk == 1));
    s.up();
    return s.ok;
}

// Line table for PW and WW: purchase and selling price with the net value, without discount or VAT
// amount. The net value is worked out here and not read from the line.
bool fpozw2xml(std::string& opisbledu, const std::string&) {
    Section s(opisbledu, !run_error());
    s.node("Tabela-pozycje");
    db::WorkArea& poz = area("POZYCJE");
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_stan(&area("STAN_MAG"), db::KeepArea::kOrderRecord);
    poz.set_order(1);
    // vxmltow searches STAN_MAG without choosing an order, so order 2 must be set before the loop.
    // The guards above put order and record back for both tables.
    area("STAN_MAG").set_order(2);
    const std::string ref = ft("NAGLOWEK", "odnosnik");
    const std::string przeds = ft("NAGLOWEK", "przeds"), zaklad = ft("NAGLOWEK", "zaklad");
    const int dec = static_cast<int>(memvar::num("sp_ilosc", 2));
    if (poz.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + ref + str(1, 5)))) {
        // Records of one document lie together in this order, so the walk ends at the first one
        // with another reference, branch or company. After a failure the loop still runs to that
        // point, but the steps write nothing.
        while (!poz.eof() && ft("POZYCJE", "odnosnik") == ref &&
               ft("POZYCJE", "zaklad") == zaklad && ft("POZYCJE", "przeds") == przeds) {
            s.node("Pozycja");
            s.plain("Lp", Value(val(ft("POZYCJE", "nr_poz"))), Value(5));
            if (s.ok) s.ok = vxmltow(opisbledu);
            // The price is rounded before it is multiplied, so the net value agrees with the price
            // shown: 2.344 becomes 2.34, and 3 pieces give 7.02, where the unrounded price would
            // give 7.03.
            const double cena = e_round(fn("POZYCJE", "cena"), 2);
            s.plain("Ilosc", through_text(fn("POZYCJE", "ilosc"), 13, dec));
            s.plain("CenaZakupu", Value(cena, -1, 2));
            s.own("CenaSprzedazy", fv("POZYCJE", "cena_sp"));
            s.plain("WartoscNETTO", Value(e_round(cena * fn("POZYCJE", "ilosc"), 2), -1, 2));
            s.up();
            poz.skip(1);
        }
    }
    s.up();
    return s.ok;
}

// Internal documents have a short footer: the net value stored in the header and the remarks, with
// no VAT, gross, currency or form of payment.
bool fstopw2xml(std::string& opisbledu, const std::string&) {
    Section s(opisbledu, !run_error());
    s.node("Stopka");
    s.plain("WartoscNETTO", fv("NAGLOWEK", "wartosc"));
    s.text("Uwagi", ft("NAGLOWEK", "uwagi"));
    s.up();
    return s.ok;
}

// ---- Parties ---------------------------------------------------------------------------------

bool fkontr(std::string& opisbledu, const std::string& cTypKontr, const Value& cAlias,
            const Value& cKontr) {
    // Writes one party under the node name given in cTypKontr. A character cKontr for a buyer or
    // payer means a search in KONTRAHE; in other cases the record the table already stands on is
    // used, as for the seller.
    bool zwrot = !run_error();
    const std::string alias = cAlias.is_char() ? cAlias.str() : "kontrahe";
    const bool customer = cTypKontr == "Kupujacy" || cTypKontr == "Platnik";
    // Declared outside the block so that the guard lives until the function returns. The fields
    // below are read from the found customer, and only afterwards does KONTRAHE go back to its
    // former order and record.
    std::optional<db::KeepArea> keep;
    if (zwrot && cKontr.is_char() && customer) {
        db::WorkArea& k = area("KONTRAHE");
        keep.emplace(&k, db::KeepArea::kOrderRecord);
        k.set_order(1);
        zwrot = k.seek(Value(memvar::text("p_przds") + cKontr.str()));
        if (!zwrot)
            opisbledu = std::string("Brak ") +
                        (cTypKontr == "Kupujacy" ? "kontrahenta" : "pl`atnika") + " w bazie !";
    }
    if (!zwrot) return false;
    db::WorkArea& w = area(upper_ascii(alias).c_str());
    // Customer-only fields are gated on the role and the table together, so another table passed
    // in is not asked for columns such as data_wyd or limit_z.
    const bool cust = customer && upper_ascii(alias) == "KONTRAHE";
    const bool seller = cTypKontr == "Sprzedawca" && alias == "ZAKLAD";
    // The branch table is the suite administration's; a field its layout lacks reads as empty.
    auto text = [&](const char* f) {
        // Only text fields are checked for existence. Numbers, dates and flags are read directly,
        // and all of those reads are under the customer condition.
        return db::has_field(w, f) ? db::field_text(w, f) : std::string();
    };
    auto num = [&](const char* f) { return db::field_num(w, f); };
    Section s(opisbledu, true);
    s.node(cTypKontr);
    // The short and full names go straight into the party's node; every later text gets a node of
    // its own.
    s.text("SkrotNazwy", text("skrot"), true);
    s.text("Nazwa", text("nazwa"), true);
    if (cust) s.text("DlugaNazwa", text("nazwa"));
    for (auto [name, field] : {std::pair{"KodPocztowy", "kod"},
                               {"Miejscowosc", "miasto"},
                               {"Poczta", "poczta"},
                               {"Ulica", "ulica"},
                               {"NrDomu", "nr_d"},
                               {"NrMieszkania", "nr_m"}})
        s.text(name, text(field));
    if (seller) s.text("Powiat", text("powiat"));
    for (auto [name, field] : {std::pair{"Regon", "regon"},
                               {"NIP", "nip"},
                               {"Skrytka", "skrytka"},
                               {"Telefon", "tel"},
                               {"Fax", "fax"}})
        s.text(name, text(field));
    if (cust) {
        for (auto [name, field] : {std::pair{"Uwagi", "uwagi"},
                                   {"Uwagi1", "uwagi1"},
                                   {"Uwagi2", "uwagi2"},
                                   {"Opis", "opis"}})
            s.text(name, text(field));
        s.number("DostawcaOdbiorca", val(text("dostawca")));
    }
    for (auto [name, field] : {std::pair{"Bank", "bank"},
                               {"Konto", "konto"},
                               {"Bank1", "bank1"},
                               {"Konto1", "konto1"},
                               {"Bank2", "bank2"},
                               {"Konto2", "konto2"},
                               {"Bank3", "bank3"},
                               {"Konto3", "konto3"},
                               {"Bank4", "bank4"},
                               {"Konto4", "konto4"},
                               {"Bank5", "bank5"},
                               {"Konto5", "konto5"}})
        s.text(name, text(field));
    if (cust) {
        s.text("OsobaUprawniona", text("osoba"));
        s.text("Numer", text("numer"));
    }
    s.text("Email", text("email"));
    if (cust) {
        s.text("Pesel", text("pesel"));
        s.text("Dowodosobisty", text("dow_os"));
        const Value d = db::field_value(w, "data_wyd");
        s.date("DataWydania", d.is_date() ? d.date() : Date{}, false);
        s.text("OrganWydajacy", text("organ_wyd"));
        s.number("Grupa", val(text("grupa")));
        // Written for every customer: 1 when wybrany is set, otherwise 2. PlatnikVAT below is
        // different, appearing only when the customer is not a VAT payer.
        s.own("RodzajKontrahenta", Value(db::field_value(w, "wybrany").as_log(false) ? 1 : 2));
        s.number("Upust", num("upust"));
        if (!db::field_value(w, "czy_vat").as_log(false)) s.own("PlatnikVAT", Value(false));
        s.number("Limit", num("limit_z"));
        s.number("TerminPlatnosci", num("termin_pla"));
        s.number("LimitOpakKwota", num("op_limit"));
        s.number("LimitOpakProc", num("op_limit_p"));
        s.text("ILN", text("iln"));
    }
    s.up();
    return s.ok;
}

// ---- Lines and footer ------------------------------------------------------------------------

bool fpozy2xml(std::string& opisbledu, const std::string&, const Value& cOdnKor) {
    // Serves two tables: with a character cOdnKor it writes the lines of that other document as
    // the old lines of a correction, otherwise the lines of the current header. Company and branch
    // come from the current header in both cases.
    Section s(opisbledu, !run_error());
    s.node(cOdnKor.is_char() ? "Tabela-stare-pozycje" : "Tabela-pozycje");
    db::WorkArea& poz = area("POZYCJE");
    db::WorkArea& stan = area("STAN_MAG");
    db::KeepArea keep_poz(&poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_stan(&stan, db::KeepArea::kOrderRecord);
    poz.set_order(1);
    // Needed by the search in vxmltow, which relies on the order set by its caller.
    stan.set_order(2);
    const std::string ref = cOdnKor.is_char() ? cOdnKor.str() : ft("NAGLOWEK", "odnosnik");
    const std::string przeds = ft("NAGLOWEK", "przeds"), zaklad = ft("NAGLOWEK", "zaklad");
    const bool cur = currency_document();
    const bool v33 = por_str(memvar::text("vxml_werja"), "33.02", ">=");
    const int dec = static_cast<int>(memvar::num("sp_ilosc", 2));
    if (poz.seek(Value(memvar::text("p_przds") + memvar::text("p_zkld") + ref + str(1, 5)))) {
        while (!poz.eof() && ft("POZYCJE", "odnosnik") == ref &&
               ft("POZYCJE", "zaklad") == zaklad && ft("POZYCJE", "przeds") == przeds) {
            s.node("Pozycja");
            s.plain("Lp", Value(val(ft("POZYCJE", "nr_poz"))), Value(5));
            if (s.ok) s.ok = vxmltow(opisbledu);
            // A line with an OSS rate record is described by StawkaOSS in place of StawkaVAT, but
            // only from version 33.02; older exports fall back to the line's vat_symbol. The Towar
            // node keeps the rate of the stock record either way.
            const double oss = fn("POZYCJE", "id_st_oss");
            if (s.ok)
                s.ok = v33 && oss > 0 ? vxml_stoss(opisbledu, oss)
                                      : vxmlvat(opisbledu, ft("POZYCJE", "vat_symbol"));
            s.plain("Ilosc", through_text(fn("POZYCJE", "ilosc"), 13, dec));
            // For a currency document price, discounted price, net value and VAT are all taken
            // from the currency columns. They have to switch together, or one line would mix two
            // currencies.
            const double cena_sp = fn("POZYCJE", cur ? "wcena_sp" : "cena_sp");
            s.plain("CenaSprzedazy", fv("POZYCJE", cur ? "wcena_sp" : "cena_sp"));
            const double bon = fn("POZYCJE", "bon_proc");
            if (bon != 0) s.own("BonifikataProc", through_text(bon, 6, 2));
            // The price after discount is written only when it differs from the selling price in
            // the same currency, so its absence means the two are equal.
            if (fn("POZYCJE", cur ? "wcena_pobo" : "cena_pobon") != cena_sp)
                s.own("CenaPoBonifikacie", fv("POZYCJE", cur ? "wcena_pobo" : "cena_pobon"));
            s.plain("WartoscNETTO", fv("POZYCJE", cur ? "wwartosc_p" : "wartosc_p"));
            s.plain("WartoscVAT", fv("POZYCJE", cur ? "wkw_podatk" : "kw_podatku"));
            if (s.ok) {
                const std::string dana =
                    goods::pozddanstr(Value(1), fv("POZYCJE", "odnosnik"), fv("POZYCJE", "nr_poz"));
                if (!dana.empty()) s.own("DanaDodatkowa", Value(dana));
            }
            s.up();
            poz.skip(1);
        }
    }
    s.up();
    return s.ok;
}

// The exchange rate a document in another currency was made at (its rate record, of the kind
// it names: 1 buying, 3 average, else selling); 0 when it has none.
double document_rate(const std::string& waluta) {
    // Taken into a local variable that is handed to the rate lookup; the header record itself is
    // not written here.
    Value id = fv("NAGLOWEK", "id_kurs");
    if (!platform::suite::currency::dajkurs4id(id, waluta, fv("NAGLOWEK", "data_dok"))) return 0;
    const double k = fn("NAGLOWEK", "kurs_walut");
    // The lookup comes first, since this call is given only the kind of rate and no record. A
    // kurs_walut of 1 or 3 is passed on as it is, and anything else, 0 included, becomes 2.
    return platform::suite::currency::wart_kursu(k == 1 ? 1 : k == 3 ? 3 : 2);
}

// Totals come from the header record and are not summed from the lines. The net and VAT fields are
// chosen by the same currency test as in the line table.
bool fstopa2xml(std::string& opisbledu, const std::string&) {
    Section s(opisbledu, !run_error());
    const bool cur = currency_document();
    s.node("Stopka");
    s.text("FormaPlatnosci", ft("NAGLOWEK", "forma_plat"));
    const double netto = fn("NAGLOWEK", cur ? "wal_wart" : "wartosc");
    const double vat = fn("NAGLOWEK", cur ? "wal_vat" : "kw_podatku");
    s.plain("WartoscNETTO", fv("NAGLOWEK", cur ? "wal_wart" : "wartosc"));
    s.plain("WartoscVAT", fv("NAGLOWEK", cur ? "wal_vat" : "kw_podatku"));
    // Gross is calculated, not stored: net 100.10 and VAT 23.02 give 123.12, rounded to two
    // decimals and marked as having two.
    s.own("WartoscBRUTTO", Value(e_round(netto + vat, 2), -1, 2));
    const std::string waluta = alltrim(ft("NAGLOWEK", "waluta"));
    // This depends on the currency code alone, not on the export version. Before 33.02 a foreign
    // code is still named here while the amounts come from the wartosc and kw_podatku fields.
    if (!waluta.empty() && !contains(waluta, "PLN|PLZ")) s.text("Waluta", waluta);
    // The amounts in the currency go with the rate they were made at, so that a receiver turns
    // them into zloty as the document did.
    if (cur) {
        const double kurs = document_rate(waluta);
        // A rate of 0 means none was found; the element is then left out and the footer still
        // succeeds.
        if (kurs > 0) s.own("KursWaluty", Value(kurs, 12, 4));
    }
    s.text("OsobaUprawniona", ft("NAGLOWEK", "osoba"));
    s.text("Uwagi", ft("NAGLOWEK", "uwagi"));
    s.up();
    return s.ok;
}

// ---- Goods and rates -------------------------------------------------------------------------

bool vxmltow(std::string& opisbledu) {
    // Describes the goods of the current POZYCJE line from the matching STAN_MAG record. It leaves
    // STAN_MAG on that record; the line writers that call it hold the guard that moves it back.
    Section s(opisbledu, !run_error());
    if (!s.ok) return false;
    const std::string material = ft("POZYCJE", "material");
    const double mag = fn("POZYCJE", "magazyn");
    // The purchase price takes part in the key only when sp_ceny is on; otherwise 0 is used, so
    // lines of the same goods at different prices lead to one stock record.
    const double cena = memvar::log("sp_ceny") ? fn("POZYCJE", "cena") : 0;
    // Price and warehouse are fixed-width parts of the key: 12.5 becomes "12.50" right-aligned in
    // 13 characters and warehouse 1 becomes "1" in 3. Other widths would not match the index.
    const std::string key = memvar::text("p_przds") + memvar::text("p_zkld") + "11" + material +
                            str(cena, 13, 2) + str(mag, 3);
    if (!area("STAN_MAG").seek(Value(text::_pl(key)))) {
        // Returns before any node is opened, so the message names the goods and warehouse and no
        // empty Towar is left behind.
        opisbledu =
            "Brak towaru: " + text::_p(alltrim(material)) + " w mag. " + alltrim(str(mag, 3));
        return false;
    }
    s.node("Towar");
    const std::string skrot = alltrim(ft("STAN_MAG", "material"));
    if (s.require(!skrot.empty(), "Pusty skro`t towaru")) s.text("Skrot", skrot, true);
    const std::string nazwa = alltrim(ft("STAN_MAG", "nazwa_mat"));
    if (s.require(!nazwa.empty(), "Pusta nazwa towaru")) s.text("Nazwa", nazwa, true);
    s.own("NrMagazynu", fv("STAN_MAG", "magazyn"));
    // This is the rate on the stock record; the rate of the line itself is written separately by
    // fpozy2xml.
    if (s.ok) s.ok = vxmlvat(opisbledu, ft("STAN_MAG", "vat_symbol"));
    if (s.ok) {
        const std::string jm = suite::jm_nazwa(fv("STAN_MAG", "jm"));
        if (!alltrim(jm).empty()) s.own("Jm", Value(jm));
    }
    const std::string pkwiu = ft("STAN_MAG", "pkwiu");
    if (!alltrim(pkwiu).empty())
        s.own("PKWiU", Value(pkwiu), Value(db::field_width(area("STAN_MAG"), "pkwiu")));
    s.text("EAN_13_8", ft("STAN_MAG", "kodpaskowy"));
    s.text("Uwagi", ft("STAN_MAG", "uwagi"));
    s.text("DlugaNazwa", ft("STAN_MAG", "opis"));
    const std::string grupa = ft("STAN_MAG", "grupa");
    // The group is one letter and its place in "mtwuo" plus one is the number written: m gives 1,
    // w gives 3, o gives 5. The size test turns away an empty or longer value, which then fails as
    // an unknown letter does.
    const size_t g = grupa.size() == 1 ? std::string("mtwuo").find(grupa[0]) : std::string::npos;
    if (s.require(g != std::string::npos, "Bl`a`d definicji grupy"))
        s.own("GrupaTowarowa", Value(static_cast<int>(g) + 1));
    for (auto [name, field] :
         {std::pair{"CenaSp1", "cena1"}, {"CenaSp2", "cena2"}, {"CenaSp3", "cena3"}})
        if (fn("STAN_MAG", field) != 0) s.own(name, fv("STAN_MAG", field));
    // The meaning is turned round: czy_brut set is written as CenySpNETTO false, and net prices
    // are left unsaid as the default.
    if (fl("STAN_MAG", "czy_brut")) s.own("CenySpNETTO", Value(false));
    for (auto [name, field] : {std::pair{"Narzut", "narzut"},
                               {"Marza1", "marza1"},
                               {"Marza2", "marza2"},
                               {"Marza3", "marza3"}})
        if (fn("STAN_MAG", field) != 0) s.own(name, fv("STAN_MAG", field));
    const std::string waluta = ft("STAN_MAG", "waluta");
    if (!alltrim(waluta).empty() && !contains(waluta, "PLN|PLZ")) s.own("Waluta", Value(waluta));
    if (!fl("STAN_MAG", "aktualny")) s.own("WalutaSpZak", Value(2));
    s.text("PLU", ft("STAN_MAG", "plu"));
    s.text("NazwaFiskalna", ft("STAN_MAG", "nazwa_fis"));
    const double fisk = val(ft("STAN_MAG", "cenaspfisk"));
    // Values of 1 and below, a blank field included, leave the element out.
    if (fisk > 1) s.own("CenaSpFiskalna", Value(fisk));
    const std::string dzial = ft("STAN_MAG", "dzial");
    if (!alltrim(dzial).empty())
        s.own("DzialFiskalny", Value(dzial), Value(db::field_width(area("STAN_MAG"), "dzial")));
    if (fn("STAN_MAG", "typ_rec") > 0) s.own("TypReceptury", fv("STAN_MAG", "typ_rec"));
    for (auto [name, field] : {std::pair{"Minimum", "minimum"}, {"Maksimum", "maximum"}})
        if (fn("STAN_MAG", field) != 0) s.own(name, fv("STAN_MAG", field));
    if (!fl("STAN_MAG", "blokada")) s.own("BlokadaRezerw", Value(false));
    // Unlike the texts above, this is written even when empty, so each goods node has a GTU
    // element.
    s.own("GTU", Value(alltrim(ft("STAN_MAG", "oz_tow_gtu"))));
    s.up();
    return s.ok;
}

// Writes StawkaVAT for either a line or a stock record. The percentage is looked up from the whole
// symbol, while the kind is decided by its first character.
bool vxmlvat(std::string& opisbledu, const std::string& cStawka) {
    Section s(opisbledu, !run_error());
    const double procent = suite::getprocptu(Value(cStawka));
    s.node("StawkaVAT");
    s.plain("ProcentVAT", Value(procent));
    if (!s.ok) return false;
    int kind = 0;
    const std::string sym = cStawka.size() >= 1 ? cStawka.substr(0, 1) : std::string();
    // Kind 1 is an ordinary rate. The blank is excluded by hand, so an empty or blank symbol ends
    // in the error below.
    if (!sym.empty() && sym != " " && contains(sym, "CDEHIMNORST"))
        kind = 1;
    else if (procent == 0 && sym.size() == 1 &&
             std::string("BAJLPQ").find(sym[0]) != std::string::npos)
        kind = 2 + static_cast<int>(std::string("BAJLPQ").find(sym[0]));
    if (!s.require(kind != 0, "Bl`a`d okres`lenia stawki VAT")) return false;
    // Kind 1 is the default and is not written, so RodzajVAT appears only with values from 2 to 7.
    if (kind > 1) s.own("RodzajVAT", Value(kind));
    s.up();
    return s.ok;
}

bool vxml_stoss(std::string& opisbledu, double nStawka) {
    if (run_error()) return false;
    // Looked up directly and not through area(), so a rate table that is not open gives the same
    // error text as a missing rate and throws no exception.
    db::WorkArea* oss = db::areas().find("OSS_ST");
    // The key is the id right-aligned in three characters, so 7 is searched as two spaces and a 7.
    // The message trims it again.
    const std::string id = str(nStawka, 3);
    // Lives until the function returns, keeping OSS_ST on the found rate while its fields are
    // written and moving it back afterwards.
    std::optional<db::KeepArea> keep;
    bool found = false;
    if (oss) {
        keep.emplace(oss, db::KeepArea::kOrderRecord);
        oss->set_order(1);
        found = oss->seek(Value(id));
    }
    if (!found) {
        opisbledu = "Brak stawki id = " + alltrim(id) + " w bazie stawek";
        return false;
    }
    Section s(opisbledu, true);
    s.node("StawkaOSS");
    // The values as stored; the symbol and the notes (empty ones too) each in a node of its
    // own, where the reading side looks for them.
    s.plain("Kraj", fv("OSS_ST", "kraj"));
    s.plain("Procent", fv("OSS_ST", "procent"));
    // P is written as 1 and any other content, blank included, as 2.
    s.plain("Rodzaj", Value(ft("OSS_ST", "rodzaj") == "P" ? 1 : 2));
    s.own("Symbol", fv("OSS_ST", "symbol"));
    s.own("Uwagi", fv("OSS_ST", "uwagi"));
    s.up();
    return s.ok;
}

namespace {
// These objects exist for what their constructors do: at program start they enter the functions
// under the names that expressions call them by. Renaming a string here breaks the expressions
// that use it.
const expr::Registrar reg_zakres_dok("ZAKRES_DOK", [](expr::Args&) { return Value(zakres_dok()); });
const expr::Registrar reg_fdok2xml("FDOK2XML", [](expr::Args& a) {
    // Without a logical true as its argument the call exports a single document with messages on
    // screen. The expression receives the text result: "" for success, "T" for failure.
    return Value(fdok2xml(a[0].as_log(false)));
});
const expr::Registrar reg_fprzedrek("FPRZEDREK", [](expr::Args&) { return Value(fprzedrek()); });
}  // namespace

}  // namespace exchange
