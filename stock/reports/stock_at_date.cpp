// The stock of one goods item in one warehouse (or of one purchase-price lot) at the end of a
// past day: the nearest earlier stock snapshot plus the document items dated from the snapshot
// date to that day (OPEN_STDZ, DAJ_D_OD, DAJ_IL_POCZ, STDZ_TOW), and the kind table of the
// branch's document kinds that every stock report builds once per run.
//
// The snapshots are monthly tables ST<yyyy><mm> (each with its index) in the folder STAN2DZ of
// the enterprise's data folder; a record dated S holds the stock at the end of the day before
// S. At most one of them is open, shared, under the alias STANDZIEN; the caller's state
// (StockAtDateState::nOtwBaza) says whether it is. Every visit of another table saves and
// restores that table's order and record; nothing is written.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock {

namespace {

constexpr const char* kSnapAlias = "STANDZIEN";
constexpr const char* kSubLine = "    0";

std::string snapshot_folder() {
    return fs::join(db::przeds_path(), "STAN2DZ");
}

std::string month_file(int y, int m) {
    return "ST" + strzero(y, 4) + strzero(m, 2);
}

}  // namespace

int KindTable::find(const std::string& kind) const {
    for (size_t i = 0; i < doki.size(); ++i)
        if (doki[i] == kind) return static_cast<int>(i);
    return -1;
}

bool build_kind_table(KindTable& t, bool card_types, bool ask_kinds, bool sales_corrections_zero) {
    t = KindTable{};
    tk::WindowGuard note(tk::kom4(Value("danych o dokumentach..")));
    if (ask_kinds && !documents::czy_sa_doki()) return false;
    // The branch's work copy of the kinds when the program made one, else the kinds table.
    db::WorkArea* b = db::areas().find("baza_dok");
    const bool work_copy = b != nullptr;
    if (!b) b = db::areas().find("dokument");
    if (!b) return false;
    std::vector<std::string> kinds;
    {
        Value saved;
        db::zap_obszar(saved, work_copy ? "baza_dok" : "dokument", work_copy ? 0 : 1);
        const std::string branch = suite::przeds() + suite::zaklad();
        if (work_copy) {
            for (uint32_t r = 1; r <= b->table().record_count(); ++r) {
                b->go_to(r);
                if (!b->table().deleted()) kinds.push_back(db::field_text(*b, "dokument"));
            }
        } else {
            for (b->seek(Value(branch), true);
                 !b->eof() && db::field_text(*b, "przeds") + db::field_text(*b, "zaklad") == branch;
                 b->skip(1))
                kinds.push_back(db::field_text(*b, "dokument"));
        }
        db::odtw_obszar(saved);
    }
    for (const std::string& k : kinds) {
        KindClass c;
        ZnakIlosc in;
        in.KorWartSp0 = sales_corrections_zero;
        const double sign = znak_ilosc(k, in, &c);
        int type = c.czy_inw ? 8 : c.czy_wew ? 1 : c.czy_kor_pz ? 7 : 0;
        if (card_types && type == 0) type = c.czy_kor_sp ? 9 : c.czy_kaucja ? 10 : 0;
        t.doki.push_back(k);
        t.te_znaki.push_back(sign);
        t.typy_doki.push_back(type);
        t.kor_sp.push_back(c.czy_kor_sp ? 1 : 0);
    }
    return true;
}

