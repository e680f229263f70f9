// The buyer's NIP on a receipt: the small form (NIP_KUP) with the customer pick on F2
// (LIST_NIP_K) and the field check (OK_NIPKUP). Only the editor's _nip_parag is changed, and
// only when the form is accepted. A number is sought among the customers in its domestic form
// (order 8) and then in its EU form (order 12).
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

namespace {

constexpr int kF2 = -1;
constexpr int kWidth = 18;

// KONTRAHE on the customer of the number (domestic form in order 8, else EU form in order 12);
// the caller keeps the work area's state.
bool seek_customer(const std::string& nip) {
    db::WorkArea& k = *db::areas().find("kontrahe");
    const std::string przeds = suite::przeds();
    k.set_order(8);
    if (k.seek(Value(text::_pl(przeds + suite::ok_nip(suite::daj_nip(nip)))))) return true;
    k.set_order(12);
    return k.seek(Value(text::_pl(przeds + suite::ok_nip(suite::daj_nip(nip, true)))));
}

}  // namespace

bool ok_nipkup(const std::string& nip) {
    db::SavedAreas saved;
    if (!saved.save("KONTRAHE", 8))
        throw RuntimeError("OK_NIPKUP", "the customers table KONTRAHE is not open");
    if (alltrim(nip).empty()) {
        tk::kom3(Value("Wprowadzono pusty NIP!"), 0, 0, 3);
        return true;
    }
    if (!seek_customer(alltrim(nip)) &&
        !tk::decyzja(true, Value("Chcesz go wprowadzic` mimo to?"), 0, 0,
                     Value::array({Value("Brak w bazie kontrahenta o wprowadzonym NIP!")})))
        return false;
    return suite::customers::vnip(Value(nip), 2);
}

void list_nip_k(Value& nip) {
    const Value f2 = term::setkey(kF2, Value());
    {
        db::SavedAreas saved;
        saved.save("KONTRAHE", 8);
        seek_customer(alltrim(nip.as_str()));
        db::WorkArea& k = *db::areas().find("kontrahe");
        Value skrot = db::field_value(k, "skrot"), kod = db::field_value(k, "kontrahent");
        suite::customers::f1_kontrah();
        suite::customers::f_kontrah(skrot, kod);
        nip = Value(padr(alltrim(db::field_text(k, "nip")), kWidth));
    }
    term::setkey(kF2, f2);
}

bool nip_kup(Value& nip_parag) {
    const Value colours = term::k_set_zestaw(Value(38.0));
    const Value window = tk::_rozwin(-2, 10, 20, 13, 60, "Wprowadz` NIP kupuja`cego");
    Value nip(padr(alltrim(nip_parag.as_str()), kWidth));
    term::clear_keyboard();
    const Value status = tk::savestatline();
    tk::statline(
        "F2-Wybo`r kontrahenta,Ctrl+W/Enter/Ctrl_Enter-zatwierdzenie,Esc-wyjs`cie bez "
        "zapamie`tania");
    // The field one column after its label as shown.
    const std::string label = text::_p("NIP kupuja`cego: ");
    term::devpos(12, 23);
    term::devout(label);
    tk::GetList list;
    list.push_back(tk::Get::ref(12, 23 + static_cast<int>(label.size()) + 1, nip, "_nip"));
    list.back()->valid([&](tk::Get&) { return ok_nipkup(nip.as_str()); });
    const Value f2 = term::setkey(kF2, Value(expr::make_block([&](std::span<Value>) {
                                      list_nip_k(nip);
                                      if (tk::GetPtr g = tk::getactive()) g->update_buffer();
                                      return Value();
                                  })));
    tk::myread(list, Value(), {kF2});
    term::setkey(kF2, f2);
    if (term::lastkey() != 27) nip_parag = nip;
    tk::reststatline(status);
    tk::zwin(window);
    term::k_set_zestaw(colours);
    return true;
}

namespace {
const expr::Registrar reg_ok_nipkup("OK_NIPKUP",
                                    [](expr::Args& a) { return Value(ok_nipkup(a[0].as_str())); });
const expr::Registrar reg_list_nip_k("LIST_NIP_K", [](expr::Args& a) {
    list_nip_k(a[0]);
    return Value();
});
const expr::Registrar reg_nip_kup("NIP_KUP", [](expr::Args& a) { return Value(nip_kup(a[0])); });
}  // namespace

}  // namespace sales
