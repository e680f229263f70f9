// The bank account an exported document carries: the first filled-in one of the branch's or
// the customer's six, or one the operator picks from a list when the setting says so. In a
// selection run an answer may be kept for the rest of the run, each for its own party: in the XML
// formats _xml_konto (the branch's account) and _xml_kontk (one entry per customer), in the
// PC-Market file _pcm_konto (the branch's bank) and _pcm_kontk (one entry per customer); at most
// kMaxCustomers customers. Nothing is written to a file. A bank or account field a table does not
// keep reads as empty.
#include "exchange/edi/edi_export.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

constexpr size_t kMaxCustomers = 4000;
const char* const kKonto[] = {"konto", "konto1", "konto2", "konto3", "konto4", "konto5"};
const char* const kBank[] = {"bank", "bank1", "bank2", "bank3", "bank4", "bank5"};

db::WorkArea& table(const std::string& alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw std::runtime_error("no table " + alias);
    return *w;
}

// "Use it for every document of the run?" with its lines; true for "Tak".
bool for_all(const std::string& question, Array lines) {
    return tk::_alert(Value(question), Value::array({Value("Tak"), Value("Nie")}), 1, Value(),
                      Value::array(std::move(lines))) == 1;
}

// A bank or account field; "" where the table keeps fewer than six (the customer register holds
// one account, the branch one bank name for its six accounts).
std::string held(db::WorkArea& w, const char* field) {
    return db::has_field(w, field) ? db::field_text(w, field) : "";
}

Value pair(const std::string& bank, const std::string& konto) {
    return Value::array({Value(alltrim(bank)), Value(alltrim(konto))});
}

std::string header_customer() {
    db::WorkArea* n = db::areas().find("naglowek");
    return n ? db::field_text(*n, "kontrahent") : "";
}

}  // namespace

namespace {

// The customer's account kept in an XML run: its entry in _xml_kontk, "" when none.
std::string kept_customer_account() {
    const Value* k = memvar::find("_xml_kontk");
    if (!k || !k->is_array()) return "";
    const std::string kod = header_customer();
    for (const Value& e : k->arr())
        if (e.is_array() && e.arr().size() >= 2 && e.arr()[0].is_char() &&
            e.arr()[0].str() == kod && e.arr()[1].is_char())
            return e.arr()[1].str();
    return "";
}

}  // namespace

std::string ustal_konto(const std::string& alias, const std::string& nag_txt, bool lGenerator) {
    // An answer kept for the run belongs to its party: the branch's account never serves as a
    // customer's, nor one customer's as the branch's or another customer's.
    const bool branch = lower_ascii(alias) == "zaklad";
    if (lGenerator) {
        if (branch) {
            const Value* kept = memvar::find("_xml_konto");
            if (kept && kept->is_char() && !kept->str().empty()) return kept->str();
        } else if (std::string kept = kept_customer_account(); !kept.empty()) {
            return kept;
        }
    }
    db::WorkArea& w = table(alias);
    std::vector<std::string> konta;
    for (const char* f : kKonto) {
        const std::string k = alltrim(held(w, f));
        if (!k.empty()) konta.push_back(k);
    }
    if (konta.empty()) return "";
    if (memvar::num("xml_konto") == 1 || konta.size() < 2) return konta.front();
    tk::MenuOptions o;
    o.title = "Wybierz konto " + nag_txt;
    int n = tk::menu(konta, o);
    if (n < 1) n = 1;
    const std::string chosen = konta[static_cast<size_t>(n) - 1];
    Value* customers = branch ? nullptr : memvar::find("_xml_kontk");
    if (lGenerator &&
        (branch ||
         (customers && customers->is_array() && customers->arr().size() < kMaxCustomers)) &&
        for_all("Czy ux`yc` go dla wszystkich przetwarzanych dokumento`w ?",
                {Value("Wybral`es` dla " + nag_txt + " numer konta:"), Value(chosen)})) {
        if (branch)
            memvar::assign("_xml_konto", Value(chosen));
        else
            customers->arr().push_back(Value::array({Value(header_customer()), Value(chosen)}));
    }
    return chosen;
}

int bank_domyslny() {
    const Value* k = memvar::find("_pcm_kontk");
    if (!k || !k->is_array() || k->arr().empty()) return 0;
    const Array& a = k->arr();
    if (!a[0].is_array() || a[0].arr().empty() || !a[0].arr()[0].is_char()) return 0;
    const std::string kod = header_customer();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].is_array() && !a[i].arr().empty() && a[i].arr()[0].is_char() &&
            a[i].arr()[0].str() == kod)
            return static_cast<int>(i) + 1;
    return 0;
}

