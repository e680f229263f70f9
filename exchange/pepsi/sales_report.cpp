// The daily sales report for Pepsi: the parameter screen RAP_PEPSI (the day and the document
// kinds) and the report file RAPSP2PSI, one D0 record per item of the Pepsi warehouse
// (POZ2PSIRAP), an S1 record per document and the closing S2, written into the temporary file
// of the output-file service and given the final name only when every record was written.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "documents/dates_period.h"
#include "exchange/pepsi/output_file.h"
#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/reports.h"
#include "platform/core/dates.h"
#include "platform/core/fitting.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace term = platform::term;
namespace memvar = platform::memvar;
namespace suite = platform::suite;
namespace text = platform::text;

// The fraction is cut toward zero, not rounded: 12.9 gives "12" and -3.7 gives "-3". The value
// must fit in a long long.
std::string psi_number(double n) {
    const long long v = static_cast<long long>(std::trunc(n));
    return std::to_string(v);
}

// Picks the two letter sets that poz2psirap hands to _rt. Two equal sets mean that no conversion
// is done, and every case without a conversion ends with both empty.
PepsiLetters psi_letters(int p_pol, int sp_psi_pol) {
    PepsiLetters l;
    // The program's own standard is already the one asked for (Mazovia with 2, Latin 2 with 1), or
    // it has no Polish letters at all, so both sets stay empty.
    if ((p_pol == text::kMazovia && sp_psi_pol == 2) ||
        (p_pol == text::kLatin2 && sp_psi_pol == 1) || p_pol == text::kNoPolish)
        return l;
    l.in = text::daj_pol(p_pol);
    switch (sp_psi_pol) {
        case 1:
            l.out = text::daj_pol(text::kLatin2);
            break;
        case 2:
            l.out = text::daj_pol(text::kMazovia);
            break;
        case 3:
            l.out = "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF";
            break;
        default:
            break;
    }
    // A standard never chosen has no target set: the letters stay as they are.
    if (l.out.empty()) l.in.clear();
    return l;
}

namespace {

// The Pepsi order tables and KONTRAHE of one run, closed on every exit.
class ReportTables {
  public:
    // Stops at the first table that fails. Whatever was opened before that is already noted in the
    // members, so the caller only has to return and the destructor closes it.
    bool open() {
        if (!db::_open_set("KONTRAHE", "S")) return false;
        // Set only after the open succeeded, so that the destructor does not close a set this run
        // never opened.
        kontrahe_ = true;
        // The order register's tables are made here when the register was never opened (a new
        // data folder): the report needs them even with no Pepsi order in them.
        std::string psi_folder;
        if (!psi_kat_zrob(psi_folder)) {
            tk::kom3(Value::array({Value("Nie utworzono baz zamo`wien` Pepsi w katalogu:"),
                                   Value(psi_katalog())}),
                     0, 0, 3);
            return false;
        }
        const std::string folder = platform::fs::map_path(psi_folder);
        for (const char* t : {"PSI_NAGL", "PSI_POZ", "PSI_KONT"}) {
            if (!db::_open_local(folder, std::string(t) + ".DBF", t, "S")) {
                tk::kom3(Value::array({Value("Nie otwarto bazy " + std::string(t) + ".DBF"),
                                       Value(db::last_table_error())}),
                         0, 0, 3);
                return false;
            }
            // Noted only once the table is open; opened_ must hold nothing but aliases the
            // destructor has to close.
            opened_.push_back(t);
        }
        // The archive, once the archive run made it: the order of a sale may have moved there.
        const int archive = open_order_archive(folder);
        // A negative result is a failure and ends the run, zero means there is no archive to use,
        // and a positive one means AR_PSI_N is open and must be closed with the rest.
        if (archive < 0) return false;
        if (archive > 0) opened_.push_back("AR_PSI_N");
        return true;
    }
    // Closes in the reverse of the opening order, with KONTRAHE, opened first, closed last.
    ~ReportTables() {
        for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) db::_close_local(*it);
        if (kontrahe_) db::_close_set("KONTRAHE");
    }

  private:
    std::vector<std::string> opened_;
    bool kontrahe_ = false;
};

