// The editors of goods and item additional data (see value_editor.h). One engine serves both:
// the list of definitions with their values, the input field of one value (a unit of measure
// entered by name with its code stored, a dictionary value through its value dictionary), and
// the two-pass save under the semaphores taken when the values were loaded.
#include "goods/adddata/value_editor.h"
#include "goods/adddata/hide_deleted.h"

#include <functional>
#include <vector>

#include "goods/adddata/definitions.h"
#include "goods/adddata/item_data.h"
#include "goods/adddata/value_dictionaries.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods {
namespace {

// One offered definition with its value, as read by load, changed by edit and written by save. For
// a base two forms of the value travel together: the name the user sees, and the code that reaches
// the table.
struct Entry {
    double hash = 0;
    // The caption takes offset - 1 places of the list row. edit cuts the row there to keep the
    // caption and counts the field's column from it.
    int offset = 0;  // caption length + 1
    Value value;     // typed; for a base the unit's name
    std::string typ;
    // width is the full length of the value, visible the part of it that fits in the list row.
    // When visible is smaller, the row is cut and the input field scrolls.
    int width = 0, decimals = 0, visible = 0;
    // Record holding the value, or 0 when there is none yet. save appends for 0 and a non-empty
    // value, and sets it back to 0 after deleting the row.
    uint32_t recno = 0;
    std::string name;
    // Stays 0 for a value without a base. edit, stored_text and save choose their branch by
    // dictionary_base(base), so that call has to give null for 0.
    int base = 0;
    Value code;  // base data: the stored code
};

// What differs between the two owners of data. key and fill_key must describe the same owner: load
// seeks by key plus the data number, so a row whose fields were filled differently would not be
// found at the next load.
struct EditorSpec {
    const char* alias;
    std::vector<DataDefinition> defs;
    int start_width;                 // the row width before the first definition (51)
    std::string key;                 // branch + owner, before the data number
    std::function<void()> fill_key;  // writes the owner's key fields on an appended row
    std::string title;
};

Value two_lines(const char* a, const char* b) {
    Value l = Value::array();
    l.arr().push_back(Value(a));
    l.arr().push_back(Value(b));
    return l;
}

// The text of a value as its list row shows it: cut with ".." only when what it holds (its
// trailing blanks aside) is wider than the row shows.
std::string shortened(const std::string& text, int visible) {
    if (static_cast<int>(rtrim(text).size()) <= visible)
        return text.substr(0, static_cast<size_t>(std::max(visible, 0)));
    // With visible 6, "ABCDEFGHIJ" becomes "ABCD..". At 2 or less there is no room for both text
    // and dots, so the text is simply cut.
    if (visible > 2) return text.substr(0, static_cast<size_t>(visible - 2)) + "..";
    // visible is negative when the caption alone is longer than the row. Without the max, the cast
    // would turn it into a huge length and keep the whole text.
    return text.substr(0, static_cast<size_t>(std::max(visible, 0)));
}

// Takes the type apart from the entry because a base value is shown by the base's shown_type,
// while its own typ is "B". A date value holding no date is shown as the default Date.
std::string shown_text(const Entry& e, const Value& v, const std::string& shown_type) {
    if (shown_type == "N") return str(v.as_num(), e.width, e.decimals);
    if (shown_type == "D") return v.is_date() ? dtoc(v.date()) : dtoc(Date{});
    return v.as_str();
}

// Builds the input mask. A number of width 8 with 2 decimals gives "99999.99", the point counting
// as one of the 8 places; with 0 decimals it gives eight nines and no point.
std::string picture_of(const Entry& e, const std::string& shown_type) {
    std::string p;
    if (shown_type == "N")
        p = e.decimals == 0
                ? std::string(static_cast<size_t>(e.width), '9')
                : std::string(static_cast<size_t>(std::max(e.width - e.decimals - 1, 0)), '9') +
                      "." + std::string(static_cast<size_t>(e.decimals), '9');
    else if (shown_type == "D")
        p = "@D";
    else
        p = std::string(static_cast<size_t>(e.width), 'X');
    // The @S prefix lets the field scroll sideways: with width 60 and visible 46 the user still
    // edits all 60 characters through a window of 46.
    if (e.visible < e.width) p = "@S" + std::to_string(e.visible) + " " + p;
    return p;
}

// Runs one editing session: load fills the entries and takes the semaphores, cycle alternates
// between the list and edit, and save writes everything at once. Until save, changes live in
// entries_ and rows_ and the table is untouched.
class Editor {
  public:
    explicit Editor(EditorSpec spec) : spec_(std::move(spec)) {}

