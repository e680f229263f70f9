// The Pepsi order register through its keys: an empty register offers to read a file, Del
// deletes an order with its lines but never one a document was made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
namespace term = platform::term;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class Register : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        add_customer("457", "ALA", "P100");
    }
    void read_two_orders() {
        const std::string file = order_file(
            "PSI_ZAM.TXT",
            {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I",
             "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
             "D0;PEP05;590;Pepsi;szt;24;189;23;x", "S0", "H0;20261230;ZADP;1002;;555;0001;;30;I",
             "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567", "D0;PEP05;590;Pepsi;szt;1;189;23;x",
             "D0;PEP15;590;Pepsi;szt;1;189;23;x", "S0", "S1"});
        ASSERT_TRUE(pepsi::read_order_file(file, "PSI_ZAM.TXT"));
    }
    // A saved document of the branch made from the order odn (its header names the order).
    void saved_document_of(const char* odn) {
        db::WorkArea& h = w("naglowek");
        db::AreaGuard g(h.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(h, "przeds", Value("0001"));
        db::put_field(h, "zaklad", Value("1"));
        db::put_field(h, "odnosnik", Value("   300"));
        db::put_field(h, "odn_psi", Value(odn));
        db::put_field(h, "aktualny", Value(true));
        db::_db_unlock(0);
    }
    // The register opens the tables itself.
    void close_register() {
        for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"}) db::_close_local(t);
    }
};

TEST_F(Register, AnEmptyRegisterOffersAFileAndIsLeftWithoutOne) {
    close_register();
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');
    EXPECT_TRUE(pepsi::psi_doki());
    EXPECT_NE(shot.text.find("jest pusty"), std::string::npos) << shot.text;
}

TEST_F(Register, DelDeletesAnOrderWithItsLinesButNotOneMadeIntoADocument) {
    read_two_orders();
    ASSERT_TRUE(pepsi::zap_odn_psi("   300", "     1", false));
    close_register();
    app_testing::ScreenShot shown, refused;
    // The first order (by delivery date) has its document: refused. The second is deleted.
    platform::memvar::assign("p_query", Value(1));
    keys().action(shown.take()).key(term::K_DEL);
    keys().action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_DOWN).key(term::K_DEL).key('T').key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(shown.text.find("Dokumenty przes"), std::string::npos) << shown.text;
    EXPECT_NE(refused.text.find("Dokument skopiowany do baz VORNY!"), std::string::npos)
        << refused.text;
    open_register();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"1"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik"}), (Rows{{"1"}}));
}

// Del on an order another station is making its document from (that station holds the order's
// semaphore): refused and said, the order and its lines kept, so that the document saved there
// finds its order and keeps the link.
TEST_F(Register, DelLeavesAnOrderAnotherStationIsMakingADocumentFrom) {
    read_two_orders();
    db::WorkArea& n = w("psi_nagl");
    n.set_order(1);
    ASSERT_TRUE(n.seek(Value("1     1")));  // the first by delivery date
    const uint32_t rec = n.recno();
    close_register();
    zel_test::StationHolding other([&] {
        if (!db::_open_local(platform::fs::map_path(folder_), "psi_nagl", "psi_nagl", "S"))
            return false;
        db::WorkArea& o = w("psi_nagl");
        db::AreaGuard g(o.number());
        o.go_to(rec);
        return db::semaf_t();
    });
    ASSERT_TRUE(other.held());
    zel_test::ShortLockWait short_wait;
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot refused;
    keys().key(term::K_DEL).key('T').action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(refused.text.find("tworzony jest dokument na innym stanowisku!"), std::string::npos)
        << refused.text;
    other.release();
    open_register();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(count("psi_poz"), 3u);
}

// An order whose document is saved (the document's header names the order) while the order's
// own side of the link is still blank (its station died between the two): Del refuses it as an
// order made into a document and completes its side, so that the day's sales report still finds
// the order of that document.
TEST_F(Register, DelRefusesAnOrderASavedDocumentNamesThoughItsOwnLinkIsBlank) {
    read_two_orders();
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    saved_document_of("     1");
    close_register();
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot refused;
    keys().key(term::K_DEL).action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(refused.text.find("Dokument skopiowany do baz VORNY!"), std::string::npos)
        << refused.text;
    open_register();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "odn_vor"}), (Rows{{"1", "300"}, {"2", ""}}));
    EXPECT_EQ(count("psi_poz"), 3u);
}

