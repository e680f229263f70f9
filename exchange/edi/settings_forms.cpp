// The settings forms of the EDI XML export (PAR_XML) and of the PC-Market file (PAR_PCM): one
// framed form each, edited field after field on private copies; the settings in memory and the
// set's memory file of the enterprise and branch change only when the form is left without Esc.
// The lists of the XML form's delivery date and product codes come from the definitions of the
// additional document data ("faktury.mem") and of the goods additional data (the "\MD" file),
// read without touching any variable of the run.
#include <algorithm>
#include <functional>
#include <vector>

#include "exchange/edi/edi_export.h"
#include "exchange/settings_form.h"
#include "documents/settings_loaders.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

// Packs a definition number into two characters: 5 gives " 5", 99 gives "99", and from 100 on a
// "9" is followed by a letter, 100 being "9A", 105 "9F" and 125 "9Z", the last with a letter. Zero
// and negative numbers give two blanks.
std::string daj_nr_h(double n) {
    if (n <= 0) return "  ";
    if (n < 100) return str(n, 2);
    return std::string("9") + static_cast<char>(static_cast<int>(n) + 65 - 100);
}

namespace {

// The position of a text in the list, counted from 1, is what gets saved as the setting.
// Reordering a list would change the meaning of settings already stored; after_save, for one,
// tests for 1 (Tak) and 3 (Po zapytaniu).
Value opts(std::initializer_list<const char*> texts) {
    Array a;
    for (const char* t : texts) a.push_back(Value(t));
    return Value::array(std::move(a));
}

// Writes the memory variables matching the mask, so the new values must be assigned before the
// call. If the file cannot be written the operator is told, but the values in memory stay changed.
void save_set(const char* tag, const char* mask, const char* what) {
    const std::string file = settings_file(tag);
    suite::ensure_folder_of(file);
    if (!save_memvars(fs::map_path(file), mask)) {
        Array a{Value(std::string("Nie zapisano ustawien` eksportu ") + what), Value(file)};
        tk::kom3(Value::array(std::move(a)), 0, 0, 3);
    }
}

// The variables of a definitions file: count name, number and name prefixes.
struct Definition {
    // 0 when the file has no numeric entry for this definition; the name is then read all the
    // same.
    double number;
    std::string name;
};
// Reads numbered variables up to the count: with fx_ilosc 2 these are fx_hash1, fx_n1, fx_hash2
// and fx_n2. A missing file gives an empty list, which leaves the form with just its fixed
// choices.
std::vector<Definition> definitions(const std::string& file, const char* count, const char* hash,
                                    const char* name) {
    std::vector<Definition> out;
    if (!fs::file(file)) return out;
    const MemVars vars = read_memvars(fs::map_path(file));
    // The pointer returned leads into vars and is good only while vars lives; the texts are copied
    // into the result.
    auto get = [&vars](const std::string& n) -> const Value* {
        for (const auto& [k, v] : vars)
            if (same_ascii_nocase(k, n)) return &v;
        return nullptr;
    };
    const Value* c = get(count);
    // A missing or non-numeric count becomes 0, and the loop then adds nothing.
    const int n = c && c->is_num() ? static_cast<int>(c->num()) : 0;
    for (int i = 1; i <= n; ++i) {
        const Value* h = get(hash + std::to_string(i));
        const Value* t = get(name + std::to_string(i));
        // An incomplete definition is entered with 0 or an empty name instead of being skipped.
        out.push_back({h && h->is_num() ? h->num() : 0, t && t->is_char() ? t->str() : ""});
    }
    return out;
}

// Returns the position counted from 1, or 0 when no entry starts with the code. Both sides are
// trimmed, so a saved "  12" and a plain "12" find the same entry. Only the first four characters
// count, hence each list entry made from a definition must begin with a code exactly that wide.
int find_code(const Value& list, const std::string& code) {
    const Array& a = list.arr();
    for (size_t i = 0; i < a.size(); ++i)
        if (alltrim(left(a[i].str(), 4)) == alltrim(code)) return static_cast<int>(i) + 1;
    return 0;
}

// The saved code of a list choice: entry 1 "brak", entry 2 "skrt", beyond them its first 4.
std::string product_code(const Value& list, double choice) {
    // Positions 1 and 2 are the fixed entries, whose texts hold no code. From 3 on the entry's own
    // prefix is saved: "  12: ..." gives "  12".
    if (choice <= 1) return "brak";
    if (choice == 2) return "skrt";
    return left(list.arr()[static_cast<size_t>(choice) - 1].str(), 4);
}

}  // namespace

