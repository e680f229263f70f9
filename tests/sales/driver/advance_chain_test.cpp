// Advance-invoice chains as the save and the header of a chain document use them: which document
// of a chain took its goods off stock (walked back to the first document and forward to the
// end), whether the chain ends closed with the document, the share of the earlier advances a
// line carries at their rates, and the check that the document still adds value.
#include <string>
#include <tuple>
#include <vector>

#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
using stock_testing::ScreenShot;
namespace db = platform::db;
namespace mv = platform::memvar;

class Driver3aAdvanceChain : public DriverSave {
  protected:
    static std::string ref(int i) { return platform::str(i, 6); }
    // A chain of n advance invoices, gross 123 each (net 100, VAT 23), with references of its own
    // (the shared header table is never emptied); the documents of moving (1-based) took the
    // goods off stock; the last one's link is last_link. Their header records, in chain order.
    std::vector<uint32_t> chain(int n, std::vector<int> moving = {}, const char* last_link = "") {
        std::vector<uint32_t> recs;
        const int base = next_;
        next_ += 100;
        for (int i = base + 1; i <= base + n; ++i) {
            bool moves = false;
            for (int m : moving) moves = moves || base + m == i;
            recs.push_back(
                add("naglowek",
                    {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(i))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(std::to_string(i))},
                     {"data_dok", Value(platform::make_date(2024, 3, 1 + i % 28))},
                     {"odn_poprz", Value(i == base + 1 ? ref(-1) : ref(i - 1))},
                     {"odn_nast", Value(i == base + n ? std::string(last_link) : ref(i + 1))},
                     {"czy_nic", Value(!moves)},
                     {"wartosc", Value(100)},
                     {"kw_podatku", Value(23)}}));
        }
        // The kind's counter where the chain's saves leave it: a new invoice is numbered after.
        db::WorkArea& d = area("dokument");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (d.table().deleted() || db::field_text(d, "dokument") != "Fa ") continue;
            db::AreaGuard g(d.number());
            EXPECT_TRUE(db::_rec_lock());
            db::put_field(d, "nr_dow_os", Value(base + n));
            d.table().flush_record();
            db::_db_unlock(0);
        }
        area("naglowek").set_order(3);
        return recs;
    }
    // A new invoice of 2 x A at 60 net closing a chain of one advance that took no stock, its
    // lines reserved: the goods are worth 147.60; the first advance paid 123 of it, this invoice
    // the rest. The delivery date of advances is the document's date (sp_zaldost 1).
    void closing_invoice() {
        const std::vector<uint32_t> recs = chain(1);
        ASSERT_TRUE(closing_lines(recs[0]));
    }
    // The closing invoice's lines of 2 x A at 60 net against the advance at record ADVANCE, with
    // the editor's sums of them; false where the line check refuses them.
    bool closing_lines(uint32_t advance) {
        begin();
        lines({{"A", 2, 60}});
        mv::assign("f_zalicz", Value(true));
        mv::assign("rek_num", Value(static_cast<double>(advance)));
        mv::assign("no_stany", Value(true));
        mv::assign("_typ", Value("nic"));
        mv::assign("_czy_vat", Value(false));
        mv::assign("_odnosnik", Value(ref(1)));
        mv::assign("mozna_zmienic", Value(true));
        set("sp_zaldost", Value(1));
        mv::assign("PTUZalPop", Value::array());
        // The editor's sums of the lines.
        platform::suite::getsetptu_set(Value("ALL"), 3, 0);
        platform::suite::getsetptu_set(Value("S"), 1, 120);
        platform::suite::getsetptu_set(Value("S"), 2, 27.6);
        platform::suite::getsetptu_set(Value("S"), 3, 147.6);
        db::areas().select_area(area("tymczas").number());
        return sales::s_ok_ilosc(0);
    }
    int next_ = 0;
};

// The walk finds the document that moved the chain's stock wherever it stands; when none did,
// the operator is asked whether this one takes it over (a secondary cash document is told it
// cannot).
TEST_F(Driver3aAdvanceChain, TheStockMovingDocumentIsFoundBackwardsAndForwardsOrTakenOver) {
    struct Case {
        int length, from;
        std::vector<int> moving;
        bool wtor_kas;
        int answer;  // 0 nothing asked, 'T' or 'N'
        int result;
        bool mozna;
    };
    for (const Case& c : {Case{5, 5, {3}, false, 0, 0, false},  // back over the fourth
                          Case{5, 2, {4}, false, 0, 0, false},  // back to the first, then on
                          Case{4, 2, {}, false, 'T', 1, true}, Case{4, 2, {}, false, 'N', 0, true},
                          Case{3, 1, {}, true, 0, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.length) + " from " + std::to_string(c.from));
        const std::vector<uint32_t> recs = chain(c.length, c.moving);
        ScreenShot shot;
        if (c.answer)
            keys().action(shot.take()).key(c.answer);
        else if (c.wtor_kas)
            keys().action(shot.take()).key(platform::term::K_ENTER);
        bool mozna = true;
        EXPECT_EQ(sales::spr_akt_st(recs[static_cast<size_t>(c.from - 1)], mozna, c.wtor_kas),
                  c.result);
        EXPECT_EQ(mozna, c.mozna);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.answer) {
            EXPECT_NE(shot.text.find("Chcesz teraz przeprowadzić"), std::string::npos);
        }
        if (c.wtor_kas) {
            EXPECT_NE(shot.text.find("kasowy nie może"), std::string::npos);
        }
    }
}

// A chain whose first document is a secondary one, issued from a primary document that took the
// goods off stock: no document of the chain moved stock, yet none may take it over and nothing is
// asked. The same chain issued from a primary document without stock effect asks.
TEST_F(Driver3aAdvanceChain, AChainIssuedFromAStockMovingPrimaryDocumentTakesNoStockOver) {
    for (const bool primary_moves : {true, false}) {
        SCOPED_TRACE(primary_moves ? "primary moved stock" : "primary did not");
        const std::string nr = primary_moves ? "P1" : "P2";
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(ref(primary_moves ? 8301 : 8302))},
                         {"dokument", Value("WZ ")},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(platform::make_date(2024, 3, 10))},
                         {"czy_nic", Value(!primary_moves)}});
        const std::vector<uint32_t> recs = chain(3);
        edit("naglowek", recs[0],
             {{"wtorny", Value(1)},
              {"opis", Value("WZ  " + platform::padr(nr, 50) + " 10.03.2024\r\n")}});
        ScreenShot shot;
        if (!primary_moves) keys().action(shot.take()).key('N');
        bool mozna = true;
        EXPECT_EQ(sales::spr_akt_st(recs[2], mozna), 0);
        EXPECT_EQ(mozna, !primary_moves);
        EXPECT_EQ(keys().pending(), 0u);
        if (!primary_moves) {
            EXPECT_NE(shot.text.find("Chcesz teraz przeprowadzić"), std::string::npos);
        }
    }
}

