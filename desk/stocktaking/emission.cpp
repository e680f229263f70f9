// The emission of a stocktaking: stock set to the counted quantities of its differences table,
// each change recorded as a difference record of the document, the uncounted prices of counted
// goods and the goods not included zeroed on request, the header marked emitted.
//
// The pass first works out every change from the tables as they stand under the stocktaking's
// locks (nobody else writes meanwhile), then writes all of it into the transaction journal and
// replays it once: a station killed on the way leaves the stocktaking wholly emitted or wholly
// as it was after the next start's recovery.
#include <map>
#include <optional>
#include <vector>

#include "documents/documents.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/pending.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "stock/records/fields.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking_internal.h"

using namespace platform;

namespace stock {

namespace inw = stocktaking_detail;

// --- Locks ----------------------------------------------------------------------------------

StocktakingLocks::~StocktakingLocks() { release(); }

// Takes the four locks in a fixed order: the header's semaphore, the header record, the item
// table, the stock table. Starting with release() clears the flags, so calling it twice does not
// stack locks, and each flag tells release() exactly what has to be given back.
bool StocktakingLocks::take() {
    release();
    db::WorkArea& n = inw::table("naglowek");
    db::AreaGuard g(n.number());
    header_ = n.recno();
    // A lock another station holds is asked about with what was taken given back: its saves
    // would wait for the header's record and the tables while the question stands.
    return db::take_lock_set(
        [&] {
            // The attempt selects the header area and returns to the remembered record itself,
            // because the later steps leave another area selected and the position may have moved
            // since.
            db::areas().select_area(n.number());
            n.go_to(static_cast<uint32_t>(header_));
            semaphore_ = db::semaf_t();
            // Each step runs only if the one before it succeeded. The flags were cleared
            // beforehand, so after a refused step the later ones stay false and held_ comes out
            // false.
            if (semaphore_) record_ = db::_rec_lock();
            if (record_) {
                db::areas().select_area(inw::table("pozycje").number());
                items_ = db::_file_lock();
            }
            if (items_) {
                db::areas().select_area(inw::table("stan_mag").number());
                stock_ = db::_file_lock();
            }
            held_ = semaphore_ && record_ && items_ && stock_;
            return held_;
        },
        [&] { release(); });
}

// Gives the locks back in the reverse order of taking, the semaphore last. With no flag set it
// unlocks nothing, so an explicit call followed by the destructor is harmless. The area selected
// on entry is selected again at the end.
void StocktakingLocks::release() {
    const int selected = db::areas().current_area();
    if (stock_) {
        db::areas().select_area(inw::table("stan_mag").number());
        db::_db_unlock(0);
    }
    if (items_) {
        db::areas().select_area(inw::table("pozycje").number());
        db::_db_unlock(0);
    }
    // The header table is looked up with find() and tested for null, since this also runs from the
    // destructor, when the table may no longer be open.
    db::WorkArea* n = db::areas().find("naglowek");
    if (n && (record_ || semaphore_)) {
        db::areas().select_area(n->number());
        if (record_) db::_db_unlock(0);
        if (semaphore_) db::end_semaphore(*n, static_cast<uint32_t>(header_));
    }
    stock_ = items_ = record_ = semaphore_ = held_ = false;
    db::areas().select_area(selected);
}

bool blokuj_inwent(StocktakingLocks& locks) { return locks.take(); }

// --- Difference records ---------------------------------------------------------------------

bool do_pozycji(const DifferenceRecord& r) {
    // A zero difference is passed over and reported as success, so the callers need not filter.
    // Kind 1 is the exception: its record is written even when the quantity is 0.
    if (r.kind != 1 && r.ilosc == 0) return true;
    db::WorkArea& n = inw::table("naglowek");
    // The append has to come first: the fields below are put into the journal record that it
    // creates, not into the item table itself.
    if (!rek2tran("POZYCJE", kOpAppend)) return false;
    db::WorkArea& j = inw::table("TRANPOZ");
    db::put_field(j, "przeds", Value(suite::przeds()));
    db::put_field(j, "zaklad", Value(suite::zaklad()));
    db::put_field(j, "odnosnik", db::field_value(n, "odnosnik"));
    db::put_field(j, "nr_poz", Value(inw::kDiffLine));
    db::put_field(j, "data_dok", db::field_value(n, "data_dok"));
    // The changed quantity goes to il_analit, while ilosc stays 0. The kind of the difference (1,
    // 2 or 3) is kept in podat_obr.
    db::put_field(j, "ilosc", Value(0.0));
    db::put_field(j, "podat_obr", Value(static_cast<double>(r.kind)));
    db::put_field(j, "magazyn", Value(r.magazyn));
    db::put_field(j, "material", Value(r.material));
    db::put_field(j, "il_analit", Value(r.ilosc));
    db::put_field(j, "cena", Value(r.cena));
    // The value carries the sign of the quantity: 3 pieces missing at 2.50 give -7.50, 3 pieces
    // too many give 7.50.
    db::put_field(j, "wartosc_p", Value(e_round(r.ilosc * r.cena, 2)));
    db::put_field(j, "cena_sp", Value(r.cena_sp));
    db::put_field(j, "vat_symbol", Value(r.vat_symbol));
    db::put_field(j, "grupa", Value(r.grupa));
    db::put_field(j, "old_vat", Value(r.vat_symbol));
    return true;
}

// Tells whether the goods have a card in the warehouse. Without price history the answer is true
// with no lookup. The guard puts back the order and record of the stock table, so this can be
// called in the middle of a walk through it.
bool synt_mag(const std::string& material, int magazyn) {
    if (!price_history()) return true;
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    s.set_order(kOrderGoodsWh);
    return s.seek(Value(goods_wh_key(kCardFilt, material, magazyn)));
}

// --- Row tests ------------------------------------------------------------------------------

bool czy_zer_cen(int& il_zer) {
    // True means the row is to be left alone, and the counter has then already been raised.
    // Calling it twice for one row would count that row twice.
    if (db::field_num(inw::table("tymczas"), "cena") != 0) return false;
    ++il_zer;
    return true;
}

// True when the counted quantity equals the old one, so there is nothing to change. Such a row is
// added to the same counter as the updated ones, and therefore appears in the summary as updated,
// not as skipped.
bool czy_il_ok(int& il_ok) {
    db::WorkArea& t = inw::table("tymczas");
    if (db::field_num(t, "ilosc") != db::field_num(t, "old_ilosc")) return false;
    ++il_ok;
    return true;
}

namespace {

// A blank list or the word wszystkie selects every warehouse. Otherwise the number is searched for
// in its three-character form, and in the untrimmed list: warehouse 7 is looked for as two spaces
// and a 7, and trimming would cut those spaces from the first entry.
bool warehouse_selected(const std::string& smagi, double magazyn) {
    const std::string all = alltrim(smagi);
    return all.empty() || all == "wszystkie" || smagi.find(str(magazyn, 3)) != std::string::npos;
}

}  // namespace

// Judges the stock record on which stan_mag stands. It may be zeroed when its grupa is not "u",
// its warehouse is selected, and the stocktaking has no row for the same goods and warehouse at
// any price.
bool mozna_zerowac(const std::string& ktore_mag) {
    db::WorkArea& s = inw::table("stan_mag");
    if (db::field_text(s, "grupa") == "u") return false;
    if (!warehouse_selected(ktore_mag, db::field_num(s, "magazyn"))) return false;
    db::WorkArea& t = inw::table("tymczas");
    // The search moves tymczas, so this must not be called while a walk through that table depends
    // on its record. The emission gets here after its own walk has ended.
    db::KeepArea keep(&t, db::KeepArea::kOrder);
    t.set_order(2);
    return !t.seek(Value(text::_pl(db::field_text(s, "material") +
                                   str(db::field_num(s, "magazyn"), 3, 0))));
}

// --- The update -----------------------------------------------------------------------------

namespace {

// What the emission changes, worked out before anything is written.
struct Plan {
    // The new quantity is absolute, not a difference. With fifo set, the record's data_fifo also
    // becomes the document's date.
    struct Change {
        double ilosc = 0;
        bool fifo = false;
    };
    std::map<uint32_t, Change> changes;  // stock record -> its new quantity
    // A lot counted at a price for which no stock record exists. The card is the record number of
    // the goods' own card, on which the stock table is placed when the lot is written.
    struct NewLot {
        uint32_t card = 0;
        std::string material;
        double cena = 0;
        int magazyn = 0;
        double ilosc = 0;
        bool fifo = false;
    };
    std::vector<NewLot> new_lots;
    std::vector<DifferenceRecord> diffs;

