// EDYC_POZ: the item form of a warehouse document on the current TYMCZAS record, and INS_POZ,
// which appends a blank record for it. One pass asks the goods, for a move the target warehouse
// and the fiscal data there, the VAT rate and deduction kind, the purchase prices of the
// operation code, the book column and the quantity; PgUp goes back to the goods, Esc abandons
// the item after the question. An accepted item is valued (values before and after discount,
// VAT, the differences of a correction), written whole into its record, and the totals are
// redrawn. The form writes nothing else: the stock side of the quantity belongs to its check.
//
// The document discount _bon_proc is the same after the form as before: a discount typed for an
// item lives only in the item's prices.
#include <algorithm>
#include <string>

#include "documents/book_columns.h"
#include "documents/checks_documents.h"
#include "documents/documents.h"
#include "fiscal/devices.h"
#include "fiscal/scale.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"
#include "warehouse/editor/editor.h"
#include "warehouse/vars.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;
using platform::text::_p;

namespace {

using vars::HotKey;
using vars::L;
using vars::N;
using vars::set;
using vars::T;

// Two decimals is the form's money precision. The values before and after discount and most
// derived prices pass through here, so a change of rounding reaches both the record and the
// figures on screen.
double R2(double x) {
    return platform::e_round(x, 2);
}
void say(int row, int col, std::string_view text, std::string_view colour = {}) {
    term::devpos(row, col);
    term::devout(_p(text), colour);
}
void show(int row, int col, double v, const char* pict = "9 999 999 999.99") {
    term::devpos(row, col);
    term::devoutpict(Value(v, 13, 2), pict, term::k_bold(Value(0), Value(38)));
}
std::string branch() {
    return T("p_przds") + T("p_zkld");
}

// Each step of the form returns one of these. Anything but accept makes pass() return at once, and
// the loop in edyc_poz then decides whether to run the form again, ask about abandoning or write
// the item.
enum class Pass { accept, goods, abandon };

// The key that ended a read: PgUp back to the goods, Esc to the abandon question.
Pass after_read() {
    // This looks at the last key pressed, so it has to be called straight after the read it
    // judges, before another dialog or field takes a key.
    const int k = term::lastkey();
    if (k == term::K_PGUP) return Pass::goods;
    if (k == term::K_ESC) return Pass::abandon;
    return Pass::accept;
}

// The state of one form, created once in edyc_poz and handed to every pass, so decisions made
// before a return to the goods are still here on the next round. czy_new keeps its value
// throughout, while czy_new2 is cleared once the questions for a new item have been settled.
struct Item {
    bool czy_new = false;
    bool czy_new2 = false;
    std::string symb_vat = " ";
    int kol_ks = 0;
    int czyfiski = 0;
    bool czytorec = false;
    double rec_rzecz = 0;
    // All rows of the form are counted from xx, and do_w is the number of rows the price part
    // takes. The quantity row and the window's bottom edge follow from the two together.
    int xx = 11;
    int yy = 4;
    int do_w = 1;
    // The quantity the form opened with, which is what the stock side holds for the item: the
    // quantity check that accepts a change ends the form. A quantity typed and refused stays in
    // the field when the form goes back to the goods, but nothing was taken off stock for it.
    double open_il = 0;
};

// STAN_MAG on the goods card of the item (the card of its price without price history).
void stand_on_card(double cena) {
    // This moves the order and the record of stan_mag and does not put them back: card_text and
    // card_num read whatever card it leaves current. When no card matches, they answer with an
    // empty text and 0.
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return;
    const std::string mat = T("_material");
    const double mag = N("_magazyn");
    // The key must have the fixed widths of the index. A price of 12.5 becomes "12.50" padded on
    // the left to 13 characters, and warehouse 7 becomes two blanks and "7".
    if (L("sp_ceny")) {
        s->set_order(2);
        s->seek(Value(platform::text::_pl(branch() + "11" + mat + platform::str(cena, 13, 2) +
                                          platform::str(mag, 3))));
    } else {
        s->set_order(4);
        s->seek(Value(platform::text::_pl(branch() + "11" + mat + platform::str(mag, 3))));
    }
}
// A missing card or a closed stan_mag gives an empty text, not an error, so a caller that needs a
// real value has to test for emptiness itself.
std::string card_text(const char* f) {
    db::WorkArea* s = db::areas().find("stan_mag");
    return s && !s->eof() ? db::field_text(*s, f) : std::string();
}
double card_num(const char* f) {
    db::WorkArea* s = db::areas().find("stan_mag");
    return s && !s->eof() ? db::field_num(*s, f) : 0.0;
}

// Ctrl+Q on the quantity field: the weight of the card's goods read from the scale (at the
// card's price when the register keeps price history) into _ilosc, shown in the field; nothing
// changes when no weight comes.
void scale_into_quantity() {
    tk::GetPtr active = tk::getactive();
    // The hot key is live while the whole list is read, price fields included. The name check
    // keeps a weight from landing in a price.
    if (!active || platform::upper_ascii(active->name()) != "_ILOSC") return;
    Value ilosc = mv::value("_ilosc");
    const double cena = L("sp_ceny") ? card_num("cena") : 0.0;
    const double read = devices::il_z_wagi(&ilosc, Value(card_text("material")),
                                           Value(card_num("magazyn")), Value(cena));
    if (read == 0) return;
    // The variable alone is not enough: the open field edits its own buffer, so that buffer is
    // reloaded from the variable and redrawn. Otherwise the old text would stay on screen.
    active->var_put(Value(read));
    active->update_buffer();
    active->display(true);
}

// The target warehouse of a move and the recipe and fiscal decisions for it.
Pass target_warehouse(Item& it) {
    const int row = it.xx + 1;
    // The target is only displayed when the document already fixes it, or when an item that is not
    // new is edited in czy_edycja mode. ok_mag_ is not called in that case.
    const bool shown = L("ob_mm_magi") || (L("czy_edycja") && !it.czy_new);
    if (shown) {
        say(row, 40, "Nowy magazyn ");
        show(row, 53, N("_mag_new"), "999");
    } else {
        say(row, 40, "Nowy magazyn");
        auto g = tk::Get::memvar(row, 53, "_mag_new", "999");
        // ok_mag_ works on a copy of the number, and the copy is written back whether or not the
        // check accepts it, so the variable follows whatever the check leaves in it.
        g->valid([row](tk::Get&) {
            Value m = mv::value("_mag_new");
            const bool ok = ok_mag_(row, 53, m);
            set("_mag_new", m);
            return ok;
        });
        tk::GetList list{g};
        tk::readmodal(list);
        const Pass p = after_read();
        if (p != Pass::accept) return p;
    }
    // The questions below belong to a new item and are asked once. Each way out from here on
    // clears czy_new2, so another pass of the form does not repeat them. With price history on
    // they are skipped.
    if (!it.czy_new2 || L("sp_ceny")) return Pass::accept;
    const bool to_rec = card_num("typ_rec") != 0;
    // Nothing has to be decided for goods that are not a recipe and do not have both a fiscal name
    // and a PLU above 0. A fiscal name with PLU 0, for example, ends the step here.
    if (!to_rec &&
        !(!alltrim(card_text("nazwa_fis")).empty() && platform::val(card_text("plu")) > 0)) {
        it.czy_new2 = false;
        return Pass::accept;
    }
    db::WorkArea* s = db::areas().find("stan_mag");
    {
        // The search goes to the goods' card in the target warehouse, while the VAT, price and
        // quantity steps still need the source card. The position is therefore kept for the length
        // of this block.
        db::KeepArea keep(s);
        s->set_order(4);
        const bool found = s->seek(Value(platform::text::_pl(branch() + "11" + T("_material") +
                                                             platform::str(N("_mag_new"), 3, 0))));
        if (!found) {
            if (to_rec && (s->eof() || db::field_num(*s, "typ_rec") == 0))
                it.czytorec = tk::decyzja(
                    true, Value("Czy towar w nowym magazynie tex` ma byc` receptura` ?"), 0, 0,
                    Value("Wybrany towar jest receptura` !"));
            if (fiscal::szyfrfis() && fiskinold(T("_material"), N("_magazyn"))) {
                if (L("p_unik_plu")) {
                    int c = tk::_alert(
                        Value(_p("Wybierz sposo`b dzial`ania")),
                        Value::array({Value(_p(" Nadac` nowe ")), Value(_p(" Przenies`c`  ")),
                                      Value(_p(" Puste      "))}),
                        1, Value(),
                        Value("Nadanie numeru PLU i nazwy fiskalnej towarowi w nowym magazynie"));
                    // Answers 1 (a new number) and 2 (carry the number over) go on to the quantity
                    // check as they are. The third answer, 3, and a negative result both become 0,
                    // which is also the value for no fiscal action.
                    it.czyfiski = c > 2 || c < 0 ? 0 : c;
                } else {
                    it.czyfiski = tk::decyzja(true, Value("Nadac` numer PLU i nazwe` fiskalna` "
                                                          "towarowi w nowym magazynie ?"))
                                      ? 1
                                      : 0;
                }
            }
        } else {
            // The goods already have a card in the target warehouse, so that card decides. A
            // recipe flag brought in from the record is dropped, and no PLU action is passed on.
            it.czytorec = false;
            it.czyfiski = 0;
        }
    }
    it.czy_new2 = false;
    return Pass::accept;
}

// The VAT rate and the deduction kind of a purchase-side item.
Pass vat_fields(Item& it) {
    // Every pass starts from the card's rate, so a rate typed in an earlier pass is not carried
    // over. The card must already be current when this runs.
    it.symb_vat = card_text("vat_symbol");
    // A line taken from a received e-invoice keeps the rate the invoice charged, whatever the
    // card's rate.
    if (!it.czy_new && mv::value("DaneKSeF").is_array()) {
        const std::string own = platform::alltrim(db::field_text(tymczas(), "vat_symbol"));
        if (!own.empty()) it.symb_vat = own;
    }
    if (it.symb_vat.empty()) it.symb_vat = " ";
    set("_vat", Value(platform::padr(platform::suite::getopsptu(Value(it.symb_vat)), 10)));
    set("_nazwa_mat", Value(card_text("nazwa_mat")));
    // For other operations the step ends here, with the card's rate and name taken over and no VAT
    // field shown.
    if (!code_in(operation(), "45a5b5c")) return Pass::accept;
    // Without p_vat nothing is asked: the rate is set to B and the deduction kind to Z. Z is also
    // the value for which accept() books no VAT amount.
    if (!L("p_vat")) {
        set("_odl_vat", Value("Z"));
        it.symb_vat = "B";
        set("_vat", Value(platform::padr(platform::suite::getopsptu(Value("B")), 10)));
        return Pass::accept;
    }
    say(it.xx + 2, 7, "Stawka VAT:");
    auto g = tk::Get::memvar(it.xx + 2, 19, "_vat", "XXXXXXXXXX");
    g->valid([&it](tk::Get&) {
        // The field may hold either a rate's description or its symbol. The text is first looked
        // up as a description, and if that gives nothing, the trimmed text itself is checked as a
        // symbol. On success it.symb_vat and the displayed text are set together so that they
        // cannot drift apart.
        std::string sym = platform::suite::vat_symbol_of_text(T("_vat"));
        Value s(sym.empty() ? alltrim(T("_vat")) : sym);
        if (!platform::suite::dobry_vat(s, true, Value(true))) return false;
        it.symb_vat = s.as_str();
        set("_vat", Value(platform::padr(platform::suite::getopsptu(s), 10)));
        return true;
    });
    {
        // The key lives only inside these braces, so it is gone before the deduction question
        // below. Because the handler changes _vat behind the open field, the field's buffer has to
        // be refreshed too.
        HotKey f2(term::K_F2, [&it] {
            Value s(it.symb_vat);
            if (platform::suite::dobry_vat(s, true, Value(false))) {
                it.symb_vat = s.as_str();
                set("_vat", Value(platform::padr(platform::suite::getopsptu(s), 10)));
                if (tk::GetPtr a = tk::getactive()) a->update_buffer();
            }
        });
        tk::GetList list{g};
        tk::myread(list, Value(), {term::K_F2});
    }
    const Pass p = after_read();
    if (p != Pass::accept) return p;
    say(it.xx + 2, 32, "Odliczanie VAT:");
    // The deduction question needs the accepted symbol, so it comes after the rate has been read
    // and checked.
    odlicz_vat(it.xx + 2, 48, 48, it.symb_vat);
    return Pass::accept;
}

// A price field that opens the purchase-price list when entered.
void opens_list(tk::GetPtr& g) {
    // wrzuc_f2 returns true in every case, so the list is only a help on entry and never closes
    // the field to the operator.
    g->when([](tk::Get&) { return wrzuc_f2(); });
}

// The purchase-price fields of the operation code (the import register's are read at once).
Pass price_fields(Item& it, tk::GetList& list) {
    // Except for the import price, the fields are only collected in the list here. pass() reads
    // them later, usually in one go with the quantity. A price check therefore runs after this
    // method has returned, and must hold copies of its locals, not references.
    const std::string code = operation();
    const int xx = it.xx;
    const bool r09 = L("spr_upr_09"), r08 = L("spr_upr_08");
    const bool sp_ceny = L("sp_ceny");
    const bool znam = L("znam_cene");
    const bool shcenyz = L("sp_shcenyz");
    auto f2_label = [](int row) {
        say(row, 7, "F2 ", term::k_bold(Value(0), Value(38)));
        say(row, 10, "- ceny zakupu");
    };
    if (T("_rodz_ewid") == "IM") {
        const bool pln = code_in(T("_waluta"), "PLN,PLZ,   ");
        const char* label = pln ? "Cena zak. w PLN:" : "Cena zak. w wal.:";
        say(xx + 3, 7, label);
        // The import price is read here and not left in the list, because the discounted price in
        // zl, the markup and the next fields are all worked out from it.
        if (!znam && !L("czy_edycja")) {
            if (!sp_ceny && r09) f2_label(xx + 4);
            auto g = tk::Get::memvar(xx + 3, pln ? 24 : 25, "_cena_bez", "9 999 999.99");
            g->valid([](tk::Get&) { return N("_cena_bez") > 0; });
            if (shcenyz && r09 && pln) opens_list(g);
            tk::GetList one{g};
            if (r09) {
                HotKey f2(term::K_F2, [] { ceny_zak(); });
                tk::myread(one, Value(), {term::K_F2});
            } else {
                tk::myread(one, Value(), {term::K_F2});
            }
            const Pass p = after_read();
            if (p != Pass::accept) return p;
        } else {
            show(xx + 3, pln ? 24 : 25, N("_cena_bez"), "9 999 999.99");
        }
        say(xx + 3, 38, "Cena z bon. w zl`:");
        // A foreign price is converted and rounded before the discount is taken. For example
        // 100.00 at a rate of 4.25 gives 425.00, and a 10% discount leaves 382.50. That result is
        // kept in _cena_ksieg as the price without markup, while _cena goes on to take the markup.
        double c = pln ? N("_cena_bez") : R2(N("_cena_bez") * N("_wart_kursu"));
        c = R2(c - N("_bon_proc") * c / 100);
        set("_cena", Value(c));
        set("_cena_ksieg", Value(c));
        show(xx + 3, 56, c);
        // The row may still show the F2 hint. With yy at 4, 70 blanks from column 5 on clear it
        // before the markup labels are drawn there.
        term::devpos(xx + 4, it.yy + 1);
        term::devout(std::string(static_cast<size_t>(74 - it.yy), ' '));
        say(xx + 4, 7, "% narzutu:");
        say(xx + 4, 34, "Cena z narzutem w zl`:");
        // When the price is already known no field is offered, so the check that would have run on
        // leaving the markup field is called directly.
        if (!znam) {
            auto m = tk::Get::memvar(xx + 4, 18, "_pr_narz", "99.9");
            m->valid([](tk::Get&) { return ok_pr(); });
            list.push_back(m);
            list.push_back(tk::Get::memvar(xx + 4, 56, "_cena", "9 999 999 999.99"));
        } else {
            ok_pr();
            show(xx + 4, 18, N("_pr_narz"), "99.9");
            show(xx + 4, 56, N("_cena"));
        }
        return Pass::accept;
    }
    if (code == "5a" || code == "5b" || code == "5c") {
        say(xx + 3, 7, "Cena zakupu:");
        say(xx + 3, 40, "Nowa cena zakupu:");
        // The old price is fixed here. If the new one is not known, it is derived from the
        // document discount, with the sign turned for 5b: a price of 100.00 with 5% gives 95.00
        // for 5a and 5c, but 105.00 for 5b.
        if (sp_ceny || znam) {
            show(xx + 3, 20, N("_cena_bez"));
            if (znam)
                show(xx + 3, 58, N("_cena"));
            else
                set("_cena", Value(R2(N("_cena_bez") - N("_bon_proc") * N("_cena_bez") / 100 *
                                                           (code == "5b" ? -1 : 1))));
        } else {
            auto g = tk::Get::memvar(xx + 3, 20, "_cena_bez", "9 999 999 999.99");
            const int row = xx + 3;
            g->valid([row](tk::Get&) { return ok_cn(Value(false), Value(true), Value(row)); });
            if (r09) {
                opens_list(g);
                f2_label(xx + 4);
            }
            list.push_back(g);
        }
        // A new price can be typed for 5a and 5b only. With a known price the field appears only
        // when price history is on.
        if ((!znam || sp_ceny) && code != "5c") {
            auto g = tk::Get::memvar(xx + 3, 58, "_cena", "9 999 999 999.99");
            g->valid([](tk::Get&) { return ok_cn_kor(); });
            list.push_back(g);
        }
        return Pass::accept;
    }
    if (code == "4" || code == "5") {
        const bool ksef = mv::value("DaneKSeF").is_array();
        // The item's own discount is recovered from its two prices: 200.00 before and 180.00 after
        // give 10%. A zero price is left out because it is the divisor, and e-invoice items keep
        // the discount already set. The change lasts for one pass, since the loop in edyc_poz puts
        // the document's discount back.
        if (!it.czy_new && !ksef && N("_cena_bez") != 0)
            set("_bon_proc", Value(R2((N("_cena_bez") - N("_cena")) / N("_cena_bez") * 100)));
        const bool edit = L("czy_edycja");
        // lZamow opens the fields whatever the other flags say. Otherwise the price is only shown
        // with price history on, when it is known for code 5 or in edit mode, or when an item that
        // is not new is edited.
        const bool fixed = !L("lZamow") && (sp_ceny || (znam && code == "5") || (znam && edit) ||
                                            (edit && !it.czy_new));
        const int row4 = xx + 4;
        auto check = [row4, code](tk::Get&) {
            return ok_cn(Value(true), Value(code == "5"), Value(row4));
        };
        if (T("_waluta") == "PLN") {
            say(xx + 3, 7, "Cena zakupu:");
            if (fixed) {
                show(xx + 3, 20, N("_cena_bez"));
                set("_cena", Value(R2(N("_cena_bez") - N("_bon_proc") * N("_cena_bez") / 100)));
                say(xx + 3, 39, "Cena z bonifik.:");
                show(xx + 3, 56, N("_cena"));
            } else {
                if (r09) f2_label(xx + 5);
                auto g = tk::Get::memvar(xx + 3, 20, "_cena_bez", "9 999 999 999.99");
                g->valid(check);
                if ((code == "4" && shcenyz && r09) || (code == "5" && r09)) opens_list(g);
                list.push_back(g);
                say(xx + 3, 39, "Bonifikata ind.:");
                // Without sp_bonzak the discount is shown but cannot be changed, and the price
                // before discount is then the only field here.
                if (L("sp_bonzak")) {
                    auto bon = tk::Get::memvar(xx + 3, 56, "_bon_proc", "99.99");
                    bon->valid(
                        [row4](tk::Get&) { return ok_cn(Value(true), Value(false), Value(row4)); });
                    list.push_back(bon);
                } else {
                    show(xx + 3, 56, N("_bon_proc"), "99.99");
                }
                say(xx + 4, 7, "Cena z bonifik.:");
                show(xx + 4, 24, N("_cena"));
            }
        } else {
            const std::string w = T("_waluta");
            say(xx + 3, 7, "Cena zakupu (" + w + "):");
            // The currency prices lead and the zl prices follow from them. For instance 50.00 with
            // a 10% discount at a rate of 4 gives 45.00 in the currency, 200.00 as the price in zl
            // and 180.00 after the discount.
            if (fixed) {
                show(xx + 3, 26, N("wal_cena_bez"));
                set("wal_cena",
                    Value(R2(N("wal_cena_bez") - N("_bon_proc") * N("wal_cena_bez") / 100)));
                set("_cena_bez", Value(R2(N("wal_cena_bez") * N("_wart_kursu"))));
                set("_cena", Value(N("_cena_bez") - N("_bon_proc") * N("_cena_bez") / 100));
                say(xx + 3, 38, "Cena z bon. (" + w + "):");
                show(xx + 3, 57, N("wal_cena"));
                say(xx + 4, 7, "Cena zakupu:");
                show(xx + 4, 20, N("_cena_bez"));
                say(xx + 4, 38, "Cena z bonifikata`:");
                show(xx + 4, 57, N("_cena"));
            } else {
                auto g = tk::Get::memvar(xx + 3, 26, code == "4" ? "wal_cena_bez" : "_cena_bez",
                                         "9 999 999 999.99");
                g->valid(check);
                list.push_back(g);
                say(xx + 3, 44, "Bonifikata ind.:");
                if (L("sp_bonzak")) {
                    auto bon = tk::Get::memvar(xx + 3, 61, "_bon_proc", "99.99");
                    bon->valid(
                        [row4](tk::Get&) { return ok_cn(Value(true), Value(false), Value(row4)); });
                    list.push_back(bon);
                } else {
                    show(xx + 3, 61, N("_bon_proc"), "99.99");
                }
                say(xx + 4, 7, "Cena z bon. (" + w + "):");
                show(xx + 4, 26, N("wal_cena"));
                say(xx + 4, 44, "Cena zak.:");
                show(xx + 4, code == "5" ? 56 : 55, N("_cena_bez"));
                say(xx + 5, 7, "Cena z bonifikata`:");
                show(xx + 5, 26, N("_cena"));
            }
        }
        return Pass::accept;
    }
    if (code == "2" || code == "3") {
        // The longer label of code 3 pushes the price to the right: it starts at column 7 and
        // takes 27 characters, so the field moves from column 20 to 35.
        const int off = code == "3" ? 15 : 0;
        say(xx + 3, 7, code == "3" ? "Cena zak. (koszt wytworz.):" : "Cena zakupu:");
        if (sp_ceny || znam) {
            show(xx + 3, 20 + off, N("_cena"));
        } else {
            if (r08 && r09) f2_label(xx + 4);
            if (it.czytorec && r08 && r09) {
                say(xx + 4, 23, "  Ctrl+F2 ", term::k_bold(Value(0), Value(38)));
                say(xx + 4, 33, "- koszt wytw.");
            }
            auto g = tk::Get::memvar(xx + 3, 20 + off, "_cena", "9 999 999 999.99");
            // These operations have no discount, so the typed price is copied to _cena_bez as
            // well. accept() then finds no difference between the two prices and stores a discount
            // of 0.
            g->valid([](tk::Get&) {
                set("_cena_bez", mv::value("_cena"));
                return N("_cena") > 0;
            });
            if (shcenyz && r08 && r09) opens_list(g);
            list.push_back(g);
        }
        return Pass::accept;
    }
    // Issues, moves, stocktaking, internal corrections.
    say(xx + 3, 7, "Cena zakupu:");
    if (sp_ceny || znam) {
        show(xx + 3, 20, N("_cena_bez"));
    } else {
        auto g = tk::Get::memvar(xx + 3, 20, "_cena_bez", "9 999 999 999.99");
        const int row = xx + 3;
        g->valid([row](tk::Get&) { return ok_cn(Value(false), Value(true), Value(row)); });
        // Stocktaking, code 9, gets neither the list on entry nor the F2 hint.
        if (code != "9" && r09) {
            opens_list(g);
            f2_label(xx + 4);
        }
        list.push_back(g);
    }
    return Pass::accept;
}

// The highest additional line number of a stocktaking's work table (0 when none), the table
// left on its record.
double highest_extra_number(db::WorkArea& t) {
    // The records are walked by number, whatever order is active, and deleted ones are skipped.
    // With 0, 1 and 3 in use the answer is 3. The return to the starting record matters because
    // accept() goes on writing fields to the current record.
    const uint32_t rec = t.recno();
    double top = 0;
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (!t.table().deleted()) top = std::max(top, db::field_num(t, "lp_dodat"));
    }
    t.go_to(rec);
    return top;
}

