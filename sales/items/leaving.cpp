// The end of the item editor: Esc, Ctrl+W or a window-closing key open the end menu; saving runs
// its checks in a fixed order before the driver's save, abandoning gives back what the document
// took off stock. And the handling of a key no case took while the browse stands past its last
// line: a new line, or the only, still empty line edited.
#include "fiscal/fiscal.h"
#include "goods/goods.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "sales/document_chain.h"
#include "sales/items/editor.h"
#include "sales/items/items.h"
#include "sales/items/others.h"
#include "stock/stock.h"
#include "tax/tax.h"

using namespace platform;

namespace sales::items {
namespace {

// The shared way back when saving or abandoning is refused: the browse is redrawn and tymczas is
// made current again for the next key.
void back_to_items(Editor& e) {
    tk::after(*e.przeglad);
    select_tymczas();
}

bool blank(std::string_view s) {
    return alltrim(s).empty();
}

// B1: a correction in a chain of secondary documents chooses its return documents first.
bool return_documents_first() {
    // Only kind 11 is concerned, and not when sa_wt_kor is set.
    if (kind() != 11 || flag("sa_wt_kor")) return false;
    Value ile2(0);
    // ile2 is filled in by the call. The question needs a first document and a count above 1, so a
    // count of 1 goes straight on with saving and 2 asks.
    const std::string first =
        dajodnpierw(memvar::value("_odnosnik"), nullptr, nullptr, nullptr, &ile2);
    if (blank(first) || ile2.as_num() <= 1) return false;
    if (!tk::decyzja(true, Value("Chcesz okres`lic` dokumenty korekty?"), 0, 0,
                     Value::array({Value("Korygowany dokument znajduje sie`"),
                                   Value("w cia`gu dokumento`w wto`rnych."),
                                   Value("Do wie`cej nix` jednego z nich"),
                                   Value("mox`na wystawic` zwroty")})))
        return false;
    set("trzeba_wtorny", Value(true));
    // The choice is not made here. F2 is queued and true makes save return false, so the editor
    // stays open and can read that key.
    term::push_key(term::K_F2);
    select_tymczas();
    return true;
}

// B2, B3: the secondary fiscal receipt of an invoice, or the secondary document of a receipt.
void secondary_documents() {
    const std::string dok = text("_dokument");
    const bool parag = flag("czy_parag");
    const int k = kind();
    // The tests run from left to right, so ok_fiskal is reached only after the document has
    // qualified. wtorny_paragon must be exactly three spaces, which means that no receipt is
    // recorded yet.
    if (!flag("czy_zamowienie") && !flag("czy_oferta") && !parag && flag("p_vat") &&
        (k == 1 || k == 3) && text("wtorny_paragon") == "   " && wtor_fisk(dok, 3) &&
        fiscal::ok_fiskal(Value(1), Value("  1"))) {
        wtor_paragon(!wtor_fisk(dok, 4));
    } else if (parag && k < 11 && (blank(text("_skrot")) || blank(text("_wtorny_pr"))) &&
               wtor_fisk(dok, 3)) {
        // When wtor_fisk already says yes for 4, the question is skipped and the customer is asked
        // for directly.
        if (wtor_fisk(dok, 4) ||
            tk::decyzja(true, Value("Chcesz wystawic` dokument wto`rny do paragonu ?"))) {
            set("trzeba_wtorny", Value(false));
            // par_kontrah works on local copies of the customer and short name, which are written
            // back afterwards.
            Value kontr = memvar::value("_kontrahent"), skrot = memvar::value("_skrot");
            par_kontrah(kontr, skrot, false);
            set("_kontrahent", kontr);
            set("_skrot", skrot);
        }
    }
}

// B5: a header discount changed but not spread over the lines. True: back to the items.
bool discount_not_spread(Editor& e) {
    // Nothing is asked when przel_bon is true or no discount is set. The amount _bonifik_n counts
    // only if bon_nie_pr is true, whereas a non-zero _bon_proc is enough by itself.
    if (przel_bon()) return false;
    if (!(num("_bon_proc") != 0 || (bon_nie_pr() && num("_bonifik_n") != 0))) return false;
    const int k = kind();
    // The wording follows the kind: below 12 a discount, 13 a price rise, and the others, such as
    // 12 and 14, a price reduction.
    const std::string czego = k < 12 ? "bonifikaty" : k == 13 ? "podwyx`ki cen" : "obnix`ki cen";
    if (tk::decyzja(true, Value("Czy wro`cic` do dokumentu celem dokonania obliczen` ?"), 0, 0,
                    Value::array(
                        {Value("W nagl`o`wku dokumentu zmieniono podpowiedz` " + czego + "."),
                         Value("Przeliczenie " + czego + " mox`na przeprowadzic` " + "po powrocie"),
                         Value("do edycji dokumentu.")}))) {
        forget_goods();
        e.przeglad->refresh_all();
        return true;
    }
    set("_bonifik_n", Value(0.0, 15, 2));
    // The operator chose to go on, so the amount has been zeroed and saving continues. _bon_proc
    // is left as it was.
    return false;
}

void after_save() {
    // byl_zapis, not the mere call, tells whether something was written. The table and order steps
    // depend on it, while the mirror step below runs in both cases.
    const bool zapis = flag("byl_zapis");
    if (zapis) {
        if (text("_typ") == "nic" && !flag("czy_edycja") && kind() < 11)
            tab_tymczas() = Value::array();
        const std::string doki = s_doki();
        if (flag("czy_zam_wtorne") && flag("czy_zamowienie")) {
            db::WorkArea* n = db::areas().find("naglowek");
            // An order made to cover differences is linked by its header reference, or by an empty
            // text when naglowek is not open.
            orders::zap_dop_zam(n ? db::field_text(*n, "odnosnik") : std::string());
            set("czy_zam_wtorne", Value(false));
        } else if (!doki.empty() && doki[0] == '?') {
            // Only an advance invoice with rek_num above 0 and no_stany off counts as zal.
            const bool zal = flag("f_zalicz") && num("rek_num") > 0 && !flag("no_stany");
            // The operator's answer is kept in czy_zam_wtorne. If it is yes, the branch above
            // finds the flag set when an order is saved.
            if (orders::zrobzamwtorne(doki, zal))
                set("czy_zam_wtorne",
                    Value(tk::decyzja(
                        true, Value("Utworzyc` zamo`wienie ?"), 0, 0,
                        Value::array({Value("Wysta`pil`y ro`x`nice pomie`dzy ilos`ciami "
                                            "zamo`wionymi"),
                                      Value("zrealizowanymi i wyste`puja`cymi na "
                                            "zamo`wieniach !"),
                                      Value("Mox`na utworzyc` zamo`wienie koryguja`ce te "
                                            "rox`nice")}))));
            else
                set("czy_zam_wtorne", Value(false));
        } else {
            set("czy_zam_wtorne", Value(false));
        }
    }
    if (mirror()) {
        Value& lustro = memvar::get("aLustrzane");
        Array& a = lustro.arr();
        // Index 2 is written next, so a shorter array is first grown to three elements. The slot
        // receives the saved reference, or an empty text when nothing was written.
        if (a.size() < 3) a.resize(3);
        a[2] = zapis ? memvar::value("_odnosnik") : Value("");
    }
}

// B: saving. True when the editor ends.
bool save(Editor& e) {
    // The checks run from the cheapest way out to the save itself. Each one that fails returns
    // false, which keeps the editor open on its lines.
    if (return_documents_first()) return false;
    secondary_documents();
    bool ok = spr_pole(tk::browse_value(*e.przeglad));
    // The packaging check runs only if the current cell passed. It is skipped when czy_pelu is set
    // and the document code occurs anywhere within sp_dokpelu.
    if (ok && flag("czy_opak") &&
        (!flag("czy_pelu") || text("sp_dokpelu").find(text("_dokument")) == std::string::npos))
        ok = packaging::op_spr_ceny();
    if (!ok) {
        back_to_items(e);
        return false;
    }
    if (discount_not_spread(e)) {
        back_to_items(e);
        return false;
    }
    // The exemption reason is handled on a copy and then stored. Orders, offers and documents with
    // sa_zwol at 0 or less have it blanked, so an earlier reason is not carried into the save.
    if (num("sa_zwol") > 0 && !flag("czy_zamowienie") && !flag("czy_oferta")) {
        Value reason = memvar::value("_prz_zwol");
        tax::shprzzwol(true, reason, memvar::value("_dokument"), memvar::value("text_dowodu"),
                       memvar::value("_data_dok"));
        set("_prz_zwol", reason);
    } else {
        set("_prz_zwol", Value(""));
    }
    // Cash collection, offers and orders pass nie, all others tak. The second argument is true for
    // menu choice 1 and false for choice 2.
    const bool nie = flag("czy_kasa") || flag("czy_oferta") || flag("czy_zamowienie");
    // On failure the request for a follow-up order is dropped and the operator returns to the
    // lines. after_save is reached only past this point.
    if (!save_document(nie ? "nie" : "tak", num("_co_zrobic") == 1, memvar::value("wart_zal_ed"))) {
        set("czy_zam_wtorne", Value(false));
        back_to_items(e);
        return false;
    }
    after_save();
    return true;
}

// C: abandoning. True when the editor ends.
bool abandon(Editor& e) {
    if (text("_typ") == "nic" && !flag("czy_edycja") && kind() < 11) tab_tymczas() = Value::array();
    goods::pdoddel("");
    // The guard holds the header's area while semaf_f runs. Its block closes before tymczas is
    // selected, so the guard cannot undo that selection.
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        db::AreaGuard g(n->number());
        db::semaf_f();
    }
    select_tymczas();
    // These documents leave here, before the stock and packaging steps below.
    if (flag("czy_oferta") || flag("czy_zamowienie") || flag("no_stany")) {
        set("czy_zam_wtorne", Value(false));
        return true;
    }
    rap_anul();
    const bool opak = flag("czy_opak");
    // Packaging is undone before stock. If del_opak_s refuses, anuluj_stany is not called and the
    // editor stays open; without packaging, stock is tried at once.
    if (!opak || packaging::del_opak_s()) {
        if (stock::anuluj_stany(text("_typ"), flag("czy_edycja"), text("_odnosnik"))) {
            set("czy_zam_wtorne", Value(false));
            return true;
        }
        // Reached only when the packaging step passed and the stock step then failed. del_opak_s
        // is called again with true before returning to the lines.
        if (opak) packaging::del_opak_s(true);
    }
    back_to_items(e);
    return false;
}

}  // namespace

