// An offer chosen and copied into the invoice under edit: the chooser lists the offers of the
// kind in the period for the invoice's customer, the lines come over priced, valued and with
// their quantities taken off stock; an order already copied once is refused; an order's lines
// carry the order they realise.
#include <string>
#include <vector>

#include "desk/copying/copying.h"
#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "stock/records/records.h"
#include "tests/sales/driver/driver_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

namespace {

class CopyOffer : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        for (const auto& [kind, name, mag] :
             std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"Of ", "Oferta", "6"}, {"Zm ", "Zamowienie odbiorcy", "7"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(kind)},
                             {"nazwa_dok", Value(name)},
                             {"oper_kier", Value("s")},
                             {"magazyn", Value(mag)}});
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        // The goods cards at the standard rate.
        db::WorkArea& c = area("stan_mag");
        for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
            c.go_to(r);
            db::AreaGuard g(c.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(c, "vat_symbol", Value("S"));
            c.table().flush_record();
            db::_db_unlock(0);
        }
        begin();
        area("tymczas").table().zap();
        mv::assign("_czy_vat", Value(true));
        mv::assign("_czy_export", Value("N"));
        mv::assign("no_stany", Value(false));
        mv::assign("f_zalicz", Value(false));
        mv::assign("p_query", Value(1));
    }
    // A stored document of the kind for the invoice's customer, dated today, with its lines
    // {goods, quantity, net price}.
    std::string source(const char* kind, double status,
                       std::vector<std::tuple<const char*, double, double>> ls,
                       platform::Date data = platform::today()) {
        const std::string odn = platform::str(++next_, 6);
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(std::string("OF ") + std::to_string(next_))},
                         {"data_dok", Value(data)},
                         {"kontrahent", Value("     1")},
                         {"status", Value(status)},
                         {"od_brutta", Value(false)}});
        int nr = 0;
        for (const auto& [mat, q, price] : ls)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value(odn)},
                            {"nr_poz", Value(platform::str(++nr, 5))},
                            {"material", Value(mat)},
                            {"magazyn", Value(1)},
                            {"ilosc", Value(q)},
                            {"cena", Value(0)},
                            {"cena_sp", Value(price)},
                            {"cena_pobon", Value(price)},
                            {"vat_symbol", Value("S")},
                            {"grupa", Value("t")}});
        return odn;
    }
    // The chooser with the keys: the kind menu's line, the period as proposed, the list's row.
    bool choose(int mode, const std::string& s_doki, std::vector<int> ks, Value& odn) {
        Value dok, nr;
        for (int k : ks) keys().action([this] { shots.push_back(term::screen_text()); }).key(k);
        return documents::switch_(Value("     1"), odn, dok, nr, mode, s_doki);
    }
    std::vector<std::vector<std::string>> lines_now() {
        std::vector<std::vector<std::string>> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back({platform::rtrim(db::field_text(t, "material")),
                           platform::str(db::field_num(t, "ilosc"), 5, 1),
                           platform::str(db::field_num(t, "cena_sp"), 7, 2),
                           platform::str(db::field_num(t, "wartosc_p"), 7, 2),
                           platform::str(db::field_num(t, "kw_podatku"), 7, 2),
                           db::field_text(t, "zamodn"),
                           platform::alltrim(db::field_text(t, "zampoz")),
                           platform::str(db::field_num(t, "cena"), 7, 2)});
        }
        return out;
    }
    // The euro's rates of the 14th: buying 3.9, selling 4.1234, average 3.95.
    void euro_rate() {
        ASSERT_TRUE(db::_open_set("WALUTY", ""));
        add("waluty", {{"id_kurs", Value("000001")},
                       {"waluta", Value("EUR")},
                       {"data", Value(platform::make_date(2024, 3, 14))},
                       {"kurs_wal_z", Value(3.9)},
                       {"kurs_wal_s", Value(4.1234)},
                       {"kurs_sred", Value(3.95)}});
    }
    std::vector<std::string> shots;
    int next_ = 8000;
};

