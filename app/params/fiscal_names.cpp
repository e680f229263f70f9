// A_NAZ_FIS: the fiscal-name modes offered for the device families configured for the branch.
#include "app/params/screens2.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"

using namespace platform;

namespace app::params {

Value a_naz_fis(Value& aFaktOpcje) {
    Value texts = Value::array();
    aFaktOpcje = Value::array();
    auto add = [&](std::string text, int mode) {
        texts.arr().push_back(Value(padr(text, 30)));
        aFaktOpcje.arr().push_back(Value(mode));
    };
    add(text::_p(" Ogo`lny"), 1);

    db::AreaGuard back(db::areas().current_area());
    if (!db::_open_set("FISK_URZ | FISK_SLO", "SS")) return texts;
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (w && w->set_order(2)) {
        const std::string branch = suite::branch_key();
        auto configured = [&](const char* kind) { return w->seek(Value(branch + kind)); };
        if (configured("  1")) {
            if (fiscal::_dfsymbol() == "FP600") {
                add(" Drukarki fisk. Elzab (28 zn.)", 2);
                add(" Drukarki fisk. Elzab (18 zn.)", 12);
                add(" Drukarki fisk. Elzab (40 zn.)", 13);
            } else {
                add(" Drukarki fiskalne", 2);
            }
        }
        if (configured("  2  7")) {
            add(" Kasy Posnet", 3);
            const int f_kod = w->field_index("kodslo"), f_zak = w->field_index("zaklad"),
                      f_prz = w->field_index("przeds"), f_eprom = w->field_index("eprom");
            for (; !w->eof(); w->skip(1)) {
                if (w->get(f_kod).as_str() != "  2  7" ||
                    w->get(f_zak).as_str() != suite::zaklad() ||
                    w->get(f_prz).as_str() != suite::przeds())
                    break;
                // The program's own test of a register driven through the driver library,
                // the one the fiscal names, the price sending and the returns ask too.
                if (::devices::czy_posdll(w->get(f_eprom).as_str())) {
                    add(" Kasy Posnet (biblioteka dll)", 14);
                    break;
                }
            }
        }
        if (configured("  2  8")) {
            add(" Kasy Novitus (z nazwy)", 4);
            add(" Kasy Novitus (z PLU i nazwy)", 5);
        }
        if (configured("  2  4")) {
            add(" Kasy Elzab", 6);
            add(" Kasy Elzab (34 znaki)", 15);
        }
        static const std::pair<const char*, std::pair<const char*, int>> registers[] = {
            {"  2  1", {" Kasy PS2000", 7}},
            {"  2  2", {" Kasy ENTRY01", 8}},
            {"  2  3", {" Kasy PS2000 EPROM w. 3.1", 9}},
            {"  2  5", {" Kasy SHARP A495", 10}},
            {"  2  6", {" Kasy DATECS", 11}},
        };
        for (const auto& [kind, text] : registers)
            if (configured(kind)) add(text.first, text.second);
    }
    db::_close_set("FISK_URZ");
    return texts;
}

static const expr::Registrar reg_a_naz_fis("A_NAZ_FIS",
                                           [](expr::Args& a) { return a_naz_fis(a[0]); });

}  // namespace app::params
