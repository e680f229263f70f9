// The batch print run: which documents it prints, in which order, how many copies of which
// format, where the pages end, and the duplicate date it writes. The document print itself is
// stood in for by a recorder of its calls.
#include <chrono>
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"
#include "tests/support/other_station.h"

using namespace platform;

namespace {

class PrinttablesBatch : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|POZYCJE|DOKUMENT");
        set("sp_dwa", Value(false));
        set("p_licz_wie", Value(60));
        tk::set_report_folder(dir);
        tk::choose_device(tk::Device::File, "partia.txt");
        ASSERT_TRUE(tk::dev_open());
    }
    void header(const char* odnosnik, int day, const char* kontrahent, const char* rodzaj_fa,
                bool current = true, double item_value = 0, int month = 3,
                const char* dokument = "FV ", const char* platnik = "", bool item = true) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value(dokument)},
                         {"platnik", Value(platnik)},
                         {"data_dok", Value(make_date(2024, month, day))},
                         {"nr_dowodu", Value(std::string("FV ") + odnosnik)},
                         {"kontrahent", Value(kontrahent)},
                         {"rodzaj_fa", Value(rodzaj_fa)},
                         {"aktualny", Value(current)}});
        if (!item) return;
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odnosnik)},
                        {"nr_poz", Value("    1")},
                        {"wart_obl", Value(item_value)}});
    }
    // Runs DRUK with the document print recording its calls: reference, format, copy,
    // duplicate mark, price kind and the device's page.
    std::string run(int l1, int l2, const Value& dpl = {}) {
        std::ostringstream calls;
        auto recorder = [&](const Value& odn, int format, const std::string& price, int copy,
                            Value&, const std::string&, const Value& dpl_mark, const Value&,
                            Value*) {
            calls << odn.str().substr(5) << "/" << format << "/" << copy
                  << (dpl_mark.as_log() ? "D" : "") << "/" << price[0] << "/p"
                  << memvar::num("dev_ss") << " ";
            tk::dev_linia(Value("dokument " + odn.str()));  // a printed copy fills lines
        };
        platform::Seam<void(const Value&, int, const std::string&, int, Value&, const std::string&,
                            const Value&, const Value&, Value*)>::StandIn stand_in(print::batch_copy_printer,
                                                                                   recorder);
        Value cfg("");
        print::druk(Value(l1), Value(l2), Value(), dpl, &cfg);
        return calls.str();
    }
};

}  // namespace

TEST_F(PrinttablesBatch, PeriodOfInvoicesEveryDocumentOnceInOrder) {
    header("000003", 20, "K00001", "A");
    header("000001", 5, "K00001", "AB", true, 100);
    header("000002", 10, "K00002", "A", false);       // not current
    header("000004", 28, "K00001", "A", true, 0, 2);  // another month
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    // First document: two first-format copies (pages end after each), its second format on a
    // page of its own; the last document's last copy ends without a page eject.
    EXPECT_EQ(run(2, 1), "1/1/1/s/p1 1/1/2/s/p2 1/2/1/s/p3 3/1/1/z/p4 3/1/2/z/p5 ");
    EXPECT_EQ(memvar::num("dev_ss"), 5);
    EXPECT_EQ(area("naglowek").order_number(), 1);
}

TEST_F(PrinttablesBatch, CustomerRangeAndSingleDocument) {
    header("000001", 5, "K00001", "A");
    header("000002", 6, "K00002", "A");
    header("000003", 7, "K00002", "A");
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("O"));
    scope.declare("_data_od", Value(make_date(2024, 3, 6)));
    scope.declare("_data_do", Value(make_date(2024, 3, 7)));
    scope.declare("_dokument", Value("FV "));
    Value& tekst_3 = scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Kontrahent"));
    scope.declare("_kontrahent", Value("K00002"));
    scope.declare("tekst_6", Value("Wszyscy"));
    scope.declare("_odnosnik", Value("000001"));
    EXPECT_EQ(run(1, 0), "2/1/1/z/p1 3/1/1/z/p2 ");
    tekst_3 = Value(" pojedynczy ");
    // One document: another header follows it in the order, so its copy ends the page.
    EXPECT_EQ(run(1, 0), "1/1/1/z/p2 ");
    EXPECT_EQ(memvar::num("dev_ss"), 3);
}

