// DST_SZUK_DOST, DST_ZROB_DOK and DST_DAJ_POZ: the walk over the waiting items of a saved sales
// document, one delivery document per date, each made in an editor state of its own.
#include <algorithm>
#include <string>
#include <vector>

#include "documents/currency.h"
#include "documents/dates_period.h"
#include "documents/doc_kinds.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/kept_area.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/delivery/delivery.h"
#include "sales/driver/driver.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"

using namespace platform;

namespace sales {
namespace {

namespace mv = platform::memvar;

// Gives null when the alias is not open, which callers use to test for optional tables.
db::WorkArea* find(const char* alias) {
    return db::areas().find(alias);
}

Value lines(std::initializer_list<std::string> ls) {
    Value a = Value::array();
    for (const std::string& l : ls) a.arr().push_back(Value(l));
    return a;
}

// Describes the record the area stands on at that moment, so the header must already be found.
std::string doc_line(db::WorkArea& n) {
    return "Dokument: " + alltrim(db::field_text(n, "dokument")) +
           ", nr: " + alltrim(db::field_text(n, "nr_dowodu")) +
           ", data: " + dtoc(db::field_value(n, "data_dok").date());
}

// A date field can hold a value of date type that is still empty, so both tests are needed.
bool has_date(const Value& v) {
    return v.is_date() && !v.date().empty();
}

// The currency code of a record with the characters of code 0 made blanks.
std::string currency_of(db::WorkArea& w) {
    std::string c = db::field_text(w, "waluta");
    std::replace(c.begin(), c.end(), '\0', ' ');
    return c;
}

// Returns true only if dst_daj_poz does; a failed check, a missing record or a refused header edit
// gives false. The guards undo the work in reverse order of declaration: the base header is
// released, the work table closed if made here, the windows and screen put back, then the areas
// restored, and last the private memvars dropped. Keep that order when adding a guard, since
// BaseHeld needs naglowek before its old state returns.
bool zrob_dok_impl(const std::string& odnp, const Date& data, const Value& tworz) {
    // Anything but a logical true counts as false. dst_szuk_dost passes an empty Value, so a
    // tymczas that is already open is reused.
    const bool tworz_b_tmp = tworz.is_log() && tworz.as_log();
    mv::PrivateScope scope;
    scope.declare("_dst_odnp", Value(odnp));
    scope.declare("_data_dost", Value(data));
    scope.declare("tworz_b_tmp", Value(tworz_b_tmp));
    scope.declare("otwier_szuf", Value(false));
    // The base document's editor state the delivery document takes over.
    const Value dostawa = mv::value("_dostawa");
    // Both values are read before declare_state and declared again after it. Read later, they
    // would come from the new editor state instead of the base document's.
    const Value cena_sprzedazy = mv::value("cena_sprzedazy");
    scope.declare("_faktura", Value(1));
    declare_state(scope, 1);
    // The editor state starts with an empty delivery date: the delivery document has its own.
    scope.declare("_data_dost", Value(data));
    scope.declare("_dostawa", dostawa);
    scope.declare("cena_sprzedazy", cena_sprzedazy.is_num() ? cena_sprzedazy : Value(2));
    scope.declare("_faktura", Value(1));
    scope.declare("_czy_vat", Value(false));
    scope.declare("jest_waluta", Value(false));
    scope.declare("no_stany", Value(false));
    Value saved;
    db::zap_obszar(saved, "naglowek", 3);
    db::zap_obszar(saved, "pozycje", 1);
    db::zap_obszar(saved, "kontrahe", 1);
    db::zap_obszar(saved, "dokument", 1);
    // This table is optional, so its state is saved only if it is open.
    if (find("baza_dok")) db::zap_obszar(saved, "baza_dok", 1);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};

