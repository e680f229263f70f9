// The file picker: a list of the names in a folder that match a mask.
#include "platform/toolkit/file_picker.h"

#include <string>
#include <vector>

#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"

namespace platform::tk {

Value browse_directory(std::string_view mask, std::string_view title) {
    std::string folder, name;
    fs::split_path(fs::map_path(mask), folder, name);
    std::vector<std::string> files = fs::list_matching(folder, name.empty() ? "*.*" : name);
    if (files.empty()) return Value();
    // Shown and given back as the program's text (they are found again by it).
    for (std::string& f : files) f = fs::program_text(f);
    MenuOptions o;
    o.title = std::string(title);
    const int chosen = menu(files, o);
    if (chosen < 1) return Value();
    const std::string& f = files[static_cast<size_t>(chosen - 1)];
    return Value::array({Value(f), Value(f)});
}

namespace {
const expr::Registrar reg_browse_directory("BROWSE_DIRECTORY", [](expr::Args& a) -> Value {
    return browse_directory(a.size() > 0 ? a[0].as_str() : std::string(),
                            a.size() > 6 ? a[6].as_str() : std::string());
});
}  // namespace

}  // namespace platform::tk
