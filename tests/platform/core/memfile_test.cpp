#include "platform/core/memfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/dates.h"
#include "platform/core/events.h"
#include "platform/core/memvar.h"
#include "tests/support/folder_tree.h"

using namespace platform;
namespace mv = platform::memvar;
namespace fs = std::filesystem;

namespace {

std::vector<std::pair<int, std::string>> g_events;
void capture(int code, const std::string& text) {
    g_events.emplace_back(code, text);
}

class MemFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mv::reset_all();
        g_events.clear();
        set_event_sink(&capture);
        dir_ = fs::temp_directory_path() /
               ("zel_memfile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        zel_test::remove_tree(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        set_event_sink(nullptr);
        mv::reset_all();
        zel_test::remove_tree(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const std::string& data) const {
        std::ofstream(path(name), std::ios::binary) << data;
    }
    fs::path dir_;
};

// One record of the classic layout, built by hand.
std::string record(const char* name, unsigned char type, unsigned char len, unsigned char dec,
                   const std::string& value) {
    std::string h(32, '\0');
    std::memcpy(h.data(), name, std::strlen(name));
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(len);
    h[17] = static_cast<char>(dec);
    return h + value;
}

std::string le_double(double d) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &d, 8);  // the build hosts are little-endian
    return s;
}

}  // namespace

TEST_F(MemFileTest, RoundTripOfEveryType) {
    mv::declare_public("sp_tekst") = Value("Pocza`tek\x01 z bajtem");
    mv::declare_public("sp_pusty") = Value("");
    mv::declare_public("sp_liczba") = Value(1234.5678, 12, 4);
    mv::declare_public("sp_ujemna") = Value(-7);
    mv::declare_public("sp_data") = Value(make_date(2024, 2, 29));
    mv::declare_public("sp_brak_d") = Value(Date{});
    mv::declare_public("sp_tak") = Value(true);
    mv::declare_public("sp_nie") = Value(false);
    mv::declare_public("sp_memo") = Value::memo(std::string(300, 'm'));
    mv::declare_public("sp_tablica") = Value::array(3);  // not saved
    mv::declare_public("sp_nil") = Value();              // not saved
    mv::declare_public("xml_inny") = Value("other prefix");

    ASSERT_TRUE(save_memvars(path("SP__121"), "sp_*"));
    ASSERT_TRUE(fs::exists(path("SP__121.xpf")));  // the default extension is added
    mv::reset_all();

    MemRestoreResult r = restore_memvars(path("SP__121.xpf"), false);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.restored.size(), 9u);
    EXPECT_EQ(mv::get("sp_tekst").str(), "Pocza`tek\x01 z bajtem");
    EXPECT_EQ(mv::get("sp_pusty").str(), "");
    EXPECT_EQ(mv::get("sp_liczba").num(), 1234.5678);
    EXPECT_EQ(mv::get("sp_liczba").width(), 12);
    EXPECT_EQ(mv::get("sp_liczba").decimals(), 4);
    EXPECT_EQ(mv::get("sp_ujemna").num(), -7);
    EXPECT_EQ(mv::get("sp_data").date(), make_date(2024, 2, 29));
    EXPECT_TRUE(mv::get("sp_brak_d").date().empty());
    EXPECT_TRUE(mv::get("sp_tak").log());
    EXPECT_FALSE(mv::get("sp_nie").log());
    EXPECT_EQ(mv::get("sp_memo").str(), std::string(300, 'm'));
    EXPECT_EQ(mv::find("sp_tablica"), nullptr);
    EXPECT_EQ(mv::find("sp_nil"), nullptr);
    EXPECT_EQ(mv::find("xml_inny"), nullptr);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(MemFileTest, WritesTheClassicLayout) {
    mv::declare_public("sp_prz_grupy") = Value("ab");  // 12 characters: 10 are kept
    mv::declare_public("sp_n") = Value(2.5, 10, 2);
    mv::declare_public("sp_d") = Value(make_date(2000, 1, 1));
    mv::declare_public("sp_l") = Value(true);
    ASSERT_TRUE(save_memvars(path("x.mem"), "sp_*"));
    std::string want = record("SP_PRZ_GRU", 0xC3, 3, 0, std::string("ab\0", 3)) +
                       record("SP_N", 0xCE, 10, 2, le_double(2.5)) +
                       record("SP_D", 0xC4, 8, 0, le_double(2451545)) +
                       record("SP_L", 0xCC, 1, 0, std::string(1, '\x01')) + "\x1a";
    EXPECT_EQ(read("x.mem"), want);
}

TEST_F(MemFileTest, ReadsLongTextsWithTwoByteLengthAndTenCharacterNames) {
    std::string text(700, 'q');
    size_t len = text.size() + 1;
    std::string file =
        record("SP_SZER_NA", 0xC3, len & 0xFF, (len >> 8) & 0xFF, text + '\0') + "\x1a";
    write("long.xpf", file);
    MemRestoreResult r = restore_memvars(path("long.xpf"), false);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(mv::get("sp_szer_nazwa").str(), text);  // found by its first ten characters
}

