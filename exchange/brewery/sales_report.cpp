// The brewery's sales report: its work tables, its three CSV files and the run from the menu.
#include "exchange/brewery/sales_report.h"

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/brewery/csv_files.h"
#include "exchange/brewery/ftp_link.h"
#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::brewery {

namespace {

// One field of a work table; csv is its column in the file ("" when it is not written).
struct Col {
    // A DBF field name holds at most ten characters, so KOD_POCZTOWY in the file is KOD_POCZTO
    // here; sales_rows.cpp stores its values under these short names.
    const char* field;
    // Becomes the DBF field type and also picks the written form of the value in written().
    char type;
    int width, dec;
    const char* csv;
};

// One description serves both make_table() and table_to_file(), so a column added here reaches the
// table and its file together. The order of cols is the order of the fields and of the file's
// columns.
struct Layout {
    // Ends the table's file name; the destructor of SalesTables repeats the letter and the alias,
    // so they must be changed together.
    char letter;
    const char* alias;
    const char* label;  // the table's name in its messages
    const char* file;
    std::vector<Col> cols;
    // Orders are numbered from 1 in this sequence, and the last one is in force after creation.
    std::vector<db::IndexOnSpec> tags;
    const char* creation;
    const char* indexing;
    const char* note;
    bool record_order;  // POZYCJE.csv goes out in record order
};

// The key is 1 + 3 + 11 characters, and zap_kontr() seeks it with the branch, the warehouse and
// the id padded on the left to 11. Changing one of these widths means changing that seek too, or
// existing customers are not found and get a second row.
const Layout& klienci() {
    static const Layout l{
        'k',
        "klienci",
        "KLIENCI",
        "KLIENCI.csv",
        {{"ID_ODDZIAL", 'C', 1, 0, "ID_ODDZIAL"},
         {"ID_MAGAZYN", 'C', 3, 0, "ID_MAGAZYN"},
         {"ID_KLIENT", 'C', 11, 0, "ID_KLIENT"},
         {"NAZWA_1", 'C', 160, 0, "NAZWA_1"},
         {"NAZWA_2", 'C', 10, 0, "NAZWA_2"},
         {"KRAJ", 'C', 50, 0, "KRAJ"},
         {"KOD_POCZTO", 'C', 6, 0, "KOD_POCZTOWY"},
         {"MIEJSCOWOS", 'C', 23, 0, "MIEJSCOWOSC"},
         {"ULICA", 'C', 28, 0, "ULICA"},
         {"NR_LOKALU", 'C', 10, 0, "NR_LOKALU"},
         {"NIP", 'C', 18, 0, "NIP"},
         {"ID_PLATNIK", 'C', 6, 0, "ID_PLATNIK"},
         // As wide as the card's discount: a surcharge (negative) or a discount of 100 % kept.
         {"RABAT", 'N', 6, 2, "RABAT"},
         {"TYP_PLAT", 'C', 3, 0, "TYP_PLAT"},
         {"TERM_PLAT", 'N', 3, 0, "TERM_PLAT"},
         {"WOJEWODZTW", 'C', 30, 0, "WOJEWODZTWO"},
         {"POWIAT", 'C', 30, 0, "POWIAT"},
         {"GMINA", 'C', 30, 0, "GMINA"}},
        {{"jeden", "klienci->id_oddzial + klienci->id_magazyn + klienci->id_klient", ""}},
        "Bl`a`d tworzenia bazy KLIENCI!",
        "Bl`a`d indeksowania bazy KLIENCI!",
        "indeksowanie bazy \"KLIENCI\" ...",
        false};
    return l;
}

// Tag dwa has to stay second, because zap_naglowek() selects it by number. Document 123 in
// warehouse 5 has the key "   123  5". The branch is not part of it, so that function walks the
// equal keys and compares ID_ODDZIAL itself. Being the last tag, dwa also sets the order of the
// rows in the file.
const Layout& naglowki() {
    static const Layout l{
        'n',
        "naglowki",
        "NAGLOWKI",
        "NAGLOWKI.csv",
        {{"ID_ODDZIAL", 'C', 1, 0, "ID_ODDZIAL"},
         {"ID_MAGAZYN", 'C', 3, 0, "ID_MAGAZYN"},
         {"ID", 'N', 6, 0, "ID"},
         {"TYP", 'C', 10, 0, "TYP"},
         {"NUMER", 'C', 29, 0, "NUMER"},
         {"ID_KLIENT", 'C', 11, 0, "ID_KLIENT"},
         {"AKWIZYTOR", 'C', 1, 0, "AKWIZYTOR"},
         {"DATA_WYST", 'D', 8, 0, "DATA_WYST"},
         {"DATA_ZAPL", 'D', 8, 0, "DATA_ZAPL"},
         {"DATA_SPRZ", 'D', 8, 0, "DATA_SPRZ"},
         {"FORMA_ZAPL", 'C', 3, 0, "FORMA_ZAPL"},
         {"TYP_ZR", 'C', 10, 0, "TYP_ZR"},
         {"NUMER_ZR", 'C', 29, 0, "NUMER_ZR"},
         {"DATA_SP_ZR", 'D', 8, 0, "DATA_SP_ZR"},
         {"NETTO", 'N', 15, 2, "NETTO"},
         {"VAT", 'N', 15, 2, "VAT"},
         {"BRUTTO", 'N', 15, 2, "BRUTTO"}},
        {{"jeden", "naglowki->id_oddzial + naglowki->id_magazyn + naglowki->typ + naglowki->numer",
          ""},
         {"dwa", "str( naglowki->id, 6 ) + naglowki->id_magazyn", ""}},
        "Bl`a`d tworzenia bazy NAGLOWKI",
        "Bl`a`d indeksowania bazy NAGLOWKI",
        "indeksowanie bazy NAGLOWKI ...",
        false};
    return l;
}

// The columns with an empty csv name stay in the work table and are left out of the file.
// ID_PRO_KAT carries the branch and goods code for the brewery's own goods and the category id for
// competitors' goods, hence its double heading.
const Layout& pozy() {
    static const Layout l{
        'p',
        "pozy",
        "POZYCJE",
        "POZYCJE.csv",
        {{"ID_ODDZIAL", 'C', 1, 0, "ID_ODDZIAL"},
         {"ID_MAGAZYN", 'C', 3, 0, "ID_MAGAZYN"},
         {"MATERIAL", 'C', 13, 0, ""},
         {"ID_NAG", 'N', 6, 0, "ID_NAG"},
         {"ID", 'N', 6, 0, "ID"},
         {"ID_PRO_KAT", 'C', 30, 0, "ID_PRODUKT/ID_KAT"},
         {"NAZWA", 'C', 40, 0, "NAZWA"},
         {"LP", 'N', 5, 0, "LP"},
         {"ILOSC", 'N', 13, 2, "ILOSC"},
         {"ILOSC_SZT", 'N', 13, 2, "ILOSC_SZT"},
         {"ILOSC_L", 'N', 13, 2, "ILOSC_L"},
         {"CENA_ZAK", 'N', 13, 2, "CENA_ZAK"},
         {"CENA_N_B", 'N', 13, 2, "CENA_N_B"},
         {"CENA_B_B", 'N', 13, 2, "CENA_B_B"},
         {"RABAT", 'N', 6, 2, "RABAT"},
         {"CENA_N", 'N', 13, 2, "CENA_N"},
         {"CENA_B", 'N', 13, 2, "CENA_B"},
         {"VAT", 'N', 2, 0, "VAT"},
         {"VAT_ZW", 'L', 1, 0, "VAT_ZW"},
         {"WARTOSC", 'N', 13, 2, "WARTOSC"},
         {"GRATIS", 'L', 1, 0, "GRATIS"},
         {"ID_KAT", 'C', 30, 0, "ID_KAT"},
         {"NR_ZAM", 'C', 30, 0, "NR_ZAM"},
         {"DATA_REAL", 'D', 8, 0, "DATA_REAL"},
         {"ID_KLIENT", 'C', 11, 0, "ID_KLIENT"},
         {"NR_DOK_MAG", 'C', 50, 0, "NR_DOK_MAG"},
         {"DOKUMENT", 'C', 3, 0, ""},
         {"NR_DOWODU", 'C', 50, 0, ""},
         {"DATA_DOK", 'D', 8, 0, ""},
         {"KNT_SKROT", 'C', 10, 0, ""}},
        {{"jeden",
          "pozy->id_oddzial + pozy->id_magazyn + str( pozy->id_nag, 6 ) + str( pozy->lp, 5 )", ""}},
        "Bl`a`d tworzenia bazy POZYCJE",
        "Bl`a`d indeksowania bazy POZYCJE",
        "indeksowanie bazy POZYCJE ...",
        true};
    return l;
}

// Creates the data file, then builds the tags on the area opened under the alias. On success the
// table stays open for the row writers; after a failure in indexing it is closed and its files are
// deleted here, so the caller has nothing to undo.
bool make_table(const Layout& l) {
    const std::string base = sales_table_base(l.letter);
    Array structure;
    // Each field becomes a row of name, type, width and decimals, for example RABAT, N, 6, 2.
    for (const Col& c : l.cols)
        structure.push_back(
            Value::array({Value(std::string(c.field)), Value(std::string(1, c.type)),
                          Value(double(c.width)), Value(double(c.dec))}));
    if (!db::create_dbf(base, l.alias, Value::array(structure))) {
        kp_message({l.creation}, 3);
        return false;
    }
    tk::WindowGuard note(tk::kom4(Value(std::string(l.note))));
    db::WorkArea* w = db::areas().find(l.alias);
    try {
        // Thrown into the handler below so that a missing area ends with the same clean-up and
        // message as a failed index.
        if (!w) throw std::runtime_error("no area");
        for (const db::IndexOnSpec& tag : l.tags) {
            db::note_own_index_text(tag.key_expr);
            db::ord_create(*w, "", tag);
        }
        // The last tag made is the table's order from its creation on.
        w->set_order(int(l.tags.size()));
    } catch (const std::exception&) {
        drop_sales_table(l.alias, l.letter);
        kp_message({l.indexing}, 3);
        return false;
    }
    return true;
}

// The written form of a field by its kind.
std::string written(db::WorkArea& w, const Col& c) {
    const Value v = db::field_value(w, c.field);
    switch (c.type) {
        case 'C':
            return kp_text(v.as_str());
        case 'D':
            // A field without a date gives an empty text, so the line keeps its number of columns.
            return v.is_date() ? data_kp(v.date()) : std::string();
        case 'L':
            return kp_logical(v.as_log());
        default:
            if (c.dec == 0) return kp_whole(v.as_num());
            // Of the columns with decimals only RABAT is this narrow: 12.5 goes out as "12.50" and
            // a surcharge of 5 as "-5.00".
            if (c.width <= 6) return alltrim(str(v.as_num(), 6, 2));
            // The row writers have already refused values too long for the file with
            // kp_amount_fits(), before storing them.
            return kp_amount(v.as_num());
    }
}

// Writes the table in one pass: heading, one line per record, commit. A failure while writing
// gives its message and returns false, which stops the remaining files in kp_raport(); a table
// that is not open returns false without a message.
bool table_to_file(const Layout& l) {
    std::string folder = alltrim(memvar::text("kp_fcat"));
    const std::string file = l.file;
    tk::WindowGuard note(tk::kom4(Value("tworzenie pliku " + file + "...")));
    db::WorkArea* w = db::areas().find(l.alias);
    if (!w) return false;
    const double total = w->table().record_count();
    // Leaves before the file is created; kp_raport() tests the same record count to know which
    // files belong to this run.
    if (total == 0) return true;
    tk::ProgressBar bar;
    // The heading counts as the first step, so three records make four: 1 of 4 before the heading,
    // then 2, 3 and 4 of 4 for the records.
    double counter = 1;
    bar.step(counter, total + 1);
    if (folder.empty() || folder.back() != '\\') folder += "\\";
    CsvFile f(folder, file);
    if (!f.ok()) {
        kp_message({"Bl`a`d tworzenia pliku:", folder + file + ".",
                    "Raport sprzedax`y nie mox`e byc` wykonany!"},
                   4);
        return false;
    }
    // The heading and the lines below leave out columns by the same test on csv, which keeps each
    // value under its own name.
    std::vector<std::string> header;
    for (const Col& c : l.cols)
        if (*c.csv) header.emplace_back(c.csv);
    if (!f.header(header)) {
        kp_message({"Bl`a`d w trakcie zapisu linii nagl`owko`w kolumn do pliku " + file + ".",
                    "Raport sprzedax`y nie mox`e byc` wykonany"},
                   5);
        return false;
    }
    // Order 0 is the physical order of the records. It must be set before go_top(), which
    // otherwise starts from the first key of the tag; the other tables go out in the order of
    // their last tag.
    if (l.record_order) w->set_order(0);
    for (w->go_top(); !w->eof(); w->skip()) {
        bar.step(++counter, total + 1);
        std::vector<std::string> values;
        for (const Col& c : l.cols)
            if (*c.csv) values.push_back(written(*w, c));
        if (!f.line(values)) {
            kp_message({"Bl`a`d w trakcie zapisu linii " + kp_whole(counter - 1) + "  do pliku " +
                            file + ".",
                        "Raport sprzedax`y nie mox`e byc` wykonany"},
                       5);
            return false;
        }
    }
    // Lines accepted one by one are not yet a finished file, so success is reported only after
    // commit() agrees.
    if (!f.commit()) {
        kp_message({"Bl`a`d w trakcie zapisu linii nagl`owko`w kolumn do pliku " + file + ".",
                    "Raport sprzedax`y nie mox`e byc` wykonany"},
                   5);
        return false;
    }
    return true;
}

}  // namespace