Case end_keys(Editor& e) {
    const int key = e.key;
    if (key != term::K_ESC && key != term::K_CTRL_W && !tk::k_close(key)) return Case::NotMine;
    // The full menu needs an invoice or cash collection, and in addition either no warehouse flag
    // or a negative ujemna_sprz.
    const bool all =
        (flag("czy_fakt") || flag("czy_kasa")) && (!flag("czy_magazyn") || num("ujemna_sprz") < 0);
    // Esc passes 4, the number of the abandon choice, and the other keys pass 1, a save choice.
    // The result is stored before save runs, because save reads _co_zrobic.
    const int choice = _rzuc_menu(key == term::K_ESC ? 4 : 1, all);
    set("_co_zrobic", Value(choice));
    // Choices 1 and 2 save and 4 abandons. Another answer leaves e.leave unchanged, so the menu
    // can be closed without ending the editor.
    if (choice == 1 || choice == 2)
        e.leave = save(e);
    else if (choice == 4)
        e.leave = abandon(e);
    return Case::Loop;
}

void no_case(Editor& e) {
    db::WorkArea& t = tymczas();
    // Acts only when the position is outside the lines and changes are allowed; otherwise the
    // unclaimed key has no effect.
    if (!(t.eof() || t.bof() || e.past_end) || !flag("mozna_zmienic")) return;
    to_goods_column(*e.przeglad);
    // A single empty line is reused instead of adding a second one. return2 makes line_keys edit
    // it on the next pass, and that test needs column 2, so the column is set beforehand.
    if (lines() == 1 && pusty_tymr1()) {
        set("return2", Value(true));
        e.key = 9999;
        tk::after(*e.przeglad);
        return;
    }
    const int k = kind();
    // No new line for kinds 12 to 14, for cash collection, or for a kind below 11 of type nic that
    // is not an offer and has no_stany off. Kind 11 is stopped only by the cash flag.
    if ((k > 11 && k < 15) || flag("czy_kasa") ||
        (k < 11 && text("_typ") == "nic" && !flag("czy_oferta") && !flag("no_stany")))
        return;
    // The next pass starts a new line; the table stands past its last line for it.
    if (!t.eof()) {
        // The browse may report past_end while the table still stands on a record. Going to the
        // last line and one step further brings the table to its end as well.
        t.go_bottom();
        t.skip(1);
    }
    set("return3", Value(true));
}

}  // namespace sales::items
