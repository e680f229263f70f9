// The quantity check of a warehouse item (Z_OK_ILOSC) on the save's data folder: goods A with
// lots of 4 at 2.00 and 6 at 3.00 in warehouse 1. A table of cases: the quantity, the run
// (unattended or with the operator's Enter), the result, the reason, the quantity left and what
// is taken off the lot; then a move booked on both warehouses.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "documents/order_settings.h"
#include "packaging/packaging.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class QuantityCheck : public WarehouseSave {
  protected:
    // The item of goods A at the price, as the item form has it when the quantity is confirmed.
    void item(const std::string& operacja, double ilosc, double cena, int mag_new = 0) {
        begin_wh(operacja);
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"_ilosc", Value(ilosc)},
                                                                  {"_cena", Value(cena)},
                                                                  {"_cena_bez", Value(cena)},
                                                                  {"_material", Value("A")},
                                                                  {"_magazyn", Value(1)},
                                                                  {"_mag_new", Value(mag_new)},
                                                                  {"_grupa", Value("t")},
                                                                  {"ostat_stary", Value(0)},
                                                                  {"spr_upr_08", Value(true)}})
            wh_state_->declare(n, v);
        add("tymczas", {{"material", Value("A")}, {"magazyn", Value(1)}, {"cena", Value(cena)}});
        db::WorkArea& s = area("stan_mag");
        s.set_order(4);
        s.seek(Value(platform::text::_pl("00011" + std::string("11") + platform::padr("A", 13) +
                                         platform::str(1, 3))));
        db::areas().select_area(area("tymczas").number());
    }
    // The check of a move of goods A at 2.00 from warehouse 1 to 2, confirmed with Enter, under
    // stock control without negative stock.
    bool check_move(double ilosc, int czyfiski = 0, bool recipe = false) {
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        item("8", ilosc, 2.0, 2);
        db::put_field(area("tymczas"), "mag_new", Value(2));
        db::put_field(area("tymczas"), "ilosc", Value(ilosc));
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = 2.0;
        a.lValid = false;
        a.czyfiski = czyfiski;
        a.tym_czyrec = recipe;
        platform::term::set_lastkey(13);
        return warehouse::z_ok_ilosc(a);
    }
    // The check's arguments of an item at the price, confirmed with Enter in its form.
    static warehouse::ZOkIloscArgs confirmed(double cena) {
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = cena;
        a.lValid = false;
        platform::term::set_lastkey(13);
        return a;
    }
    double lot_taken(int mag, double cena) {
        for (const Row_& r : lot_rows("A", mag))
            if (r.cena == cena) return num(r.recno, "zdjety");
        return -1;
    }
};

struct Case {
    const char* name;
    const char* operacja;
    double ilosc, cena;
    bool unattended;
    bool result;
    const char* reason;  // the unattended run's text ("" none)
    double ilosc_after;  // _ilosc afterwards
    double lot_taken;    // zdjety of the lot of the price afterwards
};

