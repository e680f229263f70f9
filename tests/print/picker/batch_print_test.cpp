// The batch print run: which documents it prints, in which order, how many copies of which
// format, where the pages end, and the duplicate date it writes. The document print itself is
// stood in for by a recorder of its calls.
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/toolkit/print_dev.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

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
                bool current = true, double item_value = 0, int month = 3) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("FV ")},
                         {"data_dok", Value(make_date(2024, month, day))},
                         {"nr_dowodu", Value(std::string("FV ") + odnosnik)},
                         {"kontrahent", Value(kontrahent)},
                         {"rodzaj_fa", Value(rodzaj_fa)},
                         {"aktualny", Value(current)}});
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
