// The warehouse save ZAPIS_DAN on a throw-away data folder: a purchase receipt and a move
// between warehouses through the journal, each step made to fail in turn, a save killed at
// every point of its work and of the journal's (after the recovery the document is wholly there
// or wholly absent, stock and lots agree with it, every tag agrees with its table), and four
// stations saving purchase receipts and sales invoices of the same goods at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "packaging/packaging.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/toolkit/lock_dialog.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

TEST_F(WarehouseSave, APurchaseRaisesCardsAndLotsOnceThroughTheJournal) {
    begin_wh("4");
    rows({{"A", 5, 2.5}, {"", 0, 0}, {"B", 3, 5.0}});
    ASSERT_TRUE(save_wh());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Pz "));
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(odn, mv::text("_odnosnik"));
    EXPECT_EQ(db::field_text(n, "numer"), platform::str(1, 6));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 27.5);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kol_ks"), 9);
    EXPECT_EQ(db::field_text(n, "operator"), platform::padr("TEST", 20));
    EXPECT_EQ(doc_items(odn), (std::vector<std::string>{"A 1 2.50 5 1/1", "B 1 5.00 3 2/2"}));
    // A new lot at the new price dated with the document, the old lot of B raised.
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6, 5}));
    EXPECT_EQ(card_quantity("B"), 8);
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{8}));
    const auto lots = lot_rows("A", 1);
    EXPECT_EQ(field("stan_mag", lots.back().recno, "data_fifo").date(),
              platform::make_date(2024, 3, 15));
    EXPECT_EQ(kind_counter("Pz "), 1);
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// A goods card another station holds for a moment (an import's line): the purchase's lock step
// waits it out and asks the lock question naming the record; once the station lets the card go
// the purchase is saved whole.
TEST_F(WarehouseSave, APurchaseWaitsOutACardAnotherStationHoldsForAMoment) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    begin_wh("4");
    rows({{"A", 5, 2.5}});
    zel_test::StationHoldingRecord other(table_path("stan_mag"), 3);
    ASSERT_TRUE(other.held());
    std::string asked;
    zel_test::let_go_when_asked(keys(), other, asked);
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("Rekord nr 3 bazy \"STAN_MAG\""), std::string::npos) << asked;
    ASSERT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_FALSE(journal_left());
}

// Another station holds the stock table whole: the purchase's lock question about it is asked
// with NAGLOWEK and POZYCJE, taken before it, given back (a third station can lock them), and
// "Tak" once the station lets go takes the set again: the purchase is saved whole.
TEST_F(WarehouseSave, TheLockQuestionOfThePurchasesSetIsAskedWithTheTablesBeforeGivenBack) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    begin_wh("4");
    rows({{"A", 5, 2.5}});
    zel_test::StationHoldingTable other(table_path("stan_mag"));
    ASSERT_TRUE(other.locked());
    std::vector<std::string> locked_meanwhile;
    std::string asked;
    zel_test::let_go_when_asked(keys(), other, asked, &locked_meanwhile, {"naglowek", "pozycje"});
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy powtórzyć operację blokowania bazy ?"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Baza \"STAN_MAG\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_TRUE(locked_meanwhile.empty()) << ::testing::PrintToString(locked_meanwhile);
    ASSERT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_FALSE(journal_left());
}

// While the purchase waits out the goods card another station holds, that station can still
// write the card (its record lock) to finish what it holds the card for: the purchase does not
// keep the stock table locked whole meanwhile. Saved whole once the station lets the card go.
TEST_F(WarehouseSave, WhileAPurchaseWaitsOutAHeldCardTheHolderCanStillWriteIt) {
    begin_wh("4");
    rows({{"A", 5, 2.5}});
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const std::string stock_path = table_path("stan_mag");
    // The other station, made before this station's lock question is installed: it asks
    // nobody, and gives its record lock up after the usual wait.
    zel_test::StationHoldingRecord other(stock_path, 3, [&told] {
        db::WorkArea& w = *db::areas().find("held");
        w.go_to(3);
        const char c = db::_rec_lock() ? 'y' : 'n';
        if (write(told[1], &c, 1) != 1) _exit(1);
    });
    ASSERT_TRUE(other.held());
    close(told[1]);
    const zel_test::ShortLockWait shorter;
    platform::tk::install_lock_dialog();
    std::string asked;
    zel_test::let_go_when_asked(keys(), other, asked);
    ASSERT_TRUE(save_wh());
    char wrote = 0;
    ASSERT_EQ(read(told[0], &wrote, 1), 1);
    close(told[0]);
    EXPECT_EQ(wrote, 'y') << "the card's record lock was refused under the purchase's locks";
    EXPECT_NE(asked.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos)
        << asked;
    ASSERT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(card_quantity("A"), 15);
    EXPECT_FALSE(journal_left());
}

// A purchase row whose value is not its price times its quantity (a row copied from a received
// e-invoice: 1000 at 0.045 is 45.00, its price kept as 0.05) gives the document that value, not
// 50.00; the item keeps it too.
TEST_F(WarehouseSave, APurchaseTakesTheValuesOfItsRows) {
    begin_wh("4");
    rows({{"A", 1000, 0.05}, {"B", 3, 5.0}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "wartosc_p", Value(45.00, 15, 2));
    db::put_field(t, "kw_podatku", Value(10.35, 15, 2));
    t.table().flush_record();
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Pz "));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 60.00);
    const std::string odn = db::field_text(n, "odnosnik");
    db::WorkArea& p = area("pozycje");
    double items = 0;
    for (p.go_top(); !p.eof(); p.skip(1))
        if (db::field_text(p, "odnosnik") == odn) items += db::field_num(p, "wartosc_p");
    EXPECT_DOUBLE_EQ(items, 60.00);
    expect_consistent();
}

// A purchase in euro at the buying rate: its header carries the rate kind and the euro net and
// VAT summed from the rows' euro prices at 23 %, each row rounded first: 3 at 2.50 is 7.50 with
// 1.73 of VAT (1.725), 2 at 1.15 is 2.30 with 0.53 (0.529): 9.80 and 2.26.
TEST_F(WarehouseSave, AForeignCurrencyPurchaseCarriesItsCurrencyTotals) {
    begin_wh("4");
    mv::assign("_waluta", Value("EUR"));
    mv::assign("kurs_wal", Value(1));
    ASSERT_TRUE(platform::suite::ini_stawki(2));  // the purchase rates, as the editor loads them
    mv::assign("_id_kurs", Value("NBP1"));
    rows({{"A", 3, 10.75}, {"B", 2, 4.95}});
    db::WorkArea& t = area("tymczas");
    const double wcena[] = {2.50, 1.15};
    int i = 0;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        db::put_field(t, "wcena", Value(wcena[i++]));
        db::put_field(t, "vat_symbol", Value("S"));
    }
    t.table().flush_record();
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Pz "));
    EXPECT_EQ(db::field_num(n, "kurs_walut"), 1);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "id_kurs")), "NBP1");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), 9.80);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), 2.26);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 32.25 + 9.90);
}

