// The lot (FIFO) analysis of issues during a save in the register with price history: an
// issued item is taken from the purchase-price lots of its goods and warehouse, oldest lot
// first, each lot's new quantity going into its journal copy and each lot's part into a lot
// share of the item (the first share into the item's own journal record, further ones as
// sub-items). A recipe product sold is taken from its components' lots instead. A decrease
// of an issue, or an issue lowered while editing, gives quantities back to the lots its old
// shares came from, newest lot first.
//
// The current quantity of a lot is its journal copy's once the save has touched it, so the
// items of one document consume the lots one after the other. The last lot of the goods takes
// what the others cannot and may go negative. Every exit puts back the selected area, the order
// of STAN_MAG and the record of TYMCZAS.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "documents/prices_conversions.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_positions.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "stock/journal/engine.h"
#include "stock/journal/journal.h"
#include "stock/journal/journal_internal.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

namespace stock {

using platform::Value;
namespace db = platform::db;
using platform::e_round;
using platform::str;

namespace {

constexpr std::string_view kService = "u";
constexpr std::string_view kShareNumber = "    0";

db::WorkArea& open_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w)
        throw platform::RuntimeError("ANALIZA_STANOW",
                                     "the table " + std::string(alias) + " is not open");
    return *w;
}

// TYMCZAS, which every line's analysis reaches: the area found last while no table was opened
// into it or closed there, else looked up again.
db::WorkArea& tymczas() {
    static db::KeptArea kept("TYMCZAS");
    if (db::WorkArea* w = kept.find()) return *w;
    return open_area("TYMCZAS");
}

// Whether field i's text (field_text_at's) is v: a text field's stored bytes are compared
// where they lie.
bool text_is(db::WorkArea& w, int i, std::string_view v) {
    db::Table& t = w.table();
    if (t.fields().at(static_cast<size_t>(i)).type == 'C') return t.raw(i) == v;
    return db::field_text_at(w, i) == v;
}

void message(std::initializer_list<std::string> l) {
    Value v = Value::array();
    for (const std::string& s : l) v.arr().push_back(Value(s));
    platform::tk::kom3(v, 0, 0, 3);
}

std::string shown(std::string_view mat) {
    return platform::text::_p(platform::alltrim(mat));
}

double rate(const LotContext& c) {
    return c.czy_br ? documents::stbr_by_setting(c.st_vat)
                    : platform::suite::getprocptu(Value(c.st_vat));
}

void set_share_tax(LotContext& c, double quantity) {
    const double value = e_round(quantity * c._cena_pb, 2);
    c._kw = e_round(value * rate(c) / 100, 2);
}

// Puts back the selected area, STAN_MAG's order and record and TYMCZAS's record (the line the
// analysis began on, mostly still stood on: then not read again).
class AnalysisState {
  public:
    AnalysisState()
        : selected_(db::areas().current_area()),
          stan_(&stan_mag(), db::KeepArea::kOrderRecord),
          tym_(&tymczas(), db::KeepArea::kRecord | db::KeepArea::kRecordUnlessThere) {}
    ~AnalysisState() { db::areas().select_area(selected_); }

  private:
    int selected_;
    db::KeepArea stan_, tym_;
};

// The first live old share (a TYMCZAS line with mag_new) of a lot and main item; 0 none. last:
// the last such share instead. The shares of an item stand in the order its issue took them from
// the lots, oldest lot first, so that of two lots of one price (two lot dates) the older lot's
// share comes first: a walk from the newest lot back takes the last.
uint32_t find_old_share(std::string_view mat, int mag, std::optional<double> cena,
                        std::string_view poz_gl, const std::vector<uint32_t>& passed = {},
                        bool last = false) {
    db::WorkArea& t = tymczas();
    db::KeepArea keep(&t, db::KeepArea::kRecord);
    detail::Rec r(t);
    const std::string m = code(mat);
    uint32_t found = 0;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        if (t.table().deleted() || r.num("mag_new") == 0) continue;
        if (r.text("material") != m || r.num("magazyn") != mag || r.text("nr_poz_gl") != poz_gl)
            continue;
        if (cena && po_den(r.num("cena")) != po_den(*cena)) continue;
        if (std::find(passed.begin(), passed.end(), t.recno()) != passed.end()) continue;
        found = t.recno();
        if (!last) break;
    }
    return found;
}

// The card of goods in a warehouse in the lot order (its prefix is order 4's).
bool seek_card(std::string_view mat, int mag) {
    return stan_mag().seek(Value(goods_wh_key(kCardFilt, mat, mag)));
}

// STAN_MAG on the card of the item's goods and warehouse: the one the movement found when it
// is still that card (told by the fields f of the walks and the branch's enterprise and branch
// codes), else the one the look-up finds.
bool stand_on_card(const LotContext& c, const detail::StockFields& f, std::string_view przeds,
                   std::string_view zaklad) {
    db::WorkArea& s = stan_mag();
    if (c.card) {
        s.go_to(c.card);
        if (!s.eof() && !s.table().deleted() &&
            detail::is_record_of(s, f, kCardFilt, c._mater, c._mag, przeds, zaklad))
            return true;
    }
    return seek_card(c._mater, c._mag);
}

// The customer's price group as the document's kind sets it, which the prices of a recipe's
// components are worked out at (only an analysis that meets a recipe asks for it).
void settle_price_group(LotContext& c) {
    if (!c.gr_kontr.is_char()) c.gr_kontr = Value("1");
    db::WorkArea* d = db::areas().find("DOKUMENT");
    const Value prior = d ? db::field_value(*d, "prior_cen") : Value();
    const Value csp = d ? db::field_value(*d, "cena_sp") : Value();
    c.gr_kontr = Value(documents::cenagrkon(prior, c.gr_kontr, csp));
}

void component_prices(LotContext& c) {
    detail::Rec card(stan_mag());
    c._cena_s = documents::csp_obl(documents::csp_zbaz(c.gr_kontr), Value(c.czy_br ? "b" : "n"),
                                   Value(true), card.get("czy_brut"));
    c._cena_pb = c._cena_s;
    c.st_vat = card.text("vat_symbol");
}

