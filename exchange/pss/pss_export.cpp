// The PSS Spolem document file: one record of seventeen colon-ended fields per exported line of
// a sales document (DOK2PSS, the record of a line), the document's entry in the run description,
// and the export right after a document is saved (WYSTAW_PSSDOK).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "exchange/export_fields.h"
#include "exchange/exchange.h"
#include "exchange/pss/pss.h"
#include "exchange/run_tables.h"
#include "documents/prices_conversions.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/nip.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"

using namespace platform;

namespace exchange::pss {

using export_fields::area;
using export_fields::branch;
using export_fields::fn;
using export_fields::ft;
using export_fields::SavedState;

namespace {

// A message of the export: the title, an empty line, then the lines given.
void message(std::initializer_list<std::string> lines) {
    Array a{Value(kTitle), Value("")};
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, 3);
}

// Cuts or pads, so the result has exactly n characters: with n of 4, "abcdef" gives "abcd" and
// "ab" gives "ab" and two spaces.
std::string trim_right_to(const std::string& s, size_t n) {
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}

// The customer carries the export marking (pss_znpole empty or "BRAK": every customer does).
bool customer_marked() {
    // Reads the current KONTRAHE record, so the caller must have found the customer first.
    const std::string pole = alltrim(memvar::text("pss_znpole"));
    if (pole.empty() || pole == "BRAK") return true;
    db::WorkArea& k = area("KONTRAHE");
    // A marking field that the register lacks marks nobody, so the customer is not exported.
    if (k.table().field_index(pole) < 0) return false;
    const std::string want = memvar::text("pss_znwart");
    // The field is brought to the length of the wanted value before the comparison, so only that
    // many leading characters count. An empty pss_znwart gives length 0 and every customer
    // matches.
    return trim_right_to(db::field_text(k, pole.c_str()), want.size()) == want;
}

// The line number of the current POZYCJE line (stored as text).
int nr_poz() {
    // Blank or non-numeric text comes out as 0, which dok2pss treats as the number of the lines it
    // handles after the others.
    return std::atoi(alltrim(db::field_text(area("POZYCJE"), "nr_poz")).c_str());
}

// The POZYCJE seek key: branch, document link, then the line number in five characters. It uses
// the current NAGLOWEK record.
std::string pos_key(int nr) {
    return branch() + ft("NAGLOWEK", "odnosnik") + str(nr, 5);
}

// Loop condition of dok2pss: the end of the table is tested first, then link, branch and company
// must all still match, because skipping runs straight on into the next document.
bool same_document(const std::string& odn) {
    db::WorkArea& p = area("POZYCJE");
    return !p.eof() && db::field_text(p, "odnosnik") == odn &&
           db::field_text(p, "zaklad") == memvar::text("p_zkld") &&
           db::field_text(p, "przeds") == memvar::text("p_przds");
}

// The kind record's own checks (direction, VAT, settlements and stock meanings): the reason
// lines of the first that fails, none when all pass.
std::vector<std::string> kind_reasons() {
    // Works on the current DOKUMENT record, which dok2pss has to find before the call.
    const std::string kind = ft("DOKUMENT", "dokument");
    const std::string lead = "Dokument: " + kind;
    if (ft("DOKUMENT", "oper_kier") != "s")
        return {lead + " nie ma ustawionego kierunku", "operacji na \"Sprzedax`\""};
    if (ft("DOKUMENT", "vat") != "0")
        return {lead + " nie ma ustawionego znaczenia", "w VAT na \"Dokument zwykl`y\""};
    const std::string r = ft("DOKUMENT", "rozrach");
    if (r.empty() || !contains(r, "01"))
        return {lead + " nie ma ustawionego znaczenia",
                "w rozrachunkach na \"Dokument zwykl`y\" lub \"Nie ma\""};
    if (ft("DOKUMENT", "magazyn") != "3")
        return {lead + " nie ma ustawionego znaczenia", "w magazynie \"Obro`t zewne`trzny\""};
    return {};
}

}  // namespace

std::string pss_letters(const std::string& record) {
    // p_pol names the alphabet of the program's own text and pss_stpol the one wanted in the file:
    // 1 drops Polish letters, 2 is Mazovia, other values Latin II. When both agree the record goes
    // back unchanged.
    const int own = static_cast<int>(memvar::num("p_pol", text::kLatin2));
    const int st = static_cast<int>(memvar::num("pss_stpol", 1));
    const int to = st == 1 ? text::kNoPolish : st == 2 ? text::kMazovia : text::kLatin2;
    if (own == to) return record;
    return text::_rt(record, text::daj_pol(own), text::daj_pol(to));
}

