// The price at which a goods item was last sold to a customer from a warehouse: the customer's
// stored sales searched from the newest backwards (one customer's headers only, one seek for the
// goods per header), and the operator asked whether to take the price over into the line.
#include <cmath>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/rules.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// Finds the latest price a customer paid for a goods item and offers it to the operator.
// daj_ost_cene is the outer step: it checks that the customer exists, has cena_kontr search the
// stored sales, then shows the price and asks. cena_kontr moves through headers, kinds and items
// together, so it saves the three areas first and restores them before it reports. A blank or
// missing currency is taken as PLN throughout.
std::string home_or(const Value& wal) {
    return wal.is_char() && !alltrim(wal.str()).empty() ? wal.str() : std::string("PLN");
}

}  // namespace

// Returns true with net price, VAT per unit and document description filled in; otherwise the
// three keep the values the caller gave them. kontrahent and material are compared for equality
// with the field texts, so they must be passed in the form the fields give, padding included.
bool cena_kontr(const std::string& kontrahent, const std::string& material, double magazyn,
                Value& nCenaNet, Value& nCenaVat, Value& cDok, const Value& cWal) {
    const int rows = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    const std::string help_row = term::savescreen(rows - 2, 0, rows - 2, cols - 1);
    const std::string wal = home_or(cWal);
    const bool home = wal == "PLN";
    db::WorkArea& n = open_area("naglowek");
    db::WorkArea& d = open_area("dokument");
    db::WorkArea& p = open_area("pozycje");
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 5);
    db::zap_obszar(saved, "DOKUMENT", 1);
    db::zap_obszar(saved, "POZYCJE", 2);
    db::areas().select_area(selected);
    const std::string przeds = memvar::text("p_przds"), zaklad = memvar::text("p_zkld");
    // Limits the headers to this customer's keys, so that go_bottom below lands on the customer's
    // last one.
    db::db_set_scope(n, 255, Value(branch_key() + kontrahent + "A"));
    bool found = false, interrupted = false;
    {
        tk::WindowGuard note(tk::kom4(Value("szukanie ostatniej ceny towaru...")));
        tk::WindowGuard bar(tk::initprogres());
        tk::statline("Esc - przerwanie");
        const double total = static_cast<double>(db::cmx_key_count(n));
        for (n.go_bottom();
             !found && !interrupted && !n.bof() && !n.eof() &&
             db::field_text(n, "kontrahent") == kontrahent &&
             db::field_text(n, "zaklad") == zaklad && db::field_text(n, "przeds") == przeds;
             n.skip(-1)) {
            const std::string opis = db::field_text(n, "dokument") + ", " +
                                     db::field_text(n, "nr_dowodu") + ", " +
                                     dtoc(db::field_value(n, "data_dok").date());
            tk::daj_wzorzec(Value(), Value("Dokument: " + opis));
            if (total > 0)
                tk::goprogres(
                    std::floor(100 - 100.0 * static_cast<double>(db::cmx_key_no(n)) / total), 100);
            const std::string hw = db::field_text(n, "waluta");
            // A header with three blanks for its currency counts as a home sale. The length test
            // keeps out an empty or shorter text, which the substring search could also find.
            const bool currency_ok =
                home ? std::string("PLN,PLZ,   ").find(hw) != std::string::npos && hw.size() == 3
                     : wal.find(hw) != std::string::npos;
            // The field tests on the header come before the seek in dokument, so headers that fail
            // them cost no search. A header that fails any test is passed over and the walk goes
            // on to an older one.
            if (db::field_num(n, "wtorny") < 3 && currency_ok &&
                d.seek(Value(branch_key() + db::field_text(n, "dokument"))) &&
                db::field_text(d, "oper_kier") == "s" && db::field_text(d, "magazyn") == "3") {
                const std::string odn = db::field_text(n, "odnosnik");
                // The goods code goes through _pl for the key only; the loop below compares the
                // field with the code as it was passed.
                if (p.seek(Value(branch_key() + odn + text::_pl(material)))) {
                    for (; !p.eof() && db::field_text(p, "material") == material &&
                           db::field_text(p, "odnosnik") == odn &&
                           db::field_text(p, "zaklad") == zaklad &&
                           db::field_text(p, "przeds") == przeds;
                         p.skip()) {
                        // Rows of another warehouse, rows whose number is zero or less and rows
                        // without a VAT symbol give no price; the next row of the same goods is
                        // tried.
                        if (db::field_num(p, "magazyn") != magazyn ||
                            val(db::field_text(p, "nr_poz")) <= 0 ||
                            alltrim(db::field_text(p, "vat_symbol")).empty())
                            continue;
                        const double price = db::field_num(p, home ? "cena_pobon" : "wcena_pobo");
                        const Value symbol = db::field_value(p, "vat_symbol");
                        double net, vat;
                        // When the document counts from gross, the stored price contains the VAT.
                        // Taking net as the difference makes both parts add up to that price
                        // again: 123.00 with VAT of 23.00 gives 100.00 net.
                        if (db::field_value(n, "od_brutta").as_log(false)) {
                            vat = e_round(price * gross_share(symbol) / 100, 2);
                            net = price - vat;
                        } else {
                            net = price;
                            // Here the stored price is net and the VAT is added to it: 100.00 at a
                            // rate of 23 gives 23.00.
                            vat = e_round(net * suite::getprocptu(symbol) / 100, 2);
                        }
                        nCenaNet = Value(e_round(net, 2), 13, 2);
                        nCenaVat = Value(vat, 13, 2);
                        cDok = Value(alltrim(db::field_text(n, "dokument")) + " " +
                                     alltrim(db::field_text(n, "nr_dowodu")) + " " +
                                     dtoc(db::field_value(n, "data_dok").date()));
                        found = true;
                        break;
                    }
                }
            }
            // Asked once per header, after its items have been looked at, so Esc takes effect
            // between documents.
            if (tk::przerwanie()) interrupted = true;
        }
        tk::statline(-1);
    }
    term::restscreen(rows - 2, 0, rows - 2, cols - 1, help_row);
    // The limit is lifted before the areas are restored, so that later users of the headers are
    // not confined to this customer.
    db::db_set_scope(n, 255, Value());
    db::odtw_obszar(saved);
    if (interrupted)
        tk::kom3(Value::array({Value("Szukanie ostatniej ceny sprzedax`y dla kontrahenta"),
                               Value("zostal`o przerwane przez operatora!")}),
                 0, 0, 5);
    else if (!found)
        tk::kom3(Value("Nie znaleziono towaru sprzedanego kontrahentowi!"), 0, 0, 5);
    return found;
}

