// The sales save's test fixture: the stock engine's data folder (goods A and B in warehouse 1
// with their lots), the editor state of a new document as an automatic serial run declares it
// (no screens), the document's lines in the work table, and the save through WRITE_ALL.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/numbering.h"
#include "platform/db/toolkit.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/console.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tests/stock/stock_engine_fixture.h"
#include "tests/support/ledger_check.h"
#include "tests/support/other_station.h"

namespace driver_testing {

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

struct Line {
    const char* material;
    double ilosc;
    double cena_sp = 10;
};

class DriverSave : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The crate SKRZ in warehouse 1, packaging whose card keeps its sale price gross: 5.00 at
    // 23 % ("S"); with its lot of 20 at 63.90.
    void crate_kept_gross();
    // A sale of the crates SKRZ typed (its one line, of packaging) and saved; false when the save
    // failed.
    bool crates_sold(double ilosc, double cena_sp);
    // Sets the posting marks of the document kind (every record of it in DOKUMENT).
    void mark_kind(const char* kind,
                   std::initializer_list<std::pair<const char*, const char*>> marks);
    void stock_data();
    // The kind of the day's non-invoiced sales ("Sn "), which a new sale joins.
    void undocumented_sales_kind();
    // The ledger check (tests/support/ledger_check.h) of the folder after each test: the folder
    // as the test's work found it (its first document begun or opened) against the folder the
    // work left, one reader for the test binary. Records a test puts in by hand meanwhile are
    // not the program's: the work up to them is checked then, and the check starts again at the
    // next document begun or opened (work after the last of them is not checked). A fixture
    // leaves out, in ledger_skip_, a rule its own data cannot hold, saying why.
    void ledger_work();
    void by_hand() override;
    void ledger_check();
    // The stored document of reference odn saved again under another kind, number or party.
    void ledger_resaved(const std::string& odn) { ledger_.resaved(platform::alltrim(odn)); }
    // A test that runs the ledger check itself, on folders of its own choosing.
    void ledger_by_the_test();
    bool ledger_off_ = false;
    zel_test::LedgerWatch ledger_;
    std::vector<std::string> ledger_skip_;
    bool ledger_hand_ = false;
    pid_t ledger_pid_ = 0;

    // The editor state of a new document of the kind in mode (automatic serial run: no
    // screens), its number proposed as the header form proposes it.
    void begin(int mode = 1, const char* kind = "Fa ");
    // The editor state of a run of mode standing on the header at rec, with the private
    // state of the item stage (the additional data already seen). The flags are those the run
    // derives from its mode: an invoice for 1, 3 and the corrections, an edit for 3 and 4. A
    // short document (mode 4) takes its stored header through open_short_edit, not through the
    // invoices' load_stored_header.
    void open_as(int mode, uint32_t rec);
    // The stored short document at rec (the day's statement of non-invoiced sales) opened for
    // editing as the run opens it in mode 4: the header of a new document prepared from it, the
    // short header form confirmed on the statement's date (the date, the margin question and the
    // note that the statement keeps its own price kind), which takes the day's statement over,
    // and its lines loaded into the work table.
    void open_short_edit(uint32_t rec);
    // The work-table line of the goods, current afterwards.
    db::WorkArea& work_line(const char* mat);
    // The line's quantity changed as the item editor changes it: checked against stock (which
    // books the change on the card) and valued again, with the document's totals.
    void change_quantity(const char* mat, double ilosc);
    void propose_number(const char* kind);
    void lines(const std::vector<Line>& ls);
    bool save() { return sales::write_all(Value("nie"), Value(true), Value()); }
    // A new invoice of `ilosc` of the goods whose line is checked against the stock on hand as
    // the item editor checks it: the control on, no negative stock, no minimum warning.
    void begin_checked_line(const char* mat, double ilosc);
    // While `station` stands at its question (`what` it sits at, for the message), this station
    // (started again on the folder) saves an invoice of 1 A; the question is answered after it.
    // The save must not wait for the question, and the other station must end well.
    void saves_one_a_while_asked(zel_test::StationAtQuestion& station,
                                 const char* what = "the question");
    // The branch's kind of a customer's return ("Zo ": sales side, goods given back), made when
    // the folder has none.
    const char* sale_return_kind();
    // The editor state of a return correction of the invoice corrected, as the correction's
    // choice of the invoice leaves it: of the return kind, numbered in it.
    void begin_return(const std::string& corrected);
    // Fields of a stored record changed under its lock.
    void edit(const char* alias, uint32_t rec,
              std::initializer_list<std::pair<const char*, Value>> fields);

    // Live headers of the branch: reference -> {number text, value}.
    std::vector<uint32_t> live(const char* alias);
    double on_hand(const char* mat) { return card_quantity(mat); }
    // The goods of the live lines of the document `odn`, their codes one after another in the
    // order the lines were written.
    std::string goods_of(const std::string& odn);
    bool journal_left();
    // What stood while a window waited for its answer: the screen, whether a journal was left,
    // and whether the headers', lines' and stock tables were free of every whole-table lock.
    struct WindowSeen {
        std::string shown;
        bool journal = true;
        bool free = false;
    };
    // The next key (Enter) answers a window, what stood then noted first in `seen`.
    void answer_window_noting(WindowSeen& seen);

    std::unique_ptr<mv::PrivateScope> state_;
    bool deleted_before_ = false;
};

// The save as an operator runs it, with screens: the editor state of DriverSave::begin in a run
// that is not a serial one, the document's additional data already given (the F10 form), and
// every question of the save answered by keys scripted on the virtual console. A question the
// test did not script ends the script and fails the save's test.
class InteractiveSave : public DriverSave {
  protected:
    void begin_on_screen(int mode = 1, const char* kind = "Fa ");
    // The VAT-register kind of a document kind ("" outside the register).
    void kind_register(const char* kind, const char* rodz_ewid);
    // Saved without a printout and not passed on, every scripted key used.
    bool save_on_screen();
    db::WorkArea& saved_header();
};

}  // namespace driver_testing
