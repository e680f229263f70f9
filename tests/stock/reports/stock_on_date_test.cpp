// The stock on a date agrees with the documents: a folder with an opening snapshot, purchases,
// sales and moves between warehouses made through the program's own saves, each figure of the
// report checked against sums taken straight from the tables.
#include "documents/doc_kinds.h"
#include "platform/db/cdx_routines.h"
#include "platform/fs/aryfile.h"
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;

// Stock on a date = the opening snapshot + the documents' movements up to that date, per goods
// item and warehouse and in value at the lots' prices; after the last document it is the stock
// the saves left on the cards and lots.
TEST_F(StockReports, StockOnADateAgreesWithTheDocuments) {
    opening_snapshot();
    march();
    const Date snap = make_date(2024, 2, 20);
    const double opening_value[] = {4 * 2.0 + 6 * 3.0, 5 * 5.0};  // A, B in warehouse 1
    const double opening[] = {10, 5};
    for (Date day : {make_date(2024, 3, 4), make_date(2024, 3, 5), make_date(2024, 3, 10),
                     make_date(2024, 3, 11), make_date(2024, 3, 12), make_date(2024, 3, 20),
                     make_date(2024, 3, 31)}) {
        for (int g = 0; g < 2; ++g) {
            const char* mat = g ? "B" : "A";
            for (int mag : {1, 2}) {
                const Moved m = moved(mat, mag, snap, day);
                const Row r = report(mat, mag, day);
                const double base = mag == 1 ? opening[g] : 0;
                const double base_value = mag == 1 ? opening_value[g] : 0;
                EXPECT_DOUBLE_EQ(r.ilosc, base + m.quantity) << mat << mag << " " << day.jd;
                EXPECT_NEAR(r.wart_zak, base_value + m.value, 0.005) << mat << mag << " " << day.jd;
            }
        }
    }
    // After the last document: the stock and value the saves left.
    for (const char* mat : {"A", "B"})
        for (int mag : {1, 2}) {
            const Row r = report(mat, mag, make_date(2024, 3, 31));
            EXPECT_DOUBLE_EQ(r.ilosc, now(mat, mag)) << mat << mag;
            EXPECT_NEAR(r.wart_zak, r.wart_z_akt, 0.005) << mat << mag;
        }
    // The figures the test expects, written out.
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 11)).ilosc, 13);
    EXPECT_DOUBLE_EQ(report("B", 2, make_date(2024, 3, 11)).ilosc, 0);
    EXPECT_DOUBLE_EQ(report("B", 2, make_date(2024, 3, 12)).ilosc, 2);
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 31)).ilosc, 10);
}

// A run over every card and lot of the branch reads the branch's items once, in the order they
// lie in the file, and counts each card from there: every figure equals the card's own walk
// through the index, for several days and with and without a snapshot (the items read anew when
// the range changes), with a document dated back among later ones, an item of a day after the
// date, and a deleted item left out by both.
TEST_F(StockReports, OneRunOverEveryCardCountsAsEachCardsOwnWalk) {
    opening_snapshot();
    march();
    purchase(make_date(2024, 3, 8), {{"A", 2, 3}, {"B", 1, 5}});
    sale(make_date(2024, 4, 2), {{"B", 1}});
    db::WorkArea& p = area("pozycje");
    {
        uint32_t last_of_a = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (platform::alltrim(db::field_text(p, "material")) == "A") last_of_a = r;
        }
        ASSERT_NE(last_of_a, 0u);
        p.go_to(last_of_a);
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        p.table().set_deleted(true);
        p.table().flush_record();
        db::_db_unlock(0);
    }
    // The sum of every figure with the deleted item hidden and shown: the deletion counts.
    double sums[2] = {};
    const bool hide_before = db::set_deleted(true);
    for (const bool hide : {true, false}) {
        db::set_deleted(hide);
        for (const bool bez_historii : {true, false}) {
            set("sp_ceny", Value(bez_historii));
            stock::KindTable kinds;
            ASSERT_TRUE(stock::build_kind_table(kinds));
            for (const Date from : {Date{}, make_date(2024, 2, 20)}) {
                for (const Date to : {make_date(2024, 3, 9), make_date(2024, 3, 20),
                                      make_date(2024, 3, 31), make_date(2024, 4, 30)}) {
                    db::WorkArea& sm = area("stan_mag");
                    int walked = 0;
                    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
                        sm.go_to(r);
                        if (sm.table().deleted()) continue;
                        stock::ItemWalk w;
                        w.cMat = db::field_text(sm, "material");
                        w.nMag = static_cast<int>(db::field_num(sm, "magazyn"));
                        w.nCena = db::field_num(sm, "cena");
                        w.lAnalityki = db::field_text(sm, "filt") == "0 ";
                        w.from = from;
                        w.to = to;
                        w.set_relation = false;
                        double own_value = 0, run_value = 0;
                        w.wart_zak = bez_historii ? nullptr : &own_value;
                        const double own = stock::items_to_date(w, kinds);
                        w.wart_zak = bez_historii ? nullptr : &run_value;
                        const double run = stock::branch_items_to_date(w, kinds);
                        EXPECT_EQ(run, own) << w.cMat << w.nMag << " " << w.nCena << " " << to.jd;
                        EXPECT_EQ(run_value, own_value) << w.cMat << w.nMag << " " << to.jd;
                        sums[hide ? 0 : 1] += std::abs(run) + std::abs(run_value);
                        ++walked;
                    }
                    EXPECT_GE(walked, 6);
                }
            }
        }
    }
    db::set_deleted(hide_before);
    EXPECT_NE(sums[0], sums[1]);
    EXPECT_GT(sums[0], 0);
}

