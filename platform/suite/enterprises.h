// Enterprises and branches of the installation (the suite tables PRZEDS and ZAKLAD of the
// configuration folder), and the small reader the suite uses for its own tables there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::db {
class Table;
}

namespace platform::suite {

struct Enterprise {
    std::string code;     // 4 characters
    std::string name;     // trimmed
    std::string skrot;    // trimmed
    std::string nip;      // trimmed
    std::string katalog;  // as stored
};

struct Branch {
    std::string enterprise;  // 4 characters
    std::string code;        // 1 character
    std::string name;        // trimmed
    std::string skrot;       // trimmed
};

// The native path of a table of the configuration folder (any letter case of its file name);
// "" when the table is not there.
std::string config_table_path(std::string_view name);

// Visits every record not marked deleted of a table of the configuration folder, read shared
// and read-only. False when the table is missing; a damaged table throws db::FileError.
// The visitor reads fields by name through the helpers below; returning false stops the walk.
class RecordView {
  public:
    explicit RecordView(db::Table& t) : t_(t) {}
    Value get(std::string_view field) const;         // nil when the table has no such field
    std::string text(std::string_view field) const;  // trimmed; "" when not a text
    double number(std::string_view field) const;
    bool logical(std::string_view field) const;
    uint32_t recno() const;

  private:
    db::Table& t_;
};
bool for_each_config_record(std::string_view table,
                            const std::function<bool(const RecordView&)>& visit);

// Every enterprise, in the order of the table (empty when there is no PRZEDS).
std::vector<Enterprise> read_enterprises();
std::optional<Enterprise> find_enterprise(std::string_view code);
// The branches of one enterprise, or of all when the code is empty.
std::vector<Branch> read_branches(std::string_view enterprise = {});
std::optional<Branch> find_branch(std::string_view enterprise, std::string_view branch);

}  // namespace platform::suite
