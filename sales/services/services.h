// The services the sales document editors share: the work table of the edited document and its
// item helpers, the document totals, the contractor checks, document numbers, and what follows
// a save (printing, settlement and payment). They keep no state of their own: they work on the
// work table TYMCZAS, the shared tables and the editor's memory variables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace sales {

// --- Work table of the edited document -------------------------------------------------------

// PRZEP_TYMCZAS(czy_inwentar, _nazwa_bazy, czy_kasa, lInwIlosc, czy_powiaz): creates the work
// table afresh and empty (name: the process name + "t" in the work folder), opens it
// exclusively under the alias tymczas with the tags "jeden" and "dwa" and the "trzy"/"cztery"
// the flags select, "jeden" controlling, and leaves it selected. False (the previous area
// selected again, no files left) when it cannot be made. Before creating it, the work tables
// left by processes that died are removed.
bool przep_tymczas(const platform::Value& czy_inwentar = {}, const platform::Value& nazwa_bazy = {},
                   const platform::Value& czy_kasa = {}, const platform::Value& lInwIlosc = {},
                   const platform::Value& czy_powiaz = {});
// The path of this process's work table without extension.
std::string tymczas_base();
// Closes the work table and removes its files (every way out of an editor ends here).
void zamknij_tymczas();
// Removes the work tables of processes no longer alive from the work folder (the program calls
// it at start; przep_tymczas calls it too). Gives the number of files removed.
int usun_martwe_tymczas();
// Whether another process still running has a work table: a document is being edited there.
bool tymczas_innych();

// Keeps the work table for the time of an editor: closes it and removes its files when the
// scope ends, whichever way (return, error, exit of the program through an exception).
class TymczasScope {
  public:
    TymczasScope() = default;
    ~TymczasScope();
    TymczasScope(const TymczasScope&) = delete;
    TymczasScope& operator=(const TymczasScope&) = delete;
};

// --- Item-record helpers ----------------------------------------------------------------------

// ZER_REK_TYM(): quantity and values of the current TYMCZAS line set to 0. Always true.
bool zer_rek_tym();
// OLD_ILOSCI(cOdn, sPozSum): the sum of the stored quantities of the items listed in sPozSum
// (5 characters each) of the document cOdn; 0 when cOdn is not a text.
double old_ilosci(const platform::Value& cOdn, const std::string& sPozSum);
// USTAW_REK(bWarSzuk, _mag_new, _nr_poz_gl, _ilosc, _old_ilosc, lCenaZak, _od_brutta): the
// TYMCZAS line standing for the current POZYCJE item (found by bWarSzuk along tag "dwa") or a
// new one, with _ilosc and _old_ilosc added. False only when a line cannot be appended.
using LineTest = std::function<bool()>;
bool ustaw_rek(const LineTest& bWarSzuk, const platform::Value& mag_new = {},
               const platform::Value& nr_poz_gl = {}, const platform::Value& ilosc = {},
               const platform::Value& old_ilosc = {}, const platform::Value& lCenaZak = {},
               const platform::Value& od_brutta = {});
// NAST_POZ(): POZYCJE moved to the next analytic share of its document not yet in the journal
// as a deletion (or past them). Always true.
bool nast_poz();

// PRZ_ED_SP(cOdn): every stored item of the edited document cOdn into the journal as a
// deletion, and the work table completed so that every stored quantity is in an OLD_ILOSC.
bool prz_ed_sp(const std::string& cOdn);

// --- What a sale's returns gave back ----------------------------------------------------------

// One lot share of a stored sale: its goods, warehouse, purchase price and the quantity it took.
struct SaleShare {
    std::string material;
    double magazyn = 0;
    double cena = 0;
    double ilosc = 0;
};
// What of each of the shares of the stored sale odn (given in the order the sale took them from
// the lots, oldest lot first) the sale's saved return corrections gave back already: the
// corrections of a return kind naming in their nr_obcego odn or a document without stock effect
// whose goods went with it (a receipt its invoice's description names), each once, other than
// the document `except` (a correction saved again stands under its own reference). Each goods,
// warehouse and price returned is taken off the newest lot's share first, no share giving more
// than it took. This is no longer the sale's to give back: a return, a lowering of the sale or
// its deletion gives back only the rest.
std::vector<double> returned_of_shares(const std::string& odn, const std::vector<SaleShare>& shares,
                                       const std::string& except = "");
