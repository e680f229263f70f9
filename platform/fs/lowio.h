// The runtime's low-level file handles: FCREATE, FOPEN, FREAD, FWRITE, FSEEK, FCLOSE, FERROR.
//
// Handles are small non-negative numbers; -1 reports a failure, whose DOS-style code FERROR()
// then gives (2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 invalid handle, 32 sharing violation, 29 write fault, 30 read fault, 25 seek error).
//
// Sharing modes of FOPEN are kept among the processes of this program with whole-file locks
// (flock): exclusive (16) and deny-write (32) openers that write hold the file alone, so
// FOPEN(name, 17) gives write access and any other opener that wants to write is refused.
// Plain readers (mode 0, 64) never take a lock and are never refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fs {

// Access and sharing bits of FOPEN's mode.
enum : int {
    FO_READ = 0,
    FO_WRITE = 1,
    FO_READWRITE = 2,
    FO_COMPAT = 0,
    FO_EXCLUSIVE = 16,
    FO_DENYWRITE = 32,
    FO_DENYREAD = 48,
    FO_DENYNONE = 64,
};

// FCREATE(name[, attribute]): creates or empties a file and opens it for reading and writing.
// The attribute (0 normal, 1 read-only ...) is accepted and ignored.
int fcreate(std::string_view path, int attribute = 0);
// FOPEN(name[, mode]): opens an existing file; mode = access (0 read, 1 write, 2 both) plus
// a sharing mode (see above).
int fopen(std::string_view path, int mode = FO_READ);
// FREAD(handle, @buffer, n): reads up to n bytes into buffer (resized to what was read);
// returns the count.
long fread(int handle, std::string& buffer, long n);
// FWRITE(handle, text[, n]): writes text (its first n bytes when n >= 0); returns the count.
long fwrite(int handle, std::string_view text, long n = -1);
// FSEEK(handle, offset[, origin]): origin 0 start, 1 current position, 2 end; returns the new
// position (0 and ferror() set on failure).
long fseek(int handle, long offset, int origin = 0);
// FCOMMIT(handle): what was written through the handle forced to the disk; true when it is.
bool fcommit(int handle);
// FCLOSE(handle): true when the handle was open and closed without error.
bool fclose(int handle);
// Closes a handle when it goes out of scope, an exception included.
struct HandleCloser {
    int handle;
    ~HandleCloser() { fclose(handle); }
};
// FERROR(): the code of the last file operation (0 when it succeeded).
int ferror();

// The DOS-style code of an errno value (used by every file service here).
int dos_error_of(int err);
// Sets the code FERROR() gives (for services that report through it).
void set_ferror(int code);

}  // namespace platform::fs
