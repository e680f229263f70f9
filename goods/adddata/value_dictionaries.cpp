// The dictionary window of additional data, its value form, the field check and the carrying
// over of a renamed or deleted value to the goods values (see value_dictionaries.h).
#include "goods/adddata/value_dictionaries.h"
#include "goods/adddata/hide_deleted.h"

#include <algorithm>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/caption.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods {
namespace {

int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

std::string zkld() {
    return memvar::text("p_zkld");
}

// The key prefix of a dictionary (raw, before collation).
std::string dictionary_prefix(db::WorkArea& s, double nr) {
    // The number is padded on the left to the field's width, as it is stored, or the key would not
    // match: in a field of 3, dictionary 7 gives two blanks and 7. Callers append the value and
    // then collate the whole text once.
    return zkld() + str(nr, db::field_width(s, "slownik"));
}

// The goods rows of one value of one definition (MATERDOD's second order).
std::string goods_value_key(db::WorkArea& m, double nr_pola, const std::string& value) {
    // Already collated, unlike dictionary_prefix. The value goes in as given, so its padding is
    // the caller's matter; edytuj and delete_value pad it to the width of the item.
    return text::_pl(zkld() + str(nr_pola, db::field_width(m, "nr_pola")) + value);
}

// Scopes of MATERDOD set to one value for a time, the earlier ones put back at the end.
class ValueScope {
  public:
    // Both ends get the same key, which leaves only that key's rows visible in the order in force;
    // MATERDOD must therefore stand on its second order. cmx_set_scope hands back the earlier
    // bound, kept for the destructor.
    ValueScope(db::WorkArea& m, const std::string& key) : m_(m) {
        top_ = db::cmx_set_scope(m_, 0, Value(key));
        bottom_ = db::cmx_set_scope(m_, 1, Value(key));
    }
    ~ValueScope() {
        db::cmx_set_scope(m_, 0, top_);
        db::cmx_set_scope(m_, 1, bottom_);
    }
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;

