// The XML service: an XML document built node by node (TXML), read back, and checked against
// an XML schema with an offline catalog.
//
// Texts handed to the writer and read back are UTF-8; the caller converts from and to the data
// code page. Nothing here reaches the network: an outside reference that the catalog does not
// map onto a local file is refused, so a schema whose imports are not at hand fails to load
// instead of being fetched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"

namespace platform::xml {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The text form of a value in a file: a text unchanged, a number as plain decimal text with a
// point and no grouping (its own decimals when it carries them), a date as YYYY-MM-DD, a
// logical as "true"/"false"; nil is the empty text.
std::string value_text(const Value& v);

class Node;

// TXML: one document built from the root down. Every call returns whether it did its work; a
// call on a document that was not created fails. The current node moves with AddNode,
// ChildNode and ParentNode; AddField leaves it where it is.
class TXML {
  public:
    // new(folder, fileName): the document to be saved as folder + "/" + fileName.
    TXML(std::string folder, std::string file_name);
    ~TXML();
    TXML(const TXML&) = delete;
    TXML& operator=(const TXML&) = delete;

    // CreateDocument(root, version, encoding): a new document with its root element; the root
    // becomes current.
    bool CreateDocument(const std::string& root, const std::string& version = "1.0",
                        const std::string& encoding = "UTF-8");
    // AddAttributes(node, pairs): the pairs in order on the named node (the current node or its
    // nearest ancestor of that name). "xmlns" and "xmlns:p" set namespaces.
    bool AddAttributes(const std::string& node, const Attributes& pairs);
    // ChildNode(name): the first child element of that name becomes current.
    bool ChildNode(const std::string& name);
    // AddNode(name): appends an element to the current node; it becomes current.
    bool AddNode(const std::string& name);
    // AddField(name, value, attributes): appends a leaf element holding value_text(value).
    bool AddField(const std::string& name, const Value& value, const Attributes& attributes = {});
    // ParentNode(): the parent of the current node becomes current.
    bool ParentNode();
    // SaveFile(): writes the document, indented, in its encoding, replacing a file of that name.
    bool SaveFile();
    // The document as text (what SaveFile writes).
    std::string text() const;

    // When set before the fields are added, every "&" of a value is written as "&amp;amp;", so
    // that a later pass turning each "&amp;" of the file into "&" leaves a well-formed file with
    // every character kept.
    void escape_ampersand_twice(bool on) { twice_ = on; }

    std::string SciezkaPliku;  // folder with its closing "/"
    std::string NazwaPliku;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool twice_ = false;
};

// An element of a document built whole before it is written: a name, a text and the child
// elements in order (names and texts UTF-8, texts unescaped).
struct Element {
    std::string name;
    std::string text;
    std::vector<Element> children;
};

// The document whose root is root, indented, as bytes in the named encoding (which its
// declaration names; "UTF-8", "IBM852", "ISO-8859-2", "windows-1250" ...), the writer escaping
// what the format asks. nullopt with *error when the encoding is unknown, a name is no XML name
// or a text cannot be written in the encoding.
std::optional<std::string> write_document(const Element& root, const std::string& encoding,
                                          std::string* error = nullptr);

// A document read from a file or a text, with its elements found by local name (namespaces are
// ignored, so a reader needs no prefixes).
class Document {
  public:
    // nullopt when the file cannot be read or is not well-formed; the parser's error goes to
    // *error ("linia N: ..."). No outside entity or DTD is loaded. The limits kept for outside
    // files: at most 64 MB, at most 1000 attributes on an element, a text of an element and an
    // attribute value of at most 10 000 000 bytes, elements nested at most 256 levels deep. A
    // file past one is refused with the limit in *error and *past_limit set (false for any
    // other refusal).
    static std::optional<Document> load_file(const std::string& path, std::string* error = nullptr,
                                             bool* past_limit = nullptr);
    static std::optional<Document> load_text(const std::string& text, std::string* error = nullptr,
                                             bool* past_limit = nullptr);
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    Node root() const;

  private:
    Document();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An element of a Document (valid while the document lives); a null node answers every
// question with nothing.
class Node {
  public:
    Node() = default;
    explicit operator bool() const { return node_ != nullptr; }
    std::string name() const;
    // The element's text (its descendants' text joined), UTF-8.
    std::string text() const;
    // The line of the file the element starts on (0 when not known).
    long line() const;
    // The first child element of that local name; a path "a/b/c" walks down.
    Node child(const std::string& path) const;
    // The text of child(path), nullopt when there is no such element.
    std::optional<std::string> child_text(const std::string& path) const;
    // Every child element of that local name (all children for "").
    std::vector<Node> children(const std::string& name = {}) const;
    std::optional<std::string> attribute(const std::string& name) const;
    // The namespace the element is in ("" for none).
    std::string namespace_uri() const;

  private:
    friend class Document;
    explicit Node(void* n) : node_(n) {}
    void* node_ = nullptr;
};

// The outcome of a schema check.
struct Validation {
    bool schema_loaded = false;       // false: the schema (or a part it imports) is missing
    bool valid = false;               // the document conforms
    std::vector<std::string> errors;  // one line per error, with its line number
};

// Checks the file (or text) against the schema file. catalog: an OASIS XML catalog that maps
// the schema's outside imports onto local files ("" for none).
Validation validate_file(const std::string& xml_path, const std::string& schema_path,
                         const std::string& catalog = {});
Validation validate_text(const std::string& xml_text, const std::string& schema_path,
                         const std::string& catalog = {});
// The same check of a file read as a stream, never held in memory whole: for files of any size.
// A file that is not well-formed is invalid, with the parser's error among the errors.
Validation validate_file_streamed(const std::string& xml_path, const std::string& schema_path,
                                  const std::string& catalog = {});

// A file written element by element as it is produced, indented, in UTF-8, without the whole
// document in memory (for files of many records). Names may carry a prefix ("etd:KodKraju")
// that a namespace declaration of an enclosing element binds. Texts are UTF-8; the writer
// escapes what the format asks. Every call answers whether it did its work; after the first
// failure the writer stays failed.
class StreamWriter {
  public:
    explicit StreamWriter(const std::string& path);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    bool ok() const { return ok_; }
    bool start(const std::string& name);
    bool attribute(const std::string& name, const std::string& value);
    bool field(const std::string& name, const std::string& text);
    // Text inside the element started last (after its attributes).
    bool text(const std::string& text);
    bool end();
    // Ends every open element and the document and closes the file; the writer's outcome.
    bool close();

  private:
    void* writer_ = nullptr;
    bool ok_ = false;
};

}  // namespace platform::xml
