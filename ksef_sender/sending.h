// Sending the e-invoices the program hands over.
//
// The program leaves a hand-off file "<process>e.ini" in a month folder
// KSEF_XML/_<branch>/<year>/<month>/ of the enterprise's folder. A pass first takes each such
// file over by renaming it to "<process>e_<date><time>_<pid>.wys" (so the program may write a
// new hand-off under the same name at once), then works every ".wys" file of the month
// folders. The progress of one ".wys" file is kept beside it in the INI file of the same name
// with the extension ".stn", written (atomically) before and after every step that the
// system remembers: the session and the invoice's hash before an invoice is sent, the
// invoice's reference number once it was accepted, its KSeF number, its UPO file, its error.
// A pass after a kill starts from there: an invoice whose sending may have reached the system
// is looked up among the invoices of its exchange by its hash and is never sent twice. A numbered
// invoice's KSeF number and the date it was given are written into its document header too
// (nr_ksef, data_ksef), which the program's edit guard reads. When every listed file is
// finished (its row has its KSeF number and UPO and its header the number, or status -1), the
// ".wys" file is renamed to ".wyk" and kept; its ".stn" file is removed.
#pragma once
#include <string>

#include "ksef_sender/api.h"
#include "ksef_sender/log.h"

namespace ksef {

struct SendSummary {
    int files = 0;             // hand-off files finished
    int numbered = 0;          // invoices that got their KSeF number in this pass
    int rejected = 0;          // invoices the system rejected (status -1)
    int set_aside = 0;         // damaged hand-off files set aside (.odl)
    bool interrupted = false;  // a failure stopped the pass; the rest waits for the next one
    bool left = false;         // a hand-off file is not finished (locked rows, UPO not ready)
};

// enterprise: the enterprise's code in PRZEDS (the headers' key); enterprise_nip: its NIP
// (digits), which every hand-off must name.
SendSummary send_handoffs(const std::string& data_folder, const std::string& enterprise,
                          const std::string& enterprise_nip, Api& api, const std::string& token,
                          const Log& log);

}  // namespace ksef