// Saved codes are turned into list positions for the form, and the chosen positions back into
// codes afterwards. The lists are built anew from the definitions each time, so a code keeps its
// meaning when definitions are added or moved, while a position would not.
void par_xml() {
    // The lists of the delivery date and of the product codes.
    const std::string folder = suite::przeds_path(suite::przeds());
    // Position 1 is the document's own date and the definitions follow from 2. Their codes are "#"
    // and the packed number, padded to four: 12 becomes " #12" and 105 becomes " #9F".
    Value daty = Value::array({Value(padr(" Data dokumentu", 36))});
    for (const Definition& d :
         definitions(folder + fmemorxpf("faktury.mem"), "fx_ilosc", "fx_hash", "fx_n"))
        daty.arr().push_back(
            Value(padl("#" + daj_nr_h(d.number), 4) + ": " + padr(d.name, 30) + " "));
    // Two fixed entries come first here, so the definitions begin at position 3, with their number
    // right-aligned to four characters.
    Value kody =
        Value::array({Value(padr(" Nie obsl`ugiwany", 36)), Value(padr(" Skro`t towaru", 36))});
    const std::string md = settings_file("\\MD");
    for (const Definition& d : definitions(md, "md_ilosc", "md_hash", "md_n"))
        kody.arr().push_back(Value(str(d.number, 4) + ": " + padr(d.name, 30)));
    const std::string ddost = memvar::text("xml_ddost");
    // "ddok" stands for position 1 and does not occur in the list text, so it is tested before the
    // search. A code whose definition no longer exists falls back to position 1 too.
    int nd = ddost == "ddok" ? 1 : find_code(daty, ddost);
    if (nd == 0) nd = 1;
    // Turns a saved product code into its position. "skrt" and "brak" are not found in the list
    // texts and are mapped here to 2 and 1. Any other unknown code also gives 1, and its variable
    // is set to "brak" at once, before the form opens.
    auto code_choice = [&kody](const char* var) {
        const std::string code = memvar::text(var);
        int n = find_code(kody, code);
        if (n == 0) {
            n = code == "skrt" ? 2 : 1;
            if (n == 1) memvar::assign(var, Value("brak"));
        }
        return n;
    };
    // Padded to 64 characters to leave room for typing a longer path; folder_saved prepares the
    // edited text for saving.
    Value kat(padr(memvar::text("xml_fcat"), 64));
    Value gen(memvar::num("xml_ifgen")), konto(memvar::num("xml_konto")),
        cena(memvar::num("xml_cena")), odbior(memvar::num("xml_odbior")),
        zamow(memvar::num("xml_zamow")), wersja(memvar::num("xml_wersja"));
    Value vd(nd), vn(code_choice("xml_kodwgn")), vs(code_choice("xml_kodwgd"));
    // Each field holds a pointer to one of the local values above, which the form edits in place,
    // so those locals must live until the values have been assigned. The three versions match
    // xml_wersja as dok2xml reads it: 2 leads to format 6 and 3 to format 7.
    std::vector<SettingsField> fields = {
        {"Nazwa katalogu docelowego: ", &kat, Value(), Value("@S28"), true},
        {"Generowac` bezpos`rednio po wystawieniu dokumentu: ", &gen,
         opts({"    Tak    ", "    Nie    ", "Po zapytaniu"})},
        {"Podczas eksportu wybierac` konto bankowe: ", &konto,
         opts({"Pierwsze wypel`nione ", "    Po zapytaniu     "})},
        {"Cena sprzedax`y towaru: ", &cena, opts({"Przed bonifikata`", "Po bonifikacie  "})},
        {"Adres dostawy w pozycjach dokumentu: ", &odbior, opts({"Pl`atnika   ", "Kontrahenta"})},
        {"Data i numer zamo`wienia w pozycjach: ", &zamow,
         opts({"Nie wpisywac`        ", "Z danych dodatkowych", "Z pozycji dokumentu"})},
        {"Wersja eksportu: ", &wersja,
         opts({"Wczes`niejsza nix` 7.1", "Wersja 7.1            ", "Wersja 7.49           "})},
        {"Data dostawy: ", &vd, daty},
        {"Kod prod, wg nabywcy: ", &vn, kody},
        {"Kod prod, wg dostawcy: ", &vs, kody},
    };
    // Leaving here drops the edited copies; none of them has been assigned yet.
    if (!edit_settings_form(17, "Parametry generowania pliko`w w formacie XML", fields)) return;
    memvar::assign("xml_fcat", Value(folder_saved(kat)));
    memvar::assign("xml_ifgen", Value(gen.num()));
    memvar::assign("xml_konto", Value(konto.num()));
    memvar::assign("xml_cena", Value(cena.num()));
    memvar::assign("xml_odbior", Value(odbior.num()));
    memvar::assign("xml_zamow", Value(zamow.num()));
    memvar::assign("xml_wersja", Value(wersja.num()));
    // The position counts from 1 and the array from 0: choice 3 reads element 2, the second
    // definition, and saves its first four characters.
    memvar::assign(
        "xml_ddost",
        Value(vd.num() <= 1 ? std::string("ddok")
                            : left(daty.arr()[static_cast<size_t>(vd.num()) - 1].str(), 4)));
    memvar::assign("xml_kodwgn", Value(product_code(kody, vn.num())));
    memvar::assign("xml_kodwgd", Value(product_code(kody, vs.num())));
    // Comes last because it saves from the memory variables, not from the form's copies.
    save_set("\\XML", "xml_*", "XML");
}