// The item valued and written into its TYMCZAS record.
void accept(Item& it) {
    term::clear_keyboard();
    db::WorkArea& t = tymczas();
    db::areas().select_area(t.number());
    const std::string code = operation();
    const double il = N("_ilosc");
    // The price is rounded before it is multiplied, and the product again afterwards. Ten pieces
    // at 2.499 are thus valued at 10 x 2.50 = 25.00, not 24.99, which agrees with the price as
    // displayed.
    const double stara = R2(il * R2(N("_cena_bez")));
    const double nowa = R2(il * R2(N("_cena")));
    set("stara_wart", Value(stara));
    set("nowa_wart", Value(nowa));
    const bool corr = code == "5a" || code == "5b" || code == "5c";
    const std::string card_vat = card_text("vat_symbol");
    double r_netto = 0, old_kw = 0;
    if (corr) {
        // The differences are new minus old, so a price cut gives negative figures. Ten pieces
        // going from 100.00 to 90.00 give -100.00 net, and at a 20% rate 180.00 - 200.00 = -20.00
        // VAT.
        r_netto = nowa - stara;
        if (T("_odl_vat") != "Z") {
            const double p = platform::suite::getprocptu(Value(it.symb_vat));
            // For 5a and 5b one rate applies to both values. For 5c the old value is taxed at the
            // card's rate and the new one at the item's: 1000.00 moved from 10% to 20% gives
            // 100.00 although the value is the same.
            if (code != "5c")
                old_kw = R2(nowa * p / 100) - R2(stara * p / 100);
            else
                old_kw =
                    nowa * p / 100 - stara * platform::suite::getprocptu(Value(card_vat)) / 100;
        }
    }
    const bool import = T("_rodz_ewid") == "IM";
    // _cena_tabu is the price stored in the record's cena. It is recalculated for a new item or
    // with lZamow, and for code 4 outside edit mode by the next line. In other cases the record
    // keeps the price it had when the form opened.
    if (!(!it.czy_new && !L("lZamow"))) set("_cena_tabu", Value(stock::po_den(N("_cena"))));
    if (code == "4" && !L("czy_edycja")) set("_cena_tabu", Value(stock::po_den(N("_cena"))));
    auto put = [&t](const char* f, const Value& v) { db::put_field(t, f, v); };
    put("magazyn", mv::value("_magazyn"));
    put("material", mv::value("_material"));
    put("nazwa_mat", mv::value("_nazwa_mat"));
    put("ilosc", Value(il));
    put("grupa", mv::value("_grupa"));
    put("cena", mv::value("_cena_tabu"));
    put("old_cena", mv::value("_cena_bez"));
    put("mag_new", mv::value("_mag_new"));
    put("wartosc_p", Value(nowa));
    put("vat_symbol", Value(it.symb_vat));
    put("bonifik_p", Value(N("_cena_bez") - N("_cena")));
    put("czy_recep", Value(it.czytorec));
    put("rec_rzecz", Value(it.rec_rzecz));
    put("kol_ks", Value(it.kol_ks));
    // r_netto has two meanings. A correction stores its net difference there, while an import item
    // stores the price without markup, which edyc_poz loads back into _cena_ksieg when the item is
    // opened again.
    if (corr) {
        put("r_netto", Value(r_netto));
        put("old_kw_pod", Value(old_kw));
    } else if (import) {
        put("r_netto", mv::value("_cena_ksieg"));
        put("podat_obr", mv::value("_pr_narz"));
    }
    if (code_in(code, "4_5a_5b_5c_5")) {
        if (L("p_vat")) {
            put("old_vat", Value(card_vat));
            // Deduction kind Z books no VAT. The gross value is then built from kw_podatku as read
            // back from the record, so it agrees with the amount actually stored in that field.
            const double kw = T("_odl_vat") == "Z"
                                  ? 0.0
                                  : nowa * platform::suite::getprocptu(Value(it.symb_vat)) / 100;
            put("kw_podatku", Value(kw));
            put("wart_brut", Value(nowa + db::field_num(t, "kw_podatku")));
        }
        put("odl_vat", mv::value("_odl_vat"));
        put("wcena", mv::value("wal_cena"));
        // Only the discounted currency price and the discount are stored. edyc_poz adds them up
        // again on opening: 45.00 and 5.00 give back 50.00.
        put("wbonifik_p", Value(N("wal_cena_bez") - N("wal_cena")));
    }
    if (code == "9")
        put("lp_dodat", Value(db::field_num(t, "ilosc") != 0 ? highest_extra_number(t) + 1 : 0.0));
    // These three fields are written only while the item is new, so later edits leave the goods,
    // warehouse and price it was first entered with.
    if (it.czy_new) {
        put("tzam_mat", mv::value("_material"));
        put("tzam_mag", mv::value("_magazyn"));
        put("tzam_cena", mv::value("_cena_tabu"));
    }
    put("papierosy", Value(documents::czypapieros(T("_material"))));
    // The totals come last, once every field they may draw on has been written.
    wysw_sumy(true);
}

