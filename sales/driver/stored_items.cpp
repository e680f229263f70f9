// Loading a stored document's lines into the work table: an edit, a correction of modes 12 to
// 15, an advance invoice continuing a chain or a serial task works on a copy of the lines of
// the document named by _odnosnik. Prices follow a changed export status, an advance invoice's
// rates are settled with the operator, issued documents take their quantities off stock, and
// the totals are computed at the end.
#include <string>

#include "documents/checks_documents.h"
#include "documents/currency.h"
#include "documents/serial_errors.h"
#include "goods/adddata/item_data.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/purchase_copy.h"
#include "sales/sales.h"
#include "stock/records/records.h"

using namespace platform;
namespace mv = platform::memvar;

namespace sales {
namespace {

bool L(std::string_view name) {
    return mv::log(name);
}
double N(std::string_view name) {
    return mv::num(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}

// Throws instead of returning null, so the loader can hold plain references to its tables.
db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("RUN_DBEDIT", "the table " + std::string(alias) + " is not open");
    return *w;
}

// A value that is not text counts as no country, the same as a blank one.
bool oss_document() {
    const Value oss = mv::value("os_panstwo");
    return oss.is_char() && !alltrim(oss.str()).empty();
}

// Gives back what the lines loaded so far took off stock, after an automatic run failed.
void abandon_automatic() {
    // semaf_f takes no table and works on the selected one, so NAGLOWEK is selected for the call
    // and the guard then returns to the caller's table.
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        db::AreaGuard g(n->number());
        db::semaf_f();
    }
    auto clear_state = [] {
        mv::assign("czy_zam_wtorne", Value(false));
        mv::assign("zn_Mat", Value());
        mv::assign("zn_Mag", Value());
        mv::assign("nCena", Value());
    };
    // These documents took nothing off stock, so only the shared state is reset.
    if (L("czy_oferta") || L("czy_zamowienie") || L("no_stany")) {
        clear_state();
        return;
    }
    rap_anul();
    // Packaging goes first, and the goods are given back only if that succeeded or there is no
    // packaging. If the goods then fail, the second packaging call follows. The state is cleared
    // only after the goods were given back, so a failed return leaves it as it was.
    if (!L("czy_opak") || packaging::del_opak_s()) {
        if (stock::anuluj_stany(T("_typ"), L("czy_edycja"), T("_odnosnik")))
            clear_state();
        else if (L("czy_opak"))
            packaging::del_opak_s(true);
    }
}

// The task is read from the current record of fakt_ser and stays nil when that table is closed or
// has no such field.
void log_serial_error(const std::string& description) {
    Value task;
    if (db::WorkArea* f = db::areas().find("fakt_ser"); f && f->field_index("zadanie") >= 0)
        task = f->get(f->field_index("zadanie"));
    add_blad(task, Value("Tworzenie dokumentu"), Value(description), Value(1), Value(false));
}

}  // namespace