// Makes sure a lot of price cena exists for the service component whose card stan_mag stands
// on, copying the card into a new journal lot when it is missing (also from the journal).
bool service_lot(const Value& card_fields, std::string_view mat, int mag, double cena) {
    db::WorkArea& s = stan_mag();
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    {
        db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
        s.set_order(kOrderGoodsPriceWh);
        if (s.seek(Value(analytic_key(mat, cena, mag)))) return true;
    }
    {
        db::KeepArea keep(&j, db::KeepArea::kOrderRecord);
        j.set_order(2);
        if (j.seek(Value(platform::text::_pl(std::string(kAnalyticFilt) + code(mat) + str(mag, 3) +
                                             str(cena, 13, 2)))))
            return true;
    }
    if (!rek2tran("STAN_MAG", kOpAppend)) return false;
    {
        db::AreaGuard g(j.number());
        db::write_rekord(card_fields);
    }
    db::put_field(j, "TRANOPER", Value(kOpAppend));
    db::put_field(j, "TRANRECNO", Value(0));
    db::put_field(j, "filt", Value(std::string(kAnalyticFilt)));
    db::put_field(j, "cena", Value(cena));
    db::put_field(j, "ilosc", Value(0.0));
    db::put_field(j, "zdjety", Value(0.0));
    db::put_field(j, "opis", Value(""));
    db::put_field(j, "uwagi", Value(""));
    db::put_field(j, "stat_kwar", Value(""));
    db::put_field(j, "imp_status", Value(db::get_import(false)));
    return true;
}

// The journal copy of the card stan_mag stands on gets a component's quantity change.
bool move_component_card(std::string_view mat, int mag, double change) {
    if (!seek_card(mat, mag)) {
        message({"Niepoprawny indeks lub brak rekordu syntetycznego",
                 "skl`adnika receptury: " + shown(mat) + " w mag. nr " + str(mag, 3) + " !"});
        return false;
    }
    detail::Rec card(stan_mag());
    if (!rek2tran("STAN_MAG", kOpChange, card.text("filt"), {}, {}, code(mat), mag, stanmag_cena()))
        return false;
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + change));
    db::put_field(j, "imp_status", Value(db::get_import(false)));
    db::put_field(j, "stat_kwar", Value(""));
    return true;
}

// The fields of the item record in TRANPOZ its first lot share is written into, by positions
// found once for each table.
constexpr std::array<std::string_view, 5> kItemFields = {"odnosnik", "nr_poz_gl", "nr_poz", "cena",
                                                         "il_analit"};
db::FieldPositions<kItemFields.size()>& item_fields(db::WorkArea& j) {
    static db::FieldPositions<kItemFields.size()> at(kItemFields);
    return at.in(j);
}

// TRANPOZ, which every line's first lot share is written into.
db::WorkArea& item_copies() {
    static KeptJournalArea kept("TRANPOZ");
    return kept();
}

// Whether TRANPOZ stands on the live item record of the reference, main item and item number
// (the item written just before its analysis stands there), which the look-up by them would
// find: then it need not look.
bool on_item_copy(std::string_view odn, std::string_view poz_gl, std::string_view poz) {
    db::WorkArea& j = item_copies();
    if (j.eof() || j.table().deleted()) return false;
    db::Table& t = j.table();
    const auto& at = item_fields(j);
    const std::string_view parts[] = {odn, poz_gl, poz};
    const size_t slots[] = {db::field_slot(kItemFields, "odnosnik"),
                            db::field_slot(kItemFields, "nr_poz_gl"),
                            db::field_slot(kItemFields, "nr_poz")};
    for (size_t i = 0; i < std::size(parts); ++i)
        if (t.raw(at[slots[i]]) != parts[i]) return false;
    return true;
}

// The fields of a lot share in TRANPOZ.
constexpr std::array<std::string_view, 14> kShareFields = {
    "data_dok", "il_analit", "przeds", "zaklad",  "odnosnik",   "nr_poz",    "nr_poz_gl",
    "magazyn",  "material",  "cena",   "cena_sp", "cena_pobon", "wartosc_p", "kw_podatku"};

consteval size_t share_no(std::string_view name) {
    return db::field_slot(kShareFields, name);
}

// A new lot share of q appended to TRANPOZ (operation 7) with its fields in its first image;
// its tax is that of the quantity taxed at the item's price.
bool append_share(LotContext& c, double q, double taxed, std::string_view mat, int mag,
                  double cena) {
    set_share_tax(c, taxed);
    if (!c.common) c.common = std::make_shared<LotShareCommon>(lot_share_common());
    const LotShareCommon& common = *c.common;
    return rek2tran_new("POZYCJE", [&](db::WorkArea& j, std::string& image) {
        // The positions of the share's fields in the journal's item table, found once for
        // each table.
        static db::FieldPositions<kShareFields.size()> share_at(kShareFields);
        const auto& at = share_at.in(j);
        const auto& fields = j.table().fields();
        // The values are encoded straight into the image, in the order of the list (only the
        // date passes through its value).
        const auto field = [&](size_t slot) -> const db::Field& {
            return fields[static_cast<size_t>(at[slot])];
        };
        const auto text = [&](const db::Field& f, std::string_view v) {
            db::encode_text_field(f, v, image.data() + f.offset);
        };
        const auto number = [&](const db::Field& f, double v) {
            db::encode_number_field(f, v, image.data() + f.offset);
        };
        const db::Field& date = field(share_no("data_dok"));
        db::encode_field(date, common.data_dok, image.data() + date.offset);
        number(field(share_no("il_analit")), q);
        text(field(share_no("przeds")), common.przeds);
        text(field(share_no("zaklad")), common.zaklad);
        text(field(share_no("odnosnik")), c._odn);
        text(field(share_no("nr_poz")), kShareNumber);
        text(field(share_no("nr_poz_gl")), c._n_p);
        number(field(share_no("magazyn")), mag);
        text(field(share_no("material")), code(mat));
        number(field(share_no("cena")), cena);
        number(field(share_no("cena_sp")), c._cena_s);
        number(field(share_no("cena_pobon")), c._cena_pb);
        number(field(share_no("wartosc_p")), c._wart);
        number(field(share_no("kw_podatku")), c._kw);
    });
}

// The first lot with stock a walk found, per goods item, warehouse and order of one open
// table, kept when the walk passed many exhausted lots before it: the next walk of the item
// starts there once the table shows that every lot before it is still without stock.
struct KeptStart {
    db::Table::ChangeMark mark;  // the table's changes when it was found
    uint32_t recno = 0;
    std::string key;      // its key in the order then
    uint32_t passed = 0;  // the exhausted lots before it
};
// A start is kept from this many exhausted lots before it on (a shorter walk from the item's
// first lot costs less than the look at what changed and the order finding its place at the
// start).
constexpr uint32_t kKeepFrom = 5;
// At most this many records changed here since a start was found are looked at; more and the
// walk goes from the item's first lot.
constexpr uint64_t kMostChangedLooked = 4096;