std::string trimmed(db::WorkArea& w, const char* f) {
    return platform::alltrim(db::field_text(w, f));
}

}  // namespace

// Writes one D0 record from the records the tables stand on now, so the caller must have placed
// NAGLOWEK, POZYCJE and, when customer is true, KONTRAHE. All three must be open. The quantity is
// also added to psi_sum_il, which becomes the document's S1 total.
bool poz2psirap(PepsiOutput& out, double jaki_znak, const PepsiLetters& letters, double& psi_sum_il,
                bool customer, db::WorkArea* order) {
    db::WorkArea& nag = *db::areas().find("naglowek");
    db::WorkArea& poz = *db::areas().find("pozycje");
    db::WorkArea& kon = *db::areas().find("kontrahe");
    // rapsp2psi passes a null order only for a sale whose odn_psi is not above zero. Then
    // klient_pepsi is false as well, and no field of this fallback area is read.
    db::WorkArea& psi = order ? *order : *db::areas().find("psi_nagl");
    // Chooses between two ways of filling the same 13 positions. With a Pepsi order the record
    // carries the order number, nr_faktpro and the customer's numer; without one it carries
    // nr_dowodu and the customer's name and address. The positions not used stay empty, so the
    // later ones never shift.
    const bool klient_pepsi = platform::val(db::field_text(nag, "odn_psi")) > 0;
    // Truncated once, after the sign is applied, and the same q is both printed and summed. Two
    // items of 2.5 are printed as 2 and 2 and add up to 4, not 5, so the S1 total agrees with its
    // D0 records.
    const double q = std::trunc(jaki_znak * db::field_num(poz, "ilosc"));
    // Without a customer the current KONTRAHE record is not this sale's, so its fields must not be
    // read; the positions are left empty instead.
    const auto of_customer = [&](const char* field) {
        return customer ? trimmed(kon, field) : std::string();
    };
    // The postal code as 99-999; a code stored with its dash already is not given a second one.
    std::string kod = customer ? db::field_text(kon, "kod") : std::string();
    // "00-950" becomes "00950" here and is put together again below as "00" + "-" + "950". A blank
    // code gives an empty field rather than a lone dash.
    kod.erase(std::remove(kod.begin(), kod.end(), '-'), kod.end());
    std::vector<std::string> f = {
        "D0",
        psi_naz_mag(static_cast<int>(db::field_num(poz, "magazyn"))),
        platform::dtos(db::field_value(nag, "data_dok").date()),
        klient_pepsi ? psi_number(db::field_num(psi, "nr_zamow")) : "",
        klient_pepsi ? trimmed(psi, "nr_faktpro") : trimmed(nag, "nr_dowodu"),
        klient_pepsi ? of_customer("numer") : "",
        trimmed(poz, "material"),
        psi_number(q),
        klient_pepsi ? "" : of_customer("skrot"),
        klient_pepsi ? "" : of_customer("nazwa"),
        klient_pepsi || platform::alltrim(kod).empty()
            ? ""
            : platform::padr(kod, 5).substr(0, 2) + "-" + platform::padr(kod, 5).substr(2, 3),
        klient_pepsi ? "" : of_customer("miasto"),
        klient_pepsi ? "" : of_customer("ulica"),
    };
    std::string line = psi_record(f);
    psi_sum_il += q;
    // Done on the finished line, so all text fields are converted in one pass.
    if (letters.in != letters.out) line = text::_rt(line, letters.in, letters.out);
    if (!out.write(line)) {
        tk::kom3(Value("Niepowodzenie w trakcie zapisu do raportu sprzedax`y Pepsi!"));
        return false;
    }
    return true;
}

// Separators go between fields only, and an empty field still keeps its place: {"S1", "2", "",
// "13"} gives "S1;2;;13" with CR LF at the end.
std::string psi_record(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ';';
        line += fields[i];
    }
    return line + "\r\n";
}

