// The document print engine: DRUK_FAKT prints one stored document, one copy of one print form,
// on the device its caller opened, by walking the form's text template (header section, item
// table, closing section with its embedded tables, additional text file).
//
// The data of one print are private memory variables that DRUK_FAKT declares; every routine
// below that runs during a print (the field-code resolver, the expression evaluator, the line
// routines) reads them by name. Outside a print those that need them answer with empty values.
//
// Template lines: control codes between curly brackets (turned into the marks 16 and 17 by
// ILE_KODOW and into the device's control strings by ZAMIEN_STERY), field codes "#" + two
// characters (OKRESL_CO), expression codes between two "@@" (DRUK_WYR).
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace print {

// The ten running sums of the item table, always handed on in this order.
struct Totals {
    double global_w_obl = 0, global_w_pod = 0, global_w_bon = 0, global_brut = 0, wart_dod = 0;
    double wglob_w_obl = 0, wglob_w_pod = 0, wglob_w_bon = 0, wglob_brut = 0, wwart_dod = 0;
};

// The opening and closing marks of an accepted pair of curly brackets.
constexpr char kOpenMark = '\x10';
constexpr char kCloseMark = '\x11';

// DRUK_FAKT(_odnosnik, ktory_rodz, jaka_cena, egz, @byl_kom3, odn_przes, lCzyDpl, nSeryjny,
// @__plik_cfg): prints one copy; false at every stop (reported in a window, or in the serial
// run's error log when nSeryjny is 2).
bool druk_fakt(const platform::Value& odnosnik, const platform::Value& ktory_rodz = {},
               const platform::Value& jaka_cena = {}, const platform::Value& egz = {},
               platform::Value* byl_kom3 = nullptr, const platform::Value& odn_przes = {},
               const platform::Value& lczydpl = {}, const platform::Value& nseryjny = {},
               platform::Value* plik_cfg = nullptr);

// OKRESL_CO(co, totals..., czy_slownie, @cTyp): the value of one field code: a text or a list
// of lines; cTyp gets the kind letter ("C", "N", "D", "A", "U").
platform::Value okresl_co(const std::string& co, const Totals& t, bool czy_slownie,
                          std::string* ctyp = nullptr);
// The codes OKRESL_CO knows by name (the VAT-rate and user-field codes aside).
bool is_listed_code(const std::string& co);

// DRUK_WYR(text_wyr, totals..., czy_slownie): the printable value of an expression code; ""
// after a fault (one message window naming the form and the expression).
std::string druk_wyr(const std::string& text_wyr, const Totals& t, bool czy_slownie);
// SPRTYP, ISALPHNUM, INNYZNAK: the small text tests of the expression checker.
std::string sprtyp(const std::string& element);
bool isalphnum(const std::string& co);
int innyznak(const std::string& znaki, const std::string& ciag);

// Line syntax.
bool ile_kodow(std::string& tekst, int& licz_l, const platform::Value& nseryjny = {});
std::string zobacz_s(const std::string& tekst);
int zamien_stery(std::vector<std::string>& sterki, std::vector<int>& poz_sterki,
                 std::string& nowa_linia);
bool hasze(std::string& linia, std::string& nowa_lin, const Totals& t);
int ile_zn(const std::string& tekst, const std::string& zn);
int ile_linijek(const std::string& s, int ile_zn);

// Line assembly.
int atn(const std::string& co, const std::string& gdzie, const platform::Value& ktore = {});
int lamac_l(const std::string& tekst, int numer);
std::string linia_kodow(const std::string& linia);
std::string pusta_linia(const std::string& linia);
int new_spac(int dokad, const std::vector<std::string>& sterki);
std::string odciete_kody(int poz_konca, const std::vector<std::string>& sterki,
                         const std::vector<int>& poz_sterki);
// ZLOZ_LINIE(cPoczatek, cKoniec, @tab_nagl, @licznik): licznik null prints, else counts.
std::string zloz_linie(const std::string& poczatek, const platform::Value& koniec,
                       std::vector<std::string>& tab_nagl, int* licznik = nullptr);
platform::Value lam_nazwe(const platform::Value& nazwa, int lenline);
bool druk_tab(std::string& przed0, std::string& przed1, platform::Value& linie,
              std::vector<std::string>& tab_nagl, int* licznik = nullptr, bool czy_nagl = false);
bool wytnij_linie(std::string& linia, const Totals& t);
using FooterSections = std::vector<std::pair<std::string, int>>;
int dl_stopki(const FooterSections& a, const std::string& symbol);

// LICZ_STOPKE(cStopka, @aDrStopka): counts the printed lines of a closing section before its
// first table marker ("glo") and after each marker; false when a line's brackets are wrong.
bool licz_stopke(const std::string& stopka, FooterSections& a, const Totals& t);

// PLIK2DRUK(filename, totals...): prints the additional text file of a print form.
bool plik2druk(const std::string& filename, const Totals& t);

// Payment data: TAB_PLAT() the payment lines of the printed document, DSPRZWPLOB() the date
// of sale or receipt as printed.
platform::Value tab_plat();
std::string dsprzwplob();

// DAJ_KORYG(cOdn, @kind, @number, @date) and KNT_KORYG(cOdn, ...): the corrected document and
// the data of its customer valid at its date (into the private p* variables of the print).
bool daj_koryg(const std::string& odn, std::string& dok, std::string& nr, platform::Value& data);
bool knt_koryg(const std::string& odn);

// Document texts: DAJ_TXT_DOW(text_dowodu, ktory_rodz), TXT_NR_WTORNY(n), DAJ_FX(co, @cTyp).
std::string daj_txt_dow(const std::string& text_dowodu, int ktory_rodz);
std::string txt_nr_wtorny(int n);
platform::Value daj_fx(const std::string& co, std::string* ctyp);

// E-invoice verification QR lines: ILEQRLINII(linia) the lines reserved by "%%QRKody",
// QRLINIE(linia, cOdn, @QRPlikIni) prints them and writes the QR settings file.
int ileqrlinii(const std::string& linia);
bool qrlinie(const std::string& linia, const std::string& odnosnik, platform::Value& plik_ini);

// Reports a stop of the print: the serial run's error log when nSeryjny is 2, else a message
// window (none when window is empty).
void print_stop(const std::string& log_text, const std::string& window);

// The item table of the printed document (DRUK_POZ of the item table printer) in the engine's
// own types: prints one item table and sets the ten sums to its totals. A seam, so that the
// engine's printouts can be checked with a listing table in its place.
extern platform::Seam<bool(
    const std::string& rodzaj_fa, const std::string& odnosnik, const std::string& jaka_cena,
    const platform::Value& korekta, const platform::Value& data, const platform::Value& wybor,
    double& global_w_obl, double& global_w_pod, double& global_w_bon, double& global_brut,
    std::vector<std::string>& tab_nagl, int len_stopka, platform::Value& byl_kom3, double& wart_dod,
    const platform::Value& odn_przes, bool czy_inw, int& nr_str, double& wglob_w_obl,
    double& wglob_w_pod, double& wglob_w_bon, double& wglob_brut, double& wwart_dod)>
    item_table_printer;

}  // namespace print