// One pass of the form; accept, back to the goods, or abandon.
Pass pass(Item& it) {
    const std::string code = operation();
    const int xx = it.xx;
    tk::GetList list;
    // Goods have to be settled before anything else, as the later steps read their card. If they
    // are already known the field is skipped and, in the other branch, the price counts as known
    // only when both the price before and after discount are non-zero.
    if (alltrim(T("_material")).empty()) {
        say(xx + 1, 7, "Towar:");
        const Value entry = mv::value("_material");
        auto g = tk::Get::memvar(xx + 1, 14, "_material", T("sp_pict"));
        g->valid([](tk::Get&) { return ok_mat(); });
        tk::GetList one{g};
        tk::readmodal(one);
        // A field left by PgUp or Esc holds what was typed, not a goods the check accepted (a
        // refused code stays in the field): the goods is asked again or the item abandoned.
        const int k = term::lastkey();
        if (k == term::K_PGUP || k == term::K_ESC) set("_material", entry);
        if (k == term::K_PGUP) return Pass::goods;
        // Leaving the field with the goods still blank is treated like Esc, since no later step
        // can work without them.
        if (k == term::K_ESC || alltrim(T("_material")).empty()) return Pass::abandon;
    } else {
        set("znam_cene", Value(N("_cena_bez") != 0 && N("_cena") != 0));
        say(xx + 1, 7, "Towar:");
        term::devpos(xx + 1, 14);
        term::devout(T("_material"), term::k_bold(Value(0), Value(38)));
        db::WorkArea* s = db::areas().find("stan_mag");
        db::KeepArea keep(s, db::KeepArea::kSelection);
        // The card chosen here is the one for the price in the record, and it must stay current
        // after this block: the VAT symbol, fiscal data and quantity check all read it.
        stand_on_card(db::field_num(tymczas(), "cena"));
        if (code != "8") {
            term::devpos(xx + 1, 30);
            term::devout(card_text("nazwa_mat"), term::k_bold(Value(0), Value(38)));
        }
    }
    if (!L("sp_ceny") && ok_recepta("RecWew", code)) {
        Value n(it.czy_new2);
        // czy_rec_pw gets the new-item flag through a Value it may change, so the flag is copied
        // back and the questions in target_warehouse see the result.
        it.czytorec = czy_rec_pw(n, it.czytorec);
        it.czy_new2 = n.as_log();
    }
    Pass p = Pass::accept;
    if (code == "8" && (p = target_warehouse(it)) != Pass::accept) return p;
    if ((p = vat_fields(it)) != Pass::accept) return p;
    if ((p = price_fields(it, list)) != Pass::accept) return p;
    const bool import = T("_rodz_ewid") == "IM";
    // The quantity stands on the last row inside the frame. With xx at 11 that is row 15 for a
    // one-row price part and row 16 for two rows.
    const int qrow = import ? xx + 5 : xx + 3 + it.do_w;
    // The book column is asked between the prices and the quantity, so the prices have to be read
    // now. The list is then emptied so that only the quantity is left for the final read.
    if (!import && mv::num("sp_kkol") == 2 && code_in(code, "4|5a|5b|5c")) {
        if (L("spr_upr_08") && L("spr_upr_09") && T("_waluta") == "PLN") {
            HotKey f2(term::K_F2, [] { ceny_zak(); });
            tk::myread(list, Value(), {term::K_F2});
        } else {
            tk::myread(list);
        }
        list.clear();
        say(qrow, 7, "Kolumna ksie`gi: ");
        Value kol(it.kol_ks);
        documents::kol_ks_poz(qrow, 23, kol, mv::value("kol_"), false);
        it.kol_ks = static_cast<int>(kol.as_num());
    }
    set("old_il", Value(it.open_il));
    const double sp_ilosc = N("sp_ilosc");
    // The picture gets as many decimals as sp_ilosc says: 3 gives "9 999 999.999". Below 1 there
    // is no decimal point at all.
    const std::string qpict =
        sp_ilosc < 1 ? "9 999 999" : "9 999 999." + std::string(static_cast<size_t>(sp_ilosc), '9');
    const bool scale = N("sp_axiscom") != 0;
    if (scale) {
        term::devpos(qrow, 25);
        term::devout("Ctrl+Q", term::k_bold(Value(0), Value(38)));
        term::devout(" - odczyt wagi");
    }
    say(qrow, 49, "Ilos`c`:");
    auto q = tk::Get::memvar(qrow, 56, "_ilosc", qpict);
    Item* itp = &it;
    // The check reads its prices when the field is left, not when it is built. Prices typed
    // earlier in the same list are therefore already in effect.
    q->valid([itp, code, import](tk::Get&) {
        const std::string uw = daj_uwagi(card_text("material"), card_num("magazyn"), N("_cena"));
        // An import item is checked at its price with the markup, without the new-item flag,
        // the recipe's actual value and the fiscal choice of a move.
        if (import) return z_ok_ilosc(N("old_il"), N("_cena"), itp->czytorec, uw);
        // Corrections 5a and 5b check the quantity at the old price, since that is the one
        // _cena_bez holds for them; the rest use _cena.
        const double cena = (code == "5a" || code == "5b") ? N("_cena_bez") : N("_cena");
        return z_ok_ilosc(N("old_il"), cena, itp->czytorec, uw, Value(itp->czy_new),
                          Value(itp->rec_rzecz), Value(itp->czyfiski));
    });
    list.push_back(q);
    std::vector<int> keys;
    std::optional<HotKey> f2, cost;
    // A hot key needs both its handler and its entry in keys, the list handed to the read. Add or
    // drop the two together.
    if (L("spr_upr_08") && L("spr_upr_09")) {
        f2.emplace(term::K_F2, [] { ceny_zak(); });
        keys.push_back(term::K_F2);
    }
    // The production cost of a recipe product whose components are booked on an internal
    // receipt, for an operator who may see purchase prices of receipts.
    if (it.czytorec && code == "3" && L("spr_upr_08")) {
        cost.emplace(term::K_CTRL_F2, [itp] {
            // The actual cost comes back through real. It is kept in the item because the quantity
            // check receives it and accept() stores it in the record.
            Value real(itp->rec_rzecz);
            koszt_wytw(card_text("material"), card_num("magazyn"), true, real);
            itp->rec_rzecz = real.as_num(0);
        });
        keys.push_back(term::K_CTRL_F2);
    }
    std::optional<HotKey> ctrl_q;
    if (scale) {
        ctrl_q.emplace(term::K_CTRL_Q, [] { scale_into_quantity(); });
        keys.push_back(term::K_CTRL_Q);
    }
    tk::myread(list, Value(), keys);
    // The handlers end with the read they serve, before the result is judged, so none is active
    // during the question about abandoning.
    ctrl_q.reset();
    cost.reset();
    f2.reset();
    return after_read();
}

}  // namespace

