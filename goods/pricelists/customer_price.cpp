// The price of a goods card for a customer from the customer's price lists.
//
// The customer's lists are walked in ascending number (their priority). Each list gives the
// card's own goods entry (same warehouse, goods code and lot price) and the group entries of the
// list whose group holds the goods code. With sp_csp_cen 2 the operator chooses among several
// prices; with 3 the walk stops at the first list that gave exactly one price, with 1 after the
// first list. At most about 100 prices are gathered: the walk stops before a further list once
// 100 are there. Tables that were closed on entry are closed again, and every work area's
// order and position come back as they were.
//
// The look-up reads the index keys of the customer's assignments, the goods item's groups and
// the card's entries in every list at once (the goods order of the entries ends with the list
// number, the group order too), and reads only the records of entries that stand in one of the
// customer's lists: their deletion marks and fields are read fresh, as a seek reads them. Where
// an area has a filter, an order the look-up reads has a scope, or a tag is not the one this
// look-up knows, it walks the lists by seeks instead, list by list, with the same result.
#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <vector>

#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods::pricelists {
namespace {

constexpr size_t kPriceLimit = 100;
const char* const kTables[] = {"CENNIK", "CEN_TOW", "CENKONTR"};

struct Price {
    std::string nazwa;
    double cena_sp;
    bool czy_brut;
    std::string grupa;      // the group's name (blank for the goods entry)
    std::string grupa_kod;  // when not empty: the group whose name is read when it is shown
};

// The order and position of a work area, put back when the look-up leaves it (the look-up
// sets no filter and leaves every scope as it found it, so these are all it changes).
class AreaBack {
  public:
    explicit AreaBack(db::WorkArea& w)
        : w_(w), order_(w.order_number()), recno_(w.recno()), eof_(w.eof()) {}
    AreaBack(const AreaBack&) = delete;
    AreaBack& operator=(const AreaBack&) = delete;
    ~AreaBack() {
        try {
            restore();
        } catch (...) {
        }
    }
    void restore() {
        if (done_) return;
        done_ = true;
        w_.set_order(order_);
        w_.go_to(eof_ ? 0 : recno_);
    }

  private:
    db::WorkArea& w_;
    int order_;
    uint32_t recno_;
    bool eof_;
    bool done_ = false;
};

void use_order(db::WorkArea& w, int order) {
    if (w.order_number() != order) w.set_order(order);
}

// Holds the controlling order of an area to the keys that begin with a prefix while it lives:
// a walk over the records of one key prefix then ends at the prefix's last key, without
// reading the record after it. An order that has a scope already is left alone (the walk's
// own test still ends the walk where the prefix ends).
class PrefixScope {
  public:
    PrefixScope(db::WorkArea& w, const std::string& prefix) : o_(w.order()) {
        if (!o_ || !o_->scope(0).is_nil() || !o_->scope(1).is_nil()) {
            o_ = nullptr;
            return;
        }
        const Value key(prefix);
        o_->set_scope(0, key);
        o_->set_scope(1, key);
    }
    PrefixScope(const PrefixScope&) = delete;
    PrefixScope& operator=(const PrefixScope&) = delete;
    ~PrefixScope() {
        if (!o_) return;
        o_->set_scope(0, Value());
        o_->set_scope(1, Value());
    }

