// Packaging-return receipts: the deposit kind chosen for them, a returned packaging saved through
// the journal back into its lot and printed as a packaging return, a return the printer refuses
// deleted again, and the quantity a line takes off stock given back when the document is
// abandoned.
#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "desk/packaging_return/packaging_return.h"
#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "documents/order_settings.h"
#include "fiscal/receipts/receipts.h"
#include "goods/goods.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/devices/scale.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/lock_dialog.h"
#include "platform/toolkit/tbrowse.h"
#include "stock/journal/journal.h"
#include "tests/fiscal/receipts/receipt_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace fiscal_testing;
using driver_testing::ScreenShot;
namespace pr = fiscal::packaging_return;

namespace {

class Fisc4PackagingReturn : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        deposit_kind("Kp ", "3", "s", "3");
        // The returnable bottle O with its PLU and fiscal name, and a lot of 10 at 0.50.
        card("O", 1, 0, 10,
             {{"grupa", Value("o")},
              {"vat_symbol", Value("E")},
              {"plu", Value(platform::padl("3", 20))},
              {"nazwa_fis", Value("BUTELKA:000")}});
        lot("O", 1, 0.5, 10, 1);
    }
    void deposit_kind(const char* kind, const char* fiskalny, const char* oper_kier,
                      const char* magazyn) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"nazwa_dok", Value("Dokument kaucyjny")},
                         {"oper_kier", Value(oper_kier)},
                         {"magazyn", Value(magazyn)},
                         {"fiskalny", Value(fiskalny)},
                         {"szablon", Value("KP ****")}});
    }
    // The work copy of the kinds the number check looks the deposit kind up in, made as the
    // start-up makes it.
    void kind_register() { ASSERT_TRUE(documents::przep_dok()); }
    // The editor state of a new packaging return with one line of the bottle.
    void new_return(double ilosc) {
        scope_ = std::make_unique<mv::PrivateScope>();
        Value odn("");
        pr::declare_state(*scope_, true);
        mv::assign("_dokument", Value("Kp "));
        mv::assign("_nr_dowodu", Value(1));
        mv::assign("text_dowodu", Value("KP 1"));
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 15)));
        mv::assign("_czy_vat", Value(false));
        area("tymczas").table().zap();
        add("tymczas", {{"material", Value("O")},
                        {"magazyn", Value(1)},
                        {"grupa", Value("o")},
                        {"cena", Value(0.5)},
                        {"ilosc", Value(ilosc)},
                        {"vat_symbol", Value("E")},
                        {"cena_sp", Value(0.5)},
                        {"cena_pobon", Value(0.5)},
                        {"wart_obl", Value(0.5 * ilosc)},
                        {"wartosc_p", Value(0.5 * ilosc)},
                        {"wart_brut", Value(0.5 * ilosc)},
                        {"kw_podatku", Value(0.0)}});
        pr::sum_lines();
    }
    std::vector<uint32_t> kp_headers() {
        std::vector<uint32_t> out;
        for (uint32_t r : live("naglowek"))
            if (text_of("naglowek", r, "dokument") == "Kp ") out.push_back(r);
        return out;
    }
    std::string text_of(const char* alias, uint32_t r, const char* f) {
        return field(alias, r, f).as_str();
    }
    void TearDown() override {
        stock::set_journal_point_hook({});
        scope_.reset();
        ReceiptTest::TearDown();
    }
    std::unique_ptr<mv::PrivateScope> scope_;
};

// Only a kind of the branch with the deposit meaning, sold and booked in stock is a deposit
// kind; of several, the first in kind-symbol order.
TEST_F(Fisc4PackagingReturn, TheDepositKindIsTheFirstSoldAndBookedOne) {
    std::string dok = "xxx";
    ASSERT_TRUE(pr::daj_d_kauc(dok));
    EXPECT_EQ(dok, "Kp ");
    deposit_kind("Ka ", "3", "z", "3");  // bought
    deposit_kind("Kb ", "3", "s", "1");  // another stock effect
    deposit_kind("Kc ", "0", "s", "3");  // no deposit meaning
    ASSERT_TRUE(pr::daj_d_kauc(dok));
    EXPECT_EQ(dok, "Kp ");
    deposit_kind("Kd ", "3", "s", "3");
    ASSERT_TRUE(pr::daj_d_kauc(dok));
    EXPECT_EQ(dok, "Kd ");
}

// A returned bottle (a negative quantity) goes back into its lot at its net price through the
// journal, and the printer records the document as a packaging return of one line.
TEST_F(Fisc4PackagingReturn, AReturnedPackagingGoesBackIntoStockAndIsPrintedAsAReturn) {
    pdev::VirtualFiscalPrinter& p = printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    const double before = on_hand("O");
    new_return(-3);
    ASSERT_TRUE(pr::write_all());
    EXPECT_TRUE(mv::log("byl_zapis"));
    const std::string odn = mv::text("_odnosnik");
    ASSERT_EQ(kp_headers().size(), 1u);
    db::WorkArea* h = header(odn);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(db::field_text(*h, "nr_dowodu").substr(0, 4), "KP 1");
    EXPECT_TRUE(db::field_value(*h, "od_brutta").as_log());
    EXPECT_NEAR(db::field_num(*h, "wartosc"), -1.5, 1e-9);
    EXPECT_EQ(db::field_text(*h, "kodurzfisk").size(), 9u);
    EXPECT_NEAR(on_hand("O"), before + 3, 1e-9);
    EXPECT_EQ(lot_quantities("O"), std::vector<double>{13});  // back into the lot at 0.50
    std::vector<double> items;
    for (uint32_t r : live("pozycje"))
        if (text_of("pozycje", r, "odnosnik") == odn) {
            items.push_back(field("pozycje", r, "ilosc").as_num());
            EXPECT_NEAR(field("pozycje", r, "il_analit").as_num(), -3, 1e-9);
            EXPECT_NEAR(field("pozycje", r, "cena").as_num(), 0.5, 1e-9);
        }
    EXPECT_EQ(items, std::vector<double>{-3});

    ASSERT_TRUE(fiscal::_druk_parag_full(odn, true));
    const auto begins = journal("PARAGON-POCZATEK");
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_EQ(begins[0].fields.count("zwrot_opakowan"), 1u);
    const auto lines = journal("LINIA");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].fields.at("ilosc"), "-3000");
    ASSERT_EQ(journal("PARAGON").size(), 1u);
    EXPECT_EQ(journal("PARAGON")[0].fields.at("suma"), "-1.50");
    (void)p;
}

// The return's header keeps the fiscal shift of the branch's printer: the station's printer,
// 1 when its setting names none ("  1"), no shift closed yet (shift 0, right-aligned in six):
// "  1     0", not the blank field of a header without it.
TEST_F(Fisc4PackagingReturn, AReturnKeepsTheShiftCodeOfItsPrinter) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    new_return(-3);
    ASSERT_TRUE(pr::write_all());
    db::WorkArea* h = header(mv::text("_odnosnik"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(db::field_text(*h, "kodurzfisk"), "  1     0");
}

// A goods card another station holds for a moment: the return's lock step waits it out with
// the lock question, and the return is saved whole once the station lets the card go.
TEST_F(Fisc4PackagingReturn, AReturnWaitsOutACardAnotherStationHoldsForAMoment) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    const double before = on_hand("O");
    new_return(-3);
    zel_test::StationHoldingRecord other(area("stan_mag").table().path(), 1);
    ASSERT_TRUE(other.held());
    std::string asked;
    zel_test::let_go_when_asked(keys(), other, asked);
    ASSERT_TRUE(pr::write_all());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("Rekord nr 1 bazy \"STAN_MAG\""), std::string::npos) << asked;
    EXPECT_EQ(kp_headers().size(), 1u);
    EXPECT_NEAR(on_hand("O"), before + 3, 1e-9);
}

// Another station holds the stock register whole: the return's lock question about it is asked
// with NAGLOWEK and POZYCJE, taken before it, given back, and "Tak" once the station lets go
// takes the set again: the return is saved whole, the 3 bottles back on stock.
TEST_F(Fisc4PackagingReturn, TheReturnsLockQuestionIsAskedWithTheTablesBeforeGivenBack) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    const double before = on_hand("O");
    new_return(-3);
    zel_test::StationHoldingTable other(area("stan_mag").table().path());
    ASSERT_TRUE(other.locked());
    std::string asked;
    std::vector<std::string> locked_meanwhile;
    zel_test::let_go_when_asked(keys(), other, asked, &locked_meanwhile, {"naglowek", "pozycje"});
    ASSERT_TRUE(pr::write_all());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Baza \"STAN_MAG\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_TRUE(locked_meanwhile.empty()) << ::testing::PrintToString(locked_meanwhile);
    EXPECT_EQ(kp_headers().size(), 1u);
    EXPECT_NEAR(on_hand("O"), before + 3, 1e-9);
}

