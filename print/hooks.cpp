// The print routines that the areas below call through their hooks, installed while the
// program's static objects are made. DRUKRU goes through its seam, so that a test's stand-in
// for it answers these callers too.
#include "packaging/hooks.h"
#include "documents/editors.h"
#include "print/engine/engine.h"
#include "print/print.h"
#include "sales/hooks.h"
#include "stock/hooks.h"

namespace {

using platform::Value;

const bool secondary_installed = documents::above::drukru.install(
    [](Value& org_odn, const Value& sym_dok, const Value& osoba_upr, const Value& czy_druk,
       const Value& czy_par_wt, const Value& ckontr, const Value& npar_zal, const Value& lwtor_zwr,
       const Value& ldok_kauc) {
        print::drukru(org_odn, sym_dok, osoba_upr, czy_druk, czy_par_wt, ckontr, npar_zal,
                      lwtor_zwr, ldok_kauc);
    });
const bool printing_installed = packaging::above::ile_kodow.install(&print::ile_kodow) &&
                                packaging::above::zamien_stery.install(&print::zamien_stery) &&
                                packaging::above::druk_fakt.install(&print::druk_fakt) &&
                                sales::above::spr_nr.install(&print::spr_nr) &&
                                stock::above::dsprzwplob.install(&print::dsprzwplob);

}  // namespace
