// The state of one goods card form between its passes and its saving sequence: the call's
// parameters as resolved, and the form's own variables. The card's private variables
// (get_mater, get_cena, old_cena, get_mag, czy_br, _vat, _vat2, old_il, mat_filtr) live in the
// form's scope of privates and are read by name.
#pragma once

#include <cstdint>
#include <optional>

#include "catalog/catalog.h"
#include "platform/core/value.h"

namespace goods::card_detail {

struct CardForm {
    // The call.
    bool edycja_mat = false;
    int zn1 = 1;
    bool bylo_f6 = false;
    bool czy_usl = true;
    std::optional<int> set_nr_mag;
    bool czy_opak = false;
    bool lOld2New = false;
    platform::Value aNewTowar;
    bool WyswIlCeny = true;
    bool lZerCenySp = false;
    // new and copy (not edit, not new warehouse).
    bool nowy() const { return !edycja_mat && !bylo_f6; }
    bool creating() const { return !edycja_mat; }

    // The form's variables.
    platform::Value get_nazwa, _vat_ops, _vat_ops2, get_sww, get_ilosc, _csp_min, _mar_cmin;
    platform::Value nMin, get_uwagi, get_cena1, get_cena2, get_cena3, get_narzut;
    platform::Value _jm, _jm_nazwa, _waluta, old_waluta, get_akt, cpaskowy, _rycz, get_rycz;
    platform::Value nplu, cnazwa_fis, ccenasp, cdzial, _skl, _typ_rec, _opis, _oz_gtu;
    uint32_t rekord_ = 0;
    bool fiskopia = false;
    bool byly_fiski = false;
    bool znaki_fisk = true;
    bool zm_cen = false;
    bool open_skl = false;
    bool recipe_asked = false;
    bool czy_zm_csp = false;
    bool czy_edcmin = false;
    bool otw_fisk_urz = false;
    int f_order = 0;
    uint32_t f_recno = 0;
};

enum class SaveOutcome { refused, abandoned, written };

// The saving sequence of an accepted form; STAN_MAG is selected.
SaveOutcome save_card(CardForm& f);

}  // namespace goods::card_detail
