// Link numbers, the packaging kind of a packaging card, and the checks of links used on
// documents (links.h).
//
// A stored document's goods item that carries the packaging of a link holds the link's number
// in its nr_pow; so does a line of the document under edit (TYMCZAS). Before a link goes, the
// stored items of every enterprise of the branch lose that number (under POZYCJE's table lock, so
// no save interleaves); a link's quantity may not change while any item uses it.
#include "packaging/links/links.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace packaging {
namespace {

// More items than this in a range show the work note and a progress bar.
constexpr uint64_t kQuietItems = 10;
// POZYCJE order 3: enterprise + branch + goods code + warehouse + date.
constexpr int kItemsByGoods = 3;

bool sp_ceny() {
    return memvar::log("sp_ceny");
}

db::WorkArea& opakow() {
    db::WorkArea* w = db::areas().find("opakow");
    if (!w) throw RuntimeError("OPAKOW", "the goods-packaging links are not open");
    return *w;
}

// The links of one goods record and kind: record numbers and numbers, in order 1.
std::vector<std::pair<uint32_t, int>> run_of(const std::string& cMat, double nMag, double nCen,
                                             const std::string& kind) {
    LinksLookup lookup;
    db::WorkArea& o = lookup.w();
    const std::string key = goods_key(cMat, nMag, nCen);
    const std::string prefix = suite::zaklad() + key + kind;
    std::vector<std::pair<uint32_t, int>> out;
    for (o.seek(Value(text::_pl(prefix))); !o.eof(); o.skip(1)) {
        const std::string own = db::field_text(o, "zaklad") + db::field_text(o, "material") +
                                str(db::field_num(o, "mag_mat"), 3, 0) +
                                str(db::field_num(o, "cen_mat"), 13, 2) + db::field_text(o, "typ");
        if (own != prefix) break;
        out.emplace_back(o.recno(), static_cast<int>(val(db::field_text(o, "nr_pow"))));
    }
    return out;
}

// The state of POZYCJE kept and order 3 selected for a check; given back at the end.
class ItemsArea {
  public:
    ItemsArea() : open_(db::areas().find("pozycje") != nullptr) {
        if (open_) saved_.save("POZYCJE", kItemsByGoods);
    }
    bool open() const { return open_; }
    db::WorkArea& w() { return *db::areas().find("pozycje"); }

  private:
    bool open_;
    db::SavedAreas saved_;
};

// The stored items of the link's goods and warehouse, as record numbers in order 3, of every
// enterprise the items table holds. Links carry a branch code only: enterprises that share a
// data folder share its links, and their items hold the numbers of those links alike.
std::vector<uint32_t> items_of_link(db::WorkArea& p, db::WorkArea& o) {
    const std::string goods = suite::zaklad() + text::_pl(db::field_text(o, "material")) +
                              str(db::field_num(o, "mag_mat"), 3, 0);
    const size_t width = static_cast<size_t>(db::field_width(p, "przeds"));
    std::vector<uint32_t> out;
    p.go_top();
    while (!p.eof()) {
        const std::string enterprise = padr(db::field_text(p, "przeds"), width);
        const std::string key = enterprise + goods;
        if (p.seek(Value(key))) {
            const Value top = db::cmx_set_scope(p, 0, Value(key));
            const Value bottom = db::cmx_set_scope(p, 1, Value(key));
            for (p.go_top(); !p.eof(); p.skip(1)) out.push_back(p.recno());
            db::cmx_set_scope(p, 0, top);
            db::cmx_set_scope(p, 1, bottom);
        }
        // On to the first item of the next enterprise.
        p.seek(Value(enterprise + std::string(1, '\xFF')), true);
        if (!p.eof() && padr(db::field_text(p, "przeds"), width) <= enterprise) break;
    }
    return out;
}

bool item_uses_link(db::WorkArea& p, db::WorkArea& o) {
    if (sp_ceny() &&
        e_round(db::field_num(p, "cena"), 2) != e_round(db::field_num(o, "cen_mat"), 2))
        return false;
    return db::field_text(p, "nr_pow") == db::field_text(o, "nr_pow");
}

// Whether a line of the document under edit (TYMCZAS, when open in this process) holds the
// number of the link OPAKOW stands on; with lGoods only a line of the link's own goods record
// counts. The work table's record comes back as it was.
bool edited_document_uses(db::WorkArea& o, bool lGoods) {
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t || t->table().record_count() == 0) return false;
    const double number = val(db::field_text(o, "nr_pow"));
    tk::WindowGuard note;
    if (t->table().record_count() > kQuietItems)
        note.reset(
            tk::kom4(Value("kontrola wyste`powania powia`zania na edytowanym dokumencie...")));
    db::KeepArea keep(t, db::KeepArea::kRecord);
    for (t->go_top(); !t->eof(); t->skip(1)) {
        if (val(db::field_text(*t, "nr_pow")) != number) continue;
        if (!lGoods) return true;
        if (padr(db::field_text(*t, "material"), 13) != padr(db::field_text(o, "material"), 13) ||
            db::field_num(*t, "magazyn") != db::field_num(o, "mag_mat"))
            continue;
        if (sp_ceny() &&
            e_round(db::field_num(*t, "cena"), 2) != e_round(db::field_num(o, "cen_mat"), 2))
            continue;
        return true;
    }
    return false;
}

