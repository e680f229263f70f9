// The VAT-rate change of goods cards in the warehouses ("Zmiana stawek VAT towaro`w w
// magazynach"): the selection generator walks the goods cards of the branch; its start block
// asks for the new rate and which prices are recomputed (gross with the net kept, or net with
// the gross kept) and makes the per-process report table; each chosen card gets its report
// group (nothing of STAN_MAG changes meanwhile); the end block shows the review, prints it and,
// on F2, writes the new rate and prices into the cards under the file lock of STAN_MAG, every
// card in one record write and the whole list kept on disk until the last card is written
// (repricing_internal.h).
#include <span>
#include <string>
#include <vector>

#include "goods/goods.h"
#include "goods/groups/groups.h"
#include "goods/groups/groups_internal.h"
#include "goods/repricing/repricing_internal.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/dbedit.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

using repricing_detail::CardWrite;

namespace {

using repricing_detail::block;
using repricing_detail::query;
using repricing_detail::report;

db::WorkArea& stan_mag() {
    return repricing_detail::stan_mag("ZMSTAWKE");
}

// Thirteen characters with two decimals, the width of the SKROTCENA, STARACENA and NOWACENA
// columns.
std::string n13(double x) {
    return str(x, 13, 2);
}

double r2(double x) {
    return e_round(x, 2);
}

// The active rates: their symbols and descriptions.
void active_rates(std::vector<std::string>& symbols, std::vector<std::string>& texts) {
    // The two lists grow together, so a position in one is valid in the other; jaka_staw shows the
    // texts and turns the chosen position back into a symbol.
    for (const suite::VatRate& r : suite::vat_rates())
        if (r.active) {
            symbols.push_back(r.symbol);
            texts.push_back(r.opis);
        }
}

}  // namespace

// gross_prices tells which kind of price the card holds, recompute_gross which kind is to change.
// stored is the amount for the card, while old_shown and new_shown are always of the kind being
// recomputed. Only the two cases in which the card's own price changes set compares, and there
// compared is a net price.
VatRecomputed vat_recompute(double g, const std::string& old_vat, const std::string& new_vat,
                            bool gross_prices, bool recompute_gross) {
    const bool exact = memvar::log("sp_stawki");
    VatRecomputed out;
    // Every price here is an amount in grosze: the net kept and the new net are compared with the
    // purchase price as such, not as whatever binary fraction their subtraction leaves.
    if (recompute_gross && gross_prices) {
        // stbr is applied as the share of tax within a gross amount, getprocptu as a percentage on
        // top of the net. Going from 23% to 8%, a gross price of 123.00 holds 23.00 of tax, so the
        // net is 100.00 and the new gross 108.00; the 100.00 is what is compared.
        const double net = r2(g - r2(g * suite::stbr(Value(old_vat), exact) / 100));
        out.stored = net + r2(net * suite::getprocptu(Value(new_vat)) / 100);
        out.old_shown = g;
        out.new_shown = out.stored;
        out.compared = net;
        out.compares = true;
    } else if (!recompute_gross && !gross_prices) {
        // Here the gross is kept: a net price of 100.00 at 23% makes 123.00, of which 9.11 is tax
        // at 8%, so the new net price is 113.89.
        const double gross = g + r2(g * suite::getprocptu(Value(old_vat)) / 100);
        out.stored = r2(gross - r2(gross * suite::stbr(Value(new_vat), exact) / 100));
        out.old_shown = g;
        out.new_shown = out.stored;
        out.compared = out.stored;
        out.compares = true;
    } else if (recompute_gross) {
        // The card holds net prices and the net is kept, so the stored amount stays as it is and
        // only the gross shown moves, for example from 123.00 to 108.00 for a net price of 100.00.
        out.stored = g;
        out.old_shown = g + r2(g * suite::getprocptu(Value(old_vat)) / 100);
        out.new_shown = g + r2(g * suite::getprocptu(Value(new_vat)) / 100);
    } else {
        // The card holds gross prices and the gross is kept, so again only the figures shown
        // differ: 123.00 gives a net of 100.00 at 23% and 113.89 at 8%.
        out.stored = g;
        out.old_shown = g - r2(g * suite::stbr(Value(old_vat), exact) / 100);
        out.new_shown = g - r2(g * suite::stbr(Value(new_vat), exact) / 100);
    }
    // Adding or subtracting rounded amounts can leave a binary remainder; this brings the sum back
    // to two decimals.
    out.stored = r2(out.stored);
    return out;
}