    // Both checks come before the work table is made and the base header held, so a refusal here
    // has just the saved areas and the memvars to undo.
    if (!stock::old_trans(mv::value("p_przds"), Value(true))) return false;
    if (!documents::czy_sa_doki()) return false;
    // These declarations follow declare_state, so they replace the values it gave the same names.
    // _rek_nagl is a placeholder here and gets the base header's record number further down.
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"global_wart", Value(0)},
             {"global_podat", Value(0)},
             {"_rek_nagl", Value(0)},
             {"ujemna_sprz", Value(1)},
             {"_typ", Value("rozchod")},
             {"_gr_kontr", Value("1")},
             {"_szablon", Value("")},
             {"text_dowodu", Value("")},
             {"czy_fakt", Value(true)},
             {"czy_edycja", Value(false)},
             {"_kol", Value(7)},
             {"max_pol", Value(mv::log("p_vat") ? 15 : 11)},
             {"__uwagi", Value(std::string(25, ' '))},
             {"zam_real", Value(true)},
             {"bylo_porz", Value(false)},
             {"wtorny_paragon", Value("   ")},
             {"nSeryjny", Value(0)},
             {"czy_parag", Value(false)},
             {"czy_kasa", Value(false)},
             {"czy_opak", Value(false)},
             {"bylo_f10", Value(false)}})
        scope.declare(name, v);
    // A logical value already set by the caller is kept; false is supplied when the variable is
    // absent or of another type.
    if (!mv::find("czy_magazyn") || !mv::value("czy_magazyn").is_log())
        scope.declare("czy_magazyn", Value(false));
    // Has to come after the list above, because it reads the czy_fakt declared there. As that is
    // true, the result depends on _wrk_ksiega and p_ksiega.
    scope.declare("czy_ksieg",
                  Value(mv::log("_wrk_ksiega") && mv::log("p_ksiega") && mv::log("czy_fakt")));
    const std::string screen = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    // Declared before the note window, so the window closes first and the old screen is then drawn
    // over everything. It holds a reference to the saved screen, which must therefore be declared
    // ahead of it.
    struct Screen {
        const std::string& s;
        ~Screen() {
            term::restscreen(0, 0, term::maxrow(), term::maxcol(), s);
            mv::nil_privates("fx_*");
        }
    } screen_back{screen};
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    declare_additional_data(scope);

    bool created = false;
    db::WorkArea* t = find("tymczas");
    // A new table is made when asked for or when none is open; otherwise the open one is emptied
    // and its earlier rows are lost. The created flag records which case it was, so that a table
    // belonging to the caller is left open.
    if (tworz_b_tmp || !t) {
        if (!przep_tymczas(Value(), Value(), Value(), Value(), Value(fs::file("DEBUG"))))
            return false;
        created = true;
        t = find("tymczas");
    } else {
        t->table().zap();
    }
    struct WorkTable {
        bool created;
        ~WorkTable() {
            if (created) db::_close_only("tymczas");
        }
    } work_table{created};
    {
        // dst_wpisz_poz_dost relies on this one blank row: it writes the first item there and
        // appends from the second on.
        db::AreaGuard g(t->number());
        db::_appe_blan();
    }
    scope.declare("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));

    db::WorkArea& nag = *find("naglowek");
    nag.set_order(3);
    if (!nag.seek(Value(suite::branch_key() + odnp))) {
        // The waiting note is closed before each message, so the two windows do not overlap.
        note.close();
        tk::kom3(lines({"Tworzenie dokumentu dostawy.", "Nie znaleziono dokumentu bazowego",
                        "o odnos`niku: " + alltrim(odnp) + "!"}),
                 0, 0, 4);
        return false;
    }
    db::WorkArea& kon = *find("kontrahe");
    kon.set_order(1);
    if (!kon.seek(Value(suite::przeds() + db::field_text(nag, "kontrahent")))) {
        note.close();
        tk::kom3(lines({"Tworzenie dokumentu dostawy.",
                        "Dokumnet: " + alltrim(db::field_text(nag, "dokument")) +
                            ", nr: " + alltrim(db::field_text(nag, "nr_dowodu")) +
                            ", z dnia: " + dtoc(db::field_value(nag, "data_dok").date()),
                        "Nie znaleziono kontrahenta w bazie!"}),
                 0, 0, 4);
        return false;
    }
    // Later calls may move naglowek, so the record number is kept as the way back to the base
    // header.
    const uint32_t rek_nagl = nag.recno();
    {
        // If the header cannot be held, the return comes before BaseHeld exists, and semaf_f is
        // not called for a hold that was not obtained.
        db::AreaGuard g(nag.number());
        if (!db::semaf_t()) return false;
    }
    // Goes back to the base record before semaf_f, because the area may stand elsewhere by then
    // and semaf_f is given no record.
    struct BaseHeld {
        db::WorkArea& nag;
        uint32_t rec;
        ~BaseHeld() {
            nag.go_to(rec);
            db::AreaGuard g(nag.number());
            db::semaf_f();
        }
    } held{nag, rek_nagl};

    // The header of the new document from the base header and its customer.
    scope.declare("_rek_nagl", Value(static_cast<double>(rek_nagl)));
    scope.declare("_dokument", Value(padr(mv::text("sp_podp_fa"), 3)));
    scope.declare("_forma_plat", Value(std::string(db::field_width(nag, "forma_plat"), ' ')));
    for (const char* n : {"_data_plat", "_data_wst", "_data_wpl", "_data_potw"})
        scope.declare(n, Value(Date()));
    scope.declare("_data_obow", Value(data));
    scope.declare("_data_zpl", Value(today()));
    scope.declare("_stat_dok", Value("    "));
    // These are reset only if they already exist; the new document must not carry over a number
    // from the editor state.
    for (const char* n : {"_nr_dowodu", "old_nr_dow", "_nr_d_obcy"})
        if (mv::find(n)) scope.declare(n, Value(0));
    scope.declare("_rodzaj_fa", Value(""));
    if (mv::find("_rodzaj_dod")) scope.declare("_rodzaj_dod", Value(""));
    scope.declare("_czy_vat",
                  mv::value("sp_netto").is_log() ? mv::value("sp_netto") : Value(false));
    scope.declare("_dok_obcy", Value("   "));
    scope.declare("_nr_obcy", Value(std::string(50, ' ')));
    scope.declare("_odnosnik", Value(str(0, 6)));
    // Today is the default. It also stands when sp_j_data is 1 but dziendata1 yields no date.
    Date dok = today();
    if (mv::num("sp_j_data") == 1) {
        // The date of the branch's last document of the working month, else its first day.
        Value last;
        documents::dziendata1(last);
        // dziendata1 may leave naglowek on another record, and the customer, currency and discount
        // below are read from the base header.
        nag.go_to(rek_nagl);
        if (last.is_date()) dok = last.date();
    }
    scope.declare("_data_dok", Value(dok));
    scope.declare("_data_kont", Value(dok));
    scope.declare("_data_zakl", Value(dok));
    scope.declare("_kontrahent", db::field_value(nag, "kontrahent"));
    scope.declare("_platnik", db::field_value(nag, "platnik"));
    scope.declare("_skrot", db::field_value(kon, "skrot"));
    scope.declare("_osoba", db::field_value(kon, "osoba"));
    {
        // Looking up the payer moves kontrahe, so the guard returns it to the customer afterwards.
        // If the payer is not found, _skr_plat is not declared here.
        db::KeepArea keep(&kon, db::KeepArea::kRecord);
        if (kon.seek(Value(suite::przeds() + db::field_text(nag, "platnik"))))
            scope.declare("_skr_plat", db::field_value(kon, "skrot"));
    }
    scope.declare("_uwagi", Value(std::string(40, ' ')));
    scope.declare("_uwagi_fk", Value(std::string(40, ' ')));
    scope.declare("_czy_jest", Value(false));
    scope.declare("_czy_export", Value("N"));
    if (mv::find("_old_export")) scope.declare("_old_export", Value("N"));
    // The order matters: _waluta is declared first, ust_waluta then runs on it, and jestwaluta is
    // asked after that.
    scope.declare("_waluta", Value(currency_of(nag)));
    ust_waluta();
    scope.declare("_id_kurs", Value(std::string(6, ' ')));
    // The rate is looked up for the base document's date, not the delivery date. A delivery in a
    // foreign currency is given up if there is none.
    if (documents::jestwaluta()) {
        Value id = db::field_value(nag, "id_kurs");
        if (!suite::currency::dajkurs4id(id, mv::text("_waluta"),
                                         db::field_value(nag, "data_dok"))) {
            note.close();
            tk::kom3(lines({"Brak kursu waluty dla dokumentu !"}), 0, 0, 3);
            return false;
        }
        scope.declare("_id_kurs", id);
        // cena_sprzedazy doubles as the rate kind: 1 to 3 are used as they are, anything else
        // becomes 2. The resulting _wart_kursu is what dst_wpisz_poz_dost divides prices by.
        const int kind = static_cast<int>(mv::num("cena_sprzedazy"));
        scope.declare("_wart_kursu",
                      Value(suite::currency::wart_kursu(kind >= 1 && kind <= 3 ? kind : 2)));
    }
    scope.declare("_old_d_dok", Value(dok));
    scope.declare("_czy_narzut", Value(db::field_text(nag, "czy_zaop") == "T"));
    scope.declare("_bon_proc", db::field_value(nag, "bon_proc"));
    scope.declare("_bonifik_n", db::field_value(nag, "bonifik_n"));
    scope.declare("_nr_zamow", db::field_value(nag, "nr_zamow"));
    if (!db::field_text(nag, "osoba").empty())
        scope.declare("_osoba", db::field_value(nag, "osoba"));

    note.close();
    tlo_fakt();
    db::areas().select_area(t->number());
    const bool accepted = dst_edit_nagl(true);
    // The Ctrl+W handler is cleared whether or not the header was accepted, so it does not stay in
    // force for the item editor.
    term::setkey(term::K_CTRL_W, Value());
    bool saved_doc = false;
    if (accepted) {
        // Written before the items are copied, so the report has this line even for a document
        // that then fails or is abandoned.
        fs::raport(6006, mv::text("_dokument") + "  Nr " + alltrim(mv::text("text_dowodu")) +
                             " | Data dok.:" + dtoc(mv::value("_data_dok").date()));
        saved_doc = dst_daj_poz(odnp, data);
        db::AreaGuard g(nag.number());
        db::_db_unlock(0);
    }
    return saved_doc;
}

}  // namespace

