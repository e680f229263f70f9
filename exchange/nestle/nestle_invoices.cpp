// The Nestle invoice file FAKTURY.TXT (NST2FAKT, ZAPISZ_DOKUMENT, ZAPISZ_NAGLOWEK,
// ZAPISZ_POZYCJE): RPTHDR, then per current sales document of the chosen kinds dated in the period
// and holding a line of goods of a chosen group an INVHDR record, its INVDET records and an INVCNT
// record, last RPTCNT. Invoices (FV) give each line as stored; returns (ZV) each line with its
// sign turned; corrections (KV) each changed line twice, the primary document's line of that
// number with its sign turned and then the corrected line.
#include <cmath>

#include "documents/prices_conversions.h"
#include "exchange/export_fields.h"
#include "exchange/nestle/nestle.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::nestle {

using export_fields::area;
using export_fields::branch;
using export_fields::fd;
using export_fields::fn;
using export_fields::ft;
using export_fields::SavedState;

namespace {

// Cut to n: trimmed, then its first n characters, trimmed again.
std::string cut(const std::string& s, size_t n) {
    // The second trim matters when the cut falls just behind a blank: "AB CD" cut to 3 is "AB "
    // and comes out as "AB".
    return alltrim(alltrim(s).substr(0, n));
}

std::string street(db::WorkArea& k) {
    const std::string nr_d = alltrim(db::field_text(k, "nr_d")),
                      nr_m = alltrim(db::field_text(k, "nr_m"));
    std::string s = alltrim(db::field_text(k, "ulica")) + " " + nr_d;
    // "Polna" with house 5 and flat 3 gives "Polna 5/3". Without a house number the flat follows
    // blanks instead of a slash, and without either the trailing blank goes in the cut.
    if (!nr_m.empty()) s += (nr_d.empty() ? " " : "/") + nr_m;
    return cut(s, 50);
}

// Fields 4 to 8 (payer) or 9 to 13 (buyer) of a customer record.
std::string customer_fields(db::WorkArea& k) {
    // Five fields: code, name, street, postal code and town. The postal code goes out as stored,
    // the others trimmed and cut to their lengths. The record is the one KONTRAHE stands on at the
    // call.
    return cut(db::field_text(k, "kontrahent"), 10) + ";" + cut(db::field_text(k, "nazwa"), 50) +
           ";" + street(k) + ";" + db::field_text(k, "kod") + ";" +
           cut(db::field_text(k, "miasto"), 50);
}

// The header's payer, when it names one (a code of zeros names none).
bool names_payer(const std::string& platnik) {
    return !alltrim(platnik).empty() && platform::val(alltrim(platnik)) != 0;
}

// The last four fields of INVHDR. A document of 1 March payable on 15 March has the term 14.
std::string dates_fields() {
    const Date dok = fd("NAGLOWEK", "data_dok"), plat = fd("NAGLOWEK", "data_plat");
    // No payment date, no term (its difference from the document's date is no number of days).
    const std::string term =
        plat.empty() || dok.empty() ? "" : alltrim(str(static_cast<double>(plat.jd - dok.jd), 2, 0));
    return dtos(dok) + ";" + dtos(fd("NAGLOWEK", "data_wpl")) + ";" + term + ";" + dtos(plat);
}

std::string document_line_a() {
    return "Dokument: " + ft("NAGLOWEK", "dokument") +
           ", nr: " + alltrim(ft("NAGLOWEK", "nr_dowodu")) +
           ", z dnia: " + dtoc(fd("NAGLOWEK", "data_dok"));
}

std::string document_line_b() {
    return "Dokument: " + alltrim(ft("NAGLOWEK", "dokument")) + " " +
           alltrim(ft("NAGLOWEK", "nr_dowodu")) + "  z dnia: " + dtoc(fd("NAGLOWEK", "data_dok"));
}

// ZAPISZ_NAGLOWEK(handle, errhandle, @ok, @cOpis, @cTyp, @cOdnPierw).
bool zapisz_naglowek(RunFile& fak, Report& err, bool& ok, std::string& opis, std::string& typ,
                     std::string& odn_pierw) {
    // Written before any check, so that a reason reported later for this document stands under its
    // name.
    if (!err.line("Dokument: " + alltrim(ft("NAGLOWEK", "dokument")) +
                  ", nr: " + alltrim(ft("NAGLOWEK", "nr_dowodu")) +
                  ", data: " + dtoc(fd("NAGLOWEK", "data_dok"))))
        return false;
    const std::string kier = ft("DOKUMENT", "oper_kier"), mag = ft("DOKUMENT", "magazyn"),
                      vat = ft("DOKUMENT", "vat");
    // Direction "s" is needed for all three kinds. Warehouse mark "4" gives a return whatever the
    // vat mark is, and with "3" the vat mark separates a correction ("1") from an invoice ("0").
    // DOKUMENT must already stand on the document's kind, which nst2fakt sees to.
    typ = kier == "s" && mag == "4"                 ? "ZV"
          : kier == "s" && mag == "3" && vat == "1" ? "KV"
          : kier == "s" && mag == "3" && vat == "0" ? "FV"
                                                    : "";
    if (typ.empty()) {
        ok = false;
        opis = "Bledny typ dokumentu";
        window({document_line_a(), "Bl`e`dny typ dokumentu !"});
        // True with ok false means that this document is passed over and the run goes on. The same
        // holds for a missing primary reference below. A customer, tax number or write failure
        // further down returns false instead and stops the run.
        return true;
    }
    if (typ != "FV") {
        const std::string obcy = ft("NAGLOWEK", "nr_obcego");
        // The primary document's reference is six characters from the tenth on, so
        // "ABCDEFGHI000123" gives "000123". The length is tested first because substr throws when
        // it starts beyond the end of the text.
        odn_pierw = obcy.size() >= 10 ? obcy.substr(9, 6) : std::string();
        if (alltrim(odn_pierw).empty()) {
            ok = false;
            opis = "Brak odnosnika dokumentu pierwotnego";
            window({document_line_a(), "Brak odnos`nika dokumentu pierwotnego !"});
            return true;
        }
    }
    const std::string nr = ft("NAGLOWEK", "nr_dowodu"), kontr = ft("NAGLOWEK", "kontrahent"),
                      platnik = ft("NAGLOWEK", "platnik");
    std::string rec = "INVHDR;";
    // With this setting on, the record has the same number of fields, but names, addresses and the
    // tax number are replaced by fixed texts and only the codes of payer and buyer are real.
    // KONTRAHE is not read, so a customer missing there does not matter.
    if (memvar::log("nst_kntukr")) {
        const std::string hidden = "AAAA;AAAA;00-001;AAAA";
        rec += "2222222222;" + alltrim(nr) + ";" + alltrim(names_payer(platnik) ? platnik : kontr) +
               ";" + hidden + ";" + cut(kontr, 10) + ";" + hidden + ";" + dates_fields();
    } else {
        db::WorkArea& k = area("KONTRAHE");
        if (!k.seek(Value(memvar::text("p_przds") + kontr))) {
            ok = false;
            opis = "Brak kontrahenta w bazie KONTRAHE.DBF";
            window({document_line_b(), opis});
        } else {
            // The payer is sought in the same area and moves it off the buyer, so the buyer's
            // position is kept here and taken up again afterwards.
            const uint32_t buyer = k.recno();
            const std::string nip = alltrim(strtran(daj_nip_(db::field_text(k, "nip")), "-", ""));
            if (nip.empty()) {
                ok = false;
                opis = "Brak NIP kontrahenta: " + alltrim(kontr);
                window({opis});
            } else {
                rec += cut(nip, 15) + ";" + cut(nr, 20) + ";";
                // Built before the payer is sought, while KONTRAHE still stands on the buyer,
                // although in the record the payer's fields come first.
                const std::string buyer_fields = customer_fields(k);
                if (names_payer(platnik)) {
                    if (!k.seek(Value(memvar::text("p_przds") + platnik))) {
                        ok = false;
                        opis = "Brak platnika w bazie KONTRAHE.DBF";
                        window({document_line_b(), opis});
                    } else {
                        rec += customer_fields(k);
                    }
                } else {
                    // Without a payer of its own the buyer pays, and the same five fields appear
                    // twice.
                    rec += buyer_fields;
                }
                k.go_to(buyer);
                if (ok) rec += ";" + buyer_fields + ";" + dates_fields();
            }
        }
    }
    if (ok) {
        ok = zap_line(fak, rec, opis);
        if (!ok) window({"Plik FAKTURY.TXT", opis});
    }
    // False here stops the whole run through zapisz_dokument and nst2fakt, unlike the two early
    // returns above.
    return ok;
}

// nr_poz goes in at its full stored width, with its leading blanks: the first line of a document
// is "    1".
std::string line_key(const std::string& odnosnik, const std::string& nr_poz) {
    return branch() + odnosnik + nr_poz;
}

// ZAPISZ_POZYCJE(handle, @cOpis, cTyp, cOdnPierw, @ile_jednostek).
bool zapisz_pozycje(RunFile& fak, std::string& opis, const std::string& typ,
                    const std::string& odn_pierw, double& units) {
    db::WorkArea& p = area("POZYCJE");
    const std::string nr_poz = db::field_text(p, "nr_poz");
    // For a primary line POZYCJE is moved to another document, and the caller's walk goes on from
    // this area, so the position has to be restored.
    const uint32_t at = p.recno();
    // A reference is passed only for the first of a correction's two calls. The second passes an
    // empty one and writes the line POZYCJE stands on.
    const bool primary = typ == "KV" && !odn_pierw.empty();
    const std::string doc = document_line_a();
    const std::string number = alltrim(nr_poz);
    // The primary line is found by the same line number in the other document, and everything
    // below then reads from it.
    if (primary && !p.seek(Value(line_key(odn_pierw, nr_poz)))) {
        opis = "Brak pozycji nr: " + number + " na dokumencie pierwotnym";
        window({doc, opis});
        return false;
    }
    bool written = false;
    double qty = 0;
    // The body is a lambda called on the spot, so that each early return in it still reaches the
    // go_to that restores the position. written stays false on all those ways out.
    [&] {
        // The prefixes are empty for an ordinary line, so the same messages serve both calls of a
        // correction and tell which document is meant.
        const std::string p1 = primary ? "Dok. pierwotny" : "",
                          p2 = primary ? "Dok. pierwotny, " : "",
                          p3 = primary ? "Dok. pierwotny " : "";
        const bool no_history = memvar::log("sp_ceny");
        const std::string mat = db::field_text(p, "material");
        const double cena = db::field_num(p, "cena"), mag = db::field_num(p, "magazyn");
        db::WorkArea& s = area("STAN_MAG");
        // Price and warehouse take part in the key at fixed widths of 13 and 3. The price is real
        // only when sp_ceny is on and otherwise 0, giving "0.00" with blanks before it. The seek
        // also sets the card whose code kodnestle reads next.
        if (!s.seek(Value(text::_pl(branch() + "11" + mat + str(no_history ? cena : 0, 13, 2) +
                                    str(mag, 3, 0))))) {
            opis = "Towar: " + alltrim(mat) + ", mag: " + alltrim(str(mag, 3, 0)) +
                   (no_history ? ", cena: " + alltrim(str(cena, 13, 2)) : "") + " brak w bazie";
            window({doc, opis});
            return;
        }
        const std::string ean = alltrim(db::field_text(s, "kodpaskowy"));
        const Value k = kodnestle();
        if (!k.is_char()) {
            opis = "Brak kodu EAN Nestle";
            window({"Mat: " + mat + " - Bl`e`dny typ kodu EAN Nestle !"});
            return;
        }
        const std::string kod = alltrim(k.str());
        // Only the type and the upper length are tested here. An empty code is accepted and leaves
        // its field empty, whereas the catalogue refuses it.
        if (kod.size() > 15) {
            opis = "Bledna dlugosc kodu EAN Nestle";
            window({"Mat: " + mat + " - Bl`e`dna dl`ugos`c` kodu EAN Nestle !"});
            return;
        }
        // A correction from 10 pieces to 8 gives a primary line of -10 and a corrected line of 8,
        // which add up to -2 in the block's quantity. The price itself keeps its sign.
        const double sign = typ == "ZV" || primary ? -1 : 1;
        qty = sign * db::field_num(p, "ilosc");
        const std::string q = quantity_text(qty);
        // Sign and decimal point count towards the ten characters: "-1234.5678" just fits.
        if (q.size() > 10) {
            opis = p1 + " za duze pole ilosc";
            window({doc, p1 + " za dux`e pole ilos`c`"});
            return;
        }
        double price = db::field_num(p, "cena_sp");
        const std::string vs = db::field_text(p, "vat_symbol");
        const bool gross_kept = db::field_value(area("NAGLOWEK"), "od_brutta").as_log(false);
        const bool gross_wanted = memvar::log("nst_cenbru");
        // The price is changed only when the document and the setting differ. From gross to net
        // the tax contained in the price is taken off, from net to gross it is added: 10.00 at 23
        // percent gains 2.30 and becomes 12.30. The tax amount is rounded to hundredths before it
        // is used.
        if (gross_kept && !gross_wanted)
            price -= e_round(price * documents::stbr_by_setting(vs) / 100, 2);
        else if (!gross_kept && gross_wanted)
            price += e_round(price * suite::getprocptu(Value(vs)) / 100, 2);
        // Measured at a width of 30, because price_text prints the whole part into eight places
        // and a longer number has to be caught before that.
        if (alltrim(str(e_int(price), 30, 0)).size() > 8) {
            opis = p2 + "poz: " + number + " zbyt wysoka cena";
            window({doc, p3 + "poz: " + number + " zbyt wysoka cena"});
            return;
        }
        // Taken from the stored line value, not from quantity and price, so the gross or net
        // choice above does not change it. The limit of ten characters includes the minus sign and
        // matches the width in value_whole.
        const double value = sign * db::field_num(p, "wartosc_p");
        if (alltrim(str(e_int(value), 30, 0)).size() > 10) {
            opis = p2 + "poz: " + number + " zbyt duza wartosc";
            window({doc, p3 + "poz: " + number + " zbyt dux`a wartos`c`"});
            return;
        }
        written = zap_line(fak,
                           "INVDET;" + ean + ";" + kod + ";" + q + ";" + price_text(price) + ";" +
                               value_whole(value) + ";" + value_cents(value),
                           opis);
        if (!written) window({"Plik FAKTURY.TXT", opis});
    }();
    // Must come before the return, as zapisz_dokument calls again for the corrected line and then
    // skips from here.
    if (primary) p.go_to(at);
    // Only lines that were written count, with their sign, so the INVCNT quantity is the sum of
    // the INVDET quantities.
    if (written) units += qty;
    return written;
}

bool same_document(db::WorkArea& p, const std::string& odnosnik) {
    // POZYCJE has no scope set, so the walk ends by itself at the end of the file or at the first
    // line of another document, branch or enterprise.
    return !p.eof() && db::field_text(p, "odnosnik") == odnosnik &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
}

// The current line's goods belong to a chosen group.
bool chosen_goods(const std::string& grupy) {
    db::WorkArea& mg = area("MATGRUPY");
    const std::string mat = db::field_text(area("POZYCJE"), "material");
    // An item can belong to several groups, and one chosen group is enough. The group is looked
    // for as text within the whole choice list. MATGRUPY is moved by this, POZYCJE is not.
    for (mg.seek(Value(branch() + text::_pl(mat)));
         !mg.eof() && db::field_text(mg, "material") == mat &&
         db::field_text(mg, "zaklad") == memvar::text("p_zkld") &&
         db::field_text(mg, "przeds") == memvar::text("p_przds");
         mg.skip(1))
        if (contains(db::field_text(mg, "grupa"), grupy)) return true;
    return false;
}

// ZAPISZ_DOKUMENT(handle, errhandle, @ok, @cOpis): the block of the current header from the
// current line on; block is true when its INVHDR was written.
bool zapisz_dokument(RunFile& fak, Report& err, bool& ok, std::string& opis, bool& block) {
    db::WorkArea& p = area("POZYCJE");
    const std::string odn = ft("NAGLOWEK", "odnosnik"), grupy = memvar::text("nst_grupy");
    std::string typ, odn_pierw;
    // Set once the header has been tried, at the first line with chosen goods. It differs from
    // block, which is true only when INVHDR was really written.
    bool header_run = false;
    block = false;
    int records = 0;
    double units = 0;
    for (; same_document(p, odn); p.skip(1)) {
        if (!chosen_goods(grupy)) continue;
        if (!header_run) {
            if (!zapisz_naglowek(fak, err, ok, opis, typ, odn_pierw)) return false;
            header_run = true;
            block = ok;
        }
        // Reached with ok false when the header passed the document over, and its remaining lines
        // are then left alone.
        if (!ok) break;
        // In a correction, a line whose old and new values are equal did not change and gives no
        // record. For the other kinds this does not matter.
        const bool changed = db::field_num(p, "old_cw") != db::field_num(p, "wartosc_p");
        if (typ != "KV" || changed) {
            ok = zapisz_pozycje(fak, opis, typ, typ == "KV" ? odn_pierw : "", units);
            if (ok) ++records;
        }
        // The second half of a changed correction line. It relies on the first call having put
        // POZYCJE back on the corrected line, and it is not tried when the primary line failed.
        // One changed line adds 2 to the record count.
        if (ok && typ == "KV" && changed) {
            ok = zapisz_pozycje(fak, opis, typ, "", units);
            if (ok) ++records;
        }
        if (!ok) break;
    }
    if (block) {
        // Once INVHDR is out, this line follows it, with the count and quantity of the lines
        // written so far. The correction from 10 to 8 pieces alone gives "INVCNT;2;-2".
        ok = zap_line(fak, "INVCNT;" + alltrim(str(records, 3, 0)) + ";" + quantity_text(units),
                      opis);
        if (!ok) window({"Plik FAKTURY.TXT", opis});
    } else if (header_run) {
        // A document passed over (its kind, or no primary reference): no block, the reason in
        // the report, and the run goes on.
        if (!err.line(opis)) return false;
        ok = true;
    }
    return true;
}

}  // namespace