TEST_F(PrinttablesBatch, DuplicatesWriteTheirDate) {
    header("000001", 5, "K00001", "AB");
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("D"));
    scope.declare("_data_dok", Value(make_date(2024, 3, 5)));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    const Value dpl(make_date(2024, 4, 1));
    // The second format is never a duplicate.
    EXPECT_EQ(run(2, 1, dpl), "1/1/1D/z/p1 1/1/2D/z/p2 1/2/1/z/p3 ");
    auto& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011000001")));
    EXPECT_EQ(dtos(db::field_value(n, "data_dpl").date()), "20240401");
    // The header's semaphore was given back: another station takes it.
    const uint32_t rec = n.recno();
    const std::string path = n.table().path();
    zel_test::StationHolding other([path, rec] {
        db::areas().close_all();
        const int a = db::areas().open(path, "naglowek", {}, 0, true);
        db::areas().select_area(a);
        db::areas().area(a)->go_to(rec);
        return db::semaf_t(false);
    });
    EXPECT_TRUE(other.held());
}

TEST_F(PrinttablesBatch, NothingToPrintSaysSo) {
    header("000001", 5, "K00001", "A", false);
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    EXPECT_EQ(run(1, 1), "");
    EXPECT_NE(tk::dev_output().find(" Brak dokument"), std::string::npos);
}

// The linked document of a format: a sale stock kind's second format names the document its
// foreign fields point at; its first format none. NAGLOWEK stays where it was.
TEST_F(PrinttablesBatch, LinkedDocumentOfAFormat) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("WZS")},
                     {"magazyn", Value("1")},
                     {"oper_kier", Value("s")}});
    header("000007", 5, "K00001", "A");  // FV 000007
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000008")},
                     {"dokument", Value("WZS")},
                     {"dok_obcego", Value("FV ")},
                     {"nr_obcego", Value("FV 000007")},
                     {"aktualny", Value(true)}});
    auto& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011000008")));
    const uint32_t rec = n.recno();
    EXPECT_EQ(print::daj_odn_przes(2), "000007");
    EXPECT_EQ(print::daj_odn_przes(1), "");
    EXPECT_EQ(n.recno(), rec);
    EXPECT_EQ(n.order_number(), 3);
}

// The price kind of a document: a sale kind with stock effect 3 prints sale prices whatever its
// first item; any other kind prints sale prices when the first item holds a value, purchase
// prices when it is empty or missing.
TEST_F(PrinttablesBatch, PriceKindFromTheKindAndTheFirstItem) {
    struct Case {
        const char* dokument;
        const char* magazyn;
        const char* oper_kier;
        double item_value;
        bool item;
        char price;
    };
    const Case cases[] = {{"K1 ", "3", "s", 0, true, 's'},  {"K2 ", "3", "z", 0, true, 'z'},
                          {"K3 ", "1", "s", 0, true, 'z'},  {"K4 ", "1", "s", 12.5, true, 's'},
                          {"K5 ", "3", "s", 0, false, 's'}, {"K6 ", "2", "z", 0, false, 'z'}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dokument);
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(c.dokument)},
                         {"magazyn", Value(c.magazyn)},
                         {"oper_kier", Value(c.oper_kier)}});
        const std::string odn = "00000" + std::to_string(++i);
        header(odn.c_str(), 5, "K00001", "A", true, c.item_value, 3, c.dokument, "", c.item);
        memvar::PrivateScope scope;
        scope.declare("tekst_1", Value("D"));
        scope.declare("_data_dok", Value(make_date(2024, 3, 5)));
        scope.declare("_dokument", Value(c.dokument));
        scope.declare("tekst_3", Value("Wszystkie"));
        scope.declare("tekst_4", Value("Wszyscy"));
        scope.declare("tekst_6", Value("Wszyscy"));
        const std::string calls = run(1, 0);
        ASSERT_GE(calls.size(), 7u);
        EXPECT_EQ(calls[6], c.price) << calls;
    }
}

// Two copies of one document share a page under sp_dwa while the page is filled to no more than
// half (5 lines: 2.5); copies of different documents never do.
TEST_F(PrinttablesBatch, CopiesShareAPageUpToItsHalf) {
    set("sp_dwa", Value(true));
    header("000001", 5, "K00001", "A");
    header("000002", 6, "K00001", "A");
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("M"));
    scope.declare("okres", Value("202403"));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    // With 4 lines (half 2) or 5 (half 2.5): copy 1 ends on line 1, copy 2 on line 2 (both
    // within the half), copy 3 on line 3 (past it), copy 4 closes the document's page; the
    // second document starts a page of its own.
    for (int lines : {4, 5}) {
        SCOPED_TRACE(lines);
        set("p_licz_wie", Value(lines));
        tk::dev_close();
        ASSERT_TRUE(tk::dev_open());
        EXPECT_EQ(run(4, 0),
                  "1/1/1/z/p1 1/1/2/z/p1 1/1/3/z/p1 1/1/4/z/p2 "
                  "2/1/1/z/p3 2/1/2/z/p3 2/1/3/z/p3 2/1/4/z/p4 ");
    }
}

