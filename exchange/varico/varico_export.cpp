// The Varico-Poznan` export of one document: right after its save (WYSTAW_VARDOK, as var_ifgen
// says, the variant asked each time), or as one document of a selection run (DOK2VAR with the
// generator flag, the run's block opened by ZROB_B_VAR). The document is built as a "Dokument"
// node under the block ("Dokumenty" for the ledger, "Dokumenty1" for the commercial books); a
// single export writes its file through the variant's definition file when its last pass ends.
//
// Invariants: the table states saved are put back on every exit, an exception included; the tree
// engine a single export started is ended once its last pass is over (or its first fails).
#include <optional>

#include "exchange/edi/edi_export.h"
#include "exchange/exchange.h"
#include "exchange/export_fields.h"
#include "exchange/run_tables.h"
#include "exchange/varico/varico.h"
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
using export_fields::branch;
using export_fields::ft;
using export_fields::kom;
using export_fields::repair_message;
using export_fields::SavedState;

namespace {

double przebieg() {
    return memvar::num("g_przebieg", 1);
}

// The header is of the branch, current, of a sale or purchase kind with stock effect 3, 4 or 5
// (DOKUMENT left on its kind).
bool eligible() {
    db::WorkArea& n = area("NAGLOWEK");
    if (db::field_text(n, "przeds") + db::field_text(n, "zaklad") != branch() ||
        !db::field_value(n, "aktualny").as_log(false))
        return false;
    db::WorkArea& k = area("DOKUMENT");
    k.set_order(1);
    if (!k.seek(Value(branch() + db::field_text(n, "dokument")))) return false;
    const std::string kier = alltrim(db::field_text(k, "oper_kier")),
                      mag = alltrim(db::field_text(k, "magazyn"));
    return !kier.empty() && contains(kier, "sz") && !mag.empty() && contains(mag, "345");
}

}  // namespace

int daj_fmt_var() {
    auto l = [](const char* s) { return Value(s); };
    const int n = tk::_alert(
        Value("Wybierz rodzaj eksportu"),
        Value::array({l("KPiR"), l("Ks.handl."), l("Ks.handl.+VAT"), l("Rezygnacja")}), 1, Value(),
        Value::array({l("Dla eksportu w formacie VARICO - Poznan`            "),
                      l("Mox`liwe sa` naste`puja`ce warianty eksportu:          "),
                      l("   KPiR             - Eksport do ksie`gi przychodo`w "),
                      l("                      i rozchodo`w                  "),
                      l("   Ks. handl.       - Eksport do ksia`g handlowych  "),
                      l("   Ks. handl. + VAT - Eksport do ksia`g handlowych  "),
                      l("                      i VAT                        "),
                      l("   Rezygnacja       - Rezygnacja                   ")}),
        true);
    return n >= 1 && n <= 3 ? n + 2 : 0;
}

bool zrob_b_var(int fmt, std::string& opisbledu) {
    const int selected = db::areas().current_area();
    memvar::assign("aZdGosp", Value::array());
    bool result = false;
    if (przebieg() == 1) {
        if (!fs::sprawdz_kat(fs::map_path(memvar::text("var_fcat")))) {
            opisbledu = "Niepoprawny katalog do zapisu pliko`w";
        } else if (!tk::ie_init()) {
            kom({"Bl`a`d otwarcia bazy tymczasowej dla eksportu Varico.",
                 "Biex`a`ca operacja nie jest mox`liwa!"},
                10);
        } else {
            // One root holds the blocks (both of them in variant 5); the file's layout writes
            // only what it holds.
            result = varico::va_addnode("Varico", opisbledu) &&
                     varico::va_addnode(fmt == 3 ? "Dokumenty" : "Dokumenty1", opisbledu);
        }
    } else if (przebieg() == 2 && fmt == 5) {
        result = varico::va_addnode("Dokumenty", opisbledu);
    } else {
        kom({"Niepoprawnie przekazane parametry pocza`tkowe",
             "tworzenia bloku danych <Dokumenty>!"},
            5);
    }
    db::areas().select_area(selected);
    return result;
}

bool zrob_b_var(int fmt) {
    std::string opis;
    const bool ok = zrob_b_var(fmt, opis);
    if (!ok && !opis.empty()) kom({opis}, 3);
    return ok;
}

