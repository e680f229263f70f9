// The stock effect of one document line during a save, by its movement kind: the journal
// copies of the goods' card and (with price history, except for sales issues, whose lots the
// lot analysis moves) of the lot of the line's price change their on-hand quantity, and give
// back what the line took off while the document was edited. A lot's date only moves forward;
// a move or a price correction hands the issuing lot's date to its receiving side.
#include <algorithm>
#include <array>
#include <vector>
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

#include "platform/db/dbf_format.h"
#include "platform/db/field_positions.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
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

namespace {

constexpr std::string_view kService = "u";
constexpr std::string_view kShareNumber = "    0";

struct LineOfSource {
    std::string material;
    int magazyn = 0;
    double cena = 0;
};

db::WorkArea& source(std::string_view name) {
    // The two sources every line of a save is moved from, each the area found last while no
    // table was opened into it or closed there.
    static db::KeptArea lines("TYMCZAS"), items("POZYCJE");
    db::KeptArea* kept = name == "TYMCZAS" ? &lines : name == "POZYCJE" ? &items : nullptr;
    db::WorkArea* w = kept ? kept->find() : db::areas().find(name);
    if (!w)
        throw platform::RuntimeError("AKT_ST_TOW",
                                     "the table " + std::string(name) + " is not open");
    return *w;
}

// A source line's fields read by a movement, by positions found once for the source's table
// (the fields a table lacks are the error a look-up by name gives, when read).
struct LineFields {
    static constexpr std::array<std::string_view, 15> kNames = {
        "material", "magazyn", "cena",      "mag_new", "old_cena",  "old_cw",   "opakowanie",
        "mag_opak", "cen_opak", "grupa",    "il_analit", "ilosc",   "nr_poz",   "old_ilosc",
        "pocz_ilosc"};
    db::WorkArea& w;
    const db::FieldPositions<kNames.size()>& at;
    explicit LineFields(db::WorkArea& area) : w(area), at(positions().in(area)) {}
    std::string text(size_t i) const { return db::field_text_at(w, at[i]); }
    double num(size_t i) const { return db::field_num_at(w, at[i]); }

  private:
    static db::FieldPositions<kNames.size()>& positions() {
        static db::FieldPositions<kNames.size()> p(kNames);
        return p;
    }
};

consteval size_t line_field(std::string_view name) {
    return db::field_slot(LineFields::kNames, name);
}

LineOfSource read_line(std::string_view kind, const AktStTowArgs& a) {
    const LineFields r(source(a.cBaza));
    LineOfSource l;
    const std::string_view base = a.cBaza;
    if (base == "TYMCZAS") {
        l.material = r.text(line_field("material"));
        l.magazyn = static_cast<int>(a.lNewMag ? r.num(line_field("mag_new"))
                                               : r.num(line_field("magazyn")));
        l.cena = kind == kRozchodWew && a.lZmCeny ? r.num(line_field("old_cena"))
                                                  : r.num(line_field("cena"));
    } else if (base == "POZYCJE") {
        l.material = r.text(line_field("material"));
        l.magazyn = static_cast<int>(r.num(line_field("magazyn")));
        l.cena = kind == kPrzychod && a.lZmCeny ? r.num(line_field("old_cw"))
                                                : po_den(r.num(line_field("cena")));
    } else if (base == "TYMOPAK") {
        l.material = r.text(line_field("opakowanie"));
        l.magazyn = static_cast<int>(r.num(line_field("mag_opak")));
        l.cena = r.num(line_field("cen_opak"));
    } else {
        l.material = r.text(line_field("material"));
        l.magazyn = static_cast<int>(r.num(line_field("magazyn")));
        l.cena = po_den(r.num(line_field("cena")));
    }
    l.cena = po_den(l.cena);
    return l;
}

}  // namespace

