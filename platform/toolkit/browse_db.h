// Table browses and the toolkit's browse helpers: the browse over a work area (TBROWSEDB), the
// scoped movement of browses that show only the records whose key begins with a prefix
// (NA_GORE, NA_DOL, DO_REKORDU, XW_PRZESUN), and the helpers of browse loops (DBSTABILIZE,
// OBS_OBIEKT, IFDELFRESH, AFTER, HILITE, CLPHILITE, WPRAWO, WLEWO, DOPOCZATKU, DOKONCA,
// DAJ_WZORZEC, USTAW_EOF, SZUK_LIN).
//
// Movement reads only the records it passes: a prefix is found by a seek in the controlling
// order, its last record by a seek for the last key, and a skip tests the key of each record it
// steps on. Deleted records (SET DELETED) and records outside the filter are passed over by the
// work area itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::db {
class WorkArea;
}

namespace platform::tk {

// TBROWSEDB: a browse over the current work area in its controlling order (and scope), with
// the runtime's separators.
TBrowsePtr tbrowsedb(int top, int left, int bottom, int right);

// The prefix as the controlling order compares it: in collation form (_PL) when the order's key
// expression begins with _PL, as given otherwise.
std::string order_prefix(std::string_view prefix);
// Whether the current record's key in the controlling order begins with the (order) prefix.
bool key_has_prefix(std::string_view order_prefix);

// NA_GORE(cPrefix): the first record whose key begins with the prefix (end of file when none).
void na_gore(std::string_view prefix);
// NA_DOL(cPrefix): the last such record (end of file when none).
void na_dol(std::string_view prefix);
// DO_REKORDU(n, cPrefix): moves up to n records (signed) without leaving the prefix; returns the
// number moved. 0 re-reads the current record.
long do_rekordu(long n, std::string_view prefix);
// Holds a table browse's moves (top, bottom, skip) to the records whose key begins with prefix,
// through NA_GORE, NA_DOL and DO_REKORDU.
void hold_to_prefix(TBrowse& b, const std::string& prefix);
// The same for a browse over the work area w, which each move selects first (the browse's keys
// may have left another area selected).
void hold_to_prefix(TBrowse& b, db::WorkArea& w, const std::string& prefix);
// One pass of a key loop over a table browse: the browse's table selected and the browse
// brought on screen; once it is stable on another record than the one last drawn (drawn), the
// whole window is drawn again at once. True when the browse is stable.
bool stabilize_redrawn(TBrowse& b, db::WorkArea& w, uint32_t& drawn);
// The browse behind a window's handle (the object its opening routine returned); an error named
// after routine ("not a <what>") when the handle holds none.
TBrowse& browse_of(const Value& handle, const char* routine, const std::string& what);
// The runtime's skipper of a table browse: like DO_REKORDU without a prefix.
long skip_records(long n);
// XW_PRZESUN(cCommand[, n]): "SKIP" (n records, one forward without n), "TOP", "BOTTOM" of the
// current work area in its controlling order.
void xw_przesun(std::string_view command, const Value& n = {});

// DBSTABILIZE(oBrowse, ...): brings the browse on screen; true when stable.
bool dbstabilize(TBrowse& b);
// OBS_OBIEKT(nKey, oBrowse) or OBS_OBIEKT(oBrowse, nKey): carries out Up, Down, PgUp, PgDn,
// Ctrl+PgUp (first row) and Ctrl+PgDn (last row); false for any other key.
bool obs_obiekt(int key, TBrowse& b);
// The moves of a selection list of rows (the generator's lists): those of OBS_OBIEKT, and Home
// and End to the first and the last row. True when the key was one of them.
bool list_move(int key, TBrowse& b);
// IFDELFRESH(oBrowse): when the record under the browse can no longer be shown (deleted and
// hidden, or outside the filter), moves to a neighbour and redraws; true then.
bool ifdelfresh(TBrowse& b);
// AFTER(oBrowse, xKey): after the table changed: keeps the current record when it can still be
// shown (else a neighbour, else the last row) and redraws everything. The record keeps its row
// while the records after it fill the window; otherwise it goes down as far as they leave room
// for, with the records before it above it (no blank rows below while earlier records exist).
void after(TBrowse& b, const Value& key = {});
// After a line was added to the table under the browse (the line current): redrawn as AFTER
// does, with the new line on the window's last row and the lines before it above it, as many
// as the window holds, so that the operator sees it among the earlier ones.
void after_added(TBrowse& b);
// After a record was saved somewhere in the table under the browse (the record current):
// redrawn as AFTER does, the record as low in the window as the records after it leave room
// for, so that the window shows the records before it too and every record after it that fits.
void after_saved(TBrowse& b);
// HILITE(oBrowse, n, lOn): colour 1 switches the cursor bar on or off; other colours paint the
// whole current row (a mark kept while the keys go elsewhere) or take the mark away.
void hilite(TBrowse& b, int colour, bool on);
// CLPHILITE(oBrowse, n, lFlag): takes the row mark away and draws the row again (with the bar
// when lFlag).
void clphilite(TBrowse& b, int colour, bool flag);
// WPRAWO / WLEWO / DOPOCZATKU / DOKONCA: one column right, one left, first column, last column.
void wprawo(TBrowse& b);
void wlewo(TBrowse& b);
void dopoczatku(TBrowse& b);
void dokonca(TBrowse& b);
// The panning keys of a browse loop: Right, Left, End and Home move a column right, left, to
// the last or the first column; true when the key was one of them.
bool pan_key(TBrowse& b, int key);
// The keys of an incremental search: Backspace takes the pattern's last character away, F10
// empties it, a character 32 to 255 is added; true when the key was one of them.
bool pattern_key(std::string& pattern, int key);
// DAJ_WZORZEC(cPattern, cCaption): the typed search text with the order's name on the status
// row above the key-help line; DAJ_WZORZEC(NIL, cText) shows a text there; (NIL, "") clears it.
void daj_wzorzec(const Value& pattern, const Value& caption);
// The row DAJ_WZORZEC writes on.
int status_row();
// A picker that shows its own pattern on that row keeps the caller's row for its time, the whole
// of it, as the pattern line covers the whole row: the guard puts it back when the picker ends,
// whichever way it is left.
class PatternRowGuard {
  public:
    PatternRowGuard();
    ~PatternRowGuard();
    PatternRowGuard(const PatternRowGuard&) = delete;
    PatternRowGuard& operator=(const PatternRowGuard&) = delete;

  private:
    int row_, right_;
    std::string saved_;
};
// USTAW_EOF(oBrowse, aColours): after a search: when the table ran off its end the browse goes
// to its last row; it is redrawn in either case.
void ustaw_eof(TBrowse& b, const Value& colours = {});
// After a nearest-key search of a browse held to the records whose key begins with prefix:
// when the seek ran past the range's last key (the end of the table, or a record of the next
// range), the current work area goes to the range's last record, so that the browse stands on
// it and is not taken for empty. Only a range without a record is left at the end of the table.
// With an empty prefix (a browse kept to its range by scopes) only the end of the table counts.
void stand_in_range(std::string_view prefix);
// SZUK_LIN(aBlocks, aHeadings, cPrefix): the operator picks a column and a text; the records
// after the current one whose key begins with the prefix are searched for a value containing
// the text (letter case ignored). True when found (the record becomes current); otherwise the
// record of the start is current again and a message says so.
bool szuk_lin(const Value& blocks, const Value& headings, std::string_view prefix);
// The search of SZUK_LIN without its screens (the column is 1-based).
bool szuk_lin_find(const Value& blocks, int column, std::string_view text, std::string_view prefix);

}  // namespace platform::tk