// Another station holding the document headers whole: the return's save is refused with the
// table named, nothing is written and the bottles stay off stock as before.
TEST_F(Fisc4PackagingReturn, AReturnWhoseHeadersAnotherStationHoldsIsNotSaved) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    const double before = on_hand("O");
    new_return(-3);
    const std::string path = area("naglowek").table().path();
    zel_test::StationHolding other([path] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_file();
    });
    ASSERT_TRUE(other.held());
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ESC);
    EXPECT_FALSE(pr::write_all());
    EXPECT_EQ(keys().pending(), 0u);
    other.release();
    EXPECT_NE(said.find("Dokument nie został zapisany: baza \"NAGLOWEK\""), std::string::npos)
        << said;
    EXPECT_TRUE(kp_headers().empty());
    EXPECT_NEAR(on_hand("O"), before, 1e-9);
}

// A return whose proposed number (1) a return saved before it took is asked the number with the
// headers free and no journal: the window proposes 2, Enter takes it, and the return is saved as
// 2 with its 2 bottles back on stock.
TEST_F(Fisc4PackagingReturn, ANumberFoundTakenIsAskedWithNothingHeld) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    const double before = on_hand("O");
    new_return(-1);
    ASSERT_TRUE(pr::write_all());
    new_return(-2);
    int made = 0, made_then = -1;
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "created") ++made;
    });
    keys().action([&] { made_then = made; });
    WindowSeen window;
    answer_window_noting(window);
    ASSERT_TRUE(pr::write_all());
    stock::set_journal_point_hook({});
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.shown.find("Wprowadź nowy numer dokumentu"), std::string::npos)
        << window.shown;
    EXPECT_TRUE(window.free) << "the window waited with the headers locked";
    EXPECT_FALSE(window.journal) << "the window waited with the journal made";
    EXPECT_EQ(made_then, 0) << "a journal was made and deleted for the number found taken";
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(journal_left());
    std::vector<std::string> numbers;
    for (uint32_t r : kp_headers()) numbers.push_back(text_of("naglowek", r, "numer"));
    EXPECT_EQ(numbers, (std::vector<std::string>{platform::str(1, 6), platform::str(2, 6)}));
    EXPECT_EQ(mv::num("_nr_dowodu"), 2);
    EXPECT_NEAR(on_hand("O"), before + 3, 1e-9);
}

// The printer refuses the return's line: the document is deleted again, its stock as before
// and the kind's number back.
TEST_F(Fisc4PackagingReturn, AReturnThePrinterRefusesIsDeletedAgain) {
    printer({{"bledy.odrzuc_linie", "1"}});
    ASSERT_TRUE(fiscal::_dfinit(false));
    const double before = on_hand("O");
    new_return(-2);
    ASSERT_TRUE(pr::write_all());
    const std::string odn = mv::text("_odnosnik");
    EXPECT_NEAR(on_hand("O"), before + 2, 1e-9);
    keys().key(platform::term::K_ENTER);  // the printer's message
    EXPECT_FALSE(fiscal::_druk_parag_full(odn, true));
    EXPECT_TRUE(fiscal::del_parag(odn, true));
    EXPECT_TRUE(kp_headers().empty());
    EXPECT_NEAR(on_hand("O"), before, 1e-9);
    for (uint32_t r : live("pozycje")) EXPECT_NE(text_of("pozycje", r, "odnosnik"), odn);
    EXPECT_EQ(journal("ANULOWANY").size(), 1u);
}

// A return whose save's replay fails at its first write to the headers' table (the journal left
// complete, the error going out of the issue): it was never printed, so the station's next issue
// settles it before its own. Once the journal is finished no Kp stands, the bottles are as
// before (10 in the lot at 0.50) and the printer recorded nothing.
TEST_F(Fisc4PackagingReturn, AReturnWhoseReplayFailedIsNotLeftToStandUnprinted) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    ASSERT_TRUE(fiscal::note_issue());
    new_return(-3);
    stock::set_journal_point_hook([](std::string_view point) {
        if (point == "stage 30")
            platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailWrite, 1,
                                            "/NAGLOWEK"});
    });
    EXPECT_THROW(pr::write_all(), db::FileError);
    stock::set_journal_point_hook({});
    platform::fileio::clear_fault();
    ASSERT_TRUE(journal_left());
    scope_.reset();
    for (int i = 0; i < 6; ++i) keys().key(platform::term::K_ENTER);  // the settling's notes
    EXPECT_TRUE(fiscal::note_issue());
    ASSERT_TRUE(stock::finish_left_journal());
    fiscal::printing_done();
    EXPECT_FALSE(journal_left());
    EXPECT_TRUE(kp_headers().empty());
    EXPECT_NEAR(on_hand("O"), 10, 1e-9);
    EXPECT_EQ(lot_quantities("O"), std::vector<double>{10});
    EXPECT_TRUE(journal("PARAGON").empty());
}

// A bottle sold on the document takes its quantity off stock at once; abandoning the document
// gives it back.
TEST_F(Fisc4PackagingReturn, WhatALineTookOffStockComesBackWhenTheDocumentIsAbandoned) {
    new_return(2);
    auto taken = [&] {
        double z = 0;
        for (const auto& r : records("11", "O", 1))
            z += field("stan_mag", r.recno, "zdjety").as_num();
        return z;
    };
    const double before = taken();
    db::areas().select_area(area("tymczas").number());
    area("tymczas").go_top();
    ASSERT_TRUE(pr::s_ok_ilosc(0));
    EXPECT_NEAR(taken(), before + 2, 1e-9);
    ASSERT_TRUE(pr::anulowanko(false));
    EXPECT_NEAR(taken(), before, 1e-9);
}

// With stock control, a bottle taken off in full elsewhere leaves no maximum to enter: the
// message tells what the maximum would make of the quantity, and the line is refused.
TEST_F(Fisc4PackagingReturn, AMaximumOfNothingIsRefusedWithWhatItWouldMake) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    const uint32_t c = records("11", "O", 1).front().recno;
    change(c, {{"zdjety", Value(field("stan_mag", c, "ilosc").as_num())}});
    new_return(2);
    db::areas().select_area(area("tymczas").number());
    area("tymczas").go_top();
    std::string shown;
    keys()
        .key('T')
        .action([&] { shown = platform::term::screen_text(); })
        .key(platform::term::K_ENTER);
    EXPECT_FALSE(pr::s_ok_ilosc(0));
    EXPECT_EQ(keys().pending(), 0u);
    const size_t first = shown.find("Wprowadzenie wartości maksymalnej spowoduje,");
    ASSERT_NE(first, std::string::npos) << shown;
    EXPECT_NE(shown.find("że pole ILOŚĆ będzie równe zero !", first), std::string::npos) << shown;
    EXPECT_NEAR(field("stan_mag", c, "zdjety").as_num(), field("stan_mag", c, "ilosc").as_num(),
                1e-9);
}

// The header of a receipt started from the receipt issue: after the number the markup hint and
// the individual-discount hint are asked on their own (a letter answers at once, PgUp goes back
// to the kind and date, Esc offers the cancellation) and the document discount follows; each
// script is used up exactly and the answers are what the line editor starts with.
TEST_F(Fisc4PackagingReturn, TheHeaderAsksTheMarkupAndTheDiscountHint) {
    using namespace platform::term;
    const int enter = K_ENTER, esc = K_ESC, pgup = K_PGUP;
    constexpr int kLines = -1;  // the line editor opened: the hints are read here
    struct Case {
        const char* name;
        std::vector<int> script;
        bool narzut = false, jest = false;
    };
    // Kind, date and number accepted with Enter (after PgUp or a kept document the three are
    // read again); then the two hints; the first line's goods field left with Esc, the browse
    // and the end menu's default close the document.
    const Case cases[] = {
        {"both answered, percent and amount accepted",
         {enter, enter, enter, 'T', 'T', enter, enter, kLines, esc, esc, enter},
         true,
         true},
        {"markup only", {enter, enter, enter, 'T', 'N', kLines, esc, esc, enter}, true, false},
        {"both left as they were", {enter, enter, enter, enter, enter, kLines, esc, esc, enter}},
        {"PgUp back to the kind",
         {enter, enter, enter, pgup, enter, enter, enter, 'T', enter, kLines, esc, esc, enter},
         true,
         false},
        {"Esc, the document kept",
         {enter, enter, enter, 'T', esc, 'N', enter, enter, enter, enter, enter, kLines, esc, esc,
          enter},
         true,
         false},
        {"Esc abandons", {enter, enter, enter, esc, 'T'}},
    };
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false, narzut = false, jest = false;
        for (int k : c.script) {
            if (k != kLines) {
                keys().key(k);
                continue;
            }
            keys().action([&] {
                seen = true;
                narzut = mv::log("_czy_narzut");
                jest = mv::log("_czy_jest");
            });
        }
        Value odn("");
        try {
            EXPECT_FALSE(fiscal::fiskopak(odn));
        } catch (const std::exception& e) {
            ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending()
                          << " keys left";
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(kp_headers().empty());
        const bool opened = std::find(c.script.begin(), c.script.end(), kLines) != c.script.end();
        EXPECT_EQ(seen, opened);
        if (opened) {
            EXPECT_EQ(narzut, c.narzut);
            EXPECT_EQ(jest, c.jest);
        }
    }
}

