// The tables an export run needs: those open already keep their order and record, the others
// are opened shared for the run and closed at its end, on every exit (an exception included).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

namespace exchange {

class RunTables {
  public:
    RunTables() = default;
    RunTables(const RunTables&) = delete;
    RunTables& operator=(const RunTables&) = delete;
    // False when the table cannot be opened.
    bool need(const char* name) {
        if (platform::db::WorkArea* w = platform::db::areas().find(name)) {
            kept_.emplace_back(std::make_unique<platform::db::KeepArea>(
                w, platform::db::KeepArea::kOrderRecord));
            return true;
        }
        if (!platform::db::_open_set(name, "S")) return false;
        opened_.push_back(name);
        return true;
    }
    ~RunTables() {
        kept_.clear();
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) platform::db::_close_set(*it);
    }

  private:
    std::vector<std::unique_ptr<platform::db::KeepArea>> kept_;
    std::vector<std::string> opened_;
};

}  // namespace exchange
