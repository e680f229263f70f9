// The suite-XML export run over a selection of documents (VXML_EXP), its start check
// (FSPR_SELEKCJI), the export after a document is saved (WYST_VXMLD) and the settings screen
// (FPAR_XML).
//
// Invariants: every table the run opens for itself is closed again and every table it moves is
// put back on its order, record and filter, on every exit, an exception included (guards); the
// engine is torn down by the file frame's closing, which runs whenever its opening succeeded.
#include <functional>
#include <optional>
#include <span>

#include "documents/documents.h"
#include "documents/settings_loaders.h"
#include "exchange/branch_run.h"
#include "exchange/exchange.h"
#include "exchange/run_frame.h"
#include "exchange/run_tables.h"
#include "exchange/selection_columns.h"
#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/export_run.h"
#include "exchange/vxml/file_frame.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "platform/toolkit/xml_tree.h"

using namespace platform;

namespace exchange {

namespace {

// Copies the lines into one array value, the form in which kom3 takes its text; kind goes through
// unchanged, so the caller chooses it.
void kom(std::initializer_list<std::string> lines, int kind) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, kind);
}

// Only shows the message. The callers test sp_ceny themselves and must return after it, as
// vxml_exp and fpar_xml do.
void no_price_history() {
    kom({"Opcja doste`pna tylko dla rejestru przedmioto`w",
         " obrotu prowadzonego \"z historia` cen\" !"},
        3);
}

// Wraps a function without parameters as a code block; arguments passed to the block are ignored.
// The function is moved into the block, so whatever it captures by reference must outlive the
// block.
Value block(std::function<Value()> fn) {
    return term::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); });
}

// Seeks the current branch by p_przds followed by p_zkld and, on success, leaves ZAKLAD on that
// record. A table that is not open gives the same message and the same false as a missing record.
bool zaklad_found() {
    db::WorkArea* z = db::areas().find("ZAKLAD");
    if (z && z->seek(Value(memvar::text("p_przds") + memvar::text("p_zkld")))) return true;
    kom({"Nie znaleziono zakl`adu w bazie ZAKLAD.dbf!"}, 3);
    return false;
}

// ---- The start check -------------------------------------------------------------------------

bool fspr_selekcji(const std::string&) {
    // Both texts are set before the question, so they are in place whether or not one is asked.
    // The function's argument is ignored.
    memvar::assign(
        "dev_stopka",
        Value::array({Value(text::_p("Brak dokumento`w spel`niaja`cych warunki selekcji !"))}));
    memvar::assign("dev_tytul", Value::array());
    // The question is asked only for an unlimited run; otherwise the check agrees at once.
    if (run_unlimited()) {
        // A selection of blanks counts as none: "   " trims to empty, so the texts speak of all
        // documents instead of the selected ones.
        const bool selection = !alltrim(memvar::text("r_selekcji")).empty();
        Array lines = unlimited_run_lines();
        lines.push_back(
            Value(selection ? "Selekcja be`dzie przeprowadzona dla wszystkich dokumento`w!"
                            : "Spowoduje to utworzenie pliku *.XML dla wszystkich dokumento`w!"));
        const std::string question = std::string("Czy utworzyc` plik *.XML dla ") +
                                     (selection ? "wybranych" : "wszystkich") + " dokumento`w ?";
        return tk::decyzja(false, Value(question), 0, 0, Value::array(std::move(lines)));
    }
    return true;
}

}  // namespace

// PRZYG_TAB: the columns the export runs share, the additional header fields of the document
// formats among them, and the customer's country code last.
bool przyg_tab_vxml(Value& wartosci, Value& typy, Value& naglowki) {
    // tab_g_exp fills the three lists first. They are parallel, so a column added here needs one
    // entry in each of them, pushed in the same place.
    tab_g_exp(wartosci, typy, naglowki);
    // Reads whatever record KONTRAHE stands on and does not seek the customer itself. A closed
    // table, the end of the file or a table without the field gives an empty text.
    wartosci.arr().push_back(block([] {
        db::WorkArea* k = db::areas().find("KONTRAHE");
        return k && !k->eof() && db::has_field(*k, "kod_kraju") ? db::field_value(*k, "kod_kraju")
                                                                : Value("");
    }));
    typy.arr().push_back(Value("1c  2;DajKontr(40)"));
    naglowki.arr().push_back(Value("Kod kraju kontrahenta"));
    return true;
}

// ---- The run ---------------------------------------------------------------------------------

