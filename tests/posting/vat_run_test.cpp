// The statement's posting run to the VAT register, document by document, on a folder made
// through the program's own saves: each document stands in the register once with its own
// per-rate sums and is marked; a second run offers nothing; a run after a posting whose mark was
// lost (a run killed between the entry and the mark) still leaves one entry per document. And
// the marks routine on its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "posting/posting.h"
#include "posting/runs/runs.h"
#include "tests/stock/reports/report_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"
#include "tests/support/table_checks.h"

namespace {

using namespace report_testing;

class VatRun : public StockReports {
  protected:
    void SetUp() override {
        StockReports::SetUp();
        set("_wrk_vat", Value(true));
        set("p_vat", Value(true));
        set("p_query", Value(0));
        mark_kind("Fa ", {{"rodz_ewid", "FV"}, {"nr_ewid", "1  "}, {"vat", "0"}});
        ASSERT_TRUE(db::_open_set("SUMY_VAT | VAT | VAT_WAL", "SSS"));
    }
    void TearDown() override {
        db::_close_set("SUMY_VAT");
        StockReports::TearDown();
    }
    // March's two invoices with their VAT postings taken away (neither marked nor in the
    // register): what a run kill test starts from.
    std::map<std::string, uint32_t> unposted_march() {
        march();
        const auto fa = invoices();
        EXPECT_EQ(fa.size(), 2u);
        for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
        delete_all("vat");
        return fa;
    }
    // The run's loss of power at each change, recovered by the next start and the run once more
    // (the states kept in part at every `step`-th point; 0: as the sweeps sample them).
    zel_test::PowerLossResult lose_power_in_the_run(
        std::function<bool(const zel_test::PowerLossLoop::Loss&)> pick, const std::string& unmended,
        int step = 0) {
        const auto reopen = [this] { reopen_run_tables(); };
        db::areas().close_all();
        zel_test::PowerLossLoop loop;
        loop.folder = dir;
        loop.resumed = true;
        loop.open = reopen;
        loop.work = [&] {
            run();
            return true;
        };
        loop.recover = [&] {
            zel_test::recover_before_tables();
            reopen();
            (void)platform::suite::left_run();
            run();
        };
        loop.state = [] { return zel_test::tables_state({"naglowek", "vat", "sumy_vat"}); };
        loop.pick = std::move(pick);
        loop.unmended = unmended;
        if (step > 0) loop.step = step;
        return zel_test::lose_power_at_every_change(loop);
    }
    // A station's tables as the run has them open.
    void reopen_run_tables() {
        open_run_tables();
        ASSERT_TRUE(db::_open_set("SUMY_VAT | VAT | VAT_WAL", "SSS"));
    }
    std::map<std::string, uint32_t> invoices() {
        std::map<std::string, uint32_t> out;
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (!h.table().deleted() && db::field_text(h, "dokument") == "Fa ")
                out[db::field_text(h, "odnosnik")] = r;
        }
        return out;
    }
    // Every record of a table deleted under its file lock, as another station would see it.
    void delete_all(const char* alias) {
        by_hand();
        db::WorkArea& t = area(alias);
        db::AreaGuard g(t.number());
        ASSERT_TRUE(db::_file_lock());
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            t.delete_record();
        }
        t.table().flush();
        db::_db_unlock(0);
    }
    void put(uint32_t rec, const char* field, Value v) {
        by_hand();
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        ASSERT_TRUE(h.table().lock_record(rec));
        db::put_field(h, field, v);
        h.table().flush();
        h.table().unlock_record(rec);
    }
    // A field of any table's record written under its lock, as another station would.
    void put_in(const char* alias, uint32_t rec, const char* field, Value v) {
        by_hand();
        db::WorkArea& t = area(alias);
        t.go_to(rec);
        ASSERT_TRUE(t.table().lock_record(rec));
        db::put_field(t, field, v);
        t.table().flush();
        t.table().unlock_record(rec);
    }
    // The main items (not the lot shares) of a document: their records.
    // The reference of the header at rec; NAGLOWEK is left standing on it.
    std::string reference_of(uint32_t rec) {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        return db::field_text(h, "odnosnik");
    }
    std::vector<uint32_t> main_items(const std::string& odn) {
        std::vector<uint32_t> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn &&
                db::field_text(p, "nr_poz") != "    0")
                out.push_back(r);
        }
        return out;
    }
    double mark(uint32_t rec) {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        return db::field_num(h, "do_vat");
    }
    // Live register entries per reference, with the net and VAT summed over the rates.
    struct Entry {
        int count = 0;
        double net = 0, vat = 0;
    };
    std::map<std::string, Entry> register_entries() {
        std::map<std::string, Entry> out;
        db::WorkArea& v = area("vat");
        for (uint32_t r = 1; r <= v.table().record_count(); ++r) {
            v.go_to(r);
            if (v.table().deleted()) continue;
            Entry& e = out[db::field_text(v, "odnosnik")];
            ++e.count;
            for (int n = 1; n <= 10; ++n) {
                e.net += db::field_num(v, "netto" + std::to_string(n));
                e.vat += db::field_num(v, "vat" + std::to_string(n));
            }
        }
        return out;
    }
    // The run of March's invoices one by one, as the statement starts it. The run is the
    // program's work: the ledger watch starts again here when a hand change ended it.
    void run(const char* tekst_3 = "Wszystkie - pojedynczo", const std::string& odn = "",
             int nZnacz = 1, const char* keys = "", bool typed_ahead = false) {
        ledger_work();
        mv::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"tekst_1", Value("M")},
                            {"okres", Value("202403")},
                            {"_data_dok", Value(make_date(2024, 3, 1))},
                            {"_data_od", Value(make_date(2024, 3, 1))},
                            {"_data_do", Value(make_date(2024, 3, 31))},
                            {"_dokument", Value(kind_)},
                            {"tekst_3", Value(tekst_3)},
                            {"tekst_4", Value("Wszyscy")},
                            {"_kontrahent", Value("     0")},
                            {"_odnosnik", Value(odn)},
                            {"_waluta", Value("")},
                            {"jest_waluta", Value(false)}})
            scope.declare(n, v);
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011" + (table_kind_.empty() ? kind_ : table_kind_))));
        db::areas().select_area(area("naglowek").number());
        // the run's windows, the end one; or after the keys the test has put already
        const std::string end = end_key_ ? "\r" : "";
        if (typed_ahead)
            platform::term::_keyboard(end);
        else
            platform::term::keyboard(std::string(keys) + end);
        if (questions_)
            posting::pytania_przesylu(true, ksdatasp_, dokivat_);
        else
            posting::przesyl_do(nZnacz, false, true, ksdatasp_, dokivat_);
    }
    // The first of March's invoices (the last one with `later`) made a sale of 100.00 + 23.00
    // EUR, under a rate record of 1 March (buying 4.1, selling 4.2, average 4.0), not yet in the
    // VAT register; its reference and record ("" when the month has no invoice).
    std::pair<std::string, uint32_t> sale_in_euro(bool later = false) {
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"fiskalny", "0"}});
        if (!db::_test_open("WALUTY")) {
            EXPECT_TRUE(db::_open_set("WALUTY", "S"));
        }
        add("waluty", {{"id_kurs", Value("000077")},
                       {"waluta", Value("EUR")},
                       {"data", Value(make_date(2024, 3, 1))},
                       {"kurs_wal_z", Value(4.1)},
                       {"kurs_wal_s", Value(4.2)},
                       {"kurs_sred", Value(4.0)}});
        const auto fa = invoices();
        if (fa.empty()) return {};
        const auto [odn, rec] = later ? *fa.rbegin() : *fa.begin();
        for (auto [f, v] : {std::pair<const char*, Value>{"waluta", Value("EUR")},
                            {"wal_wart", Value(100.0)},
                            {"wal_vat", Value(23.0)},
                            {"do_vat", Value(0)}})
            put(rec, f, v);
        const auto items = main_items(odn);
        for (uint32_t r : items) {
            const bool first = r == items.front();
            put_in("pozycje", r, "wwartosc_p", Value(first ? 100.0 : 0.0));
            put_in("pozycje", r, "wkw_podatk", Value(first ? 23.0 : 0.0));
        }
        return {odn, rec};
    }
    // March's two invoices, one in euro (as sale_in_euro makes it) and one in złoty, the euro
    // one first in the run (the invoice of 10 March) or second (that of 25 March); each received
    // on its own date, so that the income-tax rate is the record of 1 March.
    struct Mixed {
        std::string euro, zl;
        uint32_t euro_rec = 0, zl_rec = 0;
    };
    Mixed mixed_currencies(bool euro_first) {
        Mixed m;
        const auto [odn, rec] = sale_in_euro(!euro_first);
        m.euro = odn;
        m.euro_rec = rec;
        db::WorkArea& h = area("naglowek");
        for (auto [o, r] : invoices()) {
            if (o == odn) continue;
            m.zl = o;
            m.zl_rec = r;
            put(r, "waluta", Value("PLN"));
            put(r, "wal_wart", Value(0.0));
            put(r, "wal_vat", Value(0.0));
        }
        for (uint32_t r : {m.euro_rec, m.zl_rec}) {
            h.go_to(r);
            put(r, "data_wpl", db::field_value(h, "data_dok"));
        }
        // In złoty at its own selling rate of 4.2: what the run must not take for the euro one.
        put(m.euro_rec, "wartosc", Value(420.0));
        put(m.euro_rec, "kw_podatku", Value(96.6));
        return m;
    }
    // The złoty invoice's own net and VAT.
    std::pair<double, double> zl_amounts(const Mixed& m) {
        db::WorkArea& h = area("naglowek");
        h.go_to(m.zl_rec);
        return {db::field_num(h, "wartosc"), db::field_num(h, "kw_podatku")};
    }
    // A check made with the euro invoice first in the run and then second, each on a folder of
    // its own.
    void in_both_orders(const std::function<void(bool)>& check) {
        for (bool euro_first : {true, false}) {
            SCOPED_TRACE(euro_first ? "euro first" : "zloty first");
            if (!euro_first) {
                TearDown();
                SetUp();
            }
            check(euro_first);
        }
    }
    std::string kind_ = "Fa ";  // the statement's kind
    bool ksdatasp_ = false;     // the statement dated by the receipt dates
    int dokivat_ = 0;           // the statement's choice of deliveries for the VAT register
    bool questions_ = false;    // the statement's posting questions instead of one run
    bool end_key_ = true;       // the end window's key typed ahead
    std::string table_kind_;    // the kind the kind table stands on, when not the statement's
};

TEST_F(VatRun, EachDocumentStandsOnceWithItsSumsAndIsMarked) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    // Whatever the saves posted is taken away: the run starts from unposted documents.
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    delete_all("vat");
    run();
    auto entries = register_entries();
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        EXPECT_EQ(mark(rec), 1) << odn;
        h.go_to(rec);
        ASSERT_EQ(entries[odn].count, 1) << odn;
        EXPECT_NEAR(entries[odn].net, db::field_num(h, "wartosc"), 0.005) << odn;
        EXPECT_NEAR(entries[odn].vat, db::field_num(h, "kw_podatku"), 0.005) << odn;
    }
    // A second run finds nothing to post.
    run();
    EXPECT_EQ(register_entries().size(), entries.size());
    // A mark lost after its entry was written: the document is posted again, still once.
    put(fa.begin()->second, "do_vat", Value(0));
    run("Wybo`r numeru dokumentu", fa.begin()->first);
    entries = register_entries();
    EXPECT_EQ(entries[fa.begin()->first].count, 1);
    EXPECT_EQ(mark(fa.begin()->second), 1);
}

