/*
 * Makes the sales driver callable from expressions as FAKTURA, through a seam that can be
 * replaced.
 */
#include "sales/driver.h"

#include "sales/driver/driver.h"

using namespace platform;

namespace sales {

Seam<bool(expr::Args&)> faktura{&faktura_run};

namespace {

const expr::Registrar reg_faktura("FAKTURA", [](expr::Args& a) { return Value(faktura(a)); });

}  // namespace
}  // namespace sales
