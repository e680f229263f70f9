// Receiving the e-invoices where the enterprise is the buyer.
//
// A pass holds the lock file KSEF_XML/BLOK_DOK.imp (its content: process number, host and
// time; it is also kept locked, so a file left by a station that died is known as such and
// taken over); it does not start while the program's BLOK_DOK.kop exists (it waits for it a
// while, then leaves the pass for later). It asks the system for the metadata of the invoices
// stored since the last checkpoint (the permanent-storage date, HWM as the system gives it),
// page by page, and downloads each invoice not fetched yet: written into KSEF_XML/Import as
// "<KSeF number>.xml" (through a temporary file and a rename, so a half-written file is never
// seen), a row appended to DOKI_IMP, and its number added to KSEF_XML/ksef_odebrane.txt, the
// list by which nothing is fetched twice. A file that is not a well-formed FA(3) invoice is
// kept aside in KSEF_XML/Odrzucone with a line in the log. An invoice not there yet, or whose
// file's hash is not the one of its metadata, is held back and fetched again in the next pass.
// The checkpoint is kept in KSEF_XML/ksef_odbior.ini ([Odbior] Od: a storage moment; Pozycja:
// how many of the invoices listed from that moment are behind, since many may share one
// moment; Strona: the size of the pages read); it moves on after every page of metadata but
// never past an invoice held back, and a pass asks for a bounded number of pages, so a long
// backlog is worked through over several passes, each invoice once.
#pragma once
#include <string>

#include "ksef_sender/api.h"
#include "ksef_sender/log.h"

namespace ksef {

struct ReceiveSummary {
    int received = 0;     // invoices written into the import folder
    int set_aside = 0;    // malformed files kept aside
    int held_back = 0;    // invoices not there yet, or whose file differs from its metadata
    bool waited = false;  // the program's reading lock stopped the pass
    bool more_left = false;  // the page limit of a pass was reached
};

// from: the first moment asked for when there is no checkpoint yet ("" : 30 days back).
// wait_seconds: how long BLOK_DOK.kop is waited for.
ReceiveSummary receive_invoices(const std::string& data_folder, const std::string& from,
                                int wait_seconds, Api& api, const Log& log);

}  // namespace ksef
