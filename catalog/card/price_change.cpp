// A purchase price edited on a goods card of the register without price history. There a card
// is found by code, warehouse and price, and so are the rows of the other tables that name it:
// price-list entries, substitutes (both sides), packaging links (both sides), order
// reservations, packaging balances and account assignments. The new price reaches the card,
// the other cards of the code when the operator asked for it, and every row naming one of them
// at the old price, whole: the tables are locked before the first change and the change is
// recorded (pending_change.h) from before the card is written until the last row is on disk, so
// a station killed in between has its change completed by the next run.
//
// The card edited is written first; the next run carries the change only when it finds that
// card at the new price (otherwise nothing was changed, and the record is dropped).
#include <sstream>

#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/card/pending_change.h"
#include "catalog/card/table_rewrite.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/stock.h"

using namespace platform;

namespace goods::card_detail {
namespace {

// The tables of kChangeTables a price edit rewrites besides the cards.
bool table_used(bool fk, size_t i) {
    const std::string_view t = kChangeTables[i];
    if (t == "MATKONTA") return fk;
    return t == "CEN_TOW" || t == "KNT_OPAK" || t == "OPAKOW" || t == "ZAMIEN" || t == "ZAMOW";
}

ChangeValues to_values(const PriceChange& c) {
    std::string cards;
    for (const PriceChange::Card& k : c.cards)
        cards += std::to_string(k.recno) + ":" + std::to_string(k.magazyn) + " ";
    return {{"code", c.code},
            {"old", str(c.old_price, 13, 2)},
            {"new", str(c.new_price, 13, 2)},
            {"fk", c.fk ? "T" : "F"},
            {"cards", cards}};
}

PriceChange from_values(ChangeValues& v) {
    PriceChange c;
    c.code = code13(v["code"]);
    c.old_price = val(v["old"]);
    c.new_price = val(v["new"]);
    c.fk = v["fk"] == "T";
    std::istringstream in(v["cards"]);
    std::string item;
    while (in >> item) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        c.cards.push_back({static_cast<uint32_t>(val(item.substr(0, colon))),
                           static_cast<int>(val(item.substr(colon + 1)))});
    }
    return c;
}

// Whether the record at the current position is a live card of the change's code in the
// warehouse.
bool card_of(db::WorkArea& w, const PriceChange& c, int mag) {
    return !w.table().deleted() && of_branch(w) && ftext(w, "filt") == stock::kCardFilt &&
           ftext(w, "material") == c.code && static_cast<int>(fnum(w, "magazyn")) == mag;
}

// Whether a warehouse holds a card of the code at the new price other than the record rec.
bool other_card_at_new_price(db::WorkArea& w, const PriceChange& c, int mag, uint32_t rec) {
    DeletedHidden hidden;
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    w.set_order(stock::kOrderGoodsPriceWh);
    for (bool found = w.seek(Value(stock::card_key(c.code, c.new_price, mag)));
         found && !w.eof() && card_of(w, c, mag) && fnum(w, "cena") == c.new_price; w.skip(1))
        if (w.recno() != rec) return true;
    return false;
}

// The rows of one warehouse's card, from the old price to the new.
void move_rows(const PriceChange& c, int mag) {
    const std::string zaklad = suite::zaklad();
    const Value to(c.new_price);
    auto names = [&](db::WorkArea& a, const char* code, const char* wh, const char* price) {
        return ftext(a, code) == c.code && static_cast<int>(fnum(a, wh)) == mag &&
               fnum(a, price) == c.old_price;
    };
    // Price-list entries of goods.
    rewrite_range(
        area("cen_tow"), 2, text::_pl(zaklad + " " + c.code),
        [&](db::WorkArea& a) {
            return ftext(a, "zaklad") == zaklad && ftext(a, "czy_grupa") == " " &&
                   ftext(a, "material") == c.code;
        },
        [&](db::WorkArea& a) { return names(a, "material", "magazyn", "cena"); },
        [&](db::WorkArea& a) { db::put_field(a, "cena", to); });
    // Substitute relations, goods side and substitute side.
    struct Side {
        int order;
        const char* code;
        const char* wh;
        const char* price;
    };
    for (const Side& s : {Side{1, "material", "magazyn", "cena"},
                          Side{2, "zamiennik", "mag_zam", "cen_zam"}})
        rewrite_range(
            area("zamien"), s.order, text::_pl(zaklad + c.code),
            [&](db::WorkArea& a) {
                return ftext(a, "zaklad") == zaklad && ftext(a, s.code) == c.code;
            },
            [&](db::WorkArea& a) { return names(a, s.code, s.wh, s.price); },
            [&](db::WorkArea& a) { db::put_field(a, s.price, to); });
    // Goods-packaging links, goods side and packaging side.
    for (const Side& s : {Side{0, "material", "mag_mat", "cen_mat"},
                          Side{0, "opakowanie", "mag_opak", "cen_opak"}})
        rewrite_all(
            area("opakow"),
            [&](db::WorkArea& a) {
                return ftext(a, "zaklad") == zaklad && names(a, s.code, s.wh, s.price);
            },
            [&](db::WorkArea& a) { db::put_field(a, s.price, to); });
    // Order reservations of the branch.
    rewrite_all(
        area("zamow"),
        [&](db::WorkArea& a) {
            return ftext(a, "zaklad") == zaklad && names(a, "material", "magazyn", "cena");
        },
        [&](db::WorkArea& a) { db::put_field(a, "cena", to); });
    // Packaging balances of the branch.
    rewrite_all(
        area("knt_opak"),
        [&](db::WorkArea& a) {
            return alltrim(ftext(a, "transakcja")).empty() && ftext(a, "zaklad") == zaklad &&
                   names(a, "opakowanie", "magazyn", "cena");
        },
        [&](db::WorkArea& a) { db::put_field(a, "cena", to); });
    // Account assignments: code, warehouse and price make the key.
    if (c.fk) {
        const std::string head = c.code + str(mag, 3, 0);
        const std::string old_key = head + str(c.old_price, 13, 2);
        rewrite_all(
            area("matkonta"),
            [&](db::WorkArea& a) {
                return of_branch(a) && ftext(a, "klucz").substr(0, old_key.size()) == old_key;
            },
            [&](db::WorkArea& a) {
                const std::string k = ftext(a, "klucz");
                db::put_field(a, "klucz", Value(head + str(c.new_price, 13, 2) +
                                                k.substr(std::min(k.size(), old_key.size()))));
            });
    }
}

// Carries the change on from wherever it stands: the edited card first (written by the save),
// then every other card still at the old price and the rows of each card at the new price.
// False when the edited card is not at the new price: then nothing was changed.
bool carry(const PriceChange& c) {
    if (c.cards.empty()) return false;
    db::WorkArea& w = stock::stan_mag();
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    auto at = [&](const PriceChange::Card& k) {
        if (k.recno == 0 || k.recno > w.table().record_count()) return false;
        w.go_to(k.recno);
        return card_of(w, c, k.magazyn);
    };
    if (!at(c.cards.front()) || fnum(w, "cena") != c.new_price) return false;
    for (const PriceChange::Card& k : c.cards) {
        if (!at(k)) continue;
        if (fnum(w, "cena") == c.old_price) {
            // A warehouse that holds a card of the code at the new price keeps this one at the
            // old price, with its rows: one code, price and warehouse is one card.
            if (other_card_at_new_price(w, c, k.magazyn, k.recno)) continue;
            w.go_to(k.recno);
            db::put_field(w, "cena", Value(c.new_price));
            db::put_field(w, "imp_status", Value(db::get_import(false)));
            db::put_field(w, "stat_kwar", Value(""));
            w.table().flush_record();
            step(w.alias());
        }
        if (fnum(w, "cena") == c.new_price) move_rows(c, k.magazyn);
    }
    return true;
}

// Opens the tables of the change that are not open; the names opened here, for closing.
bool open_tables(bool fk, std::vector<std::string>& opened) {
    for (size_t i = 0; i < kChangeTables.size(); ++i) {
        if (!table_used(fk, i) || db::_test_open(kChangeTables[i])) continue;
        if (!db::_open_set(kChangeTables[i], "S")) return false;
        opened.push_back(kChangeTables[i]);
    }
    return true;
}

void close_tables(std::vector<std::string>& opened) {
    for (const std::string& t : opened) db::_close_only(t);
    opened.clear();
}

}  // namespace

