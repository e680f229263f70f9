// Additional data of document items (table POZYDOD, alias "pozydod": `zaklad`, `odnosnik`,
// `nr_poz`, `nr_pola`, `typ`, `dlugosc`, `ulamek`, `wartosc`, `wart_dod`; one order, branch +
// reference + item number + data number). A saved row carries its document's reference; while
// a document is edited its values are temporary rows carrying the process marker instead. The
// save of a document moves the temporary rows to its reference inside the journal's replay, in
// a way that a save killed at any point is completed or discarded together with its document.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace goods {

// The process marker: the process name from its second character, padded to six.
std::string process_marker();

// PDOD2TMP(ref): temporary copies of a saved document's rows. Always true.
bool pdod2tmp(std::string_view cOdnosnik);
// PDODDEL(ref): deletes every row of a reference ("" the process's temporary rows); false when
// a row was held elsewhere (nothing deleted) or a lock was refused midway.
bool pdoddel(std::string_view cOdnosnik);
// PDOD2BAZA(ref): the process's temporary rows become the saved document's rows (the old rows
// of the reference go first). Always true; failures show as messages.
bool pdod2baza(std::string_view cNewOdn);
// PDODDELPOZ(ref, item, renumber): deletes one item's rows and, asked to, moves the rows of the
// following items one number down. False when a semaphore or lock was refused.
bool pdoddelpoz(std::string_view cOdnosnik, std::string_view cNrPoz, bool renumber);
// PDOD12TMP(source ref, source item, new item): the source item's saved rows as temporary rows
// of the new item (the source number when new item is not a number). Always true.
bool pdod12tmp(std::string_view cOdnosnik, const platform::Value& nr_poz,
               const platform::Value& nowy_nr);

// The item-data part of a save: called while the save holds its tables, before the journal is
// marked complete, with the reference the document is saved under. It records in POZYDOD that
// the process's temporary rows are to become that document's, so that a recovery that
// completes the journal completes the transfer too. Any earlier record naming the reference is
// replaced. False when it cannot be written (the save should then give up).
bool prepare_item_data_transfer(std::string_view cOdnosnik);
// Called by the journal's recovery when it has completed a journal (or found one whose
// replay had finished): completes every recorded transfer whose reference the journal's
// headers (TRANNAGL) hold.
void complete_item_data_transfers();

// A hook called at the points of the item-data transfer where the data are on disk; tests arm
// it to stop the process there.
using ItemDataPointHook = std::function<void(std::string_view point)>;
void set_item_data_point_hook(ItemDataPointHook hook);

// INI_PDOD / REL_PDOD: the public array dod_dan_par of the item definitions.
bool ini_pdod();
void rel_pdod();
// PDDPOJ2TMP(text, item, data number): a temporary row of an imported item's value.
bool pddpoj2tmp(const std::string& text, const platform::Value& nr_poz,
                const platform::Value& nr_pola);
// POZDODDANE(data number, ref, item, @id, @len, @dec): one typed item value (nil when none);
// ref and item not texts: those of the current POZYCJE record.
platform::Value pozdoddane(const platform::Value& nr_pola, const platform::Value& ref,
                           const platform::Value& nr_poz, platform::Value& id,
                           platform::Value& len, platform::Value& dec);
// POZDDANSTR(data number, ref, item): the value as text, "" when none.
std::string pozddanstr(const platform::Value& nr_pola, const platform::Value& ref,
                       const platform::Value& nr_poz);
// ZAP_DODANA(goods id, data number, value, type number, width, decimals): writes one goods
// value into MATERDOD (an existing row under its lock, else a new row).
bool zap_dodana(const platform::Value& id_mater, const platform::Value& nr_pola,
                const platform::Value& value, const platform::Value& type_number,
                const platform::Value& width, const platform::Value& decimals);

}  // namespace goods
