// The closing of a stocktaking through its menu routine, as the operator runs it: the kind and
// the document, the statement by document, the purchase price, the file device, then the stock
// update with its two zeroing questions. The fixture's goods: A with lots 2.00 x 4 and
// 3.00 x 6, B with a lot 5.00 x 5, in warehouse 1, with price history; counted A 5 at 2.00,
// A 6 at 3.00 and B 3 at 5.00.
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "platform/term/console.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"

using namespace stocktaking_testing;

namespace {

class StocktakingEmissionRun : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        ASSERT_TRUE(documents::przep_dok());
        cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        set("p_graf", Value(false));
        app::ini_zn();
        set("pt_wart", Value("999999999999.99"));
        set("pt_wart_s", Value("999 999 999 999.99"));
        set("sp_lmargin", Value(0));
        set("p_licz_wie", Value(200));
        set("p_nazwa_p", Value("FIRMA"));
        set("p_nazwa_z", Value("ZAKLAD"));
        set("sp_zn_ceny", Value("0"));
        set("sp_rodz_ce", Value(1));
        set("sp_ceny", Value(false));
        set("_wrk_fk", Value(false));
        set("p_fk", Value(false));
    }
    void TearDown() override {
        std::filesystem::current_path(cwd_);
        Stocktaking::TearDown();
    }
    std::filesystem::path cwd_;
};

// By document, stock updated, neither zeroing: the questions carry the routine's own lines, and
// the lots take the counted quantities, each change a difference record.
TEST_F(StocktakingEmissionRun, TheRunByDocumentAsksBothZeroingsAndSetsTheLotsToTheCount) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 3, 5.0}}));
    std::string first, second;
    keys().key(k::K_ENTER);  // the stocktaking kind
    keys().key(k::K_ENTER);  // the document
    keys().key(k::K_ENTER);  // the statement by document
    keys().key(k::K_ENTER);  // the purchase price
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});  // " Plik "
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key('T');  // update the stock
    keys().action([&] { first = platform::term::screen_text(); }).key(k::K_ENTER);   // "Nie"
    keys().action([&] { second = platform::term::screen_text(); }).key(k::K_ENTER);  // "Nie"
    keys().key(k::K_ENTER);  // the closing report of the update
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find("Procedura ma możliwość zerowania ilości syntetycznych i analitycznych"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("dla towarów nie ujętych w dokumencie inwentaryzacji !"),
              std::string::npos);
    EXPECT_NE(second.find("Procedura przed aktualizacją stanów magazynowych"), std::string::npos)
        << second;
    EXPECT_NE(second.find("ma możliwosc zerowania ilości syntetycznych i analitycznych"),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("dla towarów ujętych w dokumencie inwentaryzacji !"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir + "/roznice.txt"));
    EXPECT_TRUE(emitted());
    EXPECT_EQ(opis(), "  ");
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 6}));
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{3}));
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 1 k0", "B 1 5.00 -2 k0"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// In the register without price history the zeroing questions speak of stock levels.
TEST_F(StocktakingEmissionRun, WithoutPriceHistoryTheZeroingQuestionsSpeakOfStockLevels) {
    namespace k = platform::term;
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    set("sp_ceny", Value(true));
    std::string first, second;
    keys().key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER).key(k::K_ENTER);
    keys().keys({k::K_DOWN, k::K_DOWN, k::K_ENTER});
    keys().type("roznice.txt").key(k::K_ENTER);
    keys().key('T');
    keys().action([&] { first = platform::term::screen_text(); }).key(k::K_ENTER);  // "Nie"
    // "Rezygnacja" in the second: no update.
    keys().action([&] { second = platform::term::screen_text(); }).key(k::K_ESC);
    std::filesystem::remove(dir + "/roznice.txt");
    stock::druk_inw(Value());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find("Procedura ma możliwosc zerowania stanów magazynowych"), std::string::npos)
        << first;
    EXPECT_NE(second.find("ma możliwosc zerowania stanów magazynowych"), std::string::npos)
        << second;
    EXPECT_FALSE(emitted());
    EXPECT_TRUE(differences().empty());
}

}  // namespace
