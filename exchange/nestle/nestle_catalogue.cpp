// The Nestle goods catalogue KATALOG.TXT (NST2KATAL, ZAPISZ_TOWAR): a CATHDR record with the
// branch's tax number and the date, one PRDDET record per goods item of the chosen groups
// (checked whole before it is written; the first item that fails stops the catalogue), and a
// CATCNT record with the count. Each item is written once, with the first chosen group that
// holds it.
#include <cmath>
#include <vector>

#include "exchange/export_fields.h"
#include "exchange/nestle/nestle.h"
#include "goods/adddata/goods_data.h"
#include "goods/units/units_of_measure.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange::nestle {

using export_fields::area;
using export_fields::branch;
using export_fields::SavedState;

namespace {

// Gathers the goods of each chosen group, finds a STAN_MAG card for each and turns it into one
// checked record. nst2katal drives the walk and zapisz_towar reads whatever card STAN_MAG stands
// on, so the seek has to come first. Failure travels two ways: ok with opis says that the
// catalogue cannot be completed, while a false return says that the run report could not be
// written. ItemChecks refers to the caller's own ok and opis, and the later steps are passed over
// once ok is false. A weight or conversion setting that starts with "brak" counts as zero, and the
// figure is then sought among the unit conversions.
bool is_brak(const std::string& ref) {
    return ref.substr(0, std::min<size_t>(4, ref.size())) == "brak";
}

// A number of the goods' additional data named by a reference, for the card's goods,
// warehouse and purchase price; 0 for "brak" or a value that is no number.
double data_number(const std::string& ref, db::WorkArea& s) {
    if (is_brak(ref)) return 0;
    Value id, len, dec;
    const Value v = goods::matdoddane(
        Value(platform::val(alltrim(ref))), Value(db::field_text(s, "material")),
        Value(db::field_num(s, "magazyn")), Value(db::field_num(s, "cena")), id, len, dec);
    return v.is_num() ? v.num() : 0;
}

// Counts the characters of the number printed without decimals, so 250 gives 3. A minus sign would
// count as well, which is why the callers turn negative numbers away before they ask.
size_t digits(double n) {
    return alltrim(str(n, 10, 0)).size();
}

// Zero and negative whole numbers pass too, while 2.5 leaves 0.5 and does not.
bool whole(double n) {
    return std::fmod(n, 1.0) == 0;
}

// The catalogue's checks of one goods item, in their order; the first that fails sets ok,
// the description and shows its window. A report line that fails makes report_failed true.
struct ItemChecks {
    // These are references into zapisz_towar's own arguments, so a failure recorded here is at
    // once what nst2katal sees.
    Report& err;
    bool& ok;
    std::string& opis;
    bool report_failed = false;
    void fail(const std::string& d, std::initializer_list<std::string> w) {
        ok = false;
        opis = d;
        window(w);
    }
    // A description shown and also written to the report at once.
    void fail_reported(const std::string& d) {
        // The description also stays in opis. report_failed has to be looked at after the checks,
        // because fail_reported itself returns nothing.
        fail(d, {d});
        if (!err.line(d)) report_failed = true;
    }
};

}  // namespace

