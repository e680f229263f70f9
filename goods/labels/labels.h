// Goods labels: the label settings of a branch, the label definitions (ETIKIETY) with their
// field assignment, the values of the label fields, the label data file and the runs of the
// outside label programs (the EtiSoft program through FISK\RUNAPP.EXE, kwilo for general
// printers), for the goods of a saved document and for goods chosen in a generator.
//
// Invariants kept here:
// - a label field's expression (ETIPOLA.pole) comes from a shared table: it may read fields of
//   STAN_MAG, POZYCJE and ZAKLAD (as alias->field) and call JMJEDN, CJEDN and CSPCZ, nothing
//   else; anything else is refused with a message before it is evaluated;
// - a name taken from the data into a file name (the label's name, eti_program) holds no
//   folder separator, no drive colon and no "..", and the EtiSoft folder no ".." step;
// - the data file of a run is written under a name of this process and only then copied under
//   the label's name, so stations sharing a folder never write into each other's file;
// - label data is text in Windows-1250 with a decimal comma.
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace goods::label_print {

// ---- Settings (memory file "\ETI" + enterprise + branch) ----
// The settings file of the current enterprise and branch.
std::string settings_file();
// ETI_INI(): eti_fcat, eti_ifgen, eti_wydruk and eti_program restored, with their defaults.
bool eti_ini();
// ETI_PAR(): the settings screen (menu entry); false without price history.
bool eti_par();
// The message of a label function run on a register without price history; true when so.
bool refused_without_price_history();

// ---- Field assignment (ETIKIETY.parametry / doddane) ----
inline constexpr int kParameters = 99;
inline constexpr int kSlots = 10;
inline constexpr int kFirstSlotField = 69;
// ETI_KONW_PARAM both ways: 99 field numbers <-> the 297-character text.
std::string eti_konw_param(const std::vector<int>& fields);
std::vector<int> eti_konw_param(const std::string& parametry);
// ETI_KONW_DOD both ways: 10 slot codes ("brak" or a number in 4) <-> the 50-character text.
std::string eti_konw_dod(const std::vector<std::string>& slots);
std::vector<std::string> eti_konw_dod(const std::string& doddane);

// ---- Label programs' INI files ----
// USTAW_PARAM(@aLinie, cSekcja, cParametr, cWartosc, cPlik).
bool ustaw_param(std::vector<std::string>& lines, std::string section, const std::string& key,
                 const std::string& value, const std::string& file = "ETYKIETY.INI");
bool znaki2ini(const std::string& rozdz, const std::string& ogran, const std::string& konca);
bool znvor2ini(const std::string& etykieta, const std::string& rozdz, const std::string& ogran,
               const std::string& konca);

// ---- Names from the data ----
// The label's name as used in file names (trimmed, first 22 characters); "" after a message
// when it could reach outside its folder.
std::string label_file_name(const std::string& etykieta);
// The EtiSoft folder and program of the settings, checked; false after a message.
bool eti_folder_and_program(std::string& folder, std::string& program);

// ---- Field values ----
// The expression a label field may use; "" when allowed, else what is refused.
std::string label_expression_refusal(const std::string& pole);
// ETI_POLE(cPar, @dana, DaneZPoz, nrPolaEty) with ETIPOLA open, the label's ETIKIETY record,
// the goods card (and, for a document, its item) current.
bool eti_pole(const std::string& cpar, std::string& dana, bool dane_z_poz, int nr_pola);
std::string daj_dana_dod(int nr_pola);
std::string jmjedn(int ktora);
double cjedn(int ktora, const std::string& jakawart);
double cspcz(int ktora, const std::string& net_brut, const std::string& zl_gr);
// A text of the data code page in Windows-1250; a value written as label data.
std::string to_label_text(const platform::Value& v, bool& ok);

// ---- Label data file and program runs ----
// One record (no line end) for the current goods card: EtiSoft with mode "P"/"D", general
// printers with an empty mode. False after a message.
bool label_record(const std::string& mode, int count, const std::string& rozdz,
                  const std::string& ogran, const std::string& parametry, bool dane_z_poz,
                  std::string& record);
// ETI_TOWAR / VOR_TOWAR: the record and CR LF written to the file.
bool eti_towar(int handle, const std::string& co_robic, int ile, const std::string& rozdz,
               const std::string& ogran, const std::string& parametry, bool dane_z_poz = false);
bool vor_towar(int handle, int ile, const std::string& rozdz, const std::string& ogran,
               const std::string& parametry, bool dane_z_poz = false);
// The folder ("VORNETYK" or the EtiSoft folder, with a trailing slash in program form) and the
// per-process temporary name of a run's data file for the device. The folder is checked before
// a run writes anything: false, after the message, for EtiSoft settings that are refused.
bool data_folder_of(const std::string& urzadzenie, std::string& folder);
std::string temporary_name(const std::string& urzadzenie);
std::string data_extension(const std::string& urzadzenie);
// The end of a run: the temporary file copied under the label's name and erased, then the
// label program started; false when nothing was printed.
bool finish_run(const std::string& urzadzenie, const std::string& etykieta);
// ETI_DRUK / VOR_DRUK: the label program for the label, waited for.
bool eti_druk(const std::string& etykieta);
bool vor_druk(const std::string& etykieta);

// ---- Labels of a document ----
bool eti_dr_dok(const std::string& odn, bool semafor);

// ---- Label list and definitions ----
// A label definition as the list hands it back.
struct LabelDef {
    std::string urzadzenie, etykieta, rozdz, ogran, konca, parametry, doddane;
};
// WYB_ETIURZ: "vor" or "eti", "" when left.
std::string wyb_etiurz(const std::string& urzadzenie, bool wybor);
// ETI_ETYKIETY in define mode (nullptr) or choose mode; true when a label was chosen.
bool eti_etykiety(LabelDef* chosen, bool open_all = true);
bool ok_etykieta(bool nowa, const std::string& urzadzenie, const std::string& etykieta);
bool ok_znaki(const std::string& etykieta);
bool sa_spacje(const std::string& text);
bool ok_separatory(const std::string& rozdz, const std::string& ogran, const std::string& konca);
bool eti_nowa(const std::string& urzadzenie);
bool eti_edycja(const std::string& urzadzenie);
// ETI_DR_GEN: labels of the current ETIKIETY record for goods chosen in the generator.
bool eti_dr_gen(const std::string& urzadzenie);

}  // namespace goods::label_print
