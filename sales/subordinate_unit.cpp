// KNT4PODM3: a customer registered as a subordinate unit of a parent (a school under its
// municipality) is entered on a sales document as the payer with its role, its parent as the
// document's customer; the e-invoice then names the unit as its third party. The customer
// table is put back on its order and record on every path.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "sales/subordinate_unit.h"

using namespace platform;

namespace exchange {

bool knt4podm3(const Value& wybrany, Value& kontrahent, Value& skrot, Value& platnik,
               Value& skr_plat, Value& rola_plat, const Value& row, const Value& col) {
    kontrahent = wybrany;
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return true;
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    k->set_order(1);
    const std::string chosen = wybrany.as_str();
    if (!k->seek(Value(suite::przeds() + chosen))) {
        tk::kom3(Value("Nie znaleziono wybranego kontrahenta o numerze wewne`trznym: " +
                       alltrim(chosen) + "!"),
                 0, 0, 5);
        return true;
    }
    const std::string parent = db::field_text(*k, "knt_glow");
    const double podrzedny = db::field_num(*k, "podrzedny");
    if (alltrim(parent).empty()) return true;
    const bool applies =
        podrzedny == 2 ||
        (podrzedny == 1 &&
         tk::decyzja(
             true, Value("Ustawic` kontrahenta jako podmiot podrze`dny?"), 0, 0,
             Value::array({Value("Wybrany kontrahent ma wyznaczonego kontrahenta nadrze`dnego."),
                           Value("Zgodnie z ustawieniami mox`na go wprowadzic` jako"),
                           Value("podmiot podrze`dny [Tak] lub jako podmiot gl`o`wny [Nie].")})));
    if (!applies) return true;
    const Value rola(db::field_num(*k, "rola"), 2, 0);
    // A parent missing from the register leaves the chosen customer the document's customer:
    // the header never takes the code of a customer that does not exist.
    if (!k->seek(Value(suite::przeds() + parent))) {
        tk::kom3(Value("Nie znaleziono kontrahenta nadrze`dnego o numerze wewne`trznym: " +
                       alltrim(parent) + "!"),
                 0, 0, 5);
        return true;
    }
    kontrahent = Value(parent);
    rola_plat = rola;
    tk::kom3(Value::array(
                 {Value("Dla wybranego kontrahenta  okres`lono kontrahenta nadrze`dnego:"),
                  Value(alltrim(db::field_text(*k, "skrot")) +
                        ", NIP: " + alltrim(db::field_text(*k, "nip")) + "."),
                  Value("Kontrahent be`dzie wyste`powac` jako kontrahent gl`o`wny na dokumencie."),
                  Value("Wybrany kontrahent be`dzie podmiotem 3 na fakturze KSeF.")}),
             0, 0, 5);
    skr_plat = skrot;
    skrot = Value(db::field_text(*k, "skrot"));
    platnik = wybrany;
    if (row.is_num() && col.is_num()) {
        term::devpos(static_cast<int>(row.num()), static_cast<int>(col.num()));
        const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
        term::devout(padr(db::field_text(*k, "nazwa"), cols - 29),
                     term::k_bold(Value(0), Value(38)));
    }
    return true;
}

void drop_unit_of_earlier_customer(const std::string& previous, const Value& kontrahent,
                                   Value& platnik, Value& skr_plat, Value& rola_plat) {
    const std::string now = alltrim(kontrahent.as_str()), before = alltrim(previous);
    const std::string payer = platnik.is_char() ? alltrim(platnik.as_str()) : std::string();
    if (now == before || before.empty() || payer.empty() || val(payer) == 0) return;
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return;
    db::KeepArea keep(k, db::KeepArea::kOrderRecord);
    k->set_order(1);
    if (!k->seek(Value(suite::przeds() + padl(payer, 6)))) return;
    const std::string parent = alltrim(db::field_text(*k, "knt_glow"));
    if (parent != before || parent == now) return;
    platnik = Value(str(0, 6));
    skr_plat = Value(std::string(10, ' '));
    rola_plat = Value(0);
}

}  // namespace exchange
