// An unprinted receipt deleted again: its header and lines are put up for deletion in the
// transaction journal and its stock given back there (the goods card of each line, and with
// price history the lots its lot shares were issued from), then the journal is replayed, as
// every save is, so that a process dying part-way leaves the receipt wholly there or wholly
// gone after the next start's recovery. The three master tables are locked whole for the
// deletion and given back on every way out.
#include <string>
#include <vector>

#include "fiscal/receipts/receipts.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal {
namespace {

const std::string kNoLine = str(0, 5);

struct Item {
    uint32_t recno = 0;
    std::string material, nr_poz, nr_poz_gl, grupa;
    int magazyn = 0;
    double ilosc = 0, il_analit = 0, cena = 0;
};

// TRANMAG stands on a copy: its on-hand quantity raised by q.
void raise_quantity(double q) {
    db::WorkArea* j = db::areas().find("TRANMAG");
    if (!j) return;
    db::put_field(*j, "ilosc", Value(db::field_num(*j, "ilosc") + q));
}

// A record of the receipt's items gives back what it took: a goods line or a packaging item its
// quantity to the card, and with price history every record its lot share (the line's own
// record carries the first share, the records numbered 0 the further ones) to the lot of its
// price.
bool give_back(const Item& it) {
    if (it.grupa == "u") return true;  // a service moves no stock
    const bool share = it.nr_poz == kNoLine && it.nr_poz_gl != kNoLine;
    const bool history = stock::price_history();
    if (!share) {
        if (!stock::dajtrstmg1(it.material, it.magazyn, history ? 0.0 : stock::po_den(it.cena)))
            return false;
        raise_quantity(it.ilosc);
    }
    if (history && it.il_analit != 0) {
        if (!stock::dajtrstmg0(it.material, it.magazyn, stock::po_den(it.cena), false))
            return false;
        raise_quantity(it.il_analit);
    }
    return true;
}

class Locks {
  public:
    bool take() {
        for (const char* t : {"naglowek", "pozycje", "stan_mag"}) {
            db::WorkArea* w = db::areas().find(t);
            if (!w) return false;
            db::AreaGuard g(w->number());
            holds_.push_back(std::make_unique<db::FileLockHold>());
            if (!*holds_.back()) return false;
        }
        return true;
    }

  private:
    std::vector<std::unique_ptr<db::FileLockHold>> holds_;
};

}  // namespace

bool delete_receipt(const std::string& codnosnik) {
    db::AreaGuard selected(db::areas().current_area());
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* poz = db::areas().find("pozycje");
    if (!nag || !poz) return false;
    db::KeepArea keep_nag(nag, db::KeepArea::kOrderRecord);
    db::KeepArea keep_poz(poz, db::KeepArea::kOrderRecord);
    Locks locks;
    if (!locks.take()) return false;
    nag->set_order(3);
    const std::string key = suite::branch_key() + codnosnik;
    if (!nag->seek(Value(key))) return false;
    poz->set_order(1);
    std::vector<Item> items;
    for (poz->seek(Value(key)); !poz->eof(); poz->skip(1)) {
        if (db::field_text(*poz, "przeds") + db::field_text(*poz, "zaklad") +
                db::field_text(*poz, "odnosnik") !=
            key)
            break;
        Item it;
        it.recno = poz->recno();
        it.material = db::field_text(*poz, "material");
        it.nr_poz = db::field_text(*poz, "nr_poz");
        it.nr_poz_gl = db::field_text(*poz, "nr_poz_gl");
        it.grupa = db::field_text(*poz, "grupa");
        it.magazyn = static_cast<int>(db::field_num(*poz, "magazyn"));
        it.ilosc = db::field_num(*poz, "ilosc");
        it.il_analit = db::field_num(*poz, "il_analit");
        it.cena = db::field_num(*poz, "cena");
        items.push_back(it);
    }
    if (!stock::zaloz_trans()) return false;
    bool ok = true;
    {
        db::areas().select_area(nag->number());
        bool was = false;
        ok = stock::nagl2tran(stock::kOpDelete, codnosnik, was);
        // The copy names its document, so that the replay finds the kind (whose counter a
        // deletion leaves alone: the copy carries no number).
        if (ok) {
            db::WorkArea* j = db::areas().find("TRANNAGL");
            ok = j != nullptr;
            if (ok)
                for (const char* f : {"przeds", "zaklad", "odnosnik", "dokument"})
                    db::put_field(*j, f, db::field_value(*nag, f));
        }
    }
    for (const Item& it : items) {
        if (!ok) break;
        poz->go_to(it.recno);
        db::areas().select_area(poz->number());
        ok = stock::rek2tran("POZYCJE", stock::kOpDelete) && give_back(it);
    }
    if (!ok) {
        stock::del_trans();
        return false;
    }
    stock::reserve_new_records();
    if (!stock::zazn_wyk(stock::kStageComplete)) {
        stock::del_trans();
        return false;
    }
    return stock::wpisz_trans();
}

}  // namespace fiscal
