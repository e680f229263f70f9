// The goods groups of a price list: the lower window of the register in group mode, with the
// group entries of the list under the upper window's cursor (in order of the group names they
// carry), and the form that assigns a group with its price, changes the price or removes it.
//
// A group enters a list only when it does not stand there yet and the overlap rules accept
// every goods card of its goods; the check runs again under a lock of the whole entries table
// before the record is appended, since another station may have assigned the group, or goods
// of it, meanwhile.
#include "goods/goods.h"
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/suite/operators.h"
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

namespace goods::pricelists {
namespace {

// Shows, assigns, edits and removes the group entries of one price list. inigrupy builds the
// browse and its window, freshgrupy redraws it for the given list, shgrupy runs the key loop with
// its handlers, and closegrupy takes the window away. The handlers collect their data through
// edgrupa, whose name field is checked by ok_grupa. They share the CEN_TOW work area, whose
// current record is the row acted on, so a helper that moves it must put it back. The p_query
// level sets the number of questions: from 1 removal is confirmed, above 1 also adding, editing,
// saving and giving up.
int p_query() {
    return static_cast<int>(memvar::num("p_query", 1));
}

std::string group_prefix(const std::string& cennik) {
    // The list code is padded so that the "G" keeps its place in the key: list "AB" gives "AB",
    // four blanks, then "G  0".
    return suite::zaklad() + padr(cennik, 6) + "G  0";
}

// CEN_TOW in order 1 with both scope ends on the list's group entries, for a scope; the record
// goes to the top when it is not one of them.
class GroupScope {
  public:
    // The same prefix serves as both ends, which limits the order to keys beginning with it. The
    // order in force before is read in the initialiser, ahead of set_order.
    GroupScope(db::WorkArea& ct, const std::string& cennik) : ct_(ct), order_(ct.order_number()) {
        ct.set_order(1);
        const Value prefix(text::_pl(group_prefix(cennik)));
        db::cmx_set_scope(ct, 0, prefix);
        db::cmx_set_scope(ct, 1, prefix);
        if (db::field_text(ct, "cennik") != padr(cennik, 6) ||
            db::field_text(ct, "czy_grupa") != "G") {
            db::AreaGuard g(ct.number());
            ct.go_top();
        }
    }
    ~GroupScope() {
        // The ends are taken off while order 1 still controls, the order they were set under. They
        // are cleared, not put back to earlier values, so one GroupScope must not live inside
        // another.
        db::cmx_set_scope(ct_, 0, Value());
        db::cmx_set_scope(ct_, 1, Value());
        ct_.set_order(order_);
    }

