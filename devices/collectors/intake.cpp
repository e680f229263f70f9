// The collected data taken into the document under edit: the operator picks the warehouse, the
// collector's data file is read into the work table, the converter of the document's operation
// fills its lines and writes the copy report, and the work table goes again.
#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices {

bool kl_daj_tow(int nCo, const std::string& operacja, double* sum_netto, const Value& lDodAnalit) {
    const int selected = db::areas().current_area();
    struct Back {
        int area;
        ~Back() { db::areas().select_area(area); }
    } back{selected};
    db::WorkArea* urz = db::areas().find("kole_urz");
    const int aplikacja = urz ? static_cast<int>(db::field_num(*urz, "aplikacja")) : 0;
    const bool stocktaking = operacja == "9";
    const bool receipt = !operacja.empty() && std::string("34").find(operacja) != std::string::npos;
    // No warehouse picked (Esc, or none to pick): the copy is given up before the file is read.
    const int mag = suite::wyb_mag("wybor");
    if (mag < 0) return false;
    std::string nazwa;
    const bool second = aplikacja > 5;
    if (!(second ? collectors::kl_pl2tym1(nazwa) : collectors::kl_pl2tym0(nazwa))) return false;
    bool result = true;
    double local_sum = 0;
    if (stocktaking)
        result =
            second
                ? collectors::kl_tym2in1(mag, nCo, sum_netto ? *sum_netto : local_sum, lDodAnalit)
                : collectors::kl_tym2inw(mag, nCo, sum_netto ? *sum_netto : local_sum, lDodAnalit);
    else if (receipt)
        result = second ? collectors::kl_tym2ty1(mag, nCo) : collectors::kl_tym2tym(mag, nCo);
    else if (operacja == "1")
        result = collectors::kl_tym2ww(mag, nCo);
    if (db::WorkArea* k = db::areas().find("tym_kol")) db::areas().close(k->number());
    collectors::erase_work_table(nazwa);
    return result;
}

namespace {
const expr::Registrar reg_kl_daj_tow("KL_DAJ_TOW", [](expr::Args& a) {
    double sum = a.size() > 2 ? a[2].as_num() : 0;
    const bool r = kl_daj_tow(a.size() > 0 ? static_cast<int>(a[0].as_num()) : 0,
                              a.size() > 1 ? a[1].as_str() : std::string(), &sum,
                              a.size() > 3 ? a[3] : Value());
    if (a.size() > 2 && a[2].is_num()) a[2] = Value(sum);
    return Value(r);
});
}  // namespace

}  // namespace devices
