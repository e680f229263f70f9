// Editing the highlighted document from the register: closed documents are refused (unless the
// one-time permission a_b_c was given), the kind decides the editor and which header semaphores
// are taken, the operator's right for the kind's group is tested, a posted sales document is
// opened only after a question, and afterwards the semaphores are released and the register
// stands on the same document again with its scopes.
//
// Both headers of an inter-warehouse move are locked (highlighted first, then its pair) and
// edited together on the issue side; secondary documents are refused with their primary named.
#include "desk/editing/choose_edit.h"
#include "desk/register/register.h"
#include "documents/register/internal.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "sales/driver.h"
#include "tax/edit_guard.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace documents {
namespace {

void no_way(const std::string& why) {
    if (why.empty())
        tk::kom3(Value("Brak mox`liwos`ci edycji dokumentu."), 0, 0, 3);
    else
        tk::kom3(Value::array({Value("Brak mox`liwos`ci edycji dokumentu:"), Value(why)}), 0, 0, 3);
}

bool run_faktura(int mode) {
    expr::Args a;
    a.push(Value(mode));
    return sales::faktura(a);
}

// Semaphores taken by SposobEdycji on NAGLOWEK records, released together afterwards.
int& locks_taken() {
    static int n = 0;
    return n;
}

// A semaphore refused here is held by another station: the refusal names it.
bool lock_current(std::string& reason) {
    db::AreaGuard g(reg::table("naglowek").number());
    if (!db::semaf_t(true)) {
        reason = "dokument jest otwarty na innym stanowisku.";
        return false;
    }
    ++locks_taken();
    return true;
}

std::string correction_refused(const std::string& kind) {
    return "korekty (\"" + kind + "\") nie edytuje sie` w przegla`dzie dokumento`w.";
}

std::string other_kind_refused(const std::string& kind) {
    return "dokumentu rodzaju \"" + kind + "\" nie edytuje sie` w tym miejscu.";
}

}  // namespace

int sposobedycji(std::string& cOdn2, std::string* why) {
    db::WorkArea& n = reg::table("naglowek");
    db::AreaGuard g(n.number());
    const uint32_t rek = n.recno();
    cOdn2.clear();
    std::string unused;
    std::string& reason = why ? *why : unused;
    reason.clear();
    const std::string kind = alltrim(db::field_text(n, "dokument"));
    db::WorkArea* d = db::areas().find("dokument");
    if (!d) return 0;
    std::string magazyn, oper_kier, fiskalny, vat;
    {
        db::KeepArea keep(d);
        db::areas().select_area(d->number());
        d->set_order(1);
        if (!d->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(n, "dokument")))) {
            reason = "nie ma rodzaju dokumentu \"" + kind + "\".";
            return 0;
        }
        magazyn = db::field_text(*d, "magazyn");
        oper_kier = db::field_text(*d, "oper_kier");
        fiskalny = db::field_text(*d, "fiskalny");
        vat = db::field_text(*d, "vat");
    }
    db::areas().select_area(n.number());
    const std::string dokument = db::field_text(n, "dokument");
    if (magazyn == "1" && oper_kier == "i") return lock_current(reason) ? 8 : 0;
    if (magazyn == "1") {
        const uint32_t pair = warehouse::jestpwdoww(cOdn2);
        db::areas().select_area(n.number());
        if (pair > 0) {
            if (!tk::decyzja(true, Value("Chcesz przeedytowac` dokumenty ?"), 0, 0,
                             Value::array({Value("Wybrany dokument jest dokumentem skl`adowym"),
                                           Value("przesunie`cia mie`dzymagazynowego !")})))
                return -1;
            if (!lock_current(reason)) return 0;
            n.go_to(pair);
            if (!lock_current(reason)) {
                n.go_to(rek);
                return 0;
            }
            n.go_to(rek);
            if (warehouse::sprpozwew(rek, pair) && warehouse::ustawww(pair)) return 7;
            db::areas().select_area(n.number());
            n.go_to(rek);
            return 0;
        }
        if (db::field_num(n, "wtorny") == 1) {
            const std::string opis = alltrim(db::field_text(n, "opis"));
            if (opis.size() != 40)
                tk::kom3(Value("Bl`e`dny zapis dotycza`cy dokumentu pierwotnego!"), 0, 0, 3);
            else
                tk::kom3(Value::array({Value("Wybrany dokument jest dokumentem wto`rnym!"),
                                       Value("Zmiana jego zawartos`ci mox`liwa po wybraniu"),
                                       Value("do edycji dokumentu pierwotnego:"), Value(opis)}),
                         0, 0, 5);
            return -1;
        }
        if (!lock_current(reason)) return 0;
        if (oper_kier == "s") return 4;
        if (oper_kier == "z") return 5;
        return 0;
    }
    if (magazyn == "6" && oper_kier == "s") return 1;
    if (magazyn == "3" && oper_kier == "z") return lock_current(reason) ? 3 : 0;
    if (magazyn == "3" && oper_kier == "s" && dokument == "Sn ")
        return lock_current(reason) ? 2 : 0;
    if (magazyn == "3" && oper_kier == "s") {
        if (!memvar::log("p_vat")) return 1;
        const bool fiscal = contains(fiskalny, "12") && !fiskalny.empty();
        if (!fiscal && vat == "0") return 1;
        // The refusal names what the kind is: a fiscal kind, a correction, a deposit document.
        if (fiscal)
            reason = "dokument \"" + kind + "\" zostal` wydrukowany na drukarce fiskalnej.";
        else if (vat == "1")
            reason = correction_refused(kind);
        else
            reason = other_kind_refused(kind);
        return 0;
    }
    if (magazyn == "4" || magazyn == "5")
        reason = correction_refused(kind);
    else if (magazyn == "7")
        reason = "zamo`wienie (\"" + kind + "\") edytuje sie` w rejestrze zamo`wien`.";
    else
        reason = other_kind_refused(kind);
    return 0;
}