// Without price history a purchase correction from 10.00 to 12.00 over 5 units moves the 5
// units from the card at 10.00 to the card at 12.00: its kind counts with the quantity sign 0,
// which the stock at a date counts as +1 at the new price, and the old price loses its units
// whatever the sign. For a lot walk with price history the same item moves its analytic
// quantity the same way.
TEST_F(StockReports, PurchasePriceCorrectionMovesTheQuantityBetweenPrices) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"nazwa_dok", Value("Korekta wartosciowa")},
                     {"oper_kier", Value("z")},
                     {"magazyn", Value("5")},
                     {"rodz_ewid", Value("ZV")},
                     {"vat", Value("1")}});
    const Date day = make_date(2024, 3, 7);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"odnosnik", Value("KV0001")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)},
                     {"czy_nic", Value(false)}});
    auto item = [&](const char* nr, double il_analit) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("KV0001")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(day)},
                        {"nr_poz", Value(nr)},
                        {"nr_poz_gl", Value("    1")},
                        {"cena", Value(12.0)},
                        {"old_cw", Value(10.0)},
                        {"ilosc", Value(5.0)},
                        {"il_analit", Value(il_analit)},
                        {"grupa", Value("t")}});
    };
    item("    1", 5);  // the item carries the quantity it moved (il_analit), as the save writes it
    stock::KindTable kinds;
    ASSERT_TRUE(stock::build_kind_table(kinds));
    const int k = kinds.find("Kv ");
    ASSERT_GE(k, 0);
    EXPECT_EQ(kinds.te_znaki[static_cast<size_t>(k)], 0);
    EXPECT_EQ(kinds.typy_doki[static_cast<size_t>(k)], 7);
    struct Case {
        bool bez_historii, lots;
        double cena, want;
    };
    for (const Case& c :
         {Case{true, false, 12.0, 5}, Case{true, false, 10.0, -5}, Case{true, false, 11.0, 0},
          Case{false, true, 12.0, 5}, Case{false, true, 10.0, -5}, Case{false, false, 0, 0}}) {
        set("sp_ceny", Value(c.bez_historii));
        stock::ItemWalk w;
        w.cMat = "A";
        w.nMag = 1;
        w.nCena = c.cena;
        w.lAnalityki = c.lots;
        w.from = make_date(2024, 3, 1);
        w.to = make_date(2024, 3, 31);
        w.set_relation = false;
        EXPECT_DOUBLE_EQ(stock::items_to_date(w, kinds), c.want)
            << c.bez_historii << c.lots << " " << c.cena;
    }
}

