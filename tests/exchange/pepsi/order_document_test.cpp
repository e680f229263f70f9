// A document made from a Pepsi order through the sales save: the order's reference on the saved
// header, the document's on the order, and an order never made into a document twice: after a
// station died between the two sides, or while another station makes its document.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/numfmt.h"
#include "platform/fs/paths.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "sales/rules/rules.h"
#include "tests/app/data_fixture.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/other_station.h"

namespace {

namespace pepsi = exchange::pepsi;
using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class OrderDocument : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        std::string folder;
        ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
        for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
            ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder), t, t, "S"));
        add("psi_nagl", {{"zaklad", Value("1")},
                         {"odnosnik", Value("     1")},
                         {"typ_zamow", Value("ZADP")},
                         {"typ_dok", Value("I")},
                         {"nr_zamow", Value(1001)},
                         {"kontrahent", Value("     1")}});
        mv::assign("sp_ZADP_I", Value("Fa"));
        db::WorkArea& o = area("psi_nagl");
        o.set_order(1);
        ASSERT_TRUE(o.seek(Value("1     1")));
    }
    // The driver as the program runs it, down to its save of five A.
    platform::Seam<bool(platform::expr::Args&)>::StandIn driver(bool dies_after_save = false) {
        return {sales::faktura, [this, dies_after_save](platform::expr::Args& a) {
                    ++driver_runs;
                    EXPECT_EQ(a[0].as_num(), 1);
                    EXPECT_EQ(a[4].as_str(), "Fa ");
                    area("tymczas").table().zap();  // a new document's own lines only
                    lines({{"A", 5}});
                    const bool saved = save();
                    if (dies_after_save) throw std::runtime_error("the station died");
                    return saved;
                }};
    }
    std::string order_field(const char* f) {
        db::WorkArea& o = area("psi_nagl");
        o.go_to(1);
        return platform::alltrim(db::field_text(o, f));
    }
    db::WorkArea& saved_header() {
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return n;
    }
    // Every goods card at the 23 % rate.
    void cards_at_23() {
        db::WorkArea& g = area("stan_mag");
        for (uint32_t r = 1; r <= g.table().record_count(); ++r) {
            g.go_to(r);
            db::AreaGuard guard(g.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(g, "vat_symbol", Value("S"));
            db::_db_unlock(1);
        }
    }
    // The order made into an invoice whose editor copies the order's lines into its items.
    bool copied_into_invoice(std::string& kind) {
        area("psi_nagl").go_to(1);
        begin();
        auto d = platform::Seam<bool(platform::expr::Args&)>::StandIn(
            sales::faktura, [&](platform::expr::Args&) {
                EXPECT_TRUE(pepsi::psi_wpisz(mv::text("_odn_psi"), kind, Value(true)));
                return save();
            });
        return pepsi::psi2vorna();
    }
    // Another station on the same register: its own opening of the order tables, then `act`
    // there; whether it did what it was asked. It has left when this returns.
    bool on_another_station(const std::function<bool()>& act) {
        zel_test::StationHolding other([&] {
            for (const char* t : {"psi_kont", "psi_poz", "psi_nagl"}) db::_close_local(t);
            const std::string f = platform::fs::map_path(pepsi::psi_katalog());
            for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
                if (!db::_open_local(f, t, t, "S")) return false;
            return act();
        });
        return other.held();
    }
    // The other station moves the orders of 29.12.2026 (the order's delivery date) to the
    // archive: the proposed period accepted, then the closing message.
    bool moves_to_archive() {
        keys().key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
        keys().key(platform::term::K_ENTER);
        return pepsi::doki2arch();
    }
    int driver_runs = 0;
};

TEST_F(OrderDocument, TheOrderBecomesAnInvoiceLinkedBothWays) {
    begin();
    auto d = driver();
    ASSERT_TRUE(pepsi::psi2vorna());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = saved_header();
    const std::string doc = db::field_text(n, "odnosnik");
    EXPECT_EQ(db::field_text(n, "odn_psi"), "     1");
    EXPECT_EQ(db::field_text(n, "dokument"), "Fa ");
    EXPECT_EQ(order_field("odn_vor"), platform::alltrim(doc));
    EXPECT_EQ(on_hand("A"), 5);
    EXPECT_FALSE(journal_left());

    // Asked again: said, and no second document.
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    EXPECT_EQ(driver_runs, 1);
    EXPECT_EQ(live("naglowek").size(), 1u);
}

