// Index keys and FOR conditions worked out straight from a record's bytes.
//
// The key expressions of the program's tables are mostly concatenations of character fields,
// STR() of numeric fields, DTOS() of date fields, _PL() / UPPER() of those, LEFT() / SUBSTR()
// pieces and IIF() choices on a field compared with a constant; their FOR conditions are
// "!DELETED()" and fields compared with constants. A KeyPlan compiled from such a text writes the
// key into a buffer from the field bytes, with no Value and no text built per key; a text with
// anything else in it gets no plan and the expression machinery evaluates it. Every result is the
// one the expression gives, byte for byte (numbers the field does not hold in the form STR
// writes, and dates that are no calendar day, take the expression's own conversions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/cdx_key.h"

namespace platform::db {

class Table;

class KeyPlan {
  public:
    // The plan of a key or condition text of table t (its fields, and its own alias when the
    // table is open in a work area); nullptr when the text is not covered.
    static std::unique_ptr<KeyPlan> compile(const Table& t, std::string_view text);
    ~KeyPlan();
    KeyPlan(const KeyPlan&) = delete;
    KeyPlan& operator=(const KeyPlan&) = delete;

    // The type of the text's value.
    CdxKeyType type() const { return type_; }
    // The stored key of a record image (recno: what RECNO() gives for it): texts cut or padded
    // with blanks to key_len. False, with out undefined, when this record needs the
    // expression (a memory variable the text names is missing or of another type).
    bool key(std::string_view image, uint32_t recno, size_t key_len, std::string& out) const;
    // The key of a text plan written whole at out (key_len bytes, padded with blanks), _PL of
    // plain pieces taken as their bytes are copied: for a plan of fixed steps alone whose
    // bytes fit in key_len. False (out's bytes undefined) when the plan or this record needs
    // key() (another kind of plan, a number STR writes in another width, a short record).
    // collated, when given, holds _PL of the image's bytes (the same length), at least at the
    // spans collated_reads() names: the plain pieces under _PL are copied from it.
    bool key_into(std::string_view image, uint32_t recno, size_t key_len, char* out,
                  const char* collated = nullptr) const;
    // Whether key_into covers the plan (it may still give a record up to key()).
    bool direct() const { return direct_ok_; }
    // The spans of the record (offset, length) whose bytes key_into copies collated.
    std::vector<std::pair<uint32_t, uint32_t>> collated_reads() const;
    // _PL of n bytes at in (the data's code page), written at out.
    static void collate(const char* in, size_t n, char* out);
    // Whether the text is "! DELETED()" alone: true for a record without the deletion mark.
    bool deletion_test() const;
    // A logical text's value for a record image; false when the expression must say it.
    bool test(std::string_view image, uint32_t recno, bool& result) const;
    // The fields the text reads (0-based; -1 the deletion mark), each once.
    const std::vector<int>& reads() const { return reads_; }

    // How many pieces of a text key are left to the node-by-node evaluation (IIF, variables):
    // 0 when the key is made by byte copies and fixed formatting steps alone.
    size_t general_steps() const;

    struct Node;
    struct Step;
    // The collation table of the data's code page as last asked, and the code page it was
    // asked for (the tables of a code page never change).
    struct CollationSeen {
        int cp = -1;
        const unsigned char* map = nullptr;
        bool low_kept = false;
    };

  private:
    KeyPlan();
    friend class KeyPlanCompiler;
    struct Ctx;
    enum class Text : uint8_t;
    bool chars(int n, const Ctx& c, std::string& out) const;
    bool number(int n, const Ctx& c, double& v) const;
    bool date(int n, const Ctx& c, int32_t& jd) const;
    bool logic(int n, const Ctx& c, bool& v) const;
    bool str(const Node& n, const Ctx& c, std::string& out) const;
    Text str_text(const Node& n, const Ctx& c, char* at) const;
    Text dtos_text(const Node& n, const Ctx& c, char* at) const;
    // A text key as a flat list of steps over the record image (see flatten).
    void flatten(int n);
    void direct_steps();
    bool run_steps(const Ctx& c, std::string& out) const;
    // The steps run for a record into out, the key's writer: a string that grows (key) or a
    // buffer of the key's length (key_into); collated as key_into takes it.
    template <class Out>
    bool write_steps(const std::vector<Step>& steps, const Ctx& c, Out& out,
                     const char* collated) const;

    std::vector<Node> nodes_;
    int root_ = -1;
    CdxKeyType type_ = CdxKeyType::Character;
    std::vector<int> reads_;
    std::vector<Step> steps_;
    // The steps of key_into: those of steps_, a _PL over fixed pieces alone done by the pieces
    // themselves (no mark or case step).
    std::vector<Step> direct_;
    // key_into covers the plan.
    bool direct_ok_ = false;
    std::string lits_;       // the literal texts the steps copy
    size_t bound_ = 0;       // the most bytes the fixed steps write
    size_t need_ = 0;        // the image bytes the fixed steps read
    int marks_ = 0;          // the marks the steps set
    mutable std::string work_;  // comparisons of texts: operands appended and taken off again
    mutable std::string num_;   // a number written by the general STR
    mutable CollationSeen collation_;
};

}  // namespace platform::db
