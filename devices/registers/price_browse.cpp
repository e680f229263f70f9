// The browse of a device's price list: the entries of the enterprise and branch with the
// columns the device family knows, filled from the goods list (one, several or all goods), by
// the automatic copyings, edited in the cell or the entry form, changed for the whole list,
// printed, ordered, searched, and released for sending (sending mode); in review mode (a list
// read back from a register) entries are marked and goods created from them.
#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// Shows the price list as a table and turns keys into actions on it. cennikfisk finds the device,
// fills one Browse with the areas and the family's flags, builds the columns and runs the key
// loop. The actions are Browse methods, which steer that loop through the shared key, repeat,
// decided and line_due. Nothing is sent from here: the result is true when sending was confirmed
// with Ctrl+Enter and false after Esc, and kasowac tells the caller whether the list is one of
// deletions.
constexpr size_t kMaxMarks = 1000;
const char* const kWholeList = "Operacja powoduje zmiane` rodzaju w cal`ym cenniku towarowym !";

db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

// The beginning of the keys sought here in fiskal, stan_mag and fisk_urz, and the prefix the table
// is held to.
std::string branch() {
    return suite::przeds() + suite::zaklad();
}

// The block keeps its own copy of fn, but whatever fn captures by reference must outlive the
// block.
Value block(std::function<Value()> fn) {
    return Value(expr::make_block([fn](std::span<Value>) { return fn(); }));
}

// The ways of the automatic copying, in the order of their menu.
const std::vector<std::string>& copy_ways() {
    // A row's place in this list is the way number that run_copy_way takes: the third row, changed
    // goods, is way 3. Moving a row changes what it starts.
    static const std::vector<std::string> ways = {
        " Generator                              ",
        " Nieprzesl`ane                           ",
        " Zmienione                              ",
        " Do usunie`cia                           ",
        " Nieprzesl`ane i zmienione               ",
        " Nieprzesl`ane, zmienione i do usunie`cia ",
        " Neiprzesl`ane i do usunie`cia            ",
        " Zmienione i do usunie`cia               "};
    return ways;
}

bool run_copy_way(int way, const std::string& kodurz) {
    Selection c;
    switch (way) {
        case 1: return fc_generator(kodurz);
        case 2: return fc_nieprzeslane(kodurz, false, c);
        case 3: return fc_zmienione(kodurz, false, c);
        case 4: return fc_dousuniecia(kodurz, false, c);
        // Ways 5 to 8 are the mixed ones; fc_kombinacja tells them apart by the number itself.
        default: return fc_kombinacja(kodurz, way);
    }
}

// The state of one cennikfisk run, shared by the key loop and the actions. The areas are borrowed:
// cennikfisk sets them before the first use, and nothing here closes them.
struct Browse {
    std::string kodurz;
    bool sending = false;
    // A kodslo beginning with two blanks and 2. Without it the table has only the PLU and name
    // columns and no editing.
    bool kasa = false;
    Family fam = Family::none;
    // A Posnet register whose eprom czy_posdll accepts; it has the generator as its automatic
    // filling.
    bool dll = false;
    tk::TBrowsePtr b;
    db::WorkArea* f = nullptr;
    db::WorkArea* s = nullptr;
    db::WorkArea* urz = nullptr;
    // The text typed so far; each key that changes it starts the search again from the whole text.
    std::string search;
    // Record numbers of the marked entries, without duplicates and at most kMaxMarks of them, kept
    // when the cursor moves or the order changes.
    std::vector<double> marks;
    // Also the actions' answer to the loop: one that sets Esc here ends the browse at the head of
    // the next pass, and 0 keeps it running.
    int key = 0;
    // decided: the empty-list menu already gave the answer, so add_goods does not ask again.
    // repeat: the loop takes Ins by itself and does not wait for a key. added_ok: how the last
    // adding went. line_due: an adding has been started, so the next question may tell its
    // outcome.
    bool decided = false, repeat = false, added_ok = false, line_due = false;
    // Keep the last choices, so that each menu opens on the one made before.
    int last_way = 1, last_button = 1;
    std::string warning = kWholeList;
    // The count last entered in mark_many, offered again the next time.
    double zakres = 0;
    // The browse's own private variables: those declared for its goods list stay visible to
    // the copies made later in the browse (the device's warehouse flt_m_fis among them).
    memvar::PrivateScope* privates = nullptr;

