// The forms of one link (EDYTOPAKOW, EDYTPOWIAZ, EDYTOPPOW) and the checks of their fields.
//
// A form works on copies: the caller's values change only when the form is accepted (left by
// any key but Esc), all at once. A code field cannot be left while its check refuses it; a
// packaging or linked-goods link is never accepted with a quantity of 0 or less (documents
// divide by it). The checks give back the work areas they move in.
#include <span>
#include <vector>

#include "goods/hooks.h"
#include "goods/list/list.h"
#include "packaging/links/links.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace packaging {
namespace {

// The switch for keeping prices in the links. With it off, take_card gives every card the price 0
// and the forms draw neither the price nor its caption.
bool sp_ceny() {
    return memvar::log("sp_ceny");
}

// Shows a message, or an array of message lines, for the given number of seconds; the checks call
// it before they refuse.
void say(const Value& v, int seconds = 3) {
    tk::kom3(v, 0, 0, seconds);
}

Value lines(std::initializer_list<const char*> l) {
    Array a;
    for (const char* s : l) a.push_back(Value(s));
    return Value::array(std::move(a));
}

// Throws instead of giving back null, so the callers below can use the stock table without testing
// it.
db::WorkArea& stan() {
    db::WorkArea* w = db::areas().find("stan_mag");
    if (!w) throw RuntimeError("STAN_MAG", "the stock table is not open");
    return *w;
}

// The goods cards of a code (packaging cards only when asked), STAN_MAG order 4.
std::vector<uint32_t> cards_of(const std::string& code, bool packaging_only) {
    // The walk changes both order and record of STAN_MAG, so both are kept and come back on
    // return; callers then go to a card by its record number.
    db::WorkArea& m = stan();
    db::KeepArea keep(&m, db::KeepArea::kOrderRecord);
    m.set_order(4);
    // Padding to the full 13 characters makes the match exact: "AB" does not also find "ABC",
    // because the comparison below is made on the whole field.
    const std::string mat = padr(code, 13);
    std::vector<uint32_t> out;
    // The cards of one code lie next to each other in this order, so the walk starts at the first
    // and stops at the first record of another code, filt or branch. A code without cards gives an
    // empty list.
    for (m.seek(Value(text::_pl(suite::branch_key() + "11" + mat))); !m.eof(); m.skip(1)) {
        if (db::field_text(m, "material") != mat || db::field_text(m, "filt") != "11" ||
            db::field_text(m, "przeds") + db::field_text(m, "zaklad") != suite::branch_key())
            break;
        // A card of another group is passed over without ending the walk, since packaging cards of
        // the same code may follow it.
        if (!packaging_only || db::field_text(m, "grupa") == "o") out.push_back(m.recno());
    }
    return out;
}

// The goods picker from a code, F2 off while it runs; true with STAN_MAG on the chosen card (a
// packaging card when asked).
bool pick_card(const std::string& code, bool packaging_only) {
    // Packaging is chosen in the packaging list, other goods in the goods list.
    if (packaging_only) {
        // The handler that F2 had is held here and put back after the picker. A form sets its own
        // F2 handler, which itself leads here, so leaving F2 active would let the picker be opened
        // from within itself.
        const Value f2 = term::setkey(term::K_F2, Value());
        const bool chosen = view_opak_list(rtrim(code));
        term::setkey(term::K_F2, f2);
        return chosen;
    }
    const Value f2 = term::setkey(term::K_F2, Value());
    db::WorkArea& m = stan();
    m.set_order(1);
    goods::ViewMaterArgs args;
    args.wybr_m = rtrim(code);
    bool chosen = goods::above::view_mater("wybor", args);
    term::setkey(term::K_F2, f2);
    if (chosen && packaging_only && db::field_text(m, "grupa") != "o") chosen = false;
    return chosen;
}

// Takes the card STAN_MAG stands on as the linked side.
void take_card(LinkValues& v) {
    db::WorkArea& m = stan();
    v.opakowanie = db::field_text(m, "material");
    v.mag_opak = db::field_num(m, "magazyn");
    // With prices off, the price is a fixed 0, so the keys built from it tell links apart by code
    // and warehouse alone.
    v.cen_opak = sp_ceny() ? e_round(db::field_num(m, "cena"), 2) : 0;
}

// Builds the full key of one link: the plant, the 29 characters of the owning goods record, the
// kind, then the linked side as code (13), warehouse (3) and price (13, two decimals). The widths
// must stay as they are for a seek to match. Warehouse 5 at price 2.5, for example, gives "  5"
// followed by "2.50" with nine spaces before it.
std::string link_key(const std::string& klucz, const char* kind, const std::string& code,
                     double mag, double cena) {
    return text::_pl(suite::zaklad() + padr(klucz, 29) + kind + padr(code, 13) + str(mag, 3, 0) +
                     str(cena, 13, 2));
}

// When the links table is not open, the answer is false, so the duplicate checks let the link
// through.
bool link_exists(const std::string& key) {
    if (!db::areas().find("opakow")) return false;
    LinksLookup lookup;
    return lookup.w().seek(Value(key));
}

// The card found for a typed code, or chosen in the picker; STAN_MAG comes back.
bool find_or_pick(const std::string& code, bool packaging_only, LinkValues& cand) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    const std::vector<uint32_t> cards = cards_of(code, packaging_only);
    bool ok = false;
    if (cards.size() == 1) {
        stan().go_to(cards[0]);
        ok = true;
    } else {
        ok = pick_card(code, packaging_only);
    }
    // The card is read before the restore on the next line, which moves STAN_MAG off it.
    if (ok) take_card(cand);
    db::odtw_obszar(saved);
    return ok;
}

