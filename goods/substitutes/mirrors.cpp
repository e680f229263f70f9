// Mirrored substitutes: the mirror of a record (the same pair seen from the substitute's side)
// found, marked, created and removed, and a new substitute carried over to the other
// substitutes of its goods item or taken back from them (JEST_LUSTRZ, ZAP_LUSTRZ, ZAM_LUSTRZ,
// ZAM_LUS_ALL, DEL_ZAM_LUSTRZ, DEL_L_ALL). Every routine keeps ZAMIEN to the branch and gives
// it back its order and record. With the lock flag false the caller holds the file lock.
#include "goods/substitutes/in_branch.h"
#include "goods/substitutes/substitutes.h"

#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using zam::fail_lines;
using zam::goods_side;
using zam::InBranch;
using zam::key_of;
using zam::substitute_side;

namespace {

// Both sides are full 29-character keys, so the search text lines up with order 1, which must be
// selected. On success z stands on the record found; a caller that needs its old record must note
// the number first.
bool seek_pair(db::WorkArea& z, const std::string& goods, const std::string& substitute) {
    return z.seek(Value(text::_pl(suite::zaklad() + goods + substitute)));
}

// Appends the record goods -> substitute with the mark; false when the append was refused.
bool append_pair(db::WorkArea& z, const std::string& g, const std::string& s, int mark) {
    db::AreaGuard guard(z.number());
    if (!z.append_blank(false)) return false;
    db::put_field(z, "zaklad", Value(suite::zaklad()));
    // The key is cut at the offsets key_of builds it with: code 0-12, price 13-25, warehouse
    // 26-28. Price and warehouse go back to numbers through val.
    db::put_field(z, "material", Value(g.substr(0, 13)));
    db::put_field(z, "cena", Value(val(g.substr(13, 13)), 13, 2));
    db::put_field(z, "magazyn", Value(val(g.substr(26, 3)), 3, 0));
    db::put_field(z, "zamiennik", Value(s.substr(0, 13)));
    db::put_field(z, "cen_zam", Value(val(s.substr(13, 13)), 13, 2));
    db::put_field(z, "mag_zam", Value(val(s.substr(26, 3)), 3, 0));
    db::put_field(z, "typ_zam", Value(static_cast<double>(mark)));
    z.table().flush_record();
    // z stays on the new record, which zap_lustrz relies on when zam_lus_all calls it right after
    // the append.
    return true;
}

void write_mark(db::WorkArea& z, int mark) {
    db::put_field(z, "typ_zam", Value(static_cast<double>(mark)));
    z.table().flush_record();
}

// A found record changed (deleted or re-marked), under the semaphore and record lock when asked.
bool change_found(db::WorkArea& z, bool lock, const std::function<void()>& change) {
    db::AreaGuard guard(z.number());
    bool done = false;
    // With lock false the change runs at once and counts as done, since the caller's file lock
    // already covers the record.
    if (!lock) {
        change();
        return true;
    }
    if (!db::semaf_t(true)) return false;
    const uint32_t rec = z.recno();
    // A lock that is already held is remembered here, because it may belong to the caller or to
    // DeletionHold and must outlast this change.
    const bool had_lock = z.table().record_locked(rec);
    if (had_lock || db::_rec_lock(rec)) {
        change();
        done = true;
        // only this record's lock goes: the caller's lock of its own record stays
        if (!had_lock) z.table().unlock_record(rec);
    }
    db::end_semaphore(z, rec);
    return done;
}

}  // namespace

// True when the branch holds a record whose goods are code, mag and cena and whose substitute is
// klucz. For a record A -> B, klucz A with the parts of B therefore asks for B -> A. InBranch puts
// the caller's record back, so this can be asked in the middle of a walk.
bool jest_lustrz(const std::string& klucz, const std::string& code, double mag, double cena) {
    if (!db::areas().find("zamien")) return false;
    InBranch branch;
    return seek_pair(branch.w(), key_of(code, cena, mag), klucz);
}

// Marks the mirror of the record ZAMIEN stands on, with typ, or with 1 when typ is not a number. A
// missing mirror leaves nothing to mark and counts as success; false means the table is not open
// or the change could not be locked.
bool zap_lustrz(bool lock, const Value& typ) {
    db::WorkArea* found = db::areas().find("zamien");
    if (!found) return false;
    const int mark = typ.is_num() ? static_cast<int>(typ.num()) : 1;
    const std::string a = goods_side(*found), b = substitute_side(*found);
    bool result = false;
    {
        InBranch branch;
        db::WorkArea& z = branch.w();
        if (seek_pair(z, b, a))
            result = change_found(z, lock, [&] { write_mark(z, mark); });
        else
            result = true;
    }
    if (!result)
        fail_lines("Towar", b, "Zamiennik", a, "Nie zapisana informacja o zamienniku lustrzanym !");
    return result;
}