  private:
    db::WorkArea& m_;
    Value top_, bottom_;
};

// Whether the current MATERDOD row holds the value exactly: its first `width` characters equal
// the value padded to `width`. The index key folds letter case, so the scope of "RED" also
// holds the rows of "Red" and "red", which are other values and stay untouched.
bool holds_value(db::WorkArea& m, const std::string& value, int width) {
    // With width 5, a stored RED padded by blanks equals RED, while Red does not. Characters
    // beyond the width are not compared, and a width of 0 or less compares none, so it has to be
    // positive to tell values apart.
    const size_t n = static_cast<size_t>(std::max(width, 0));
    return padr(db::field_text(m, "wartosc"), n).substr(0, n) == padr(value, n).substr(0, n);
}

// The records of the goods rows that hold one value of one definition exactly, in key order.
std::vector<uint32_t> rows_holding(db::WorkArea& m, double nr_pola, const std::string& value,
                                   int width) {
    // Record numbers stay valid while values change or rows are deleted, so callers can walk the
    // list after the scope is gone.
    std::vector<uint32_t> out;
    ValueScope scope(m, goods_value_key(m, nr_pola, value));
    for (m.go_top(); !m.eof(); m.skip())
        if (holds_value(m, value, width)) out.push_back(m.recno());
    return out;
}

// EDYTUJ(edit, nr, width): the value form; true when the value was written.
bool edytuj(bool edycja, double nr_slownika, int szer_pola) {
    // Goes from the form to the record lock or append, then to the goods rows, and writes the
    // dictionary's value last. When a goods row cannot be locked, neither the dictionary nor the
    // goods change and the result is false. slow_dod holds the semaphore of an edited value around
    // this call.
    db::WorkArea* s = db::areas().find("slownik");
    if (!s) return false;
    if (szer_pola <= 0) szer_pola = db::field_width(*s, "wartosc");
    tk::ColourSetGuard colours{Value(38)};
    // Centres the field. For a width of 29, p is 24: the window spans columns 25 to 57 and the
    // text columns 27 to 55, with a blank between text and frame on either side.
    const int p = (79 - szer_pola) / 2 - 1;
    // Padded like the text the form starts with, so a confirmed but untouched value compares equal
    // below and no goods row is rewritten.
    const std::string old_text =
        edycja ? padr(db::field_text(*s, "wartosc"), szer_pola) : std::string();
    Value text(edycja ? old_text : std::string(szer_pola, ' '));
    tk::WindowGuard win(
        tk::_rozwin(-2, 15, p + 1, 18, p + szer_pola + 4, edycja ? "Edycja" : "Nowy", Value(38)));
    Value check =
        make_block([&text](std::span<Value>) { return Value(!rtrim(text.as_str()).empty()); });
    const uint32_t rec = s->recno();
    // Ends with a lock or an append, or with Esc. A refused lock shows the form again with the
    // typed text still in it, and the area and the edited record are set anew before each attempt.
    for (;;) {
        {
            tk::StatlineGuard line("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            // Read whatever display pass the screen before left on, which is given back after.
            const bool pass = tk::pikedycja(false);
            tk::read_par(17, p + 3, text, Value(), check);
            tk::pikedycja(pass);
        }
        if (lastkey() == K_ESC) {
            if (p_query() > 1 && tk::decyzja(false, Value("Czy kontynuowac` ?"))) continue;
            return false;
        }
        db::areas().select_area(s->number());
        if (edycja) s->go_to(rec);
        if (edycja ? db::_rec_lock() : db::_appe_blan()) break;
    }
    bool result = true;
    if (!edycja) {
        db::put_field(*s, "zaklad", Value(zkld()));
        db::put_field(*s, "slownik", Value(str(nr_slownika, db::field_width(*s, "slownik"))));
    } else if (text.as_str() != old_text) {
        db::SavedAreas saved;
        if (saved.save("materdod", 2)) {
            db::WorkArea& m = *db::areas().find("materdod");
            result = blok_mdod(nr_slownika, old_text, szer_pola);
            if (result) {
                // Rows are gathered before any changes: a new text differing only in letter
                // case keeps the row under the same key, so seeking the old key again would
                // find it for ever.
                for (uint32_t rec : rows_holding(m, nr_slownika, old_text, szer_pola)) {
                    m.go_to(rec);
                    db::put_field(m, "wartosc", text);
                    db::put_field(m, "wart_dod", Value(""));
                }
            }
            db::_db_unlock(0);
            db::semaf_f(true);
        }
        saved.restore();
    }
    db::areas().select_area(s->number());
    if (result) db::put_field(*s, "wartosc", text);
    db::_db_unlock(0);
    db::flush_all();
    return result;
}

// Del (and each value of F8): the value and its goods rows; the caller holds the value's
// semaphore and lock.
void delete_value(db::WorkArea& s, int len_pola) {
    const double n = val(db::field_text(s, "slownik"));
    const std::string v = padr(db::field_text(s, "wartosc"), len_pola);
    db::SavedAreas saved;
    if (!saved.save("materdod", 2)) {
        db::areas().select_area(s.number());
        s.delete_record();
        return;
    }
    // The goods rows are all locked, then deleted, and only then does the dictionary's value go.
    // When blok_mdod is refused a lock, del_mdod is not called and the value stays. Callers get no
    // result and go on either way.
    if (blok_mdod(n, v, len_pola) && del_mdod(n, v, len_pola)) {
        db::areas().select_area(s.number());
        s.delete_record();
    }
    saved.restore();
    db::areas().select_area(s.number());
}

// The printed list of a dictionary's values (F6): one column of the values of the scope in
// force through the report generator, under the settings kept for ".sld"; the dictionary's
// record comes back.
void print_values(db::WorkArea& s, const std::string& caption, int len_pola) {
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".sld"));
    const uint32_t rec = s.recno();
    // The blocks are evaluated during the report, as it moves through the table, so they read the
    // current record through this pointer rather than a value taken now.
    db::WorkArea* w = &s;
    const Value value = make_block([w, len_pola](std::span<Value>) {
        return Value(padr(text::_p(db::field_text(*w, "wartosc")), static_cast<size_t>(len_pola)));
    });
    // Slots are addressed by number up to 21, hence 22 of them; the ones not assigned stay empty
    // values.
    std::vector<Value> a(22);
    a[2] = Value::array({value});
    a[3] = Value::array({Value("1c" + padr(std::to_string(len_pola), 3))});
    a[4] = Value::array({Value(caption)});
    a[6] = Value(caption);
    a[7] = Value::array({Value(make_block([](std::span<Value>) { return Value(1); }))});
    a[8] = Value::array({Value(caption)});
    a[9] = Value::array({value});
    a[10] = Value::array({Value(caption)});
    a[11] = make_block([](std::span<Value>) { return Value(""); });
    a[12] = make_block([](std::span<Value>) { return Value(true); });
    a[13] = Value("  1");
    a[21] = make_block([w, caption](std::span<Value>) {
        return Value(caption + ":" + db::field_text(*w, "wartosc"));
    });
    db::areas().select_area(s.number());
    tk::generuj(a);
    s.go_to(rec);
}

}  // namespace

