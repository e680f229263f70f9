// Fiscal names of goods cards: a name built from the goods name by the device's rules and made
// unique by a separator and a three-character counter (FISK_NAME), the counter's increment
// (INKRSTR, INKRZNAK, NUMERYK), the proposal shown in the card form (DAJ_NAZ_FIS) and the test
// whether a device kind has its allowed characters recorded (FISK_ZNAKI).
//
// The counter runs 000 to 999, then in base 36 (digits before letters) 99A ... ZZZ; "***" marks
// it exhausted. Nothing here writes a table; STAN_MAG's order and record come back.
#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "stock/stock.h"

using namespace platform;

namespace goods {

using namespace card_detail;

// Builds a fiscal name from the goods name, or keeps the one already stored, and hands the counter
// work to inkrstr, which in turn carries from character to character through inkrznak. The card
// form reaches it through daj_naz_fis, which passes no limits, so they are asked from parm2konw.
// With a blank goods name, or when no limits can be had, the name stored in the current STAN_MAG
// record comes back instead. A result shorter than the nazwa_fis field is padded to its width.
std::string fisk_name(std::string_view name, double nplu, bool edycja_mat, const Value& cutcsf_in,
                      const Value& maxnazwa_in, int nMag, const Value& cgrupa,
                      const Value& maxnazopak_in) {
    db::WorkArea& w = stock::stan_mag();
    const int width = stan_mag_width("nazwa_fis");
    int maxnazopak = maxnazopak_in.is_num() ? static_cast<int>(maxnazopak_in.num()) : 0;
    const std::string grupa = cgrupa.is_char() ? cgrupa.str() : ftext(w, "grupa");
    std::string sep = ":";
    bool have = cutcsf_in.is_num() && maxnazwa_in.is_num();
    int cutcsf = cutcsf_in.is_num() ? static_cast<int>(cutcsf_in.num()) : 0;
    int maxnazwa = maxnazwa_in.is_num() ? static_cast<int>(maxnazwa_in.num()) : 0;
    const bool empty_name = alltrim(name).empty();
    if (!empty_name && !have) {
        int c = 0, m = maxnazwa, p = maxnazopak;
        if (fiscal::parm2konw(c, m, p)) {
            cutcsf = c;
            maxnazwa = m;
            maxnazopak = p;
            have = true;
        }
    }
    std::string result;
    if (empty_name || !have) {
        result = ftext(w, "nazwa_fis");
    } else {
        // From here the order and record of STAN_MAG change; the guards put them back when this
        // branch ends. The stored name must be read before the seek below, which moves to another
        // card.
        db::KeepArea keep(&w, db::KeepArea::kAll);
        DeletedHidden hidden;
        db::areas().select_area(w.number());
        const std::string stored = ftext(w, "nazwa_fis");
        w.set_order(kOrderFiscalName);
        const std::string base =
            fiscal::zrnazwefis(name, nplu, grupa == "o" ? maxnazopak : maxnazwa, cutcsf, sep);
        // An empty base gives an empty name, without separator or counter.
        if (base.empty()) {
            result.clear();
        } else if (edycja_mat && left(stored, static_cast<int>(base.size())) == base) {
            result = stored;
        } else {
            result = base + sep + "000";
            // The key stops after the separator, so it finds a name with this base whatever its
            // counter. With base "MLEKO" and "MLEKO:007" found, the length is 5 + 4, the counter
            // "007" starts at offset 6 and the result is "MLEKO:008". A name of another length
            // leaves the counter at 000.
            if (w.seek(Value(fiscal_prefix(nMag) + text::_pl(base + sep)), false, true)) {
                const std::string found = alltrim(ftext(w, "nazwa_fis"));
                if (found.size() == base.size() + 4)
                    result = base + sep + inkrstr(found.substr(base.size() + 1));
            }
        }
    }
    return static_cast<int>(result.size()) < width ? padr(result, width) : result;
}

// Returns true on every path, so it never holds up the form; when automatic names are off, no
// fiscal device is counted or FISK_URZ cannot be opened, cnazwa_fis stays as it was.
bool daj_naz_fis(Value& cnazwa_fis, std::string_view cNazwaMat, double nplu, bool edycja_mat,
                 const Value&, int nMag, const Value& cgrupa) {
    if (!memvar::log("sp_aut_nf")) return true;
    if (fiscal::ile_fiskal(Value("")) == 0) return true;
    if (!db::_test_open("FISK_URZ") && !db::_open_set("FISK_URZ", "S")) return true;
    cnazwa_fis = Value(fisk_name(cNazwaMat, nplu, edycja_mat, Value(), Value(), nMag, cgrupa));
    const int width = stan_mag_width("nazwa_fis");
    term::put_text(def_rows() - 6, 38,
                   transform(cnazwa_fis, std::string(static_cast<size_t>(width), 'X')),
                   term::pair_attr(38, 5));
    return true;
}

// Steps one counter character and returns true when it wraps to '0' and the place to its left must
// be stepped too. '9' goes to 'A' without a carry; 'Z' and anything above it wraps.
bool inkrznak(char& c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < '0') {
        c = '0';
        return false;
    }
    if (u <= '8') {
        c = static_cast<char>(u + 1);
        return false;
    }
    if (u <= 64) {
        c = 'A';
        return false;
    }
    if (u <= 'Y') {
        c = static_cast<char>(u + 1);
        return false;
    }
    c = '0';
    return true;
}

