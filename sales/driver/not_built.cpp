// The bodies of the routines of other sales subsystems the driver calls (declared in
// sales/driver/others.h), until their own subsystems replace them.
#include <string>

#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/numbering/numbering.h"
#include "sales/driver/others.h"

using platform::RuntimeError;
using platform::Value;

namespace sales {

// owner: sales/header
bool edit_nagl(bool) {
    throw RuntimeError("EDIT_NAGL", "the invoice header form is not built yet");
}
bool k_edit_nagl(bool) {
    throw RuntimeError("K_EDIT_NAGL", "the correction header form is not built yet");
}
bool n_edit_nagl(bool) {
    throw RuntimeError("N_EDIT_NAGL", "the short-document header form is not built yet");
}

// owner: sales/header
// Until the editor's module state comes, a document has no source documents.
Value s_doki(const Value&) {
    return Value("");
}

// owner: sales/items
bool ed_fakt(int, int, int, int) {
    throw RuntimeError("ED_FAKT", "the item editor is not built yet");
}

// owner: sales/services
bool przep_tymczas(const Value&, const Value&, const Value&, const Value&, bool) {
    throw RuntimeError("PRZEP_TYMCZAS", "the item work table is not built yet");
}
// owner: sales/services
// Without the debt control every document may be issued.
bool ok_zadluzenie(std::string_view, double, std::string_view, Value&, Value&, Value&, double) {
    return true;
}
// owner: sales/services
bool prz_ed_sp(std::string_view) {
    throw RuntimeError("PRZ_ED_SP", "the save of an edited document's items is not built yet");
}
// owner: sales/services
// Until the number check with its window comes, a number that another header of the kind
// already carries is replaced by the next free one of the kind without a question, so a save
// never stores a number twice.
bool spr_n(bool czy_edycja, bool, const Value&, bool) {
    namespace db = platform::db;
    namespace mv = platform::memvar;
    db::WorkArea* nag = db::areas().find("naglowek");
    if (!nag) return true;
    db::KeepArea keep(nag, db::KeepArea::kAll);
    nag->set_order(4);
    const std::string kind = mv::text("_dokument");
    const std::string prefix = mv::text("p_przds") + mv::text("p_zkld") + kind;
    const std::string own = mv::text("_odnosnik");
    auto taken = [&](const std::string& text) {
        if (!nag->seek(Value(prefix + platform::padr(text, 50)), true)) return false;
        for (; !nag->eof() && db::field_text(*nag, "nr_dowodu") == platform::padr(text, 50) &&
               db::field_text(*nag, "dokument") == kind;
             nag->skip())
            if (!(czy_edycja && db::field_text(*nag, "odnosnik") == own)) return true;
        return false;
    };
    if (!taken(mv::text("text_dowodu"))) return true;
    const platform::Date data =
        mv::value("_data_dok").is_date() ? mv::value("_data_dok").date() : platform::Date();
    double numer = documents::_numer_d(kind, Value(true));
    std::string text;
    for (;; ++numer) {
        text = platform::suite::szabl_zloz(mv::text("_szablon"), numer, "", data);
        if (!taken(text)) break;
    }
    mv::assign("_nr_dowodu", Value(numer));
    mv::assign("text_dowodu", Value(text));
    return true;
}

// owner: sales/services
bool generuj_wyd() {
    throw RuntimeError("GENERUJ_WYD", "the document printout is not built yet");
}

// owner: sales/rules
std::string podp_dok_zam(std::string_view) {
    throw RuntimeError("PODP_DOK_ZAM", "the order kind proposal is not built yet");
}

}  // namespace sales
