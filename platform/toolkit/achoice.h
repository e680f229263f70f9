// ACHOICE: a choice list drawn inside a screen rectangle the caller has prepared, with an
// optional key routine that decides what the keys the list does not handle itself do.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::tk {

// The key routine's modes, as the runtime numbers them.
inline constexpr int kAcIdle = 0;
inline constexpr int kAcHitTop = 1;
inline constexpr int kAcHitBottom = 2;
inline constexpr int kAcException = 3;
inline constexpr int kAcNoItem = 4;

// What the key routine returns.
inline constexpr int kAcAbort = 0;
inline constexpr int kAcSelect = 1;
inline constexpr int kAcContinue = 2;

// The key routine: (mode, current row 1-based, its line within the rectangle 0-based); LASTKEY
// tells the key.
using AchoiceUser = std::function<int(int mode, int current, int line)>;

// ACHOICE(nTop, nLeft, nBottom, nRight, aItems, aSelectable, cUser, nInitial): rows (bytes of
// the console code page, shown as they are) are cut to the rectangle's width, in the standard
// colour in force, the current one in the enhanced colour. Up, Down, PgUp, PgDn, Home, End,
// Ctrl+PgUp and Ctrl+PgDn move; every other key goes to the key routine (or, without one, Enter
// chooses and Esc leaves). Returns the chosen row, 0 when left. With `idle`, the key routine is
// also called in mode kAcIdle whenever the list waits for a key and none is typed ahead (at the
// start and after each move), so that it can show what belongs to the current row.
int achoice(int top, int left, int bottom, int right, const std::vector<std::string>& items,
            const std::vector<bool>& selectable = {}, const AchoiceUser& user = {}, int initial = 1,
            bool idle = false);

}  // namespace platform::tk