// A value correction of a sale (a discount: direction "s", stock effect "3", a sales register,
// VAT meaning "1") keeps the corrected line's quantity, 3, and moves no goods, whatever the
// line's purchase price: without price history the card at the line's price (2.00, or 0.00 for
// a goods item bought at no price) keeps its stock, and with price history no lot moves.
TEST_F(StockReports, ASalesValueCorrectionMovesNoStockAtADate) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    const Date day = make_date(2024, 3, 8);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"odnosnik", Value("KV0001")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)}});
    int n = 0;
    for (const double cena : {2.0, 0.0})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("KV0001")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(day)},
                        {"nr_poz", Value(platform::str(++n, 5))},
                        {"nr_poz_gl", Value(platform::str(n, 5))},
                        {"cena", Value(cena)},
                        {"ilosc", Value(3.0)},
                        {"old_iloscp", Value(3.0)},
                        {"il_analit", Value(0.0)},
                        {"grupa", Value("t")}});
    stock::KindTable kinds;
    ASSERT_TRUE(stock::build_kind_table(kinds));
    struct Case {
        bool bez_historii, lots;
        double cena;
    };
    for (const Case& c : {Case{true, false, 2.0}, Case{true, false, 0.0}, Case{false, true, 2.0},
                          Case{false, false, 0.0}}) {
        set("sp_ceny", Value(c.bez_historii));
        stock::ItemWalk w;
        w.cMat = "A";
        w.nMag = 1;
        w.nCena = c.cena;
        w.lAnalityki = c.lots;
        w.from = make_date(2024, 3, 1);
        w.to = make_date(2024, 3, 31);
        w.set_relation = false;
        EXPECT_DOUBLE_EQ(stock::items_to_date(w, kinds), 0) << c.bez_historii << " " << c.cena;
        EXPECT_DOUBLE_EQ(stock::branch_items_to_date(w, kinds), 0)
            << c.bez_historii << " " << c.cena;
    }
}

// A VAT sale (a kind of the sales registers with VAT) issues its quantity in the stock at a date,
// in both registers: its kind's sign is -1, not the 0 of a sales value correction (a 0 would
// count as +1 and the sale would add to the stock).
TEST_F(StockReports, VatSaleIsAnIssueInTheStockAtADate) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Tf ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"rodz_ewid", Value("FV")},
                     {"vat", Value("1")}});
    const Date day = make_date(2024, 3, 8);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Tf ")},
                     {"odnosnik", Value("TF0001")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)}});
    for (auto [nr, il_analit] : {std::pair<const char*, double>{"    1", 0}, {"    0", 3}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("TF0001")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(day)},
                        {"nr_poz", Value(nr)},
                        {"nr_poz_gl", Value("    1")},
                        {"cena", Value(2.0)},
                        {"ilosc", Value(3.0)},
                        {"il_analit", Value(il_analit)},
                        {"grupa", Value("t")}});
    stock::KindTable kinds;
    ASSERT_TRUE(stock::build_kind_table(kinds));
    const int k = kinds.find("Tf ");
    ASSERT_GE(k, 0);
    EXPECT_EQ(kinds.te_znaki[static_cast<size_t>(k)], -1);
    set("sp_ceny", Value(false));
    stock::ItemWalk w;
    w.cMat = "A";
    w.nMag = 1;
    w.nCena = 2.0;
    w.lAnalityki = true;
    w.from = make_date(2024, 3, 1);
    w.to = make_date(2024, 3, 31);
    w.set_relation = false;
    EXPECT_DOUBLE_EQ(stock::items_to_date(w, kinds), -3);  // the main item's lot share
}

// Over lots: each lot's stock on a date follows its own shares; at the end it is the lot's.
TEST_F(StockReports, LotsOnADate) {
    opening_snapshot();
    march();
    const Date snap = make_date(2024, 2, 20);
    for (double lot : {2.0, 2.5, 3.0}) {
        const double base = lot == 2.0 ? 4 : lot == 3.0 ? 6 : 0;
        for (Date day : {make_date(2024, 3, 9), make_date(2024, 3, 10), make_date(2024, 3, 31)}) {
            const Row r = report("A", 1, day, true, lot);
            EXPECT_DOUBLE_EQ(r.ilosc, base + moved("A", 1, snap, day, lot).quantity) << lot;
            // A lot's value on the date is its quantity at its own price.
            EXPECT_NEAR(r.wart_zak, platform::e_round(r.ilosc * lot, 2), 0.005) << lot;
        }
        EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 31), true, lot).ilosc,
                         now("A", 1, "0 ", lot))
            << lot;
    }
}

