// INI files: sections of key=value lines, names compared without letter case.
//
// A file is read whole and kept as its lines, so comments, blank lines and keys nobody
// touches are written back exactly as they were; a changed key keeps its place and spelling.
// Files are written atomically (temporary file + rename) with the line ends the file had
// (CR LF for a new file, as the outside programs that read them expect).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::fs {

class IniFile {
  public:
    IniFile() = default;
    // Reads the file when it exists; a missing file starts empty.
    explicit IniFile(std::string path);

    const std::string& path() const { return path_; }
    // Re-reads the file; false when it exists but cannot be read (the contents are kept).
    bool load();
    // Writes the file; true on success.
    bool save() const;

    // The value of a key (blanks around it removed); nullopt when the section or key is absent.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string get_string(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    double get_number(std::string_view section, std::string_view key, double fallback = 0) const;

    // Sets a key, adding the section and key when missing. False (nothing changed) when a name
    // or the value would break the file: line ends or NUL anywhere, an empty name, "=" or a
    // leading "[" ";" "#" in a key, "]" in a section name.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    bool remove_key(std::string_view section, std::string_view key);
    bool remove_section(std::string_view section);

    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // The file's text as it would be written.
    std::string text() const;

  private:
    struct Line {
        std::string raw;      // the line as read or written, without its line end
        std::string section;  // for a section header: its name
        std::string key;      // for a key line: its name as spelled
        bool is_section = false;
        bool is_key = false;
    };
    void parse(std::string_view text);
    // Index range [begin, end) of a section's body lines; begin == npos when absent.
    std::pair<size_t, size_t> find_section(std::string_view section) const;
    size_t find_key(std::string_view section, std::string_view key) const;

    std::string path_;
    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
    bool final_eol_ = true;
};

// The toolkit's INI class: TINIFILE():new(cPath), then WriteIniString, WriteIniNumeric,
// UpdateIniFile and Destroy.
class TINIFILE : public Object {
  public:
    explicit TINIFILE(std::string path);
    static std::shared_ptr<TINIFILE> create(std::string_view path);
    std::string class_name() const override { return "TINIFILE"; }

    // Sets a key of a section; true on success.
    bool writeinistring(std::string_view section, std::string_view key, std::string_view text);
    // Sets a key to a number (integers without decimals); true on success.
    bool writeininumeric(std::string_view section, std::string_view key, double number);
    // Reading back: the text of a key, or the default.
    std::string readinistring(std::string_view section, std::string_view key,
                              std::string_view fallback = {}) const;
    double readininumeric(std::string_view section, std::string_view key,
                          double fallback = 0) const;
    // Writes the file; true on success.
    bool updateinifile();
    // Releases the object (later writes are refused).
    void destroy();

    IniFile& ini() { return ini_; }

  private:
    IniFile ini_;
    bool destroyed_ = false;
};

// The text WriteIniNumeric stores for a number: integers without decimals, others with up to
// ten decimals and no trailing zeros.
std::string ini_number_text(double n);

}  // namespace platform::fs
