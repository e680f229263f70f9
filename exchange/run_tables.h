// The tables an export run needs: those open already keep their order and record, the others
// are opened shared for the run and closed at its end, on every exit (an exception included).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/schema.h"

namespace exchange {

// A work table of an export run made empty at base (base + ".dbf", its index beside it) and
// opened exclusively under alias with the tag given (the schema's tags when null), the area
// current at the call current again. On failure the message of the step (lines for a table that
// cannot be opened, for an index that cannot be made; none when the file cannot be created) is
// shown, both files are erased and false returned.
bool make_export_table(const platform::suite::TableSchema& schema, const std::string& base,
                       const char* alias, const std::vector<std::string>& open_failed,
                       const std::vector<std::string>& index_failed,
                       const platform::suite::TagDef* tag = nullptr);
// The work table of that alias closed (when open) and its two files erased.
void drop_export_table(const char* alias, const std::string& base);

class RunTables {
  public:
    RunTables() = default;
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;
    // False when the table cannot be opened.
    bool need(const char* name) {
        if (platform::db::WorkArea* w = platform::db::areas().find(name)) {
            kept_.emplace_back(
                std::make_unique<platform::db::KeepArea>(w, platform::db::KeepArea::kOrderRecord));
            return true;
        }
        if (!platform::db::_open_set(name, "S")) return false;
        opened_.push_back(name);
        return true;
    }
    // Each table an after-save export reads; the first that cannot be opened is said ("Nie
    // otwarto bazy ... dla eksportu dokumentu.") and false returned.
    bool need_for_document(std::initializer_list<const char*> names);
    ~RunTables() {
        kept_.clear();
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) platform::db::_close_set(*it);
    }

  private:
    std::vector<std::unique_ptr<platform::db::KeepArea>> kept_;
    std::vector<std::string> opened_;
};

// The first step of every after-save export of a document (the EDI XML, PC-Market, Varico and
// PSS files): the area the saving editor had selected is selected again when the export ends,
// on every exit, so that the editor goes on where it was.
class AfterSaveArea {
  public:
    AfterSaveArea() : selected_(platform::db::areas().current_area()) {}

  private:
    platform::db::AreaGuard selected_;
};

}  // namespace exchange
