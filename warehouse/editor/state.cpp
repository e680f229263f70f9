// The editor state of a warehouse document run: the operation codes with what each sets, and the
// private variables of the run with their initial values. Declared once by the driver before
// any check that reads them; the per-document ones are set again by each pass of the cycle.
#include <string>
#include <utility>
#include <vector>

#include "documents/kinds_choice.h"
#include "documents/payment.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/identity.h"
#include "platform/suite/operators.h"
#include "platform/text/polish.h"
#include "warehouse/editor_state.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace mv = platform::memvar;
namespace db = platform::db;

bool code_in(std::string_view code, std::string_view group) {
    return !code.empty() && group.find(code) != std::string_view::npos;
}

int header_width(std::string_view field, int fallback) {
    const db::WorkArea* n = db::areas().find("naglowek");
    return n && db::has_field(*n, field) ? db::field_width(*n, field) : fallback;
}

namespace {
Value header_blanks(std::string_view field, int fallback) {
    return Value(std::string(static_cast<size_t>(header_width(field, fallback)), ' '));
}
}  // namespace

std::string operation() {
    return mv::text("operacja");
}

bool editing() {
    return mv::log("czy_edycja");
}

CodeSettings code_settings(const std::string& code, bool lZamow) {
    CodeSettings s;
    auto set = [&s](const char* dok, const char* obcy, const char* tytul, const char* typ,
                    int level) {
        s.known = true;
        s.dokument = dok;
        s.dok_obcy = obcy;
        s.nagl_tekst = tytul;
        s.typ = typ;
        s.rights_level = level;
    };
    auto remarks = [&s](std::string text) {
        s.uwagi = std::move(text);
        s.uwagi_from_header = false;
    };
    if (code == "1") {
        const Value stc = mv::value("cStcNrZlec");
        set("Ww ", "   ", "Wydanie z magazynu", "rozchod_wew", 0);
        if (stc.is_char()) s.dokument = platform::padr(mv::text("stc_ww", "Ww "), 3);
    } else if (code == "2") {
        set("Pw ", "   ", "Zwrot do magazynu", "przychod", 0);
    } else if (code == "3") {
        set("Pw ", "   ", "Przyje`cie do magazynu", "przychod", 0);
    } else if (code == "4") {
        if (lZamow)
            set("Zz ", "", "Zamo`wienie material`o`w / towaro`w", "nic_zk", 0);
        else
            set("Pz ", "", "Zakup material`o`w / towaro`w", "przychod", 0);
        s.dok_obcy = platform::padr(mv::text("sp_podp_fo"), 3);
    } else if (code == "5") {
        set("Zd ", "Ko ", "Zwrot do dostawcy", "ujemny_przychod", 1);
        remarks("Zwrotu do dostawcy");
    } else if (code == "5a") {
        set("Ko ", "Ko ", "Korekta zakupu tytul`em skonta/rabatu/reklamacji", "nic_zk", 1);
        remarks("Rabatu/reklamacji");
    } else if (code == "5b") {
        set("Ko ", "Ko ", "Korekta zakupu tytul`em podwyx`szenia ceny", "nic_zk", 1);
        remarks(platform::text::_p("Podwyx`szenia ceny"));
    } else if (code == "5c") {
        set("Ko ", "Ko ", "Korekta zakupu tytul`em zmiany stawki vat", "nic_zk", 1);
        remarks("Zmiany stawki podatku VAT");
    } else if (code == "8") {
        set("Ww ", "   ", "Przesunie`cie mie`dzymagazynowe", "przesuniecie", 0);
        s.dok_2 = "Pw ";
    } else if (code == "10") {
        set("Kk ", "   ", "Korekta wewne`trzna", "przychod", 1);
    }
    if (!s.known) s.rights_level = code_in(code, "123489") ? 0 : 1;
    return s;
}