// The keys of the line browse beyond entry and deletion, driven through the receipt: Ctrl+P
// orders the lines by goods code, Ctrl+F3 finds a line by the chosen column's text, F8 on the
// price column takes one of the card's sale prices into the line, and a digit typed there
// starts the price's edit.
TEST_F(Fisc4PackagingReturn, TheLineBrowseOrdersFindsAndRepricesItsLines) {
    using namespace platform::term;
    card("K", 1, 0, 10,
         {{"grupa", Value("o")},
          {"vat_symbol", Value("E")},
          {"plu", Value(platform::padl("4", 20))},
          {"nazwa_fis", Value("SKRZYNKA:000")}});
    lot("K", 1, 0.7, 10, 1);
    for (uint32_t r : live("stan_mag"))
        if (platform::alltrim(text_of("stan_mag", r, "material")) == "O" &&
            text_of("stan_mag", r, "filt") == "11")
            change(r, {{"cena1", Value(0.8)}, {"cena2", Value(0.6)}});
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    // The receipt opens its own work table: looked up when each action runs.
    auto codes = [this] {
        db::WorkArea& t = area("tymczas");
        std::vector<std::string> out;
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1))
            out.push_back(platform::alltrim(db::field_text(t, "material")));
        return out;
    };
    std::vector<std::string> entered, ordered;
    std::string found;
    double price = -1;
    // Header, then the bottle O and the crate K entered in that order, each code in the goods
    // cell and each quantity in its own cell; then back to the goods column.
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER);
    keys().key(K_INS).type("K").key(K_ENTER).key(K_ENTER).type("-2").key(K_ENTER);
    keys().keys({K_HOME, K_RIGHT});
    std::string shown;
    keys().action([&] {
        entered = codes();
        shown = screen_text();
    });
    keys().key(K_CTRL_P).key('T').action([&] { ordered = codes(); });
    // Ctrl+F3: the goods column, the text, Enter.
    keys().key(K_CTRL_F3).key(K_DOWN).key(K_ENTER).type("O").key(K_ENTER);
    keys().action([&] { found = platform::alltrim(db::field_text(area("tymczas"), "material")); });
    // F8 away from the price column does nothing; four columns right of the goods it offers
    // the card's prices, of which Enter takes the first.
    keys().keys({K_F8, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_F8, K_ENTER});
    keys().action([&] { price = db::field_num(area("tymczas"), "cena_sp"); });
    // A digit on the price column starts editing the price with it.
    double typed = -1;
    keys().type("1").key(K_ENTER);
    keys().action([&] { typed = db::field_num(area("tymczas"), "cena_sp"); });
    // Esc, the end menu's last choice: the document abandoned.
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(entered, (std::vector<std::string>{"O", "K"}));
    // The crate added with Ins is shown on the row under the bottle, which stays in view.
    const auto row_of = [&](const char* text) {
        int row = 0;
        std::string line;
        for (std::istringstream in(shown); std::getline(in, line); ++row)
            if (line.find(text) != std::string::npos) return row;
        return -1;
    };
    ASSERT_GE(row_of("-3.000"), 0) << shown;
    EXPECT_EQ(row_of("-2.000"), row_of("-3.000") + 1) << shown;
    EXPECT_EQ(ordered, (std::vector<std::string>{"K", "O"}));
    EXPECT_EQ(found, "O");
    EXPECT_NEAR(price, 0.8, 1e-9);
    EXPECT_NEAR(typed, 1.0, 1e-9);
    EXPECT_TRUE(kp_headers().empty());
}

// The line's sale price: a negative one is refused by the line price check (a returned bottle
// at -9.00 would make a sale of the payout), and an operator without the price right "0412"
// does not reach the price at all: the card's price stands.
TEST_F(Fisc4PackagingReturn, TheLinePriceIsCheckedAndNeedsThePriceRight) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    struct Case {
        const char* what;
        int level;  // 0: the administrator of the fixture
        double want;
    };
    for (uint32_t r : live("stan_mag"))
        if (platform::alltrim(text_of("stan_mag", r, "material")) == "O" &&
            text_of("stan_mag", r, "filt") == "11")
            change(r, {{"cena1", Value(0.8)}});
    for (const Case& c : {Case{"negative refused", 0, 1.0}, Case{"no right", 1, 0.8}}) {
        SCOPED_TRACE(c.what);
        if (c.level) {
            platform::suite::Operator op;
            op.numer = 2;
            op.uprawn = c.level;
            platform::suite::set_operator(op, {{"f", "052", ""}});
        }
        double price = -1;
        ScreenShot refused;
        keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
        keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER);
        if (!c.level) {
            // from the discount, where entry went on, back to the price
            keys().keys({K_LEFT, K_LEFT, K_ENTER});
            keys().key(K_CTRL_Y).type("-9").key(K_ENTER).action(refused.take()).key(K_ENTER);
            keys().key(K_CTRL_Y).type("1").key(K_ENTER);
        } else {
            // a digit typed on the price column: the right is asked and refused
            keys().keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT}).type("9");
            keys().action(refused.take()).key(K_ENTER);
        }
        keys().action([&] { price = db::field_num(area("tymczas"), "cena_sp"); });
        keys().keys({K_ESC, K_END, K_ENTER});
        Value odn("");
        try {
            EXPECT_FALSE(fiscal::fiskopak(odn));
        } catch (const std::exception& e) {
            ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending()
                          << " keys left";
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NEAR(price, c.want, 1e-9);
        EXPECT_NE(refused.text.find(c.level ? "Brak uprawnień do operacji:"
                                            : "CENA nie może być ujemna !"),
                  std::string::npos)
            << refused.text;
        EXPECT_TRUE(kp_headers().empty());
    }
}

// The line's discount (of a bottle sold) is edited in its own column of the browse: the price
// after discount and the value follow it, and the price after discount of a line with a discount
// percent is then refused. Without the discount right "052" the discount cell is refused and stays
// 0.
TEST_F(Fisc4PackagingReturn, TheLinesDiscountIsEditedInItsColumn) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    set("sp_bon", Value(false));
    for (uint32_t r : live("stan_mag"))
        if (platform::alltrim(text_of("stan_mag", r, "material")) == "O" &&
            text_of("stan_mag", r, "filt") == "11")
            change(r, {{"cena1", Value(0.8)}});
    struct Case {
        const char* what;
        int level;  // 0: the administrator of the fixture
        double bon_proc, cena_pobon, wartosc_p;
        const char* refusal;
    };
    for (const Case& c :
         {Case{"discount taken", 0, 10, 0.72, 1.44, "Wprowadzono już bonifikatę procentową."},
          Case{"no discount right", 1, 0, 0.8, 1.6, "Brak uprawnień do operacji:"}}) {
        SCOPED_TRACE(c.what);
        if (c.level) {
            platform::suite::Operator op;
            op.numer = 2;
            op.uprawn = c.level;
            platform::suite::set_operator(op, {{"f", "0412", ""}});
        }
        std::string browse;
        ScreenShot refused;
        double bon = -1, pobon = -1, wartosc = 1;
        keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
        keys().type("O").key(K_ENTER).type("2").key(K_ENTER);
        keys().action([&] { browse = screen_text(); });
        keys().keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT});
        if (c.level) {
            keys().key(K_ENTER).action(refused.take()).key(K_ENTER);
        } else {
            // the discount typed (the line is then done: the cursor goes to its start), then the
            // price after discount refused beside it
            keys().type("10").key(K_ENTER);
            keys().keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT,
                         K_RIGHT, K_ENTER});
            keys().action(refused.take()).key(K_ENTER);
        }
        keys().action([&] {
            bon = db::field_num(area("tymczas"), "bon_proc");
            pobon = db::field_num(area("tymczas"), "cena_pobon");
            wartosc = db::field_num(area("tymczas"), "wartosc_p");
        });
        keys().keys({K_ESC, K_END, K_ENTER});
        Value odn("");
        try {
            EXPECT_FALSE(fiscal::fiskopak(odn));
        } catch (const std::exception& e) {
            ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending()
                          << " keys left";
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(browse.find("│ Jm "), std::string::npos) << browse;
        EXPECT_NE(refused.text.find("% bon."), std::string::npos) << refused.text;
        EXPECT_NEAR(bon, c.bon_proc, 1e-9);
        EXPECT_NEAR(pobon, c.cena_pobon, 1e-9);
        EXPECT_NEAR(wartosc, c.wartosc_p, 1e-9);
        EXPECT_NE(refused.text.find(c.refusal), std::string::npos) << refused.text;
        EXPECT_TRUE(kp_headers().empty());
    }
}

