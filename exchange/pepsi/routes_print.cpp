// The transport lists of the delivery routes: one page per route with its documents and their
// delivery addresses, the goods to load gathered in the per-process work table TOW_TRAS, the
// route's total and, on request, the quantities summed per unit of measure.
#include <algorithm>
#include <string>

#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/routes.h"
#include "exchange/pepsi/routes_tables.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/order_hooks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/schema.h"
#include "platform/suite/work_table.h"
#include "platform/term/backend.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/table_messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace tk = platform::tk;
namespace suite = platform::suite;
namespace term = platform::term;
using platform::padc;
using platform::padl;
using platform::padr;
using platform::text::_p;
using platform::text::_pl;
using routes_detail::area;

namespace {

// The number of decimals in printed quantities; without the variable it is 0 and quantities print
// as whole numbers.
int sp_ilosc() {
    return static_cast<int>(platform::memvar::num("sp_ilosc", 0));
}
// d: the extra width of a quantity with decimals.
int dec_width() {
    // Counts the decimal point as well: 3 decimals widen the column by 4, none by 0. Headings and
    // rules add this width so that they stay in line with quantity_picture.
    return sp_ilosc() > 0 ? 1 + sp_ilosc() : 0;
}
std::string quantity_picture() {
    // The whole part takes 9 characters. With 2 decimals the picture becomes "9 999 999.99", 12
    // characters, the same as 9 plus dec_width.
    std::string p = "9 999 999";
    if (sp_ilosc() > 0) p += "." + std::string(static_cast<size_t>(sp_ilosc()), '9');
    return p;
}
std::string print_rule(int n) {
    const Value* z = platform::memvar::find("zn_poz1");
    // The rule is drawn with the first character of zn_poz1; when that is absent, not a text or
    // empty, a hyphen serves.
    const std::string c = z && z->is_char() && !z->str().empty() ? z->str().substr(0, 1) : "-";
    std::string out;
    for (int i = 0; i < n; ++i) out += c;
    return out;
}
void print_line(const std::string& text) {
    tk::dev_linia(Value(text));
}
std::string route_text(int nr) {
    return "Trasa nr " + platform::alltrim(platform::str(nr, 3, 0));
}

// Gives exactly n characters, so that the columns after it stay in place for long and short texts
// alike.
std::string pad_cut(const std::string& s, int n) {
    return padr(s.substr(0, static_cast<size_t>(n)), n);
}

}  // namespace