namespace {

// The per-document variables of the state, each with the value a new document starts with:
// the one list that the run's declaration and every pass of the cycle are made from, so that
// nothing one document was given (a payment date typed, a confirmation) reaches the next.
// Computed when asked: the code's kind, title and movement kind, the operator's rights, the
// remarks of the current header, the payment form of a received e-invoice.
std::vector<std::pair<std::string, Value>> document_values() {
    const std::string code = operation();
    const CodeSettings s = code_settings(code, mv::log("lZamow"));
    const Value zero(0);
    const Value no_date{platform::Date()};
    const Value today(platform::today());
    std::vector<std::pair<std::string, Value>> v;
    auto add = [&v](std::string name, Value value) {
        v.emplace_back(std::move(name), std::move(value));
    };

    // The code's kind, title, movement kind and foreign kind.
    std::string kind = s.dokument;
    // The correction of a purchase in a foreign currency takes a kind in that currency.
    const Value korygowany = mv::find("Korygowany") ? mv::value("Korygowany") : Value();
    if (code_in(code, "5,5a,5b,5c") && korygowany.is_array() && korygowany.arr().size() > 3) {
        const std::string k = documents::purchase_correction_kind(code == "5" ? "4" : "5",
                                                                  korygowany.arr()[3].as_str());
        if (!k.empty()) kind = k;
    }
    add("_dokument", Value(kind));
    // The corrected document of a correction: the one a received correcting e-invoice names,
    // otherwise none until the operator gives it.
    auto corrected_at = [&korygowany](size_t i, Value fallback) {
        return korygowany.is_array() && korygowany.arr().size() > i ? korygowany.arr()[i]
                                                                    : fallback;
    };
    add("_kzp_dokum", Value(platform::padr(corrected_at(0, Value("")).as_str(), 3)));
    add("_kzp_numer",
        Value(platform::padr(corrected_at(1, Value("")).as_str(), header_width("kzp_numer", 50))));
    add("_kzp_data", corrected_at(2, no_date));
    add("nagl_tekst", Value(s.nagl_tekst));
    add("_typ", Value(s.typ));
    add("_dok_obcy", Value(s.dok_obcy));
    add("_dok_2", Value(s.dok_2.empty() ? "   " : s.dok_2));
    // The operator's rights "08" (an internal receipt only) and "09" shape the price fields and
    // the purchase-price lists of the items.
    add("spr_upr_08", Value(code == "3" ? platform::suite::spr_upraw("08", "f", "") : true));
    add("spr_upr_09", Value(platform::suite::spr_upraw("09", "f", "")));
    add("bylo_f10", Value(false));

    // Totals.
    for (const char* n : {"suma_wart", "s_r_netto", "s_r_podat", "dodaj_p", "wart_import",
                          "suma_brut", "_kw_podatku"})
        add(n, zero);

    // Counterparty, remarks, numbers.
    add("_kontrahent", Value(platform::str(0, 6)));
    add("_skrot", Value(std::string(10, ' ')));
    add("__uwagi", Value(std::string(25, ' ')));
    std::string uwagi = s.uwagi;
    if (s.uwagi_from_header) {
        uwagi.clear();
        if (db::WorkArea* n = db::areas().find("naglowek"))
            if (!n->eof() && db::has_field(*n, "uwagi")) uwagi = db::field_text(*n, "uwagi");
    }
    add("_uwagi", Value(uwagi));
    add("_uwagi_fk", Value(std::string(40, ' ')));
    add("_nr_dowodu", zero);
    add("_nr_d_2", zero);
    add("_nr_obcy", header_blanks("nr_obcego", 15));
    add("_odnosnik", Value(platform::str(0, 6)));
    add("text_dowodu", Value(""));
    add("text_d_2", Value(""));
    add("_nr_zamow", Value(std::string(15, ' ')));
    add("jaki_n", Value(1));

    // Dates, status and payment: the payment date proposed afresh as the program's own (none
    // given), the confirmation and the status of the additional data empty.
    for (const char* n : {"_data_wst", "_data_wpl", "_data_obow", "_data_plat", "_data_potw"})
        add(n, no_date);
    add("_data_zpl", today);
    add(documents::kProposedPayment, today);
    add("_stat_dok", Value("    "));
    Value forma = header_blanks("forma_plat", 30);
    // A purchase made from a received e-invoice starts with the payment form the invoice names.
    const Value ksef = mv::value("DaneKSeF");
    if (ksef.is_array() && ksef.arr().size() > 4 && ksef.arr()[4].is_char()) {
        const std::string f = platform::alltrim(ksef.arr()[4].str());
        const size_t width = forma.str().size();
        if (!f.empty() && f.size() <= width) forma = Value(platform::padr(f, width));
    }
    add("_forma_plat", forma);
    // The supplier's invoice in the national e-invoice system: the received e-invoice the
    // purchase is made from, otherwise none until the operator types its number.
    auto ksef_at = [&ksef](size_t i, Value fallback) {
        return ksef.is_array() && ksef.arr().size() > i ? ksef.arr()[i] : fallback;
    };
    add("_nr_ksef", ksef_at(3, Value("")));
    add("_data_ksef", ksef_at(2, no_date));
    add("_plik_ksef", ksef_at(0, Value("")));

    // Currency, discount and the current item.
    add("_waluta", Value("PLN"));
    add("_bon_proc", zero);
    add("_magazyn", zero);
    add("_material", Value(std::string(13, ' ')));
    add("_nazwa_mat", Value(""));
    add("_cena", zero);
    add("_ilosc", zero);
    add("_grupa", Value(""));
    return v;
}

}  // namespace

