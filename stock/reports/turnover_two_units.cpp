// OBR2JED: "Obroty towaro`w w 2 jednostkach miary", the goods turnover of a period with every
// quantity also in an additional unit of measure. The unit is a goods additional datum of the
// dictionary kind over the units table, the optional divisor a numeric datum; both are chosen
// on the parameter form from the definitions of the enterprise and branch. The unit, the
// divisor and the kind of turnover are kept for the branch in its settings folder.
//
// The form only reads the shared tables; NAGLOWEK gets back its order without scope or filter.
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "goods/adddata/definitions.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr int kRowWidth = 51;
// The same 36 characters as a data list entry: a four-digit number, ": " and a 30-character name.
constexpr int kValueWidth = 36;

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}
std::string T(const char* n) {
    return memvar::text(n);
}
// The value starts after 21 characters, and set_value relies on that split.
std::string row_of(const std::string& label, const std::string& value) {
    return padr(label, 21) + padr(value, kValueWidth);
}
// Takes the row number from one, as the menu does. The value is cut and padded to full width, so
// nothing of a longer old value remains.
void set_value(std::vector<std::string>& rows, int row, const std::string& value) {
    std::string& r = rows[static_cast<size_t>(row - 1)];
    r = r.substr(0, 21) + padr(left(value, kValueWidth), kValueWidth);
}

// The goods' additional data as the form offers them: entry 1 stands for none.
struct DataList {
    // The vectors run in parallel. Entry numbers count from one, so entry n is at index n - 1.
    std::vector<std::string> texts;
    std::vector<int> types;
    std::vector<bool> unit_ok, divisor_ok;
};

DataList data_list() {
    DataList l;
    l.texts.push_back(padr(" Brak", 36));
    l.types.push_back(0);
    // "None" is accepted in both lists, so a unit or divisor already set can be withdrawn.
    l.unit_ok.push_back(true);
    l.divisor_ok.push_back(true);
    const Value* count = memvar::find("md_ilosc");
    // A missing or non-numeric count leaves a list with only the "none" entry.
    const int n = count && count->is_num() ? static_cast<int>(count->num()) : 0;
    for (int i = 1; i <= n; ++i) {
        const std::string zn = std::to_string(i);
        const Value* hash = memvar::find("md_hash" + zn);
        const Value* name = memvar::find("md_n" + zn);
        const Value* type = memvar::find("md_t" + zn);
        const Value* dict = memvar::find("md_b" + zn);
        const int t = type && type->is_num() ? static_cast<int>(type->num()) : 0;
        // The datum number may be held as a number or as text; both end up as a number for the
        // fixed-width label.
        const double number = hash ? (hash->is_num() ? hash->num() : val(hash->as_str())) : 0;
        // The first four characters are the key: choose_datum stores them and resolve searches for
        // them. Datum 12 gives "  12: " and its name.
        l.texts.push_back(str(number, 4, 0) + ": " + padr(name ? name->as_str() : "", 30));
        l.types.push_back(t);
        // A unit must be a dictionary datum (type 5) over the "jm" table; a divisor must be
        // numeric (type 1).
        l.unit_ok.push_back(t == 5 && dict && dict->is_char() && dict->str() == "jm");
        l.divisor_ok.push_back(t == 1);
    }
    return l;
}

// The entry of a saved datum number ("brak" or none: entry 1; the text then "brak").
size_t resolve(const DataList& l, const char* var) {
    // Turns the stored key into an entry number and normalises the variable on the way, so that a
    // result of 1 always goes with "brak".
    const Value v = memvar::value(var);
    if (!v.is_char() || left(v.str(), 4) == "brak" || alltrim(v.str()).empty()) {
        memvar::assign(var, Value("brak"));
        return 1;
    }
    const std::string want = alltrim(v.str());
    for (size_t i = 0; i < l.texts.size(); ++i)
        if (alltrim(left(l.texts[i], 4)) == want) {
            // Choosing "none" stores the first four characters of " Brak", that is " Bra". Read
            // back later, this matches entry 1 here, and leaving the loop turns it into "brak".
            if (i == 0) break;
            return i + 1;
        }
    // The saved datum is no longer among the definitions. Only the variable is reset; the settings
    // file keeps the old number until the next save.
    memvar::assign(var, Value("brak"));
    return 1;
}

