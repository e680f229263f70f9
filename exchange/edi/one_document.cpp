// The export of one saved sales document into the EDI invoice XML or the PC-Market file:
// right after its save (WYSTAW_XMLDOK, WYSTAW_PCMDOK, each as its setting says) or for each
// document of a selection run (DOK2XML with the generator flag). The document's related
// records are sought, its content laid out in the format's store by the record writers (or the
// tree writer of the later XML versions), the file named and written through the format's
// definition file, and the outcome told: in a window after a save, as a run-report row in a run.
//
// Invariants: the table states saved are put back on every exit, an exception included; a store
// this call made is ended whatever the outcome; no file is written unless every writer succeeded.
#include <optional>

#include "exchange/edi/edi_export.h"
#include "exchange/exchange.h"
#include "exchange/export_fields.h"
#include "exchange/run_tables.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "platform/toolkit/xml_tree.h"

using namespace platform;

namespace exchange {

using export_fields::area;
using export_fields::ft;
using export_fields::kom;
using export_fields::repair_message;
using export_fields::SavedState;

namespace {

// Leading part of the DOKUMENT, NAGLOWEK and POZYCJE keys below, enterprise first and branch
// second, so no seek built on it can land in another branch.
std::string branch_key() {
    return memvar::text("p_przds") + memvar::text("p_zkld");
}

}  // namespace

// Stands DOKUMENT, KONTRAHE and POZYCJE on the records of the header current in NAGLOWEK, so that
// header must be in place before the call. The first failed seek tells the operator and stops; the
// tables sought by then stay where they are.
bool seek_document_records(const std::string& odnosnik) {
    area("DOKUMENT").set_order(1);
    if (!area("DOKUMENT").seek(Value(branch_key() + ft("NAGLOWEK", "dokument")))) {
        repair_message("Nie znaleziono dokumentu w bazie DOKUMENT.dbf!");
        return false;
    }
    // Customers are kept per enterprise, so this key carries no branch code.
    area("KONTRAHE").set_order(1);
    if (!area("KONTRAHE").seek(Value(memvar::text("p_przds") + ft("NAGLOWEK", "kontrahent")))) {
        repair_message("Nie znaleziono dokumentu w bazie KONTRAHE.dbf!");
        return false;
    }
    db::WorkArea& pozycje = area("POZYCJE");
    pozycje.set_order(1);
    if (!pozycje.seek(Value(branch_key() + odnosnik + str(1, 5)))) {
        repair_message("Nie znaleziono pozycji dokumentu w bazie POZYCJE.dbf!");
        return false;
    }
    return true;
}

// ---- The content of the block-table formats --------------------------------------------------

bool nagl2xml(std::string& opis, bool lGenerator, int fmt) {
    // The work goes in two stages. First the kind of document is settled and, for a correction,
    // the data of the corrected document are collected; only then do the record writers run, so a
    // refused document leaves nothing in the store.
    bool result = true;
    int nTypDok = 0;
    std::string NrDokKor, DataDokKor, KontrKor;
    Value pom0;
    Value bank_konto = Value::array({Value(""), Value("")});
    db::WorkArea& pozycje = area("POZYCJE");
    // The first line of the exported document, as seek_document_records left it; looking up the
    // corrected document's lines moves POZYCJE away from it.
    const uint32_t poz_rec = pozycje.recno();
    const std::string dokument = ft("NAGLOWEK", "dokument");
    const std::string mag = ft("DOKUMENT", "magazyn");
    const std::string rodz = alltrim(ft("DOKUMENT", "rodz_ewid"));
    // A correction of VAT only: a register kind from the list together with the VAT mark "1". A
    // blank kind is ruled out before the list is asked.
    const bool vat_kor =
        !rodz.empty() && contains(rodz, kVatRegisterKinds) && ft("DOKUMENT", "vat") == "1";
    const std::string fisk = alltrim(ft("DOKUMENT", "fiskalny"));
    bool correction = false;
    Date data_kor;
    // The kind is compared untrimmed, with its trailing space; a trimmed "Sn" would not match.
    if (dokument == "Sn ") {
        opis = "Sprzedax` niefakturowana - dokument nieobsl`ugiwany";
        result = false;
    } else if (!fisk.empty() && contains(fisk, "1|2")) {
        opis = "Dokument fiskalny - nieobsl`ugiwany";
        result = false;
    } else if (mag == "4" || vat_kor) {
        correction = true;
        // The corrected document is named in nr_obcego; trimmed and right-aligned to six
        // characters it fits the reference part of the key, so "123" becomes "   123".
        const std::string ref = padl(alltrim(ft("NAGLOWEK", "nr_obcego")), 6);
        // The seek below moves NAGLOWEK to the corrected document. Everything needed from it is
        // copied out while this saved state is alive; when the branch ends the exported document's
        // header is current again, as the writers expect.
        SavedState st;
        st.save("NAGLOWEK", 3);
        st.save("DOKUMENT", 1);
        db::WorkArea& n = area("NAGLOWEK");
        if (n.seek(Value(branch_key() + ref))) {
            NrDokKor = alltrim(db::field_text(n, "dokument")) + " " +
                       alltrim(db::field_text(n, "nr_dowodu"));
            // A value that is not a date leaves data_kor empty, which the check further down turns
            // into a refusal.
            const Value d = db::field_value(n, "data_dok");
            if (d.is_date()) data_kor = d.date();
            KontrKor = db::field_text(n, "kontrahent");
            // Stock effect 4 gives type 1, which needs only the corrected header. A VAT correction
            // becomes type 2, the type for which walk_lines writes each corrected line before its
            // new one, so the reference is kept in pom0 and the corrected lines must exist.
            if (mag == "4") {
                nTypDok = 1;
            } else {
                pom0 = Value(ref);
                // The key stops before the line number, so any line of the corrected document
                // satisfies this test; a single missing line is noticed later, in walk_lines.
                if (pozycje.seek(Value(branch_key() + ref)))
                    nTypDok = 2;
                else {
                    opis = "Brak pozycji dokumentu korygowanego!";
                    result = false;
                }
                // Back to the exported document's first line, whether or not the corrected lines
                // were found.
                pozycje.go_to(poz_rec);
            }
        } else {
            opis = "Brak dokumentu korygowanego!";
            result = false;
        }
    } else {
        // With nothing to correct, the payer of this document takes the place that the corrected
        // document's customer has in a correction.
        KontrKor = ft("NAGLOWEK", "platnik");
    }
    if (result && correction) {
        // The number was joined from kind and number with a space between, so it counts as missing
        // only when both are blank: "" and "" give " ", which trims to nothing, while "FV" with no
        // number still passes.
        if (alltrim(NrDokKor).empty()) {
            opis = "Brak numeru dokumentu korygowanego!";
            result = false;
        } else if (data_kor.empty()) {
            opis = "Brak daty dokumentu korygowanego!";
            result = false;
        } else {
            DataDokKor = iso_date(data_kor);
        }
    }
    if (!result) return false;
    bool koniec = false;
    int iii = 0;
    // The header writers take a block number and raise koniec at the last block of a part.
    // Counting starts at 1, because iii is raised before the call; a writer that neither raised
    // koniec nor failed would keep the loop going.
    if (fmt == 2) {
        while (result && !koniec)
            result = nagl_pcm(++iii, koniec, opis, lGenerator, nTypDok, bank_konto);
        if (result) result = poz_pcm(NrDokKor, DataDokKor, opis, nTypDok, KontrKor, pom0);
        if (result) result = tax_xml(opis, nTypDok, Value(2));
        // The second part of the PC-Market blocks follows the lines and the tax summary and starts
        // at 28. koniec was left true by the first part and has to be cleared, or this loop would
        // not run at all.
        iii = 27;
        koniec = false;
        while (result && !koniec)
            result = nagl_pcm(++iii, koniec, opis, lGenerator, nTypDok, bank_konto);
    } else {
        while (result && !koniec) result = nagl_xml(++iii, koniec, opis, lGenerator, nTypDok);
        if (result) result = poz_xml(NrDokKor, DataDokKor, opis, nTypDok, KontrKor, pom0);
        // In the XML layout the remaining header blocks, from 15 on, come straight after the
        // lines, and the tax summary closes the document; PC-Market has the summary before its
        // second part.
        iii = 14;
        koniec = false;
        while (result && !koniec) result = nagl_xml(++iii, koniec, opis, lGenerator, nTypDok);
        if (result) result = tax_xml(opis, nTypDok);
    }
    return result;
}

// ---- One document ----------------------------------------------------------------------------

bool dok2xml(bool lGenerator, const Value& cOdnosnik, int fmt) {
    std::string opis;
    bool result = true;
    db::WorkArea& pozycje = area("POZYCJE");
    const uint32_t poz_rec = pozycje.recno();
    // The same name gendok2xml gives the store of a selection run.
    const std::string naz_baza = fs::nazwa_procesu() + "x";
    // Format 1 means "XML in the version set": xml_wersja 2 turns it into 6 and 3 into 7, and any
    // other value keeps the block-table layout. A caller passing 6 or 7 has already chosen.
    if (fmt == 1) {
        const double w = memvar::num("xml_wersja", 1);
        if (w == 2) fmt = 6;
        if (w == 3) fmt = 7;
    }
    const bool xml_fmt = fmt == 1 || fmt == 6 || fmt == 7;
    const bool tree = fmt == 6 || fmt == 7;
    // These outlive the whole export: the saved states are put back at the very end, and the
    // private cxmlfile1 must still exist when the file is written.
    SavedState state;
    bool made_store = false;
    std::optional<memvar::PrivateScope> own;
    std::string odnosnik = cOdnosnik.is_char() ? cOdnosnik.str() : "";
    // A single export finds its document by reference and makes a store of its own. made_store is
    // true only if that worked, so the clean-up at the end never ends a store this call did not
    // make.
    if (!lGenerator) {
        if (!export_fields::find_document(state, odnosnik)) result = false;
        if (result) {
            made_store = zrob_baze(naz_baza, fmt, opis);
            result = made_store;
        }
        if (result && xml_fmt) {
            own.emplace();
            own->declare("cxmlfile1", Value(""));
        }
    } else {
        // In a run the generator's current header decides and the reference passed in is not used.
        odnosnik = ft("NAGLOWEK", "odnosnik");
        SavedState st;
        st.save("NAGLOWEK", 1);
        // One store serves the whole run, so it is emptied before each document; otherwise the
        // rows of the previous document would go into this one's file.
        if (tree) {
            tk::ie_init(30);
        } else if (db::WorkArea* b = db::areas().find("baza_xml")) {
            b->table().zap();
        }
    }
    if (result) result = seek_document_records(odnosnik);
    std::string name;
    if (result) {
        tk::WindowGuard note(tk::kom4(Value("eksport dokumentu " + ft("NAGLOWEK", "dokument") +
                                            " " + ft("NAGLOWEK", "nr_dowodu") + " do pliku " +
                                            (fmt == 2 ? "typu PC-Market" : "*.XML"))));
        result = tree ? nagl2xml1(opis, lGenerator, fmt) : nagl2xml(opis, lGenerator, fmt);
        if (result) {
            const std::string base = document_file_base(
                ft("NAGLOWEK", "dokument"), ft("NAGLOWEK", "numer"), ft("NAGLOWEK", "odnosnik"));
            name = ustal_nazwe(base, tree ? 1 : fmt, Value(), tree ? Value(true) : Value(),
                               base.size());
            if (xml_fmt && memvar::find("cxmlfile1") && memvar::find("cxmlfile1")->is_char())
                memvar::assign("cxmlfile1", Value(name));
        }
        // An empty name after successful writers means that no file is to be written; it is
        // reported below as an existing file left as it was.
        if (result && !name.empty()) {
            // Folder and name are joined with nothing between them, so the folder setting has to
            // end with its separator.
            const std::string folder = memvar::text(fmt == 2 ? "pcm_fcat" : "xml_fcat");
            if (fs::sprawdz_kat(fs::map_path(folder))) {
                std::string why;
                if (tree)
                    result = tk::ie_export(fmt == 6 ? "xml\\dokxml1.txt" : "xml\\dokxml2.txt",
                                           folder + name, Value(true), Value(""));
                else
                    result = exportxml(fmt == 2 ? "xml\\dokpcm.txt" : "xml\\dokxml.txt",
                                       folder + name, "baza_xml", &why);
                // A text the writers left in opis although they succeeded is kept, and so reaches
                // the run report in place of the plain success message.
                if (!result)
                    opis = "Bl`a`d podczas zapisu do pliku: " + name;
                else if (opis.empty())
                    opis = "Wyeksportowany do pliku: " + name;
            } else {
                result = false;
                opis = "Bl`e`dny katalog dla pliko`w";
            }
        } else if (result) {
            opis = "Dokument istnieje na dysku. Aktualizacja anulowana.";
            result = false;
        }
    }
    if (lGenerator) {
        // Failures get a row as well as successes, and the result goes back to the generator
        // without a window stopping the run.
        rap_opis(alltrim(ft("NAGLOWEK", "dokument")) + " " + alltrim(ft("NAGLOWEK", "nr_dowodu")),
                 opis);
        pozycje.go_to(poz_rec);
    } else {
        // The name is still empty here if the failure came before the file was named; opis then
        // carries the reason.
        if (!result)
            kom({"Podczas generowania pliku: " + name, "Wysta`pil` bl`a`d:", opis}, 0);
        else
            kom({"Dokument zostal` zapisany w pliku: " + name}, 0);
        state.restore();
        if (made_store) usun_baze(naz_baza, Value(false), fmt);
    }
    return result;
}

// ---- After a save ----------------------------------------------------------------------------

namespace {

// Setting 1 exports without asking and 3 asks first; any other value, the default 2 included, does
// nothing.
void after_save(const char* setting, const char* question, int fmt) {
    const AfterSaveArea selected;
    memvar::PrivateScope scope;
    scope.declare("g_przebieg", Value(1));
    const double gen = memvar::num(setting, 2);
    if (!(gen == 1 || (gen == 3 && tk::decyzja(true, Value(question))))) return;
    // The saved document is taken from the current record of NAGLOWEK. Were the table only opened
    // below, it would not stand on that document, so without an open one there is nothing to
    // export.
    if (!db::areas().find("NAGLOWEK")) return;
    // Tables the saving editor has not open are opened for the export and closed after it.
    RunTables tables;
    if (!tables.need_for_document({"DOKUMENT", "NAGLOWEK", "KONTRAHE", "POZYCJE", "STAN_MAG",
                                   "ZAKLAD", "MATGRUPY", "GRUPY"}))
        return;
    // The result is not needed: dok2xml has already told the operator the outcome.
    dok2xml(false, Value(ft("NAGLOWEK", "odnosnik")), fmt);
}

}  // namespace

// Format 1 leaves the choice of XML version to dok2xml.
void wystaw_xmldok() {
    after_save("xml_ifgen", "Czy zapisac` plik eksportu *.XML ?", 1);
}

void wystaw_pcmdok() {
    after_save("pcm_ifgen", "Czy zapisac` plik eksportu w formacie PC-Market ?", 2);
}

}  // namespace exchange