namespace {

// ZAPISZ_TOWAR(handle, errhandle, @ok, @cOpis) for the card STAN_MAG stands on.
bool zapisz_towar(RunFile& cat, Report& err, bool& ok, std::string& opis) {
    // Returns false only when a report line failed. A card that fails its checks, or a record that
    // could not be written, gives true with ok false and the reason in opis, so the caller must
    // look at both.
    db::WorkArea& s = area("STAN_MAG");
    const std::string mat = alltrim(db::field_text(s, "material"));
    const std::string name = alltrim(db::field_text(s, "nazwa_mat"));
    const Value jm = db::field_value(s, "jm");
    const std::string unit = alltrim(suite::jm_nazwa(jm));
    const bool no_history = memvar::log("sp_ceny");
    if (!err.line("Towar: " + mat + ", mag.: " + alltrim(str(db::field_num(s, "magazyn"), 3, 0)) +
                  (no_history ? alltrim(str(db::field_num(s, "cena"), 13, 2)) : "")))
        return false;
    ItemChecks c{err, ok, opis};
    const std::string jm_text = alltrim(jm.as_str());
    // The unit is kept as a number in text form, so a text of zeros is refused just like an empty
    // one.
    if (ok && (jm_text.empty() || platform::val(jm_text) == 0))
        c.fail("Niezdefiniowana jednostka miary (konsumencka)",
               {"Mat: " + mat, "Niezdefiniowana jednostka miary (konsumencka)"});
    const std::string ean = alltrim(db::field_text(s, "kodpaskowy"));
    if (ok && ean.empty())
        c.fail("Niezdefiniowany kod paskowy towaru",
               {"Mat: " + mat, "Niezdefiniowany kod paskowy towaru"});
    std::string kod;
    if (ok) {
        // The code comes back in the type of its data, so the type is tested before str() is used.
        // With nst_kodnst at "brak" the result is an empty text, which passes the type test and is
        // then refused for its zero length.
        const Value k = kodnestle();
        if (!k.is_char()) {
            c.fail("Brak kodu EAN Nestle", {"Mat: " + mat + " - Bl`e`dny typ kodu EAN Nestle !"});
        } else {
            kod = alltrim(k.str());
            if (kod.empty())
                c.fail("Dlugosc kodu EAN Nestle rowna ZERO",
                       {"Mat: " + mat + " - Dl`ugos`c` kodu EAN Nestle ro`wna ZERO !"});
            else if (kod.size() > 15)
                c.fail("Bledna dlugosc kodu EAN Nestle",
                       {"Mat: " + mat + " - Bl`e`dna dl`ugos`c` kodu EAN Nestle !"});
        }
    }
    // The semicolon separates the fields of the record. One inside the goods code, the name or the
    // unit would shift every field after it, so these three texts are tested before the line is
    // put together.
    if (ok && mat.find(';') != std::string::npos)
        c.fail("Niedozwolony znak: \";\" w skrocie",
               {"Mat: " + mat + " niedozwolony znak: \";\" w skro`cie towaru !"});
    if (ok && name.find(';') != std::string::npos)
        c.fail("Niedozwolony znak: \";\" w nazwie",
               {"Mat: " + mat + " niedozwolony znak: \";\" w nazwie towaru !"});
    if (ok && unit.find(';') != std::string::npos)
        c.fail("Niedozwolony znak: \";\" w jednostce miary",
               {"Mat: " + mat + " niedozwolony znak: \";\" w jednostce miary !"});
    // The gram unit, looked up when first needed.
    std::string gram;
    // A flag of its own marks the lookup as done, because an empty answer is a valid result as
    // well and must not start the search again.
    bool gram_sought = false;
    auto gram_unit = [&]() -> const std::string& {
        if (!gram_sought) gram = goods::jm_nr(Value(padr("g", 10)));
        gram_sought = true;
        return gram;
    };
    // Grams in one consumer unit, the seventh field of the record. It may stay empty.
    std::string f7;
    if (ok) {
        // The goods' own data come first. Zero means that they give nothing, and the conversion
        // from the card's unit to grams is used if a gram unit exists. If that is zero too, no
        // failure is raised and the field stays empty. Otherwise the number must be positive,
        // whole and at most seven digits: 250 is written as "250", 0.5 is refused as not whole and
        // 12345678 as too long.
        double w = data_number(memvar::text("nst_wagkons", "brak"), s);
        if (w == 0 && !alltrim(gram_unit()).empty())
            w = goods::daj_przelicznik(jm, Value(gram_unit()));
        if (w < 0) {
            const std::string d = "Przelicznik z [" + unit + "] na [g] mniejszy od ZERA";
            c.fail(d, {d});
        } else if (!whole(w)) {
            const std::string d = "Niecalkowity przelicznik z [" + unit + "] na [g]";
            c.fail(d, {d});
        } else if (w != 0 && digits(w) > 7) {
            c.fail("Zbyt duzy przelicznik z [" + unit + "] na [g]",
                   {"Zbyt dux`y przelicznik z [" + unit + "] na [g]"});
        } else if (w != 0) {
            f7 = alltrim(str(w, 10, 0));
        }
    }
    // nestle_unit is the trimmed name that goes into the record, nestle_code the unit's number
    // that the conversions below work with.
    std::string nestle_unit, nestle_code;
    if (ok) {
        Value v;
        const std::string ref = memvar::text("nst_jmnst", "brak");
        if (!is_brak(ref)) {
            Value id, len, dec;
            v = goods::matdoddane(
                Value(platform::val(alltrim(ref))), Value(db::field_text(s, "material")),
                Value(db::field_num(s, "magazyn")), Value(db::field_num(s, "cena")), id, len, dec);
        }
        // The data must be a text of exactly ten characters, the same width to which the gram
        // unit's name is padded for its lookup. It goes to jm_nr untrimmed for that reason.
        if (!v.is_char() || v.str().size() != 10)
            c.fail("Blad definicji jednostki Nestle",
                   {"Towar: " + mat + " - bl`a`d definicji jednostki Nestle"});
        const std::string text = v.is_char() ? v.str() : std::string();
        if (alltrim(text).empty()) {
            c.fail("Niezdefiniowana jednostka Nestle",
                   {"Towar: " + mat + " niezdefiniowana jednostka Nestle"});
        } else if (ok) {
            nestle_code = goods::jm_nr(Value(text));
            if (alltrim(nestle_code).empty())
                c.fail("Niezdefiniowana jednostka Nestle",
                       {"Towar: " + mat + " niezdefiniowana jednostka Nestle"});
            nestle_unit = alltrim(text);
        }
    }
    // Grams in one Nestle unit, the ninth field. Unlike the seventh it is required, so a zero left
    // after both sources stops the catalogue.
    std::string f9;
    if (ok) {
        double w = data_number(memvar::text("nst_wagnes", "brak"), s);
        // Goes false when there is no gram unit to convert to. The number is still zero then, and
        // without this flag the chain below would replace the description just set with the one
        // for a zero conversion.
        bool defined = true;
        if (w == 0) {
            if (alltrim(gram_unit()).empty()) {
                c.fail("Niezdefiniowana jedn. miary: gram [g]",
                       {"Niezdefiniowana jedn. miary: gram [g]"});
                defined = false;
            } else {
                w = goods::daj_przelicznik(Value(nestle_code), Value(gram_unit()));
            }
        }
        const std::string n = nestle_unit;
        if (!defined) {
        } else if (w < 0) {
            c.fail_reported("Przelicznik z [" + n + "] na [g] mniejszy od ZERA");
        } else if (w == 0) {
            c.fail_reported("Przelicznik z [" + n + "] na [g] rowny ZERO");
        } else if (!whole(w)) {
            c.fail_reported("Niecalkowity przelicznik z [" + n + "] na [g]");
        } else if (digits(w) > 7) {
            c.fail("Zbyt duzy przelicznik z [" + n + "] na [g]",
                   {"Zbyt dux`y przelicznik z [" + n + "] na [g]"});
        } else {
            f9 = alltrim(str(w, 10, 0));
        }
    }
    // A failed report line ends the step here, before the next check can open another window or
    // try to write to the closed report.
    if (c.report_failed) return false;
    // Consumer units in one Nestle unit, the tenth field, limited to five digits. When nst_przel
    // gives nothing it is converted from the Nestle unit to the card's unit. Zero is allowed and
    // leaves the field empty.
    std::string f10;
    if (ok) {
        double w = data_number(memvar::text("nst_przel", "brak"), s);
        if (w == 0) w = goods::daj_przelicznik(Value(nestle_code), jm);
        const std::string n = nestle_unit;
        if (w < 0) {
            c.fail_reported("Przelicznik z [" + n + "] na [" + unit + "] mniejszy od ZERA");
        } else if (!whole(w)) {
            c.fail_reported("Niecalkowity przelicznik z [" + n + "] na [" + unit + "]");
        } else if (w != 0 && digits(w) > 5) {
            c.fail("Zbyt duzy przelicznik z [" + n + "] na [" + unit + "]",
                   {"Zbyt dux`y przelicznik z [" + n + "] na [" + unit + "]"});
        } else if (w != 0) {
            f10 = alltrim(str(w, 10, 0));
        }
    }
    if (c.report_failed) return false;
    if (ok) {
        // The names f7, f9 and f10 are positions in this line, with PRDDET as the first. An empty
        // optional number keeps its separators, so the positions after it do not move. Letters are
        // translated on the finished line.
        const std::string line = "PRDDET;" + ean + ";" + kod + ";" + mat + ";" + name + ";" + unit +
                                 ";" + f7 + ";" + nestle_unit + ";" + f9 + ";" + f10;
        ok = zap_line(cat, polkonwert(line, memvar::text("nst_polskie", "ISOLATIN")), opis);
        if (!ok) window({"Plik KATALOG.TXT", opis});
    }
    // True even when the write just failed, since the report itself is still usable. ok carries
    // that failure.
    return true;
}

}  // namespace

