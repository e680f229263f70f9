/*
 * Guards and marks the monthly records of SUMY_VAT. Both functions find the document's header by
 * its reference, derive a year and month, and look up the period with the same key. ok_vv_zamk
 * only reads the period's status and may ask the operator; splpay2vat sets the podz_plat flag,
 * creating the record when the period has none. The tables are reached through SavedAreas, which
 * keeps the caller's state.
 */
#include "documents/vat_months.h"

#include "documents/kinds_common.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {
namespace {

// The key of a sums record: enterprise + year in 4 digits + month right-aligned in 2.
std::string sums_key(int year, int month) {
    // March 2024 gives the enterprise followed by "2024 3", with a blank before the one-digit
    // month.
    return suite::przeds() + str(year, 4) + str(month, 2);
}

}  // namespace

bool ok_vv_zamk(const Value& odnosnik, const Value& old_d_dok) {
    int y = 0, m = 0, d = 0;
    // Without an old date there is no earlier month to protect. Likewise each lookup below that
    // finds nothing ends in true: only an existing period record can hold the document back.
    if (!old_d_dok.is_date()) return true;
    split_date(old_d_dok.date(), y, m, d);
    const std::string month = str(m, 2), year = str(y, 4);
    const std::string ref = odnosnik.as_str();
    db::SavedAreas saved;
    if (!saved.save("naglowek", 3)) return true;
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag->seek(Value(suite::branch_key() + ref))) return true;
    if (!saved.save("vat", 1) || !db::areas().find("vat")->seek(Value(suite::branch_key() + ref)))
        return true;
    if (!saved.save("sumy_vat", 1)) return true;
    db::WorkArea* sumy = db::areas().find("sumy_vat");
    if (!sumy->seek(Value(sums_key(y, m)))) return true;
    const double status = db::field_value(*sumy, "status").as_num();
    if (status == 2) {
        Array lines = {Value("Dokument: " + db::field_value(*nag, "dokument").as_str() +
                             " nr: " + db::field_value(*nag, "nr_dowodu").as_str()),
                       Value("zostal` jux` wprowadzony do ewidencji VAT"),
                       Value("w miesia`cu: " + month + " " + year + " roku."),
                       Value("Jexe`li chcesz zapisac` ten dokument w ewidencji"),
                       Value("przejdz` do ewidencji VAT i otwo`rz ten miesia`c!")};
        tk::kom3(Value::array(std::move(lines)), 0, 0, 10);
        return false;
    }
    // A computed month is not a refusal: the operator may accept that its figures become out of
    // date. A status other than 1 or 2 passes without a question.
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

// False means that the mark was not made: a table or record is missing, the document kind is not a
// sale, or an append or lock was refused.
bool splpay2vat(const Value& odnosnik, bool odblokowac, suite::PostingUndo* undo) {
    db::SavedAreas saved;
    if (!saved.save("naglowek", 3)) return false;
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag->seek(Value(suite::branch_key() + odnosnik.as_str()))) return false;
    const Value obow = db::field_value(*nag, "data_obow");
    int y = 0, m = 0, d = 0;
    if (obow.is_date()) split_date(obow.date(), y, m, d);
    const std::string kind = db::field_value(*nag, "dokument").as_str();
    if (!saved.save("dokument", 1)) return false;
    db::WorkArea* dok = db::areas().find("dokument");
    if (!dok->seek(Value(suite::branch_key() + kind)) ||
        db::field_value(*dok, "oper_kier").as_str() != "s")
        return false;
    if (!saved.save("przeds", 1)) return false;
    db::WorkArea* prz = db::areas().find("przeds");
    if (!prz->seek(Value(suite::przeds()))) return false;
    const double kasowa = db::field_value(*prz, "kasowa").as_num();
    // A quarterly period is kept under its last month: May (5) becomes 6 and November (11) becomes
    // 12. Other values of kasowa leave the month as it is.
    if (kasowa == 2 || kasowa == 4) m = m <= 3 ? 3 : m <= 6 ? 6 : m <= 9 ? 9 : 12;
    // Saved last on purpose: the append, lock and unlock calls below name no table and work on the
    // selected area.
    if (!saved.save("sumy_vat", 1)) return false;
    db::WorkArea* sumy = db::areas().find("sumy_vat");
    if (!sumy->seek(Value(sums_key(y, m)))) {
        // A refused append writes nothing anywhere; the period stays unmarked.
        if (!db::_appe_blan(false)) return false;
        if (undo) undo->appended(*sumy);
        db::put_field(*sumy, "przeds", Value(suite::przeds()));
        db::put_field(*sumy, "rok", Value(y));
        db::put_field(*sumy, "miesiac", Value(m));
        db::put_field(*sumy, "podz_plat", Value(true));
        sumy->table().flush_record();
        // Unless odblokowac is set, the lock stays with the caller; a sales transfer gives it back
        // through its PeriodLocks once the entry is written or undone.
        if (odblokowac) db::_db_unlock(0);
        return true;
    }
    // An existing mark needs neither a lock nor an undo note.
    if (db::field_value(*sumy, "podz_plat").as_log()) return true;
    if (!db::_rec_lock()) return false;
    // The log must see the record before the put, or a rollback would have no old state to
    // restore.
    if (undo) undo->before_change(*sumy);
    db::put_field(*sumy, "podz_plat", Value(true));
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
