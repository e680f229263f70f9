// The device file format's line reader and field cutter, device numbers, the 80-byte report
// lines, the Mazovia conversion, backup names and the device register's settings.
#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

// Checks the line reader, field cutter, number parser, report writer and register settings mostly
// through tables that set an input beside its expected result. Files are made under the inherited
// folder or written through the inherited report handle, and the settings tests read the device
// register's current record. A test that closes the report handle must therefore also reset it.
class FormatTest : public VanSalesTest {};

// What read_device_line gives, read after read, for a file's bytes.
std::vector<std::string> reads(const std::string& path, const std::string& bytes, int buffer) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are on disk
    // before the file is reopened. Each case overwrites the last one's file.
    std::ofstream(path, std::ios::binary) << bytes;
    const int h = platform::fs::fopen(path);
    std::vector<std::string> out;
    // Twenty reads are more than any case needs; a reader that never reported the end would fail
    // the comparison instead of hanging.
    for (int guard = 0; guard < 20; ++guard) {
        std::string line;
        const vs::LineRead r = vs::read_device_line(h, line, buffer, 2);
        if (r == vs::LineRead::end) break;
        // The tag keeps the outcome beside the text. A refused line shows just its first six
        // characters, so thirty x read with a buffer of 10 give "T:xxxxxx".
        out.push_back(r == vs::LineRead::line  ? "L:" + line
                      : r == vs::LineRead::cut ? "C:" + line
                                               : "T:" + line.substr(0, 6));
        if (r == vs::LineRead::cut) break;
    }
    platform::fs::fclose(h);
    return out;
}

