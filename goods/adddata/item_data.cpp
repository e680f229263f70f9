// The life of the item additional data of a sales document in POZYDOD: temporary copies while
// the document is edited (rows under the process marker), their deletion and renumbering with
// the items, and their transfer to the document's reference when it is saved.
//
// The transfer is crash-safe together with the journal of the save. Before the journal is
// marked complete the save records its intent in POZYDOD: a row of branch "*" under the process
// marker, item "    0", whose value holds the branch, the document's reference and a state
// letter ("A": the document's old rows are still there, "B": they are gone and the temporary
// rows are being moved). Each step is idempotent and the state letter is forced to disk before
// the step after it starts, so a transfer interrupted anywhere is finished by running it again:
// the normal save runs it in the journal's replay, a recovery that completes the journal runs
// it for every intent whose reference the journal holds. A journal that is discarded leaves
// the document's old rows untouched. Only one save at a time holds the document tables, so the
// intents of one reference never compete: recording one replaces any older one.
#include "goods/adddata/item_data.h"
#include "goods/adddata/hide_deleted.h"

#include <set>

#include "goods/adddata/definitions.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

constexpr const char* kIntentBranch = "*";
constexpr const char* kIntentItem = "    0";
constexpr char kOldRowsThere = 'A';
constexpr char kMoving = 'B';

ItemDataPointHook& point_hook() {
    static ItemDataPointHook hook;
    return hook;
}

void point(std::string_view name) {
    if (point_hook()) point_hook()(name);
}

std::string zkld() {
    return memvar::text("p_zkld");
}

std::string item5(double n) {
    return str(n, 5);
}

// The key of a reference: the process marker for an empty one (or one whose value is 0).
std::string reference_key(std::string_view ref) {
    const std::string r = alltrim(ref);
    if (r.empty() || val(r) == 0) return process_marker();
    return padl(r, 6);
}

db::WorkArea* pozydod() {
    return db::areas().find("pozydod");
}

void force(db::WorkArea& w) {
    w.table().flush(true);
}

// The rows of branch + key (a reference or a marker) + prefix, deleted: every row is first
// held by a semaphore, then each is locked and deleted. False when a row was held elsewhere
// (nothing deleted) or a lock was refused (the rows deleted so far stay deleted).
bool delete_rows(db::WorkArea& w, const std::string& key) {
    bool ok = true;
    auto in_range = [&] {
        return (db::field_text(w, "zaklad") + db::field_text(w, "odnosnik") +
                db::field_text(w, "nr_poz"))
                   .rfind(key, 0) == 0;
    };
    for (w.seek(Value(key)); !w.eof() && in_range(); w.skip()) {
        if (!db::semaf_t(true)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        while (w.seek(Value(key))) {
            if (!db::_rec_lock()) {
                ok = false;
                break;
            }
            w.delete_record();
            db::_db_unlock(0);
        }
    }
    db::semaf_f(true);
    return ok;
}

struct Intent {
    uint32_t recno = 0;
    std::string marker, branch, ref;
    char state = kOldRowsThere;
};

Intent read_intent(db::WorkArea& w) {
    Intent i;
    i.recno = w.recno();
    i.marker = db::field_text(w, "odnosnik");
    const std::string v = padr(db::field_text(w, "wartosc"), 8);
    i.branch = v.substr(0, 1);
    i.ref = v.substr(1, 6);
    i.state = v[7];
    return i;
}

// An intent without a record (recno 0) is a transfer run at once, with nothing kept on disk.
void write_intent_state(db::WorkArea& w, const Intent& i, char state) {
    if (i.recno == 0) return;
    w.go_to(i.recno);
    if (!db::_rec_lock(i.recno)) return;
    db::put_field(w, "wartosc", Value(i.branch + i.ref + std::string(1, state)));
    db::_db_unlock(0);
    force(w);
}

// Moves the temporary rows of the intent's marker to its reference; see the file comment.
void drop_intent(db::WorkArea& w, const Intent& i) {
    if (i.recno == 0) return;
    w.go_to(i.recno);
    if (db::_rec_lock(i.recno)) {
        w.delete_record();
        db::_db_unlock(0);
    }
}

void run_transfer(db::WorkArea& w, Intent i) {
    db::areas().select_area(w.number());
    const std::string old_key = i.branch + i.ref, tmp_key = i.branch + i.marker;
    if (i.state == kOldRowsThere) {
        if (!delete_rows(w, old_key)) {
            // The old rows stay; the temporary ones are not transferred but discarded, and the
            // operator is told that the edited values did not reach the document.
            delete_rows(w, tmp_key);
            drop_intent(w, i);
            force(w);
            tk::kom3(Value("Dane dodatkowe pozycji dokumentu nie zostal`y zapisane!"), 0, 0, 5);
            return;
        }
        force(w);
        point("old rows deleted");
        write_intent_state(w, i, kMoving);
        point("moving");
    }
    db::WorkArea* items = db::areas().find("pozycje");
    const std::string przeds = memvar::text("p_przds");
    for (double n = 1; items; ++n) {
        {
            db::KeepArea keep_items(items);
            db::areas().select_area(items->number());
            items->set_order(1);
            if (!items->seek(Value(przeds + i.branch + i.ref + item5(n)))) break;
        }
        db::areas().select_area(w.number());
        while (w.seek(Value(tmp_key + item5(n)))) {
            if (!db::_rec_lock()) {
                tk::kom3(Value("Dane dodatkowe od pozycji " + alltrim(str(n, 10)) +
                               " nie zostal`y zapisane!"),
                         0, 0, 5);
                break;
            }
            db::put_field(w, "odnosnik", Value(i.ref));
            db::_db_unlock(0);
            w.table().flush_record();
            point("row moved");
        }
    }
    db::areas().select_area(w.number());
    while (w.seek(Value(tmp_key))) {
        if (!db::_rec_lock()) break;
        w.delete_record();
        db::_db_unlock(0);
    }
    force(w);
    point("rows moved");
    drop_intent(w, i);
    force(w);
    point("transfer done");
}

// The intent rows, each read with its record number.
std::vector<Intent> intents(db::WorkArea& w) {
    std::vector<Intent> out;
    for (w.seek(Value(kIntentBranch)); !w.eof() && db::field_text(w, "zaklad") == kIntentBranch;
         w.skip())
        out.push_back(read_intent(w));
    return out;
}

}  // namespace

