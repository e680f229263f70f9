// One-stop-shop (OSS) services of sales documents: the check of a customer chosen for an OSS
// document (which fixes the document's country), the choice of an item's OSS rate, and the
// OSS rates of the suite's table OSS_ST by identifier or by country, percentage and kind (the
// latter appended under a lock of the whole table, so two stations never give one identifier
// twice).
#include <string>
#include <vector>

#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "tax/hooks.h"
#include "tax/vat/vat.h"
#include "tax/vat/vat_internal.h"

using namespace platform;

namespace tax::vat {
namespace {

std::string country_name(const std::string& code) {
    return alltrim(suite::os_naz_kraj(code));
}

// The customer's country when it is listed; otherwise the message and nothing.
bool listed_country(db::WorkArea& kontrahe, std::string& country) {
    country = documents::nip_country(db::record_field(kontrahe, "nip").as_str());
    if (documents::oss_country_listed(country)) return true;
    tk::kom3(Value::array({Value("Kontrahent nie jest w grupie kontrahento`w z pan`stw"),
                           Value("moga`cych rozliczac` VAT w procedurze unijnej (OSS)."),
                           Value("Wybierz innego kontrahenta!")}),
             0, 0, 5);
    country = "  ";
    return false;
}

// The OSS_ST identifier of the rate at position pos of the country's rates in force: the rate
// of the country and percentage (basic "P" or reduced "O", whichever the suite knows), or a new
// one, "P" for the country's highest rate; -1 when it can be neither found nor added.
double oss_rate_id(int pos) {
    const std::vector<suite::VatRate>& rates = suite::vat_rates();
    if (pos < 1 || static_cast<size_t>(pos) > rates.size()) return -1;
    const suite::VatRate& r = rates[static_cast<size_t>(pos - 1)];
    const std::string kraj = suite::osskraj();
    auto rate = [&](const char* kind) {
        return Value::array({Value(-1), Value(kraj), Value(r.procent), Value(kind),
                             Value(r.symbol), Value("")});
    };
    for (const char* kind : {"P", "O"}) {
        Value d = rate(kind);
        os_daj_id(d, Value(false));
        if (d.at(1).as_num(-1) > 0) return d.at(1).num();
    }
    bool highest = true;
    for (const suite::VatRate& o : rates)
        if (o.procent > r.procent) highest = false;
    Value d = rate(highest ? "P" : "O");
    os_daj_id(d, Value(true));
    return d.at(1).as_num(-1);
}

}  // namespace

bool os_ok_knt(const Value& kontr, Value& cpanstwo) {
    std::string country = "  ";
    bool ok = false;
    if (kontr.is_char()) {
        db::SavedAreas saved;
        if (saved.save("kontrahe", 1) &&
            db::areas().find("kontrahe")->seek(Value(suite::przeds() + kontr.str()))) {
            ok = listed_country(*db::areas().find("kontrahe"), country);
        } else {
            tk::kom3(Value::array({Value("Nie znaleziono w bazie, kontrahenta"),
                                   Value("o numerze wewne`trznym: " + alltrim(kontr.str()))}),
                     0, 0, 5);
        }
    } else if (db::WorkArea* k = db::areas().find("kontrahe")) {
        ok = listed_country(*k, country);
    }

    const std::string doc = cpanstwo.is_char() ? cpanstwo.str() : std::string();
    if (alltrim(doc).empty()) {
        cpanstwo = Value(country);
    } else if (ok && country != doc && documents::moj_eof() == 0 && !alltrim(country).empty()) {
        // No items yet: the document becomes the new customer's country's, as the stored
        // document is read by its customer; the rates in force follow when they are a country's.
        if (!suite::osskraj().empty() && !suite::ini_stawki(1, country)) {
            suite::ini_stawki(1, doc);
            ok = false;
        } else {
            cpanstwo = Value(country);
        }
    } else if (ok && documents::moj_eof() > 0 && country != doc) {
        tk::kom3(Value::array(
            {Value("Kontrahentowi przypisani pan`stwo: " + country_name(country) + "."),
             Value("Do dokumentu przypisano wczes`niej kontrahenta z pan`stwa: " +
                   country_name(doc) + "."),
             Value("Zmiana na kontrahenta z innego pan`stwa jest niemox`liwa!")}));
        ok = false;
    }

    const std::string now = cpanstwo.is_char() ? cpanstwo.str() : std::string();
    term::devpos(2, 69);
    term::devout(alltrim(now).empty() ? std::string(9, ' ') : "[OSS: " + now + "]",
                 term::k_bold(Value(0), Value(38)));
    return ok;
}

int os_daj_stawke() {
    if (!oss_on()) return 1;
    db::WorkArea* tym = db::areas().find("tymczas");
    if (!tym) return 1;
    db::KeepArea keep(db::areas().current(), db::KeepArea::kSelection | db::KeepArea::kOrder);
    memvar::assign(
        "tab_fast",
        Value::array({db::field_value(*tym, "wartosc_p"), db::field_value(*tym, "kw_podatku"),
                      db::field_value(*tym, "id_st_oss"),
                      Value(db::field_text(*tym, "grupa") == "u" ? "U" : "D")}));
    const bool was_open = db::_test_open("oss_st");
    if (!was_open && !db::_open_set("OSS_ST", "S")) return 1;
    int result = 1;
    // The picker works in the positions of the country's rates in force; the item keeps the
    // identifier of the chosen rate in OSS_ST, added there when the suite does not know it yet.
    int pos = static_cast<int>(suite::oss_rate_key(db::field_value(*tym, "id_st_oss")).as_num(0));
    if (suite::oss_stawki("wybor", pos, memvar::text("os_panstwo"))) {
        const double id = oss_rate_id(pos);
        if (id > 0) {
            db::put_field(*tym, "id_st_oss", Value(id, 3, 0));
            tax::above::_oblicz(Value(6), {}, {}, {});
            result = 2;
        }
    }
    if (!was_open) db::_close_only("oss_st");
    return result;
}

Value os_dane_st(double id) {
    Value out = Value::array({Value(-1), Value(""), Value(0), Value(""), Value(""), Value("")});
    db::SavedAreas saved;
    if (!saved.save("oss_st", 1)) return out;
    db::WorkArea& w = *db::areas().find("oss_st");
    if (w.seek(Value(str(id, 3))))
        out = Value::array({db::field_value(w, "id_stawki"), db::field_value(w, "kraj"),
                            db::field_value(w, "procent"), db::field_value(w, "rodzaj"),
                            db::field_value(w, "opis"), db::field_value(w, "uwagi")});
    return out;
}

Value& os_daj_id(Value& adane, const Value& ldodac) {
    if (!adane.is_array()) adane = Value::array();
    while (adane.arr().size() < 6) adane.arr().push_back(Value(""));
    Array& d = adane.arr();
    const std::string kraj = padr(d[1].as_str(), 2), rodzaj = padr(d[3].as_str(), 1);
    const double procent = d[2].as_num();
    double id = -1;
    Value saved;
    if (db::zap_obszar(saved, "oss_st", 3)) {
        db::WorkArea& w = *db::areas().find("oss_st");
        const Value key(kraj + str(procent, 6, 2) + rodzaj);
        if (w.seek(key)) {
            id = db::field_num(w, "id_stawki");
        } else if (ldodac.is_log() && ldodac.log()) {
            const db::FileLockHold lock;
            // Another station may have added the rate between the look-up and the lock.
            if (lock && w.seek(key)) {
                id = db::field_num(w, "id_stawki");
            } else if (lock) {
                db::zap_obszar(saved, "oss_st", 1);
                w.go_bottom();
                const double next = w.eof() ? 1 : db::field_num(w, "id_stawki") + 1;
                if (db::_appe_blan(false)) {
                    db::put_field(w, "id_stawki", Value(next, 3, 0));
                    db::put_field(w, "kraj", Value(kraj));
                    db::put_field(w, "procent", Value(procent, 6, 2));
                    db::put_field(w, "rodzaj", Value(rodzaj));
                    db::put_field(w, "symbol", Value(d[4].as_str()));
                    db::put_field(w, "uwagi", Value(d[5].as_str()));
                    id = next;
                }
            }
        }
        db::odtw_obszar(saved);
    }
    d[0] = Value(id, 3, 0);
    return adane;
}

namespace {

const expr::Registrar reg_os_ok_knt("OS_OK_KNT", [](expr::Args& a) -> Value {
    return Value(os_ok_knt(a[0], a[1]));
});
const expr::Registrar reg_os_daj_stawke("OS_DAJ_STAWKE", [](expr::Args&) -> Value {
    return Value(os_daj_stawke());
});
const expr::Registrar reg_os_dane_st("OS_DANE_ST", [](expr::Args& a) -> Value {
    return os_dane_st(a[0].as_num());
});
const expr::Registrar reg_os_daj_id("OS_DAJ_ID",
                                    [](expr::Args& a) -> Value { return os_daj_id(a[0], a[1]); });

}  // namespace
}  // namespace tax::vat