TEST_F(Driver3aAdvanceChain, AWalkOfMoreThanSixtyDocumentsOrABrokenLinkIsNotExamined) {
    const std::vector<uint32_t> recs = chain(61);
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    bool mozna = true;
    EXPECT_EQ(sales::spr_akt_st(recs.back(), mozna), 0);
    EXPECT_NE(shot.text.find("60 dokumentów"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);

    const std::vector<uint32_t> two = chain(2);
    edit("naglowek", two[1], {{"odn_poprz", Value(ref(9999))}});
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(sales::spr_akt_st(two[1], mozna), 0);
    EXPECT_NE(shot.text.find("\"9999\"!"), std::string::npos);
}

// The rows of a chain from its first document: the whole chain, up to a document, or only those
// before it; the stock-moving document among those listed, and whether the walk reached the end.
TEST_F(Driver3aAdvanceChain, TheChainIsListedWholeUpToOrBeforeADocument) {
    const std::vector<uint32_t> recs = chain(3, {2});
    const int base = next_ - 100;
    struct Case {
        int extent;
        std::vector<int> listed;
        int moving;  // 0: none listed
        bool end;
    };
    for (const Case& c :
         {Case{0, {1, 2, 3}, 2, true}, Case{1, {1, 2}, 0, false}, Case{2, {1}, 0, false}}) {
        SCOPED_TRACE(c.extent);
        std::string odn_akt = "x";
        bool end = true;
        const Value rows = sales::zal_doki(Value(static_cast<double>(recs[1])), Value(c.extent),
                                           &odn_akt, false, false, &end);
        std::vector<std::string> refs;
        for (const Value& r : rows.arr()) refs.push_back(r.at(1).as_str());
        std::vector<std::string> expected;
        for (int i : c.listed) expected.push_back(ref(base + i));
        EXPECT_EQ(refs, expected);
        if (!rows.arr().empty()) {
            EXPECT_DOUBLE_EQ(rows.at(1).at(4).as_num(), 123);
        }
        EXPECT_EQ(odn_akt, c.moving ? ref(base + c.moving) : "");
        EXPECT_EQ(end, c.end);
    }
}

// Closing: what the chain's documents invoiced plus the amount added must cover the chain's
// value (to the grosz); a closed chain saved again without adding anything is offered for
// reopening instead.
TEST_F(Driver3aAdvanceChain, TheChainIsOfferedForClosingOnlyWhenItsValueIsCovered) {
    struct Case {
        double wart_dod, wart_poz;
        const char* last_link;
        int answer;  // 0 nothing asked
        bool closed;
        const char* question;
    };
    for (const Case& c :
         {Case{123, 369, "", platform::term::K_ENTER, true, "Chcesz zamknąć ciąg faktur?"},
          Case{122.99, 369, "", 0, false, ""},
          Case{123, 369, "", 'N', false, "Chcesz zamknąć ciąg faktur?"},
          Case{0, 246, "ZAMK", platform::term::K_ENTER, true, "otworzyć ponownie"},
          Case{0, 246, "ZAMK", 'T', false, "otworzyć ponownie"},
          Case{10, 246, "ZAMK", 'N', false, "Chcesz zamknąć ciąg faktur?"}}) {
        SCOPED_TRACE(std::to_string(c.wart_dod) + " of " + std::to_string(c.wart_poz) + " " +
                     c.last_link);
        const std::vector<uint32_t> recs = chain(2, {}, c.last_link);
        area("naglowek").go_to(recs.back());
        ScreenShot shot;
        if (c.answer) keys().action(shot.take()).key(c.answer);
        Value next("x");
        EXPECT_EQ(
            sales::zamk_c_zal_full(db::field_value(area("naglowek"), "odnosnik"), Value(c.wart_dod),
                                   Value(c.wart_poz), Value(), Value(true), Value(), next),
            c.closed);
        EXPECT_EQ(next.as_str(), c.closed ? "ZAMK" : "");
        EXPECT_EQ(keys().pending(), 0u);
        if (c.answer) {
            EXPECT_NE(shot.text.find(c.question), std::string::npos);
        }
    }
}

// The chain-closing check of the document services: the chain of the header examined, its value
// from the chain; with the question off a closed chain is still asked about closing.
TEST_F(Driver3aAdvanceChain, TheClosingCheckAsksAboutTheHeaderItStandsOn) {
    const std::vector<uint32_t> recs = chain(2, {}, "ZAMK");
    area("naglowek").go_to(recs.back());
    ScreenShot shot;
    keys().action(shot.take()).key('N');
    EXPECT_FALSE(sales::zamk_c_zal(false));
    EXPECT_NE(shot.text.find("Chcesz zamknąć ciąg faktur?"), std::string::npos);
    EXPECT_EQ(area("naglowek").recno(), recs.back());
}

// The order behind a chain: the lines of its first document's description naming stored
// documents (kind, number, date), the last one found.
TEST_F(Driver3aAdvanceChain, TheOrderOfAChainIsFoundFromItsFirstDocumentsDescription) {
    const uint32_t order = add("naglowek", {{"przeds", Value("0001")},
                                            {"zaklad", Value("1")},
                                            {"odnosnik", Value(ref(50))},
                                            {"dokument", Value("Zo ")},
                                            {"nr_dowodu", Value("7/2024")},
                                            {"data_dok", Value(platform::make_date(2024, 2, 20))}});
    (void)order;
    const std::vector<uint32_t> recs = chain(3);
    db::WorkArea& n = area("naglowek");
    const std::string line = "Zo  " + platform::padr("7/2024", 50) + " " +
                             platform::dtoc(platform::make_date(2024, 2, 20)) + "\r\n";
    const std::string missing = "Zo  " + platform::padr("8/2024", 50) + " " +
                                platform::dtoc(platform::make_date(2024, 2, 21)) + "\r\n";
    edit("naglowek", recs[0], {{"opis", Value(line + missing)}});
    n.go_to(recs[1]);
    EXPECT_EQ(sales::f_daj_zamow(recs[2]), "?" + ref(50));
    EXPECT_EQ(n.recno(), recs[1]);
    EXPECT_EQ(sales::f_daj_zamow(0), "");
}

// The share of an earlier advance carried by a line whose goods it invoiced at another rate:
// the earlier document's gross scaled by the item's part of its items, VAT by that rate.
TEST_F(Driver3aAdvanceChain, ALineCarriesItsShareOfTheEarlierAdvancesAtTheirRates) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(1))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("1")},
                     {"data_dok", Value(platform::make_date(2024, 3, 1))},
                     {"wartosc", Value(813.01)},
                     {"kw_podatku", Value(186.99)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(ref(1))},
                    {"nr_poz", Value("    1")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"vat_symbol", Value("S")},
                    {"wartosc_p", Value(406.50)},
                    {"kw_podatku", Value(93.50)}});
    // The earlier document's items came to 2000 gross.
    const Value earlier = Value::array({Value::array(
        {Value(ref(1)), Value::array(), Value::array({Value(1626.02), Value(373.98)})})});
    auto line = [&](const char* vat) {
        area("tymczas").table().zap();
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"vat_symbol", Value(vat)},
                        {"poprz_net", Value(9)},
                        {"poprz_vat", Value(9)}});
        db::areas().select_area(area("tymczas").number());
    };
    const double stbr = platform::suite::stbr(Value("S"), true);
    const double share_vat = platform::e_round(250 * stbr / 100, 2);

    line("A");
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_TRUE(sales::f_poprzpoz(earlier, "    1"));
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "poprz_vat"), share_vat);
    EXPECT_DOUBLE_EQ(db::field_num(t, "poprz_net"), 250 - share_vat);
    EXPECT_NE(shot.text.find("Wyliczono wartość NETTO"), std::string::npos);

    // The same rate as before: nothing is carried.
    line("S");
    EXPECT_TRUE(sales::f_poprzpoz(earlier, "    1"));
    EXPECT_EQ(db::field_num(t, "poprz_net"), 0);
    EXPECT_EQ(db::field_num(t, "poprz_vat"), 0);
    EXPECT_EQ(keys().pending(), 0u);

    // An item number the earlier document lacks: told, and nothing carried.
    line("A");
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_TRUE(sales::f_poprzpoz(earlier, "    2"));
    EXPECT_EQ(db::field_num(t, "poprz_net"), 0);
    EXPECT_NE(shot.text.find("Brak pozycji 2 dla towaru: A"), std::string::npos);

    // A share to the grosz: an item of 300.10 gross of the 2000.00 carries 150.05 of the
    // 1000.00, at 23 % 28.06 VAT (150.05 x 23 / 123 = 28.058) and 121.99 net.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(ref(1))},
                    {"nr_poz", Value("    3")},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"vat_symbol", Value("S")},
                    {"wartosc_p", Value(244.00)},
                    {"kw_podatku", Value(56.10)}});
    line("A");
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(sales::f_poprzpoz(earlier, "    3"));
    EXPECT_DOUBLE_EQ(db::field_num(t, "poprz_vat"), 28.06);
    EXPECT_DOUBLE_EQ(db::field_num(t, "poprz_net"), 121.99);
    EXPECT_EQ(keys().pending(), 0u);
}