// Works on the card STAN_MAG currently stands on, so the caller must have positioned it. With
// sp_ceny on, the card's own cena is the answer. Otherwise it is the highest cena among the "0 "
// rows of the same material and warehouse whose ilosc is not zero, or 0 if there are none.
double max_c_zak() {
    db::WorkArea& s = stan_mag();
    if (memvar::log("sp_ceny")) return db::field_num(s, "cena");
    const std::string material = db::field_text(s, "material");
    const int mag = static_cast<int>(db::field_num(s, "magazyn"));
    double out = 0;
    // The search below changes both order and record; this guard brings the caller back to its
    // card. The material and the warehouse are read beforehand because the card is left behind.
    db::KeepArea keep(&s, db::KeepArea::kAll);
    s.set_order(4);
    if (s.seek(Value(text::_pl(suite::przeds() + suite::zaklad() + "0 " + material +
                               str(mag, 3, 0))))) {
        // Order 4 keeps the rows of one key together, so the first row that differs in any part of
        // it ends the walk. Rows priced 4.10, 4.60 and 4.30 with quantities 5, 0 and 2 give 4.30.
        for (; !s.eof() && static_cast<int>(db::field_num(s, "magazyn")) == mag &&
               db::field_text(s, "material") == material && db::field_text(s, "filt") == "0 " &&
               db::field_text(s, "zaklad") == suite::zaklad() &&
               db::field_text(s, "przeds") == suite::przeds();
             s.skip(1))
            if (db::field_num(s, "ilosc") != 0) out = std::max(out, db::field_num(s, "cena"));
    }
    return out;
}

// One table holds two kinds of row. A goods row has its number in LP, the warehouse in MAGCENA and
// the material in SKROTCENA; a price row leaves LP blank, has "C.1" to "C.3" in MAGCENA and, in
// the first of the three, the purchase price in SKROTCENA.
bool zrob_b_st(const std::string& naz_baza) {
    return repricing_detail::make_report_table(
        naz_baza, {{"LP", 7}, {"MAGCENA", 3}, {"SKROTCENA", 13}, {"STARACENA", 13},
         {"NOWACENA", 13}, {"OPIS", 35}});
}

