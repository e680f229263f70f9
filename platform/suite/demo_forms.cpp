// The demo print forms and their templates (see demo_forms.h). Templates keep the Polish
// letters in backtick form, as template files do; the print engine converts them on output.
#include "platform/suite/demo_forms.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "platform/core/value.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/text/polish.h"

namespace platform::suite {

namespace {

// The invoice: the seller (the enterprise, at its branch's address) and the buyer with their
// tax numbers, the dates, the item table (name, unit, quantity, net price, net value, rate),
// the totals and the totals per rate, the form and term of payment. The totals' codes stand
// where their fixed widths line up on paper, where a backtick letter takes one column.
const char* const kFaktura =
    "Sprzedawca: {b_on}<<SPRZEDAWCA>>{b_off}\n"
    "            #05 #06, #03#04\n"
    "            NIP: #66   Tel.: #09\n"
    "&&08            Konto: #08\n"
    "\n"
    "                                          Data wystawienia: #01\n"
    "                                          Data sprzedax`y:   #67\n"
    "{e_on}FAKTURA VAT nr #1A{e_off}\n"
    "                                          #37\n"
    "Nabywca:    #12(60)\n"
    "            #15 #16\n"
    "            #13#14\n"
    "            NIP: #65\n"
    "Forma pl`atnos`ci: #50\n"
    "Termin pl`atnos`ci: #51\n"
    "~~Wartos`c` netto:    #22\n"
    "Podatek VAT:      #23\n"
    "{b_on}Do zapl`aty:       #36{b_off}\n"
    "Sl`ownie: #32\n"
    "&&4eZwolnienie z VAT: #4e\n"
    "Stawka                  Netto              VAT           Brutto\n"
    "#ST\n"
    "#ae\n"
    "\n"
    "Wystawil`(a): #38\n"
    "~@\n";

const char* const kKorekta =
    "{b_on}<<SPRZEDAWCA>>{b_off}\n"
    "#05 #06, #03#04   NIP: #66\n"
    "\n"
    "{e_on}FAKTURA KORYGUJA`CA nr #1A{e_off}   #37\n"
    "Data wystawienia: #01\n"
    "Do faktury #2c nr #2d z dnia #2e\n"
    "Nabywca: #12(60)\n"
    "         #15 #16, #13#14\n"
    "         NIP: #65\n"
    "&&7DNabywca na fakturze korygowanej: #7D NIP: #7A\n"
    "~~#69 wartos`ci netto:   #22\n"
    "#69 podatku VAT:      #23\n"
    "{b_on}#69 razem:            #36{b_off}\n"
    "Sl`ownie: #32\n"
    "#ST\n"
    "\n"
    "Wystawil`(a): #38\n"
    "~@\n";

const char* const kRachunek =
    "<<SPRZEDAWCA>>, #05 #06, #03#04\n"
    "{b_on}RACHUNEK UPROSZCZONY nr #1A{b_off}  z dnia #01\n"
    "Nabywca: #12\n"
    "~~Razem do zapl`aty: #36\n"
    "Sl`ownie: #32\n"
    "Wystawil`(a): #38\n"
    "~@\n";

const char* const kWydanie =
    "<<SPRZEDAWCA>>, #05 #06, #03#04\n"
    "{b_on}WYDANIE ZEWNE`TRZNE nr #1A{b_off}  z dnia #01\n"
    "Odbiorca: #12(60)\n"
    "          #15 #16, #13#14\n"
    "~~Ilos`c` razem: #E6\n"
    "\n"
    "Wydal`(a): #38                    Odebral`(a): ......................\n"
    "~@\n";

// A warehouse document (a receipt, an internal document, an order, a stocktaking): the
// enterprise, the kind's name and number, the other party, the item table and its totals.
const char* const kMagazynowy =
    "{b_on}<<SPRZEDAWCA>>{b_off}\n"
    "#05 #06, #03#04   NIP: #66\n"
    "\n"
    "{e_on}#2B nr #1A{e_off}\n"
    "Data wystawienia: #01\n"
    "Kontrahent: #12(60)\n"
    "            #15 #16, #13#14\n"
    "            NIP: #65\n"
    "~~Wartos`c` netto: #22\n"
    "Ilos`c` razem: #E6\n"
    "\n"
    "Wystawil`(a): #38                    Zatwierdzil`(a): ..................\n"
    "~@\n";

// A stocktaking: the enterprise, the kind's name and number, the day of the count, the counted
// goods and their value.
const char* const kInwentaryzacja =
    "{b_on}<<SPRZEDAWCA>>{b_off}\n"
    "#05 #06, #03#04   NIP: #66\n"
    "\n"
    "{e_on}#2B nr #1A{e_off}\n"
    "Data spisu: #01\n"
    "~~Wartos`c` spisu: #22\n"
    "Ilos`c` razem: #E6\n"
    "\n"
    "Spisal`(a): #38                    Sprawdzil`(a): ..................\n"
    "~@\n";

}  // namespace

const std::vector<DemoForm>& demo_forms() {
    static const std::vector<DemoForm> forms = {
        {"F", "Faktura VAT", "FAKTURA", kFaktura},
        {"K", "Faktura koryguja`ca", "KOREKTA", kKorekta},
        {"R", "Rachunek uproszczony", "RACHUNEK", kRachunek},
        {"W", "Wydanie zewne`trzne", "WYDANIE", kWydanie},
        // The warehouse editor's default formats of its documents, one template for all.
        {"x", "Wydanie wewne`trzne", "MAGAZYN", kMagazynowy},
        {"w", "Przyje`cie wewne`trzne", "MAGAZYN", kMagazynowy},
        {"v", "Przyje`cie zewne`trzne", "MAGAZYN", kMagazynowy},
        {"y", "Zwrot do dostawcy", "MAGAZYN", kMagazynowy},
        // The stocktaking kind's own format.
        {"i", "Inwentaryzacja", "INWENT", kInwentaryzacja},
    };
    return forms;
}

std::string demo_form_code(const std::string& kind_symbol) {
    const std::string k = kind_symbol.substr(0, 2);
    if (k == "Fa" || k == "Fz" || k == "Fs") return "F";
    if (k == "Fk" || k == "Kv" || k == "Zw" || k == "Ks") return "K";
    if (k == "Ru" || k == "Sn" || k == "Ok" || k == "Os") return "R";
    if (k == "Wz" || k == "Ws") return "W";
    if (k == "In") return "i";
    return "";
}

namespace {

// The templates, the seller's name in place of its mark; only those the folder lacks unless
// every one is written anew.
bool write_templates(const std::string& folder, const std::string& seller, bool missing_only) {
    bool ok = true;
    for (const DemoForm& f : demo_forms()) {
        const std::string path = folder + "/" + f.plik + ".txt";
        if (missing_only && !db::find_file_nocase(folder, f.plik + ".txt").empty()) continue;
        std::string szablon = f.szablon;
        for (size_t at; (at = szablon.find(kDemoSeller)) != std::string::npos;)
            szablon.replace(at, std::char_traits<char>::length(kDemoSeller), seller);
        std::string text;
        for (const char* c = szablon.c_str(); *c; ++c) {
            if (*c == '\n') text += '\r';
            text += *c;
        }
        ok = fs::writefile(path, text) && ok;
    }
    return ok;
}

}  // namespace

bool write_demo_templates(const std::string& folder, const std::string& seller) {
    return write_templates(folder, seller, false);
}

bool add_default_forms(const std::string& enterprise_code, const std::string& branch_code) {
    const std::string enterprise = normalise_enterprise_code(enterprise_code);
    const std::string branch = normalise_branch_code(branch_code);
    const std::string folder = fs::map_path(przeds_path(enterprise));
    // A folder made for a part of the tables only (a test's) has no forms to take them.
    if (!table_exists(folder, "POZ_FAKT") || !table_exists(folder, "POZ_FA1")) return true;
    // The item table's columns: line, position, width and alignment, and the heading: the goods
    // name as wide as the rest lets it be in 80 columns, the price before the discount, the
    // discount percent and the value after it.
    static const struct {
        const char* p;
        const char* def;
        const char* n;
        const char* heading;
    } columns[] = {{"p1", "1.0103  ", "n1", "Lp"},         {"p2", "1.0233l ", "n2", "Nazwa towaru"},
                   {"p4", "1.0309  ", "n4", "Ilos`c`"},    {"p3", "2.0309  ", "n3", "Jm"},
                   {"p5", "1.0410  ", "n5", "Cena netto"}, {"p7", "2.0410  ", "n7", "Rabat %"},
                   {"p9", "1.0510  ", "n9", "Wart.netto"}, {"p10", "2.0510  ", "n10", "VAT"}};
    append_to_table(folder, "POZ_FAKT", [&](db::WorkArea& w) {
        for (const DemoForm& d : demo_forms()) {
            append(w);
            for (auto [field, v] : std::initializer_list<std::pair<const char*, Value>>{
                     {"przeds", Value(enterprise)},
                     {"zaklad", Value(branch)},
                     {"odnosnik", Value("DEMO" + d.code)},
                     {"rodz_fa", Value(d.code)},
                     {"nazwa_fa", Value(text::_p(d.nazwa))},
                     {"plik", Value(d.plik)},
                     {"dlugosc", Value(80)},
                     {"ramki", Value(1)},
                     {"czy_otocz", Value(true)},
                     {"obetnij_n", Value(false)},
                     {"obetnij_s", Value(false)},
                     {"czy_tabela", Value(true)},
                     {"czy_spacja", Value(true)}})
                put(w, field, v);
            for (const auto& c : columns) {
                put(w, c.p, Value(c.def));
                put(w, c.n, Value(c.heading));
            }
        }
    });
    append_to_table(folder, "POZ_FA1", [&](db::WorkArea& w) {
        for (const DemoForm& d : demo_forms()) {
            append(w);
            put(w, "przeds", Value(enterprise));
            put(w, "zaklad", Value(branch));
            put(w, "odnosnik", Value("DEMO" + d.code));
        }
    });
    const std::optional<Enterprise> e = find_enterprise(enterprise);
    return write_templates(folder, e ? e->name : std::string(), true);
}

}  // namespace platform::suite
