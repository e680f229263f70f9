// The XML service on libxml2: the TXML writer, the read-only Document and the schema check.
//
// Invariants: every libxml2 object made here is freed on every path (the documents by their
// owners, the parser and schema contexts by guards); the outside-entity loader installed here
// consults only the catalog of the check in progress and never the network, so a run of the
// program reads nothing but local files whatever a schema imports.
#include "platform/core/numfmt.h"
#include "platform/xml/xml.h"

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlwriter.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/dates.h"

namespace platform::xml {
namespace {

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::string S(const xmlChar* s) {
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// The catalog of the schema check in progress (one check at a time in a process).
xmlCatalogPtr g_catalog = nullptr;

bool is_remote(const char* url) {
    return url && (std::strncmp(url, "http:", 5) == 0 || std::strncmp(url, "https:", 6) == 0 ||
                   std::strncmp(url, "ftp:", 4) == 0);
}

xmlParserInputPtr local_loader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    xmlChar* resolved = nullptr;
    if (g_catalog && url) {
        resolved = xmlACatalogResolveURI(g_catalog, reinterpret_cast<const xmlChar*>(url));
        if (!resolved)
            resolved = xmlACatalogResolveSystem(g_catalog, reinterpret_cast<const xmlChar*>(url));
    }
    const char* target = resolved ? reinterpret_cast<const char*>(resolved) : url;
    xmlParserInputPtr in = nullptr;
    if (!is_remote(target)) in = xmlNoNetExternalEntityLoader(target, id, ctxt);
    if (resolved) xmlFree(resolved);
    return in;
}

// The parser's first error of a read in progress: a parser that stops at one of its limits goes
// on to report the stop as other faults ("Extra content at the end of the document"), so what
// the reader is told comes from the first.
struct FirstError {
    bool set = false;
    std::string message;
    int line = 0;
};
thread_local FirstError* g_first_error = nullptr;

void quiet(void*, const char*, ...) {}
void note_first(const xmlError* e) {
    if (!g_first_error || g_first_error->set || !e) return;
    g_first_error->set = true;
    g_first_error->message = e->message ? e->message : "";
    g_first_error->line = e->line;
}
#if LIBXML_VERSION >= 21200
void quiet_structured(void*, const xmlError* e) {
    note_first(e);
}
#else
void quiet_structured(void*, xmlErrorPtr e) {
    note_first(e);
}
#endif

void install_loader() {
    static const bool done = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(local_loader);
        // Errors reach the caller as results and texts, never the terminal.
        xmlSetGenericErrorFunc(nullptr, quiet);
        xmlSetStructuredErrorFunc(nullptr, quiet_structured);
        return true;
    }();
    (void)done;
}

std::string format_number(const Value& v) {
    double d = v.num();
    if (!std::isfinite(d)) return "0";
    std::string s;
    int dec = v.decimals();
    if (dec > 0) {
        s = printf_number(d, 'f', dec);
    } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
        s = printf_number(d, 'f', 0);
    } else {
        s = printf_number(d, 'f', 6);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s == "-0" ? "0" : s;
    }
    // -0.00 is 0.00.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

struct ErrorSink {
    std::vector<std::string> lines;
    static void collect(void* self, const xmlError* e) {
        auto* sink = static_cast<ErrorSink*>(self);
        std::string msg = e->message ? e->message : "";
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
        std::string where;
        if (e->line > 0) where = "linia " + std::to_string(e->line) + ": ";
        sink->lines.push_back(where + msg);
    }
};

#if LIBXML_VERSION >= 21200
void collect_error(void* self, const xmlError* e) {
    ErrorSink::collect(self, e);
}
#else
void collect_error(void* self, xmlErrorPtr e) {
    ErrorSink::collect(self, e);
}
#endif

}  // namespace

std::string value_text(const Value& v) {
    if (v.is_char()) return v.str();
    if (v.is_num()) return format_number(v);
    if (v.is_date()) {
        int y = 0, m = 0, d = 0;
        if (!split_date(v.date(), y, m, d)) return "";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
        return buf;
    }
    if (v.is_log()) return v.log() ? "true" : "false";
    return "";
}

// ---- A document built whole -----------------------------------------------------------------