// Without any snapshot the stock on a date is the documents' sum alone. A snapshot dated S
// holds the stock at the end of the day before S: one dated the day after the date holds it
// whole; otherwise the latest one before is taken with the documents from its date on; a month
// whose first snapshot is later than the date does not serve it, and the month before does.
TEST_F(StockReports, WhichSnapshotServes) {
    march();
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 31)).ilosc,
                     moved("A", 1, Date{}, make_date(2024, 3, 31)).quantity);
    snapshot("ST202402", {{"11", "A", 1, 0, make_date(2024, 2, 1), 50}});
    snapshot("ST202403", {{"11", "A", 1, 0, make_date(2024, 3, 1), 60},
                          {"11", "A", 1, 0, make_date(2024, 3, 11), 100},
                          {"11", "A", 1, 0, make_date(2024, 3, 21), 200}});
    snapshot("ST202404", {{"11", "A", 1, 0, make_date(2024, 4, 10), 300}});
    const auto docs = [&](Date from, Date to) { return moved("A", 1, from, to).quantity; };
    struct Case {
        Date day;
        double want;
    };
    const Case cases[] = {
        {make_date(2024, 3, 10), 100},
        {make_date(2024, 3, 20), 200},
        {make_date(2024, 3, 15), 100 + docs(make_date(2024, 3, 11), make_date(2024, 3, 15))},
        {make_date(2024, 3, 9), 60 + docs(make_date(2024, 3, 1), make_date(2024, 3, 9))},
        {make_date(2024, 2, 29), 50},
        // April's table begins on the 10th: for the 5th the March table serves.
        {make_date(2024, 4, 5), 200 + docs(make_date(2024, 3, 21), make_date(2024, 4, 5))},
        {make_date(2024, 4, 10), 300},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(report("A", 1, c.day).ilosc, c.want) << platform::dtos(c.day);
    // A goods item the snapshot does not hold: its documents from the snapshot's date alone.
    EXPECT_DOUBLE_EQ(report("B", 1, make_date(2024, 3, 31)).ilosc,
                     moved("B", 1, make_date(2024, 3, 21), make_date(2024, 3, 31)).quantity);
}

// A month's table holds every branch. March's begins with another branch's snapshot of the
// 1st, while this branch's first one in it is of the 21st: for the 15th March's table holds
// nothing of this branch to start from, and February's snapshot serves. A in warehouse 1: 10
// on 20 February, bought 10 on 5 March, sold 7 on the 10th: 13 on the 15th (the documents
// alone would give 3). The stock card's opening stock is the same reading.
TEST_F(StockReports, AnotherBranchsSnapshotLeavesTheEarlierMonthServing) {
    opening_snapshot();
    march();
    snapshot("ST202403", {{"11", "B", 1, 0, make_date(2024, 3, 1), 999, "0"},
                          {"11", "A", 1, 0, make_date(2024, 3, 21), 200}});
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 15)).ilosc, 13);
    stock::StockAtDateState st;
    stock::StdzTowArgs a;
    a.ddata = make_date(2024, 3, 15);
    a.cMat = platform::padr("A", 13);
    a.nMag = 1;
    a.nCena = 0;
    double stan = 0;
    EXPECT_TRUE(stock::stdz_tow(a, stan, st));
    EXPECT_DOUBLE_EQ(stan, 13);
    EXPECT_EQ(st.data_st_od.jd, make_date(2024, 2, 20).jd);
    // On the 21st and after, March's own snapshot of the branch serves.
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 3, 20)).ilosc, 200);
}

// A document without stock effect (its header marked czy_nic) moves nothing: a receipt of 5
// of A on 15 March so marked leaves the 13 of that day (10 on 20 February, bought 10 on the
// 5th, sold 7 on the 10th), on the card and on its lot at 2.50 (10 bought, none sold).
TEST_F(StockReports, ADocumentWithoutStockEffectMovesNothing) {
    opening_snapshot();
    march();
    const Date day = make_date(2024, 3, 15);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("900021")},
                     {"dokument", Value("Pz ")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)},
                     {"czy_nic", Value(true)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("900021")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"data_dok", Value(day)},
                    {"nr_poz", Value("    1")},
                    {"cena", Value(2.5)},
                    {"ilosc", Value(5.0)},
                    {"il_analit", Value(5.0)},
                    {"grupa", Value("t")}});
    EXPECT_DOUBLE_EQ(report("A", 1, day).ilosc, 13);
    EXPECT_DOUBLE_EQ(report("A", 1, day, true, 2.5).ilosc, 10);
}

}  // namespace