// A document whose gross does not exceed what the earlier advances invoiced is issued only when
// the operator insists.
TEST_F(Driver3aAdvanceChain, ADocumentNotAddingToItsChainIsIssuedOnlyWhenConfirmed) {
    state_ = std::make_unique<mv::PrivateScope>();
    auto earlier = [](double net, double vat) {
        return Value::array(
            {Value::array({Value(ref(1)), Value::array({Value::array({Value(net), Value(vat)})}),
                           Value::array({Value(net), Value(vat)})})});
    };
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    platform::suite::getsetptu_set(Value("S"), 1, 100);
    platform::suite::getsetptu_set(Value("S"), 2, 23);
    platform::suite::getsetptu_set(Value("S"), 3, 123);
    state_->declare("PTUZalPop", earlier(100, 22.99));
    EXPECT_TRUE(sales::fz_spr_str());
    EXPECT_EQ(keys().pending(), 0u);
    mv::assign("PTUZalPop", earlier(100, 23));
    for (int answer : {'N', 'T'}) {
        ScreenShot shot;
        keys().action(shot.take()).key(answer);
        EXPECT_EQ(sales::fz_spr_str(), answer == 'T');
        EXPECT_NE(shot.text.find("mniejsza od sumy poprzednich zaliczek"), std::string::npos);
    }
}

}  // namespace

namespace {

// The save of an advance invoice that pays the rest of its chain: the operator closes the chain,
// and since no document of the chain took the goods off stock yet, this one takes it over: its
// goods leave stock and its header is the chain's closed last document, linked to the one before.
TEST_F(Driver3aAdvanceChain, TheInvoiceClosingItsChainTakesTheChainsStockOver) {
    closing_invoice();
    ASSERT_FALSE(HasFatalFailure());
    const double before = on_hand("A");
    std::vector<std::string> screens;
    // The payment window's fields, the closing question (yes), the stock question (yes).
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER,
                  platform::term::K_ENTER, platform::term::K_ENTER, int('T')})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    ASSERT_TRUE(save());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens.size(), 6u);
    EXPECT_NE(screens[4].find("Chcesz zamknąć ciąg faktur?"), std::string::npos);
    EXPECT_NE(screens[5].find("Chcesz teraz przeprowadzić aktualizację?"), std::string::npos);
    EXPECT_TRUE(mv::log("byl_zapis"));
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "odn_nast")), "ZAMK");
    EXPECT_FALSE(db::field_value(n, "czy_nic").as_log());
    EXPECT_EQ(db::field_text(n, "odn_poprz"), ref(1));
    EXPECT_EQ(on_hand("A"), before - 2);
}

// With the sale date only shown and following the delivery date, and the delivery date of an
// advance asked for when the goods leave the stock: the header gave the invoice closing its
// chain the delivery date 15.03.2024 and so its sale date; the goods taken off stock at its save
// are delivered on 12.03.2024, typed then, and the sale date follows: its header holds 12.03
// for both.
TEST_F(Driver3aAdvanceChain, TheInvoiceClosingItsChainIsSoldOnTheDeliveryDateItsStockGets) {
    closing_invoice();
    ASSERT_FALSE(HasFatalFailure());
    set("sp_cspgray", Value(true));
    set("sp_zaldost", Value(2));
    mv::assign("_data_dost", Value(platform::make_date(2024, 3, 15)));
    mv::assign("_data_wpl", Value(platform::make_date(2024, 3, 15)));
    // The payment window's fields, the closing question (yes), the stock question (yes), the
    // delivery date.
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER,
                  platform::term::K_ENTER, platform::term::K_ENTER, int('T')})
        keys().key(k);
    keys().type("12032024").key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_FALSE(db::field_value(n, "czy_nic").as_log());
    EXPECT_EQ(platform::dtoc(db::field_value(n, "data_dost").date()), "12.03.2024");
    EXPECT_EQ(platform::dtoc(db::field_value(n, "data_wpl").date()), "12.03.2024");
}

// The closing invoice takes the stock over with a line short of stock (7 of B, 5 on hand; the
// operator declines the maximum): that line's quantity and values are cleared, the line after
// it is still reserved, and the invoice is not saved, its chain left open.
TEST_F(Driver3aAdvanceChain, TheClosingInvoiceWithALineShortOfStockIsNotSaved) {
    const std::vector<uint32_t> recs = chain(1);
    begin();
    lines({{"B", 7, 10}, {"A", 2, 60}});
    mv::assign("f_zalicz", Value(true));
    mv::assign("rek_num", Value(static_cast<double>(recs[0])));
    mv::assign("no_stany", Value(true));
    mv::assign("_typ", Value("nic"));
    mv::assign("_czy_vat", Value(false));
    mv::assign("_odnosnik", Value(ref(1)));
    mv::assign("mozna_zmienic", Value(true));
    set("sp_zaldost", Value(1));
    set("sp_uj_stan", Value(false));
    // The goods are worth 233.70; the first advance paid 123 of it, this invoice the rest.
    mv::assign("PTUZalPop", Value::array());
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    platform::suite::getsetptu_set(Value("S"), 1, 190);
    platform::suite::getsetptu_set(Value("S"), 2, 43.7);
    platform::suite::getsetptu_set(Value("S"), 3, 233.7);
    const auto taken_off = [this](const char* mat) {
        return num(records("11", mat, 1).front().recno, "zdjety");
    };
    std::vector<std::string> screens;
    // The payment window's fields, the closing question (yes), the stock question (yes), the
    // offer of the most there is of B (no).
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER,
                  platform::term::K_ENTER, platform::term::K_ENTER, int('T'), int('N')})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_FALSE(save());
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens.size(), 7u);
    EXPECT_NE(screens[5].find("Chcesz teraz przeprowadzić aktualizację?"), std::string::npos);
    EXPECT_NE(screens[6].find("Czy wpisać maksymalną wartość ?"), std::string::npos) << screens[6];
    EXPECT_FALSE(mv::log("byl_zapis"));
    EXPECT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(recs[0]);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "odn_nast")), "");
    db::WorkArea& b = work_line("B");
    for (const char* f : {"ilosc", "wartosc_p", "kw_podatku", "wart_obl"})
        EXPECT_EQ(db::field_num(b, f), 0) << f;
    db::WorkArea& a = work_line("A");
    EXPECT_EQ(db::field_num(a, "ilosc"), 2);
    EXPECT_EQ(db::field_num(a, "wart_obl"), 120);
    // The line of A, the one after the refused line, is taken off its card; nothing of B.
    EXPECT_EQ(taken_off("A"), 2);
    EXPECT_EQ(taken_off("B"), 0);
}

}  // namespace

namespace {

// The invoice closing its chain killed at each of its save's points and journal points, then
// before each change it makes to a file: after the next start's recovery the documents, their
// lines and the stock are as before the save or as a whole save leaves them, never between.
TEST_F(Driver3aAdvanceChain, TheClosingInvoiceKilledAtEveryPointIsWhollyThereOrAbsent) {
    chain(1);
    db::areas().close_all();
    restart();
    // The save's time and the day's dates it stamps left out.
    const auto state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    const zel_test::TablesState before = state();
    zel_test::TablesState after;
    std::vector<zel_test::TablesState> left;
    db::areas().close_all();
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        area("naglowek").set_order(3);
        if (!closing_lines(1)) return false;
        // The payment window's fields, the closing question (yes), the stock question (yes).
        for (int k : {platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER,
                      platform::term::K_ENTER, platform::term::K_ENTER, int('T')})
            keys().key(k);
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun& run) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        // The line's quantity the killed editor took off stock goes back at the next start.
        db::areas().close_all();
        stock::zeruj_zdjete(db::przeds_path());
        restart();
        zel_test::expect_open_tables_agree();
        if (run.killed) {
            left.push_back(state());
        } else {
            after = state();
            EXPECT_EQ(live("naglowek").size(), 2u);
        }
    };
    const auto [points, changes] = rounds.run(loop, 600);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    ASSERT_NE(before, after);
    int whole = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_TRUE(left[i] == before || left[i] == after)
            << "killed run " << i + 1 << ": " << zel_test::state_difference(left[i], before)
            << " / " << zel_test::state_difference(left[i], after);
        whole += left[i] == after;
    }
    EXPECT_GT(whole, 2);
}