TEST_F(CopyOffer, AnOfferOfTwoLinesComesIntoTheInvoicePricedAndTakenOffStock) {
    const std::string odn = source("Of ", 0, {{"A", 2, 10}, {"B", 1, 20}});
    auto taken = [&](const char* mat) {
        db::WorkArea& c = area("stan_mag");
        for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
            c.go_to(r);
            if (db::field_text(c, "filt") == "11" &&
                platform::rtrim(db::field_text(c, "material")) == mat)
                return db::field_num(c, "zdjety");
        }
        return -1.0;
    };
    const double a = taken("A");
    Value chosen;
    // The kind (Enter), the period (Ctrl+W), the offer (Enter).
    ASSERT_TRUE(choose(1, "", {term::K_ENTER, term::K_CTRL_W, term::K_ENTER}, chosen));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(chosen.as_str(), odn);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NE(shots[0].find("Wybierz dok. oferty"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Wybierz okres"), std::string::npos) << shots[1];
    EXPECT_NE(shots[2].find("OF 8001"), std::string::npos) << shots[2];
    documents::wpisz_oferte(chosen, Value("Of "), Value("OF 8001"), 1);
    EXPECT_EQ(lines_now(),
              (std::vector<std::vector<std::string>>{
                  {"A", "  2.0", "  10.00", "  20.00", "   4.60", "      ", "", "   0.00"},
                  {"B", "  1.0", "  20.00", "  20.00", "   4.60", "      ", "", "   0.00"}}));
    // The copied quantity is taken off stock as the editor's lines are.
    EXPECT_EQ(taken("A"), a + 2);
}

// An offer copied into an invoice priced from gross, and into one in euro at 4.00: the gross
// line of 2 x 12.30 (from a net 10.00 at 23 %) is 24.60, of which VAT 24.60 x 23/123 = 4.60 and
// the net the rest, 20.00; in euro the złoty price 10.00 is divided by the rate, 2.50 a unit,
// net 5.00 with VAT 1.15.
TEST_F(CopyOffer, AnOfferIsPricedInTheInvoicesPriceKindAndCurrency) {
    struct Case {
        const char* what;
        bool czy_vat;
        double kurs;  // 0: złoty
        std::vector<std::string> line;
    } cases[] = {
        {"gross", false, 0, {"A", "  2.0", "  12.30", "  20.00", "   4.60"}},
        {"in euro", true, 4, {"A", "  2.0", "   2.50", "   5.00", "   1.15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area("tymczas").table().zap();
        const std::string odn = source("Of ", 0, {{"A", 2, 10}});
        mv::assign("_czy_vat", Value(c.czy_vat));
        mv::assign("_waluta", Value(c.kurs > 0 ? "EUR" : "PLN"));
        mv::assign("jest_waluta", Value(c.kurs > 0));
        mv::assign("_wart_kursu", Value(c.kurs, 12, 4));
        documents::wpisz_oferte(Value(odn), Value("Of "), Value("OF " + std::to_string(next_)), 1);
        EXPECT_EQ(keys().pending(), 0u);
        const auto got = lines_now();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(std::vector<std::string>(got[0].begin(), got[0].begin() + 5), c.line);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        EXPECT_NEAR(db::field_num(t, "wart_brut"), c.kurs > 0 ? 6.15 : 24.60, 1e-9);
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
    }
}

// The line's discount after the parameter of discount rounding: the discount amount rounded
// before it is taken off the price (3.00 less 0.015 rounded, 0.02), or the discounted price
// rounded as a whole (2.985 rounded).
TEST_F(CopyOffer, TheDiscountedPriceFollowsTheDiscountRounding) {
    const std::string odn = source("Of ", 0, {{"A", 1, 3.0}});
    {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        p.go_to(p.table().record_count());
        ASSERT_EQ(db::field_text(p, "odnosnik"), odn);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "bon_proc", Value(0.5));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    for (const auto& [bonifki, pobon] : {std::pair{true, 2.98}, std::pair{false, 2.99}}) {
        SCOPED_TRACE(bonifki);
        mv::assign("sp_bonifki", Value(bonifki));
        db::WorkArea& t = area("tymczas");
        const uint32_t before = t.table().record_count();
        documents::wpisz_oferte(Value(odn), Value("Of "), Value("OF 8001"), 1);
        ASSERT_EQ(t.table().record_count(), before + 1);
        t.go_to(before + 1);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena_pobon"), pobon);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), pobon);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wart_obl"), 3.0);
    }
}

// The ledger check's discount rule on invoices saved from a copied order (its own check, on
// the folder from the order's copy on): an order line's discount is its list price less its
// price over its quantity, and the header's amount the lines' sum.
class CopyOfferDiscounts : public CopyOffer {
  protected:
    void SetUp() override {
        CopyOffer::SetUp();
        ledger_by_the_test();
        // The invoice's kind a sale that issues stock, as the check reads its kinds.
        mark_kind("Fa ", {{"oper_kier", "s"}, {"magazyn", "3"}});
    }
    // An order for customer 1 of 2 x A at a list price and a price after discount, priced
    // from gross or net, holding its own net value and VAT as its save made them.
    std::string order(bool gross, double cena_sp, double cena_pobon, double net, double vat) {
        const std::string odn = source("Zm ", 2, {{"A", 2, cena_sp}});
        db::WorkArea& n = area("naglowek");
        edit("naglowek", n.table().record_count(),
             {{"od_brutta", Value(gross)}, {"wartosc", Value(net)}, {"kw_podatku", Value(vat)}});
        db::WorkArea& p = area("pozycje");
        edit("pozycje", p.table().record_count(),
             {{"cena_pobon", Value(cena_pobon)},
              {"wartosc_p", Value(net)},
              {"kw_podatku", Value(vat)},
              {"bon_proc", Value(cena_pobon == cena_sp ? 0.0 : 5.0)}});
        return odn;
    }
    // The order copied into the net invoice under edit and the invoice saved; the stored
    // line's discount and the header's amount.
    void copied_and_saved(const std::string& odn, double& line, double& header) {
        documents::wpisz_oferte(Value(odn), Value("Zm "), Value("OF " + std::to_string(next_)), 2);
        ASSERT_TRUE(save());
        db::WorkArea& n = area("naglowek");
        n.go_to(n.table().record_count());
        header = db::field_num(n, "bonifik_n");
        db::WorkArea& p = area("pozycje");
        line = 0;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() &&
                db::field_text(p, "odnosnik") == db::field_text(n, "odnosnik"))
                line = db::field_num(p, "bonifik_p");
        }
    }
    zel_test::LedgerWatch watch;
};