// With a VAT register the browse shows the net value and the rate; the rate is edited in its own
// cell by its description and the line's tax follows it.
TEST_F(Fisc4PackagingReturn, TheLinesRateIsEditedInItsColumn) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(true));
    set("sp_prosto", Value(false));
    for (uint32_t r : live("stan_mag"))
        if (platform::alltrim(text_of("stan_mag", r, "material")) == "O" &&
            text_of("stan_mag", r, "filt") == "11")
            change(r, {{"cena1", Value(1.23)}});
    std::string shown;
    std::string vat = "?";
    double tax = -1, before = -1;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("O").key(K_ENTER).type("2").key(K_ENTER);
    keys().action([&] { before = db::field_num(area("tymczas"), "kw_podatku"); });
    keys().keys({K_HOME, K_RIGHT});
    for (int i = 0; i < 9; ++i) keys().key(K_RIGHT);
    keys().action([&] { shown = screen_text(); });
    keys().key(K_ENTER).key(K_CTRL_Y).type(
        platform::alltrim(platform::suite::getopsptu(Value("S"))));
    keys().key(K_ENTER).action([&] {
        vat = db::field_text(area("tymczas"), "vat_symbol");
        tax = db::field_num(area("tymczas"), "kw_podatku");
    });
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(before, 0, 1e-9);  // the bottle's own rate, 0 %
    EXPECT_EQ(vat, "S");
    EXPECT_NEAR(tax, 0.46, 1e-9);  // 2 x 1.23 gross at 23 %
    for (const char* heading : {"Wart.NETTO", "│ VAT"})
        EXPECT_NE(shown.find(heading), std::string::npos) << heading << shown;
    EXPECT_TRUE(kp_headers().empty());
}

// The header's number is read in the fields of the kind's template, its fixed pieces shown
// between them, and the printed number is the template's.
TEST_F(Fisc4PackagingReturn, TheNumberIsReadInTheKindsTemplate) {
    using namespace platform::term;
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        for (uint32_t r : live("dokument")) {
            d.go_to(r);
            if (db::field_text(d, "dokument") != "Kp ") continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "szablon", Value("KP ****/!!!!"));
            d.table().flush_record();
            db::_db_unlock(0);
        }
    }
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    std::string number_form, text;
    keys().keys({K_ENTER, K_ENTER}).action([&] { number_form = screen_text(); });
    keys().keys({K_ENTER, K_ENTER, K_ENTER});
    keys().action([&] { text = platform::alltrim(mv::text("text_dowodu")); });
    keys().key(K_ESC).keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    const std::string year = platform::dtos(platform::today()).substr(0, 4);
    EXPECT_NE(number_form.find("Nr: KP      1/" + year), std::string::npos) << number_form;
    EXPECT_EQ(text, "KP 1/" + year);
}

// The header edited again from the item browse (F6): a change of the kind is asked about, and a
// no keeps the kind the document has.
TEST_F(Fisc4PackagingReturn, AKindChangedFromTheBrowseIsConfirmedFirst) {
    using namespace platform::term;
    deposit_kind("Kd ", "3", "s", "3");  // the first deposit kind: the document's
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    std::string asked, kind;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER);
    keys().key(K_F6).key(K_CTRL_Y).type("Kp ").key(K_ENTER);
    keys().action([&] { asked = screen_text(); }).key('N');
    keys().action([&] { kind = mv::text("_dokument"); });
    keys().keys({K_ENTER, K_ENTER});
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy na pewno chcesz zmienić rodzaj dokumentu ?"), std::string::npos)
        << asked;
    EXPECT_EQ(kind, "Kd ");
    EXPECT_TRUE(kp_headers().empty());
}

// A returned packaging goes back into the lot of the line's price after discount made net: a
// gross price loses the VAT share of its rate (exact or rounded to two places as the rates are
// set), a net price or an enterprise without a VAT register keeps the price as it is.
TEST_F(Fisc4PackagingReturn, AReturnedLotTakesTheLinesNetPriceAfterDiscount) {
    struct Case {
        const char* name;
        bool p_vat, net, exact;
        double lot_price;
    };
    // 1000.00 gross at 23%: the share 23 / 123 = 18.699187% gives 186.99, 813.01; rounded to
    // 18.70% it gives 187.00, 813.00.
    const Case cases[] = {
        {"gross, exact share", true, false, true, 813.01},
        {"gross, share rounded", true, false, false, 813.00},
        {"no VAT register", false, false, true, 1000.00},
        {"net prices", true, true, true, 1000.00},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("p_vat", Value(c.p_vat));
        set("sp_stawki", Value(c.exact));
        set("sp_ceny", Value(false));
        new_return(-1);
        ++number;  // each case a document of its own number
        mv::assign("_nr_dowodu", Value(number));
        std::string text = "KP ";
        text.append(std::to_string(number));
        mv::assign("text_dowodu", Value(text));
        mv::assign("_czy_vat", Value(c.net));
        db::WorkArea& t = area("tymczas");
        t.go_top();
        for (const auto& [f, v] : {std::pair<const char*, double>{"cena_sp", 1000.0},
                                   {"cena_pobon", 1000.0},
                                   {"wart_obl", -1000.0},
                                   {"wartosc_p", -1000.0},
                                   {"wart_brut", -1000.0}})
            db::put_field(t, f, Value(v));
        db::put_field(t, "vat_symbol", Value("S"));
        pr::sum_lines();
        ASSERT_TRUE(pr::write_all());
        ASSERT_TRUE(mv::log("byl_zapis"));
        const std::string odn = mv::text("_odnosnik");
        int items = 0;
        for (uint32_t r : live("pozycje"))
            if (text_of("pozycje", r, "odnosnik") == odn) {
                ++items;
                EXPECT_NEAR(field("pozycje", r, "cena").as_num(), c.lot_price, 1e-9);
                EXPECT_NEAR(field("pozycje", r, "il_analit").as_num(), -1, 1e-9);
            }
        EXPECT_EQ(items, 1);
        double at_price = 0;
        for (const auto& r : records("0 ", "O", 1))
            if (std::abs(r.cena - c.lot_price) < 0.001) at_price += r.ilosc;
        EXPECT_NEAR(at_price, 1, 1e-9);  // a lot of its own at that price
        // The lot goes again for the next case.
        for (const auto& r : records("0 ", "O", 1))
            if (std::abs(r.cena - c.lot_price) < 0.001) change(r.recno, {{"ilosc", Value(0.0)}});
    }
}

// The whole-document check before the save: a line without a quantity (a blank line left by a
// scan included) or without a price is refused by its ordinal number, the browse put on the
// column to mend and the work table left on that line; negative quantities pass.
TEST_F(Fisc4PackagingReturn, TheDocumentCheckPointsAtTheLineToMend) {
    using namespace platform::term;
    set("p_vat", Value(false));
    set("sp_paliwa", Value(false));
    struct Case {
        const char* name;
        const char* material;
        double ilosc, cena_sp;
        const char* message;
        int column;
    };
    const Case cases[] = {
        {"a blank line", "", 0, 0, "W pozycji nr 2 pole ILOŚĆ jest puste !", 5},
        {"no quantity", "O", 0, 0.5, "W pozycji nr 2 pole ILOŚĆ jest puste !", 5},
        {"no price", "O", -2, 0, "Nie wypełniono pola CENA w pozycji nr 2 !", 6},
        {"a returned line", "O", -2, 0.5, nullptr, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_return(-3);
        db::WorkArea& t = area("tymczas");
        const uint32_t second = add("tymczas", {{"material", Value(c.material)},
                                                {"magazyn", Value(1)},
                                                {"ilosc", Value(c.ilosc)},
                                                {"cena_sp", Value(c.cena_sp)}});
        db::areas().select_area(t.number());
        t.go_top();
        const uint32_t first = t.recno();
        platform::tk::TBrowsePtr b = platform::tk::tbrowsedb(8, 2, 16, 77);
        for (int i = 0; i < 10; ++i)
            b->add_column(std::make_shared<platform::tk::TBColumn>("k", Value()));
        b->set_col_pos(2);
        std::string shown;
        if (c.message) keys().action([&] { shown = screen_text(); }).key(K_ENTER);
        EXPECT_EQ(pr::spr_pole(b.get()), c.message == nullptr);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.message) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
            EXPECT_EQ(t.recno(), second);
        } else {
            EXPECT_EQ(t.recno(), first);
        }
        EXPECT_EQ(b->col_pos(), c.column);
    }
}