// Returns false when the user gives up or the requested lock cannot be had. Only on success are
// NewVatSymb and lPrzeliczac set, and the later steps of the run take the chosen rate and
// direction from them.
bool jaka_staw() {
    bool brutto = memvar::log("lPrzeliczac");
    std::vector<std::string> symbols, texts;
    active_rates(symbols, texts);
    Array rate_texts;
    for (const std::string& t : texts) rate_texts.push_back(Value(t));
    // rate is a position counted from 1 in the list of active rates; choice is a logical value in
    // which true stands for the first entry, BRUTTO.
    Value rate(1.0), choice(brutto);
    const Value previous = term::k_set_zestaw(Value(38));
    bool result = false;
    {
        tk::WindowGuard win(tk::_rozwin(-2, 2, 3, 6, 77, " Parametry zmiany stawki VAT", Value(38)));
        Value lens = Value::array();
        const std::string l1 = tk::_len("Nowa stawka VAT:", 1, lens);
        const std::string l2 = tk::_len("Przeliczac` ceny sprzedax`y:", 2, lens);
        term::devpos(4, 5);
        term::devout(l1);
        term::devpos(5, 5);
        term::devout(l2);
        // The input fields start right after their labels, at the offsets that _len left in lens.
        const int c1 = 5 + static_cast<int>(lens.arr()[0].as_num());
        const int c2 = 5 + static_cast<int>(lens.arr()[1].as_num());
        tk::StatlineGuard help("F2-Stawki VAT," + tk::unichr(24) + tk::unichr(25) +
                               "-Wybo`r pozycji,Ctrl_W/Esc-Wyjs`cie");
        const Value kinds = Value::array({Value(" BRUTTO "), Value(" NETTO  ")});
        int opcja = 1;
        tk::pikedycja(true);
        for (;;) {
            // The inner loop moves between the two fields until inc_opcje reports that the form is
            // finished; only then does the last key tell an abandoned form from an accepted one.
            // Refusing either question below returns to the fields with the values still in place.
            for (;;) {
                if (opcja == 1)
                    tk::wybor_op(4, c1, rate, Value::array(rate_texts));
                else
                    tk::wybor_op(5, c2, choice, kinds);
                if (tk::inc_opcje(opcja, 2, 3)) break;
            }
            if (term::lastkey() == term::K_ESC) {
                if (tk::decyzja(true, Value("Chcesz zaniechac` zmiany stawki VAT w magzynie ?"))) {
                    result = false;
                    break;
                }
                continue;
            }
            const bool b = choice.as_log(true);
            const Value lines = Value::array(
                {Value("Uwaga!"),
                 Value(b ? "W trakcie pracy generatora zmienione zostana` ceny BRUTTO,"
                         : "W trakcie pracy generatora zmienione zostana` ceny NETTO,"),
                 Value(b ? "ceny NETTO pozostana` bez zmian." : "ceny BRUTTO pozostana` bez zmian.")});
            if (!tk::decyzja(true, Value("Zmienic` stawki VAT towaro`w w magazynie ?"), 0, 0, lines))
                continue;
            result = true;
            // The lock is optional. Declining it leaves the result true, and zmstwmag then takes
            // the lock itself when it writes. Once asked for, it becomes a condition: if it fails,
            // the form returns false.
            if (tk::decyzja(true, Value("Blokowac` baze` towarowa` ?"), 0, 0,
                            Value::array({Value("Ux`ytkownik ma mox`liwos`c` zablokowania bazy "
                                                "magazynowej,"),
                                          Value("w celu uniknie`cia zmiany cen towaro`w przez "
                                                "innego"),
                                          Value("ux`ytkownika w trakcie zmiany stawki VAT przez "
                                                "generator!")}))) {
                db::AreaGuard sel(stan_mag().number());
                result = db::_file_lock();
                // Recorded so that lock_stock does not ask for the lock again and the end of the
                // run knows there is one to release.
                memvar::assign("lBlokada", Value(result));
            }
            if (result) {
                memvar::assign("lPrzeliczac", Value(b));
                // Position 3 picks symbols[2]; a position outside the list gives an empty symbol
                // instead of reading past its end.
                const int n = static_cast<int>(rate.as_num(1));
                memvar::assign("NewVatSymb",
                               Value(n >= 1 && static_cast<size_t>(n) <= symbols.size()
                                         ? symbols[static_cast<size_t>(n - 1)]
                                         : std::string()));
            }
            break;
        }
    }
    term::k_set_zestaw(previous);
    return result;
}

// Called for each chosen card; it reads STAN_MAG and writes only to the report, one goods row
// followed by three price rows. print_report_rows and zmstwmag rely on that sequence. The counters
// belong to gen_zm_vat and are passed by reference. False means that the report is not open or a
// row could not be appended.
bool zmstawke(double& n_all, double& n_jest, double& n_niskie) {
    db::WorkArea* r = report();
    if (!r) return false;
    db::WorkArea& s = stan_mag();
    // Taken while STAN_MAG still stands on the chosen card. The report is selected next because
    // the append call names no table and works on the current one.
    const double max_zak = max_c_zak();
    db::AreaGuard sel(r->number());
    if (!db::_appe_blan()) return false;
    const uint32_t goods_row = r->recno();
    n_all += 1;
    const std::string new_vat = memvar::text("NewVatSymb");
    const std::string old_vat = db::field_text(s, "vat_symbol");
    // A running number above zero is what marks this row as the start of a new item for all later
    // readers of the table.
    db::put_field(*r, "lp", Value(str(n_all, 7, 0)));
    db::put_field(*r, "magcena", Value(str(db::field_num(s, "magazyn"), 3, 0)));
    db::put_field(*r, "skrotcena", Value(db::field_text(s, "material")));
    db::put_field(*r, "staracena", Value(suite::getopsptu(Value(old_vat))));
    db::put_field(*r, "nowacena", Value(suite::getopsptu(Value(new_vat))));
    r->table().flush_record();
    double old_p[3] = {0, 0, 0}, new_p[3] = {0, 0, 0};
    std::string warn[3];
    bool low = false;
    // Trimmed, because field values can carry padding. A card that already has the new rate is
    // listed with price rows of 0.00 and raises n_all but not n_jest.
    if (alltrim(old_vat) != alltrim(new_vat)) {
        const bool gross = db::field_value(s, "czy_brut").as_log(false);
        const bool recompute_gross = memvar::log("lPrzeliczac");
        for (int i = 0; i < 3; ++i) {
            const double g = db::field_num(s, ("cena" + std::to_string(i + 1)).c_str());
            const VatRecomputed v = vat_recompute(g, old_vat, new_vat, gross, recompute_gross);
            old_p[i] = v.old_shown;
            new_p[i] = v.new_shown;
            // A price of zero gives no warning. Equality does: a net price of 10.00 against a
            // purchase price of 10.00 is reported as not higher.
            if (v.compares && v.compared != 0 && g != 0 && v.compared <= max_zak) {
                warn[i] = text::_p("Cena sp." + std::to_string(i + 1) +
                                   " nie wie`ksza od ceny zak.");
                low = true;
            }
        }
        n_jest += 1;
    }
    // Counts goods, not prices: a card with three low prices adds one.
    if (low) n_niskie += 1;
    // The verdict depends on all three prices, so the goods row is completed only now, before
    // further rows are appended behind it.
    r->go_to(goods_row);
    db::put_field(*r, "opis", Value(low ? "Zmiana nie poprawna" : "Zmiana poprawna"));
    r->table().flush_record();
    for (int i = 0; i < 3; ++i) {
        if (!db::_appe_blan()) return false;
        db::put_field(*r, "magcena", Value("C." + std::to_string(i + 1)));
        // More than a figure for the eye: with sp_ceny on, zmstwmag reads this price back as part
        // of the key that finds the card.
        if (i == 0) db::put_field(*r, "skrotcena", Value(n13(max_zak)));
        db::put_field(*r, "staracena", Value(n13(old_p[i])));
        db::put_field(*r, "nowacena", Value(n13(new_p[i])));
        db::put_field(*r, "opis", Value(warn[i]));
        r->table().flush_record();
    }
    return true;
}

