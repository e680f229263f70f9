/*
 * Reads a table record by record and throws a FileError at the first thing its stored bytes cannot
 * mean. check_records settles the code-page mark once, then moves the table through its records in
 * number order and hands the raw bytes of each field to field_fault, which picks a test by field
 * type. The tests return a short reason, or an empty string when the bytes pass, and check_records
 * puts the record number and field name in front of it. The table is left on the last record it
 * reached.
 */
#include "platform/db/record_check.h"

#include <algorithm>
#include <cctype>

#include "platform/core/dates.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"

namespace platform::db {

namespace {

// The cast matters: isdigit is undefined for a negative char, which bytes above 127 can be.
bool digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string number_fault(const Field& f, std::string_view raw) {
    size_t i = 0;
    while (i < raw.size() && raw[i] == ' ') ++i;
    if (i == raw.size()) return {};  // blank: no value
    std::string_view v = raw.substr(i);
    if (v.back() == ' ') return "a number not aligned right";
    // One minus is taken off, so "-5" passes, while "- 5" and "--5" fail the digit test below.
    if (v[0] == '-') v.remove_prefix(1);
    const size_t point = v.find('.');
    const std::string_view whole = v.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? "" : v.substr(point + 1);
    // Either side of the point may be empty but not both: "5." and ".5" pass, "." and "-" do not.
    // A second point lands in part and fails as a non-digit.
    if (!std::all_of(whole.begin(), whole.end(), digit) ||
        !std::all_of(part.begin(), part.end(), digit) || (whole.empty() && part.empty()))
        return "no number";
    if (part.size() > static_cast<size_t>(f.decimals) && point != std::string_view::npos &&
        f.decimals > 0)
        return "more decimals than the field has";
    return {};
}

std::string date_fault(std::string_view raw) {
    if (raw.find_first_not_of(' ') == std::string_view::npos) return {};
    if (raw.size() != 8 || !std::all_of(raw.begin(), raw.end(), digit)) return "no date";
    const int y = std::stoi(std::string(raw.substr(0, 4)));
    const int m = std::stoi(std::string(raw.substr(4, 2)));
    const int d = std::stoi(std::string(raw.substr(6, 2)));
    int yy = 0, mm = 0, dd = 0;
    // The range test lets 20230230 through; turning it into a date and back must give the same
    // year, month and day, which 30 February cannot.
    if (m < 1 || m > 12 || d < 1 || d > 31 || !split_date(make_date(y, m, d), yy, mm, dd) ||
        yy != y || mm != m || dd != d)
        return "no day of the calendar";
    return {};
}

// The data's code page as a header mark names it; 0 where no mark names it alone.
int data_codepage_number() {
    switch (text::data_codepage()) {
        case text::kLatin2:
            return 852;
        case text::kMazovia:
            return 620;
        case text::kWin1250:
            return 1250;
        default:
            return 0;
    }
}

}  // namespace

std::string field_fault(const Field& f, std::string_view raw) {
    switch (f.type) {
        case 'N':
        case 'F':
            return number_fault(f, raw);
        case 'D':
            return date_fault(raw);
        case 'L':
            // The size test comes first, so raw[0] is not read from an empty field.
            return raw.size() == 1 &&
                           std::string_view("TtFfYyNn? ").find(raw[0]) != std::string_view::npos
                       ? std::string()
                       : "no logical value";
        default:
            return {};
    }
}

void check_records(Table& t) {
    const uint8_t mark = t.header().codepage;
    // A 0 on either side means the page is not known, and the comparison is then left out.
    const int written = codepage_of_mark(mark), data = data_codepage_number();
    if (written != 0 && data != 0 && written != data)
        throw FileError(t.path(), "table damaged: its code-page mark " + std::to_string(mark) +
                                      " names code page " + std::to_string(written) +
                                      ", not the data's " + std::to_string(data));
    const uint32_t n = t.record_count();
    const auto& fields = t.fields();
    // Deleted records are checked like live ones. An empty table passes once its mark has.
    for (uint32_t r = 1; r <= n; ++r) {
        t.go_to(r);
        const std::string_view image = t.image();
        if (image.empty() || (image[0] != kLiveMark && image[0] != kDeletedMark))
            throw FileError(t.path(),
                            "table damaged: record " + std::to_string(r) + " has no deletion mark");
        for (size_t i = 0; i < fields.size(); ++i)
            if (std::string why = field_fault(fields[i], t.raw(static_cast<int>(i))); !why.empty())
                throw FileError(t.path(), "table damaged: record " + std::to_string(r) +
                                              ", field " + fields[i].name + ": " + why);
    }
}

}  // namespace platform::db
