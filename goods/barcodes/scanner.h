// The barcode scanner of a workstation is a keyboard wedge: it types a code as a fast burst of
// keys, optionally framed by a prefix and a suffix character and usually ended by Enter. A
// screen that has just taken a key asks KOD_Z_CZYT whether that key began such a burst.
//
// The reader takes its keys and its waits from a ScannerKeys source. On a real terminal that
// is the console keyboard; on the virtual console of the tests it is the console keyboard too
// when the test types ahead (its script's pauses part the bursts), else there is no reader
// (scripted keys arrive all at once and would look like a scan) unless a test installs a
// source of its own with ScannerKeysScope, whose keys carry the pauses between them.
#pragma once

#include <string>
#include <vector>

namespace goods {

class ScannerKeys {
  public:
    virtual ~ScannerKeys() = default;
    // The key the caller has just taken from the keyboard.
    virtual int last() = 0;
    // The next key within `seconds`; 0 when none came in that time.
    virtual int wait(double seconds) = 0;
    // The key waiting now, without taking it; 0 when none waits.
    virtual int next() = 0;
    // Takes the waiting key at once (0 when none).
    virtual int take() = 0;
    // Puts keys into the keyboard buffer, to be read next.
    virtual void give_back(const std::vector<int>& keys) = 0;
    // Empties the keyboard buffer.
    virtual void clear() = 0;
    // Makes a key the last key read again (the caller's key, once the keys read after it went
    // back), so that the caller acts on the key it took and not on one read ahead.
    virtual void set_last(int) {}
};

// The source in force: an installed one, else the console keyboard where keys can come typed
// ahead (a real terminal, a virtual one typing ahead), else none (nullptr): the reader then answers
// false at once.
ScannerKeys* scanner_keys();

// Installs a source for the span of a scope; the one before comes back at its end.
class ScannerKeysScope {
  public:
    explicit ScannerKeysScope(ScannerKeys* keys);
    ~ScannerKeysScope();
    ScannerKeysScope(const ScannerKeysScope&) = delete;
    ScannerKeysScope& operator=(const ScannerKeysScope&) = delete;

  private:
    ScannerKeys* before_;
};

// KOD_CZYT_P(cFirst, @text): the reading of a burst framed by the scanner's prefix and/or
// suffix (sp_cz_pref, sp_cz_suf), 0.1 second between keys. KOD_Z_CZYT(@text) calls it when a
// prefix or a suffix is in use; both are declared with the other goods services in goods.h.
bool kod_czyt_p(int znak1, std::string& text);

}  // namespace goods