// A returned bottle is checked against the stock like any quantity under stock control: a stock
// below the minimum is still warned of. A return takes nothing off stock (it is booked when the
// document is saved), so the shortfall is the minimum less what is on hand.
TEST_F(Fisc4PackagingReturn, AReturnBelowTheMinimumIsWarnedOf) {
    using namespace platform::term;
    set("sp_kontrol", Value(true));
    set("sp_minim", Value(true));
    const uint32_t c = records("11", "O", 1).front().recno;
    change(c, {{"minimum", Value(20.0)}});
    new_return(-2);
    db::areas().select_area(area("tymczas").number());
    area("tymczas").go_top();
    std::string shown;
    keys().action([&] { shown = screen_text(); }).key(K_ENTER);
    EXPECT_TRUE(pr::s_ok_ilosc(0));
    EXPECT_EQ(keys().pending(), 0u);
    // 10 on hand, nothing taken off by the return: 10 under the minimum of 20.
    EXPECT_NE(shown.find("Przekroczono ilość minimalną o 10"), std::string::npos) << shown;
    EXPECT_NEAR(field("stan_mag", c, "zdjety").as_num(), 0, 1e-9);
}

}  // namespace

namespace {

// A line without goods among the lines is passed over by the save: the lines after it are
// written, numbered on from the written lines only, and their stock comes back.
TEST_F(Fisc4PackagingReturn, ALineWithoutGoodsIsPassedOverAndTheLinesAfterItAreWritten) {
    const double before = on_hand("O");
    new_return(-1);
    add("tymczas", {{"magazyn", Value(1)}});
    add("tymczas", {{"material", Value("O")},
                    {"magazyn", Value(1)},
                    {"grupa", Value("o")},
                    {"cena", Value(0.5)},
                    {"ilosc", Value(-2.0)},
                    {"vat_symbol", Value("E")},
                    {"cena_sp", Value(0.5)},
                    {"cena_pobon", Value(0.5)},
                    {"wart_obl", Value(-1.0)},
                    {"wartosc_p", Value(-1.0)},
                    {"wart_brut", Value(-1.0)},
                    {"kw_podatku", Value(0.0)}});
    pr::sum_lines();
    ASSERT_TRUE(pr::write_all());
    ASSERT_TRUE(mv::log("byl_zapis"));
    const std::string odn = mv::text("_odnosnik");
    std::vector<std::pair<std::string, double>> items;
    for (uint32_t r : live("pozycje"))
        if (text_of("pozycje", r, "odnosnik") == odn)
            items.emplace_back(text_of("pozycje", r, "nr_poz"),
                               field("pozycje", r, "ilosc").as_num());
    std::sort(items.begin(), items.end());
    const std::vector<std::pair<std::string, double>> expected = {{"    1", -1.0},
                                                                  {"    2", -2.0}};
    EXPECT_EQ(items, expected);
    EXPECT_NEAR(on_hand("O"), before + 3, 1e-9);
    db::WorkArea* h = header(odn);
    ASSERT_NE(h, nullptr);
    EXPECT_NEAR(db::field_num(*h, "wartosc"), -1.5, 1e-9);
}

}  // namespace

namespace {

// A weight above the stock with the maximum taken: the line holds the maximum that was taken
// off stock, and is valued at it.
// A line's question or warning waits for the operator with its goods card given back: another
// station can take the card's semaphore meanwhile, and the line, answered, takes off the card
// held again what the answer gives (10 bottles on hand).
TEST_F(Fisc4PackagingReturn, ALinesQuestionWaitsWithNoCardHeld) {
    struct Case {
        const char* name;
        double ilosc;
        double reserved, minimum;  // on the card
        const char* shown;
        int key;
        double taken;  // what the line takes off the card after the answer
    } const cases[] = {
        {"reservation eaten into, kept", 2, 9, 0, "Chcesz zmienić rezerwację zamówień dla towaru ?",
         'N', 2},
        {"below the minimum", 2, 0, 20, "Przekroczono ilość minimalną o 12",
         platform::term::K_ENTER, 2},
        {"beyond the stock, the maximum taken", 12, 0, 0, "Czy wpisać maksymalną wartość ?", 'T',
         10},
    };
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    platform::suite::Operator op;
    op.numer = 7;
    op.uprawn = 5;  // entitled to change the reservations: asked
    platform::suite::set_operator(op, {});
    orders::ini_tab_par();
    Value settings = orders::tab_par_zam();
    settings.arr()[3] = Value(3.0, 1, 0);  // warn of an eaten reservation
    orders::set_tab_par_zam(settings);
    const uint32_t c = records("11", "O", 1).front().recno;
    const std::string path = area("stan_mag").table().path();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set("sp_minim", Value(k.minimum > 0));
        change(c, {{"zdjety", Value(0.0)},
                   {"rezerwacja", Value(k.reserved)},
                   {"blokada", Value(k.reserved > 0)},
                   {"minimum", Value(k.minimum)}});
        new_return(k.ilosc);
        db::areas().select_area(area("tymczas").number());
        area("tymczas").go_top();
        std::string shown;
        bool free_then = false;
        keys()
            .action([&] {
                shown = platform::term::screen_text();
                const zel_test::StationHoldingRecord other(path, c);
                free_then = other.held();
            })
            .key(k.key);
        EXPECT_TRUE(pr::s_ok_ilosc(0));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shown.find(k.shown), std::string::npos) << shown;
        EXPECT_TRUE(free_then) << "the question waited with the goods card held";
        EXPECT_NEAR(field("stan_mag", c, "zdjety").as_num(), k.taken, 1e-9);
    }
    orders::set_tab_par_zam(Value::array());
}

TEST_F(Fisc4PackagingReturn, AWeightAboveTheStockTakesTheMaximumTheCheckLeft) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    const uint32_t c = records("11", "O", 1).front().recno;
    new_return(2);
    db::areas().select_area(area("tymczas").number());
    area("tymczas").go_top();
    ASSERT_TRUE(pr::s_ok_ilosc(0));
    ASSERT_NEAR(field("stan_mag", c, "zdjety").as_num(), 2, 1e-9);
    keys().key('T');  // enter the maximum
    EXPECT_TRUE(pr::quantity_from_scale(15));
    EXPECT_EQ(keys().pending(), 0u);
    // 10 on hand, 2 of them this line's: the line can hold 10.
    db::WorkArea& t = area("tymczas");
    EXPECT_NEAR(db::field_num(t, "ilosc"), 10, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wart_obl"), 5, 1e-9);
    EXPECT_NEAR(field("stan_mag", c, "zdjety").as_num(), 10, 1e-9);
    // A weight the check refuses leaves the quantity as it was.
    keys().key('N');
    EXPECT_FALSE(pr::quantity_from_scale(25));
    EXPECT_NEAR(db::field_num(t, "ilosc"), 10, 1e-9);
    EXPECT_NEAR(field("stan_mag", c, "zdjety").as_num(), 10, 1e-9);
}

}  // namespace

namespace {

// With the date of the month's last document, a return of a month without documents is dated
// the month's first day, and the header's further dates go with it.
TEST_F(Fisc4PackagingReturn, TheDefaultDateCarriesTheHeadersFurtherDates) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    set("sp_reszta", Value(false));
    set("sp_j_data", Value(1));
    set("pik_data", Value(platform::make_date(2024, 3, 20)));
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    // The bottle, its quantity and (on the price, where entry goes on) its price.
    keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER).type("1").key(K_ENTER);
    keys().keys({K_CTRL_W, K_ENTER});
    Value odn("");
    try {
        EXPECT_TRUE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea* h = header(odn.as_str());
    ASSERT_NE(h, nullptr) << odn.as_str();
    const platform::Date first = platform::make_date(2024, 3, 1);
    EXPECT_EQ(db::field_value(*h, "data_dok").date(), first);
    EXPECT_EQ(db::field_value(*h, "data_kontr").date(), first);
    EXPECT_EQ(db::field_value(*h, "data_zakld").date(), first);
    EXPECT_EQ(db::field_value(*h, "data_obow").date(), first);
}

}  // namespace

namespace {

// Enter on a computed column of a line does nothing; on the price it edits the price alone.
// The bottle has no sale price: after its quantity entry goes on to the price.
TEST_F(Fisc4PackagingReturn, EnterEditsOnlyTheCellsALineMayChange) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    set("sp_reszta", Value(false));
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER);
    std::string on_value;
    // The value before discount (column 7), then the price (column 6).
    keys().keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER});
    keys().action([&] { on_value = screen_text(); });
    keys().key(K_LEFT).key(K_ENTER).type("2").key(K_ENTER);
    keys().keys({K_CTRL_W, K_ENTER});
    Value odn("");
    try {
        EXPECT_TRUE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::pair<double, double>> items;
    for (uint32_t r : live("pozycje"))
        if (text_of("pozycje", r, "odnosnik") == odn.as_str())
            items.emplace_back(field("pozycje", r, "ilosc").as_num(),
                               field("pozycje", r, "cena_sp").as_num());
    EXPECT_EQ(items, (std::vector<std::pair<double, double>>{{-3.0, 2.0}}));
}

}  // namespace

