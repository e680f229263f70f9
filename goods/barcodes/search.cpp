// The barcode search (SZUKAJ_KOD) and its form for the document item browses (USTAW_TOWAR): a
// scanned or typed code becomes a goods card of the current enterprise and branch, found first
// by the cards' main barcode (STAN_MAG order 9) and only then by the additional barcodes
// (KODYKRES order 3), within the search warehouse sp_mag_szu (-1: every warehouse). Several
// goods under one code are offered in the goods list, or the first is taken. The search only
// reads; STAN_MAG and KODYKRES come back as they were, except that STAN_MAG stands on the card
// found.
#include <string>

#include "goods/barcodes/codes.h"
#include "goods/barcodes/search.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace goods {
namespace {

bool scanner_framing_set() {
    for (const char* name : {"sp_cz_pref", "sp_cz_suf"}) {
        const std::string v = memvar::text(name);
        if (!v.empty() && v[0] != ' ') return true;
    }
    return false;
}

// The code (without its trailing blanks) fits the table's code field.
bool fits(db::WorkArea& w, const std::string& code) {
    return rtrim(code).size() <= static_cast<size_t>(db::field_width(w, "kodpaskowy"));
}

Value several(const std::string& second, const char* last) {
    return Value::array({Value("W systemie zdefiniowano wie`cej nix` jeden"), Value(second),
                         Value(""), Value(last)});
}

}  // namespace

bool szukaj_kod(const std::string& cbarkod, BarcodeHit& hit, const BarcodeSearch& how) {
    hit = BarcodeHit{};
    db::WorkArea* sp = db::areas().find("stan_mag");
    if (!sp) return false;
    db::WorkArea& s = *sp;
    const double w = memvar::num("sp_mag_szu");
    const bool one = w > -1;
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    const std::string code_q = "\"" + alltrim(cbarkod) + "\"";
    const std::string in_w = alltrim(str(w, 3, 0));
    Value saved;
    db::zap_obszar(saved, "STAN_MAG", 9);
    bool found = false, always_clear = false;
    uint32_t start = 0;
    bool many = false, by_main = true;

    // The main barcode of the cards: every card holding the code exactly (the key also holds
    // the code's other letter cases), in the search warehouse when there is one. A code longer
    // than a table's code field is no code of that table: cut to the field it would be another
    // code, the main barcode of other goods.
    const std::string main_code = barcode_text(s, cbarkod);
    if (fits(s, cbarkod)) {
        int count = 0;
        for (s.seek(Value(barcode_key(s, cbarkod, true))); under_barcode_key(s, main_code, true);
             s.skip(1)) {
            if (db::field_text(s, "kodpaskowy") != main_code) continue;
            if (one && db::field_num(s, "magazyn") != w) continue;
            if (count++ == 0) start = s.recno();
            if (count > 1) break;
        }
        found = count == 1;
        many = count > 1;
    }

    // The additional barcodes, when no card carries the code.
    Value saved_codes;
    if (!found && !many) {
        by_main = false;
        if (!db::areas().find("kodykres")) {
            db::odtw_obszar(saved);
            return false;
        }
        db::zap_obszar(saved_codes, "KODYKRES", 3);
        db::WorkArea& k = *db::areas().find("kodykres");
        const std::string extra = barcode_text(k, cbarkod);
        uint32_t first = 0;
        int count = 0;
        for (k.seek(Value(text::_pl(przeds + zaklad + extra + (one ? str(w, 3, 0) : ""))));
             fits(k, cbarkod) && under_barcode_key(k, extra, false); k.skip(1)) {
            if (db::field_text(k, "kodpaskowy") != extra) continue;
            if (one && db::field_num(k, "magazyn") != w) continue;
            if (count++ == 0) first = k.recno();
            if (count > 1) break;
        }
        if (count == 0) {
            tk::kom3(Value("Brak w systemie kodu kreskowego: " + code_q + "!"), 0, 0, 3);
        } else {
            many = count > 1;
            k.go_to(first);
            const std::string mat = db::field_text(k, "material");
            const double mag = db::field_num(k, "magazyn");
            s.set_order(4);
            if (s.seek(Value(text::_pl(przeds + zaklad + "11" + mat + str(mag, 3, 0))))) {
                start = s.recno();
                found = !many;
            } else {
                many = false;
                tk::kom3(Value::array({Value("Kod kreskowy " + code_q + " jest przypisany"),
                                       Value("do towaru: " + alltrim(mat) + " w mag. " +
                                             alltrim(str(mag, 3, 0))),
                                       Value("Brak w magazynie takiego towaru!")}),
                         0, 0, 3);
            }
        }
    }

    // Several goods under the code.
    if (many) {
        if (!by_main) always_clear = true;
        const std::string kind = by_main ? "gl`o`wny" : "dodatkowy";
        std::string second = kind + " kod kreskowy: " + code_q;
        if (one) second += (!by_main && how.lWybTowar ? " w magazynie " : " w magazynie: ") + in_w;
        second += "!";
        if (!how.lWybTowar) {
            tk::kom3(several(second, "Pods`wietlenie ustawi sie` na pierwszym z nich."), 0, 0, 3);
            found = true;
        } else {
            tk::kom3(several(second, "Wybierz odpowiedni towar."), 0, 0, 3);
            ViewMaterArgs args;
            args.rek_pocz = start;
            args.WyswIlCeny = how.WyswIlCeny;
            db::areas().select_area(s.number());
            if (above::view_mater("wybor", args)) {
                start = s.recno();
                found = true;
            } else {
                tk::kom3(Value("Nie wybrano x`adnego towaru!"), 0, 0, 3);
                if (!saved_codes.is_nil()) db::odtw_obszar(saved_codes);
                db::odtw_obszar(saved);
                term::clear_keyboard();
                return false;
            }
        }
    }

    if (found) {
        s.go_to(start);
        hit.material = db::field_text(s, "material");
        hit.magazyn = db::field_num(s, "magazyn");
        if (how.with_price) hit.cena_sp = zwroc_cene(how.gdzie);
        s.go_to(start);
    }
    if (!saved_codes.is_nil()) db::odtw_obszar(saved_codes);
    db::odtw_obszar(saved);
    if (found) s.go_to(start);
    if (!scanner_framing_set() || how.czysc_bufor || always_clear) term::clear_keyboard();
    return found;
}