// A return of 2 A to the supplier in euro, 0.50 euro each at 23 %: its currency net and VAT
// carry the return's sign, as its value in złoty does: -1.00 and -0.23 (a currency return read
// as positive would be settled and paid as more owed to the supplier).
TEST_F(WarehouseSave, AForeignCurrencyReturnCarriesItsCurrencyTotalsWithItsSign) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zd ")},
                     {"nazwa_dok", Value("Zwrot do dostawcy")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("4")}});
    begin_wh("5");
    mv::assign("_waluta", Value("EUR"));
    mv::assign("kurs_wal", Value(1));
    mv::assign("_id_kurs", Value("NBP1"));
    ASSERT_TRUE(platform::suite::ini_stawki(2));  // the purchase rates, as the editor loads them
    rows({{"A", 2, 2.5}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "wcena", Value(0.50));
    db::put_field(t, "vat_symbol", Value("S"));
    t.table().flush_record();
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Zd "));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), -5.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), -1.00);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), -0.23);
}

// A purchase and a return in złoty carry no currency amounts: no rate kind, no rate record, no
// currency net or VAT in the header, no currency price in the items, although the editor's run
// still holds the rate of a document in euro entered before them (the rate variables are the
// run's, not the document's).
TEST_F(WarehouseSave, AZlotyDocumentCarriesNoCurrencyAmounts) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Zd ")},
                     {"nazwa_dok", Value("Zwrot do dostawcy")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("4")}});
    for (const auto& [code, kind] : {std::pair{"4", "Pz "}, std::pair{"5", "Zd "}}) {
        SCOPED_TRACE(code);
        begin_wh(code);
        ASSERT_EQ(mv::text("_waluta"), "PLN");
        mv::assign("kurs_wal", Value(1));
        mv::assign("_id_kurs", Value("NBP1"));
        mv::assign("_wart_kursu", Value(4.3));
        ASSERT_TRUE(
            platform::suite::ini_stawki(2));  // the purchase rates, as the editor loads them
        area("tymczas").table().zap();
        rows({{"A", 2, 2.5}});
        ASSERT_TRUE(save_wh());
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of(kind));
        EXPECT_EQ(db::field_num(n, "kurs_walut"), 0);
        EXPECT_EQ(platform::alltrim(db::field_text(n, "id_kurs")), "");
        EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), 0);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), 0);
        EXPECT_DOUBLE_EQ(std::abs(db::field_num(n, "wartosc")), 5.00);
        const std::string odn = db::field_text(n, "odnosnik");
        db::WorkArea& p = area("pozycje");
        int items = 0;
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn) continue;
            ++items;
            EXPECT_DOUBLE_EQ(db::field_num(p, "wcena"), 0);
            EXPECT_DOUBLE_EQ(db::field_num(p, "wbonifik_p"), 0);
        }
        EXPECT_EQ(items, 1);
    }
}

TEST_F(WarehouseSave, AnInternalIssueTakesItsRowsFromTheirLots) {
    begin_wh("1");
    rows({{"A", 3, 2.0}, {"A", 2, 3.0}});
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{1, 4}));
    EXPECT_EQ(card_quantity("A"), 5);
    EXPECT_EQ(doc_items(mv::text("_odnosnik")),
              (std::vector<std::string>{"A 1 2.00 3 1/1", "A 1 3.00 2 2/2"}));
    expect_consistent();
}

TEST_F(WarehouseSave, AMoveWritesBothLinkedDocumentsAndMovesTheStock) {
    // The source card's sale price and VAT symbol, which both halves' items take.
    change(records("11", "A", 1).front().recno,
           {{"cena1", Value(4.0)}, {"vat_symbol", Value("S")}, {"czy_brut", Value(false)}});
    set("sp_cena_sp", Value(1));
    begin_wh("8");
    rows({{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}});
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = area("naglowek");
    ASSERT_EQ(live("naglowek").size(), 2u);
    n.go_to(header_of("Ww "));
    const std::string issue = db::field_text(n, "odnosnik");
    const std::string issue_nr = db::field_text(n, "nr_dowodu");
    EXPECT_EQ(db::field_text(n, "dok_obcego"), "Pw ");
    n.go_to(header_of("Pw "));
    const std::string receipt = db::field_text(n, "odnosnik");
    EXPECT_EQ(receipt, platform::str(platform::val(issue) + 1, 6));
    EXPECT_EQ(mv::text("_odnosnik"), receipt);
    EXPECT_EQ(db::field_text(n, "dok_obcego"), "Ww ");
    EXPECT_EQ(db::field_text(n, "nr_obcego"), platform::padr(platform::alltrim(issue_nr), 15));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 11);
    n.go_to(header_of("Ww "));
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")),
              platform::alltrim(mv::text("text_d_2")));
    EXPECT_EQ(doc_items(issue), (std::vector<std::string>{"A 1 2.00 3 1/1", "B 1 5.00 1 2/2"}));
    EXPECT_EQ(doc_items(receipt), (std::vector<std::string>{"A 2 2.00 3 1/1", "B 2 5.00 1 2/2"}));
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "material") != platform::padr("A", 13)) continue;
        SCOPED_TRACE(db::field_text(p, "odnosnik"));
        EXPECT_EQ(db::field_text(p, "vat_symbol"), "S");
        EXPECT_EQ(db::field_text(p, "old_vat"), "S");
        EXPECT_DOUBLE_EQ(db::field_num(p, "cena_sp"), 4.0);
    }
    // Each half's items carry the rows' values: 3 at 2.00 is 6.00, 1 at 5.00 is 5.00.
    for (const std::string& odn : {issue, receipt}) {
        SCOPED_TRACE(odn);
        std::map<std::string, double> values;
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn)
                values[platform::alltrim(db::field_text(p, "material"))] +=
                    db::field_num(p, "wartosc_p");
        }
        EXPECT_EQ(values, (std::map<std::string, double>{{"A", 6.0}, {"B", 5.0}}));
    }
    EXPECT_EQ(card_quantity("A", 1), 7);
    EXPECT_EQ(card_quantity("A", 2), 3);
    EXPECT_EQ(lot_quantities("A", 1), (std::vector<double>{1, 6}));
    EXPECT_EQ(lot_quantities("A", 2), (std::vector<double>{3}));
    // The received lot keeps the issued lot's date.
    EXPECT_EQ(field("stan_mag", lot_rows("A", 2).front().recno, "data_fifo").date(),
              platform::make_date(2024, 3, 1));
    EXPECT_EQ(kind_counter("Ww "), 1);
    EXPECT_EQ(kind_counter("Pw "), 1);
    expect_consistent();
}

