// Tables on their own: the bytes we write, what outside readers make of them, what we make of
// files other programs wrote, numbers in fields, memo files, pack and zap.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/core/dates.h"
#include "platform/core/strict_fields.h"
#include "platform/core/strings.h"
#include "platform/db/errors.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/expr/error.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db {
namespace {

using testing::slurp;
using testing::TempFolder;

std::vector<FieldDef> goods_fields() {
    return {{"KOD", 'C', 13, 0}, {"NAZWA", 'C', 40, 0}, {"CENA", 'N', 13, 2},
            {"MAG", 'N', 3, 0},  {"ILOSC", 'N', 14, 5}, {"DATA", 'D', 8, 0},
            {"AKT", 'L', 1, 0},  {"OPIS", 'M', 10, 0}};
}

Date ymd(int y, int m, int d) {
    return make_date(y, m, d);
}

// While it lives, shared tables are read through a view of the file (on) or by read calls
// (off, as on a network file system); views are used again after it.
struct FileViews {
    explicit FileViews(bool on) { set_file_views(on); }
    ~FileViews() { set_file_views(true); }
    FileViews(const FileViews&) = delete;
    FileViews& operator=(const FileViews&) = delete;
};

// Table p filled in exclusive use with records 1..n, each with its number in its first field.
void append_numbered(const std::string& p, uint32_t n) {
    auto t = Table::open(p, {.exclusive = true});
    for (uint32_t r = 1; r <= n; ++r) {
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(static_cast<int>(r)));
    }
}

// Writes three records: the second deleted, the third without a memo.
void fill_three(Table& t) {
    ASSERT_TRUE(t.append_blank());
    t.put(0, Value("A1"));
    t.put(1, Value("Ma\xa5ka"));  // CP852 letter
    t.put(2, Value(12.5));
    t.put(3, Value(1));
    t.put(4, Value(3.14159));
    t.put(5, Value(ymd(2024, 2, 29)));
    t.put(6, Value(true));
    t.put(7, Value::memo("pierwszy opis\r\ndruga linia"));
    ASSERT_TRUE(t.append_blank());
    t.put(0, Value("B2"));
    t.put(2, Value(-0.5));
    t.put(7, Value::memo(std::string(1500, 'x')));
    t.set_deleted(true);
    ASSERT_TRUE(t.append_blank());
    t.put(0, Value("C3"));
    t.flush();
}

TEST(Table, WritesTheDbaseThreeLayout) {
    TempFolder dir;
    std::string p = dir.file("goods.dbf");
    Table::create(p, goods_fields());
    {
        auto t = Table::open(p, {.exclusive = true});
        fill_three(*t);
    }
    std::string b = slurp(p);
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(static_cast<uint8_t>(b[0]), 0x83);  // dBase III with memo
    EXPECT_EQ(static_cast<uint8_t>(b[4]), 3);     // record count
    uint16_t hl = static_cast<uint8_t>(b[8]) | (static_cast<uint8_t>(b[9]) << 8);
    uint16_t rl = static_cast<uint8_t>(b[10]) | (static_cast<uint8_t>(b[11]) << 8);
    EXPECT_EQ(hl, 32 + 8 * 32 + 2);
    EXPECT_EQ(rl, 1 + 13 + 40 + 13 + 3 + 14 + 8 + 1 + 10);
    EXPECT_EQ(static_cast<uint8_t>(b[29]), kCodePage852);
    EXPECT_EQ(b[32 + 8 * 32], '\r');
    EXPECT_EQ(b.size(), hl + 3u * rl + 1u);
    EXPECT_EQ(b.back(), kEndOfFile);
    std::string r1 = b.substr(hl, rl);
    EXPECT_EQ(r1.substr(0, 14), " A1           ");
    EXPECT_EQ(r1.substr(54, 13), "        12.50");
    EXPECT_EQ(r1.substr(67 + 3 + 14, 8), "20240229");
    EXPECT_EQ(r1[67 + 3 + 14 + 8], 'T');
    EXPECT_EQ(b[hl + rl], '*');
    // The first memo lives in block 1 of the .dbt, ended by two 0x1A.
    EXPECT_EQ(r1.substr(rl - 10), "         1");
    std::string m = slurp(dir.file("goods.dbt"));
    EXPECT_EQ(m.substr(512, 13), "pierwszy opis");
    EXPECT_EQ(m.substr(512 + 26, 2), "\x1A\x1A");
}

TEST(Table, ReadsBackWhatItWrote) {
    TempFolder dir;
    std::string p = dir.file("goods.dbf");
    Table::create(p, goods_fields());
    {
        auto t = Table::open(p);
        fill_three(*t);
    }
    auto t = Table::open(p, {.read_only = true});
    EXPECT_EQ(t->record_count(), 3u);
    t->go_to(1);
    EXPECT_EQ(t->get(0).str(), "A1           ");
    EXPECT_EQ(t->get(1).str().substr(0, 5), "Ma\xa5ka");
    EXPECT_DOUBLE_EQ(t->get(2).num(), 12.5);
    EXPECT_EQ(t->get(2).width(), 13);
    EXPECT_EQ(t->get(2).decimals(), 2);
    EXPECT_DOUBLE_EQ(t->get(4).num(), 3.14159);
    EXPECT_EQ(t->get(5).date(), ymd(2024, 2, 29));
    EXPECT_TRUE(t->get(6).log());
    EXPECT_EQ(t->get(7).type(), Type::Memo);
    EXPECT_EQ(t->get(7).str(), "pierwszy opis\r\ndruga linia");
    t->go_to(2);
    EXPECT_TRUE(t->deleted());
    EXPECT_DOUBLE_EQ(t->get(2).num(), -0.5);
    EXPECT_EQ(t->get(7).str(), std::string(1500, 'x'));
    t->go_to(3);
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(t->get(7).str(), "");
    EXPECT_TRUE(t->get(5).date().empty());
    EXPECT_FALSE(t->get(6).log());
    t->go_to(4);
    EXPECT_TRUE(t->phantom());
    EXPECT_EQ(t->recno(), 4u);
    EXPECT_EQ(t->get(0).str(), std::string(13, ' '));
}

// Numbers as the field stores them: right-aligned, rounded half away from zero on the decimal
// value; a number too wide is refused and the field keeps its value.
TEST(Table, NumbersInFields) {
    struct Case {
        double v;
        int width, dec;
        const char* text;  // nullptr: does not fit
    } cases[] = {
        {2.675, 8, 2, "    2.68"},
        {-2.675, 8, 2, "   -2.68"},
        {0.005, 6, 2, "  0.01"},
        {-0.004, 6, 2, "  0.00"},
        {12345, 5, 0, "12345"},
        {123456, 5, 0, nullptr},
        {99.995, 6, 2, "100.00"},
        {99.995, 5, 2, nullptr},
        {1e15, 16, 0, "1000000000000000"},
        {0.5, 1, 0, "1"},
        {-1, 2, 0, "-1"},
        {-10, 2, 0, nullptr},
        {1234.5678, 13, 5, "   1234.56780"},
        {1.005, 6, 2, "  1.01"},
        {-7.25, 6, 1, "  -7.3"},
        {0.125, 5, 2, " 0.13"},
        {123.456, 10, 1, "     123.5"},
        {4e9 + 0.5, 12, 0, "  4000000001"},
        // Quantities of millions with five decimals just under a half of the last decimal, by
        // less than their fifteen significant digits tell: rounded on those digits.
        {4503599.999994996, 14, 5, " 4503600.00000"},
        {-9876543.210004996, 15, 5, " -9876543.21001"},
        {1000000, 13, 5, "1000000.00000"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        std::string p = dir.file("n.dbf");
        Table::create(p, {{"N", 'N', c.width, c.dec}});
        auto t = Table::open(p, {.exclusive = true});
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(7.0));
        if (c.text) {
            t->put(0, Value(c.v));
            EXPECT_EQ(std::string(t->raw(0)), c.text) << c.v;
        } else {
            try {
                t->put(0, Value(c.v));
                ADD_FAILURE() << c.v << " should not fit " << c.width << "." << c.dec;
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.gen_code(), expr::EG_DATAWIDTH);
            }
            EXPECT_DOUBLE_EQ(t->get(0).num(), 7.0);
        }
    }
}

// What a numeric field holds is read as the correctly rounded value of its text, whatever wrote
// it: the plain decimals most files hold and everything else (more digits than a double keeps,
// exponents, a sign before, text after the number, nothing) give the value the text's longest
// number has, bit for bit.
TEST(Table, NumbersReadFromFieldsAsTheirTextSays) {
    auto expected = [](std::string_view text) {
        size_t b = 0, e = text.size();
        while (b < e && text[b] == ' ') ++b;
        while (e > b && text[e - 1] == ' ') --e;
        std::string_view s = text.substr(b, e - b);
        if (!s.empty() && s[0] == '+') s.remove_prefix(1);
        double v = 0;
        if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc()) return 0.0;
        return v;
    };
    std::vector<std::string> texts = {
        "0.1", "0.3", "2.675", "-2.675", "-0.00", "-0", "0", "12345678.12345", "999999999999999",
        "-99999999999999.9", "9007199254740993", "1234567890123456", "0.000000000000001",
        "0.0000000000000001", "1.", ".5", "-.5", "+3.25", "1e3", "12 34", "-", "**********",
        "4.35", "1.1", "100.10", "00012.50", "-00.125", "5.0000000000000", "3.000000000000001"};
    std::mt19937_64 rng(37);
    for (int i = 0; i < 4000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 15);
        const int decimals = static_cast<int>(rng() % (digits + 1));
        std::string t = rng() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == digits - decimals && decimals > 0) t += d == 0 ? "0." : ".";
            t += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(t);
    }
    TempFolder dir;
    std::string p = dir.file("n.dbf");
    // Fields of several widths: each text that fits stands at a field's end, and at its start.
    const std::vector<size_t> widths = {20, 16, 15, 12, 9, 8, 6, 1};
    std::vector<FieldDef> defs;
    for (size_t i = 0; i < widths.size(); ++i)
        defs.push_back({"N" + std::to_string(i), 'N', static_cast<int>(widths[i]), 0});
    Table::create(p, defs);
    auto t = Table::open(p, {.exclusive = true});
    ASSERT_TRUE(t->append_blank());
    for (const std::string& text : texts) {
        ASSERT_LE(text.size(), 20u);
        for (bool at_end : {true, false}) {
            std::string image = " ";
            for (size_t w : widths) {
                const size_t room = w >= text.size() ? w - text.size() : w;
                const std::string put = w >= text.size() ? text : std::string();
                if (at_end) {
                    image.append(room, ' ');
                    image += put;
                } else {
                    image += put;
                    image.append(room, ' ');
                }
            }
            t->put_image(image);
            const double want = expected(text);
            for (size_t i = 0; i < widths.size(); ++i) {
                if (widths[i] < text.size()) continue;
                const double got = t->get(static_cast<int>(i)).num();
                EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
                    << "\"" << text << "\" in " << widths[i] << (at_end ? " at the end" : " first")
                    << ": " << got << " against " << want;
            }
        }
    }
}