// The header of a new advance invoice starts a chain (the operator agrees), which then has no
// stock-moving document, so the invoice is offered that role; a chain document priced net is
// switched to gross. An edited later document of a chain finds its chain from its own links and
// carries the VAT structure of the documents before it.
TEST_F(Driver3aAdvanceChain, TheHeaderStartsAChainOrFindsTheOneOfTheEditedDocument) {
    begin();
    set("sp_zaldost", Value(1));
    mv::assign("_czy_vat", Value(true));
    mv::assign("f_zalicz", Value(true));
    Value rek(0), no_stany(true), exp("N"), ptu = Value::array(), odn(ref(0)), mozna(true);
    std::vector<std::string> screens;
    for (int k : {int('T'), int(platform::term::K_ENTER), int('T'), int(platform::term::K_ENTER)})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_TRUE(sales::spr_f_zalicz(true, rek, no_stany, false, exp, ptu, odn, mozna));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[0].find("Chcesz rozpocząć nowy ciąg"), std::string::npos);
    EXPECT_NE(screens[1].find("Zostanie założony nowy ciąg"), std::string::npos);
    EXPECT_NE(screens[2].find("Chcesz teraz przeprowadzić aktualizację?"), std::string::npos);
    EXPECT_NE(screens[3].find("liczony od wartości BRUTTO!"), std::string::npos);
    EXPECT_EQ(rek.as_num(), 0);
    EXPECT_FALSE(no_stany.as_log());
    EXPECT_EQ(mv::value("_data_dost").date(), mv::value("_data_dok").date());
    EXPECT_TRUE(ptu.arr().empty());
    EXPECT_FALSE(mv::log("_czy_vat"));

    // The second of three documents edited: its own record, its stock mark, the first document's
    // VAT structure carried.
    const std::vector<uint32_t> recs = chain(3, {1});
    state_.reset();
    begin(3);
    mv::assign("czy_edycja", Value(true));
    mv::assign("_czy_vat", Value(false));
    area("naglowek").go_to(recs[1]);
    Value rek2(0), no_stany2(false), ptu2 = Value::array();
    EXPECT_TRUE(sales::spr_f_zalicz(true, rek2, no_stany2, false, exp, ptu2, odn, mozna));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(mv::log("f_zalicz"));
    EXPECT_EQ(rek2.as_num(), recs[1]);
    EXPECT_TRUE(no_stany2.as_log());
    ASSERT_EQ(ptu2.arr().size(), 1u);
    EXPECT_EQ(ptu2.at(1).at(1).as_str(), ref(1));
}

// A new chain whose first document is left without the stock update: the title line redrawn
// while the header is confirmed already shows the document as one not changing stock.
TEST_F(Driver3aAdvanceChain, TheTitleOfANewChainDocumentLeftWithoutStockDropsTheStockMark) {
    begin();
    set("sp_zaldost", Value(1));
    mv::assign("_czy_vat", Value(true));
    mv::assign("f_zalicz", Value(true));
    mv::assign("no_stany", Value(false));
    Value rek(0), no_stany(false), exp("N"), ptu = Value::array(), odn(ref(0)), mozna(true);
    std::vector<std::string> screens;
    for (int k : {int('T'), int(platform::term::K_ENTER), int('N'), int(platform::term::K_ENTER)})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_TRUE(sales::spr_f_zalicz(true, rek, no_stany, false, exp, ptu, odn, mozna));
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_TRUE(no_stany.as_log());
    const std::string title = screens[3].substr(0, screens[3].find('\n'));
    EXPECT_NE(title.find("(f. zaliczkowa)"), std::string::npos) << title;
    EXPECT_EQ(title.find("z akt. stanów"), std::string::npos) << title;
}