// One field of a form.
struct Field {
    enum Kind { kCode, kQuantity, kOptions } kind;
    int row, col;
    std::vector<std::string> options;
    int* code = nullptr;  // the stored code an option field edits (position - 1)
};

// The screen of a form: its window and its captions.
struct Layout {
    int top, left, bottom, right;
    const char* title;
    int code_row, code_caption_col, code_col, mag_caption_col, mag_col, price_caption_col,
        price_col;
    const char* code_caption;
    // The price drawn only once the code field was left (the carton-and-foil form).
    bool price_after_code = false;
};

const std::vector<std::string> kPriceNumbers{" 0 ", " 1 ", " 2 ", " 3 "};

// Runs a form of fields over the values: the code field checked by code_check and picked by
// pick (F2), the quantity at least min_quantity (above 0 when positive), on_accept the check
// of the whole form when it is left by a key other than Esc.
bool run_form(const Layout& l, LinkValues& v,
              const std::vector<std::pair<int, const char*>>& captions, std::vector<Field> fields,
              const std::function<bool(LinkValues&)>& code_check,
              const std::function<bool(LinkValues&)>& pick, double min_quantity, bool positive,
              const std::function<void(const LinkValues&)>& after_code,
              const std::function<bool(const LinkValues&)>& on_accept) {
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, l.top, l.left, l.bottom, l.right, l.title, Value(38)));
    // All editing goes into this copy; v is written once, at the end, and only on acceptance.
    LinkValues f = v;
    // The option lists count from 1 while the stored codes count from 0. A stored nr_c_sp of 2
    // becomes position 3, which is the text " 2 ", and goes back to 2 when the form is accepted.
    int positions[3] = {f.nr_c_sp + 1, f.il_calk + 1, f.aktual + 1};
    for (Field& x : fields)
        if (x.kind == Field::kOptions) {
            // The editors hand in option fields that point at the caller's own values. They are
            // recognised here by address and turned to the local positions, since otherwise a
            // choice would reach the caller even when the form is left by Esc. A new option field
            // needs its own position and its own branch here.
            if (x.code == &v.nr_c_sp)
                x.code = &positions[0];
            else if (x.code == &v.il_calk)
                x.code = &positions[1];
            else if (x.code == &v.aktual)
                x.code = &positions[2];
        }
    const std::string bold = term::k_bold(Value(0), Value(38));
    bool code_left = false;
    // Redraws everything that depends on the linked card: code, warehouse, price, and whatever
    // after_code adds. It runs once at the start and again after each pick and each visit to the
    // code field.
    auto show_side = [&] {
        term::devpos(l.code_row, l.code_col);
        term::devout(f.opakowanie, bold);
        term::devpos(l.code_row, l.mag_col);
        term::devout(str(f.mag_opak, 3, 0), bold);
        if (sp_ceny() && l.price_col > 0 && (!l.price_after_code || code_left)) {
            term::devpos(l.code_row, l.price_col);
            term::devout(str(f.cen_opak, 13, 2), bold);
        }
        if (after_code) after_code(f);
    };
    term::devpos(l.code_row, l.code_caption_col);
    term::devout(tk::screen_form(l.code_caption));
    term::devpos(l.code_row, l.mag_caption_col);
    term::devout("Magazyn:");
    if (sp_ceny() && l.price_caption_col > 0) {
        term::devpos(l.code_row, l.price_caption_col);
        term::devout("Cena:");
    }
    for (const auto& [row, text] : captions) {
        term::devpos(row, l.code_caption_col);
        term::devout(tk::screen_form(text));
    }
    show_side();
    // Remembers the quantity field, if this form has one, so that a refused quantity can send the
    // user back to it.
    const Field* qty = nullptr;
    for (const Field& x : fields)
        if (x.kind == Field::kQuantity) {
            qty = &x;
            term::devpos(x.row, x.col);
            term::devout(str(f.ilosc, 13, 5), bold);
        }
    tk::StatlineGuard help(
        "F2-Lista,\x18\x19-Wybo`r pozycji,\x1B\x1ASPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    const int count = static_cast<int>(fields.size());
    int at = 1;
    bool accepted = false;
    // Each turn runs the field numbered at, counted from 1. Then inc_opcje either moves to another
    // field, and the loop goes on, or reports that the form is being left.
    for (;;) {
        Field& x = fields[at - 1];
        if (x.kind == Field::kCode) {
            Value code(padr(f.opakowanie, 13));
            // F2 works on a copy holding the text typed so far, so a cancelled pick changes
            // nothing. A successful pick goes straight into the form's values, without code_check.
            const Value old = term::setkey(term::K_F2, term::make_block([&](std::span<Value>) {
                                               LinkValues c = f;
                                               c.opakowanie = code.as_str();
                                               if (pick(c)) {
                                                   f = c;
                                                   code = Value(padr(f.opakowanie, 13));
                                                   // The field being edited holds its own buffer, so
                                                   // the chosen code has to be put into it and redrawn;
                                                   // otherwise the old text would stay on the screen.
                                                   if (tk::GetPtr g = tk::getactive()) {
                                                       g->var_put(code);
                                                       g->update_buffer();
                                                       g->display(true);
                                                   }
                                                   show_side();
                                               }
                                               return Value();
                                           }));
            // The check may itself open the picker and come back with another code, warehouse and
            // price. Therefore the whole copy is taken over and the code is written back into the
            // field. A refusal leaves f as it was.
            const Value check = term::make_block([&](std::span<Value>) {
                LinkValues c = f;
                c.opakowanie = code.as_str();
                if (!code_check(c)) return Value(false);
                f = c;
                code = Value(padr(f.opakowanie, 13));
                return Value(true);
            });
            // Asked before the field runs. When it is true, the visit does not count as leaving
            // the code field, so a form with price_after_code goes on hiding the price.
            const bool shown_only = tk::pikedycja();
            tk::read_par(x.row, x.col, code, Value(std::string(13, 'X')), check);
            term::setkey(term::K_F2, old);
            if (!shown_only) code_left = true;
            show_side();
        } else if (x.kind == Field::kQuantity) {
            Value q(f.ilosc, 13, 5);
            const Value check = term::make_block([&](std::span<Value>) {
                const double n = q.as_num();
                // With positive set, 0 is refused and min_quantity plays no part; without it, a
                // quantity equal to min_quantity passes. The carton-and-foil form uses the second
                // way with a minimum of 0.
                if (positive ? n <= 0 : n < min_quantity) {
                    say(Value(positive ? "Ilos`c` musi byc` dodatnia !"
                                       : "Ilos`c` musi byc` nieujemna !"));
                    return Value(false);
                }
                return Value(true);
            });
            tk::read_par(x.row, x.col, q, Value("9999999.99999"), check);
            f.ilosc = q.as_num();
        } else {
            Array texts;
            for (const auto& s : x.options) texts.push_back(Value(text::_p(s)));
            Value choice(static_cast<double>(*x.code));
            tk::wybor_op(x.row, x.col, choice, Value::array(std::move(texts)));
            *x.code = static_cast<int>(choice.as_num());
        }
        if (!tk::inc_opcje(at, count, 3)) continue;
        // Esc leaves before any of the final checks, so a form with wrong or missing values can
        // still be given up.
        if (term::lastkey() == term::K_ESC) break;
        // The field's own check runs when that field is edited, but the form can be left from
        // another field before the quantity was visited. The quantity is therefore tested again
        // and the loop resumes at its field. A form without a quantity field has nowhere to go
        // back to and skips the test.
        if (positive && f.ilosc <= 0 && qty) {
            say(Value("Ilos`c` musi byc` dodatnia !"));
            for (int i = 0; i < count; ++i)
                if (&fields[i] == qty) at = i + 1;
            continue;
        }
        // Positions become stored codes again before on_accept is called, because that check reads
        // il_calk from f.
        f.nr_c_sp = positions[0] - 1;
        f.il_calk = positions[1] - 1;
        f.aktual = positions[2] - 1;
        if (on_accept && !on_accept(f)) continue;
        accepted = true;
        break;
    }
    if (accepted) v = f;
    return accepted;
}

}  // namespace