namespace {

using namespace report_testing;

// The deletion of old snapshots: with March 2024 chosen the tables of November 2023 and February
// 2024 go with their indexes, March stays; a stock on a date before March then counts the
// documents alone.
TEST_F(StockReports, OldSnapshotsDeleted) {
    const Date s = make_date(2024, 2, 20);
    snapshot("ST202311", {{"11", "A", 1, 0, make_date(2023, 11, 2), 1}});
    snapshot("ST202402", {{"11", "A", 1, 0, s, 10}});
    snapshot("ST202403", {{"11", "A", 1, 0, make_date(2024, 3, 1), 10}});
    bool interrupted = true;
    EXPECT_EQ(stock::usun_stdz_before(2024, 3, interrupted), 2);
    EXPECT_FALSE(interrupted);
    const std::string folder =
        platform::fs::map_path(platform::fs::join(db::przeds_path(), "STAN2DZ"));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ST202403.cdx", "ST202403.dbf"}));
    EXPECT_DOUBLE_EQ(report("A", 1, make_date(2024, 2, 25)).ilosc, 0);
}

// A table whose index is missing loses its table file, but it is not a table deleted with
// both its files: the count says 2 for November 2023 and February 2024 only.
TEST_F(StockReports, ATableWithoutItsIndexIsNotCountedAsDeleted) {
    snapshot("ST202310", {{"11", "A", 1, 0, make_date(2023, 10, 2), 1}});
    snapshot("ST202311", {{"11", "A", 1, 0, make_date(2023, 11, 2), 1}});
    snapshot("ST202402", {{"11", "A", 1, 0, make_date(2024, 2, 20), 10}});
    const std::string folder =
        platform::fs::map_path(platform::fs::join(db::przeds_path(), "STAN2DZ"));
    db::_close_local("STANDZIEN");
    std::filesystem::remove(std::filesystem::path(folder) / "ST202310.cdx");
    bool interrupted = true;
    EXPECT_EQ(stock::usun_stdz_before(2024, 3, interrupted), 2);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The deletion from its menu entry: the month picker opens at the working month (March 2024),
// the question is answered yes, and the tables of the months before it are gone with their
// indexes while the chosen month's own table stays.
TEST_F(PrintedReports, OldSnapshotsDeletedFromTheMenu) {
    namespace term = platform::term;
    snapshot("ST202311", {{"11", "A", 1, 0, make_date(2023, 11, 2), 1}});
    snapshot("ST202402", {{"11", "A", 1, 0, make_date(2024, 2, 20), 10}});
    snapshot("ST202403", {{"11", "A", 1, 0, make_date(2024, 3, 1), 10}});
    set("pik_data", Value(make_date(2024, 3, 15)));
    keys().key(term::K_ENTER);  // March 2024
    keys().type("T");           // "Czy chcesz usuna`c` dane z baz ?": yes
    keys().key(term::K_ENTER);  // the closing message
    EXPECT_TRUE(stock::usun_stdz());
    const std::string folder =
        platform::fs::map_path(platform::fs::join(db::przeds_path(), "STAN2DZ"));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ST202403.cdx", "ST202403.dbf"}));
}

// Leaving the stock on a date and the two-unit form gives NAGLOWEK back in the order it had,
// without the filter and scope a caller left on its order 2.
TEST_F(PrintedReports, ReportEntriesGiveBackTheHeadersWithoutFilterOrScope) {
    namespace term = platform::term;
    db::WorkArea& h = area("naglowek");
    for (int entry = 0; entry < 2; ++entry) {
        h.set_order(2);
        h.set_filter(".T.");
        db::db_set_scope(h, 255, Value("0001"));
        h.set_order(1);
        if (entry == 0) {
            keys().key(term::K_ENTER).key(term::K_ESC);  // "syntetyczne", leave the generator
            EXPECT_TRUE(stock::wydr_stdz());
        } else {
            keys().key(term::K_ESC);  // leave the form
            stock::obr2jed();
        }
        EXPECT_EQ(keys().pending(), 0u) << entry;
        EXPECT_EQ(h.order_number(), 1) << entry;
        EXPECT_EQ(h.filter_text(), "") << entry;
        h.set_order(2);
        EXPECT_TRUE(db::cmx_set_scope(h, 0, Value()).is_nil()) << entry;
        h.set_order(1);
    }
}

// "Ogółem" in the two-unit form's kind of turnover drops a filter left on the work copy of the
// kinds, so that all kinds stand in it again; Esc in the kind list leaves the filter alone.
TEST_F(PrintedReports, TwoUnitFormAllKindsDropsTheKindsFilter) {
    namespace term = platform::term;
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& b = area("baza_dok");
    for (const bool all : {false, true}) {
        b.set_filter("dokument == \"Fa \"");
        for (int i = 0; i < 3; ++i) keys().key(term::K_DOWN);  // the kind of turnover
        keys().key(term::K_ENTER).key(all ? term::K_ENTER : term::K_ESC);
        keys().key(term::K_ESC);  // leave the form
        stock::obr2jed();
        EXPECT_EQ(keys().pending(), 0u) << all;
        EXPECT_EQ(b.filter_text(), all ? "" : "dokument == \"Fa \"") << all;
        b.set_filter("");
    }
}

// The two-unit form on the cursor alone: kinds chosen move it to the unit, the unit list left
// with Esc to the converter, the converter list left with Esc to the generation, which without a
// unit is refused and sends it back to the unit. The kinds chosen show as "wg symbolu
// dokumentu" and are saved with the parameters at once.
TEST_F(PrintedReports, TwoUnitFormCursorAndSavedKinds) {
    namespace term = platform::term;
    const std::string file = platform::fs::map_path(
        goods::definition_file("O2", platform::suite::przeds(), platform::suite::zaklad()));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_TRUE(documents::przep_dok());
    for (int i = 0; i < 3; ++i) keys().key(term::K_DOWN);            // the kind of turnover
    keys().key(term::K_ENTER).key(term::K_DOWN).key(term::K_ENTER);  // by document kind
    keys().key(term::K_SPACE).key(term::K_CTRL_W);                   // the first kind
    keys().key(term::K_ENTER).key(term::K_ESC);                      // the unit list, left
    keys().key(term::K_ENTER).key(term::K_ESC);                      // the converter list, left
    keys().key(term::K_ENTER);                                       // the generation
    std::string refused, form;
    keys().action([&] { refused = term::screen_text(); }).key(term::K_ESC);
    keys().key(term::K_ENTER).key(term::K_ESC);  // the cursor is back on the unit
    keys().action([&] { form = term::screen_text(); }).key(term::K_ESC);
    stock::obr2jed();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(refused.find("Nie wybrano dodatkowej danej dla jednostki mairy."), std::string::npos)
        << refused;
    EXPECT_NE(form.find("Rodzaj obrotu: wg symbolu dokumentu"), std::string::npos) << form;
    Value saved;
    ASSERT_TRUE(platform::fs::aryread(file, saved));
    ASSERT_TRUE(saved.is_array());
    ASSERT_EQ(saved.arr().size(), 4u);
    EXPECT_EQ(saved.arr()[2].as_str(), "wg symbolu dokumentu");
    const std::string kinds = saved.arr()[3].as_str();
    EXPECT_EQ(kinds.size(), 4u) << kinds;
}

// The report as the operator prints it to a file in its default layout, over the cards of the
// register with price history: the goods code, its name in full width, the warehouse, the stock
// on the date, sale price 1 net and that stock at sale price 1; a goods name of the card's whole
// width fills the name column's 40 characters.
TEST_F(PrintedReports, StockOnADateDefaultLayout) {
    namespace term = platform::term;
    opening_snapshot();
    march();
    const std::string long_name = "Nazwa towaru A dluzsza niz kolumna nazwy";  // 40, the card's
    db::WorkArea& sm = area("stan_mag");
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        const bool is_a = platform::alltrim(db::field_text(sm, "material")) == "A";
        db::AreaGuard g(sm.number());
        ASSERT_TRUE(db::_rec_lock());
        if (is_a) db::put_field(sm, "nazwa_mat", Value(long_name));
        db::put_field(sm, "cena1", Value(is_a ? 4.5 : 7.25));
        db::put_field(sm, "czy_brut", Value(false));
        sm.table().flush_record();
        db::_db_unlock(0);
    }
    const Date day = make_date(2024, 3, 11);
    // F10 runs; the date as offered; the device menu: "Plik" (third) and the file's name.
    keys().key(term::K_F10).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("stdz.txt").key(term::K_ENTER);
    ASSERT_TRUE(stock::gen_stdz(day, false));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/stdz.txt", lines));
    ASSERT_GE(lines.size(), 5u);
    // The columns as the rule under the captions marks them out.
    auto rule = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return !l.empty() && l[0] == '-' && l.find_first_not_of("- ") == std::string::npos;
    });
    ASSERT_NE(rule, lines.end());
    std::vector<std::pair<size_t, size_t>> cols;  // start, width
    for (size_t at = 0; at < rule->size();) {
        const size_t end = std::min(rule->find(' ', at), rule->size());
        cols.emplace_back(at, end - at);
        at = end + 1;
    }
    ASSERT_EQ(cols.size(), 6u) << *rule;
    EXPECT_GE(cols[1].second, 40u) << *rule;
    auto cell = [&](const std::string& l, size_t c) {
        return platform::alltrim(l.substr(cols[c].first, cols[c].second));
    };
    struct Want {
        const char* mat;
        double ilosc, cena;
        bool cut;
    };
    for (const Want& w : {Want{"A", 13, 4.5, true}, Want{"B", 9, 7.25, false}}) {
        auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.size() >= cols[5].first && cell(l, 0) == w.mat && cell(l, 2) == "1";
        });
        ASSERT_NE(at, lines.end()) << w.mat;
        if (w.cut) {
            EXPECT_EQ(cell(*at, 1), long_name.substr(0, 40));
        }
        EXPECT_EQ(cell(*at, 3), platform::alltrim(platform::str(w.ilosc, 13, 5))) << *at;
        EXPECT_EQ(cell(*at, 4), platform::alltrim(platform::str(w.cena, 13, 2))) << *at;
        EXPECT_EQ(cell(*at, 5),
                  platform::alltrim(platform::str(platform::e_round(w.ilosc * w.cena, 2), 15, 2)))
            << *at;
    }
}

