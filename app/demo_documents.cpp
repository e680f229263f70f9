// The program's writer of the demo's documents: the sales save, installed for the suite's
// creation of a demo data folder.
#include "platform/suite/demo.h"
#include "sales/sales.h"

namespace app {
namespace {

const bool installed = [] {
    platform::suite::set_demo_documents_writer(&sales::write_demo_documents);
    return true;
}();

}  // namespace
}  // namespace app
