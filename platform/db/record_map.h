// A read-only view of a table file through a shared mapping of the system's page cache, for
// reading the deletion marks of records in shared use without a system call per mark. On a
// local disk file system a mapping shows every station's write the moment the write returns;
// on a network file system it does not, so the table asks for one only on a local disk.
//
// The view covers the file as long as it was when last mapped and grows with the file: it is
// mapped with room beyond the file's end, so that a file growing by appends is still covered
// by the same mapping (only the size is asked again), not mapped anew each time. A byte
// the file no longer holds (cut short under the view by a program that ignores the locks) is
// not given: the read reports it, as a read of the file past its end would.
//
// A walk that reads the file from its start towards its end (a table read in record order,
// or records read in rising order with small gaps) leaves behind it only the pages of the
// stretch it is reading: the stretches it has read through are taken out of the view (they
// stay in the system's cache, and a read that comes back to them maps them again), so that
// reading a large table through once does not leave the whole file resident in the process.
// A walk reading thinly (one record in a few, as a walk in key order through a table whose
// records stand in about that order) gives back what it has passed once it has gone on through
// a few stretches in a row. A stretch only looked into here and there, and reads in any other
// order, keep what they touched.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::db {

class RecordMap {
  public:
    RecordMap() = default;
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;
    ~RecordMap() { reset(); }

    // Gives the mapping up.
    void reset();
    // Reads the n bytes at off of the file open as fd into out; false (out left unspecified)
    // when the file does not reach them all or the view cannot be had.
    bool read(int fd, uint64_t off, size_t n, char* out);
    // A stretch of bytes of a record, from its start.
    struct Span {
        uint32_t at = 0, len = 0;
    };
    // Reads, of the record at off of the file open as fd, only the bytes of the n spans (in
    // rising order), each into out at its own place from the record's start, in one guarded
    // copy; false as for read.
    bool read_spans(int fd, uint64_t off, const Span* spans, size_t n, char* out);
    // Reads, of each of the n records at offs[i] (in rising order), the bytes of the spans as
    // read_spans does, into out + i * stride, in one guarded copy for them all; each record is a
    // step of the walk, as a read_spans of it is. False as for read.
    bool read_spans_of(int fd, const uint64_t* offs, size_t n, const Span* spans, size_t n_spans,
                       char* out, size_t stride);
    // Reads, of the record at off, the bytes of the n spans one after another into out, in one
    // guarded copy that is not counted as a step of a walk (it gives nothing back and moves no
    // stretch): a look ahead of the walk at a record it reads soon. False as for read.
    bool peek(int fd, uint64_t off, const Span* spans, size_t n, char* out);
    // Reads n single bytes, the i-th at offs[i], into out[i]; false as for read.
    bool bytes_at(int fd, const uint64_t* offs, size_t n, char* out);
    // Asks the processor to bring the n bytes at off into its cache ahead of a read, when the
    // view reaches them as last mapped (nothing is mapped for it). A hint only: it reads no
    // byte, so a file cut short meanwhile cannot fault it.
    void prefetch(uint64_t off, size_t n) const;
    // This process has just written the file open as fd up to end (the write returned): the
    // file is at least that long, so a read below end within the view's mapping needs no
    // asking of the file's size. A file grown by others beyond is still asked for.
    void written_to(uint64_t end) {
        if (base_ && end > size_ && end <= len_) size_ = static_cast<size_t>(end);
    }

    // The stretches of the view (1 MB each) the reads move through, and how many reads in a
    // row stepped each into the stretch after the last one's: from kRising on, the stretch
    // left behind is taken out of the view.
    static constexpr unsigned kStretchShift = 20;
    static constexpr int kRising = 2;
    // A stretch is given back only when it was read through: at least this many reads (one
    // for each of its pages) landed in it.
    static constexpr uint32_t kReadThrough = 256;
    // A stretch with fewer reads, but at least kWalkedThrough, was walked through thinly: given
    // back once a walk rose through kLongWalk such stretches (or read-through ones) in a row.
    static constexpr uint32_t kWalkedThrough = 32;
    static constexpr size_t kLongWalk = 8;

  private:
    // The view reaching at least end bytes (mapped anew to the file's present size when it does
    // not); false when the file is shorter or cannot be mapped.
    bool reach(int fd, uint64_t end);
    // What read and bytes_at do once the view reaches far enough: f copies from the view.
    template <class F>
    bool copy(int fd, uint64_t end, F f);
    // Notes a read at off: a read rising into the next stretch gives the one behind back.
    void passing(uint64_t off);
    size_t stretch_ = ~size_t{0};  // the stretch of the last read
    int rising_ = 0;               // reads in a row that stepped into the next stretch
    uint32_t reads_ = 0;           // the reads in the stretch of the last read
    size_t walked_from_ = 0;       // the first stretch of the rising walk still in the view
    const char* base_ = nullptr;
    size_t len_ = 0;   // the mapping's length (the room beyond the file's end included)
    size_t size_ = 0;  // how far the file reached when last asked (at most len_)
};

// Copies `words` 32-bit words (each read whole) from a read-only mapping of a file, guarded as a
// view's reads are: false when the file no longer holds them (cut short under the mapping),
// where a plain read would end the process with a bus error.
bool copy_mapped_words(const volatile void* from, uint32_t* to, size_t words);

}  // namespace platform::db
