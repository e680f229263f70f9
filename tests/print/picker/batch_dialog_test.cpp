// The batch printing dialog driven by keys: the form's default period (the day of the last
// document of the working month), the copies, the device and the run it starts.
#include <fstream>
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;

namespace {

// Dialog tests on tables that hold just the headers a test adds, with printouts sent to the test's
// own folder.
class PrinttablesDialog : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK|POZYCJE|DOKUMENT");
        set("sp_kopii", Value(1));
        set("sp_dwa", Value(false));
        set("czy_pelu", Value(false));
        // The file name typed in the dialog has no path, so this folder decides where the test
        // finds the printout.
        tk::set_report_folder(dir);
    }
    // Every header is current, since the batch passes over those that are not, and its single
    // letter in rodzaj_fa gives it one print format.
    void header(const char* odnosnik, int day, const char* nr) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value("Fa ")},
                         {"data_dok", Value(make_date(2024, 3, day))},
                         {"nr_dowodu", Value(nr)},
                         {"rodzaj_fa", Value("A")},
                         {"aktualny", Value(true)}});
    }
};

}  // namespace

TEST_F(PrinttablesDialog, PrintsTheDocumentsOfTheDefaultDayToAFile) {
    // Day 9 must stay out, while both documents of day 10, the latest, must print.
    header("000001", 9, "FV 1/2024");
    header("000002", 10, "FV 2/2024");
    header("000003", 10, "FV 3/2024");
    std::ostringstream calls;
    // The recorder replaces the document print until the test ends; it writes to calls by
    // reference, so calls is declared before it.
    platform::Seam<void(const Value&, int, const std::string&, int, Value&, const std::string&,
                        const Value&, const Value&, Value*)>::StandIn
        stand_in(print::batch_copy_printer,
                 [&](const Value& odn, int format, const std::string&, int copy, Value&,
                     const std::string&, const Value&, const Value&, Value*) {
                     calls << odn.str().substr(5) << "/" << format << "/" << copy << " ";
                     // The line gives the file something to hold for each document, which the
                     // checks at the end look for.
                     tk::dev_linia(Value("Dokument " + odn.str()));
                 });
    docs_testing::ScreenShot form;
    // Queued ahead of the keys, so the form is captured with its defaults still untouched. All
    // input must be queued before emisja, which consumes it in this order.
    keys().action(form.take());
    for (int i = 0; i < 6; ++i) keys().key(term::K_DOWN);
    keys().key(term::K_ENTER);                                      // WYDRUKI
    keys().key(term::K_ENTER).key(term::K_ENTER);                   // 1 and 1 copies
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);  // a file
    keys().type("partia.txt").key(term::K_ENTER);
    keys().key(term::K_ESC);
    print::emisja();
    EXPECT_NE(form.text.find("Okres: 10.03.2024"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("Symbol dokumentu: Fa"), std::string::npos);
    EXPECT_NE(form.text.find("Numer dokumentu: Wszystkie"), std::string::npos);
    // Reference 000002 cut from its sixth character gives 2, then format 1, copy 1. The copy asked
    // of the second format prints nothing, as "A" names no second format.
    EXPECT_EQ(calls.str(), "2/1/1 3/1/1 ");
    std::ifstream in(dir + "/partia.txt");
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_NE(file.str().find("Dokument 000002"), std::string::npos);
    EXPECT_NE(file.str().find("Dokument 000003"), std::string::npos);
    EXPECT_EQ(file.str().find("Dokument 000001"), std::string::npos);
}
