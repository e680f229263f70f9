// The routines of the desk that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "desk/register/register.h"

namespace {

const bool register_installed = documents::duplicate_info.install(&documents::pok_duplikat);

}  // namespace
