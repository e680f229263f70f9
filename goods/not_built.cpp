// The bodies of the goods services not built yet (declared in goods/goods.h).
#include "goods/goods.h"

namespace goods {

void ini_rykol() {}

int len_kolej() {
    return 0;
}

double ry_kolej(int) {
    return 0;
}

bool zm_grupy(const std::string&, const std::string&) {
    return false;
}

}  // namespace goods
