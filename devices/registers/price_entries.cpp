// Single entries of the device price list: one made from a goods card the operator chose, the
// entry form of a cash register's entry with its code pickers and checks, and the work on the
// whole list: the price check before sending, one kind set for every entry, the order, and the
// texts of two of the browse's columns.
#include <algorithm>
#include <string>
#include <vector>

#include "devices/registers/exchange.h"
#include "devices/registers/price_list.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// Creates and maintains entries of the open fiskal table, with the current fisk_urz record
// deciding which fields and codes apply. dopisz copies the current stan_mag card into a new entry
// once no duplicate is found; edytuj works on local copies of an entry and writes them back unless
// the last key was Esc. The device family is derived from fisk_urz at the time of use, so that
// record has to stand on the right register first. The form's checks and its F2 key share the same
// pickers. The price check and the bulk change pass over entries that entry_of_branch rejects.
db::WorkArea* area(const char* alias) {
    return db::areas().find(alias);
}

// Leading part of the keys sought in both orders of the list. dopisz puts the PLU or the fiscal
// name directly behind it, so the sequence has to match the index.
std::string branch() {
    return suite::przeds() + suite::zaklad();
}

// A closed fisk_urz gives Family::none; price_open then falls to its default, true, and
// has_price_kind gives false.
Family family() {
    db::WorkArea* urz = area("fisk_urz");
    return urz ? family_of(db::field_text(*urz, "kodslo")) : Family::none;
}

bool posnet_dll() {
    db::WorkArea* urz = area("fisk_urz");
    return family() == Family::posnet && urz && czy_posdll(db::field_text(*urz, "eprom"));
}

// The Posnet register keeps its price kind in RODZ_CENY on the newer link, in GRUPA otherwise.
const char* posnet_price_field() {
    return posnet_dll() ? "rodz_ceny" : "grupa";
}

// dzial doubles as the quantity kind, "1" being whole units. With sp_ilosc at 0 the quantity
// counts as whole whatever the field holds, and edytuj writes "1" in that case.
bool integer_quantity(db::WorkArea& f) {
    return alltrim(db::field_text(f, "dzial")) == "1" || memvar::num("sp_ilosc") == 0;
}

// The entry's price kind as a logical (true: open), by the family's field.
bool price_open(db::WorkArea& f) {
    // The same digit has opposite senses: "1" in grupa is open for Datecs, while "1" is closed for
    // Posnet, where a blank reads as open. Novitus needs the letter "O", so a blank there reads as
    // closed.
    switch (family()) {
        case Family::datecs: return db::field_text(f, "grupa") == "1";
        case Family::posnet: return db::field_text(f, posnet_price_field()) != "1";
        case Family::novitus: return db::field_text(f, "rodz_ceny") == "O";
        default: return true;
    }
}

// The families named are those with their own case in price_open. edytuj draws and asks the price
// kind under this test, so the two have to be extended together.
bool has_price_kind() {
    const Family f = family();
    return f == Family::datecs || f == Family::posnet || f == Family::novitus;
}

std::string pick(const std::vector<std::string>& texts, const std::vector<std::string>& codes) {
    const int n = tk::menu(texts);
    return n > 0 ? codes[static_cast<size_t>(n - 1)] : std::string();
}

// The check of a code field: a code the device knows, or one the picker gives (Esc refuses).
bool ok_code(Value& code, const std::vector<std::string>& allowed, std::string (*picker)()) {
    // A value that is not text becomes an empty code, which none of the lists used here contains,
    // so the picker opens. The comparison is exact, without trimming.
    const std::string c = code.is_char() ? code.str() : std::string();
    if (std::find(allowed.begin(), allowed.end(), c) != allowed.end()) return true;
    const std::string chosen = picker();
    if (chosen.empty()) return false;
    // The picked code is not compared with allowed again, so a picker must offer nothing beyond
    // the list passed along with it.
    code = Value(chosen);
    return true;
}

}  // namespace

// ---- Entries -------------------------------------------------------------------------------

