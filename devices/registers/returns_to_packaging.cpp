// The packaging returns a cash register recorded beside its sales, loaded into the packaging
// work table of the document that the register's sales become: one line per record of the
// register's return file (two when the unit price does not give the record's value back, one
// unit then carrying the rounding), each line on the packaging card the register's PLU (or, for a
// Posnet register on its own link, fiscal name) names.
//
// The file is taken whole or not at all: a missing or non-packaging card, a damaged file, a failed
// append or Esc removes the work table and the register's file, so no part of the returns reaches
// a document.
#include <cmath>
#include <string>
#include <vector>

#include "devices/devices.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/field_fit.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace packaging {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace tk = platform::tk;
using ::devices::ReturnsLayout;

namespace {

constexpr int kReturnsLog = 8526;
const std::string kQuote = "\"";

// Logs the event under kReturnsLog first, then shows the given lines as one message box. The two
// texts are separate because the log gets a single string while the operator gets an array, one
// element per row.
void report(const std::string& event, std::initializer_list<std::string> lines) {
    fs::raport(kReturnsLog, event);
    Value a = Value::array();
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, 3);
}

// The card of the record's packaging sought in STAN_MAG (on the order the caller chose); the
// PLU text may be turned into the card's numbering on the way.
bool find_card(db::WorkArea& stan, ReturnsLayout layout, std::string& plu) {
    // The width comes from the plu field of the table itself, so that the number built below is
    // padded just as the key expects it.
    const int width = static_cast<int>(db::field_text(stan, "plu").size());
    std::string w(3, ' ');
    // Three characters of the key are reserved for the warehouse. They stay blank unless
    // p_unik_plu is on and fisk_urz is open; then the device's magazyn goes in right-aligned, so 5
    // becomes two blanks and "5".
    if (platform::memvar::log("p_unik_plu"))
        if (db::WorkArea* urz = db::areas().find("fisk_urz"))
            w = platform::str(db::field_num(*urz, "magazyn"), 3, 0);
    const std::string head = platform::suite::przeds() + platform::suite::zaklad() + "11" + w;
    std::string key;
    switch (layout) {
        case ReturnsLayout::novitus:
            // Going through a number drops leading zeros and right-aligns the result: with a width
            // of 10, "00012" becomes eight blanks and "12".
            key = head + platform::str(platform::val(plu), width, 0);
            break;
        case ReturnsLayout::posnet_dll:
            // The register's number is shifted by sp_pluopak to reach the card's numbering: with a
            // shift of 1000, "5" becomes "1005", blank-padded on the left to the field width. The
            // result is written back through plu, because the caller passes it on to
            // record_lines(), which stores it in the work table.
            plu = platform::padl(
                platform::alltrim(platform::str(
                    platform::val(platform::alltrim(plu)) + platform::memvar::num("sp_pluopak"), 20,
                    0)),
                width);
            key = head + plu;
            break;
        case ReturnsLayout::posnet_link:
            // Here plu holds the fiscal name, so it is padded on the right to the length of
            // nazwa_fis. This key fits another order than the other layouts do, which opak2tym()
            // sets before the first search.
            key = head +
                  platform::padr(plu, static_cast<int>(db::field_text(stan, "nazwa_fis").size()));
            break;
        case ReturnsLayout::sys600:
            // The text is taken as it was read, with no numeric conversion: seven blanks and the
            // register's own characters.
            key = head + std::string(7, ' ') + plu;
            break;
        case ReturnsLayout::none:
            return false;
    }
    return stan.seek(Value(platform::text::_pl(key)));
}

// One record of the work table before it is written. The quantity carries the sign, and opakowanie
// and mag_opak come from the card that was found, not from the register's file.
struct Line {
    std::string plu_z_kas;
    std::string opakowanie;
    double mag_opak = 0;
    double ilosc = 0;
    double cena_sp = 0;
};

// Whether a line's quantity and price fit the work table's fields whole.
bool fits(db::WorkArea& t, const Line& l) {
    return db::number_fits(t, "ilosc", l.ilosc) && db::number_fits(t, "cena_sp", l.cena_sp);
}

bool append(db::WorkArea& t, const Line& l) {
    // _appe_blan() is not told which table to extend, so the area of t has to be named before it.
    // The fields that follow go into the record just added.
    db::AreaGuard g(t.number());
    if (!db::_appe_blan()) return false;
    db::put_field(t, "plu_z_kas", Value(l.plu_z_kas));
    db::put_field(t, "opakowanie", Value(l.opakowanie));
    db::put_field(t, "mag_opak", Value(l.mag_opak));
    db::put_field(t, "ilosc", Value(l.ilosc));
    db::put_field(t, "cena_sp", Value(l.cena_sp));
    db::put_field(t, "stary", Value(" "));
    db::put_field(t, "cen_opak", Value(0.0));
    db::put_field(t, "il_pocz", Value(0.0));
    db::put_field(t, "dok_kauc", Value(false));
    t.table().flush_record();
    return true;
}

