// The posting of device documents, inside the van-sales subsystem: what the run, its checks and
// the writing of one document hand each other.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/record_file.h"
#include "platform/db/workarea.h"

namespace devices::vansales {

// A table the posting works on, open under its alias.
inline platform::db::WorkArea& posting_area(const char* alias) {
    platform::db::WorkArea* w = platform::db::areas().find(alias);
    if (!w) throw platform::RuntimeError("SET", std::string("nie otwarta baza ") + alias);
    return *w;
}

// What the checks give the writing of one document.
struct PostingArgs {
    std::string cNrSzabl;    // the printed number (50 characters)
    std::string cOdn;        // the new reference (6 characters)
    int nMag = 0;            // the device's warehouse
    std::string cOdnPierw;   // a return's primary document reference
    std::string cUwagiKs;    // a return's primary printed number
    double nNrDokZam = 0;    // an order's own number
    std::string replaced;    // the reference of an existing document the operator replaces
    uint32_t device_record = 0;  // the SET_NAGL record
    std::string folder;      // the device's exchange folder
};

// The record of a posting in progress, in the device's exchange folder (SETPOS<record>.INF),
// held from before the document's journal is marked complete until the device document is
// marked posted and a replaced document is deleted. A file left by a station that died tells
// the next posting run of that device which device document became which document.
class PendingPosting {
  public:
    bool begin(const PostingArgs& a, const std::string& dokument, const std::string& numer);
    // The posting is over (its outcome recorded): the file removed.
    void end() { file_.end(); }
    // Nothing was committed: the file removed.
    void abandon() { file_.end(); }

  private:
    platform::db::HeldRecordFile file_;
};

// POS_DO_NP: the current SET_NAGL document written into the shared tables through the journal;
// false with nBlad (and the failing line's code on SET_POZ) when nothing was written.
bool pos_do_np(const PostingArgs& a, int& nBlad, PendingPosting& pending);

// The postings a dead station left in the device folder completed: a device document whose
// document stands in NAGLOWEK is marked posted (and the document it replaced deleted); one
// whose document is absent keeps its mark for this run. Under the masters' whole-table locks,
// taken here before the run takes its own (refused: the records stay for a later run).
void finish_left_postings(const std::string& folder);

// The checks of the posting run on the current SET_NAGL document (DOKUMENT on its kind, the
// tables locked by the run). A document of the same kind and number that the operator chose to
// replace comes back in `replaced`: it is deleted once the replacement is written. Only a
// document an earlier posting of this device wrote (the register in its exchange folder) may be
// replaced; a clash with any other is said and the device document waits.
bool set_sprdok(std::string& cNrSzabl, std::string& replaced, const std::string& folder);
bool set_spr_za(std::string& cNrSzabl, double& nNrDok, std::string& replaced,
                const std::string& folder);
bool ok_nr_za(double nNr);
// SET_OK_KONTR of the posting: the header's contractor exists (asked for when it does not).
bool set_ok_kontr_dok();
bool ok_odn_pierw(int& nKodBledu, std::string& cOdnPierw, std::string& cNrDokPierw);
bool set_odn_dok(std::string& cOdn);

// Points of the posting's work, for tests that stop a station there.
void posting_point(std::string_view p);
void set_posting_point_hook(std::function<void(std::string_view)> hook);

}  // namespace devices::vansales