std::unordered_map<std::string, KeptStart>& kept_starts() {
    static std::unordered_map<std::string, KeptStart> kept;
    return kept;
}

// Whether a record's bytes may be a lot of the walk's goods item: the enterprise, branch, kind
// and goods code, which a lot holds just as the walk's texts give them, are there (the
// warehouse, which may be written otherwise, is left to is_record_of). True when the texts
// give no run of bytes.
bool may_be_lot_of(std::string_view image, const detail::LotWalkTexts& texts) {
    if (texts.leading.empty()) return true;
    const size_t n = texts.leading.size() - texts.magazyn.size();
    return image.size() >= texts.leading_at + n &&
           image.substr(texts.leading_at, n) == std::string_view(texts.leading).substr(0, n);
}

// The lots with stock and a price among the records a table changed since a mark, worked out
// once for every line of a save whose kept start counts its changes from there or later: they
// stay as they were while the table notes no change of a record, nobody else's change is seen
// and nothing waits unwritten (the lot analysis itself writes only the journal).
struct ChangedLots {
    db::Table::ChangeMark now;  // the table's mark when they were worked out
    uint64_t from = 0;          // the changes counted from (a mark's own changes)
    const db::CdxOrder* order = nullptr;
    uint32_t count = 0;  // the table's records then
    struct Lot {
        uint32_t recno = 0;
        uint64_t last = 0;  // the last of the table's changes that changed it
        std::string image;
        std::string key;  // in the order
    };
    std::vector<Lot> lots;  // records holding the kind of a lot, with stock and a price
    // Records memory did not give the bytes of, with their last change.
    std::vector<std::pair<uint32_t, uint64_t>> unseen;
    bool valid = false;
    // The lots are in the order of the run of bytes of run_len bytes at run_at that
    // may_be_lot_of compares (run_len 0: in no such order).
    size_t run_at = 0, run_len = 0;

    // A lot's bytes in the run; empty when its image is too short to hold them.
    std::string_view run_of(const Lot& l) const {
        const std::string_view image(l.image);
        return image.size() >= run_at + run_len ? image.substr(run_at, run_len)
                                                : std::string_view();
    }
    // The lots may_be_lot_of may find true for the texts: those whose run holds the texts'
    // run when the lots are in the order of the same run (may_be_lot_of finds every other
    // false), else all.
    std::pair<std::vector<Lot>::const_iterator, std::vector<Lot>::const_iterator> may_be_of(
        const detail::LotWalkTexts& texts) const {
        if (run_len == 0 || texts.leading.empty() || texts.leading_at != run_at ||
            texts.leading.size() - texts.magazyn.size() != run_len)
            return {lots.begin(), lots.end()};
        const std::string_view run = std::string_view(texts.leading).substr(0, run_len);
        const auto from = std::partition_point(lots.begin(), lots.end(),
                                               [&](const Lot& l) { return run_of(l) < run; });
        const auto to =
            std::partition_point(from, lots.end(), [&](const Lot& l) { return run_of(l) == run; });
        return {from, to};
    }

    // now: a mark of the table taken just before, with nothing unwritten.
    bool holds_for(const db::Table::ChangeMark& now_, const db::CdxOrder& o, uint32_t count_,
                   const db::Table::ChangeMark& mark) const {
        return valid && &o == order && count_ == count && mark.table == now.table &&
               mark.own >= from && now_.table == now.table && now_.others == now.others &&
               now_.own == now.own;
    }
};

ChangedLots& changed_lots() {
    static ChangedLots lots;
    return lots;
}

// Works out the changed lots of `changed`, the records the table changed since the mark (with
// nothing unwritten: one range for each change, in their order), the table's mark now being
// `now`.
void work_out_changed_lots(db::WorkArea& s, db::CdxOrder& order, const detail::StockFields& f,
                           const detail::LotWalkTexts& texts, const db::Table::ChangeMark& mark,
                           const db::Table::ChangeMark& now, uint32_t count,
                           const std::vector<std::pair<uint32_t, uint32_t>>& changed) {
    db::Table& t = s.table();
    ChangedLots& c = changed_lots();
    c.valid = false;
    c.lots.clear();
    c.unseen.clear();
    // Each record with the last change that changed it: the changes are gone through from the
    // last back, and a record is taken the first time it is met (a look takes no more than
    // kMostChangedLooked). What is found of them does not hang on the order they come in.
    static std::vector<std::pair<uint32_t, uint64_t>> last;
    static std::vector<uint64_t> met;  // one bit per record number, cleared again below
    last.clear();
    if (met.size() < count / 64 + 1) met.resize(count / 64 + 1);
    {
        struct Cleared {
            ~Cleared() {
                for (const auto& e : last) met[e.first / 64] = 0;
            }
        } cleared;
        for (size_t i = changed.size(); i-- > 0;)
            for (uint32_t r = changed[i].first; r <= changed[i].second && r <= count; ++r) {
                uint64_t& word = met[r / 64];
                const uint64_t bit = uint64_t{1} << (r % 64);
                if (word & bit) continue;
                last.emplace_back(r, mark.own + i);
                word |= bit;
            }
    }
    // The records lie apart in the file and are mostly out of the processor's cache: all are
    // asked of memory at once before the first is looked at, not one after another.
    for (const auto& e : last) t.prefetch_record(e.first);
    const db::Field& filt = t.fields().at(static_cast<size_t>(f.filt));
    const size_t filt_at = filt.offset, filt_len = static_cast<size_t>(filt.length);
    std::string scratch;
    for (const auto& [r, at] : last) {
        const std::string_view view = t.stored_view(r);
        if (view.empty()) {
            c.unseen.emplace_back(r, at);
            continue;
        }
        if (view[0] == db::kDeletedMark || view.size() < filt_at + filt_len ||
            view.substr(filt_at, filt_len) != kAnalyticFilt)
            continue;
        db::Table::ShownImage show(t, view);
        if (detail::no_quantity(s, f, texts) || e_round(db::field_num_at(s, f.cena), 2) == 0)
            continue;
        std::string key(order.record_key(scratch));
        c.lots.push_back({r, at, std::string(view), std::move(key)});
    }
    c.run_at = c.run_len = 0;
    if (!texts.leading.empty() && texts.leading.size() > texts.magazyn.size()) {
        c.run_at = texts.leading_at;
        c.run_len = texts.leading.size() - texts.magazyn.size();
        std::sort(c.lots.begin(), c.lots.end(),
                  [&](const ChangedLots::Lot& a, const ChangedLots::Lot& b) {
                      return c.run_of(a) < c.run_of(b);
                  });
    }
    c.now = now;
    c.from = mark.own;
    c.order = &order;
    c.count = count;
    c.valid = true;
}

