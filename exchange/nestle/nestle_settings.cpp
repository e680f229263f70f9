// The Nestle export's settings: the thirteen nst_* publics of the branch's settings file
// (NESTLE_INI, NESTLE_END), the settings menu (PAR_NST) and its parameter form (PAR_NST_0).
// Leaving the form other than with Esc saves the whole set; leaving the menu without its last
// item keeps the file as it was.
#include <algorithm>
#include <array>

#include "documents/settings_loaders.h"
#include "exchange/adddata_lists.h"
#include "exchange/nestle/nestle.h"
#include "exchange/run_tables.h"
#include "exchange/settings_form.h"
#include "goods/groups/groups.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::nestle {

namespace {

// The additional-data references: "brak" or a definition's number in four characters.
constexpr std::array<const char*, 5> kDataSources = {"nst_kodnst", "nst_jmnst", "nst_wagkons",
                                                     "nst_wagnes", "nst_przel"};

// A variable already holding the type of its initial value keeps its value; a missing one, or one
// of another type, is declared anew. So nst_podglad holding 3 stays 3, but holding text it becomes
// 2.
void declare(const char* name, Value initial) {
    const char want = initial.is_char()   ? 'C'
                      : initial.is_num()  ? 'N'
                      : initial.is_date() ? 'D'
                                          : 'L';
    if (memvar::type_of(name) != want) memvar::declare_public(name) = std::move(initial);
}

// Writes through the reference, so the public itself is changed. With empty_too a text of blanks
// also gives way to the fallback; without it only a value that is not text does.
void repair_text(const char* name, const char* fallback, bool empty_too) {
    Value& v = memvar::get(name);
    if (!v.is_char() || (empty_too && alltrim(v.str()).empty())) v = Value(fallback);
}

void repair_log(const char* name) {
    Value& v = memvar::get(name);
    if (!v.is_log()) v = Value(false);
}

// In the order of the form's choice list: index 0 is its position 1, index 1 its position 2.
const char* const kStandards[2] = {"ISOLATIN", "CP1250"};

}  // namespace

std::string nestle_settings_file() {
    return settings_file("\\NST");
}

// Three steps in a fixed order: declare gives each setting a type and a default, the file's values
// are laid over them, and the repairs mend what the file brought in with a wrong type or an empty
// text. Repairing before the restore would let bad values from the file through.
void nestle_ini() {
    declare("nst_fcat", Value(""));
    declare("nst_grupy", Value(""));
    declare("nst_doki", Value(""));
    declare("nst_datap", Value(Date{}));
    declare("nst_kodnst", Value("brak"));
    declare("nst_jmnst", Value("brak"));
    declare("nst_polskie", Value("ISOLATIN"));
    declare("nst_podglad", Value(2));
    declare("nst_kntukr", Value(false));
    declare("nst_cenbru", Value(false));
    declare("nst_wagkons", Value("brak"));
    declare("nst_wagnes", Value("brak"));
    declare("nst_przel", Value("brak"));
    const std::string file = nestle_settings_file();
    // With no settings file yet, the defaults declared above stand and the repairs work on them.
    if (fs::file(file)) restore_memvars(fs::map_path(file), false);
    // The run joins this text directly to its file names, so it must end in a separator: the
    // fallback gives ".\nestrap.txt".
    repair_text("nst_fcat", ".\\", true);
    repair_text("nst_grupy", "", true);
    repair_text("nst_doki", "", true);
    if (Value& d = memvar::get("nst_datap"); !d.is_date()) d = Value(Date{});
    repair_text("nst_kodnst", "brak", true);
    repair_text("nst_jmnst", "brak", true);
    repair_text("nst_polskie", "ISOLATIN", true);
    // The display choice is a position of its list, a whole number from 1 to 3.
    if (Value& p = memvar::get("nst_podglad"); !suite::is_choice(p, 1, 3)) p = Value(2);
    repair_log("nst_kntukr");
    repair_log("nst_cenbru");
    // An empty weight or conversion reference stays empty until the form is next accepted.
    repair_text("nst_wagkons", "brak", false);
    repair_text("nst_wagnes", "brak", false);
    repair_text("nst_przel", "brak", false);
}

// Releases by mask, so a new nst_* public is covered without a change here. Values not saved
// before this call are lost; the next nestle_ini reads the file again.
void nestle_end() {
    memvar::release_publics("nst_*");
}

// The folder is made first, as the file may be the first one in it. The mask writes all nst_*
// variables together, so a save from any one place also stores what the others have changed.
bool save_settings() {
    const std::string file = nestle_settings_file();
    suite::ensure_folder_of(file);
    return save_memvars(fs::map_path(file), "nst_*");
}