// Works in two phases: the walk through the report only collects the changes, and write_cards then
// receives them together. Prices are computed afresh from the cards as they stand now, not copied
// from the report. co_robic 1 takes every card found, 2 leaves out those with a price not above
// the purchase price. Without the lock it returns before anything is changed.
bool zmstwmag(bool& lBlokada, int co_robic) {
    db::WorkArea* r = report();
    if (!r) return false;
    db::WorkArea& s = stan_mag();
    db::KeepArea keep_s(&s, db::KeepArea::kAll);
    const int selected = db::areas().current_area();
    bool ok = repricing_detail::lock_stock(s, lBlokada);
    if (!ok) {
        db::areas().select_area(selected);
        return false;
    }
    const bool history = !memvar::log("sp_ceny");
    const std::string new_vat = memvar::text("NewVatSymb");
    const bool recompute_gross = memvar::log("lPrzeliczac");
    double all = 0, nieskas = 0, niskie = 0;
    std::vector<CardWrite> writes;
    {
        tk::WindowGuard note(tk::kom4(Value("zmiana stawki VAT w magazynach...")));
        r->go_top();
        // Each pass expects r on a goods row; the loop over the price rows at the end of the pass
        // leaves it on the next one.
        while (!r->eof()) {
            if (!(val(db::field_text(*r, "lp")) > 0)) {
                tk::kom3(Value("Bl`e`dny zapis w bazie raportuja`cej przecene` !"), 0, 0, 3);
                ok = false;
                break;
            }
            all += 1;
            const uint32_t goods_row = r->recno();
            const std::string material = db::field_text(*r, "skrotcena");
            const int mag = static_cast<int>(val(db::field_text(*r, "magcena")));
            // The purchase price stands in the first price row, one further on. With history it is
            // not part of the key and stays 0.
            r->skip(1);
            const double cena = history || r->eof() ? 0 : val(db::field_text(*r, "skrotcena"));
            std::string outcome = "Stawka zmieniona";
            double old_p[3] = {0, 0, 0}, new_p[3] = {0, 0, 0};
            if (repricing_detail::seek_card(s, material, mag, cena, history)) {
                const double max_zak = max_c_zak();
                const bool gross = db::field_value(s, "czy_brut").as_log(false);
                const std::string old_vat = db::field_text(s, "vat_symbol");
                // card_write is called while STAN_MAG stands on the found card. Only the new rate
                // and the three prices are filled in here; nothing reaches the card yet.
                CardWrite w = repricing_detail::card_write(s, history);
                w.vat = new_vat;
                bool change = true;
                for (int i = 0; i < 3; ++i) {
                    const double g = db::field_num(s, ("cena" + std::to_string(i + 1)).c_str());
                    const VatRecomputed v =
                        vat_recompute(g, old_vat, new_vat, gross, recompute_gross);
                    old_p[i] = v.old_shown;
                    new_p[i] = v.new_shown;
                    // Stored as text without padding, so 108 becomes "108.00".
                    w.cena[i] = alltrim(n13(v.stored));
                    if (co_robic == 2 && v.compares && v.compared <= max_zak) change = false;
                }
                // A card is taken whole or not at all: one price that fails the test keeps its
                // rate and all three prices unchanged.
                if (change) {
                    writes.push_back(w);
                } else {
                    outcome = "Stawka nie zmieniona";
                    // Such a card counts in both totals, so niskie is a part of nieskas; a card
                    // that was not found raises nieskas alone.
                    nieskas += 1;
                    niskie += 1;
                }
            } else {
                nieskas += 1;
                outcome = "Nie znaleziono towaru w magazynie";
            }
            // Reading the purchase price moved r on by one row, so it goes back to put the outcome
            // on the goods row.
            r->go_to(goods_row);
            db::put_field(*r, "opis", Value(outcome));
            r->table().flush_record();
            r->skip(1);
            // Stops at the end of the table or at the next numbered row, so an item with fewer
            // than three price rows does not spill its figures into the following one. For a card
            // that was not found the figures are 0.00.
            for (int i = 0; i < 3 && !r->eof() && !(val(db::field_text(*r, "lp")) > 0); ++i) {
                db::put_field(*r, "staracena", Value(n13(old_p[i])));
                db::put_field(*r, "nowacena", Value(n13(new_p[i])));
                r->table().flush_record();
                r->skip(1);
            }
        }
        if (!repricing_detail::write_cards(s, writes)) {
            tk::kom3(Value::array({Value("Nie mox`na zapisac` pliku przebiegu zmiany stawki."),
                                   Value("Zmiana stawki VAT nie zostal`a wykonana!")}),
                     0, 0, 5);
            ok = false;
        }
    }
    // These replace the totals of the preview. n_niskie changes its sense: until now it counted
    // goods with a low price, from here on the goods left unchanged because of it, which is 0 when
    // co_robic is 1.
    memvar::assign("n_all", Value(all));
    memvar::assign("n_nieskas", Value(nieskas));
    memvar::assign("n_niskie", Value(niskie));
    // Releases the lock whatever the outcome, including one that was taken back in the form.
    repricing_detail::unlock_stock(lBlokada);
    r->go_top();
    keep_s.restore();
    db::areas().select_area(selected);
    return ok;
}