    // No entry of the enterprise and branch (the list stays where it stands).
    bool empty() {
        // The test moves the list to the branch's first entry and looks for its end, so the record
        // has to be put back.
        db::KeepArea keep(f, db::KeepArea::kRecord);
        db::AreaGuard sel(f->number());
        tk::na_gore(branch());
        return f->eof();
    }
    void pattern() {
        // The label names the current order because the typed text is sought in that order.
        tk::daj_wzorzec(Value(search), Value(f->order_number() == 1   ? "Nazwa"
                                             : f->order_number() == 2 ? "PLU"
                                                                      : "????"));
    }
    void clear_pattern() { tk::daj_wzorzec(Value(), Value("")); }
    // Redrawn on the list after goods went into it: on the entry it stood on, or, when it stood
    // on none (an empty list), from the list's first entry, the entries after it below it.
    void after_filled(bool was_empty) {
        db::areas().select_area(f->number());
        if (was_empty || f->eof()) b->go_top();
        tk::after(*b);
    }
    // The browse's column numbers: the review's "Zazn" column first moves the others by one, so
    // its price column is 4 against 3 while sending.
    int price_column() const { return (sending ? 3 : 4); }
    int column() const { return b->col_pos(); }

    void add_goods();
    void auto_copy();
    void bulk_change();
    bool confirm_sending(bool& kasowac);
    void empty_list();
    void cell_price();
    void entry_editor();
    void mark_many();
};

// The empty list: what the operator wants to do, or the end of the browse.
void Browse::empty_list() {
    const bool novitus = fam == Family::novitus && sending;
    // Only these two have an automatic filling to offer. Elsewhere an empty list leads straight to
    // adding while sending and to the end of the browse in review.
    if (novitus || dll) {
        const int n = tk::_alert(
            Value(text::_p("Sposo`b dzial`ania:")),
            Value::array({Value(" Indywidualny "),
                          Value(novitus ? " Automatyczny " : " Generator "),
                          Value(" Rezygnacja ")}),
            last_button, Value(),
            Value::array({Value(text::_p("Brak towaro`w w cenniku")),
                          Value(text::_p("Wybierz odpowiedni sposo`b dodawania towaro`w"))}));
        // Giving up is not remembered, so the menu opens next time on the last real choice.
        if (n == 1 || n == 2) last_button = n;
        if (n == 1) {
            // Ins takes the loop to add_goods, and decided spares the operator a second question
            // there.
            key = sending ? term::K_INS : 0;
            decided = sending;
        } else if (n == 2) {
            key = term::K_CTRL_INS;
            decided = true;
        } else {
            key = term::K_ESC;
        }
        return;
    }
    key = sending ? term::K_INS : term::K_ESC;
}