// Choosing the chain to continue through the document picker, as the header of a new advance
// invoice does (N to the new-chain question): the kind, the document's day and the chain's
// first document chosen continue the chain (its record, its last document's reference, the VAT
// of its documents); Yes to the question, or Esc in the picker, starts a new chain.
TEST_F(Driver3aAdvanceChain, TheChainToContinueIsChosenInThePicker) {
    using platform::term::K_ENTER;
    using platform::term::K_ESC;
    using platform::term::K_HOME;
    begin();
    // The branch's kinds as the program's start copies them, "Fa " a sales invoice that moves
    // stock, and an open chain of two documents of the customer on the document's day (the
    // first took the goods off stock).
    ASSERT_TRUE(documents::przep_dok());
    db::WorkArea& b = area("baza_dok");
    b.go_top();
    ASSERT_EQ(db::field_text(b, "dokument"), "Fa ");
    for (const auto& [name, v] : {std::pair{"oper_kier", "s"}, {"magazyn", "3"}, {"vat", "0"}})
        db::put_field(b, name, Value(v));
    b.table().flush_record();
    const std::string kind = "Fa ";
    const Value day = mv::value("_data_dok");
    std::vector<uint32_t> recs;
    for (int i = 1; i <= 2; ++i)
        recs.push_back(add("naglowek", {{"przeds", Value("0001")},
                                        {"zaklad", Value("1")},
                                        {"odnosnik", Value(ref(900 + i))},
                                        {"dokument", Value(kind)},
                                        {"nr_dowodu", Value("ZAL/" + std::to_string(i))},
                                        {"data_dok", day},
                                        {"kontrahent", Value("     1")},
                                        {"aktualny", Value(true)},
                                        {"odn_poprz", Value(i == 1 ? ref(-1) : ref(901))},
                                        {"odn_nast", Value(i == 1 ? ref(902) : std::string())},
                                        {"czy_nic", Value(i != 1)},
                                        {"wartosc", Value(100)},
                                        {"kw_podatku", Value(23)}}));
    area("naglowek").set_order(3);

    struct Case {
        const char* name;
        std::vector<int> keys;
        bool continued;
    };
    // The picker's way: N, the kind, the document's day, its date, then the document.
    const std::vector<int> to_picker = {'N', K_ENTER, K_HOME, K_ENTER, K_ENTER};
    auto with = [&](std::initializer_list<int> tail) {
        std::vector<int> k = to_picker;
        k.insert(k.end(), tail);
        return k;
    };
    const std::vector<Case> cases = {
        {"the chain's first document chosen", with({K_ENTER}), true},
        // A new chain is announced and the stock question answered no.
        {"Esc in the picker", with({K_ESC, K_ENTER, 'N'}), false},
        {"a new chain asked for", {'T', K_ENTER, 'N'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        mv::assign("f_zalicz", Value(true));
        mv::assign("_czy_vat", Value(false));
        std::vector<std::string> screens;
        for (int k : c.keys)
            keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
        Value rek(0), no_stany(true), exp("N"), ptu = Value::array(), odn(ref(0)), mozna(true);
        EXPECT_TRUE(sales::spr_f_zalicz(true, rek, no_stany, false, exp, ptu, odn, mozna));
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_EQ(screens.size(), c.keys.size());
        if (c.continued) {
            EXPECT_NE(screens.back().find("ZAL/1"), std::string::npos) << screens.back();
            EXPECT_EQ(rek.as_num(), recs[0]);
            EXPECT_EQ(odn.as_str(), ref(902));
            EXPECT_EQ(exp.as_str(), "N");
            // The earlier documents' VAT, one entry per document of the chain.
            EXPECT_EQ(ptu.arr().size(), 2u);
            // The chain's stock went with its first document: not asked, not moved again.
            EXPECT_TRUE(no_stany.as_log());
        } else {
            EXPECT_NE(screens[screens.size() - 2].find("Zostanie założony nowy ciąg"),
                      std::string::npos)
                << screens[screens.size() - 2];
            EXPECT_EQ(rek.as_num(), 0);
            EXPECT_EQ(odn.as_str(), ref(0));
            EXPECT_TRUE(ptu.arr().empty());
        }
        EXPECT_EQ(db::areas().find("naglowek")->order_number(), 3);
    }
}

// The return of an advance: outside a chain the stock-moving document is found without a window;
// in a chain the window offers the chosen document, the whole advance (not for a chain of one)
// and, with the stock update switched on, the return's own items. Esc keeps what came in.
TEST_F(Driver3aAdvanceChain, TheReturnWindowChoosesTheAmountAndTheStockUpdate) {
    using namespace platform::term;
    struct Case {
        const char* what;
        int length;
        std::vector<int> moving;
        std::vector<int> keys;
        bool result;
        int code;
        bool stock;         // the chain's stock-moving document comes back
        const char* shown;  // a text the screen shows at key number at
        size_t at = 0;
    };
    const Case cases[] = {
        {"one document, nothing to choose",
         1,
         {},
         {'x'},
         true,
         1,
         false,
         "Naciśnij dowolny klawisz"},
        {"the whole advance", 2, {1}, {K_SPACE, K_CTRL_W}, true, 2, false, "Wybranego dokumentu"},
        {"the items with the stock update",
         2,
         {1},
         {K_DOWN, K_SPACE, K_UP, K_SPACE, K_SPACE, K_CTRL_W},
         true,
         3,
         true,
         "Zwrot zaliczki"},
        {"items switched off again",
         2,
         {1},
         {K_DOWN, K_SPACE, K_UP, K_SPACE, K_SPACE, K_DOWN, K_SPACE, K_ENTER, K_CTRL_W},
         true,
         1,
         false,
         "\"Kwota zwrotu dotyczy\",",
         7},
        {"Esc", 2, {1}, {K_SPACE, K_ESC}, false, 0, false, "Wybranego dokumentu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> recs = chain(c.length, c.moving);
        db::WorkArea& n = area("naglowek");
        n.go_to(recs.back());
        const std::string last = db::field_text(n, "odnosnik");
        n.go_to(recs.front());
        const std::string first = db::field_text(n, "odnosnik");
        Value odn_list(""), kw(0);
        std::vector<std::string> screens;
        for (int k : c.keys) keys().action([&screens] { screens.push_back(screen_text()); }).key(k);
        EXPECT_EQ(sales::ust_dokakt(Value(last), odn_list, kw), c.result);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(kw.as_num(), c.code);
        EXPECT_EQ(odn_list.as_str(), c.stock ? first : std::string());
        ASSERT_GT(screens.size(), c.at);
        EXPECT_NE(screens[c.at].find(c.shown), std::string::npos) << screens[c.at];
        EXPECT_EQ(n.recno(), recs.front()) << "the header stays where it was";
    }
    // Outside a chain: the document that moved stock itself, without a window.
    const uint32_t single = add("naglowek", {{"przeds", Value("0001")},
                                             {"zaklad", Value("1")},
                                             {"odnosnik", Value(ref(9000))},
                                             {"dokument", Value("Fa ")},
                                             {"nr_dowodu", Value("9000")},
                                             {"czy_nic", Value(false)}});
    (void)single;
    Value odn_list(""), kw(0);
    EXPECT_TRUE(sales::ust_dokakt(Value(ref(9000)), odn_list, kw));
    EXPECT_EQ(odn_list.as_str(), ref(9000));
    EXPECT_EQ(keys().pending(), 0u);
}

// What the save of a return settles: nothing, the gross of the chosen document (its VAT only for a
// home-currency one), the gross of the chain, or the value of the return's own items.
TEST_F(Driver3aAdvanceChain, TheReturnsSettlementValueFollowsTheChoice) {
    chain(2);
    const std::string first = ref(next_ - 100 + 1);
    struct Case {
        double code, value, vat;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 123, 23}, Case{2, 246, 0}, Case{3, 55, 0}}) {
        SCOPED_TRACE(c.code);
        Value wart(55), vat(7);
        EXPECT_DOUBLE_EQ(sales::f_wart_zwrotu(c.code, first, wart, vat), c.value);
        EXPECT_DOUBLE_EQ(vat.as_num(), c.vat);
    }
}

// The receipt of a chain document gets one advance item per VAT rate with that rate's share of
// the document; the advance goods are made in the branch's first warehouse when the operator
// agrees, and taken without a question once they exist. A card that has a fiscal name but no PLU
// number is never completed.
TEST_F(Driver3aAdvanceChain, TheReceiptOfAChainDocumentHasOneAdvanceItemPerRate) {
    auto header = [&](const std::string& odn, double net, double vat) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(odn)},
                         {"data_dok", Value(platform::make_date(2024, 3, 5))},
                         {"wartosc", Value(net)},
                         {"kw_podatku", Value(vat)}});
    };
    auto item = [&](const std::string& odn, int nr, const char* vat, double net, double tax) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(platform::str(nr, 5))},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"cena_sp", Value(net)},
                        {"cena_pobon", Value(net)},
                        {"wart_obl", Value(net)},
                        {"wartosc_p", Value(net)},
                        {"kw_podatku", Value(tax)},
                        {"vat_symbol", Value(vat)},
                        {"grupa", Value("t")}});
    };
    header(ref(7001), 300, 39);
    item(ref(7001), 1, "S", 100, 23);
    item(ref(7001), 2, "T", 200, 16);
    header(ref(7002), 0, 0);
    header(ref(7003), 0, 0);
    auto items_of = [&](const std::string& odn) {
        std::vector<std::vector<std::string>> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != odn) continue;
            out.push_back({platform::alltrim(db::field_text(p, "nr_poz")),
                           platform::rtrim(db::field_text(p, "material")),
                           platform::str(db::field_num(p, "cena_sp"), 7, 2),
                           platform::str(db::field_num(p, "wart_obl"), 7, 2),
                           platform::str(db::field_num(p, "kw_podatku"), 7, 2),
                           db::field_text(p, "vat_symbol"), db::field_text(p, "grupa")});
        }
        return out;
    };
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Zaliczka S", " 123.00", " 100.00", "  23.00", "S", "u"},
        {"2", "Zaliczka T", " 216.00", " 200.00", "  16.00", "T", "u"}};
    // First receipt: two questions (yes), two confirmations.
    std::vector<std::string> screens;
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER, platform::term::K_ENTER,
                  platform::term::K_ENTER})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_TRUE(sales::poz_par_zal(ref(7001), ref(7002), 1));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_NE(screens[0].find("Utworzyć odpowiednią zaliczkę"), std::string::npos) << screens[0];
    EXPECT_NE(screens[1].find("w magazynie nr: \"1\""), std::string::npos) << screens[1];
    EXPECT_EQ(items_of(ref(7002)), expected);
    // The cards made: services of the rate with their own PLU numbers and fiscal names.
    std::vector<std::string> plus;
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (db::field_text(s, "material").rfind("Zaliczka ", 0) != 0) continue;
        EXPECT_EQ(db::field_text(s, "grupa"), "u");
        EXPECT_TRUE(db::field_value(s, "czy_brut").as_log());
        EXPECT_FALSE(platform::alltrim(db::field_text(s, "nazwa_fis")).empty());
        plus.push_back(platform::alltrim(db::field_text(s, "plu")));
    }
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_NE(plus[0], plus[1]);
    EXPECT_GT(platform::val(plus[0]), 0);
    // Second receipt: the cards are there, nothing is asked.
    EXPECT_TRUE(sales::poz_par_zal(ref(7001), ref(7003), 1));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(items_of(ref(7003)), expected);

    // A settlement card with a fiscal name and no PLU number in every warehouse of the branch.
    db::WorkArea& m = area("id_magaz");
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        if (m.table().deleted() || db::field_text(m, "zaklad") != "1") continue;
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("Rozl. zal. S")},
                         {"magazyn", db::field_value(m, "magazyn")},
                         {"grupa", Value("u")},
                         {"vat_symbol", Value("S")},
                         {"nazwa_fis", Value("ROZL S")}});
    }
    header(ref(7004), 0, 0);
    screens.clear();
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    EXPECT_FALSE(sales::poz_par_zal(ref(7001), ref(7004), 2));
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find("Zaliczka nie została utworzona!"), std::string::npos) << screens[1];
    EXPECT_TRUE(items_of(ref(7004)).empty());

    // A settlement card with a PLU number and no fiscal name is not completed either.
    for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
        m.go_to(r);
        if (m.table().deleted() || db::field_text(m, "zaklad") != "1") continue;
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("Rozl. zal. T")},
                         {"magazyn", db::field_value(m, "magazyn")},
                         {"grupa", Value("u")},
                         {"vat_symbol", Value("T")},
                         {"plu", Value("77")}});
    }
    screens.clear();
    for (int k : {platform::term::K_ENTER, platform::term::K_ENTER})
        keys().action([&screens] { screens.push_back(platform::term::screen_text()); }).key(k);
    {
        db::AreaGuard g(s.number());
        s.set_order(4);
        EXPECT_FALSE(sales::jest_st_zal("T", 2));
    }
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[1].find("Zaliczka nie została utworzona!"), std::string::npos) << screens[1];
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (db::field_text(s, "material") != "Rozl. zal. T ") continue;
        EXPECT_EQ(platform::alltrim(db::field_text(s, "plu")), "77");
        EXPECT_TRUE(platform::alltrim(db::field_text(s, "nazwa_fis")).empty());
    }

    // Missing headers and a wrong kind are told and write nothing.
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(sales::poz_par_zal(ref(7999), ref(7004), 1));
    EXPECT_NE(shot.text.find("Brak dokumentu pierwotnego"), std::string::npos);
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(sales::poz_par_zal(ref(7001), ref(7998), 1));
    EXPECT_NE(shot.text.find("Brak wpisanego nagłówka"), std::string::npos);
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(sales::jest_st_zal("S", 0));
    EXPECT_NE(shot.text.find("typu zaliczki"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// An advance is a part of the goods' value: its receipt's items carry each rate's share of the
// advance's own gross, not of the goods'. Goods at 23 % (100.00 + 23.00) and 8 % (200.00 + 16.00)
// are 339.00 gross; an advance of 169.50 is half of it: 61.50 at 23 % (50.00 + 11.50) and 108.00
// at 8 % (100.00 + 8.00). A rate of the goods with nothing to share gets no item.
TEST_F(Driver3aAdvanceChain, TheReceiptOfAnAdvanceCarriesEachRatesShareOfTheAdvance) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7101))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(ref(7101))},
                     {"data_dok", Value(platform::make_date(2024, 3, 5))},
                     {"wartosc", Value(138)},
                     {"kw_podatku", Value(31.5)}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7102))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(ref(7102))},
                     {"data_dok", Value(platform::make_date(2024, 3, 6))}});
    int nr = 0;
    for (const auto& [vat, net, tax] :
         {std::tuple{"S", 100.0, 23.0}, {"A", 0.0, 0.0}, {"T", 200.0, 16.0}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref(7101))},
                        {"nr_poz", Value(platform::str(++nr, 5))},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"cena_sp", Value(net)},
                        {"cena_pobon", Value(net)},
                        {"wart_obl", Value(net)},
                        {"wartosc_p", Value(net)},
                        {"kw_podatku", Value(tax)},
                        {"vat_symbol", Value(vat)},
                        {"grupa", Value("t")}});
    // The advance goods made on the way: two questions (yes), two confirmations.
    for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::poz_par_zal(ref(7101), ref(7102), 1));
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::vector<std::string>> items;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted() || db::field_text(p, "odnosnik") != ref(7102)) continue;
        items.push_back(
            {db::field_text(p, "nr_poz"), platform::rtrim(db::field_text(p, "material")),
             platform::str(db::field_num(p, "ilosc"), 4, 1),
             platform::str(db::field_num(p, "cena_sp"), 7, 2),
             platform::str(db::field_num(p, "cena_pobon"), 7, 2),
             platform::str(db::field_num(p, "wart_obl"), 7, 2),
             platform::str(db::field_num(p, "wartosc_p"), 7, 2),
             platform::str(db::field_num(p, "kw_podatku"), 7, 2), db::field_text(p, "vat_symbol"),
             db::field_text(p, "old_vat"), db::field_text(p, "nr_poz_gl"),
             platform::dtos(db::field_value(p, "data_dok").date())});
    }
    const std::vector<std::vector<std::string>> expected = {
        {"    1", "Zaliczka S", " 1.0", "  61.50", "  61.50", "  50.00", "  50.00", "  11.50", "S",
         "S", "    1", "20240306"},
        {"    2", "Zaliczka T", " 1.0", " 108.00", " 108.00", " 100.00", " 100.00", "   8.00", "T",
         "T", "    2", "20240306"}};
    EXPECT_EQ(items, expected);
}

