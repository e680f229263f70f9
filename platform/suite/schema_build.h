// Internal helpers for writing the schema tables compactly. Not for use outside the registry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/suite/schema.h"

namespace platform::suite::detail {

// Parses a field list written as "name Tlen[.dec], ..." e.g.
// "przeds C4, magazyn N3, cena N13.2, aktualny L, data_dok D, opis M".
// L, D and M take their fixed lengths (1, 8, 10). Throws std::logic_error on a malformed item.
std::vector<FieldDef> fields(std::string_view field_list);

// A tag with the "! DELETED ()" style condition given verbatim (or none).
TagDef tag(std::string name, std::string key, std::string for_cond = {});
// Orders known only by number: named ORD01, ORD02 ... by their position.
std::vector<TagDef> numbered(std::vector<std::string> keys);

TableSchema table(std::string name, TableKind kind, std::string owner, std::string_view fields,
                  std::vector<TagDef> tags = {});

// The registry being filled; each area appends its tables.
using Tables = std::vector<TableSchema>;

void add_document_tables(Tables& t);
void add_stock_tables(Tables& t);
void add_customer_and_price_tables(Tables& t);
void add_ledger_tables(Tables& t);
void add_suite_tables(Tables& t);
void add_device_tables(Tables& t);
void add_exchange_tables(Tables& t);
void add_work_tables(Tables& t);
void add_jpk_tables(Tables& t);

// Copies of existing layouts (journal twins, archives, upgrade copies). `from` must already
// be in `t`.
const TableSchema& get(const Tables& t, std::string_view name);

}  // namespace platform::suite::detail