    bool run() {
        HideDeleted hide;
        db::WorkArea* w = db::areas().find(spec_.alias);
        if (!w) return false;
        db::SavedAreas saved;
        saved.save(spec_.alias, 1);
        // False when a semaphore was refused or no definition could be offered; the list is then
        // not opened. cycle starts with true and changes it just by the outcome of save, so
        // leaving without saving returns true unless an earlier save failed.
        bool result = load(*w);
        if (result) cycle(*w, result);
        db::areas().select_area(w->number());
        // Reached after a failed load as well, because semaphores may already be held for values
        // read before the refusal.
        db::semaf_f(true);
        saved.restore();
        return result;
    }

  private:
    bool load(db::WorkArea& w) {
        int row_width = spec_.start_width;
        for (const DataDefinition& d : spec_.defs) {
            Entry e;
            e.hash = d.hash;
            e.name = alltrim(d.name);
            const std::string caption = d.caption();
            e.offset = static_cast<int>(caption.size()) + 1;
            e.typ = d.typ();
            const DictionaryBase* base = nullptr;
            if (e.typ == "B") {
                e.base = bd_nrbazy(Value(d.base_name));
                base = dictionary_base(e.base);
                if (!base) {
                    // A base the program does not know: the item is not offered, the others are.
                    tk::kom3(two_lines("Bl`ednie zapisana baza sl`ownikowa w trakcie",
                                       "definiowania dodatkowych danych !"),
                             0, 0, 4);
                    // Skipping here, before row_width changes and before anything is pushed, keeps
                    // entries_ and rows_ in step and stops the unknown base from widening the
                    // list.
                    continue;
                }
                row_width =
                    std::max(row_width, static_cast<int>(caption.size()) + base->shown_width);
                e.width = base->shown_width;
                e.decimals = base->shown_decimals;
            } else {
                row_width = std::max(row_width, static_cast<int>(caption.size()) + d.width);
                // A date takes ten places whatever width its definition gives.
                e.width = e.typ == "D" ? 10 : d.width;
                e.decimals = d.decimals;
            }
            // The row stops growing at 76. A caption of 30 with a width of 60 would need 90; it
            // gets 76, so with offset 31 visible becomes 46, and a text of 50 characters shows its
            // first 44 and "..".
            row_width = std::min(row_width, 76);
            e.visible = std::min(row_width - e.offset + 1, e.width);
            std::string text;
            // The data number is formatted by the same number_in_field call that save uses to fill
            // nr_pola, so the seek matches what was stored.
            if (w.seek(Value(spec_.key + number_in_field(w, "nr_pola", e.hash)))) {
                // One refused semaphore abandons the whole load, so the user never edits a set of
                // which a part is held by somebody else.
                if (!db::semaf_t(true)) return false;
                e.recno = w.recno();
                // A row stored under another type is not converted: its value starts empty, but
                // recno is kept. On save that row is overwritten with the new type, or deleted if
                // the value is still empty.
                if (db::field_text(w, "typ") == e.typ) text = row_value_text(w);
            }
            std::string shown;
            if (base) {
                e.code =
                    konwert(text, base->stored_type, base->stored_width, base->stored_decimals);
                // The table holds the code of a base value; the name is looked up here for the
                // list and the input field.
                shown = base->shown_name(e.code.as_str());
                e.value = Value(shown);
            } else {
                e.value = konwert(text, e.typ, e.width, e.decimals);
                shown = text;
            }
            entries_.push_back(e);
            rows_.push_back(caption + shortened(shown, e.visible));
        }
        // Padding waits until the loop is over, since a later definition may still widen the row.
        for (std::string& r : rows_) r = padr(r, row_width);
        row_width_ = row_width;
        return !entries_.empty();
    }

