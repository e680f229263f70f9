// A serial task run on the demo data folder with its documents: a monthly task due today issues
// one invoice, a copy of its last document with the kind's next number, takes it as its last
// document and moves to the term a month later, all in the run's log; a task without a term
// is logged as not run and nothing is issued.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desk/serial/cycle.h"
#include "desk/serial/run_task.h"
#include "desk/serial/serial.h"
#include "documents/serial_errors.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/append_seam.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/term/colour.h"
#include "platform/toolkit/print_dev.h"
#include "sales/driver.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"
#include "tests/support/other_station.h"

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
    // Not printed in the run: the task is marked as waiting for its print, selected ("3").
    EXPECT_EQ(marked, 1);
    db::WorkArea& t = area("tym_ser");
    std::vector<std::string> entries;
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted())
            entries.push_back(platform::alltrim(platform::str(db::field_num(t, "nr_rek"), 7)) +
                              ":" + db::field_text(t, "zazn"));
    }
    EXPECT_EQ(entries, std::vector<std::string>{std::to_string(f.recno()) + ":3"});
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

// A monthly task on the 31st of working days, moved to the previous working day: the term of
// January is Friday 29.01.2027 for the planned Sunday 31.01. Run on its term it moves on to
// February (planned Sunday 28.02.2027, term Friday 26.02.2027), never to Monday 01.02 for the
// January it has just issued.
TEST_F(SerialTaskRun, AMonthRunBeforeItsPlannedDayIsNotDueAgainAfterIt) {
    const std::string odn = model();
    task(odn, "M  131RP", platform::make_date(2027, 1, 31));
    db::WorkArea& f = area("fakt_ser");
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(f, "d_term", Value(platform::make_date(2027, 1, 29)));
        f.table().flush_record();
        db::_db_unlock(1);
    }
    const size_t headers = live_headers();
    double marked = 0;
    EXPECT_TRUE(documents::jedno_zadanie(2, marked, false));
    EXPECT_EQ(live_headers(), headers + 1);
    EXPECT_NE(db::field_text(f, "odn_biez"), odn);
    EXPECT_EQ(platform::dtoc(db::field_value(f, "d_plan").date()), "28.02.2027");
    EXPECT_EQ(platform::dtoc(db::field_value(f, "d_term").date()), "26.02.2027");
    EXPECT_EQ(db::field_text(f, "zazn"), " ");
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

db::WorkArea& area_of(const char* alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw std::runtime_error(std::string("not open: ") + alias);
    return *w;
}

// The queue of the issued documents in the mark table: entry per task record with its mark.
void queue(std::initializer_list<std::pair<double, const char*>> entries) {
    db::WorkArea& t = area_of("tym_ser");
    db::AreaGuard g(t.number());
    for (const auto& [rec, zazn] : entries) {
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(t, "nr_rek", Value(rec, 7, 0));
        db::put_field(t, "zazn", Value(zazn));
        t.table().flush_record();
    }
}

std::vector<std::string> marks() {
    std::vector<std::string> out;
    db::WorkArea& t = area_of("tym_ser");
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted())
            out.push_back(platform::str(db::field_num(t, "nr_rek"), 1) + ":" +
                          db::field_text(t, "zazn"));
    }
    return out;
}

// The batch print takes the selected entries: a task's last document printed to the file and
// its entry removed; a deselected entry stays; a task whose document is gone is logged and
// keeps its entry.
TEST_F(SerialTaskRun, TheBatchPrintPrintsTheSelectedDocumentsAndKeepsTheRest) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::today());       // 1: printed
    task(odn, "M  115WN", platform::today());       // 2: deselected
    task("ZZZZZZ", "M  115WN", platform::today());  // 3: its document is gone
    queue({{1, "3"}, {2, "4"}, {3, "3"}});
    platform::tk::set_report_folder(dir);
    mv::assign("rap_file", Value("seryjne.txt"));
    const bool ok = documents::dr_ser_dok(3, 1, 0, 2, true);
    platform::tk::set_report_folder("");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::filesystem::exists(dir + "/seryjne.txt"))
        << ::testing::PrintToString(run_log());
    EXPECT_EQ(marks(), (std::vector<std::string>{"2:4", "3:3"}));
    const std::vector<std::string> log = run_log();
    bool gone = false;
    for (const std::string& l : log)
        gone = gone || l.find("Brak dokumentu w bazie NAGLOWEK") != std::string::npos;
    EXPECT_TRUE(gone) << ::testing::PrintToString(log);
    std::ifstream in(dir + "/seryjne.txt", std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(in)), {});
    // One copy of the one document found: a single invoice on the file.
    size_t copies = 0;
    for (size_t at = printed.find("FAKTURA VAT nr"); at != std::string::npos;
         at = printed.find("FAKTURA VAT nr", at + 1))
        ++copies;
    EXPECT_EQ(copies, 1u) << printed.substr(0, 2000);
}

