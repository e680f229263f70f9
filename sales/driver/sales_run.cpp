// FAKTURA: one sales document (or a run of them) from start to end. It checks the preconditions,
// declares the editor state, opens the run's table set and loops over documents: the
// header state of a new document, the header form of the document's kind, the item stage
// ending in the save, and the end of the document. Every exit restores the work area and
// order current at entry and returns byl_zapis, which only the save sets.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/doc_kinds.h"
#include "documents/editors.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/docdata/docdata.h"
#include "platform/suite/folders.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "tax/edit_guard.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

constexpr std::array<const char*, 15> kParameters = {
    "_faktura",   "odn_fisk",    "czy_kasa",    "kontr",    "nSeryjny",
    "cOdnSer",    "lWydrSer",    "cStcNrZlec",  "dStcData", "opisbledu",
    "aLustrzane", "jeszcze_raz", "cPlikWHOKNA", "GTU_z_OK", "nKolektor"};

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

// The work area and order current at entry, put back on every return.
// A cash-register run that ends its document leaves NAGLOWEK selected on order 1 instead.
struct EntryArea {
    int area = db::areas().current_area();
    int order = 0;
    bool naglowek_first = false;
    EntryArea() {
        if (db::WorkArea* w = db::areas().area(area)) order = w->order_number();
    }
    ~EntryArea() {
        if (naglowek_first)
            if (db::WorkArea* n = db::areas().find("naglowek")) {
                db::areas().select_area(n->number());
                n->set_order(1);
                return;
            }
        db::areas().select_area(area);
        if (db::WorkArea* w = db::areas().area(area)) w->set_order(order);
    }
};

// The description of a failure for a caller that collects them.
void describe(const char* text) {
    if (mv::find("opisbledu")) set("opisbledu", Value(text));
}

void serial_entry(const char* text, const Value& numer) {
    serial_log(platform::text::_p(text), numer);
}

// Writes the run's event when it has an event code.
void event(double do_rap, const char* text) {
    if (do_rap != 0) platform::fs::raport(static_cast<int>(do_rap), text);
}

// The table set of the run (names separated by " | ") and the table that closes it.
std::pair<std::string, std::string> table_set() {
    const bool ksieg = L("czy_ksieg");
    std::string s = ksieg ? "KSIEGA | ZAKLAD_S | KONTRAHE" : "KONTRAHE";
    s += " | KNT_OPAK | OSS_ST";
    if (ksieg || (L("_wrk_fk") && L("p_fk") && (L("czy_fakt") || L("czy_parag"))))
        s += " | OPIS | PRZEDS | ZAKLAD";
    else
        s += " | PRZEDS | ZAKLAD";
    if (L("_wrk_vat")) s = "SUMY_VAT | VAT | OSS_VAT | VAT_WAL | " + s;
    s = "ROZRACH | WALUTY | PLATNOSC | " + s;
    if (!L("sp_ceny")) s += " | SKLADNIK";
    if (L("_wrk_fk") && L("p_fk"))
        s += " | GRUPY | GRKONTA | MATGRUPY | MATKONTA";
    else
        s += " | GRUPY | MATGRUPY";
    if (N("nKolektor") == 0) return {"ZAMIEN | " + s, "ZAMIEN"};
    return {s, "ROZRACH"};
}

// The tax marks of the advance chain's previous invoice (record rek_num of NAGLOWEK) that a
// new advance invoice continuing the chain takes over.
void chain_marks() {
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag) return;
    db::KeepArea keep(nag, db::KeepArea::kRecord);
    nag->go_to(static_cast<uint32_t>(N("rek_num")));
    if (nag->eof()) return;
    take_tax_marks(*nag);
}

// The home VAT rates put back after a one-stop-shop document; without them the program cannot
// go on.
void home_rates_back() {
    if (!platform::suite::ini_stawki(1)) platform::tk::mfkoniec();
}

}  // namespace