// A busy note and a progress bar over a range of more than kQuietItems items.
class Busy {
  public:
    Busy(size_t n, const char* note) : on_(n > kQuietItems), total_(static_cast<double>(n)) {
        if (!on_) return;
        note_.reset(tk::kom4(Value(note)));
        bar_.reset(tk::initprogres());
    }
    void step(double done) {
        if (on_) tk::goprogres(done, total_);
    }
    void note(const char* text) {
        if (on_) second_.reset(tk::kom4(Value(text)));
    }

  private:
    bool on_;
    double total_;
    tk::WindowGuard note_, second_, bar_;
};

}  // namespace

LinksLookup::LinksLookup()
    : w_(&opakow()), keep_(std::make_unique<db::KeepArea>(w_, db::KeepArea::kOrderRecord)) {
    w_->set_order(1);
    top_ = db::cmx_set_scope(*w_, 0, Value());
    bottom_ = db::cmx_set_scope(*w_, 1, Value());
}

LinksLookup::~LinksLookup() {
    w_->set_order(1);
    db::cmx_set_scope(*w_, 0, top_);
    db::cmx_set_scope(*w_, 1, bottom_);
}

std::string goods_key(const std::string& material, double magazyn, double cena) {
    return padr(material, 13) + str(magazyn, 3, 0) + str(sp_ceny() ? e_round(cena, 2) : 0.0, 13, 2);
}

int max_nr_pow(const std::string& cMat, double nMag, double nCen, const Value& cTypPow) {
    const std::string kind = cTypPow.is_char() ? cTypPow.as_str() : std::string(kLinkPackaging);
    int top = 0;
    for (const auto& [rec, nr] : run_of(cMat, nMag, nCen, kind)) top = std::max(top, nr);
    return top;
}

int ile_op_pow(const std::string& cMat, double nMag, double nCen) {
    return static_cast<int>(run_of(cMat, nMag, nCen, kLinkCartonFoil).size());
}

std::string t_rodz_op(const std::string& cMat, double nMag, const Value& lOpis) {
    std::string kind = " ";
    if (db::areas().find("stan_mag")) {
        Value saved;
        db::zap_obszar(saved, "STAN_MAG", 4);
        db::WorkArea& m = *db::areas().find("stan_mag");
        if (m.seek(Value(text::_pl(suite::branch_key() + "11" + padr(cMat, 13) + str(nMag, 3, 0)))))
            kind = db::field_text(m, "rodz_opak");
        db::odtw_obszar(saved);
    }
    if (!(lOpis.is_log() && lOpis.as_log())) return kind;
    if (kind == "F") return "Folia ";
    if (kind == "K") return "Karton";
    return "      ";
}