bool zam_lustrz(const Value& lBlokada) {
    db::WorkArea* found = db::areas().find("zamien");
    if (!found) return false;
    const bool lock = lBlokada.is_log() ? lBlokada.log() : true;
    const std::string a = goods_side(*found), b = substitute_side(*found);
    // A pair with equal sides would be its own mirror, so it is refused before anything is
    // searched or appended.
    if (a == b) {
        fail_lines("Towar", a, "Zamiennik", b,
                   "Towar nie mox`e byc` zamiennikiem do siebie samego !");
        return false;
    }
    // When B -> A already exists it is just re-marked, so the pair is not stored twice.
    if (jest_lustrz(a, b.substr(0, 13), val(b.substr(26, 3)), val(b.substr(13, 13))))
        return zap_lustrz(lock, Value(1.0));
    InBranch branch;
    db::WorkArea& z = branch.w();
    db::AreaGuard guard(z.number());
    const uint32_t rec = z.recno();
    if (lock && !db::_rec_lock(rec)) return false;
    bool result = false;
    if (append_pair(z, b, a, 1)) {
        // The append left z on the new mirror; going back to rec puts the mark on the original
        // record, so both halves carry 1.
        z.go_to(rec);
        write_mark(z, 1);
        result = true;
        tk::kom3(Value("Zamiennik lustrzany do towaru zostal` dodany !"), 0, 0, 3);
    } else {
        z.go_to(rec);
        fail_lines("Towar", a, "Zamiennik", b, "Lustrzeny zamiennik nie zostal` zapisany !");
    }
    if (lock) db::_db_unlock(0);
    return result;
}

// Carries the new pair G -> Z, the current record, to the other substitutes Zi of G. If G has A
// and B and Z is C, the plain run adds A -> C and B -> C; the mirrored run also makes C -> G, C ->
// A and C -> B. Pairs that exist are not appended again. The caller must hold the file lock, since
// the nested calls pass lock false.
bool zam_lus_all(const Value& lCzyLust) {
    db::WorkArea* found = db::areas().find("zamien");
    if (!found) return false;
    db::WorkArea& zw = *found;
    const std::string g = goods_side(zw), zs = substitute_side(zw);
    const double total = static_cast<double>(db::cmx_key_count(zw));
    const bool mirrored = lCzyLust.is_log() && lCzyLust.log();
    tk::WindowGuard row23(tk::save_window(23, 0, 23, 79));
    InBranch branch;
    db::WorkArea& z = branch.w();
    bool result = true;
    if (mirrored) result = zam_lustrz(Value(false));
    if (!result || !z.seek(Value(text::_pl(suite::zaklad() + g)))) return result;
    {
        tk::WindowGuard note(tk::kom4(
            Value(std::string("tworzenie zamienniko`w") + (mirrored ? " lustrzanych..." : "..."))));
        tk::ProgressBar bar;
        double counter = 0;
        auto zk = [&] {
            return zam::key_of(db::field_text(z, "zamiennik"), db::field_num(z, "cen_zam"),
                               db::field_num(z, "mag_zam"));
        };
        while (result && !z.eof() && goods_side(z) == g &&
               db::field_text(z, "zaklad") == suite::zaklad()) {
            const std::string zi = zk();
            const uint32_t rec = z.recno();
            bar.step(++counter, total);
            tk::daj_wzorzec(Value(), Value("Zamiennik: " + alltrim(zi.substr(0, 13)) +
                                           ", mag: " + alltrim(zi.substr(26, 3))));
            // The run of G also contains the record G -> Z itself, and Z must not become its own
            // substitute.
            if (zi != zs) {
                if (mirrored && !jest_lustrz(zi, zs.substr(0, 13), val(zs.substr(26, 3)),
                                             val(zs.substr(13, 13)))) {
                    // Z -> Zi appended, an existing Zi -> Z marked
                    if (append_pair(z, zs, zi, 1)) {
                        result = zap_lustrz(false, Value(1.0));
                    } else {
                        result = false;
                        fail_lines("Towar", zs, "Zamiennik", zi,
                                   "Zamiennik dodawany jako lustrzany nie zostal` zapisany !");
                    }
                }
                // Zi -> Z comes second, so its mark can depend on whether Z -> Zi is there: 1 for
                // a completed pair, whose other half is then marked too, 0 for a one-sided record.
                if (result && !jest_lustrz(zs, zi.substr(0, 13), val(zi.substr(26, 3)),
                                           val(zi.substr(13, 13)))) {
                    const bool back = jest_lustrz(zi, zs.substr(0, 13), val(zs.substr(26, 3)),
                                                  val(zs.substr(13, 13)));
                    if (append_pair(z, zi, zs, back ? 1 : 0)) {
                        if (back) result = zap_lustrz(false, Value(1.0));
                    } else {
                        result = false;
                        fail_lines("Towar", zi, "Zamiennik", zs,
                                   "Zamiennik nie zostal` zapisany !");
                    }
                }
            }
            // The appends moved z away, so the walk returns to the noted record in order 1 before
            // it steps on.
            z.set_order(1);
            z.go_to(rec);
            z.skip();
        }
        tk::daj_wzorzec(Value(), Value(""));
    }
    if (result)
        tk::kom3(mirrored ? Value::array({Value("Zamienniki lustrzane do zamienniko`w"),
                                          Value("towaru zostal`y dodane !")})
                          : Value("Zamienniki do zamieniko`w towaru zostal`y dodane !"),
                 0, 0, 3);
    return result;
}

