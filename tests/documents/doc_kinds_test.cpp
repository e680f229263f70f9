#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "documents/doc_kinds.h"
#include "platform/db/cdx_routines.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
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

// The copy's files: another program opens them with their index under an alias of its own; a
// normal end of the run removes them, and the copies of processes that are gone are removed
// when a copy is built.
TEST_F(DocKinds, WorkCopyFilesOpenElsewhereAndGoWithTheirProcess) {
    ASSERT_TRUE(documents::przep_dok());
    const std::string base = data_folder() + "/" + fs::nazwa_procesu();
    db::WorkArea* b = db::areas().find("baza_dok");
    ASSERT_NE(b, nullptr);
    b->go_bottom();
    const std::string last = b->get(b->field_index("dokument")).str();
    db::areas().close(b->number());
    {
        const int n = db::areas().open(base + ".dbf", "inny", {.read_only = true}, 0, true);
        db::WorkArea& w = *db::areas().area(n);
        db::ord_list_add(w, base + ".cdx");
        w.set_order(1);
        EXPECT_TRUE(w.seek(Value("0001" + std::string("1") + last)));
        db::areas().close(n);
    }
    // Copies left by a station that died (its process name is held by nobody).
    for (const char* f : {"_WRK077.dbf", "_WRK077.cdx"})
        std::filesystem::copy_file(base + (std::string(f).ends_with("dbf") ? ".dbf" : ".cdx"),
                                   data_folder() + "/" + f);
    // A process that builds its copy and ends normally takes its files with it.
    db::areas().close_all();
    ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    const std::string told = data_folder() + "/child.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // The child tells its process name once its copy is there, then ends normally.
        const std::string name = fs::nazwa_procesu();
        if (documents::przep_dok() && std::filesystem::exists(data_folder() + "/" + name + ".dbf"))
            std::ofstream(told) << name;
        db::areas().close_all();
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::string child;
    std::ifstream(told) >> child;
    ASSERT_FALSE(child.empty());
    EXPECT_NE(child, fs::nazwa_procesu());
    std::filesystem::remove(told);
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(data_folder())) {
        const std::string name = e.path().filename().string();
        if (name.size() == 11 && name.starts_with("_WRK") && name[7] == '.') copies.push_back(name);
    }
    std::sort(copies.begin(), copies.end());
    const std::string own = fs::nazwa_procesu();
    EXPECT_EQ(copies, (std::vector<std::string>{own + ".cdx", own + ".dbf"}));
}

}  // namespace