namespace {

// A receipt without lines opens the goods of its first line at once; left with Esc the line
// stays without goods, and Enter opens its goods again.
TEST_F(Fisc4PackagingReturn, AReceiptWithoutLinesOpensTheGoodsOfItsFirstLine) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    auto codes = [this] {
        db::WorkArea& t = area("tymczas");
        std::vector<std::string> out;
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1))
            out.push_back(platform::alltrim(db::field_text(t, "material")));
        return out;
    };
    std::vector<std::string> left_empty, entered;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().key(K_ESC).action([&] { left_empty = codes(); });
    keys().key(K_ENTER).type("O").key(K_ENTER).action([&] { entered = codes(); });
    keys().keys({K_ESC, K_ENTER});  // the end menu: cancel
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(left_empty, std::vector<std::string>{""});
    EXPECT_EQ(entered, std::vector<std::string>{"O"});
    EXPECT_TRUE(kp_headers().empty());
}

}  // namespace

namespace {

// The packaging of a line: a code of exactly one packaging card fills the line at once; a code
// with cards in two warehouses, or of goods that are no packaging, opens the packaging list
// instead (here left with Esc: the line stays empty).
TEST_F(Fisc4PackagingReturn, APackagingCodeFillsTheLineOnlyWhenItIsOneCard) {
    using namespace platform::term;
    card("D", 1, 0, 4, {{"grupa", Value("o")}});
    card("D", 2, 0, 4, {{"grupa", Value("o")}});
    card("T", 1, 0, 4);  // merchandise, no packaging
    struct Case {
        const char* code;
        bool filled;
    };
    for (const Case c : {Case{"O", true}, Case{"D", false}, Case{"T", false}}) {
        SCOPED_TRACE(c.code);
        new_return(-1);
        db::WorkArea& t = area("tymczas");
        const uint32_t line = add("tymczas", {{"magazyn", Value(1)}});
        db::areas().select_area(t.number());
        t.go_to(line);
        std::string shown;
        if (!c.filled) keys().action([&] { shown = screen_text(); }).key(K_ESC);
        EXPECT_EQ(pr::ok_opak(platform::padr(c.code, 13)), c.filled);
        EXPECT_EQ(keys().pending(), 0u);
        t.go_to(line);
        if (c.filled) {
            EXPECT_EQ(platform::rtrim(db::field_text(t, "material")), "O");
            EXPECT_EQ(db::field_text(t, "grupa"), "o");
            EXPECT_EQ(db::field_num(t, "magazyn"), 1);
        } else {
            EXPECT_NE(shown.find("Lista opakowań"), std::string::npos) << shown;
            EXPECT_EQ(platform::rtrim(db::field_text(t, "material")), "");
        }
    }
}

// A receipt holds as many lines as the printer takes (100 without a fiscal printer): the 100th
// line, its packaging chosen from the list, is filled; a 101st is refused with the limit and
// taken out again.
TEST_F(Fisc4PackagingReturn, AReceiptTakesLinesUpToThePrintersLimit) {
    using namespace platform::term;
    struct Case {
        int before;
        bool filled;
    };
    for (const Case c : {Case{99, true}, Case{100, false}}) {
        SCOPED_TRACE(c.before);
        new_return(-1);
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        for (int i = 0; i < c.before; ++i) add("tymczas", {{"magazyn", Value(1)}});
        const uint32_t line = add("tymczas", {{"magazyn", Value(1)}});
        db::areas().select_area(t.number());
        t.go_to(line);
        std::string shown;
        keys().key(K_ENTER);  // the packaging list: O chosen
        if (!c.filled) keys().action([&] { shown = screen_text(); }).key(K_ENTER);
        pr::ok_opak(platform::padr("", 13));
        EXPECT_EQ(keys().pending(), 0u);
        t.go_to(line);
        EXPECT_EQ(t.table().deleted(), !c.filled);
        EXPECT_EQ(documents::moj_eof(), 100);
        if (c.filled) {
            EXPECT_EQ(platform::rtrim(db::field_text(t, "material")), "O");
        } else {
            EXPECT_NE(shown.find("Paragon może zawierać maksymalnie 100 pozycji !"),
                      std::string::npos)
                << shown;
        }
    }
}

// A packaging already on the receipt: asked, a yes adds the quantity typed to the earlier line
// and a no adds nothing; the new line goes either way.
TEST_F(Fisc4PackagingReturn, ThePackagingOfAnEarlierLineAddsToItsQuantity) {
    using namespace platform::term;
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        new_return(-2);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "cena", Value(0.0));  // as the line took it from the card
        const uint32_t line = add("tymczas", {{"magazyn", Value(1)}});
        db::areas().select_area(t.number());
        t.go_to(line);
        std::string asked;
        keys().action([&] { asked = screen_text(); });
        if (yes)
            keys().key(K_ENTER).type("-3").key(K_ENTER);
        else
            keys().key('N');
        EXPECT_TRUE(pr::ok_opak(platform::padr("O", 13)));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(asked.find("Czy dodać ilość do poprzedniej pozycji ?"), std::string::npos)
            << asked;
        EXPECT_NE(asked.find("Takie opakowanie jest już wpisane na tym dokumencie !"),
                  std::string::npos);
        std::vector<double> quantities;
        for (uint32_t r : live("tymczas"))
            quantities.push_back(field("tymczas", r, "ilosc").as_num());
        EXPECT_EQ(quantities, std::vector<double>{yes ? -5.0 : -2.0});
    }
}

}  // namespace

namespace {

// With a scale, Ctrl+Q in the small form of a packaging already on the receipt takes the
// quantity from the scale.
TEST_F(Fisc4PackagingReturn, TheQuantityAddedToAnEarlierLineComesFromTheScale) {
    using namespace platform::term;
    auto scale = std::make_unique<platform::devices::ScriptedScale>();
    scale->reading = platform::devices::scale_reading("4", "szt");
    platform::devices::ScriptedScale* s = scale.get();
    platform::devices::install_scale_program(std::move(scale));
    struct Uninstall {
        ~Uninstall() { platform::devices::install_scale_program(nullptr); }
    } uninstall;
    set("sp_axiscom", Value(1.0));
    set("sp_axisjm", Value(1.0));
    new_return(-2);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "cena", Value(0.0));  // as the line took it from the card
    const uint32_t line = add("tymczas", {{"magazyn", Value(1)}});
    db::areas().select_area(t.number());
    t.go_to(line);
    keys().key(K_ENTER).key(K_CTRL_Q).key(K_ENTER);
    EXPECT_TRUE(pr::ok_opak(platform::padr("O", 13)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(s->runs, 1);
    std::vector<double> quantities;
    for (uint32_t r : live("tymczas"))
        quantities.push_back(field("tymczas", r, "ilosc").as_num());
    EXPECT_EQ(quantities, std::vector<double>{2.0});
}

}  // namespace

namespace {

// The line editor of the receipt: each cell edited in one field over it, entered from the
// browse as the operator types.
class Fisc4PackagingLineEditor : public Fisc4PackagingReturn {
  protected:
    void SetUp() override {
        Fisc4PackagingReturn::SetUp();
        // The crate K beside the bottle O, each with its sale price.
        card("K", 1, 0, 10,
             {{"grupa", Value("o")},
              {"vat_symbol", Value("E")},
              {"plu", Value(platform::padl("4", 20))},
              {"nazwa_fis", Value("SKRZYNKA:000")}});
        lot("K", 1, 0.7, 10, 1);
        for (uint32_t r : live("stan_mag")) {
            const std::string code = platform::alltrim(text_of("stan_mag", r, "material"));
            if (text_of("stan_mag", r, "filt") != "11") continue;
            if (code == "O") change(r, {{"cena1", Value(0.8)}});
            if (code == "K") change(r, {{"cena1", Value(0.9)}});
        }
        kind_register();
        set("p_vat", Value(false));
        set("sp_prosto", Value(false));
        set("sp_reszta", Value(false));
        set("sp_paliwa", Value(false));
    }
    // The header accepted as it is offered.
    void header_keys() {
        using namespace platform::term;
        keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    }
    // The lines of the work table: goods code and quantity.
    std::vector<std::pair<std::string, double>> work_lines() {
        db::WorkArea& t = area("tymczas");
        std::vector<std::pair<std::string, double>> out;
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1))
            out.emplace_back(platform::alltrim(db::field_text(t, "material")),
                             db::field_num(t, "ilosc"));
        return out;
    }
    // The saved document's lines: goods code, quantity and sale price.
    std::vector<std::tuple<std::string, double, double>> saved(const std::string& odn) {
        std::vector<std::tuple<std::string, double, double>> out;
        for (uint32_t r : live("pozycje"))
            if (text_of("pozycje", r, "odnosnik") == odn)
                out.emplace_back(platform::alltrim(text_of("pozycje", r, "material")),
                                 field("pozycje", r, "ilosc").as_num(),
                                 field("pozycje", r, "cena_sp").as_num());
        std::sort(out.begin(), out.end());
        return out;
    }
    double taken(const char* code) {
        double z = 0;
        for (const auto& r : records("11", code, 1))
            z += field("stan_mag", r.recno, "zdjety").as_num();
        return z;
    }
    // The receipt run with the keys scripted; true when it was saved.
    bool run(Value& odn) {
        bool ok = false;
        try {
            ok = fiscal::fiskopak(odn);
        } catch (const std::exception& e) {
            ADD_FAILURE() << platform::term::screen_text() << e.what() << " with "
                          << keys().pending() << " keys left";
        }
        EXPECT_EQ(keys().pending(), 0u);
        return ok;
    }
    // The text of one screen row.
    static std::string row_text(const std::string& screen, int row) {
        std::istringstream in(screen);
        std::string line;
        for (int i = 0; std::getline(in, line); ++i)
            if (i == row) return line;
        return {};
    }
};

