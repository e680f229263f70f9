// The edit guard of documents handed to the national e-invoice system.
#pragma once

namespace tax {

// OK_ED_KSEF(): true when the document on which NAGLOWEK stands may still be edited. A purchase
// kind always may; a sales document with a KSeF number may not; one whose e-invoice file waits
// in the outside sender's folders is taken back from the sender (its DOKI_EXP row deleted, the
// file deleted, the sender told through INFO_DEL.exp) unless it was sent already or is being
// sent (the lock marker BLOK_DOK.exp exists). Every refusal shows its reason. NAGLOWEK stays
// where it was; DOKUMENT and the current work area are put back.
bool ok_ed_ksef();

// For a deletion: the document on which NAGLOWEK stands taken back from the program's own
// outgoing e-invoice queue as the edit guard takes it back (its queue row and the sender's copy
// deleted), so that the sender never sends a document that is gone. False, with the reason in
// `reason` and nothing shown, when the queue will not give it back (numbered, being sent, or the
// queue held at another station). NAGLOWEK stays where it was.
bool ok_del_ksef_queue(std::string& reason);

}  // namespace tax
