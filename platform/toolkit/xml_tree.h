// The toolkit's XML tree engine: one tree per process, built node by node between IE_INIT and
// IE_DESTROY, written by IE_EXPORT, or read from a file by IE_IMPORT and walked by IE_NODETOP,
// IE_NEXTNODE, IE_NODE, IE_SEEK, IE_VALUE and IE_NAME.
//
// The tree is made of nodes; a node has a name and holds child nodes and value elements (named
// texts or values) in the order they were added. The engine keeps one current node (the level)
// and a current item on it; nodes and elements are added at the current node.
//
// Texts: a text handed to IE_ADDELEM is single-byte, in the letter standard of the file, with
// the characters XML reserves written as references (XMLZNSPEC); the tree keeps it unescaped, so
// the writer escapes it exactly once. A length cuts the escaped text at its last whole character
// or reference that fits. The file is written and read through the XML service (libxml2) in the
// encoding its definition file declares; texts read come back unescaped, in the file's standard.
//
// The definition file (a program file such as "xml\vxml.txt", found in the program's folder)
// fixes the letter standard and declared encoding of the file, the root node, the format
// versions the engine knows and the type of the values IE_VALUE answers (see DefinitionFile).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// A definition file read.
struct DefinitionFile {
    int codepage = 2;                 // the letter standard of the texts (2: LATIN2, code page 852)
    std::string encoding = "IBM852";  // the name the XML declaration gives
    std::string root;                 // the root node every file has ("" for any)
    std::vector<std::string> versions;  // the format versions a reader knows, earliest first
    std::map<std::string, char> types;  // value element name -> 'C', 'N', 'D' or 'L'
    std::set<std::string> nodes;        // names read as nodes even when they stand empty
    // "layout text": the tree written as text lines instead of XML: each value element in the
    // width it was added with (texts padded or cut, numbers right-aligned with `decimals`
    // decimals, a point), each node named in `lines` on lines of its own (the line before it
    // ended, and its own ended by CR LF); the root and the other nodes only hold their children.
    // The texts are written as the tree holds them.
    bool text = false;
    std::set<std::string> lines;
    std::set<std::string> one_line;  // listed nodes that keep all their children on their line
    int decimals = 2;
};

// The text of a program file of the xml folder ("xml\dokpcm.txt"): looked up in the program's
// folder (and, for the tests, in the sources); a name that leaves that folder is refused.
// nullopt with *error when it cannot be read.
std::optional<std::string> read_program_file(std::string_view name, std::string* error = nullptr);
// Reads a definition file: its name as the program gives it ("xml\vxml.txt"), looked up in the
// program's folder (and, for the tests, in the sources). nullopt with *error when it is missing
// or a line cannot be read.
std::optional<DefinitionFile> read_definition(std::string_view name, std::string* error = nullptr);
// The same from a text.
std::optional<DefinitionFile> parse_definition(std::string_view text, std::string* error = nullptr);

// IE_INIT(n): a new, empty tree (a tree left by an earlier run is dropped); the current node is
// the level above the root. n is accepted and not used. True.
bool ie_init(int n = 0);
// IE_ADDNODE(name): a child node under the current node (not entered). False without a tree or
// with a name that is no XML name.
bool ie_addnode(std::string_view name);
// IE_CHILDNODE(): the current item (the node added or sought last on the current level) is
// entered: its items become the current level.
bool ie_childnode();
// IE_ADDELEM(name, value, length): a value element of the current node. A text is taken as
// escaped (see above); a numeric length cuts it. Numbers, dates and logicals are kept as they
// are.
bool ie_addelem(std::string_view name, const Value& value, const Value& length = {});
// IE_PARENTNODE(): the parent of the current node becomes current; false above the root.
bool ie_parentnode();
// How deep the current node lies (0: the level above the root, 1: the root).
int ie_depth();
// The number of items (nodes and value elements) of the current level, and the last of them
// removed with all it holds: a writer takes back a node it left half-built. The current node is
// never inside what is removed, as the writer has gone back up to the level first; false on an
// empty level.
size_t ie_items();
bool ie_droplast();
// IE_EXPORT(definition, path, nil, version): the whole tree written to path (the program's
// form; written under a temporary name and renamed, so a file never stands half-written under
// its name). False, with the reason among the errors, when the definition file cannot be read,
// the tree has not exactly one root (or another root than the definition's), or the file cannot
// be written. The version is the one the file's writers put into it; it is accepted as given.
bool ie_export(std::string_view definition, std::string_view path, const Value& unused = {},
               const Value& version = {});
// IE_IMPORT(definition, path, @ie_err): the file read into a new tree; the reader starts at the
// top of the tree (the root is the one item of that level). A file that is missing, not
// well-formed, has a DOCTYPE, is larger than the XML service reads, or has another root than the
// definition's, is refused: false, with the reason in ie_err (and among the errors).
bool ie_import(std::string_view definition, std::string_view path, std::string& ie_err);
// Reading keeps a current level (the node entered last) and a current item on it. IE_SEEK(name):
// the item of that name (node or value element; the letter case of names is not regarded) on
// the current level becomes current.
// IE_NODE(): the current item is a node. IE_CHILDNODE() enters it. IE_NODETOP(): the first item
// of the level becomes current; IE_NEXTNODE(): the next one (false at the end). IE_PARENTNODE()
// goes back up, the node left being the current item, so a walk of the level goes on.
bool ie_seek(std::string_view name);
bool ie_node();
bool ie_nodetop();
bool ie_nextnode();
// IE_VALUE(): the current value element, typed as the definition file of the tree types it (a
// text, unescaped, in the file's standard, by default; "N" a number written as a plain decimal, "D"
// a date written DD.MM.YYYY, "L" a logical written T/F); nil when the current item is no value
// element or its text is not of its type.
Value ie_value();
// IE_NAME(): the name of the current item in capitals ("" when there is none).
std::string ie_name();
// IE_DRUK_ERR(): the errors the engine collected, shown in a message window, then forgotten.
void ie_druk_err();
// IE_DESTROY(): the tree dropped.
void ie_destroy();

// The errors collected since the last IE_DRUK_ERR (for tests and callers that show them
// themselves).
std::vector<std::string> ie_errors();
// The tree as the text IE_EXPORT writes (bytes in the declared encoding); nullopt when it cannot
// be made, with the reason among the errors.
std::optional<std::string> ie_text(const DefinitionFile& def, std::string_view version = {});

}  // namespace platform::tk
