// The journal: its creation, copies and stage mark, the replay into the masters, the kind's
// counter, the recovery's decisions and the abandonment of a save.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "journal_fixture.h"
#include "platform/core/file_io.h"
#include "platform/db/dbf_format.h"
#include "platform/db/io_counts.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "stock/journal/journal_internal.h"
#include "tests/support/other_station.h"

namespace {

using namespace journal_testing;

TEST_F(JournalTest, FreshJournalHoldsOnlyTheControlRecord) {
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    db::WorkArea& n = area("TRANNAGL");
    EXPECT_EQ(n.table().record_count(), 1u);
    n.go_to(1);
    EXPECT_EQ(db::field_num(n, "TRANOPER"), stock::kOpControl);
    EXPECT_EQ(stock::pokaz_wyk(), 0);
    EXPECT_EQ(area("TRANPOZ").table().record_count(), 0u);
    EXPECT_EQ(area("TRANMAG").table().record_count(), 0u);
    EXPECT_EQ(area("TRANPOZ").order()->name(), "JEDEN");
    EXPECT_EQ(area("TRANMAG").order()->name(), "TRZY");
    // The journal has the masters' fields in their order, then the three of its own.
    EXPECT_EQ(area("TRANPOZ").table().field_count(), area("POZYCJE").table().field_count() + 3);
    EXPECT_EQ(area("TRANMAG").table().fields()[0].name, "PRZEDS");
    EXPECT_EQ(std::vector<int>(7, 1), stock::spr_pl_tra());
    EXPECT_NE(event_log().find(" 6200 Start"), std::string::npos);
}

// The header table takes its name only once its two files, its control record and its memo
// file's new name are on the disk, all forced together; its own new name goes to the disk with
// the journal's forcing for the mark 30, the mark written ahead of that one forcing.
std::vector<std::string>* g_header_events = nullptr;
namespace fileio = platform::fileio;

TEST_F(JournalTest, TheHeaderTableTakesItsNameAfterItsFilesAndItsMemosNameAreForced) {
    std::vector<std::string> seen;
    g_header_events = &seen;
    fileio::watch_files([](const fileio::FileEvent& e) {
        using K = fileio::FileEvent::Kind;
        const auto base = [](const std::string* p) { return p->substr(p->rfind('/') + 1); };
        const std::string plus = e.with_next ? " +" : "";
        if (e.kind == K::SyncFolder) {
            g_header_events->push_back("sync folder" + plus);
        } else if (e.kind == K::Rename) {
            g_header_events->push_back("rename " + base(e.path) + " " + base(e.to));
        } else if (e.kind == K::Sync && base(e.path).rfind("TRANN", 0) == 0) {
            g_header_events->push_back("sync " + base(e.path) + plus);
        } else if (e.kind == K::Write &&
                   (g_header_events->empty() || g_header_events->back() != "written")) {
            g_header_events->push_back("written");
        }
    });
    const bool made = stock::zaloz_trans(Value(false));
    std::vector<std::string> at_mark;
    if (made) {
        seen.swap(at_mark);
        stock::zazn_wyk(stock::kStageComplete);
        seen.swap(at_mark);
    }
    fileio::watch_files(nullptr);
    g_header_events = nullptr;
    ASSERT_TRUE(made);
    const std::vector<std::string> want = {"rename TRANNOWY.dbt TRANNAGL.dbt", "sync folder +",
                                           "sync TRANNOWY.dbf +", "sync TRANNAGL.dbt",
                                           "rename TRANNOWY.dbf TRANNAGL.dbf"};
    seen.erase(std::remove(seen.begin(), seen.end(), "written"), seen.end());
    EXPECT_EQ(seen, want);
    // The folder is forced once, together with the journal's files, the mark written ahead of
    // them: the header table is forced once, with the mark in it.
    const auto mark = std::find(at_mark.begin(), at_mark.end(), "written");
    ASSERT_NE(mark, at_mark.end());
    const auto folder = std::find(mark, at_mark.end(), "sync folder +");
    ASSERT_NE(folder, at_mark.end());
    EXPECT_EQ(std::count_if(at_mark.begin(), at_mark.end(),
                            [](const std::string& e) { return e.rfind("sync folder", 0) == 0; }),
              1);
    EXPECT_NE(
        std::find_if(folder, at_mark.end(),
                     [](const std::string& e) { return e.rfind("sync TRANNAGL.dbf", 0) == 0; }),
        at_mark.end());
    EXPECT_EQ(
        std::count_if(at_mark.begin(), at_mark.end(),
                      [](const std::string& e) { return e.rfind("sync TRANNAGL.dbf", 0) == 0; }),
        1);
    EXPECT_EQ(area("TRANNAGL").table().record_count(), 1u);
    EXPECT_EQ(stock::pokaz_wyk(), stock::kStageComplete);
}

// The tail of a journal copy's key is what STR writes: warehouse and price, the price rounded to
// cents as the copies round it, over cents' edges, signs, widths and the values STR alone takes.
TEST(JournalKeyTail, IsWhatStrWritesOfTheWarehouseAndPrice) {
    std::vector<double> prices = {0,         -0.0,        0.004,       -0.004,      0.005,
                                  -0.005,    0.125,       1.005,       2.675,       19.99,
                                  -19.99,    123456.785,  99999999.99, 999999999.99, -999999999.99,
                                  1e9,       -1e9,        12345678901.5, 1e15,      1e300};
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double scale = std::pow(10.0, static_cast<int>(x % 12) - 3);
        prices.push_back((static_cast<double>(x % 2000001) - 1000000.0) / 1000.0 * scale);
    }
    for (double mag : {0.0, 1.0, 7.0, 42.0, 999.0, 1000.0, 1.5, -1.0}) {
        for (double raw : prices) {
            const double price = platform::e_round(raw, 2);
            EXPECT_EQ(stock::warehouse_price_tail(mag, price),
                      platform::str(mag, 3) + platform::str(price, 13, 2))
                << mag << " " << raw;
        }
    }
}