// The document made from the order was deleted: the order is copied again (its link to the
// deleted document cleared), and its new document is linked.
TEST_F(OrderDocument, AnOrderWhoseDocumentWasDeletedIsCopiedAgain) {
    begin();
    auto d = driver();
    ASSERT_TRUE(pepsi::psi2vorna());
    db::WorkArea& n = saved_header();
    const std::string first = db::field_text(n, "odnosnik");
    {
        by_hand();  // the header deleted as no program deletes a document
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        n.table().set_deleted(true);
        n.table().flush_record();
        db::_db_unlock();
    }
    EXPECT_FALSE(pepsi::order_linked("     1"));
    EXPECT_EQ(order_field("odn_vor"), "");
    area("psi_nagl").go_to(1);
    ASSERT_TRUE(pepsi::psi2vorna());
    EXPECT_EQ(driver_runs, 2);
    const std::string second = db::field_text(saved_header(), "odnosnik");
    EXPECT_NE(second, first);
    EXPECT_EQ(order_field("odn_vor"), platform::alltrim(second));
    EXPECT_TRUE(pepsi::order_linked("     1"));
}

// The station died after the save, before the order's side was written: the order is taken as
// done from the saved header, its side completed, and no second document is made.
TEST_F(OrderDocument, AStationDeadBetweenTheTwoSidesMakesNoSecondDocument) {
    begin();
    {
        auto d = driver(true);
        EXPECT_THROW(pepsi::psi2vorna(), std::runtime_error);
    }
    ASSERT_EQ(live("naglowek").size(), 1u);
    const std::string doc = db::field_text(saved_header(), "odnosnik");
    EXPECT_EQ(order_field("odn_vor"), "");
    auto d = driver();
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    EXPECT_EQ(driver_runs, 1);
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(order_field("odn_vor"), platform::alltrim(doc));
}

// Another station is making the order's document: refused, nothing made.
TEST_F(OrderDocument, TwoStationsOnOneOrder) {
    begin();
    const uint32_t rec = area("psi_nagl").recno();
    zel_test::StationHolding other([&] {
        db::WorkArea& o = area("psi_nagl");
        db::AreaGuard g(o.number());
        o.go_to(rec);
        return db::semaf_t();
    });
    ASSERT_TRUE(other.held());
    auto d = driver();
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    EXPECT_EQ(driver_runs, 0);
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_EQ(order_field("odn_vor"), "");
}

// F9 from a register whose browse still shows the order another station has just taken out of
// it (moved to the archive, deleted, or its record now holding another order): nothing is made
// from a record that no longer is the order the operator chose, and that is said.
enum class TakenOut { Archived, Deleted, AnotherOrderAtItsRecord };

class StaleOrder : public OrderDocument, public ::testing::WithParamInterface<TakenOut> {
  protected:
    // What the other station does to the order 1 this station's register shows.
    bool take_out(TakenOut how) {
        switch (how) {
            case TakenOut::Archived:
                return moves_to_archive();
            case TakenOut::Deleted: {
                db::WorkArea& n = area("psi_nagl");
                db::AreaGuard g(n.number());
                n.set_order(1);
                return n.seek(Value("1     1")) && pepsi::psi_del_zam();
            }
            case TakenOut::AnotherOrderAtItsRecord:
                edit("psi_nagl", 1, {{"odnosnik", Value("     2")}});
                return true;
        }
        return false;
    }
};