namespace {

struct DocGuard {
    xmlDocPtr doc;
    ~DocGuard() { xmlFreeDoc(doc); }
};

bool add_element(xmlDocPtr doc, xmlNodePtr parent, const Element& e, std::string* error) {
    if (xmlValidateName(X(e.name), 0) != 0) {
        if (error) *error = "niepoprawna nazwa elementu XML: " + e.name;
        return false;
    }
    xmlNodePtr n = xmlNewDocNode(doc, nullptr, X(e.name), nullptr);
    if (!n) return false;
    if (parent)
        xmlAddChild(parent, n);
    else
        xmlDocSetRootElement(doc, n);
    // Raw text: the writer escapes it once, whatever it holds.
    if (!e.text.empty()) xmlNodeAddContentLen(n, X(e.text), static_cast<int>(e.text.size()));
    for (const Element& c : e.children)
        if (!add_element(doc, n, c, error)) return false;
    return true;
}

}  // namespace

std::optional<std::string> write_document(const Element& root, const std::string& encoding,
                                          std::string* error) {
    install_loader();
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
    if (!handler) {
        if (error) *error = "nieznane kodowanie XML: " + encoding;
        return std::nullopt;
    }
    xmlCharEncCloseFunc(handler);
    DocGuard g{xmlNewDoc(X("1.0"))};
    if (!g.doc || !add_element(g.doc, nullptr, root, error)) return std::nullopt;
    xmlChar* buf = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(g.doc, &buf, &size, encoding.c_str(), 1);
    if (!buf || size <= 0) {
        if (buf) xmlFree(buf);
        if (error) *error = "tekstu nie mozna zapisac w kodowaniu " + encoding;
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(buf), static_cast<size_t>(size));
    xmlFree(buf);
    return out;
}

// ---- TXML ------------------------------------------------------------------------------------

struct TXML::Impl {
    xmlDocPtr doc = nullptr;
    xmlNodePtr cur = nullptr;
    std::string encoding = "UTF-8";
    ~Impl() {
        if (doc) xmlFreeDoc(doc);
    }
};

TXML::TXML(std::string folder, std::string file_name) : impl_(std::make_unique<Impl>()) {
    install_loader();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    SciezkaPliku = folder + "/";
    NazwaPliku = std::move(file_name);
}

TXML::~TXML() = default;

bool TXML::CreateDocument(const std::string& root, const std::string& version,
                          const std::string& encoding) {
    if (impl_->doc || root.empty()) return false;
    impl_->doc = xmlNewDoc(X(version));
    if (!impl_->doc) return false;
    xmlNodePtr r = xmlNewDocNode(impl_->doc, nullptr, X(root), nullptr);
    if (!r) return false;
    xmlDocSetRootElement(impl_->doc, r);
    impl_->cur = r;
    impl_->encoding = encoding.empty() ? "UTF-8" : encoding;
    return true;
}

bool TXML::AddAttributes(const std::string& node, const Attributes& pairs) {
    xmlNodePtr n = impl_->cur;
    while (n && n->type == XML_ELEMENT_NODE && S(n->name) != node) n = n->parent;
    if (!n || n->type != XML_ELEMENT_NODE) return false;
    for (const auto& [name, value] : pairs) {
        if (name == "xmlns") {
            xmlNsPtr ns = xmlNewNs(n, X(value), nullptr);
            if (!ns) return false;
            xmlSetNs(n, ns);
        } else if (name.rfind("xmlns:", 0) == 0) {
            if (!xmlNewNs(n, X(value), X(name.substr(6)))) return false;
        } else if (size_t colon = name.find(':'); colon != std::string::npos) {
            xmlNsPtr ns = xmlSearchNs(impl_->doc, n, X(name.substr(0, colon)));
            if (!ns || !xmlSetNsProp(n, ns, X(name.substr(colon + 1)), X(value))) return false;
        } else if (!xmlSetProp(n, X(name), X(value))) {
            return false;
        }
    }
    return true;
}

bool TXML::ChildNode(const std::string& name) {
    if (!impl_->cur) return false;
    // The root itself counts as the child of the document.
    if (impl_->cur == xmlDocGetRootElement(impl_->doc) && impl_->cur->parent &&
        impl_->cur->parent->type == XML_DOCUMENT_NODE && S(impl_->cur->name) == name)
        return true;
    for (xmlNodePtr c = impl_->cur->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && S(c->name) == name) {
            impl_->cur = c;
            return true;
        }
    }
    return false;
}

