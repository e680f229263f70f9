// The packaging field of a correction's line form: only packaging the corrected document
// carried is taken back, at its sale price turned between net and gross when the documents
// are priced differently; a packaging already on the correction is refused, and a packaging
// typed in another warehouse, or none, opens the document's list.
#include "platform/core/memvar.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack5CorrectionPackaging : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        header("     5", true);
        item("     5", "OP", 1, 2, 1.23);
        item("     5", "OP", 2, 3, 1.23);
        item("     6", "SK", 1, 1, 9.99);           // the next document's packaging
        item("     5", "OB", 1, 4, 2.00, "    1");  // the packaging of goods line 1
    }
    void header(const char* odn, bool gross) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 5")},
                         {"od_brutta", Value(gross)}});
    }
    void item(const char* odn, const char* mat, int mag, double il, double cena_sp,
              const char* nr_poz_gl = "    0") {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value(nr_poz_gl)},
                        {"material", Value(mat)},
                        {"magazyn", Value(mag)},
                        {"grupa", Value("o")},
                        {"cena", Value(1.0)},
                        {"cena_sp", Value(cena_sp)},
                        {"vat_symbol", Value("S")},
                        {"ilosc", Value(il)},
                        {"il_analit", Value(il)}});
    }
};

TEST_F(Pack5CorrectionPackaging, OnlyTheCorrectedDocumentsPackagingAtItsPrice) {
    struct Case {
        const char* name;
        const char* code;
        int mag;
        bool net_correction;  // _czy_vat of the correction
        std::vector<int> keys;  // what the operator does in the list and the messages
        bool ok;
        const char* want_code;
        int want_mag;
        double want_price;
        const char* message;
    } cases[] = {
        {"typed, on the document in that warehouse", "OP", 1, false, {}, true, "OP", 1, 1.23,
         nullptr},
        {"net correction of a gross document", "OP", 1, true, {}, true, "OP", 1, 1.00, nullptr},
        {"typed in another warehouse: the list, the second line chosen", "OP", 3, false,
         {K_DOWN, K_ENTER}, true, "OP", 2, 1.23, nullptr},
        {"the next document's packaging is not this one's: the list left", "SK", 1, false,
         {K_ESC, K_ENTER}, false, "", 0, 0, "Nie wybrano żadnego opakowania !"},
        {"nothing typed: the list", " ", 0, false, {K_ENTER}, true, "OP", 1, 1.23, nullptr},
        // Bound to a goods line, the document's own OB is no packaging of its own: the list.
        {"a goods line's packaging is not taken", "OB", 1, false, {K_ESC, K_ENTER}, false, "", 0,
         0, "Nie wybrano żadnego opakowania !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("_czy_vat", Value(c.net_correction));
        stock_testing::ScreenShot shot;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (i + 1 == c.keys.size() && c.message) keys().action(shot.take());
            keys().key(c.keys[i]);
        }
        std::string code = c.code;
        int mag = c.mag;
        double cena = 1, cena_sp = 0;
        EXPECT_EQ(packaging::okopzkor("     5", code, mag, cena, cena_sp, true), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
        if (!c.ok) continue;
        EXPECT_EQ(platform::alltrim(code), c.want_code);
        EXPECT_EQ(mag, c.want_mag);
        EXPECT_DOUBLE_EQ(cena_sp, c.want_price);
    }
}

// The list of the corrected document's packaging lines has its headings and key help; a typed
// pattern puts it on the first line whose code begins with it, and Enter chooses that line.
TEST_F(Pack5CorrectionPackaging, TheDocumentsPackagingListIsSearchedByCode) {
    item("     5", "BK", 1, 4, 0.50);
    std::string shown, searched;
    keys().action([&] { shown = platform::term::screen_text(); });
    keys().key('b').action([&] { searched = platform::term::screen_text(); }).key(K_ENTER);
    std::string code;
    int mag = 0;
    double cena = 0, cena_sp = 0, ilosc = 0;
    EXPECT_TRUE(packaging::shopdok("     5", 14, code, mag, cena, cena_sp, ilosc));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(platform::alltrim(code), "BK");
    EXPECT_DOUBLE_EQ(cena_sp, 0.5);
    EXPECT_DOUBLE_EQ(ilosc, 4);
    for (const char* text : {"Opakowania dokumentu pierwotnego", "Opakowanie", "Mag", "Ilość",
                             "Cena sp.", "Wartość", "Enter-Wybór", "Esc/Ctrl+W/Ctrl+F5"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << shown;
    EXPECT_NE(searched.find("Wg numeru pozycji"), std::string::npos) << searched;
}

// A packaging item as the document's save writes it carries its quantity in il_analit only
// (ilosc is left empty): the list values it from that quantity, 2 pallets at 27.85 are 55.70.
TEST_F(Pack5CorrectionPackaging, TheListValuesALineFromTheQuantityItShows) {
    header("     9", false);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("     9")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    0")},
                    {"material", Value("PAL")},
                    {"magazyn", Value(1)},
                    {"grupa", Value("o")},
                    {"cena_sp", Value(27.85)},
                    {"vat_symbol", Value("S")},
                    {"il_analit", Value(2)}});
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(K_ESC);
    std::string code;
    int mag = 0;
    double cena = 0, cena_sp = 0, ilosc = 0;
    EXPECT_FALSE(packaging::shopdok("     9", 14, code, mag, cena, cena_sp, ilosc));
    EXPECT_EQ(keys().pending(), 0u);
    std::string row;
    for (size_t at = 0, nl; at < shown.size(); at = nl + 1) {
        nl = shown.find('\n', at);
        if (nl == std::string::npos) nl = shown.size();
        const std::string line = shown.substr(at, nl - at);
        if (line.find("PAL") != std::string::npos) row = line;
    }
    EXPECT_NE(row.find("27.85"), std::string::npos) << shown;
    EXPECT_NE(row.find("55.70"), std::string::npos) << row;
}

// A packaging already on the correction is refused when added again, accepted when its own
// line is edited; a net document's price is grossed up on a gross correction.
TEST_F(Pack5CorrectionPackaging, APackagingOnceOnTheCorrection) {
    add("tymopak", {{"stary", Value(" ")},
                    {"opakowanie", Value("OP")},
                    {"mag_opak", Value(1)},
                    {"cen_opak", Value(0.0)},
                    {"cena_sp", Value(1.23)},
                    {"ilosc", Value(1)}});
    db::WorkArea& t = area("tymopak");
    t.go_to(1);
    set("_czy_vat", Value(false));
    std::string code = "OP";
    int mag = 1;
    double cena = 0, cena_sp = 0;
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::okopzkor("     5", code, mag, cena, cena_sp, true));
    EXPECT_NE(shot.text.find("Wprowadzono już takie opakowanie !"), std::string::npos)
        << shot.text;
    t.go_to(1);
    EXPECT_TRUE(packaging::okopzkor("     5", code, mag, cena, cena_sp, false));
    EXPECT_EQ(keys().pending(), 0u);

    header("     8", false);
    item("     8", "OP", 1, 1, 1.00);
    code = "OP";
    mag = 1;
    cena = 0.5;
    EXPECT_TRUE(packaging::okopzkor("     8", code, mag, cena, cena_sp, true));
    EXPECT_DOUBLE_EQ(cena_sp, 1.23);
    EXPECT_EQ(keys().pending(), 0u);
}

// The sale price is turned between net and gross with the VAT rounded to whole grosze: a net
// document's 1.01 at 23 % gains 0.2323 -> 0.23 and is 1.24 on a gross correction; a gross
// document's 1.01 holds 1.01 x 23 / 123 = 0.18886 -> 0.19 of VAT and is 0.82 on a net one.
TEST_F(Pack5CorrectionPackaging, APriceTurnedBetweenNetAndGrossHasItsVatRoundedToGrosze) {
    struct Case {
        const char* odn;
        bool gross_doc, net_correction;
        double want;
    } cases[] = {
        {"    11", false, false, 1.24},
        {"    12", true, true, 0.82},
        {"    13", true, false, 1.01},  // priced alike: the price as it stands
        {"    14", false, true, 1.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odn);
        header(c.odn, c.gross_doc);
        item(c.odn, "OP", 1, 1, 1.01);
        set("_czy_vat", Value(c.net_correction));
        std::string code = "OP";
        int mag = 1;
        double cena = 1, cena_sp = 0;
        EXPECT_TRUE(packaging::okopzkor(c.odn, code, mag, cena, cena_sp, true));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NEAR(cena_sp, c.want, 1e-9);
    }
}

}  // namespace