// A move of 3 A from warehouse 1 to 3, where A has no card yet: the card the receiving half
// makes there is the same goods item, keeping the margins, maximum, suppliers, quality class,
// weights, packaging kind and deposit marks of the card in warehouse 1, its quantity that of the
// move.
TEST_F(WarehouseSave, AMovesNewCardInTheReceivingWarehouseKeepsTheGoodsData) {
    const std::vector<std::pair<const char*, Value>> goods = {
        {"marza1", Value(30.0)},      {"marza2", Value(20.0)},     {"marza3", Value(10.0)},
        {"maximum", Value(500.0)},    {"dostawca1", Value("    12")}, {"dostawca2", Value("    13")},
        {"dostawca3", Value("    14")}, {"jakosc_rr", Value("2")},    {"waga_net", Value(0.5)},
        {"waga_brut", Value(0.6)},    {"rodz_opak", Value("K")},   {"kaucyjne", Value("Butelka")},
        {"dok_kauc", Value(true)}};
    std::vector<std::pair<const char*, Value>> present;
    db::WorkArea& s = area("stan_mag");
    for (const auto& [f, v] : goods)
        if (s.field_index(f) >= 0) present.emplace_back(f, v);
    ASSERT_EQ(present.size(), goods.size());
    const uint32_t source = records("11", "A", 1).front().recno;
    for (const auto& [f, v] : present) change(source, {{f, v}});
    begin_wh("8");
    rows({{"A", 3, 2.0, 1, 3}});
    ASSERT_TRUE(save_wh());
    const auto made = records("11", "A", 3);
    ASSERT_EQ(made.size(), 1u);
    for (const auto& [f, v] : present) {
        SCOPED_TRACE(f);
        const Value got = field("stan_mag", made.front().recno, f);
        if (v.is_num()) {
            EXPECT_DOUBLE_EQ(got.as_num(), v.num());
        } else if (v.is_log())
            EXPECT_EQ(got.as_log(false), v.log());
        else
            EXPECT_EQ(platform::alltrim(got.as_str()), platform::alltrim(v.str()));
    }
    EXPECT_EQ(card_quantity("A", 3), 3);
    expect_consistent();
}

// A stored move of 3 A and 1 B from warehouse 1 to 2 edited: B's row deleted, A's kept. Both
// halves are written again with A alone; B's 1 is back in warehouse 1 and gone from 2, A's 3
// stay moved, and nothing is left taken off.
TEST_F(WarehouseSave, AnEditedMoveTakesBackADeletedRowOnBothSides) {
    const double b1 = card_quantity("B", 1);
    const std::vector<double> b1_lots = lot_quantities("B", 1);
    begin_wh("8");
    rows({{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}});
    ASSERT_TRUE(save_wh());
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Ww "));
    const std::string issue = db::field_text(n, "odnosnik");
    n.go_to(header_of("Pw "));
    const std::string receipt = db::field_text(n, "odnosnik");
    ASSERT_EQ(card_quantity("B", 2), 1);

    area("tymczas").table().zap();
    mv::assign("czy_edycja", Value(true));
    mv::assign("czy_new", Value(false));
    mv::assign("_odnosnik", Value(issue));
    mv::assign("codndok2", Value(receipt));
    for (const auto& [mat, ilosc, cena] : {std::tuple{"A", 3.0, 2.0}, std::tuple{"B", 1.0, 5.0}})
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"mag_new", Value(2)},
                        {"ilosc", Value(ilosc)},
                        {"old_ilosc", Value(ilosc)},
                        {"cena", Value(cena)},
                        {"old_cena", Value(cena)},
                        {"wartosc_p", Value(ilosc * cena)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
    // B's row deleted as the item browse deletes it: its 1 taken off the receiving side.
    db::WorkArea& t = area("tymczas");
    t.go_to(2);
    db::areas().select_area(t.number());
    ASSERT_TRUE(warehouse::_del_poz());
    // Opened from the register, which stands on the issuing header.
    n.go_to(header_of("Ww "));
    ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));

    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_EQ(doc_items(issue), (std::vector<std::string>{"A 1 2.00 3 1/1"}));
    EXPECT_EQ(doc_items(receipt), (std::vector<std::string>{"A 2 2.00 3 1/1"}));
    EXPECT_EQ(card_quantity("A", 1), 7);
    EXPECT_EQ(card_quantity("A", 2), 3);
    EXPECT_EQ(lot_quantities("A", 1), (std::vector<double>{1, 6}));
    EXPECT_EQ(lot_quantities("A", 2), (std::vector<double>{3}));
    EXPECT_EQ(card_quantity("B", 1), b1);
    EXPECT_EQ(lot_quantities("B", 1), b1_lots);
    EXPECT_EQ(card_quantity("B", 2), 0);
    expect_consistent();
}