bool vxml_exp() {
    // Declared first and therefore destroyed last: the privates, DokiExp among them, outlive the
    // guards below, including the one that removes the filter using DokiExp.
    memvar::PrivateScope scope;
    declare_run_privates(scope);
    // The writers start their result as the negation of this flag, so it must exist and be false
    // before the first document is written.
    scope.declare("vxml_blad", Value(false));
    scope.declare("DokiExp", Value(""));
    if (memvar::log("sp_ceny")) {
        no_price_history();
        return false;
    }
    RunTables tables;
    // Only the tables needed for the early checks are opened here. The second group waits until
    // the branch is found, documents exist and the lock check lets the run through.
    for (const char* t : {"ROZRACH", "WALUTY", "PLATNOSC", "KONTRAHE", "OSS_ST", "OPIS", "ZAKLAD"})
        if (!tables.need(t)) return false;
    if (!zaklad_found()) return false;
    if (!documents::czy_sa_doki() || suite::blokada_kom(1)) return false;
    for (const char* t :
         {"GRUPY", "MATGRUPY", "RYCZ_STA", "NAGLOWEK", "POZYCJE", "DOKUMENT", "STAN_MAG"})
        if (!tables.need(t)) return false;
    db::areas().find("GRUPY")->set_order(2);
    db::areas().find("MATGRUPY")->set_order(2);
    db::WorkArea& nagl = *db::areas().find("NAGLOWEK");
    // Taken before the order, record and filter are changed, so that it is the caller's state that
    // is put back.
    db::KeepArea keep_nagl(&nagl, db::KeepArea::kAll);
    // The filter set below names the field aktualny without an alias, so NAGLOWEK has to be the
    // selected area.
    db::areas().select_area(nagl.number());
    nagl.set_order(1);
    const std::string przds = memvar::text("p_przds"), zkld = memvar::text("p_zkld");
    // The fields of the record found are compared as well, so a landing on another branch's
    // document counts as having none.
    if (!nagl.seek(Value(przds + zkld), true) || db::field_text(nagl, "przeds") != przds ||
        db::field_text(nagl, "zaklad") != zkld) {
        kom({"Dla aktualnego zakl`adu brak dokumento`w !"}, 3);
        return true;
    }
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    {
        // The window lives only to the end of this block, so the note is gone before the selection
        // list is drawn.
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // The formats must be in place before przyg_tab_vxml, whose list includes their additional
        // header fields.
        restore_document_formats(scope);
        memvar::assign("extension", Value(".XML"));
        // DokiExp has to be filled before the filter is set, because the filter text refers to it
        // by name. A document passes when it is current and its symbol is contained in that text.
        memvar::assign("DokiExp", Value(dajdokiexp()));
        memvar::assign("pom", Value("aktualny .and. naglowek->dokument $ DokiExp"));
        db::cmfilter(memvar::text("pom"));
        // Setting a filter does not move the record pointer, so the record found by the seek may
        // be one the filter hides.
        nagl.go_top();
        przyg_tab_vxml(wartosci, typy, naglowki);
    }
    // Declared after keep_nagl and tables, so it runs before them: the filter goes first, then
    // NAGLOWEK is put back, then the tables are released.
    struct FilterOff {
        ~FilterOff() { db::cmfilter(std::nullopt); }
    } filter_off;
    db::WorkArea* kontrahe = db::areas().find("KONTRAHE");
    // Builds a block that reads the field when evaluated, not now, so it follows the record
    // pointer. It keeps only the pointer to the name, which suits the literals passed here.
    auto nf = [&nagl](const char* f) {
        return block([&nagl, f] { return db::field_value(nagl, f); });
    };
    auto kf = [kontrahe](const char* f) { return db::field_text(*kontrahe, f); };
    Value orders = Value::array();
    // These orders pair by position with the three descriptions below: the third choice, symbol
    // and number, uses order 4, not 3.
    for (int n : {1, 2, 4}) orders.arr().push_back(block([n] { return Value(n); }));
    const std::string naz_b = fs::nazwa_procesu() + "r";
    // The arguments are positional, so the empty values hold places and must stay. Of the blocks,
    // the opening one calls fzrob_baze only after fspr_selekcji has agreed, fdok2xml writes the
    // current document, and fusun_baze closes the file under the same naz_b.
    tk::gen({Value("Kopiowanie dokumento`w do pliku VORNA-XML"),
             Value(),
             wartosci,
             typy,
             naglowki,
             orders,
             Value::array({Value("Symbolu dokumentu, daty i numeru"),
                           Value("Daty, symbolu i numeru dokumentu"),
                           Value("Symbolu dokumentu i numeru")}),
             Value::array(
                 {nf("dokument"), nf("data_dok"),
                  // The number in a width the list has room for beside the kind and the date.
                  block([&nagl] {
                      return Value(padr(alltrim(db::field_text(nagl, "nr_dowodu")), 25));
                  }),
                  block([&nagl, kontrahe] {
                      // This column moves KONTRAHE to the document's customer. The name, address
                      // and NIP columns after it read that record without seeking, so it must stay
                      // ahead of them.
                      kontrahe->seek(Value(db::field_text(nagl, "przeds") +
                                           db::field_text(nagl, "kontrahent")));
                      return Value(db::field_text(*kontrahe, "skrot"));
                  }),
                  block([kf] { return Value(left(kf("nazwa"), 60) + " ..."); }), block([kf] {
                      // The cut counts the town and separator too: "Radom, " takes 7 of the 24
                      // characters and leaves 17 for the street, before the two dots.
                      return Value(left(alltrim(kf("miasto")) + ", " + kf("ulica"), 24) + "..");
                  }),
                  block([kf] { return Value(suite::daj_nip(kf("nip"))); })}),
             Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"), Value("Skro`t"),
                           Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")}),
             block([przds, zkld] { return Value(przds + zkld); }),
             block([&nagl, przds, zkld] {
                 // True while the document belongs to the branch; the key was copied at the start,
                 // so later changes to the memvars do not affect it.
                 return Value(db::field_text(nagl, "przeds") + db::field_text(nagl, "zaklad") ==
                              przds + zkld);
             }),
             block([] { return Value(fprzedrek()); }),
             block([] { return Value(fdok2xml(true)); }),
             Value(false),
             block([naz_b] { return Value(fspr_selekcji(naz_b) && fzrob_baze(true)); }),
             block([naz_b] { return Value(fusun_baze(naz_b, true)); }),
             block([&nagl] {
                 return Value("Dok.: " + db::field_text(nagl, "dokument") + " " +
                              db::field_text(nagl, "nr_dowodu"));
             }),
             Value(),
             Value("Brak dokumento`w w bazie!"),
             Value()});
    return true;
}

