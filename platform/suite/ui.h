// The few screen services the suite uses: the toolkit's messages, questions and pick list, and
// the password window that the program installs. Each can be replaced (tests catch what the
// suite shows); while one is uninstalled, a message goes to the event log only, a question
// takes its default answer and nobody can be asked to pick.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::suite::ui {

// KOM3(lines, 0, 0, 3); every message is also written to the event log with the code given.
void message(const std::vector<std::string>& lines, int event_code);
// DECYZJA(default, question): the answer, the default when nobody can be asked.
bool ask(bool default_answer, const std::string& question);
// MENU(items, ..., title): 1-based choice, 0 for Esc or when nobody can be asked.
int pick(const std::vector<std::string>& items, const std::string& title);
// GET_SECRET(row, col, @text): false when the operator gave up or nobody can be asked.
bool read_secret(std::string& out);
// The same with the input at the row and column given.
bool read_secret(int row, int col, std::string& out);
// Whether a console is there to ask (a pick list is installed).
bool can_ask();

// The services as the layer above installs them; each setter gives back the one it replaces
// (an empty function uninstalls).
using MessageFn = std::function<void(const std::vector<std::string>& lines)>;
using AskFn = std::function<bool(bool default_answer, const std::string& question)>;
using PickFn = std::function<int(const std::vector<std::string>& items, const std::string& title)>;
using SecretFn = std::function<bool(int row, int col, std::string& out)>;
MessageFn set_message(MessageFn fn);
AskFn set_ask(AskFn fn);
PickFn set_pick(PickFn fn);
SecretFn set_read_secret(SecretFn fn);

}  // namespace platform::suite::ui
