// The window of additional barcodes and its operations on the stock tests' folder: the check of
// an entered code, adding a code through the window's form (and assigning it in the goods'
// other warehouses), the marks with their limit, deleting codes all or none, copying marked
// codes to another warehouse, and standing on a scanned code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "goods/barcodes/codes.h"
#include "goods/goods.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Link3Barcodes : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
        set("sp_kodp_un", Value(2));
        db::set_deleted(true);  // as the program runs
        set("sp_kod128", Value(false));
        set("sp_mag_szu", Value(-1.0));
        set("sp_szuk_ko", Value(1));
        set("sp_cz_kres", Value(1));
        set("sp_kolory", Value(2));
        goods::tab_oznacz().clear();
    }
    uint32_t extra(const char* mat, int mag, const char* code) {
        return add("kodykres", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"material", Value(mat)},
                                {"magazyn", Value(mag)},
                                {"kodpaskowy", Value(code)},
                                {"przeslany", Value(false)}});
    }
    // The live codes of a goods item and warehouse, in record order.
    std::vector<std::string> codes(const char* mat, int mag) {
        std::vector<std::string> out;
        db::WorkArea& k = area("kodykres");
        const std::string m = padr(mat, 13);
        for (uint32_t r = 1; r <= k.table().record_count(); ++r) {
            k.go_to(r);
            if (k.table().deleted()) continue;
            if (db::field_text(k, "material") == m && db::field_num(k, "magazyn") == mag)
                out.push_back(rtrim(db::field_text(k, "kodpaskowy")));
        }
        return out;
    }
    static std::string key(const char* mat, int mag) { return padr(mat, 13) + str(mag, 3, 0); }
    // Works the window of one goods item with the keys scripted before.
    void work(const std::string& k) {
        Value w = goods::inishkody(k, true);
        goods::freshshkody(w, k);
        goods::shkody(w, k, Value());
        goods::closeshkody(w);
    }
    stock_testing::ScreenShot shot;
};

TEST_F(Link3Barcodes, EnteredCodesAreChecked) {
    card("SER", 1, 0, 0, {{"kodpaskowy", Value("5900000000017")}});
    card("MLEKO", 1, 0, 0, {{"kodpaskowy", Value("5900000000024")}});
    extra("MLEKO", 2, "59000031");
    extra("MLEKO", 1, "(01)05900000000017");  // a Code 128 code longer than a main barcode
    struct Case {
        int un;
        bool k128;
        const char* code;
        const char* mat;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {1, false, "", "SER", true, nullptr},
        {1, false, "12ab", "SER", true, nullptr},
        {2, false, "", "SER", false, "Wproadzany kod jest pusty!"},
        {2, false, "590000000", "SER", false, "Długość kodu powinna być równa 8, 7, 12 lub 13"},
        {2, false, "5900A031", "SER", false, "Wprowdzono znak nie będący cyfrą!"},
        {2, false, " 5900031", "SER", false, "Wprowdzono znak nie będący cyfrą!"},
        {2, false, "5900031", "SER", true, nullptr},
        {2, false, "00000000", "SER", true, nullptr},
        {2, false, "5900000000017", "SER", true, nullptr},  // its own main code
        {2, false, "5900000000024", "SER", false, "istnieje już jako kod główny"},
        {2, false, "59000031", "SER", false, "istnieje już jako kod dodatkowy"},
        {2, false, "59000031", "MLEKO", true, nullptr},  // its own code in another warehouse
        {3, false, "5900000000017", "SER", false, "istnieje już jako kod główny"},
        {2, true, "AB-12", "SER", true, nullptr},
        {2, false, "5900000000018", "SER", true, nullptr},  // no check digit test
        // A code longer than the main barcode is sought whole among the additional codes.
        {2, true, "(01)05900000000017", "SER", false, "istnieje już jako kod dodatkowy"},
        {3, true, "(01)05900000000017", "MLEKO", false, "istnieje już jako kod dodatkowy"},
        {2, true, "(01)05900000000017", "MLEKO", true, nullptr},
        {3, true, "(01)05900000000018", "SER", true, nullptr},
        // Its first 13 characters are no main barcode of another goods: another code.
        {2, true, "5900000000024/X1", "SER", true, nullptr},
    };
    for (const Case& c : cases) {
        set("sp_kodp_un", Value(c.un));
        set("sp_kod128", Value(c.k128));
        stock_testing::ScreenShot s;
        if (c.message) keys().action(s.take()).key(K_ENTER);
        EXPECT_EQ(goods::ok_kod(padr(c.code, std::max<size_t>(13, strlen(c.code))), c.mat), c.ok)
            << c.code;
        if (c.message) {
            EXPECT_NE(s.text.find(c.message), std::string::npos) << c.code << s.text;
        }
        EXPECT_EQ(keys().pending(), 0u) << c.code;
    }
}