// Tells whether the current value may be deleted. A value with text may; a blank one only while
// its dictionary has a second blank row, so that Del in slow_dod leaves one. The table must stand
// on its first order, and the current record is restored.
bool nie1pusty() {
    HideDeleted hide;
    db::WorkArea* s = db::areas().find("slownik");
    if (!s) return false;
    if (!rtrim(db::field_text(*s, "wartosc")).empty()) return true;
    const uint32_t rec = s->recno();
    const std::string z = db::field_text(*s, "zaklad"), nr = db::field_text(*s, "slownik");
    bool more = false;
    // Lands on the first blank row of the dictionary, not necessarily the current one; a second
    // would be next in key order. With one blank row the skip reaches a text or another dictionary
    // and more stays false.
    if (s->seek(Value(text::_pl(z + nr + std::string(db::field_width(*s, "wartosc"), ' '))))) {
        s->skip();
        more = !s->eof() && db::field_text(*s, "zaklad") == z &&
               db::field_text(*s, "slownik") == nr && rtrim(db::field_text(*s, "wartosc")).empty();
    }
    s->go_to(rec);
    return more;
}

// Locks the goods rows holding one value, all or none. On success semaphores and locks stay with
// the caller: edytuj releases them after its changes, del_mdod after deleting. MATERDOD not open
// or no such row counts as success. The table has to stand on its second order, which edytuj and
// delete_value ask for through SavedAreas.
bool blok_mdod(double nr_pola, const std::string& cWartosc, int szer_pola) {
    HideDeleted hide;
    db::WorkArea* m = db::areas().find("materdod");
    if (!m) return true;
    const std::string key = goods_value_key(*m, nr_pola, cWartosc);
    ValueScope scope(*m, key);
    const uint64_t count = db::cmx_key_count(*m);
    bool result = true;
    if (count > 0) {
        Value note = tk::kom4(Value("blokowanie rekordo`w bazy MATERDOD.dbf..."));
        tk::ProgressBar bar;
        m->go_top();
        const std::string nr = str(nr_pola, db::field_width(*m, "nr_pola"));
        double i = 0;
        // Rows of the same key spelt in another letter case are passed over, not locked:
        // they keep their value.
        while (!m->eof() && db::field_text(*m, "zaklad") == zkld() &&
               db::field_text(*m, "nr_pola") == nr) {
            bar.step(++i, static_cast<double>(count));
            // The exact comparison comes first, so a row of another letter case takes no
            // semaphore. The semaphore precedes the lock, and a refusal of either ends the walk.
            if (holds_value(*m, cWartosc, szer_pola) &&
                (!db::semaf_t(true) || !db::_rec_lock(m->recno()))) {
                result = false;
                break;
            }
            m->skip();
        }
        // Gives back what was taken so far: with rows 4 and 9 locked and 12 held elsewhere, 4 and
        // 9 are freed and the caller gets false.
        if (!result) {
            db::_db_unlock(0);
            db::semaf_f(true);
        }
        tk::zwin(note);
    }
    return result;
}

