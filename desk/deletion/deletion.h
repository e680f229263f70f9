// Deleting documents: one document with everything it changed (DEL_DOK), the tests that keep a
// document from being deleted (MAKAUC, KAUCMAKOR, OK_DEL_KSEF), the deletion run over the
// branch's documents (ZERUJ) and the completion of a deletion a dead station left half-done.
//
// A deletion goes through the transaction journal as a save does: the header and items are put
// up for deletion there and the stock they moved is given back (or taken back) in the journal
// copies of the stock records, so that after a kill the next start finds the document wholly
// there or wholly gone. What lies outside the journal (the settlement entry and payments, the
// reservations of an order, the e-invoice file) is named in a small record file of the
// enterprise folder, forced to disk before the journal is marked complete; a record left by a
// dead station is completed when its document is gone and dropped when it is still there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/deletion_options.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

namespace documents {

// DEL_DOK(odn_dok, czy_z_akt, ...): deletes the document of reference odn_dok of the current
// branch. czy_z_akt: give back (or take back) the stock its items moved. False, with the reason
// in opisbledu, when nothing was deleted; a document is never left half-deleted.
bool del_dok(const std::string& odn_dok, bool czy_z_akt, const DelDokOptions& o,
             std::string& opisbledu);

// MAKAUC(cOdn): the document has a deposit document. KAUCMAKOR(cOdn): the document is a deposit
// document of another document and has a correction. OK_DEL_KSEF(): the e-invoice file of the
// current NAGLOWEK record is in neither exchange folder. All three read only.
bool makauc(const std::string& odnosnik);
bool kaucmakor(const std::string& odnosnik);
bool ok_del_ksef();
// CZY_KAUC(): the current NAGLOWEK record's kind is a deposit kind (DOKUMENT->vat "2").
bool czy_kauc();

// A hook called at the deletion's own points outside the journal (the record written, the
// journal replayed, the settlement done): tests arm it to stop the process there.
void set_deletion_point_hook(std::function<void(std::string_view)> hook);

// The links of secondary and primary documents. BLOK_POW_DOKI(cOdn, czy_komy, @a, lBlokowac):
// the headers named in the link list of the document cOdn (nil: the current NAGLOWEK record),
// their semaphores taken when lBlokowac; false when cOdn is not found or a semaphore is
// refused. DELPOWINFO(a): each side's entry cut out of the other's list; a header whose list is
// left empty becomes an ordinary document (wtorny 0). LINK_ENTRY: the 67-character entry of a
// document; CUT_LINK(list, @entry): the list without the entry (entry loses its line end when
// only that form is found, as the next lists are cut with it).
struct LinkedRecords {
    uint32_t own = 0;
    std::vector<uint32_t> linked;
    bool complete = false;  // the second element was reached
};
bool blok_pow_doki(const platform::Value& cOdn, bool czy_komy, LinkedRecords& a,
                   bool lBlokowac = true);
bool delpowinfo(const LinkedRecords& a);
std::string link_entry(const std::string& dokument, const std::string& nr_dowodu,
                       const platform::Value& data_dok);
std::string cut_link(const std::string& list, std::string& entry);
// The deleted document's entry (as LINK_ENTRY gives it) cut out of the lists of the headers of
// the references; repeatable.
void cut_from_linked(const std::vector<std::string>& refs, const std::string& entry);

// ZERUJ: the menu entry "Usuwanie dokumento`w". It lays the documents out in the selection
// generator (GEN) through deletion_generator, which a test may stand in for.
bool zeruj();
extern platform::Seam<bool(const std::vector<platform::Value>&)> deletion_generator;

// The deletions left by stations that died part-way, carried to their end (their documents are
// gone) or dropped (their documents are still there). Run at start-up and before a deletion.
void complete_left_deletions();

}  // namespace documents
