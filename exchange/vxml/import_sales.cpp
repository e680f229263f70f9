// FIM_FAKTURA: one sales-type document of an imported suite-XML file (an invoice from "FV" or
// "WZ", mode 1; a customer order from "ZA", mode 203) turned into a sales document of the
// current enterprise and branch, without any form.
//
// Whatever way a document ends, the item work table is closed (the next document makes it
// afresh), the caller's work area and order come back, and a document that is not saved gives
// back what its lines took off stock, once: not when the quantity check gave the whole
// document's stock back itself, and not after a complete journal whose replay the recovery
// finishes. When the run goes on, the reader of the tree is back on the document's level.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "documents/currency.h"
#include "documents/dates_period.h"
#include "documents/documents.h"
#include "documents/version_compare.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_posting.h"
#include "exchange/vxml/import_sales.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "orders/reservations/reservations.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/xml_tree.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/services/services.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace import_detail;

namespace {

// Steps 6 of the driver: the editor reset and the header defaults.
void header_defaults() {
    set("bylo_porz", Value(false));
    set("wtorny_paragon", Value("   "));
    set("global_wart", Value(0));
    set("global_podat", Value(0));
    Value tab_fast = Value::array({Value(0), Value(0), Value(""), Value(0)});
    set("tab_fast", tab_fast);
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    set("new_stawki", platform::suite::allnettovat_get());
    platform::suite::reset_szabl();
    set("__uwagi", Value(std::string(25, ' ')));
    sales::new_header_payment(blanks_of("naglowek", "forma_plat"));
    set("_dok_obcy", Value("   "));
    set("_nr_obcy", Value(std::string(15, ' ')));
    select(area("naglowek"));
    if (mv::num("sp_j_data") == 1) {
        Value day;
        documents::dziendata1(day);
        set("_data_dok", day);
    } else {
        set("_data_dok", Value(platform::today()));
    }
    set("_data_obow", V("_data_dok"));
    set("_data_kont", V("_data_dok"));
    set("_data_zakl", V("_data_dok"));
    if (!L("czy_zamowienie")) {
        set("_kontrahent", Value(platform::str(0, 6)));
        set("_skrot", Value(std::string(10, ' ')));
    }
    set("_osoba", Value(blanks_of("kontrahe", "osoba")));
    sales::new_header_marks(std::string(40, ' '));
}

// Step 9: the exchange-rate kind and rate of a document in a foreign currency. False when such
// a document is left without its rate (no kind chosen, no rate of the currency on or before its
// day): its amounts in the currency would be taken for zloty.
bool exchange_rate(const std::string& imp_wersja) {
    const std::string w = platform::alltrim(T("_waluta"));
    if (!por_str(imp_wersja, "33.02", ">=") || w.empty() ||
        std::string("PLN|PLZ").find(w) != std::string::npos)
        return true;
    db::WorkArea& dok = area("dokument");
    double kind = 0;
    {
        db::KeepArea keep(&dok, db::KeepArea::kOrderRecord);
        dok.set_order(1);
        if (dok.seek(Value(branch_key() + T("_dokument")))) kind = db::field_num(dok, "kurs_walut");
    }
    if (kind > 0 && kind < 4) {
        set("cena_sprzedazy", Value(kind));
    } else {
        const Value buttons =
            Value::array({Value(" Zakupu "), Value(platform::text::_p(" Sprzedax`y ")),
                          Value(platform::text::_p("S`redni"))});
        set("cena_sprzedazy", Value(platform::tk::_alert(
                                  Value("Wybierz rodzaj kursu waluty \"" + T("_waluta") + "\""),
                                  buttons, 2, Value(true), Value())));
    }
    platform::Date d = D("_data_dok");
    if (mv::log("sp_datawal")) d.jd -= 1;
    if (platform::suite::currency::dobra_wal(Value(d), true, T("_waluta"))) {
        set("_id_kurs", db::field_value(area("waluty"), "id_kurs"));
        set("_wart_kursu",
            Value(platform::suite::currency::wart_kursu(static_cast<int>(N("cena_sprzedazy")))));
    } else {
        set("_id_kurs", Value(std::string(6, ' ')));
        set("_wart_kursu", Value(0));
    }
    set("jeden_kurs", Value(true));
    const double chosen = N("cena_sprzedazy");
    return chosen >= 1 && chosen <= 3 && N("_wart_kursu") > 0;
}

// The footer's totals: plain numbers that fit the header's fields (in the currency and in
// zloty for a document in a currency), checked before any line takes stock.
bool footer_fits(const Value& netto, const Value& vat, std::string& opisbledu) {
    const bool foreign = foreign_document();
    const std::pair<const Value*, const char*> totals[] = {{&netto, "WartoscNETTO"},
                                                           {&vat, "WartoscVAT"}};
    for (const auto& [v, name] : totals) {
        double x = 0;
        const bool wart = std::string_view(name) == "WartoscNETTO";
        const bool ok = number_of(*v, x) &&
                        fits_field("naglowek", wart ? "wartosc" : "kw_podatku",
                                   foreign ? documents::wal2zl(x) : x) &&
                        (!foreign || fits_field("naglowek", wart ? "wal_wart" : "wal_vat", x));
        if (!ok) {
            opisbledu = std::string("Niepoprawna wartosc pola ") + name + " stopki";
            return false;
        }
    }
    return true;
}

// The footer's payment form within the header's field: one past it is refused by name, never
// cut, as a form cut would be another form. The texts that only describe the document (the
// authorised person, the remarks) are kept cut to their fields when they are taken.
bool footer_texts_fit(const ValueBlock& footer, std::string& opisbledu) {
    const Value& v = footer[0].value;
    return value_fits("naglowek", "forma_plat", footer[0].name,
                      v.is_char() ? Value(text_of(v)) : Value(), opisbledu);
}

// The footer's totals against the document's lines: either their plain sums or the totals the
// sales editor sums per rate from them (its rounding of a rate's VAT, a receipt's kind without
// VAT) within what the rounding of the lines may leave; another difference refuses the
// document. A branch's part of a document (the branch table gave some lines to other branches)
// is worth its own lines: the totals the sales editor sums per rate from them, as the footer
// counts the other branches' lines too.
bool totals_agree(std::string& opisbledu) {
    const double netto = N("global_wart"), vat = N("global_podat");
    db::WorkArea& tym = area("tymczas");
    double lines = 0, sum_netto = 0, sum_vat = 0;
    {
        db::KeepArea keep(&tym, db::KeepArea::kOrderRecord);
        tym.set_order(0);
        for (tym.go_top(); !tym.eof(); tym.skip()) {
            if (platform::alltrim(db::field_text(tym, "material")).empty()) continue;
            ++lines;
            sum_netto += db::field_num(tym, "wartosc_p");
            sum_vat += db::field_num(tym, "kw_podatku");
        }
    }
    if (lines == 0) {
        opisbledu = "Brak pozycji dokumentu";
        return false;
    }
    const bool part = L("poz_pominiete");
    const double allowed = std::max(0.0100001, 0.0050001 * lines);
    auto agree = [&](double n, double v) {
        return std::fabs(netto - n) <= allowed && std::fabs(vat - v) <= allowed;
    };
    if (!part && agree(sum_netto, sum_vat)) return true;
    {
        // The rate table summed from the lines, with the document's kind current.
        db::WorkArea& baza = area("baza_dok");
        db::KeepArea keep(&baza, db::KeepArea::kRecord);
        baza.seek(Value(branch_key() + T("_dokument")));
        db::AreaGuard g(tym.number());
        sales::daj_wart_vat("sp", Value(false));
    }
    if (part) return true;
    const bool by_rates = agree(N("global_wart"), N("global_podat"));
    set("global_wart", Value(netto));
    set("global_podat", Value(vat));
    if (!by_rates)
        opisbledu = "Wartosci stopki niezgodne z pozycjami dokumentu (pozycje: " +
                    platform::alltrim(platform::str(sum_netto, 20, 2)) + " + VAT " +
                    platform::alltrim(platform::str(sum_vat, 20, 2)) + ")";
    return by_rates;
}

bool post_document(int faktura, std::string_view fikonw, std::string& opisbledu, bool& okdok,
                   const Value& imp_zakl, std::string_view imp_wersja) {
    EntryArea entry_back;
    // The file's discount rounding ("ZaokrBonifikaty") serves its document only: the station's
    // own setting, which prices its later documents, comes back whatever way the document ends.
    struct KeepSetting {
        const char* name;
        Value was;
        bool had;
        explicit KeepSetting(const char* n) : name(n), had(mv::find(n) != nullptr) {
            if (had) was = mv::value(n);
        }
        ~KeepSetting() {
            if (had) mv::assign(name, was);
        }
    } keep_bonifki("sp_bonifki");
    const bool order = faktura == 203 || faktura == 205;
    const int mode = order ? faktura - 202 : faktura;
    mv::PrivateScope scope;
    scope.declare("_faktura", Value(mode));
    scope.declare("fikonw", Value(std::string(fikonw)));
    scope.declare("imp_zakl", imp_zakl);
    scope.declare("imp_wersja", Value(std::string(imp_wersja)));
    scope.declare("opisbledu", Value(opisbledu));
    sales::declare_state(scope, faktura);
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"czy_magazyn", Value(false)},
             {"czy_kasa", Value(false)},
             {"_kol", Value(7)},
             {"_wtorny", Value(-1)},
             {"_status", Value(0)},
             {"_data_dpl", Value(platform::Date{})},
             {"_oz_tow_GTU", Value("")},
             {"_oz_SW_MPP", Value("")},
             {"_oz_dow_dok", Value("")},
             {"_id_kurs", Value("")},
             {"_wart_kursu", Value(0)},
             {"bylo_porz", Value(false)},
             {"zm_d_arc_k", Value(true)},
             {"zm_d_arc_z", Value(true)},
             {"nZadluzenie", Value(0)},
             {"zam_niezr", Value(0)},
             {"zezw_klienta", Value(false)},
             {"zn_Mat", Value()},
             {"zn_Mag", Value()},
             {"nCena", Value()},
             {"tab_przes", Value::array({Value(0), Value(false), Value(0), Value(0), Value(0)})},
             {"max_pol", Value(mv::log("p_vat") ? 13 : 10)},
             {"_rodzaj_dod", Value("")},
             {"stany_oddane", Value(false)},
             {"poz_pominiete", Value(false)},
             {"jn_complete", Value(false)}})
        scope.declare(name, v);
    const Value* kw = mv::find("kw_zaplaty");
    if (!kw || !kw->is_num()) scope.declare("kw_zaplaty", Value(0));
    const Value* pz = mv::find("por_zakl");
    if (!pz || !pz->is_log()) scope.declare("por_zakl", Value(false));
    sales::_bon_nie_pr(Value(false));
    okdok = true;
    set("_czy_vat", Value(false));
    if (!stock::old_trans(V("p_przds"), Value(true))) {
        opisbledu = fimp_opis(false, "Pozostalosci poprzednich transakcji");
        return false;
    }
    // The mode decoded.
    set("czy_zamowienie", Value(order));
    set("no_stany", Value(order && mode == 1));
    set("ujemna_sprz", Value(mode == 11 ? -1 : 1));
    set("_typ", Value(order || mode > 11 ? "nic" : mode == 11 ? "ujemny_rozchod" : "rozchod"));
    set("czy_fakt", Value(mode == 1 || mode == 3 || mode > 10));
    set("czy_edycja", Value(false));
    set("_gr_kontr", Value("1"));
    set("_szablon", Value(""));
    set("text_dowodu", Value(""));
    set("_rek_nagl", Value(0));
    if (!sales::przep_tymczas()) {
        opisbledu = fimp_opis(false, "Blad otwarcia bazy tymczasowej");
        return false;
    }
    struct WorkTable {
        ~WorkTable() { sales::zamknij_tymczas(); }
    } work_table;
    header_defaults();
    bool byl_zapis = false, i_co = false;
    bool lines_read = false, journal_complete = false;
    const std::string type(fikonw.substr(0, 2));
    // A document not saved gives back what its lines took off stock: not after a complete
    // journal, whose replay the recovery finishes.
    auto give_back = [&] {
        if (!lines_read || journal_complete || L("jn_complete") || L("stany_oddane") ||
            L("no_stany"))
            return;
        db::AreaGuard g(area("stan_mag").number());
        if (db::_file_lock()) {
            stock::anuluj_stany(T("_typ"), false, T("_odnosnik"), Value(false), false);
            db::_db_unlock(0);
        }
    };
    select(area("tymczas"));
    try {
        i_co = fi_ed_nagl(okdok, opisbledu);
        if (i_co && okdok) {
            ValueBlock footer{{"FormaPlatnosci", 1, Value("")},  {"WartoscNETTO", 2, Value()},
                              {"WartoscVAT", 2, Value()},        {"Waluta", 1, Value("PLN")},
                              {"OsobaUprawniona", 1, Value("")}, {"Uwagi", 1, Value("")}};
            i_co = fi_czytblok("Stopka", okdok, footer, opisbledu);
            if (i_co && okdok) {
                set("_waluta", Value(text_of(footer[3].value)));
                if (!exchange_rate(std::string(imp_wersja))) {
                    // As the sales editor: a document in a currency is not made without its
                    // rate.
                    okdok = false;
                    opisbledu = fimp_opis(false, "Brak kursu waluty dla dokumentu");
                } else if (!footer_fits(footer[1].value, footer[2].value, opisbledu) ||
                           !footer_texts_fit(footer, opisbledu)) {
                    okdok = false;
                    opisbledu = fimp_opis(false, opisbledu);
                }
            }
            if (i_co && okdok) {
                set("_forma_plat", Value(text_of(footer[0].value)));
                set("global_wart", Value(num_of(footer[1].value)));
                set("global_podat", Value(num_of(footer[2].value)));
                set("_waluta", Value(text_of(footer[3].value)));
                set("_osoba", kept_cut("naglowek", "osoba", text_of(footer[4].value)));
                set("_uwagi", mv::log("vxml_infod")
                                  ? source_remarks()
                                  : kept_cut("naglowek", "uwagi", text_of(footer[5].value)));
            }
        }
        if (i_co && okdok) {
            lines_read = true;
            i_co = fi_sp_poz(okdok, opisbledu);
            if (i_co && okdok && !totals_agree(opisbledu)) okdok = false;
            if (i_co && !okdok) opisbledu = fimp_opis(false, opisbledu);
        }
        if (i_co && okdok) {
            platform::fs::raport(6006, T("_dokument") + "  Nr " +
                                           platform::alltrim(T("text_dowodu")) +
                                           " | Data dok.:" + platform::dtoc(D("_data_dok")));
            db::WorkArea& tym = area("tymczas");
            select(tym);
            tym.go_top();
            set("opisbledu", Value(opisbledu));
            const bool saved = fi_write_all(std::string(imp_wersja));
            opisbledu = T("opisbledu");
            byl_zapis = saved;
            journal_complete = saved;
            if (saved && !L("byl_zapis")) {
                // The replay did not finish: the complete journal stays for the recovery, which
                // writes the document; it is reported as saved.
            }
            if (byl_zapis &&
                std::string(fikonw.size() > 16 ? fikonw.substr(10, 7) : "") == "Rez=TAK") {
                Value err(opisbledu);
                if (orders::poz2zamow(T("_odnosnik"), &err))
                    byl_zapis = orders::zamow2mag(T("_odnosnik"), &err);
                else
                    byl_zapis = false;
                if (err.is_char()) opisbledu = err.str();
            }
            if (byl_zapis)
                opisbledu = fimp_opis(true, saved_document_text());
            else if (!saved && opisbledu.empty())
                opisbledu = fimp_opis(false, "Blad zapisu dokumentu");
            db::AreaGuard g(area("naglowek").number());
            db::_db_unlock(0);
        }
    } catch (...) {
        // A failure on the way (a table's error) still gives the stock back.
        give_back();
        throw;
    }
    give_back();
    const bool result = byl_zapis || i_co;
    // The walk goes on after a refused document as after a written one: the reader back on the
    // document's level either way.
    if (result) back_to_document_level(type);
    return result;
}

}  // namespace

bool fim_faktura(int faktura, std::string_view fikonw, std::string& opisbledu, bool& okdok,
                 const Value& imp_zakl, std::string_view imp_wersja) {
    // Nothing stays of a document that is not imported: the parties and cards added for it are
    // taken back.
    AddedForDocument added;
    const bool go_on = post_document(faktura, fikonw, opisbledu, okdok, imp_zakl, imp_wersja);
    if (!go_on || refused_outcome(opisbledu)) added.take_back();
    return go_on;
}

}  // namespace exchange
