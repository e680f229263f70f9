// FIM_OBROTY: one warehouse document of an imported suite-XML file (internal issue "1",
// internal receipt "3", purchase receipt "4") turned into a document of the current enterprise
// and branch, without any form: the warehouse editor's state declared as private variables, the
// header, lines and footer read from the tree, the totals, and the write through the journal.
//
// Whatever way a document ends, the item work table is closed (the next document makes it
// afresh), the VAT rates of kind 1 are loaded again after those of kind 2, the caller's work
// area and order come back, the quantities an abandoned document booked as taken off are given
// back, and, when the run goes on, the reader of the tree is back on the document's level (the
// children of its type element), where the document loop goes on from.
#include <string>

#include "documents/dates_period.h"
#include "documents/documents.h"
#include "documents/payment.h"
#include "documents/version_compare.h"
#include "exchange/vxml/import_outcome.h"
#include "exchange/vxml/import_posting.h"
#include "exchange/vxml/import_values.h"
#include "exchange/vxml/import_warehouse.h"
#include "exchange/vxml/import_warehouse_state.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/xml_tree.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "stock/records/records.h"

namespace exchange {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
using namespace import_detail;

namespace {

void declare_editor_state(mv::PrivateScope& s, const std::string& op, const std::string& fiKonw) {
    const platform::Date today = platform::today();
    const platform::Date none{};
    const bool net_sp = mv::log("sp_net_zak");
    const std::string typ = op == "1" ? "rozchod_wew" : "przychod";
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"czy_edycja", Value(false)},
             {"ostat_stary", Value(0)},
             {"lNetBrSp", Value(true)},
             {"_dokument", Value(fiKonw.size() > 6 ? fiKonw.substr(6, 3) : std::string())},
             {"_nr_dowodu", Value(0)},
             {"_nr_d_2", Value(0)},
             {"jaki_n", Value(1)},
             {"text_dowodu", Value("")},
             {"text_d_2", Value("")},
             {"_grupa", Value("")},
             {"_szablon", Value("")},
             {"_rodz_ewid", Value("")},
             {"_rodzaj_fa", Value("")},
             {"s_doki", Value("")},
             {"ed_dokum", Value("")},
             {"ed_txt_dow", Value("")},
             {"PlikOpak", Value("")},
             {"cOdnLustrz", Value("")},
             {"_czas", Value("")},
             {"_operator", Value("")},
             {"_nazwa_mat", Value("")},
             {"_odnosnik", Value(platform::str(0, 6))},
             {"_kontrahent", Value(platform::str(0, 6))},
             {"_data_dok", Value(none)},
             {"_data_sprz", Value(today)},
             {"_data_zpl", Value(today)},
             {documents::kProposedPayment, Value(today)},
             {"_data_kont", Value(none)},
             {"_data_zakl", Value(none)},
             {"_data_wst", Value(none)},
             {"_data_wpl", Value(none)},
             {"_data_obow", Value(none)},
             {"_data_plat", Value(none)},
             {"_data_potw", Value(none)},
             {"_data_dost", Value(none)},
             {"_data_dpl", Value(none)},
             {"_material", Value(std::string(13, ' '))},
             {"_skrot", Value(std::string(10, ' '))},
             {"__uwagi", Value(std::string(25, ' '))},
             {"_nr_zamow", Value(std::string(15, ' '))},
             {"_stat_dok", Value(std::string(4, ' '))},
             {"_nr_obcy", Value(blanks_of("naglowek", "nr_obcego"))},
             {"_forma_plat", Value(blanks_of("naglowek", "forma_plat"))},
             {"_dok_obcy", Value(std::string(3, ' '))},
             {"_typ", Value(typ)},
             {"_uwagi", Value(std::string(40, ' '))},
             {"_waluta", Value("PLN")},
             {"_o_p_vat", Value(mv::log("p_vat") ? "1" : "0")},
             {"_cena", Value(0)},
             {"_ilosc", Value(0)},
             {"_kw_podatku", Value(0)},
             {"_bon_proc", Value(0)},
             {"kol_", Value(0)},
             {"ko_magazyn", Value(0)},
             {"suma_wart", Value(0)},
             {"s_r_netto", Value(0)},
             {"s_r_podat", Value(0)},
             {"dodaj_p", Value(0)},
             {"wart_import", Value(0)},
             {"fx_ilosc", Value(0)},
             {"s_wart_celna", Value(0)},
             {"s_clo", Value(0)},
             {"s_wart_z_clem", Value(0)},
             {"s_podatek_imp", Value(0)},
             {"s_podst_akcyzy", Value(0)},
             {"s_wart_akcyzy", Value(0)},
             {"s_oplata_m", Value(0)},
             {"s_podst_vat", Value(0)},
             {"lNettoSp", Value(net_sp)},
             {"lNettoSp2", Value(net_sp)},
             {"OldNettoSp", Value(net_sp)},
             {"jest_tym_rec", Value(false)},
             {"zwrot_obr", Value(false)},
             {"zmien_p", Value(false)},
             {"czy_opak", Value(false)},
             {"zm_d_arc_k", Value(true)},
             {"zm_d_arc_z", Value(true)},
             {"naz_tym_rec", Value(platform::fs::claimed_process_name() + "y")},
             {"gr_kontr", Value(1)},
             {"czy_koniec", Value(false)},
             {"_magazyn", Value()},
             {"_mag_new", Value()},
             {"_dok_2", Value()}})
        s.declare(name, v);
    if (op == "4") s.declare("_osoba", Value(blanks_of("naglowek", "osoba")));
}