TEST_F(QuantityCheck, CasesOfAnInternalIssueAndReceipt) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    const Case cases[] = {
        {"issue within the lot", "1", 3, 2.0, true, true, "", 3, 3},
        {"issue of the whole lot", "1", 4, 2.0, true, true, "", 4, 4},
        {"issue beyond the lot, unattended", "1", 5, 2.0, true, false, "brak na magazynie", 5, 0},
        {"issue beyond the lot, the largest offered", "1", 10, 3.0, false, false, "", 6, 0},
        {"zero", "1", 0, 2.0, true, false, "Ilosc rowna ZERO !", 0, 0},
        {"negative", "1", -1, 2.0, true, false, "ujemna ilosc !", -1, 0},
        {"no lot at the price", "1", 1, 9.0, true, false, "brak analityki !", 1, -1},
        {"a receipt takes nothing off", "3", 7, 2.0, true, true, "", 7, 0},
        {"return to the supplier within the lot", "5", 3, 2.0, true, true, "", 3, 3},
        {"return beyond the lot, unattended", "5", 5, 2.0, true, false, "brak na magazynie", 5, 0},
        {"return of a price with no lot", "5", 1, 9.0, true, false, "brak analityki !", 1, -1},
        {"value beyond the field", "3", 1e12, 2.0, true, false, "przrekroczony zakres pola !", 1e12,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area("tymczas").table().zap();
        // Every lot free again.
        for (const Row_& r : lot_rows("A", 1)) change(r.recno, {{"zdjety", Value(0)}});
        for (const Row_& r : records("11", "A", 1)) change(r.recno, {{"zdjety", Value(0)}});
        item(c.operacja, c.ilosc, c.cena);
        Value text("");
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = c.cena;
        a.lValid = false;
        if (c.unattended) a.cTextError = &text;
        platform::term::set_lastkey(13);
        if (!c.unattended) keys().key(platform::term::K_ENTER);  // yes to the offer
        if (std::string(c.operacja) == "3") keys().key('N');     // the sale prices kept
        EXPECT_EQ(warehouse::z_ok_ilosc(a), c.result);
        EXPECT_EQ(text.as_str(), c.reason);
        EXPECT_DOUBLE_EQ(mv::num("_ilosc"), c.ilosc_after);
        EXPECT_DOUBLE_EQ(lot_taken(1, c.cena), c.lot_taken);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_FALSE(db::jest_semaf(Value(0)));
    }
}

// Whether another station, its own descriptor of STAN_MAG's semaphore file opened, finds no
// semaphore held on any record of it.
bool other_station_finds_no_semaphore(const std::string& table_path) {
    const std::string sem = table_path.substr(0, table_path.find_last_of('.')) + ".sem";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(sem.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) _exit(0);  // no semaphore file: none held
        struct flock fl {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        _exit(fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An issue beyond its lot (10 asked at 3.00, 6 in the lot), the largest quantity offered: while
// the question waits for the operator no other station finds the goods card held, and the
// answer gives the 6 there are.
TEST_F(QuantityCheck, TheOfferOfTheLargestQuantityWaitsWithNoCardHeld) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    item("1", 10, 3.0);
    warehouse::ZOkIloscArgs a = confirmed(3.0);
    std::string asked;
    bool free_then = false;
    const std::string path = area("stan_mag").table().path();
    keys()
        .action([&] {
            asked = platform::term::screen_text();
            free_then = other_station_finds_no_semaphore(path);
        })
        .key(platform::term::K_ENTER);
    EXPECT_FALSE(warehouse::z_ok_ilosc(a));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Czy wpisać maksymalną wartość ?"), std::string::npos) << asked;
    EXPECT_TRUE(free_then) << "the question waited with the goods card held";
    EXPECT_DOUBLE_EQ(mv::num("_ilosc"), 6);
}

// An issue taking the card below its minimum (2 of the 10 there are, the minimum 9): while the
// warning waits for the operator no other station finds the goods card held, and the issue then
// passes.
TEST_F(QuantityCheck, TheMinimumWarningWaitsWithNoCardHeld) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(true));
    change(records("11", "A", 1).front().recno, {{"minimum", Value(9.0)}});
    item("1", 2, 3.0);
    warehouse::ZOkIloscArgs a = confirmed(3.0);
    std::string shown;
    bool free_then = false;
    const std::string path = area("stan_mag").table().path();
    keys()
        .action([&] {
            shown = platform::term::screen_text();
            free_then = other_station_finds_no_semaphore(path);
        })
        .key(platform::term::K_ENTER);
    EXPECT_TRUE(warehouse::z_ok_ilosc(a));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("minim"), std::string::npos) << shown;
    EXPECT_TRUE(free_then) << "the warning waited with the goods card held";
    EXPECT_DOUBLE_EQ(lot_taken(1, 3.0), 2);
}