// Stored forms other programs and damaged files leave in a field of twelve: NUL bytes count as
// blanks around the number, what follows a number's text is not read, and a field with no
// number in it is 0.
TEST(Table, OddNumberFormsReadAsTheNumberTheyBeginWith) {
    using namespace std::string_literals;
    const struct {
        std::string raw;
        double want;
    } cases[] = {
        {std::string(7, '\0') + "12.50", 12.5}, {"   -1.25\0\0\0\0"s, -1.25},
        {std::string(12, '\0'), 0},        {"************", 0},
        {"  -.5       ", -0.5},            {"          +1", 1},
        {"     1.5\0 2 "s, 1.5},             {"   12.345678", 12.345678},
        {"  1 000.00  ", 1},               {"     1.5.5  ", 1.5},
        {"         --5", 0},               {"          5-", 5},
        {"        -  5", 0},               {"           .", 0},
        {"         12.", 12},              {"            ", 0},
        {"999999999999", 999999999999.0}, {"-99999999999", -99999999999.0},
        {"0.0000000001", 1e-10},           {"-.0000000001", -1e-10},
    };
    TempFolder dir;
    const std::string p = dir.file("odd.dbf");
    Table::create(p, {{"N", 'N', 12, 2}});
    auto t = Table::open(p, {.exclusive = true});
    ASSERT_TRUE(t->append_blank());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        ASSERT_EQ(c.raw.size(), 12u);
        t->put_image(" " + c.raw);
        EXPECT_EQ(t->get(0).num(), c.want);
        EXPECT_EQ(decode_number(c.raw), c.want);
    }
    // A negative zero keeps its sign, as the plain form's reading gives it.
    EXPECT_TRUE(std::signbit(decode_number("       -0.00")));
    EXPECT_FALSE(std::signbit(decode_number("        0.00")));
}

// A number away from a rounding half is written as printf writes it with the field's width and
// decimals, whatever its count of digits before and after the point.
TEST(Table, NumbersWrittenToFieldsAsPrintfWritesThem) {
    TempFolder dir;
    std::mt19937_64 rng(41);
    for (int dec = 0; dec <= 6; ++dec) {
        std::string p = dir.file("w" + std::to_string(dec) + ".dbf");
        Table::create(p, {{"N", 'N', 16, dec}});
        auto t = Table::open(p, {.exclusive = true});
        ASSERT_TRUE(t->append_blank());
        for (int i = 0; i < 500; ++i) {
            const int digits = 1 + static_cast<int>(rng() % 8);
            double x = static_cast<double>(rng() % static_cast<uint64_t>(std::pow(10, digits)));
            x += 1 + static_cast<double>(rng() % 1000) / 1000.0 + 0.0001;  // no zero to sign
            if (rng() % 3 == 0) x = -x;
            const double scaled = std::fabs(x) * std::pow(10, dec);
            if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-3) continue;
            std::string want = platform::printf_number(x, 'f', dec);  // "%16.*f"
            if (want.size() > 16) continue;
            want.insert(0, 16 - want.size(), ' ');
            t->put(0, Value(x));
            EXPECT_EQ(std::string(t->raw(0)), want) << x << " with " << dec << " decimals";
        }
    }
}

// A field of the given type and size, named F.
Field field(char type, int length, int decimals) {
    Field f;
    f.name = "F";
    f.type = type;
    f.length = length;
    f.decimals = decimals;
    return f;
}

// The bytes `write` puts into a field like `to`, or the refusal's code.
template <class Write>
std::string written(const Write& write, const Field& to) {
    std::string out(static_cast<size_t>(to.length), '#');
    try {
        write(out.data());
    } catch (const RuntimeError& e) {
        return "error " + std::to_string(e.gen_code());
    }
    return out;
}

// A text longer than its field, trailing blanks aside, is a failure naming the table, the field
// and the value in a test run, on every way into a record (a put, a new record's image, the
// encoders and a copy), and the field keeps what it held; the program a user runs cuts it.
TEST(Table, TextsCutOnTheirWayIntoAFieldFailInATestRun) {
    TempFolder dir;
    const std::string p = dir.file("kontrah.dbf");
    Table::create(p, {{"NR_OBCEGO", 'C', 5, 0}, {"ILOSC", 'N', 5, 0}});
    auto t = Table::open(p, {.exclusive = true});
    ASSERT_TRUE(t->append_blank());
    t->put(0, Value("OLD"));
    const Field f = field('C', 5, 0);
    const Field wide = field('C', 8, 0);
    struct Case {
        std::string text;
        bool cut;
    };
    const Case cases[] = {{"ABCDEF", true},   {" ABCDE", true},   {"ABCDE   ", false},
                          {"ABCDE", false},   {"AB", false},      {"", false},
                          {"ABCDEF  ", true}, {"        ", false}};
    for (const bool strict : {true, false}) {
        const StrictFieldsSet on(strict);
        for (const Case& c : cases) {
            SCOPED_TRACE("\"" + c.text + "\" strict " + std::to_string(strict));
            const std::string padded = (c.text + std::string(8, ' ')).substr(0, 8);
            const std::string stored = padded.substr(0, 5);
            // Each way of writing gives the field's bytes as it wrote them.
            std::string out(5, '#');
            const std::vector<std::function<std::string()>> writes = {
                [&] {
                    t->put(0, Value(c.text));
                    return std::string(t->raw(0));
                },
                [&] {
                    NewRecord r(*t);
                    r.put("NR_OBCEGO", Value(c.text));
                    return std::string(r.raw(0));
                },
                [&] {
                    encode_field(f, Value(c.text), out.data());
                    return out;
                },
                [&] {
                    encode_text_field(f, c.text, out.data());
                    return out;
                },
                [&] {
                    copy_field(wide, padded, f, out.data());
                    return out;
                }};
            for (size_t w = 0; w < writes.size(); ++w) {
                t->put(0, Value("OLD"));
                if (strict && c.cut) {
                    try {
                        writes[w]();
                        ADD_FAILURE() << "no failure for write " << w;
                    } catch (const RuntimeError& e) {
                        const std::string what = e.what();
                        EXPECT_NE(what.find("value cut:"), std::string::npos) << what;
                        if (w < 2) {
                            EXPECT_NE(what.find("kontrah.dbf"), std::string::npos) << what;
                        }
                        EXPECT_NE(what.find(w < 2 ? "NR_OBCEGO" : "field F"), std::string::npos)
                            << what;
                        // The copy is given the other field's bytes, blanks and all.
                        EXPECT_NE(what.find("'" + (w == 4 ? padded : c.text) + "'"),
                                  std::string::npos)
                            << what;
                    }
                    EXPECT_NE(take_field_cuts(), "") << "write " << w;
                    EXPECT_EQ(t->get(0).str(), "OLD  ") << "write " << w;
                } else {
                    EXPECT_EQ(writes[w](), stored) << "write " << w;
                    EXPECT_EQ(take_field_cuts(), "") << "write " << w;
                }
            }
        }
    }
}