// Adds the lines of the current header to TOW_TRAS and to nSuma. On failure it returns false with
// the reason in ckom, and the lines added before stay in the table; the caller then leaves out the
// goods list and empties the table. naglowek must stand on the document, and the other areas in
// the orders druk_tras sets.
bool dod_towary(double& nSuma, std::string& ckom, int sJednostek) {
    ckom.clear();
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    db::WorkArea& t = area("tow_tras");
    db::WorkArea& s = area("stan_mag");
    const std::string odn = db::field_text(n, "odnosnik");
    // The lines are entered at number 1. A document where that is not found adds nothing and
    // counts as a success.
    if (!p.seek(Value(suite::branch_key() + odn + "    1"))) return true;
    for (; !p.eof(); p.skip(1)) {
        // The lines of a document lie together in this order, so the first one with another
        // odnosnik, branch or enterprise ends it.
        if (db::field_text(p, "odnosnik") != odn ||
            db::field_text(p, "zaklad") != suite::zaklad() ||
            db::field_text(p, "przeds") != suite::przeds())
            break;
        const std::string material = db::field_text(p, "material");
        const int mag = static_cast<int>(db::field_value(p, "magazyn").num());
        const std::string mag3 = platform::str(mag, 3, 0);
        const double ilosc = db::field_value(p, "ilosc").num();
        const std::string missing = "Nie znaleziono towaru: " + _p(platform::alltrim(material)) +
                                    " w mag. " + platform::alltrim(mag3);
        // The stock card gives the name and the unit, and s has to stay on it until the end of
        // this pass, since the unit is read again for the sums.
        const bool card = s.seek(Value(_pl(suite::branch_key() + "11" + material + mag3)));
        // One T record gathers a material of one warehouse over all documents of the route. The
        // warehouse takes three characters in the key, so warehouse 5 and material ABC begin "T
        // 5ABC". A later document with the same goods finds the record and only adds to it.
        if (!t.seek(Value(_pl("T" + mag3 + material)))) {
            // The append works on the selected area, so tow_tras is selected for it and the former
            // area comes back at the end of the block.
            db::AreaGuard g(t.number());
            if (!db::_appe_blan()) {
                ckom = "Nie udana pro`ba dodania rekordu do bazy tymczasowej!";
                return false;
            }
            if (!card) {
                ckom = missing;
                return false;
            }
            db::put_field(t, "rodz_rek", Value("T"));
            db::put_field(t, "magazyn", Value(mag));
            db::put_field(t, "material", Value(material));
            db::put_field(t, "nazwa", db::field_value(s, "nazwa_mat"));
            db::put_field(t, "jm", db::field_value(s, "jm"));
            db::put_field(t, "jm_nazwa", Value(routes_detail::unit_name(db::field_value(s, "jm"))));
        } else if (!card) {
            ckom = missing;
            return false;
        }
        // The route total runs over all goods whatever their unit: 10 pieces and 5 cartons count
        // as 15.
        nSuma += ilosc;
        db::put_field(t, "ilosc", Value(db::field_value(t, "ilosc").num() + ilosc));
        if (sJednostek < 2) continue;
        // The blank group collects everything when all goods are summed together, and also the
        // goods that matgrupy puts in no group.
        std::string grupa(13, ' '), nazwa(40, ' ');
        bool add = true;
        const std::string jm = db::field_text(s, "jm");
        if (sJednostek == 2) {
            db::WorkArea& mg = area("matgrupy");
            db::WorkArea& gr = area("grupy");
            if (mg.seek(Value(suite::branch_key() + _pl(material)))) {
                if (gr.seek(Value(suite::branch_key() + db::field_text(mg, "grupa")))) {
                    grupa = padr(db::field_text(gr, "grupa"), 13);
                    nazwa = padr(db::field_text(gr, "nazwa"), 40);
                } else {
                    // The goods belong to a group that grupy does not define. They stay in the
                    // goods list and in the route total, and are left out of the unit sums alone.
                    add = false;
                    tk::kom3(
                        Value::array(
                            {Value("Towar: \"" + _p(platform::alltrim(material)) + "\", ilos`c`: " +
                                   platform::alltrim(platform::str(ilosc, 13, 5)) + " " +
                                   platform::alltrim(routes_detail::unit_name(Value(jm)))),
                             Value("Brak definicji grupy w bazie grup!"),
                             Value("Towar zostanie pominie`ty przy sumowaniu ilos`ci")}),
                        0, 0, 3);
                }
            }
        }
        if (!add) continue;
        // One G record stands for a group and a unit. The warehouse part is fixed at "  0", so the
        // same goods from two warehouses meet in one sum; the group is padded to 13 and the unit
        // to 6 characters to match the key.
        if (!t.seek(Value(_pl("G" + platform::str(0, 3, 0) + grupa + padr(jm, 6))))) {
            db::AreaGuard g(t.number());
            if (!db::_appe_blan()) continue;
            db::put_field(t, "rodz_rek", Value("G"));
            db::put_field(t, "magazyn", Value(0));
            db::put_field(t, "material", Value(grupa));
            db::put_field(t, "nazwa", Value(nazwa));
            db::put_field(t, "jm", Value(jm));
            db::put_field(t, "jm_nazwa", Value(routes_detail::unit_name(Value(jm))));
        }
        db::put_field(t, "ilosc", Value(db::field_value(t, "ilosc").num() + ilosc));
    }
    return true;
}