void set_item_data_point_hook(ItemDataPointHook hook) {
    point_hook() = std::move(hook);
}

std::string process_marker() {
    const std::string name = fs::nazwa_procesu();
    return padr(name.size() > 1 ? name.substr(1) : name, 6).substr(0, 6);
}

bool pdod2tmp(std::string_view cOdnosnik) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return true;
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    const std::string marker = process_marker();
    // Without a reference there is no saved document: the rows under the marker are already
    // this editing's own, and copying them under the marker again would never end.
    if (reference_key(cOdnosnik) == marker) return true;
    const std::string key = zkld() + reference_key(cOdnosnik);
    if (!w->seek(Value(key))) return true;
    Value note = tk::kom4(Value("tworzenie tymczasowych danych dodatkowych..."));
    while (!w->eof() && db::field_text(*w, "zaklad") + db::field_text(*w, "odnosnik") == key) {
        const uint32_t rec = w->recno();
        Value fields = db::read_rekord();
        if (db::_appe_blan(false)) {
            db::write_rekord(fields);
            db::put_field(*w, "odnosnik", Value(marker));
            db::_db_unlock(1);
        }
        w->go_to(rec);
        w->skip();
    }
    tk::zwin(note);
    return true;
}

bool pdoddel(std::string_view cOdnosnik) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return true;
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    const std::string key = zkld() + reference_key(cOdnosnik);
    bool ok = true;
    if (w->seek(Value(key))) {
        Value note = tk::kom4(Value("usuwanie danych dodatkowych pozycji..."));
        ok = delete_rows(*w, key);
        tk::zwin(note);
    }
    // Abandoning the process's temporary rows also drops its recorded transfer.
    if (ok && key.substr(1) == process_marker() &&
        w->seek(Value(std::string(kIntentBranch) + process_marker() + kIntentItem)) &&
        db::_rec_lock()) {
        w->delete_record();
        db::_db_unlock(0);
    }
    return ok;
}

