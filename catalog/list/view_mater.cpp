// The goods list VIEW_MATER: set-up, main loop with the lower windows, and exit.
//
// The list is a full-screen browse over the goods cards (filt "11") of STAN_MAG of the current
// enterprise and branch, with the information pane or one of six related windows of the
// current goods item below it. It runs as the goods register ("edycja") or as the picker
// ("wybor"). A call keeps the VAT-rate table of kind 3 in force and gives the caller's table
// back on exit, with the selected work area, the order of STAN_MAG, the screen, the key-help
// line, the cursor, the colour set and the positive-stock switch; only the order it was left in
// (and the big-window switch) outlive it.
//
// Each pass of the loop brings the browse to a stable state, keeps the lower part of the
// screen in step with the current goods item and reads one key, which goes to the browse's
// navigation first and then to the key dispatch (list_keys.cpp).
#include "catalog/catalog.h"
#include "catalog/list/list_internal.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

namespace detail {

// Order number the list opens in. It starts at 2, set_up() and position_on_entry() read it, and
// leave() writes back the order the user ended in. Being a static reference, it is shared by all
// runs of the list.
int& indeks_() {
    static int v = 2;
    return v;
}
// While true, the browse reaches down to rows_ - 5 instead of rows_ - 16, and stable_pass()
// neither opens nor draws anything below it. The value carries over from one run to the next.
bool& duze_okno() {
    static bool v = false;
    return v;
}

namespace {

// A variable that is absent or not numeric gives the fallback; a fraction is cut off by the cast.
int memvar_int(std::string_view name, int fallback) {
    const Value* v = memvar::find(name);
    return v && v->is_num() ? static_cast<int>(v->num()) : fallback;
}

bool is_type(std::string_view name, char type) {
    return memvar::type_of(name) == type;
}

}  // namespace

GoodsList::GoodsList(std::string_view tryb, const ViewMaterArgs& args)
    : tryb_(tryb), a_(args), w_(stock::stan_mag()), scope_(w_) {
    // Held apart from a_ because window_entry() empties it once the barcode window has used it.
    aNewTowar_ = a_.aNewTowar;
}

bool GoodsList::edycja() const {
    // Reads the memory variable, not tryb_, and tests just the beginning, so a longer mode name
    // starting with "edycja" counts as the register too.
    return memvar::text("_tryb").rfind("edycja", 0) == 0;
}

bool GoodsList::lower_wanted() const {
    for (bool wish : wish_)
        if (wish) return true;
    return false;
}

// Returns false only when the list is refused for want of active VAT rates. run() then skips
// leave(), so anything changed before that point must also be undone in the refusing branch
// itself.
bool GoodsList::set_up() {
    // The layout hangs on these two sizes. With maxrow() at 24 and no _DefRows, rows_ is 25: the
    // browse takes rows 3 to 9 (25 - 16) and the lower frame rows 11 to 22 (25 - 14 to 25 - 3).
    rows_ = memvar_int("_DefRows", term::maxrow() + 1);
    cols_ = memvar_int("_DefCols", term::maxcol() + 1);
    // From here each old setting is kept in a member before or while it is changed, since leave()
    // restores from these members alone.
    obs_ = db::areas().current_area();
    kursor_ = term::setcursor(0);
    kolor_ = term::k_set_zestaw(Value(35));
    czy_set_ = a_.nr_mag_set.has_value();
    o_flt_plus_ = flt_plus();
    czy_pelu_ = memvar::log("czy_pelu");

    // The country must be read before the rate table is switched: it goes back together with
    // old_kind_, which the next call fills in. The refusal needs both a true result from
    // ini_stawki() and a count of zero active rates.
    old_panstwo_ = suite::osskraj();
    if (suite::ini_stawki(3, "", &old_kind_) && suite::liczbaaktptu() == 0) {
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        const std::string mat_filtr = memvar::text("mat_filtr");
        if (!alltrim(mat_filtr).empty()) {
            // cmfilter() is given no work area, so the guard makes STAN_MAG the current one for
            // the call and then puts the caller's selection back.
            db::AreaGuard g(w_.number());
            db::cmfilter(std::string_view(mat_filtr));
        }
        suite::ini_stawki(old_kind_, old_panstwo_);
        term::setcursor(kursor_);
        term::k_set_zestaw(kolor_);
        return false;
    }
    bTabInd_ = dajbtabind(Value("stan_mag"));
    // The warehouse number is kept as text three characters wide, so 7 becomes two blanks and "7".
    if (czy_set_) memvar::assign("filt_o_mag", Value(str(*a_.nr_mag_set, 3)));
    const bool unik = memvar::log("p_unik_plu");
    // Titles by order number, the first for order 1. Places without a title must stay, or the
    // later ones would shift: stable_pass() takes entry order - 1.
    aTabPorz_ = {text::_p("Wg grupy (Alt+<mtuwp>) i skro`tu"),
                 text::_p("Wg skro`tu"),
                 "Wg nazwy",
                 " ",
                 "Wg nr magazynu",
                 " ",
                 "Wg PLU",
                 unik ? "Wg nazwy fiskalnej" : "Wg magazynu i nazwy fiskalnej",
                 "Wg kodu kreskowego",
                 "",
                 "",
                 "Wg PLU"};
    memvar::assign("flt_m_oper", Value(suite::daj_mag_op()));
    memvar::assign("_tryb", Value(tryb_));

    if (a_.czy_fk) {
        // Failing to open the account tables does not stop the list. Clearing czy_fk drops Alt+F9
        // from the main help line, which is built further down, and keeps leave() from closing a
        // set that was not opened.
        if (!db::_open_set("FK_STAT | FK_KONTA | FK_OBR", "SSS")) {
            tk::kom3(Value("Opcja przegla`du i przypisywania kont be`dzie niedoste`pna !"), 0, 0,
                     3);
            a_.czy_fk = false;
        } else {
            suite::ini_fk(suite::przeds(), suite::zaklad());
        }
    }
    // Help line and screen are saved before the first frame is drawn; saved later, leave() would
    // bring back parts of the list.
    a_statline_ = tk::savestatline();
    ekr_ = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    build_statlines();
    tk::statline(stat_tab_);
    tk::_rozwin(-2, 0, 0, rows_ - 3, cols_ - 1, "", Value(32));
    tk::frame_top_text(0, 0, padc(text::_p("Lista przedmioto`w obrotu"), cols_ - 25),
                       term::k_set_kolor(0, Value(32), 11), 0, cols_ - 1);

    db::areas().select_area(w_.number());
    // The saved filter settings go into the list's own variables (a restore would make
    // publics, which the list's privates hide); a list fixed to one warehouse keeps it.
    const bool restored = goods::restore_saved_filter();
    if (czy_set_) memvar::assign("filt_o_mag", Value(str(*a_.nr_mag_set, 3)));
    // The filter is set before the browse is built and positioned, so the entry position is sought
    // among the cards it lets through.
    zrob_filtr(czy_set_, Value(), restored);

    tk::_rozwin(1, 2, 1, rows_ - 15, cols_ - 2, "", Value(35));
    build_browse();
    // The order found on entry is noted before the list's own is set. leave() puts it back for the
    // caller, while the list's last order goes to indeks_().
    ind_open_ = w_.order_number();
    w_.set_order(indeks_());
    position_on_entry();

    // The first column holds the marks and is frozen; a fiscal list freezes PLU, its second
    // column, as well. Starting from column 1, the cursor now stands on "Grupa": column 2, or 3 in
    // a fiscal list.
    b_->set_col_pos(b_->col_pos() + 1);
    b_->set_freeze(1);
    if (a_.fiskal) {
        b_->set_col_pos(b_->col_pos() + 1);
        b_->set_freeze(b_->freeze() + 1);
    }
    // Moves the cursor to the column the order sorts by. Order 3, for example, goes from 2 to 5,
    // "Nazwa przedmiotu obrotu", or from 3 to 6 in a fiscal list. PLU stands in another place in a
    // fiscal list, hence the separate steps for orders 7, 8 and 12. A column added or moved in
    // build_browse() needs these numbers changed too.
    switch (w_.order_number()) {
        case 2:
            b_->set_col_pos(b_->col_pos() + 1);
            break;
        case 3:
            b_->set_col_pos(b_->col_pos() + 3);
            break;
        case 5:
            b_->set_col_pos(b_->col_pos() + 2);
            break;
        case 7:
        case 12:
            if (a_.fiskal)
                b_->set_col_pos(2);
            else
                b_->set_col_pos(b_->col_pos() + 5);
            break;
        case 8:
            b_->set_col_pos(b_->col_pos() + (a_.fiskal ? 5 : 6));
            break;
        case 9:
            b_->set_col_pos(b_->col_pos() + 4);
            break;
        default:
            break;
    }
    tk::_rozwin(1, rows_ - 14, 1, rows_ - 3, cols_ - 2, "", Value(38));
    wypisz_okno(1);
    // The key this queues, or the dodkoddod_ step it sets, is taken up by the first passes of
    // run().
    if (aNewTowar_.is_array()) new_goods_request();
    return true;
}

// Composes help text only; leaving an entry out here does not by itself switch its key off. It
// must run after czy_fk, czy_set_, czy_pelu_ and _tryb have their final values, because the text
// is not rebuilt later.
void GoodsList::build_statlines() {
    const bool wszyst = a_.czy_wszyst;
    const bool ed = edycja();
    const bool ceny = memvar::log("sp_ceny");
    // Shared by all four help lines. Ctrl+Enter is listed as a way out in the plain list, but as
    // "choose all" when czy_wszyst is set, so it appears in one place or the other.
    std::string exit = ",Ctrl+W/Esc";
    if (!wszyst) exit += "/Ctrl+Enter";
    exit += "-Wyjs`cie";
    if (wszyst) exit += ",Ctrl+Enter-Wybo`r wszystkich";
    const std::string marks = ",+-Oznacz/Odznacz, Prawy Alt minus-Usun` wszystkie oznaczenia";

    std::string s =
        "Ctrl+F1-Informacja,Ins-Dodanie przedm. obrotu,Ctrl+Ins-Tworzenie przedm. obrotu na "
        "podstawie istnieja`cego";
    if (!czy_set_) s += ",F6-Przeniesienie";
    s += exit;
    if (ed) {
        s += ",Del-Usunie`cie przedm. obr.,Enter/F4-Edycja";
        s += ",F2-Sumowanie il. analit.,F3/Ctrl+F5-Pel`na nazwa,Alt+F4-Zmiana skro`tu";
        if (!ceny) s += ",F9-Kasowanie analityk o zerowych ilos`ciach lub cenach";
        if (suite::pikuprawn() > 4) s += ",ALT+V-Zmiana stawek VAT w magazynach";
    } else {
        s += ",Enter-Wybo`r";
        if (wszyst) s += marks;
        s += ",F4-Edycja,F3/Ctrl+F5-Pel`na nazwa";
    }
    if (!czy_set_) s += ",F8/Alt+F8-Zakl`adanie filtra,";
    s += ",Alt+F7-Stan mag. wart.";
    s += ",Alt+M/W/U/T/P-Pierwszy Material`/Wyr.got./Usl`uga/Tow.handl./Opakowanie";
    s += ",Ctrl+F3-Szukanie liniowe";
    if (a_.czy_fk) s += ",Alt+F9-Okno towaru/Konta";
    s += ",Ctrl+F7-Grupa towarowa towaru";
    if (!a_.fiskal) s += ",Alt+F5-Rezerwacja towaru";
    s += ",Ctrl+F8-Wys`wietlanie informacji o PKWiU/SWW";
    s += ",Ctrl+K-Opis koloro`w";
    if (a_.czy_opak) s += ",Ctrl+F6-Okno towaru/Opakowania";
    if (!a_.fiskal) s += ",Ctrl+F4-Dodatkowe dane";
    if (!ceny && is_kodykr()) s += ",Ctrl+B-Dodatkowe kody kreskowe";
    const int cz_kres = memvar_int("sp_cz_kres", 0);
    if (!ceny && (cz_kres == 1 || cz_kres == 3) && !a_.lCzyMagWyd)
        s += ",Ctrl+Z-Magazyn przeszukiwania";
    if (!ceny) s += ",Alt+Q-Wyliczenie mox`liwej ilos`ci receptury do wyprodukowania";
    s += ",Ctrl+P-Stany dodatnie (przel`a`cznik)";
    if (a_.czy_zamien) s += ",Ctrl+Y-Zamienniki";
    s += ",Ctrl+F2-Definiowalne dodatkowe dane,Ctrl+N-Dux`e/mal`e okno";
    s += ",Ctrl+T-Okno towaru/towaro`w powia`zanych";
    s += ",Alt+I-Ilos`c` z uwzgle`dnieniem rezerwacji";
    s += ",Ctrl+Q-Szukanie zaszyfrowanego towaru z ZUX";
    s += ",Ctrl+O-Wydruk niedoboro`w,Ctrl+U-Karta magazynowa,Alt+R-Rezerwacje";
    if (czy_pelu_) s += ",Alt+Y-Opakowania powia`zane";
    s += ",Shift+F9-Oznaczenie grupy towarowo-usl`ugowej (GTU) towaru";
    s += ",Ctrl+F9-Generator oznaczania grup towarowo-usl`ugowych (GTU)";
    s += ",Shift+F5-Obliczenie wszystkich cen minimalnych";
    stat_tab_ = s;

    // The three window lines.
    enum { kKont, kOpak, kPow };
    // Three lines serve four windows: the kPow line is shown for both linked goods and linked
    // packaging. The barcode and substitute windows have none and leave the current line standing.
    std::string line[3];
    for (int l = 0; l < 3; ++l) {
        std::string t = "Ctrl+F1-Informacja,Ins-Dodanie przedm. obrotu, F6-Przeniesienie" + exit;
        if (ed) {
            t += l == kKont ? ",Del-Usunie`cie przedm. obr.,Enter/F4/Tab-Konta,"
                            : ",Del-Usunie`cie przedm. obr.,,Enter/F4/Tab-Opakowania,";
            t += ",F2-Sumowanie il. analit.,F3/Ctrl+F5-Pel`na nazwa,Alt+F4-Zmiana skro`tu";
            if (!ceny) t += ",F9-Kasowanie analityk o zerowych ilos`ciach lub cenach";
        } else {
            t += ",Enter-Wybo`r";
            if (wszyst) t += marks;
            t += ",F4-Edycja,F3/Ctrl+F5-Pel`na nazwa";
        }
        if (l == kKont) {
            t += ",F7-Stany analityczne";
            if (!czy_set_) t += ",F8/Alt+F8-Zakl`adanie filtra";
            t += ",Alt+F7-Stan mag. wart.";
        } else {
            t += ",F7-Stany analityczne,F8/Alt+F8-Zakl`adanie filtra,Alt+F7-Stan mag. wart.";
        }
        t += ",Alt+M/W/U/T/O-Pierwszy Material`/Wyr.got./Usl`uga/Tow.handl./Opakowanie";
        t += ",Ctrl+F3-Szukanie liniowe,Alt+F9-Okno towaru/Konta";
        t += ",Ctrl+F7-Grupa towarowa towaru";
        if (!a_.fiskal) t += ",Alt+F5-Rezerwacja towaru";
        t += ",Ctrl+F8-Wys`wietlanie informacji o PKWiU/SWW";
        if (a_.czy_opak) t += ",Ctrl+F6-Okno towaru/Opakowania";
        if (l == kPow) {
            t += ",Ctrl+T-Okno towaru/towaro`w powia`zanych";
            t += ",Ctrl+F2-Definiowalne dodatkowe dane";
        } else {
            t += ",Ctrl+F2-Definiowalne dodatkowe dane";
            if (l == kKont && !ceny)
                t += ",Alt+Q-Wyliczenie mox`liwej ilos`ci receptury do wyprodukowania";
            t += ",Ctrl+T-Okno towaru/towaro`w powia`zanych";
        }
        t += ",Alt+I-Ilos`c` z uwzgle`dnieniem rezerwacji";
        t += ",Ctrl+Q-Szukanie zaszyfrowanego towaru z ZUX";
        line[l] = t;
    }
    stat_tab_kont_ = line[kKont];
    stat_tab_opak_ = line[kOpak];
    stat_tab_pow_ = line[kPow];
}

// The browse itself knows nothing of the table: its movement and its empty test come from the
// blocks set here. They capture this, so the browse must not be used after the GoodsList is gone.
void GoodsList::build_browse() {
    b_ = tk::tbrowsedb(3, 2, rows_ - 16, cols_ - 3);
    // The same browse object wrapped as a Value; both handles share its ownership.
    przeglad_ = Value(std::static_pointer_cast<Object>(b_));
    b_->head_sep = "\xC2\xC4";
    b_->col_sep = "\xB3 ";
    b_->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    b_->empty_test = [this] { return w_.eof(); };
    b_->go_top_block = Value(expr::make_block([this](std::span<Value>) {
        scope_.top();
        return Value();
    }));
    b_->go_bottom_block = Value(expr::make_block([this](std::span<Value>) {
        scope_.bottom();
        return Value();
    }));
    b_->skip_block = Value(expr::make_block([this](std::span<Value> args) {
        // Called without a count, the block moves one row. scope_.skip() also gets the last key
        // read and the bTabInd_ entry of the current order, so order 3 takes the third entry;
        // order 0 or one past the end of the array passes nil. What skip() returns goes back to
        // the browse as the distance moved.
        const long n = args.empty() ? 1 : static_cast<long>(args[0].as_num());
        const int order = w_.order_number();
        Value block;
        if (bTabInd_.is_array() && order >= 1 &&
            static_cast<size_t>(order) <= bTabInd_.arr().size())
            block = bTabInd_.at(static_cast<size_t>(order));
        return Value(static_cast<double>(scope_.skip(n, key_, block)));
    }));
    const Value colours(expr::make_block([](std::span<Value>) { return tow_kolory(); }));
    db::WorkArea* w = &w_;
    const auto col = [&](std::string heading, std::function<Value()> fn, bool coloured = true) {
        b_->add_column(
            tk::tbcolumn(std::move(heading), std::move(fn), coloured ? colours : Value()));
    };
    if (a_.czy_oznacz && a_.czy_oznacz->is_array()) {
        // The caller's own array is read through the pointer each time a cell is drawn, so marks
        // changed meanwhile show at the next drawing. The array must stay alive as long as the
        // browse. Marks are record numbers, and an entry that is not numeric is passed over.
        Value* marks = a_.czy_oznacz;
        col(
            " ",
            [w, marks]() {
                if (!marks->is_array()) return Value(" ");
                const double r = w->recno();
                for (const Value& m : marks->arr())
                    if (m.is_num() && m.num() == r) return Value(tk::kody_ramek("*"));
                return Value(" ");
            },
            true);
    } else {
        // A list without marks still gets an empty first column, so that the column numbers and
        // the freeze in set_up() hold for both kinds.
        col(
            "", [] { return Value(""); }, false);
    }
    // The returned function keeps the bare pointer to the name, not a copy of the text, so pass
    // string literals only.
    const auto field = [w](const char* name) {
        return [w, name]() { return db::field_value(*w, name); };
    };
    if (a_.fiskal) col("PLU", field("plu"));
    col("Grupa", [w]() { return Value(jaka_grupa(db::field_text(*w, "grupa"))); });
    col(text::_p("Skro`t"), [w]() {
        return Value(transform(db::field_value(*w, "material"), memvar::text("sp_pict")));
    });
    col("Mag", field("magazyn"));
    col("Nazwa przedmiotu obrotu", field("nazwa_mat"));
    col("Kod kreskowy", [w]() {
        const std::string k = db::field_text(*w, "kodpaskowy");
        // Padded to 13 characters, or left at its own length when sp_kod128 is on, as such codes
        // may be longer.
        return Value(padr(k, memvar::log("sp_kod128") ? static_cast<int>(k.size()) : 13));
    });
    if (!a_.fiskal) col("PLU", field("plu"));
    col("Nazwa fis.", field("nazwa_fis"));
}

// Puts the table back onto a goods card of the branch after a positioning that left it.
void GoodsList::settle() {
    // Being on a card of the branch is the normal case and leaves the record alone; past the end
    // of the table there is no key to compare, so the last card is taken.
    if (scope_.on_card()) return;
    if (w_.eof()) {
        scope_.bottom();
        return;
    }
    const std::string here =
        db::field_text(w_, "przeds") + db::field_text(w_, "zaklad") + db::field_text(w_, "filt");
    // Text comparison tells which side of the branch the record lies on. With the prefix "010211",
    // a record giving "010111" leads to the first card and one giving "010311" to the last. A
    // record with an equal key that is still no card of the scope also goes to the last.
    if (here < scope_.prefix())
        scope_.top();
    else
        scope_.bottom();
}

void GoodsList::position_on_entry() {
    // A record number given by the caller wins over a search text, and the text over the plain
    // start at the first card. Each way may end outside the branch or past the end, which settle()
    // then puts right.
    if (a_.rek_pocz) {
        w_.go_to(*a_.rek_pocz);
    } else if (!alltrim(a_.wybr_m).empty()) {
        // The text is looked up by order 2 whatever order the list uses. The end-of-file state and
        // the record number are read before the order changes, since the list's own order is then
        // set and the record reached by number.
        w_.set_order(2);
        w_.seek(Value(text::_pl(scope_.prefix() + a_.wybr_m)), true);
        const bool at_end = w_.eof();
        const uint32_t r = w_.recno();
        w_.set_order(indeks_());
        w_.go_to(r);
        if (at_end) w_.go_bottom();
    } else {
        w_.seek(Value(text::_pl(scope_.prefix())));
        // With no key found the table stands past its end; one step back gives settle() a real
        // record to compare, if there is one.
        if (w_.eof()) w_.skip(-1);
    }
    settle();
}

// Turns the caller's request into the first action of the list. It uses element 1 as the code, 2
// as the warehouse, 4 as the barcode and 5 as the flag to look for an existing card. The order is
// put back at the end, and the record is the card found or the entry one.
void GoodsList::new_goods_request() {
    const uint32_t entry = w_.recno();
    const int order = w_.order_number();
    w_.set_order(4);
    Array& req = aNewTowar_.arr();
    uint32_t back = entry;
    // Counts from 1, as the callers do, and gives nil for a missing element, so a short request
    // does not read past the array.
    const auto element = [&req](size_t i) { return i <= req.size() ? req[i - 1] : Value(); };
    // The code and the warehouse as the order holds them (13 characters, then 3 digits),
    // however the caller gives them: a collector passes the code as read and a plain number.
    const std::string wanted_key = padr(element(1).as_str(), 13) + str(element(2).as_num(), 3);
    // A request with fewer than five elements, a false flag or a card that is not found all lead
    // to Ins. For code "AB1" and warehouse 7 the key sought is the branch prefix, "AB1" with ten
    // blanks, then two blanks and "7".
    if (req.size() >= 5 && element(5).as_log() &&
        w_.seek(Value(text::_pl(scope_.prefix() + wanted_key))) && !w_.eof()) {
        back = w_.recno();
        const std::string main = db::field_text(w_, "kodpaskowy");
        // Padded to the field's width so that it compares with the text read from the card;
        // trailing blanks would otherwise make equal codes differ.
        const std::string wanted = padr(element(4).as_str(), db::field_width(w_, "kodpaskowy"));
        // A card that already has another main barcode goes the way of the additional codes, when
        // is_kodykr() allows it: run() then sends Ctrl+B and Tab. A blank or equal main barcode
        // opens the card with F4 instead.
        if (!alltrim(main).empty() && main != wanted && is_kodykr())
            dodkoddod_ = 1;
        else
            term::push_key(term::K_F4);
    } else {
        term::push_key(term::K_INS);
    }
    w_.set_order(order);
    w_.go_to(back);
}

// run() calls this on a normal end and on an exception, but not after set_up() has returned false.
// It relies on set_up() having filled the saved members.
void GoodsList::leave() {
    suite::ini_stawki(old_kind_, old_panstwo_);
    if (a_.czy_fk) {
        suite::fk_release();
        db::_close_set("FK_STAT");
    }
    // Must come before the caller's order is restored just below, or the list would remember that
    // one instead of its own.
    indeks_() = w_.order_number();
    {
        db::AreaGuard g(w_.number());
        w_.set_order(ind_open_);
        // The filter survives only when all goods were chosen with Ctrl+Enter in a czy_wszyst
        // list; any other way out clears it.
        if (!(a_.czy_wszyst && key_ == term::K_CTRL_ENTER))
            w_.set_filter("");
        else if (!w_.filter_text().empty())
            // The caller walks the chosen goods under this filter after the list's own state
            // variables have ended with it.
            w_.set_filter(filter_standing_alone(w_.filter_text()));
        // The scope call is made with order 4 in force, the one new_goods_request() seeks by, and
        // the order restored for the caller is then set again.
        const int order = w_.order_number();
        w_.set_order(4);
        db::db_set_scope(w_, 255, Value());
        w_.set_order(order);
    }
    db::areas().select_area(obs_);
    term::k_set_zestaw(kolor_);
    term::restscreen(0, 0, term::maxrow(), term::maxcol(), ekr_);
    tk::reststatline(a_statline_);
    term::setcursor(kursor_);
    s_flt_plus(Value(o_flt_plus_));
}

// ---- The loop ----------------------------------------------------------------------------

void GoodsList::recipe_note() {
    const std::string note = recipe_mark(db::field_text(w_, "skladniki"),
                                         static_cast<int>(db::field_num(w_, "typ_rec")));
    tk::frame_top_text(0, 57, note, term::k_set_kolor(0, Value(32), 11), 0, cols_ - 1);
}

void GoodsList::follow_layout() {
    // old_d_okno_ is the layout on the screen and duze_okno() the one wanted; nothing is redrawn
    // until they differ.
    if (old_d_okno_ == duze_okno()) return;
    if (!duze_okno())
        term::restscreen(11, 1, rows_ - 4, cols_ - 2, oknodolne_);
    else
        oknodolne_ = term::savescreen(11, 1, rows_ - 4, cols_ - 2);
    b_->n_bottom = duze_okno() ? rows_ - 5 : rows_ - 16;
    b_->configure();
    old_d_okno_ = duze_okno();
    tk::_rozwin(1, b_->n_top - 1, 1, b_->n_bottom + 1, cols_ - 2, "", Value(35));
    tk::after(*b_);
    tk::dbstabilize(*b_);  // the keys that follow find the list drawn and stable
    db::areas().select_area(w_.number());
}

// Builds the key by which a window finds the lines of the current goods. For material "AB1",
// warehouse 7 and price 12.5 with sp_ceny on, the packaging key is the code padded to 13, the
// warehouse in 3 and "12.50" right-aligned in 13: 29 characters. With sp_ceny off the price part
// is 0.00, and the accounts key drops it and has 16.
std::string GoodsList::goods_key(int i) {
    const std::string mat = padr(db::field_text(w_, "material"), 13);
    const std::string mag = str(db::field_num(w_, "magazyn"), 3);
    const bool ceny = memvar::log("sp_ceny");
    const double cena = db::field_num(w_, "cena");
    const std::string p = str(ceny ? e_round(cena, 2) : 0.0, 13, 2);
    switch (i) {
        case kAccounts:
            return mat + mag + (ceny ? str(cena, 13, 2) : std::string());
        case kBarcodes:
            return mat + mag;
        case kSubstitutes:
            // Price before warehouse, the reverse of the packaging key. The sales-line
            // substitution cuts its keys in this order as well: 13, 13 and 3 characters.
            return mat + p + mag;
        default:
            return mat + mag + p;
    }
}

// Every kind of window leaves its state in the one member przeglad2_, so just one can be open at a
// time. The default branch here stands for substitutes, while in goods_key() it stands for the
// packaging kinds; a new kind needs its own case in each switch.
void GoodsList::open_window(int i) {
    const std::string k = goods_key(i);
    switch (i) {
        case kAccounts:
            przeglad2_ = suite::inishkonta("MATKONTA", k);
            tk::statline(stat_tab_kont_);
            break;
        case kPackaging:
            przeglad2_ = packaging::inishopak(k);
            tk::statline(stat_tab_opak_);
            break;
        case kLinkedGoods:
            przeglad2_ = packaging::inishopak(k, false, false);
            tk::statline(stat_tab_pow_);
            break;
        case kLinkedPackaging:
            przeglad2_ = packaging::inishopak(k, false, false, true);
            tk::statline(stat_tab_pow_);
            break;
        case kBarcodes:
            przeglad2_ = inishkody(k, true);
            break;
        default:
            przeglad2_ = inishzam(k, true);
            break;
    }
}

// Moves an open window to the current goods without opening it anew. The flags passed must match
// those used in open_window() for the same kind.
void GoodsList::refresh_window(int i) {
    const std::string k = goods_key(i);
    switch (i) {
        case kAccounts:
            suite::freshshkonta(przeglad2_, "MATKONTA", k);
            break;
        case kPackaging:
            packaging::freshshopak(przeglad2_, k);
            break;
        case kLinkedGoods:
            packaging::freshshopak(przeglad2_, k, false);
            break;
        case kLinkedPackaging:
            packaging::freshshopak(przeglad2_, k, false, true);
            break;
        case kBarcodes:
            freshshkody(przeglad2_, k);
            break;
        default:
            freshshzam(przeglad2_, k);
            break;
    }
}

// przeglad2_ must still belong to window i, which holds as long as closing comes before the next
// opening.
void GoodsList::close_window(int i) {
    switch (i) {
        case kAccounts:
            suite::closeshkonta(przeglad2_);
            break;
        case kPackaging:
        case kLinkedGoods:
        case kLinkedPackaging:
            packaging::closeshopak(przeglad2_);
            break;
        case kBarcodes:
            closeshkody(przeglad2_);
            break;
        default:
            closeshzam(przeglad2_);
            break;
    }
    // Undoes the help line set in open_window(). The test relies on the enumerators up to
    // kLinkedPackaging being the windows that set one; a new window with a help line must stand
    // among them.
    if (i <= kLinkedPackaging) tk::statline(-1);
}

// Closes what is open but no longer wanted. stable_pass() runs it before open_windows(): opened
// first, the new window would overwrite przeglad2_ and the old one could no longer be closed. It
// also runs in the big layout.
void GoodsList::close_windows() {
    for (int i = 0; i < kLowerCount; ++i)
        if (shown_[i] != wish_[i] && (!wish_[i] || innydol_)) {
            if (shown_[i]) close_window(i);
            shown_[i] = false;
        }
}

// Not reached in the big layout, so a wish made there waits and is met when the small layout
// returns.
void GoodsList::open_windows() {
    for (int i = 0; i < kLowerCount; ++i)
        if (shown_[i] != wish_[i]) {
            if (wish_[i]) open_window(i);
            shown_[i] = wish_[i];
        }
}

void GoodsList::draw_pane() {
    for (int i = 0; i < kLowerCount; ++i)
        if (wish_[i]) {
            refresh_window(i);
            // The first wanted window takes the whole lower part; the information pane is drawn
            // only when none is wanted.
            return;
        }
    tk::_rozwin(1, rows_ - 14, 1, rows_ - 3, cols_ - 2, "", Value(38));
    wypisz_okno(1);
    wypisz_okno(2, a_.WyswIlCeny);
}

// Done once the browse is stable, so that fast movement through the list does not refresh the
// lower part for every row passed. The layout is settled first, because the windows are drawn into
// the space it leaves.
void GoodsList::stable_pass() {
    recipe_note();
    follow_layout();
    close_windows();
    if (!duze_okno()) {
        open_windows();
        draw_pane();
    }
    const int order = w_.order_number();
    if (order != 0) {
        // Order 12 borrows the title of order 7, both being by PLU; orders above 12 get an empty
        // title. With no order in force the search pattern is not shown.
        const int shown = order == 12 ? 7 : order;
        tk::daj_wzorzec(Value(szukanie_),
                        Value(shown <= 12 ? aTabPorz_[static_cast<size_t>(shown - 1)] : ""));
        // Said once the typing stops: a key waiting would close the note unread.
        if (memvar_int("sp_szuk_ko", 0) == 2 && !znaleziony_ && text_cz_kres_.empty() &&
            term::nextkey() == 0)
            tk::kom3(Value("Brak szukanego towaru!"), 0, 0, 3);
    }
}

// True when the list ended by a key other than Esc; false after Esc or a refused set-up. key_
// still holds the last key, which leave() also looks at.
bool GoodsList::run() {
    if (!set_up()) return false;
    try {
        for (;;) {
            const bool stable = tk::dbstabilize(*b_);
            db::areas().select_area(w_.number());
            if (stable) stable_pass();
            // Reset after stable_pass() has read them, so a failed search is reported for one pass
            // and not again at the next key.
            text_cz_kres_.clear();
            znaleziony_ = true;
            // An empty list goes straight to adding goods. The end-of-file state counts only when
            // the browse is stable, as the table may stand anywhere during drawing.
            if (w_.eof() && stable) {
                key_ = term::K_INS;
            } else if (dodkoddod_ == 1) {
                key_ = term::K_CTRL_B;
                dodkoddod_ = 2;
            } else if (dodkoddod_ == 2) {
                key_ = term::K_TAB;
            } else {
                key_ = term::e_inkey(0);
                // When this returns true the key just read is dropped and the browse is brought to
                // a stable state again before another is read.
                if (tk::ifdelfresh(*b_)) continue;
            }
            db::areas().select_area(w_.number());
            if (tk::obs_obiekt(key_, *b_)) continue;
            if (dispatch() == Next::End) break;
            db::areas().select_area(w_.number());
        }
    } catch (...) {
        // An exception must not leave the caller with the list's filter, order and screen, so the
        // state is given back before it is passed on.
        leave();
        throw;
    }
    leave();
    return key_ != term::K_ESC;
}

Next GoodsList::window_entry() {
    int which = -1;
    // The last wish set wins here, while draw_pane() takes the first; the two agree as long as a
    // single wish is set.
    for (int i = 0; i < kLowerCount; ++i)
        if (wish_[i]) which = i;
    if (which < 0) return Next::Loop;
    const bool packaging_item = db::field_text(w_, "grupa") == "o";
    if (suite::blokada(3)) return Next::Loop;
    // Goods of group "o" are packaging themselves, so the packaging windows are not entered for
    // them.
    if ((which == kPackaging || which == kLinkedPackaging) && packaging_item) return Next::Loop;
    // The list's highlight changes while the lower window takes the keys and is set back after the
    // switch, unless the list ends: leave() then restores the whole screen anyway.
    tk::hilite(*b_, 1, false);
    tk::hilite(*b_, 3, true);
    bool ends = false;
    const std::string k = goods_key(which);
    switch (which) {
        case kAccounts: {
            bool changed = false;
            suite::shkonta(przeglad2_, "MATKONTA", k, changed);
            break;
        }
        case kBarcodes:
            // The requested barcode is handed over only on the Tab that run() sent itself; a Tab
            // pressed by the user passes nil. Both the state and the request are cleared
            // afterwards, so the code is offered once.
            shkody(przeglad2_, k,
                   dodkoddod_ == 2 && aNewTowar_.is_array() && aNewTowar_.arr().size() >= 4
                       ? aNewTowar_.at(4)
                       : Value());
            dodkoddod_ = 0;
            aNewTowar_ = Value();
            break;
        case kSubstitutes:
            if (db::field_num(w_, "typ_rec") == 2) {
                Value lines = Value::array();
                lines.arr().push_back(Value("Nie mox`na tworzyc` zamienniko`w do receptury"));
                lines.arr().push_back(Value("realizowanej w trakcie sprzedax`y !"));
                tk::kom3(lines, 0, 0, 3);
            } else {
                // A place for the chosen substitute is passed only when the caller asked for a
                // choice. A substitute that comes back and is accepted by ustaw_zam() ends the
                // list at once.
                shzam(przeglad2_, k, a_.lWybZam ? &cZamiennik_ : nullptr);
                if (!alltrim(cZamiennik_).empty() && ustaw_zam(cZamiennik_)) ends = true;
            }
            break;
        case kPackaging:
            packaging::shopak(przeglad2_, k, tryb_ == "wybor" ? Value("") : Value());
            break;
        case kLinkedGoods:
            packaging::shopak(przeglad2_, k, tryb_ == "wybor" ? Value("") : Value(), false);
            break;
        default:
            packaging::shopak(przeglad2_, k, tryb_ == "wybor" ? Value("") : Value(), true, true);
            break;
    }
    if (ends) return Next::End;
    tk::hilite(*b_, 1, true);
    tk::clphilite(*b_, 2, false);
    return Next::Loop;
}

}  // namespace detail