// Checks the packaging typed for a goods record and fills in its warehouse and price. The
// duplicate test is made for new links alone, since an existing link would find itself. The
// caller's values change only when the result is true.
bool ok_opak(const std::string& klucz, LinkValues& v, bool czy_nowe) {
    LinkValues cand = v;
    if (!find_or_pick(v.opakowanie, true, cand)) return false;
    if (czy_nowe && link_exists(link_key(klucz, kLinkPackaging, cand.opakowanie, cand.mag_opak,
                                         cand.cen_opak))) {
        say(Value("Wybrane opakowanie jest jux` przypisane do towaru !"));
        return false;
    }
    v = cand;
    return true;
}

bool ok_pow(const std::string& klucz, LinkValues& v, bool czy_nowe) {
    LinkValues cand = v;
    const std::string own = padr(klucz, 29);
    // Tells whether a card is the goods record itself: klucz has the same layout of code,
    // warehouse and price, 13 + 3 + 13 = 29 characters, so the two strings can be compared
    // directly.
    auto itself = [&](const LinkValues& c) {
        return padr(c.opakowanie, 13) + str(c.mag_opak, 3, 0) + str(c.cen_opak, 13, 2) == own;
    };
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 4);
    const std::vector<uint32_t> cards = cards_of(v.opakowanie, false);
    bool ok = false;
    // A single card that is the goods record itself is refused with a message, and the picker then
    // opens, as it does for a code with no card or with several.
    if (cards.size() == 1) {
        stan().go_to(cards[0]);
        take_card(cand);
        if (itself(cand))
            say(Value("Towar nie mox`e byc` powia`zany ze soba`!"));
        else
            ok = true;
    }
    if (!ok && pick_card(v.opakowanie, false)) {
        take_card(cand);
        ok = true;
    }
    db::odtw_obszar(saved);
    if (!ok) return false;
    if (czy_nowe &&
        link_exists(link_key(klucz, kLinkGoods, cand.opakowanie, cand.mag_opak, cand.cen_opak))) {
        say(Value("Wybrany towar powia`zany jest jux` przypisany do towaru !"));
        return false;
    }
    // Tested once more because the card may have come from the picker, where the goods record
    // itself can also be chosen.
    if (itself(cand)) {
        say(Value("Towar nie mox`e byc` powia`zany ze soba`!"));
        return false;
    }
    v = cand;
    return true;
}