// Builds two sets of column headings, one for the first page and one for the pages after it, and
// leaves the page breaks to print_report_rows. lProbny adds the trial line and changes the
// proposed file name.
bool dr_rapzmst(bool lProbny) {
    db::WorkArea* r = report();
    if (!r) return true;
    // Each cell is its column plus a space on either side: 3, 13 and 35 become 5, 15 and 37. Only
    // lp differs, its 7 characters being padded to 8. Changing a width in zrob_b_st means changing
    // it here too.
    const repricing_detail::RuledTable t = repricing_detail::ruled_table({8, 5, 15, 15, 15, 37});
    const std::string& v = t.v;
    // The text is converted before it is padded, so the width is counted on the converted text and
    // the borders stay in line.
    auto centre = [](const std::string& t, int w) { return padc(text::_p(t), w); };
    const std::string kind = memvar::log("lPrzeliczac") ? "BRUTTO" : "NETTO";
    const std::string h1 = v + "  L.p.  " + v + " Mag." + v + centre("Towar", 15) + v +
                           centre("Stara: st. VAT", 15) + v + centre("Nowa: st. VAT", 15) + v +
                           centre("Przebieg zmiany stawki", 37) + v;
    const std::string h2 = v + std::string(8, ' ') + v + " Cena" + v + centre("Cena zakupu", 15) +
                           v + centre("cena sp. " + kind, 15) + v + centre("cena sp. " + kind, 15) +
                           v + std::string(37, ' ') + v;
    const std::string h1n = v + "  L.p.  " + v + " Mag." + v + centre("Towar", 15) + v +
                            centre("Stara st. VAT", 15) + v + centre("Nowa st. VAT", 15) + v +
                            centre("Przebieg zmiany stawki", 37) + v;
    const std::string h2n = v + std::string(8, ' ') + v + " Cena" + v + centre("Cena zakupu", 15) +
                            v + centre("Stara cena sp.", 15) + v + centre("Nowa cena sp.", 15) + v +
                            std::string(37, ' ') + v;
    const std::string date = dtoc(today());
    const std::string title = centre("Zmiana stawek VAT w magazynach z dnia: " + date, 100);
    const std::string title2 = centre("         Zmiana stawki VAT w magazynach z dnia: " + date, 100);
    const std::string trial = centre("(Wydruk pro`bny)", 100);
    // Printing walks the whole table, while the browse that called this expects to find its own
    // row again.
    const uint32_t rec_no = r->recno();
    memvar::PrivateScope scope;
    // print_report_rows assigns these two by name; declared here, they disappear with this call
    // and do not affect a later printout.
    scope.declare("dev_tytul", Value::array());
    scope.declare("dev_stopka", Value::array());
    // A trial printout proposes a file name of its own, so that the final one does not take
    // its place.
    const std::string file_title =
        lProbny ? "Zmiana stawek VAT (wydruk pro`bny) " : "Zmiana stawek VAT ";
    if (tk::wyb_urz(file_title + date) != tk::Device::None && tk::dev_open()) {
        std::vector<std::string> head = {"Str. " + str(1, 4, 0), "", title};
        if (lProbny) head.push_back(trial);
        head.push_back("");
        head.push_back(padr("Nowa stawka VAT: " +
                                suite::getopsptu(Value(memvar::text("NewVatSymb"))),
                            100));
        head.push_back(padr(text::_p("Przeliczanie cen sprzedax`y: ") + kind, 100));
        head.push_back("");
        head.insert(head.end(), {t.top, h1, h2});
        std::vector<std::string> cont = {"Str. ", "", title2};
        if (lProbny) cont.push_back(trial);
        cont.insert(cont.end(), {"", t.top, h1n, h2n});
        // Goods rows and price rows share the same columns, so the flag telling them apart is not
        // needed.
        repricing_detail::print_report_rows(*r, head, cont, t, [&](bool) {
            return v + padr(db::field_text(*r, "lp"), 8) + v + " " +
                   db::field_text(*r, "magcena") + " " + v + " " +
                   db::field_text(*r, "skrotcena") + " " + v + " " +
                   db::field_text(*r, "staracena") + " " + v + " " +
                   db::field_text(*r, "nowacena") + " " + v + " " + db::field_text(*r, "opis") +
                   " " + v;
        });
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(""));
        // After zmstwmag, 40 goods of which 3 were left alone print as 37 changed and 3 unchanged;
        // the goods with too low a price are among the 3.
        const double all = memvar::num("n_all"), nies = memvar::num("n_nieskas");
        tk::dev_linia(
            Value(text::_p("Liczba towaro`w, kto`rym zmieniono stawke` VAT: ") + str(all - nies, 6, 0)));
        tk::dev_linia(
            Value(text::_p("Liczba towaro`w, kto`rym nie zmieniono stawki VAT: ") + str(nies, 6, 0)));
        tk::dev_linia(Value(text::_p("Liczba towaro`w z za niska` cena`, kto`rym nie zmieniono stawki: ") +
                            str(memvar::num("n_niskie"), 6, 0)));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(std::string(35, ' ') + "Operator: " + memvar::text("pikoperator")));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(std::string(35, ' ') + "  Podpis:  . . . . . . . . . . . . . . . ."));
        tk::dev_linia(Value(""));
        tk::dev_linia(Value(tk::txt_reklama()));
    }
    if (tk::dev_is_open()) tk::dev_close();
    r->go_to(rec_no);
    tk::statline(std::string_view(
        "F6-Wydruk,F2-Zmiana stawki VAT w magazynie,Esc/Ctrl+W-Koniec przegla`dania"));
    return true;
}

