// The journal copies of stock records during a save (a lot or a card, found in STAN_MAG or
// among the journal's own new records, or made from the goods' card), and the walk over the
// lots of a goods item and warehouse across STAN_MAG and the journal.
//
// A record made here exists only in TRANMAG (TRANOPER 7, TRANRECNO 0) until the replay appends
// it; a second request for it in the same save finds it in TRANMAG by order 2, so no lot or
// card is ever made twice. STAN_MAG is only read, and comes back as it was.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "documents/version_compare.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/field_positions.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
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
using platform::str;

namespace {

constexpr int kTranByKey = 2;  // filt + material + magazyn + cena
constexpr int kTranNew = 3;    // new-record mark + filt + material + magazyn

// The key of a record in TRANMAG order 2.
std::string tran_key(std::string_view filt, std::string_view mat, int mag, double cena) {
    return platform::text::_pl(std::string(filt) + code(mat) + str(mag, 3) + str(cena, 13, 2));
}
std::string tran_new_prefix(std::string_view mat, int mag) {
    return platform::text::_pl("N" + std::string(kAnalyticFilt) + code(mat) + str(mag, 3));
}
// The card of a goods item in the register with price history (price 0) in order 2.
std::string card0_key(std::string_view mat, int mag) {
    return platform::text::_pl(platform::suite::branch_key() + std::string(kCardFilt) + code(mat) +
                               str(0.0, 13, 2) + str(mag, 3));
}

void put(db::WorkArea& w, std::string_view f, const Value& v) {
    db::put_field(w, f, v);
}
Value blank(db::WorkArea& w, std::string_view f) {
    return Value(std::string(static_cast<size_t>(db::field_width(w, f)), ' '));
}

// A new journal record made from a copy of a master record: the replay appends it.
void mark_new(db::WorkArea& j, double cena) {
    put(j, "TRANOPER", Value(kOpAppend));
    put(j, "TRANRECNO", Value(0));
    put(j, "cena", Value(cena));
    put(j, "ilosc", Value(0.0));
    put(j, "zdjety", Value(0.0));
}

}  // namespace

bool dajtrstmg0(std::string_view cMat, int nMag, double nCena, bool lTworzyc) {
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    db::WorkArea& s = stan_mag();
    const uint32_t remembered = j.recno();
    const double price = po_den(nCena);
    uint32_t copy = 0;
    {
        db::SavedAreas saved;
        saved.save("STAN_MAG", kOrderGoodsPriceWh);
        saved.save("TRANMAG", kTranByKey);
        detail::DeletedHidden hidden;
        const bool found = s.seek(Value(analytic_key(cMat, price, nMag))) ||
                           j.seek(Value(tran_key(kAnalyticFilt, cMat, nMag, price)));
        if (found) {
            if (rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, code(cMat), nMag, price))
                copy = j.recno();
        } else if (lTworzyc && s.seek(Value(card0_key(cMat, nMag)))) {
            // No copy at the lot's key exists, so this copies the card.
            if (rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, code(cMat), nMag, price)) {
                copy = j.recno();
                mark_new(j, price);
                put(j, "filt", Value(std::string(kAnalyticFilt)));
                for (const char* f : {"vat_symbol", "waluta", "jm", "plu"}) put(j, f, blank(j, f));
            }
        }
        saved.restore();
    }
    j.go_to(copy ? copy : remembered);
    return copy != 0;
}

bool dajtrstmg1(std::string_view cMat, int nMag, double nCena) {
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    db::WorkArea& s = stan_mag();
    const uint32_t remembered = j.recno();
    const double price = po_den(nCena);
    uint32_t copy = 0;
    {
        db::SavedAreas saved;
        saved.save("STAN_MAG", kOrderGoodsPriceWh);
        saved.save("TRANMAG", kTranByKey);
        detail::DeletedHidden hidden;
        const std::string key =
            platform::text::_pl(platform::suite::branch_key() + std::string(kCardFilt) +
                                code(cMat) + str(price, 13, 2) + str(nMag, 3));
        if (s.seek(Value(key)) || j.seek(Value(tran_key(kCardFilt, cMat, nMag, price)))) {
            if (rek2tran("STAN_MAG", kOpChange, kCardFilt, {}, {}, code(cMat), nMag, price))
                copy = j.recno();
        } else {
            s.set_order(kOrderGoodsWh);
            if (s.seek(Value(goods_wh_key(kCardFilt, cMat, nMag)))) {
                if (rek2tran("STAN_MAG", kOpChange, kCardFilt, {}, {}, code(cMat), nMag, price)) {
                    copy = j.recno();
                    mark_new(j, price);
                }
            } else {
                Value lines = Value::array();
                lines.arr().push_back(
                    Value("Towar: \"" + platform::text::_p(platform::alltrim(cMat)) +
                          "\" mag.: \"" + platform::alltrim(str(nMag, 3)) + "\" cena: \"" +
                          platform::alltrim(str(price, 13, 2)) + "\""));
                lines.arr().push_back(Value("Brak mox`liwos`ci utworzenia !"));
                platform::tk::kom3(lines, 0, 0, 3);
            }
        }
        saved.restore();
    }
    j.go_to(copy ? copy : remembered);
    return copy != 0;
}

