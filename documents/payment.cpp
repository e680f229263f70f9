/*
 * Works out and checks a document's tax obligation and payment dates, fills in payment terms and
 * bank accounts from stored records, and asks for the reason of a correction. The dates are shared
 * through memory variables, while the other results go back through reference arguments. A marker
 * variable tells a proposed payment date from a given one: propose_payment_date and
 * payment_date_given write it, given_payment_date reads it.
 */
#include "documents/payment.h"

#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {
namespace {

bool is_set(const Value& d) {
    return d.is_date() && !d.date().empty();
}

// A missing variable, or one that holds no date, becomes an empty date, so callers need only
// is_set.
Value date_var(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_date() ? *v : Value(Date{});
}

// Changes the caller's own list despite the const reference. Only the first matching row is
// updated, and a shorter row is grown to four elements because the date goes in the fourth.
void show_in_options(const Value& aOpcje, const Value& date) {
    if (!aOpcje.is_array()) return;
    for (const Value& row : aOpcje.arr())
        if (row.is_array() && !row.arr().empty() && row.at(1).is_char() &&
            upper_ascii(row.at(1).str()) == "_DATA_OBOW") {
            if (row.arr().size() < 4) row.arr().resize(4);
            row.at(4) = date;
            return;
        }
}

Date plus_days(const Value& d, double days) {
    Date r = d.date();
    r.jd += static_cast<int32_t>(days);
    return r;
}

const char* const kReasons[5] = {"Obnix`enie ceny          ", "Podwyx`szenie ceny       ",
                                 "Zmiana ilos`ci           ", "Pomyl`ka w stawce podatku",
                                 "Pomyl`ka w kwocie podatku"};

}  // namespace

// The marker is either true, when the date was given, or the date last proposed. With the 10th
// proposed and the 20th now in _data_zpl, the 20th counts as given; if both are the 10th, or there
// is no marker, the result is empty.
Date given_payment_date() {
    const Value zpl = date_var("_data_zpl");
    const Value* prop = memvar::find(kProposedPayment);
    if (prop && prop->is_log() && prop->log()) return zpl.date();
    if (prop && prop->is_date() && prop->date() != zpl.date()) return zpl.date();
    return Date{};
}

void propose_payment_date(const Date& d) {
    memvar::assign(kProposedPayment, Value(d));
}

// From here the date counts as given even if it equals the proposal, until propose_payment_date
// overwrites the marker.
void payment_date_given() {
    memvar::assign(kProposedPayment, Value(true));
}

bool daj_d_obow(Value& d_obow, const Value& d_dost, const Value& d_wpl, const Value& aOpcje) {
    // The later of the two dates when both are set, else the one that is set: delivery on the 3rd
    // and payment on the 8th give the 8th. With neither, the proposal is an empty date.
    Value proposal =
        is_set(d_dost) && (!is_set(d_wpl) || d_dost.date() >= d_wpl.date()) ? d_dost : d_wpl;
    if (!proposal.is_date()) proposal = Value(Date{});
    d_obow = proposal;
    show_in_options(aOpcje, proposal);
    return true;
}

bool okdatobow(const Value& aOpcje) {
    const Value dost = date_var("_data_dost"), dok = date_var("_data_dok");
    const Value wpl = date_var("_data_wpl"), wst = date_var("_data_wst");
    const Value issue = is_set(wst) ? wst : dok;
    const double days = memvar::num("p_dniObow");
    Array dates;
    if (is_set(dost)) {
        // A delivery date fills the first two places, and the extra days are not applied to it.
        dates = {dost, dost, issue};
    } else {
        // Without a delivery date the second place is the payment date, or failing that the
        // document date, moved on by p_dniObow days: the 10th with 15 days gives the 25th.
        dates = {dok, Value(plus_days(is_set(wpl) ? wpl : dok, days)), issue};
    }
    const Value* rule = memvar::find("p_obowiaz");
    // Rule 1 applies when p_obowiaz is missing or not a number.
    const Value result(suite::dajdatobow("s",
                                         rule && rule->is_num() ? static_cast<int>(rule->num()) : 1,
                                         Value::array(std::move(dates)), nullptr));
    memvar::assign("_data_obow", result);
    show_in_options(aOpcje, result);
    return true;
}

bool ok_d_obow(const Value& zmienna) {
    if (is_set(zmienna)) return true;
    tk::kom3(Value("Data obowia`zku podatkowego nie mox`e byc` pusta!"), 0, 0, 3);
    return false;
}

bool ok_d_zapl(const Value& zmienna) {
    // An empty date is refused only while _no_empty is true, and _data_zapl then keeps its earlier
    // value.
    if (!memvar::log("_no_empty") || is_set(zmienna)) {
        memvar::assign("_data_zapl", zmienna);
        return true;
    }
    return false;
}

