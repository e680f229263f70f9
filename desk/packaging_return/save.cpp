// The save of a packaging-return receipt: under the locks of the headers, items and stock and
// of its kind's record, the header and every line go into a new transaction journal with their
// stock movements (a returned packaging, a negative quantity, back into its lot at the line's
// net price after discount); the complete journal is then replayed into the master tables.
// Whatever fails before the mark of a complete journal leaves the masters untouched.
#include <string>

#include "desk/packaging_return/packaging_return.h"
#include "documents/documents.h"
#include "documents/numbering.h"
#include "documents/prices_conversions.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/pending.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal::packaging_return {

namespace mv = platform::memvar;

namespace {

Value V(std::string_view n) {
    return mv::value(n);
}
std::string T(std::string_view n) {
    return mv::text(n);
}

void select(db::WorkArea& w) {
    db::areas().select_area(w.number());
}

// The journal's header record of the new document (all but its fiscal shift).
void header_fields(db::WorkArea& jn) {
    auto put = [&jn](std::string_view f, const Value& v) { db::put_field(jn, f, v); };
    put("przeds", V("p_przds"));
    put("zaklad", V("p_zkld"));
    put("dokument", V("_dokument"));
    put("numer", Value(str(mv::num("_nr_dowodu"), 6)));
    put("nr_dowodu", V("text_dowodu"));
    put("data_dok", V("_data_dok"));
    put("odnosnik", V("_odnosnik"));
    put("kontrahent", Value(str(0.0, 6)));
    put("skrot", Value(""));
    put("rodzaj_fa", V("_rodzaj_fa"));
    put("aktualny", Value(true));
    put("kol_ks", V("_kol"));
    put("o_p_vat", Value(mv::log("p_vat") ? "1" : "0"));
    put("uwagi_ks", V("__uwagi"));
    put("czy_nic", Value(T("_typ") == "nic"));
    put("dok_obcego", Value("  "));
    put("nr_obcego", Value(std::string(15, ' ')));
    put("data_wst", V("_data_wst"));
    put("waluta", Value(alltrim(T("_waluta")).empty() ? std::string("PLN") : T("_waluta")));
    put("bon_proc", V("_bon_proc"));
    put("bonifik_n", V("_bonifik_n"));
    put("forma_plat", V("_forma_plat"));
    put("data_plat", V("_data_plat"));
    put("uwagi", V("_uwagi"));
    put("uwagi_fk", V("_uwagi_fk"));
    put("nr_zamow", V("_nr_zamow"));
    put("platnik", V("_platnik"));
    put("czy_zaop", Value(mv::log("_czy_narzut") ? "T" : "N"));
    put("od_brutta", Value(!mv::log("_czy_vat")));
    put("data_wpl", V("_data_wpl"));
    const Value obow = V("_data_obow");
    put("data_obow", obow.is_date() && !obow.date().empty() ? obow : V("_data_dok"));
    put("kurs_walut", V("cena_sprzedazy"));
    put("data_zapl", V("_data_zpl"));
    put("data_potw", V("_data_potw"));
    put("stat_dok", V("_stat_dok"));
    put("data_kontr", V("_data_kont"));
    put("data_zakld", V("_data_zakl"));
    put("id_kurs", V("_id_kurs"));
    put("czas", Value(platform::time_hhmmss()));
    put("operator", V("pikoperator"));
    put("osoba", V("_osoba"));
    put("wal_wart", Value(0.0));
    put("wal_vat", Value(0.0));
    put("wartosc", V("global_wart"));
    put("kw_podatku", V("global_podat"));
}

// One line of TYMCZAS into the journal with its stock; false: the save is given up.
bool write_line(db::WorkArea& t, int& counter) {
    select(open_area("pozycje"));
    if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) return false;
    db::WorkArea& jp = open_area("TRANPOZ");
    auto put = [&jp](std::string_view f, const Value& v) { db::put_field(jp, f, v); };
    auto f = [&t](std::string_view n) { return db::field_value(t, n); };
    ++counter;
    put("data_dok", V("_data_dok"));
    put("przeds", V("p_przds"));
    put("zaklad", V("p_zkld"));
    put("odnosnik", V("_odnosnik"));
    put("magazyn", f("magazyn"));
    put("material", f("material"));
    put("ilosc", f("ilosc"));
    put("il_analit", Value(0.0));
    put("cena", f("cena"));
    for (const char* n : {"ryczalt", "vat_symbol", "grupa", "bon_proc"}) put(n, f(n));
    put("nr_poz", Value(str(counter, 5)));
    put("nr_poz_gl", Value(str(counter, 5)));
    put("old_vat", f("vat_symbol"));
    put("odl_vat", Value(" "));
    put("old_cw", Value(0.0));
    for (const char* n : {"cena_sp", "cena_pobon", "wart_obl", "bonifik_p", "wartosc_p",
                          "kw_podatku", "nr_pow", "zamodn", "powtyp", "powglow", "powwsp"})
        put(n, f(n));
    select(t);
    if (!stock::akt_st_tow(T("_typ"))) return false;
    if (mv::log("sp_ceny")) return true;
    // The lot analysis may change the movement variables: they are given back.
    const Value typ = V("_typ"), no_stany = V("no_stany"), uj = V("ujemna_sprz");
    struct Restore {
        Value t, n, u;
        ~Restore() {
            mv::assign("_typ", t);
            mv::assign("no_stany", n);
            mv::assign("ujemna_sprz", u);
        }
    } restore{typ, no_stany, uj};
    const double ilosc = db::field_num(jp, "ilosc");
    if (ilosc > 0) {
        stock::LotContext c;
        c._operacja = T("_typ");
        c._mater = db::field_text(jp, "material");
        c._ilosc = ilosc;
        c._mag = static_cast<int>(db::field_num(jp, "magazyn"));
        c._odn = db::field_text(jp, "odnosnik");
        c._czy_edycja = false;
        c._n_p = db::field_text(jp, "nr_poz");
        c.bez_zapisu = false;
        c._cena_s = db::field_num(jp, "cena_sp");
        c._cena_pb = db::field_num(jp, "cena_pobon");
        c._wart = db::field_num(jp, "wartosc_p");
        c.gr_kontr = V("_gr_kontr");
        c.czy_br = !mv::log("_czy_vat");
        c.st_vat = db::field_text(jp, "vat_symbol");
        c.poznaminus = false;
        return stock::analiza_stanow(c);
    }
    if (ilosc < 0) {
        // A returned packaging goes back into its lot at the line's net price after discount:
        // a gross price loses the VAT share of its rate, exact or rounded as the rates are set.
        double cena = db::field_num(jp, "cena_pobon");
        if (!mv::log("_czy_vat") && mv::log("p_vat"))
            cena -= cena * documents::stbr_by_setting(db::field_text(jp, "vat_symbol")) / 100;
        cena = e_round(cena, 2);
        const std::string mat = db::field_text(jp, "material");
        const int mag = static_cast<int>(db::field_num(jp, "magazyn"));
        if (!stock::dajtrstmg0(mat, mag, cena, true)) return false;
        db::WorkArea& tm = open_area("TRANMAG");
        db::put_field(tm, "ilosc", Value(db::field_num(tm, "ilosc") - ilosc));
        db::put_field(jp, "il_analit", Value(ilosc));
        db::put_field(jp, "cena", Value(cena, 13, 2));
    }
    return true;
}

}  // namespace

