// NAGL_MAG: the header form of a warehouse document, and ANULOWANKO, its Esc.
//
// Two variants, chosen by the operation code: the internal one ("1", "2", "3", "10" and the move
// "8": kind, date, number; for a move the receiving kind and number and the two warehouses) and
// the purchase side ("4", "5", "5a", "5b", "5c": customer, kind, dates, number, percentage,
// supplier's document, KSeF number, corrected document, exchange rate). The form edits the
// editor's private variables in place and writes no table. PgUp starts the pass (or the number
// entry) again; Esc asks ANULOWANKO, which on yes gives back what the document took off stock.
// Every exit gives back the colour set; an accepted header also the caller's GET list and
// key-help line.
#include <algorithm>
#include <functional>
#include <string>

#include "documents/checks_documents.h"
#include "documents/documents.h"
#include "documents/userfields.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/records/records.h"
#include "warehouse/editor/editor.h"
#include "warehouse/editor_state.h"
#include "warehouse/vars.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::Date;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

using vars::D;
using vars::HotKey;
using vars::L;
using vars::set;
using vars::T;

// How a step of the form ends.
enum class Step { next, restart, repeat, abandoned };

// The label goes through _p before it is written, so code that places something beside a label has
// to measure _p(label), not the raw literal with its backticks. show() below writes its value as
// it is.
void say(int row, int col, std::string_view text, std::string_view colour = {}) {
    term::devpos(row, col);
    term::devout(platform::text::_p(text), colour);
}
void show(int row, int col, const Value& v) {
    term::devpos(row, col);
    term::devout_value(v, term::k_bold(Value(0), Value(38)));
}
// An accepted number text shown over the number fields its template laid out: padded to their
// width, so that nothing of the fields stays beside a shorter text.
void show_number(int row, int col, const std::string& text, const std::string& szablon) {
    // The callers pass texts padded to 50 characters, so the padding goes first and the width is
    // then taken from the template. A text of 9 characters under a template 14 wide is written as
    // 14, blanking the last 5 columns; one longer than the template keeps its own length.
    const std::string t = rtrim(text);
    show(row, col,
         Value(platform::padr(
             t, std::max(t.size(), static_cast<size_t>(platform::suite::szabl_width(szablon))))));
}

// The form's frame: the caller's GET list, key-help line and colour set, given back on exit.
class Frame {
  public:
    // k_set_zestaw switches the colours and hands back the set in force before, so colour_ must be
    // kept for the destructor. The GET list and the key-help line are saved before the passes
    // replace them.
    Frame()
        : gets_(tk::savegets()),
          statline_(tk::savestatline()),
          colour_(term::k_set_zestaw(Value(38))) {}
    // Gives back the colours and nothing else: it also runs after an abandonment, when anulowanko
    // has already restored the GET list and the key-help line from the copies passed by cancel().
    ~Frame() { term::k_set_zestaw(colour_); }
    // Esc after a read: ANULOWANKO decides.
    Step cancel(Step declined) { return anulowanko(gets_, statline_) ? Step::abandoned : declined; }
    // Ends with the same steps as anulowanko: list, help line, selection of tymczas if it is open,
    // and Ctrl+W set to an empty value, so that the binding made for the form's reads does not
    // outlive it. A step added to one of the two endings is usually needed in the other.
    void accepted() {
        tk::restgets(gets_);
        tk::reststatline(statline_);
        if (db::WorkArea* t = db::areas().find("tymczas")) db::areas().select_area(t->number());
        term::setkey(term::K_CTRL_W, Value());
    }

  private:
    Value gets_, statline_, colour_;
};

// After a read: PgUp goes back (restart), Esc asks for the abandonment.
Step after_read(Frame& frame, Step on_pgup = Step::restart) {
    // A declined Esc gives the same result as PgUp: with the default the whole pass starts again,
    // with Step::repeat the caller reads its own field again. Step::next means neither key ended
    // the read. This has to run straight after the read, because another read or message in
    // between could change lastkey().
    const int k = term::lastkey();
    if (k == term::K_PGUP) return on_pgup;
    if (k == term::K_ESC) return frame.cancel(on_pgup);
    return Step::next;
}

// Puts baza_dok on the record of this kind in the current branch and returns it, or nullptr when
// the table is not open. The seek is skipped if the record already matches; otherwise the table
// stays in order 1 afterwards. The work area selection is not touched.
db::WorkArea* baza_dok_on(const std::string& kind) {
    db::WorkArea* b = db::areas().find("baza_dok");
    if (!b) return nullptr;
    const std::string key = T("p_przds") + T("p_zkld") + kind;
    // The end of the table is tested before the fields are compared, so a table past its last
    // record goes to the seek. The seek's result is not looked at here: baza_field answers with an
    // empty text at the end of the table.
    if (b->eof() || db::field_text(*b, "przeds") + db::field_text(*b, "zaklad") +
                            db::field_text(*b, "dokument") !=
                        key) {
        b->set_order(1);
        b->seek(Value(key));
    }
    return b;
}
// A closed table and a position past the last record both read as an empty text, so the callers
// need no test of their own and fall back on their defaults, such as daj_format in print_form.
std::string baza_field(db::WorkArea* b, const char* f) {
    return b && !b->eof() ? db::field_text(*b, f) : std::string();
}