Value ustal_bank(const std::string& alias, bool lGenerator) {
    const bool branch = lower_ascii(alias) == "zaklad";
    const std::string nag_txt = branch ? "zakl`adu" : "kontrahenta";
    const double setting = memvar::num(branch ? "pcm_konto" : "pcm_kontok");
    if (lGenerator && branch) {
        const Value* p = memvar::find("_pcm_konto");
        if (p && p->is_array() && p->arr().size() >= 2 &&
            (!alltrim(p->arr()[0].str()).empty() || !alltrim(p->arr()[1].str()).empty()))
            return pair(p->arr()[0].str(), p->arr()[1].str());
    }
    if (lGenerator && !branch) {
        const Value* k = memvar::find("_pcm_kontk");
        if (k && k->is_array()) {
            if (const int at = bank_domyslny(); at > 0) {
                const Array& e = k->arr()[static_cast<size_t>(at) - 1].arr();
                return pair(e.size() > 1 ? e[1].str() : "", e.size() > 2 ? e[2].str() : "");
            }
        }
    }
    db::WorkArea& w = table(alias);
    std::vector<std::pair<std::string, std::string>> pary;
    for (size_t i = 0; i < 6; ++i) {
        const std::string b = held(w, kBank[i]), k = held(w, kKonto[i]);
        if (!alltrim(b).empty() || !alltrim(k).empty()) pary.emplace_back(b, k);
    }
    if (pary.empty()) return pair("", "");
    if (setting == 1 || pary.size() == 1) return pair(pary[0].first, pary[0].second);
    const std::string skrot = branch ? "" : alltrim(db::field_text(w, "skrot"));
    std::vector<std::string> rows;
    for (const auto& p : pary) rows.push_back(alltrim(p.first));
    tk::MenuOptions o;
    o.title = branch ? "Wybierz bank " + nag_txt : "Kontrahent: " + skrot + ", wybierz bank";
    o.extra_keys = {term::K_F2};
    int n = 1;
    for (;;) {
        o.current = n;
        tk::StatlineGuard help("F2-Konto banku");
        n = tk::menu(rows, o);
        if (n >= 1 && term::lastkey() == term::K_F2) {
            // The account of the highlighted bank, until a key.
            const Value colour = term::k_set_zestaw(Value(38));
            {
                tk::WindowGuard win(tk::_rozwin(
                    -2, 10 + n, 7, 13 + n, 73,
                    "Bank: " + alltrim(pary[static_cast<size_t>(n) - 1].first), Value(38)));
                term::devpos(12 + n, 9);
                term::devout("Konto: ");
                term::devpos(12 + n, 16);
                term::devout(alltrim(pary[static_cast<size_t>(n) - 1].second));
                tk::StatlineGuard wait("Nacis`nij dowolny klawisz ...");
                term::inkey(0);
            }
            term::k_set_zestaw(colour);
            continue;
        }
        break;
    }
    if (n < 1) n = 1;
    const auto& [bank, konto] = pary[static_cast<size_t>(n) - 1];
    if (lGenerator && branch) {
        if (for_all("Czy ux`yc` go dla wszystkich przetwarzanych dokumento`w ?",
                    {Value("Wybral`es` dla " + nag_txt + " konto:"), Value(alltrim(bank)),
                     Value(alltrim(konto))}))
            memvar::assign("_pcm_konto", pair(bank, konto));
    } else if (lGenerator) {
        Value* k = memvar::find("_pcm_kontk");
        if (k && k->is_array() && k->arr().size() < kMaxCustomers &&
            for_all("Chcesz go ux`yc` dla pozostal`ych przetwarzanych dokumento`w ?",
                    {Value("Wybral`es` dla " + nag_txt + ": " + skrot + " konto:"),
                     Value(alltrim(bank)), Value(alltrim(konto)),
                     Value("Mox`na go ux`yc` dla tego kontrahenta"),
                     Value("we wszystkich przetwarzanych dokumentach")})) {
            Value entry = Value::array(
                {Value(header_customer()), Value(alltrim(bank)), Value(alltrim(konto))});
            Array& a = k->arr();
            const bool initial = a.size() == 1 && a[0].is_array() && a[0].arr().size() == 3 &&
                                 a[0].arr()[0].str().empty() && a[0].arr()[1].str().empty() &&
                                 a[0].arr()[2].str().empty();
            if (initial)
                a[0] = entry;
            else
                a.push_back(entry);
        }
    }
    return pair(bank, konto);
}

}  // namespace exchange
