// The F2-F4 handlers of the header editors: by the field the cursor is in, the customer or payer
// picker, the document-kind picker, or the document date copied into the delivery date. The
// handlers of the keys are taken away while a picker runs and given back on every path.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/customers/customers.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "sales/services/others.h"
#include "sales/services/services.h"
#include "documents/kind_check.h"

using namespace platform;

namespace sales {

namespace {

constexpr int kHeaderKeys[4] = {23, -1, -2, -3};  // Ctrl+W, F2, F3, F4

// Holds the handlers for as long as it lives: setkey hands back the old handler when a new one is
// set, and the destructor puts each one back, also on an early return or an exception. Meanwhile a
// second F2 cannot start the picker from within itself.
class KeysAside {
  public:
    KeysAside() {
        for (int i = 0; i < 4; ++i) saved_[i] = term::setkey(kHeaderKeys[i], Value());
    }
    ~KeysAside() {
        for (int i = 0; i < 4; ++i) term::setkey(kHeaderKeys[i], saved_[i]);
    }
    // A copy would put the same handlers back a second time, at the end of its own life.
    KeysAside(const KeysAside&) = delete;
    KeysAside& operator=(const KeysAside&) = delete;

  private:
    Value saved_[4];
};

// The name is put in capitals for the comparisons below; with no active field it is empty and
// matches none of them.
std::string active_field() {
    tk::GetPtr g = tk::getactive();
    return g ? upper_ascii(g->name()) : std::string();
}

// Returns the variable itself, created empty if needed, so that a picker can write into it.
Value& editor_var(const char* name) {
    Value* v = memvar::find(name);
    return v ? *v : memvar::assign(name, Value(""));
}

// Relies on the record the customer file stands on, so it has to run right after the picker. A
// closed file, a position past the end or a blank group gives "1".
void group_from_customer() {
    db::WorkArea* k = db::areas().find("kontrahe");
    const std::string grupa = k && !k->eof() ? db::field_text(*k, "grupa") : std::string();
    memvar::assign("_gr_kontr", Value(alltrim(grupa).empty() ? std::string("1") : grupa));
}

}  // namespace

// The active field decides the action, and a field not named here is left alone. The customer
// branches differ in where the code goes: _kontrahent for _SKROT, _platnik for _SKR_PLAT and for
// ZMIENNA, which also needs lZmienna set.
void daj_kontrah(const std::string& gr_kntr, const Value& lJednaWal, const Value& cWaluta,
                 const Value& lZmienna) {
    KeysAside keys;
    const std::string name = active_field();
    const bool zmienna = lZmienna.as_log(false) && name == "ZMIENNA";
    if (name == "_SKROT" || name == "_SKR_PLAT" || zmienna) {
        suite::customers::f1_kontrah();
        suite::customers::PickerOptions o;
        o.grupa = gr_kntr;
        if (zmienna)
            suite::customers::f_kontrah(editor_var("zmienna"), editor_var("_platnik"), o);
        else if (name == "_SKROT")
            suite::customers::f_kontrah(editor_var("_skrot"), editor_var("_kontrahent"), o);
        else
            suite::customers::f_kontrah(editor_var("_skr_plat"), editor_var("_platnik"), o);
        group_from_customer();
        // The picker wrote to the variables, not to the field, so the buffer is reloaded to show
        // the new text.
        if (tk::GetPtr g = tk::getactive()) g->update_buffer();
    } else if (name == "_DOKUMENT" && gr_kntr.empty()) {
        // Reached only without a group, so a key bound to a customer group does nothing in the
        // kind field. The old kind is blanked before the check runs.
        memvar::assign("_dokument", Value("   "));
        ok_dok(memvar::value("old_dok"), Value(), lJednaWal, cWaluta);
    } else if (name == "_DATA_DOST") {
        memvar::assign("_data_dost", memvar::value("_data_dok"));
        if (tk::GetPtr g = tk::getactive()) g->update_buffer();
    }
}

// Sends customer and payer fields to daj_kontrah with the group alone, and the document-kind
// fields to the warehouse check with the remaining settings; other fields are ignored.
void daj_dk(const std::string& kntr_gr, const Value& operacja, const Value& czy_obcy,
            const Value& lZamow, const Value& cWaluta, const Value& lEdycja) {
    const std::string name = active_field();
    if (name.rfind("_SKROT", 0) == 0 || name.rfind("_SKR_PLAT", 0) == 0) {
        daj_kontrah(kntr_gr);
    } else if (name == "_DOKUMENT" || name == "_DOK" || name == "_DOK_OBCY" || name == "_DOK_2" ||
               name == "_KZP_DOKUM") {
        warehouse::_ok_dok(Value("???"), operacja, czy_obcy, lZamow, cWaluta, lEdycja);
    }
}

}  // namespace sales