PriceEditGuard::PriceEditGuard() : flags_(no_tables_locked()) {}

PriceEditGuard::~PriceEditGuard() {
    release();
}

void PriceEditGuard::release() {
    closeskrbas(flags_);
    close_tables(opened_);
}

bool PriceEditGuard::begin(PriceChange c, uint32_t edited, const std::string& grupa,
                           bool all_cards) {
    db::WorkArea& w = stock::stan_mag();
    const int selected = db::areas().current_area();
    db::KeepArea keep(&w, db::KeepArea::kOrderRecord);
    c.fk = fk_on();
    w.go_to(edited);
    c.cards = {{edited, static_cast<int>(fnum(w, "magazyn"))}};
    if (all_cards) {
        DeletedHidden hidden;
        w.set_order(1);
        const std::string key =
            text::_pl(suite::branch_key() + grupa + std::string(stock::kCardFilt) + c.code) +
            str(c.old_price, 13, 2);
        for (bool found = w.seek(Value(key));
             found && !w.eof() && of_branch(w) && ftext(w, "grupa") == grupa &&
             ftext(w, "material") == c.code && fnum(w, "cena") == c.old_price;
             w.skip(1))
            if (w.recno() != edited)
                c.cards.push_back({w.recno(), static_cast<int>(fnum(w, "magazyn"))});
    }
    keep.restore();
    db::areas().select_area(selected);
    auto refuse = [&](const char* why) {
        release();
        if (why) tk::kom3(Value(why), 0, 0, 3);
        db::areas().select_area(selected);
        return false;
    };
    if (!open_tables(c.fk, opened_))
        return refuse("Zmiana ceny zakupu niemox`liwa z powodu nieotwarcia odpowiednich baz !");
    if (!lock_change_tables([&](size_t i) { return table_used(c.fk, i); }, flags_))
        return refuse(nullptr);
    db::areas().select_area(selected);
    if (!pending_.begin("reprice", edited, to_values(c)))
        return refuse("Zmiana ceny zakupu niemox`liwa: towar zmienia inne stanowisko !");
    change_ = std::move(c);
    return true;
}

void PriceEditGuard::complete() {
    const int selected = db::areas().current_area();
    carry(change_);
    pending_.complete();
    release();
    db::areas().select_area(selected);
}

bool complete_price_change(ChangeValues& values) {
    const PriceChange c = from_values(values);
    std::vector<std::string> opened;
    struct CloseBack {
        std::vector<std::string>& opened;
        ~CloseBack() { close_tables(opened); }
    } close_back{opened};
    if (!open_tables(c.fk, opened)) return false;
    Value flags = no_tables_locked();
    const bool locked = lock_change_tables(
        [&](size_t i) { return kChangeTables[i] == std::string_view("STAN_MAG") ||
                               table_used(c.fk, i); },
        flags);
    if (!locked) return false;
    carry(c);
    db::flush_all();
    closeskrbas(flags);
    return true;
}

}  // namespace goods::card_detail
