// DEL_DOK: one document deleted with everything it changed (deletion.h).
//
// The deletion first reads the whole document and takes every lock it needs (the three master
// tables of the journal, the settlement tables and the reservations), then checks that the
// stock can take back what the document gave (the stock-return check); nothing is written
// before all of it passed. The header, the items and the stock they moved then go into the
// journal together and are replayed at once, so the document is never found half-deleted. The
// advance chain closed over the document by its neighbours' links, the deposit document's link
// back to it, the settlement entry with its payments, the reservations of an order and the
// e-invoice file follow after the replay, named beforehand in the deletion's record file so that
// the next start finishes them when this station dies in between.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/deletion/deletion.h"
#include "desk/deletion/left_deletion.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/amounts.h"
#include "platform/suite/current.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "tax/edit_guard.h"
#include "tax/tax.h"

using namespace platform;

namespace documents {
namespace {

using deletion_detail::Facts;

const std::string kLine0 = str(0, 5);

std::function<void(std::string_view)>& point_hook() {
    static std::function<void(std::string_view)> h;
    return h;
}
void point(std::string_view p) {
    if (point_hook()) point_hook()(p);
}

struct Item {
    uint32_t recno = 0;
    std::string material, nr_poz, nr_poz_gl, grupa;
    int magazyn = 0;
    double ilosc = 0, il_analit = 0, cena = 0, old_cw = 0;
    bool akt = true;
    bool outside_stock = false;  // a stocktaking difference of goods without a card there
};

struct Header {
    uint32_t recno = 0;
    std::string odnosnik, dokument, numer, nr_dowodu, plik_ksef, odn_poprz, odn_nast, odn_kauc;
    Value data_dok;
    double wartosc = 0;
    int wtorny = 0, status = 0;
    bool czy_nic = false;
};

db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

int num_of(const std::string& s) {
    try {
        return std::stoi(alltrim(s));
    } catch (...) {
        return 0;
    }
}

// An e-invoice file name as the program gives it: a bare name that cannot lead out of the
// folder it is looked for in.
bool plain_name(const std::string& plik) {
    return !plik.empty() && plik != "." && plik != ".." &&
           plik.find_first_of("/\\:") == std::string::npos;
}

// The e-invoice exchange folder of the enterprise holds the file.
bool in_exchange(const char* sub, const std::string& plik) {
    if (!plain_name(plik)) return false;
    const std::string path =
        db::find_file_nocase(db::przeds_path() + "/KSEF_XML/EKSPORT/" + sub, plik);
    return !path.empty() && std::filesystem::is_regular_file(path);
}

// The e-invoice file removed where it lies: the year-and-month folder, then the export folder.
void remove_einvoice(const std::string& plik, const std::string& yyyymm) {
    if (!plain_name(plik)) return;
    std::vector<std::string> folders;
    if (yyyymm.size() == 6)
        folders.push_back(db::przeds_path() + "/KSEF_XML/" + yyyymm.substr(0, 4) + "/" +
                          yyyymm.substr(4, 2));
    folders.push_back(db::przeds_path() + "/KSEF_XML/EKSPORT");
    for (const std::string& f : folders) {
        const std::string path = db::find_file_nocase(f, plik);
        if (!path.empty() && std::filesystem::is_regular_file(path)) std::remove(path.c_str());
    }
}

Header read_header(db::WorkArea& n) {
    Header h;
    h.recno = n.recno();
    h.odnosnik = db::field_text(n, "odnosnik");
    h.dokument = db::field_text(n, "dokument");
    h.numer = db::field_text(n, "numer");
    h.nr_dowodu = db::field_text(n, "nr_dowodu");
    h.plik_ksef = alltrim(db::field_text(n, "plik_ksef"));
    h.odn_poprz = db::field_text(n, "odn_poprz");
    h.odn_nast = db::field_text(n, "odn_nast");
    h.odn_kauc = db::field_text(n, "odn_kauc");
    h.data_dok = db::field_value(n, "data_dok");
    h.wartosc = db::field_num(n, "wartosc");
    h.wtorny = static_cast<int>(db::field_num(n, "wtorny"));
    h.status = static_cast<int>(db::field_num(n, "status"));
    h.czy_nic = db::field_value(n, "czy_nic").log();
    return h;
}

// The items of the document (order 1: by line number), with czy_rozn_inw only the leading
// difference lines numbered 0.
std::vector<Item> read_items(db::WorkArea& p, const std::string& key, bool rozn_inw, bool inw) {
    std::vector<Item> items;
    p.set_order(1);
    for (p.seek(Value(key)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") !=
            key)
            break;
        Item it;
        it.nr_poz = db::field_text(p, "nr_poz");
        if (rozn_inw && it.nr_poz != kLine0) break;
        it.recno = p.recno();
        it.material = db::field_text(p, "material");
        it.nr_poz_gl = db::field_text(p, "nr_poz_gl");
        it.grupa = db::field_text(p, "grupa");
        it.magazyn = static_cast<int>(db::field_num(p, "magazyn"));
        it.ilosc = db::field_num(p, "ilosc");
        it.il_analit = db::field_num(p, "il_analit");
        it.cena = db::field_num(p, "cena");
        if (db::has_field(p, "old_cw")) it.old_cw = db::field_num(p, "old_cw");
        // Counted lines of a stocktaking move no stock; with price history the lines without
        // a lot share leave it to the lines that carry one.
        if (inw && num_of(it.nr_poz) > 0) it.akt = false;
        // A difference of goods without a card in the warehouse never reached stock.
        if ((inw || rozn_inw) && it.nr_poz == kLine0 && db::field_num(p, "podat_obr") == 1)
            it.akt = false, it.outside_stock = true;
        if (stock::price_history() && it.ilosc != 0 && it.il_analit == 0) it.akt = false;
        items.push_back(it);
    }
    return items;
}

// The quantity an item moves in stock; a purchase price correction moved only the part of its
// quantity that was on hand (il_analit), whatever the register's mode.
double quantity(const Item& it, bool inw, bool korfo = false) {
    return !stock::price_history() && !inw && !korfo ? it.ilosc : it.il_analit;
}

// The sign with which the deletion moves one item's stock. An internal receipt gives its lines
// numbered 0 back and takes the others out, a stocktaking (or its differences withdrawn) the
// other way round; any other internal document takes its lines numbered 0 out.
int item_sign(int mnoznik, bool pw, bool wew, bool inw, const Item& it) {
    if (pw) return inw == (it.nr_poz == kLine0) ? -1 : 1;
    if (wew) return it.nr_poz == kLine0 ? -1 : 1;
    return mnoznik;
}

// The line an item's lot shares stand under: its own number for a main line, the main line's
// for a share record.
std::string main_line_of(const Item& it) {
    return it.nr_poz != kLine0 ? it.nr_poz : it.nr_poz_gl;
}

// With price history, the lot each lot share of an item moves (by the position in items; 0
// where the lot of its price is found by price): the item's shares, its main line's first and
// then its share records in their order, paired with their own lots as they stand (how: as an
// issue took them or as a return gave them back; none for an item whose shares are left to
// their price).
using SharesOf = std::function<std::optional<stock::LineShares>(const Item&)>;
std::vector<uint32_t> share_lots(const std::vector<Item>& items, const SharesOf& how) {
    std::vector<uint32_t> lots(items.size(), 0);
    if (!stock::price_history()) return lots;
    std::map<std::pair<std::string, stock::LineShares>, std::vector<size_t>> of_main;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        const std::optional<stock::LineShares> h = how(it);
        if (!h || it.il_analit == 0) continue;
        of_main[{main_line_of(it) + it.material + str(it.magazyn, 3), *h}].push_back(i);
    }
    for (auto& [main, at] : of_main) {
        // The main line's share came first (it carries the first lot the line moved).
        std::stable_partition(at.begin(), at.end(),
                              [&](size_t i) { return items[i].nr_poz != kLine0; });
        std::vector<stock::LotShare> shares;
        for (size_t i : at)
            shares.push_back({items[i].material, items[i].magazyn, stock::po_den(items[i].cena)});
        const std::vector<uint32_t> found = stock::lots_of_line(shares, main.second);
        for (size_t k = 0; k < at.size(); ++k) lots[at[k]] = found[k];
    }
    return lots;
}

// What of each item's lot share (its line, without lots) the sale's saved returns gave back
// already (0 for an item that gives nothing back). The shares go in the order the sale took them,
// each line's own share before its sub-items.
std::vector<double> returned_parts(const std::vector<Item>& items, const std::string& odn,
                                   const SharesOf& how) {
    std::vector<double> held(items.size(), 0);
    std::vector<size_t> at;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::optional<stock::LineShares> h = how(items[i]);
        if (h == stock::LineShares::kIssued && quantity(items[i], false) != 0) at.push_back(i);
    }
    std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) {
        const std::string ga = main_line_of(items[a]), gb = main_line_of(items[b]);
        if (ga != gb) return num_of(ga) < num_of(gb);
        return items[a].nr_poz != kLine0 && items[b].nr_poz == kLine0;
    });
    std::vector<sales::SaleShare> shares;
    for (size_t i : at)
        shares.push_back({items[i].material, static_cast<double>(items[i].magazyn), items[i].cena,
                          quantity(items[i], false)});
    const std::vector<double> back = sales::returned_of_shares(odn, shares);
    for (size_t k = 0; k < at.size(); ++k) held[at[k]] = back[k];
    return held;
}