bool TXML::AddNode(const std::string& name) {
    if (!impl_->cur || name.empty()) return false;
    xmlNodePtr n = xmlNewChild(impl_->cur, impl_->cur->ns, X(name), nullptr);
    if (!n) return false;
    impl_->cur = n;
    return true;
}

bool TXML::AddField(const std::string& name, const Value& value, const Attributes& attributes) {
    if (!impl_->cur || name.empty()) return false;
    std::string text = value_text(value);
    if (twice_) {
        std::string t;
        t.reserve(text.size());
        for (char c : text) {
            if (c == '&')
                t += "&amp;";
            else
                t += c;
        }
        text = std::move(t);
    }
    xmlNodePtr n = xmlNewTextChild(impl_->cur, impl_->cur->ns, X(name), X(text));
    if (!n) return false;
    for (const auto& [k, v] : attributes)
        if (!xmlSetProp(n, X(k), X(v))) return false;
    return true;
}

bool TXML::ParentNode() {
    if (!impl_->cur || !impl_->cur->parent || impl_->cur->parent->type != XML_ELEMENT_NODE)
        return false;
    impl_->cur = impl_->cur->parent;
    return true;
}

bool TXML::SaveFile() {
    if (!impl_->doc) return false;
    const std::string path = SciezkaPliku + NazwaPliku;
    return xmlSaveFormatFileEnc(path.c_str(), impl_->doc, impl_->encoding.c_str(), 1) >= 0;
}

std::string TXML::text() const {
    if (!impl_->doc) return "";
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(impl_->doc, &mem, &size, impl_->encoding.c_str(), 1);
    std::string s(reinterpret_cast<const char*>(mem), mem ? size : 0);
    if (mem) xmlFree(mem);
    return s;
}

// ---- Document --------------------------------------------------------------------------------

