// A throw-away data folder with the enterprise 0001 and its branch "1", the stored document
// tables, the goods table STAN_MAG and the document kinds open, the home rates (S 23, T 8, ...)
// in force and the work table of the document under edit (TYMCZAS) empty, with the editor's
// variables of a new net-priced invoice. Helpers add goods cards, kinds and lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/params.h"
#include "sales/header/header.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace rules_testing {

using platform::Value;

// Handed to template_folder as the builder of the folder that SetUp copies, so whatever is added
// here is part of the state each test starts from.
inline void build_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    // Leaves no work area open when the builder returns, so no table of the template is still held
    // when the folder is copied.
    platform::db::areas().close_all();
}

inline Value money(double v) {
    return Value(v, 15, 2);
}

// gtest makes a new object of this class for each test, so the folder, the open areas and the
// variables are set up again every time. Suites that need nothing more take it under another name
// with a using line; RulesKindCheck derives from it and runs this SetUp first.
class RulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test writes into its own copy, never into the template. It is held by pointer so
        // that TearDown can choose when it goes.
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-rules-template", build_folder), "zel-rules");
        dir = folder->path();
        sales::forget_editor_state();  // the editor's state of a fresh run
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        // A failed ASSERT returns from SetUp at once, and gtest then skips the test body, so no
        // test runs on a half-opened folder.
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(
            platform::db::_open_set("NAGLOWEK|POZYCJE|DOKUMENT|KONTRAHE|STAN_MAG|SKLADNIK", ""));
        // The work table is created from its schema in the copied folder and opened exclusively.
        // That is why put() can write to it without locking a record, while changes to the shared
        // stan_mag take a lock first.
        const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        platform::db::areas().open(platform::suite::table_file(dir, "TYMCZAS"), "tymczas",
                                   {.exclusive = true}, 0, false);
        area("tymczas").set_order(1);
        // These switches start as true and are only a starting point: a test that needs another
        // value calls set() again, as the VAT symbol test does with p_vat.
        for (const char* name : {"_czy_vat", "p_vat", "sp_stawki", "sp_bonifki", "sp_ceny"})
            set(name, Value(true));
        set("_faktura", Value(1.0, 2, 0));
        set("_dokument", Value("Fa "));
        set("global_wart", money(0));
        set("global_podat", money(0));
        set("_bonifik_n", money(0));
        set("_DefRows", Value(25));
        set("tab_fast", Value::array({money(0), money(0), Value(" "), Value("D")}));
    }
    void TearDown() override {
        // The run is ended before the folder is released, so that nothing of the run still uses
        // the files when the copy goes.
        zel_test::end_run();
        folder.reset();
    }
    // Looks the alias up on every call and throws when it is not open, which gtest reports as a
    // failure of that test. The reference holds only as long as the area stays open.
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends one record and returns its number, leaving the area standing on it. Fields not named
    // keep the blank value of a new record.
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        // _db_unlock takes no area, so the table has to be the selected one here; the guard puts
        // the caller's area back on return.
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        // Flushed while the append's lock is still held, and unlocked only afterwards.
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Declares and assigns in one step, so the same call serves for a new variable and for
    // changing one in the middle of a test.
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }
    // num, text and put work on the record tymczas stands on at that moment, so go to the line
    // first when the code under test may have moved the area.
    double num(const char* field) { return platform::db::field_num(area("tymczas"), field); }
    std::string text(const char* field) { return platform::db::field_text(area("tymczas"), field); }
    void put(const char* field, Value v) { platform::db::put_field(area("tymczas"), field, v); }

    // A document kind of the branch; the work copy baza_dok is built again afterwards.
    void kind(const char* symbol, const char* magazyn, const char* ewid, const char* fiskalny = " ",
              const char* vat = "0") {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value(magazyn)},
                         {"rodz_ewid", Value(ewid)},
                         {"fiskalny", Value(fiskalny)},
                         {"vat", Value(vat)}});
    }
    // The work copy of the kinds, standing on the kind given.
    void kinds_ready(const char* symbol) {
        // Built only when it is not open yet. Every kind a test needs must therefore be stored
        // before its first call of kinds_ready; later calls just move to another kind.
        if (!platform::db::areas().find("baza_dok")) {
            ASSERT_TRUE(documents::przep_dok());
        }
        platform::db::WorkArea& b = area("baza_dok");
        b.set_order(1);
        // The key is enterprise, branch and symbol run together: "0001", "1" and "Fa " give
        // "00011Fa ". Symbols are three characters wide, so the trailing blank belongs to them.
        ASSERT_TRUE(b.seek(Value(std::string("00011") + symbol)));
    }
    // A goods card (no price history: the card's purchase price is in its key).
    uint32_t card(const char* material, const char* vat, double ilosc = 100,
                  const char* grupa = "t", const char* vat2 = " ") {
        // Warehouse 1 and price 5.00 are the same as in line(), so a line with the same material
        // matches this card. Change them in both places or in neither.
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value("11")},
                                {"material", Value(material)},
                                {"nazwa_mat", Value(std::string("Towar ") + material)},
                                {"magazyn", Value(1.0, 3, 0)},
                                {"jm", Value("szt")},
                                {"grupa", Value(grupa)},
                                {"vat_symbol", Value(vat)},
                                {"vat_symb_2", Value(vat2)},
                                {"cena", Value(5.0, 13, 2)},
                                {"ilosc", Value(ilosc, 13, 5)}});
    }
    // A line of the document under edit, made current.
    uint32_t line(const char* material, double ilosc, double cena_sp, const char* vat = "S",
                  double bon_proc = 0) {
        // Writes the line only. It books nothing on the goods card and leaves tab_fast and the
        // global totals alone, so a test that needs a booked line sets the card's zdjety itself.
        const uint32_t r = add("tymczas", {{"material", Value(material)},
                                           {"nazwa_mat", Value(std::string("Towar ") + material)},
                                           {"magazyn", Value(1.0, 3, 0)},
                                           {"grupa", Value("t")},
                                           {"vat_symbol", Value(vat)},
                                           {"cena", Value(5.0, 13, 2)},
                                           {"ilosc", Value(ilosc, 13, 5)},
                                           {"cena_sp", Value(cena_sp, 13, 2)},
                                           {"bon_proc", Value(bon_proc, 6, 2)}});
        // The guard in add() has given the former area back, so the work table is selected here
        // for the rules that act on the current area.
        area("tymczas").go_to(r);
        platform::db::areas().select_area(area("tymczas").number());
        return r;
    }

    // The cast is unchecked and holds only while the backend in use is the virtual one. Keys are
    // queued before the call that reads them; pending() at 0 afterwards shows that all of them
    // were used.
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    // Reads a field of the given card and goes back to the record the area stood on, so a check
    // between two steps does not change the current card.
    double stock(uint32_t rec, const char* field) {
        platform::db::WorkArea& m = area("stan_mag");
        const uint32_t keep = m.recno();
        m.go_to(rec);
        const double v = platform::db::field_num(m, field);
        m.go_to(keep);
        return v;
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

// The screen's text (UTF-8) at the moment the script reaches the action.
struct ScreenShot {
    std::string text;
    // The action keeps a pointer to this object, so the ScreenShot must live until the script has
    // run. Until then text is empty, and a search in it fails.
    std::function<void()> take() {
        return [this] { text = platform::term::screen_text(); };
    }
};

}  // namespace rules_testing
