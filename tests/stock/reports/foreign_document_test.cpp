// The foreign (supplier's) document of a document: a purchase's own, a mirror sale's from the
// purchase its description names, blanks otherwise; the payer's name and the character codes.
#include <gtest/gtest.h>

#include "documents/documents.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/expr.h"
#include "tests/stock/stock_engine_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;

// Fixture for the three tests. SetUp seeds the document kinds, header() appends a header and hands
// back its record number, names() builds the description that ties a mirror sale to its purchase,
// and foreign() takes a record number and reads the answer. EngineTest::SetUp must run first,
// before any area is filled.
class ForeignDocument : public stock_testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Each row gives a kind, its operation direction and its stock effect. The "z" kinds are
        // purchases: with effects "3", "4" and "5" they show their own foreign document, while "Pw
        // " with "1" gives blanks. Kinds are three characters wide, trailing blank included.
        for (auto [kind, oper, mag] : {std::tuple{"Pz ", "z", "3"}, std::tuple{"Zd ", "z", "4"},
                                       std::tuple{"Ww ", "s", "1"}, std::tuple{"Fv ", "s", "3"},
                                       std::tuple{"Pw ", "z", "1"}, std::tuple{"Pk ", "z", "5"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(kind)},
                             {"oper_kier", Value(oper)},
                             {"magazyn", Value(mag)}});
        area("dokument").set_order(1);
        area("naglowek").set_order(3);
    }
    // The defaults make an ordinary header. A mirror sale needs all three last arguments: wtorny
    // 1, czy_nic true and a description from names().
    uint32_t header(const char* odn, const char* kind, const char* nr, platform::Date d,
                    const char* dok_obcego, const char* nr_obcego, int wtorny = 0,
                    bool czy_nic = false, const std::string& opis = "") {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value(kind)},
                                {"nr_dowodu", Value(nr)},
                                {"data_dok", Value(d)},
                                {"dok_obcego", Value(dok_obcego)},
                                {"nr_obcego", Value(nr_obcego)},
                                {"wtorny", Value(wtorny)},
                                {"czy_nic", Value(czy_nic)},
                                {"opis", Value(opis)}});
    }
    // The foreign symbol and number of the header at rec, as a print form asks for them.
    std::pair<std::string, std::string> foreign(uint32_t rec) {
        db::WorkArea& h = area("naglowek");
        // The functions below receive only a field and the kind, so whatever else they need, such
        // as wtorny and opis, has to come from the current header. Without this move they would
        // answer for the record added last.
        h.go_to(rec);
        const std::string kind = db::field_text(h, "dokument");
        // The symbol is compared untrimmed, so a missing one is three blanks; the number is
        // trimmed, so a missing one is an empty string.
        return {documents::daj_dok_obcego(db::field_text(h, "dok_obcego"), kind),
                platform::alltrim(documents::daj_nr_obcego(db::field_text(h, "nr_obcego"), kind))};
    }
    // The layout is positional: kind, blank, number padded to 50, blank, date. For "PZ 1/24" that
    // means 43 blanks of padding, and the date starts at offset 3 + 1 + 50 + 1 = 55.
    static std::string names(const char* kind, const char* nr, platform::Date d) {
        return kind + std::string(" ") + platform::padr(nr, 50) + " " + platform::dtoc(d);
    }
};