bool edyc_dok(tax::EditHold* e_invoice) {
    db::WorkArea& n = reg::table("naglowek");
    const Value* abc = memvar::find("a_b_c");
    const bool permitted = abc && abc->is_num() && abc->num() == 2;
    if (db::field_num(n, "zam_fakt") == 1 && !permitted) {
        const Value old_kaltf7 = term::setkey(term::K_ALT_F7, reg::block([](std::span<Value>) {
                                                  a_b_c();
                                                  return Value();
                                              }));
        tk::kom3(Value("Dokument zamknie`ty. Brak mox`liwos`ci edycji!"), 0, 0, 4);
        term::setkey(term::K_ALT_F7, old_kaltf7);
        return false;
    }
    if (abc) memvar::assign("a_b_c", Value());
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", n.order_number());
    reg::ItemsPlace items;
    items.take();
    locks_taken() = 0;
    std::string cOdnPz;
    std::string why;
    const int opcja = sposobedycji(cOdnPz, &why);
    auto put_back = [&] {
        scpy_zaloz();
        items.give_back();
        if (opcja != 0 || locks_taken() > 0) {
            db::AreaGuard g(n.number());
            db::semaf_f(true);
        }
        locks_taken() = 0;
        db::odtw_obszar(saved);
    };
    try {
        bool right = true;
        if (opcja == 1 || opcja == 2)
            right = suite::spr_upraw("021", "f", "Edycja dokumentu sprzedax`y");
        else if (opcja == 3)
            right = suite::spr_upraw("022", "f", "Edycja dokumentu zakupu");
        else if (opcja >= 4)
            right = suite::spr_upraw("023", "f", "Edycja dokumentu wewne`trznego");
        // The editor takes the document back from the e-invoice queue and sender once its own
        // opening checks and locks have passed: an edit it refuses leaves the document queued.
        const tax::HandedHold handed(e_invoice);
        if (right) {
            switch (opcja) {
                case 0:
                    no_way(why);
                    break;
                case 1:
                    if (db::field_num(n, "lp") == 0 ||
                        tk::decyzja(false, Value("Czy dopus`cic` do jego edycji ?"), 0, 0,
                                    Value::array({Value(
                                        "Dokument nr: " + alltrim(db::field_text(n, "nr_dowodu")) +
                                        " jest zaksie`gowany !")})))
                        run_faktura(3);
                    break;
                case 2:
                    run_faktura(4);
                    break;
                case 3:
                    warehouse::obroty("4 E", "");
                    break;
                case 4:
                    warehouse::obroty("1 E", "");
                    break;
                case 5:
                    warehouse::obroty("3 E", "");
                    break;
                case 7:
                    warehouse::obroty("8 E", cOdnPz);
                    break;
                case 8:
                    // The stocktaking editor is never a sale's: nothing of the queue to wait for.
                    if (tax::editor_opens()) warehouse::inwentar(2);
                    break;
                default:
                    break;
            }
        }
    } catch (...) {
        put_back();
        throw;
    }
    put_back();
    return true;
}

}  // namespace documents