// Runs in a fixed order: the step's opening checks, CATHDR, the groups, CATCNT, the closing report
// line. Each part runs only while ok holds, and the closing line is written either way unless a
// report line failed before it.
bool nst2katal(Report& err, RunFile& cat, bool& ok) {
    BottomLine bottom;
    const std::string grupy = memvar::text("nst_grupy");
    if (bool result = true; !start_file_step(
            err, cat, ok, result,
            {"Zapis danych do pliku KATALOG.TXT",
             grupy,
             6,
             {"Nie wybrano w systemie grup zawieraja`cych towary Nestle !"},
             "Nie okreslono grup towarowych Nestle",
             {"Niepoprawny format zmiennej wyboru grup.", "Dokonaj powto`rnego wyboru grup !"},
             "Niepoprawny format zmiennej wyboru grup",
             "katalog.txt",
             "Blad tworzenia pliku KATALOG.TXT"}))
        return result;
    std::string opis;
    size_t written = 0;
    {
        // The block ends before CATCNT is written. The number given with each area goes with the
        // key sought in it: MATGRUPY has 1 here, where it is sought by group and then goods, and 2
        // in nst2fakt, where it is sought by goods.
        SavedState st;
        st.save("STAN_MAG", 2);
        st.save("MATGRUPY", 1);
        st.save("GRUPY", 2);
        st.save("ZAKLAD", 1);
        const std::string nip = alltrim(branch_nip(ok, opis));
        if (ok) {
            ok = zap_line(cat, "CATHDR;" + nip + ";" + dtos(today()), opis);
            if (!ok) window({"Plik KATALOG.TXT", opis});
        }
        if (ok) {
            tk::WindowGuard note(tk::kom4(Value("tworzenie pliku KATALOG.TXT...")));
            tk::ProgressBar bar;
            db::WorkArea& mg = area("MATGRUPY");
            db::WorkArea& g = area("GRUPY");
            db::WorkArea& s = area("STAN_MAG");
            // start_file_step has made sure that the length is a multiple of six, so the division
            // leaves no part of an entry behind.
            const size_t n = grupy.size() / 6;
            // An entry is one leading character and a five-character group code. For i = 1 the
            // code is taken from offset 7, so offsets 7 to 11.
            auto group_of = [&](size_t i) { return grupy.substr(i * 6 + 1, 5); };
            for (size_t i = 0; i < n && ok; ++i) {
                bar.step(static_cast<double>(i + 1), static_cast<double>(n));
                const std::string grupa = group_of(i);
                const std::string key = branch() + grupa;
                // A chosen group without goods is passed over quietly. This stands before the
                // GRUPY lookup, so a group missing there stops the catalogue only when goods still
                // belong to it.
                if (!mg.seek(Value(key))) continue;
                if (!g.seek(Value(key))) {
                    opis = "Nie znaleziono zaznaczonej grupy: " + grupa;
                    window({opis, "Dokonaj porza`dkowania baz", "lub ponownego wyboru grup !"});
                    ok = false;
                    break;
                }
                // The members of the group, in goods-code order.
                std::vector<std::string> members;
                {
                    // The codes are gathered before any of them is handled, because the search for
                    // earlier groups below moves MATGRUPY and a skip after it would go on from the
                    // wrong record. The scope covers this group alone and ends with the inner
                    // block, so that search can reach the other groups.
                    db::ScopeOn scope(mg, Value(key));
                    for (mg.seek(Value(key));
                         !mg.eof() && db::field_text(mg, "grupa") == grupa &&
                         db::field_text(mg, "zaklad") == memvar::text("p_zkld") &&
                         db::field_text(mg, "przeds") == memvar::text("p_przds");
                         mg.skip(1))
                        members.push_back(db::field_text(mg, "material"));
                }
                tk::WindowGuard walk(tk::initdbase());
                // Read once here, while GRUPY stands on this group.
                const std::string gname = alltrim(db::field_text(g, "nazwa"));
                for (const std::string& mat : members) {
                    tk::daj_wzorzec(Value(gname + "/" + alltrim(mat)), Value("Grupa/towar"));
                    tk::godbase(0, static_cast<double>(members.size()));
                    bool earlier = false;
                    // Looks back through the groups already handled, from i - 1 down to 0. With
                    // groups A and B chosen and an item in both, the item is written under A, and
                    // under B the seek for A with its code succeeds and it is skipped. For the
                    // first group the body does not run.
                    for (size_t j = i; j-- > 0 && !earlier;)
                        earlier = mg.seek(Value(branch() + group_of(j) + mat));
                    if (earlier) continue;
                    // The key ends with the goods code, whereas the invoice lines add price and
                    // warehouse to it. The catalogue thus needs one card per item, not the card of
                    // a certain warehouse.
                    if (!s.seek(Value(text::_pl(branch() + "11" + mat)))) {
                        opis = "Brak materialu " + mat + " w magazynie";
                        window({opis});
                        ok = false;
                        break;
                    }
                    // A false here means that the report is closed, so the step returns at once
                    // without CATCNT or a closing line.
                    if (!zapisz_towar(cat, err, ok, opis)) return false;
                    if (!ok) break;
                    // Counted only after the record is written, so CATCNT agrees with the number
                    // of PRDDET lines.
                    ++written;
                }
            }
        }
    }
    if (ok) {
        // The count line is left out when anything failed earlier, and opis then still holds the
        // first reason for the closing report line.
        ok = zap_line(cat, "CATCNT;" + std::to_string(written), opis);
        if (!ok) window({"Plik KATALOG.TXT", opis});
    }
    return end_file_step(err, ok, opis, "Zapis do pliku KATALOG.TXT przebiegl poprawnie");
}

}  // namespace exchange::nestle