bool dopisz(bool show) {
    db::WorkArea* s = area("stan_mag");
    db::WorkArea* f = area("fiskal");
    if (!s || !f) return false;
    const std::string plu = db::field_text(*s, "plu"), nazwa = db::field_text(*s, "nazwa_fis");
    // Both texts are required because they are the two keys checked for duplicates below.
    if (alltrim(plu).empty() || alltrim(nazwa).empty()) {
        if (show) tk::kom3(Value("Nazwa fiskalna lub numer PLU sa` niewypel`nione."), 0, 0, 5);
        return false;
    }
    {
        // Puts the operator's order back when the block ends, on the refusals as well.
        db::KeepArea keep(f, db::KeepArea::kOrder);
        // Order 2 is keyed by PLU and order 1 by fiscal name. Both are sought, since a new PLU may
        // come with a name already listed, and the reverse.
        f->set_order(2);
        if (f->seek(Value(text::_pl(branch() + plu)))) {
            if (show)
                tk::kom3(Value("Towar o numerze PLU: \"" + alltrim(plu) +
                               "\" jux` istnieje w cenniku."),
                         0, 0, 3);
            return false;
        }
        f->set_order(1);
        if (f->seek(Value(text::_pl(branch() + nazwa)))) {
            if (show)
                tk::kom3(Value("Towar \"" + alltrim(nazwa) + "\" jux` istnieje w cenniku."), 0, 0,
                         3);
            return false;
        }
    }
    // The card is held while its data are copied; every lock taken is given back on each exit.
    db::AreaGuard sel(s->number());
    // If the semaphore is refused nothing is held yet, hence a plain return ahead of the Release
    // object.
    if (!db::semaf_t(true)) return false;
    // Selects the card's area itself, because fiskal may be current by the time it runs and the
    // unlock works on the current area.
    struct Release {
        int area;
        bool locked = false;
        ~Release() {
            db::AreaGuard g(area);
            if (locked) db::_db_unlock(0);
            db::semaf_f();
        }
    } release{s->number()};
    if (!db::_rec_lock()) return false;
    // Set after the lock succeeded, so that a failed lock leads to the semaphore alone being given
    // back.
    release.locked = true;
    // The blank record is appended to the current area, so the list is selected first. A failed
    // append still frees the card through release.
    db::areas().select_area(f->number());
    if (!db::_appe_blan()) return false;
    const double price = fiscal_gross_price(*s);
    // The returnable packaging linked to the goods item ("" and 0 when none is).
    std::string opak;
    int mag_opak = 0;
    packaging::daj_opak(db::field_text(*s, "material"),
                        static_cast<int>(db::field_num(*s, "magazyn")), opak, mag_opak);
    const std::string d = db::field_text(*s, "dzial");
    auto put = [&](const char* name, const Value& v) { db::put_field(*f, name, v); };
    put("przeds", Value(suite::przeds()));
    put("zaklad", Value(suite::zaklad()));
    put("nazwa", Value(nazwa));
    put("plu", Value(plu));
    put("vat_symbol", Value(db::field_text(*s, "vat_symbol")));
    put("cena", Value(price));
    // A card without a department gets " 1". integer_quantity trims the field, so on a Posnet
    // register such an entry reads as whole units.
    put("dzial", Value(alltrim(d).empty() ? std::string(" 1") : d));
    // "D" is the adding kind of rodzaj_p. The "O" put in rodz_ceny below reads as open both for
    // Novitus and for Posnet on the newer link.
    put("dopis", Value("D"));
    put("barcode", Value(db::field_text(*s, "kodpaskowy")));
    put("grupa", Value(db::field_text(*s, "grupa")));
    put("rodz_ceny", Value("O"));
    put("jm", Value(db::field_text(*s, "jm")));
    put("opakowanie", Value(opak));
    put("mag_opak", Value(static_cast<double>(mag_opak)));
    // Flushed while still locked. The unlock after it concerns the new fiskal record, as that area
    // is current; the card stays locked until release runs.
    f->table().flush_record();
    db::_db_unlock(0);
    f->skip(0);
    return true;
}

// For sys600 the second line is worded as a block instead of a deletion, but its code is still
// "K".
std::string rodzaj_p() {
    const Family f = family();
    if (f == Family::posnet || f == Family::novitus)
        return pick({" Dopisanie (D) ", " Kasowanie (K) "}, {"D", "K"});
    return pick({" Dopisanie (D) ",
                 f == Family::sys600 ? " Blokada   (K) " : " Kasowanie (K) ", " Zamiana   (Z) "},
                {"D", "K", "Z"});
}