// The run killed at every point of its postings, then the next start's recovery and the run
// once more: after the kill no document stands twice in the register and a mark always has its
// entry; after the second run every document stands there once, marked.
TEST_F(VatRun, KilledAnywhereARunAgainPostsEachDocumentOnce) {
    const auto fa = unposted_march();
    if (HasFatalFailure()) return;
    const auto reopen = [this] { reopen_run_tables(); };
    int killed_with_entries = 0, told_up_to = 0;
    zel_test::KillRounds rounds(
        [](int n) { platform::suite::set_posting_fault(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 300;
    loop.child = [&](int n) {
        reopen();
        rounds.arm(n);
        run();
        return true;
    };
    loop.check = [&](const zel_test::KillRun& r) {
        db::areas().close_all();
        platform::suite::recover_postings(db::przeds_path());
        reopen();
        auto entries = register_entries();
        for (auto [odn, rec] : fa) {
            EXPECT_LE(entries[odn].count, 1) << odn << " at point " << r.point;
            if (mark(rec) == 1) {
                EXPECT_EQ(entries[odn].count, 1) << odn << " at point " << r.point;
            }
            if (entries[odn].count == 1) ++killed_with_entries;
        }
        zel_test::expect_open_tables_agree();
        // The next start finds the killed run's note (the station's own): its kind, module and
        // period, and the last document it posted, which stands marked. Without a note nothing
        // was posted, or the run got to its end.
        const std::optional<platform::suite::LeftRun> left = platform::suite::left_run();
        if (left) {
            EXPECT_TRUE(r.killed);
            EXPECT_EQ(left->kind, "posting");
            EXPECT_EQ(left->opis, "Fa  -> rejestr VAT, okres: 03.2024");
            // The document named is the last one marked (the run takes them in the order they
            // were written): never the one before it, nor none while one stands marked.
            std::string last_marked;
            {
                std::vector<uint32_t> recs;
                for (auto [odn, rec] : fa) recs.push_back(rec);
                std::sort(recs.begin(), recs.end());
                db::WorkArea& h = area("naglowek");
                for (uint32_t rec : recs)
                    if (mark(rec) == 1) {
                        h.go_to(rec);
                        last_marked = "Fa  " + platform::alltrim(db::field_text(h, "nr_dowodu"));
                    }
            }
            EXPECT_EQ(left->last, last_marked) << "at point " << r.point;
            if (!left->last.empty()) {
                bool marked = false;
                db::WorkArea& h = area("naglowek");
                for (auto [odn, rec] : fa) {
                    h.go_to(rec);
                    if ("Fa  " + platform::alltrim(db::field_text(h, "nr_dowodu")) == left->last)
                        marked = mark(rec) == 1;
                }
                EXPECT_TRUE(marked) << left->last << " at point " << r.point;
                ++told_up_to;
            }
        } else {
            auto now = register_entries();
            const bool none = now.empty();
            bool all = true;
            for (auto [odn, rec] : fa) all = all && now[odn].count == 1 && mark(rec) == 1;
            EXPECT_TRUE(none || all) << "at point " << r.point;
        }
        EXPECT_FALSE(platform::suite::left_run().has_value());  // told once
        run();
        entries = register_entries();
        for (auto [odn, rec] : fa) {
            EXPECT_EQ(entries[odn].count, 1) << odn << " at point " << r.point;
            EXPECT_EQ(mark(rec), 1) << odn << " at point " << r.point;
        }
    };
    const auto [killed, changes] = rounds.run(loop, 600);
    EXPECT_GT(killed, 4);
    EXPECT_GT(changes, 10);
    EXPECT_GT(killed_with_entries, 1);
    EXPECT_GT(told_up_to, 0);
}

// The run cut short by a loss of power at each change it makes to a file: after the next start's
// recovery and the run once more every document stands in the register once, marked, no blank
// entry is left, every tag agrees with its table and the ledger's rules hold.
TEST_F(VatRun, KilledByAPowerLossAtEveryChangeARunAgainPostsEachDocumentOnce) {
    unposted_march();
    if (HasFatalFailure()) return;
    const zel_test::PowerLossResult r = lose_power_in_the_run({}, "");
    EXPECT_GT(r.changes, 10);
    zel_test::expect_no_power_loss_faults(r);
}

// One loss of power while a document's entry is being forced, after its posting's undo file
// holds the entry's image after the posting: half of the register's unforced writes reach the
// disk (the entry appended blank, its amounts not yet written). The next start's undo takes the
// blank entry away, though it is not the image the posting noted, and the run again posts the
// document into a new one: no blank entry is left in the register.
TEST_F(VatRun, APowerLossKeepingHalfAnEntryLeavesNoBlankEntry) {
    unposted_march();
    if (HasFatalFailure()) return;
    // The first document's entry: the register's forcing under way (its index's comes after).
    bool picked = false;
    const zel_test::PowerLossResult r = lose_power_in_the_run(
        [&picked](const zel_test::PowerLossLoop::Loss& l) {
            if (picked || l.state != "half kept" || l.next != "P0001/VAT.dbf" ||
                l.under_way != std::vector<std::string>{"P0001/VAT.dbf"})
                return false;
            return picked = true;
        },
        "", 1);
    EXPECT_EQ(r.points, 1);
    zel_test::expect_no_power_loss_faults(r);
    EXPECT_TRUE(r.faults.empty());
}

// A loss of power after a document's entries reached the disk and before its mark did: the run
// again finds the entries by the document's reference and rewrites them in their own positions
// (1 and 2 in March, the next free ones), never after themselves.
TEST_F(VatRun, APowerLossBeforeTheMarkLeavesTheEntriesInTheirPositionsWhenPostedAgain) {
    unposted_march();
    if (HasFatalFailure()) return;
    const zel_test::PowerLossResult r = lose_power_in_the_run(
        [](const zel_test::PowerLossLoop::Loss& l) { return l.state == "nothing unforced"; }, "");
    EXPECT_GT(r.points, 10);
    zel_test::expect_no_power_loss_faults(r);
}

// A run this station's dead process left is told at the next start, the message waiting for a
// key: the run, the module and period, the last document posted; told once. Another station's
// note is its own to tell, and stays.
TEST_F(VatRun, ARunLeftByThisStationsDeadProcessIsToldOnce) {
    auto leave_run = [](const char* station, const char* last) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ZEL_STATION", station, 1);
            platform::suite::begin_run("posting", "Fa  -> rejestr VAT, okres: 03.2024");
            if (*last) platform::suite::run_done(last);
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    };
    const char* own = std::getenv("ZEL_STATION");
    const std::string kept = own ? own : "";
    setenv("ZEL_STATION", "3", 1);
    leave_run("3", "Fa  FV 2/2024");
    leave_run("4", "");
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string told;
    terminal.action([&] { told = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    platform::suite::tell_left_run();
    EXPECT_EQ(terminal.pending(), 0u);
    EXPECT_NE(told.find("Fa  -> rejestr VAT, okres: 03.2024"), std::string::npos) << told;
    EXPECT_NE(told.find("dokumenty do: Fa  FV 2/2024"), std::string::npos) << told;
    platform::suite::tell_left_run();  // told once: no message, no key taken
    setenv("ZEL_STATION", "4", 1);
    const auto other = platform::suite::left_run();
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->last.empty());
    if (kept.empty())
        unsetenv("ZEL_STATION");
    else
        setenv("ZEL_STATION", kept.c_str(), 1);
}

// The marks routine: a list of 13 characters marks two documents (the 13th is ignored), a
// reference without a header is passed over, number 4 writes nothing, NAGLOWEK ends in order 1.
TEST_F(VatRun, MarksFollowTheReferenceList) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    db::areas().select_area(h.number());
    double bad = 0;
    posting::zapisz_lp(Value(), bad, "999999", Value(1));
    posting::zapisz_lp(Value(), bad, fa.begin()->first + std::next(fa.begin())->first, Value(4));
    for (auto [odn, rec] : fa) EXPECT_EQ(mark(rec), 0);
    posting::zapisz_lp(Value(), bad, fa.begin()->first + std::next(fa.begin())->first + "9",
                       Value(1));
    for (auto [odn, rec] : fa) EXPECT_EQ(mark(rec), 1);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(h.order_number(), 1);
}

// The collective run: day by day each date's invoices enter the register under a collective
// header of their own, whole-period all of them under one; the entry carries the number the
// operator gave (F2 suggests the date) and the sums of its invoices; the invoices are marked,
// the collective headers are marked and not current, and a second run offers nothing.
TEST_F(VatRun, ACollectiveRunEntersEachUnitUnderItsOwnHeader) {
    struct Case {
        const char* name;
        std::vector<int> przesyl_keys;  // the kind-of-run question
        size_t units;
    };
    const Case cases[] = {{"day by day", {platform::term::K_ENTER}, 2},
                          {"whole period", {platform::term::K_RIGHT, platform::term::K_ENTER}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {  // a fresh folder for each case
            TearDown();
            SetUp();
        }
        march();
        const auto fa = invoices();
        ASSERT_EQ(fa.size(), 2u);
        double net = 0, vat = 0;
        Date first, last;
        db::WorkArea& h = area("naglowek");
        for (auto [odn, rec] : fa) {
            put(rec, "do_vat", Value(0));
            h.go_to(rec);
            net += db::field_num(h, "wartosc");
            vat += db::field_num(h, "kw_podatku");
            const Date d = db::field_value(h, "data_dok").date();
            if (first.empty() || d.jd < first.jd) first = d;
            if (d.jd > last.jd) last = d;
        }
        const auto before = register_entries();
        const uint32_t headers = h.table().record_count();
        platform::term::clear_keyboard();
        for (int k : c.przesyl_keys) platform::term::push_key(k);
        for (size_t u = 0; u < c.units; ++u)  // F2, then the number and the remarks taken
            for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
                platform::term::push_key(k);
        run("Wszystkie", "", 1, "", true);
        EXPECT_EQ(h.table().record_count(), headers + c.units);
        auto entries = register_entries();
        double got_net = 0, got_vat = 0;
        for (uint32_t r = headers + 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            const std::string odn = db::field_text(h, "odnosnik");
            EXPECT_FALSE(db::field_value(h, "aktualny").as_log());
            EXPECT_EQ(db::field_num(h, "do_vat"), 1);
            // The number suggested is the unit's first date; a whole-period entry is dated by
            // its last invoice.
            const Date d = db::field_value(h, "data_dok").date();
            EXPECT_EQ(platform::alltrim(db::field_text(h, "nr_dowodu")),
                      platform::dtoc(c.units == 1 ? first : d));
            if (c.units == 1) {
                EXPECT_EQ(d.jd, last.jd);
            }
            // The delivery date is the date the unit began with.
            EXPECT_EQ(db::field_value(h, "data_dost").date().jd, c.units == 1 ? first.jd : d.jd);
            ASSERT_EQ(entries[odn].count, 1) << odn;
            EXPECT_EQ(before.count(odn), 0u);
            got_net += entries[odn].net;
            got_vat += entries[odn].vat;
        }
        EXPECT_NEAR(got_net, net, 0.005);
        EXPECT_NEAR(got_vat, vat, 0.005);
        for (auto [odn, rec] : fa) {
            EXPECT_EQ(mark(rec), 1) << odn;
            EXPECT_EQ(entries.count(odn), before.count(odn)) << odn;
        }
        // Nothing is left to post: no collective header is made.
        platform::term::clear_keyboard();
        for (int k : c.przesyl_keys) platform::term::push_key(k);
        run("Wszystkie", "", 1, "", true);
        EXPECT_EQ(h.table().record_count(), headers + c.units);
    }
}

// A whole-period collective entry over a sale at 23 % and a sale at 8 % holds each rate's net
// and VAT in the columns of that rate's position, the VAT worked out on the rate's net sum.
TEST_F(VatRun, ACollectiveEntryHoldsEachRateInItsOwnColumns) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    std::map<std::string, double> net;  // rate symbol -> net of the invoices at that rate
    const char* symbol = "S";
    db::WorkArea& p = area("pozycje");
    for (auto [odn, rec] : fa) {
        put(rec, "do_vat", Value(0));
        for (uint32_t r : main_items(odn)) {
            put_in("pozycje", r, "vat_symbol", Value(symbol));
            p.go_to(r);
            net[symbol] += db::field_num(p, "wartosc_p");
        }
        symbol = "T";
    }
    ASSERT_GT(net["S"], 0);
    ASSERT_GT(net["T"], 0);
    db::WorkArea& h = area("naglowek");
    const uint32_t headers = h.table().record_count();
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER, platform::term::K_F2,
                  platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    run("Wszystkie", "", 1, "", true);
    ASSERT_EQ(h.table().record_count(), headers + 1);
    h.go_to(headers + 1);
    const std::string odn = db::field_text(h, "odnosnik");
    db::WorkArea& v = area("vat");
    int found = 0;
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        ++found;
        for (int pos = 1; pos <= 10; ++pos) {
            const std::string sym = platform::suite::getsymbptu(pos);
            SCOPED_TRACE(sym);
            const double n = net.count(sym) ? net[sym] : 0;
            EXPECT_NEAR(db::field_num(v, "netto" + std::to_string(pos)), n, 0.005);
            EXPECT_NEAR(db::field_num(v, "vat" + std::to_string(pos)),
                        platform::e_round(n * platform::suite::getprocptu(Value(sym)) / 100, 2),
                        0.005);
        }
    }
    EXPECT_EQ(found, 1);
}

// Esc on the number of the first collective entry ends the run before anything is made; giving
// up the kind-of-run question ends it before the number is asked.
TEST_F(VatRun, ACollectiveRunGivenUpMakesNothing) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    const uint32_t headers = h.table().record_count();
    const auto before = register_entries();
    const std::vector<int> cases[] = {{platform::term::K_ENTER, platform::term::K_ESC},
                                      {platform::term::K_ESC}};
    for (const auto& keys : cases) {
        platform::term::clear_keyboard();
        for (int k : keys) platform::term::push_key(k);
        run("Wszystkie", "", 1, "", true);
        EXPECT_EQ(h.table().record_count(), headers);
        EXPECT_EQ(register_entries().size(), before.size());
        for (auto [odn, rec] : fa) EXPECT_EQ(mark(rec), 0) << odn;
    }
}

// A unit that gathers nothing takes only its own collective header away, and a blank reference
// (a collective header that could not be made) withdraws and enters nothing: no other
// document's header is removed or posted under it.
TEST_F(VatRun, CollectiveUnitsDoNotWithdrawEachOtherUnderABlankReference) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    db::WorkArea& h = area("naglowek");
    // The first invoice is a secondary document the operator does not post.
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    put(fa.begin()->second, "wtorny", Value(1));
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day
    for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    platform::term::push_key(platform::term::K_RIGHT);  // "Nie przesyl`ac`"
    platform::term::push_key(platform::term::K_ENTER);
    for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    auto live = [&] {
        std::set<std::string> out;
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (!h.table().deleted()) out.insert(db::field_text(h, "odnosnik"));
        }
        return out;
    };
    const std::set<std::string> before = live();
    run("Wszystkie", "", 1, "", true);
    std::set<std::string> after = live();
    for (auto [odn, rec] : fa) EXPECT_EQ(after.count(odn), 1u) << odn;
    EXPECT_EQ(after.size(), before.size() + 1u) << "the empty unit's header is taken away";
    EXPECT_EQ(mark(fa.begin()->second), 0);
    EXPECT_EQ(mark(std::next(fa.begin())->second), 1);
    // A blank reference names no header.
    mv::PrivateScope scope;
    scope.declare("tekst_3", Value("Wszystkie"));
    db::areas().select_area(h.number());
    posting::wykasuj("");
    double ok = 0, bad = 0;
    posting::VatUnit u;
    u.all_odnosnik = fa.begin()->first;
    EXPECT_FALSE(posting::m_do_vatu(u, ok, bad));
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(live(), after);
    EXPECT_EQ(mark(fa.begin()->second), 0);
}

}  // namespace

namespace {

// Primary and secondary documents under the run's standing choice: a table of the cases that
// need no question, then the question's "Wszystkie" making the second answer stand.
TEST(PostingSecondaryDocuments, TheStandingChoiceDecidesAndTheQuestionCanSetIt) {
    struct Case {
        int wtorny, wyb;
        bool post;
    } cases[] = {{0, 2, true}, {1, 0, true},  {2, 0, true},  {1, 1, true},
                 {2, 2, true}, {1, 2, false}, {2, 1, false}, {3, 1, false}};
    for (const Case& c : cases) {
        int wyb = c.wyb;
        EXPECT_EQ(posting::dok_wtorne(c.wtorny, wyb), c.post) << c.wtorny << "/" << c.wyb;
        EXPECT_EQ(wyb, c.wyb);
    }
    platform::term::install_virtual();
    int wyb = 3;
    platform::term::keyboard("N");  // "Nie przesyl`ac`": skipped, asked again next time
    EXPECT_FALSE(posting::dok_wtorne(1, wyb));
    EXPECT_EQ(wyb, 3);
    platform::term::keyboard("W\r");  // "Wszystkie", then "Pierwotne" as preselected
    EXPECT_TRUE(posting::dok_wtorne(2, wyb));
    EXPECT_EQ(wyb, 2);
    EXPECT_FALSE(posting::dok_wtorne(1, wyb));
}

// The run to finance-accounting, document by document, with the document's own amounts
// ("Dokumentu"): each invoice posted once with its gross as net and VAT rows, and marked; a
// second run offers nothing. With amounts by goods accounts only ("Towaro`w") and no account
// assigned to the goods, the split refuses: nothing is posted and no document is marked.
class FkRun : public VatRun {
  protected:
    void SetUp() override {
        VatRun::SetUp();
        ASSERT_TRUE(db::_open_set("FK_STAT | FK_KONTA | FK_OBR | FK_DOK | MATKONTA", "SSSSS"));
        set("sp_fk_ednr", Value(false));
        set("pik_data", Value(make_date(2024, 3, 31)));
    }
    void TearDown() override {
        db::_close_set("FK_STAT");
        VatRun::TearDown();
    }
    // The 2024 goods account of the goods in warehouse 1 for the operation: the account, its side
    // and the amount code, for the whole amount.
    void goods_account(const char* mat, const char* konto, const char* operacja, const char* strona,
                       double kod) {
        add("matkonta", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rok", Value("2024")},
                         {"klucz", Value(platform::padr(mat, 13) + "  1")},
                         {"konto", Value(konto)},
                         {"operacja", Value(operacja)},
                         {"strona", Value(strona)},
                         {"procent", Value(100.0)},
                         {"kod_kwoty", Value(kod)}});
    }
    struct Posted {
        int rows = 0;
        double amount = 0;
    };
    std::map<std::string, Posted> posted() {
        std::map<std::string, Posted> out;
        db::WorkArea& f = area("fk_dok");
        for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
            f.go_to(r);
            if (f.table().deleted() || db::field_text(f, "rodzaj") != "S") continue;
            Posted& p = out[db::field_text(f, "odnosnik")];
            ++p.rows;
            p.amount += db::field_num(f, "kwota");
        }
        return out;
    }
    double fk_mark(uint32_t rec) {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        return db::field_num(h, "do_fk");
    }
    // March's internal issue of 20 March (the move of the 12th issues under the same kind):
    // its header, reference and its one line, 3 of A at 3.00 as the save wrote it.
    struct Issue {
        uint32_t header = 0, line = 0;
        std::string odn;
        Value day;
    };
    Issue march_issue() {
        Issue is;
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (!h.table().deleted() && db::field_text(h, "dokument") == "Ww " &&
                db::field_value(h, "data_dok").date() == make_date(2024, 3, 20))
                is.header = r;
        }
        if (is.header == 0) return is;
        h.go_to(is.header);
        is.odn = db::field_text(h, "odnosnik");
        const auto items = main_items(is.odn);
        if (items.size() != 1) return is;
        db::WorkArea& p = area("pozycje");
        p.go_to(items.front());
        if (platform::alltrim(db::field_text(p, "material")) == "A" &&
            db::field_num(p, "ilosc") == 3 && db::field_num(p, "cena") == 3)
            is.line = items.front();
        is.day = db::field_value(p, "data_dok");
        return is;
    }
    // A record of the issue numbered 0 under its line: of A (a lot share) or of another goods
    // item (a recipe component), as the suite's programs write them.
    void sub_item(const Issue& is, const char* mat, double cena, double il_analit) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(is.odn)},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value("    1")},
                        {"data_dok", is.day},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"cena", Value(cena)},
                        {"il_analit", Value(il_analit)}});
    }
    // The issue's line rewritten, its records numbered 0 taken away first.
    void rewrite_line(const Issue& is, double ilosc, double cena, double il_analit) {
        by_hand();
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "odnosnik") == is.odn &&
                db::field_text(p, "nr_poz") == "    0") {
                ASSERT_TRUE(p.table().lock_record(r));
                p.delete_record();
                p.table().flush();
                p.table().unlock_record(r);
            }
        }
        put_in("pozycje", is.line, "ilosc", Value(ilosc));
        put_in("pozycje", is.line, "cena", Value(cena));
        put_in("pozycje", is.line, "il_analit", Value(il_analit));
    }
    // The live FK_DOK amounts of a document summed by their key (the row's description or
    // account).
    std::map<std::string, double> fk_amounts(const std::string& odn, const char* by) {
        std::map<std::string, double> rows;
        db::WorkArea& f = area("fk_dok");
        for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
            f.go_to(r);
            if (!f.table().deleted() && db::field_text(f, "odnosnik") == odn)
                rows[platform::alltrim(db::field_text(f, by))] += db::field_num(f, "kwota");
        }
        return rows;
    }
    // The goods card of A in warehouse 1 sells at 5.00 net (its first sale price, the one the
    // documents take): what the lines of A carry as their sale price from their save on.
    void a_sells_at_5() {
        set("sp_cena_sp", Value(1));
        by_hand();
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (s.table().deleted() || platform::alltrim(db::field_text(s, "material")) != "A" ||
                db::field_num(s, "magazyn") != 1 || db::field_text(s, "filt") != "11")
                continue;
            db::AreaGuard g(s.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(s, "cena1", Value(5.0));
            db::put_field(s, "czy_brut", Value(false));
            s.table().flush_record();
            db::_db_unlock(0);
        }
    }
};

TEST_F(FkRun, EachDocumentIsPostedOnceWithItsAmountsAndMarked) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(1));
    run("Wszystkie - pojedynczo", "", 2);
    auto p = posted();
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        EXPECT_EQ(fk_mark(rec), 1) << odn;
        h.go_to(rec);
        EXPECT_EQ(p[odn].rows, 2) << odn;  // the net and the VAT
        EXPECT_NEAR(p[odn].amount, db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"),
                    0.005)
            << odn;
    }
    run("Wszystkie - pojedynczo", "", 2);
    EXPECT_EQ(posted().size(), p.size());
    for (auto [odn, n] : posted()) EXPECT_EQ(n.rows, 2) << odn;
}

