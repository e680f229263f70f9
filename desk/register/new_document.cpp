// A new document of any kind from the register: a menu of twenty kinds in four groups hands the
// choice to the sales driver, the fiscal receipt, the warehouse editor or stocktaking, after the
// operator's right for the group. Corrections are offered only when the highlighted document's
// kind (in the branch's work copy of the document kinds, baza_dok) allows them. Afterwards the
// register's scopes come back and NAGLOWEK stands on the new document, or where it stood when
// the sales editor was left without saving.
#include <array>

#include "desk/register/register.h"
#include "documents/editors.h"
#include "documents/register/internal.h"
#include "fiscal/fiscal.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/driver.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace documents {
namespace {

const std::string kSeparator = " " + std::string(31, '\xC4') + " ";

const std::array<std::string, 24> kTypyOper = {
    " Sprzedax` ",
    " Sprzedax` niedokumentowana ",
    " Paragon fiskalny ",
    " Wto`rny kasowy ",
    " Korekta sp. - zwrot od odbiorcy ",
    " Korekta sp. - rabat/skonto ",
    " Korekta sp. - podwyx`szenie ceny ",
    " Korekta sp. - zmiana stawki VAT ",
    " Korekta sp. - ogo`lna            ",
    kSeparator,
    " Zakup ",
    warehouse::kPurchaseCorrections[0].text,
    warehouse::kPurchaseCorrections[1].text,
    warehouse::kPurchaseCorrections[2].text,
    warehouse::kPurchaseCorrections[3].text,
    kSeparator,
    " Wydanie wewne`trzne ",
    " Przyje`cie wewne`trzne ",
    " Zwrot z produkcji ",
    " Przesunie`cie mie`dzymagazynowe ",
    kSeparator,
    " Inwentaryzacja ",
    kSeparator,
    " Oferta ",
};

// The kind record of the highlighted document in baza_dok.
struct Kind {
    bool found = false;
    std::string dokument, fiskalny, oper_kier, magazyn, rodz_ewid, vat;
};

Kind highlighted_kind() {
    Kind k;
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!n || !b) return k;
    k.dokument = db::field_text(*n, "dokument");
    Value saved;
    db::zap_obszar(saved, "baza_dok", 1);
    if (!n->eof() &&
        b->seek(Value(suite::przeds() + suite::zaklad() + db::field_text(*n, "dokument")))) {
        k.found = true;
        k.fiskalny = db::field_text(*b, "fiskalny");
        k.oper_kier = db::field_text(*b, "oper_kier");
        k.magazyn = db::field_text(*b, "magazyn");
        k.rodz_ewid = db::field_text(*b, "rodz_ewid");
        k.vat = db::field_text(*b, "vat");
    }
    db::odtw_obszar(saved);
    return k;
}

bool sales_correction(const Kind& k) {
    return k.dokument != "Sn " && !contains(k.fiskalny, "12") &&
           contains(k.rodz_ewid, "FV|WD|EX|NO|SW|WT|IS|DN") && k.magazyn != "7" &&
           k.magazyn != "6" && k.oper_kier == "s" && k.vat == "0";
}

bool fiscal_return(const Kind& k) {
    return k.dokument != "Sn " && k.oper_kier == "s" && k.magazyn == "3";
}

bool purchase_correction(const Kind& k) {
    return k.oper_kier == "z" && k.magazyn == "3" && k.vat == "0";
}

void kind_missing() {
    tk::kom3(Value::array({Value("Nie odnaleziono wzoru aktualnego dokumentu w bazie dokumento`w."),
                           Value("Dokument korekty nie mox`e byc` wystawiony !")}),
             0, 0, 3);
}

bool line_right(int opcja) {
    if (opcja < 10) return suite::spr_upraw("021", "f", "Wystawianie dokumentu sprzedax`y");
    if (opcja < 16) return suite::spr_upraw("022", "f", "Wystawianie dokumentu zakupu");
    if (opcja < 23) return suite::spr_upraw("023", "f", "Wystawianie dokumentu wewne`trznego");
    return true;
}