// A stored move whose halves carry different posting marks (the issue passed to
// finance-accounting, the receipt to the VAT register, as a statement marks them) saved again
// unchanged: each half keeps its own marks and takes none of the other's; cut short once
// written (a loss of power before its postings), each half written anew already has them.
TEST_F(WarehouseSave, AMoveSavedAgainKeepsEachHalfsOwnPostingMarks) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut short once written" : "saved to its end");
        TearDown();
        SetUp();
        begin_wh("8");
        rows({{"A", 3, 2.0, 1, 2}});
        ASSERT_TRUE(save_wh());
        db::WorkArea& n = area("naglowek");
        const uint32_t issue_rec = header_of("Ww "), receipt_rec = header_of("Pw ");
        n.go_to(issue_rec);
        const std::string issue = db::field_text(n, "odnosnik");
        n.go_to(receipt_rec);
        const std::string receipt = db::field_text(n, "odnosnik");
        edit("naglowek", issue_rec, {{"do_fk", Value(1)}});
        edit("naglowek", receipt_rec, {{"do_vat", Value(1)}});

        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        mv::assign("_odnosnik", Value(issue));
        mv::assign("codndok2", Value(receipt));
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"mag_new", Value(2)},
                        {"ilosc", Value(3.0)},
                        {"old_ilosc", Value(3.0)},
                        {"cena", Value(2.0)},
                        {"old_cena", Value(2.0)},
                        {"wartosc_p", Value(6.0)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
        if (cut)
            warehouse::set_save_point_hook([](std::string_view p) { return p != "follow-up"; });
        // Opened from the register, which stands on the issuing header.
        n.go_to(issue_rec);
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        warehouse::set_save_point_hook({});

        ASSERT_EQ(live("naglowek").size(), 2u);
        auto marks = [&](const std::string& odn) {
            for (uint32_t r : live("naglowek")) {
                n.go_to(r);
                if (db::field_text(n, "odnosnik") == odn)
                    return platform::str(db::field_num(n, "do_vat"), 1) +
                           platform::str(db::field_num(n, "do_fk"), 1);
            }
            return std::string("none");
        };
        EXPECT_EQ(marks(issue), "01");
        EXPECT_EQ(marks(receipt), "10");
        EXPECT_EQ(doc_items(issue), (std::vector<std::string>{"A 1 2.00 3 1/1"}));
        EXPECT_EQ(doc_items(receipt), (std::vector<std::string>{"A 2 2.00 3 1/1"}));
        expect_consistent();
        wh_state_.reset();
    }
}

// A move printed in its print format prints its issuing half: after the write the editor's
// reference names the receiving half, and the copies are of the reference one below it.
TEST_F(WarehouseSave, AMovePrintsItsIssuingHalf) {
    ASSERT_TRUE(platform::suite::add_default_forms("0001", "1"));
    ASSERT_TRUE(db::_open_set("POZ_FAKT|POZ_FA1|ZAKLAD", "SSS"));
    begin_wh("8");
    mv::assign("_rodzaj_fa", Value("x"));  // the internal issue's form
    set("sp_kopii", Value(1));
    set("sp_dwa", Value(false));
    set("sp_lmargin", Value(0));
    set("p_licz_wie", Value(60));
    const std::string before = platform::tk::report_folder();
    platform::tk::set_report_folder(dir);
    rows({{"A", 3, 2.0, 1, 2}});
    keys().key(platform::term::K_ENTER);  // one copy
    // To a file ("Plik", the third device), under the name proposed.
    keys().key(platform::term::K_DOWN).key(platform::term::K_DOWN).key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);
    const bool saved = save_wh();
    platform::tk::set_report_folder(before);
    db::_close_set("POZ_FAKT|POZ_FA1|ZAKLAD");
    ASSERT_TRUE(saved);
    EXPECT_EQ(keys().pending(), 0u);
    std::string printed;
    for (const std::string& l : platform::fs::file2array(dir + "/1.TXT")) printed += l + "\n";
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("Ww "));
    const std::string issue_nr = platform::alltrim(db::field_text(n, "nr_dowodu"));
    EXPECT_NE(printed.find("Ww nr " + issue_nr), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Pw nr "), std::string::npos) << printed;
}

// A stored purchase saved again just after another station died inside its own save (of a
// purchase, or of a sales invoice): the save first settles the dead station's journal
// (replayed, or discarded when nothing of it reached the masters), and the document keeps its
// number, asking nothing; the dead station's document keeps its own.
TEST_F(WarehouseSave, APurchaseSavedAgainOverADeadStationsSaveKeepsItsNumber) {
    struct Case {
        bool invoice;  // the dead station's save: a sales invoice's, else a purchase's
        const char* killed_at;
    };
    for (const Case c : {Case{false, "replay"}, Case{false, "stage 30"}, Case{false, "items"},
                         Case{false, "header"}, Case{true, "replay"}, Case{true, "stage 30"}}) {
        const char* killed_at = c.killed_at;
        SCOPED_TRACE(std::string(c.invoice ? "invoice " : "purchase ") + killed_at);
        TearDown();
        SetUp();
        begin_wh("4");
        rows({{"A", 2, 2.0}});
        ASSERT_TRUE(save_wh());
        const uint32_t head = header_of("Pz ");
        ASSERT_NE(head, 0u);
        db::WorkArea& n = area("naglowek");
        n.go_to(head);
        const std::string odn = db::field_text(n, "odnosnik");
        const std::string text = platform::alltrim(db::field_text(n, "nr_dowodu"));
        const std::string numer = db::field_text(n, "numer");
        ASSERT_EQ(platform::alltrim(numer), "1");

        // The other station saves a purchase of B, or an invoice of B, and dies where the case
        // says.
        const auto kill = [&](std::string_view p) {
            if (p == killed_at) raise(SIGKILL);
            return true;
        };
        if (!c.invoice) {
            save_killed_at_another_station("4", {{"B", 3, 5.0}}, kill);
        } else {
            killed_at_another_station([&] {
                begin();
                lines({{"B", 1}});
                sales::set_save_point_hook(kill);
                save();
            });
        }
        if (HasFatalFailure()) return;
        restart();
        ASSERT_TRUE(journal_left());

        // PZ 1 opened again as the editor opens it (NAGLOWEK on its header) and saved unchanged.
        begin_wh("4");
        area("tymczas").table().zap();
        db::WorkArea& h = area("naglowek");
        h.go_to(head);
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        mv::assign("_odnosnik", Value(odn));
        mv::assign("_nr_dowodu", Value(1.0, 6, 0));
        mv::assign("text_dowodu", Value(text));
        mv::assign("_data_zpl", db::field_value(h, "data_zapl"));
        rows({{"A", 2, 2.0}});
        {
            db::WorkArea& t = area("tymczas");
            t.go_to(1);
            db::put_field(t, "old_ilosc", Value(2));
        }
        h.go_to(head);
        // The message naming the settled save waits for a key; a question over the number
        // would take one as well.
        keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        bool saved = false;
        try {
            saved = warehouse::zapis_dan(true, false, "");
        } catch (const std::exception& e) {
            FAIL() << e.what() << "\n" << platform::term::screen_text();
        }
        ASSERT_TRUE(saved);
        while (keys().pending() > 0) keys().read_key(1);
        EXPECT_FALSE(journal_left());

        // PZ 1 stands under its reference with its number; no other purchase took it, and
        // every purchase's number is its own.
        std::set<std::string> numbers;
        int own = 0;
        for (uint32_t r : live("naglowek")) {
            h.go_to(r);
            if (db::field_text(h, "dokument") != "Pz ") continue;
            const std::string nr = platform::alltrim(db::field_text(h, "nr_dowodu"));
            EXPECT_TRUE(numbers.insert(nr).second) << nr;
            if (db::field_text(h, "odnosnik") == odn) {
                ++own;
                EXPECT_EQ(nr, text);
                EXPECT_EQ(db::field_text(h, "numer"), numer);
            }
        }
        EXPECT_EQ(own, 1);
        // (The invoice's line was put in its work table without the item check's taking it
        // off stock, so its replay leaves the card's taken-off quantity apart.)
        if (!c.invoice) {
            expect_consistent();
        } else {
            for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
                journal_testing::expect_tags_agree(area(t), t);
        }
    }
}