// Creation and deletion both take the name from here and so meet the same files. For a process
// name ABC the letter k gives ABCk.dbf and ABCk.cdx in the current folder.
std::string sales_table_base(char letter) {
    return fs::nazwa_procesu() + std::string(1, letter);
}

void drop_sales_table(const std::string& alias, char letter, const std::string& keep_as) {
    // The table must be closed before its files are copied and erased; the test lets the function
    // also serve a table that is not open.
    if (db::_test_open(alias)) db::_close_only(alias);
    const std::string base = sales_table_base(letter);
    if (!keep_as.empty()) fs::copyfile(base + ".dbf", keep_as);
    fs::ferase(base + ".dbf");
    fs::ferase(base + ".cdx");
}

bool zrob_b_knt() {
    return make_table(klienci());
}
bool zrob_b_nag() {
    return make_table(naglowki());
}
bool zrob_b_poz() {
    return make_table(pozy());
}

// made_ counts the tables finished so far, and creation stops at the first failure. If the
// headers' table fails, made_ stays 1: make_table() has handled the failed table and the
// destructor removes just the customers' one.
SalesTables::SalesTables() {
    if (!zrob_b_knt()) return;
    made_ = 1;
    if (!zrob_b_nag()) return;
    made_ = 2;
    if (!zrob_b_poz()) return;
    made_ = 3;
}