// A field copied from one record into another gets the bytes the value read from the first
// and written into the second gives, or the same refusal: numbers as this program writes them
// and as other writers spell them (leading zeros, a plus, a minus zero, fewer decimals, blanks
// after), wider and narrower fields, other decimals, texts, logical values and mixed types.
TEST(Table, FieldsCopiedAsTheirValueWouldBeWritten) {
    const StrictFieldsSet cut(false);  // texts cut as the program a user runs cuts them
    const auto check = [&](const Field& from, const std::string& raw, const Field& to) {
        ASSERT_EQ(raw.size(), static_cast<size_t>(from.length)) << raw;
        const std::string want =
            written([&](char* out) { encode_field(to, decode_field(from, raw), out); }, to);
        const std::string got = written([&](char* out) { copy_field(from, raw, to, out); }, to);
        EXPECT_EQ(got, want) << "\"" << raw << "\" " << from.type << from.length << "."
                             << from.decimals << " into " << to.type << to.length << "."
                             << to.decimals;
    };
    const auto right = [](std::string t, int width) {
        return std::string(static_cast<size_t>(width) - t.size(), ' ') + t;
    };
    const std::vector<std::string> numbers = {
        "12.50",  "-12.50", "0.00",   "-0.00", "0.05",   "-0.05",   "00.05",  "012.50",
        "+12.50", "12.5",   "12.500", "12",    "-0",     "0",       ".50",    "12.50 ",
        "1e3",    "",       "-",      "**.**", "999999999.99",      "9999999999.99",
        "-999999999.99",    "99999999999.9",   "123456789012",      "1234567890123",
        "5.00000", "-7.12345", "4503600.00000", "12 .50", "1-2.50", "0.000000001",
        "-1234567.891234567"};
    const std::pair<Field, Field> numeric[] = {
        {field('N', 13, 2), field('N', 13, 2)}, {field('N', 13, 2), field('N', 8, 2)},
        {field('N', 10, 2), field('N', 16, 2)}, {field('N', 14, 5), field('N', 14, 5)},
        {field('N', 14, 5), field('N', 13, 2)}, {field('N', 13, 2), field('N', 14, 5)},
        {field('N', 12, 0), field('N', 12, 0)}, {field('N', 12, 0), field('N', 5, 0)},
        {field('F', 20, 9), field('N', 20, 9)}, {field('N', 20, 10), field('N', 20, 10)},
        {field('N', 13, 2), field('C', 13, 0)}, {field('N', 13, 2), field('L', 1, 0)},
        {field('N', 13, 2), field('D', 8, 0)}};
    for (const auto& [from, to] : numeric)
        for (const std::string& n : numbers)
            if (n.size() <= static_cast<size_t>(from.length)) {
                check(from, right(n, from.length), to);
            }
    // Numbers of every count of digits and decimals, as written and with a digit changed into
    // what no writer puts there.
    std::mt19937_64 rng(43);
    for (int i = 0; i < 3000; ++i) {
        const int dec = static_cast<int>(rng() % 6);
        const Field from = field('N', 16, dec);
        const Field to = field('N', 8 + static_cast<int>(rng() % 9), dec);
        std::string t = std::to_string(rng() % 10000000000000ull);
        t = t.substr(0, 1 + rng() % t.size());
        if (dec > 0) {
            if (t.size() <= static_cast<size_t>(dec))
                t.insert(0, static_cast<size_t>(dec) + 1 - t.size(), '0');
            t.insert(t.size() - static_cast<size_t>(dec), 1, '.');
        }
        if (rng() % 3 == 0) t.insert(0, 1, '-');
        if (rng() % 7 == 0) t[rng() % t.size()] = "0 -.+"[rng() % 5];
        if (t.size() <= 16) {
            check(from, right(t, 16), to);
        }
    }
    const std::pair<Field, Field> others[] = {
        {field('C', 13, 0), field('C', 13, 0)}, {field('C', 13, 0), field('C', 5, 0)},
        {field('C', 3, 0), field('C', 10, 0)},  {field('C', 5, 0), field('N', 5, 0)},
        {field('L', 1, 0), field('L', 1, 0)},   {field('L', 1, 0), field('C', 1, 0)},
        {field('D', 8, 0), field('D', 8, 0)},   {field('C', 8, 0), field('D', 8, 0)}};
    const std::vector<std::string> texts = {"ABC  ", "  12 ", "     ", "T    ", "F    ",
                                            "t    ", "Y    ", "?    ", "20240229",
                                            "20231301", "        ", "2024022 ", "20230229",
                                            "00000000", "00010101", "99991231", "2024 229"};
    for (const auto& [from, to] : others)
        for (std::string t : texts) {
            t.resize(static_cast<size_t>(from.length), ' ');
            check(from, t, to);
        }
}

// The text of a number as this program writes it is found behind its blanks, and anything
// else is refused: other decimals, leading zeros, a minus zero, blanks inside or after, a sign
// alone, too many digits.
TEST(Table, NumberTextAsThisProgramWritesIt) {
    struct Case {
        std::string raw;
        int dec;
        size_t max_int, max_digits;
        std::string want;  // empty: refused
    };
    const Case cases[] = {
        {"        10.00", 2, 12, 12, "10.00"},     {"  1", 0, 12, 12, "1"},
        {"   1500.00000", 5, 12, 12, "1500.00000"}, {"0.05", 2, 12, 12, "0.05"},
        {"  -0.05", 2, 12, 12, "-0.05"},           {"-12", 0, 12, 12, "-12"},
        {"0", 0, 12, 12, "0"},                     {"        0.00", 2, 12, 12, "0.00"},
        {"1234567890123.45", 2, 14, 15, "1234567890123.45"},
        {"1234567890123.45", 2, 12, 15, ""},       {"123456789012.345", 3, 14, 14, ""},
        {"  -0.00", 2, 12, 12, ""},                {"  -0", 0, 12, 12, ""},
        {" 012.50", 2, 12, 12, ""},                {"  00", 0, 12, 12, ""},
        {"  12.5", 2, 12, 12, ""},                 {"  12.500", 2, 12, 12, ""},
        {"  12", 2, 12, 12, ""},                   {"  .50", 2, 12, 12, ""},
        {"  12.", 0, 12, 12, ""},                  {" 12 ", 0, 12, 12, ""},
        {"1 2", 0, 12, 12, ""},                    {" +12", 0, 12, 12, ""},
        {" --12", 0, 12, 12, ""},                  {" - 12", 0, 12, 12, ""},
        {"x 12", 0, 12, 12, ""},                   {"  -", 0, 12, 12, ""},
        {"        ", 0, 12, 12, ""},               {"", 0, 12, 12, ""},
        {"  12,50", 2, 12, 12, ""},                {"12.50", -1, 12, 12, ""},
        {std::string("\0 12", 4), 0, 12, 12, ""}};
    for (const Case& c : cases) {
        const std::string_view got = plain_number_text(c.raw, c.dec, c.max_int, c.max_digits);
        EXPECT_EQ(std::string(got), c.want) << "\"" << c.raw << "\" with " << c.dec << " decimals";
        if (!got.empty()) {
            EXPECT_EQ(got.data() + got.size(), c.raw.data() + c.raw.size()) << c.raw;
        }
    }
}

// A number or a text encoded without its value is what encode_field writes of the value, or
// the same refusal, into fields of every type.
TEST(Table, NumbersAndTextsEncodedAsTheirValues) {
    const StrictFieldsSet cut(false);  // texts cut as the program a user runs cuts them
    const Field fields[] = {field('N', 13, 2), field('N', 3, 0),  field('F', 20, 9),
                            field('N', 5, 2),  field('C', 10, 0), field('C', 3, 0),
                            field('D', 8, 0),  field('L', 1, 0),  field('I', 4, 0),
                            field('B', 8, 2),  field('Y', 8, 4),  field('M', 10, 0)};
    for (const Field& f : fields) {
        for (const double x : {0.0, -0.0, 7.0, 12.345, -12.345, 1500.0, 123456.5, 0.125, 1e300}) {
            EXPECT_EQ(written([&](char* out) { encode_number_field(f, x, out); }, f),
                      written([&](char* out) { encode_field(f, Value(x), out); }, f))
                << x << " into " << f.type << f.length << "." << f.decimals;
        }
        for (const std::string_view t : {"", "A", "abc", "abcdefghijklmnop", "  1"}) {
            EXPECT_EQ(written([&](char* out) { encode_text_field(f, t, out); }, f),
                      written([&](char* out) { encode_field(f, Value(std::string(t)), out); }, f))
                << "\"" << t << "\" into " << f.type << f.length;
        }
    }
}

// Nothing, of either sign, is written as a zero with the field's decimals behind blanks, into
// fields of every width (one too narrow for it refuses it, as any number too wide).
TEST(Table, NothingIsWrittenAsAZeroWithItsDecimals) {
    for (const char type : {'N', 'F'})
        for (int width = 1; width <= 40; ++width)
            for (int dec = 0; dec <= 9 && dec < width; ++dec) {
                const Field f = field(type, width, dec);
                const int n = dec > 0 ? dec + 2 : 1;
                std::string want;
                if (n > width) {
                    want.append("error ").append(std::to_string(platform::expr::EG_DATAWIDTH));
                } else {
                    want.append(static_cast<size_t>(width - n), ' ').append("0");
                    if (dec > 0) want.append(".").append(static_cast<size_t>(dec), '0');
                }
                for (const double x : {0.0, -0.0}) {
                    EXPECT_EQ(written([&](char* out) { encode_number_field(f, x, out); }, f), want)
                        << x << " into " << type << width << "." << dec;
                }
            }
}

// Under a file lock only this table holds, every record read or written is kept, however many
// come (the room for them grows as they do), or read through the view of the file: looked at
// again in any order, each is what was read or last written, and no read call is made.
TEST(Table, RecordsKeptUnderASoleFileLockStayRightAsTheyGrowInNumber) {
    for (const bool views : {false, true}) {
        SCOPED_TRACE(views ? "through the view" : "read calls");
        const FileViews use(views);
        TempFolder dir;
        std::string p = dir.file("k.dbf");
        Table::create(p, {{"N", 'N', 8, 0}, {"T", 'C', 20, 0}});
        constexpr uint32_t kRecords = 3000;
        ASSERT_NO_FATAL_FAILURE(append_numbered(p, kRecords));
        auto t = Table::open(p);
        ASSERT_TRUE(t->lock_file());
        std::vector<uint32_t> order(kRecords);
        for (uint32_t i = 0; i < kRecords; ++i) order[i] = i + 1;
        std::mt19937 rng(7);
        std::shuffle(order.begin(), order.end(), rng);
        auto value_at = [&](uint32_t r) {
            t->go_to(r);
            return static_cast<uint32_t>(t->get(0).num());
        };
        for (uint32_t r : order) ASSERT_EQ(value_at(r), r);
        for (uint32_t i = 0; i < kRecords; i += 3) {
            t->go_to(order[i]);
            t->put(0, Value(static_cast<int>(order[i] + 10000)));
        }
        t->go_to(1);
        const uint64_t reads = table_file_reads();
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<uint32_t> changed;
        for (uint32_t r : order) {
            const uint32_t v = value_at(r);
            ASSERT_TRUE(v == r || v == r + 10000) << r;
            if (v != r) changed.push_back(r);
        }
        EXPECT_EQ(changed.size(), size_t{kRecords / 3});
        EXPECT_EQ(table_file_reads(), reads);
        t->unlock_all();
        for (uint32_t r : changed) ASSERT_EQ(value_at(r), r + 10000) << r;  // read from the file
    }
}

