// The collector library's file-name dictionary and its last error.
#include "platform/devices/collector.h"

#include <utility>

namespace platform::devices {
namespace {

struct LastError {
    int code = 0;
    std::string group, detail;
};

LastError& last() {
    static LastError e;
    return e;
}

}  // namespace

std::string collector_base_name(int application, int program, int file) {
    if (application <= 0 || file < 1 || file > 5) return {};
    switch (program) {
        case 1:
            return file == 1 ? "APLIK" + std::to_string(application) + ".AGX" : std::string();
        case 2:
            return "SLOW" + std::to_string(file);
        case 3:
            return "DANE" + std::to_string(file);
        default:
            return {};
    }
}

int collector_error() {
    return last().code;
}

void collector_error_texts(int, std::string& group, std::string& detail) {
    group = last().group;
    detail = last().detail;
}

void set_collector_error(int code, std::string group, std::string detail) {
    last() = {code, std::move(group), std::move(detail)};
}

}  // namespace platform::devices
