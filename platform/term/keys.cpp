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

bool escape_sequence_whole(std::string_view rest) {
    if (rest.size() < 2 || (rest[0] != '[' && rest[0] != 'O')) return false;
    for (size_t i = 1; i + 1 < rest.size(); ++i)
        if (rest[i] < 0x30 || rest[i] > 0x3F) return false;  // parameters only
    const char last = rest.back();
    return last >= 0x40 && last <= 0x7E;
}

int escape_sequence_key(std::string_view rest) {
    if (!escape_sequence_whole(rest)) return 0;
    const char final_byte = rest.back();
    // "<number>;<modifier>" or "<number>"; "1;5" before a letter is Ctrl with that key.
    const std::string_view params = rest.substr(1, rest.size() - 2);
    int number = 0, modifier = 1;
    {
        const size_t semi = params.find(';');
        const std::string_view first = params.substr(0, semi);
        const std::string_view second =
            semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
        auto whole = [](std::string_view t, int& out) {
            if (t.empty()) return true;
            if (t.size() > 3) return false;
            out = 0;
            for (char c : t) {
                if (c < '0' || c > '9') return false;
                out = out * 10 + (c - '0');
            }
            return true;
        };
        if (!whole(first, number) || !whole(second, modifier)) return 0;
    }
    // Ctrl (5) and Alt (3) have codes of their own for the moving keys; any other modifier
    // reads as the key alone.
    struct Moving {
        int plain, ctrl, alt;
    };
    auto moving = [modifier](Moving m) {
        return modifier == 5 ? m.ctrl : modifier == 3 ? m.alt : m.plain;
    };
    static constexpr Moving kUp{K_UP, K_CTRL_UP, K_ALT_UP}, kDown{K_DOWN, K_CTRL_DOWN, K_ALT_DOWN},
        kRight{K_RIGHT, K_CTRL_RIGHT, K_ALT_RIGHT}, kLeft{K_LEFT, K_CTRL_LEFT, K_ALT_LEFT},
        kHome{K_HOME, K_CTRL_HOME, K_ALT_HOME}, kEnd{K_END, K_CTRL_END, K_ALT_END},
        kPgUp{K_PGUP, K_CTRL_PGUP, K_ALT_PGUP}, kPgDn{K_PGDN, K_CTRL_PGDN, K_ALT_PGDN},
        kIns{K_INS, K_CTRL_INS, K_ALT_INS}, kDel{K_DEL, K_CTRL_DEL, K_ALT_DEL};
    switch (final_byte) {
        case 'A':
            return moving(kUp);
        case 'B':
            return moving(kDown);
        case 'C':
            return moving(kRight);
        case 'D':
            return moving(kLeft);
        case 'H':
            return moving(kHome);
        case 'F':
            return moving(kEnd);
        case 'M':
            return rest[0] == 'O' ? K_ENTER : 0;  // the keypad's Enter
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return modifier == 1 ? function_key(final_byte - 'P' + 1) : 0;
        case '~':
            break;
        default:
            return 0;
    }
    switch (number) {
        case 1:
        case 7:
            return moving(kHome);
        case 4:
        case 8:
            return moving(kEnd);
        case 2:
            return moving(kIns);
        case 3:
            return moving(kDel);
        case 5:
            return moving(kPgUp);
        case 6:
            return moving(kPgDn);
        default:
            break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
    static constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int f = 0; f < 12; ++f)
        if (kFunctionNumbers[f] == number) return modifier == 1 ? function_key(f + 1) : 0;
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