// The document saved at another station while the delete question waits for its answer: the
// order is refused all the same.
TEST_F(Register, DelRefusesAnOrderWhoseDocumentWasSavedWhileTheQuestionWaited) {
    read_two_orders();
    ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    close_register();
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot refused;
    keys().key(term::K_DEL).action([this] { saved_document_of("     1"); }).key('T');
    keys().action(refused.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(refused.text.find("Dokument skopiowany do baz VORNY!"), std::string::npos)
        << refused.text;
    open_register();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"1"}, {"2"}}));
    EXPECT_EQ(count("psi_poz"), 3u);
}

// Del answered while another station gave the order's record to another order (the register
// still shows the first one): the order now at that record is not deleted, and that is said.
TEST_F(Register, DelLeavesTheOrderNowAtTheRecordOfTheOneShown) {
    read_two_orders();
    close_register();
    const std::string f = platform::fs::map_path(folder_);
    const auto another_order_there = [&] {
        zel_test::StationHolding other([&] {
            for (const char* t : {"PSI_KONT", "PSI_POZ", "PSI_NAGL"}) db::_close_local(t);
            if (!db::_open_local(f, "psi_nagl", "psi_nagl", "S")) return false;
            db::WorkArea& o = w("psi_nagl");
            db::AreaGuard g(o.number());
            o.set_order(1);
            if (!o.seek(Value("1     1")) || !db::_rec_lock()) return false;
            db::put_field(o, "odnosnik", Value("     3"));
            o.table().flush_record();
            db::_db_unlock(1);
            return true;
        });
        EXPECT_TRUE(other.held());
    };
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot said;
    keys().key(term::K_DEL).action(another_order_there).key('T');
    keys().action(said.take()).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(said.text.find("Brak zam"), std::string::npos) << said.text;
    open_register();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik"}), (Rows{{"3"}, {"2"}}));
    EXPECT_EQ(count("psi_poz"), 3u);
}

// Del while another station holds the whole lines table (it reads an order file): nothing is
// deleted, and the order's header is not left locked by this station (another station's save of
// the order's link to its document would be refused).
TEST_F(Register, DelRefusedForTheLinesGivesTheHeaderBack) {
    read_two_orders();
    zel_test::StationHolding other([&] {
        db::areas().close_all();
        if (!db::_open_local(platform::fs::map_path(folder_), "psi_poz", "psi_poz", "S"))
            return false;
        db::AreaGuard g(w("psi_poz").number());
        return db::_file_lock();
    });
    ASSERT_TRUE(other.held());
    zel_test::ShortLockWait short_wait;
    db::WorkArea& n = w("psi_nagl");
    n.set_order(1);
    ASSERT_TRUE(n.seek(Value("1     1")));
    const uint32_t rec = n.recno();
    keys().key(term::K_ENTER).key(term::K_ENTER);
    pepsi::psi_del_zam();
    while (keys().pending()) term::inkey(0);
    EXPECT_FALSE(n.table().record_locked(rec));
    EXPECT_EQ(count("psi_nagl"), 2u);
    EXPECT_EQ(count("psi_poz"), 3u);
}

// The lower window follows the current order; Tab gives it the keyboard and back.
TEST_F(Register, TheLinesOfTheCurrentOrderBelow) {
    read_two_orders();
    close_register();
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot first, second, inside;
    keys().action(first.take()).key(term::K_DOWN);
    keys().action(second.take()).key(term::K_TAB);
    keys().action(inside.take()).key(term::K_ESC).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(first.text.find("Nazwa produktu"), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("PEP05"), std::string::npos) << first.text;
    EXPECT_EQ(first.text.find("PEP15"), std::string::npos) << first.text;
    EXPECT_NE(second.text.find("PEP15"), std::string::npos) << second.text;
    EXPECT_NE(inside.text.find("rne okno"), std::string::npos) << inside.text;
}