  private:
    db::WorkArea& ct_;
    int order_;
};

}  // namespace

// Reads a field of the group named by the current CEN_TOW record: uwagi for 1, upust for any other
// number. The browse calls it while drawing rows, so the position in GRUPY is saved and put back
// each time.
Value dane_grupy(int co) {
    db::WorkArea& gr = open_area("grupy");
    Value saved;
    db::zap_obszar(saved, "GRUPY", 2);
    gr.seek(
        Value(suite::przeds() + suite::zaklad() + db::field_text(open_area("cen_tow"), "grupa")));
    Value result = db::field_value(gr, co == 1 ? "uwagi" : "upust");
    // A group missing from GRUPY gives blanks of the field's width or zero, so the column keeps
    // its width.
    if (gr.eof()) result = co == 1 ? Value(space(db::field_width(gr, "uwagi"))) : Value(0);
    db::odtw_obszar(saved);
    return result;
}

// Repeats the check until a group passes or the operator leaves the chooser without one. grupa and
// nazwa are written on success alone. With valid set, the name also goes into the active field;
// without it, the function can run outside a form, as the insert handler does under its lock.
bool ok_grupa(Value& grupa, Value& nazwa, bool valid, const std::string& cennik) {
    tk::GetPtr active = valid ? tk::getactive() : nullptr;
    db::WorkArea& gr = open_area("grupy");
    db::WorkArea& ct = open_area("cen_tow");
    Value saved;
    db::zap_obszar(saved, "GRUPY", 1);
    db::zap_obszar(saved, "CEN_TOW", 3);
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    std::string name = nazwa.as_str();
    Value number("");
    bool result = false;
    for (;;) {
        if (gr.seek(Value(przeds + zaklad + text::_pl(name)))) {
            number = Value(db::field_text(gr, "grupa"));
            // The direct lookup comes first: a group already in this list is turned down before
            // tow_w_cen walks through its goods, which may put questions to the operator.
            if (!ct.seek(Value(text::_pl(zaklad + "G" + number.str() + cennik))) &&
                !tow_w_cen(number.str(), cennik)) {
                result = true;
                break;
            }
        }
        std::string nr = number.as_str();
        const std::string chosen = viewgroups("wybor", false, &nr);
        number = Value(nr);
        if (rtrim(chosen).empty()) break;
        // The chosen name goes round the loop again, so a group picked from the chooser gets the
        // same checks as a typed one.
        name = chosen;
    }
    if (result) {
        nazwa = Value(name);
        grupa = number;
        if (active) {
            active->var_put(Value(name));
            active->update_buffer();
        }
    }
    db::odtw_obszar(saved);
    return result;
}

// Puts a group chosen from the list into the active field without judging it; the check is left to
// the field's validator, ok_grupa.
bool slowgrupy() {
    tk::GetPtr active = tk::getactive();
    if (!active) return true;
    // F2 is detached while the chooser is open, so that the key cannot start this routine a second
    // time. The old block returns at the end, also when nothing was chosen.
    const Value old_f2 = setkey(K_F2, Value());
    db::WorkArea& gr = open_area("grupy");
    Value number("");
    {
        Value saved;
        db::zap_obszar(saved, "GRUPY", 1);
        if (gr.seek(Value(text::_pl(suite::przeds() + suite::zaklad() +
                                    text::_pl(active->var_get().as_str())))))
            number = Value(db::field_text(gr, "grupa"));
        db::odtw_obszar(saved);
    }
    std::string nr = number.as_str();
    const std::string chosen = viewgroups("wybor", false, &nr);
    number = Value(nr);
    if (!rtrim(chosen).empty()) {
        active->var_put(Value(chosen));
        active->update_buffer();
    }
    setkey(K_F2, old_f2);
    return true;
}

// True means confirmed data. The price field is bound directly to the caller's cena_sp, so an edit
// stays there even when the form is given up, while czy_brut changes only on confirmation. The
// caller must therefore look at the answer before storing anything.
bool edgrupa(bool nowa, Value& grupa, Value& nazwa, Value& cena_sp, Value& czy_brut,
             const std::string& cennik) {
    tk::ColourSetGuard colours{Value(38)};
    // The kind is edited as text, and this value stands outside the loop so that it survives
    // another round of the form. A new entry starts from sp_czy_br, an existing one from its own
    // flag.
    Value czy_br(nowa ? (memvar::log("sp_czy_br") ? "Tak" : "Nie")
                      : (czy_brut.as_log() ? "Tak" : "Nie"));
    nazwa = Value(padr(nazwa.as_str(), db::field_width(open_area("grupy"), "nazwa")));
    const int material_width = db::field_width(open_area("cen_tow"), "material");
    tk::StatlineGuard help(std::string(nowa ? "F2-Sl`ownik grup," : "") +
                           "Enter-zatwierdzenie danych,Esc-wyjs`cie bez zapisu");
    tk::WindowGuard win(tk::_rozwin(-2, 10, 27, 15, 64, "Wprowadx` dane", Value(38)));
    for (;;) {
        tk::GetList gets;
        devpos(12, 30);
        if (nowa) {
            devout(text::_p("Grupa:"));
            auto gg = tk::Get::ref(12, 37, nazwa, "_nazwa",
                                   std::string(static_cast<size_t>(material_width), 'X'));
            gg->valid([&](tk::Get& g) {
                // n is a copy: the name accepted by ok_grupa reaches the field through var_put on
                // the active field, while the group number goes straight to grupa.
                Value n = g.var_get();
                return ok_grupa(grupa, n, true, cennik);
            });
            gets.push_back(gg);
        } else {
            devout(text::_p("Grupa: "));
            devout(text::_p(nazwa.as_str()), k_bold(Value(0), Value(38)));
        }
        devpos(13, 30);
        devout(text::_p("Cena sprzedax`y:"));
        auto gp = tk::Get::ref(13, 46, cena_sp, "_cena_sp", "9 999 999 999.99");
        gp->valid([](tk::Get& g) { return ok_cena_sp(g.var_get().as_num()); });
        gets.push_back(gp);
        devpos(14, 30);
        devout(text::_p("Czy cena BRUTTO ?"));
        gets.push_back(tk::Get::ref(14, 48, czy_br, "czy_br", tk::kYesNoPicture));
        gets.back()->valid([](tk::Get& g) { return tk::take_yes_no(g); });
        const Value old_f2 = setkey(K_F2, make_block([](std::span<Value>) {
                                        tk::GetPtr a = tk::getactive();
                                        // F2 works for the whole read, so the block tests the
                                        // field's name and does nothing on the price or the kind.
                                        if (a && upper_ascii(a->name()) == "_NAZWA") slowgrupy();
                                        return Value(true);
                                    }));
        tk::readmodal(gets);
        setkey(K_F2, old_f2);
        if (lastkey() == K_ESC) {
            // At level 1 Esc leaves at once. From 2 a refusal to give up opens the form again with
            // the values typed so far.
            if (p_query() > 1 &&
                !tk::decyzja(true, Value("Chcesz zrezygnowac` z wprowadzenia danych?")))
                continue;
            return false;
        }
        // Declining to save ends the form like Esc; it does not lead back to editing.
        if (p_query() > 1 && !tk::decyzja(true, Value("Chcesz zapisac` dane?"))) return false;
        czy_brut = Value(czy_br.as_str() == "Tak");
        return true;
    }
}

// The column blocks read CEN_TOW each time a row is drawn, so the table has to stay open as long
// as the browse is used.
tk::TBrowsePtr inigrupy(const std::string& cennik) {
    db::WorkArea& ct = open_area("cen_tow");
    db::AreaGuard g(ct.number());
    auto b = tk::tbrowsedb(12, 2, 20, 77);
    browse_separators(*b);
    b->add_column(
        tk::tbcolumn("Grupa", [&ct] { return Value(text::_p(db::field_text(ct, "material"))); }));
    b->add_column(tk::tbcolumn("Uwagi", [] { return dane_grupy(1); }));
    b->add_column(tk::tbcolumn("Cena sprzed.", [&ct] { return db::field_value(ct, "cena_sp"); }));
    b->add_column(tk::tbcolumn("Typ ceny", [&ct] {
        // An empty row shows six blanks, the width of "BRUTTO" and of "NETTO " with its blank,
        // instead of a kind it does not have.
        if (rtrim(db::field_text(ct, "material")).empty()) return Value(space(6));
        return Value(db::field_value(ct, "czy_brut").as_log() ? "BRUTTO" : "NETTO ");
    }));
    b->set_freeze(1);
    const std::string prefix = group_prefix(cennik);
    // The block keeps its own copy of the prefix and would go on showing this list; freshgrupy and
    // shgrupy install a new one for the list they are given.
    hold_to_prefix(*b, [prefix] { return prefix; });
    // The window handle travels in cargo, from where closegrupy takes it to close the window.
    b->cargo = tk::_rozwin(1, 11, 1, 21, 78, "", Value(35));
    ct.seek(Value(text::_pl(prefix)));
    return b;
}

bool freshgrupy(tk::TBrowse& b, const std::string& cennik) {
    db::WorkArea& ct = open_area("cen_tow");
    db::AreaGuard g(ct.number());
    const std::string prefix = group_prefix(cennik);
    hold_to_prefix(b, [prefix] { return prefix; });
    GroupScope scope(ct, cennik);
    dispbegin();
    b.refresh_all();
    b.force_stable();
    // Marks the row the same way run_lower_window does when it is left, since the cursor is in the
    // upper window.
    tk::hilite(b, 3, true);
    dispend();
    return true;
}

bool closegrupy(tk::TBrowse& b) {
    tk::zwin(b.cargo);
    b.cargo = Value();
    return true;
}

bool shgrupy(tk::TBrowse& b, const std::string& cennik) {
    db::WorkArea& ct = open_area("cen_tow");
    db::KeepArea keep(&ct, db::KeepArea::kSelection);
    db::areas().select_area(ct.number());
    const Value colour_set = k_set_zestaw();
    const std::string prefix = group_prefix(cennik);
    hold_to_prefix(b, [prefix] { return prefix; });
    tk::StatlineGuard help(
        "Ctrl+F1-Informacja,Tab/Ctrl+W/Esc-Go`rne okno,Ins-Przypisanie grupy towarowej,"
        "Enter/F4-Edycja przypisania grupy,Del-Usuwanie przypisania grupy towarowej");
    // The scope has to last through the whole key loop. It is declared after keep, so it is
    // removed first and the caller's selection returns last.
    GroupScope scope(ct, cennik);
    tk::daj_wzorzec(Value(""), Value("Wg grupy"));
    // The price and the flag of the last entry made or changed are offered for the next one.
    Value cena_sp(0.0, 13, 2), czy_brut(false);
    LowerWindow keys;
    keys.insert = [&](bool empty) {
        if ((p_query() > 1 || empty) &&
            !tk::decyzja(true, Value("Czy przypisac` nowa` grupe`?"), 0, 0,
                         empty ? Value::array({Value("Rejestr grup towarowych powia`zanych"),
                                               Value("z  cennikiem  jest  pusty!")})
                               : Value()))
            return !empty;
        if (suite::blokada_kom(3)) return true;
        Value grupa(""), nazwa("");
        if (!edgrupa(true, grupa, nazwa, cena_sp, czy_brut, cennik)) return true;
        db::areas().select_area(ct.number());
        // The lock is taken after the form is closed, so other stations are not held up while the
        // operator types.
        if (!db::_file_lock()) {
            tk::kom3(Value("Grupa nie zostanie przypisana!"), 0, 0, 3);
            return true;
        }
        // If the group has been taken meanwhile, the chooser opens here with the lock held, and
        // the group picked there is the one stored.
        if (ok_grupa(grupa, nazwa, false, cennik)) {
            db::areas().select_area(ct.number());
            if (db::_appe_blan()) {
                db::put_field(ct, "zaklad", Value(suite::zaklad()));
                db::put_field(ct, "cennik", Value(cennik));
                db::put_field(ct, "czy_grupa", Value("G"));
                db::put_field(ct, "grupa", grupa);
                // The group's name goes into the goods code field, cut to its width. The "Grupa"
                // column reads it from there.
                db::put_field(ct, "material",
                              Value(left(nazwa.as_str(), db::field_width(ct, "material"))));
                db::put_field(ct, "cena_sp", cena_sp);
                db::put_field(ct, "czy_brut", czy_brut);
                ct.table().flush_record();
            }
        }
        // The unlock works on the selected area, so CEN_TOW is selected again first. It runs
        // whether or not a record was added.
        db::areas().select_area(ct.number());
        db::_db_unlock(0);
        tk::after(b);
        return true;
    };
    keys.edit = [&] {
        if (p_query() > 1 && !tk::decyzja(true, Value("Przeprowadzic` edycje` grupy ?"))) return;
        // The semaphore is taken before the fields are read, so the form starts from values that
        // stations respecting it cannot change meanwhile. Both ways out below release it.
        if (suite::blokada_kom(3) || !db::semaf_t(true)) return;
        Value grupa(db::field_text(ct, "grupa")), nazwa(db::field_text(ct, "material"));
        cena_sp = Value(db::field_num(ct, "cena_sp"), 13, 2);
        czy_brut = Value(db::field_value(ct, "czy_brut").as_log());
        const bool confirmed = edgrupa(false, grupa, nazwa, cena_sp, czy_brut, cennik);
        db::areas().select_area(ct.number());
        if (confirmed && db::_rec_lock()) {
            // The price and the kind are the only fields rewritten; the group itself stays. The
            // flush comes before the unlock, so that another station does not read the old values.
            db::put_field(ct, "cena_sp", cena_sp);
            db::put_field(ct, "czy_brut", czy_brut);
            ct.table().flush_record();
            db::_db_unlock(1);
            db::semaf_f();
            tk::after(b);
            return;
        }
        // Reached when the form was given up or the record lock failed. The semaphore goes first,
        // so it is not held while the message is shown.
        db::semaf_f();
        if (confirmed) tk::kom3(Value("Zmiany grupy nie zostana` zapisane !"), 0, 0, 3);
    };
    keys.remove = [&] {
        if (suite::blokada_kom(3)) return;
        if (p_query() >= 1 &&
            !tk::decyzja(false, Value("Czy usuna`c` wybrane przypisanie grupy towarowej ?")))
            return;
        // Depends on CEN_TOW being the selected area, since the helper deletes the current record
        // there.
        if (!delete_current_locked(ct)) return;
        if (p_query() > 2)
            tk::kom3(Value::array(
                         {Value("Przypisanie grupy towarowej do cennika zostal`o usunie`te !")}),
                     0, 0, 3);
        b.refresh_all();
    };
    keys.linear_search = [&] {
        const Value blocks = Value::array(
            {make_block([&ct](std::span<Value>) { return db::field_value(ct, "grupa"); })});
        if (tk::szuk_lin(blocks, Value::array({Value(" Nr grupy ")}),
                         text::_pl(group_prefix(cennik))))
            b.refresh_all();
    };
    keys.typed_search = [&](const std::string& pattern) {
        // The pattern is appended to the prefix, so the search runs over the names of this list's
        // groups. The second argument asks for a soft seek, which stops at the next key when there
        // is no match.
        ct.seek(Value(text::_pl(group_prefix(cennik) + pattern)), true);
    };
    run_lower_window(b, ct, keys);
    k_set_zestaw(colour_set);
    return true;
}

}  // namespace goods::pricelists
