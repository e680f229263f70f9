// OBRBROWSE: the item list of the warehouse document under edit, a browse over TYMCZAS in the
// columns of the operation code, and its key loop: each key goes first to the browse's own
// movement, then to the key table in its fixed order, where the first entry whose condition
// holds is carried out. The loop ends when the document was saved or abandoned (czy_koniec,
// zwrot_obr) or abandoned from the header re-opened with F6.
//
// Leaving: Esc gives back what the document took off stock (packaging first, then the items;
// a refused stock lock keeps the document open with the packaging booked again); Ctrl-W and the
// other closing keys check the items and hand the document to the save.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/adddata_window.h"
#include "documents/checks_documents.h"
#include "documents/documents.h"
#include "documents/szukanko.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/suite/archive_dates.h"
#include "platform/suite/folders.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/picture.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/records/records.h"
#include "tax/tax.h"
#include "warehouse/editor/editor.h"
#include "warehouse/editor_state.h"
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

using vars::D;
using vars::L;
using vars::set;
using vars::T;

// Past the last record the value is NIL instead of a field read, so the column blocks can run on
// an empty work table; a column without a picture then shows an empty string.
Value field(const char* name) {
    db::WorkArea& t = tymczas();
    return t.eof() ? Value() : db::field_value(t, name);
}
int items() {
    return static_cast<int>(documents::moj_eof());
}
// Makes the work table current again. The movement blocks and the key handlers call it before they
// touch the browse, because the routines a key starts work in other areas too and may leave one of
// them selected.
void select_tymczas() {
    db::areas().select_area(tymczas().number());
}

// A column of the item browse. Its width is fixed by the heading and the picture (or by the
// width given), not by the first row: a document starts with no rows, and a column measured on
// an empty work table would cut every value typed afterwards.
tk::TBColumnPtr column(const std::string& heading, std::function<Value()> value,
                       const std::string& picture = {}, int width = 0) {
    // The block outlives this call, so it owns both the getter and its copy of the picture. With
    // no picture, NIL becomes an empty string and other values go through as_str; with one, the
    // value is formatted by transform.
    auto c = tk::tbcolumn(heading, [value = std::move(value), picture] {
        const Value v = value();
        if (picture.empty()) return Value(v.is_nil() ? std::string() : v.as_str());
        return Value(platform::transform(v, picture));
    });
    // The largest of the three wins: "VAT" with width 10 gets 10, "M" with the picture "999" gets
    // 3, and "Kol" with neither keeps the 3 of its heading.
    c->width =
        std::max({static_cast<int>(heading.size()), static_cast<int>(picture.size()), width});
    return c;
}

std::string quantity_picture() {
    // sp_ilosc holds the number of decimals: 3 gives "9 999 999.999", while 0 or less gives the
    // picture without a decimal point.
    const int d = static_cast<int>(mv::num("sp_ilosc"));
    return d >= 1 ? "9 999 999." + std::string(static_cast<size_t>(d), '9') : "9 999 999";
}

// The book column of an item as shown: its own, or the document's default.
std::string book_column() {
    // A column set on the item itself is shown unchanged; the renumbering below is applied to the
    // document's default only.
    const int own = static_cast<int>(field("kol_ks").as_num());
    if (own != 0) return platform::str(own, 2);
    const int kol = static_cast<int>(mv::num("kol_"));
    // The stored default differs from the number displayed: 0 and 9 show as 10, 10 as 11, 13 as 12
    // and 16 as 14. Anything else shows as stored, so 7 stays 7.
    int shown = kol;
    if (kol == 0 || kol == 9)
        shown = 10;
    else if (kol == 10)
        shown = 11;
    else if (kol == 13)
        shown = 12;
    else if (kol == 16)
        shown = 14;
    return platform::str(shown, 2);
}