// The number of a document: the template's fields read until OK_NR accepts the number.
Step number_entry(Frame& frame, int row, int col, const char* nr_var, const char* text_var,
                  const Value& dok, const Value& odn_drugi) {
    // The template is taken once from _szablon, so number_proposal must have run for the right
    // kind before this call. The function returns next or abandoned and nothing else: PgUp and a
    // declined Esc stay in the loop.
    const std::string szablon = T("_szablon");
    for (;;) {
        // Each turn declares its own getList, so the fields szabl_get builds for this turn are not
        // added to those of the turn before.
        mv::PrivateScope scope;
        scope.declare("getList", Value::array());
        platform::suite::szabl_get(szablon, row, col, mv::value(nr_var), D("_data_dok"));
        tk::GetList list = tk::getlist_from(mv::value("getList"));
        tk::readmodal(list);
        const int k = term::lastkey();
        // PgUp drops what was typed and lays the fields out again from nr_var, which is written
        // only after a read that ended otherwise. After a refusal by ok_nr the next turn therefore
        // starts from the refused number.
        if (k == term::K_PGUP) continue;
        if (k == term::K_ESC) {
            if (frame.cancel(Step::repeat) == Step::abandoned) return Step::abandoned;
            continue;
        }
        const std::string text = platform::suite::szabl_read(szablon, D("_data_dok"));
        const double nr = platform::suite::szabl_num(szablon, text);
        set(text_var, Value(platform::padr(text, 50)));
        set(nr_var, Value(nr, 10, 0));
        // Both variables are already stored when the number is checked. For the receiving document
        // of a move dok and odn_drugi carry its kind and reference; the other calls pass empty
        // values.
        if (!ok_nr(T(text_var), mv::value(nr_var), dok, odn_drugi, mv::value("czy_edycja")))
            continue;
        return Step::next;
    }
}

// A warehouse field of a move read alone until it passes (or only shown when re-opened).
Step warehouse_field(Frame& frame, bool bylo_f6, int row, const char* label, int col,
                     const char* var, const Value& other, const Value& spr_drugi) {
    // The label is set to end just before col: one of 14 characters with col 66 starts at column
    // 52. Its length is measured after _p, since the backticks of the literal would push it too
    // far left.
    say(row, col - static_cast<int>(platform::text::_p(label).size()), label);
    if (bylo_f6) {
        show(row, col, Value(platform::str(mv::num(var), 3)));
        return Step::next;
    }
    for (;;) {
        auto g = tk::Get::memvar(row, col, var, "999");
        // The check works on the local copy m, which is written back whatever the answer, so a
        // value changed by ok_mag_ reaches the variable even on a refusal. The lambda captures by
        // value because the GET calls it later, during the read.
        g->valid([row, col, var, other, spr_drugi](tk::Get&) {
            Value m = mv::value(var);
            const bool ok = ok_mag_(row, col, m, other, spr_drugi);
            set(var, m);
            return ok;
        });
        tk::GetList list{g};
        tk::readmodal(list);
        // With Step::repeat both PgUp and a declined Esc read this one field again, so the number
        // accepted before it is not asked for a second time. The caller gets next or abandoned.
        const Step s = after_read(frame, Step::repeat);
        if (s == Step::repeat) continue;
        return s;
    }
}

// The print-form letters of a new document from the kind on which baza_dok stands.
void print_form(db::WorkArea* b, bool with_second) {
    // A document being edited keeps the letters it was saved with. For a new one they are built
    // from nothing on each pass, so a restarted form does not pile them up: "A" with a second
    // letter "B" gives "AB" every time. If rodz_fa is blank, daj_format supplies the base and the
    // second letter is still added to it.
    if (L("czy_edycja")) return;
    std::string fa = alltrim(baza_field(b, "rodz_fa"));
    if (fa.empty()) fa = daj_format(operation());
    if (with_second) fa += alltrim(baza_field(b, "rodz_fa_2"));
    set("_rodzaj_fa", Value(fa));
}

// The number proposal of the kind: the template, the counter and the starting number.
void number_proposal(db::WorkArea* b, const std::string& kind, const char* nr_var) {
    set("_szablon", Value(baza_field(b, "szablon")));
    // The template and jaki_n are refreshed in every case, but the number itself is proposed only
    // for a new document and only when sp_num is not 1. Otherwise nr_var keeps its value and
    // number_entry starts from that.
    const double n = documents::_numer_d(kind);
    set("jaki_n", Value(n));
    if (mv::num("sp_num") != 1 && !L("czy_edycja")) set(nr_var, Value(n, 10, 0));
}