namespace {

// ZAP_PARAM(): the whole set saved; the message at the question level above 2.
bool zap_param() {
    // The result is true after a failed save too; the message is the only sign of it, and the menu
    // closes in both cases.
    if (!save_settings())
        tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(nestle_settings_file())}), 0,
                 0, 3);
    else if (memvar::num("p_query", 0) > 2)
        tk::kom3(Value("Parametry zostal`y zapisane !"), 0, 0, 3);
    return true;
}

// The document kinds of the menu's third item: the branch's sales kinds of stock meaning 3 or
// 4, chosen several at a time; the list kept as four characters a kind (blank and symbol).
void choose_kinds() {
    RunTables own;
    if (!own.need("DOKUMENT")) return;
    db::WorkArea& d = *db::areas().find("DOKUMENT");
    db::AreaGuard g(d.number());
    // The area's filter is kept and put back at the end, since DOKUMENT may already have one of
    // its own.
    const std::string filter = d.filter_text();
    // In this expression $ tests whether the left text is contained in the right: a magazyn of "3"
    // or "4" passes, "6" does not.
    d.set_filter("przeds == \"" + suite::przeds() + "\" .AND. zaklad == \"" + suite::zaklad() +
                 "\" .AND. oper_kier == \"s\" .AND. magazyn $ \"34\"");
    memvar::PrivateScope scope;
    scope.declare("dok_string", memvar::value("nst_doki"));
    // The list comes back with "|" before each symbol, and the stored form has a blank there:
    // "|ABC|DEF" is kept as " ABC DEF".
    const std::string marked = suite::daj_dokum(2, 45, memvar::text("nst_doki"), true);
    // Esc keeps the kinds chosen before.
    if (term::lastkey() != term::K_ESC)
        memvar::assign("nst_doki", Value(strtran(marked, "|", " ")));
    d.set_filter(filter);
}

}  // namespace

// Works on local copies: the variables are read into Values, the form edits those through
// pointers, and only an accepted form writes them back. Leaving early therefore needs no undo.
void par_nst_0() {
    std::vector<std::string> kod = goods_data_list();
    std::vector<std::string> wagi = kod;
    // The weight and conversion lists differ from the plain one in their first entry alone, padded
    // to 36 characters like the form's other choices. The list must have at least one entry, as
    // this one is written without a test.
    wagi[0] = padr(" Zdefiniowany w sl`owniku jm", 36);
    auto to_array = [](const std::vector<std::string>& l) {
        Array a;
        for (const std::string& s : l) a.push_back(Value(s));
        return Value::array(std::move(a));
    };
    const Value aKodNestle = to_array(kod), aPrzelWagi = to_array(wagi);
    // Runs parallel to kDataSources and src: places 0 and 1 are the code and the unit, 2 to 4 the
    // two weights and the conversion. The form below picks src by the same numbers, so a new
    // source or another order has to be made in all of them.
    const std::vector<std::string>* lists[5] = {&kod, &kod, &wagi, &wagi, &wagi};
    Value src[5];
    // Turns each stored reference into its position in the list; definition_setting makes the way
    // back after the form. Both must be given the same list.
    for (size_t i = 0; i < kDataSources.size(); ++i)
        src[i] = Value(definition_entry(*lists[i], memvar::text(kDataSources[i])));
    // Padded to 64 characters to leave room for typing; @S40 shows 40 of them and scrolls the
    // rest. folder_saved turns the edited text back into the setting.
    Value fcat(padr(memvar::text("nst_fcat"), 64));
    // A standard not found in kStandards leaves position 1, ISOLATIN.
    int standard = 1;
    for (int i = 0; i < 2; ++i)
        if (memvar::text("nst_polskie") == kStandards[i]) standard = i + 1;
    Value polskie(standard);
    const double pg = memvar::num("nst_podglad", 2);
    Value podglad(pg == 1 || pg == 2 || pg == 3 ? pg : 2);
    Value kntukr(memvar::log("nst_kntukr")), cenbru(memvar::log("nst_cenbru"));
    std::vector<SettingsField> fields = {
        {"Nazwa katalogu docelowego: ", &fcat, Value(), Value("@S40"), true},
        {"Wys`wietlanie pliko`w po wygenerowaniu: ", &podglad,
         Value::array(
             {Value(" Nie wys`wietlac` "), Value(" Po zapytaniu "), Value(" Wys`wietlac` ")})},
        {"Standard polskich znako`w: ", &polskie,
         Value::array({Value(" ISO 8859-2 "), Value(" WIN 1250 ")})},
        {"Kod EAN Nestle: ", &src[0], aKodNestle},
        {"Jednostka miary Nestle: ", &src[1], aKodNestle},
        {"Ukrywac` dane kontrahento`w ?: ", &kntukr, Value::array()},
        {"Czy ceny jednostkowe na zestawieniu BRUTTO ?: ", &cenbru, Value::array()},
        {"Waga [g] jedn. konsumenckiej: ", &src[2], aPrzelWagi},
        {"Waga [g] jednostki Nestle: ", &src[3], aPrzelWagi},
        {"Przel. jedn. Nestle na konsum.: ", &src[4], aPrzelWagi},
    };
    // The window of columns 4 to 75, each field right after its caption: the data-source choices
    // of 36 characters end at column 74.
    if (!edit_settings_form(17, "Parametry generowania pliko`w w formacie NESTLE", fields, 7, 4, 75,
                            false))
        return;
    memvar::assign("nst_fcat", Value(folder_saved(fcat)));
    for (size_t i = 0; i < kDataSources.size(); ++i)
        memvar::assign(kDataSources[i],
                       Value(definition_setting(*lists[i], static_cast<int>(src[i].as_num()))));
    // Any choice but 2 is stored as ISOLATIN, so the index stays within the two entries.
    const int chosen = static_cast<int>(polskie.as_num());
    memvar::assign("nst_polskie", Value(kStandards[chosen == 2 ? 1 : 0]));
    memvar::assign("nst_podglad", Value(podglad.as_num()));
    memvar::assign("nst_kntukr", Value(kntukr.as_log(false)));
    memvar::assign("nst_cenbru", Value(cenbru.as_log(false)));
    // When the save fails the variables still keep the accepted values, and a later save from the
    // menu can store them.
    if (!save_settings())
        tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(nestle_settings_file())}), 0,
                 0, 3);
}