namespace {

// What a movement does to a journal copy of a stock record: its quantity goes from p1 to n1,
// and its taken-off quantity moves by what zdj_ile_dod gives for release, p, p and n.
struct CopyMove {
    std::string release = std::string(kPrzychod);
    double p = 0, n = 0, p1 = 0, n1 = 0;
};

CopyMove copy_move(std::string_view kind, const AktStTowArgs& a) {
    CopyMove m;
    const std::string_view base = a.cBaza;
    const bool issue = issue_like(kind);
    if (a.aIlosci) {
        m.release = base == "TYMOPAK" ? std::string(kPrzychod) : std::string(kind);
        m.p = m.p1 = (*a.aIlosci)[0];
        m.n = m.n1 = (*a.aIlosci)[2];
    } else {
        const LineFields line(source(a.cBaza));
        const bool service = base != "TYMOPAK" && line.text(line_field("grupa")) == kService;
        if (service) {
            // A service moves no stock.
        } else if (base == "POZYCJE") {
            const double q = a.l_rec_skl ? line.num(line_field("il_analit"))
                                         : line.num(line_field("ilosc"));
            const bool share = line.text(line_field("nr_poz")) == kShareNumber && !a.l_rec_skl;
            m.p = m.n = q;
            m.p1 = 0;
            if (issue) {
                if (share) {
                    m.n1 = -q;
                } else {
                    m.n1 = q;
                    m.release = kRozchodWew;
                }
            } else {
                m.n1 = share ? q : -q;
            }
        } else if (base == "TYMCZAS") {
            const double old = line.num(line_field("old_ilosc"));
            // A price correction's lots move the part of its quantity still on hand when it
            // was entered (il_analit); its value covers the whole quantity corrected.
            const double now =
                a.lZmCeny ? line.num(line_field("il_analit")) : line.num(line_field("ilosc"));
            // What the editing held off for the row is its change beyond the stored quantity
            // (old_ilosc), also on the old price's lot of a price correction; the new price's
            // lot of a correction had nothing held off.
            m.p = a.lZmCeny && !issue ? 0 : old;
            m.n = now;
            if (issue) {
                m.release = kRozchodWew;
                m.p1 = -old;
                m.n1 = -now;
            } else {
                m.p1 = old;
                m.n1 = now;
            }
        } else {
            m.release = kind;
            m.p = line.num(line_field("pocz_ilosc"));
            m.n = line.num(line_field("ilosc"));
            m.p1 = kind == kRozchodWew ? -m.p : m.p;
            m.n1 = kind == kRozchodWew ? -m.n : m.n;
        }
    }
    return m;
}

// The copy's fields, by positions found once for the journal's stock table.
constexpr std::array<std::string_view, 4> kCopyFields = {"ilosc", "zdjety", "filt", "data_fifo"};
db::FieldPositions<kCopyFields.size()>& copy_positions() {
    static db::FieldPositions<kCopyFields.size()> at(kCopyFields);
    return at;
}

// The quantities tr_towilosci(kind, a) puts into a copy without a fifo date to carry, written
// instead into the image of a copy of journal table j before it is appended: the copy appended
// then reads as the copy appended and put by it. False (the image as it was) where that could
// differ from the puts that follow the append: a quantity field missing or of another type than
// a number's, a release whose taken-off amount shows a message, or anything that throws
// (reading the line, encoding a number too wide); the puts after the append meet those as
// ever.
bool move_in_image(std::string_view kind, const AktStTowArgs& a, db::WorkArea& j,
                   std::string& image) {
    const auto& at = copy_positions().in(j);
    const int ilosc = at.found(db::field_slot(kCopyFields, "ilosc"));
    const int zdjety = at.found(db::field_slot(kCopyFields, "zdjety"));
    if (ilosc < 0 || zdjety < 0 || ilosc == zdjety) return false;
    const auto& fields = j.table().fields();
    const db::Field& fi = fields[static_cast<size_t>(ilosc)];
    const db::Field& fz = fields[static_cast<size_t>(zdjety)];
    const auto number = [](const db::Field& f) { return f.type == 'N' || f.type == 'F'; };
    if (!number(fi) || !number(fz)) return false;
    const size_t li = static_cast<size_t>(fi.length), lz = static_cast<size_t>(fz.length);
    if (fi.offset + li > image.size() || fz.offset + lz > image.size()) return false;
    // Encoded aside over the bytes they replace, as a put encodes them.
    std::string qi = image.substr(fi.offset, li), qz = image.substr(fz.offset, lz);
    try {
        const CopyMove m = copy_move(kind, a);
        const std::string_view r = m.release;
        if (!(r == kPrzychod || r == kUjemnyRozchod || issue_like(r) || r == "nic" ||
              r == "nic_zk"))
            return false;
        // As field_num_at reads a numeric field of the record appended with this image.
        const double was_i = db::decode_number(qi);
        const double was_z = db::decode_number(qz);
        db::encode_number(fi, was_i - m.p1 + m.n1, qi.data());
        db::encode_number(
            fz, was_z - zdj_ile_dod(m.release, Value(a.nOperKier), m.p, m.p, m.n, a.cBaza),
            qz.data());
    } catch (...) {
        return false;
    }
    std::copy_n(qi.data(), li, image.data() + fi.offset);
    std::copy_n(qz.data(), lz, image.data() + fz.offset);
    return true;
}

}  // namespace