namespace {

std::string quantity(const Value& v) {
    return platform::transform(v, quantity_picture());
}

// The records of one kind of TOW_TRAS in order 2, for the time of a printout.
class KindScope {
  public:
    // Both ends of the scope get the same letter, so the area shows just the records whose key in
    // order 2 begins with it, and starts on the first of them.
    explicit KindScope(const char* kind) : t_(area("tow_tras")), keep_(&t_) {
        t_.set_order(2);
        db::cmx_set_scope(t_, 0, Value(_pl(kind)));
        db::cmx_set_scope(t_, 1, Value(_pl(kind)));
        t_.go_top();
    }
    // The scopes are cleared while order 2 is still in use; the member that gives back the former
    // order and record is destroyed after this body has run.
    ~KindScope() {
        db::cmx_set_scope(t_, 0, Value());
        db::cmx_set_scope(t_, 1, Value());
    }
    db::WorkArea& t() { return t_; }

  private:
    // Must be declared before keep_, which is built from it.
    db::WorkArea& t_;
    db::KeepArea keep_;
};

}  // namespace

// Prints the T records, numbered from 1 for each route. The scope object lasts to the end of the
// function, so the table is back in its former order before the unit sums are printed.
bool dr_baza_tow() {
    const int d = dec_width();
    print_line("L.p." + padc("Kod towaru", 13) + " " + padc("Opis towaru", 39) + " Mag.  " +
               padc(_p("Ilos`c`"), 9 + d) + padc("jedn. m.", 11));
    print_line(print_rule(84 + d));
    KindScope k("T");
    db::WorkArea& t = k.t();
    int lp = 0;
    for (; !t.eof(); t.skip(1))
        print_line(platform::str(++lp, 3, 0) + " " + _p(db::field_text(t, "material")) + " " +
                   _p(db::field_text(t, "nazwa")) + " " +
                   platform::str(db::field_value(t, "magazyn").num(), 3, 0) + " " +
                   quantity(db::field_value(t, "ilosc")) + " " +
                   routes_detail::unit_name(db::field_value(t, "jm")));
    return true;
}

// Prints the G records in two passes: the named groups first, then the goods without a group,
// numbered on without a break.
bool dr_sum_jm(const std::string& cUzytkownik) {
    const int d = dec_width();
    const bool pepsi = cUzytkownik == "PEPSI";
    print_line(padc(_p("Sumaryczne ilos`ci dla jednostek miary"), 80));
    print_line("  L.p.  " + padc("Grupa", 20) + " " + padc(_p("Ilos`c`"), 9 + d) + " " +
               padc("J.m.", 10));
    print_line(print_rule(49 + d));
    KindScope k("G");
    db::WorkArea& t = k.t();
    const auto qty = [&] {
        const Value v = db::field_value(t, "ilosc");
        // PEPSI prints whole quantities here, whatever number of decimals is set; the other
        // variant uses the common picture.
        return pepsi ? platform::str(v.num(), 7, 0) : quantity(v);
    };
    const auto row = [&](int lp, const std::string& name) {
        print_line(platform::str(lp, 7, 0) + " " + pad_cut(name, 20) + " " + " " + qty() + " " +
                   routes_detail::unit_name(db::field_value(t, "jm")));
    };
    int lp = 0;
    // The start value is not blank, so it differs from the blank group; the name of the first
    // group is printed because its code differs from this one.
    std::string previous = std::string(12, ' ') + "1";
    for (; !t.eof(); t.skip(1)) {
        const std::string grupa = db::field_text(t, "material");
        // The blank group is passed over here and printed by the second loop, after the named
        // ones.
        if (platform::alltrim(grupa).empty()) continue;
        std::string name;
        // The name is printed on the first row of a group. A group with sums in pieces and in
        // cartons gives two rows, the second with an empty name.
        if (grupa != previous) {
            name = _p(db::field_text(t, "nazwa"));
            previous = grupa;
        }
        row(++lp, name);
    }
    // The goods in no group: their sums under a blank group name, in the order of the units'
    // names as the named groups.
    t.seek(Value(_pl("G" + platform::str(0, 3, 0) + std::string(13, ' '))), true);
    // The seek before this may land on a named group or past the end when no goods are without a
    // group; the conditions then end the loop before it prints anything.
    for (; !t.eof() && platform::alltrim(db::field_text(t, "material")).empty() &&
           db::field_text(t, "rodz_rek") == "G";
         t.skip(1))
        row(++lp, "");
    return true;
}

