// Serial documents: the task register SER_DOKI and what it is made of, the task's record as the
// operator makes and edits it, the mark table of one opening of the register, the run of one
// task and of all marked tasks with their run log.
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace documents {

// A task's four dates: start, end, planned term, real term.
struct TaskDates {
    platform::Date pocz, konc, plan, term;
};

// SER_DOKI(): the register of the branch's serial tasks (menu entry). False when the task table
// or the mark table could not be opened.
bool ser_doki();

// The base document of a new task, chosen by the operator among the sales documents (one only,
// serial mode of the document picker); "" when given up.
extern platform::Seam<std::string()> choose_base_document;

// NOWY_S_DOK(): a task made from a chosen document through the editor form; true when stored.
// ED_S_DOK(): the current FAKT_SER task edited under its semaphore; true when rewritten.
// S_ZADANIE(cRef, @cText): the default task text of the document (false, told, when none).
bool nowy_s_dok();
bool ed_s_dok();
bool s_zadanie(const std::string& odn, std::string& zadanie);

// ED_ZAD_SER(lNowy, @text, @okres, @dates, @zazn, cOdnBaz): the editor form; the values are
// written back only when the operator confirms and the dates pass the blocking check.
bool ed_zad_ser(bool nowy, std::string& zadanie, std::string& okres, TaskDates& dates,
                std::string& zazn, const std::string& odn_baz);
// WYPISZ_ZAD(nCo, okres, odn_baz, zadanie, dates): the details block, labels (1) or values (2).
// WYPISZ_TERM(x, y, cKind, d_plan, d_term): the line of the planned and real terms.
bool wypisz_zad(int co, const std::string& okres, const std::string& odn_baz,
                const std::string& zadanie, const TaskDates& dates);
bool wypisz_term(int x, int y, const std::string& okres, platform::Date d_plan,
                 platform::Date d_term);
// SAY_EL_TAB(aTab, n): element n, or blanks as wide as the first when n is outside the list.
std::string say_el_tab(const std::vector<std::string>& tab, int n);
// OK_DATY(lBlokowac, lNowy, cZazn, stored dates, @edited dates, stored okres, edited okres):
// the planned and real terms of the edited task into edited.plan and edited.term; with
// lBlokowac false always true (silent), with true false after the message of a refused check.
bool ok_daty(bool blokowac, bool nowy, const std::string& zazn, const TaskDates& stored,
             TaskDates& edited, const std::string& stored_okres, const std::string& okres);
// DAJ_IL_OPCJI(cKind, cDays): the number of the form's fields (0, told, for an unknown kind).
int daj_il_opcji(const std::string& okres, const std::string& rodz_dni);
// The field checks of the form: count 0..999, day of month 1..31, day and month DD.MM.
bool ok_nileokr(double n);
bool ok_dzmies(double n);
bool ok_dzrok(const std::string& dz_rok);

// The mark table of the register: ZAZNACZ() the mark column, SER_KOLORY(lSingle) the row
// colour, SER_STAT(cZazn, nRec, dTerm) the status text (25 characters), DAJ_KONTR(cRef) the
// customer's short name of a document (10 blanks when none), ZROB_TYM_SER(@cName) and
// WER_TYM_SER() the table made and checked at opening.
std::string zaznacz();
int ser_kolory();
std::string ser_stat(const std::string& zazn, double nr_rek, platform::Date d_term);
std::string daj_kontr(const std::string& odn);
bool zrob_tym_ser(std::string& name);
bool wer_tym_ser();

// The run log of a serial run: ZROB_BAZE(cName) creates and opens it (alias baz_bledy) with its
// opening entry; DAJ_KONC_WYDRUK(cName) shows it ("Raport z wykonania zadan`") and erases it.
bool zrob_baze(const std::string& name);
bool daj_konc_wydruk(const std::string& name);
// _BLEDY(mode): the run report's key handler (F6 prints the log, Esc and Ctrl+W end it);
// WYSW_ZADANIE(text): the report's task column, blanks squeezed, 33 wide.
int _bledy(int mode);
std::string wysw_zadanie(const std::string& text);
// ZROB_ZADANIE(@koniec): the register's run of its current task (the operator chooses editing
// or automatic); ALL_TASKS(@koniec): the run of every due task left marked; DEL_SER_DR(lAsk,
// @lListChanged): every print mark removed. koniec comes back true when the customer table
// could not be opened again after the run.
bool zrob_zadanie(bool& koniec);
bool all_tasks(bool& koniec);
bool del_ser_dr(bool ask, bool& list_changed);

// The batch print of the documents the runs issued (mark "3" in TYM_SER). COPIES_WINDOW: the
// copies of the first and second print format ("Ilos`c` egzemplarzy", both from sp_kopii; Esc
// keeps them). The device (0 none) chosen for them: none when both are 0. SER_DR_ALL(@koniec):
// F6 of the register, the questions and the print (false when not confirmed or nothing is
// queued). DR_SER_DOK(nDevice, l1, l2, nCount, lLog): the queue printed on the device, errors
// to the run log (lLog) or in windows; false when its tables cannot be opened.
// DR_SER_WNETRZE(l1, l2, lLog): the loop over the queue on the open device; false when empty.
bool copies_window(int& l1_kopii, int& l2_kopii);
int choose_print_device(int l1_kopii, int l2_kopii);
bool ser_dr_all(bool& koniec);
bool dr_ser_dok(int n_urzadzenie, int l1_kopii, int l2_kopii, double ile_druk, bool blad2baza);
bool dr_ser_wnetrze(int l1_kopii, int l2_kopii, const platform::Value& blad2baza = {});

}  // namespace documents
