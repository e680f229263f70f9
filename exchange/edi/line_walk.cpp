// The walk over the lines of one exported document, shared by the EDI XML and PC-Market
// writers: each line's goods card made current, and for an invoice correction the corrected
// document's line of the same number written first. POZYCJE ends on the first record after the
// document's lines; during a pair it is moved to the corrected line and back.
#include "exchange/edi/edi_export.h"
#include "exchange/export_fields.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"

using namespace platform;

namespace exchange {

using export_fields::area;

namespace {

// The goods card of the current line made current in STAN_MAG (its order by enterprise, branch,
// filter, goods, price and warehouse); false with the message in opis when there is none.
bool seek_goods_card(std::string& opis) {
    db::WorkArea& p = area("POZYCJE");
    const std::string material = db::field_text(p, "material");
    const double mag = db::field_num(p, "magazyn");
    const double cena = memvar::log("sp_ceny") ? db::field_num(p, "cena") : 0;
    const std::string key = memvar::text("p_przds") + memvar::text("p_zkld") + "11" + material +
                            str(cena, 13, 2) + str(mag, 3);
    if (area("STAN_MAG").seek(Value(text::_pl(key)))) return true;
    opis = "Towar: \"" + text::_p(alltrim(material)) + "\" magazyn: \"" + alltrim(str(mag, 3)) +
           "\".Brak m magazynie!";
    return false;
}

}  // namespace

int walk_lines(int nTypDok, const Value& odn_kor, std::string& opis,
               const std::function<bool(int npoz)>& block) {
    db::WorkArea& n = area("NAGLOWEK");
    db::WorkArea& p = area("POZYCJE");
    const std::string odn = db::field_text(n, "odnosnik");
    const std::string przds = memvar::text("p_przds"), zkld = memvar::text("p_zkld");
    int npoz = 0;
    while (!p.eof() && db::field_text(p, "odnosnik") == odn &&
           db::field_text(p, "zaklad") == zkld && db::field_text(p, "przeds") == przds) {
        if (nTypDok == 2) {
            const uint32_t here = p.recno();
            const std::string nr = db::field_text(p, "nr_poz");
            const std::string kor = odn_kor.is_char() ? odn_kor.str() : "";
            if (!p.seek(Value(przds + zkld + kor + nr))) {
                opis = "Brak pozycji nr \"" + alltrim(nr) + "\" w dokumencie" + "korygowanym!";
                p.go_to(here);
                return -1;
            }
            if (!seek_goods_card(opis) || !block(++npoz)) return -1;
            p.go_to(here);
        }
        if (!seek_goods_card(opis) || !block(++npoz)) return -1;
        p.skip(1);
    }
    return npoz;
}

}  // namespace exchange
