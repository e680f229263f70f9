// The fiscal data of the branch's goods changed in bulk from the fiscal data change menu: all
// PLU numbers and fiscal names anew, fiscal names for the cards without one, PLU numbers for
// the cards without one. Names follow the general rules (upper case, dots for blanks) with the
// counter of the uniqueness suffix.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fiscal/fiscal_names.h"
#include "fiscal/goods_data/goods_data.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/datafolder.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;
using app_testing::ScreenShot;

namespace {

class Fisc1GoodsData : public ReceiptTest {
  protected:
    void SetUp() override {
        ReceiptTest::SetUp();
        set("sp_naz_fis", Value(1));
        set("sp_plu0", Value(1));
        set("sp_pluopak", Value(0));
        set("p_unik_plu", Value(false));
        // A and B come numbered 1 and 2 from the fixture; their names say which is which.
        names(card_of("A"), "Mleko", "");
        names(card_of("B"), "Chleb", "");
    }
    uint32_t card_of(const char* mat) { return records("11", mat, 1).front().recno; }
    void names(uint32_t r, const char* nazwa_mat, const char* nazwa_fis) {
        change(r, {{"nazwa_mat", Value(nazwa_mat)}, {"nazwa_fis", Value(nazwa_fis)}});
    }
    uint32_t goods(const char* mat, const char* nazwa, const char* plu = "",
                   const char* grupa = "t", const char* vat = "S", int mag = 1) {
        return card(mat, mag, 0, 0,
                    {{"nazwa_mat", Value(nazwa)},
                     {"plu", Value(platform::padl(plu, 20))},
                     {"grupa", Value(grupa)},
                     {"vat_symbol", Value(vat)}});
    }
    // The allowed characters and name length of the printer kind.
    void set_kind_chars(const char* znaki, double maxnazwa) {
        ASSERT_TRUE(db::_open_set("FISK_SLO", "S"));
        db::WorkArea* k = db::areas().find("fisk_slo");
        {
            db::AreaGuard g(k->number());
            k->go_top();
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(*k, "znaki", Value(znaki));
            db::put_field(*k, "maxNazwa", Value(maxnazwa));
            db::_db_unlock(0);
        }
        db::_close_set("FISK_SLO");
    }
    double plu(uint32_t r) { return platform::val(text(r, "plu")); }
    // The missing numbers filled (the unnumbered cards first emptied again), then everything
    // numbered anew: each time no number twice in a scope (a warehouse, or the branch).
    void unique_after_numbering(bool per_warehouse, const std::vector<uint32_t>& unnumbered) {
        for (const char choice : {'B', 'W'}) {
            SCOPED_TRACE(std::string(1, choice));
            if (choice == 'B') {
                for (uint32_t r : unnumbered) change(r, {{"plu", Value(std::string(20, ' '))}});
                keys().key('B').key('N').key(term::K_ENTER);
            } else {
                keys().key('W').key('T');
            }
            fiscal::_ufmakename();
            EXPECT_EQ(keys().pending(), 0u);
            std::map<std::pair<int, double>, std::string> seen;
            db::WorkArea& m = area("stan_mag");
            for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
                if (text(r, "filt") != "11") continue;
                const int mag = static_cast<int>(num(r, "magazyn"));
                if (per_warehouse && mag == 1) continue;
                const double n = plu(r);
                EXPECT_GT(n, 0) << text(r, "material");
                const std::string who =
                    platform::rtrim(text(r, "material")) + "/" + std::to_string(mag);
                const auto [it, fresh] =
                    seen.emplace(std::make_pair(per_warehouse ? mag : 0, n), who);
                EXPECT_TRUE(fresh) << "PLU " << n << " of " << who << " and " << it->second;
            }
        }
    }
    std::string fis(uint32_t r) { return platform::rtrim(text(r, "nazwa_fis")); }
};

