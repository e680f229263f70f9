// The PKWiU dictionary: the picker TBPKWIU with its edit form, code check and deletion, the two
// ways into it (SLOWPKWIU, SLOWPKWIUG) and the code of a goods card (DAJ_PKWIU).
#include "goods/adddata/hide_deleted.h"
#include "goods/adddata/pkwiu.h"

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/classification.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods {
namespace {

// A missing or non-numeric p_query counts as 1, and delpkwiu asks for confirmation only above 1,
// so without the variable a record is deleted with no question. A fraction is cut off: 1.9 counts
// as 1.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

db::WorkArea* pkwiu_area() {
    return db::areas().find("pkwiu");
}

// Fills the lower frame drawn by tbpkwiu. The padding to 18 and 60 characters wipes what a longer
// text of the previous record left on the screen.
void szczegoly(db::WorkArea& w) {
    const std::string bold = k_bold(Value(0), Value(38));
    devpos(19, 12);
    devout(padr(db::field_text(w, "pkwiu"), 18), bold);
    devpos(20, 12);
    devout(padr(db::field_text(w, "opis"), 60), bold);
}

// EDITPKWIU(czy_nowy): true when the record was written.
bool editpkwiu(db::WorkArea& w, bool czy_nowy) {
    Value ed_pkwiu(std::string(18, ' ')), ed_opis(std::string(60, ' '));
    if (!czy_nowy) {
        ed_pkwiu = Value(db::field_text(w, "pkwiu"));
        ed_opis = Value(db::field_text(w, "opis"));
    }
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 10, 10, 14, 70, "Wprowadz` dane", Value(38)));
    tk::StatlineGuard line("Enter/Ctrl+W-Potwierdzenie,Esc-Wyjs`cie bez zapisu");
    devpos(12, 13);
    devout("PKWiU: ");
    devpos(13, 13);
    devout(" Opis: ");
    tk::GetList list;
    auto code = tk::Get::ref(12, 20, ed_pkwiu, "ed_pkwiu");
    code->valid([&ed_pkwiu, czy_nowy](tk::Get&) { return ok_pkwiu(ed_pkwiu, czy_nowy); });
    list.push_back(code);
    list.push_back(tk::Get::ref(13, 20, ed_opis, "ed_opis", "@s49"));
    tk::readmodal(list);
    if (lastkey() == K_ESC) return false;
    // The append and lock helpers take no area, so the dictionary has to be the current one. A new
    // code needs only the append; an edited one needs the semaphore and then the record lock, and
    // the semaphore is given back at once when the lock is refused.
    db::areas().select_area(w.number());
    bool ok = false;
    if (czy_nowy) {
        ok = db::_appe_blan();
    } else if (db::semaf_t(true)) {
        ok = db::_rec_lock();
        if (!ok) db::semaf_f();
    }
    if (ok) {
        db::put_field(w, "pkwiu", ed_pkwiu);
        db::put_field(w, "opis", ed_opis);
        db::semaf_f(true);
        db::_db_unlock(0);
    }
    return ok;
}

// DELPKWIU(): true when the current record was deleted.
bool delpkwiu(db::WorkArea& w) {
    if (p_query() > 1 && !tk::decyzja(true, Value("Czy usuna`c` PKWiU ?"))) return false;
    bool ok = false;
    // The semaphore comes first and is given back whether or not the lock was granted; a refusal
    // of either leaves the record in place.
    if (db::semaf_t(true)) {
        if (db::_rec_lock()) {
            w.delete_record();
            db::_db_unlock(0);
            ok = true;
        }
        db::semaf_f();
    }
    return ok;
}

}  // namespace

std::string oppkwiu() {
    db::WorkArea* w = pkwiu_area();
    if (!w) return "";
    const std::string opis = rtrim(db::field_text(*w, "opis"));
    // Fits the 55-character browse column: 55 characters stay whole, while 60 become the first 52
    // and three dots, 55 again.
    return opis.size() > 55 ? opis.substr(0, 52) + "..." : opis;
}

// Searches the table itself, so the record number is remembered first and restored at the end;
// otherwise the form would write the edited text into the record the search hit. Say record 7 is
// edited and its code kept: the search lands on 7 and passes. The same code entered as new is
// refused, whatever record it is found on.
bool ok_pkwiu(const Value& spr_pkwiu, bool czy_nowy) {
    HideDeleted hide;
    db::WorkArea* w = pkwiu_area();
    if (!w) return false;
    const uint32_t rec = w->recno();
    bool ok = true;
    if (rtrim(spr_pkwiu.as_str()).empty()) {
        tk::kom3(Value("Symbol PKWiU nie mox`e byc` pusty !"), 0, 0, 3);
        ok = false;
    } else if (w->seek(Value(text::_pl(spr_pkwiu.as_str()))) && (czy_nowy || w->recno() != rec)) {
        tk::kom3(Value("Podany identyfiaktor PKWiU jux` istnieje !"), 0, 0, 3);
        ok = false;
    }
    w->go_to(rec);
    return ok;
}