// Expects ZAMIEN on the record klucz -> code. Deletes the mirror code -> klucz and sets the
// remaining record's mark to 0, as it is now one-sided. With no mirror the current record is not
// touched. The result turns false when the mirror was found but its change could not be locked.
bool del_zam_lustrz(const std::string& klucz, const std::string& code, double mag, double cena,
                    bool lock) {
    if (!db::areas().find("zamien")) return true;
    InBranch branch;
    db::WorkArea& z = branch.w();
    db::AreaGuard guard(z.number());
    const uint32_t rec = z.recno();
    if (lock && !db::_rec_lock(rec)) return true;
    bool result = true;
    if (seek_pair(z, key_of(code, cena, mag), klucz)) {
        result = change_found(z, lock, [&] {
            z.delete_record();
            z.table().flush_record();
        });
        z.go_to(rec);
        if (result) write_mark(z, 0);
    } else {
        z.go_to(rec);
    }
    if (lock) db::_db_unlock(0);
    return result;
}

// Takes Z (code, mag, cena) back from the other substitutes Zi of the goods G (klucz). Zi -> Z is
// deleted; Z -> Zi is deleted when mirrors is set and otherwise re-marked 0. The mirror Z -> G is
// handled first in the same way, from the current record, and a failure there stops the run. G ->
// Z itself is not deleted here.
bool del_l_all(const std::string& klucz, const std::string& code, double mag, double cena,
               const Value& lBlokada, bool mirrors) {
    if (!db::areas().find("zamien")) return false;
    const bool lock = lBlokada.is_log() ? lBlokada.log() : true;
    tk::WindowGuard row23(tk::save_window(23, 0, 23, 79));
    const std::string zs = key_of(code, cena, mag);
    if (mirrors ? !del_zam_lustrz(klucz, code, mag, cena, lock) : !zap_lustrz(lock, Value(0.0)))
        return false;
    InBranch branch;
    db::WorkArea& z = branch.w();
    bool result = true;
    if (!z.seek(Value(text::_pl(suite::zaklad() + klucz)))) return true;
    tk::WindowGuard note(tk::kom4(Value("usuwanie zamiennika: \"" + alltrim(code) + "\"...")));
    while (result && !z.eof() && goods_side(z) == klucz &&
           db::field_text(z, "zaklad") == suite::zaklad()) {
        const std::string zi = substitute_side(z);
        const uint32_t rec = z.recno();
        z.set_order(1);
        tk::daj_wzorzec(Value(), Value("Zamiennik: " + zi.substr(0, 13)));
        if (seek_pair(z, zs, zi) && !change_found(z, lock, [&] {
                if (mirrors) {
                    z.delete_record();
                    z.table().flush_record();
                } else {
                    write_mark(z, 0);
                }
            })) {
            fail_lines("Towar", zs, "Zamiennik", zi,
                       mirrors ? "Zamiennik nie zostal` usunie`ty !"
                               : "Nie zapisana informacja o zamienniku lustrzanym !");
            result = false;
            break;
        }
        // Order 2 is searched by substitute first, so zs + zi finds Zi -> Z. The branch in the key
        // keeps the search inside it, as the scopes were set while order 1 was selected.
        z.set_order(2);
        if (z.seek(Value(text::_pl(suite::zaklad() + zs + zi))) && !change_found(z, lock, [&] {
                z.delete_record();
                z.table().flush_record();
            })) {
            fail_lines("Zamiennik", zs, "Towar", zi, "Zamiennik nie zostal` usunie`ty !");
            result = false;
            break;
        }
        z.set_order(1);
        z.go_to(rec);
        z.skip();
    }
    // A break can leave order 2 selected; InBranch has to give the scopes back on order 1, where
    // it set them.
    z.set_order(1);
    tk::daj_wzorzec(Value(), Value(""));
    return result;
}