// Whether the kept start may be stood on, `now` being the table's mark taken just before: the
// file was changed by nobody else since the start was found, the start is still the item's lot
// at the same place in the order, and no record this process changed since is a lot of the
// item with stock before it.
bool start_holds(db::WorkArea& s, db::CdxOrder& order, const detail::StockFields& f,
                 const detail::LotWalkTexts& texts, std::string_view mat, int mag,
                 std::string_view przeds, std::string_view zaklad, const KeptStart& k,
                 const db::Table::ChangeMark& now) {
    db::Table& t = s.table();
    const uint32_t count = t.known_record_count();
    // The lines of one save mostly count their changes from one mark: the lots among them are
    // worked out once, and looked at again while the table's mark of now is the one they were
    // worked out at (a mark closes the last range of changes, so that any change from there on
    // moves it) and nothing waits unwritten (what the changes since a mark of now give).
    static std::vector<std::pair<uint32_t, uint32_t>> unwritten;
    ChangedLots& lots = changed_lots();
    const bool settled = t.changed_since(now, unwritten, false) && unwritten.empty();
    // The records changed since the start was found need not be asked for when the lots worked
    // out hold for now and for the start's mark, and the start's mark saw the file as now does
    // (nobody else's change since). Now is then the lots' own mark: the table noted no change
    // since they were worked out (a note after a mark, and a trim of the oldest notes, moves its
    // own changes), so its notes are those the lots were worked out from, which began at or
    // before the start's mark and were no more than the most looked at. The look would succeed
    // and give the part of them from the start's mark on, nothing being unwritten.
    const bool known =
        settled && k.mark.others == now.others && lots.holds_for(now, order, count, k.mark);
    static std::vector<std::pair<uint32_t, uint32_t>> changed;
    if (!known) {
        // The look the mark of now took answers for the file.
        if (!t.changed_since(k.mark, changed, false)) return false;
        uint64_t looked = 0;
        for (const auto& [a, b] : changed) looked += uint64_t{b} - a + 1;
        if (looked > kMostChangedLooked) return false;
    }
    // Nobody else changed the file since the start was found: every record this table changed
    // since, and the start, lie within the count it knows (its own appends counted in it).
    static std::string scratch;
    if (k.recno > count) return false;
    {
        const std::string_view view = t.stored_view(k.recno);
        if (view.empty() || view[0] == db::kDeletedMark) return false;
        db::Table::ShownImage show(t, view);
        if (!detail::is_record_of(s, f, texts, kAnalyticFilt, mat, mag, przeds, zaklad) ||
            order.record_key(scratch) != k.key)
            return false;
    }
    // Whether a lot with stock of the item before the start, shown by its bytes and with its
    // key, bars the start.
    const auto bars = [&](uint32_t r, std::string_view image, std::string_view key) {
        if (!may_be_lot_of(image, texts)) return false;
        db::Table::ShownImage show(t, image);
        if (!detail::is_record_of(s, f, texts, kAnalyticFilt, mat, mag, przeds, zaklad))
            return false;
        return key < k.key || (key == k.key && r < k.recno);
    };
    if (settled) {
        if (!lots.holds_for(now, order, count, k.mark))
            work_out_changed_lots(s, order, f, texts, k.mark, now, count, changed);
    } else {
        lots.valid = false;
    }
    if (lots.holds_for(now, order, count, k.mark)) {
        for (const auto& [r, at] : lots.unseen)
            if (at >= k.mark.own && r != k.recno) return false;
        const auto [from, to] = lots.may_be_of(texts);
        for (auto l = from; l != to; ++l)
            if (l->last >= k.mark.own && l->recno != k.recno && bars(l->recno, l->image, l->key))
                return false;
        return true;
    }
    std::string key;
    for (const auto& [a, b] : changed)
        for (uint32_t r = a; r <= b && r <= count; ++r) {
            if (r == k.recno) continue;
            const std::string_view view = t.stored_view(r);
            if (view.empty()) return false;
            if (view[0] == db::kDeletedMark || !may_be_lot_of(view, texts)) continue;
            {
                db::Table::ShownImage show(t, view);
                if (detail::no_quantity(s, f, texts) ||
                    e_round(db::field_num_at(s, f.cena), 2) == 0)
                    continue;
                key.assign(order.record_key(scratch));
            }
            if (bars(r, view, key)) return false;
        }
    return true;
}

// Where a walk of the goods item's lots in STAN_MAG's order starts: at the start an earlier walk
// kept when the table shows it may be stood on (the caller then seeks nothing), else at the
// item's first lot, which the caller seeks. The table's mark is taken before the order or any lot
// is read for the walk, and goes with the start the walk keeps: a change another station makes
// meanwhile is seen by the next walk's look.
struct WalkStart {
    db::CdxOrder* cdx = nullptr;                // the order, when it keeps starts
    std::string name;                           // the name of the item's kept start
    uint32_t kept = 0;                          // the kept start's record (0: none to stand on)
    uint32_t passed = 0;                        // the exhausted lots before it
    std::optional<db::Table::ChangeMark> mark;  // none: the walk keeps no start
};

