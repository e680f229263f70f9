// Read-only shared mappings of whole files or their first pages (the views of table files, the
// index files' heads), kept by the process past the closing of their file. Unmapping costs
// every processor running a thread of the process a pause (its address translations are
// dropped), and the tables a piece of work opens and closes again and again map the same
// files each time: a file opened again takes up the mapping its last opening left. While it is
// mapped a file cannot hand its inode number on to another file, so a mapping found by device
// and inode is of the very file open now, and shows what that file holds now.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace platform::db {

// A mapping of the first `len` bytes (at least) of the file open as fd, for reading only; its
// length goes to *got. nullptr when none can be had (nothing to give back then).
const char* take_mapping(int fd, size_t len, size_t* got);
// The same for a caller that has just asked the file's status (st), which is not asked again.
const char* take_mapping(int fd, const struct stat& st, size_t len, size_t* got);
// A mapping from take_mapping given back: kept for the next opening of its file while only
// a few mappings are unused (the one unused longest is undone first). A file removed through
// the file layer has its unused mapping undone at the removal.
void give_back_mapping(const char* map);
// A mapping from take_mapping given back and undone once no one uses it, never kept: the file
// was cut short under it (its pages are gone), so that the next opening maps the file anew.
void drop_mapping(const char* map);
// The unused mappings kept of the file at path undone now (nothing when it is not there): for a
// file closed for good and soon removed, at a point where the caller has time to spare, so
// that its removal finds none to undo.
void give_back_kept_mappings(const std::string& path);
// The mappings kept of the file with this status, in use or not (for tests).
size_t kept_mappings(const struct stat& st);

}  // namespace platform::db