// A receipt whose rate structure cannot be made (its header's document kind is not among the
// kinds) is refused with the structure's message: no items, and not told as written.
TEST_F(Driver3aAdvanceChain, AReceiptWithoutItsRateStructureIsRefusedNotToldAsWritten) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7201))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(ref(7201))},
                     {"data_dok", Value(platform::make_date(2024, 3, 5))},
                     {"wartosc", Value(100)},
                     {"kw_podatku", Value(23)}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7202))},
                     {"dokument", Value("Q9 ")},
                     {"nr_dowodu", Value(ref(7202))},
                     {"data_dok", Value(platform::make_date(2024, 3, 6))}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value(ref(7201))},
                    {"nr_poz", Value(platform::str(1, 5))},
                    {"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(1)},
                    {"cena_sp", Value(100)},
                    {"wart_obl", Value(100)},
                    {"wartosc_p", Value(100)},
                    {"kw_podatku", Value(23)},
                    {"vat_symbol", Value("S")},
                    {"grupa", Value("t")}});
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(sales::poz_par_zal(ref(7201), ref(7202), 1));
    EXPECT_NE(shot.text.find("DOKUMENT.DBF"), std::string::npos) << shot.text;
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        EXPECT_NE(db::field_text(p, "odnosnik"), ref(7202));
    }
}

// The advance items of a chain document's receipt, killed before each change to a file: each
// item the document then holds is whole (its advance goods, price, net and VAT of its rate),
// never a blank or half-filled item, and the items table opens with its tags agreeing.
TEST_F(Driver3aAdvanceChain, WholeAppendTheReceiptsAdvanceItemsKilledAtEveryChangeAreWhole) {
    auto header = [&](const std::string& odn, double net, double vat) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(odn)},
                         {"data_dok", Value(platform::make_date(2024, 3, 5))},
                         {"wartosc", Value(net)},
                         {"kw_podatku", Value(vat)}});
    };
    auto item = [&](const std::string& odn, int nr, const char* vat, double net, double tax) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(platform::str(nr, 5))},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"cena_sp", Value(net)},
                        {"cena_pobon", Value(net)},
                        {"wart_obl", Value(net)},
                        {"wartosc_p", Value(net)},
                        {"kw_podatku", Value(tax)},
                        {"vat_symbol", Value(vat)},
                        {"grupa", Value("t")}});
    };
    header(ref(7001), 300, 39);
    item(ref(7001), 1, "S", 100, 23);
    item(ref(7001), 2, "T", 200, 16);
    header(ref(7002), 0, 0);
    header(ref(7003), 0, 0);
    // The first receipt makes the advance goods (two questions, two confirmations).
    for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::poz_par_zal(ref(7001), ref(7002), 1));
    ASSERT_EQ(keys().pending(), 0u);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Zaliczka S", " 123.00", " 100.00", "  23.00", "S", "u", "    1"},
        {"2", "Zaliczka T", " 216.00", " 200.00", "  16.00", "T", "u", "    2"}};
    const uint32_t before = area("pozycje").table().record_count();
    db::areas().close_all();
    int whole = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        zel_test::die_at_file_change(n);
        return sales::poz_par_zal(ref(7001), ref(7003), 1);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        restart();
        db::WorkArea& p = area("pozycje");
        const bool hidden = db::set_deleted(false);
        std::vector<std::vector<std::string>> items;
        for (uint32_t r = before + 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            EXPECT_FALSE(p.table().deleted());
            EXPECT_EQ(db::field_text(p, "odnosnik"), ref(7003));
            items.push_back({platform::alltrim(db::field_text(p, "nr_poz")),
                             platform::rtrim(db::field_text(p, "material")),
                             platform::str(db::field_num(p, "cena_sp"), 7, 2),
                             platform::str(db::field_num(p, "wart_obl"), 7, 2),
                             platform::str(db::field_num(p, "kw_podatku"), 7, 2),
                             db::field_text(p, "vat_symbol"), db::field_text(p, "grupa"),
                             db::field_text(p, "nr_poz_gl")});
        }
        db::set_deleted(hidden);
        ASSERT_LE(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], expected[i]);
        whole += items.size() == expected.size();
        if (!run.killed) {
            EXPECT_EQ(items.size(), expected.size());
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(whole, 0);
}

