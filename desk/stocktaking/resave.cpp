// The save of a stocktaking whose differences were emitted already: stock holds the counted
// quantities and the document carries difference records, so its items are not rewritten from
// scratch. Each row of the editor's work table is paired with the stored item it was loaded
// from (row k is the stored item k) and only what changed is applied: to the item, to the
// difference record of its goods, price and warehouse, and to stock where that difference is
// in stock.
//
// The pass works everything out first against the tables as the save's locks hold them, then
// writes each touched record once into the save's journal, so that the replay (or the next
// start's recovery) applies all of it together with the header.
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

namespace {

using GoodsKey = std::tuple<std::string, long long, int>;  // goods code, price in grosze, warehouse

GoodsKey goods_key(const std::string& material, double cena, int magazyn) {
    return {material, std::llround(e_round(cena, 2) * 100), magazyn};
}

struct StoredItem {
    uint32_t recno = 0;
    std::string material, nr_poz_gl;
    int magazyn = 0;
    double cena = 0, ilosc = 0, cena_sp = 0;
    std::string vat_symbol, grupa;
};

struct Difference {
    uint32_t recno = 0;  // 0: a new record
    std::string nr_poz_gl;
    DifferenceRecord r;   // r.ilosc: the change held (il_analit)
    int stored_kind = 0;
    double stored_ilosc = 0;
};

struct StockChange {
    std::string filt, material;
    int magazyn = 0;
    double cena = 0, ilosc = 0;
};

class Resave {
  public:
    Resave(bool czy_zer_zer, double& wart, double& sp)
        : czy_zer_zer_(czy_zer_zer), wart_(wart), sp_(sp), odn_(memvar::text("_odnosnik")),
          sp_cfk_(static_cast<int>(memvar::num("sp_cfk"))) {}

    int run();

  private:
    void load();
    // The stored item of the current row brought up to date as item newpoz.
    void uzup_stany(uint32_t r, int newpoz);
    // The current row as a new item newpoz, its difference and stock moved by change.
    void utworz_nowa(int newpoz, double change);
    // The stored item npoz removed, its quantity taken back.
    void usun_pozycje(int npoz);
    // A change added to the difference record of its goods, price and warehouse (made when
    // there is none); its kind, 0 (in stock) or 1 (no goods card in the warehouse).
    int popraw_roznice(DifferenceRecord d);
    // The stock of a goods item, price and warehouse changed by a quantity.
    void mag_stany(const std::string& material, double cena, double change, int magazyn);
    // The difference records reviewed against the items the document keeps.
    void popraw_analit();
    // Whether the stocktaking holds the goods, price and warehouse already: a stored item of
    // them, their difference record, or a row added before in this save. Their stock stands
    // at what the stocktaking counted of them.
    bool counted(const GoodsKey& key) const;
    // What the register holds of a goods item at a price in a warehouse: with price history
    // every lot of that price, without it the card of that price; 0 when there is none (and
    // with price history when the goods have no card in the warehouse).
    double book_quantity(const std::string& material, double cena, int magazyn);
    bool write();
    void add_value(double cena, double ilosc) {
        wart_ += e_round(cena * ilosc, 2);
        if (sp_cfk_ != 2) sp_ += e_round(cena * ilosc, 2);
    }

    bool czy_zer_zer_;
    double& wart_;
    double& sp_;
    std::string odn_;
    int sp_cfk_;
    std::map<int, StoredItem> stored_;
    std::map<GoodsKey, Difference> diffs_;
    // What becomes of the stored items: a new number and, when changed, a new quantity.
    struct ItemChange {
        int newpoz = 0;
        bool quantity = false;
        double ilosc = 0;
    };
    std::map<int, ItemChange> kept_;
    std::vector<int> removed_;
    std::vector<std::pair<uint32_t, int>> added_;  // work-table record, item number
    std::vector<std::tuple<std::string, int, double>> final_items_;
    std::map<uint32_t, StockChange> stock_;  // stock record -> its change
    std::map<GoodsKey, std::pair<uint32_t, double>> new_lots_;  // card record, quantity
    std::set<GoodsKey> added_keys_;  // goods, prices and warehouses of the rows added
};

bool Resave::counted(const GoodsKey& key) const {
    if (diffs_.count(key) || added_keys_.count(key)) return true;
    for (const auto& [nr, it] : stored_)
        if (goods_key(it.material, it.cena, it.magazyn) == key) return true;
    return false;
}

double Resave::book_quantity(const std::string& material, double cena, int magazyn) {
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsPriceWh);
    if (!price_history())
        return s.seek(Value(card_key(material, cena, magazyn))) ? db::field_num(s, "ilosc") : 0;
    // Goods without a card in the warehouse hold nothing there: their count never reaches
    // stock.
    if (!synt_mag(material, magazyn)) return 0;
    double held = 0;
    for (bool f = s.seek(Value(analytic_key(material, cena, magazyn)));
         f && !s.eof() && db::field_text(s, "przeds") + db::field_text(s, "zaklad") ==
                              suite::branch_key() &&
         db::field_text(s, "filt") == kAnalyticFilt && db::field_text(s, "material") == material &&
         db::field_num(s, "magazyn") == magazyn &&
         e_round(db::field_num(s, "cena"), 2) == e_round(cena, 2);
         s.skip(1))
        held += db::field_num(s, "ilosc");
    return held;
}