bool par_nst() {
    const Value colour = term::k_set_zestaw(Value(32));
    const std::string screen = term::savescreen(0, 0, 24, 79);
    nestle_ini();
    // Declared before the window guard, so it is destroyed after it: the window goes first, then
    // the old screen and colours come back, and last the nst_* publics are released. It does this
    // on each way out of the menu.
    struct Restore {
        Value colour;
        std::string screen;
        ~Restore() {
            term::restscreen(0, 0, 24, 79, screen);
            term::k_set_zestaw(colour);
            nestle_end();
        }
    } restore{colour, screen};
    tk::WindowGuard win(
        tk::_rozwin(2, 0, 0, 22, 79, "Parametry eksportu danych do SWED ICE Nestle", Value(32)));
    tk::daj_wzorzec(Value(), Value(""));
    const std::vector<std::string> rows = {
        " Parametry eksportu ", " Wybo`r grup towarowych ", " Wybo`r dokumento`w ",
        std::string(27, static_cast<char>(0xC4)), " Zapis parametro`w do pliku "};
    // After an item is done the cursor moves to the next one. From 3 it goes to 5, because row 4
    // is only a dividing line and cannot be selected.
    int current = 1;
    for (;;) {
        tk::MenuOptions o;
        o.top = 3;
        o.left = 5;
        o.current = current;
        o.selectable = {true, true, true, false, true};
        const int chosen = tk::menu(rows, o);
        switch (chosen) {
            // Leaving without a choice drops what has changed since the last save, once the
            // operator agrees; otherwise the menu is shown again.
            case 0:
                if (tk::decyzja(true, Value("Chcesz wyjs`c` bez zapisania parametro`w ?")))
                    return true;
                break;
            case 1:
                // An accepted form saves the whole set, including groups and kinds chosen earlier
                // in this menu. Leaving without saving afterwards does not take those back.
                par_nst_0();
                current = 2;
                break;
            case 2: {
                // The picker works on a local copy through the pointer; the setting changes only
                // in memory until a save.
                std::string grupy = memvar::text("nst_grupy");
                goods::viewgroups("wybor", true, nullptr, false, &grupy, true);
                memvar::assign("nst_grupy", Value(grupy));
                current = 3;
                break;
            }
            case 3:
                choose_kinds();
                current = 5;
                break;
            // Row 4 cannot be chosen, so this is the save item. Refusing the question stays in the
            // menu.
            default:
                if (tk::decyzja(true, Value("Chcesz zapisac` parametry ?"))) {
                    zap_param();
                    return true;
                }
                break;
        }
    }
}

namespace {

const expr::Registrar reg_par_nst("PAR_NST", [](expr::Args&) { return Value(par_nst()); });

}  // namespace

}  // namespace exchange::nestle