// A net order of 2 x A listed at 10.00, 9.50 after 5 % (19.00 net, 4.37 VAT): in the net
// invoice the line's discount is 2 x 0.50 = 1.00 and the header's 1.00, and the rule holds.
TEST_F(CopyOfferDiscounts, ADiscountedNetOrderLineInANetInvoiceKeepsTheRule) {
    const std::string odn = order(false, 10.00, 9.50, 19.00, 4.37);
    watch.start(dir);
    double line = -1, header = -1;
    copied_and_saved(odn, line, header);
    EXPECT_DOUBLE_EQ(line, 1.00);
    EXPECT_DOUBLE_EQ(header, 1.00);
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
}

// A gross order of 2 x A at 11.00 without discount (22.00 gross at 23 %: VAT 22.00 x 23/123 =
// 4.11, net 17.89), copied unchanged into a net invoice: its net price is 11.00 - 2.06 = 8.94,
// and a line at its list price has no discount. Its net value taken whole from the order
// (17.89 against 2 x 8.94 = 17.88) gives it a discount of -0.01 and the header -0.01 with
// it: then the rule says so of the line; a line and header without discount keep it.
TEST_F(CopyOfferDiscounts, AGrossOrderLineCopiedUnchangedIntoANetInvoiceHasNoDiscount) {
    const std::string odn = order(true, 11.00, 11.00, 17.89, 4.11);
    watch.start(dir);
    double line = -1, header = -1;
    copied_and_saved(odn, line, header);
    ASSERT_TRUE(line == 0 || line == -0.01) << line;
    EXPECT_DOUBLE_EQ(header, line);
    const std::vector<std::string> v = watch.violations();
    if (line == 0) {
        EXPECT_EQ(v, std::vector<std::string>{});
        return;
    }
    db::WorkArea& n = area("naglowek");
    n.go_to(n.table().record_count());
    const std::string name = "0001 1 " + platform::alltrim(db::field_text(n, "nr_dowodu")) + " (" +
                             platform::alltrim(db::field_text(n, "odnosnik")) + ")";
    EXPECT_EQ(v, (std::vector<std::string>{
                     "discounts: " + name +
                     ": line 1 has a discount of -0.01, its list price 8.94 less its price "
                     "8.94 over 2 come to 0.00"}));
}

// The same gross order of 2 x A at 11.00 without discount copied unchanged into a gross
// invoice: 22.00 gross, VAT 22.00 x 23/123 = 4.11, net 17.89, as the order holds it; a line
// at its list price has no discount, whatever basis it is rounded on, nor has the header.
TEST_F(CopyOfferDiscounts, AGrossOrderLineCopiedUnchangedIntoAGrossInvoiceHasNoDiscount) {
    const std::string odn = order(true, 11.00, 11.00, 17.89, 4.11);
    mv::assign("_czy_vat", Value(false));
    watch.start(dir);
    double line = -1, header = -1;
    copied_and_saved(odn, line, header);
    EXPECT_DOUBLE_EQ(line, 0);
    EXPECT_DOUBLE_EQ(header, 0);
    db::WorkArea& n = area("naglowek");
    n.go_to(n.table().record_count());
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 17.89);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 4.11);
    EXPECT_EQ(watch.violations(), std::vector<std::string>{});
}

