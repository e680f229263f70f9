// The folder chooser: a pick list per folder level (see folder_choice.h).
#include "platform/toolkit/folder_choice.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/strings.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"

namespace platform::tk {

// Each pass lists one folder, runs the menu over it and then either returns or moves here and
// lists again. The argument is written only when "[.]" is chosen, so Esc leaves it as it was.
bool wyb_katalog(Value& folder, int) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    sfs::path here = folder.is_char() ? sfs::path(fs::map_path(alltrim(folder.str()))) : "";
    if (here.empty() || !sfs::is_directory(here, ec)) here = sfs::current_path(ec);
    here = sfs::weakly_canonical(here, ec);
    int current = 1;
    for (;;) {
        std::vector<std::string> subfolders;
        // Errors go into ec instead of being thrown: a folder that cannot be opened simply gives
        // no subfolders, and the two fixed rows still let the operator leave it.
        for (sfs::directory_iterator it(here, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!name.empty() && name[0] != '.' && it->is_directory(ec)) subfolders.push_back(name);
        }
        std::sort(subfolders.begin(), subfolders.end());
        std::vector<std::string> rows = {"[.]", "[..]"};
        for (const std::string& s : subfolders) rows.push_back(s);
        MenuOptions o;
        o.current = std::min(current, static_cast<int>(rows.size()));
        std::string title = here.string();
        // A long path keeps its end: "..." and the last 57 characters make 60.
        if (title.size() > 60) title = "..." + title.substr(title.size() - 57);
        o.title = "Wybierz katalog: " + title;
        const int chosen = menu(rows, o);
        if (chosen == 0) return false;
        if (chosen == 1) {
            std::string p = here.string();
            if (p.empty() || p.back() != '/') p += "/";
            folder = Value(p);
            return true;
        }
        current = 1;
        // Two fixed rows stand before the subfolders and the menu counts from 1, so row 3 is
        // subfolders[0].
        here =
            chosen == 2 ? here.parent_path() : here / subfolders[static_cast<size_t>(chosen - 3)];
    }
}

}  // namespace platform::tk