// The mark column and the row colour of a task from its state, its term and its mark-table
// entry, with coloured rows: 4 no term found, 5 a document left unprinted, 6 due for the run
// (marked or not), 1 otherwise.
TEST_F(SerialTaskRun, TheMarkAndColourOfATaskFollowItsState) {
    struct Case {
        const char* zazn;
        bool due;
        const char* entry;  // nullptr: no entry in the mark table
        const char* mark;
        int colour;
    };
    const Case cases[] = {
        {"2", true, nullptr, " ", 4}, {"2", true, "3", "*", 4},     {" ", true, "3", "*", 5},
        {" ", false, "4", " ", 5},    {" ", true, nullptr, "*", 6}, {" ", true, " ", " ", 6},
        {"0", true, " ", " ", 6},     {"1", true, nullptr, "*", 1}, {" ", false, nullptr, " ", 1},
        {"1", true, " ", " ", 1},
    };
    mv::assign("sp_kolory", Value(1.0));
    const std::string odn = model();
    double rec = 0;
    for (const Case& c : cases) {
        task(odn, "M  115WN", c.due ? platform::today() : platform::Date{platform::today().jd + 5},
             c.zazn);
        rec = area("fakt_ser").recno();
        if (c.entry) queue({{rec, c.entry}});
    }
    db::WorkArea& f = area("fakt_ser");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        f.go_to(static_cast<uint32_t>(rec) - static_cast<uint32_t>(std::size(cases) - 1 - i));
        EXPECT_EQ(documents::zaznacz(), cases[i].mark);
        EXPECT_EQ(documents::ser_kolory(), cases[i].colour);
    }
}

// Two queued documents in two copies each on the printer: without two documents to a page every
// copy ends its page but the very last one (which the closing of the printer ends); with them,
// on a page long enough, the copies of one document share a page and only a document's last
// copy ends it.
TEST_F(SerialTaskRun, TheCopiesOfTheBatchEndTheirPagesByTheTwoToAPageSetting) {
    const std::string odn = model();
    const std::string prn = dir + "/drukarka.prn";
    const platform::tk::PrinterConfig before = platform::tk::printer_config();
    platform::tk::PrinterConfig c;
    c.kind = platform::tk::PrinterConfig::Kind::DeviceFile;
    c.name = prn;
    platform::tk::set_printer_config(c);
    mv::assign("p_licz_wie", Value(10000));
    // As at the program's start: the entries printed by the first pass are passed over.
    const bool deleted_before = db::set_deleted(true);
    task(odn, "M  115WN", platform::today());
    task(odn, "M  115WN", platform::today());
    for (const auto& [dwa, pages] : {std::pair{false, 4}, std::pair{true, 2}}) {
        SCOPED_TRACE(dwa ? "two to a page" : "one to a page");
        std::filesystem::remove(prn);
        mv::assign("sp_dwa", Value(dwa));
        queue({{1, "3"}, {2, "3"}});
        ASSERT_TRUE(documents::dr_ser_dok(1, 2, 0, 2, true));
        EXPECT_EQ(marks(), std::vector<std::string>{});
        std::ifstream in(prn, std::ios::binary);
        const std::string printed((std::istreambuf_iterator<char>(in)), {});
        size_t copies = 0;
        for (size_t at = printed.find("FAKTURA VAT nr"); at != std::string::npos;
             at = printed.find("FAKTURA VAT nr", at + 1))
            ++copies;
        EXPECT_EQ(copies, 4u);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), pages);
    }
    platform::tk::set_printer_config(before);
    db::set_deleted(deleted_before);
}

// A queue of deselected entries alone has nothing to print: the batch print says so after its
// question and asks for no copies; the entry keeps its mark.
TEST_F(SerialTaskRun, AQueueOfDeselectedEntriesAloneHasNothingToPrint) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::today());
    queue({{1, "4"}});
    std::string seen;
    keys()
        .key(platform::term::K_ENTER)
        .action([&] { seen = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);
    bool koniec = true;
    EXPECT_FALSE(documents::ser_dr_all(koniec));
    EXPECT_FALSE(koniec);
    EXPECT_NE(seen.find("Brak dokumentów do wydrukowania"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Ilość egzemplarzy"), std::string::npos) << seen;
    EXPECT_EQ(marks(), std::vector<std::string>{"1:4"});
    EXPECT_EQ(keys().pending(), 0u);
}

// The second format's copies are printed only for a document whose print formats name a second
// one: one copy of each format asked, a document of one format comes out once (no second format
// tried), of two twice.
TEST_F(SerialTaskRun, TheSecondFormatIsPrintedOnlyForADocumentThatHasOne) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::today());
    db::WorkArea& n = area("naglowek");
    uint32_t rec = 0;
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        if (!n.table().deleted() && db::field_text(n, "odnosnik") == odn) rec = r;
    }
    ASSERT_NE(rec, 0u);
    platform::tk::set_report_folder(dir);
    // As at the program's start: the entry printed by the first pass is passed over.
    const bool deleted_before = db::set_deleted(true);
    for (const auto& [formats, copies] : {std::pair{"F", 1u}, std::pair{"FF", 2u}}) {
        SCOPED_TRACE(formats);
        n.go_to(rec);
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "rodzaj_fa", Value(formats));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        std::filesystem::remove(dir + "/seryjne.txt");
        mv::assign("rap_file", Value("seryjne.txt"));
        queue({{1, "3"}});
        ASSERT_TRUE(documents::dr_ser_dok(3, 1, 1, 1, true));
        std::ifstream in(dir + "/seryjne.txt", std::ios::binary);
        const std::string printed((std::istreambuf_iterator<char>(in)), {});
        size_t n_printed = 0;
        for (size_t at = printed.find("FAKTURA VAT nr"); at != std::string::npos;
             at = printed.find("FAKTURA VAT nr", at + 1))
            ++n_printed;
        EXPECT_EQ(n_printed, copies) << printed.substr(0, 2000);
        // A second format is not even tried for a document without one.
        for (const std::string& l : run_log())
            EXPECT_EQ(l.find("Brak drugiego formatu"), std::string::npos) << l;
    }
    db::set_deleted(deleted_before);
    platform::tk::set_report_folder("");
}