// OK_ZWRACAC: every stock record the deletion changes exists and, where it takes goods out under
// stock control, holds what is taken (several items of one record counted together). Services
// and recipe goods realised at sale are left out of the stock change. Reads only.
bool ok_zwracac(std::vector<Item>& items, const std::vector<uint32_t>& lots, const Header& h,
                int zn, bool pw, bool wew, bool inw, bool korfo, bool komy,
                std::string& opisbledu) {
    if (zn == 0) return true;
    db::WorkArea& m = stock::stan_mag();
    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
    m.set_order(stock::kOrderGoodsPriceWh);
    const bool history = stock::price_history();
    const bool control = memvar::log("sp_kontrol") && !memvar::log("sp_uj_stan");
    std::map<uint32_t, double> taken;
    auto refuse = [&](const Item& it, const std::vector<std::string>& lines, int secs) {
        if (komy) {
            std::vector<Value> v;
            for (const std::string& l : lines) v.push_back(Value(l));
            tk::kom3(Value::array(std::move(v)), 0, 0, secs);
        }
        opisbledu = "P: " + it.nr_poz + " brak t: " + it.material;
        return false;
    };
    const std::string doc = h.dokument + " " + alltrim(h.nr_dowodu);
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (it.outside_stock) continue;
        // Tested with the sign the stock is moved with: the differences of a stocktaking take
        // out what they put in.
        const int z = item_sign(zn, pw, wew, inw, it);
        if (!m.seek(Value(stock::card_key(it.material, history ? 0.0 : it.cena, it.magazyn))))
            return refuse(it,
                          {"Brak towaru " + alltrim(it.material) +
                               " w magazynie nr : " + str(it.magazyn, 3) + ".",
                           "Skasowanie dokumentu : " + doc,
                           "z przywro`ceniem stano`w magazynowych niemox`liwe !"},
                          3);
        if (db::field_text(m, "grupa") == "u" ||
            (history && db::has_field(m, "typ_rec") && db::field_num(m, "typ_rec") == 2))
            it.akt = false;
        if (!it.akt || !control || z >= 0) continue;
        if (history && lots[i] != 0) {
            m.go_to(lots[i]);
        } else if (history && !m.seek(Value(stock::analytic_key(it.material, stock::po_den(it.cena),
                                                                it.magazyn))))
            return refuse(
                it,
                {"W magazynie nr " + str(it.magazyn, 3) + " brak towaru : " + alltrim(it.material) +
                     " o cenie : " + str(stock::po_den(it.cena), 13, 2) + ".",
                 "Skasowanie dokumentu : " + doc + " z przywro`ceniem stano`w",
                 "be`dzie mox`liwe po zaniechaniu kontroli stano`w magazynowych",
                 "albo po uzupel`nieniu stano`w magazynowych !"},
                5);
        double& sum = taken[m.recno()];
        sum += quantity(it, inw, korfo);
        if (sum > stock::il_mat_dost() + 1e-9)
            return refuse(
                it,
                {"Ilos`c` towaru : " + alltrim(it.material) +
                     " o cenie : " + str(stock::po_den(it.cena), 13, 2) + " na dokumencie : " + doc,
                 "jest wie`ksza nix` jego stan w magazynie nr: " + str(it.magazyn, 3) + ".",
                 "Skasowanie dokumentu z przywro`ceniem stano`w be`dzie mox`liwe",
                 "po zaniechaniu kontroli stano`w magazynowych",
                 "albo po uzupel`nieniu stano`w magazynowych !"},
                5);
    }
    return true;
}