// Drops the tables in the reverse order of their creation. keep_ starts as false, so a scope left
// early by an exception deletes them without copies.
SalesTables::~SalesTables() {
    if (made_ >= 3) drop_sales_table("pozy", 'p', keep_ ? "POZY.dbf" : "");
    if (made_ >= 2) drop_sales_table("naglowki", 'n', keep_ ? "NAGLOWKI.dbf" : "");
    if (made_ >= 1) drop_sales_table("klienci", 'k', keep_ ? "KLIENCI.dbf" : "");
}

bool kli2plik() {
    return table_to_file(klienci());
}
bool nag2plik() {
    return table_to_file(naglowki());
}
bool pozy2plik() {
    return table_to_file(pozy());
}

// Runs in stages: settings and folder checked, work tables filled and written as files, tables
// dropped, files shown and, if agreed, sent. Before the tables exist a failure returns at once;
// after that, failures only clear result, so the closing steps and the final message are still
// reached.
bool kp_raport() {
    bool result = false;
    {
        tk::WindowGuard note(tk::kom4(Value("tworzenie raportu sprzedax`y ...")));
        // Nothing has been initialised yet, so this exit needs no kp_release(), unlike those after
        // kp_ini_p() has succeeded.
        if (!price_history_kept()) return false;
        Value nBlad(0), cBlad("");
        if (!kp_ini_p(&nBlad, &cBlad, true)) {
            say_init_error(nBlad, cBlad);
            return false;
        }
        if (!fs::sprawdz_kat(fs::map_path(alltrim(memvar::text("kp_fcat"))))) {
            kp_release();
            return false;
        }
        if (alltrim(memvar::text("kp_oddzial")).empty()) {
            kp_message({"Nie wybrano oddzial`o`w (zakl`ado`w) do wymiany danych",
                        "program VORNA - Kompania Piwowarska!"},
                       5);
            kp_release();
            return false;
        }
        // Creating the work tables changes the selected area, so the caller's area and order are
        // remembered here. With no area selected, the value stays nil.
        Value saved;
        if (db::WorkArea* cur = db::areas().current())
            db::zap_obszar(saved, cur->alias(), cur->order_number());
        // Declared outside the block below because it is still needed when the tables object is
        // gone.
        bool made = false;
        // The same index stands for the same table here, in written and in the list of files
        // further down; all three must keep the order customers, headers, items.
        static const char* const kAliases[] = {"klienci", "naglowki", "pozy"};
        bool written[3] = {false, false, false};
        {
            // The block limits the life of the tables: whatever reads them or decides on keeping
            // them has to come before its closing brace, where the destructor deletes them.
            SalesTables tables;
            made = tables.ok();
            // Each step runs only if the one before it succeeded, so a failed gathering writes no
            // file.
            if (made) result = rap2bazy();
            if (result) result = kli2plik();
            if (result) result = nag2plik();
            if (result) result = pozy2plik();
            // A table left empty writes no file: a file of that name from an earlier run is
            // neither shown nor sent as this run's.
            for (size_t i = 0; i < 3; ++i)
                written[i] = made && db::areas().find(kAliases[i]) &&
                             db::areas().find(kAliases[i])->table().record_count() > 0;
            // Asked after a failed run as well, provided the tables were made, since their
            // contents are then still there to be analysed.
            if (made && upper_ascii(alltrim(memvar::text("pikoperator"))) == "ZUVORUZIR")
                tables.keep(tk::decyzja(
                    true, Value("Zachowac` bazy tymczasowe?"), 0, 0,
                    Value::array({Value("W trakcie twrzenia raportu, dane sa` zapisywane do baz"),
                                  Value("tymczasowych. Po wykonaniu raportu bazy sa` usuwane."),
                                  Value("Operator ZUVORUZIR mox`e zachowac` bazy tymczasowe"),
                                  Value("w celu analizy. Bazy zostana` zachowane pod nazwami:"),
                                  Value("POZY.dbf, NAGLOWKI.dbf i KLIENCI.dbf")})));
        }
        // Comes after the tables are closed, so that closing them cannot disturb the restored
        // area.
        db::odtw_obszar(saved);
        // make_table() has already given its message, so the general one at the end is skipped.
        if (!made) {
            kp_release();
            return false;
        }
        if (result) {
            std::string folder = memvar::text("kp_fcat");
            if (folder.empty() || folder.back() != '\\') folder += "\\";
            // With 3 the chosen files are shown without asking, with 2 each is asked about first,
            // and with 1, the default, none is shown.
            const double viewer = memvar::num("kp_viewer", 1);
            // Holds the three-letter codes of the files to show: "KLIPOZ" picks the customers and
            // the items but not the headers.
            const std::string which = memvar::text("kp_vpliki");
            const std::pair<std::string, std::string> files[] = {
                {"KLI", "KLIENCI.csv"}, {"NAG", "NAGLOWKI.csv"}, {"POZ", "POZYCJE.csv"}};
            for (size_t i = 0; i < 3; ++i) {
                const auto& [code, file] = files[i];
                if (!written[i] || which.find(code) == std::string::npos) continue;
                if (viewer == 3 ||
                    (viewer == 2 && tk::decyzja(true, Value("Chcesz obejrzec` plik " + file +
                                                            " przed wysl`aniem go do KP?"))))
                    tk::mk_viewer(fs::map_path(folder + file));
            }
            // The question comes last in the condition, so it is put only when sending is switched
            // on and this run wrote a file. Answering no leaves the report successful.
            if (memvar::log("kp_na_ftp") && (written[0] || written[1] || written[2]) &&
                tk::decyzja(true, Value("Wysl`ac` pliki do Kompanii Piwowarskiej?"))) {
                // A failure here or in a transfer makes the whole report count as failed, although
                // its CSV files are already written.
                if (!kp_styk()) {
                    result = false;
                } else {
                    TFTP link(memvar::text("kp_ftp_adr"), memvar::text("kp_ftp_log"),
                              memvar::text("kp_ftp_pas"), memvar::num("kp_ftp_port"),
                              memvar::num("kp_ftp_tim"), memvar::log("kp_ftp_ssl"),
                              memvar::log("kp_ft_pass"));
                    // Stops at the first file that fails; those before it have already been sent.
                    for (size_t i = 0; i < 3 && result; ++i)
                        if (written[i])
                            result = link.put(memvar::text("kp_fcat"), files[i].second, "REPORTS",
                                              files[i].second, false);
                }
            }
        }
        // Reached after success and failure alike once the work tables were made.
        stock::brewery::kp_relea_p();
    }
    // The block above has ended, so the progress note is closed before the result is announced.
    kp_message({result ? "Tworzenie raportu sprzedax`y zakon`czyl`o sie` powodzeniem"
                       : "Tworzenie raportu sprzedax`y zakon`czyl`o sie` niepowodzeniem"},
               4);
    return result;
}

namespace {
// A static object, so the name is registered during program start-up; the call's arguments are
// ignored and the result of the run is returned as a logical value.
const expr::Registrar reg_kp_raport("KP_RAPORT", [](expr::Args&) { return Value(kp_raport()); });
}  // namespace

}  // namespace exchange::brewery
