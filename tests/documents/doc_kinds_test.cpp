#include "documents/doc_kinds.h"
#include "platform/expr/registry.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class DocKinds : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        suite::ini_sp("0001", "1");
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
    void add_branch2(bool with_kinds) {
        suite::NewBranch b;
        b.enterprise = "0001";
        b.code = "2";
        b.name = "Zaklad 2";
        b.skrot = "Z2";
        suite::add_branch(b);
        if (with_kinds)
            suite::add_document_kinds("0001", "2", {suite::standard_document_kinds()[0]});
    }
    int copy_count() {
        db::WorkArea* b = db::areas().find("baza_dok");
        int n = 0;
        for (b->go_top(); !b->eof(); b->skip(1)) ++n;
        return n;
    }
};

TEST_F(DocKinds, WorkCopyHoldsTheBranchKindsRelatedToDokument) {
    int area = db::areas().current_area();
    ASSERT_TRUE(documents::przep_dok());
    EXPECT_EQ(db::areas().current_area(), area);
    db::WorkArea* b = db::areas().find("baza_dok");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->table().exclusive());
    EXPECT_EQ(copy_count(), static_cast<int>(suite::standard_document_kinds().size()));
    // Moving in the copy positions DOKUMENT on the same kind.
    db::WorkArea* d = db::areas().find("dokument");
    b->go_bottom();
    std::string kind = b->get(b->field_index("dokument")).str();
    EXPECT_EQ(d->get(d->field_index("dokument")).str(), kind);
}

TEST_F(DocKinds, BranchWithoutKindsIsRefusedWithItsMessage) {
    add_branch2(false);
    memvar::declare_public("p_zkld") = Value("2");
    ScreenShot shot;
    static_cast<term::VirtualBackend&>(term::backend()).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(documents::przep_dok());
    EXPECT_NE(shot.text.find("Brak dokumentów w bazie dokument.dbf"), std::string::npos);
    EXPECT_EQ(db::areas().find("baza_dok"), nullptr);
}

TEST_F(DocKinds, ChangeOfBranchRebuildsTheCopy) {
    add_branch2(true);
    ASSERT_TRUE(documents::przep_dok());
    // The operator keeps the current pair (first in the list), then takes the other branch.
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    memvar::declare_public("sp_kontrol") = Value("marker");
    keys.key(term::K_ENTER);
    documents::go_wyb_zakl();  // the same branch: nothing happens
    EXPECT_EQ(memvar::get("sp_kontrol").str(), "marker");
    EXPECT_EQ(copy_count(), static_cast<int>(suite::standard_document_kinds().size()));
    keys.key(term::K_DOWN).key(term::K_ENTER);
    documents::go_wyb_zakl();
    EXPECT_EQ(memvar::get("p_zkld").str(), "2");
    EXPECT_TRUE(memvar::get("sp_kontrol").is_log());  // the new branch's parameters
    EXPECT_EQ(copy_count(), 1);
    EXPECT_TRUE(memvar::get("xml_fcat").is_char());
}

}  // namespace