// Takes no locks itself, so blok_mdod must have succeeded with the same arguments. With the table
// open, locks and semaphores are released at the end even when no row matched.
bool del_mdod(double nr_pola, const std::string& cWartosc, int szer_pola) {
    HideDeleted hide;
    db::WorkArea* m = db::areas().find("materdod");
    if (!m) return true;
    // Only the rows holding the value exactly, the ones BLOK_MDOD locked: the key's scope also
    // holds the value's other letter cases.
    const std::vector<uint32_t> held = rows_holding(*m, nr_pola, cWartosc, szer_pola);
    if (!held.empty()) {
        Value note = tk::kom4(Value("usuwanie pola w bazie MATERDOD..."));
        tk::ProgressBar bar;
        double i = 0;
        for (uint32_t rec : held) {
            bar.step(++i, static_cast<double>(held.size()));
            m->go_to(rec);
            m->delete_record();
        }
        tk::zwin(note);
    }
    db::_db_unlock(0);
    db::semaf_f(true);
    return true;
}

// A text in tekst makes the window a choice, with Enter taking the value; anything else makes it
// plain maintenance, where Enter edits. SLOWNIK is first tidied of surplus blank rows, then
// narrowed to one dictionary by scopes and browsed, and the scopes are lifted at the end.
bool slow_dod(Value& tekst, double nr_slownik, const Value& kol_naglowek, int len_pola) {
    HideDeleted hide;
    const int remembered = db::areas().current_area();
    // F2 has no action while the window is up; the earlier one is put back on both ways out.
    Value old_f2 = setkey(K_F2, Value());
    Value note = tk::kom4(Value("przygotowanie danych ..."));
    const bool opened = !db::_test_open("SLOWNIK");
    if (opened && !db::_open_set("SLOWNIK", "S")) {
        db::areas().select_area(remembered);
        tk::zwin(note);
        setkey(K_F2, old_f2);
        return true;
    }
    tk::zwin(note);
    const std::string caption =
        kol_naglowek.is_char() ? text::z_duzej(text::_p(alltrim(kol_naglowek.str()))) : "???";
    db::WorkArea& s = *db::areas().find("slownik");
    const bool choosing = tekst.is_char();
    bool result = false;
    {
        tk::ColourSetGuard colours{Value(35)};
        const std::string screen = savescreen(0, 0, 23, 79);
        db::areas().select_area(s.number());
        s.set_order(1);
        const std::string prefix = dictionary_prefix(s, nr_slownik);
        const std::string blank(static_cast<size_t>(db::field_width(s, "wartosc")), ' ');
        const std::string blank_key = text::_pl(prefix + blank);
        // Brings the dictionary to one blank value, as far as locks allow. The first blank row is
        // kept and a search from the other end removes the rest: of rows 3, 8 and 11, first 11
        // goes, then 8, then the search meets 3 and stops. With no blank row one is appended, its
        // wartosc left as the append made it.
        if (s.seek(Value(blank_key))) {
            const uint32_t kept = s.recno();
            for (;;) {
                if (!s.seek(Value(blank_key), false, true) || s.recno() == kept) break;
                bool removed = false;
                if (db::semaf_t(true)) {
                    if (db::_rec_lock()) {
                        s.delete_record();
                        db::_db_unlock(0);
                        removed = true;
                    }
                    db::semaf_f(true);
                }
                // Another pass would find the same locked row again, without end.
                if (!removed) break;  // left for the next opening
            }
        } else if (db::_appe_blan()) {
            db::put_field(s, "zaklad", Value(zkld()));
            db::put_field(s, "slownik", Value(str(nr_slownik, db::field_width(s, "slownik"))));
            db::_db_unlock(0);
        }
        // Both bounds are the bare prefix, so the values of this dictionary are inside and end of
        // file below means that dictionary's end, not the table's.
        const std::string scope_key = text::_pl(prefix);
        db::cmx_set_scope(s, 0, Value(scope_key));
        db::cmx_set_scope(s, 1, Value(scope_key));
        Value saved_line = tk::savestatline();
        const int cursor = setcursor(0);
        if (choosing) {
            // The trimmed text stays in tekst even when the window is left without a choice. For
            // the search it is padded to len_pola; an unknown value lands on the next one, and one
            // past the last on the first.
            tekst = Value(alltrim(tekst.str()));
            s.seek(Value(text::_pl(prefix + padr(tekst.str(), len_pola))), true);
            if (s.eof()) s.go_top();
            tk::statline(
                "Enter/Ctrl+Enter/Ctrl+W-Wybo`r,F4-Edycja,Ins-Dodaj,Del/F8-Kasuj,F6-Wydruk,"
                "Esc-Rezygnacja");
        } else {
            s.go_top();
            tk::statline("F4/Enter-Edycja,Ins-Dodaj,Del/F8-Kasuj,F6-Wydruk,Esc/Ctrl_W-Koniec");
        }
        tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, 22, 79, caption, Value(32)));
        tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, "", Value(35)));
        tk::daj_wzorzec(Value(), Value(""));
        auto b = tk::tbrowsedb(3, 2, 20, 77);
        b->head_sep = tk::heading_separator();
        b->col_sep = " " + tk::kody_ramek("|") + " ";
        b->add_column(tk::tbcolumnnew(caption, make_block([&s, len_pola](std::span<Value>) {
                                          return Value(padr(text::_p(db::field_text(s, "wartosc")),
                                                            len_pola));
                                      })));
        std::string pattern;
        for (;;) {
            const bool stable = tk::dbstabilize(*b);
            if (stable) tk::daj_wzorzec(Value(pattern), Value());
            int k;
            if (s.eof() && stable) {
                k = K_INS;
            } else {
                k = e_inkey(0);
                if (tk::ifdelfresh(*b)) continue;
            }
            if (tk::obs_obiekt(k, *b)) continue;
            if (k == K_ENTER && choosing) {
                tekst = Value(padr(db::field_text(s, "wartosc"), len_pola));
                result = true;
                break;
            }
            if (k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
                if (!choosing && p_query() > 1 &&
                    tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                    continue;
                break;
            }
            if (k == K_F4 || k == K_ENTER) {
                // The semaphore is taken before the question and held while edytuj works, then
                // given back for either answer. If it is refused, the key does nothing more.
                if (suite::blokada_kom(1) || !db::semaf_t(true)) continue;
                if (p_query() <= 1 || tk::decyzja(true, Value("Czy dokonac` edycji ?"))) {
                    edytuj(true, nr_slownik, len_pola);
                    tk::after(*b);
                }
                db::areas().select_area(s.number());
                db::semaf_f();
                continue;
            }
            if (k == K_INS) {
                // In an empty dictionary the question is put whatever p_query says, and a refusal
                // ends the window: going on would raise Ins again at once.
                const bool empty = s.eof();
                bool yes = true;
                if (p_query() > 1 || empty)
                    yes = tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?"), 0, 0,
                                      empty ? Value("Sl`ownik jest pusty !") : Value());
                if (yes) {
                    edytuj(false, nr_slownik, len_pola);
                    db::areas().select_area(s.number());
                    tk::after(*b);
                } else if (empty) {
                    break;
                }
                continue;
            }
            if (k == K_DEL) {
                if (suite::blokada_kom(2) || !nie1pusty()) continue;
                if (!tk::decyzja(false, Value("Czy skasowac` pozycje` ?"))) continue;
                if (!db::semaf_t(true)) continue;
                if (!db::_rec_lock()) {
                    db::semaf_f();
                    continue;
                }
                delete_value(s, len_pola);
                db::semaf_f();
                db::_db_unlock(0);
                s.skip();
                if (s.eof()) s.go_bottom();
                db::flush_all();
                b->refresh_all();
                continue;
            }
            if (k == K_F8) {
                if (suite::blokada_kom(2) ||
                    !tk::decyzja(false, Value("Czy skasowac` wszystkie pozycje ?")))
                    continue;
                Value del_note = tk::kom4(Value("usuwanie wszystkich pozycji ..."));
                tk::ProgressBar bar;
                const double count = static_cast<double>(db::cmx_key_count(s));
                tk::StatlineGuard esc_line("Esc-Przerwanie");
                double i = 0;
                // The next row is looked up before the current one is deleted, as a deleted row is
                // no place to step from. With rows 5, 6 and 7, 6 is noted, 5 deleted, then 6 is
                // gone to; 0 means none is left, record numbers starting at 1. A row that cannot
                // be locked stays. nie1pusty is not asked, so the blank value goes too.
                for (s.go_top(); !s.eof();) {
                    bar.step(++i, count);
                    if (tk::przerwanie()) break;
                    const uint32_t rec = s.recno();
                    s.skip();
                    const uint32_t next = s.eof() ? 0 : s.recno();
                    s.go_to(rec);
                    if (db::semaf_t(false)) {
                        if (db::_rec_lock()) delete_value(s, len_pola);
                        db::semaf_f();
                        db::_db_unlock(0);
                    }
                    if (next == 0) break;
                    s.go_to(next);
                }
                tk::zwin(del_note);
                db::flush_all();
                s.go_top();
                b->go_top();
                b->refresh_all();
                continue;
            }
            if (k == K_F6) {
                if (suite::blokada_kom(1)) continue;
                print_values(s, caption, len_pola);
                db::areas().select_area(s.number());
                b->refresh_all();
                continue;
            }
            if (k == K_CTRL_F3) {
                Value blocks = Value::array();
                blocks.arr().push_back(make_block(
                    [&s](std::span<Value>) { return Value(db::field_text(s, "wartosc")); }));
                Value heads = Value::array();
                heads.arr().push_back(Value(" " + caption + " "));
                if (tk::szuk_lin(blocks, heads, prefix)) b->refresh_all();
                continue;
            }
            if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
                if (k == K_F10)
                    pattern.clear();
                else if (k == K_BS) {
                    if (!pattern.empty()) pattern.pop_back();
                } else
                    pattern += static_cast<char>(k);
                b->go_top();
                b->force_stable();
                // The pattern grows behind the fixed prefix, so the search stays in this
                // dictionary. No match gives the next value, or the last when the pattern lies
                // beyond them all.
                s.seek(Value(text::_pl(prefix + pattern)), true);
                if (s.eof()) s.go_bottom();
                b->refresh_all();
            }
        }
        db::areas().select_area(s.number());
        // The scopes have to go before the area is handed back: SLOWNIK stays open when it was
        // open before this call, and its next user would then see only this dictionary.
        db::cmx_set_scope(s, 0, Value());
        db::cmx_set_scope(s, 1, Value());
        restscreen(0, 0, 23, 79, screen);
        tk::reststatline(saved_line);
        setcursor(cursor);
    }
    if (opened) db::_close_only("SLOWNIK");
    db::areas().select_area(remembered);
    setkey(K_F2, old_f2);
    return result;
}