// An operation is written as encode_number_field writes it into every format, the formats and
// operations taken in turns so that bytes kept for one are asked for by the next, and an
// operation too wide for its field is refused each time it is asked.
TEST(JournalOperation, IsWrittenAsTheNumberIsIntoEachFormat) {
    const auto field = [](char type, int length, int decimals) {
        db::Field f;
        f.name = "TRANOPER";
        f.type = type;
        f.length = length;
        f.decimals = decimals;
        return f;
    };
    const std::vector<db::Field> formats = {field('N', 2, 0), field('N', 3, 0), field('N', 5, 2),
                                            field('F', 3, 0), field('N', 2, 1), field('I', 4, 0)};
    const int ops[] = {stock::kOpAppend, stock::kOpChange, stock::kOpDelete, -10};
    for (int round = 0; round < 3; ++round)
        for (const db::Field& f : formats)
            for (int op : ops) {
                std::string want(static_cast<size_t>(f.length), '?');
                std::string got = want;
                bool refused = false;
                try {
                    db::encode_number_field(f, op, want.data());
                } catch (const platform::RuntimeError&) {
                    refused = true;
                }
                if (refused) {
                    EXPECT_THROW(stock::encode_operation(f, op, got.data()), platform::RuntimeError)
                        << f.type << f.length << "." << f.decimals << " " << op;
                } else {
                    stock::encode_operation(f, op, got.data());
                    EXPECT_EQ(got, want) << f.type << f.length << "." << f.decimals << " " << op;
                }
            }
}

TEST_F(JournalTest, FailedCreationLeavesNoJournalFile) {
    struct Case {
        const char* blocked;  // a folder standing where the table file would be
        const char* event;
    };
    for (const Case& c : {Case{"TRANNAGL.dbf", "6201 Blad tworzenia transakcji TRANNAGL"},
                          Case{"TRANMAG.dbf", "6201 Blad tworzenia transakcji TRANMAG"}}) {
        SCOPED_TRACE(c.blocked);
        std::filesystem::create_directory(data() + "/" + c.blocked);
        platform::term::push_key(13);
        EXPECT_FALSE(stock::zaloz_trans(Value(false)));
        std::filesystem::remove(data() + "/" + c.blocked);
        EXPECT_FALSE(any_journal_file());
        EXPECT_EQ(db::areas().find("TRANNAGL"), nullptr);
        EXPECT_NE(event_log().find(c.event), std::string::npos);
    }
    EXPECT_EQ(event_log().find("TRANPOZ"), std::string::npos);  // never attempted after TRANNAGL
}

TEST_F(JournalTest, CopiesAreFoundAgainWithinOneSave) {
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    // A header: the second call finds the first copy.
    bool juz_jest = true;
    ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, "     5", juz_jest));
    EXPECT_FALSE(juz_jest);
    db::put_field(area("TRANNAGL"), "odnosnik", Value("     5"));
    ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, "     5", juz_jest));
    EXPECT_TRUE(juz_jest);
    EXPECT_EQ(area("TRANNAGL").table().record_count(), 2u);
    // A stock record changed twice: one copy that keeps what was written into it.
    ASSERT_TRUE(seek_card("B"));
    ASSERT_TRUE(
        stock::rek2tran("STAN_MAG", stock::kOpChange, "11", {}, {}, "B            ", 1, 0.004));
    db::WorkArea& jm = area("TRANMAG");
    EXPECT_EQ(db::field_num(jm, "ilosc"), 10);
    EXPECT_EQ(db::field_num(jm, "TRANRECNO"), seek_card("B"));
    db::put_field(jm, "ilosc", Value(4.0));
    ASSERT_TRUE(stock::rek2tran("STAN_MAG", stock::kOpChange, "11", {}, {}, "B            ", 1, 0));
    EXPECT_EQ(db::field_num(jm, "ilosc"), 4);
    EXPECT_EQ(jm.table().record_count(), 1u);
    EXPECT_EQ(jm.order_number(), 3);
    // A deletion records only the master record and the operation.
    ASSERT_TRUE(seek_card("C"));
    ASSERT_TRUE(stock::rek2tran("STAN_MAG", stock::kOpDelete));
    EXPECT_EQ(db::field_num(jm, "TRANOPER"), stock::kOpDelete);
    EXPECT_EQ(db::field_text(jm, "material"), std::string(13, ' '));
    EXPECT_FALSE(stock::rek2tran("STAN_MAG", 9));
    // The stage mark is read and written whatever record the header table stands on.
    area("TRANNAGL").go_to(2);
    stock::zazn_wyk(30);
    EXPECT_EQ(stock::pokaz_wyk(), 30);
    EXPECT_EQ(area("TRANNAGL").recno(), 2u);
    stock::del_trans();
    db::_db_unlock(2);
}

TEST_F(JournalTest, ACopyOfAStockRecordHoldsItsMemoText) {
    ASSERT_TRUE(lock_masters());
    db::WorkArea& s = area("STAN_MAG");
    ASSERT_TRUE(seek_card("B"));
    {
        db::AreaGuard g(s.number());
        db::put_field(s, "opis", Value("Karta B\r\nz opisem"));
    }
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    // A card with a text and a card without one: each copy holds what its card holds.
    const struct {
        const char* mat;
        const char* opis;
    } cases[] = {{"B", "Karta B\r\nz opisem"}, {"C", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mat);
        ASSERT_TRUE(seek_card(c.mat));
        const std::string code = std::string(c.mat) + std::string(12, ' ');
        ASSERT_TRUE(stock::rek2tran("STAN_MAG", stock::kOpChange, "11", {}, {}, code, 1, 0));
        db::WorkArea& jm = area("TRANMAG");
        EXPECT_EQ(db::field_num(jm, "TRANRECNO"), seek_card(c.mat));
        EXPECT_EQ(db::field_text(jm, "opis"), c.opis);
    }
    stock::del_trans();
    db::_db_unlock(2);
}

TEST_F(JournalTest, SaveReachesTheMastersAndRemovesTheJournal) {
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}, {"B", 2}, {"D", 3}}));
    EXPECT_FALSE(any_journal_file());
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "1").size(), 3u);
    EXPECT_EQ(on_hand("A"), 9);
    EXPECT_EQ(on_hand("B"), 8);
    EXPECT_EQ(on_hand("C"), 10);
    EXPECT_EQ(on_hand("D"), -3);
    EXPECT_EQ(counter(), 1);
    const std::string log = event_log();
    EXPECT_LT(log.find(" 6200 Start"), log.find(" 6210 Poczatek zapisu do baz macierzystych"));
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
    // The items find their header by reference.
    EXPECT_EQ(stock::daj_d_opis("     1"), "");
    ASSERT_TRUE(save_document(2, 2, {{"A", 1}}));
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(counter(), 2);
}

