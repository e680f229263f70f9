// Printing a document right after it was saved: the copies of each of its one or two print
// formats confirmed in a small window, then one print run on the device the operator chooses.
// The device is closed and the QR settings file the print engine may leave is deleted on every
// path, also when printing breaks off half-way.
#include <stdexcept>

#include "packaging/hooks.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "sales/services/others.h"
#include "sales/services/services.h"

using namespace platform;

namespace sales {

namespace {

constexpr int kEsc = 27;

bool serial_run() {
    const Value* n = memvar::find("nSeryjny");
    return n && n->is_num() && n->num() != 0;
}

// The copies window: false when left with Esc.
bool ask_copies(bool two, Value& l1, Value& l2) {
    const double proposed = memvar::num("sp_kopii");
    l1 = Value(proposed, 1, 0);
    l2 = Value(two ? proposed : 0.0, 1, 0);
    tk::WindowGuard window(two ? tk::_rozwin(-2, 7, 21, 11, 73, "Wprowadz` dane", Value(38))
                               : tk::_rozwin(-2, 7, 41, 10, 65, "Wprowadz` dane", Value(38)));
    tk::statline("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
    tk::GetList gets;
    auto field = [&](int row, int col, const std::string& label, Value& v) {
        term::devpos(row, col);
        const std::string shown = text::_p(label);
        term::devout(shown);
        gets.push_back(tk::Get::ref(row, col + static_cast<int>(shown.size()) + 1, v, "", "9"));
    };
    if (two) {
        field(9, 23, "Liczba egzemplarzy w formacie pierwszym: ", l1);
        field(10, 23, "Liczba egzemplarzy w formacie drugim   : ", l2);
    } else {
        field(9, 43, "Liczba egzemplarzy:", l1);
    }
    tk::readmodal(gets);
    tk::statline(-1);
    return term::lastkey() != kEsc;
}

// Ends the page after a copy unless two documents share a page and the line is in its top half.
void page_after_copy(int copy, int copies) {
    if (copy >= copies) return;
    if (!memvar::log("sp_dwa") || memvar::num("dev_ll") > memvar::num("p_licz_wie") / 2)
        tk::dev_eject();
}

std::string settings_file_name() {
    db::WorkArea* f = db::areas().find("poz_fakt");
    std::string name = f && !f->eof() ? alltrim(db::field_text(*f, "plik_cfg")) : std::string();
    if (!name.empty() && name.find('.') == std::string::npos) name += ".dpc";
    return name;
}

}  // namespace

std::string generuj_wyd() {
    const Value colours = term::k_set_zestaw(Value(38));
    memvar::PrivateScope scope;
    Value& qr = scope.declare("QRPlikIni", Value(""));
    Value saved;
    if (db::WorkArea* cur = db::areas().current())
        db::zap_obszar(saved, cur->alias(), cur->order_number());
    std::string settings;
    const std::string formats = alltrim(memvar::text("_rodzaj_fa"));
    Value l1, l2;
    if (formats.empty()) {
        if (!serial_run()) {
            tk::kom3(Value::array(
                {Value("Nie okres`lono formatu dokumentu."), Value("Wydruk nie jest mox`liwy !")}));
        } else {
            db::WorkArea* f = db::areas().find("fakt_ser");
            add_blad(Value(f ? db::field_text(*f, "zadanie") : std::string()),
                     Value("Wydruk dokumentu"), Value(text::_p("Nie okres`lono formatu dokumentu")),
                     Value(1), Value(false));
        }
    } else if (const bool two = formats.size() > 1;
               ask_copies(two, l1, l2) && (l1.as_num() != 0 || l2.as_num() != 0)) {
        const int n1 = static_cast<int>(l1.as_num()), n2 = static_cast<int>(l2.as_num());
        const std::string odnosnik = memvar::text("_odnosnik");
        memvar::assign("dev_left", Value(memvar::num("sp_lmargin")));
        Value komunikaty(false);
        try {
            // One choice of the device (here DEV and WYB_URZ are the same question); without
            // a device that opens nothing is printed.
            if (tk::wyb_urz(memvar::text("text_dowodu")) == tk::Device::None || !tk::dev_open()) throw std::runtime_error("");
            for (int ii = 1; ii <= n1; ++ii) {
                packaging::above::druk_fakt(Value(odnosnik), Value(1), Value("sprzedaz"), Value(ii),
                                            &komunikaty, {}, {}, {}, nullptr);
                page_after_copy(ii, n1);
            }
            settings = settings_file_name();
            if (two) {
                if (memvar::num("dev_ll") != 0 && n2 != 0) tk::dev_eject();
                for (int ii = 1; ii <= n2; ++ii) {
                    packaging::above::druk_fakt(Value(odnosnik), Value(2), Value("sprzedaz"),
                                                Value(ii), &komunikaty, {}, {}, {}, nullptr);
                    page_after_copy(ii, n2);
                }
            }
        } catch (const std::exception& e) {
            // The break ends the copies; the device is closed below all the same.
            if (*e.what()) tk::kom3(Value(tk::failure_text(e)), 0, 0, 5);
        }
        // The QR codes go into the lines the print reserved for them as the device closes.
        const std::string qr_file = qr.is_char() ? alltrim(qr.str()) : std::string();
        if (tk::dev_is_open()) tk::dev_close(settings, qr_file);
        if (!qr_file.empty()) fs::ferase(qr_file);
    }
    if (saved.is_array()) db::odtw_obszar(saved);
    term::k_set_zestaw(colours);
    return settings;
}

}  // namespace sales