int open_stdz(Date dDataZest) {
    const std::string folder = snapshot_folder();
    const int current = db::areas().current_area();
    const Value files = fs::directory(fs::join(folder, "*.dbf"));
    if (!files.is_array() || files.arr().empty()) return 0;
    int y0 = 0, m0 = 0, d0 = 0;
    split_date(dDataZest, y0, m0, d0);
    int year_min = y0;
    for (const Value& row : files.arr()) {
        const std::string name = row.is_array() && !row.arr().empty() ? row.arr()[0].as_str() : "";
        const std::string digits = name.size() > 2 ? name.substr(2, 4) : std::string();
        int y = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            y = y * 10 + (c - '0');
        }
        year_min = std::min(year_min, y);
    }
    tk::WindowGuard note(tk::kom4(Value("szukanie zapisu stano`w na dzien` ...")));
    int result = 0;
    for (int y = y0; y >= year_min && y > 0; --y) {
        for (int m = y == y0 ? m0 : 12; m >= 1; --m) {
            const std::string base = month_file(y, m);
            if (!fs::file(fs::join(folder, base + ".dbf")) ||
                !fs::file(fs::join(folder, base + ".cdx")))
                continue;
            if (!db::_open_local(folder, base + ".dbf", kSnapAlias, "S")) {
                result = -1;
                db::areas().select_area(current);
                continue;
            }
            // A table serves when it holds a snapshot of this branch that the date can start
            // from. The table holds every branch: one whose only earlier records are another
            // branch's would give no snapshot date, and the stock would lose what the earlier
            // month's snapshot of this branch holds.
            const bool serves = !daj_d_od(1, dDataZest).empty();
            db::areas().select_area(current);
            if (!serves) {
                db::_close_local(kSnapAlias);
                db::areas().select_area(current);
                result = 0;
                continue;
            }
            return 1;
        }
    }
    return result;
}

Date daj_d_od(int nOtwBaza, Date dDataZest) {
    if (nOtwBaza != 1 || !db::areas().find(kSnapAlias)) return Date{};
    db::WorkArea& w = *db::areas().find(kSnapAlias);
    Value saved;
    db::zap_obszar(saved, kSnapAlias, 2);
    const std::string zkld = suite::zaklad();
    Date r{};
    if (w.seek(Value(zkld + dtos(Date{dDataZest.jd + 1})), true)) {
        r = db::field_value(&w, "data_st").date();
    } else {
        w.skip(-1);
        if (!w.bof() && !w.eof() && db::field_text(w, "zaklad") == zkld)
            r = db::field_value(&w, "data_st").date();
    }
    db::odtw_obszar(saved);
    return r;
}

namespace {

// The snapshot quantity of the record's key at dstdata (or the latest snapshot before it): the
// first row's, or every row's of that key and day summed.
double snapshot_quantity(int nOtwBaza, const std::string& cMat, int nMag, const std::string& cFilt,
                         double nCena, Date dstdata, bool every_row) {
    if (nOtwBaza != 1 || !db::areas().find(kSnapAlias)) return 0;
    db::WorkArea& w = *db::areas().find(kSnapAlias);
    Value saved;
    db::zap_obszar(saved, kSnapAlias, 1);
    const std::string zkld = suite::zaklad();
    auto same_record = [&] {
        return !w.eof() && !w.bof() && db::field_text(w, "zaklad") == zkld &&
               db::field_text(w, "filt") == cFilt && db::field_text(w, "material") == cMat &&
               db::field_num(w, "cena") == nCena && db::field_num(w, "magazyn") == nMag;
    };
    double r = 0;
    const bool exact = w.seek(
        Value(text::_pl(zkld + cFilt + cMat + str(nCena, 13, 2) + str(nMag, 3, 0) + dtos(dstdata))),
        true);
    if (!exact) w.skip(-1);
    if (exact || same_record()) {
        const Date day = db::field_value(&w, "data_st").date();
        const int step = exact ? 1 : -1;
        do {
            r += db::field_num(w, "ilosc");
            w.skip(step);
        } while (every_row && same_record() && db::field_value(&w, "data_st").date() == day);
    }
    db::odtw_obszar(saved);
    return r;
}

}  // namespace

double daj_il_pocz(int nOtwBaza, const std::string& cMat, int nMag, const std::string& cFilt,
                   double nCena, Date dstdata) {
    return snapshot_quantity(nOtwBaza, cMat, nMag, cFilt, nCena, dstdata, false);
}

double il_pocz_of_price(int nOtwBaza, const std::string& cMat, int nMag, const std::string& cFilt,
                        double nCena, Date dstdata) {
    return snapshot_quantity(nOtwBaza, cMat, nMag, cFilt, nCena, dstdata, true);
}