bool dok2var(int fmt, bool lGenerator, const Value& cOdnosnik) {
    std::string opis, name;
    // dok_ok: the books' builder's word on a document it did not write (false only when writing
    // its node failed); a document the builder never saw has none and counts as failed.
    bool result = true, made_block = false, dok_ok = false;
    db::WorkArea& pozycje = area("POZYCJE");
    const uint32_t poz_rec = pozycje.recno();
    SavedState state;
    std::optional<memvar::PrivateScope> own;
    std::string odnosnik = cOdnosnik.is_char() ? cOdnosnik.str() : "";
    if (!lGenerator) {
        own.emplace();
        own->declare("aZdGosp", Value::array());
        if (!export_fields::find_document(state, odnosnik)) result = false;
        if (result) made_block = result = zrob_b_var(fmt, opis);
    } else {
        odnosnik = ft("NAGLOWEK", "odnosnik");
    }
    if (result) result = seek_document_records(odnosnik);
    const bool last_pass = fmt != 5 || przebieg() == 2;
    const bool books = fmt == 4 || (fmt == 5 && przebieg() == 1);
    if (result) {
        tk::WindowGuard note(
            tk::kom4(Value("eksport dok. " + ft("NAGLOWEK", "dokument") + " " +
                           ft("NAGLOWEK", "nr_dowodu") + " do pliku Varico-Poznan`")));
        const varico::TreeMark mark = varico::va_mark();
        if (books) {
            result = varico::nagl2varfk(opis, lGenerator, dok_ok);
        } else if (fmt == 5) {
            result = eligible() ? varico::nagl2var(opis, lGenerator, fmt) : true;
            area("DOKUMENT").seek(Value(branch() + ft("NAGLOWEK", "dokument")));
        } else {
            result = varico::nagl2var(opis, lGenerator, fmt);
        }
        // A document that failed part-way leaves nothing of itself in the tree.
        if (!result) varico::va_take_back(mark);
        if (result && !lGenerator) result = varico::va_parentnode(opis);
        if (result && !lGenerator && last_pass) {
            const std::string base =
                alltrim(alltrim(ft("NAGLOWEK", "dokument")) +
                        alltrim(left(padl(alltrim(ft("NAGLOWEK", "numer")), 5), 5)));
            name = ustal_nazwe(base, 3, Value(false));
            const std::string folder = memvar::text("var_fcat");
            if (name.empty()) {
                opis = "Dokument istnieje na dysku. Aktualizacja anulowana.";
                result = false;
            } else if (!fs::sprawdz_kat(fs::map_path(folder))) {
                opis = "Bl`e`dny katalog dla pliko`w";
                result = false;
            } else {
                result = tk::ie_export(fmt == 3 ? "xml\\dokvar.txt" : "xml\\dokvarfk.txt",
                                       folder + name);
                if (!result)
                    opis = "Bl`a`d podczas zapisu do pliku: " + name;
                else if (opis.empty())
                    opis = "Wyeksportowany do pliku: " + name;
            }
        }
    }
    if (lGenerator) {
        if (result) opis = "Wyeksportowany do pliku";
        if (!result && books) result = dok_ok;
        rap_opis(alltrim(ft("NAGLOWEK", "dokument")) + " " + alltrim(ft("NAGLOWEK", "nr_dowodu")),
                 opis);
        pozycje.go_to(poz_rec);
    } else {
        if (!result)
            kom({"Podczas generowania pliku: " + name, "Wysta`pil` bl`a`d:", opis}, 0);
        else if (last_pass)
            kom({"Dokument zostal` zapisany w pliku: " + name}, 0);
        state.restore();
        // A failed first pass ends the engine at once; otherwise the last pass ends it.
        if (made_block)
            usun_baze(fs::nazwa_procesu() + "x", Value(false), fmt, Value(),
                      Value(!result && fmt == 5 && przebieg() == 1));
    }
    return result;
}

bool dok2var(int fmt, bool lGenerator) {
    return dok2var(fmt, lGenerator, Value());
}

void wystaw_vardok() {
    const AfterSaveArea selected;
    memvar::PrivateScope scope;
    scope.declare("g_przebieg", Value(1));
    if (!db::areas().find("NAGLOWEK")) return;
    RunTables tables;
    // The header and its kind decide first whether the document is exported at all: the other
    // tables the export reads are opened only for one that is (a save of any other kind opens
    // and closes none of them).
    if (!tables.need_for_document({"DOKUMENT", "NAGLOWEK"})) return;
    {
        SavedState kinds;
        kinds.save("DOKUMENT", 1);
        db::areas().select_area(area("NAGLOWEK").number());
        if (!eligible()) return;
    }
    if (!tables.need_for_document({"KONTRAHE", "POZYCJE", "STAN_MAG", "ZAKLAD", "ROZRACH",
                                   "PLATNOSC"}))
        return;
    db::areas().select_area(area("NAGLOWEK").number());
    const double gen = memvar::num("var_ifgen", 2);
    if (!(gen == 1 ||
          (gen == 3 && tk::decyzja(true, Value("Czy zapisac` plik eksportu Varico-Poznan` ?")))))
        return;
    const int fmt = daj_fmt_var();
    if (fmt == 0) return;
    const Value odn(ft("NAGLOWEK", "odnosnik"));
    if (fmt != 5) {
        dok2var(fmt, false, odn);
        return;
    }
    if (dok2var(fmt, false, odn)) {
        memvar::assign("g_przebieg", Value(2));
        dok2var(fmt, false, odn);
    }
}

}  // namespace exchange