// The internal variant: kind, date, number; for a move also the receiving document and the two
// warehouses.
Step internal_pass(Frame& frame, bool bylo_f6) {
    const std::string code = operation();
    const bool move = code == "8";
    tk::statline("F2-Lista dokumento`w,Enter-Potwierdzenie,Esc-Rezygnacja");
    say(3, 5, move ? "Dokument wyd.:" : "Dokument:");
    const int kind_col = move ? 20 : 15;
    // A move is two documents in one form: the issuing kind is checked and listed under code "1",
    // the receiving one further down under "3". The other internal codes stand for themselves.
    const Value op(move ? "1" : code);
    auto kind = tk::Get::memvar(3, kind_col, "_dokument", "XXX");
    // The last argument is the room for the name: with the kind at column 15 it is 49 - 19 - 1 =
    // 29 columns, for a move with the kind at column 20 it is 24.
    kind->valid([op, bylo_f6, kind_col](tk::Get&) {
        // The kind's name stops before "Data:".
        return _ok_dok(mv::value("_dokument"), op, Value(), Value(), Value(), Value(bylo_f6),
                       49 - (kind_col + 4) - 1);
    });
    say(3, 49, "Data:");
    auto date = tk::Get::memvar(3, 55, "_data_dok");
    date->valid([](tk::Get&) { return sales::ok_data_nagl(false); });
    // Taken before the read, because the GET edits _data_dok in place and the comparison below
    // needs the earlier date.
    const Date before = D("_data_dok");
    {
        // The block bounds the life of the F2 binding to this read; the number fields that follow
        // are read without it.
        sales::bind_ctrl_w_inert();
        HotKey f2(term::K_F2, [op, bylo_f6] {
            sales::daj_dk("", op, Value(), Value(), mv::value("_waluta"), Value(bylo_f6));
        });
        tk::GetList list{kind, date};
        tk::myread(list, Value(), {term::K_F2});
    }
    Step s = after_read(frame);
    if (s != Step::next) return s;
    if (D("_data_dok") != before && L("zm_d_arc_z")) set("_data_zakl", mv::value("_data_dok"));
    set("lNettoSp",
        Value(documents::ldoknetto(T("_dokument"), mv::value("lNettoSp"), Value(), Value(false))));
    // The table is placed again after the read, since the field check and the F2 list may have
    // left it on another kind. print_form and number_proposal both read the record it stands on.
    db::WorkArea* b = baza_dok_on(T("_dokument"));
    print_form(b, !move);
    number_proposal(b, T("_dokument"), "_nr_dowodu");
    say(4, 5, move ? "Nr dokumentu wyd.: " : "Nr: ");
    s = number_entry(frame, 4, move ? 23 : 8, "_nr_dowodu", "text_dowodu", Value(), Value());
    if (s != Step::next) return s;
    // The warehouses are asked for only in a move with ob_mm_magi on. The issuing one has to come
    // first, because the check of the receiving one is given mag_wyd to compare with.
    const bool mags = move && L("ob_mm_magi");
    std::string szablon_2;
    if (mags) {
        s = warehouse_field(frame, bylo_f6, 4, "Mag. wydania: ", 66, "mag_wyd", Value(),
                            Value(false));
        if (s != Step::next) return s;
    }
    if (move) {
        say(5, 5, "Dokument przyj.:");
        auto kind2 = tk::Get::memvar(5, 22, "_dok_2", "XXX");
        kind2->valid([bylo_f6](tk::Get&) {
            return _ok_dok(mv::value("_dok_2"), Value("3"), Value(), Value(), Value(),
                           Value(bylo_f6));
        });
        {
            HotKey f2(term::K_F2, [bylo_f6] {
                sales::daj_dk("", Value("3"), Value(), Value(), mv::value("_waluta"),
                              Value(bylo_f6));
            });
            tk::GetList list{kind2};
            tk::myread(list, Value(), {term::K_F2});
        }
        s = after_read(frame);
        if (s != Step::next) return s;
        db::WorkArea* b2 = baza_dok_on(T("_dok_2"));
        if (!L("czy_edycja")) {
            // print_form was called without the second letter for a move, so the letter of the
            // receiving kind is appended here. A blank one becomes "x": an issuing "A" gives "Ax",
            // which keeps the place of the second letter filled.
            std::string fa = alltrim(baza_field(b2, "rodz_fa"));
            set("_rodzaj_fa", Value(T("_rodzaj_fa") + (fa.empty() ? "x" : fa)));
        }
        set("lNettoSp2", Value(documents::ldoknetto(T("_dok_2"), mv::value("lNettoSp2"), Value(),
                                                    Value(false))));
        // number_proposal overwrites _szablon with the receiving kind's template. The issuing
        // template is kept here and put back right after the number entry, ahead of the test of
        // its result, so it returns on an abandonment too. szablon_2 keeps the other for the final
        // display.
        const Value szablon_wyd = mv::value("_szablon");
        number_proposal(b2, T("_dok_2"), "_nr_d_2");
        szablon_2 = T("_szablon");
        say(6, 5, "Nr dokumentu przyj.: ");
        s = number_entry(frame, 6, 27, "_nr_d_2", "text_d_2", mv::value("_dok_2"),
                         mv::value("codndok2"));
        set("_szablon", szablon_wyd);
        if (s != Step::next) return s;
        if (mags) {
            s = warehouse_field(frame, bylo_f6, 6, "Mag. przyje`cia.: ", 71, "mag_przyj",
                                mv::value("mag_wyd"), Value());
            if (s != Step::next) return s;
        }
    }
    // The accepted values are written over the input fields, so that the header stays on the
    // screen as plain text once the reads are over.
    show(3, kind_col, mv::value("_dokument"));
    show(3, 55, mv::value("_data_dok"));
    show_number(4, move ? 23 : 8, T("text_dowodu"), T("_szablon"));
    if (move) {
        show(5, 22, mv::value("_dok_2"));
        show_number(6, 27, T("text_d_2"), szablon_2);
    }
    return Step::next;
}