// A fiscal receipt already holding as many lines as a receipt may: the copy stops with the
// limit's message, the limit right-aligned in five characters straight after its text.
TEST_F(CopyOffer, AReceiptAtItsLineLimitTakesNoMoreLines) {
    const std::string odn = source("Of ", 0, {{"A", 2, 10}});
    db::WorkArea& t = area("tymczas");
    for (int i = 0; i < 100; ++i) {
        db::AreaGuard g(t.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(t, "material", Value("B"));
        t.table().flush_record();
    }
    mv::assign("czy_parag", Value(true));
    std::string screen;
    keys().action([&] { screen = term::screen_text(); }).key(term::K_ENTER);
    documents::wpisz_oferte(Value(odn), Value("Of "), Value("OF 8001"), 1);
    mv::assign("czy_parag", Value(false));
    EXPECT_NE(screen.find("pozycji niż  100 "), std::string::npos) << screen;
    EXPECT_EQ(lines_now().size(), 100u);
}

// Orders: the lines carry the order and its line; an order already copied shows so and is
// refused; Esc in the kind menu chooses nothing and blanks the three.
TEST_F(CopyOffer, AnOrderCopiedOnceIsRefusedAndItsLinesNameTheOrder) {
    const std::string odn = source("Zm ", 2, {{"A", 1, 10}});
    Value chosen("x");
    ASSERT_TRUE(choose(2, "", {term::K_ENTER, term::K_CTRL_W, term::K_ENTER}, chosen));
    documents::wpisz_oferte(chosen, Value("Zm "), Value("OF 8001"), 2);
    ASSERT_EQ(lines_now().size(), 1u);
    EXPECT_EQ(lines_now()[0][5], odn);
    EXPECT_EQ(lines_now()[0][6], "1");
    shots.clear();
    Value again("x");
    // The list panned to its last column shows the order as copied.
    EXPECT_FALSE(choose(2, "?" + odn,
                        {term::K_ENTER, term::K_CTRL_W, term::K_END, term::K_ENTER, term::K_ENTER,
                         term::K_ESC, term::K_ESC},
                        again));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shots[3].find("Skopiowany"), std::string::npos) << shots[3];
    EXPECT_NE(shots[4].find("już wybrany !"), std::string::npos) << shots[4];
    EXPECT_EQ(platform::alltrim(again.as_str()), "");
    // A sales document that is not an invoice takes no order, and nothing is shown.
    mv::assign("_faktura", Value(3));
    Value none("kept");
    EXPECT_FALSE(choose(2, "", {}, none));
    EXPECT_EQ(none.as_str(), "kept");
}

// An order of A and of more B than the warehouse holds: B's line refused by the stock check
// stays in the invoice without its quantity and without a tie to its order line, so that
// nothing of the order is taken as realised by it; A's line names the order and its line 1.
TEST_F(CopyOffer, AnOrderLineRefusedByTheStockCheckNamesNoOrderLine) {
    const std::string odn = source("Zm ", 2, {{"A", 1, 10}, {"B", 9999, 20}});
    keys().key(term::K_RIGHT).key(term::K_ENTER);  // "Czy wpisać maksymalną wartość ?" No
    documents::wpisz_oferte(Value(odn), Value("Zm "), Value("OF 8001"), 2);
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<std::vector<std::string>> got = lines_now();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], "A");
    EXPECT_EQ(got[0][1], "  1.0");
    EXPECT_EQ(got[0][5], odn);
    EXPECT_EQ(got[0][6], "1");
    EXPECT_EQ(got[1][0], "B");
    EXPECT_EQ(got[1][1], "  0.0");
    EXPECT_EQ(got[1][3], "   0.00");
    EXPECT_EQ(got[1][5], std::string(6, ' '));
    EXPECT_EQ(got[1][6], "");
}

