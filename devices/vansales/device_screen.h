// The start of a screen over the tables of the current device (the SETSLO record the register
// stands on): its warehouse, the indexes of its tables checked, its record held by its
// semaphore, its tables opened and the whole screen saved; on every way out the tables are
// closed and the caller's screen, work area and cursor given back, the semaphore last.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devices::vansales {

class DeviceScreen {
  public:
    // `aliases`: the device tables the screen opens, closed again when it ends.
    explicit DeviceScreen(std::vector<std::string> aliases);
    ~DeviceScreen();
    DeviceScreen(const DeviceScreen&) = delete;
    DeviceScreen& operator=(const DeviceScreen&) = delete;

    // Refuses a device without a warehouse ("Brak przypisania magazynu do SETa !"), checks the
    // indexes, takes the semaphore, then opens the tables by `open` (given the device warehouse
    // folder) under the note "przygotowanie danych ..." and saves the screen. False when the
    // screen cannot start; what was taken is given back when this goes.
    bool start(const std::function<bool(const std::string& folder)>& open);

    // The screen's size, as the program's settings give it.
    int rows() const { return rows_; }
    int cols() const { return cols_; }

  private:
    struct Held;
    std::vector<std::string> aliases_;
    std::unique_ptr<Held> held_;
    int caller_ = 0;
    int rows_ = 0, cols_ = 0;
    std::string saved_;
    bool opened_ = false;
    bool saved_screen_ = false;
};

}  // namespace devices::vansales
