// The routines of the areas above that the fiscal services call, each a hook under the
// routine's own name, installed by its area at start-up (platform/core/hook.h).
#include "fiscal/device_hooks.h"
#include "fiscal/fiscal.h"

namespace fiscal::above {

platform::Hook<bool(platform::Value& odn_fisk)> fiskopak{"FISKOPAK"};
platform::Hook<std::string(std::string_view kod, const std::string& filename,
                           const std::string& operacja, double ile_poz,
                           const platform::Value& haslo, const platform::Value& filename2,
                           double novi_prog, const std::string& cplu)>
    getprogline{"GETPROGLINE"};
platform::Hook<bool(const std::string& link)> run_link{"RUN_LINK"};
platform::Hook<bool()> err_link{"ERR_LINK"};
platform::Hook<int()> klerror{"KLERROR"};
platform::Hook<void(int code, std::string& group, std::string& detail)> klparmessa{"KLPARMESSA"};

}  // namespace fiscal::above
