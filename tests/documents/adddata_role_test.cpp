// The third party's role on the additional-data window: the list shows the role as its entry
// (role + 1) and accepting the window gives the role back unchanged.
#include <unistd.h>

#include <fstream>

#include "documents/adddata_window.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// The fixture makes dir/work the current directory of the process and puts the format's text
// there, named after the plik field: FA1 gives FA1.txt.
class AddInfoRole : public PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        char buf[4096];
        // getcwd gives null when it fails; old_cwd is then empty and TearDown leaves the directory
        // as it is.
        old_cwd = ::getcwd(buf, sizeof buf) ? buf : "";
        work = dir + "/work";
        stdfs::create_directories(work);
        // A failed ASSERT leaves SetUp at once and the test body is then not run, so add_info
        // never starts in a foreign folder.
        ASSERT_EQ(::chdir(work.c_str()), 0);
        open("POZ_FAKT");
        area("poz_fakt").set_order(1);
        add("poz_fakt", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rodz_fa", Value("A")},
                         {"nazwa_fa", Value("Faktura VAT")},
                         {"plik", Value("FA1")}});
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the window reads it.
        std::ofstream(work + "/FA1.txt") << "#60 podmiot trzeci";
        set("_rodzaj_fa", Value("A"));
        set("sp_format", Value(false));
        set("sp_form_2", Value(false));
        set("_DefRows", Value(25));
        set("fx_ilosc", Value(0));
        set("czy_edycja", Value(true));
        set("_dokument", Value("Fa "));
        set("_kontrahent", Value("000001"));
        set("_data_dok", Value(make_date(2024, 3, 15)));
        set("_data_dost", Value(Date{}));
        set("_data_plat", Value(make_date(2024, 3, 29)));
        // The third party is a customer of the register (its check finds it).
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("000002")},
                         {"skrot", Value("FIRMA")}});
        set("_skr_plat", Value(padr("FIRMA", 10)));
        set("_platnik", Value("000002"));
        set("_data_obow", Value(make_date(2024, 3, 15)));
    }
    void TearDown() override {
        // The current directory belongs to the whole process, so it is put back for the tests that
        // follow.
        if (!old_cwd.empty()) (void)::chdir(old_cwd.c_str());
        PostingTest::TearDown();
    }
    std::string old_cwd, work;
};

TEST_F(AddInfoRole, RoleIsShownAsItsEntryAndComesBackUnchanged) {
    // For role 11 the list stands on entry 12, whose text is " 11: Pracownik"; the variable must
    // hold 11 afterwards, not the entry's 12.
    const struct {
        double before;
        const char* shown;
        double after;
    } cases[] = {
        {11, " 11: Pracownik", 11},
        {2, "  2: Odbiorca", 2},
        {-1, "  0: Brak", 0},  // a negative role is role 0
    };
    for (const auto& c : cases) {
        set("_rola_plat", Value(c.before));
        // The capture is queued ahead of the first Ctrl+W, so shot holds the window with this
        // case's role before it is accepted.
        ScreenShot shot;
        keys().action(shot.take()).key(term::K_CTRL_W);  // the data window, accepted
        keys().key(term::K_CTRL_W);                      // the continued page
        documents::add_info();
        EXPECT_NE(shot.text.find(c.shown), std::string::npos) << c.before << "\n" << shot.text;
        EXPECT_EQ(memvar::get("_rola_plat").num(), c.after) << c.before;
        // A key left over would be read by the next case's window and shift its input.
        EXPECT_EQ(keys().pending(), 0u) << c.before;
    }
}

}  // namespace