bool view_mater(std::string_view tryb, const ViewMaterArgs& args) {
    // Declared before the list object, so these variables still exist while the list runs and is
    // destroyed, and end with the call.
    memvar::PrivateScope scope;
    scope.declare("_tryb", Value(std::string(tryb)));
    scope.declare("symb_grupy", Value(""));
    scope.declare("tekst_f", Value(""));
    if (!detail::is_type("flt_mag_tow", 'C')) scope.declare("flt_mag_tow", Value(""));
    // The settings are taken as a group: if one of the three tested has the wrong type or is
    // absent, all four start anew. Otherwise the list works on the variables the caller already
    // has.
    if (!detail::is_type("filt_o_st", 'N') || !detail::is_type("filt_o_mag", 'C') ||
        !detail::is_type("flt_m_oper", 'C')) {
        scope.declare("filt_o_st", Value(1));
        scope.declare("filt_o_mag", Value("wszystkie"));
        scope.declare("flt_m_oper", Value(""));
        scope.declare("flt_fakt", Value(""));
    }
    detail::GoodsList list(tryb, args);
    return list.run();
}

// Puts both statics back to their starting values, so the next list opens by order 2 with the
// small browse.
void forget_list_state() {
    detail::indeks_() = 2;
    detail::duze_okno() = false;
}