// A change mark taken under the file lock: the records this table writes under the same lock,
// one at a time or held and written together, are told as its ranges; a record another
// station writes while the lock is away makes every mark taken before unanswerable, however
// long this table holds the lock again.
TEST(Table, ChangeMarksTellOwnWritesUnderTheLockAndSeeAnotherStationBetweenLocks) {
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    using Records = std::set<uint32_t>;
    // The records the ranges told cover.
    const auto covered = [](const Ranges& ranges) {
        Records r;
        for (const auto& [from, to] : ranges)
            for (uint32_t n = from; n <= to; ++n) r.insert(n);
        return r;
    };
    TempFolder dir;
    const std::string p = dir.file("w.dbf");
    Table::create(p, {{"N", 'N', 8, 0}});
    ASSERT_NO_FATAL_FAILURE(append_numbered(p, 10));
    auto t = Table::open(p);
    const auto write = [&](uint32_t r, int v) {
        t->go_to(r);
        t->put(0, Value(v));
        t->flush_record();
    };
    Ranges out;
    ASSERT_TRUE(t->lock_file());
    const Table::ChangeMark first = t->change_mark();
    write(3, 33);
    write(7, 77);
    ASSERT_TRUE(t->changed_since(first, out));
    EXPECT_EQ(covered(out), (Records{3, 7}));
    const Table::ChangeMark held = t->change_mark();
    {
        Table::WriteBatch batch(*t, true);
        write(9, 99);
        write(5, 55);
        write(6, 66);
    }
    ASSERT_TRUE(t->changed_since(held, out));
    EXPECT_EQ(covered(out), (Records{5, 6, 9}));
    ASSERT_TRUE(t->changed_since(first, out));
    t->unlock_all();
    {
        // Another station's write while this table holds no lock: the file grows by a byte
        // (written by another process, it goes past every table object of this one).
        const int fd = ::open(p.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        ASSERT_EQ(::pwrite(fd, "\x1a", 1, end), 1);
        ::close(fd);
    }
    ASSERT_TRUE(t->lock_file());
    for (const Table::ChangeMark& m : {first, held}) {
        EXPECT_FALSE(t->changed_since(m, out));
        EXPECT_FALSE(t->changed_since(m, out));  // asked again under the same lock
    }
    const Table::ChangeMark again = t->change_mark();
    write(2, 22);
    ASSERT_TRUE(t->changed_since(again, out));
    EXPECT_EQ(covered(out), (Records{2}));
    t->unlock_all();
    ASSERT_TRUE(t->changed_since(again, out));  // nobody wrote since the lock went
    EXPECT_EQ(covered(out), (Records{2}));
}

// Shared use under the file lock, read through the view of the file: records appended past the
// room the view was mapped with read as written, looked at or stood on, without a read call; a
// record looked at stays as it was looked at when the file is cut short under the view (by a
// program that ignores the locks, count and all), and the records the file lost are past its
// end: neither looked at nor read.
TEST(Table, RecordsReadThroughTheViewFollowTheFileGrowingAndCutShort) {
    const FileViews use(true);
    TempFolder dir;
    const std::string p = dir.file("v.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 200, 0}});  // 209 bytes a record
    constexpr uint32_t kFirst = 10, kAll = 12000;  // 2.5 MB: past the room of a 2 KB file's view
    ASSERT_NO_FATAL_FAILURE(append_numbered(p, kFirst));
    auto t = Table::open(p);
    ASSERT_TRUE(t->lock_file());
    const auto value_at = [&](uint32_t r) {
        t->go_to(r);
        return static_cast<uint32_t>(t->get(0).num());
    };
    for (uint32_t r = 1; r <= kFirst; ++r) ASSERT_EQ(value_at(r), r);
    for (uint32_t r = kFirst + 1; r <= kAll; ++r) {
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(static_cast<int>(r)));
        t->put(1, Value(std::string(r % 200, static_cast<char>('a' + r % 26))));
    }
    t->go_to(1);
    const uint64_t reads = table_file_reads();
    const uint32_t looked[] = {1, kFirst, kFirst + 1, 5000, kAll - 1, kAll};
    for (const uint32_t r : looked) {
        SCOPED_TRACE(r);
        const std::string seen(t->stored_view(r));
        ASSERT_EQ(seen.size(), t->header().record_length);
        EXPECT_EQ(value_at(r), r);
        EXPECT_EQ(seen, std::string(t->image()));
    }
    EXPECT_EQ(table_file_reads(), reads);

    const uint32_t kept = 100;
    t->go_to(1);
    const std::string_view seen = t->stored_view(5000);
    const std::string before(seen);
    {
        const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const char count[4] = {static_cast<char>(kept), 0, 0, 0};
        EXPECT_EQ(::pwrite(fd, count, 4, 4), 4);
        const off_t end = t->header().header_length + off_t{kept} * t->header().record_length;
        EXPECT_EQ(::ftruncate(fd, end + 1), 0);
        ::close(fd);
    }
    EXPECT_EQ(std::string(seen), before);
    EXPECT_TRUE(t->stored_view(5000).empty());
    EXPECT_TRUE(t->stored_view(kAll).empty());
    t->go_to(5000);
    (void)t->image();
    EXPECT_TRUE(t->phantom());
    EXPECT_EQ(t->record_count(), kept);
    EXPECT_EQ(value_at(kept), kept);
    t->unlock_all();
}

// Exclusive use reads records through the view of the file, as shared use does: no read call
// for a walk or for jumps, and what the table wrote (written or still waiting as appends) read
// back; without views, through read calls.
TEST(Table, ExclusiveReadsGoThroughTheViewOfTheFile) {
    TempFolder dir;
    const std::string p = dir.file("x.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 200, 0}});
    ASSERT_NO_FATAL_FAILURE(append_numbered(p, 5000));
    for (bool views : {true, false}) {
        SCOPED_TRACE(views ? "views" : "read calls");
        const FileViews use(views);
        auto t = Table::open(p, {.exclusive = true});
        t->go_to(17);
        t->put(0, Value(-17));
        t->flush_record();
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(static_cast<int>(t->record_count())));  // the second pass appends again
        t->flush_record();
        const uint64_t reads = table_file_reads();
        double sum = 0, want = 0;
        for (uint32_t r = 1; r <= t->record_count(); ++r) {
            t->go_to(r);
            sum += t->get(0).num();
            want += r == 17 ? -17.0 : r;
        }
        for (uint32_t r : {4000u, 3u, 4999u, 17u}) {
            t->go_to(r);
            EXPECT_EQ(t->get(0).num(), r == 17 ? -17.0 : r) << r;
        }
        EXPECT_EQ(sum, want);
        if (views) {
            EXPECT_EQ(table_file_reads(), reads);
        } else
            EXPECT_GT(table_file_reads(), reads);
        t->go_to(17);
        t->put(0, Value(17));
    }
}

// A look over a field of every record finds what is stored, the records only this table holds
// (a change not written, appends waiting in exclusive use) as it holds them, in a few reads of
// the file, without moving to the records.
TEST(Table, StoredFieldsAreFoundInFewReads) {
    TempFolder dir;
    const std::string p = dir.file("f.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"Z", 'N', 13, 5}, {"C", 'C', 200, 0}});
    ASSERT_NO_FATAL_FAILURE(append_numbered(p, 3000));
    {
        auto t = Table::open(p, {.exclusive = true});
        for (uint32_t r : {700u, 2999u}) {
            t->go_to(r);
            t->put(1, Value(1.5, 13, 5));
        }
    }
    const auto nonzero = [](std::string_view raw) { return decode_number(raw) != 0; };
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        auto t = Table::open(p, {.exclusive = exclusive});
        ASSERT_TRUE(t->lock_file());
        t->go_to(1500);
        t->put(1, Value(-0.25, 13, 5));  // a change not written yet
        ASSERT_TRUE(t->append_blank());  // appended, and waiting in exclusive use
        const uint32_t appended = t->recno();
        t->put(1, Value(2.0, 13, 5));
        t->go_to(10);
        const uint64_t reads = table_file_reads(), loaded = records_read();
        std::vector<uint32_t> found;
        for (uint32_t r = t->find_stored(1, nonzero); r; r = t->find_stored(1, nonzero, r + 1))
            found.push_back(r);
        EXPECT_EQ(found, (std::vector<uint32_t>{700, 1500, 2999, appended}));
        EXPECT_LE(table_file_reads() - reads, 16u);  // of 3001 records
        EXPECT_EQ(records_read(), loaded);
        EXPECT_EQ(t->recno(), 10u);
        EXPECT_EQ(t->find_stored(2, [](std::string_view raw) { return raw[0] != ' '; }), 0u);
        t->go_to(1500);
        t->put(1, Value(0.0, 13, 5));
        t->go_to(appended);
        t->set_deleted(true);
        t->put(1, Value(0.0, 13, 5));
        t->unlock_all();
    }
}

TEST(Table, WrongTypesAreRefused) {
    TempFolder dir;
    std::string p = dir.file("t.dbf");
    Table::create(p, goods_fields());
    auto t = Table::open(p);
    ASSERT_TRUE(t->append_blank());
    struct {
        int field;
        Value v;
    } cases[] = {{0, Value(1)}, {2, Value("1")}, {5, Value("20240101")},
                 {6, Value(1)}, {7, Value(1)},   {2, Value()}};
    for (auto& c : cases) {
        try {
            t->put(c.field, c.v);
            ADD_FAILURE() << "field " << c.field;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.gen_code(), expr::EG_DATATYPE);
        }
    }
    EXPECT_FALSE(t->dirty() && t->get(2).num() != 0);
}

