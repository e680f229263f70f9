// The DBF file layout: header, field descriptors and field values, as dBase III and FoxPro
// write them. Pure functions over bytes, so that the reader can be checked on damaged input.
//
// Header (32 bytes, little-endian): version, last update (year - 1900, month, day), record
// count (4), header length (2), record length (2), 16 reserved bytes of which byte 28 holds the
// table flags (0x01 structural compound index, 0x02 memo, 0x04 database container) and byte 29
// the code page mark, and byte 14 the mark of records written past the count (below); then one
// 32-byte descriptor per field (name 11 bytes zero-padded, type, displacement (4), length,
// decimals, flags, reserved), the terminator 0x0D, and for Visual FoxPro 263 bytes of back-link.
// Records follow: the deletion flag (' ' or '*') and the fields; the file ends with 0x1A. A
// character field wider than 255 (up to 65535) keeps the low byte of its width in the length byte
// and the high byte in the decimals byte (not in Visual FoxPro).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {

inline constexpr uint8_t kVersionDbase3 = 0x03;
inline constexpr uint8_t kVersionDbase3Memo = 0x83;
inline constexpr uint8_t kVersionFoxProMemo = 0xF5;
inline constexpr uint8_t kVersionFoxBase = 0xFB;
inline constexpr uint8_t kVersionVisualFoxPro = 0x30;
inline constexpr uint8_t kVersionVisualFoxProAuto = 0x31;

inline constexpr uint8_t kFlagStructuralIndex = 0x01;
inline constexpr uint8_t kFlagMemo = 0x02;

inline constexpr uint8_t kCodePage852 = 0x64;
inline constexpr uint8_t kCodePageMazovia = 0x69;
inline constexpr uint8_t kCodePage1250 = 0xC8;

// The code page a header's mark (byte 29) names, as its number (852, 620 for Mazovia, 1250,
// 437 ...); 0 for no mark or one no writer gives. Writers name one code page by several marks
// (852 is 0x64 in most, 0x1F, 0x22, 0x23, 0x40 or 0x87 in others).
int codepage_of_mark(uint8_t mark);

inline constexpr char kDeletedMark = '*';
inline constexpr char kLiveMark = ' ';
inline constexpr char kEndOfFile = 0x1A;

// Header byte 14 (dBase IV's mark of an unfinished transaction): set by this program before
// records are written past the header's count and cleared by the write of the count that takes
// them in. With the mark set they are the trace of an append in progress (or of one whose
// station died): an opening that finds nobody appending cuts them off, and the next append
// under the header lock writes over them, what it does not cover cut off before the mark is
// cleared. Other programs append without the mark, one record at a time, the record before the
// count: records past the count of a file whose mark is clear are theirs (one for each of their
// appends that died before its count). Whole, each is a record (as they read them, counting
// records from the file's size): an opening that finds nobody appending writes the count that
// takes them in. Cut short, the last is no record, and the next append writes over it. Bytes
// past the count that do not start with a deletion mark are no record: the table is damaged.
inline constexpr size_t kAppendingMarkAt = 14;

// A field as the caller describes it (CREATE_DBF rows).
struct FieldDef {
    std::string name;  // at most 10 characters; stored upper case
    char type = 'C';   // C N F D L M (and I B Y T read)
    int length = 0;
    int decimals = 0;

    bool operator==(const FieldDef&) const = default;
};

// A field as stored.
struct Field {
    std::string name;  // upper case
    char type = 'C';
    int length = 0;
    int decimals = 0;
    uint32_t offset = 0;  // from the start of the record (byte 0 is the deletion flag)
    uint8_t flags = 0;
};

// A field whose record bytes point into the memo file (text, picture or general field).
inline bool is_memo_type(char type) {
    return type == 'M' || type == 'G' || type == 'P';
}

enum class MemoKind { None, Dbt, Fpt };