// The list finds a document by the date (year, month and day) and number typed, F10 emptying
// what was typed, and by the line search of Ctrl+F3 over a column.
TEST_F(CopyOffer, TheListFindsADocumentByTheTypedDateOrByTheLineSearch) {
    const platform::Date first = platform::bom(platform::today());
    std::vector<std::string> odn;
    for (int d = 0; d < 3; ++d)
        odn.push_back(source("Of ", 0, {{"A", 1, 10}}, platform::Date{first.jd + d}));
    auto typed = [](const std::string& text) {
        std::vector<int> ks;
        for (char c : text) ks.push_back(static_cast<unsigned char>(c));
        return ks;
    };
    std::vector<int> ks = {term::K_ENTER, term::K_CTRL_W};
    for (int k : typed(platform::dtos(platform::Date{first.jd + 2}))) ks.push_back(k);
    ks.push_back(term::K_F10);
    for (int k : typed(platform::dtos(platform::Date{first.jd + 1}) + "OF")) ks.push_back(k);
    ks.push_back(term::K_ENTER);
    Value chosen;
    ASSERT_TRUE(choose(1, "", ks, chosen));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(chosen.as_str(), odn[1]);
    // The pattern shown with the order's name on the row above the key help.
    EXPECT_NE(shots[shots.size() - 1].find("Wg daty i nr dokumentu"), std::string::npos)
        << shots.back();

    // Ctrl+F3: the number column, the text of the third's number.
    ks = {term::K_ENTER, term::K_CTRL_W, term::K_CTRL_F3, term::K_DOWN, term::K_ENTER};
    for (int k : typed("8003")) ks.push_back(k);
    ks.push_back(term::K_ENTER);
    ks.push_back(term::K_ENTER);
    shots.clear();
    ASSERT_TRUE(choose(1, "", ks, chosen));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(chosen.as_str(), odn[2]);
    EXPECT_NE(shots[3].find("Szukanie liniowe"), std::string::npos) << shots[3];
    // The work table of the list is gone with it.
    EXPECT_FALSE(
        platform::fs::file(db::przeds_path() + "/" + platform::fs::nazwa_procesu() + "w.dbf"));
}

// A period whose start is after its end is refused with its message also when the form is
// left with Esc; the kind menu comes back.
TEST_F(CopyOffer, APeriodEndingBeforeItStartsIsRefused) {
    source("Of ", 0, {{"A", 1, 10}});
    std::vector<int> ks = {term::K_ENTER};
    for (char c : std::string("01012099")) ks.push_back(static_cast<unsigned char>(c));
    // The start confirmed, the form left with Esc from the end date.
    ks.push_back(term::K_ENTER);
    ks.push_back(term::K_ESC);
    ks.push_back(term::K_ENTER);
    ks.push_back(term::K_ESC);
    Value chosen;
    EXPECT_FALSE(choose(1, "", ks, chosen));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(shots.size(), ks.size());
    EXPECT_NE(shots[shots.size() - 2].find("Data początkowa jest większa niż końcowa !"),
              std::string::npos)
        << shots[shots.size() - 2];
    EXPECT_NE(shots.back().find("Wybierz dok. oferty"), std::string::npos) << shots.back();
}

}  // namespace

namespace {

// Documents chosen for a delivery are copied one after the other; a reference that names no
// document stops the list there (the first document's lines stay, the third is not copied);
// an empty list copies nothing and says nothing.
TEST_F(CopyOffer, DeliveryDocumentsAreCopiedUntilOneIsMissing) {
    const std::string first = source("Zm ", 2, {{"A", 1, 10}, {"B", 2, 20}});
    const std::string third = source("Zm ", 2, {{"A", 3, 10}});
    EXPECT_FALSE(documents::doki2dost(""));
    EXPECT_EQ(keys().pending(), 0u);
    keys().action([this] { shots.push_back(term::screen_text()); }).key(term::K_ENTER);
    EXPECT_TRUE(documents::doki2dost("!" + first + "!999999!" + third));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("Brak dokumentu o odnośniku: \"999999\"."), std::string::npos)
        << shots[0];
    const auto lines = lines_now();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][0], "A");
    EXPECT_EQ(lines[1][0], "B");
    // No order link on a delivery copy.
    EXPECT_EQ(lines[0][5], "      ");
}

// A source document in euro (A at 10.00 EUR, 41.23 zł at the sale rate 4.1234 as stored)
// copied into a złoty invoice, as an offer and onto a delivery: the price is the euro price at
// the source's rate kind rounded to the grosz, 41.23 (2 of them 82.46), never the złoty price
// multiplied by the rate again.
TEST_F(CopyOffer, AForeignCurrencySourceIsPricedInZlotyOnce) {
    euro_rate();
    for (const bool delivery : {false, true}) {
        SCOPED_TRACE(delivery ? "onto a delivery" : "an offer");
        area("tymczas").table().zap();
        const std::string odn = source(delivery ? "Zm " : "Of ", delivery ? 2 : 0,
                                       {{"A", 2, 41.23}}, platform::make_date(2024, 3, 15));
        const std::vector<uint32_t> heads = live("naglowek");
        edit("naglowek", heads.back(), {{"waluta", Value("EUR")}, {"kurs_walut", Value(2)}});
        edit("pozycje", live("pozycje").back(), {{"wcena_sp", Value(10)}});
        const std::string nr = "OF " + std::to_string(next_);
        if (delivery) {
            EXPECT_TRUE(documents::dok2dost(odn, "Zm ", nr));
        } else
            documents::wpisz_oferte(Value(odn), Value("Of "), Value(nr), 1);
        EXPECT_EQ(keys().pending(), 0u);
        const auto lines = lines_now();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][2], "  41.23");
        EXPECT_EQ(lines[0][3], "  82.46");
    }
}

