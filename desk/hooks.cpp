// The routines of the desk that the areas below call through their hooks, installed while the
// program's static objects are made.
#include "stock/hooks.h"
#include "desk/copying/copying.h"
#include "desk/deletion/deletion.h"
#include "desk/packaging_return/packaging_return.h"
#include "desk/register/register.h"
#include "desk/stocktaking/stocktaking.h"
#include "documents/documents.h"
#include "fiscal/fiscal.h"

namespace {

// Hands the desk's own functions to the hook slots that the documents, fiscal and stock areas
// declare in their "above" namespaces, so those areas can call up into the desk. The work is done
// by the initialisers of the constants, so a hook called from another file's static initialiser
// may still find its slot empty.
const bool register_installed = documents::above::pok_duplikat.install(&documents::pok_duplikat);
// The && stops at the first install that returns false, leaving the rest of this group untried;
// the other groups have their own constants.
const bool copying_installed = documents::above::wpisz_oferte.install(&documents::wpisz_oferte) &&
                               documents::above::doki2dost.install(&documents::doki2dost) &&
                               documents::above::wpisz_pztke.install(&documents::wpisz_pztke) &&
                               documents::above::tow_kontr1.install(&documents::tow_kontr1);
const bool deletion_installed = documents::above::del_dok.install(&documents::del_dok) &&
                                documents::above::ok_del_ksef.install(&documents::ok_del_ksef);
const bool packaging_return_installed = fiscal::above::fiskopak.install(&fiscal::fiskopak);
const bool stocktaking_installed = stock::above::inwentar.install(&stock::inwentar) &&
                                   stock::above::zap_d_inw.install(&stock::zap_d_inw) &&
                                   stock::above::kl_fifo_in.install(&stock::kl_fifo_in);

}  // namespace