struct Document::Impl {
    xmlDocPtr doc = nullptr;
    ~Impl() {
        if (doc) xmlFreeDoc(doc);
    }
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

namespace {

// ---- What an outside file may hold -------------------------------------------------------------
//
// No file this program reads needs a document type: a DOCTYPE, whose entities would be
// expanded each time a text is asked for, is refused before the file is parsed. So is a file
// larger than a document read whole may be, and an element with more attributes than any
// format here has (the parser checks attributes for repeats pair by pair).

constexpr size_t kMaxDocument = size_t{64} << 20;  // a document read whole
constexpr size_t kMaxAttributes = 1000;            // on one element
// The text of an element or an attribute's value, as the parser itself keeps it for files it
// reads without the option that lifts its limits; kept here for texts read from memory too,
// where the parser takes a long text unbroken without a word.
constexpr size_t kMaxText = 10000000;
const char* const kTextTooLong = "tekst elementu dluzszy niz 10 000 000 bajtow";
const char* const kDoctypeRefused =
    "plik XML zawiera deklaracje DOCTYPE (encje), ktorej przyjmowane pliki nie maja";

// Scans the bytes of a file in pieces, remembering where it stands between them.
class OutsideScan {
  public:
    // The fault found so far ("" for none).
    const std::string& fault() const { return fault_; }
    void feed(std::string_view b) {
        static constexpr std::string_view kDoctype = "<!DOCTYPE";
        for (char c : b) {
            if (!fault_.empty()) return;
            matched_ = c == kDoctype[matched_] ? matched_ + 1 : (c == '<' ? 1 : 0);
            if (matched_ == kDoctype.size()) {
                fault_ = kDoctypeRefused;
                return;
            }
            if (c == '\n') ++line_;
            if (quote_) {
                if (c == quote_) {
                    quote_ = 0;
                } else if (++run_ > kMaxText) {
                    fault_ = "linia " + std::to_string(line_) +
                             ": wartosc atrybutu dluzsza niz 10 000 000 bajtow";
                }
            } else if (!in_tag_) {
                if (c == '<') {
                    in_tag_ = true;
                    tag_start_ = true;
                    markup_ = false;
                    attributes_ = 0;
                    run_ = 0;
                } else if (++run_ > kMaxText) {
                    fault_ = "linia " + std::to_string(line_) + ": " + kTextTooLong;
                }
            } else if (tag_start_) {
                // A comment, a CDATA section or an instruction holds no attributes: it is
                // passed over up to its first ">", quotes and all.
                tag_start_ = false;
                markup_ = c == '!' || c == '?';
                if (c == '>') in_tag_ = false;
            } else if (markup_) {
                if (c == '>') {
                    in_tag_ = false;
                    run_ = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote_ = c;
                run_ = 0;
            } else if (c == '>') {
                in_tag_ = false;
                run_ = 0;
            } else if (c == '=' && ++attributes_ > kMaxAttributes) {
                fault_ = "plik XML ma element o wiecej niz " + std::to_string(kMaxAttributes) +
                         " atrybutach";
            }
        }
    }

  private:
    std::string fault_;
    char quote_ = 0;
    bool in_tag_ = false;
    bool tag_start_ = false;  // the byte after "<" comes next
    bool markup_ = false;     // in "<!...>" or "<?...>"
    size_t attributes_ = 0;
    size_t matched_ = 0;
    size_t run_ = 0;   // bytes of the text or attribute value read so far
    long line_ = 1;
};

// The limit of the parser the first error says it stopped at, in the reader's words ("" when
// the error is of no limit). The parser keeps its own limits for every file it reads without
// the option that lifts them: a text of one element no longer than 10 000 000 bytes (UTF-8),
// an attribute value as long, elements nested no deeper than 256 levels.
std::string parser_limit(const std::string& message) {
    static const struct {
        const char* said;
        const char* limit;
    } limits[] = {
        {"huge text node", kTextTooLong},
        {"AttValue length too long", "wartosc atrybutu dluzsza niz 10 000 000 bajtow"},
        {"Huge input lookup", "element lub wartosc dluzsze niz 10 000 000 bajtow"},
        {"Excessive depth", "elementy zagniezdzone glebiej niz 256 poziomow"},
    };
    for (const auto& l : limits)
        if (message.find(l.said) != std::string::npos) return l.limit;
    if (message.find("XML_PARSE_HUGE") != std::string::npos)
        return "element przekracza granice parsera XML";
    return {};
}

std::string outside_text_fault(std::string_view text, size_t max_size) {
    if (max_size && text.size() > max_size)
        return "plik XML wiekszy niz " + std::to_string(max_size >> 20) + " MB";
    OutsideScan scan;
    scan.feed(text);
    return scan.fault();
}

std::string outside_file_fault(const std::string& path, size_t max_size) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};  // the parser says what it cannot read
    OutsideScan scan;
    size_t total = 0;
    char buf[65536];
    for (size_t n; scan.fault().empty() && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        total += n;
        if (max_size && total > max_size) {
            std::fclose(f);
            return "plik XML wiekszy niz " + std::to_string(max_size >> 20) + " MB";
        }
        scan.feed(std::string_view(buf, n));
    }
    std::fclose(f);
    return scan.fault();
}

// Parses a file (from_file) or a text, without the network and without outside entities; the
// parser's first error goes to *error on failure. What the outside check refuses (a DOCTYPE, a
// file too large, an element of too many attributes) is not parsed at all.
// *past_limit tells a file refused by a limit (its size, the attributes of an element, the
// parser's own limits) from one that is damaged or of a form no file here has.
xmlDocPtr parse(bool from_file, const std::string& source, std::string* error,
                bool* past_limit = nullptr) {
    install_loader();
    if (past_limit) *past_limit = false;
    if (std::string why = from_file ? outside_file_fault(source, kMaxDocument)
                                    : outside_text_fault(source, kMaxDocument);
        !why.empty()) {
        if (past_limit) *past_limit = why != kDoctypeRefused;
        if (error) *error = why;
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    FirstError first;
    g_first_error = &first;
    xmlDocPtr doc = from_file
                        ? xmlCtxtReadFile(ctxt, source.c_str(), nullptr, XML_PARSE_NONET)
                        : xmlCtxtReadMemory(ctxt, source.data(), static_cast<int>(source.size()),
                                            "memory", nullptr, XML_PARSE_NONET);
    g_first_error = nullptr;
    if (!doc) {
        // In the form of the schema checker's lines: "linia N: " and the parser's text; a stop
        // at one of the parser's limits names the limit.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        std::string text = e && e->message ? e->message : "plik XML nieczytelny";
        int line = e ? e->line : 0;
        if (std::string limit = first.set ? parser_limit(first.message) : std::string();
            !limit.empty()) {
            text = limit;
            line = first.line;
            if (past_limit) *past_limit = true;
        }
        while (!text.empty() && text.back() == '\n') text.pop_back();
        if (line > 0) text = "linia " + std::to_string(line) + ": " + text;
        if (error) *error = text;
    }
    if (doc && (doc->intSubset || doc->extSubset)) {  // the scan above already refuses these
        xmlFreeDoc(doc);
        doc = nullptr;
        if (error) *error = kDoctypeRefused;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

}  // namespace

std::optional<Document> Document::load_file(const std::string& path, std::string* error,
                                            bool* past_limit) {
    xmlDocPtr doc = parse(true, path, error, past_limit);
    if (!doc) return std::nullopt;
    Document d;
    d.impl_->doc = doc;
    return d;
}

std::optional<Document> Document::load_text(const std::string& text, std::string* error,
                                            bool* past_limit) {
    xmlDocPtr doc = parse(false, text, error, past_limit);
    if (!doc) return std::nullopt;
    Document d;
    d.impl_->doc = doc;
    return d;
}

Node Document::root() const {
    return Node(impl_->doc ? xmlDocGetRootElement(impl_->doc) : nullptr);
}

// ---- Node ------------------------------------------------------------------------------------

std::string Node::name() const {
    return node_ ? S(static_cast<xmlNodePtr>(node_)->name) : "";
}

std::string Node::text() const {
    if (!node_) return "";
    xmlChar* c = xmlNodeGetContent(static_cast<xmlNodePtr>(node_));
    std::string s = S(c);
    if (c) xmlFree(c);
    return s;
}

long Node::line() const {
    return node_ ? xmlGetLineNo(static_cast<xmlNodePtr>(node_)) : 0;
}

Node Node::child(const std::string& path) const {
    xmlNodePtr n = static_cast<xmlNodePtr>(node_);
    size_t start = 0;
    while (n && start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        xmlNodePtr found = nullptr;
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && S(c->name) == part) {
                found = c;
                break;
            }
        }
        n = found;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return Node(n);
}

std::optional<std::string> Node::child_text(const std::string& path) const {
    Node c = child(path);
    if (!c) return std::nullopt;
    return c.text();
}

std::vector<Node> Node::children(const std::string& name) const {
    std::vector<Node> out;
    if (!node_) return out;
    for (xmlNodePtr c = static_cast<xmlNodePtr>(node_)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (name.empty() || S(c->name) == name))
            out.push_back(Node(c));
    return out;
}

std::optional<std::string> Node::attribute(const std::string& name) const {
    if (!node_) return std::nullopt;
    xmlChar* v = xmlGetProp(static_cast<xmlNodePtr>(node_), X(name));
    if (!v) return std::nullopt;
    std::string s = S(v);
    xmlFree(v);
    return s;
}

std::string Node::namespace_uri() const {
    const xmlNodePtr n = static_cast<xmlNodePtr>(node_);
    return n && n->ns ? S(n->ns->href) : std::string();
}

// ---- Schema check ----------------------------------------------------------------------------

namespace {

struct CatalogScope {
    explicit CatalogScope(const std::string& path) {
        if (!path.empty()) g_catalog = xmlLoadACatalog(path.c_str());
    }
    ~CatalogScope() {
        if (g_catalog) xmlFreeCatalog(g_catalog);
        g_catalog = nullptr;
    }
    CatalogScope(const CatalogScope&) = delete;
    CatalogScope& operator=(const CatalogScope&) = delete;
};

// The schema of the path, or null with its errors in out (the catalog in force).
xmlSchemaPtr load_schema(const std::string& schema_path, ErrorSink& sink, Validation& out) {
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(schema_path.c_str());
    xmlSchemaPtr schema = nullptr;
    if (pctxt) {
        xmlSchemaSetParserStructuredErrors(pctxt, collect_error, &sink);
        schema = xmlSchemaParse(pctxt);
        xmlSchemaFreeParserCtxt(pctxt);
    }
    if (!schema) {
        out.errors = std::move(sink.lines);
        if (out.errors.empty()) out.errors.push_back("nie mozna wczytac schematu " + schema_path);
        sink.lines.clear();
    }
    return schema;
}

Validation validate(xmlDocPtr doc, const std::string& parse_error, const std::string& schema_path,
                    const std::string& catalog) {
    Validation out;
    CatalogScope cat(catalog);
    ErrorSink sink;
    xmlSchemaPtr schema = load_schema(schema_path, sink, out);
    if (!schema) {
        if (doc) xmlFreeDoc(doc);
        return out;
    }
    out.schema_loaded = true;
    if (!doc) {
        out.errors.push_back(parse_error.empty() ? "plik XML nieczytelny" : parse_error);
        xmlSchemaFree(schema);
        return out;
    }
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
    if (vctxt) {
        xmlSchemaSetValidStructuredErrors(vctxt, collect_error, &sink);
        out.valid = xmlSchemaValidateDoc(vctxt, doc) == 0;
        xmlSchemaFreeValidCtxt(vctxt);
    }
    out.errors = std::move(sink.lines);
    xmlSchemaFree(schema);
    xmlFreeDoc(doc);
    return out;
}

}  // namespace

Validation validate_file(const std::string& xml_path, const std::string& schema_path,
                         const std::string& catalog) {
    std::string err;
    xmlDocPtr doc = parse(true, xml_path, &err);
    return validate(doc, err, schema_path, catalog);
}

Validation validate_text(const std::string& xml_text, const std::string& schema_path,
                         const std::string& catalog) {
    std::string err;
    xmlDocPtr doc = parse(false, xml_text, &err);
    return validate(doc, err, schema_path, catalog);
}

Validation validate_file_streamed(const std::string& xml_path, const std::string& schema_path,
                                  const std::string& catalog) {
    install_loader();
    Validation out;
    CatalogScope cat(catalog);
    ErrorSink sink;
    xmlSchemaPtr schema = load_schema(schema_path, sink, out);
    if (!schema) {
        return out;
    }
    out.schema_loaded = true;
    if (std::string why = outside_file_fault(xml_path, 0); !why.empty()) {
        out.errors.push_back(why);
        xmlSchemaFree(schema);
        return out;
    }
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema);
    if (vctxt) {
        xmlSchemaSetValidStructuredErrors(vctxt, collect_error, &sink);
        out.valid = xmlSchemaValidateFile(vctxt, xml_path.c_str(), XML_PARSE_NONET) == 0;
        xmlSchemaFreeValidCtxt(vctxt);
    }
    out.errors = std::move(sink.lines);
    if (!out.valid && out.errors.empty()) out.errors.push_back("plik XML nieczytelny: " + xml_path);
    xmlSchemaFree(schema);
    return out;
}

// ---- StreamWriter ----------------------------------------------------------------------------

StreamWriter::StreamWriter(const std::string& path) {
    install_loader();
    xmlTextWriterPtr w = xmlNewTextWriterFilename(path.c_str(), 0);
    if (!w) return;
    writer_ = w;
    ok_ = xmlTextWriterSetIndent(w, 1) >= 0 && xmlTextWriterSetIndentString(w, X("  ")) >= 0 &&
          xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr) >= 0;
}