// The check of the whole linked-goods form. It refuses a new link that already exists, and a
// second link of the kind that fills up to a given quantity. Without an open links table there is
// nothing to compare with and the form is accepted.
bool ok_powiaz(const std::string& klucz, const LinkValues& v, int typ_position, bool lNowy) {
    if (!db::areas().find("opakow")) return true;
    LinksLookup lookup;
    db::WorkArea* o = &lookup.w();
    // The F2 picker puts a card into the form without a duplicate test, so the values about to be
    // accepted are looked up here again.
    if (lNowy && o->seek(Value(link_key(klucz, kLinkGoods, v.opakowanie, v.mag_opak,
                                        sp_ceny() ? v.cen_opak : 0)))) {
        say(Value::array({Value("Towar: " + alltrim(v.opakowanie) +
                                " z mag.: " + str(v.mag_opak, 3, 0) + " jest jux` przypisany"),
                          Value("do towaru: " + alltrim(klucz.substr(0, 13)) +
                                " z mag. nr: " + alltrim(substr(klucz, 14, 3)))}));
        return false;
    }
    // Position 2 in the list is the stored il_calk 1. Other positions may occur in any number of
    // links, so they need no search.
    if (typ_position != 2) return true;
    const std::string run = suite::zaklad() + padr(klucz, 29) + kLinkGoods;
    const std::string same =
        padr(v.opakowanie, 13) + str(v.mag_opak, 3, 0) + str(v.cen_opak, 13, 2);
    // Walks all linked-goods links of this goods record. The key stops after the kind, so the seek
    // lands on the first of them.
    for (o->seek(Value(text::_pl(run))); !o->eof(); o->skip(1)) {
        // Put together in the same order and widths as run, so the first difference means the walk
        // has left the links of this goods record.
        const std::string own = db::field_text(*o, "zaklad") + db::field_text(*o, "material") +
                                str(db::field_num(*o, "mag_mat"), 3, 0) +
                                str(db::field_num(*o, "cen_mat"), 13, 2) +
                                db::field_text(*o, "typ");
        if (own != run) break;
        const std::string linked = db::field_text(*o, "opakowanie") +
                                   str(db::field_num(*o, "mag_opak"), 3, 0) +
                                   str(db::field_num(*o, "cen_opak"), 13, 2);
        // The link being edited is itself in the table, so a record with the same code, warehouse
        // and price is not counted as a second one.
        if (db::field_num(*o, "il_calk") == 1 && linked != same) {
            say(lines({"Istnieje jux` przypisany towar o statusie:",
                       "\"Uzupel`niac` do podanej ilos`ci\"!",
                       "Do towaru mox`e byc` przypisany tylko", "jeden taki towar."}));
            return false;
        }
    }
    return true;
}

