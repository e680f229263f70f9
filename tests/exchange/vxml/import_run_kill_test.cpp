// Whole import runs, the loop and the real sales posting: a run killed at every point of the
// document's journal: after the next start's recovery the document and its report field agree
// (a later run of the file reads the field as imported exactly when the document is there), and
// the next run of the same file leaves the document written once, with the stock moved once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "documents/settings_loaders.h"
#include "exchange/vxml/import.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/file_io.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/exchange/vxml/import_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"
#include "tests/support/table_checks.h"

namespace import_testing {
namespace {

const std::string kKey = "FV Fv  FV 12/2024";

// Whether a walk over every point of a run is wanted (ZEL_POWER_LOSS_FULL=1, as for the sweeps'
// full run, or ZEL_KILL_SWEEP=all); else a sample of them is walked.
bool whole_walk() {
    const char* sweep = std::getenv("ZEL_KILL_SWEEP");
    return zel_test::power_loss_full() || (sweep && std::string(sweep) == "all");
}

// What an unkilled run passes, in order, as a kill at the n-th of them counts them: the
// journal's points by name, and the changes to files by their kind and the kind of file (a
// table, an index, a memo, ... by the name's ending), each change of the run's note marked
// with '*' (the note the test reads).
struct WalkedPoints {
    std::vector<std::string> journal, files;
};
int& walk_log() {
    static int fd = -1;
    return fd;
}
void walk_note(char what, const std::string& text) {
    const std::string line = std::string(1, what) + text + "\n";
    if (::write(walk_log(), line.data(), line.size()) < 0) std::abort();
}
void walk_change(const platform::fileio::FileEvent& e) {
    using Kind = platform::fileio::FileEvent::Kind;
    // The folders a forcing of files takes with it are not counted apart from the files.
    if (e.kind == Kind::SyncFolder && e.with_next) return;
    const int saved = errno;
    static const char* const kKinds[] = {"write",  "force",  "cut",         "make",
                                         "remove", "rename", "force folder"};
    const std::string path = e.path ? *e.path : std::string();
    const std::string name = platform::lower_ascii(path.substr(path.rfind('/') + 1));
    const size_t dot = name.rfind('.');
    const std::string kind = kKinds[static_cast<int>(e.kind)];
    if (name.rfind("zelrun", 0) == 0)
        walk_note('F', "*" + kind + " run note");
    else
        walk_note('F', kind + (e.kind == Kind::SyncFolder || dot == std::string::npos
                                   ? std::string()
                                   : " " + name.substr(dot)));
    errno = saved;
}
// The points of a walk killed when not all of them are: the first and the last few, every
// `every`-th, the first of each kind and every one marked '*' (1 the first point).
std::vector<int> sampled(const std::vector<std::string>& kinds, int every) {
    std::vector<int> out;
    std::set<std::string> seen;
    const int n = static_cast<int>(kinds.size());
    for (int i = 1; i <= n; ++i) {
        const std::string& kind = kinds[static_cast<size_t>(i - 1)];
        const bool first_of_kind = seen.insert(kind).second;
        if (i <= 3 || i > n - 3 || (i - 1) % every == 0 || first_of_kind || kind[0] == '*')
            out.push_back(i);
    }
    return out;
}

class ImportRunKilled : public ImportTest {
  protected:
    // The kinds the run posts: the file's sales invoices made as Fv.
    std::string conversions = platform::padr("FV FV Fv ", 31);
    void goods_card_loss(const std::vector<std::string>& documents, bool after_the_run = false);
    std::string leave_a_run_with_kontrahe_apart();
    std::string folder() { return dir + "/imp/"; }
    void write_file(const std::vector<std::string>& documents = {}) {
        std::filesystem::create_directories(folder());
        std::string docs;
        for (const std::string& d : documents) docs += d;
        if (docs.empty()) docs = invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50");
        const std::string id = x_field("Id_Producenta", "INNY") + x_field("Telefon", "22 1") +
                               x_field("Wersja", "33.02") + x_field("Data", "01.03.2024") +
                               x_field("Czas", "10:15");
        std::ofstream(folder() + "faktury.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            << x_node("VORNA_Eksport", x_node("Id_pliku", id) + x_node("Dane-dokumenty", docs));
    }
    // A station's run settings: the import folder and the invoices made as Fv.
    void run_settings() {
        exchange::fini_imp();
        mv::declare_public("vxml_imcat") = Value(folder());
        mv::declare_public("vxml_imkon") = Value(conversions);
        mv::declare_public("p_query") = Value(1);
        exchange::fimp_przeb(0.0);
    }
    // One run from the menu's path: the file picked with Enter, neither the report nor the
    // deletion wanted.
    bool run() {
        platform::term::clear_keyboard();
        platform::term::keyboard("\rNN");
        const bool r = exchange::vxml_imp1();
        platform::term::clear_keyboard();
        return r;
    }
    // The invoice's field in each run of the file's report, by run.
    std::map<int, std::string> fields() {
        std::map<int, std::string> out;
        const std::string path = folder() + "faktury.dbf";
        if (!std::filesystem::exists(path)) return out;
        const int a = db::areas().open(path, "raport", {}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        for (w.go_top(); !w.eof(); w.skip(1))
            if (platform::alltrim(db::field_text(w, "nazwa")) == kKey)
                out[static_cast<int>(db::field_num(w, "przebieg"))] =
                    platform::alltrim(db::field_text(w, "wartosc"));
        db::areas().close(a);
        return out;
    }
    // The report's records of one run: the document fields by name, the section names in order.
    template <typename F>
    void each_of_run(int run, F f) {
        const int a = db::areas().open(folder() + "faktury.dbf", "raport", {}, 0, false);
        db::WorkArea& w = *db::areas().area(a);
        for (w.go_top(); !w.eof(); w.skip(1))
            if (db::field_num(w, "przebieg") == run) f(w);
        db::areas().close(a);
    }
    std::map<std::string, std::string> fields_of_run(int run) {
        std::map<std::string, std::string> out;
        each_of_run(run, [&](db::WorkArea& w) {
            if (db::field_num(w, "sekcja") == 2 && db::field_num(w, "nr_pola") > 0)
                out[platform::alltrim(db::field_text(w, "nazwa"))] =
                    platform::alltrim(db::field_text(w, "wartosc"));
        });
        return out;
    }
    std::vector<std::string> sections_of_run(int run) {
        std::map<double, std::string> s;
        each_of_run(run, [&](db::WorkArea& w) {
            if (db::field_num(w, "nr_pola") == 0)
                s[db::field_num(w, "sekcja")] = platform::alltrim(db::field_text(w, "nazwa"));
        });
        std::vector<std::string> out;
        for (auto& [k, v] : s) out.push_back(v);
        return out;
    }
    // The file's run killed at the points the rounds arm: the start of a run is the same at
    // every point, made once in the loop's prepared process.
    zel_test::KillLoop run_killed(zel_test::KillRounds& rounds) {
        return run_killed_at([&rounds](int n) { rounds.arm(n); });
    }
    // The same, the point of run n armed by `arm`.
    zel_test::KillLoop run_killed_at(std::function<void(int)> arm) {
        zel_test::KillLoop loop;
        loop.folder = dir;
        loop.prepare = [this] { start_of_run(); };
        loop.child = [this, arm](int n) {
            open_import();
            run_settings();
            arm(n);
            return run();
        };
        return loop;
    }
    // The points an unkilled run of the file passes, as the kills count them; the folder is
    // given back as it was.
    WalkedPoints walk_of_run() {
        namespace fs = std::filesystem;
        const std::string log = dir + "-walk.log", copy = dir + "-walked";
        db::areas().close_all();
        zel_test::remove_tree(copy);
        zel_test::copy_tree(dir, copy);
        zel_test::KillLoop loop = run_killed_at([log](int) {
            walk_log() =
                ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
            stock::set_journal_point_hook(
                [](std::string_view p) { walk_note('J', std::string(p)); });
            platform::fileio::watch_files(&walk_change);
        });
        loop.limit = 1;
        loop.check = [](const zel_test::KillRun&) {};
        zel_test::kill_at_every_point(loop);
        zel_test::restore_folder(copy, dir);
        zel_test::remove_tree(copy);
        WalkedPoints out;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) (line[0] == 'J' ? out.journal : out.files).push_back(line.substr(1));
        fs::remove(log);
        return out;
    }
    // The invoice of the file numbered nr instead of 12, of one line of A.
    std::string invoice_nr(int nr) {
        std::string d = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"FV 12/2024",
                                                  "FV " + std::to_string(nr) + "/2024"},
              {"<NumerWlasciwyDok>12<", "<NumerWlasciwyDok>" + std::to_string(nr) + "<"}})
            d.replace(d.find(from), from.size(), to);
        return d;
    }
    // The run cut short by a loss of power: the next start's recoveries, the records of the
    // invoice compared, what else must hold after them (no journal left, the report field
    // never saying imported of an invoice that is not there, the customer of every invoice
    // there), and the file run again.
    zel_test::PowerLossLoop power_loss_loop() {
        db::areas().close_all();
        zel_test::PowerLossLoop loop;
        loop.folder = dir;
        loop.open = [this] {
            start_of_run();
            open_import();
            run_settings();
        };
        loop.work = [this] { return run(); };
        loop.recover = [this] {
            zel_test::recover_before_tables();
            restart_import();
            if (HasFatalFailure()) return;
            zel_test::recover_with_tables(false, [this] { restart_import(); });
            run_settings();
        };
        loop.state = [] {
            return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument"},
                                          {"czas", "data_obow", "data_kontr", "data_zakld"});
        };
        loop.more = [this] {
            std::vector<std::string> out;
            if (journal_left()) out.push_back("a journal is left after the start");
            const bool there = !live("naglowek").empty();
            try {
                for (const auto& [run, v] : fields())
                    if (v.rfind("Zaimportowany", 0) == 0 && !there)
                        out.push_back("the report says imported (" + v +
                                      "), the invoice is not there");
            } catch (const std::exception& e) {
                out.push_back(std::string("the report cannot be read: ") + e.what());
            }
            for (const std::string& c : missing_customers())
                out.push_back("the invoice names customer " + c + ", which is not there");
            return out;
        };
        loop.again = [this] {
            next_start();
            return run() && live("naglowek").size() == 1;
        };
        return loop;
    }
    // The customers the standing invoices name that KONTRAHE does not hold (read record by
    // record, not by a tag).
    std::vector<std::string> missing_customers() {
        std::set<std::string> held;
        db::WorkArea& k = area("kontrahe");
        for (const uint32_t r : live("kontrahe")) {
            k.go_to(r);
            held.insert(db::field_text(k, "przeds") + db::field_text(k, "kontrahent"));
        }
        std::vector<std::string> out;
        db::WorkArea& n = area("naglowek");
        for (const uint32_t r : live("naglowek")) {
            n.go_to(r);
            // An internal receipt names no customer.
            if (db::field_text(n, "dokument") == "Pw ") continue;
            const std::string c = db::field_text(n, "kontrahent");
            if (!platform::alltrim(c).empty() && !held.count(db::field_text(n, "przeds") + c))
                out.push_back(platform::alltrim(c));
        }
        return out;
    }
    // The next start: the journal the killed station left finished or discarded, what its
    // lines took off stock given back.
    void next_start() {
        restart_import();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        if (zdjete_total() != 0) {
            db::areas().close_all();
            stock::zeruj_zdjete(db::przeds_path());
            restart_import();
        }
        run_settings();
    }
};

