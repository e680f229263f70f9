#include "print/corrections_check.h"

#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace print {
namespace {

std::string document_line(db::WorkArea* n) {
    Value d = db::field_value(n, "data_dok");
    return "  \"" + db::field_text(n, "dokument") + "\" nr: \"" + db::field_text(n, "nr_dowodu") +
           "\" z dnia: " + (d.is_date() ? dtoc(d.date()) : std::string());
}

}  // namespace

bool spr_dok_kor(const Value& lFilter, Value* byl_kom_kor) {
    const bool filtered = lFilter.as_log(false);
    db::WorkArea* n = db::areas().find("naglowek");
    if (byl_kom_kor) *byl_kom_kor = Value(false);
    const Value* limit = memvar::find("sp_dbl_kor");
    const double sp_dbl_kor = limit && limit->is_num() ? limit->num() : 1;
    if (!n || sp_dbl_kor <= 1) return true;
    const std::string cOdnDok = db::field_text(n, "odnosnik");
    bool zwrot = true;
    Array lines = {Value(padr("Dokument: ", 58)), Value(document_line(n)),
                   Value(padr("Wystawione korekty: ", 58))};
    Value aObszar;
    db::zap_obszar(aObszar, "NAGLOWEK", 6);
    const Value* fl = memvar::find("tekst_fl");
    const bool lift = filtered && fl && fl->is_char();
    const std::string kept_filter = n->filter_text();
    if (lift) n->set_filter("");
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string ref15 = padl(cOdnDok, 15);
    if (n->seek(Value(przeds + zaklad + "   " + ref15))) {
        zwrot = false;
        const int width = n->field_index("nr_obcego") >= 0
                              ? n->table().fields()[n->field_index("nr_obcego")].length
                              : 15;
        int ileKor = 0;
        while (!n->eof() && db::field_text(n, "nr_obcego") == padr(ref15, width) &&
               db::field_text(n, "dok_obcego") == "   " && db::field_text(n, "zaklad") == zaklad &&
               db::field_text(n, "przeds") == przeds) {
            ++ileKor;
            if (ileKor <= 10) {
                lines.push_back(Value(document_line(n)));
                n->skip(1);
            } else {
                lines.resize(12);
                lines.push_back(Value(padc("...", 58)));
                break;
            }
        }
    }
    if (lift) {
        // The caller's filter comes back from its text.
        n->set_filter(fl->str());
    }
    db::odtw_obszar(aObszar);
    if (lift && n->filter_text().empty() && !kept_filter.empty()) n->set_filter(kept_filter);
    if (!zwrot) {
        if (sp_dbl_kor == 2) {
            zwrot =
                tk::decyzja(false, Value("Chcesz wystawic` ponownie korekte` dla tego dokumentu ?"),
                            0, 0, Value::array(lines));
            if (byl_kom_kor) *byl_kom_kor = Value(zwrot);
        } else {
            lines.push_back(Value(""));
            lines.push_back(Value("Ponowne wystawienie korekty niemox`liwe!"));
            const int count = static_cast<int>(lines.size());
            tk::kom3(Value::array(std::move(lines)), 0, 0, count);
        }
    }
    return zwrot;
}

namespace {

const expr::Registrar reg_spr_dok_kor("SPR_DOK_KOR", [](expr::Args& a) {
    return Value(spr_dok_kor(a[0], a.by_ref(1) ? &a[1] : nullptr));
});

}  // namespace
}  // namespace print
