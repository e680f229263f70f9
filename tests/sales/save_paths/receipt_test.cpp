// A receipt saved through WRITE_ALL and the journal, with what the receipt's printout takes from
// its header: the payment form confirmed before the save (the printer's payment-form window) and
// the buyer's NIP, given in the NIP form of the editor or taken from the receipt's customer, kept
// without blanks, hyphens and the like. A NIP the form refuses leaves the receipt without one.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>

#include "fiscal/fiscal.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/nip.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/rules/rules.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;
namespace pdev = platform::devices;

// The screen column (0 at the left) at which text starts on the first row holding marker; -1
// when no row holds both.
int column_on_screen(const std::string& marker, const std::string& text) {
    for (const std::string& row : term::screen_lines()) {
        if (row.find(marker) == std::string::npos) continue;
        const size_t at = row.find(text, row.find(marker));
        if (at == std::string::npos) continue;
        int col = 0;
        for (size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
        return col;
    }
    return -1;
}

class Stest4Receipt : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Pa ")},
                         {"nazwa_dok", Value("Paragon")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")},
                         {"fiskalny", Value("1")}});
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")},
                         {"nip", Value(platform::suite::daj_nip("1234563218"))}});
    }
    void TearDown() override {
        pdev::install_fiscal_driver(nullptr);
        DriverSave::TearDown();
    }
    // The editor state of a receipt of one line sold by an operator.
    void receipt() {
        area("tymczas").table().zap();
        begin(2, "Pa ");
        lines({{"A", 1}});
        mv::assign("nSeryjny", Value(0));
        mv::assign("bylo_f10", Value(true));
        mv::assign("czy_parag", Value(true));
        mv::assign("_czy_vat", Value(false));
        mv::assign("_nip_parag", Value(""));
    }
    // Saved without a printout and not passed on; the saved header afterwards.
    db::WorkArea& saved() {
        EXPECT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_EQ(db::field_text(n, "dokument"), "Pa ");
        return n;
    }
    std::string saved_text(const char* field) {
        return platform::rtrim(db::field_text(saved(), field));
    }
    pdev::VirtualFiscalPrinter& printer(const std::string& family, bool whole) {
        auto p = std::make_unique<pdev::VirtualFiscalPrinter>(family);
        p->whole = whole;
        pdev::VirtualFiscalPrinter& ref = *p;
        pdev::install_fiscal_driver(std::move(p));
        return ref;
    }
};

// The payment form of the receipt's header reaches the saved receipt on every printer the save
// may meet; none of them asks for it while the printer's own driver does not.
TEST_F(Stest4Receipt, ThePaymentFormOfTheHeaderIsTheSavedReceiptsOnEveryPrinter) {
    struct Case {
        const char* family;
        bool whole;
    };
    for (const Case& c :
         {Case{"", false}, Case{"DF301", false}, Case{"FP600", false}, Case{"FP600", true}}) {
        SCOPED_TRACE(std::string(c.family) + (c.whole ? " whole" : ""));
        if (*c.family) {
            printer(c.family, c.whole);
        } else {
            pdev::install_fiscal_driver(nullptr);
        }
        receipt();
        mv::assign("_forma_plat", Value(platform::padr("przelew", 30)));
        EXPECT_EQ(saved_text("forma_plat"), "przelew");
        state_.reset();
    }
}