    // The quantity of a stock record as the emission leaves it so far.
    double quantity(db::WorkArea& s) const {
        // Expects s to stand on the record asked about. If the table holds 10 and the plan has
        // already set 8, the result is 8; without an entry in the plan it is the 10 of the table.
        auto it = changes.find(s.recno());
        return it == changes.end() ? db::field_num(s, "ilosc") : it->second.ilosc;
    }
    // A later call for the same record replaces the earlier one, the fifo mark included, so each
    // stock record is journaled once, with its last planned quantity.
    void set(uint32_t recno, double ilosc, bool fifo) { changes[recno] = Change{ilosc, fifo}; }
};

// Every row of the stocktaking raises ile_all. The rows counted in ile_ok are those updated and
// those that already agreed; the summary derives the skipped ones by subtraction.
struct Counters {
    int ile_ok = 0, ile_all = 0, ile_zer = 0, ile_poz_zer = 0, ile_bez_synt = 0, ile_bezanal = 0;
};

// The sale price, VAT symbol and type letter taken from the stock record s stands on.
void price_of(db::WorkArea& s, bool od_brutta, DifferenceRecord& d) {
    // Fills three fields of the record. The kind, goods, warehouse, quantity and purchase price
    // are left to the caller.
    db::AreaGuard g(s.number());
    d.cena_sp = documents::csp_obl(
        documents::csp_zbaz(Value(str(memvar::num("sp_cena_sp"), 1))), Value(od_brutta ? "b" : "n"),
        Value(true), db::field_value(s, "czy_brut"));
    d.vat_symbol = db::field_text(s, "vat_symbol");
    d.grupa = db::field_text(s, "grupa");
}

// The stopping test of walks in goods and warehouse order. The end of the table is tested first,
// before any field is read, and the branch and filt are compared too, because the next record in
// the order may belong to another branch or be of another sort.
bool same_goods_wh(db::WorkArea& s, std::string_view filt, const std::string& mat, int mag) {
    return !s.eof() && db::field_text(s, "przeds") + db::field_text(s, "zaklad") ==
                           suite::branch_key() &&
           db::field_text(s, "filt") == filt && db::field_text(s, "material") == mat &&
           db::field_num(s, "magazyn") == mag;
}

// The group step after the last row of a goods item and warehouse.
void group_step(Plan& plan, const std::string& mat, int mag, bool czy_zer_u, bool eksport,
                bool od_brutta) {
    // Has two tasks: to zero the prices of the goods that were not counted, when asked, and under
    // price history to set the card to the sum of its lots. Example: lots of 5 at 10.00 and 3 at
    // 12.00, with 4 counted at 10.00. With zeroing the second lot gets a difference of -3 and the
    // card becomes 4; without it the card becomes 7.
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& t = inw::table("tymczas");
    // The caller has already moved tymczas to the first row of the next group. The searches below
    // move it, and without the guard the caller's loop would go on from the wrong row.
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    const bool history = price_history();
    const std::string_view filt = history ? kAnalyticFilt : kCardFilt;
    s.set_order(kOrderGoodsWh);
    double sum = 0;
    bool any = s.seek(Value(goods_wh_key(filt, mat, mag)));
    // New lots are not in the stock table yet, so the walk below cannot meet them. Their
    // quantities are added here, or the card would come out too low.
    for (const Plan::NewLot& l : plan.new_lots)
        if (l.material == mat && l.magazyn == mag) {
            sum += l.ilosc;
            any = true;
        }
    if (!any) return;
    if (czy_zer_u || history) {
        DifferenceRecord group;
        // The sale price, VAT symbol and grupa of the first record found serve for every price
        // zeroed in this group.
        if (!s.eof() && same_goods_wh(s, filt, mat, mag)) price_of(s, od_brutta, group);
        for (; same_goods_wh(s, filt, mat, mag); s.skip(1)) {
            // The planned quantity is read, not the stored one, because the rows of this group
            // have already entered their changes in the plan.
            const double il = plan.quantity(s);
            double now = il;
            const double cena = db::field_num(s, "cena");
            // A price is uncounted when the stocktaking has no row for the goods, warehouse and
            // price, the price being compared to two decimals. An empty lot is left as it is,
            // since it would give a zero difference.
            if (czy_zer_u && il != 0 &&
                !t.seek(Value(text::_pl(mat + str(mag, 3, 0) + str(cena, 13, 2))))) {
                DifferenceRecord d = group;
                d.kind = 2;
                d.material = mat;
                d.magazyn = mag;
                d.cena = cena;
                d.ilosc = -il;
                plan.diffs.push_back(d);
                plan.set(s.recno(), 0, false);
                now = 0;
            }
            sum += now;
        }
    }
    // The card follows from its lots, so it gets no difference record of its own. It is set even
    // when no lot of the group changed.
    if (history) {
        s.set_order(kOrderGoodsWh);
        if (s.seek(Value(goods_wh_key(kCardFilt, mat, mag))))
            plan.set(s.recno(), sum, eksport && sum > 0);
    }
}

// The zeroing of goods the stocktaking does not include.
void zero_not_included(Plan& plan, Counters& c, const std::string& smagi, bool od_brutta) {
    // Walks the cards of the branch and plans zero for those that mozna_zerowac allows. Under
    // price history the lots are emptied one by one and then the card; otherwise the card is the
    // only record and carries the price itself.
    inw::Note note("zerowanie stano`w magazynowych towaro`w nieuje`tych");
    db::WorkArea& s = inw::table("stan_mag");
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsWh);
    const std::string cards = text::_pl(suite::branch_key() + std::string(kCardFilt));
    const double total = inw::key_count(s, cards);
    tk::ProgressBar bar;
    double done = 0;
    const bool history = price_history();
    for (bool f = s.seek(Value(cards)); f && !s.eof(); s.skip(1)) {
        // The order runs on past the cards into other records, so the walk ends at the first one
        // of another branch or filt.
        if (db::field_text(s, "przeds") + db::field_text(s, "zaklad") != suite::branch_key() ||
            db::field_text(s, "filt") != kCardFilt)
            break;
        if (mozna_zerowac(smagi)) {
            DifferenceRecord card;
            price_of(s, od_brutta, card);
            card.material = db::field_text(s, "material");
            card.magazyn = static_cast<int>(db::field_num(s, "magazyn"));
            if (history) {
                // The lots lie in the same table as the cards, so reading them moves the walk away
                // from its card. The record number brings it back before the outer loop skips on.
                const uint32_t at = s.recno();
                for (bool l = s.seek(Value(goods_wh_key(kAnalyticFilt, card.material, card.magazyn)));
                     l && same_goods_wh(s, kAnalyticFilt, card.material, card.magazyn); s.skip(1)) {
                    const double il = plan.quantity(s);
                    if (il != 0) {
                        DifferenceRecord d = card;
                        d.kind = 3;
                        d.cena = db::field_num(s, "cena");
                        d.ilosc = -il;
                        plan.diffs.push_back(d);
                        plan.set(s.recno(), 0, false);
                    }
                    ++c.ile_zer;
                }
                s.go_to(at);
                // The card is emptied without a difference record: the lots have already recorded
                // the quantity at their own prices, and a further record would count it twice.
                if (db::field_num(s, "ilosc") != 0) plan.set(at, 0, false);
            } else if (db::field_num(s, "ilosc") != 0) {
                DifferenceRecord d = card;
                d.kind = 3;
                d.cena = db::field_num(s, "cena");
                d.ilosc = -db::field_num(s, "ilosc");
                plan.diffs.push_back(d);
                plan.set(s.recno(), 0, false);
                ++c.ile_zer;
            }
        }
        bar.step(++done, total);
    }
}

// Everything the plan holds written into a fresh journal and replayed.
bool write_plan(const Plan& plan, const std::string& opis) {
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& n = inw::table("naglowek");
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    // Killed from here on, the sheet stands not emitted, or emitted by the next start's
    // recovery of its journal: either way that start names it.
    suite::begin_run("emission",
                     db::field_text(n, "dokument") + " " + alltrim(db::field_text(n, "nr_dowodu")),
                     db::field_text(n, "odnosnik"));
    suite::RunEnd run_end;
    if (!zaloz_trans()) return false;
    // Removes the journal on any return before it is marked complete, so a half-written one is not
    // left behind. It is declared after run_end and is therefore destroyed before it.
    struct Drop {
        bool armed = true;
        ~Drop() {
            if (armed) del_trans();
        }
    } drop;
    const Date data_dok = db::field_value(n, "data_dok").date();
    for (const auto& [recno, ch] : plan.changes) {
        s.go_to(recno);
        {
            // Each record its own copy: two lots of a goods item may share a price.
            db::AreaGuard g(s.number());
            if (!stock_record2tran(ch.ilosc)) return false;
        }
        // Goes straight after the journaling of the record, while TRANMAG still stands on it; a
        // later step would date a different record.
        if (ch.fifo) db::put_field(inw::table("TRANMAG"), "data_fifo", Value(data_dok));
    }
    for (const Plan::NewLot& l : plan.new_lots) {
        // The lot is journaled with its card as the current stock record. The quantity is not
        // among the arguments and is put into the journal record afterwards.
        s.go_to(l.card);
        {
            db::AreaGuard g(s.number());
            if (!towappetran(l.material, l.cena, l.magazyn, false)) return false;
        }
        db::WorkArea& j = inw::table("TRANMAG");
        db::put_field(j, "ilosc", Value(l.ilosc));
        if (l.fifo) db::put_field(j, "data_fifo", Value(data_dok));
    }
    for (const DifferenceRecord& d : plan.diffs)
        if (!do_pozycji(d)) return false;
    bool juz_jest = false;
    Value header;
    {
        db::AreaGuard g(n.number());
        // The header is read whole before the journal record is made, then copied into it, so that
        // the replay changes just the two fields set after the copy.
        header = db::read_rekord();
        if (!nagl2tran(kOpChange, db::field_text(n, "odnosnik"), juz_jest)) return false;
    }
    {
        db::WorkArea& j = inw::table("TRANNAGL");
        db::AreaGuard g(j.number());
        db::write_rekord(header);
        // False marks the stocktaking as emitted. The printing routine tests this field before it
        // offers or makes an update.
        db::put_field(j, "czy_nic", Value(false));
        db::put_field(j, "opis", Value::memo(opis));
    }
    // Stands after the last append to the journal, so that every new record is already there, and
    // before the journal is marked complete.
    reserve_new_records();
    if (!zazn_wyk(kStageComplete)) return false;
    // From here the journal must survive a failure. It is complete, and a replay broken off
    // halfway can be finished from it, whereas deleting it would leave the tables partly changed.
    drop.armed = false;
    if (!wpisz_trans()) {
        replay_interrupted_note();
        return false;
    }
    return true;
}

}  // namespace