TEST_P(StaleOrder, F9MakesNoDocument) {
    edit("psi_nagl", 1, {{"data_dost", Value(platform::make_date(2026, 12, 29))}});
    db::WorkArea& o = area("psi_nagl");
    o.go_to(1);
    ASSERT_EQ(db::field_text(o, "odnosnik"), "     1");  // the row the register shows
    ASSERT_TRUE(on_another_station([this] { return take_out(GetParam()); }));
    begin();
    auto d = driver();
    app_testing::ScreenShot said;
    keys().action(said.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    while (keys().pending()) platform::term::inkey(0);
    EXPECT_EQ(driver_runs, 0);
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_NE(said.text.find("Brak zam"), std::string::npos) << said.text;
    EXPECT_NE(said.text.find("     1\"!"), std::string::npos) << said.text;
}

std::string taken_out_name(const ::testing::TestParamInfo<TakenOut>& i) {
    switch (i.param) {
        case TakenOut::Archived:
            return "Archived";
        case TakenOut::Deleted:
            return "Deleted";
        case TakenOut::AnotherOrderAtItsRecord:
            return "AnotherOrderAtItsRecord";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(TakenOutElsewhere, StaleOrder,
                         ::testing::Values(TakenOut::Archived, TakenOut::Deleted,
                                           TakenOut::AnotherOrderAtItsRecord),
                         taken_out_name);

// The order made into its document is moved to the archive at another station while this
// station's register still shows it: F9 there makes no second document and leaves the saved
// document's reference to its order as it was.
TEST_F(OrderDocument, F9OnAnOrderMovedToTheArchiveKeepsItsDocumentsLink) {
    begin();
    {
        auto d = driver();
        ASSERT_TRUE(pepsi::psi2vorna());
    }
    const uint32_t doc = live("naglowek").back();
    edit("psi_nagl", 1, {{"data_dost", Value(platform::make_date(2026, 12, 29))}});
    db::WorkArea& o = area("psi_nagl");
    o.go_to(1);
    ASSERT_EQ(db::field_text(o, "odnosnik"), "     1");
    ASSERT_TRUE(on_another_station([this] { return moves_to_archive(); }));
    begin();
    auto d = driver();
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    while (keys().pending()) platform::term::inkey(0);
    EXPECT_EQ(driver_runs, 1);
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(doc);
    EXPECT_EQ(db::field_text(n, "odn_psi"), "     1");
}

// The whole road: the driver fills the document from the order's lines (PSI_WPISZ) and saves
// it; the invoice's items, prices and stock are the order's, and the two are linked.
TEST_F(OrderDocument, TheOrdersLinesBecomeTheInvoicesItems) {
    for (auto [nr, mat, il, cena] :
         {std::tuple{"    1", "A", 3, 5.0}, std::tuple{"    2", "B", 2, 7.5}})
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"nr_poz", Value(nr)},
                        {"symb_prod", Value(mat)},
                        {"magazyn", Value(1)},
                        {"jm", Value("szt")},
                        {"ilosc", Value(il)},
                        {"cena_net", Value(cena)}});
    // The goods cards at 23 %.
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    std::string kind;
    ASSERT_TRUE(copied_into_invoice(kind));
    EXPECT_EQ(kind, "ZADP");
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = saved_header();
    const std::string doc = db::field_text(n, "odnosnik");
    EXPECT_EQ(db::field_text(n, "odn_psi"), "     1");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 30.0);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 6.9);
    EXPECT_EQ(order_field("odn_vor"), platform::alltrim(doc));
    const auto got = items(std::stoi(doc));
    ASSERT_EQ(got.size(), 2u) << ::testing::PrintToString(got);
    EXPECT_EQ(on_hand("A"), 7);
    EXPECT_EQ(on_hand("B"), 3);
    EXPECT_FALSE(journal_left());
}