// dst_szuk_dost calls through this object and not zrob_dok_impl directly, so another function put
// here is the one the walk uses.
Seam<bool(const std::string&, const Date&, const Value&)> dst_zrob_dok{&zrob_dok_impl};

// The result is that of the last delivery attempted, so a failure followed by a success gives
// true. It is also true when no item is waiting or the first question is declined. Missing tables
// and a document that already has a delivery date give false without a message.
bool dst_szuk_dost(const std::string& cOdn) {
    db::WorkArea* nag = find("naglowek");
    db::WorkArea* poz = find("pozycje");
    db::WorkArea* dok = find("dokument");
    if (!nag || !poz || !dok) return false;
    Value saved;
    db::zap_obszar(saved, "naglowek", 3);
    db::zap_obszar(saved, "pozycje", 1);
    db::zap_obszar(saved, "dokument", 1);
    struct Restore {
        Value& saved;
        ~Restore() { db::odtw_obszar(saved); }
    } restore{saved};
    // Shows the message and returns false, so a check can report and leave in one statement.
    auto fail = [](std::initializer_list<std::string> ls) {
        Value a = lines({"Tworzenie dostaw do dokumentu."});
        for (const std::string& l : ls) a.arr().push_back(Value(l));
        tk::kom3(a, 0, 0, 3);
        return false;
    };
    const std::string pz = suite::branch_key();
    if (!nag->seek(Value(pz + cOdn)))
        return fail({"Nie znaleziono dokumentu o odnos`niku: " + alltrim(cOdn)});
    // A delivery date on the header marks a delivery document, and no further deliveries are made
    // from one.
    if (has_date(db::field_value(*nag, "data_dost"))) return false;
    const std::string kind = db::field_text(*nag, "dokument");
    if (!dok->seek(Value(pz + kind)))
        return fail({"Nie znaleziono dokumentu o symbolu: " + alltrim(kind)});
    // The last item's number is the total.
    const std::string prefix = pz + cOdn;
    // Record numbers start at 1, so 0 means that no item was found. The number is kept because the
    // loop ends one record past the last item.
    uint32_t last = 0;
    for (bool f = poz->seek(Value(prefix), true); f && !poz->eof(); poz->skip()) {
        if (db::field_text(*poz, "przeds") + db::field_text(*poz, "zaklad") +
                db::field_text(*poz, "odnosnik") !=
            prefix)
            break;
        last = poz->recno();
    }
    if (last == 0) return fail({doc_line(*nag), "Nie znaleziono pozycji dokumentu!"});
    poz->go_to(last);
    const double total = val(db::field_text(*poz, "nr_poz"));
    if (total <= 0) return fail({doc_line(*nag), "Nie znaleziono ostatniej pozycji dokumentu!"});
    const int w = db::field_width(*poz, "nr_poz");
    // The item number is part of the key and padded to the field's width: with a width of 3, item
    // 1 is sought as two blanks and a 1.
    if (!poz->seek(Value(prefix + str(1, w))))
        return fail({doc_line(*nag), "Nie znaleziono pierwszej pozycji dokumentu!"});
    const std::string base_line = doc_line(*nag);
    const std::string base_question_line =
        "Dokument: " + alltrim(kind) + ", nr: " + alltrim(db::field_text(*nag, "nr_dowodu")) +
        ", data: " + dtoc(db::field_value(*nag, "data_dok").date());
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie pozycji dla dostaw...")));
    tk::ProgressBar bar;
    bool result = true;
    std::vector<Date> handled;
    double counter = 0;
    while (!poz->eof() && val(db::field_text(*poz, "nr_poz")) > 0 &&
           db::field_text(*poz, "przeds") + db::field_text(*poz, "zaklad") +
                   db::field_text(*poz, "odnosnik") ==
               prefix) {
        bar.step(++counter, total);
        // Making a delivery walks pozycje as well, so the place is noted here and the order and
        // record are set again afterwards.
        const uint32_t here = poz->recno();
        const Value dd = db::field_value(*poz, "data_dost");
        // An item waits when it has a delivery date but no reference to a delivery in odn_dost.
        const bool waiting = has_date(dd) && alltrim(db::field_text(*poz, "odn_dost")).empty();
        // One document takes all items of its date, so a date is dealt with once. Items dated the
        // 5th, the 5th and the 7th lead to two documents, the first holding both items of the 5th.
        if (waiting && std::find(handled.begin(), handled.end(), dd.date()) == handled.end()) {
            if (!tk::decyzja(
                    true, Value("Utworzyc` dokumenty dostawy dla tego dokumentu?"), 0, 0,
                    lines({base_question_line, "posiada pozycje z wypel`nionymi datami dostawy."})))
                break;
            // Noted before the attempt, so a date that fails is not offered again by its next
            // item.
            handled.push_back(dd.date());
            result = dst_zrob_dok(cOdn, dd.date(), Value());
            poz->set_order(1);
            poz->go_to(here);
            // Asked only after a failure. Agreeing goes on to the later dates; refusing ends the
            // walk with false.
            if (!result &&
                !tk::decyzja(false, Value("Chcesz mimo to tworzyc` kolejne dostawy?"), 0, 0,
                             lines({"Dokument dostawy w dniu: " + dtoc(dd.date()),
                                    "nie zostal` utworzony."})))
                break;
        }
        poz->skip();
    }
    (void)base_line;
    return result;
}