// Relies on the state load_stored_header fills: _odnosnik names the document, and _old_export is
// compared with _czy_export as it stands now. Each line is finished before the next is read: copy,
// goods card and rate, price, stock, amounts. Returns false when packaging or a mirror cannot be
// loaded, or when an automatic run fails its stock check or has counted errors.
bool load_stored_items() {
    // Value 1 is a serial run too, but it keeps the windows and questions; only 2 runs without
    // them.
    const bool automatic = N("nSeryjny") == 2;
    const double faktura = N("_faktura");
    const std::string old_export = T("_old_export"), new_export = T("_czy_export");
    const bool export_change = old_export != new_export;
    // Both T and W are export. N to T or W sets to_export, T or W to N sets to_domestic, and a
    // switch between T and W sets neither, which leaves export_change alone to mark it.
    const bool to_export = old_export == "N" && (new_export == "T" || new_export == "W");
    const bool to_domestic = new_export == "N" && (old_export == "T" || old_export == "W");
    const bool net = L("_czy_vat");
    const bool f_zalicz = L("f_zalicz");
    const bool p_vat = L("p_vat");
    const bool oss = oss_document();
    const bool foreign = documents::jestwaluta();
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& t = area("tymczas");

    // 1. A changed export status revalues every line.
    if (export_change) {
        tk::kom3(Value::array({Value("Zmieniono parametr dotycza`cy dokumentu eksportowego !"),
                               Value("Wszystkie pozycje dokumentu be`da` przeliczone"),
                               Value("zgodnie z tym parametrem")}),
                 0, 0, 3);
        // Zeroed because step 9 adds the discount up again line by line; the stored total would
        // otherwise be counted in twice.
        mv::assign("_bonifik_n", Value(0.0));
    }

    // 2. The packaging of an edited document.
    if (L("czy_edycja") && L("czy_opak")) {
        bool loaded;
        if (L("czy_pelu") && T("sp_dokpelu").find(T("_dokument")) != std::string::npos)
            loaded = packaging::pelu2tym(T("_odnosnik"));
        else
            loaded = packaging::przep_opak(T("_odnosnik"), false,
                                           !db::field_value(nag, "od_brutta").as_log(), net);
        if (!loaded) {
            // Leaving here ends the load, so the semaphore taken on the header is released for an
            // invoice, with NAGLOWEK selected for the call.
            if (L("czy_fakt")) {
                db::AreaGuard g(nag.number());
                db::semaf_f(true);
            }
            return false;
        }
        mv::assign("global_opak", Value(packaging::wart_opakow(db::field_text(nag, "odnosnik"))));
    }

    // 3. A mirror of a purchase document takes its lines from there.
    const Value mirror = mv::value("aLustrzane");
    Value progress, note;
    if (mirror.is_array()) {
        const Array& a = mirror.arr();
        // The mirror counts as a currency one only when its array has at least 12 elements and the
        // ninth is filled. The size test comes first and guards the index.
        const bool currency = a.size() >= 12 && !a[8].is_nil();
        if (!warehouse::koppozpz(a.size() > 0 ? a[0] : Value(), a.size() > 2 ? a[2] : Value(),
                                 currency))
            return false;
    } else {
        // 4. The stored lines in the order of enterprise, branch, reference and line number.
        db::WorkArea& p = area("pozycje");
        db::WorkArea& m = area("stan_mag");
        const std::string doc_key = suite::branch_key() + T("_odnosnik");
        const int p_order = p.order_number();
        p.set_order(1);
        double ile_rek = 0;
        // This seek serves only the progress bar: the line number of the record it finds becomes
        // the expected count.
        if (p.seek(Value(doc_key), false, true)) ile_rek = val(db::field_text(p, "nr_poz"));
        double lp = 0;
        if (!automatic) {
            note = tk::kom4(Value("odczyt danych ..."));
            progress = tk::initprogres();
        }
        // The operator's last answer, kept across lines: 0 not asked yet, 1 yes, 2 yes for all, 3
        // no, 4 no for all.
        int f_zmtow = 0;
        // The result is ignored because the loop condition checks enterprise, branch and reference
        // again, so a document without lines simply gives no passes. Line numbers are compared as
        // right-aligned text, where "    9" sorts before "   10".
        p.seek(Value(doc_key + str(1, 5)), true);
        while (!p.eof() &&
               db::field_text(p, "przeds") + db::field_text(p, "zaklad") == suite::branch_key() &&
               db::field_text(p, "odnosnik") == T("_odnosnik") &&
               db::field_text(p, "nr_poz") >= str(1, 5)) {
            auto f = [&](std::string_view name) { return db::field_value(p, name); };
            auto fn = [&](std::string_view name) { return db::field_num(p, name); };
            // An amount as the document holds it: in its currency when it has one.
            auto amount = [&](std::string_view home, std::string_view cur) {
                return foreign ? fn(cur) : fn(home);
            };
            // Writes to the current record of the work table, which is the one appended just
            // below; nothing in the loop may leave t on another record.
            auto put = [&](std::string_view name, const Value& v) { db::put_field(t, name, v); };

            // 5. Copy.
            t.append_blank();
            put("magazyn", f("magazyn"));
            put("material", f("material"));
            put("ilosc", f("ilosc"));
            // The earlier quantity is recorded only outside serial runs, and on an advance chain
            // only when editing a document that moves stock. In the other cases the field stays as
            // the new record has it.
            if (N("nSeryjny") == 0 && (!f_zalicz || (!L("no_stany") && L("czy_edycja"))))
                put("old_ilosc", f("ilosc"));
            for (const char* n : {"cena", "bon_proc", "ryczalt", "grupa", "nr_poz_gl", "powtyp",
                                  "powglow", "powwsp", "odn_dost", "dok_kauc"})
                put(n, f(n));
            // Counts the lines marked dok_kauc, on top of whatever the counter held before.
            if (f("dok_kauc").as_log()) mv::assign("psk_ile_ok", Value(N("psk_ile_ok") + 1));
            // Modes from 11 up do not carry over the order and delivery links of the source line.
            if (faktura < 11)
                for (const char* n : {"zamodn", "data_dost", "poz_dost"}) put(n, f(n));
            packaging::op_zap_przyw();

            // 6. The goods card and the line's rate.
            const std::string material = db::field_text(p, "material");
            const double magazyn = fn("magazyn");
            const Value stored_vat = f("vat_symbol");
            const int m_order = m.order_number();
            bool found;
            // With sp_ceny the price is part of the card's key, written 13 wide with 2 decimals,
            // so 12.5 is sought as "12.50" behind eight blanks. The price used is cena, not the
            // sale price. Without sp_ceny goods and warehouse are enough, in another order of the
            // table.
            if (L("sp_ceny")) {
                m.set_order(2);
                found = m.seek(Value(text::_pl(suite::branch_key() + "11" + material +
                                               str(fn("cena"), 13, 2) + str(magazyn, 3))));
            } else {
                m.set_order(4);
                found = m.seek(
                    Value(text::_pl(suite::branch_key() + "11" + material + str(magazyn, 3))));
            }
            // In this case the rate is settled here against the goods card, and step 7 must not
            // overwrite it when the export status is unchanged.
            const bool advance_rate = p_vat && faktura != 11 && f_zalicz;
            const Value card_vat = found ? db::field_value(m, "vat_symbol") : Value();
            if (found) {
                if (advance_rate) {
                    Value vat = stored_vat;
                    // Compared trimmed, so that padding alone does not raise the question.
                    if (alltrim(stored_vat.as_str()) != alltrim(card_vat.as_str())) {
                        // An answer for all (2 or 4) ends the questions for the rest of the
                        // document. After a single answer the next question opens on that same
                        // answer.
                        if (f_zmtow != 2 && f_zmtow != 4) {
                            const std::string first =
                                "Stawka na fakturze zaliczkowej: " + suite::getopsptu(stored_vat);
                            const int answer = tk::_alert(
                                Value("Zmienic` stawke` VAT na dokumencie?"),
                                Value::array({Value("Tak"), Value("Tak dla wszystkich"),
                                              Value("Nie"), Value("Nie dla wszystkch")}),
                                f_zmtow == 0 ? 1 : f_zmtow, Value(),
                                Value::array(
                                    {Value("Towar: " + alltrim(db::field_text(m, "material")) +
                                           " w mag.: " + alltrim(str(magazyn, 3))),
                                     Value(first),
                                     Value(padr("Stawka w magazynie:", 32) +
                                           suite::getopsptu(card_vat))}));
                            // Leaving the dialog without a choice counts as no for this line. Kept
                            // as 0 it would look like never asked, and the next question would
                            // open on yes again.
                            f_zmtow = answer == 0 ? 3 : answer;
                        }
                        vat = (f_zmtow == 1 || f_zmtow == 2) ? card_vat : stored_vat;
                    }
                    put("vat_symbol", vat);
                    f_poprzpoz(mv::value("PTUZalPop"), db::field_text(p, "nr_poz"));
                    put("old_vat", stored_vat);
                } else {
                    // The rate to compare with later: E where VAT is not used, the document's own
                    // rate for corrections from mode 12 up, and otherwise the rate now on the
                    // card. With VAT in mode 5, a line stored at one rate and a card at another
                    // keeps the card's here, while step 7 puts the stored one in vat_symbol.
                    put("old_vat", !p_vat ? Value("E") : faktura >= 12 ? stored_vat : card_vat);
                    if (oss) put("old_st_oss", f("id_st_oss"));
                }
                put("czy_brut", db::field_value(m, "czy_brut"));
                put("nazwa_mat", db::field_value(m, "nazwa_mat"));
                put("jm", db::field_value(m, "jm"));
                // Marks a recipe item only when prices are not part of the card's key, the card
                // lists components and its typ_rec is 2.
                put("czy_recep",
                    Value(!L("sp_ceny") && !alltrim(db::field_text(m, "skladniki")).empty() &&
                          db::field_num(m, "typ_rec") == 2));
                put("papierosy", Value(documents::czypapieros(material)));
            } else if (!automatic) {
                put("old_vat", stored_vat);
                if (oss) put("old_st_oss", f("id_st_oss"));
            } else {
                log_serial_error("Nie znaleziono " + text::_p(material) + " w mag. " +
                                 str(magazyn, 3));
            }
            m.set_order(1);
            (void)m_order;

            // 7. Sale price and rate by the export status.
            const double stored_price = amount("cena_sp", "wcena_sp");
            const std::string line_no = db::field_text(p, "nr_poz");
            if (to_export) {
                if (f_zalicz)
                    tk::kom3(Value::array(
                                 {Value("Faktura zaliczkowa."),
                                  Value("Niedozwolona zmiana dokumentu na fakture` eksportowa`"),
                                  Value("Ceny w pozycji: " + alltrim(line_no) +
                                        " nie be`da` przeliczone.")}),
                             0, 0, 5);
                // A net price is the same net in export; only a gross one loses its VAT.
                if (net) {
                    put("cena_sp", Value(stored_price));
                } else {
                    // The share is applied to the gross price, so it has to be the part of the
                    // gross that is tax, not the rate itself. For 23% in a gross price of 123.00
                    // it is about 18.70, which takes off 23.00 and leaves 100.00.
                    const double share = gross_share(oss ? suite::oss_rate_key(f("id_st_oss")) : stored_vat);
                    put("cena_sp", Value(stored_price - e_round(stored_price * share / 100, 2)));
                }
                // Export status T gives the rate symbol J; the other export status, W, gives E.
                put("vat_symbol", Value(new_export == "T" ? "J" : "E"));
            } else if (to_domestic) {
                if (f_zalicz)
                    tk::kom3(Value::array({Value("Faktura zaliczkowa."),
                                           Value("Niedozwolona zmiana dokumentu z faktury"),
                                           Value("eksportowej na zwykl`a`!"),
                                           Value("Ceny w pozycji: " + alltrim(line_no) +
                                                 " nie be`da` przeliczone.")}),
                             0, 0, 5);
                // The home rate comes from the card, so without a card nothing can be worked out:
                // price and rate stay as stored and the operator is told.
                if (found) {
                    put("vat_symbol", card_vat);
                    // A net price stays the net at home; only a gross one gains its VAT.
                    if (net) {
                        put("cena_sp", Value(stored_price));
                    } else {
                        // Here the rate is added to a price without tax, so the plain percentage
                        // is right: 100.00 at 23% becomes 123.00.
                        const double pct = suite::getprocptu(oss ? suite::oss_rate_key(f("id_st_oss")) : card_vat);
                        put("cena_sp", Value(stored_price + e_round(stored_price * pct / 100, 2)));
                    }
                } else {
                    tk::kom3(
                        Value::array(
                            {Value("Nie przeliczona cena sprzedax`y w pozycji: " + line_no + " !"),
                             Value("Brak towaru: " + material + " w magazynie nr " +
                                   str(magazyn, 3) + ".")}),
                        0, 0, 4);
                    put("cena_sp", Value(stored_price));
                    put("vat_symbol", stored_vat);
                    if (oss) put("id_st_oss", f("id_st_oss"));
                }
            } else if (export_change) {
                put("cena_sp", Value(stored_price));
                put("vat_symbol", Value(new_export == "T" ? "J" : "E"));
            } else {
                put("cena_sp", Value(stored_price));
                // With advance_rate the symbol was chosen in step 6, perhaps by the operator, and
                // writing the stored one would undo that answer.
                if (!advance_rate) {
                    put("vat_symbol", stored_vat);
                    if (oss) put("id_st_oss", f("id_st_oss"));
                }
            }

            // 8. Issued from the stored lines: the quantity is checked and taken off.
            if ((f_zalicz || N("nSeryjny") == 1 || automatic) && !L("no_stany")) {
                // The check takes no table and works on the selected one, so t is selected for it.
                db::AreaGuard g(t.number());
                if (!s_ok_ilosc(0, false, static_cast<int>(N("nSeryjny")))) {
                    zer_rek_tym();
                    // An operator's run continues with the next steps after the line is reset. An
                    // automatic run gives up the whole document, gives back what earlier lines
                    // took and restores the order of the stored lines before leaving.
                    if (automatic) {
                        abandon_automatic();
                        if (!note.is_nil()) tk::zwin(note);
                        p.set_order(p_order);
                        return false;
                    }
                }
            }

            // 9. The remaining amounts.
            if (faktura >= 12) put("old_kw_pod", Value(amount("kw_podatku", "wkw_podatk")));
            // Read back from the work table, so it is the price after step 7 and not the stored
            // one.
            const double cena_sp = db::field_num(t, "cena_sp");
            // A gross price changed by the export status makes the stored discounted price stale,
            // so it is worked out again: 100.00 with a 10 percent discount gives 90.00. In the
            // other cases the stored discounted price still fits.
            if (!net && (to_export || to_domestic))
                put("cena_pobon", Value(cena_sp - e_round(cena_sp * fn("bon_proc") / 100, 2)));
            else
                put("cena_pobon", Value(amount("cena_pobon", "wcena_pobo")));
            put("old_cena", Value(stored_price));
            double vat_amount;
            // The VAT follows the rate chosen above. Going back to domestic it is computed from
            // the line value, so 200.00 at 23% gives 46.00, or 0 for an OSS document. An edit
            // turned to export has none. An advance line whose rate differs from the earlier one
            // is recomputed on the current record. Otherwise the stored amount stays.
            if (to_domestic) {
                vat_amount =
                    oss ? 0
                        : e_round(amount("wartosc_p", "wwartosc_p") *
                                      suite::getprocptu(db::field_value(t, "vat_symbol")) / 100,
                                  2);
            } else if (to_export && L("czy_edycja")) {
                vat_amount = 0;
            } else if (advance_rate && alltrim(db::field_text(t, "old_vat")) !=
                                           alltrim(db::field_text(t, "vat_symbol"))) {
                db::AreaGuard g(t.number());
                vat_amount = wyl_vatpoz();
            } else {
                vat_amount = amount("kw_podatku", "wkw_podatk");
            }
            put("kw_podatku", Value(vat_amount));
            // An advance chain has its line values computed by _oblicz on the current record;
            // other documents take over the stored amounts. kw_podatku is written before this, so
            // it is already in the line when _oblicz runs.
            if (f_zalicz) {
                db::AreaGuard g(t.number());
                _oblicz(Value(6));
            } else {
                put("wart_obl", Value(amount("wart_obl", "wwart_obl")));
                put("bonifik_p", Value(amount("bonifik_p", "wbonifik_p")));
                put("wartosc_p", Value(amount("wartosc_p", "wwartosc_p")));
                put("wart_brut", Value(amount("wartosc_p", "wwartosc_p") +
                                       (foreign ? fn("wkw_podatk") : vat_amount)));
            }
            // Taken from the stored line, not from the work table, so it keeps the earlier value
            // even after _oblicz.
            put("old_cw", Value(amount("wartosc_p", "wwartosc_p")));
            if (oss) {
                Value* list = mv::find("os_dost_usl");
                const int poz = suite::getpozptu(suite::oss_rate_key(f("id_st_oss")));
                // The rate's position counts from 1, hence the minus 1, and 0 or less means no
                // entry. The entry is overwritten, so of several lines with one rate the last
                // gives the name and quantity.
                if (list && list->is_array() && poz > 0 &&
                    static_cast<size_t>(poz) <= list->arr().size() &&
                    list->arr()[poz - 1].is_array() && list->arr()[poz - 1].arr().size() >= 2) {
                    Array& entry = list->arr()[poz - 1].arr();
                    entry[0] = Value(text::_p(db::field_text(t, "nazwa_mat")));
                    entry[1] = f("ilosc");
                }
            }
            // Adds this line's discount, rounded per line: 3 pieces at 100.00 reduced to 90.00 add
            // 30.00. Step 1 set the starting value to 0.
            if (export_change)
                mv::assign(
                    "_bonifik_n",
                    Value(N("_bonifik_n") + e_round(db::field_num(t, "ilosc") *
                                                        (cena_sp - db::field_num(t, "cena_pobon")),
                                                    2)));

            p.skip(1);
            if (!automatic) tk::goprogres(++lp, ile_rek);
        }
        // Puts back the order the stored lines had before the loop.
        p.set_order(p_order);
    }

    // 10. Closing. The lines copied from a mirrored purchase document are priced as the
    // document is now and carry no additional data of their own: only the totals follow.
    if (!mirror.is_array()) {
        // Additional data is fetched for an edit or a correction from mode 12 up, both of which
        // work on the lines of the document _odnosnik names.
        if (L("czy_edycja") || faktura >= 12) goods::pdod2tmp(T("_odnosnik"));
        // Errors counted during the run reject the document only now, after all lines were tried.
        // The stock they took is given back and the additional data removed. An automatic run
        // opened no windows, so none has to be closed.
        if (automatic && N("blad_ok") > 0) {
            abandon_automatic();
            goods::pdoddel("");
            return false;
        }
        // od_brutta is true for a gross document and net is true for a net one, so equal values
        // mean the two disagree. A document stored as gross (true) and now net (true) is
        // converted; one stored as gross and still gross (true, false) is not.
        if (faktura == 3 && L("czy_edycja") && db::field_value(nag, "od_brutta").as_log() == net)
            przel_netto_br(net);
        if (export_change && N("_bonifik_n") != 0) show_bonifik(false, 38);
        // Nil in an automatic run, which opened no progress window.
        if (!progress.is_nil()) {
            tk::goprogres(1, 1);
            tk::zwin(progress);
        }
    }
    db::areas().select_area(t.number());
    t.go_top();
    // Reading the end of the table right after going to its top shows an empty table, for which no
    // totals are computed.
    if (!t.eof()) {
        daj_wart_vat(rodzaj_vat(), Value(!automatic));
    }
    // The earlier totals come from the stored header, not from the lines just revalued: a value of
    // 100.00 with 23.00 VAT gives 123.00.
    mv::assign("_old_wart",
               Value(db::field_num(nag, "wartosc") + db::field_num(nag, "kw_podatku")));
    mv::assign("_old_kw_pod", Value(db::field_num(nag, "kw_podatku")));
    if (!note.is_nil()) tk::zwin(note);
    return true;
}

}  // namespace sales
