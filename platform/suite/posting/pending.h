// The postings a station is making of a document it has just saved, noted in a small file of
// the enterprise's folder (ZELPOST<enterprise><branch>_<station>.INF, locked while its station
// lives) from before the document's journal is marked complete until its postings are over. A
// station that dies meanwhile leaves the document saved and posted in part or not at all, which
// nothing else tells from a document left unposted on purpose: the next start finds the note and
// names the document, so that the operator posts it (saving it again posts it whole).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::suite {

// The station's note of the document it is saving and will post: written and forced (nothing
// when the folder refuses it). The document's reference and the words it is named by.
// The header's kind (`dokument`), printed number (`nr_dowodu`) and time (`czas`) are noted with
// them: the reference alone, and the number with it, are taken again by another station's save
// when this one dies before its document stands.
struct NotedHeader {
    std::string dokument, nr_dowodu, czas;
};
void begin_postings(const std::string& odnosnik, const std::string& opis,
                    const NotedHeader& header = {});
// The note of a save about to make its document's journal, written before the journal's first
// write and taken over by begin_postings before the commit (dropped by end_postings before the
// commit of a save that notes no postings): the document the save's kind, number and reference
// are known by so far. A station that dies before the commit leaves it, and the journal's
// recovery by another station and its own next start name the document as not saved. Not
// forced: a kill leaves it whole, and a loss of power before the commit loses nothing of the
// masters either way.
void begin_save(const std::string& odnosnik, const std::string& opis, const NotedHeader& header);
// Every posting of the document is made; what is left is the marks of its header: the note says
// so (forced), so that a station dying now is not said to have posted the document in part.
void postings_posted();
// The postings are over (or given up by a living station, which said why): the note goes.
void end_postings();
// end_postings on every exit of the save that began them.
struct PostingsEnd {
    PostingsEnd() = default;
    PostingsEnd(const PostingsEnd&) = delete;
    PostingsEnd& operator=(const PostingsEnd&) = delete;
    ~PostingsEnd() { end_postings(); }
};

// Whether the folder holds a postings note of a station that is gone (the note not locked, in
// any branch): a save that died between its postings' start and their end, its header's marks
// perhaps written in part. The note stays for left_unposted.
bool postings_left_in(const std::string& folder);
// Whether this station's own note is left by a process that is gone (not this one): its save
// died between its journal's commit and the end of its postings. The note stays.
bool own_postings_left_in(const std::string& folder);
// The documents whose stations died during their postings, in the branch's notes of the current
// enterprise folder: each named once (the note is removed). "reference|words" each, followed by
// "|zaksiegowano" when every posting was made and only the header's marks may be missing.
std::vector<std::string> left_unposted();
// The documents the postings notes of stations that are gone name (the notes stay, for those
// stations' next starts): the station, the kind and number, and whether the document stands
// in NAGLOWEK as noted (false: its save died before the commit). What a recovery settling the
// journal of a dead save names it by.
struct DeadStationsDocument {
    std::string station, dokument, nr_dowodu;
    bool stands = false;
};
std::vector<DeadStationsDocument> dead_stations_documents();
// The journals left in the folder cleared and the documents of dead stations' notes from
// before their commits named: those notes are named by no later clearing (each is still told
// at its own station's next start).
void dead_saves_cleared();
// The same, each whose document stands in NAGLOWEK told to the operator ("Dokument zapisany
// przy przerwaniu programu ...": posted in part, or posted whole with its marks perhaps
// missing) and written into the event log. The document standing under the noted reference is
// it only when its kind, number and time are the noted ones: another document there (another
// station's save took the reference afterwards) is left alone, and the interrupted document is
// said not to have been saved.
void tell_left_unposted();
// The settlement step of the document this station's postings note (its process gone) names, as
// its header now stands (settle_as_header), before the operator is told to save it again: where
// the save's settlement did not reach the disk, the document owes under the data its header
// names whichever document sharing its entry is saved next. The notes stay for
// tell_left_unposted.
void finish_left_settlements();
// Whether another station that lives is saving the document now: its postings note (locked
// while it lives) names the reference. Such a document's settlement step is still to come and
// is that station's.
bool posting_at_living_station(std::string_view odnosnik);