// A value put as its encoded bytes, and an image handed over in the caller's string, leave the
// file as put and put_image of the same leave it; a repeated image of a changed record, or an
// image equal to the record, changes nothing more.
TEST(Table, EncodedValuesAndTakenImagesWriteWhatPutsWrite) {
    TempFolder dir;
    const std::string a = dir.file("a.dbf"), b = dir.file("b.dbf");
    for (const std::string& p : {a, b}) {
        Table::create(p, goods_fields());
        auto t = Table::open(p, {.exclusive = true});
        fill_three(*t);
    }
    const auto image_of = [](Table& t, std::string_view kod) {
        std::string image(t.image());
        std::copy(kod.begin(), kod.end(), image.begin() + 1);
        return image;
    };
    {
        auto t = Table::open(a);
        ASSERT_TRUE(t->lock_file());
        t->go_to(1);
        t->put(2, Value(7.25));
        t->put(3, Value(12));
        t->go_to(2);
        t->put_image(image_of(*t, "X"));
        t->put_image(image_of(*t, "Y"));
        t->go_to(3);
        t->put_image(std::string(t->image()));
        EXPECT_FALSE(t->dirty());
    }
    {
        auto t = Table::open(b);
        ASSERT_TRUE(t->lock_file());
        const Field& cena = t->fields()[2];
        const Field& mag = t->fields()[3];
        std::string price(cena.length, ' '), store(mag.length, ' ');
        encode_field(cena, Value(7.25), price.data());
        encode_field(mag, Value(12), store.data());
        t->go_to(1);
        t->put_encoded(2, price);
        t->put_encoded(3, store);
        EXPECT_THROW(t->put_encoded(3, price), RuntimeError);
        EXPECT_THROW(t->put_encoded(7, std::string(10, ' ')), RuntimeError);
        t->go_to(2);
        std::string image = image_of(*t, "X");
        t->take_image(image);
        EXPECT_EQ(image.size() == t->image().size() && image == t->image(), false);
        image = image_of(*t, "Y");
        t->take_image(image);
        EXPECT_EQ(t->image()[1], 'Y');
        t->go_to(3);
        image.assign(t->image());
        t->take_image(image);
        EXPECT_FALSE(t->dirty());
    }
    EXPECT_EQ(slurp(a), slurp(b));
    auto t = Table::open(b);
    t->go_to(2);
    EXPECT_EQ(t->get(0).str().substr(0, 1), "Y");
    EXPECT_TRUE(t->deleted());
    EXPECT_EQ(t->get(2).num(), -0.5);
}

TEST(Table, FieldNamesIgnoreCase) {
    TempFolder dir;
    std::string p = dir.file("t.dbf");
    Table::create(p, goods_fields());
    auto t = Table::open(p);
    EXPECT_EQ(t->field_index("nazwa"), 1);
    EXPECT_EQ(t->field_index("Opis"), 7);
    EXPECT_EQ(t->field_index("brak"), -1);
}

// Names as callers write them: any letter case and trailing blanks find the field; anything else
// (a blank before, a national letter, a longer or shorter name, a zero byte) finds none. A table
// written elsewhere may use all 11 bytes of a name; a wide table needs every name looked up.
TEST(Table, FieldNamesAsCallersWriteThem) {
    TempFolder dir;
    std::string p = dir.file("t.dbf");
    std::vector<FieldDef> fields = {{"ABCDEFGHIJ", 'C', 5, 0}, {"KOD_2", 'C', 5, 0},
                                    {"NAZWA", 'C', 10, 0}};
    for (int i = 0; i < 200; ++i)
        fields.push_back({std::string("F").append(std::to_string(i)), 'N', 5, 0});
    Table::create(p, fields);
    {
        // The first name takes its descriptor's eleventh byte: ABCDEFGHIJX.
        int fd = ::open(p.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "X", 1, 32 + 10), 1);
        ::close(fd);
    }
    auto t = Table::open(p);
    ASSERT_EQ(t->fields()[0].name, "ABCDEFGHIJX");
    const struct {
        std::string name;
        int index;
    } cases[] = {
        {"NAZWA", 2},
        {"nazwa", 2},
        {"NaZwA", 2},
        {"NAZWA   ", 2},
        {" NAZWA", -1},
        {"NAZW", -1},
        {"NAZWAX", -1},
        {std::string("NAZWA\0", 6), -1},
        {"NAZWA\t", -1},
        {"NAZW\xa5", -1},  // a CP852 letter in place of the A
        {"kod_2", 1},
        {"KOD_2 ", 1},
        {"KOD-2", -1},
        {"abcdefghijx", 0},
        {"ABCDEFGHIJX  ", 0},
        {"ABCDEFGHIJ", -1},
        {"ABCDEFGHIJXY", -1},
        {"ABCDEFGHIJXYZABCDEFGH", -1},
        {"", -1},
        {"   ", -1},
        {"brak", -1},
        {"f0", 3},
        {"F199", 202},
        {"F200", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t->field_index(c.name), c.index) << "[" << c.name << "]";
        EXPECT_EQ(t->field_index(c.name), c.index) << "[" << c.name << "] asked again";
    }
    for (int i = 0; i < 200; ++i) {
        std::string name = std::string("f").append(std::to_string(i));
        EXPECT_EQ(t->field_index(name), i + 3) << name;
    }
}

// The fixtures were written by another xBase runtime; python3-dbf reads them independently
// and both readers must agree on every field of every record.
std::string dump_with_python(const std::string& path) {
    const char* script = R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
out = sys.stdout.buffer
out.write(b'%d\n' % len(t))
for r in t:
    vals = []
    for f in t.field_names:
        v = r[f]
        if isinstance(v, str):
            vals.append(v.rstrip().encode('cp852').hex())
        elif v is None:
            vals.append('-')
        elif hasattr(v, 'strftime'):
            vals.append(v.strftime('%Y%m%d'))
        elif isinstance(v, bool):
            vals.append('T' if v else 'F')
        else:
            vals.append('%.5f' % float(v))
    out.write(('%s|' % ('*' if dbf.is_deleted(r) else ' ')).encode() + '|'.join(vals).encode() + b'\n')
t.close()
)PY";
    int rc = 0;
    std::string out = testing::python(script, {path}, &rc);
    EXPECT_EQ(rc, 0) << out;
    return out;
}

std::string hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string r;
    for (unsigned char c : s) {
        r += d[c >> 4];
        r += d[c & 15];
    }
    return r;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string dump_with_us(const std::string& path) {
    auto t = Table::open(path, {.read_only = true});
    std::ostringstream out;
    uint32_t n = t->record_count();
    out << n << "\n";
    for (uint32_t r = 1; r <= n; ++r) {
        t->go_to(r);
        out << (t->deleted() ? '*' : ' ') << "|";
        for (int i = 0; i < t->field_count(); ++i) {
            if (i) out << "|";
            Value v = t->get(i);
            std::string_view raw = t->raw(i);
            bool blank = raw.find_first_not_of(' ') == std::string_view::npos;
            if (!v.is_char() && blank) {
                out << "-";
            } else if (v.is_char()) {
                out << hex(rtrim(v.str()));
            } else if (v.is_date()) {
                if (v.date().empty()) {
                    out << "-";
                } else {
                    int y, m, d;
                    split_date(v.date(), y, m, d);
                    char b[16];
                    std::snprintf(b, sizeof b, "%04d%02d%02d", y, m, d);
                    out << b;
                }
            } else if (v.is_log()) {
                out << (v.log() ? 'T' : 'F');
            } else {
                out << platform::printf_number(v.num(), 'f', 5);
            }
        }
        out << "\n";
    }
    return out.str();
}

class Fixture : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixture, BothReadersAgreeOnEveryRecord) {
    std::string p = std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/" + GetParam() + "/goods.dbf";
    std::string ours = dump_with_us(p);
    std::string theirs = dump_with_python(p);
    EXPECT_EQ(ours.substr(0, ours.find('\n')), std::string(GetParam()) == "dbt500" ? "500" : "300");
    EXPECT_EQ(ours, theirs);
}

INSTANTIATE_TEST_SUITE_P(Xbase, Fixture, ::testing::Values("dbt500", "fpt300"));

TEST(Table, FixtureHeaderFacts) {
    auto t = Table::open(std::string(ZEL_SHARED_DIR) + "/fixtures/xbase/fpt300/goods.dbf",
                         {.read_only = true});
    EXPECT_EQ(t->header().version, kVersionFoxProMemo);
    EXPECT_EQ(t->header().memo_kind(), MemoKind::Fpt);
    EXPECT_EQ(t->header().table_flags & kFlagStructuralIndex, kFlagStructuralIndex);
    EXPECT_EQ(t->field_count(), 8);
    EXPECT_EQ(t->fields()[4].name, "ILOSC");
    EXPECT_EQ(t->fields()[4].decimals, 5);
}

// What we write, python3-dbf reads: values, deleted marks, memos, the count.
TEST(Witness, PythonDbfReadsOurTables) {
    for (MemoKind mk : {MemoKind::Dbt, MemoKind::Fpt}) {
        TempFolder dir;
        std::string p = dir.file("goods.dbf");
        Table::create(p, goods_fields(), {.memo = mk});
        {
            auto t = Table::open(p);
            fill_three(*t);
        }
        EXPECT_EQ(dump_with_python(p), dump_with_us(p));
        std::string d = dump_with_python(p);
        EXPECT_NE(d.find(hex("pierwszy opis\r\ndruga linia")), std::string::npos);
        EXPECT_NE(d.find("*|"), std::string::npos);
    }
}

// What python3-dbf writes, we read.
TEST(Witness, WeReadPythonDbfTables) {
    TempFolder dir;
    std::string p = dir.file("py.dbf");
    const char* script = R"PY(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'kod C(10); cena N(12,2); data D; akt L; opis M', dbf_type='db3', codepage='cp852')
t.open(dbf.READ_WRITE)
t.append(('K1', 10.25, datetime.date(2023, 12, 31), True, 'notatka ' * 100))
t.append(('K2', -3, None, False, ''))
t.append(('\u0141\u00f3d\u017a', 0, datetime.date(1999, 1, 1), None, 'x'))
dbf.delete(t[1])
t.close()
)PY";
    int rc = 0;
    std::string out = testing::python(script, {p}, &rc);
    ASSERT_EQ(rc, 0) << out;
    auto t = Table::open(p, {.read_only = true});
    ASSERT_EQ(t->record_count(), 3u);
    t->go_to(1);
    EXPECT_EQ(rtrim(t->get(0).str()), "K1");
    EXPECT_DOUBLE_EQ(t->get(1).num(), 10.25);
    EXPECT_EQ(t->get(2).date(), ymd(2023, 12, 31));
    EXPECT_TRUE(t->get(3).log());
    std::string memo;
    for (int i = 0; i < 100; ++i) memo += "notatka ";
    EXPECT_EQ(rtrim(t->get(4).str()), rtrim(memo));
    t->go_to(2);
    EXPECT_TRUE(t->deleted());
    EXPECT_DOUBLE_EQ(t->get(1).num(), -3);
    EXPECT_TRUE(t->get(2).date().empty());
    t->go_to(3);
    EXPECT_EQ(rtrim(t->get(0).str()), "\x9d\xa2\x64\xab");  // Łódź in CP852
}

