// The postings a station is making of a document it has just saved, noted in a small file of
// the enterprise's folder (ZELPOST<enterprise><branch>_<station>.INF, locked while its station
// lives) from before the document's journal is marked complete until its postings are over. A
// station that dies meanwhile leaves the document saved and posted in part or not at all, which
// nothing else tells from a document left unposted on purpose: the next start finds the note and
// names the document, so that the operator posts it (saving it again posts it whole).
#pragma once

#include <string>
#include <vector>

namespace platform::suite {

// The station's note of the document it is saving and will post: written and forced (nothing
// when the folder refuses it). The document's reference and the words it is named by.
void begin_postings(const std::string& odnosnik, const std::string& opis);
// The postings are over (or given up by a living station, which said why): the note goes.
void end_postings();
// end_postings on every exit of the save that began them.
struct PostingsEnd {
    PostingsEnd() = default;
    PostingsEnd(const PostingsEnd&) = delete;
    PostingsEnd& operator=(const PostingsEnd&) = delete;
    ~PostingsEnd() { end_postings(); }
};

// The documents whose stations died during their postings, in the branch's notes of the current
// enterprise folder: each named once (the note is removed). "reference|words" each.
std::vector<std::string> left_unposted();
// The same, each whose document stands in NAGLOWEK told to the operator ("Dokument zapisany
// przy przerwaniu programu ...") and written into the event log.
void tell_left_unposted();

}  // namespace platform::suite