// A deletion of a document noted in the station's own file of the enterprise's folder
// (ZELUSUN<enterprise><branch>_<station>.INF, locked while its station lives) from before its
// journal is made until the deletion is over. A station that dies meanwhile leaves a journal
// another station may clear: the note names the dead station to it, and tells the station's
// own next start what became of its deletion. Written and forced (nothing when the folder
// refuses it); the header's kind and number and the reference name the document.
void begin_deletion(const std::string& odnosnik, const NotedHeader& header);
// The deletion is over (or given up by a living station, which said why): the note goes.
void end_deletion();
// end_deletion on every exit of the deletion that began it.
struct DeletionEnd {
    DeletionEnd() = default;
    DeletionEnd(const DeletionEnd&) = delete;
    DeletionEnd& operator=(const DeletionEnd&) = delete;
    ~DeletionEnd() { end_deletion(); }
};
// The deletions the notes of stations that are gone name, each with its station (the notes
// stay, for those stations' next starts; `stands`: the document still stands in NAGLOWEK).
std::vector<DeadStationsDocument> dead_stations_deletions();
// The deletion this station's dead process left, its note read and removed; none when this
// station left none (the notes of other stations are theirs to tell).
std::optional<DeadStationsDocument> left_deletion();
// The same, told to the operator (the message waits for his key) and written into the event
// log: the document, and whether it was deleted whole or still stands, to be deleted again.
// For the start once no journal is left (a journal still there decides nothing yet).
void tell_left_deletion();

// A run of many documents (a statement's posting run to one module, a stocktaking's update of
// stock) noted in the station's own file of the enterprise's folder
// (ZELRUN<enterprise><branch>_<station>.INF, locked while its station lives) from its start to
// its end, with each document it finished. A station that dies meanwhile leaves each document
// done whole or not at all, but the run itself half done, which nothing else tells: its next
// start finds the note and says which run it was and how far it got.
struct LeftRun {
    std::string kind;      // "posting", "emission", "import"
    std::string opis;      // what the run was, in the operator's words
    std::string odnosnik;  // the run's own document, when it has one
    std::string last;      // the last document the run finished ("" none)
};
// The note of a run beginning: written and forced (nothing when the folder refuses it).
void begin_run(const std::string& kind, const std::string& opis, const std::string& odnosnik = "");
// One more document finished by the run of the note (nothing without a note): on the disk before
// the run goes on, unless run_marking's line of the same document tells it already.
void run_done(const std::string& document);
// The run is about to write the mark of a document (its reference in NAGLOWEK, the header field
// of the mark, its words) whose postings are made: a station dying before run_done is then
// told to have got as far as that document when its header stands marked (with no field: when
// its header stands at all, for a document the run is writing). The line is on the disk (the
// note's name with it) when this returns, before the mark or the document's journal can be.
void run_marking(const std::string& odnosnik, const std::string& mark, const std::string& document);
// The run is about to change a table outside its documents' journals (a customer it adds to
// KONTRAHE), by the table's path: named in the note once a run, on the disk before the change.
// A station that dies before the table and its index have both reached the disk leaves them
// apart; its next start checks the tags of the tables its note names and builds those that
// disagree again (rebuild_left_run_tags). Nothing without a note.
void run_changes_table(const std::string& path);
// The run is over (or given up by a living station, which said why): the note goes.
void end_run();
// end_run on every exit of the routine that began the run.
struct RunEnd {
    RunEnd() = default;
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;
    ~RunEnd() { end_run(); }
};
// The run note this station's dead process left in the folder (the current branch's): the tags
// of every table it names checked against the table, and those that disagree built again and
// forced (said on the screen and in the event log, as after an interrupted save), before
// anything seeks by them; the note stays for left_run. Nothing when this station left none,
// nor for the notes of other stations (theirs to recover).
void rebuild_left_run_tags(const std::string& folder);
// The run this station's dead process left, its note read and removed; none when this station
// left none (the notes of other stations are theirs to tell).
std::optional<LeftRun> left_run();
// The same, told to the operator (the message waits for his key) and written into the event
// log: a posting run by its statement's kind, module and period and the last document it
// posted; a stocktaking's update of stock by the sheet's kind and number, and whether the sheet
// stands emitted (its journal completed at this start) or not.
void tell_left_run();
// One such run told (its message and its event-log line).
void tell_run(const LeftRun& r);

}  // namespace platform::suite