// The same for the shares of several stored documents together (those whose stock a correction
// gives back, and the document it corrects), each of their returns counted once.
std::vector<double> returned_of_shares(const std::vector<std::string>& documents,
                                       const std::vector<SaleShare>& shares,
                                       const std::string& except = "");

// --- Document numbers -----------------------------------------------------------------------

// SPR_N(czy_edycja, czy_fiskal, cOdnPw, lAutomat): when another header of the kind _dokument in
// the branch carries the number (_nr_dowodu, text_dowodu) the number moves to the next free one
// (lAutomat) or the operator accepts or types one in a window; zero and negative numbers are
// refused. Headers dated before 5 July 1993 and, when editing, the edited document (cOdnPw, or
// the record NAGLOWEK stood on) do not count: a save passes its reference, since settling a
// dead station's journal first moves NAGLOWEK. NAGLOWEK is left on its entry record, order 1.
void spr_n(bool czy_edycja, const platform::Value& czy_fiskal = {},
           const platform::Value& cOdnPw = {}, const platform::Value& lAutomat = {});
// Whether spr_n would find the number taken (the same headers count), with no window and
// nothing moved: what a save checks under its locks before it gives them back to ask.
// NAGLOWEK keeps its order and record.
bool numer_zajety(bool czy_edycja, const platform::Value& cOdnPw = {});

// --- Customer of the document --------------------------------------------------------------

// BLOK_KONTR(cKontr, lSerAutomat): true when the customer's status forbids the document (blocked,
// a question answered no, or the customer missing); information is shown and passes.
bool blok_kontr(const std::string& cKontr, const platform::Value& lSerAutomat = {});
// The lines of a status comment as the status window shows them (76 characters at most, 15
// lines for information and 12 otherwise, the last cut with "..." when more is left).
std::vector<std::string> komentarz_statusu(std::string text, double blokada);
// SPRAWDZ_NIP(cKontr, lSerAutomat): true when the document may be issued as far as a reserved
// NIP of the customer is concerned (sp_spr_nip: 1 allow, 2 after a question, 3 block).
bool sprawdz_nip(const std::string& cKontr, const platform::Value& lSerAutomat = {});
// SPR_KONCESJA(cKontr, dDataDok): true unless the customer's trade concession expired before the
// date and its control blocks it (or the operator said no).
bool spr_koncesja(const std::string& cKontr, const platform::Value& dDataDok);
// OK_ZADLUZENIE(_kontrahent, nowa_kwota, cSkrKontr, @zadluzenie, @zezw_klienta, @zam_niezr,
// nSeryjny): true when the customer's debt, unrealised orders and the document stay within its
// credit limit (sp_dlug 2 asks, 3 blocks; sp_plat adds overdue documents); the permission once
// given comes back in zezw_klienta. In a serial run (nSeryjny 2) the refusal is logged.
bool ok_zadluzenie(const std::string& kontrahent, const platform::Value& nowa_kwota,
                   platform::Value& zadluzenie, platform::Value& zezw_klienta,
                   platform::Value& zam_niezr, const platform::Value& nSeryjny = {});

// MM_KONTRAH(x, y, czy_pusty, spr_zadluzenie, spr_blok_kontr, @nZadluzenie, @zezw_klienta,
// @zam_niezr, lRozlOpak, @_stv2, czy_fakt): the check of the customer field of a header (the
// editor's _skrot and _kontrahent); true when the customer is accepted.
struct KontrahArgs {
    platform::Value x, y, czy_pusty, spr_zadluzenie, spr_blok_kontr;
    platform::Value* nZadluzenie = nullptr;
    platform::Value* zezw_klienta = nullptr;
    platform::Value* zam_niezr = nullptr;
    platform::Value lRozlOpak;
    platform::Value* _stv2 = nullptr;
    platform::Value czy_fakt;
};
bool mm_kontrah(const KontrahArgs& args);
// Ctrl+W bound to the handler that does nothing, as the header editors keep it.
void bind_ctrl_w_inert();

// DAJ_KONTRAH(gr_kntr, lJednaWal, cWaluta, lZmienna): the F2-F4 handler of the header fields: the
// customer (_SKROT), payer (_SKR_PLAT) or, with lZmienna, generic payer field (ZMIENNA) picker of
// the group gr_kntr; with the empty group the kind picker in _DOKUMENT; the document date into
// _DATA_DOST. The header's keys are given back as they were.
void daj_kontrah(const std::string& gr_kntr, const platform::Value& lJednaWal = {},
                 const platform::Value& cWaluta = {}, const platform::Value& lZmienna = {});
