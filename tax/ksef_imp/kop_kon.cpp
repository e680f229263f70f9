// KOP_KON: the seller of a received e-invoice in the customer register. By NIP the customer is
// sought in KONTRAHE's NIP order (enterprise + normalised NIP); by hand the operator picks one in
// the customer picker. A seller not found is added as a new supplier under the table lock with
// the next free code; an existing one gets the e-invoice's name and address when asked to.
// Nothing is written without a lock, and every lock is given back before the return.
#include "customers/customers.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/text/polish.h"
#include "platform/xml/xml.h"
#include "tax/ksef_imp/ksef_imp.h"
#include "tax/ksef_writer/ksef_writer.h"

using namespace platform;

namespace tax::ksef_imp {

namespace {

struct Seller {
    std::string nip, nazwa, ulica, kod, miasto, kraj;
};

Seller seller_of(const xml::Node& f, const std::string& nipbrak) {
    Seller s;
    const xml::Node p = f.child("Podmiot1");
    std::string nip = alltrim(p.child_text("DaneIdentyfikacyjne/NIP").value_or(""));
    std::string digits;
    for (char c : nip)
        if (c != '-' && c != ' ') digits += c;
    s.nip = digits.empty() ? nipbrak : digits;
    s.nazwa = ksef::konwutf2std(p.child_text("DaneIdentyfikacyjne/Nazwa").value_or(""));
    s.ulica = ksef::konwutf2std(p.child_text("Adres/AdresL1").value_or(""));
    const std::string l2 = ksef::konwutf2std(p.child_text("Adres/AdresL2").value_or(""));
    // "00-000 City" is split into the postal code, kept as its five digits as the register keeps
    // codes, and the town; anything else is the town.
    const std::string code = l2.size() > 7 ? l2.substr(0, 2) + l2.substr(3, 3) : std::string();
    if (l2.size() > 7 && l2[2] == '-' && l2[6] == ' ' &&
        code.find_first_not_of("0123456789") == std::string::npos) {
        s.kod = code;
        s.miasto = alltrim(l2.substr(7));
    } else {
        s.miasto = alltrim(l2);
    }
    s.kraj = alltrim(p.child_text("Adres/KodKraju").value_or("PL"));
    return s;
}

void write_address(db::WorkArea& k, const Seller& s) {
    db::put_field(k, "nazwa", Value(s.nazwa));
    db::put_field(k, "ulica", Value(s.ulica));
    if (!s.kod.empty()) db::put_field(k, "kod", Value(s.kod));
    db::put_field(k, "miasto", Value(s.miasto));
}

bool by_nip(db::WorkArea& k, const Seller& s) {
    if (alltrim(s.nip).empty()) return false;
    k.set_order(8);
    return k.seek(Value(text::_pl(suite::przeds() + suite::ok_nip(s.nip))));
}

bool by_hand(db::WorkArea& k) {
    Value skrot, kod;
    suite::customers::PickerOptions o;
    if (!suite::customers::f_kontrah(skrot, kod, o)) return false;
    k.set_order(1);
    return k.seek(Value(suite::przeds() + padl(alltrim(kod.as_str()), 6)));
}

bool add_new(db::WorkArea& k, const Seller& s, std::string* error) {
    db::AreaGuard g(k.number());
    if (!db::_file_lock()) {
        if (error) *error = text::_p("Nie mox`na dopisac` kontrahenta: baza KONTRAHE zaje`ta.");
        return false;
    }
    struct Unlock {
        ~Unlock() { db::_db_unlock(0); }
    } unlock;
    const std::string code = customers::next_code();
    if (!k.append_blank(false)) {
        if (error) *error = text::_p("Nie mox`na dopisac` kontrahenta do bazy KONTRAHE.");
        return false;
    }
    db::put_field(k, "przeds", Value(suite::przeds()));
    db::put_field(k, "kontrahent", Value(code));
    db::put_field(k, "skrot", Value(upper_ascii(left(s.nazwa, 10))));
    db::put_field(k, "nip", Value(s.nip));
    db::put_field(k, "dostawca", Value(suite::customers::stored_status(1)));
    db::put_field(k, "czy_vat", Value(true));
    db::put_field(k, "kod_kraju", Value(s.kraj));
    write_address(k, s);
    k.table().flush_record();
    return true;
}

}  // namespace

bool kop_kon(const xml::Node& faktura, std::string& id, int kontr_k, int knt_akt, bool koja_2,
             const std::string& nipbrak, std::string* error) {
    (void)koja_2;  // matching is done afresh at every copy
    db::WorkArea* kp = db::areas().find("kontrahe");
    if (!kp || !faktura) {
        if (error) *error = "Brak bazy KONTRAHE lub elementu Faktura.";
        return false;
    }
    db::WorkArea& k = *kp;
    const Seller s = seller_of(faktura, nipbrak);
    if (alltrim(s.nazwa).empty()) {
        if (error) *error = text::_p("Brak nazwy sprzedawcy w pliku e-faktury.");
        return false;
    }
    bool found = false;
    if (kontr_k == 1 || kontr_k == 3) found = by_nip(k, s);
    if (!found && (kontr_k == 2 || kontr_k == 3)) {
        found = by_hand(k);
        if (!found && kontr_k == 2) {
            if (error) error->clear();
            return false;
        }
    }
    if (found) {
        if (knt_akt == 1) {
            db::AreaGuard g(k.number());
            if (db::_rec_lock()) {
                write_address(k, s);
                k.table().flush_record();
                db::_db_unlock(1);
            }
        }
    } else if (!add_new(k, s, error)) {
        return false;
    }
    id = db::field_text(k, "kontrahent");
    return true;
}

}  // namespace tax::ksef_imp