// Adds what the operator picks in the goods list: the marked cards, all of them, or the single
// card it was left on. After a single card repeat stays set and the loop comes back here, until
// the question is refused or the goods list is left without a choice; after several the browse
// waits for a key again.
void Browse::add_goods() {
    clear_pattern();
    std::string line;
    const bool none = empty();
    if (!decided) {
        if (none)
            line = "Brak zdefiniowanych towaro`w w cenniku fiskalnym.";
        else if (!line_due || !repeat)
            line_due = true;
        else
            line = added_ok ? "Towar zostal` dopisany do cennika fiskalnego."
                            : "Towar nie zostal` dopisany do cennika fiskalnego.";
    }
    repeat = true;
    if (!decided) {
        const Value lines = line.empty() ? Value() : Value::array({Value(text::_p(line))});
        if (!tk::decyzja(true, Value("Czy dodac` nowy towar do cennika ?"), 0, 0, lines)) {
            // With no entry there is nothing to go back to, so refusing ends the browse.
            if (none) key = term::K_ESC;
            repeat = false;
            tk::after(*b);
            pattern();
            return;
        }
    }
    Value picked = Value::array({});
    privates->declare("filt_o_st", Value(1.0));
    privates->declare("filt_o_mag", Value("wszystkie"));
    if (memvar::log("p_unik_plu"))
        privates->declare("flt_m_fis", Value(str(db::field_num(*urz, "magazyn"), 3, 0)));
    goods::ViewMaterArgs args;
    args.czy_usl = false;
    args.fiskal = true;
    args.czy_oznacz = &picked;
    args.czy_wszyst = true;
    args.ile_elem = 10000;
    {
        // The goods list runs with stan_mag as the current area; the guard gives back the area
        // that was current before.
        db::AreaGuard sel(s->number());
        added_ok = goods::above::view_mater("wybor", args);
    }
    if (!added_ok) {
        repeat = false;
        tk::after(*b);
        pattern();
        return;
    }
    db::KeepArea keep_s(s, db::KeepArea::kOrder);
    // Set again after the goods list, because the walk over all cards below depends on order 7
    // whatever order was left.
    s->set_order(7);
    std::vector<uint32_t> chosen;
    // The marked cards come as record numbers, used by go_to further down.
    if (picked.is_array())
        for (const Value& r : picked.arr()) chosen.push_back(static_cast<uint32_t>(r.as_num()));
    // All goods are meant when nothing is marked and Ctrl+Enter still waits in the keyboard. It is
    // taken out at once, or the browse would read it as its own Ctrl+Enter and ask about sending.
    const bool all = chosen.empty() && term::nextkey() == term::K_CTRL_ENTER;
    if (all) term::inkey();
    // The goods list left its filter on for the choice of every goods item: the goods register
    // is given back without it however the run ends (the filter names the browse's own
    // variables, which end with the browse).
    struct Unfilter {
        db::WorkArea* s;
        bool on;
        ~Unfilter() {
            if (!on) return;
            db::AreaGuard g(s->number());
            db::cmfilter(std::string_view());
        }
    } unfilter{s, all};
    const bool several = !chosen.empty() || all;
    // Three places wide, so warehouse 5 is two blanks and 5, the form both the search key and
    // card_ok use.
    std::string wh = memvar::log("p_unik_plu") ? str(db::field_num(*urz, "magazyn"), 3, 0) : "";
    // The whole register goes only into an empty list; with entries present the request is refused
    // and nothing is added.
    if (all && !none) {
        tk::kom3(Value("Nie mox`na przesl`ac` towaro`w,w cenniku sa` jux` wpisane towary."), 0, 0,
                 3);
        line_due = false;
        repeat = false;
    } else if (several) {
        tk::WindowGuard note(tk::kom4(Value("zapis towaro`w do cennika.")));
        tk::StatlineGuard help("Esc-Przerwanie");
        tk::WindowGuard bar(tk::initprogres());
        // Also the end of the walk over all goods: order 7 keeps the cards of one key beginning
        // together, so the first card that fails lies past the last one wanted.
        auto card_ok = [&] {
            return !s->eof() && db::field_text(*s, "przeds") == suite::przeds() &&
                   db::field_text(*s, "zaklad") == suite::zaklad() &&
                   db::field_text(*s, "filt") == "11" &&
                   (wh.empty() || str(db::field_num(*s, "magazyn"), 3, 0) == wh);
        };
        double total = static_cast<double>(chosen.size()), done = 0;
        if (all) {
            // In PLU order (7) the cards without a PLU come first and are passed over.
            const std::string part = wh.empty() ? std::string(3, ' ') : wh;
            // The soft search stops at the nearest card when none matches, so card_ok has to
            // confirm where it landed.
            for (s->seek(Value(text::_pl(branch() + "11" + part)), true); card_ok(); s->skip(1))
                if (!alltrim(db::field_text(*s, "plu")).empty()) break;
            if (!card_ok()) {
                tk::kom3(Value("Nie znaleziono towaru"), 0, 0, 3);
                total = 0;
            } else {
                total = 0;
                // The cards are counted ahead for the progress bar; the guard then puts the
                // register back on the first one with a PLU, where the adding starts.
                db::KeepArea k(s, db::KeepArea::kRecord);
                for (; card_ok(); s->skip(1)) total += 1;
            }
        }
        size_t i = 0;
        bool go = all ? card_ok() : !chosen.empty();
        while (go) {
            if (!all) s->go_to(chosen[i]);
            {
                // fiskal is current only for the call of dopisz, whose card is the one the goods
                // register stands on.
                db::AreaGuard sel(f->number());
                if (!dopisz(memvar::num("p_query") > 1)) {
                    added_ok = false;
                    // Esc is meant for the interruption test just below, so a failed card can stop
                    // the rest of the run.
                    term::push_key(term::K_ESC);
                }
            }
            if (tk::przerwanie()) break;
            tk::goprogres(++done, total);
            if (all) {
                s->skip(1);
                go = card_ok();
            } else {
                go = ++i < chosen.size();
            }
        }
        // Fills the bar also after an interruption or when no card was found.
        tk::goprogres(1, 1);
        line_due = false;
        repeat = false;
    } else {
        db::AreaGuard sel(f->number());
        // Only lowered here: it is already true, since a false answer from the goods list returned
        // above.
        if (!dopisz(memvar::num("p_query") > 1)) added_ok = false;
    }
    after_filled(none && several);
    pattern();
}