TEST_F(JournalTest, EditedDocumentOverwritesAndDeletesInJournalOrder) {
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}, {"B", 2}}));
    const std::vector<uint32_t> items = records("POZYCJE", "odnosnik", "1");
    ASSERT_EQ(items.size(), 2u);
    // The edit: item 1 takes 4 instead of 1, item 2 goes, the header keeps its number.
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    db::WorkArea& n = area("NAGLOWEK");
    n.go_to(records("NAGLOWEK", "odnosnik", "1")[0]);
    bool juz_jest = false;
    ASSERT_TRUE(stock::nagl2tran(stock::kOpChange, "     1", juz_jest));
    // The save writes the document's values into the header copy.
    for (int i = 0; i < n.table().field_count(); ++i) area("TRANNAGL").put(i, n.get(i));
    db::put_field(area("TRANNAGL"), "uwagi", Value("poprawiony"));
    db::WorkArea& p = area("POZYCJE");
    p.go_to(items[0]);
    ASSERT_TRUE(stock::rek2tran("POZYCJE", stock::kOpChange, "     1",
                                db::field_text(p, "nr_poz_gl"), "    1",
                                db::field_text(p, "material"), 1, 0));
    db::put_field(area("TRANPOZ"), "ilosc", Value(4.0));
    ASSERT_TRUE(move_stock("A", -3));
    p.go_to(items[1]);
    ASSERT_TRUE(stock::rek2tran("POZYCJE", stock::kOpDelete));
    ASSERT_TRUE(move_stock("B", 2));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    db::_db_unlock(2);
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), 1u);
    EXPECT_EQ(records("NAGLOWEK", "uwagi", "poprawiony").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "1"), std::vector<uint32_t>{items[0]});
    p.go_to(items[0]);
    EXPECT_EQ(db::field_num(p, "ilosc"), 4);
    EXPECT_EQ(on_hand("A"), 6);
    EXPECT_EQ(on_hand("B"), 10);
    EXPECT_EQ(counter(), 1);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
}

// The replay writes the items and stock records of a document, and the journal's marks of
// them, once per table whatever the number of lines. The masters are forced before the mark 60;
// the marks 60 and 70 are written without a forcing of their own (nothing else is written
// between them), and the mark 80 forces the header table once. The next journal's header
// table is made and forced ahead, with the masters: the next save forces nothing as it makes
// its journal.
TEST_F(JournalTest, ReplayWritesEachTableOnceWhateverTheNumberOfLines) {
    struct Cost {
        uint64_t writes = 0;                    // table file writes from the mark 30 to the mark 80
        std::map<std::string, uint64_t> syncs;  // forced files in the stretch ending at a point
    };
    auto save = [&](int odnosnik, int lines) {
        std::vector<Line> l;
        for (int i = 0; i < lines; ++i) l.push_back({i % 2 ? "A" : "B", 1});
        Cost c;
        uint64_t writes = 0, syncs = platform::fileio::syncs_done();
        stock::set_journal_point_hook([&](std::string_view point) {
            const uint64_t now = platform::fileio::syncs_done();
            c.syncs[std::string(point)] += now - syncs;
            syncs = now;
            if (point == "stage 30") writes = db::table_file_writes();
            if (point == "stage 80") c.writes = db::table_file_writes() - writes;
        });
        EXPECT_TRUE(save_document(odnosnik, odnosnik, l));
        stock::set_journal_point_hook({});
        return c;
    };
    const Cost few = save(1, 2), many = save(2, 24);
    EXPECT_EQ(many.writes, few.writes);
    for (const auto& [mark, forced] : std::vector<std::pair<std::string, uint64_t>>{
             {"stage 60", 0}, {"stage 70", 0}, {"stage 80", 1}}) {
        SCOPED_TRACE(mark);
        EXPECT_EQ(few.syncs.at(mark), forced);
        EXPECT_EQ(many.syncs.at(mark), forced);
    }
    EXPECT_EQ(few.syncs.at("created"), 2u);
    EXPECT_EQ(many.syncs.at("created"), 0u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "2").size(), 24u);
    EXPECT_EQ(on_hand("A"), 10 - 1 - 12);
    EXPECT_EQ(on_hand("B"), 10 - 1 - 12);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
}

// The next journal takes the header table made ahead only while its files stand as they were
// forced: one changed, replaced or removed meanwhile is made and forced anew. Either way the
// save is whole and leaves no journal behind.
TEST_F(JournalTest, TheHeaderTableMadeAheadIsTakenOnlyAsItWasForced) {
    const std::string work = data() + "/TRANNOWY.dbf";
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        uint64_t forced_at_making;
    };
    const std::vector<Case> cases = {
        {"as it was", [] {}, 0},
        {"written to",
         [&] {
             std::fstream f(work, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(0, std::ios::end);
             f.put(' ');
         },
         2},
        {"replaced",
         [&] {
             std::filesystem::copy_file(work, work + ".old");
             std::filesystem::rename(work + ".old", work);
         },
         2},
        {"removed", [&] { std::filesystem::remove(work); }, 2},
    };
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}}));
    int odnosnik = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(journal_file("TRANNOWY.dbf"));
        c.meanwhile();
        EXPECT_EQ(forced_making_the_journal(odnosnik), c.forced_at_making);
        ++odnosnik;
    }
    EXPECT_EQ(on_hand("B"), 10 - 4);
}

// Work handed to the making ahead runs once, and nothing of the tables made is forced there (the
// next journal's commit forces them with its records). What the work throws comes out after the
// making, the tables made kept: the next journal takes them and forces nothing of its own.
TEST_F(JournalTest, WorkHandedToTheMakingAheadRunsOnceAndKeepsTheTablesUnforced) {
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}}));
    struct Case {
        const char* name;
        bool work_throws;
    };
    const std::vector<Case> cases = {{"made", false}, {"work throws", true}};
    int odnosnik = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = platform::fileio::syncs_done();
        int runs = 0;
        const auto work = [&] {
            ++runs;
            if (c.work_throws) throw std::runtime_error("the work");
        };
        if (c.work_throws) {
            EXPECT_THROW(stock::make_journal_tables_ahead(work), std::runtime_error);
        } else
            stock::make_journal_tables_ahead(work);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(platform::fileio::syncs_done() - before, 0u);
        EXPECT_EQ(forced_making_the_journal(odnosnik), 0u);
        ++odnosnik;
    }
}