// TRANMAG stands on a copy: its quantity moved by q.
void move_copy(double q) {
    db::WorkArea* j = find("TRANMAG");
    if (j) db::put_field(*j, "ilosc", Value(db::field_num(*j, "ilosc") + q));
}

// The stock of one item moved by q at price cena in the journal copies: the card, and with
// price history the lot of that price (the lot at record lot when given: the one its share was
// taken from). Lot-share records (line 0 under a main line) move only their lot.
bool move_item(const Item& it, double q, double cena, uint32_t lot = 0) {
    const bool share = it.nr_poz == kLine0 && it.nr_poz_gl != kLine0;
    const bool history = stock::price_history();
    if (!share || history) {
        if (!stock::dajtrstmg1(it.material, it.magazyn, history ? 0.0 : stock::po_den(cena)))
            return false;
        move_copy(q);
    }
    if (history && lot) return stock::move_lot(lot, q);
    if (history) {
        if (!stock::dajtrstmg0(it.material, it.magazyn, stock::po_den(cena), false)) return false;
        move_copy(q);
    }
    return true;
}

// The file locks of the tables the deletion writes, given back however it ends.
class Locks {
  public:
    bool take(const std::vector<const char*>& aliases) {
        for (const char* t : aliases) {
            db::WorkArea* w = find(t);
            if (!w) continue;
            db::AreaGuard g(w->number());
            holds_.push_back(std::make_unique<db::FileLockHold>());
            if (!*holds_.back()) return false;
        }
        return true;
    }
    // Every lock taken given back, the last first.
    void release() {
        while (!holds_.empty()) holds_.pop_back();
    }

  private:
    std::vector<std::unique_ptr<db::FileLockHold>> holds_;
};

// Tables the deletion works on that the caller (or the start, which opens no ledger before it
// finishes a left deletion) has not opened: opened here, shared, and closed again however the
// deletion ends. A table the folder does not hold is left out, unless it is required; one that
// is there and does not open refuses the step.
class TablesOpened {
  public:
    bool open(std::initializer_list<const char*> names, bool required = false) {
        for (const char* t : names) {
            if (find(t)) continue;
            if (!required &&
                db::find_file_nocase(db::table_folder(t), std::string(t) + ".dbf").empty())
                continue;
            if (!db::_open_set(t, "S")) return false;
            opened_.push_back(t);
        }
        return true;
    }
    // Those opened here, by alias.
    const std::vector<const char*>& opened() const { return opened_; }
    bool opened_here(std::string_view t) const {
        return std::any_of(opened_.begin(), opened_.end(), [t](const char* o) { return o == t; });
    }
    ~TablesOpened() {
        for (auto t = opened_.rbegin(); t != opened_.rend(); ++t) db::_close_set(*t);
    }

  private:
    std::vector<const char*> opened_;
};

// The operator's decision about the settlement entry (or the payments), as a deletion mode:
// 0 ask yes or no (one document), 1 ask with four buttons (a run of documents), 2 keep this
// document's entry, 3 delete it, 4 keep the entries of all further documents, 5 delete them.
// An entry goes only on the operator's word: without messages nothing is asked and it stays.
int ask_mode(int mode, bool komy, const char* question, const Value& lines) {
    if (mode < 0 || mode > 5) mode = 0;
    if (mode >= 2) return mode;
    if (!komy) return mode;  // not asked: kept, and the next document is asked as this one
    if (mode == 0) return tk::decyzja(false, Value(question), 0, 0, lines) ? 3 : 2;
    const int a =
        tk::_alert(Value(question),
                   Value::array({Value("Nie"), Value("Tak"), Value("Nie usuwac` x`adnych"),
                                 Value("Usuna`c` wszystkie")}),
                   0, Value(), lines);
    return a == 0 ? 1 : a + 1;
}

bool deletes(int mode) {
    return mode == 3 || mode == 5;
}

// The document named in the questions: its kind, " nr " and its number in double quotes.
std::string named(const Header& h) {
    return h.dokument + " nr \"" + alltrim(h.nr_dowodu) + "\"";
}

bool has_payments(const std::string& key) {
    db::WorkArea* p = find("platnosc");
    if (!p) return false;
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(8);
    return p->seek(Value(key));
}

// The neighbour odn of an advance chain closes the chain over the deleted document: its link
// (field) to the deleted document takes the deleted document's own link on that side (over), so
// the previous document points at the next one or carries the chain's closing mark, and the
// next one points at the previous one or becomes the chain's first (-1). A neighbour that no
// longer points at the deleted document is left alone, so the step can be repeated.
void close_chain(const std::string& odn, const char* field, const std::string& deleted,
                 const std::string& over) {
    db::WorkArea* n = find("naglowek");
    if (!n || alltrim(odn).empty() || alltrim(odn) == "ZAMK") return;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(suite::branch_key() + odn)) || db::field_text(*n, field) != deleted) return;
    const std::string link = over.substr(0, std::min<size_t>(6, over.size()));
    db::put_field(*n, field, Value(link + std::string(6 - link.size(), ' ')));
    n->table().flush_record();
}

// The deposit document bound to the deleted one: its link back to it cleared (repeatable: a
// deposit document that names another document is left alone).
void unlink_deposit(const std::string& odn, const std::string& deleted) {
    db::WorkArea* n = find("naglowek");
    if (!n || alltrim(odn).empty()) return;
    db::KeepArea keep(n, db::KeepArea::kOrderRecord);
    n->set_order(3);
    if (!n->seek(Value(suite::branch_key() + odn)) || db::field_text(*n, "odn_kauc") != deleted)
        return;
    db::put_field(*n, "odn_kauc", Value(std::string(6, ' ')));
    n->table().flush_record();
}

