/*
 * Hands out document numbers and references and writes numbered headers. References come from the
 * greatest one each searched table holds, numbers from the counter on the kind's record.
 * append_numbered_header ties the two together: it locks both files, takes both values, writes the
 * header and then raises the counter before it gives any lock back. The other functions reserve
 * nothing, so a value they return is taken only once the caller has written it under its own
 * locks.
 */
#include "documents/numbering.h"

#include <algorithm>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace documents {

double _numer_d(std::string_view _dok, const Value& czy_dok, Value* opisbledu) {
    db::WorkAreas& areas = db::areas();
    const int area = areas.current_area();
    const bool from_dokument = czy_dok.is_log() ? czy_dok.log() : true;
    double result = 0;
    bool found = false;
    if (db::WorkArea* w = db::areas().find(from_dokument ? "dokument" : "baza_dok")) {
        areas.select_area(w->number());
        try {
            if (w->seek(Value(suite::branch_key() + std::string(_dok)))) {
                int f = w->field_index("nr_dow_os");
                // A table without the counter field counts as 0, so its first number is 1; a
                // counter of 41 gives 42.
                result = (f >= 0 ? w->get(f).as_num() : 0) + 1;
                found = true;
            }
        } catch (const RuntimeError&) {
            // A read error ends like a missing kind: the message is given and 0 returned.
            found = false;
        }
    }
    if (!found) {
        // The variable must already hold a text, even an empty one, to receive the message; with
        // nil or any other type the window opens instead.
        if (opisbledu && opisbledu->is_char())
            *opisbledu = Value("Brak zapisu w bazie o dokumencie: " + std::string(_dok) + "\"");
        else
            tk::kom3(Value("Brak zapisu w bazie o dokumencie: " + std::string(_dok) + "! "), 0, 0,
                     3);
        result = 0;
    }
    areas.select_area(area);
    return result;
}

namespace {

// The greatest reference held in the area for the enterprise + branch prefix: the last key of
// the order when it has one, else a walk over the records.
double greatest_reference(db::WorkArea& w, int order, const std::string& prefix, int field) {
    const int fp = w.field_index("przeds"), fz = w.field_index("zaklad");
    // Both fields joined must equal the prefix exactly. A table that lacks either field has no
    // match, so its greatest reference is 0.
    auto in_branch = [&] {
        return fp >= 0 && fz >= 0 && w.get(fp).as_str() + w.get(fz).as_str() == prefix;
    };
    if (order >= 1 && order <= w.order_count()) {
        w.set_order(order);
        // The order has to sort by prefix and then by reference, because the last record of the
        // prefix is taken as the greatest. Text order agrees with numeric order only because
        // references are right-aligned in six characters: "     9" sorts before "    10". The seek
        // may find nothing, so the record is checked again before it is read.
        if (w.seek(Value(prefix), false, true) && in_branch()) return val(w.get(field).as_str());
        return 0;
    }
    double best = 0;
    // Without a usable order every record is visited in natural order, and the greatest value is
    // kept by numeric comparison.
    w.set_order(0);
    for (w.go_top(); !w.eof(); w.skip(1))
        if (in_branch()) best = std::max(best, val(w.get(field).as_str()));
    return best;
}

}  // namespace

std::string szukaj_odn(std::string_view alias, int order, std::string_view field,
                       std::string_view branch) {
    const bool was_open = db::areas().find(alias) != nullptr;
    // This 0 cannot raise the maximum in daj_new_odn, whereas a table that opens but holds nothing
    // for the branch gives 1.
    if (!was_open && !db::_open_set(alias, "S")) return str(0, 6, 0);
    double best = 0;
    {
        // A record marked deleted still holds its reference (a header a failed save took back,
        // with its lines): the search sees it, so the reference is never given twice.
        struct ShowDeleted {
            bool was = db::set_deleted(false);
            ~ShowDeleted() { db::set_deleted(was); }
        } show_deleted;
        // The inner block ends before the table is closed below, so the saved area and then the
        // deleted setting are put back while it is still open.
        db::SavedAreas saved;
        saved.save(alias, 0);
        db::WorkArea* w = db::areas().find(alias);
        const std::string name = field.empty() ? "odnosnik" : std::string(field);
        const int f = w ? w->field_index(name) : -1;
        const std::string prefix =
            suite::przeds() + (branch.empty() ? suite::zaklad() : std::string(branch));
        if (w && f >= 0) {
            try {
                best = greatest_reference(*w, order, prefix, f);
            } catch (const RuntimeError&) {
                best = 0;
            }
        }
    }
    if (!was_open) db::_close_only(alias);
    return str(best + 1, 6, 0);
}

std::string shown_number(std::string_view nr_dowodu) {
    return platform::alltrim(std::string(nr_dowodu));
}