// All data anew: goods numbered from sp_plu0 in the order of their former fiscal names,
// packaging from sp_pluopak + 1, a card without a determined VAT rate untouched; every name
// rebuilt from the goods name with its counter, equal names counted 000, 001 in PLU order.
TEST_F(Fisc1GoodsData, AllDataAnewFromTheMenu) {
    set("sp_pluopak", Value(1000));
    change(card_of("A"), {{"nazwa_fis", Value("B")}, {"vat_symbol", Value("S")}});
    change(card_of("B"), {{"nazwa_fis", Value("A")}, {"vat_symbol", Value("S")}});
    const uint32_t c = goods("C", "Mleko", "77");
    const uint32_t o1 = goods("O1", "Skrzynka", "", "o");
    const uint32_t o2 = goods("O2", "Butelka", "", "o");
    const uint32_t x = goods("X", "Nieokreslony", "55", "t", "A");
    change(x, {{"nazwa_fis", Value("STARA")}});
    keys().key('W').key('T');
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);

    // Former names: "" (C, O1, O2 in record order), "A" (B), "B" (A).
    EXPECT_EQ(plu(c), 1);
    EXPECT_EQ(plu(card_of("B")), 2);
    EXPECT_EQ(plu(card_of("A")), 3);
    EXPECT_EQ(plu(o1), 1001);
    EXPECT_EQ(plu(o2), 1002);
    EXPECT_EQ(plu(x), 55);
    EXPECT_EQ(fis(x), "STARA");
    EXPECT_EQ(fis(c), "MLEKO:000");
    EXPECT_EQ(fis(card_of("A")), "MLEKO:001");
    EXPECT_EQ(fis(card_of("B")), "CHLEB:000");
    EXPECT_EQ(fis(o2), "BUTELKA:000");
    EXPECT_EQ(text(c, "dzial"), " 1");
    EXPECT_EQ(text(c, "cenaspfisk"), "1");
    EXPECT_EQ(num(c, "imp_status"), 1);
    EXPECT_EQ(log_texts(8501), std::vector<std::string>{"Nadanie PLU i nazw fiskalnych - OK."});
}

// Names only, for the cards without one: a filled name stays; a card of which nothing is left
// after the conversion is named in the question, passed over on No, and naming goes on.
TEST_F(Fisc1GoodsData, NamesOnlyForCardsWithout) {
    set("sp_naz_fis", Value(2));  // the printer's rules: the characters its kind allows
    change(card_of("A"), {{"nazwa_fis", Value("MLEKO:000")}});
    const uint32_t c = goods("C", "Ser zolty", "3");
    const uint32_t e = goods("E", "###", "4");
    set_kind_chars("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.:", 40);
    keys().key('N').key('T').key('T');
    ScreenShot question;
    keys().action(question.take()).key('N');
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(question.text.find("Towar \"E            \"."), std::string::npos) << question.text;
    EXPECT_NE(question.text.find("Po konwersji nazwa fiskalna jest pusta!"), std::string::npos);
    EXPECT_EQ(fis(card_of("A")), "MLEKO:000");
    EXPECT_EQ(fis(card_of("B")), "CHLEB:000");
    EXPECT_EQ(fis(c), "SER.ZOLTY:000");
    EXPECT_EQ(fis(e), "");
    EXPECT_EQ(plu(c), 3);
}

