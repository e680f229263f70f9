// The STOLCAD import settings: the stc_* set (INI_STC, STC_RELEASE), its screen STC_PAR and the
// warehouse lists TAB_MAGI. The set lives from INI_STC until STC_RELEASE; the screen keeps its
// edits in working copies and changes the set only when it saves, and then writes it whole.
#include <string>
#include <vector>

#include "exchange/adddata_lists.h"
#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

// One table serves both ini_stc and stc_release, so a variable added here is started and released
// together with the rest. It is built on the first call and lives as long as the program, which
// lets the reference be handed out. A new name has to keep the stc_ prefix, because stc_par saves
// the set by the mask "stc_*".
const std::vector<joinery::SettingVar>& stc_set() {
    static const std::vector<joinery::SettingVar> set = {
        {"stc_init", 'L', Value(false), Value(false)},
        {"stc_fcat", 'C', Value(".\\"), Value("")},
        {"stc_za", 'C', Value(""), Value("")},
        {"stc_ww", 'C', Value(""), Value("")},
        {"stc_magazyn", 'N', Value(0, 3, 0), Value(0, 3, 0)},
        {"stc_grupa", 'C', Value("m"), Value("m")},
        {"stc_cenasp", 'N', Value(1), Value(1)},
        {"stc_nrzlec", 'C', Value(""), Value("")},
        {"stc_datazl", 'C', Value(""), Value("")},
        {"stc_magww", 'C', Value(""), Value("")},
        {"stc_magaut", 'L', Value(false), Value(false)},
    };
    return set;
}

// The character at index 1, behind the leading blank, is also the stored value of stc_grupa once
// lowered: m, t, u, w, o. Rewording a label so that its first letter changes, or dropping the
// blank, changes what is saved and what an old setting matches.
const char* const kGoodsTypes[] = {" Material`       ", " Towar handlowy ", " Usl`uga         ",
                                   " Wyro`b gotowy   ", " Opakowanie     "};

Value texts(const std::vector<std::string>& v) {
    Array a;
    for (const std::string& s : v) a.emplace_back(s);
    return Value::array(a);
}

}  // namespace

// stc_par passes true, stc_imp an empty value, and both give up when the result is false. The flag
// named here, stc_init, is the one that the screen turns on when it saves.
bool ini_stc(const Value& lCzyParam) {
    return joinery::start_set(stc_set(), ".stc", lCzyParam, "stc_init",
                              "ustaw je a naste`pnie zapisz.");
}

bool stc_release() {
    joinery::release_set(stc_set());
    return true;
}

// Entry i of aMagi is the code and entry i of aMagiShow its label, so the two must grow together.
// Rows are appended to whatever arrays come in; a second call with the same arrays would list each
// warehouse twice. When id_magaz is not open the lists stay as they came and the result is still
// true.
bool tab_magi(Value& aMagi, Value& aMagiShow) {
    if (!aMagi.is_array()) aMagi = Value::array();
    if (!aMagiShow.is_array()) aMagiShow = Value::array();
    db::WorkArea* w = db::areas().find("id_magaz");
    if (!w) return true;
    db::Order* o = w->order();
    Value top, bottom;
    // The scopes belong to the order, which other code working in this area shares, so the old
    // bounds are kept here and put back after the walk.
    if (o) {
        top = o->scope(0);
        bottom = o->scope(1);
        // Equal top and bottom bounds hold the walk to the keys of the current przeds and zaklad.
        // Without an active order no such limit is set.
        o->set_scope(0, Value(suite::przeds() + suite::zaklad()));
        o->set_scope(1, Value(suite::przeds() + suite::zaklad()));
    }
    for (w->go_top(); !w->eof(); w->skip()) {
        // The code has a fixed width of three: warehouse 7 becomes "  7" and 12 becomes " 12".
        const std::string code = str(db::field_num(*w, "magazyn"), 3, 0);
        aMagi.arr().emplace_back(code);
        aMagiShow.arr().emplace_back(code + " - " + db::field_text(*w, "nazwa_mag"));
    }
    if (o) {
        o->set_scope(0, top);
        o->set_scope(1, bottom);
    }
    return true;
}