// While sending to a Novitus register it offers the menu of eight ways; for a Posnet register with
// dll set it runs the generator at once; for other devices the key does nothing.
void Browse::auto_copy() {
    if (fam == Family::novitus && sending) {
        clear_pattern();
        const bool none = empty();
        if (!line_due || !repeat) line_due = true;
        repeat = true;
        tk::MenuOptions o;
        o.current = last_way;
        o.title = text::_p("Automatyczne kopiowania towaro`w");
        std::vector<std::string> rows;
        for (const std::string& w : copy_ways()) rows.push_back(text::_p(w));
        const int n = tk::menu(rows, o);
        if (n > 0) {
            last_way = n;
            db::AreaGuard sel(f->number());
            added_ok = run_copy_way(n, kodurz);
            // After a finished copying repeat stays set, so the loop goes on to add_goods, whose
            // question then tells that goods were added. A failed one clears it and the browse
            // waits for a key.
            if (added_ok)
                after_filled(none);
            else
                repeat = false;
        } else if (none) {
            // Giving up on an empty list ends the browse, as in add_goods.
            key = term::K_ESC;
        } else {
            repeat = false;
        }
        db::areas().select_area(f->number());
        pattern();
        return;
    }
    if (dll) {
        clear_pattern();
        const bool none = empty();
        {
            db::AreaGuard sel(f->number());
            fc_generator(db::field_text(*urz, "kodurz"));
        }
        after_filled(none);
        pattern();
    }
}

// The cursor's column decides what is changed in the whole list: the price kind in column 5 for
// Posnet and Novitus, the quantity kind in column 6 for Posnet, and the entry kind anywhere else.
void Browse::bulk_change() {
    const int col = column();
    // With sp_ilosc at 0 every quantity counts as whole, so column 6 has no kind of its own to
    // change.
    const bool qty = memvar::num("sp_ilosc") != 0;
    if (fam == Family::posnet)
        warning = col == 5           ? "Operacja powoduje zmiane` rodzaju ceny w cal`ym cenniku"
                  : col == 6 && qty  ? "Operacja powoduje zmiane` rodzaju ilos`ci w cal`ym cenniku"
                                     : kWholeList;
    else if (fam == Family::novitus)
        warning = col == 5 ? "Operacja powoduje zmiane` rodzaju ceny" : kWholeList;
    clear_pattern();
    if (fam == Family::novitus && col == 5) {
        const int n = tk::_alert(Value(text::_p("Wybierz sposo`b dzial`ania:")),
                                 Value::array({Value(text::_p(" W cal`ym cenniku ")),
                                               Value("Towary"), Value(" Opakowania "),
                                               Value(" Rezygnacja ")}),
                                 1, Value(), Value::array({Value(text::_p(warning))}));
        // The answer's number goes on as the scope: 1 the whole list, 2 goods, 3 packaging. 4, the
        // refusal, changes nothing.
        if (n >= 1 && n <= 3 && save_rodz(rodzaj_c(), Value(2.0), Value(static_cast<double>(n))))
            tk::after(*b);
        pattern();
        return;
    }
    if (!tk::decyzja(true, Value("Czy kontynuowac` ?"), 0, 0,
                     Value::array({Value(text::_p(warning))}))) {
        pattern();
        return;
    }
    // 1 is the entry kind, 2 the price kind, 3 the quantity kind; the same number picks the
    // question asked and tells save_rodz what to write.
    int co = 1;
    if (fam == Family::posnet && col == 5) co = 2;
    if (fam == Family::posnet && col == 6 && qty) co = 3;
    if (fam == Family::novitus && col == 5) co = 2;
    const std::string code = co == 1 ? rodzaj_p() : co == 2 ? rodzaj_c() : rodzaj_i();
    if (save_rodz(code, Value(static_cast<double>(co)))) tk::after(*b);
    pattern();
}