// The collective run to finance-accounting: day by day one posting per date, whole-period one for
// the month; each posting's rows hold the gross of its invoices, which are all marked.
// The run to finance-accounting killed at every point of its postings, then before each change
// it makes to a file; the next start's recovery, then the run once more: after the kill a
// document stands there with both its rows or none, and a mark always has its entry; after the
// second run every document stands there once, marked.
TEST_F(FkRun, KilledAnywhereARunAgainPostsEachDocumentOnce) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(1));
    db::areas().close_all();
    auto reopen = [this] {
        open_run_tables();
        ASSERT_TRUE(db::_open_set("SUMY_VAT | VAT | VAT_WAL", "SSS"));
        ASSERT_TRUE(db::_open_set("FK_STAT | FK_KONTA | FK_OBR | FK_DOK | MATKONTA", "SSSSS"));
    };
    int killed_with_entries = 0;
    zel_test::KillRounds rounds(
        [](int n) { platform::suite::set_posting_fault(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 300;
    loop.child = [&](int n) {
        reopen();
        rounds.arm(n);
        run("Wszystkie - pojedynczo", "", 2);
        return true;
    };
    loop.check = [&](const zel_test::KillRun& r) {
        db::areas().close_all();
        platform::suite::recover_postings(db::przeds_path());
        reopen();
        auto p = posted();
        for (auto [odn, rec] : fa) {
            EXPECT_TRUE(p[odn].rows == 0 || p[odn].rows == 2) << odn << " at point " << r.point;
            if (fk_mark(rec) == 1) {
                EXPECT_EQ(p[odn].rows, 2) << odn << " at point " << r.point;
            }
            if (p[odn].rows == 2) ++killed_with_entries;
        }
        zel_test::expect_open_tables_agree();
        run("Wszystkie - pojedynczo", "", 2);
        p = posted();
        for (auto [odn, rec] : fa) {
            EXPECT_EQ(p[odn].rows, 2) << odn << " at point " << r.point;
            EXPECT_EQ(fk_mark(rec), 1) << odn << " at point " << r.point;
        }
    };
    const auto [killed, changes] = rounds.run(loop, 600);
    EXPECT_GT(killed, 4);
    EXPECT_GT(changes, 10);
    EXPECT_GT(killed_with_entries, 1);
}

TEST_F(FkRun, ACollectiveRunPostsEachUnitOnce) {
    const std::pair<std::vector<int>, size_t> cases[] = {
        {{platform::term::K_ENTER}, 2}, {{platform::term::K_RIGHT, platform::term::K_ENTER}, 1}};
    for (const auto& [keys, units] : cases) {
        SCOPED_TRACE(units);
        if (&keys != &cases[0].first) {
            TearDown();
            SetUp();
        }
        march();
        const auto fa = invoices();
        ASSERT_EQ(fa.size(), 2u);
        set("sp_fktowar", Value(1));
        double gross = 0;
        db::WorkArea& h = area("naglowek");
        for (auto [odn, rec] : fa) {
            put(rec, "do_fk", Value(0));
            h.go_to(rec);
            gross += db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        }
        db::WorkArea& f = area("fk_dok");
        const uint32_t rows = f.table().record_count();
        platform::term::clear_keyboard();
        for (int k : keys) platform::term::push_key(k);
        run("Wszystkie", "", 2, "", true);
        double amount = 0;
        int sale_rows = 0;
        for (uint32_t r = rows + 1; r <= f.table().record_count(); ++r) {
            f.go_to(r);
            if (f.table().deleted() || db::field_text(f, "rodzaj") != "S") continue;
            ++sale_rows;
            amount += db::field_num(f, "kwota");
        }
        EXPECT_EQ(sale_rows, static_cast<int>(2 * units));  // the net and the VAT of each
        EXPECT_NEAR(amount, gross, 0.005);
        for (auto [odn, rec] : fa) EXPECT_EQ(fk_mark(rec), 1) << odn;
    }
}

// The amounts of one invoice for finance-accounting: a one-stop-shop kind takes its OSS sums as
// the gross, net and VAT (with the sign reversed for a kind that takes stock back), another kind
// leaves them 0; a packaging item of the invoice gives the packaging value at its gross price,
// negated too for a kind that takes stock back.
TEST_F(FkRun, TheDocumentsAmountsCarryItsOssSumsAndItsPackaging) {
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    // A packaging item of the invoice (goods type "o", item and main-item number 0): 4 crates
    // at 2.50 net.
    {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        ASSERT_FALSE(db::field_value(h, "od_brutta").as_log());
    }
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    0")},
                    {"material", Value("SKRZYNKA")},
                    {"magazyn", Value(1)},
                    {"grupa", Value("o")},
                    {"cena_sp", Value(2.5)},
                    {"il_analit", Value(4)},
                    {"vat_symbol", Value("A")}});
    const double packaging =
        4 * (2.5 + platform::e_round(2.5 * platform::suite::getprocptu(Value("A")) / 100, 2));
    ASSERT_NE(packaging, 0);
    struct Case {
        const char* rodz_ewid;
        const char* magazyn;
        double sign;  // of the OSS sums; 0: none
    } cases[] = {{"FV", "3", 0}, {"OS", "3", 1}, {"OS", "4", -1}};
    db::WorkArea& h = area("naglowek");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rodz_ewid) + "/" + c.magazyn);
        mark_kind("Fa ", {{"rodz_ewid", c.rodz_ewid}, {"magazyn", c.magazyn}});
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011Fa ")));
        mv::PrivateScope scope;
        h.go_to(rec);
        Value ackwoty = Value::array();
        set("sp_fktowar", Value(1));
        ASSERT_TRUE(posting::fk_document_amounts(h, d, "sp", ackwoty));
        h.go_to(rec);
        const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
        EXPECT_NEAR(mv::num("OSS_NETTO"), c.sign * net, 0.005);
        EXPECT_NEAR(mv::num("OSS_VAT"), c.sign * vat, 0.005);
        if (c.sign != 0) {
            // The goods' amounts posted beside the OSS sums go with the same sign: all of the
            // invoice's net is in them.
            EXPECT_NEAR(mv::num("netto_uslugi") + mv::num("netto_pozostale"), c.sign * net, 0.005);
            EXPECT_NEAR(mv::num("vat_uslugi") + mv::num("vat_pozostale"), c.sign * vat, 0.005);
        }
        if (c.sign != 0) {
            EXPECT_NEAR(mv::num("F_NETTO"), c.sign * net, 0.005);
            EXPECT_NEAR(mv::num("F_BRUTTO"), c.sign * (net + vat), 0.005);
        }
        EXPECT_NEAR(mv::num("_wart_opak"), std::string(c.magazyn) == "4" ? -packaging : packaging,
                    0.005);
    }
}

TEST_F(FkRun, AnAccountSplitThatRefusesPostsNothing) {
    march();
    const auto fa = invoices();
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(3));
    run("Wszystkie - pojedynczo", "", 2, "\r\r");  // the split's messages, one per document
    EXPECT_TRUE(posted().empty());
    for (auto [odn, rec] : fa) EXPECT_EQ(fk_mark(rec), 0) << odn;
}

// The run to settlements, document by document: each invoice's receivable recorded once with
// its gross and VAT under its number and customer, and marked; a second run offers nothing. A
// document without a payment date is refused with nothing written and no mark.
class SettleRun : public VatRun {
  protected:
    void SetUp() override {
        VatRun::SetUp();
        set("sp_kontr", Value(1));
    }
    // The month made through the saves, then the settlements table opened for the run (opened
    // before, the saves would ask their own settlement windows). The invoices' kind is a sale
    // of external turnover, as a branch's settled sales kind is: a settlement takes its kind's
    // direction.
    void month() {
        march();
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}});
        if (!db::_test_open("ROZRACH")) {
            ASSERT_TRUE(db::_open_set("ROZRACH", "S"));
        }
    }
    struct Receivable {
        int count = 0;
        double wartosc = 0, vat = 0;
        std::string nr;
        platform::Date plat;  // the payment date
    };
    std::map<std::string, Receivable> receivables() {
        std::map<std::string, Receivable> out;
        db::WorkArea& r = area("rozrach");
        for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
            r.go_to(i);
            if (r.table().deleted()) continue;
            Receivable& e = out[platform::alltrim(db::field_text(r, "nr_dowodu"))];
            ++e.count;
            e.wartosc += db::field_num(r, "wartosc");
            e.vat += db::field_num(r, "kw_pod_doz");
            e.plat = db::field_value(r, "data_plat").date();
        }
        return out;
    }
    void clear_settlements() { delete_all("rozrach"); }
    // The settlements table emptied, then the run over the document of the reference, its
    // settlement window accepted at the terminal.
    void settle_anew(const std::string& odn) {
        clear_settlements();
        auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        terminal.key(platform::term::K_CTRL_W);  // the settlement window
        run("Wybo`r numeru dokumentu", odn, 5);
    }
    // Each live settlement given to the check; how many there are.
    int each_settlement(const std::function<void(db::WorkArea&)>& check) {
        db::WorkArea& r = area("rozrach");
        int rows = 0;
        for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
            r.go_to(i);
            if (r.table().deleted()) continue;
            ++rows;
            check(r);
        }
        return rows;
    }
    bool settled(uint32_t rec) {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        return db::field_value(h, "rozrach").as_log(false);
    }
};

TEST_F(SettleRun, EachInvoiceIsRecordedOnceAndMarked) {
    month();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) {
        put(rec, "rozrach", Value(false));
        put(rec, "data_plat", Value(make_date(2024, 4, 15)));  // a cash sale has none
    }
    clear_settlements();
    // Each invoice's settlement window accepted at the terminal.
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    terminal.key(platform::term::K_CTRL_W).key(platform::term::K_CTRL_W);
    run("Wszystkie - pojedynczo", "", 5);
    const auto r = receivables();
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        EXPECT_TRUE(settled(rec)) << odn;
        h.go_to(rec);
        const std::string nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
        ASSERT_TRUE(r.count(nr)) << nr;
        EXPECT_EQ(r.at(nr).count, 1) << nr;
        EXPECT_NEAR(r.at(nr).wartosc, db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"),
                    0.005)
            << nr;
        EXPECT_NEAR(r.at(nr).vat, db::field_num(h, "kw_podatku"), 0.005) << nr;
        // The document's payment date, not its date of issue in March.
        EXPECT_EQ(r.at(nr).plat.jd, make_date(2024, 4, 15).jd) << nr;
    }
    run("Wszystkie - pojedynczo", "", 5);
    EXPECT_EQ(receivables().size(), r.size());
}

TEST_F(SettleRun, ADocumentWithoutItsPaymentDateIsRefused) {
    month();
    const auto fa = invoices();
    for (auto [odn, rec] : fa) put(rec, "rozrach", Value(false));
    clear_settlements();
    const uint32_t first = fa.begin()->second;
    put(first, "data_plat", Value(platform::Date{}));
    run("Wybo`r numeru dokumentu", fa.begin()->first, 5, "\r");  // the message
    EXPECT_FALSE(settled(first));
    EXPECT_TRUE(receivables().empty());
}

// A sale's correction (a sales kind of stock effect "4") is settled only with the document it
// corrects found (its reference in nr_obcego): without it the correction is refused with its
// message and nothing is settled; naming the month's other invoice, it is settled.
TEST_F(SettleRun, ASalesCorrectionWithoutItsCorrectedDocumentIsRefused) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "not named");
        if (named) {
            TearDown();
            SetUp();
        }
        month();
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "4"}});
        const auto fa = invoices();
        for (auto [odn, rec] : fa) put(rec, "rozrach", Value(false));
        const uint32_t first = fa.begin()->second;
        put(first, "data_plat", Value(make_date(2024, 4, 15)));
        // The corrected document named by its reference: the month's other invoice.
        ASSERT_GE(fa.size(), 2u);
        put(first, "nr_obcego", Value(named ? std::next(fa.begin())->first : ""));
        clear_settlements();
        if (named) {
            auto& terminal =
                static_cast<platform::term::VirtualBackend&>(platform::term::backend());
            terminal.key(platform::term::K_CTRL_W);  // the settlement window
        }
        run("Wybo`r numeru dokumentu", fa.begin()->first, 5, named ? "" : "\r");  // the message
        EXPECT_EQ(settled(first), named);
        EXPECT_EQ(receivables().empty(), !named);
    }
}

// The run to the book of revenue and expenses, document by document: each invoice entered once
// under its own position, its net value as the amount, and the position written into its
// header; a second run offers nothing.
class BookRun : public VatRun {
  protected:
    void SetUp() override {
        VatRun::SetUp();
        for (const char* f : {"_wrk_ksiega", "p_ksiega", "sp_all"}) set(f, Value(true));
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt"}) set(f, Value(false));
        set("sp_zaokr", Value(0.01));
    }
    void month() {
        march();
        for (const char* t : {"KSIEGA", "OPIS"})
            if (!db::_test_open(t)) {
                ASSERT_TRUE(db::_open_set(t, "S"));
            }
    }
    struct Entry {
        int count = 0;
        double amount = 0;
        std::set<double> positions;
    };
    std::map<std::string, Entry> book() {
        std::map<std::string, Entry> out;
        db::WorkArea& k = area("ksiega");
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (k.table().deleted()) continue;
            Entry& e = out[db::field_text(k, "odnosnik")];
            ++e.count;
            e.amount += db::field_num(k, "kwota");
            e.positions.insert(db::field_num(k, "lp"));
        }
        return out;
    }
};

TEST_F(BookRun, EachInvoiceIsEnteredOnceAndTakesItsPosition) {
    month();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "lp", Value(0));
    delete_all("ksiega");
    run("Wszystkie - pojedynczo", "", 4, "\r");  // the description of economic events
    const auto b = book();
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        ASSERT_TRUE(b.count(odn)) << odn;
        EXPECT_EQ(b.at(odn).positions.size(), 1u) << odn;
        EXPECT_EQ(db::field_num(h, "lp"), *b.at(odn).positions.begin()) << odn;
        EXPECT_NEAR(b.at(odn).amount, db::field_num(h, "wartosc"), 0.005) << odn;
    }
    run("Wszystkie - pojedynczo", "", 4, "\r");
    EXPECT_EQ(book().size(), b.size());
}

// The collective run to the book: day by day one entry per date, whole-period one entry for the
// month, each holding its invoices' value under the number given; every invoice takes the
// position of its entry.
TEST_F(BookRun, ACollectiveRunMakesOneEntryPerUnit) {
    struct Case {
        const char* name;
        std::vector<int> przesyl_keys;
        size_t units;
    };
    const Case cases[] = {{"day by day", {platform::term::K_ENTER}, 2},
                          {"whole period", {platform::term::K_RIGHT, platform::term::K_ENTER}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        month();
        const auto fa = invoices();
        ASSERT_EQ(fa.size(), 2u);
        double total = 0;
        db::WorkArea& h = area("naglowek");
        for (auto [odn, rec] : fa) {
            put(rec, "lp", Value(0));
            h.go_to(rec);
            total += db::field_num(h, "wartosc");
        }
        const auto before = book();
        std::set<double> known;
        for (const auto& [odn, e] : before) known.insert(e.positions.begin(), e.positions.end());
        platform::term::clear_keyboard();
        for (int k : c.przesyl_keys) platform::term::push_key(k);
        platform::term::push_key(platform::term::K_ENTER);  // the description of economic events
        for (size_t u = 0; u < c.units; ++u)
            for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
                platform::term::push_key(k);
        run("Wszystkie", "", 4, "", true);
        // The new entries, by position, with their amounts.
        std::map<double, double> entries;
        db::WorkArea& k = area("ksiega");
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (k.table().deleted() || known.count(db::field_num(k, "lp"))) continue;
            entries[db::field_num(k, "lp")] += db::field_num(k, "kwota");
        }
        ASSERT_EQ(entries.size(), c.units);
        double got = 0;
        for (auto [lp, amount] : entries) got += amount;
        EXPECT_NEAR(got, total, 0.005);
        std::set<double> taken;
        for (auto [odn, rec] : fa) {
            h.go_to(rec);
            EXPECT_EQ(entries.count(db::field_num(h, "lp")), 1u) << odn;
            taken.insert(db::field_num(h, "lp"));
        }
        EXPECT_EQ(taken.size(), c.units);
    }
}

// The run to cash and bank, document by document: an invoice of a kind without settlements is
// received straight into cash with its gross under its number, and marked; a second run offers
// nothing.
class CashRun : public VatRun {
  protected:
    void month() {
        march();
        if (!db::_test_open("KASA_OBR")) {
            ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
        }
    }
    std::map<std::string, std::pair<int, double>> cash() {
        std::map<std::string, std::pair<int, double>> out;
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (k.table().deleted()) continue;
            auto& e = out[platform::alltrim(db::field_text(k, "nr_dowodu"))];
            ++e.first;
            e.second += db::field_num(k, "kwota");
        }
        return out;
    }
};