std::string rodzaj_i() {
    return pick({text::_p(" Cal`kowita (C) "), text::_p(" Ul`amkowa (U)  ")}, {"C", "U"});
}

std::string rodzaj_c() {
    return pick({text::_p(" Otwarta (O)   "), text::_p(" Zamknie`ta (Z) ")}, {"O", "Z"});
}

// The accepted letters repeat the choices of rodzaj_p for the family: "Z" opens the picker on a
// Novitus register and passes on a Datecs one.
bool ok_dopis(Value& code) {
    const Family f = family();
    if (f == Family::posnet || f == Family::novitus) return ok_code(code, {"K", "D"}, rodzaj_p);
    return ok_code(code, {"D", "K", "Z"}, rodzaj_p);
}

bool ok_ilosc(Value& code) {
    return ok_code(code, {"C", "U"}, rodzaj_i);
}

bool ok_rodz_c(Value& code) {
    return ok_code(code, {"O", "Z"}, rodzaj_c);
}

namespace {

// TYP_CENY: the price-kind line of the form, chosen (czy_wybor) or shown (dimmed: czy_nieuz).
void typ_ceny(int row, int col, Value& open, bool choose, bool dimmed) {
    const Value texts = Value::array({Value(text::_p(" Otwarta   ")),
                                      Value(text::_p(" Zamknie`ta "))});
    // F2 is unhooked while this line is handled and hooked again at the end; otherwise the form's
    // picker block could run during the choice of the price kind.
    const Value f2 = term::setkey(term::K_F2, Value());
    term::devpos(row, col);
    term::devout("Rodzaj ceny:");
    if (choose) {
        const bool was = tk::pikedycja(false);
        // Column col + 13 leaves one blank after the 12 characters of the caption. The first text
        // stands for open, as in the display branch, where true takes index 0.
        tk::wybor_op(row, col + 13, open, texts);
        tk::pikedycja(was);
    } else {
        term::devpos(row, col + 13);
        term::devout(texts.arr()[open.as_log() ? 0 : 1].str(),
                     dimmed ? term::k_set_kolor(0, Value(38.0), 5) : term::k_bold(Value(0.0), Value(38.0)));
    }
    term::setkey(term::K_F2, f2);
}

}  // namespace

