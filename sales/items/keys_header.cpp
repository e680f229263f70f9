// The keys that work on the document as a whole rather than its lines: the authorised person,
// the buyer's NIP, the customer and related documents, the register's values, the goods window,
// the income-ledger column, the header editor, the additional document data and the JPK marks.
#include "documents/adddata_window.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/error.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "sales/items/editor.h"
#include "sales/items/others.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;
using platform::expr::make_block;
using platform::text::_p;

namespace sales::items {

Case header_keys_1(Editor& e) {
    const int key = e.key;
    const bool parag = flag("czy_parag"), kasa = flag("czy_kasa");
    const int k = kind();
    // Kinds 2 and 4 are refused unless czy_parag is on.
    if (key == term::K_CTRL_F2 && !kasa && !mirror() && (parag || (k != 2 && k != 4))) {
        inputosoba(parag);
        return Case::Loop;
    }
    if (key == term::K_SH_F7 && parag && fiscal::ok_nip_par()) {
        // nip_kup works on a local copy, so the memory variable changes only when the copy is
        // written back after it.
        Value nip = memvar::value("_nip_parag");
        nip_kup(nip);
        set("_nip_parag", nip);
        return Case::Loop;
    }
    // A raised trzeba_wtorny opens this dialog whatever the key was, and that key is then used up.
    // The flag is dropped before the dialog, or each later pass would open it again.
    if ((key == term::K_F2 && parag && wtor_fisk(text("_dokument"))) || flag("trzeba_wtorny")) {
        set("trzeba_wtorny", Value(false));
        // Kind 11 works on the list aWtorne and keeps the answer in sa_wt_kor; the other kinds
        // change the customer and its short name.
        if (k == 11) {
            Value wtorne = memvar::value("aWtorne");
            const bool sa = par_kontr1(memvar::value("_odnosnik"), wtorne);
            set("aWtorne", wtorne);
            set("sa_wt_kor", Value(sa));
        } else {
            Value kontr = memvar::value("_kontrahent"), skrot = memvar::value("_skrot");
            par_kontrah(kontr, skrot, false);
            set("_kontrahent", kontr);
            set("_skrot", skrot);
        }
        return Case::Loop;
    }
    // F3 has a second meaning in header_keys_2, which takes it only when czy_kasa and czy_parag
    // are both off, so the two cases cannot both apply.
    if (key == term::K_F3 && kasa) {
        select_tymczas();
        fiscal::show_z_kasy();
        return Case::Loop;
    }
    return Case::NotMine;
}

Case header_key_f4(Editor& e) {
    // On a line without goods the key is not claimed, since there is no code, price or warehouse
    // to look up.
    if (e.key != term::K_F4 || !has_goods() || lines() == 0) return Case::NotMine;
    db::WorkArea& t = tymczas();
    stock::pisz_okno(db::field_text(t, "material"), db::field_num(t, "cena"),
                     static_cast<int>(db::field_num(t, "magazyn")), true, true);
    return Case::Loop;
}

// Runs the header editor with Ctrl+W bound to klaw1 for that time only. The outcome goes into
// e.co_poczac, which the F6 case reads to decide whether the loop goes on.
void header_again(Editor& e) {
    const Value ctrl_w = term::setkey(term::K_CTRL_W, Value(make_block([](std::span<Value>) {
                                          stock::klaw1();
                                          return Value();
                                      })));
    bool accepted = false;
    try {
        // With czy_fakt on, kinds below 12 use edit_nagl and the rest k_edit_nagl; with it off the
        // kind does not matter.
        if (flag("czy_fakt"))
            accepted = kind() < 12 ? edit_nagl(false) : k_edit_nagl(false);
        else
            accepted = n_edit_nagl(false);
    } catch (...) {
        // An error must not leave Ctrl+W calling klaw1 outside the header, so the former handler
        // and the work table are put back before the error travels on. e.co_poczac keeps its old
        // value on this path.
        term::setkey(term::K_CTRL_W, ctrl_w);
        select_tymczas();
        throw;
    }
    e.co_poczac = accepted;
    term::setkey(term::K_CTRL_W, Value());
    // The key cases expect the document's table to be current and the editor's help text on the
    // status line, so both are set again after the header.
    select_tymczas();
    tk::statline(text("tekst_st"));
}

Case header_keys_2(Editor& e) {
    const int key = e.key;
    const bool parag = flag("czy_parag"), kasa = flag("czy_kasa");
    if (key == term::K_F3 && !parag && !kasa) {
        // Without p_ksiega there is no menu, yet the key still counts as handled.
        if (flag("p_ksiega")) {
            tk::MenuOptions o;
            // The menu opens on the row of the present column: 8 gives row 2, any other value row
            // 1. A choice of neither row leaves _kol alone.
            o.current = num("_kol") == 8 ? 2 : 1;
            o.title = "Wybierz kolumne` do zaksie`gowania";
            const int wybor = tk::menu(
                {" Wartos`c` sprzedanych towaro`w i usl`ug (7) ", " Pozostal`e przychody (8) "}, o);
            if (wybor == 1) set("_kol", Value(7));
            if (wybor == 2) set("_kol", Value(8));
        }
        return Case::Loop;
    }
    // F6 is refused only when czy_fakt is off and czy_edycja is on together.
    if (key == term::K_F6 && !(!flag("czy_fakt") && flag("czy_edycja"))) {
        header_again(e);
        // The strip is drawn after the header edit so that it shows the values just entered, and
        // only when neither text is blank.
        if (parag && !alltrim(text("_wtorny_pr")).empty() && !alltrim(text("_skrot")).empty()) {
            const std::string normal = term::k_norm(Value(0), Value(38));
            const std::string high = term::k_bold(Value(0), Value(38));
            fiscal::multisay(
                3, 40,
                Value::array({Value::array({Value("Dok.:"), Value(normal)}),
                              Value::array({memvar::value("_wtorny_pr"), Value(high)}),
                              Value::array({Value(_p(" Skro`t kontr.:")), Value(normal)}),
                              Value::array({memvar::value("_skrot"), Value(high)})}));
        }
        forget_goods();
        // An abandoned header ends the whole item loop. An accepted one redraws the browse only if
        // wroc_2 was raised.
        if (!e.co_poczac)
            e.leave = true;
        else if (flag("wroc_2"))
            e.przeglad->refresh_all();
        return Case::Loop;
    }
    if (key == term::K_F10 && !mirror() && (flag("czy_fakt") || kasa)) {
        documents::add_info(Value(""), Value(kind() >= 11 ? "3" : "1"),
                            Value(flag("czy_zamowienie") ? 2 : 0), Value(s_doki()));
        set("bylo_f10", Value(true));
        // The document's table is made current again, because the next pass works on its lines.
        select_tymczas();
        return Case::Loop;
    }
    return Case::NotMine;
}

Case header_key_ctrl_t(Editor& e) {
    if (e.key != term::K_CTRL_T || flag("czy_zamowienie") || flag("czy_oferta"))
        return Case::NotMine;
    // The four marks are edited as local copies and written back together. The call's outcome is
    // not tested, so they are stored every time.
    Value troj = memvar::value("jpk_troj2"), marza = memvar::value("jpk_marza"),
          vat_marza = memvar::value("_vat_marza"), mpp = memvar::value("_oz_sw_mpp");
    tax::jpk_par_spr(troj, marza, vat_marza, mpp);
    set("jpk_troj2", troj);
    set("jpk_marza", marza);
    set("_vat_marza", vat_marza);
    set("_oz_sw_mpp", mpp);
    return Case::Loop;
}

}  // namespace sales::items