bool daj_ost_cene(const std::string& kontrahent, const std::string& material, double magazyn,
                  bool lNETTO, Value& nCenaSp, const Value& cWal) {
    std::string wal = home_or(cWal);
    // cena_kontr takes only "PLN" as home currency, so PLZ is turned into it here; otherwise the
    // foreign price field would be read.
    if (wal == "PLZ") wal = "PLN";
    db::WorkArea& k = open_area("kontrahe");
    db::KeepArea keep(&k, db::KeepArea::kOrderRecord);
    k.set_order(1);
    // Customers are keyed by p_przds alone, without p_zkld, unlike the documents, whose keys start
    // with branch_key.
    if (!k.seek(Value(memvar::text("p_przds") + kontrahent))) {
        tk::kom3(Value("Nie znaleziono kontrahenta o numerze wew.: " + kontrahent), 0, 0, 3);
        return false;
    }
    const std::string skrot = db::field_text(k, "skrot");
    Value net(0), vat(0), dok("");
    // cena_kontr has already told the operator about a failed or interrupted search, so no further
    // message is given.
    if (!cena_kontr(kontrahent, material, magazyn, net, vat, dok, Value(wal))) return false;
    // The VAT is added back unless a net price is wanted: 100.00 and 23.00 give 123.00.
    const double price = net.as_num() + (lNETTO ? 0 : vat.as_num());
    nCenaSp = Value(price, 13, 2);
    const size_t width = std::max<size_t>(52, dok.str().size());
    // One width for all the lines keeps the block even; padr also cuts a text that is longer.
    auto fit = [width](const std::string& s) { return padr(s, static_cast<int>(width)); };
    const Value lines = Value::array(
        {Value(fit("Kontrahent: " + skrot)),
         Value(fit("     Towar: " + material + ", magazyn: " + str(magazyn, 3))),
         Value(fit("  Dokument: " + dok.str())), Value(std::string(width, static_cast<char>(196))),
         Value(fit(text::_p("Ostatnia cena sprzedax`y") + (wal == "PLN" ? "" : " (" + wal + ")") +
                   ": " + str(price, 13, 2)))});
    // nCenaSp has been set by now whatever the operator answers, so the caller must go by the
    // returned answer before using the price.
    return tk::decyzja(true, Value("Chcesz wprowadzic` ta` cene` do pozycji?"), 0, 0, lines);
}

}  // namespace sales