// Builds the record from the current POZYCJE, NAGLOWEK and DOKUMENT records and moves STAN_MAG to
// the goods of the line. On false, linia_blad holds the reason and record is left as it was.
bool pss_record(std::string& record, const std::string& skrot, bool poz_gl,
                std::vector<std::string>& linia_blad, const std::string& symb_sklep) {
    db::WorkArea& p = area("POZYCJE");
    const std::string sklep = symb_sklep.empty() ? "S12" : symb_sklep;
    const double cena = db::field_num(p, "cena");
    const bool no_history = memvar::log("sp_ceny");
    const double mag = db::field_num(p, "magazyn");
    // The price is part of the stock key only when sp_ceny is on; otherwise its place holds 0.00.
    // The widths (13 with 2 decimals, then 3 for the warehouse) must stay as they are in the
    // index, or the seek misses.
    const std::string key = branch() + "11" + db::field_text(p, "material") +
                            str(no_history ? cena : 0, 13, 2) + str(mag, 3);
    if (!area("STAN_MAG").seek(Value(text::_pl(key)))) {
        linia_blad = {"Brak towaru: " + alltrim(db::field_text(p, "material")) +
                      (no_history ? alltrim(str(cena, 13, 2)) : "") + " w magazynie " +
                      alltrim(str(mag, 3))};
        return false;
    }
    const std::string vs = db::field_text(p, "vat_symbol");
    // Symbol "A" has no rate to write, so the line is refused here, before the rate is looked up
    // below.
    if (vs == "A") {
        linia_blad = {"Pozycja: " + alltrim(db::field_text(p, "nr_poz")),
                      "Nieokres`lona stawka VAT!"};
        return false;
    }
    // Symbol "B" is written as "ZW"; other symbols give their rate rounded to a whole percent, so
    // 8.0 becomes "8".
    const std::string rate =
        vs == "B" ? "ZW" : alltrim(str(std::round(suite::getprocptu(Value(vs))), 2, 0));
    const std::string nr = alltrim(ft("NAGLOWEK", "nr_dowodu"));
    // A longer number is refused rather than cut, since a cut one would no longer identify the
    // document.
    if (nr.size() > 10) {
        linia_blad = {"Numer dokumentu nie mox`e przekroczyc` 10 znako`w!"};
        return false;
    }
    // The kind was checked by the document already; the line repeats the checks in its words.
    if (ft("DOKUMENT", "oper_kier") != "s") {
        linia_blad = {"Dokument nie ma kierunku operacji ustawionego na \"Sprzedax`\""};
        return false;
    }
    if (ft("DOKUMENT", "magazyn") != "3") {
        linia_blad = {"Dokument nie ma ustawionego znaczenia",
                      "w obrocie towarowym na \"Obro`t zewne`trzny\""};
        return false;
    }
    if (ft("DOKUMENT", "vat") != "0") {
        linia_blad = {"Dokument nie ma ustawionego znaczenia",
                      "w module VAT jako \"Dokument zwykl`y\""};
        return false;
    }
    const std::string rozrach = ft("DOKUMENT", "rozrach");
    if (rozrach.empty() || !contains(rozrach, "01")) {
        linia_blad = {"Dokument musi miec` ustawione znaczenie w rozrachunkach",
                      "jako \"Dokument zwykl`y\" lub \"Nie ma\""};
        return false;
    }
    const std::string ewid = alltrim(ft("DOKUMENT", "rodz_ewid"));
    const std::string typ = ewid.empty() || ewid == "RN" ? "D" : "V";
    // With pss_cena 2 the line goes out at cena_pobon, with other values at cena_sp. Only a
    // document with od_brutta set has that price recalculated by csp_obl, using the VAT symbol of
    // the line.
    double price = memvar::num("pss_cena", 1) == 2 ? db::field_num(p, "cena_pobon")
                                                   : db::field_num(p, "cena_sp");
    const Value brutto = db::field_value(area("NAGLOWEK"), "od_brutta");
    if (brutto.as_log(false)) price = documents::csp_obl(price, Value("n"), Value(vs), brutto);
    db::WorkArea& s = area("STAN_MAG");
    // The outer trim is needed because the cut to three characters can leave a blank at the end:
    // "l  x" is cut to "l" and two spaces, then written as "l".
    const std::string jm = alltrim(left(alltrim(suite::jm_nazwa(db::field_value(s, "jm"))), 3));
    // poz_gl picks the quantity: ilosc when true, il_analit when false. dok2pss passes true for
    // both of its loops.
    const double qty = poz_gl ? db::field_num(p, "ilosc") : db::field_num(p, "il_analit");
    // A field is known only by its position, so the empty eighth one must stay and nothing may be
    // inserted between the others. Numbers have fixed decimals and no padding: price 12.5 is
    // "12.50", quantity 3 is "3.000".
    const std::vector<std::string> fields = {
        skrot,
        dtos(export_fields::fd("NAGLOWEK", "data_dok")),
        alltrim(db::field_text(s, "kodpaskowy")),
        alltrim(db::field_text(s, "pkwiu")),
        alltrim(db::field_text(s, "nazwa_mat")),
        db::field_text(p, "grupa") == "o" ? "O" : "T",
        alltrim(str(price, 15, 2)),
        "",
        jm,
        alltrim(str(qty, 15, 3)),
        rate,
        nr,
        "+",
        typ,
        sklep,
        alltrim(str(memvar::num("pss_stpol", 1), 1, 0)),
        alltrim(db::field_text(s, "sww")),
    };
    std::string rec;
    for (const std::string& f : fields) rec += f + ":";
    record = pss_letters(rec + "\r\n");
    return true;
}