// One record's lines: its quantity, value and unit price by family, a unit carrying the
// rounding when the unit price does not give the value back. `too_big`: a quantity or price
// the work table's fields cannot hold whole (nothing of the record appended).
bool record_lines(db::WorkArea& t, ReturnsLayout layout, const ::devices::ReturnRecord& r,
                  const std::string& plu_found, const std::string& material, double magazyn,
                  bool& too_big) {
    too_big = false;
    const double n = r.ilosc, a = r.wartosc;
    double q = 0, v = 0, c = 0;
    switch (layout) {
        case ReturnsLayout::posnet_dll:
            // Quantity and value keep the signs they have in the file, unlike in the other
            // layouts. The divisions in this switch need a quantity other than zero; opak2tym()
            // skips records with zero.
            q = n, v = a, c = platform::e_round(a / n, 2);
            break;
        case ReturnsLayout::posnet_link:
            // In this layout the file's wartosc is used as the unit price, and the value is worked
            // out from it: 3 pieces at 0.50 give a quantity of -3 and a value of -1.50.
            c = a, q = -std::fabs(n), v = -platform::e_round(c * std::fabs(n), 2);
            break;
        case ReturnsLayout::novitus:
            // The signs in the file are ignored: whatever they are, the line gets a negative
            // quantity and value and a positive price.
            q = -std::fabs(n), v = -std::fabs(a),
            c = platform::e_round(std::fabs(a) / std::fabs(n), 2);
            break;
        case ReturnsLayout::sys600:
            // The signs are turned round, not forced, so a record with a negative quantity ends up
            // as a positive line.
            q = -n, v = -a, c = platform::e_round(a / n, 2);
            break;
        case ReturnsLayout::none:
            return true;
    }
    Line l;
    // posnet_dll stores the number as find_card() converted it, already padded. The others store
    // the register's own text behind seven blanks.
    l.plu_z_kas = layout == ReturnsLayout::posnet_dll ? plu_found : std::string(7, ' ') + r.plu;
    l.opakowanie = material;
    l.mag_opak = magazyn;
    std::vector<Line> made;
    // Example for novitus with 3 pieces worth 10.00: the price is 3.33 and 3 x 3.33 = 9.99, not
    // 10.00. One piece is split off at 3.33 + 0.01 = 3.34, and the other two stay at 3.33, so the
    // lines add up to -10.00. A quantity of one or less is not split, which also keeps q from
    // reaching zero before the division below.
    if (std::fabs(q) > 1 && platform::e_round(c * q, 2) != v) {
        Line one = l;
        one.ilosc = q > 0 ? 1 : -1;
        one.cena_sp = platform::e_round(c + (std::fabs(v) - std::fabs(c * q)), 2);
        made.push_back(one);
        // The rest moves one unit towards zero, and its value is recomputed from the rounded
        // price, so the division below gives that price back.
        q += q > 0 ? -1 : 1;
        v = platform::e_round(c * q, 2);
    }
    l.ilosc = q;
    l.cena_sp = platform::e_round(v / q, 2);
    made.push_back(l);
    // All lines of the record are checked before the first is appended, so a split record cannot
    // leave half of itself behind when its second line does not fit.
    for (const Line& m : made)
        if (!std::isfinite(m.ilosc) || !std::isfinite(m.cena_sp) || !fits(t, m)) {
            too_big = true;
            return false;
        }
    for (const Line& m : made)
        if (!append(t, m)) return false;
    return true;
}

}  // namespace