// Editing happens in local values, so Esc needs no undoing. With kasa false the form shows the PLU
// and the name and waits for one key instead of offering fields.
bool edytuj(int y, int x, bool kasa) {
    db::WorkArea* f = area("fiskal");
    if (!f) return false;
    const Family fam = family();
    const bool datecs = fam == Family::datecs, posnet = fam == Family::posnet,
               novitus = fam == Family::novitus;
    const bool qty = posnet && memvar::num("sp_ilosc") != 0;
    const Value old_set = term::k_set_zestaw(Value(38.0));
    Value cena(db::field_num(*f, "cena"));
    Value cdopis(db::field_text(*f, "dopis"));
    Value open(price_open(*f));
    Value cilosc(integer_quantity(*f) ? "C" : "U");
    // Rows beyond the common ones: the price kind for Novitus and Posnet, and the quantity kind
    // when sp_ilosc is in use. With y = 5, kasa set and both Posnet rows, bottom is 5 + 5 + 1 + 2
    // = 13, and the price kind at y + 7 = 12 sits just above the frame.
    const int extra = posnet ? (memvar::num("sp_ilosc") == 0 ? 1 : 2) : novitus ? 1 : 0;
    const int bottom = y + (kasa ? 5 : 3) + 1 + extra;
    bool written = false;
    {
        tk::WindowGuard w(tk::_rozwin(-2, y, x, bottom, x + 40 + 12, " Edycja danych fiskalnych ",
                                      Value(38.0)));
        const int c = x + 2;
        auto say = [](int r, int col, const std::string& t) {
            term::devpos(r, col);
            term::devout(text::_p(t));
        };
        say(y + 2, c, "Nr PLU: ");
        term::devout(db::field_text(*f, "plu"), term::k_bold(Value(-1.0), Value(38.0)));
        say(y + 3, c, "Nazwa: ");
        term::devout(db::field_text(*f, "nazwa"), term::k_bold(Value(-1.0), Value(38.0)));
        // Datecs has no record-kind field in this form, so its price kind takes that row; the
        // quantity row of Posnet pushes it one down. A change here has to be matched in extra.
        const int kind_row = datecs ? y + 5 : novitus ? y + 6 : qty ? y + 7 : y + 6;
        int last = 0;
        if (kasa) {
            say(y + 4, c, "Cena:");
            tk::GetList list;
            auto price = tk::Get::ref(y + 4, c + 6, cena, "CENA", "999999999.99");
            // Zero passes here, although spr_ceny later stops on it.
            price->valid([](tk::Get& g) { return g.var_get().as_num() >= 0; });
            list.push_back(price);
            if (!datecs) {
                say(y + 5, c, "Rodzaj:");
                auto g = tk::Get::ref(y + 5, c + 8, cdopis, "CDOPIS", "!");
                // ok_dopis may replace the copy with a picked code, which var_put then carries to
                // cdopis. The field is not left while the check fails.
                g->valid([](tk::Get& gg) {
                    Value v = gg.var_get();
                    const bool ok = ok_dopis(v);
                    if (ok) gg.var_put(v);
                    return ok;
                });
                list.push_back(g);
            }
            if (qty) {
                say(y + 6, c, "Ilos`c`:");
                auto g = tk::Get::ref(y + 6, c + 8, cilosc, "CILOSC", "!");
                g->valid([](tk::Get& gg) {
                    Value v = gg.var_get();
                    const bool ok = ok_ilosc(v);
                    if (ok) gg.var_put(v);
                    return ok;
                });
                list.push_back(g);
            }
            // Drawn dimmed for now, since the price kind is chosen after the other fields are
            // left.
            if (has_price_kind()) typ_ceny(kind_row, c, open, false, true);
            // F2 opens the picker of the kind field being edited.
            const Value f2 = term::setkey(
                term::K_F2, term::make_block([](std::span<Value>) {
                    tk::GetPtr g = tk::getactive();
                    if (!g) return Value();
                    const std::string name = upper_ascii(g->name());
                    // These are the names given to the two code fields above. On CENA the text
                    // stays empty and F2 changes nothing.
                    const std::string v = name == "CDOPIS"   ? rodzaj_p()
                                          : name == "CILOSC" ? rodzaj_i()
                                                             : std::string();
                    if (!v.empty()) {
                        g->var_put(Value(v));
                        // The field edits its own buffer, so the buffer is reloaded after var_put;
                        // otherwise the old text could replace the picked code when the field is
                        // left.
                        g->update_buffer();
                    }
                    return Value();
                }));
            tk::myread(list, Value(), {term::K_F2});
            // The last key decides about writing. Where a price kind is asked, the key that left
            // that choice replaces the one that left the fields.
            last = term::lastkey();
            if (has_price_kind()) {
                typ_ceny(kind_row, c, open, true, false);
                last = term::lastkey();
            }
            term::setkey(term::K_F2, f2);
        } else {
            term::inkey(0);
            last = term::lastkey();
        }
        if (last != term::K_ESC) {
            db::put_field(*f, "cena", Value(cena.as_num()));
            db::put_field(*f, "dopis", Value(cdopis.as_str()));
            const bool o = open.as_log();
            if (datecs) db::put_field(*f, "grupa", Value(o ? "1" : "0"));
            // Open is "0" and closed "1" here, the reverse of the Datecs line above.
            // integer_quantity and price_open read these same values back when the form is next
            // opened.
            if (posnet) {
                db::put_field(*f, posnet_price_field(), Value(o ? "0" : "1"));
                db::put_field(*f, "dzial",
                              Value(cilosc.as_str() == "C" || memvar::num("sp_ilosc") == 0 ? "1"
                                                                                         : "0"));
            }
            if (novitus) db::put_field(*f, "rodz_ceny", Value(o ? "O" : "Z"));
            f->table().flush_record();
            written = true;
        }
    }
    term::k_set_zestaw(old_set);
    return written;
}

// ---- Search, order and checks --------------------------------------------------------------