TEST_F(Link3Barcodes, AnEmptyWindowAsksToAddAndTheFormAddsTheCode) {
    card("SER", 1);
    // Declined: the window ends at once, nothing added.
    keys().action(shot.take()).key(K_RIGHT).key(K_ENTER);
    work(key("SER", 1));
    EXPECT_NE(shot.text.find("Czy dodać nowy kod kreskowy ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Brak kodów kreskowych !"), std::string::npos);
    EXPECT_TRUE(codes("SER", 1).empty());
    // Accepted: the form asks the code only; Enter writes it and the window shows it.
    stock_testing::ScreenShot form, after;
    keys()
        .key(K_ENTER)
        .action(form.take())
        .type("59000031")
        .key(K_CTRL_W)
        .action(after.take())
        .key(K_TAB);
    work(key("SER", 1));
    EXPECT_NE(form.text.find("Wprowadź dane"), std::string::npos) << form.text;
    EXPECT_NE(form.text.find("Kod kreskowy:"), std::string::npos);
    EXPECT_EQ(codes("SER", 1), std::vector<std::string>{"59000031"});
    EXPECT_NE(after.text.find("59000031"), std::string::npos) << after.text;
    EXPECT_NE(after.text.find("Nie"), std::string::npos);  // not sent to a register
}

TEST_F(Link3Barcodes, AddingOffersTheOtherWarehousesOfTheGoods) {
    const uint32_t c1 = card("SER", 1, 0, 0, {{"stat_kwar", Value("X")}});
    const uint32_t c2 = card("SER", 2, 0, 0, {{"stat_kwar", Value("X")}});
    keys().key(K_LEFT).key(K_ENTER);  // assign in every warehouse: yes (no is preselected)
    ASSERT_TRUE(goods::dodaj_kod("59000031", "SER", 1));
    EXPECT_EQ(codes("SER", 1), std::vector<std::string>{"59000031"});
    EXPECT_EQ(codes("SER", 2), std::vector<std::string>{"59000031"});
    EXPECT_EQ(rtrim(text(c1, "stat_kwar")), "");
    EXPECT_EQ(rtrim(text(c2, "stat_kwar")), "");
    // The same code again adds nothing and counts as success; no question is asked either,
    // since both warehouses hold it.
    keys().key(K_ENTER);
    EXPECT_TRUE(goods::dodaj_kod("59000031", "SER", 1));
    EXPECT_EQ(codes("SER", 1).size(), 1u);
    // Under "unique in the system" the code of another goods item is refused with the message.
    set("sp_kodp_un", Value(3));
    card("MLEKO", 1);
    keys().action(shot.take()).key(K_ENTER).key(K_ENTER);
    EXPECT_FALSE(goods::dodaj_kod("59000031", "MLEKO", 1));
    EXPECT_TRUE(codes("MLEKO", 1).empty());
}