    // Each pass shows the list and handles one choice; current is the row counted from 1, and 0
    // ends the loop. Confirming rows leads down the list, and confirming the last one goes
    // straight to the question about saving.
    void cycle(db::WorkArea& w, bool& result) {
        int current = 1;
        bool save_requested = false;
        const int last = static_cast<int>(entries_.size());
        while (current != 0) {
            Value list_screen;
            int left = 0;
            // The list returns 0 when it is left, so the row is kept here for the case where the
            // user then decides to stay.
            int remembered = current;
            int key = 0;
            // After the last row is confirmed the list is skipped for one pass. key stays 0 and
            // list_screen nil, so no old key is acted on and no window is closed twice.
            if (!save_requested) {
                tk::MenuOptions o;
                o.top = 11;
                o.current = current;
                o.keep = &list_screen;
                o.title = spec_.title;
                o.colour_set = 38;
                o.extra_keys = {K_CTRL_W, K_CTRL_ENTER};
                o.used_left = &left;
                current = tk::menu(rows_, o);
                key = lastkey();
            }
            // The save keys are tested before the row number, so that they save instead of opening
            // the field of the row the list stands on.
            if (key == K_CTRL_W || key == K_CTRL_ENTER || save_requested) {
                if (tk::decyzja(true, Value("Chcesz zapisac` dane ?"))) {
                    result = save(w);
                    if (result) current = 0;
                }
                save_requested = false;
                // A failed save must not end the loop and lose the entered values; if the list
                // returned 0, the position goes back to the earlier row.
                if (current == 0 && !result) current = remembered;
            } else if (current > 0) {
                const int r = current;
                const bool esc = !edit(r, left);
                // Esc in a field drops the change to that field and still moves to the next row.
                // On the last row Esc asks about leaving instead, and the answer no goes back to
                // row 1.
                if (r < last) {
                    current = r + 1;
                } else if (!esc) {
                    save_requested = true;
                } else {
                    current =
                        tk::decyzja(true,
                                    Value("Chcesz opus`cic` edycje` bez zapamie`tania danych ?"))
                            ? 0
                            : 1;
                }
            } else {
                current =
                    tk::decyzja(true, Value("Chcesz opus`cic` edycje` bez zapamie`tania danych ?"))
                        ? 0
                        : remembered;
            }
            // Closed after edit, which draws its field over the list while it is still on the
            // screen.
            if (!list_screen.is_nil()) tk::zwin(list_screen);
        }
    }

    // Edits the value of row r over its list row; false when the field was left with Esc.
    bool edit(int r, int left) {
        Entry& e = entries_[static_cast<size_t>(r) - 1];
        const DictionaryBase* base = dictionary_base(e.base);
        tk::ColourSetGuard colours{Value(38)};
        const int saved_area = db::areas().current_area();
        // Read before anything else is drawn: the field goes on the screen row where the list left
        // the cursor.
        const int row = term::row();
        const int col = left + 1 + e.offset;
        const std::string shown_type = base ? base->shown_type : e.typ;
        memvar::PrivateScope scope;
        Value var = e.value;
        // A text is padded to its full width so that the field has room to type in; a shorter
        // variable would limit the input to its present length.
        if (shown_type == "C" || shown_type == "S") var = Value(padr(var.as_str(), e.width));
        std::string help = "Enter/Ctrl+W-Potwierdzenie";
        if (e.typ == "S" || e.typ == "B") help += ",F2-Sl`ownik";
        help += ",Esc-Rezygnacja";
        Value old_f2;
        tk::GetList list;
        if (base) {
            // A base works through variables found by name, not through arguments: the name in
            // pdoddana, the code in pdoddanab and the check expression in funvalid. They are
            // private to this scope, so they must be read back before it ends.
            Value& name = scope.declare("pdoddana", Value(padr(var.as_str(), e.width)));
            scope.declare("pdoddanab", e.code);
            scope.declare("funvalid", Value(base->check));
            old_f2 = setkey(K_F2, make_block([base](std::span<Value>) {
                                base->dictionary();
                                // The field edits a buffer of its own. Without the refresh the
                                // choice made in the dictionary would not appear and could be
                                // overwritten by the old text.
                                if (tk::GetPtr g = tk::getactive()) g->update_buffer();
                                return Value();
                            }));
            auto g = tk::Get::memvar(row, col, "pdoddana", picture_of(e, shown_type));
            g->valid([](tk::Get&) {
                // The check is compiled and evaluated when the field is validated. A base whose
                // check is not a text accepts any input.
                const Value* f = memvar::find("funvalid");
                return f && f->is_char() ? expr::compile(f->str())->eval().as_log(false) : true;
            });
            list.push_back(g);
            (void)name;
        } else {
            auto g = tk::Get::ref(row, col, var, "dana", picture_of(e, shown_type));
            if (e.typ == "S") {
                const double hash = e.hash;
                const std::string caption = e.name;
                const int width = e.width;
                // Both this handler and the check below hold var by reference, so neither may
                // outlive this call; F2 is given back its former handler after the reading ends.
                old_f2 = setkey(K_F2, make_block([&var, hash, caption, width](std::span<Value>) {
                                    slow_dod(var, hash, Value(caption), width);
                                    if (tk::GetPtr a = tk::getactive()) a->update_buffer();
                                    return var;
                                }));
                g->valid([&var, hash, caption, width](tk::Get&) {
                    return ok_slowdod(var, hash, Value(caption), width);
                });
            }
            list.push_back(g);
        }
        {
            tk::StatlineGuard line(help);
            tk::readmodal(list);
        }
        // Taken straight after the reading, before another key can replace the last one.
        const bool esc = lastkey() == K_ESC;
        // The condition must match the branches that set F2; for other types old_f2 is nil and
        // would wipe out a handler that was never replaced.
        if (e.typ == "S" || base) setkey(K_F2, old_f2);
        if (base) {
            var = memvar::value("pdoddana");
            // Whatever the dictionary or the check left in pdoddanab becomes the stored code.
            // After Esc both the old code and the old name stay.
            if (!esc) e.code = memvar::value("pdoddanab");
        }
        if (!esc) {
            e.value = var;
            const std::string shown = shortened(shown_text(e, var, shown_type), e.visible);
            // With offset 21 the first 20 characters, the caption, are kept and the new value
            // follows them. Padding to the common width also blanks the tail of a longer former
            // value.
            rows_[static_cast<size_t>(r) - 1] = padr(
                rows_[static_cast<size_t>(r) - 1].substr(0, static_cast<size_t>(e.offset - 1)) +
                    shown,
                row_width_);
        }
        db::areas().select_area(saved_area);
        return !esc;
    }