// The rate of a purchase in another currency, read from its footer before the lines, whose
// prices it turns into zloty: a file of format 33.02 carries a currency document's amounts in
// its currency (an earlier format carries zloty amounts). kurs 1 for a zloty document; a
// currency document without a usable rate is refused: its prices would be taken as zloty.
void footer_rate(double& kurs, bool& okdok, std::string& opisbledu) {
    kurs = 1;
    ValueBlock f{{"Waluta", 1, Value("PLN")}, {"KursWaluty", 1, Value(0)}};
    bool read_ok = true;
    std::string ignored;
    if (!fi_czytblok("Stopka", read_ok, f, ignored)) return;  // the footer's own read says why
    const std::string waluta = platform::alltrim(text_of(f[0].value));
    if (platform::suite::currency::home_currency(waluta)) return;
    const Value* w = mv::find("imp_wersja");
    const std::string wersja = w && w->is_char() && !w->str().empty() ? w->str() : "33.02";
    if (por_str(wersja, "33.02", "<")) return;
    double k = 0;
    if (!number_of(f[1].value, k) || k <= 0) {
        okdok = false;
        opisbledu = "Brak kursu waluty " + waluta + " w pliku";
        return;
    }
    kurs = k;
}

// The document abandoned: what its rows booked as taken off given back. Only an internal
// issue's rows book stock; a receipt's book nothing, and giving back a receipt's rows would
// add an empty lot of each new price to STAN_MAG for a document never written.
void release_bookings(const std::string& op) {
    if (op != "1") return;
    stock::anuluj_stany(T("_typ"), false, T("_odnosnik"), Value(false), true);
}

