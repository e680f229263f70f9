// The scale program slot and the scripted scale.
#include "platform/devices/scale.h"

#include <utility>

#include "platform/fs/files.h"
#include "platform/fs/run.h"
#include "platform/toolkit/outside_program.h"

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

bool AxisScaleProgram::run(int port, const std::string& result_path) {
    failure_.clear();
    constexpr const char* kProgram = kScaleProgram;
    if (!fs::file(kProgram)) {
        failure_ = "Brak programu obsl`ugi wagi: FISK\\AXIS.EXE";
        return false;
    }
    const size_t slash = result_path.find_last_of("/\\");
    const std::string name =
        slash == std::string::npos ? result_path : result_path.substr(slash + 1);
    fs::RunOptions options;
    options.workdir = "FISK";
    std::string message;
    const int rc =
        tk::run_from_screen({kProgram, std::to_string(port), name}, options, &message);
    if (rc == 0) return true;
    failure_ = rc < 0 ? "Nie uruchomiono programu FISK\\AXIS.EXE: " + message
                      : "Program FISK\\AXIS.EXE zakon`czyl` sie` bl`e`dem " + std::to_string(rc);
    return false;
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