// Visual FoxPro tables (version 0x30) with binary fields, as python3-dbf writes them.
TEST(Witness, WeReadVisualFoxProFields) {
    TempFolder dir;
    std::string p = dir.file("vfp.dbf");
    const char* script = R"PY(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'kod C(10); ile I; cena Y; wsp B; kiedy T; dzien D; opis M', dbf_type='vfp', codepage='cp852')
t.open(dbf.READ_WRITE)
t.append(('A', -42, 12.25, 2.5, datetime.datetime(2024, 3, 1, 12, 30, 0), datetime.date(2024, 3, 1), 'notka'))
t.close()
)PY";
    int rc = 0;
    std::string out = testing::python(script, {p}, &rc);
    ASSERT_EQ(rc, 0) << out;
    auto t = Table::open(p, {.read_only = true});
    EXPECT_EQ(t->header().version, kVersionVisualFoxPro);
    ASSERT_EQ(t->record_count(), 1u);
    t->go_to(1);
    EXPECT_EQ(rtrim(t->get(0).str()), "A");
    EXPECT_DOUBLE_EQ(t->get(1).num(), -42);
    EXPECT_DOUBLE_EQ(t->get(2).num(), 12.25);
    EXPECT_DOUBLE_EQ(t->get(3).num(), 2.5);
    EXPECT_EQ(t->get(4).date(), ymd(2024, 3, 1));
    EXPECT_EQ(t->get(5).date(), ymd(2024, 3, 1));
    EXPECT_EQ(t->get(6).str(), "notka");
}

// DBD::XBase, another outside reader, agrees on what we write.
TEST(Witness, PerlXbaseReadsOurTables) {
    TempFolder dir;
    std::string p = dir.file("goods.dbf");
    Table::create(p, goods_fields());
    {
        auto t = Table::open(p);
        fill_three(*t);
    }
    const char* script = R"PL(
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
print $t->last_record + 1, "\n";
for my $i (0 .. $t->last_record) {
  my @r = $t->get_record($i, 'KOD', 'CENA', 'DATA', 'AKT', 'OPIS');
  my $del = shift @r;
  $r[0] =~ s/\s+$//;
  print join('|', $del ? '*' : ' ', $r[0], $r[1] + 0, $r[2] // '', $r[3] // '', length($r[4] // '')), "\n";
}
)PL";
    int rc = 0;
    std::string out = testing::run({"/usr/bin/perl", "-e", script, p}, &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out,
              "3\n"
              " |A1|12.5|20240229|1|26\n"
              "*|B2|-0.5|||1500\n"
              " |C3|0|||0\n");
}

TEST(Table, FptMemosRoundTripAndReuseTheirBlocks) {
    TempFolder dir;
    std::string p = dir.file("m.dbf");
    Table::create(p, {{"OPIS", 'M', 10, 0}}, {.memo = MemoKind::Fpt, .memo_block_size = 64});
    auto t = Table::open(p);
    ASSERT_TRUE(t->append_blank());
    t->put(0, Value::memo(std::string(100, 'a')));  // 108 bytes: 2 blocks
    t->flush();
    uint32_t first = memo_block(t->fields()[0], t->raw(0));
    EXPECT_EQ(first, 8u);                          // after the 512-byte header
    t->put(0, Value::memo(std::string(50, 'b')));  // fits: same block
    EXPECT_EQ(memo_block(t->fields()[0], t->raw(0)), first);
    t->put(0, Value::memo(std::string(500, 'c')));  // does not: a new one
    uint32_t moved = memo_block(t->fields()[0], t->raw(0));
    EXPECT_EQ(moved, first + 2);
    EXPECT_EQ(t->get(0).str(), std::string(500, 'c'));
    t->put(0, Value::memo(""));
    EXPECT_EQ(memo_block(t->fields()[0], t->raw(0)), 0u);
    EXPECT_EQ(t->get(0).str(), "");
}

TEST(Table, ExclusiveAppendsAreBufferedButComplete) {
    TempFolder dir;
    std::string p = dir.file("big.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 100, 0}});
    {
        auto t = Table::open(p, {.exclusive = true});
        for (int i = 1; i <= 20000; ++i) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value(i));
        }
        // Reads see the buffered records.
        t->go_to(123);
        EXPECT_DOUBLE_EQ(t->get(0).num(), 123);
        t->go_to(20000);
        EXPECT_DOUBLE_EQ(t->get(0).num(), 20000);
    }
    auto t = Table::open(p);
    EXPECT_EQ(t->record_count(), 20000u);
    for (uint32_t r : {1u, 9999u, 20000u}) {
        t->go_to(r);
        EXPECT_DOUBLE_EQ(t->get(0).num(), r);
    }
    EXPECT_EQ(std::filesystem::file_size(p), t->header().header_length + 20000u * 109u + 1u);
}

// Appends waiting in memory in exclusive use (never written by the caller) reach the file on
// every way the table is left or written out: its close, its end, a forcing to disk, a pack, a
// run of held writes ended or dropped (the run holds no exclusive append); none is lost, a
// change made to one of them is kept (but by a dropped run), and the count takes them all.
TEST(Table, ExclusiveAppendsNeverWrittenAreKeptOnEveryWayOut) {
    enum class Way { End, Close, Forced, Pack, RunEnded, RunDropped };
    for (Way way : {Way::End, Way::Close, Way::Forced, Way::Pack, Way::RunEnded, Way::RunDropped}) {
        SCOPED_TRACE(static_cast<int>(way));
        TempFolder dir;
        const std::string p = dir.file("w.dbf");
        Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 100, 0}});
        ASSERT_NO_FATAL_FAILURE(append_numbered(p, 10));
        {
            auto t = Table::open(p, {.exclusive = true});
            std::optional<Table::WriteBatch> run;
            if (way == Way::RunEnded || way == Way::RunDropped) run.emplace(*t, true);
            for (int i = 11; i <= 300; ++i) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value(i));
            }
            t->go_to(12);
            t->put(1, Value("changed"));  // an appended record changed, not written either
            if (way == Way::RunDropped) run->drop();
            run.reset();
            switch (way) {
                case Way::Close:
                    t->close();
                    break;
                case Way::Forced:
                    t->flush(true);
                    break;
                case Way::Pack:
                    t->pack();
                    break;
                default:
                    break;
            }
        }
        auto t = Table::open(p);
        ASSERT_EQ(t->record_count(), 300u);
        for (uint32_t r = 1; r <= 300; ++r) {
            t->go_to(r);
            ASSERT_DOUBLE_EQ(t->get(0).num(), r) << r;
        }
        // A dropped run takes its own change with it, never the appends made before.
        t->go_to(12);
        EXPECT_EQ(platform::alltrim(t->get(1).str()), way == Way::RunDropped ? "" : "changed");
        EXPECT_EQ(std::filesystem::file_size(p), t->header().header_length + 300u * 109u + 1u);
    }
}

// Appends written ahead reach the file while the table fills; what is put into a record after
// its append, and changes to records already written, all end up in the file.
TEST(Table, AppendsWrittenAheadEndUpAsTheBufferedOnes) {
    for (const size_t ahead : {size_t{0}, size_t{1000}}) {
        SCOPED_TRACE(ahead);
        TempFolder dir;
        std::string p = dir.file("ahead.dbf");
        Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 100, 0}});
        const uint64_t empty = std::filesystem::file_size(p);
        {
            auto t = Table::open(p, {.exclusive = true});
            t->write_ahead(ahead);
            for (int i = 1; i <= 200; ++i) {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value(i));
                t->put(1, Value("line " + std::to_string(i)));
            }
            // A record written ahead is changed afterwards, then one still held.
            t->go_to(3);
            t->put(1, Value("changed"));
            t->go_to(200);
            EXPECT_EQ(platform::alltrim(t->get(1).str()), "line 200");
            t->put(1, Value("last"));
            t->go_to(1);
            if (ahead > 0) {
                EXPECT_GE(std::filesystem::file_size(p), empty + 190u * 109u);
            } else
                EXPECT_EQ(std::filesystem::file_size(p), empty);
        }
        auto t = Table::open(p);
        EXPECT_EQ(t->record_count(), 200u);
        for (uint32_t r = 1; r <= 200; ++r) {
            t->go_to(r);
            ASSERT_DOUBLE_EQ(t->get(0).num(), r);
            const std::string want = r == 3     ? "changed"
                                     : r == 200 ? "last"
                                                : "line " + std::to_string(r);
            ASSERT_EQ(platform::alltrim(t->get(1).str()), want) << r;
        }
        EXPECT_EQ(std::filesystem::file_size(p), t->header().header_length + 200u * 109u + 1u);
    }
}

TEST(Table, PackKeepsLiveRecordsAndZapEmpties) {
    TempFolder dir;
    std::string p = dir.file("p.dbf");
    Table::create(p, {{"N", 'N', 5, 0}, {"M", 'M', 10, 0}});
    auto t = Table::open(p, {.exclusive = true});
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value(i));
        t->put(1, Value::memo("memo " + std::to_string(i)));
        if (i % 3 == 0) t->set_deleted(true);
    }
    t->pack();
    EXPECT_EQ(t->record_count(), 7u);
    std::vector<int> seen;
    for (uint32_t r = 1; r <= 7; ++r) {
        t->go_to(r);
        seen.push_back(static_cast<int>(t->get(0).num()));
        EXPECT_EQ(t->get(1).str(), "memo " + std::to_string(seen.back()));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 5, 7, 8, 10}));
    t->zap();
    EXPECT_EQ(t->record_count(), 0u);
    EXPECT_TRUE(t->phantom());
    t->close();
    EXPECT_EQ(std::filesystem::file_size(p), 32u + 2 * 32u + 2u + 1u);
    EXPECT_EQ(std::filesystem::file_size(dir.file("p.dbt")), 512u);
}

