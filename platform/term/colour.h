// Colours: colour strings ("W+/B"), the standard colours in force (SETCOLOR) and the
// toolkit's numbered colour sets of numbered pairs (K_SET_ZESTAW and its family).
//
// Pairs of a set, as the program uses them:
//   1 normal text            2 highlight (display-only values)  3 current field / bar
//   4 inverse                5 editable value                   6 frame
//   7 unavailable values     8 window title                     9 key-help line
//   10 message window        11 titles and labels               12 hot letters of options
//   13..20 browse and legend colours (13 blocked, 15 query, 17 info ...)
// Sets: 32 full-screen windows, 35 browses, 36 small pick windows, 38 edit screens and small
// windows, 0 the plain console; any other number starts as a copy of set 32.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::term {

inline constexpr int kPairsPerSet = 24;

// The attribute of a colour string's first pair ("W+/B", "N/W", "GR+/BG*", "15/1", "I" ...);
// an empty or unreadable string gives the fallback.
uint8_t parse_colour(std::string_view spec, uint8_t fallback = 0x07);
// The n-th (0-based) comma-separated pair of a colour string, or the fallback.
uint8_t parse_colour_at(std::string_view spec, int n, uint8_t fallback);
// The colour string of an attribute ("W+/B").
std::string colour_string(uint8_t attr);
// Name of one colour 0..15 ("W+", "GR" ...).
std::string colour_name(int colour);

// SETCOLOR: the colours in force: standard, enhanced (current field), border, background,
// unselected (other fields). Returns the previous string; an empty argument only reads.
std::string setcolor(std::string_view spec = {});
uint8_t standard_attr();
uint8_t enhanced_attr();
uint8_t unselected_attr();
void set_standard_attr(uint8_t attr);

// Colour sets.
// The pair of a set as an attribute (set -1: the current set).
uint8_t pair_attr(int set, int pair);
int current_set();
// K_SET_ZESTAW(n or aSet): selects a set (its pairs 1, 3, 5 become the standard, enhanced and
// unselected colours) and returns the previous one: a number, or the array of colour strings
// when an array had been selected. Without an argument only returns it.
Value k_set_zestaw(const Value& set = {});
// K_SET_KOLOR(0, nSet or NIL, nPair[, nSub]): the pair as a colour string; sub 21 gives only
// its foreground, 22 only its background.
std::string k_set_kolor(int zero, const Value& set, int pair, const Value& sub = {});
// The colours of pairs of a set, as K_SET_KOLOR gives each, joined by commas: a browse's
// colour list.
std::string set_colours(int set, std::initializer_list<int> pairs);
// K_BOLD([0, nSet]): the highlight colour of a set; K_BOLD(-1) makes it the standard colour.
std::string k_bold(const Value& mode = {}, const Value& set = {});
// K_NORM([0, nSet]): the normal colour; without arguments it is also made standard.
std::string k_norm(const Value& mode = {}, const Value& set = {});
// K_INV([0, nSet]): the inverse colour.
std::string k_inv(const Value& mode = {}, const Value& set = {});
// K_ZAMIEN_KOLOR(NIL, nIndex, x1, x2): replaces pair nIndex of the current set: x1 and x2 the
// foreground and background (numbers or colour letters), or x1 nil and x2 an attribute number
// or a colour string.
void k_zamien_kolor(const Value& unused, int index, const Value& x1, const Value& x2);
// K_ZMIEN_PALETE(): the program's palette: every set back to its defaults.
void k_zmien_palete();

}  // namespace platform::term