// Returns true when the item was written, and false when it was abandoned or there is no current
// record. The record's fields are written only after acceptance, so abandoning leaves them to the
// caller as they were.
bool edyc_poz(bool czy_new, const Value& zn_mat, const Value& zn_mag, const Value& il_pocz) {
    db::WorkArea& t = tymczas();
    if (t.eof()) {
        term::clear_keyboard();
        return false;
    }
    // Taken before anything can change it, this value is put back after every pass and once more
    // by Back on leaving, also when an exception ends the form.
    const Value bon_proc = mv::value("_bon_proc");
    mv::PrivateScope scope;
    for (const char* n : {"ekr", "obs", "ind_"}) scope.declare(n);
    scope.declare("_vat", Value(std::string(10, ' ')));
    scope.declare("_odl_vat", db::field_value(t, "odl_vat"));
    scope.declare("stara_wart", Value(0));
    scope.declare("nowa_wart", Value(0));
    // Loading mirrors the writes in accept(): old_cena, podat_obr, r_netto and cena come back into
    // the variables they were saved from. A field added on one side needs its partner on the
    // other.
    scope.declare("_cena_bez", db::field_value(t, "old_cena"));
    scope.declare("_pr_narz", db::field_value(t, "podat_obr"));
    scope.declare("old_il", Value(0));
    scope.declare("_cena_ksieg", db::field_value(t, "r_netto"));
    scope.declare("znam_cene", Value(false));
    scope.declare("_cena_tabu", db::field_value(t, "cena"));
    scope.declare("byla_tabu", Value(false));
    Item it;
    it.czy_new = czy_new;
    it.czy_new2 = czy_new;
    it.czytorec = db::field_value(t, "czy_recep").as_log();
    it.rec_rzecz = db::field_num(t, "rec_rzecz");
    it.kol_ks = static_cast<int>(db::field_num(t, "kol_ks"));
    const std::string code = operation();
    set("_mag_new",
        L("ob_mm_magi") && code == "8" ? mv::value("mag_przyj") : db::field_value(t, "mag_new"));
    // The warehouse argument counts only together with a goods code. Without one both come from
    // the record, and a blank record leads the first pass to ask for the goods.
    if (czy_new && zn_mat.is_char()) {
        set("_material", Value(platform::padr(zn_mat.str(), 13)));
        set("_magazyn", zn_mag);
    } else {
        set("_material", db::field_value(t, "material"));
        set("_magazyn", db::field_value(t, "magazyn"));
    }
    set("_ilosc", il_pocz.is_num() ? il_pocz : db::field_value(t, "ilosc"));
    it.open_il = N("_ilosc");
    set("_cena", db::field_value(t, "cena"));
    set("_grupa", db::field_value(t, "grupa"));
    set("_nazwa_mat", db::field_value(t, "nazwa_mat"));
    if (code == "4" || code == "5") {
        set("wal_cena", db::field_value(t, "wcena"));
        set("wal_cena_bez", Value(db::field_num(t, "wcena") + db::field_num(t, "wbonifik_p")));
    }
    it.do_w = (T("_rodz_ewid") == "IM" || code_in(code, "45a5b5c")) ? 2 : 1;
    // The scale hint needs one more row here. The form starts a row higher to make room, so its
    // bottom edge stays put: 11 + 4 + 2 and 10 + 4 + 3 both give row 17.
    if (N("sp_axiscom") != 0 && T("_waluta") != "PLN" && code_in(code, "4,5")) {
        ++it.do_w;
        --it.xx;
    }
    scope.declare("xx", Value(it.xx));
    scope.declare("yy", Value(it.yy));
    scope.declare("do_w", Value(it.do_w));
    const Value kolor = term::k_set_zestaw(Value(38));
    tk::WindowGuard ekr(
        tk::_rozwin(-1, it.xx - 1, it.yy, it.xx + 4 + it.do_w, 75, "Edycja pozycji", Value(38)));
    tk::statline("Enter-Potwierdzenie,Esc-Rezygnacja");
    // Declared after the window, this is destroyed before it, so colours, status line and discount
    // are restored first and the window closes afterwards, on every way out.
    struct Back {
        Value kolor, bon;
        ~Back() {
            term::k_set_zestaw(kolor);
            tk::statline(-1);
            mv::assign("_bon_proc", bon);
        }
    } back{kolor, bon_proc};
    // What the item booked on when the form opened.
    const struct {
        std::string material;
        int magazyn, mag_new;
        double cena;
    } was{db::field_text(t, "material"), static_cast<int>(db::field_num(t, "magazyn")),
          static_cast<int>(db::field_num(t, "mag_new")),
          stock::stanmag_cena(db::field_num(t, "cena"))};
    // Taken up again after Esc, the form keeps every value typed, one its check refused too.
    tk::RefusedKeptOnEsc typed_kept;
    for (;;) {
        // The same Item goes into every round. The discount is reset right after each pass, which
        // accept() does not notice, as it works from the prices alone.
        const Pass p = pass(it);
        set("_bon_proc", bon_proc);
        if (p == Pass::goods) continue;
        if (p == Pass::abandon) {
            // The question appears only with p_query above 1; otherwise Esc abandons at once. A
            // "no" runs another pass with the values typed so far.
            if (mv::num("p_query") > 1 &&
                !tk::decyzja(true, Value("Czy zrezygnowac` z edycji pozycji ?")))
                continue;
            term::clear_keyboard();
            return false;
        }
        accept(it);
        // An item put at another price or goods leaves the lot of its earlier one: appended by
        // this editing and held by no other item, it goes, as for a deleted item.
        if (!czy_new) {
            // By now the record holds the accepted values, so was is the only trace of the earlier
            // ones. Both prices go through stanmag_cena so that they are compared in the same
            // form.
            const std::string material = db::field_text(t, "material");
            const int magazyn = static_cast<int>(db::field_num(t, "magazyn"));
            const int mag_new = static_cast<int>(db::field_num(t, "mag_new"));
            const double cena = stock::stanmag_cena(db::field_num(t, "cena"));
            if (material != was.material || magazyn != was.magazyn || mag_new != was.mag_new ||
                cena != was.cena)
                drop_item_lots_if_unheld(t, code, was.material, was.magazyn, was.mag_new, was.cena);
        }
        term::clear_keyboard();
        return true;
    }
}