namespace {

// A lot of one goods item, warehouse and price: its record, lot date and current stock.
struct PriceLot {
    uint32_t recno = 0;
    Date data_fifo{};
    double ilosc = 0;
};

// The lots of the goods item and warehouse at the price, oldest first (by lot date, then as
// they were made); stan_mag's order and record come back.
std::vector<PriceLot> lots_of_price(const std::string& mat, int mag, double cena) {
    db::WorkArea& c = *db::areas().find("stan_mag");
    std::vector<PriceLot> lots;
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    for (c.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "0 " + mat + str(mag, 3, 0))),
                true);
         !c.eof() && db::field_text(c, "przeds") == suite::przeds() &&
         db::field_text(c, "zaklad") == suite::zaklad() && db::field_text(c, "filt") == "0 " &&
         db::field_text(c, "material") == mat && db::field_num(c, "magazyn") == mag;
         c.skip(1))
        if (db::field_num(c, "cena") == cena)
            lots.push_back(
                {c.recno(), db::field_value(&c, "data_fifo").date(), db::field_num(c, "ilosc")});
    db::odtw_obszar(saved);
    std::stable_sort(lots.begin(), lots.end(), [](const PriceLot& a, const PriceLot& b) {
        return a.data_fifo.jd < b.data_fifo.jd;
    });
    return lots;
}

// The share of the price's stock on the date that the lot at record `row` held. Each lot starts
// from its own current stock; what the price held more on the date (issued since, and an issue
// takes from the oldest lot first) goes back to the oldest lot, what it held less (received
// since) is taken from the newest lots first. The lots add up to the price's stock.
double lot_share(const std::vector<PriceLot>& lots, uint32_t row, double on_date) {
    std::vector<double> q;
    double now = 0;
    for (const PriceLot& l : lots) {
        q.push_back(l.ilosc);
        now += l.ilosc;
    }
    double more = e_round(on_date - now, 5);
    if (more < 0)
        for (size_t i = q.size(); i-- > 0 && more < 0;) {
            const double taken = std::min(std::max(q[i], 0.0), -more);
            q[i] -= taken;
            more += taken;
        }
    q.front() += more;
    for (size_t i = 0; i < lots.size(); ++i)
        if (lots[i].recno == row) return q[i];
    return on_date;
}

}  // namespace

double lot_of_its_price(double il, int nOtwBaza, Date st_od) {
    db::WorkArea& c = *db::areas().find("stan_mag");
    const std::string mat = db::field_text(c, "material"), filt = db::field_text(c, "filt");
    const int mag = static_cast<int>(db::field_num(c, "magazyn"));
    const double cena = db::field_num(c, "cena");
    const std::vector<PriceLot> group = lots_of_price(mat, mag, cena);
    if (group.size() < 2) return il;
    return lot_share(group, c.recno(),
                     il - daj_il_pocz(nOtwBaza, mat, mag, filt, cena, st_od) +
                         il_pocz_of_price(nOtwBaza, mat, mag, filt, cena, st_od));
}

namespace {

// A lot share at its lot's purchase price: the value the stock at a date moves by.
double at_price(double quantity, double price) {
    return e_round(quantity * e_round(price, 2), 2);
}

}  // namespace

namespace {

// Field i of the current record as field_text_at gives it: in place for a text field, else in
// room (valid until the record or the room changes).
std::string_view text_at(db::WorkArea& w, int i, std::string& room) {
    db::Table& t = w.table();
    if (t.fields()[static_cast<size_t>(i)].type == 'C') return t.raw(i);
    room = db::field_text_at(w, i);
    return room;
}
std::string& key_room() {
    static std::string room;
    return room;
}

// The facts of the current item's header: from the run's cache, else read from NAGLOWEK (on
// the item's header through the relation, or sought here) and kept.
KindTable::HeaderFacts header_facts(db::WorkArea& p, db::WorkArea& h, const std::string& branch,
                                    bool by_relation, const KindTable& kinds, int f_odnosnik,
                                    std::string& key) {
    auto read = [&] {
        KindTable::HeaderFacts f;
        f.counted = !h.eof() && db::field_value(h, "aktualny").as_log(false);
        if (f.counted) {
            f.kind = kinds.find(db::field_text(h, "dokument"));
            f.czy_nic = db::field_value(h, "czy_nic").as_log(false);
            f.deposit = db::has_field(h, "odn_kauc") &&
                        !alltrim(db::field_text(h, "odn_kauc")).empty();
        }
        return f;
    };
    if (by_relation) return read();
    key.assign(branch);
    key += text_at(p, f_odnosnik, key_room());
    if (const KindTable::HeaderFacts* known = kinds.headers.find(key)) return *known;
    h.seek(Value(key));
    const KindTable::HeaderFacts f = read();
    kinds.headers.put(key, f);
    return f;
}

}  // namespace

