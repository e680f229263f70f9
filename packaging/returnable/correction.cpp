// Packaging taken back on a correction: only packaging the corrected document carried, at the
// sale price it was sold for (turned between net and gross when the two documents are priced
// differently), and each packaging, warehouse and purchase price once on the correction. The
// packaging field of the line form checks with OKOPZKOR and its F2 list is SLOWOPZKOR, the list
// of the corrected document's packaging lines (SHOPDOK); OPWDOK finds a line of it.
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

const std::string kPackagingItem = "    0";

// The packaging lines of the corrected document (POZYCJE order 1), as record numbers.
std::vector<uint32_t> document_lines(db::WorkArea& p, const std::string& odn) {
    std::vector<uint32_t> out;
    const std::string prefix =
        platform::suite::branch_key() + platform::padr(odn, 6) + kPackagingItem;
    for (p.seek(Value(prefix)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
            prefix)
            break;
        out.push_back(p.recno());
    }
    return out;
}

std::string quantity_picture() {
    const int dec = static_cast<int>(mv::num("sp_ilosc", 0));
    std::string pic = "9 999 999";
    if (dec >= 1) pic += "." + std::string(static_cast<size_t>(dec), '9');
    return pic;
}

// The corrected document's packaging line chosen: its code, warehouse, purchase price, sale
// price, quantity and VAT symbol.
struct Chosen {
    std::string code, vat;
    int mag = 0;
    double cena = 0, cena_sp = 0, ilosc = 0;
};

bool choose_line(const std::string& odn, int wiersz, Chosen& out) {
    out = Chosen{};
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 1)) return false;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::vector<uint32_t> lines = document_lines(p, odn);
    const bool sp_ceny = mv::log("sp_ceny");
    bool chosen = false;
    if (lines.empty()) {
        Value kept;
        db::zap_obszar(kept, "NAGLOWEK", 3);
        db::WorkArea* h = db::areas().find("naglowek");
        if (h && h->seek(Value(platform::suite::branch_key() + platform::padr(odn, 6))))
            tk::kom3(Value::array(
                         {Value("Brak opakowan` zwrotnych dla dokumentu:"),
                          Value(platform::alltrim(db::field_text(*h, "dokument")) + " nr " +
                                platform::alltrim(db::field_text(*h, "nr_dowodu"))),
                          Value("z dnia: " + platform::dtoc(db::field_value(*h, "data_dok").date()))}),
                     0, 0, 3);
        db::odtw_obszar(kept);
    } else {
        std::vector<std::string> rows;
        const std::string qpic = quantity_picture();
        for (uint32_t r : lines) {
            p.go_to(r);
            std::string row = platform::padr(platform::text::_p(db::field_text(p, "material")), 13) +
                              " \xB3 " + platform::str(db::field_num(p, "magazyn"), 3);
            if (sp_ceny) row += " \xB3 " + platform::str(db::field_num(p, "cena"), 13, 2);
            row += " \xB3 " + platform::transform(db::field_value(p, "il_analit"), qpic) + " \xB3 " +
                   platform::str(db::field_num(p, "cena_sp"), 13, 2) + " \xB3 " +
                   platform::str(platform::e_round(db::field_num(p, "ilosc") *
                                                       db::field_num(p, "cena_sp"),
                                                   2),
                                 13, 2);
            rows.push_back(row);
        }
        tk::MenuOptions o;
        o.top = wiersz;
        o.left = 6;
        o.title = "Opakowania dokumentu pierwotnego";
        const int pick = tk::menu(rows, o);
        if (pick > 0) {
            p.go_to(lines[static_cast<size_t>(pick) - 1]);
            out.code = db::field_text(p, "material");
            out.mag = static_cast<int>(db::field_num(p, "magazyn"));
            out.cena = sp_ceny ? platform::e_round(db::field_num(p, "cena"), 2) : 0;
            out.cena_sp = db::field_num(p, "cena_sp");
            out.ilosc = db::field_num(p, "ilosc");
            out.vat = db::field_text(p, "vat_symbol");
            chosen = true;
        }
    }
    db::odtw_obszar(saved);
    return chosen;
}

