// The run of a document that a serial task issues without screens, through the run's own entry
// on the demo data folder: the header table stands on the task's model document, the header is
// completed from it and numbered by the kind, the lines are copied and the document is saved
// through the journal. The enterprise's additional document data come into the run from its
// "faktury" settings file.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/services/services.h"
#include "tests/sales/header/header_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "warehouse/warehouse.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

// The demo data folder with its documents, written through the save.
void build_demo_with_documents(const std::string& d) {
    header_test::build_demo_folder(d);
    const std::vector<std::string> failed = sales::write_demo_documents();
    if (!failed.empty()) throw std::runtime_error("demo documents: " + failed.front());
    db::areas().close_all();
    mv::reset_all();
}

class Driver3aSerialRun : public header_test::HeaderTest {
  protected:
    // The program's state on the demo folder as the header forms' tests set it, without the
    // work table: the run makes its own.
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-driver3a-demo", build_demo_with_documents),
            "zel-driver3a");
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
        for (const char* t : {"NAGLOWEK", "POZYCJE", "DOKUMENT", "KONTRAHE", "STAN_MAG"}) {
            if (!db::areas().find(t)) {
                ASSERT_TRUE(db::_open_set(t, "")) << t;
            }
        }
        ASSERT_TRUE(documents::przep_dok());
        scope = std::make_unique<mv::PrivateScope>();
    }
    void TearDown() override {
        sales::set_save_point_hook({});
        HeaderTest::TearDown();
    }
    // The last saved invoice of the kind "Fa " (a demo document); NAGLOWEK stands on it.
    uint32_t model() {
        db::WorkArea& n = area("naglowek");
        uint32_t found = 0;
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (!n.table().deleted() && db::field_text(n, "dokument") == "Fa ") found = r;
        }
        n.go_to(found);
        db::areas().select_area(n.number());
        return found;
    }
    // FAKTURA(1, NIL, NIL, NIL, 2, @cOdnSer, lWydrSer) as the serial task runner calls it.
    bool serial_run(Value& cOdnSer) {
        platform::expr::Args a;
        a.push(Value(1));
        for (int i = 1; i < 4; ++i) a.push(Value());
        a.push(Value(2));
        a.push_ref(cOdnSer);
        a.push(Value(false));
        return sales::faktura(a);
    }
    // A serial run of the model document at rec that must fail: false, no header added, and
    // the entries of the run's error log.
    std::vector<std::string> failed_run_log(uint32_t rec, bool check_given_back = true) {
        const size_t headers = area("naglowek").table().record_count();
        const platform::suite::TableSchema* schema = platform::suite::find_schema("baz_bledy");
        if (!schema) {
            ADD_FAILURE() << "no schema of baz_bledy";
            return {};
        }
        platform::suite::create_table(dir, *schema);
        db::areas().open(platform::suite::table_file(dir, "baz_bledy"), "baz_bledy",
                         {.exclusive = true}, 0, false);
        mv::PrivateScope task;
        task.declare("blad_ok", Value(0));
        task.declare("blad_byl_kom", Value(false));
        area("naglowek").go_to(rec);
        db::areas().select_area(area("naglowek").number());
        Value odn("");
        EXPECT_FALSE(serial_run(odn));
        EXPECT_EQ(area("naglowek").table().record_count(), headers);
        if (check_given_back) expect_given_back(rec);
        std::vector<std::string> log;
        db::WorkArea& l = area("baz_bledy");
        for (uint32_t r = 1; r <= l.table().record_count(); ++r) {
            l.go_to(r);
            log.push_back(platform::rtrim(db::field_text(l, "opis")));
        }
        return log;
    }
    // Nothing a run took is held after it: the work table is closed, and another station
    // takes the semaphore of the model document and the lock of the whole header table.
    void expect_given_back(uint32_t rec) {
        EXPECT_EQ(db::areas().find("tymczas"), nullptr);
        const std::string path = area("naglowek").table().path();
        const pid_t pid = fork();
        if (pid == 0) {
            // The descriptions this process inherited go; the parent's locks stay with it.
            db::areas().close_all();
            db::set_lock_policy({std::chrono::milliseconds(100), std::chrono::milliseconds(5), {}});
            try {
                const int a = db::areas().open(path, "other", {}, 0, true);
                db::WorkArea& n = *db::areas().area(a);
                n.go_to(rec);
                _exit(db::semaf_t() && db::_file_lock() ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the header table or the model's semaphore is still held";
    }
    std::vector<std::string> items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn ||
                platform::val(db::field_text(p, "nr_poz")) == 0)
                continue;
            out.push_back(platform::alltrim(db::field_text(p, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(p, "ilosc"), 10, 2)));
        }
        return out;
    }
};