// Key routine of the review. 0 ends the browse and 1 goes on with it; 2 is returned after F6 or F2
// has been dealt with, when rows may have changed.
int ach_rap(int tryb) {
    auto give = [](int r) {
        term::keyboard("");
        return r;
    };
    if (tryb == tk::kDbeEmpty) return give(0);
    const int k = term::lastkey();
    const bool written = memvar::log("przecwmag"), printed = memvar::log("druk_ok");
    if (k == term::K_ESC || k == term::K_CTRL_W || tk::k_close(k)) {
        // An unsaved change is mentioned before an unprinted report, so one question at most is
        // asked about them.
        const char* line = !written ? "Zmiana stawki VAT nie zostal`a zapisana w magazynach"
                           : !printed ? "Raport zmiany stawki VAT nie zostal` jeszcze wydrukowany"
                                      : nullptr;
        if (line)
            return give(tk::decyzja(false, Value("Czy mimo to chcesz opus`cic` przegla`d ?"), 0, 0,
                                    Value::array({Value(line)}))
                            ? 0
                            : 1);
        // This question is put the other way round from the one above: yes means staying, so the
        // results 1 and 0 are swapped.
        if (query() > 1) return give(tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")) ? 1 : 0);
        return give(0);
    }
    auto print_offer = [&] {
        // Read again instead of using written, which still holds the state from before apply ran.
        if (memvar::log("przecwmag") &&
            tk::decyzja(true, Value("Wydrukowac` raport zmiany stawki VAT?"), 0, 0,
                        Value::array({Value("Zmiana stawki VAT zostal`a zapisana w magazynie")})))
            memvar::assign("druk_ok", Value(dr_rapzmst(false)));
    };
    // zmstwmag needs a bool it can change, so the variable is copied out and written back. Without
    // the second step lBlokada would still claim a lock that has been released, and end_report
    // would try to release it again.
    auto apply = [&](int co_robic) {
        bool lock = memvar::log("lBlokada");
        const bool done = zmstwmag(lock, co_robic);
        memvar::assign("lBlokada", Value(lock));
        memvar::assign("przecwmag", Value(done));
        print_offer();
    };
    if (tryb == tk::kDbeKey && k == term::K_F6) {
        // Until the change has been written, the printout is a trial one. With query() equal to 1
        // it starts without a question.
        if (query() == 1 || tk::decyzja(true, Value("Chcesz wydrukowac` raport zmiany stawki VAT ?")))
            memvar::assign("druk_ok", Value(dr_rapzmst(!written)));
        return give(2);
    }
    if (tryb == tk::kDbeKey && k == term::K_F2) {
        // A second run would start from cards that already carry the new rate and prices, so it is
        // refused.
        if (written) {
            tk::kom3(Value("Zmiana stawki VAT w magazynie byl`a jux` wykonana !"), 0, 0, 3);
            return give(2);
        }
        const double niskie = memvar::num("n_niskie");
        // With no low prices a plain confirmation is enough and all cards are taken. Otherwise the
        // user chooses, and the answers 1 and 2 go straight to zmstwmag as co_robic; any other
        // answer changes nothing.
        if (niskie == 0) {
            if (tk::decyzja(true, Value("Chcesz dokonac` zmiany stawki VAT towaro`w ?"), 0, 0,
                            Value::array({Value("Uruchomienie tej opcji spowoduje nieodwracalna`"),
                                          Value("zmiane` stawek VAT i cen sprzedax`y"),
                                          Value("dla towaro`w w magazynach")})))
                apply(1);
            return give(2);
        }
        const std::string n = alltrim(str(niskie, 12, 0));
        const Value lines = Value::array(
            {Value(padc("Zmiana stawek dla wybranych towaro`w mox`e spowodowac`,", 60)),
             Value(padr("x`e dla pewnej liczby towaro`w (" + n + ")", 60)),
             Value(padr("cena sprzedax`y be`dzie nix`sza od ceny zakupu.", 60)), Value(""),
             Value(padr("Wybierz:", 60)),
             Value(padr("\"Wszystkie\" - gdy chcesz zmienic` stawki wszystkich towaro`w", 60)),
             Value(padr("\"Z cena` sp. > ceny zakupu\" - gdy chcesz zmienic` stawki dla", 60)),
             Value(padl("towaro`w z cena` wyx`sza` od ceny zakupu", 60)),
             Value(padr("\"Rezygnacja\" - gdy chcesz zrezygnowac` ze zmiany stawki VAT", 60))});
        const int c = tk::_alert(
            Value("Sposo`b dzial`ania"),
            Value::array({Value("Wszystkie"), Value("Z cena` sp. > ceny zakupu"), Value("Rezygnacja")}),
            2, Value(), lines);
        if (c == 1 || c == 2) apply(c);
        return give(2);
    }
    return give(1);
}

bool daj_wydr1(const std::string& plik) {
    const std::string w = memvar::log("lPrzeliczac") ? "BRUTTO" : "NETTO";
    // Columns and headings pair up by position. Each heading has two parts because a column serves
    // both kinds of row: "Mag." applies to the goods row, "C.sp" to the price rows below it.
    const Value columns =
        Value::array({Value("baz_raport->lp"), Value("baz_raport->magcena"),
                      Value("baz_raport->skrotcena"), Value("baz_raport->staracena"),
                      Value("baz_raport->nowacena"), Value("baz_raport->opis")});
    const Value headings = Value::array(
        {Value("L.p.;"), Value("Mag.;C.sp"), Value(text::_p("Material`") + ";Cena zakupu"),
         Value("Stara: stawka;cena " + w), Value("Nowa: stawka;cena " + w), Value("Opis zmiany")});
    return repricing_detail::review_report(
        plik, {"Wykaz towaro`w do zmiany stawki VAT",
               "F6-Wydruk,F2-Zmiana stawki VAT w magazynie,Esc/Ctrl_W-Koniec przegla`dania",
               columns,
               headings,
               "ach_rap",
               "Brak towaro`w do zmiany stawki VAT!",
               [] {
                   // The count is put up once, before the browse starts, and so shows the figure
                   // from the preview; the second function replaces it when the browse ends.
                   tk::daj_wzorzec(Value(""),
                                   Value("Liczba towaro`w z cena` sprzedax`y < ceny zakupu: " +
                                         alltrim(str(memvar::num("n_niskie"), 12, 0))));
               },
               [] { tk::daj_wzorzec(Value(""), Value("")); },
               {}});
}

// Deals with a write list left on disk by an interrupted run before a new one starts, so that the
// new selection does not read cards that are only partly repriced.
bool gen_zm_vat() {
    finish_interrupted_repricing();
    // The blocks below hold these by reference. That works because run_generator runs the whole
    // generator before it returns, while this function is still active.
    double n_all = 0, n_jest = 0, n_niskie = 0;
    repricing_detail::GeneratorRun run;
    run.title = "Zmiana stawek VAT towaro`w w magazynach";
    run.extension = ".ZMV";
    run.declare = [](memvar::PrivateScope& scope) {
        for (const char* n : {"n_all", "n_jest", "n_nieskas", "n_niskie"})
            scope.declare(n, Value(0.0));
        scope.declare("NewVatSymb", Value(""));
        scope.declare("lPrzeliczac", Value(true));
    };
    run.arguments = [&](std::vector<Value>& a, const std::string& naz_b) {
        a[12] = block([&] {
            const bool ok = zmstawke(n_all, n_jest, n_niskie);
            // Copied to the variables of the same name after each card, because the review and its
            // key routine read the totals from there.
            memvar::assign("n_all", Value(n_all));
            memvar::assign("n_jest", Value(n_jest));
            memvar::assign("n_niskie", Value(n_niskie));
            return Value(ok);
        });
        // naz_b is captured by value because it is a parameter of the enclosing function, which
        // has returned by the time the generator calls this block.
        a[14] = block([&, naz_b] {
            n_all = n_jest = n_niskie = 0;
            for (const char* n : {"n_all", "n_jest", "n_niskie"}) memvar::assign(n, Value(0.0));
            if (!jaka_staw()) return Value(false);
            // The form comes first, then the check of the selection, then the table, so a run
            // refused at either of the first two steps creates no report table.
            if (!spr_selekcji(5) || !zrob_b_st(naz_b)) {
                // The lock the form took does not outlive a run that does not start.
                repricing_detail::give_back_form_lock();
                return Value(false);
            }
            return Value(true);
        });
        a[15] = block([naz_b] { return Value(daj_wydr1(naz_b)); });
    };
    return repricing_detail::run_generator(run);
}

namespace {
const expr::Registrar reg_gen_zm_vat("GEN_ZM_VAT",
                                     [](expr::Args&) { return Value(gen_zm_vat()); });
// The review passes its key routine as the name "ach_rap", so this registration is what connects
// the browse with the function. The mode arrives as a number in the first argument.
const expr::Registrar reg_ach_rap("ACH_RAP", [](expr::Args& a) {
    return Value(static_cast<double>(ach_rap(static_cast<int>(a[0].as_num()))));
});
}  // namespace

}  // namespace goods