bool prepare_item_data_transfer(std::string_view cOdnosnik) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return false;
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    const std::string ref = reference_key(cOdnosnik), marker = process_marker();
    for (const Intent& i : intents(*w)) {
        if (i.ref != ref || i.marker == marker) continue;
        w->go_to(i.recno);
        if (!db::_rec_lock(i.recno)) return false;
        w->delete_record();
        db::_db_unlock(0);
    }
    const std::string value = zkld() + ref + std::string(1, kOldRowsThere);
    if (w->seek(Value(std::string(kIntentBranch) + marker + kIntentItem))) {
        if (!db::_rec_lock()) return false;
        db::put_field(*w, "wartosc", Value(value));
    } else {
        // Appended whole: a loss of power never leaves a blank row standing.
        db::NewRecord row(w->table());
        row.put("zaklad", Value(kIntentBranch));
        row.put("odnosnik", Value(marker));
        row.put("nr_poz", Value(kIntentItem));
        row.put("nr_pola", Value(number_in_field(*w, "nr_pola", 0)));
        row.put("typ", Value("T"));
        row.put("wartosc", Value(value));
        if (!db::_appe_image(row.image(), false)) return false;
    }
    db::_db_unlock(0);
    force(*w);
    point("intent recorded");
    return true;
}

bool pdod2baza(std::string_view cNewOdn) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return true;
    const std::string ref = reference_key(cNewOdn), marker = process_marker();
    bool recorded = true;
    {
        db::SavedAreas saved;
        saved.save("pozydod", 1);
        const std::string key = std::string(kIntentBranch) + marker + kIntentItem;
        if (!w->seek(Value(key)) || read_intent(*w).ref != ref) {
            saved.restore();
            recorded = prepare_item_data_transfer(ref);
        }
    }
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    saved.save("pozycje", 1);
    if (recorded && w->seek(Value(std::string(kIntentBranch) + marker + kIntentItem))) {
        run_transfer(*w, read_intent(*w));
    } else {
        // The record of the transfer could not be written: the rows are moved all the same,
        // only without the means to finish the move after a crash. Skipping it would let the
        // clean-up after the save delete the operator's values.
        Intent now;
        now.marker = marker;
        now.branch = zkld();
        now.ref = ref;
        run_transfer(*w, now);
    }
    return true;
}

void complete_item_data_transfers() {
    HideDeleted hide;
    db::WorkArea* journal = db::areas().find("TRANNAGL");
    if (!journal) return;
    std::set<std::string> refs;
    {
        db::KeepArea keep(journal);
        db::areas().select_area(journal->number());
        const uint32_t count = journal->table().record_count();
        for (uint32_t r = 1; r <= count; ++r) {
            journal->go_to(r);
            if (journal->table().deleted()) continue;
            const std::string odn = db::field_text(*journal, "odnosnik");
            if (!alltrim(odn).empty()) refs.insert(odn);
        }
    }
    const bool opened = !db::_test_open("POZYDOD");
    if (opened && !db::_open_set("POZYDOD", "S")) return;
    {
        db::WorkArea* w = pozydod();
        db::SavedAreas saved;
        saved.save("pozydod", 1);
        if (db::areas().find("pozycje")) saved.save("pozycje", 1);
        db::areas().select_area(w->number());
        // The save wrote its transfer here after its journal's replay, outside the journal: a
        // loss of power may have kept the index and not the records it names. Its intents are
        // found by the tag, which is checked first (and built again when it disagrees).
        platform::suite::mend_tags(*w, "POZYDOD");
        w->set_order(1);
        for (const Intent& i : intents(*w)) {
            if (!refs.count(i.ref)) continue;
            db::areas().select_area(w->number());
            run_transfer(*w, i);
        }
    }
    if (opened) db::_close_set("POZYDOD");
}

bool pdoddelpoz(std::string_view cOdnosnik, std::string_view cNrPoz, bool renumber) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return true;
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    const std::string key = zkld() + reference_key(cOdnosnik);
    const double deleted = val(cNrPoz);
    bool ok = true;
    if (w->seek(Value(key + item5(deleted)))) ok = delete_rows(*w, key + item5(deleted));
    if (!ok || !renumber || !w->seek(Value(key), false, true)) return ok;
    const double highest = val(db::field_text(*w, "nr_poz"));
    for (double m = deleted + 1; m <= highest && ok; ++m) {
        while (w->seek(Value(key + item5(m)))) {
            if (!db::semaf_t(true) || !db::_rec_lock()) {
                ok = false;
                break;
            }
            db::put_field(*w, "nr_poz", Value(item5(m - 1)));
            db::_db_unlock(0);
        }
    }
    db::semaf_f(true);
    return ok;
}