// DAJ_DK(kntr_gr, operacja, czy_obcy, lZamow, cWaluta, lEdycja): the warehouse header's F2.
void daj_dk(const std::string& kntr_gr, const platform::Value& operacja = {},
            const platform::Value& czy_obcy = {}, const platform::Value& lZamow = {},
            const platform::Value& cWaluta = {}, const platform::Value& lEdycja = {});

// PAR_KONTRAH(@ckontr, @cskrot, czy_pusty, lEdytKontr): the dialog "Kontrahent i dokument": the
// customer and the related document's kind (_wtorny_pr); for a receipt _NIP_parag, and _osoba /
// _osoba_pr from the customer. Gives the customer number ("     0" when empty).
std::string par_kontrah(platform::Value& ckontr, platform::Value& cskrot,
                        const platform::Value& czy_pusty = {},
                        const platform::Value& lEdytKontr = {});

// WYB_KONTRAH(x, y, @tekst_kontr, czy_say, xs, ys, @end_30, @_numer): all customers, one chosen
// customer (the caller's _skrot / _kontrahent) or, with _numer given as a text, a NUMER value;
// true when a choice was made. end_30 gets a 30-character summary when it is a text.
bool wyb_kontrah(int x, int y, platform::Value& tekst_kontr, const platform::Value& czy_say = {},
                 const platform::Value& xs = {}, const platform::Value& ys = {},
                 platform::Value* end_30 = nullptr, platform::Value* numer = nullptr);

// --- Totals -----------------------------------------------------------------------------------

// The kind of VAT computation of the edited document: "sp_kor" for _faktura 12 and above,
// "sp_sn" for 2 and 4 outside the cash-register and receipt modes, else "sp".
std::string rodzaj_vat();
// DAJ_WART_VAT(_rodzaj, czy_wyswietlac): the rate-sum table rebuilt from TYMCZAS, global_wart and
// global_podat from it (VAT dropped for the register kind "RN"; kind "Sn " keeps them),
// new_stawki / old_stawki refreshed, and the totals line written when asked. Always true.
bool daj_wart_vat(const std::string& rodzaj, const platform::Value& czy_wyswietlac = {});
// The totals line of the item editor from global_wart, global_podat and global_opak; for a
// currency document its złoty line from the rate-sum table (pln_totals_of_table).
void pokaz_sumy();
// The złoty totals of a currency document: the rows of the rate-sum table turned one rate at a
// time at the driver's rate _wart_kursu (documents::pln_rates), priced as _czy_vat says.
struct PlnTotals {
    double net = 0, vat = 0;          // in złoty
    double cur_net = 0, cur_vat = 0;  // the rows' sums in the currency
};
PlnTotals pln_totals_of_table();
// The same of the edited document (its structure as DAJ_WART_VAT(rodzaj) sums it); the rate-sum
// table is given back as it was.
PlnTotals pln_totals(const std::string& rodzaj);
// The złoty totals of a currency document's header, its totals in the currency gw and gp
// (stored negative for a return: sign -1): the per-rate amounts of pln_totals(rodzaj), as the
// VAT register, the book and the invoice's files take them, when the rate table gives those
// totals; else (a kind that keeps totals of its own) the totals turned whole, the net of a
// gross document (od_brutta) its gross less its VAT. Every save of a sales document takes them.
PlnTotals pln_header_totals(const std::string& rodzaj, double gw, double gp, double sign,
                            bool od_brutta);

// PRZEL_NETTO_BR(lNaNetto, lWyswietlac): _czy_vat := lNaNetto and every sale price of TYMCZAS
// converted to it (rounded per line), each line revalued, the totals recomputed (shown unless
// lWyswietlac is .F.). The work table's record is kept. Always true.
bool przel_netto_br(bool lNaNetto, const platform::Value& lWyswietlac = {});

// --- Document kinds -------------------------------------------------------------------------

// CZY_DOK(cCo, cDok): whether the kind cDok (or, not a text, the current DOKUMENT record) is of
// the class "Ru"/"Fa" (sales of the VAT register, not receipts), "PrFisk" (fiscal receipts) or
// "Wz" (issue notes without a register). DOKUMENT is left as it was when a kind was given.
bool czy_dok(const std::string& cCo, const platform::Value& cDok = {});
// WTOR_FISK(cDok, nJak): whether sp_wtor_fa (invoices) or sp_wtor_pr (receipts) allows a
// secondary fiscal document at level nJak (2 when not a number) or above.
bool wtor_fisk(const platform::Value& cDok = {}, const platform::Value& nJak = {});
// DATA_SN(): whether the date of the current NAGLOWEK record is closed by a posted daily
// statement of non-invoiced sales ("Sn ").
bool data_sn();
// SH_EWID(): the register kind of the document kind baza_dok stands on, in the header window.
void sh_ewid();