// The purchase side: customer, kind, dates, number, percentage, supplier's document, KSeF
// number, corrected document and exchange rate.
Step purchase_pass(Frame& frame, bool bylo_f6) {
    const std::string code = operation();
    const bool zamow = L("lZamow");
    const bool edit = L("czy_edycja");
    const Value ckontr = mv::value("cKontr");
    const Value dane = mv::value("DaneKSeF");
    // A form opened again by F6 is treated like an edited document when the kind is checked and
    // listed: both then pass the currency already chosen.
    const bool ed = bylo_f6 || edit;
    const std::string kontr_on_entry = T("_kontrahent");
    const std::string b = term::k_bold(Value(0), Value(38));
    // A wide screen (112 columns or more) has the form two columns further left; the number
    // fields and the customer's name stay where they are.
    const int dx = term::maxcol() + 1 >= 112 ? -2 : 0;
    tk::statline("F2-Dokum.,F2/F3/F4-Kontrahent,Enter-Potwierdzenie,Esc-Rezygnacja");
    tk::GetList list;
    // The customer is not asked for in two cases: cKontr brings a code and the document is an
    // order or comes with KSeF data, or an edited document is one dok_rozl_op reports on. In the
    // second case without cKontr the code is the document's own _kontrahent.
    const bool customer_fixed = ((zamow || !dane.is_nil()) && ckontr.is_char()) ||
                                (edit && packaging::dok_rozl_op(T("_odnosnik")));
    if (customer_fixed) {
        if (db::WorkArea* k = db::areas().find("kontrahe")) {
            db::KeepArea keep(k);
            k->set_order(1);
            const std::string kod = ckontr.is_char() ? ckontr.str() : T("_kontrahent");
            if (ckontr.is_char()) set("_kontrahent", ckontr);
            if (k->seek(Value(T("p_przds") + kod))) {
                set("_skrot", db::field_value(*k, "skrot"));
                say(3, 5 + dx, "Kontrahent:");
                show(3, 17 + dx, mv::value("_skrot"));
                term::devpos(3, 28);
                term::devout(db::field_text(*k, "nazwa").substr(0, 50), b);
            }
        }
    } else {
        say(3, 5 + dx, "Kontrahent:");
        auto g = tk::Get::memvar(3, 17 + dx, "_skrot", "XXXXXXXXXX");
        g->valid([](tk::Get&) {
            sales::KontrahArgs a;
            a.x = Value(3);
            a.y = Value(28);
            a.czy_pusty = Value(false);
            a.lRozlOpak = mv::value("sp_kntopak");
            return sales::mm_kontrah(a);
        });
        list.push_back(g);
    }
    set("old_dok", mv::value("_dokument"));
    // old_dok was set just above, at the start of each pass; nagl_mag compares the accepted kind
    // with it. An order without a customer code in cKontr shows its kind without letting it be
    // changed.
    if (zamow && !ckontr.is_char()) {
        say(4, 5 + dx, "Dokument:");
        show(4, 15 + dx, mv::value("_dokument"));
    } else {
        say(4, 5 + dx, "Dokument:");
        auto g = tk::Get::memvar(4, 15 + dx, "_dokument", "XXX");
        g->valid([code, zamow, ed](tk::Get&) {
            // The kind's name stops before "Data:" at column 40.
            return _ok_dok(mv::value("_dokument"), Value(code), Value(), Value(zamow),
                           ed ? mv::value("_waluta") : Value(), Value(ed), 40 - 19 - 1);
        });
        list.push_back(g);
    }
    // Element 2 of DaneKSeF is the document date; element 1, used further down, is the supplier's
    // number. The date is put in before it is remembered as "before", so taking it over does not
    // count as a change made by the user.
    if (dane.is_array() && dane.arr().size() > 2) set("_data_dok", dane.arr()[2]);
    const Date before = D("_data_dok");
    say(4, 40 + dx, "Data:");
    auto date = tk::Get::memvar(4, 46 + dx, "_data_dok");
    date->valid([](tk::Get&) { return sales::ok_data_nagl(false); });
    list.push_back(date);
    {
        sales::bind_ctrl_w_inert();
        HotKey f2(term::K_F2, [code, zamow, ed] {
            sales::daj_dk("", Value(code), Value(), Value(zamow), mv::value("_waluta"), Value(ed));
        });
        // F3 and F4 open the customer list in its two modes. Like F2 they are bound for this block
        // only, and myread is told which keys to allow.
        HotKey f3(term::K_F3, [] { sales::daj_kontrah("1"); });
        HotKey f4(term::K_F4, [] { sales::daj_kontrah("2"); });
        tk::myread(list, Value(), {term::K_F2, term::K_F3, term::K_F4});
    }
    // The customer record is read directly after the form's main read: its osoba goes to _osoba if
    // that variable exists, and a non-blank eu_id sets KntDstrPap. OK_MAT later refuses tobacco
    // goods on a purchase "4" when that flag is false.
    db::WorkArea* k = db::areas().find("kontrahe");
    if (mv::find("_osoba") && k && !k->eof()) set("_osoba", db::field_value(*k, "osoba"));
    Step s = after_read(frame);
    if (s != Step::next) return s;
    set("KntDstrPap", Value(k && !k->eof() && !alltrim(db::field_text(*k, "eu_id")).empty()));
    // Delivery date.
    if (code == "4" && !zamow) {
        set("_dostawa", Value(daj_w_dost(mv::value("_dokument"), Value("BAZA_DOK"))));
        say(4, 58 + dx, "D. dost:");
        // With _dostawa at 0 the delivery date equals the document date and is not asked for.
        // Otherwise it is read, starting from the document date on a first opening and from the
        // stored date when edited or reopened.
        if (mv::num("_dostawa") == 0) {
            set("_data_dost", mv::value("_data_dok"));
            show(4, 67 + dx, mv::value("_data_dost"));
        } else {
            if (!edit && !bylo_f6) set("_data_dost", mv::value("_data_dok"));
            tk::GetList dl{tk::Get::memvar(4, 67 + dx, "_data_dost")};
            tk::myread(dl);
            s = after_read(frame);
            if (s != Step::next) return s;
        }
    } else {
        set("_data_dost", Value(Date()));
    }
    // Follows the delivery date settled just above, so for codes other than "4" and for orders,
    // where that date is empty, the sale date of a new document is empty as well.
    if (!edit) set("_data_sprz", mv::value("_data_dost"));
    // Another customer moves _data_kont to the document date even if the date itself did not
    // change. A changed date moves _data_kont and _data_zakl only where the matching zm_d_arc_
    // switch is on.
    if (T("_kontrahent") != kontr_on_entry) set("_data_kont", mv::value("_data_dok"));
    if (D("_data_dok") != before) {
        if (L("zm_d_arc_k")) set("_data_kont", mv::value("_data_dok"));
        if (L("zm_d_arc_z")) set("_data_zakl", mv::value("_data_dok"));
    }
    db::WorkArea* bd = baza_dok_on(T("_dokument"));
    set("lNettoSp",
        Value(documents::ldoknetto(T("_dokument"), mv::value("lNettoSp"), Value(), Value(false))));
    print_form(bd, true);
    if (!edit && !bylo_f6) {
        Value w = mv::value("_waluta");
        sales::wal_dok_dew(false, w, Value("BAZA_DOK"));
        // PLZ, blanks and an empty text all become "PLN". The exchange rate step at the end of the
        // pass compares with exactly "PLN", so a blank left here would be taken for a foreign
        // currency.
        if (code_in(w.as_str(), "PLN|PLZ|   ") || alltrim(w.as_str()).empty()) w = Value("PLN");
        set("_waluta", w);
    }
    // Number.
    number_proposal(bd, T("_dokument"), "_nr_dowodu");
    say(5, 5 + dx, "Nr: ");
    for (;;) {
        s = number_entry(frame, 5, 9, "_nr_dowodu", "text_dowodu", Value(), Value());
        if (s != Step::next) return s;
        // The lookup uses the kind and number the document had when editing began, not those just
        // typed. daj_odn also loads the stored header values, so it has to run before the
        // percentage and the supplier's document are shown or read; later it would overwrite what
        // the user typed. An empty answer returns to the number entry.
        if (edit) {
            const std::string odn = daj_odn(T("ed_dokum"), T("ed_txt_dow"));
            if (odn.empty()) continue;
            set("_odnosnik", Value(odn));
        }
        break;
    }
    // Percentage.
    const bool correction = code == "5a" || code == "5b";
    // Purchase "4" reads its percentage at once, while for "5a" and "5b" the field waits in this
    // list and is read together with the supplier's document below, so the user can move between
    // the two.
    tk::GetList pct;
    if (!zamow && (code == "4" || correction)) {
        const char* label = code == "4"    ? "% bonifikaty:"
                            : code == "5a" ? "% obnix`enia:"
                                           : "% podwyx`szenia:";
        say(5, 40 + dx, label);
        // The column follows the label's length after _p: 13, 12 and 15 characters give columns
        // 54, 53 and 56 before dx. The display at the end of the pass has these three as
        // constants, so a changed label needs both places changed.
        const int col = 40 + dx + static_cast<int>(platform::text::_p(label).size()) + 1;
        // A purchase "4" has its percentage fixed once it is edited or moj_eof() is not 0. For a
        // correction only moj_eof() decides, so an edited correction can still have it read.
        const bool fixed =
            code == "4" ? (edit || documents::moj_eof() != 0) : documents::moj_eof() != 0;
        if (fixed) {
            term::devpos(5, col);
            term::devoutpict(mv::value("_bon_proc"), "99.99", b);
        } else {
            auto g = tk::Get::memvar(5, col, "_bon_proc", "99.99");
            g->valid([](tk::Get&) { return mv::num("_bon_proc") >= 0; });
            if (code == "4") {
                tk::GetList one{g};
                tk::readmodal(one);
                s = after_read(frame);
                if (s != Step::next) return s;
            } else {
                pct.push_back(g);
            }
        }
    }
    if (!zamow) wyswliczpodat(T("_o_p_vat"));
    if (code_in(code, "45a5b5c") && !zamow) {
        say(6, 5 + dx, "Dokument obcy:");
        auto g = tk::Get::memvar(6, 20 + dx, "_dok_obcy", "XXX");
        g->valid([code, bylo_f6](tk::Get&) {
            // The kind's name stops before " Nr dok. obcego:" at column 44.
            return _ok_dok(mv::value("_dok_obcy"), Value(code), Value(true), Value(),
                           mv::value("_waluta"), Value(bylo_f6), 44 - 24);
        });
        pct.push_back(g);
        {
            HotKey f2(term::K_F2, [code] {
                sales::daj_dk("", Value(code), Value(true), Value(), mv::value("_waluta"));
            });
            tk::myread(pct, Value(), {term::K_F2});
        }
        s = after_read(frame);
        if (s != Step::next) return s;
        set("ok_pow_op", Value(ok_akt_pow(T("_dok_obcy"))));
        // The table is used where the read of _dok_obcy left it, without another seek, so nothing
        // that moves baza_dok may come between the read and these lines.
        db::WorkArea* ob = db::areas().find("baza_dok");
        if (code == "4") set("_rodz_ewid", Value(baza_field(ob, "rodz_ewid")));
        if (!edit) {
            set("_oz_dow_dok", Value(alltrim(baza_field(ob, "oz_dow_dok"))));
            set("_oz_sw_mpp", Value(alltrim(baza_field(ob, "oz_sw_mpp"))));
            set("_znacz_ksef", Value(platform::padr(baza_field(ob, "znacz_ksef"), 3)));
        }
        if (dane.is_array() && dane.arr().size() > 1)
            set("_nr_obcy",
                Value(platform::padr(dane.arr()[1].as_str(), header_width("nr_obcego", 15))));
        // The number scrolls inside a window as wide as the screen allows: 80 columns give 16, and
        // anything below 74 gives the minimum of 10. The display at the end of the pass computes
        // the same width again.
        const int width = std::max(10, def_cols() - 64);
        const std::string dl_pola = "@S" + std::to_string(width);
        say(6, 44 + dx, " Nr dok. obcego:");
        auto nr = tk::Get::memvar(6, 61 + dx, "_nr_obcy", dl_pola);
        nr->valid([](tk::Get&) {
            return documents::ok_nr_obcego(T("_dok_obcy"), T("_nr_obcy"), T("_kontrahent"),
                                           D("_data_dok"), L("czy_edycja"));
        });
        // The KSeF number takes as many characters as the header keeps of it.
        const size_t ksef_width = static_cast<size_t>(header_width("nr_ksef", 35));
        set("_nr_ksef", Value(platform::padr(T("_nr_ksef"), ksef_width)));
        say(7, 5 + dx, "Nr KSeF:");
        auto ks = tk::Get::memvar(7, 14 + dx, "_nr_ksef", std::string(ksef_width, 'X'));
        tk::GetList nrs{nr, ks};
        tk::readmodal(nrs);
        s = after_read(frame);
        if (s != Step::next) return s;
        if (code_in(code, "5,5a,5b,5c")) {
            say(8, 5 + dx, "Dokument korygowany:");
            auto kd = tk::Get::memvar(8, 26 + dx, "_kzp_dokum", "XXX");
            kd->valid([bylo_f6](tk::Get&) {
                // The kind's name stays within the 13 columns blanked after the read.
                return _ok_dok(mv::value("_kzp_dokum"), Value("4"), Value(true), Value(),
                               mv::value("_waluta"), Value(bylo_f6), 12);
            });
            {
                HotKey f2(term::K_F2, [] {
                    sales::daj_dk("", Value("4"), Value(true), Value(), mv::value("_waluta"));
                });
                tk::GetList one{kd};
                tk::myread(one, Value(), {term::K_F2});
            }
            s = after_read(frame);
            if (s != Step::next) return s;
            set("_kzp_dokum", Value(platform::padr(T("_kzp_dokum"), 3)));
            set("_kzp_numer",
                Value(platform::padr(T("_kzp_numer"), header_width("kzp_numer", 50))));
            // Blanks columns 29 to 41 (before dx), where the kind's name was shown, because the
            // next label starts at 31 and its field at 42.
            term::devpos(8, 29 + dx);
            term::devout(std::string(13, ' '));
            say(8, 31 + dx, "Nr koryg.:");
            auto kn = tk::Get::memvar(8, 42 + dx, "_kzp_numer", "@S15");
            {
                HotKey f2(term::K_F2, [] { daj_z_koryg(); });
                tk::GetList one{kn};
                tk::myread(one, Value(), {term::K_F2});
            }
            s = after_read(frame);
            if (s != Step::next) return s;
            say(8, 59 + dx, "Data:");
            tk::GetList one{tk::Get::memvar(8, 65 + dx, "_kzp_data", "@D")};
            tk::readmodal(one);
            s = after_read(frame);
            if (s != Step::next) return s;
        }
    }
    // Exchange rate of a foreign-currency document.
    if (code_in(code, "45a5b5c") && T("_waluta") != "PLN") {
        // A new document always goes through the choice of a rate. An edited or reopened one does
        // so only if its _id_kurs is no longer found in waluty; with that table closed the stored
        // rate stays.
        bool missing = !edit && !bylo_f6;
        if (!missing) {
            db::WorkArea* w = db::areas().find("waluty");
            if (w) {
                // The rate below is read from the record found: only the order and the
                // selection go back.
                db::KeepArea keep(w, db::KeepArea::kSelection | db::KeepArea::kOrder);
                w->set_order(3);
                missing = !w->seek(mv::value("_id_kurs"));
            }
        }
        if (missing) {
            db::WorkArea* bk = db::areas().find("baza_dok");
            const int kind =
                static_cast<int>(bk && !bk->eof() ? db::field_num(*bk, "kurs_walut") : 0);
            // A kind of document with kurs_walut from 1 to 3 fixes the sort of rate. Any other
            // value leaves it to the user, with the last choice preselected and 1 as the lowest,
            // since kurs_wal may still be 0.
            if (kind >= 1 && kind <= 3) {
                set("kurs_wal", Value(kind));
            } else {
                const int c = tk::_alert(
                    Value("Wybierz rodzaj kursu waluty \"" + T("_waluta") + "\""),
                    Value::array({Value(" Zakupu "), Value(platform::text::_p(" Sprzedax`y ")),
                                  Value(platform::text::_p("S`redni"))}),
                    std::max(1, static_cast<int>(mv::num("kurs_wal"))));
                set("kurs_wal", Value(c));
            }
            set("_data_wst", mv::value("_data_dok"));
            // For a purchase the supplier's issue date is asked for first, as the rate is looked
            // up for the day before it: an issue date of 15 March asks for 14 March. An order
            // skips the question and counts from its own date.
            bool ok = true;
            if (!zamow) ok = daj_d_zak();
            if (ok)
                ok = platform::suite::currency::dobra_wal(
                    Value(platform::Date{D("_data_wst").jd - 1}), false, T("_waluta"));
            // Leaving the date or the rate without a choice is handled like Esc. The rate's key is
            // blanked first, so no half-chosen rate stays behind if the user declines to abandon
            // and the pass starts again.
            if (!ok) {
                set("_id_kurs", Value(std::string(6, ' ')));
                return frame.cancel(Step::restart);
            }
            if (db::WorkArea* w = db::areas().find("waluty"))
                set("_id_kurs", db::field_value(*w, "id_kurs"));
        }
        // The rate's value is taken from the record waluty now stands on, either the one found by
        // _id_kurs or the one just chosen. With a blank key or no sort of rate _wart_kursu is left
        // as it was.
        if (!alltrim(T("_id_kurs")).empty() && mv::num("kurs_wal") != 0)
            set("_wart_kursu", Value(platform::suite::currency::wart_kursu(
                                   static_cast<int>(mv::num("kurs_wal")))));
    }
    show(3, 17 + dx, mv::value("_skrot"));
    show(4, 15 + dx, mv::value("_dokument"));
    show(4, 46 + dx, mv::value("_data_dok"));
    if (code == "4" && !zamow) show(4, 67 + dx, mv::value("_data_dost"));
    show_number(5, 9, T("text_dowodu"), T("_szablon"));
    if (!zamow && (code == "4" || code == "5a" || code == "5b")) {
        const int col = code == "5a" ? 53 : code == "5b" ? 56 : 54;
        term::devpos(5, col + dx);
        term::devoutpict(mv::value("_bon_proc"), "99.99", b);
    }
    if (!zamow && code_in(code, "45a5b5c")) {
        show(6, 20 + dx, mv::value("_dok_obcy"));
        const size_t width = static_cast<size_t>(std::max(10, def_cols() - 64));
        show(6, 61 + dx, Value(platform::padr(T("_nr_obcy"), width)));
        show(7, 14 + dx, Value(platform::padr(T("_nr_ksef"), 36)));
    }
    if (code_in(code, "5,5a,5b,5c")) {
        show(8, 26 + dx, mv::value("_kzp_dokum"));
        show(8, 42 + dx, Value(platform::padr(T("_kzp_numer"), 15)));
        show(8, 65 + dx, mv::value("_kzp_data"));
    }
    return Step::next;
}

}  // namespace

