/*
 * Transfers sales (stawkidovat) and purchases (odliczdovat) into the VAT register and reads the
 * written records back from the tables. A sales test first puts net and VAT sums into the suite's
 * rate-sum table with rate(), because the transfer built by sale() carries references, numbers and
 * dates but no amounts; a purchase brings its eleven amounts itself. Currency, split payment and
 * the taxpayer question are steered by variables given to set(), and operator answers are queued
 * in keys() before the call that asks for them. Within a test one call's result is often the next
 * call's starting state, so the order of steps matters.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "documents/vat_months.h"
#include "documents/vat_register.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// The helpers leave two kinds of state behind: rate() changes the shared rate-sum table until it
// is set again or cleared with "ALL", and position() leaves the found register entry current for
// the get() calls that follow it.
class VatRegister : public PostingTest {
  protected:
    // The live rows of the register's currency table for a reference: net and VAT by rate
    // position (1-based; position 0 unused).
    std::vector<std::pair<double, double>> currency_rows(const std::string& ref) {
        // Eleven slots let id_stawki 1 to 10 serve directly as the index.
        std::vector<std::pair<double, double>> sums(11, {0.0, 0.0});
        db::WorkArea& w = area("vat_wal");
        db::AreaGuard g(w.number());
        // The scan moves the table's record pointer, so the place is remembered here and put back
        // before returning.
        const uint32_t keep = w.recno();
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.table().go_to(r);
            // The walk goes by physical record number, so deleted rows turn up and have to be
            // skipped here, as do the rows of other references.
            if (w.table().deleted() || w.get(w.field_index("odnosnik")).as_str() != ref) continue;
            const auto pos = static_cast<size_t>(w.get(w.field_index("id_stawki")).as_num());
            if (pos >= sums.size()) continue;
            // Amounts are added, not assigned: a row left over from an earlier transfer would show
            // as a doubled sum, 200 instead of 100.
            sums[pos].first += w.get(w.field_index("netto")).as_num();
            sums[pos].second += w.get(w.field_index("vat")).as_num();
        }
        w.go_to(keep);
        return sums;
    }
    // Column 1 of the rate-sum table is the net and column 2 the VAT. A symbol that is not named
    // here keeps its earlier sums, which is why some tests clear the table first.
    void rate(const char* sym, double net, double vat) {
        suite::getsetptu_set(Value(sym), 1, net);
        suite::getsetptu_set(Value(sym), 2, vat);
    }
    // All three dates are the same day and the source (skad) is 1; tests that need a different
    // kind, source or obligation date change the returned struct.
    documents::SalesTransfer sale(const char* ref, Date d, const char* nr = "FV 1/2024") {
        documents::SalesTransfer t;
        t.nr_ewid = Value("1  ");
        t.rodz_ewid = Value("FV");
        t.odnosnik = Value(ref);
        t.data = t.data_sprz = t.data_obow = Value(d);
        t.nr_dowodu = Value(nr);
        t.skad = Value(1);
        return t;
    }
    // The key is enterprise "0001", branch "1" and the six-character reference, so "000001" is
    // sought as "00011000001". A failed seek is reported with EXPECT, since the ASSERT macros
    // can't be used in a function that returns a value.
    double position(const char* ref) {
        EXPECT_TRUE(seek("vat", "00011" + std::string(ref)));
        return get("vat", "pozycja").num();
    }
    Date march = make_date(2024, 3, 5), april = make_date(2024, 4, 2);
};

// Four transfers are refused in turn: register kind "RN", a blank kind, a blank register number,
// and a rate-sum table holding zeros. The count at the end covers all four, as they share one
// reference.
TEST_F(VatRegister, RefusalsWriteNothing) {
    rate("S", 100, 23);
    struct Case {
        const char* rodz;
        const char* nr;
    } cases[] = {{"RN", "1"}, {"  ", "1"}, {"FV", "   "}};
    // Valid sums stand in the table during this loop, so a refusal here can't come from missing
    // amounts. The nr of a case is the register number nr_ewid, not the document number.
    for (const Case& c : cases) {
        documents::SalesTransfer t = sale("000001", march);
        t.rodz_ewid = Value(c.rodz);
        t.nr_ewid = Value(c.nr);
        EXPECT_FALSE(documents::stawkidovat(t)) << c.rodz << "/" << c.nr;
    }
    // Clears the sums for the whole table, so that an otherwise acceptable sale has nothing to
    // record.
    suite::getsetptu_set(Value("ALL"), 3, 0);
    EXPECT_FALSE(documents::stawkidovat(sale("000001", march)));  // only zeros
    EXPECT_EQ(live("vat", "odnosnik", "000001"), 0);
}

// Follows one entry through repeated transfers: March holds 1 and 2, the repeated "000001" goes to
// 3, stays at 3 when sent again, and then becomes 2 in April behind "000003".
TEST_F(VatRegister, PositionsPerRegisterAndMonthAndTheEntryWritten) {
    rate("S", 100, 23);
    ASSERT_TRUE(documents::stawkidovat(sale("000001", march)));
    ASSERT_TRUE(documents::stawkidovat(sale("000002", march)));
    ASSERT_TRUE(documents::stawkidovat(sale("000003", april)));
    EXPECT_EQ(position("000001"), 1);
    EXPECT_EQ(position("000002"), 2);
    EXPECT_EQ(position("000003"), 1);
    // A second transfer overwrites the entry and moves it to the end of its month.
    ASSERT_TRUE(documents::stawkidovat(sale("000001", march, "FV 9/2024")));
    EXPECT_EQ(live("vat", "odnosnik", "000001"), 1);
    // The month's highest position was 2, so the moved entry gets 3; "000002" keeps its 2 and is
    // not renumbered. The seek inside position() also selects the entry that the following lines
    // read.
    EXPECT_EQ(position("000001"), 3);
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 9/2024");
    EXPECT_EQ(get("vat", "uwagi").str(), std::string(40, ' '));
    EXPECT_EQ(rtrim(get("vat", "oper_ed").str()), "TESTER");
    EXPECT_EQ(get("vat", "status_dok").num(), 0);
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 100);
    EXPECT_DOUBLE_EQ(get("vat", "vat1").num(), 23);
    EXPECT_EQ(get("vat", "data_wyst").date(), march);
    // The register's locks are released and the caller's area is selected again.
    EXPECT_TRUE(area("vat").table().locked_records().empty());
    // Already the last of its month (3 of March), it stays there: 4 would leave 3 empty. Moved
    // to April, it takes April's next position.
    ASSERT_TRUE(documents::stawkidovat(sale("000001", march, "FV 10/2024")));
    EXPECT_EQ(position("000001"), 3);
    EXPECT_EQ(position("000002"), 2);
    ASSERT_TRUE(documents::stawkidovat(sale("000001", april, "FV 10/2024")));
    EXPECT_EQ(position("000001"), 2);
    EXPECT_EQ(position("000003"), 1);
}

// The fault hook is called with the name of a posting step and throws at the chosen one. The
// transfer has to turn that exception into a false result, undo what it had written and release
// its locks.
TEST_F(VatRegister, FailurePartWayLeavesNothingHalfWrittenAndARetryCompletes) {
    rate("S", 100, 23);
    // A new entry: the failure after its first record leaves no entry at all.
    for (const char* point : {"vat:entry", "vat:amounts", "vat:currency"}) {
        // The hook stays installed until it is replaced, so each round overwrites the one before,
        // and an empty hook has to be set before a transfer can succeed again.
        platform::suite::set_posting_fault([point](std::string_view p) {
            if (p == point) throw std::runtime_error("disk full");
        });
        EXPECT_FALSE(documents::stawkidovat(sale("000007", march))) << point;
        EXPECT_EQ(live("vat", "odnosnik", "000007"), 0) << point;
        EXPECT_TRUE(area("vat").table().locked_records().empty()) << point;
    }
    platform::suite::set_posting_fault({});
    ASSERT_TRUE(documents::stawkidovat(sale("000007", march, "FV 1")));
    EXPECT_EQ(live("vat", "odnosnik", "000007"), 1);
    // An existing entry: the failure puts its earlier contents back.
    rate("S", 200, 46);
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.3));
    // The currency row is made from the document's items, so one is needed here. Its amounts match
    // the PLN sums at 4.3: 46.51 gives 199.99 and 10.70 gives 46.01.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000007")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wwartosc_p", Value(46.51)},
                    {"wkw_podatk", Value(10.7)}});
    platform::suite::set_posting_fault([](std::string_view p) {
        if (p == "vat:currency") throw std::runtime_error("disk full");
    });
    EXPECT_FALSE(documents::stawkidovat(sale("000007", march, "FV 2")));
    ASSERT_TRUE(seek("vat", "00011000007"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 1");
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 100);
    // The failed transfer must not leave a currency row beside the restored entry, which was first
    // written without one.
    EXPECT_EQ(live("vat_wal", "odnosnik", "000007"), 0);
    platform::suite::set_posting_fault({});
    ASSERT_TRUE(documents::stawkidovat(sale("000007", march, "FV 2")));
    ASSERT_TRUE(seek("vat", "00011000007"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 2");
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 200);
    EXPECT_EQ(live("vat_wal", "odnosnik", "000007"), 1);
}

// At 4.3 the item's 100 and 23 in currency correspond to the prepared 430 and 98.90, so a mix-up
// of the two sets of amounts shows at once.
TEST_F(VatRegister, CurrencyAmountsFromTheItems) {
    rate("S", 430, 98.9);  // the PLN sums the caller prepared
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000010")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wwartosc_p", Value(100.0)},
                    {"wkw_podatk", Value(23.0)}});
    // EUR has to come first: it writes the currency row that the following PLN transfer of the
    // same reference must remove. PLZ and a blank currency count as domestic too.
    struct Case {
        const char* waluta;
        bool recorded;
    } cases[] = {{"EUR", true}, {"PLN", false}, {"PLZ", false}, {"   ", false}};
    for (const Case& c : cases) {
        set("_waluta", Value(c.waluta));
        set("_wart_kursu", Value(4.3));
        ASSERT_TRUE(documents::stawkidovat(sale("000010", march))) << c.waluta;
        double net = 0, vat = 0;
        // Summing over all rate positions catches an amount filed under a wrong rate; for EUR a
        // separate check then pins the net to position 1.
        for (const auto& [n, v] : currency_rows("000010")) {
            net += n;
            vat += v;
        }
        EXPECT_DOUBLE_EQ(net, c.recorded ? 100 : 0) << c.waluta;
        EXPECT_DOUBLE_EQ(vat, c.recorded ? 23 : 0) << c.waluta;
        if (c.recorded) {
            EXPECT_DOUBLE_EQ(currency_rows("000010")[1].first, 100);  // at rate "S"
        }
        // The sums can't tell a missing row from a row of zeros, so the live rows are counted as
        // well.
        EXPECT_EQ(live("vat_wal", "odnosnik", "000010"), c.recorded ? 1 : 0) << c.waluta;
        // The rate-sum table belongs to the caller and must hold the PLN sums after the transfer,
        // whichever currency was recorded.
        EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value(), 430);  // PLN again
        ASSERT_TRUE(seek("vat", "00011000010"));
        EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 430);
    }
}

// All transfers here rewrite one entry, and its stored status decides what the next one shows:
// from 9 or 10 a yes leads on to the menu, from 0 it gives 9 directly.
TEST_F(VatRegister, BuyerIsTaxpayerStatus) {
    rate("K", 500, 0);
    auto dn = [&](int skad) {
        documents::SalesTransfer t = sale("000020", march);
        t.rodz_ewid = Value("DN");
        t.skad = Value(skad);
        return t;
    };
    // The entry is sought afresh after each transfer, so the status comes from the stored record.
    auto status = [&] {
        EXPECT_TRUE(seek("vat", "00011000020"));
        return get("vat", "status_dok").num();
    };
    set("sp_vatnapn", Value(3));
    // With sp_vatnapn at 3 the status becomes 9 although no answer is queued; the value 2 set next
    // brings the question.
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 9);
    set("sp_vatnapn", Value(2));
    // The question (yes), then the menu on item 1 for a new status; Esc keeps 9.
    keys().key('T').key(term::K_ESC);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 9);
    // One step down from item 1 picks item 2, which stores 10; item 1 stands for 9.
    keys().key('T').key(term::K_DOWN).key(term::K_ENTER);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 10);
    // Asked again; the menu now preselects item 2 and Esc keeps 10.
    keys().key('T').key(term::K_ESC);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 10);
    // No to the question: status 0, no menu.
    keys().key('N');
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 0);
    // A mirror document is asked even without amounts in "K"; source 2 never.
    suite::getsetptu_set(Value("ALL"), 3, 0);
    rate("S", 10, 2.3);
    // A single key is enough, because the refusal before it left the status at 0 and no menu
    // follows the yes.
    keys().key('T');
    ASSERT_TRUE(documents::stawkidovat(dn(3)));
    EXPECT_EQ(status(), 9);
    ASSERT_TRUE(documents::stawkidovat(dn(2)));
    EXPECT_EQ(status(), 0);
    // An unused key would mean that an expected question or menu did not appear, so the queue must
    // be empty at the end.
    EXPECT_EQ(keys().pending(), 0u);
}

// Moving a document out of a month is judged by the state of the month it leaves: status 2 in the
// sums refuses the move, status 1 leaves it to the operator.
TEST_F(VatRegister, ClosedMonthOfTheEditedDocument) {
    rate("S", 100, 23);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000030")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("FV 30/2024")},
                     {"data_obow", Value(march)}});
    ASSERT_TRUE(documents::stawkidovat(sale("000030", march)));
    // The sums record is added after the first transfer, so that the entry gets into March before
    // the month is closed. Its record number is kept for changing the status later.
    uint32_t sums = add("sumy_vat", {{"przeds", Value("0001")},
                                     {"rok", Value(2024)},
                                     {"miesiac", Value(3)},
                                     {"status", Value(2)}});
    // Moved to an open month: refused by the month it stood in, with the message.
    documents::SalesTransfer t = sale("000030", april);
    // The transfer itself is dated April; the old date is what points to March.
    t.old_d_dok = Value(march);
    ScreenShot shot;
    // The screen is captured by an action queued ahead of Enter, while the message still stands;
    // the key then dismisses it.
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(documents::stawkidovat(t));
    EXPECT_NE(shot.text.find("w miesiącu:  3 2024 roku."), std::string::npos) << shot.text;
    // Still 1 in the register, so the refusal came before the entry was touched.
    EXPECT_EQ(position("000030"), 1);
    // Computed month: the operator decides.
    area("sumy_vat").go_to(sums);
    {
        // The lock and unlock calls name no area and work on the selected one, so the sums area is
        // selected for this block. The lock is given back before the transfer reads the record.
        db::AreaGuard g(area("sumy_vat").number());
        ASSERT_TRUE(db::_rec_lock());
        area("sumy_vat").put(area("sumy_vat").field_index("status"), Value(1));
        db::_db_unlock(0);
    }
    keys().action(shot.take()).key('N');
    // The month check is called directly with the old date; the transfer below then meets the same
    // question and goes through on a yes.
    EXPECT_FALSE(documents::ok_vv_zamk(Value("000030"), Value(march)));
    EXPECT_NE(shot.text.find("Miesiąc ( 3.2024), w którym został"), std::string::npos);
    keys().key('T');
    EXPECT_TRUE(documents::stawkidovat(t));
    // A document not in the register passes without a look at the sums.
    EXPECT_TRUE(documents::ok_vv_zamk(Value("000099"), Value(march)));
}

// Two headers share the date 14 May 2025 and differ in document kind, so the refusal of "000041"
// at the end can't be due to the date.
TEST_F(VatRegister, SplitPaymentMarksThePeriod) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000040")},
                     {"dokument", Value("Fa ")},
                     {"data_obow", Value(make_date(2025, 5, 14))}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000041")},
                     {"dokument", Value("Pz ")},
                     {"data_obow", Value(make_date(2025, 5, 14))}});
    // The month is padded to two characters in the key, so May is sought as "00012025 5". The
    // field is read only if the seek found the record, since otherwise another record would be
    // current.
    auto marked = [&](int month) {
        return seek("sumy_vat", "0001" + std::string("2025") + str(month, 2)) &&
               get("sumy_vat", "podz_plat").log();
    };
    uint32_t prz = 0;
    {
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        ASSERT_TRUE(p.seek(Value("0001")));
        prz = p.recno();
    }
    // Goes back to the remembered enterprise record and changes its kasowa field under a record
    // lock, releasing the lock so that the call under test can work with the record.
    auto kasowa = [&](int k) {
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        p.go_to(prz);
        ASSERT_TRUE(db::_rec_lock());
        p.put(p.field_index("kasowa"), Value(k));
        db::_db_unlock(0);
    };
    kasowa(1);
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));
    EXPECT_TRUE(marked(5));
    // With kasowa at 4 the same May date marks month 6, the last month of its quarter, whereas 1
    // marked May itself.
    kasowa(4);
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));
    EXPECT_TRUE(marked(6));
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));  // already marked: nothing written
    // The two records are those of months 5 and 6; the repeated call added no third.
    EXPECT_EQ(live("sumy_vat", "przeds", "0001"), 2);
    EXPECT_FALSE(documents::splpay2vat(Value("000041"), true));  // a purchase kind
}

// A split-payment invoice transferred to the register marks its VAT period and gives back the
// lock it took on the period's sums record, with the register's own: for a period without a sums
// record (the record appended) and for one whose record is not marked yet (the record locked).
TEST_F(VatRegister, SplitPaymentTransferGivesBackTheLockOfThePeriodsSums) {
    set("_wrk_vat", Value(true));
    set("_podz_plat", Value(true));
    rate("S", 100, 23);
    const char* refs[] = {"000042", "000043"};
    const Date dates[] = {march, april};
    // April's sums record stands there, not marked.
    add("sumy_vat", {{"przeds", Value("0001")},
                     {"rok", Value(2024)},
                     {"miesiac", Value(4)},
                     {"podz_plat", Value(false)}});
    // The first round uses March, which has no sums record yet, and the second uses April, whose
    // record was added above without the mark.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(refs[i]);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(refs[i])},
                         {"dokument", Value("Fa ")},
                         {"data_obow", Value(dates[i])}});
        ASSERT_TRUE(documents::stawkidovat(sale(refs[i], dates[i])));
        ASSERT_TRUE(seek("sumy_vat", "00012024" + str(i == 0 ? 3 : 4, 2)));
        EXPECT_TRUE(get("sumy_vat", "podz_plat").log());
        // Record locks and the lock on the whole file are separate, so both are checked: either
        // one left behind would hold up other stations.
        EXPECT_TRUE(area("sumy_vat").table().locked_records().empty());
        EXPECT_FALSE(area("sumy_vat").table().file_locked());
        EXPECT_TRUE(area("vat").table().locked_records().empty());
    }
}

// Covers the refusal of an empty purchase, the returned status, the mirror question and the
// currency amounts, all on one reference whose entry is rewritten by each accepted transfer.
TEST_F(VatRegister, PurchaseTransfer) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000050")},
                     {"dokument", Value("Pz ")},
                     {"nr_obcego", Value("F/77/2024")}});
    // Makes the header current. The number expected in the register is this header's nr_obcego,
    // "F/77/2024", and not the nr_dowodu given in the transfer.
    area("naglowek").seek(Value("00011000050"));
    // Ten of the eleven amounts are zero; the last, index 10, is the exempt net that ends up in
    // netto_zwol.
    auto purchase = [&](double zwol) {
        documents::PurchaseTransfer t;
        t.nr_ewid = Value("2  ");
        t.rodz_ewid = Value("DP");
        t.odnosnik = Value("000050");
        t.data = t.data_wyst = t.data_obow = Value(march);
        t.nr_dowodu = Value("ignored");
        for (Value& k : t.kwoty) k = Value(0);
        t.kwoty[10] = Value(zwol);
        return t;
    };
    // Starting from 9 shows that the status is reset to 0 even when the transfer is refused. It is
    // set to 9 again below, as the refusal has already cleared it.
    Value stat(9);
    EXPECT_FALSE(documents::odliczdovat(purchase(0), stat));  // all eleven 0
    EXPECT_EQ(stat.num(), 0);
    stat = Value(9);
    ASSERT_TRUE(documents::odliczdovat(purchase(120), stat));  // only the exempt net
    EXPECT_EQ(stat.num(), 0);                                  // a status passed in is not kept
    ASSERT_TRUE(seek("vat", "00011000050"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "F/77/2024");
    EXPECT_DOUBLE_EQ(get("vat", "netto_zwol").num(), 120);
    EXPECT_EQ(get("vat", "status_dok").num(), 0);
    // A mirror document with the question: yes gives 9 back and writes it.
    set("sp_vatnapn", Value(2));
    documents::PurchaseTransfer t = purchase(120);
    t.odn_lustrz = Value("000051");
    keys().key('T');
    ASSERT_TRUE(documents::odliczdovat(t, stat));
    EXPECT_EQ(stat.num(), 9);
    ASSERT_TRUE(seek("vat", "00011000050"));
    EXPECT_EQ(get("vat", "status_dok").num(), 9);
    EXPECT_EQ(get("vat", "odnwewn").str(), "000051");
    // A USD purchase: the currency amounts come from price times quantity at the rate.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000050")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wcena", Value(10.0)},
                    {"ilosc", Value(3.0)}});
    // A price of 0 with quantity 5 gives the second rate a net of 0, while the first item gives
    // 10.00 × 3 = 30.00.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000050")},
                    {"nr_poz", Value("    2")},
                    {"vat_symbol", Value("T")},
                    {"wcena", Value(0.0)},
                    {"ilosc", Value(5.0)}});
    set("_waluta", Value("USD"));
    set("sp_vatnapn", Value(1));
    ASSERT_TRUE(documents::odliczdovat(purchase(120), stat));
    const auto rows = currency_rows("000050");
    EXPECT_DOUBLE_EQ(rows[1].first, 30.00);
    // The items hold no VAT amount here, so it is worked out from the net: 23% of 30.00 is 6.90.
    EXPECT_DOUBLE_EQ(rows[1].second, 6.90);
    EXPECT_DOUBLE_EQ(rows[2].first, 0);
}

// Positions run per register and month of the document's own date, also when its
// tax-obligation date falls in another month.
TEST_F(VatRegister, PositionsFollowTheMonthOfTheDocumentDate) {
    rate("S", 100, 23);
    struct Case {
        const char* ref;
        Date data, obow;
        double pozycja;
    } cases[] = {
        {"000001", make_date(2024, 3, 31), make_date(2024, 4, 2), 1},
        {"000002", make_date(2024, 4, 5), make_date(2024, 4, 5), 1},
        {"000003", make_date(2024, 3, 15), make_date(2024, 3, 15), 2},
        {"000004", make_date(2024, 4, 10), make_date(2024, 4, 10), 2},
    };
    for (const Case& c : cases) {
        documents::SalesTransfer t = sale(c.ref, c.data);
        t.data_obow = Value(c.obow);
        ASSERT_TRUE(documents::stawkidovat(t)) << c.ref;
    }
    // Positions are read after all four transfers, so a later one that renumbered an earlier entry
    // would be noticed.
    for (const Case& c : cases) EXPECT_EQ(position(c.ref), c.pozycja) << c.ref;
    EXPECT_FALSE(area("vat").table().file_locked());
    // A purchase register numbers by the receipt date, which the entry keeps in data_wp_sp.
    auto purchase = [&](const char* ref, Date receipt, Date issued) {
        documents::PurchaseTransfer t;
        t.nr_ewid = Value("2  ");
        t.rodz_ewid = Value("DP");
        t.odnosnik = Value(ref);
        t.data = t.data_obow = Value(receipt);
        t.data_wyst = Value(issued);
        for (Value& k : t.kwoty) k = Value(0);
        // One amount must differ from zero, since a purchase with all eleven at 0 is refused.
        t.kwoty[10] = Value(50);
        Value stat;
        return documents::odliczdovat(t, stat);
    };
    // By receipt date these give April 1, March 1 and April 2. Numbering by issue date would put
    // the first two both in March, as 1 and 2, and the third first in April.
    ASSERT_TRUE(purchase("000011", make_date(2024, 4, 2), make_date(2024, 3, 28)));
    ASSERT_TRUE(purchase("000012", make_date(2024, 3, 30), make_date(2024, 3, 29)));
    ASSERT_TRUE(purchase("000013", make_date(2024, 4, 3), make_date(2024, 4, 1)));
    EXPECT_EQ(position("000011"), 1);
    EXPECT_EQ(position("000012"), 1);
    EXPECT_EQ(position("000013"), 2);
}

// Stations transferring documents of one register and month at the same moment: every entry
// gets its own position, with no gaps.
TEST_F(VatRegister, SeveralStationsNeverShareAPosition) {
    rate("S", 100, 23);
    // Closed before forking, because a child inherits open files and shares their state with the
    // parent; each station opens its own. The sums set above are in memory, and every child gets a
    // copy.
    db::areas().close_all();
    const int kStations = 4, kEach = 15;
    std::vector<pid_t> children;
    for (int s = 0; s < kStations; ++s) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // An assertion failing in a child would not reach the parent's test result, so the
            // outcome travels as an exit code: 3 for tables that did not open, 4 for a refused
            // transfer, 5 for an exception.
            int rc = 0;
            try {
                db::LockPolicy p;
                // Stations queue for the same locks, so the wait is long, 60 seconds, to keep a
                // busy moment from counting as a refusal.
                p.wait = std::chrono::milliseconds(60000);
                db::set_lock_policy(p);
                if (!db::_open_set("NAGLOWEK | POZYCJE | DOKUMENT | VAT | SUMY_VAT | VAT_WAL", ""))
                    ::_exit(3);
                db::areas().find("vat")->set_order(1);
                for (int i = 0; i < kEach; ++i) {
                    // References can't collide: station 0 uses 1 to 15, station 1 uses 101 to 115,
                    // and so on up to 315, padded to six characters.
                    const std::string ref = padl(std::to_string(s * 100 + i + 1), 6);
                    if (!documents::stawkidovat(sale(ref.c_str(), march))) rc = 4;
                }
                db::areas().close_all();
            } catch (...) {
                // Catching everything keeps an exception from carrying the child on into the
                // parent's test code; _exit then ends it without running the test program's exit
                // handlers.
                rc = 5;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit code, so a normal exit is confirmed before the
        // code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    open("VAT");
    db::WorkArea& v = area("vat");
    std::set<double> positions;
    int count = 0;
    for (uint32_t r = 1; r <= v.table().record_count(); ++r) {
        v.go_to(r);
        if (v.table().deleted()) continue;
        ++count;
        positions.insert(v.get(v.field_index("pozycja")).num());
    }
    // This must stop the test on a mismatch: with 60 entries confirmed the set can't be empty, and
    // reading its first and last elements is valid.
    ASSERT_EQ(count, kStations * kEach);
    // As many distinct positions as entries rules out duplicates; with a lowest of 1 and a highest
    // of 60, there can be no gap either.
    EXPECT_EQ(positions.size(), static_cast<size_t>(count));
    EXPECT_EQ(*positions.begin(), 1);
    EXPECT_EQ(*positions.rbegin(), count);
}

// A foreign-currency document keeps one currency row per rate; a later transfer replaces them.
TEST_F(VatRegister, CurrencyAmountsOnePerRate) {
    rate("S", 430, 98.9);
    rate("T", 215, 17.2);
    struct Item {
        const char* nr;
        const char* sym;
        double net, vat;
    } items[] = {{"    1", "S", 100, 23}, {"    2", "T", 50, 4}, {"    3", "S", 10, 2.3}};
    for (const Item& i : items)
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000020")},
                        {"nr_poz", Value(i.nr)},
                        {"vat_symbol", Value(i.sym)},
                        {"wwartosc_p", Value(i.net)},
                        {"wkw_podatk", Value(i.vat)}});
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.3));
    // The second round repeats the transfer unchanged; four live rows instead of two would mean
    // the first set had not been replaced.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(documents::stawkidovat(sale("000020", march)));
        EXPECT_EQ(live("vat_wal", "odnosnik", "000020"), 2);
    }
    db::WorkArea& w = area("vat_wal");
    std::map<double, std::pair<double, double>> by_rate;
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        // Storing by rate would hide a duplicate row, which the live count in the rounds above has
        // already ruled out.
        by_rate[get("vat_wal", "id_stawki").num()] = {get("vat_wal", "netto").num(),
                                                      get("vat_wal", "vat").num()};
        EXPECT_EQ(get("vat_wal", "waluta").str(), "EUR");
    }
    const double s = suite::getpozptu(Value("S")), t = suite::getpozptu(Value("T"));
    EXPECT_DOUBLE_EQ(by_rate[s].first, 110);
    EXPECT_DOUBLE_EQ(by_rate[s].second, 25.3);
    EXPECT_DOUBLE_EQ(by_rate[t].first, 50);
    EXPECT_DOUBLE_EQ(by_rate[t].second, 4);
}

// A one-stop-shop document: its OSS amounts per rate of the country, with the name and
// quantity of each rate's service; no currency rows.
TEST_F(VatRegister, OssDocumentRecordsItsOssAmounts) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Fe ")},
                     {"rodz_ewid", Value("OS")}});
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("000077")}, {"nip", Value("DE1234567")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000030")},
                     {"dokument", Value("Fe ")},
                     {"kontrahent", Value("000077")}});
    ASSERT_TRUE(area("naglowek").seek(Value("00011000030")));
    std::vector<suite::VatRateRow> de;
    // The standard rates are copied under another country code, so the symbols "S" and "T" exist
    // for DE as well.
    for (suite::VatRateRow r : suite::standard_vat_rates()) {
        r.kraj = "DE";
        de.push_back(r);
    }
    ASSERT_TRUE(suite::load_vat_rates(de, 1, "DE"));
    suite::getsetptu_set(Value("ALL"), 3, 0);
    rate("S", 200, 38);
    rate("T", 40, 2.8);
    const int s = suite::getpozptu(Value("S")), t = suite::getpozptu(Value("T"));
    // One name and quantity pair per rate position, blank for rates without a service. Positions
    // count from 1 and the array from 0, hence the minus one below.
    Array oss(static_cast<size_t>(suite::lstawek()), Value::array({Value(""), Value(0)}));
    oss[static_cast<size_t>(s - 1)] = Value::array({Value("Kurs online"), Value(2.0)});
    oss[static_cast<size_t>(t - 1)] = Value::array({Value("E-book"), Value(4.0)});
    set("os_dost_usl", Value::array(oss));
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.3));
    documents::SalesTransfer tr = sale("000030", march);
    tr.rodz_ewid = Value("OS");
    for (int round = 0; round < 2; ++round) ASSERT_TRUE(documents::stawkidovat(tr));
    db::WorkArea& w = area("oss_vat");
    std::map<double, int> rows;
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        const double id = get("oss_vat", "id_stawki").num();
        // Counting rows per rate shows whether the second transfer replaced the first: each count
        // must be 1, not 2.
        ++rows[id];
        EXPECT_EQ(get("oss_vat", "kraj").str(), "DE");
        EXPECT_EQ(rtrim(get("oss_vat", "opis").str()), id == s ? "Kurs online" : "E-book");
        EXPECT_DOUBLE_EQ(get("oss_vat", "ilosc").num(), id == s ? 2 : 4);
        EXPECT_DOUBLE_EQ(get("oss_vat", "netto").num(), id == s ? 200 : 40);
        EXPECT_DOUBLE_EQ(get("oss_vat", "vat").num(), id == s ? 38 : 2.8);
    }
    // The whole map is compared, so a row at an unexpected rate fails here, although the checks in
    // the loop would treat it as "T".
    EXPECT_EQ(rows,
              (std::map<double, int>{{static_cast<double>(s), 1}, {static_cast<double>(t), 1}}));
    EXPECT_EQ(live("vat_wal", "odnosnik", "000030"), 0);
}

}  // namespace