// The batch print prints a sale (its first line valued) on the sale prices: the returnable
// packaging it issues, 3 x 10.00 gross, joins the customer's packaging balance, 0.00 before
// it and 30.00 after; taken as a purchase the balance line would fall to -30.00.
TEST_F(SerialTaskRun, TheBatchPrintAddsTheSalesPackagingToTheBalance) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::today());
    db::WorkArea& p = area("pozycje");
    {
        db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
        p.set_order(1);
        ASSERT_TRUE(p.seek(Value("00011" + odn + platform::str(1, 5))));
        ASSERT_NE(db::field_num(p, "wart_obl"), 0);
    }
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},
                    {"nr_poz", Value("    0")},
                    {"material", Value("OPAK")},
                    {"magazyn", Value(1)},
                    {"grupa", Value("o")},
                    {"cena_sp", Value(10.0)},
                    {"il_analit", Value(3.0)}});
    db::WorkArea& n = area("naglowek");
    std::string rodzaj;
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        if (n.table().deleted() || db::field_text(n, "odnosnik") != odn) continue;
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "od_brutta", Value(true));
        n.table().flush_record();
        db::_db_unlock(0);
        rodzaj = platform::alltrim(db::field_text(n, "rodzaj_fa")).substr(0, 1);
    }
    ASSERT_FALSE(rodzaj.empty());
    // the document's print format, its template cut down to the packaging balance line
    if (!db::areas().find("poz_fakt")) {
        ASSERT_TRUE(db::_open_set("POZ_FAKT", ""));
    }
    db::WorkArea& f = area("poz_fakt");
    std::string plik;
    for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        if (!f.table().deleted() && db::field_text(f, "zaklad") == "1" &&
            platform::alltrim(db::field_text(f, "rodz_fa")) == rodzaj)
            plik = platform::alltrim(db::field_text(f, "plik"));
    }
    ASSERT_FALSE(plik.empty());
    std::ofstream(platform::db::przeds_path() + "/" + plik + ".txt", std::ios::binary)
        << "3E=#3E 3F=#3F\r\n~~\r\n~@\r\n";
    platform::tk::set_report_folder(dir);
    mv::assign("rap_file", Value("seryjne.txt"));
    queue({{1, "3"}});
    ASSERT_TRUE(documents::dr_ser_dok(3, 1, 0, 1, true));
    platform::tk::set_report_folder("");
    std::ifstream in(dir + "/seryjne.txt", std::ios::binary);
    std::string printed((std::istreambuf_iterator<char>(in)), {});
    std::string squeezed;
    for (char c : printed)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    EXPECT_NE(squeezed.find("3E= 0.00 3F= 30.00"), std::string::npos) << printed.substr(0, 2000);
}

