// The program's writer of what a new demo data folder holds beyond its tables: the demo's
// documents (the sales save) and the settings of the brewery and Pepsi exchanges, installed
// for the suite's creation of a demo data folder.
#include <string>
#include <vector>

#include "exchange/brewery/settings.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/suite/demo.h"
#include "sales/sales.h"

namespace app {
namespace {

std::vector<std::string> demo_data() {
    std::vector<std::string> problems;
    if (!exchange::brewery::demo_headers_field("0001", "1")) problems.push_back("NAGLOWEK F71-F74");
    for (std::string& p : sales::write_demo_documents()) problems.push_back(std::move(p));
    for (std::string& p : exchange::brewery::write_demo_settings())
        problems.push_back(std::move(p));
    for (std::string& p : exchange::pepsi::write_demo_settings()) problems.push_back(std::move(p));
    return problems;
}

const bool installed = [] {
    platform::suite::set_demo_documents_writer(&demo_data);
    return true;
}();

}  // namespace
}  // namespace app
