#include "platform/core/numfmt.h"
#include "platform/db/dbf_format.h"
#include "platform/core/strings.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/dates.h"
#include "platform/core/strict_fields.h"
#include "platform/db/errors.h"
#include "platform/db/field_name_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::db {

namespace {

uint16_t get16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t get32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
void put16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void put32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Eight bytes at p as one word (p need not be aligned).
uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
constexpr uint64_t kEightBlanks = 0x2020202020202020ull;

// How many blanks raw begins with, eight at a time where it can (numbers stand right-aligned
// behind blanks).
size_t leading_blanks(std::string_view raw) {
    const char* p = raw.data();
    const size_t n = raw.size();
    size_t b = 0;
    while (n - b >= 8 && load8(p + b) == kEightBlanks) b += 8;
    while (b < n && p[b] == ' ') ++b;
    return b;
}

// Whether the n bytes at p are all blanks (eight at a time where it can).
bool all_blanks(const char* p, size_t n) {
    size_t i = 0;
    for (; n - i >= 8; i += 8)
        if (load8(p + i) != kEightBlanks) return false;
    for (; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

bool known_version(uint8_t v) {
    switch (v) {
        case kVersionDbase3:
        case kVersionDbase3Memo:
        case kVersionFoxProMemo:
        case kVersionFoxBase:
        case kVersionVisualFoxPro:
        case kVersionVisualFoxProAuto:
        case 0x8B:  // dBase IV with memo
            return true;
        default:
            return false;
    }
}

bool name_char(char c, bool first) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
    return !first && c >= '0' && c <= '9';
}

std::string hex(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v & 0xFFu);
    return b;
}

// Checks one field's type and length; "" when it is sound, else what is wrong.
std::string check_field(const Field& f, bool vfp) {
    switch (f.type) {
        case 'C':
            if (f.length < 1) return "character field of no width";
            break;
        case 'N':
        case 'F':
            if (f.length < 1 || f.length > 20) return "numeric field width out of range";
            if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
                return "numeric field decimals do not fit its width";
            break;
        case 'D':
            if (f.length != 8) return "date field not 8 wide";
            break;
        case 'L':
            if (f.length != 1) return "logical field not 1 wide";
            break;
        case 'M':
        case 'G':
        case 'P':
            if (f.length != 10 && !(vfp && f.length == 4)) return "memo field of a wrong width";
            break;
        case 'I':
            if (f.length != 4) return "integer field not 4 wide";
            break;
        case 'B':
        case 'Y':
        case 'T':
            if (f.length != 8) return "binary field not 8 wide";
            break;
        case '0':  // Visual FoxPro null flags
        case 'V':
        case 'Q':
        case 'W':
            if (f.length < 1) return "field of no width";
            break;
        default:
            return "unknown field type " + hex(static_cast<uint8_t>(f.type));
    }
    return {};
}

// Headers worked out before, for the next table of the same layout: the journal's tables are
// made from the same fields and opened again at every save, and a table reopened reads the same
// descriptors. The few most recent are kept (oldest first); only headers that were sound are.
template <class Key>
class RecentHeaders {
  public:
    // The header kept under a key that `same` takes for the one sought.
    template <class Same>
    const Header* find(const Same& same) const {
        for (const Kept& k : kept_)
            if (same(k.key)) return &k.header;
        return nullptr;
    }
    void keep(Key key, const Header& h) {
        if (kept_.size() >= kLimit) kept_.erase(kept_.begin());
        kept_.push_back({std::move(key), h});
    }

  private:
    static constexpr size_t kLimit = 16;
    struct Kept {
        Key key;
        Header header;
    };
    std::vector<Kept> kept_;
};

// What a header made for new fields depends on.
struct NewLayout {
    std::vector<FieldDef> defs;
    uint8_t version, codepage, table_flags;
};

RecentHeaders<NewLayout>& made_headers() {
    static RecentHeaders<NewLayout> kept;
    return kept;
}

// Parsed headers by their bytes without the date and the record count (bytes 1 to 7), which
// are read afresh each time.
RecentHeaders<std::string>& parsed_headers() {
    static RecentHeaders<std::string> kept;
    return kept;
}

std::string layout_bytes(std::string_view header) {
    std::string key(header);
    std::memset(key.data() + 1, 0, 7);
    return key;
}

}  // namespace

MemoKind Header::memo_kind() const {
    switch (version) {
        case kVersionDbase3Memo:
        case 0x8B:
            return MemoKind::Dbt;
        case kVersionFoxProMemo:
        case kVersionFoxBase:
            return MemoKind::Fpt;
        case kVersionVisualFoxPro:
        case kVersionVisualFoxProAuto:
            return (table_flags & kFlagMemo) ? MemoKind::Fpt : MemoKind::None;
        default:
            return MemoKind::None;
    }
}