bool pdod12tmp(std::string_view cOdnosnik, const Value& nr_poz, const Value& nowy_nr) {
    HideDeleted hide;
    db::WorkArea* w = pozydod();
    if (!w) return true;
    const double source = nr_poz.is_num() ? nr_poz.num() : val(nr_poz.as_str());
    const double target = nowy_nr.is_num() ? nowy_nr.num() : source;
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    const std::string key = zkld() + padl(alltrim(cOdnosnik), 6) + item5(source);
    if (!w->seek(Value(key))) return true;
    Value note = tk::kom4(Value("tworzenie tymczasowych danych dodatkowych pozycji..."));
    const std::string marker = process_marker();
    while (!w->eof() && db::field_text(*w, "zaklad") + db::field_text(*w, "odnosnik") +
                                db::field_text(*w, "nr_poz") ==
                            key) {
        const uint32_t rec = w->recno();
        Value fields = db::read_rekord();
        if (db::_appe_blan(false)) {
            db::write_rekord(fields);
            db::put_field(*w, "odnosnik", Value(marker));
            db::put_field(*w, "nr_poz", Value(item5(target)));
            db::_db_unlock(1);
        }
        w->go_to(rec);
        w->skip();
    }
    tk::zwin(note);
    return true;
}

// ---- Printing and exchange ----

namespace {

// The definition entry of dod_dan_par / the item editor (eleven values).
Value definition_entry(const DataDefinition& d, int& row_width) {
    const std::string caption = d.caption();
    row_width = std::min(std::max(row_width, static_cast<int>(caption.size()) + d.width), 76);
    const std::string typ = d.typ();
    const int width = typ == "D" ? 10 : d.width;
    Value e = Value::array(11);
    e.arr()[0] = Value(d.hash);
    e.arr()[1] = Value(static_cast<double>(caption.size() + 1));
    e.arr()[3] = Value(typ);
    e.arr()[4] = Value(static_cast<double>(width));
    e.arr()[5] = Value(static_cast<double>(d.decimals));
    e.arr()[6] = Value(
        static_cast<double>(std::min(row_width - static_cast<int>(caption.size() + 1) + 1, width)));
    e.arr()[7] = Value(0);
    e.arr()[8] = Value(alltrim(d.name));
    e.arr()[9] = Value(0);
    return e;
}

}  // namespace

bool ini_pdod() {
    auto defs = read_definitions("pd");
    if (!defs) {
        pdod_release();
        return false;
    }
    Value table = Value::array();
    int row_width = 51;
    for (const DataDefinition& d : *defs) table.arr().push_back(definition_entry(d, row_width));
    memvar::declare_public("dod_dan_par") = table;
    return true;
}

void rel_pdod() {
    memvar::release_publics(memvar::canonical("dod_dan_par"));
}

bool pddpoj2tmp(const std::string& text, const Value& nr_poz, const Value& nr_pola) {
    db::WorkArea* w = pozydod();
    if (!w) return true;
    const Value* par = memvar::find("dod_dan_par");
    const int n = static_cast<int>(nr_pola.as_num());
    // An imported value without an item definition to type it is not kept.
    if (!par || !par->is_array() || n < 1 || n > static_cast<int>(par->arr().size())) return true;
    const Value& e = par->arr()[static_cast<size_t>(n) - 1];
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    if (!db::_appe_blan(false)) return true;
    db::put_field(*w, "odnosnik", Value(process_marker()));
    db::put_field(*w, "zaklad", Value(zkld()));
    db::put_field(*w, "nr_poz", Value(item5(nr_poz.as_num())));
    db::put_field(*w, "nr_pola", Value(str(n, 4)));
    db::put_field(*w, "typ", e.arr()[3]);
    db::put_field(*w, "dlugosc", e.arr()[4]);
    db::put_field(*w, "ulamek", e.arr()[5]);
    put_row_value_text(*w, text);
    db::_db_unlock(1);
    return true;
}

Value pozdoddane(const Value& nr_pola, const Value& ref, const Value& nr_poz, Value& id, Value& len,
                 Value& dec) {
    HideDeleted hide;
    id = Value("");
    db::WorkArea* w = pozydod();
    if (!w) return Value();
    db::WorkArea* items = db::areas().find("pozycje");
    const std::string r = ref.is_char() ? ref.str()
                          : items       ? db::field_text(*items, "odnosnik")
                                        : std::string();
    const std::string p = nr_poz.is_char() ? nr_poz.str()
                          : items          ? db::field_text(*items, "nr_poz")
                                           : std::string();
    db::SavedAreas saved;
    saved.save("pozydod", 1);
    if (!w->seek(Value(zkld() + r + p + str(nr_pola.as_num(), 4)))) return Value();
    std::string text = alltrim(row_value_text(*w));
    const int width = static_cast<int>(db::field_num(*w, "dlugosc"));
    const int decimals = static_cast<int>(db::field_num(*w, "ulamek"));
    len = Value(static_cast<double>(width));
    dec = Value(static_cast<double>(decimals));
    return konwert(text, db::field_text(*w, "typ"), width, decimals);
}