// The collective run to cash and bank: one receipt per date holding the gross of its invoices,
// which are all marked.
TEST_F(CashRun, ACollectiveRunReceivesEachDateOnce) {
    month();
    mark_kind("Fa ", {{"rozrach", "0"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    double gross = 0;
    std::set<int32_t> dates;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        put(rec, "do_kasy", Value(0));
        h.go_to(rec);
        gross += db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        dates.insert(db::field_value(h, "data_dok").date().jd);
    }
    db::WorkArea& k = area("kasa_obr");
    const uint32_t rows = k.table().record_count();
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day
    run("Wszystkie", "", 3, "", true);
    double amount = 0;
    size_t receipts = 0;
    for (uint32_t r = rows + 1; r <= k.table().record_count(); ++r) {
        k.go_to(r);
        if (k.table().deleted()) continue;
        ++receipts;
        amount += db::field_num(k, "kwota");
    }
    EXPECT_EQ(receipts, dates.size());
    EXPECT_NEAR(amount, gross, 0.005);
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        EXPECT_EQ(db::field_num(h, "do_kasy"), 1) << odn;
    }
}

// A collective cash run of a kind that keeps settlements, over invoices the settlements do not
// show paid: each is asked about; No stops the run with nothing received and nothing marked,
// Yes lets each through. Each answer runs on a month of its own.
class CashRunUnpaid : public CashRun, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(CashRunUnpaid, ACollectiveRunAsksAboutUnpaidDocuments) {
    const auto [answer, received] = GetParam();
    month();
    if (!db::_test_open("ROZRACH")) {
        ASSERT_TRUE(db::_open_set("ROZRACH", "S"));
    }
    delete_all("rozrach");
    mark_kind("Fa ", {{"rozrach", "1"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_kasy", Value(0));
    const auto before = cash();
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day
    for (size_t i = 0; i < fa.size(); ++i) platform::term::push_key(answer);
    run("Wszystkie", "", 3, "", true);
    db::WorkArea& h = area("naglowek");
    size_t marked = 0;
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        marked += db::field_num(h, "do_kasy") == 1;
    }
    EXPECT_EQ(marked, received ? fa.size() : 0u);
    EXPECT_EQ(cash() != before, received);
}

INSTANTIATE_TEST_SUITE_P(Answers, CashRunUnpaid,
                         ::testing::Values(std::pair<int, bool>{'N', false},
                                           std::pair<int, bool>{'T', true}));

TEST_F(CashRun, AnInvoiceWithoutSettlementsIsReceivedIntoCashOnce) {
    month();
    mark_kind("Fa ", {{"rozrach", "0"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_kasy", Value(0));
    const auto before = cash();
    run("Wszystkie - pojedynczo", "", 3);
    const auto after = cash();
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        EXPECT_EQ(db::field_num(h, "do_kasy"), 1) << odn;
        const std::string nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
        ASSERT_TRUE(after.count(nr)) << nr;
        const int was = before.count(nr) ? before.at(nr).first : 0;
        EXPECT_EQ(after.at(nr).first, was + 1) << nr;
        const double had = before.count(nr) ? before.at(nr).second : 0;
        EXPECT_NEAR(after.at(nr).second - had,
                    db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"), 0.005)
            << nr;
    }
    run("Wszystkie - pojedynczo", "", 3);
    for (auto [nr, e] : cash()) EXPECT_EQ(e.first, after.at(nr).first) << nr;
}

// The amounts each posting writes, through the statement's run, for a correction, a sale in a
// foreign currency and a purchase, and the book's rounding unit and receipt dates.

// A correction kind of the register ("vat" 1) whose items were each 10.00 net dearer before:
// the VAT register and finance-accounting get the difference the correction makes, not the
// values after it.
TEST_F(FkRun, ACorrectionIsPostedAsTheDifferenceItMakes) {
    march();
    mark_kind("Fa ", {{"vat", "1"}});
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    const double procent = 23;  // the rate "A" of the fixture
    const auto items = main_items(odn);
    ASSERT_FALSE(items.empty());
    double now = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : items) {
        p.go_to(r);
        const double net = db::field_num(p, "wartosc_p");
        now += net;
        put_in("pozycje", r, "old_cw", Value(net + 10));
        put_in("pozycje", r, "old_vat", Value(db::field_text(p, "vat_symbol")));
        put_in("pozycje", r, "old_kw_pod", Value(platform::e_round((net + 10) * procent / 100, 2)));
    }
    const double before = now + 10.0 * static_cast<double>(items.size());
    const double net_diff = now - before;
    const double vat_diff =
        platform::e_round(now * procent / 100, 2) - platform::e_round(before * procent / 100, 2);
    put(rec, "do_vat", Value(0));
    put(rec, "do_fk", Value(0));
    delete_all("vat");
    run("Wybo`r numeru dokumentu", odn, 1);
    const auto entries = register_entries();
    ASSERT_EQ(entries.count(odn), 1u);
    EXPECT_NEAR(entries.at(odn).net, net_diff, 0.005);
    EXPECT_NEAR(entries.at(odn).vat, vat_diff, 0.005);
    set("sp_fktowar", Value(1));
    run("Wybo`r numeru dokumentu", odn, 2);
    EXPECT_NEAR(posted()[odn].amount, net_diff + vat_diff, 0.005);
}

// A purchase posted to finance-accounting with the document's amounts: its lines at the
// purchase rate of 23 %, deducted in full, give a net row and a VAT row holding the purchase's
// net and its VAT at that rate; it is marked, and a second run posts nothing.
TEST_F(FkRun, APurchaseIsPostedWithItsNetAndVat) {
    march();
    mark_kind("Pz ", {{"rodz_ewid", "ZV"}, {"nr_ewid", "2  "}, {"fk", "1"}});
    kind_ = "Pz ";
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    const std::string odn = reference_of(pz);
    put(pz, "do_fk", Value(0));
    double net = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : main_items(odn)) {
        put_in("pozycje", r, "odl_vat", Value("P"));
        put_in("pozycje", r, "vat_symbol", Value("S"));
        p.go_to(r);
        net += db::field_num(p, "wartosc_p");
    }
    ASSERT_GT(net, 0);
    const double vat = platform::e_round(net * 0.23, 2);
    set("sp_fktowar", Value(1));
    db::WorkArea& f = area("fk_dok");
    const uint32_t before = f.table().record_count();
    run("Wybo`r numeru dokumentu", odn, 2);
    EXPECT_EQ(fk_mark(pz), 1);
    std::vector<double> amounts;
    for (uint32_t r = before + 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        if (!f.table().deleted()) amounts.push_back(db::field_num(f, "kwota"));
    }
    std::sort(amounts.begin(), amounts.end());
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_NEAR(amounts[0], std::min(net, vat), 0.005);
    EXPECT_NEAR(amounts[1], std::max(net, vat), 0.005);
    const uint32_t after = f.table().record_count();
    run("Wybo`r numeru dokumentu", odn, 2);
    EXPECT_EQ(f.table().record_count(), after);
}

// A sale of 100.00 + 23.00 EUR reaches finance-accounting in złoty at the average rate for
// income tax: its rows hold 400.00 and 92.00.
TEST_F(FkRun, ASaleInEuroIsPostedInZlotyAtTheRate) {
    march();
    const auto [odn, rec] = sale_in_euro();
    ASSERT_FALSE(odn.empty());
    put(rec, "do_fk", Value(0));
    put(rec, "data_wpl", Value(make_date(2024, 3, 10)));  // the rate is the day before's
    set("sp_fktowar", Value(1));
    run("Wybo`r numeru dokumentu", odn, 2);
    EXPECT_EQ(fk_mark(rec), 1);
    std::vector<double> amounts;
    db::WorkArea& f = area("fk_dok");
    for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        if (!f.table().deleted() && db::field_text(f, "odnosnik") == odn)
            amounts.push_back(db::field_num(f, "kwota"));
    }
    std::sort(amounts.begin(), amounts.end());
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_NEAR(amounts[0], 92.0, 0.005);
    EXPECT_NEAR(amounts[1], 400.0, 0.005);
}

// A sale of 100.00 + 23.00 EUR: its receivable is 123.00 in euro with no złoty VAT, and its
// VAT register entry is converted at the average rate of the day before the sale and names
// that rate.
TEST_F(SettleRun, ASaleInEuroIsSettledInEuroAndEnteredInZlotyAtTheRate) {
    month();
    const auto [odn, rec] = sale_in_euro();
    ASSERT_FALSE(odn.empty());
    put(rec, "rozrach", Value(false));
    put(rec, "data_plat", Value(make_date(2024, 4, 15)));
    clear_settlements();
    delete_all("vat");
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    terminal.key(platform::term::K_CTRL_W);  // the settlement window
    run("Wybo`r numeru dokumentu", odn, 5);
    db::WorkArea& r = area("rozrach");
    int receivables = 0;
    for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
        r.go_to(i);
        if (r.table().deleted()) continue;
        ++receivables;
        EXPECT_NEAR(db::field_num(r, "wartosc"), 123.0, 0.005);
        EXPECT_EQ(db::field_text(r, "waluta"), "EUR");
        EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 0, 0.005);
    }
    EXPECT_EQ(receivables, 1);
    run("Wybo`r numeru dokumentu", odn, 1);
    const auto entries = register_entries();
    ASSERT_EQ(entries.count(odn), 1u);
    EXPECT_NEAR(entries.at(odn).net, 400.0, 0.005);
    EXPECT_NEAR(entries.at(odn).vat, 92.0, 0.005);
    db::WorkArea& v = area("vat");
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        EXPECT_EQ(db::field_text(v, "id_kurs"), "000077");
        EXPECT_EQ(db::field_num(v, "kurs_walut"), 3);
    }
}

// The book's rows per column of the documents posted, by reference: column -> amount.
std::map<std::string, std::map<int, double>> book_columns(db::WorkArea& k) {
    std::map<std::string, std::map<int, double>> out;
    for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
        k.go_to(i);
        if (k.table().deleted()) continue;
        out[db::field_text(k, "odnosnik")][static_cast<int>(db::field_num(k, "kolumna"))] +=
            db::field_num(k, "kwota");
    }
    return out;
}

// A purchase goes to the book by its lines' expense columns: a line marked for column 13 there,
// a line without a column in the default expense column 10; so for the last column, 14.
TEST_F(BookRun, APurchaseIsEnteredByTheColumnsOfItsLines) {
    for (const int column : {13, 14}) {
        SCOPED_TRACE(column);
        if (column != 13) {
            TearDown();
            SetUp();
        }
        month();
        kind_ = "Pz ";
        const uint32_t pz = header_of("Pz ");
        ASSERT_NE(pz, 0u);
        const std::string odn = reference_of(pz);
        put(pz, "lp", Value(0));
        put(pz, "kol_ks", Value(0));
        std::map<int, double> expected;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : main_items(odn)) {
            p.go_to(r);
            const bool a = platform::alltrim(db::field_text(p, "material")) == "A";
            put_in("pozycje", r, "kol_ks", Value(a ? column : 0));
            expected[a ? column : 10] += db::field_num(p, "wartosc_p");
        }
        ASSERT_EQ(expected.size(), 2u);
        delete_all("ksiega");
        run("Wybo`r numeru dokumentu", odn, 4, "\r");
        const auto b = book_columns(area("ksiega"));
        ASSERT_EQ(b.count(odn), 1u);
        EXPECT_EQ(b.at(odn).size(), 2u);
        for (auto [kol, amount] : expected) {
            ASSERT_EQ(b.at(odn).count(kol), 1u) << kol;
            EXPECT_NEAR(b.at(odn).at(kol), amount, 0.005) << kol;
        }
    }
}

// The book's amounts are brought to its rounding unit: 123.45 enters a book kept in whole
// złoty as 123.00, in tenths as 123.50, in grosz unchanged.
TEST_F(BookRun, AnAmountEntersTheBookInItsRoundingUnit) {
    const std::pair<double, double> cases[] = {{0.01, 123.45}, {1, 123.0}, {0.1, 123.5}};
    for (const auto& [unit, amount] : cases) {
        SCOPED_TRACE(unit);
        if (&unit != &cases[0].first) {
            TearDown();
            SetUp();
        }
        month();
        set("sp_zaokr", Value(unit));
        const auto fa = invoices();
        const auto [odn, rec] = *fa.begin();
        put(rec, "lp", Value(0));
        put(rec, "wartosc", Value(123.45));
        delete_all("ksiega");
        run("Wybo`r numeru dokumentu", odn, 4, "\r");
        const auto b = book_columns(area("ksiega"));
        ASSERT_EQ(b.count(odn), 1u);
        double got = 0;
        for (auto [kol, a] : b.at(odn)) got += a;
        EXPECT_NEAR(got, amount, 0.005);
    }
}

// A sale of 100.00 EUR (420.00 zł at its own rate, 400.00 zł at the average rate for income tax)
// enters the book once converted, with the rate it was converted at: whether the run takes the
// one document, its documents one by one or together, the amount is taken in euro and
// multiplied by the rate.
TEST_F(BookRun, ASaleInEuroEntersTheBookInZlotyConvertedOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"Wybo`r numeru dokumentu", "\r"}, {"Wszystkie - pojedynczo", "\r"}, {"Wszystkie", ""}};
    for (const auto& [tekst_3, keys] : cases) {
        SCOPED_TRACE(tekst_3);
        if (&tekst_3 != &cases[0].first) {
            TearDown();
            SetUp();
        }
        month();
        const auto [odn, rec] = sale_in_euro();
        ASSERT_FALSE(odn.empty());
        put(rec, "lp", Value(0));
        put(rec, "wartosc", Value(420.0));  // in złoty at the document's own rate of 4.2
        put(rec, "data_wpl", Value(make_date(2024, 3, 10)));  // the rate is the day before's
        for (auto [o, r] : invoices())
            if (o != odn) put(r, "lp", Value(1));  // the other invoice stands in the book
        delete_all("ksiega");
        platform::term::clear_keyboard();
        if (std::string(keys).empty())  // the collective run: whole period, the entry's number
            for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER, platform::term::K_F2,
                          platform::term::K_ENTER, platform::term::K_ENTER})
                platform::term::push_key(k);
        else
            for (char k : std::string(keys)) platform::term::push_key(k);
        run(tekst_3, std::string(tekst_3) == "Wybo`r numeru dokumentu" ? odn : "", 4, "", true);
        db::WorkArea& k = area("ksiega");
        int entries = 0;
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (k.table().deleted()) continue;
            ++entries;
            EXPECT_NEAR(db::field_num(k, "kwota"), 400.0, 0.005);
            EXPECT_EQ(db::field_text(k, "id_kurs"), "000077");
        }
        EXPECT_EQ(entries, 1);
    }
}

// A sale in euro kept in book column 16 enters the collective entry as its second value, in
// złoty at the income-tax rate like a first value: 100.00 EUR at 4.0 is 400.00.
TEST_F(BookRun, ASaleInEuroOfColumnSixteenEntersItsSecondValueInZloty) {
    month();
    const auto [odn, rec] = sale_in_euro();
    ASSERT_FALSE(odn.empty());
    put(rec, "lp", Value(0));
    put(rec, "kol_ks", Value(16));
    put(rec, "wartosc", Value(420.0));
    put(rec, "data_wpl", Value(make_date(2024, 3, 10)));
    for (auto [o, r] : invoices())
        if (o != odn) put(r, "lp", Value(1));
    delete_all("ksiega");
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER, platform::term::K_F2,
                  platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    run("Wszystkie", "", 4, "", true);
    db::WorkArea& k = area("ksiega");
    int entries = 0;
    double kwota = 0, wart_dod = 0;
    for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
        k.go_to(i);
        if (k.table().deleted()) continue;
        ++entries;
        kwota += db::field_num(k, "kwota");
        wart_dod += db::field_num(k, "wart_dod");
        EXPECT_EQ(db::field_text(k, "id_kurs"), "000077");
    }
    EXPECT_EQ(entries, 1);
    EXPECT_NEAR(kwota, 0, 0.005);
    EXPECT_NEAR(wart_dod, 400.0, 0.005);
}

// The book has no column 20, the code a collective sale is posted under: the month's two
// invoices, one in the sales column 7 and one in the other revenues' column 8, enter one entry
// in column 7 with the first invoice's value and the second's as its additional value.
TEST_F(BookRun, ACollectiveSaleEntersTheSalesColumnOfTheBook) {
    month();
    mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}, {"fiskalny", "0"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    const auto [odn7, rec7] = *fa.begin();
    const auto [odn8, rec8] = *std::next(fa.begin());
    put(rec7, "kol_ks", Value(7));
    put(rec7, "wartosc", Value(1142.10));
    put(rec8, "kol_ks", Value(8));
    put(rec8, "wartosc", Value(200.00));
    for (auto [o, r] : fa) put(r, "lp", Value(0));
    delete_all("ksiega");
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER, platform::term::K_F2,
                  platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    run("Wszystkie", "", 4, "", true);
    db::WorkArea& k = area("ksiega");
    int entries = 0;
    for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
        k.go_to(i);
        if (k.table().deleted()) continue;
        ++entries;
        EXPECT_EQ(db::field_num(k, "kolumna"), 7);
        EXPECT_NEAR(db::field_num(k, "kwota"), 1142.10, 0.005);
        EXPECT_NEAR(db::field_num(k, "wart_dod"), 200.00, 0.005);
    }
    EXPECT_EQ(entries, 1);
    EXPECT_GT(db::field_num(area("naglowek"), "lp"), 0);
}

// A statement dated by the dates of sale: March's run takes the invoice sold in March (issued
// in April) and not the one sold in February (issued in March).
TEST_F(BookRun, ARunByTheDatesOfSaleTakesTheDocumentsSoldInItsMonth) {
    month();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    const uint32_t sold_feb = fa.begin()->second, sold_mar = std::next(fa.begin())->second;
    put(sold_feb, "data_wpl", Value(make_date(2024, 2, 28)));
    put(sold_mar, "data_dok", Value(make_date(2024, 4, 2)));
    put(sold_mar, "data_wpl", Value(make_date(2024, 3, 25)));
    for (auto [odn, rec] : fa) put(rec, "lp", Value(0));
    delete_all("ksiega");
    ksdatasp_ = true;
    // The book's own setting dates an entry by the date the run dates its document by.
    set("sp_dat_s_k", Value(1));
    run("Wszystkie - pojedynczo", "", 4, "\r");
    const auto b = book();
    EXPECT_EQ(b.count(fa.begin()->first), 0u);
    EXPECT_EQ(b.count(std::next(fa.begin())->first), 1u);
    db::WorkArea& k = area("ksiega");
    for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
        k.go_to(i);
        if (k.table().deleted() || db::field_text(k, "odnosnik") != std::next(fa.begin())->first)
            continue;
        EXPECT_EQ(db::field_value(k, "data").date().jd, make_date(2024, 3, 25).jd);
    }
}

// A one-by-one run to the book that asks the description for each document shows, over the
// picker, the document being posted and its customer; the window is gone after the run. (The
// first document's picker takes the key typed ahead; the second one's screen is looked at.)
TEST_F(BookRun, EachDocumentsDescriptionIsAskedUnderItsOwnWindow) {
    month();
    set("sp_all", Value(false));
    add("opis", {{"kod", Value("000001")}, {"opis", Value("Sprzedaz towarow")}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    uint32_t later = 0;
    Date last;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        put(rec, "lp", Value(0));
        h.go_to(rec);
        const Date d = db::field_value(h, "data_dok").date();
        if (d.jd > last.jd) last = d, later = rec;
    }
    delete_all("ksiega");
    std::string seen;
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    terminal.action([&] { seen = platform::term::screen_text(); })
        .key(platform::term::K_ENTER)
        .key(platform::term::K_ENTER);
    run("Wszystkie - pojedynczo", "", 4);
    h.go_to(later);
    EXPECT_NE(seen.find("Aktualnie przesy"), std::string::npos) << seen;
    EXPECT_NE(
        seen.find("Dokument: Fa        nr: " + platform::alltrim(db::field_text(h, "nr_dowodu")) +
                  "       data wystawienia: " + platform::dtoc(last)),
        std::string::npos)
        << seen;
    EXPECT_NE(seen.find("Kontrahent: "), std::string::npos) << seen;
    EXPECT_NE(seen.find("Opis zdarzenia gospodarczego"), std::string::npos) << seen;
    // The progress window names the day of the document posted before.
    db::WorkArea& first = area("naglowek");
    first.go_to(fa.begin()->second == later ? std::next(fa.begin())->second : fa.begin()->second);
    EXPECT_NE(
        seen.find("Dokumenty z dnia: " + platform::dtoc(db::field_value(first, "data_dok").date()) +
                  " zaksięgowane !"),
        std::string::npos)
        << seen;
    EXPECT_EQ(platform::term::screen_text().find("Aktualnie przesy"), std::string::npos);
    EXPECT_EQ(book().size(), fa.size());
}

// A single undocumented-sales document ("Sn ") is entered in the VAT register under the number
// the operator gives, F2 suggesting the day's statement.
TEST_F(VatRun, ASingleUndocumentedSaleIsEnteredUnderTheNumberGiven) {
    march();
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Sn ")},
                     {"nazwa_dok", Value("Sprzedaz niefakturowana")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"nr_ewid", Value("1  ")},
                     {"vat", Value("0")}});
    const auto fa = invoices();
    const auto [odn, rec] = *fa.begin();
    put(rec, "dokument", Value("Sn "));
    put(rec, "do_vat", Value(0));
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    const std::string day = platform::dtoc(db::field_value(h, "data_dok").date());
    delete_all("vat");
    kind_ = "Sn ";
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    run("Wybo`r numeru dokumentu", odn, 1, "", true);
    EXPECT_EQ(mark(rec), 1);
    db::WorkArea& v = area("vat");
    int entries = 0;
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_EQ(platform::alltrim(db::field_text(v, "nr_dowodu")), "Sn: " + day);
    }
    EXPECT_EQ(entries, 1);
}

