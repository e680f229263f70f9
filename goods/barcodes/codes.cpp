// The operations of the barcode window on KODYKRES (codes.h): checks, the code editor, adding,
// assigning and copying codes, the marks and the deletions.
//
// Writers hold KODYKRES's file lock (adding) or the semaphore and lock of every record they
// change; a goods card's change marks (imp_status, stat_kwar) are set under the STAN_MAG
// semaphore and the card's lock, taken in that order and given back in reverse. A deletion locks everything
// first and writes only when every lock is held, so it removes all its codes or none.
#include "goods/barcodes/codes.h"

#include <algorithm>
#include <memory>
#include <span>

#include "goods/card/card.h"
#include "goods/hooks.h"
#include "goods/list/list.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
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

namespace goods {
namespace {

constexpr int kByCode = 1, kByGoods = 2, kByCodeWarehouse = 3;
constexpr const char* kCardFilt = "11";
// STAN_MAG order 4: enterprise, branch, "11", goods code, warehouse.
constexpr int kCardOrder = 4;

// A missing table raises instead of giving null, so callers use the returned reference without a
// check. The same holds for stan() below.
db::WorkArea& kody() {
    db::WorkArea* w = db::areas().find("kodykres");
    if (!w) throw RuntimeError("KODYKRES", "the table of additional barcodes is not open");
    return *w;
}

db::WorkArea& stan() {
    db::WorkArea* w = db::areas().find("stan_mag");
    if (!w) throw RuntimeError("STAN_MAG", "the stock table is not open");
    return *w;
}

// A missing or non-numeric p_query counts as 1, which keeps the confirmation in dodaj_kod silent,
// since that needs a value above 2.
int p_query() {
    const Value* q = memvar::find("p_query");
    return q && q->is_num() ? static_cast<int>(q->num()) : 1;
}

// The uniqueness setting, 1 when absent. With 1, ok_kod accepts every code unchecked; with 3,
// kop_kody refuses to copy and dodaj_kod does not offer the other warehouses.
int kodp_un() {
    return static_cast<int>(memvar::num("sp_kodp_un", 1));
}

// In the index keys the warehouse follows the goods code directly, so the code must fill its 13
// characters or the warehouse digits would land in the wrong place.
std::string mat13(std::string_view m) {
    return padr(m, 13);
}

std::string code_width(std::string_view kod) {
    return padr(rtrim(kod), static_cast<size_t>(db::field_width(kody(), "kodpaskowy")));
}

// Three characters, right-aligned, as the keys hold a warehouse: 7 becomes "  7". Messages pass
// the result through alltrim.
std::string whs(double mag) {
    return str(mag, 3, 0);
}

void say(Value lines) {
    tk::kom3(lines, 0, 0, 3);
}

Value lines(std::initializer_list<std::string> l) {
    Array a;
    for (const auto& s : l) a.push_back(Value(s));
    return Value::array(std::move(a));
}

// Record numbers of the codes of a goods item (in one warehouse, or all), in order 2.
std::vector<uint32_t> codes_of(std::string_view towar, std::optional<int> mag) {
    db::WorkArea& k = kody();
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(kByGoods);
    const std::string mat = mat13(towar);
    // Without a warehouse the key is only a prefix, so the seek lands on the first row of the
    // goods and the walk then runs through its warehouses.
    std::string key = suite::branch_key() + mat;
    if (mag) key += whs(*mag);
    std::vector<uint32_t> out;
    for (k.seek(Value(text::_pl(key))); !k.eof(); k.skip(1)) {
        if (db::field_text(k, "przeds") != suite::przeds() ||
            db::field_text(k, "zaklad") != suite::zaklad() ||
            db::field_text(k, "material") != mat || (mag && db::field_num(k, "magazyn") != *mag))
            break;
        out.push_back(k.recno());
    }
    // The records come in index order, not by record number. A caller that adds them to the marks
    // must go through insert_mark, which sorts them in.
    return out;
}

// Inserts a mark keeping the list ascending; false when the list is full (message shown).
bool insert_mark(CodeMarks& marks, uint32_t rec) {
    // One search serves both the duplicate test and the insertion point: with marks 3 and 9,
    // record 5 finds 9 and goes in before it. A record already listed returns true before the
    // limit is tested, so a full list still accepts its own members.
    auto at = std::lower_bound(marks.begin(), marks.end(), rec);
    if (at != marks.end() && *at == rec) return true;
    if (marks.size() >= kMaxMarks) {
        say(Value("Mox`na zaznaczyc` tylko mniej nix` 4 000 pozycji!"));
        return false;
    }
    marks.insert(at, rec);
    return true;
}

void remove_mark(CodeMarks& marks, uint32_t rec) {
    // lower_bound gives the first mark not below rec. Without the equality test, removing 5 from 3
    // and 9 would erase 9.
    auto at = std::lower_bound(marks.begin(), marks.end(), rec);
    if (at != marks.end() && *at == rec) marks.erase(at);
}

// The goods card of a goods code and warehouse: STAN_MAG (order 4) stands on it when found.
bool seek_card(std::string_view mat, double mag) {
    // Leaves STAN_MAG in order 4 and on the card found, because add_for_card works on the current
    // record. Restoring the area is the caller's job, done here through SavedAreas.
    db::WorkArea& m = stan();
    m.set_order(kCardOrder);
    return m.seek(Value(text::_pl(suite::branch_key() + kCardFilt + mat13(mat) + whs(mag))));
}

// The change marks every writer of a goods card sets: the card's codes changed, the goods
// count as changed for the suite's other modules and the exchange.
void mark_changed(db::WorkArea& m) {
    // Only sets the fields. The caller must already hold the card's lock and must flush the record
    // afterwards.
    db::put_field(m, "imp_status", Value(db::get_import(false)));
    db::put_field(m, "stat_kwar", Value(""));
}

// Appends a code record (the caller holds what the append needs); false when it failed.
bool append_code(const std::string& kod, const std::string& mat, double mag) {
    db::WorkArea& k = kody();
    // _appe_blan takes no area and works on the selected one, so KODYKRES is selected for the
    // append and the caller's selection comes back on every return.
    db::AreaGuard g(k.number());
    if (!db::_appe_blan(false)) return false;
    db::put_field(k, "przeds", Value(suite::przeds()));
    db::put_field(k, "zaklad", Value(suite::zaklad()));
    db::put_field(k, "material", Value(mat13(mat)));
    db::put_field(k, "magazyn", Value(mag, 3, 0));
    db::put_field(k, "kodpaskowy", Value(code_width(kod)));
    db::put_field(k, "przeslany", Value(false));
    k.table().flush_record();
    return true;
}

// Adds the code for the goods card STAN_MAG stands on, clearing the card's exchange mark, the
// card held under the STAN_MAG semaphore and its lock. False when nothing was added.
bool add_for_card(const std::string& kod) {
    db::WorkArea& m = stan();
    // Goods and warehouse are read from the card itself, so the new code row carries exactly the
    // key of the card that gets marked. The caller must have placed STAN_MAG on that card.
    const std::string mat = db::field_text(m, "material");
    const double mag = db::field_num(m, "magazyn");
    db::AreaGuard g(m.number());
    if (!db::semaf_t(true)) return false;
    bool ok = false;
    if (db::_rec_lock()) {
        ok = append_code(kod, mat, mag);
        // The card is marked only once the code row exists; a failed append leaves the card as it
        // was.
        if (ok) {
            mark_changed(m);
            m.table().flush_record();
        }
        // The unlock works on the selected area, so STAN_MAG is selected explicitly first. Only
        // the card's lock and semaphore are given back here: what the append holds on KODYKRES is
        // released by the caller, as powiel_kod and kop_kody do after each success.
        db::areas().select_area(m.number());
        db::_db_unlock(1);
    }
    db::semaf_f();
    return ok;
}

// Seeks the full key of code, goods and warehouse, then walks on while the code part still
// matches. The key folds case, so "abc1" and "ABC1" share one key; the fields are therefore
// compared as stored, and a row with the other spelling is passed over. Order and record of
// KODYKRES are kept.
bool exact_entry(const std::string& kod, const std::string& mat, double mag) {
    db::WorkArea& k = kody();
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(kByCode);
    const std::string code = barcode_text(k, kod);
    for (k.seek(Value(text::_pl(suite::branch_key() + code + mat13(mat) + whs(mag))));
         under_barcode_key(k, code, false); k.skip(1))
        if (db::field_text(k, "kodpaskowy") == code &&
            db::field_text(k, "material") == mat13(mat) && db::field_num(k, "magazyn") == mag)
            return true;
    return false;
}

std::string not_entered(const std::string& kod) {
    return "Kod kreskowy: \"" + rtrim(kod) + "\" nie zostal` wprowadzony!";
}

}  // namespace

// Trailing spaces go first, then the text is cut and padded to the field width, so equal codes
// compare equal however they were padded: at a width of 13, "12345670" gets five spaces. A longer
// code is cut and may then equal a different one, so a caller that must tell them apart compares
// lengths itself, as ustaw_kod does.
std::string barcode_text(db::WorkArea& w, std::string_view code) {
    const size_t n = static_cast<size_t>(db::field_width(w, "kodpaskowy"));
    return padr(rtrim(code).substr(0, n), n);
}

std::string barcode_key(db::WorkArea& w, std::string_view code, bool card) {
    return text::_pl(suite::branch_key() + (card ? kCardFilt : "") + barcode_text(w, code));
}

// End of file is tested before any field is read, and `filt` is read only for a card. Both code
// texts are collated before comparing, so this accepts other letter cases too; exact matching is
// left to the caller's loop.
bool under_barcode_key(db::WorkArea& w, const std::string& text, bool card) {
    return !w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
           db::field_text(w, "zaklad") == suite::zaklad() &&
           (!card || db::field_text(w, "filt") == kCardFilt) &&
           text::_pl(db::field_text(w, "kodpaskowy")) == text::_pl(text);
}

CodeMarks& tab_oznacz() {
    static CodeMarks marks;
    return marks;
}

// The tests run from cheap to costly and the first failure ends them with its message. The
// warehouse argument is unnamed and plays no part in the result.
bool ok_kod(const std::string& ckod, const std::string& material, double) {
    // With setting 1 even an empty code passes, since this return comes before the other tests.
    if (kodp_un() == 1) return true;
    const std::string typed = rtrim(ckod);
    if (typed.empty()) {
        say(Value("Wproadzany kod jest pusty!"));
        return false;
    }
    // Length and digits are tested only while sp_kod128 is off: a ten-digit code is then refused
    // for its length, and twelve characters with a letter among them for the letter. With it on,
    // any non-empty text goes on to the last check.
    if (!memvar::log("sp_kod128")) {
        const size_t n = typed.size();
        if (n != 8 && n != 13 && n != 7 && n != 12) {
            say(Value("Dl`ugos`c` kodu powinna byc` ro`wna 8, 7, 12 lub 13 znako`w!"));
            return false;
        }
        if (!std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            say(Value("Wprowdzono znak nie be`da`cy cyfra`!"));
            return false;
        }
    }
    // The final check receives a local Value, so the caller's text stays as it was typed.
    Value code(ckod);
    return above::ok_kod_pas(code, true, material);
}

// Tries up to three ways in turn: the card of the chosen warehouse, the first card of the typed
// code, then the picker. The arguments change only on success, except wybor_slow, which is used up
// either way.
bool ok_towar_s(std::string& material, int& magazyn, bool& wybor_slow) {
    db::WorkArea& m = stan();
    const int selected = db::areas().current_area();
    // F2 is switched off while the check runs, so the picker cannot be opened a second time from
    // inside it. The old handler is put back before returning.
    const Value f2 = term::setkey(term::K_F2, Value());
    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
    m.set_order(2);
    const std::string mat = mat13(material);
    bool accepted = false;
    uint32_t card = 0;
    if (wybor_slow) {
        // The flag is good for one call. Cleared here, it makes the next check of the field treat
        // the code as typed unless F2 sets it again.
        wybor_slow = false;
        if (m.seek(Value(text::_pl(suite::branch_key() + kCardFilt + mat + str(0.0, 13, 2) +
                                   whs(magazyn))))) {
            accepted = true;
            card = m.recno();
        } else {
            say(lines({"Brak wybranego towaru:" + alltrim(mat) + " w magazynie " +
                           alltrim(whs(magazyn)) + "!",
                       "Wybierz ponownie towar"}));
        }
    }
    // Reached for a typed code, and also when the chosen warehouse has no card. The first card of
    // the goods is a candidate only.
    if (!accepted && m.seek(Value(text::_pl(suite::branch_key() + kCardFilt + mat))) &&
        db::field_text(m, "material") == mat) {
        const uint32_t first = m.recno();
        const double mag = db::field_num(m, "magazyn");
        m.skip(1);
        // The next card decides whether the candidate is unambiguous. Cards in warehouses 1 and 2
        // differ, so the one in 1 is taken; two cards of the goods both in warehouse 1 leave the
        // choice to the picker.
        const bool same = !m.eof() && db::field_text(m, "material") == mat &&
                          db::field_text(m, "przeds") == suite::przeds() &&
                          db::field_text(m, "zaklad") == suite::zaklad() &&
                          db::field_num(m, "magazyn") == mag;
        if (!same) {
            accepted = true;
            card = first;
        }
    }
    if (!accepted) {
        m.set_order(1);
        ViewMaterArgs args;
        args.wybr_m = rtrim(material);
        if (above::view_mater("wybor", args)) {
            accepted = true;
            card = m.recno();
        }
        // Keys still waiting after the picker are dropped so that they do not run on into the
        // form.
        term::clear_keyboard();
    }
    // The look at the next card has moved the record, so the accepted one is fetched again. Its
    // fields must be read before keep.restore() puts the area back on the caller's record.
    if (accepted) {
        m.go_to(card);
        material = db::field_text(m, "material");
        magazyn = static_cast<int>(db::field_num(m, "magazyn"));
    }
    keep.restore();
    db::areas().select_area(selected);
    term::setkey(term::K_F2, f2);
    return accepted;
}

// The form works on local copies and writes the caller's variables only at the end, so leaving
// with Esc changes nothing. Both values come back padded: the goods to 13 characters, the code to
// the width of the field.
bool edytkod(const std::string& klucz, std::string& material, int& magazyn, std::string& kod) {
    const bool k128 = memvar::log("sp_kod128");
    const size_t width = k128 ? 30 : 13;
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(1, 0, 0, 4, 79, "Wprowadz` dane", Value(38)));
    const bool with_key = !alltrim(klucz).empty();
    Value mat(with_key ? mat13(klucz.substr(0, 13)) : std::string(13, ' '));
    // The key is 13 characters of goods followed by 3 of warehouse, and this substr counts from 1:
    // "ABC" padded to 13 and then "  5" gives warehouse 5. Without a key the warehouse starts at 0
    // and is filled in by the goods check.
    int mag = with_key ? static_cast<int>(val(substr(klucz, 14, 3))) : 0;
    Value code(padr(kod, width));
    const int fields = with_key ? 1 : 2;
    const std::string bold = term::k_bold(Value(0), Value(38));
    auto show_goods = [&] {
        term::devpos(2, 2);
        term::devout(tk::screen_form("Material`:"));
        term::devpos(2, 13);
        term::devout(text::_p(mat.as_str()), bold);
        term::devpos(2, 30);
        term::devout("Magazyn:");
        term::devpos(2, 39);
        term::devout(str(mag, 3, 0), bold);
    };
    show_goods();
    term::devpos(3, 2);
    term::devout("Kod kreskowy:");
    term::devpos(3, 16);
    term::devout(code.as_str(), bold);
    tk::StatlineGuard help("F2-Sl`ownik,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    int field = 1;
    for (;;) {
        // Remembers whether this turn only draws the fields. In such a turn lastkey may still hold
        // an Enter pressed before the form opened, which must not count as leaving the last field.
        const bool drawing = tk::pikedycja();
        if (!with_key && field == 1) {
            // The F2 block and the check share m, wybor and mag by reference. Both run inside
            // read_par, while these locals are alive. A choice made with F2 sets wybor, which
            // tells ok_towar_s to look for exactly the warehouse in mag.
            bool wybor = false;
            std::string m = mat.as_str();
            const Value old =
                term::setkey(term::K_F2, term::make_block([&](std::span<Value>) {
                                 const Value self = term::setkey(term::K_F2, Value());
                                 ViewMaterArgs args;
                                 args.wybr_m = rtrim(m);
                                 db::KeepArea keep(&stan(), db::KeepArea::kAll);
                                 stan().set_order(1);
                                 wybor = above::view_mater("wybor", args);
                                 if (wybor) {
                                     m = db::field_text(stan(), "material");
                                     mag = static_cast<int>(db::field_num(stan(), "magazyn"));
                                     mat = Value(m);
                                     // The active field edits its own buffer. Without refreshing
                                     // it, the old text would be written back over the goods just
                                     // chosen.
                                     if (tk::GetPtr g = tk::getactive()) {
                                         g->var_put(mat);
                                         g->update_buffer();
                                         g->display(true);
                                     }
                                 }
                                 term::setkey(term::K_F2, self);
                                 return Value();
                             }));
            const Value check = term::make_block([&](std::span<Value>) {
                m = mat.as_str();
                const bool ok = ok_towar_s(m, mag, wybor);
                if (ok) mat = Value(mat13(m));
                show_goods();
                return Value(ok);
            });
            tk::read_par(2, 13, mat, Value(std::string(13, 'X')), check);
            // The F2 block refers to locals of this turn, so the former handler must be back
            // before they go out of scope.
            term::setkey(term::K_F2, old);
            show_goods();
        } else {
            const Value check = term::make_block(
                [&](std::span<Value>) { return Value(ok_kod(code.as_str(), mat.as_str(), mag)); });
            tk::read_par(3, 16, code, Value(std::string(width, 'X')), check);
        }
        // Enter on the last field leaves with the values as Ctrl+W does.
        if (!drawing && field == fields && term::lastkey() == term::K_ENTER) {
            tk::pikedycja(true);  // the next form starts with its display pass
            break;
        }
        // Moves to the next or previous field by the last key and tells when the form is to be
        // left.
        if (tk::inc_opcje(field, fields, 3)) break;
    }
    if (term::lastkey() == term::K_ESC) return false;
    material = mat.as_str();
    magazyn = mag;
    kod = code.as_str();
    return true;
}

bool dodaj_kod(const std::string& kod, std::string material, int magazyn) {
    db::SavedAreas saved;
    saved.save("STAN_MAG", kCardOrder);
    saved.save("KODYKRES", kByCode);
    db::WorkArea& k = kody();
    db::ScopeOn scope(k, Value(text::_pl(suite::branch_key())));
    // The lock covers the checks as well as the append, so another station cannot store the same
    // code between the test and the write.
    if (!db::_file_lock()) {
        say(Value(not_entered(kod)));
        return false;
    }
    // The warehouse passed in counts as a chosen one, so ok_towar_s looks for that card first. It
    // may settle on another card; material and magazyn are local copies, and everything below uses
    // the accepted values.
    bool slow = true;
    if (!ok_towar_s(material, magazyn, slow) || !ok_kod(kod, material, magazyn)) {
        // The checks may have moved the selection, so KODYKRES is selected before its lock is
        // dropped. The lock goes before the message is shown.
        db::areas().select_area(k.number());
        db::_db_unlock(0);
        say(Value(not_entered(kod)));
        return false;
    }
    // A code already standing at this goods and warehouse counts as success and writes nothing.
    // Otherwise the card must be found first, because add_for_card takes its key from it.
    bool ok = exact_entry(kod, material, magazyn);
    if (!ok && seek_card(material, magazyn)) ok = add_for_card(kod);
    if (ok) {
        // Under setting 3 the code stays with one warehouse, so the operator gets at most a
        // confirmation. In the other case the result of powiel_kod is ignored: the code asked for
        // is stored whatever happens in the other warehouses.
        if (kodp_un() == 3) {
            if (p_query() > 2)
                say(lines(
                    {"Kod paskowy zostal` przypisany",
                     "do towaru: " + alltrim(material) + " w mag.: " + alltrim(whs(magazyn))}));
        } else {
            powiel_kod(material, kod);
        }
    } else {
        say(Value(not_entered(kod)));
    }
    db::areas().select_area(k.number());
    db::_db_unlock(0);
    return ok;
}

bool powiel_kod(const std::string& material, const std::string& kod) {
    db::SavedAreas saved;
    saved.save("KODYKRES", kByCode);
    saved.save("STAN_MAG", kCardOrder);
    db::WorkArea& m = stan();
    const std::string mat = mat13(material);
    const std::string prefix = text::_pl(suite::branch_key() + kCardFilt + mat);
    // The scope narrows STAN_MAG to the cards of this goods item, so the key count below is the
    // number of its cards. With one card or none there is nowhere else to assign the code, and the
    // operator is not asked.
    db::ScopeOn scope(m, Value(prefix));
    const uint64_t count = db::cmx_key_count(m);
    bool added = false;
    if (count <= 1) return false;
    if (!tk::decyzja(false, Value("Przypisac` kod: " + rtrim(kod) + " we wszystkich magazynach?"),
                     0, 0,
                     lines({"Towar: " + alltrim(mat) + " znajduje sie`",
                            "w wie`cej nix` jednym magazynie"})))
        return false;
    tk::WindowGuard note(tk::kom4(Value("przypisywanie kodu w innych magazynach...")));
    // The cards are listed before anything is written, because the loop below changes card records
    // and moves the record pointer itself.
    std::vector<std::pair<uint32_t, double>> cards;
    for (m.seek(Value(prefix)); !m.eof() && db::field_text(m, "material") == mat; m.skip(1))
        cards.emplace_back(m.recno(), db::field_num(m, "magazyn"));
    if (cards.empty()) say(Value("Brak towaru " + alltrim(mat) + " w bazie towarowej!"));
    // A warehouse that has the code is skipped and one that fails is reported, and the rest still
    // get their turn. With cards in 1, 2 and 3 and the code already in 1, two rows are added. The
    // result is true when at least one was.
    for (auto [rec, mag] : cards) {
        if (exact_entry(kod, mat, mag)) continue;
        m.go_to(rec);
        if (add_for_card(kod)) {
            added = true;
            // Releases what the append left locked on KODYKRES before the next warehouse is tried.
            db::areas().select_area(kody().number());
            db::_db_unlock(0);
        } else {
            say(lines({"Kod kreskowy: " + rtrim(kod) + " nie zostal` przypisany",
                       "do towaru: " + alltrim(mat) + " w mag: " + alltrim(whs(mag)) + "!"}));
        }
    }
    return added;
}

bool kop_kody(CodeMarks& marks) {
    // The loop runs over a copy because remove_mark erases from the caller's list; erasing from
    // the list being walked would invalidate the iteration.
    const CodeMarks copy = marks;
    if (kodp_un() == 3) {
        say(lines({"Ustawienie parametru dotycza`cego unikalnos`ci kodo`w",
                   "kreskowych nie pozwala na ich powielanie.",
                   "Kopiowanie niemox`liwe do wykonania!"}));
        return false;
    }
    const int target = suite::wyb_mag("wybor");
    // Only a negative number means that no warehouse was chosen; 0 passes as a warehouse.
    if (target < 0) {
        say(Value("Nie wybrano magazynu!"));
        return false;
    }
    tk::WindowGuard note(
        tk::kom4(Value("kopiowanie kodo`w kreskowych do mag.: " + alltrim(whs(target)))));
    tk::WindowGuard bar;
    if (copy.size() > 5) bar.reset(tk::initprogres(""));
    db::SavedAreas saved;
    saved.save("KODYKRES", kByGoods);
    saved.save("STAN_MAG", kCardOrder);
    db::WorkArea& k = kody();
    bool result = false;
    double done = 0;
    for (uint32_t rec : copy) {
        if (copy.size() > 5) tk::goprogres(++done, static_cast<double>(copy.size()));
        k.go_to(rec);
        // Code and goods are read before anything is added, since the append moves KODYKRES to the
        // new row.
        const std::string kod = db::field_text(k, "kodpaskowy");
        const std::string mat = db::field_text(k, "material");
        if (exact_entry(kod, mat, target)) {
            result = true;
            remove_mark(marks, rec);
            continue;
        }
        Value why;
        if (seek_card(mat, target)) {
            result = true;
            if (add_for_card(kod)) {
                remove_mark(marks, rec);
                db::areas().select_area(k.number());
                db::_db_unlock(0);
                continue;
            }
            why = lines({"Nie udana pro`ba zal`ox`enia blokad na rekord", "w bazie STAN_MAG.dbf.",
                         "Kod kreskowy: " + rtrim(kod) + " nie zostal` skopiowany!"});
        } else {
            why = lines({"Brak towaru: " + alltrim(mat) + " w magazynie: " + alltrim(whs(target)),
                         "Kod kreskowy: " + rtrim(kod) + " nie zostanie skopiowany!"});
        }
        // A code that could not be copied keeps its mark, so it is still selected afterwards. The
        // operator decides whether the remaining ones are tried; codes already copied stay copied.
        if (!tk::decyzja(true, Value("Kontynuowac` mimo to kopiowanie?"), 0, 0, why)) break;
    }
    return result;
}

bool ustaw_kod(const std::string& kod) {
    db::WorkArea& k = kody();
    // Order and record are saved by hand instead of with a KeepArea, because on success the table
    // must stay on the record found.
    const int order = k.order_number();
    const uint32_t rec = k.recno();
    // A negative value, also the default, searches all warehouses by code. From 0 up the warehouse
    // is part of the key, as in the code followed by "  5", and order 3 is needed.
    const double szu = memvar::num("sp_mag_szu", -1);
    k.set_order(szu < 0 ? kByCode : kByCodeWarehouse);
    const std::string code = barcode_text(k, kod);
    std::string key = suite::branch_key() + code;
    if (szu >= 0) key += whs(szu);
    bool found = false;
    // A code longer than the field is no code of the table (cut, it would be another one).
    const bool fits = rtrim(kod).size() <= code.size();
    // under_barcode_key looks only at the code, so with a search warehouse the walk can run on
    // into higher ones; the test inside refuses those rows and the other spellings of the code.
    for (k.seek(Value(text::_pl(key))); fits && under_barcode_key(k, code, false); k.skip(1))
        if (db::field_text(k, "kodpaskowy") == code &&
            (szu < 0 || db::field_num(k, "magazyn") == szu)) {
            found = true;
            break;
        }
    k.set_order(order);
    if (found) return true;
    // Only a miss returns to the starting record. The message depends on sp_szuk_ko being 2;
    // otherwise the false result is the only sign.
    k.go_to(rec);
    if (memvar::num("sp_szuk_ko", 1) == 2)
        say(Value(szu < 0 ? "Brak w bazie kodu kreskowego: " + rtrim(kod)
                          : "Brak w magazynie " + alltrim(whs(szu)) +
                                " kodu kreskowego: " + rtrim(kod)));
    return false;
}

// Returns true even when a full list refuses the new mark; insert_mark has then shown its message
// and the list is unchanged.
bool zaz_odz_p(CodeMarks& marks, uint32_t recno) {
    auto at = std::lower_bound(marks.begin(), marks.end(), recno);
    if (at != marks.end() && *at == recno)
        marks.erase(at);
    else
        insert_mark(marks, recno);
    return true;
}

bool zaz_p_tow(CodeMarks& marks, std::string_view towar, std::optional<int> mag) {
    // Stops at the first refusal, so the message about a full list appears once and not for every
    // remaining code. Marks set before that stay.
    for (uint32_t r : codes_of(towar, mag))
        if (!insert_mark(marks, r)) break;
    return true;
}

bool del_zaz_tow(CodeMarks& marks, std::string_view towar, std::optional<int> mag) {
    for (uint32_t r : codes_of(towar, mag)) remove_mark(marks, r);
    return true;
}

namespace {

// Takes the KODYKRES semaphore and lock of every listed record; false at the first refusal.
bool lock_codes(const std::vector<uint32_t>& records, tk::ProgressBar* bar, double& done,
                double total) {
    // A refusal leaves the locks already taken in place, so the caller must call release whatever
    // the result. The step counter is passed by reference because del_kody calls this once per
    // code and the bar has to run on.
    db::WorkArea& k = kody();
    db::AreaGuard g(k.number());
    for (uint32_t r : records) {
        if (bar) bar->step(++done, total);
        k.go_to(r);
        if (!db::semaf_t(true)) return false;
        if (!db::_rec_lock()) return false;
    }
    return true;
}

// Gives back everything a deletion holds in one area, however many records it locked: the locks
// first, then the semaphores.
void release(db::WorkArea& w) {
    db::AreaGuard g(w.number());
    db::_db_unlock(0);
    db::semaf_f(true);
}

bool register_step(const std::vector<uint32_t>& records, bool sa_delty, bool posn) {
    // With neither flag set there is no register to tell, and the step succeeds. Otherwise a false
    // from zap_kody stops the caller before its first deletion.
    if (!sa_delty && !posn) return true;
    std::vector<uint32_t> sent(records.begin(),
                               records.begin() + std::min(records.size(), kMaxMarks));
    // The caller holds the locks of the codes.
    return above::zap_kody(sent, "13", false);
}

}  // namespace

bool del_kody(CodeMarks& marks, bool sa_delty, bool posn_kodyd) {
    if (marks.empty()) {
        say(Value("Nie wybrano x`adnych kodo`w do usunie`cia!"));
        return false;
    }
    db::SavedAreas saved;
    saved.save("STAN_MAG", kCardOrder);
    saved.save("KODYKRES", kByGoods);
    db::WorkArea& k = kody();
    db::WorkArea& m = stan();
    // Each code moves the bar twice, once when locked and once when deleted. The bar appears above
    // 20 steps, so 10 codes run without it and 11 show it.
    const double total = 2.0 * static_cast<double>(marks.size());
    tk::WindowGuard note;
    std::unique_ptr<tk::ProgressBar> bar;
    if (total > 20) {
        note.reset(tk::kom4(Value("usuwanie dodatkowych kodo`w kreskowych...")));
        bar = std::make_unique<tk::ProgressBar>();
    }
    double done = 0;
    // card_of holds the card record of each code, with 0 for none, which works because record
    // numbers start at 1. cards lists each locked card once.
    std::vector<uint32_t> card_of(marks.size(), 0), cards;
    bool ok = true;
    for (size_t i = 0; ok && i < marks.size(); ++i) {
        ok = lock_codes({marks[i]}, bar.get(), done, total);
        if (!ok) break;
        k.go_to(marks[i]);
        // A code whose goods card is gone can still be deleted; its own lock is enough and there
        // is no card to mark.
        if (!seek_card(db::field_text(k, "material"), db::field_num(k, "magazyn"))) continue;
        card_of[i] = m.recno();
        // Several codes often belong to one card, whose semaphore and lock are taken only for the
        // first: three codes of one card make one entry.
        if (std::find(cards.begin(), cards.end(), m.recno()) != cards.end()) continue;
        db::AreaGuard g(m.number());
        if (!db::semaf_t(true)) {
            ok = false;
            break;
        }
        if (!db::_rec_lock()) {
            // The card's lock was refused after its semaphore was taken, so the semaphore is
            // returned at once. Everything locked earlier is left to release below.
            db::semaf_f();
            ok = false;
            break;
        }
        cards.push_back(m.recno());
    }
    // The register is told while every lock is held and before the first deletion, so its refusal
    // leaves the tables untouched.
    if (ok) ok = register_step(marks, sa_delty, posn_kodyd);
    if (ok) {
        std::vector<uint32_t> cleared;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (bar) bar->step(++done, total);
            k.go_to(marks[i]);
            k.delete_record();
            k.table().flush_record();
            // Each card is marked and flushed once, at the first of its deleted codes.
            if (card_of[i] &&
                std::find(cleared.begin(), cleared.end(), card_of[i]) == cleared.end()) {
                cleared.push_back(card_of[i]);
                m.go_to(card_of[i]);
                mark_changed(m);
                m.table().flush_record();
            }
        }
    }
    // Reached on success and on refusal alike, which is why the locking loop leaves with break and
    // not with return. Cards are released before codes, the reverse of the order of locking.
    release(m);
    release(k);
    if (!ok) {
        say(Value("Kasowanie nie powiodl`o sie`!"));
        return false;
    }
    // The marks are emptied only after a full deletion; after a failure they stay, so the operator
    // can try again.
    marks.clear();
    return true;
}