// A new line opens the goods field over the goods cell of the line (no window of its own); the
// packaging's code fills the line at its sale price and the cursor goes on to the quantity,
// where Enter opens its field; Down past the last line starts the next line, and a digit typed
// on the quantity is the first digit of its field. What the receipt saves is what was typed.
TEST_F(Fisc4PackagingLineEditor, TheLineIsEnteredCellByCellOverTheBrowse) {
    using namespace platform::term;
    header_keys();
    std::string goods_field;
    std::vector<std::pair<std::string, double>> after_first, after_second;
    keys().type("O").action([&] { goods_field = screen_text(); }).key(K_ENTER);
    keys().key(K_ENTER).type("-3").key(K_ENTER);
    keys().action([&] { after_first = work_lines(); });
    keys().key(K_DOWN).type("K").key(K_ENTER);
    keys().type("2").key(K_ENTER);
    keys().action([&] { after_second = work_lines(); });
    keys().keys({K_CTRL_W, K_ENTER});
    Value odn("");
    EXPECT_TRUE(run(odn));
    EXPECT_EQ(goods_field.find("Pozycja dokumentu"), std::string::npos) << goods_field;
    // The browse's first line (under its heading at row 8 and the heading's separator) holds
    // the typed code in the goods column.
    EXPECT_NE(row_text(goods_field, 10).find("│ O"), std::string::npos) << goods_field;
    EXPECT_EQ(after_first, (std::vector<std::pair<std::string, double>>{{"O", -3}}));
    EXPECT_EQ(after_second, (std::vector<std::pair<std::string, double>>{{"O", -3}, {"K", 2}}));
    EXPECT_EQ(saved(odn.as_str()),
              (std::vector<std::tuple<std::string, double, double>>{{"K", 2, 0.9},
                                                                      {"O", -3, 0.8}}));
}

// Esc in the goods field of a new line: the first line of the receipt stays (empty, and Down
// then edits it in place instead of adding a second one); any later line without goods goes.
// Esc in the quantity field, after a quantity its check refused, keeps the quantity the line
// had, and nothing more is taken off stock.
TEST_F(Fisc4PackagingLineEditor, EscLeavesTheFirstLineAndDropsALaterEmptyOne) {
    using namespace platform::term;
    header_keys();
    std::vector<std::pair<std::string, double>> first_left, in_place, later_left, after_esc;
    double taken_before = -1, taken_after = -1;
    keys().key(K_ESC).action([&] { first_left = work_lines(); });
    keys().key(K_DOWN).type("O").key(K_ENTER);
    keys().key(K_ENTER).type("4").key(K_ENTER);
    keys().action([&] {
        in_place = work_lines();
        taken_before = taken("O");
    });
    keys().key(K_DOWN).key(K_ESC).action([&] { later_left = work_lines(); });
    // Back on the bottle's quantity: 0 typed and refused by the check, then Esc.
    ScreenShot zero;
    keys().keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER}).type("0").key(K_ENTER);
    keys().action(zero.take()).key(K_ENTER).key(K_ESC);
    keys().action([&] {
        after_esc = work_lines();
        taken_after = taken("O");
    });
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    EXPECT_FALSE(run(odn));
    EXPECT_EQ(first_left, (std::vector<std::pair<std::string, double>>{{"", 0}}));
    EXPECT_EQ(in_place, (std::vector<std::pair<std::string, double>>{{"O", 4}}));
    EXPECT_EQ(later_left, (std::vector<std::pair<std::string, double>>{{"O", 4}}));
    EXPECT_EQ(after_esc, (std::vector<std::pair<std::string, double>>{{"O", 4}}));
    EXPECT_NE(zero.text.find("Pole ILOŚĆ nie może by"), std::string::npos)
        << zero.text;
    EXPECT_NEAR(taken_before, 4, 1e-9);
    EXPECT_NEAR(taken_after, 4, 1e-9);
    EXPECT_NEAR(taken("O"), 0, 1e-9);  // the cancelled receipt gave it back
    EXPECT_TRUE(kp_headers().empty());
}

// Leaving the quantity field with Up or Down moves the cursor one line down (and not on to the
// next column): the quantity typed next is the second line's.
TEST_F(Fisc4PackagingLineEditor, UpOrDownOutOfTheQuantityGoesOneLineDown) {
    using namespace platform::term;
    for (const int leave : {K_UP, K_DOWN}) {
        SCOPED_TRACE(leave);
        header_keys();
        keys().type("O").key(K_ENTER).key(K_ENTER).type("-1").key(K_ENTER);
        keys().key(K_DOWN).type("K").key(K_ENTER).key(K_ENTER).type("-1").key(K_ENTER);
        // To the first line's quantity: 5 typed and left with Up or Down, then 6 typed.
        keys().keys({K_UP, K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT}).type("5").key(leave);
        keys().type("6").key(K_ENTER);
        std::vector<std::pair<std::string, double>> lines;
        keys().action([&] { lines = work_lines(); });
        keys().keys({K_ESC, K_END, K_ENTER});
        Value odn("");
        EXPECT_FALSE(run(odn));
        EXPECT_EQ(lines, (std::vector<std::pair<std::string, double>>{{"O", 5}, {"K", 6}}));
    }
}

// The cells the editor refuses: on a line without goods every cell past the goods names the
// goods field first; a letter typed on the quantity does nothing; Ctrl+Q in the quantity field
// takes the weight from the scale.
TEST_F(Fisc4PackagingLineEditor, TheRefusedCellsAndTheScaleInTheQuantity) {
    using namespace platform::term;
    auto scale = std::make_unique<platform::devices::ScriptedScale>();
    scale->reading = platform::devices::scale_reading("4", "szt");
    platform::devices::ScriptedScale* s = scale.get();
    platform::devices::install_scale_program(std::move(scale));
    struct Uninstall {
        ~Uninstall() { platform::devices::install_scale_program(nullptr); }
    } uninstall;
    // A scale for every station of the branch.
    device_record("FISK_URZ", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"kodurz", Value("  3")},
                               {"kodslo", Value("  3  1")}});
    set("sp_axiscom", Value(1.0));
    set("sp_axisjm", Value(1.0));
    header_keys();
    ScreenShot no_goods;
    std::vector<std::pair<std::string, double>> after_letter, weighed;
    // The first line left without goods; its value cell (column 7) refused for want of goods.
    keys().key(K_ESC).keys({K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER});
    keys().action(no_goods.take()).key(K_ENTER);
    keys().key(K_HOME).key(K_RIGHT).key(K_ENTER).type("O").key(K_ENTER);
    keys().type("x").action([&] { after_letter = work_lines(); });
    keys().key(K_ENTER).key(K_CTRL_Q).key(K_ENTER);
    keys().action([&] { weighed = work_lines(); });
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    EXPECT_FALSE(run(odn));
    EXPECT_NE(no_goods.text.find("Pole \"Towar\" musi być wypełnione !"), std::string::npos)
        << no_goods.text;
    EXPECT_EQ(after_letter, (std::vector<std::pair<std::string, double>>{{"O", 0}}));
    EXPECT_EQ(s->runs, 1);
    EXPECT_EQ(weighed, (std::vector<std::pair<std::string, double>>{{"O", 4}}));
}