// The printer's payment-form window shows the proposal in a field of 30 characters; the
// operator accepts it, types another or picks one from the dictionary (F8, the proposal
// preselected there); the form confirmed is the one the saved receipt keeps.
TEST_F(Stest4Receipt, TheFormConfirmedInThePrintersWindowIsTheOneTheReceiptKeeps) {
    printer("FP600", true);
    struct Case {
        std::string proposal;
        const char* typed;  // nullptr: the proposal accepted
        bool picked;        // the next form of the dictionary's list picked with F8
        const char* kept;
    };
    for (const Case& c :
         {Case{"karta", nullptr, false, "karta"}, Case{"karta", "gotowka", false, "gotowka"},
          Case{std::string(40, 'k'), nullptr, false, "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
          Case{"Karta", nullptr, true, "Czek"}}) {
        SCOPED_TRACE(c.proposal + " " + (c.typed ? c.typed : "-"));
        receipt();
        std::string shown;
        int label = -1, field = -1;
        keys().action([&] {
            shown = term::screen_text();
            label = column_on_screen("Forma płatności:", "Forma płatności:");
            field = column_on_screen("Forma płatności:", platform::left(c.proposal, 5));
        });
        if (c.typed) keys().key(term::K_CTRL_Y).type(c.typed);
        if (c.picked) keys().key(term::K_F8).key(term::K_DOWN).key(term::K_ENTER);
        keys().key(term::K_ENTER);
        const std::string form = fiscal::fp6_fplat(c.proposal);
        EXPECT_EQ(form, platform::padr(c.kept, 30));
        EXPECT_EQ(mv::text("_forma_plat"), form);
        // The field one column after its label.
        EXPECT_EQ(label, 17) << shown;
        EXPECT_EQ(field, 17 + 16 + 1) << shown;
        EXPECT_NE(shown.find(platform::padr(platform::left(c.proposal, 30), 30)), std::string::npos)
            << shown;
        EXPECT_EQ(saved_text("forma_plat"), c.kept);
        state_.reset();
    }
}

// The buyer's NIP typed into the editor's NIP form: a customer's number or one the operator
// confirms is kept without its hyphens; a number whose check digit is wrong is refused and the
// receipt keeps none.
TEST_F(Stest4Receipt, TheBuyersNipOfTheFormIsSavedCleanAndAWrongOneIsRefused) {
    struct Case {
        const char* name;
        const char* typed;
        bool known;  // a customer has this number: no question
        bool valid;  // the check digit agrees
        const char* saved;
    };
    for (const Case& c : {Case{"a customer's", "123-456-32-18", true, true, "1234563218"},
                          Case{"confirmed", "526-000-12-46", false, true, "5260001246"},
                          Case{"wrong check digit", "1234563219", false, false, ""}}) {
        SCOPED_TRACE(c.name);
        receipt();
        std::string question, message;
        int field = -1;
        keys().type(c.typed).action([&] { field = column_on_screen("NIP kupującego:", c.typed); });
        keys().key(term::K_ENTER);
        if (!c.known) keys().action([&question] { question = term::screen_text(); }).key('T');
        if (!c.valid)
            keys()
                .action([&message] { message = term::screen_text(); })
                .key(term::K_ENTER)
                .key(term::K_ESC);
        Value nip = mv::value("_nip_parag");
        EXPECT_TRUE(sales::nip_kup(nip));
        mv::assign("_nip_parag", nip);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(
            question.find("Brak w bazie kontrahenta o wprowadzonym NIP!") != std::string::npos,
            !c.known)
            << question;
        EXPECT_EQ(message.find("Niepoprawny numer NIP !") != std::string::npos, !c.valid)
            << message;
        // The field one column after its label.
        EXPECT_EQ(field, 23 + 16 + 1);
        EXPECT_EQ(saved_text("nip_parag"), c.saved);
        state_.reset();
    }
}

// A receipt whose customer was chosen in the editor takes the customer's NIP at the save, in
// place of whatever the form held; a customer not in the register gives none.
TEST_F(Stest4Receipt, AReceiptsChosenCustomerGivesItsNipAtTheSave) {
    struct Case {
        const char* kontrahent;
        const char* saved;
    };
    for (const Case& c : {Case{"     1", "1234563218"}, Case{"   999", ""}}) {
        SCOPED_TRACE(c.kontrahent);
        receipt();
        mv::assign("_kontrahent", Value(c.kontrahent));
        mv::assign("_nip_parag", Value("111-111-11-11"));
        state_->declare("bylo_altf8", Value(true));
        EXPECT_EQ(saved_text("nip_parag"), c.saved);
        state_.reset();
    }
}

// A receipt keeps the code of the fiscal printer it was made on: the device the printer's
// initialisation took.
TEST_F(Stest4Receipt, AReceiptKeepsTheCodeOfItsFiscalPrinter) {
    const std::filesystem::path old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    platform::fs::set_event_log_folder(dir);
    platform::suite::append_to_table(db::table_folder("FISK_URZ"), "FISK_URZ", [](db::WorkArea& w) {
        platform::suite::append(w);
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, Value>>{{"przeds", Value("0001")},
                                                                  {"zaklad", Value("1")},
                                                                  {"kodurz", Value("  7")},
                                                                  {"kodslo", Value("  1  1")},
                                                                  {"opis", Value("Drukarka")},
                                                                  {"port", Value("1")},
                                                                  {"szybkosct", Value("  9600")},
                                                                  {"sysop", Value(1)},
                                                                  {"numer", Value("  1")}})
            platform::suite::put(w, name, value);
    });
    printer("DF301", false);
    EXPECT_TRUE(fiscal::_dfinit(false));
    EXPECT_EQ(fiscal::st_kodurz(), "  7     0");
    receipt();
    EXPECT_EQ(saved_text("kodurzfisk"), "  7     0");
    std::filesystem::current_path(old_cwd);
}

// The receipt recorded after an invoice (its secondary document, made while the save still holds
// the locks; the fiscal printer left out by the test marker): the buyer's NIP given for it is the
// receipt's, without its hyphens.
class Stest4SecondaryReceipt : public Stest4Receipt {
  protected:
    void SetUp() override {
        Stest4Receipt::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Par")},
                         {"nazwa_dok", Value("Paragon")},
                         {"vat", Value("1")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"fiskalny", Value("1")}});
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::ofstream("DEBUG") << "";
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        Stest4Receipt::TearDown();
    }
    std::filesystem::path old_cwd;
};

TEST_F(Stest4SecondaryReceipt, TheReceiptOfAnInvoiceKeepsTheBuyersNipGivenForIt) {
    for (const char* nip : {"123-456-32-18", ""}) {
        SCOPED_TRACE(nip);
        area("tymczas").table().zap();
        begin();
        lines({{"A", 1}});
        mv::assign("wtorny_paragon", Value("Par"));
        mv::assign("_nip_parag", Value(nip));
        // The test-version note, then the receipt's number as proposed.
        keys().key(term::K_ENTER).key(term::K_ENTER);
        ASSERT_TRUE(save());
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        ASSERT_EQ(db::field_text(n, "dokument"), "Par");
        EXPECT_EQ(platform::rtrim(db::field_text(n, "nip_parag")), *nip ? "1234563218" : "");
        state_.reset();
    }
}

}  // namespace

namespace {

// The buyer's NIP of a receipt is stored without blanks, hyphens, full stops, slashes,
// backslashes and underscores, however it was typed.
TEST_F(Stest4Receipt, TheBuyersNipIsStoredWithoutItsSeparators) {
    const struct {
        const char* typed;
        const char* saved;
    } rows[] = {{"PL 123-456-78.90", "PL1234567890"}, {"12/34\\56_78 9.0", "1234567890"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        receipt();
        mv::assign("_nip_parag", Value(row.typed));
        EXPECT_EQ(saved_text("nip_parag"), row.saved);
        state_.reset();
    }
}

}  // namespace