bool szukaj_kod(const std::string& cbarkod, bool lWybTowar) {
    BarcodeHit hit;
    BarcodeSearch how;
    how.lWybTowar = lWybTowar;
    how.with_price = false;
    return szukaj_kod(cbarkod, hit, how);
}

bool ustaw_towar(const std::string& kod, Value& mat, Value& mag, Value& cena,
                 const std::string& tryb, const Value& WyswIlCeny, bool czysc_bufor) {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return false;
    mat = Value("");
    mag = Value(0.0);
    BarcodeHit hit;
    BarcodeSearch how;
    how.gdzie = tryb.empty() ? "m" : tryb;
    how.with_price = true;
    how.WyswIlCeny = WyswIlCeny;
    how.czysc_bufor = czysc_bufor;
    uint32_t found_rec = 0;
    {
        db::KeepArea keep(s, db::KeepArea::kAll);
        if (szukaj_kod(kod, hit, how)) found_rec = s->recno();
    }
    if (found_rec == 0) return false;
    s->go_to(found_rec);
    mat = Value(hit.material);
    mag = Value(hit.magazyn);
    cena = Value(hit.cena_sp);
    return true;
}

namespace {

const expr::Registrar reg_szukaj_kod("SZUKAJ_KOD", [](expr::Args& a) {
    BarcodeHit hit;
    BarcodeSearch how;
    how.gdzie = a[4].is_char() ? a[4].str() : "m";
    how.lWybTowar = !a[5].is_log() || a[5].log();
    how.WyswIlCeny = a[6];
    how.czysc_bufor = a[7].is_log() && a[7].log();
    const bool found = szukaj_kod(a[0].as_str(), hit, how);
    a[1] = Value(hit.material);
    a[2] = Value(hit.magazyn);
    a[3] = Value(hit.cena_sp);
    return Value(found);
});

}  // namespace

}  // namespace goods
