// Helpers shared by the journal's source files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
struct Field;
class Table;
class WorkArea;
}  // namespace platform::db

namespace stock {

// The native folder of the journal of an enterprise (nil or the current one: the current
// enterprise's folder).
std::string journal_folder(const platform::Value& cPrzeds);
// The native data folder of another enterprise.
std::string enterprise_folder(const std::string& code);
// The work area of an open journal table (nullptr when not open).
platform::db::WorkArea* journal_area(std::string_view alias);
platform::db::WorkArea& journal_area_or_throw(std::string_view alias);
// journal_area_or_throw of one alias, for the callers that ask for it at every line of a save:
// the area it gave last, while no table was opened into that area or closed there, else asked
// again.
class KeptJournalArea {
  public:
    explicit constexpr KeptJournalArea(std::string_view alias) : alias_(alias) {}
    KeptJournalArea(const KeptJournalArea&) = delete;
    KeptJournalArea& operator=(const KeptJournalArea&) = delete;
    platform::db::WorkArea& operator()();

  private:
    std::string_view alias_;
    int area_ = 0;
    uint64_t stamp_ = 0;
};
// Closes an open journal table (nothing when it is not open).
void close_journal_area(std::string_view alias);
// Closes the journal's two line tables where nothing of theirs is left to write, and undoes the
// mappings kept of their files: for the time a save waits on its masters' forcing, after the
// last write the replay makes to them (their marks of applied records) and before the journal
// is erased. A table with a change not written yet is left to the erasing.
void close_line_tables(const platform::Value& cPrzeds);
// The memo files of a journal left by another run that the disk kept shorter than their header
// made anew, empty: the journal's forcings leave out a memo file that holds no text, and no
// record points into one. For a recovery, before it opens the journal's tables.
void mend_left_memos(const std::string& folder);
// A line table (TRANPOZ, TRANMAG) of a journal left by another run, opened exclusively under its
// alias from the folder for a recovery, its index made anew from its records first: the
// journal's commit does not force the line tables' index files, so after a loss of power they
// may hold anything. The file keeps its name all the while (a journal's seven files stay
// there). False, with the event of a table that did not open, when it cannot be opened.
bool open_left_line_table(std::string_view alias, const std::string& folder);
// Writes and forces a table's buffers to disk (nothing when it is not open).
void force_to_disk(std::string_view alias);
// Calls the armed point hook.
void journal_point(std::string_view point);
// The journal's commit (the tables forced, then the mark written and forced): started (on a
// thread with overlap, else made at once), and waited for (the mark's point told then); see
// db::TablesCommit.
void start_journal_commit(int mark, bool overlap);
void finish_journal_commit();
// Whether the records of a journal at its mark 30 whose seven files are there (TRANNAGL open,
// the line tables opened here from the folder when they are not) are the ones its commit
// forced with the mark: the sum kept beside the mark is found again. True for a journal
// without a sum (another program's, or one whose commit was found whole already).
bool commit_found_whole(const std::string& folder);
// The journal's commit known to stand whole on the disk (its recovery found it so, or the
// replay is past it): the sum is taken off the control record, forced, before anything changes
// a record it sums after the commit (a record number given anew), so that the journal is never
// taken for a torn one. Nothing when there is none.
void commit_stood();
// Forgets which journal tables reserve_new_records numbered (a journal made or erased).
void forget_numbered_journal();
// STR(nMag, 3) appended to out.
void append_warehouse(std::string& out, double nMag);
// STR(nMag, 3) + STR(price, 13, 2): the tail of a journal copy's key, for a price already
// rounded to cents.
std::string warehouse_price_tail(double nMag, double price);
// The key in TRANMAG order 2 (filt + material + warehouse + price, in the collation form) of
// the copy of a stock record of these fields, the price rounded to cents.
std::string stock_copy_key(std::string_view filt, std::string_view mat, double nMag, double nCena);

// What a look-up of a lot's copy in TRANMAG (order by key) found, handed to the REK2TRAN of the
// same lot right after it, with nothing written to the journal between, so that it need not
// look again: the key looked up and the copy's record number (0: none). With whole_key false
// the key is a leading part of keys of which the journal holds none.
struct LotCopyLookup {
    std::string key;
    uint32_t copy = 0;
    bool whole_key = true;
};
// REK2TRAN("STAN_MAG", 5, ...) for the lot STAN_MAG stands on, whose copy's key is `key`
// (lot_copy_key), taking what `known` found of its copy when it found it under the same key (or
// a leading part of it) instead of looking again; the copy then gets the quantity `ilosc` (a
// copy made here is appended with it).
bool lot2tran(const LotCopyLookup& known, std::string_view key, std::string_view cOdnFilt,
              std::string_view cMat, double nMag, double nCena, double ilosc);
// The journal copy in TRANMAG of the master stock record recno among the copies under the key
// (stock_copy_key): the one whose TRANRECNO is recno, 0 when it has none. Two lots of one goods
// item, warehouse and price (two lot dates) share a key, and each has its own copy.
uint32_t own_copy_under(std::string_view key, uint32_t recno);
// ILOSC_MAT("STAN_MAG") of the lot STAN_MAG stands on, whose copy's key is `key`
// (lot_copy_key), telling in `found` what it found of the lot's copy.
double lot_quantity(LotCopyLookup& found, const std::string& key);
// The same when the journal's lot copies of the goods item and warehouse are known to be just
// those under the keys `made` (the copies a lot walk made of a goods item whose lots the
// journal held none of when it began): a key among them is looked up, any other is known to
// have no copy and is not; `own` is the lot's own quantity in STAN_MAG, which a lot without a
// copy has.
double lot_quantity_among(LotCopyLookup& found, const std::string& key,
                          const std::vector<std::string>& made, double own);
// The key in TRANMAG (order by key) of a copy of the lot STAN_MAG stands on: stock_copy_key of
// its fields.
std::string lot_copy_key();
// A goods code as the journal's keys and lot shares hold it: cut or padded to 13 places.
std::string code(std::string_view m);
// The leading part of the TRANMAG keys of the lots of a goods item and warehouse.
std::string tran_lots_prefix(std::string_view cMat, int nMag);
// journal_has_lots of the goods item and warehouse whose tran_lots_prefix is `prefix`.
bool journal_has_lots_under(const std::string& prefix);

// What TRANNAGL's data file says on disk, read without opening the table (so also when its
// memo file is missing). stage: the control record's mark; kNoControlRecord when the file has
// no whole control record (it was being made, or it is torn); empty when there is no field of
// the mark in it.
constexpr int kNoControlRecord = -1;
struct HeaderFileState {
    bool present = false;
    bool memo_missing = false;
    std::optional<int> stage;
    // Not present, and no file of TRANPOZ or TRANMAG either (at most TRANNAGL's own memo and
    // index files are left).
    bool only_own_leftovers = false;
    // Not present while its work file is: the journal's making was cut short before the header
    // table's name reached the disk, so no stage mark did either and the masters are untouched
    // (whatever files of the other two tables are left).
    bool making_cut = false;
};
HeaderFileState header_file_state(const platform::Value& cPrzeds = {});
// Erases the work files the journal's tables are built under (TRANNAGL's, and those made ahead
// of a journal).
void erase_journal_work_files(const platform::Value& cPrzeds = {});
// Makes the tables of the next journal under their work names as a journal's making does, none
// of them forced (the journal's commit forces them): a journal made afterwards, while their
// files stand as they were left, takes them instead of making (and forcing) its own. Nothing is
// made where it cannot be. `meanwhile` runs once on the calling thread, at the end; what it
// throws is thrown at the end, the tables made kept.
void make_journal_tables_ahead(const std::function<void()>& meanwhile = {});

// A master whose fields lie where the first fields of its journal table do (the journal is
// made from the master's structure) passes records to and from the journal as record images
// instead of field by field; memo fields, whose pointers are each file's own, go by their
// text.
struct ImageCopy {
    bool usable = false;
    std::vector<size_t> memos;  // memo fields
    int imp = -1, stat = -1;    // the change marks of a stock record (stock: true)
};
ImageCopy image_copy_for(platform::db::Table& m, platform::db::Table& j, bool stock = false);

// Writes a journal operation (TRANOPER) into raw (f.length bytes) as encode_number_field writes
// it, throwing as it does; the bytes of an operation in a numeric field's format are encoded
// once and copied from then on (a save writes hundreds of journal records with the same few
// operations).
void encode_operation(const platform::db::Field& f, int op, char* raw);

}  // namespace stock
