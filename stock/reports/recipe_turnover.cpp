// ZEST_REC: the turnover statement with recipes resolved. The report generator walks the
// documents the operator takes; per document and per item the callbacks add the signed
// quantities to two per-process work tables (MATERY: goods and warehouse, OBRMAT: goods,
// warehouse and document), a recipe product realised during an internal receipt or issue also
// adding its components. The statement is then reviewed on a two-window screen and printed
// through the generator again. The work tables live for one run and are deleted after it.
#include <string>
#include <vector>

#include "documents/choose_returns.h"
#include "documents/doc_kinds.h"
#include "documents/documents.h"
#include "goods/groups/groups.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/index_expr.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/generuj.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

using namespace platform;

namespace stock::recipe_turnover {

namespace {

using reports::area;

constexpr const char* kGoods = "MATERY";
constexpr const char* kMoves = "OBRMAT";
// A movement's quantity adds the items of a document, each item a product's quantity times its
// recipe's line: it holds 14 whole digits and a sign, past any one item's width, so that no sum
// stops the run; the columns showing a material's quantity are as wide.
constexpr int kSumWidth = 20;
// The picture means 20 places with 5 decimals on the line level, the same size as the ILOSC field
// of OBRMAT. It has to be changed along with kSumWidth.
constexpr const char* kQuantityPicture = "0n205";
// This is the item number that sub-items carry. It is compared as text and also sought as the end
// of a key, so its five characters matter, leading spaces included.
const std::string kSubItem = "    0";

std::string txt(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_text(*w, name) : std::string();
}
// A closed table or one at its end counts as 0, so a missing record adds nothing to a sum.
double num(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w && !w->eof() ? db::field_num(*w, name) : 0.0;
}
// Returns the field in its own type, or nil when the table is not open. The end of the table is
// not tested here, unlike in txt and num.
Value fld(const char* alias, const char* name) {
    db::WorkArea* w = area(alias);
    return w ? db::field_value(w, name) : Value();
}
Value block(std::function<Value()> fn) {
    return reports::column_block(std::move(fn));
}
// An undeclared variable, or one that is not a number, reads as 0 instead of stopping the run.
// mem_log does the same with false.
double mem(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? v->num() : 0.0;
}
bool mem_log(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_log() && v->log();
}
std::string mag3(double m) {
    return str(m, 3, 0);
}

// The synthetic goods card of a goods code and warehouse sought in order 4 (exact match);
// the order of STAN_MAG is put back, the record stays on the card (or at the end).
bool seek_card(const std::string& mat, double mag) {
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return false;
    const int order = sm->order_number();
    sm->set_order(4);
    // The goods code must come in its full field width. With a shorter one the three warehouse
    // characters would move to the left in the key, and the card would not be found.
    const bool found =
        sm->seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "11" + mat + mag3(mag))));
    sm->set_order(order);
    return found;
}

// The index file's extension of the work tables.
std::string give_ext() {
    // The extension is asked of the expression engine each time, so the names erased and tested
    // here follow the index driver in use.
    return expr::eval_text("GIVE_EXT()").as_str();
}

void drop_files(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + give_ext());
}

// The goods key of the current goods row.
std::string goods_key() {
    // The code takes 13 characters and the warehouse 3, so the key has 16 characters. It is also
    // the beginning of every key in the index of OBRMAT, which is how the two tables are joined.
    return txt("matery", "material") + mag3(num("matery", "magazyn"));
}

// The statement's browse look: heading and column separators, colour pairs 1, 3 and 7 of set 35.
void look(tk::TBrowse& b) {
    b.head_sep = "\xC4\xC2\xC4";
    b.col_sep = " \xB3 ";
    b.colour_spec = term::set_colours(35, {1, 3, 7});
}

// The edit of a typed search pattern by one key (a character, Backspace, F10).
void edit_pattern(std::string& pattern, int key) {
    if (key == term::K_F10)
        pattern.clear();
    else if (key == term::K_BS) {
        // Backspace on an empty pattern does nothing; pop_back on an empty string would be
        // undefined.
        if (!pattern.empty()) pattern.pop_back();
    } else {
        // The callers let a key through with pattern_key first, so what arrives here lies between
        // 32 and 255 and fits into one byte.
        pattern += static_cast<char>(key);
    }
}
bool pattern_key(int key) {
    return (key >= 32 && key <= 255) || key == term::K_BS || key == term::K_F10;
}
bool closing_key(int key) {
    return key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key);
}

}  // namespace