// Two stations appending in turn take the numbers after each other's records; a count written
// ahead of its records (a station that died between the two writes) is cut to the records the
// file holds, also after this station knew the file to hold fewer.
TEST(Table, SharedAppendsNumberAfterTheRecordsTheFileHolds) {
    TempFolder dir;
    std::string p = dir.file("s.dbf");
    Table::create(p, {{"N", 'N', 5, 0}});
    auto a = Table::open(p);
    auto b = Table::open(p);
    const auto append = [](Table& t, int n) {
        EXPECT_TRUE(t.append_blank());
        t.put(0, Value(n));
        t.unlock_all();
        return t.recno();
    };
    EXPECT_EQ(append(*a, 1), 1u);
    EXPECT_EQ(append(*a, 2), 2u);
    EXPECT_EQ(append(*b, 3), 3u);
    EXPECT_EQ(append(*a, 4), 4u);
    {
        // Another station's count of 9, its records not written.
        const int fd = ::open(p.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const unsigned char nine[4] = {9, 0, 0, 0};
        ASSERT_EQ(::pwrite(fd, nine, 4, 4), 4);
        ::close(fd);
    }
    EXPECT_EQ(b->record_count(), 4u);
    EXPECT_EQ(append(*a, 5), 5u);
    EXPECT_EQ(append(*b, 6), 6u);
    auto c = Table::open(p);
    ASSERT_EQ(c->record_count(), 6u);
    for (uint32_t r = 1; r <= 6; ++r) {
        c->go_to(r);
        EXPECT_DOUBLE_EQ(c->get(0).num(), r);
    }
}

TEST(Table, PackNeedsExclusiveUse) {
    TempFolder dir;
    std::string p = dir.file("p.dbf");
    Table::create(p, {{"N", 'N', 5, 0}});
    auto t = Table::open(p);
    EXPECT_THROW(t->pack(), FileError);
    EXPECT_THROW(t->zap(), FileError);
}

TEST(Table, ReadOnlyRefusesWrites) {
    TempFolder dir;
    std::string p = dir.file("r.dbf");
    Table::create(p, {{"N", 'N', 5, 0}});
    {
        auto t = Table::open(p);
        ASSERT_TRUE(t->append_blank());
    }
    auto t = Table::open(p, {.read_only = true});
    t->go_to(1);
    EXPECT_THROW(t->put(0, Value(1)), FileError);
    EXPECT_THROW(t->append_blank(), FileError);
}

// A table opened as it was made is the table an open of the made files finds: its header, its
// memo file, the bytes it writes, and the lock that keeps other stations out while it is open;
// a table another holder has open is not replaced.
TEST(Table, ATableOpenedAsItWasMadeIsTheTableAnOpenFinds) {
    std::vector<FieldDef> no_memo = goods_fields();
    no_memo.pop_back();
    const struct {
        const char* what;
        std::vector<FieldDef> fields;
        CreateOptions options;
        const char* memo_ext;
    } kCases[] = {{"dbt memo", goods_fields(), {}, ".dbt"},
                  {"fpt memo", goods_fields(), {.memo = MemoKind::Fpt}, ".fpt"},
                  {"named companions", goods_fields(), {.companions_as_named = true}, ".dbt"},
                  {"no memo", no_memo, {}, nullptr}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string made = dir.file("made.dbf"), plain = dir.file("plain.dbf");
        Table::create(plain, c.fields, c.options);
        auto a = Table::create_exclusive(made, c.fields, c.options);
        auto b = Table::open(plain, {.exclusive = true});
        EXPECT_TRUE(a->exclusive());
        EXPECT_TRUE(table_in_use(made));
        EXPECT_THROW(Table::open(made, {.exclusive = true}), FileError);
        const Header &ha = a->header(), &hb = b->header();
        EXPECT_EQ(ha.version, hb.version);
        EXPECT_EQ(ha.header_length, hb.header_length);
        EXPECT_EQ(ha.record_length, hb.record_length);
        EXPECT_EQ(ha.record_count, 0u);
        EXPECT_EQ(ha.fields.size(), hb.fields.size());
        EXPECT_EQ(a->memo_path(), c.memo_ext ? dir.file(std::string("made") + c.memo_ext) : "");
        EXPECT_EQ(b->memo_path(), c.memo_ext ? dir.file(std::string("plain") + c.memo_ext) : "");
        EXPECT_TRUE(a->phantom());
        EXPECT_EQ(a->record_count(), 0u);
        for (Table* t : {a.get(), b.get()}) {
            if (c.memo_ext) {
                fill_three(*t);
            } else {
                ASSERT_TRUE(t->append_blank());
                t->put(0, Value("A1"));
            }
        }
        a.reset();
        b.reset();
        EXPECT_FALSE(table_in_use(made));
        EXPECT_EQ(slurp(made), slurp(plain));
        if (c.memo_ext) {
            EXPECT_EQ(slurp(dir.file(std::string("made") + c.memo_ext)),
                      slurp(dir.file(std::string("plain") + c.memo_ext)));
        }

        // Held by another user: refused, and the file stays as it was.
        const std::string before = slurp(made);
        auto holder = Table::open(made);
        EXPECT_THROW(Table::create_exclusive(made, c.fields, c.options), FileError);
        holder.reset();
        EXPECT_EQ(slurp(made), before);
    }
}

// A table made again with fields and settings made before gets the header those give, with
// the day it is made: the same bytes the header made anew would have.
TEST(Table, TablesMadeAgainGetTheHeaderTheirFieldsAndSettingsGive) {
    TempFolder dir;
    std::vector<FieldDef> renamed = goods_fields();
    renamed[1].name = "NAZWA2";
    const struct {
        const char* name;
        std::vector<FieldDef> fields;
        CreateOptions options;
        uint8_t version;
    } kTables[] = {{"a.dbf", goods_fields(), {}, kVersionDbase3Memo},
                   {"b.dbf", goods_fields(), {.codepage = kCodePage1250}, kVersionDbase3Memo},
                   {"c.dbf", goods_fields(), {.memo = MemoKind::Fpt}, kVersionFoxProMemo},
                   {"d.dbf", renamed, {}, kVersionDbase3Memo},
                   {"e.dbf", goods_fields(), {}, kVersionDbase3Memo}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& t : kTables) {
            SCOPED_TRACE(std::string(t.name) + " round " + std::to_string(round));
            const std::string p = dir.file(t.name);
            if (round == 0) {
                Table::create(p, t.fields, t.options);
            } else {
                Table::create_exclusive(p, t.fields, t.options);
            }
            Header h = make_header(t.fields, t.version, t.options.codepage, 0, p);
            split_date(today(), h.year, h.month, h.day);
            EXPECT_EQ(slurp(p), encode_header(h) + std::string(1, kEndOfFile));
        }
    }
}

TEST(Table, CompanionFilesAreFoundInAnyLetterCase) {
    TempFolder dir;
    Table::create(dir.file("Dok.dbf"), {{"M", 'M', 10, 0}});
    std::filesystem::rename(dir.file("Dok.dbt"), dir.file("DOK.DBT"));
    EXPECT_EQ(find_file_nocase(dir.path(), "dok.DBF"), dir.file("Dok.dbf"));
    auto t = Table::open(dir.file("Dok.dbf"));
    EXPECT_EQ(t->memo_path(), dir.file("DOK.DBT"));
}

// Character fields wider than 255 keep the width's high byte in the decimals byte; what we
// write round-trips and DBD::XBase reads the same widths and values. (python3-dbf reads only
// the length byte of a character field, so it cannot serve as a witness for these.)
TEST(Table, WideCharacterFields) {
    TempFolder dir;
    std::string p = dir.file("wide.dbf");
    Table::create(p, {{"KOD", 'C', 5, 0},
                      {"INSTR", 'C', 255, 0},
                      {"PARAMETRY", 'C', 297, 0},
                      {"DLUGI", 'C', 1000, 0},
                      {"ILE", 'N', 5, 0}});
    std::string b = slurp(p);
    struct Desc {
        int field;
        uint8_t length, decimals;
    };
    for (Desc d : {Desc{0, 5, 0}, Desc{1, 255, 0}, Desc{2, 41, 1}, Desc{3, 0xE8, 3}}) {
        SCOPED_TRACE(d.field);
        EXPECT_EQ(static_cast<uint8_t>(b[32 + 32 * d.field + 16]), d.length);
        EXPECT_EQ(static_cast<uint8_t>(b[32 + 32 * d.field + 17]), d.decimals);
    }
    uint16_t rl = static_cast<uint8_t>(b[10]) | (static_cast<uint8_t>(b[11]) << 8);
    EXPECT_EQ(rl, 1 + 5 + 255 + 297 + 1000 + 5);

    std::string instr(254, 'i');
    instr += 'I';
    std::string param;
    for (int i = 0; i < 99; ++i) param += std::to_string(100 + i);  // 297 characters
    {
        auto t = Table::open(p);
        ASSERT_TRUE(t->append_blank());
        t->put(0, Value("A"));
        t->put(1, Value(instr));
        t->put(2, Value(param));
        {
            // Longer than the field: cut, as the program a user runs cuts it.
            const StrictFieldsSet cut(false);
            t->put(3, Value(std::string(1200, 'x') + "cut"));
        }
        t->put(4, Value(7));
        ASSERT_TRUE(t->append_blank());
        t->put(2, Value("short"));
        t->put(4, Value(8));
    }
    {
        auto t = Table::open(p, {.read_only = true});
        ASSERT_EQ(t->fields()[2].length, 297);
        EXPECT_EQ(t->fields()[2].decimals, 0);
        EXPECT_EQ(t->fields()[4].offset, 1u + 5 + 255 + 297 + 1000);
        t->go_to(1);
        EXPECT_EQ(t->get(1).str(), instr);
        EXPECT_EQ(t->get(2).str(), param);
        EXPECT_EQ(t->get(3).str(), std::string(1000, 'x'));
        EXPECT_DOUBLE_EQ(t->get(4).num(), 7);
        t->go_to(2);
        EXPECT_EQ(t->get(2).str(), "short" + std::string(292, ' '));
        EXPECT_DOUBLE_EQ(t->get(4).num(), 8);
    }
    const char* script = R"PL(
use XBase;
my $t = XBase->new($ARGV[0]) or die XBase->errstr;
print join(',', $t->field_lengths), "\n";
for my $i (0 .. $t->last_record) {
  my @r = $t->get_record($i, 'INSTR', 'PARAMETRY', 'DLUGI', 'ILE');
  shift @r;
  $r[$_] =~ s/\s+$// for 0 .. 2;
  print join('|', length($r[0]), substr($r[0], -1), length($r[1]), substr($r[1], -3),
             length($r[2]), $r[3] + 0), "\n";
}
)PL";
    int rc = 0;
    std::string out = testing::run({"/usr/bin/perl", "-e", script, p}, &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out,
              "5,255,297,1000,5\n"
              "255|I|297|198|1000|7\n"
              "0||5|ort|0|8\n");

    // Wider than a record can hold, and wide fields in Visual FoxPro tables, are refused.
    EXPECT_THROW(Table::create(dir.file("big.dbf"), {{"A", 'C', 65535, 0}, {"B", 'C', 10, 0}}),
                 FileError);
    EXPECT_THROW(make_header({{"A", 'C', 255, 0}}, kVersionVisualFoxPro, kCodePage852, 0, p),
                 FileError);
}