// The daily statement of undocumented sales, a one-day pass and then a pass over a range of
// days in one call: the range pass posts every document of its range still to be posted, not
// the one day's document again.
TEST_F(VatRun, ARangePassAfterADayPassPostsTheWholeRange) {
    namespace tk = platform::tk;
    march();
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Sn ")},
                     {"nazwa_dok", Value("Sprzedaz niefakturowana")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"nr_ewid", Value("1  ")},
                     {"vat", Value("0")}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    std::vector<std::pair<uint32_t, platform::Date>> sn;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        put(rec, "dokument", Value("Sn "));
        put(rec, "do_vat", Value(0));
        h.go_to(rec);
        const Value day = db::field_value(h, "data_dok");
        put(rec, "data_dost", day);  // a sale of the day: delivered that day
        sn.emplace_back(rec, day.date());
    }
    std::sort(sn.begin(), sn.end(), [](auto& a, auto& b) { return a.second.jd < b.second.jd; });
    ASSERT_LT(sn[0].second.jd, sn[1].second.jd);
    delete_all("vat");
    for (auto [n, v] : {std::pair<const char*, Value>{"p_graf", Value(false)},
                        {"sp_waski", Value(false)},
                        {"p_licz_wie", Value(60)},
                        {"sp_lmargin", Value(0)},
                        {"sp_ilosc", Value(2)}})
        set(n, v);
    for (const char* n : {"_wrk_fk", "p_fk", "_wrk_rozrach", "_wrk_ksiega", "p_ksiega",
                          "_wrk_ryczalt", "p_ryczalt"})
        set(n, Value(false));
    tk::PrinterConfig c;
    c.kind = tk::PrinterConfig::Kind::DeviceFile;
    c.name = dir + "/lpt.out";
    tk::set_printer_config(c);
    auto digits = [](platform::Date d) {
        std::string t = platform::dtoc(d), out;
        for (char ch : t)
            if (ch >= '0' && ch <= '9') out += ch;
        return out;
    };
    namespace term = platform::term;
    auto& terminal = static_cast<term::VirtualBackend&>(term::backend());
    std::vector<std::string> seen;
    auto look = [&] { seen.push_back(term::screen_text()); };
    platform::term::clear_keyboard();
    // The day of the first document, printed without the goods' names, posted.
    terminal.action(look)
        .key(term::K_ENTER)
        .action(look)
        .key(term::K_CTRL_Y)
        .type(digits(sn[0].second))
        .key(term::K_CTRL_W)
        .action(look)
        .key(term::K_ENTER)  // the printer
        .action(look)
        .key('N')  // no goods names
        .action(look)
        .key(term::K_ENTER)  // to the VAT register
        .action(look)
        .key(term::K_ENTER)
        .key(term::K_ENTER)  // the entry's number and remarks
        .action(look)
        .key(term::K_ENTER)  // the run's end
        // Then both days as a range.
        .action(look)
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .key(term::K_ENTER)
        .action(look)
        .key(term::K_CTRL_Y)
        .type(digits(sn[0].second))
        .key(term::K_ENTER)
        .key(term::K_CTRL_Y)
        .type(digits(sn[1].second))
        .key(term::K_CTRL_W)
        .action(look)
        .key(term::K_ENTER)  // the printer
        .action(look)
        .key('N')
        .action(look)
        .key(term::K_ENTER)  // to the VAT register
        .action(look)
        .key(term::K_ENTER)  // day by day
        .action(look)
        .key(term::K_F2)  // the second day's entry: its number proposed, taken
        .key(term::K_ENTER)
        .key(term::K_ENTER)
        .action(look)
        .key(term::K_ENTER)  // the run's end
        .action(look)
        .key(term::K_ESC);
    std::string screens;
    try {
        posting::zest_sp(Value(true));
    } catch (const std::exception& e) {
        for (const auto& sc : seen) screens += sc + "\n----\n";
        ADD_FAILURE() << e.what() << "\n" << screens << term::screen_text();
    }
    tk::set_printer_config({});
    for (const auto& sc : seen) screens += sc + "\n----\n";
    EXPECT_EQ(terminal.pending(), 0u) << screens;
    EXPECT_EQ(mark(sn[0].first), 1) << screens;
    EXPECT_EQ(mark(sn[1].first), 1) << screens;
    EXPECT_EQ(register_entries().size(), 2u) << screens;
}

// The screens of a run, looked at whenever it waits for a key (each key then Enter).
struct Screens {
    std::vector<std::string> seen;
    explicit Screens(size_t keys) {
        auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        for (size_t i = 0; i < keys; ++i)
            terminal.action([this] { seen.push_back(platform::term::screen_text()); })
                .key(platform::term::K_ENTER);
    }
    // The screen showing the text; "" when none did.
    std::string with(const std::string& text) const {
        for (const auto& s : seen)
            if (s.find(text) != std::string::npos) return s;
        return "";
    }
};

// A collective unit the account split refuses is not handed over: the run counts it neither
// posted nor refused, and nothing is marked.
TEST_F(FkRun, ACollectiveUnitTheSplitRefusesIsNotCounted) {
    march();
    const auto fa = invoices();
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(3));
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_RIGHT);  // the whole period in one unit
    platform::term::push_key(platform::term::K_ENTER);
    end_key_ = false;
    const Screens screens(6);
    run("Wszystkie", "", 2, "", true);
    const std::string end = screens.with("Liczba pozycji nie zaksi");
    ASSERT_FALSE(end.empty());
    EXPECT_NE(end.find("Liczba pozycji zaksięgowanych :    0"), std::string::npos) << end;
    EXPECT_NE(end.find("Liczba pozycji nie zaksięgowanych: 0"), std::string::npos) << end;
    EXPECT_TRUE(posted().empty());
    for (auto [odn, rec] : fa) EXPECT_EQ(fk_mark(rec), 0) << odn;
}

// While a document goes to finance-accounting the top row names its day: " Dokumenty z dnia: "
// and the posting date, blanks to the full width; the row is given back after the posting. (The
// month closed in finance-accounting makes the library's message hold the screen.)
TEST_F(FkRun, TheTopRowNamesTheDayOfTheDocumentBeingPosted) {
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(1));
    set("sp_dat_s_f", Value(1));
    add("fk_stat", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"rok", Value("2024")},
                    {"miesiac", Value(3)},
                    {"status", Value(2)}});
    platform::term::cls();
    platform::term::put_text(0, 0, "Wiersz statusu", 0x07);
    const std::string top_before = platform::term::text_at(0, 0, 80);
    end_key_ = false;
    platform::term::clear_keyboard();
    const Screens screens(fa.size() + 1);
    run("Wszystkie - pojedynczo", "", 2, "", true);
    std::vector<std::string> tops;
    for (const auto& s : screens.seen)
        if (s.find("Miesiąc w FK jest zamknięty") != std::string::npos)
            tops.push_back(s.substr(0, s.find('\n')));
    ASSERT_EQ(tops.size(), fa.size());
    std::set<std::string> want;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        std::string line =
            " Dokumenty z dnia: " + platform::dtoc(db::field_value(h, "data_dok").date());
        line.append(80 - line.size(), ' ');
        want.insert(line);
    }
    EXPECT_EQ(std::set<std::string>(tops.begin(), tops.end()), want);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(platform::term::text_at(0, 0, 80), top_before);
}

// A collective VAT entry of a day carries the date of sale of the last invoice it takes, and
// the day's date as its issue and tax-obligation dates.
TEST_F(VatRun, ACollectiveEntryCarriesTheDatesOfItsLastInvoice) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    const auto [odn, rec] = *fa.begin();
    for (auto [o, r] : fa) put(r, "do_vat", Value(0));
    put(rec, "data_wpl", Value(make_date(2024, 3, 8)));
    put(rec, "data_wst", Value(make_date(2024, 3, 9)));
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    const Date day = db::field_value(h, "data_dok").date();
    const uint32_t headers = h.table().record_count();
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day
    for (int u = 0; u < 2; ++u)
        for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
            platform::term::push_key(k);
    run("Wszystkie", "", 1, "", true);
    // The collective header of the invoice's day and its register entry.
    std::string collective;
    for (uint32_t r = headers + 1; r <= h.table().record_count(); ++r) {
        h.go_to(r);
        if (!h.table().deleted() && db::field_value(h, "data_dok").date().jd == day.jd)
            collective = db::field_text(h, "odnosnik");
    }
    ASSERT_FALSE(collective.empty());
    db::WorkArea& v = area("vat");
    int entries = 0;
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != collective) continue;
        ++entries;
        EXPECT_EQ(db::field_value(v, "data_wp_sp").date().jd, make_date(2024, 3, 8).jd);
        EXPECT_EQ(db::field_value(v, "data_wyst").date().jd, day.jd);
        EXPECT_EQ(db::field_value(v, "data_obow").date().jd, day.jd);
    }
    EXPECT_EQ(entries, 1);
}

// A kind the kind table cannot find ends the run before anything is posted; a chosen document
// the VAT run cannot find is said to stand on a damaged index.
TEST_F(VatRun, AKindOrDocumentNotFoundPostsNothing) {
    march();
    const auto fa = invoices();
    for (auto [odn, rec] : fa) put(rec, "do_vat", Value(0));
    delete_all("vat");
    struct Case {
        const char* kind;
        const char* odnosnik;
        const char* message;
    } cases[] = {{"Xx ", "", "Trzeba wykona"}, {"Fa ", "999999", "Pliki indeksowe mog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        kind_ = c.kind;
        table_kind_ = "Fa ";
        end_key_ = false;
        const Screens screens(2);
        run(c.odnosnik[0] ? "Wybo`r numeru dokumentu" : "Wszystkie - pojedynczo", c.odnosnik);
        EXPECT_FALSE(screens.with(c.message).empty());
        EXPECT_TRUE(register_entries().empty());
        for (auto [odn, rec] : fa) EXPECT_EQ(mark(rec), 0) << odn;
    }
}

// A purchase is settled as a liability under the supplier's document: its kind and number, the
// gross and the VAT of the purchase.
TEST_F(SettleRun, APurchaseIsSettledUnderTheSuppliersDocument) {
    month();
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    for (auto [f, v] : {std::pair<const char*, Value>{"dok_obcego", Value("Fz ")},
                        {"nr_obcego", Value("FV/123/2024")},
                        {"rozrach", Value(false)},
                        {"data_plat", Value(make_date(2024, 4, 15))}})
        put(pz, f, v);
    const std::string odn = reference_of(pz);
    db::WorkArea& h = area("naglowek");
    const double gross = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
    const double vat = db::field_num(h, "kw_podatku");
    ASSERT_GT(gross, 0);
    kind_ = "Pz ";
    settle_anew(odn);
    EXPECT_TRUE(settled(pz));
    EXPECT_EQ(each_settlement([&](db::WorkArea& r) {
                  EXPECT_EQ(db::field_text(r, "oper_kier"), "z");
                  EXPECT_EQ(db::field_text(r, "dokument"), "Fz ");
                  EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), "FV/123/2024");
                  EXPECT_NEAR(db::field_num(r, "wartosc"), gross, 0.005);
                  EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), vat, 0.005);
              }),
              1);
}

// A purchase correction of a kind in the purchase register (stock effect "5", VAT meaning "1",
// register "ZV", as the standard "Ko ") is settled under its own supplier's document and names
// the document its header gives as corrected, as its save does: "Fo " and "FV/100/2024"; one
// whose header names none names nothing.
TEST_F(SettleRun, APurchaseCorrectionNamesTheDocumentItCorrects) {
    struct Case {
        const char *kzp_dokum, *kzp_numer, *dok_zewn, *nr_zewn;
    };
    for (const Case& c :
         {Case{"Fo ", "FV/100/2024", "Fo ", "FV/100/2024"}, Case{"   ", "", "   ", ""}}) {
        SCOPED_TRACE(c.kzp_numer);
        TearDown();
        SetUp();
        month();
        mark_kind("Pz ", {{"magazyn", "5"}, {"vat", "1"}, {"rodz_ewid", "ZV"}});
        const uint32_t pz = header_of("Pz ");
        ASSERT_NE(pz, 0u);
        for (auto [f, v] : {std::pair<const char*, Value>{"dok_obcego", Value("Ko ")},
                            {"nr_obcego", Value("FVK/7/2024")},
                            {"kzp_dokum", Value(c.kzp_dokum)},
                            {"kzp_numer", Value(c.kzp_numer)},
                            {"rozrach", Value(false)},
                            {"data_plat", Value(make_date(2024, 4, 15))}})
            put(pz, f, v);
        const std::string odn = reference_of(pz);
        kind_ = "Pz ";
        settle_anew(odn);
        EXPECT_TRUE(settled(pz));
        EXPECT_EQ(each_settlement([&](db::WorkArea& r) {
                      EXPECT_EQ(db::field_text(r, "dokument"), "Ko ");
                      EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_dowodu")), "FVK/7/2024");
                      EXPECT_EQ(db::field_text(r, "dok_zewn"), c.dok_zewn);
                      EXPECT_EQ(platform::alltrim(db::field_text(r, "nr_zewn")), c.nr_zewn);
                  }),
                  1);
    }
}

// A purchase enters the VAT register by the deduction marks of its lines: a line marked "P" in
// the first group, a line marked "R" in the second, each with its VAT at the rate.
TEST_F(VatRun, APurchaseEntersTheDeductionGroupsOfItsLines) {
    march();
    mark_kind("Pz ", {{"rodz_ewid", "ZV"}, {"nr_ewid", "2  "}, {"vat", "0"}});
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    const std::string odn = reference_of(pz);
    put(pz, "do_vat", Value(0));
    double bezp = 0, rozl = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : main_items(odn)) {
        p.go_to(r);
        const bool a = platform::alltrim(db::field_text(p, "material")) == "A";
        put_in("pozycje", r, "odl_vat", Value(a ? "P" : "R"));
        put_in("pozycje", r, "vat_symbol", Value("S"));
        (a ? bezp : rozl) +=
            platform::e_round(db::field_num(p, "ilosc") * db::field_num(p, "cena"), 2);
    }
    ASSERT_GT(bezp, 0);
    ASSERT_GT(rozl, 0);
    delete_all("vat");
    ASSERT_TRUE(platform::suite::ini_stawki(2));  // the purchase rates, "S" at 23 %
    kind_ = "Pz ";
    run("Wybo`r numeru dokumentu", odn, 1);
    EXPECT_EQ(mark(pz), 1);
    db::WorkArea& v = area("vat");
    int entries = 0;
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_EQ(db::field_text(v, "rodz_ewid"), "ZV");
        EXPECT_NEAR(db::field_num(v, "netto_bezp"), bezp, 0.005);
        EXPECT_NEAR(db::field_num(v, "vat_bezp"), platform::e_round(bezp * 0.23, 2), 0.005);
        EXPECT_NEAR(db::field_num(v, "netto_rozl"), rozl, 0.005);
        EXPECT_NEAR(db::field_num(v, "vat_rozl"), platform::e_round(rozl * 0.23, 2), 0.005);
    }
    EXPECT_EQ(entries, 1);
}

// A purchase posted from the statement while the sales rates are in force (as the program's
// start and the warehouse editor's end leave them) still enters its deduction groups: its lines
// carry the symbols of the purchase rates, and the run takes those rates for it. Here the sales
// rates name their 23 % "A", so under them the purchase's "S" has no rate at all. The sales
// rates are in force again after the run.
TEST_F(VatRun, APurchasePostedUnderTheSalesRatesTakesThePurchaseRates) {
    march();
    by_hand();
    suite::append_to_table(suite::config_folder_native(), "VATRATES", [](db::WorkArea& w) {
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (db::field_num(w, "rodzaj") != 1 || db::field_text(w, "symbol") != "S") continue;
            ASSERT_TRUE(w.table().lock_record(r));
            db::put_field(w, "symbol", Value("A"));
            w.table().unlock_record(r);
        }
    });
    mark_kind("Pz ", {{"rodz_ewid", "ZV"}, {"nr_ewid", "2  "}, {"vat", "0"}});
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    const std::string odn = reference_of(pz);
    put(pz, "do_vat", Value(0));
    double bezp = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : main_items(odn)) {
        p.go_to(r);
        put_in("pozycje", r, "odl_vat", Value("P"));
        put_in("pozycje", r, "vat_symbol", Value("S"));
        bezp += platform::e_round(db::field_num(p, "ilosc") * db::field_num(p, "cena"), 2);
    }
    ASSERT_GT(bezp, 0);
    delete_all("vat");
    ASSERT_TRUE(platform::suite::ini_stawki(1));  // the sales rates, as the program's start
    ASSERT_EQ(platform::suite::getprocptu(Value("S")), 0);
    kind_ = "Pz ";
    run("Wybo`r numeru dokumentu", odn, 1);
    EXPECT_EQ(mark(pz), 1);
    const auto entries = register_entries();
    ASSERT_EQ(entries.count(odn), 1u);
    EXPECT_EQ(entries.at(odn).count, 1);
    db::WorkArea& v = area("vat");
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        EXPECT_NEAR(db::field_num(v, "netto_bezp"), bezp, 0.005);
        EXPECT_NEAR(db::field_num(v, "vat_bezp"), platform::e_round(bezp * 0.23, 2), 0.005);
    }
    // The rates in force before the run are in force after it.
    EXPECT_EQ(platform::suite::current_vat_kind(), 1);
    EXPECT_EQ(platform::suite::getprocptu(Value("A")), 23);
}

}  // namespace

// A sale kind that takes goods back into stock (a return) enters the VAT register with the
// sign changed: its lines, stored as positive quantities, lower the sales of the month.
TEST_F(VatRun, AReturnKindEntersItsAmountsWithTheSignChanged) {
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "4"}});
    put(rec, "do_vat", Value(0));
    delete_all("vat");
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
    ASSERT_GT(net, 0);
    run("Wybo`r numeru dokumentu", odn, 1);
    const auto entries = register_entries();
    ASSERT_EQ(entries.count(odn), 1u);
    EXPECT_NEAR(entries.at(odn).net, -net, 0.005);
    EXPECT_NEAR(entries.at(odn).vat, -vat, 0.005);
    EXPECT_EQ(mark(rec), 1);
}