namespace {

enum class Failure { none, no_document, no_order, no_receiver, no_customer, goods };

std::string document_text(db::WorkArea& n) {
    return "Dokument: \"" + db::field_text(n, "dokument") + "\", nr \"" +
           db::field_text(n, "nr_dowodu") + "\"";
}

std::string customer_address(db::WorkArea& k) {
    return pad_cut(_p(db::field_text(k, "miasto")), 34) + ", " +
           _p(routes_detail::street_with_number(k, 40));
}

}  // namespace

// A document that cannot be printed ends the page of its route, and the next route still gets its
// own. The result is true in either case, so it does not tell whether all pages are complete.
bool tras_wnetrze(const Trasy& aTrasy, DokiTras& aDokiTras, const std::string& cUzytkownik,
                  int sJednostek) {
    const bool pepsi = cUzytkownik == "PEPSI";
    // The group tables as they were, given back however the pages end.
    struct GroupsBack {
        Value saved;
        ~GroupsBack() {
            // Without a saved state there is nothing to give back.
            if (!saved.is_nil()) db::odtw_obszar(saved);
        }
    } groups;
    Value& saved = groups.saved;
    db::zap_obszar(saved, "grupy", 2);
    db::zap_obszar(saved, "matgrupy", 2);
    db::areas().select_area(area("tow_tras").number());
    if (pepsi)
        std::stable_sort(aDokiTras.begin(), aDokiTras.end(),
                         [](const DokTrasy& a, const DokTrasy& b) { return a.nr < b.nr; });
    db::WorkArea& n = area("naglowek");
    db::WorkArea& k = area("kontrahe");
    db::WorkArea& t = area("tow_tras");
    const int d = dec_width();
    for (const Trasa& r : aTrasy) {
        print_line(padl("Data: " + platform::dtoc(platform::today()), 80));
        print_line("");
        print_line(padc(route_text(r.nr), 80));
        print_line("");
        bool zwrot = true;
        int lp = 0;
        double nSuma = 0;
        std::string ckom;
        const bool any = std::any_of(aDokiTras.begin(), aDokiTras.end(),
                                     [&](const DokTrasy& a) { return a.nr == r.nr; });
        // A route without documents still gets its page, with the remark in place of the list, so
        // each route in the list has a sheet.
        if (!any) {
            tk::kom3(
                Value::array({Value(route_text(r.nr)), Value("Brak przypisanych dokumento`w!")}), 0,
                0, 3);
            print_line(_p("Brak przypisanych dokumento`w!"));
        } else {
            print_line("L.p." + padc("Nr dokumentu", 34) + " " + padc("Nr klienta", 10) + " " +
                       padc("Adres dostawy", 75));
            print_line(print_rule(116));
            for (const DokTrasy& a : aDokiTras) {
                if (a.nr != r.nr) continue;
                // Two forms of the same failure: msg keeps the marked letters for the screen
                // message, while printed holds the lines for the paper, where such texts have
                // passed through _p.
                std::vector<std::string> msg, printed;
                if (!routes_detail::seek_header(n, suite::branch_key() + a.odnosnik)) {
                    const std::string m = "Brak dokumentu o odnos`niku: \"" + a.odnosnik + "\"!";
                    msg = {m};
                    printed = {_p(m)};
                } else {
                    const std::string odn_psi = db::field_text(n, "odn_psi");
                    std::string address;
                    bool failed = false;
                    // The same choice as in adr_dostawy, so the address on paper comes from the
                    // same source as in the browser; here, however, a missing record is reported.
                    if (pepsi && platform::val(odn_psi) > 0) {
                        db::WorkArea& pk = area("psi_kontr");
                        db::WorkArea* o = psi_order_of(odn_psi);
                        if (!o) {
                            const std::string m =
                                "Brak dokumentu Pepsi o odnos`niku \"" + odn_psi + "\"!";
                            msg = {document_text(n), m};
                            printed = {document_text(n) + " - " + _p(m)};
                            failed = true;
                        } else {
                            const std::string odb = db::field_text(*o, "kontr_odb");
                            // Both records are needed: psi_kontr gives the address, and kontrahe
                            // must stand on the receiver because the short name in the printed row
                            // is read from it.
                            if (!pk.seek(Value(odb)) || !k.seek(Value(suite::przeds() + odb))) {
                                msg = {document_text(n), "Brak danych odbiorcy w bazie!"};
                                printed = {document_text(n) + " - brak danych odbiorcy w bazie!"};
                                failed = true;
                            } else {
                                address =
                                    routes_detail::postal_code(db::field_value(pk, "kod"), false) +
                                    " " + _p(db::field_text(pk, "miasto")) + ", " +
                                    _p(db::field_text(pk, "ulica"));
                            }
                        }
                    } else if (!k.seek(Value(suite::przeds() + db::field_text(n, "kontrahent")))) {
                        msg = {document_text(n), "Brak danych kontrahenta w bazie!"};
                        printed = {document_text(n) + " - brak danych kontrahenta w bazie!"};
                        failed = true;
                    } else {
                        address = routes_detail::postal_code(db::field_value(k, "kod"), false) +
                                  " " + customer_address(k);
                    }
                    // The goods are added before the document's row is printed, so a document
                    // whose goods fail does not appear in the list as loaded.
                    if (!failed && !dod_towary(nSuma, ckom, sJednostek)) {
                        msg = {document_text(n), ckom};
                        printed = {document_text(n), _p(ckom)};
                        failed = true;
                    }
                    if (!failed) {
                        print_line(platform::str(++lp, 3, 0) + " " + db::field_text(n, "dokument") +
                                   " " + db::field_text(n, "nr_dowodu") + " " +
                                   _p(db::field_text(k, "skrot")) + " " + address);
                        // Goes to the next document; what follows in the loop is reached by
                        // failures alone.
                        continue;
                    }
                }
                Value lines = Value::array({Value(route_text(r.nr))});
                for (const auto& m : msg) lines.arr().push_back(Value(m));
                tk::kom3(lines, 0, 0, 5);
                for (const auto& p : printed) print_line(p);
                // Ends the list of this route and keeps the goods table and the total off the
                // page, since they would cover only part of the load.
                zwrot = false;
                break;
            }
            if (zwrot) {
                print_line(print_rule(116));
                print_line("");
                dr_baza_tow();
                print_line(print_rule(87));
                if (pepsi)
                    print_line(padl("Suma: " + platform::str(nSuma, 8, 0), 70));
                else
                    print_line(padl(
                        "Suma: " + platform::transform(Value(nSuma), quantity_picture()), 72 + d));
                // Unit sums exist only from setting 2 upwards; below that dod_towary makes no G
                // records.
                if (sJednostek > 1) dr_sum_jm(cUzytkownik);
            }
        }
        db::areas().select_area(t.number());
        // Empties the table after each route, also after a failed one; otherwise the goods of this
        // route would be counted again in the next.
        t.table().zap();
        t.go_top();
        tk::dev_eject();
    }
    return true;
}