// Removing the print marks: every "3" and "4" entry goes, the blank one of a task left out of
// the run stays, and the removal of a due task's entry reports that the list changed.
TEST_F(SerialTaskRun, RemovingThePrintMarksReportsADueTaskFreed) {
    const std::string odn = model();
    task(odn, "M  115WN", platform::today());
    task(odn, "M  115WN", platform::Date{platform::today().jd + 5});
    task(odn, "M  115WN", platform::today());
    queue({{1, "3"}, {2, "4"}, {3, " "}});
    keys().type("T").key(platform::term::K_ENTER);
    bool changed = false;
    EXPECT_TRUE(documents::del_ser_dr(false, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(marks(), (std::vector<std::string>{"3: "}));
    EXPECT_EQ(keys().pending(), 0u);
    // The mark of a task not due yet alone: removed, and no due task is freed (the entries
    // removed above passed over, as at the program's start).
    const bool deleted_before = db::set_deleted(true);
    queue({{2, "3"}});
    keys().type("T").key(platform::term::K_ENTER);
    EXPECT_TRUE(documents::del_ser_dr(false, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(marks(), (std::vector<std::string>{"3: "}));
    EXPECT_EQ(keys().pending(), 0u);
    db::set_deleted(deleted_before);
}

}  // namespace

namespace {

using platform::term::K_CTRL_INS;
using platform::term::K_CTRL_W;
using platform::term::K_DOWN;
using platform::term::K_ENTER;
using platform::term::K_ESC;
using platform::term::K_INS;
using platform::term::K_SPACE;

// The register opened on the branch's tasks, as the menu opens it; the fixture's own mark table
// and run log make way for the register's.
// The run report: the task column squeezed to 33 so the outcome stands beside it on the
// screen, and F6 prints the log in writing order.
TEST_F(SerialTaskRun, TheRunReportShowsTheOutcomeAndPrintsTheLog) {
    const std::string name = dir + "/runlog";
    ASSERT_TRUE(documents::zrob_baze(name));
    const std::string task = "Abonament  miesieczny dla klienta nr 12";  // 40 at most, as a task
    ASSERT_TRUE(documents::add_bl_dok(task));
    ASSERT_TRUE(
        sales::add_blad(task, "Tworzenie dokumentu", "Blad w trakcie tworzenia", Value(1), false));
    EXPECT_EQ(documents::wysw_zadanie(task), "Abonament miesieczny dla klient..");
    set("p_query", Value(1));
    std::string shown, printed;
    keys()
        .action([&] { shown = platform::term::screen_text(); })
        .key(platform::term::K_F6)
        .key(platform::term::K_DOWN)
        .key(platform::term::K_ENTER)
        .action([&] { printed = platform::term::screen_text(); })
        .key(platform::term::K_ESC)
        .key(platform::term::K_ESC);
    EXPECT_TRUE(documents::daj_konc_wydruk(name));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Abonament miesieczny dla klient.. │ Nie wykonane"), std::string::npos)
        << shown;
    EXPECT_NE(printed.find("Raport z wykonania zadań."), std::string::npos) << printed;
    EXPECT_NE(printed.find("Tworzenie dokumentu"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(name + ".dbf"));
}

// A log whose opening line cannot be appended is no log: the run is told it cannot start
// (false, blad_ok 2) and no table of that name stays open or on disk.
TEST_F(SerialTaskRun, ALogWithoutItsOpeningLineIsNotMade) {
    const std::string name = dir + "/runlog";
    set("blad_ok", Value(0));
    int refused = 0;
    platform::Seam<bool(bool)>::StandIn full(db::appe_blan_entry, [&](bool unlock_others) {
        db::WorkArea* w = db::areas().current();
        if (w && w == db::areas().find("baz_bledy")) {
            ++refused;
            return false;
        }
        return db::appe_blan_entry.real(unlock_others);
    });
    EXPECT_FALSE(documents::zrob_baze(name));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(mv::num("blad_ok"), 2);
    EXPECT_FALSE(db::_test_open("baz_bledy"));
    EXPECT_FALSE(std::filesystem::exists(name + ".dbf"));
}

class SerialRegister : public SerialTaskRun {
  protected:
    void SetUp() override {
        SerialTaskRun::SetUp();
        for (const char* w : {"baz_bledy", "tym_ser"}) db::_close_only(w);
        mv::assign("p_query", Value(1));
    }
    // The screens seen as each key of the script is read.
    std::vector<std::string> script(std::initializer_list<int> ks) {
        auto out = std::make_shared<std::vector<std::string>>();
        for (int k : ks)
            keys().action([out] { out->push_back(platform::term::screen_text()); }).key(k);
        screens_ = out;
        return {};
    }
    std::shared_ptr<std::vector<std::string>> screens_;
};

// Ctrl+Ins runs the current task automatically: one new invoice, the task on it and a month
// later, the run's report shown; the register's mark table is gone when it closes.
TEST_F(SerialRegister, TheCurrentTaskRunsFromTheRegisterAndMovesToItsNextTerm) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    task(odn, "M  1" + platform::str(d, 2) + "WN", platform::today());
    const size_t headers = live_headers();
    // Ctrl+Ins, automatic, the document's copies given up (not printed), the report, the end.
    script({K_CTRL_INS, 'A', K_ESC, K_ESC, K_ESC});
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens_->size(), 5u);
    EXPECT_NE((*screens_)[0].find("Seryjne wystawianie dokumentów"), std::string::npos)
        << (*screens_)[0];
    EXPECT_NE((*screens_)[0].find("Abonament miesieczny"), std::string::npos) << (*screens_)[0];
    EXPECT_NE((*screens_)[3].find("Raport z wykonania zadań"), std::string::npos) << (*screens_)[3];
    EXPECT_NE((*screens_)[3].find("Utworzony nowy dokument"), std::string::npos) << (*screens_)[3];
    // Back in the register: the task's next term, no longer marked.
    EXPECT_NE(
        (*screens_)[4].find("│  │ " + platform::dtoc(platform::add_months(platform::today(), 1))),
        std::string::npos)
        << (*screens_)[4];
    EXPECT_EQ(live_headers(), headers + 1);
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    f.go_to(1);
    EXPECT_NE(db::field_text(f, "odn_biez"), odn);
    EXPECT_EQ(db::field_value(f, "d_plan").date(), platform::add_months(platform::today(), 1));
    EXPECT_EQ(db::areas().find("tym_ser"), nullptr);
    EXPECT_EQ(db::areas().find("baz_bledy"), nullptr);
}

// An empty register asks at once whether to add a task; the document chosen becomes the task's
// base and last document, the form's kind changed to monthly gives a monthly cycle from today.
// The same document is refused for a second task.
TEST_F(SerialRegister, AnEmptyRegisterAddsATaskOfTheChosenDocument) {
    const std::string odn = model();
    platform::Seam<std::string()>::StandIn chosen(documents::choose_base_document,
                                                  [odn] { return odn; });
    // Yes to adding; the form: Down to the kind, Space three times (monthly), down to the end
    // date, 31.12.2030 typed, Ctrl+W; then Esc.
    script({K_ENTER, K_DOWN, K_SPACE, K_SPACE, K_SPACE, K_DOWN, K_DOWN, '3', '1', '1', '2', '2',
            '0', '3', '0', K_ENTER, K_CTRL_W, K_ESC});
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE((*screens_)[0].find("Rejestr dokumentów seryjnych jest pusty !"), std::string::npos)
        << (*screens_)[0];
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    ASSERT_EQ(f.table().record_count(), 1u);
    f.go_to(1);
    EXPECT_EQ(db::field_text(f, "zaklad"), "1");
    EXPECT_EQ(db::field_text(f, "odn_baz"), odn);
    EXPECT_EQ(db::field_text(f, "odn_biez"), odn);
    EXPECT_EQ(db::field_text(f, "okres").substr(0, 4), "M  1");
    EXPECT_EQ(platform::alltrim(db::field_text(f, "zadanie")),
              platform::alltrim(documents::daj_dok_ser(odn).substr(0, 40)));
    EXPECT_EQ(db::field_value(f, "d_pocz").date(), platform::today());
    EXPECT_EQ(db::field_value(f, "d_konc").date(), platform::make_date(2030, 12, 31));
    // Day 1 of the month: the first such day from today.
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const platform::Date first =
        d == 1 ? platform::today() : platform::add_months(platform::make_date(y, m, 1), 1);
    EXPECT_EQ(db::field_value(f, "d_plan").date(), first);
    EXPECT_EQ(db::field_text(f, "zazn"), " ");
    db::_close_set("FAKT_SER");

    script({K_INS, K_ENTER, K_ESC});
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE((*screens_)[1].find("jest już zdefiniowany jako seryjny"), std::string::npos)
        << (*screens_)[1];
}

// The same base document made a task at another station while this one's form was open: the
// save is refused with the message of a document already serial, and the register keeps one
// task of it.
TEST_F(SerialRegister, ATaskMadeElsewhereWhileTheFormIsOpenIsNotMadeTwice) {
    const std::string odn = model();
    platform::Seam<std::string()>::StandIn chosen(documents::choose_base_document,
                                                  [odn] { return odn; });
    std::string refused;
    keys()
        .key(K_ENTER)  // yes to adding
        .action([&] {
            db::WorkArea& f = area("fakt_ser");
            db::AreaGuard g(f.number());
            const uint32_t at = f.recno();
            ASSERT_TRUE(db::_appe_blan());
            db::put_field(f, "zaklad", Value("1"));
            db::put_field(f, "zadanie", Value("Zadanie innego stanowiska"));
            db::put_field(f, "odn_baz", Value(odn));
            db::put_field(f, "odn_biez", Value(odn));
            f.table().flush_record();
            db::_db_unlock(1);
            if (at) f.go_to(at);
        })
        .key(K_CTRL_W)  // the form saved as it stands
        .action([&] { refused = platform::term::screen_text(); })
        .key(K_ENTER)  // the message
        .key(K_ESC);
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(refused.find("jest już zdefiniowany jako seryjny"), std::string::npos) << refused;
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    size_t tasks = 0;
    for (uint32_t r = 1; r <= f.table().record_count(); ++r) {
        f.go_to(r);
        tasks += !f.table().deleted() && db::field_text(f, "odn_baz") == odn;
    }
    EXPECT_EQ(tasks, 1u);
    db::_close_set("FAKT_SER");
}

// A changed cycle kind and a changed days kind are written again in their field in the form's
// colour of a changed choice (pair 5 of the form's set).
TEST_F(SerialRegister, AChangedKindIsShownInTheColourOfAChangedChoice) {
    const std::string odn = model();
    platform::Seam<std::string()>::StandIn chosen(documents::choose_base_document,
                                                  [odn] { return odn; });
    const int R = platform::term::maxrow() + 1 - 13;
    const uint8_t changed = platform::term::pair_attr(38, 5);
    std::vector<uint8_t> kind, days;
    auto field = [](int row, int col) {
        std::vector<uint8_t> a;
        for (int i = 0; i < 8; ++i) a.push_back(platform::term::cell_at(row, col + i).attr);
        return a;
    };
    // Yes to adding; Down to the kind, Space three times (monthly), Down leaves it.
    for (int k : {K_ENTER, K_DOWN, K_SPACE, K_SPACE, K_SPACE, K_DOWN}) keys().key(k);
    // Down from the start date to the days kind, Space (working days), Down leaves it.
    keys().action([&] { kind = field(R + 2, 10); }).key(K_DOWN);
    for (int k : {K_DOWN, K_DOWN, K_DOWN, K_SPACE, K_DOWN}) keys().key(k);
    // Esc leaves the form unsaved, and the empty register with it.
    keys().action([&] { days = field(R + 3, 40); }).key(K_ESC);
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(kind, std::vector<uint8_t>(8, changed));
    EXPECT_EQ(days, std::vector<uint8_t>(8, changed));
}

// The checks of the form's fields: the count, the day of the month, the day and month of a
// yearly cycle; every refusal is told.
TEST_F(SerialRegister, TheFormsFieldChecksRefuseWhatNoCalendarHas) {
    struct Case {
        const char* dz_rok;
        bool ok;
        const char* told;
    };
    for (const Case& c :
         {Case{"29.02", true, ""}, Case{"30.02", false, "lutego"},
          Case{"31.04", false, "większy niż 30!"}, Case{"00.05", false, "liczbą dodatnią"},
          Case{"15.13", false, "miesiąca!"}, Case{"     ", false, "miesiąca!"},
          Case{"31.12", true, ""}}) {
        SCOPED_TRACE(c.dz_rok);
        script(c.ok ? std::initializer_list<int>{} : std::initializer_list<int>{K_ENTER});
        EXPECT_EQ(documents::ok_dzrok(c.dz_rok), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.ok) {
            EXPECT_NE((*screens_)[0].find(c.told), std::string::npos) << (*screens_)[0];
        }
    }
    for (double n : {0.0, 999.0}) EXPECT_TRUE(documents::ok_nileokr(n));
    for (double n : {1.0, 31.0}) EXPECT_TRUE(documents::ok_dzmies(n));
    script({K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    EXPECT_FALSE(documents::ok_nileokr(-1));
    EXPECT_FALSE(documents::ok_nileokr(1000));
    EXPECT_FALSE(documents::ok_dzmies(0));
    EXPECT_FALSE(documents::ok_dzmies(32));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(documents::daj_il_opcji("B", "W"), 3);
    EXPECT_EQ(documents::daj_il_opcji("D", "R"), 7);
    EXPECT_EQ(documents::daj_il_opcji("T", "W"), 7);
    EXPECT_EQ(documents::daj_il_opcji("R", "R"), 8);
}

// The terms of an edited task: a new task plans from its start; an unchanged one keeps its
// dates; a start after the end is refused when blocking and passes silently otherwise.
TEST_F(SerialRegister, TheEditedTermsFollowWhatChanged) {
    using platform::make_date;
    const documents::TaskDates stored{make_date(2024, 1, 1), make_date(2024, 12, 31),
                                      make_date(2024, 3, 15), make_date(2024, 3, 15)};
    documents::TaskDates e = stored;
    EXPECT_TRUE(documents::ok_daty(true, false, " ", stored, e, "M  115WN", "M  115WN"));
    EXPECT_EQ(e.plan, stored.plan);
    e = stored;
    EXPECT_TRUE(documents::ok_daty(true, true, " ", stored, e, "", "M  120WN"));
    EXPECT_EQ(e.plan, make_date(2024, 1, 20));
    EXPECT_EQ(e.term, make_date(2024, 1, 20));
    e = stored;
    e.pocz = make_date(2025, 1, 1);
    script({K_ENTER});
    EXPECT_FALSE(documents::ok_daty(true, false, " ", stored, e, "M  115WN", "M  115WN"));
    EXPECT_NE((*screens_)[0].find("wcześniejsza niż data początkowa"), std::string::npos);
    EXPECT_TRUE(documents::ok_daty(false, false, " ", stored, e, "M  115WN", "M  115WN"));
    EXPECT_EQ(keys().pending(), 0u);
    // Only the shift rule changed: an ordinary task keeps its planned date and finds its term
    // again; a task whose term could not be found is planned after its stored term.
    for (const auto& [zazn, plan] :
         {std::pair{" ", make_date(2024, 3, 15)}, std::pair{"2", make_date(2024, 4, 15)}}) {
        SCOPED_TRACE(zazn);
        e = stored;
        EXPECT_TRUE(documents::ok_daty(true, false, zazn, stored, e, "M  115WN", "M  115WP"));
        EXPECT_EQ(e.plan, plan);
        EXPECT_EQ(e.term, plan);
    }
    // A task left without a term after its last month, planned Sunday 31.01.2027 and run on
    // Friday 29.01 by the previous-day rule, given a later end: planned after that month, on
    // Sunday 28.02, its term Friday 26.02.
    const documents::TaskDates last{make_date(2027, 1, 1), make_date(2027, 1, 31),
                                    make_date(2027, 1, 31), make_date(2027, 1, 29)};
    e = last;
    e.konc = make_date(2027, 12, 31);
    EXPECT_TRUE(documents::ok_daty(true, false, "2", last, e, "M  131RP", "M  131RP"));
    EXPECT_EQ(e.plan, make_date(2027, 2, 28));
    EXPECT_EQ(e.term, make_date(2027, 2, 26));
}

}  // namespace

namespace {

// Ctrl+Enter runs every due task left marked: a task the operator took out with + is not run,
// a task due tomorrow is not run; the run's report is shown and each task runs once.
TEST_F(SerialRegister, TheCollectiveRunTakesTheMarkedDueTasksOnce) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const std::string okres = "M  1" + platform::str(d, 2) + "WN";
    task(odn, okres, platform::today());                         // record 1: runs
    task("     1", okres, platform::today());                    // record 2: taken out with +
    task(odn, okres, platform::Date{platform::today().jd + 1});  // record 3: not due yet
    task(odn, okres, platform::today(), "1");  // record 4: its term worked out first, then runs
    const size_t headers = live_headers();
    // In order of term: record 1 first, then 2. Down to the second, +, Ctrl+Enter, yes, the
    // report, the end.
    // No copies asked for: the copies window is left as it is and no device is chosen.
    mv::assign("sp_kopii", Value(0));
    script(
        {platform::term::K_DOWN, '+', platform::term::K_CTRL_ENTER, K_ENTER, K_ESC, K_ESC, K_ESC});
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(live_headers(), headers + 2);
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    f.go_to(1);
    EXPECT_NE(db::field_text(f, "odn_biez"), odn);
    EXPECT_EQ(db::field_value(f, "d_term").date(), platform::add_months(platform::today(), 1));
    f.go_to(2);
    EXPECT_EQ(db::field_value(f, "d_term").date(), platform::today());
    f.go_to(3);
    EXPECT_EQ(db::field_text(f, "odn_biez"), odn);
    f.go_to(4);
    EXPECT_NE(db::field_text(f, "odn_biez"), odn);
    EXPECT_EQ(db::field_text(f, "zazn"), " ");
    bool report = false;
    for (const std::string& s : *screens_)
        report = report || s.find("Raport z wykonania zadań") != std::string::npos;
    EXPECT_TRUE(report);
}

}  // namespace

namespace {

// A run of the marked tasks leaves its document waiting for the print, marked in the list; +
// deselects it (no mark) and + again selects it.
TEST_F(SerialRegister, PlusDeselectsADocumentWaitingForItsPrintAndSelectsItAgain) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    task(odn, "M  1" + platform::str(d, 2) + "WN", platform::today());
    mv::assign("sp_kopii", Value(0));
    // Ctrl+Enter, yes, the copies window, the report; then +, back up, + and the end.
    script({platform::term::K_CTRL_ENTER, K_ENTER, K_ESC, K_ESC, '+', platform::term::K_UP, '+',
            K_ESC});
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens_->size(), 8u);
    auto mark = [](const std::string& screen) {
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);)
            if (line.find("Abonament miesieczny") != std::string::npos)
                return line.substr(line.find("\u2502") + 3, 2);
        return std::string("no row");
    };
    EXPECT_EQ(mark((*screens_)[4]), "* ") << (*screens_)[4];
    EXPECT_EQ(mark((*screens_)[6]), "  ") << (*screens_)[6];
    EXPECT_EQ(mark((*screens_)[7]), "* ") << (*screens_)[7];
}