// Without a snapshot the stock on a date comes from the documents alone, and the report is
// made when they give every goods card's current stock. A sold service is on the documents,
// but its card never holds stock: it does not stand in the way. With cards kept per price (the
// documents then count a service's quantity) the report shows A's 10 received on 5 March.
TEST_F(PrintedReports, ASoldServiceDoesNotStopTheStockFromTheDocuments) {
    namespace term = platform::term;
    set("sp_ceny", Value(true));
    db::WorkArea& sm = area("stan_mag");
    // A's card of warehouse 1 holds the 10 of a receipt of 5 March; every other card nothing.
    for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
        sm.go_to(r);
        const bool a1 = platform::alltrim(db::field_text(sm, "material")) == "A" &&
                        db::field_num(sm, "magazyn") == 1 && db::field_text(sm, "filt") == "11";
        change(r, {{"ilosc", Value(a1 ? 10.0 : 0.0)}});
    }
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("900041")},
                     {"dokument", Value("Pz ")},
                     {"data_dok", Value(make_date(2024, 3, 5))},
                     {"aktualny", Value(true)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("900041")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"data_dok", Value(make_date(2024, 3, 5))},
                    {"nr_poz", Value("    1")},
                    {"cena", Value(0.0)},
                    {"ilosc", Value(10.0)},
                    {"il_analit", Value(10.0)},
                    {"grupa", Value("t")}});
    card("U", 1, 0, 0, {{"grupa", Value("u")}, {"nazwa_mat", Value("Usluga")}});
    clear_work();
    begin();
    mv::assign("_data_dok", Value(make_date(2024, 3, 8)));
    add("tymczas", {{"material", Value("U")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(2.0)},
                    {"cena_sp", Value(10.0)},
                    {"cena_pobon", Value(10.0)},
                    {"wart_obl", Value(20.0)},
                    {"wartosc_p", Value(20.0)},
                    {"kw_podatku", Value(4.6)},
                    {"vat_symbol", Value("S")},
                    {"grupa", Value("u")}});
    mv::assign("global_wart", Value(20.0));
    mv::assign("global_podat", Value(4.6));
    ASSERT_TRUE(save());
    state_.reset();
    ASSERT_DOUBLE_EQ(now("U", 1), 0);
    keys().key(term::K_F10).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("stdz.txt").key(term::K_ENTER);
    EXPECT_TRUE(stock::gen_stdz(make_date(2024, 3, 11), false));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> lines;
    ASSERT_TRUE(printed_lines(dir + "/stdz.txt", lines));
    const auto a = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("A ", 0) == 0 && l.find(" 10.00000 ") != std::string::npos;
    });
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(a, lines.end()) << all;
}