// Creates both work tables with their indexes and leaves them open in order 1. On failure it
// closes and erases what it had made, shows a message and returns false, so the caller has nothing
// to undo.
bool zrob_bazy(const std::string& naz_baza1, const std::string& naz_baza2) {
    const int selected = db::areas().current_area();
    memvar::PrivateScope scope;
    scope.declare("_file_error", Value(0));
    auto field = [](const char* n, const char* type, double width, double dec) {
        return Value::array({Value(n), Value(type), Value(width), Value(dec)});
    };
    // Each return goes through this helper, since creating a table may change the selected area.
    auto back = [&](bool ok) {
        db::areas().select_area(selected);
        return ok;
    };
    // An exception from building the index becomes false, so that the caller can close the tables
    // and erase the files before it reports the error.
    auto index = [](const char* alias, const std::string& base, const char* tag, const char* key) {
        try {
            db::IndexOnSpec s;
            s.tag = tag;
            s.key_expr = key;
            // Deleted rows are kept out of the index, so neither the seeks nor the browses in
            // these orders meet them.
            s.for_expr = "! DELETED ()";
            db::ord_create(*area(alias), base, s);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    const Value goods = Value::array({field("MATERIAL", "C", 13, 0), field("NAZWA_MAT", "C", 40, 0),
                                      field("MAGAZYN", "N", 3, 0)});
    // A table still open under one of these aliases is closed first, so that the alias is free and
    // its file can be created again.
    if (db::_test_open(kGoods)) db::_close_only(kGoods);
    if (db::_test_open(kMoves)) db::_close_only(kMoves);
    // The old index file goes before the table is created, so that the tags below are built into a
    // new one.
    fs::ferase(naz_baza1 + give_ext());
    if (!db::create_dbf(naz_baza1, kGoods, goods)) {
        // With no table file on disk there is nothing to erase and the message is enough. If the
        // file exists although the call failed, it is removed before the message.
        if (!fs::file(naz_baza1 + ".dbf")) {
            tk::kom3(Value::array({Value("Bl`a`d tworzenia bazy tymczasowej MATERY.DBF."),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 10);
            return back(false);
        }
        drop_files(naz_baza1);
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej MATERY.DBF."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        return back(false);
    }
    area(kGoods)->table().zap();
    // The sequence fixes the order numbers: 1 is goods then warehouse, 2 is warehouse then goods.
    // The review screen and the printout select them by number. Both tags go into the same index
    // file, and the second is not tried when the first fails.
    if (!index(kGoods, naz_baza1, "jeden", "_pl(material+STR(magazyn,3))") ||
        !index(kGoods, naz_baza1, "dwa", "_pl(STR(magazyn,3)+material)")) {
        db::_close_only(kGoods);
        drop_files(naz_baza1);
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej MATERY.DBF."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        return back(false);
    }
    area(kGoods)->set_order(1);
    const Value moves =
        Value::array({field("MATERIAL", "C", 13, 0), field("MAGAZYN", "N", 3, 0),
                      field("DATA_DOK", "D", 8, 0), field("DOKUMENT", "C", 3, 0),
                      field("NR_DOWODU", "C", 50, 0), field("ILOSC", "N", kSumWidth, 5)});
    fs::ferase(naz_baza2 + give_ext());
    bool ok = db::create_dbf(naz_baza2, kMoves, moves);
    if (ok) {
        area(kMoves)->table().zap();
        // Within one goods and warehouse the rows follow the date, because DTOS writes it as year,
        // month, day. The parts have fixed widths of 13, 3, 8, 3 and 50 characters, and
        // wpisz_towar has to build its seek key to the same widths.
        ok = index(kMoves, naz_baza2, "jeden",
                   "_pl(material+STR(magazyn,3)+DTOS(data_dok)+dokument+nr_dowodu)");
        if (ok) area(kMoves)->set_order(1);
    }
    // At this point MATERY is already complete, so a failure with OBRMAT takes both tables away.
    // Each one is closed before its files are erased.
    if (!ok) {
        if (db::_test_open(kMoves)) db::_close_only(kMoves);
        drop_files(naz_baza2);
        db::_close_only(kGoods);
        drop_files(naz_baza1);
        tk::kom3(Value::array({Value("Bl`a`d otwarcia bazy tymczasowej OBRMAT."),
                               Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                 0, 0, 10);
        return back(false);
    }
    return back(true);
}

// Adds a signed quantity to the work tables: one MATERY row per goods and warehouse, one OBRMAT
// row per goods, warehouse and document. The document comes from the current NAGLOWEK record, so
// that table must stand on the document being counted. The result is true on every path and says
// nothing about success.
bool wpisz_towar(const std::string& cmater, double nmag, double nilosc) {
    db::WorkArea* g = area(kGoods);
    db::WorkArea* m = area(kMoves);
    db::WorkArea* sm = area("stan_mag");
    if (!g || !m) return true;
    const int selected = db::areas().current_area();
    const uint32_t rec = sm ? sm->recno() : 0;
    // The code is padded to the field width before it goes into any key, so that a short code
    // finds the row stored earlier.
    const std::string mat = padr(cmater, 13);
    if (!g->seek(Value(text::_pl(mat + mag3(nmag))))) {
        // The blank record is appended to the selected area, so MATERY has to be selected first.
        db::areas().select_area(g->number());
        const bool appended = db::_appe_blan();
        if (!appended) {
            // Without a goods row the movement is not written either, since the review reaches
            // movements through their goods.
            db::areas().select_area(selected);
            return true;
        }
        // A goods without a card gets an empty name but still has its row and its movements.
        const std::string name = seek_card(mat, nmag) ? db::field_text(*sm, "nazwa_mat") : "";
        // The name lookup moved STAN_MAG. It goes back to where the caller had it, because the
        // report columns read the item's name, group and unit from that record.
        if (sm) sm->go_to(rec);
        db::put_field(*g, "material", Value(mat));
        db::put_field(*g, "nazwa_mat", Value(name));
        db::put_field(*g, "magazyn", Value(nmag));
        g->table().flush_record();
        db::areas().select_area(selected);
    }
    const Value data = fld("naglowek", "data_dok");
    const std::string dokument = txt("naglowek", "dokument");
    const std::string nr = txt("naglowek", "nr_dowodu");
    const Date day = data.is_date() ? data.date() : Date();
    // The kind symbol and the number are padded to 3 and 50 characters to match the index key. A
    // header without a date is sought, and stored below, with an empty date.
    if (m->seek(
            Value(text::_pl(mat + mag3(nmag) + dtos(day) + padr(dokument, 3) + padr(nr, 50))))) {
        // A goods met again in the same document is added to its row: 5 from one item and -2 from
        // another leave 3. This also joins a component with an item for the same goods and
        // warehouse.
        db::put_field(*m, "ilosc", Value(db::field_num(*m, "ilosc") + nilosc));
        m->table().flush_record();
    } else {
        db::areas().select_area(m->number());
        if (db::_appe_blan()) {
            db::put_field(*m, "material", Value(mat));
            db::put_field(*m, "magazyn", Value(nmag));
            db::put_field(*m, "data_dok", data.is_date() ? data : Value(Date()));
            db::put_field(*m, "dokument", Value(dokument));
            db::put_field(*m, "nr_dowodu", Value(nr));
            db::put_field(*m, "ilosc", Value(nilosc));
            m->table().flush_record();
        }
        db::areas().select_area(selected);
    }
    return true;
}

// Tells whether the current item's recipe components must be added by wpisz_rec. It needs a
// product card with typ_rec 1 or 3 and a document kind that qualifies. STAN_MAG and DOKUMENT are
// put back on their records, since the callbacks run in the middle of the generator's walk.
bool lrecnieuwzgl() {
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* dk = area("dokument");
    db::WorkArea* p = area("pozycje");
    if (!sm || !p) return false;
    const uint32_t sm_rec = sm->recno(), p_rec = p->recno();
    const uint32_t dk_rec = dk ? dk->recno() : 0;
    const std::string nr_poz = db::field_text(*p, "nr_poz");
    bool result = false;
    if (seek_card(db::field_text(*p, "material"), db::field_num(*p, "magazyn"))) {
        const double typ = db::field_num(*sm, "typ_rec");
        if ((typ == 1 || typ == 3) && dk &&
            dk->seek(Value(suite::przeds() + suite::zaklad() + txt("naglowek", "dokument")))) {
            const std::string kier = db::field_text(*dk, "oper_kier");
            const std::string magazyn = db::field_text(*dk, "magazyn");
            // For these document kinds the answer is yes without looking at the other items. The
            // next branch covers kinds with magazyn 1 or 2, where the components may already stand
            // in the document.
            if (((kier == "s" || kier == "z") && (magazyn == "3" || magazyn == "4")) ||
                kier == "i") {
                result = true;
            } else if ((magazyn == "1" || magazyn == "2") && nr_poz != kSubItem) {
                // The components are resolved here only when the stock engine did not write
                // them as sub-items of this item.
                const std::string odn = txt("naglowek", "odnosnik");
                const int order = p->order_number();
                // The seek key is firm, branch, document link and item number. Ending it in
                // kSubItem leads straight to the first sub-item of this document.
                p->set_order(1);
                bool carried = false;
                if (p->seek(Value(suite::przeds() + suite::zaklad() + odn + kSubItem))) {
                    while (!p->eof() && db::field_text(*p, "nr_poz") == kSubItem &&
                           db::field_text(*p, "odnosnik") == odn &&
                           db::field_text(*p, "zaklad") == suite::zaklad() &&
                           db::field_text(*p, "przeds") == suite::przeds()) {
                        // nr_poz_gl names the item a sub-item belongs to. If the current item is "
                        // 2" and a sub-item has "    2" there, its components are already in the
                        // document. They are then counted as items of their own, and adding them
                        // here would double them.
                        if (db::field_text(*p, "nr_poz_gl") == nr_poz) {
                            carried = true;
                            break;
                        }
                        p->skip(1);
                    }
                }
                result = !carried;
                // POZYCJE is the table the generator is walking, so its order and record must be
                // restored before it moves to the next item.
                p->set_order(order);
                p->go_to(p_rec);
            }
        }
    }
    sm->go_to(sm_rec);
    if (dk) dk->go_to(dk_rec);
    return result;
}

// Adds the components of the current item's recipe, each multiplied by the product's signed
// quantity. It goes one level deep: a component with a recipe of its own is entered as a plain
// goods. The return value is true on every path.
bool wpisz_rec(double nilosc) {
    db::WorkArea* p = area("pozycje");
    db::WorkArea* sm = area("stan_mag");
    db::WorkArea* sk = area("skladnik");
    if (!p || !sm || !sk) return true;
    if (!seek_card(db::field_text(*p, "material"), db::field_num(*p, "magazyn"))) return true;
    const double typ = db::field_num(*sm, "typ_rec");
    // The same two recipe types are accepted as in lrecnieuwzgl, and the two tests have to stay in
    // step.
    if (typ != 1 && typ != 3) return true;
    const std::string nr = db::field_text(*sm, "skladniki");
    const uint32_t card_rec = sm->recno();
    sk->seek(Value(suite::przeds() + suite::zaklad() + nr));
    while (!sk->eof() && db::field_text(*sk, "skladniki") == nr &&
           db::field_text(*sk, "zaklad") == suite::zaklad() &&
           db::field_text(*sk, "przeds") == suite::przeds()) {
        // The sign goes through to the component: with -4 of the product and 2.5 per unit, -10 is
        // added for the component.
        wpisz_towar(db::field_text(*sk, "material"), db::field_num(*sk, "magazyn"),
                    nilosc * db::field_num(*sk, "ilosc"));
        sk->skip(1);
    }
    // STAN_MAG is left on the product's card, the one daj_dzieci had sought for the item.
    sm->go_to(card_rec);
    return true;
}

// Works out the variables that hold for the whole document, before its items are taken. znak_dok
// is the multiplier of the value columns, and the two flags are read by daj_dzieci.
bool daj_mamke() {
    KindClass k;
    const double znak = znak_ilosc(txt("naglowek", "dokument"),
                                   {.czy_kor = false, .czy_obr_p = true, .czy_nagl = true}, &k);
    memvar::assign("znak_dok", Value(znak));
    memvar::assign("czy_wew", Value(k.czy_wew));
    // This reads jaki_znak, so the caller has to assign it for the new document first; otherwise
    // the sign of the document before would decide.
    memvar::assign("czy_pw", Value(mem("jaki_znak") < 0 && k.czy_wew));
    return true;
}

// Works out the signed quantity of the current item, stores it for the quantity column and adds it
// to the work tables, with the recipe components where lrecnieuwzgl asks for them. It depends on
// the flags daj_mamke set for the document.
void daj_dzieci() {
    db::WorkArea* p = area("pozycje");
    if (!p || p->eof()) return;
    const std::string mat = db::field_text(*p, "material");
    const double mag = db::field_num(*p, "magazyn");
    // The result is not used, but the move is needed: the name, group and unit columns read
    // STAN_MAG where this seek leaves it.
    seek_card(mat, mag);
    const bool sub = db::field_text(*p, "nr_poz") == kSubItem;
    double q = 0;
    const std::string dokument = txt("naglowek", "dokument");
    // A main item with neither il_analit nor a price takes its quantity from ilosc. All other
    // items, sub-items included, take il_analit.
    if (!sub && db::field_num(*p, "il_analit") == 0 && db::field_num(*p, "cena") == 0) {
        // A sales value correction keeps the corrected quantity on its item: no goods move.
        KindClass k;
        znak_ilosc(dokument, {}, &k);
        if (!k.czy_kor_sp) q = db::field_num(*p, "ilosc");
    } else {
        q = db::field_num(*p, "il_analit");
        // In an internal document the sub-items move against the main item. With il_analit 6 the
        // quantity becomes -6, and a document sign of -1 below turns it into 6.
        if (sub && (mem_log("czy_pw") || mem_log("czy_wew"))) q = -q;
    }
    // An item with odl_vat filled in counts as 0 when the sign asked for with czy_kor is 0. It is
    // still passed on, so its goods gets a row with no quantity.
    if (!alltrim(db::field_text(*p, "odl_vat")).empty() &&
        znak_ilosc(dokument, {.czy_kor = true, .czy_obr_p = false}) == 0)
        q = 0;
    // The document sign is applied once, here. wpisz_towar and wpisz_rec take the quantity as
    // already signed.
    q *= znak_ilosc(dokument, {.czy_kor = false, .czy_obr_p = false});
    memvar::assign("_poz_il", Value(q));
    wpisz_towar(mat, mag, q);
    if (lrecnieuwzgl()) wpisz_rec(q);
}

// Fills four parallel arrays for the document report: value blocks, definitions, captions and
// multipliers. The multiplier is nil for columns that have none. As the entries are matched by
// position, a column must be added with all four parts.
void przyg_tab(Value& wartosci, Value& typy, Value& naglowki, Value& mnozniki) {
    for (Value* a : {&wartosci, &typy, &naglowki, &mnozniki})
        if (!a->is_array()) *a = Value::array();
    // One character is written for the width, so this suits fields up to 9 wide: a width of 3
    // gives "1c3". Fields that can be wider go through width3.
    auto width1 = [](const char* alias, const char* f) {
        db::WorkArea* w = area(alias);
        return str(w ? db::field_width(*w, f) : 0, 1, 0);
    };
    auto width3 = [](const char* alias, const char* f) {
        db::WorkArea* w = area(alias);
        return padr(std::to_string(w ? db::field_width(*w, f) : 0), 3);
    };
    auto head = [](const char* f) { return [f] { return fld("naglowek", f); }; };
    auto knt = [](const char* f) { return [f] { return fld("kontrahe", f); }; };
    // The block reads the variable when it is evaluated, so each document is multiplied by the
    // sign stored for it and not by the one in force when the columns were built.
    auto sign = [](const char* v) { return block([v] { return Value(mem(v)); }); };
    struct Column {
        std::function<Value()> value;
        std::string definition;
        const char* caption;
        Value multiplier;
    };
    const std::vector<Column> c = {
        {head("dokument"),
         "1c" + width1("naglowek", "dokument") + "  ;daj_dokum( 10, 5, .f., .t. )",
         "Symbol dok.",
         {}},
        {head("data_dok"), "1d10", "Data dok.", {}},
        {head("nr_dowodu"), "1c25 ;", "Nr dok.", {}},
        {[] {
             return Value(documents::daj_dok_obcego(txt("naglowek", "dok_obcego"),
                                                    txt("naglowek", "dokument")));
         },
         "1c" + width1("naglowek", "dok_obcego") + "  ;daj_dokum ( 10, 5, .f., .t. )",
         "Symbol dok. obcego",
         {}},
        {[] {
             return Value(documents::daj_nr_obcego(txt("naglowek", "nr_obcego"),
                                                   txt("naglowek", "dokument")));
         },
         "1c25 ;",
         "Nr dok. obcego",
         {}},
        {[] { return Value(e_round(num("naglowek", "wartosc"), 2)); }, "1n152;",
         "SUMA wartos`ci NETTO dla dok.", sign("znak_dok")},
        {[] { return Value(e_round(num("naglowek", "kw_podatku"), 2)); }, "1n152;",
         "SUMA podatku VAT dla dok.", sign("znak_dok")},
        {[] {
             // Net and tax are rounded separately before they are added, so the gross agrees with
             // the two columns beside it. A net of 10.004 and a tax of 2.304 give 10.00 + 2.30 =
             // 12.30, while rounding their sum would give 12.31.
             return Value(e_round(num("naglowek", "wartosc"), 2) +
                          e_round(num("naglowek", "kw_podatku"), 2));
         },
         "1n152;", "SUMA wartos`ci BRUTTO dla dok.", sign("znak_dok")},
        {knt("skrot"), "1c10 ;DajKontr(1)", "Skro`t kontrahenta", {}},
        {knt("nazwa"), "1c70 ;DajKontr(2)", "Nazwa kontrahenta", {}},
        {knt("grupa"), "1c1  ;DajKontr(11)", "Nr grupy kontrahenta", {}},
        {[] { return fld("pozycje", "material"); },
         "0c13 ;daj_view_mat ( \"\", 1 )",
         "Skro`t material`u",
         {}},
        {[] { return Value(txt("stan_mag", "nazwa_mat")); },
         "0c40 ;daj_view_mat ( \"\", 2 )",
         "Nazwa material`u",
         {}},
        {[] { return fld("pozycje", "magazyn"); }, "0n3  ;wyb_mag(\"wybor\")$", "Nr magazynu", {}},
        {[] { return Value(mem("_poz_il")); }, kQuantityPicture, "Ilos`c` material`u",
         sign("jaki_znak")},
        {[] { return Value(suite::getopsptu(Value(symbptu()))); },
         "0c10  ;",
         "Stawka VAT material`u",
         {}},
        {[] { return Value(txt("stan_mag", "grupa")); }, "0s1", "Grupa", {}},
        {[] {
             // The lump-sum tax rate is looked up for the year of the item's own date. An item
             // without a date passes year 0.
             const Value d = fld("pozycje", "data_dok");
             int y = 0, m = 0, dd = 0;
             if (d.is_date()) split_date(d.date(), y, m, dd);
             return documents::ry_staw1(num("pozycje", "ryczalt"), y);
         },
         "0n 41;$",
         "Stawka ryczal`tu dla material`u z dok.",
         {}},
        {knt("miasto"),
         "1c" + width3("kontrahe", "miasto") + ";DajKontr ( 3 )",
         "Miasto kontrahenta",
         {}},
        {knt("kod"),
         "1c" + width3("kontrahe", "kod") + platform::suite::customers::kPostCodeColumnPicture +
             ";DajKontr ( 7 )",
         "Kod pocztowy kontrahenta",
         {}},
        {[] { return Value(suite::daj_nip(txt("kontrahe", "nip"))); },
         "1c13 Daj_nip(kontrahe->nip,.t.);DajKontr(9)",
         "NIP kontrahenta",
         {}},
        {knt("regon"), "1c15 ;DajKontr(10)", "REGON kontrahenta", {}},
        {[] { return Value(val(txt("pozycje", "nr_poz"))); }, "0n5  ;$", "Nr pozycji dok.", {}},
        {[] { return Value(str(num("naglowek", "wtorny"), 1, 0)); },
         "1s2",
         "Typ dok. (zwykl`y, wto`rny, pierwotny, oferta)",
         {}},
        {[] { return Value(suite::jm_nazwa(fld("stan_mag", "jm"))); },
         "0c" + width3("jm", "nazwa") + ";slownik_jm()",
         "J.m.",
         {}},
        {[] { return Value(str(num("naglowek", "status"), 1, 0)); },
         "1s3",
         "Zamo`wienie - typ",
         {}},
        {[] { return Value(goods::gr_towarowa(txt("pozycje", "material"))); },
         "0c" + width3("grupy", "nazwa") + ";ViewGroups( \"wybor\", .f., NIL, .f. )",
         "Grupa towarowa",
         {}},
        {head("czy_nic"), "1l  ", "Aktualizacja stano`w magazynowych", {}},
        {[] { return Value(suite::daj_nip(txt("kontrahe", "nip"), true)); },
         "1c15 Daj_nip(kontrahe->nip,.t.,.t.);DajKontr(27)",
         "NIP UE kontrahenta",
         {}},
        {knt("kod_kraju"), "1c  2;DajKontr(40)", "Kod kraju kontrahenta", {}},
    };
    for (const Column& col : c) {
        wartosci.arr().push_back(block(col.value));
        typy.arr().push_back(Value(col.definition));
        naglowki.arr().push_back(Value(col.caption));
        mnozniki.arr().push_back(col.multiplier);
    }
}

namespace {

// The lower window of the statement screen: its browse (the framed window's saved state in its
// cargo) bound to the goods key of the current goods row.
struct Movements {
    tk::TBrowsePtr b;
    std::string key;
};

void bind(Movements& w) {
    // The key is taken from the current row of MATERY, so this must be called again whenever the
    // upper window has moved. Until then the lower browse stays with the previous goods.
    w.key = goods_key();
    tk::hold_to_prefix(*w.b, w.key);
}

void set_scopes(const std::string& key) {
    db::WorkArea& m = *area(kMoves);
    // The same key is set at both ends, so the scope holds the movements whose index key begins
    // with this goods and warehouse.
    db::db_set_scope(m, 0, Value(text::_pl(key)));
    db::db_set_scope(m, 1, Value(text::_pl(key)));
}
void clear_scopes() {
    // The scope must not outlive the drawing or browsing it was set for: the printout seeks the
    // movements of other goods in the same table, and a scope left on would hide them.
    db::WorkArea& m = *area(kMoves);
    db::db_set_scope(m, 0, Value());
    db::db_set_scope(m, 1, Value());
}

// The current movement kept when it belongs to the goods key, else the first one of it.
void position(const std::string& key) {
    db::WorkArea& m = *area(kMoves);
    const std::string own =
        m.eof() ? std::string() : db::field_text(m, "material") + mag3(db::field_num(m, "magazyn"));
    // The scope has to be set before this call. It makes the top of the table the first movement
    // of this goods and not of the whole table.
    if (m.eof() || own != key) m.go_top();
}

}  // namespace

namespace {

Movements inishobroty() {
    Movements w;
    // The lower window is laid out from the bottom of the screen. With 25 rows and 80 columns the
    // browse takes rows 12 to 20 and columns 2 to 77, and its frame stands one line or column
    // outside it.
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    const int selected = db::areas().current_area();
    db::WorkArea& m = *area(kMoves);
    db::areas().select_area(m.number());
    w.b = tk::tbrowsedb(rows - 13, 2, rows - 5, cols - 3);
    look(*w.b);
    w.b->add_column(tk::tbcolumn("Dokument", [] { return Value(txt("obrmat", "dokument")); }));
    w.b->add_column(tk::tbcolumn("Numer", [] { return Value(txt("obrmat", "nr_dowodu")); }));
    w.b->add_column(tk::tbcolumn("Data", [] {
        const Value d = fld("obrmat", "data_dok");
        return Value(d.is_date() ? dtoc(d.date()) : std::string());
    }));
    w.b->add_column(
        tk::tbcolumn(text::_p("Ilos`c`"), [] { return Value(num("obrmat", "ilosc")); }));
    bind(w);
    // The browse carries the saved state of its window in cargo. closeshobroty needs it to take
    // the window away, and a nil there means that no window is open.
    w.b->cargo = tk::_rozwin(1, rows - 14, 1, rows - 4, cols - 2, "", Value(35));
    // The seek may stop on the next higher key, which belongs to another goods. The prefix test
    // catches that and sends the table to its end, so the window starts empty.
    if (!m.seek(Value(text::_pl(w.key)), true) || !tk::key_has_prefix(tk::order_prefix(w.key)))
        m.go_to(0);
    db::areas().select_area(selected);
    return w;
}

// The movements are kept in calendar order while the operator types the date as it is shown
// ("dd.mm.yyyy"), then the kind symbol and the number. A whole date is turned into the stored
// form and sought with the rest; a date typed only in part takes the first movement, in
// calendar order, whose shown date begins with it (none: the end, as a seek past the last key).
void seek_movement(db::WorkArea& m, const std::string& key, const std::string& pattern) {
    const size_t width = dtoc(Date()).size();
    // With ten characters or more the date is complete: "05.03.2024FV" is sought as the goods key,
    // then "20240305", then "FV".
    if (pattern.size() >= width) {
        const Date d = ctod(pattern.substr(0, width));
        // Ten characters that form no real date, such as "31.02.2024", fall through to the
        // comparison with the shown dates, which then finds none.
        if (!d.empty()) {
            m.seek(Value(text::_pl(key + dtos(d) + pattern.substr(width))), true);
            return;
        }
    }
    // A partial date cannot be sought in the index, as the day stands last in the stored form. The
    // movements of the goods are read one by one instead: "05." takes the first one dated the
    // fifth of some month, and an empty pattern takes the first dated one.
    m.seek(Value(text::_pl(key)), true);
    for (; !m.eof(); m.skip(1)) {
        // The walk stops at the first row of another goods, so it does not depend on a scope being
        // set.
        if (db::field_text(m, "material") + mag3(db::field_num(m, "magazyn")) != key) break;
        const Value d = db::field_value(&m, "data_dok");
        if (d.is_date() && dtoc(d.date()).starts_with(pattern)) return;
    }
    m.go_to(0);
}

// Redraws the lower window for the goods row the upper one stands on. The main loop calls it after
// the upper browse has settled. It binds the key, sets the scope and picks the record in that
// sequence, since each step relies on the one before.
bool freshshobroty(Movements& w) {
    const int selected = db::areas().current_area();
    bind(w);
    db::areas().select_area(area(kMoves)->number());
    set_scopes(w.key);
    position(w.key);
    // The drawing is buffered up to dispend, so the operator sees the finished window and not its
    // separate steps.
    term::dispbegin();
    tk::hilite(*w.b, 1, true);
    w.b->refresh_all();
    w.b->force_stable();
    tk::hilite(*w.b, 3, true);
    term::dispend();
    clear_scopes();
    db::areas().select_area(selected);
    return true;
}

// Gives the keyboard to the lower window until Tab or a closing key is pressed, or until there is
// no movement to show. The scope stays on for the whole loop and is taken off on leaving it.
bool shobroty(Movements& w) {
    const int selected = db::areas().current_area();
    const Value colours = term::k_set_zestaw();
    db::WorkArea& m = *area(kMoves);
    db::areas().select_area(m.number());
    bind(w);
    tk::statline("Tab/Ctrl+W/Esc-Go`rne okno,Ctrl+F3-Szukanie liniowe");
    set_scopes(w.key);
    position(w.key);
    std::string pattern;
    tk::daj_wzorzec(Value(pattern), Value("Wg daty, symbolu i numeru dokumentu "));
    // Record numbers start at 1, so 0 forces a redraw on the first settled pass.
    uint32_t seen = 0;
    for (;;) {
        const bool stable = tk::dbstabilize(*w.b);
        // The window is drawn again only after the record has changed. Without the comparison
        // every pass of the loop would repaint it.
        if (stable && m.recno() != seen) {
            seen = m.recno();
            term::dispbegin();
            w.b->refresh_all();
            w.b->force_stable();
            term::dispend();
        }
        // The end of the table counts as an empty list only once the browse has settled, because
        // it can be met in passing while the rows are being read.
        if (m.eof() && stable) {
            tk::kom3(Value("Brak obroto`w dla towaru !"), 0, 0, 3);
            break;
        }
        const int key = term::e_inkey(0.0);
        // Both toolkit calls may use up the key themselves; the loop then starts again and the
        // tests below do not see it.
        if (tk::ifdelfresh(*w.b)) continue;
        if (tk::obs_obiekt(key, *w.b)) continue;
        if (key == term::K_RIGHT) {
            tk::wprawo(*w.b);
        } else if (key == term::K_LEFT) {
            tk::wlewo(*w.b);
        } else if (key == term::K_END) {
            tk::dokonca(*w.b);
        } else if (key == term::K_HOME) {
            tk::dopoczatku(*w.b);
        } else if (key == term::K_TAB || closing_key(key)) {
            tk::hilite(*w.b, 1, false);
            tk::hilite(*w.b, 3, true);
            break;
        } else if (key == term::K_CTRL_F3) {
            // The line search compares the document symbol and number, in the same sequence as the
            // two captions passed with them. It is given the goods key along with them.
            const Value blocks =
                Value::array({block([] { return Value(txt("obrmat", "dokument")); }),
                              block([] { return Value(txt("obrmat", "nr_dowodu")); })});
            const int before = db::areas().current_area();
            db::areas().select_area(m.number());
            if (tk::szuk_lin(blocks, Value::array({Value(" Dokument "), Value(" Nr dokumentu")}),
                             w.key))
                w.b->refresh_all();
            db::areas().select_area(before);
        } else if (pattern_key(key)) {
            // The pattern is searched from the beginning after each key, so taking characters off
            // with Backspace also leads back to earlier movements.
            w.b->go_top();
            edit_pattern(pattern, key);
            seek_movement(m, w.key, pattern);
            tk::daj_wzorzec(Value(pattern), Value("Wg daty, symbolu i numeru dokumentu "));
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*w.b);
        }
    }
    clear_scopes();
    tk::statline(-1);
    term::k_set_zestaw(colours);
    db::areas().select_area(selected);
    return true;
}

bool closeshobroty(Movements& w) {
    tk::zwin(w.b->cargo);
    // Clearing the cargo marks the window as closed, which is what wysw_obroty tests before
    // closing it on the way out.
    w.b->cargo = Value();
    return true;
}

}  // namespace

// Runs the review: goods in the upper window, the movements of the current goods in the lower one.
// Both work tables must be open, and the printout is reached from here with F6.
bool wysw_obroty() {
    const int selected = db::areas().current_area();
    const int cursor = term::setcursor(0);
    db::WorkArea& g = *area(kGoods);
    std::string screen;
    Value colours;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        db::areas().select_area(g.number());
        colours = term::k_set_zestaw(Value(35));
    }
    screen = term::savescreen(0, 0, 24, 79);
    std::string pattern;
    Movements lower;
    // This is declared before the window guards, so it runs after them, as C++ destroys in reverse
    // sequence. The saved screen is put back last and covers what the windows leave. The test on
    // lower allows for leaving before the lower window was opened.
    reports::Finally back{[&] {
        if (lower.b && !lower.b->cargo.is_nil()) closeshobroty(lower);
        term::k_set_zestaw(colours);
        term::setcursor(cursor);
        db::areas().select_area(selected);
        term::restscreen(0, 0, 24, 79, screen);
    }};
    tk::StatlineGuard help("Ctrl+F1-Informacja,Tab/Enter-obroty dla towaru,F6-Wydruk");
    tk::statline("Esc/Ctrl+W-Wyjs`cie");
    tk::statline(-1);
    tk::TBrowsePtr b = tk::tbrowsedb(3, 2, 9, 77);
    look(*b);
    tk::hold_to_prefix(*b, "");
    b->add_column(tk::tbcolumn(text::_p("Material`"),
                               [] { return Value(text::_p(txt("matery", "material"))); }));
    b->add_column(tk::tbcolumn("Magazyn", [] { return Value(mag3(num("matery", "magazyn"))); }));
    b->add_column(tk::tbcolumn(text::_p("Nazwa material`u"),
                               [] { return Value(text::_p(txt("matery", "nazwa_mat"))); }));
    tk::WindowGuard outer(tk::_rozwin(
        -2, 0, 0, 22, 79, padc(text::_p("Zestawienie Obroto`w (z uwzgle`dnienie receptur)"), 80),
        Value(32)));
    tk::WindowGuard upper(tk::_rozwin(1, 2, 1, 10, 78, "", Value(35)));
    g.go_top();
    lower = inishobroty();
    for (;;) {
        db::areas().select_area(g.number());
        const bool stable = tk::dbstabilize(*b);
        // The lower window is refreshed only when the upper browse has settled. During fast
        // scrolling the movements of the rows passed over are not read.
        if (stable) {
            tk::daj_wzorzec(Value(pattern),
                            Value(text::_p(g.order_number() == 2 ? "Magazyn" : "Material`")));
            freshshobroty(lower);
        }
        // With no goods row to show there is nothing to choose from, so the screen closes after
        // the message.
        if (g.eof() && stable) {
            tk::kom3(Value("Brak obrotu towaro`w dla zadanych warunko`w !"), 0, 0, 3);
            break;
        }
        const int key = term::e_inkey(0.0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        // The highlight passes to the lower window, whose own loop runs until it returns. The
        // upper bar is then lit again.
        if (key == term::K_TAB || key == term::K_ENTER) {
            tk::hilite(*b, 1, false);
            tk::hilite(*b, 3, true);
            shobroty(lower);
            tk::hilite(*b, 1, true);
            tk::hilite(*b, 2, false);
        } else if (key == term::K_F6) {
            wydr_obrotow();
            b->refresh_all();
        } else if (key == term::K_RIGHT || key == term::K_LEFT || key == term::K_HOME ||
                   key == term::K_END) {
            // The typed pattern belongs to the order it was sought in. Moving between columns may
            // change the order, so it starts empty again.
            pattern.clear();
            Value noted;
            const std::string k = db::index_key(g, 0);
            // The key of the current row is noted under the old order before the column changes,
            // and after() receives it once the new order is set. At the end of the table there is
            // no row, and it stays nil.
            if (!k.empty() && !g.eof()) noted = db::eval_index_text(k);
            if (key == term::K_RIGHT) tk::wprawo(*b);
            if (key == term::K_LEFT) tk::wlewo(*b);
            if (key == term::K_HOME) tk::dopoczatku(*b);
            if (key == term::K_END) tk::dokonca(*b);
            // The second column, the warehouse, selects order 2; the goods code and name columns
            // both use order 1, which has the code first.
            g.set_order(b->col_pos() == 2 ? 2 : 1);
            tk::after(*b, noted);
        } else if (closing_key(key)) {
            // With p_query at 1 or less the screen closes at once. Above that the operator is
            // asked whether to go on, and a yes keeps the loop running.
            if (memvar::num("p_query") <= 1 ||
                !tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                break;
        } else if (pattern_key(key)) {
            b->go_top();
            edit_pattern(pattern, key);
            // The seek follows the current order, and the typed text must look like the start of
            // its key. In order 2 the warehouse has three places, so number 5 is found by typing
            // two spaces first.
            g.seek(Value(text::_pl(pattern)), true);
            // A text past the last key stands on the last record: the list is not taken for empty.
            tk::ustaw_eof(*b);
        }
    }
    return true;
}

// Describes the printout's columns in three parallel arrays. The definitions starting with 1
// belong to the goods and those with 0 to the movements, and wydr_obrotow derives the levels from
// that digit.
void przyg_kolumny(Value& wartosci, Value& typy, Value& naglowki) {
    for (Value* a : {&wartosci, &typy, &naglowki})
        if (!a->is_array()) *a = Value::array();
    db::WorkArea* m = area(kMoves);
    const std::string w = str(m ? db::field_width(*m, "dokument") : 3, 1, 0);
    struct Column {
        std::function<Value()> value;
        std::string definition;
        const char* caption;
    };
    const std::vector<Column> c = {
        {[] { return fld("matery", "material"); }, "1c13 ;daj_view_mat ( \"\", 1 )", "Material`"},
        {[] { return fld("matery", "nazwa_mat"); }, "1c40 ;daj_view_mat ( \"\", 2 )",
         "Nazwa mterial`u"},
        {[] { return fld("matery", "magazyn"); }, "1n3  ;wyb_mag(\"wybor\")$", "Nr magazynu"},
        {[] { return fld("obrmat", "dokument"); }, "0c" + w + "  ;daj_dokum( 10, 5, .f., .t. )",
         "Symbol dokumentu"},
        {[] { return fld("obrmat", "data_dok"); }, "0d10", "Data dokumentu"},
        {[] { return fld("obrmat", "nr_dowodu"); }, "0c25 ;", "Nr dokumentu"},
        {[] { return fld("obrmat", "ilosc"); }, kQuantityPicture, "Ilos`c` material`u"},
    };
    for (const Column& col : c) {
        wartosci.arr().push_back(block(col.value));
        typy.arr().push_back(Value(col.definition));
        naglowki.arr().push_back(Value(col.caption));
    }
}

// Prints the statement from the two work tables, with MATERY as the main table and OBRMAT as its
// lines. It is called from inside the review, so the state of both areas is saved first and put
// back on leaving.
bool wydr_obrotow() {
    Value saved;
    db::zap_obszar(saved, kGoods, 1);
    db::zap_obszar(saved, kMoves, 1);
    reports::Finally back{[&] { db::odtw_obszar(saved); }};
    memvar::PrivateScope scope;
    scope.declare("extension", Value(".MOR"));
    db::WorkArea& g = *area(kGoods);
    db::areas().select_area(g.number());
    g.go_top();
    Value wartosci, typy, naglowki;
    przyg_kolumny(wartosci, typy, naglowki);
    Array levels;
    // A definition such as "1c13 ..." becomes level " 0|" for the goods, and "0d10" becomes " 1|"
    // for the movements.
    for (const Value& d : typy.arr())
        levels.push_back(Value(d.as_str().substr(0, 1) == "1" ? " 0|" : " 1|"));
    std::vector<Value> a(22);
    a[0] = Value(7);
    a[1] = Value::array(std::move(levels));
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[6] = Value("Wydruk zestawienia obroto`w (z uwzgle`dnieniem receptur)");
    // The two blocks return the order numbers of MATERY built in zrob_bazy, and the captions in
    // a[8] follow the same sequence.
    a[7] = Value::array({block([] { return Value(1); }), block([] { return Value(2); })});
    a[8] = Value::array({Value("Material`u i magazynu"), Value("Magazynu i material`u")});
    a[9] = Value::array({block([] { return Value(text::_p(txt("matery", "material"))); }),
                         block([] { return fld("matery", "magazyn"); }),
                         block([] { return Value(text::_p(txt("matery", "nazwa_mat"))); })});
    a[10] = Value::array({Value("Material`"), Value("Magazyn"), Value("Nazwa material`u")});
    a[11] = block([] { return Value(""); });
    // No row needs to be refused here, because the work tables hold nothing but the goods of this
    // run.
    a[12] = block([] { return Value(true); });
    a[13] = Value("  1  2  3  4  5  6  7");
    a[14] = block([] {
        // The 16-character goods key is the beginning of the movement's index key, so the seek
        // stops at the earliest movement of that goods and warehouse.
        area(kMoves)->seek(Value(text::_pl(goods_key())));
        return Value("");
    });
    a[15] = block([] { return Value(""); });
    a[16] = Value("obrmat");
    // This text and the one in a[18] write the warehouse to the same ten places, so a movement and
    // its goods row give equal keys.
    a[17] = block(
        [] { return Value(txt("obrmat", "material") + str(num("obrmat", "magazyn"), 10, 0)); });
    a[18] = block(
        [] { return Value(txt("matery", "material") + str(num("matery", "magazyn"), 10, 0)); });
    a[21] = block([] {
        return Value(text::_p("Material`: ") + txt("matery", "material") + " " +
                     mag3(num("matery", "magazyn")));
    });
    tk::generuj(a);
    return true;
}

// Runs the whole statement: it prepares the documents of the branch, creates the work tables, lets
// the generator fill them through the callbacks and then opens the review. Three clean-up objects
// undo these steps in reverse sequence on every way out.
void gen_obroty() {
    db::WorkArea* h = area("naglowek");
    db::WorkArea* p = area("pozycje");
    if (!h || !p) return;
    const int selected = db::areas().current_area();
    const std::string folder = db::przeds_path();
    // The names begin with the process name, so two programs working in the same folder do not
    // share work tables. The last letter tells the goods table from the movements.
    const std::string naz_b1 = fs::map_path(fs::join(folder, fs::nazwa_procesu() + "k"));
    const std::string naz_b2 = fs::map_path(fs::join(folder, fs::nazwa_procesu() + "l"));
    // The callbacks assign to these variables while the generator runs, so they must be declared
    // before it starts, and they disappear when this function returns.
    memvar::PrivateScope scope;
    scope.declare("_poz_il", Value(0.0));
    scope.declare("jaki_znak", Value(1.0));
    scope.declare("znak_dok", Value(1.0));
    scope.declare("czy_wew", Value(false));
    scope.declare("czy_pw", Value(false));
    scope.declare("kod", Value(1));
    scope.declare("T_Glob",
                  Value::array({Value::array({Value("mMaterial`"), Value("tTowar h."),
                                              Value("uUsl`uga  "), Value("wWyro`b g.")}),
                                Value::array({Value("0Zwykl`y   "), Value("1Wto`rny   "),
                                              Value("2Pierwotny"), Value("3Oferta   ")}),
                                Value::array({Value("0Inny           "), Value("1Niedopuszczony "),
                                              Value("2Dopuszczony    "), Value("3Zrealizowany   "),
                                              Value("4               "), Value("5Niezrealizowany"),
                                              Value("6Zrealizowany   ")})}));
    scope.declare("extension", Value(""));
    const int p_order = p->order_number(), h_order = h->order_number();
    // Order 1 of both tables begins with firm and branch. The branch is sought in it below, and
    // the items of a document are found in it by the document link.
    p->set_order(1);
    h->set_order(1);
    db::areas().select_area(h->number());
    reports::Finally back{[&] {
        p->set_order(p_order);
        h->set_order(h_order);
        db::areas().select_area(selected);
    }};
    const std::string branch = suite::przeds() + suite::zaklad();
    if (!h->seek(Value(branch))) {
        tk::kom3(Value("Dla aktualnego zakl`adu brak dokumento`w !"), 0, 0, 3);
        return;
    }
    memvar::assign("extension", Value(".ZOR"));
    db::db_set_scope(*h, 255, Value(branch));
    h->set_filter(
        "naglowek->przeds+naglowek->zaklad==p_przds+p_zkld .and.naglowek->aktualny == .t.");
    // The generator may leave NAGLOWEK in another of the offered orders, so order 1 is selected
    // again before the scope set under it is cleared. This object is destroyed before the one
    // above, which then restores the caller's order.
    reports::Finally unscoped{[&] {
        db::areas().select_area(h->number());
        h->set_order(1);
        db::db_set_scope(*h, 255, Value());
        h->set_filter("");
    }};
    h->go_top();
    Value wartosci, typy, naglowki, mnozniki;
    przyg_tab(wartosci, typy, naglowki, mnozniki);
    if (!zrob_bazy(naz_b1, naz_b2)) return;
    // Declared last and so run first: the work tables are closed and then erased, after a finished
    // review as well as after an exception. It stands below the call of zrob_bazy because that
    // function cleans up its own failures.
    reports::Finally dropped{[&] {
        for (auto [alias, base] : {std::pair{kGoods, naz_b1}, std::pair{kMoves, naz_b2}}) {
            if (db::_test_open(alias)) db::_close_only(alias);
            drop_files(base);
        }
    }};
    db::areas().select_area(h->number());
    std::vector<Value> a(22);
    a[0] = Value(7);
    a[2] = wartosci;
    a[3] = typy;
    a[4] = naglowki;
    a[5] = mnozniki;
    a[6] = Value("Zestawienie obroto`w (z uwzgle`dnieniem receptur)");
    // The generator is offered orders 1, 2 and 4 of NAGLOWEK; the captions in a[8] describe them
    // by position.
    a[7] = Value::array({block([] { return Value(1); }), block([] { return Value(2); }),
                         block([] { return Value(4); })});
    a[8] = Value::array({Value("Symbolu dokumentu, daty i numeru"),
                         Value("Daty, symbolu i numeru dokumentu"),
                         Value("Symbolu dokumentu i numeru")});
    // Finds the customer by firm and customer number and leaves KONTRAHE on the record. The answer
    // tells whether there is one, so that a document without a customer shows an empty short name.
    auto customer = [] {
        db::WorkArea* k = area("kontrahe");
        return k && k->seek(Value(txt("naglowek", "przeds") + txt("naglowek", "kontrahent")));
    };
    // The short-name block seeks the customer, and the name, address and NIP blocks after it read
    // the record it found. Their sequence therefore matters.
    a[9] = Value::array(
        {block([] { return fld("naglowek", "dokument"); }),
         block([] { return fld("naglowek", "data_dok"); }),
         block([] { return fld("naglowek", "nr_dowodu"); }),
         block([customer] { return Value(customer() ? txt("kontrahe", "skrot") : ""); }),
         block([] { return Value(left(txt("kontrahe", "nazwa"), 60) + " ..."); }), block([] {
             return Value(
                 left(alltrim(txt("kontrahe", "miasto")) + ", " + txt("kontrahe", "ulica"), 24) +
                 "..");
         }),
         block([] { return Value(suite::daj_nip(txt("kontrahe", "nip"))); })});
    a[10] = Value::array({Value("Dokument"), Value("Data"), Value("Nr dokumentu"), Value("Skro`t"),
                          Value("Nazwa kontrahenta"), Value("Adres kontrahenta"), Value("NIP")});
    a[11] = block([] { return Value(suite::przeds() + suite::zaklad()); });
    a[12] = block([] {
        return Value(txt("naglowek", "przeds") + txt("naglowek", "zaklad") ==
                     suite::przeds() + suite::zaklad());
    });
    a[13] = Value("  2  1  3  0  0  0  5  6  7  0  4");
    // Runs for each document: it finds the customer for the columns, moves POZYCJE to the
    // document's first item and sets the signs. jaki_znak has to be assigned before daj_mamke,
    // which derives czy_pw from it.
    a[14] = block([customer] {
        customer();
        area("pozycje")->seek(Value(txt("naglowek", "przeds") + txt("naglowek", "zaklad") +
                                    txt("naglowek", "odnosnik")));
        memvar::assign("jaki_znak", Value(znak_ilosc(txt("naglowek", "dokument"),
                                                     {.czy_kor = false, .czy_obr_p = false})));
        daj_mamke();
        return Value();
    });
    a[15] = block([] {
        // The quantities reach the work tables through this call for each item, so the statement
        // is built as a by-product of the generator's walk.
        daj_dzieci();
        return Value();
    });
    a[16] = Value("pozycje");
    // An item belongs to a document when firm, branch and document link agree. This key and the
    // one in a[18] must be built alike.
    a[17] = block([] {
        return Value(txt("pozycje", "przeds") + txt("pozycje", "zaklad") +
                     txt("pozycje", "odnosnik"));
    });
    a[18] = block([] {
        return Value(txt("naglowek", "przeds") + txt("naglowek", "zaklad") +
                     txt("naglowek", "odnosnik"));
    });
    a[21] = block([] {
        return Value("Dok.: " + txt("naglowek", "dokument") + " " + txt("naglowek", "nr_dowodu"));
    });
    tk::generuj(a);
    // The review needs both tables and both index files, so all four are looked for on disk before
    // it is opened.
    const bool all = fs::file(naz_b1 + ".dbf") && fs::file(naz_b1 + give_ext()) &&
                     fs::file(naz_b2 + ".dbf") && fs::file(naz_b2 + give_ext());
    if (all && db::_test_open(kGoods)) {
        db::WorkArea& g = *area(kGoods);
        // A run in which no item was taken leaves MATERY empty; the operator then gets a message
        // in place of an empty screen.
        if (g.table().record_count() > 0)
            wysw_obroty();
        else
            tk::kom3(Value("Brak danych w bazach zawierajacych zestawienie obroto`w !"), 0, 0, 3);
    }
}

// Checks that the statement may run, opens the tables it needs and starts it. It is refused when
// sp_ceny is set, and it ends quietly when there are no documents or blokada(1) answers true.
void zest_rec() {
    const int selected = db::areas().current_area();
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value("Opcja doste`pna tylko dla pracy \"z historia` cen\"!"), 0, 0, 3);
        return;
    }
    if (!documents::czy_sa_doki() || suite::blokada(1)) return;
    db::WorkArea* sm = area("stan_mag");
    if (!sm) return;
    const int order = sm->order_number();
    sm->set_order(4);
    // There are six tables and six letters, one for each. The clean-up object closes the set under
    // its first name, and it exists only if the opening succeeded.
    if (db::_open_set("WALUTY | KONTRAHE | SKLADNIK | GRUPY | MATGRUPY | RYCZ_STA", "SSSSSS")) {
        reports::Finally close{[] { db::_close_set("WALUTY"); }};
        if (db::WorkArea* g = area("grupy")) g->set_order(2);
        if (db::WorkArea* m = area("matgrupy")) m->set_order(2);
        gen_obroty();
    }
    // Reached with the tables opened or not, so the caller gets STAN_MAG back in its own order and
    // the area it had selected.
    sm->set_order(order);
    db::areas().select_area(selected);
}

namespace {

const expr::Registrar reg_zest_rec("ZEST_REC", [](expr::Args&) {
    zest_rec();
    return Value();
});

}  // namespace

}  // namespace stock::recipe_turnover
