// The e-invoice writer on a demo data folder (enterprise 0001, branch 1, its kinds, customers
// and goods) whose configuration folder holds the official FA(3) schema, as brelstan installs
// it. Documents are stored as the save leaves them (a header and its items); the file is made
// by KSEF_RAP_FA, the entry the save calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/ksef_schema.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"
#include "platform/xml/xml.h"
#include "tax/ksef_writer/ksef_writer.h"
#include "tax/tax.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace ksef_test {

using platform::Value;

// Makes the template folder that SetUp passes by function to template_folder. A failing step
// throws with the first problem told, so a half-made folder never counts as built.
inline void build_folder(const std::string& d) {
    zel_test::new_config_folder(d);
    const std::vector<std::string> problems =
        platform::suite::build_demo(platform::suite::demo_size());
    if (!problems.empty()) throw std::runtime_error("demo: " + problems.front());
    std::string why;
    if (!platform::suite::install_ksef_schema(std::string(ZEL_SHARED_DIR) + "/schemas", &why))
        throw std::runtime_error("schema: " + why);
    // Work areas are process-wide, so the ones open on the template are closed here, before SetUp
    // takes its copy and opens tables there.
    platform::db::areas().close_all();
}

// Amounts go in 15 places wide with 2 decimals, for the header's sums and the items alike.
inline Value money(double v) {
    return Value(v, 15, 2);
}

// One line of a stored document. Nothing is worked out from anything else: net is not derived from
// ilosc and cena_sp, nor vat from symbol, so a test gives figures that agree. The w members fill
// the currency fields and stay zero for a złoty document.
struct Item {
    std::string symbol = "S";
    double ilosc = 1, cena_sp = 0, net = 0, vat = 0;
    double wnet = 0, wvat = 0, wcena = 0;
};

