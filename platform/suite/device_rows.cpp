// The rows of the device dictionaries a new enterprise folder starts with, which the program
// only reads: the label field catalogue ETIPOLA and the collector kinds KOLE_SLO.
//
// ETIPOLA invariants the label screens and the label data rely on: rows numbered 0, 1, 2 ...
// without gaps (the row's position in the index is its number); 0 is "no field"; a caption
// beginning with "-" is a separator row that cannot be chosen; 69 to 78 are the ten slots of
// the goods' additional data (expression "brak"); every number fits two digits. An expression
// reads only fields of STAN_MAG, POZYCJE and ZAKLAD or calls JMJEDN, CJEDN and CSPCZ (the
// label data refuses anything else).
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/suite/datafolder.h"

namespace platform::suite {
namespace {

struct LabelField {
    const char* nazwa;
    std::string pole;
    const char* znacznik = " ";
};

std::vector<LabelField> label_fields() {
    std::vector<LabelField> f = {
        {"Brak pola", "''"},
        {"--- Dane towaru ---", "''"},
        {"Skro`t towaru", "stan_mag->material"},
        {"Nazwa towaru", "stan_mag->nazwa_mat"},
        {"Numer magazynu", "stan_mag->magazyn"},
        {"Rodzaj towaru", "stan_mag->grupa"},
        {"Jednostka miary", "stan_mag->jm"},
        {"Stawka VAT", "stan_mag->vat_symbol"},
        {"Cena sprzedax`y 1 netto", "stan_mag->cena1", "n"},
        {"Cena sprzedax`y 2 netto", "stan_mag->cena2", "n"},
        {"Cena sprzedax`y 3 netto", "stan_mag->cena3", "n"},
        {"Cena sprzedax`y 1 brutto", "stan_mag->cena1", "b"},
        {"Cena sprzedax`y 2 brutto", "stan_mag->cena2", "b"},
        {"Cena sprzedax`y 3 brutto", "stan_mag->cena3", "b"},
        {"PLU", "stan_mag->plu"},
        {"Nazwa fiskalna", "stan_mag->nazwa_fis"},
        {"Kod kreskowy", "stan_mag->kodpaskowy"},
        {"PKWiU", "stan_mag->pkwiu"},
        {"SWW", "stan_mag->sww"},
        {"Uwagi", "stan_mag->uwagi"},
        {"Waluta", "stan_mag->waluta"},
        {"Ilos`c` wg stanu mag.", "stan_mag->ilosc"},
        {"Waga netto", "stan_mag->waga_net"},
        {"Waga brutto", "stan_mag->waga_brut"},
        {"--- Dane pozycji dokumentu ---", "''"},
        {"Ilos`c` z pozycji", "pozycje->ilosc"},
        {"Cena zakupu z pozycji", "pozycje->cena"},
        {"Data dokumentu", "pozycje->data_dok"},
        {"Cena sprzedax`y z pozycji", "pozycje->cena_sp"},
        {"--- Dane zakl`adu ---", "''"},
        {"Nazwa zakl`adu", "zaklad->nazwa"},
        {"Nazwa zakl`adu (cd.)", "zaklad->nazwa2"},
        {"Kod pocztowy", "zaklad->kod"},
        {"Miejscowos`c`", "zaklad->miasto"},
        {"Ulica", "zaklad->ulica"},
        {"Nr domu", "zaklad->nr_d"},
        {"Telefon", "zaklad->tel"},
        {"NIP zakl`adu", "zaklad->nip"},
        {"--- Ceny jednostkowe ---", "''"},
    };
    for (int k = 1; k <= 3; ++k) f.push_back({nullptr, "jmjedn( " + std::to_string(k) + " )"});
    for (int k = 1; k <= 3; ++k)
        for (const char* kind : {"n", "b"})
            f.push_back({nullptr, "cjedn( " + std::to_string(k) + ", '" + kind + "' )"});
    f.push_back({"--- Cze`s`ci cen ---", "''"});
    for (int k = 1; k <= 3; ++k)
        for (const char* kind : {"n", "b"})
            for (const char* part : {"zl", "gr"})
                f.push_back({nullptr,
                             "cspcz( " + std::to_string(k) + ", '" + kind + "', '" + part + "' )"});
    return f;
}

// The caption of a computed row (those given without one above).
std::string computed_caption(const std::string& pole) {
    const char which = pole[pole.find('(') + 2];
    const bool gross = pole.find("'b'") != std::string::npos;
    const std::string kind = gross ? " brutto" : " netto";
    if (pole.rfind("jmjedn", 0) == 0) return std::string("Jednostka ceny jedn. ") + which;
    if (pole.rfind("cjedn", 0) == 0) return std::string("Cena jedn. ") + which + kind;
    const bool zl = pole.find("'zl'") != std::string::npos;
    return std::string("Cena ") + which + kind + (zl ? " - zl`ote" : " - grosze");
}

}  // namespace

void fill_label_fields(db::WorkArea& w) {
    std::vector<LabelField> f = label_fields();
    constexpr int kFirstSlot = 69, kSlots = 10;
    int n = 0;
    auto row = [&](const std::string& nazwa, const std::string& pole, const char* znacznik) {
        append(w);
        put(w, "parametr", Value(padl(std::to_string(n), 3)));
        put(w, "nazwa", Value(nazwa));
        put(w, "pole", Value(pole));
        put(w, "znacznik", Value(znacznik));
        ++n;
    };
    for (const LabelField& x : f)
        row(x.nazwa ? std::string(x.nazwa) : computed_caption(x.pole), x.pole, x.znacznik);
    while (n < kFirstSlot - 1) row("-", "''", " ");
    row("--- Dane dodatkowe ---", "''", " ");
    for (int s = 1; s <= kSlots; ++s) row("Dana dodatkowa " + std::to_string(s), "brak", " ");
}

void fill_collector_kinds(db::WorkArea& w) {
    struct Kind {
        const char* kodslo;
        const char* nazwa;
        int applications;
    };
    static const Kind kKinds[] = {{" 10  1", "CTP CipherLab C8000", 8},
                                  {" 10  2", "Metrologic SCANPAL 2", 4},
                                  {" 10  3", "CipherLab CPT 711", 4}};
    for (const Kind& k : kKinds) {
        std::string programy;
        for (int a = 1; a <= k.applications; ++a) {
            if (a > 1) programy += '|';
            programy += std::to_string(a);
        }
        append(w);
        put(w, "kodslo", Value(k.kodslo));
        put(w, "nazwa", Value(k.nazwa));
        put(w, "programy", Value(programy));
    }
}

}  // namespace platform::suite
