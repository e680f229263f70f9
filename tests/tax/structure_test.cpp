// The VAT structure of stored documents and of the document under edit: per-rate sums by the
// document's settings (VAT per rate or per line, net or gross prices), every rate of the home
// table, amounts from 0.01 to 99 999 999.99, corrections, purchases, goods categories, the
// purchase value and margin, the sums before discount, OSS documents and the rescaling to a
// part of the gross total.
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit/messages.h"
#include "tax/tax.h"
#include "tax_fixture.h"

using namespace platform;
using namespace tax_testing;
using tax::vat::Structure;

namespace {

struct Expect {
    const char* symbol;
    double net, vat;
};

struct Case {
    const char* what;
    const char* kind;  // kind symbol
    const char* ewid;
    const char* magazyn;
    bool od_brutta;
    const char* o_p_vat;
    std::vector<Line> lines;
    std::vector<Expect> want;
};

Line L(const char* s, double net, double vat) {
    Line l;
    l.symbol = std::string(s);
    l.net = net;
    l.vat = vat;
    return l;
}

class Structures : public TaxTest {
  protected:
    // The structure of document "000001" of the kind, read from the stored items.
    Structure stored(const char* rodzaj, const Value& wart_zal = {},
                     const std::string& ref = "000001") {
        Structure s;
        EXPECT_TRUE(tax::vat::strstawkowa("POZYCJE", rodzaj, Value(), ref, s, Value(true), Value(),
                                          wart_zal));
        return s;
    }
};

TEST_F(Structures, PerRateSumsOfSalesByTheDocumentsSettings) {
    const std::vector<Case> cases = {
        {"net prices, VAT per rate: 33.33 + 33.33 + 33.34 gives the VAT of 100.00",
         "Fa ",
         "FV",
         "3",
         false,
         " ",
         {L("S", 33.33, 7.67), L("S", 33.33, 7.67), L("S", 33.34, 7.67)},
         {{"S", 100.00, 23.00}}},
        {"net prices, VAT per line (o_p_vat 2): the lines' VAT stands",
         "Fa ",
         "FV",
         "3",
         false,
         "2",
         {L("S", 33.33, 7.67), L("S", 33.33, 7.67), L("S", 33.34, 7.67)},
         {{"S", 100.00, 23.01}}},
        {"0.01 at every rate",
         "Fa ",
         "FV",
         "3",
         false,
         " ",
         {L("S", 0.01, 0), L("T", 0.01, 0), L("O", 0.01, 0), L("E", 0.01, 0), L("B", 0.01, 0),
          L("K", 0.01, 0)},
         {{"S", 0.01, 0},
          {"T", 0.01, 0},
          {"O", 0.01, 0},
          {"E", 0.01, 0},
          {"B", 0.01, 0},
          {"K", 0.01, 0}}},
        {"99 999 999.99 at every rate, net",
         "Fa ",
         "FV",
         "3",
         false,
         " ",
         {L("S", 99999999.99, 23000000.00), L("T", 99999999.99, 8000000.00),
          L("O", 99999999.99, 5000000.00), L("E", 99999999.99, 0), L("B", 99999999.99, 0),
          L("K", 99999999.99, 0)},
         {{"S", 99999999.99, 23000000.00},
          {"T", 99999999.99, 8000000.00},
          {"O", 99999999.99, 5000000.00},
          {"E", 99999999.99, 0},
          {"B", 99999999.99, 0},
          {"K", 99999999.99, 0}}},
        {"gross prices: each rate's gross re-split once (2.97 at 23 %, 8 %, 5 %)",
         "Fa ",
         "FV",
         "3",
         true,
         " ",
         {L("S", 0.80, 0.19), L("S", 0.80, 0.19), L("S", 0.80, 0.19), L("T", 0.92, 0.07),
          L("T", 0.92, 0.07), L("T", 0.92, 0.07), L("O", 0.94, 0.05), L("O", 0.94, 0.05),
          L("O", 0.94, 0.05)},
         {{"S", 2.41, 0.56}, {"T", 2.75, 0.22}, {"O", 2.83, 0.14}}},
        {"gross prices, 99 999 999.99 gross at 23 %, 8 % and 5 %",
         "Fa ",
         "FV",
         "3",
         true,
         " ",
         {L("S", 81300813.00, 18699186.99), L("T", 92592592.58, 7407407.41),
          L("O", 95238095.23, 4761904.76)},
         {{"S", 81300813.00, 18699186.99},
          {"T", 92592592.58, 7407407.41},
          {"O", 95238095.23, 4761904.76}}},
        {"register kind RN: not recomputed",
         "Sn ",
         "RN",
         "3",
         false,
         " ",
         {L("S", 33.33, 7.67), L("S", 33.33, 7.67), L("S", 33.34, 7.67)},
         {{"S", 100.00, 23.01}}},
        {"Wz with register kind RN: recomputed",
         "Wz ",
         "RN",
         "3",
         false,
         " ",
         {L("S", 33.33, 7.67), L("S", 33.33, 7.67), L("S", 33.34, 7.67)},
         {{"S", 100.00, 23.00}}},
        {"blank register kind, stock code 1: recomputed",
         "Xa ",
         "  ",
         "1",
         false,
         " ",
         {L("T", 33.33, 2.67), L("T", 33.33, 2.67), L("T", 33.34, 2.67)},
         {{"T", 100.00, 8.00}}},
        {"blank register kind, stock code 6: recomputed",
         "Xc ",
         "  ",
         "6",
         false,
         " ",
         {L("T", 33.33, 2.67), L("T", 33.33, 2.67), L("T", 33.34, 2.67)},
         {{"T", 100.00, 8.00}}},
        {"blank register kind, stock code 3: not recomputed",
         "Xb ",
         "  ",
         "3",
         false,
         " ",
         {L("T", 33.33, 2.67), L("T", 33.33, 2.67), L("T", 33.34, 2.67)},
         {{"T", 100.00, 8.01}}},
    };
    std::map<std::string, bool> kinds;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!kinds[c.kind]) kind(c.kind, "s", c.magazyn, c.ewid);
        kinds[c.kind] = true;
        double total = 0;
        for (const Line& l : c.lines) total += l.net;
        const std::string ref = str(++n, 6);
        document(ref.c_str(), c.kind, e_round(total, 2), c.od_brutta, c.o_p_vat, c.lines);
        Structure s = stored("sp", Value(), ref);
        for (const Expect& e : c.want) {
            EXPECT_DOUBLE_EQ(col(e.symbol, 1), e.net) << e.symbol;
            EXPECT_DOUBLE_EQ(col(e.symbol, 2), e.vat) << e.symbol;
        }
        // The array handed back is the table as computed.
        EXPECT_DOUBLE_EQ(s.new_stawki.at(1).at(1).num(), col(1, 1));
        EXPECT_DOUBLE_EQ(s.new_stawki.at(1).at(2).num(), col(1, 2));
    }
}