// The advance goods cards the first receipt of a chain document makes, killed before each change
// to a file: each card then in the goods table is whole (its code, warehouse, service group, rate,
// gross prices, PLU number and fiscal name), never a blank or half-filled card, and the goods
// table opens with its tags agreeing.
TEST_F(Driver3aAdvanceChain, WholeAppendTheAdvanceGoodsCardsKilledAtEveryChangeAreWhole) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7001))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(ref(7001))},
                     {"data_dok", Value(platform::make_date(2024, 3, 5))},
                     {"wartosc", Value(300)},
                     {"kw_podatku", Value(39)}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(ref(7002))},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value(ref(7002))},
                     {"data_dok", Value(platform::make_date(2024, 3, 5))}});
    int nr = 0;
    for (const auto& [vat, net, tax] : {std::tuple{"S", 100.0, 23.0}, {"T", 200.0, 16.0}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref(7001))},
                        {"nr_poz", Value(platform::str(++nr, 5))},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"cena_sp", Value(net)},
                        {"wart_obl", Value(net)},
                        {"wartosc_p", Value(net)},
                        {"kw_podatku", Value(tax)},
                        {"vat_symbol", Value(vat)},
                        {"grupa", Value("t")}});
    const uint32_t before = area("stan_mag").table().record_count();
    db::areas().close_all();
    int whole = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        // Two questions (yes) and two confirmations.
        for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
        zel_test::die_at_file_change(n);
        return sales::poz_par_zal(ref(7001), ref(7002), 1);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        restart();
        db::WorkArea& s = area("stan_mag");
        const bool hidden = db::set_deleted(false);
        std::vector<std::string> cards;
        for (uint32_t r = before + 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            SCOPED_TRACE(r);
            EXPECT_FALSE(s.table().deleted());
            const std::string code = platform::rtrim(db::field_text(s, "material"));
            cards.push_back(code);
            const std::string rate = code == "Zaliczka S" ? "S" : code == "Zaliczka T" ? "T" : "";
            EXPECT_FALSE(rate.empty()) << code;
            EXPECT_EQ(db::field_text(s, "przeds") + db::field_text(s, "zaklad"), "00011");
            EXPECT_EQ(db::field_text(s, "filt"), "11");
            EXPECT_EQ(db::field_num(s, "magazyn"), 1);
            EXPECT_EQ(db::field_text(s, "grupa"), "u");
            EXPECT_EQ(db::field_text(s, "vat_symbol"), rate);
            EXPECT_TRUE(db::field_value(s, "czy_brut").as_log());
            EXPECT_EQ(platform::rtrim(db::field_text(s, "nazwa_mat")), "Zaliczka." + rate);
            EXPECT_GT(platform::val(db::field_text(s, "plu")), 0);
            EXPECT_FALSE(platform::alltrim(db::field_text(s, "nazwa_fis")).empty());
        }
        db::set_deleted(hidden);
        ASSERT_LE(cards.size(), 2u);
        whole += cards.size() == 2;
        if (!run.killed) {
            EXPECT_EQ(cards, (std::vector<std::string>{"Zaliczka S", "Zaliczka T"}));
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(whole, 0);
}

}  // namespace

namespace {

// The VAT of a line of a chain document: what the earlier advances carried at their rates plus
// the line's own rate (8%: gross share 8/108) on the rest of its gross; with nothing carried the
// ordinary VAT of the gross. Without a gross given, quantity times the gross unit price.
TEST_F(Driver3aAdvanceChain, TheVatOfAChainLineIsTheCarriedVatAndTheRestAtItsRate) {
    struct Case {
        const char* name;
        double poprz_net, poprz_vat;
        Value gross;
        double expected;
    };
    const Case cases[] = {
        // 500 - 200 - 50 = 250 at 8/108: 18.52.
        {"carried, gross given", 200, 50, Value(500), 68.52},
        {"carried, gross from the line", 200, 50, Value(), 68.52},
        // 500 at 8/108: 37.04.
        {"nothing carried", 0, 0, Value(500), 37.04},
        // 300 - 100 = 200 at 8/108: 14.81.
        {"only net carried", 100, 0, Value(300), 14.81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area("tymczas").table().zap();
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"vat_symbol", Value("T")},
                        {"ilosc", Value(4)},
                        {"cena_sp", Value(125)},
                        {"poprz_net", Value(c.poprz_net)},
                        {"poprz_vat", Value(c.poprz_vat)}});
        EXPECT_DOUBLE_EQ(sales::wyl_vatpoz(c.gross), c.expected);
    }
}

// The rate column of a printed item of a chain document priced from gross: ten stars where the
// item's VAT is more than 0.01 away from its gross times the rate's share (23%: 123.00 gross
// gives 23.00), in the currency of the document; the rate otherwise, and always outside a chain
// or on a document priced from net.
TEST_F(Driver3aAdvanceChain, APrintedChainItemShowsStarsWhereItsVatIsNotThatOfItsGross) {
    struct Case {
        const char* name;
        const char* odn_poprz;
        bool od_brutta;
        const char* waluta;
        double net, vat, wnet, wvat;
        const char* expected;
    };
    const char* stars = "**********";
    const Case cases[] = {
        {"agrees", "-1", true, "", 100, 23, 0, 0, "23%"},
        {"off by 0.02", "-1", true, "", 99.98, 23.02, 0, 0, stars},
        {"off by 0.01", "-1", true, "PLN", 99.99, 23.01, 0, 0, "23%"},
        {"priced from net", "-1", false, "", 99.98, 23.02, 0, 0, "23%"},
        {"outside a chain", "", true, "", 99.98, 23.02, 0, 0, "23%"},
        {"currency amounts off", "-1", true, "EUR", 100, 23, 99.98, 23.02, stars},
        {"currency amounts agree", "-1", true, "EUR", 99.98, 23.02, 100, 23, "23%"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string odn = ref(8100 + ++i);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"odn_poprz", Value(c.odn_poprz[0] ? platform::str(-1, 6) : "")},
                         {"od_brutta", Value(c.od_brutta)},
                         {"waluta", Value(c.waluta)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    1")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"vat_symbol", Value("S")},
                        {"wartosc_p", Value(c.net)},
                        {"kw_podatku", Value(c.vat)},
                        {"wwartosc_p", Value(c.wnet)},
                        {"wkw_podatk", Value(c.wvat)}});
        EXPECT_EQ(platform::alltrim(sales::zalopsptu()), c.expected);
    }
}

