// The keys that change the values of lines: the OSS rate and the tax waiver of the current line
// (F2), the recomputation after a header discount or correction (F7), and the sale price chosen
// from the goods' prices (F8).
#include "platform/core/memvar.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "sales/items/editor.h"
#include "sales/items/others.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace sales::items {

Case value_keys_1(Editor& e) {
    if (e.key != term::K_F2) return Case::NotMine;
    const int k = kind();
    // Kinds 12 to 14 are left out, so 11 and 15 pass and 13 does not.
    if (oss() && lines() > 0 && (k < 12 || k > 14)) {
        forget_goods();
        tax::vat::os_daj_stawke();
        tk::after(*e.przeglad);
        return Case::Loop;
    }
    // The waiver requires that the document is not OSS, so the two uses of F2 never compete. F2 on
    // an OSS document of kind 13 matches neither and ends as NotMine.
    if (e.przeglad->col_pos() == 12 && !flag("czy_kasa") && !flag("czy_parag") && lines() > 0 &&
        flag("mozna_zmienic") && !mirror() && !oss()) {
        forget_goods();
        daj_zaniechany(tk::browse_value(*e.przeglad), Value(e.ten_klawisz));
        tk::after(*e.przeglad);
        return Case::Loop;
    }
    return Case::NotMine;
}

Case value_keys_2(Editor& e) {
    const int k = kind();
    // Kinds 2 and 4 are accepted only with czy_parag set.
    if (e.key == term::K_F7 && lines() > 0 && !flag("czy_kasa") &&
        (!(k == 2 || k == 4) || flag("czy_parag")) && flag("mozna_zmienic") && !mirror()) {
        // The current cell must pass its check before any line is recomputed. If it fails, the
        // browse is only redrawn and the key is still consumed.
        if (spr_pole(tk::browse_value(*e.przeglad))) {
            // The amount variant is used only when p_vat is off and bon_nie_pr is true. Kind 13 in
            // that state runs przel_kw_kor, and with p_vat on it runs przel_kor_cen.
            const bool percent = flag("p_vat") || !bon_nie_pr();
            if (k < 12) {
                if (percent)
                    przel_proc_bon();
                else
                    przel_kwot_bon();
            } else {
                if (percent)
                    przel_kor_cen();
                else
                    przel_kw_kor();
            }
            if (!flag("_czy_jest")) {
                forget_goods();
                tk::after(*e.przeglad);
            }
            // The header amount is shown again only for kinds below 12, the ones that took the
            // discount branch.
            if (k < 12) {
                show_header_amount();
                forget_goods();
            }
        }
        tk::after(*e.przeglad);
        return Case::Loop;
    }
    if (e.key == term::K_F8 && e.przeglad->col_pos() == 6 && lines() > 0) {
        // Nothing is recorded or recalculated unless ceny_sp reports a choice, but the key is
        // consumed either way.
        if (ceny_sp()) {
            record_line();
            Value& fast = memvar::get("tab_fast");
            // Index 3 is the fourth element, which becomes true when the line's grupa is u. It is
            // set before _oblicz runs, and OSS documents keep their present value.
            if (!oss()) fast.arr()[3] = Value(db::field_text(tymczas(), "grupa") == "u");
            _oblicz(Value(e.przeglad->col_pos()));
            forget_goods();
            e.przeglad->refresh_all();
        }
        return Case::Loop;
    }
    return Case::NotMine;
}

}  // namespace sales::items