TEST_F(ImportRunKilled, TheReportFieldAndTheDocumentStandOrFallTogether) {
    write_file();
    int there = 0, absent = 0;
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); },
                                4);
    zel_test::KillLoop loop = run_killed(rounds);
    loop.check = [&](const zel_test::KillRun& r) {
        next_start();
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        (saved ? there : absent) += 1;
        if (!r.killed) {
            EXPECT_TRUE(saved);
        }
        EXPECT_EQ(card_quantity("A"), saved ? 5 : 10);
        zel_test::expect_open_tables_agree();
        // The field, whatever its form, never says imported of a document that is not there.
        const std::map<int, std::string> before = fields();
        ASSERT_LE(before.size(), 1u);
        for (const auto& [run, v] : before)
            if (v.rfind("Zaimportowany", 0) == 0) {
                EXPECT_TRUE(saved) << v;
            }

        // The file run again: the document written once, the field telling which run did it.
        ASSERT_TRUE(run());
        ASSERT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(card_quantity("A"), 5);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 5}));
        EXPECT_EQ(zdjete_total(), 0);
        const std::map<int, std::string> after = fields();
        ASSERT_FALSE(after.empty());
        const std::string last = after.rbegin()->second;
        if (saved) {
            EXPECT_EQ(last.rfind("Zaimportowany, poprzednio (" +
                                     std::to_string(after.rbegin()->first - 1) + ")|",
                                 0),
                      0u)
                << last << " / " << (before.empty() ? "-" : before.begin()->second);
        } else
            EXPECT_EQ(last.rfind("Zaimportowany, przebieg: ", 0), 0u) << last;
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GT(points, 3);
    EXPECT_GT(changes, 10);
    EXPECT_GT(there, 2);
    EXPECT_GT(absent, 2);
}