namespace {

// The field descriptors of a header whose fixed part h holds (version, lengths), checked.
std::vector<Field> parse_fields(std::string_view bytes, const Header& h, const std::string& path) {
    std::vector<Field> fields;
    const bool vfp = h.visual_foxpro();
    size_t pos = kHeaderPrefix;
    uint32_t offset = 1;
    // At most one descriptor in each 32 bytes of the header after its prefix.
    const size_t most_fields = std::min<size_t>((h.header_length - kHeaderPrefix) / 32, 2047);
    fields.reserve(most_fields);
    FieldNameTable names;
    names.reset(most_fields);
    while (true) {
        if (pos >= h.header_length) throw FileError(path, "field descriptors not terminated");
        if (bytes[pos] == '\r') break;
        if (pos + 32 > h.header_length) throw FileError(path, "field descriptor cut short");
        std::string_view d = bytes.substr(pos, 32);
        Field f;
        size_t n = 0;
        while (n < 11 && d[n] != '\0') ++n;
        if (n == 0)
            throw FileError(path, "field " + std::to_string(fields.size() + 1) + " has no name");
        std::string_view nm = d.substr(0, n);
        for (size_t i = 0; i < nm.size(); ++i)
            if (!name_char(nm[i], i == 0))
                throw FileError(
                    path, "field " + std::to_string(fields.size() + 1) + " has a malformed name");
        f.name = upper_ascii(nm);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d[11])));
        f.length = static_cast<uint8_t>(d[16]);
        f.decimals = static_cast<uint8_t>(d[17]);
        f.flags = static_cast<uint8_t>(d[18]);
        if (f.type == 'C' && !vfp) {
            // Character fields wider than 255 keep the high byte of the width in the decimals.
            f.length += f.decimals * 256;
            f.decimals = 0;
        }
        std::string bad = check_field(f, vfp);
        if (!bad.empty()) throw FileError(path, "field " + f.name + ": " + bad);
        if (names.add(f.name, static_cast<int>(fields.size())) >= 0)
            throw FileError(path, "field " + f.name + " repeated");
        f.offset = offset;
        offset += static_cast<uint32_t>(f.length);
        fields.push_back(std::move(f));
        pos += 32;
        if (fields.size() > 2046) throw FileError(path, "too many fields");
    }
    if (fields.empty()) throw FileError(path, "table has no fields");
    if (offset != h.record_length)
        throw FileError(path, "record length " + std::to_string(h.record_length) +
                                  " disagrees with the fields (" + std::to_string(offset) + ")");
    return fields;
}

}  // namespace

int codepage_of_mark(uint8_t mark) {
    static constexpr struct {
        uint8_t mark;
        int codepage;
    } kMarks[] = {
        {0x01, 437},   {0x02, 850},   {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},
        {0x0A, 850},   {0x0B, 437},   {0x0D, 437},  {0x0E, 850},   {0x0F, 437},  {0x10, 850},
        {0x11, 437},   {0x12, 850},   {0x13, 932},  {0x14, 850},   {0x15, 437},  {0x16, 850},
        {0x17, 865},   {0x18, 437},   {0x19, 437},  {0x1A, 850},   {0x1B, 437},  {0x1C, 863},
        {0x1D, 850},   {0x1F, 852},   {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},
        {0x26, 866},   {0x37, 850},   {0x40, 852},  {0x4D, 936},   {0x4E, 949},  {0x4F, 950},
        {0x50, 874},   {0x57, 1252},  {0x58, 1252}, {0x59, 1252},  {0x64, 852},  {0x65, 866},
        {0x66, 865},   {0x67, 861},   {0x68, 895},  {0x69, 620},   {0x6A, 737},  {0x6B, 857},
        {0x6C, 863},   {0x78, 950},   {0x79, 949},  {0x7A, 936},   {0x7B, 932},  {0x7C, 874},
        {0x7D, 1255},  {0x7E, 1256},  {0x86, 737},  {0x87, 852},   {0x88, 857},  {0x96, 10007},
        {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251},  {0xCA, 1254}, {0xCB, 1253},
        {0xCC, 1257},  {0xF0, 65001},
    };
    for (const auto& m : kMarks)
        if (m.mark == mark) return m.codepage;
    return 0;
}

std::string past_count_text(uint64_t past, uint32_t count) {
    return "table damaged: the file holds " + std::to_string(past) + " whole records past the " +
           std::to_string(count) + " its header counts, and no append was in progress";
}