// Copies the items and, if that succeeds, opens the item editor, whose result is returned. Expects
// the header memvars to be set and tymczas to hold its blank row, as zrob_dok_impl leaves them.
bool dst_daj_poz(const std::string& m_odn, const Date& data) {
    const bool waluta = documents::jestwaluta();
    // A foreign-currency document shows a second line of totals, so the item window ends one row
    // higher.
    const int x2 = waluta ? 16 : 17;
    // k_set_zestaw hands back the previous colour set, which the guard restores after both windows
    // have closed.
    const Value kolor = term::k_set_zestaw(Value(35));
    struct Colours {
        Value k;
        ~Colours() { term::k_set_zestaw(k); }
    } colours{kolor};
    mv::PrivateScope scope;
    for (const char* n : {"wprow", "return3", "bylo_f10", "return2"})
        scope.declare(n, Value(false));
    scope.declare("tekst_st");
    scope.declare("kasowane", Value(""));
    scope.declare("text_cz_kres", Value(""));
    for (const char* n : {"zn_Mat", "zn_Mag", "nCena"}) scope.declare(n);
    scope.declare("pierwszy", Value(true));
    tk::WindowGuard frame(tk::_rozwin(1, 8, 1, x2 + 1, 78, {}, Value(35)));
    tk::WindowGuard lower(tk::_rozwin(1, x2 + 2, 1, 21, 78, {}, Value(38)));
    // With the default 25 rows the totals labels stand on row 20, and those in the document's
    // currency on row 19.
    const int rows = mv::find("_DefRows") ? static_cast<int>(mv::num("_DefRows")) : 25;
    const std::string labels =
        "NETTO:" + std::string(19, ' ') + "VAT:" + std::string(19, ' ') + "BRUTTO:";
    term::devpos(rows - 5, 3);
    term::devout(labels, term::k_norm(Value(0), Value(38)));
    if (waluta) {
        term::devpos(rows - 6, 3);
        term::devout(labels, term::k_norm(Value(0), Value(38)));
        term::devpos(rows - 6, 75);
        term::devout(mv::text("_waluta"), term::k_bold(Value(0), Value(38)));
    }
    bool ok = false;
    if (dst_wpisz_poz_dost(m_odn, data)) {
        mv::assign("tekst_st", Value(dst_stat_dost()));
        tk::statline(mv::text("tekst_st"));
        // dst_wpisz_poz_dost restores the areas as it returns, so tymczas is selected again for
        // the editor.
        if (db::WorkArea* t = find("tymczas")) db::areas().select_area(t->number());
        // Drops keys pressed during the copying, which the editor would otherwise take as input.
        term::clear_keyboard();
        ok = dst_ed_fakt(9, 2, x2, 77);
    } else {
        // What the copy took off stock before it stopped belongs to no document: given back.
        stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik"));
    }
    return ok;
}

// The header has to be undeleted, with wtorny 1, czy_nic not set and a delivery date. That is not
// enough by itself: at least one undeleted item must also carry a reference in odn_dost.
bool stored_delivery_document(db::WorkArea& nag) {
    if (nag.eof() || nag.table().deleted() || db::field_num(nag, "wtorny") != 1 ||
        db::field_value(nag, "czy_nic").as_log())
        return false;
    const Value dd = db::field_value(nag, "data_dost");
    if (!dd.is_date() || dd.date().empty()) return false;
    db::WorkArea* p = find("pozycje");
    if (!p) return false;
    const std::string key = db::field_text(nag, "przeds") + db::field_text(nag, "zaklad") +
                            db::field_text(nag, "odnosnik");
    // Must come before set_order, so that the caller gets back both the order and the record of
    // pozycje on every return.
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    for (p->seek(Value(key), true);
         !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                              db::field_text(*p, "odnosnik") ==
                          key;
         p->skip(1))
        if (!p->table().deleted() && !alltrim(db::field_text(*p, "odn_dost")).empty()) return true;
    return false;
}

}  // namespace sales