// A goods code typed in the form is taken with its card when its cards stand in warehouses 2
// and 5: the lowest warehouse, without the goods list. Two cards of it in one warehouse (two
// purchase prices of a register without price history) name no card: the goods list opens,
// and leaving it without a choice refuses the code.
TEST_F(Link3Barcodes, ATypedGoodsCodeTakesItsOneCardOfTheLowestWarehouseElseTheListChooses) {
    card("SER", 5);
    card("SER", 2);
    std::string mat = "SER";
    int mag = 0;
    bool slow = false;
    EXPECT_TRUE(goods::ok_towar_s(mat, mag, slow));
    EXPECT_EQ(rtrim(mat), "SER");
    EXPECT_EQ(mag, 2);
    card("MAKA", 1, 2.50);
    card("MAKA", 1, 3.00);
    keys().key(K_ESC);  // the goods list left without a choice
    mat = "MAKA";
    mag = 0;
    EXPECT_FALSE(goods::ok_towar_s(mat, mag, slow));
    EXPECT_EQ(keys().pending(), 0u);
}

// Enter on the form's last field leaves it with the values as Ctrl+W does: the code alone with a
// goods key; the goods, then the code, without one (Enter on the goods moves to the code).
TEST_F(Link3Barcodes, EnterOnTheLastFieldOfTheCodeFormTakesTheValues) {
    card("SER", 2);
    {
        std::string mat, kod;
        int mag = 0;
        keys().type("59000031").key(K_ENTER).key(K_ESC).key(K_ESC);
        EXPECT_TRUE(goods::edytkod(key("SER", 2), mat, mag, kod));
        EXPECT_EQ(keys().pending(), 2u);
        if (keys().pending()) platform::term::install_virtual();
        EXPECT_EQ(rtrim(mat), "SER");
        EXPECT_EQ(mag, 2);
        EXPECT_EQ(rtrim(kod), "59000031");
    }
    {
        std::string mat, kod;
        int mag = 0;
        keys().type("SER").key(K_ENTER).type("59000031").key(K_ENTER).key(K_ESC).key(K_ESC);
        EXPECT_TRUE(goods::edytkod("", mat, mag, kod));
        EXPECT_EQ(keys().pending(), 2u);
        if (keys().pending()) platform::term::install_virtual();
        EXPECT_EQ(rtrim(mat), "SER");
        EXPECT_EQ(mag, 2);
        EXPECT_EQ(rtrim(kod), "59000031");
    }
}

TEST_F(Link3Barcodes, MarksStayAscendingAndStopAtTheLimit) {
    goods::CodeMarks marks;
    goods::zaz_odz_p(marks, 7);
    goods::zaz_odz_p(marks, 3);
    goods::zaz_odz_p(marks, 5);
    EXPECT_EQ(marks, (goods::CodeMarks{3, 5, 7}));
    goods::zaz_odz_p(marks, 5);
    EXPECT_EQ(marks, (goods::CodeMarks{3, 7}));
    goods::CodeMarks full;
    for (uint32_t r = 1; r <= goods::kMaxMarks; ++r) full.push_back(r * 2);
    keys().action(shot.take()).key(K_ENTER);
    goods::zaz_odz_p(full, 3);
    EXPECT_EQ(full.size(), goods::kMaxMarks);
    EXPECT_NE(shot.text.find("Można zaznaczyć tylko mniej niż 4 000 pozycji!"), std::string::npos);
    goods::zaz_odz_p(full, 2);  // unmarking still works
    EXPECT_EQ(full.size(), goods::kMaxMarks - 1);
    // All codes of a goods item, twice: the second time changes nothing; unmarking by warehouse.
    const uint32_t a = extra("SER", 1, "1111111"), b = extra("SER", 2, "2222222");
    extra("MLEKO", 1, "3333333");
    goods::CodeMarks m;
    goods::zaz_p_tow(m, "SER");
    goods::zaz_p_tow(m, "SER");
    EXPECT_EQ(m, (goods::CodeMarks{a, b}));
    goods::del_zaz_tow(m, "SER", 2);
    EXPECT_EQ(m, (goods::CodeMarks{a}));
}

