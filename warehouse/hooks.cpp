// The hooks of warehouse/hooks.h, installed by exchange; and the warehouse routines that the
// areas below call through their hooks, installed while the program's static objects are made.
// OBROTY goes through its seam, so that a test's stand-in for it answers these callers too.
#include "warehouse/hooks.h"

#include "documents/editors.h"
#include "warehouse/warehouse.h"

namespace warehouse::above {

platform::Hook<bool(platform::Value& opisbledu)> stc_pozww{"STC_POZWW"};

}  // namespace warehouse::above

namespace {

const bool editor_installed = documents::above::obroty.install([](const std::string& operacja,
                                                                  const std::string& codndok2) {
    warehouse::obroty(operacja, codndok2);
}) && documents::above::obroty_run.install(&warehouse::obroty_run);

}  // namespace
