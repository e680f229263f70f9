// The edit guard of documents handed to the national e-invoice system.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tax {

// OK_ED_KSEF(): true when the document on which NAGLOWEK stands may still be edited. A purchase
// kind always may; a sales document with a KSeF number may not; one whose e-invoice file waits
// in the outside sender's folders is taken back from the sender (its DOKI_EXP row deleted, the
// file deleted, the sender told through INFO_DEL.exp) unless it was sent already or is being
// sent (the lock marker BLOK_DOK.exp exists). Every refusal shows its reason. NAGLOWEK stays
// where it was; DOKUMENT and the current work area are put back. The checks and the taking back
// at once (an EditHold taken and opened), for a caller that opens the editor straight after.
bool ok_ed_ksef();

// For a deletion's checks, reading only: false, with the reason in `reason` and nothing shown,
// when the program's own outgoing e-invoice queue will not give back the document on which
// NAGLOWEK stands (its row numbered, or taken over by the sender). Nothing is changed and no
// lock taken. NAGLOWEK stays where it was.
bool ok_del_ksef_queue(std::string& reason);

// For a deletion, taken with its locks: the queue row of the document on which NAGLOWEK stands
// held (the row's lock, and the document's semaphore the sender takes while it sends) until the
// hold goes, so that the deletion's commit can take it out. take() is false, with the reason,
// when the queue will not give the document back now (numbered, being sent, the queue held at
// another station); nothing is changed. A document with no row holds nothing.
class QueueHold {
  public:
    QueueHold();
    ~QueueHold();
    QueueHold(const QueueHold&) = delete;
    QueueHold& operator=(const QueueHold&) = delete;
    bool take(std::string& reason);
    // The same with each refusal shown, as the edit guard shows it.
    bool take_shown();
    // The document had a row that the hold holds.
    bool queued() const;
    // The held row taken out of the queue with the copy the sender reads, and the hold given
    // back (its table closed when the hold opened it).
    void take_out();
    // The row's lock given back while the document's semaphore stays held, so that the queue
    // can be worked at other stations meanwhile (the sender sends no document held).
    void let_row_go();
    // The row found again (the queue's table opened again when it was closed meanwhile) and
    // locked again, each refusal shown: false when the queue is open at another station or the
    // row has its KSeF number now. A row the sender took over meanwhile is held all the same:
    // it has sent nothing of a document held.
    bool lock_again();

  private:
    struct Held;
    bool hold(std::string* reason);
    std::unique_ptr<Held> held_;
};

// OK_ED_KSEF in steps, for an editor that asks more (rights, a posted document's question)
// before the document opens and may be left without saving: take() makes every check, reading
// only, each refusal shown, and holds the document's semaphore (the row's lock only while it
// checks: the queue is free at other stations while the document is edited); open() locks the
// row again and takes the document back from the outside sender and out of the queue. Handed
// to an editor (HandedHold), it is opened only by the editor's save, at its commit
// (editor_writes).
// A hold that goes without open() gives the row back untouched, so a declined edit, and an
// edit left without saving, leave the document to be sent as it stands. NAGLOWEK stays where
// it was.
class EditHold {
  public:
    EditHold();
    ~EditHold();
    EditHold(const EditHold&) = delete;
    EditHold& operator=(const EditHold&) = delete;
    bool take();
    // False (shown) when the sender will not give the document back; the editor does not open
    // then and the queue row stays.
    bool open();
    // What open() decides of the outside sender, reading only (shown): nothing is written.
    bool may_open() const;
    // A sale held and not yet taken out, of this branch and reference.
    bool holds(const std::string& zaklad, const std::string& odnosnik) const;

  private:
    bool sales_ = false;
    std::string plik_, odnosnik_, zaklad_;
    QueueHold queue_;
};

// A taken EditHold handed to the editor its caller starts next: the editor's opening checks it
// (editor_opens) once its own opening checks and locks have passed (the document's semaphore,
// its settlement share, its currency rate), and the editor's save takes the document out
// (editor_writes) at its commit, so that an edit refused at its opening or left without saving
// leaves the document in the queue and with the sender as it stood. While it lives the hold is
// opened once at most; a hold no save opened is given back untouched.
class HandedHold {
  public:
    explicit HandedHold(EditHold* hold);
    ~HandedHold();
    HandedHold(const HandedHold&) = delete;
    HandedHold& operator=(const HandedHold&) = delete;

  private:
    EditHold* before_;
    EditHold* before_opened_;
    EditHold* hold_;
};

// For an editor whose opening checks have passed, before anything of the document is edited:
// the hold its caller handed over checked, reading only, and kept for the editor's save. False
// (shown) when the outside sender would not give the document back: the editor does not open
// then. True when nothing was handed over or it was checked already.
bool editor_opens();

// For a save whose checks and locks have all passed, before its commit: the document of the
// branch and reference, when its editor opened it from a hold, taken back from the outside
// sender and out of the queue (once). False when the sender will not give it back now: the
// save is refused, nothing of it written; what is to be shown then is put into `said` (the save
// shows it once its locks are given back). True when the document was not held.
bool editor_writes(const std::string& zaklad, const std::string& odnosnik,
                   std::vector<std::string>& said);

// Inside a deletion's commit (and its completion at the next start): the document of the branch
// and reference taken out of the queue, its row and the copy the sender reads deleted. True when
// it is out (or was never in); false when the row cannot be locked or is numbered meanwhile, the
// row kept. A row the sender took over after the deletion's checks is taken out too when the
// deletion held the document since (held_since_checks: the commit of a running deletion; the
// sender sends no document held or gone); at the next start of a station that died on the way
// it is kept while the sender works its hand-off.
bool ksef_queue_take_out(const std::string& zaklad, const std::string& odnosnik,
                         bool held_since_checks);

}  // namespace tax