// Lays out the browse for the operation code and the current parameters. They are read once here,
// so a parameter changed while the key loop runs does not alter the columns; cell values, by
// contrast, are read through field() whenever a block runs.
tk::TBrowsePtr build_browse() {
    const std::string code = operation();
    const bool zamow = L("lZamow");
    // The codes are compared as text, so "5a" also counts as at or above "4". A plain "4" starts
    // at row 10, an order with code "4" at row 9, and "5a" that is not an order at row 11; codes
    // below "4" start at row 7.
    int top = code < "4" ? 7 : 10;
    if (code >= "4") {
        if (zamow) --top;
        if (code_in(code, "5,5a,5b,5c")) ++top;
    }
    // A document in a foreign currency, other than one of register kind "IM", gives up one more
    // row at the bottom: on a 25-row screen the browse ends at row 16 instead of 17.
    const bool foreign = T("_waluta") != "PLN" && T("_rodz_ewid") != "IM";
    const int bottom = def_rows() - (foreign ? 9 : 8);
    auto b = tk::tbrowsedb(top, 2, bottom, def_cols() - 3);
    b->head_sep = "\xC2\xC4";
    b->col_sep = "\xB3 ";
    b->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17});
    // The item code has its own picture parameter. When it is set, its length fixes the column
    // width; when it is empty, the raw code is shown 13 characters wide.
    const std::string pict = T("sp_pict");
    const std::string wart = mv::text("pt_wart_s", "999 999 999 999.99");
    auto goods = column(
        "Towar",
        [pict] {
            const Value m = field("material");
            return pict.empty() ? m : Value(platform::transform(m, pict));
        },
        {}, pict.empty() ? 13 : static_cast<int>(pict.size()));
    const std::string ilosc = _p("Ilos`c`");
    // Two layouts: the purchase codes show the value with the tax columns and the book column, the
    // others show the price before the quantity and have neither.
    if (code_in(code, "45a5b5c")) {
        const bool p_vat = L("p_vat");
        b->add_column(goods);
        b->add_column(column(
            "M", [] { return field("magazyn"); }, "999"));
        b->add_column(column(
            ilosc, [] { return field("ilosc"); }, quantity_picture()));
        b->add_column(column(
            "Cena", [] { return field("cena"); }, "9 999 999 999.99"));
        b->add_column(column(
            p_vat ? std::string("Wart.NETTO") : _p("Wartos`c`"), [] { return field("wartosc_p"); },
            wart));
        // The tax columns appear only with p_vat on. The heading of the value column above depends
        // on the same flag, so that "Wart.NETTO" is used just where a gross column stands beside
        // it.
        if (p_vat) {
            b->add_column(column(
                "VAT",
                [] {
                    return Value(
                        platform::padr(platform::suite::getopsptu(field("vat_symbol")), 10));
                },
                {}, 10));
            b->add_column(column(
                "Kw.podatku", [] { return field("kw_podatku"); },
                mv::text("pt_podat_s", "9 999 999 999.99")));
            b->add_column(column(
                "Wart.BRUTTO", [] { return field("wart_brut"); }, wart));
        }
        // No picture is given, since book_column already returns finished text two characters
        // wide.
        b->add_column(column("Kol", [] { return Value(book_column()); }));
    } else {
        // Code "8" is a move between warehouses, so the line needs both ends: M1 comes from
        // magazyn and M2 from mag_new.
        const bool move = code == "8";
        b->add_column(goods);
        b->add_column(column(
            move ? "M1" : "Magazyn", [] { return field("magazyn"); }, "999"));
        if (move)
            b->add_column(column(
                "M2", [] { return field("mag_new"); }, "999"));
        b->add_column(column(
            "Cena zakupu", [] { return field("cena"); }, "9 999 999 999.99"));
        b->add_column(column(
            ilosc, [] { return field("ilosc"); }, quantity_picture()));
        b->add_column(column(
            _p("Wartos`c`"), [] { return field("wartosc_p"); }, wart));
    }
    // The three movement blocks select the work table first, because the toolkit calls behind them
    // are given no work area object to act on.
    b->go_top_block = platform::expr::make_block([](std::span<Value>) {
        select_tymczas();
        tk::na_gore("");
        return Value();
    });
    b->go_bottom_block = platform::expr::make_block([](std::span<Value>) {
        select_tymczas();
        tk::na_dol("");
        return Value();
    });
    b->skip_block = platform::expr::make_block([](std::span<Value> a) {
        select_tymczas();
        // Called without an argument, the block moves one record forward. The count that
        // do_rekordu returns goes back to the browse, which uses it to learn how far the move
        // really went.
        const long n = a.empty() ? 1 : static_cast<long>(a[0].as_num());
        return Value(static_cast<double>(tk::do_rekordu(n, "")));
    });
    return b;
}