Header parse_header(std::string_view bytes, uint64_t file_size, const std::string& path) {
    if (bytes.size() < kHeaderPrefix || file_size < kHeaderPrefix)
        throw FileError(path, "file too short for a table header");
    Header h;
    h.version = static_cast<uint8_t>(bytes[0]);
    if (!known_version(h.version))
        throw FileError(path, "not a table (version byte " + hex(h.version) + ")");
    h.year = 1900 + static_cast<uint8_t>(bytes[1]);
    h.month = static_cast<uint8_t>(bytes[2]);
    h.day = static_cast<uint8_t>(bytes[3]);
    h.record_count = get32(bytes, 4);
    h.header_length = get16(bytes, 8);
    h.record_length = get16(bytes, 10);
    h.table_flags = static_cast<uint8_t>(bytes[28]);
    h.codepage = static_cast<uint8_t>(bytes[29]);
    h.appending = bytes[kAppendingMarkAt] != 0;

    if (h.header_length < kHeaderPrefix + 1)
        throw FileError(path, "header length " + std::to_string(h.header_length) + " too small");
    if (h.header_length > file_size)
        throw FileError(
            path, "file shorter than its header (" + std::to_string(h.header_length) + " bytes)");
    if (bytes.size() < h.header_length) throw FileError(path, "header cut short");
    if (h.record_length < 2) throw FileError(path, "record length too small");

    std::string layout = layout_bytes(bytes.substr(0, h.header_length));
    if (const Header* known =
            parsed_headers().find([&](const std::string& k) { return k == layout; })) {
        h.fields = known->fields;
    } else {
        h.fields = parse_fields(bytes, h, path);
        parsed_headers().keep(std::move(layout), h);
    }
    // The records follow the header: every record the count names, then at most records a
    // station is appending (written before the count), then the end mark. Under the appending
    // mark those are this program's, any number of them, the last one perhaps cut short (an
    // append that died while writing it). Without the mark they are another program's, which
    // appends one record at a time, the record before the count: its stations dying in their
    // appends (one after the other, or one twice) leave any number of whole records past the
    // count and perhaps one cut short after them; the table checks that each whole one starts
    // with a deletion mark. A file cut inside its counted records is damage: reading on would
    // lose records.
    const uint64_t body = file_size - h.header_length;
    const uint64_t present = body / h.record_length;
    // Under the mark the count may name records that never reached the disk: this program keeps
    // the mark over a count until the records it takes in are forced, and a loss of power in
    // between leaves the count without them. The records present are the table's; the count
    // is written again when the table is settled.
    if (h.record_count > present && h.appending) h.record_count = static_cast<uint32_t>(present);
    if (h.record_count > present)
        throw FileError(path, "table damaged: the file holds " + std::to_string(present) +
                                  " of the " + std::to_string(h.record_count) +
                                  " records its header counts");
    return h;
}

namespace {

Header build_header(const std::vector<FieldDef>& defs, uint8_t version, uint8_t codepage,
                    uint8_t table_flags, const std::string& path) {
    if (defs.empty()) throw FileError(path, "no fields given", expr::EG_CREATE);
    if (!known_version(version)) throw FileError(path, "unknown table version", expr::EG_CREATE);
    Header h;
    h.version = version;
    h.codepage = codepage;
    h.table_flags = table_flags;
    const bool vfp = h.visual_foxpro();
    uint32_t offset = 1;
    h.fields.reserve(defs.size());
    FieldNameTable names;
    names.reset(defs.size());
    for (const FieldDef& d : defs) {
        Field f;
        if (d.name.empty() || d.name.size() > 10)
            throw FileError(path, "field name \"" + d.name + "\" empty or too long",
                            expr::EG_CREATE);
        for (size_t i = 0; i < d.name.size(); ++i)
            if (!name_char(d.name[i], i == 0))
                throw FileError(path, "field name \"" + d.name + "\" malformed", expr::EG_CREATE);
        f.name = upper_ascii(d.name);
        f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(d.type)));
        f.length = d.length;
        f.decimals = d.decimals;
        switch (f.type) {
            case 'D':
            case 'B':
            case 'Y':
            case 'T':
                f.length = 8;
                f.decimals = f.type == 'B' ? d.decimals : (f.type == 'Y' ? 4 : 0);
                break;
            case 'L':
                f.length = 1;
                f.decimals = 0;
                break;
            case 'M':
                f.length = vfp ? 4 : 10;
                f.decimals = 0;
                break;
            case 'I':
                f.length = 4;
                f.decimals = 0;
                break;
            case 'C':
                // Wider than 255: the width's high byte goes into the decimals byte, as xBase
                // runtimes store long character fields (Visual FoxPro tables have no such form).
                f.decimals = 0;
                if (f.length > (vfp ? 254 : 65535))
                    throw FileError(path,
                                    "field " + f.name + " wider than " + (vfp ? "254" : "65535"),
                                    expr::EG_CREATE);
                break;
            case 'N':
            case 'F':
                break;
            default:
                throw FileError(path, "field " + f.name + " has unknown type", expr::EG_CREATE);
        }
        std::string bad = check_field(f, vfp);
        if (!bad.empty()) throw FileError(path, "field " + f.name + ": " + bad, expr::EG_CREATE);
        if (names.add(f.name, static_cast<int>(h.fields.size())) >= 0)
            throw FileError(path, "field " + f.name + " repeated", expr::EG_CREATE);
        f.offset = offset;
        offset += static_cast<uint32_t>(f.length);
        if (offset > 65535) throw FileError(path, "record too long", expr::EG_CREATE);
        if (f.type == 'M' && vfp) h.table_flags |= kFlagMemo;
        h.fields.push_back(std::move(f));
    }
    h.record_length = static_cast<uint16_t>(offset);
    size_t hl = kHeaderPrefix + 32 * h.fields.size() + (vfp ? 1 + 263 : 2);
    if (hl > 65535) throw FileError(path, "too many fields", expr::EG_CREATE);
    h.header_length = static_cast<uint16_t>(hl);
    return h;
}

}  // namespace