// Each step made to fail: the save is false, nothing reached the masters, no lock or journal
// is left, and the stock taken off for the edit stays taken off (the editor still holds it).
TEST_F(WarehouseSave, AFailureAtEveryStepBeforeTheReplayLeavesNothing) {
    for (const char* point :
         {"locks", "journal", "reference", "header", "items", "receiving", "stage 30", "replay"}) {
        SCOPED_TRACE(point);
        area("tymczas").table().zap();
        begin_wh("8");
        rows({{"A", 3, 2.0, 1, 2}});
        warehouse::set_save_point_hook([&](std::string_view p) { return p != point; });
        keys().key(platform::term::K_ENTER);  // the message of an interrupted replay
        EXPECT_FALSE(save_wh());
        warehouse::set_save_point_hook({});
        const bool replayed_later = std::string(point) == "replay";
        if (replayed_later) {
            // A complete journal whose replay did not run stays for the recovery.
            EXPECT_TRUE(journal_left());
            ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
            EXPECT_EQ(live("naglowek").size(), 2u);
            break;
        }
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek").size(), 0u);
        EXPECT_EQ(live("pozycje").size(), 0u);
        EXPECT_EQ(card_quantity("A", 1), 10);
        EXPECT_EQ(card_quantity("A", 2), 0);
        // Another station can lock the tables: nothing is left locked.
        EXPECT_TRUE(lock_masters());
        db::_db_unlock(2);
        // The edit is given up: its taken-off quantity is given back as the editor does.
        stock::ZdjZap1Args a;
        a.cOperacja = "rozchod_wew";
        a.nOperKier = 2;
        a.cMater = "A";
        a.nMag = 1;
        a.nCena = 2.0;
        a.nilNowa = 3;
        ASSERT_TRUE(stock::zdj_zap1(a));
        expect_consistent();
    }
}

// The kill harness: a child saves with the hooks armed to die at the n-th point it passes;
// the parent recovers as the next start does and checks the folder. The start of the run
// (`start`, the same at every point) is made once, in the loop's prepared process; each child
// then opens its tables and makes the edit. With file_changes the child dies instead before a
// change to a file (each write, cut and forcing, each file made, renamed or removed): every
// third in CI, every one with ZEL_KILL_SWEEP=all. In CI at every other of those points.
void kill_at_every_point(const std::string& dir, const std::function<void()>& start,
                         const std::function<void()>& edit,
                         const std::function<void(bool saved)>& check, bool file_changes = false) {
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 399;
    loop.stride = 2;
    loop.prepare = start;
    loop.child = [&](int n) {
        edit();
        if (file_changes) {
            zel_test::die_at_file_change(n, 3);
        } else {
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            warehouse::set_save_point_hook(
                [kill_at](std::string_view p) { return kill_at.go_on(p); });
        }
        return warehouse::zapis_dan(false, false, "");
    };
    loop.check = [&](const zel_test::KillRun&) { check(false); };  // restarts and recovers
    const int killed_runs = zel_test::kill_at_every_point(loop);
    EXPECT_GT(killed_runs, 15);
}

// A receipt of 5 of A at 2.50 and 3 of B at 5.00 of the kind, killed at every point: wholly
// there (a new lot of A, B's lot raised, the kind's counter taken) or wholly absent.
class WarehouseSaveKilled : public WarehouseSave {
  protected:
    void kill_receipt(const char* operacja, const char* kind, bool file_changes);
};
void WarehouseSaveKilled::kill_receipt(const char* operacja, const char* kind, bool file_changes) {
    int wholly_there = 0;
    kill_at_every_point(
        dir, [&] { start_of_run(); },
        [&] {
            open_run_tables();
            begin_wh(operacja);
            rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
        },
        [&](bool) {
            restart();
            ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
            EXPECT_FALSE(journal_left());
            const size_t headers = live("naglowek").size();
            ASSERT_LE(headers, 1u);
            const bool saved = headers == 1;
            wholly_there += saved;
            EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
            EXPECT_EQ(card_quantity("A"), saved ? 15 : 10);
            EXPECT_EQ(card_quantity("B"), saved ? 8 : 5);
            EXPECT_EQ(lot_quantities("A"),
                      saved ? (std::vector<double>{4, 6, 5}) : (std::vector<double>{4, 6}));
            EXPECT_EQ(kind_counter(kind), saved ? 1 : 0);
            expect_consistent();
            zel_test::expect_open_tables_agree();
        },
        file_changes);
    EXPECT_GT(wholly_there, 1);
}

TEST_F(WarehouseSaveKilled, KilledAtEveryPointAPurchaseIsWhollyThereOrAbsent) {
    kill_receipt("4", "Pz ", false);
}