// The pattern line: the name of the current item and, with the lump-sum register, its rate.
void information_line() {
    // Drawing the pattern line moves the cursor, so its position is taken here and put back at the
    // end; the browse keeps its cursor on the current cell.
    const int r = term::row(), c = term::col();
    db::WorkArea& t = tymczas();
    std::string line = "Naz. " + (t.eof() ? std::string() : db::field_text(t, "nazwa_mat"));
    if (L("_wrk_ryczalt")) {
        // On an empty work table the rate is looked up for 0, so no field is read past the last
        // record.
        const Value rate = documents::ry_staw1(t.eof() ? 0 : db::field_num(t, "ryczalt"), 0);
        line += "  " + platform::str(rate.as_num(), 4, 1) + _p(" % ryczal`tu");
    } else {
        line += std::string(16, ' ');
    }
    tk::daj_wzorzec(Value(), Value(line));
    term::devpos(r, c);
}

// Esc: the document abandoned with what it took off stock given back; true when the browse ends.
bool abandon() {
    // The question is asked only when p_query is above 1. Answering no leaves before anything has
    // been given back, so the document is untouched.
    if (mv::num("p_query") > 1 && !tk::decyzja(true, Value("Czy anulowac` dane ?"))) return false;
    set("czy_koniec", Value(true));
    // A new document without items or packaging has taken nothing off stock.
    const bool packaging_lines = L("czy_opak") && packaging::has_live_lines();
    // This shortcut is for new documents only. An edited document goes through the full reversal
    // even with no items left, since its earlier contents may have been booked.
    if (!L("czy_edycja") && items() == 0 && !packaging_lines) return true;
    sales::rap_anul();
    if (L("czy_opak") && !packaging::del_opak_s()) return true;
    const std::string code = operation();
    // Removal is requested only for a new document with code 3 or 4; an edited one keeps usuwac
    // false whatever its code.
    const bool usuwac = !L("czy_edycja") && code_in(code, "3|4");
    const bool lock =
        code_in(code, "1|2|3|4|5|8") || code == "5a" || code == "5b" || L("jest_tym_rec");
    // A true result ends the browse. On false the packaging, already reversed above, has to be
    // booked again through del_opak_s(true), otherwise the document would stay open with its items
    // on the books and its packaging not.
    if (stock::anuluj_stany(T("_typ"), L("czy_edycja"), T("_odnosnik"), Value(usuwac), lock))
        return true;
    if (L("czy_opak")) packaging::del_opak_s(true);
    return false;
}

// A goods receipt from a supplier stands in the warehouse control file (JPK_MAG) with the
// supplier's document number, and the purchase VAT register's entry of a return to the
// supplier or of a purchase correction names the supplier's correcting document: either without it asks for the number before it
// is saved. False when the operator leaves the question with Esc (nothing is saved).
bool suppliers_number_given() {
    const std::string code = operation();
    const bool correction = code == "5" || code == "5a" || code == "5b" || code == "5c";
    // The question is skipped for the other codes, for orders, and when a number made of more than
    // blanks is already there, so an ordinary save passes straight through.
    if ((code != "4" && !correction) || L("lZamow") || !alltrim(T("_nr_obcy")).empty())
        return true;
    const int width = header_width("nr_obcego", 15);
    // The value is padded to the header's field width before editing, which gives the operator
    // room to type although the number is still blank.
    Value nr(platform::padr(T("_nr_obcy"), static_cast<size_t>(width)));
    const int top = 9, left = 8, right = 72;
    tk::WindowGuard win(tk::_rozwin(-2, top, left, top + 5, right, "Dokument obcy", Value(38)));
    term::devpos(top + 1, left + 2);
    term::devout(platform::text::_p("Brak numeru dokumentu obcego (") + alltrim(T("_dok_obcy")) +
                 ").");
    term::devpos(top + 2, left + 2);
    term::devout(platform::text::_p(correction
                                        ? "Korekta zakupu wymaga go w rejestrze VAT zakupo`w."
                                        : "Przyje`cie od dostawcy wymaga go w pliku JPK_MAG."));
    term::devpos(top + 4, left + 2);
    term::devout(platform::text::_p("Nr dok. obcego:"));
    // Confirming a blank field asks again, so there are two ways out: a number, or a refused read
    // that returns false before _nr_obcy is changed.
    while (alltrim(nr.as_str()).empty()) {
        if (!tk::read_one_field(top + 4, left + 18, nr, Value("@S40"), Value())) return false;
    }
    // The number typed here must also pass the supplier number check. If it is refused, _nr_obcy
    // stays blank, and the next attempt to save asks the question again.
    if (!documents::ok_nr_obcego(T("_dok_obcy"), nr.as_str(), T("_kontrahent"), D("_data_dok"),
                                 L("czy_edycja")))
        return false;
    set("_nr_obcy", nr);
    return true;
}

