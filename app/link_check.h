// What the linked program registers, and the check that every routine it calls by name is
// there: the routines its own sources call with a literal name (listed from the sources when
// the program is built) and the calls of its menu file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One call of a routine by a literal name in the sources: the name and "file:line".
struct LiteralCall {
    const char* name;
    const char* where;
};
// The program's list, ended by {nullptr, nullptr} (generated when the program is built and
// linked into the program only).
extern const LiteralCall kLiteralCalls[];

// The names of the routines called in a menu file's options (every NAME( of their calls).
std::vector<std::string> menu_calls(std::string_view menu_text);
// The names called in an expression text (every NAME( outside its quoted texts), sorted.
std::vector<std::string> expression_calls(std::string_view text);
// The names called in the expressions ("@@" ... "@@") of a print-form template, sorted.
std::vector<std::string> print_form_calls(std::string_view form_text);

// A routine named by an expression the program keeps in its data: the name and where it is.
struct DataCall {
    std::string name, where;
};
// The calls of the expressions kept in the program's data: the index keys and conditions of
// its tables and the expressions of the demo print forms.
std::vector<DataCall> data_calls();

// The calls whose routine is not registered, one line each: "where: NAME".
std::vector<std::string> unregistered_calls(const LiteralCall* calls,
                                            const std::vector<std::string>& menu_names,
                                            std::string_view menu_file,
                                            const std::vector<DataCall>& data = {});

// zelmoran --routines: the registered names, one a line. Returns the exit code (0).
int print_routines(std::FILE* out);
// zelmoran --check: the unregistered calls (of the list given, the program's), of its main menu
// file and of the expressions kept in its data (data_calls), one a line; 1 when there is any, 0
// when every call finds its routine, 2 when the menu file is missing.
int check_calls(const LiteralCall* calls, std::FILE* out, std::FILE* err);

}  // namespace app
