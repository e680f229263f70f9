// The editor state of a sales run: the private variables every routine of the run
// reads and writes by name, with their initial values. Declared once at the start of the
// run, before any check; the per-document ones are set again by each pass of the loop.
#include <string>

#include "documents/payment.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "sales/driver/driver.h"

namespace sales {

using platform::Value;

// Gives the caller's scope a starting value for each name, mostly from the few constants built
// first: nil for not yet set, false, zero, or blank text. Some results depend on the state at the
// call: wtor_kas on the mode, korygowany on the current naglowek record, kw_zaplaty on what is
// already set, and the starting dates on today. So naglowek must be positioned before the call.
// nagl_seryjny later reads and assigns several of these variables by the same text names, so a
// renamed one must change in both places; the compiler will not notice a mismatch.
void declare_state(platform::memvar::PrivateScope& scope, double mode_as_passed) {
    const Value nil;
    const Value zero(0);
    const Value no(false);
    const Value yes(true);
    const Value empty("");
    // Read once, so _data_kont and _data_zakl start on the same day even if midnight passes during
    // the call.
    const Value today(platform::today());
    const Value zero6(platform::str(0, 6));
    // Each call builds a new array, so the lists declared below do not start from one common Value
    // as the scalars do.
    auto empty_array = [] { return Value::array(); };

    // Kind and mode of the run.
    for (const char* n : {"czy_oferta", "czy_zamowienie", "czy_zam_wtorne", "f_zalicz", "no_stany",
                          "byl_zapis", "trzeba_wtorny", "nie_pytaj"})
        scope.declare(n, no);
    scope.declare("czy_parag", no);
    // True for mode 201 alone: 201 gives true, 200 or 0 gives false.
    scope.declare("wtor_kas", Value(mode_as_passed == 201));
    for (const char* n : {"czy_fakt", "czy_edycja", "_typ", "czy_ksieg"}) scope.declare(n, nil);
    // The same "1" that nagl_seryjny falls back to when the customer is not found or has a blank
    // grupa.
    scope.declare("_gr_kontr", Value("1"));
    scope.declare("pierw_raz", yes);

    // Header mirrors.
    for (const char* n :
         {"_dokument",  "_nr_dowodu",    "text_dowodu", "_data_dok",  "_odnosnik",   "_kontrahent",
          "_skrot",     "_osoba",        "_platnik",    "_rola_plat", "_skr_plat",   "_bon_proc",
          "_bonifik_n", "_rodzaj_fa",    "_waluta",     "_id_kurs",   "_wart_kursu", "_forma_plat",
          "_czy_jest",  "_czy_export",   "_old_export", "_czy_vat",   "_czy_narzut", "_uwagi",
          "_nr_zamow",  "_kol",          "__uwagi",     "_data_wst",  "_data_wpl",   "_data_obow",
          "_data_zpl",  "_data_potw",    "_stat_dok",   "_dok_obcy",  "_nr_obcy",    "_nr_d_obcy",
          "_rek_nagl",  "_data_korekty", "_old_d_dok",  "old_nr_dow"})
        scope.declare(n, nil);
    // The name comes from the constant in documents, so this declaration follows if the constant
    // changes.
    scope.declare(documents::kProposedPayment, nil);
    scope.declare("cena_sprzedazy", Value(2));
    scope.declare("jeden_kurs", no);
    scope.declare("jest_waluta", no);
    scope.declare("_szablon", empty);
    scope.declare("vat_pierw", no);
    scope.declare("_uwagi_fk", empty);
    // Today is only a start: nagl_seryjny replaces this date and _data_zakl with _data_dok once it
    // has found the document kind.
    scope.declare("_data_kont", today);
    scope.declare("_data_zakl", today);
    scope.declare("_data_dost", Value(platform::Date()));
    scope.declare("_dostawa", zero);
    scope.declare("_czas", empty);
    scope.declare("_operator", empty);
    scope.declare("_zam_fakt", zero);
    scope.declare("_bank", zero);
    // Three blanks remain when naglowek is not open or stands at its end. Otherwise the dokument
    // of its current record is taken; it is read once, so moving naglowek later does not change
    // korygowany.
    std::string korygowany = "   ";
    if (platform::db::WorkArea* nag = platform::db::areas().find("naglowek"))
        if (!nag->eof()) korygowany = platform::db::field_text(*nag, "dokument");
    scope.declare("korygowany", Value(korygowany));
    scope.declare("wtorny_paragon", Value("   "));

    // Values and VAT.
    scope.declare("global_wart", zero);
    scope.declare("global_podat", zero);
    scope.declare("old_stawki", empty_array());
    scope.declare("new_stawki", empty_array());
    Value tab_fast = Value::array();
    // The order fixes the type at each position: number, number, text, number, giving {0, 0, "",
    // 0}.
    for (const Value& v : {zero, zero, empty, zero}) tab_fast.arr().push_back(v);
    scope.declare("tab_fast", tab_fast);
    scope.declare("os_dost_usl", empty_array());
    scope.declare("_old_kw_pod", zero);
    scope.declare("_old_wart", zero);
    scope.declare("_stv2", no);

    // Old values of an edited or serial document.
    scope.declare("_old_kont", zero6);
    scope.declare("_old_dok", Value("   "));
    // Fifty blanks, not empty text, so the starting value already has a length of 50.
    scope.declare("_old_numer", Value(std::string(50, ' ')));

    // Advance-invoice chain.
    scope.declare("rek_num", zero);
    scope.declare("PTUZalPop", empty_array());
    scope.declare("f_odn_zal", empty);
    scope.declare("odn_list", empty);
    scope.declare("f_kw_zwrotu", zero);
    scope.declare("fz_odn_p", empty);
    scope.declare("fz_odn_n", empty);
    scope.declare("wart_zal_ed", zero);
    scope.declare("mozna_zmienic", yes);

    // Tax marks.
    scope.declare("_prz_zwol", empty);
    scope.declare("sa_zwol", zero);
    scope.declare("jpk_samo", no);
    scope.declare("jpk_troj2", no);
    scope.declare("jpk_marza", zero);
    scope.declare("_vat_marza", zero);
    scope.declare("_oz_tow_GTU", empty);
    scope.declare("_oz_SW_MPP", empty);
    scope.declare("_oz_dow_dok", empty);
    scope.declare("_podz_plat", no);
    scope.declare("_NowySrTran", no);
    scope.declare("_odwr_obc", no);
    scope.declare("_status_vat", zero);
    scope.declare("_znacz_ksef", Value("   "));
    scope.declare("_kor_param", empty);
    scope.declare("os_panstwo", Value("  "));
    scope.declare("_nip_parag", empty);
    scope.declare("KntDstrPap", no);

    // Packaging and deposit.
    scope.declare("czy_opak", yes);
    scope.declare("PlikOpak", empty);
    scope.declare("ps_opak_zw", zero);
    scope.declare("global_opak", zero);
    scope.declare("psk_ile_ok", zero);
    scope.declare("psk_czy_dk", no);
    scope.declare("psk_odn_2", empty);

    // Orders and other documents.
    scope.declare("zam_real", yes);
    scope.declare("zam_czy_vat", no);
    scope.declare("zam_niezr", zero);
    scope.declare("nZadluzenie", zero);
    scope.declare("zezw_klienta", no);
    // A kw_zaplaty that is already numeric keeps its value: with 120.50 set before the run,
    // nothing is declared here. If it is absent or of another type, it starts at zero, so later
    // code can count on a number.
    if (platform::memvar::type_of("kw_zaplaty") != 'N') scope.declare("kw_zaplaty", zero);
    scope.declare("zm_d_arc_k", yes);
    scope.declare("zm_d_arc_z", yes);
    scope.declare("bylo_porz", no);
    scope.declare("bylo_altf8", no);
    scope.declare("wtor_dost", no);
    scope.declare("fx_ilosc", zero);
}

}  // namespace sales