TEST_F(Link3Barcodes, DeletionTakesAllOrNothing) {
    const uint32_t card1 = card("SER", 1, 0, 0, {{"stat_kwar", Value("X")}});
    const uint32_t a = extra("SER", 1, "1111111"), b = extra("SER", 1, "2222222");
    const uint32_t c = extra("MLEKO", 1, "3333333");
    goods::CodeMarks marks{a, c};
    {
        // A code locked by another station: nothing goes and the marks stay.
        auto lock = stock_testing::ForeignLock::record(table_path("kodykres"), c);
        keys().action(shot.take()).key(K_ENTER);
        EXPECT_FALSE(goods::del_kody(marks, false, false));
        EXPECT_NE(shot.text.find("Kasowanie nie powiodło się!"), std::string::npos) << shot.text;
        EXPECT_FALSE(deleted("kodykres", a));
        EXPECT_EQ(marks, (goods::CodeMarks{a, c}));
    }
    EXPECT_TRUE(goods::del_kody(marks, false, false));
    EXPECT_TRUE(deleted("kodykres", a));
    EXPECT_TRUE(deleted("kodykres", c));
    EXPECT_FALSE(deleted("kodykres", b));
    EXPECT_TRUE(marks.empty());
    EXPECT_EQ(rtrim(text(card1, "stat_kwar")), "");
    // An empty list is refused with its message.
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::del_kody(marks, false, false));
    EXPECT_NE(shot.text.find("Nie wybrano żadnych kodów do usunięcia!"), std::string::npos);
    // All codes of a goods item leave the marks; a goods item without codes is no failure.
    goods::CodeMarks other{b};
    EXPECT_TRUE(goods::del_tow_kody("SER", std::nullopt, &other, false, false));
    EXPECT_TRUE(deleted("kodykres", b));
    EXPECT_TRUE(other.empty());
    EXPECT_TRUE(goods::del_tow_kody("BRAK", 1, nullptr, false, false));
}

TEST_F(Link3Barcodes, WindowKeysMarkDeleteAndRefuseCopying) {
    card("SER", 1);
    const uint32_t a = extra("SER", 1, "1111111");
    extra("SER", 1, "2222222");
    extra("SER", 1, "3333333");
    // "+" marks the first code and moves down; F2 (no question at level 1) deletes the marked;
    // Del deletes the current one; F6 under "unique in the system" is refused.
    set("sp_kodp_un", Value(3));
    stock_testing::ScreenShot marked, refused;
    keys()
        .key('+')
        .action(marked.take())
        .key(K_F2)
        .key(K_DEL)
        .key(K_F6)
        .action(refused.take())
        .key(K_ENTER)
        .key(K_TAB);
    work(key("SER", 1));
    EXPECT_NE(marked.text.find("■ │ 1111111"), std::string::npos) << marked.text;
    EXPECT_TRUE(deleted("kodykres", a));
    EXPECT_EQ(codes("SER", 1).size(), 1u);
    EXPECT_NE(refused.text.find("Kopiowanie niemożliwe do wykonania!"), std::string::npos)
        << refused.text;
    EXPECT_TRUE(goods::tab_oznacz().empty());
}

// The branch's window of all codes, by goods code: a code typed past the branch's last goods
// stands on its last code, not on the next branch's first one, so Del deletes the branch's own
// code and never another branch's.
TEST_F(Link3Barcodes, ACodePastTheBranchsLastStandsOnIt) {
    set("sp_cz_kres", Value(2));  // the scanner read nowhere: typed keys search
    card("SER", 1);
    extra("SER", 1, "1111111");
    extra("SER", 1, "2222222");
    const uint32_t other = add("kodykres", {{"przeds", Value("0001")},
                                            {"zaklad", Value("2")},
                                            {"material", Value("SER")},
                                            {"magazyn", Value(1)},
                                            {"kodpaskowy", Value("5555555")},
                                            {"przeslany", Value(false)}});
    keys().type("Z").key(K_DEL).key(K_ESC);  // by goods code in the branch's window
    work("");
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(deleted("kodykres", other));
    EXPECT_EQ(codes("SER", 1), (std::vector<std::string>{"1111111", "5555555"}));
}