// Ctrl-W: the checks and the save; true when the document was saved.
bool save(const std::string& text_close) {
    // Packaging alone (crates received or returned) is a document's contents too.
    if (items() == 0 && !(L("czy_opak") && packaging::has_live_lines())) {
        tk::kom3(Value("Nie wprowadzono danych - brak mox`liwos`ci zapisu !"), 0, 0, 3);
        return false;
    }
    // The checks run before the confirmation, so the operator is not asked to confirm a document
    // that cannot be saved yet. Each refusal returns false with the closing flags unset, which
    // keeps the browse open.
    if (!suppliers_number_given()) return false;
    if (!orders::spr_cen_all()) return false;
    // Packaging is entered on a receipt only: its lines carry what the crates cost.
    if (L("czy_opak") && !packaging::op_spr_ceny(true)) return false;
    if (mv::num("p_query") > 1 && !tk::decyzja(true, Value("Czy zapisac` dane ?"))) return false;
    // The actual write comes last. zwrot_obr and czy_koniec are set only after it succeeds, so a
    // failed save looks to the key loop like any other key that stays in the document.
    if (!zapis_dan(L("czy_edycja"), L("czy_opak"), text_close)) return false;
    set("zwrot_obr", Value(true));
    set("czy_koniec", Value(true));
    // The save works in other areas, so the work table is selected again before control returns.
    select_tymczas();
    return true;
}

// Ctrl-F6: the received e-invoice shown by the outside viewer, started from its folder with an
// argument vector.
void view_einvoice() {
    // The viewer is looked for under the directory current at the moment of the key press, not
    // under a configured path.
    const std::string folder = std::filesystem::current_path().string() + "/KSEF/";
    const std::string viewer = "RAZAdezuruvezar.exe";
    if (!platform::fs::file(folder + viewer)) {
        tk::kom3(Value::array(
                     {Value("Brak programu do wizualizacji dokumento`w:"), Value(folder + viewer)}),
                 0, 0, 5);
        return;
    }
    // With ksef_imp closed or past its last record the file name is empty and the path ends at the
    // import folder; the file test below then decides whether the viewer is started.
    db::WorkArea* k = db::areas().find("ksef_imp");
    const std::string file = platform::suite::przeds_path(T("p_przds")) + "KSEF_XML/IMPORT/" +
                             alltrim(k && !k->eof() ? db::field_text(*k, "plik_xml") : "");
    const std::string path = platform::fs::map_path(file);
    if (!platform::fs::file(path)) {
        tk::kom3(Value::array({Value("Brak pliku:"), Value(path)}), 0, 0, 5);
        return;
    }
    platform::fs::RunOptions o;
    // The viewer runs from its own folder, while the invoice path is passed as its single
    // argument.
    o.workdir = folder;
    std::string why;
    // A negative result means the program did not run; the reason is filled in by run_program and
    // shown under the message.
    if (platform::fs::run_program({folder + viewer, path}, o, &why) < 0)
        tk::kom3(
            Value::array({Value("Nie powiodl`o sie` uruchomienie programu " + viewer), Value(why)}),
            0, 0, 3);
}

// What a key handler tells the loop: stay reads the next key, leave ends obrbrowse.
enum class After { stay, leave };

