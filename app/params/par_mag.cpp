#include "app/params/par_mag.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/services.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/params.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace stdfs = std::filesystem;

namespace app::params {
namespace {

SwitchHook& hook() {
    static SwitchHook h;
    return h;
}

void at_point(std::string_view point, long n = 0) {
    if (hook()) hook()(point, n);
}

// --- files of a switch ---------------------------------------------------------------------

std::string folder_of(const std::string& path) {
    stdfs::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string name_of(const std::string& path) {
    return stdfs::path(path).filename().string();
}

std::string stem_upper(const std::string& name) {
    auto d = name.find_last_of('.');
    return upper_ascii(d == std::string::npos ? name : name.substr(0, d));
}

std::string marker_path(const std::string& dbf_path) {
    return folder_of(dbf_path) + "/~" + name_of(dbf_path) + ".switch";
}

bool sync_path(const std::string& path, bool directory) {
    int fd = ::open(path.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Writes the marker under a name of its own, forces it to disk and renames it into place, so
// the marker is either absent or whole.
bool write_marker(const std::string& path, const std::string& text) {
    std::string tmp = path + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
              ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return sync_path(folder_of(path), true);
}

// The leftover copies of an abandoned rewrite: "~" + the table's stem + any extension, but
// never the marker.
void remove_copies(const std::string& dbf_path) {
    std::string folder = folder_of(dbf_path);
    std::string prefix = "~" + stem_upper(name_of(dbf_path)) + ".";
    std::error_code ec;
    for (const auto& e : stdfs::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (upper_ascii(n).rfind(prefix, 0) != 0) continue;
        if (n.size() > 7 && n.substr(n.size() - 7) == ".switch") continue;
        stdfs::remove(e.path(), ec);
    }
}

// The marker's first line names the mode the table is switched to and the parameter set that
// must say so: "*sp_ceny<TAB>T or F<TAB>enterprise<TAB>branch".
constexpr char kModeLine = '*';

std::string mode_line(bool sp_ceny, const std::string& enterprise, const std::string& branch) {
    return std::string(1, kModeLine) + "sp_ceny\t" + (sp_ceny ? "T" : "F") + "\t" + enterprise +
           "\t" + branch + "\n";
}

struct TargetMode {
    bool sp_ceny = false;
    std::string enterprise, branch;
};

std::optional<TargetMode> parse_mode_line(const std::string& line) {
    std::vector<std::string> parts;
    size_t pos = 1;
    for (;;) {
        size_t tab = line.find('\t', pos);
        parts.push_back(line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) break;
        pos = tab + 1;
    }
    if (parts.size() != 4 || parts[0] != "sp_ceny" || (parts[1] != "T" && parts[1] != "F"))
        return std::nullopt;
    return TargetMode{parts[1] == "T", parts[2], parts[3]};
}

// Completes the renames a marker lists; each line is "copy<TAB>original", names only. Then the
// parameter set of the marker's mode line is made to agree with the table; only after that the
// marker goes, so a run cut short anywhere leaves the next start to finish both.
bool complete_switch(const std::string& marker) {
    std::string folder = folder_of(marker);
    std::string text;
    {
        int fd = ::open(marker.c_str(), O_RDONLY);
        if (fd < 0) return false;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        ::close(fd);
    }
    std::vector<std::pair<std::string, std::string>> moves;
    std::optional<TargetMode> target;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty()) continue;
        if (line[0] == kModeLine) {
            target = parse_mode_line(line);
            if (!target) return false;
            continue;
        }
        size_t tab = line.find('\t');
        if (tab == std::string::npos) return false;
        std::string from = line.substr(0, tab), to = line.substr(tab + 1);
        // Names only: a marker can never move files out of or into another folder.
        for (const std::string* s : {&from, &to})
            if (s->empty() || s->find('/') != std::string::npos || *s == "." || *s == "..")
                return false;
        moves.emplace_back(from, to);
    }
    long renamed = 0;
    for (const auto& [from, to] : moves) {
        std::string f = folder + "/" + from, t = folder + "/" + to;
        if (::access(f.c_str(), F_OK) == 0) {
            if (::rename(f.c_str(), t.c_str()) != 0) return false;
            at_point("renamed", ++renamed);
        }
    }
    if (!sync_path(folder, true)) return false;
    if (target) {
        if (!suite::store_sp(target->enterprise, target->branch, "sp_ceny", Value(target->sp_ceny)))
            return false;
        at_point("parameter", 0);
    }
    ::unlink(marker.c_str());
    sync_path(folder, true);
    return true;
}

// --- the rewrite on the copy ------------------------------------------------------------------

struct Fields {
    db::WorkArea& w;
    int idx(std::string_view name) const {
        int i = w.field_index(name);
        if (i < 0) throw RuntimeError("PAR_MAG", "STAN_MAG has no field " + std::string(name));
        return i;
    }
    Value get(std::string_view name) const { return w.get(idx(name)); }
    void put(std::string_view name, const Value& v) const { w.put(idx(name), v); }
};

// The quantities a card holds for its goods and warehouse: on hand, taken off by documents
// being edited, reserved by orders (the last two where the table has them).
struct Quantities {
    static constexpr const char* kNames[3] = {"ilosc", "zdjety", "rezerwacja"};
    double q[3] = {0, 0, 0};
    static bool kept(const Fields& f, int i) { return i == 0 || f.w.field_index(kNames[i]) >= 0; }
    void add(const Fields& f, double sign = 1) {
        for (int i = 0; i < 3; ++i)
            if (kept(f, i)) q[i] += sign * f.get(kNames[i]).as_num();
    }
    void take(const Fields& f) { add(f, -1); }
    bool on_hand() const { return e_round(q[0], 5) != 0; }
    bool any() const {
        for (double v : q)
            if (e_round(v, 5) != 0) return true;
        return false;
    }
    void put(const Fields& f) const {
        for (int i = 0; i < 3; ++i)
            if (kept(f, i)) f.put(kNames[i], Value(e_round(q[i], 5), 13, 5));
    }
};

// The fields a record holds of its own, whatever its kind: the goods, warehouse and price it is
// of, its quantities, lot date and change marks. Every other field of a card describes the goods
// in the warehouse and goes with them onto every card the rewrite makes.
bool own_field(std::string_view name) {
    static constexpr const char* kOwn[] = {
        "przeds", "zaklad",     "filt",    "material",  "magazyn",    "cena",     "ilosc",
        "zdjety", "rezerwacja", "il_blok", "data_fifo", "imp_status", "stat_kwar"};
    for (const char* n : kOwn)
        if (name == n) return true;
    return false;
}

// A record the rewrite changed is marked for the exchange as every other writer marks it.
void mark_rewritten(const Fields& f, const Value& imp_status) {
    f.put("imp_status", imp_status);
    f.put("stat_kwar", Value(""));
}

std::string str3(const Value& n) {
    int v = static_cast<int>(n.as_num());
    return padl(std::to_string(v), 3);
}

long count_scope(db::WorkArea& w, const std::string& key) {
    db::Order* o = w.order();
    o->set_scope(0, Value(key));
    o->set_scope(1, Value(key));
    long n = static_cast<long>(o->key_count());
    o->set_scope(0, Value());
    o->set_scope(1, Value());
    return n;
}

void to_history(db::WorkArea& w, const std::string& branch, long& lpp, long ile_rek) {
    Fields f{w};
    std::string cards = branch + "11";
    w.seek(Value(text::_pl(cards)));
    while (!w.eof() &&
           f.get("przeds").as_str() + f.get("zaklad").as_str() + f.get("filt").as_str() == cards) {
        std::vector<Value> tab;
        for (int i = 0; i < w.table().field_count(); ++i) tab.push_back(w.get(i));
        std::string material = f.get("material").as_str();
        Value magazyn = f.get("magazyn");
        // The new card holds the totals of the old cards; the lots keep their own shares.
        Quantities total;
        std::string key = text::_pl(cards + material + str3(magazyn));
        while (w.seek(Value(key))) {
            total.add(f);
            if (f.get("cena").as_num() != 0) {
                f.put("filt", Value("0 "));
                for (const char* n : {"jm", "waluta", "sww", "pkwiu", "skladniki", "uwagi"})
                    f.put(n, Value(""));
                f.put("opis", Value::memo(""));
                for (const char* n :
                     {"narzut", "ryczalt", "cena1", "cena2", "cena3", "marza1", "marza2", "marza3"})
                    f.put(n, Value(0));
                f.put("vat_symbol", Value(" "));
                f.put("czy_brut", Value(false));
                mark_rewritten(f, Value(0));
            } else {
                w.delete_record();
            }
            w.table().flush_record();
            at_point("record", ++lpp);
        }
        if (!w.append_blank())
            throw RuntimeError("PAR_MAG", "cannot append the new card of " + alltrim(material));
        for (size_t i = 0; i < tab.size(); ++i) w.put(static_cast<int>(i), tab[i]);
        total.put(f);
        f.put("cena", Value(0));
        f.put("filt", Value("11"));
        mark_rewritten(f, Value(db::get_import(false), 1, 0));
        w.table().flush_record();
        tk::goprogres(static_cast<double>(lpp), static_cast<double>(ile_rek));
        w.skip(1);
    }
}

// The purchase price of the current record as the stock engine's keys hold it (2 decimals).
long long price_key(const Fields& f) {
    return std::llround(e_round(f.get("cena").as_num(), 2) * 100);
}

// Turns the lots of one goods and warehouse (those under `lot_key`) into cards. Without price
// history a goods item has one card per warehouse and purchase price, so lots of a price that
// has its card already add their quantities to it and go. With `card` (every field of the old
// card) every lot becomes a card with the old card's fields, all but the lot's own
// (`own_field`); without it (lots whose card is missing) a lot keeps its own fields, and one
// that holds nothing goes. Adds the lots' quantities to `taken`; gives the first card made, and
// the first one at price 0.
struct MadeCards {
    uint32_t first = 0, at_zero = 0;
    std::vector<uint32_t> all;  // every card made, in the order made
};

MadeCards lots_to_cards(db::WorkArea& w, const std::string& lot_key, const std::vector<Value>* card,
                        long& lpp, long ile_rek, Quantities& taken) {
    Fields f{w};
    MadeCards made;
    std::map<long long, uint32_t> card_of_price;
    while (w.seek(Value(lot_key))) {
        const uint32_t lot = w.recno();
        const long long price = price_key(f);
        Quantities held;
        held.add(f);
        taken.add(f);
        auto it = card_of_price.find(price);
        if (it != card_of_price.end()) {
            w.delete_record();
            w.table().flush_record();
            w.go_to(it->second);
            Quantities sum;
            sum.add(f);
            for (int i = 0; i < 3; ++i) sum.q[i] += held.q[i];
            sum.put(f);
            w.table().flush_record();
        } else if (!card && !held.any()) {
            w.delete_record();  // a lot without its card that holds nothing
            w.table().flush_record();
        } else {
            if (!made.first) made.first = lot;
            if (!made.at_zero && price == 0) made.at_zero = lot;
            card_of_price[price] = lot;
            made.all.push_back(lot);
            f.put("filt", Value("11"));
            if (card)
                for (size_t i = 0; i < card->size(); ++i)
                    if (!own_field(lower_ascii(w.table().fields()[i].name)))
                        w.put(static_cast<int>(i), (*card)[i]);
            mark_rewritten(f, Value(1));
            w.table().flush_record();
        }
        at_point("record", ++lpp);
        tk::goprogres(static_cast<double>(lpp), static_cast<double>(ile_rek));
    }
    return made;
}

// The cards of a goods item and warehouse that hold a reservation after the rewrite into the
// register without price history, each as its price and the quantity it holds reserved, by the
// goods code as stored and str3(magazyn).
using ReservedAt = std::map<std::string, std::vector<std::pair<double, double>>>;

// Without price history, the price of the card that took over the role of the card at price 0
// of each goods item and warehouse (the one that keeps what its lots did not cover, or the
// first card made), by the goods code as stored and str3(magazyn).
using KeeperAt = std::map<std::string, long long>;

void to_no_history(db::WorkArea& w, const std::string& branch, long& lpp, long ile_rek,
                   ReservedAt& reserved_at, KeeperAt& keeper_at) {
    Fields f{w};
    std::string lots = branch + "0 ";
    std::vector<Value> tab;
    while (w.seek(Value(text::_pl(lots)))) {
        std::string material = f.get("material").as_str();
        std::string mag = str3(f.get("magazyn"));
        std::string lot_key = text::_pl(lots + material + mag);
        if (w.seek(Value(text::_pl(branch + "11" + material + mag)))) {
            tab.clear();
            for (int i = 0; i < w.table().field_count(); ++i) tab.push_back(w.get(i));
            const uint32_t card = w.recno();
            // What the lots do not cover stays on a card at price 0, so that the goods keep
            // their quantity on hand in the warehouse.
            Quantities rest;
            rest.add(f);
            Quantities lots_held;
            const MadeCards made = lots_to_cards(w, lot_key, &tab, lpp, ile_rek, lots_held);
            for (int i = 0; i < 3; ++i) rest.q[i] -= lots_held.q[i];
            const uint32_t keeper = made.at_zero     ? made.at_zero
                                    : rest.on_hand() ? card
                                                     : made.first;
            w.go_to(card);
            if (keeper != card) {
                w.delete_record();
                w.table().flush_record();
                w.go_to(keeper);
                rest.add(f);
            } else {
                f.put("cena", Value(0));
            }
            rest.put(f);
            mark_rewritten(f, Value(1));
            w.table().flush_record();
            keeper_at[material + mag] = price_key(f);
            std::vector<uint32_t> cards = made.all;
            if (keeper == card) cards.insert(cards.begin(), card);
            auto& held = reserved_at[material + mag];
            for (const uint32_t c : cards) {
                w.go_to(c);
                if (w.table().deleted() || !Quantities::kept(f, 2)) continue;
                const double rez = f.get("rezerwacja").as_num();
                if (e_round(rez, 5) != 0) held.emplace_back(f.get("cena").as_num(), rez);
            }
        } else {
            // Lots whose card is missing keep the stock they hold as cards of their prices.
            Quantities taken;
            const MadeCards made = lots_to_cards(w, lot_key, nullptr, lpp, ile_rek, taken);
            if (made.first) {
                w.go_to(made.first);
                keeper_at[material + mag] = price_key(f);
            }
        }
    }
}

// The reservations of order lines (ZAMOW) name the card they are held on by goods, warehouse
// and price: those of the branch follow the quantities the rewrite moved, to the card at price
// 0 of the register with price history, or without it each to a card that holds the goods'
// reservation, the one with the most of it not yet given to an order line.
void follow_reservations(db::WorkArea& z, bool to_hist, ReservedAt& reserved_at) {
    const std::string zaklad = suite::zaklad();
    const int zi = z.field_index("zaklad"), mi = z.field_index("material"),
              gi = z.field_index("magazyn"), ci = z.field_index("cena"),
              bi = z.field_index("il_blok");
    if (zi < 0 || mi < 0 || gi < 0 || ci < 0 || bi < 0)
        throw RuntimeError("PAR_MAG", "ZAMOW lacks the fields of a reservation");
    for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
        z.go_to(r);
        if (z.table().deleted() || z.get(zi).as_str() != zaklad) continue;
        const double now = z.get(ci).as_num();
        double want = 0;
        if (!to_hist) {
            const auto it = reserved_at.find(z.get(mi).as_str() + str3(z.get(gi)));
            if (it == reserved_at.end() || it->second.empty() || now != 0) continue;
            auto most = it->second.begin();
            for (auto c = it->second.begin(); c != it->second.end(); ++c)
                if (c->second > most->second) most = c;
            want = most->first;
            most->second -= z.get(bi).as_num();
        }
        if (e_round(want, 2) == e_round(now, 2)) continue;
        z.put(ci, Value(want, 13, 2));
        z.table().flush_record();
    }
}

// The cards of the branch after the rewrite, each goods item and warehouse (the goods code
// trimmed + str3(magazyn)) with the prices of its cards, and where an entry of the tables keyed
// by a card's price goes when its card is gone: with price history to the card at price 0,
// without it to the card that took over the card at price 0 (the price lists onto every card of
// the goods, so that each finds the customer's price).
struct SwitchedCards {
    bool to_hist = false;
    std::map<std::string, std::set<long long>> prices;
    std::map<std::string, long long> keeper;

