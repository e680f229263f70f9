// The bodies of the tax services not built yet (declared in tax/tax.h).
#include "platform/core/not_built.h"
#include "platform/core/numfmt.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "tax/tax.h"

using namespace platform;

namespace tax {

Value dajdatobow(const Value&, const Value&, const Value& dates, Value*) {
    if (dates.is_array())
        for (const Value& d : dates.arr())
            if (d.is_date() && !d.date().empty()) return d;
    return Value(Date{});
}

Value inputdatao(const Value&, const Value&, const Value&) {
    return Value();
}

void jpk_oz_vzak(Value&, Value&, const Value&, Value&) {}

void jpk_oz_vsp(Value&, Value&, Value&, const Value&, Value&) {}

bool czy_mozna(int year, int month) {
    db::WorkArea* sumy = db::areas().find("sumy_vat");
    if (!sumy) return true;
    db::KeepArea keep(sumy, db::KeepArea::kOrderRecord);
    sumy->set_order(1);
    if (!sumy->seek(Value(suite::przeds() + str(year, 4) + str(month, 2)))) return true;
    return db::record_field(*sumy, "status").as_num() != 2;
}

namespace {

const expr::Registrar reg_dajdatobow("DAJDATOBOW", [](expr::Args& a) {
    return dajdatobow(a[0], a[1], a[2], a.by_ref(3) ? &a[3] : nullptr);
});

}  // namespace

namespace {
void jpk_dok_not_built() {
    not_built("JPK_DOK");
}
void ks_rap_worek_not_built(const std::string&) {
    not_built("KS_RAP_WOREK");
}
}  // namespace
Seam<void()> jpk_dok{&jpk_dok_not_built};
Seam<void(const std::string&)> ks_rap_worek{&ks_rap_worek_not_built};
bool ksef_rap_fa(const std::string&) {
    throw platform::RuntimeError("KSEF_RAP_FA", "the e-invoice file is not built yet");
}
void jpk_par_spr(Value&, Value&, Value&, Value&) {
    not_built("JPK_PAR_SPR");
}

}  // namespace tax