Line G(const char* grupa, const char* s, double net, double vat, double ilosc, double cena,
       double wart_obl) {
    Line l = L(s, net, vat);
    l.grupa = grupa;
    l.ilosc = ilosc;
    l.cena = cena;
    l.wart_obl = wart_obl;
    return l;
}

TEST_F(Structures, SaleCategoriesPurchaseValueMarginAndSumsBeforeDiscount) {
    kind("Fa ", "s", "3", "FV");
    document("000001", "Fa ", 210, false, " ",
             {G("u", "S", 100, 23, 1, 60, 110), G("m", "T", 50, 4, 2, 10, 50),
              G("o", "S", 10, 2.30, 1, 5, 10), G("t", "O", 20, 1, 1, 15, 20),
              G("w", "S", 30, 6.90, 3, 4, 30)});
    Structure s = stored("sp");
    EXPECT_DOUBLE_EQ(s.netto_uslugi, 100);
    EXPECT_DOUBLE_EQ(s.vat_uslugi, 23);
    EXPECT_DOUBLE_EQ(s.netto_pozostale, 110);  // m, o, t, w
    EXPECT_DOUBLE_EQ(s.vat_pozostale, 14.20);
    EXPECT_DOUBLE_EQ(s.netto_material, 50);
    EXPECT_DOUBLE_EQ(s.vat_material, 4);
    EXPECT_DOUBLE_EQ(s.netto_tow_handl, 20);
    EXPECT_DOUBLE_EQ(s.vat_tow_handl, 1);
    EXPECT_DOUBLE_EQ(s.netto_wyr_got, 30);
    EXPECT_DOUBLE_EQ(s.vat_wyr_got, 6.90);
    EXPECT_DOUBLE_EQ(s.netto_mar, 112);  // packaging and services count too
    EXPECT_DOUBLE_EQ(s.marza, 98);
    EXPECT_DOUBLE_EQ(s.netto_b_bon, 220);
    EXPECT_DOUBLE_EQ(s.vat_b_bon, 39.50);  // S 150 -> 34.50, T 50 -> 4, O 20 -> 1
    EXPECT_DOUBLE_EQ(col("S", 1), 140);
    EXPECT_DOUBLE_EQ(col("S", 2), 32.20);
}