// Checks a carton or foil for a goods record: it must not be the record's packaging link already,
// its kind must be "K" or "F", and the kind must differ from that of the link found first.
bool ok_opakpow(const std::string& klucz, LinkValues& v) {
    LinkValues cand = v;
    if (!find_or_pick(v.opakowanie, true, cand)) return false;
    // The card's own price decides whether it is the goods record's returnable packaging; the
    // link keeps the price the form has.
    if (link_exists(
            link_key(klucz, kLinkPackaging, cand.opakowanie, cand.mag_opak, cand.cen_opak))) {
        say(Value("Wybrane opakowanie jest jux` przypisane do towaru !"));
        return false;
    }
    const std::string kind = t_rodz_op(cand.opakowanie, cand.mag_opak);
    if (kind != "F" && kind != "K") {
        say(lines({"Dla wybranego opakowania brak definicji",
                   "rodaju opakowania \"Karton\" lub \"Folia\""}));
        return false;
    }
    if (db::areas().find("opakow")) {
        LinksLookup lookup;
        db::WorkArea* o = &lookup.w();
        const std::string run = suite::zaklad() + padr(klucz, 29) + kLinkCartonFoil;
        // The key ends after the link kind, so the record found is the first carton-or-foil link
        // of the goods. If that one is "K", a foil passes and another carton is refused; with no
        // such link either kind passes.
        if (o->seek(Value(text::_pl(run)))) {
            const std::string first =
                t_rodz_op(db::field_text(*o, "opakowanie"), db::field_num(*o, "mag_opak"));
            if (first == kind)
                say(Value::array(
                        {Value(kind == "K" ? "Wprowadzane jest opakowanie typu \"Karton\"."
                                           : "Wprowadzane jest opakowanie typu \"Folia\"."),
                         Value("Towar ma jux` przypisane opakowanie tego typu!"),
                         Value("Nie mox`na do towaru przypisac` opakowan`"),
                         Value("powia`zanych tego samego rodzaju.")}),
                    5);
            if (first == kind) return false;
        }
    }
    v.opakowanie = cand.opakowanie;
    v.mag_opak = cand.mag_opak;
    return true;
}