// False keeps the browse open, as the loop then sets key to 0. kasowac is written only after the
// operator's yes, so a refusal leaves the caller's value alone.
bool Browse::confirm_sending(bool& kasowac) {
    // Read from the entry the cursor stands on, where dopis K means deletion, and before spr_ceny
    // or go_to can move the list.
    const bool deletion = !f->eof() && db::field_text(*f, "dopis") == "K";
    std::vector<Value> lines;
    if (fam == Family::datecs && deletion) {
        lines.push_back(Value(text::_p("Przesl`anie ceennika spowoduje usunie`cie z kasy")));
        lines.push_back(Value(text::_p("wszystkich towaro`w zawartych w cenniku!")));
        lines.push_back(Value(""));
    }
    for (const char* l : {"Pamie`taj o koniecznos`ci wykonania odbioru sprzedax`y",
                          "z kasy ba`dz` raportu zeruja`cego w celu wyzerowania",
                          "sprzedax`y przed przesl`aniem cennika,",
                          "jex`eli przesyl`ane sa` zmiany w danych towarowych",
                          "na kasie lub usuwasz towary z kasy."})
        lines.push_back(Value(text::_p(l)));
    clear_pattern();
    if (!tk::decyzja(true, Value("Czy na pewno chcesz przesl`ac` cennik ?"), 0, 0,
                     Value::array(lines))) {
        pattern();
        return false;
    }
    kasowac = deletion;
    // Other devices show no price column here, so their prices are not checked.
    if (!kasa) return true;
    double bad = 0;
    {
        tk::WindowGuard note(tk::kom4(Value("sprawdzanie wprowadzonych cen.")));
        db::AreaGuard sel(f->number());
        bad = spr_ceny();
    }
    // spr_ceny gives 0 when it has no objection, otherwise the record number of the entry it
    // stopped at.
    if (bad == 0) return true;
    f->go_to(static_cast<uint32_t>(bad));
    b->set_col_pos(price_column());
    tk::after(*b);
    // Drawn before the question, so the operator sees the price in doubt under the cursor. Yes
    // sends the list with it, no returns to the table.
    tk::dbstabilize(*b);
    return tk::decyzja(false, Value("Czy pominac` kontrole` cen ?"), 0, 0,
                       Value::array({Value(text::_p(
                           "Cena sprzedax`y ma wartos`c` zero lub przekroczony zakres !"))}));
}

void Browse::cell_price() {
    if (f->eof()) return;
    Value cena(db::field_num(*f, "cena"));
    const Value old = term::k_set_zestaw(Value(38.0));
    // The field ends with the cell, over the digits the cell shows right-aligned.
    const std::string picture = "999999999.99";
    // The picture is 12 characters wide, and the input column is worked out from that width.
    const int col = b->cell_input_col(b->col_pos(), static_cast<int>(picture.size()));
    // The field is read, not only drawn as a parameter screen's first pass draws it.
    struct ReadPass {
        bool drawing = tk::pikedycja(false);
        ~ReadPass() { tk::pikedycja(drawing); }
    } read_pass;
    // Only a negative price is refused here; a zero is let in and left to the price check before
    // sending.
    const bool ok = tk::read_par(b->cursor_screen_row(), col, cena, Value(picture),
                                 block([&cena] { return Value(cena.as_num() >= 0); }));
    // Esc is tested besides the result, so an abandoned field does not reach the record.
    if (ok && term::lastkey() != term::K_ESC) {
        db::put_field(*f, "cena", Value(cena.as_num()));
        f->table().flush_record();
    }
    term::k_set_zestaw(old);
    // The row drawn again in the browse's colours, the field's look gone also after Esc.
    b->refresh_current();
}

void Browse::entry_editor() {
    if (f->eof()) return;
    // At p_query 1 or less the form opens without asking.
    if (memvar::num("p_query") > 1 && !tk::decyzja(true, Value("Czy dokonac` edycji ?"))) return;
    clear_pattern();
    if (edytuj(3, 2, true)) tk::after(*b);
    pattern();
}

// Marks entries from the cursor downwards. Those already marked count too: with 5 asked for and
// one of them marked before, four marks are added.
void Browse::mark_many() {
    Value n(zakres);
    const Value old = term::k_set_zestaw(Value(38.0));
    bool ok = false;
    {
        tk::WindowGuard w(tk::_rozwin(-2, 10, 27, 13, 53, "Wprowadz` dane", Value(38.0)));
        term::devpos(12, 30);
        term::devout(text::_p("Zaznaczana ilos`c`:"));
        // Read on its own, whatever display pass the screen before left on.
        ok = tk::read_one_field(12, 50, n, Value("9999"), block([&n] {
                                    return Value(n.as_num() >= 0 && n.as_num() <= 1000);
                                }));
    }
    term::k_set_zestaw(old);
    // 0 is allowed in the field and means marking nothing; zakres then keeps its earlier count.
    if (!ok || n.as_num() == 0) return;
    zakres = n.as_num();
    {
        tk::WindowGuard note(tk::kom4(Value("zaznaczanie pozycji")));
        db::AreaGuard sel(f->number());
        for (int i = 0; i < static_cast<int>(zakres) && !f->eof(); ++i) {
            const double r = f->recno();
            if (std::find(marks.begin(), marks.end(), r) == marks.end()) {
                // The limit holds for all marks together: with 990 set and 20 unmarked entries
                // asked for, 10 are added and the message ends the run.
                if (marks.size() >= kMaxMarks) {
                    tk::kom3(Value("Mox`na zaznaczyc` tylko do 1000 pozycji !"), 0, 0, 3);
                    break;
                }
                marks.push_back(r);
            }
            // Steps one entry down within the branch; any answer but 1 means the step was not
            // made, and marking ends.
            if (tk::do_rekordu(1, branch()) != 1) break;
        }
    }
    tk::after(*b);
}

}  // namespace

