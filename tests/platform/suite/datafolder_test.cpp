/*
 * Checks the data folder of the suite from three sides: through the library in this process,
 * through the command-line program run as a child process, and through outside readers of the
 * table and index files. The Demo tests share one demo folder made before the first of them, while
 * each Admin test starts from an empty temporary folder. Both fixtures reset the public variables
 * and the open work areas, which are process-wide state, and then name the configuration folder. A
 * test then chooses an enterprise and branch, opens a table set and looks its work areas up by
 * name, in that order. Tests that change files here and then run the program close their tables
 * first, so both processes see the same stored rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/ui.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "suite_fixture.h"

using namespace platform;
using namespace platform::suite;
namespace sfs = std::filesystem;

namespace {

// The event log and process names of the test run go to a folder of their own.
class LogFolder : public ::testing::Environment {
  public:
    // The folder is made when the test run starts, not when the static object below is
    // constructed, and it has to exist before the log and process folders are pointed at it.
    void SetUp() override {
        dir_ = new suite_test::TempDir;
        fs::set_event_log_folder(dir_->path());
        fs::set_process_folder(dir_->path());
    }
    void TearDown() override {
        // The process name is kept in the folder deleted on the next line, so it is given up
        // first.
        fs::release_process_name();
        delete dir_;
    }

  private:
    suite_test::TempDir* dir_ = nullptr;
};
// The initialiser does the work: it registers the environment before main starts the tests.
// GoogleTest takes ownership of the object and deletes it, so nothing here may delete it; the
// variable only gives the call a place to run.
const auto* const log_env = ::testing::AddGlobalTestEnvironment(new LogFolder);

// Routines of the console, answered by the test.
struct FakeConsole {
    // Lines of successive messages are added one after another and stay until a test clears them,
    // so a test that checks one message exactly has to clear this first.
    std::vector<std::string> shown;
    // The number of the item the menu answers with, counted from 1; 0 stands for leaving the menu
    // with Esc.
    int menu_answer = 0;
    std::vector<std::string> menu_items;
    std::string secret;
    bool has_secret = false;
    FakeConsole() {
        // The routines installed here hold a pointer to this object and are kept outside it. The
        // object must therefore stay where it was constructed, and the destructor has to replace
        // them before its members go.
        suite::ui::set_message([this](const std::vector<std::string>& lines) {
            shown.insert(shown.end(), lines.begin(), lines.end());
        });
        suite::ui::set_pick([this](const std::vector<std::string>& items, const std::string&) {
            menu_items = items;
            return menu_answer;
        });
    }
    // Nothing that reads a secret is installed until this is called, which lets a test check the
    // case where a password cannot be asked for. The routine reads the member at the time of the
    // question, so a second call simply changes the answer.
    void answer_secret(std::string s) {
        secret = std::move(s);
        suite::ui::set_read_secret([this](int, int, std::string& out) {
            out = secret;
            return true;
        });
    }
    // Puts in routines that refer to no object: messages are dropped, a menu answers 0 as if left
    // with Esc, and a password question reports that nothing was entered.
    ~FakeConsole() {
        suite::ui::set_message([](const std::vector<std::string>&) {});
        suite::ui::set_pick([](const std::vector<std::string>&, const std::string&) { return 0; });
        suite::ui::set_read_secret([](int, int, std::string&) { return false; });
    }
};

// Fixture over one demo folder shared by its tests. What SetUp and TearDown reset is the state of
// the process, not the files: a row appended or a station choice stored by one test is still there
// for the next, so a test must not count on untouched tables it knows another one writes to.
class Demo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new suite_test::TempDir;
        config_ = dir_->path() + "/LUMA_WRK";
        // Starts at a value that means failure, so that 0 can only come from the finished run.
        int status = -1;
        std::string out =
            suite_test::run({suite_test::brelstan(), "--demo", config_}, &status, dir_->path());
        ASSERT_EQ(status, 0) << out;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        memvar::reset_all();
        db::areas().close_all();
        // Comes after the resets, since it sets up the configuration folder that the tests' path
        // and table calls work from.
        _kat_ini(config_);
    }
    void TearDown() override {
        db::areas().close_all();
        // The enterprise folder chosen by a test is process-wide too; it goes back to the current
        // directory so that the next test has to choose its own.
        db::set_przeds_path(".");
        memvar::reset_all();
    }
    static std::string enterprise_folder(const char* code) {
        std::string p = fs::map_path(przeds_path(code));
        return p.substr(0, p.size() - 1);
    }
    // Every table file of the configuration folder and of both enterprise folders.
    static std::vector<std::string> table_files() {
        std::vector<std::string> out;
        for (const std::string& folder :
             {config_, enterprise_folder("0001"), enterprise_folder("0002")})
            for (const auto& e : sfs::directory_iterator(folder))
                if (e.path().extension() == ".dbf") out.push_back(e.path().string());
        // A directory iterator gives files in no defined order; sorting makes the list, and with
        // it the command lines and messages built from it, the same on each run.
        std::sort(out.begin(), out.end());
        return out;
    }

    static suite_test::TempDir* dir_;
    static std::string config_;
};
suite_test::TempDir* Demo::dir_ = nullptr;
std::string Demo::config_;

TEST_F(Demo, OpensThroughTheStartUpTableSet) {
    // The three variables name the enterprise, the branch and the operator, so the start-up has
    // its answers without a console, and none is installed here.
    suite_test::EnvVar e("ZEL_PRZEDS", "0001"), b("ZEL_ZAKLAD", "1"), o("ZEL_OPERATOR", "1");
    ASSERT_TRUE(vorna("36.08b"));
    EXPECT_EQ(memvar::get("p_przds").str(), "0001");
    EXPECT_EQ(memvar::get("p_zkld").str(), "1");
    EXPECT_TRUE(memvar::get("p_vat").log());
    EXPECT_EQ(current_operator().nazwisko, "Administrator");
    EXPECT_TRUE(ini_sp("0001", "1").file_read);

    ASSERT_TRUE(db::_open_set(startup_open_set_list(), startup_open_set_modes()))
        << db::last_table_error();
    for (const std::string& name : startup_tables()) {
        db::WorkArea* w = db::areas().find(name);
        ASSERT_NE(w, nullptr) << name;
        size_t tags = 0;
        // Tags with a condition in made_when are left out of the expected number, so the
        // comparison covers the tags a table has in any case.
        for (const TagDef& t : find_schema(name)->tags) tags += t.made_when.empty() ? 1 : 0;
        EXPECT_EQ(static_cast<size_t>(w->order_count()), tags) << name;
    }
    // Goods found through their order: every card of the branch, in key order.
    db::WorkArea* goods = db::areas().find("STAN_MAG");
    ASSERT_TRUE(goods->set_order(4));
    // The text is shorter than a full key, so the seek stops at the first card whose key begins
    // with it. The material code of that card then completes the key for the second seek, and
    // go_top moves the area away first, so that the second seek has to find the card by itself.
    ASSERT_TRUE(goods->seek(Value(text::_pl("0001111"))));
    std::string code = goods->get(goods->field_index("material")).str();
    goods->go_top();
    EXPECT_TRUE(goods->seek(Value(text::_pl("0001111" + code))));
    EXPECT_FALSE(goods->seek(Value(text::_pl("0001211"))));  // no such branch
    EXPECT_GT(goods->table().record_count(), 200u);

    ASSERT_TRUE(ini_stawki(1));
    EXPECT_EQ(lstawek(), 6);
    EXPECT_DOUBLE_EQ(getprocptu(Value("S")), 23);

    int pos = 0;
    // The block is the filter for the list of kinds and is evaluated against the DOKUMENT rows:
    // sales whose magazyn is 3 or 4. The $ operator is true when the left text occurs in the right
    // one.
    Value sales = Value(
        expr::compile_block("{|| dokument->oper_kier == 's' .and. dokument->magazyn $ '34' }"));
    std::vector<std::string> kinds = daj_t_dokum(sales, &pos, "Fk ");
    ASSERT_GE(kinds.size(), 5u);
    // An item of the list has one character ahead of the three-character kind, hence the substr
    // from 1. A purchase kind such as "Pz " must have been filtered out.
    for (const std::string& k : kinds) EXPECT_NE(k.substr(1, 3), "Pz ");
    ASSERT_GT(pos, 0);
    // pos counts from 1 as the menu does, so the entry it points at is one lower in the vector.
    EXPECT_EQ(kinds[static_cast<size_t>(pos - 1)].substr(1, 3), "Fk ");
    // An empty Value means no filter, so the full list comes back. No kind is called "Xx ", and a
    // kind that is not found leaves 0 in pos.
    std::vector<std::string> all = daj_t_dokum(Value(), &pos, "Xx ");
    // The standard kinds, the kind a cash register's day of sales is stored under, the euro
    // invoice, its return, the three value corrections (sales in złoty and euro, purchases
    // in euro) and the five kinds of a van's documents.
    EXPECT_EQ(all.size(), standard_document_kinds().size() + 11);
    EXPECT_EQ(pos, 0);
    // The kind table is left where it stood.
    EXPECT_EQ(db::areas().find("DOKUMENT")->order_number(), 1);

    // The same unit table is reached with a number, with a bare text and with a text padded on the
    // left as a field stores it; an unknown unit gives an empty name.
    EXPECT_EQ(jm_nazwa(Value(1)), "szt.");
    EXPECT_EQ(jm_nazwa(Value("2")), "kg");
    EXPECT_EQ(jm_nazwa(Value("     3")), "l");
    EXPECT_EQ(jm_nazwa(Value(99)), "");
    EXPECT_EQ(expr::eval_text("JM_NAZWA('1')").str(), "szt.");
    EXPECT_TRUE(db::_close_set(startup_open_set_list()));

    // The configuration folder's tables open in a later set beside the enterprise's.
    ASSERT_TRUE(db::_open_set("PRZEDS | ZAKLAD | STAN_MAG", "SSS")) << db::last_table_error();
    EXPECT_EQ(db::areas().find("PRZEDS")->table().path(), config_ + "/PRZEDS.dbf");
    EXPECT_EQ(db::areas().find("ZAKLAD")->table().record_count(), 2u);
    EXPECT_EQ(db::areas().find("STAN_MAG")->table().path(),
              enterprise_folder("0001") + "/STAN_MAG.dbf");
    EXPECT_TRUE(db::_close_set("PRZEDS"));
}

TEST_F(Demo, RegisterEntryTakesTheRateSumsAndTheCurrencyAmounts) {
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    ASSERT_TRUE(db::_open_set("VAT | VAT_WAL", "SS")) << db::last_table_error();
    // The rates are loaded before any sum is added, because the sums are kept by the place of the
    // rate: "S" is the first and "T" the second. The 100 for "S" therefore ends in netto1 and the
    // tax of 4 for "T" in vat2, while netto3 stays 0.
    ASSERT_TRUE(load_vat_rates(standard_vat_rates(), 1, ""));
    addptu(Value("S"), 100, 23);
    addptu(Value("T"), 50, 4);
    db::WorkArea* vat = db::areas().find("VAT");
    // _appe_blan takes no area and works on the selected one, so VAT has to be selected before the
    // blank row is added.
    db::areas().select_area(vat->number());
    ASSERT_TRUE(db::_appe_blan());
    EXPECT_TRUE(expr::eval_text("ARRAY2VAT()").log());
    EXPECT_DOUBLE_EQ(vat->get(vat->field_index("netto1")).num(), 100);
    EXPECT_DOUBLE_EQ(vat->get(vat->field_index("vat2")).num(), 4);
    EXPECT_DOUBLE_EQ(vat->get(vat->field_index("netto3")).num(), 0);
    db::_db_unlock(0);

    // ARRAY2WAL is given only the reference and the amounts. The currency and its rate reach it
    // through these public variables, which is why the row found below carries EUR.
    memvar::declare_public("_waluta") = Value("EUR");
    memvar::declare_public("_wart_kursu") = Value(4.3, 12, 4);
    db::WorkArea* wal = db::areas().find("VAT_WAL");
    // Counts by record number and skips deleted rows itself, so the result does not depend on an
    // index or on the deleted setting. It leaves the area on the last record, so a seek has to
    // come after it.
    auto rows = [&] {  // live rows of the reference
        int n = 0;
        for (uint32_t r = 1; r <= wal->table().record_count(); ++r) {
            wal->go_to(r);
            if (!wal->table().deleted() && wal->get(wal->field_index("odnosnik")).str() == "   777")
                ++n;
        }
        return n;
    };
    // Two pairs of net and tax amounts, the second all zero. One live row is expected afterwards,
    // so an empty pair stores nothing.
    Value table = expr::eval_text("{{100, 23}, {0, 0}}");
    expr::Args a;
    // The reference is right-aligned in six characters, as the field holds it. The seek key
    // further down is built from the same text: "0001", "1" and "   777".
    a.push(Value("   777"));
    a.push(table);
    EXPECT_TRUE(expr::call("ARRAY2WAL", a).log());
    EXPECT_EQ(rows(), 1);
    // Written again: the old amounts go, the new ones stay.
    a[1] = expr::eval_text("{{10, 2.3}}");
    EXPECT_TRUE(expr::call("ARRAY2WAL", a).log());
    EXPECT_EQ(rows(), 1);
    // The live row is found through the index with deleted rows passed over.
    bool was = db::set_deleted(true);
    ASSERT_TRUE(wal->set_order(1));
    ASSERT_TRUE(wal->seek(Value(std::string("00011   777"))));
    EXPECT_DOUBLE_EQ(wal->get(wal->field_index("netto")).num(), 10);
    EXPECT_EQ(wal->get(wal->field_index("waluta")).str(), "EUR");
    // The setting holds for the whole process, so the earlier value is put back and not simply
    // false.
    db::set_deleted(was);
    // A home-currency document records an empty table: nothing stays.
    a[1] = Value::array();
    EXPECT_TRUE(expr::call("ARRAY2WAL", a).log());
    EXPECT_EQ(rows(), 0);
}

TEST_F(Demo, CurrenciesWithRatesOnAFewDays) {
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    EXPECT_TRUE(currency::exist_wal("EUR"));
    EXPECT_TRUE(currency::exist_wal("CHF"));
    EXPECT_FALSE(currency::exist_wal("JPY"));
    // wart_kursu takes neither a currency nor a date: it reads the rates that the last successful
    // dobra_wal call found. Both checks of the euro rates therefore stand before the next currency
    // is asked for.
    ASSERT_TRUE(currency::dobra_wal(Value(make_date(2024, 3, 15)), true, "EUR"));
    EXPECT_DOUBLE_EQ(currency::wart_kursu(3), 4.2918);
    EXPECT_LT(currency::wart_kursu(1), currency::wart_kursu(2));
    EXPECT_TRUE(currency::dobra_wal(Value(make_date(2026, 6, 1)), true, "USD"));
    // CHF is in the list of currencies but has no rate for this day, and EUR has none for the last
    // day of 2023, so being listed is not enough to make a currency usable on a date.
    EXPECT_FALSE(currency::dobra_wal(Value(make_date(2024, 3, 15)), true, "CHF"));
    EXPECT_FALSE(currency::dobra_wal(Value(make_date(2023, 12, 31)), true, "EUR"));
}

// A foreign-currency invoice and its return can be made in the demo: their kinds "Fw " and
// "Zw " are kept in euro at the average rate, a currency with rates, as are the value
// corrections in euro ("Kw " of a sale, "Ke " of a purchase); every other kind is in the home
// currency.
TEST_F(Demo, CurrencyInvoiceKindInEuro) {
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    // The area was opened as DOKUMENT and is found in small letters: the lookup of an area name
    // does not depend on case.
    db::WorkArea& d = *db::areas().find("dokument");
    int in_euro = 0, at_home = 0;
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        const std::string waluta = db::field_text(d, "waluta");
        const std::string kind = db::field_text(d, "dokument");
        if (kind == "Fw " || kind == "Kw " || kind == "Ke " || kind == "Zw ") {
            EXPECT_EQ(waluta, "EUR") << kind;
            // 3 is the number of the average rate, the same number that wart_kursu takes.
            EXPECT_EQ(db::field_num(d, "kurs_walut"), 3);
            EXPECT_EQ(db::field_text(d, "dewizy"), "1");
            EXPECT_EQ(db::field_text(d, "oper_kier"), kind == "Ke " ? "z" : "s");
            if (kind == "Zw ") {
                EXPECT_EQ(db::field_text(d, "magazyn"), "4");  // a return
            }
            ++in_euro;
        } else {
            EXPECT_EQ(waluta, "PLN") << db::field_text(d, "dokument");
            ++at_home;
        }
    }
    // The loop by itself would also pass on a table without these kinds; the two counts make a
    // missing kind fail the test.
    EXPECT_EQ(in_euro, 4);
    EXPECT_GT(at_home, 10);
    EXPECT_TRUE(currency::exist_wal("EUR"));
}

// The chain's EDI invoice can be written for the demo's first invoice: its customer and the
// seller's branch have location numbers; no other customer has one.
TEST_F(Demo, TheFirstInvoicesCustomerAndTheBranchHaveLocationNumbers) {
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    ASSERT_TRUE(db::_open_set("NAGLOWEK | KONTRAHE | ZAKLAD", ""));
    db::WorkArea& n = *db::areas().find("naglowek");
    // Kept with the padding of the field. The comparison with the customer table works because the
    // other side is read the same way and is not trimmed either.
    std::string first;
    for (uint32_t r = 1; r <= n.table().record_count() && first.empty(); ++r) {
        n.go_to(r);
        if (alltrim(db::field_text(n, "odnosnik")) == "1" && db::field_text(n, "przeds") == "0001")
            first = db::field_text(n, "kontrahent");
    }
    ASSERT_FALSE(first.empty());
    db::WorkArea& k = *db::areas().find("kontrahe");
    int with_iln = 0;
    for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        const std::string iln = db::field_text(k, "iln");
        if (db::field_text(k, "kontrahent") == first && db::field_text(k, "przeds") == "0001") {
            // The length is taken from the trimmed text but the digits are looked for in the whole
            // field, so a blank at either end fails the check as well as a letter does.
            EXPECT_TRUE(alltrim(iln).size() == 13 &&
                        iln.find_first_not_of("0123456789") == std::string::npos)
                << iln;
        }
        // Counted over all rows, those of the second enterprise included, so the expected 1 also
        // shows that no other customer has a number.
        if (!alltrim(iln).empty()) ++with_iln;
    }
    EXPECT_EQ(with_iln, 1);
    db::WorkArea& z = *db::areas().find("zaklad");
    bool branch = false;
    for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
        z.go_to(r);
        if (db::field_text(z, "przeds") == "0001" && db::field_text(z, "zaklad") == "1")
            branch = alltrim(db::field_text(z, "iln")).size() == 13;
    }
    EXPECT_TRUE(branch);
}

TEST_F(Demo, SecondEnterpriseIsNoVatPayerWithItsOwnFolder) {
    ASSERT_TRUE(set_enterprise_and_branch("0002", "1"));
    EXPECT_FALSE(memvar::get("p_vat").log());
    // The two functions give the same folder in different forms: the one of db is a path of the
    // host system without a closing separator, the one of the suite has backslashes and ends with
    // one.
    EXPECT_EQ(db::przeds_path(), enterprise_folder("0002"));
    EXPECT_EQ(przeds_path(), config_ + "\\P0002\\");
    EXPECT_EQ(read_branches("0002").size(), 1u);
    EXPECT_EQ(read_enterprises().size(), 2u);
}

// The demo's customers carry their status as the customer register stores it: a status
// number 1 to 10 right-aligned in two characters, not a mark the register never writes (which
// the register shows as the first status and the suite-XML export leaves out).
TEST_F(Demo, CustomersStatusesAreInTheRegistersForm) {
    const std::set<std::string> forms = {" 1", " 2", " 3", " 4", " 5",
                                         " 6", " 7", " 8", " 9", "10"};
    size_t customers = 0;
    for (const char* e : {"0001", "0002"}) {
        db::OpenOptions ro;
        ro.read_only = true;
        // The table is opened by its path and read-only, without a work area, so no enterprise has
        // to be chosen and both folders can be read in turn.
        auto t = db::Table::open(enterprise_folder(e) + "/KONTRAHE.dbf", ro);
        const int skrot = t->field_index("skrot"), dostawca = t->field_index("dostawca");
        for (uint32_t r = 1; r <= t->record_count(); ++r, ++customers) {
            t->go_to(r);
            SCOPED_TRACE(std::string(e) + " " + t->get(skrot).str());
            EXPECT_EQ(forms.count(t->get(dostawca).str()), 1u) << t->get(dostawca).str();
        }
    }
    EXPECT_GT(customers, 0u);
}

// The demo's customers read as they are written: names and short names in the program's
// letters (no backtick notation left in them), the grocery firms "Spożywczy" with their short
// name from its first six letters ("SPOŻYW" and the number).
TEST_F(Demo, CustomersNamesAreInTheProgramsLetters) {
    // _p turns the backtick notation into the single-byte letters of the data. The texts compared
    // must be in that form, since a UTF-8 literal would not match the bytes of the field.
    const std::string grocery = text::_p("Spox`ywczy"), shortened = text::_p("SPOX`YW");
    int groceries = 0;
    for (const char* e : {"0001", "0002"}) {
        db::OpenOptions ro;
        ro.read_only = true;
        auto t = db::Table::open(enterprise_folder(e) + "/KONTRAHE.dbf", ro);
        const int skrot = t->field_index("skrot"), nazwa = t->field_index("nazwa");
        for (uint32_t r = 1; r <= t->record_count(); ++r) {
            t->go_to(r);
            const std::string s = t->get(skrot).str(), n = t->get(nazwa).str();
            SCOPED_TRACE(std::string(e) + " " + s);
            EXPECT_EQ(s.find('`'), std::string::npos);
            EXPECT_EQ(n.find('`'), std::string::npos);
            if (n.rfind(grocery, 0) == 0) {
                ++groceries;
                // Letters take one byte each in the data, so the first six bytes are the first six
                // letters, the Polish one included.
                EXPECT_EQ(s.substr(0, 6), shortened);
            }
        }
    }
    EXPECT_GT(groceries, 0);
}

TEST_F(Demo, EveryTableReadByAnOutsideReader) {
    // Turning each row into a tuple makes the reader decode all of its fields, so a field it
    // cannot read stops the script with an error. For each file it prints the path and the number
    // of rows it walked.
    const char* script =
        "import sys, dbf\n"
        "for p in sys.argv[1:]:\n"
        "    t = dbf.Table(p, codepage='cp852')\n"
        "    t.open(dbf.READ_ONLY)\n"
        "    n = 0\n"
        "    for r in t:\n"
        "        tuple(r)\n"
        "        n += 1\n"
        "    print(p, n)\n"
        "    t.close()\n";
    // python3-dbf reads only the length byte of a character field; tables with fields wider
    // than 255 (the high byte in the decimals byte) are read by DBD::XBase instead.
    const char* wide_script =
        "use XBase; for my $p (@ARGV) { my $t = XBase->new($p) or die XBase->errstr; "
        "for my $i (0 .. $t->last_record) { $t->get_record($i) or die $t->errstr } "
        "print $p, ' ', $t->last_record + 1, \"\\n\" }";
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    // XBase numbers records from 0, so its last_record is one less than their count. The script
    // loops from 0 up to it and prints it plus one, to be comparable with record_count.
    std::vector<std::string> wide_argv = {"perl", "-e", wide_script};
    std::map<std::string, uint32_t> ours;
    for (const std::string& f : table_files()) {
        db::OpenOptions ro;
        ro.read_only = true;
        auto t = db::Table::open(f, ro);
        ours[f] = t->record_count();
        bool wide = false;
        for (const db::Field& fd : t->fields()) wide |= fd.type == 'C' && fd.length > 255;
        (wide ? wide_argv : argv).push_back(f);
    }
    // Shows that the second reader really gets work: this table has a field wider than 255
    // characters, and without such a table the Perl run would check nothing.
    EXPECT_TRUE(std::count(wide_argv.begin(), wide_argv.end(),
                           enterprise_folder("0001") + "/ETIKIETY.dbf"));
    size_t seen = 0;
    for (const auto* reader : {&argv, &wide_argv}) {
        int status = -1;
        std::string out = suite_test::run(*reader, &status, dir_->path());
        ASSERT_EQ(status, 0) << out;
        std::istringstream in(out);
        std::string path;
        uint32_t n = 0;
        // Each output line is a path, a blank and a count. The reading splits at blanks, so the
        // path of the temporary folder must hold none; other text ends the loop early and shows up
        // as a number of files seen that is too low.
        while (in >> path >> n) {
            EXPECT_EQ(n, ours[path]) << path;
            ++seen;
        }
    }
    // A reader that leaves a file out prints no wrong count for it, so the number of files is
    // compared too.
    EXPECT_EQ(seen, ours.size());
    EXPECT_GT(ours[enterprise_folder("0001") + "/STAN_MAG.dbf"], 200u);
    EXPECT_GE(ours[enterprise_folder("0001") + "/KONTRAHE.dbf"], 50u);
}

TEST_F(Demo, EveryIndexTagWalkedByAnOutsideReader) {
    if (!sfs::exists("/usr/share/perl5/XBase/Index.pm")) GTEST_SKIP() << "no DBD::XBase";
    // One line per tag: cdx path, tag, key type; the reader prints the record numbers of each
    // tag in key order.
    std::string list = dir_->path() + "/tags.txt";
    std::ofstream tags(list);
    std::map<std::string, std::string> ours;  // "path tag" -> record numbers
    size_t tag_count = 0;
    for (const std::string& f : table_files()) {
        db::OpenOptions ro;
        ro.read_only = true;
        auto t = db::Table::open(f, ro);
        for (size_t b = 0; b < t->bag_count(); ++b) {
            // The outside reader is given CDX tags only, and the tag itself is reached through the
            // concrete class, so an index bag of another kind is a failure here.
            auto* bag = dynamic_cast<db::CdxBag*>(t->bag(b));
            ASSERT_NE(bag, nullptr);
            for (size_t i = 0; i < bag->order_count(); ++i) {
                auto* o = dynamic_cast<db::CdxOrder*>(bag->order(i));
                db::CdxTag& tag = o->tag();
                std::string recnos;
                // for_each visits the keys in index order. Each record number is written with a
                // blank ahead of it, so records 3, 1 and 2 give " 3 1 2", exactly the form the
                // Perl script builds.
                tag.for_each(
                    [&](std::string_view, uint32_t r) { recnos += " " + std::to_string(r); });
                // The reader has to be told how to decode the keys of a tag, so the type goes into
                // the list beside the name; what is neither character, numeric nor date is passed
                // as logical.
                const char* type = tag.key_type() == db::CdxKeyType::Character ? "char"
                                   : tag.key_type() == db::CdxKeyType::Numeric ? "N"
                                   : tag.key_type() == db::CdxKeyType::Date    ? "D"
                                                                               : "L";
                tags << bag->path() << "\t" << tag.name() << "\t" << type << "\n";
                ours[bag->path() + " " + tag.name()] = recnos;
                ++tag_count;
            }
        }
    }
    // Closing writes out what the stream still buffers; the reader is another process and would
    // otherwise find a shortened list.
    tags.close();
    ASSERT_GT(tag_count, 100u);
    // Opens each listed tag by path, name and type and fetches it from the first key to the last.
    // It prints the path, the tag, a colon and the record numbers, so one output line can be
    // compared with one entry of the map.
    const char* script =
        "use XBase::Index; open(my $f, '<', $ARGV[0]) or die; while (<$f>) { chomp; "
        "my ($p, $t, $ty) = split /\\t/; my $i = XBase::Index->new($p, tag => $t, type => $ty) "
        "or die XBase::Index->errstr; $i->prepare_select; my $s = ''; "
        "while (my ($k, $v) = $i->fetch) { $s .= \" $v\" } print \"$p $t:$s\\n\" }";
    int status = -1;
    std::string out = suite_test::run({"perl", "-e", script, list}, &status, dir_->path());
    // The output holds the record numbers of all tags walked before the failure, so only its
    // beginning is shown.
    ASSERT_EQ(status, 0) << out.substr(0, 2000);
    std::istringstream in(out);
    std::string line;
    size_t walked = 0;
    while (std::getline(in, line)) {
        // The first colon ends the key of the map, so neither the path nor the tag name may
        // contain one.
        size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        std::string key = line.substr(0, colon);
        ASSERT_TRUE(ours.count(key)) << key;
        EXPECT_EQ(line.substr(colon + 1), ours[key]) << key;
        ++walked;
    }
    // The loop checks only the lines that were printed; this comparison catches a tag for which
    // there was no line.
    EXPECT_EQ(walked, tag_count);
}

TEST_F(Demo, StationRemembersThePairAndOffersAChoiceWhenItHasNone) {
    // With no enterprise named by the environment, the start-up has to turn to the pair stored for
    // the station, and to the menu when there is none.
    suite_test::EnvVar st("ZEL_STATION", "42"), e("ZEL_PRZEDS", nullptr), o("ZEL_OPERATOR", "1");
    // The folder is shared with the other tests and outlives each of them, so a stored pair is
    // removed before the first start; otherwise the menu might not appear.
    std::remove(fs::map_path(station_file()).c_str());
    FakeConsole console;
    console.menu_answer = 2;
    ASSERT_TRUE(vorna("36.08b"));
    ASSERT_EQ(console.menu_items.size(), 2u);
    EXPECT_EQ(memvar::get("p_przds").str(), "0002");

    // The next start takes the pair of this station without asking.
    console.menu_items.clear();
    // Clears the enterprise left in the public variables by the first start, so the second can
    // only have it from the station's file.
    memvar::reset_all();
    ASSERT_TRUE(vorna("36.08b"));
    EXPECT_TRUE(console.menu_items.empty());
    EXPECT_EQ(memvar::get("p_przds").str(), "0002");

    // Change: the current pair is offered first; keeping it changes nothing.
    std::vector<std::string> changes;
    // The listener is given the old and the new code, joined here as "0002>0001". One entry after
    // two calls of wyb_zakl shows that keeping the current pair reports no change.
    add_enterprise_change_listener(
        [&](const std::string& a, const std::string& b) { changes.push_back(a + ">" + b); });
    console.menu_answer = 1;
    EXPECT_FALSE(wyb_zakl());
    EXPECT_EQ(console.menu_items[0].substr(1, 4), "0002");
    // The current pair 0002 has moved to the top of the menu, so 0001, which was the first item at
    // the start-up, is now the second.
    console.menu_answer = 2;
    EXPECT_TRUE(wyb_zakl());
    EXPECT_EQ(memvar::get("p_przds").str(), "0001");
    EXPECT_TRUE(memvar::get("p_vat").log());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "0002>0001");
    console.menu_answer = 0;  // Esc
    EXPECT_FALSE(wyb_zakl());
}

TEST_F(Demo, UnattendedRunNamesAPairThatDoesNotExist) {
    suite_test::EnvVar e("ZEL_PRZEDS", "0009"), b("ZEL_ZAKLAD", "1"), o("ZEL_OPERATOR", "1");
    FakeConsole console;
    // A pair named by the environment that does not exist refuses the start; the public variable
    // keeps its blank four-character code and a message is shown.
    EXPECT_FALSE(vorna("36.08b"));
    EXPECT_EQ(memvar::get("p_przds").str(), "    ");
    ASSERT_FALSE(console.shown.empty());
}

TEST_F(Demo, OperatorWithAPasswordMustGiveIt) {
    FakeConsole console;
    suite_test::EnvVar o("ZEL_OPERATOR", "2");
    // FakeConsole has not been told a password yet, so it has installed nothing that could ask for
    // one.
    EXPECT_FALSE(choose_operator());  // no way to ask: refused
    // blokada answers true when a level is barred, and with no operator logged in even level 0 is.
    EXPECT_TRUE(blokada(0));
    console.answer_secret("zle");
    EXPECT_FALSE(choose_operator());
    console.answer_secret("demo");
    ASSERT_TRUE(choose_operator());
    EXPECT_EQ(current_operator().nazwisko, "Sprzedawca");
    EXPECT_TRUE(blokada(3));
    EXPECT_FALSE(blokada(1));
    // The sense is opposite to that of blokada: spr_upraw answers true when the operator holds the
    // right.
    EXPECT_TRUE(spr_upraw("0411", "f"));
    EXPECT_FALSE(spr_upraw("0413", "f"));
    // The stored password is not the password.
    std::optional<std::vector<Operator>> ops = read_operators();
    ASSERT_TRUE(ops.has_value());
    for (const Operator& op : *ops) EXPECT_EQ(op.haslo.find("demo"), std::string::npos);
}

// The salesperson makes and changes sales documents, the warehouseman purchase and internal
// ones; a refusal names the operation. Both change stored documents and goods cards (lock level
// 1 free); deleting goods (3) and the bulk VAT change (5) are barred to both.
TEST_F(Demo, EachDemoOperatorHoldsTheRightsOfItsWork) {
    struct Case {
        const char* op;
        const char* password;
        std::vector<const char*> held, refused;
    } cases[] = {
        {"2",
         "demo",
         {"01", "02", "021", "041", "0411", "0412", "042", "051", "052"},
         {"022", "023", "0413"}},
        {"3", "", {"01", "02", "022", "023", "041", "0411", "042"}, {"021", "0412"}},
    };
    // Level 0, barred before a log-in, is free for both operators once they are logged in.
    const std::vector<int> free_levels = {0, 1, 2, 4}, barred_levels = {3, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        FakeConsole console;
        console.answer_secret(c.password);
        // Names the operator for choose_operator, which therefore asks only for the password and
        // opens no menu.
        suite_test::EnvVar o("ZEL_OPERATOR", c.op);
        ASSERT_TRUE(choose_operator());
        for (const char* r : c.held) EXPECT_TRUE(spr_upraw(r, "f", "Operacja")) << r;
        for (int level : free_levels) EXPECT_FALSE(blokada(level)) << level;
        for (int level : barred_levels) EXPECT_TRUE(blokada(level)) << level;
        // Neither a right that is held nor a check of a lock level shows a message; only the
        // refusals below do.
        EXPECT_TRUE(console.shown.empty());
        for (const char* r : c.refused) {
            console.shown.clear();
            EXPECT_FALSE(spr_upraw(r, "f", "Wystawianie dokumentu")) << r;
            // The refusal is one message of two lines: a fixed heading, still in the backtick
            // notation when it reaches the console routine, and the name of the operation as the
            // caller gave it.
            EXPECT_EQ(console.shown, (std::vector<std::string>{"Brak uprawnien` do operacji:",
                                                               "Wystawianie dokumentu"}));
        }
    }
}

TEST_F(Demo, OtherStartUpServices) {
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    // Starts at a value other than 0, so that the 0 expected below has to be set by the call.
    int err = -1;
    std::string text;
    EXPECT_FALSE(ttr_ini(false, err, text));
    EXPECT_EQ(err, 0);  // nothing for the start-up to show
    ksef_ini();
    EXPECT_EQ(memvar::get("p_ksef_srod").str(), "T");
    // Loads the rates that RY_STAW looks up. A rate in the list comes back unchanged, as 8.5 does,
    // and one that is not in it gives 0, as 7 does.
    ini_st_rycz();
    EXPECT_EQ(expr::eval_text("RY_STAW(8.5)").num(), 8.5);
    EXPECT_EQ(expr::eval_text("RY_STAW(7)").num(), 0);
    EXPECT_TRUE(czy_akt_wer("tk_rw", true));
}

// Fixture with a temporary folder for each test, since GoogleTest makes a new fixture object every
// time. The program works on the folder in a process of its own while the checks read it here, so
// a test closes its tables before a command that needs them.
class Admin : public ::testing::Test {
  protected:
    void SetUp() override {
        memvar::reset_all();
        db::areas().close_all();
        // Only the path is set; the folder does not exist until the program or
        // create_config_folder makes it, which the test of a missing folder relies on.
        config = dir.path() + "/CFG";
        _kat_ini(config);
    }
    void TearDown() override {
        db::areas().close_all();
        memvar::reset_all();
    }
    // The arguments are taken by value so that the path of the program can be put ahead of them.
    // The returned text includes the messages of refused commands.
    std::string brel(std::vector<std::string> args, int* status) {
        args.insert(args.begin(), suite_test::brelstan());
        return suite_test::run(args, status, dir.path());
    }
    suite_test::TempDir dir;
    std::string config;
};

TEST_F(Admin, CommandsAddEnterpriseBranchWarehouseAndKinds) {
    int st = -1;
    // The folder alone, without a command, creates it; the commands themselves refuse a folder
    // that does not exist.
    brel({config}, &st);
    ASSERT_EQ(st, 0);
    // Underscores stand for the blanks of a four-character code on the command line: "AB__" is
    // stored as "AB  ", while the name of its folder, PAB__, keeps them.
    brel({config, "add-enterprise", "AB__", "Firma AB", "--nip", "526-000-12-46"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-branch", "AB__", "1", "Centrala"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-warehouse", "AB__", "1", "5", "Magazyn piaty"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-kinds", "AB__", "1"}, &st);
    ASSERT_EQ(st, 0);
    std::string list = brel({config, "list"}, &st);
    EXPECT_NE(list.find("AB__  Firma AB"), std::string::npos) << list;
    EXPECT_NE(list.find("1  Centrala"), std::string::npos) << list;

    // Refusals leave the folder as it was.
    std::string out = brel({config, "add-enterprise", "AB__", "Jeszcze raz"}, &st);
    EXPECT_NE(st, 0);
    EXPECT_NE(out.find("AB   "), std::string::npos) << out;
    EXPECT_NE(out.find("istnieje"), std::string::npos) << out;
    brel({config, "add-enterprise", "ABCDE", "Za dlugi"}, &st);
    EXPECT_NE(st, 0);
    brel({config, "add-branch", "ZZZZ", "1", "Bez firmy"}, &st);
    EXPECT_NE(st, 0);
    brel({config, "bogus"}, &st);
    // An unknown command ends with 2, apart from the 1 of a command that was understood and
    // refused for a missing folder.
    EXPECT_EQ(st, 2);
    EXPECT_EQ(read_enterprises().size(), 1u);

    // The added rows are found through the indexes the appends kept.
    ASSERT_TRUE(set_enterprise_and_branch("AB  ", "1"));
    EXPECT_EQ(przeds_path(), config + "\\PAB__\\");
    ASSERT_TRUE(db::_open_set("ID_MAGAZ | DOKUMENT", "SS")) << db::last_table_error();
    db::WorkArea* m = db::areas().find("ID_MAGAZ");
    ASSERT_TRUE(m->set_order(1));
    // The key is the enterprise "AB  ", the branch "1" and the warehouse right-aligned in three
    // characters, so the argument 5 is looked up as "  5".
    EXPECT_TRUE(m->seek(Value(std::string("AB  1  5"))));
    db::WorkArea* d = db::areas().find("DOKUMENT");
    ASSERT_TRUE(d->set_order(1));
    EXPECT_TRUE(d->seek(Value(std::string("AB  1Pz "))));
    // The index holds as many keys as there are standard kinds, so add-kinds has entered them
    // without leaving any out or adding one twice.
    EXPECT_EQ(d->order()->key_count(), standard_document_kinds().size());
}

// The stand-in of the suite VAT module's removal of a document's register entries: refused for
// a closed register month (nothing removed), then the entry, its currency rows and the
// document's transfer mark go, and the register's index finds no entry of the document; a
// document without an entry is refused.
TEST_F(Admin, TheVatEntriesOfADocumentAreRemovedUnlessItsMonthIsClosed) {
    int st = -1;
    brel({"--demo", config}, &st);
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(set_enterprise_and_branch("0001", "1"));
    ASSERT_TRUE(db::_open_set("NAGLOWEK | VAT | VAT_WAL | SUMY_VAT", "SSSS"))
        << db::last_table_error();
    db::WorkArea& n = *db::areas().find("NAGLOWEK");
    n.go_top();
    // The reference keeps its padding, because it is stored in the added rows and becomes part of
    // the index key; the document number is trimmed, because it is typed as an argument.
    const std::string ref = db::field_text(n, "odnosnik");
    const std::string number = alltrim(db::field_text(n, "nr_dowodu"));
    const Date when = db::field_value(n, "data_dok").date();
    int y = 0, m = 0, d = 0;
    split_date(when, y, m, d);
    // Appends one row and fills the named fields. The flush and the unlocking at the end let the
    // program, as another process, see the row and lock it.
    auto add_row = [](const char* alias, std::vector<std::pair<const char*, Value>> fields) {
        db::WorkArea& w = *db::areas().find(alias);
        ASSERT_TRUE(w.append_blank());
        for (const auto& [f, v] : fields) w.put(w.field_index(f), v);
        w.table().flush(true);
        w.table().unlock_all();
    };
    add_row("VAT", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(ref)},
                    {"rodz_ewid", Value("FV")},
                    {"data_obow", Value(when)},
                    {"netto1", Value(100.0)},
                    {"vat1", Value(23.0)}});
    add_row("VAT_WAL", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref)},
                        {"waluta", Value("EUR")},
                        {"netto", Value(25.0)}});
    // Closes the month of the document: the register entry above has the document's own date, so
    // it falls in this year and month, and status 2 marks them as closed.
    add_row("SUMY_VAT", {{"przeds", Value("0001")},
                         {"rok", Value(y)},
                         {"miesiac", Value(m)},
                         {"status", Value(2)}});
    // The tables are open shared, so the record is locked before it is changed and unlocked only
    // after the flush.
    ASSERT_TRUE(n.table().lock_record(n.recno()));
    db::put_field(n, "do_vat", Value(1));
    n.table().flush(true);
    n.table().unlock_all();
    // The program is about to work on the same tables, so none stays open here.
    db::areas().close_all();
    // Looks the area up at each call, because the tables are closed and opened again between the
    // counts. It walks by record number and skips deleted rows, so it does not depend on the index
    // that is checked separately.
    auto live = [&](const char* alias) {
        db::WorkArea& w = *db::areas().find(alias);
        int k = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && db::field_text(w, "odnosnik") == ref) ++k;
        }
        return k;
    };

    std::string out = brel({config, "remove-vat", "0001", "1", "Fa", number}, &st);
    EXPECT_NE(st, 0);
    EXPECT_NE(out.find("jest zamknięty"), std::string::npos) << out;
    ASSERT_TRUE(db::_open_set("NAGLOWEK | VAT | VAT_WAL | SUMY_VAT", "SSSS"));
    // The refusal has to come before the first removal: both the entry and its currency row are
    // still live.
    EXPECT_EQ(live("VAT"), 1);
    EXPECT_EQ(live("VAT_WAL"), 1);
    db::WorkArea& sums = *db::areas().find("SUMY_VAT");
    // The row of the closed month was added last, so it is at the bottom; status 1 opens the month
    // for the second try.
    sums.go_bottom();
    ASSERT_TRUE(sums.table().lock_record(sums.recno()));
    db::put_field(sums, "status", Value(1));
    sums.table().flush(true);
    sums.table().unlock_all();
    db::areas().close_all();

    out = brel({config, "remove-vat", "0001", "1", "Fa", number}, &st);
    EXPECT_EQ(st, 0) << out;
    ASSERT_TRUE(db::_open_set("NAGLOWEK | VAT | VAT_WAL", "SSS"));
    EXPECT_EQ(live("VAT"), 0);
    EXPECT_EQ(live("VAT_WAL"), 0);
    // Removed rows are only marked as deleted and may still have their keys in the index. With
    // this setting the seek passes over them, so it fails only when no live entry is left.
    const bool was = db::set_deleted(true);
    db::WorkArea& vat = *db::areas().find("VAT");
    ASSERT_TRUE(vat.set_order(1));
    EXPECT_FALSE(vat.seek(Value("00011" + ref)));
    db::set_deleted(was);
    db::WorkArea& h = *db::areas().find("NAGLOWEK");
    h.go_top();
    EXPECT_EQ(db::field_num(h, "do_vat"), 0);
    db::areas().close_all();

    // The same command once more: the entry is gone, so now the refusal is about the register and
    // no longer about the month.
    out = brel({config, "remove-vat", "0001", "1", "Fa", number}, &st);
    EXPECT_NE(st, 0);
    EXPECT_NE(out.find("nie jest w rejestrze VAT"), std::string::npos) << out;
}

// A branch added through the register gets the default print forms of every document family,
// sales and warehouse, as a branch of a new data folder does; its sales kinds name theirs. A
// template already in the enterprise's folder (changed by an operator) is kept.
TEST_F(Admin, ANewBranchGetsTheDefaultFormsOfEveryDocumentFamily) {
    int st = -1;
    brel({config}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-enterprise", "AB__", "Firma AB"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-branch", "AB__", "1", "Centrala"}, &st);
    ASSERT_EQ(st, 0);
    const std::string folder = config + "/PAB__";
    // The first branch has already brought the templates into the folder, so this replaces an
    // existing one before the second branch is added. The stream is a temporary object and closes
    // at the end of the statement, before the program runs.
    std::ofstream(folder + "/KOREKTA.txt") << "zmieniony\r\n";
    brel({config, "add-branch", "AB__", "2", "Filia"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-kinds", "AB__", "2"}, &st);
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(set_enterprise_and_branch("AB  ", "2"));
    ASSERT_TRUE(db::_open_set("POZ_FAKT | POZ_FA1 | DOKUMENT", "SSS")) << db::last_table_error();
    std::map<std::string, std::vector<std::string>> wanted, forms, continued;
    // The expected rows are listed for each branch in the order of demo_forms, so the comparison
    // covers the order in which the forms were appended, not only their presence.
    for (const DemoForm& f : demo_forms())
        for (const char* br : {"1", "2"}) wanted[br].push_back(f.code + "|" + f.plik);
    // Reads a table by record number into lists by branch. The chosen fields of a row are trimmed
    // and joined with "|", so code F with template FAKTURA would read "F|FAKTURA". It also checks
    // that each row belongs to the enterprise.
    const auto rows = [](const char* alias, const std::vector<const char*>& fields) {
        std::map<std::string, std::vector<std::string>> out;
        db::WorkArea& w = *db::areas().find(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            EXPECT_EQ(db::field_text(w, "przeds"), "AB  ");
            std::string row;
            for (const char* f : fields) {
                if (!row.empty()) row += '|';
                row += alltrim(db::field_text(w, f));
            }
            out[db::field_text(w, "zaklad")].push_back(row);
        }
        return out;
    };
    EXPECT_EQ(rows("POZ_FAKT", {"rodz_fa", "plik"}), wanted);
    const auto refs = rows("POZ_FA1", {"odnosnik"});
    const auto fakt_refs = rows("POZ_FAKT", {"odnosnik"});
    // Both tables must carry the same references in the same order for each branch, which ties
    // each form in POZ_FAKT to its row in POZ_FA1.
    EXPECT_EQ(refs, fakt_refs);
    EXPECT_EQ(refs.at("2").size(), demo_forms().size());
    // Each template the forms name is in the folder, the enterprise as the seller.
    for (const DemoForm& f : demo_forms()) {
        std::ifstream in(folder + "/" + f.plik + ".txt");
        ASSERT_TRUE(in) << f.plik;
        std::stringstream text;
        text << in.rdbuf();
        if (f.plik == "KOREKTA") {
            // The text written above is still there, so adding the second branch did not write
            // over the template.
            EXPECT_EQ(text.str(), "zmieniony\r\n");
        } else if (f.szablon.find(kDemoSeller) != std::string::npos) {
            // Expected only for templates whose source names the demo seller: there the name of
            // the new enterprise takes its place.
            EXPECT_NE(text.str().find("Firma AB"), std::string::npos) << f.plik;
        }
    }
    db::WorkArea& d = *db::areas().find("DOKUMENT");
    ASSERT_TRUE(d.set_order(1));
    for (auto [kind, code] : {std::pair{"Fa ", "F"}, {"Fk ", "K"}, {"Ru ", "R"}, {"Wz ", "W"}}) {
        // The key is the enterprise, the branch and the three-character kind, so the invoice of
        // the second branch is "AB  2Fa ".
        ASSERT_TRUE(d.seek(Value(std::string("AB  2") + kind))) << kind;
        EXPECT_EQ(alltrim(db::field_text(d, "rodz_fa")), code) << kind;
    }
}

// Names typed in a UTF-8 terminal are kept in the data code page; a letter it lacks is refused
// and nothing is added.
TEST_F(Admin, NamesAreConvertedFromTheTerminalsEncoding) {
    int st = -1;
    brel({config}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-enterprise", "0001", "Firma Żółw"}, &st);
    ASSERT_EQ(st, 0);
    brel({config, "add-branch", "0001", "2", "Oddział Łódź"}, &st);
    ASSERT_EQ(st, 0);
    std::string list = brel({config, "list"}, &st);
    EXPECT_NE(list.find("Firma Żółw"), std::string::npos) << list;
    EXPECT_NE(list.find("2  Oddział Łódź"), std::string::npos) << list;
    bool found = false;
    for (const Branch& b : read_branches("0001"))
        if (b.code == "2") {
            found = true;
            // The literal is in two pieces because a hexadecimal escape takes in all the
            // hexadecimal digits that follow it; a "d" directly after \xa2 would be read as part
            // of the number.
            EXPECT_EQ(b.name,
                      "Oddzia\x88 \x9d\xa2"
                      "d\xab");  // code page 852
            // The short name in capitals, its Polish letters too: "ODDZIAŁ ŁÓ".
            EXPECT_EQ(b.skrot, "ODDZIA\x9d \x9d\xe0");
        }
    EXPECT_TRUE(found);
    for (const Enterprise& e : read_enterprises()) {
        if (e.code == "0001") {
            EXPECT_EQ(e.skrot, "FIRMA \xbd\xe0\x9dW");  // "FIRMA ŻÓŁW"
        }
    }

    // Each case has the arguments of a command and the piece of the name its refusal must quote.
    // The last one is not a foreign letter but a byte that opens a two-byte UTF-8 character and is
    // followed by a blank, so it is not valid UTF-8.
    struct Refused {
        std::vector<std::string> args;
        std::string shown;
    } refused[] = {
        {{"add-branch", "0001", "3", "Filia €uro"}, "€"},
        {{"add-warehouse", "0001", "2", "4", "Skład ☃"}, "☃"},
        {{"add-enterprise", "0002", "Bad \xC5 byte"}, "\xC5"},
    };
    for (const Refused& r : refused) {
        std::vector<std::string> args{config};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::string out = brel(args, &st);
        EXPECT_NE(st, 0) << r.shown;
        EXPECT_NE(out.find("\"" + r.shown + "\" cannot be kept"), std::string::npos) << out;
    }
    // Read after all three refusals: neither the branch nor the enterprise of a refused command
    // has been added.
    EXPECT_EQ(read_branches("0001").size(), 1u);  // only "Oddział Łódź"
    EXPECT_EQ(read_enterprises().size(), 1u);
}

// One limit for passwords: what the log-in window cannot take is refused when the operator is
// made, so no operator exists who could never log in; the longest accepted one logs in.
TEST_F(Admin, PasswordsTheLogInWindowCannotTakeAreRefused) {
    int st = -1;
    brel({config}, &st);
    ASSERT_EQ(st, 0);
    // The limit is the constant of the library and not a number written here, so the test follows
    // it when it changes. One character more is the first refused case.
    const std::string longest(kPasswordMaxLength, 'h');
    struct Case {
        std::string password;
        bool refused;
    } cases[] = {
        {longest + "h", true},
        {"haslo ", true},
        {"has\tlo", true},
        {longest, false},
    };
    // Goes up for refused cases as well, so the four get 11 to 14. The accepted password stands
    // last on purpose: after the loop numer is 14, the operator who logs in at the end, and a case
    // added after it would break that.
    int numer = 10;
    for (const Case& c : cases) {
        NewOperator op;
        op.numer = ++numer;
        op.nazwisko = "Kasjer";
        op.uprawn = 1;
        op.password = c.password;
        if (c.refused) {
            try {
                add_operator(op);
                // Reached only when add_operator returns; it records the failure and throws
                // nothing the handler below would take for the expected refusal.
                ADD_FAILURE() << c.password << ": made";
            } catch (const RuntimeError& e) {
                // The text of the exception is still in the backtick notation, so the word is
                // looked for in that form.
                EXPECT_NE(std::string(e.what()).find("hasl`o"), std::string::npos) << e.what();
            }
        } else {
            add_operator(op);
        }
    }
    std::optional<std::vector<Operator>> ops = read_operators();
    ASSERT_TRUE(ops.has_value());
    EXPECT_EQ(ops->size(), 2u);  // the administrator and the one accepted
    FakeConsole console;
    console.answer_secret(longest);
    suite_test::EnvVar o("ZEL_OPERATOR", std::to_string(numer).c_str());
    EXPECT_TRUE(choose_operator());
}

// A command on a data folder that does not exist says which folder it looked for.
TEST_F(Admin, MissingDataFolderIsAnError) {
    const std::string missing = dir.path() + "/NOWHERE";
    for (std::vector<std::string> args :
         {std::vector<std::string>{missing, "list"},
          std::vector<std::string>{missing, "add-branch", "0001", "2", "Filia"}}) {
        // Starts at 0, the opposite of what is expected, so the 1 has to come from the run.
        int st = 0;
        std::string out = brel(args, &st);
        EXPECT_EQ(st, 1) << out;
        EXPECT_NE(out.find("data folder " + missing), std::string::npos) << out;
        EXPECT_NE(out.find("does not exist"), std::string::npos) << out;
        // A mistyped path must not leave a new folder behind, whether the command reads or adds.
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

TEST_F(Admin, EnterpriseFolderNeverLeavesTheConfigurationFolder) {
    create_config_folder();
    std::string folder = config_folder_native();
    append_to_table(folder, "PRZEDS", [](db::WorkArea& w) {
        // Codes with the folder stored for each. One that climbs with ".." or starts at the root
        // is replaced by P and the code, as an empty one is; a relative path such as DANE\F3 is
        // kept below the configuration folder.
        const char* rows[][2] = {
            {"0001", "..\\..\\etc"}, {"0002", "/etc"}, {"0003", "DANE\\F3"}, {"0004", ""}};
        for (auto& r : rows) {
            append(w);
            put(w, "przeds", Value(r[0]));
            put(w, "katalog", Value(r[1]));
        }
    });
    // The folders are remembered once they have been looked up, so the rows just added are sure to
    // count only after this call.
    forget_enterprise_folders();
    EXPECT_EQ(przeds_path("0001"), config + "\\P0001\\");
    EXPECT_EQ(przeds_path("0002"), config + "\\P0002\\");
    EXPECT_EQ(przeds_path("0003"), config + "\\DANE\\F3\\");
    EXPECT_EQ(przeds_path("0004"), config + "\\P0004\\");
    // No row was added for this code; its folder comes from the code alone, with each blank
    // written as an underscore.
    EXPECT_EQ(przeds_path("  12"), config + "\\P__12\\");
    EXPECT_FALSE(valid_enterprise_code("../x"));
    EXPECT_FALSE(valid_enterprise_code("    "));
    // A short code is padded on the right to four characters; one that is too long gives an empty
    // text instead of being cut.
    EXPECT_EQ(normalise_enterprise_code("7"), "7   ");
    EXPECT_EQ(normalise_enterprise_code("12345"), "");
}

}  // namespace

// The device dictionaries a new folder starts with, as an outside reader sees them: the label
// field catalogue numbered 0, 1, 2 ... in index order without gaps, its ten additional-data
// slots at 69 to 78, and the three collector kinds.
TEST_F(Demo, LabelFieldsAndCollectorKindsComeWithTheFolder) {
    const std::string folder = enterprise_folder("0001");
    // The checks are made by the script itself: a failed assert ends Python with an error status
    // and prints the offending rows. At least 79 rows are required because slots 69 to 78 are all
    // present only when the numbering from 0 reaches 78.
    const char* script =
        "import sys\n"
        "sys.path.insert(0, '/usr/lib/python3/dist-packages')\n"
        "import dbf\n"
        "t = dbf.Table(sys.argv[1], codepage='cp852'); t.open(dbf.READ_ONLY)\n"
        "rows = sorted((int(r.parametr), r.nazwa.strip(), r.pole.strip()) for r in t)\n"
        "assert [n for n, _, _ in rows] == list(range(len(rows))), rows\n"
        "assert len(rows) <= 100 and len(rows) >= 79, len(rows)\n"
        "for n, nazwa, pole in rows:\n"
        "    assert (pole == 'brak') == (69 <= n <= 78), (n, pole)\n"
        "    assert nazwa, n\n"
        "assert rows[68][1].startswith('-'), rows[68]\n"
        "k = dbf.Table(sys.argv[2], codepage='cp852'); k.open(dbf.READ_ONLY)\n"
        "kinds = sorted((r.kodslo, len(r.programy.strip().split('|'))) for r in k)\n"
        "assert kinds == [(' 10  1', 8), (' 10  2', 4), (' 10  3', 4)], kinds\n"
        "print('ok')\n";
    int status = -1;
    std::string out = suite_test::run(
        {"/usr/bin/python3", "-c", script, folder + "/ETIPOLA.dbf", folder + "/KOLE_SLO.dbf"},
        &status, dir_->path());
    // Only the status counts here; the output, with the message of the failed assert, is shown
    // when it is not 0.
    EXPECT_EQ(status, 0) << out;
}
