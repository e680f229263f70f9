// The posting routines that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "sales/hooks.h"
#include "posting/posting.h"

namespace {

const bool accounts_installed = sales::above::przygktow.install(&posting::przygktow);

}  // namespace
