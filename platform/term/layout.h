// The layout watch of forms drawn on the screen (see platform/term/console.cpp).
#pragma once

#include <string>
#include <vector>

namespace platform::term {

// The layout watch: while on, every cell remembers who wrote it last (a label, a form's input
// field, or nobody: cleared, framed, restored, or drawn by a list), and a write that covers
// another's text is noted: a field over a label or another field, a label over a field, a
// label over another label's text. Off by default; tests of forms turn it on.
namespace layout {
void watch(bool on);
bool watching();
// The overlaps noted since the last call, one text each; the list starts again.
std::vector<std::string> take_overlaps();
// Within its scope the writes are an input field's (its place and its text).
class AsField {
  public:
    AsField();
    ~AsField();
    AsField(const AsField&) = delete;
    AsField& operator=(const AsField&) = delete;

  private:
    int before_;
};
// Within its scope the writes are nobody's: lists and browses, whose rows change under them.
class Untracked {
  public:
    Untracked();
    ~Untracked();
    Untracked(const Untracked&) = delete;
    Untracked& operator=(const Untracked&) = delete;

  private:
    int before_;
};
}  // namespace layout

}  // namespace platform::term
