// The records of STAN_MAG: seek keys, the creation of a card or analytic record (ZROB_APPE),
// prices rounded for keys and comparisons, the two record-pointer probes used before analytic
// records are deleted and by the FIFO analysis, the quantity log of the goods card and the
// inert key handler.
//
// Invariants: ZROB_APPE writes every field of its table in one go on a record the append has
// locked, so another station never sees a half-filled card; the probes put the record pointer
// back on every path.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/field_positions.h"
#include "platform/db/kept_area.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "stock/journal/journal_internal.h"
#include "stock/records/fields.h"
#include "stock/records/records.h"

using namespace platform;

namespace stock {
namespace detail {

void mark_changed(Rec& r) {
    const bool card = r.text("filt") == kCardFilt;
    r.put("imp_status", Value(card ? db::get_import(false) : 0.0));
    r.put("stat_kwar", Value(""));
}

bool is_record_of(const Rec& r, std::string_view filt, std::string_view material, int magazyn) {
    return is_record_of(r, filt, material, magazyn, suite::przeds(), suite::zaklad());
}

WholeTable::WholeTable(db::WorkArea& w)
    : w_(w), filter_(w.filter_text()), scopes_(&w, db::KeepArea::kScopes) {
    db::db_set_scope(w_, 255, Value());
    if (!filter_.empty()) w_.set_filter("");
}

WholeTable::~WholeTable() {
    if (!filter_.empty()) w_.set_filter(filter_);
}

namespace {

// The positions of the fields is_record_of compares.
struct RecordOfFields {
    int filt, material, magazyn, przeds, zaklad;
};

// The record w stands on is of the kind, goods item, warehouse, enterprise and branch (the
// warehouse field compared first with magazyn_text, when given, as written; the record's bytes
// at leading_at first with `leading`, when given, the five fields as written).
bool stands_on_record_of(db::WorkArea& w, const RecordOfFields& f, std::string_view filt,
                         std::string_view material, int magazyn, std::string_view przeds,
                         std::string_view zaklad, std::string_view magazyn_text = {},
                         std::string_view leading = {}, size_t leading_at = 0) {
    if (w.eof()) return false;
    // The text fields are compared as stored (a walk over a goods item's lots asks this of
    // each record it passes); the goods code is stored padded to its width.
    db::Table& t = w.table();
    if (!leading.empty() && t.image().substr(leading_at, leading.size()) == leading) return true;
    const std::string_view code = t.raw(f.material);
    if (code.size() != 13) return false;
    const size_t given = std::min(material.size(), code.size());
    return code.substr(0, given) == material.substr(0, given) &&
           code.find_first_not_of(' ', given) == std::string_view::npos && t.raw(f.filt) == filt &&
           t.raw(f.przeds) == przeds && t.raw(f.zaklad) == zaklad &&
           ((!magazyn_text.empty() && t.raw(f.magazyn) == magazyn_text) ||
            db::field_num_at(w, f.magazyn) == magazyn);
}

// The text of a number as this program writes it into field i, when the field read back gives
// the number; empty when not (a number too wide shows stars).
std::string written_text(db::WorkArea& w, int i, double n) {
    const db::Field& f = w.table().fields().at(static_cast<size_t>(i));
    if (f.type != 'N' && f.type != 'F') return {};
    // The texts last worked out, by the field's form and the number (a save asks the same few
    // of every line's walk).
    struct Known {
        char type = 0;
        int length = 0, decimals = 0;
        uint64_t bits = 0;
        std::string text;
    };
    static std::array<Known, 4> known;
    static size_t next = 0;
    const uint64_t bits = std::bit_cast<uint64_t>(n);
    for (const Known& k : known)
        if (k.type == f.type && k.length == f.length && k.decimals == f.decimals && k.bits == bits)
            return k.text;
    std::string text = platform::str(n, f.length, f.decimals);
    if (text.size() != static_cast<size_t>(f.length) || text.find('*') != std::string::npos ||
        db::decode_field(f, text).as_num() != n)
        text.clear();
    known[next] = {f.type, f.length, f.decimals, bits, text};
    next = (next + 1) % known.size();
    return text;
}

}  // namespace

// The fields is_record_of compares and the fields a walk over the records of STAN_MAG reads,
// by positions found once for each table.
constexpr std::array<std::string_view, 5> kRecordOfFields = {"filt", "material", "magazyn",
                                                             "przeds", "zaklad"};
constexpr std::array<std::string_view, 7> kWalkFields = {"filt",   "material", "magazyn", "przeds",
                                                         "zaklad", "ilosc",    "cena"};

bool is_record_of(const Rec& r, std::string_view filt, std::string_view material, int magazyn,
                  std::string_view przeds, std::string_view zaklad) {
    db::WorkArea& w = r.area();
    if (w.eof()) return false;
    static db::FieldPositions<kRecordOfFields.size()> positions(kRecordOfFields);
    const auto& at = positions.in(w);
    const RecordOfFields f{at[0], at[1], at[2], at[3], at[4]};
    return stands_on_record_of(w, f, filt, material, magazyn, przeds, zaklad);
}

StockFields::StockFields(db::WorkArea& w) {
    static db::FieldPositions<kWalkFields.size()> positions(kWalkFields);
    const auto& at = positions.in(w);
    filt = at[0];
    material = at[1];
    magazyn = at[2];
    przeds = at[3];
    zaklad = at[4];
    ilosc = at[5];
    cena = at[6];
}

bool is_record_of(db::WorkArea& w, const StockFields& f, std::string_view filt,
                  std::string_view material, int magazyn, std::string_view przeds,
                  std::string_view zaklad) {
    return stands_on_record_of(w, {f.filt, f.material, f.magazyn, f.przeds, f.zaklad}, filt,
                               material, magazyn, przeds, zaklad);
}

LotWalkTexts::LotWalkTexts(db::WorkArea& w, const StockFields& f, std::string_view filt,
                           std::string_view material, int mag, std::string_view przeds,
                           std::string_view zaklad)
    : magazyn(written_text(w, f.magazyn, mag)), zero(written_text(w, f.ilosc, 0.0)) {
    // The enterprise, branch, kind, goods code and warehouse lie one after another in the
    // goods register: a lot of the walk holds them there as one run of bytes. Each text field
    // must take its text whole (the goods code padded to its width), as the field-by-field
    // test asks.
    const auto& fields = w.table().fields();
    const int at[] = {f.przeds, f.zaklad, f.filt, f.material, f.magazyn};
    const std::string_view code = material.substr(0, std::min<size_t>(material.size(), 13));
    const std::string_view texts[] = {przeds, zaklad, filt, code, magazyn};
    if (magazyn.empty()) return;
    std::string run;
    const size_t first = fields.at(static_cast<size_t>(f.przeds)).offset;
    for (size_t i = 0; i < std::size(at); ++i) {
        const db::Field& fd = fields.at(static_cast<size_t>(at[i]));
        const size_t width = static_cast<size_t>(fd.length);
        if (fd.offset != first + run.size()) return;
        const bool goods = at[i] == f.material;
        if (goods ? width != 13 || texts[i].size() > width : texts[i].size() != width) return;
        run.append(texts[i]);
        run.append(width - texts[i].size(), ' ');
    }
    leading = std::move(run);
    leading_at = first;
}

bool is_record_of(db::WorkArea& w, const StockFields& f, const LotWalkTexts& texts,
                  std::string_view filt, std::string_view material, int magazyn,
                  std::string_view przeds, std::string_view zaklad) {
    return stands_on_record_of(w, {f.filt, f.material, f.magazyn, f.przeds, f.zaklad}, filt,
                               material, magazyn, przeds, zaklad, texts.magazyn, texts.leading,
                               texts.leading_at);
}

bool no_quantity(db::WorkArea& w, const StockFields& f, const LotWalkTexts& texts) {
    if (!texts.zero.empty() && w.table().raw(f.ilosc) == texts.zero) return true;
    return db::field_num_at(w, f.ilosc) == 0;
}

}  // namespace detail

using detail::Rec;

db::WorkArea& stan_mag() {
    static db::KeptArea kept("stan_mag");
    db::WorkArea* w = kept.find();
    if (!w) throw RuntimeError("STAN_MAG", "the goods register is not open");
    return *w;
}

bool price_history() {
    using namespace memvar::literals;
    return !memvar::log("sp_ceny"_mv);
}

namespace {

// A seek key of the goods register built in one piece: the enterprise and branch, the kind,
// the goods code padded (or cut) to its 13 characters, the price text (if any) and the
// warehouse, put into the collation form at once.
std::string goods_key(std::string_view przeds, std::string_view zaklad, std::string_view filt,
                      std::string_view material, std::string_view price, int magazyn) {
    std::string plain;
    plain.reserve(przeds.size() + zaklad.size() + filt.size() + 13 + price.size() + 3);
    plain.append(przeds).append(zaklad).append(filt);
    plain.append(material.substr(0, std::min<size_t>(material.size(), 13)));
    plain.append(13 - std::min<size_t>(material.size(), 13), ' ');
    plain.append(price);
    append_warehouse(plain, magazyn);
    text::pl_in_place(plain);
    return plain;
}

}  // namespace

std::string card_key(std::string_view material, double cena, int magazyn) {
    // With price history every card has the price 0, its text worked out once.
    static const std::string zero = str(0.0, 13, 2);
    const bool history = price_history();
    return goods_key(suite::przeds(), suite::zaklad(), kCardFilt, material,
                     history ? zero : str(cena, 13, 2), magazyn);
}

std::string analytic_key(std::string_view material, double cena, int magazyn) {
    return goods_key(suite::przeds(), suite::zaklad(), kAnalyticFilt, material, str(cena, 13, 2),
                     magazyn);
}

std::string goods_wh_key(std::string_view filt, std::string_view material, int magazyn) {
    return goods_key(suite::przeds(), suite::zaklad(), filt, material, {}, magazyn);
}

std::string goods_wh_key(std::string_view filt, std::string_view material, int magazyn,
                         std::string_view przeds, std::string_view zaklad) {
    return goods_key(przeds, zaklad, filt, material, {}, magazyn);
}

bool zrob_appe(std::string_view _mm, double _cc, int _mg, bool _czy_synt, bool _z_odbl,
               bool czy_zap_rec, bool with_barcode) {
    db::WorkArea& w = stan_mag();
    db::AreaGuard selected(w.number());
    Rec r(w);
    // The goods data of the record the caller stands on.
    const char* copied[] = {"grupa", "nazwa_mat", "jm",      "uwagi",    "cena1",      "cena2",
                            "cena3", "narzut",    "waluta",  "czy_brut", "vat_symbol", "sww",
                            "pkwiu", "skladniki", "typ_rec", "ryczalt",  "opis",       "aktualny"};
    std::vector<Value> from;
    for (const char* f : copied) from.push_back(r.get(f));
    const Value barcode = with_barcode ? r.get("kodpaskowy") : Value();
    // A card is the same goods item in another warehouse: its tax marks (the GTU mark, the
    // second VAT rate) are the goods', whichever warehouse it sells from.
    const char* goods_marks[] = {"oz_tow_gtu", "vat_symb_2"};
    std::vector<std::pair<const char*, Value>> marks;
    if (_czy_synt) {
        for (const char* f : goods_marks)
            if (w.field_index(f) >= 0) marks.emplace_back(f, r.get(f));
        for (const char* f : kKeptInAnotherWarehouse)
            if (w.field_index(f) >= 0) marks.emplace_back(f, r.get(f));
    }
    if (!czy_zap_rec) {
        from[13] = Value(std::string(static_cast<size_t>(r.width("skladniki")), ' '));
        from[14] = Value(0.0);
    }
    // The record is made whole in memory and appended in one write: a blank record, left by a
    // station that died between the append and the write of its fields, would stand in the
    // stock register. Under a lock of the whole table the other locks are kept: releasing them
    // would give up the table lock in the middle of the caller's update.
    db::Table& t = w.table();
    const bool table_locked = t.file_locked();
    db::NewRecord n(t);
    auto blank = [&](const char* f) {
        return Value(std::string(static_cast<size_t>(r.width(f)), ' '));
    };
    n.put("przeds", Value(suite::przeds()));
    n.put("zaklad", Value(suite::zaklad()));
    n.put("filt", Value(std::string(_czy_synt ? kCardFilt : kAnalyticFilt)));
    n.put("material", Value(std::string(_mm)));
    n.put("grupa", from[0]);
    n.put("nazwa_mat", from[1]);
    n.put("cena", Value(_cc));
    n.put("magazyn", Value(_mg));
    if (_czy_synt) {
        for (size_t i = 2; i < std::size(copied); ++i) n.put(copied[i], from[i]);
        if (with_barcode) n.put("kodpaskowy", barcode);
        for (const auto& [f, v] : marks) n.put(f, v);
        n.put("imp_status", Value(db::get_import(false)));
    } else {
        n.put("jm", blank("jm"));
        n.put("uwagi", blank("uwagi"));
        n.put("cena1", from[4]);
        n.put("cena2", from[5]);
        n.put("cena3", from[6]);
        n.put("narzut", Value(0.0));
        n.put("waluta", Value("   "));
        n.put("czy_brut", Value(false));
        n.put("vat_symbol", Value(" "));
        n.put("sww", blank("sww"));
        n.put("pkwiu", blank("pkwiu"));
        n.put("skladniki", blank("skladniki"));
        n.put("typ_rec", Value(0.0));
        n.put("ryczalt", Value(0.0));
        n.put("opis", Value(""));
        n.put("aktualny", from[17]);
        n.put("imp_status", Value(0.0));
    }
    n.put("stat_kwar", Value(""));
    // Every number the record is not given above (its quantity, the quantity taken off, the
    // reservation ...) holds 0, never blanks.
    for (int i = 0; i < t.field_count(); ++i) {
        const char type = t.fields()[static_cast<size_t>(i)].type;
        if (type != 'N' && type != 'F') continue;
        const std::string_view raw = n.raw(i);
        if (raw.find_first_not_of(' ') == std::string_view::npos) n.put(i, Value(0.0));
    }
    return db::_appe_image(n.image(), _z_odbl && !table_locked);
}

double stanmag_cena(std::optional<double> kwota) {
    if (!kwota) return e_round(Rec(stan_mag()).num("cena"), 2);
    return e_round(*kwota, 2);
}

double po_den(double kwota) {
    return e_round(kwota, 2);
}

bool jest_choc_jeden(std::string_view _mat, int _mag) {
    db::WorkArea& w = *db::areas().current();
    Rec r(w);
    detail::DeletedHidden hidden;
    db::KeepArea back(&w, db::KeepArea::kRecord);
    int count = 0;
    if (w.seek(Value(goods_wh_key(kAnalyticFilt, _mat, _mag)))) {
        count = 1;
        w.skip(1);
        if (detail::is_record_of(r, kAnalyticFilt, _mat, _mag)) count = 2;
    }
    return count > 1;
}

namespace {

// The record the skip forward from where w stands would land on, looked at in the bytes the
// table holds in memory without moving: 1 when `same` (a test of the record the table shows)
// holds for it, 0 when not (or the order ends), -1 when a record on the way is not in memory
// (or the area has a filter, a change not written or no order), so the skips must look.
template <class Same>
int next_is(db::WorkArea& w, const Same& same) {
    db::Order* order = w.order();
    db::Table& t = w.table();
    if (!order || w.eof() || w.bof() || !w.filter_text().empty() || t.dirty()) return -1;
    const uint32_t from = w.recno();
    uint32_t n = order->next(from);
    std::string_view shown;
    while (n) {
        shown = t.stored_view(n);
        if (shown.empty()) return -1;
        if (shown[0] != db::kDeletedMark) break;
        // The order finds the deleted record's place by its key, from the bytes looked at.
        db::Table::ShownImage show(t, shown);
        n = order->next(n);
    }
    if (!n) return 0;
    db::Table::ShownImage show(t, shown);
    const bool passes = same();
    // The order's place is put back on the record w stands on, where the skip that mostly
    // follows starts from (it would find its place again by the record's key).
    for (uint32_t p = order->prev(n); p && p != from; p = order->prev(p)) {
    }
    return passes ? 1 : 0;
}

// Whether the record after the one STAN_MAG stands on passes `same`; the pointer comes back.
template <class Same>
bool next_passes(const Same& same) {
    db::WorkArea& w = stan_mag();
    detail::DeletedHidden hidden;
    if (const int next = next_is(w, same); next >= 0) {
        // As after the skips there and back: the area stands where it stood, nothing found.
        w.set_found(false);
        return next == 1;
    }
    const uint32_t rec = w.recno();
    w.skip(1);
    const bool passes = same();
    // Past the last record the runtime's skip back lands on the last one, where we came from.
    if (w.eof())
        w.go_to(rec);
    else
        w.skip(-1);
    return passes;
}

}  // namespace

bool czy_ten_sam(std::string_view _mater, int _mag) {
    db::WorkArea& w = stan_mag();
    return next_passes([&] { return detail::is_record_of(Rec(w), kAnalyticFilt, _mater, _mag); });
}

namespace detail {

bool next_is_lot_of(const StockFields& f, const LotWalkTexts& texts, std::string_view material,
                    int magazyn, std::string_view przeds, std::string_view zaklad) {
    db::WorkArea& w = stan_mag();
    return next_passes([&] {
        return is_record_of(w, f, texts, kAnalyticFilt, material, magazyn, przeds, zaklad);
    });
}

}  // namespace detail

bool zap_il() {
    const double d = Rec(stan_mag()).num("ilosc") - memvar::num("old_il");
    if (d != 0)
        fs::raport(6000,
                   "\"" + padr(memvar::text("get_mater"), 13) + "\" il." + alltrim(str(d, 13, 5)));
    return true;
}

void klaw1() {}

namespace {

const expr::Registrar reg_klaw1("KLAW1", [](expr::Args&) {
    klaw1();
    return Value();
});
const expr::Registrar reg_stanmag_cena("STANMAG_CENA", [](expr::Args& a) {
    return Value(stanmag_cena(a[0].is_num() ? std::optional<double>(a[0].num()) : std::nullopt), 13,
                 2);
});
const expr::Registrar reg_po_den("PO_DEN",
                                 [](expr::Args& a) { return Value(po_den(a[0].as_num()), 13, 2); });

}  // namespace

}  // namespace stock