// The line tables a save makes ahead for the next journal are taken only while they stand as
// they were made, and hold what the journal's making makes: the journal's files, once written
// out, are the same whether its line tables were taken or made by it, but for the change
// counter of the index files (written out once more when made ahead; nothing reads it of a
// table in exclusive use). So are the keys of what a document writes to them (their orders
// compiled while the tables were made ahead): a stock record changed (its copy looked up in
// TRANMAG's orders) and one added.
TEST_F(JournalTest, TheLineTablesMadeAheadAreTheOnesAJournalMakes) {
    const std::vector<std::string> files = {"TRANPOZ.dbf", "TRANPOZ.cdx", "TRANMAG.dbf",
                                            "TRANMAG.dbt", "TRANMAG.cdx"};
    // The journal made (its line tables taken or not), its files as written out by the close.
    const auto journal_files = [&](bool items_taken, bool stock_taken) {
        std::map<std::string, std::string> bytes;
        const bool items_ahead = journal_file("TRANNOWP.dbf");
        const bool stock_ahead = journal_file("TRANNOWM.dbf");
        EXPECT_TRUE(stock::zaloz_trans(Value(false)));
        EXPECT_EQ(journal_file("TRANNOWP.dbf"), items_ahead && !items_taken);
        EXPECT_EQ(journal_file("TRANNOWM.dbf"), stock_ahead && !stock_taken);
        EXPECT_EQ(area("TRANPOZ").order()->name(), "JEDEN");
        EXPECT_EQ(area("TRANMAG").order()->name(), "TRZY");
        EXPECT_TRUE(lock_masters());
        EXPECT_TRUE(fill_journal(900, 900, {{"C", 2}, {"ZX", 3}}));
        EXPECT_EQ(area("TRANPOZ").table().record_count(), 2u);
        EXPECT_EQ(area("TRANMAG").table().record_count(), 2u);
        for (const char* alias : {"TRANPOZ", "TRANMAG"}) stock::close_journal_area(alias);
        for (const std::string& f : files) {
            std::ifstream in(data() + "/" + f, std::ios::binary);
            EXPECT_TRUE(in) << f;
            std::string& b = bytes[f];
            b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (f.ends_with(".cdx") && b.size() >= 12) b.replace(8, 4, 4, '\0');
        }
        stock::del_trans();
        db::_db_unlock(2);
        return bytes;
    };
    const std::map<std::string, std::string> made = journal_files(false, false);
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool items_taken, stock_taken;
    };
    const std::string work = data() + "/TRANNOWM";
    const std::vector<Case> cases = {
        {"as made", [] {}, true, true},
        {"written to",
         [&] {
             std::fstream f(work + ".dbt", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(0, std::ios::end);
             f.put(' ');
         },
         true, false},
        {"replaced",
         [&] {
             std::filesystem::copy_file(work + ".cdx", work + ".old");
             std::filesystem::rename(work + ".old", work + ".cdx");
         },
         true, false},
        {"removed", [&] { std::filesystem::remove(data() + "/TRANNOWP.cdx"); }, false, true},
    };
    int odnosnik = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(save_document(odnosnik, odnosnik, {{"A", 1}}));
        ++odnosnik;
        ASSERT_TRUE(journal_file("TRANNOWP.dbf"));
        ASSERT_TRUE(journal_file("TRANNOWM.dbf"));
        c.meanwhile();
        EXPECT_EQ(journal_files(c.items_taken, c.stock_taken), made);
        EXPECT_FALSE(any_journal_file());
    }
    // The saves are whole.
    EXPECT_EQ(on_hand("A"), 10 - 4);
}

// A journal's table made ahead goes on, once taken, under the journal's names: its table, memo
// and index files are named as the journal's, a copy's memo text lands in TRANMAG's memo file,
// and the journal's deletion leaves nothing. A table made ahead and let go by a closing of every
// area is opened again by the journal that takes it.
TEST_F(JournalTest, ATableMadeAheadGoesOnUnderTheJournalsNames) {
    for (const bool all_closed : {false, true}) {
        SCOPED_TRACE(all_closed ? "every area closed meanwhile" : "kept open");
        ASSERT_TRUE(save_document(all_closed ? 2 : 1, all_closed ? 2 : 1, {{"A", 1}}));
        ASSERT_TRUE(journal_file("TRANNOWP.dbf"));
        ASSERT_TRUE(journal_file("TRANNOWM.dbf"));
        if (all_closed) {
            db::areas().close_all();
            start_run();
        }
        ASSERT_TRUE(journal_file("TRANNOWY.dbf"));
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        for (const char* work : {"TRANNOWY.dbf", "TRANNOWY.dbt", "TRANNOWP.dbf", "TRANNOWM.dbf"})
            EXPECT_FALSE(journal_file(work)) << work;
        db::Table& header = area("TRANNAGL").table();
        EXPECT_EQ(header.path(), data() + "/TRANNAGL.dbf");
        EXPECT_EQ(header.memo_path(), data() + "/TRANNAGL.dbt");
        EXPECT_EQ(header.record_count(), 1u);
        EXPECT_EQ(stock::pokaz_wyk(), 0);
        for (const char* name : {"TRANPOZ", "TRANMAG"}) {
            db::Table& t = area(name).table();
            EXPECT_EQ(t.path(), data() + "/" + name + ".dbf");
            ASSERT_EQ(t.bag_count(), 1u);
            EXPECT_EQ(t.bag(0)->path(), data() + "/" + name + ".cdx");
        }
        db::WorkArea& mag = area("TRANMAG");
        EXPECT_EQ(mag.table().memo_path(), data() + "/TRANMAG.dbt");
        const int memo = mag.table().field_index("opis");
        ASSERT_GE(memo, 0);
        ASSERT_TRUE(mag.append_blank(false));
        mag.put(memo, Value("a copy's note"));
        stock::close_journal_area("TRANMAG");
        {
            std::ifstream in(data() + "/TRANMAG.dbt", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            EXPECT_NE(bytes.find("a copy's note"), std::string::npos);
        }
        stock::del_trans();
        EXPECT_FALSE(any_journal_file());
    }
}

// The replay's points from the mark 30 on (a run of one point counted once), with what was
// started and forced on the way.
struct ReplayPoints {
    std::vector<std::string> seen;
    uint64_t write_backs_before_forcing = 0;  // started before the first master was forced
    uint64_t syncs_to_last_mark = 0;          // forced from the stock records' forcing on
    uint64_t write_backs_in_forcing = 0;      // started after the last master was written
};

ReplayPoints replay_points(const std::function<void()>& work) {
    ReplayPoints r;
    const uint64_t started = platform::fileio::write_backs_started();
    uint64_t syncs = 0, written = 0;
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "stage 30") r.seen.clear();
        // The replay's own points (a recovery run writes no mark 30 before them).
        if (!point.starts_with("applied") && !point.starts_with("written") &&
            !point.starts_with("forced") && !point.starts_with("stage"))
            return;
        if (!r.seen.empty() && r.seen.back() == point) return;
        r.seen.emplace_back(point);
        if (point == "forced NAGLOWEK")
            r.write_backs_before_forcing = platform::fileio::write_backs_started() - started;
        if (point == "written POZYCJE") written = platform::fileio::write_backs_started();
        if (point == "stage 80" && written)
            r.write_backs_in_forcing = platform::fileio::write_backs_started() - written;
        if (point == "forced STAN_MAG") syncs = platform::fileio::syncs_done();
        if (point == "stage 80") r.syncs_to_last_mark = platform::fileio::syncs_done() - syncs;
    });
    work();
    stock::set_journal_point_hook({});
    return r;
}