// The period is inclusive at both ends. Headers are walked in date order, and for each the areas
// DOKUMENT and POZYCJE are placed before zapisz_dokument is called, since the routines below read
// the areas where they stand.
bool nst2fakt(Report& err, RunFile& fak, bool& ok, Date d_od, Date d_do) {
    BottomLine bottom;
    if (bool result = true;
        !start_file_step(err, fak, ok, result,
                         {"Zapis danych do pliku FAKTURY.TXT",
                          memvar::text("nst_doki"),
                          4,
                          {"Nie wybrano dokumento`w zawieraja`cych towary Nestle !"},
                          "Nie okreslono dokumentow Nestle",
                          {"Niepoprawny format zmiennej wyboru dokumento`w.",
                           "Dokonaj powto`rnego wyboru dokumento`w !"},
                          "Niepoprawny format zmiennej wyboru dokumentow",
                          "faktury.txt",
                          "Blad tworzenia pliku FAKTURY.TXT"}))
        return result;
    const std::string doki = memvar::text("nst_doki");
    std::string opis;
    long documents = 0;
    {
        SavedState st;
        st.save("NAGLOWEK", 2);
        st.save("POZYCJE", 1);
        st.save("DOKUMENT", 1);
        // 2 here, because chosen_goods seeks the groups of an item, while the catalogue seeks the
        // items of a group with 1.
        st.save("MATGRUPY", 2);
        st.save("ZAKLAD", 1);
        st.save("KONTRAHE", 1);
        st.save("STAN_MAG", 2);
        const std::string nip = branch_nip(ok, opis);
        if (ok) {
            ok = zap_line(
                fak, "RPTHDR;" + nip + ";" + dtos(today()) + ";" + dtos(d_od) + ";" + dtos(d_do),
                opis);
            if (!ok) window({"Plik FAKTURY.TXT", opis});
        }
        if (ok) {
            db::WorkArea& n = area("NAGLOWEK");
            db::WorkArea& p = area("POZYCJE");
            db::WorkArea& d = area("DOKUMENT");
            // There may be no document on the first day, so the seek is a soft one that stops at
            // the next key after it.
            n.seek(Value(branch() + dtos(d_od)), true);
            tk::WindowGuard note(tk::kom4(Value("zapis dokumento`w do pliku FAKTURY.TXT...")));
            tk::ProgressBar bar;
            db::cmx_set_scope(n, 0, Value(branch() + dtos(d_od)));
            db::cmx_set_scope(n, 1, Value(branch() + dtos(d_do)));
            // Serves the progress bar alone. It counts every header in the period, so visited is
            // raised for the headers passed over as well.
            const double total = static_cast<double>(db::cmx_key_count(n));
            n.seek(Value(branch() + dtos(d_od)), true);
            double visited = 0;
            const std::string grupy = memvar::text("nst_grupy");
            for (; !n.eof(); n.skip(1)) {
                const Date dd = fd("NAGLOWEK", "data_dok");
                // The headers come by branch and date, so the first one outside ends the walk
                // instead of being skipped.
                if (dd < d_od || dd > d_do ||
                    db::field_text(n, "przeds") != memvar::text("p_przds") ||
                    db::field_text(n, "zaklad") != memvar::text("p_zkld"))
                    break;
                const std::string kind = db::field_text(n, "dokument");
                tk::daj_wzorzec(Value(alltrim(kind) + "/" +
                                      alltrim(db::field_text(n, "nr_dowodu")) + "/" + dtoc(dd)),
                                Value("Dokument/numer/data: "));
                bar.step(++visited, total);
                // Only a current header is a sales document to report.
                if (!contains(padl(kind, 4), doki) || !db::field_value(n, "aktualny").as_log(false))
                    continue;
                // Also places DOKUMENT on the kind, from which zapisz_naglowek decides between
                // invoice, return and correction. A kind that is missing there ends the walk.
                if (!d.seek(Value(branch() + kind))) {
                    ok = false;
                    opis = "Brak w bazie DOKUMENT.dbf dokumentu: " + kind;
                    window({opis});
                    break;
                }
                const std::string odn = db::field_text(n, "odnosnik");
                // A header without a line number 1 gives no record and is not a failure.
                if (!p.seek(Value(line_key(odn, "    1")))) continue;
                // Looks for the first line with chosen goods and hands the document over from
                // there, as the lines before it have already been ruled out. The break ends this
                // loop after one call, because zapisz_dokument walks the remaining lines itself. A
                // document without such goods leaves no trace in the file.
                for (; same_document(p, odn); p.skip(1)) {
                    if (!chosen_goods(grupy)) continue;
                    bool block = false;
                    if (!zapisz_dokument(fak, err, ok, opis, block)) return false;
                    // Documents passed over come back with ok true but no block, so RPTCNT counts
                    // the INVHDR blocks only.
                    if (ok && block) ++documents;
                    break;
                }
                if (!ok) break;
            }
            // The limits belong to the area and not to this loop, so they are taken off again
            // before others use NAGLOWEK.
            db::cmx_set_scope(n, 0, Value());
            db::cmx_set_scope(n, 1, Value());
        }
    }
    if (ok) {
        // A period without documents still gets its closing record, with the count 0.
        ok = zap_line(fak, "RPTCNT;" + std::to_string(documents), opis);
        if (!ok) window({"Plik FAKTURY.TXT", opis});
    }
    return end_file_step(err, ok, opis, "Zapis przebiegl poprawnie");
}

}  // namespace exchange::nestle
