// Every field of a VAT register entry comes from its own argument: amounts and dates that are
// all different, so that two of them swapped or one taken for another shows.
#include "documents/vat_register.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// Adds nothing to the posting fixture; it gives these tests their own suite name, and each test
// starts with a newly built fixture object.
class TransferFields : public PostingTest {};

TEST_F(TransferFields, PurchaseEntryTakesEachAmountAndDateIntoItsOwnField) {
    // The purchase transfer below is given no document number. The entry's nr_dowodu is expected
    // to be this header's nr_obcego, "FZ 5/2024", so the row must exist before the call.
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000070")},
                     {"dokument", Value("Pz ")},
                     {"nr_obcego", Value("FZ 5/2024")}});
    // The key is przeds, zaklad and odnosnik joined without separators: "0001" + "1" + "000070".
    // The VAT entry is looked up by the same key after the transfer.
    area("naglowek").seek(Value("00011000070"));
    documents::PurchaseTransfer t;
    t.nr_ewid = Value("2  ");
    t.rodz_ewid = Value("DP");
    t.odnosnik = Value("000070");
    t.data = Value(make_date(2024, 3, 7));       // receipt date
    t.data_wyst = Value(make_date(2024, 3, 4));  // the supplier's issue date
    t.data_obow = Value(make_date(2024, 3, 9));
    t.uwagi = Value("zakup marcowy");
    // Net and VAT alternate for five pairs, and the eleventh amount is a net with no VAT beside
    // it. The order must match the field list below: kwoty[3], 46.00, is expected in vat_rozl, and
    // kwoty[10], 600.00, in netto_zwol.
    const double amounts[11] = {100.00, 23.00, 200.00, 46.00,  300.00, 69.00,
                                400.00, 92.00, 500.00, 115.00, 600.00};
    for (int i = 0; i < 11; ++i) t.kwoty[i] = Value(amounts[i], 15, 2);
    Value stat;
    ASSERT_TRUE(documents::odliczdovat(t, stat));
    ASSERT_TRUE(seek("vat", "00011000070"));
    const struct {
        const char* field;
        double want;
    } fields[] = {{"netto_bezp", 100.00}, {"vat_bezp", 23.00},    {"netto_rozl", 200.00},
                  {"vat_rozl", 46.00},    {"netto_nptr", 300.00}, {"vat_nptr", 69.00},
                  {"netto_nppa", 400.00}, {"vat_nppa", 92.00},    {"netto_npps", 500.00},
                  {"vat_npps", 115.00},   {"netto_zwol", 600.00}};
    for (const auto& f : fields) EXPECT_DOUBLE_EQ(get("vat", f.field).num(), f.want) << f.field;
    EXPECT_EQ(get("vat", "data_wyst").date(), make_date(2024, 3, 4));
    // For a purchase, data lands in data_wp_sp and data_wyst has its own argument; in the sales
    // test data itself lands in data_wyst.
    EXPECT_EQ(get("vat", "data_wp_sp").date(), make_date(2024, 3, 7));
    EXPECT_EQ(get("vat", "data_obow").date(), make_date(2024, 3, 9));
    EXPECT_EQ(rtrim(get("vat", "uwagi").str()), "zakup marcowy");
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FZ 5/2024");
    // Compared without trimming, so the stored value must be exactly these two characters;
    // nr_ewid, passed as "2  ", is trimmed first.
    EXPECT_EQ(get("vat", "rodz_ewid").str(), "DP");
    EXPECT_EQ(rtrim(get("vat", "nr_ewid").str()), "2");
}

TEST_F(TransferFields, SalesEntryTakesEachDateAndMarkIntoItsOwnField) {
    // The sales transfer has no amount members that are set here. The amounts go in through the
    // "S" set before the call: position 1 is expected back as netto1 and position 2 as vat1.
    suite::getsetptu_set(Value("S"), 1, 100.0);
    suite::getsetptu_set(Value("S"), 2, 23.0);
    documents::SalesTransfer t;
    t.nr_ewid = Value("1  ");
    t.rodz_ewid = Value("FV");
    t.odnosnik = Value("000071");
    t.data = Value(make_date(2024, 3, 12));       // document date
    t.data_sprz = Value(make_date(2024, 3, 10));  // sale date
    t.data_obow = Value(make_date(2024, 3, 15));  // tax-obligation date
    // No header row is added in this test, so the number expected in the entry is the one given
    // here.
    t.nr_dowodu = Value("FV 71/2024");
    t.uwagi = Value("uwaga");
    t.id_kurs = Value("50/A");
    t.kurs_walut = Value(3);
    t.info_ue = Value(1);
    t.stat_dok = Value(7);
    t.skad = Value(1);
    t.odn_lustrz = Value("000069");
    ASSERT_TRUE(documents::stawkidovat(t));
    ASSERT_TRUE(seek("vat", "00011000071"));
    EXPECT_EQ(get("vat", "data_wyst").date(), make_date(2024, 3, 12));
    EXPECT_EQ(get("vat", "data_wp_sp").date(), make_date(2024, 3, 10));
    EXPECT_EQ(get("vat", "data_obow").date(), make_date(2024, 3, 15));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 71/2024");
    EXPECT_EQ(rtrim(get("vat", "uwagi").str()), "uwaga");
    EXPECT_EQ(rtrim(get("vat", "id_kurs").str()), "50/A");
    EXPECT_EQ(get("vat", "kurs_walut").num(), 3);
    // The names differ on the two sides: info_ue is stored as status_ue, and odn_lustrz as
    // odnwewn.
    EXPECT_EQ(get("vat", "status_ue").num(), 1);
    EXPECT_EQ(get("vat", "status_dok").num(), 7);  // a status passed in is stored as it comes
    EXPECT_EQ(get("vat", "odnwewn").str(), "000069");
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 100);
    EXPECT_DOUBLE_EQ(get("vat", "vat1").num(), 23);
}

// The register posting (source 2) passes the statuses it read: it is never asked about a
// delivery for which the buyer is the taxpayer, even with amounts not subject to tax.
TEST_F(TransferFields, RegisterPostingNeverAsksAboutTheBuyerAsTaxpayer) {
    set("sp_vatnapn", Value(2));
    suite::getsetptu_set(Value("K"), 1, 500.0);
    documents::SalesTransfer t;
    t.nr_ewid = Value("1  ");
    t.rodz_ewid = Value("DN");
    t.odnosnik = Value("000072");
    // One date serves all three members, as this test checks only the status and the keys.
    t.data = t.data_sprz = t.data_obow = Value(make_date(2024, 3, 12));
    t.nr_dowodu = Value("DN 2/2024");
    t.skad = Value(2);
    ASSERT_TRUE(documents::stawkidovat(t));
    ASSERT_TRUE(seek("vat", "00011000072"));
    // stat_dok was left unset in the transfer, and the entry must then hold 0; the sales test
    // above passes 7 and gets 7 back.
    EXPECT_EQ(get("vat", "status_dok").num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