double spr_ceny() {
    db::WorkArea* f = area("fiskal");
    if (!f) return 0;
    const uint32_t was = f->recno();
    for (f->go_top(); !f->eof(); f->skip(1)) {
        if (!entry_of_branch(*f)) continue;  // never on an entry the list does not show
        const double c = db::field_num(*f, "cena");
        // A hit returns with the cursor still on the entry; go_to runs when the scan finds
        // nothing. 999999.99 passes and 1000000.00 stops the scan. 0 can mean "none" because
        // record numbers start at 1.
        if (c == 0 || c > 999999.99) return f->recno();
    }
    f->go_to(was);
    return 0;
}

bool save_rodz(const std::string& rodzaj, const Value& co_v, const Value& jakie_v) {
    db::WorkArea* f = area("fiskal");
    if (!f) return false;
    db::KeepArea keep(f, db::KeepArea::kOrderRecord);
    // Arguments that are not numbers count as 1, so a call with the code alone sets the record
    // kind for goods and packaging alike.
    const int co = co_v.is_num() ? static_cast<int>(co_v.num()) : 1;
    const int jakie = jakie_v.is_num() ? static_cast<int>(jakie_v.num()) : 1;
    if (rodzaj.empty()) return false;
    // Order 0 walks the records as stored, so the pass does not depend on an index while fields
    // are rewritten. keep restores the order and the record.
    f->set_order(0);
    const Family fam = family();
    const bool dll = posnet_dll();
    {
        tk::WindowGuard note(tk::kom4(Value("zmiana rodzaju dla towaro`w w cenniku ...")));
        tk::StatlineGuard help("Esc-Przerwanie");
        tk::WindowGuard bar(tk::initprogres());
        // The total includes records of other branches; done counts these as well, so the bar runs
        // to its end.
        const double total = f->table().record_count();
        double done = 0;
        for (f->go_top(); !f->eof(); f->skip(1)) {
            // "o" in grupa marks packaging.
            const bool pack = db::field_text(*f, "grupa") == "o";
            if (!entry_of_branch(*f)) {  // another enterprise's or branch's list stays as it is
            } else if (jakie == 1 || (jakie == 2 && !pack) || (jakie == 3 && pack)) {
                // For a price kind the code is translated to the device's own: "Z" stays "Z" in
                // rodz_ceny for Novitus and becomes "1" there for Posnet on the newer link. For
                // these two, a code other than "Z" is written as open.
                if (co == 1)
                    db::put_field(*f, "dopis", Value(rodzaj));
                else if (co == 2 && fam == Family::novitus)
                    db::put_field(*f, "rodz_ceny", Value(rodzaj == "Z" ? "Z" : "O"));
                else if (co == 2 && dll)
                    db::put_field(*f, "rodz_ceny", Value(rodzaj == "Z" ? "1" : "0"));
                else if (co == 2)
                    db::put_field(*f, "grupa", Value(rodzaj == "Z" ? "1" : "0"));
                else if (co == 3)
                    db::put_field(*f, "dzial", Value(rodzaj == "C" ? "1" : "0"));
                f->table().flush_record();
            }
            tk::goprogres(++done, total);
            // Entries written before the stop keep their new kind, and the result is still true.
            if (tk::przerwanie()) break;
        }
        tk::goprogres(1, 1);
    }
    return true;
}

std::string wysw_ptasz(const std::vector<double>& marks) {
    db::WorkArea* f = area("fiskal");
    if (!f) return " ";
    // marks holds record numbers, so a mark stays with its entry when the order of the list
    // changes.
    const double r = f->recno();
    return std::find(marks.begin(), marks.end(), r) != marks.end() ? tk::kody_ramek("*") : " ";
}

std::string sh_rodz_ceny() {
    db::WorkArea* f = area("fiskal");
    if (!f) return "";
    const bool closed = db::field_text(*f, posnet_price_field()) == "1";
    // The two blanks bring "Otwarta" to the nine letters of the other text, which keeps the
    // column's width.
    return closed ? text::_p("Zamknie`ta") : "Otwarta  ";
}

bool ustawporzadek() {
    db::WorkArea* f = area("fiskal");
    if (!f) return false;
    tk::MenuOptions o;
    o.current = std::clamp(f->order_number(), 1, 2);
    const int n = tk::menu({text::_p(" Porza`dek wedl`ug nazwy fiskalnej "),
                            text::_p(" Porza`dek wedl`ug numeru PLU ")},
                           o);
    if (n == 0) return false;
    f->set_order(n);
    return true;
}

}  // namespace devices
