// The PSS Spolem export's settings: the nine pss_* publics of the branch's settings file
// (PSS_INI) and their screen (PAR_PSS).
#include <algorithm>
#include <array>

#include "documents/settings_loaders.h"
#include "exchange/pss/pss.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/settings.h"
#include "exchange/run_tables.h"
#include "exchange/settings_form.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::pss {

namespace {

// The customer-register fields that may mark the exported customers: option text, field name.
const std::array<std::pair<const char*, const char*>, 24> kMarks = {{
    {" Brak             ", "BRAK"},      {" Skro`t            ", "SKROT"},
    {" Osoba uprawniona ", "OSOBA"},     {" NIP              ", "NIP"},
    {" Regon            ", "REGON"},     {" Ulica            ", "ULICA"},
    {" Miejscowos`c`      ", "MIASTO"},  {" Nr domu          ", "NR_D"},
    {" Nr mieszkania    ", "NR_M"},      {" Kod pocztowy     ", "KOD"},
    {" Poczta           ", "POCZTA"},    {" Skrytka          ", "SKRYTKA"},
    {" Telex            ", "TELEX"},     {" Tel              ", "TEL"},
    {" Fax              ", "FAX"},       {" Uwagi            ", "UWAGI"},
    {" Numer            ", "NUMER"},     {" Email            ", "EMAIL"},
    {" Uwagi 1          ", "UWAGI1"},    {" Uwagi 2          ", "UWAGI2"},
    {" Pesel            ", "PESEL"},     {" Nr dowodu os.    ", "DOW_OS"},
    {" Organ wydaja`cy   ", "ORGAN_WYD"}, {" Numer ILN        ", "ILN"},
}};

// Acts only on an undefined name, so a value already set in this session survives a repeated
// pss_ini.
void declare(const char* name, Value initial) {
    if (memvar::type_of(name) == 'U') memvar::declare_public(name) = std::move(initial);
}

// A choice is a position in its list: a whole number from lo to hi, else the first position.
void repair_number(const char* name, double lo, double hi) {
    Value& v = memvar::get(name);
    if (!suite::is_choice(v, lo, hi)) v = Value(1);
}

// A value of another type, as a restored file could bring, becomes an empty string, so later code
// can read it as text.
void repair_text(const char* name) {
    Value& v = memvar::get(name);
    if (!v.is_char()) v = Value("");
}

// The kinds a sales document may be exported as.
bool sales_kind() {
    // Looks at the current DOKUMENT record, as the filter given to daj_t_dokum in par_pss. The
    // area is used without a test, so DOKUMENT has to be open. Besides direction, stock, VAT and
    // settlements it asks for fiskalny "0" and leaves out the kind "Sn ".
    db::WorkArea& d = *db::areas().find("DOKUMENT");
    const std::string r = db::field_text(d, "rozrach");
    return db::field_text(d, "oper_kier") == "s" && db::field_text(d, "magazyn") == "3" &&
           db::field_text(d, "vat") == "0" && db::field_text(d, "fiskalny") == "0" &&
           !r.empty() && contains(r, "0,1") && db::field_text(d, "dokument") != "Sn ";
}

// The width of a customer field (0 for "BRAK" or a field the register lacks).
int mark_width(int pos) {
    // Positions count from 1 while kMarks counts from 0; position 1 is "BRAK" and has no field
    // behind it.
    if (pos <= 1) return 0;
    db::WorkArea* k = db::areas().find("KONTRAHE");
    const int i = k ? k->field_index(kMarks[static_cast<size_t>(pos - 1)].second) : -1;
    return i < 0 ? 0 : static_cast<int>(k->table().fields()[static_cast<size_t>(i)].length);
}

// Cuts, then pads to exactly the width: "VIP" at width 5 becomes "VIP" and two spaces. The padding
// matters in customer_marked, which compares as many characters as the value has: padded, it does
// not match "VIPER", while a bare "VIP" would.
std::string fit(const std::string& s, int width) {
    return width <= 0 ? "" : padr(left(s, width), width);
}

}  // namespace

std::string pss_settings_file() {
    return settings_file("\\PSS");
}