// Once the dictionary is open, the loop is left by one path, which puts back the cursor, the
// dictionary's record and the caller's area. cKlasyfikator is written only when a code is chosen,
// so after Esc it still holds what was passed. With lOtwieracSlownik false, PKWIU must be open
// already and stays open.
bool tbpkwiu(Value& cKlasyfikator, bool lOtwieracSlownik) {
    HideDeleted hide;
    const int cursor = setcursor(0);
    const int area = db::areas().current_area();
    db::WorkArea* caller = db::areas().current();
    const int caller_order = caller ? caller->order_number() : 0;
    const uint32_t caller_rec = caller ? caller->recno() : 0;
    if (lOtwieracSlownik && !db::_open_set("PKWIU", "S")) {
        setcursor(cursor);
        return false;
    }
    db::WorkArea& w = *pkwiu_area();
    const uint32_t rek_pkwiu = w.recno();
    db::areas().select_area(w.number());
    // A soft search: an unknown code lands on the next one, and one past the end on the last. The
    // key count keeps an empty dictionary at end of file, the state in which the loop opens the
    // new-code form.
    w.seek(Value(text::_pl(cKlasyfikator.as_str())), true);
    if (w.eof() && db::cmx_key_count(w) != 0) w.go_bottom();
    bool zwrot = false;
    {
        tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, 22, 79, "", Value(32)));
        const std::string title = tk::screen_form("Sl`ownik PKWiU");
        put_text(0, (80 - static_cast<int>(title.size())) / 2, title, pair_attr(32, 11));
        tk::ColourSetGuard colours{Value(35)};
        dispbox(2, 1, 17, 78, tk::frame_chars(1), pair_attr(35, 1));
        dispbox(18, 1, 21, 78, tk::frame_chars(1), pair_attr(38, 1));
        devpos(19, 5);
        devout("PKWiU:", k_norm(Value(0), Value(38)));
        devpos(20, 5);
        devout(" Opis:", k_norm(Value(0), Value(38)));
        auto b = tk::tbrowsedb(3, 2, 16, 77);
        b->head_sep = tk::heading_separator();
        b->col_sep = " " + tk::kody_ramek("|") + " ";
        b->add_column(tk::tbcolumnnew("PKWiU", make_block([&w](std::span<Value>) {
                                          return Value(db::field_text(w, "pkwiu"));
                                      })));
        b->add_column(tk::tbcolumnnew(
            "Opis", make_block([](std::span<Value>) { return Value(padr(oppkwiu(), 55)); })));
        tk::StatlineGuard line(
            "Ctrl+F1-Informacja,Enter/Ctrl+W-Potwierdzenie wyboru,F4-Edycja,Ins-Nowy "
            "identyfikator,Del-Usunie`cie rekordu,Ctrl+F3-Szukanie liniowe,Esc-Wyjs`cie");
        // Set once the form has opened by itself. With an empty dictionary the first pass turns
        // into Ins; if the form is left without a record, the next stable pass finds 1, shows the
        // message and ends, instead of opening the form for ever.
        int znacznik = 0;
        std::string wwar;
        for (;;) {
            const bool stable = tk::dbstabilize(*b);
            if (!w.eof()) szczegoly(w);
            tk::daj_wzorzec(Value(wwar), Value(""));
            if (w.eof() && stable && znacznik > 0) {
                tk::kom3(Value("Sl`ownik PKWiU jest pusty !"), 0, 0, 3);
                break;
            }
            int k;
            if (w.eof() && znacznik == 0) {
                znacznik = 1;
                k = K_INS;
            } else {
                k = e_inkey(0);
                if (tk::ifdelfresh(*b)) continue;
            }
            if (tk::obs_obiekt(k, *b)) continue;
            if (k == K_ESC) break;
            if (k == K_CTRL_W || k == K_ENTER || tk::k_close(k)) {
                if (w.eof()) continue;
                cKlasyfikator = Value(db::field_text(w, "pkwiu"));
                zwrot = true;
                break;
            }
            if (k == K_INS) {
                if (editpkwiu(w, true)) tk::after(*b);
                db::areas().select_area(w.number());
            } else if (k == K_F4) {
                if (!w.eof() && editpkwiu(w, false)) b->refresh_all();
                db::areas().select_area(w.number());
            } else if (k == K_DEL) {
                if (!w.eof() && delpkwiu(w)) {
                    w.go_top();
                    b->go_top();
                    b->refresh_all();
                }
            } else if (k == K_LEFT) {
                tk::wlewo(*b);
            } else if (k == K_RIGHT) {
                tk::wprawo(*b);
            } else if (k == K_HOME) {
                tk::dopoczatku(*b);
            } else if (k == K_END) {
                tk::dokonca(*b);
            } else if (k == K_CTRL_F3) {
                Value blocks = Value::array();
                blocks.arr().push_back(make_block([&w](std::span<Value>) { return Value(db::field_text(w, "pkwiu")); }));
                blocks.arr().push_back(make_block([&w](std::span<Value>) { return Value(db::field_text(w, "opis")); }));
                Value heads = Value::array();
                heads.arr().push_back(Value(" PKWiU "));
                heads.arr().push_back(Value(" Opis "));
                if (tk::szuk_lin(blocks, heads, "")) b->refresh_all();
            } else if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
                // The browse settles at the top first, so that the search, made afterwards with
                // the whole pattern, decides the final record. After 1 and 5 the pattern is 15;
                // Backspace makes it 1 and searches again.
                b->go_top();
                b->force_stable();
                if (k == K_BS) {
                    if (!wwar.empty()) wwar.pop_back();
                } else if (k == K_F10) {
                    wwar.clear();
                } else {
                    wwar += static_cast<char>(k);
                }
                // A text past the last code stands on the last code: only an empty
                // dictionary opens the new-code form by itself.
                w.seek(Value(text::_pl(wwar)), true);
                tk::ustaw_eof(*b);
            }
        }
    }
    setcursor(cursor);
    // The record goes back while the area is still open, since w must not be used once _close_set
    // has run.
    if (rek_pkwiu) w.go_to(rek_pkwiu);
    if (lOtwieracSlownik) db::_close_set("PKWIU");
    db::areas().select_area(area);
    if (caller && db::areas().current() == caller) {
        caller->set_order(caller_order);
        caller->go_to(caller_rec);
    }
    return zwrot;
}

