// The header forms of the sales documents on a demo data folder (made once per test binary by
// the suite's administration routines): the enterprise 0001 and its branch with every document
// kind, customers, goods and exchange rates; the program's open set, the branch's copy of the
// kinds, the work table TYMCZAS of the edited document, and the editor state the driver
// declares, as private variables of a scope the test holds.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "sales/header/header.h"
#include "sales/sales.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"
#include "tests/support/process_place.h"

namespace header_test {

using platform::Value;

// Run as the callback SetUp hands to template_folder, so tests work on copies of this folder and
// not on the folder itself. The work areas are closed at the end because the tables must not stay
// open on the template when SetUp opens the same tables from a copy.
inline void build_demo_folder(const std::string& d) {
    zel_test::new_config_folder(d);
    const std::vector<std::string> problems =
        platform::suite::build_demo(platform::suite::demo_size());
    // A non-empty list means the demo was not fully built. Throwing stops the tests from running
    // on half a folder; the message carries the first problem and leaves out the rest.
    if (!problems.empty()) throw std::runtime_error("demo: " + problems.front());
    platform::db::areas().close_all();
}

// A test lays out its state in three places: memory variables (editor_state, set), records in the
// open tables (set_kind, set_customer, header, item) and a queue of keys. It then runs the form
// and reads the same places back. Helpers with an ASSERT inside return only from themselves when
// it fails, so the test goes on with the failure recorded.
class HeaderTest : public ::testing::Test {
  protected:
    // The order matters: the copy must exist before the process moves into it, the enterprise and
    // branch are chosen before the tables are opened, and the scope comes after the public
    // variables. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        // A copy for each test keeps changes made by set_kind, set_customer or a zapped item table
        // from reaching the next test.
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-header-template", build_demo_folder), "zel-header");
        dir = folder->path();
        sales::forget_editor_state();  // the editor's state of a fresh run
        zel_test::fresh_run();
        // Must come before current_path, or it would hold the copy's folder in place of the one
        // the run had before the test.
        place = std::make_unique<zel_test::KeepProcessPlace>();
        std::filesystem::current_path(dir);
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pikconfig") = Value("TK_RW");
        // The same day as the document date in editor_state, so a test that needs another document
        // date sets _data_dok itself.
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(platform::db::_open_set(platform::suite::startup_open_set_list(), ""));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG"}) {
            // A table the startup set has already opened is left as it is; only those still
            // lacking are opened here.
            if (!platform::db::areas().find(t)) {
                ASSERT_TRUE(platform::db::_open_set(t, "")) << t;
            }
        }
        ASSERT_TRUE(documents::przep_dok());
        // The item table starts empty in every test. It is opened for exclusive use, which
        // emptying a table needs: tests that loop over cases zap it between them.
        const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        platform::db::areas().open(platform::suite::table_file(dir, "TYMCZAS"), "tymczas",
                                   {.exclusive = true}, 0, false);
        area("tymczas").set_order(1);
        // Opened only now, so that the variables editor_state declares belong to it and disappear
        // when TearDown resets it.
        scope = std::make_unique<platform::memvar::PrivateScope>();
        // Both discount flags start switched off; a test that needs an amount discount already
        // spread over the lines turns them on itself.
        sales::bon_nie_pr(Value(false));
        sales::przel_bon(Value(false));
    }
    // The variables go first and the folder last. The process stood inside the copy, and Windows
    // does not remove a directory that is still current, so the earlier place has to be restored
    // before the copy is dropped. SetUp never fills `previous`, so that step works only for
    // derived fixtures that do.
    void TearDown() override {
        scope.reset();
        zel_test::end_run();
        if (!previous.empty()) std::filesystem::current_path(previous);
        place.reset();
        folder.reset();
    }
    // Throws for an alias that is not open, so callers can use the reference without a null check.
    // It does not select the area; helpers that lock or unlock do that with an AreaGuard.
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends one record and returns its number, which tests keep to find the line again after the
    // form has moved the table. Fields not named stay blank, and the area is left standing on the
    // new record.
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        // _db_unlock names no area and so works on the selected one; the guard selects this area
        // for the length of the call.
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Changes fields of the kind in DOKUMENT and in the branch's copy.
    void set_kind(const char* symbol, std::initializer_list<std::pair<const char*, Value>> fields) {
        // Both tables must agree, or the form could see the old settings in one and the new in the
        // other.
        for (const char* alias : {"dokument", "baza_dok"}) {
            platform::db::WorkArea& w = area(alias);
            platform::db::AreaGuard g(w.number());
            w.set_order(1);
            // The key is enterprise, branch and a kind padded to three characters: "0001", "1" and
            // "Fa " give "00011Fa ". Callers pass the trailing blank themselves.
            ASSERT_TRUE(w.seek(Value(std::string("00011") + symbol))) << symbol;
            ASSERT_TRUE(platform::db::_rec_lock());
            for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
            w.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    // Puts the kinds tables on a kind, as the driver leaves them.
    void stand_on_kind(const char* symbol) {
        for (const char* alias : {"dokument", "baza_dok"}) {
            platform::db::WorkArea& w = area(alias);
            w.set_order(1);
            ASSERT_TRUE(w.seek(Value(std::string("00011") + symbol))) << symbol;
        }
    }
    // KONTRAHE on the customer of a code, as the driver leaves it.
    void stand_on_customer(int code) {
        platform::db::WorkArea& k = area("kontrahe");
        k.set_order(1);
        // Customers are keyed by enterprise without the branch, the code right-aligned to six:
        // code 2 gives "0001     2".
        ASSERT_TRUE(k.seek(Value("0001" + platform::padl(std::to_string(code), 6))));
    }
    // The driver's customer variables on the customer of a code, KONTRAHE on its record: the
    // driver holds the short name, so confirming the field takes the customer as is.
    void hold_customer(int code) {
        // Has to come first, since the short name below is read from the record KONTRAHE stands
        // on.
        stand_on_customer(code);
        platform::memvar::assign("_kontrahent", Value(platform::padl(std::to_string(code), 6)));
        platform::memvar::assign(
            "_skrot",
            Value(platform::padr(platform::db::field_text(area("kontrahe"), "skrot"), 10)));
    }
    void set_customer(int code, std::initializer_list<std::pair<const char*, Value>> fields) {
        // Leaves KONTRAHE on the changed customer but does not touch _kontrahent or _skrot; a test
        // that wants the form to hold this customer calls hold_customer afterwards.
        stand_on_customer(code);
        platform::db::WorkArea& k = area("kontrahe");
        platform::db::AreaGuard g(k.number());
        ASSERT_TRUE(platform::db::_rec_lock());
        for (const auto& [name, value] : fields) platform::db::put_field(k, name, value);
        k.table().flush_record();
        platform::db::_db_unlock(0);
    }
    // A stored header of the branch.
    uint32_t header(const char* kind, int numer, const std::string& nr_dowodu, platform::Date data,
                    int odnosnik) {
        // The customer is fixed to code 1. Numbers are right-aligned to six, so 12 is stored as "
        // 12"; nr_dowodu is stored as given and need not agree with numer.
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(platform::padl(std::to_string(odnosnik), 6))},
                                {"dokument", Value(kind)},
                                {"numer", Value(platform::padl(std::to_string(numer), 6))},
                                {"nr_dowodu", Value(nr_dowodu)},
                                {"data_dok", Value(data)},
                                {"kontrahent", Value("     1")}});
    }
    // A stored header the edited document is: the driver's reference, number and number text.
    uint32_t stored_document(const char* kind, int numer, const std::string& nr_dowodu,
                             platform::Date data) {
        // One number serves as both reference and document number, so _odnosnik leads to this
        // record. Call it after editor_state, which would blank the three variables again.
        const uint32_t rec = header(kind, numer, nr_dowodu, data, numer);
        set("_odnosnik", Value(platform::padl(std::to_string(numer), 6)));
        set("_nr_dowodu", Value(static_cast<double>(numer), 10, 0));
        set("text_dowodu", Value(platform::padr(nr_dowodu, 50)));
        return rec;
    }
    // One item of the edited document.
    uint32_t item(const char* material, double ilosc, double cena_sp, const char* vat,
                  double bon_proc = 0) {
        // The discount is rounded to grosze before it is taken off: 108.00 at 10 % loses 10.80 and
        // leaves 97.20. The line value then rounds quantity times that price, so 2 at 100.00 less
        // 10 % gives 180.00.
        const double pobon = cena_sp - platform::e_round(cena_sp * bon_proc / 100, 2);
        // kw_podatku and wart_brut are left blank and read as 0 until the form works them out,
        // which lets a test tell a revalued line from an untouched one. vat_symbol and old_vat
        // start equal; tests that overwrite the first with "J" still have the line's own rate in
        // the second.
        return add("tymczas", {{"material", Value(material)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(ilosc)},
                               {"cena", Value(5.0)},
                               {"cena_sp", Value(cena_sp)},
                               {"bon_proc", Value(bon_proc)},
                               {"cena_pobon", Value(pobon)},
                               {"wartosc_p", Value(platform::e_round(ilosc * pobon, 2))},
                               {"vat_symbol", Value(vat)},
                               {"old_vat", Value(vat)},
                               {"grupa", Value("t")}});
    }
    // Moves TYMCZAS to the record and leaves it there, so a later put_field on the area writes to
    // this line.
    double item_num(uint32_t rec, const char* f) {
        platform::db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        return platform::db::field_num(t, f);
    }
    std::string item_text(uint32_t rec, const char* f) {
        platform::db::WorkArea& t = area("tymczas");
        t.go_to(rec);
        return platform::db::field_text(t, f);
    }
    // The editor state of a run of mode `faktura`, as the driver declares it.
    void editor_state(double faktura);
    void set(const char* name, Value v) { platform::memvar::assign(name, std::move(v)); }
    Value get(const char* name) { return platform::memvar::value(name); }
    // Only trailing blanks go. A right-aligned code keeps its leading ones, so customer 2 reads "
    // 2" and is compared with a padl value.
    std::string text(const char* name) { return platform::rtrim(platform::memvar::text(name)); }
    // The cast is unchecked: the console's backend must already be the virtual one. Keys are
    // queued before the form runs, and pending() being 0 afterwards shows that the form read the
    // whole script.
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    // Shows the console at the moment of the call, so a test that wants the form half-way calls it
    // from an action placed between the keys.
    std::string screen() { return platform::term::screen_text(); }

    // Declared first and therefore destroyed last of the members, after everything that may still
    // use the folder.
    std::unique_ptr<zel_test::FolderCopy> folder;
    // Tests may declare further variables in it, such as aLustrzane for a mirrored document.
    std::unique_ptr<platform::memvar::PrivateScope> scope;
    // What the run had before the test: derived fixtures that lay their own folder out keep the
    // folder they left in `previous`, or hold a `place` of their own.
    std::unique_ptr<zel_test::KeepProcessPlace> place;
    std::filesystem::path previous;
    std::string dir;
};