// Returns true after Esc as well as after saving, so the result does not tell whether anything
// changed.
bool par_pcm() {
    Value st(memvar::num("pcm_stpol")), kat(padr(memvar::text("pcm_fcat"), 64)),
        gen(memvar::num("pcm_ifgen")), konto(memvar::num("pcm_konto")),
        kontok(memvar::num("pcm_kontok")), cena(memvar::num("pcm_cena"));
    // One list for both account fields, the branch's and the customer's, which offer the same two
    // choices.
    const Value banks = opts({"Pierwsze wypel`nione ", "    Po zapytaniu     "});
    std::vector<SettingsField> fields = {
        {"Standard polskich znako`w: ", &st, opts({" Mazovia ", " Latin 2 "})},
        {"Nazwa katalogu docelowego: ", &kat, Value(), Value("@S28"), true},
        {"Generowac` bezpos`rednio po wystawieniu dokumentu: ", &gen,
         opts({"    Tak    ", "    Nie    ", "Po zapytaniu"})},
        {"Konto bankowe zakl`adu: ", &konto, banks},
        {"Konto bankowe kontrahenta: ", &kontok, banks},
        {"Cena sprzedax`y towaru: ", &cena, opts({"Przed bonifikata`", "Po bonifikacie  "})},
    };
    if (!edit_settings_form(13, "Parametry generowania pliko`w w formacie PC-Market", fields))
        return true;
    // dok2xml takes its PC-Market folder from pcm_fcat, and wystaw_pcmdok reads pcm_ifgen to
    // decide whether to export after a save.
    memvar::assign("pcm_stpol", Value(st.num()));
    memvar::assign("pcm_fcat", Value(folder_saved(kat)));
    memvar::assign("pcm_ifgen", Value(gen.num()));
    memvar::assign("pcm_konto", Value(konto.num()));
    memvar::assign("pcm_kontok", Value(kontok.num()));
    memvar::assign("pcm_cena", Value(cena.num()));
    save_set("\\PCM", "pcm_*", "PC-Market");
    return true;
}

// Works like par_pcm, with the same true result on either way out.
bool par_var() {
    // maly is a logical value, not a position, which is why its field below gets an empty list of
    // choices.
    Value st(memvar::num("var_stpol")), kat(padr(memvar::text("var_fcat"), 64)),
        gen(memvar::num("var_ifgen")), cena(memvar::num("var_cena")),
        maly(memvar::log("var_maly_p"));
    std::vector<SettingsField> fields = {
        {"Standard polskich znako`w: ", &st, opts({" Mazovia ", " Latin 2 "})},
        {"Nazwa katalogu docelowego: ", &kat, Value(), Value("@S28"), true},
        {"Generowac` bezpos`rednio po wystawieniu dokumentu: ", &gen,
         opts({"    Tak    ", "    Nie    ", "Po zapytaniu"})},
        {"Cena sprzedax`y towaru: ", &cena, opts({"Przed bonifikata`", "Po bonifikacie  "})},
        {"Przedsie`biorstwo jest Mal`ym Podatnikiem: ", &maly, Value::array()},
    };
    if (!edit_settings_form(12, "Parametry generowania pliko`w w formacie Varico-Poznan`", fields))
        return true;
    memvar::assign("var_stpol", Value(st.num()));
    memvar::assign("var_fcat", Value(folder_saved(kat)));
    memvar::assign("var_ifgen", Value(gen.num()));
    memvar::assign("var_cena", Value(cena.num()));
    // Stored as a logical in every case; false is used if the edited value is not one.
    memvar::assign("var_maly_p", Value(maly.as_log(false)));
    save_set("\\VAR", "var_*", "Varico-Poznan`");
    return true;
}

namespace {
const expr::Registrar reg_par_var("PAR_VAR", [](expr::Args&) { return Value(par_var()); });
// par_xml returns nothing, so the comma expression supplies an empty value as the result of
// PAR_XML; the other two forms pass on their true.
const expr::Registrar reg_par_xml("PAR_XML", [](expr::Args&) { return par_xml(), Value(); });
const expr::Registrar reg_par_pcm("PAR_PCM", [](expr::Args&) { return Value(par_pcm()); });
}  // namespace

}  // namespace exchange