// Needs NAGLOWEK on the document to export. The checks run in stages, each skipped once result is
// false, so the first refusal is the one reported. The entry in errwe is written for a good export
// and a refused one alike. False means a refusal or a failed write to either file.
bool dok2pss(RunFile& we, RunFile& errwe) {
    std::vector<std::string> reasons = {"Eksport poprawnie wykonany"};
    bool result = true;
    const std::string kind = ft("NAGLOWEK", "dokument");
    const std::string doki = memvar::text("pss_doki");
    // Replaces the reasons instead of adding to them, which also removes the success text set at
    // the start.
    auto refuse = [&](std::vector<std::string> r) {
        reasons = std::move(r);
        result = false;
    };
    // An empty pss_doki places no limit on the kinds.
    if (!doki.empty() && !contains(kind, doki))
        refuse({"Dokument nie zostal` wyselekcjonowany do eksportu"});
    if (result) {
        db::WorkArea& k = area("DOKUMENT");
        k.set_order(1);
        if (!k.seek(Value(branch() + kind)))
            refuse({"Brak w bazie DOKUMENT.dbf dokumentu o symbolu " + kind});
        else if (std::vector<std::string> r = kind_reasons(); !r.empty())
            refuse(std::move(r));
    }
    db::WorkArea& p = area("POZYCJE");
    const std::string odn = ft("NAGLOWEK", "odnosnik");
    if (result && !p.seek(Value(pos_key(1))))
        refuse({"Brak w bazie POZYCJE.dbf pozycji dokumentu o odnos`niku: " + odn});
    std::string sklep;
    if (result) {
        // The customer's record found here is then read by customer_marked and for symb_sklep, so
        // the seek has to come first.
        if (!area("KONTRAHE").seek(Value(memvar::text("p_przds") + ft("NAGLOWEK", "kontrahent"))))
            refuse({"Nie znaleziono kontrahenta w bazie KONTRAHE.dbf"});
        else if (!customer_marked())
            refuse({"Kontrahent nie jest oznaczony do eksportu"});
        else
            sklep = alltrim(ft("KONTRAHE", "symb_sklep"));
    }
    std::string skrot;
    if (result) {
        // The ZAKLAD state is held only for this block, so the value needed is copied into skrot
        // before it ends.
        SavedState zaklad;
        zaklad.save("ZAKLAD", 1);
        const double pskrot = memvar::num("pss_pskrot", 1);
        if (!area("ZAKLAD").seek(Value(branch()))) {
            refuse({"Nie znaleziono w bazie ZAKLAD.dbf zakl`adu o numerze: " +
                    alltrim(memvar::text("p_zkld"))});
        } else if (pskrot == 4 && alltrim(memvar::text("pss_oznacz")).empty()) {
            refuse({"Nie okres`lono oznaczenia dostawcy w parametrach,",
                    "kto`re wprowadzane jest do pola \"Skro`t\""});
        } else {
            // pss_pskrot 2 takes the name, 3 the tax number, 4 the text from the settings, and
            // anything else the branch's short name. A value that is blank after trimming refuses
            // the document.
            skrot = pskrot == 2   ? ft("ZAKLAD", "nazwa")
                    : pskrot == 3 ? suite::daj_nip(ft("ZAKLAD", "nip"))
                    : pskrot == 4 ? memvar::text("pss_oznacz")
                                  : ft("ZAKLAD", "skrot");
            skrot = alltrim(skrot);
            if (skrot.empty()) refuse({"Pole Skro`t jest puste"});
        }
    }
    // The records are gathered first: a document refused at any line leaves none of its lines.
    std::string records;
    // Appends one record, or passes the reason to refuse, which clears result and so keeps the
    // later steps from running.
    auto line = [&]() {
        std::string rec;
        std::vector<std::string> blad;
        if (!pss_record(rec, skrot, true, blad, sklep)) {
            refuse(std::move(blad));
            return false;
        }
        records += rec;
        return true;
    };
    // Goes through the lines numbered from 1 up, beginning at the one found earlier, and stops at
    // another document or at a number of 0.
    for (; result && same_document(odn) && nr_poz() > 0; p.skip(1))
        if (!line()) break;
    if (result && p.seek(Value(pos_key(0))))
        for (; result && same_document(odn) && nr_poz() == 0; p.skip(1))
            if (db::field_text(p, "grupa") == "o" && !line()) break;
    if (result && !we.write(records)) refuse({"Bl`a`d zapisu linii do pliku!"});
    const std::string entry = "Dokument: " + kind + ", nr: " + alltrim(ft("NAGLOWEK", "nr_dowodu")) +
                              ", z dnia: " + dtoc(export_fields::fd("NAGLOWEK", "data_dok")) +
                              "\r\n";
    // The first failed write ends the entry. It also makes the result false, so wystaw_pssdok
    // drops the data file even if its records were written.
    bool ok = errwe.write(entry);
    for (size_t i = 0; ok && i < reasons.size(); ++i) ok = errwe.write("   " + reasons[i] + "\r\n");
    if (!ok) {
        tk::kom3(Value::array({Value(kTitle), Value(""),
                               Value("Bl`a`d w trakcie zapisu do pliku z opisem bl`e`du!")}),
                 0, 0, 3);
        result = false;
    }
    return result;
}