// The order of the three steps matters. Declaring comes first, so each name exists even without a
// settings file; restoring then overwrites the defaults; repairing comes last, because the file
// may hold a wrong type or a number out of range. Callers can run it again at any time to reread
// the file.
void pss_ini() {
    declare("pss_stpol", Value(1));
    declare("pss_fcat", Value(""));
    declare("pss_ifgen", Value(1));
    declare("pss_cena", Value(1));
    declare("pss_doki", Value(""));
    declare("pss_znpole", Value(""));
    declare("pss_znwart", Value(""));
    declare("pss_pskrot", Value(1));
    // Unlike the others, this one is declared anew whenever it is not text, not just when it is
    // undefined.
    if (memvar::type_of("pss_oznacz") != 'C') memvar::declare_public("pss_oznacz") = Value("");
    const std::string file = pss_settings_file();
    if (fs::file(file)) restore_memvars(fs::map_path(file), false);
    repair_number("pss_stpol", 1, 3);
    // A blank or non-text folder falls back to the default here, so wystaw_pssdok can count on a
    // folder name being set.
    Value& f = memvar::get("pss_fcat");
    if (!f.is_char() || alltrim(f.str()).empty()) f = Value("PSS\\");
    repair_number("pss_ifgen", 1, 3);
    repair_number("pss_cena", 1, 2);
    for (const char* t : {"pss_doki", "pss_znpole", "pss_znwart"}) repair_text(t);
    repair_number("pss_pskrot", 1, 4);
    repair_text("pss_oznacz");
}

