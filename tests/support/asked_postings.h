// The loss sweeps of a save whose posting questions are answered: how far the questions went at
// a loss, told by the test's own file beside the data (declared among the sweep's device files,
// so that each loss finds it as long as it was when the save got there), and whether the next
// start names the document as not posted whole.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/toolkit.h"
#include "platform/fs/raport.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"

namespace zel_test {

// The file, by its path from the sweep's folder.
inline constexpr const char* kQuestionsProgress = "PYTANIA.TST";
// Its lines: the first question waits for its answer; the save's answers are on the disk (its
// postings' end forced).
inline constexpr const char* kQuestionsAsked = "pytania";
inline constexpr const char* kQuestionsAnswered = "odpowiedzi";

inline void note_questions_progress(const std::string& folder, const char* line) {
    const std::string path = folder + "/" + kQuestionsProgress;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = std::string(line) + "\n";
    if (::write(fd, text.data(), text.size()) < 0) {
        // The sweep finds the line missing and counts the loss as before it.
    }
    ::close(fd);
}

inline std::vector<std::string> questions_progress(const std::string& folder) {
    std::ifstream in(folder + "/" + kQuestionsProgress);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// In the watched save: its answers noted once its postings' end is on the disk.
inline void note_answers_when_posted(const std::string& folder) {
    platform::suite::set_posting_fault([folder](std::string_view point) {
        if (point == "postings:posted") note_questions_progress(folder, kQuestionsAnswered);
    });
}

// Whether the enterprise folder holds a postings note written whole (its last line there); a
// save's note from before its commit is no postings' note.
inline bool postings_note_whole() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(platform::db::przeds_path(), ec)) {
        if (e.path().filename().string().rfind("ZELPOST", 0) != 0) continue;
        std::ifstream in(e.path());
        bool whole = false, before_commit = false;
        for (std::string line; std::getline(in, line);) {
            whole = whole || line == "koniec";
            before_commit = before_commit || line == "przed_zapisem";
        }
        if (whole && !before_commit) return true;
    }
    return false;
}

// The start's message of documents left unposted, its key given: whether it named one as not
// posted whole (its event-log line).
inline bool start_tells_unposted() {
    const auto unposted_lines = [] {
        std::ifstream in(platform::fs::event_log_path());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find(" 6005 Przerwane ksiegowanie: ") != std::string::npos) ++n;
        return n;
    };
    const int before = unposted_lines();
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.key(platform::term::K_ENTER);
    platform::suite::tell_left_unposted();
    while (keys.pending() > 0) keys.read_key(1);
    return unposted_lines() > before;
}

// How many of the losses (their folders) came before the questions, between the first question
// and the answers reaching the disk (and of those, how many the start named), and after.
struct QuestionsSeen {
    int before = 0, between = 0, between_told = 0, after = 0;
};

inline void print_questions_seen(const QuestionsSeen& s) {
    std::fprintf(stderr,
                 "questions: %d loss(es) before them (named), %d from the first to the save's "
                 "answers on the disk (%d named), %d after them (none named)\n",
                 s.before, s.between, s.between_told, s.after);
}

// The save's next questions, `count` of them, answered "Nie", the first noted in the file as it
// waits for its answer.
inline void answer_no(const std::string& folder, int count) {
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    keys.action([folder] { note_questions_progress(folder, kQuestionsAsked); });
    for (int i = 0; i < count; ++i) keys.type("N");
}

// After a loss and the next start as far as its tables: the message checked against how far the
// questions went, each problem added to `out`. Before the first question, the note whole and the
// document standing, the postings are still to be made: the document is named. Once every
// answer ("Nie") is on the disk, it is not.
inline void check_unposted_message(const std::string& folder, bool document_stands,
                                   QuestionsSeen& seen, std::vector<std::string>& out) {
    const std::vector<std::string> how_far = questions_progress(folder);
    const bool whole = postings_note_whole();
    const bool told = start_tells_unposted();
    if (how_far.empty() && whole && document_stands) {
        ++seen.before;
        if (!told) out.push_back("not told unposted before the posting questions");
    }
    if (std::find(how_far.begin(), how_far.end(), kQuestionsAnswered) != how_far.end()) {
        ++seen.after;
        if (told) out.push_back("told unposted after every question was answered \"Nie\"");
    } else if (!how_far.empty()) {
        ++seen.between;
        seen.between_told += told;
    }
}

}  // namespace zel_test