// The same from a euro invoice saved by the sales save (A at 10.00 EUR, its rate kind the sale
// rate, 4.1234): the save keeps the rate kind in kurs_walut, and the copies into a złoty
// invoice, as an offer and onto a delivery, are priced 41.23 (2 of them 82.46), not 0.00.
TEST_F(CopyOffer, ASourceSavedInEuroByTheSaleIsPricedAtItsRateKind) {
    euro_rate();
    begin();
    area("tymczas").table().zap();
    mv::assign("_waluta", Value("EUR"));
    mv::assign("jest_waluta", Value(true));
    mv::assign("cena_sprzedazy", Value(2));
    mv::assign("_id_kurs", Value("000001"));
    mv::assign("_wart_kursu", Value(4.1234, 12, 4));
    lines({{"A", 2, 10}});
    ASSERT_TRUE(save());
    const std::string odn = mv::text("_odnosnik");
    const std::string nr = mv::text("text_dowodu");
    for (const bool delivery : {false, true}) {
        SCOPED_TRACE(delivery ? "onto a delivery" : "an offer");
        begin();
        area("tymczas").table().zap();
        mv::assign("_czy_vat", Value(true));
        mv::assign("_czy_export", Value("N"));
        mv::assign("no_stany", Value(false));
        mv::assign("f_zalicz", Value(false));
        mv::assign("p_query", Value(1));
        if (delivery) {
            EXPECT_TRUE(documents::dok2dost(odn, "Fa ", nr));
        } else
            documents::wpisz_oferte(Value(odn), Value("Fa "), Value(nr), 1);
        EXPECT_EQ(keys().pending(), 0u);
        const auto lines = lines_now();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][2], "  41.23");
        EXPECT_EQ(lines[0][3], "  82.46");
    }
}

// An order line copied whole into a document priced on the other basis (23 %). The order's
// own net and VAT are kept by an advance invoice only, so that the advance agrees with the
// order; any other document values the line on its own basis:
// - a gross order of 3.5 at 237.64 less 5 % (225.76 a unit, 790.16 gross, VAT 147.75, net
//   642.41) into a net invoice: 193.20 less 5 % = 183.54, 3.5 x 183.54 = 642.39 net, VAT 147.75,
//   discount 676.20 - 642.39 = 33.81; into a net advance invoice the order's 642.41 (discount
//   676.20 - 642.41 = 33.79);
// - a net order of 3.5 at 193.20 less 5 % (642.39 net, 147.75 VAT, 790.14 gross) into a gross
//   invoice: 237.64 less 5 % = 225.76, 3.5 x 225.76 = 790.16 gross, VAT 147.75, net 642.41;
// - a gross order of 2 at 11.00 without discount (22.00 gross, VAT 4.11, net 17.89) into a net
//   invoice: 2 x 8.94 = 17.88 net, VAT 4.11, and no discount; into a net advance invoice the
//   order's 17.89, and no discount either (never the -0.01 of 2 x 8.94 against 17.89), nor in the
//   header's amount.
TEST_F(CopyOffer, AnOrderOnTheOtherBasisKeepsItsValuesInAnAdvanceInvoiceOnly) {
    struct Case {
        const char* what;
        bool order_gross, advance;
        double ilosc, cena_sp, bon, order_net, order_vat;
        double net, vat, discount, header;
    } cases[] = {
        {"gross order, net invoice", true, false, 3.5, 237.64, 5, 642.41, 147.75, 642.39, 147.75,
         33.81, 33.81},
        {"gross order, net advance", true, true, 3.5, 237.64, 5, 642.41, 147.75, 642.41, 147.75,
         33.79, 33.79},
        {"net order, gross invoice", false, false, 3.5, 193.20, 5, 642.39, 147.75, 642.41, 147.75,
         33.79, 41.56},
        {"no discount, net invoice", true, false, 2, 11.00, 0, 17.89, 4.11, 17.88, 4.11, 0, 0},
        {"no discount, net advance", true, true, 2, 11.00, 0, 17.89, 4.11, 17.89, 4.11, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area("tymczas").table().zap();
        const std::string odn = source("Zm ", 2, {{"A", c.ilosc, c.cena_sp}});
        edit("naglowek", live("naglowek").back(), {{"od_brutta", Value(c.order_gross)}});
        const double pobon = platform::e_round(c.cena_sp - c.bon * c.cena_sp / 100, 2);
        edit("pozycje", live("pozycje").back(),
             {{"bon_proc", Value(c.bon)},
              {"cena_pobon", Value(pobon)},
              {"wartosc_p", Value(c.order_net)},
              {"kw_podatku", Value(c.order_vat)}});
        mv::assign("_czy_vat", Value(c.order_gross));
        mv::assign("f_zalicz", Value(c.advance));
        mv::assign("_bonifik_n", Value(0.0, 15, 2));
        documents::wpisz_oferte(Value(odn), Value("Zm "), Value("OF " + std::to_string(next_)), 2);
        mv::assign("f_zalicz", Value(false));
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        ASSERT_FALSE(t.eof());
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.net, 1e-9);
        EXPECT_NEAR(db::field_num(t, "kw_podatku"), c.vat, 1e-9);
        EXPECT_NEAR(db::field_num(t, "bonifik_p"), c.discount, 1e-9);
        EXPECT_NEAR(mv::num("_bonifik_n"), c.header, 1e-9);
        if (c.bon == 0) {
            EXPECT_NEAR(db::field_num(t, "wart_obl"), c.net, 1e-9);
        }
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
    }
}

}  // namespace