struct Header {
    uint8_t version = kVersionDbase3;
    int year = 0, month = 0, day = 0;  // last update
    uint32_t record_count = 0;
    uint16_t header_length = 0;
    uint16_t record_length = 0;
    uint8_t table_flags = 0;
    uint8_t codepage = 0;
    bool appending = false;  // byte 14 set: records past the count are being appended
    std::vector<Field> fields;

    MemoKind memo_kind() const;
    bool visual_foxpro() const {
        return version == kVersionVisualFoxPro || version == kVersionVisualFoxProAuto;
    }
};

// The length of the fixed part to read before the descriptors can be parsed.
inline constexpr size_t kHeaderPrefix = 32;

// Parses a header from the file's first bytes (at least header_length of them when available).
// file_size lets the reader check the counts against what the file holds; the record count is
// lowered to the records really present. Throws FileError naming `path` on anything that makes
// no sense: too short, unknown version, lengths that disagree, bad descriptors, no terminator.
Header parse_header(std::string_view bytes, uint64_t file_size, const std::string& path);

// The damage of a file holding `past` whole records after the `count` its header names, with
// no append in progress.
std::string past_count_text(uint64_t past, uint32_t count);

// Builds a header for new fields (descriptor offsets computed, names upper-cased); throws
// FileError naming `path` on a bad field list (empty, bad names, duplicates, bad lengths).
Header make_header(const std::vector<FieldDef>& defs, uint8_t version, uint8_t codepage,
                   uint8_t table_flags, const std::string& path);
// The header bytes (with terminator, and the back-link area for Visual FoxPro).
std::string encode_header(const Header& h);
// Bytes 1..7: date of last update and record count.
void encode_counts(const Header& h, char out[7]);

// A blank record: live mark and every field blank (numbers, dates and texts as spaces, binary
// fields as zeros).
std::string blank_record(const Header& h);

// Field values. decode never throws: unreadable contents give the type's empty value.
// Memo fields give the block number through parse_memo_block instead: 0 when empty (blanks or
// 0), nothing when the field holds no block number (a damaged pointer). memo_block reads the
// latter as 0, for a write that replaces whatever the field held.
Value decode_field(const Field& f, std::string_view raw);
// What decode_field gives of a numeric ('N', 'F') or a date ('D') field, without the Value.
double decode_number(std::string_view raw);
Date decode_date(std::string_view raw);
std::optional<uint32_t> parse_memo_block(const Field& f, std::string_view raw);
uint32_t memo_block(const Field& f, std::string_view raw);
// Encodes a value into raw (f.length bytes). Throws RuntimeError with expr::EG_DATATYPE for a value
// of the wrong type and expr::EG_DATAWIDTH for a number that does not fit.
void encode_field(const Field& f, const Value& v, char* raw);
void encode_memo_block(const Field& f, uint32_t block, char* raw);
// What encode_field writes of a number (throwing as it does), without the Value: encode_number
// into a numeric field ('N', 'F'), encode_number_field and encode_text_field into a field of any
// type (a number, a text).
void encode_number(const Field& f, double x, char* raw);
void encode_number_field(const Field& f, double x, char* raw);
void encode_text_field(const Field& f, std::string_view text, char* raw);
// Writes into raw (to.length bytes) what encode_field writes there of the value decode_field
// reads from `from`'s bytes `value`, throwing as it does: a text into a text field, a logical
// value as T or F and a number as this program writes it into a field of its decimals are
// copied as they stand (blank-padded or cut as encode_field pads or cuts); anything else passes
// through the Value.
void copy_field(const Field& from, std::string_view value, const Field& to, char* raw);
// The text of a number in raw as this program writes it with dec decimals, after its leading
// blanks: a minus before a number that is not zero, the integer digits without leading zeros
// (one 0 before the point of a fraction under one), the point and dec decimals; at most
// max_int integer digits and max_digits digits in all. Empty for any other bytes.
std::string_view plain_number_text(std::string_view raw, int dec, size_t max_int,
                                   size_t max_digits);

}  // namespace platform::db
