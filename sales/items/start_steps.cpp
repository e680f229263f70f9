// The steps the item editor runs in every pass around the key: the first pass in scanner mode,
// the question whether a new advance invoice is filled from a customer order (asked once), a
// scanned barcode taken straight into the document, and the header editor when a change of the
// document kind was agreed elsewhere.
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "sales/items/editor.h"
#include "sales/items/goods_reader.h"
#include "sales/items/items.h"
#include "sales/items/others.h"

using namespace platform;
using platform::text::_p;

namespace sales::items {
namespace {

bool scanner_mode() {
    const double m = num("sp_cz_kres");
    return !flag("sp_ceny") && (m == 1 || m == 4);
}

// Step C: a scanned code. True when the pass ends here.
bool scanned_code(Editor& e) {
    if (mirror() || !scanner_mode() || !text("text_cz_kres").empty()) return false;
    std::string code;
    if (!goods::kod_z_czyt(code)) return false;
    set("text_cz_kres", Value(code));
    Value mat = memvar::value("zn_Mat"), mag = memvar::value("zn_Mag"),
          cena = memvar::value("nCena");
    const bool found = goods::ustaw_towar(code, mat, mag, cena, "s");
    set("zn_Mat", mat);
    set("zn_Mag", mag);
    set("nCena", cena);
    if (found) {
        select_tymczas();
        bool line = true, appended = false;
        // The line to fill: the same goods already on the document, the only blank line, or a
        // new one.
        const bool same = flag("sp_cz_dop") && documents::towwtym(mat, mag);
        if (!same && !(lines() == 1 && pusty_tymr1())) line = appended = db::_appe_blan();
        if (line) {
            Value gtu = memvar::value("_oz_tow_gtu");
            if (!documents::tow2tymcz(mat, mag, cena, gtu)) {
                // A line added for this read and left unfilled goes again.
                db::WorkArea& t = tymczas();
                if (appended && alltrim(db::field_text(t, "material")).empty() && db::_rec_lock()) {
                    t.delete_record();
                    db::_db_unlock(0);
                }
                t.go_bottom();
            }
            set("_oz_tow_gtu", gtu);
            tk::after(*e.przeglad);
        } else {
            tk::kom3(
                Value::array({Value("Towar: \"" + _p(alltrim(mat.as_str())) + "\" z magazynu: \"" +
                                    alltrim(str(mag.as_num(), 3)) + "\""),
                              Value("Nie zostal` dodany do dokumentu !")}),
                0, 0, 4);
        }
        forget_goods();
    }
    set("text_cz_kres", Value(""));
    return true;
}

}  // namespace

bool start_steps(Editor& e) {
    if (scanner_mode() && flag("pierwszy")) {
        set("pierwszy", Value(false));
        set("return3", Value(false));
        return true;
    }
    if (e.we_zal_1) {
        e.we_zal_1 = false;
        if (tk::decyzja(true, Value("Chcesz s`cia`gna`c dane z zamo`wienia?"), 0, 0,
                        Value::array({Value("Faktura zaliczkowa zgodnie z art. 106f ust. 1 pkt 4 "
                                            "ustawy o podatku"),
                                      Value("od towaro`w i usl`ug powinna byc` wystawiona na "
                                            "podstawie zamo`wiena.")})) &&
            documents::switch_(memvar::value("_kontrahent"), e.m_odnosnik, e.m_dokument,
                               e.m_nr_dowodu, 2, s_doki())) {
            // The order goes onto the list of source orders with its reference, as every copy
            // of an order does: the save links it and the follow-up order finds it.
            const std::string sources = s_doki();
            s_doki(Value(sources + "?" + e.m_odnosnik.as_str()));
            select_tymczas();
            db::_appe_blan();
            copy_order_lines(e, sources);
        }
    }
    return false;
}

bool scan_and_header(Editor& e) {
    if (scanned_code(e)) return true;
    if (flag("nie_pytaj") && !(!flag("czy_fakt") && flag("czy_edycja"))) {
        header_again(e);
        if (!e.co_poczac) {
            forget_goods();
            e.leave = true;
            return true;
        }
        if (flag("wroc_2")) {
            forget_goods();
            e.przeglad->refresh_all();
        }
        return true;
    }
    return false;
}

}  // namespace sales::items
