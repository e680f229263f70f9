// The delivery-order exchange folder of a branch: the lock file shared with the importer, the
// index files this program builds over the importer's tables, and the module's settings kept in
// the folder's memory file "delord".
//
// The lock file holds the name of the program that has the tables: this program proceeds over
// its own line (left by another station or by an entry that stopped) and never over the
// importer's. The index files are built again on every entry of the orders browse, with the
// tables open exclusively, so index files left by the importer or by an earlier run are never
// used.
#include <string>
#include <vector>

#include "orders/edi/edi.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace orders::edi {

namespace {

// The order of the names is fixed by dlr_par, where index i joins a label, a parameter, a choice
// and the name stored under it. The common prefix counts too: the settings are saved by the mask
// "dlr_*", so a name that starts otherwise would be declared and released but not written to the
// file.
constexpr const char* kSettings[] = {"dlr_nrzlec", "dlr_prz_na", "dlr_prz_im", "dlr_prz_id"};
// The name is also spelled out in the messages of take_lock and in dlr_przeglad, which erases the
// file after the browse, so a change here has to be made there as well.
constexpr const char* kLockFile = "DELORD.blk";

std::string settings_file() {
    return exchange_file("delord") + memorxpf();
}

int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

void stop_message(const char* first, const char* second) {
    tk::kom3(Value::array({Value(first), Value(second)}), 0, 0, 4);
}

struct TagDef {
    const char* tag;
    const char* key;
};

// Builds the tags into folder\<bag> for the table open under alias; false (after the message)
// at the first tag that cannot be built.
bool build_tags(const std::string& katalog, const char* alias, const char* bag,
                const std::vector<TagDef>& tags, const char* failure) {
    const int selected = db::areas().current_area();
    bool ok = true;
    {
        // The bar lives only in this block, so it is gone before the failure message is shown.
        tk::ProgressBar bar;
        try {
            db::WorkArea* w = db::areas().find(alias);
            // A table that is not open takes the same path as a tag that fails: the catch below
            // turns both into false and the caller's message.
            if (!w) throw RuntimeError(alias, "the table is not open");
            db::areas().select_area(w->number());
            const std::string path = fs::map_path(katalog + "\\" + bag);
            // Deleted records stay out of each tag. delete_items depends on this: it seeks the
            // same order number again until nothing is found, which ends only because an item
            // marked as deleted leaves the tag.
            for (const TagDef& t : tags) db::ord_create(*w, path, {t.tag, t.key, "!deleted()"});
        } catch (const RuntimeError&) {
            ok = false;
        }
    }
    db::areas().select_area(selected);
    if (!ok) tk::kom3(Value(failure), 0, 0, 3);
    return ok;
}

}  // namespace

// Nothing is put between the path and "DELORD", so suite::przeds_path has to end with a separator
// itself. The result has none at its end, which is why file names are joined to it with a
// backslash.
std::string exchange_folder() {
    return suite::przeds_path(suite::przeds()) + "DELORD" + suite::zaklad();
}

std::string exchange_file(const std::string& name) {
    return exchange_folder() + "\\" + name;
}

// The first line of the lock file decides. A missing file is created with this program's line, and
// one that already holds that line is left as it is. Each refusal shows its own message and
// returns false. Releasing the lock is the caller's task: dlr_przeglad erases the file when the
// browse has ended.
bool take_lock(const std::string& folder) {
    const std::string lock = folder + "\\" + kLockFile;
    if (!fs::file(lock)) {
        fs::array2file(lock, std::vector<std::string>{"Program=VORNA"});
    } else {
        const std::vector<std::string> lines = fs::file2array(lock);
        // An empty file gives an empty first line, which matches neither program and ends in the
        // message about a wrong structure.
        const std::string first = lines.empty() ? std::string() : lines.front();
        // Only the beginning of the line is compared, so text after the program name does not
        // matter, but upper and lower case do. The importer is tested first because its message
        // asks the user to wait, while any other foreign line stops with a different one.
        if (first.starts_with("Program=WRKECOD")) {
            stop_message("Trwa import zlecen` z platformy ECOD.",
                         "Spro`buj wejs`c` do funkcji po jego zakonczeniu!");
            return false;
        }
        if (!first.starts_with("Program=VORNA")) {
            stop_message("Niepoprawna struktura pliku blokady DELORD.blk",
                         "Dalsze dzial`anie niemox`liwe!");
            return false;
        }
    }
    // The result of writing the file is not looked at above; a file that could not be created is
    // noticed here.
    if (!fs::file(lock)) {
        stop_message("Brak pliku DELORD.blk, blokuja`cego doste`p do baz zlecen`.",
                     "Dalsze dzial`anie programu niemox`liwe!");
        return false;
    }
    return true;
}

// The settings are declared as empty text before the file is read, so all of them exist even when
// the file is absent or lacks some of them.
bool dlr_ini() {
    for (const char* name : kSettings) memvar::declare_public(name) = Value("");
    const std::string file = settings_file();
    if (fs::file(file)) restore_memvars(fs::map_path(file), false);
    for (const char* name : kSettings) {
        // This call serves to reach the variable again and relies on an existing public keeping
        // its value. A restored value that is not text, such as a number, becomes empty text,
        // because the settings are handled as text.
        Value& v = memvar::declare_public(name);
        if (!v.is_char()) v = Value("");
    }
    return true;
}

// Counterpart of dlr_ini. The references that delord passes to dlr_par point at these variables,
// so it runs only after the menu has closed.
void dlr_release() {
    for (const char* name : kSettings) memvar::release_publics(name);
}