  private:
    db::Order* o_;
};

// The groups the goods code belongs to (its memberships in MATGRUPY).
std::vector<std::string> groups_of(const std::string& material, const std::string& przeds,
                                   const std::string& zaklad) {
    db::WorkArea& mg = open_area("matgrupy");
    AreaBack back(mg);
    // By goods, then group: the order whose goods code is in collation form wherever it stands.
    use_order(mg, 2);
    // Padded, so that a shorter code never takes the groups of a longer one.
    const std::string code = padr(material, db::field_width(mg, "material"));
    const int i_przeds = db::field_at(mg, "przeds"), i_zaklad = db::field_at(mg, "zaklad"),
              i_material = db::field_at(mg, "material"), i_grupa = db::field_at(mg, "grupa");
    std::vector<std::string> groups;
    const std::string key = przeds + zaklad + text::_pl(code);
    {
        PrefixScope scope(mg, key);
        for (mg.seek(Value(key));
             !mg.eof() && mg.get(i_material).str() == code && mg.get(i_zaklad).str() == zaklad &&
             mg.get(i_przeds).str() == przeds;
             mg.skip(1))
            groups.push_back(mg.get(i_grupa).str());
    }
    back.restore();
    return groups;
}

// The tables of the group entries, open for the walk of one look-up.
struct GroupTables {
    GroupTables(db::WorkArea& cn_, db::WorkArea& ct_, const std::string& przeds_,
                const std::string& zaklad_)
        : cn(cn_), ct(ct_), przeds(przeds_), zaklad(zaklad_) {}
    db::WorkArea& cn;
    db::WorkArea& ct;
    db::WorkArea& gr = open_area("grupy");
    const std::string& przeds;
    const std::string& zaklad;
    int i_czy_grupa = db::field_at(ct, "czy_grupa"), i_cennik = db::field_at(ct, "cennik"),
        i_zaklad = db::field_at(ct, "zaklad"), i_grupa = db::field_at(ct, "grupa"),
        i_material = db::field_at(ct, "material"), i_cena_sp = db::field_at(ct, "cena_sp"),
        i_czy_brut = db::field_at(ct, "czy_brut");
};

// The group entries of list `cennik` for the goods item's groups, in the order of the group
// names they carry (the list's order of its group entries). Found from the item's few groups
// rather than by a walk of the list's group entries. The caller keeps the state of CENNIK,
// GRUPY and CEN_TOW (a look-up walks many lists under one saved state); CEN_TOW is left in its
// group order.
void group_prices_unsaved(GroupTables& t, const std::string& cennik,
                          const std::vector<std::string>& groups, std::vector<Price>& prices) {
    if (groups.empty()) return;
    db::WorkArea& cn = t.cn;
    db::WorkArea& ct = t.ct;
    db::WorkArea& gr = t.gr;
    use_order(ct, 3);
    const std::string& przeds = t.przeds;
    const std::string& zaklad = t.zaklad;
    struct Found {
        std::string key;  // the group name in collation form
        uint32_t recno;
        Price price;
    };
    std::vector<Found> found;
    // The list's name is read once, and only when the list has an entry for the item.
    int list_state = 0;  // 0 not read yet, 1 the list exists, -1 it does not
    std::string list_name;
    for (const std::string& grupa : groups) {
        const std::string key = text::_pl(zaklad + "G" + grupa + cennik);
        PrefixScope scope(ct, key);
        for (ct.seek(Value(key));
             !ct.eof() && ct.get(t.i_czy_grupa).str() == "G" && ct.get(t.i_grupa).str() == grupa &&
             ct.get(t.i_cennik).str() == cennik && ct.get(t.i_zaklad).str() == zaklad;
             ct.skip(1)) {
            if (list_state == 0) {
                use_order(cn, 1);
                list_state = cn.seek(Value(zaklad + cennik)) ? 1 : -1;
                if (list_state > 0) list_name = db::field_text(cn, "nazwa");
            }
            if (list_state < 0) break;
            use_order(gr, 2);
            std::string nazwa_gr = gr.seek(Value(przeds + zaklad + grupa))
                                       ? db::field_text(gr, "nazwa")
                                       : replicate("?", db::field_width(gr, "nazwa"));
            found.push_back({text::_pl(ct.get(t.i_material).str()),
                             ct.recno(),
                             {list_name, ct.get(t.i_cena_sp).num(), ct.get(t.i_czy_brut).log(),
                              std::move(nazwa_gr), {}}});
        }
        if (list_state < 0) break;
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    for (Found& f : found) prices.push_back(std::move(f.price));
}

// The group names of the prices that carry a group's code instead, from GRUPY.
void name_groups(std::vector<Price>& prices, const std::string& przeds, const std::string& zaklad) {
    std::optional<AreaBack> back;
    for (Price& p : prices) {
        if (p.grupa_kod.empty()) continue;
        db::WorkArea& gr = open_area("grupy");
        if (!back) back.emplace(gr);
        use_order(gr, 2);
        p.grupa = gr.seek(Value(przeds + zaklad + p.grupa_kod))
                      ? db::field_text(gr, "nazwa")
                      : replicate("?", db::field_width(gr, "nazwa"));
        p.grupa_kod.clear();
    }
}

void limit_message(const std::string& material, double cena, double magazyn) {
    std::string line1 = "Towar: " + alltrim(material);
    if (memvar::log("sp_ceny")) line1 += " o cenie: " + alltrim(str(cena, 13, 2));
    line1 += " w mag.: " + alltrim(str(magazyn, 3, 0));
    tk::kom3(Value::array({Value(line1), Value("Liczba cen dla towaru wynikaja`ca z cenniko`w"),
                           Value("kontrahenta przekroczyl`a 100."),
                           Value("Pozostal`e cenniki nie be`da` przeszukiwane !")}),
             0, 0, 5);
}

// The customer's prices list by list, each list by seeks: the goods entry of the card, then the
// group entries of the goods item's groups.
void prices_by_seeks(db::WorkArea& cn, db::WorkArea& ct, db::WorkArea& ck, const std::string& kontr,
                     double magazyn, const std::string& material, double cena, double sp_csp_cen,
                     std::vector<Price>& prices) {
    use_order(cn, 1);
    use_order(ct, 1);
    use_order(ck, 1);
    const std::string zaklad = suite::zaklad();
    const std::string card_key =
        str(magazyn, 3, 0) + padded_material(ct, material) + str(cena, 13, 2);
    const std::string ck_key = zaklad + kontr;
    PrefixScope ck_scope(ck, ck_key);
    if (!ck.seek(Value(ck_key))) return;
    const std::string przeds = suite::przeds();
    const std::vector<std::string> groups = groups_of(material, przeds, zaklad);
    // The group tables' state is kept once for the walk of every list.
    std::optional<GroupTables> gt;
    std::optional<AreaBack> gr_back;
    if (!groups.empty()) {
        gt.emplace(cn, ct, przeds, zaklad);
        gr_back.emplace(gt->gr);
    }
    const int i_kontr = db::field_at(ck, "kontrahent"), i_zaklad = db::field_at(ck, "zaklad"),
              i_cennik = db::field_at(ck, "cennik");
    while (!ck.eof() && ck.get(i_kontr).str() == kontr && ck.get(i_zaklad).str() == zaklad) {
        if (prices.size() >= kPriceLimit) {
            limit_message(material, cena, magazyn);
            break;
        }
        const std::string cennik = ck.get(i_cennik).str();
        use_order(cn, 1);
        use_order(ct, 1);
        if (ct.seek(Value(text::_pl(zaklad + cennik + " " + card_key))) &&
            cn.seek(Value(zaklad + db::field_text(ct, "cennik"))))
            prices.push_back({db::field_text(cn, "nazwa"), db::field_num(ct, "cena_sp"),
                              db::field_value(ct, "czy_brut").as_log(), space(20), {}});
        if (gt) group_prices_unsaved(*gt, cennik, groups, prices);
        if (sp_csp_cen == 1 || (sp_csp_cen == 3 && prices.size() == 1)) break;
        ck.skip(1);
    }
    if (gr_back) gr_back->restore();
}

// The orders the key walks read, when each is the one this look-up knows (its key expression,
// key length and kind: a plain character key, ascending, without condition, not unique, no
// scope), with the widths of the key parts.
struct KeyTags {
    db::CdxOrder* assignments = nullptr;  // CENKONTR: branch + customer + list
    db::CdxOrder* memberships = nullptr;  // MATGRUPY: enterprise + branch + goods code + group
    db::CdxOrder* by_goods = nullptr;     // CEN_TOW: branch + kind + goods + warehouse + lot price + list
    db::CdxOrder* by_group = nullptr;     // CEN_TOW: branch + kind + group + list
    size_t zaklad = 0, kontr = 0, cennik = 0, przeds = 0, mg_material = 0, grupa = 0,
           material = 0;
};

// An expression text in one spelling: upper case, without blanks.
std::string normalised(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Whether a tag's key expression is `want` (normalised), remembering the last text seen.
bool expression_is(const db::CdxOrder& o, std::string_view want, std::string& seen, bool& same) {
    const std::string& text = const_cast<db::CdxOrder&>(o).tag().key_expr();
    if (text != seen) {
        seen = text;
        same = normalised(text) == want;
    }
    return same;
}

db::CdxOrder* known_tag(db::WorkArea& w, int n, std::string_view want, size_t key_len, int slot) {
    struct Seen {
        std::string text;
        bool same = false;
    };
    static Seen seen[4];
    auto* o = dynamic_cast<db::CdxOrder*>(w.table().order_at(static_cast<size_t>(n)));
    if (!o || o->descending() || o->unique() || o->tag().has_for() ||
        o->tag().key_type() != db::CdxKeyType::Character || o->tag().key_len() != key_len ||
        !o->scope(0).is_nil() || !o->scope(1).is_nil())
        return nullptr;
    Seen& s = seen[slot];
    return expression_is(*o, want, s.text, s.same) ? o : nullptr;
}

std::optional<KeyTags> key_tags(db::WorkArea& ct, db::WorkArea& ck, db::WorkArea& mg) {
    for (db::WorkArea* w : {&ct, &ck, &mg})
        if (!w->filter_text().empty()) return std::nullopt;
    KeyTags k;
    const auto width = [](db::WorkArea& w, const char* name) {
        return static_cast<size_t>(db::field_width(w, name));
    };
    k.zaklad = width(ck, "zaklad");
    k.kontr = width(ck, "kontrahent");
    k.cennik = width(ck, "cennik");
    k.przeds = width(mg, "przeds");
    k.mg_material = width(mg, "material");
    k.grupa = width(mg, "grupa");
    k.material = width(ct, "material");
    if (width(ct, "zaklad") != k.zaklad || width(mg, "zaklad") != k.zaklad ||
        width(ct, "cennik") != k.cennik || width(ct, "grupa") != k.grupa ||
        width(ct, "czy_grupa") != 1)
        return std::nullopt;
    constexpr size_t kNumbers = 3 + 13;  // STR(magazyn, 3) + STR(cena, 13, 2)
    k.assignments = known_tag(ck, 1, "ZAKLAD+KONTRAHENT+CENNIK", k.zaklad + k.kontr + k.cennik, 0);
    k.memberships = known_tag(mg, 2, "PRZEDS+ZAKLAD+_PL(MATERIAL)+GRUPA",
                              k.przeds + k.zaklad + k.mg_material + k.grupa, 1);
    k.by_goods = known_tag(ct, 2,
                           "_PL(ZAKLAD+CZY_GRUPA+MATERIAL+STR(MAGAZYN,3)+STR(CENA,13,2)+CENNIK)",
                           k.zaklad + 1 + k.material + kNumbers + k.cennik, 2);
    k.by_group = known_tag(ct, 3, "_PL(ZAKLAD+CZY_GRUPA+GRUPA+CENNIK)",
                           k.zaklad + 1 + k.grupa + k.cennik, 3);
    // The walk by seeks reads the list order: a scope there would narrow it.
    db::Order* by_list = ct.table().order_at(1);
    if (!k.assignments || !k.memberships || !k.by_goods || !k.by_group || !by_list ||
        !by_list->scope(0).is_nil() || !by_list->scope(1).is_nil())
        return std::nullopt;
    return k;
}

// The record a table stands on, put back when a walk that moved the table alone (its work area
// did not move) ends.
class TableBack {
  public:
    explicit TableBack(db::Table& t) : t_(t), recno_(t.recno()), phantom_(t.phantom()) {}
    TableBack(const TableBack&) = delete;
    TableBack& operator=(const TableBack&) = delete;
    ~TableBack() {
        try {
            t_.go_to(phantom_ ? 0 : recno_);
        } catch (...) {
        }
    }

  private:
    db::Table& t_;
    uint32_t recno_;
    bool phantom_;
};

// The customer's prices from the keys (see the file's comment). The same prices, in the same
// order, as prices_by_seeks gives.
class KeyWalk {
  public:
    KeyWalk(const KeyTags& k, db::WorkArea& cn, db::WorkArea& ct, db::WorkArea& ck,
            db::WorkArea& mg)
        : k_(k), cn_(cn), ct_(ct), ck_(ck), mg_(mg), hide_(db::set_deleted()) {}

    void run(const std::string& kontr, double magazyn, const std::string& material, double cena,
             double sp_csp_cen, std::vector<Price>& prices) {
        zaklad_ = suite::zaklad();
        // A customer code or branch of another width matches no assignment.
        if (zaklad_.size() != k_.zaklad || kontr.size() != k_.kontr) return;
        const std::string ck_prefix = zaklad_ + kontr;
        k_.assignments->keys_in_range(ck_prefix, ck_prefix, [&](std::string_view key, uint32_t r) {
            std::string list(key.substr(k_.zaklad + k_.kontr, k_.cennik));
            std::string list_pl = text::_pl(list);
            lists_.push_back({r, std::move(list), std::move(list_pl)});
            return true;
        });
        if (lists_.empty()) return;
        przeds_ = suite::przeds();
        if (przeds_.size() == k_.przeds) {
            const std::string mg_prefix =
                przeds_ + zaklad_ + text::_pl(padr(material, static_cast<int>(k_.mg_material)));
            code_ = padr(material, static_cast<int>(k_.mg_material));
            k_.memberships->keys_in_range(mg_prefix, mg_prefix,
                                          [&](std::string_view key, uint32_t r) {
                                              members_.push_back(
                                                  {r, std::string(key.substr(key.size() - k_.grupa)),
                                                   {}, 0});
                                              return true;
                                          });
        }
        const std::string card_prefix =
            text::_pl(zaklad_ + " " + padr(material, static_cast<int>(k_.material)) +
                      str(magazyn, 3, 0) + str(cena, 13, 2));
        k_.by_goods->keys_in_range(card_prefix, card_prefix, [&](std::string_view key, uint32_t r) {
            keep_entry(card_, key, r);
            return true;
        });
        for (const Member& m : members_) entries_of(m.key_grupa);
        for (List& l : lists_) {
            l.candidates = has_entries(card_, l.list_pl);
            for (size_t i = 0; !l.candidates && i < members_.size(); ++i)
                l.candidates = has_entries(entries_of(members_[i].key_grupa), l.list_pl);
        }
        for (List& l : lists_) {
            // A list without entries for the card adds no price, shown or not: its assignment
            // is not read unless the walk would stop at it.
            if (!(l.candidates || sp_csp_cen == 1 || prices.size() >= kPriceLimit)) continue;
            if (!shown_at(ck_.table(), l.recno)) continue;
            if (prices.size() >= kPriceLimit) {
                limit_message(material, cena, magazyn);
                break;
            }
            if (l.candidates) {
                card_price(l, prices);
                if (!members_.empty()) group_prices(l, prices);
            }
            if (sp_csp_cen == 1 || (sp_csp_cen == 3 && prices.size() == 1)) break;
        }
    }

  private:
    struct List {
        uint32_t recno;     // of the assignment
        std::string list;   // the list number as stored
        std::string list_pl;  // in collation form, as the entries' keys end
        bool candidates = false;  // some entry of the card or its groups is in the list
    };
    struct Member {
        uint32_t recno;
        std::string key_grupa;  // the group as the key has it
        std::string grupa;      // as the record has it, once read
        int state;  // 0 not read, 1 counts, -1 not shown, -2 another code: the walk ends here
    };
    struct Entry {
        std::string list_pl;
        uint32_t recno;
    };
    struct Group {
        std::string grupa;
        std::vector<Entry> entries;
    };
    struct ListRecord {
        std::string cennik;
        bool found;
        std::string nazwa;
    };

    // Entries of the customer's lists only.
    void keep_entry(std::vector<Entry>& into, std::string_view key, uint32_t r) {
        const std::string_view list_pl = key.substr(key.size() - k_.cennik);
        for (const List& l : lists_)
            if (l.list_pl == list_pl) {
                into.push_back({l.list_pl, r});
                return;
            }
    }
    static bool has_entries(const std::vector<Entry>& entries, const std::string& list_pl) {
        for (const Entry& e : entries)
            if (e.list_pl == list_pl) return true;
        return false;
    }
    const std::vector<Entry>& entries_of(const std::string& grupa) {
        for (const Group& g : groups_)
            if (g.grupa == grupa) return g.entries;
        Group& g = groups_.emplace_back();
        g.grupa = grupa;
        const std::string prefix = text::_pl(zaklad_ + "G" + grupa);
        k_.by_group->keys_in_range(prefix, prefix, [&](std::string_view key, uint32_t r) {
            keep_entry(g.entries, key, r);
            return true;
        });
        return g.entries;
    }

    // Whether a record exists and may be shown (deleted records hidden), its mark read fresh
    // without moving the table; the record the table stands on is read again.
    bool shown_at(db::Table& t, uint32_t r) {
        if (r == 0 || (r > t.known_record_count() && r > t.record_count())) return false;
        if (!hide_) return true;
        if (r == t.recno() && !t.phantom()) {
            t.reload();
            return !t.deleted();
        }
        return !t.record_deleted(r);
    }
    // Stands the table alone on r (put back when the look-up ends); whether the record exists
    // and may be shown.
    bool stand(db::Table& t, std::optional<TableBack>& back, uint32_t r) {
        if (!back) back.emplace(t);
        t.go_to(r);
        return !t.phantom() && !(hide_ && t.deleted());
    }

    // The list's record in CENNIK (its first one shown), looked up once per look-up.
    const ListRecord& list_record(const std::string& cennik) {
        for (const ListRecord& l : list_records_)
            if (l.cennik == cennik) return l;
        if (!cn_back_) cn_back_.emplace(cn_);
        use_order(cn_, 1);
        const bool found = cn_.seek(Value(zaklad_ + cennik));
        return list_records_.emplace_back(
            ListRecord{cennik, found, found ? db::field_text(cn_, "nazwa") : std::string()});
    }

    // The card's own entry in the list: its first entry shown, when the list has its record.
    void card_price(const List& l, std::vector<Price>& prices) {
        db::Table& t = ct_.table();
        for (const Entry& e : card_) {
            if (e.list_pl != l.list_pl || !stand(t, ct_back_, e.recno)) continue;
            const ListRecord& lr = list_record(std::string(t.raw(i_ct_cennik())));
            if (lr.found)
                prices.push_back(
                    {lr.nazwa, t.get(i_cena_sp_).num(), t.get(i_czy_brut_).as_log(), space(20), {}});
            return;
        }
    }

    // Membership i read when it is not yet, and every one before it: a shown membership of
    // another code (the same in collation form) ends the walk over the memberships.
    bool member_counts(size_t i) {
        for (size_t j = 0; j <= i; ++j) {
            Member& m = members_[j];
            if (m.state == 0) {
                db::Table& t = mg_.table();
                if (!stand(t, mg_back_, m.recno)) {
                    m.state = -1;
                } else if (t.raw(i_mg_material_) == code_ && t.raw(i_mg_zaklad_) == zaklad_ &&
                           t.raw(i_mg_przeds_) == przeds_) {
                    m.state = 1;
                    m.grupa.assign(t.raw(i_mg_grupa_));
                    open_area("grupy");  // its names are read for the prices
                } else {
                    m.state = -2;
                }
            }
            if (m.state == -2) return false;
        }
        return members_[i].state == 1;
    }

    // The group entries of the list for the goods item's groups, in the order of the names
    // they carry.
    void group_prices(const List& l, std::vector<Price>& prices) {
        db::Table& t = ct_.table();
        found_.clear();
        for (size_t i = 0; i < members_.size(); ++i) {
            if (!has_entries(entries_of(members_[i].key_grupa), l.list_pl)) continue;
            if (!member_counts(i)) {
                if (ended(i)) break;
                continue;
            }
            const std::string grupa = members_[i].grupa;
            for (const Entry& e : entries_of(grupa)) {
                if (e.list_pl != l.list_pl || !stand(t, ct_back_, e.recno)) continue;
                if (!(t.raw(i_czy_grupa_) == "G" && t.raw(i_grupa_) == grupa &&
                      t.raw(i_ct_cennik()) == l.list && t.raw(i_ct_zaklad_) == zaklad_))
                    break;
                const ListRecord& lr = list_record(l.list);
                if (!lr.found) return;  // a list without its record gives no group price
                found_.push_back({text::_pl(t.raw(i_material_)), e.recno,
                                  {lr.nazwa, t.get(i_cena_sp_).num(), t.get(i_czy_brut_).as_log(),
                                   {}, grupa}});
            }
        }
        std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
            return a.key != b.key ? a.key < b.key : a.recno < b.recno;
        });
        for (Found& f : found_) prices.push_back(std::move(f.price));
    }
    bool ended(size_t i) const {
        for (size_t j = 0; j <= i; ++j)
            if (members_[j].state == -2) return true;
        return false;
    }
    int i_ct_cennik() const { return i_ct_cennik_; }

    const KeyTags& k_;
    db::WorkArea &cn_, &ct_, &ck_, &mg_;
    const bool hide_;
    std::string zaklad_, przeds_, code_;
    std::vector<List> lists_;
    std::vector<Member> members_;
    std::vector<Entry> card_;
    std::deque<Group> groups_;  // entries_of hands out references that later groups keep
    std::vector<ListRecord> list_records_;
    struct Found {
        std::string key;  // the group name in collation form
        uint32_t recno;
        Price price;
    };
    std::vector<Found> found_;
    std::optional<AreaBack> cn_back_;
    std::optional<TableBack> ct_back_, mg_back_;
    const int i_ct_zaklad_ = db::field_at(ct_, "zaklad"), i_ct_cennik_ = db::field_at(ct_, "cennik"),
              i_czy_grupa_ = db::field_at(ct_, "czy_grupa"), i_grupa_ = db::field_at(ct_, "grupa"),
              i_material_ = db::field_at(ct_, "material"),
              i_cena_sp_ = db::field_at(ct_, "cena_sp"), i_czy_brut_ = db::field_at(ct_, "czy_brut"),
              i_mg_przeds_ = db::field_at(mg_, "przeds"), i_mg_zaklad_ = db::field_at(mg_, "zaklad"),
              i_mg_material_ = db::field_at(mg_, "material"),
              i_mg_grupa_ = db::field_at(mg_, "grupa");
};

void no_price_message() {
    tk::kom3(Value::array({Value("Cena towaru z cennika nie zostal`a okres`lona!"),
                           Value("Zostanie przyje`ta wartos`c` ZERO.")}),
             0, 0, 3);
}

}  // namespace