// The result is true on every path, so it does not tell whether a form was found. A form already
// filled in is kept, and a customer with a blank forma_pl leaves it as it was.
bool f_pl_z_knt(const Value& cKontr, Value& form_pl) {
    if (form_pl.is_char() && !alltrim(form_pl.str()).empty()) return true;
    if (!db::areas().find("kontrahe") || !cKontr.is_char()) return true;
    db::SavedAreas saved;
    saved.save("KONTRAHE", 1);
    db::WorkArea* k = db::areas().find("kontrahe");
    if (k->seek(Value(suite::przeds() + cKontr.str()))) {
        auto f = [&](const char* n) {
            int i = k->field_index(n);
            return i < 0 ? Value() : k->get(i);
        };
        const std::string forma = f("forma_pl").as_str();
        const double termin = f("termin_pla").as_num();
        if (!alltrim(forma).empty()) {
            // The term is added in words: "Przelew" with 14 becomes "Przelew 14 dni", with 1 it
            // takes the singular, and with 0 nothing is added.
            std::string t = rtrim(forma);
            if (termin == 1)
                t += " 1 dzien`";
            else if (termin > 0)
                t.append(" ").append(alltrim(str(termin, 10, 0))).append(" dni");
            form_pl = Value(padr(text::_p(t), 30));
        }
    }
    return true;
}

bool daj_banki(Value& aBanki, Value& kolej_banki) {
    db::WorkArea* z = db::areas().find("zaklad");
    if (!z) return true;
    if (!aBanki.is_array()) aBanki = Value::array();
    if (!kolej_banki.is_array()) kolej_banki = Value::array();
    z->set_order(1);
    if (!z->seek(Value(suite::branch_key()))) return true;
    const Value* when = memvar::find("_data_zakl");
    // The call gets only the table name and a date, so ZAKLAD is placed on the branch's record
    // first.
    Value data = platform::suite::customers::dane_arch("ZAKLAD", when ? *when : Value());
    if (!data.is_array() || data.arr().empty()) return true;
    // Slot 1 is the field BANK and slots 2 to 6 are BANK1 to BANK5. Blank accounts are left out,
    // so kolej_banki records the slot of each entry: accounts in BANK and BANK2 give 1 and 3. Both
    // lists grow together and must stay parallel.
    for (int slot = 1; slot <= 6; ++slot) {
        const std::string name = slot == 1 ? "BANK" : "BANK" + std::to_string(slot - 1);
        for (const Value& pair : data.arr()) {
            if (!pair.is_array() || pair.arr().size() < 2 || !pair.at(1).is_char()) continue;
            if (pair.at(1).str() != name) continue;
            const Value& v = pair.at(2);
            if (v.is_char() && !alltrim(v.str()).empty()) {
                aBanki.arr().push_back(Value(" " + v.str() + " "));
                kolej_banki.arr().push_back(Value(slot));
            }
            break;
        }
    }
    return true;
}

bool daj_prz_kor(const Value& xxx, const Value& yyy, Value& cPrzKor) {
    std::vector<std::string> list;
    for (const char* r : kReasons) list.push_back(text::_p(r));
    // The key's handler is removed while the menu is open and put back before the choice is
    // tested, so leaving the menu restores it too.
    Value f2 = term::setkey(-1);
    term::setkey(-1, Value());
    // A reason already held is preselected; one that matches no entry leaves the first
    // highlighted.
    int pre = 1;
    if (cPrzKor.is_char() && !alltrim(cPrzKor.str()).empty())
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == text::_p(cPrzKor.str())) pre = static_cast<int>(i + 1);
    tk::MenuOptions o;
    if (xxx.is_num()) o.top = static_cast<int>(xxx.num());
    if (yyy.is_num()) o.left = static_cast<int>(yyy.num());
    o.current = pre;
    o.title = "Wybierz przyczyne` korekty";
    const int chosen = tk::menu(list, o);
    term::setkey(-1, f2);
    // Leaving the menu without a choice keeps cPrzKor unchanged.
    if (chosen <= 0) return false;
    cPrzKor = Value(list[static_cast<size_t>(chosen - 1)]);
    return true;
}

// Opens the menu only for a blank reason, so false means that none was held and none was chosen.
bool spr_prz_kor(const Value& xxx, const Value& yyy, Value& cPrzKor) {
    if (cPrzKor.is_char() && !alltrim(cPrzKor.str()).empty()) return true;
    return daj_prz_kor(xxx, yyy, cPrzKor);
}

namespace {

// The fourth argument is ignored; the options list is the fifth.
const expr::Registrar reg_daj_d_obow("DAJ_D_OBOW", [](expr::Args& a) {
    return Value(daj_d_obow(a[0], a[1], a[2], a[4]));
});
const expr::Registrar reg_okdatobow("OKDATOBOW",
                                    [](expr::Args& a) { return Value(okdatobow(a[0])); });
const expr::Registrar reg_ok_d_obow("OK_D_OBOW",
                                    [](expr::Args& a) { return Value(ok_d_obow(a[0])); });
const expr::Registrar reg_ok_d_zapl("OK_D_ZAPL",
                                    [](expr::Args& a) { return Value(ok_d_zapl(a[0])); });
const expr::Registrar reg_f_pl_z_knt("F_PL_Z_KNT",
                                     [](expr::Args& a) { return Value(f_pl_z_knt(a[0], a[1])); });
const expr::Registrar reg_daj_banki("DAJ_BANKI",
                                    [](expr::Args& a) { return Value(daj_banki(a[0], a[1])); });
const expr::Registrar reg_daj_prz_kor("DAJ_PRZ_KOR", [](expr::Args& a) {
    return Value(daj_prz_kor(a[0], a[1], a[2]));
});
const expr::Registrar reg_spr_prz_kor("SPR_PRZ_KOR", [](expr::Args& a) {
    return Value(spr_prz_kor(a[0], a[1], a[2]));
});

}  // namespace
}  // namespace documents
