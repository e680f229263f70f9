// The keys that open dialogs acting on the document as a whole: a customer order copied onto the
// document (Alt+F7), the VAT structure (Ctrl+F8), the secondary fiscal receipt of an invoice
// (Alt+F8), the packaging window (Ctrl+F5) and the packaging of the current line (Alt+F5, Alt+F4).
#include "documents/currency.h"
#include "documents/documents.h"
#include "fiscal/fiscal.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/fs/files.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "sales/items/editor.h"
#include "sales/items/others.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace sales::items {
namespace {

// The packaging windows' corners: top row and bottom row.
std::pair<int, int> packaging_window() {
    const int k = kind();
    int top = 9;
    // The order of the tests matters: czy_kasa wins over czy_parag, and the kind counts only when
    // both are off.
    if (flag("czy_kasa"))
        top = 7;
    else if (flag("czy_parag"))
        top = 8;
    else if (k == 2 || k == 4)
        top = 6;
    // The bottom row is 16 only when all of these hold. A currency document, a kind of 12 or more,
    // an order or an offer gets row 17.
    const bool short_window = !documents::jestwaluta() && flag("sp_sumazop") && k < 12 &&
                              !flag("czy_oferta") && !flag("czy_zamowienie");
    return {top, short_window ? 16 : 17};
}

}  // namespace

void copy_order_lines(Editor& e, const std::string& sources) {
    // Success is judged by the count of goods lines before and after the copy. With 3 before and 3
    // after, the former sources are put back; with 5 after, the order stays listed.
    const int before = goods_lines();
    documents::above::wpisz_oferte(e.m_odnosnik, e.m_dokument, e.m_nr_dowodu, 2);
    if (goods_lines() == before) s_doki(Value(sources));
    e.key = 0;
    forget_goods();
    e.przeglad->refresh_all();
}

Case document_keys(Editor& e) {
    const int key = e.key, k = kind();
    const bool kasa = flag("czy_kasa"), parag = flag("czy_parag");
    // When f_zalicz is on, rek_num alone decides and must be 0. Otherwise no_stany blocks the key,
    // except on an order or an offer.
    if (key == term::K_ALT_F7 && !kasa && (k == 1 || (num("sp_zam2par") > 0 && parag)) &&
        text("_typ") != "nic" && !mirror() &&
        (flag("f_zalicz") ? num("rek_num") == 0
                          : (!flag("no_stany") || flag("czy_zamowienie") || flag("czy_oferta")))) {
        if (documents::switch_(memvar::value("_kontrahent"), e.m_odnosnik, e.m_dokument,
                               e.m_nr_dowodu, 2, s_doki())) {
            // The list is read before the order joins it, because copy_order_lines needs the
            // former text to undo the addition. The new entry follows a question mark: "A" and "B"
            // give "A?B".
            const std::string sources = s_doki();
            const std::string list = s_doki(Value(sources + "?" + e.m_odnosnik.as_str()));
            // The question is asked only while zam_real is already true, so the answer can keep it
            // or clear it but never turn it on.
            if (!list.empty() && flag("zam_real") && fs::file("lobrant") && !flag("f_zalicz"))
                set("zam_real",
                    Value(tk::decyzja(true,
                                      Value("Ustawic` status zamo`wienia na \"zrealizowane\"?"))));
            copy_order_lines(e, sources);
        }
        return Case::Loop;
    }
    if (key == term::K_CTRL_F8 && flag("p_vat")) {
        daj_st_vat();
        e.key = 0;
        forget_goods();
        e.przeglad->refresh_all();
        return Case::Loop;
    }
    // ok_fiskal stands last, so it is called only for a document that has passed all the other
    // tests. If any test fails, the key stays open to the later cases.
    if (key == term::K_ALT_F8 && !parag && flag("p_vat") && !mirror() && k < 11 &&
        !documents::jestwaluta() &&
        (wtor_fisk(text("_dokument")) || czy_dok("Wz", text("_dokument"))) &&
        fiscal::ok_fiskal(Value(1), Value("  1"))) {
        if (wtor_paragon()) {
            set("bylo_altf8", Value(true));
            forget_goods();
            e.przeglad->refresh_all();
        }
        return Case::Loop;
    }
    if (key == term::K_CTRL_F5 && flag("czy_opak") && !documents::jestwaluta() && !mirror()) {
        // The line's values are recorded before the window opens, and the VAT totals are worked
        // out again after it closes, whatever was done there.
        record_line();
        const auto [top, bottom] = packaging_window();
        // The document's symbol is searched for as a piece of the text sp_dokpelu, so it matches
        // at any position in it.
        if (flag("czy_pelu") && text("sp_dokpelu").find(text("_dokument")) != std::string::npos)
            packaging::shtymoppow(top, 2, bottom, 77);
        else
            packaging::shtymopak(top, 2, bottom, 77, k == 11, flag("_czy_vat"), kasa,
                                 text("_typ") == "nic" && flag("no_stany"),
                                 k == 11 ? text("_odnosnik") : std::string());
        // new_stawki may not be declared; an empty local then takes its place, so that the call
        // still has a value to work on.
        Value own;
        Value* new_stawki = memvar::find("new_stawki");
        tax::vat::daj_fast_vat(totals_kind(), Value(true), memvar::value("tab_fast"),
                               memvar::value("old_stawki"), new_stawki ? *new_stawki : own);
        return Case::Loop;
    }
    // Unlike Ctrl+F5, these two keys also work on a currency document, but not when czy_kasa is
    // on.
    if ((key == term::K_ALT_F5 || key == term::K_ALT_F4) && flag("czy_opak") && !kasa &&
        !mirror()) {
        if (key == term::K_ALT_F5)
            packaging::op_zm_przyp(false, flag("_czy_vat"));
        else
            packaging::op_pok_przyp();
        return Case::Loop;
    }
    return Case::NotMine;
}

}  // namespace sales::items