// A save applies the three masters first (headers, stock records, items), each sent on its way
// to the disk once applied, and then forces them: each master is forced before its own mark,
// the marks come in their order, and the stock records' forcing comes just before the mark 80.
// A recovery replays the tables one after another.
TEST_F(JournalTest, ASaveAppliesTheMastersFirstAndForcesEachBeforeItsMark) {
    const ReplayPoints save = replay_points([&] {
        ASSERT_TRUE(save_document(1, 1, {{"A", 1}, {"B", 2}}));
    });
    const std::vector<std::string> expected = {
        "stage 30",         "applied NAGLOWEK", "written NAGLOWEK", "applied STAN_MAG",
        "written STAN_MAG", "applied POZYCJE",  "written POZYCJE",  "forced NAGLOWEK",
        "stage 60",         "forced POZYCJE",   "stage 70",         "forced STAN_MAG",
        "stage 80"};
    EXPECT_EQ(save.seen, expected);
    EXPECT_GE(save.write_backs_before_forcing, 3u);  // one a master at least
    EXPECT_EQ(save.syncs_to_last_mark, 1u);          // the header table's own, with the mark
    // The masters' writes were started as each was applied: the forcing only waits for them.
    EXPECT_EQ(save.write_backs_in_forcing, 0u);
    EXPECT_EQ(on_hand("A"), 9);
    EXPECT_EQ(on_hand("B"), 8);
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);

    // A journal left complete is replayed by the recovery table after table.
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(2, 2, {{"A", 1}}));
    stock::zazn_wyk(stock::kStageComplete);
    db::areas().close_all();
    ASSERT_TRUE(db::_open_set(kMasters, ""));
    const ReplayPoints recovery =
        replay_points([&] { EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true))); });
    EXPECT_EQ(recovery.seen,
              (std::vector<std::string>{"applied NAGLOWEK", "forced NAGLOWEK", "stage 60",
                                        "applied POZYCJE", "forced POZYCJE", "stage 70",
                                        "applied STAN_MAG", "forced STAN_MAG", "stage 80"}));
    EXPECT_EQ(on_hand("A"), 8);
}

// A save whose replay stops after some masters were applied and written but before they were
// forced and marked leaves the journal complete; the recovery replays them again and they
// come out as once.
TEST_F(JournalTest, AReplayStoppedBeforeTheMastersAreMarkedIsFinishedByTheRecoveryOnce) {
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}}));
    for (const char* stop : {"written NAGLOWEK", "written STAN_MAG", "written POZYCJE",
                             "forced NAGLOWEK", "stage 60", "stage 70"}) {
        SCOPED_TRACE(stop);
        const double a = on_hand("A"), b = on_hand("B");
        const int headers = static_cast<int>(db::areas().find("NAGLOWEK")->table().record_count());
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        ASSERT_TRUE(fill_journal(headers + 2, headers + 2, {{"A", 2}, {"B", 3}}));
        stock::zazn_wyk(stock::kStageComplete);
        struct Stop {};
        stock::set_journal_point_hook([&](std::string_view point) {
            if (point == stop) throw Stop{};
        });
        EXPECT_THROW(stock::wpisz_trans(Value("0001"), Value(false), Value(true)), Stop);
        stock::set_journal_point_hook({});
        db::areas().close_all();  // the save's process is gone: its files stay
        ASSERT_TRUE(db::_open_set(kMasters, ""));
        EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(any_journal_file());
        EXPECT_EQ(on_hand("A"), a - 2);
        EXPECT_EQ(on_hand("B"), b - 3);
        EXPECT_EQ(records("POZYCJE", "odnosnik", std::to_string(headers + 2)).size(), 2u);
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) expect_tags_agree(t);
    }
}

// Every journal record the replay applied is marked 10; one of another operation, which the
// replay passes over, is left 0 (seen in a journal whose replay stopped after the items).
TEST_F(JournalTest, OnlyTheAppliedJournalRecordsAreMarkedApplied) {
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}}));
    ASSERT_TRUE(stock::rek2tran("POZYCJE", stock::kOpAppend));
    db::WorkArea& jp = area("TRANPOZ");
    const uint32_t other = jp.recno();
    db::put_field(jp, "TRANOPER", Value(3));
    stock::zazn_wyk(stock::kStageComplete);
    struct Stop {};
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "written POZYCJE") throw Stop{};
    });
    EXPECT_THROW(stock::wpisz_trans(Value("0001"), Value(false), Value(true)), Stop);
    stock::set_journal_point_hook({});
    {
        db::AreaGuard g(jp.number());
        jp.go_to(1);
        EXPECT_EQ(db::field_num(jp, "TRANSTAT"), 10);
        jp.go_to(other);
        EXPECT_EQ(db::field_num(jp, "TRANSTAT"), 0);
    }
    db::areas().close_all();
    ASSERT_TRUE(db::_open_set(kMasters, ""));
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_EQ(on_hand("A"), 9);
}