// The event log of a run names each document posted by its kind, as the kind table holds it
// ("Fa " with its blank), and its number: one line per document, under the code of a kind that
// is not fiscal.
TEST_F(FkRun, TheEventLogNamesEachDocumentByItsKindAndNumber) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(1));
    auto log_text = [] {
        std::ifstream in(platform::fs::event_log_path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const size_t before = log_text().size();
    run("Wszystkie - pojedynczo", "", 2);
    const std::string added = log_text().substr(before);
    EXPECT_NE(added.find("6012 Rozpoczecie przesylu => FK"), std::string::npos) << added;
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        const std::string line =
            "6012 Przeslano \"Fa -" + platform::alltrim(db::field_text(h, "nr_dowodu")) + "\"\r\n";
        EXPECT_NE(added.find(line), std::string::npos) << added;
    }
}

// A collective VAT run of the deliveries ("Dostawy") takes only the invoices that carry a
// delivery date: the other one stays unposted, outside the entry.
TEST_F(VatRun, ACollectiveRunOfDeliveriesTakesOnlyTheDocumentsWithADeliveryDate) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    const auto [with_odn, with_rec] = *fa.begin();
    const auto [without_odn, without_rec] = *std::next(fa.begin());
    for (auto [o, r] : fa) put(r, "do_vat", Value(0));
    put(with_rec, "data_dost", Value(make_date(2024, 3, 20)));
    put(without_rec, "data_dost", Value(platform::Date{}));
    db::WorkArea& h = area("naglowek");
    h.go_to(with_rec);
    const double net = db::field_num(h, "wartosc"), vat = db::field_num(h, "kw_podatku");
    const uint32_t headers = h.table().record_count();
    const auto before = register_entries();
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER})  // the whole period
        platform::term::push_key(k);
    for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    dokivat_ = 1;
    run("Wszystkie", "", 1, "", true);
    EXPECT_EQ(mark(with_rec), 1);
    EXPECT_EQ(mark(without_rec), 0);
    ASSERT_EQ(h.table().record_count(), headers + 1);
    h.go_to(headers + 1);
    const auto entries = register_entries();
    const std::string collective = db::field_text(h, "odnosnik");
    ASSERT_EQ(entries.count(collective), 1u);
    EXPECT_EQ(before.count(collective), 0u);
    EXPECT_NEAR(entries.at(collective).net, net, 0.005);
    EXPECT_NEAR(entries.at(collective).vat, vat, 0.005);
}

// A price correction of a purchase (stock effect "5") enters the book with, for each line
// whose former price is kept, its quantity times the change of price; a line without a former
// price with its purchase value.
TEST_F(BookRun, APriceCorrectionEntersTheChangeOfPriceOfItsLines) {
    month();
    kind_ = "Pz ";
    mark_kind("Pz ", {{"magazyn", "5"}});
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    const std::string odn = reference_of(pz);
    put(pz, "lp", Value(0));
    put(pz, "kol_ks", Value(0));
    double expected = 0;
    bool first = true;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : main_items(odn)) {
        p.go_to(r);
        put_in("pozycje", r, "kol_ks", Value(0));
        if (first) {
            const double ilosc = db::field_num(p, "ilosc"), cena = db::field_num(p, "cena");
            ASSERT_GT(ilosc, 0);
            put_in("pozycje", r, "old_cw", Value(cena + 1.25));
            expected += platform::e_round(ilosc * -1.25, 2);
            first = false;
        } else {
            put_in("pozycje", r, "old_cw", Value(0));
            expected += db::field_num(p, "wartosc_p");
        }
    }
    ASSERT_FALSE(first);
    delete_all("ksiega");
    run("Wybo`r numeru dokumentu", odn, 4, "\r");
    const auto b = book_columns(area("ksiega"));
    ASSERT_EQ(b.count(odn), 1u);
    ASSERT_EQ(b.at(odn).count(10), 1u);
    EXPECT_NEAR(b.at(odn).at(10), expected, 0.005);
}

// An invoice inside an advance-invoice chain (it has a document before it and one after it)
// counts as in the book already: a run to the book passes over it and enters the other one.
TEST_F(BookRun, AnInvoiceInsideAnAdvanceChainIsNotEntered) {
    month();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    const auto [inside, inside_rec] = *fa.begin();
    const auto [other, other_rec] = *std::next(fa.begin());
    for (auto [odn, rec] : fa) put(rec, "lp", Value(0));
    put(inside_rec, "odn_poprz", Value("    98"));
    put(inside_rec, "odn_nast", Value("    99"));
    delete_all("ksiega");
    run("Wszystkie - pojedynczo", "", 4, "\r");
    const auto b = book();
    EXPECT_EQ(b.count(inside), 0u);
    EXPECT_EQ(b.count(other), 1u);
    db::WorkArea& h = area("naglowek");
    h.go_to(inside_rec);
    EXPECT_EQ(db::field_num(h, "lp"), 0);
}

// A sale whose payer is given goes to the payer's account when the setting sends settlements
// to the payer (sp_kontr other than 1), to the customer's with sp_kontr 1; a sale without a
// payer (a code that reads as 0) goes to the customer's.
TEST_F(SettleRun, ASaleWithAPayerIsSettledOnThePayersAccount) {
    struct Case {
        int sp_kontr;
        const char* platnik;
        bool to_payer;
    };
    const Case cases[] = {{3, "    77", true}, {1, "    77", false}, {3, "     0", false}};
    for (const Case& c : cases) {
        const int sp_kontr = c.sp_kontr;
        const bool to_payer = c.to_payer;
        SCOPED_TRACE(std::to_string(sp_kontr) + c.platnik);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        month();
        set("sp_kontr", Value(sp_kontr));
        const auto fa = invoices();
        ASSERT_FALSE(fa.empty());
        const auto [odn, rec] = *fa.begin();
        put(rec, "rozrach", Value(false));
        put(rec, "data_plat", Value(make_date(2024, 4, 15)));
        put(rec, "platnik", Value(c.platnik));
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        const std::string kontrahent = db::field_text(h, "kontrahent");
        ASSERT_NE(kontrahent, "    77");
        settle_anew(odn);
        EXPECT_EQ(each_settlement([&](db::WorkArea& r) {
                      EXPECT_EQ(db::field_text(r, "kontrahent"), to_payer ? "    77" : kontrahent);
                  }),
                  1);
    }
}

// A purchase whose header names a payer, the setting sending sales' settlements to the payer
// (sp_kontr 3): a purchase is owed to its supplier, so its entry stands under the supplier.
TEST_F(SettleRun, APurchaseWithAPayerIsSettledUnderItsSupplier) {
    month();
    set("sp_kontr", Value(3));
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    for (auto [f, v] : {std::pair<const char*, Value>{"dok_obcego", Value("Fz ")},
                        {"nr_obcego", Value("FV/123/2024")},
                        {"rozrach", Value(false)},
                        {"platnik", Value("    77")},
                        {"data_plat", Value(make_date(2024, 4, 15))}})
        put(pz, f, v);
    const std::string odn = reference_of(pz);
    db::WorkArea& h = area("naglowek");
    const std::string supplier = db::field_text(h, "kontrahent");
    ASSERT_NE(supplier, "    77");
    kind_ = "Pz ";
    settle_anew(odn);
    EXPECT_TRUE(settled(pz));
    EXPECT_EQ(each_settlement(
                  [&](db::WorkArea& r) { EXPECT_EQ(db::field_text(r, "kontrahent"), supplier); }),
              1);
}

// The amount still to be paid on a document: its settlement's, found under the supplier's
// document for a purchase, under its own kind and number for a purchase correction (stock
// effect "4"), a register correction "KZ" and a sale; its gross when there is no settlement.
TEST_F(CashRun, TheAmountStillToPayIsTheSettlementsOfTheDocumentItIsKeptUnder) {
    month();
    if (!db::_test_open("ROZRACH")) {
        ASSERT_TRUE(db::_open_set("ROZRACH", "S"));
    }
    delete_all("rozrach");
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    put(pz, "dok_obcego", Value("Fz "));
    put(pz, "nr_obcego", Value("Z/1"));
    db::WorkArea& h = area("naglowek");
    h.go_to(pz);
    const std::string kontr = db::field_text(h, "kontrahent");
    const double gross = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
    auto settlement = [&](const char* kier, const std::string& dok, const std::string& nr,
                          double do_zaplaty) {
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"oper_kier", Value(kier)},
                        {"dokument", Value(dok)},
                        {"nr_dowodu", Value(nr)},
                        {"kontrahent", Value(kontr)},
                        {"wartosc", Value(1230.0)},
                        {"do_zaplaty", Value(do_zaplaty)}});
    };
    settlement("z", "Pz ", db::field_text(h, "nr_dowodu"), 100.0);
    settlement("z", "Fz ", db::field_text(h, "nr_obcego"), 400.0);
    db::WorkArea& r = area("rozrach");
    r.set_order(1);
    struct Case {
        const char* zn;
        const char* magazyn;
        const char* rodz_ewid;
        const char* vat;
        double expected;
    } cases[] = {{"z", "3", "ZV", "0", 400.0},
                 {"z", "4", "ZV", "0", 100.0},
                 {"z", "3", "KZ", "1", 100.0},
                 {"z", "3", "KZ", "0", 400.0},
                 {"s", "3", "ZV", "0", gross}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zn) + c.magazyn + c.rodz_ewid + c.vat);
        mark_kind("Pz ", {{"magazyn", c.magazyn}, {"rodz_ewid", c.rodz_ewid}, {"vat", c.vat}});
        db::WorkArea& d = area("dokument");
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value("00011Pz ")));
        mv::PrivateScope scope;
        scope.declare("jest_waluta", Value(false));
        h.go_to(pz);
        EXPECT_NEAR(posting::daj_wart_zapl(c.zn), c.expected, 0.005);
    }
    // Without a settlement of its own the correction's amount is its gross.
    delete_all("rozrach");
    mark_kind("Pz ", {{"magazyn", "4"}, {"rodz_ewid", "ZV"}, {"vat", "0"}});
    db::WorkArea& d = area("dokument");
    ASSERT_TRUE(d.seek(Value("00011Pz ")));
    mv::PrivateScope scope;
    scope.declare("jest_waluta", Value(false));
    h.go_to(pz);
    EXPECT_NEAR(posting::daj_wart_zapl("z"), gross, 0.005);
}

// Finance-accounting with the amounts by goods accounts only ("Towaro`w") sends none of the
// document's own amounts: its VAT structure is not taken.
TEST_F(FkRun, WithAmountsByGoodsOnlyTheDocumentsOwnAmountsAreLeftOut) {
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    db::WorkArea& h = area("naglowek");
    db::WorkArea& d = area("dokument");
    d.set_order(1);
    ASSERT_TRUE(d.seek(Value("00011Fa ")));
    for (const auto& [fktowar, own] : {std::pair<int, bool>{3, false}, {1, true}}) {
        SCOPED_TRACE(fktowar);
        set("sp_fktowar", Value(fktowar));
        mv::PrivateScope scope;
        h.go_to(rec);
        Value ackwoty = Value::array();
        (void)posting::fk_document_amounts(h, d, "sp", ackwoty);
        h.go_to(rec);
        const double gross = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        EXPECT_NEAR(mv::num("F_BRUTTO"), own ? gross : 0.0, 0.005);
    }
}

// The values of an internal warehouse document for finance-accounting: every line's quantity
// at its purchase price (lines numbered 0 included), and at the valuation price, which is the
// purchase price under the setting of the average price.
TEST_F(FkRun, AnInternalDocumentsValuesAreItsLinesAtTheirPrices) {
    march();
    const uint32_t ww = header_of("Ww ");
    ASSERT_NE(ww, 0u);
    const std::string odn = reference_of(ww);
    double expected = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != odn) continue;
        expected =
            platform::e_round(expected + db::field_num(p, "cena") * db::field_num(p, "ilosc"), 2);
    }
    ASSERT_NE(expected, 0);
    set("sp_cfk", Value(4));
    double l_wart = -1, l_sp = -1;
    posting::daj_global_wew(odn, l_wart, l_sp);
    EXPECT_NEAR(l_wart, expected, 0.005);
    EXPECT_NEAR(l_sp, expected, 0.005);
    posting::daj_global_wew("999999", l_wart, l_sp);
    EXPECT_EQ(l_wart, 0);
    EXPECT_EQ(l_sp, 0);
}

// An internal issue posted to finance-accounting by the run carries its own value: the lots its
// lines took at their prices. March's issue of 3 of A at 3.00 is worth 9.00 as the save wrote
// it, and as the secondary issue of a receipt writes its lines (no lot quantity on them), and
// with a recipe's component hanging under it (the component's issue is not this document's
// value). Rewritten as an issue of 10 taken 4 at 2.00 and 6 at 3.00 (the main line carries the
// first lot with the whole quantity, the second lot is a share numbered 0 with no quantity of
// its own) it is worth 8.00 + 18.00 = 26.00, not the whole quantity at the first lot's price.
// The valuation under the average-price setting is the purchase price: the same figures.
TEST_F(FkRun, AnInternalIssueIsPostedAtTheValueOfItsLots) {
    march();
    kind_ = "Ww ";
    set("sp_fktowar", Value(1));
    set("sp_cfk", Value(4));
    const Issue is = march_issue();
    ASSERT_NE(is.header, 0u);
    ASSERT_NE(is.line, 0u);
    struct Case {
        const char* what;
        double ilosc, cena, il_analit;
        std::function<void()> more;
        double value;
    };
    const Case cases[] = {
        {"as saved", 3, 3.0, 3, {}, 9.00},
        {"a secondary issue's line", 3, 3.0, 0, {}, 9.00},
        {"with a recipe component", 3, 3.0, 3, [&] { sub_item(is, "B", 5.0, 2); }, 9.00},
        {"over two lots", 10, 2.0, 4, [&] { sub_item(is, "A", 3.0, 6); }, 26.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rewrite_line(is, c.ilosc, c.cena, c.il_analit);
        if (c.more) c.more();
        put(is.header, "wartosc", Value(c.value));
        put(is.header, "do_fk", Value(0));
        run("Wybo`r numeru dokumentu", is.odn, 2);
        EXPECT_EQ(fk_mark(is.header), 1);
        EXPECT_EQ(
            fk_amounts(is.odn, "opis"),
            (std::map<std::string, double>{{"_global_wart", c.value}, {"_global_sp", c.value}}));
    }
}

// The same issue posted by goods accounts only ("Towaro`w"): A's assignments for internal
// operations put its value at the purchase price on 330 and at the valuation price (the
// purchase price under the average-price setting) on 340. As saved (3 at 3.00) both are 9.00,
// and so with a recipe component under the line (the component is not this line's value).
// Taken 4 at 2.00 and 6 at 3.00 the line is worth 8.00 + 18.00 = 26.00 on each account, not
// the whole quantity at the first lot's price (20.00); a third lot of 1 at 2.55 more makes it
// 28.55.
TEST_F(FkRun, AGoodsAccountTakesALineAtTheValueOfItsLots) {
    march();
    kind_ = "Ww ";
    set("sp_fktowar", Value(3));
    set("sp_cfk", Value(4));
    set("sp_ceny", Value(false));
    const Issue is = march_issue();
    ASSERT_NE(is.header, 0u);
    ASSERT_NE(is.line, 0u);
    for (const auto& [konto, kod] : {std::pair<const char*, double>{"330", 1}, {"340", 2}})
        goods_account("A", konto, "w", "w", kod);
    struct Case {
        const char* what;
        double ilosc, cena, il_analit;
        std::function<void()> more;
        double value;
    };
    const Case cases[] = {
        {"as saved", 3, 3.0, 3, {}, 9.00},
        {"with a recipe component", 3, 3.0, 3, [&] { sub_item(is, "B", 5.0, 2); }, 9.00},
        {"over two lots", 10, 2.0, 4, [&] { sub_item(is, "A", 3.0, 6); }, 26.00},
        {"over three lots", 11, 2.0, 4,
         [&] {
             sub_item(is, "A", 3.0, 6);
             sub_item(is, "A", 2.55, 1);
         },
         28.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rewrite_line(is, c.ilosc, c.cena, c.il_analit);
        if (c.more) c.more();
        put(is.header, "do_fk", Value(0));
        run("Wybo`r numeru dokumentu", is.odn, 2);
        EXPECT_EQ(fk_mark(is.header), 1);
        const auto rows = fk_amounts(is.odn, "konto");
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NEAR(rows.at("330"), c.value, 0.001);
        EXPECT_NEAR(rows.at("340"), c.value, 0.001);
    }
}

// A sale priced gross under the valuation by sale price (2), its goods going to the sales
// account 700 at their valuation: each line at the net value it carries, 3 x 4.10 gross = 10.00,
// 7 x 0.18 gross = 1.02 and 6 x 20.50 gross = 100.00, together 111.02; never the unit value
// rounded and multiplied back (3.33 x 3 = 9.99, 0.15 x 7 = 1.05, 16.67 x 6 = 100.02).
TEST_F(FkRun, ASalesLineGoesToItsValuationAccountAtItsOwnValue) {
    march();
    purchase(make_date(2024, 3, 26), {{"A", 20, 2.5}, {"B", 10, 5}});
    clear_work();
    begin();
    mv::assign("_data_dok", Value(make_date(2024, 3, 27)));
    mv::assign("_czy_vat", Value(false));
    double net = 0, vat = 0;
    for (const auto& [mat, q, gross] :
         {std::tuple<const char*, double, double>{"A", 3, 4.10}, {"B", 7, 0.18}, {"A", 6, 20.50}}) {
        const double brut = platform::e_round(q * gross, 2);
        const double v = platform::e_round(brut * 23 / 123, 2);
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(q)},
                        {"cena_sp", Value(gross)},
                        {"cena_pobon", Value(gross)},
                        {"wart_obl", Value(brut - v)},
                        {"wartosc_p", Value(brut - v)},
                        {"kw_podatku", Value(v)},
                        {"wart_brut", Value(brut)},
                        {"vat_symbol", Value("S")},
                        {"grupa", Value("t")}});
        net += brut - v;
        vat += v;
    }
    mv::assign("global_wart", Value(net));
    mv::assign("global_podat", Value(vat));
    ASSERT_TRUE(save());
    state_.reset();
    std::string odn;
    for (const auto& [o, rec] : invoices()) {
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        if (db::field_value(h, "data_dok").date() == make_date(2024, 3, 27)) odn = o;
    }
    ASSERT_FALSE(odn.empty());
    set("sp_fktowar", Value(3));
    set("sp_cfk", Value(2));
    set("sp_ceny", Value(false));
    for (const char* mat : {"A", "B"}) goods_account(mat, "700", "s", "m", 2);
    run("Wybo`r numeru dokumentu", odn, 2);
    const auto rows = fk_amounts(odn, "konto");
    ASSERT_EQ(rows.count("700"), 1u);
    EXPECT_NEAR(rows.at("700"), 111.02, 0.001);
}