namespace {

// F2 of a packaging field: the card chosen in the picker gives code, warehouse and price.
bool pick_packaging(LinkValues& c) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    const bool ok = pick_card(c.opakowanie, true);
    if (ok) take_card(c);
    db::odtw_obszar(saved);
    return ok;
}

bool pick_goods(LinkValues& c) {
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 1);
    const bool ok = pick_card(c.opakowanie, false);
    if (ok) take_card(c);
    db::odtw_obszar(saved);
    return ok;
}

}  // namespace

bool edytopakow(const std::string& klucz, LinkValues& v, bool czy_nowe, bool lWybor) {
    const Layout l{4,  5,  10, 74,           "Wprowadz` dane opakowania", 6, 9, 22, 37,
                   47, 52, 59, "Opakowanie:"};
    // The options stand in the order of their stored codes, from 0: for il_calk the first text is
    // 0 and the last is 3. Inserting a text in the middle would change the meaning of links
    // already stored.
    std::vector<Field> all{
        {Field::kCode, 6, 22, {}, nullptr},
        {Field::kQuantity, 7, 36, {}, nullptr},
        {Field::kOptions, 8, 54, kPriceNumbers, &v.nr_c_sp},
        {Field::kOptions,
         9,
         50,
         {" Nie kontrolowac` ", " Blokowac`        ", " Uzupel`niac`     ", " Po zapytaniu     "},
         &v.il_calk}};
    std::vector<Field> fields;
    // A new link is edited in full. Otherwise the code cannot be changed: with lWybor just the
    // price number is offered, without it everything but the code. With no code field, code_check
    // does not run.
    if (czy_nowe)
        fields = all;
    else if (lWybor)
        fields = {all[2]};
    else
        fields = {all[1], all[2], all[3]};
    return run_form(
        l, v,
        {{7, "Ilos`c` towaru w opakowaniu:"},
         {8, "Nr ceny sprzedax`y dla opakowan` powia`zanych:"},
         {9, "Kontrola niecal`kowitej ilos`ci opakowan`:"}},
        fields, [&](LinkValues& c) { return ok_opak(klucz, c, czy_nowe); }, pick_packaging, 0, true,
        nullptr, nullptr);
}

