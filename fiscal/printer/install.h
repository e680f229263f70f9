// A fiscal printer driver installed as this run's: the printer it drives is not initialised yet.
#pragma once

#include <memory>

#include "platform/devices/fiscal_driver.h"

namespace fiscal {

// The driver (nullptr: none) becomes this run's: no printer is chosen or initialised and the
// active printer's settings are the empty ones, so the next _DFINIT starts its printer.
void install_printer(std::unique_ptr<platform::devices::FiscalDriver> driver);

}  // namespace fiscal