// The register's only order deleted: the register says it is empty, and the lines window below
// no longer shows the deleted order's lines.
TEST_F(Register, TheLinesOfAnOrderDeletedLastLeaveTheLowerWindow) {
    const std::string file =
        order_file("PSI_ZAM.TXT", {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I",
                                   "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                                   "D0;PEP05;590;Pepsi;szt;24;189;23;x", "S0", "S1"});
    ASSERT_TRUE(pepsi::read_order_file(file, "PSI_ZAM.TXT"));
    close_register();
    platform::memvar::assign("p_query", Value(1));
    app_testing::ScreenShot before, empty;
    keys().action(before.take()).key(term::K_DEL).key('T');
    keys().action(empty.take()).key('N');  // "Czy skopiowac` zamo`wienia PEPSI?"
    EXPECT_TRUE(pepsi::psi_doki());
    EXPECT_NE(before.text.find("PEP05"), std::string::npos) << before.text;
    EXPECT_NE(empty.text.find("jest pusty"), std::string::npos) << empty.text;
    EXPECT_EQ(empty.text.find("PEP05"), std::string::npos) << empty.text;
    open_register();
    EXPECT_TRUE(rows("psi_nagl", {"odnosnik"}).empty());
}

// An order file read in from the register (Ctrl+Ins): the lower window shows every line of the
// order from its first; and the register, once closed, leaves the screen as it found it (no
// piece of its "przygotowanie danych ..." note) and the key-help lines as they were.
TEST_F(Register, AnOrderJustReadInShowsAllItsLinesAndTheScreenIsGivenBack) {
    order_file("PSI_ZAM.TXT",
               {"#!PEPSI", "H0;20261229;ZADP;1001;;555;0001;;14;I",
                "H3;P100;Sklep;00-950;Warszawa;Polna 1;221234567",
                "D0;PEP05;590;Pepsi 0,5l;szt;24;189;23;x", "D0;PEP15;590;Pepsi 1,5l;szt;1;189;23;x",
                "D0;MIR05;590;Mirinda 0,5l;szt;2;189;23;x", "S0", "S1"});
    platform::memvar::assign("sp_psi_ka1", Value(dir));
    platform::memvar::assign("sp_psi_in1", Value("PSI_"));
    platform::memvar::assign("p_query", Value(1));
    close_register();
    platform::tk::statline("Przed menu");
    platform::tk::statline("Menu-Wybo`r");
    app_testing::ScreenShot shown;
    keys().key('T').key(term::K_ENTER);  // the file read into the empty register
    keys().action(shown.take()).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    for (const char* line : {"Pepsi 0,5l", "Pepsi 1,5l", "Mirinda 0,5l"})
        EXPECT_NE(shown.text.find(line), std::string::npos) << line << "\n" << shown.text;
    const std::string after = platform::term::screen_text();
    EXPECT_EQ(after.find("przygotowanie danych"), std::string::npos) << after;
    // The key-help lines as they were, the one before the register's caller's too.
    EXPECT_EQ(platform::tk::current_statline(), "Menu-Wybo`r");
    platform::tk::statline(-1);
    EXPECT_EQ(platform::tk::current_statline(), "Przed menu");
    EXPECT_EQ(after.find("Dokumenty przes"), std::string::npos) << after;
}

// The editors' picker: the order kind and type the settings give the document kind, the
// customer's orders delivered on the document's day only, Enter choosing one.
TEST_F(Register, PickerForTheEditedDocument) {
    read_two_orders();
    close_register();
    platform::memvar::assign("p_query", Value(1));
    platform::memvar::assign("sp_ZADP_I", Value("Wz"));
    platform::memvar::assign("sp_ZFDP_I", Value("Wz"));
    platform::memvar::assign("sp_ZASN", Value("Fa"));
    const platform::Date day = platform::make_date(2026, 12, 30);
    std::string odn = "keep";
    app_testing::ScreenShot shown;
    keys().action(shown.take()).key(term::K_ENTER);
    EXPECT_TRUE(pepsi::daj_dok_psi("   457", "Wz", odn, day));
    EXPECT_EQ(odn, "     2");
    EXPECT_NE(shown.text.find("1002"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("1001"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("Enter-Wyb"), std::string::npos) << shown.text;
    // Nothing matches: another customer, another day, another order kind (ZASN for "Fa").
    const struct {
        const char* kontr;
        const char* kind;
        platform::Date day;
    } none[] = {{"   458", "Wz", day},
                {"   457", "Wz", platform::make_date(2026, 12, 31)},
                {"   457", "Fa", day}};
    for (const auto& c : none) {
        app_testing::ScreenShot said;
        odn = "keep";
        keys().action(said.take()).key(term::K_ENTER);
        EXPECT_FALSE(pepsi::daj_dok_psi(c.kontr, c.kind, odn, c.day)) << c.kontr << c.kind;
        EXPECT_EQ(odn, "keep");
        EXPECT_NE(said.text.find("Brak dokument"), std::string::npos) << said.text;
    }
    // A document kind no setting names.
    app_testing::ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::daj_dok_psi("   457", "Pa", odn, day));
    EXPECT_NE(said.text.find("Nie przypisano dokumentu Pepsi"), std::string::npos) << said.text;
    // Esc leaves the picker without a choice.
    keys().key(term::K_ESC);
    EXPECT_FALSE(pepsi::daj_dok_psi("   457", "Wz", odn, day));
    EXPECT_EQ(odn, "keep");
}

TEST_F(Register, PaymentTerm) {
    read_two_orders();
    const std::pair<const char*, const char*> cases[] = {
        {"30  ", "30 dni - przelewem"},
        {"01  ", " 1 dzien` - przelewem"},
        {"0000", " 0 dni - goto`wka`"},
        {"ND  ", " 0 dni - goto`wka`"},
    };
    db::WorkArea& n = w("psi_nagl");
    n.go_to(1);
    db::AreaGuard g(n.number());
    ASSERT_TRUE(db::_rec_lock());
    for (auto [term_pl, text] : cases) {
        db::put_field(n, "termin_pl", Value(term_pl));
        EXPECT_EQ(pepsi::platnosc(), platform::padr(platform::text::_p(text), 18)) << term_pl;
    }
}

// The register works with the warehouse's rates (kind 3) and gives back the kind in force before;
// without an active rate of the warehouse it says so and opens nothing.
TEST_F(Register, TheWarehouseRatesForTheRegistersTimeOnly) {
    close_register();
    ASSERT_EQ(platform::suite::current_vat_kind(), 1);
    int inside = 0;
    keys().action([&] { inside = platform::suite::current_vat_kind(); }).key('N');
    EXPECT_TRUE(pepsi::psi_doki());
    EXPECT_EQ(inside, 3);
    EXPECT_EQ(platform::suite::current_vat_kind(), 1);

    // Every rate made inactive in the suite's rate table (the warehouse takes the sale's rates
    // where the table names none of its own).
    {
        ASSERT_TRUE(
            db::_open_local(platform::suite::config_folder_native(), "VATRATES", "vat_cfg", "E"));
        db::WorkArea& v = w("vat_cfg");
        db::AreaGuard g(v.number());
        for (v.go_top(); !v.eof(); v.skip(1)) db::put_field(v, "aktywna", Value(false));
        db::_close_local("vat_cfg");
    }
    app_testing::ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(said.text.find("Nie zdefiniowano stawek aktywnych dla magazynu !"), std::string::npos)
        << said.text;
    EXPECT_EQ(keys().pending(), 0u);
    for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
        EXPECT_EQ(db::areas().find(t), nullptr) << t;
    EXPECT_EQ(platform::suite::current_vat_kind(), 1);
}

// Ctrl+F3 in the lines window finds a line by one of its columns, within the current order only.
TEST_F(Register, LinearSearchAmongTheLinesOfTheOrder) {
    read_two_orders();
    close_register();
    platform::memvar::assign("p_query", Value(1));
    std::string first_found, second_found;
    app_testing::ScreenShot not_found;
    const auto current_symbol = [this] {
        return platform::alltrim(db::field_text(w("psi_poz"), "symb_prod"));
    };
    // Order 1001 has PEP05 only: PEP15 (a line of order 1002) is not found in it.
    keys().key(term::K_TAB).key(term::K_CTRL_F3).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("PEP15").key(term::K_ENTER);
    keys().action(not_found.take()).key(term::K_ENTER);
    keys().action([&] { first_found = current_symbol(); }).key(term::K_ESC);
    // Order 1002: its second line found by the symbol, from its first.
    keys().key(term::K_DOWN).key(term::K_TAB).key(term::K_CTRL_F3).key(term::K_DOWN);
    keys().key(term::K_ENTER).type("P15").key(term::K_ENTER);
    keys().action([&] { second_found = current_symbol(); }).key(term::K_ESC).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_NE(not_found.text.find("Nie znaleziono szukanego tekstu"), std::string::npos)
        << not_found.text;
    EXPECT_EQ(first_found, "PEP05");
    EXPECT_EQ(second_found, "PEP15");
    EXPECT_EQ(keys().pending(), 0u);
}

// The search typed in the order the column chose: by order kind and number (order 3) as the
// kinds are stored, by the buyer's short name (order 4) in its collation form; a text past the
// last order stands on that order.
TEST_F(Register, TheSearchFindsAnOrderInTheOrderOfTheColumn) {
    read_two_orders();
    {
        db::WorkArea& n = w("psi_nagl");
        db::AreaGuard g(n.number());
        n.go_to(2);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "typ_zamow", Value("ZASN"));
        db::put_field(n, "skrot", Value("BETA"));
        db::_db_unlock(0);
        // An order of another branch, whose buyer sorts after every one of this branch.
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(n, "zaklad", Value("2"));
        db::put_field(n, "odnosnik", Value("     9"));
        db::put_field(n, "typ_zamow", Value("ZADP"));
        db::put_field(n, "skrot", Value("ZZZZ"));
        db::_db_unlock(0);
    }
    close_register();
    platform::memvar::assign("p_query", Value(1));
    std::string by_kind, by_name;
    int order_kind = 0, order_name = 0;
    const auto current = [this](std::string& s, int& order) {
        return [&s, &order, this] {
            db::WorkArea& n = w("psi_nagl");
            s = db::field_text(n, "typ_zamow") + " " +
                platform::alltrim(db::field_text(n, "skrot"));
            order = n.order_number();
        };
    };
    keys().key(term::K_RIGHT).type("ZAS");                                      // "Typ zam."
    keys().action(current(by_kind, order_kind)).key(term::K_RIGHT).type("BE");  // "Typ dok."
    // A text past the last buyer: the register stands on its last order, not taken for empty
    // and not on the next branch's order.
    std::string past;
    int order_past = 0;
    keys().action(current(by_name, order_name)).key(term::K_F10).type("ZZZ");
    keys().action(current(past, order_past)).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(past, "ZASN BETA");  // the last by buyer
    EXPECT_EQ(order_kind, 3);
    EXPECT_EQ(by_kind, "ZASN BETA");
    EXPECT_EQ(order_name, 4);
    EXPECT_EQ(by_name, "ZASN BETA");
}

// The column the cursor stands on chooses the order: the delivery date's order 2 for the first
// two, the kind's 3, the document type's column the buyer's order 4, "Odbiorca" the file's order
// 5; the other columns keep the order in force.
TEST_F(Register, TheColumnsChooseTheOrders) {
    read_two_orders();
    close_register();
    platform::memvar::assign("p_query", Value(1));
    std::vector<int> orders;
    const auto note = [this, &orders] { orders.push_back(w("psi_nagl").order_number()); };
    keys().action(note);
    for (int i = 0; i < 10; ++i) keys().key(term::K_RIGHT).action(note);  // columns 3 to 12
    keys().key(term::K_HOME).action(note).key(term::K_ESC);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_EQ(orders, (std::vector<int>{2, 3, 4, 4, 4, 4, 4, 4, 4, 5, 5, 2}));
}

// With the question level 2 Esc asks whether to go on browsing, no preselected: Enter leaves.
TEST_F(Register, EscAsksWhetherToGoOnWithNoPreselected) {
    read_two_orders();
    close_register();
    platform::memvar::assign("p_query", Value(2));
    app_testing::ScreenShot asked;
    keys().key(term::K_ESC).action(asked.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::psi_doki());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.text.find("Czy kontynuować przegląd ?"), std::string::npos) << asked.text;
}

}  // namespace