// Missing PLU numbers: the free numbers 3 and 6 go to the two cards without one (a zero counts
// as none); a card without a determined VAT rate and cards with a number keep theirs.
TEST_F(Fisc1GoodsData, MissingNumbersTakeTheFreeOnes) {
    goods("C", "Ser", "4");
    goods("D", "Maslo", "5");
    const uint32_t e = goods("E", "Jajka", "");
    const uint32_t f = goods("F", "Kefir", "0");
    const uint32_t x = goods("X", "Nieokreslony", "", "t", "A");
    keys().key('B');
    keys().key('N');  // no report
    ScreenShot counters;
    keys().action(counters.take()).key(term::K_ENTER);
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(plu(e), 3);
    EXPECT_EQ(plu(f), 6);
    EXPECT_EQ(text(x, "plu"), std::string(20, ' '));
    EXPECT_EQ(plu(card_of("A")), 1);
    EXPECT_EQ(fis(e), "JAJKA:000");
    EXPECT_EQ(text(f, "dzial"), " 1");
    EXPECT_NE(counters.text.find("Liczba nowych numerów PLU:       2"), std::string::npos)
        << counters.text;

    // Nothing left to number: said, nothing changed.
    ScreenShot nothing;
    keys().key('B').action(nothing.take()).key(term::K_ENTER);
    fiscal::_ufmakename();
    EXPECT_NE(nothing.text.find("Brak pustych numerów PLU do wypełnienia !"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// Packaging numbered with the other goods (sp_pluopak 0) is named within the packaging length,
// both when its missing number is filled and when only the missing names are given.
TEST_F(Fisc1GoodsData, PackagingCardsAreNamedToo) {
    const uint32_t o1 = goods("O1", "Skrzynka", "", "o");
    const uint32_t o2 = goods("O2", "Butelka", "9", "o");
    keys().key('B').key('N').key(term::K_ENTER);
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(plu(o1), 3);
    EXPECT_EQ(fis(o1), "SKRZYNKA:000");

    keys().key('N').key('T').key('T');
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(fis(o2), "BUTELKA:000");
    EXPECT_EQ(fis(o1), "SKRZYNKA:000");
}

// Once the goods counter reaches the packaging start, the further goods keep their numbers
// (still marked as changed); the packaging goes on from the packaging start.
TEST_F(Fisc1GoodsData, GoodsPastThePackagingStartKeepTheirNumbers) {
    set("sp_pluopak", Value(3));
    const uint32_t c = goods("C", "Ser", "77");
    const uint32_t o = goods("O", "Skrzynka", "", "o");
    change(c, {{"imp_status", Value(0)}});
    keys().key('W').key('T');
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(plu(card_of("A")), 1);
    EXPECT_EQ(plu(card_of("B")), 2);
    EXPECT_EQ(plu(c), 77);
    EXPECT_EQ(num(c, "imp_status"), 1);
    EXPECT_EQ(plu(o), 4);
}

// Names anew without numbering, on cards of which none has a number of at least 1: the
// uniqueness walk finds nothing in its range, says so, and the names stay without a counter.
TEST_F(Fisc1GoodsData, WithoutNumbersTheNamesGetNoCounter) {
    change(card_of("A"), {{"plu", Value(platform::padl("0", 20))}});
    change(card_of("B"), {{"plu", Value(std::string(20, ' '))}});
    ScreenShot told;
    keys().key('N').key('T').key('N').action(told.take()).key(term::K_ENTER);
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(told.text.find("Należy wykonać indeksowanie baz danych."), std::string::npos)
        << told.text;
    EXPECT_EQ(fis(card_of("A")), "MLEKO");
    EXPECT_EQ(fis(card_of("B")), "CHLEB");
    EXPECT_EQ(plu(card_of("A")), 0);
}

// Missing numbers are searched from the number after sp_plu0, even with lower numbers free;
// the card's exchange status of the installation profile is left as it was.
TEST_F(Fisc1GoodsData, MissingNumbersBeginAfterTheStartValue) {
    set("sp_plu0", Value(100));
    const uint32_t e = goods("E", "Jajka", "");
    change(e, {{"stat_kwar", Value("X")}});
    keys().key('B').key('N').key(term::K_ENTER);
    fiscal::_ufmakename();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(plu(e), 101);
    EXPECT_EQ(text(e, "stat_kwar").substr(0, 1), "X");
    EXPECT_EQ(fis(e), "JAJKA:000");
}

// Novitus registers with the PLU in the name: the PLU (at most its first five digits) goes in
// front of the name once, and the whole is cut to the length.
TEST_F(Fisc1GoodsData, NovitusNamesBeginWithThePlu) {
    set("sp_naz_fis", Value(5));
    device_record("FISK_SLO", {{"kodslo", Value("  2  8")},
                               {"znaki", Value("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.")}});
    struct Case {
        const char* name;
        double plu;
        int max;
        const char* want;
    };
    for (const Case& c : {Case{"Jogurt", 12, 20, "12JOGURT"}, Case{"12JOGURT", 12, 20, "12JOGURT"},
                          Case{"Jogurt", 123456, 20, "12345JOGURT"},
                          Case{"Jogurt", 12, 6, "12JOGU"}}) {
        SCOPED_TRACE(c.name);
        std::string sep;
        EXPECT_EQ(fiscal::zrnazwefis(c.name, c.plu, c.max, 5, sep), c.want);
        EXPECT_EQ(sep, ":");
    }
}

// PLU numbers are unique on each device: with numbers unique per warehouse (p_unik_plu) no two
// cards of one warehouse share a number, otherwise no two cards of the branch do, after the
// missing numbers are filled and after everything is numbered anew; goods in two warehouses.
TEST_F(Fisc1GoodsData, PluNumbersAreUniqueInTheBranch) {
    goods("C", "Ser", "3", "t", "S", 1);
    goods("D", "Maslo", "4", "t", "S", 2);
    goods("G", "Twarog", "7", "t", "S", 2);
    unique_after_numbering(
        false, {goods("C", "Ser", "", "t", "S", 2), goods("E", "Jajka", "", "t", "S", 2),
                goods("F", "Kefir", "", "t", "S", 1)});
}

// The setting is part of the stock table's PLU orders, so it holds before the cards are made;
// the cards of warehouses 2 and 3 are checked (A and B of warehouse 1 come from the fixture,
// before it).
TEST_F(Fisc1GoodsData, PluNumbersAreUniqueInEachWarehouse) {
    set("p_unik_plu", Value(true));
    platform::suite::add_warehouse("0001", "1", 3, "Magazyn 3");
    goods("D", "Maslo", "4", "t", "S", 2);
    goods("G", "Twarog", "1", "t", "S", 2);
    goods("H", "Smietana", "2", "t", "S", 2);
    goods("D", "Maslo", "1", "t", "S", 3);
    goods("K", "Kasza", "2", "t", "S", 3);
    unique_after_numbering(
        true, {goods("C", "Ser", "", "t", "S", 2), goods("E", "Jajka", "", "t", "S", 2),
               goods("F", "Kefir", "", "t", "S", 2), goods("C", "Ser", "", "t", "S", 3),
               goods("L", "Mak", "", "t", "S", 3)});
    // Numbered per warehouse, the two warehouses' cards share numbers: each begins at the first.
    std::map<int, std::set<double>> numbers;
    db::WorkArea& m = area("stan_mag");
    for (uint32_t r = 1; r <= m.table().record_count(); ++r)
        if (text(r, "filt") == "11" && num(r, "magazyn") > 1)
            numbers[static_cast<int>(num(r, "magazyn"))].insert(plu(r));
    ASSERT_EQ(numbers[2].size(), 6u);
    ASSERT_EQ(numbers[3].size(), 4u);
    EXPECT_EQ(*numbers[2].begin(), *numbers[3].begin());
}

}  // namespace

namespace {

// The fiscal-name settings of the Posnet modes: a register taking the ECR/Bingo characters
// only keeps the Posnet rules and its length; one taking every character follows the fiscal
// printer (mode 2, the printer's length); the library mode takes the first register the
// driver library drives, not the first Posnet register.
TEST_F(Fisc1GoodsData, PosnetModesTakeTheirDevice) {
    set_kind_chars("ABC", 40);
    device_record("FISK_SLO", {{"kodslo", Value("  2  7")}, {"maxNazwa", Value(20)}});
    device_record("FISK_URZ", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"kodurz", Value("  2")},
                               {"kodslo", Value("  2  7")},
                               {"eprom", Value("prfkt")},
                               {"ret", Value(1)}});
    device_record("FISK_URZ", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"kodurz", Value("  3")},
                               {"kodslo", Value("  2  7")},
                               {"eprom", Value("therm")},
                               {"maxnazwa", Value(30)},
                               {"ret", Value(1)}});
    struct Case {
        int mode;
        double ret;  // of the first register
        int cut_csf, maxnazwa;
    };
    for (const Case& c : {Case{3, 1, 3, 16}, Case{3, 2, 2, 36}, Case{14, 1, 14, 26}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.ret));
        set("sp_naz_fis", Value(c.mode));
        {
            ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
            db::WorkArea& u = area("fisk_urz");
            db::AreaGuard g(u.number());
            u.set_order(1);
            ASSERT_TRUE(u.seek(Value("00011  2")));
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(u, "ret", Value(c.ret));
            db::_db_unlock(0);
            db::_close_set("FISK_URZ");
        }
        int cut_csf = 0, maxnazwa = 0, maxnazopak = 0;
        EXPECT_TRUE(fiscal::parm2konw(cut_csf, maxnazwa, maxnazopak));
        EXPECT_EQ(cut_csf, c.cut_csf);
        EXPECT_EQ(maxnazwa, c.maxnazwa);
    }
    // The library mode without a register the library drives: told, the general rules.
    {
        ASSERT_TRUE(db::_open_set("FISK_URZ", "S"));
        db::WorkArea& u = area("fisk_urz");
        db::AreaGuard g(u.number());
        u.set_order(1);
        ASSERT_TRUE(u.seek(Value("00011  3")));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(u, "eprom", Value("bingo"));
        db::_db_unlock(0);
        db::_close_set("FISK_URZ");
    }
    set("sp_naz_fis", Value(14));
    ScreenShot told;
    keys().action(told.take()).key(term::K_ENTER);
    int cut_csf = 0, maxnazwa = 0, maxnazopak = 0;
    EXPECT_FALSE(fiscal::parm2konw(cut_csf, maxnazwa, maxnazopak));
    EXPECT_EQ(cut_csf, 1);
    EXPECT_NE(told.text.find("Ne zdefiniowano kasy POSNET"), std::string::npos) << told.text;
}

}  // namespace