// March's internal issue of 3 of A at 3.00 (the card selling at 5.00) posted by the run under
// each valuation setting ("Naliczac` wartos`ci przewidywane wedl`ug ceny sprzedax`y:"): its
// purchase value is 9.00 under every one; valued by sale price (2) the issue is worth its
// lines' sale price, 3 x 5.00 = 15.00, not nothing (an internal line carries no sale value);
// under the average price (4) and the settings the suite values at the purchase price (1, 3)
// 9.00.
TEST_F(FkRun, AnInternalIssueIsValuedByTheValuationSetting) {
    a_sells_at_5();
    march();
    kind_ = "Ww ";
    set("sp_fktowar", Value(1));
    const Issue is = march_issue();
    ASSERT_NE(is.line, 0u);
    ASSERT_EQ(db::field_num(area("pozycje"), "cena_sp"), 5.00);
    for (const auto& [sp_cfk, sp] : {std::pair<int, double>{1, 9.00}, {2, 15.00}, {3, 9.00},
                                     {4, 9.00}}) {
        SCOPED_TRACE(sp_cfk);
        set("sp_cfk", Value(sp_cfk));
        put(is.header, "do_fk", Value(0));
        run("Wybo`r numeru dokumentu", is.odn, 2);
        EXPECT_EQ(fk_mark(is.header), 1);
        EXPECT_EQ(fk_amounts(is.odn, "opis"),
                  (std::map<std::string, double>{{"_global_wart", 9.00}, {"_global_sp", sp}}));
    }
}

// The same issue posted by goods accounts only ("Towaro`w"), A's accounts being 330 (purchase
// value) and 340 (valuation) for internal operations, 700 for sales and 600 for purchases: an
// internal document of either warehouse kind ("1" or "2"), whatever its direction, takes the
// internal accounts, 330 at 9.00 and 340 at the valuation, 15.00 by sale price and 9.00 by the
// average price.
TEST_F(FkRun, AnInternalDocumentsGoodsAccountsAreTheInternalOnesAtTheValuation) {
    a_sells_at_5();
    march();
    kind_ = "Ww ";
    set("sp_fktowar", Value(3));
    set("sp_ceny", Value(false));
    const Issue is = march_issue();
    ASSERT_NE(is.line, 0u);
    for (const auto& [konto, operacja, kod] :
         {std::tuple<const char*, const char*, double>{"330", "w", 1}, {"340", "w", 2},
          {"700", "s", 1}, {"600", "z", 1}})
        goods_account("A", konto, operacja, "w", kod);
    struct Case {
        const char *magazyn, *oper_kier;
        int sp_cfk;
        double valued;
    } cases[] = {
        {"1", "s", 2, 15.00}, {"1", "s", 4, 9.00}, {"2", "s", 2, 15.00},
        {"2", "z", 4, 9.00},  {"2", "s", 4, 9.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magazyn) + c.oper_kier + std::to_string(c.sp_cfk));
        mark_kind("Ww ", {{"magazyn", c.magazyn}, {"oper_kier", c.oper_kier}});
        set("sp_cfk", Value(c.sp_cfk));
        put(is.header, "do_fk", Value(0));
        run("Wybo`r numeru dokumentu", is.odn, 2);
        EXPECT_EQ(fk_mark(is.header), 1);
        EXPECT_EQ(fk_amounts(is.odn, "konto"),
                  (std::map<std::string, double>{{"330", 9.00}, {"340", c.valued}}));
    }
}

// The lump-sum register (no book kept): an invoice's lines at 3 % enter the register at that
// rate; the amount the register's sums give in the place the posting leaves out (the first rate
// position) does not reach the entry.
TEST_F(BookRun, TheLumpSumRegisterLeavesOutTheFirstRatePosition) {
    month();
    for (const char* f : {"_wrk_ksiega", "p_ksiega"}) set(f, Value(false));
    for (const char* f : {"_wrk_ryczalt", "p_ryczalt"}) set(f, Value(true));
    for (const char* t : {"RYCZALT", "RYCZAL_S"})
        if (!db::_test_open(t)) {
            ASSERT_TRUE(db::_open_set(t, "S"));
        }
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    put(rec, "lp", Value(0));
    const auto items = main_items(odn);
    ASSERT_FALSE(items.empty());
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn)
            put_in("pozycje", r, "ryczalt", Value(0));
    }
    put_in("pozycje", items[0], "ryczalt", Value(3));
    put_in("pozycje", items[0], "wartosc_p", Value(50.0));
    put_in("pozycje", items[0], "old_cw", Value(0.0));
    // A second line of the invoice at the rate of the first position, 20 %.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},
                    {"nr_poz", Value("    9")},
                    {"material", Value("B")},
                    {"magazyn", Value(1)},
                    {"ryczalt", Value(20)},
                    {"wartosc_p", Value(100.0)}});
    run("Wybo`r numeru dokumentu", odn, 4);
    db::WorkArea& w = area("ryczalt");
    int entries = 0;
    for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
        w.go_to(i);
        if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_NEAR(db::field_num(w, "kw_0"), 0.0, 0.005);
        EXPECT_NEAR(db::field_num(w, "kw_1"), 50.0, 0.005);
    }
    EXPECT_EQ(entries, 1);
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    EXPECT_GT(db::field_num(h, "lp"), 0);
}

// The lump-sum amounts enter the register in the rounding unit of the posting (sp_zaokr 1: whole
// złoty), under the kind symbol without its trailing blank, one blank and the number.
TEST_F(BookRun, TheLumpSumEntryIsRoundedByThePostingUnitAndNamedByKindAndNumber) {
    month();
    for (const char* f : {"_wrk_ksiega", "p_ksiega"}) set(f, Value(false));
    for (const char* f : {"_wrk_ryczalt", "p_ryczalt"}) set(f, Value(true));
    set("sp_zaokr", Value(1));
    for (const char* t : {"RYCZALT", "RYCZAL_S"})
        if (!db::_test_open(t)) {
            ASSERT_TRUE(db::_open_set(t, "S"));
        }
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    put(rec, "lp", Value(0));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn)
            put_in("pozycje", r, "ryczalt", Value(0));
    }
    const auto items = main_items(odn);
    ASSERT_FALSE(items.empty());
    put_in("pozycje", items[0], "ryczalt", Value(8.5));
    put_in("pozycje", items[0], "wartosc_p", Value(50.60));
    put_in("pozycje", items[0], "old_cw", Value(0.0));
    db::WorkArea& h = area("naglowek");
    h.go_to(rec);
    const std::string nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
    run("Wybo`r numeru dokumentu", odn, 4);
    db::WorkArea& w = area("ryczalt");
    int entries = 0;
    for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
        w.go_to(i);
        if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_NEAR(db::field_num(w, "kw_3"), 51.0, 0.005);  // 8.5 %
        EXPECT_EQ(platform::alltrim(db::field_text(w, "opis")), "Fa " + nr);
    }
    EXPECT_EQ(entries, 1);
}

// A sale in euro enters the lump-sum register in złoty at the average NBP rate for income tax
// (4.3211 here, the rate record of 1 March, the last one before the day before the receipt date
// of 10 March; not the record of 10 March), each amount converted first and the złoty then
// rounded in the posting's unit (whole złoty): 100.13 EUR at 3 % is 432.67 zł, 433 (rounded in
// euro first it would be 100, so 432), 10.40 EUR at 8.5 % is 44.94 zł, 45 (not 10, so 43); the
// entry names the rate it was converted at.
TEST_F(BookRun, ALumpSumEntryOfASaleInEuroIsConvertedAtTheIncomeTaxRate) {
    month();
    for (const char* f : {"_wrk_ksiega", "p_ksiega"}) set(f, Value(false));
    for (const char* f : {"_wrk_ryczalt", "p_ryczalt"}) set(f, Value(true));
    set("sp_zaokr", Value(1));
    for (const char* t : {"RYCZALT", "RYCZAL_S"})
        if (!db::_test_open(t)) {
            ASSERT_TRUE(db::_open_set(t, "S"));
        }
    const auto [odn, rec] = sale_in_euro();
    ASSERT_FALSE(odn.empty());
    put(rec, "lp", Value(0));
    put(rec, "data_wpl", Value(make_date(2024, 3, 10)));
    put(rec, "data_dok", Value(make_date(2024, 3, 12)));  // issued after the sale
    db::WorkArea& rates = area("waluty");
    for (uint32_t r = 1; r <= rates.table().record_count(); ++r) {
        rates.go_to(r);
        if (db::field_text(rates, "id_kurs") == "000077")
            put_in("waluty", r, "kurs_sred", Value(4.3211, 10, 4));
    }
    // The rate of the receipt date itself is not the one: the day before's is.
    add("waluty", {{"id_kurs", Value("000078")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 10))},
                   {"kurs_wal_z", Value(5.1)},
                   {"kurs_wal_s", Value(5.2)},
                   {"kurs_sred", Value(5.0)}});
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn)
            put_in("pozycje", r, "ryczalt", Value(0));
    }
    const auto items = main_items(odn);
    ASSERT_FALSE(items.empty());
    put_in("pozycje", items[0], "ryczalt", Value(3));
    put_in("pozycje", items[0], "wwartosc_p", Value(100.13));
    put_in("pozycje", items[0], "wold_cw", Value(0.0));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},
                    {"nr_poz", Value("    9")},
                    {"material", Value("B")},
                    {"magazyn", Value(1)},
                    {"ryczalt", Value(8.5)},
                    {"wwartosc_p", Value(10.40)},
                    {"wartosc_p", Value(43.68)}});
    run("Wybo`r numeru dokumentu", odn, 4);
    db::WorkArea& w = area("ryczalt");
    int entries = 0;
    for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
        w.go_to(i);
        if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_NEAR(db::field_num(w, "kw_1"), 433.0, 0.005);
        EXPECT_NEAR(db::field_num(w, "kw_3"), 45.0, 0.005);
        EXPECT_NEAR(db::field_num(w, "kw_0"), 0.0, 0.005);
        EXPECT_EQ(db::field_text(w, "id_kurs"), "000077");
        EXPECT_EQ(db::field_num(w, "kurs_walut"), 3);
    }
    EXPECT_EQ(entries, 1);
}
// A collective unit of receipts (a fiscal sale kind) enters the book with the net of the rate
// sums of their lines, the structure the VAT register takes for the day, not the headers' own
// values.
TEST_F(BookRun, ACollectiveUnitOfReceiptsEntersTheNetOfTheirRateSums) {
    month();
    mark_kind("Fa ", {{"fiskalny", "1"}, {"oper_kier", "s"}, {"magazyn", "3"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    double lines = 0;
    db::WorkArea& h = area("naglowek");
    db::WorkArea& p = area("pozycje");
    for (auto [odn, rec] : fa) {
        put(rec, "lp", Value(0));
        for (uint32_t r : main_items(odn)) {
            p.go_to(r);
            lines += db::field_num(p, "wartosc_p");
        }
        h.go_to(rec);
        put(rec, "wartosc", Value(db::field_num(h, "wartosc") + 5));
    }
    ASSERT_GT(lines, 0);
    const auto before = book();
    std::set<double> known;
    for (const auto& [odn, e] : before) known.insert(e.positions.begin(), e.positions.end());
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER})  // the whole period
        platform::term::push_key(k);
    platform::term::push_key(platform::term::K_ENTER);  // the description of economic events
    for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
        platform::term::push_key(k);
    run("Wszystkie", "", 4, "", true);
    double entered = 0;
    int rows = 0;
    db::WorkArea& k = area("ksiega");
    for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
        k.go_to(i);
        if (k.table().deleted() || known.count(db::field_num(k, "lp"))) continue;
        ++rows;
        entered += db::field_num(k, "kwota");
    }
    EXPECT_EQ(rows, 1);
    EXPECT_NEAR(entered, lines, 0.005);
}

// A receipt of goods that names the supplier's invoice enters the VAT register of that
// invoice's kind, under its own reference, as the receipt's save enters it: here
// the receipt's own kind keeps no register.
TEST_F(VatRun, AReceiptOfGoodsEntersTheRegisterOfTheSuppliersDocumentsKind) {
    march();
    mark_kind("Pz ", {{"rodz_ewid", "  "}, {"nr_ewid", "   "}, {"vat", "0"}});
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fz ")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("ZV")},
                     {"nr_ewid", Value("2  ")},
                     {"vat", Value("0")}});
    const uint32_t pz = header_of("Pz ");
    ASSERT_NE(pz, 0u);
    put(pz, "do_vat", Value(0));
    put(pz, "dok_obcego", Value("Fz "));
    put(pz, "nr_obcego", Value("FZ/7"));
    const std::string odn = reference_of(pz);
    double net = 0;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : main_items(odn)) {
        put_in("pozycje", r, "odl_vat", Value("P"));
        put_in("pozycje", r, "vat_symbol", Value("S"));
        p.go_to(r);
        net += platform::e_round(db::field_num(p, "ilosc") * db::field_num(p, "cena"), 2);
    }
    ASSERT_GT(net, 0);
    delete_all("vat");
    ASSERT_TRUE(platform::suite::ini_stawki(2));  // the purchase rates, "S" at 23 %
    kind_ = "Pz ";
    run("Wybo`r numeru dokumentu", odn, 1);
    EXPECT_EQ(mark(pz), 1);
    db::WorkArea& v = area("vat");
    int entries = 0;
    for (uint32_t i = 1; i <= v.table().record_count(); ++i) {
        v.go_to(i);
        if (v.table().deleted() || db::field_text(v, "odnosnik") != odn) continue;
        ++entries;
        EXPECT_EQ(db::field_text(v, "rodz_ewid"), "ZV");
        EXPECT_EQ(db::field_text(v, "nr_ewid"), "2  ");
        EXPECT_NEAR(db::field_num(v, "netto_bezp"), net, 0.005);
    }
    EXPECT_EQ(entries, 1);
}

// After the statement the VAT register is offered for a kind of the register unless the kind's
// VAT setting is "2": then neither the question nor a message comes, and nothing is posted.
TEST_F(VatRun, TheRegisterIsNotOfferedForAKindWithVatSettingTwo) {
    for (const char* n : {"_wrk_ksiega", "p_ksiega", "_wrk_ryczalt", "p_ryczalt", "_wrk_fk", "p_fk",
                          "_wrk_rozrach"})
        set(n, Value(false));
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    questions_ = true;
    for (const auto& [vat, offered] :
         {std::pair<const char*, bool>{"2", false}, std::pair<const char*, bool>{"0", true}}) {
        SCOPED_TRACE(vat);
        mark_kind("Fa ", {{"vat", vat}});
        put(rec, "do_vat", Value(0));
        delete_all("vat");
        // Yes to the question, when it comes; the run's end window.
        run("Wybo`r numeru dokumentu", odn, 1, "\r");
        platform::term::clear_keyboard();
        EXPECT_EQ(mark(rec), offered ? 1 : 0);
        EXPECT_EQ(register_entries().count(odn), offered ? 1u : 0u);
    }
}

// A kind without a currency of its own lets each document have one: one by one, every document
// goes to each module in its own currency, whichever comes first. The euro invoice (100.00 +
// 23.00 EUR; 420.00 + 96.60 zł at its own rate) is entered at the average rate of 4.0 where the
// module keeps złoty, in euro where it keeps the currency; the złoty one as it is.

TEST_F(VatRun, OneByOneEachDocumentEntersTheRegisterInItsOwnCurrency) {
    in_both_orders([&](bool euro_first) {
        march();
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) put(rec, "do_vat", Value(0));
        delete_all("vat");
        run();
        const auto entries = register_entries();
        ASSERT_EQ(entries.count(m.euro), 1u);
        EXPECT_NEAR(entries.at(m.euro).net, 400.0, 0.005);
        EXPECT_NEAR(entries.at(m.euro).vat, 92.0, 0.005);
        const auto [net, vat] = zl_amounts(m);
        ASSERT_GT(net, 0);
        ASSERT_EQ(entries.count(m.zl), 1u);
        EXPECT_NEAR(entries.at(m.zl).net, net, 0.005);
        EXPECT_NEAR(entries.at(m.zl).vat, vat, 0.005);
        EXPECT_EQ(mark(m.euro_rec), 1);
        EXPECT_EQ(mark(m.zl_rec), 1);
    });
}

TEST_F(FkRun, OneByOneEachDocumentIsPostedInItsOwnCurrency) {
    in_both_orders([&](bool euro_first) {
        march();
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) put(rec, "do_fk", Value(0));
        set("sp_fktowar", Value(1));
        run("Wszystkie - pojedynczo", "", 2);
        const auto p = posted();
        const auto [net, vat] = zl_amounts(m);
        ASSERT_EQ(p.count(m.euro), 1u);
        EXPECT_NEAR(p.at(m.euro).amount, 400.0 + 92.0, 0.005);
        ASSERT_EQ(p.count(m.zl), 1u);
        EXPECT_NEAR(p.at(m.zl).amount, net + vat, 0.005);
        EXPECT_EQ(fk_mark(m.euro_rec), 1);
        EXPECT_EQ(fk_mark(m.zl_rec), 1);
    });
}

