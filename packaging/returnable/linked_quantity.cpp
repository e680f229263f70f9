// How much packaging a change of a goods line brings (DAJ_IL_POW), with the link's rule for
// packaging quantities that are not whole, and the once-per-document decision whether the
// packaging linked to goods follows the goods lines (CO_OPAKPOW).
#include <cmath>

#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace packaging {

using platform::Value;
namespace mv = platform::memvar;

namespace {

enum WholeRule { kRefuse = 1, kComplete = 2, kAsk = 3 };

Value rule_lines(double goods, double packs) {
    return Value::array({Value("  Wprowadzana ilos`c` towaru: " + platform::str(goods, 13, 2)),
                         Value("Wyliczona ilos`c` opakowania: " + platform::str(packs, 13, 2)),
                         Value("Ilos`c` opakowania wynikaja`ca z powia`zania towaru"),
                         Value("z opakowaniem i z ilos`ci towaru jest niecal`kowita !")});
}

// The whole number a quantity that is not whole goes to: the next one away from zero, so a
// lowered goods line gives back as much as its rise took.
double completed(double packs) {
    return packs > 0 ? platform::e_int(packs) + 1 : platform::e_int(packs) - 1;
}

bool is_on(const char* name) {
    const Value* v = mv::find(name);
    return v && v->is_log() && v->log();
}

bool is_nonzero_num(const char* name) {
    const Value* v = mv::find(name);
    return v && v->is_num() && v->num() != 0;
}

}  // namespace

bool daj_il_pow(double il_tow, double il_tow_op, double calk, double& il_opak) {
    il_opak = platform::e_round(il_tow / il_tow_op, 5);
    if (calk <= 0 || std::fmod(il_opak, 1.0) == 0) return true;
    switch (static_cast<int>(calk)) {
        case kRefuse:
            platform::tk::kom3(rule_lines(il_tow, il_opak), 0, 0, 5);
            il_opak = 0;
            return false;
        case kComplete:
            il_opak = completed(il_opak);
            return true;
        case kAsk: {
            Value lines = rule_lines(il_tow, il_opak);
            for (const char* l :
                 {"Znaczenie poszczego`lnych przycisko`w:",
                  "\" Il. towaru \" - poprawa ilos`ci towaru",
                  "\" Uzup.il. opakow. \" - uzupel`nienie ilos`ci opakowania",
                  "                       do liczby cal`kowitej",
                  "\" Rezygnacja \" - zapisanie wprowadzanej niecal`kowitej ilos`ci"})
                lines.arr().push_back(Value(l));
            for (Value& l : lines.arr()) l = Value(platform::padr(platform::text::_p(l.str()), 60));
            const int answer = platform::tk::_alert(
                Value("Sposo`b dzial`ania:"),
                Value::array(
                    {Value(" Il. towaru "), Value(" Uzup. il. opakow. "), Value(" Rezygnacja ")}),
                0, Value(), lines);
            if (answer == 1) return false;
            if (answer == 2) il_opak = completed(il_opak);
            return true;
        }
        default:
            return true;
    }
}

double il_pow_brought(double il_tow, double il_tow_op, double calk) {
    const double q = platform::e_round(il_tow / il_tow_op, 5);
    return static_cast<int>(calk) == kComplete && std::fmod(q, 1.0) != 0 ? completed(q) : q;
}

int co_opakpow() {
    const int mode = static_cast<int>(mv::num("sp_opak_zw"));
    const bool own_receipt_setting = is_on("czy_parag") && mv::num("sp_oppr_zw") != 0;
    if (mode == 3 && !own_receipt_setting && !is_nonzero_num("nSeryjny"))
        return platform::tk::decyzja(true,
                                     Value("Czy opakowania powia`zane maja` byc` aktualizowane?"))
                   ? 2
                   : 0;
    return mode;
}

}  // namespace packaging