TEST_F(Driver3aSerialRun, ATaskIssuesACopyOfItsModelWithTheKindsNextNumber) {
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    db::WorkArea& n = area("naglowek");
    const std::string model_odn = db::field_text(n, "odnosnik");
    const std::string kontrahent = db::field_text(n, "kontrahent");
    const double model_gross = db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
    const std::vector<std::string> model_items = items(model_odn);
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    const double counter = db::field_num(d, "nr_dow_os");
    const size_t headers = n.table().record_count();

    mv::PrivateScope task;
    task.declare("blad_ok", Value(0));
    n.go_to(rec);
    Value odn("");
    EXPECT_TRUE(serial_run(odn));
    EXPECT_EQ(mv::num("blad_ok"), 0);
    ASSERT_EQ(n.table().record_count(), headers + 1);
    ASSERT_FALSE(platform::alltrim(odn.as_str()).empty());
    EXPECT_NE(odn.as_str(), model_odn);
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011" + odn.as_str())));
    EXPECT_EQ(db::field_text(n, "dokument"), "Fa ");
    EXPECT_EQ(db::field_text(n, "kontrahent"), kontrahent);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku"), model_gross);
    EXPECT_EQ(items(odn.as_str()), model_items);
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    EXPECT_EQ(db::field_num(d, "nr_dow_os"), counter + 1);
    // The model document is left as it was.
    n.go_to(rec);
    EXPECT_EQ(db::field_text(n, "odnosnik"), model_odn);
    EXPECT_EQ(items(model_odn), model_items);
}

// A kind missing from the branch's copy of the kinds: one entry in the run's log and no
// document; the task stays due.
TEST_F(Driver3aSerialRun, AKindMissingFromTheBranchsKindsIsLoggedAndNothingIsSaved) {
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    db::WorkArea& b = area("baza_dok");
    b.set_order(1);
    ASSERT_TRUE(b.seek(Value("00011Fa ")));
    db::put_field(b, "dokument", Value("Fx "));
    b.table().flush_record();
    const std::vector<std::string> log = failed_run_log(rec);
    EXPECT_NE(std::find(log.begin(), log.end(), "Brak dokumentu \"Fa \" w bazie BAZA_DOK"),
              log.end());
}