TEST_F(SettleRun, OneByOneEachDocumentIsSettledInItsOwnCurrency) {
    in_both_orders([&](bool euro_first) {
        month();
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) {
            put(rec, "rozrach", Value(false));
            put(rec, "data_plat", Value(make_date(2024, 4, 15)));
        }
        clear_settlements();
        auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        terminal.key(platform::term::K_CTRL_W).key(platform::term::K_CTRL_W);
        run("Wszystkie - pojedynczo", "", 5);
        const auto [net, vat] = zl_amounts(m);
        std::map<std::string, std::tuple<double, double, std::string>> by_ref;
        db::WorkArea& r = area("rozrach");
        for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
            r.go_to(i);
            if (r.table().deleted()) continue;
            by_ref[db::field_text(r, "vat_odn")] = {db::field_num(r, "wartosc"),
                                                    db::field_num(r, "kw_pod_doz"),
                                                    db::field_text(r, "waluta")};
        }
        ASSERT_EQ(by_ref.count(m.euro), 1u);
        EXPECT_NEAR(std::get<0>(by_ref[m.euro]), 123.0, 0.005);
        EXPECT_NEAR(std::get<1>(by_ref[m.euro]), 0.0, 0.005);
        EXPECT_EQ(std::get<2>(by_ref[m.euro]), "EUR");
        ASSERT_EQ(by_ref.count(m.zl), 1u);
        EXPECT_NEAR(std::get<0>(by_ref[m.zl]), net + vat, 0.005);
        EXPECT_NEAR(std::get<1>(by_ref[m.zl]), vat, 0.005);
        EXPECT_EQ(std::get<2>(by_ref[m.zl]), "PLN");
        EXPECT_TRUE(settled(m.euro_rec));
        EXPECT_TRUE(settled(m.zl_rec));
    });
}

TEST_F(CashRun, OneByOneEachDocumentIsReceivedInItsOwnCurrency) {
    in_both_orders([&](bool euro_first) {
        month();
        mark_kind("Fa ", {{"rozrach", "0"}});
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) put(rec, "do_kasy", Value(0));
        db::WorkArea& k = area("kasa_obr");
        const uint32_t rows = k.table().record_count();
        run("Wszystkie - pojedynczo", "", 3);
        std::map<std::string, double> received;  // by number
        for (uint32_t i = rows + 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (!k.table().deleted())
                received[platform::alltrim(db::field_text(k, "nr_dowodu"))] +=
                    db::field_num(k, "kwota");
        }
        db::WorkArea& h = area("naglowek");
        h.go_to(m.euro_rec);
        const std::string euro_nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
        h.go_to(m.zl_rec);
        const std::string zl_nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
        const auto [net, vat] = zl_amounts(m);
        EXPECT_EQ(received.size(), 2u);
        EXPECT_NEAR(received[euro_nr], 123.0, 0.005);
        EXPECT_NEAR(received[zl_nr], net + vat, 0.005);
    });
}

TEST_F(BookRun, OneByOneEachDocumentEntersTheBookInItsOwnCurrency) {
    in_both_orders([&](bool euro_first) {
        month();
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) put(rec, "lp", Value(0));
        delete_all("ksiega");
        run("Wszystkie - pojedynczo", "", 4, "\r");  // the description of economic events
        const auto b = book();
        const auto [net, vat] = zl_amounts(m);
        ASSERT_EQ(b.count(m.euro), 1u);
        EXPECT_NEAR(b.at(m.euro).amount, 400.0, 0.005);
        ASSERT_EQ(b.count(m.zl), 1u);
        EXPECT_NEAR(b.at(m.zl).amount, net, 0.005);
    });
}

// A sale in euro enters a book kept in a rounding unit converted first, then rounded in złoty:
// 100.40 EUR at 4.0 is 401.60 zł, 402 in whole złoty (rounded in euro first, 400); 100.44 EUR
// is 401.76 zł, 401.80 in tenths (rounded in euro first, 100.40 and 401.60).
TEST_F(BookRun, ASaleInEuroIsRoundedInZlotyAfterItsConversion) {
    const struct { double unit, euro, zl; } cases[] = {{1, 100.40, 402.0}, {0.1, 100.44, 401.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        month();
        set("sp_zaokr", Value(c.unit));
        const auto [odn, rec] = sale_in_euro();
        ASSERT_FALSE(odn.empty());
        put(rec, "lp", Value(0));
        put(rec, "wal_wart", Value(c.euro));
        put(rec, "data_wpl", Value(make_date(2024, 3, 10)));
        delete_all("ksiega");
        run("Wybo`r numeru dokumentu", odn, 4, "\r");
        const auto b = book();
        ASSERT_EQ(b.count(odn), 1u);
        EXPECT_NEAR(b.at(odn).amount, c.zl, 0.005);
    }
}

// The gross, net and VAT finance-accounting is handed with a document (its private amounts, as
// the module finds them while it posts), under a rate table whose symbol "A" is the deposit
// packaging's (0 %): a line of 100.00 at 23 % and a deposit of 20.00 give a gross of 143.00, a
// VAT of 23.00 and a net of the two nets less the deposit's gross, 120.00 - 20.00 = 100.00.
TEST_F(FkRun, TheDocumentsGrossNetAndVatReachTheModule) {
    march();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    auto rows = platform::suite::standard_vat_rates();
    int last = 0;
    for (const auto& r : rows)
        if (r.rodzaj == 1) last = std::max(last, r.pozycja);
    rows.push_back({1, "", last + 1, "A", 0, "kaucja", true});
    ASSERT_TRUE(platform::suite::load_vat_rates(rows, 1, ""));
    const auto items = main_items(odn);
    ASSERT_FALSE(items.empty());
    for (uint32_t r : items) {
        const bool first = r == items.front();
        put_in("pozycje", r, "vat_symbol", Value("S"));
        put_in("pozycje", r, "wartosc_p", Value(first ? 100.0 : 0.0));
        put_in("pozycje", r, "kw_podatku", Value(first ? 23.0 : 0.0));
    }
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},
                    {"nr_poz", Value("    9")},
                    {"material", Value("B")},
                    {"magazyn", Value(1)},
                    {"vat_symbol", Value("A")},
                    {"wartosc_p", Value(20.0)},
                    {"kw_podatku", Value(0.0)}});
    put(rec, "do_fk", Value(0));
    set("sp_fktowar", Value(1));
    std::optional<std::array<double, 3>> handed;
    platform::suite::set_posting_fault([&](std::string_view point) {
        if (point == "fk:record" && !handed)
            handed =
                std::array<double, 3>{mv::num("F_BRUTTO"), mv::num("F_NETTO"), mv::num("F_VAT")};
    });
    run("Wybo`r numeru dokumentu", odn, 2);
    platform::suite::set_posting_fault(nullptr);
    EXPECT_EQ(fk_mark(rec), 1);
    ASSERT_TRUE(handed.has_value());
    EXPECT_NEAR((*handed)[0], 143.00, 0.005);
    EXPECT_NEAR((*handed)[1], 100.00, 0.005);
    EXPECT_NEAR((*handed)[2], 23.00, 0.005);
}

// A collective unit the register refuses (its invoices have no amount at any rate) takes its
// collective header away again: no header is left for an entry that was not made, and neither
// invoice is marked.
TEST_F(VatRun, ACollectiveHeaderWhoseEntryIsRefusedIsTakenAway) {
    march();
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    db::WorkArea& p = area("pozycje");
    for (auto [odn, rec] : fa) {
        put(rec, "do_vat", Value(0));
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn) continue;
            put_in("pozycje", r, "wartosc_p", Value(0.0));
            put_in("pozycje", r, "kw_podatku", Value(0.0));
        }
    }
    delete_all("vat");
    db::WorkArea& h = area("naglowek");
    auto live = [&] {
        size_t n = 0;
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (!h.table().deleted()) ++n;
        }
        return n;
    };
    const size_t before = live();
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day: two units
    for (int u = 0; u < 2; ++u)
        for (int k : {platform::term::K_F2, platform::term::K_ENTER, platform::term::K_ENTER})
            platform::term::push_key(k);
    run("Wszystkie", "", 1, "", true);
    EXPECT_GT(h.table().record_count(), 0u);
    EXPECT_EQ(live(), before);
    EXPECT_TRUE(register_entries().empty());
    for (auto [odn, rec] : fa) EXPECT_EQ(mark(rec), 0) << odn;
}

// A złoty sale's receivable is its złoty gross with its VAT, not what its currency fields hold.
TEST_F(SettleRun, AZlotySaleIsSettledWithItsZlotyGrossAndVat) {
    month();
    const auto fa = invoices();
    ASSERT_FALSE(fa.empty());
    const auto [odn, rec] = *fa.begin();
    put(rec, "rozrach", Value(false));
    put(rec, "data_plat", Value(make_date(2024, 4, 15)));
    put(rec, "waluta", Value("PLN"));
    put(rec, "wartosc", Value(200.0));
    put(rec, "kw_podatku", Value(46.0));
    put(rec, "wal_wart", Value(50.0));
    put(rec, "wal_vat", Value(11.5));
    clear_settlements();
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    terminal.key(platform::term::K_CTRL_W);
    run("Wybo`r numeru dokumentu", odn, 5);
    db::WorkArea& r = area("rozrach");
    int found = 0;
    for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
        r.go_to(i);
        if (r.table().deleted()) continue;
        ++found;
        EXPECT_NEAR(db::field_num(r, "wartosc"), 246.0, 0.005);
        EXPECT_NEAR(db::field_num(r, "kw_pod_doz"), 46.0, 0.005);
        EXPECT_EQ(db::field_text(r, "waluta"), "PLN");
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(settled(rec));
}

// A collective entry is in one currency, that of the first document the run takes: of a kind
// without a currency of its own, a document in another currency is left out (told, for the
// posting one by one) and stays unmarked, and the entry holds the first one's amount alone:
// 100.00 EUR at 4.0, 400.00 zł, or the złoty invoice's net. The run one by one then posts the
// one left in its own currency.
TEST_F(BookRun, ACollectiveEntryTakesOnlyTheDocumentsInItsFirstDocumentsCurrency) {
    in_both_orders([&](bool euro_first) {
        month();
        const Mixed m = mixed_currencies(euro_first);
        for (auto [odn, rec] : invoices()) put(rec, "lp", Value(0));
        delete_all("ksiega");
        const auto [net, vat] = zl_amounts(m);
        platform::term::clear_keyboard();
        // The whole period, the description of economic events, the message of the document
        // left out, the entry's number and remarks.
        for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER, platform::term::K_ENTER,
                      platform::term::K_ENTER, platform::term::K_F2, platform::term::K_ENTER,
                      platform::term::K_ENTER})
            platform::term::push_key(k);
        run("Wszystkie", "", 4, "", true);
        db::WorkArea& k = area("ksiega");
        int entries = 0;
        double kwota = 0;
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (k.table().deleted()) continue;
            ++entries;
            kwota += db::field_num(k, "kwota");
        }
        EXPECT_EQ(entries, 1);
        EXPECT_NEAR(kwota, euro_first ? 400.0 : net, 0.005);
        db::WorkArea& h = area("naglowek");
        h.go_to(euro_first ? m.euro_rec : m.zl_rec);
        EXPECT_GT(db::field_num(h, "lp"), 0);
        h.go_to(euro_first ? m.zl_rec : m.euro_rec);
        EXPECT_EQ(db::field_num(h, "lp"), 0);
        platform::term::clear_keyboard();
        run("Wszystkie - pojedynczo", "", 4, "\r");
        const auto b = book();
        const std::string left = euro_first ? m.zl : m.euro;
        ASSERT_EQ(b.count(left), 1u);
        EXPECT_NEAR(b.at(left).amount, euro_first ? net : 400.0, 0.005);
    });
}

// A collective unit of sales in euro reaches finance-accounting converted at the income-tax rate
// of the day before the receipt date of its last document: two sales of 100.00 + 23.00 EUR
// received on 10 and 25 March, the rate of 24 March (the record of 20 March, 5.0), 1230.00 zł
// in all (at the first one's rate of 4.0 it would be 984.00).
TEST_F(FkRun, ACollectiveUnitInEuroIsConvertedAtTheRateOfItsLastDocument) {
    march();
    const auto [first, first_rec] = sale_in_euro();
    const auto [last, last_rec] = sale_in_euro(true);
    ASSERT_NE(first, last);
    add("waluty", {{"id_kurs", Value("000079")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 3, 20))},
                   {"kurs_wal_z", Value(5.1)},
                   {"kurs_wal_s", Value(5.2)},
                   {"kurs_sred", Value(5.0)}});
    db::WorkArea& h = area("naglowek");
    for (uint32_t rec : {first_rec, last_rec}) {
        put(rec, "do_fk", Value(0));
        h.go_to(rec);
        put(rec, "data_wpl", db::field_value(h, "data_dok"));
    }
    set("sp_fktowar", Value(1));
    db::WorkArea& f = area("fk_dok");
    const uint32_t rows = f.table().record_count();
    platform::term::clear_keyboard();
    for (int k : {platform::term::K_RIGHT, platform::term::K_ENTER})  // the whole period
        platform::term::push_key(k);
    run("Wszystkie", "", 2, "", true);
    double amount = 0;
    for (uint32_t r = rows + 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        if (!f.table().deleted() && db::field_text(f, "rodzaj") == "S")
            amount += db::field_num(f, "kwota");
    }
    EXPECT_NEAR(amount, 1230.0, 0.005);
    EXPECT_EQ(fk_mark(first_rec), 1);
    EXPECT_EQ(fk_mark(last_rec), 1);
}

// The cash run pays a sale where its settlement stands: on the payer's account when the
// settlements run put it there, settled there from the start or moved there from the customer's
// by a second run (the customer's entry then stays at 0.00, not paid below it). The whole gross
// is paid once, under the payer's entry, and the cash row is the payer's.
TEST_F(SettleRun, TheCashRunPaysASaleOnThePayersAccountWhereItsSettlementStands) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "settled at the customer, then moved" : "settled at the payer");
        if (moved) {
            TearDown();
            SetUp();
        }
        month();
        for (const char* t : {"PLATNOSC", "KASA_OBR"})
            if (!db::_test_open(t)) {
                ASSERT_TRUE(db::_open_set(t, "S"));
            }
        delete_all("platnosc");
        delete_all("kasa_obr");
        const auto fa = invoices();
        ASSERT_FALSE(fa.empty());
        const auto [odn, rec] = *fa.begin();
        put(rec, "rozrach", Value(false));
        put(rec, "do_kasy", Value(0));
        put(rec, "data_plat", Value(make_date(2024, 4, 15)));
        put(rec, "platnik", Value("    77"));
        db::WorkArea& h = area("naglowek");
        h.go_to(rec);
        const std::string kontrahent = db::field_text(h, "kontrahent");
        const std::string nr = db::field_text(h, "nr_dowodu");
        const double gross = db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku");
        ASSERT_GT(gross, 0);
        clear_settlements();
        auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
        if (moved) {
            set("sp_kontr", Value(1));
            terminal.key(platform::term::K_CTRL_W);
            run("Wybo`r numeru dokumentu", odn, 5);
            ASSERT_TRUE(settled(rec));
            put(rec, "rozrach", Value(false));
        }
        set("sp_kontr", Value(3));
        terminal.key(platform::term::K_CTRL_W);
        run("Wybo`r numeru dokumentu", odn, 5);
        ASSERT_TRUE(settled(rec));
        run("Wybo`r numeru dokumentu", odn, 3);
        // What each party's entry has still to pay, and the payments and cash rows by party.
        std::map<std::string, double> due, paid, cash;
        db::WorkArea& r = area("rozrach");
        for (uint32_t i = 1; i <= r.table().record_count(); ++i) {
            r.go_to(i);
            if (r.table().deleted()) continue;
            EXPECT_EQ(db::field_text(r, "nr_dowodu").substr(0, nr.size()), nr);
            due[db::field_text(r, "kontrahent")] += db::field_num(r, "do_zaplaty");
        }
        db::WorkArea& p = area("platnosc");
        for (uint32_t i = 1; i <= p.table().record_count(); ++i) {
            p.go_to(i);
            if (!p.table().deleted())
                paid[db::field_text(p, "kontrahent")] += db::field_num(p, "kwota");
        }
        db::WorkArea& k = area("kasa_obr");
        for (uint32_t i = 1; i <= k.table().record_count(); ++i) {
            k.go_to(i);
            if (!k.table().deleted())
                cash[db::field_text(k, "kontrahent")] += db::field_num(k, "kwota");
        }
        ASSERT_EQ(due.count("    77"), 1u);
        EXPECT_NEAR(due["    77"], 0.0, 0.005);
        if (moved) {
            ASSERT_EQ(due.count(kontrahent), 1u);
            EXPECT_NEAR(due[kontrahent], 0.0, 0.005);
        } else {
            EXPECT_EQ(due.count(kontrahent), 0u);
        }
        EXPECT_EQ(paid.size(), 1u);
        EXPECT_NEAR(paid["    77"], gross, 0.005);
        EXPECT_EQ(cash.size(), 1u);
        EXPECT_NEAR(cash["    77"], gross, 0.005);
        h.go_to(rec);
        EXPECT_EQ(db::field_num(h, "do_kasy"), 1);
    }
}

// A collective cash run asks about a document the settlements do not show paid: an invoice
// settled on its payer's account is found there and not asked about (an answer No to the
// question would stop the run with nothing received).
TEST_F(SettleRun, ACollectiveCashRunFindsTheSettlementOnThePayersAccount) {
    month();
    if (!db::_test_open("KASA_OBR")) {
        ASSERT_TRUE(db::_open_set("KASA_OBR", "S"));
    }
    mark_kind("Fa ", {{"rozrach", "1"}});
    const auto fa = invoices();
    ASSERT_EQ(fa.size(), 2u);
    for (auto [odn, rec] : fa) {
        put(rec, "rozrach", Value(false));
        put(rec, "do_kasy", Value(0));
        put(rec, "data_plat", Value(make_date(2024, 4, 15)));
        put(rec, "platnik", Value("    77"));
    }
    clear_settlements();
    set("sp_kontr", Value(3));
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    terminal.key(platform::term::K_CTRL_W).key(platform::term::K_CTRL_W);
    run("Wszystkie - pojedynczo", "", 5);
    platform::term::clear_keyboard();
    platform::term::push_key(platform::term::K_ENTER);  // day by day
    for (size_t i = 0; i < fa.size(); ++i) platform::term::push_key('N');
    run("Wszystkie", "", 3, "", true);
    db::WorkArea& h = area("naglowek");
    for (auto [odn, rec] : fa) {
        h.go_to(rec);
        EXPECT_TRUE(settled(rec)) << odn;
        EXPECT_EQ(db::field_num(h, "do_kasy"), 1) << odn;
    }
}
