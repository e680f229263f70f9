#include "documents/vat_months.h"

#include "documents/kinds_common.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {
namespace {

Value field(db::WorkArea& w, const char* name) {
    int i = w.field_index(name);
    return i < 0 ? Value() : w.get(i);
}

void put(db::WorkArea& w, const char* name, const Value& v) {
    int i = w.field_index(name);
    if (i >= 0) w.put(i, v);
}

// The key of a sums record: enterprise + year in 4 digits + month right-aligned in 2.
std::string sums_key(int year, int month) {
    return var_text("p_przds") + str(year, 4) + str(month, 2);
}

}  // namespace

bool ok_vv_zamk(const Value& odnosnik, const Value& old_d_dok) {
    int y = 0, m = 0, d = 0;
    if (!old_d_dok.is_date()) return true;
    split_date(old_d_dok.date(), y, m, d);
    const std::string month = str(m, 2), year = str(y, 4);
    const std::string ref = odnosnik.as_str();
    SavedAreas saved;
    if (!saved.save("naglowek", 3)) return true;
    db::WorkArea* nag = area_of("naglowek");
    if (!nag->seek(Value(branch_key() + ref))) return true;
    if (!saved.save("vat", 1) || !area_of("vat")->seek(Value(branch_key() + ref))) return true;
    if (!saved.save("sumy_vat", 1)) return true;
    db::WorkArea* sumy = area_of("sumy_vat");
    if (!sumy->seek(Value(sums_key(y, m)))) return true;
    const double status = field(*sumy, "status").as_num();
    if (status == 2) {
        Array lines = {Value("Dokument: " + field(*nag, "dokument").as_str() +
                             " nr: " + field(*nag, "nr_dowodu").as_str()),
                       Value("zostal` jux` wprowadzony do ewidencji VAT"),
                       Value("w miesia`cu: " + month + " " + year + " roku."),
                       Value("Jexe`li chcesz zapisac` ten dokument w ewidencji"),
                       Value("przejdz` do ewidencji VAT i otwo`rz ten miesia`c!")};
        tk::kom3(Value::array(std::move(lines)), 0, 0, 10);
        return false;
    }
    if (status == 1) {
        Array lines = {Value("Miesia`c (" + month + "." + year + "), w kto`rym zostal`"),
                       Value("wprowadzony dokument do ewidencji zostal` jux` poddany"),
                       Value("obliczeniom. Wprowadzenie tego dokumentu spowoduje,"),
                       Value("z`e wyliczenia nie be`da` aktualne!")};
        return tk::decyzja(false, Value("Chcesz mimo to wprowadzic` dokument do ewidencji?"), 0, 0,
                           Value::array(std::move(lines)));
    }
    return true;
}

bool splpay2vat(const Value& odnosnik, bool odblokowac, suite::PostingUndo* undo) {
    SavedAreas saved;
    if (!saved.save("naglowek", 3)) return false;
    db::WorkArea* nag = area_of("naglowek");
    if (!nag->seek(Value(branch_key() + odnosnik.as_str()))) return false;
    const Value obow = field(*nag, "data_obow");
    int y = 0, m = 0, d = 0;
    if (obow.is_date()) split_date(obow.date(), y, m, d);
    const std::string kind = field(*nag, "dokument").as_str();
    if (!saved.save("dokument", 1)) return false;
    db::WorkArea* dok = area_of("dokument");
    if (!dok->seek(Value(branch_key() + kind)) || field(*dok, "oper_kier").as_str() != "s")
        return false;
    if (!saved.save("przeds", 1)) return false;
    db::WorkArea* prz = area_of("przeds");
    if (!prz->seek(Value(var_text("p_przds")))) return false;
    const double kasowa = field(*prz, "kasowa").as_num();
    if (kasowa == 2 || kasowa == 4) m = m <= 3 ? 3 : m <= 6 ? 6 : m <= 9 ? 9 : 12;
    if (!saved.save("sumy_vat", 1)) return false;
    db::WorkArea* sumy = area_of("sumy_vat");
    if (!sumy->seek(Value(sums_key(y, m)))) {
        // A refused append writes nothing anywhere; the period stays unmarked.
        if (!db::_appe_blan(false)) return false;
        if (undo) undo->appended(*sumy);
        put(*sumy, "przeds", Value(var_text("p_przds")));
        put(*sumy, "rok", Value(y));
        put(*sumy, "miesiac", Value(m));
        put(*sumy, "podz_plat", Value(true));
        sumy->table().flush_record();
        if (odblokowac) db::_db_unlock(0);
        return true;
    }
    if (field(*sumy, "podz_plat").as_log()) return true;
    if (!db::_rec_lock()) return false;
    if (undo) undo->before_change(*sumy);
    put(*sumy, "podz_plat", Value(true));
    sumy->table().flush_record();
    if (odblokowac) db::_db_unlock(0);
    return true;
}

namespace {

const expr::Registrar reg_ok_vv_zamk("OK_VV_ZAMK", [](expr::Args& a) -> Value {
    return Value(ok_vv_zamk(a[0], a[1]));
});

const expr::Registrar reg_splpay2vat("SPLPAY2VAT", [](expr::Args& a) -> Value {
    return Value(splpay2vat(a[0], a[1].as_log(false)));
});

}  // namespace

}  // namespace documents
