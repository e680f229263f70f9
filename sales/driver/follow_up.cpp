// What follows a completed save, in a fixed order: the secondary receipt document of an
// invoice (once the save has given its locks back), then the cash drawer and the change, the
// deposit document, the e-invoice decision, the printout before the postings, the fiscal
// receipt of the secondary document, the exports, the track-and-trace report, and either the
// end of a document that is not posted or its postings with the marks written into the header.
//
// None of these steps undoes the saved document: a step that fails shows its message and the
// next one still runs. Only a fiscal receipt that could not be printed takes its secondary
// document away again and makes the invoice an ordinary document.
#include <filesystem>
#include <string>

#include "documents/currency.h"
#include "documents/editors.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/startup.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/rules/rules.h"
#include "sales/services/services.h"
#include "tax/tax.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

const char* const kNoReceipt = "   ";

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}
db::WorkArea& area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw platform::RuntimeError("WRITE_ALL", std::string(alias) + " is not open");
    return *w;
}

// One step of the follow-up: an error it raises is shown and the next step runs; the saved
// document stays saved.
template <class F>
void step(F&& f) {
    platform::tk::follow_up_step(std::forward<F>(f));
}

// The printout of the saved document (and the linked-packaging prints).
void printout(db::WorkArea& nag, int mode) {
    db::areas().select_area(nag.number());
    generuj_wyd();
    if (L("czy_pelu") && (mode == 1 || mode == 3) && L("no_stany"))
        packaging::t_dr_osw(T("_odnosnik"));
}

}  // namespace

std::string secondary_receipt(const SaveTotals& t) {
    if (T("wtorny_paragon") == kNoReceipt || T("wtorny_paragon").empty()) return {};
    mv::PrivateScope scope;
    if (!mv::find("_osoba_pr")) scope.declare("_osoba_pr");
    Value odn_parag = mv::value("_odnosnik");
    const int mode = static_cast<int>(N("_faktura"));
    const double npar_zal = !L("f_zalicz") || mode == 11 ? 0 : (t.czy_zamk_fz ? 2 : 1);
    db::WorkArea& nag = area("naglowek");
    db::KeepArea keep(&nag, db::KeepArea::kAll);
    documents::above::drukru(odn_parag, mv::value("wtorny_paragon"), mv::value("_osoba_pr"),
                             Value(false), Value(true), Value(), Value(npar_zal, 1, 0), Value(),
                             Value());
    const std::string result = platform::alltrim(odn_parag.as_str()).empty() ? "" : odn_parag.str();
    if (result.empty()) set("wtorny_paragon", Value(kNoReceipt));
    return result;
}

