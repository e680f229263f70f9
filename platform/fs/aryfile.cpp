// Array files; the layout is described in aryfile.h.
#include "platform/fs/aryfile.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/fs/files.h"

namespace platform::fs {
namespace {

constexpr char kMagic[] = {'Z', 'A', 'R', 'Y', 1};
constexpr size_t kMagicLen = sizeof kMagic;
// Nesting deeper than this is taken as damage (a real settings array is two levels deep).
constexpr int kMaxDepth = 64;

template <typename T>
void put(std::string& out, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
}

bool encode(const Value& v, std::string& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (v.type()) {
        case Type::Nil:
            out.push_back('U');
            return true;
        case Type::Logical:
            out.push_back('L');
            out.push_back(v.log() ? 1 : 0);
            return true;
        case Type::Character:
        case Type::Memo:
            out.push_back('C');
            put<uint32_t>(out, static_cast<uint32_t>(v.str().size()));
            out += v.str();
            return true;
        case Type::Numeric:
            out.push_back('N');
            put<double>(out, v.num());
            put<int16_t>(out, static_cast<int16_t>(v.width()));
            put<int16_t>(out, static_cast<int16_t>(v.decimals()));
            return true;
        case Type::Date:
            out.push_back('D');
            put<int32_t>(out, v.date().jd);
            return true;
        case Type::Array:
            out.push_back('A');
            put<uint32_t>(out, static_cast<uint32_t>(v.arr().size()));
            for (const Value& item : v.arr())
                if (!encode(item, out, depth + 1)) return false;
            return true;
        default:
            return false;
    }
}

class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool done() const { return pos_ == data_.size(); }

    bool value(Value& v, int depth) {
        if (depth > kMaxDepth) return false;
        char tag;
        if (!get(tag)) return false;
        switch (tag) {
            case 'U':
                v = Value();
                return true;
            case 'L': {
                uint8_t b;
                if (!get(b) || b > 1) return false;
                v = Value(b == 1);
                return true;
            }
            case 'C': {
                uint32_t n;
                if (!get(n) || n > data_.size() - pos_) return false;
                v = Value(std::string(data_.substr(pos_, n)));
                pos_ += n;
                return true;
            }
            case 'N': {
                double d;
                int16_t w, dec;
                if (!get(d) || !get(w) || !get(dec)) return false;
                v = Value(d, w, dec);
                return true;
            }
            case 'D': {
                int32_t jd;
                if (!get(jd) || jd < 0) return false;
                v = Value(Date{jd});
                return true;
            }
            case 'A': {
                uint32_t n;
                // every item takes at least one byte
                if (!get(n) || n > data_.size() - pos_) return false;
                Array items;
                items.reserve(n);
                for (uint32_t i = 0; i < n; ++i) {
                    Value item;
                    if (!value(item, depth + 1)) return false;
                    items.push_back(std::move(item));
                }
                v = Value::array(std::move(items));
                return true;
            }
            default:
                return false;
        }
    }

  private:
    template <typename T>
    bool get(T& v) {
        if (data_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&v, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    std::string_view data_;
    size_t pos_ = 0;
};

}  // namespace

bool arywrite(std::string_view path, const Value& list) {
    std::string out(kMagic, kMagicLen);
    if (!encode(list, out, 0)) return false;
    return write_file_atomic(path, out);
}

bool aryread(std::string_view path, Value& list) {
    std::string data;
    if (!readfile(path, data)) return false;
    if (data.size() < kMagicLen || std::memcmp(data.data(), kMagic, kMagicLen) != 0) return false;
    Reader r(std::string_view(data).substr(kMagicLen));
    Value v;
    if (!r.value(v, 0) || !r.done()) return false;
    list = std::move(v);
    return true;
}

}  // namespace platform::fs