// sought: whether the caller's seek of the item's first lot came before; a walk from there keeps
// no start (the seek read the order before the mark).
WalkStart walk_start(db::WorkArea& s, const detail::StockFields& f,
                     const detail::LotWalkTexts& texts, std::string_view mat, int mag,
                     std::string_view przeds, std::string_view zaklad, bool sought) {
    WalkStart w;
    db::Order& order = *s.order();
    w.cdx = order.descending() ? nullptr : dynamic_cast<db::CdxOrder*>(&order);
    if (!w.cdx) return w;
    {
        // The enterprise, branch, goods code, warehouse (as std::to_string writes it) and
        // order's name, each after a \1 but the first, written at once into the name's room.
        const std::string tag = order.name();
        char warehouse[16];
        const auto written = std::to_chars(std::begin(warehouse), std::end(warehouse), mag);
        const std::string_view parts[] = {
            przeds, zaklad, mat, std::string_view(warehouse, written.ptr - warehouse), tag};
        size_t total = std::size(parts) - 1;
        for (const std::string_view p : parts) total += p.size();
        w.name.resize(total);
        char* out = w.name.data();
        for (size_t i = 0; i < std::size(parts); ++i) {
            if (i) *out++ = '\1';
            std::memcpy(out, parts[i].data(), parts[i].size());
            out += parts[i].size();
        }
    }
    w.mark = s.table().change_mark();
    auto& kept = kept_starts();
    if (const auto it = kept.find(w.name); it != kept.end()) {
        if (start_holds(s, *w.cdx, f, texts, mat, mag, przeds, zaklad, it->second, *w.mark)) {
            w.kept = it->second.recno;
            w.passed = it->second.passed;
            return w;
        }
        kept.erase(it);
    }
    if (sought) w.mark.reset();
    return w;
}

// The walk from the lot STAN_MAG stands on, or from the start `from` keeps, to the first lot of
// the goods item and warehouse with stock and a price, while the journal holds no copy of the
// item's lots (the quantities are the lots' own), under DeletedHidden and with no filter: true
// on such a lot. The records passed are looked at in the bytes the table holds in memory
// instead of standing on each (one the table does not hold is stood on as a skip stands); the
// walk stands where it stops, and when no lot has stock it stands where the skips to the first
// record that is not the item's would stand (its caller skips back from there).
bool walk_to_stock(db::WorkArea& s, const detail::StockFields& f, const detail::LotWalkTexts& texts,
                   std::string_view mat, int mag, std::string_view przeds, std::string_view zaklad,
                   const WalkStart& from) {
    db::Order& order = *s.order();
    db::Table& t = s.table();
    uint32_t r = s.recno();
    std::string_view shown;  // r's bytes, empty while STAN_MAG stands on r
    // The table shows r: the bytes looked at, or the record it stands on.
    const auto showing = [&](auto&& look) {
        std::optional<db::Table::ShownImage> show;
        if (!shown.empty()) show.emplace(t, shown);
        return look();
    };
    uint32_t last_lot = 0;  // the last lot passed
    uint32_t passed = 0;    // the exhausted lots passed
    if (from.kept) {
        // Every lot before the start is the item's lot without stock, as the walk from the
        // first would find: it goes on from there.
        r = from.kept;
        passed = from.passed;
        last_lot = r;
        s.go_to(r);
    }
    while (!s.eof()) {
        const bool lot = showing([&] {
            return detail::is_record_of(s, f, texts, kAnalyticFilt, mat, mag, przeds, zaklad);
        });
        if (!lot) break;
        if (showing([&] {
                return !detail::no_quantity(s, f, texts) &&
                       e_round(db::field_num_at(s, f.cena), 2) != 0;
            })) {
            if (!shown.empty()) s.go_to(r);
            if (from.mark && passed >= kKeepFrom) {
                // The item's entry mostly holds its start of the save before: its key's room is
                // used again.
                static std::string scratch;
                KeptStart& k = kept_starts()[from.name];
                k.mark = *from.mark;
                k.recno = r;
                k.key.assign(from.cdx->record_key(scratch));
                k.passed = passed;
            }
            return true;
        }
        last_lot = r;
        ++passed;
        // The next record shown in the order (deleted ones are hidden), from r as the table
        // shows it (the order finds its place by the record's key when it has to).
        uint32_t n = showing([&] { return order.next(r); });
        while (n) {
            shown = t.stored_view(n);
            if (shown.empty()) {
                s.go_to(n);
                if (s.visible()) break;
            } else if (shown[0] != db::kDeletedMark) {
                break;
            }
            r = n;
            n = showing([&] { return order.next(r); });
        }
        if (!n) {
            // Past the item's last lot to the order's end: the skips would stand at the end.
            s.go_to(last_lot);
            s.skip(1);
            return false;
        }
        r = n;
    }
    // On the first record that is not the item's lot: stand there, as the skips would.
    if (!shown.empty()) s.go_to(r);
    return false;
}

}  // namespace

LotShareCommon lot_share_common() {
    return {platform::memvar::value("_data_dok"), platform::suite::przeds(),
            platform::suite::zaklad()};
}

bool zap_do_poz(LotContext& c, bool zapis, bool& byl_pierwszy, double analit_ile,
                std::string_view cMat, int nMag, double nCena, bool poznaminus) {
    if (zapis || analit_ile <= 0) return true;
    const double q = poznaminus ? -analit_ile : analit_ile;
    if (!byl_pierwszy) {
        if (!on_item_copy(c._odn, c._n_p, c._n_p) && !tr_sz_poz(c._odn, c._n_p, c._n_p)) {
            message({"Nie znaleziono dokumentu o odnosniku " + c._odn,
                     "i pozycji nr : " + c._n_p + " w tym dokumencie !"});
            return false;
        }
        db::WorkArea& j = item_copies();
        const auto& at = item_fields(j);
        j.put(at[db::field_slot(kItemFields, "cena")], Value(nCena));
        j.put(at[db::field_slot(kItemFields, "il_analit")], Value(q));
        byl_pierwszy = true;
        return true;
    }
    return append_share(c, q, analit_ile, cMat, nMag, nCena);
}

bool daj_bez_zmian(LotContext& c, const Value& poz_gl, std::string_view _mat_mat, int _mag_mag,
                   bool czy_dod_rek) {
    if (c.bez_zapisu) return true;
    const std::string poz = poz_gl.is_char() ? poz_gl.str() : std::string(kShareNumber);
    db::WorkArea& t = tymczas();
    db::KeepArea keep(&t, db::KeepArea::kRecord);
    detail::Rec r(t);
    const std::string m = code(_mat_mat);
    for (t.go_top(); !t.eof(); t.skip(1)) {
        if (t.table().deleted() || r.num("mag_new") == 0 || r.text("material") != m ||
            r.num("magazyn") != _mag_mag || r.text("nr_poz_gl") != poz)
            continue;
        const double q = r.num("ilosc");
        const double cena = r.num("cena");
        if (czy_dod_rek) {
            if (!append_share(c, q, q, _mat_mat, _mag_mag, cena)) return false;
        } else {
            db::WorkArea& j = journal_area_or_throw("TRANPOZ");
            db::put_field(j, "il_analit", Value(q));
            db::put_field(j, "cena", Value(cena));
            czy_dod_rek = true;
        }
    }
    return true;
}