namespace {

// F2 in the chooser's list shows the items of the highlighted document that came from orders,
// each with its order; a document without such items says so.
TEST_F(CopyOffer, TheOrdersBehindADocumentsItemsAreShown) {
    const std::string order = source("Zm ", 2, {{"A", 1, 10}});
    const std::string offer = source("Of ", 0, {{"A", 2, 10}, {"B", 1, 20}});
    {
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != offer ||
                db::field_text(p, "material") != "A            ")
                continue;
            db::AreaGuard g(p.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "zamodn", Value(order));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    }
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     1")},
                     {"skrot", Value("KLIENT")},
                     {"nazwa", Value("Klient Testowy")}});
    keys().action([this] { shots.push_back(term::screen_text()); }).key(term::K_ENTER);
    EXPECT_TRUE(documents::pok_zam_d(offer));
    keys().action([this] { shots.push_back(term::screen_text()); }).key(term::K_ENTER);
    EXPECT_TRUE(documents::pok_zam_d(order));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NE(shots[0].find("powstałe na podstawie zamówień"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("KLIENT, Klient Testowy"), std::string::npos) << shots[0];
    EXPECT_NE(shots[0].find("Zm  OF 8001"), std::string::npos) << shots[0];
    EXPECT_EQ(shots[0].find("B            |"), std::string::npos) << shots[0];
    EXPECT_NE(shots[1].find("Brak zamówień dla dokumentu Zm OF 8001"), std::string::npos)
        << shots[1];
}

}  // namespace