StreamWriter::~StreamWriter() {
    if (writer_) xmlFreeTextWriter(static_cast<xmlTextWriterPtr>(writer_));
}

bool StreamWriter::start(const std::string& name) {
    if (ok_) ok_ = xmlTextWriterStartElement(static_cast<xmlTextWriterPtr>(writer_), X(name)) >= 0;
    return ok_;
}

bool StreamWriter::attribute(const std::string& name, const std::string& value) {
    if (ok_)
        ok_ = xmlTextWriterWriteAttribute(static_cast<xmlTextWriterPtr>(writer_), X(name),
                                          X(value)) >= 0;
    return ok_;
}

bool StreamWriter::field(const std::string& name, const std::string& text) {
    if (ok_)
        ok_ = xmlTextWriterWriteElement(static_cast<xmlTextWriterPtr>(writer_), X(name), X(text)) >=
              0;
    return ok_;
}

bool StreamWriter::text(const std::string& text) {
    if (ok_) ok_ = xmlTextWriterWriteString(static_cast<xmlTextWriterPtr>(writer_), X(text)) >= 0;
    return ok_;
}

bool StreamWriter::end() {
    if (ok_) ok_ = xmlTextWriterEndElement(static_cast<xmlTextWriterPtr>(writer_)) >= 0;
    return ok_;
}

bool StreamWriter::close() {
    if (!writer_) return false;
    auto* w = static_cast<xmlTextWriterPtr>(writer_);
    if (ok_) ok_ = xmlTextWriterEndDocument(w) >= 0;
    if (ok_) ok_ = xmlTextWriterFlush(w) >= 0;
    xmlFreeTextWriter(w);
    writer_ = nullptr;
    return ok_;
}

}  // namespace platform::xml