TEST_F(Structures, GrossSumsBeforeDiscountSplitTheQuantityTimesThePrice) {
    kind("Fa ", "s", "3", "FV");
    Line l = G("t", "S", 90, 20.70, 2, 40, 100);
    l.cena_sp = 61.50;  // gross 123.00 before discount
    document("000001", "Fa ", 90, true, " ", {l});
    Structure s = stored("sp");
    EXPECT_DOUBLE_EQ(s.vat_b_bon, 23.00);
    EXPECT_DOUBLE_EQ(s.netto_b_bon, 100);
}

TEST_F(Structures, SaleCorrectionGivesTheDifferencePerRateWithNegativeAmounts) {
    kind("Kx ", "s", "3", "FV", "1");
    Line a = L("S", 40, 9.20);
    a.old_symbol = "S";
    a.old_net = 100;
    a.old_vat = 23;
    Line b = L("T", 50, 4);  // moved from 23 % to 8 %
    b.old_symbol = "S";
    b.old_net = 50;
    b.old_vat = 11.50;
    document("000001", "Kx ", 90, false, " ", {a, b});
    Structure s = stored("sp_kor");
    EXPECT_DOUBLE_EQ(col("S", 1), -110);
    EXPECT_DOUBLE_EQ(col("S", 2), -25.30);
    EXPECT_DOUBLE_EQ(col("T", 1), 50);
    EXPECT_DOUBLE_EQ(col("T", 2), 4);
    EXPECT_DOUBLE_EQ(s.old_stawki.at(1).at(1).num(), 150);
    EXPECT_DOUBLE_EQ(s.old_stawki.at(1).at(2).num(), 34.50);
    EXPECT_DOUBLE_EQ(s.new_stawki.at(2).at(1).num(), 50);
    EXPECT_DOUBLE_EQ(s.netto_pozostale, -60);
    EXPECT_DOUBLE_EQ(s.vat_pozostale, -21.30);
    EXPECT_DOUBLE_EQ(s.netto_tow_handl, -60);
}