// An issue eating into what orders hold reserved on the card (2 of the 10 there are, 9 of them
// reserved), asked of an operator entitled to change the reservations: while the question waits
// no other station finds the goods card held, and the issue, kept after the answer (a warning
// control), takes its 2 off the lot, the card held again for it.
TEST_F(QuantityCheck, TheReservationQuestionWaitsWithNoCardHeld) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    change(records("11", "A", 1).front().recno,
           {{"rezerwacja", Value(9.0)}, {"blokada", Value(true)}});
    platform::suite::Operator op;
    op.numer = 7;
    op.uprawn = 5;
    platform::suite::set_operator(op, {});
    orders::ini_tab_par();
    Value settings = orders::tab_par_zam();
    settings.arr()[3] = Value(3.0, 1, 0);  // warn of an eaten reservation
    orders::set_tab_par_zam(settings);
    item("1", 2, 3.0);
    warehouse::ZOkIloscArgs a = confirmed(3.0);
    std::string asked;
    bool free_then = false;
    const std::string path = area("stan_mag").table().path();
    keys()
        .action([&] {
            asked = platform::term::screen_text();
            free_then = other_station_finds_no_semaphore(path);
        })
        .key('N');
    EXPECT_TRUE(warehouse::z_ok_ilosc(a));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Chcesz zmienić rezerwację zamówień dla towaru ?"), std::string::npos)
        << asked;
    EXPECT_TRUE(free_then) << "the question waited with the goods card held";
    EXPECT_DOUBLE_EQ(lot_taken(1, 3.0), 2);
    orders::set_tab_par_zam(Value::array());
}

TEST_F(QuantityCheck, AMoveIsTakenOffTheIssuingWarehouseAndTheSaveGivesItBack) {
    ASSERT_TRUE(check_move(3));
    EXPECT_DOUBLE_EQ(lot_taken(1, 2.0), 3);
    EXPECT_DOUBLE_EQ(num(records("11", "A", 1).front().recno, "zdjety"), 3);
    // The save books the move and releases what the check took off.
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(card_quantity("A", 2), 3);
    expect_consistent();
}

}  // namespace

namespace {

// The receiving card of a move takes the issuing card's fiscal data as the item asks: 0
// nothing, 1 a PLU number and fiscal name of its own with the issuing department, 2 the
// issuing card's PLU number, name and department when both are free in warehouse 2 (PLU
// numbers are kept per warehouse). A card so changed carries the change marks the exchanges
// read; one left alone keeps its own.
TEST_F(QuantityCheck, AMovesReceivingCardTakesTheFiscalDataTheItemAsksFor) {
    const struct {
        int czyfiski;
        bool plu_taken;  // another card of warehouse 2 holds PLU 12
        const char* plu;
        const char* nazwa_fis;
        const char* dzial;
    } cases[] = {
        {0, false, "", "", ""},
        {1, false, "1", "*", " 3"},  // "*": a fiscal name of its own, not the issuing one
        {2, false, "12", "TOWAR A FISK", " 3"},
        {2, true, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.czyfiski) + (c.plu_taken ? " taken" : ""));
        SetUp();
        set("p_unik_plu", Value(true));  // PLU numbers and fiscal names per warehouse
        change(records("11", "A", 1).front().recno, {{"plu", Value(platform::padl("12", 20))},
                                                     {"nazwa_fis", Value("TOWAR A FISK")},
                                                     {"dzial", Value(" 3")}});
        change(records("11", "A", 2).front().recno,
               {{"imp_status", Value(0)}, {"stat_kwar", Value("K")}});
        if (c.plu_taken)
            change(records("11", "B", 2).front().recno, {{"plu", Value(platform::padl("12", 20))}});
        if (c.plu_taken) keys().key(platform::term::K_ENTER);  // the message of the taken PLU
        ASSERT_TRUE(check_move(1, c.czyfiski));
        const uint32_t card2 = records("11", "A", 2).front().recno;
        EXPECT_EQ(platform::alltrim(text(card2, "plu")), c.plu);
        if (std::string(c.nazwa_fis) == "*") {
            EXPECT_FALSE(platform::alltrim(text(card2, "nazwa_fis")).empty());
            EXPECT_NE(platform::alltrim(text(card2, "nazwa_fis")), "TOWAR A FISK");
        } else {
            EXPECT_EQ(platform::alltrim(text(card2, "nazwa_fis")), c.nazwa_fis);
        }
        EXPECT_EQ(text(card2, "dzial"), platform::padr(c.dzial, 2));
        const bool changed = *c.plu != '\0';
        EXPECT_EQ(num(card2, "imp_status"), changed ? db::get_import(false) : 0);
        EXPECT_EQ(platform::alltrim(text(card2, "stat_kwar")), changed ? "" : "K");
        TearDown();
    }
}

}  // namespace