// The code column: 13 characters without code-128 codes (a 13-digit code exactly, a longer one
// cut), the field's whole width with them; codes of a goods item marked between the marks
// already there keep the marks ascending, and a marked code shows its mark.
TEST_F(Link3Barcodes, TheCodeColumnAndTheMarksOfAGoodsItem) {
    card("SER", 1);
    const uint32_t a = extra("MLEKO", 1, "1111111");
    const uint32_t b = extra("SER", 1, "5900000000012");
    const uint32_t c = extra("MLEKO", 1, "3333333");
    const uint32_t d = extra("SER", 1, "59000000000129876543");
    goods::CodeMarks marks{a, c};
    goods::zaz_p_tow(marks, "SER");
    EXPECT_EQ(marks, (goods::CodeMarks{a, b, c, d}));

    struct Case {
        bool kod128;
        const char* shown;
        const char* not_shown;
    } cases[] = {{false, "│ 5900000000012 │ Nie", "59000000000129"},
                 {true, "│ 59000000000129876543           │ Nie", nullptr}};
    for (const Case& k : cases) {
        set("sp_kod128", Value(k.kod128));
        goods::tab_oznacz() = {b};
        stock_testing::ScreenShot s;
        keys().action(s.take()).key(K_ESC);
        work(key("SER", 1));
        EXPECT_NE(s.text.find(k.shown), std::string::npos) << s.text;
        if (k.not_shown) {
            EXPECT_EQ(s.text.find(k.not_shown), std::string::npos) << s.text;
        }
        EXPECT_NE(s.text.find("■ │ 5900000000012 "), std::string::npos) << s.text;
    }
}

TEST_F(Link3Barcodes, CopyingMarkedCodesToAnotherWarehouse) {
    card("SER", 1);
    card("SER", 2);
    card("KEFIR", 1);
    const uint32_t a = extra("SER", 1, "1111111");
    const uint32_t b = extra("KEFIR", 1, "2222222");  // no KEFIR card in warehouse 2
    const uint32_t c = extra("SER", 1, "3333333");
    extra("SER", 2, "3333333");  // already there: unmarked, nothing added
    goods::CodeMarks marks{a, b, c};
    // The warehouse list: warehouse 2 is the second; the question on KEFIR answered yes.
    keys().key(K_DOWN).key(K_ENTER).key(K_ENTER);
    EXPECT_TRUE(goods::kop_kody(marks));
    EXPECT_EQ(marks, (goods::CodeMarks{b}));
    EXPECT_EQ(codes("SER", 2), (std::vector<std::string>{"3333333", "1111111"}));
    EXPECT_TRUE(codes("KEFIR", 2).empty());
}

TEST_F(Link3Barcodes, AScannedCodeIsFoundInTheSearchWarehouse) {
    const uint32_t a = extra("SER", 7, "5900000000017");
    db::WorkArea& k = area("kodykres");
    k.set_order(2);
    k.go_top();
    const uint32_t before = k.recno();
    EXPECT_TRUE(goods::ustaw_kod("5900000000017"));
    EXPECT_EQ(k.recno(), a);
    EXPECT_EQ(k.order_number(), 2);
    k.go_to(before);
    set("sp_mag_szu", Value(5.0));
    set("sp_szuk_ko", Value(2));
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::ustaw_kod("5900000000017"));
    EXPECT_NE(shot.text.find("Brak w magazynie 5 kodu kreskowego: 5900000000017"),
              std::string::npos)
        << shot.text;
    EXPECT_EQ(k.recno(), before);
}

}  // namespace

#include "tests/catalog/list/goods_list_fixture.h"