TEST_F(Structures, PurchasesAndTheirCorrections) {
    struct P {
        const char* what;
        const char* kind;
        const char* magazyn;
        const char* vat;
        const char* rodzaj;
        const char* o_p_vat;
        double ilosc, cena, old_cw, kw;
        double want_net, want_vat;
    } cases[] = {
        {"purchase, VAT per rate", "Pz ", "3", "0", "zk", " ", 3, 33.33, 0, 22.99, 99.99, 23.00},
        {"purchase, VAT per line", "Pz ", "3", "0", "zk", "2", 3, 33.33, 0, 22.99, 99.99, 22.99},
        {"value correction: new less old", "Zk ", "3", "1", "zk_kor", " ", 2, 10, 12, 0, -4, -0.92},
        {"return (stock code 4): negative nets, VAT recomputed", "Zd4", "4", "1", "zk_kor", " ", 2,
         10, 0, -4.61, -20, -4.60},
        // A return's line holds its VAT as the warehouse writes it, positive like its quantity
        // and price: with the VAT per line it goes out with the sign of the line's net, so the
        // rate's gross is -24.60, not -15.40.
        {"return, VAT per line, stored positive", "Zd4", "4", "1", "zk_kor", "2", 2, 10, 0, 4.60,
         -20, -4.60},
        {"return, VAT per line, stored negative", "Zd4", "4", "1", "zk_kor", "2", 2, 10, 0, -4.60,
         -20, -4.60},
        {"0.01", "Pz ", "3", "0", "zk", " ", 1, 0.01, 0, 0, 0.01, 0},
        {"99 999 999.99", "Pz ", "3", "0", "zk", " ", 1, 99999999.99, 0, 0, 99999999.99,
         23000000.00},
    };
    std::map<std::string, bool> kinds;
    int n = 0;
    for (const P& c : cases) {
        SCOPED_TRACE(c.what);
        if (!kinds[c.kind]) kind(c.kind, "z", c.magazyn, "ZV", c.vat);
        kinds[c.kind] = true;
        Line l = L("S", 0, c.kw);
        l.ilosc = c.ilosc;
        l.cena = c.cena;
        l.old_net = c.old_cw;
        const std::string ref = str(++n, 6);
        document(ref.c_str(), c.kind, 0, false, c.o_p_vat, {l});
        stored(c.rodzaj, Value(), ref);
        EXPECT_DOUBLE_EQ(col("S", 1), c.want_net);
        EXPECT_DOUBLE_EQ(col("S", 2), c.want_vat);
    }
}

TEST_F(Structures, AnalyticSharesAddToThePurchaseValueButPackagingSharesDoNot) {
    set("sp_ceny", Value(false));
    kind("Fa ", "s", "3", "FV");
    Line main = G("t", "S", 100, 23, 3, 5, 100);
    main.il_analit = 1;
    document("000001", "Fa ", 100, false, " ", {main});
    Line share = G("t", "S", 0, 0, 0, 10, 0);
    share.il_analit = 2;
    item("000001", 0, share, 1);
    Line pack = G("o", "S", 0, 0, 0, 100, 0);
    pack.il_analit = 1;
    item("000001", 0, pack, 1);
    Structure s = stored("sp");
    EXPECT_DOUBLE_EQ(s.netto_mar, 25);  // 1 x 5 + 2 x 10
    EXPECT_DOUBLE_EQ(s.marza, 75);
}

TEST_F(Structures, SaleKindWithStockCode4NegatesThePurchaseValue) {
    kind("Fk4", "s", "4", "FV");
    document("000001", "Fk4", 100, false, " ", {G("t", "S", 100, 23, 2, 30, 100)});
    Structure s = stored("sp");
    EXPECT_DOUBLE_EQ(s.netto_mar, -60);
    EXPECT_DOUBLE_EQ(s.marza, 160);
}

TEST_F(Structures, ReferenceWithNTakesTheHeaderAsItStands) {
    kind("Fa ", "s", "3", "FV");
    document("000001", "Fa ", 100, false, " ", {G("t", "S", 100, 23, 1, 40, 100)});
    document("000002", "Fa ", 500, false, " ", {G("t", "S", 7, 1.61, 1, 1, 7)});
    db::WorkArea& nag = area("naglowek");
    nag.go_bottom();  // the header of 000002
    Structure s = stored("sp", Value(), "000001N");
    EXPECT_DOUBLE_EQ(col("S", 1), 100);  // the items of 000001
    EXPECT_DOUBLE_EQ(s.marza, 460);      // the value of the header it stands on
    EXPECT_EQ(db::field_text(nag, "odnosnik"), "000002");
}