TEST_F(WarehouseSaveKilled, KilledAtEveryFileChangeAPurchaseIsWhollyThereOrAbsent) {
    kill_receipt("4", "Pz ", true);
}

TEST_F(WarehouseSaveKilled, KilledAtEveryPointAnInternalReceiptIsWhollyThereOrAbsent) {
    const std::string start = dir + "-start";
    db::areas().close_all();
    zel_test::remove_tree(start);
    zel_test::copy_tree(dir, start);
    for (const bool file_changes : {false, true}) {
        SCOPED_TRACE(file_changes ? "file changes" : "points");
        zel_test::restore_folder(start, dir);
        kill_receipt("3", "Pw ", file_changes);
    }
    zel_test::remove_tree(start);
}

// An internal issue of 3 of A at 2.00 and 2 at 3.00 killed at every point of its save and
// before each change to a file: wholly there (both lots lowered) or wholly absent, its
// quantities taken off given back by the next start.
TEST_F(WarehouseSave, KilledAtEveryPointAnInternalIssueIsWhollyThereOrAbsent) {
    const std::string start = dir + "-start";
    db::areas().close_all();
    zel_test::remove_tree(start);
    zel_test::copy_tree(dir, start);
    for (const bool file_changes : {false, true}) {
        SCOPED_TRACE(file_changes ? "file changes" : "points");
        zel_test::restore_folder(start, dir);
        int wholly_there = 0;
        kill_at_every_point(
            dir, [&] { start_of_run(); },
            [&] {
                open_run_tables();
                begin_wh("1");
                rows({{"A", 3, 2.0}, {"A", 2, 3.0}});
            },
            [&](bool) {
                restart();
                ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
                EXPECT_FALSE(journal_left());
                const size_t headers = live("naglowek").size();
                ASSERT_LE(headers, 1u);
                const bool saved = headers == 1;
                wholly_there += saved;
                EXPECT_EQ(live("pozycje").size(), saved ? 2u : 0u);
                EXPECT_EQ(card_quantity("A"), saved ? 5 : 10);
                EXPECT_EQ(lot_quantities("A"),
                          saved ? (std::vector<double>{1, 4}) : (std::vector<double>{4, 6}));
                EXPECT_EQ(kind_counter("Ww "), saved ? 1 : 0);
                if (!saved) {
                    db::areas().close_all();
                    stock::zeruj_zdjete(db::przeds_path());
                    restart();
                }
                expect_consistent();
                zel_test::expect_open_tables_agree();
            },
            file_changes);
        EXPECT_GT(wholly_there, 1);
    }
    zel_test::remove_tree(start);
}

TEST_F(WarehouseSave, KilledAtEveryPointAMoveIsWhollyThereOrAbsentInBothWarehouses) {
    int wholly_there = 0;
    kill_at_every_point(
        dir, [&] { start_of_run(); },
        [&] {
            open_run_tables();
            begin_wh("8");
            rows({{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}});
        },
        [&](bool) {
            restart();
            ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
            EXPECT_FALSE(journal_left());
            const size_t headers = live("naglowek").size();
            ASSERT_TRUE(headers == 0 || headers == 2) << headers;
            const bool saved = headers == 2;
            wholly_there += saved;
            EXPECT_EQ(live("pozycje").size(), saved ? 4u : 0u);
            EXPECT_EQ(card_quantity("A", 1), saved ? 7 : 10);
            EXPECT_EQ(card_quantity("A", 2), saved ? 3 : 0);
            EXPECT_EQ(card_quantity("B", 1), saved ? 4 : 5);
            EXPECT_EQ(card_quantity("B", 2), saved ? 1 : 0);
            EXPECT_EQ(lot_quantities("A", 1),
                      saved ? (std::vector<double>{1, 6}) : (std::vector<double>{4, 6}));
            EXPECT_EQ(kind_counter("Ww "), saved ? 1 : 0);
            EXPECT_EQ(kind_counter("Pw "), saved ? 1 : 0);
            // The child died with the move's quantities taken off; the next start of the
            // program, alone on the register, gives them back.
            if (!saved) {
                db::areas().close_all();
                EXPECT_GT(stock::zeruj_zdjete(db::przeds_path()), 0);
                restart();
            }
            expect_consistent();
        });
    EXPECT_GT(wholly_there, 1);
}

// A station whose proposed number (1) another station took before its save reached the locks
// is asked the number with nothing held: while it sits at the window (proposing 2) the other
// station's next document of the kind (its 2) is saved without waiting; the 2 answered is found
// taken again under the locks and asked again (3 proposed), and the document is saved as 3.
// Killed at the window instead, it leaves no journal and nothing of its document. A purchase's
// own number, and a move's receiving half (the issuing Ww 1 free, the receiving Pw taken by
// internal receipts).
TEST_F(WarehouseSave, AStationAskedForANewNumberKeepsNoOtherStationsSaveWaiting) {
    struct Case {
        const char* name;
        const char* operacja;  // the asking station's document
        const char* other;     // the other station's documents, taking the asked kind's numbers
        const char* number;    // the variable of the number asked
        bool killed;
        std::map<std::string, std::string> headers;  // kind and number -> goods of its items
    } const cases[] = {
        {"purchase", "4", "4", "_nr_dowodu", false, {{"Pz 1", "A"}, {"Pz 2", "A"}, {"Pz 3", "B"}}},
        {"purchase killed", "4", "4", "_nr_dowodu", true, {{"Pz 1", "A"}}},
        {"move",
         "8",
         "3",
         "_nr_d_2",
         false,
         {{"Pw 1", "A"}, {"Pw 2", "A"}, {"Ww 1", "B"}, {"Pw 3", "B"}}},
        {"move killed", "8", "3", "_nr_d_2", true, {{"Pw 1", "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        const bool move = std::string(c.operacja) == "8";
        const WhRow asking_row = move ? WhRow{"B", 1, 5.0, 1, 2} : WhRow{"B", 1, 5.0};
        db::areas().close_all();
        zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
            restart(dir + "/asking");
            begin_wh(c.operacja);
            rows({asking_row});
            // Proposed; the other station saves first.
            if (!st.stand()) _exit(8);
            int asked = 0;
            keys()
                .action([&] {
                    ++asked;
                    st.at_question("Wprowadź nowy numer dokumentu");
                })
                .key(platform::term::K_ENTER)
                .key(platform::term::K_ENTER);
            const bool saved = save_wh();
            return saved && asked == 1 && keys().pending() == 0 && mv::num(c.number) == 3 ? 0 : 6;
        });
        ASSERT_TRUE(station.started());
        restart();
        auto other_saves = [&] {
            wh_state_.reset();
            area("tymczas").table().zap();
            begin_wh(c.other);
            rows({{"A", 1, 2.0}});
            return save_wh();
        };
        ASSERT_TRUE(station.asked());
        ASSERT_TRUE(other_saves());
        EXPECT_TRUE(station.answer());
        const bool asked = station.asked();
        bool saved = false;
        if (asked && c.killed) {
            station.kill_station();
        } else if (asked) {
            saved = other_saves();
            EXPECT_TRUE(station.answer());
        }
        const int status = station.finish();
        EXPECT_TRUE(asked);
        wh_state_.reset();
        restart();
        EXPECT_FALSE(journal_left());
        std::map<std::string, std::string> headers;
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            const std::string name = db::field_text(n, "dokument") +
                                     std::to_string(std::stoi(db::field_text(n, "numer")));
            EXPECT_TRUE(headers.emplace(name, goods_of(db::field_text(n, "odnosnik"))).second)
                << name;
        }
        EXPECT_EQ(headers, c.headers);
        if (c.killed) {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
        } else {
            EXPECT_TRUE(saved) << "the other station's save waited for the window";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            // (A killed move's rows stay taken off for its station's next start.)
            expect_consistent();
        }
    }
}