// Carries out one key. The switch comes first, then book_key, then Ctrl-F3, and the closing keys
// last, so a key claimed by an earlier step never reaches the save. A new key has to be placed
// with that order in mind.
After dispatch(int key, tk::TBrowse& b, const std::string& text_close) {
    const std::string code = operation();
    const bool zamow = L("lZamow");
    const bool zakup = code_in(code, "45a5b5c");
    // Taken once, before the key acts. The keys that need a current item test it and do nothing on
    // an empty document.
    const bool any = items() > 0;
    auto redisplay = [&b] {
        select_tymczas();
        tk::after(b);
    };
    switch (key) {
        case term::K_INS:
            if (mv::num("p_query") > 1 && !tk::decyzja(true, Value("Czy dodac` nowa` pozycje` ?")))
                return After::stay;
            // The totals are redrawn whether or not a line was added. Only an added line uses
            // after_added, which places it in the display; otherwise the ordinary redisplay is
            // enough.
            if (ins_poz("", 0)) {
                wysw_sumy(true);
                select_tymczas();
                tk::after_added(b);  // the new line under the earlier ones
                return After::stay;
            }
            wysw_sumy(true);
            redisplay();
            return After::stay;
        case 273:  // Alt-W
            if (!any) return After::stay;
            app::szukanko();
            redisplay();
            return After::stay;
        case term::K_DEL:
            if (!any) return After::stay;
            // The deletion runs only after a yes, because && stops at the first false. A refused
            // question or a failed _del_poz leaves the record position and the display as they
            // were.
            if (tk::decyzja(false, Value("Czy skasowac` pozycje` ?")) && _del_poz()) {
                db::WorkArea& t = tymczas();
                // Steps off the deleted record onto its successor. If it was the last one, the
                // skip reaches the end of the table and go_bottom falls back to the last record.
                t.skip(1);
                if (t.eof()) t.go_bottom();
                redisplay();
                // The lines below move up after a deletion, so all rows are read again, not just
                // the current one.
                b.refresh_all();
            }
            return After::stay;
        case -3:  // F4
            if (!any) return After::stay;
            stock::pisz_okno(field("material").as_str(), field("cena").as_num(),
                             static_cast<int>(field("magazyn").as_num()), false, true,
                             mv::value("spr_upr_08"));
            return After::stay;
        case -5:  // F6
            // The header can be re-opened for a new document only. A false result from nagl_mag
            // means the document was abandoned there, so the browse ends without going through
            // abandon().
            if (L("czy_edycja")) return After::stay;
            if (!nagl_mag(true)) return After::leave;
            return After::stay;
        case -9:  // F10
            // Purchases pass kind "4" and all other codes "2"; an order adds 2 as the third
            // argument. bylo_f10 is then set without looking at any result, so it records that the
            // window was opened, not that something changed.
            documents::add_info(Value(""), Value(zakup ? "4" : "2"), zamow ? Value(2) : Value());
            set("bylo_f10", Value(true));
            return After::stay;
        case term::K_ENTER:
            if (!any) return After::stay;
            edyc_poz();
            redisplay();
            return After::stay;
        case -24:  // Ctrl-F5
            if (!L("czy_opak")) return After::stay;
            packaging::shtymopak(9, 2, 17, 77, true, true, false, false, "");
            return After::stay;
        case -34:  // Alt-F5
            if (L("czy_opak")) packaging::op_zm_przyp(true, true);
            return After::stay;
        case -23:  // Ctrl-F4
            if (L("czy_opak")) packaging::op_pok_przyp();
            return After::stay;
        case 8:  // Ctrl-H
            if (!code_in(code, "4|5a|5b|5c")) return After::stay;
            {
                // The date goes through a local copy because arch_dat_k may change it in place.
                // Both the date and the returned value are written back, since the next call is
                // given zm_d_arc_k again.
                Value d = mv::value("_data_kont");
                const Value r = platform::suite::arch_dat_k(
                    mv::value("_kontrahent"), mv::value("_data_dok"), d, mv::value("zm_d_arc_k"));
                set("_data_kont", d);
                set("zm_d_arc_k", r);
            }
            return After::stay;
        case 291: {  // Alt-H
            Value d = mv::value("_data_zakl");
            const Value r =
                platform::suite::arch_dat_z(mv::value("_data_dok"), d, mv::value("zm_d_arc_z"));
            set("_data_zakl", d);
            set("zm_d_arc_z", r);
            return After::stay;
        }
        case -25:  // Ctrl-F6
            // The same condition decides whether browse_help_line offers Ctrl+F6; change both
            // together, or the help line will promise a key that does nothing.
            if (mv::value("DaneKSeF").is_array() && db::areas().find("ksef_imp")) view_einvoice();
            return After::stay;
        case 20:  // Ctrl-T
            if (zakup) {
                Value samo = mv::value("jpk_samo");
                tax::jpk_par_zak(samo);
                set("jpk_samo", samo);
            }
            return After::stay;
        case term::K_ESC:
            return abandon() ? After::leave : After::stay;
        case 4:  // Right
        case 6:  // End
            // Both keys do nothing on the last column; otherwise Right moves one column and End
            // goes to the last. Left and Home below mirror this at column 1.
            if (b.col_pos() < b.col_count()) key == 4 ? b.right() : b.pan_end();
            return After::stay;
        case 19:  // Left
        case 1:   // Home
            if (b.col_pos() > 1) key == 19 ? b.left() : b.pan_home();
            return After::stay;
        default:
            break;
    }
    // Keys not found in the switch are offered to book_key, and a true result means it has dealt
    // with the key.
    if (book_key(key, b)) return After::stay;
    if (key == -22) {  // Ctrl-F3
        // The search list has two columns, the line number three characters wide and the item
        // code. The blocks are evaluated per row, so they read the record current at that moment.
        // The browse is redisplayed only when the search returns true.
        Value blocks = Value::array({Value(platform::expr::make_block([](std::span<Value>) {
                                         return Value(platform::str(sales::l_p(), 3));
                                     })),
                                     Value(platform::expr::make_block(
                                         [](std::span<Value>) { return field("material"); }))});
        if (tk::szuk_lin(blocks, Value::array({Value(" Lp "), Value(" Towar ")}), "")) redisplay();
        return After::stay;
    }
    if (key == term::K_CTRL_W || tk::k_close(key))
        return save(text_close) ? After::leave : After::stay;
    return After::stay;
}

}  // namespace