// DAJ_D_ZAK(@_data_wst): the issue date of the supplier's document, not empty; false on Esc.
bool daj_d_zak() {
    // The colours are put back by hand and the window is closed by its guard. The caller subtracts
    // a day from the date, which is why an empty one is refused; Esc leaves the read and is
    // reported as false.
    const Value colour = term::k_set_zestaw(Value(38));
    tk::WindowGuard w(
        tk::_rozwin(-2, 10, 10, 13, 70, "Wprowadz` date` zakupu (wystawienia)", Value(38)));
    say(12, 13, "Data wystawienia dokumentu obcego:");
    auto g = tk::Get::memvar(12, 48, "_data_wst", "@D");
    g->valid([](tk::Get&) { return !D("_data_wst").empty(); });
    tk::GetList list{g};
    tk::readmodal(list);
    term::k_set_zestaw(colour);
    return term::lastkey() != term::K_ESC;
}

bool nagl_mag(bool bylo_f6) {
    // Built before the private scope, so it is destroyed after it, and its destructor covers each
    // return below.
    Frame frame;
    mv::PrivateScope scope;
    scope.declare("old_dok", Value());
    const std::string code = operation();
    // The codes are compared as texts: "10" sorts before "4" and so counts as internal like "1",
    // "2" and "3". "8" sorts after it and has to be named.
    const bool internal = code == "8" || code < "4";
    // A move is filled in by the internal form but needs the taller window: its receiving kind,
    // number and warehouse stand on rows 5 and 6.
    int height = code < "4" ? 3 : 6;
    // The bottom edge is row 2 + height: 5 for "1", 8 for "4", 7 for an order with code "4", and 9
    // for a correction, whose fields reach row 8.
    if (L("lZamow")) --height;
    if (code_in(code, "5,5a,5b,5c")) ++height;
    tk::_rozwin(1, 2, 1, 2 + height, def_cols() - 2, "", Value(38));
    // A restart runs the whole pass again over the same private variables, so the values typed so
    // far come back as the starting ones.
    for (;;) {
        const Step s = internal ? internal_pass(frame, bylo_f6) : purchase_pass(frame, bylo_f6);
        // accepted() is not called here, because anulowanko has already restored the caller's
        // state.
        if (s == Step::abandoned) return false;
        if (s == Step::restart || s == Step::repeat) continue;
        break;
    }
    frame.accepted();
    if (L("czy_opak") && L("ok_pow_op")) set("ps_opak_zw", Value(packaging::co_opakpow()));
    if (!L("czy_edycja") && !alltrim(T("_rodz_ewid")).empty() && code_in(code, "45a5b5c") &&
        T("_dokument") != T("old_dok")) {
        db::WorkArea* b = db::areas().find("baza_dok");
        set("_oz_dow_dok", Value(alltrim(baza_field(b, "oz_dow_dok"))));
        set("_oz_sw_mpp", Value(alltrim(baza_field(b, "oz_sw_mpp"))));
        set("_znacz_ksef", Value(platform::padr(baza_field(b, "znacz_ksef"), 3)));
    }
    return true;
}