bool tr_towilosci(std::string_view kind, const AktStTowArgs& a) {
    static KeptJournalArea copies("TRANMAG");
    db::WorkArea& j = copies();
    const CopyMove m = copy_move(kind, a);
    const auto& at = copy_positions().in(j);
    const int ilosc = at[db::field_slot(kCopyFields, "ilosc")];
    const int zdjety = at[db::field_slot(kCopyFields, "zdjety")];
    const double new_ilosc = db::field_num_at(j, ilosc) - m.p1 + m.n1;
    const double new_zdjety = db::field_num_at(j, zdjety) -
                              zdj_ile_dod(m.release, Value(a.nOperKier), m.p, m.p, m.n, a.cBaza);
    // The stock table's quantities keep the width other programs read: a change it cannot hold
    // refuses the save with its goods named, before the copy is changed (the save then leaves
    // nothing of the document), never a data width error half-way.
    if (!db::number_fits(j, "ilosc", new_ilosc) || !db::number_fits(j, "zdjety", new_zdjety)) {
        platform::tk::kom3(
            Value::array({Value("Ilos`c` towaru: " + platform::alltrim(db::field_text(j, "material")) +
                                " w magazynie: " +
                                platform::alltrim(platform::str(db::field_num(j, "magazyn"), 3)) +
                                " przekracza zakres kartoteki magazynowej."),
                          Value("Dokument nie zostanie zapisany !")}),
            0, 0, 4);
        return false;
    }
    j.put(ilosc, Value(new_ilosc));
    j.put(zdjety, Value(new_zdjety));
    const bool lot =
        db::field_text_at(j, at[db::field_slot(kCopyFields, "filt")]) == kAnalyticFilt;
    const int df = at.found(db::field_slot(kCopyFields, "data_fifo"));
    const bool dated = df >= 0 && j.table().fields()[static_cast<size_t>(df)].type == 'D';
    if (lot && dated && a._data_fifo && a._data_fifo->is_date() &&
        a._data_fifo->date() > j.get(df).date())
        j.put(df, *a._data_fifo);
    if (lot && a._data_fifo && (kind == kPrzesuniecie || (kind == kRozchodWew && a.lZmCeny)))
        *a._data_fifo = dated ? j.get(df) : Value(platform::Date{});
    return true;
}

namespace {

// A lot of a goods item, warehouse and price: a record of STAN_MAG, or a new one of the journal.
struct LotAt {
    bool journal = false;
    uint32_t recno = 0;
};

// The lots of the line's goods item and warehouse at its price, in the order the lots are
// taken in: those of STAN_MAG in lot order, then those the journal made in this save.
std::vector<LotAt> lots_of_price(const LineOfSource& l) {
    std::vector<LotAt> out;
    db::WorkArea& s = stan_mag();
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    db::KeepArea keep_s(&s, db::KeepArea::kOrderRecord);
    db::KeepArea keep_j(&j, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    const std::string mat = code(l.material);
    const auto same = [&](db::WorkArea& w) {
        detail::Rec r(w);
        return r.text("filt") == kAnalyticFilt && r.text("material") == mat &&
               r.num("magazyn") == l.magazyn;
    };
    s.set_order(lot_order());
    for (bool at = s.seek(Value(goods_wh_key(kAnalyticFilt, l.material, l.magazyn)));
         at && !s.eof() && same(s); s.skip(1)) {
        detail::Rec r(s);
        if (r.text("przeds") != platform::suite::przeds() ||
            r.text("zaklad") != platform::suite::zaklad())
            break;
        if (po_den(r.num("cena")) == l.cena) out.push_back({false, s.recno()});
    }
    j.set_order(3);
    for (bool at = j.seek(Value(platform::text::_pl("N" + tran_lots_prefix(l.material, l.magazyn))));
         at && !j.eof() && same(j) && detail::Rec(j).num("TRANRECNO") == 0; j.skip(1))
        if (po_den(detail::Rec(j).num("cena")) == l.cena) out.push_back({true, j.recno()});
    return out;
}

// The journal copy of a lot made current in TRANMAG (its own copy: another lot of the same
// price has its own); 0 when it could not be made.
uint32_t copy_of(const LotAt& lot, const LineOfSource& l) {
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    if (lot.journal) {
        j.go_to(lot.recno);
        return lot.recno;
    }
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsPriceWh);
    s.go_to(lot.recno);
    if (!rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, code(l.material), l.magazyn,
                  l.cena))
        return 0;
    return j.recno();
}

