#include "tax/ksef_viewer.h"

#include <unistd.h>

#include <filesystem>

#include "platform/core/value.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace tax {

bool show_in_viewer(const std::string& file, bool wait) {
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string() + "/KSEF/";
    const std::string viewer = folder + "RAZAdezuruvezar.exe";
    if (!fs::file(viewer)) {
        tk::kom3(Value::array({Value(text::_p("Brak programu do wizualizacji dokumento`w:")),
                               Value(fs::shown_path(viewer))}),
                 0, 0, 5);
        return false;
    }
    if (!fs::file(file)) {
        tk::kom3(Value::array({Value("Brak pliku:"), Value(fs::shown_path(file))}), 0, 0, 5);
        return false;
    }
    // The viewer runs in its own folder: a folder that cannot be entered is said so; a viewer
    // that cannot be started is said with the reason, not as a failed change of folder.
    if (::access(folder.c_str(), X_OK) != 0) {
        tk::kom3(Value(text::_p("Nie powiodl`a sie` zmiana katalogu na " + fs::shown_path(folder) +
                                "!")),
                 0, 0, 3);
        return false;
    }
    fs::RunOptions o;
    o.workdir = folder;
    o.wait = wait;
    std::string why;
    if (fs::run_program({viewer, file}, o, &why) < 0) {
        tk::kom3(Value(text::_p(why)), 0, 0, 3);
        return false;
    }
    return true;
}

}  // namespace tax