// Returns true only when every record was written and the file was finished. An empty cDoki takes
// all document kinds. The record numbers of the day's headers are collected first, then each
// document is written through poz2psirap and closed with its S1 record.
bool rapsp2psi(platform::Date ddatadok, const std::string& cDoki) {
    const int selected = db::areas().current_area();
    // Declared before the tables, so it is destroyed after them: the caller's area is selected
    // again once ReportTables has closed its own.
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    ReportTables tables;
    if (!tables.open()) return false;
    PepsiOutput out("s");
    if (!out.create() || out.handle < 0 || out.name.empty()) return false;
    const PepsiLetters letters = psi_letters(static_cast<int>(memvar::num("p_pol", 2)),
                                             static_cast<int>(memvar::num("sp_psi_pol")));
    tk::WindowGuard note(tk::kom4(Value("Tworzenie raportu")));
    bool zwrot = false;
    {
        // This block ends before ReportTables is destroyed, so the saved areas are still open when
        // their state is put back.
        db::SavedAreas saved;
        // The numbers are the orders the seeks below count on: NAGLOWEK by company, plant and day,
        // POZYCJE by company, plant, document reference and item number, KONTRAHE by company and
        // code.
        for (auto [alias, order] :
             std::initializer_list<std::pair<const char*, int>>{{"NAGLOWEK", 2},
                                                                {"DOKUMENT", 1},
                                                                {"POZYCJE", 1},
                                                                {"KONTRAHE", 1},
                                                                {"PSI_NAGL", 1},
                                                                {"PSI_POZ", 1},
                                                                {"PSI_KONT", 1}})
            saved.save(alias, order);
        if (db::areas().find("ar_psi_n")) saved.save("AR_PSI_N", 1);
        db::WorkArea& nag = *db::areas().find("naglowek");
        db::WorkArea& poz = *db::areas().find("pozycje");
        db::WorkArea& kon = *db::areas().find("kontrahe");
        const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
        const std::string day = platform::dtos(ddatadok);
        // Compares the fields themselves, so it also rejects a record the seek merely landed near,
        // and it ends the scan at the first header of another company, plant or day.
        const auto in_scope = [&] {
            return !nag.eof() && db::field_text(nag, "przeds") == przeds &&
                   db::field_text(nag, "zaklad") == zaklad &&
                   platform::dtos(db::field_value(nag, "data_dok").date()) == day;
        };
        const Value top(przeds + zaklad + day);
        std::vector<uint32_t> headers;  // counted once at the start
        for (nag.seek(top, true); in_scope(); nag.skip()) headers.push_back(nag.recno());
        if (headers.empty()) {
            note.close();
            tk::kom3(Value("Brak dokumento`w w zadanym dniu!"), 0, 0, 3);
            // Done by hand because the output is finished while still inside the block, before
            // saved would go out of scope.
            saved.restore();
            return out.finish(false);
        }
        tk::ProgressBar bar;
        const double pepsi_mag = memvar::num("sp_psi_mag");
        // Counts the documents that have at least one Pepsi item, for the S2 record; psi_lin_prod
        // and psi_sum_il start again from zero with each document.
        double psi_il_zam = 0;
        // From here only a failure turns it false. A day whose documents hold no Pepsi item
        // therefore succeeds with no records at all, not even S2.
        zwrot = true;
        size_t licznik = 0;
        for (uint32_t rec : headers) {
            nag.go_to(rec);
            bool byl_pierwszy = false;
            double psi_lin_prod = 0, psi_sum_il = 0, jaki_znak = 1;
            bool customer = false;
            db::WorkArea* order = nullptr;  // the header of the sale's Pepsi order
            // Stepped before any document is passed over, since headers.size() counts those too;
            // otherwise the bar would stop short of its end.
            bar.step(static_cast<double>(++licznik), static_cast<double>(headers.size()));
            const std::string kind = db::field_text(nag, "dokument");
            if (!cDoki.empty() && cDoki.find(kind) == std::string::npos) continue;
            // Only a current header is a sale to report.
            if (!db::field_value(nag, "aktualny").as_log(false)) continue;
            const std::string odn = db::field_text(nag, "odnosnik");
            // The key ends with the item number right-aligned in five places, so this finds item
            // 1. A document without it is passed over.
            if (!poz.seek(Value(przeds + zaklad + odn + "    1"))) continue;
            for (;
                 !poz.eof() && db::field_text(poz, "odnosnik") == odn &&
                 db::field_text(poz, "zaklad") == zaklad && db::field_text(poz, "przeds") == przeds;
                 poz.skip()) {
                if (db::field_num(poz, "magazyn") != pepsi_mag) continue;
                // The customer, the order and the sign are looked up once per document, at its
                // first Pepsi item. A document with no such item thus cannot stop the report
                // because of a missing customer or order.
                if (!byl_pierwszy) {
                    byl_pierwszy = true;
                    // A sale without a customer (a receipt over the counter: the code blank
                    // or 0, the anonymous customer, with no record of its own) is reported
                    // without the customer's data; any other code must be in the register.
                    const std::string code = db::field_text(nag, "kontrahent");
                    customer = kon.seek(Value(przeds + code));
                    if (!customer && platform::val(code) != 0) {
                        tk::kom3(Value("Brak w kartotece kontrahento`w kontrahenta dokumentu: " +
                                       platform::alltrim(db::field_text(nag, "nr_dowodu"))),
                                 0, 0, 3);
                        // Leaves only the item loop. With zwrot false the S1 record is skipped,
                        // and the check after it ends the header loop too, so one such document
                        // abandons the whole report.
                        zwrot = false;
                        break;
                    }
                    // The sale's Pepsi order, in the register or, moved there, in the archive.
                    const std::string odn_psi = db::field_text(nag, "odn_psi");
                    if (platform::val(odn_psi) > 0) {
                        order = psi_order_of(odn_psi);
                        if (!order) {
                            tk::kom3(Value("Brak dokumentu Pepsi o odnos`niku: " + odn_psi), 0, 0,
                                     3);
                            zwrot = false;
                            break;
                        }
                    }
                    stock::KindClass k;
                    stock::ZnakIlosc how;
                    how.czy_kor = false;
                    how.czy_obr_p = true;
                    jaki_znak = stock::znak_ilosc(kind, how, &k);
                    // Only status 0 and 2 keep the sign. For other statuses the items are still
                    // written and counted, but with quantity 0.
                    const double status = db::field_num(nag, "status");
                    // A value correction (of a sale or of a purchase) changes values, not
                    // quantities: it moves no goods, as a stocktaking does not.
                    if (k.czy_inw || k.czy_kor_sp || k.czy_kor_pz || (status != 2 && status != 0))
                        jaki_znak = 0;
                    psi_il_zam += 1;
                }
                psi_lin_prod += 1;
                zwrot = poz2psirap(out, jaki_znak, letters, psi_sum_il, customer, order);
                if (!zwrot) break;
            }
            // Two items of 10 and 3 on order 57 give "S1;2;57;13"; without a Pepsi order it is
            // "S1;2;;13".
            if (zwrot && byl_pierwszy) {
                const std::string s1 =
                    psi_record({"S1", psi_number(psi_lin_prod),
                                order ? psi_number(db::field_num(*order, "nr_zamow")) : "",
                                psi_number(psi_sum_il)});
                zwrot = out.write(s1);
            }
            if (!zwrot) break;
        }
        if (zwrot && psi_il_zam > 0 && !out.write(psi_record({"S2", psi_number(psi_il_zam)}))) {
            tk::kom3(Value("Wysta`pil`y problemy podczas zapisu do pliku tymczasowego."));
            zwrot = false;
        }
    }
    note.close();
    // finish comes first in the condition because it must also run after a failure, when it is
    // told false; with the operands swapped it would be skipped.
    return out.finish(zwrot) && zwrot;
}