// DAJ_ZANIECHANY(przeglad, ten_klawisz): the tax-waiver choice of the current TYMCZAS line; 2
// when a waiver was applied, 1 otherwise.
int daj_zaniechany(const platform::Value& przeglad, const platform::Value& ten_klawisz);

// SUM_POZ_SP(cOdn, s_doki): repeated lines of TYMCZAS merged into the first of their group, every
// surviving line renumbered with its list of stored items (ktore_sum) and their stored
// quantity; refused (false) when an order was copied onto the document (s_doki begins "?").
bool sum_poz_sp(const platform::Value& cOdn = {}, const platform::Value& s_doki = {});

// ILO_JM_FA(): the summed quantity of the document per unit of measure, shown in a list.
bool ilo_jm_fa();

// CENA_KONTR(cKontrahent, cMaterial, nMagazyn, @nCenaNet, @nCenaVat, @cDok, cWal): the net unit
// price and unit VAT of the newest sale of the goods from the warehouse to the customer (in the
// currency cWal, "PLN" when empty), with its source document; false when none (or Esc).
bool cena_kontr(const std::string& kontrahent, const std::string& material, double magazyn,
                platform::Value& nCenaNet, platform::Value& nCenaVat, platform::Value& cDok,
                const platform::Value& cWal = {});
// DAJ_OST_CENE(cKontrahent, cMaterial, nMagazyn, lNETTO, @nCenaSp, cWal): that price (gross
// unless lNETTO) offered to the operator; true when taken over.
bool daj_ost_cene(const std::string& kontrahent, const std::string& material, double magazyn,
                  bool lNETTO, platform::Value& nCenaSp, const platform::Value& cWal = {});

// CENY_SP(): the goods card's three sale prices offered for the current TYMCZAS line; the chosen
// one (net or gross as _czy_vat, converted between currencies, marked up under _czy_narzut)
// written into cena_sp. False after Esc or without an exchange rate.
bool ceny_sp();

// DAJ_ST_VAT(): the window "Struktura stawkowa" of the rate-sum table, paged six rates at a
// time; WYSW_STAWKI(wiersz_1, od_stawki, do_stawki, kol_bold) writes one page of rate lines
// (the active rates of those positions among the active ones).
bool daj_st_vat();
bool wysw_stawki(int wiersz_1, int od_stawki, int do_stawki, const std::string& kol_bold);

// INPUTOSOBA(czy_parag): the window of the person authorised to collect the goods (_osoba; for a
// receipt also _osoba_pr after a confirmed entry); F2 stores the person on the customer's card.
void inputosoba(bool czy_parag);
// SAVEOSOBA(cosoba): the person stored as the current KONTRAHE customer's default, under the
// table's semaphore and the record's lock; nothing for customer 0 or when another holds them.
void saveosoba(const std::string& cosoba);

// --- Stock-record checks ----------------------------------------------------------------------

// CZY_ANALIT(_material, _magazyn, ile_sek): whether the goods was ever received into the
// warehouse (an analytic record exists); services, sale-time recipes and the register without
// price history pass. STAN_MAG (on the goods card) is left as it was.
bool czy_analit(const std::string& material, double magazyn, const platform::Value& ile_sek = {});
// CZY_W_POZ(): on a correction, whether the goods and warehouse of the current STAN_MAG record
// stand on a numbered line of the corrected document (_odnosnik).
bool czy_w_poz();
// KFIS_STAN(): the lines of a cash register's daily sales checked for analytic records (false at
// the first missing, logged 8520), then each through the quantity check (refused lines get 0).
bool kfis_stan();

// --- Copying and chains -----------------------------------------------------------------------

// WYB_DOK(czy_kontr, jakie_doki, lZalicz, lWz, lWybJeden, lFSer, @co_wz2fakt, Dostawy): the
// documents to copy chosen by kind, time and the picker; "!" + reference per document, "" when
// none. FILT0 / FILT1 / FILT2 are the kind filters of baza_dok (stocktaking, serial-document
// base, sales); DAJ_CZASY asks the day, period or month (tekst_1 "D", "O", "M").
std::string wyb_dok(const platform::Value& czy_kontr = {}, const platform::Value& jakie_doki = {},
                    const platform::Value& lZalicz = {}, const platform::Value& lWz = {},
                    const platform::Value& lWybJeden = {}, const platform::Value& lFSer = {},
                    platform::Value* co_wz2fakt = nullptr, const platform::Value& Dostawy = {});