// An issue-like line's lot side when several lots share its price. The lot the editor's
// booking held the line's quantity on (the first of the price by key) gives it back, and takes
// the lot date a receipt brings, as with one lot; the quantity itself is taken from the lots of
// the price in their order, each as far as it holds and none below zero, what they all lack from
// the last one; a quantity given back (an issue lowered or deleted in an edit) goes to the last
// one, which an issue takes from last. A move or a price correction hands on the date of the
// last lot it took from.
bool issue_over_lots(std::string_view kind, const AktStTowArgs& a, const LineOfSource& l) {
    if (!dajtrstmg0(l.material, l.magazyn, l.cena)) return false;
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    const uint32_t held = j.recno();
    const CopyMove m = copy_move(kind, a);
    if (!tr_towilosci(kind, a)) return false;
    const std::vector<LotAt> lots = lots_of_price(l);
    const double d = m.n1 - m.p1;
    if (lots.size() < 2 || d == 0) return true;
    j.go_to(held);
    db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") - d));
    uint32_t last = 0;
    const auto move_on = [&](const LotAt& lot, double by) {
        const uint32_t c = copy_of(lot, l);
        if (c == 0) return false;
        db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + by));
        last = c;
        return true;
    };
    if (d > 0) {
        if (!move_on(lots.back(), d)) return false;
    } else {
        double left = -d;
        for (const LotAt& lot : lots) {
            if (left <= 0) break;
            const uint32_t c = copy_of(lot, l);
            if (c == 0) return false;
            const double take = std::min(std::max(db::field_num(j, "ilosc"), 0.0), left);
            if (take <= 0) continue;
            db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") - take));
            left = platform::e_round(left - take, 5);
            last = c;
        }
        if (left > 0 && !move_on(lots.back(), -left)) return false;
    }
    j.go_to(last);
    if (a._data_fifo && (kind == kPrzesuniecie || (kind == kRozchodWew && a.lZmCeny))) {
        const int df = j.table().field_index("data_fifo");
        const bool dated = df >= 0 && j.table().fields()[static_cast<size_t>(df)].type == 'D';
        *a._data_fifo = dated ? j.get(df) : Value(platform::Date{});
    }
    return true;
}

}  // namespace

bool akt_st_tow(std::string_view kind, const AktStTowArgs& a) {
    if (kind == "nic") return true;
    const bool history = price_history();
    const bool lots = history && kind != kRozchod && kind != kUjemnyRozchod;
    const bool new_price = !history && kind == kPrzychod && a.lZmCeny;
    const LineOfSource l = read_line(kind, a);
    db::WorkArea& s = stan_mag();
    // STAN_MAG's order, scopes and record and the selected area come back on every exit.
    db::KeepArea saved(&s, db::KeepArea::kAll);
    db::areas().select_area(s.number());
    s.set_order(kOrderGoodsPriceWh);
    detail::DeletedHidden hidden;
    const double card_price = history ? 0.0 : l.cena;
    bool found = false;
    if (!new_price) {
        found = s.seek(Value(card_key(l.material, card_price, l.magazyn)));
        if (a.card) *a.card = found ? s.recno() : 0;
        if (!found) {
            komnotznal(l.material, l.magazyn,
                       history ? std::nullopt : std::optional<double>(l.cena));
            return false;
        }
    } else {
        // The card of the new price may not exist yet: the recipe type is the goods'.
        s.set_order(kOrderGoodsWh);
        found = s.seek(Value(goods_wh_key(kCardFilt, l.material, l.magazyn)));
        s.set_order(kOrderGoodsPriceWh);
    }
    // The recipe type by its position, found once for the goods register.
    static constexpr std::array<std::string_view, 1> kRecipeType = {"typ_rec"};
    static db::FieldPositions<kRecipeType.size()> recipe_type_at(kRecipeType);
    if (found && db::field_num_at(s, recipe_type_at.in(s)[0]) == 2) return true;
    AktStTowArgs card_args = a;
    card_args._data_fifo = nullptr;
    card_args.card = nullptr;
    // A card's copy made here from the card is appended with its quantities moved, as the puts
    // of tr_towilosci right after the append would leave it (a copy found gets them put).
    bool moved = false;
    const auto move_card = [&](db::WorkArea& j, std::string& image) {
        moved = move_in_image(kind, card_args, j, image);
    };
    const NewJournalRecord fill(move_card);
    const bool copied = new_price ? dajtrstmg1(l.material, l.magazyn, l.cena)
                                  : stock2tran(kCardFilt, platform::padr(l.material, 13), l.magazyn,
                                               card_price, fill);
    if (!copied) return false;
    if (!moved && !tr_towilosci(kind, card_args)) return false;
    if (lots && issue_like(kind)) return issue_over_lots(kind, a, l);
    if (lots) {
        if (!dajtrstmg0(l.material, l.magazyn, l.cena)) return false;
        if (!tr_towilosci(kind, a)) return false;
    }
    return true;
}

}  // namespace stock