void close_stdz(StockAtDateState& st) {
    if (st.nOtwBaza == 1) db::_close_local(kSnapAlias);
    st.nOtwBaza = 0;
}

// What the stock at a date reads of one document item: its date, whether it is a sub-line,
// its header's facts and its numbers. (Outside the unnamed namespace: the kept items of a
// report, CardItems, hold them.)
struct ItemFacts {
    Date date{};
    bool sub = false;
    bool service = false;  // grupa "u"
    bool deposit_item = false;  // dok_kauc: packaging marked for the deposit document
    KindTable::HeaderFacts header;
    double cena = 0, old_cw = 0, ilosc = 0, il_analit = 0;
};

namespace {

// What one counted item (its header found and in force) changes in the stock of the walk's
// goods item, warehouse and lot: the quantity in nStan, and with a.wart_zak its value.
void count_item(const ItemFacts& it, const ItemWalk& a, const KindTable& kinds, bool bez_historii,
                double& nStan) {
    const int k = it.header.kind;
    if (k < 0) return;  // a kind removed while its documents remain
    // A deposit document's copies of its document's packaging: that document moved them.
    if (it.header.deposit && !it.sub && it.deposit_item) return;
    const double nCena = a.nCena;
    const bool values = a.wart_zak != nullptr;
    const int type = kinds.typy_doki[static_cast<size_t>(k)];
    const bool inw = type == 8, wew = type == 1, kor_pz = type == 7;
    double sign = kinds.te_znaki[static_cast<size_t>(k)];
    if (sign == 0) sign = 1;
    if (it.header.czy_nic) sign = 0;
    const bool sub = it.sub;
    const double cena = it.cena;
    const double old_cw = it.old_cw;
    if (bez_historii) {
        // A sales value correction keeps the corrected quantity on its items: no goods move.
        if (kinds.value_correction(k)) return;
        if (cena == nCena) {
            if (inw) {
                if (sub) nStan += it.il_analit * sign;
            } else if (!kor_pz) {
                nStan += it.ilosc * sign;
            } else if (cena != old_cw) {
                // A purchase price correction moved the part of its quantity on hand.
                nStan += it.il_analit * sign;
            }
        } else if (kor_pz && old_cw == nCena) {
            nStan -= it.il_analit;
        }
        return;
    }
    const double il_analit = it.il_analit;
    if (!sub && il_analit == 0) return;
    const bool match = !a.lAnalityki || cena == nCena;
    if (inw) {
        if (sub && match) {
            nStan += il_analit * sign;
            if (values) *a.wart_zak += at_price(il_analit, cena) * sign;
        }
    } else if (kor_pz) {
        if (!a.lAnalityki || e_round(old_cw, 2) == nCena) {
            nStan -= il_analit;
            if (values) *a.wart_zak -= at_price(il_analit, old_cw);
        }
        if (!a.lAnalityki || cena == nCena) {
            nStan += il_analit;
            if (values) *a.wart_zak += at_price(il_analit, cena);
        }
    } else if (match) {
        const double q = it.service ? 0 : il_analit;
        const double factor = wew && sub ? -sign : sign;
        nStan += q * factor;
        if (values) *a.wart_zak += at_price(q, cena) * factor;
    }
}

// The fields of POZYCJE an item walk reads, by their place in the record; num reads a number
// as its value gives it (0 for a field that is not numeric), in place.
struct ItemFields {
    explicit ItemFields(db::WorkArea& w)
        : p(w),
          przeds(db::field_at(w, "przeds")),
          zaklad(db::field_at(w, "zaklad")),
          material(db::field_at(w, "material")),
          magazyn(db::field_at(w, "magazyn")),
          data(db::field_at(w, "data_dok")),
          nr_poz(db::field_at(w, "nr_poz")),
          cena(db::field_at(w, "cena")),
          old_cw(db::field_at(w, "old_cw")),
          ilosc(db::field_at(w, "ilosc")),
          il_analit(db::field_at(w, "il_analit")),
          grupa(db::field_at(w, "grupa")),
          odnosnik(db::field_at(w, "odnosnik")),
          dok_kauc(w.field_index("dok_kauc")) {}
    double num(int f) const {
        const char type = p.table().fields()[static_cast<size_t>(f)].type;
        if (type == 'N' || type == 'F') return db::field_num_at(p, f);
        const Value v = p.get(f);
        return v.is_num() ? v.num() : 0.0;
    }
    Date date() const {
        const Value dv = p.get(data);
        return dv.is_date() ? dv.date() : Date{};
    }
    // The numbers of the current item into it.
    void numbers(ItemFacts& it, std::string& room) const {
        it.cena = num(cena);
        it.old_cw = num(old_cw);
        it.ilosc = num(ilosc);
        it.il_analit = num(il_analit);
        it.service = text_at(p, grupa, room) == "u";
        it.deposit_item = dok_kauc >= 0 && p.get(dok_kauc).as_log(false);
    }
    db::WorkArea& p;
    const int przeds, zaklad, material, magazyn, data, nr_poz, cena, old_cw, ilosc, il_analit,
        grupa, odnosnik, dok_kauc;  // dok_kauc -1 in a table without the field
};

}  // namespace