bool nagl_mag() {
    return nagl_mag(false);
}

// Returns true when the form is to be left. The question is asked only with p_query above 1; at
// lower settings Esc counts as a yes.
bool anulowanko(const Value& gets, const Value& statline) {
    if (mv::num("p_query") > 1 && !tk::decyzja(true, Value("Czy anulowac` dane ?"))) return false;
    const std::string code = operation();
    // An order, and a new document with moj_eof() at 0, skip the stock part and go straight to the
    // restoring steps.
    if (!L("lZamow") && (L("czy_edycja") || documents::moj_eof() != 0)) {
        sales::rap_anul();
        bool rollback = true;
        // If del_opak_s() answers false the stock is not rolled back, yet the form is still
        // abandoned.
        if (L("czy_opak") && !packaging::del_opak_s()) rollback = false;
        if (rollback) {
            // usuwac is set for a new document of code "3" or "4" and stays false for an edited
            // one.
            const bool usuwac = !L("czy_edycja") && code_in(code, "3|4");
            const bool lock =
                code_in(code, "1|2|3|4|5|8") || code == "5a" || code == "5b" || L("jest_tym_rec");
            if (!stock::anuluj_stany(T("_typ"), L("czy_edycja"), T("_odnosnik"), Value(usuwac),
                                     lock)) {
                // When the rollback of the stock fails, the packaging step is called again with
                // true and the abandonment is refused. This happens before anything of the
                // caller's state is restored, so the user goes on in a form that is still whole.
                if (L("czy_opak")) packaging::del_opak_s(true);
                return false;
            }
        }
    }
    tk::restgets(gets);
    tk::reststatline(statline);
    if (db::WorkArea* t = db::areas().find("tymczas")) db::areas().select_area(t->number());
    term::setkey(term::K_CTRL_W, Value());
    return true;
}