// Builds the key help from the same parameters the handlers use, so it lists only what the current
// document offers. Codes below "4" and from "8" up share one text; "4" and the codes between, such
// as "5a", get the purchase text.
std::string browse_help_line() {
    const std::string code = operation();
    const bool ceny = L("sp_ceny");
    const bool edit = L("czy_edycja");
    const bool zamow = L("lZamow");
    const int kres = static_cast<int>(mv::num("sp_cz_kres"));
    // Ctrl+Z needs sp_cz_kres equal to 1 and sp_ceny off, and is withheld from a move (code "8")
    // when ob_mm_magi is on.
    const bool ctrl_z = !ceny && kres == 1 && !(L("ob_mm_magi") && code == "8");
    const bool kolektor = mv::num("nKolektor") > 0 && !ceny;
    std::string s;
    if (code < "4" || code >= "8") {
        s = "Ctrl+F1-Informacja,Ins-Dodaj,Enter-Edycja pozycji,Del-Kasowanie pozycji,"
            "F4-Informacja o towarze,F9-Zaokra`glenia,F10-Format,";
        if (!edit) s += ",F6-Okno,";
        if (!ceny && code == "1") {
            s += ",F7-Kopiowanie Pz'ki,";
            s += ",Alt+F7-Kopiowanie dokumentu Pw,";
        }
        s += ",Alt+H-Ustalenie daty dla danych zakl`adu";
        if (ctrl_z) s += ",Ctrl+Z-Magazyn przeszukiwania";
        if (kolektor && code_in(code, "13")) s += ",Ctrl+K-Raport kopiowania towaro`w z kolektora";
        s += ",Ctrl+W/Ctrl+Enter/Esc-Koniec";
        return s;
    }
    // The book column keys are left out for orders and when sp_kkol is 1.
    const bool kkol = !zamow && mv::num("sp_kkol") != 1;
    s = "Ins-Dodaj,Enter-Edycja pozycji,Del-Kasowanie pozycji,F4-Informacja o towarze,"
        "F9-Zaokra`glenia,F10-Format,";
    if (!zamow) s += "F3-Domys`lna kolumna ksie`gi,";
    if (kkol) {
        s += "F2-Kolumna ksie`gi dla pozycji,";
        s += "Ctrl+F2-Wartos`ci przesyl`ane do ksie`gi,";
    }
    if (!edit) s += "F6-Okno,";
    if (!zamow) s += "F8-Zmiana podatku,";
    if (L("czy_opak"))
        s += "Ctrl+F5-Opakowania,Alt+F5-Zmiana przypisania opakowania do towaru,"
             "Ctrl+F4-Informacja o przypisaniu opakowania do towaru,";
    s += zamow ? "Ctrl+F7-Kopiowanie towaro`w o stanie ponix`ej maksimum,"
               : "Alt+F7-Kopiowanie zamo`wien`,";
    s += "Ctrl+H-Ustalenie daty dla danych kontrahenta";
    s += ",Alt+H-Ustalenie daty dla danych zakl`adu";
    if (ctrl_z) s += ",Ctrl+Z-Magazyn przeszukiwania";
    // The substitute key is offered only on a new document with code "4" and with sp_ceny off.
    if (!ceny && !edit && code == "4") s += ",Ctrl+Y-Zamiennik do towaru";
    if (kolektor) s += ",Ctrl+K-Raport kopiowania towaro`w z kolektora";
    s += ",Ctrl+T-Parametry dla JPK (samofakturowanie)";
    if (mv::value("DaneKSeF").is_array() && db::areas().find("ksef_imp"))
        s += ",Ctrl+F6-Wizualizacja faktury";
    s += ",Ctrl+W/Ctrl+Enter/Esc-Koniec";
    return s;
}

