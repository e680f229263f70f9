// Ready-made table browses of the toolkit: the dbedit-style browse with a user function named
// by text (E_DBEDIT) and the browse in which the operator confirms a row (TBDBEDIT).
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

// The modes the user function of E_DBEDIT is called with.
enum DbeditMode { kDbeIdle = 0, kDbeHitTop = 1, kDbeHitBottom = 2, kDbeEmpty = 3, kDbeKey = 4 };

// E_DBEDIT(t, l, b, r, aCols, cUserFunc, xPict, aHead, cHeadSep, cColSep): a browse of the
// current table over its controlling order and scope. aCols holds the column expressions as
// texts (or blocks), aHead the headings, xPict a picture per column (an array) or anything else
// for none. The browse moves itself on Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn, Left,
// Right, Home and End; for an empty table and for every other key it calls the user function
// (registered routine) with the mode and the column: its answer 0 ends the browse, 2 redraws
// every row, 4 (rows added or deleted) reads and redraws them too, 1 goes on with the current
// row read and drawn again (the function may have changed it), anything else goes on. Without a
// user function Esc and Enter end it. Footings (a list parallel to the columns, ';' breaking one
// into lines) stand under the rows, below the footing separator. A browse whose user function
// keeps something in step with the row (a pane of the row's details) has it called after every
// key (every_key): after a movement key too, once the browse has moved, with the mode of an edge
// reached (kDbeHitTop, kDbeHitBottom) or kDbeIdle, its answer taken as after any other key.
void e_dbedit(int top, int left, int bottom, int right, const Value& columns,
              const std::string& user_func, const Value& pictures, const Value& headings,
              const std::string& head_sep, const std::string& col_sep,
              const std::string& foot_sep = {}, const Value& footings = {},
              bool every_key = false);

// TBDBEDIT(t, l, b, r, aHead, aBlocks): a browse of the current table with those columns; true
// when the operator confirmed a row with Enter (the table stays on it), false on Esc.
bool tbdbedit(int top, int left, int bottom, int right, const Value& headings, const Value& blocks);

}  // namespace platform::tk