// The earlier documents of a chain as the header of the next one reads them: per document its
// reference, its net and VAT per rate scaled to its gross (1000.00 gross at 23%: VAT 186.99, net
// 813.01), and its items' own net and VAT totals; all of them, or only those before the one
// edited. The rate-sum table the editor holds comes back as it was.
TEST_F(Driver3aAdvanceChain, TheEarlierAdvancesAreListedWithTheirRatesScaledToTheirGross) {
    auto header = [&](int i, const std::string& poprz, const std::string& nast, double net,
                      double vat) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(ref(i))},
                                {"dokument", Value("Fa ")},
                                {"nr_dowodu", Value(std::to_string(i))},
                                {"data_dok", Value(platform::make_date(2024, 3, 1))},
                                {"odn_poprz", Value(poprz)},
                                {"odn_nast", Value(nast)},
                                {"od_brutta", Value(true)},
                                {"wartosc", Value(net)},
                                {"kw_podatku", Value(vat)}});
    };
    auto item = [&](int i, double net, double vat) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref(i))},
                        {"nr_poz", Value("    1")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"vat_symbol", Value("S")},
                        {"wartosc_p", Value(net)},
                        {"kw_podatku", Value(vat)}});
    };
    // The first advance invoiced 1000.00 of items worth 2000.00; the second 123.00 of 246.00.
    header(8201, platform::str(-1, 6), ref(8202), 813.01, 186.99);
    item(8201, 1626.02, 373.98);
    const uint32_t second = header(8202, ref(8201), "", 100, 23);
    item(8202, 200, 46);
    area("naglowek").set_order(3);

    namespace vr = platform::suite;
    vr::getsetptu_set(Value("ALL"), 3, 0);
    vr::getsetptu_set(Value("T"), 1, 50);
    vr::getsetptu_set(Value("T"), 2, 4);
    const int s_row = vr::getpozptu(Value("S"));
    ASSERT_GT(s_row, 0);
    auto rate = [&](const Value& entry, int row, int col) {
        return entry.at(2).at(row).at(col).as_num();
    };

    area("naglowek").go_to(second);
    const Value before = sales::sumaptuzal(second, 2);
    ASSERT_EQ(before.arr().size(), 1u);
    EXPECT_EQ(before.at(1).at(1).as_str(), ref(8201));
    EXPECT_EQ(static_cast<int>(before.at(1).at(2).arr().size()), vr::lstawek());
    EXPECT_DOUBLE_EQ(rate(before.at(1), s_row, 1), 813.01);
    EXPECT_DOUBLE_EQ(rate(before.at(1), s_row, 2), 186.99);
    EXPECT_DOUBLE_EQ(rate(before.at(1), vr::getpozptu(Value("T")), 1), 0);
    EXPECT_DOUBLE_EQ(before.at(1).at(3).at(1).as_num(), 1626.02);
    EXPECT_DOUBLE_EQ(before.at(1).at(3).at(2).as_num(), 373.98);
    EXPECT_DOUBLE_EQ(vr::getsetptu_get(Value("T"), 1).value_or(0), 50);
    EXPECT_DOUBLE_EQ(vr::getsetptu_get(Value("T"), 2).value_or(0), 4);
    EXPECT_DOUBLE_EQ(vr::getsetptu_get(Value("S"), 1).value_or(0), 0);

    area("naglowek").go_to(second);
    const Value all = sales::sumaptuzal(second, 0);
    ASSERT_EQ(all.arr().size(), 2u);
    EXPECT_EQ(all.at(1).at(1).as_str(), ref(8201));
    EXPECT_EQ(all.at(2).at(1).as_str(), ref(8202));
    EXPECT_DOUBLE_EQ(rate(all.at(2), s_row, 1), 100);
    EXPECT_DOUBLE_EQ(rate(all.at(2), s_row, 2), 23);
    EXPECT_DOUBLE_EQ(all.at(2).at(3).at(1).as_num(), 200);

    EXPECT_TRUE(sales::sumaptuzal(0, 0).arr().empty());
    EXPECT_DOUBLE_EQ(vr::getsetptu_get(Value("T"), 1).value_or(0), 50);
}

}  // namespace

namespace {

// A chain in euro is valued in euro throughout: the earlier advance's rates are scaled to its
// gross in euro, a line carries its share of that gross by the items' euro values, and a return
// of that advance settles its euro gross with no złoty VAT part.
TEST_F(Driver3aAdvanceChain, AChainInACurrencyIsValuedInItsCurrency) {
    begin();
    mv::assign("jest_waluta", Value(true));
    mv::assign("_waluta", Value("EUR"));
    mv::assign("_wart_kursu", Value(4.0));
    auto header = [&](int i, const std::string& poprz, const std::string& nast, double wal_net,
                      double wal_vat) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(ref(i))},
                                {"dokument", Value("Fa ")},
                                {"nr_dowodu", Value(std::to_string(i))},
                                {"data_dok", Value(platform::make_date(2024, 3, 1))},
                                {"odn_poprz", Value(poprz)},
                                {"odn_nast", Value(nast)},
                                {"od_brutta", Value(true)},
                                {"waluta", Value("EUR")},
                                {"wartosc", Value(wal_net * 4)},
                                {"kw_podatku", Value(wal_vat * 4)},
                                {"wal_wart", Value(wal_net)},
                                {"wal_vat", Value(wal_vat)}});
    };
    // The ordered goods: one line of 246.00 EUR gross at 23% (984.00 zł); the first advance
    // invoiced 123.00 EUR of it, the second 61.50 EUR.
    auto item = [&](int i) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref(i))},
                        {"nr_poz", Value("    1")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(1)},
                        {"vat_symbol", Value("S")},
                        {"wartosc_p", Value(800)},
                        {"kw_podatku", Value(184)},
                        {"wwartosc_p", Value(200)},
                        {"wkw_podatk", Value(46)}});
    };
    header(8701, platform::str(-1, 6), ref(8702), 100, 23);
    item(8701);
    const uint32_t second = header(8702, ref(8701), "", 50, 11.5);
    item(8702);
    area("naglowek").set_order(3);

    // The list of the earlier advances seen from the second: the first, at 100.00 + 23.00 EUR.
    area("naglowek").go_to(second);
    const Value earlier = sales::sumaptuzal(second, 2);
    ASSERT_EQ(earlier.arr().size(), 1u);
    const int s_row = platform::suite::getpozptu(Value("S"));
    ASSERT_GT(s_row, 0);
    EXPECT_DOUBLE_EQ(earlier.at(1).at(2).at(s_row).at(1).as_num(), 100);
    EXPECT_DOUBLE_EQ(earlier.at(1).at(2).at(s_row).at(2).as_num(), 23);
    EXPECT_DOUBLE_EQ(earlier.at(1).at(3).at(1).as_num(), 200);
    EXPECT_DOUBLE_EQ(earlier.at(1).at(3).at(2).as_num(), 46);

    // A line of the same goods now at another rate carries the whole of the first advance:
    // 123.00 × 246 / 246 = 123.00 EUR gross, its VAT at 23% 23.00, its net 100.00.
    area("tymczas").table().zap();
    add("tymczas", {{"material", Value("A")},
                    {"magazyn", Value(1)},
                    {"vat_symbol", Value("A")},
                    {"poprz_net", Value(9)},
                    {"poprz_vat", Value(9)}});
    db::areas().select_area(area("tymczas").number());
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(sales::f_poprzpoz(earlier, "    1"));
    EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "poprz_net"), 100);
    EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "poprz_vat"), 23);

    // A return of the first advance settles its 123.00 EUR, the VAT part unknown in euro; a
    // return of the whole advance the chain's 123.00 + 61.50 EUR.
    Value wart(55), vat(7);
    EXPECT_DOUBLE_EQ(sales::f_wart_zwrotu(1, ref(8701), wart, vat), 123);
    EXPECT_DOUBLE_EQ(vat.as_num(), 0);
    EXPECT_DOUBLE_EQ(sales::f_wart_zwrotu(2, ref(8701), wart, vat), 184.5);
}

}  // namespace