Header make_header(const std::vector<FieldDef>& defs, uint8_t version, uint8_t codepage,
                   uint8_t table_flags, const std::string& path) {
    const Header* known = made_headers().find([&](const NewLayout& k) {
        return k.version == version && k.codepage == codepage && k.table_flags == table_flags &&
               k.defs == defs;
    });
    if (known) return *known;
    Header h = build_header(defs, version, codepage, table_flags, path);
    made_headers().keep({defs, version, codepage, table_flags}, h);
    return h;
}

void encode_counts(const Header& h, char out[7]) {
    out[0] = static_cast<char>(std::clamp(h.year - 1900, 0, 255));
    out[1] = static_cast<char>(h.month);
    out[2] = static_cast<char>(h.day);
    put32(out + 3, h.record_count);
}

std::string encode_header(const Header& h) {
    std::string b(h.header_length, '\0');
    b[0] = static_cast<char>(h.version);
    encode_counts(h, &b[1]);
    put16(&b[8], h.header_length);
    put16(&b[10], h.record_length);
    b[28] = static_cast<char>(h.table_flags);
    b[29] = static_cast<char>(h.codepage);
    const bool vfp = h.visual_foxpro();
    size_t pos = kHeaderPrefix;
    for (const Field& f : h.fields) {
        char* d = &b[pos];
        std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
        d[11] = f.type;
        if (vfp) put32(d + 12, f.offset);
        if (f.type == 'C' && !vfp && f.length > 255) {
            d[16] = static_cast<char>(f.length & 0xFF);
            d[17] = static_cast<char>(f.length >> 8);
        } else {
            d[16] = static_cast<char>(f.length);
            d[17] = static_cast<char>(f.decimals);
        }
        d[18] = static_cast<char>(f.flags);
        pos += 32;
    }
    b[pos] = '\r';
    return b;
}

std::string blank_record(const Header& h) {
    std::string r(h.record_length, ' ');
    for (const Field& f : h.fields) {
        bool binary = f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' ||
                      f.type == '0' || ((f.type == 'M' || f.type == 'G') && f.length == 4);
        if (binary) std::memset(&r[f.offset], 0, static_cast<size_t>(f.length));
    }
    return r;
}

namespace {

enum class Formatted { Written, TooWide, NotHere };

// Copies n bytes, n at most 32, in moves of a fixed size (two that overlap where n is not one
// of their sizes), which the compiler makes without a call.
void copy_short(char* to, const char* from, size_t n) {
    if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Most values lie well away from a rounding half: integer arithmetic gives the digits the
// decimal rounding below gives. Writes the number right-aligned into the `width` bytes at out,
// or says it does not fit, or leaves a value near a half (or too large) to format_number.
Formatted format_plain_number(double x, int width, int dec, char* out) {
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (!(dec >= 0 && dec <= 9) || !std::isfinite(x)) return Formatted::NotHere;
    if (x == 0) {
        // Nothing (of either sign) is a zero and its decimals behind blanks, as the digits
        // below write it; written at once, as many fields of a record hold it.
        const int n = dec > 0 ? dec + 2 : 1;
        if (n > width) return Formatted::TooWide;
        if (width <= 32) {
            // The field is the width bytes of blanks and "0" (then "." and the decimals) that end
            // where that text ends in a line of 32 blanks and "0.000000000".
            static constexpr char kZero[] = "                                0.000000000";
            const int end = 32 + (dec > 0 ? dec + 2 : 1);
            copy_short(out, kZero + (end - width), static_cast<size_t>(width));
            return Formatted::Written;
        }
        const size_t lead = static_cast<size_t>(width - n);
        std::memset(out, ' ', lead);
        out[lead] = '0';
        if (dec > 0) {
            out[lead + 1] = '.';
            std::memset(out + lead + 2, '0', static_cast<size_t>(dec));
        }
        return Formatted::Written;
    }
    const bool neg = x < 0;
    const double scaled = std::fabs(x) * kPow10[dec];
    if (!(scaled < 1e12)) return Formatted::NotHere;
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    // How near a half is too near, in units of the last decimal: the decimal rounding works on
    // fifteen significant digits (moving the value by up to half a unit of the fifteenth) and
    // the scaling by one rounding of the product. Below 1e9 both stay under 1e-6, below 1e12
    // under 7e-4 (a quantity of millions with five decimals lies there).
    const double margin = scaled < 1e9 ? 1e-5 : 2e-3;
    if (!(std::fabs(frac - 0.5) > margin)) return Formatted::NotHere;
    uint64_t u = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    const bool zero = u == 0;
    // Two digits at a time from a table of the hundred pairs.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The text is written at the buffer's end, behind blanks.
    char buf[32];
    std::memset(buf, ' ', sizeof buf);
    char* end = buf + sizeof buf;
    char* p = end;
    int left = dec;
    for (; left >= 2; left -= 2) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (u % 100), 2);
        u /= 100;
    }
    if (left) {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    if (dec > 0) *--p = '.';
    while (u >= 100) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (u % 100), 2);
        u /= 100;
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * u, 2);
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (neg && !zero) *--p = '-';
    const int n = static_cast<int>(end - p);
    if (n > width) return Formatted::TooWide;
    if (width <= static_cast<int>(sizeof buf)) {
        // The field is the buffer's last width bytes.
        copy_short(out, end - width, static_cast<size_t>(width));
        return Formatted::Written;
    }
    std::memset(out, ' ', static_cast<size_t>(width - n));
    std::memcpy(out + (width - n), p, static_cast<size_t>(n));
    return Formatted::Written;
}