namespace {

class Link3BarcodesInGoodsList : public goods_list_testing::GoodsListTest {};

// With the table of additional barcodes open the goods list offers Ctrl+B, and its lower
// window then shows the codes of the card under the cursor.
TEST_F(Link3BarcodesInGoodsList, CtrlBShowsTheCodesOfTheCurrentCard) {
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    EXPECT_TRUE(goods::is_kodykr());
    card("ALFA", 1);
    card("BETA", 1);
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("BETA")},
                     {"magazyn", Value(1)},
                     {"kodpaskowy", Value("5901234123457")}});
    stock_testing::ScreenShot second;
    EXPECT_FALSE(
        run("wybor", {k(term::K_CTRL_B), k(term::K_DOWN), look(second.take()), k(term::K_ESC)}));
    EXPECT_NE(second.text.find("5901234123457"), std::string::npos) << second.text;
}

}  // namespace

#include <deque>

#include "goods/barcodes/scanner.h"
#include "platform/term/keyboard.h"

namespace {

// A scanner on the console: the key the list takes comes from the virtual console, the rest
// of the burst from here, at once.
class Burst final : public goods::ScannerKeys {
  public:
    explicit Burst(const std::string& rest) : rest_(rest.begin(), rest.end()) {}
    int last() override { return term::lastkey(); }
    int wait(double) override {
        if (rest_.empty()) return 0;
        const int k = static_cast<unsigned char>(rest_.front());
        rest_.pop_front();
        return k;
    }
    int next() override { return 0; }
    int take() override { return 0; }
    void give_back(const std::vector<int>& keys) override {
        for (int k : keys) term::push_key(k);
    }
    void clear() override { rest_.clear(); }

  private:
    std::deque<char> rest_;
};

// A code scanned in the picker finds its goods by the main barcode and chooses them.
TEST_F(Link3BarcodesInGoodsList, AScanInThePickerChoosesTheGoodsOfTheCode) {
    ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    set("sp_cz_kres", Value(1));
    set("sp_mag_szu", Value(-1.0));
    set("sp_cz_pref", Value(""));
    set("sp_cz_suf", Value(""));
    card("ALFA", 1);
    card("BETA", 1, 0, 0, {{"kodpaskowy", Value("5901234123457")}});
    Burst burst("901234123457\r");
    goods::ScannerKeysScope scope(&burst);
    EXPECT_TRUE(run("wybor", {k('5')}));
    EXPECT_EQ(here(), "BETA");
}

}  // namespace

// The PLU column shows the PLU of the code's goods card also for a code added to a window that
// opened on no codes at all.
TEST_F(Link3Barcodes, ACodeAddedToAnEmptyWindowShowsItsGoodsPlu) {
    card("SER", 1, 0, 0, {{"plu", Value(padl("77", 20))}});
    stock_testing::ScreenShot after;
    keys()
        .key(K_ENTER)  // add a code: yes
        .type("59000031")
        .key(K_CTRL_W)
        .action(after.take())
        .key(K_TAB);
    work(key("SER", 1));
    ASSERT_EQ(codes("SER", 1), std::vector<std::string>{"59000031"});
    std::string row;
    for (std::istringstream in(after.text); std::getline(in, row);)
        if (row.find("59000031") != std::string::npos) break;
    EXPECT_NE(row.find(" 77"), std::string::npos) << after.text;
}

// With the colours on, a code sent to the register shows in the colour of sent codes (17 of
// the browse's set) and one not sent in the normal colour (1); with them off both are normal.
TEST_F(Link3Barcodes, ASentCodeShowsInItsOwnColour) {
    card("SER", 1);
    extra("SER", 1, "1111111");  // the cursor row
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("SER")},
                     {"magazyn", Value(1)},
                     {"kodpaskowy", Value("2222222")},
                     {"przeslany", Value(true)}});
    extra("SER", 1, "3333333");
    // The colour on the screen of the first cell showing a text.
    auto colour_of = [](const std::string& what) -> int {
        std::istringstream in(screen_text());
        int r = 0;
        for (std::string row; std::getline(in, row); ++r) {
            const size_t at = row.find(what);
            if (at == std::string::npos) continue;
            int c = 0;  // screen columns before it: the box characters take several bytes
            for (size_t i = 0; i < at; ++i)
                if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++c;
            return attr_at(r, c);
        }
        return -1;
    };
    for (const bool colours : {true, false}) {
        SCOPED_TRACE(colours);
        set("sp_kolory", Value(colours ? 1 : 2));
        int a2 = -1, a3 = -1;
        keys()
            .action([&] {
                a2 = colour_of("2222222");
                a3 = colour_of("3333333");
            })
            .key(K_TAB);
        work(key("SER", 1));
        EXPECT_EQ(a2, pair_attr(35, colours ? 17 : 1));
        EXPECT_EQ(a3, pair_attr(35, 1));
    }
}

