// The data-collector library as the program sees it: the base names of the files a collector
// exchanges (by application, program and file number) and the last error of a collector
// operation with its texts.
#pragma once

#include <string>

namespace platform::devices {

// The base name of an exchange file: program 1 the application, 2 lookup file n, 3 data file
// n; "" for an application of 0 or less or a number it does not know.
std::string collector_base_name(int application, int program, int file);

// The last collector error (0 none) and its group and detail texts.
int collector_error();
void collector_error_texts(int code, std::string& group, std::string& detail);
void set_collector_error(int code, std::string group, std::string detail);

}  // namespace platform::devices
