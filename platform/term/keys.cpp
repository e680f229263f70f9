#include "platform/term/keys.h"

#include <cctype>
#include <cstring>

namespace platform::term {

namespace {

// Alt codes of the letters in keyboard rows, as the runtime numbers them.
constexpr const char* kAltRow1 = "QWERTYUIOP";  // 272..281
constexpr const char* kAltRow2 = "ASDFGHJKL";   // 286..294
constexpr const char* kAltRow3 = "ZXCVBNM";     // 300..306

}  // namespace

int function_key(int n, int modifier) {
    if (n < 1 || n > 12) return 0;
    if (n <= 10) {
        switch (modifier) {
            case 0:
                return n == 1 ? K_F1 : -(n - 1);
            case 1:
                return -(9 + n);
            case 2:
                return -(19 + n);
            case 3:
                return -(29 + n);
            default:
                return 0;
        }
    }
    int k = n - 11;  // 0 for F11, 1 for F12
    switch (modifier) {
        case 0:
            return -40 - k;
        case 1:
            return -42 - k;
        case 2:
            return -44 - k;
        case 3:
            return -46 - k;
        default:
            return 0;
    }
}

int alt_key(char c) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= '1' && u <= '9') return K_ALT_1 + (u - '1');
    if (u == '0') return K_ALT_0;
    if (const char* p = std::strchr(kAltRow1, u); p && u)
        return 272 + static_cast<int>(p - kAltRow1);
    if (const char* p = std::strchr(kAltRow2, u); p && u)
        return 286 + static_cast<int>(p - kAltRow2);
    if (const char* p = std::strchr(kAltRow3, u); p && u)
        return 300 + static_cast<int>(p - kAltRow3);
    return 0;
}

char alt_key_char(int code) {
    if (code >= 272 && code <= 281) return kAltRow1[code - 272];
    if (code >= 286 && code <= 294) return kAltRow2[code - 286];
    if (code >= 300 && code <= 306) return kAltRow3[code - 300];
    if (code >= K_ALT_1 && code <= K_ALT_9) return static_cast<char>('1' + code - K_ALT_1);
    if (code == K_ALT_0) return '0';
    return 0;
}

std::string key_name(int code) {
    switch (code) {
        case K_ENTER:
            return "Enter";
        case K_ESC:
            return "Esc";
        case K_TAB:
            return "Tab";
        case K_BS:
            return "Backspace";
        case K_UP:
            return "Up";
        case K_DOWN:
            return "Down";
        case K_LEFT:
            return "Left";
        case K_RIGHT:
            return "Right";
        case K_PGUP:
            return "PgUp";
        case K_PGDN:
            return "PgDn";
        case K_HOME:
            return "Home";
        case K_END:
            return "End";
        case K_INS:
            return "Ins";
        case K_DEL:
            return "Del";
        case K_CTRL_W:
            return "Ctrl+W";
        case K_SH_TAB:
            return "Shift+Tab";
        case K_CTRL_BS:
            return "Ctrl+Backspace";
        case K_SPACE:
            return "Space";
        default:
            break;
    }
    for (int m = 0; m < 4; ++m)
        for (int n = 1; n <= 12; ++n)
            if (function_key(n, m) == code) {
                static const char* mods[] = {"", "Shift+", "Ctrl+", "Alt+"};
                return std::string(mods[m]) + "F" + std::to_string(n);
            }
    if (char c = alt_key_char(code)) return std::string("Alt+") + c;
    if (code > 0 && code < 27) return std::string("Ctrl+") + static_cast<char>('A' + code - 1);
    if (code > 32 && code < 256) return std::string(1, static_cast<char>(code));
    return "#" + std::to_string(code);
}

}  // namespace platform::term