// With the individual discounts locked the discount and the price after discount are refused
// with the locked-discount message; a line that has a discount percent is refused on the price
// after discount with the amount-discount message first.
TEST_F(Fisc4PackagingLineEditor, LockedDiscountsAreRefusedAfterTheDiscountPercent) {
    using namespace platform::term;
    header_keys();
    // Locked once the header (which asks no discount hint with them locked) is done.
    keys().action([&] { set("sp_bon", Value(true)); });
    ScreenShot on_discount, on_price, with_percent;
    double bon = -1;
    // The bottle and its quantity; entry goes on to the discount.
    keys().type("O").key(K_ENTER).type("2").key(K_ENTER);
    // A refused cell counts as handled: entry goes on to the price after discount, and from
    // it past the value to the last column.
    keys().key(K_ENTER).action(on_discount.take()).key(K_ENTER);
    keys().key(K_ENTER).action(on_price.take()).key(K_ENTER);
    keys().action([&] {
        bon = db::field_num(area("tymczas"), "bon_proc");
        db::put_field(area("tymczas"), "bon_proc", Value(10.0));
    });
    keys().key(K_LEFT).key(K_ENTER).action(with_percent.take()).key(K_ENTER);
    keys().keys({K_ESC, K_END, K_ENTER});
    Value odn("");
    EXPECT_FALSE(run(odn));
    for (const ScreenShot* shot : {&on_discount, &on_price})
        EXPECT_NE(shot->text.find("Edycja bonifikaty indywidualnej zablokowana"),
                  std::string::npos)
            << shot->text;
    EXPECT_NEAR(bon, 0, 1e-9);
    EXPECT_NE(with_percent.text.find("Wprowadzono już bonifikatę procentową."), std::string::npos)
        << with_percent.text;
    EXPECT_EQ(with_percent.text.find("Edycja bonifikaty indywidualnej zablokowana"),
              std::string::npos)
        << with_percent.text;
}

}  // namespace

namespace {

// With "positive stock for issue documents" on, the goods list offered while the lines are
// edited shows only goods in stock, as in the sales editor; the switch is the caller's again
// when the receipt ends.
TEST_F(Fisc4PackagingReturn, TheLinesAreEditedWithThePositiveStockSwitchOfTheParameter) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    set("sp_st_plus", Value(true));
    const bool before = goods::s_flt_plus(Value(false));
    bool while_editing = false;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().key(K_ESC).action([&] { while_editing = goods::flt_plus(); });
    keys().keys({K_ESC, K_ENTER});  // the end menu: cancel
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(while_editing);
    EXPECT_FALSE(goods::flt_plus());
    goods::s_flt_plus(Value(before));
}

}  // namespace

namespace {

// A code read by the scanner in the line browse of goods that are no packaging (juice T with its
// barcode) is refused as the typed code of them is: the receipt gets no line of them, their stock
// is not taken off, and the message says they were not added.
TEST_F(Fisc4PackagingReturn, AScannedCodeOfGoodsThatAreNoPackagingIsNotTaken) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(false));
    set("sp_prosto", Value(false));
    set("sp_ceny", Value(false));
    set("sp_cz_kres", Value(4));
    set("sp_cz_dop", Value(false));
    set("sp_mag_szu", Value(1));
    card("T", 1, 0, 10, {{"grupa", Value("t")}, {"kodpaskowy", Value("5901234123457")}});
    lot("T", 1, 2.0, 10, 1);
    auto taken = [&](const char* m) {
        double z = 0;
        for (const auto& r : records("11", m, 1)) z += field("stan_mag", r.recno, "zdjety").as_num();
        return z;
    };
    struct Case {
        const char* name;
        const char* code;
        std::vector<std::string> lines;
        bool refused;
    };
    const Case cases[] = {
        {"goods that are no packaging", "5901234123457", {""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before_t = taken("T"), before_o = taken("O");
        std::vector<std::string> lines;
        double taken_t = -1, taken_o = -1;
        std::string message;
        // The header; the first line's goods field left with Esc (the empty line stays).
        keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ESC});
        keys().action([this] { keys().typed_ahead(); });
        keys().type(c.code).pause();
        keys().action([&] {
            keys().typed_ahead(false);
            message = platform::tk::last_message_text();
            db::WorkArea& t = area("tymczas");
            db::KeepArea keep(&t, db::KeepArea::kRecord);
            for (t.go_top(); !t.eof(); t.skip(1))
                lines.push_back(platform::alltrim(db::field_text(t, "material")));
            taken_t = taken("T");
            taken_o = taken("O");
        });
        keys().keys({K_ESC, K_END, K_ENTER});  // the end menu: cancel
        Value odn("");
        try {
            EXPECT_FALSE(fiscal::fiskopak(odn));
        } catch (const std::exception& e) {
            ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending()
                          << " keys left";
        }
        keys().typed_ahead(false);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(lines, c.lines);
        EXPECT_NEAR(taken_t, before_t, 1e-9);
        EXPECT_NEAR(taken_o, before_o + (c.refused ? 0 : 1), 1e-9);
        if (c.refused) {
            EXPECT_NE(message.find("Towar: \"T\" z magazynu: \"1\""), std::string::npos)
                << message;
            EXPECT_NE(message.find("dodany do dokumentu !"), std::string::npos)
                << message;
        }
        EXPECT_NEAR(taken("T"), before_t, 1e-9);
        EXPECT_NEAR(taken("O"), before_o, 1e-9);
        EXPECT_TRUE(kp_headers().empty());
    }
}

}  // namespace

namespace {

// The receipt's totals are the document's VAT structure, as the printer adds its rates up: three
// packagings of 1.00 gross at 23 % make 3.00 gross, of which 23/123 is 0.56 VAT and 2.44 net
// (each line alone rounds to 0.19 VAT, three of them to 0.57, which the rate total is not).
TEST_F(Fisc4PackagingReturn, TheReceiptsTotalsAreItsRateTotals) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(true));
    set("sp_prosto", Value(false));
    set("sp_reszta", Value(false));
    for (const char* m : {"X1", "X2", "X3"}) {
        card(m, 1, 0, 10,
             {{"grupa", Value("o")},
              {"vat_symbol", Value("S")},
              {"czy_brut", Value(true)},
              {"cena1", Value(1.0)}});
        lot(m, 1, 0.5, 10, 1);
    }
    double shown_net = -1, shown_vat = -1, rate_net = -1, rate_vat = -1;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("X1").key(K_ENTER).type("1").key(K_ENTER);
    keys().key(K_INS).type("X2").key(K_ENTER).type("1").key(K_ENTER);
    keys().key(K_INS).type("X3").key(K_ENTER).type("1").key(K_ENTER);
    keys().action([&] {
        shown_net = mv::num("global_wart");
        shown_vat = mv::num("global_podat");
        rate_net = platform::suite::getsetptu_get(Value("ALL"), 1).value_or(-1);
        rate_vat = platform::suite::getsetptu_get(Value("ALL"), 2).value_or(-1);
    });
    keys().keys({K_ESC, K_UP, K_UP, K_ENTER});  // the end menu: save
    Value odn("");
    bool saved = false;
    try {
        saved = fiscal::fiskopak(odn);
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(saved);
    EXPECT_NEAR(rate_net, 2.44, 1e-9);
    EXPECT_NEAR(rate_vat, 0.56, 1e-9);
    EXPECT_NEAR(shown_net, 2.44, 1e-9);
    EXPECT_NEAR(shown_vat, 0.56, 1e-9);
    ASSERT_EQ(kp_headers().size(), 1u);
    const uint32_t h = kp_headers().front();
    EXPECT_NEAR(field("naglowek", h, "wartosc").as_num(), 2.44, 1e-9);
    EXPECT_NEAR(field("naglowek", h, "kw_podatku").as_num(), 0.56, 1e-9);
}

// A packaging added to the earlier line of it: the VAT structure holds that line once, at its
// new quantity (-3 and -2 of the bottle at 1.23 gross make -6.15, not the earlier -3.69 again).
TEST_F(Fisc4PackagingReturn, AQuantityAddedToAnEarlierLineIsInTheVatStructureOnce) {
    using namespace platform::term;
    kind_register();
    set("p_vat", Value(true));
    set("sp_prosto", Value(false));
    for (uint32_t r : live("stan_mag"))
        if (platform::alltrim(text_of("stan_mag", r, "material")) == "O" &&
            text_of("stan_mag", r, "filt") == "11")
            change(r, {{"cena1", Value(1.23)}, {"vat_symbol", Value("S")}, {"czy_brut", Value(true)}});
    double gross = 1, quantity = 0;
    keys().keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    keys().type("O").key(K_ENTER).key(K_ENTER).type("-3").key(K_ENTER);
    // The bottle again: yes, 2 more taken back.
    keys().key(K_INS).type("O").key(K_ENTER).key(K_ENTER).type("-2").key(K_ENTER);
    keys().action([&] {
        gross = platform::suite::getsetptu_get(Value("ALL"), 3).value_or(1);
        db::WorkArea& t = area("tymczas");
        db::KeepArea keep(&t, db::KeepArea::kRecord);
        for (t.go_top(); !t.eof(); t.skip(1)) quantity += db::field_num(t, "ilosc");
    });
    keys().keys({K_ESC, K_END, K_ENTER});  // the end menu: cancel
    Value odn("");
    try {
        EXPECT_FALSE(fiscal::fiskopak(odn));
    } catch (const std::exception& e) {
        ADD_FAILURE() << screen_text() << e.what() << " with " << keys().pending() << " keys left";
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NEAR(quantity, -5, 1e-9);
    EXPECT_NEAR(gross, -6.15, 1e-9);
}

}  // namespace