void Resave::load() {
    db::WorkArea& p = inw::table("pozycje");
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    p.set_order(1);
    const std::string key = suite::branch_key() + odn_;
    for (bool f = p.seek(Value(key)); f && !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") !=
            key)
            break;
        const std::string nr = db::field_text(p, "nr_poz");
        StoredItem it;
        it.recno = p.recno();
        it.material = db::field_text(p, "material");
        it.nr_poz_gl = db::field_text(p, "nr_poz_gl");
        it.magazyn = static_cast<int>(db::field_num(p, "magazyn"));
        it.cena = db::field_num(p, "cena");
        it.ilosc = db::field_num(p, "ilosc");
        it.cena_sp = db::field_num(p, "cena_sp");
        it.vat_symbol = db::field_text(p, "vat_symbol");
        it.grupa = db::field_text(p, "grupa");
        if (nr == inw::kDiffLine) {
            Difference d;
            d.recno = it.recno;
            d.nr_poz_gl = it.nr_poz_gl;
            d.r.material = it.material;
            d.r.magazyn = it.magazyn;
            d.r.cena = it.cena;
            d.r.ilosc = d.stored_ilosc = db::field_num(p, "il_analit");
            d.r.kind = d.stored_kind = static_cast<int>(db::field_num(p, "podat_obr"));
            d.r.cena_sp = it.cena_sp;
            d.r.vat_symbol = it.vat_symbol;
            d.r.grupa = it.grupa;
            diffs_.emplace(goods_key(it.material, it.cena, it.magazyn), d);
        } else if (val(nr) > 0) {
            stored_[static_cast<int>(val(nr))] = it;
        }
    }
}

int Resave::popraw_roznice(DifferenceRecord d) {
    auto it = diffs_.find(goods_key(d.material, d.cena, d.magazyn));
    if (it != diffs_.end()) {
        it->second.r.ilosc += d.ilosc;
        if (it->second.r.kind > 1) it->second.r.kind = synt_mag(d.material, d.magazyn) ? 0 : 1;
        return it->second.r.kind;
    }
    d.kind = synt_mag(d.material, d.magazyn) ? 0 : 1;
    Difference nd;
    nd.r = d;
    nd.stored_kind = -1;
    diffs_.emplace(goods_key(d.material, d.cena, d.magazyn), nd);
    return d.kind;
}

void Resave::mag_stany(const std::string& material, double cena, double change, int magazyn) {
    if (change == 0) return;
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    auto add = [&](std::string_view filt, double c) {
        StockChange& ch = stock_[s.recno()];
        ch.filt = std::string(filt);
        ch.material = material;
        ch.magazyn = magazyn;
        ch.cena = c;
        ch.ilosc += change;
    };
    if (!price_history()) {
        s.set_order(kOrderGoodsPriceWh);
        if (s.seek(Value(card_key(material, cena, magazyn)))) add(kCardFilt, cena);
        return;
    }
    s.set_order(kOrderGoodsWh);
    if (!s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)))) return;
    const uint32_t card = s.recno();
    add(kCardFilt, db::field_num(s, "cena"));
    s.set_order(kOrderGoodsPriceWh);
    if (s.seek(Value(analytic_key(material, cena, magazyn)))) {
        add(kAnalyticFilt, cena);
    } else {
        auto& lot = new_lots_[goods_key(material, cena, magazyn)];
        lot.first = card;
        lot.second += change;
    }
}

void Resave::uzup_stany(uint32_t r, int newpoz) {
    db::WorkArea& t = inw::table("tymczas");
    const double ilosc = db::field_num(t, "ilosc");
    const double change = ilosc - db::field_num(t, "old_ilosc");
    auto it = stored_.find(static_cast<int>(r));
    if (change == 0) {
        if (it != stored_.end()) {
            kept_[static_cast<int>(r)] = {newpoz, false, 0};
            final_items_.emplace_back(it->second.material, it->second.magazyn, it->second.cena);
        }
        add_value(db::field_num(t, "cena"), ilosc);
        return;
    }
    if (it == stored_.end()) {
        utworz_nowa(newpoz, change);
        return;
    }
    const StoredItem& s = it->second;
    DifferenceRecord d;
    d.material = db::field_text(t, "material");
    d.magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    d.cena = db::field_num(t, "cena");
    d.ilosc = change;
    d.cena_sp = db::field_num(t, "cena_sp");
    d.vat_symbol = db::field_text(t, "vat_symbol");
    d.grupa = db::field_text(t, "grupa");
    if (popraw_roznice(d) == 0) mag_stany(d.material, d.cena, change, d.magazyn);
    kept_[static_cast<int>(r)] = {newpoz, true, ilosc};
    final_items_.emplace_back(s.material, s.magazyn, s.cena);
    add_value(s.cena, ilosc);
}