void declare_editor_state(mv::PrivateScope& scope) {
    const Value zero(0);
    const Value no(false);
    const Value yes(true);
    const Value empty("");
    const Value today(platform::today());
    const Value no_date{platform::Date()};
    const std::string code = operation();

    // Run and control.
    scope.declare("zwrot_obr", no);
    scope.declare("czy_koniec", no);
    scope.declare("s_doki", empty);
    scope.declare("zmien_p", no);
    scope.declare("kol_", zero);
    scope.declare("_szablon", empty);
    scope.declare("_rodz_ewid", empty);
    scope.declare("ob_mm_magi",
                  Value(mv::log("sp_mm_magi") && (code != "8" || !mv::log("czy_edycja"))));
    scope.declare("jpk_samo", no);
    scope.declare("KntDstrPap", no);

    // Document identity and number.
    scope.declare("_data_dok", no_date);
    scope.declare("_old_d_dok", no_date);
    scope.declare("ed_dokum", empty);
    scope.declare("ed_txt_dow", empty);
    scope.declare("cOdnLustrz", empty);

    // Counterparty, texts and dates.
    scope.declare("_kontr_old", empty);
    if (code_in(code, "4|5a|5b|5c")) scope.declare("_osoba", header_blanks("osoba", 50));
    scope.declare("_data_dost", no_date);
    scope.declare("_dostawa", zero);
    scope.declare("_data_sprz", today);
    scope.declare("_data_kont", today);
    scope.declare("_data_zakl", today);
    scope.declare("zm_d_arc_k", yes);
    scope.declare("zm_d_arc_z", yes);
    scope.declare("_czas", empty);
    scope.declare("_operator", empty);

    // Currency and VAT.
    scope.declare("_id_kurs", Value(std::string(6, ' ')));
    scope.declare("kurs_wal", zero);
    scope.declare("_wart_kursu", zero);
    scope.declare("wal_cena", zero);
    scope.declare("wal_cena_bez", zero);
    scope.declare("_o_p_vat", Value(mv::log("p_vat") ? "1" : "0"));
    const Value netto(mv::log("sp_net_zak", true));
    scope.declare("lNettoSp", netto);
    scope.declare("lNettoSp2", netto);
    scope.declare("OldNettoSp", netto);
    scope.declare("_oz_dow_dok", empty);
    scope.declare("_oz_sw_mpp", empty);
    scope.declare("_znacz_ksef", Value("   "));

    // Current item.
    scope.declare("_mag_new", zero);

    // Moves, packaging, recipes.
    scope.declare("mag_wyd", zero);
    scope.declare("mag_przyj", zero);
    scope.declare("czy_opak", yes);
    scope.declare("PlikOpak", empty);
    scope.declare("jest_tym_rec", no);
    scope.declare("naz_tym_rec", Value(platform::fs::nazwa_procesu() + "y"));
    scope.declare("_rodzaj_fa", empty);

    // What each document starts with.
    for (auto& [name, value] : document_values()) scope.declare(name, std::move(value));
}

void reset_document_state() {
    // The values of the additional-data fields, declared with the additional-data settings.
    const int fx = static_cast<int>(mv::num("fx_ilosc"));
    for (int i = 1; i <= fx; ++i) {
        const std::string n = std::to_string(i);
        const int typ = static_cast<int>(mv::num("fx_t" + n));
        Value v;
        if (typ == 1)
            v = Value(0);
        else if (typ == 2)
            v = Value(std::string(static_cast<size_t>(mv::num("fx_s" + n)), ' '));
        else
            v = Value(platform::today());
        mv::assign("w_fx" + n, v);
    }
    for (auto& [name, value] : document_values()) mv::assign(name, std::move(value));
}

}  // namespace warehouse
