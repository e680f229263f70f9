// The toolkit's service that the tables layer uses: the progress bar of an index build.
// Installed once when the program starts.
#include "platform/db/cdx_routines.h"
#include "platform/toolkit/progress.h"

namespace platform::tk {
namespace {

struct InstallLowerLayerServices {
    InstallLowerLayerServices() {
        db::set_index_progress([](double done, double total) { goprogres(done, total); });
    }
};

const InstallLowerLayerServices install;

}  // namespace
}  // namespace platform::tk