// The items of every goods item and warehouse of the branch dated up to a day, read once in
// the order they lie in POZYCJE (the way through the file that keeps few of its pages in
// memory), kept in the order an item walk meets them: per goods item and warehouse (the key
// of POZYCJE's order 3 without its date) the stretch of its items in `items`.
struct CardItems {
    Date from{}, to{};
    bool usable = false;  // false: POZYCJE's order could not serve, the walks read the table
    ShortKeyMap<std::pair<uint32_t, uint32_t>> stretch;
    std::vector<ItemFacts> items;
};

namespace {

constexpr const char* kItemOrderKey = "PRZEDS+ZAKLAD+_PL(MATERIAL)+STR(MAGAZYN,3)+DTOS(DATA_DOK)";

// POZYCJE's order of goods item, warehouse and date, when its entries can stand for the walk's
// seeks and skips.
db::CdxOrder* item_order(db::WorkArea& p) {
    return db::order_for_walk(p, 3, kItemOrderKey);
}

// Builds the items of the branch from `from` to `to`; nullptr when POZYCJE's order cannot
// serve (the walks then read the table themselves).
std::shared_ptr<CardItems> read_card_items(const KindTable& kinds, Date from, Date to) {
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!p || !h) return nullptr;
    db::CdxOrder* order = item_order(*p);
    if (!order) return nullptr;
    const std::string branch = suite::przeds() + suite::zaklad();
    const size_t klen = order->tag().key_len();
    if (klen <= branch.size() + 8) return nullptr;
    auto r = std::make_shared<CardItems>();
    r->from = from;
    r->to = to;
    r->usable = true;
    // The entries of the branch up to the day, in the order's order: their record numbers and
    // where each goods item and warehouse starts.
    struct Entry {
        uint32_t recno, at;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, uint32_t>> starts;
    const std::string last_day = dtos(to);
    order->each_key_in_range(
        branch, branch,
        [&](std::string_view key, uint32_t recno) {
            if (key.substr(klen - 8) > last_day) return true;
            const std::string_view group = key.substr(branch.size(), klen - 8 - branch.size());
            if (starts.empty() || starts.back().first != group)
                starts.emplace_back(std::string(group), static_cast<uint32_t>(entries.size()));
            entries.push_back({recno, static_cast<uint32_t>(entries.size())});
            return true;
        },
        [&] {
            entries.clear();
            starts.clear();
        });
    // Read in the order of the file; each item's facts are kept at its place in the walk's
    // order (an item the walk would pass over keeps no header: not counted).
    std::vector<ItemFacts> facts(entries.size());
    std::vector<uint8_t> counted(entries.size(), 0);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.recno < b.recno; });
    {
        Value saved;
        db::zap_obszar(saved, "POZYCJE", 0);
        db::zap_obszar(saved, "NAGLOWEK", 3);
        const ItemFields f(*p);
        std::string room, room_nr, header_key;
        for (const Entry& e : entries) {
            p->go_to(e.recno);
            if (!p->visible()) continue;
            ItemFacts& it = facts[e.at];
            it.date = f.date();
            if (!from.empty() && it.date < from) continue;
            const std::string_view nr_poz = text_at(*p, f.nr_poz, room_nr);
            if (nr_poz < kSubLine) continue;
            it.sub = nr_poz == kSubLine;
            it.header = header_facts(*p, *h, branch, false, kinds, f.odnosnik, header_key);
            if (!it.header.counted) continue;
            f.numbers(it, room);
            counted[e.at] = 1;
        }
        db::odtw_obszar(saved);
    }
    // Each goods item's stretch, with the items the walk passes over left out.
    std::vector<Entry>().swap(entries);
    size_t kept = 0;
    for (size_t g = 0; g < starts.size(); ++g) {
        const size_t b = starts[g].second;
        const size_t e = g + 1 < starts.size() ? starts[g + 1].second : facts.size();
        const size_t first = kept;
        for (size_t i = b; i < e; ++i)
            if (counted[i]) facts[kept++] = facts[i];
        r->stretch.put(starts[g].first,
                       {static_cast<uint32_t>(first), static_cast<uint32_t>(kept)});
    }
    facts.resize(kept);
    facts.shrink_to_fit();
    r->items = std::move(facts);
    return r;
}

}  // namespace