// The run cut short by a loss of power at each change it makes to a file (the journal, the
// masters, the report): after the next start's recoveries the invoice is whole or not there,
// its report field never says imported of an invoice that is not there, the customer it names
// is there, every tag agrees with its table, the ledger's rules hold, and the file run again
// leaves the invoice there once.
TEST_F(ImportRunKilled, KilledByAPowerLossAtEveryChangeTheInvoiceAndItsReportStandOrFallTogether) {
    write_file();
    zel_test::PowerLossLoop loop = power_loss_loop();
    // The report's index is made anew whenever the report is opened (its table names no index
    // of its own): whatever a loss leaves of it is never read.
    loop.ledger_skip = {"index:imp/faktury.cdx"};
    loop.stride = 4;
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 10);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// The customer the invoice names is added by the import before the invoice's journal: a loss
// of everything unforced before a change to the customer table or after the run never leaves
// the invoice standing without it, and a loss while the customer table or its index is forced
// (the table first, the index once the table is on the disk) leaves tags that agree with the
// table after the next start.
TEST_F(ImportRunKilled, ACustomerTheImportAddsStandsWithItsTagsWhereverTheLossComes) {
    write_file();
    zel_test::PowerLossLoop loop = power_loss_loop();
    loop.ledger = false;
    loop.again = {};
    // The losses while the customer table's files are being forced (the table first, then its
    // index), and those of everything unforced just before a change to it and after the run.
    int customer_forcings = 0;
    loop.pick = [&](const zel_test::PowerLossLoop::Loss& loss) {
        const auto customers = [](const std::string& s) {
            return platform::lower_ascii(s).find("kontrahe.") != std::string::npos;
        };
        const bool forcing = std::any_of(loss.under_way.begin(), loss.under_way.end(), customers);
        customer_forcings += forcing;
        return forcing ||
               (loss.state == "nothing unforced" && (customers(loss.next) || loss.next.empty()));
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(customer_forcings, 0);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A line of an internal receipt: goods of the code with its goods node (of the group; none: the
// register's goods by the code alone), 3 at the price.
std::string receipt_line(const char* goods, const char* grupa = nullptr,
                         const char* cena = "2.00") {
    return x_node("Pozycja", x_node("Towar", x_field("Skrot", goods) +
                                                 (grupa ? x_field("Nazwa", "Nowy") + rate(23) +
                                                              x_block("GrupaTowarowa", grupa)
                                                        : std::string())) +
                                 x_field("Ilosc", "3") + x_field("CenaZakupu", cena));
}
std::string receipt(const std::string& lines) {
    return document(
        "PW", 8,
        x_node("Naglowek", x_block("SymbolDokumentu", "Pw") + x_field("NumerDokumentu", "PW 4") +
                               x_field("DataDokumentu", "14.03.2024")) +
            x_node("Tabela-pozycje", lines) + x_node("Stopka", ""));
}

// A run of a file with an internal receipt naming goods NOWY that the register does not know:
// the import adds its card and its lot to STAN_MAG outside the receipt's journal (and takes
// them back when the receipt is refused over a later line). A loss while STAN_MAG and its index
// are forced (one of them on the disk, the other not), or of everything unforced just before a
// change to STAN_MAG or after the run, leaves tags that agree with the table after the next
// start, and the receipt standing only with its card and lot, of what it received.
// after_the_run: only the loss of everything unforced after the run, where a card or lot taken
// back must stay taken back.
void ImportRunKilled::goods_card_loss(const std::vector<std::string>& documents,
                                      bool after_the_run) {
    write_file(documents);
    conversions = platform::padr("FV FV Fv ", 31) + ";" + platform::padr("PW PW Pw ", 31);
    zel_test::PowerLossLoop loop = power_loss_loop();
    loop.ledger_skip = {"index:imp/faktury.cdx"};
    loop.again = {};
    const std::function<std::vector<std::string>()> more = loop.more;
    loop.more = [this, more, after_the_run] {
        std::vector<std::string> out = more();
        const size_t cards = records("11", "NOWY", 1).size();
        const bool there = !where("naglowek", "dokument", "Pw").empty();
        if (there && (cards != 1 || card_quantity("NOWY") != 3 || lot_of("NOWY", 2.00) != 3))
            out.push_back("the receipt stands with " + std::to_string(cards) +
                          " cards of NOWY, on hand " + std::to_string(card_quantity("NOWY")));
        if (!there && cards > 1) out.push_back(std::to_string(cards) + " cards of NOWY");
        if (!there && cards == 1 && card_quantity("NOWY") != 0)
            out.push_back("no receipt, NOWY on hand " + std::to_string(card_quantity("NOWY")));
        if (!there && lot_of("A", 7.00) > 0)
            out.push_back("no receipt, A's lot at 7.00 holds " + std::to_string(lot_of("A", 7.00)));
        if (after_the_run && !there && (cards != 0 || lot_of("A", 7.00) >= 0))
            out.push_back("no receipt, and what it added is still there after the run");
        return out;
    };
    // The card and the lot of NOWY, and A's lot at 7.00, are made before the receipt's journal
    // and may stand without it, empty: they are checked above, apart from the state.
    const std::function<zel_test::TablesState()> state = loop.state;
    loop.state = [state] {
        zel_test::TablesState out = state();
        std::multiset<std::string>& rows = out.rows["stan_mag"];
        for (auto it = rows.begin(); it != rows.end();)
            it = it->find("NOWY") != std::string::npos || it->find(" 7.00000|") != std::string::npos
                     ? rows.erase(it)
                     : std::next(it);
        return out;
    };
    int card_forcings = 0;
    loop.pick = [&](const zel_test::PowerLossLoop::Loss& loss) {
        const auto cards = [](const std::string& s) {
            return platform::lower_ascii(s).find("stan_mag.") != std::string::npos;
        };
        if (after_the_run) return loss.state == "nothing unforced" && loss.next.empty();
        card_forcings += cards(loss.state);
        return cards(loss.state) ||
               (loss.state == "nothing unforced" && (cards(loss.next) || loss.next.empty()));
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    if (!after_the_run) {
        EXPECT_GT(card_forcings, 0);
    }
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

TEST_F(ImportRunKilled, AGoodsCardTheImportAddsStandsWithItsTagsWhereverTheLossComes) {
    goods_card_loss({receipt(receipt_line("NOWY", "1"))});
}

// The receipt refused over its second line (goods of a group the register has not), after the
// card and lot of NOWY are added and then taken back, before an invoice the run imports.
TEST_F(ImportRunKilled, AGoodsCardTakenBackOfARefusedReceiptLeavesTagsThatAgree) {
    goods_card_loss({receipt(receipt_line("NOWY", "1") + receipt_line("ZLY", "9")),
                     invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50")});
}

// The same with a new lot only: the receipt's first line is of goods A, known, at 7.00, a price
// it has no lot of.
TEST_F(ImportRunKilled, ALotTakenBackOfARefusedReceiptLeavesTagsThatAgree) {
    goods_card_loss({receipt(receipt_line("A", nullptr, "7.00") + receipt_line("ZLY", "9")),
                     invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50")});
}

// The card and lot of NOWY, and A's lot at 7.00, taken back when their receipts (the file's last
// documents) are refused: everything unforced lost after the run, they are still gone.
TEST_F(ImportRunKilled, WhatARefusedReceiptAddedStaysTakenBackAfterALossOfEverythingUnforced) {
    goods_card_loss({invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50"),
                     receipt(receipt_line("NOWY", "1") + receipt_line("ZLY", "9")),
                     receipt(receipt_line("A", nullptr, "7.00") + receipt_line("ZLY", "9"))},
                    true);
}

// A file of two invoices, a loss of everything unforced just before each change to the run's
// note: the next start tells the run with the last invoice that stands (a note, once the first
// of them stands), and the file run again imports the rest.
TEST_F(ImportRunKilled, ARunCutShortByALossIsToldWithTheLastInvoiceThatStands) {
    write_file({invoice_nr(12), invoice_nr(13)});
    std::vector<std::string> told_wrong;
    std::set<size_t> told_standing;
    zel_test::PowerLossLoop loop = power_loss_loop();
    loop.resumed = true;
    loop.ledger = false;
    loop.again = {};
    // Just before each change to the run's note, and after the run.
    loop.pick = [](const zel_test::PowerLossLoop::Loss& loss) {
        return loss.state == "nothing unforced" &&
               (loss.next.empty() ||
                platform::lower_ascii(loss.next).find("zelrun") != std::string::npos);
    };
    loop.recover = [&] {
        told_wrong.clear();
        zel_test::recover_before_tables();
        restart_import();
        if (HasFatalFailure()) return;
        zel_test::recover_with_tables(false, [this] { restart_import(); });
        run_settings();
        const size_t standing = live("naglowek").size();
        const std::optional<platform::suite::LeftRun> left = platform::suite::left_run();
        const std::string want =
            standing == 0 ? "" : "FV Fv  FV " + std::to_string(11 + standing) + "/2024";
        if (left) told_standing.insert(standing);
        if (standing == 1 && !left)
            told_wrong.push_back(std::to_string(standing) + " standing, no run told");
        else if (left && left->last != want)
            told_wrong.push_back(std::to_string(standing) + " standing, told as far as [" +
                                 left->last + "]");
        ASSERT_TRUE(run());
    };
    loop.more = [&] { return told_wrong; };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_TRUE(told_standing.count(1));
    zel_test::expect_no_power_loss_faults(r);
}

// An invoice refused in its header is reported and the walk goes on to the next one, which is
// posted: the refusal leaves the reader on its document, never ending the walk as if the file
// were done.
// The run killed before each change to its report table (made, written, indexed): the file run
// again after the next start opens the report, posts the invoice once and reports it.
TEST_F(ImportRunKilled, KilledAtEveryChangeOfItsReportTheNextRunReportsAgain) {
    write_file();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_import();
        run_settings();
        platform::fileio::inject_fault({platform::fileio::Fault::Kind::DieAtAny, n, "faktury."});
        return run();
    };
    loop.check = [&](const zel_test::KillRun&) {
        next_start();
        ASSERT_TRUE(run());
        EXPECT_EQ(live("naglowek").size(), 1u);
        const std::map<int, std::string> after = fields();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.rbegin()->second.rfind("Zaimportowany", 0), 0u) << after.rbegin()->second;
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 3);
}

// A file of three invoices, the run killed at every point of their journals and before the
// changes it makes to files: the next start finds the run's note, naming the file and the last
// invoice that stands (none before the first does); a run that got to its end (or was killed
// after it) leaves no note. Unless the whole walk is asked for, the kills come at a sample of
// the points: the first and last few, every few, and the first of each kind.
TEST_F(ImportRunKilled, AKilledRunIsToldWithItsFileAndHowFarItGot) {
    write_file({invoice_nr(12), invoice_nr(13), invoice_nr(14)});
    int told_with_one = 0, told_with_two = 0;
    // The points of the walk's runs, by run (none: run n kills at point n).
    const std::vector<int>* walked = nullptr;
    const auto point = [&](int n) {
        return walked && n <= static_cast<int>(walked->size())
                   ? (*walked)[static_cast<size_t>(n - 1)]
                   : n;
    };
    const auto check = [&](const zel_test::KillRun& r) {
        next_start();
        const size_t standing = live("naglowek").size();
        const std::optional<platform::suite::LeftRun> left = platform::suite::left_run();
        if (!r.killed) {
            EXPECT_EQ(standing, 3u);
            EXPECT_FALSE(left.has_value());
            return;
        }
        // Killed before the run's first document, or after its last, when it was over.
        if ((standing == 0 || standing == 3) && !left) return;
        ASSERT_TRUE(left.has_value())
            << "at point " << point(r.point) << ", " << standing << " standing";
        EXPECT_EQ(left->kind, "import");
        EXPECT_EQ(left->opis, "faktury.xml");
        const std::string want =
            standing == 0 ? "" : "FV Fv  FV " + std::to_string(11 + standing) + "/2024";
        EXPECT_EQ(left->last, want) << "at point " << point(r.point);
        if (standing == 1) ++told_with_one;
        if (standing == 2) ++told_with_two;
        EXPECT_FALSE(platform::suite::left_run().has_value());  // told once
    };
    if (whole_walk()) {
        zel_test::KillRounds rounds(
            [](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); }, 4);
        zel_test::KillLoop loop = run_killed(rounds);
        loop.check = check;
        rounds.run(loop, 2000);
    } else {
        namespace fs = std::filesystem;
        const std::string start = dir + "-rounds";
        db::areas().close_all();
        zel_test::remove_tree(start);
        zel_test::copy_tree(dir, start);
        // The walk runs on the folder the kills run on (a copy of the one the fixture made), so
        // that it passes the same changes as they do.
        zel_test::restore_folder(start, dir);
        const WalkedPoints walk = walk_of_run();
        ASSERT_GT(walk.journal.size(), 10u);
        ASSERT_GT(walk.files.size(), 100u);
        const std::vector<int> journal = sampled(walk.journal, 4);
        const std::vector<int> files = sampled(walk.files, 24);
        for (const std::vector<int>* round : {&journal, &files}) {
            SCOPED_TRACE(round == &files ? "killed before a change to a file"
                                         : "killed at a point of the journal");
            walked = round;
            const bool at_files = round == &files;
            zel_test::KillLoop loop = run_killed_at([round, at_files](int n) {
                if (n > static_cast<int>(round->size())) return;  // the run to its end
                const int at = (*round)[static_cast<size_t>(n - 1)];
                if (at_files)
                    platform::fileio::inject_fault(
                        {platform::fileio::Fault::Kind::DieAtAny, at, ""});
                else
                    stock::set_journal_point_hook(zel_test::KillAt(at));
            });
            loop.check = check;
            loop.limit = static_cast<int>(round->size()) + 1;
            zel_test::restore_folder(start, dir);
            // Every run of the sample is killed up to the run's end. The walk and the kills
            // count the same changes from the same folder; a run may still make a forcing or
            // two fewer than the walk's, so the last few points may lie past its end.
            EXPECT_GE(zel_test::kill_at_every_point(loop), static_cast<int>(round->size()) - 3);
            if (HasFatalFailure()) break;
        }
        walked = nullptr;
        std::error_code ec;
        zel_test::remove_tree(start, ec);
    }
    EXPECT_GT(told_with_one, 0);
    EXPECT_GT(told_with_two, 0);
}

// A run left by a dead station names the tables it changed outside its documents' journals:
// the next start of that station builds their tags again from the tables (here an index left
// without the table's last customer), and leaves the note for the run to be told; another
// station's start leaves the tables as they are (the run is not its own).
// KONTRAHE given a customer while its index kept its state before (a loss of power between the
// two), and station 3 killed in an import run whose note names the table. Answers the table's
// path.
std::string ImportRunKilled::leave_a_run_with_kontrahe_apart() {
    namespace fs = std::filesystem;
    const std::string table = area("kontrahe").table().path();
    const std::string folder = table.substr(0, table.rfind('/'));
    const std::string index = db::find_file_nocase(folder, "KONTRAHE.cdx");
    EXPECT_TRUE(fs::exists(index));
    db::areas().close_all();
    const std::string before = dir + "-kontrahe.cdx";
    fs::copy_file(index, before, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(db::_open_set("KONTRAHE", ""));
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("    77")}, {"skrot", Value("NOWY")}});
    db::areas().close_all();
    fs::copy_file(before, index, fs::copy_options::overwrite_existing);
    fs::remove(before);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("ZEL_STATION", "3", 1);
        platform::suite::begin_run("import", "faktury.xml");
        platform::suite::run_changes_table(table);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    return table;
}

// The station's number as the test found it, given back.
struct KeepStation {
    std::string kept = std::getenv("ZEL_STATION") ? std::getenv("ZEL_STATION") : "";
    ~KeepStation() {
        if (kept.empty())
            unsetenv("ZEL_STATION");
        else
            setenv("ZEL_STATION", kept.c_str(), 1);
    }
};

// How many tags of the folder's KONTRAHE disagree with it.
size_t kontrahe_tags_apart(const std::string& folder) {
    db::areas().close_all();
    EXPECT_TRUE(db::_open_local(folder, "KONTRAHE", "kontr_ck"));
    db::WorkArea* w = db::areas().find("kontr_ck");
    const size_t n = w ? zel_test::tag_disagreements(*w).size() : 0;
    db::areas().close_all();
    return n;
}

// A run of this station that died after changing a table outside its documents' journals:
// the next start of that station checks their tags against the tables and builds those that
// disagree again (here an index left without the table's last customer), telling so on the
// screen and in the event log as after an interrupted save, and leaves the note for the run to
// be told; another station's start leaves the tables as they are (the run is not its own).
TEST_F(ImportRunKilled, TheTagsOfTheTablesALeftRunNamesAreBuiltAgainByItsOwnStationOnly) {
    KeepStation station;
    const std::string table = leave_a_run_with_kontrahe_apart();
    ASSERT_FALSE(HasFailure());
    const std::string folder = table.substr(0, table.rfind('/'));
    setenv("ZEL_STATION", "4", 1);
    platform::suite::recover_postings(db::przeds_path());
    EXPECT_GT(kontrahe_tags_apart(folder), 0u);
    setenv("ZEL_STATION", "3", 1);
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    platform::suite::recover_postings(db::przeds_path());
    EXPECT_EQ(kontrahe_tags_apart(folder), 0u);
    EXPECT_EQ(keys().pending(), 0u) << "nothing was shown";
    EXPECT_NE(shown.find("Indeksy bazy KONTRAHE nie zgadzały się z bazą"), std::string::npos)
        << shown;
    const std::vector<std::string> told = log_lines(6240);
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::string& l) {
        return l.rfind("Odbudowane indeksy KONTRAHE:", 0) == 0;
    })) << "the event log does not name KONTRAHE";
    const std::optional<platform::suite::LeftRun> left = platform::suite::left_run();
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->opis, "faktury.xml");
    EXPECT_EQ(left->last, "");
}

