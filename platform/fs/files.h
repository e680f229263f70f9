// Files and folders under the runtime's and the toolkit's names. Every path is in the
// program's form and goes through map_path (drive letters, backslashes, letter case).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::fs {

// FILE(path): a file or folder exists; the last component may hold wildcards (`*`, `?`).
bool file(std::string_view path);
// FERASE(path): 0 when the file was deleted, -1 on failure (reason in ferror()).
int ferase(std::string_view path);
// FRENAME(old, new): 0 on success, -1 on failure. An existing target is not replaced.
int frename(std::string_view old_path, std::string_view new_path);
// E_FILEDELETE(path): deletes a file; true when it is gone afterwards.
bool e_filedelete(std::string_view path);
// LONGERASE(path): true when the file was deleted.
bool longerase(std::string_view path);
// LONG_RENAME(old, new): true on success.
bool long_rename(std::string_view old_path, std::string_view new_path);
// LONG_RENAME that replaces a file of the new name in one step, as the finishing of an output
// file needs: true when the old file now carries the new name; on failure (reason in ferror())
// both files are left as they were, so an earlier file of the new name is never lost.
bool long_replace(std::string_view old_path, std::string_view new_path);
// LONGFILE(path): true when the file exists.
bool longfile(std::string_view path);

// DIRECTORY(mask[, attributes]): one row per matching entry, each an array
// { name, size, date, time "hh:mm:ss", attributes }. Folders are listed only when the
// attributes ask for "D", hidden entries (names starting with a dot) only with "H".
// The attribute text of a row holds "D" for a folder, "H" for a hidden entry and "R" for a
// file this process cannot write; "A" otherwise.
Value directory(std::string_view mask, std::string_view attributes = {});

// ISDIR(path) / JEST_KATALOG(path): the folder exists.
bool isdir(std::string_view path);
bool jest_katalog(std::string_view path);
// MAKEDIR(path): creates the folder (and missing parents); true when it exists afterwards.
bool makedir(std::string_view path);
// SPRAWDZ_KAT(folder): the folder exists and files can be created in it.
bool sprawdz_kat(std::string_view folder);
// SPRAWDZ_NAZ(name): the name can be a file's name in a chosen folder: not empty, not "." or
// "..", and without a folder part, a drive colon, a wildcard, a quote, a redirection sign or a
// control character, so it cannot name a file outside that folder.
bool sprawdz_naz(std::string_view name);

// COPYFILE(from, to): 0 on success, else an error code (that of ferror()). The copy is
// written beside the target and renamed over it, so a reader never sees half a file.
int copyfile(std::string_view from, std::string_view to);
// LONG_COPY1(dir1, name1, dir2, name2): copy; true on success.
bool long_copy1(std::string_view dir1, std::string_view name1, std::string_view dir2,
                std::string_view name2);

// Writes a whole file atomically: a temporary file in the same folder, flushed to disk, then
// renamed over the target. True on success (nothing is left behind on failure).
bool write_file_atomic(std::string_view path, std::string_view data);
// The same through the file layer, for a record a recovery reads: the temporary file written and
// forced, renamed over the target and the folder forced, so that after a loss of power the
// target holds the old content or the new one, never neither. True on success.
bool write_file_forced(std::string_view path, std::string_view data);
// A file (the program's form of path) written whole, readable and writable by this user only
// (it may carry a password an outside program needs); false when it could not be.
bool write_private_file(std::string_view path, std::string_view data);

// READFILE(name, @text): the whole file into text; true on success.
bool readfile(std::string_view path, std::string& text);
// WRITEFILE(name, text): writes a whole file (atomically); true on success.
bool writefile(std::string_view path, std::string_view text);
// FILE_TXT(@name): a readable regular file of that name exists; the name is completed to the
// form found on disk (its letter case) when it does.
bool file_txt(std::string& path);
// FILE2ARRAY(name): the lines of a text file without their line ends (CR LF, LF or CR);
// an end-of-file mark (byte 26) at the end is dropped. A missing file gives no lines.
std::vector<std::string> file2array(std::string_view path);
// ARRAY2FILE(name, lines): each line followed by CR LF; true on success.
bool array2file(std::string_view path, const std::vector<std::string>& lines);
// The same for an array of values as the runtime passes it (non-texts are skipped).
bool array2file(std::string_view path, const Array& lines);

// READ_LINE(@state, @buffer, path): the next line without its line end. state -999 means not
// open yet (the file is opened by name); it is negative once the end of the file has been
// reached (or when the file cannot be opened); buffer holds what was read but not handed out.
// The file is closed by the call that reaches its end.
std::string read_line(int& state, std::string& buffer, std::string_view path);

}  // namespace platform::fs