bool del_tow_kody(std::string_view material, std::optional<int> magazyn, CodeMarks* marks,
                  bool sa_delty, bool posn_kodyd) {
    // The list is fixed before locking, and the lock, register and delete steps all work from it.
    // Goods without codes are a success, with no message.
    const std::vector<uint32_t> records = codes_of(material, magazyn);
    if (records.empty()) return true;
    db::SavedAreas saved;
    saved.save("KODYKRES", kByGoods);
    db::WorkArea& k = kody();
    const double total = 2.0 * static_cast<double>(records.size());
    tk::WindowGuard note;
    std::unique_ptr<tk::ProgressBar> bar;
    if (records.size() > 20) {
        note.reset(tk::kom4(Value("usuwanie dodatkowych kodo`w kreskowych...")));
        bar = std::make_unique<tk::ProgressBar>();
    }
    double done = 0;
    bool ok = lock_codes(records, bar.get(), done, total);
    if (ok) ok = register_step(records, sa_delty, posn_kodyd);
    if (ok) {
        for (uint32_t r : records) {
            if (bar) bar->step(++done, total);
            // marks may be null when the caller keeps none. Each mark goes together with its
            // record, so the list does not point at deleted codes.
            if (marks) remove_mark(*marks, r);
            k.go_to(r);
            k.delete_record();
            k.table().flush_record();
        }
    }
    // Runs after a refusal too, because lock_codes leaves its earlier locks standing.
    release(k);
    if (!ok)
        say(lines({"Dodatkowe kody kreskowe dla towaru:",
                   alltrim(material) + (magazyn ? " z mag.: " + alltrim(whs(*magazyn)) : ""),
                   "nie zostal`y usunie`te!"}));
    return ok;
}

