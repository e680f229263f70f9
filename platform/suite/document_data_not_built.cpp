// The bodies of the suite's additional document data, not built yet (document_data.h).
#include "platform/core/value.h"
#include "platform/suite/document_data.h"

namespace platform::suite {

namespace {
[[noreturn]] void missing(const char* name) {
    throw std::runtime_error(std::string(name) +
                             ": the additional document data are not built yet");
}
}  // namespace

bool opendoddane(bool) {
    missing("OPENDODDANE");
}
bool setdoddane(std::string_view, std::string_view, std::string_view) {
    missing("SETDODDANE");
}
bool deldoddane(std::string_view, std::string_view) {
    missing("DELDODDANE");
}
void closedoddane() {}
void osp_zapisz(std::string_view) {}

}  // namespace platform::suite