// Runs the browse until a key ends it. The first argument is unnamed and has no effect. The result
// is true on each way out, so a caller tells a save from an abandoned document by zwrot_obr, which
// save() sets and abandon() does not.
bool obrbrowse(bool, const std::string& text_close) {
    const Value kolor = term::k_set_zestaw(Value(35));
    // Puts the earlier colour set back through its destructor, so it is restored on a normal
    // return and also when an exception passes through.
    struct ColourBack {
        Value k;
        ~ColourBack() { term::k_set_zestaw(k); }
    } back{kolor};
    tk::TBrowsePtr przeglad = build_browse();
    tk::TBrowse& b = *przeglad;
    bool pierwszy = true;
    int key = 0;
    for (;;) {
        const bool stable = tk::dbstabilize(b);
        if (stable) information_line();
        set("znaleziony", Value(true));
        const int kres = static_cast<int>(mv::num("sp_cz_kres"));
        // An empty document starts by acting as if Ins had been pressed, unless sp_cz_kres is 1 or
        // 4. pierwszy limits this to the opening; without it, giving up the first line would start
        // the insertion again at once and the operator could never leave.
        if (tymczas().eof() && stable && pierwszy && kres != 1 && kres != 4) {
            key = term::K_INS;
        } else if (L("zmien_p")) {
            // The tax amount of the item, in place, in the pass after F8.
            zm_pod_br();
            set("zmien_p", Value(false));
            // Only the current row is read again, and the pass ends without waiting for a key.
            b.refresh_current();
            continue;
        } else {
            key = term::e_inkey(0);
            if (tk::ifdelfresh(b)) continue;
        }
        pierwszy = false;
        // The browse's own movement has first claim on the key. Waiting keys are dropped after it,
        // except while zmien_p is pending, when the next pass goes to the tax amount and may still
        // need them.
        if (tk::obs_obiekt(key, b)) {
            if (!L("zmien_p")) term::clear_keyboard();
            continue;
        }
        After a = After::stay;
        try {
            // The copying keys are tried before the key table, inside the try block, so a failure
            // in them is reported in the same way.
            if (copy_key(key, b)) {
                term::clear_keyboard();
                continue;
            }
            a = dispatch(key, b, text_close);
        } catch (const platform::RuntimeError& err) {
            // A routine not available yet: the operator is told, the document stays as it is.
            tk::kom3(Value(tk::failure_text(err)), 0, 0, 3);
            // The failed routine may have stopped in any work area, so the work table is selected
            // and the display renewed before the loop goes on. The result is still stay, because
            // the assignment from dispatch did not take place.
            select_tymczas();
            tk::after(b);
        }
        if (a == After::leave) return true;
        if (!L("zmien_p")) term::clear_keyboard();
    }
}

namespace {
const platform::expr::Registrar reg_obrbrowse("OBRBROWSE", [](platform::expr::Args& a) {
    // Anything but a logical first argument counts as false.
    return Value(obrbrowse(a[0].is_log() && a[0].log(), a[1].as_str()));
});
}  // namespace

}  // namespace warehouse
