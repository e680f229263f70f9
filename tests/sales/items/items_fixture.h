// A throw-away data folder with the enterprise 0001 and its branch "1", the stored-document
// tables open, the work table of the document under edit (TYMCZAS) and the home VAT rates, the
// driver's editor state of a new invoice declared, and the virtual console for key scripts.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "sales/header/header.h"
#include "sales/items/items.h"
#include "sales/rules/rules.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace items_testing {

using platform::Value;

// Builder handed to template_folder in SetUp; each test then works in a FolderCopy made from that
// template, so data needed by every test belongs here. Warehouse 1 added here is the number line()
// and goods() write into magazyn.
inline void build_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    // No work area may stay open on the template's tables once building ends, as the folder then
    // serves as the source of copies.
    platform::db::areas().close_all();
}

// The screen's text (UTF-8) at the moment the script reaches the action.
struct ScreenShot {
    std::string text;
    // The returned action captures this, so the ScreenShot must outlive the key script that runs
    // it. The text stays empty until the action runs, and a second run overwrites the first.
    std::function<void()> take() {
        return [this] { text = platform::term::screen_text(); };
    }
};

// A test usually stocks goods with goods(), adds document lines with line(), queues keys through
// keys(), runs edit() and then checks materials() or var(). The helpers share the open work areas
// and the public variables, so whatever a test changes with set() must be changed before edit()
// runs.
class ItemsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The copy comes first because the parameter setup and the creation of TYMCZAS below both
        // need its path in dir.
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-items-template", build_folder), "zel-items");
        dir = folder->path();
        sales::forget_editor_state();  // the editor's state of a fresh run
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        // A fixed date, the same 15 March 2024 that new_invoice() puts into _data_dok, keeps
        // results independent of the day the tests run.
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        ASSERT_TRUE(platform::db::_open_set("NAGLOWEK|POZYCJE|DOKUMENT|KONTRAHE|STAN_MAG", ""));
        // TYMCZAS is not in the set opened above: its table is created from the schema in this
        // test's folder and then opened exclusively under the alias that area("tymczas") looks up.
        const platform::suite::TableSchema* s = platform::suite::find_schema("TYMCZAS");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        platform::db::areas().open(platform::suite::table_file(dir, "TYMCZAS"), "tymczas",
                                   {.exclusive = true}, 0, false);
        area("tymczas").set_order(1);
        platform::db::areas().select_area(area("tymczas").number());
        // The goods' price chain is not in place: a line proposes the card's stored sale price 1.
        price_chain =
            std::make_unique<PriceChain>(sales::sale_price_of_card, [](const std::string&) {
                return platform::db::field_num(*platform::db::areas().find("stan_mag"), "cena1");
            });
        new_invoice();
    }
    // Runs even when an ASSERT stopped SetUp early; resetting a pointer that is still null does
    // nothing. The folder goes last, so the copy still exists while end_run() works.
    void TearDown() override {
        price_chain.reset();
        zel_test::end_run();
        folder.reset();
    }

    // The editor state the driver declares for a new invoice of a VAT payer priced net.
    void new_invoice() {
        set("_faktura", Value(1));
        for (const char* f : {"czy_fakt", "mozna_zmienic", "p_vat", "_czy_vat", "zam_real"})
            set(f, Value(true));
        for (const char* f :
             {"czy_parag", "czy_kasa",       "czy_edycja",   "czy_oferta", "czy_zamowienie",
              "f_zalicz",  "no_stany",       "wprow",        "return2",    "return3",
              "pierwszy",  "bylo_f10",       "sp_paliwa",    "sp_ceny",    "wtor_dost",
              "czy_opak",  "czy_pelu",       "czy_magazyn",  "sa_wt_kor",  "trzeba_wtorny",
              "byl_zapis", "czy_zam_wtorne", "bylo_porz",    "nie_pytaj",  "sp_bon",
              "_czy_jest", "p_ksiega",       "_wrk_ryczalt", "sp_cz_dop",  "bylo_altf8"})
            set(f, Value(false));
        // These start as numbers, while the group further down starts as empty strings; a variable
        // moved between the groups would change its type.
        for (const char* f : {"rek_num", "_dostawa", "sp_axiscom", "sp_cz_kres", "sp_ilosc",
                              "_bon_proc", "_bonifik_n", "sa_zwol", "sp_zamien", "sp_zam2par",
                              "global_wart", "global_podat", "cena_sprzedazy"})
            set(f, Value(0));
        set("ujemna_sprz", Value(1));
        set("p_query", Value(1));
        set("_kol", Value(7));
        set("_typ", Value("-"));
        for (const char* f : {"_dokument", "_odnosnik", "_kontrahent", "_skrot", "_wtorny_pr",
                              "text_cz_kres", "tekst_st", "os_panstwo", "kasowane", "_prz_zwol",
                              "text_dowodu", "sp_dokpelu", "_waluta"})
            set(f, Value(""));
        set("wtorny_paragon", Value("   "));
        set("_data_dost", Value(platform::Date()));
        set("_data_dok", Value(platform::make_date(2024, 3, 15)));
        set("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        set("old_stawki", Value::array());
        set("new_stawki", Value::array());
        // Declared with a default-constructed Value, which is neither 0 nor an empty string.
        for (const char* f : {"zn_Mat", "zn_Mag", "nCena", "wart_zal_ed"}) set(f, Value());
        set("pt_wart_s", Value("999 999 999.99"));
        set("pt_podat_s", Value("99 999 999.99"));
        set("sp_pict", Value("@!"));
    }

  public:
    // Throws with the alias in the message when the area is not open, so callers can use the
    // reference without a null check.
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Declares and assigns in one step, so a test can call it after SetUp to replace a value given
    // by new_invoice().
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }
    Value var(const char* name) { return platform::memvar::value(name); }

    // A line of the document under edit.
    uint32_t line(const char* material, double ilosc = 1, double cena_sp = 10,
                  std::initializer_list<std::pair<const char*, Value>> more = {}) {
        platform::db::WorkArea& w = area("tymczas");
        // _db_unlock(0) below names no area, so the append, the writes and the unlock all run
        // under a guard for this one.
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        platform::db::put_field(w, "material", Value(material));
        platform::db::put_field(w, "magazyn", Value(1, 3, 0));
        platform::db::put_field(w, "ilosc", Value(ilosc, 13, 5));
        platform::db::put_field(w, "cena_sp", Value(cena_sp, 13, 2));
        platform::db::put_field(w, "vat_symbol", Value("S"));
        // Written last, so an entry here overrides a default above: passing {"vat_symbol",
        // Value("Z")} replaces the "S" already stored.
        for (const auto& [name, value] : more) platform::db::put_field(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Goods of warehouse 1 the branch has bought: its card and one purchase (lot) record, as
    // the goods check of a line expects them in STAN_MAG.
    void goods(const char* material, double ilosc = 10, double cena_zak = 5) {
        platform::db::WorkArea& s = area("stan_mag");
        platform::db::AreaGuard g(s.number());
        // The first pass writes the card ("11") with cena 0, the second the lot ("0 ") with
        // cena_zak. With the defaults that gives two records of 10 pieces each, priced 0.00 and
        // 5.00, both with cena1 12.00.
        for (const char* filt : {"11", "0 "}) {
            if (!s.append_blank()) throw std::runtime_error("append refused");
            for (const auto& [name, value] : std::initializer_list<std::pair<const char*, Value>>{
                     {"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value(filt)},
                     {"material", Value(material)},
                     {"magazyn", Value(1, 3, 0)},
                     {"cena", Value(std::string(filt) == "11" ? 0.0 : cena_zak, 13, 2)},
                     {"ilosc", Value(ilosc, 13, 5)},
                     {"grupa", Value("t")},
                     {"cena1", Value(12.0, 13, 2)},
                     {"nazwa_mat", Value(std::string("Towar ") + material)}})
                platform::db::put_field(s, name, value);
            s.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    // The lines of TYMCZAS that are not deleted, by goods code.
    std::vector<std::string> materials() {
        platform::db::WorkArea& w = area("tymczas");
        std::vector<std::string> out;
        // Walks by record number, so codes come out in the order the records were appended,
        // whatever index order is set. The area is left on the last record visited; an empty table
        // gives an empty vector.
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) out.push_back(platform::db::field_text(w, "material"));
        }
        return out;
    }
    platform::term::VirtualBackend& keys() {
        // The cast is unchecked, so this is valid only while the active backend is the virtual
        // one.
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    // The editor over the standard window; the script must leave it.
    void edit() {
        platform::db::areas().select_area(area("tymczas").number());
        // Helpers may have moved the record pointer, so editing starts from the first line each
        // time. The keys must be queued before this call.
        area("tymczas").go_top();
        try {
            EXPECT_TRUE(sales::ed_fakt(8, 1, 20, 78));
        } catch (const platform::term::ScriptEnded&) {
            // The screen is reported before rethrowing, which ends the test body instead of
            // letting it check a document left in mid-edit.
            ADD_FAILURE() << "the script ended on this screen:\n" << platform::term::screen_text();
            throw;
        }
    }
    // Esc, then the end menu's "abandon" (preselected after Esc), for a document that moves no
    // stock.
    void leave_abandoning() { keys().keys({platform::term::K_ESC, platform::term::K_ENTER}); }

    using PriceChain = decltype(sales::sale_price_of_card)::StandIn;
    std::unique_ptr<PriceChain> price_chain;
    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

}  // namespace items_testing
