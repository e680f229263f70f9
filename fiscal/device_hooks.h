// The routines of the cash registers' links and of the data collectors (devices/devices.h) that
// the fiscal services call: each a hook under the routine's own name, installed by devices at
// start-up (platform/core/hook.h), with the routine's parameters in their order.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace fiscal::above {

// GetProgLine(kod, filename, operacja, ile_poz, cHaslo, filename2, nNoviProg, cPLU): what
// follows the link program's name on its command line for one operation on the device of the
// current FISK_URZ record.
extern platform::Hook<std::string(std::string_view kod, const std::string& filename,
                                  const std::string& operacja, double ile_poz,
                                  const platform::Value& haslo, const platform::Value& filename2,
                                  double novi_prog, const std::string& cplu)>
    getprogline;
// run_link(link): the link's command line run in the fiscal folder; true when it ended well.
extern platform::Hook<bool(const std::string& link)> run_link;
// err_link(): the link of the current FISK_SLO kind left its error file (shown, removed).
extern platform::Hook<bool()> err_link;
// KLERROR(), KLPARMESSA(code, @group, @detail): the last collector error and its texts.
extern platform::Hook<int()> klerror;
extern platform::Hook<void(int code, std::string& group, std::string& detail)> klparmessa;

}  // namespace fiscal::above