// The last document of the batch ends without a page eject, also when it has a second format
// of which no copy is asked.
TEST_F(PrinttablesBatch, LastDocumentWithNoSecondFormatCopiesEndsWithoutEject) {
    header("000001", 5, "K00001", "AB");
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("D"));
    scope.declare("_data_dok", Value(make_date(2024, 3, 5)));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    EXPECT_EQ(run(1, 0), "1/1/1/z/p1 ");
    EXPECT_EQ(memvar::num("dev_ss"), 1);
    EXPECT_GT(memvar::num("dev_ll"), 0);
}

// The range runs over the months, the third party narrows it, and a document with no first-format
// copies gets no duplicate date and only its second-format copies, each ending its page but the
// last document's last.
TEST_F(PrinttablesBatch, RangeOverMonthsThirdPartyAndSecondFormatOnly) {
    header("000001", 29, "K00001", "AB", true, 0, 1, "FV ", "P00001");
    header("000002", 30, "K00001", "AB", true, 0, 1, "FV ", "P00001");
    header("000003", 2, "K00001", "AB", true, 0, 2, "FV ", "P00001");
    header("000004", 3, "K00001", "AB", true, 0, 2, "FV ", "P00001");
    header("000005", 1, "K00001", "AB", true, 0, 2, "FV ", "P00002");
    auto& n = area("naglowek");
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("O"));
    scope.declare("_data_od", Value(make_date(2024, 1, 30)));
    scope.declare("_data_do", Value(make_date(2024, 2, 2)));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Podmiot"));
    scope.declare("_platnik", Value("P00001"));
    EXPECT_EQ(run(0, 2, Value(make_date(2024, 4, 1))),
              "2/2/1/z/p1 2/2/2/z/p2 3/2/1/z/p3 3/2/2/z/p4 ");
    for (n.go_top(); !n.eof(); n.skip(1))
        EXPECT_TRUE(db::field_value(n, "data_dpl").is_date() &&
                    db::field_value(n, "data_dpl").date().jd == 0)
            << db::field_text(n, "odnosnik");
}

// A header another station holds locked gets no duplicate date: each first-format copy says so
// and is printed as an ordinary copy.
TEST_F(PrinttablesBatch, DuplicateRefusedWhileAnotherStationHoldsTheHeader) {
    header("000001", 5, "K00001", "A");
    auto& n = area("naglowek");
    n.go_top();
    const uint32_t rec = n.recno();
    const std::string path = n.table().path();
    zel_test::StationHolding other([path, rec] {
        db::areas().close_all();
        const int a = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(a)->table().lock_record(rec);
    });
    ASSERT_TRUE(other.held());
    const db::LockPolicy policy = db::lock_policy();
    db::set_lock_policy({std::chrono::milliseconds(20), std::chrono::milliseconds(5),
                         [](const db::BusyLock&) { return false; }});
    memvar::PrivateScope scope;
    scope.declare("tekst_1", Value("D"));
    scope.declare("_data_dok", Value(make_date(2024, 3, 5)));
    scope.declare("_dokument", Value("FV "));
    scope.declare("tekst_3", Value("Wszystkie"));
    scope.declare("tekst_4", Value("Wszyscy"));
    scope.declare("tekst_6", Value("Wszyscy"));
    const std::string calls = run(2, 0, Value(make_date(2024, 4, 1)));
    db::set_lock_policy(policy);
    EXPECT_EQ(calls, "1/1/1/z/p1 1/1/2/z/p2 ");
    const std::string said = tk::last_message_text();
    EXPECT_EQ(said.find("Duplikat nie b"), said.find(": Duplikat") + 2) << said;
    EXPECT_NE(said.find("Dokument: \"FV \", nr: FV 000001 z dn.: "), std::string::npos) << said;
    EXPECT_NE(said.find("dzie wydrukowany!"), std::string::npos) << said;
    n.go_to(rec);
    EXPECT_EQ(db::field_value(n, "data_dpl").date().jd, 0);
}