// Four stations saving purchase receipts and sales invoices of the same goods at once: every
// document gets its own number in its kind, nothing is lost or doubled, stock is exact.
TEST_F(WarehouseSave, FourStationsSavingPurchasesAndInvoicesAtOnceKeepStockExact) {
    constexpr int kStations = 4;
    constexpr int kSavesEach = 4;
    db::areas().close_all();
    zel_test::expect_stations(kStations, [&](int st) {
        restart(dir + "/station" + std::to_string(st));
        // A number another station took meanwhile is moved on to the next free one.
        for (int k = 0; k < 4000; ++k) keys().key(platform::term::K_ENTER);
        for (int i = 0; i < kSavesEach; ++i)
            for (const bool purchase : {true, false}) {
                const bool saved = zel_test::retry(st, [&] {
                    wh_state_.reset();
                    state_.reset();
                    area("tymczas").table().zap();
                    if (purchase) {
                        begin_wh("4");
                        rows({{"A", 2, 2.0}});
                        return save_wh();
                    }
                    begin();
                    lines({{"A", 0.5}});
                    return save();
                });
                if (!saved) return 5;
            }
        wh_state_.reset();
        state_.reset();
        return 0;
    });
    restart();
    const int total = kStations * kSavesEach;
    EXPECT_EQ(kind_counter("Pz "), total);
    EXPECT_EQ(counter(), total);
    std::set<std::string> refs, pz, fa;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        refs.insert(db::field_text(n, "odnosnik"));
        (db::field_text(n, "dokument") == "Pz " ? pz : fa).insert(db::field_text(n, "numer"));
    }
    EXPECT_EQ(refs.size(), static_cast<size_t>(2 * total));
    std::set<std::string> expected;
    for (int i = 1; i <= total; ++i) expected.insert(platform::str(i, 6));
    EXPECT_EQ(pz, expected);
    EXPECT_EQ(fa, expected);
    EXPECT_DOUBLE_EQ(card_quantity("A"), 10 + 2.0 * total - 0.5 * total);
    double lots = 0;
    for (double q : lot_quantities("A")) lots += q;
    EXPECT_DOUBLE_EQ(lots, card_quantity("A"));
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
        journal_testing::expect_tags_agree(area(t), t);
}

}  // namespace

namespace {

// A purchase receipt carrying returnable packaging, with the customers' packaging balances
// kept: the received packaging goes to the supplier's balance; the receipt edited from 10 to 4
// takes the difference back, so the supplier's balance is 4.
class WarehousePackagingSave : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        if (!db::areas().find("knt_opak")) {
            ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        }
        set("sp_kntopak", Value(true));
        card("OP", 1, 0, 0, {{"grupa", Value("o")}, {"vat_symbol", Value("A")}});
    }
    void packaging_row(double ilosc, double old_ilosc) {
        add("tymczas", {{"material", Value("OP")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(ilosc)},
                        {"old_ilosc", Value(old_ilosc)},
                        {"cena", Value(1.0)},
                        {"old_cena", Value(1.0)},
                        {"wartosc_p", Value(ilosc)},
                        {"kw_podatku", Value(platform::e_round(ilosc * 0.23, 2))},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("o")}});
    }
    // The stored document edited: its rows come back with their stored quantity in old_ilosc,
    // the counterparty it is saved for in _kontrahent.
    void edit_stored(const std::string& odn, const char* kontr) {
        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("_odnosnik", Value(odn));
        mv::assign("_kontr_old", Value("     1"));
        mv::assign("_kontrahent", Value(kontr));
    }
    // The save of the edited document, as the editor runs it for a stored one.
    bool save_edit() { return warehouse::zapis_dan(true, false, ""); }
    // 20 crates in stock, in one lot at 1.00, and the kind of a return to the supplier.
    void crates_in_stock() {
        return_kind("ksiega", "0");
        change(records("11", "OP", 1).front().recno, {{"ilosc", Value(20)}});
        lot("OP", 1, 1.0, 20, 1);
    }
    // The supplier's balance of the packaging (committed balance rows).
    double held(const char* kontr = "     1") {
        double q = 0;
        db::WorkArea& w = area("knt_opak");
        for (uint32_t r : live("knt_opak")) {
            w.go_to(r);
            if (platform::alltrim(db::field_text(w, "transakcja")).empty() &&
                platform::alltrim(db::field_text(w, "odnosnik")).empty() &&
                db::field_text(w, "kontrahent") == kontr &&
                platform::alltrim(db::field_text(w, "opakowanie")) == "OP")
                q += db::field_num(w, "ilosc");
        }
        return q;
    }
};

