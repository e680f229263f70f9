// The customer register F_SPKONTR: the browse of the customers of the current enterprise (all,
// regular or one-time) with the current customer's panel, price lists or packaging balances
// below; its keys add, edit, print and inspect customers; typing searches, F3 narrows the list
// by a prefix, Shift+F6 and F7 build and switch a custom order. Called as a picker it returns a
// customer found by short name (and code) at once, without the list.
//
// The browse shows the records of the current order whose key begins with the scope prefix:
// enterprise code + customer kind + selection prefix of the order in force, evaluated afresh on
// every move. On return kontrahe stands on the chosen customer in the order it had on entry,
// the work area of entry is selected again, and the custom order's file is gone.
#include <functional>
#include <memory>
#include <optional>

#include "customers/customers.h"
#include "customers/hooks.h"
#include "customers/internal.h"
#include "goods/goods.h"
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
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/table_visit.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/default_keys.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/lock_dialog.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace customers {

using namespace platform;
namespace sc = platform::suite::customers;

namespace {

// One column of the list. The browse counts columns from 1, so column n is element n - 1.
// order_all serves the register of all customers, order_kind the one narrowed to a kind.
struct Column {
    const char* heading;
    const char* search_name;
    int order_all, order_kind;
};
// The position of a row has a meaning elsewhere: column 4 is the NIP, which selection and card_nip
// treat apart, and column 7 is the code, whose keys seek_key leaves unconverted. The last row is
// shown only when ncols_ is 7.
constexpr Column kColumns[] = {
    {"Skro`t", "Skro`t", 2, 5},
    {"Nazwa (nazwisko) kontrahenta", "Nazwa", 3, 6},
    {"Adres", "Adres", 4, 7},
    {"NIP", "Nip", 8, 9},
    {"NIP UE", "Nip UE", 12, 13},
    {"Numer", "Numer", 10, 11},
    {"ID Kontrahenta", "ID Kontrahenta", 1, 15},
};

// A field offered for the custom order: its menu text, and the expression that build_custom_order
// joins to the enterprise and kind to make the index key.
struct CustomField {
    const char* menu;
    const char* expression;
};
constexpr CustomField kCustom[] = {
    {" Telefon ", "kontrahe->tel"},      {" Teleks ", "kontrahe->telex"},
    {" Fax ", "kontrahe->fax"},          {" REGON ", "kontrahe->regon"},
    {" Nazwa banku ", "kontrahe->bank"}, {" Nr konta bankowego ", "kontrahe->konto"},
    {" Kod pocztowy ", "kontrahe->kod"}, {" Poczta ", "kontrahe->poczta"},
    {" Uwagi ", "kontrahe->uwagi"},      {" Osoba uprawniona ", "kontrahe->osoba"},
};

// A variable that does not exist counts as a setting switched off.
bool setting(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->as_log();
}

Value block(std::function<Value(std::span<Value>)> fn) {
    return expr::make_block(std::move(fn));
}

// One showing of the list. The table's order, the browse column and the prefixes must agree at any
// time, so they are changed together in move_column, switch_custom_order and card_nip. The object
// holds references to the table and the options, which must outlive it; f_spkontr keeps both.
class Register {
  public:
    Register(db::WorkArea& w, const RegisterOptions& o, bool reader)
        : w_(w), o_(o), reader_(reader), kind_(ktora_grupa()) {
        // Only the register without settlements starts with a lower panel open. Packaging balances
        // start closed when lWybOp is set; Alt+F5 can open them later.
        if (o_.rozrachunki == 0) {
            teraz_cenniki_ = o_.lCzyCenniki;
            teraz_opak_ = o_.lOpak && !o_.lWybOp;
        }
        new_kontr_ = o_.aNewKontr;
        temp_index_ = fs::nazwa_procesu() + "k.cdx";
        // Counted before a custom order exists: switch_custom_order reaches that order under the
        // number after these.
        standard_orders_ = db::index_count(w_);
        ncols_ = (fs::file("trelik") && memvar::text("pikconfig") == "BRELSTAN") ? 7 : 6;
    }
    // Runs on each way out of the list, an exception included, so neither the custom order nor its
    // file stays behind.
    ~Register() { drop_custom_order(); }

    // The list; true when a customer was chosen (kontrahe stands on it).
    bool run();

  private:
    std::string scope() const { return suite::przeds() + kind_ + fk_war_; }
    // Looks at the current record only: the register counts as empty when the table stands at its
    // end or on a key outside the scope. The answer is of use only after the browse or a seek has
    // placed the table.
    bool scope_empty() {
        db::AreaGuard g(w_.number());
        return w_.eof() || !tk::key_has_prefix(tk::order_prefix(scope()));
    }
    int order_of(int column) const {
        const Column& c = kColumns[column - 1];
        return kind_.empty() ? c.order_all : c.order_kind;
    }
    bool custom() const { return przelacz_ != 0; }
    // The key of the current customer in the order in force, empty without a key expression.
    // Callers take it before they change the order and then pass it on to place the list again.
    Value key_value() {
        db::AreaGuard g(w_.number());
        const std::string k = db::index_key(w_, 0);
        return k.empty() ? Value() : db::eval_index_text(k);
    }
    std::string seek_key(const std::string& tail) const {
        const std::string key = suite::przeds() + kind_ + tail;
        // Column 7 uses orders 1 and 15, whose keys are not converted. The custom order must be
        // excluded first, because the browse still holds the column left behind when F7 was
        // pressed.
        return (!custom() && b_->col_pos() == 7) ? key : text::_pl(key);
    }
    std::string help_line() const;
    std::string extended_help() const;
    void lower_part();
    void focus_lower(bool prices);
    // Sets the selection and the typed text together: a search starts from the selection prefix
    // and adds characters to it.
    void set_prefix(const std::string& prefix) { fk_war_ = wwar_ = prefix; }
    // With a selection the former customer may lie outside the new scope, so the list starts at
    // its top; without one it is placed by the former key.
    void after_prefix(const Value& key) {
        if (!fk_war_.empty()) {
            b_->go_top();
        } else {
            tk::after(*b_, key);
        }
        b_->refresh_all();
    }
    void move_column(int k);
    void selection();
    void incremental(int k);
    void card_nip(const std::string& nip);
    void build_custom_order();
    void switch_custom_order();
    void drop_custom_order();
    void edit(bool card);
    bool add(int key);
    void offer_account();
    void description();
    void print(bool verification);
    void accounts();
    void debt_window();
    void redraw() {
        tk::statline(help_);
        b_->refresh_all();
    }

    db::WorkArea& w_;
    const RegisterOptions& o_;
    bool reader_;
    std::string kind_;
    std::shared_ptr<tk::TBrowse> b_;
    std::string help_;
    // fk_war_ is the selection that narrows the scope; wwar_ is the text searched for, which
    // starts as a copy of it and grows with typing.
    std::string fk_war_, wwar_;
    // The selection of each order, given back when the operator returns to it: elements 0 to 6 for
    // the columns, element 7 for the custom order.
    std::string t_fk_war_[8];
    // Two things in one: 0 means a standard order, another value means the custom order is in
    // force and is the column to return to.
    int przelacz_ = 0;
    // Tells whether a custom order was built in this showing; without one F7 only gives a message.
    bool jest_indeks_ = false;
    // The last field chosen for the custom order, counted from 1. It is the menu's starting row
    // and names the search text while that order is in force.
    int wskaznik_ = 1;
    // These say which lower panel is wanted. The keys change only them, and lower_part compares
    // them with the shown_ pair to open, refresh or close.
    bool teraz_cenniki_ = false, teraz_opak_ = false;
    bool shown_cenniki_ = false, shown_opak_ = false;
    Value przeglad2_;
    tk::TBrowsePtr cenniki_;  // the customer's price lists below the list
    // Both are results of card_nip for the next turn of the loop: brak_klienta_ leads to the offer
    // of an addition, found_by_card_ to a message once the list is drawn.
    bool brak_klienta_ = false, found_by_card_ = false;
    // Data of a new customer given by the caller. The first Ins uses them up.
    Value new_kontr_;
    std::string temp_index_;
    int standard_orders_ = 0;
    int ncols_ = 6;
    int bottom_ = 0;
};

// Lists the keys in three sets, by the value of rozrachunki, and adds those of the reader, the
// panels and the module. The text does not control the keys: a change in the branches of run must
// be repeated here.
std::string Register::help_line() const {
    std::vector<std::string> e{"Ctrl+F1-Informacja", "Ctrl+F2-Banki"};
    if (setting("_wrk_fk") && setting("p_fk") && !o_.plan_kont) e.push_back("F2-Konta FK");
    const std::vector<std::string> card =
        reader_
            ? std::vector<
                  std::string>{"Alt+F4-Edycja z wczytaniem danych z karty chipowej KORDEMA",
                               "Alt+Ins-Dodanie kontrahenta z wczytaniem danych z karty KORDEMA",
                               "Alt+F7-parametry obsl`ugi czytnika karty KORDEMA"}
            : std::vector<std::string>{};
    auto add = [&e](const std::vector<std::string>& v) { e.insert(e.end(), v.begin(), v.end()); };
    // Inside the report generator (czy_w_gen) F6 is neither offered here nor accepted in run.
    const bool print = !o_.czy_w_gen;
    if (o_.rozrachunki == 1) {
        add({"Shift+F8/Enter-Rozrachunki", "F4-Edycja", "Ins-Dodanie"});
        add(card);
        add({"Alt+F8-Status kontrahenta", "Ctrl+Q-Opis statusu kontrahenta", "F3-Selekcja"});
        if (print) e.push_back("F6-Wydruk");
        add({"Shift+F6-Porza`dek", "Ctrl+F8-zadl`ux`enie", "Ctrl+F5-Opis kontrahenta",
             "Alt+F2-Sl`ownik statusu kontrahenta", "Ctrl+F4-Dodatkowe dane kontrahenta",
             "Ctrl+W-Wybo`r", "Esc-Rezygnacja"});
    } else if (o_.rozrachunki == 2) {
        add({"Shift+F8-Rozrachunki", "F4-Edycja"});
        add(card);
        add({"Alt+F8-Status kontrahenta", "Ctrl+Q-Opis statusu kontrahenta", "F3-Selekcja",
             "Ins-Dodanie"});
        if (print) e.push_back("F6-Wydruk");
        add({"Shift+F6-Porza`dek", "Ctrl+F5-Opis kontrahenta",
             "Alt+F2-Sl`ownik statusu kontrahenta", "Ctrl+F4-Dodatkowe dane kontrahenta",
             "Ctrl+F8-zadl`ux`enie", "Enter/Ctrl_W-Wybo`r", "Esc-Rezygnacja"});
    } else {
        add({"F4-Edycja", "F3-Selekcja", "Ins-Dodanie"});
        add(card);
        add({"Alt+F8-Status kontrahenta", "Ctrl+Q-Opis statusu kontrahenta"});
        if (print) e.push_back("F6-Wydruk");
        add({"Shift+F6-Porza`dek", "Ctrl+F8-zadl`ux`enie", "Ctrl+F5-Opis kontrahenta",
             "Alt+F2-Sl`ownik statusu kontrahenta", "Ctrl+F4-Dodatkowe dane kontrahenta",
             "Enter/Ctrl+W-Wybo`r", "Esc-Rezygnacja"});
        if (o_.lCzyCenniki) e.push_back("Ctrl+F7-Okno danych kontrahenta/lista cenniko`w");
        if (o_.lOpak)
            add({"Alt+F5-Okno danych kontrahenta/lista opakowan`",
                 "Ctrl+F6-Weryfikacja rozliczenia opakowan` z kontrahentami",
                 "Shift+F3-Sumaryczna ilos`c` opakowan` u kontrahento`w"});
    }
    if (memvar::text("pikconfig") == "DORMIKAS") e.push_back("Alt_F11-Kontakty");
    if (detail::status_colours_on()) e.push_back("Ctrl+K-Opis Koloro`w");
    std::string line;
    for (const std::string& s : e) line += (line.empty() ? "" : ",") + s;
    return line;
}

std::string Register::extended_help() const {
    std::string line = help_;
    if (setting("_wrk_fk") && setting("p_fk") && !o_.plan_kont) line += ",F2-Konta FK";
    return line + ",F3-Selekcja,Ins-Dodanie,Enter/F4/Tab-Przejs`cie do dolnego okna";
}

// Brings the screen in line with the wanted panels. A panel is set up once, refreshed for the
// current customer on each call, and closed in the first call after it was switched off. run calls
// this only when the list is fully drawn and not empty, since the code is read from the current
// record.
void Register::lower_part() {
    const std::string code = db::field_text(w_, "kontrahent");
    if (teraz_cenniki_) {
        if (!shown_cenniki_) {
            cenniki_ = goods::pricelists::inicenniki(code);
            shown_cenniki_ = true;
            tk::statline(extended_help());
        }
        if (cenniki_) goods::pricelists::freshcenniki(*cenniki_, code);
    } else if (shown_cenniki_) {
        if (cenniki_) goods::pricelists::clshcenniki(*cenniki_);
        cenniki_.reset();
        shown_cenniki_ = false;
        tk::statline(help_);
    }
    if (teraz_opak_) {
        if (!shown_opak_) {
            przeglad2_ = above::inishkopak(code);
            shown_opak_ = true;
            tk::statline(extended_help());
        }
        above::freshshkopak(przeglad2_, code);
    } else if (shown_opak_) {
        above::clshkopak(przeglad2_);
        shown_opak_ = false;
        tk::statline(help_);
    }
    // The customer's own panel appears when neither list is wanted and there is room. On 25 rows
    // bottom_ is 8, so it starts in row 11, well within the limit of 21.
    if (!teraz_cenniki_ && !teraz_opak_ && bottom_ + 3 <= term::maxrow() - 3) {
        sc::show_kontrah(bottom_ + 3);
        db::areas().select_area(w_.number());
    }
}

// Hands control to the open lower panel until its routine returns. The highlights are moved before
// and put back after, and the customer table is selected again, as the panel works with tables of
// its own.
void Register::focus_lower(bool prices) {
    tk::hilite(*b_, 1, false);
    tk::hilite(*b_, 3, true);
    const std::string code = db::field_text(w_, "kontrahent");
    if (prices) {
        if (cenniki_) goods::pricelists::shcenniki(*cenniki_, code);
    } else
        above::shkopak(przeglad2_, code, false);
    db::areas().select_area(w_.number());
    tk::hilite(*b_, 1, true);
    tk::clphilite(*b_, 2, false);
}

// A change of column is a change of order, and each column brings back its own selection. From
// column 1 the right arrow leads to column 2: order 3 for all customers, order 6 within a kind. At
// the edge nothing happens.
void Register::move_column(int k) {
    const int c = b_->col_pos();
    int to = c;
    if (k == term::K_LEFT && c > 1) to = c - 1;
    if (k == term::K_RIGHT && c < ncols_) to = c + 1;
    if (k == term::K_HOME) to = 1;
    if (k == term::K_END) to = ncols_;
    if (to == c) return;
    // Must come before the new order is set, as it is evaluated from the key expression of the
    // order in force.
    const Value key = key_value();
    b_->set_col_pos(to);
    w_.set_order(order_of(to));
    set_prefix(t_fk_war_[to - 1]);
    after_prefix(key);
}

// Asks for a prefix and narrows the list to it. Esc leaves everything as it was; an empty text
// lifts the selection, since the key is then only the enterprise and kind.
void Register::selection() {
    Value warunek(padr(fk_war_, 30));
    {
        tk::ColourSetGuard colours{Value(38)};
        tk::WindowGuard win(tk::_rozwin(-2, 8, 10, 11, term::maxcol() - 9, "Selekcja", Value(38)));
        term::devpos(10, 15);
        term::devout("Warunek selekcji:", term::k_norm(Value(0), Value(38)));
        tk::StatlineGuard line("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::GetList list{tk::Get::ref(10, 33, warunek, "WARUNEK")};
        tk::readmodal(list);
    }
    tk::statline(help_);
    db::areas().select_area(w_.number());
    if (term::lastkey() == term::K_ESC) return;
    std::string cond = alltrim(warunek.as_str());
    // The NIP column's keys hold the normalised NIP padded to its width: the digits typed,
    // normalised, are the prefix of the NIPs that begin with them.
    if (!custom() && b_->col_pos() == 4) cond = alltrim(suite::ok_nip(cond));
    // The trial seek moves the table, so the record is kept for the case that nothing matches.
    const uint32_t rec = w_.recno();
    const std::string key = seek_key(cond);
    w_.seek(Value(key), true);
    // The prefix is stored only after a matching customer was found, so a refused condition leaves
    // the former selection in force. It must be set before go_top, whose block reads the scope.
    if (!w_.eof() && tk::key_has_prefix(key)) {
        t_fk_war_[custom() ? 7 : b_->col_pos() - 1] = cond;
        set_prefix(cond);
        b_->go_top();
        b_->refresh_all();
    } else {
        tk::kom3(Value("Brak danych spel`niaja`cych podany warunek selekcji !"), 0, 0, 3);
        w_.go_to(rec);
        b_->refresh_current();
    }
}

// Changes the searched text by one key and moves to the nearest customer. Backspace stops at the
// selection prefix: with the selection "KO" and the text "KOW" it gives "KO", and a further one
// does nothing. F10 returns to the prefix at once.
void Register::incremental(int k) {
    if (k == term::K_BS) {
        if (wwar_ != fk_war_ && !wwar_.empty()) wwar_.pop_back();
    } else if (k == term::K_F10) {
        wwar_ = fk_war_;
    } else {
        wwar_ += static_cast<char>(k);
    }
    b_->go_top();
    // The browse moves the table while it draws, so it is finished before the seek; the other way
    // round the found position would be lost.
    tk::dbstabilize(*b_);
    db::areas().select_area(w_.number());
    w_.seek(Value(seek_key(wwar_)), true);
    // Nothing at or after the text within the scope: the list goes to its last customer instead of
    // showing a record from outside.
    if (w_.eof() || !tk::key_has_prefix(tk::order_prefix(scope()))) tk::na_dol(scope());
    b_->refresh_all();
}

// Looks up the customer whose NIP came from the card. The list first goes to the NIP column and
// its standard order, also out of the custom order, and then the number is sought. The outcome is
// left in found_by_card_ or brak_klienta_ for run to act on.
void Register::card_nip(const std::string& nip) {
    const Value key = key_value();
    b_->set_col_pos(4);
    przelacz_ = 0;
    w_.set_order(kind_.empty() ? 8 : 9);
    set_prefix(t_fk_war_[3]);
    after_prefix(key);
    wwar_ = nip;
    b_->go_top();
    tk::dbstabilize(*b_);
    db::areas().select_area(w_.number());
    if (w_.seek(Value(text::_pl(suite::przeds() + kind_ + nip)), true))
        found_by_card_ = true;
    else
        brak_klienta_ = true;
    b_->refresh_all();
}

// The table is compared first because it may have been closed or opened anew meanwhile; then its
// indexes are not this object's to close. The index is closed before its file is erased.
void Register::drop_custom_order() {
    if (db::areas().find("kontrahe") == &w_) db::close_ind(w_);
    fs::ferase(temp_index_);
}

// Lets the operator choose a field and builds a temporary index on it. The list stays in its
// present order, and F7 goes over to the new one.
void Register::build_custom_order() {
    term::clear_keyboard();
    std::vector<std::string> rows;
    for (const CustomField& f : kCustom) rows.push_back(f.menu);
    tk::MenuOptions mo;
    mo.title = "Porza`dek";
    mo.current = wskaznik_;
    const int chosen = tk::menu(rows, mo);
    db::areas().select_area(w_.number());
    if (chosen <= 0) return;
    wskaznik_ = chosen;
    // The former selection was a prefix of another field and would mean nothing in the new order.
    t_fk_war_[7].clear();
    // The key begins like those of the standard orders, so scope works unchanged. Within a kind,
    // REGON gives _pl(kontrahe->przeds+iif(kontrahe->wybrany,'1','2')+kontrahe->regon); for all
    // customers the iif part is left out.
    const std::string expression =
        std::string(kind_.empty() ? "_pl(kontrahe->przeds+"
                                  : "_pl(kontrahe->przeds+iif(kontrahe->wybrany,'1','2')+") +
        kCustom[chosen - 1].expression + ")";
    const int order = w_.order_number();
    const uint32_t rec = w_.recno();
    const bool at_end = w_.eof();
    // An earlier custom index is closed first, as its file is about to be erased and made again
    // under the same name.
    db::close_ind(w_);
    fs::ferase(temp_index_);
    db::IndexOnSpec tag;
    tag.tag = "KONTRK";
    tag.key_expr = expression;
    tag.for_expr = "!deleted ()";
    db::ord_create(w_, temp_index_, tag);
    jest_indeks_ = true;
    w_.set_order(order);
    // A table that stood at its end is put back there through record 0, not on a customer.
    if (at_end)
        w_.go_to(0);
    else
        w_.go_to(rec);
    b_->refresh_all();
    tk::kom3(Value("Porza`dek zostal` utworzony. Aby do niego przejs`c` nacis`nij klawisz F7 !"), 0,
             0, 3);
}

// Goes to the custom order or back. On the way there the present column is kept in przelacz_; from
// column 3 of all customers the way back restores column 3, its selection and order 4. The key is
// taken first, while the old order is still in force.
void Register::switch_custom_order() {
    if (!jest_indeks_) {
        tk::kom3(Value("Brak uporza`dkowania. SH_F6-tworzenie nowego uporza`dkowania !"), 0, 0, 3);
        return;
    }
    const Value key = key_value();
    if (!custom()) {
        set_prefix(t_fk_war_[7]);
        w_.set_order(standard_orders_ + 1);
        przelacz_ = b_->col_pos();
        tk::statline("F3-Selekcja,F7/Esc/Ctrl_W-Powro`t do poprzedniego uporza`dkowania");
    } else {
        b_->set_col_pos(przelacz_);
        set_prefix(t_fk_war_[przelacz_ - 1]);
        w_.set_order(order_of(przelacz_));
        // Cleared only after the column, the selection and the order were restored from it.
        przelacz_ = 0;
        tk::statline(help_);
    }
    after_prefix(key);
}

// Opens the form for the current customer, by hand or with data from the card. Once semaf_t has
// succeeded, the function must run on to semaf_f, also when the operator says no; a return in
// between would leave the semaphore taken.
void Register::edit(bool card) {
    if (suite::blokada_kom(1)) return;
    if (!db::semaf_t(true)) {
        tk::record_in_use_elsewhere(w_.alias(), w_.recno());
        return;
    }
    // With p_query up to 1 the form opens without a question.
    if (memvar::num("p_query") <= 1 ||
        tk::decyzja(true, Value("Czy zmienic` dane kontrahenta ?"))) {
        const Value key = key_value();
        if (card)
            dan_kon_kar(11, false, memvar::num("p_cz_tryb") == 2);
        else
            dane_kontrah(13, false);
        db::areas().select_area(w_.number());
        tk::after(*b_, key);
        b_->refresh_all();
    }
    db::areas().select_area(w_.number());
    db::semaf_f();
}

// After an addition, offers to define the customer's account, under the same condition as the F2
// key in the help line. The table must stand on the new customer, whose code is read here, so
// callers do this before they place the list again.
void Register::offer_account() {
    if (!(setting("_wrk_fk") && setting("p_fk") && !o_.plan_kont)) return;
    if (tk::decyzja(true, Value("Czy przejs`c` do definicji konta rozrachunkowego ?"), 0, 0,
                    Value::array({Value("Aktualne przedsie`biorstwo prowadzi FK. Dodano nowego "
                                        "kontrahenta !")}))) {
        k_pl_kont(db::field_text(w_, "kontrahent"), space(18));
        tk::statline(help_);
    }
}

// Ins / Alt+Ins; false when the register is to end without a customer.
bool Register::add(int key) {
    const bool empty = scope_empty();
    // Data prepared by the caller go to the form without a question. Otherwise an empty register
    // asks in any case, even where p_query has turned questions off, because run sends Ins by
    // itself there.
    if (!new_kontr_.is_array() && (memvar::num("p_query") > 1 || empty)) {
        Value lines;
        if (empty)
            lines = Value::array(
                {Value("Rejestr kontrahento`w " +
                       detail::kind_word(kind_, "wszystkich", "stal`ych", "jednokrotnych") +
                       " jest pusty !")});
        if (!tk::decyzja(true, Value("Czy dodac` nowego kontrahenta ?"), 0, 0, lines))
            return !empty;
    }
    // In an empty register with a reader run sends Alt+Ins by itself, so the operator may still
    // choose the ordinary form.
    if (key == term::K_ALT_INS && empty &&
        !tk::decyzja(true, Value("Chcesz czytac` dane z karty systemu KORDEMA ?")))
        key = term::K_INS;
    bool stored;
    if (key == term::K_INS) {
        // Moved out before the form opens, so a later Ins starts without these data.
        const Value data = new_kontr_;
        new_kontr_ = Value();
        stored = dane_kontrah(13, true, data);
    } else {
        stored = dan_kon_kar(11, true, memvar::num("p_cz_tryb") == 2);
    }
    db::areas().select_area(w_.number());
    if (stored) {
        offer_account();
        db::areas().select_area(w_.number());
        // Placing the list can move the table, so the new customer is kept and made current again
        // before the redraw.
        const uint32_t rec = w_.recno();
        tk::after(*b_);
        w_.go_to(rec);
        b_->refresh_all();
    }
    return true;
}

// The description can be edited in a standard order when the semaphore is obtained; in the custom
// order, or when it is refused, the text is only shown.
void Register::description() {
    const std::string title = "Skro`t kontrahenta: " + alltrim(db::field_text(w_, "skrot"));
    const std::string text = db::field_text(w_, "opis");
    if (!custom() && db::semaf_t(true)) {
        const std::string edited = tk::edyt_opis(text, title);
        db::areas().select_area(w_.number());
        // An unchanged text is not written, so merely looking at it sets no exchange mark.
        if (edited != text) {
            // A changed description is a change of the customer: the exchange with the other
            // modules takes it by its marks. A lock refused loses the edit, and says so.
            if (db::_rec_lock()) {
                db::put_field(w_, "opis", Value::memo(edited));
                detail::mark_changed(w_, false);
                // Written out while the record is still locked, so another station that gets the
                // lock finds the new text and marks.
                w_.table().flush_record();
                db::_db_unlock(1);
            } else {
                tk::kom3(Value("Nie zapisano opisu kontrahenta !"), 0, 0, 3);
            }
        }
        db::semaf_f();
        return;
    }
    tk::pokaz_opis(text, title);
}

// Chooses between the check of packaging settlements, the packaging report and the customer list.
// The reports walk the same table, so order and record are kept here and put back before the
// current row is drawn again.
void Register::print(bool verification) {
    if (suite::blokada(1)) return;
    const int order = w_.order_number();
    const uint32_t rec = w_.recno();
    if (verification)
        above::gg_wer_kop();
    else if (o_.lOpak)
        gg_kntopak(kind_);
    else
        gg_kontrah(kind_);
    db::areas().select_area(w_.number());
    w_.set_order(order);
    w_.go_to(rec);
    b_->refresh_current();
}

// Choice 1 shows all accounts, with the code and account left blank; choice 2 the settlement
// accounts. Leaving the menu gives 0 and no redraw.
void Register::accounts() {
    if (custom() || !setting("_wrk_fk") || !setting("p_fk") || o_.plan_kont) return;
    if (suite::blokada(1)) return;
    tk::MenuOptions mo;
    mo.title = "Konta";
    const int c = tk::menu({"     Wszystkie     ", "   Rozrachunkowe   "}, mo);
    if (c == 1) k_pl_kont(space(6), space(18));
    if (c == 2) pokaz_konta();
    db::areas().select_area(w_.number());
    if (c > 0) redraw();
}

void Register::debt_window() {
    double dlug = 0;
    // The register is also opened where the settlements are not (the menu's entry opens only
    // the customers): they are taken for the window and given back after it.
    std::optional<suite::TableVisit> settlements;
    // The optional keeps the table for the whole function, so it is given back on the early
    // returns too. If ROZRACH was already open, nothing is taken and nothing is given back.
    if (setting("_wrk_rozrach") && !db::_test_open("ROZRACH")) settlements.emplace("ROZRACH");
    db::areas().select_area(w_.number());
    // Tested again because the opening above may have failed.
    if (!setting("_wrk_rozrach") || suite::blokada(3) || !db::_test_open("ROZRACH")) {
        tk::kom3(Value("Nie mox`na obliczyc` zadl`ux`enia dla kontrahenta !"), 0, 0, 3);
        return;
    }
    if (!sc::obl_zadluzenie(db::field_text(w_, "kontrahent"), dlug)) {
        tk::kom3(Value("Zadl`ux`enie nie zostal`o obliczone !"), 0, 0, 3);
        return;
    }
    db::areas().select_area(w_.number());
    const double limit = db::field_num(w_, "limit_z");
    tk::ColourSetGuard colours{Value(38)};
    tk::WindowGuard win(tk::_rozwin(-2, 11, 22, 16, 60, "Zadl`ux`enie", Value(38)));
    const std::string label = term::k_norm(Value(0), Value(38));
    const std::string value = term::k_bold(Value(0), Value(38));
    const auto put = [&](int r, const char* text, double amount) {
        term::devpos(r, 24);
        term::devout(tk::screen_form(text), label);
        term::devpos(r, 44);
        term::devout(str(amount, 15, 2), value);
    };
    put(13, "Limit:              ", limit);
    put(14, "Wartos`c` zadl`ux`enia:", dlug);
    // A limit of 1000 with a debt of 1200 shows an excess of 200; a debt equal to the limit shows
    // 0.00 still available.
    if (dlug <= limit)
        put(15, "Do wykorzystania:", limit - dlug);
    else
        put(15, "Przekroczenie:", dlug - limit);
    tk::StatlineGuard line("Nacis`nij dowolny klawisz...");
    term::wait_key();
}

// Sets up the browse and then runs the key loop until a customer is chosen or the list is left.
// Each turn draws, takes one key and carries it out. On a choice the table stays on the customer,
// and f_spkontr reads code and name from there.
bool Register::run() {
    const int rows = term::maxrow() + 1, cols = term::maxcol() + 1;
    const std::string screen = term::savescreen(0, 0, rows - 2, cols - 1);
    tk::StatlineGuard saved_line(tk::current_statline());
    help_ = help_line();
    tk::statline(help_);
    // The list takes the upper part of the screen: on 25 rows it runs from row 3 to row 8, and the
    // rest is left for the lower panel.
    bottom_ = (rows - 7) / 2 - 1;
    b_ = tk::tbrowsedb(3, 2, bottom_, cols - 3);
    b_->go_top_block = block([this](std::span<Value>) {
        tk::na_gore(scope());
        return Value();
    });
    b_->go_bottom_block = block([this](std::span<Value>) {
        tk::na_dol(scope());
        return Value();
    });
    // The browse needs to know how far the table really moved, so the count from do_rekordu is
    // passed back; it stops at the bounds of the scope. A call without an argument asks for one
    // record.
    b_->skip_block = block([this](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), scope())));
    });
    const Value colour = block([](std::span<Value>) {
        const auto c = ustaw_kolor();
        return Value::array({Value(c[0]), Value(c[1])});
    });
    db::WorkArea* w = &w_;
    for (int c = 1; c <= ncols_; ++c)
        b_->add_column(tk::tbcolumnnew(
            c == 1 ? text::_p(kColumns[0].heading) : kColumns[c - 1].heading,
            block([w, c](std::span<Value>) { return Value(detail::column_text(*w, c)); }), colour));
    // The short name and the name stay in view while the other columns move sideways.
    b_->set_freeze(2);
    b_->head_sep = tk::heading_separator();
    b_->col_sep = " " + tk::kody_ramek("|") + " ";
    // ustaw_kolor chooses from this list by position: status 1 gives 6 and so 17, status 2 gives 5
    // and so 15, status 3 gives 4 and so 13. The colour key on Ctrl+K repeats these numbers.
    b_->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17});
    const std::string title = "Kontrahenci " +
                              detail::kind_word(kind_, "wszyscy", "stali", "jednokrotni") +
                              (o_.bil_od_do.is_char() ? " " + o_.bil_od_do.str() : "");
    tk::WindowGuard outer(tk::_rozwin(-2, 0, 0, rows - 3, cols - 1, title, Value(32)));
    term::dispbox(2, 1, bottom_ + 1, cols - 2, tk::frame_chars(1), term::standard_attr());
    // The look-up in f_spkontr may have left the table outside the scope; the list then opens on
    // its last customer.
    if (w_.eof() || !tk::key_has_prefix(tk::order_prefix(scope()))) tk::na_dol(scope());

    bool chosen = false;
    for (;;) {
        // The customer table is selected again after each step that may work elsewhere, because
        // the calls that follow, such as key_has_prefix, act on the selected area.
        db::areas().select_area(w_.number());
        const bool stable = tk::dbstabilize(*b_);
        db::areas().select_area(w_.number());
        const bool empty = scope_empty();
        // Until the list is fully drawn the search text and the lower panel wait for a later turn.
        if (stable) {
            tk::daj_wzorzec(Value(wwar_),
                            Value(custom() ? alltrim(kCustom[wskaznik_ - 1].menu)
                                           : std::string(kColumns[b_->col_pos() - 1].search_name)));
            if (!empty) lower_part();
            db::areas().select_area(w_.number());
        }
        int k;
        // An empty register does not wait for a key: it behaves as if an addition had been asked
        // for, and add decides whether the register goes on.
        if (empty && stable) {
            k = reader_ ? term::K_ALT_INS : term::K_INS;
        } else if (brak_klienta_) {
            // A NIP from the card was not found: 0 stands for no key and carries the turn down to
            // the branch that offers an addition.
            k = 0;
        } else {
            if (found_by_card_) {
                found_by_card_ = false;
                tk::kom3(Value("Kontrahent zostal` znaleziony !"), 0, 0, 3);
            }
            {
                // The register's own information key, and F1 for the caller's block when one
                // was given.
                term::DefaultKeyOff ctrl_f1(term::K_CTRL_F1);
                std::optional<term::DefaultKeyOff> f1;
                if (o_.bUserBlock.is_block()) f1.emplace(term::K_F1);
                k = term::wait_key();
            }
            db::areas().select_area(w_.number());
            // When ifdelfresh answers true the key just read is dropped and the list is drawn
            // anew.
            if (tk::ifdelfresh(*b_)) continue;
        }
        // Keys that obs_obiekt takes for the browse never reach the branches below.
        if (k != 0 && tk::obs_obiekt(k, *b_)) continue;
        db::areas().select_area(w_.number());
        // The state before the key is carried out. The branches are tried from the top and the
        // first match wins, so their order is part of the rules.
        const bool standard = !custom();
        const bool with_code = !empty && !detail::is_empty_customer(w_);
        // While a lower list is open, F4 and the settlements are off and Tab moves into it. Both
        // the option and the switch must be set, since the switch alone says nothing about a list
        // the caller did not ask for.
        const bool lower_shown = (o_.lCzyCenniki && teraz_cenniki_) || (o_.lOpak && teraz_opak_);
        // The custom order belongs to no column, so here the arrows only move the view and leave
        // order and selection alone.
        if ((k == term::K_LEFT || k == term::K_RIGHT) && !standard) {
            if (k == term::K_LEFT)
                b_->pan_left();
            else
                b_->pan_right();
        } else if ((k == term::K_LEFT || k == term::K_RIGHT || k == term::K_HOME ||
                    k == term::K_END) &&
                   standard) {
            move_column(k);
        } else if (k == term::K_CTRL_F5) {
            if (!empty) description();
        } else if (k == term::K_CTRL_K && detail::status_colours_on()) {
            // The numbers 17, 15 and 13 must stay those of the browse's colour list, or the key
            // would explain colours that are not on the screen.
            tk::legenda(Value::array({
                Value::array(
                    {Value(1), Value("Status: \"" + alltrim(memvar::text("p_st_podst")) + "\"")}),
                Value::array(
                    {Value(17), Value("Status: \"" + alltrim(memvar::text("p_st_info")) + "\"")}),
                Value::array(
                    {Value(15), Value("Status: \"" + alltrim(memvar::text("p_st_zapyt")) + "\"")}),
                Value::array(
                    {Value(13), Value("Status: \"" + alltrim(memvar::text("p_st_blok")) + "\"")}),
            }));
        } else if (k == term::K_F7 ||
                   (!standard && (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)))) {
            // In the custom order Esc, Ctrl+W and the closing key lead back to the former order
            // and do not leave the register. This branch must therefore stand before those for
            // choice and Esc.
            switch_custom_order();
        } else if (k == term::K_F6) {
            if (standard && !o_.czy_w_gen) print(false);
        } else if (k == term::K_CTRL_F6) {
            if (standard && o_.lOpak && !o_.czy_w_gen) print(true);
        } else if (k == term::K_SH_F3 && o_.lOpak) {
            above::opakukontr();
        } else if (k == term::K_SH_F6) {
            if (standard) build_custom_order();
        } else if (k == term::K_F4 && standard && !lower_shown) {
            if (!empty) edit(false);
        } else if (k == term::K_CTRL_F1) {
            // The information key: the current customer's information window.
            if (!empty) show_kon_kar(5, Value(""));
            db::areas().select_area(w_.number());
        } else if (k == term::K_CTRL_F4 && standard) {
            if (!empty) sc::show_dod();
        } else if (k == term::K_ALT_F4 && standard && reader_) {
            if (!empty) edit(true);
        } else if (k == term::K_ALT_F7 && reader_) {
            par_czyt_kart();
        } else if ((k == term::K_ENTER && o_.rozrachunki != 1) || k == term::K_CTRL_W ||
                   tk::k_close(k)) {
            // A choice needs a standard order, a finished list and no open lower list; packaging
            // balances are allowed when lWybOp is set. Where it is not possible, Enter moves into
            // the open lower list, while Ctrl+W does nothing.
            const bool may = standard && stable && !(o_.lCzyCenniki && teraz_cenniki_) &&
                             !(o_.lOpak && teraz_opak_ && !o_.lWybOp);
            if (may && !empty) {
                // The empty customer can be chosen only where the caller allows it; otherwise the
                // list stays open.
                if (detail::is_empty_customer(w_) && !o_.czy_dopuscic_pustego) {
                    tk::kom3(Value("Nalex`y okres`lic` kontrahenta 'niepustego' !"), 0, 0, 3);
                } else {
                    chosen = true;
                    break;
                }
            } else if (k != term::K_CTRL_W && lower_shown) {
                focus_lower(o_.lCzyCenniki && teraz_cenniki_);
            }
        } else if (k == term::K_ESC) {
            term::clear_keyboard();
            break;
        } else if (k == term::K_F3) {
            selection();
        } else if (brak_klienta_) {
            // Cleared before the question, so a refusal is not followed by the same question in
            // the next turn.
            brak_klienta_ = false;
            if (standard &&
                (memvar::num("p_query") <= 1 ||
                 tk::decyzja(true, Value("Czy dodac` nowego kontrahenta ?"), 0, 0,
                             Value::array({Value("Nie znaleziono kontrahenta w bazie !")})))) {
                if (dan_kon_kar(11, true, memvar::num("p_cz_tryb") == 2)) {
                    offer_account();
                    tk::after(*b_);
                    b_->refresh_all();
                }
            }
        } else if ((k == term::K_INS || (k == term::K_ALT_INS && reader_)) && standard) {
            // Only a refusal in an empty register gives false; a form left without storing keeps
            // the list open.
            if (!add(k)) break;
        } else if ((k == term::K_SH_F8 && o_.rozrachunki > 0) ||
                   (k == term::K_ENTER && o_.rozrachunki == 1)) {
            term::clear_keyboard();
            // Settlements need a customer with a code, so the empty customer is passed over.
            if (standard && !lower_shown && with_code && !suite::blokada(1)) {
                k_rozrach(db::field_text(w_, "kontrahent"));
                redraw();
            }
        } else if (k == term::K_CTRL_F2) {
            if (with_code) sc::pok_banki();
        } else if (k == term::K_F2) {
            if (with_code) accounts();
        } else if (k == term::K_SH_F1) {
            term::clear_keyboard();
            if (memvar::num("p_query") <= 1 ||
                tk::decyzja(true, Value("Czy skontrolowac` nr NIP-o`w ?"))) {
                test_nip(fk_war_);
                db::areas().select_area(w_.number());
                b_->refresh_current();
            }
        } else if (k == term::K_ALT_F2) {
            sc::slstkontr();
            db::areas().select_area(w_.number());
            if (!w_.eof()) w_.go_to(w_.recno());
        } else if (k == term::K_CTRL_F3) {
            // Two parallel arrays for the search over many fields: headings, and blocks that read
            // the current record. Rows without a field name are worked out by position in the
            // block: 8 and 9 for the two forms of the NIP, 16 for the date, so a row put in before
            // them shifts these numbers.
            Value blocks = Value::array(0), headings = Value::array(0);
            const char* fields[][2] = {{" Skro`t ", "skrot"},
                                       {" Nazwa ", "nazwa"},
                                       {" Miejscowos`c` ", "miasto"},
                                       {" Ulica ", "ulica"},
                                       {" Kod pocztowy ", "kod"},
                                       {" Poczta ", "poczta"},
                                       {" Telefon ", "tel"},
                                       {" Teleks ", "telex"},
                                       {" NIP ", ""},
                                       {" NIP UE", ""},
                                       {" REGON ", "regon"},
                                       {" Bank ", "bank"},
                                       {" Konto bankowe ", "konto"},
                                       {" Uwagi ", "uwagi"},
                                       {" Numer ", "numer"},
                                       {" E-mail", "email"},
                                       {" Data ", ""},
                                       {" Uwagi 1 ", "uwagi1"},
                                       {" Uwagi 2 ", "uwagi2"}};
            for (size_t i = 0; i < std::size(fields); ++i) {
                const std::string f = fields[i][1];
                headings.arr().push_back(Value(fields[i][0]));
                // The field name and position are captured by value because the blocks are
                // evaluated after the loop has ended.
                blocks.arr().push_back(block([w, f, i](std::span<Value>) -> Value {
                    if (i == 8) return Value(suite::daj_nip(db::field_text(*w, "nip")));
                    if (i == 9) return Value(suite::daj_nip(db::field_text(*w, "nip"), true));
                    if (i == 16) return Value(dtos(db::field_value(*w, "data").date()));
                    return Value(db::field_text(*w, f));
                }));
            }
            if (tk::szuk_lin(blocks, headings, scope())) b_->refresh_all();
        } else if (k == term::K_CTRL_F8) {
            if (!empty) debt_window();
        } else if (k == term::K_ALT_F8) {
            if (!empty) {
                sc::kontr_blok();
                b_->refresh_current();
            }
        } else if (k == term::K_CTRL_Q) {
            if (!empty) tk::pokaz_opis(db::field_text(w_, "blok_opis"), "Tekst komunikatu blokady");
        } else if (k == term::K_F1 && o_.bUserBlock.is_block()) {
            if (!suite::blokada(1)) expr::eval_block(o_.bUserBlock);
        } else if (k == term::K_CTRL_F7 && o_.lCzyCenniki) {
            // Only the wish is changed; the panel itself is opened or closed by lower_part in the
            // next turn.
            teraz_cenniki_ = !teraz_cenniki_;
        } else if (k == term::K_ALT_F5 && o_.lOpak) {
            teraz_opak_ = !teraz_opak_;
        } else if (k == term::K_TAB && lower_shown) {
            focus_lower(o_.lCzyCenniki && teraz_cenniki_);
        } else if ((k >= 32 && k <= 255) || k == term::K_BS || k == term::K_F10) {
            Value nip;
            // With a reader present a digit may be the start of a NIP sent by it. If nip_z_czyt
            // reads none, the digit is an ordinary search character.
            if (reader_ && k >= '0' && k <= '9' && nip_z_czyt(nip))
                card_nip(nip.as_str());
            else
                incremental(k);
        }
    }
    tk::daj_wzorzec(Value(), Value(""));
    term::restscreen(0, 0, rows - 2, cols - 1, screen);
    return chosen;
}

}  // namespace