// The number as text with `dec` decimals, rounded half away from zero on its decimal value
// (15 significant digits); "" when it needs more than `width` characters.
std::string format_number(double x, int width, int dec) {
    if (!std::isfinite(x)) return {};
    bool neg = x < 0;
    double ax = std::fabs(x);
    if (width > 0) {
        std::string out(static_cast<size_t>(width), ' ');
        switch (format_plain_number(x, width, dec, out.data())) {
            case Formatted::Written:
                return out;
            case Formatted::TooWide:
                return {};
            case Formatted::NotHere:
                break;
        }
    }
    std::string digits;  // integer digits followed by `dec` decimals, no point
    if (ax == 0) {
        digits.assign(static_cast<size_t>(dec) + 1, '0');
    } else {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s", printf_number(ax, 'e', 14).c_str());
        // buf: d.dddddddddddddde[+-]xx
        std::string mant;
        mant += buf[0];
        const char* p = buf + 2;
        while (*p && *p != 'e') mant += *p++;
        int exp = std::atoi(p + 1);
        // value = 0.mant * 10^(exp+1); point after (exp+1) digits of mant
        int point = exp + 1;
        // Keep digits up to `dec` places after the point, rounding on the next digit.
        int keep = point + dec;  // number of mantissa digits kept
        std::string kept;
        bool round_up = false;
        if (keep < 0) {
            kept = "";
        } else {
            if (keep < static_cast<int>(mant.size())) {
                round_up = mant[static_cast<size_t>(keep)] >= '5';
                kept = mant.substr(0, static_cast<size_t>(keep));
            } else {
                kept = mant + std::string(static_cast<size_t>(keep) - mant.size(), '0');
            }
        }
        if (keep < 0) kept = "";
        // Place into integer+decimals digits.
        int int_digits = point > 0 ? point : 0;
        int total = int_digits + dec;
        std::string all(static_cast<size_t>(std::max(total, 0)), '0');
        // kept holds mantissa digits starting at position (int_digits - point) in `all`
        int start = int_digits - point;
        for (size_t i = 0; i < kept.size(); ++i) {
            int at = start + static_cast<int>(i);
            if (at >= 0 && at < total) all[static_cast<size_t>(at)] = kept[i];
        }
        if (round_up) {
            int i = total - 1;
            while (i >= 0) {
                if (all[static_cast<size_t>(i)] == '9') {
                    all[static_cast<size_t>(i)] = '0';
                    --i;
                } else {
                    ++all[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                all.insert(all.begin(), '1');
                ++int_digits;
            }
        }
        if (int_digits == 0) {
            all.insert(all.begin(), '0');
            int_digits = 1;
        }
        digits = all;
    }
    size_t int_len = digits.size() - static_cast<size_t>(dec);
    // Strip leading zeros of the integer part (keep one).
    size_t lead = 0;
    while (lead + 1 < int_len && digits[lead] == '0') ++lead;
    std::string text = digits.substr(lead, int_len - lead);
    if (dec > 0) {
        text += '.';
        text.append(digits, int_len, std::string::npos);
    }
    bool all_zero = digits.find_first_not_of('0') == std::string::npos;
    if (neg && !all_zero) text.insert(text.begin(), '-');
    if (static_cast<int>(text.size()) > width) return {};
    return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

// A number written as most fields hold one ([-]digits[.digits], at most fifteen digits): its
// digits as a whole number divided by a power of ten. Both are exact doubles, so the one
// division gives the correctly rounded value, the same as from_chars; false for anything else.
constexpr double kExactPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool plain_decimal(std::string_view s, double& out) {
    size_t i = 0;
    const size_t n = s.size();
    const bool neg = s[0] == '-';
    if (neg) ++i;
    uint64_t m = 0;
    size_t digits = 0, decimals = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
        m = m * 10 + static_cast<uint64_t>(s[i] - '0');
    if (digits == 0) return false;
    if (i < n && s[i] == '.') {
        const size_t from = ++i;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
            m = m * 10 + static_cast<uint64_t>(s[i] - '0');
        decimals = i - from;
        if (decimals == 0) return false;
        digits += decimals;
    }
    if (i != n || digits > 15) return false;
    const double v = static_cast<double>(m) / kExactPow10[decimals];
    out = neg ? -v : v;
    return true;
}

#if defined(__SSE2__)
// The same for a field of at most sixteen bytes, read whole into a vector: the field's bytes
// stand at its end behind blanks, each byte's kind is told for all of them at once, and the
// digits (the point taken out) become one whole number without a step per digit. It takes
// what blanks and plain_decimal take, and gives the same value; a blank field is 0.
bool plain_short_decimal(const char* p, size_t n, double& out) {
    uint64_t lo = kEightBlanks, hi = kEightBlanks;  // the window's bytes 0-7 and 8-15
    if (n >= 8) {
        hi = load8(p + n - 8);
        if (n > 8) {
            const unsigned shift = static_cast<unsigned>(8 * (16 - n));  // blanks before
            lo = shift ? (load8(p) << shift) | (kEightBlanks >> (64 - shift)) : load8(p);
        }
    } else {
        for (size_t i = 0; i < n; ++i)
            hi = (hi >> 8) | (uint64_t{static_cast<unsigned char>(p[i])} << 56);
    }
    const __m128i w = _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const unsigned blank = bits(_mm_cmpeq_epi8(w, _mm_set1_epi8(' ')));
    if (blank == 0xFFFF) {  // a blank field
        out = 0;
        return true;
    }
    const unsigned first = static_cast<unsigned>(std::countr_zero(~blank));
    const bool neg = (bits(_mm_cmpeq_epi8(w, _mm_set1_epi8('-'))) >> first) & 1;
    const unsigned start = first + (neg ? 1 : 0);
    if (start >= 16) return false;
    const unsigned rest = 0xFFFFu & ~((1u << start) - 1);  // the bytes from start on
    const unsigned digit = bits(_mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8('0' - 1)),
                                              _mm_cmplt_epi8(w, _mm_set1_epi8('9' + 1))));
    const unsigned point = bits(_mm_cmpeq_epi8(w, _mm_set1_epi8('.'))) & rest;
    if (((digit | point) & rest) != rest || (point & (point - 1)) != 0) return false;
    const __m128i idx = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i d = _mm_sub_epi8(w, _mm_set1_epi8('0'));
    unsigned decimals = 0, lowest = start;  // lowest: where the digits begin
    if (point) {
        const unsigned q = static_cast<unsigned>(std::countr_zero(point));
        if (q == start || q == 15) return false;  // a digit before the point and after it
        decimals = 15 - q;
        // The bytes up to the point moved one on, over it.
        const __m128i upto = _mm_cmplt_epi8(idx, _mm_set1_epi8(static_cast<char>(q + 1)));
        d = _mm_or_si128(_mm_and_si128(upto, _mm_slli_si128(d, 1)), _mm_andnot_si128(upto, d));
        ++lowest;
    } else if (start == 0) {
        return false;  // sixteen digits
    }
    d = _mm_and_si128(d, _mm_cmpgt_epi8(idx, _mm_set1_epi8(static_cast<char>(lowest - 1))));
    // Sixteen digits, the first the highest: pairs, fours, eights, then the two eights.
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs =
        _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(d, zero), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10)),
                        _mm_madd_epi16(_mm_unpackhi_epi8(d, zero), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10)));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_set_epi16(1, 10000, 1, 10000, 1, 10000, 1, 10000));
    const uint64_t m =
        uint64_t{static_cast<uint32_t>(_mm_cvtsi128_si32(eights))} * 100000000u +
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(eights, 4)));
    const double v = static_cast<double>(m) / kExactPow10[decimals];
    out = neg ? -v : v;
    return true;
}
#endif

