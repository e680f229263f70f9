// The exports of saved sales documents into the retail chains' EDI invoice XML and the
// PC-Market shop file: the per-document store (the block table BAZA_XML or the XML tree), the
// names of the output files, the run report, the bank-account choice, the record writers of
// each format and the export of one document.
//
// Export format codes: 1 EDI XML before version 7.1, 2 PC-Market, 3-5 the Varico files,
// 6 EDI XML 7.1 (from 09.2007), 7 EDI XML 7.49 (from 04.2011).
//
// Correction kind nTypDok of the writers: 0 an ordinary document; 1 a kind whose stock effect is
// "4" (the corrected document found by reference); 2 an invoice correction (register kind among
// kVatRegisterKinds with vat "1").
//
// The block table: one per process and export, opened exclusively under the alias baza_xml; a
// record holds one named value (ID), its text (WARTOSC), the length the writer gave (DLUGOSC),
// the repeated group it belongs to (ID_BLOKU) and its place in one occurrence of the group
// (POZYCJA: "0" first, "5" inside, "9" last). Our table holds a value of up to 254 characters,
// so a long name or address reaches the file whole.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace tax::vat {
struct Structure;
}

namespace exchange {

inline constexpr const char* kVatRegisterKinds = "FV|WD|EX|NO|SW|ND|WT|IS|DN";
// The longest value the block table holds.
inline constexpr int kBlockValueWidth = 254;

// ---- The store, the files and the run report -------------------------------------------------

// ZROB_BAZE(naz_baza, _fmt_, @opisbledu): the store of the format made ready: the tree engine for
// 6 and 7, the empty block table naz_baza + ".dbf" (with its index "jeden" on the ID) for the
// others. False with the reason in opisbledu (a folder that fails its check) or after a window.
bool zrob_baze(const std::string& naz_baza, int fmt, std::string& opisbledu);
// ZROBREKXML(_id, _wartosc, _dlugosc, _id_bloku, _pozycja): one value record appended to
// baza_xml, whatever area is current (that area stays current). False when it cannot be
// appended, or when the text is longer than the table holds (nothing written).
bool zrobrekxml(const std::string& id, const std::string& wartosc, int dlugosc,
                const std::string& id_bloku = {}, const std::string& pozycja = {});
// USTAL_NAZWE(dok, _fmt_, lGenerator, lKontrola): the output file's name (base of at most 8
// allowed characters + extension) in the format's folder, or "" when the file exists and is kept.
// Asks before an existing file is replaced; the answers "all" last as long as _xml_pyt exists.
// `keep`: the base's length kept (a document's own base may be longer than 8, see below).
std::string ustal_nazwe(const std::string& dok, int fmt, const platform::Value& lGenerator = {},
                        const platform::Value& lKontrola = {}, size_t keep = 8);
// The base of a file name: lower-cased, characters outside the 42 allowed made "_", first `keep`.
std::string file_base(const std::string& text, size_t keep = 8);
// The base of one document's own EDI or PC-Market file: its kind and the first five characters of
// its number; where that name is not the document's own - a number longer than five characters,
// or a name another document of the same run took - its kind and its whole number, and failing
// that its kind, "_" and its reference. Each base given is the run's until `zrob_baze` starts the
// next store.
std::string document_file_base(const std::string& kind, const std::string& numer,
                               const std::string& odnosnik);
// The records of the current header's document that every export reads: its kind in DOKUMENT,
// its customer in KONTRAHE and its first line in POZYCJE (odnosnik the header's reference), each
// table in order 1. A missing one is shown with the cleanup line and gives false; a document
// without lines is never exported.
bool seek_document_records(const std::string& odnosnik);
// RAP_OPIS(_dok, opis): one row of the run report, the heading set up by the first call of a run.
void rap_opis(const std::string& dok, const std::string& opis);
// USUN_BAZE(naz_baza, lGenerator, _fmt_, lExp2Plik, lZamknij): the end of an export: the report
// device closed, the tree ended or the block table dropped (its files erased); the Varico file of
// a selection run written. True but for a Varico file that could not be written.
bool usun_baze(const std::string& naz_baza, const platform::Value& lGenerator, int fmt,
               const platform::Value& lExp2Plik = {}, const platform::Value& lZamknij = {});
// EXPORTXML(definition, path, alias): the block table written into path through the definition
// file (a program file of the xml folder), under a temporary name renamed at the end. False with
// the reason in *why.
bool exportxml(const std::string& definition, const std::string& path, const std::string& alias,
               std::string* why = nullptr);
// The file text EXPORTXML writes, from the block table's records; nullopt with *why.
std::optional<std::string> block_file_text(const std::string& definition_text,
                                           const std::string& alias, std::string* why);

// The value forms of the records: an amount with two decimals after a point and a leading minus
// (13 asterisks when it does not fit 13 characters), a whole number as its digits, a date as
// YYYY-MM-DD ("" for the empty date).
std::string amount_text(double v);
std::string whole_text(double v);
std::string iso_date(platform::Date d);
// A postal code in print: five digits as "99-999"; a code that already holds its hyphen (or any
// other form) trimmed as it is.
std::string postal_code(const std::string& kod);

// ---- Settings --------------------------------------------------------------------------------

// DAJ_NR_H(n): two blanks for n <= 0, n in two digits for 1-99, "9" + a letter from 100 on.
std::string daj_nr_h(double n);
// PAR_XML(), PAR_PCM(): the two settings forms (saved only when not left with Esc).
void par_xml();
bool par_pcm();
// PAR_VAR(): the settings form of the Varico files.
bool par_var();

// ---- Bank accounts ---------------------------------------------------------------------------

// USTAL_KONTO(alias, nag_txt, lGenerator): the account of the current record of zaklad or
// kontrahe: the first filled in, or one the operator picks (xml_konto 2); "" when none.
std::string ustal_konto(const std::string& alias, const std::string& nag_txt, bool lGenerator);
// USTAL_BANK(alias, lGenerator): {bank name, account} of the branch ("zaklad") or the customer,
// chosen as pcm_konto / pcm_kontok say; {"", ""} when the record has none.
platform::Value ustal_bank(const std::string& alias, bool lGenerator);
// BANK_DOMYSLNY(): the position in _pcm_kontk of the header customer's entry, 0 when none.
int bank_domyslny();

// ---- The walk over a document's lines, shared by both formats ------------------------------

// Every line of the document (POZYCJE on its first line, in the order enterprise + branch +
// reference + line number) with its goods card made current in STAN_MAG, given to block with
// the block's number from 1; for an invoice correction (nTypDok 2) the corrected document's
// line of the same number (reference odn_kor) comes first. The number of blocks written, or -1
// with the reason in opis (a missing goods card or corrected line) or when block failed.
int walk_lines(int nTypDok, const platform::Value& odn_kor, std::string& opis,
               const std::function<bool(int npoz)>& block);

// ---- PC-Market records -----------------------------------------------------------------------

bool nagl_pcm(int iii, bool& koniec, std::string& opis, bool lGenerator, int nTypDok,
              platform::Value& bank_konto);
bool poz_pcm(const std::string& NrDokKor, const std::string& DataDokKor, std::string& opis,
             int nTypDok, const std::string& KontrKor, const platform::Value& odn_kor);
bool poz_pcm_1(int iii, bool& koniec, bool& lPierwszy, std::string& opis, int nTypDok, int npoz);
// ILE_POZ(cOdn): the number of the document's last line (0 without lines); the header's
// reference when cOdn is not a text.
double ile_poz(const platform::Value& cOdn = {});
// One record of a PC-Market VAT summary block; a return (nTypDok 1) states its rate sums
// negated, with the sign of its lines and totals.
bool tax_pcm_1(const std::string& cSymbVAT, int iii, bool& koniec, bool& lPierwszy,
               std::string& opis, int nTypDok = 0);

// ---- The złoty amounts of a document in a foreign currency ---------------------------------

// Whether the current header is of a document in a foreign currency whose amounts the save
// converted to złoty at a rate (its code neither empty, "PLN" nor "PLZ", and its rate record
// named): its stored amounts are złoty, so the export files name the currency PLN.
bool zloty_converted();
// The exchange rate of the current header: its stored rate record, of the kind the document
// took (buying, selling or average; average when it names none); 0 when the record is gone.
double document_rate();
// The VAT structure of the stored document as STRSTAWKOWA gives it (NAGLOWEK standing on the
// document), but for a sale of such a document, not rescaled, each rate's sums are its rate's
// sums in the currency turned at the document's rate, as the save turned them into the header's
// totals and the VAT register takes them, where those give the header's totals, else the sums
// of its stored złoty lines (for an invoice correction the lines after less the lines before,
// with new_stawki and old_stawki set to the two; where the rates are turned, old_stawki the
// lines before turned so and new_stawki those and the change): the VAT worked out again from a
// rate's złoty net would differ from them and from the header.
void export_structure(const std::string& rodzaj, const platform::Value& p_zkld,
                      const std::string& odnosnik, tax::vat::Structure& s,
                      const platform::Value& czy_dokladna = {},
                      const platform::Value& czy_od_netta = {},
                      const platform::Value& wart_zal = {});

// The multiplier that gives the rate sums of the structure last made the sign of the current
// header's totals (wartosc + kw_podatku): -1 when the two are of opposite signs, else 1. A
// return's sums come out either way by how its lines are stored: a customer's return's lines
// hold the returned amounts (the sign opposite to its negated header), a return to the
// supplier's the difference they make (the header's sign already).
double header_sign_multiplier();
// The same for any sums the caller made (a purchase's deduction elements, say).
double header_sign_multiplier(double sums);

// ---- The VAT summary of both formats ---------------------------------------------------------

// TAX_XML(@opis, nTypDok, _fmt_): the document's VAT structure computed and one summary block
// written per rate it holds (PC-Market rows for 2, the XML's rows otherwise).
bool tax_xml(std::string& opis, int nTypDok, const platform::Value& fmt = {});
bool tax_xml_1(const std::string& cSymbVAT, int iii, bool& koniec, bool& lPierwszy,
               std::string& opis, int nTypDok);

// ---- One document ----------------------------------------------------------------------------

// DOK2XML(lGenerator, cOdnosnik, _fmt_): one document exported into its file; true when the
// file was written.
bool dok2xml(bool lGenerator, const platform::Value& cOdnosnik, int fmt);
// NAGL2XML(@opis, lGenerator, _fmt_): the content of one document of the formats 1 and 2 laid
// out in the block table.
bool nagl2xml(std::string& opis, bool lGenerator, int fmt);

// ---- EDI XML records before version 7.1 -------------------------------------------------------

bool nagl_xml(int iii, bool& koniec, std::string& opis, bool lGenerator, int nTypDok);
bool poz_xml(const std::string& NrDokKor, const std::string& DataDokKor, std::string& opis,
             int nTypDok, const std::string& KontrKor, const platform::Value& odn_kor);
bool poz_xml_1(int iii, bool& koniec, const std::string& NrDokKor, const std::string& DataDokKor,
               bool& lPierwszy, std::string& opis, int nTypDok, const std::string& KontrKor,
               int npoz);
// DAJ_ZAMOW(co_dac): the number ("numer", as stored) or the date ("data", 8 digits) of the order
// document the current line was taken from; "" when there is none.
std::string daj_zamow(const std::string& co_dac);

// NAGL2XML1(@opisbledu, lGenerator, _fmt_): the whole tree of one document in the EDI XML of
// 2011 (6: version 7.1, 7: version 7.49) in the tree engine; false with the reason.
bool nagl2xml1(std::string& opisbledu, bool lGenerator, int fmt);

// ---- The selection run -----------------------------------------------------------------------

// GENDOK2XML(format): the export run over documents the operator chooses in the selection
// generator (1: the EDI XML of the version set, 2 PC-Market, 3 Varico with its variant asked,
// 4 and 5 the Varico books, 6 and 7 the EDI XML of 2007 and 2011). False when it gave up before
// the generator.
bool gendok2xml(const platform::Value& format);

// The Varico export's pieces the run calls: DAJ_FMT_VAR, the variant question (3, 4, 5, or 0
// for none); ZROB_B_VAR(_fmt_, @opisbledu), the tree started (pass 1) and the block opened
// (the form without a description tells its failure); DOK2VAR(_fmt_, lGenerator, cOdnosnik),
// one document into the tree (and, for a single export's last pass, into its file).
int daj_fmt_var();
bool zrob_b_var(int fmt, std::string& opisbledu);
bool zrob_b_var(int fmt);
bool dok2var(int fmt, bool lGenerator, const platform::Value& cOdnosnik);
bool dok2var(int fmt, bool lGenerator);

}  // namespace exchange