namespace {

// A recipe product moved, the operator having answered that it stays a recipe in the new
// warehouse: the receiving card becomes a recipe of the same kind, its lines copied under a
// recipe number of its own.
TEST_F(QuantityCheck, AMovedRecipeProductIsARecipeInTheNewWarehouse) {
    ASSERT_TRUE(db::_open_set("SKLADNIK", "S"));
    const std::string r1 = platform::padl("1", 10);
    change(records("11", "A", 1).front().recno, {{"skladniki", Value(r1)}, {"typ_rec", Value(1)}});
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value(r1)},
                     {"material", Value("B")},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(2.0)}});
    ASSERT_TRUE(check_move(1, 0, true));
    const uint32_t card2 = records("11", "A", 2).front().recno;
    EXPECT_EQ(num(card2, "typ_rec"), 1);
    const std::string r2 = text(card2, "skladniki");
    EXPECT_FALSE(platform::alltrim(r2).empty());
    EXPECT_NE(r2, r1);
    std::vector<std::string> lines;
    db::WorkArea& k = area("skladnik");
    for (k.go_top(); !k.eof(); k.skip(1))
        if (db::field_text(k, "skladniki") == r2)
            lines.push_back(platform::alltrim(db::field_text(k, "material")));
    EXPECT_EQ(lines, std::vector<std::string>{"B"});
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A receipt's quantity confirmed on a document that carries returnable packaging: the crates
// linked to the goods follow it into the document's packaging.
TEST_F(QuantityCheck, ThePackagingLinkedToTheGoodsFollowsTheConfirmedQuantity) {
    crate_link("A", 1, 1);
    item("3", 4, 2.0);
    packaging_on_document();
    warehouse::ZOkIloscArgs a = confirmed(2.0);
    keys().key('N');  // the receipt's sale prices kept
    // The crate's card has no sale price: its price window comes up and Esc keeps none.
    keys().key(platform::term::K_ESC);
    ASSERT_TRUE(warehouse::z_ok_ilosc(a));
    std::vector<std::string> crates;
    db::WorkArea& t = area("tymopak");
    for (t.go_top(); !t.eof(); t.skip(1))
        if (db::field_text(t, "stary") == " ")
            crates.push_back(platform::alltrim(db::field_text(t, "opakowanie")) + " " +
                             platform::alltrim(platform::str(db::field_num(t, "ilosc"), 13, 0)));
    EXPECT_EQ(crates, std::vector<std::string>{"SK 4"});
    EXPECT_EQ(db::field_text(area("tymczas"), "nr_pow"), "  1");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The booking of a receipt item (an internal receipt, a purchase) asks whether to change the
// sale prices of the item's lot; yes opens the sale-price form, whose prices go to the lot (made
// at the item's new price) and the goods card. An issue and an order to a supplier ask nothing.
TEST_F(QuantityCheck, AReceiptItemAsksWhetherToChangeTheSalePricesOfItsLot) {
    const struct {
        const char* name;
        const char* operacja;
        double cena;
        bool zamow;
        int answer;  // 0: no question
        double cena1_lot, cena1_card;
    } cases[] = {
        {"internal receipt, new prices", "3", 5.0, false, 'T', 12.5, 12.5},
        {"purchase, new prices", "4", 5.0, false, 'T', 12.5, 12.5},
        {"purchase, prices kept", "4", 5.0, false, 'N', 7.0, 7.0},
        {"internal issue", "1", 2.0, false, 0, 7.0, 7.0},
        {"order to a supplier", "4", 5.0, true, 0, -1, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        for (const char* m : {"sp_c1", "sp_c2", "sp_c3"}) set(m, Value(0));  // no default margins
        const uint32_t card1 = records("11", "A", 1).front().recno;
        change(card1, {{"cena1", Value(7.0)}, {"imp_status", Value(0)}, {"stat_kwar", Value("K")}});
        for (const Row_& r : lot_rows("A", 1)) change(r.recno, {{"cena1", Value(7.0)}});
        item(c.operacja, 1, c.cena);
        wh_state_->declare("lZamow", Value(c.zamow));
        if (c.zamow) mv::assign("_typ", Value("nic_zk"));
        warehouse::ZOkIloscArgs a = confirmed(c.cena);
        ScreenShot question;
        if (c.answer) keys().action(question.take()).key(c.answer);
        if (c.answer == 'T') keys().type("12.5").key(platform::term::K_CTRL_W);
        ASSERT_TRUE(warehouse::z_ok_ilosc(a));
        EXPECT_EQ(keys().pending(), 0u);
        if (c.answer) {
            EXPECT_NE(question.text.find("Czy zmienić (wprowadzić) ceny sprzedaży ?"),
                      std::string::npos)
                << question.text;
        }
        double lot_cena1 = -1;
        for (const Row_& r : lot_rows("A", 1))
            if (r.cena == c.cena) lot_cena1 = num(r.recno, "cena1");
        EXPECT_DOUBLE_EQ(lot_cena1, c.cena1_lot);
        EXPECT_DOUBLE_EQ(num(card1, "cena1"), c.cena1_card);
        // New sale prices written on the card carry the change marks the suite's other modules
        // read, as every write of the card does (the document may yet be abandoned: the prices
        // stay); a card whose prices stay keeps its marks.
        const bool priced = c.answer == 'T';
        EXPECT_EQ(num(card1, "imp_status"), priced ? db::get_import(false) : 0.0);
        area("stan_mag").go_to(card1);
        EXPECT_EQ(platform::rtrim(db::field_text(area("stan_mag"), "stat_kwar")),
                  priced ? "" : "K");
        TearDown();
    }
}

}  // namespace

namespace {

// The minimum stock of an existing item's card: a stored receipt lowered takes its card's free
// stock down by the lowering, a stored move changed takes the receiving warehouse's card down, a
// stored issue raised takes its own card down by the raise; below the card's minimum the
// operator is warned (the check goes on), an issue with the stock as it stood before the item
// took its stored quantity. A receiving card that is missing is named. A receipt item added
// during this editing frees nothing and is not weighed.
TEST_F(QuantityCheck, AnExistingItemBelowItsCardsMinimumIsWarnedOf) {
    const struct {
        const char* name;
        const char* operacja;
        int mag_new;
        bool existing;
        double stored, nowa, minimum;    // the item's stored and new quantity, the card's minimum
        std::vector<std::string> shown;  // the messages' lines, in order
        bool cards = false;              // the register without price history
    } cases[] = {
        {"receipt lowered below the minimum",
         "3",
         0,
         true,
         4,
         2,
         9,
         {"Towar \"A\", magazyn \"  1\".", "Przekroczono ilość minimalną o 1.00000",
          "Ilość minimalna      : 9.00000", "Wprowadzana ilość    : 2.00000",
          "Stara ilość w pozycji: 4.00000", "Ilość na magazynie   : 10.00000"}},
        {"receipt lowered to the minimum", "3", 0, true, 4, 2, 8, {}},
        // 10 free, the stored 4 raised to 6 takes 2 more: 8, one below the minimum; before the
        // item the card held 10 + 4
        {"issue raised below the minimum",
         "1",
         0,
         true,
         4,
         6,
         9,
         {"Towar \"A\", magazyn \"  1\".", "Przekroczono ilość minimalną o 1.00000",
          "Ilość minimalna      : 9.00000", "Wprowadzana ilość    : 6.00000",
          "Ilość na magazynie   : 14.00000"}},
        // without price history the card of the item's price: 6 there
        {"receipt lowered below the minimum of its price's card",
         "3",
         0,
         true,
         4,
         2,
         7,
         {"Towar \"A\", magazyn \"  1\", cena \"2.00\".", "Przekroczono ilość minimalną o 3.00000",
          "Ilość minimalna      : 7.00000", "Ilość na magazynie   : 6.00000"},
         true},
        {"receipt added during the editing", "3", 0, false, 0, 2, 50, {}},
        // warehouse 2 received 3 of the stored move: 3 there, lowered to 1
        {"move lowered below the receiving minimum",
         "8",
         2,
         true,
         3,
         1,
         2,
         {"Towar \"A\", magazyn \"  2\".", "Przekroczono ilość minimalną o 1.00000",
          "Ilość minimalna      : 2.00000", "Wprowadzana ilość    : 1.00000",
          "Stara ilość w pozycji: 3.00000", "Ilość na magazynie   : 3.00000"}},
        {"move into a warehouse without the goods' card",
         "8",
         3,
         true,
         3,
         1,
         2,
         {"Brak towaru A w magazynie   3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(true));  // the shortfall tests stay out of the way
        set("sp_minim", Value(true));
        const uint32_t card2 = records("11", "A", 2).front().recno;
        change(card2, {{"ilosc", Value(3.0)}, {"minimum", Value(c.minimum)}});
        analytic("A", 2, 2.0, 3);
        if (std::string(c.operacja) == "3" || std::string(c.operacja) == "1")
            change(records("11", "A", 1).front().recno, {{"minimum", Value(c.minimum)}});
        if (c.cards) {
            set("sp_ceny", Value(true));
            card("A", 1, 2.0, 6, {{"minimum", Value(c.minimum)}});
        }
        item(c.operacja, c.nowa, 2.0, c.mag_new);
        if (c.cards) {  // the item form stands on the card of the price
            db::WorkArea& s = area("stan_mag");
            s.set_order(2);
            ASSERT_TRUE(s.seek(
                Value(platform::text::_pl("00011" + std::string("11") + platform::padr("A", 13) +
                                          platform::str(2.0, 13, 2) + platform::str(1, 3)))));
            db::areas().select_area(area("tymczas").number());
        }
        db::WorkArea& t = area("tymczas");
        db::put_field(t, "mag_new", Value(c.mag_new));
        db::put_field(t, "ilosc", Value(c.stored));
        db::put_field(t, "old_ilosc", Value(c.stored));
        if (c.existing) mv::assign("ostat_stary", Value(1));
        warehouse::ZOkIloscArgs a;
        a.old_il = c.stored;
        a.spr_cenka = 2.0;
        a.lValid = false;
        platform::term::set_lastkey(13);
        std::vector<std::string> screens;
        // Each message waits with no goods card held.
        bool free_then = true;
        const std::string path = area("stan_mag").table().path();
        if (!c.shown.empty())
            keys()
                .action([&] {
                    screens.push_back(platform::term::screen_text());
                    if (!other_station_finds_no_semaphore(path)) free_then = false;
                })
                .key(platform::term::K_ENTER);
        if (std::string(c.operacja) == "3") keys().key('N');  // the sale prices kept
        EXPECT_TRUE(warehouse::z_ok_ilosc(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(free_then) << "the message stood with a goods card held";
        ASSERT_EQ(screens.size(), c.shown.empty() ? 0u : 1u);
        for (const std::string& line : c.shown)
            EXPECT_NE(screens.front().find(line), std::string::npos) << line << "\n"
                                                                     << screens.front();
        EXPECT_FALSE(db::jest_semaf(Value(0)));
        TearDown();
    }
}

}  // namespace

namespace {

// A new item moved into a warehouse that holds no card of the goods yet: the receipt's booking
// makes the card there from the issuing one (the receiving side of a new item holds nothing off,
// yet the card is made), and the card then takes what the item asks for: a PLU number of its own,
// the barcode of a new item. The recipe goes over only with a recipe item's booked components: a
// recipe product moved as plain goods gives the new card no recipe.
TEST_F(QuantityCheck, ANewItemMovedIntoAWarehouseWithoutTheCardMakesItThere) {
    const struct {
        const char* name;
        int czyfiski;
        const char* kod;
        bool recipe_card;  // the issuing card is a recipe product (kind 1), moved as plain goods
        bool plu;          // a PLU number of its own
        const char* kodpaskowy;
        double typ_rec;
    } cases[] = {
        {"a PLU number of its own", 1, "", false, true, "", 0},
        {"a new item's barcode", 0, "5900000000017", false, false, "5900000000017", 0},
        {"a recipe product moved as plain goods", 1, "", true, true, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint32_t card1 = records("11", "A", 1).front().recno;
        change(card1, {{"nazwa_fis", Value("TOWAR A FISK")}, {"dzial", Value(" 3")}});
        if (c.recipe_card)
            change(card1, {{"skladniki", Value(platform::padl("1", 10))}, {"typ_rec", Value(1)}});
        ASSERT_TRUE(records("11", "A", 3).empty());
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        item("8", 2, 2.0, 3);
        db::put_field(area("tymczas"), "mag_new", Value(3));
        warehouse::ZOkIloscArgs a = confirmed(2.0);
        a.czyfiski = c.czyfiski;
        a.kodNewTow = Value(c.kod);
        // No key given: a message saying the receiving card is missing would end the script.
        ASSERT_TRUE(warehouse::z_ok_ilosc(a));
        ASSERT_EQ(records("11", "A", 3).size(), 1u);
        const uint32_t card3 = records("11", "A", 3).front().recno;
        EXPECT_EQ(!platform::alltrim(text(card3, "plu")).empty(), c.plu);
        EXPECT_EQ(platform::alltrim(text(card3, "kodpaskowy")), c.kodpaskowy);
        EXPECT_EQ(num(card3, "typ_rec"), c.typ_rec);
        EXPECT_EQ(platform::alltrim(text(card3, "skladniki")), "");
        // Only the issue holds anything off: 2 of the lot of 2.00 in warehouse 1.
        EXPECT_DOUBLE_EQ(lot_taken(1, 2.0), 2);
        EXPECT_DOUBLE_EQ(num(card3, "zdjety"), 0);
        TearDown();
    }
}

}  // namespace

namespace {

// A quantity the linked packaging refuses (2 bottles a crate, whole crates only: 3 makes 1.5) is
// refused whole: what its booking held off stock is given back, so the quantity the operator
// then confirms is held off once. The goods' lot of 4 at 2.00 in warehouse 1.
TEST_F(QuantityCheck, AQuantityThePackagingRefusesHoldsNothingOffStock) {
    const struct {
        const char* name;
        const char* operacja;
        int mag_new;
    } cases[] = {
        {"internal issue", "1", 0},
        {"return to the supplier", "5", 0},
        {"move", "8", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        crate_link("A", 2, 1);  // whole crates only
        item(c.operacja, 3, 2.0, c.mag_new);
        db::put_field(area("tymczas"), "mag_new", Value(c.mag_new));
        packaging_on_document();
        warehouse::ZOkIloscArgs a = confirmed(2.0);
        // The rule's message and the packaging's own account of the refusal.
        keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        EXPECT_FALSE(warehouse::z_ok_ilosc(a));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_DOUBLE_EQ(lot_taken(1, 2.0), 0);
        EXPECT_DOUBLE_EQ(num(records("11", "A", 1).front().recno, "zdjety"), 0);
        if (c.mag_new) {
            EXPECT_DOUBLE_EQ(num(records("11", "A", 2).front().recno, "zdjety"), 0);
        }
        EXPECT_FALSE(db::jest_semaf(Value(0)));
        // The operator corrects the quantity in the same field: its value at entry is still 0.
        mv::assign("_ilosc", Value(2));
        platform::term::set_lastkey(13);
        // One crate now: its card has no sale price, the price window comes up, Esc keeps none.
        keys().key(platform::term::K_ESC);
        EXPECT_TRUE(warehouse::z_ok_ilosc(a));
        EXPECT_DOUBLE_EQ(lot_taken(1, 2.0), 2);
        EXPECT_DOUBLE_EQ(num(records("11", "A", 1).front().recno, "zdjety"), 2);
        EXPECT_EQ(keys().pending(), 0u);
        TearDown();
    }
}

}  // namespace

namespace {

// A move's booking holds the whole stock table locked while it books both warehouses and writes
// the receiving card; a routine that stops it half-way (here the message on the PLU number
// already taken in warehouse 2, which finds no key to read) leaves neither that lock nor the
// stock semaphore behind for the other stations.
TEST_F(QuantityCheck, AMoveStoppedHalfWayLeavesTheStockTableUnlocked) {
    set("p_unik_plu", Value(true));
    change(records("11", "A", 1).front().recno,
           {{"plu", Value(platform::padl("12", 20))}, {"nazwa_fis", Value("TOWAR A FISK")}});
    change(records("11", "B", 2).front().recno, {{"plu", Value(platform::padl("12", 20))}});
    EXPECT_ANY_THROW(check_move(1, 2));
    EXPECT_FALSE(area("stan_mag").table().file_locked());
    EXPECT_FALSE(db::jest_semaf(Value(0)));
}

}  // namespace

namespace {

// A stored move of 3 from warehouse 1 to 2 lowered to 1 in the item form takes 2 back out of
// warehouse 2, which holds 1 free: the smallest allowed quantity, 2, is offered; taken, the
// quantity field shows it for the operator to confirm, as the other offers of the check do.
TEST_F(QuantityCheck, TheReceivingSidesOfferOfAMoveIsShownInTheQuantityField) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    change(records("11", "A", 2).front().recno, {{"ilosc", Value(1.0)}});
    analytic("A", 2, 2.0, 1);
    item("8", 1, 2.0, 2);
    db::WorkArea& t = area("tymczas");
    db::put_field(t, "mag_new", Value(2));
    db::put_field(t, "ilosc", Value(3));
    db::put_field(t, "old_ilosc", Value(3));
    mv::assign("ostat_stary", Value(1));
    mv::assign("_ilosc", Value(3));
    warehouse::ZOkIloscArgs a = confirmed(2.0);
    a.old_il = 3;
    a.lValid = true;
    namespace tk = platform::tk;
    tk::GetList list{tk::Get::memvar(10, 10, "_ilosc", "9999.999")};
    list.front()->valid([&](tk::Get&) { return warehouse::z_ok_ilosc(a); });
    std::string shown;
    keys().type("1").key(platform::term::K_ENTER);
    keys().key('T');  // the smallest allowed quantity taken
    keys().action([&] { shown = platform::alltrim(tk::getactive()->buffer()); });
    keys().key(platform::term::K_ESC);
    tk::readmodal(list);
    EXPECT_EQ(shown, "2.000");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(db::jest_semaf(Value(0)));
}

}  // namespace