// Expects folder to end with a backslash. "PSS\" with symbol "A1" gives "PSS\A1\", no symbol gives
// the folder itself, and a symbol that is not a plain folder name gives an empty string, which the
// caller must test.
std::string shop_folder(const std::string& folder, const std::string& symb_sklep) {
    std::string s = alltrim(symb_sklep);
    if (s.empty()) return folder;
    // After this step exactly one backslash can be dropped to get the bare name, whether or not
    // the card had one. A symbol of a single backslash leaves an empty name and is refused.
    if (s.back() != '\\') s += "\\";
    // The symbol comes from the customer's card: it may name one sub-folder, nothing more.
    const std::string inner = s.substr(0, s.size() - 1);
    if (inner.empty() || inner == "." || inner == ".." ||
        inner.find_first_of("\\/:*?\"<>|") != std::string::npos)
        return "";
    return folder + s;
}

// After true the caller owns both files and must commit or discard each; on false those already
// created have been discarded here.
bool open_files(const std::string& folder, RunFile& we, RunFile& errwe) {
    // The default of 0 lies outside the range, so an unset standard is refused before a file is
    // created.
    const double st = memvar::num("pss_stpol", 0);
    if (st < 1 || st > 3) {
        message({"Bl`a`d w okres`leniu standardu polskich liter."});
        return false;
    }
    const std::string dow = folder + "DOWODY.TXT", err = folder + "ERR_PSS.TXT";
    if (!we.create(fs::map_path(dow))) {
        message({"Bl`a`d w trakcie tworzenia pliku: ", dow});
        return false;
    }
    if (!errwe.create(fs::map_path(err))) {
        message({"Bl`a`d w trakcie tworzenia pliku z opisem bl`e`do`w:", err});
        we.discard();
        return false;
    }
    if (!errwe.write("Data: " + dtoc(today()) + ", godzina: " + time_hhmmss() + "\r\n\r\n") ||
        !errwe.write(text::_p(kTitle) + std::string("\r\n\r\n"))) {
        message({"Bl`a`d zapisu do pliku z opisem bl`e`do`w:", err});
        we.discard();
        errwe.discard();
        return false;
    }
    return true;
}