TEST_F(WarehousePackagingSave, AReceiptPostsItsPackagingAndAnEditPostsTheDifference) {
    begin_wh("4");
    packaging_row(10, 0);
    ASSERT_TRUE(save_wh());
    EXPECT_DOUBLE_EQ(held(), 10);
    const std::string odn = mv::text("_odnosnik");
    edit_stored(odn, "     1");
    packaging_row(4, 10);
    ASSERT_TRUE(save_edit());
    EXPECT_DOUBLE_EQ(held(), 4);
    EXPECT_FALSE(journal_left());
}

// A return of 4 crates to the supplier (20 in stock) takes them off the supplier's balance
// once: saved again unchanged it stays at -4 and 16 in stock; raised to 6, -6 and 14.
TEST_F(WarehousePackagingSave, AnEditedReturnPostsOnlyItsChange) {
    crates_in_stock();
    begin_wh("5");
    packaging_row(4, 0);
    ASSERT_TRUE(save_wh());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_DOUBLE_EQ(held(), -4);
    EXPECT_DOUBLE_EQ(card_quantity("OP"), 16);
    edit_stored(odn, "     1");
    packaging_row(4, 4);
    ASSERT_TRUE(save_edit());
    EXPECT_DOUBLE_EQ(held(), -4);
    EXPECT_DOUBLE_EQ(card_quantity("OP"), 16);
    edit_stored(odn, "     1");
    packaging_row(6, 4);
    ASSERT_TRUE(save_edit());
    EXPECT_DOUBLE_EQ(held(), -6);
    EXPECT_DOUBLE_EQ(card_quantity("OP"), 14);
    EXPECT_FALSE(journal_left());
}

// The crate row of a stored receipt of 10 (or of a return of 4) deleted in an edit: the
// supplier's balance loses what the row had put on it, and the stock goes back to what it was.
TEST_F(WarehousePackagingSave, ADeletedCrateRowTakesItsQuantityOffTheBalance) {
    crates_in_stock();
    struct Case {
        const char* op;
        double ilosc, held_saved, stock_saved;
    } cases[] = {{"4", 10, 10, 30}, {"5", 4, -4, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const double held_before = held(), stock_before = card_quantity("OP");
        area("tymczas").table().zap();
        begin_wh(c.op);
        packaging_row(c.ilosc, 0);
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        EXPECT_DOUBLE_EQ(held() - held_before, c.held_saved);
        EXPECT_DOUBLE_EQ(card_quantity("OP") - stock_before, c.stock_saved - 20);
        edit_stored(odn, "     1");
        packaging_row(c.ilosc, c.ilosc);
        db::WorkArea& t = area("tymczas");
        t.go_to(1);
        t.delete_record();
        t.table().flush_record();
        ASSERT_TRUE(save_edit());
        EXPECT_DOUBLE_EQ(held(), held_before);
        EXPECT_DOUBLE_EQ(card_quantity("OP"), stock_before);
    }
    EXPECT_FALSE(journal_left());
}

// A receipt of 10 crates from supplier 1 moved to supplier 2 in an edit (and lowered to 7):
// supplier 1 holds nothing of it any more, supplier 2 the 7; a return of 4 moved the same way.
TEST_F(WarehousePackagingSave, AnEditForAnotherSupplierMovesTheCrates) {
    crates_in_stock();
    struct Case {
        const char* op;
        double first, then, held_1, held_2;
    } cases[] = {{"4", 10, 7, 0, 7}, {"5", 4, 4, 0, -4}};
    double before_1 = 0, before_2 = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        area("tymczas").table().zap();
        begin_wh(c.op);
        packaging_row(c.first, 0);
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        edit_stored(odn, "     2");
        packaging_row(c.then, c.first);
        ASSERT_TRUE(save_edit());
        EXPECT_DOUBLE_EQ(held("     1") - before_1, c.held_1);
        EXPECT_DOUBLE_EQ(held("     2") - before_2, c.held_2);
        before_1 = held("     1");
        before_2 = held("     2");
    }
    EXPECT_FALSE(journal_left());
}

}  // namespace

namespace {

// Crates received on a goods receipt through its packaging window, with no packaging balances
// kept with the counterparties: the crates still come into stock and are the receipt's items.
class WarehouseReceiptCrates : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        card("OP", 1, 0, 0, {{"grupa", Value("o")}, {"vat_symbol", Value("A")}});
    }
    void TearDown() override {
        packaging::cltymopak(Value(platform::fs::nazwa_procesu() + "d"));
        WarehouseSave::TearDown();
    }
    // The receipt's packaging window: 50 crates at a purchase price of 10.00, as the entry form
    // books them.
    void crates(double ilosc) {
        mv::assign("czy_opak", Value(true));
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        packaging::OpAktEd a;
        a.czy_nowe = true;
        a.oper_zak = true;
        a.opakowanie = "OP";
        a.mag_opak = 1;
        a.cen_opak = 10.0;
        a.ilosc = ilosc;
        a.netto = true;
        uint32_t nr = 0;
        ASSERT_TRUE(packaging::op_akt_ed(a, nullptr, nr));
    }
};

TEST_F(WarehouseReceiptCrates, CratesReachStockWhateverTheBalanceSetting) {
    for (bool balances : {false, true}) {
        SCOPED_TRACE(balances);
        if (balances && !db::areas().find("knt_opak")) {
            ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        }
        set("sp_kntopak", Value(balances));
        area("tymczas").table().zap();
        begin_wh("4");
        // Crates alone make the receipt, with goods rows or without.
        crates(50);
        if (balances) rows({{"A", 1, 2.0}});
        ASSERT_TRUE(save_wh());
        const std::string odn = mv::text("_odnosnik");
        packaging::cltymopak(Value(platform::fs::nazwa_procesu() + "d"));
        EXPECT_DOUBLE_EQ(card_quantity("OP"), balances ? 100 : 50);
        std::vector<std::string> crate_items;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn &&
                platform::alltrim(db::field_text(p, "material")) == "OP")
                crate_items.push_back(
                    db::field_text(p, "nr_poz") + " " + qty(db::field_num(p, "il_analit")) +
                    " at " + platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)));
        }
        EXPECT_EQ(crate_items, (std::vector<std::string>{"    0 50 at 10.00"}));
        EXPECT_FALSE(journal_left());
    }
}

}  // namespace