    // The text a value is stored as; a value of blanks alone counts as empty, so that a cleared
    // text leaves no row, as a cleared number or date does.
    std::string stored_text(const Entry& e) const {
        std::string text;
        if (const DictionaryBase* base = dictionary_base(e.base))
            text = konw2str(e.code, base->stored_type, base->stored_width, base->stored_decimals);
        else
            text = konw2str(e.value, e.typ, e.width, e.decimals);
        return rtrim(text).empty() ? std::string() : text;
    }

    // The first pass locks or appends all the rows needed, the second writes them. A lock refused
    // midway therefore leaves the stored values as they were.
    bool save(db::WorkArea& w) {
        // The locking and appending calls below name no area, so the table has to be the selected
        // one.
        db::areas().select_area(w.number());
        bool ok = true;
        for (Entry& e : entries_) {
            const std::string text = stored_text(e);
            if (e.recno != 0) {
                w.go_to(e.recno);
                if (!db::_rec_lock(e.recno)) {
                    ok = false;
                    break;
                }
            } else if (!text.empty()) {
                if (!db::_appe_blan(false)) {
                    ok = false;
                    break;
                }
                spec_.fill_key();
                db::put_field(w, "nr_pola", Value(number_in_field(w, "nr_pola", e.hash)));
                // Remembered so that the second pass, and a repeated save after a failure, use
                // this row instead of appending another.
                e.recno = w.recno();
            }
        }
        if (ok) {
            for (Entry& e : entries_) {
                // An empty value that never had a row needs none.
                if (e.recno == 0) continue;
                const std::string text = stored_text(e);
                w.go_to(e.recno);
                if (text.empty()) {
                    w.delete_record();
                    e.recno = 0;
                    continue;
                }
                // load compares this type with the definition's and ignores the value when they
                // differ, so it has to be written together with the value.
                db::put_field(w, "typ", Value(e.typ));
                db::put_field(w, "dlugosc", Value(static_cast<double>(e.width)));
                db::put_field(w, "ulamek", Value(static_cast<double>(e.decimals)));
                if (const DictionaryBase* base = dictionary_base(e.base)) {
                    db::put_field(w, "baza_typ", Value(base->shown_type));
                    db::put_field(w, "baza_nr", Value(static_cast<double>(e.base)));
                }
                put_row_value_text(w, text);
            }
            w.table().flush(true);
        }
        // Runs after success and failure alike; otherwise rows locked before a refusal would stay
        // locked while the user goes back to editing.
        db::_db_unlock(0);
        tk::kom3(Value(ok ? "Dane dodatkowe zostal`y zapisane !"
                          : "Dane dodatkowe nie zostal`y zapisane !"),
                 0, 0, 3);
        return ok;
    }