// Needs fiskal and stan_mag open, and otherwise returns false without a message. FISK_URZ is
// opened here when it is closed, and only then closed again.
bool cennikfisk(const std::string& kodurz, bool czy_przesyl, bool& kasowac) {
    db::WorkArea* f = area("fiskal");
    db::WorkArea* s = area("stan_mag");
    if (!f || !s) return false;
    db::KeepArea keep_s(s, db::KeepArea::kOrder);
    s->set_order(7);
    const bool urz_open = db::_test_open("FISK_URZ");
    if (!urz_open && !db::_open_set("FISK_URZ", "S")) return false;
    // Declared ahead of keep_u, so on the way out the order of fisk_urz is given back first and
    // the area closed after that.
    struct CloseUrz {
        bool opened;
        ~CloseUrz() {
            if (opened) db::_close_set("FISK_URZ");
        }
    } close_urz{!urz_open};
    db::WorkArea* urz = area("fisk_urz");
    db::KeepArea keep_u(urz, db::KeepArea::kOrder);
    urz->set_order(1);
    // The area stays on this device's record for the whole browse; the actions read its warehouse
    // and kodurz from there.
    if (!urz->seek(Value(branch() + kodurz))) {
        tk::kom3(Value("Trzeba wykonac` indeksowanie !"), 0, 0, 3);
        return false;
    }
    // Declared before the Browse, which keeps a pointer to it, so the scope is the one that ends
    // later.
    memvar::PrivateScope scope;
    scope.declare("flt_m_oper", Value(""));
    scope.declare("flt_mag_tow", Value(""));
    Browse w;
    w.privates = &scope;
    w.kodurz = kodurz;
    w.sending = czy_przesyl;
    w.f = f;
    w.s = s;
    w.urz = urz;
    const std::string kodslo = db::field_text(*urz, "kodslo");
    w.kasa = left(kodslo, 3) == "  2";
    w.fam = family_of(kodslo);
    w.dll = w.fam == Family::posnet && czy_posdll(db::field_text(*urz, "eprom"));
    const Value old_set = term::k_set_zestaw(Value(35.0));
    tk::StatlineGuard saved_help("");
    db::areas().select_area(f->number());
    w.b = tk::tbrowsedb(3, 2, 20, 77);
    tk::hold_to_prefix(*w.b, branch());
    db::WorkArea& ff = *f;
    // The order of these calls fixes the column numbers that price_column and bulk_change rely on.
    // While sending to a Posnet register they are PLU 1, name 2, price 3, entry kind 4, price kind
    // 5 and quantity 6; a column put in earlier would shift what Enter and Ctrl+F4 act on.
    auto column = [&](const std::string& heading, std::function<Value()> fn) {
        w.b->add_column(std::make_shared<tk::TBColumn>(text::_p(heading), block(std::move(fn))));
    };
    // The marks change while the table lives, so the column reads them through this pointer at
    // each drawing and takes no copy.
    Browse* pw = &w;
    if (w.kasa && !w.sending)
        column("Zazn", [pw] { return Value(wysw_ptasz(pw->marks)); });
    column("Numer PLU", [&ff] { return db::field_value(ff, "plu"); });
    column("Nazwa fiskalna", [&ff] { return db::field_value(ff, "nazwa"); });
    if (w.kasa) {
        column("Cena sprzedax`y", [&ff] { return db::field_value(ff, "cena"); });
        const Family fam = w.fam;
        if (fam == Family::datecs) {
            column("Rodzaj ceny", [&ff] {
                return Value(db::field_text(ff, "grupa") == "1" ? "Otwarta  "
                                                                : text::_p("Zamknie`ta"));
            });
        } else if (fam == Family::posnet || fam == Family::novitus) {
            // Two kinds only: whatever is not K shows as an adding.
            column("Rodzaj", [&ff] {
                return Value(db::field_text(ff, "dopis") == "K" ? "Kasowanie" : "Dopisanie");
            });
        } else {
            column("Rodzaj", [&ff, fam] {
                const std::string d = db::field_text(ff, "dopis");
                // Each text is 9 characters long, so a shorter one cannot leave the end of a
                // longer one on the screen. K is a block for sys600 and a deletion elsewhere.
                return Value(d == "D"   ? "Dopisanie"
                             : d == "K" ? (fam == Family::sys600 ? "  Blokada" : "Kasowanie")
                             : d == "Z" ? "  Zamiana"
                                        : "         ");
            });
        }
        if (fam == Family::posnet) {
            column("Rodzaj ceny", [] { return Value(sh_rodz_ceny()); });
            column("Ilos`c`", [&ff] {
                // Whole when dzial is 1, and for every entry when sp_ilosc is 0, whatever dzial
                // holds.
                const bool c = alltrim(db::field_text(ff, "dzial")) == "1" ||
                               memvar::num("sp_ilosc") == 0;
                return Value(c ? text::_p("Cal`kowita") : text::_p("Ul`amkowa "));
            });
        } else if (fam == Family::novitus) {
            column("Rodzaj ceny", [&ff] {
                return Value(db::field_text(ff, "rodz_ceny") == "Z" ? text::_p("Zamknie`ta")
                                                                    : "Otwarta  ");
            });
            column("Typ towaru", [&ff] {
                return Value(db::field_text(ff, "grupa") == "o" ? "Opakowanie" : "Towar     ");
            });
        }
    }
    std::string help;
    if (!w.kasa) {
        help = "Esc-Koniec,Ctrl+Enter-Wys`lij,Ins-Dodaj,Del-Kasuj,F6-Wydruk,F9-Porza`dek";
    } else if (w.sending) {
        help = "Ctrl+Enter-Wys`lij,Ins-Dodaj";
        if (w.fam == Family::novitus) help += ",Ctrl+Ins-Automatczne dodawanie towaro`w";
        if (w.dll) help += ",Ctr+Ins-Generator";
        help += ",Del-Kasuj,F4-Edytuj,Ctrl+F4-Zmiana,F6-Wydruk,F9-Porza`dek,Esc-Koniec";
    } else {
        // Four lines, shown in turn on the bottom row.
        help =
            "Ctrl+F1-Informacja,F4-Edytuj,F6-Wydruk,F9-Porza`dek,\n"
            "Plus-Zaznaczanie/odznaczanie,Ctrl+Plus-Zbiorcze zaznaczanie\n"
            "F7-Przesyl` pozycji zaznaczonych,Alt+F7-Przesyl` cennika\n"
            "Esc-Koniec";
    }
    bool result = false;
    {
        // The windows live in this block so that they are closed before the colour set is given
        // back at the end.
        tk::WindowGuard outer(tk::_rozwin(2, 0, 0, 22, 79, "Cennik towarowy", Value(32.0)));
        tk::WindowGuard inner(tk::_rozwin(1, 2, 1, 21, 78, {}, Value(35.0)));
        tk::statline(help);
        w.pattern();
        tk::na_gore(branch());
        for (;;) {
            // The only way out of the loop: actions do not break it but leave a key for this test.
            // Ctrl+Enter stays in key once sending is confirmed and ends the browse here.
            if (w.key == term::K_ESC || (w.sending && w.key == term::K_CTRL_ENTER)) break;
            db::areas().select_area(f->number());
            const bool stable = tk::dbstabilize(*w.b);
            // The menu's answer holds for one pass only; later additions ask again.
            w.decided = false;
            // Looked at on every pass, so deleting the last entry also leads to the empty-list
            // choice.
            if (stable && w.empty()) {
                w.key = 0;
                w.empty_list();
                if (w.key == 0) continue;
            } else if (w.repeat) {
                // Stands in for the operator's Ins while goods are being added one after another.
                w.key = term::K_INS;
            } else {
                w.key = term::e_inkey(0);
            }
            // Keys the table handles by itself end the pass here; the chain below sees only the
            // rest.
            if (tk::obs_obiekt(w.key, *w.b)) continue;
            const int key = w.key;
            if (key == term::K_LEFT) {
                w.b->left();
            } else if (key == term::K_RIGHT) {
                w.b->right();
            } else if (key == term::K_CTRL_LEFT) {
                w.b->pan_left();
            } else if (key == term::K_CTRL_RIGHT) {
                // Has to come before the next test, which takes Enter in the other columns for the
                // entry form.
                w.b->pan_right();
            } else if (key == term::K_ENTER && w.kasa && w.column() == w.price_column()) {
                w.cell_price();
            } else if ((key == term::K_F4 || key == term::K_ENTER) && w.kasa) {
                w.entry_editor();
            } else if (key == term::K_CTRL_F4 && w.sending && w.kasa) {
                w.bulk_change();
            } else if (key == term::K_CTRL_ENTER && w.sending) {
                if (!w.confirm_sending(kasowac)) w.key = 0;
            } else if (key == term::K_F6) {
                w.clear_pattern();
                if (memvar::num("p_query") <= 1 ||
                    tk::decyzja(true, Value("Czy chcesz wydrukowac` cennik ?")))
                    druk_cenn(w.sending);
                w.pattern();
            } else if (key == term::K_F9) {
                w.clear_pattern();
                if (ustawporzadek()) tk::after(*w.b);
                w.pattern();
            } else if (key == term::K_DEL && w.sending) {
                w.clear_pattern();
                if (!f->eof() && tk::decyzja(false, Value("Czy skasowac` towar z cennika ?"))) {
                    if (db::_rec_lock()) {
                        f->table().set_deleted(true);
                        f->table().flush_record();
                        db::_db_unlock(0);
                    }
                    // Moves the list on from the deleted entry before the table is drawn again.
                    tk::do_rekordu(1, branch());
                    tk::after(*w.b);
                }
                w.pattern();
            } else if (key == term::K_INS && w.sending) {
                w.add_goods();
            } else if (key == term::K_CTRL_INS) {
                w.auto_copy();
            } else if (key == '+' && !w.sending) {
                if (!f->eof()) {
                    const double r = f->recno();
                    // The same key sets and removes a mark, and the limit is tested only when one
                    // is added, so unmarking works at 1000 too.
                    auto it = std::find(w.marks.begin(), w.marks.end(), r);
                    if (it != w.marks.end())
                        w.marks.erase(it);
                    else if (w.marks.size() >= kMaxMarks)
                        tk::kom3(Value("Mox`na zaznaczyc` tylko do 1000 pozycji !"), 0, 0, 3);
                    else
                        w.marks.push_back(r);
                    w.b->refresh_current();
                }
            } else if (key == term::K_CTRL_PLUS && !w.sending) {
                w.mark_many();
            } else if (key == term::K_CTRL_MINUS && !w.sending) {
                w.marks.clear();
                tk::after(*w.b);
            } else if (key == term::K_F7 && !w.sending && !w.marks.empty() &&
                       tk::decyzja(true, Value("Utworzyc` towary wedl`ug zaznaczonych towaro`w ?"))) {
                cen2mag(&w.marks, w.kodurz);
                w.b->refresh_all();
            } else if (key == term::K_ALT_F7 && !w.sending &&
                       tk::decyzja(true, Value("Utworzyc` towary wedl`ug cennika ?"))) {
                // No list of marks here means the whole price list, where F7 passes the marked
                // entries.
                cen2mag(nullptr, w.kodurz);
                w.b->refresh_all();
            } else if ((key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10) {
                // Last in the chain because plus is a printable key as well: in review it marks an
                // entry and does not get into the search text.
                if (key >= 32 && key <= 255)
                    w.search += static_cast<char>(key);
                else if (key == term::K_BS && !w.search.empty())
                    w.search.pop_back();
                else if (key == term::K_F10)
                    w.search.clear();
                w.b->go_top();
                // In PLU order the text is right-aligned to the field's width: with a width of 6,
                // a typed 12 is sought as four blanks and 12. In the other orders it is sought as
                // typed, as the beginning of the key.
                const std::string pat = f->order_number() == 2
                                            ? padl(alltrim(w.search), db::field_width(*f, "plu"))
                                            : w.search;
                // A soft search, so with no match the list stops at the next entry, which may lie
                // beyond the branch; the call below corrects that.
                f->seek(Value(text::_pl(branch() + pat)), true);
                tk::stand_in_range(branch());  // past the branch's last entry: on that entry
                w.b->refresh_all();
                w.pattern();
            }
        }
        // Besides Esc the loop can end only by a confirmed Ctrl+Enter, so anything else means
        // send.
        result = w.key != term::K_ESC;
        w.clear_pattern();
    }
    term::k_set_zestaw(old_set);
    return result;
}

}  // namespace devices