// With a reference carrying "N" the header is not sought, but the kind is: the settings (prices
// net or gross, the kind's register) are those of the header the caller stands on, and a kind
// of that header missing among the kinds gives the kinds' message and an empty structure.
TEST_F(Structures, ReferenceWithNTakesTheKindAndPricesOfTheHeaderItStandsOn) {
    kind("Fa ", "s", "3", "FV");
    kind("Rn ", "s", "3", "RN");
    const std::vector<Line> tiny = {L("S", 0.01, 0), L("S", 0.01, 0), L("S", 0.01, 0)};
    document("000001", "Fa ", 0.03, true, " ", tiny);  // its own settings: gross prices
    document("000002", "Fa ", 0, false, " ", {});
    document("000003", "Fa ", 0, true, " ", {});
    document("000004", "Rn ", 0, false, " ", {});
    document("000005", "Q9 ", 0, false, " ", {});
    struct E {
        const char* what;
        uint32_t header;
        double net, vat;
        bool message;
    } cases[] = {
        {"net prices: 0.03 x 23 % = 0.0069, VAT 0.01", 2, 0.03, 0.01, false},
        {"gross prices: 0.03 re-split, VAT 0.01 and net 0.02", 3, 0.02, 0.01, false},
        {"register RN: the lines' VAT stands", 4, 0.03, 0, false},
        {"kind missing: nothing", 5, 0, 0, true},
    };
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    for (const E& e : cases) {
        SCOPED_TRACE(e.what);
        std::string shown;
        if (e.message) {
            vb.action([&] { shown = term::screen_text(); });
            vb.key(13);
        }
        area("naglowek").go_to(e.header);
        stored("sp", Value(), "000001N");
        EXPECT_DOUBLE_EQ(col("S", 1), e.net);
        EXPECT_DOUBLE_EQ(col("S", 2), e.vat);
        EXPECT_EQ(shown.find("Brak dokumentu w bazie \"DOKUMENT.DBF\" lub niepoprawny indeks !") !=
                      std::string::npos,
                  e.message);
        EXPECT_EQ(area("naglowek").recno(), e.header);
    }
}

// The header is sought in the reference order, yet the caller finds the header table on its
// record and in its order as before the call, also after a header that was not found.
TEST_F(Structures, TheHeaderTableKeepsItsRecordAndOrderAcrossTheCall) {
    kind("Fa ", "s", "3", "FV");
    document("000001", "Fa ", 100, false, " ", {G("t", "S", 100, 23, 1, 40, 100)});
    document("000002", "Fa ", 500, false, " ", {G("t", "S", 7, 1.61, 1, 1, 7)});
    db::WorkArea& nag = area("naglowek");
    nag.set_order(0);
    nag.go_to(2);
    Structure s = stored("sp");
    EXPECT_DOUBLE_EQ(s.marza, 60);  // the header of 000001 was used
    EXPECT_EQ(nag.recno(), 2u);
    EXPECT_EQ(nag.order_number(), 0);
}