bool towappetran(std::string_view _mm, double _cc, int _mg, bool _czy_synt, bool czy_zap_rec) {
    db::WorkArea& s = stan_mag();
    detail::Rec r(s);
    static const char* const kTaken[] = {"grupa",      "nazwa_mat", "jm",     "uwagi",   "cena1",
                                         "cena2",      "cena3",     "narzut", "waluta",  "czy_brut",
                                         "vat_symbol", "sww",       "pkwiu",  "ryczalt", "opis",
                                         "aktualny",   "skladniki", "typ_rec"};
    std::vector<Value> from;
    for (const char* f : kTaken) from.push_back(r.get(f));
    if (!rek2tran("STAN_MAG", kOpAppend)) return false;
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    put(j, "przeds", Value(platform::suite::przeds()));
    put(j, "zaklad", Value(platform::suite::zaklad()));
    put(j, "filt", Value(std::string(_czy_synt ? kCardFilt : kAnalyticFilt)));
    put(j, "material", Value(std::string(_mm)));
    put(j, "cena", Value(_cc));
    put(j, "magazyn", Value(_mg));
    for (size_t i = 0; i < std::size(kTaken); ++i) {
        const std::string_view f = kTaken[i];
        const bool common = f == "grupa" || f == "nazwa_mat" || f == "cena1" || f == "cena2" ||
                            f == "cena3" || f == "aktualny";
        if (common) {
            put(j, f, from[i]);
        } else if (!_czy_synt) {
            if (f == "narzut" || f == "ryczalt" || f == "typ_rec")
                put(j, f, Value(0.0));
            else if (f == "czy_brut")
                put(j, f, Value(false));
            else if (f == "opis")
                put(j, f, Value(""));
            else
                put(j, f, blank(j, f));
        } else if (f == "skladniki" && !czy_zap_rec) {
            put(j, f, blank(j, f));
        } else if (f == "typ_rec" && !czy_zap_rec) {
            put(j, f, Value(0.0));
        } else {
            put(j, f, from[i]);
        }
    }
    put(j, "imp_status", Value(_czy_synt ? db::get_import(false) : 0.0));
    put(j, "stat_kwar", Value(""));
    return true;
}

bool journal_has_lots(std::string_view cMat, int nMag) {
    return journal_has_lots_under(tran_lots_prefix(cMat, nMag));
}

bool journal_has_lots_under(const std::string& prefix) {
    static KeptJournalArea copies("TRANMAG");
    db::WorkArea& j = copies();
    // Mostly the journal holds no key under the prefix (a save asks this for every line, and a
    // goods item's lots are copied once): the index's keys are looked at without moving the
    // area, and when none begins with the prefix the seek below, which would find none whatever
    // the records under them, is not made. The area then ends as the seek and the putting back
    // of its order and record leave it: on the record it stood on, stood on again.
    auto* o = dynamic_cast<db::CdxOrder*>(j.table().order_at(kTranByKey));
    if (o && !o->descending() && o->tag().key_type() == db::CdxKeyType::Character &&
        !prefix.empty()) {
        const uint32_t recno = j.recno();
        const bool eof = j.eof();
        bool any = false;
        o->keys_in_range(prefix, prefix, [&](std::string_view, uint32_t) {
            any = true;
            return false;
        });
        if (!any) {
            j.go_to(eof ? j.table().record_count() + 1 : recno);
            return false;
        }
    }
    db::KeepArea keep(&j, db::KeepArea::kOrderRecord);
    j.set_order(kTranByKey);
    return j.seek(Value(prefix));
}