// The definitions of the additional document data kept in the enterprise folder ("faktury.mem":
// fx_ilosc fields, the type fx_t<n> and width fx_s<n> of each), taken into the run as privates,
// with an empty value variable w_fx<n> per field.
void declare_additional_data(mv::PrivateScope& scope) {
    set("fx_ilosc", Value(0));
    const std::string folder = platform::suite::przeds_path(T("p_przds"));
    const std::string path = platform::fs::map_path(folder + platform::fmemorxpf("faktury.mem"));
    if (platform::fs::file(path)) {
        // The restore writes the file's variables as publics; they become privates of the run
        // (visible ones of the run take the values), and publics of those names from before
        // come back.
        std::vector<std::pair<std::string, Value>> before;
        mv::for_each_public(
            "fx_*", [&before](const std::string& n, Value& v) { before.emplace_back(n, v); });
        const platform::MemRestoreResult got = platform::restore_memvars(path, false);
        std::vector<std::pair<std::string, Value>> read;
        mv::for_each_public("*", [&](const std::string& n, Value& v) {
            for (const std::string& r : got.restored)
                if (mv::canonical(r) == mv::canonical(n)) read.emplace_back(n, v);
        });
        for (auto& [name, v] : read) {
            mv::release_publics(name);
            if (mv::is_private(name))
                set(name, std::move(v));
            else
                scope.declare(name, std::move(v));
        }
        for (auto& [name, v] : before) mv::declare_public(name) = std::move(v);
        if (!mv::value("fx_ilosc").is_num()) set("fx_ilosc", Value(0));
    }
    const int ile = static_cast<int>(N("fx_ilosc"));
    for (int i = 1; i <= ile; ++i) scope.declare("w_fx" + std::to_string(i), Value());
}

void serial_log(const std::string& text, const Value& numer) {
    std::string zadanie;
    if (db::WorkArea* f = db::areas().find("fakt_ser"))
        if (!f->eof() && db::has_field(*f, "zadanie")) zadanie = db::field_text(*f, "zadanie");
    add_blad(zadanie, "Tworzenie dokumentu", text, numer, false);
}