// With price history the sub-lines ("    0") of an internal document count against the kind's
// sign: an internal receipt of 8 March takes in 5 of A and uses up 2 of B (its sub-line), so on
// 10 March A holds 10 + 5 = 15 and B 5 - 2 = 3 of the snapshot's stock.
TEST_F(StockReports, TheSubLinesOfAnInternalDocumentCountAgainstItsSign) {
    opening_snapshot();
    mark_kind("Pw ", {{"oper_kier", "z"}, {"magazyn", "1"}});
    const Date day = make_date(2024, 3, 8);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("900021")},
                     {"dokument", Value("Pw ")},
                     {"data_dok", Value(day)},
                     {"aktualny", Value(true)}});
    const struct {
        const char* mat;
        const char* nr_poz;
        double cena, il;
    } items[] = {{"A", "    1", 2.0, 5}, {"B", "    0", 5.0, 2}};
    for (const auto& it : items)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("900021")},
                        {"material", Value(it.mat)},
                        {"magazyn", Value(1)},
                        {"data_dok", Value(day)},
                        {"nr_poz", Value(it.nr_poz)},
                        {"cena", Value(it.cena)},
                        {"ilosc", Value(it.il)},
                        {"il_analit", Value(it.il)},
                        {"grupa", Value("t")}});
    const Date after = make_date(2024, 3, 10);
    EXPECT_DOUBLE_EQ(report("A", 1, after).ilosc, 15);
    EXPECT_DOUBLE_EQ(report("B", 1, after).ilosc, 3);
    EXPECT_DOUBLE_EQ(report("B", 1, make_date(2024, 3, 7)).ilosc, 5);
}

}  // namespace

