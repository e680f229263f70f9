// The bodies of the document services not built yet (declared in documents/documents.h).
#include "documents/documents.h"

using namespace platform;

namespace documents {

void ed_kor_par(Value&) {}

bool _ok_dok(Value&, const Value&) {
    return true;
}

bool switch_(const Value&, Value&, Value&, Value&, int, const std::string&) {
    throw RuntimeError("SWITCH", "the copying between documents is not built yet");
}
void wpisz_oferte(const Value&, const Value&, const Value&, int) {
    throw RuntimeError("WPISZ_OFERTE", "the copying between documents is not built yet");
}
bool doki2dost(const std::string&) {
    throw RuntimeError("DOKI2DOST", "the copying between documents is not built yet");
}
bool towwtym(const Value&, const Value&) {
    return false;
}
bool tow2tymcz(const Value&, const Value&, const Value&, Value&) {
    return false;
}

}  // namespace documents