double parse_number(std::string_view raw) {
    // A number as this program writes one (blanks, then [-]digits[.digits] up to the end) is
    // read at once.
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        double v = 0;
        if (raw.size() <= 16 && plain_short_decimal(raw.data(), raw.size(), v)) return v;
    }
#endif
    {
        const size_t b = leading_blanks(raw);
        double v = 0;
        if (b < raw.size() && plain_decimal(raw.substr(b), v)) return v;
    }
    size_t b = 0, e = raw.size();
    while (b < e && (raw[b] == ' ' || raw[b] == '\0')) ++b;
    while (e > b && (raw[e - 1] == ' ' || raw[e - 1] == '\0')) --e;
    if (b == e) return 0;
    std::string_view s = raw.substr(b, e - b);
    if (s[0] == '+') s.remove_prefix(1);
    double v = 0;
    if (!s.empty() && plain_decimal(s, v)) return v;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc()) return 0;
    (void)p;
    return v;
}

[[noreturn]] void type_error(const Field& f, const Value& v) {
    throw RuntimeError("DBFIELDPUT",
                       "data type error: field " + f.name + " (" + std::string(1, f.type) +
                           ") cannot take a " + type_name(v.type()) + " value",
                       expr::EG_DATATYPE);
}

}  // namespace

double decode_number(std::string_view raw) {
    return parse_number(raw);
}