// Edits the current record as it stands: the empty arguments make the form take goods, warehouse
// and quantity from the record.
bool edyc_poz() {
    return edyc_poz(false, Value(), Value(), Value());
}

bool ins_poz(const std::string& material, double magazyn, double ilosc) {
    db::WorkArea& t = tymczas();
    db::areas().select_area(t.number());
    // Remembered so that an abandoned insertion can return to where the operator was. 0 stands for
    // no record, as record numbers start at 1.
    const uint32_t before = t.eof() ? 0 : t.recno();
    // The limit is tested before the append, so a refusal leaves the document untouched.
    if (documents::moj_eof() >= 99999) {
        tk::kom3(
            Value::array({Value("Brak mox`liwos`ci wprowadzenia wie`cej nix` 100 000 pozycji."),
                          Value("Wprowadz` kolejne pozycje na drugim dokumencie !")}),
            0, 0, 3);
        return false;
    }
    if (!db::_appe_blan()) return false;
    // An empty code or a quantity of 0 is passed on as no value, which tells edyc_poz to use the
    // blank record's own fields and so ask for the goods.
    const Value mat = material.empty() ? Value() : Value(material);
    const Value il = ilosc != 0 ? Value(ilosc) : Value();
    bool ok = false;
    // The blank record exists before the form is accepted. If the form fails it has to be deleted
    // and unlocked here, or an empty item would stay in the document; the exception then goes on
    // to the caller.
    try {
        ok = edyc_poz(true, mat, Value(magazyn), il);
    } catch (...) {
        db::areas().select_area(t.number());
        t.delete_record();
        db::_db_unlock(0);
        throw;
    }
    // The form works with other areas, so the item table is selected again before the record is
    // deleted or unlocked.
    db::areas().select_area(t.number());
    if (!ok) {
        t.delete_record();
        db::_db_unlock(0);
        if (before)
            t.go_to(before);
        else
            t.go_top();
        return false;
    }
    db::_db_unlock(0);
    return true;
}