// Makes the work table, then reads the register's file record by record: find_card() positions
// stan_mag on the card, and record_lines() appends to tymopak. A step that fails clears ok, which
// ends the loop and leads to del_opaki(). On success the register's file stays where it is.
bool opak2tym() {
    bool ok = true;
    Value name;
    if (!zrob_tymopak(name)) {
        del_opaki();
        return false;
    }
    const ReturnsLayout layout = ::devices::returns_layout();
    const std::string file = ::devices::returns_file_name();
    // No returns layout, no file name or no file on disk means there is nothing to load. That
    // counts as success, with the work table already made.
    if (layout == ReturnsLayout::none || file.empty()) return true;
    const std::string path = "fisk\\" + file;
    if (!fs::file(path)) return true;
    {
        ::devices::ReturnsFile in(path);
        if (!in.is_open()) {
            tk::kom3(Value::array({Value("Nie mox`na otworzyc` pliku odbioru"),
                                   Value("zwroto`w opakowan` z kasy."),
                                   Value("Plik: " + kQuote + path + kQuote)}),
                     0, 0, 3);
            ok = false;
        } else if (in.size() > 0) {
            db::WorkArea* t = db::areas().find("tymopak");
            db::WorkArea* stan = db::areas().find("stan_mag");
            tk::WindowGuard note(
                tk::kom4(Value("konwersja zwroto`w opakowan` z kasy fiskalnej ...")));
            tk::StatlineGuard help("Esc-Przerwanie");
            const double total = in.total();
            tk::WindowGuard bar(tk::initprogres());
            if (!t || !stan) {
                tk::kom3(Value("Zamknie`te bazy magazynowe !"), 0, 0, 3);
                ok = false;
            }
            const bool posnet =
                layout == ReturnsLayout::posnet_dll || layout == ReturnsLayout::posnet_link;
            double done = 0;
            ::devices::ReturnRecord r;
            if (ok) {
                // The search moves stan_mag and changes its order, so both are kept for whoever
                // else uses the open table. The order must match the key find_card() builds: 8 for
                // the fiscal name, 7 for the PLU forms.
                db::KeepArea keep(stan, db::KeepArea::kOrderRecord);
                stan->set_order(layout == ReturnsLayout::posnet_link ? 8 : 7);
                while (ok && in.next(r)) {
                    // A record with zero quantity adds no line and needs no card, yet it still
                    // counts for the progress bar and the Esc check.
                    if (r.ilosc != 0) {
                        // find_card() may rewrite plu, so p keeps the text as the register gave
                        // it, for the messages.
                        std::string plu = r.plu;
                        const std::string p = platform::alltrim(plu);
                        if (!find_card(*stan, layout, plu)) {
                            if (posnet)
                                report("Brak opak. " + p + " w STAN_MAG",
                                       {"Odbio`r zwrotu opakowan` zostanie przerwany,",
                                        "poniewax` nie znaleziono",
                                        "w magazynie opakowania " + p + "  odczytanego z kasy!",
                                        "Trzeba wykonac` indeksowanie !"});
                            else
                                report("Nie znaleziono numeru PLU w STAN_MAG.",
                                       {"Odbio`r zwrotu opakowan` zostanie przerwany,",
                                        "poniewax` nie znaleziono",
                                        "w bazie STAN_MAG numeru PLU odczytanego z kasy ! ",
                                        "PLU : " + kQuote + p + kQuote,
                                        "Trzeba wykonac` indeksowanie !"});
                            ok = false;
                            break;
                        }
                        // Read while stan_mag still stands on the card just found; both values go
                        // into the lines of this record.
                        const std::string material = db::field_text(*stan, "material");
                        const double magazyn = db::field_num(*stan, "magazyn");
                        if (db::field_text(*stan, "grupa") != "o") {
                            report("PLU-" + p + "-nie opakowanie",
                                   {"Odbio`zwrotu opakowan` zostanie przerwany,",
                                    "poniewax` odnaleziony towar",
                                    "w bazie STAN_MAG nie jest opakowaniem ! ",
                                    (posnet ? "Nazwa fis.: " : "PLU : ") + kQuote + p + kQuote,
                                    "Towar : " + kQuote + platform::alltrim(material) + kQuote +
                                        ", mag: " + kQuote +
                                        platform::alltrim(platform::str(magazyn, 3, 0)) + kQuote});
                            ok = false;
                            break;
                        }
                        bool too_big = false;
                        // A false result has two causes: too_big, reported here with the record's
                        // number, or a failed append, which gets no message at this point. Either
                        // one ends the loading.
                        if (!record_lines(*t, layout, r, plu, material, magazyn, too_big)) {
                            if (too_big)
                                report("Zwrot opakowan spoza zakresu, rekord " +
                                           std::to_string(in.records()),
                                       {"Odbio`r zwrotu opakowan` zostanie przerwany,",
                                        "poniewax` ilos`c` lub wartos`c` rekordu nr " +
                                            std::to_string(in.records()) + " (" +
                                            (posnet && layout == ReturnsLayout::posnet_link
                                                 ? "Nazwa fis.: "
                                                 : "PLU : ") +
                                            kQuote + p + kQuote + ")",
                                        "nie mieszcza` sie` w polach dokumentu !"});
                            ok = false;
                            break;
                        }
                    }
                    tk::goprogres(++done, total);
                    if (tk::przerwanie()) ok = false;
                }
            }
            // Damage is asked about once reading has ended, when good records before it may
            // already be in the work table; clearing ok has them removed below. An earlier failure
            // skips this, so the operator does not get a second message.
            if (ok && in.damaged()) {
                report("Uszkodzony zbior zwrotow opakowan z kasy. " + in.damage(),
                       {"Zbio`r zwroto`w opakowan` odczytany z kasy jest uszkodzony !",
                        in.damage() + ".", "Nie odebrano zwroto`w opakowan`."});
                ok = false;
            }
            tk::goprogres(1, 1);
        }
    }
    // Placed after the block so that the reader object is gone before its file is deleted, since
    // Windows can refuse to delete an open file.
    if (!ok) del_opaki();
    return ok;
}

// Drops both sides of the transfer, the register's file and this process's work table. With an
// empty file name just the table is cleared. The result is true in every case, so it does not tell
// whether the deletion succeeded.
bool del_opaki() {
    const std::string file = ::devices::returns_file_name(false);
    if (!file.empty()) fs::e_filedelete("fisk\\" + file);
    cltymopak(Value(fs::nazwa_procesu() + "d"));
    return true;
}

}  // namespace packaging