// The same left run with the folder then copied beside it (a restore, a copy to look into):
// the start on the copy builds the copy's tags, and leaves the folder the run ran in as the
// loss left it, for its own start.
TEST_F(ImportRunKilled, AStartOnACopyOfTheFolderBuildsTheCopysTagsOnly) {
    namespace fs = std::filesystem;
    KeepStation station;
    const std::string table = leave_a_run_with_kontrahe_apart();
    ASSERT_FALSE(HasFailure());
    const std::string folder = table.substr(0, table.rfind('/'));
    const std::string copy = folder + "-kopia";
    zel_test::remove_tree(copy);
    zel_test::copy_tree(folder, copy);
    ASSERT_GT(kontrahe_tags_apart(copy), 0u);
    setenv("ZEL_STATION", "3", 1);
    platform::suite::recover_postings(copy);
    EXPECT_EQ(kontrahe_tags_apart(copy), 0u);
    EXPECT_GT(kontrahe_tags_apart(folder), 0u);
    platform::suite::recover_postings(folder);
    EXPECT_EQ(kontrahe_tags_apart(folder), 0u);
    zel_test::remove_tree(copy);
}

TEST_F(ImportRunKilled, ARefusedInvoiceIsPassedByAndTheNextPosted) {
    std::string second = invoice({{"A", "5", "10.00", "50.00", "11.50"}}, "50.00", "11.50");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"FV 12/2024", "FV 13/2024"},
                                   {"<NumerWlasciwyDok>12<", "<NumerWlasciwyDok>13<"}})
        second.replace(second.find(from), from.size(), to);
    // The first refused in its header: its number is 0.
    std::string first = invoice({{"A", "1", "10.00", "10.00", "2.30"}}, "10.00", "2.30");
    const std::string own = "<NumerWlasciwyDok>12<";
    first.replace(first.find(own), own.size(), "<NumerWlasciwyDok>0<");
    write_file({first, second});
    restart_import();
    run_settings();
    EXPECT_TRUE(run());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(db::field_text(n, "numer"), platform::str(13, 6));
    EXPECT_EQ(card_quantity("A"), 5);
    const std::map<std::string, std::string> docs = fields_of_run(1);
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_TRUE(exchange::refused_outcome(docs.at(kKey))) << docs.at(kKey);
    EXPECT_EQ(docs.at("FV Fv  FV 13/2024").rfind("Zaimportowany, przebieg:   1|", 0), 0u);
    EXPECT_EQ(sections_of_run(1).back(), "VORNA - koniec importu");
}

}  // namespace
}  // namespace import_testing
