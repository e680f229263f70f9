#include "platform/suite/current.h"

#include "platform/core/memvar.h"

namespace platform::suite {

std::string przeds() {
    return memvar::text("p_przds");
}

std::string zaklad() {
    return memvar::text("p_zkld");
}

std::string branch_key() {
    return przeds() + zaklad();
}

}  // namespace platform::suite