bool cena_z_gr(const std::string& cennik, const std::string& material, Value& ceny) {
    std::vector<Price> prices;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::vector<std::string> groups = groups_of(material, przeds, zaklad);
    if (!groups.empty()) {
        GroupTables t(open_area("cennik"), open_area("cen_tow"), przeds, zaklad);
        AreaBack cn_back(t.cn), gr_back(t.gr), ct_back(t.ct);
        group_prices_unsaved(t, cennik, groups, prices);
        ct_back.restore();
        gr_back.restore();
        cn_back.restore();
    }
    if (!ceny.is_array()) ceny = Value::array();
    for (const Price& p : prices)
        ceny.arr().push_back(Value::array(
            {Value(p.nazwa), Value(p.cena_sp, 13, 2), Value(p.czy_brut), Value(p.grupa)}));
    return true;
}

double c_sp_z_cen(const std::string& kontr, double magazyn, const std::string& material,
                  double cena, bool& czy_br) {
    SelectedAreaBack back;
    czy_br = false;
    bool was_open[3];
    for (int i = 0; i < 3; ++i) was_open[i] = db::_test_open(kTables[i]);
    // Only a leading part of the sequence may be open.
    const bool leading = (was_open[1] <= was_open[0]) && (was_open[2] <= was_open[1]);
    int opened_from = 3;
    bool ok = leading;
    for (int i = 0; ok && i < 3; ++i) {
        if (was_open[i]) continue;
        if (opened_from == 3) opened_from = i;
        ok = db::_open_set(kTables[i], "S");
    }
    auto close_opened = [&] {
        for (int i = 2; i >= opened_from; --i)
            if (db::_test_open(kTables[i])) db::_close_set(kTables[i]);
    };
    if (!ok) {
        close_opened();
        no_price_message();
        return 0;
    }
    std::vector<Price> prices;
    double result = 0;
    {
        db::WorkArea& cn = open_area("cennik");
        db::WorkArea& ct = open_area("cen_tow");
        db::WorkArea& ck = open_area("cenkontr");
        const double sp_csp_cen = memvar::num("sp_csp_cen");
        db::WorkArea* mg = db::areas().find("matgrupy");
        // A seek the caller left unread in one of these tables is checked first (the check of
        // the record it found may move the area, and mend the index the walks read): the walks
        // save the record a table stands on and compare record numbers with it.
        for (db::WorkArea* w : {&cn, &ct, &ck, mg})
            if (w) w->table().settle_landing();
        std::optional<KeyTags> tags;
        if (mg) tags = key_tags(ct, ck, *mg);
        if (tags) {
            KeyWalk(*tags, cn, ct, ck, *mg).run(kontr, magazyn, material, cena, sp_csp_cen, prices);
        } else {
            AreaBack cn_back(cn), ct_back(ct), ck_back(ck);
            prices_by_seeks(cn, ct, ck, kontr, magazyn, material, cena, sp_csp_cen, prices);
        }
        size_t choice = 1;
        if (prices.size() > 1 && sp_csp_cen == 2) {
            name_groups(prices, suite::przeds(), suite::zaklad());
            std::vector<std::string> lines;
            for (const Price& p : prices)
                lines.push_back(" " + p.nazwa + " " + p.grupa + " " + str(p.cena_sp, 13, 2) + " " +
                                (p.czy_brut ? "BRUTTO" : "NETTO ") + " ");
            choice = static_cast<size_t>(choose(
                lines,
                " Nazwa cennika                  Grupa                Cena    NETTO/BRUTTO "));
            if (choice == 0) no_price_message();
        }
        if (choice > 0 && choice <= prices.size()) {
            result = prices[choice - 1].cena_sp;
            czy_br = prices[choice - 1].czy_brut;
        }
    }
    close_opened();
    return result;
}

}  // namespace goods::pricelists