namespace {

// VIEW_MATER by name: the arguments in their order, NIL or another type taking the default.
ViewMaterArgs args_of(expr::Args& a) {
    ViewMaterArgs v;
    // An argument that is not logical takes the default given for its place, which is true for
    // places 2 and 7 and false for the others.
    const auto log = [&a](size_t i, bool d) { return a[i].is_log() ? a[i].log() : d; };
    if (a[1].is_char()) v.wybr_m = a[1].str();
    v.czy_usl = log(2, true);
    v.fiskal = log(3, false);
    // A pointer into the argument list, not a copy, which is how the mark column sees the caller's
    // array; it is valid for the length of the call.
    if (a[4].is_array()) v.czy_oznacz = &a[4];
    v.czy_wszyst = log(5, false);
    v.czy_fk = log(6, false);
    v.dodgrupy = log(7, true);
    if (a[8].is_num()) v.ile_elem = static_cast<int>(a[8].num());
    // Left unset when no number is given; set_up() takes its mere presence as the sign of a list
    // fixed to one warehouse, so even 0 counts.
    if (a[9].is_num()) v.nr_mag_set = static_cast<int>(a[9].num());
    v.czy_opak = log(10, false);
    if (a[11].is_num()) v.rek_pocz = static_cast<uint32_t>(a[11].num());
    v.aNewTowar = a[12];
    v.czy_zamien = log(13, false);
    v.lWybZam = log(14, false);
    v.lCzyMagWyd = log(15, false);
    v.WyswIlCeny = a[16];
    return v;
}

// Registered when the program starts. Argument 0 is the mode and the remaining places are read by
// args_of().
const expr::Registrar reg_view_mater("VIEW_MATER", [](expr::Args& a) {
    return Value(view_mater(a[0].as_str(), args_of(a)));
});

}  // namespace

}  // namespace goods