// A save's headers' replay refused at its second header (a kind the kinds table does not hold)
// after the first one passed: nothing of the save reaches a master (the first header's record,
// its counter in DOKUMENT, the stock and items after them), and the journal stays complete.
TEST_F(JournalTest, AHeadersReplayRefusedAtALaterHeaderLeavesEveryMasterAsItWas) {
    ASSERT_TRUE(save_document(1, 1, {{"A", 1}}));
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(2, 2, {{"A", 2}, {"B", 3}}));
    bool juz_jest = false;
    ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, "     3", juz_jest));
    db::WorkArea& jn = area("TRANNAGL");
    db::put_field(jn, "przeds", Value("0001"));
    db::put_field(jn, "zaklad", Value("1"));
    db::put_field(jn, "odnosnik", Value("     3"));
    db::put_field(jn, "dokument", Value("Xx "));
    db::put_field(jn, "numer", Value("     3"));
    stock::zazn_wyk(stock::kStageComplete);
    // The masters' files as the replay finds them (the journal's own files aside).
    const auto masters = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(data())) {
            const std::string name = platform::upper_ascii(e.path().filename().string());
            if (!e.is_regular_file() || name.rfind("TRAN", 0) == 0 ||
                e.path().extension() == ".LOG")
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    };
    const std::map<std::string, std::string> before = masters();
    ASSERT_TRUE(before.count("NAGLOWEK.DBF") && before.count("DOKUMENT.DBF"));
    platform::term::push_key(13);
    EXPECT_FALSE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    const std::map<std::string, std::string> after = masters();
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(after.count(name) && after.at(name) == bytes);
    }
    EXPECT_EQ(stock::pokaz_wyk(), stock::kStageComplete);
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "2").empty());
    EXPECT_EQ(on_hand("A"), 9);
    db::_db_unlock(2);
}

TEST_F(JournalTest, ReplayRefusesAJournalNotMarkedComplete) {
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}}));
    platform::term::push_key(13);
    EXPECT_FALSE(stock::wpisz_trans(Value("0001"), Value(true)));
    EXPECT_NE(event_log().find("6231  Baza NAGLOWEK nie wyk. poprz. oper."), std::string::npos);
    EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "1").empty());
    stock::zamk_all1(Value(true), Value(true));
    EXPECT_FALSE(any_journal_file());
}

TEST_F(JournalTest, TheHighestReferenceOfTheNewHeadersGetsTheDescriptionDatum) {
    // Two new documents in one journal, the higher reference first: the description datum
    // goes to the highest reference appended, not to the last one.
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(fill_journal(107, 7, {{"A", 1}}));
    ASSERT_TRUE(fill_journal(104, 4, {{"B", 1}}));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    db::_db_unlock(2);
    ASSERT_TRUE(platform::suite::opendoddane());
    Value got;
    EXPECT_TRUE(platform::suite::getdoddane("   107", "OSP", got));
    EXPECT_NE(got.as_str().find("WZ 7"), std::string::npos);
    EXPECT_FALSE(platform::suite::getdoddane("   104", "OSP", got));
    platform::suite::closedoddane();
}

TEST_F(JournalTest, CounterFollowsNewAndRenumberedDocuments) {
    struct Case {
        const char* what;
        double counter;
        int numer;
        int old;  // 0: a new document; else an edited one stored with this number
        const char* numer_text;
        double expected;
    };
    const Case cases[] = {
        {"new above", 12, 15, 0, nullptr, 15}, {"new below", 12, 9, 0, nullptr, 12},
        {"edited same", 3, 7, 7, nullptr, 3},  {"renumbered", 12, 20, 7, nullptr, 20},
        {"not digits", 12, 0, 0, "A15", 12},
    };
    ASSERT_TRUE(lock_masters());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::WorkArea& d = area("DOKUMENT");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == "Wz ") {
                db::AreaGuard g(d.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(d, "nr_dow_os", Value(c.counter));
                d.table().flush_record();
                db::_db_unlock(1);
            }
        }
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        bool juz_jest = false;
        db::WorkArea& jn = area("TRANNAGL");
        if (c.old) {
            db::WorkArea& n = area("NAGLOWEK");
            db::AreaGuard g(n.number());
            ASSERT_TRUE(n.append_blank(false));
            db::put_field(n, "numer", Value(platform::str(c.old, 6)));
            n.table().flush_record();
            ASSERT_TRUE(stock::nagl2tran(stock::kOpChange, "    90", juz_jest));
        } else {
            ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, "    90", juz_jest));
        }
        db::put_field(jn, "przeds", Value("0001"));
        db::put_field(jn, "zaklad", Value("1"));
        db::put_field(jn, "dokument", Value("Wz "));
        db::put_field(jn, "numer", Value(c.numer_text ? c.numer_text : platform::str(c.numer, 6)));
        EXPECT_TRUE(stock::nr_last_dok(Value(true)));
        EXPECT_EQ(counter(), c.expected);
        stock::del_trans();
    }
    // A kind that the kinds table does not hold.
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    bool juz_jest = false;
    ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, "    91", juz_jest));
    db::put_field(area("TRANNAGL"), "dokument", Value("Xx "));
    platform::term::push_key(13);
    EXPECT_FALSE(stock::nr_last_dok(Value(true)));
    stock::del_trans();
    db::_db_unlock(2);
}

// A journal left by a save that died at a given stage, with the files as it left them.
class LeftJournal : public JournalTest {
  protected:
    void leave_journal(int stage, int replayed_tables = 0) {
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}, {"B", 2}}));
        stock::zazn_wyk(stage);
        (void)replayed_tables;
        db::areas().close_all();  // the save's process is gone: its files stay
        ASSERT_TRUE(db::_open_set(kMasters, ""));
    }
};

TEST_F(LeftJournal, StageZeroIsDiscardedAndTheMastersStayUntouched) {
    leave_journal(0);
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_FALSE(any_journal_file());
    EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "1").empty());
    EXPECT_EQ(on_hand("A"), 10);
    const std::string log = event_log();
    EXPECT_NE(log.find("6230 Wykryto niezrealizowana transakcje"), std::string::npos);
    EXPECT_NE(log.find("6240 Usuniecie - etap zapisu do transakcji"), std::string::npos);
}

TEST_F(LeftJournal, StageThirtyIsCompleted) {
    leave_journal(30);
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_FALSE(any_journal_file());
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "1").size(), 2u);
    EXPECT_EQ(on_hand("B"), 8);
    EXPECT_EQ(counter(), 1);
    EXPECT_NE(event_log().find("6240 Poprawny zapis"), std::string::npos);
    EXPECT_EQ(event_log().find("6210"), std::string::npos);  // not logged by a recovery run
}

// A journal whose header table was made ahead by the save before is completed as any other.
TEST_F(LeftJournal, AJournalOnAHeaderTableMadeAheadIsCompleted) {
    ASSERT_TRUE(save_document(5, 5, {{"A", 1}}));
    uint64_t syncs = platform::fileio::syncs_done(), at_making = 99;
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "created") at_making = platform::fileio::syncs_done() - syncs;
    });
    leave_journal(30);
    stock::set_journal_point_hook({});
    EXPECT_EQ(at_making, 0u);  // taken, not made
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_FALSE(any_journal_file());
    EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), 1u);
    EXPECT_EQ(records("POZYCJE", "odnosnik", "1").size(), 2u);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(on_hand("B"), 8);
}