Date decode_date(std::string_view raw) {
    if (raw.size() != 8) return Date{};
    for (int i = 0; i < 8; ++i)
        if (raw[static_cast<size_t>(i)] < '0' || raw[static_cast<size_t>(i)] > '9') return Date{};
    const int y =
        (raw[0] - '0') * 1000 + (raw[1] - '0') * 100 + (raw[2] - '0') * 10 + (raw[3] - '0');
    const int m = (raw[4] - '0') * 10 + (raw[5] - '0');
    const int d = (raw[6] - '0') * 10 + (raw[7] - '0');
    return make_date(y, m, d);
}

Value decode_field(const Field& f, std::string_view raw) {
    switch (f.type) {
        case 'C':
            return Value(std::string(raw));
        case 'N':
        case 'F':
            return Value(parse_number(raw), f.length, f.decimals);
        case 'D':
            return Value(decode_date(raw));
        case 'L': {
            char c = raw.empty() ? ' ' : raw[0];
            return Value(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        case 'I': {
            int32_t v = static_cast<int32_t>(get32(raw, 0));
            return Value(static_cast<double>(v), 10, 0);
        }
        case 'B': {
            double v;
            std::memcpy(&v, raw.data(), 8);
            if (!std::isfinite(v)) v = 0;
            return Value(v, 20, f.decimals);
        }
        case 'Y': {
            int64_t v;
            std::memcpy(&v, raw.data(), 8);
            return Value(static_cast<double>(v) / 10000.0, 20, 4);
        }
        case 'T': {
            int32_t jd = static_cast<int32_t>(get32(raw, 0));
            return Value(Date{jd > 0 ? jd : 0});
        }
        case 'M':
        case 'G':
        case 'P':
            return Value::memo("");
        default:
            return Value(std::string(raw));
    }
}

std::optional<uint32_t> parse_memo_block(const Field& f, std::string_view raw) {
    if (f.length == 4) return get32(raw, 0);
    // A block number in digits with blanks (or NUL bytes) around it; blanks alone, or 0, is an
    // empty memo (block 0 is the memo file's header, so it never holds a memo).
    size_t i = 0;
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\0')) ++i;
    uint64_t n = 0;
    size_t digits = 0;
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '9'; ++i, ++digits) {
        n = n * 10 + static_cast<uint64_t>(raw[i] - '0');
        if (n > 0xFFFFFFFFu) return std::nullopt;
    }
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\0')) ++i;
    if (i != raw.size()) return std::nullopt;
    return static_cast<uint32_t>(n);
}

uint32_t memo_block(const Field& f, std::string_view raw) {
    return parse_memo_block(f, raw).value_or(0);
}

void encode_memo_block(const Field& f, uint32_t block, char* raw) {
    if (f.length == 4) {
        put32(raw, block);
        return;
    }
    std::memset(raw, ' ', static_cast<size_t>(f.length));
    if (block == 0) return;
    std::string s = std::to_string(block);
    std::memcpy(raw + f.length - static_cast<int>(s.size()), s.data(), s.size());
}

std::string_view plain_number_text(std::string_view raw, int dec, size_t max_int,
                                   size_t max_digits) {
    if (dec < 0) return {};
    // Read from the end: the decimals and the point, the integer digits, a minus, and blanks
    // before them.
    const char* p = raw.data();
    size_t i = raw.size();
    unsigned nonzero = 0;  // the bits of the digits that are not 0
    if (dec > 0) {
        const size_t decimals = static_cast<size_t>(dec);
        if (i < decimals + 2) return {};
        for (const size_t end = i - decimals; i > end;) {
            const unsigned d = static_cast<unsigned char>(p[--i]) - unsigned{'0'};
            if (d > 9) return {};
            nonzero |= d;
        }
        if (p[--i] != '.') return {};
    }
    const size_t point = i;
    for (; i > 0; --i) {
        const unsigned d = static_cast<unsigned char>(p[i - 1]) - unsigned{'0'};
        if (d > 9) break;
        nonzero |= d;
    }
    const size_t whole = point - i;
    if (whole == 0 || whole > max_int || whole + static_cast<size_t>(dec) > max_digits) return {};
    if (whole > 1 && p[i] == '0') return {};
    if (i > 0 && p[i - 1] == '-') {
        if (nonzero == 0) return {};
        --i;
    }
    if (!all_blanks(p, i)) return {};
    return raw.substr(i);
}

void encode_number(const Field& f, double x, char* raw) {
    Formatted done = Formatted::NotHere;
    if (f.length > 0) done = format_plain_number(x, f.length, f.decimals, raw);
    if (done == Formatted::Written) return;
    std::string s =
        done == Formatted::TooWide ? std::string() : format_number(x, f.length, f.decimals);
    if (s.empty())
        throw RuntimeError(
            "DBFIELDPUT",
            "data width error: " + printf_number(x, 'f', 6) + " does not fit field " + f.name,
            expr::EG_DATAWIDTH);
    std::memcpy(raw, s.data(), static_cast<size_t>(f.length));
}

void encode_number_field(const Field& f, double x, char* raw) {
    if (f.type == 'N' || f.type == 'F')
        encode_number(f, x, raw);
    else
        encode_field(f, Value(x), raw);
}

void encode_text_field(const Field& f, std::string_view text, char* raw) {
    if (f.type != 'C') {
        encode_field(f, Value(std::string(text)), raw);
        return;
    }
    const size_t len = static_cast<size_t>(f.length);
    check_field_cut("a record", f.name, len, text);
    const size_t n = std::min(len, text.size());
    std::memcpy(raw, text.data(), n);
    if (n < len) std::memset(raw + n, ' ', len - n);
}

namespace {

// A date into the eight bytes of a date field, as encode_field writes it.
void encode_date(Date date, char* raw) {
    if (date.empty()) {
        std::memset(raw, ' ', 8);
        return;
    }
    int y, m, d;
    split_date(date, y, m, d);
    y = std::clamp(y, 0, 9999);
    const int parts[] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10,
                         m / 10,   m % 10,       d / 10,      d % 10};
    for (int i = 0; i < 8; ++i) raw[i] = static_cast<char>('0' + parts[i]);
}

// A number written as format_plain_number writes it, of at most twelve digits: read back and
// written with `dec` decimals it gives the same text (the value is within a millionth of a unit
// of its last digit of those digits, far from a rounding half).
std::string_view written_number(std::string_view raw, int dec) {
    return dec <= 9 ? plain_number_text(raw, dec, 12, 12) : std::string_view();
}

}  // namespace