// ---- After a save ----------------------------------------------------------------------------

bool wyst_vxmld_run() {
    // A missing setting counts as 2, no export. With 1 the file is written at once and with 3
    // after a yes; otherwise the result is true, so true does not prove that a file was written.
    const double gen = memvar::num("vxml_ifgen", 2);
    if (!(gen == 1 || (gen == 3 && tk::decyzja(true, Value("Czy zapisac` plik eksportu *.XML ?")))))
        return true;
    const std::string naz_b = fs::nazwa_procesu() + "r";
    bool result = false;
    bool opened = false;
    memvar::PrivateScope scope;
    scope.declare("vxml_blad", Value(false));
    {
        // Tables the saving editor has not open are opened for the export and closed after it.
        RunTables tables;
        // The document to export is the current NAGLOWEK record of the saving editor. A table
        // opened here would not stand on it, so the run ends instead of opening one.
        if (!db::areas().find("NAGLOWEK")) return false;
        // The number is the order to set; 0 leaves the table on the order it has, as for NAGLOWEK.
        for (auto [alias, order] : {std::pair{"DOKUMENT", 1},
                                    {"NAGLOWEK", 0},
                                    {"KONTRAHE", 1},
                                    {"POZYCJE", 1},
                                    {"STAN_MAG", 2},
                                    {"ZAKLAD", 0},
                                    {"OSS_ST", 0}}) {
            if (!tables.need(alias)) return false;
            if (order > 0) db::areas().find(alias)->set_order(order);
        }
        if (!zaklad_found()) return false;
        opened = fzrob_baze(false);
        // An empty text means no failure, which also covers a document that was passed over.
        if (opened) result = fdok2xml(false).empty();
        // Closes the file after a failed document too, and inside this block, while the tables are
        // still open.
        if (opened) fusun_baze(naz_b, false);
    }
    return result;
}

// ---- Settings --------------------------------------------------------------------------------