// The mode sets two flags: 1 and 11 give czy_fakt without czy_edycja, 3 gives both, 4 gives only
// czy_edycja and 2 gives neither. A test may call it again to change mode, which puts every
// variable listed back to its start value but leaves changes made in the tables.
inline void HeaderTest::editor_state(double faktura) {
    using platform::Date;
    const Date day = platform::make_date(2024, 3, 15);
    // Lengths count as well as values: blank strings are as long as the text they will hold (50
    // for text_dowodu), and numbers carry width and decimals, as 12 and 4 for the rate.
    const std::pair<const char*, Value> vars[] = {
        {"_faktura", Value(faktura, 3, 0)},
        {"czy_fakt", Value(faktura != 2 && faktura != 4)},
        {"czy_edycja", Value(faktura == 3 || faktura == 4)},
        {"czy_parag", Value(false)},
        {"czy_kasa", Value(false)},
        {"czy_oferta", Value(false)},
        {"czy_zamowienie", Value(false)},
        {"czy_opak", Value(false)},
        {"no_stany", Value(false)},
        {"f_zalicz", Value(false)},
        {"rek_num", Value(0)},
        {"_typ", Value("sp ")},
        {"_kontrahent", Value("     1")},
        {"_skrot", Value(std::string(10, ' '))},
        {"_osoba", Value(std::string(30, ' '))},
        {"_gr_kontr", Value("1")},
        {"KntDstrPap", Value(false)},
        {"_dokument", Value("Fa ")},
        {"_rodzaj_fa", Value(std::string(20, ' '))},
        {"_szablon", Value("")},
        {"_nr_dowodu", Value(0.0, 10, 0)},
        {"text_dowodu", Value(std::string(50, ' '))},
        {"_data_dok", Value(day)},
        {"_data_dost", Value(day)},
        {"_dostawa", Value(0)},
        {"_data_kont", Value(Date())},
        {"_data_zakl", Value(Date())},
        {"_data_wpl", Value(Date())},
        {"_data_wst", Value(Date())},
        {"_data_obow", Value(Date())},
        {"_data_plat", Value(Date())},
        {"_czy_vat", Value(true)},
        {"vat_pierw", Value(true)},
        {"_czy_export", Value("N")},
        {"_old_export", Value("N")},
        {"_czy_jest", Value(false)},
        {"_czy_narzut", Value(false)},
        {"_bon_proc", Value(0.0, 6, 2)},
        {"_bonifik_n", Value(0.0, 15, 2)},
        {"global_wart", Value(0.0, 15, 2)},
        {"global_podat", Value(0.0, 15, 2)},
        {"_waluta", Value("PLN")},
        {"jest_waluta", Value(false)},
        {"_wart_kursu", Value(0.0, 12, 4)},
        {"_id_kurs", Value(std::string(6, ' '))},
        {"jeden_kurs", Value(false)},
        {"cena_sprzedazy", Value(2)},
        {"__uwagi", Value(std::string(25, ' '))},
        {"_dok_obcy", Value("   ")},
        {"_nr_obcy", Value(std::string(50, ' '))},
        {"korygowany", Value("Fa ")},
        {"nie_pytaj", Value(false)},
        {"nSeryjny", Value(0)},
        {"os_panstwo", Value("  ")},
        {"nZadluzenie", Value(0)},
        {"zezw_klienta", Value(false)},
        {"zam_niezr", Value(0)},
        {"_stv2", Value(false)},
        {"_stat_dok", Value("0000")},
        {"wtor_kas", Value(false)},
        {"czy_zam_wtorne", Value(false)},
        {"zam_czy_vat", Value(true)},
        {"PTUZalPop", Value(0)},
        {"_odnosnik", Value(std::string(6, ' '))},
        {"mozna_zmienic", Value(true)},
        {"zm_d_arc_k", Value(false)},
        {"zm_d_arc_z", Value(false)},
        {"wroc_2", Value(false)},
        {"opisbledu", Value("")},
        {"pierw_raz", Value(true)},
        {"tab_fast", Value::array(4)},
        {"czy_przekroczony", Value(false)},
    };
    for (const auto& [name, value] : vars) scope->declare(name, value);
    stand_on_kind("Fa ");
    // Must follow the loop, which has just blanked _skrot; here it gets the short name of customer
    // 1.
    hold_customer(1);
}

}  // namespace header_test