namespace {

bool run(platform::expr::Args& args) {
    EntryArea entry;
    mv::PrivateScope scope;
    std::array<Value*, kParameters.size()> vars{};
    for (size_t i = 0; i < kParameters.size(); ++i)
        vars[i] = &scope.declare(kParameters[i], args[i]);
    struct CarryBack {
        platform::expr::Args& args;
        std::array<Value*, kParameters.size()>& vars;
        ~CarryBack() {
            for (size_t i = 0; i < kParameters.size(); ++i)
                if (args.by_ref(i)) args[i] = *vars[i];
        }
    } carry{args, vars};

    if (mv::type_of("otwier_szuf") == 'U') scope.declare("otwier_szuf", Value(true));
    const double passed = vars[0]->as_num();
    declare_state(scope, passed);
    // Without a scale for this workstation the scale port is switched off.
    if (mv::find("sp_axiscom") && !fiscal::is_waga()) set("sp_axiscom", Value(0));
    set("jeszcze_raz", Value(false));
    // The header-discount flags and the source documents are the module's, kept from an earlier
    // run: every run starts without them.
    bon_nie_pr(Value(false));
    przel_bon(Value(false));
    s_doki(Value(""));
    set("_czy_vat", Value(false));
    set("jest_waluta", Value(false));
    if (!vars[4]->is_num()) *vars[4] = Value(0);
    if (!vars[6]->is_log()) *vars[6] = Value(false);
    if (!vars[14]->is_num()) *vars[14] = Value(0);
    scope.declare("fp6_formpl",
                  mv::value("fp6_formpl").is_char() ? mv::value("fp6_formpl") : Value(""));
    const double n_seryjny = N("nSeryjny");

    // An unfinished save of another document is completed or discarded first.
    const bool serial = N("nSeryjny") == 1 || N("nSeryjny") == 2;
    if (!stock::old_trans(mv::value("p_przds"), Value(true))) {
        if (serial) {
            serial_entry("Niezrealizowana poprzednia transakcja", Value());
            set("blad_ok", Value(2));
        }
        describe("Nie zrealizowana poprzednia transakcja");
        return false;
    }
    if (passed == 14 && platform::suite::liczbaaktptu() == 0) {
        platform::tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla sprzedaz`y !"), 0, 0, 3);
        describe("Nie zdefiniowane aktywne stawki VAT");
        return false;
    }
    if (!documents::czy_sa_doki()) {
        if (serial) {
            serial_entry("Brak dokumento`w dla zakl`adu", Value());
            set("blad_ok", Value(2));
        }
        describe("Brak dokumneto`w dla zakladu");
        return false;
    }
    set("global_wart", Value(0));
    set("global_podat", Value(0));
    set("_rek_nagl", Value(0));

    // The mode code.
    double mode = passed;
    double do_rap = 0;
    if (mode > 200 && mode < 203) {
        if (mode == 201) {
            set("no_stany", Value(true));
            do_rap = 8504;
        } else {
            set("czy_oferta", Value(true));
            set("no_stany", Value(true));
            do_rap = 6013;
        }
        mode = 1;
        if (passed == 201 && !fiscal::ok_fiskal(Value(0), Value("  2"))) return false;
        event(do_rap, "Rozpoczecie wystawiania");
    } else if (mode > 300 && mode < 400) {
        set("f_zalicz", Value(true));
        mode -= 300;
    } else if (mode == 203 || mode == 205) {
        set("czy_zamowienie", Value(true));
        if (mode == 203) set("no_stany", Value(true));
        mode = mode == 203 ? 1 : 3;
    } else if (mode > 200) {
        describe("Nie poprawnie przekazany parametr: _FAKTURA");
        return false;
    }
    // A caller issuing the document from the warehouse side (the warehouse editor's returns)
    // declares czy_magazyn true before the call; any other run starts it false.
    {
        const Value caller = mv::value("czy_magazyn");
        scope.declare("czy_magazyn", Value(caller.is_log() && caller.log()));
    }
    if (mode > 100) {
        mode -= 100;
        set("czy_magazyn", Value(true));
    }
    set("_faktura", Value(mode));
    int m = static_cast<int>(mode);

    // Derived flags.
    scope.declare("ujemna_sprz", Value(m == 11 ? -1 : 1));
    const Value lustro = mv::value("aLustrzane");
    if (lustro.is_array() || m == 12 || m == 13 || m == 14) {
        set("_typ", Value("nic"));
        if (lustro.is_array()) set("no_stany", Value(true));
    } else {
        set("_typ", Value(m == 11 ? "ujemny_rozchod" : "rozchod"));
    }
    set("_gr_kontr", Value("1"));
    set("_szablon", Value(""));
    set("text_dowodu", Value(""));
    set("czy_fakt", Value(m == 1 || m == 3 || m > 10));
    set("czy_edycja", Value(m == 3 || m == 4));
    set("czy_parag", Value(vars[1]->is_char()));
    if (L("czy_parag")) {
        // Assigned, not declared: a caller holding the variable (the receipt issue) reads the
        // kind chosen in the run after it.
        set("_wtorny_pr", Value(m == 11 ? "Zo " : T("sp_podp_ru")));
        *vars[1] = Value("0");
        *vars[3] = Value();
    }
    set("czy_kasa", Value(vars[2]->as_log()));

    // Packaging work table. The one the run makes is closed and erased on every way out; a
    // cash-register run works on the one its caller made.
    struct PackagingTable {
        bool made = false;
        ~PackagingTable() {
            // Closed whenever the run made it: an order for the rest turns packaging off
            // with the table still open.
            if (!made) return;
            try {
                packaging::cltymopak(mv::value("PlikOpak"));
            } catch (...) {  // never let the cleanup of a failing run throw again
            }
        }
    } packaging_table;
    if (m <= 11 && m != 2 && m != 4 && L("czy_opak") && !L("czy_kasa") && !L("czy_parag") &&
        !L("czy_oferta") && !L("czy_zamowienie")) {
        packaging_table.made = true;
        set("czy_opak", Value(packaging::zrob_tymopak()));
    } else if (L("czy_parag")) {
        packaging_table.made = true;
        set("czy_opak", Value(packaging::zrob_tymopak()));
    } else if (!L("czy_kasa"))
        set("czy_opak", Value(false));
    else if (L("czy_opak") && !platform::db::areas().find("tymopak"))
        // A register's day of sales handles packaging only in a packaging table its caller
        // made; without one the item editor would work on a table that is not there.
        set("czy_opak", Value(false));

    set("_kol", Value(7));
    scope.declare("max_pol", Value(L("p_vat") ? 15 : 11));
    if ((m == 3 || m == 4 || m >= 11) && platform::suite::blokada(1)) {
        describe("Brak uprawnien` operatora do wystawienia dokumentu");
        return false;
    }
    set("czy_ksieg", Value(L("_wrk_ksiega") && L("p_ksiega") && (L("czy_fakt") || L("czy_parag"))));
    const auto [tekst_op, tekst_close] = table_set();
    platform::tk::WindowGuard screen(
        n_seryjny == 2
            ? Value()
            : platform::tk::save_window(0, 0, platform::term::maxrow(), platform::term::maxcol()));
    platform::tk::WindowGuard note(
        n_seryjny == 2 ? Value() : platform::tk::kom4(Value("przygotowanie danych ...")));
    declare_additional_data(scope);
    if (!db::_open_set(tekst_op, std::string(64, 'S'))) {
        if (n_seryjny == 2) serial_entry("Nieotwarte bazy", Value(1));
        event(do_rap, "Przerwano - bazy nieotwarte");
        describe("Nie otwarte bazy");
        return false;
    }
    struct CloseSet {
        std::string name;
        ~CloseSet() { db::_close_set(name); }
    } close_set{tekst_close};
    // The documents' description data go to the additional-data store at each save.
    const platform::suite::StoreForRun doc_data;
    // Whatever a document of the run took is given back however the run ends (a failure on
    // the way or an exception included): the semaphore and locks on the stored document's
    // header and the work table. Ended before the tables of the run are closed.
    struct RunHolds {
        ~RunHolds() {
            try {
                if (db::WorkArea* nag = db::areas().find("naglowek")) {
                    db::AreaGuard g(nag->number());
                    db::_db_unlock(0);
                    db::semaf_f(true);
                }
                db::_close_only("tymczas");
            } catch (...) {  // never let the cleanup of a failing run throw again
            }
        }
    } run_holds;

    bool oss_zainicjowane = false;
    // A run left early (an error on the way) still gives the home rates back.
    struct HomeRates {
        bool& loaded;
        ~HomeRates() {
            if (loaded) platform::suite::ini_stawki(1);
        }
    } home_rates{oss_zainicjowane};
    for (bool next = true; next;) {
        next = false;
        // The per-document marks.
        set("zam_real", Value(true));
        s_doki(Value(""));
        set("_prz_zwol", Value(""));
        set("jpk_samo", Value(false));
        set("jpk_troj2", Value(false));
        set("jpk_marza", Value(0));
        set("_vat_marza", Value(0));
        set("_oz_tow_GTU", vars[13]->is_char() ? *vars[13] : Value(""));
        set("_oz_SW_MPP", Value(""));
        set("_oz_dow_dok", Value(""));
        set("_status_vat", Value(0));
        set("_znacz_ksef", Value("   "));
        for (const char* n : {"CENNIK", "CEN_TOW"})
            if (!db::_test_open(n) && !db::_open_set(n, "S")) {
                if (n_seryjny == 2)
                    serial_entry(n[3] == '_' ? "Nieotwarta baza CEN_TOW" : "Nieotwarta baza CENNIK",
                                 Value(1));
                event(do_rap, n[3] == '_' ? "Przerwano - otwarcie bazy CEN_TOW"
                                          : "Przerwano - otwarcie bazy CENNIK");
                describe(n[3] == '_' ? "Nie otwarta baza CEN_TOW.dbf"
                                     : "Nie otwarta baza CENNIK.dbf");
                return false;
            }
        if (!L("czy_kasa") && !L("czy_zam_wtorne") &&
            !przep_tymczas(Value(), Value(), Value(), Value(), std::filesystem::exists("DEBUG"))) {
            if (n_seryjny == 2) serial_entry("Bl`a`d otwarcia bazy tymczasowej", Value(1));
            event(do_rap, "Przerwano - otwarcie bazy TYMCZAS");
            describe("Nie otwarta baza tymczasowa");
            return false;
        }
        set("bylo_porz", Value(false));
        set("wtorny_paragon", Value("   "));
        set("global_wart", Value(0));
        set("global_podat", Value(0));
        Value tab_fast = Value::array();
        for (const Value& v : {Value(0), Value(0), Value(""), Value(0)})
            tab_fast.arr().push_back(v);
        set("tab_fast", tab_fast);
        // The rate sums' gross column and the numbering template's loaded number start empty.
        platform::suite::getsetptu_set(Value("ALL"), 3, 0);
        set("new_stawki", platform::suite::allnettovat_get());
        platform::suite::reset_szabl();
        set("__uwagi", Value(std::string(25, ' ')));
        if ((!L("czy_edycja") || !L("czy_fakt")) && m < 12 &&
            (!L("f_zalicz") || N("rek_num") == 0) && n_seryjny == 0) {
            const NewHeader got = new_header();
            if (got == NewHeader::kChain) {
                event(do_rap, "Przerwano - brak dok.aktual.stany");
                return false;
            }
            if (got == NewHeader::kRate) {
                if (n_seryjny != 2)
                    platform::tk::kom3(Value("Brak kursu waluty dla dokumentu !"), 0, 0, 3);
                describe("Nie okres`lono waluty");
                return false;
            }
        } else if (L("czy_fakt")) {
            const StoredHeader got = load_stored_header();
            if (got == StoredHeader::kSemaphore) {
                if (n_seryjny == 2)
                    serial_entry("Bl`a`d blokady semaforowej bazy NAGLOWEK", Value(1));
                event(do_rap, "Przerwano - nieudana blokada semaforem");
                return false;
            }
            if (got == StoredHeader::kRate) {
                if (n_seryjny != 2)
                    platform::tk::kom3(Value("Brak kursu waluty dla dokumentu !"), 0, 0, 3);
                if (n_seryjny == 2) serial_entry("Brak kursu waluty dla dokumentu", Value(1));
                event(do_rap, "Przerwano - bledna waluta");
                return false;
            }
            if (got == StoredHeader::kShares) {
                if (n_seryjny == 2)
                    serial_entry("Bl`e`dny udzial` dokumentu w rozrachunku", Value(1));
                event(do_rap, "Przerwano - bledny udzial w rozrachunku");
                return false;
            }
        }
        // The stored document passed every check of its opening: only now is it taken back
        // from the e-invoice queue and sender its edit's caller holds it in.
        if (!tax::editor_opens()) {
            event(do_rap, "Przerwano - dokument nie zwolniony z KSeF");
            return false;
        }
        // The kind of an offer or a new order; the old values of an edit or a serial task.
        if (L("no_stany") && !L("f_zalicz")) {
            if (L("czy_oferta"))
                set("_dokument", Value("Of "));
            else if (L("czy_zamowienie") && !L("czy_edycja"))
                set("_dokument", Value(podp_dok_zam("7")));
        }
        const bool stored = L("czy_edycja") || n_seryjny != 0;
        if (stored)
            if (db::WorkArea* nag = db::areas().find("naglowek"); nag && !nag->eof())
                set("_osoba", db::field_value(*nag, "osoba"));
        if (n_seryjny != 2) {
            note.close();
            tlo_fakt();
        }
        if (stored) {
            set("_old_kont", platform::val(T("_kontrahent")) == 0 ? mv::value("_platnik")
                                                                  : mv::value("_kontrahent"));
            set("_old_dok", mv::value("_dokument"));
            set("_old_numer", mv::value("text_dowodu"));
        }
        bool i_co = false;
        {
            // Ctrl+W does nothing in the header step; the binding goes with it, so the item
            // editor and its windows take Ctrl+W again.
            struct CtrlWInert {
                CtrlWInert() { bind_ctrl_w_inert(); }
                ~CtrlWInert() { platform::term::setkey(platform::term::K_CTRL_W, Value()); }
            } inert;
            if (n_seryjny == 2)
                i_co = nagl_seryjny();
            else if (L("czy_fakt") && m < 12)
                i_co = edit_nagl(true);
            else if (L("czy_fakt"))
                i_co = k_edit_nagl(true);
            else
                i_co = n_edit_nagl(true);
        }
        if (i_co) {
            // The marks the chosen kind proposes for a document that is not an edit.
            if (!L("czy_edycja") && T("_dokument") != T("_old_dok")) {
                if (db::WorkArea* b = db::areas().find("baza_dok")) {
                    db::KeepArea keep(b, db::KeepArea::kOrderRecord);
                    b->set_order(1);
                    if (b->seek(Value(T("p_przds") + T("p_zkld") + T("_dokument")))) {
                        for (auto [var, field] :
                             {std::pair<const char*, const char*>{"_oz_SW_MPP", "oz_sw_mpp"},
                              {"_oz_dow_dok", "oz_dow_dok"}})
                            if (db::has_field(*b, field))
                                set(var, Value(platform::alltrim(db::field_text(*b, field))));
                        if (db::has_field(*b, "znacz_ksef"))
                            set("_znacz_ksef", Value(db::field_text(*b, "znacz_ksef")));
                    }
                }
                if (db::WorkArea* nag = db::areas().find("naglowek"))
                    if (!nag->eof()) set("_status_vat", db::field_value(*nag, "status_vat"));
                // An advance invoice continuing a chain takes the tax marks of the chain's
                // previous invoice chosen in the header.
                if (L("f_zalicz") && N("rek_num") != 0) chain_marks();
            }
            // How packaging linked to the goods follows their lines on this document.
            if (L("czy_opak") && !mv::value("aLustrzane").is_array())
                set("ps_opak_zw", Value(packaging::co_opakpow()));
            platform::fs::raport(
                L("czy_edycja") ? 6007 : 6006,
                T("_dokument") + "  Nr " + platform::alltrim(T("text_dowodu")) +
                    " | Data dok.:" + platform::dtoc(mv::value("_data_dok").date()));
            if (!platform::alltrim(T("os_panstwo")).empty()) {
                if (!platform::suite::ini_stawki(1, T("os_panstwo"))) {
                    if (n_seryjny == 2)
                        serial_entry("Nieudana pro`ba inicjacji stawek OSS", Value(1));
                    event(do_rap, "Nieudana pro`ba inicjacji stawek OSS");
                    if (L("czy_fakt"))
                        if (db::WorkArea* nag = db::areas().find("naglowek")) {
                            db::AreaGuard g(nag->number());
                            db::_db_unlock(0);
                            db::semaf_f(true);
                        }
                    db::_close_only("tymczas");
                    mv::nil_privates("fx_*");
                    return L("byl_zapis");
                }
                platform::suite::getsetptu_set(Value("ALL"), 3, 0);
                const Value stawki = platform::suite::allnettovat_get();
                set("new_stawki", stawki);
                Value& usl = mv::get("os_dost_usl");
                if (!usl.is_array()) usl = Value::array();
                if (stawki.is_array())
                    for (size_t i = 0; i < stawki.arr().size(); ++i)
                        usl.arr().push_back(Value::array({Value(""), Value(0)}));
                oss_zainicjowane = true;
            }
            run_dbedit();
            if (L("czy_fakt")) {
                if (db::WorkArea* nag = db::areas().find("naglowek")) {
                    db::AreaGuard g(nag->number());
                    db::_db_unlock(0);
                }
            }
        } else if (n_seryjny == 1 || n_seryjny == 2) {
            if (n_seryjny == 2) serial_entry("Przerwana edycja nagl`o`wka dokumentu", Value(1));
            return L("byl_zapis");
        } else if (L("czy_zam_wtorne") &&
                   !platform::tk::decyzja(
                       false, Value("Czy zrezygnowac` z zamo`wienia pozostal`ych ilos`ci ?"), 0,
                       0,
                       Value::array({Value("Zamo`wienie, kto`rego reszte` ma zawierac`, jest juz` "
                                           "zrealizowane:"),
                                     Value("bez nowego zamo`wienia pozostal`e ilos`ci nie be`da` "
                                           "zarezerwowane ani zamo`wione.")}))) {
            // The follow-up order's header given up by a key: back to it, its lines kept.
            next = true;
            continue;
        } else {
            // A follow-up order whose header the operator gave up, and then confirmed giving
            // up, is not offered again.
            set("czy_zam_wtorne", Value(false));
        }
        if (L("czy_kasa")) {
            entry.naglowek_first = true;
            break;
        }
        if (L("czy_parag")) {
            *vars[1] = mv::value("_odnosnik");
            break;
        }
        if (db::WorkArea* nag = db::areas().find("naglowek")) {
            db::AreaGuard g(nag->number());
            db::semaf_f(true);
        }
        if (L("czy_zam_wtorne")) {
            // The items the saved document left unrealised become a new order for its customer.
            set("czy_zamowienie", Value(true));
            m = 1;
            set("_faktura", Value(1));
            set("czy_fakt", Value(true));
            set("czy_edycja", Value(false));
            *vars[3] = mv::value("_kontrahent");
            // The invoice's delivery date stays with the invoice: the new order is one not yet
            // delivered (nor, through it, realised).
            set("_data_dost", Value(platform::Date()));
            set("no_stany", Value(true));
            s_doki(Value(""));
            // An order moves no packaging: what the saved document's lines took is its own,
            // and the order for the rest handles none, as any order.
            if (L("czy_opak")) {
                if (db::WorkArea* op = db::areas().find("tymopak")) {
                    op->table().zap();
                    op->go_top();
                }
                set("czy_opak", Value(false));
                set("global_opak", Value(0));
            }
            next = true;
            continue;
        }
        if (L("czy_opak"))
            if (db::WorkArea* op = db::areas().find("tymopak")) {
                op->table().zap();
                op->go_top();
            }
        event(do_rap, L("byl_zapis") ? "Zakonczono - z zapisem" : "Zakonczono - bez zapisu");
        if (oss_zainicjowane) {
            oss_zainicjowane = false;
            home_rates_back();
        }
        if (n_seryjny == 0 && m < 12 && platform::fs::file("opakow.tak") &&
            platform::tk::decyzja(true, Value("Czy dokonac` przesunie`cia mie`dzymagazynowego ?")))
            documents::above::obroty("8", "");
        if (n_seryjny == 0 && (m == 1 || m == 3) && N("_dostawa") > 0 &&
            (!mv::value("_data_dost").is_date() || mv::value("_data_dost").date().empty()) &&
            L("byl_zapis"))
            dst_szuk_dost(T("_odnosnik"));
        if (n_seryjny == 0 && !L("czy_edycja") && m < 11 && !L("czy_zamowienie") &&
            !lustro.is_array() &&
            platform::tk::decyzja(
                false, Value(std::string("Czy wprowadzanie ") +
                             (L("czy_fakt") ? "nowego dokumentu ?" : "nowych pozycji ?")))) {
            if (n_seryjny != 2) note.reset(platform::tk::kom4(Value("przygotowanie danych ...")));
            db::_close_only("tymczas");
            set("_kol", Value(7));
            set("_typ",
                Value(m >= 12 && m <= 14 ? "nic"
                                         : (N("ujemna_sprz") < 0 ? "ujemny_rozchod" : "rozchod")));
            // A secondary cash document and an offer move no stock in the next pass either
            // (an offer would otherwise come back as a sale of the default kind).
            if (!L("wtor_kas") && !L("czy_oferta")) set("no_stany", Value(false));
            next = true;
        }
    }
    db::_close_only("tymczas");
    mv::nil_privates("fx_*");
    return L("byl_zapis");
}

}  // namespace

bool faktura_run(platform::expr::Args& args) {
    return run(args);
}

}  // namespace sales