TEST_F(MemFileTest, AdditiveRestoreKeepsExistingVariables) {
    mv::declare_public("sp_a") = Value(1);
    mv::declare_public("sp_b") = Value(2);
    ASSERT_TRUE(save_memvars(path("p"), "sp_*"));

    mv::reset_all();
    mv::declare_public("sp_a") = Value(100);
    MemRestoreResult add = restore_memvars(path("p"), true);
    EXPECT_TRUE(add.ok());
    EXPECT_EQ(mv::get("sp_a").num(), 100);  // kept
    EXPECT_EQ(mv::get("sp_b").num(), 2);    // missing one created
    EXPECT_EQ(add.kept, std::vector<std::string>{"SP_A"});
    EXPECT_EQ(add.restored, std::vector<std::string>{"SP_B"});

    mv::declare_public("sp_c") = Value("untouched");
    MemRestoreResult rep = restore_memvars(path("p"), false);
    EXPECT_TRUE(rep.ok());
    EXPECT_EQ(mv::get("sp_a").num(), 1);  // overwritten
    EXPECT_EQ(mv::get("sp_c").str(), "untouched");
}

TEST_F(MemFileTest, DamagedFilesRestoreWhatTheyCan) {
    const std::string good = record("SP_A", 0xCE, 10, 0, le_double(5)) +
                             record("SP_B", 0xCC, 1, 0, std::string(1, '\x01'));
    struct Case {
        const char* what;
        std::string data;
        size_t restored;
        bool damaged;
    };
    const Case cases[] = {
        {"no end mark", good, 2, false},
        {"truncated header", good + record("SP_C", 0xCE, 10, 0, "").substr(0, 20), 2, true},
        {"truncated number", good + record("SP_C", 0xCE, 10, 0, le_double(1).substr(0, 3)), 2,
         true},
        {"text longer than the file", good + record("SP_C", 0xC3, 200, 0, "abc"), 2, true},
        {"unknown type", good + record("SP_C", 0x41, 1, 0, "x") + good, 2, true},
        {"garbage name", good + std::string(40, '\xff'), 2, true},
        {"name without terminator", good + std::string(32, 'A'), 2, true},
        {"bad number skipped", record("SP_N", 0xCE, 10, 0, le_double(NAN)) + good + "\x1a", 2,
         true},
        {"bad date skipped", record("SP_D", 0xC4, 8, 0, le_double(-5.5)) + good + "\x1a", 2, true},
        // A date far past the integers: said, not cast first.
        {"date of no integer", record("SP_D", 0xC4, 8, 0, le_double(1e300)) + good + "\x1a", 2,
         true},
        {"date of a huge negative number", record("SP_D", 0xC4, 8, 0, le_double(-1e19)) + good, 2,
         true},
        // Every file written holds its end mark at least.
        {"empty file", "", 0, true},
        {"only garbage", std::string("\x00\x01\x02", 3), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mv::reset_all();
        g_events.clear();
        write("bad.xpf", c.data);
        MemRestoreResult r = restore_memvars(path("bad.xpf"), false);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.restored.size(), c.restored);
        EXPECT_EQ(!r.problems.empty(), c.damaged);
        EXPECT_EQ(g_events.size(), r.problems.size());
        for (const auto& e : g_events) EXPECT_EQ(e.first, kEventMemFileDamaged);
        if (c.restored == 2) {
            EXPECT_EQ(mv::get("sp_a").num(), 5);
            EXPECT_TRUE(mv::get("sp_b").log());
        }
    }
}

TEST_F(MemFileTest, MissingFileAndUnwritableFolder) {
    MemRestoreResult r = restore_memvars(path("nothere.xpf"), false);
    EXPECT_FALSE(r.opened);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.problems.empty());  // not written yet: no damage to report
    EXPECT_TRUE(g_events.empty());

    // A folder in place of the file cannot be read: reported.
    fs::create_directories(path("folder.xpf"));
    r = restore_memvars(path("folder.xpf"), false);
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(g_events.size(), 1u);

    mv::declare_public("sp_a") = Value(1);
    g_events.clear();
    EXPECT_FALSE(save_memvars(path("no/such/folder/sp"), "sp_*"));
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].first, kEventMemFileIo);
}

TEST_F(MemFileTest, TooLongTextIsReportedNotCut) {
    mv::declare_public("sp_duzy") = Value(std::string(70000, 'x'));
    mv::declare_public("sp_maly") = Value("ok");
    EXPECT_FALSE(save_memvars(path("big"), "sp_*"));
    EXPECT_EQ(g_events.size(), 1u);
    mv::reset_all();
    MemRestoreResult r = restore_memvars(path("big"), false);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(mv::find("sp_duzy"), nullptr);
    EXPECT_EQ(mv::get("sp_maly").str(), "ok");
}

TEST(MemFileNames, Extension) {
    EXPECT_EQ(memorxpf(), ".xpf");
    EXPECT_EQ(fmemorxpf("faktury.mem"), "faktury.xpf");
    EXPECT_EQ(fmemorxpf("C:\\LUMA_WRK\\SP__121"), "C:\\LUMA_WRK\\SP__121.xpf");
    EXPECT_EQ(fmemorxpf("dir.d/ksf"), "dir.d/ksf.xpf");
    EXPECT_EQ(fmemorxpf("a.b.c"), "a.b.xpf");
}