// OPWDOK with the VAT symbol of the line found.
bool find_line(const std::string& odn, const std::string& opak, int mag, double& cena_sp,
               std::string& vat) {
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 2)) return false;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::string branch = platform::suite::branch_key();
    const std::string ref = platform::padr(odn, 6);
    const std::string code = platform::padr(opak, 13);
    bool found = false;
    p.seek(Value(branch + ref + platform::text::_pl(code)), true);
    for (; !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") != branch ||
            db::field_text(p, "odnosnik") != ref || db::field_text(p, "material") != code)
            break;
        if (db::field_text(p, "grupa") == "o" && db::field_num(p, "magazyn") == mag) {
            cena_sp = db::field_num(p, "cena_sp");
            vat = db::field_text(p, "vat_symbol");
            found = true;
            break;
        }
    }
    db::odtw_obszar(saved);
    return found;
}

}  // namespace

bool shopdok(const std::string& cOdn, int nWiersz, std::string& cOpak, int& nMag, double& nCena,
             double& nCenaSp, double& nIlosc) {
    Chosen c;
    const bool ok = choose_line(cOdn, nWiersz, c);
    cOpak = c.code;
    nMag = c.mag;
    nCena = c.cena;
    nCenaSp = c.cena_sp;
    nIlosc = c.ilosc;
    return ok;
}

bool slowopzkor(const std::string& cOdn, std::string& cOpak, int& nMag, double& nCena,
                double& nCenaSp) {
    double ilosc = 0;
    return shopdok(cOdn, 14, cOpak, nMag, nCena, nCenaSp, ilosc);
}

bool opwdok(const std::string& cOdn, const std::string& cOpak, int nMag, double& nCenaSp) {
    std::string vat;
    return find_line(cOdn, cOpak, nMag, nCenaSp, vat);
}

bool okopzkor(const std::string& cOdn, std::string& opak, int& mag, double& cen_o,
              double& cen_sp, bool czy_nowe) {
    db::WorkArea* t = db::areas().find("tymopak");
    const uint32_t own = t ? t->recno() : 0;
    std::string vat;
    bool ok = true;
    const bool typed = !platform::alltrim(opak).empty() && find_line(cOdn, opak, mag, cen_sp, vat);
    if (!typed) {
        Chosen c;
        if (!choose_line(cOdn, 14, c)) {
            opak = c.code;
            mag = c.mag;
            cen_o = c.cena;
            cen_sp = c.cena_sp;
            tk::kom3(Value("Nie wybrano x`adnego opakowania !"), 0, 0, 3);
            return false;
        }
        opak = c.code;
        mag = c.mag;
        cen_o = c.cena;
        cen_sp = c.cena_sp;
        vat = c.vat;
    }
    if (t) {
        Value saved;
        db::zap_obszar(saved, "TYMOPAK", 1);
        if (t->seek(Value(platform::text::_pl(" " + platform::padr(opak, 13) +
                                              platform::str(mag, 3) +
                                              platform::str(cen_o, 13, 2)))) &&
            (czy_nowe || t->recno() != own)) {
            tk::kom3(Value("Wprowadzono jux` takie opakowanie !"), 0, 0, 3);
            ok = false;
        }
        db::odtw_obszar(saved);
        if (own) t->go_to(own);
    }
    if (!ok) return false;
    Value kept;
    db::zap_obszar(kept, "NAGLOWEK", 3);
    db::WorkArea* h = db::areas().find("naglowek");
    if (!h || !h->seek(Value(platform::suite::branch_key() + platform::padr(cOdn, 6)))) {
        tk::kom3(Value("Brak dokumentu o odnos`niku: " + platform::alltrim(cOdn)), 0, 0, 3);
        ok = false;
    } else {
        const bool gross_doc = db::field_value(*h, "od_brutta").as_log(false);
        const bool net_correction = mv::log("_czy_vat");
        if (net_correction && gross_doc)
            cen_sp -= platform::e_round(
                cen_sp * platform::suite::stbr(Value(vat), mv::log("sp_stawki")) / 100, 2);
        else if (!net_correction && !gross_doc)
            cen_sp += platform::e_round(cen_sp * platform::suite::getprocptu(Value(vat)) / 100, 2);
    }
    db::odtw_obszar(kept);
    return ok;
}

}  // namespace packaging