// Takes the semaphores and record locks for a deletion before the first change, so a refusal is
// met while nothing has been altered. Way 3 and above add the pairs between Z and the other
// substitutes of G. One refusal gives back what was taken so far.
DeletionHold::DeletionHold(int way, bool window_report) {
    db::WorkArea* found = db::areas().find("zamien");
    if (!found || found->eof()) return;
    db::WorkArea& zw = *found;
    area_ = zw.number();
    current_ = zw.recno();
    const std::string g = goods_side(zw), zs = substitute_side(zw);
    // kind: 0 G -> Z, 1 Z -> G, 2 Z -> Zi, 3 Zi -> Z
    struct Row {
        uint32_t rec;
        int kind;
        std::string zi;
    };
    std::vector<Row> rows = {{current_, 0, {}}};
    {
        InBranch branch;
        db::WorkArea& z = branch.w();
        if (seek_pair(z, zs, g)) rows.push_back({z.recno(), 1, {}});
        if (way >= 3) {
            // The other substitutes are listed before their pairs are searched, because seek_pair
            // would move z out of the run of G.
            std::vector<std::string> others;
            for (bool f = z.seek(Value(text::_pl(suite::zaklad() + g)));
                 f && !z.eof() && goods_side(z) == g &&
                 db::field_text(z, "zaklad") == suite::zaklad();
                 z.skip())
                if (substitute_side(z) != zs) others.push_back(substitute_side(z));
            for (const std::string& zi : others) {
                if (seek_pair(z, zs, zi)) rows.push_back({z.recno(), 2, zi});
                if (seek_pair(z, zi, zs)) rows.push_back({z.recno(), 3, zi});
            }
        }
    }
    db::AreaGuard sel(area_);
    const bool whole = zw.table().file_locked();
    for (const Row& r : rows) {
        // The same record can be reached twice, for instance when G has duplicate rows; one
        // semaphore and one lock are enough.
        if (std::find(semaphores_.begin(), semaphores_.end(), r.rec) != semaphores_.end())
            continue;
        zw.go_to(r.rec);
        bool ok = db::semaf_t(true);
        // Noted before the lock is tried, so give_back also ends this semaphore if the lock is
        // refused. A record the caller had locked is not put into locked_ and so stays locked.
        if (ok) semaphores_.push_back(r.rec);
        if (ok && !whole && !zw.table().record_locked(r.rec)) {
            ok = db::_rec_lock(r.rec);
            if (ok) locked_.push_back(r.rec);
        }
        if (ok) continue;
        give_back();
        if (r.kind == 2)
            fail_lines("Towar", zs, "Zamiennik", r.zi,
                       way == 4 ? "Zamiennik nie zostal` usunie`ty !"
                                : "Nie zapisana informacja o zamienniku lustrzanym !");
        else if (r.kind == 3)
            fail_lines("Zamiennik", zs, "Towar", r.zi, "Zamiennik nie zostal` usunie`ty !");
        else if (r.kind == 1 && way == 3)
            fail_lines("Towar", zs, "Zamiennik", g,
                       "Nie zapisana informacja o zamienniku lustrzanym !");
        else if (window_report && memvar::num("p_query") > 2)
            tk::kom3(Value("Wybrany zamiennik nie zostal` usunie`ty !"), 0, 0, 3);
        return;
    }
    zw.go_to(current_);
    held_ = true;
}

DeletionHold::~DeletionHold() {
    if (held_) give_back();
}

// The area is looked up again by number, and if it is gone there is nothing to release. Clearing
// both lists makes a second call release nothing.
void DeletionHold::give_back() {
    db::WorkArea* zw = db::areas().area(area_);
    if (!zw) return;
    db::AreaGuard sel(area_);
    for (uint32_t r : locked_) zw->table().unlock_record(r);
    for (uint32_t r : semaphores_) db::end_semaphore(*zw, r);
    locked_.clear();
    semaphores_.clear();
    zw->go_to(current_);
    held_ = false;
}

}  // namespace goods
