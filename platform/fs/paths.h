// Paths as the program writes them ("C:\LUMA_WRK", "FISK\KONFIG.TXT") mapped to this system.
//
// A drive letter X: stands for the folder in the environment variable ZEL_DRIVE_X (default
// $HOME/.zelmoran/drive_x); backslashes become slashes; each component is matched to an
// existing file or folder whatever the letter case of its name (the suite's files come in
// upper and lower case); a component that matches nothing keeps the name as given. A path
// without a drive is relative to the current folder; one that starts with a single backslash
// starts at the root of the current drive (see disk_name). Native absolute paths ("/srv/x")
// pass through with only the case matching.
//
// Names reach the file system as the screen shows them: text of the program (in the data code
// page: a name built from the tables, typed by the operator or written in the program) becomes
// UTF-8 there (native_text); a folder's names come back in the program's text (program_text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

// The folder that stands for a drive letter (no trailing slash).
std::string drive_folder(char letter);

// The native path of a path in the program's form. Its text goes through native_text; a
// component not found so but found as the program's bytes (a file made before names were
// converted) is taken as it is on disk.
std::string map_path(std::string_view win_path);

// The file system's form of a text of the program, component by component: one in the data code
// page in UTF-8; one that is UTF-8 already (of a native path, a name read from a folder) as it
// stands, and ASCII in either case unchanged.
std::string native_text(std::string_view program_text);
// A name read from a folder in the program's text: in the data code page when each of its
// characters has a byte there and native_text gives the name back; otherwise as it stands (it is
// still found by it).
std::string program_text(std::string_view native_name);

// A native path as the operator knows it: under a drive's folder it is given in the program's
// form ("C:\LUMA_WRK\P0001\JPK\plik.xml"); any other path as it is.
std::string shown_path(std::string_view native);

// base + name for a trusted name (the program's own literals): the result is mapped.
std::string join(std::string_view base, std::string_view name);

// base + name for a name that came from outside input (a file chosen or typed, a name read
// from a file or a table): refused (nullopt, reason in *why) when the name is empty, absolute,
// carries a drive letter, holds a ".." component or a NUL byte, so it can never leave base.
// The check is on the text of the name; links placed inside base by its owner are followed.
std::optional<std::string> safe_join(std::string_view base, std::string_view name,
                                     std::string* why = nullptr);

// The name of a native path relative to the native folder it lies in (both taken from the
// working folder when relative, compared lexically): what a file written for a later run or
// another station names a file of that folder by, so that a copy of the folder, its restore or
// another mount point reads it as a file of its own folder (safe_join). nullopt when the path
// does not lie inside the folder.
std::optional<std::string> name_in_folder(std::string_view folder, std::string_view path);

// Whether two native paths name the same folder (one reached by another way: a link, another
// mount point): both exist and are one entry of one file system.
bool same_folder(const std::string& a, const std::string& b);

// The file a name read back from such a file stands for in the folder it is read in: a
// relative name inside the folder (safe_join); a full path (a file written before its names
// were relative, or naming a file outside its folder) only where the path's own folder is this
// one, reached perhaps by another way, and then taken under this folder. nullopt: a file of
// another folder, which the reader must not act on.
std::optional<std::string> path_of_name_in(const std::string& folder, const std::string& name);

// The native path of the entry (file or folder) of a native folder whose name is `name`
// whatever the letter case of A-Z: the exact name wins, else the first in byte order of those
// differing only in case; "" when there is none. The folder "" or "." gives the bare name.
std::string find_in_folder(const std::string& native_folder, std::string_view name);

// Two names are the same whatever the letter case of A-Z.
bool same_name(std::string_view a, std::string_view b);

// Wildcard match of a file name against a mask, letter case ignored: `*` any run, `?` one
// character; "*.*" matches every name, with or without a dot.
bool mask_match(std::string_view name, std::string_view mask);
// True when the text holds a wildcard character.
bool has_wildcards(std::string_view s);

// Names of the entries of a folder that match the mask (sorted; "." and ".." left out).
std::vector<std::string> list_matching(const std::string& native_folder, std::string_view mask);

// Splits a mapped path into its folder ("." when none) and its last component.
void split_path(const std::string& native, std::string& folder, std::string& name);

// DISKNAME(): the letter of the drive whose folder holds the current folder; "" when the
// current folder lies outside every drive (then ":\" + CURDIR() maps back to it from "/").
std::string disk_name();
// CURDIR([drive]): the current folder below its drive's root, backslashes, no drive and no
// leading backslash ("" at the root). For another drive than the current one: "".
std::string curdir(std::string_view drive = {});
// DIRNAME(): the current folder to come back to ("C:\SUB" on a drive, else the native path).
std::string dirname();
// E_DIRNAME(): the current folder after the colon ("\SUB").
std::string e_dirname();
// CHANGEDIR(folder): 0 when the current folder was changed, -1 otherwise.
int changedir(std::string_view folder);

}  // namespace platform::fs