bool analiza_stanow(LotContext& c) {
    c._kw = 0;
    std::string pozgl_ztym(kShareNumber);
    if (platform::alltrim(c._mater).empty() ||
        (c._operacja != kRozchod && c._operacja != kUjemnyRozchod))
        return true;
    AnalysisState state;
    db::WorkArea& s = stan_mag();
    db::WorkArea& t = tymczas();
    detail::Rec tym(t);
    // The fields read of every line and of its goods card, by positions found once per table.
    static constexpr std::array<std::string_view, 4> kLine = {"nr_poz_gl", "grupa", "material",
                                                              "magazyn"};
    static constexpr std::array<std::string_view, 3> kCard = {"grupa", "skladniki", "typ_rec"};
    static db::FieldPositions<kLine.size()> line_at(kLine);
    static db::FieldPositions<kCard.size()> card_at(kCard);
    const auto& tl = line_at.in(t);
    if (c._czy_edycja) pozgl_ztym = db::field_text_at(t, tl[db::field_slot(kLine, "nr_poz_gl")]);
    if (price_history() && text_is(t, tl[db::field_slot(kLine, "grupa")], kService)) {
        us_an_zer(db::field_text_at(t, tl[db::field_slot(kLine, "material")]),
                  static_cast<int>(db::field_num_at(t, tl[db::field_slot(kLine, "magazyn")])));
        return true;
    }
    if (c._operacja == kUjemnyRozchod) return analiza_ujemna(c, 1, c.poznaminus);
    if (c._ilosc < 0) return analiza_ujemna(c, 0);

    detail::DeletedHidden hidden;
    s.set_order(lot_order());
    const detail::StockFields f(s);
    // The enterprise and branch as the save read them for its lot shares, when it did.
    const std::string przeds = c.common ? c.common->przeds : platform::suite::przeds();
    const std::string zaklad = c.common ? c.common->zaklad : platform::suite::zaklad();
    if (!stand_on_card(c, f, przeds, zaklad)) {
        komnotznal(c._mater, c._mag);
        return false;
    }
    detail::Rec card(s);
    const auto& cf = card_at.in(s);
    if (text_is(s, cf[db::field_slot(kCard, "grupa")], kService)) return true;
    const std::string recipe = db::field_text_at(s, cf[db::field_slot(kCard, "skladniki")]);
    const bool czy_recepty = !platform::alltrim(recipe).empty() &&
                             db::field_num_at(s, cf[db::field_slot(kCard, "typ_rec")]) == 2;
    bool pierwszy_ok = false;
    db::WorkArea* skl = nullptr;
    std::optional<db::KeepArea> skl_order;
    // Whether the journal held a copy of a lot of the goods item when the walk to its first lot
    // with stock began: nothing adds one before the issue below starts, so it asks no second time.
    std::optional<bool> walk_copies;
    // The leading part of the journal keys of the lots of the goods item being issued, built
    // once for its look-up and its walk.
    std::string lots_prefix;
    // The texts the lots of the goods item issued are told by, found once for its walks.
    std::optional<detail::LotWalkTexts> texts;
    if (czy_recepty) {
        settle_price_group(c);
        if (db::WorkArea* w = db::areas().find("SKLADNIK")) {
            skl_order.emplace(w, db::KeepArea::kOrderRecord);
            w->set_order(1);
        }
        if (!seek_skl(recipe)) {
            message({"Nie zdefiniowano skl`adniko`w receptury: " + shown(c._mater) + " !"});
            return false;
        }
        skl = &open_area("SKLADNIK");
        pierwszy_ok = true;
    } else {
        bool stopped = false;
        lots_prefix = tran_lots_prefix(c._mater, c._mag);
        const bool copies = journal_has_lots_under(lots_prefix);
        walk_copies = copies;
        texts.emplace(s, f, kAnalyticFilt, c._mater, c._mag, przeds, zaklad);
        const auto walks = [&] {
            return !copies && s.order() && s.filter_text().empty() && !s.table().dirty();
        };
        WalkStart start;
        if (walks()) start = walk_start(s, f, *texts, c._mater, c._mag, przeds, zaklad, false);
        if (!start.kept &&
            !s.seek(Value(goods_wh_key(kAnalyticFilt, c._mater, c._mag, przeds, zaklad)))) {
            komnotznal(c._mater, c._mag);
            return false;
        }
        if (walks()) {
            // The table's pending change was written as the seek began.
            if (!start.cdx)
                start = walk_start(s, f, *texts, c._mater, c._mag, przeds, zaklad, true);
            stopped = walk_to_stock(s, f, *texts, c._mater, c._mag, przeds, zaklad, start);
        } else {
            while (!s.eof() &&
                   detail::is_record_of(s, f, kAnalyticFilt, c._mater, c._mag, przeds, zaklad)) {
                const double on_hand =
                    copies ? ilosc_mat("STAN_MAG") : db::field_num_at(s, f.ilosc);
                if (on_hand != 0 && e_round(db::field_num_at(s, f.cena), 2) != 0) {
                    stopped = true;
                    break;
                }
                s.skip(1);
            }
        }
        if (!stopped) s.skip(-1);
    }

    while (true) {
        std::string mat = c._mater;
        int mag = c._mag;
        double ilosc_rec = c._ilosc;
        double per_unit = 1;
        if (czy_recepty) {
            detail::Rec line(*skl);
            if (skl->eof() || line.text("przeds") != platform::suite::przeds() ||
                line.text("zaklad") != platform::suite::zaklad() ||
                line.text("skladniki") != recipe)
                break;
            mat = line.text("material");
            mag = static_cast<int>(line.num("magazyn"));
            per_unit = line.num("ilosc");
            if (!seek_card(mat, mag)) {
                message(
                    {"Niepoprawny indeks lub brak skl`adnika (syntetyki) receptury",
                     "o skro`cie: " + platform::alltrim(mat) + " w mag. nr " + str(mag, 3) + " !"});
                return false;
            }
            if (!c.bez_zapisu) component_prices(c);
            const bool us = card.text("grupa") == kService;
            ilosc_rec = c._ilosc * per_unit;
            if (us) {
                if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, ilosc_rec, card.text("material"),
                                static_cast<int>(card.num("magazyn")), card.num("cena")))
                    return false;
                skl->skip(1);
                continue;
            }
            if (!s.seek(Value(goods_wh_key(kAnalyticFilt, mat, mag)))) {
                message(
                    {"Niepoprawny indeks lub brak skl`adnika (analityki) receptury",
                     "o skro`cie: " + platform::alltrim(mat) + " w mag. nr " + str(mag, 3) + " !"});
                return false;
            }
        }
        if (c._ilosc != 0) {
            if (!walk_copies) lots_prefix = tran_lots_prefix(mat, mag);
            bool copies = walk_copies ? *walk_copies : journal_has_lots_under(lots_prefix);
            // When the journal held no copy of the item's lots as the walk began, the copies it
            // holds are the ones the walk made (nothing else writes lot copies meanwhile), so a
            // lot under another key has none and its copy is not looked up.
            const bool only_made = !copies;
            std::vector<std::string> made;
            // Room for the few lots an item mostly takes, made once.
            if (only_made) made.reserve(4);
            while (!s.eof()) {
                bool czy_t_s = false;
                // What was found of the lot's copy, so that writing the copy below need not
                // look again: while the journal holds no lot of the goods item, none.
                LotCopyLookup known;
                if (!copies) {
                    known.key = lots_prefix;
                    known.whole_key = false;
                }
                // The lot's fields, and the key of its copy (lot_copy_key: built from them
                // once for its look-up, its copy and the copies made).
                const std::string lot_filt = db::field_text_at(s, f.filt);
                const std::string lot_mat = db::field_text_at(s, f.material);
                const int lot_mag = static_cast<int>(db::field_num_at(s, f.magazyn));
                const double lot_cena = po_den(db::field_num_at(s, f.cena));
                std::string key = stock_copy_key(lot_filt, lot_mat, lot_mag, lot_cena);
                const double current =
                    !copies     ? db::field_num_at(s, f.ilosc)
                    : only_made ? lot_quantity_among(known, key, made, db::field_num_at(s, f.ilosc))
                                : lot_quantity(known, key);
                const double roznica = e_round(current - ilosc_rec, 5);
                if (roznica < 0 || (roznica == 0 && ilosc_rec == 0)) {
                    czy_t_s = texts ? detail::next_is_lot_of(f, *texts, mat, mag, przeds, zaklad)
                                    : czy_ten_sam(mat, mag);
                    if (czy_t_s && current <= 0) {
                        s.skip(1);
                        continue;
                    }
                }
                const double stara_il = current;
                const double left = roznica >= 0 || !czy_t_s ? roznica : 0.0;
                if (!lot2tran(known, key, lot_filt, lot_mat, lot_mag, lot_cena, left)) return false;
                if (only_made) made.push_back(std::move(key));
                copies = true;
                double ilosc_z_tym = 0;
                if (c._czy_edycja) {
                    // The old share of this lot is the one a lowering's walk from the newest lot
                    // back gives to it: as many shares of the price from the last as there are
                    // lots of the price from the newest to this one. The shares before it (older
                    // lots') are written first as they stood, so that the shares keep the order
                    // the issue took them in; none: the lot had no share.
                    std::vector<uint32_t> olds;
                    while (const uint32_t r =
                               find_old_share(lot_mat, lot_mag, lot_cena, pozgl_ztym, olds))
                        olds.push_back(r);
                    size_t newer = 0;
                    {
                        db::KeepArea keep_s(&s, db::KeepArea::kRecord);
                        for (s.skip(1);
                             !s.eof() && detail::is_record_of(s, f, kAnalyticFilt, lot_mat, lot_mag,
                                                              przeds, zaklad);
                             s.skip(1))
                            if (po_den(db::field_num_at(s, f.cena)) == lot_cena) ++newer;
                    }
                    if (newer < olds.size()) {
                        const size_t own = olds.size() - 1 - newer;
                        db::KeepArea keep(&t, db::KeepArea::kRecord);
                        for (size_t i = 0; i < own; ++i) {
                            t.go_to(olds[i]);
                            const double q = tym.num("ilosc");
                            const double cena = tym.num("cena");
                            t.delete_record();
                            if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, q, lot_mat, lot_mag,
                                            cena))
                                return false;
                        }
                        t.go_to(olds[own]);
                        ilosc_z_tym = tym.num("ilosc");
                        t.delete_record();
                    }
                }
                const double share = stara_il - left + ilosc_z_tym;
                if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, share, lot_mat, lot_mag, lot_cena))
                    return false;
                if (roznica < 0 && czy_t_s) {
                    ilosc_rec = std::fabs(roznica);
                    s.skip(1);
                    continue;
                }
                break;
            }
        }
        if (czy_recepty && !move_component_card(mat, mag, -c._ilosc * per_unit)) return false;
        if (c._czy_edycja) {
            const bool ok =
                czy_recepty ? daj_bez_zmian(c, Value(pozgl_ztym), mat, mag)
                            : daj_bez_zmian(c, Value(pozgl_ztym), c._mater, c._mag, c._ilosc != 0);
            if (!ok) return false;
        }
        if (!czy_recepty) break;
        skl->skip(1);
    }
    return true;
}

