// Schema registry: the layout of every table the program opens or creates.
//
// For each table: its fields (name, type C/N/D/L/M, length, decimals) in file order and the
// tags of its compound index. tags[i] is index order i + 1; orders that are only known by
// number are named "ORD01", "ORD02" ... so that name order and creation order agree.
// Key and FOR expressions are kept as text, to be compiled by the expression engine when an
// index is built. The registry is built once, on first use, and never changes afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::suite {

struct FieldDef {
    std::string name;  // at most 10 characters (DBF limit)
    char type;         // 'C', 'N', 'D', 'L', 'M'
    int len;
    int dec;
};

struct TagDef {
    std::string name;
    std::string key;
    std::string for_cond;
    bool unique = false;
    bool descending = false;
    // Empty: the tag always exists. Otherwise the tag is made only in that situation (the
    // creating routine names it, e.g. the stocktaking form of the item work table); several
    // tags of one table may share a name when at most one of their situations holds.
    std::string made_when = {};
};

enum class TableKind {
    shared,    // a table of the suite, opened by the program; created only with a data folder
    journal,   // the transaction journal, created per save in the enterprise folder
    work,      // a per-process work table created by the program
    jpk,       // a JPK work table in the branch's JPK work folder
    exchange,  // a table in a folder agreed with an outside program or device
};

struct TableSchema {
    std::string name;  // file base name / alias, spelled as the program names it
    std::vector<FieldDef> fields;
    std::vector<TagDef> tags;
    bool memo = false;  // has at least one memo field
    std::string owner;  // which module writes it
    TableKind kind = TableKind::shared;
    // Empty for the table's main layout; names a second layout kept under the same name
    // (e.g. the JPK work table that shares the name of the reservation table).
    std::string variant;

    const FieldDef* field(std::string_view field_name) const;  // case ignored; null if absent
    int field_index(std::string_view field_name) const;        // 0-based; -1 if absent
    int record_length() const;  // bytes per record including the deletion flag
};

// The order of PLATNOSC keyed by a document (przeds + zaklad + oper_kier + kontrahent +
// dokument + nr_dowodu), selected by this tag name; order 1 leads with the settlement
// reference rozr_odn. The name sorts between ORD01 and ORD03, so it stays order 2 whether
// orders are counted by creation or by name.
inline constexpr const char* kPlatnoscDocumentTag = "ORD02DOK";

// The table of that name (case ignored) in its main layout, or null.
const TableSchema* find_schema(std::string_view name);
// A named second layout of a table ("" = the main one), or null.
const TableSchema* find_schema(std::string_view name, std::string_view variant);
// Every registered layout, in registration order (grouped by area).
const std::vector<const TableSchema*>& all_schemas();

// The fourteen tables opened in shared mode at start-up, in their order and spelling.
const std::vector<std::string>& startup_tables();
// The start-up table list exactly as the start-up routine passes it (" | " separated, with
// the stored double blank before STAN_MAG), and its mode string.
std::string_view startup_open_set_list();
std::string_view startup_open_set_modes();

}  // namespace platform::suite