std::string parameter_file() {
    return goods::definition_file("O2", suite::przeds(), suite::zaklad());
}
// obr2jed reads these four values back by position, so their order must not change without
// changing the reading too.
void save_parameters() {
    fs::arywrite(fs::map_path(parameter_file()),
                 Value::array({memvar::value("dodjm"), memvar::value("dodjmwsp"),
                               memvar::value("rodz_obrot"), memvar::value("dok_string")}));
}

// The unit or divisor list: the entry chosen (its index), or the old one after Esc.
void choose_datum(const DataList& l, bool unit, size_t& index, std::vector<std::string>& rows) {
    const std::vector<bool>& ok = unit ? l.unit_ok : l.divisor_ok;
    // The list opens again until an accepted entry is chosen, Esc is pressed, or the user agrees
    // to give up the choice.
    for (;;) {
        tk::MenuOptions o;
        o.top = 16;
        o.left = 44;
        o.current = static_cast<int>(index);
        o.selectable = ok;
        o.title = unit ? " Dodatkowa dana dla jednostki miary : "
                       : " Przelicznik dla dod. jednostki miary : ";
        const int r = tk::menu(l.texts, o);
        if (r == 0) return;
        const size_t i = static_cast<size_t>(r);
        if (ok[i - 1]) {
            set_value(rows, unit ? 9 : 11, l.texts[i - 1]);
            // Two forms are kept: the four-character key, which goes to the settings file, and the
            // full 36-character text for display.
            memvar::assign(unit ? "dodjm" : "dodjmwsp", Value(left(l.texts[i - 1], 4)));
            memvar::assign(unit ? "pdodjm" : "pdodjmwsp", Value(padr(l.texts[i - 1], 36)));
            save_parameters();
            // index refers to the caller's unit or divisor, which may_generate checks later, so it
            // must change together with the variables.
            index = i;
            return;
        }
        const Value lines =
            unit ? Value::array({Value("Wybrano niepoprawny typ dodatkowej danej"),
                                 Value("dla jednostki miary"),
                                 Value("Powinien byc` wybrany typ \"baza danych\","),
                                 Value("i baza JM.dbf (jednostki miary)!")})
                 : Value::array({Value("Wybrano niepoprawny typ dodatkowej danej"),
                                 Value("dla przelicznika jednostki miary"),
                                 Value("Powinien byc` wybrany typ \"numeryczny\"!")});
        // Yes leaves with the previous datum untouched; no shows the list again.
        if (tk::decyzja(true, Value("Chcesz mimo to porzucic` wybo`r danej?"), 0, 0, lines)) return;
    }
}

// The checks of the run row; true when the report may be generated, else opcja moved.
bool may_generate(const DataList& l, size_t unit, size_t divisor, int& opcja) {
    // The unit is compulsory: without it the report is refused and the cursor goes to row 9, where
    // it is chosen.
    if (unit <= 1) {
        tk::kom3(Value::array({Value("Nie wybrano dodatkowej danej dla jednostki mairy."),
                               Value("Dokonaj wyboru!")}),
                 0, 0, 3);
        opcja = 9;
        return false;
    }
    // The range test stands first so that the vectors are not read past their end.
    if (unit > l.texts.size() || !l.unit_ok[unit - 1] || l.types[unit - 1] != 5) {
        tk::kom3(Value::array({Value("Wybrano niepoprawny typ danych dla dodatkowej danej,"),
                               Value("okres`laja`cej dodatkowa` jednostke` miary."),
                               Value("Dokonaj wyboru!")}),
                 0, 0, 3);
        opcja = 9;
        return false;
    }
    // The divisor is optional. Yes moves the cursor to row 11 to choose one; no runs the report
    // without it.
    if (divisor <= 1) {
        if (tk::decyzja(false, Value("Chcesz wybrac` dana`?"), 0, 0,
                        Value::array({Value(
                            "Nie wybrano dodatkowej danej dla przelicznika jednostki mairy.")}))) {
            opcja = 11;
            return false;
        }
        return true;
    }
    // A datum of the wrong type only raises a question. If the user declines to choose another,
    // control falls through to the final true and the report runs with it.
    if (divisor > l.types.size() || l.types[divisor - 1] != 1) {
        if (tk::decyzja(false, Value("Chcesz wybrac` dana`?"), 0, 0,
                        Value::array({Value("Wybrano niepoprawny typ danych dla dodatkowej danej,"),
                                      Value("okres`laja`cej dodatkowa` jednostke` miary.")}))) {
            opcja = 11;
            return false;
        }
    }
    return true;
}

}  // namespace

