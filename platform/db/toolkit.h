// The toolkit's table services on top of the work areas: table sets, locks with retry, the
// locked blank append, named semaphores, work-area save and restore, whole-record arrays and
// the change mark. Each is registered under its upper-case name as well.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::db {

// The folder the named table sets are opened from (the enterprise's data folder, set by the
// layer that knows the enterprise).
void set_przeds_path(std::string folder);
const std::string& przeds_path();
// Where a set's table of a given name lives: the layer that knows the data folders installs
// this (tables of the configuration folder, say); an empty answer, or no locator, means the
// enterprise folder. nullptr puts the default back.
using TableLocator = std::function<std::string(std::string_view name)>;
void set_table_locator(TableLocator locator);
// The folder _open_set opens the named table from.
std::string table_folder(std::string_view name);
// A table path written in an expression (the menu file, a key or a filter), in the program's
// form: drive letters and backslashes mapped; a relative path is taken from the data folder,
// as every table the program names is, never from the process's working folder.
std::string expression_table_path(std::string_view path);

// Table sets, each table from its table_folder. names: table names separated by "|" (blanks
// around them ignored; a name holding a path separator is refused); modes: one
// letter per table, "E" exclusive, anything else (or nothing) shared. A table already open
// under its name counts as opened and is closed only when the last set holding it closes.
// False when one table fails; those this call opened are closed again, and the reason is
// kept in last_table_error().
bool _open_set(std::string_view names, std::string_view modes = {});
// Closes the set most recently opened with that table first (or, for a list or a name opened
// on its own, those tables).
bool _close_set(std::string_view names);
// Closes one table whatever sets hold it.
bool _close_only(std::string_view alias);
bool _test_open(std::string_view alias);
// Opens a table from an explicit folder (mode "E" exclusive, else shared); the first order
// becomes controlling. _close_local closes it.
bool _open_local(std::string_view folder, std::string_view file, std::string_view alias,
                 std::string_view mode = "S");
bool _close_local(std::string_view alias);
// Creates a table from rows {name, type, width, decimals}, opens it exclusively under alias
// and selects it. file is the path without extension.
bool create_dbf(std::string_view file, std::string_view alias, const Value& structure);
// Why the last open or create failed ("" when it did not).
const std::string& last_table_error();

// Locks on the current table, retried as the lock policy says (see locks.h).
bool _rec_lock(uint32_t recno = 0);  // 0: the current record
bool _file_lock();
// Appends a blank record, locked and current; unlock_others releases the table's other
// record locks first (a lock of the whole table is kept).
bool _appe_blan(bool unlock_others = true);
// Appends the finished record image (a NewRecord's) as _appe_blan appends a blank one, with
// the same locks, in one write: the record never stands in the table blank or half-filled.
bool _appe_image(std::string_view image, bool unlock_others = true);
// 0: every lock of the current table; 1: the current record's lock; 2: every lock of every
// table of this station.
void _db_unlock(int level = 0);
// Run after every _db_unlock(2), once every lock of the station is given back (what a routine
// run under the locks left to tell the operator), and as soon as the station holds no lock of
// a table or record any more where its locks are given back one by one (after_tables_unlocked);
// an empty function clears it.
void set_after_all_unlocked(std::function<void()> f);
// Runs what set_after_all_unlocked set when this station holds no lock of a table or record:
// called where a lock is given back on its own (_db_unlock(0) and (1), a FileLockHold ending).
void after_tables_unlocked();

// The change mark for imp_status: 2 for a new record, 1 for a changed one.
double get_import(bool new_record);

// Named semaphores on the current record, seen by every station on the data folder; a
// station may take one again (sections are counted); a dead station's are free at once.
bool semaf_t(bool notice = false, bool check_others = true);
// Ends one section on the current record; all: every semaphore of the table held here.
bool semaf_f(bool all = false);
// True when another station holds a semaphore on the table (area: 0 or nil the current one,
// a number or an alias).
bool jest_semaf(const Value& area = Value());
// Waits while another station holds a semaphore on the current table, as a lock held
// elsewhere is waited for: the lock policy's time, then its on_busy is asked (told the record
// held) whether to wait another period. True when none is held (any more).
bool wait_no_semaf();

// Work-area state: zap_obszar adds the state of the named table (area, order, record, filter,
// scope) to saved, selects the table and makes order controlling; odtw_obszar puts back every
// table saved and selects the area that was current at the first save.
bool zap_obszar(Value& saved, std::string_view alias, int order);
void odtw_obszar(const Value& saved);

// The current record as an array of {FIELDNAME, value}; written back by name (names the table
// does not have are passed over).
Value read_rekord();
bool write_rekord(const Value& fields);

// Writes the buffers of every open table to disk (forced).
bool flush_all();
// Sets the filter of the current table from an expression text; nothing clears it.
bool cmfilter(std::optional<std::string_view> text);

}  // namespace platform::db
