// The demo print forms and their templates (see demo_forms.h). Templates keep the Polish
// letters in backtick form, as template files do; the print engine converts them on output.
#include "platform/suite/demo_forms.h"

#include "platform/fs/files.h"

namespace platform::suite {

namespace {

// The invoice: the seller (the enterprise, at its branch's address) and the buyer with their
// tax numbers, the dates, the item table (name, unit, quantity, net price, net value, rate),
// the totals and the totals per rate, the form and term of payment.
const char* const kFaktura =
    "Sprzedawca: {b_on}<<SPRZEDAWCA>>{b_off}\n"
    "            #05 #06, #03 #04\n"
    "            NIP: #66   Tel.: #09\n"
    "&&08            Konto: #08\n"
    "\n"
    "                                          Data wystawienia: #01\n"
    "                                          Data sprzedax`y:   #67\n"
    "{e_on}FAKTURA VAT nr #11{e_off}\n"
    "                                          #37\n"
    "Nabywca:    #12(60)\n"
    "            #15 #16\n"
    "            #13 #14\n"
    "            NIP: #65\n"
    "Forma pl`atnos`ci: #50\n"
    "Termin pl`atnos`ci: #51\n"
    "~~Wartos`c` netto:  #22\n"
    "Podatek VAT:      #23\n"
    "{b_on}Do zapl`aty:      #36{b_off}\n"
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
    "#05 #06, #03 #04   NIP: #66\n"
    "\n"
    "{e_on}FAKTURA KORYGUJA`CA nr #11{e_off}   #37\n"
    "Data wystawienia: #01\n"
    "Do faktury #2c nr #2d z dnia #2e\n"
    "Nabywca: #12(60)\n"
    "         #15 #16, #13 #14\n"
    "         NIP: #65\n"
    "&&7DNabywca na fakturze korygowanej: #7D NIP: #7A\n"
    "~~#69 wartos`ci netto: #22\n"
    "#69 podatku VAT:      #23\n"
    "{b_on}#69 razem:          #36{b_off}\n"
    "Sl`ownie: #32\n"
    "#ST\n"
    "\n"
    "Wystawil`(a): #38\n"
    "~@\n";

const char* const kRachunek =
    "<<SPRZEDAWCA>>, #05 #06, #03 #04\n"
    "{b_on}RACHUNEK UPROSZCZONY nr #11{b_off}  z dnia #01\n"
    "Nabywca: #12\n"
    "~~Razem do zapl`aty: #36\n"
    "Sl`ownie: #32\n"
    "Wystawil`(a): #38\n"
    "~@\n";

const char* const kWydanie =
    "<<SPRZEDAWCA>>, #05 #06, #03 #04\n"
    "{b_on}WYDANIE ZEWNE`TRZNE nr #11{b_off}  z dnia #01\n"
    "Odbiorca: #12(60)\n"
    "          #15 #16, #13 #14\n"
    "~~Ilos`c` razem: #E6\n"
    "\n"
    "Wydal`(a): #38                    Odebral`(a): ......................\n"
    "~@\n";

// A warehouse document (a receipt, an internal document, an order, a stocktaking): the
// enterprise, the kind's name and number, the other party, the item table and its totals.
const char* const kMagazynowy =
    "{b_on}<<SPRZEDAWCA>>{b_off}\n"
    "#05 #06, #03 #04   NIP: #66\n"
    "\n"
    "{e_on}#2B nr #11{e_off}\n"
    "Data wystawienia: #01\n"
    "Kontrahent: #12(60)\n"
    "            #15 #16, #13 #14\n"
    "            NIP: #65\n"
    "~~Wartos`c` netto: #22\n"
    "Ilos`c` razem: #E6\n"
    "\n"
    "Wystawil`(a): #38                    Zatwierdzil`(a): ..................\n"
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
    };
    return forms;
}

std::string demo_form_code(const std::string& kind_symbol) {
    const std::string k = kind_symbol.substr(0, 2);
    if (k == "Fa" || k == "Fz") return "F";
    if (k == "Fk") return "K";
    if (k == "Ru" || k == "Sn" || k == "Ok") return "R";
    if (k == "Wz") return "W";
    return "";
}

bool write_demo_templates(const std::string& folder, const std::string& seller) {
    bool ok = true;
    for (const DemoForm& f : demo_forms()) {
        std::string szablon = f.szablon;
        for (size_t at; (at = szablon.find(kDemoSeller)) != std::string::npos;)
            szablon.replace(at, std::char_traits<char>::length(kDemoSeller), seller);
        std::string text;
        for (const char* c = szablon.c_str(); *c; ++c) {
            if (*c == '\n') text += '\r';
            text += *c;
        }
        ok = fs::writefile(folder + "/" + f.plik + ".txt", text) && ok;
    }
    return ok;
}

}  // namespace platform::suite