bool numeryk(std::string_view z) {
    const std::string s(z);
    // The whole text is compared, not a number: "5" passes and an empty text fails.
    return !(s < "0") && !(s > "9");
}

std::string inkrstr(std::string_view str3) {
    std::string s = padr(str3, 3);
    bool digits = true;
    for (char c : s) digits = digits && c >= '0' && c <= '9';
    // "999" is left out here on purpose of the scheme: it falls through to the character steps,
    // where the last '9' becomes 'A' and gives "99A".
    if (digits && val(s) < 999) return strzero(val(s) + 1, 3);
    if (static_cast<unsigned char>(s[0]) > 'Z') return "***";
    // The && chain is the carry: a place is stepped only if the one to its right wrapped. "99Z"
    // becomes "9A0", and "ZZZ" wraps in all three places, which gives "***".
    if (inkrznak(s[2]) && inkrznak(s[1]) && inkrznak(s[0])) return "***";
    return s;
}

bool fisk_znaki(std::string_view ckod) {
    const int selected = db::areas().current_area();
    const bool was_open = db::_test_open("FISK_SLO");
    if (!was_open && !db::_open_set("FISK_SLO", "S")) return false;
    bool result = false;
    {
        db::WorkArea& s = area("fisk_slo");
        db::KeepArea keep(&s, db::KeepArea::kRecord);
        for (s.go_top(); !s.eof(); s.skip(1)) {
            // Compares only as many characters as ckod has; the first matching record decides,
            // even if its characters are blank and a later record would match too.
            if (left(ftext(s, "kodslo"), static_cast<int>(ckod.size())) == ckod) {
                result = !alltrim(ftext(s, "znaki")).empty();
                break;
            }
        }
    }
    // The table is closed only if it was opened here. The block above ends first, so that its
    // guard restores the record while the table is still open.
    if (!was_open) db::_close_only("FISK_SLO");
    db::areas().select_area(selected);
    return result;
}

namespace {

const expr::Registrar reg_inkrstr("INKRSTR",
                                  [](expr::Args& a) { return Value(inkrstr(a[0].as_str())); });
const expr::Registrar reg_numeryk("NUMERYK",
                                  [](expr::Args& a) { return Value(numeryk(a[0].as_str())); });
const expr::Registrar reg_fisk_name("FISK_NAME", [](expr::Args& a) {
    return Value(fisk_name(a[0].as_str(), a[1].as_num(), a[2].as_log(), a[3], a[4],
                           static_cast<int>(a[5].as_num()), a[6], a[7]));
});

}  // namespace

}  // namespace goods