double items_to_date(const ItemWalk& a, const KindTable& kinds) {
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!p || !h) return 0;
    double nStan = 0;
    const std::string& cMat = a.cMat;
    const int nMag = a.nMag;
    const bool bez_historii = memvar::log("sp_ceny");
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "POZYCJE", 3);
    db::zap_obszar(saved, "NAGLOWEK", 3);
    if (a.set_relation) {
        p->clear_relations();
        p->set_relation(h->number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
    }
    db::areas().select_area(p->number());
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string branch = przeds + zaklad;
    const std::string mat_raw = padr(cMat, db::field_width(*p, "material"));
    const std::string mat_pl = text::_pl(mat_raw);
    const Date from = a.from;
    // The fields are read in place (nothing moves POZYCJE until the item is done).
    const ItemFields f(*p);
    std::string room, room_nr, header_key;
    for (p->seek(Value(branch + mat_pl + str(nMag, 3, 0) + dtos(from)), true); !p->eof();
         p->skip(1)) {
        if (text_at(*p, f.przeds, room) != przeds || text_at(*p, f.zaklad, room) != zaklad) break;
        const std::string_view material = text_at(*p, f.material, room);
        if (material != mat_raw && text::_pl(material) != mat_pl) break;
        if (f.num(f.magazyn) != nMag) break;
        ItemFacts it;
        it.date = f.date();
        if (it.date > a.to) break;
        if (!from.empty() && it.date < from) continue;
        const std::string_view nr_poz = text_at(*p, f.nr_poz, room_nr);
        if (nr_poz < kSubLine) continue;
        it.sub = nr_poz == kSubLine;
        it.header = header_facts(*p, *h, branch, a.set_relation, kinds, f.odnosnik, header_key);
        if (!it.header.counted) continue;
        f.numbers(it, room);
        count_item(it, a, kinds, bez_historii, nStan);
    }
    db::odtw_obszar(saved);
    db::areas().select_area(selected);
    return nStan;
}