bool edytpowiaz(const std::string& klucz, LinkValues& v, bool czy_nowe, bool lWybor) {
    const Layout l{4,
                   2,
                   11,
                   77,
                   "Wprowadz` dane towaru powia`zanego",
                   6,
                   4,
                   21,
                   36,
                   46,
                   52,
                   58,
                   "Towar powia`zany:"};
    // The fill-up choice is second in its list, so it is stored as 1; ok_powiaz relies on this
    // place when it looks for a second link of that kind.
    std::vector<Field> all{
        {Field::kCode, 6, 21, {}, nullptr},
        {Field::kQuantity, 7, 31, {}, nullptr},
        {Field::kOptions, 8, 49, kPriceNumbers, &v.nr_c_sp},
        {Field::kOptions,
         9,
         45,
         {" Powielac` (il.tow. * il.pow.) ", " Uzupel`niac` do podanej ilos`ci  "},
         &v.il_calk},
        {Field::kOptions,
         10,
         45,
         {" Nie aktualizowac` ", " Po zapytaniu     ", " Automatycznie    "},
         &v.aktual}};
    std::vector<Field> fields;
    if (czy_nowe)
        fields = all;
    else if (lWybor)
        fields = {all[2]};
    else
        fields = {all[1], all[2], all[3], all[4]};
    // The code check guards the single field, while ok_powiaz judges the finished form, where the
    // choice of il_calk is known too. It expects a list position, hence the + 1.
    return run_form(
        l, v,
        {{7, "Ilos`c` towaru powia`zanego:"},
         {8, "Nr ceny sprzedax`y dla towaru powia`zanego:"},
         {9, "Dodawanie towaru powia`zanego na dokument:"},
         {10, "Sposo`b aktualizacji towaru powia`zanego:"}},
        fields, [&](LinkValues& c) { return ok_pow(klucz, c, czy_nowe); }, pick_goods, 0, true,
        nullptr, [&](const LinkValues& f) { return ok_powiaz(klucz, f, f.il_calk + 1, czy_nowe); });
}

bool edytoppow(const std::string& klucz, LinkValues& v, bool czy_nowe) {
    // The price caption column is 0, so no "Cena:" appears, and the price itself is drawn after
    // the code field was left. When an existing link is edited there is no code field, so the
    // price stays hidden.
    const Layout l{4,  5, 9,  74,           "Wprowadz` dane opakowania", 6, 9, 22, 37,
                   47, 0, 59, "Opakowanie:", true};
    std::vector<Field> all{{Field::kCode, 6, 22, {}, nullptr},
                           {Field::kQuantity, 7, 39, {}, nullptr}};
    std::vector<Field> fields = czy_nowe ? all : std::vector<Field>{all[1]};
    const std::string bold = term::k_bold(Value(0), Value(38));
    // Handed to run_form as after_code, so the packaging kind on row 8 is redrawn together with
    // the code and warehouse whenever the card changes.
    auto kind = [bold](const LinkValues& f) {
        term::devpos(8, 29);
        term::devout(t_rodz_op(f.opakowanie, f.mag_opak, Value(true)), bold);
    };
    return run_form(
        l, v, {{7, "Ilos`c` powia`zanego opakowania:"}, {8, "Rodzaj opakowania:"}}, fields,
        [&](LinkValues& c) { return ok_opakpow(klucz, c); }, pick_packaging, 0, false, kind,
        [&](const LinkValues& f) {
            // An existing link keeps its code, and ok_opakpow would find that link and refuse it
            // as a second one of its kind. New links are checked again on a copy, because F2 puts
            // a card in without this check.
            if (!czy_nowe) return true;
            LinkValues c = f;
            return ok_opakpow(klucz, c);
        });
}

}  // namespace packaging