// A journal at the mark 30 whose records are not the ones its commit summed (a write the disk
// lost under the mark) is discarded whole, nothing of it in the masters; one without a sum, as
// the suite's other programs leave theirs, or with a sum of another format than this one's, is
// completed as before, whatever its records hold.
TEST_F(LeftJournal, AMarkThirtyIsTrustedAsFarAsItsSumGoes) {
    struct Case {
        const char* name;
        const char* sum;  // put in the control record's sum field instead of the commit's
        bool completed;
    };
    for (const Case& c :
         {Case{"an item changed under the sum", nullptr, false},
          Case{"no sum, an item changed", "", true},
          Case{"a sum of another format, an item changed", "ZS2 0123456789abcdef0123", true}}) {
        SCOPED_TRACE(c.name);
        // The cases follow one another on the same masters: each is seen by what it adds.
        const size_t headers = records("NAGLOWEK", "odnosnik", "1").size();
        const size_t items = records("POZYCJE", "odnosnik", "1").size();
        const int counted = counter();
        const double b = on_hand("B");
        leave_journal(30);
        {
            // What the disk kept: the first item's quantity not the one written.
            db::WorkArea& p = *db::areas().area(
                db::areas().open(data() + "/TRANPOZ.dbf", "TRANPOZ", {.exclusive = true}));
            p.go_to(1);
            db::put_field(p, "ilosc", Value(db::field_num(p, "ilosc") + 1));
            if (c.sum) {
                db::WorkArea& n = *db::areas().area(
                    db::areas().open(data() + "/TRANNAGL.dbf", "TRANNAGL", {.exclusive = true}));
                n.go_to(1);
                db::put_field(n, "uwagi", Value(std::string(c.sum)));
                db::areas().close(n.number());
            }
            db::areas().close(p.number());
        }
        EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(any_journal_file());
        EXPECT_EQ(records("NAGLOWEK", "odnosnik", "1").size(), headers + (c.completed ? 1 : 0));
        EXPECT_EQ(records("POZYCJE", "odnosnik", "1").size(), items + (c.completed ? 2 : 0));
        // The counter takes the number of the document saved (1), not one more.
        EXPECT_EQ(counter(), c.completed ? 1 : counted);
        EXPECT_EQ(on_hand("B"), b - (c.completed ? 2 : 0));
    }
}

// The control record is longer than what is left of the header table's first page: its sum and
// its mark lie in different sectors, which a loss in the commit's forcing may keep one without
// the other. The mark 30 kept with the sum's sector as the journal's making left it, and an
// item not kept, is a torn journal: discarded whole, not completed as one without a sum.
TEST_F(LeftJournal, AMarkThirtyKeptWithoutItsSumsSectorIsDiscarded) {
    const std::string nagl = data() + "/TRANNAGL.dbf";
    const auto bytes_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    const std::string made = bytes_of(nagl);  // the making forces it so
    ASSERT_TRUE(fill_journal(1, 1, {{"A", 1}, {"B", 2}}));
    stock::zazn_wyk(30);
    db::areas().close_all();
    ASSERT_TRUE(db::_open_set(kMasters, ""));
    size_t sum_at = 0, mark_at = 0;
    {
        db::WorkArea& n =
            *db::areas().area(db::areas().open(nagl, "TRANNAGL", {.exclusive = true}));
        const auto& fields = n.table().fields();
        const size_t first =
            static_cast<unsigned char>(made[8]) + 256u * static_cast<unsigned char>(made[9]);
        sum_at = first + static_cast<size_t>(fields.at(db::field_at(n, "uwagi")).offset);
        mark_at = first + static_cast<size_t>(fields.at(db::field_at(n, "TRANSTAT")).offset);
        db::areas().close(n.number());
        db::WorkArea& p = *db::areas().area(
            db::areas().open(data() + "/TRANPOZ.dbf", "TRANPOZ", {.exclusive = true}));
        p.go_to(1);
        db::put_field(p, "ilosc", Value(db::field_num(p, "ilosc") + 1));
        db::areas().close(p.number());
    }
    constexpr size_t kSector = 512;
    const size_t sector = sum_at / kSector * kSector;
    ASSERT_NE(sector, mark_at / kSector * kSector);
    ASSERT_LE(sector + kSector, made.size());
    std::string kept = bytes_of(nagl);
    kept.replace(sector, kSector, made, sector, kSector);
    std::ofstream(nagl, std::ios::binary | std::ios::trunc) << kept;
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_FALSE(any_journal_file());
    EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "1").empty());
    EXPECT_TRUE(records("POZYCJE", "odnosnik", "1").empty());
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(on_hand("B"), 10);
}

// The names the journal's making gave go to the disk in the commit's one forcing with the mark:
// a loss in it may keep the header table's name and mark (its name reached the disk earlier,
// as the system writes folders out on its own) without a line table's. A mark with its sum is
// then one whose commit never stood: discarded, the start opens. Without a sum (another
// program's journal) a missing file is refused as before.
TEST_F(LeftJournal, AMarkThirtyWithItsSumAndALineTableNotOnTheDiskIsDiscarded) {
    struct Case {
        const char* name;
        const char* erased;  // '|' between them
        bool sum_blanked;
        bool settled;
    };
    const Case cases[] = {
        {"stock lines' files lost", "TRANMAG.dbf|TRANMAG.dbt|TRANMAG.cdx", false, true},
        {"item lines' files lost", "TRANPOZ.dbf|TRANPOZ.cdx", false, true},
        {"stock lines' memo file lost", "TRANMAG.dbt", false, true},
        {"no sum, stock lines' files lost", "TRANMAG.dbf|TRANMAG.dbt|TRANMAG.cdx", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave_journal(30);
        if (c.sum_blanked) {
            db::WorkArea& n = *db::areas().area(
                db::areas().open(data() + "/TRANNAGL.dbf", "TRANNAGL", {.exclusive = true}));
            n.go_to(1);
            db::put_field(n, "uwagi", Value(std::string()));
            db::areas().close(n.number());
        }
        std::stringstream erased(c.erased);
        for (std::string f; std::getline(erased, f, '|');)
            std::filesystem::remove(data() + "/" + f);
        if (!c.settled) platform::term::push_key(13);
        EXPECT_EQ(stock::old_trans(Value("0001"), Value(true)), c.settled);
        EXPECT_EQ(any_journal_file(), !c.settled);
        EXPECT_EQ(event_log().find("6231 Niekompletne pliki transakcyjne") == std::string::npos,
                  c.settled);
        EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "1").empty());
        EXPECT_EQ(on_hand("B"), 10);
        EXPECT_EQ(db::areas().find("TRANNAGL"), nullptr);
        EXPECT_EQ(db::areas().find("TRANPOZ"), nullptr);
        EXPECT_EQ(db::areas().find("TRANMAG"), nullptr);
        if (!c.settled) {
            // The refused journal made away with, as an operator's service would.
            for (const char* f : {"TRANNAGL.dbf", "TRANNAGL.dbt", "TRANPOZ.dbf", "TRANPOZ.cdx"})
                std::filesystem::remove(data() + "/" + f);
        }
    }
}