// The additional document data defined for the enterprise are in the run as its own variables:
// the definitions and one empty value per field, gone when the run ends.
TEST_F(Driver3aSerialRun, TheEnterprisesAdditionalDataDefinitionsComeIntoTheRun) {
    mv::declare_public("fx_ilosc") = Value(2);
    mv::declare_public("fx_t1") = Value(1);
    mv::declare_public("fx_s1") = Value(10);
    mv::declare_public("fx_t2") = Value(2);
    mv::declare_public("fx_s2") = Value(30);
    const std::string path = platform::fs::map_path(platform::suite::przeds_path("0001") +
                                                    platform::fmemorxpf("faktury.mem"));
    ASSERT_TRUE(platform::save_memvars(path, "fx_*"));
    mv::release_publics("fx_*");

    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    std::vector<std::string> seen;
    sales::set_save_point_hook([&seen](std::string_view p) {
        if (p == "checks") {
            for (const char* v : {"fx_ilosc", "fx_t1", "fx_s2", "w_fx1", "w_fx2", "w_fx3"}) {
                const Value* x = mv::find(v);
                seen.push_back(std::string(v) + "=" +
                               (!x            ? "-"
                                : x->is_nil() ? "NIL"
                                              : std::to_string(static_cast<int>(x->as_num()))));
            }
        }
        return true;
    });
    mv::PrivateScope task;
    task.declare("blad_ok", Value(0));
    Value odn("");
    EXPECT_TRUE(serial_run(odn));
    EXPECT_EQ(seen, (std::vector<std::string>{"fx_ilosc=2", "fx_t1=1", "fx_s2=30", "w_fx1=NIL",
                                              "w_fx2=NIL", "w_fx3=-"}));
    EXPECT_EQ(mv::find("fx_ilosc"), nullptr);
    EXPECT_EQ(mv::find("w_fx1"), nullptr);
}

}  // namespace

