// Net or gross prices of a document kind by its VAT register kind.
#include "documents/doc_kinds.h"
#include "documents/kinds_choice.h"
#include "documents_fixture.h"
#include "platform/db/toolkit.h"
#include "platform/suite/schema.h"

using namespace platform;
using namespace docs_testing;

namespace {

class PricingKind : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
    // A kind of the branch that decides nothing by itself (bru_net 0), with its register kind.
    void kind(const char* symbol, const char* ewid) {
        db::WorkArea& d = area("dokument");
        if (d.seek(Value(std::string("00011") + symbol))) {
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            d.put(d.field_index("rodz_ewid"), Value(ewid));
            d.put(d.field_index("bru_net"), Value(0));
            d.table().flush_record();
            db::_db_unlock(0);
            return;
        }
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("3")},
                         {"vat", Value("0")},
                         {"rodz_ewid", Value(ewid)},
                         {"bru_net", Value(0)}});
    }
};

// "RN" prices net, except the kind "Wz ", which follows the setting for other documents.
TEST_F(PricingKind, RegisterKindRnIsNetButWzFollowsTheOtherDocumentsSetting) {
    kind("Wz ", "RN");
    kind("Rn1", "RN");
    ASSERT_TRUE(documents::przep_dok());
    set("sp_brutto", Value(true));
    for (const bool netto : {false, true}) {
        set("sp_netto", Value(netto));
        EXPECT_TRUE(documents::ldoknetto("Rn1", Value(!netto), Value(), Value(), Value(true)));
        EXPECT_EQ(documents::ldoknetto("Wz ", Value(!netto), Value(), Value(), Value(true)), netto);
    }
}

}  // namespace
