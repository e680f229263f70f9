/*
 * Lets the operator pick an event description and hands back both the description and its detailed
 * text. The last choice lives in the public osp_opis, which is offered to the picker as its
 * starting value and is written to a memory file of the enterprise and branch after each run. When
 * the caller asks for information, a window naming the current document is opened first and stays
 * up until the routine returns.
 */
#include "documents/event_description.h"

#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace posting {

namespace {

// SHOW_DOK: the window over the picker naming the document NAGLOWEK stands on (kind, number and
// date) and its customer (short name and name, the name cut to the row). The window stays open
// for the caller to close.
Value show_dok() {
    const Value colours = term::k_set_zestaw(Value(38));
    Value saved = tk::_rozwin(-2, 2, 1, 6, 78, "Aktualnie przesyl`any dokument", Value(38));
    const std::string bold = term::k_bold(Value(0));
    db::WorkArea* h = db::areas().find("naglowek");
    std::string dokument, nr, data, skrot, nazwa;
    // Without a current header the window still opens, with its values blank.
    if (h && !h->eof()) {
        dokument = db::field_text(*h, "dokument");
        nr = alltrim(db::field_text(*h, "nr_dowodu"));
        const Value d = db::field_value(*h, "data_dok");
        data = dtoc(d.is_date() ? d.date() : Date{});
        if (db::WorkArea* k = db::areas().find("kontrahe")) {
            // The guard puts back the order and record of kontrahe, which the caller may be
            // standing on.
            db::KeepArea keep(k, db::KeepArea::kOrderRecord);
            k->set_order(1);
            if (k->seek(Value(db::field_text(*h, "przeds") + db::field_text(*h, "kontrahent")))) {
                skrot = text::_p(alltrim(db::field_text(*k, "skrot")));
                nazwa = text::_p(alltrim(db::field_text(*k, "nazwa")));
            }
        }
    }
    // The short name and the name share 59 characters: a short name of 9 leaves 50, so a name of
    // 60 is cut to 47 plus the dots. The size test keeps the unsigned subtraction from wrapping
    // round.
    const size_t room = skrot.size() < 59 ? 59 - skrot.size() : 0;
    if (nazwa.size() > room) nazwa = nazwa.substr(0, room > 3 ? room - 3 : 0) + "...";
    term::devpos(4, 4);
    term::devout("Dokument: ");
    term::devout(dokument, bold);
    term::devout("       nr: ");
    term::devout(nr, bold);
    term::devout("       data wystawienia: ");
    term::devout(data, bold);
    term::devpos(5, 4);
    term::devout("Kontrahent: ");
    term::devout(skrot + ", " + nazwa, bold);
    term::k_set_zestaw(colours);
    return saved;
}

}  // namespace

// A czy_info that is not logical counts as false. The result is true whatever the picker gave, so
// callers must look at the two output values.
bool daj_zd_gosp(Value& jaki_opis, Value& opis_szcz, const Value& czy_info) {
    const bool info = czy_info.is_log() && czy_info.log();
    Value& osp_opis = memvar::declare_public("osp_opis");
    if (!osp_opis.is_char()) osp_opis = Value("");
    // With the information flag the operator sees which document the description is for: the
    // picker lies under the document's window.
    tk::WindowGuard okno(info ? show_dok() : Value());
    {
        db::KeepArea keep(db::areas().find("opis"), db::KeepArea::kOrder);
        memvar::declare_public("osp_opis") =
            Value(info ? suite::jaki_opis(osp_opis.as_str(), 8, 0, 22, 79)
                       : suite::jaki_opis(osp_opis.as_str()));
    }
    const std::string file = suite::przeds_path() + suite::_kat_mem() + "\\sp" +
                             suite::code_for_file(suite::przeds()) + suite::zaklad() + ".mmm";
    // The mask saves every osp_ variable, not just osp_opis, so this has to follow the assignment
    // above.
    save_memvars(fs::map_path(file), "osp_*");
    jaki_opis = memvar::get("osp_opis");
    opis_szcz = Value(suite::daj_szcz());
    return true;
}

namespace {

const expr::Registrar reg_daj_zd_gosp("DAJ_ZD_GOSP", [](expr::Args& a) -> Value {
    return Value(daj_zd_gosp(a[0], a[1], a[2]));
});

}  // namespace

}  // namespace posting
