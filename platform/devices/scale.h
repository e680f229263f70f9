// The scale program of a workstation: run on a serial port, it leaves its reading in a result
// file that the program then parses. None is installed until the program or a test installs
// one; without one a reading fails and the file is never written.
#pragma once

#include <memory>
#include <string>

namespace platform::devices {

class ScaleProgram {
  public:
    virtual ~ScaleProgram() = default;
    // Runs the program for the scale on port, which writes its reading into result_path.
    // False when it could not be run.
    virtual bool run(int port, const std::string& result_path) = 0;
    // Why the last run failed, for the operator ("" when it ran, or when there is nothing to
    // add to the reading's own failure message).
    virtual std::string failure() const { return {}; }
};

ScaleProgram* scale_program();
std::unique_ptr<ScaleProgram> install_scale_program(std::unique_ptr<ScaleProgram> program);

// Runs the installed scale program; false when there is none or it failed to run.
bool run_scale(int port, const std::string& result_path);

// The scale maker's program, in the fiscal folder of the station's working folder.
inline constexpr const char* kScaleProgram = "FISK\\AXIS.EXE";

// The scale maker's program "AXIS.EXE" in "FISK": started there through the program runner
// with the port digit and the bare result file name (it writes the file into "FISK"), the
// terminal lent to it and the screen and key-help line set back after it. A
// program that is missing, cannot start or ends with an exit code other than 0 is a failed run.
class AxisScaleProgram : public ScaleProgram {
  public:
    bool run(int port, const std::string& result_path) override;
    std::string failure() const override { return failure_; }

  private:
    std::string failure_;
};

// A scale for tests: each run writes `reading` as the result file (nothing when `fail`) and
// counts the run with its port.
class ScriptedScale : public ScaleProgram {
  public:
    bool run(int port, const std::string& result_path) override;
    std::string reading;
    bool fail = false;
    int runs = 0;
    int last_port = 0;
    std::string last_path;
};

// The reading a scale program writes: the marker, a line end, then the weight and the unit,
// each in double quotes.
std::string scale_reading(const std::string& weight, const std::string& unit);

}  // namespace platform::devices