// Tries to settle the customer from the short name and code first and opens the list only if that
// fails. The two values are changed only when a customer was chosen; otherwise the caller keeps
// what it passed in.
bool f_spkontr(const std::string& kind, Value& skrot_kontrah, Value& kod_kontrah,
               const RegisterOptions& options) {
    set_ktora_grupa(kind);
    // A copy, because rozrachunki may be corrected; it lives until the end of the call, as
    // Register holds a reference to it.
    RegisterOptions o = options;
    // Settlements exist only in the module ROZRACH and only as modes 0 to 2; anything else becomes
    // 0.
    if (memvar::text("pikconfig") != "ROZRACH" || o.rozrachunki < 0 || o.rozrachunki > 2)
        o.rozrachunki = 0;
    const int entry_area = db::areas().current_area();
    db::WorkArea& w = detail::kontrahe();
    const bool reader = fs::file("czytkart");
    if (o.aNewKontr.is_array()) term::keyboard(std::string(1, static_cast<char>(term::K_INS)));
    const Value old_set = term::k_set_zestaw(Value(35));
    const int old_cursor = term::setcursor(0);
    db::areas().select_area(w.number());
    const int entry_order = w.order_number();
    const std::string przeds = suite::przeds();
    // The same orders as those of the short-name column, so that a list opened after a failed
    // look-up starts in the order of its first column.
    const int name_order = kind.empty() ? 2 : 5;
    w.set_order(name_order);

    // The direct look-up. A new customer's data ask for the list (its Ins is queued for it),
    // never for a customer found at once.
    bool chosen = false;
    const std::string wanted = skrot_kontrah.as_str();
    const bool force = detail::take_force_list();
    if (!o.aNewKontr.is_array() && w.seek(Value(text::_pl(przeds + kind + wanted)), true) &&
        !w.eof()) {
        const uint32_t first = w.recno();
        const std::string found = db::field_text(w, "skrot");
        // A look at the next record tells whether the short name is shared within the enterprise
        // and kind; then the name alone is not enough and the code decides.
        w.skip(1);
        const bool ambiguous = !w.eof() && db::field_text(w, "skrot") == found &&
                               db::field_text(w, "przeds") == przeds && detail::of_kind(w, kind);
        w.go_to(first);
        bool candidate = true;
        if (ambiguous) {
            w.set_order(1);
            const std::string code = kod_kontrah.as_str();
            // Takes the code only if its customer also bears the wanted name and kind. With two
            // customers "KOWALSKI", the code of the second returns the second at once, while a
            // code that fits neither opens the list on the first.
            const bool hit = w.seek(Value(przeds + code)) && !w.eof() &&
                             db::field_text(w, "skrot") == wanted &&
                             db::field_text(w, "kontrahent") == code && detail::of_kind(w, kind);
            const uint32_t rec = hit ? w.recno() : first;
            // The name order is put back before the list may open, because the list starts from
            // the order in force.
            w.set_order(name_order);
            w.go_to(rec);
            candidate = hit;
        }
        chosen = candidate && !force && (o.czy_dopuscic_pustego || !detail::is_empty_customer(w));
        // An empty short name names nobody: as a prefix it lands on the register's first
        // customer, which is returned unseen only when it is the empty customer (where that one
        // may be taken); any real customer is the operator's to choose in the list.
        if (alltrim(wanted).empty() && !detail::is_empty_customer(w)) chosen = false;
    }
    detail::clear_force_list();
    if (!chosen) {
        Register r(w, o, reader);
        chosen = r.run();
    }
    detail::clear_force_list();
    db::areas().select_area(w.number());
    if (chosen) {
        kod_kontrah = Value(db::field_text(w, "kontrahent"));
        skrot_kontrah = Value(db::field_text(w, "skrot"));
    }
    // The record is kept over the change of order. Without a choice the table stays where the list
    // left it, and a table at its end goes back to its end.
    const uint32_t rec = w.recno();
    const bool at_end = w.eof();
    w.set_order(entry_order);
    if (at_end)
        w.go_to(0);
    else
        w.go_to(rec);
    term::k_set_zestaw(old_set);
    // The name is painted into the caller's screen only when both the row yn and the column xn
    // were given.
    if (chosen && o.yn.is_num() && o.xn.is_num()) {
        term::devpos(static_cast<int>(o.yn.num()), static_cast<int>(o.xn.num()));
        term::devout(left(db::field_text(w, "nazwa"), 40), term::k_bold(Value(0), Value(38)));
    }
    db::areas().select_area(entry_area);
    term::setcursor(old_cursor);
    return chosen;
}