bool ok_slowdod(Value& dana, double nr_slownik, const Value& kol_naglowek, int len_pola) {
    HideDeleted hide;
    if (!db::_open_set("SLOWNIK", "S")) return false;
    bool result;
    {
        db::WorkArea& s = *db::areas().find("slownik");
        db::KeepArea kept(&s);
        s.set_order(1);
        // The key folds letter case, so red passes where RED is stored, and dana keeps the typed
        // spelling.
        result = s.seek(
            Value(text::_pl(dictionary_prefix(s, nr_slownik) + padr(dana.as_str(), len_pola))));
    }
    if (!result) {
        // An unknown value leads to the window, and its answer becomes the result. slow_dod finds
        // SLOWNIK open already, and so leaves the closing to this method.
        result = slow_dod(dana, nr_slownik, kol_naglowek, len_pola);
        clear_keyboard();
    }
    db::_close_set("SLOWNIK");
    return result;
}

namespace {

const expr::Registrar reg_slow_dod("SLOW_DOD", [](expr::Args& a) {
    return Value(slow_dod(a[0], a[1].as_num(), a[2], static_cast<int>(a[3].as_num())));
});
const expr::Registrar reg_ok_slowdod("OK_SLOWDOD", [](expr::Args& a) {
    return Value(ok_slowdod(a[0], a[1].as_num(), a[2], static_cast<int>(a[3].as_num())));
});
const expr::Registrar reg_nie1pusty("NIE1PUSTY", [](expr::Args&) { return Value(nie1pusty()); });
// BLOK_MDOD can be called on its own from an expression, which then also has to see to the release
// of the locks after a success; DEL_MDOD does that.
const expr::Registrar reg_blok_mdod("BLOK_MDOD", [](expr::Args& a) {
    return Value(blok_mdod(a[0].as_num(), a[1].as_str(), static_cast<int>(a[2].as_num())));
});
const expr::Registrar reg_del_mdod("DEL_MDOD", [](expr::Args& a) {
    return Value(del_mdod(a[0].as_num(), a[1].as_str(), static_cast<int>(a[2].as_num())));
});

}  // namespace

}  // namespace goods