void copy_field(const Field& from, std::string_view value, const Field& to, char* raw) {
    const size_t len = static_cast<size_t>(to.length);
    if (from.type == 'C' && to.type == 'C') {
        check_field_cut("a record", to.name, len, value);
        const size_t n = std::min(len, value.size());
        std::memcpy(raw, value.data(), n);
        if (n < len) std::memset(raw + n, ' ', len - n);
        return;
    }
    if (from.type == 'L' && to.type == 'L' && !value.empty() &&
        (value[0] == 'T' || value[0] == 'F')) {
        raw[0] = value[0];
        return;
    }
    if ((from.type == 'N' || from.type == 'F') && (to.type == 'N' || to.type == 'F')) {
        const std::string_view text = written_number(value, to.decimals);
        if (!text.empty() && text.size() <= len) {
            // The bytes are the blanks before the text: of the same width they are copied whole.
            if (value.size() == len) {
                std::memcpy(raw, value.data(), len);
                return;
            }
            std::memset(raw, ' ', len - text.size());
            std::memcpy(raw + (len - text.size()), text.data(), text.size());
            return;
        }
        // Any other text (blanks, other decimals) read and written again, as its value would be
        // (blanks read as nothing).
        encode_number(to, all_blanks(value.data(), value.size()) ? 0.0 : parse_number(value), raw);
        return;
    }
    if (from.type == 'D' && to.type == 'D') {
        encode_date(decode_date(value), raw);
        return;
    }
    encode_field(to, decode_field(from, value), raw);
}

void encode_field(const Field& f, const Value& v, char* raw) {
    const size_t len = static_cast<size_t>(f.length);
    switch (f.type) {
        case 'N':
        case 'F':
            if (!v.is_num()) type_error(f, v);
            encode_number(f, v.num(), raw);
            return;
        case 'D':
            if (!v.is_date()) type_error(f, v);
            encode_date(v.date(), raw);
            return;
        case 'L':
            if (!v.is_log()) type_error(f, v);
            raw[0] = v.log() ? 'T' : 'F';
            return;
        case 'I': {
            if (!v.is_num()) type_error(f, v);
            double r = std::round(v.num());
            if (!(r >= -2147483648.0 && r <= 2147483647.0))
                throw RuntimeError("DBFIELDPUT", "data width error: field " + f.name,
                                   expr::EG_DATAWIDTH);
            put32(raw, static_cast<uint32_t>(static_cast<int32_t>(r)));
            return;
        }
        case 'B': {
            if (!v.is_num()) type_error(f, v);
            double d = v.num();
            std::memcpy(raw, &d, 8);
            return;
        }
        case 'Y': {
            if (!v.is_num()) type_error(f, v);
            double r = std::round(v.num() * 10000.0);
            if (!(std::fabs(r) < 9.2e18))
                throw RuntimeError("DBFIELDPUT", "data width error: field " + f.name,
                                   expr::EG_DATAWIDTH);
            int64_t i = static_cast<int64_t>(r);
            std::memcpy(raw, &i, 8);
            return;
        }
        case 'T': {
            if (!v.is_date()) type_error(f, v);
            put32(raw, static_cast<uint32_t>(v.date().jd));
            put32(raw + 4, 0);
            return;
        }
        case 'M':
        case 'G':
        case 'P':
            type_error(f, v);
        default: {
            if (!v.is_char()) type_error(f, v);
            const std::string& s = v.str();
            check_field_cut("a record", f.name, len, s);
            size_t n = std::min(len, s.size());
            std::memcpy(raw, s.data(), n);
            if (n < len) std::memset(raw + n, ' ', len - n);
            return;
        }
    }
}

}  // namespace platform::db
