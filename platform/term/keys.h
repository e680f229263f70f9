// Key codes as the runtime reports them (INKEY, LASTKEY, SETKEY).
//
// Printable characters are their byte in the data code page (32..255). Control keys, function
// keys and Alt combinations have the runtime's numbers below; several keys share a code
// (Ctrl+End and Ctrl+W are both 23, Ctrl+Left and Ctrl+Z both 26), as on the original console.
#pragma once

#include <string>
#include <string_view>

namespace platform::term {

// Editing and movement.
inline constexpr int K_NONE = 0;
inline constexpr int K_ENTER = 13;
inline constexpr int K_RETURN = 13;
inline constexpr int K_CTRL_ENTER = 10;
inline constexpr int K_ESC = 27;
inline constexpr int K_TAB = 9;
inline constexpr int K_SH_TAB = 271;
inline constexpr int K_CTRL_TAB = 404;
inline constexpr int K_ALT_TAB = 421;
inline constexpr int K_BS = 8;
inline constexpr int K_CTRL_BS = 127;
inline constexpr int K_ALT_BS = 270;
inline constexpr int K_INS = 22;
inline constexpr int K_DEL = 7;
inline constexpr int K_HOME = 1;
inline constexpr int K_END = 6;
inline constexpr int K_UP = 5;
inline constexpr int K_DOWN = 24;
inline constexpr int K_LEFT = 19;
inline constexpr int K_RIGHT = 4;
inline constexpr int K_PGUP = 18;
inline constexpr int K_PGDN = 3;
inline constexpr int K_SPACE = 32;

// Ctrl + movement.
inline constexpr int K_CTRL_PGUP = 31;
inline constexpr int K_CTRL_PGDN = 30;
inline constexpr int K_CTRL_HOME = 29;
inline constexpr int K_CTRL_END = 23;
inline constexpr int K_CTRL_LEFT = 26;
inline constexpr int K_CTRL_RIGHT = 2;
inline constexpr int K_CTRL_UP = 397;
inline constexpr int K_CTRL_DOWN = 401;
inline constexpr int K_CTRL_INS = 402;
inline constexpr int K_CTRL_DEL = 403;
inline constexpr int K_CTRL_MINUS = 398;  // keypad minus
inline constexpr int K_CTRL_PLUS = 400;   // keypad plus

// Alt + movement and editing.
inline constexpr int K_ALT_ENTER = 284;
inline constexpr int K_ALT_ESC = 257;
inline constexpr int K_ALT_UP = 408;
inline constexpr int K_ALT_DOWN = 416;
inline constexpr int K_ALT_LEFT = 411;
inline constexpr int K_ALT_RIGHT = 413;
inline constexpr int K_ALT_HOME = 407;
inline constexpr int K_ALT_END = 415;
inline constexpr int K_ALT_PGUP = 409;
inline constexpr int K_ALT_PGDN = 417;
inline constexpr int K_ALT_INS = 418;
inline constexpr int K_ALT_DEL = 419;
inline constexpr int K_ALT_MINUS = 330;  // keypad minus
inline constexpr int K_ALT_PLUS = 334;   // keypad plus

// Ctrl + letter: the letter's place in the alphabet.
inline constexpr int K_CTRL_A = 1;
inline constexpr int K_CTRL_B = 2;
inline constexpr int K_CTRL_C = 3;
inline constexpr int K_CTRL_D = 4;
inline constexpr int K_CTRL_E = 5;
inline constexpr int K_CTRL_F = 6;
inline constexpr int K_CTRL_G = 7;
inline constexpr int K_CTRL_H = 8;
inline constexpr int K_CTRL_I = 9;
inline constexpr int K_CTRL_J = 10;
inline constexpr int K_CTRL_K = 11;
inline constexpr int K_CTRL_L = 12;
inline constexpr int K_CTRL_M = 13;
inline constexpr int K_CTRL_N = 14;
inline constexpr int K_CTRL_O = 15;
inline constexpr int K_CTRL_P = 16;
inline constexpr int K_CTRL_Q = 17;
inline constexpr int K_CTRL_R = 18;
inline constexpr int K_CTRL_S = 19;
inline constexpr int K_CTRL_T = 20;
inline constexpr int K_CTRL_U = 21;
inline constexpr int K_CTRL_V = 22;
inline constexpr int K_CTRL_W = 23;
inline constexpr int K_CTRL_X = 24;
inline constexpr int K_CTRL_Y = 25;
inline constexpr int K_CTRL_Z = 26;

// Alt + letter.
inline constexpr int K_ALT_Q = 272;
inline constexpr int K_ALT_W = 273;
inline constexpr int K_ALT_E = 274;
inline constexpr int K_ALT_R = 275;
inline constexpr int K_ALT_T = 276;
inline constexpr int K_ALT_Y = 277;
inline constexpr int K_ALT_U = 278;
inline constexpr int K_ALT_I = 279;
inline constexpr int K_ALT_O = 280;
inline constexpr int K_ALT_P = 281;
inline constexpr int K_ALT_A = 286;
inline constexpr int K_ALT_S = 287;
inline constexpr int K_ALT_D = 288;
inline constexpr int K_ALT_F = 289;
inline constexpr int K_ALT_G = 290;
inline constexpr int K_ALT_H = 291;
inline constexpr int K_ALT_J = 292;
inline constexpr int K_ALT_K = 293;
inline constexpr int K_ALT_L = 294;
inline constexpr int K_ALT_Z = 300;
inline constexpr int K_ALT_X = 301;
inline constexpr int K_ALT_C = 302;
inline constexpr int K_ALT_V = 303;
inline constexpr int K_ALT_B = 304;
inline constexpr int K_ALT_N = 305;
inline constexpr int K_ALT_M = 306;
// Alt + digit.
inline constexpr int K_ALT_1 = 376;
inline constexpr int K_ALT_2 = 377;
inline constexpr int K_ALT_3 = 378;
inline constexpr int K_ALT_4 = 379;
inline constexpr int K_ALT_5 = 380;
inline constexpr int K_ALT_6 = 381;
inline constexpr int K_ALT_7 = 382;
inline constexpr int K_ALT_8 = 383;
inline constexpr int K_ALT_9 = 384;
inline constexpr int K_ALT_0 = 385;

// Function keys.
inline constexpr int K_F1 = 28;
inline constexpr int K_F2 = -1;
inline constexpr int K_F3 = -2;
inline constexpr int K_F4 = -3;
inline constexpr int K_F5 = -4;
inline constexpr int K_F6 = -5;
inline constexpr int K_F7 = -6;
inline constexpr int K_F8 = -7;
inline constexpr int K_F9 = -8;
inline constexpr int K_F10 = -9;
inline constexpr int K_F11 = -40;
inline constexpr int K_F12 = -41;

inline constexpr int K_SH_F1 = -10;
inline constexpr int K_SH_F2 = -11;
inline constexpr int K_SH_F3 = -12;
inline constexpr int K_SH_F4 = -13;
inline constexpr int K_SH_F5 = -14;
inline constexpr int K_SH_F6 = -15;
inline constexpr int K_SH_F7 = -16;
inline constexpr int K_SH_F8 = -17;
inline constexpr int K_SH_F9 = -18;
inline constexpr int K_SH_F10 = -19;
inline constexpr int K_SH_F11 = -42;
inline constexpr int K_SH_F12 = -43;

inline constexpr int K_CTRL_F1 = -20;
inline constexpr int K_CTRL_F2 = -21;
inline constexpr int K_CTRL_F3 = -22;
inline constexpr int K_CTRL_F4 = -23;
inline constexpr int K_CTRL_F5 = -24;
inline constexpr int K_CTRL_F6 = -25;
inline constexpr int K_CTRL_F7 = -26;
inline constexpr int K_CTRL_F8 = -27;
inline constexpr int K_CTRL_F9 = -28;
inline constexpr int K_CTRL_F10 = -29;
inline constexpr int K_CTRL_F11 = -44;
inline constexpr int K_CTRL_F12 = -45;

inline constexpr int K_ALT_F1 = -30;
inline constexpr int K_ALT_F2 = -31;
inline constexpr int K_ALT_F3 = -32;
inline constexpr int K_ALT_F4 = -33;
inline constexpr int K_ALT_F5 = -34;
inline constexpr int K_ALT_F6 = -35;
inline constexpr int K_ALT_F7 = -36;
inline constexpr int K_ALT_F8 = -37;
inline constexpr int K_ALT_F9 = -38;
inline constexpr int K_ALT_F10 = -39;
inline constexpr int K_ALT_F11 = -46;
inline constexpr int K_ALT_F12 = -47;

// Function key n (1..12) with a modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
int function_key(int n, int modifier = 0);
// Alt with a letter (either case) or a digit; 0 when there is no such code.
int alt_key(char c);
// The letter or digit of an Alt code, 0 when the code is no Alt+letter/digit.
char alt_key_char(int code);
// The bytes that follow an Esc in a terminal's key sequence: "[" or "O", parameters (digits
// and ';'), then one final byte ("[A", "OB", "[5~", "[1;5C"). Whether `rest` is such a
// sequence whole, and the key it names (0: none the program knows). Plain keys, and arrows,
// Home, End, Page Up/Down, Ins and Del with Ctrl or Alt (modifier 5 or 3); F1 to F12 plain.
bool escape_sequence_whole(std::string_view rest);
int escape_sequence_key(std::string_view rest);
// A readable name of a key for messages and logs ("Enter", "F2", "Alt+W", "a").
std::string key_name(int code);

}  // namespace platform::term
