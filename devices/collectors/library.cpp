// KL_SLODAN and KL_INIT as the collector Parts call them: the collector library's dictionary
// for a kind code, or, with none given, for the kind KOLE_SLO stands on.
#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"

using namespace platform;

namespace devices {
namespace {

Value texts(const std::vector<std::string>& list) {
    Array a;
    for (const std::string& s : list) a.push_back(Value(s));
    return Value::array(std::move(a));
}

// Anything not numeric counts as 0, so an argument left out and a real 0 look the same from here
// on; a fraction is cut off.
int whole(const Value& v) {
    return v.is_num() ? static_cast<int>(v.num()) : 0;
}

}  // namespace

// A code that is blank or not text falls back to the record KOLE_SLO stands on, so the answer then
// depends on where that area was left. A given code is returned as passed, blanks included; with
// the area closed or at its end the kind is empty.
std::string collector_kind(const Value& kodslo) {
    if (kodslo.is_char() && !alltrim(kodslo.str()).empty()) return kodslo.str();
    db::WorkArea* s = db::areas().find("kole_slo");
    return s && !s->eof() ? db::field_text(*s, "kodslo") : std::string();
}

namespace collectors {

// KOLE_URZ has to be open before this is called: the area found is dereferenced without a test,
// and the two readers below rest on the same condition.
db::WorkArea& current_device() {
    return *db::areas().find("kole_urz");
}
std::string device_kind() {
    return db::field_text(current_device(), "kodslo");
}
int device_application() {
    return static_cast<int>(db::field_num(current_device(), "aplikacja"));
}
// The marker is looked for again at each call, under a relative name, so the answer follows the
// file while the program runs.
bool transfer_test_mode() {
    return fs::file("DEBUGWIN");
}

}  // namespace collectors

bool kl_init() {
    return platform::devices::collector_init();
}

// Item picks the question, and the meaning of a to d changes with it. The answer is text, except
// that items 4, 6 and 9 give the whole list as an array when a is nil.
Value kl_slodan(const Value& kodslo, int item, const Value& a, const Value& b, const Value& c,
                const Value& d) {
    namespace pd = platform::devices;
    const std::string kind = collector_kind(kodslo);
    switch (item) {
        case 1:
            return Value(pd::collector_kind_name(kind));
        case 2:
            return Value(pd::collector_loader_word());
        case 3:
            return Value(pd::collector_port_name(whole(a)));
        case 4:
            // Nil has to be tested before whole() sees it, since whole() would turn it into a
            // request for entry 0.
            if (a.is_nil()) return texts(pd::collector_speeds());
            return Value(pd::collector_speed_name(whole(a), whole(d) == 1));
        case 5:
            return Value(pd::collector_operation_word(whole(a)));
        case 6:
            if (a.is_nil()) return texts(pd::collector_applications(kind));
            return Value(pd::collector_application_name(kind, whole(a)));
        case 7:
            return Value(pd::collector_loader(kind, whole(a), whole(b)));
        case 8:
            return Value(pd::collector_base_name(whole(a), whole(b), whole(c)));
        case 9:
            if (a.is_nil()) return texts(pd::collector_communications());
            return Value(pd::collector_communication(whole(a), whole(b)));
        default:
            return Value(std::string());
    }
}

}  // namespace devices