namespace {

// Adding, assigning, copying and deleting a code write the goods card: it carries the change
// marks every writer of a card sets (imp_status from the exchange mark, stat_kwar emptied), so
// the suite's other modules see the goods as changed; a card no code of it touched keeps them.
TEST_F(Link3Barcodes, ACardWhoseCodesChangeCarriesTheChangeMarks) {
    auto marked = [&](const char* mat, int mag) {
        return card(mat, mag, 0, 0, {{"imp_status", Value(7)}, {"stat_kwar", Value("X")}});
    };
    auto reset = [&](uint32_t rec) {
        change(rec, {{"imp_status", Value(7)}, {"stat_kwar", Value("X")}});
    };
    const uint32_t c1 = marked("SER", 1), c2 = marked("SER", 2), other = marked("MLEKO", 1);
    keys().key(K_LEFT).key(K_ENTER);  // assign in the other warehouse too
    ASSERT_TRUE(goods::dodaj_kod("59000031", "SER", 1));
    for (uint32_t c : {c1, c2}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(num(c, "imp_status"), db::get_import(false));
        EXPECT_EQ(rtrim(text(c, "stat_kwar")), "");
    }
    EXPECT_EQ(num(other, "imp_status"), 7);
    EXPECT_EQ(text(other, "stat_kwar"), "X");
    // Copying a code of warehouse 1 into warehouse 2.
    reset(c2);
    goods::CodeMarks marks{extra("SER", 1, "1111111")};
    keys().key(K_DOWN).key(K_ENTER);
    EXPECT_TRUE(goods::kop_kody(marks));
    EXPECT_EQ(codes("SER", 2), (std::vector<std::string>{"59000031", "1111111"}));
    EXPECT_EQ(num(c2, "imp_status"), db::get_import(false));
    EXPECT_EQ(rtrim(text(c2, "stat_kwar")), "");
    // Deleting the codes of warehouse 2.
    reset(c2);
    reset(c1);
    goods::CodeMarks doomed;
    goods::zaz_p_tow(doomed, "SER", 2);
    ASSERT_EQ(doomed.size(), 2u);
    EXPECT_TRUE(goods::del_kody(doomed, false, false));
    EXPECT_TRUE(codes("SER", 2).empty());
    EXPECT_EQ(num(c2, "imp_status"), db::get_import(false));
    EXPECT_EQ(rtrim(text(c2, "stat_kwar")), "");
    EXPECT_EQ(num(c1, "imp_status"), 7);
}

}  // namespace

namespace {

// A code the goods holds in one warehouse is added for its other warehouse: the entry that
// stands already is that of the code, goods and warehouse together.
TEST_F(Link3Barcodes, ACodeOfTheGoodsInOneWarehouseIsAddedForAnother) {
    card("SER", 1);
    card("SER", 2);
    extra("SER", 1, "59000031");
    keys().key(K_ENTER);  // assign in every warehouse: no (preselected)
    EXPECT_TRUE(goods::dodaj_kod("59000031", "SER", 2));
    EXPECT_EQ(codes("SER", 2), std::vector<std::string>{"59000031"});
    EXPECT_EQ(codes("SER", 1), std::vector<std::string>{"59000031"});
}

}  // namespace