// A field name given twice is refused, in any letter case and wherever the two stand among
// many fields, both when a table is made and when a header is read; names alike in all but one
// letter, or one a part of the other, are different names.
TEST(Table, RepeatedFieldNamesAreFoundAmongManyFields) {
    std::vector<FieldDef> many;
    for (int i = 1; i <= 300; ++i)
        many.push_back({std::string("F").append(std::to_string(i)), 'C', 2, 0});
    for (const char* name : {"ABCDEFGHIJ", "ABCDEFGHIK", "ABCDEFGHI", "BCDEFGHIJ", "BCDEFGHIJK"})
        many.push_back({name, 'N', 3, 0});
    const Header h = make_header(many, kVersionDbase3, kCodePage852, 0, "t.dbf");
    const std::string bytes = encode_header(h);
    ASSERT_EQ(parse_header(bytes, bytes.size(), "t.dbf").fields.size(), many.size());

    struct Case {
        size_t at;         // the field renamed
        const char* name;  // to the name of another one
    } cases[] = {{0, "f300"}, {299, "F1"}, {150, "f2"}, {304, "abcdefghik"}, {300, "ABCDEFGHI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FieldDef> defs = many;
        defs[c.at].name = c.name;
        EXPECT_THROW(make_header(defs, kVersionDbase3, kCodePage852, 0, "t.dbf"), FileError);
        // The same header as another program would write it.
        std::string damaged = bytes;
        char* desc = damaged.data() + kHeaderPrefix + 32 * c.at;
        std::memset(desc, 0, 11);
        std::memcpy(desc, c.name, std::strlen(c.name));
        EXPECT_THROW(parse_header(damaged, damaged.size(), "t.dbf"), FileError);
    }
}

// A header made or read again is the one its fields or its bytes give, whatever was made or
// read before: the same fields give the same bytes; another version, code page or field gives
// its own; a header read again takes its own date and counts, and its counts are checked
// against its own file's size.
TEST(Table, HeadersMadeOrReadAgainAreTheirOwn) {
    const std::vector<FieldDef> base = goods_fields();
    auto made = [&](const char* path) {
        return encode_header(make_header(base, kVersionDbase3Memo, kCodePage852, 0, path));
    };
    const std::string first = made("a.dbf");
    EXPECT_EQ(made("b.dbf"), first);
    std::vector<FieldDef> wider = base;
    wider[3].length = 5;
    std::vector<FieldDef> renamed = base;
    renamed[0].name = "KOD2";
    const struct {
        const char* what;
        std::vector<FieldDef> defs;
        uint8_t version, codepage, flags;
    } kOthers[] = {{"a wider field", wider, kVersionDbase3Memo, kCodePage852, 0},
                   {"a renamed field", renamed, kVersionDbase3Memo, kCodePage852, 0},
                   {"another version", base, kVersionFoxProMemo, kCodePage852, 0},
                   {"another code page", base, kVersionDbase3Memo, kCodePage1250, 0},
                   {"other flags", base, kVersionDbase3Memo, kCodePage852, kFlagStructuralIndex}};
    for (const auto& o : kOthers) {
        SCOPED_TRACE(o.what);
        const Header h = make_header(o.defs, o.version, o.codepage, o.flags, "c.dbf");
        EXPECT_NE(encode_header(h), first);
        EXPECT_EQ(h.version, o.version);
        EXPECT_EQ(h.codepage, o.codepage);
        EXPECT_EQ(h.fields[0].name, o.defs[0].name);
        EXPECT_EQ(h.fields[3].length, o.defs[3].length);
        EXPECT_EQ(h.fields[4].offset, o.defs == wider ? 72u : 70u);
    }

    Header h = make_header(base, kVersionDbase3Memo, kCodePage852, 0, "a.dbf");
    const std::string plain = encode_header(h);
    const std::string two_records(2 * h.record_length, ' ');
    ASSERT_EQ(parse_header(plain, plain.size() + 1, "a.dbf").record_count, 0u);
    h.record_count = 2;
    h.year = 2024;
    h.month = 2;
    h.day = 29;
    const std::string counted = encode_header(h);
    const Header back = parse_header(counted, counted.size() + two_records.size() + 1, "a.dbf");
    EXPECT_EQ(back.record_count, 2u);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);
    ASSERT_EQ(back.fields.size(), base.size());
    EXPECT_EQ(back.fields[7].offset, h.fields[7].offset);
    // Two records counted in a file holding one.
    EXPECT_THROW(parse_header(counted, counted.size() + h.record_length + 1, "a.dbf"), FileError);
    // A descriptor changed in its bytes alone (as a table rebuilt with other fields).
    std::string other = counted;
    other[kHeaderPrefix] = 'X';  // KOD becomes XOD
    auto first_name = [&](const std::string& header) {
        return parse_header(header, header.size() + two_records.size() + 1, "a.dbf").fields[0].name;
    };
    EXPECT_EQ(first_name(other), "XOD");
    EXPECT_EQ(first_name(counted), "KOD");
}

// A record looked at without standing on it is the record standing on it reads, in exclusive
// use and in shared use under the file lock, also after a write; nothing is given while the
// current record has a change not written yet, nor in shared use without the lock.
TEST(Table, StoredViewIsWhatStandingOnTheRecordReads) {
    TempFolder dir;
    const std::string p = dir.file("lots.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 60, 0}});
    {
        auto t = Table::open(p, {.exclusive = true});
        for (int i = 1; i <= 400; ++i) {
            ASSERT_TRUE(t->append_blank());
            t->put(0, Value(i));
            t->put(1, Value(std::string(static_cast<size_t>(i % 60), 'a' + i % 26)));
        }
        t->flush();
    }
    for (const bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive);
        auto t = Table::open(p, {.exclusive = exclusive});
        if (!exclusive) {
            t->go_to(1);
            (void)t->image();
            EXPECT_TRUE(t->stored_view(2).empty());  // another station may change it
            ASSERT_TRUE(t->lock_file());
        }
        size_t given = 0;
        const auto check = [&](uint32_t r) {
            const std::string seen(t->stored_view(r));
            if (seen.empty()) return;
            ++given;
            t->go_to(r);
            EXPECT_EQ(seen, std::string(t->image())) << r;
        };
        for (uint32_t r = 1; r <= 400; ++r) {
            t->go_to(r);
            (void)t->image();
            check(r + 1 > 400 ? 1 : r + 1);
            check(r);
        }
        t->go_to(7);
        const int changed = exclusive ? -7 : -8;  // a value the record does not hold yet
        t->put(0, Value(changed));
        EXPECT_TRUE(t->stored_view(8).empty());
        t->flush_record();
        t->go_to(9);
        check(7);
        const std::string_view seven = t->stored_view(7);
        ASSERT_GE(seven.size(), 9u);
        EXPECT_EQ(seven.substr(1, 8), "      " + std::to_string(changed));
        EXPECT_TRUE(t->stored_view(0).empty());
        EXPECT_TRUE(t->stored_view(401).empty());
        EXPECT_GT(given, 400u);
        if (!exclusive) t->unlock_all();
    }
}

// Landings on a record, each followed by a walk over the records after it (a goods item's card,
// then its lots): every record is the one stored, however long the walk, and once a walk has
// gone that far the next landing takes its whole walk in one read of the file (a long walk in
// reads that grow); landings that are not walked read one record each. Exclusive use and shared
// use under the file lock read ahead alike; on a local disk the shared read-ahead is read
// through the view of the file, with no read call.
TEST(Table, AWalkAfterALandingIsReadAsFarAsTheWalkBeforeWent) {
    TempFolder dir;
    const std::string p = dir.file("lots.dbf");
    Table::create(p, {{"N", 'N', 8, 0}, {"C", 'C', 400, 0}});  // 409 bytes a record
    constexpr uint32_t kRecords = 6000, kApart = 300;
    ASSERT_NO_FATAL_FAILURE(append_numbered(p, kRecords));
    const struct {
        uint32_t walk;   // records looked at from the landing on, the landing's own included
        uint64_t reads;  // file reads of each landing and its walk, after the first two
    } cases[] = {{1, 1}, {5, 1}, {40, 1}, {200, 2}};
    const struct {
        const char* name;
        bool exclusive, views;
    } uses[] = {{"exclusive", true, false},
                {"shared, read calls", false, false},
                {"shared, through the view", false, true}};
    for (const auto& use : uses) {
        const FileViews views(use.views);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.walk) + " " + use.name);
            auto t = Table::open(p, {.exclusive = use.exclusive});
            if (!use.exclusive) {
                ASSERT_TRUE(t->lock_file());
            }
            for (uint32_t landing = 1; landing + c.walk <= kRecords; landing += kApart) {
                const uint64_t before = table_file_reads();
                for (uint32_t r = landing; r < landing + c.walk; ++r) {
                    t->go_to(r);
                    ASSERT_EQ(t->get(0).num(), static_cast<double>(r));
                }
                if (landing > 2 * kApart) {
                    EXPECT_EQ(table_file_reads() - before, use.views ? 0 : c.reads) << landing;
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform::db