bool posn_kodyd() {
    // Whether the table was already open decides the end: only a table opened here is closed
    // again. If it cannot be opened, the answer is false.
    const bool was_open = db::_test_open("FISK_URZ");
    const int selected = db::areas().current_area();
    if (!was_open && !db::_open_set("FISK_URZ", "S")) return false;
    bool found = false;
    {
        db::WorkArea& u = *db::areas().find("fisk_urz");
        // Declared in an inner block so that the area is restored before the table may be closed
        // below.
        db::KeepArea keep(&u, db::KeepArea::kAll);
        u.set_order(2);
        const std::string prefix = suite::branch_key() + "  2  7";
        // The seek finds the first row of the group, and the comparison with the same prefix ends
        // the walk at the first row outside it. Rows with an empty `eprom` are passed over, and
        // one match is enough.
        for (bool f = u.seek(Value(prefix)); f && !u.eof(); u.skip(1)) {
            if (db::field_text(u, "przeds") + db::field_text(u, "zaklad") +
                    db::field_text(u, "kodslo") !=
                prefix)
                break;
            const std::string model = alltrim(db::field_text(u, "eprom"));
            if (!model.empty() && contains(model, "revox")) {
                found = true;
                break;
            }
        }
    }
    if (!was_open) db::_close_only("FISK_URZ");
    db::areas().select_area(selected);
    return found;
}

}  // namespace goods