// With coloured rows Ctrl+K explains the colours and marks; without them it does nothing.
TEST_F(SerialRegister, CtrlKExplainsTheColoursOnlyWhenRowsAreColoured) {
    task(model(), "M  115WN", platform::today());
    for (double kolory : {1.0, 0.0}) {
        SCOPED_TRACE(kolory);
        mv::assign("sp_kolory", Value(kolory));
        if (kolory == 1)
            script({platform::term::K_CTRL_K, K_ENTER, K_ESC});
        else
            script({platform::term::K_CTRL_K, K_ESC});
        EXPECT_TRUE(documents::ser_doki());
        EXPECT_EQ(keys().pending(), 0u);
        const bool shown =
            (*screens_)[1].find("zadania zaznaczone do wykonania") != std::string::npos;
        EXPECT_EQ(shown, kolory == 1) << (*screens_)[1];
    }
}

}  // namespace

namespace {

using zel_test::StationHoldingTable;

// When + cannot append the task's mark, the register says so and the cursor stays on the task:
// Del then deletes that task, not the one below it.
TEST_F(SerialRegister, AMarkThatCannotBeAppendedLeavesTheCursorOnTheTask) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const std::string okres = "M  1" + platform::str(d, 2) + "WN";
    task(odn, okres, platform::Date{platform::today().jd + 1});  // record 1, first by its term
    task(odn, okres, platform::Date{platform::today().jd + 2});  // record 2
    const db::LockPolicy kept = db::lock_policy();
    db::LockPolicy quick;
    quick.wait = std::chrono::milliseconds(40);
    quick.step = std::chrono::milliseconds(5);
    db::set_lock_policy(quick);
    std::unique_ptr<StationHoldingTable> other;
    bool held = false;
    std::string said;
    // The register's mark table, shared, held whole by another station as + is read.
    keys()
        .action([&] {
            db::WorkArea* t = db::areas().find("tym_ser");
            if (!t) return;
            const std::string path = t->table().path();
            const int number = t->number();
            db::_close_only("tym_ser");
            db::areas().open(path, "tym_ser", {}, number, false);
            other = std::make_unique<StationHoldingTable>(path);
            held = other->held();
        })
        .key('+');
    keys().action([&] { said = platform::term::screen_text(); }).key(K_ENTER);
    keys().action([&] { other.reset(); }).key(platform::term::K_DEL);
    keys().key(K_ESC);
    EXPECT_TRUE(documents::ser_doki());
    db::set_lock_policy(kept);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(held);
    EXPECT_NE(said.find("Brak możliwości zaznaczenia/odznaczenia!"), std::string::npos) << said;
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    f.go_to(1);
    EXPECT_TRUE(f.table().deleted());
    f.go_to(2);
    EXPECT_FALSE(f.table().deleted());
}