// Always returns false, whatever became of the report. The chosen day and document kinds last only
// as long as this screen, since they live in its private scope and locals.
bool rap_pepsi() {
    tk::ColourSetGuard colours;
    const std::string title = platform::padr(text::_p("Raport sprzedax`y dla Pepsi"), 69);
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(platform::Date{}));
    scope.declare("dok_string", Value(""));
    tk::WindowGuard screen(tk::save_window(0, 0, 24, 79));
    tk::WindowGuard win(tk::_rozwin(2, 0, 0, 22, 79, title, Value(32)));
    {
        db::SavedAreas saved;
        // Saved under the order it already has, so the order does not change while dziendata runs;
        // if the table is not open, 0 is passed.
        if (saved.save("NAGLOWEK", db::areas().find("naglowek")
                                       ? db::areas().find("naglowek")->order_number()
                                       : 0))
            documents::dziendata(Value(false));
    }
    // Read only after dziendata has run, so that a day it left in the variable is the one first
    // shown.
    Value data_dok = memvar::get("_data_dok");
    std::string rodz_obrotu = text::_p("ogo`l`em");
    // Takes data_dok by reference, so a call after an edit shows the new day.
    const auto ostat_30 = [&] { return platform::padr(platform::dtoc(data_dok.date()), 30); };
    std::vector<std::string> rows(7, std::string(51, ' '));
    rows[0] = text::_p("              Dzien`: ") + ostat_30();
    rows[2] = "     Rodzaj obrotu: " + platform::padr(rodz_obrotu, 30);
    rows[4] = std::string(51, '\xC4');
    rows[6] = platform::centr(text::_p("Generowanie raportu"), 51);
    // The true entries are rows 1, 3 and 7 counted from one, the same numbers the handler below
    // tests as choice. Moving a row means changing both, and the rows indexes as well.
    std::vector<bool> sel = {true, false, true, false, false, false, true};
    tk::MenuOptions o;
    o.top = 5;
    o.left = 4;
    o.selectable = sel;
    o.title = "Ustaw parametry raportu";
    tk::parameter_menu(rows, o, [&](int choice, int& opcja) {
        if (choice == 1) {
            tk::ColourSetGuard c38{Value(38)};
            tk::WindowGuard w(tk::_rozwin(-2, 9, 41, 12, 59, "Data dok.", Value(38)));
            tk::StatlineGuard help("Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
            // The edit works on a copy, and the check refuses an empty date. data_dok changes only
            // when the field is accepted, so giving up keeps the former day.
            Value d = data_dok;
            const Value check = platform::expr::make_block(
                [&d](std::span<Value>) { return Value(d.date() != platform::Date{}); });
            if (tk::read_one_field(11, 46, d, Value(), check)) data_dok = d;
            // The label takes the first 21 columns and the date the other 30, which makes the 51
            // of the row. A label of another length needs a new number here.
            rows[0] = rows[0].substr(0, 21) + ostat_30();
            opcja = 3;
        } else if (choice == 3) {
            if (db::WorkArea* b = db::areas().find("baza_dok"))
                db::areas().select_area(b->number());
            tk::MenuOptions m;
            m.top = 15;
            m.left = 44;
            m.title = " Rodzaj obrotu : ";
            const int r = tk::menu({text::_p("          Ogo`l`em         "),
                                    text::_p("   Wedl`ug symbolu dokumentu  ")},
                                   m);
            // Any result other than 1 or 2 leaves the kind and dok_string as they were.
            if (r == 1) {
                rodz_obrotu = text::_p("ogo`l`em");
                memvar::assign("dok_string", Value(""));
                opcja = 7;
            } else if (r == 2) {
                // An empty answer means all kinds, as rapsp2psi takes an empty list, and the row
                // then says so. Only a real choice moves opcja on to row 7, the report itself.
                const std::string s = suite::daj_dokum(2, 45, "", true);
                memvar::assign("dok_string", Value(s));
                rodz_obrotu = s.empty() ? text::_p("ogo`l`em") : "wg symbolu dokumentu";
                if (!s.empty()) opcja = 7;
            }
            rows[2] = "     Rodzaj obrotu: " + platform::padr(rodz_obrotu, 30);
        } else if (choice == 7) {
            rapsp2psi(data_dok.date(), memvar::text("dok_string"));
            // Asked whether or not the report succeeded. A yes ends the menu; otherwise it stays
            // open with the same day and kinds, ready for another run.
            if (tk::decyzja(true, Value("Zakon`czyc` sporza`dzanie raportu?"))) return false;
        }
        return true;
    });
    return false;
}

namespace {
namespace expr = platform::expr;
// Registers the screen under the name RAP_PEPSI when the program's static objects are set up; the
// arguments of the call are ignored.
const expr::Registrar reg_rap_pepsi("RAP_PEPSI",
                                    [](expr::Args&) -> Value { return Value(rap_pepsi()); });
}  // namespace

}  // namespace exchange::pepsi