TEST_F(Structures, MissingHeaderIsReportedAndLeavesEverythingZero) {
    kind("Fa ", "s", "3", "FV");
    document("000001", "Fa ", 100, false, " ", {G("t", "S", 100, 23, 1, 40, 100)});
    stored("sp");  // the table holds a structure before the failing call
    std::string shown;
    auto& vb = static_cast<term::VirtualBackend&>(term::backend());
    vb.action([&] { shown = term::screen_text(); });
    vb.key(13);
    Structure s = stored("sp", Value(50.0), "000009");
    EXPECT_NE(shown.find("Brak dokumentu w bazie \"NAGLOWEK.DBF\" lub niepoprawny indeks !"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(col("S", 1), 0);
    EXPECT_DOUBLE_EQ(s.netto_pozostale, 0);
    EXPECT_DOUBLE_EQ(s.marza, 0);
}

TEST_F(Structures, DocumentUnderEditBySettings) {
    struct E {
        const char* rodzaj;
        bool od_netta;
        std::vector<Line> lines;
        double net, vat;
    } cases[] = {
        {"sp", true, {L("S", 33.33, 7.67), L("S", 33.33, 7.67), L("S", 33.34, 7.67)}, 100, 23},
        {"sp", false, {L("S", 0.80, 0.19), L("S", 0.80, 0.19), L("S", 0.80, 0.19)}, 2.41, 0.56},
        {"sp_sn", false, {L("S", 0.80, 0.19), L("S", 0.80, 0.19), L("S", 0.80, 0.19)}, 2.40, 0.57},
    };
    for (const E& c : cases) {
        SCOPED_TRACE(std::string(c.rodzaj) + (c.od_netta ? " net" : " gross"));
        area("tymczas").table().zap();
        area("tymczas").go_top();
        for (const Line& l : c.lines) edit_line(l);
        Structure s;
        ASSERT_TRUE(tax::vat::strstawkowa("TYMCZAS", c.rodzaj, Value(), "", s, Value(true),
                                          Value(c.od_netta)));
        EXPECT_DOUBLE_EQ(col("S", 1), c.net);
        EXPECT_DOUBLE_EQ(col("S", 2), c.vat);
    }
}

TEST_F(Structures, CurrencyDocumentIsSummedInItsCurrencyFromStoredItemsOnly) {
    set("jest_waluta", Value(true));
    kind("Fa ", "s", "3", "FV");
    Line l = G("t", "S", 100, 23, 1, 40, 100);
    l.wnet = 25;
    l.wvat = 5.75;
    document("000001", "Fa ", 100, false, " ", {l});
    stored("sp");
    EXPECT_DOUBLE_EQ(col("S", 1), 25);
    EXPECT_DOUBLE_EQ(col("S", 2), 5.75);
    edit_line(l);
    Structure s;
    tax::vat::strstawkowa("TYMCZAS", "sp", Value(), "", s, Value(true), Value(true));
    EXPECT_DOUBLE_EQ(col("S", 1), 100);
}

TEST_F(Structures, OssDocumentIsKeyedByTheOssRateAndNotRecomputed) {
    load_de_rates();
    kind("Fo ", "s", "3", "OS");
    Line goods = L("S", 100, 19.01);
    goods.id_oss = 1;
    Line service = L("S", 50, 3.49);
    service.grupa = "u";
    service.id_oss = 2;
    document("000001", "Fo ", 150, false, " ", {goods, service});
    stored("sp");
    EXPECT_DOUBLE_EQ(col(1, 1), 100);
    EXPECT_DOUBLE_EQ(col(1, 2), 19.01);
    EXPECT_DOUBLE_EQ(col(2, 1), 50);
    EXPECT_DOUBLE_EQ(col(2, 2), 3.49);

    // A correction keys the state before by the line's earlier OSS rate.
    kind("Ko ", "s", "3", "OS", "1");
    Line k = L("S", 100, 7);
    k.id_oss = 2;
    k.old_id_oss = 1;
    k.old_net = 100;
    k.old_vat = 19;
    document("000002", "Ko ", 100, false, " ", {k});
    stored("sp_kor", Value(), "000002");
    EXPECT_DOUBLE_EQ(col(1, 1), -100);
    EXPECT_DOUBLE_EQ(col(1, 2), -19);
    EXPECT_DOUBLE_EQ(col(2, 1), 100);
    EXPECT_DOUBLE_EQ(col(2, 2), 7);
}

// The lines name their OSS rates by the identifiers of the suite's table OSS_ST, which learnt
// DE 7 % first (1) and DE 19 % after (2), while the rate table in force has 19 % at position 1
// and 7 % at 2: each line is summed at the rate its identifier names.
TEST_F(Structures, OssLinesAreSummedAtTheRateTheirSuiteIdentifierNames) {
    std::vector<platform::suite::VatRateRow> rows = {{1, "DE", 1, "A", 19, "19%", true},
                                                     {1, "DE", 2, "B", 7, "7%", true}};
    ASSERT_TRUE(platform::suite::load_vat_rates(rows, 1, "DE"));
    tax_testing::add_rates(dir, rows);
    tax_testing::add_oss_rates({{1, "DE", 7, "O"}, {2, "DE", 19, "P"}});
    set("os_panstwo", Value("DE"));
    kind("Fo ", "s", "3", "OS");
    Line reduced = L("S", 100, 7);
    reduced.id_oss = 1;
    Line basic = L("S", 50, 9.50);
    basic.id_oss = 2;
    document("000001", "Fo ", 150, false, " ", {reduced, basic});
    stored("sp");
    EXPECT_DOUBLE_EQ(col(1, 1), 50);  // 19 %
    EXPECT_DOUBLE_EQ(col(1, 2), 9.50);
    EXPECT_DOUBLE_EQ(col(2, 1), 100);  // 7 %
    EXPECT_DOUBLE_EQ(col(2, 2), 7);
}

TEST_F(Structures, RescalingToAPartOfTheGrossTotal) {
    kind("Fa ", "s", "3", "FV");
    document("000001", "Fa ", 150, false, " ",
             {G("t", "S", 100, 23, 1, 60, 100), G("t", "T", 50, 4, 1, 20, 50)});
    Structure s = stored("sp", Value(88.50));
    EXPECT_DOUBLE_EQ(col("S", 1), 50);
    EXPECT_DOUBLE_EQ(col("S", 2), 11.50);
    EXPECT_DOUBLE_EQ(col("T", 1), 25);
    EXPECT_DOUBLE_EQ(col("T", 2), 2);
    EXPECT_DOUBLE_EQ(s.suma_poz_netto, 150);
    EXPECT_DOUBLE_EQ(s.suma_poz_vat, 27);
    EXPECT_DOUBLE_EQ(s.netto_pozostale, 75);
    EXPECT_DOUBLE_EQ(s.vat_pozostale, 13.50);
    EXPECT_DOUBLE_EQ(s.netto_mar, 40);
    EXPECT_DOUBLE_EQ(s.marza, 35);

    // Not a number: no rescaling.
    Structure t = stored("sp", Value("88.50"));
    EXPECT_DOUBLE_EQ(col("S", 1), 100);
    EXPECT_DOUBLE_EQ(t.suma_poz_netto, 0);

    // A rate with no VAT is rescaled too: 100.00 + 23.00 at 23 % and 77.00 exempt (200.00
    // gross) to 100.00 halve both, the exempt rate to 38.50 net and no VAT.
    document("000003", "Fa ", 177, false, " ",
             {G("t", "S", 100, 23, 1, 60, 100), G("t", "B", 77, 0, 1, 20, 77)});
    stored("sp", Value(100.0), "000003");
    EXPECT_DOUBLE_EQ(col("S", 1), 50);
    EXPECT_DOUBLE_EQ(col("S", 2), 11.50);
    EXPECT_DOUBLE_EQ(col("B", 1), 38.50);
    EXPECT_DOUBLE_EQ(col("B", 2), 0);

    // A part that leaves fractions of a grosz: 100.00 of the 177.00 gross. Every rescaled sum
    // is rounded to the grosz: the goods' 150.00 net to 84.75 (84.7458), their 27.00 VAT to
    // 15.25 (15.2542), the purchase value 80.00 to 45.20 (45.1977), the margin 70.00 to 39.55
    // (39.5480); the rates' gross 69.49 and 30.51 split as 56.50 + 12.99 and 28.25 + 2.26.
    document("000004", "Fa ", 150, false, " ",
             {G("t", "S", 100, 23, 1, 60, 100), G("t", "T", 50, 4, 1, 20, 50)});
    Structure v = stored("sp", Value(100.0), "000004");
    EXPECT_DOUBLE_EQ(v.netto_pozostale, 84.75);
    EXPECT_DOUBLE_EQ(v.vat_pozostale, 15.25);
    EXPECT_DOUBLE_EQ(v.netto_mar, 45.20);
    EXPECT_DOUBLE_EQ(v.marza, 39.55);
    EXPECT_DOUBLE_EQ(col("S", 1), 56.50);
    EXPECT_DOUBLE_EQ(col("S", 2), 12.99);
    EXPECT_DOUBLE_EQ(col("T", 1), 28.25);
    EXPECT_DOUBLE_EQ(col("T", 2), 2.26);

    // The grosz the rates' own rounding leaves goes to the rate of the largest gross: 246.00 at
    // 23 %, 184.50 at 8 % and 184.50 exempt (615.00) brought to 100.01 give 40.004, 30.003 and
    // 30.003, rounded 40.00 + 30.00 + 30.00 = 100.00; the 23 % rate takes the grosz left, 40.01
    // (32.53 + 7.48), the others stay at 30.00 (27.78 + 2.22 and 30.00 exempt).
    document("000005", "Fa ", 554.83, false, " ",
             {G("t", "S", 200, 46, 1, 60, 200), G("t", "T", 170.83, 13.67, 1, 20, 170.83),
              G("t", "B", 184.50, 0, 1, 20, 184.50)});
    stored("sp", Value(100.01), "000005");
    EXPECT_DOUBLE_EQ(col("S", 1), 32.53);
    EXPECT_DOUBLE_EQ(col("S", 2), 7.48);
    EXPECT_DOUBLE_EQ(col("T", 1), 27.78);
    EXPECT_DOUBLE_EQ(col("T", 2), 2.22);
    EXPECT_DOUBLE_EQ(col("B", 1), 30.00);
    EXPECT_DOUBLE_EQ(col("B", 2), 0);
    EXPECT_NEAR(col("ALL", 1) + col("ALL", 2), 100.01, 1e-9);

    // A document without items has no gross total to scale: it stays empty.
    document("000002", "Fa ", 0, false, " ", {});
    Structure u = stored("sp", Value(100.0), "000002");
    EXPECT_DOUBLE_EQ(col("ALL", 3), 0);
    EXPECT_DOUBLE_EQ(u.marza, 0);
}

TEST_F(Structures, CompletionOfARateSumArray) {
    struct C {
        const char* what;
        int pos;
        double net, vat;
        bool netto, exact, zalicz;
        double want_net, want_vat;
    } cases[] = {
        {"net-based 23 %", 1, 100, 0, true, true, false, 100, 23},
        {"gross-based, rounded share 18.70", 1, 100, 0, false, false, false, 81.30, 18.70},
        {"gross-based, exact share", 1, 99.99, 23.01, false, true, false, 100, 23},
        {"gross-based 0.99 at 23 %", 1, 0.99, 0, false, false, false, 0.80, 0.19},
        {"negative net", 2, -50, 0, true, true, false, -50, -4},
        {"advance invoice: untouched", 1, 99.99, 1, true, true, true, 99.99, 1},
        {"no rate at the position: untouched", 9, 10, 1, true, true, false, 10, 1},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("f_zalicz", Value(c.zalicz));
        Value a = Value::array();
        for (int i = 1; i <= 9; ++i)
            a.arr().push_back(
                Value::array({money(i == c.pos ? c.net : 0), money(i == c.pos ? c.vat : 0)}));
        tax::vat::wyliczstrukture(a, c.netto, Value(c.exact));
        EXPECT_DOUBLE_EQ(a.at(c.pos).at(1).num(), c.want_net);
        EXPECT_DOUBLE_EQ(a.at(c.pos).at(2).num(), c.want_vat);
    }
}

}  // namespace