// A term typed past the branch's last task stands on that task, not on the next branch's first
// one: Del deletes the branch's own last task and never another branch's.
TEST_F(SerialRegister, ATermPastTheBranchsLastTaskStandsOnIt) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    const std::string okres = "M  1" + platform::str(d, 2) + "WN";
    task(odn, okres, platform::Date{platform::today().jd + 1});  // record 1
    task(odn, okres, platform::Date{platform::today().jd + 2});  // record 2, the branch's last
    task(odn, okres, platform::Date{platform::today().jd + 1});  // record 3: branch 2's
    {
        db::WorkArea& f = area("fakt_ser");
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(f, "zaklad", Value("2"));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    keys().type("9").key(platform::term::K_DEL).key(K_ESC);
    EXPECT_TRUE(documents::ser_doki());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("FAKT_SER", ""));
    db::WorkArea& f = area("fakt_ser");
    for (uint32_t r : {1u, 2u, 3u}) {
        f.go_to(r);
        EXPECT_EQ(f.table().deleted(), r == 2) << r;
    }
}

// A run of the due tasks that finds the task no longer due once it holds the task's semaphore
// (another station ran the one-off task meanwhile: its term is empty now) says so once and
// issues nothing.
TEST_F(SerialTaskRun, ATaskNoLongerDueWhenTakenIsLoggedOnce) {
    const std::string odn = model();
    int y = 0, m = 0, d = 0;
    platform::split_date(platform::today(), y, m, d);
    task(odn, "M  1" + platform::str(d, 2) + "WN", platform::today());
    db::WorkArea& f = area("fakt_ser");
    const uint32_t rec = f.recno();
    const size_t headers = live_headers();
    // The run's log shared and held whole by another station while the run writes the task's
    // entry; meanwhile the task is run elsewhere.
    db::WorkArea& log_area = area("baz_bledy");
    const std::string path = log_area.table().path();
    const int number = log_area.number();
    db::_close_only("baz_bledy");
    db::areas().open(path, "baz_bledy", {}, number, false);
    auto other = std::make_unique<StationHoldingTable>(path);
    ASSERT_TRUE(other->held());
    const db::LockPolicy kept = db::lock_policy();
    db::LockPolicy quick;
    quick.wait = std::chrono::milliseconds(40);
    quick.step = std::chrono::milliseconds(5);
    quick.on_busy = [&](const db::BusyLock&) {
        if (!other) return false;
        db::AreaGuard g(f.number());
        f.go_to(rec);
        if (db::_rec_lock()) {
            db::put_field(f, "d_term", Value(platform::Date{}));
            f.table().flush_record();
            db::_db_unlock(1);
        }
        other.reset();
        return true;
    };
    db::set_lock_policy(quick);
    f.go_to(rec);
    double marked = 0;
    const bool ran = documents::jedno_zadanie(2, marked, false, true);
    db::set_lock_policy(kept);
    EXPECT_FALSE(ran);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(live_headers(), headers);
    const std::vector<std::string> log = run_log();
    ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "Abonament miesieczny | Nie wykonane");
    EXPECT_EQ(log[1], "Zapis stanu wykonania | Niepopawny zapis stanu wykonania");
}

}  // namespace