std::string code(std::string_view m) {
    return platform::padr(m, 13);
}

std::string tran_lots_prefix(std::string_view cMat, int nMag) {
    // Built in one string and put into the collation form where it stands (a save asks this
    // for every line).
    std::string key;
    key.reserve(kAnalyticFilt.size() + 16);
    key.append(kAnalyticFilt).append(code(cMat));
    append_warehouse(key, nMag);
    platform::text::pl_in_place(key);
    return key;
}

int lot_order() {
    using namespace platform::memvar::literals;
    const std::string version = platform::memvar::text("_wer_fifo"_mv);
    // The order of the version last asked about is kept (a save asks this for every line).
    static std::optional<std::pair<std::string, int>> last;
    if (last && last->first == version) return last->second;
    const int order = exchange::por_str(platform::padr(version, 5), "26.04", "<")
                          ? kOrderGoodsWh
                          : kOrderGoodsWhFifo;
    last.emplace(version, order);
    return order;
}

bool lasttowanalit(std::string_view cMat, int nMag, std::string& cBaza) {
    db::WorkArea& s = stan_mag();
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    uint32_t srec = 0, jrec = 0;
    bool sfound = false, jfound = false;
    {
        db::SavedAreas saved;
        saved.save("STAN_MAG", lot_order());
        saved.save("TRANMAG", kTranNew);
        detail::DeletedHidden hidden;
        sfound = s.seek(Value(goods_wh_key(kAnalyticFilt, cMat, nMag)), false, true);
        srec = s.recno();
        jfound = j.seek(Value(tran_new_prefix(cMat, nMag)), false, true);
        jrec = j.recno();
        saved.restore();
    }
    cBaza = jfound ? "TRANMAG" : "STAN_MAG";
    s.go_to(srec);
    j.go_to(jrec);
    return sfound || jfound;
}

bool oktowanalit(std::string_view cBaza, std::string_view cMat, int nMag) {
    db::WorkArea& w = cBaza == "STAN_MAG" ? stan_mag() : journal_area_or_throw("TRANMAG");
    if (w.eof()) return false;
    detail::Rec r(w);
    if (r.text("filt") != kAnalyticFilt || r.text("material") != code(cMat) ||
        r.num("magazyn") != nMag)
        return false;
    if (cBaza == "STAN_MAG")
        return r.text("przeds") == platform::suite::przeds() &&
               r.text("zaklad") == platform::suite::zaklad() && !w.bof();
    return r.num("TRANRECNO") == 0;
}

bool skiptowanalit(int nIle, std::string& cBaza) {
    db::WorkArea& start = cBaza == "STAN_MAG" ? stan_mag() : journal_area_or_throw("TRANMAG");
    detail::Rec r0(start);
    const std::string mat = r0.text("material");
    const int mag = static_cast<int>(r0.num("magazyn"));
    const int dir = nIle < 0 ? -1 : 1;
    detail::DeletedHidden hidden;
    while (nIle != 0) {
        db::WorkArea& w = cBaza == "STAN_MAG" ? stan_mag() : journal_area_or_throw("TRANMAG");
        w.skip(dir);
        detail::Rec r(w);
        const bool left = w.eof() || w.bof() || r.text("filt") != kAnalyticFilt ||
                          r.text("material") != mat || r.num("magazyn") != mag;
        if (left) {
            if (dir > 0 && cBaza == "STAN_MAG") {
                cBaza = "TRANMAG";
                journal_area_or_throw("TRANMAG").seek(Value(tran_new_prefix(mat, mag)));
            } else if (dir < 0 && cBaza == "TRANMAG") {
                cBaza = "STAN_MAG";
                stan_mag().seek(Value(goods_wh_key(kAnalyticFilt, mat, mag)), false, true);
            }
        }
        nIle -= dir;
    }
    return true;
}

double ilosc_mat(std::string_view cBaza) {
    if (cBaza != "STAN_MAG") return db::field_num(journal_area_or_throw("TRANMAG"), "ilosc");
    LotCopyLookup found;
    return lot_quantity(found, lot_copy_key());
}