    static std::string goods(const Value& material, const Value& magazyn) {
        return rtrim(material.as_str()) + "|" + str3(magazyn);
    }
    // The prices an entry of goods at price p goes to; just p when its card stands or when the
    // goods have no card in the branch at all.
    // Without price history an entry of every card (a price list's) at price 0, the card of
    // the register with price history, goes onto every card made of its lots as well, also
    // where a card at 0 stays for the stock the lots did not cover.
    std::vector<long long> follow(const std::string& g, long long p, bool every_card) const {
        const auto it = prices.find(g);
        const bool spread = !to_hist && every_card && p == 0;
        if (it == prices.end() || (it->second.count(p) && !spread)) return {p};
        if (to_hist) return {0};
        const auto k = keeper.find(g);
        const long long first = it->second.count(p) ? p
                                : k != keeper.end() && it->second.count(k->second)
                                    ? k->second
                                    : *it->second.begin();
        std::vector<long long> out{first};
        if (every_card)
            for (const long long q : it->second)
                if (q != first) out.push_back(q);
        return out;
    }
    long long one(const std::string& g, long long p) const { return follow(g, p, false)[0]; }
    // With price history a packaging balance names the lot its crates left (its purchase
    // price), not the card: a balance at a lot's price stays with that lot.
    long long lot_or_card(const std::string& g, long long p) const {
        const auto it = lots.find(g);
        if (to_hist && it != lots.end() && it->second.count(p)) return p;
        return one(g, p);
    }
    std::map<std::string, std::set<long long>> lots;  // with price history, the lots' prices
};

SwitchedCards switched_cards(db::WorkArea& w, const std::string& branch, bool to_hist,
                             const std::map<std::string, long long>& keeper_at) {
    SwitchedCards out;
    out.to_hist = to_hist;
    Fields f{w};
    const std::string cards = branch + "11";
    for (w.seek(Value(text::_pl(cards)), true);
         !w.eof() &&
         f.get("przeds").as_str() + f.get("zaklad").as_str() + f.get("filt").as_str() == cards;
         w.skip(1))
        out.prices[SwitchedCards::goods(f.get("material"), f.get("magazyn"))].insert(price_key(f));
    const std::string lots = branch + "0 ";
    if (to_hist)
        for (w.seek(Value(text::_pl(lots)), true);
             !w.eof() &&
             f.get("przeds").as_str() + f.get("zaklad").as_str() + f.get("filt").as_str() == lots;
             w.skip(1))
            out.lots[SwitchedCards::goods(f.get("material"), f.get("magazyn"))].insert(
                price_key(f));
    for (const auto& [key, price] : keeper_at)
        out.keeper[rtrim(key.substr(0, key.size() - 3)) + "|" + key.substr(key.size() - 3)] = price;
    return out;
}

Value card_price_value(long long key) {
    return Value(static_cast<double>(key) / 100.0, 13, 2);
}

long long card_price_key(const Value& v) {
    return std::llround(e_round(v.as_num(), 2) * 100);
}

// One table keyed by a card's price, followed record by record: the records of the station's
// branch whose card is gone are moved to the price their card went to; a record that would then
// repeat another's key is merged into it (`merge`, which deletes it) instead.
struct PriceKeyedRows {
    db::WorkArea& t;
    int idx(std::string_view name) const {
        const int i = t.field_index(name);
        if (i < 0)
            throw RuntimeError("PAR_MAG", t.table().path() + " has no field " + std::string(name));
        return i;
    }
    Value get(std::string_view n) const { return t.get(idx(n)); }
    void put(std::string_view n, const Value& v) const { t.put(idx(n), v); }
    bool ours(uint32_t r) const {
        t.go_to(r);
        return !t.table().deleted() && get("zaklad").as_str() == suite::zaklad();
    }
    // A side of the row, the card its goods, warehouse and price fields name: the price key it
    // has, and the one the switch gives it.
    std::pair<long long, long long> card_side(const SwitchedCards& after, std::string_view goods,
                                              std::string_view store,
                                              std::string_view price) const {
        const long long p = card_price_key(get(price));
        return {p, after.one(SwitchedCards::goods(get(goods), get(store)), p)};
    }
};

std::string keyed_row_key(const PriceKeyedRows& f, std::initializer_list<const char*> fields,
                          std::initializer_list<std::pair<const char*, long long>> prices) {
    std::string k;
    for (const char* n : fields) k += rtrim(f.get(n).as_str()) + "|";
    for (const auto& [n, p] : prices) k += std::string(n) + "=" + std::to_string(p) + "|";
    return k;
}

// CEN_TOW: a customer's price-list entry of goods (czy_grupa blank) goes with its card; without
// price history onto every card of the goods.
void follow_price_lists(db::WorkArea& w, const SwitchedCards& after) {
    PriceKeyedRows f{w};
    const uint32_t n = w.table().record_count();
    std::map<std::string, uint32_t> have;
    auto key = [&](long long p) {
        return keyed_row_key(f, {"cennik", "czy_grupa", "material", "magazyn"}, {{"cena", p}});
    };
    for (uint32_t r = 1; r <= n; ++r)
        if (f.ours(r)) have[key(card_price_key(f.get("cena")))] = r;
    for (uint32_t r = 1; r <= n; ++r) {
        if (!f.ours(r) || f.get("czy_grupa").as_str() != " ") continue;
        const long long now = card_price_key(f.get("cena"));
        const std::vector<long long> to =
            after.follow(SwitchedCards::goods(f.get("material"), f.get("magazyn")), now, true);
        if (to.size() == 1 && to[0] == now) continue;
        std::vector<Value> rec;
        for (int i = 0; i < w.table().field_count(); ++i) rec.push_back(w.get(i));
        have.erase(key(now));
        bool kept = false;
        for (const long long p : to) {
            if (have.count(key(p))) continue;  // the card has its entry of this list already
            if (!kept) {
                w.go_to(r);
                f.put("cena", card_price_value(p));
                kept = true;
            } else {
                if (!w.append_blank())
                    throw RuntimeError("PAR_MAG", "cannot append a price-list entry");
                for (size_t i = 0; i < rec.size(); ++i) w.put(static_cast<int>(i), rec[i]);
                f.put("cena", card_price_value(p));
            }
            w.table().flush_record();
            have[key(p)] = w.recno();
        }
        if (!kept) {
            w.go_to(r);
            w.delete_record();
            w.table().flush_record();
        }
    }
}

// KNT_OPAK: a packaging balance row (not a journal row) goes with the packaging's record of its
// purchase price, with price history the lot its crates left; a row that meets the balance of
// the same counterparty, document and prices adds its quantity to it.
void follow_packaging_balances(db::WorkArea& w, const SwitchedCards& after) {
    PriceKeyedRows f{w};
    const uint32_t n = w.table().record_count();
    std::map<std::string, uint32_t> have;
    auto key = [&](long long p) {
        return keyed_row_key(f, {"kontrahent", "odnosnik", "opakowanie", "magazyn"},
                             {{"cena", p}, {"cena_sp", card_price_key(f.get("cena_sp"))}});
    };
    auto balance = [&](uint32_t r) {
        return f.ours(r) && rtrim(f.get("transakcja").as_str()).empty();
    };
    for (uint32_t r = 1; r <= n; ++r)
        if (balance(r)) have[key(card_price_key(f.get("cena")))] = r;
    for (uint32_t r = 1; r <= n; ++r) {
        if (!balance(r)) continue;
        const long long now = card_price_key(f.get("cena"));
        const long long to =
            after.lot_or_card(SwitchedCards::goods(f.get("opakowanie"), f.get("magazyn")), now);
        if (to == now) continue;
        have.erase(key(now));
        const auto it = have.find(key(to));
        if (it != have.end()) {
            const double q = f.get("ilosc").as_num();
            w.delete_record();
            w.table().flush_record();
            w.go_to(it->second);
            f.put("ilosc", Value(e_round(f.get("ilosc").as_num() + q, 5), 13, 5));
        } else {
            f.put("cena", card_price_value(to));
            have[key(to)] = r;
        }
        w.table().flush_record();
    }
}

// OPAKOW: a link goes with the card of each of its sides; a link the goods card holds already
// goes, and a link number the goods card uses already is given the next free one.
void follow_packaging_links(db::WorkArea& w, const SwitchedCards& after) {
    PriceKeyedRows f{w};
    const uint32_t n = w.table().record_count();
    std::map<std::string, uint32_t> have;
    std::map<std::string, std::set<int>> numbers;
    auto key = [&](long long pm, long long po) {
        return keyed_row_key(f, {"material", "mag_mat", "typ", "opakowanie", "mag_opak"},
                             {{"cen_mat", pm}, {"cen_opak", po}});
    };
    auto side = [&](long long pm) {
        return keyed_row_key(f, {"material", "mag_mat"}, {{"cen_mat", pm}});
    };
    for (uint32_t r = 1; r <= n; ++r)
        if (f.ours(r)) {
            const long long pm = card_price_key(f.get("cen_mat")),
                            po = card_price_key(f.get("cen_opak"));
            have[key(pm, po)] = r;
            numbers[side(pm)].insert(static_cast<int>(val(f.get("nr_pow").as_str())));
        }
    for (uint32_t r = 1; r <= n; ++r) {
        if (!f.ours(r)) continue;
        const auto [pm, tm] = f.card_side(after, "material", "mag_mat", "cen_mat");
        const auto [po, to] = f.card_side(after, "opakowanie", "mag_opak", "cen_opak");
        if (tm == pm && to == po) continue;
        have.erase(key(pm, po));
        const int nr = static_cast<int>(val(f.get("nr_pow").as_str()));
        numbers[side(pm)].erase(nr);
        if (have.count(key(tm, to))) {
            w.delete_record();
        } else {
            std::set<int>& used = numbers[side(tm)];
            int mine = nr;
            if (used.count(mine)) mine = used.empty() ? 1 : *used.rbegin() + 1;
            used.insert(mine);
            f.put("cen_mat", card_price_value(tm));
            f.put("cen_opak", card_price_value(to));
            if (mine != nr) f.put("nr_pow", Value(padl(std::to_string(mine), 3)));
            have[key(tm, to)] = r;
        }
        w.table().flush_record();
    }
}

// ZAMIEN: a substitute record goes with the card of each of its sides; one that repeats
// another's goes.
void follow_substitutes(db::WorkArea& w, const SwitchedCards& after) {
    PriceKeyedRows f{w};
    const uint32_t n = w.table().record_count();
    std::map<std::string, uint32_t> have;
    auto key = [&](long long pg, long long ps) {
        return keyed_row_key(f, {"material", "magazyn", "zamiennik", "mag_zam"},
                             {{"cena", pg}, {"cen_zam", ps}});
    };
    for (uint32_t r = 1; r <= n; ++r)
        if (f.ours(r))
            have[key(card_price_key(f.get("cena")), card_price_key(f.get("cen_zam")))] = r;
    for (uint32_t r = 1; r <= n; ++r) {
        if (!f.ours(r)) continue;
        const auto [pg, tg] = f.card_side(after, "material", "magazyn", "cena");
        const auto [ps, ts] = f.card_side(after, "zamiennik", "mag_zam", "cen_zam");
        if (tg == pg && ts == ps) continue;
        have.erase(key(pg, ps));
        if (have.count(key(tg, ts))) {
            w.delete_record();
        } else {
            f.put("cena", card_price_value(tg));
            f.put("cen_zam", card_price_value(ts));
            have[key(tg, ts)] = r;
        }
        w.table().flush_record();
    }
}

// The tables keyed by a card's price that follow the cards, besides the reservations.
struct PriceKeyedTable {
    const char* file;
    void (*follow)(db::WorkArea&, const SwitchedCards&);
    std::string path;
    int area = 0, copy = 0;
};

std::vector<PriceKeyedTable> price_keyed_tables(const std::string& folder) {
    std::vector<PriceKeyedTable> out = {{"CEN_TOW.dbf", follow_price_lists, "", 0, 0},
                                        {"KNT_OPAK.dbf", follow_packaging_balances, "", 0, 0},
                                        {"OPAKOW.dbf", follow_packaging_links, "", 0, 0},
                                        {"ZAMIEN.dbf", follow_substitutes, "", 0, 0}};
    for (PriceKeyedTable& t : out) t.path = fs::find_in_folder(folder, t.file);
    return out;
}

// The files of a table as its copy is made of them: the table, its memo and its index bags.
std::vector<std::string> table_files(db::Table& t) {
    std::vector<std::string> files{t.path()};
    if (!t.memo_path().empty()) files.push_back(t.memo_path());
    for (size_t i = 0; i < t.bag_count(); ++i) files.push_back(t.bag(i)->path());
    return files;
}

// Copies the files beside them under "~" + their names, each pair named in the marker's text.
void copy_files(const std::vector<std::string>& files, const std::string& folder,
                std::string& marker_text) {
    for (const std::string& f : files) {
        stdfs::copy_file(f, folder + "/~" + name_of(f), stdfs::copy_options::overwrite_existing);
        marker_text += "~" + name_of(f) + "\t" + name_of(f) + "\n";
    }
}

// The reservation table of the folder of STAN_MAG, empty when there is none.
std::string reservations_file(const std::string& folder) {
    return fs::find_in_folder(folder, "ZAMOW.dbf");
}

// Keeps SET DELETED on for the run: the seeks must pass over the records the run deletes.
struct DeletedHidden {
    bool old = db::set_deleted(true);
    ~DeletedHidden() { db::set_deleted(old); }
};

}  // namespace

void set_switch_hook(SwitchHook h) {
    hook() = std::move(h);
}

bool recover_table_switch(const std::string& dbf_path) {
    std::string marker = marker_path(dbf_path);
    if (::access(marker.c_str(), F_OK) == 0) return complete_switch(marker);
    remove_copies(dbf_path);
    remove_copies(folder_of(dbf_path) + "/ZAMOW.dbf");
    for (const PriceKeyedTable& t : price_keyed_tables(folder_of(dbf_path)))
        if (!t.path.empty()) remove_copies(t.path);
    return true;
}

bool par_mag(std::string_view kierunek) {
    db::WorkAreas& areas = db::areas();
    db::WorkArea* sm = areas.find("stan_mag");
    if (!sm) return false;
    const int area_no = sm->number();
    areas.select_area(area_no);
    sm->set_order(1);
    tk::statline("");
    const std::string branch = suite::branch_key();
    const bool to_hist = kierunek == "s";
    DeletedHidden hidden;
    if (!sm->seek(Value(text::_pl(branch)))) {
        tk::statline(-1);
        return true;
    }

    tk::WindowGuard okno(tk::kom4(Value("zmiana zawartos`ci bazy towaro`w \"STAN_MAG.DBF\" ...")));
    tk::WindowGuard kk(tk::initprogres());
    const char* what = to_hist ? "bez hist. --> z hist." : "z hist. --> bez hist.";
    fs::raport(1000, what);

    // The files of the table and of its copy.
    db::Table& orig = sm->table();
    orig.flush(true);
    const std::vector<std::string> files = table_files(orig);
    const std::string dbf = orig.path();
    const std::string folder = folder_of(dbf);
    const std::string zamow = reservations_file(folder);
    std::vector<PriceKeyedTable> followers = price_keyed_tables(folder);
    // A follower this station has open goes for the run (its handle would stand on the old file
    // after the switch) and opens again after it.
    std::vector<std::string> reopen;
    for (const PriceKeyedTable& t : followers) {
        if (t.path.empty()) continue;
        const std::string alias = lower_ascii(stem_upper(t.file));
        if (areas.find(alias)) {
            db::_close_only(alias);
            reopen.push_back(stem_upper(t.file));
        }
    }
    bool ok = false;
    std::string problem;
    int copy_area = 0, zamow_area = 0, zamow_copy = 0;
    // With price history sp_ceny is false.
    std::string marker_text = mode_line(!to_hist, suite::przeds(), suite::zaklad());
    try {
        // A switch left unfinished is completed at start-up, before the table is opened.
        if (::access(marker_path(dbf).c_str(), F_OK) == 0)
            throw RuntimeError("PAR_MAG", "poprzednia zmiana rejestru nie zostal`a dokon`czona");
        remove_copies(dbf);
        db::OpenOptions ex;
        ex.exclusive = true;
        // The reservations are rewritten with the cards, held alone so that no order line
        // reserves meanwhile, and switched with the table.
        if (!zamow.empty()) {
            remove_copies(zamow);
            zamow_area = areas.open(zamow, "zamow_zmiana", ex, 0, true);
        }
        // The tables keyed by a card's price are held alone as the reservations are, and
        // switched with the register.
        for (PriceKeyedTable& t : followers) {
            if (t.path.empty()) continue;
            remove_copies(t.path);
            t.area = areas.open(t.path, lower_ascii(stem_upper(t.file)) + "_zmiana", ex, 0, true);
        }
        copy_files(files, folder, marker_text);
        if (zamow_area) {
            db::Table& z = areas.area(zamow_area)->table();
            z.flush(true);
            copy_files(table_files(z), folder, marker_text);
        }
        for (PriceKeyedTable& t : followers) {
            if (!t.area) continue;
            db::Table& tt = areas.area(t.area)->table();
            tt.flush(true);
            copy_files(table_files(tt), folder, marker_text);
        }
        at_point("copied", 0);
        copy_area = areas.open(folder + "/~" + name_of(dbf), "stan_mag_nowy", ex, 0, true);
        db::WorkArea& w = *areas.area(copy_area);
        w.set_order(4);
        long lpp = 0;
        long ile_rek = count_scope(w, text::_pl(branch + (to_hist ? "11" : "0 ")));
        ReservedAt reserved_at;
        KeeperAt keeper_at;
        if (to_hist)
            to_history(w, branch, lpp, ile_rek);
        else
            to_no_history(w, branch, lpp, ile_rek, reserved_at, keeper_at);
        const SwitchedCards after = switched_cards(w, branch, to_hist, keeper_at);
        for (PriceKeyedTable& t : followers) {
            if (!t.area) continue;
            t.copy = areas.open(folder + "/~" + name_of(t.path),
                                lower_ascii(stem_upper(t.file)) + "_nowy", ex, 0, true);
            db::WorkArea& c = *areas.area(t.copy);
            c.set_order(0);
            t.follow(c, after);
            c.table().flush(true);
        }
        if (zamow_area) {
            zamow_copy = areas.open(folder + "/~" + name_of(zamow), "zamow_nowy", ex, 0, true);
            db::WorkArea& z = *areas.area(zamow_copy);
            follow_reservations(z, to_hist, reserved_at);
            z.table().flush(true);
        }
        tk::goprogres(1, 1);
        w.table().flush(true);
        at_point("flushed", 0);
        if (!write_marker(marker_path(dbf), marker_text))
            throw RuntimeError("PAR_MAG", "cannot write the switch marker");
        at_point("marker", 0);
        ok = complete_switch(marker_path(dbf));
        if (!ok) problem = "nie udal`o sie` podmienic` plikow tabeli";
    } catch (const std::exception& e) {
        problem = tk::failure_text(e);
    }

    // The old table's handle goes; the copy (now the table) closes; stan_mag opens again on
    // the table as it now is.
    areas.close(area_no);
    if (copy_area) areas.close(copy_area);
    if (zamow_copy) areas.close(zamow_copy);
    if (zamow_area) areas.close(zamow_area);
    for (const PriceKeyedTable& t : followers) {
        if (t.copy) areas.close(t.copy);
        if (t.area) areas.close(t.area);
    }
    if (!ok) recover_table_switch(dbf);
    try {
        db::OpenOptions ex;
        ex.exclusive = true;
        areas.open(dbf, "stan_mag", ex, area_no, true);
        areas.area(area_no)->set_order(1);
    } catch (const RuntimeError&) {
        // Reopened by the caller's shared reopen of the set.
    }
    for (const std::string& name : reopen) db::_open_set(name, "S");
    kk.close();
    okno.close();
    tk::statline(-1);
    if (!ok) {
        tk::kom3(Value::array({Value("Zmiana rejestru przedmioto`w obrotu nie zostal`a wykonana."),
                               Value(problem), Value("Baza STAN_MAG.DBF pozostal`a bez zmian.")}),
                 0, 0, 0);
        return false;
    }
    fs::raport(1001, what);
    return true;
}

}  // namespace app::params