bool slowpkwiu() {
    tk::GetPtr g = tk::getactive();
    if (!g || upper_ascii(g->name()) != "GET_SWW" || !platform::suite::classified_by_pkwiu())
        return true;
    // The picker works on a copy, so a cancelled choice leaves the field alone. After var_put the
    // buffer is reloaded and drawn, or the field would go on showing the old text.
    Value tekst = g->var_get();
    if (tbpkwiu(tekst, true)) {
        g->var_put(tekst);
        g->update_buffer();
        g->display(true);
    }
    return true;
}

std::string slowpkwiug() {
    db::WorkArea* s = db::areas().find("stan_mag");
    Value tekst(std::string(static_cast<size_t>(s ? db::field_width(*s, "pkwiu") : 18), ' '));
    // The result can be ignored: without a choice tekst keeps its blanks, 18 of them when STAN_MAG
    // is not open.
    tbpkwiu(tekst, true);
    return tekst.as_str();
}

std::string daj_pkwiu(const Value& cMaterial, const Value& nCena, const Value& nMagazyn) {
    HideDeleted hide;
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return "";
    db::SavedAreas saved;
    saved.save("stan_mag", 2);
    const double price = memvar::log("sp_ceny") ? nCena.as_num() : 0;
    // The parts must have the widths of the index key of order 2. With sp_ceny on, price 12.5
    // becomes 8 blanks and 12.50, 13 characters in all; with it off the price part is 0.00
    // whatever nCena is. nMagazyn 7 becomes two blanks and 7.
    const std::string key = text::_pl(memvar::text("p_przds") + memvar::text("p_zkld") + "11" +
                                      padr(cMaterial.as_str(), db::field_width(*s, "material")) + str(price, 13, 2) +
                                      str(nMagazyn.as_num(), 3));
    // A card not found gives blanks of the field's width, unlike the empty string returned when
    // STAN_MAG is not open. The text is copied out before restore puts the table back.
    std::string code = s->seek(Value(key)) ? db::field_text(*s, "pkwiu")
                                           : std::string(static_cast<size_t>(db::field_width(*s, "pkwiu")), ' ');
    saved.restore();
    return code;
}

namespace {

const expr::Registrar reg_slowpkwiu("SLOWPKWIU", [](expr::Args&) { return Value(slowpkwiu()); });
const expr::Registrar reg_slowpkwiug("SLOWPKWIUG", [](expr::Args&) { return Value(slowpkwiug()); });
const expr::Registrar reg_tbpkwiu("TBPKWIU", [](expr::Args& a) {
    // A second argument that is not logical, such as nil, counts as true, so the picker opens the
    // dictionary itself.
    return Value(tbpkwiu(a[0], !a[1].is_log() || a[1].log()));
});
const expr::Registrar reg_daj_pkwiu("DAJ_PKWIU", [](expr::Args& a) {
    return Value(daj_pkwiu(a[0], a[1], a[2]));
});

}  // namespace

}  // namespace goods