// Each row is 36 wide: a number in 4, ": " and a name in 30. Row 1 always means no choice, and it
// is the whole list when the file is missing. dlr_par relies on the number filling the first four
// characters.
Value additional_data_list() {
    Value list = Value::array({Value(padr(" Brak", 36))});
    const std::string file = suite::przeds_path() + "faktury" + memorxpf();
    if (!fs::file(file)) return list;
    const MemVars fx = read_memvars(fs::map_path(file));
    // Names are compared in their canonical form, and one that the file does not hold gives an
    // empty Value instead of an error.
    auto var = [&fx](const std::string& name) {
        for (const auto& [n, v] : fx)
            if (n == memvar::canonical(name)) return v;
        return Value();
    };
    const int count = static_cast<int>(e_int(var("fx_ilosc").as_num()));
    for (int n = 1; n <= count; ++n) {
        const std::string zn = std::to_string(n);
        const Value hash = var("fx_hash" + zn);
        // The number may be stored as a number or as text; 12 and "12" both become "  12".
        const std::string number = hash.is_num() ? str(hash.num(), 4) : padl(hash.as_str(), 4);
        list.arr().push_back(Value(number + ": " + padr(var("fx_n" + zn).as_str(), 30)));
    }
    return list;
}

// The choices are kept in chosen until the window is left, so Esc changes neither the parameters
// nor the file. The result is true in both cases.
bool dlr_par(Value& d_nrzlec, Value& d_prz_na, Value& d_prz_im, Value& d_prz_id) {
    tk::ColourSetGuard colours{Value(38)};
    const Value list = additional_data_list();
    Value* settings[] = {&d_nrzlec, &d_prz_na, &d_prz_im, &d_prz_id};
    Value chosen[4];
    for (int i = 0; i < 4; ++i) {
        const std::string s = settings[i]->is_char() ? settings[i]->str() : std::string();
        int at = 1;
        // "brak" and a number no longer in the list both stay at row 1; saving then writes "brak"
        // for them.
        if (s.substr(0, 4) != "brak") {
            // Both sides are trimmed because the number is stored with its padding: "  12" finds
            // the row "  12: ...". The first of several equal numbers wins.
            for (size_t n = 1; n <= list.arr().size(); ++n)
                if (alltrim(list.at(n).as_str().substr(0, 4)) == alltrim(s)) {
                    at = static_cast<int>(n);
                    break;
                }
        }
        chosen[i] = Value(at);
    }
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 2, 2, 8, 77, "Parametry importu/eksportu ZUX", Value(38)));
        const char* labels[] = {
            "Pole przechowuja`ce numer zlecenia:", "Pole z nazwiskiem przedst. handl.:",
            "Pole z imieniem przeds. handl.:", "Pole z ident. przeds. handlowego:"};
        Value lens = Value::array(0);
        for (int i = 0; i < 4; ++i) {
            term::devpos(4 + i, 5);
            term::devout(tk::_len(labels[i], i + 1, lens));
        }
        tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                     tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        int opcja = 1;
        for (;;) {
            // Labels start at column 5, so a label of length 30 puts its choice at column 35. Row
            // 3 + opcja matches the 4 + i used for the labels, as opcja counts from 1.
            const int col = 5 + static_cast<int>(lens.at(opcja).as_num());
            tk::wybor_op(3 + opcja, col, chosen[opcja - 1], list);
            if (tk::inc_opcje(opcja, 4, 3)) break;
        }
        // The key is read before any message can wait for another one. Every way out of the loop
        // except Esc saves.
        const bool esc = term::lastkey() == term::K_ESC;
        if (!esc) {
            const int n = static_cast<int>(list.arr().size());
            for (int i = 0; i < 4; ++i) {
                // Row 1 or a position outside the list is stored as "brak"; a row "  12: ..." is
                // stored as "  12".
                const int at = static_cast<int>(chosen[i].as_num());
                *settings[i] =
                    Value(at > 1 && at <= n ? list.at(at).as_str().substr(0, 4) : "brak");
                // save_memvars picks variables by name, so the value must be in the public
                // variable and not just in the parameter.
                memvar::declare_public(kSettings[i]) = *settings[i];
            }
            save_memvars(fs::map_path(settings_file()), "dlr_*");
            if (p_query() > 2) tk::kom3(Value("Parametry sa` zapamie`tane !"), 0, 0, 3);
        } else if (p_query() > 2) {
            tk::kom3(Value("Parametry nie sa` zapamie`tane !"), 0, 0, 3);
        }
        tk::statline(-1);
    }
    return true;
}

// The table must be open under the alias delnagl. open_exclusive later selects order 1, so the
// first tag sets the order of the browse. dtos gives year, month and day, so 2 January 2024
// becomes "20240102" and text order is date order.
bool dlr_ind_nagl(const std::string& katalog) {
    return build_tags(katalog, "delnagl", "DELNAGL.cdx",
                      {{"delnagl1", "dtos( hdo_odate ) + hdo_onbr"},
                       {"delnagl2", "hdo_onbr + dtos( hdo_odate )"},
                       {"delnagl3", "dtos( hdo_dldate ) + hdo_dltime + hdo_onbr"},
                       {"delnagl4", "del_sname + dtos( hdo_dldate ) + hdo_dltime + hdo_onbr"}},
                      "Bl`a`d przy tworzeniu indekso`w bazy DELNAGL.dbf!");
}

// Item 7 has the key onbr + "    7". With the order number in front, delete_items can seek by it
// alone and the items window can limit itself to one order.
bool dlr_ind_poz(const std::string& katalog) {
    return build_tags(katalog, "delpoz", "DELPOZ.cdx", {{"delpoz1", "onbr + str( nbr, 5, 0 )"}},
                      "Bl`a`d przy tworzeniu indekso`w bazy DELPOZ.dbf!");
}

}  // namespace orders::edi