// What the deletion does outside the journal once the document is gone; each step repeatable.
// False when it could not start (a lock, or an order's reservation table): the record of the
// deletion is then kept for the next start.
bool after_effects(const Facts& f, bool lock, bool held_since_checks) {
    auto get = [&](const char* k) {
        auto it = f.find(k);
        return it == f.end() ? std::string() : it->second;
    };
    if (get("naglowek") == "0") return true;  // difference lines only: the document stays
    // The settlement entry and the payments are settled whether or not the caller opened their
    // tables: a kept entry must not go on naming a document that is gone.
    TablesOpened tables;
    if (!tables.open({"ROZRACH", "PLATNOSC"})) return false;
    if (get("zamow") == "1" && !tables.open({"ZAMOW"}, true)) return false;
    Locks locks;
    if (lock && !locks.take({"naglowek", "pozycje", "rozrach", "platnosc", "zamow"})) return false;
    // The caller's locks do not cover a table opened only now.
    if (!lock && !locks.take(tables.opened())) return false;
    // Out of the program's own e-invoice queue: its row and the copy its sender reads.
    if (!get("kolejka").empty() &&
        !tax::ksef_queue_take_out(get("kolejka"), get("odnosnik"), held_since_checks))
        return false;
    close_chain(get("poprz"), "odn_nast", get("odnosnik"), get("nast"));
    close_chain(get("nast"), "odn_poprz", get("odnosnik"), get("poprz"));
    unlink_deposit(get("kauc"), get("odnosnik"));
    if (!get("powiazane").empty()) {
        std::vector<std::string> refs;
        const std::string all = get("powiazane");
        for (size_t at = 0; at <= all.size();) {
            const size_t bar = all.find('|', at);
            refs.push_back(all.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        cut_from_linked(refs, get("wpis") + "\r\n");
        point("linked documents");
    }
    // The items of collective delivery documents gathered from this one: their link cleared.
    if (db::WorkArea* p = find("pozycje"); p && !get("dostawy").empty()) {
        db::KeepArea keep(p, db::KeepArea::kOrderRecord);
        p->set_order(1);
        const std::string all = get("dostawy");
        for (size_t at = 0; at + 11 <= all.size(); at += 12) {
            if (!p->seek(Value(suite::branch_key() + all.substr(at, 11)))) continue;
            db::put_field(*p, "odn_dost", Value(std::string(6, ' ')));
            db::put_field(*p, "poz_dost", Value(std::string(5, ' ')));
            db::put_field(*p, "data_dost", Value(Date()));
            p->table().flush_record();
        }
        point("collective deliveries");
    }
    if (find("rozrach")) {
        // The document's postings by the settlement rule of documents: an entry that was its
        // alone deleted with its payments (in one write: a loss never leaves them without it)
        // or unlinked, its share of one another document shares taken off (deleting) and that
        // entry passed, with its payments, to the other document.
        const bool remove = get("rozrach") == "1";
        if (!suite::withdraw_settlement(
                "", get("odnosnik"),
                remove ? suite::Withdrawal::remove : suite::Withdrawal::unlink))
            return false;
        point("settlement entry");
    }
    // The payments naming it: deleted, the entry that stays given back what they paid, or kept
    // without its name.
    if (!suite::withdraw_payments(get("odnosnik"), get("platnosc") == "1")) return false;
    if (get("zamow") == "1") {
        // Each record's reservation leaves its card as the record goes; a refused lock keeps
        // the whole release for the next start.
        if (find("zamow") && !orders::usun_rezerwacje(get("odnosnik"))) return false;
    }
    // The document's additional data: the taxable-item description ("V  0", the kind the
    // journal replay stores it under, and "v  1" of older data).
    if (suite::opendoddane(true)) {
        suite::deldoddane(get("odnosnik"), "V  0");
        suite::deldoddane(get("odnosnik"), "v  1");
        suite::closedoddane();
    }
    point("additional data");
    remove_einvoice(get("plik_ksef"), get("miesiac"));
    db::flush_all();
    return true;
}

// The tables a deletion left by a dead station wrote outside its journal (the neighbours'
// links, the settlement entry and payments, the reservations, the additional data): a loss of
// power may have kept a table's records and not the pages of its index, forced on another
// thread, or the other way round. Each tag is checked against its table and one that disagrees
// is built again (said on the screen and in the event log), as after an interrupted save. False
// when a table does not open or its tags could not be mended: the record is kept for the next
// start.
bool left_tags_mended(const Facts& f) {
    const bool orders = f.count("zamow") && f.at("zamow") == "1";
    TablesOpened tables;
    if (!tables.open({"ROZRACH", "PLATNOSC"}) || (orders && !tables.open({"ZAMOW"}, true)))
        return false;
    std::vector<const char*> names = {"NAGLOWEK", "POZYCJE", "ROZRACH", "PLATNOSC"};
    if (orders) names.insert(names.end(), {"ZAMOW", "STAN_MAG"});
    bool mended = true;
    for (const char* t : names)
        if (db::WorkArea* w = find(t)) mended = suite::mend_tags(*w, t) && mended;
    // The settlement shares of documents, written by the deletion's settlement step in the
    // table it opens for itself.
    if (const std::string shares =
            db::find_file_nocase(db::table_folder("ROZR_DOK"), "ROZR_DOK.dbf");
        !shares.empty())
        mended = suite::mend_tags_of(shares, "ZELTAGCK", "ROZR_DOK") && mended;
    // The store of additional data is left out where it does not open, as the deletion's step
    // for it is.
    if (suite::opendoddane(true)) {
        if (db::WorkArea* w = find("doddane")) mended = suite::mend_tags(*w, "DODDANE") && mended;
        suite::closedoddane();
    }
    return mended;
}

}  // namespace

void set_deletion_point_hook(std::function<void(std::string_view)> hook) {
    point_hook() = std::move(hook);
}

bool makauc(const std::string& odnosnik) {
    db::WorkArea* n = find("naglowek");
    db::WorkArea* d = find("dokument");
    if (!n || !d) return false;
    db::KeepArea kn(n, db::KeepArea::kOrderRecord);
    db::KeepArea kd(d, db::KeepArea::kOrderRecord);
    n->set_order(3);
    d->set_order(1);
    if (!n->seek(Value(suite::branch_key() + odnosnik))) return false;
    const std::string kauc = db::field_text(*n, "odn_kauc");
    if (alltrim(kauc).empty() || !n->seek(Value(suite::branch_key() + kauc))) return false;
    return d->seek(Value(suite::branch_key() + db::field_text(*n, "dokument"))) &&
           db::field_text(*d, "vat") == "2";
}

bool kaucmakor(const std::string& odnosnik) {
    db::WorkArea* n = find("naglowek");
    db::WorkArea* d = find("dokument");
    if (!n || !d) return false;
    db::KeepArea kn(n, db::KeepArea::kOrderRecord);
    db::KeepArea kd(d, db::KeepArea::kOrderRecord);
    n->set_order(3);
    d->set_order(1);
    if (!n->seek(Value(suite::branch_key() + odnosnik))) return false;
    const std::string kauc = db::field_text(*n, "odn_kauc");
    if (alltrim(kauc).empty()) return false;
    if (!d->seek(Value(suite::branch_key() + db::field_text(*n, "dokument"))) ||
        db::field_text(*d, "vat") != "2")
        return false;
    // A correction names the corrected document in nr_obcego, its reference left-padded to 15,
    // with a blank dok_obcego (order 6).
    n->set_order(6);
    return n->seek(Value(suite::branch_key() + "   " + padl(odnosnik, 15)));
}

bool czy_kauc() {
    db::WorkArea* n = find("naglowek");
    db::WorkArea* d = find("dokument");
    if (!n || !d || n->eof()) return false;
    db::KeepArea keep(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    return d->seek(Value(suite::branch_key() + db::field_text(*n, "dokument"))) &&
           db::field_text(*d, "vat") == "2";
}

bool ok_del_ksef() {
    db::WorkArea* n = find("naglowek");
    if (!n) return true;
    const std::string plik = alltrim(db::field_text(*n, "plik_ksef"));
    return !in_exchange("PRZETW", plik) && !in_exchange("SYNCHR", plik);
}

bool del_dok(const std::string& odn_dok, bool czy_z_akt, const DelDokOptions& o,
             std::string& opisbledu) {
    complete_left_deletions();
    db::AreaGuard selected(db::areas().current_area());
    db::WorkArea* nag = find("naglowek");
    db::WorkArea* poz = find("pozycje");
    db::WorkArea* dok = find("dokument");
    if (!nag || !poz || !dok) {
        opisbledu = "nieotwarta baza dokumento`w";
        return false;
    }
    db::KeepArea keep_nag(nag, db::KeepArea::kOrderRecord);
    db::KeepArea keep_poz(poz, db::KeepArea::kOrderRecord);
    db::KeepArea keep_dok(dok, db::KeepArea::kOrderRecord);
    nag->set_order(3);
    dok->set_order(1);
    const std::string key = suite::branch_key() + odn_dok;
    if (!nag->seek(Value(key))) {
        opisbledu = "niesk.- nie znaleziono dokumentu";
        return false;
    }
    Header h = read_header(*nag);
    if (in_exchange("SYNCHR", h.plik_ksef)) {
        opisbledu = "zsynchronizowany w KSeFQx";
        return false;
    }
    if (in_exchange("PRZETW", h.plik_ksef)) {
        opisbledu = "przetwarzany w KSeFQx";
        return false;
    }
    // The program's own e-invoice queue must give the document back (it is taken out in the
    // commit, or its sender would still send the document once it is gone): asked here, read
    // only.
    if (std::string why; !tax::ok_del_ksef_queue(why)) {
        opisbledu = "niesk.- " + why;
        return false;
    }
    // The kind: the sign with which it counts in stock, negated.
    stock::KindClass kc;
    stock::ZnakIlosc zi;
    zi.czy_kor = false;
    int mnoznik = -static_cast<int>(stock::znak_ilosc(h.dokument, zi, &kc));
    bool czy_korfo = kc.czy_kor_pz && h.wartosc != 0;
    if (czy_korfo) mnoznik = -1;
    const bool czy_pw = mnoznik < 0 && kc.czy_wew;
    const bool deposit = kc.czy_kaucja || czy_kauc();
    if ((deposit && !o.own_stock) || mnoznik == 0 || h.wtorny == 1 || h.wtorny == 3 ||
        (kc.czy_inw && h.czy_nic) || h.status > 0)
        czy_z_akt = false;

    // The header's semaphore, held to the end: a document open in an editor (here or on
    // another station) is not deleted under it.
    std::unique_ptr<db::SemaphoreHold> header_semaphore;
    if (o.czy_lock) {
        db::AreaGuard g(nag->number());
        nag->go_to(h.recno);
        header_semaphore = std::make_unique<db::SemaphoreHold>(o.czy_komy);
        if (!*header_semaphore) {
            opisbledu = "niesk.- nie udana blok. semafor.";
            return false;
        }
    }
    // The neighbours of an advance chain held too: an editor open on one of them would save it
    // back still linked to the deleted document. The first document's mark, a correction's mark
    // (negative numbers) and the closed chain's mark name no neighbour.
    std::vector<std::unique_ptr<db::SemaphoreHold>> neighbour_semaphores;
    if (o.czy_lock && !alltrim(h.odn_poprz).empty()) {
        for (const std::string& link : {h.odn_poprz, h.odn_nast}) {
            const std::string ref = alltrim(link);
            if (ref.empty() || val(ref) < 0 || upper_ascii(ref) == "ZAMK") continue;
            db::AreaGuard g(nag->number());
            if (!nag->seek(Value(suite::branch_key() + link))) {
                if (!o.czy_komy) continue;
                tk::kom3(Value("Brak dokumentu zaliczkowego o odnos`niku: \"" + ref + "\"!"), 0, 0,
                         3);
                opisbledu = "niesk.- nie znaleziono dokumentu";
                return false;
            }
            neighbour_semaphores.push_back(std::make_unique<db::SemaphoreHold>(o.czy_komy));
            if (!*neighbour_semaphores.back()) {
                opisbledu = "niesk.- nie udana blok. semafor.";
                return false;
            }
        }
        nag->go_to(h.recno);
    }
    // The deposit document bound to this one loses its link to it: held too, for the same
    // reason as the chain's neighbours.
    std::unique_ptr<db::SemaphoreHold> deposit_semaphore;
    if (o.czy_lock && !alltrim(h.odn_kauc).empty()) {
        db::AreaGuard g(nag->number());
        db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
        nag->set_order(3);
        if (nag->seek(Value(suite::branch_key() + h.odn_kauc)) &&
            db::field_text(*nag, "odn_kauc") == h.odnosnik) {
            deposit_semaphore = std::make_unique<db::SemaphoreHold>(o.czy_komy);
            if (!*deposit_semaphore) {
                opisbledu = "niesk.- nie udana blok. semafor.";
                return false;
            }
        }
    }
    // The store of the document's additional data must open: its taxable-item description goes
    // with the document.
    {
        const bool opened = suite::opendoddane(true);
        if (opened) suite::closedoddane();
        if (!opened) {
            if (o.czy_komy)
                tk::kom3(Value::array({Value("Nie mox`na usuna`c` dokumentu z powodu"),
                                       Value("ble`du w trakcie usuwania opisu przedmiotu "
                                             "opodatkowania !")}),
                         0, 0, 3);
            opisbledu = "niesk.- blad bazy DODDANE";
            return false;
        }
    }
    // An order gives its reservations back after the replay: the reservation table must be
    // there to take them (and to be locked with the rest), or nothing is deleted.
    TablesOpened reservations;
    if (h.status > 0 && !reservations.open({"ZAMOW"}, true)) {
        opisbledu = "nieskas.- nie udana blok. zamow.";
        return false;
    }
    // The settlement entry and the payments are settled after the replay whether or not the
    // caller opened their tables: opened here now, so that they are locked with the rest (a
    // caller that holds its own locks holds none of these) before anything is written.
    TablesOpened ledgers;
    // Every lock before anything is read for writing.
    Locks locks;
    std::vector<const char*> locked{"naglowek", "pozycje",  "stan_mag",
                                    "rozrach",  "platnosc", "zamow"};
    if (memvar::log("sp_kntopak") && !o.czy_rozn_inw) locked.push_back("knt_opak");
    const bool ledgers_open = ledgers.open({"ROZRACH", "PLATNOSC"});
    std::vector<const char*> opened = ledgers.opened();
    opened.insert(opened.end(), reservations.opened().begin(), reservations.opened().end());
    // A refusal once locks are taken: told with the locks taken so far given back, so that no
    // other station's save waits for the message.
    const auto refuse_held = [&](const char* line1, const char* line2, const char* why) {
        locks.release();
        if (o.czy_komy) tk::kom3(Value::array({Value(line1), Value(line2)}), 0, 0, 3);
        opisbledu = why;
        return false;
    };
    if (!ledgers_open || (o.czy_lock && !locks.take(locked)) ||
        (!o.czy_lock && !locks.take(opened)))
        return refuse_held("Dokument lub baza zwia`zana z nim jest w tej chwili",
                           "ux`ywana na innym stanowisku.", "niesk.- nie udana blok. semafor.");
    // Read again under the locks: another station may have changed it meanwhile.
    if (!nag->seek(Value(key))) {
        opisbledu = "niesk.- nie znaleziono dokumentu";
        return false;
    }
    h = read_header(*nag);
    // The document's row of the e-invoice queue held with the other locks, taken out by the
    // commit's after-effects.
    tax::QueueHold queue;
    if (std::string why; !queue.take(why)) {
        opisbledu = "niesk.- " + why;
        return false;
    }
    const std::string queue_zaklad = queue.queued() ? db::field_text(*nag, "zaklad") : "";
    std::vector<Item> items = read_items(*poz, key, o.czy_rozn_inw, kc.czy_inw);
    // The lot each share goes back to (a sale's) or is taken out of again (a return's: what it
    // gave each lot).
    const SharesOf shares_of = [&](const Item& it) -> std::optional<stock::LineShares> {
        if (!czy_z_akt || !it.akt || czy_korfo) return std::nullopt;
        const int z = item_sign(mnoznik, czy_pw, kc.czy_wew, kc.czy_inw || o.czy_rozn_inw, it);
        if (z > 0) return stock::LineShares::kIssued;
        if (z < 0 && kc.czy_zwrot) return stock::LineShares::kReturned;
        return std::nullopt;
    };
    const std::vector<uint32_t> lots = share_lots(items, shares_of);
    // A sale whose saved returns gave back some of what it took is not deleted with its stock
    // while they stand: its lots would get back again what they gave back, and a return left
    // without its sale would take it out once more when deleted. The returns go first.
    if (const std::vector<double> returned = returned_parts(items, odn_dok, shares_of);
        std::any_of(returned.begin(), returned.end(), [](double q) { return q > 0; }))
        return refuse_held("Do dokumentu sa` zapisane korekty - zwroty towaru.",
                           "Skasuj najpierw te korekty.", "niesk.- ma korekty - zwroty");
    if (czy_z_akt && !ok_zwracac(items, lots, h, mnoznik, czy_pw, kc.czy_wew, kc.czy_inw, czy_korfo,
                                 o.czy_komy, opisbledu))
        return false;
    // Items gathered into a collective delivery document: their items there lose the link once
    // this document is gone; a collective document or item that is missing refuses the deletion.
    // Taking locks, each collective document is held to the end: its items lose their links
    // under an editor open on it otherwise.
    std::string dostawy;
    std::vector<std::string> collective_held;
    std::vector<std::unique_ptr<db::SemaphoreHold>> collective_semaphores;
    for (const Item& it : items) {
        poz->go_to(it.recno);
        const std::string odn_dost = db::field_text(*poz, "odn_dost");
        const std::string poz_dost = db::field_text(*poz, "poz_dost");
        if (db::field_value(*poz, "data_dost").date().empty() || alltrim(odn_dost).empty() ||
            alltrim(poz_dost).empty())
            continue;
        {
            db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
            nag->set_order(3);
            if (!nag->seek(Value(suite::branch_key() + odn_dost))) {
                opisbledu = "nieskas.-brak dokumentu zbiorczego dost.";
                return false;
            }
            if (o.czy_lock && std::find(collective_held.begin(), collective_held.end(), odn_dost) ==
                                  collective_held.end()) {
                db::AreaGuard g(nag->number());
                collective_semaphores.push_back(std::make_unique<db::SemaphoreHold>(o.czy_komy));
                if (!*collective_semaphores.back()) {
                    opisbledu = "nieskas.-niezablok.dok.zbiorczy dost.";
                    return false;
                }
                collective_held.push_back(odn_dost);
            }
        }
        {
            db::KeepArea keep(poz, db::KeepArea::kOrderRecord);
            poz->set_order(1);
            if (!poz->seek(Value(suite::branch_key() + odn_dost + poz_dost))) {
                opisbledu = "nieskas.-brak pozycji dok. zbiorczego";
                return false;
            }
        }
        dostawy += (dostawy.empty() ? "" : "|") + odn_dost + poz_dost;
    }
    nag->seek(Value(key));
    // The secondary and primary documents linked with this one, cut loose once it is gone.
    // Taking locks, each of them is held to the end like the document itself: an editor open
    // on one (here or on another station) would save back the description and mark the
    // deletion rewrites.
    std::string powiazane;
    std::vector<std::unique_ptr<db::SemaphoreHold>> linked_semaphores;
    if (!o.czy_rozn_inw) {
        LinkedRecords linked;
        nag->seek(Value(key));
        blok_pow_doki(Value(), false, linked, false);
        {
            db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
            for (uint32_t r : linked.linked) {
                nag->go_to(r);
                powiazane += (powiazane.empty() ? "" : "|") + db::field_text(*nag, "odnosnik");
                if (!o.czy_lock) continue;
                db::AreaGuard g(nag->number());
                linked_semaphores.push_back(std::make_unique<db::SemaphoreHold>(o.czy_komy));
                if (!*linked_semaphores.back()) {
                    opisbledu = "niesk.- nie udana blok. semafor.";
                    return false;
                }
            }
        }
        nag->seek(Value(key));
    }
    // The counterparty's packaging balances go back in the same journal as the stock. The
    // packaging settled on the document itself (the rows carrying its reference) goes with the
    // document whether or not its stock is given back.
    bool packaging_items = false;
    for (const Item& it : items) packaging_items = packaging_items || it.grupa == "o";
    const bool kntopak = czy_z_akt && memvar::log("sp_kntopak") && packaging_items;
    const bool kntopak_rows =
        memvar::log("sp_kntopak") && !o.czy_rozn_inw && find("knt_opak") != nullptr;
    const bool packaging_journal = kntopak || kntopak_rows;

    // The decisions about the settlement entry and the payments. A settlement entry deleted
    // takes its payments with it (a single document is still asked about them, a run's "Tak" or
    // "Usuna`c` wszystkie" answers for them too); an answer for a single document (2 or 3) holds
    // for this one only, the next of a run is asked again.
    int own_rozrach = 0, own_platnosc = 0;
    int& mode_r = o.nDelRozrach ? *o.nDelRozrach : own_rozrach;
    int& mode_p = o.nDelPlatnosc ? *o.nDelPlatnosc : own_platnosc;
    bool rozrach = false, platnosc = false;
    // Tables the caller did not open ask nothing: their records are kept, only no longer naming
    // the document, unless the caller's standing decision (2 to 5, asked of no one) says what
    // becomes of them; that holds whoever opened the tables.
    auto decided = [](const char* table, const TablesOpened& t, int mode) {
        return !t.opened_here(table) || mode >= 2;
    };
    if (!o.czy_rozn_inw && find("rozrach")) {
        // The document's shares are checked before the settlement step trusts them: a share no
        // entry answers refuses the deletion, nothing written, the document and entry named.
        nag->seek(Value(key));
        if (const auto fault = suite::shares_fault(odn_dok, suite::header_posting(*nag))) {
            if (o.czy_komy) suite::tell_shares_fault(named(h), *fault);
            opisbledu = "niesk.- bl`e`dny udzial` w rozrachunku " + alltrim(fault->entry);
            return false;
        }
    }
    if (!o.czy_rozn_inw) {
        if (decided("ROZRACH", ledgers, mode_r) && suite::in_settlements(odn_dok)) {
            const bool run = mode_r == 1;
            mode_r = ask_mode(mode_r, o.czy_komy, "Chcesz usuna`c` wpis z rozrachunko`w?",
                              Value::array({Value("Usuwany dokument: " + named(h)),
                                            Value("zostal` przesl`any do ROZRACHUNKO`W")}));
            if (run && deletes(mode_r)) mode_p = mode_r;
            rozrach = deletes(mode_r);
        }
        if (decided("PLATNOSC", ledgers, mode_p) && has_payments(key)) {
            mode_p = ask_mode(
                mode_p, o.czy_komy, "Chcesz usuna`c` pl`atnos`c`?",
                mode_p == 1 ? Value::array({Value("Usuwany dokument: " + named(h)),
                                            Value("zostal` przesl`any do bazy pl`atnos`ci")})
                            : Value::array({Value("Dokonano pl`atnos`ci dokumentu: " + named(h)),
                                            Value("Wpis znajduje sie` w bazie platnos`ci")}));
            platnosc = rozrach || deletes(mode_p);
        }
    }
    // A single document's answer is not carried to the next document.
    struct ModesBack {
        int& r;
        int& p;
        ~ModesBack() {
            if (r == 2 || r == 3) r = 1;
            if (p == 2 || p == 3) p = 1;
        }
    } modes_back{mode_r, mode_p};

    std::unique_ptr<tk::ProgressBar> bar;
    if (o.belka) bar = std::make_unique<tk::ProgressBar>("Kasowanie dokumentu");
    double done = 0;

    // The journal: the header (unless only difference lines go), the items and their stock.
    // The station's note of its deletion comes first and goes on every exit: a station dying
    // meanwhile is named by it to the start that clears its journal, and hears at its own.
    platform::suite::begin_deletion(odn_dok, {alltrim(h.dokument), alltrim(h.nr_dowodu), ""});
    const platform::suite::DeletionEnd deletion_end;
    if (!stock::zaloz_trans(Value(packaging_journal))) {
        opisbledu = "niesk. - blad blokady bazy";
        return false;
    }
    struct DropJournal {
        bool armed = true;
        bool kntopak = false;
        ~DropJournal() {
            if (!armed) return;
            if (kntopak) packaging::t_rollback();
            stock::del_trans();
        }
    } drop;
    drop.kntopak = packaging_journal;
    bool ok = true;
    nag->seek(Value(key));
    if (!o.czy_rozn_inw) {
        db::AreaGuard g(nag->number());
        bool was = false;
        ok = stock::nagl2tran(stock::kOpDelete, odn_dok, was);
        if (ok) {
            // The copy names its document, so that the replay finds the kind (whose counter a
            // deletion leaves alone: the copy carries no number, only its printed text, by which
            // a recovery names what was being deleted).
            db::WorkArea* j = find("TRANNAGL");
            ok = j != nullptr;
            if (ok)
                for (const char* f : {"przeds", "zaklad", "odnosnik", "dokument", "nr_dowodu"})
                    db::put_field(*j, f, db::field_value(*nag, f));
        }
    }
    if (ok && o.czy_rozn_inw && o.inw_nie_emitowany) {
        db::AreaGuard g(nag->number());
        const Value header = db::read_rekord();
        bool was = false;
        ok = stock::nagl2tran(stock::kOpChange, odn_dok, was);
        db::WorkArea* j = ok ? find("TRANNAGL") : nullptr;
        ok = j != nullptr;
        if (ok) {
            db::areas().select_area(j->number());
            db::write_rekord(header);
            db::put_field(*j, "czy_nic", Value(true));
            db::put_field(*j, "opis", Value::memo(""));
        }
    }
    if (ok && kntopak_rows) {
        nag->seek(Value(key));
        ok = packaging::delkntopd(o.czy_komy);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (!ok) break;
        poz->go_to(it.recno);
        {
            db::AreaGuard g(poz->number());
            ok = stock::rek2tran("POZYCJE", stock::kOpDelete);
        }
        if (ok && czy_z_akt && it.akt && mnoznik != 0) {
            const int z = item_sign(mnoznik, czy_pw, kc.czy_wew, kc.czy_inw || o.czy_rozn_inw, it);
            const double q = quantity(it, kc.czy_inw, czy_korfo);
            if (czy_korfo)
                ok = move_item(it, q, it.old_cw) && move_item(it, -q, it.cena);
            else
                ok = move_item(it, z * q, it.cena, lots[i]);
            if (ok && kntopak && it.grupa == "o") {
                nag->seek(Value(key));
                poz->go_to(it.recno);
                ok = packaging::delkntopo(o.czy_komy, z * q);
            }
            if (!ok) opisbledu = "niesk.- blad aktualizacji stanow";
        }
        if (bar) bar->step(++done, static_cast<double>(items.size()));
    }
    // A balance row the deletion brings back to 0 goes.
    if (ok && kntopak && !packaging::delopak0(db::field_text(*nag, "kontrahent")))
        ok = false, opisbledu = "niesk.- blad aktualizacji stanow";
    if (!ok) {
        if (opisbledu.empty()) opisbledu = "nieskasowany - nie dodany rekord";
        return false;
    }
    // The record of what follows the journal, then the journal marked complete and replayed.
    Facts facts{{"odnosnik", odn_dok},
                {"rozrach", rozrach ? "1" : "0"},
                {"platnosc", platnosc ? "1" : "0"},
                {"zamow", h.status > 0 ? "1" : "0"},
                {"plik_ksef", h.plik_ksef},
                {"kolejka", queue_zaklad},
                {"miesiac", h.data_dok.is_date() ? dtos(h.data_dok.date()).substr(0, 6) : ""},
                {"naglowek", o.czy_rozn_inw ? "0" : "1"},
                {"poprz", h.odn_poprz},
                {"nast", h.odn_nast},
                {"kauc", h.odn_kauc},
                {"powiazane", powiazane},
                {"dostawy", dostawy},
                {"wpis", powiazane.empty()
                             ? std::string()
                             : link_entry(h.dokument, h.nr_dowodu, h.data_dok).substr(0, 65)}};
    deletion_detail::LeftRecord record;
    if (!record.begin(odn_dok, facts)) {
        opisbledu = "niesk. - blad zapisu rekordu";
        return false;
    }
    point("record");
    stock::reserve_new_records();
    if (!stock::zazn_wyk(stock::kStageComplete)) {
        record.end();
        opisbledu = "niesk. - blad zapisu dziennika";
        return false;
    }
    drop.armed = false;
    if (!stock::wpisz_trans()) {
        // The journal stays complete: the next start replays it and finishes the record.
        opisbledu = "niesk. - blad zapisu";
        return false;
    }
    point("replayed");
    // What could not be done now stays in the record for the next start.
    // The document's semaphore held since the queue's check (the queue's hold).
    const bool done_after = after_effects(facts, !o.czy_lock, true);
    point("after effects");
    if (done_after) record.end();
    return true;
}

void complete_left_deletions() {
    auto left = deletion_detail::left_deletions();
    if (left.empty()) return;
    // The records' locks taken here are given back on every exit, a recovery that throws
    // included: a record kept for the next start is not held by this station meanwhile.
    struct CloseLeft {
        std::vector<deletion_detail::LeftDeletion>& left;
        ~CloseLeft() {
            for (auto& l : left)
                if (l.fd >= 0) {
                    ::close(l.fd);
                    l.fd = -1;
                }
        }
    } close_left{left};
    db::WorkArea* nag = find("naglowek");
    if (!nag) return;
    // The journal of the dead deletion first: completed or discarded.
    stock::old_trans(memvar::value("p_przds"), Value(true));
    for (auto& l : left) {
        db::KeepArea keep(nag, db::KeepArea::kOrderRecord);
        nag->set_order(3);
        const std::string odn = l.facts["odnosnik"];
        // A journal still left (its recovery failed) keeps the record for the next start.
        if (stock::spr_pl_tra().at(0) != 0) continue;
        // The tables written outside the journal checked against their tags first: the header
        // is sought, and the rest of the deletion seeks, by them.
        if (!left_tags_mended(l.facts)) continue;
        // A header still there: the journal was discarded, nothing of the deletion happened.
        if (!nag->seek(Value(suite::branch_key() + odn)) && !after_effects(l.facts, true, false))
            continue;
        deletion_detail::release(l);
    }
}

}  // namespace documents