double lot_quantity(LotCopyLookup& found, const std::string& key) {
    db::WorkArea& s = stan_mag();
    found.key = key;
    found.whole_key = true;
    // The lot's own copy: another lot of the same price (another lot date) has its own.
    found.copy = own_copy_under(key, s.recno());
    if (found.copy) {
        db::WorkArea& j = journal_area_or_throw("TRANMAG");
        db::KeepArea keep(&j, db::KeepArea::kRecord);
        j.go_to(found.copy);
        return db::field_num(j, "ilosc");
    }
    return detail::Rec(s).num("ilosc");
}

double lot_quantity_among(LotCopyLookup& found, const std::string& key,
                          const std::vector<std::string>& made, double own) {
    if (std::find(made.begin(), made.end(), key) != made.end()) return lot_quantity(found, key);
    found.key = key;
    found.whole_key = true;
    found.copy = 0;
    return own;
}

std::string lot_copy_key() {
    db::WorkArea& s = stan_mag();
    // The key's fields by positions found once for the goods register (a walk asks this of
    // every lot it takes); a text field's bytes as stored.
    static constexpr std::array<std::string_view, 4> kKeyFields = {"filt", "material", "magazyn",
                                                                   "cena"};
    static db::FieldPositions<kKeyFields.size()> key_at(kKeyFields);
    const auto& at = key_at.in(s);
    const auto text = [&](size_t slot) { return db::field_text_at(s, at[slot]); };
    const auto num = [&](size_t slot) { return db::field_num_at(s, at[slot]); };
    return stock_copy_key(text(db::field_slot(kKeyFields, "filt")),
                          text(db::field_slot(kKeyFields, "material")),
                          static_cast<int>(num(db::field_slot(kKeyFields, "magazyn"))),
                          num(db::field_slot(kKeyFields, "cena")));
}

std::vector<uint32_t> lots_of_shares(const std::vector<LotShare>& shares) {
    std::vector<uint32_t> out(shares.size(), 0);
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    detail::DeletedHidden hidden;
    s.set_order(lot_order());
    // The goods and warehouses of the shares, each walked once.
    std::vector<std::pair<std::string, int>> walked;
    for (const LotShare& sh : shares) {
        const std::pair<std::string, int> gw{code(sh.material), sh.magazyn};
        if (std::find(walked.begin(), walked.end(), gw) != walked.end()) continue;
        walked.push_back(gw);
        std::vector<uint32_t> lots;
        detail::Rec r(s);
        for (bool at = s.seek(Value(goods_wh_key(kAnalyticFilt, gw.first, gw.second)));
             at && !s.eof() && detail::is_record_of(r, kAnalyticFilt, gw.first, gw.second);
             s.skip(1))
            lots.push_back(s.recno());
        for (auto lot = lots.rbegin(); lot != lots.rend(); ++lot) {
            s.go_to(*lot);
            const double price = po_den(r.num("cena"));
            for (size_t i = shares.size(); i-- > 0;) {
                const LotShare& sh = shares[i];
                if (out[i] != 0 || code(sh.material) != gw.first || sh.magazyn != gw.second ||
                    po_den(sh.cena) != price)
                    continue;
                out[i] = *lot;
                break;
            }
        }
    }
    return out;
}

std::vector<uint32_t> lots_of_line(const std::vector<LotShare>& shares, LineShares how) {
    if (how == LineShares::kIssued)
        return shares.size() < 2 ? std::vector<uint32_t>(shares.size(), 0) : lots_of_shares(shares);
    std::vector<uint32_t> lots = lots_of_shares({shares.rbegin(), shares.rend()});
    std::reverse(lots.begin(), lots.end());
    return lots;
}

bool move_lot(uint32_t lot, double q) {
    db::WorkArea& s = stan_mag();
    db::KeepArea keep(&s, db::KeepArea::kOrderRecord);
    s.set_order(kOrderGoodsPriceWh);
    s.go_to(lot);
    detail::Rec r(s);
    if (s.eof() || s.table().deleted() || r.text("filt") != kAnalyticFilt) return false;
    if (!rek2tran("STAN_MAG", kOpChange, kAnalyticFilt, {}, {}, r.text("material"),
                  r.num("magazyn"), po_den(r.num("cena"))))
        return false;
    db::WorkArea& j = journal_area_or_throw("TRANMAG");
    db::put_field(j, "ilosc", Value(db::field_num(j, "ilosc") + q));
    return true;
}

}  // namespace stock