namespace {

// The suite's picker F_KONTRAH shows this register.
const bool suite_picker_installed = [] {
    sc::set_customer_register([](Value& skrot, Value& kod, const sc::PickerOptions& p) {
        RegisterOptions o;
        o.czy_dopuscic_pustego = p.allow_empty;
        if (p.row) o.yn = *p.row;
        if (p.col) o.xn = *p.col;
        if (!p.title_suffix.empty()) o.bil_od_do = Value(p.title_suffix);
        // Raised just before the call, as f_spkontr takes the request once and then clears it.
        if (p.force_list) spf1_kontr();
        // The picker takes a code without its leading blanks too.
        const std::string code = alltrim(kod.as_str());
        // Codes are stored with six characters, blanks on the left: "12" becomes "    12". A blank
        // code stays empty and does not turn into six blanks.
        Value wanted(code.empty() ? std::string() : padl(code, 6));
        if (!f_spkontr(p.grupa, skrot, wanted, o)) return false;
        // The padded code returns to the caller only after a choice; on a refusal the value passed
        // in is kept.
        kod = wanted;
        return true;
    });
    return true;
}();

// The form called by expressions. The options are taken by position, and after a choice the short
// name and code are written back into the second and third arguments.
const expr::Registrar reg_f_spkontr("F_SPKONTR", [](expr::Args& a) -> Value {
    RegisterOptions o;
    o.czy_dopuscic_pustego = a[3].as_log();
    o.yn = a[4];
    o.xn = a[5];
    o.plan_kont = a[9].as_log();
    o.rozrachunki = a[10].is_num() ? static_cast<int>(a[10].num()) : 0;
    o.bil_od_do = a[11];
    o.czy_w_gen = a[12].as_log();
    o.bUserBlock = a[13];
    o.lCzyCenniki = a[14].as_log();
    o.lOpak = a[15].as_log();
    o.lWybOp = a[16].as_log();
    o.aNewKontr = a[17];
    // An argument that is not text is replaced by an empty one, which means no customer is named
    // and the list is shown as a rule.
    Value skrot = a[1].is_char() ? a[1] : Value("");
    Value kod = a[2].is_char() ? a[2] : Value("");
    // From the menu the customer table is opened for the call.
    const bool opened = !db::_test_open("KONTRAHE");
    if (opened && !db::_open_set("KONTRAHE", "S")) {
        tk::kom3(Value("Nie mox`na otworzyc` kartoteki kontrahento`w !"), 0, 0, 3);
        return Value(false);
    }
    const bool chosen = f_spkontr(a[0].as_str(), skrot, kod, o);
    if (opened) db::_close_set("KONTRAHE");
    if (chosen) {
        a[1] = skrot;
        a[2] = kod;
    }
    return Value(chosen);
});

}  // namespace

}  // namespace customers
