// What a test may change of its whole process and must give back when it ends: the working
// folder, the locale (the C one and the global C++ one), the folder of the report files and the
// folder of the event log. A fixture holds one for the life of each test, so the next test of
// the same process starts where the process started, whatever the one before it did, and a
// test whose folder is removed never leaves the process standing in it.
#pragma once

#include <clocale>
#include <filesystem>
#include <locale>
#include <string>
#include <system_error>

#include "platform/fs/raport.h"
#include "platform/toolkit/print_dev.h"

namespace zel_test {

class KeepProcessPlace {
  public:
    KeepProcessPlace()
        : folder_(std::filesystem::current_path(ec_)),
          c_locale_(std::setlocale(LC_ALL, nullptr)),
          report_folder_(platform::tk::report_folder()),
          event_log_folder_(
              std::filesystem::path(platform::fs::event_log_path()).parent_path().string()) {}
    ~KeepProcessPlace() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::current_path(folder_, ec);
        std::setlocale(LC_ALL, c_locale_.c_str());
        std::locale::global(cpp_locale_);
        platform::tk::set_report_folder(report_folder_);
        platform::fs::set_event_log_folder(event_log_folder_);
    }
    KeepProcessPlace(const KeepProcessPlace&) = delete;
    KeepProcessPlace& operator=(const KeepProcessPlace&) = delete;

  private:
    std::error_code ec_;
    std::filesystem::path folder_;
    std::string c_locale_;
    std::locale cpp_locale_;
    std::string report_folder_, event_log_folder_;
};

}  // namespace zel_test