namespace {

// An order to a supplier from stock levels: the supplier's goods below the chosen level get a
// line up to the maximum (below the minimum without a maximum: up to the minimum) at their
// last lot's price; other suppliers' goods, and goods at or above the level, none; an empty
// supplier code changes nothing.
TEST_F(CopyOffer, ASupplierOrderTakesTheGoodsBelowTheirStockLevel) {
    auto levels = [&](const char* mat, const char* supplier_field, double minimum, double maximum) {
        db::WorkArea& c = area("stan_mag");
        for (uint32_t r = 1; r <= c.table().record_count(); ++r) {
            c.go_to(r);
            if (db::field_text(c, "filt") != "11" ||
                platform::rtrim(db::field_text(c, "material")) != mat)
                continue;
            db::AreaGuard g(c.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(c, supplier_field, Value("SUP001"));
            db::put_field(c, "minimum", Value(minimum));
            db::put_field(c, "maximum", Value(maximum));
            c.table().flush_record();
            db::_db_unlock(0);
        }
    };
    // A holds 10, B holds 5.
    levels("A", "dostawca1", 15, 20);
    levels("B", "dostawca3", 6, 0);
    struct Case {
        int min_max;
        std::vector<std::vector<std::string>> lines;  // goods, quantity, price, net, VAT
    };
    for (const Case& c : {Case{1,
                               {{"A", " 10.0", "   3.00", "  30.00", "   6.90"},
                                {"B", "  1.0", "   5.00", "   5.00", "   1.15"}}},
                          Case{2, {{"A", " 10.0", "   3.00", "  30.00", "   6.90"}}}}) {
        SCOPED_TRACE(c.min_max);
        area("tymczas").table().zap();
        EXPECT_TRUE(documents::tow_kontr1("SUP001", c.min_max));
        std::vector<std::vector<std::string>> got;
        // The order's price is the purchase price.
        for (const auto& l : lines_now()) got.push_back({l[0], l[1], l[7], l[3], l[4]});
        EXPECT_EQ(got, c.lines);
    }
    area("tymczas").table().zap();
    EXPECT_TRUE(documents::tow_kontr1("", 1));
    EXPECT_TRUE(lines_now().empty());
}

// Crates whose card keeps its sale price gross, 5.00 (23 %), on an order priced net at the 4.07
// it comes to, copied into an invoice priced gross: the line comes back to the card's 5.00
// (2 x 5.00 = 10.00 gross), not 4.07 + 0.94 = 5.01, the price its crates' balance and their
// return at the card's price keep them at.
TEST_F(CopyOffer, CratesOrderedNetComeBackToTheirCardsGrossPriceOnAGrossInvoice) {
    crate_kept_gross();
    const std::string odn = source("Zm ", 2, {{"SKRZ", 2, 4.07}});
    edit("pozycje", live("pozycje").back(),
         {{"grupa", Value("o")}, {"wartosc_p", Value(8.14)}, {"kw_podatku", Value(1.87)}});
    mv::assign("_czy_vat", Value(false));
    documents::wpisz_oferte(Value(odn), Value("Zm "), Value("OF " + std::to_string(next_)), 2);
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_NEAR(db::field_num(t, "cena_sp"), 5.00, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wart_brut"), 10.00, 1e-9);
    stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
}

// A supplier-order line keeps the grosze of its value: goods G holds 3 below its minimum of 10,
// its last lot at 2.35, so 7 are ordered worth 7 x 2.35 = 16.45, VAT 16.45 x 23 % = 3.7835 ->
// 3.78, gross 20.23.
TEST_F(CopyOffer, ASupplierOrderLineIsWorthItsQuantityTimesItsPriceToTheGrosz) {
    card("G", 1, 0, 3,
         {{"vat_symbol", Value("S")}, {"dostawca2", Value("SUP002")}, {"minimum", Value(10)}});
    lot("G", 1, 2.35, 3, 1);
    EXPECT_TRUE(documents::tow_kontr1("SUP002", 1));
    std::vector<std::vector<std::string>> got;
    for (const auto& l : lines_now()) got.push_back({l[0], l[1], l[7], l[3], l[4]});
    EXPECT_EQ(
        got,
        (std::vector<std::vector<std::string>>{{"G", "  7.0", "   2.35", "  16.45", "   3.78"}}));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_NEAR(db::field_num(t, "wart_brut"), 20.23, 1e-9);
}

}  // namespace

namespace {

// A purchase document copied into an internal issue: each item on its purchase price's lot, cut
// to what the lot holds under stock control and then worth the 6 it takes at 3.00, a whole item
// keeping its value; an item whose price has no lot is left out; what is copied is taken off
// stock.
TEST_F(CopyOffer, AReceiptCopiedIntoAnInternalIssueTakesWhatItsLotsHold) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    const std::string odn = platform::str(++next_, 6);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value(odn)},
                     {"dokument", Value("Pz ")},
                     {"nr_dowodu", Value("PZ 1")},
                     {"data_dok", Value(platform::today())}});
    int nr = 0;
    for (const auto& [mat, q, cena] : std::vector<std::tuple<const char*, double, double>>{
             {"A", 4, 2.0}, {"A", 10, 3.0}, {"B", 1, 9.0}})
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(platform::str(++nr, 5))},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(q)},
                        {"cena", Value(cena)},
                        {"wartosc_p", Value(q * cena)},
                        {"grupa", Value("t")}});
    bool rec = false;
    EXPECT_TRUE(documents::wpisz_pztke(Value(odn), Value("Pz "), Value("PZ 1"), rec, Value(3)));
    EXPECT_FALSE(rec);
    std::vector<std::vector<std::string>> got;
    for (const auto& l : lines_now()) got.push_back({l[0], l[1], l[7], l[3]});
    EXPECT_EQ(got, (std::vector<std::vector<std::string>>{{"A", "  4.0", "   2.00", "   8.00"},
                                                          {"A", "  6.0", "   3.00", "  18.00"}}));
    // Taken off: the card by both lines, each lot by its own.
    double card = 0, lot2 = 0, lot3 = 0;
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (platform::rtrim(db::field_text(s, "material")) != "A") continue;
        const double z = db::field_num(s, "zdjety");
        if (db::field_text(s, "filt") == "11")
            card = z;
        else if (db::field_num(s, "cena") == 2)
            lot2 = z;
        else
            lot3 = z;
    }
    EXPECT_EQ(card, 10);
    EXPECT_EQ(lot2, 4);
    EXPECT_EQ(lot3, 6);
    // A document without items says so and copies nothing.
    keys().action([this] { shots.push_back(term::screen_text()); }).key(term::K_ENTER);
    EXPECT_FALSE(
        documents::wpisz_pztke(Value("777777"), Value("Pz "), Value("PZ 9"), rec, Value(5)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shots.back().find("Brak dokumentu"), std::string::npos) << shots.back();
}

}  // namespace
