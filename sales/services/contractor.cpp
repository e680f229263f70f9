// The field check of the customer of a document header: the customer picker on what was typed,
// the parent customer offered as the main one (its child as the invoice's third party), the
// customer group of the document, then the status, debt, reserved-NIP and one-stop-shop checks,
// each only while the customer is still accepted. The header's F2-F4 handlers are taken away
// while the picker runs and given back on every path.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"
#include "sales/subordinate_unit.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

constexpr int kF2 = -1, kF3 = -2, kF4 = -3, kCtrlW = 23;

// Takes the pickers' keys away for the time of a scope and gives them back.
class PickerKeys {
  public:
    PickerKeys() {
        for (int i = 0; i < 3; ++i) saved_[i] = term::setkey(kKeys[i], Value());
        term::setkey(kCtrlW, Value());
    }
    ~PickerKeys() {
        for (int i = 0; i < 3; ++i) term::setkey(kKeys[i], saved_[i]);
    }
    PickerKeys(const PickerKeys&) = delete;
    PickerKeys& operator=(const PickerKeys&) = delete;

  private:
    static constexpr int kKeys[3] = {kF2, kF3, kF4};
    Value saved_[3];
};

Value& editor_var(const char* name) {
    Value* v = memvar::find(name);
    return v ? *v : memvar::assign(name, Value(""));
}

}  // namespace

void bind_ctrl_w_inert() {
    term::setkey(kCtrlW, term::make_block([](std::span<Value>) {
                     stock::klaw1();
                     return Value();
                 }));
}

bool mm_kontrah(const KontrahArgs& a) {
    bool r = false;
    Value& skrot = editor_var("_skrot");
    Value& kontrahent = editor_var("_kontrahent");
    const std::string previous = kontrahent.is_char() ? kontrahent.as_str() : std::string();
    {
        PickerKeys keys;
        suite::customers::PickerOptions o;
        o.grupa = "";
        o.allow_empty = a.czy_pusty.as_log(false);
        if (a.x.is_num() && a.y.is_num()) {
            o.row = &a.x;
            o.col = &a.y;
        }
        r = suite::customers::f_kontrah(skrot, kontrahent, o);
        bind_ctrl_w_inert();
        if (a.czy_fakt.as_log(false)) {
            Value chosen = kontrahent;
            exchange::knt4podm3(chosen, kontrahent, skrot, editor_var("_platnik"),
                                editor_var("_skr_plat"), editor_var("_rola_plat"), a.x, a.y);
            exchange::drop_unit_of_earlier_customer(previous, kontrahent, editor_var("_platnik"),
                                                    editor_var("_skr_plat"),
                                                    editor_var("_rola_plat"));
        }
        db::WorkArea* k = db::areas().find("kontrahe");
        const std::string grupa = k && !k->eof() ? db::field_text(*k, "grupa") : std::string();
        memvar::assign("_gr_kontr", Value(alltrim(grupa).empty() ? std::string("1") : grupa));

        const std::string kod = kontrahent.as_str();
        if (r && a.spr_blok_kontr.as_log(false)) r = !blok_kontr(kod);
        if (r && a.spr_zadluzenie.as_log(false) && memvar::num("sp_dlug", 1) > 1) {
            Value own_debt, own_zezw, own_zam;
            r = ok_zadluzenie(kod,
                              Value(memvar::num("global_wart") + memvar::num("global_podat") -
                                    memvar::num("_old_wart")),
                              a.nZadluzenie ? *a.nZadluzenie : own_debt,
                              a.zezw_klienta ? *a.zezw_klienta : own_zezw,
                              a.zam_niezr ? *a.zam_niezr : own_zam);
        }
        if (r && memvar::num("sp_spr_nip", 1) > 1) r = sprawdz_nip(kod);
        if (r) {
            const Value* panstwo = memvar::find("os_panstwo");
            if (panstwo && panstwo->is_char() && !alltrim(panstwo->str()).empty()) {
                // The document's own country: a customer of another country taken before the
                // first item makes it his.
                if (!tax::vat::os_ok_knt(Value(), memvar::get("os_panstwo"))) r = false;
            }
        }
        // An accepted customer always moves the cursor on to the next field.
        if (r)
            if (tk::GetPtr g = tk::getactive(); g && g->exit_state >= 1 && g->exit_state <= 4)
                g->exit_state = 5;
    }
    if (a._stv2) {
        db::WorkArea* k = db::areas().find("kontrahe");
        const bool payer = k && !k->eof() && db::field_value(*k, "czy_vat").as_log(false);
        *a._stv2 = Value(memvar::log("sp_stv2") && memvar::log("p_vat") && payer);
    }
    return r;
}

}  // namespace sales
