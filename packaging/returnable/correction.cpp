// Packaging taken back on a correction: only packaging the corrected document carried, at the
// sale price it was sold for (turned between net and gross when the two documents are priced
// differently), and each packaging, warehouse and purchase price once on the correction. The
// packaging field of the line form checks with OKOPZKOR and its F2 list is SLOWOPZKOR, the list
// of the corrected document's packaging lines (SHOPDOK); OPWDOK finds a line of it.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "packaging/shared.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;

namespace {

const std::string kPackagingItem = "    0";

// The key of the corrected document's packaging lines in POZYCJE order 1.
std::string prefix_of(const std::string& odn) {
    return platform::suite::branch_key() + platform::padr(odn, 6) + kPackagingItem;
}

// Under item number 0 a stored document also keeps the lot shares of its goods lines and the
// components of its sets; its packaging lines are those of the packaging goods type that belong
// to no goods line.
constexpr const char* kPackagingLineFilter = "grupa == \"o\" .and. val(nr_poz_gl) == 0";

bool is_packaging_line(db::WorkArea& p) {
    return db::field_text(p, "grupa") == "o" && platform::val(db::field_text(p, "nr_poz_gl")) == 0;
}

// The packaging lines of the corrected document (POZYCJE order 1), as record numbers.
std::vector<uint32_t> document_lines(db::WorkArea& p, const std::string& odn) {
    std::vector<uint32_t> out;
    const std::string prefix = prefix_of(odn);
    for (p.seek(Value(prefix)); !p.eof(); p.skip(1)) {
        if (db::field_text(p, "przeds") + db::field_text(p, "zaklad") +
                db::field_text(p, "odnosnik") + db::field_text(p, "nr_poz") !=
            prefix)
            break;
        if (is_packaging_line(p)) out.push_back(p.recno());
    }
    return out;
}

// The browse's filter to the packaging lines, the previous filter put back when it ends.
class PackagingLinesOnly {
  public:
    explicit PackagingLinesOnly(db::WorkArea& p) : p_(p), kept_(p.filter_text()) {
        p_.set_filter(kPackagingLineFilter);
    }
    ~PackagingLinesOnly() { p_.set_filter(kept_); }
    PackagingLinesOnly(const PackagingLinesOnly&) = delete;
    PackagingLinesOnly& operator=(const PackagingLinesOnly&) = delete;

