// The picker's work table: created per process, filled with the headers that pass, listed by
// kind, date and number, and gone without a trace afterwards.
#include <filesystem>
#include <fstream>

#include "platform/db/toolkit.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

using platform::Value;

namespace {

class PrinttablesWorkTable : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK");
    }
    void header(const char* odnosnik, const char* dokument, int day, const char* nr, bool current) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odnosnik)},
                         {"dokument", Value(dokument)},
                         {"data_dok", Value(platform::make_date(2024, 3, day))},
                         {"nr_dowodu", Value(nr)},
                         {"wartosc", Value(10.5)},
                         {"opis", Value::memo(std::string(odnosnik) + " opis")},
                         {"aktualny", Value(current)}});
    }
};

}  // namespace

TEST_F(PrinttablesWorkTable, CopyListsByKindDateAndNumberAndLeavesNoFiles) {
    header("000001", "FV ", 20, "3/2024", true);
    header("000002", "FV ", 10, "1/2024", true);
    header("000003", "FV ", 10, "1/2024", true);   // same kind, date and number: both listed
    header("000004", "FV ", 12, "2/2024", false);  // not current: left out
    const std::string folder = platform::db::przeds_path();
    std::string base;
    ASSERT_TRUE(print::zr_tymdoki(base));
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), 'v');
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + base + ".dbf"));
    auto& n = area("naglowek");
    n.set_order(1);
    n.go_top();
    const int copied =
        print::copy_headers([&] { return platform::db::field_text(n, "przeds") == "0001"; },
                            [&] { return platform::db::field_value(n, "aktualny").as_log(); });
    EXPECT_EQ(copied, 3);
    auto& t = area("tymdoki");
    std::string order;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        order += platform::db::field_text(t, "odnosnik").substr(5);
        n.go_to(static_cast<uint32_t>(platform::db::field_num(t, "nr_rek")));
        EXPECT_EQ(platform::db::field_text(n, "odnosnik"), platform::db::field_text(t, "odnosnik"));
        EXPECT_EQ(platform::db::field_text(t, "opis"),
                  platform::db::field_text(t, "odnosnik") + " opis");
    }
    EXPECT_TRUE(order == "231" || order == "321") << order;
    print::drop_tymdoki(base);
    EXPECT_EQ(platform::db::areas().find("tymdoki"), nullptr);
    for (const char* ext : {".dbf", ".dbt", ".cdx"})
        EXPECT_FALSE(std::filesystem::exists(folder + "/" + base + ext)) << ext;
}

// An index left by a run that was broken off is replaced, and the tag built afresh.
TEST_F(PrinttablesWorkTable, StaleIndexOfABrokenRunIsReplaced) {
    header("000001", "FV ", 20, "3/2024", true);
    std::string base;
    ASSERT_TRUE(print::zr_tymdoki(base));
    print::drop_tymdoki("");  // closed, files kept, as after a broken run
    std::ofstream(platform::db::przeds_path() + "/" + base + ".cdx") << "garbage";
    ASSERT_TRUE(print::zr_tymdoki(base));
    auto& n = area("naglowek");
    n.set_order(1);
    n.go_top();
    EXPECT_EQ(print::copy_headers([&] { return !n.eof(); }, {}), 1);
    print::drop_tymdoki(base);
}
