// Every form the desk tests draw is watched for overlapping labels and fields.
#include "tests/support/layout_watch.h"

namespace {
const bool layout_watch_installed = zel_test::install_layout_watch();
}  // namespace