// Text without a closing CR LF comes back as cut, but a lone 0x1A after the last line counts as
// the end. With nine y and a buffer of 10, CR is the tenth byte and LF the eleventh.
TEST_F(FormatTest, LinesAreTakenWholeOrRefusedWhole) {
    const std::string p = dir + "/lines.txt";
    struct Case {
        std::string bytes;
        int buffer;
        std::vector<std::string> expected;
    } cases[] = {
        {"\"a\",\"b\"\r\n\"c\"\r\n", 20, {"L:\"a\",\"b\"", "L:\"c\""}},
        {"\"a\"\r\n\"cut", 20, {"L:\"a\"", "C:\"cut"}},
        {"\"a\"\r\n\x1a", 20, {"L:\"a\""}},
        // longer than the buffer: refused once, skipped to its own CR LF (also a CR LF that
        // straddles the buffer's end)
        {std::string(30, 'x') + "\r\n\"n\"\r\n", 10, {"T:xxxxxx", "L:\"n\""}},
        {std::string(9, 'y') + "\r\n\"n\"\r\n", 10, {"T:yyyyyy", "L:\"n\""}},
        {"  \"a\"  \r\n", 20, {"L:\"a\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(reads(p, c.bytes, c.buffer), c.expected) << c.bytes;
}

// Fields count from 1, and an empty unquoted one still takes its place, so "c" is field 3 of
// "a",,"c". An unquoted 12 is refused yet handed back, and a quote inside a field does not end it.
TEST_F(FormatTest, FieldsAreTheTextBetweenTheirQuotes) {
    struct Case {
        const char* line;
        int n;
        bool ok;
        const char* value;
    } cases[] = {
        {"\"a\",\"b c\",\"\"", 2, true, "b c"},
        {"\"a\",\"b\",\"\"", 3, true, ""},
        {"\"a\",12,\"c\"", 2, false, "12"},
        {"\"a\",\"x\"y\",\"c\"", 2, true, "x\"y"},
        {"\"a\"", 2, false, ""},
        {"\"a\",,\"c\"", 3, true, "c"},
    };
    for (const Case& c : cases) {
        std::string v;
        EXPECT_EQ(vs::wytnij_dana(c.line, v, c.n), c.ok) << c.line;
        EXPECT_EQ(v, c.value) << c.line;
    }
}

TEST_F(FormatTest, DeviceNumbersArePlainDecimals) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"12.5", true, 12.5}, {"", true, 0},       {" -3 ", true, -3},
                 {".5", true, .5},     {"12,5", false, 0},  {"1e3", false, 0},
                 {"abc", false, 0},    {"1.2.3", false, 0}, {"-", false, 0}};
    for (const Case& c : cases) {
        // Starting from -1 proves that empty text really stores 0 and does not just return true.
        double v = -1;
        EXPECT_EQ(vs::device_number(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

// Each line is 78 characters plus CR LF: "krotki" gains 72 blanks, and a hundred z lose 22.
TEST_F(FormatTest, ReportLinesAreEightyBytes) {
    ASSERT_TRUE(vs::zap_err(report, "krotki"));
    ASSERT_TRUE(vs::zap_err(report, std::string(100, 'z')));
    const std::string all = read_all(report_path);
    EXPECT_EQ(all, "krotki" + std::string(72, ' ') + "\r\n" + std::string(78, 'z') + "\r\n");
}

TEST_F(FormatTest, AReportThatCannotBeWrittenIsClosedAndSaid) {
    // A read-only handle makes the write fail; the later fclose returning false shows the handle
    // was already closed.
    const int read_only = platform::fs::fopen(report_path, platform::fs::FO_READ);
    EXPECT_FALSE(vs::zap_err(read_only, "x"));
    EXPECT_FALSE(platform::fs::fclose(read_only));  // closed by zap_err
}

// The p_pol setting picks the conversion: 2 swaps Latin-2 and Mazovia, 4 strips Polish letters to
// plain ones, 1 changes nothing. The digit, comma, quote and CR LF at the end must survive each of
// them.
TEST_F(FormatTest, MazoviaConversionGoesBothWays) {
    const std::string latin2 = platform::text::daj_pol(platform::text::kLatin2) + "1,\"\r\n";
    const std::string mazovia = platform::text::daj_pol(platform::text::kMazovia) + "1,\"\r\n";
    set("p_pol", Value(2));
    Value s(latin2);
    ASSERT_TRUE(vs::changemaz(s, Value(false)));
    EXPECT_EQ(s.str(), mazovia);
    ASSERT_TRUE(vs::changemaz(s));
    EXPECT_EQ(s.str(), latin2);
    set("p_pol", Value(4));
    s = Value(mazovia);
    ASSERT_TRUE(vs::changemaz(s, Value(true)));
    EXPECT_EQ(s.str(), "ACELNOSZZacelnoszz1,\"\r\n");
    s = Value("ACE");
    ASSERT_TRUE(vs::changemaz(s, Value(false)));
    EXPECT_EQ(s.str(), "ACE");
    set("p_pol", Value(1));
    s = Value(latin2);
    ASSERT_TRUE(vs::changemaz(s, Value(true)));
    EXPECT_EQ(s.str(), latin2);
    // A Value holding no text is refused.
    Value nothing;
    EXPECT_FALSE(vs::changemaz(nothing));
}

TEST_F(FormatTest, BackupNamesDropTheExtensionsFirstLetter) {
    EXPECT_EQ(vs::set_ftylda("JAN.tow"), "JAN.!ow");
    EXPECT_EQ(vs::set_ftylda("JAN.wew"), "JAN.!ew");
    EXPECT_EQ(vs::set_ftylda("JAN.fan", Value("&")), "JAN.&an");
    EXPECT_EQ(vs::fsize(dir + "/none.txt"), 0);
    vs::zap_err(report, "x");
    platform::fs::fclose(report);
    // The handle was closed above to measure the finished file, so the stale number must not be
    // used again.
    report = -1;
    EXPECT_EQ(vs::fsize(report_path), 80);
}

TEST_F(FormatTest, SettingsAreReadByNumber) {
    Value v("kept");
    EXPECT_TRUE(vs::set_dan_set(2, v));
    EXPECT_EQ(v.str(), "RAC");
    EXPECT_TRUE(vs::set_dan_set(10, v));
    EXPECT_EQ(v.str(), "   ");
    EXPECT_TRUE(vs::set_dan_set(31, v));
    EXPECT_EQ(platform::rtrim(v.str()), "FAKRACFKZRKZ");
    for (int n : {0, 29, 36}) {
        // Reset for each number, so a refused one is seen to leave the caller's value alone.
        v = Value("kept");
        EXPECT_FALSE(vs::set_dan_set(n, v)) << n;
        EXPECT_EQ(v.str(), "kept") << n;
    }
    // Found by name in order 1; a name not found gives the empty value.
    area("setslo").go_bottom();
    EXPECT_TRUE(vs::set_dan_set(30, v, Value("Van 1")));
    EXPECT_EQ(platform::rtrim(v.str()), "JAN");
    // An unknown name still returns true; only the empty value tells the caller.
    EXPECT_TRUE(vs::set_dan_set(30, v, Value("Nobody")));
    EXPECT_EQ(platform::rtrim(v.str()), "");
}

// Methods 1 and 2 run the register's program with the padding before its extension removed; 3 and
// 0 give winbat.bat whatever program is set.
TEST_F(FormatTest, TheTransferProgramFollowsTheMethod) {
    struct Case {
        int method;
        const char* program;
        const char* expected;
    } cases[] = {{1, "set126  .exe", "set126.exe"},
                 {2, "winset  .exe", "winset.exe"},
                 {3, "winset  .exe", "winbat.bat"},
                 {0, "x.exe", "winbat.bat"}};
    for (const Case& c : cases) {
        change_device({{"sposob_kom", Value(c.method)}, {"program", Value(c.program)}});
        EXPECT_EQ(vs::set_exe(), c.expected) << c.method;
    }
}

// An empty result means refusal. Blanks around a good name are trimmed, while separators, a colon,
// a wildcard or leading dots refuse it.
TEST_F(FormatTest, UserIdentifiersNameFilesOnlyInsideTheFolder) {
    for (const char* bad : {"", "  ", "..", "a/b", "a\\b", "C:x", "..x", "a?"})
        EXPECT_EQ(vs::exchange_base_name(bad), "") << bad;
    EXPECT_EQ(vs::exchange_base_name(" JAN "), "JAN");
}

TEST_F(FormatTest, DeletingADeviceKeepsItsFolder) {
    ASSERT_TRUE(vs::set_del_set());
    area("setslo").go_to(device);
    EXPECT_TRUE(area("setslo").table().deleted());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
