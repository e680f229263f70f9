// The scale program slot and the scripted scale.
#include "platform/devices/scale.h"

#include <utility>

#include "platform/fs/files.h"

namespace platform::devices {
namespace {

std::unique_ptr<ScaleProgram>& slot() {
    static std::unique_ptr<ScaleProgram> program;
    return program;
}

}  // namespace

ScaleProgram* scale_program() {
    return slot().get();
}

std::unique_ptr<ScaleProgram> install_scale_program(std::unique_ptr<ScaleProgram> program) {
    std::swap(slot(), program);
    return program;
}

bool run_scale(int port, const std::string& result_path) {
    ScaleProgram* p = scale_program();
    return p && p->run(port, result_path);
}

bool ScriptedScale::run(int port, const std::string& result_path) {
    ++runs;
    last_port = port;
    last_path = result_path;
    if (fail) return false;
    return fs::writefile(result_path, reading);
}

std::string scale_reading(const std::string& weight, const std::string& unit) {
    return "#Odczyt z wagi#\r\n\"" + weight + "\",\"" + unit + "\"";
}

}  // namespace platform::devices