TEST_F(LeftJournal, IncompleteSetIsKeptAndReported) {
    leave_journal(30);
    std::filesystem::remove(data() + "/TRANMAG.cdx");
    platform::term::push_key(13);
    EXPECT_FALSE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_TRUE(journal_file("TRANNAGL.dbf"));
    EXPECT_TRUE(journal_file("TRANMAG.dbf"));
    EXPECT_NE(event_log().find("6231 Niekompletne pliki transakcyjne"), std::string::npos);
    EXPECT_TRUE(records("NAGLOWEK", "odnosnik", "1").empty());
    // The locks were given back and nothing else was left open.
    EXPECT_EQ(db::areas().find("TRANNAGL"), nullptr);
}

// The message of a journal refused as incomplete is shown once the masters' locks the recovery
// took are given back: another station can lock NAGLOWEK while the operator reads it.
TEST_F(LeftJournal, AnIncompleteSetsMessageWaitsWithTheMastersGivenBack) {
    leave_journal(30);
    std::filesystem::remove(data() + "/TRANMAG.cdx");
    const db::WorkArea* headers = db::areas().find("NAGLOWEK");
    ASSERT_NE(headers, nullptr);
    const std::string path = headers->table().path();
    auto& vb = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string screen;
    bool free_then = false;
    vb.action([&] {
          screen = platform::term::screen_text();
          free_then = zel_test::table_free_elsewhere(path);
      }).key(13);
    EXPECT_FALSE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_NE(screen.find("niekompletny zapis poprzedniej"), std::string::npos) << screen;
    EXPECT_TRUE(free_then) << "NAGLOWEK was locked under the message";
    EXPECT_TRUE(journal_file("TRANNAGL.dbf"));
}

// Journals left without TRANNAGL's memo file, without its control record, as the rest of a
// deletion (as a save killed while it made or erased its files could leave them) or with the
// header table still under its work name (a crash before the new name reached the disk): each
// is settled, or refused with a message on the screen, never refused silently.
TEST_F(LeftJournal, HeaderTableWithoutItsMemoIsSettledWithAMessage) {
    struct Case {
        const char* name;
        int stage;
        const char* erased;  // files erased after the journal was left, '|' between them
        bool settled;        // discarded (true) or kept and refused
        const char* shown;   // in the message on the screen
        bool work_name = false;  // the header table put back under its work name
    };
    const Case cases[] = {
        {"memo missing at 0", 0, "TRANNAGL.dbt", true, "Przerwany dokument trzeba"},
        {"memo missing at 80", 80, "TRANNAGL.dbt", true, "zapisany w bazach systemu"},
        {"memo missing at 30", 30, "TRANNAGL.dbt", false, "niekompletny zapis poprzedniej"},
        {"deleted up to the header's memo", 80,
         "TRANPOZ.dbf|TRANPOZ.cdx|TRANMAG.dbf|TRANMAG.dbt|TRANMAG.cdx|TRANNAGL.dbf", true, ""},
        {"nothing but the header, no memo", 0,
         "TRANPOZ.dbf|TRANPOZ.cdx|TRANMAG.dbf|TRANMAG.dbt|TRANMAG.cdx|TRANNAGL.dbt", true,
         "Przerwany dokument trzeba"},
        {"header under its work name", 0, "", true, "", true},
        {"header under its work name, without its memo", 0, "TRANNAGL.dbt", true, "", true},
    };
    auto& vb = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leave_journal(c.stage);
        std::stringstream erased(c.erased);
        for (std::string f; std::getline(erased, f, '|');)
            std::filesystem::remove(data() + "/" + f);
        if (c.work_name)
            std::filesystem::rename(data() + "/TRANNAGL.dbf", data() + "/TRANNOWY.dbf");
        std::string screen;
        if (*c.shown) vb.action([&] { screen = platform::term::screen_text(); }).key(13);
        EXPECT_EQ(stock::old_trans(Value("0001"), Value(true)), c.settled);
        if (*c.shown) {
            EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
        }
        EXPECT_EQ(any_journal_file(), !c.settled);
        if (c.settled) {
            EXPECT_FALSE(journal_file("TRANNOWY.dbf"));
        }
        EXPECT_EQ(on_hand("A"), 10);  // nothing of the journal reached the masters
        EXPECT_EQ(db::areas().find("TRANNAGL"), nullptr);
        EXPECT_EQ(vb.pending(), 0u);
        stock::del_trans();
    }
}

TEST_F(JournalTest, NoJournalIsASilentTrue) {
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_EQ(event_log().find("6230"), std::string::npos);
}

TEST_F(JournalTest, AbandonedSaveDropsTheJournalAndItsWorkLines) {
    ASSERT_TRUE(db::create_dbf(
        data() + "/TYMCZAS", "TYMCZAS",
        Value::array({Value::array({Value("material"), Value("C"), Value(13), Value(0)})})));
    db::WorkArea& t = area("TYMCZAS");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.append_blank(false));
    t.table().flush_record();
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    EXPECT_FALSE(stock::zamk_all1(Value(true), Value(true), {}, {}, Value(3)));
    EXPECT_FALSE(any_journal_file());
    std::vector<bool> deleted;
    for (uint32_t r = 1; r <= 5; ++r) {
        t.go_to(r);
        deleted.push_back(t.table().deleted());
    }
    EXPECT_EQ(deleted, (std::vector<bool>{false, false, false, true, true}));
    // With no count the save counts as done; a flag that is not logical leaves its step out.
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    EXPECT_TRUE(stock::zamk_all1(Value(1), Value(false)));
    EXPECT_TRUE(journal_file("TRANNAGL.dbf"));
    stock::del_trans();
    db::_db_unlock(2);
}

}  // namespace