bool analiza_ujemna(LotContext& c, int _ujemna, bool poznaminus) {
    if (_ujemna == 0 && (platform::alltrim(c._mater).empty() ||
                         (c._operacja != kRozchod && c._operacja != kUjemnyRozchod)))
        return true;
    settle_price_group(c);
    AnalysisState state;
    db::WorkArea& t = tymczas();
    db::WorkArea& s = stan_mag();
    db::WorkArea& tm = journal_area_or_throw("TRANMAG");
    db::KeepArea tm_order(&tm, db::KeepArea::kOrder);
    tm.set_order(3);
    db::areas().select_area(t.number());
    detail::Rec tym(t);
    const std::string pozgl_ztym =
        _ujemna == 1 ? std::string(static_cast<size_t>(tym.width("nr_poz_gl")), ' ')
                     : tym.text("nr_poz_gl");
    if (db::WorkArea* p = db::areas().find("POZYCJE")) p->set_order(1);
    detail::DeletedHidden hidden;
    s.set_order(lot_order());
    if (!seek_card(c._mater, c._mag)) {
        komnotznal(c._mater, c._mag);
        return false;
    }
    detail::Rec card(s);
    const bool czy_recepty = card.num("typ_rec") == 2;
    const std::string recipe = card.text("skladniki");
    bool pierwszy_ok = false;
    db::WorkArea* skl = nullptr;
    std::optional<db::KeepArea> skl_order;
    if (czy_recepty) {
        if (platform::alltrim(recipe).empty()) {
            message({"Bl`e`dna definicja receptury !"});
            return false;
        }
        if (db::WorkArea* w = db::areas().find("SKLADNIK")) {
            skl_order.emplace(w, db::KeepArea::kOrderRecord);
            w->set_order(1);
        }
        if (!seek_skl(recipe)) {
            message({"Brak skl`adniko`w receptury " + shown(c._mater) + " !"});
            return false;
        }
        skl = &open_area("SKLADNIK");
        pierwszy_ok = true;
    }
    while (true) {
        std::string mat = c._mater;
        int mag = c._mag;
        double per_unit = 1;
        double nadmiar = 0;
        double pozostalo = std::fabs(c._ilosc);
        if (czy_recepty) {
            detail::Rec line(*skl);
            if (skl->eof() || line.text("przeds") != platform::suite::przeds() ||
                line.text("zaklad") != platform::suite::zaklad() ||
                line.text("skladniki") != recipe)
                break;
            mat = line.text("material");
            mag = static_cast<int>(line.num("magazyn"));
            per_unit = line.num("ilosc");
            if (!seek_card(mat, mag)) {
                message({"Niepoprawny indeks lub brak rekordu syntetycznego",
                         "skl`adnika receptury: " + shown(mat) + " w mag. nr " +
                             platform::alltrim(str(mag, 3)) + " !"});
                return false;
            }
            pozostalo *= per_unit;
            if (!c.bez_zapisu) component_prices(c);
        }
        if (card.text("grupa") == kService) {
            if (!czy_recepty) return true;
            const double net = documents::csp_obl(documents::csp_zbaz(c.gr_kontr), Value("n"),
                                                  Value(true), card.get("czy_brut"));
            Value fields;
            {
                db::AreaGuard g(s.number());
                fields = db::read_rekord();
            }
            if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, pozostalo, card.text("material"),
                            static_cast<int>(card.num("magazyn")), card.num("cena")))
                return false;
            if (!service_lot(fields, mat, mag, po_den(net))) return false;
            skl->skip(1);
            continue;
        }
        const uint32_t card_rec = s.recno();
        std::string cBaza;
        if (!lasttowanalit(mat, mag, cBaza)) {
            komnotznal(mat, mag);
            return false;
        }
        // The shares that stay of a lowered line, as the walk from the newest lot meets them;
        // they are written after it in the order the issue took them, oldest lot first, which
        // the next lowering's walk relies on.
        struct Stay {
            double q;
            std::string mat;
            int mag;
            double cena;
        };
        std::vector<Stay> stays;
        // Returns what one old share gives back to the lot whose journal copy TRANMAG stands
        // on (made by the caller), writes the share that stays and settles the old line.
        auto give_back = [&](uint32_t old, std::string_view lmat, int lmag, double lcena,
                             bool copy_here) -> bool {
            t.go_to(old);
            double returned = 0;
            if (_ujemna == 0 && c.returned)
                if (const auto r = c.returned->find(old); r != c.returned->end())
                    returned = r->second;
            const double had = tym.num("ilosc") - returned;
            pozostalo -= had;
            nadmiar = pozostalo < 0 ? -pozostalo : 0;
            const double starsza = had - nadmiar;
            if (_ujemna == 0)
                stays.push_back({nadmiar + returned, std::string(lmat), lmag, lcena});
            else if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, starsza, lmat, lmag, lcena,
                                 poznaminus))
                return false;
            if (copy_here &&
                !rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, lmat, lmag, po_den(lcena)))
                return false;
            db::WorkArea& j = journal_area_or_throw("TRANMAG");
            db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + starsza));
            t.go_to(old);
            if (_ujemna == 0 || starsza == had)
                t.delete_record();
            else
                db::put_field(t, "ilosc", Value(nadmiar));
            return true;
        };
        while (oktowanalit(cBaza, mat, mag) && pozostalo > 0) {
            db::WorkArea& lw = cBaza == "STAN_MAG" ? s : tm;
            detail::Rec lot(lw);
            const std::string lmat = lot.text("material");
            const int lmag = static_cast<int>(lot.num("magazyn"));
            const double lcena = lot.num("cena");
            const uint32_t old = find_old_share(lmat, lmag, lcena, pozgl_ztym, {}, true);
            if (old) {
                const uint32_t at = lw.recno();
                // A lot of STAN_MAG gets its own copy; a lot of the journal's own is its copy.
                if (!give_back(old, lmat, lmag, lcena, cBaza == "STAN_MAG")) return false;
                // The copy of a journal-only lot is that lot itself; put the walk back on it.
                lw.go_to(at);
            }
            skiptowanalit(-1, cBaza);
        }
        std::vector<uint32_t> passed;
        while (pozostalo > 0) {
            const uint32_t old = find_old_share(mat, mag, std::nullopt, pozgl_ztym, passed);
            if (!old) break;
            s.go_to(card_rec);
            t.go_to(old);
            const double cena = tym.num("cena");
            if (!towappetran(mat, cena, mag, false)) {
                passed.push_back(old);
                continue;
            }
            if (!give_back(old, mat, mag, po_den(cena), false)) return false;
        }
        if (czy_recepty && !move_component_card(mat, mag, std::fabs(c._ilosc) * per_unit))
            return false;
        if (_ujemna == 0) {
            // First the shares of the older lots the lowering did not reach, as they stood,
            // then those it gave back in part, from the oldest lot on.
            for (t.go_top(); !t.eof(); t.skip(1)) {
                if (t.table().deleted() || tym.num("mag_new") == 0 ||
                    tym.text("material") != code(mat) || tym.num("magazyn") != mag ||
                    tym.text("nr_poz_gl") != pozgl_ztym)
                    continue;
                const uint32_t at = t.recno();
                if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, tym.num("ilosc"), mat, mag,
                                tym.num("cena")))
                    return false;
                t.go_to(at);
            }
            for (auto st = stays.rbegin(); st != stays.rend(); ++st)
                if (!zap_do_poz(c, c.bez_zapisu, pierwszy_ok, st->q, st->mat, st->mag, st->cena,
                                poznaminus))
                    return false;
        }
        if (!czy_recepty) break;
        skl->skip(1);
    }
    return true;
}

}  // namespace stock