bool post_document(std::string_view operacja_, const Value& codndok2, const Value& lZamow_,
                   const Value& cKontr, std::string_view fiKonw_, std::string& opisbledu,
                   const Value& imp_zakl) {
    EntryArea entry_back;
    opisbledu.clear();
    const std::string op = platform::alltrim(std::string(operacja_).substr(0, 2));
    const std::string fiKonw(fiKonw_);
    mv::PrivateScope params;
    params.declare("operacja", Value(op));
    params.declare("codndok2", codndok2);
    params.declare("lZamow", Value(lZamow_.is_log() && lZamow_.log()));
    params.declare("cKontr", cKontr);
    params.declare("fiKonw", Value(fiKonw));
    params.declare("imp_zakl", imp_zakl);
    params.declare("okdok", Value(true));
    params.declare("imp_kurs", Value(1));  // the rate of a purchase in another currency
    // How the file turns gross prices into net ("NETTO_BRUTTO" of its header) holds for this
    // document only: the branch's own setting is back for every later document.
    params.declare("sp_stawki", mv::value("sp_stawki"));
    bool okdok = true;
    auto refused = [&](const char* reason) {
        opisbledu = fimp_opis(false, reason);
        return true;
    };
    if (!stock::old_trans(mv::value("p_przds"), Value(true)))
        return refused("Pozostalosci poprzednich transakcji");
    mv::PrivateScope state;
    declare_editor_state(state, op, fiKonw);
    if (!platform::suite::ini_stawki(2) || platform::suite::liczbaaktptu() == 0) {
        platform::suite::ini_stawki(1);
        return refused("Nie zainicjowane stawki");
    }
    struct Rates {
        ~Rates() { platform::suite::ini_stawki(1); }
    } rates_back;
    if (!documents::czy_sa_doki()) return refused("Brak dokumentow dla zakladu");
    if (!sales::przep_tymczas()) return refused("Nieotwarta baza tymczasowa");
    struct WorkTable {
        ~WorkTable() { sales::zamknij_tymczas(); }
    } work_table;
    {
        db::WorkArea& nag = area("naglowek");
        db::KeepArea keep(&nag, db::KeepArea::kRecord);
        Value day;
        documents::dziendata1(day);
        set("_data_dok", day);
    }
    set("_data_kont", V("_data_dok"));
    set("_data_zakl", V("_data_dok"));
    select(area("tymczas"));
    const std::string type = fiKonw.substr(0, 2);
    // The document given up after its rows may have booked stock.
    auto abandon = [&](bool go_on) {
        release_bookings(op);
        if (go_on) back_to_document_level(type);
        return go_on;
    };
    if (!fi_nagl_mag(okdok, opisbledu)) return false;
    if (!okdok) {
        opisbledu = fimp_opis(false, opisbledu);
        back_to_document_level(type);
        return true;
    }
    if (op == "4" && T("_o_p_vat") != "0")
        set("_o_p_vat", Value(mv::num("sp_vat_zk") == 2 ? "2" : "1"));
    double kurs = 1;
    if (op == "4") footer_rate(kurs, okdok, opisbledu);
    if (!okdok) {
        opisbledu = fimp_opis(false, opisbledu);
        back_to_document_level(type);
        return true;
    }
    mv::assign("imp_kurs", Value(kurs));
    select(area("tymczas"));
    if (!fi_pw_poz(okdok, opisbledu, V("gr_kontr"), L("lNettoSp"))) return abandon(false);
    if (!okdok) {
        opisbledu = fimp_opis(false, opisbledu);
        return abandon(true);
    }
    ValueBlock footer{{"FormaPlatnosci", 1, Value("")},
                      {"Waluta", 1, Value("PLN")},
                      {"OsobaUprawniona", 1, Value("")},
                      {"Uwagi", 1, Value("")}};
    if (!fi_czytblok("Stopka", okdok, footer, opisbledu) || !okdok) {
        opisbledu = fimp_opis(false, opisbledu);
        return abandon(true);
    }
    // The payment form the header cannot hold whole refuses the document by name, never cut: a
    // form cut would be another form. The texts that only describe the document (the remarks,
    // the authorised person) are kept cut to their fields, as is the source document's
    // description the setting takes for the remarks.
    const Value uwagi = mv::log("vxml_infod")
                            ? source_remarks()
                            : kept_cut("naglowek", "uwagi", text_of(footer[3].value));
    const bool footer_fits = value_fits("naglowek", "forma_plat", "FormaPlatnosci",
                                        Value(text_of(footer[0].value)), opisbledu);
    if (!footer_fits) {
        opisbledu = fimp_opis(false, opisbledu);
        return abandon(true);
    }
    set("_forma_plat", Value(text_of(footer[0].value)));
    // Prices turned into zloty make a zloty document.
    set("_waluta", kurs != 1 ? Value("PLN") : Value(text_of(footer[1].value)));
    if (op == "4") set("_osoba", kept_cut("naglowek", "osoba", text_of(footer[2].value)));
    set("_uwagi", uwagi);
    db::WorkArea& tym = area("tymczas");
    select(tym);
    fi_wysw_sumy();
    // The document's value and VAT are the header's: lines that each fit their fields may sum
    // to more than the header holds, which is refused by name before anything is written.
    {
        double wartosc = 0;
        for (tym.go_top(); !tym.eof(); tym.skip())
            if (!platform::alltrim(db::field_text(tym, "material")).empty())
                wartosc += platform::e_round(db::field_num(tym, "wartosc_p"), 2);
        const double vat = mv::log("p_vat") ? N("_kw_podatku") + N("dodaj_p") : 0.0;
        const char* over = !fits_field("naglowek", "wartosc", wartosc)  ? "wartosc"
                           : !fits_field("naglowek", "kw_podatku", vat) ? "kw_podatku"
                                                                        : nullptr;
        if (over) {
            const double x = over[0] == 'w' ? wartosc : vat;
            opisbledu =
                fimp_opis(false, std::string("Wartosc dokumentu nie miesci sie w polu ") + over +
                                     ": " + platform::alltrim(platform::str(x, 20, 2)));
            return abandon(true);
        }
    }
    platform::fs::raport(6006, T("_dokument") + " Nr " + platform::alltrim(T("text_dowodu")) +
                                   " | Data dok.:" + platform::dtoc(D("_data_dok")));
    tym.go_top();
    set("czy_koniec", Value(false));
    if (!fi_zap_dan(L("czy_edycja"), L("czy_opak"), opisbledu)) {
        // The locks could not be had: nothing was written.
        if (opisbledu.empty() || !refused_outcome(opisbledu))
            opisbledu = fimp_opis(false, "Blad blokady baz danych");
        return abandon(true);
    }
    if (refused_outcome(opisbledu)) return abandon(true);
    back_to_document_level(type);
    return true;
}

}  // namespace

bool fim_obroty(std::string_view operacja, const Value& codndok2, const Value& lZamow,
                const Value& cKontr, std::string_view fiKonw, std::string& opisbledu,
                const Value& imp_zakl) {
    // Nothing stays of a document that is not imported: the seller, cards and lots added for
    // it are taken back.
    AddedForDocument added;
    const bool go_on =
        post_document(operacja, codndok2, lZamow, cKontr, fiKonw, opisbledu, imp_zakl);
    if (!go_on || refused_outcome(opisbledu)) added.take_back();
    return go_on;
}

}  // namespace exchange