namespace {

// The end of a document in an ordinary run: with the marker file "opakow.tak" in the working
// folder the inter-warehouse move is offered (default yes) and runs the warehouse editor's move;
// without it nothing is asked; then the next-document question.
TEST_F(Driver3aSerialRun, TheInterWarehouseMoveIsOfferedOnlyWithItsMarkerFile) {
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker);
        if (marker)
            std::ofstream(dir + "/opakow.tak") << "";
        else
            std::filesystem::remove(dir + "/opakow.tak");
        std::vector<std::string> moves;
        platform::Seam<void(const std::string&, const std::string&)>::StandIn obroty(
            warehouse::obroty,
            [&moves](const std::string& op, const std::string&) { moves.push_back(op); });
        std::string shown;
        // The header form abandoned at once (Esc, then yes to the cancel question).
        keys().key(platform::term::K_ESC).key('T');
        if (marker)
            keys()
                .action([&shown] { shown += platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        keys().action([&shown] { shown += platform::term::screen_text(); }).key('N');
        platform::expr::Args a;
        a.push(Value(1));
        Value opis("");
        for (int i = 1; i < 9; ++i) a.push(Value());
        a.push_ref(opis);
        EXPECT_FALSE(sales::faktura(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(moves, marker ? std::vector<std::string>{"8"} : std::vector<std::string>{});
        EXPECT_EQ(shown.find("przesunięcia międzymagazynowego") != std::string::npos, marker);
        EXPECT_NE(shown.find("Czy wprowadzanie nowego dokumentu ?"), std::string::npos);
    }
}

}  // namespace

namespace {

// A one-stop-shop document whose country has no VAT rates: the run ends before the lines with
// the failure in the run's log, nothing is saved and the home rates stay in force.
TEST_F(Driver3aSerialRun, AOneStopShopCountryWithoutRatesEndsTheRunWithItsLogEntry) {
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    set_kind("Fa ", {{"rodz_ewid", Value("OS")}});
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001" + db::field_text(area("naglowek"), "kontrahent"))));
    {
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "nip", Value("DE123456789"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    const int rates = platform::suite::lstawek();
    const std::vector<std::string> log = failed_run_log(rec);
    const std::string entry = platform::text::_p("Nieudana pro`ba inicjacji stawek OSS");
    EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end())
        << (log.empty() ? std::string() : log.back());
    EXPECT_EQ(platform::suite::lstawek(), rates);
    EXPECT_EQ(platform::alltrim(platform::suite::osskraj()), "");
}

// A run that an exception ends in the middle of the save gives back what it took as well.
TEST_F(Driver3aSerialRun, ARunEndedByAnExceptionGivesBackWhatItTook) {
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    sales::set_save_point_hook([](std::string_view point) -> bool {
        if (point == "checks") throw std::runtime_error("stopped at the checks");
        return true;
    });
    mv::PrivateScope task;
    task.declare("blad_ok", Value(0));
    area("naglowek").go_to(rec);
    db::areas().select_area(area("naglowek").number());
    Value odn("");
    EXPECT_THROW(serial_run(odn), std::runtime_error);
    sales::set_save_point_hook({});
    expect_given_back(rec);
}

}  // namespace

namespace {

// The model document held by another station's semaphore: the run gives up at once, as an
// unattended run must (no operator to wait for), logs it, and gives back what it took; once
// that station is done the model's semaphore and the header table are free.
TEST_F(Driver3aSerialRun, AModelHeldByAnotherStationIsLoggedAndGivesBackWhatTheRunTook) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    zel_test::StationHoldingRecord other(area("naglowek").table().path(), rec);
    ASSERT_TRUE(other.held());
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> log = failed_run_log(rec, false);
    // Bounded by the lock policy's retry, not by a wait for the other station.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    const std::string entry = platform::text::_p("Bl`a`d blokady semaforowej bazy NAGLOWEK");
    EXPECT_NE(std::find(log.begin(), log.end(), entry), log.end())
        << (log.empty() ? std::string() : log.back());
    EXPECT_EQ(db::areas().find("tymczas"), nullptr);
    other.release();
    expect_given_back(rec);
}

}  // namespace

namespace {

// A table the run opens that cannot be opened (its file is gone): the run ends with its entry
// in the log, and whatever it took before is given back.
TEST_F(Driver3aSerialRun, ATableThatDoesNotOpenEndsTheRunWithItsEntryAndGivesBackWhatItTook) {
    const uint32_t rec = model();
    ASSERT_NE(rec, 0u);
    const struct {
        const char* table;
        const char* entry;
    } rows[] = {{"ZAMIEN", "Nieotwarte bazy"},
                {"CENNIK", "Nieotwarta baza CENNIK"},
                {"CEN_TOW", "Nieotwarta baza CEN_TOW"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table);
        db::_close_set(row.table);
        const std::string file = platform::suite::table_file(db::przeds_path(), row.table);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        std::filesystem::rename(file, file + ".away");
        const std::vector<std::string> log = failed_run_log(rec);
        std::filesystem::rename(file + ".away", file);
        EXPECT_NE(std::find(log.begin(), log.end(), row.entry), log.end())
            << (log.empty() ? std::string() : log.back());
        area("naglowek").go_to(rec);
        // The next row's run gets a log of its own.
        db::_close_only("baz_bledy");
        for (const auto& f : std::filesystem::directory_iterator(dir))
            if (f.path().stem() == "baz_bledy") std::filesystem::remove(f.path());
    }
}

}  // namespace

namespace {

// FAKTURA(mode) of an ordinary run, as the document register calls it.
bool ordinary_run(double mode) {
    platform::expr::Args a;
    a.push(Value(mode));
    Value opis("");
    for (int i = 1; i < 9; ++i) a.push(Value());
    a.push_ref(opis);
    return sales::faktura(a);
}

class Driver3aRunState : public Driver3aSerialRun {
  protected:
    // The keys of an abandoned header form (Esc, yes to the cancel question), with a look at
    // the state when the form first waits, and the answer no to the next-document question.
    void abandon_header(const std::function<void()>& on_header, bool next_question) {
        keys().action(on_header).key(platform::term::K_ESC).key('T');
        if (next_question) keys().key('N');
    }
};

// Every run starts without the header-discount flags an earlier run left (they are the
// module's, kept between runs) and every document with empty gross rate sums and no number or
// text part loaded in the numbering template.
TEST_F(Driver3aRunState, ADocumentStartsWithoutWhatAnEarlierRunLeft) {
    sales::przel_bon(Value(true));
    sales::bon_nie_pr(Value(true));
    platform::suite::getsetptu_set(Value("ALL"), 3, 55);
    platform::suite::_szabl_tekst("QQ");
    bool przel = true, nie_pr = true;
    std::optional<double> brutto;
    std::string tekst = "?";
    abandon_header(
        [&] {
            przel = sales::przel_bon();
            nie_pr = sales::bon_nie_pr();
            brutto = platform::suite::getsetptu_get(Value("ALL"), 3);
            tekst = platform::alltrim(platform::suite::szabl_txt(
                "*/&&", platform::suite::szabl_read("*/&&", platform::Date())));
        },
        true);
    EXPECT_FALSE(ordinary_run(1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(przel);
    EXPECT_FALSE(nie_pr);
    EXPECT_EQ(brutto.value_or(-1), 0);
    EXPECT_EQ(tekst, "");
}

// A document issued from the warehouse side: the caller's czy_magazyn true (the warehouse
// editor's returns) or a mode above 100 makes it so; a run without either starts it false.
TEST_F(Driver3aRunState, TheWarehouseSideComesFromTheCallerOrTheMode) {
    const struct {
        double mode;
        int caller;  // -1: not declared, else the logical value declared
        bool expected;
    } rows[] = {{11, 1, true}, {11, -1, false}, {11, 0, false}, {111, -1, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " " << row.caller);
        ASSERT_NE(model(), 0u);
        mv::PrivateScope caller;
        if (row.caller >= 0) caller.declare("czy_magazyn", Value(row.caller == 1));
        bool magazyn = !row.expected;
        abandon_header([&] { magazyn = mv::log("czy_magazyn"); }, false);
        EXPECT_FALSE(ordinary_run(row.mode));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(magazyn, row.expected);
        if (row.caller >= 0) {
            EXPECT_EQ(mv::log("czy_magazyn"), row.caller == 1);
        }
    }
}

// The kind of a receipt's secondary document chosen in the run reaches the caller that holds
// the variable (the receipt issue makes the secondary document from it after the run); a
// caller without it gets none left behind.
TEST_F(Driver3aRunState, TheSecondaryKindOfAReceiptReachesTheCallerThatHoldsIt) {
    for (const bool caller_has_it : {true, false}) {
        SCOPED_TRACE(caller_has_it);
        ASSERT_NE(model(), 0u);
        mv::PrivateScope caller;
        if (caller_has_it) caller.declare("_wtorny_pr", Value(""));
        std::string in_run = "?";
        abandon_header(
            [&] {
                in_run = mv::text("_wtorny_pr");
                mv::assign("_wtorny_pr", Value("Fa "));
            },
            false);
        platform::expr::Args a;
        Value codnosnik(""), kontr("");
        a.push(Value(2.0));
        a.push_ref(codnosnik);
        a.push(Value());
        a.push_ref(kontr);
        EXPECT_FALSE(sales::faktura(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(in_run, mv::text("sp_podp_ru"));
        if (caller_has_it) {
            EXPECT_EQ(mv::text("_wtorny_pr"), "Fa ");
        } else
            EXPECT_EQ(mv::find("_wtorny_pr"), nullptr);
    }
}

// The packaging work table the run made is closed (and its files erased) when the run ends.
TEST_F(Driver3aRunState, ThePackagingTableOfTheRunGoesWithIt) {
    bool open_in_run = false;
    abandon_header([&] { open_in_run = db::areas().find("tymopak") != nullptr; }, true);
    EXPECT_FALSE(ordinary_run(1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(open_in_run);
    EXPECT_EQ(db::areas().find("tymopak"), nullptr);
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
        EXPECT_NE(platform::lower_ascii(f.path().stem().string()),
                  platform::lower_ascii(platform::fs::nazwa_procesu() + "d"))
            << f.path();
}

}  // namespace

namespace {

// A cash-register run (as the register's sales reading calls it, its lines already in the work
// table) leaves NAGLOWEK selected on its first order; another run leaves the work area and the
// order it found.
TEST_F(Driver3aRunState, ACashRegisterRunLeavesTheHeaderTableOnItsFirstOrder) {
    for (const bool kasa : {true, false}) {
        SCOPED_TRACE(kasa);
        db::WorkArea& k = area("kontrahe");
        area("naglowek").set_order(3);
        k.set_order(2);
        db::areas().select_area(k.number());
        if (kasa) {
            ASSERT_TRUE(sales::przep_tymczas());
        }
        db::areas().select_area(k.number());
        abandon_header([] {}, !kasa);
        platform::expr::Args a;
        a.push(Value(kasa ? 2 : 1));
        a.push(Value());
        a.push(Value(kasa));
        for (int i = 4; i <= 13; ++i) a.push(Value());
        a.push(Value(""));
        EXPECT_FALSE(sales::faktura(a));
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea* now = db::areas().area(db::areas().current_area());
        ASSERT_NE(now, nullptr);
        if (kasa) {
            EXPECT_EQ(now, &area("naglowek"));
            EXPECT_EQ(now->order_number(), 1);
        } else {
            EXPECT_EQ(now, &k);
            EXPECT_EQ(now->order_number(), 2);
        }
    }
}

}  // namespace

namespace {

// A workstation without a scale has its scale port switched off for the run.
TEST_F(Driver3aRunState, WithoutAScaleTheScalePortIsOff) {
    set("sp_axiscom", Value(2));
    double port = -1;
    abandon_header([&] { port = mv::num("sp_axiscom"); }, true);
    EXPECT_FALSE(ordinary_run(1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(port, 0);
}

}  // namespace

namespace {

// The mode code as the callers pass it, and what the run makes of it by the time the header
// form opens: the kind of document, the sign of its quantities and its stock movement.
TEST_F(Driver3aRunState, TheModeCodeDecodesIntoTheDocumentsKindAndFlags) {
    const struct {
        double passed;
        bool next_question;
        double faktura;
        double ujemna;
        const char* typ;
        bool no_stany, oferta, zamowienie, zalicz, fakt;
        const char* dokument;  // "" when not checked
    } rows[] = {
        {1, true, 1, 1, "rozchod", false, false, false, false, true, ""},
        {11, false, 11, -1, "ujemny_rozchod", false, false, false, false, true, ""},
        {111, false, 11, -1, "ujemny_rozchod", false, false, false, false, true, ""},
        {202, true, 1, 1, "rozchod", true, true, false, false, true, "Of "},
        {203, false, 1, 1, "rozchod", true, false, true, false, true, ""},
        {301, true, 1, 1, "rozchod", false, false, false, true, true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.passed);
        ASSERT_NE(model(), 0u);
        double faktura = 0, ujemna = 0;
        std::string typ, dokument;
        bool no_stany = !row.no_stany, oferta = !row.oferta, zamowienie = !row.zamowienie,
             zalicz = !row.zalicz, fakt = !row.fakt;
        abandon_header(
            [&] {
                faktura = mv::num("_faktura");
                ujemna = mv::num("ujemna_sprz");
                typ = mv::text("_typ");
                dokument = mv::text("_dokument");
                no_stany = mv::log("no_stany");
                oferta = mv::log("czy_oferta");
                zamowienie = mv::log("czy_zamowienie");
                zalicz = mv::log("f_zalicz");
                fakt = mv::log("czy_fakt");
            },
            row.next_question);
        EXPECT_FALSE(ordinary_run(row.passed));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(faktura, row.faktura);
        EXPECT_EQ(ujemna, row.ujemna);
        EXPECT_EQ(typ, row.typ);
        EXPECT_EQ(no_stany, row.no_stany);
        EXPECT_EQ(oferta, row.oferta);
        EXPECT_EQ(zamowienie, row.zamowienie);
        EXPECT_EQ(zalicz, row.zalicz);
        EXPECT_EQ(fakt, row.fakt);
        if (*row.dokument) {
            EXPECT_EQ(dokument, row.dokument);
        }
    }
}

// The answer yes to the next-document question starts a fresh document: a sale moves stock
// again whatever the pass before left, and an offer stays an offer that moves none.
TEST_F(Driver3aRunState, TheNextDocumentOfARunStartsAfresh) {
    const struct {
        double passed;
        bool no_stany;
        const char* dokument;  // "" when not checked
    } rows[] = {{1, false, ""}, {202, true, "Of "}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.passed);
        bool no_stany = !row.no_stany;
        std::string dokument;
        // The first document's pass leaves the document not moving stock, as a header form
        // does for an invoice whose goods are delivered later.
        keys()
            .action([] { mv::assign("no_stany", Value(true)); })
            .key(platform::term::K_ESC)
            .key('T')
            .key('T');
        abandon_header(
            [&] {
                no_stany = mv::log("no_stany");
                dokument = mv::text("_dokument");
            },
            true);
        EXPECT_FALSE(ordinary_run(row.passed));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(no_stany, row.no_stany);
        if (*row.dokument) {
            EXPECT_EQ(dokument, row.dokument);
        }
    }
}

}  // namespace

namespace {

// A new advance invoice continuing a chain chosen in its header takes the tax marks of the
// chain's previous invoice: its split payment, GTU marks, exemption reason and e-invoice mark.
TEST_F(Driver3aRunState, AnAdvanceInvoiceContinuingAChainTakesItsTaxMarks) {
    using platform::term::K_ENTER;
    using platform::term::K_HOME;
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    std::string kontrahent;
    for (k.go_top(); !k.eof(); k.skip())
        if (platform::alltrim(db::field_text(k, "skrot")) == "SERWIS34")
            kontrahent = db::field_text(k, "kontrahent");
    ASSERT_FALSE(kontrahent.empty());
    // The chain's only document so far, of that customer, today.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(platform::str(901, 6))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("ZAL/1")},
                     {"data_dok", Value(platform::today())},
                     {"kontrahent", Value(kontrahent)},
                     {"aktualny", Value(true)},
                     {"odn_poprz", Value(platform::str(-1, 6))},
                     {"czy_nic", Value(false)},
                     {"wartosc", Value(100)},
                     {"kw_podatku", Value(23)},
                     {"split_pay", Value(true)},
                     {"oz_tow_gtu", Value("GTU_12")},
                     {"prz_zwol", Value("A43")},
                     {"znacz_ksef", Value("ZK1")}});
    area("naglowek").set_order(3);
    db::areas().select_area(area("naglowek").number());
    bool podz_plat = false;
    std::string gtu, zwol, ksef;
    double rek_num = 0;
    auto look = [&] {
        podz_plat = mv::log("_podz_plat");
        gtu = mv::text("_oz_tow_GTU");
        zwol = mv::text("_prz_zwol");
        ksef = mv::text("_znacz_ksef");
        rek_num = mv::num("rek_num");
    };
    // The customer from the picker, the kind, the date; not a new chain: the kind, the
    // document's day, its date and the chain's document; then the rest of the header.
    for (int key : {int('N'), K_ENTER, K_ENTER, K_ENTER, K_ENTER, int('N'), K_ENTER, K_HOME,
                    K_ENTER, K_ENTER, K_ENTER})
        keys().key(key);
    for (int i = 0; i < 12; ++i) keys().action(look).key(K_ENTER);
    try {
        ordinary_run(301);
    } catch (const platform::term::ScriptEnded&) {
        // The item editor waits for the keys of the lines: the run ends there.
    }
    EXPECT_NE(rek_num, 0);
    EXPECT_TRUE(podz_plat);
    EXPECT_EQ(gtu, "GTU_12");
    EXPECT_EQ(platform::alltrim(zwol), "A43");
    EXPECT_EQ(ksef, "ZK1");
}

}  // namespace