namespace {

void erase_work_files(const std::string& base) {
    platform::fs::ferase(base + ".dbf");
    platform::fs::ferase(base + std::string(db::kIndexExtension));
}

// The work table, the saved table states and the device of one run, given back on every exit.
struct PrintRun {
    std::string base;
    Value saved;
    // Set once the device has really been opened, so that an abandoned choice of printer closes
    // nothing.
    bool device_open = false;
    ~PrintRun() {
        if (device_open) tk::dev_close();
        if (!saved.is_nil()) db::odtw_obszar(saved);
        // The table has to be closed before its files are erased, so the steps of this destructor
        // keep their order.
        if (db::WorkArea* t = db::areas().find("tow_tras")) db::areas().close(t->number());
        erase_work_files(base);
    }
};

}  // namespace

// Builds the work table, sets the orders the pages rely on, asks for the device and prints. The
// result is false when the work table cannot be made; leaving the choice of device, or a failure
// reported during printing, still gives true.
bool druk_tras(const Trasy& aTrasy, DokiTras& aDokiTras, const std::string& cUzytkownik,
               int sJednostek) {
    const int selected = db::areas().current_area();
    const bool pepsi = cUzytkownik == "PEPSI";
    const std::string& folder = db::przeds_path();
    // The process name keeps two runs in the same folder apart; without an enterprise folder the
    // files go to the current one.
    const std::string base =
        (folder.empty() ? std::string(".") : folder) + "/" + platform::fs::nazwa_procesu() + "m";
    const platform::suite::TableSchema* schema =
        pepsi ? platform::suite::find_schema("TOW_TRAS", "PEPSI")
              : platform::suite::find_schema("TOW_TRAS");
    const auto made = platform::suite::make_work_table(*schema, base, "tow_tras");
    using Step = platform::suite::WorkTableStep;
    if (made.step != Step::made) {
        // No PrintRun exists yet, so a table left half made is closed and erased here by hand.
        if (db::WorkArea* t = db::areas().find("tow_tras")) db::areas().close(t->number());
        erase_work_files(base);
        db::areas().select_area(selected);
        // A failure to open or to index is reported here; after any other failed step the function
        // returns without a message of its own.
        if (made.step == Step::not_opened || made.step == Step::no_orders)
            tk::kom3(Value::array({Value(made.step == Step::not_opened
                                             ? "Bl`a`d otwarcia bazy tymczasowej"
                                             : "Bl`a`d indeksowania bazy tymczasowej"),
                                   Value("dla wydruku kompletacji tras"),
                                   Value("Biex`a`ca operacja nie jest mox`liwa !")}),
                     0, 0, 10);
        return false;
    }
    {
        PrintRun run{base, {}};
        // The orders match the seeks made for the pages: headers by odnosnik, lines by document
        // and line number, stock cards by material and warehouse. Another order here would make
        // those seeks miss.
        db::zap_obszar(run.saved, "naglowek", 3);
        db::zap_obszar(run.saved, "pozycje", 1);
        db::zap_obszar(run.saved, "stan_mag", 4);
        if (pepsi) db::zap_obszar(run.saved, "psi_nagl", 1);
        // The archive of orders is open only when there is one, so its state is kept only then.
        if (pepsi && db::areas().find("ar_psi_n")) db::zap_obszar(run.saved, "ar_psi_n", 1);
        db::zap_obszar(run.saved, "kontrahe", 1);
        platform::memvar::assign("dev_left", Value(platform::memvar::num("sp_lmargin", 0)));
        if (tk::wyb_urz("Kompletacja tras") != tk::Device::None && tk::dev_open(16)) {
            run.device_open = true;
            db::WorkArea& p = area("pozycje");
            // The browser's scope of the current document's lines is set aside for the pages.
            const Value top = db::cmx_set_scope(p, 0, Value());
            const Value bottom = db::cmx_set_scope(p, 1, Value());
            // A failure while the pages are printed ends them there: said, and the run ends as
            // after its last page, the browser's routes kept.
            try {
                tras_wnetrze(aTrasy, aDokiTras, cUzytkownik, sJednostek);
            } catch (const term::ScriptEnded&) {
                db::cmx_set_scope(p, 0, top);
                db::cmx_set_scope(p, 1, bottom);
                throw;
            } catch (const std::exception& e) {
                tk::kom3(Value::array(
                             {Value("Wydruk nie zostal` wykonany:"), Value(tk::failure_text(e))}),
                         0, 0, 3);
            } catch (...) {
                db::cmx_set_scope(p, 0, top);
                db::cmx_set_scope(p, 1, bottom);
                throw;
            }
            // Reached after the last page and after a reported failure alike. The scopes go back
            // while pozycje is still in the order used for printing; the run object restores the
            // table states after that.
            db::cmx_set_scope(p, 0, top);
            db::cmx_set_scope(p, 1, bottom);
        }
    }
    // Selected last, because closing the work table and giving back the states can leave another
    // area current.
    db::areas().select_area(selected);
    return true;
}

}  // namespace exchange::pepsi