// Edits local copies and writes them back only at the end, so leaving with Esc changes nothing and
// still returns true. False means that a table could not be had or that there is no sales kind to
// choose from.
bool par_pss() {
    db::AreaGuard selected(db::areas().current_area());
    // Both tables are needed before the form is built: sales_kind reads DOKUMENT, and mark_width
    // takes the field lengths from KONTRAHE.
    RunTables own;
    for (const char* t : {"KONTRAHE", "DOKUMENT"})
        if (!own.need(t)) return false;
    pss_ini();
    const std::vector<std::string> kinds =
        suite::daj_t_dokum(term::make_block([](std::span<Value>) { return Value(sales_kind()); }),
                           nullptr, "Fa ");
    if (kinds.empty()) {
        tk::kom3(Value::array({Value("Nie zdefiniowano w systemie dokumento`w sprzedax`y!")}), 0, 0,
                 3);
        return false;
    }
    // The two lists run in parallel: the symbol at an index belongs to the entry at the same
    // index. A symbol is the second to fourth characters of its entry, with blanks kept, as in "Fa
    // ".
    Array symbols, entries;
    for (const std::string& k : kinds) {
        symbols.push_back(Value(k.substr(1, 3)));
        entries.push_back(Value(k));
    }
    // The folder and the supplier's mark are padded to 64 and 40 characters to give room for
    // typing; the blanks come off again on saving.
    Value st(memvar::num("pss_stpol")), kat(padr(memvar::text("pss_fcat"), 64)),
        ifgen(memvar::num("pss_ifgen")), cena(memvar::num("pss_cena")),
        doki(memvar::text("pss_doki")), pskrot(memvar::num("pss_pskrot")),
        oznacz(padr(memvar::text("pss_oznacz"), 40));
    int pos = 1;
    // Turns the stored field name back into its place in kMarks. An empty or unknown name keeps
    // position 1, "BRAK".
    for (size_t i = 0; i < kMarks.size(); ++i)
        if (alltrim(memvar::text("pss_znpole")) == kMarks[i].second) pos = static_cast<int>(i) + 1;
    Value znpole(pos);
    int width = mark_width(pos);
    Value znwart(fit(memvar::text("pss_znwart"), width));
    // Up to 60 characters the picture has one X for each; a wider field is scrolled within 60
    // columns, so the form keeps its width.
    auto picture = [](int w) { return Value(w > 60 ? std::string("@S60") : std::string(w, 'X')); };
    Value pict = picture(width);
    Array mark_texts, skrot_texts;
    for (const auto& m : kMarks) mark_texts.push_back(Value(text::_p(m.first)));
    for (const char* s : {" Skro`t zakl`adu    ", " Nazwa zakl`adu    ", " NIP zakl`adu      ",
                          " Znacznik zakl`adu "})
        skrot_texts.push_back(Value(text::_p(s)));
    // The colour set in force is kept here and put back once the window's block has ended.
    const Value colour = term::k_set_zestaw(Value(38));
    bool esc = false;
    {
        tk::WindowGuard win(tk::_rozwin(
            -2, 5, 5, 18, 74, "Parametry generowania pliko`w w formacie PSS Spol`em", Value(38)));
        term::k_norm();
        const std::array<const char*, 9> labels = {
            "Standard polskich znako`w: ",
            "Nazwa katalogu docelowego: ",
            "Generowac` bezpos`rednio po wystawieniu dokumentu: ",
            "Cena sprzedax`y towaru: ",
            "Eksportowane dokumenty: ",
            "Pole znacznika kontrahento`w do eksportu: ",
            "Znacznik kontrahento`w do eksportu: ",
            "Wartos`c` w polu 'Skrot': ",
            "Oznaczenie dostawcy przez odbiorce` w polu 'Skrot': "};
        // Rows 14 and 17 are left free for the two values that are entered below their labels.
        const std::array<int, 9> rows = {7, 8, 9, 10, 11, 12, 13, 15, 16};
        std::array<std::pair<int, int>, 9> at{};
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::string l = text::_p(labels[i]);
            term::devpos(rows[i], 7);
            term::devout(l);
            // The value starts right after its label. The length is taken from the converted text,
            // the one that is shown, and not from the source string.
            at[i] = {rows[i], 7 + static_cast<int>(l.size())};
        }
        // Items 7 and 9 can take long text, so they move to column 10 of the row under the label.
        at[6] = {14, 10};
        at[8] = {17, 10};
        const Value kat_check = folder_check(kat);
        int opcja = 1;
        // Each pass edits one item; inc_opcje then moves opcja to the next or ends the form.
        for (;;) {
            const auto [row, col] = at[static_cast<size_t>(opcja - 1)];
            switch (opcja) {
            case 1:
                tk::wybor_op(row, col, st,
                             Value::array({Value(" Brak     "), Value(" Mazovia  "),
                                           Value(" Latin II ")}));
                break;
            case 2: {
                // The folder picker's key object lives only as long as this field is being edited.
                const tk::FolderPickerKey f2(64);
                tk::read_par(row, col, kat, Value("@S28"), kat_check);
                break;
            }
            case 3:
                tk::wybor_op(row, col, ifgen,
                             Value::array({Value("     Nie      "), Value("     Tak      "),
                                           Value(" Po zapytaniu ")}));
                break;
            case 4:
                tk::wybor_op(row, col, cena,
                             Value::array({Value(" Przed bonifikata` "), Value(" Po bonifikacie  ")}));
                break;
            case 5:
                tk::zazn_op(row, col, doki, Value::array(symbols), Value::array(entries));
                break;
            case 6: {
                tk::wybor_op(row, col, znpole, Value::array(mark_texts));
                const int w = mark_width(static_cast<int>(znpole.num()));
                // Refitting is needed only when the new field has another width; going from a
                // field of 20 to one of 10 cuts the value to 10. All 60 columns are blanked first,
                // because the old value may have been longer than the new one.
                if (w != width) {
                    width = w;
                    // At width 0 the old picture stays, which does not matter, as item 7 is
                    // skipped then.
                    if (w > 0) pict = picture(w);
                    znwart = Value(fit(znwart.str(), w));
                    term::devpos(14, 10);
                    term::devout(std::string(60, ' '));
                    if (w > 0) {
                        term::devpos(14, 10);
                        term::k_set_kolor(0, Value(38), 5);
                        term::devout(left(znwart.str(), 60));
                        term::k_norm();
                    }
                }
                break;
            }
            case 7:
                if (width > 0) tk::read_par(row, col, znwart, pict);
                break;
            case 8:
                tk::wybor_op(row, col, pskrot, Value::array(skrot_texts));
                break;
            default:
                tk::read_par(row, col, oznacz);
                break;
            }
            if (tk::inc_opcje(opcja, 9, 3)) break;
        }
        // Read straight after the loop, while the key that ended the form is still the last one.
        esc = term::lastkey() == term::K_ESC;
    }
    term::k_set_zestaw(colour);
    if (!esc) {
        // The position becomes a field name again; one outside 1 to 24 is stored as "BRAK", and
        // without a field the mark's value is stored empty.
        const int p = static_cast<int>(znpole.num());
        memvar::assign("pss_stpol", Value(st.num()));
        memvar::assign("pss_fcat", Value(folder_saved(kat)));
        memvar::assign("pss_ifgen", Value(ifgen.num()));
        memvar::assign("pss_cena", Value(cena.num()));
        memvar::assign("pss_doki", Value(doki.str()));
        memvar::assign("pss_znpole",
                       Value(p >= 1 && p <= 24 ? kMarks[static_cast<size_t>(p - 1)].second : "BRAK"));
        memvar::assign("pss_znwart", Value(width > 0 ? fit(znwart.str(), width) : ""));
        memvar::assign("pss_pskrot", Value(pskrot.num()));
        memvar::assign("pss_oznacz", Value(alltrim(oznacz.str())));
        // The publics are already changed at this point, so a failed save is reported but the new
        // settings stay in memory. The mask takes everything named pss_*, so a further setting
        // needs that prefix and a declaration in pss_ini.
        const std::string file = pss_settings_file();
        suite::ensure_folder_of(file);
        if (!save_memvars(fs::map_path(file), "pss_*"))
            tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(file)}), 0, 0, 3);
    }
    return true;
}

}  // namespace exchange::pss
