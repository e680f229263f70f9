// The finance-accounting amounts of one stored document split by goods accounts: each line of
// the document NAGLOWEK stands on is added to the caller's amounts list under the accounts
// that MATKONTA assigns to the line's stock key for the document's operation kind. The
// operation kind always comes from the document's kind; DOKUMENT and POZYCJE keep their
// orders and records.
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "posting/posting.h"

namespace posting {

using namespace platform;

namespace {

// The operation kind of the MATKONTA rows for the kind DOKUMENT stands on.
std::string operation_kind(db::WorkArea& dok) {
    const std::string magazyn = db::field_text(dok, "magazyn");
    if (!magazyn.empty() && std::string("12").find(magazyn) != std::string::npos) return "we";
    const std::string base =
        magazyn == "5" || db::field_text(dok, "oper_kier") == "z" ? "zk" : "sp";
    const std::string ewid = db::field_text(dok, "rodz_ewid");
    if (ewid.size() == 2 &&
        std::string("FV|WD|EX|NO|SW|ND|ZV|WT|IS|DN").find(ewid) != std::string::npos &&
        db::field_text(dok, "vat") == "1")
        return base + "_kor";
    if (db::field_text(dok, "dokument") == "Sn ") return base + "_sn";
    return base;
}

}  // namespace

bool przygktow(const std::string&, Value& ackwoty) {
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* dok = db::areas().find("dokument");
    db::WorkArea* poz = db::areas().find("pozycje");
    if (!nag || !dok || !poz || nag->eof()) return false;
    db::KeepArea keep_d(dok, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(poz, db::KeepArea::kOrderRecord | db::KeepArea::kSelection);
    dok->set_order(1);
    poz->set_order(1);
    db::areas().select_area(poz->number());
    const std::string branch = suite::branch_key();
    const std::string odn = db::field_text(*nag, "odnosnik");
    if (!dok->seek(Value(branch + db::field_text(*nag, "dokument"))) ||
        !poz->seek(Value(branch + odn + str(1, 5))))
        return false;
    const std::string kind = operation_kind(*dok);
    const bool ceny = memvar::log("sp_ceny");
    const int sp_cfk = static_cast<int>(memvar::num("sp_cfk"));
    auto line = [&]() {
        std::string key = db::field_text(*poz, "material") + str(db::field_num(*poz, "magazyn"), 3);
        if (ceny) key += str(db::field_num(*poz, "cena"), 13, 2);
        return suite::zest_kwot(key, "MATKONTA", ackwoty, kind, sp_cfk);
    };
    auto same_document = [&]() {
        return !poz->eof() &&
               db::field_text(*poz, "przeds") + db::field_text(*poz, "zaklad") == branch &&
               db::field_text(*poz, "odnosnik") == odn;
    };
    bool result = true;
    for (; result && same_document() && db::field_text(*poz, "nr_poz") > str(0, 5); poz->skip())
        result = line();
    if (result && db::field_text(*dok, "oper_kier") == "i" &&
        db::field_text(*dok, "magazyn") == "1" && poz->seek(Value(branch + odn + str(0, 5))))
        for (; result && same_document() && db::field_text(*poz, "nr_poz") == str(0, 5);
             poz->skip())
            result = line();
    return result;
}

}  // namespace posting