    EditorSpec spec_;
    // Parallel to rows_: entry i describes row i, and the list's row r is index r - 1 in both.
    // Anything added to one must be added to the other.
    std::vector<Entry> entries_;
    std::vector<std::string> rows_;
    int row_width_ = 0;
};

}  // namespace

// The argument is ignored; the item comes from the current STAN_MAG record, so the caller must
// have positioned it. If just definitions of unknown type exist, load finds nothing to offer and
// the result is false without a message.
bool materdod(const Value&) {
    db::WorkArea* s = db::areas().find("stan_mag");
    db::WorkArea* m = db::areas().find("materdod");
    auto defs = read_definitions("md");
    if (!defs || defs->empty()) {
        tk::kom3(Value("Brak dodatkowych danych !"), 0, 0, 3);
        mdod_release();
        return false;
    }
    if (!s || !m) return false;
    // A definition of an unknown type has no value form: it is not offered.
    std::erase_if(*defs, [](const DataDefinition& d) { return d.typ() == "U"; });
    // The goods item is the card STAN_MAG stands on; its own identifier is taken.
    const std::string id = db::field_text(*s, "id_mater");
    const std::string zaklad = memvar::text("p_zkld");
    EditorSpec spec{"materdod",
                    std::move(*defs),
                    51,
                    zaklad + id,
                    [m, zaklad, id] {
                        db::put_field(*m, "zaklad", Value(zaklad));
                        db::put_field(*m, "id_mater", Value(id));
                    },
                    "Towar: \"" + text::_p(alltrim(db::field_text(*s, "material"))) +
                        "\", mag. \"" + alltrim(str(db::field_num(*s, "magazyn"))) +
                        "\" - dane dodatkowe"};
    bool result = Editor(std::move(spec)).run();
    mdod_release();
    return result;
}

bool pozydod(const Value& reference, const Value& nr_poz) {
    db::WorkArea* w = db::areas().find("pozydod");
    const std::string r = reference.is_char() ? alltrim(reference.str()) : std::string();
    // A reference that is empty, not a text, or of numeric value 0 is replaced by the process
    // marker. Otherwise it is right-aligned to 6 places: "123" becomes three blanks and "123".
    const std::string ref = r.empty() || val(r) == 0 ? process_marker() : padl(r, 6);
    auto defs = read_definitions("pd");
    if (!defs || defs->empty()) {
        tk::kom3(Value("Brak dodatkowych danych !"), 0, 0, 3);
        pdod_release();
        return false;
    }
    if (!w) return false;
    // Aligned to a fixed 5 places, because the key is a plain joining of its parts and a shorter
    // number would shift the data number that follows.
    const std::string item = padl(alltrim(nr_poz.as_str()), 5);
    const std::string zaklad = memvar::text("p_zkld");
    // Item data have no dictionary bases: such a definition is not offered.
    std::vector<DataDefinition> usable;
    for (DataDefinition& d : *defs)
        if (d.typ() != "B" && d.typ() != "U") usable.push_back(std::move(d));
    EditorSpec spec{"pozydod",
                    std::move(usable),
                    51,
                    zaklad + ref + item,
                    [w, zaklad, ref, item] {
                        db::put_field(*w, "zaklad", Value(zaklad));
                        db::put_field(*w, "odnosnik", Value(ref));
                        db::put_field(*w, "nr_poz", Value(item));
                    },
                    "Pozycja: \"" + alltrim(nr_poz.as_str()) + "\" - dane dodatkowe"};
    bool result = Editor(std::move(spec)).run();
    pdod_release();
    return result;
}

namespace {

// Constructing these objects registers the functions under the names used in expressions; this
// happens at static initialisation, and nothing else refers to them.
const expr::Registrar reg_materdod("MATERDOD", [](expr::Args& a) { return Value(materdod(a[0])); });
const expr::Registrar reg_pozydod("POZYDOD",
                                  [](expr::Args& a) { return Value(pozydod(a[0], a[1])); });

}  // namespace

}  // namespace goods
