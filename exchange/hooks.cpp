// The exchange routines that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "documents/editors.h"
#include "exchange/exchange.h"

namespace {

const bool exports_installed = documents::above::wystaw_xmldok.install(&exchange::wystaw_xmldok) &&
                               documents::above::wystaw_pcmdok.install(&exchange::wystaw_pcmdok) &&
                               documents::above::wystaw_vardok.install(&exchange::wystaw_vardok) &&
                               documents::above::wystaw_pssdok.install(&exchange::wystaw_pssdok) &&
                               documents::above::wyst_vxmld.install(&exchange::wyst_vxmld);

}  // namespace