void follow_up(bool automat, SaveTotals& totals, const std::string& odn_parag) {
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& dok = area("dokument");
    const int mode = static_cast<int>(N("_faktura"));
    const bool has_receipt = T("wtorny_paragon") != kNoReceipt && !odn_parag.empty();
    // Whether a deposit document follows: decided (and asked, where it is asked) before the
    // change, so that the change asks for what the settlements will hold.
    const bool deposit_kind = (mode == 1 || mode == 3) && N("sp_psk_wys") > 0;
    if (deposit_kind && N("psk_ile_ok") > 0 && (!L("czy_edycja") || !L("psk_czy_dk"))) {
        if (N("sp_psk_wys") == 2)
            set("psk_czy_dk", Value(true));
        else
            set("psk_czy_dk",
                Value(!automat &&
                      platform::tk::decyzja(
                          true, Value("Chcesz wystawic` taki dokument?"), 0, 0,
                          Value::array({Value("Na dokument zostal`y wprowadzone opakowania "
                                              "kaucyjne."),
                                        Value("Mox`na utworzyc` dodatkowy dokument sprzedax`y"),
                                        Value("zawieraja`cy te opakowania.")}))));
    }
    const bool deposit_document = deposit_kind && L("psk_czy_dk") && N("psk_ile_ok") > 0;
    // The cash drawer and the change for the customer; the change window stays on the screen
    // until the printout and the receipt are done. It is for a payment at the counter in the
    // home currency: a cash payment, or a receipt (or an invoice with its receipt), whose cash
    // part beside another form is typed there; not for an invoice paid by transfer or card,
    // nor for a document in a foreign currency, whose payment the counter does not take.
    set("rob_to", Value(false));
    platform::tk::WindowGuard change_window;
    const bool at_counter =
        platform::suite::cash_form(T("_forma_plat")) || L("czy_parag") || has_receipt;
    if (!automat && L("sp_reszta") && !L("czy_oferta") && !L("czy_zamowienie") && !L("czy_kasa") &&
        mode >= 1 && mode <= 4 && at_counter && !documents::jestwaluta()) {
        if (L("otwier_szuf") && (L("czy_parag") || has_receipt)) {
            fiscal::_dfszuflady(true);
            set("otwier_szuf", Value(false));
        }
        // What the customer pays for the packaging is what reaches no packaging balance: a
        // receipt (its fiscal receipt) takes all its packaging; another document its deposit
        // packaging, which never goes onto a balance (settled by the deposit document that
        // follows it, or by this payment when none is made). The rest of the packaging goes to
        // the customer's packaging balance, not paid for, where the balances are kept; where
        // they are not it reaches no balance, and the customer pays for all of it. The deposit
        // packaging a deposit document settles is paid at that document's amount (its VAT of
        // its net value, not the gross unit price times the quantity).
        double wart_opak = 0;
        if (L("czy_opak")) {
            const std::string odn = T("_odnosnik");
            const bool fiscal_receipt = L("czy_parag") || has_receipt;
            wart_opak = fiscal_receipt || !packaging_reaches_balance()
                            ? packaging::wart_opakow(odn)
                            : packaging::wart_kaucji(odn);
            if (deposit_document && !fiscal_receipt)
                wart_opak += packaging::wart_dok_kauc(odn) - packaging::wart_kaucji(odn);
        }
        Value kw = mv::value("kw_zaplaty");
        const Value window = reszta(totals.do_zaplaty + wart_opak, kw);
        // The document's own payment is its own amount at most: a deposit document records the
        // payment of its deposit itself.
        if (deposit_document && kw.as_num() > totals.do_zaplaty)
            kw = Value(totals.do_zaplaty, 15, 2);
        set("kw_zaplaty", kw);
        if (!window.is_char()) change_window.reset(window);
    }
    // The deposit document of an invoice with deposit packaging.
    if (deposit_document) {
        db::KeepArea keep(&nag, db::KeepArea::kAll);
        step([] { dok_kaucyjne(T("_odnosnik")); });
    }
    int dok2ksef = 0;
    {
        db::KeepArea keep(&dok, db::KeepArea::kAll);
        dok.set_order(1);
        const std::string kind = db::field_text(nag, "dokument");
        if (dok.seek(Value(T("p_przds") + T("p_zkld") + kind))) {
            const double uwzg = db::field_num(dok, "uwzg_ksef");
            // An automatic run asks nothing: the kind's "ask" makes no file there; nor is it
            // asked while the file cannot be made.
            dok2ksef = uwzg == 2 || (uwzg == 1 && !automat && tax::ksef_rap_fa_built() &&
                                     platform::tk::decyzja(
                                         true, Value("Chcesz utworzyc` plik XML dla dokumentu?")))
                           ? 2
                           : 1;
        } else {
            platform::tk::kom3(Value("Nie znalezionow w bazie DOKUMENT.dbf dokumentu: " + kind), 0,
                               0, 3);
        }
    }
    const bool drukuj = L("czy_dr_dok") && (N("nSeryjny") == 0 || L("lWydrSer"));
    if (drukuj && !L("sp_wydr_sp") && dok2ksef == 1) step([&] { printout(nag, mode); });
    // The fiscal receipt of the secondary document; a receipt not printed takes its document
    // away again and the invoice becomes an ordinary document.
    const uint32_t rek_nagl = nag.recno();
    if (has_receipt && !automat && !fiscal::_druk_parag(odn_parag)) {
        // The invoice stays marked with its receipt while the receipt document stays.
        bool deleted = false;
        step([&] { deleted = fiscal::del_parag(odn_parag, true); });
        nag.go_to(rek_nagl);
        db::AreaGuard g(nag.number());
        if (deleted && db::_rec_lock()) {
            db::put_field(nag, "wtorny", Value(0.0, 1, 0));
            db::put_field(nag, "opis", Value(std::string(50, ' ')));
            db::_db_unlock(0);
        }
    }
    change_window.close();
    // The exports, each deciding by its own settings.
    nag.go_to(rek_nagl);
    db::areas().select_area(nag.number());
    step([] { documents::above::wystaw_xmldok(); });
    step([] { documents::above::wystaw_pcmdok(); });
    step([] { documents::above::wystaw_vardok(); });
    step([] { documents::above::wystaw_pssdok(); });
    step([] { documents::above::wyst_vxmld(); });
    // The track-and-trace report of a sale of stock on a non-fiscal kind.
    nag.go_to(rek_nagl);
    {
        db::KeepArea keep(&dok, db::KeepArea::kAll);
        dok.set_order(1);
        const std::string kind = db::field_text(nag, "dokument");
        if ((mode == 1 || mode == 3) && dok.seek(Value(T("p_przds") + T("p_zkld") + kind)) &&
            db::field_text(dok, "magazyn") == "3" && db::field_text(dok, "fiskalny") == "0") {
            const bool czy_nic = db::field_value(nag, "czy_nic").as_log(false);
            const std::string dokiwz = T("ttr_dokiwz");
            if (!czy_nic) step([] { platform::suite::ttrace_report("Wz", T("_odnosnik")); });
            if (std::filesystem::exists("TTRACE.TST"))
                platform::tk::kom3(Value::array({Value("T-Trace integracja"),
                                                 Value("naglowek->dokument = " + kind),
                                                 Value("ttr_dokiwz = " + dokiwz)}));
            if (dokiwz.find(kind) == std::string::npos) {
                const bool flag = czy_nic && db::field_num(nag, "wtorny") == 1;
                step([flag] { platform::suite::ttrace_report("Fa", T("_odnosnik"), flag); });
            }
        }
    }
    nag.go_to(rek_nagl);
    // The marks written into the saved header: those of this save's postings, and of a
    // document saved again those of the postings made before that this save did not make
    // again (declined now, or nothing passed on). They still stand, and a statement must not
    // post them a second time.
    Value tab_przes = Value::array({Value(0), Value(false), Value(0), Value(0), Value(0)});
    auto write_marks = [&] {
        keep_marks(tab_przes, totals.stored_marks);
        // The saved header may have been left by the postings: found again by its reference.
        db::KeepArea keep(&nag, db::KeepArea::kOrder);
        nag.set_order(3);
        if (nag.seek(Value(T("p_przds") + T("p_zkld") + T("_odnosnik")))) {
            db::areas().select_area(nag.number());
            step([&] { pisz_znaczniki(tab_przes); });
        }
    };
    if (T("czy_przesyly") == "nie" || N("nSeryjny") != 0 || mv::value("aLustrzane").is_array()) {
        if (L("czy_zamowienie")) orders::errorplik(T("_odnosnik"), true, false);
        if (dok2ksef == 2) step([] { tax::ksef_rap_fa(T("_odnosnik")); });
        // Not passed on now: a document saved again under other data than its settlement stands
        // under is no longer marked as passed.
        if (T("czy_przesyly") == "nie") step([&] { settlement_not_passed_on(tab_przes); });
        write_marks();
        return;
    }
    // The postings, their marks collected for the saved header.
    {
        db::KeepArea keep(&nag, db::KeepArea::kRecord);
        if (platform::tk::follow_up_step([&] { post_saved_document(tab_przes, totals); }))
            platform::suite::postings_posted();
    }
    if (dok2ksef == 2) step([] { tax::ksef_rap_fa(T("_odnosnik")); });
    if (drukuj && (dok2ksef == 2 || L("sp_wydr_sp"))) step([&] { printout(nag, mode); });
    write_marks();
    platform::suite::end_postings();
    db::areas().select_area(area("stan_mag").number());
    if (N("_faktura") == 11 && L("sa_wt_kor") && mv::find("odn_fisk"))
        set("odn_fisk", mv::value("_odnosnik"));
    step([] {
        platform::fs::raport(6003,
                             T("_dokument") + " Nr " + platform::alltrim(T("text_dowodu")) +
                                 " | Data dok.:" + platform::dtoc(mv::value("_data_dok").date()));
    });
    set("psk_ile_ok", Value(0));
    set("psk_czy_dk", Value(false));
}

}  // namespace sales
