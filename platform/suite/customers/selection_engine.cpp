// The customer-selection engine SEL: the generators' condition screen over the customer
// catalogue, and the conditions stored as the condition text `r_selekcji` in the caller's memory
// file, which the readers compile against the routines a selection may call
// (tk::selection_block). The file is changed under its lock and written whole (update_memfile),
// so a store never leaves half a file and keeps the other variables the file holds.
#include <string>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/customers/customers.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/selection.h"

namespace platform::suite::customers {

namespace {

constexpr std::string_view kSelectionName = "R_SELEKCJI";

// The stored condition text of the file; "" when there is none.
std::string stored_text(const std::string& file) {
    if (!fs::file(file)) return "";
    for (const auto& [name, v] : read_memvars(file))
        if (memvar::name_matches(name, kSelectionName) && v.is_char()) return v.str();
    return "";
}

}  // namespace

bool sel(const std::vector<Value>& args) {
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
    const Value file_arg = arg(25);
    if (!file_arg.is_char() || file_arg.str().empty()) return false;
    const std::string file = fs::map_path(file_arg.str());
    tk::GenScreen g;
    g.title = arg(0).as_str();
    g.defs = tk::defs_of(arg(3));
    g.captions = tk::texts_of(arg(4));
    g.captions.resize(g.defs.size());
    tk::GenSettings settings;
    settings.conditions = tk::selection_conditions(stored_text(file));
    if (!tk::run_gen_screen(g, settings)) return false;
    const std::string text = tk::selection_text(settings.conditions);
    return update_memfile(file, [&](MemVars& vars) {
        for (auto& [name, v] : vars)
            if (memvar::name_matches(name, kSelectionName)) {
                v = Value(text);
                return;
            }
        vars.emplace_back(std::string(kSelectionName), Value(text));
    });
}

}  // namespace platform::suite::customers