bool filt0();
bool filt1();
bool filt2();
bool daj_czasy();

// SKOPIUJ_WZ(s_odn, @czy_sum, @tab_tymczas, @ost_ddost, _dostakt): the lines of the chosen saved
// documents (entries of 7: a marker and the reference) copied into the empty work table, less
// what was returned against them, in the document's price basis and currency, summed with equal
// lines when the operator asks; totals recomputed per document. True when the table has lines.
bool skopiuj_wz(const std::string& s_odn, platform::Value& czy_sum, platform::Value& tab_tymczas,
                platform::Value& ost_ddost, bool dostakt);

// WZSPRZWROT(@aTowZwr): the quantities returned or corrected against the issue note NAGLOWEK
// stands on, as pairs {material + STR(magazyn, 3), quantity} (at most 1024). Always true.
bool wzsprzwrot(platform::Value& aTowZwr);
// WZODDAJZWR(@aTowZwr, @nIlosc): the quantity of the current POZYCJE item still to copy, its share
// taken out of the list. Always true.
bool wzoddajzwr(platform::Value& aTowZwr, platform::Value& nIlosc);

// WTOR_PARAGON(lPytac): plans the fiscal receipt of the edited document (wtorny_paragon,
// _NIP_parag); true only when the document was switched from net to gross prices here.
bool wtor_paragon(const platform::Value& lPytac = {});

// --- Editor screen ----------------------------------------------------------------------------

// STAT_FAKT(): the key-help line of the item browse for the kind of document edited (also left
// in tekst_st).
std::string stat_fakt();
// TLO_FAKT(czy_linia_0): the editor's background window with its title (only the title line
// when czy_linia_0), the correction title and the NOWY / EDYCJA label. Always true.
bool tlo_fakt(const platform::Value& czy_linia_0 = {});

// RESZTA(do_zaplaty, @zaplacono): the change dialog of a cash sale; the window stays open after
// a confirmed entry (its saved state is returned for ZWIN), "" after Esc (closed). zaplacono gets
// the smaller of the amount handed over and the amount due.
platform::Value reszta(double do_zaplaty, platform::Value& zaplacono);

// --- After the save ---------------------------------------------------------------------------

// GENERUJ_WYD(): the saved document (_odnosnik) printed in its formats (_rodzaj_fa: one letter
// per format) with the copies the operator confirms (sp_kopii proposed); the device is closed
// and the print engine's QR settings file deleted on every path. Gives the print-settings file
// name of the first format ("" none).
std::string generuj_wyd();

// ROZR_ZAPL(tab_przes, @rozr_wart, @zaplacono, _data_z, _uw, lWaluta, wart_zapl, @rozr_kw_pod,
// wyb_spl_pay): the saved document (_odnosnik) into settlements, the old entry cancelled after a
// change of customer, kind or number, payments recorded and sent to finance-accounting as the
// settings ask; marks 2, 4 and 5 of tab_przes set (mark 2 left nil when the entry under the old
// data was cancelled and none stands anew). Always true.
bool rozr_zapl(platform::Value& tab_przes, platform::Value& rozr_wart, platform::Value& zaplacono,
               const platform::Value& _data_z, const platform::Value& _uw,
               const platform::Value& lWaluta, const platform::Value& wart_zapl,
               platform::Value& rozr_kw_pod, const platform::Value& wyb_spl_pay = {});

// A stored document saved again and passed on to nothing ("nie" to passing on): when what it
// posted to settlements stands under other data than ROZR_ZAPL would settle it under now
// (another customer or payer, kind or number), its header's settlement mark is taken back and
// mark 2 of tab_przes left nil, so that the statement's settlement run or the next save passes
// it.
void settlement_not_passed_on(platform::Value& tab_przes);

// PLAT_ZALICZ(@rozr_wart, @_data_z, @_uw, wart_dok, lEdycja): the payment of an advance invoice
// (f_zalicz) before its save; the totals become those of the payment. False abandons the save.
bool plat_zalicz(platform::Value& rozr_wart, platform::Value& data_z, platform::Value& uw,
                 const platform::Value& wart_dok = {}, const platform::Value& lEdycja = {});

}  // namespace sales
