// Priorities of the price lists of a branch: a list given a number another list holds takes it
// after the run of lists holding consecutive numbers from there up has moved up by one, top
// first, so that no two lists of the branch ever hold one number; and the renumbering of all
// lists of the branch to 0, 1, 2 ... in the order of their numbers. Every single move is a
// complete number change under locks and the protection file; a failed move stops the run and
// the moves before it stay.
#include "goods/pricelists/internal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods::pricelists {

bool zm_prior(const std::string& new_prior) {
    db::WorkArea& cn = open_area("cennik");
    const std::string zaklad = suite::zaklad();
    std::string old_prior = db::field_text(cn, "cennik");
    bool zwrot = true, byla_zmiana = false;
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    Value note = tk::kom4(Value("zmiana prioryteto`w cennika..."));
    Value steps = tk::initdbase();
    const double first = val(new_prior);
    if (cn.seek(Value(zaklad + new_prior))) {
        double n = first;
        while (!cn.eof() && db::field_text(cn, "zaklad") == zaklad &&
               val(db::field_text(cn, "cennik")) == n) {
            tk::daj_wzorzec(Value(text::_p(db::field_text(cn, "nazwa"))), Value("Cennik"));
            ++n;
            cn.skip(1);
        }
        const double end = n;
        for (double iii = end; iii >= first + 1; --iii) {
            if (!cn.seek(Value(zaklad + list_number(iii - 1)))) continue;
            tk::godbase(iii - first + 1, end - first + 1);
            tk::daj_wzorzec(Value(text::_p(db::field_text(cn, "nazwa"))), Value("Cennik"));
            const std::string number = db::field_text(cn, "cennik");
            if (zm_cennika(number, list_number(iii), zwrot, number != old_prior))
                byla_zmiana = true;
            if (!zwrot) break;
            if (iii - 1 == val(old_prior)) old_prior = list_number(iii);
        }
    }
    if (zwrot) {
        tk::godbase(1, 1);
        if (zm_cennika(old_prior, new_prior, zwrot, false)) byla_zmiana = true;
    }
    tk::zwin(steps);
    tk::zwin(note);
    db::odtw_obszar(saved);
    return byla_zmiana;
}

bool przen_prior() {
    if (memvar::num("p_query") > 1 &&
        !tk::decyzja(true, Value("Chcesz przenumerowac` priorytety cenniko`w ?")))
        return false;
    db::WorkArea& cn = open_area("cennik");
    const std::string zaklad = suite::zaklad();
    Value saved;
    db::zap_obszar(saved, "CENNIK", 1);
    Value top = db::cmx_set_scope(cn, 0, Value(zaklad));
    Value bottom = db::cmx_set_scope(cn, 1, Value(zaklad));
    const auto ile = static_cast<double>(db::cmx_key_count(cn));
    cn.go_top();
    Value note = tk::kom4(Value("przenumerowanie prioryteto`w cenniko`w..."));
    Value steps = tk::initdbase();
    bool zwrot = true, byla_zmiana = false;
    for (double iii = 0; iii < ile; ++iii) {
        tk::godbase(iii + 1, ile);
        if (cn.seek(Value(zaklad + list_number(iii)), true) || cn.eof()) continue;
        if (zm_cennika(db::field_text(cn, "cennik"), list_number(iii), zwrot)) byla_zmiana = true;
        if (!zwrot) break;
    }
    tk::zwin(steps);
    tk::zwin(note);
    db::cmx_set_scope(cn, 0, top);
    db::cmx_set_scope(cn, 1, bottom);
    db::odtw_obszar(saved);
    return byla_zmiana;
}

}  // namespace goods::pricelists
