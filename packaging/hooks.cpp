// The packaging routines that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "stock/hooks.h"
#include "packaging/packaging.h"

namespace {

const bool transaction_installed = stock::above::t_transaction.install(&packaging::t_transaction) &&
                                   stock::above::t_commit.install(&packaging::t_commit) &&
                                   stock::above::t_niezreal.install(&packaging::t_niezreal) &&
                                   stock::above::t_rollback.install(&packaging::t_rollback) &&
                                   stock::above::write_trpoz.install(&packaging::write_trpoz);

}  // namespace