// Finds the header of the given kind and number in the current branch, copies its fields into the
// editor's variables and returns its odnosnik. An empty text means the table is closed or the
// document was not found, and the variables are then untouched.
std::string daj_odn(const std::string& dokument, const std::string& text_dowodu) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return "";
    db::KeepArea keep(n);
    n->set_order(4);
    if (!n->seek(Value(T("p_przds") + T("p_zkld") + dokument + text_dowodu))) {
        // The table is put back before the message, so nothing runs with the changed order while
        // the message is on the screen.
        keep.restore();
        tk::kom3(Value("Nie ma dokumentu " + dokument + " o nr: " + text_dowodu + " !"), 0, 0, 3);
        return "";
    }
    auto f = [n](const char* name) { return db::field_value(*n, name); };
    set("_dok_obcy", f("dok_obcego"));
    set("_nr_obcy", f("nr_obcego"));
    set("_rodzaj_fa", f("rodzaj_fa"));
    set("kol_", f("kol_ks"));
    set("__uwagi", f("uwagi_ks"));
    set("_uwagi", f("uwagi"));
    set("_uwagi_fk", f("uwagi_fk"));
    set("_data_wst", f("data_wst"));
    set("_data_wpl", f("data_wpl"));
    set("_data_obow", f("data_obow"));
    set("_data_plat", f("data_plat"));
    set("_forma_plat", f("forma_plat"));
    set("_bon_proc", f("bon_proc"));
    // Called while naglowek still stands on the found header; restoring the table first would move
    // it away.
    documents::zap_dod_dane(false);
    const std::string odn = db::field_text(*n, "odnosnik");
    const uint32_t rec = n->recno();
    // The order goes back to the caller's, but the position does not: the record number is kept
    // and the table is set on the found header again. The go_to must follow the restore, which
    // would otherwise undo it.
    keep.restore();
    n->go_to(rec);
    return odn;
}

namespace {
// Makes the form callable by name from expressions. A first argument that is not a logical value
// counts as false, the same as calling nagl_mag() without one.
const platform::expr::Registrar reg_nagl_mag("NAGL_MAG", [](platform::expr::Args& a) {
    return Value(nagl_mag(a[0].is_log() && a[0].log()));
});
}  // namespace

}  // namespace warehouse