void Resave::utworz_nowa(int newpoz, double change) {
    db::WorkArea& t = inw::table("tymczas");
    added_.emplace_back(t.recno(), newpoz);
    DifferenceRecord d;
    d.material = db::field_text(t, "material");
    d.magazyn = static_cast<int>(db::field_num(t, "magazyn"));
    d.cena = db::field_num(t, "cena");
    d.ilosc = change;
    d.cena_sp = db::field_num(t, "cena_sp");
    d.vat_symbol = db::field_text(t, "vat_symbol");
    d.grupa = db::field_text(t, "grupa");
    final_items_.emplace_back(d.material, d.magazyn, d.cena);
    add_value(d.cena, db::field_num(t, "ilosc"));
    if (d.ilosc != 0 && popraw_roznice(d) == 0) mag_stany(d.material, d.cena, d.ilosc, d.magazyn);
}

void Resave::usun_pozycje(int npoz) {
    auto it = stored_.find(npoz);
    if (it == stored_.end()) return;
    removed_.push_back(npoz);
    const StoredItem& s = it->second;
    if (s.ilosc == 0) return;
    DifferenceRecord d;
    d.material = s.material;
    d.magazyn = s.magazyn;
    d.cena = s.cena;
    d.ilosc = -s.ilosc;
    d.cena_sp = s.cena_sp;
    d.vat_symbol = s.vat_symbol;
    d.grupa = s.grupa;
    if (popraw_roznice(d) == 0) mag_stany(d.material, d.cena, d.ilosc, d.magazyn);
}

void Resave::popraw_analit() {
    tk::WindowGuard note;
    if (!diffs_.empty()) note.reset(tk::kom4(Value("modyfikacja ro`x`nic inwentaryzacyjnych...")));
    double nadw = 0, nied = 0;
    for (auto& [key, d] : diffs_) {
        if (d.r.ilosc == 0 && d.r.kind != 1) continue;  // deleted when written
        if (d.r.kind == 1) continue;
        int kind = 3;
        for (const auto& [mat, mag, cena] : final_items_) {
            if (mat != d.r.material || mag != d.r.magazyn) continue;
            if (kind == 3) kind = 2;
            if (goods_key(mat, cena, mag) == key) {
                kind = 0;
                break;
            }
        }
        d.r.kind = kind;
        if (kind == 0) {
            if (d.r.ilosc > 0) nadw += e_round(d.r.cena * d.r.ilosc, 2);
            if (d.r.ilosc < 0) nied -= e_round(d.r.cena * d.r.ilosc, 2);
        }
    }
    for (const auto& [name, v] : {std::pair{"_rozn_nadw", nadw}, std::pair{"_rozn_nied", nied}})
        if (memvar::find(name)) memvar::assign(name, Value(memvar::num(name) + v));
}