// Gives the remarks of the card at this price. If no card matches, the result is blanks in the
// width of the field, for example 40 spaces for a width of 40, and it is an empty text only when
// stan_mag is not open. The card's position is kept, because the quantity check runs this while
// the form still depends on the current card.
std::string daj_uwagi(const std::string& material, double magazyn, double cena) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return "";
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(2);
    const std::string key = branch() + (L("sp_ceny") ? "11" : "0 ") + material +
                            platform::str(cena, 13, 2) + platform::str(magazyn, 3, 0);
    if (s->seek(Value(platform::text::_pl(key)))) return db::field_text(*s, "uwagi");
    return std::string(static_cast<size_t>(db::field_width(*s, "uwagi")), ' ');
}

// The list stays closed with price history on or when _czy_bilans is logically true. A _czy_bilans
// of another type counts as false.
bool wrzuc_f2() {
    const Value b = mv::value("_czy_bilans");
    if (!L("sp_ceny") && !(b.is_log() && b.log())) ceny_zak();
    return true;
}

namespace {
// A first argument that is missing or not logical means an existing item. The other three go
// through unchanged, because edyc_poz tests their types itself.
const platform::expr::Registrar reg_edyc_poz("EDYC_POZ", [](platform::expr::Args& a) {
    return Value(edyc_poz(a[0].is_log() && a[0].log(), a[1], a[2], a[3]));
});
const platform::expr::Registrar reg_ins_poz("INS_POZ", [](platform::expr::Args& a) {
    return Value(ins_poz(a[0].is_char() ? a[0].str() : "", a[1].as_num(), a[2].as_num()));
});
const platform::expr::Registrar reg_daj_uwagi("DAJ_UWAGI", [](platform::expr::Args& a) {
    return Value(daj_uwagi(a[0].as_str(), a[1].as_num(), a[2].as_num()));
});
const platform::expr::Registrar reg_wrzuc_f2("WRZUC_F2", [](platform::expr::Args&) {
    return Value(wrzuc_f2());
});
}  // namespace

}  // namespace warehouse
