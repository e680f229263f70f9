// The toolkit's services that the layers below it use: the suite's messages, questions and pick
// list, and the progress bar of an index build. Installed once when the program starts.
#include "platform/db/cdx_routines.h"
#include "platform/suite/ui.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"

namespace platform::tk {
namespace {

Value lines_value(const std::vector<std::string>& lines) {
    if (lines.size() == 1) return Value(lines[0]);
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    return Value::array(std::move(a));
}

struct InstallLowerLayerServices {
    InstallLowerLayerServices() {
        suite::ui::set_message(
            [](const std::vector<std::string>& lines) { kom3(lines_value(lines), 0, 0, 3); });
        suite::ui::set_ask([](bool default_answer, const std::string& question) {
            return decyzja(default_answer, Value(question));
        });
        suite::ui::set_pick([](const std::vector<std::string>& items, const std::string& title) {
            MenuOptions o;
            o.title = title;
            return menu(items, o);
        });
        db::set_index_progress([](double done, double total) { goprogres(done, total); });
    }
};

const InstallLowerLayerServices install;

}  // namespace
}  // namespace platform::tk