namespace {

using namespace report_testing;

// Two lots of one goods, warehouse and purchase price (2.00, received on two days, 4 and 3 in
// the opening snapshot): over lots each shows its own stock on the date, and the lots add up to
// the card's stock on every day; after the last document each lot shows what it holds.
TEST_F(StockReports, LotsOfOnePriceShowEachItsOwnStock) {
    two_lots_of_one_price();
    db::WorkArea& sm = area("stan_mag");
    auto lots_a = [&] {
        std::vector<uint32_t> out;
        for (uint32_t r = 1; r <= sm.table().record_count(); ++r) {
            sm.go_to(r);
            if (!sm.table().deleted() && platform::alltrim(db::field_text(sm, "material")) == "A" &&
                db::field_text(sm, "filt") == "0 " && db::field_num(sm, "magazyn") == 1)
                out.push_back(r);
        }
        return out;
    };
    const std::vector<uint32_t> lots = lots_a();
    ASSERT_EQ(lots.size(), 4u);  // 2.00 twice, 3.00, 2.50
    // The report's row routine on each lot, as the run over lots calls it.
    auto on_date = [&](uint32_t lot, Date day) {
        sm.go_to(lot);
        const double cena = db::field_num(sm, "cena");
        const Row r = report_here(day, true);
        EXPECT_NEAR(r.wart_zak, platform::e_round(r.ilosc * cena, 2), 0.005);
        return std::pair{cena, r.ilosc};
    };
    for (Date day : {make_date(2024, 3, 4), make_date(2024, 3, 9), make_date(2024, 3, 10),
                     make_date(2024, 3, 31)}) {
        SCOPED_TRACE(day.jd);
        double sum = 0, at_two = 0;
        for (uint32_t l : lots) {
            const auto [cena, q] = on_date(l, day);
            sum += q;
            if (cena == 2.0) at_two += q;
        }
        EXPECT_NEAR(sum, report("A", 1, day).ilosc, 0.000005);
        // Before the sale of 10 March the price 2.00 held the snapshot's 4 + 3.
        if (day.jd < make_date(2024, 3, 10).jd) {
            EXPECT_NEAR(at_two, 7, 0.000005);
        }
    }
    // The card's value on a day before anything moved: the snapshot's lots at their prices,
    // the two lots of 2.00 once each.
    EXPECT_NEAR(report("A", 1, make_date(2024, 3, 4)).wart_zak, 7 * 2.0 + 6 * 3.0, 0.005);
    // After the last document each lot shows its own stock.
    for (uint32_t l : lots) {
        sm.go_to(l);
        const double holds = db::field_num(sm, "ilosc");
        EXPECT_NEAR(on_date(l, make_date(2024, 3, 31)).second, holds, 0.000005) << l;
    }
    // Before the sale the price's 7 lie on its lots, none below nothing: what the sale took
    // since goes back to the older lot, which an issue takes from first.
    std::vector<double> two;
    for (uint32_t l : lots) {
        sm.go_to(l);
        const double holds = db::field_num(sm, "ilosc");
        const auto [cena, q] = on_date(l, make_date(2024, 3, 4));
        if (cena == 2.0) two.push_back(q - holds);
    }
    ASSERT_EQ(two.size(), 2u);
    EXPECT_GE(two[0], 0);
    EXPECT_NEAR(two[1], 0, 0.000005);
}

}  // namespace