// Kept without price history the goods have one card per purchase price, and the card order
// puts the price before the warehouse: an order line, which carries no price, still finds the
// card of its goods in its warehouse.
TEST_F(OrderDocument, AnOrderLineFindsItsCardWhenCardsAreKeptPerPrice) {
    struct Keep {
        Value old = mv::get("sp_ceny");
        ~Keep() { mv::assign("sp_ceny", old); }
    } keep;
    mv::assign("sp_ceny", Value(true));
    // Cards kept per price over the fixture's lots: the ledger check's lots rule is left out.
    ledger_skip_.push_back("lots");
    add("psi_poz", {{"zaklad", Value("1")},
                    {"odnosnik", Value("     1")},
                    {"nr_poz", Value("    1")},
                    {"symb_prod", Value("A")},
                    {"magazyn", Value(1)},
                    {"jm", Value("szt")},
                    {"ilosc", Value(3)},
                    {"cena_net", Value(5.0)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    std::string kind;
    ASSERT_TRUE(copied_into_invoice(kind));
    ASSERT_EQ(live("naglowek").size(), 1u);
    EXPECT_DOUBLE_EQ(db::field_num(saved_header(), "wartosc"), 15.0);     // 3 x 5.00
    EXPECT_DOUBLE_EQ(db::field_num(saved_header(), "kw_podatku"), 3.45);  // 23 % of 15.00
    EXPECT_EQ(on_hand("A"), 7);
}

// A document priced gross: each order line's net price becomes the gross price at the goods'
// rate, its VAT the gross value's VAT share and its net value the gross value less it; the
// document's totals come out as the net order's (the same order priced net: 30.00 and 6.90).
TEST_F(OrderDocument, AGrossDocumentTakesTheOrdersNetPricesWithTheirVat) {
    for (auto [nr, mat, il, cena] :
         {std::tuple{"    1", "A", 3, 10.0}, std::tuple{"    2", "B", 2, 5.0}})
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"nr_poz", Value(nr)},
                        {"symb_prod", Value(mat)},
                        {"magazyn", Value(1)},
                        {"jm", Value("szt")},
                        {"ilosc", Value(il)},
                        {"cena_net", Value(cena)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    area("psi_nagl").go_to(1);
    begin();
    std::string kind;
    // material -> {price, net value, VAT, gross value} of the work line.
    std::map<std::string, std::array<double, 4>> got;
    double net = 0, vat = 0;
    auto d = platform::Seam<bool(platform::expr::Args&)>::StandIn(
        sales::faktura, [&](platform::expr::Args&) {
            mv::assign("_czy_vat", Value(false));
            EXPECT_TRUE(pepsi::psi_wpisz(mv::text("_odn_psi"), kind, Value(true)));
            db::WorkArea& t = area("tymczas");
            for (t.go_top(); !t.eof(); t.skip())
                got[platform::alltrim(db::field_text(t, "material"))] = {
                    db::field_num(t, "cena_sp"), db::field_num(t, "wartosc_p"),
                    db::field_num(t, "kw_podatku"), db::field_num(t, "wart_brut")};
            net = mv::num("global_wart");
            vat = mv::num("global_podat");
            return false;
        });
    pepsi::psi2vorna();
    ASSERT_EQ(got.size(), 2u);
    const std::array<double, 4> a = got["A"], b = got["B"];
    EXPECT_NEAR(a[0], 12.30, 1e-9);
    EXPECT_NEAR(a[1], 30.00, 1e-9);
    EXPECT_NEAR(a[2], 6.90, 1e-9);
    EXPECT_NEAR(a[3], 36.90, 1e-9);
    EXPECT_NEAR(b[0], 6.15, 1e-9);
    EXPECT_NEAR(b[1], 10.00, 1e-9);
    EXPECT_NEAR(b[2], 2.30, 1e-9);
    EXPECT_NEAR(b[3], 12.30, 1e-9);
    EXPECT_NEAR(net, 40.00, 0.001);
    EXPECT_NEAR(vat, 9.20, 0.001);
}

// The order's kind and type without a document kind: said, and no driver.
TEST_F(OrderDocument, AKindWithoutItsDocumentKind) {
    begin();
    mv::assign("sp_ZADP_I", Value("  "));
    auto d = driver();
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::psi2vorna());
    EXPECT_EQ(driver_runs, 0);
}

// A line whose quantity the stock cut (15 ordered, 10 on hand, the maximum taken): the item gets
// the quantity allowed with its net value and VAT, and the running totals' record of the item
// (tab_fast) its net value, VAT and rate symbol.
TEST_F(OrderDocument, ALineCutToTheStockLeavesItsPartInTheRunningTotals) {
    add("psi_poz", {{"zaklad", Value("1")},
                    {"odnosnik", Value("     1")},
                    {"nr_poz", Value("    1")},
                    {"symb_prod", Value("A")},
                    {"magazyn", Value(1)},
                    {"jm", Value("szt")},
                    {"ilosc", Value(15)},
                    {"cena_net", Value(5.0)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    ASSERT_EQ(on_hand("A"), 10);
    area("psi_nagl").go_to(1);
    begin();
    std::string kind;
    double il = 0, net = 0, vat = 0;
    Value fast;
    auto d = platform::Seam<bool(platform::expr::Args&)>::StandIn(
        sales::faktura, [&](platform::expr::Args&) {
            keys().key('T');  // the maximum the stock allows
            EXPECT_TRUE(pepsi::psi_wpisz(mv::text("_odn_psi"), kind, Value(true)));
            db::WorkArea& t = area("tymczas");
            t.go_top();
            il = db::field_num(t, "ilosc");
            net = db::field_num(t, "wartosc_p");
            vat = db::field_num(t, "kw_podatku");
            fast = mv::value("tab_fast");
            return false;
        });
    pepsi::psi2vorna();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(il, 10);
    EXPECT_NEAR(net, 50.00, 1e-9);
    EXPECT_NEAR(vat, 11.50, 1e-9);
    ASSERT_TRUE(fast.is_array());
    ASSERT_GE(fast.arr().size(), 3u);
    EXPECT_NEAR(fast.arr()[0].as_num(), 50.00, 1e-9);
    EXPECT_NEAR(fast.arr()[1].as_num(), 11.50, 1e-9);
    EXPECT_EQ(platform::alltrim(fast.arr()[2].as_str()), "S");
}

// The order's kind and type choose the setting and the driver's mode: an offer (202) for the
// kinds ZRDP and ZRDN, a sale document (1) for the others; a kind and type no setting covers
// (ZADP without a type) is said in four lines, a setting naming no kind of DOKUMENT in one; no
// driver in either case.
TEST_F(OrderDocument, TheOrdersKindChoosesTheDocumentKindAndTheMode) {
    for (const char* s : {"sp_ZADP_I", "sp_ZADP_D", "sp_ZASN", "sp_ZRDP", "sp_ZRDN", "sp_ZFDP_I",
                          "sp_ZFDP_D", "sp_ZSDP"})
        mv::assign(s, Value("  "));
    const struct {
        const char* kind;
        const char* type;
        const char* setting;
        const char* value;
        int mode;  // 0: no driver
        const char* said;
    } cases[] = {
        {"ZADP", "I", "sp_ZADP_I", "Fa", 1, ""},
        {"ZADP", "D", "sp_ZADP_D", "Fa", 1, ""},
        {"ZASN", "I", "sp_ZASN", "Fa", 1, ""},
        {"ZRDP", "D", "sp_ZRDP", "Fa", 202, ""},
        {"ZRDN", " ", "sp_ZRDN", "Fa", 202, ""},
        {"ZFDP", "D", "sp_ZFDP_D", "Fa", 1, ""},
        {"ZSDP", "I", "sp_ZSDP", "Fa", 1, ""},
        {"ZADP", " ", "sp_ZASN", "Fa", 0, "   - typ dokumentu: \" \""},
        {"ZFDP", "I", "sp_ZFDP_D", "Fa", 0, "nie posiada przypisanego dokumentu firmowego!"},
        {"ZSDP", "I", "sp_ZSDP", "Qq", 0, "Brak dokumentu: \"Qq\" w bazie DOKUMENT.dbf"},
    };
    begin();
    for (const auto& c : cases) {
        db::WorkArea& o = area("psi_nagl");
        o.go_to(1);
        {
            db::AreaGuard g(o.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(o, "typ_zamow", Value(c.kind));
            db::put_field(o, "typ_dok", Value(c.type));
            db::_db_unlock(0);
        }
        mv::assign(c.setting, Value(c.value));
        int mode = 0;
        std::string symbol, said;
        auto d = platform::Seam<bool(platform::expr::Args&)>::StandIn(
            sales::faktura, [&](platform::expr::Args& a) {
                mode = static_cast<int>(a[0].as_num());
                symbol = a[4].as_str();
                return false;
            });
        if (c.mode == 0) {
            keys()
                .action([&] { said = platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        }
        EXPECT_FALSE(pepsi::psi2vorna());
        EXPECT_EQ(mode, c.mode) << c.kind << c.type;
        if (c.mode) {
            EXPECT_EQ(symbol, "Fa ") << c.kind;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.kind << c.type << "\n" << said;
        }
        EXPECT_EQ(keys().pending(), 0u);
        mv::assign(c.setting, Value("  "));
        EXPECT_EQ(area("psi_nagl").recno(), 1u);
    }
}

// The order's lines into the editor's items: an export document's items at rate "J" (an
// intra-Community supply's at "E") whatever the goods say; a line whose goods card is missing
// ends the copy there, the lines before it kept and counted in the totals; an order without
// lines is no fault for an offer's kinds only.
TEST_F(OrderDocument, TheLinesOfTheOrderIntoTheEditorsItems) {
    int nr = 0;
    for (const char* mat : {"A", "B", "X", "A"})
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"nr_poz", Value(platform::padl(std::to_string(++nr), 5))},
                        {"symb_prod", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(2)},
                        {"cena_net", Value(5.0)}});
    for (const auto& [exp, symbol] : {std::pair{"T", "J"}, std::pair{"W", "E"}}) {
        begin();
        mv::assign("_czy_export", Value(exp));
        area("tymczas").table().zap();
        std::string kind, said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(pepsi::psi_wpisz("     1", kind, Value(true)));
        EXPECT_EQ(kind, "ZADP");
        EXPECT_NE(said.find("Brak towaru: X        w magazynie:   1 !"), std::string::npos) << said;
        db::WorkArea& t = area("tymczas");
        std::vector<std::string> items;
        for (t.go_top(); !t.eof(); t.skip())
            if (!t.table().deleted())
                items.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                                db::field_text(t, "vat_symbol"));
        EXPECT_EQ(items, (std::vector<std::string>{std::string("A ") + symbol,
                                                   std::string("B ") + symbol}))
            << exp;
        // The totals computed again (the rate table here has "E", not the export's "J").
        if (std::string(exp) == "W") {
            EXPECT_NEAR(mv::num("global_wart"), 20.00, 0.001);
        }
    }
    // The order without its lines.
    {
        db::WorkArea& p = area("psi_poz");
        db::AreaGuard g(p.number());
        for (p.go_top(); !p.eof(); p.skip()) {
            ASSERT_TRUE(db::_rec_lock());
            p.delete_record();
            db::_db_unlock(1);
        }
    }
    for (const auto& [kind_of_order, ok] : {std::pair{"ZRDP", true}, std::pair{"ZADP", false}}) {
        db::WorkArea& o = area("psi_nagl");
        o.go_to(1);
        {
            db::AreaGuard g(o.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(o, "typ_zamow", Value(kind_of_order));
            db::_db_unlock(0);
        }
        begin();
        std::string kind, said;
        if (!ok) {
            keys()
                .action([&] { said = platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        }
        EXPECT_EQ(pepsi::psi_wpisz("     1", kind, Value(true)), ok) << kind_of_order;
        EXPECT_EQ(kind, kind_of_order);
        EXPECT_EQ(keys().pending(), 0u);
        if (!ok) {
            EXPECT_NE(said.find("Brak pozycji dla zamówienia Pepsi o odnośniku:      1\" !"),
                      std::string::npos)
                << said;
        }
    }
}

// The items' VAT kept for a later correction: the goods card's ("S") where the enterprise pays
// VAT, "E" where it does not.
TEST_F(OrderDocument, AnItemsOldVatIsTheCardsOnlyForAPayerOfVat) {
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    add("psi_poz", {{"zaklad", Value("1")},
                    {"odnosnik", Value("     1")},
                    {"nr_poz", Value("    1")},
                    {"symb_prod", Value("A")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(2)},
                    {"cena_net", Value(5.0)}});
    struct Back {
        Value p_vat = mv::value("p_vat");
        ~Back() { mv::assign("p_vat", p_vat); }
    } back;
    for (const auto& [p_vat, old_vat] : {std::pair{true, "S"}, std::pair{false, "E"}}) {
        SCOPED_TRACE(p_vat);
        begin();
        mv::assign("p_vat", Value(p_vat));
        area("tymczas").table().zap();
        std::string kind;
        EXPECT_TRUE(pepsi::psi_wpisz("     1", kind, Value(true)));
        db::WorkArea& t = area("tymczas");
        std::vector<std::string> items;
        for (t.go_top(); !t.eof(); t.skip())
            if (!t.table().deleted())
                items.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                                db::field_text(t, "vat_symbol") + " " +
                                db::field_text(t, "old_vat"));
        EXPECT_EQ(items, std::vector<std::string>{std::string("A S ") + old_vat});
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The price of a line: an order of kind ZASN or ZRDN whose line carries no price takes the
// goods' sale price of the document (the price chain, here 8.40); a line with its price, or a line
// of another kind, keeps the order's price. One order per case, one of A each, on a net document.
TEST_F(OrderDocument, ALineWithoutAPriceTakesTheGoodsPriceForZasnAndZrdnOnly) {
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    auto chain = platform::Seam<double(const std::string&)>::StandIn(
        sales::sale_price_of_card, [](const std::string&) { return 8.40; });
    const struct {
        const char* odn;
        const char* kind;
        double cena_net, price;
    } cases[] = {{"    11", "ZASN", 0, 8.40},    {"    12", "ZRDN", 0, 8.40},
                 {"    13", "ZASN", 2.50, 2.50}, {"    14", "ZADP", 0, 0},
                 {"    15", "ZRDP", 0, 0},       {"    16", "ZSDP", 3.10, 3.10}};
    for (const auto& c : cases) {
        add("psi_nagl", {{"zaklad", Value("1")},
                         {"odnosnik", Value(c.odn)},
                         {"typ_zamow", Value(c.kind)},
                         {"typ_dok", Value("I")}});
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value(c.odn)},
                        {"nr_poz", Value("    1")},
                        {"symb_prod", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"cena_net", Value(c.cena_net)}});
    }
    begin();
    for (const auto& c : cases) {
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        t.go_top();
        std::string kind;
        EXPECT_TRUE(pepsi::psi_wpisz(c.odn, kind, Value(true))) << c.kind;
        EXPECT_EQ(kind, c.kind);
        t.go_top();
        ASSERT_FALSE(t.eof()) << c.kind;
        EXPECT_NEAR(db::field_num(t, "cena_sp"), c.price, 1e-9) << c.kind << " " << c.cena_net;
        EXPECT_NEAR(db::field_num(t, "cena_pobon"), c.price, 1e-9) << c.kind;
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.price, 1e-9) << c.kind;
        EXPECT_NEAR(db::field_num(t, "kw_podatku"), c.price * 0.23, 0.005) << c.kind;
    }
}

// The only item of a new document refused by the stock check (50 of A ordered, 10 on hand, the
// maximum declined) stays as the document's blank item, which the next line (B) then fills: one
// item, B, valued 2 x 5.00.
TEST_F(OrderDocument, TheOnlyItemRefusedIsFilledByTheNextLine) {
    for (auto [nr, mat, il] : {std::tuple{"    1", "A", 50}, std::tuple{"    2", "B", 2}})
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value("     1")},
                        {"nr_poz", Value(nr)},
                        {"symb_prod", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(il)},
                        {"cena_net", Value(5.0)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    ASSERT_EQ(on_hand("A"), 10);
    mv::assign("sp_uj_stan", Value(false));
    begin();
    db::WorkArea& t = area("tymczas");
    t.table().zap();
    {
        db::AreaGuard g(t.number());
        ASSERT_TRUE(db::_appe_blan());  // the editor's blank item of a new document
    }
    keys().key('N');  // the maximum declined
    std::string kind;
    EXPECT_TRUE(pepsi::psi_wpisz("     1", kind, Value(true)));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> items;
    for (t.go_top(); !t.eof(); t.skip())
        items.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                        platform::str(db::field_num(t, "ilosc"), 1, 0));
    EXPECT_EQ(items, (std::vector<std::string>{"B 2"}));
    EXPECT_EQ(t.table().record_count(), 1u);  // the blank item itself, not a new one beside it
    t.go_top();
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 10.00, 1e-9);
    EXPECT_EQ(on_hand("A"), 10);
}

// A line the stock cut (15 ordered, the maximum on hand taken) saved with the document: on a net
// document 10 of A at 5.00, on a gross one 5 of B at 5.00 net (6.15 gross). The saved line and
// header carry the values of what was taken: net, VAT and, before discount, quantity x price.
TEST_F(OrderDocument, ALineCutToTheStockIsSavedWithTheValuesOfWhatWasTaken) {
    add("psi_nagl", {{"zaklad", Value("1")},
                     {"odnosnik", Value("     2")},
                     {"typ_zamow", Value("ZADP")},
                     {"typ_dok", Value("I")},
                     {"nr_zamow", Value(1002)},
                     {"kontrahent", Value("     1")}});
    for (auto [odn, mat] : {std::pair{"     1", "A"}, std::pair{"     2", "B"}})
        add("psi_poz", {{"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    1")},
                        {"symb_prod", Value(mat)},
                        {"magazyn", Value(1)},
                        {"jm", Value("szt")},
                        {"ilosc", Value(15)},
                        {"cena_net", Value(5.0)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    ASSERT_EQ(on_hand("A"), 10);
    ASSERT_EQ(on_hand("B"), 5);
    const struct {
        uint32_t order;
        bool net;
        double ilosc, wartosc, vat, wart_obl;
    } cases[] = {{1, true, 10, 50.00, 11.50, 50.00}, {2, false, 5, 25.00, 5.75, 30.75}};
    for (const auto& c : cases) {
        const size_t before = live("naglowek").size();
        area("psi_nagl").go_to(c.order);
        begin();
        area("tymczas").table().zap();  // the new document's own work table
        std::string kind;
        keys().key('T');  // the maximum the stock allows
        auto d = platform::Seam<bool(platform::expr::Args&)>::StandIn(
            sales::faktura, [&](platform::expr::Args&) {
                mv::assign("_czy_vat", Value(c.net));
                EXPECT_TRUE(pepsi::psi_wpisz(mv::text("_odn_psi"), kind, Value(true)));
                return save();
            });
        ASSERT_TRUE(pepsi::psi2vorna()) << c.net;
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_EQ(live("naglowek").size(), before + 1) << c.net;
        db::WorkArea& n = saved_header();
        EXPECT_NEAR(db::field_num(n, "wartosc"), c.wartosc, 1e-9) << c.net;
        EXPECT_NEAR(db::field_num(n, "kw_podatku"), c.vat, 1e-9) << c.net;
        const std::string odn = db::field_text(n, "odnosnik");
        db::WorkArea& p = area("pozycje");
        int lines = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            // The document's line itself, not its shares of the lots.
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn ||
                platform::alltrim(db::field_text(p, "nr_poz")) == "0")
                continue;
            ++lines;
            EXPECT_EQ(db::field_num(p, "ilosc"), c.ilosc) << c.net;
            EXPECT_NEAR(db::field_num(p, "wartosc_p"), c.wartosc, 1e-9) << c.net;
            EXPECT_NEAR(db::field_num(p, "kw_podatku"), c.vat, 1e-9) << c.net;
            EXPECT_NEAR(db::field_num(p, "wart_obl"), c.wart_obl, 1e-9) << c.net;
        }
        EXPECT_EQ(lines, 1) << c.net << ::testing::PrintToString(items(std::stoi(odn)));
    }
}

// On a document priced gross the order's net price becomes gross at the goods' rate, except on an
// export ("T") or an intra-Community supply ("W"), whose items keep the net price at their own
// rate (J, E). Two of A at 5.00 net.
TEST_F(OrderDocument, AnExportPricedGrossKeepsTheOrdersNetPrice) {
    add("psi_poz", {{"zaklad", Value("1")},
                    {"odnosnik", Value("     1")},
                    {"nr_poz", Value("    1")},
                    {"symb_prod", Value("A")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(2)},
                    {"cena_net", Value(5.0)}});
    ASSERT_NO_FATAL_FAILURE(cards_at_23());
    const struct {
        const char* exp;
        double price;
        const char* symbol;
    } cases[] = {{"T", 5.00, "J"}, {"W", 5.00, "E"}, {" ", 6.15, "S"}};
    begin();
    for (const auto& c : cases) {
        mv::assign("_czy_vat", Value(false));
        mv::assign("_czy_export", Value(c.exp));
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        t.go_top();
        std::string kind;
        EXPECT_TRUE(pepsi::psi_wpisz("     1", kind, Value(true))) << c.exp;
        t.go_top();
        ASSERT_FALSE(t.eof()) << c.exp;
        EXPECT_NEAR(db::field_num(t, "cena_sp"), c.price, 1e-9) << c.exp;
        EXPECT_EQ(platform::alltrim(db::field_text(t, "vat_symbol")), c.symbol) << c.exp;
        EXPECT_NEAR(db::field_num(t, "wart_brut"), 2 * c.price, 1e-9) << c.exp;
    }
}

}  // namespace