void fpar_xml() {
    if (memvar::log("sp_ceny")) {
        no_price_history();
        return;
    }
    // Padded to 64 characters to give the field room for typing; the blanks are trimmed again
    // before the check and the save.
    Value kat(padr(memvar::text("vxml_fcat"), 64));
    Value gen(memvar::num("vxml_ifgen", 2));
    Value lng(memvar::log("vxml_long"));
    const std::string w = memvar::text("vxml_werja");
    // Any stored text other than "27.04", an empty one included, is shown as 33.02 and is saved as
    // that unless the operator changes it.
    Value wer(w == "27.04" ? 1 : 2);
    const Value colour = term::k_set_zestaw(Value(38));
    bool esc = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 5, 5, 11, 74,
                                        "Parametry generowania pliko`w w formacie XML", Value(38)));
        // Each label ends in its blank and its field follows it: the folder's 40 columns end
        // on the column before the window's right frame.
        const char* labels[] = {
            "Nazwa katalogu docelowego: ", "Generowac` bezpos`rednio po wystawieniu dokumentu: ",
            "Generowac` pliki z dl`uga` nazwa`: ", "Wersja generowanych pliko`w: "};
        int cols[4];
        for (int i = 0; i < 4; ++i) {
            const std::string l = text::_p(labels[i]);
            term::devpos(7 + i, 7);
            term::devout(l);
            // The length is that of the converted text, since the field must start where the
            // printed label ends. The first label has 27 characters, so its field starts at column
            // 34 and its 40 columns end at 73, one before the frame at 74.
            cols[i] = 7 + static_cast<int>(l.size());
        }
        int opcja = 1;
        // One pass edits one field; inc_opcje then moves opcja or reports that the editing is
        // over.
        for (;;) {
            switch (opcja) {
                case 1: {
                    // The picker key exists only within this case, so it is gone while the other
                    // three fields are edited.
                    const tk::FolderPickerKey f2(64);
                    tk::read_par(7, cols[0], kat, Value("@S40"));
                    break;
                }
                case 2:
                    // The value is the position in this list, and wyst_vxmld_run relies on it: 1
                    // yes, 2 no, 3 ask. Reordering the texts would change the meaning of saved
                    // settings.
                    tk::wybor_op(8, cols[1], gen,
                                 Value::array({Value("    Tak    "), Value("    Nie    "),
                                               Value("Po zapytaniu")}));
                    break;
                case 3:
                    tk::wybor_op(9, cols[2], lng);
                    break;
                default:
                    tk::wybor_op(10, cols[3], wer, Value::array({Value("27.04"), Value("33.02")}));
                    break;
            }
            if (tk::inc_opcje(opcja, 4, 3)) {
                // The key is read at once, before a message can take another one. Leaving with Esc
                // skips the folder check, so a wrong folder does not hold the operator here.
                esc = term::lastkey() == term::K_ESC;
                // The folder is accepted only when it exists.
                if (!esc && !fs::sprawdz_kat(fs::map_path(alltrim(kat.str())))) {
                    kom({"Katalog: " + alltrim(kat.str()), "Niepoprawny katalog do zapisu pliko`w"},
                        4);
                    // Returns to the folder field with the rejected text still in it; the other
                    // fields keep their values.
                    opcja = 1;
                    continue;
                }
                break;
            }
        }
    }
    term::k_set_zestaw(colour);
    if (!esc) {
        std::string f = alltrim(kat.str());
        // The name is stored with a closing backslash: "C:\XML" becomes "C:\XML\", and one that
        // already ends so is unchanged. The empty test comes first because back() needs at least
        // one character.
        if (f.empty() || f.back() != '\\') f += "\\";
        // Public, so the settings outlast this screen and the export after a save can read them.
        // They change in memory even when writing the file fails below.
        memvar::declare_public("vxml_fcat") = Value(f);
        memvar::declare_public("vxml_ifgen") = Value(gen.num());
        memvar::declare_public("vxml_long") = Value(lng.as_log(false));
        memvar::declare_public("vxml_werja") = Value(wer.num() == 1 ? "27.04" : "33.02");
        const std::string file = settings_file("\\VML");
        suite::ensure_folder_of(file);
        // The mask picks the variables by prefix, so a new setting is saved only if its name
        // begins with vxml_.
        if (!save_memvars(fs::map_path(file), "vxml_*"))
            kom({"Nie zapisano ustawien` eksportu VORNA-XML", file}, 3);
    }
    term::clear_keyboard();
}

// For callers that need no result: a failed export is not reported to them through this call.
void wyst_vxmld() {
    wyst_vxmld_run();
}

namespace {
const expr::Registrar reg_vxml_exp("VXML_EXP", [](expr::Args&) { return Value(vxml_exp()); });
const expr::Registrar reg_fpar_xml("FPAR_XML", [](expr::Args&) {
    fpar_xml();
    return Value();
});
const expr::Registrar reg_wyst_vxmld("WYST_VXMLD",
                                     [](expr::Args&) { return Value(wyst_vxmld_run()); });
// An argument that is not text is replaced by an empty one.
const expr::Registrar reg_fspr_selekcji("FSPR_SELEKCJI", [](expr::Args& a) {
    return Value(fspr_selekcji(a[0].is_char() ? a[0].str() : ""));
});
}  // namespace

}  // namespace exchange