bool Resave::write() {
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& t = inw::table("tymczas");
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_t(&t, db::KeepArea::kRecord);
    auto item_copy = [&](const StoredItem& it, int op) {
        p.go_to(it.recno);
        db::AreaGuard g(p.number());
        return rek2tran("POZYCJE", op, odn_, it.nr_poz_gl, db::field_text(p, "nr_poz"), it.material,
                        it.magazyn, it.cena);
    };
    for (int npoz : removed_)
        if (!item_copy(stored_[npoz], kOpDelete)) return false;
    for (const auto& [r, ch] : kept_) {
        const StoredItem& it = stored_[r];
        if (!ch.quantity && ch.newpoz == r) continue;
        if (!item_copy(it, kOpChange)) return false;
        db::WorkArea& j = inw::table("TRANPOZ");
        if (ch.quantity) {
            db::put_field(j, "ilosc", Value(ch.ilosc));
            db::put_field(j, "il_analit", Value(ch.ilosc));
            db::put_field(j, "wartosc_p", Value(ch.ilosc * it.cena));
        }
        db::put_field(j, "nr_poz_gl", Value(str(ch.newpoz, 5)));
        db::put_field(j, "nr_poz", Value(str(ch.newpoz, 5)));
    }
    double unused_wart = 0, unused_sp = 0;
    for (const auto& [rec, nr] : added_) {
        t.go_to(rec);
        db::AreaGuard g(t.number());
        if (!inw::append_item(nr, unused_wart, unused_sp)) return false;
    }
    for (const auto& [key, d] : diffs_) {
        const bool empty = d.r.ilosc == 0 && d.r.kind != 1;
        if (d.recno == 0) {
            if (empty) continue;
            db::WorkArea& n = inw::table("naglowek");
            db::KeepArea keep_n(&n, db::KeepArea::kOrderRecord);
            n.set_order(3);
            n.seek(Value(suite::branch_key() + odn_));
            if (!do_pozycji(d.r)) return false;
            continue;
        }
        if (!empty && d.r.ilosc == d.stored_ilosc && d.r.kind == d.stored_kind) continue;
        StoredItem it;
        it.recno = d.recno;
        it.material = d.r.material;
        it.nr_poz_gl = d.nr_poz_gl;
        it.magazyn = d.r.magazyn;
        it.cena = d.r.cena;
        if (!item_copy(it, empty ? kOpDelete : kOpChange)) return false;
        if (empty) continue;
        db::WorkArea& j = inw::table("TRANPOZ");
        db::put_field(j, "il_analit", Value(d.r.ilosc));
        db::put_field(j, "podat_obr", Value(static_cast<double>(d.r.kind)));
        db::put_field(j, "wartosc_p", Value(e_round(d.r.ilosc * d.r.cena, 2)));
    }
    for (const auto& [recno, ch] : stock_) {
        if (ch.ilosc == 0) continue;
        s.go_to(recno);
        const double now = db::field_num(s, "ilosc");
        {
            db::AreaGuard g(s.number());
            if (!rek2tran("STAN_MAG", kOpChange, ch.filt, {}, {}, ch.material, ch.magazyn, ch.cena))
                return false;
        }
        db::put_field(inw::table("TRANMAG"), "ilosc", Value(now + ch.ilosc));
    }
    for (const auto& [key, lot] : new_lots_) {
        if (lot.second == 0) continue;
        s.go_to(lot.first);
        {
            db::AreaGuard g(s.number());
            if (!towappetran(std::get<0>(key), static_cast<double>(std::get<1>(key)) / 100,
                             std::get<2>(key), false))
                return false;
        }
        db::put_field(inw::table("TRANMAG"), "ilosc", Value(lot.second));
    }
    return true;
}

int Resave::run() {
    db::WorkArea& t = inw::table("tymczas");
    const double nalltym = static_cast<double>(t.table().record_count());
    if (nalltym == 0) {
        tk::kom3(Value("Brak zapisu pozycji starego dokumentu w bazie!"), 0, 0, 3);
        return 0;
    }
    load();
    const int nostpoz = stored_.empty() ? 0 : stored_.rbegin()->first;
    detail::DeletedHidden hidden;
    tk::ProgressBar bar;
    int nlicznik = 0, nowy_nr_poz = 0;
    {
        db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
        t.set_order(0);
        for (t.go_top(); !t.eof(); t.skip(1)) {
            const int r = static_cast<int>(t.recno());
            bar.step(++nlicznik, nalltym);
            while (nlicznik < r) {
                usun_pozycje(nlicznik);
                bar.step(++nlicznik, nalltym);
            }
            const bool zero = czy_zer_zer_ && db::field_num(t, "ilosc") == 0;
            if (r <= nostpoz) {
                if (zero)
                    usun_pozycje(r);
                else
                    uzup_stany(static_cast<uint32_t>(r), ++nowy_nr_poz);
            } else if (!zero && !alltrim(db::field_text(t, "material")).empty()) {
                // A row added in the editor: of goods, price and warehouse the stocktaking
                // holds already, stock stands at their count and the row adds all of it;
                // of others the row's count takes the place of what the register holds.
                // Whatever the copy that brought the row gave as its old quantity (a row
                // copied from a document or from stock carries the copied quantity there).
                const std::string material = db::field_text(t, "material");
                const double cena = db::field_num(t, "cena");
                const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
                const GoodsKey key = goods_key(material, cena, magazyn);
                double change = db::field_num(t, "ilosc");
                if (!counted(key)) change -= book_quantity(material, cena, magazyn);
                added_keys_.insert(key);
                utworz_nowa(++nowy_nr_poz, change);
            }
        }
    }
    while (nlicznik < nostpoz) {
        usun_pozycje(++nlicznik);
        bar.step(nlicznik, nalltym);
    }
    popraw_analit();
    return write() ? 1 : -1;
}

}  // namespace

int zap_dan_inw(bool czy_zer_zer, double& global_wart, double& global_sp) {
    return Resave(czy_zer_zer, global_wart, global_sp).run();
}

}  // namespace stock
