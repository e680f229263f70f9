// The linked document of a printed document: the document its foreign-document fields name
// (kind and number, in the same enterprise and branch), for the formats that print it.
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "print/picker/picker.h"

using namespace platform;

namespace print {

std::string daj_odn_przes(int ktory_format) {
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* d = db::areas().find("dokument");
    if (!n || n->eof() || !d) return {};
    const std::string s_dok = db::field_text(*n, "dok_obcego");
    const std::string s_nr_dow = db::field_text(*n, "nr_obcego");
    const std::string branch = suite::przeds() + suite::zaklad();
    db::KeepArea keep_d(d, db::KeepArea::kOrderRecord);
    d->set_order(1);
    if (alltrim(s_nr_dow).empty() || alltrim(s_dok).empty() ||
        !d->seek(Value(branch + db::field_text(*n, "dokument"))))
        return {};
    const std::string oper = db::field_text(*d, "oper_kier");
    if (db::field_text(*d, "magazyn") != "1" ||
        !((ktory_format == 2 && oper == "s") || (ktory_format == 1 && oper == "z")))
        return {};
    db::KeepArea keep_n(n, db::KeepArea::kOrderRecord);
    n->set_order(4);
    if (!n->seek(Value(branch + s_dok + s_nr_dow))) return {};
    return db::field_text(*n, "odnosnik");
}

}  // namespace print