std::string pozddanstr(const Value& nr_pola, const Value& ref, const Value& nr_poz) {
    Value id, len, dec;
    Value v = pozdoddane(nr_pola, ref, nr_poz, id, len, dec);
    if (v.is_char()) return alltrim(v.str());
    if (v.is_num())
        return alltrim(
            str(v.num(), static_cast<int>(len.as_num()), static_cast<int>(dec.as_num())));
    if (v.is_date()) return dtoc(v.date());
    return "";
}

bool zap_dodana(const Value& id_mater, const Value& nr_pola, const Value& value,
                const Value& type_number, const Value& width, const Value& decimals) {
    HideDeleted hide;
    db::WorkArea* w = db::areas().find("materdod");
    if (!w) return false;
    const std::string id = padl(alltrim(id_mater.as_str()), 7);
    const std::string nr =
        padl(alltrim(nr_pola.is_num() ? str(nr_pola.num()) : nr_pola.as_str()), 4);
    db::SavedAreas saved;
    saved.save("materdod", 1);
    const bool ok = w->seek(Value(zkld() + id + nr)) ? db::_rec_lock() : db::_appe_blan();
    if (!ok) return false;
    const std::string own = value.is_char()   ? "C"
                            : value.is_num()  ? "N"
                            : value.is_date() ? "D"
                                              : "U";
    const int wd = static_cast<int>(width.as_num()), dc = static_cast<int>(decimals.as_num());
    db::put_field(*w, "zaklad", Value(zkld()));
    db::put_field(*w, "id_mater", Value(id));
    db::put_field(*w, "nr_pola", Value(nr));
    db::put_field(*w, "typ", Value(md_typ(type_number)));
    db::put_field(*w, "dlugosc", Value(static_cast<double>(wd)));
    db::put_field(*w, "ulamek", Value(static_cast<double>(dc)));
    put_row_value_text(*w, konw2str(value, own, wd, dc));
    db::_db_unlock(0);
    return true;
}

namespace {

std::string text_arg(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}

const expr::Registrar reg_pdod2tmp("PDOD2TMP",
                                   [](expr::Args& a) { return Value(pdod2tmp(text_arg(a[0]))); });
const expr::Registrar reg_pdoddel("PDODDEL",
                                  [](expr::Args& a) { return Value(pdoddel(text_arg(a[0]))); });
const expr::Registrar reg_pdod2baza("PDOD2BAZA",
                                    [](expr::Args& a) { return Value(pdod2baza(text_arg(a[0]))); });
const expr::Registrar reg_pdoddelpoz("PDODDELPOZ", [](expr::Args& a) {
    return Value(pdoddelpoz(text_arg(a[0]), text_arg(a[1]), a[2].is_log() && a[2].log()));
});
const expr::Registrar reg_pdod12tmp("PDOD12TMP", [](expr::Args& a) {
    return Value(pdod12tmp(text_arg(a[0]), a[1], a[2]));
});
const expr::Registrar reg_ini_pdod("INI_PDOD", [](expr::Args&) { return Value(ini_pdod()); });
const expr::Registrar reg_rel_pdod("REL_PDOD", [](expr::Args&) {
    rel_pdod();
    return Value();
});
const expr::Registrar reg_pddpoj2tmp("PDDPOJ2TMP", [](expr::Args& a) {
    return Value(pddpoj2tmp(a[0].as_str(), a[1], a[2]));
});
const expr::Registrar reg_pozdoddane("POZDODDANE", [](expr::Args& a) {
    return pozdoddane(a[0], a[1], a[2], a[3], a[4], a[5]);
});
const expr::Registrar reg_pozddanstr("POZDDANSTR", [](expr::Args& a) {
    return Value(pozddanstr(a[0], a[1], a[2]));
});
const expr::Registrar reg_zap_dodana("ZAP_DODANA", [](expr::Args& a) {
    return Value(zap_dodana(a[0], a[1], a[2], a[3], a[4], a[5]));
});

}  // namespace

}  // namespace goods