// Each source already answers one above its own greatest, so the maximum is used without adding 1:
// answers of 57, 57, 31 and 12 give 57, unused in all four. When no table is searched the result
// is 0, which append_numbered_header refuses.
std::string daj_new_odn() {
    const bool profile = contains(memvar::text("pikconfig"), "KWARTEL|ZUX|YRM");
    double best = 0;
    struct Source {
        const char* alias;
        int order;
        const char* field;
    };
    const Source sources[] = {{"NAGLOWEK", 3, ""},
                              {"POZYCJE", 1, ""},
                              {"ROZRACH", 10, "VAT_ODN"},
                              {"PLATNOSC", 8, "VAT_ODN"}};
    for (const Source& s : sources) {
        if (!profile && !db::_test_open(s.alias)) continue;
        // An empty field name makes szukaj_odn use odnosnik and the current branch, so both
        // choices search the same branch.
        const std::string branch = *s.field ? suite::zaklad() : std::string();
        best = std::max(best, val(szukaj_odn(s.alias, s.order, s.field, branch)));
    }
    return str(best, 6, 0);
}

std::optional<NumberedHeader> append_numbered_header(std::string_view kind, Date data_dok) {
    db::WorkAreas& areas = db::areas();
    db::WorkArea* nag = db::areas().find("naglowek");
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* dok = db::areas().find("dokument");
    if (!nag || !poz || !dok) return std::nullopt;
    const int area = areas.current_area();
    std::optional<NumberedHeader> out;
    // Gives the file locks back in reverse order on every way out, an exception included. Only
    // locks really taken are in the list, so a refusal on the second file still frees the first.
    struct Unlock {
        std::vector<db::WorkArea*> held;
        ~Unlock() {
            for (auto it = held.rbegin(); it != held.rend(); ++it) {
                db::AreaGuard g((*it)->number());
                db::_db_unlock(0);
            }
        }
    } unlock;
    // The lock call names no table and works on the selected area, hence the guard around it.
    auto lock_file = [&](db::WorkArea* w) {
        db::AreaGuard g(w->number());
        if (!db::_file_lock()) return false;
        unlock.held.push_back(w);
        return true;
    };
    if (lock_file(nag) && lock_file(poz)) {
        // An empty text rather than nil: _numer_d then writes its message here and opens no window
        // while both files are locked.
        Value no_message("");
        const std::string odn = daj_new_odn();
        const double numer = _numer_d(kind, Value(true), &no_message);
        // The kind's counter is raised under its record lock, taken before anything is
        // written: when another station holds the kind, no header is appended.
        bool kind_locked = false;
        db::KeepArea keep_kind(dok, db::KeepArea::kOrderRecord);
        // _numer_d left DOKUMENT on the kind it found. This record number is what the counter
        // update and the unlock return to.
        const uint32_t kind_rec = dok->recno();
        // Zero in either value means the kind is missing or no table was searched; the step then
        // ends with nothing written.
        if (numer > 0 && val(odn) > 0) {
            db::AreaGuard g(dok->number());
            kind_locked = db::_rec_lock();
        }
        if (kind_locked) {
            areas.select_area(nag->number());
            if (nag->append_blank(false)) {
                auto put = [&](const char* f, const Value& v) { db::put_field(*nag, f, v); };
                put("przeds", Value(suite::przeds()));
                put("zaklad", Value(suite::zaklad()));
                put("odnosnik", Value(odn));
                put("dokument", Value(std::string(kind)));
                put("numer", Value(str(numer, 6, 0)));
                // The date is settled before the number text is built, because the template
                // receives it too. Without a date in pik_data it stays empty.
                if (data_dok.empty()) {
                    const Value* pik = memvar::find("pik_data");
                    if (pik && pik->is_date()) data_dok = pik->date();
                }
                put("data_dok", Value(data_dok));
                const int fs = dok->field_index("szablon");
                put("nr_dowodu",
                    Value(platform::suite::szabl_zloz(
                        fs >= 0 ? dok->get(fs).as_str() : std::string(), numer, "", data_dok)));
                nag->table().flush_record();
                out = NumberedHeader{odn, numer, nag->recno()};
                // The kind's counter follows the number just given.
                db::AreaGuard g(dok->number());
                dok->go_to(kind_rec);
                int f = dok->field_index("nr_dow_os");
                // The counter is only ever raised here: at 41 it becomes 42 for number 42, while
                // one already at 42 or above is left alone.
                if (f >= 0 && dok->get(f).as_num() < numer) dok->put(f, Value(numer, 10, 0));
                dok->table().flush_record();
            }
            // Reached after a refused append as well, so the kind's record lock is given back in
            // both cases.
            db::AreaGuard g(dok->number());
            dok->go_to(kind_rec);
            db::_db_unlock(1);
        }
    }
    areas.select_area(area);
    return out;
}

// A text passed by value is copied to a local, which takes the message and still keeps the window
// away. Anything but a text becomes null, and the window is shown.
static const expr::Registrar reg_numer_d("_NUMER_D", [](expr::Args& a) {
    Value* opis = a.by_ref(2) ? &a[2] : nullptr;
    Value local = a[2];
    if (!opis) opis = &local;
    if (!opis->is_char()) opis = nullptr;
    return Value(_numer_d(a[0].as_str(), a[1], opis), 10, 0);
});
// The third argument is ignored; the field and the branch are the fourth and fifth.
static const expr::Registrar reg_szukaj_odn("SZUKAJ_ODN", [](expr::Args& a) {
    return Value(
        szukaj_odn(a[0].as_str(), static_cast<int>(a[1].as_num()), a[3].as_str(), a[4].as_str()));
});
static const expr::Registrar reg_daj_new_odn("DAJ_NEW_ODN",
                                             [](expr::Args&) { return Value(daj_new_odn()); });

}  // namespace documents