// True also covers the cases with nothing to do: export switched off, kind not chosen, customer
// not found or not marked, operator declining. False means that the export was due and did not
// succeed.
bool wystaw_pssdok() {
    const AfterSaveArea selected;
    // Loads the settings first, because the pss_* values read below depend on it.
    pss_ini();
    // 1 means no export after saving, 2 export at once, 3 ask the operator first.
    const double ifgen = memvar::num("pss_ifgen", 1);
    if (ifgen == 1) return true;
    db::WorkArea& n = area("NAGLOWEK");
    const std::string doki = memvar::text("pss_doki");
    if (!doki.empty() && !contains(db::field_text(n, "dokument"), doki)) return true;
    std::string sklep;
    {
        db::WorkArea& k = area("KONTRAHE");
        const int order = k.order_number();
        k.set_order(1);
        const bool found =
            k.seek(Value(memvar::text("p_przds") + db::field_text(n, "kontrahent")));
        // Only the order is put back. The area must stay on the customer found, as customer_marked
        // and symb_sklep read that record.
        k.set_order(order);
        if (!found) {
            tk::kom3(Value::array({Value("Eksport do pliku DOWODY.TXT - PSS Spol`em."),
                                   Value("Nie znaleziono kontrahenta w bazie!")}),
                     0, 0, 3);
            return true;
        }
        if (!customer_marked()) return true;
        sklep = alltrim(db::field_text(k, "symb_sklep"));
    }
    // Asked after the filters, so the operator is not troubled about a document that would not be
    // exported.
    if (ifgen == 3 && !tk::decyzja(true, Value("Czy zapisac` plik eksportu PSS Spol`em?")))
        return true;
    // A folder that is not there is said, as the batch export says it: the export the operator
    // asked for did not happen.
    const auto folder_usable = [](const std::string& f) {
        if (fs::sprawdz_kat(fs::map_path(f))) return true;
        message({"Niepoprawny katalog do zapisu pliko`w"});
        return false;
    };
    std::string folder = alltrim(memvar::text("pss_fcat"));
    if (!folder_usable(folder)) return false;
    folder = shop_folder(folder, sklep);
    // pss_ini leaves no blank folder, so an empty string here can only mean that shop_folder
    // refused the symbol.
    if (folder.empty()) {
        message({"Niepoprawny symbol sklepu odbiorcy: " + sklep});
        return false;
    }
    if (!folder_usable(alltrim(folder))) return false;
    RunFile we, errwe;
    if (!open_files(folder, we, errwe)) return false;
    bool result;
    {
        // The saved areas are held just for this block, before the files are committed and the
        // operator is shown anything. dok2pss sets an order only for DOKUMENT, so its other seeks
        // rely on what is prepared here.
        SavedState st;
        st.save("NAGLOWEK", 3);
        st.save("DOKUMENT", 1);
        st.save("POZYCJE", 1);
        st.save("STAN_MAG", 2);
        st.save("KONTRAHE", 1);
        result = dok2pss(we, errwe);
    }
    // A document refused keeps the shop's last file whole rather than a part of this one.
    if (result) {
        if (!we.commit()) {
            message({"Bl`a`d w trakcie tworzenia pliku: ", we.path});
            result = false;
        }
    } else {
        we.discard();
    }
    // The description is committed after success and failure alike, since the viewer needs a
    // finished file. It is erased after a success; after a failure it stays unless the operator
    // views it and agrees to delete it.
    const std::string log = errwe.path;
    errwe.commit();
    if (result) {
        fs::ferase(log);
        if (memvar::num("p_query", 0) > 2)
            tk::kom3(Value::array({Value(kTitle), Value("zakon`czyl` sie` powodzeniem!")}), 0, 0, 3);
    } else if (tk::decyzja(true, Value("Chcesz obejrzec` plik z opisem bl`e`do`w?"), 0, 0,
                           Value::array({Value(kTitle), Value("nie powo`dl` sie`!")}))) {
        tk::mk_viewer(log);
        if (tk::decyzja(true, Value("Chcesz usuna`c` plik z opisem bl`e`do`w?"), 0, 0,
                        Value::array({Value(kTitle)})))
            fs::ferase(log);
    }
    return result;
}

}  // namespace exchange::pss

namespace exchange {

// Drops the result, so the saving of a document does not depend on the export; the operator has
// been told of a failure by then.
void wystaw_pssdok() {
    pss::wystaw_pssdok();
}

}  // namespace exchange