bool ok_poz_pow(bool lOpak, bool lock_link) {
    db::WorkArea& o = opakow();
    auto link_locked = [&] {
        if (!lock_link) return true;
        db::AreaGuard g(o.number());
        return db::_rec_lock();
    };
    // A line of the edited document carrying the link would be saved pointing at no link.
    if (edited_document_uses(o, true)) {
        tk::kom3(Value::array({Value("Powia`zanie jest wykorzystane w edytowanym dokumencie."),
                               Value("Powia`zanie nie mox`e byc` usunie`te !")}),
                 0, 0, 3);
        return false;
    }
    ItemsArea area;
    if (!area.open()) return link_locked();
    db::WorkArea& p = area.w();
    const std::vector<uint32_t> items = items_of_link(p, o);
    if (items.empty()) return link_locked();
    Busy busy(items.size(), "kontrola wyste`powania przypisania na dokumentach ...");
    size_t first = items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        busy.step(static_cast<double>(i + 1));
        p.go_to(items[i]);
        if (item_uses_link(p, o)) {
            first = i;
            break;
        }
    }
    if (first == items.size()) return link_locked();
    const Value why = Value::array(
        {Value("Powia`zanie jest jux` wykorzystane na dokumentach."),
         Value("Usunie`cie spowoduje utrate` mox`liwos`ci automatycznej"),
         Value(lOpak ? "aktualizacji opakowan` w przypadku edycji tych dokumento`w."
                     : "aktualizacji towaro`w powia`zanych w przypadku edycji tych dokumento`w.")});
    if (!tk::decyzja(false, Value("Czy mimo to chcesz usuna`c` powia`zanie ?"), 0, 0, why))
        return false;
    db::AreaGuard g(p.number());
    // The link's record is taken with POZYCJE as one set, before any number goes: a deletion
    // refused its record afterwards would leave the link standing with its items no longer
    // naming it. A lock another station holds is asked about with the other given back.
    const bool taken = db::take_lock_set(
        [&] {
            if (!link_locked()) return false;
            return db::_file_lock();
        },
        [&] {
            db::_db_unlock(0);
            if (lock_link) {
                db::AreaGuard go(o.number());
                db::_db_unlock(0);
            }
        });
    if (!taken) return false;
    busy.note("Usuwanie przypisania na dokumentach ...");
    // The range is read again under the lock: another station may have saved an item of the
    // link while the question was open, and it must not keep the number of a link that goes.
    const std::vector<uint32_t> locked = items_of_link(p, o);
    for (size_t i = 0; i < locked.size(); ++i) {
        busy.step(static_cast<double>(i + 1));
        p.go_to(locked[i]);
        if (!item_uses_link(p, o)) continue;
        db::put_field(p, "nr_pow", Value("   "));
        p.table().flush_record();
    }
    db::_db_unlock(0);
    return true;
}

bool op_il_pow(bool lOpak) {
    db::WorkArea& o = opakow();
    bool ok = true;
    if (edited_document_uses(o, false)) {
        tk::kom3(
            Value::array({Value("Powia`zanie jest wykorzystane w edytowanym dokumencie."),
                          Value(lOpak ? "Ilos`c` towaru w opakowanie nie mox`e byc` zmieniona !"
                                      : "Ilos`c` dla towaru powia`zanego nie mox`e byc` "
                                        "zmieniona !")}),
            0, 0, 3);
        return false;
    }
    ItemsArea area;
    if (!area.open()) return true;
    db::WorkArea& p = area.w();
    const std::vector<uint32_t> items = items_of_link(p, o);
    Busy busy(items.size(), "kontrola wyste`powania powia`zania na dokumentach ...");
    for (size_t i = 0; ok && i < items.size(); ++i) {
        busy.step(static_cast<double>(i + 1));
        p.go_to(items[i]);
        if (item_uses_link(p, o)) ok = false;
    }
    if (!ok)
        tk::kom3(
            Value::array({Value("Powia`zanie jest jux` wykorzystane na dokumentach."),
                          Value(lOpak ? "Ilos`c` towaru w opakowanie nie mox`e byc` zmieniona !"
                                      : "Ilos`c` towaru powia`zanego nie mox`e byc` zmieniona !")}),
            0, 0, 3);
    return ok;
}

}  // namespace packaging