// Each test gets its own copy of the template folder and the tables open on it. Tests store
// documents with the helpers, then call written() for the file; the helpers share the open work
// areas and move their record pointers.
class KsefTest : public ::testing::Test {
  public:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-ksef-template", build_folder), "zel-ksef");
        dir = folder->path();
        zel_test::fresh_run();
        // Kept before the change of directory below, since TearDown goes back to it.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pikconfig") = Value("TK_RW");
        // 5 March 2025 is also the day document() puts in the header's three dates, so stored
        // documents are dated on the program's own day.
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2025, 3, 5));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        // A table that is already open is left as it is; only those not found are opened.
        for (const char* t :
             {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG", "PRZEDS", "ZAKLAD"})
            if (!platform::db::areas().find(t)) {
                ASSERT_TRUE(platform::db::_open_set(t, "")) << t;
            }
        platform::memvar::declare_public("p_query") = Value(1);
        platform::memvar::declare_public("sp_ks_ind") = Value(true);
        // A goods card of the demo to sell.
        platform::db::WorkArea& s = area("stan_mag");
        // The loop stops on the first card whose filt is "11" and leaves the area standing there,
        // which is the record the two reads below take.
        for (s.go_top(); !s.eof(); s.skip(1))
            if (platform::db::field_text(s, "filt") == "11") break;
        // document() puts this card and its magazyn on every item it stores.
        material = platform::db::field_text(s, "material");
        magazyn = platform::db::field_num(s, "magazyn");
    }
    // Undoes SetUp in reverse: the run ends first, then the process leaves the folder, and only
    // then is the copy let go, so the current directory is not inside it by that time.
    void TearDown() override {
        zel_test::end_run();
        std::filesystem::current_path(previous);
        folder.reset();
    }
    // Gives the open area without selecting it or moving its record. An alias that is not open
    // throws, so callers need no null check.
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Can be called repeatedly: an open table returns at once, and a table the folder lacks is
    // first created from its schema. A fatal failure here leaves only this helper, and the
    // caller's next line still runs.
    void open_extra(const char* table) {
        if (platform::db::areas().find(table)) return;
        const std::string where = platform::fs::map_path(platform::db::table_folder(table));
        if (!platform::suite::table_exists(where, table)) {
            const platform::suite::TableSchema* s = platform::suite::find_schema(table);
            ASSERT_NE(s, nullptr) << table;
            platform::suite::create_table(where, *s);
        }
        ASSERT_TRUE(platform::db::_open_set(table, "")) << table;
    }
    // Appends one record and returns its number, so the caller can come back to it. Fields not
    // listed stay as the blank append left them.
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        // The unlock below names no area, so the guard makes this one current for the length of
        // the call.
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Writes over the record w stands on, so the caller positions it first, as set_kind does by
    // seek and document() by go_to.
    void set(platform::db::WorkArea& w,
             std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::AreaGuard g(w.number());
        ASSERT_TRUE(platform::db::_rec_lock());
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        // Flushed while the lock is still held, then released.
        w.table().flush_record();
        platform::db::_db_unlock(0);
    }
    // Fields of a kind of the branch.
    void set_kind(const char* symbol, std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area("dokument");
        w.set_order(1);
        // The key is enterprise, branch and kind run together: "0001", "1" and a symbol "Fa " give
        // "00011Fa ".
        ASSERT_TRUE(w.seek(Value(std::string("00011") + symbol))) << symbol;
        set(w, fields);
    }
    void set_customer(const char* code,
                      std::initializer_list<std::pair<const char*, Value>> fields) {
        platform::db::WorkArea& w = area("kontrahe");
        w.set_order(1);
        // Customers are keyed without the branch. The code is padded on the left to six places, so
        // "1" is sought as five blanks and a 1, the same form document() stores in kontrahent.
        ASSERT_TRUE(w.seek(Value("0001" + platform::padl(code, 6)))) << code;
        set(w, fields);
    }
    // A stored document: its header (the fields given over the defaults) and its items.
    void document(const std::string& ref, const char* kind, const std::string& nr,
                  const std::vector<Item>& items,
                  std::initializer_list<std::pair<const char*, Value>> extra = {}) {
        // The header's totals are the sums of the items: nets of 100.00 and 50.00 with VAT of
        // 23.00 and 4.00 give wartosc 150.00 and kw_podatku 27.00.
        double net = 0, vat = 0, wnet = 0, wvat = 0;
        for (const Item& i : items) {
            net += i.net;
            vat += i.vat;
            wnet += i.wnet;
            wvat += i.wvat;
        }
        const platform::Date day = platform::make_date(2025, 3, 5);
        const uint32_t rec = add("naglowek", {{"przeds", Value("0001")},
                                              {"zaklad", Value("1")},
                                              {"odnosnik", Value(ref)},
                                              {"dokument", Value(kind)},
                                              {"nr_dowodu", Value(nr)},
                                              {"data_dok", Value(day)},
                                              {"data_kontr", Value(day)},
                                              {"data_zakld", Value(day)},
                                              {"kontrahent", Value(platform::padl("1", 6))},
                                              {"aktualny", Value(true)},
                                              {"wartosc", money(net)},
                                              {"kw_podatku", money(vat)},
                                              {"wal_wart", money(wnet)},
                                              {"wal_vat", money(wvat)}});
        platform::db::WorkArea& n = area("naglowek");
        // The header is made current again before extra is written. A field in both lists ends
        // with extra's value, because it is written second.
        n.go_to(rec);
        if (extra.size()) set(n, extra);
        // Items are numbered from 1 in the order given, right-aligned in five places, and tied to
        // the header by the same odnosnik.
        int nr_poz = 0;
        for (const Item& i : items)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(ref)},
                            {"nr_poz", Value(platform::str(++nr_poz, 5))},
                            {"material", Value(material)},
                            {"magazyn", Value(magazyn, 3, 0)},
                            {"ilosc", Value(i.ilosc, 13, 3)},
                            {"cena_sp", Value(i.cena_sp, 13, 2)},
                            {"wartosc_p", money(i.net)},
                            {"kw_podatku", money(i.vat)},
                            {"wcena_sp", Value(i.wcena, 13, 2)},
                            {"wwartosc_p", money(i.wnet)},
                            {"wkw_podatk", money(i.wvat)},
                            {"vat_symbol", Value(i.symbol)},
                            {"grupa", Value("t")}});
    }
    // The euro's rate record `id` of the average rate `sred` (WALUTY opened when not yet).
    void euro_rate(const char* id, double sred) {
        // The rate is kept with six decimals, so 4.229 is stored as 4.229000.
        open_extra("WALUTY");
        add("waluty",
            {{"id_kurs", Value(id)}, {"waluta", Value("EUR")}, {"kurs_sred", Value(sred, 12, 6)}});
    }
    // A stored document in euro at the rate record `id_kurs`, its average rate.
    void euro_document(const std::string& ref, const char* kind, const std::string& nr,
                       const std::vector<Item>& items, const char* id_kurs) {
        // Only the rate's id is stored here; the record itself comes from euro_rate with the same
        // id. Item amounts in euro belong in wnet, wvat and wcena.
        document(ref, kind, nr, items,
                 {{"waluta", Value("EUR")}, {"id_kurs", Value(id_kurs)}, {"kurs_walut", Value(3)}});
    }
    // The e-invoice file of the stored document as KSEF_RAP_FA writes it, checked against the
    // official schema with libxml2 (a failure is reported) and parsed back; nothing (and a
    // failure) when no file was made.
    std::optional<platform::xml::Document> written(const std::string& ref) {
        bool made = false;
        try {
            made = tax::ksef_rap_fa(ref);
        } catch (const std::exception& e) {
            // The screen's text goes into the failure, as it may show what the program was telling
            // the user when it stopped.
            ADD_FAILURE() << e.what() << "\n" << platform::term::screen_text();
            return std::nullopt;
        }
        if (!made) {
            ADD_FAILURE() << "no file for " << ref << "\n" << platform::term::screen_text();
            return std::nullopt;
        }
        // Asked for straight after the call, because it names the latest file only and a further
        // write would replace it.
        const std::string path = tax::ksef::last_written_file();
        const platform::xml::Validation v = platform::xml::validate_file(
            path, std::string(ZEL_SHARED_DIR) + "/schemas/ksef/schemat_FA(3)_v1-0E.xsd",
            std::string(ZEL_SHARED_DIR) + "/schemas/catalog.xml");
        EXPECT_TRUE(v.schema_loaded);
        // A failed check does not stop here: the file is still parsed and returned, so the test
        // can go on to compare its amounts. The empty test guards front(), which needs at least
        // one error.
        EXPECT_TRUE(v.valid) << (v.errors.empty() ? "" : v.errors.front());
        return platform::xml::Document::load_file(path);
    }
    // Gives "?" when no header has this ref, which tells a missing document from one whose field
    // is blank. It leaves the header area in order 3, on the record sought.
    std::string plik_ksef(const std::string& ref) {
        platform::db::WorkArea& n = area("naglowek");
        n.set_order(3);
        if (!n.seek(Value("00011" + ref))) return "?";
        return platform::alltrim(platform::db::field_text(n, "plik_ksef"));
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
    std::filesystem::path previous;
    std::string material;
    double magazyn = 1;
};

}  // namespace ksef_test