  private:
    db::WorkArea& p_;
    std::string kept_;
};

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

Value line_block(std::function<Value()> fn) {
    return Value(
        platform::expr::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
}

// The list of the corrected document's packaging lines: a browse of them in POZYCJE (order 1,
// scoped to the document's packaging lines) with its headings; Enter chooses the current line,
// Esc, Ctrl+W and Ctrl+F5 leave it. Typed characters make a search pattern ("Wg numeru
// pozycji"; Backspace takes its last character, F10 clears it) that puts the list on the first
// line whose code begins with it.
bool browse_lines(db::WorkArea& p, const std::string& prefix, int wiersz, Chosen& out) {
    const bool sp_ceny = mv::log("sp_ceny");
    db::AreaGuard selected(p.number());
    p.set_order(1);
    db::ScopeOn scope(p, Value(prefix));
    PackagingLinesOnly packaging_only(p);
    const Value kolor = platform::term::k_set_zestaw(Value(35));
    struct ColourBack {
        Value kolor;
        ~ColourBack() { platform::term::k_set_zestaw(kolor); }
    } colour_back{kolor};
    const int rows = platform::term::maxrow() + 1;
    tk::WindowGuard window(
        tk::_rozwin(1, wiersz - 2, 5, rows - 4, 74, "Opakowania dokumentu pierwotnego", Value(35)));
    tk::StatlineGuard help("Enter-Wybo`r,Esc/Ctrl+W/Ctrl+F5-Rezygnacja");
    tk::TBrowsePtr b = tk::tbrowsedb(wiersz, 6, rows - 5, 73);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    auto column = [&b](const char* heading, std::function<Value()> fn) {
        b->add_column(
            std::make_shared<tk::TBColumn>(platform::text::_p(heading), line_block(std::move(fn))));
    };
    column("Opakowanie", [&p] { return Value(platform::text::_p(db::field_text(p, "material"))); });
    column("Mag", [&p] { return Value(platform::str(db::field_num(p, "magazyn"), 3)); });
    if (sp_ceny)
        column("Cena", [&p] { return Value(platform::str(db::field_num(p, "cena"), 13, 2)); });
    const std::string qpic = quantity_picture();
    column("Ilos`c`", [&p, qpic] {
        return Value(platform::transform(db::field_value(p, "il_analit"), qpic));
    });
    column("Cena sp.", [&p] { return Value(platform::str(db::field_num(p, "cena_sp"), 13, 2)); });
    // Valued from the quantity the list shows: a packaging item keeps its quantity in il_analit
    // (the save leaves its ilosc empty).
    column("Wartos`c`", [&p] {
        return Value(platform::str(
            platform::e_round(db::field_num(p, "il_analit") * db::field_num(p, "cena_sp"), 2), 13,
            2));
    });
    std::string pattern;
    struct PatternBack {
        ~PatternBack() { tk::daj_wzorzec(Value(""), Value("")); }
    } pattern_back;
    auto show_pattern = [&pattern] { tk::daj_wzorzec(Value(pattern), Value("Wg numeru pozycji")); };
    auto seek_pattern = [&] {
        for (p.go_top(); !p.eof(); p.skip(1))
            if (platform::text::_upper(db::field_text(p, "material"))
                    .rfind(platform::text::_upper(pattern), 0) == 0)
                return;
        p.go_top();
    };
    p.go_top();
    show_pattern();
    b->refresh_all();
    uint32_t painted = 0;
    for (;;) {
        if (p.recno() != painted) b->refresh_all();
        const bool stable = tk::dbstabilize(*b);
        painted = p.recno();
        if (stable && p.eof()) {
            tk::kom3(Value("Brak opakowan` dla dokumentu!"), 0, 0, 3);
            return false;
        }
        const int key = platform::term::inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        namespace k = platform::term;
        if (key == k::K_ENTER) {
            out.code = db::field_text(p, "material");
            out.mag = static_cast<int>(db::field_num(p, "magazyn"));
            out.cena = sp_ceny ? platform::e_round(db::field_num(p, "cena"), 2) : 0;
            out.cena_sp = db::field_num(p, "cena_sp");
            out.ilosc = db::field_num(p, "ilosc");
            out.vat = db::field_text(p, "vat_symbol");
            return true;
        }
        if (key == k::K_ESC || key == k::K_CTRL_F5 || key == k::K_CTRL_W || tk::k_close(key))
            return false;
        if (key == k::K_RIGHT) {
            b->right();
        } else if (key == k::K_LEFT) {
            b->left();
        } else if (key == k::K_END) {
            b->pan_end();
        } else if (key == k::K_HOME) {
            b->pan_home();
        } else if (key == k::K_BS || key == k::K_F10 || (key >= 32 && key <= 255)) {
            if (key == k::K_BS) {
                if (!pattern.empty()) pattern.pop_back();
            } else if (key == k::K_F10) {
                pattern.clear();
            } else {
                pattern += static_cast<char>(key);
            }
            show_pattern();
            seek_pattern();
            b->refresh_all();
        }
    }
}

bool choose_line(const std::string& odn, int wiersz, Chosen& out) {
    out = Chosen{};
    Value saved;
    if (!db::zap_obszar(saved, "POZYCJE", 1)) return false;
    db::WorkArea& p = *db::areas().find("pozycje");
    const std::vector<uint32_t> lines = document_lines(p, odn);
    bool chosen = false;
    if (lines.empty()) {
        Value kept;
        db::zap_obszar(kept, "NAGLOWEK", 3);
        db::WorkArea* h = db::areas().find("naglowek");
        if (h && h->seek(Value(platform::suite::branch_key() + platform::padr(odn, 6))))
            tk::kom3(
                Value::array(
                    {Value("Brak opakowan` zwrotnych dla dokumentu:"),
                     Value(platform::alltrim(db::field_text(*h, "dokument")) + " nr " +
                           platform::alltrim(db::field_text(*h, "nr_dowodu"))),
                     Value("z dnia: " + platform::dtoc(db::field_value(*h, "data_dok").date()))}),
                0, 0, 3);
        db::odtw_obszar(kept);
    } else {
        chosen = browse_lines(p, prefix_of(odn), wiersz, out);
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
        if (db::field_text(p, "nr_poz") == kPackagingItem && is_packaging_line(p) &&
            db::field_num(p, "magazyn") == mag) {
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

bool okopzkor(const std::string& cOdn, std::string& opak, int& mag, double& cen_o, double& cen_sp,
              bool czy_nowe) {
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
        if (t->seek(
                Value(platform::text::_pl(" " + platform::padr(opak, 13) + platform::str(mag, 3) +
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
            cen_sp = packaging_gross(opak, mag, cen_o, cen_sp, Value(vat));
    }
    db::odtw_obszar(kept);
    return ok;
}

}  // namespace packaging
