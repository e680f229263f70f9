// The KSeF number of an invoice: 35 characters, "NNNNNNNNNN-YYYYMMDD-XXXXXXXXXXXX-CC": the
// seller's NIP, the date KSeF took the invoice, a technical part of 12 upper-case hexadecimal
// digits and the CRC-8 (polynomial 0x07, initial value 0) of the first 32 characters written
// as two upper-case hexadecimal digits.
#pragma once
#include <string>
#include <string_view>

namespace ksef {

// Whether year, month and day name a day of the calendar.
bool real_day(int year, int month, int day);
// The checksum of the data part as two upper-case hexadecimal digits.
std::string ksef_crc8_hex(std::string_view data);
// Whether the text is a KSeF number of the documented form (its date a real day) with a right
// checksum.
bool valid_ksef_number(std::string_view number);

}  // namespace ksef
