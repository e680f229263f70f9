// KSeF number checksum and form; see ksef_number.h.
#include "ksef_sender/ksef_number.h"

#include <cstdint>
#include <cstdio>

namespace ksef {

// Checks the number by form first, then by date, and last by checksum. The CRC is worked out bit
// by bit, highest bit first, with no table: the single byte 0x01 gives "07", and empty data gives
// "00".
std::string ksef_crc8_hex(std::string_view data) {
    uint8_t crc = 0;
    for (unsigned char c : data) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : (crc << 1));
    }
    char out[3];
    std::snprintf(out, sizeof out, "%02X", crc);
    return out;
}

bool real_day(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is tested first, which keeps days[m - 1] inside the table. 29 February passes for
    // 2000 but not for 1900.
    return m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool valid_ksef_number(std::string_view n) {
    // The length test must come first, as the fixed positions read after it rely on it.
    if (n.size() != 35 || n[10] != '-' || n[19] != '-' || n[32] != '-') return false;
    auto digits = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (n[i] < '0' || n[i] > '9') return false;
        return true;
    };
    auto hex = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (!((n[i] >= '0' && n[i] <= '9') || (n[i] >= 'A' && n[i] <= 'F'))) return false;
        return true;
    };
    if (!digits(0, 10) || !digits(11, 19) || !hex(20, 32) || !hex(33, 35)) return false;
    // The date part is a real day.
    int y = 0, m = 0, d = 0;
    for (size_t i = 11; i < 15; ++i) y = y * 10 + (n[i] - '0');
    for (size_t i = 15; i < 17; ++i) m = m * 10 + (n[i] - '0');
    for (size_t i = 17; i < 19; ++i) d = d * 10 + (n[i] - '0');
    if (y < 2000 || !real_day(y, m, d)) return false;
    // The checksum covers characters 0 to 31, leaving out the dash at 32.
    return ksef_crc8_hex(n.substr(0, 32)) == n.substr(33, 2);
}

}  // namespace ksef