// Prepares the data, restores the saved choices and runs the form until Esc. The choices live in
// private variables, which the functions called from here can see, so the scope must stay open
// while the form and the report work.
void obr2jed() {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    for (const char* n : {"_data_dok", "data_od", "data_do", "okres", "_skrot", "_kontrahent",
                          "_platnik", "ord_nag", "pdodjm", "pdodjmwsp"})
        scope.declare(n, Value());
    scope.declare("tytul_zest", Value(""));
    scope.declare("rodz_dat", Value("D"));
    scope.declare("tekst_2", Value("Wszyscy"));
    scope.declare("tekst_3", Value("Wszyscy"));
    scope.declare("_numer", Value(""));
    scope.declare("rodz_obrot", Value(text::_p("ogo`l`em")));
    scope.declare("dok_string", Value(""));
    scope.declare("dodjm", Value("brak"));
    scope.declare("dodjmwsp", Value("brak"));
    scope.declare("aDodDane", Value::array());
    scope.declare("dev_tytul", Value::array(4));
    scope.declare("dac_stronke", Value(true));
    if (suite::blokada(1)) return;
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    if (!documents::czy_sa_doki()) return;
    // The definitions join the variables (md_ilosc and each datum's md_* variables).
    const std::vector<std::string> restored = load_goods_definitions();
    // The definitions are public variables and would outlive the private scope, so they are
    // released by name. This is set up right after loading, so that the early returns below are
    // covered too.
    reports::Finally release{[&] {
        for (const std::string& n : restored) memvar::release_publics(n);
    }};
    // Must follow the loading of the definitions, since the list is built from the md_* variables.
    const DataList list = data_list();
    {
        Value saved;
        const std::string file = fs::map_path(parameter_file());
        // The file is used only if it exists, can be read and holds at least four values;
        // otherwise the defaults declared above stand.
        if (fs::file(file) && fs::aryread(file, saved) && saved.is_array() &&
            saved.arr().size() >= 4) {
            memvar::assign("dodjm", saved.arr()[0]);
            memvar::assign("dodjmwsp", saved.arr()[1]);
            memvar::assign("rodz_obrot", saved.arr()[2]);
            memvar::assign("dok_string", saved.arr()[3]);
        }
    }
    // Checks the saved numbers against the current definitions, so the texts below are taken from
    // a valid entry.
    size_t unit = resolve(list, "dodjm"), divisor = resolve(list, "dodjmwsp");
    memvar::assign("pdodjm", Value(padr(list.texts[unit - 1], 36)));
    memvar::assign("pdodjmwsp", Value(padr(list.texts[divisor - 1], 36)));

    db::WorkArea* h = area("naglowek");
    if (!h || !area("stan_mag")) return;
    // Remembered before anything can change the order, for the cleanup below.
    const int ord_nag = h->order_number();
    memvar::assign("ord_nag", Value(ord_nag));
    if (!db::_open_set("WALUTY | KONTRAHE | GRUPY | MATGRUPY | RYCZ_STA", "SSSSS")) {
        // The cleanup object does not exist yet at this point, so the selected area is put back by
        // hand.
        db::areas().select_area(selected);
        return;
    }
    // Created only once the set of tables is open, as it also closes that set. The scope is
    // cleared with order 2 active and the remembered order is set after that.
    reports::Finally finally{[&] {
        h->set_order(2);
        db::db_set_scope(*h, 255, Value());
        h->set_filter("");
        h->set_order(ord_nag);
        db::_close_set("WALUTY");
        db::areas().select_area(selected);
    }};
    if (!reports::branch_has_goods([&] { note.close(); })) return;
    if (db::WorkArea* k = area("kontrahe")) k->set_order(1);
    // The note has to be gone before the screen is saved below, or restoring the screen would
    // bring it back.
    note.close();
    memvar::assign("tytul_zest",
                   Value(padr(text::_p("Obroty towaro`w w 2 jednostkach miary"), 36)));
    // The destructor puts the old screen back when the form is left, whichever way that happens.
    struct Screen {
        std::string saved = term::savescreen(0, 0, term::maxrow(), term::maxcol());
        ~Screen() { term::restscreen(0, 0, term::maxrow(), term::maxcol(), saved); }
    } screen;
    tk::_rozwin(2, 0, 0, 22, 79,
                padr(text::_p("Wykazy obroto`w towaro`w w 2 jednostkach miary"), 80), Value(32));
    memvar::assign("_kontrahent", Value(str(0, 6, 0)));
    memvar::assign("_platnik", Value(str(0, 6, 0)));
    memvar::assign("_skrot", Value(std::string(10, ' ')));
    db::areas().select_area(h->number());
    documents::dziendata(reports::column_block([] { return Value(false); }));
    // The period starts as a single day: both ends take the document date, and the row for the
    // period shows the same date.
    memvar::assign("data_od", memvar::value("_data_dok"));
    memvar::assign("data_do", memvar::value("_data_dok"));
    Value ostat_30(padr(dtoc(memvar::value("_data_dok").date()), 30));

    // Choices sit on the odd rows with blank ones between them; row 13 is a dividing line and row
    // 15 starts the report. The numbers compared in the loop are these rows counted from one.
    std::vector<std::string> rows(15, std::string(kRowWidth, ' '));
    rows[0] = row_of(text::_p("  Tytul` zestawienia: "), left(T("tytul_zest"), 36));
    rows[2] = row_of("              Okres: ", ostat_30.as_str());
    rows[4] = row_of("         Kontrahent: ", T("tekst_2"));
    rows[6] = row_of("      Rodzaj obrotu: ", T("rodz_obrot"));
    rows[8] = row_of(" Def. dod. jednostki ", T("pdodjm"));
    rows[10] = row_of(" Def. dod. przelicz. ", T("pdodjmwsp"));
    rows[12] = std::string(kRowWidth, '\xC4');
    rows[14] = centr("GENEROWANIE ZESTAWIENIA", kRowWidth);
    std::vector<bool> selectable(15, false);
    for (int r : {1, 3, 5, 7, 9, 11, 15}) selectable[static_cast<size_t>(r - 1)] = true;
    const int top = 4, lc = 4;
    // The row where the cursor stands when the menu opens next. The handlers below move it to lead
    // the user through the form.
    int opcja = 1;
    for (;;) {
        const int choice = reports::parameter_menu(rows, selectable, top, lc, opcja);
        if (choice == 0) break;
        opcja = choice;
        // A true result means the row was dealt with there, and opcja may have been moved; rows 7
        // to 15 are handled below.
        if (reports::first_parameter_rows(
                choice, top, lc, ostat_30, true, opcja,
                [&](int row, const std::string& v) { set_value(rows, row, v); }))
            continue;
        if (choice == 7) {
            if (db::WorkArea* b = area("baza_dok")) db::areas().select_area(b->number());
            const int r = reports::ask_kind(top + 10);
            // All kinds: every kind of the work copy counts again, whatever filter was left on it.
            if (r == 1) reports::drop_kinds_filter();
            // Zero leaves the old kind in place, so there is nothing to show or save.
            if (r != 0) {
                set_value(rows, 7, T("rodz_obrot"));
                save_parameters();
            }
            // Only answers 1 and 2 move on to the unit; after another answer the cursor stays on
            // row 7.
            if (r == 1 || r == 2) opcja = 9;
        } else if (choice == 9 || choice == 11) {
            // The conditional yields the variable itself, not a copy, so the choice lands in unit
            // or divisor.
            choose_datum(list, choice == 9, choice == 9 ? unit : divisor, rows);
            // The cursor moves on even when the list was left without a new choice: from the unit
            // to the divisor, from the divisor to the run row.
            opcja = choice == 9 ? 11 : 15;
        } else if (choice == 15) {
            // On refusal may_generate has already set opcja to row 9 or 11, so it is not touched
            // here.
            if (may_generate(list, unit, divisor, opcja)) {
                // Called without arguments, while the private variables with the period, kind,
                // unit and divisor are still in place.
                gen_raport_o2j();
                opcja = 15;
            }
        }
    }
}

namespace {

// Makes the form callable by name from expressions; arguments are ignored and the result is an
// empty value.
const expr::Registrar reg_obr2jed("OBR2JED", [](expr::Args&) {
    obr2jed();
    return Value();
});

}  // namespace

}  // namespace stock
