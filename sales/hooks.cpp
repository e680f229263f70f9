// The sales routines that the areas below sales call through their hooks, installed while the
// program's static objects are made. The sales editor goes through its seam, so that a test's
// stand-in for it answers these callers too.
#include "documents/editors.h"
#include "sales/driver.h"

namespace {

const bool editor_installed = documents::above::faktura.install(
    [](platform::expr::Args& args) { return sales::faktura(args); });

}  // namespace
