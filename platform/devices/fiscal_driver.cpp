// The process's fiscal-printer driver and the virtual printer used where no real one is wired.
#include "platform/devices/fiscal_driver.h"

#include <algorithm>
#include <utility>

namespace platform::devices {
namespace {

std::unique_ptr<FiscalDriver>& slot() {
    static std::unique_ptr<FiscalDriver> driver;
    return driver;
}

}  // namespace

FiscalDriver* fiscal_driver() {
    return slot().get();
}

std::unique_ptr<FiscalDriver> install_fiscal_driver(std::unique_ptr<FiscalDriver> driver) {
    std::swap(slot(), driver);
    return driver;
}

int VirtualFiscalPrinter::answer(const std::string& name, const std::string& line) {
    sent_.push_back(line.empty() ? name : name + " " + line);
    auto it = results.find(name);
    return it == results.end() ? 0 : it->second;
}

int VirtualFiscalPrinter::count(const std::string& name) const {
    return static_cast<int>(std::count_if(sent_.begin(), sent_.end(), [&](const std::string& s) {
        return s == name || s.rfind(name + " ", 0) == 0;
    }));
}

std::string VirtualFiscalPrinter::symbol() {
    return family_;
}

int VirtualFiscalPrinter::start(const std::string& family, int port, const std::string& speed,
                                int timeout, int sysop, bool full) {
    std::string line = family + " " + std::to_string(port);
    if (full) line += " " + speed + " " + std::to_string(timeout) + " " + std::to_string(sysop);
    return answer("FDSTART", line);
}

int VirtualFiscalPrinter::drawer_type(int n, std::string& name, int& count, int sysop) {
    const int r = answer("FDPARDRAWE", std::to_string(n) + " " + std::to_string(sysop));
    if (r != 0) return r;
    if (n < 1 || n > static_cast<int>(drawer_names.size())) return 1;
    name = drawer_names[static_cast<size_t>(n - 1)];
    count = 1;
    return 0;
}

int VirtualFiscalPrinter::footer_size(int& lines, int& length) {
    const int r = answer("FDPARFOOTE", "");
    if (r == 0) {
        lines = footer_lines;
        length = footer_length;
    }
    return r;
}

int VirtualFiscalPrinter::define_footer(const std::string& text) {
    return answer("FDDEFFOOTE", text);
}

int VirtualFiscalPrinter::plu_params(int& plu, int& name, std::string& allowed) {
    const int r = answer("FDPARPLU", "");
    if (r == 0) {
        plu = max_plu;
        name = max_name;
        allowed = chars;
    }
    return r;
}

int VirtualFiscalPrinter::define_drawer(int type, int port) {
    return answer("FDDEFDRAWE", std::to_string(type) + " " + std::to_string(port));
}

int VirtualFiscalPrinter::open_drawer(int drawer, const std::string& eprom) {
    return answer("FDDRAWEROP", std::to_string(drawer) + (eprom.empty() ? "" : " " + eprom));
}

int VirtualFiscalPrinter::last_receipt(int& number) {
    const int r = answer("FDGETLASTT", "");
    if (r == 0) number = last_number;
    return r;
}

int VirtualFiscalPrinter::error() {
    return error_code;
}

void VirtualFiscalPrinter::error_texts(int, std::string& group, std::string& detail) {
    group = error_group;
    detail = error_detail;
}

bool VirtualFiscalPrinter::to_printer(std::string&) {
    return true;
}

void VirtualFiscalPrinter::from_printer(std::string&) {}

}  // namespace platform::devices
