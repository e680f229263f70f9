// Creating data folders: the tables of the schema registry with their compound indexes, and the
// records the administration program keeps (enterprises, branches, warehouses, document kinds,
// operators, VAT rates).
//
// A new table is filled first and its tags are built afterwards in one pass each (the index
// engine's bulk build); the table is then marked as having its structural index, so every
// program that opens it opens and maintains the index too. Records added to an existing table
// go through the table's normal shared writes, which keep its index up to date.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

struct TableSchema;

// Tables of the configuration folder; every other shared table lives in an enterprise folder.
bool is_config_table(std::string_view name);

// The native path of a table file of a folder (the existing file in any letter case, else
// NAME.dbf).
std::string table_file(const std::string& native_folder, std::string_view name);
bool table_exists(const std::string& native_folder, std::string_view name);

// Fills a table through its work area; the area is current while the filler runs.
using Fill = std::function<void(db::WorkArea& area)>;
// Creates a table of the registry in a folder, fills it and builds its tags (tags made only in
// a named situation are left out). Throws db::FileError when the table exists already.
void create_table(const std::string& native_folder, const TableSchema& schema,
                  const Fill& fill = {});
// Appends to an existing table opened shared (its index kept by the writes).
void append_to_table(const std::string& native_folder, std::string_view name, const Fill& fill);

// Field writes by name on the current record of an area (names the table lacks are refused).
void put(db::WorkArea& area, std::string_view field, const Value& value);
// Appends a blank record (locked when shared); throws when the append is refused.
void append(db::WorkArea& area);

// The configuration folder's tables (those missing), the VAT rates of the home country, the
// administrator operator and the modules' settings file. Nothing existing is replaced.
void create_config_folder();

struct NewEnterprise {
    std::string code;  // 4 characters
    std::string name, skrot, nip;
    bool vat_payer = true;
    bool book = true;  // keeps the book of revenue and expenses
};
// Gives the rows of a table being created (an empty filler for none).
using FillFor = std::function<Fill(const TableSchema& table)>;
// The rows a new installation's enterprise folder starts with, over those other gives: the
// device kinds the system supports (FISK_SLO: the fiscal printer and every cash-register
// family), the label field catalogue (ETIPOLA) and the collector kinds (KOLE_SLO), which the
// program itself never adds, so that a fiscal device, a label or a collector can be set up at
// once.
FillFor new_installation_rows(FillFor other = {});
void fill_device_kinds(db::WorkArea& w);
void fill_label_fields(db::WorkArea& w);
void fill_collector_kinds(db::WorkArea& w);

// Adds the enterprise to PRZEDS (refused when the code is taken), creates its folder with every
// shared table of the registry (filled by fill_for) and its settings file. Gives the tables
// that could not be made, each with the reason (they are left out; the rest is complete).
std::vector<std::string> add_enterprise(const NewEnterprise& e, const FillFor& fill_for = {});
// Creates every shared table of the registry missing from the enterprise's folder.
std::vector<std::string> create_enterprise_tables(std::string_view enterprise,
                                                  const FillFor& fill_for = {});

struct NewBranch {
    std::string enterprise, code;  // 4 and 1 characters
    std::string name, skrot, miasto, kod, ulica, nr_d, nip;
};
// Adds a branch to ZAKLAD and writes its parameter file with the defaults; refused when taken
// or when the enterprise is unknown. The register's new branch is then given the default print
// forms (add_default_forms, demo_forms.h).
void add_branch(const NewBranch& b);

// Adds a warehouse to ID_MAGAZ of the enterprise's folder.
void add_warehouse(std::string_view enterprise, std::string_view branch, int number,
                   std::string_view name);

struct DocKind {
    std::string symbol;  // 3 characters
    std::string nazwa;
    std::string oper_kier, magazyn, vat, rodz_ewid, fiskalny, rozrach, ksiega, fk;
    std::string szablon;  // numbering template (see platform/suite/numbering/numbering.h)
    int bru_net = 0;
    int cena_sp = 1;
    bool jpk = false;
    int ksef = 0;
};
// The document kinds of a new branch: invoices, receipts, corrections, advance invoices,
// offers, orders, goods receipts and issues, internal issues and receipts, moves, stocktaking,
// deposit documents and the foreign purchase document.
std::vector<DocKind> standard_document_kinds();
// The suite VAT module's removal of a document's entries from the VAT register, which this
// installation stands in for: the entry of the document of the kind and number in the branch,
// with its currency and OSS rows, is deleted and the document's mark of the transfer cleared,
// so that the document can be deleted or its transfer made again. Refused (a RuntimeError in
// Polish, nothing removed) when the document or its entry is not there, or the register month
// of the entry's tax-obligation date is closed. Returns the reference of the document.
std::string remove_vat_entries(std::string_view enterprise, std::string_view branch,
                               std::string_view kind, std::string_view number);

void add_document_kinds(std::string_view enterprise, std::string_view branch,
                        const std::vector<DocKind>& kinds);

struct NewOperator {
    int numer = 0;
    std::string nazwisko;
    int uprawn = 0;
    std::string blokady;              // "T" at position n + 1 bars level n
    std::string password;             // "" none; stored only as a salted hash
    std::vector<std::string> rights;  // right codes of module "f"
};
void add_operator(const NewOperator& op);

}  // namespace platform::suite
