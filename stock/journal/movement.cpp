// The stock effect of one document line during a save, by its movement kind: the journal
// copies of the goods' card and (with price history, except for sales issues, whose lots the
// lot analysis moves) of the lot of the line's price change their on-hand quantity, and give
// back what the line took off while the document was edited. A lot's date only moves forward;
// a move or a price correction hands the issuing lot's date to its receiving side.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include <array>

#include "platform/db/field_positions.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/workarea.h"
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
    if (a.cBaza == "TYMCZAS") {
        l.material = r.text(line_field("material"));
        l.magazyn = static_cast<int>(a.lNewMag ? r.num(line_field("mag_new"))
                                               : r.num(line_field("magazyn")));
        l.cena = kind == kRozchodWew && a.lZmCeny ? r.num(line_field("old_cena"))
                                                  : r.num(line_field("cena"));
    } else if (a.cBaza == "POZYCJE") {
        l.material = r.text(line_field("material"));
        l.magazyn = static_cast<int>(r.num(line_field("magazyn")));
        l.cena = kind == kPrzychod && a.lZmCeny ? r.num(line_field("old_cw"))
                                                : po_den(r.num(line_field("cena")));
    } else if (a.cBaza == "TYMOPAK") {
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

bool tr_towilosci(std::string_view kind, const AktStTowArgs& a) {
    static KeptJournalArea copies("TRANMAG");
    db::WorkArea& j = copies();
    std::string release(kPrzychod);
    double p = 0, n = 0, p1 = 0, n1 = 0;
    const bool issue = issue_like(kind);
    if (a.aIlosci) {
        release = a.cBaza == "TYMOPAK" ? std::string(kPrzychod) : std::string(kind);
        p = p1 = (*a.aIlosci)[0];
        n = n1 = (*a.aIlosci)[2];
    } else {
        const LineFields line(source(a.cBaza));
        const bool service = a.cBaza != "TYMOPAK" && line.text(line_field("grupa")) == kService;
        if (service) {
            // A service moves no stock.
        } else if (a.cBaza == "POZYCJE") {
            const double q = a.l_rec_skl ? line.num(line_field("il_analit"))
                                         : line.num(line_field("ilosc"));
            const bool share = line.text(line_field("nr_poz")) == kShareNumber && !a.l_rec_skl;
            p = n = q;
            p1 = 0;
            if (issue) {
                if (share) {
                    n1 = -q;
                } else {
                    n1 = q;
                    release = kRozchodWew;
                }
            } else {
                n1 = share ? q : -q;
            }
        } else if (a.cBaza == "TYMCZAS") {
            const double old = line.num(line_field("old_ilosc"));
            const double now = line.num(line_field("ilosc"));
            p = a.lZmCeny ? 0 : old;
            n = now;
            if (issue) {
                release = kRozchodWew;
                p1 = -old;
                n1 = -now;
            } else {
                p1 = old;
                n1 = now;
            }
        } else {
            release = kind;
            p = line.num(line_field("pocz_ilosc"));
            n = line.num(line_field("ilosc"));
            p1 = kind == kRozchodWew ? -p : p;
            n1 = kind == kRozchodWew ? -n : n;
        }
    }
    // The copy's fields, by positions found once for the journal's stock table.
    static constexpr std::array<std::string_view, 4> kCopyFields = {"ilosc", "zdjety", "filt",
                                                                    "data_fifo"};
    static db::FieldPositions<kCopyFields.size()> copy_at(kCopyFields);
    const auto& at = copy_at.in(j);
    const int ilosc = at[db::field_slot(kCopyFields, "ilosc")];
    const int zdjety = at[db::field_slot(kCopyFields, "zdjety")];
    j.put(ilosc, Value(db::field_num_at(j, ilosc) - p1 + n1));
    j.put(zdjety, Value(db::field_num_at(j, zdjety) -
                        zdj_ile_dod(release, Value(a.nOperKier), p, p, n, a.cBaza)));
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
    const bool copied = new_price ? dajtrstmg1(l.material, l.magazyn, l.cena)
                                  : rek2tran("STAN_MAG", kOpChange, kCardFilt, {}, {},
                                             platform::padr(l.material, 13), l.magazyn, card_price);
    if (!copied) return false;
    AktStTowArgs card_args = a;
    card_args._data_fifo = nullptr;
    card_args.card = nullptr;
    tr_towilosci(kind, card_args);
    if (lots) {
        if (!dajtrstmg0(l.material, l.magazyn, l.cena)) return false;
        tr_towilosci(kind, a);
    }
    return true;
}

}  // namespace stock