double branch_items_to_date(const ItemWalk& a, const KindTable& kinds) {
    if (a.set_relation) return items_to_date(a, kinds);
    if (!kinds.card_items || kinds.card_items->from != a.from || kinds.card_items->to != a.to) {
        kinds.card_items = read_card_items(kinds, a.from, a.to);
        if (!kinds.card_items) kinds.card_items = std::make_shared<CardItems>();
        kinds.card_items->from = a.from;
        kinds.card_items->to = a.to;
    }
    const CardItems& c = *kinds.card_items;
    db::WorkArea* p = db::areas().find("pozycje");
    if (!c.usable || !p) return items_to_date(a, kinds);
    const std::string key =
        text::_pl(padr(a.cMat, db::field_width(*p, "material"))) + str(a.nMag, 3, 0);
    const auto* s = c.stretch.find(key);
    if (!s) return 0;
    const bool bez_historii = memvar::log("sp_ceny");
    double nStan = 0;
    for (uint32_t i = s->first; i < s->second; ++i)
        count_item(c.items[i], a, kinds, bez_historii, nStan);
    return nStan;
}

bool stdz_tow(const StdzTowArgs& a, double& nStan, StockAtDateState& st) {
    nStan = 0;
    if (st.nOtwBaza == -1) return false;
    if (st.nOtwBaza == 0) {
        st.nOtwBaza = open_stdz(a.ddata);
        if (st.nOtwBaza == -1) return false;
        st.data_st_od = daj_d_od(st.nOtwBaza, a.ddata);
    }
    if (st.kinds.doki.empty()) {
        if (!build_kind_table(st.kinds, false)) {
            if (a.lZamBazy) close_stdz(st);
            return false;
        }
    }
    db::WorkArea* card = db::areas().find("stan_mag");
    db::WorkArea* p = db::areas().find("pozycje");
    db::WorkArea* h = db::areas().find("naglowek");
    if (!p || !h || (!card && (!a.cMat || !a.nMag || !a.nCena))) return false;
    const std::string cMat = a.cMat ? *a.cMat : db::field_text(*card, "material");
    const int nMag = a.nMag ? *a.nMag : static_cast<int>(db::field_num(*card, "magazyn"));
    const double nCena = a.nCena ? *a.nCena : db::field_num(*card, "cena");
    const bool bez_historii = memvar::log("sp_ceny");
    nStan = daj_il_pocz(st.nOtwBaza, cMat, nMag, a.lAnalityki ? "0 " : "11",
                        !a.lAnalityki && !bez_historii ? 0 : nCena, st.data_st_od);

    ItemWalk w;
    w.cMat = cMat;
    w.nMag = nMag;
    w.nCena = nCena;
    w.lAnalityki = a.lAnalityki;
    w.from = st.data_st_od;
    w.to = a.ddata;
    w.set_relation = a.lUstawRelacje;
    w.wart_zak = a.lAnalityki ? nullptr : a.wart_zak;
    nStan += items_to_date(w, st.kinds);
    if (a.lZamkRelacje) p->clear_relations();
    if (a.lZamBazy) close_stdz(st);
    return true;
}

namespace {

// The open state shared by a report's callers and DAJ_IL_POCZ: the private nOtwBaza.
int open_state() {
    const Value* v = memvar::find("nOtwBaza");
    return v && v->is_num() ? static_cast<int>(v->num()) : 0;
}

const expr::Registrar reg_open_stdz("OPEN_STDZ", [](expr::Args& a) {
    return Value(open_stdz(a[0].is_date() ? a[0].date() : today()));
});
const expr::Registrar reg_daj_d_od("DAJ_D_OD", [](expr::Args& a) {
    return Value(daj_d_od(static_cast<int>(a[0].as_num()), a[1].is_date() ? a[1].date() : Date{}));
});
const expr::Registrar reg_daj_il_pocz("DAJ_IL_POCZ", [](expr::Args& a) {
    db::WorkArea* card = db::areas().find("stan_mag");
    auto text_or = [&](size_t i, const char* field) {
        return a[i].is_char() ? a[i].str() : card ? db::field_text(*card, field) : std::string();
    };
    auto num_or = [&](size_t i, const char* field) {
        return a[i].is_num() ? a[i].num() : card ? db::field_num(*card, field) : 0.0;
    };
    const Value od = memvar::value("st_data_od");
    const Date d = a[4].is_date() ? a[4].date() : od.is_date() ? od.date() : Date{};
    return Value(daj_il_pocz(open_state(), text_or(0, "material"),
                             static_cast<int>(num_or(1, "magazyn")), text_or(2, "filt"),
                             num_or(3, "cena"), d));
});

}  // namespace

}  // namespace stock