bool spr_pole(tk::TBrowse* przeglad) {
    db::WorkArea& t = open_area("tymczas");
    const uint32_t akt_rekord = t.recno();
    // The quantity column, or the price column, the browse is put on to mend the line.
    auto to_column = [przeglad](int normal) {
        if (!przeglad) return;
        const bool fuel = mv::log("sp_paliwa");
        przeglad->set_col_pos(fuel ? (mv::log("p_vat") ? 14 : 11) : normal);
    };
    int n = 0;
    for (t.go_top(); !t.eof(); t.skip(1)) {
        ++n;
        if (db::field_num(t, "ilosc") == 0) {
            std::string text = "W pozycji nr ";
            text.append(std::to_string(n)).append(" pole ILOS`C` jest puste !");
            tk::kom3(Value(text), 0, 0, 3);
            to_column(5);
            return false;
        }
        if (db::field_num(t, "cena_sp") == 0) {
            std::string text = "Nie wypel`niono pola CENA w pozycji nr ";
            text.append(std::to_string(n)).append(" !");
            tk::kom3(Value(text), 0, 0, 3);
            to_column(6);
            return false;
        }
    }
    t.go_to(akt_rekord);
    return true;
}

bool write_all() {
    db::WorkArea& t = open_area("tymczas");
    db::WorkArea& dok = open_area("dokument");
    const Value typ = V("_typ"), no_stany = V("no_stany"), uj = V("ujemna_sprz");
    const double n_rek_tym = static_cast<double>(t.table().record_count());
    Value ekr = tk::kom4(Value("zapis danych ..."));
    // Giving up before the journal exists, or deleting it (lTrans).
    auto give_up = [&](bool delete_journal) {
        mv::assign("_typ", typ);
        mv::assign("no_stany", no_stany);
        mv::assign("ujemna_sprz", uj);
        return stock::zamk_all1(Value(delete_journal), Value(true), Value(false), ekr,
                                Value(n_rek_tym));
    };
    // A number another station took after it was proposed is found under the locks, before the
    // journal is made: the locks are given back while the operator chooses the number in the
    // window; the save then runs again from its lock set, the number checked again.
    uint32_t rek_dok = 0;
    for (bool number_taken = false;;) {
        if (number_taken) {
            number_taken = false;
            sales::spr_n(false, Value(true));
            ekr = tk::kom4(Value("zapis danych ..."));
        }
        {
            db::KeepArea keep(&dok, db::KeepArea::kOrder | db::KeepArea::kSelection);
            dok.set_order(1);
            dok.seek(Value(T("p_przds") + T("p_zkld") + T("_dokument")));
        }
        if (const std::string refused = stock::take_save_locks(dok); !refused.empty()) {
            give_up(false);
            stock::lock_refused(refused);
            return false;
        }
        rek_dok = dok.recno();
        const platform::suite::PostingsEnd noted;
        try {
            if (!stock::old_trans(V("p_przds"), Value(false))) return give_up(false);
            // Before anything is written (once a dead station's journal is settled): the locks
            // are not held over a journal made to be deleted.
            if (sales::numer_zajety(false)) {
                give_up(false);
                number_taken = true;
                continue;
            }
            if (!stock::ok_all_ilosci(!mv::log("no_stany"))) return give_up(false);
            // The document is noted before its journal's first write until its commit (once a
            // journal this station left is settled, its note read), so that a station dying
            // meanwhile is named to the one that clears its journal and to its own next start (its
            // number is the one it is about to take).
            platform::suite::begin_save("",
                                        alltrim(T("_dokument")) + " " + alltrim(T("text_dowodu")),
                                        {T("_dokument"), T("text_dowodu"), ""});
            if (!stock::zaloz_trans(Value(false))) return give_up(false);
        } catch (...) {
            give_up(false);
            throw;
        }
        try {
            select(open_area("stan_mag"));
            select(open_area("naglowek"));
            bool juz_jest = false;
            if (!stock::nagl2tran(stock::kOpAppend, T("_odnosnik"), juz_jest)) return give_up(true);
            const std::string odn = documents::daj_new_odn();
            if (alltrim(odn).empty()) return give_up(true);
            mv::assign("_odnosnik", Value(odn));
            note_receipt_reference(odn);
            sales::spr_n(false, Value(true));
            db::WorkArea& jn = open_area("TRANNAGL");
            header_fields(jn);
            int counter = 0;
            select(t);
            for (t.go_top(); !t.eof(); t.skip(1)) {
                if (!alltrim(db::field_text(t, "mag_new")).empty()) break;
                if (alltrim(db::field_text(t, "material")).empty()) continue;
                const uint32_t rec = t.recno();
                if (!write_line(t, counter)) return give_up(true);
                select(t);
                t.go_to(rec);
            }
            // The fiscal shift of the branch's printer goes into the complete journal with the
            // rest.
            db::put_field(jn, "kodurzfisk", Value(st_kodurz()));
            // Nothing to post: the note goes before the commit.
            platform::suite::end_postings();
            stock::reserve_new_records();
            if (!stock::zazn_wyk(stock::kStageComplete)) return give_up(true);
        } catch (...) {
            give_up(true);
            throw;
        }
        break;
    }
    dok.go_to(rek_dok);
    bool replayed = false;
    try {
        replayed = stock::wpisz_trans(V("p_przds"), Value(false), Value(), Value(), Value(""));
    } catch (...) {
        stock::zamk_all1(Value(false), Value(true), Value(false), ekr, Value());
        throw;
    }
    mv::assign("byl_zapis", Value(replayed));
    if (!replayed) {
        stock::replay_interrupted_note();
        stock::zamk_all1(Value(false), Value(true), Value(false), ekr, Value());
        return true;
    }
    {
        db::WorkArea& nag = open_area("naglowek");
        const int ord = nag.order_number();
        nag.set_order(3);
        nag.seek(Value(T("p_przds") + T("p_zkld") + T("_odnosnik")));
        nag.set_order(ord);
    }
    db::_close_only("CEN_TOW");
    db::_close_only("CENNIK");
    db::flush_all();
    db::_db_unlock(2);
    tk::zwin(ekr);
    mv::assign("ekr_", Value(""));
    // The return is written: the drawer, the change and the event log follow, and an error one
    // of them raises is said without handing the return back to its editor.
    if (mv::log("sp_reszta"))
        tk::follow_up_step([] {
            if (mv::log("otwier_szuf")) {
                _dfszuflady(true);
                mv::assign("otwier_szuf", Value(false));
            }
            Value kw = V("kw_zaplaty");
            const Value window =
                sales::reszta(mv::num("global_wart") + mv::num("global_podat"), kw);
            mv::assign("kw_zaplaty", kw);
            if (!window.is_char()) tk::zwin(window);
        });
    tk::follow_up_step([] {
        select(open_area("stan_mag"));
        fs::raport(6003, T("_dokument") + " Nr " + alltrim(T("text_dowodu")) +
                             " | Data dok.:" + dtoc(V("_data_dok").date()));
    });
    return true;
}

}  // namespace fiscal::packaging_return
