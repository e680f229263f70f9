// A serial task run on the demo data folder with its documents: a monthly task due today issues
// one invoice, a copy of its last document with the kind's next number, takes it as its last
// document and moves to the term a month later, all in the run's log; a task without a term
// is logged as not run and nothing is issued.
#include <filesystem>
#include <string>
#include <vector>

#include "documents/serial/cycle.h"
#include "documents/serial/run_task.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "sales/driver.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

void build_demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    db::areas().close_all();
    mv::reset_all();
}

class SerialTaskRun : public header_test::HeaderTest {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-serialtask-demo", build_demo_with_documents),
            "zel-serialtask");
        dir = folder->path();
        zel_test::fresh_run();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        mv::declare_public("pikconfig") = Value("TK_RW");
        mv::declare_public("pik_data") = Value(platform::today());
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        mv::declare_public("_wer_fifo") = Value("36.08b");
        ASSERT_TRUE(db::_open_set(platform::suite::startup_open_set_list(), ""));
        for (const char* t :
             {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG", "FAKT_SER"}) {
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        }
        ASSERT_TRUE(documents::przep_dok());
        for (const char* w : {"baz_bledy", "tym_ser"}) {
            const platform::suite::TableSchema* s = platform::suite::find_schema(w);
            ASSERT_NE(s, nullptr) << w;
            platform::suite::create_table(dir, *s);
            db::areas().open(platform::suite::table_file(dir, w), w, {.exclusive = true}, 0, false);
        }
        scope = std::make_unique<mv::PrivateScope>();
        scope->declare("blad_ok", Value(0));
        scope->declare("blad_byl_kom", Value(false));
    }
    // The last demo invoice "Fa ": its reference.
    std::string model() {
        db::WorkArea& n = area("naglowek");
        std::string odn;
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (!n.table().deleted() && db::field_text(n, "dokument") == "Fa ")
                odn = db::field_text(n, "odnosnik");
        }
        return odn;
    }
    // A task of the model with the cycle, due on term; FAKT_SER stands on it.
    void task(const std::string& odn, const std::string& okres, platform::Date term,
              const char* zazn = " ") {
        db::WorkArea& f = area("fakt_ser");
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(f, "zaklad", Value("1"));
        db::put_field(f, "zadanie", Value("Abonament miesieczny"));
        db::put_field(f, "odn_baz", Value(odn));
        db::put_field(f, "odn_biez", Value(odn));
        db::put_field(f, "okres", Value(okres));
        db::put_field(f, "d_pocz", Value(platform::make_date(2024, 1, 1)));
        db::put_field(f, "d_konc", Value(platform::make_date(2030, 12, 31)));
        db::put_field(f, "d_plan", Value(term));
        db::put_field(f, "d_term", Value(term));
        db::put_field(f, "zazn", Value(zazn));
        f.table().flush_record();
        db::_db_unlock(1);
    }
    std::vector<std::string> run_log() {
        std::vector<std::string> out;
        db::WorkArea& l = area("baz_bledy");
        for (uint32_t r = 1; r <= l.table().record_count(); ++r) {
            l.go_to(r);
            out.push_back(platform::rtrim(db::field_text(l, "dokument")) + " | " +
                          platform::rtrim(db::field_text(l, "opis")));
        }
        return out;
    }
    size_t live_headers() {
        db::WorkArea& n = area("naglowek");
        size_t k = 0;
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            k += !n.table().deleted();
        }
        return k;
    }
};

TEST_F(SerialTaskRun, AMonthlyTaskIssuesOneInvoiceAndMovesToItsNextTerm) {
    const std::string odn = model();
    ASSERT_FALSE(odn.empty());
    const platform::Date term = platform::make_date(2024, 5, 15);
    task(odn, "M  115WN", term);
    const size_t headers = live_headers();
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    const double counter = db::field_num(d, "nr_dow_os");

    double marked = 0;
    EXPECT_TRUE(documents::jedno_zadanie(2, marked, false));
    EXPECT_EQ(live_headers(), headers + 1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    EXPECT_EQ(db::field_num(d, "nr_dow_os"), counter + 1);
    db::WorkArea& f = area("fakt_ser");
    const std::string biez = db::field_text(f, "odn_biez");
    EXPECT_NE(biez, odn);
    EXPECT_EQ(platform::dtoc(db::field_value(f, "d_plan").date()), "15.06.2024");
    EXPECT_EQ(platform::dtoc(db::field_value(f, "d_term").date()), "15.06.2024");
    EXPECT_EQ(db::field_text(f, "zazn"), " ");
    // Not printed in the run: the task is marked as waiting for its print.
    EXPECT_EQ(marked, 1);
    const std::vector<std::string> log = run_log();
    ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "Abonament miesieczny | Ok");
    // The new document's kind, number and date.
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + biez)));
    EXPECT_EQ(log[1], "Utworzony nowy dokument | Fa  " +
                          platform::alltrim(db::field_text(n, "nr_dowodu")) + " " +
                          platform::dtoc(db::field_value(n, "data_dok").date()));
    EXPECT_EQ(documents::daj_dok_ser(biez).substr(0, 4), "Fa  ");
}

TEST_F(SerialTaskRun, ATaskWithoutATermIsLoggedAndIssuesNothing) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::make_date(2024, 5, 15), "2");
    const size_t headers = live_headers();
    double marked = 0;
    EXPECT_FALSE(documents::jedno_zadanie(2, marked, false));
    EXPECT_EQ(live_headers(), headers);
    EXPECT_EQ(db::field_text(area("fakt_ser"), "odn_biez"), odn);
    EXPECT_EQ(run_log(), (std::vector<std::string>{
                             "Abonament miesieczny | Nie wykonane",
                             "Zapis stanu wykonania | Niepopawny zapis stanu wykonania"}));
}

// The next term of a task after the end of its period: the task is marked "2", its dates stay.
TEST_F(SerialTaskRun, ATaskPastItsEndIsMarkedWithoutATerm) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::make_date(2030, 12, 15));
    EXPECT_FALSE(documents::next_termin(true, true, false));
    db::WorkArea& f = area("fakt_ser");
    EXPECT_EQ(db::field_text(f, "zazn"), "2");
    EXPECT_EQ(platform::dtoc(db::field_value(f, "d_term").date()), "15.12.2030");
}

}  // namespace

namespace {

// A run of the due tasks takes a task once for its term: run again (as a second station that
// listed it too would), the task is no longer due and nothing more is issued.
TEST_F(SerialTaskRun, ATermIsRunOnceEvenWhenTheTaskIsTakenAgain) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    task(odn, "M  1" + platform::str(d, 2) + "WN", platform::today());
    const size_t headers = live_headers();
    const uint32_t rec = area("fakt_ser").recno();
    double marked = 0;
    EXPECT_TRUE(documents::jedno_zadanie(2, marked, false, true));
    EXPECT_EQ(live_headers(), headers + 1);
    const size_t entries = run_log().size();
    area("fakt_ser").go_to(rec);
    EXPECT_FALSE(documents::jedno_zadanie(2, marked, false, true));
    EXPECT_EQ(live_headers(), headers + 1);
    EXPECT_EQ(run_log().size(), entries);
    EXPECT_GT(db::field_value(area("fakt_ser"), "d_term").date(), platform::today());
}

}  // namespace
