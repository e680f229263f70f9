// The bodies of the goods services not built yet (declared in goods/additional_data.h).
#include <stdexcept>

#include "goods/additional_data.h"

namespace goods {

bool pdoddel(std::string_view) {
    return true;
}

bool pdod2baza(std::string_view) {
    throw std::runtime_error("PDOD2BAZA: the additional item data are not built yet");
}

}  // namespace goods
