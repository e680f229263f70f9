// The lists where the exports' documents are marked show each document's number beside its
// kind and date, so that two invoices of one day can be told apart.
#include <gtest/gtest.h>

#include "exchange/edipp/edipp_writer.h"
#include "exchange/vxml/export_run.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

namespace db = platform::db;
namespace term = platform::term;

class MarkingLists : public export_test::ExportTest {
  protected:
    // The marking list (F6) of the export the routine starts, as the screen shows it.
    std::string marking_list(bool (*run)()) {
        std::string shown;
        platform::tk::pikedycja(false);
        db::areas().select_area(area("naglowek").number());
        keys().key(term::K_F6).action([&] { shown = term::screen_text(); });
        for (int i = 0; i < 4; ++i) keys().action([] {}).key(term::K_ESC);
        try {
            run();
        } catch (const term::ScriptEnded&) {
        }
        return shown;
    }
    std::string number_of(const char* odn) {
        stand_on(odn);
        return platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
    }
};

TEST_F(MarkingLists, TheSuiteXmlExportsListShowsTheNumbers) {
    const std::string shown = marking_list(&exchange::vxml_exp);
    ASSERT_NE(shown.find("Nr dokumentu"), std::string::npos) << shown;
    EXPECT_NE(shown.find(number_of("1")), std::string::npos) << shown;
    EXPECT_NE(shown.find(number_of("3")), std::string::npos) << shown;
}

TEST_F(MarkingLists, TheEdiPlusPlusExportsListShowsTheNumbers) {
    const std::string shown = marking_list(&exchange::doki2edi);
    ASSERT_NE(shown.find("Nr dokumentu"), std::string::npos) << shown;
    EXPECT_NE(shown.find(number_of("1")), std::string::npos) << shown;
    EXPECT_NE(shown.find(number_of("3")), std::string::npos) << shown;
}

}  // namespace