// Loads the set, copies it into local choices, lets the rows be edited in a loop and assigns the
// choices back only on save. False means that the set did not start or that there is no ZA or WW
// document to choose; leaving without saving still gives true.
bool stc_par() {
    const Value colour = term::k_set_zestaw(Value(38));
    // A destructor does this because the function has several early returns below, and each must
    // put the colours back.
    struct RestoreColour {
        Value c;
        ~RestoreColour() { term::k_set_zestaw(c); }
    } restore_colour{colour};
    const std::vector<std::string> datums = document_data_list();
    if (!ini_stc(Value(true))) return false;
    // Padded to 64, the same width the folder picker gets, so there is room to type; the check and
    // the save trim it again.
    Value folder(padr(memvar::text("stc_fcat"), 64));
    std::vector<std::string> za_symbols, ww_symbols;
    int za_pos = 0, ww_pos = 0;
    const std::vector<std::string> za =
        joinery::a_doki_typ("ZA", memvar::text("stc_za"), za_pos, za_symbols);
    // An empty list must end the screen here: the save indexes za_symbols by the choice, and there
    // would be no element to take.
    if (za.empty()) return false;
    const std::vector<std::string> ww =
        joinery::a_doki_typ("WW", memvar::text("stc_ww"), ww_pos, ww_symbols);
    if (ww.empty()) return false;
    // Choices count from 1. When the stored symbol gave no position, the first document is
    // preselected, and a save without touching the row stores that one.
    Value za_choice(za_pos >= 1 ? za_pos : 1), ww_choice(ww_pos >= 1 ? ww_pos : 1);
    memvar::PrivateScope scope;
    // The working copy of the warehouse number is a private variable, so stc_magazyn keeps its
    // value until the save reads _magazyn back.
    scope.declare("_magazyn", Value(memvar::num("stc_magazyn"), 3, 0));
    int grupa = 1;
    // A stored "t" matches index 1 and gives choice 2; a letter that matches no label leaves
    // choice 1, "m".
    for (int i = 0; i < 5; ++i)
        if (lower_ascii(std::string(1, kGoodsTypes[i][1])) == memvar::text("stc_grupa"))
            grupa = i + 1;
    Value grupa_choice(grupa);
    const double cena = memvar::num("stc_cenasp", 1);
    Value cena_choice(cena >= 1 && cena <= 3 ? cena : 1);
    // definition_entry turns the stored setting into a position in datums, and definition_setting
    // turns it back on save. Both need the same list, so it is read once, before the loop.
    Value nr_choice(definition_entry(datums, memvar::text("stc_nrzlec")));
    Value data_choice(definition_entry(datums, memvar::text("stc_datazl")));
    Value magi = Value::array(), magi_show = Value::array();
    tab_magi(magi, magi_show);
    const std::string stored_magww = memvar::text("stc_magww");
    Value marks(stored_magww == "all" ? std::string() : stored_magww);
    Value automatic(memvar::log("stc_magaut"));

    tk::WindowGuard win(
        tk::_rozwin(-2, 5, 3, 19, 75, "Parametry importu/eksportu z STOLCAD", Value(38)));
    Value lens = Value::array();
    // A label with a second text takes two screen rows, and its field stands behind the second
    // one.
    struct Label {
        int row;
        const char* text;
        const char* second;
    };
    const Label labels[10] = {
        {7, "Katalog z plikami STOLCAD:", nullptr},
        {8, "Symbol dokumentu zamo`wienia:", nullptr},
        {9, "Symbol dokumentu wyd. wewne`trznego:", nullptr},
        {10, "Magazyn domys`lny dla zamo`wienia:", nullptr},
        {11, "Grupa domys`lna dla zamo`wien`:", nullptr},
        {12, "Numer ceny sprzedax`y w magazynie:", nullptr},
        {13, "Dodatkowa dana dokumentu do zapisu numeru zlecenia (typ znakowy",
         "  minimalna dl`ugos`c` 12 znako`w):"},
        {15, "Dodatkowa dana dokumentu do zapisu daty zlecenia (typ data",
         "  dl`ugos`c` 10 znako`w):"},
        {17, "Magazyny domys`lne dla wydania wewne`trznego:", nullptr},
        {18, "Wybo`r magazynu przy s`cia`ganiu towaru na wyd. wewn.:", nullptr},
    };
    int rows[10], cols[10];
    for (int i = 0; i < 10; ++i) {
        term::devpos(labels[i].row, 5);
        if (labels[i].second) {
            term::devout(tk::screen_form(labels[i].text));
            term::devpos(labels[i].row + 1, 5);
        }
        const std::string l =
            tk::_len(labels[i].second ? labels[i].second : labels[i].text, i + 1, lens);
        term::devout(l);
        // The seventh label starts in row 13 and has a second text, so its field is in row 14. The
        // column is the left margin 5 plus the length that _len put into lens.
        rows[i] = labels[i].row + (labels[i].second ? 1 : 0);
        cols[i] = 5 + static_cast<int>(lens.arr()[static_cast<size_t>(i)].num());
    }
    tk::statline("F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
                 tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    Value gt = Value::array({}), cn = Value::array({Value(" 1 "), Value(" 2 "), Value(" 3 ")});
    for (const char* g : kGoodsTypes) gt.arr().emplace_back(std::string(g));
    int opcja = 1;
    bool save = false;
    for (;;) {
        switch (opcja) {
            case 1: {
                const tk::FolderPickerKey f2(64);
                // The block holds folder by reference, so it tests the text as edited and not as
                // it was when the row was entered.
                Value check = term::make_block([&folder](std::span<Value>) {
                    return Value(fs::sprawdz_kat(fs::map_path(alltrim(folder.str()))));
                });
                tk::read_par(rows[0], cols[0], folder, Value("@S32"), check);
                break;
            }
            case 2:
                tk::wybor_op(rows[1], cols[1], za_choice, texts(za));
                break;
            case 3:
                tk::wybor_op(rows[2], cols[2], ww_choice, texts(ww));
                break;
            case 4: {
                Value f2 = term::make_block([](std::span<Value>) {
                    const int m = suite::slow_mag(-1);
                    // A result of -1 leaves the field alone. Otherwise the number goes into the
                    // active field and its buffer is refreshed, so that the edit goes on with the
                    // new value.
                    if (m != -1)
                        if (tk::GetPtr g = tk::getactive()) {
                            g->var_put(Value(m, 3, 0));
                            g->update_buffer();
                        }
                    return Value();
                });
                // The previous F2 handler is kept and set again after the read. Left in place,
                // this block would answer F2 in other rows too and put a warehouse number into
                // their field.
                const Value kept = term::setkey(term::K_F2, f2);
                // A reference, not a copy: read_par edits the variable itself, and the check sees
                // the number just typed.
                Value& mag = memvar::get("_magazyn");
                Value check = term::make_block([&mag](std::span<Value>) {
                    return Value(suite::ok_magazyn(static_cast<int>(mag.as_num())));
                });
                tk::read_par(rows[3], cols[3], mag, Value("999"), check);
                term::setkey(term::K_F2, kept);
                break;
            }
            case 5:
                tk::wybor_op(rows[4], cols[4], grupa_choice, gt);
                break;
            case 6:
                tk::wybor_op(rows[5], cols[5], cena_choice, cn);
                break;
            case 7:
                tk::wybor_op(rows[6], cols[6], nr_choice, texts(datums));
                break;
            case 8:
                tk::wybor_op(rows[7], cols[7], data_choice, texts(datums));
                break;
            case 9:
                // The marks shown within the window (its right frame stands in column 75).
                tk::zazn_op(rows[8], cols[8], marks, magi, magi_show, 74);
                break;
            default:
                tk::wybor_op(rows[9], cols[9], automatic,
                             Value::array({Value(" Automatycznie "), Value(" Re`cznie       ")}));
                break;
        }
        // The loop goes round with the row number in opcja until inc_opcje returns true; only then
        // is the user asked how to end.
        if (!tk::inc_opcje(opcja, 10, 3)) continue;
        const joinery::ScreenEnd end =
            joinery::screen_end(term::lastkey() == term::K_ESC, "STOLCAD");
        // Going back to editing keeps all working copies and reopens the row that opcja holds.
        if (end == joinery::ScreenEnd::edit) continue;
        save = end == joinery::ScreenEnd::save;
        break;
    }
    if (save) {
        // Every assignment has to come before save_set, which writes the variables as they stand
        // at that moment.
        memvar::assign("stc_init", Value(true));
        memvar::assign("stc_fcat", Value(alltrim(folder.str())));
        // Choices count from 1 and the vector from 0: choice 2 takes za_symbols[1].
        memvar::assign("stc_za", Value(za_symbols[static_cast<size_t>(za_choice.num() - 1)]));
        memvar::assign("stc_ww", Value(ww_symbols[static_cast<size_t>(ww_choice.num() - 1)]));
        memvar::assign("stc_magazyn", Value(memvar::num("_magazyn"), 3, 0));
        // Choice 4 reads index 3, " Wyro`b gotowy", and stores "w".
        memvar::assign("stc_grupa",
                       Value(lower_ascii(std::string(
                           1, kGoodsTypes[static_cast<int>(grupa_choice.num()) - 1][1]))));
        memvar::assign("stc_cenasp", Value(cena_choice.num(), 1, 0));
        memvar::assign("stc_nrzlec",
                       Value(definition_setting(datums, static_cast<int>(nr_choice.num()))));
        memvar::assign("stc_datazl",
                       Value(definition_setting(datums, static_cast<int>(data_choice.num()))));
        const size_t count = magi.arr().size();
        const std::string m = marks.as_str();
        // Each marked warehouse takes four characters of the marks. With three warehouses, 12
        // characters mean that all are marked and "all" is stored; 8 characters are stored as they
        // are.
        memvar::assign("stc_magww", Value(m.size() == 4 * count ? std::string("all") : m));
        memvar::assign("stc_magaut", Value(automatic.as_log(false)));
        joinery::screen_outcome(joinery::save_set(".stc", "stc_*"), "STOLCAD");
    }
    tk::statline(-1);
    return true;
}

namespace {
// These constants are built when the program starts, which enters the three names in the
// expression registry without a call from elsewhere.
const expr::Registrar reg_stc_par("STC_PAR", [](expr::Args&) { return Value(stc_par()); });
const expr::Registrar reg_ini_stc("INI_STC", [](expr::Args& a) { return Value(ini_stc(a[0])); });
const expr::Registrar reg_stc_release("STC_RELEASE",
                                      [](expr::Args&) { return Value(stc_release()); });
}  // namespace

}  // namespace exchange