TEST_F(ForeignDocument, PurchasesMirrorSalesAndTheRest) {
    const platform::Date d = platform::make_date(2024, 3, 5);
    const uint32_t pz = header("     1", "Pz ", "PZ 1/24", d, "FZ ", "123/24");
    const uint32_t zd = header("     2", "Zd ", "ZD 1/24", d, "FK ", "9/24");
    // Its own foreign fields are filled, so the blanks expected later come from the kind's stock
    // effect and not from empty data.
    const uint32_t pw = header("     3", "Pw ", "PW 1/24", d, "FZ ", "55");
    const uint32_t mirror =
        header("     4", "Fv ", "FV 1/24", d, "   ", "", 1, true, names("Pz ", "PZ 1/24", d));
    // Differs from the mirror above only in the date named, 6 March instead of 5 March: kind and
    // number alone do not identify the purchase.
    const uint32_t other_day = header("     5", "Fv ", "FV 2/24", d, "   ", "", 1, true,
                                      names("Pz ", "PZ 1/24", platform::Date{d.jd + 1}));
    // The description names a real purchase, but wtorny is 0, so it is not followed.
    const uint32_t not_mirror =
        header("     6", "Fv ", "FV 3/24", d, "   ", "", 0, true, names("Pz ", "PZ 1/24", d));
    // "Xx " has no row in dokument, so even its filled foreign fields are not shown.
    const uint32_t unknown = header("     7", "Xx ", "X", d, "FZ ", "7");
    // A mirror sale naming a purchase of stock effect "4" mirrors nothing.
    const uint32_t mirror_zd =
        header("     9", "Fv ", "FV 4/24", d, "   ", "", 1, true, names("Zd ", "ZD 1/24", d));
    const uint32_t pk = header("     8", "Pk ", "PK 1/24", d, "FP ", "8/24");
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(foreign(pz), (P{"FZ ", "123/24"}));
    EXPECT_EQ(foreign(zd), (P{"FK ", "9/24"}));
    EXPECT_EQ(foreign(pw), (P{"   ", ""}));
    EXPECT_EQ(foreign(mirror), (P{"FZ ", "123/24"}));
    EXPECT_EQ(foreign(other_day), (P{"   ", ""}));
    EXPECT_EQ(foreign(not_mirror), (P{"   ", ""}));
    EXPECT_EQ(foreign(unknown), (P{"   ", ""}));
    EXPECT_EQ(foreign(mirror_zd), (P{"   ", ""}));
    EXPECT_EQ(foreign(pk), (P{"FP ", "8/24"}));  // a purchase of stock effect "5"
    // The blank number keeps the argument's length; NAGLOWEK stays on the mirror sale.
    area("naglowek").go_to(mirror);
    // The kind argument decides, not the kind of the current header: the same record asked as "Fv
    // " gives "123/24".
    EXPECT_EQ(documents::daj_nr_obcego("               ", "Ww "), std::string(15, ' '));
    EXPECT_EQ(area("naglowek").recno(), mirror);
}

// The payer's short name (1) or name (any other) of the document; a header without a payer
// ("     0") or with a code no customer has gives the document's customer, on which KONTRAHE
// stays.
TEST_F(ForeignDocument, PayerOrCustomer) {
    // The base SetUp is not relied on for KONTRAHE; a failed open ends the test before the area is
    // used.
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    const uint32_t customer = add("kontrahe", {{"przeds", Value("0001")},
                                               {"kontrahent", Value("     1")},
                                               {"skrot", Value("ODBIORCA")},
                                               {"nazwa", Value("Odbiorca sp. j.")}});
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"skrot", Value("PLATNIK")},
                     {"nazwa", Value("Platnik S.A.")}});
    const platform::Date d = platform::make_date(2024, 3, 5);
    struct Case {
        const char* platnik;
        double co;
        const char* want;
    };
    // Code 2 exists and code 9 does not, so "     9" falls back to customer 1 just as "     0"
    // does. The value 3 shows that anything other than 1 selects the full name.
    for (const Case c : {Case{"     0", 1, "ODBIORCA"}, Case{"     0", 2, "Odbiorca sp. j."},
                         Case{"     2", 1, "PLATNIK"}, Case{"     2", 2, "Platnik S.A."},
                         Case{"     2", 3, "Platnik S.A."}, Case{"     9", 1, "ODBIORCA"}}) {
        SCOPED_TRACE(std::string(c.platnik) + " " + std::to_string(c.co));
        const uint32_t h = add("naglowek", {{"przeds", Value("0001")},
                                            {"zaklad", Value("1")},
                                            {"dokument", Value("Fv ")},
                                            {"data_dok", Value(d)},
                                            {"kontrahent", Value("     1")},
                                            {"platnik", Value(c.platnik)}});
        db::WorkArea& n = area("naglowek");
        n.go_to(h);
        // daj_platnik gets only the selector, so both the header and the customer must be current
        // before the call. Repeating this on each pass also gives the position check below its
        // starting point.
        k.go_to(customer);
        EXPECT_EQ(platform::rtrim(documents::daj_platnik(c.co)), c.want);
        EXPECT_EQ(k.recno(), customer);
    }
}

TEST_F(ForeignDocument, CharacterCodes) {
    // Each character becomes a three-digit decimal code with leading zeros: "a" is 97, hence
    // "097". This call goes through the expression evaluator, the next two call the function
    // directly.
    EXPECT_EQ(platform::expr::eval_text("TEXTTOASCII( \"abc\" )").as_str(), "097098099");
    EXPECT_EQ(documents::texttoascii(""), "");
    // Trailing blanks are encoded too: 7 characters and 6 blanks make 13 * 3 = 39.
    EXPECT_EQ(documents::texttoascii("A000005      ").size(), 39u);
}

}  // namespace