bool run_faktura(int mode) {
    expr::Args a;
    a.push(Value(mode));
    return sales::faktura(a);
}

// Starts the editor of a menu line; the result of the sales driver, true for the others.
bool start(int opcja) {
    static const std::array<int, 10> kSales = {1, 2, 0, 201, 11, 12, 13, 14, 15, 0};
    if (opcja <= 9 && opcja != 3) return run_faktura(kSales[opcja - 1]);
    switch (opcja) {
        case 3:
            fiscal::_dfparag();
            break;
        case 11:
            warehouse::obroty("4", "");
            break;
        case 12:
        case 13:
        case 14:
        case 15:
            warehouse::obroty(warehouse::kPurchaseCorrections[opcja - 12].code, "");
            break;
        case 17:
            warehouse::obroty("1", "");
            break;
        case 18:
            warehouse::obroty("3", "");
            break;
        case 19:
            warehouse::obroty("2", "");
            break;
        case 20:
            warehouse::obroty("8", "");
            break;
        case 22:
            warehouse::inwentar(1);
            break;
        case 24:
            return run_faktura(202);
        default:
            break;
    }
    return true;
}

}  // namespace

std::vector<bool> daj_tab_dost() {
    const Kind k = highlighted_kind();
    std::vector<bool> t(24, false);
    if (!k.found) {
        for (int i : {1, 2, 3, 4, 11, 17, 18, 19, 20, 22, 24}) t[i - 1] = true;
        kind_missing();
        return t;
    }
    for (int i = 1; i <= 4; ++i) t[i - 1] = true;
    t[4] = k.fiskalny == "1" ? fiscal_return(k) : sales_correction(k);
    t[5] = t[6] = t[7] = t[8] = sales_correction(k);
    t[10] = true;
    for (int i = 12; i <= 15; ++i) t[i - 1] = purchase_correction(k);
    for (int i = 17; i <= 20; ++i) t[i - 1] = true;
    t[21] = true;
    t[23] = true;
    return t;
}

bool mozna_nowy(int oper) {
    if (oper < 5 || (oper >= 9 && oper <= 11) || oper > 15) return true;
    const Kind k = highlighted_kind();
    if (!k.found) {
        kind_missing();
        return false;
    }
    bool ok;
    if (oper == 5 && k.fiskalny == "1")
        ok = fiscal_return(k);
    else if (oper <= 8)
        ok = sales_correction(k);
    else
        ok = purchase_correction(k);
    if (!ok)
        tk::kom3(Value("Aktualny dokument nie mox`e byc` poddany wybranej operacji !"), 0, 0, 3);
    return ok;
}

bool nowy_dok() {
    const std::vector<bool> tab_dost = daj_tab_dost();
    memvar::PrivateScope scope;
    scope.declare("sa_wt_kor", Value(false));
    tk::MenuOptions mo;
    mo.top = 0;
    mo.left = 0;
    mo.current = 1;
    mo.selectable = tab_dost;
    mo.title = "Wybierz";
    Value okmenu;
    mo.keep = &okmenu;
    const int opcja = tk::menu(std::vector<std::string>(kTypyOper.begin(), kTypyOper.end()), mo);
    if (opcja == 0 || !mozna_nowy(opcja)) {
        tk::zwin(okmenu);
        return true;
    }
    tk::zwin(okmenu);
    if (!line_right(opcja)) return true;
    db::WorkArea& n = reg::table("naglowek");
    db::WorkArea* p = db::areas().find("pozycje");
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    if (p) {
        db::cmx_set_scope(*p, 0, Value());
        db::cmx_set_scope(*p, 1, Value());
    }
    bool czy_new = true;
    try {
        czy_new = start(opcja);
    } catch (...) {
        scpy_zaloz();
        db::odtw_obszar(saved);
        throw;
    }
    scpy_zaloz();
    const uint32_t now = n.recno();
    db::odtw_obszar(saved);
    if (czy_new) n.go_to(now);
    // The items of the document now current are shown by the register's items window, which
    // lays its own item range each time; no scope is left on POZYCJE for later work.
    return true;
}

}  // namespace documents