// Needs the stocktaking's locks held, tymczas filled with the differences and naglowek standing on
// the header. An empty difference table ends with a message and true; false means that the
// document has no item rows or that the writing failed. Tables are read here and changed in
// write_plan alone.
bool akt_stany(const std::string& smagi, bool czy_zer_n, bool czy_zer_u) {
    db::WorkArea& t = inw::table("tymczas");
    db::WorkArea& p = inw::table("pozycje");
    db::WorkArea& s = inw::table("stan_mag");
    db::WorkArea& n = inw::table("naglowek");
    detail::DeletedHidden hidden;
    if (documents::moj_eof() == 0) {
        tk::kom3(Value("Brak danych do aktualizacji stano`w magazynowych !"), 0, 0, 3);
        return true;
    }
    const int selected = db::areas().current_area();
    db::KeepArea keep_t(&t, db::KeepArea::kOrderRecord);
    db::KeepArea keep_p(&p, db::KeepArea::kOrderRecord);
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    const bool history = price_history();
    t.set_order(2);
    p.set_order(1);
    // Under price history a row first looks for its card by goods and warehouse. Without it each
    // price has its own card, so the price is part of the key. The loop expects this order at the
    // start of each row.
    s.set_order(history ? kOrderGoodsWh : kOrderGoodsPriceWh);
    const std::string odn = db::field_text(n, "odnosnik");
    if (!p.seek(Value(suite::branch_key() + odn))) {
        db::areas().select_area(selected);
        return false;
    }
    const bool eksport = db::field_value(n, "eksport").as_log();
    const bool od_brutta = db::field_value(n, "od_brutta").as_log();
    const double total = documents::moj_eof();
    Counters c;
    Plan plan;
    fs::raport(6010, "inicjacja");
    {
        tk::ProgressBar bar;
        inw::Note note("aktualizacja stano`w magazynowych ...");
        bool group_open = false;
        t.go_top();
        while (!t.eof()) {
            bar.step(++c.ile_all, total);
            const std::string mat = db::field_text(t, "material");
            const int mag = static_cast<int>(db::field_num(t, "magazyn"));
            const double cena = db::field_num(t, "cena");
            const double ilosc = db::field_num(t, "ilosc");
            DifferenceRecord d;
            d.material = mat;
            d.magazyn = mag;
            d.cena = cena;
            // Counted less old: 8 counted against 10 gives -2, a shortage.
            d.ilosc = ilosc - db::field_num(t, "old_ilosc");
            d.cena_sp = db::field_num(t, "cena_sp");
            d.vat_symbol = db::field_text(t, "vat_symbol");
            d.grupa = db::field_text(t, "grupa");
            // Such a row is recorded as a difference of kind 1 but changes no stock. It does not
            // open the group either, so a group made up of these rows alone gets no group step.
            if (db::field_num(t, "podat_obr") == 1) {
                d.kind = 1;
                plan.diffs.push_back(d);
                ++c.ile_bez_synt;
            } else {
                group_open = true;
                // The first test that holds ends the check, so a row with a zero price is not also
                // counted as agreeing. The group is already open at this point: uncounted prices
                // are still zeroed and the card is still summed.
                if (czy_zer_cen(c.ile_poz_zer) || czy_il_ok(c.ile_ok)) {
                    // not updated
                } else if (!history) {
                    if (s.seek(Value(card_key(mat, cena, mag)))) {
                        plan.diffs.push_back(d);
                        plan.set(s.recno(), ilosc, false);
                        ++c.ile_ok;
                    }
                } else if (!s.seek(Value(goods_wh_key(kCardFilt, mat, mag)))) {
                    // Without a card there is nothing to attach a lot to, so the row gives neither
                    // a change nor a difference.
                    ++c.ile_bez_synt;
                } else {
                    // Remembered before the order and the position change, because a new lot needs
                    // the number of its card.
                    const uint32_t card = s.recno();
                    s.set_order(kOrderGoodsPriceWh);
                    if (s.seek(Value(analytic_key(mat, cena, mag)))) {
                        // The count goes on the first lot of the price; any further lot of
                        // the same price (received on another day) is emptied, the old
                        // quantity having been their sum.
                        plan.set(s.recno(), ilosc, eksport && ilosc > 0);
                        for (s.skip(1); same_goods_wh(s, kAnalyticFilt, mat, mag) &&
                                        e_round(db::field_num(s, "cena"), 2) == e_round(cena, 2);
                             s.skip(1))
                            plan.set(s.recno(), 0, false);
                    } else {
                        plan.new_lots.push_back({card, mat, cena, mag, ilosc, eksport && ilosc > 0});
                    }
                    plan.diffs.push_back(d);
                    ++c.ile_ok;
                    s.set_order(kOrderGoodsWh);
                }
            }
            // The end of a group shows only by looking at the next row, which is why mat and mag
            // were copied earlier. This relies on order 2 keeping the rows of one goods item and
            // warehouse together.
            t.skip(1);
            const bool last = t.eof() || db::field_text(t, "material") != mat ||
                              db::field_num(t, "magazyn") != mag;
            if (last && group_open) {
                group_step(plan, mat, mag, czy_zer_u, eksport, od_brutta);
                s.set_order(history ? kOrderGoodsWh : kOrderGoodsPriceWh);
                group_open = false;
            }
        }
    }
    // Runs after the rows, when tymczas may be moved freely. An export stocktaking is left out
    // even if zeroing was requested.
    if (czy_zer_n && !eksport) zero_not_included(plan, c, smagi, od_brutta);
    // The first character is 1 if uncounted prices were zeroed, the second is 1 if goods not
    // included were, a space standing for no; the warehouse list follows. Both refused gives two
    // spaces and the list.
    const std::string opis =
        std::string(czy_zer_u ? "1" : " ") + std::string(czy_zer_n ? "1" : " ") + smagi;
    bool written = false;
    {
        inw::Note note("zapis danych ...");
        written = write_plan(plan, opis);
    }
    if (!written) {
        tk::kom3(Value::array({Value("Aktualizacja stano`w magazynowych nie powiodl`a sie`."),
                               Value("Stany i dokument pozostal`y bez zmian.")}),
                 0, 0, 3);
        db::areas().select_area(selected);
        return false;
    }
    term::clear_keyboard();
    auto num = [](int v) { return std::to_string(v); };
    // Skipped rows are the total less the updated ones, so the zero-price rows are counted among
    // them and shown again on their own line. With 10 rows, 7 updated and 2 without a price, the
    // summary says 3 skipped and 2 with a zero price.
    Value lines = Value::array(
        {Value("Aktualizacja stano`w magazynowych zakon`czona."),
         Value("Liczba pozycji zaktualizowanych: " + num(c.ile_ok)),
         Value("Liczba pozycji pominie`tych: " + num(c.ile_all - c.ile_ok)),
         Value("Liczba pozycji z zerowa` cena`: " + num(c.ile_poz_zer))});
    if (history) {
        lines.arr().push_back(Value("Liczba pominie`tych pozycji syntetycznych: " + num(c.ile_bez_synt)));
        lines.arr().push_back(Value("Liczba pominie`tych pozycji analitycznych: " + num(c.ile_bezanal)));
    }
    if (czy_zer_n)
        lines.arr().push_back(
            Value("Liczba pozycji wyzerowanych i nie ujetych w inwent.: " + num(c.ile_zer)));
    tk::kom3(lines);
    fs::raport(6010, std::string("zakonczenie, ok! ") +
                         (czy_zer_n ? "Byl`o zerowanie nieuje`tych" : ""));
    db::areas().select_area(selected);
    return true;
}

}  // namespace stock
