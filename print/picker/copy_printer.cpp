// One copy of a document of the batch print, through the document print.
#include "print/picker/others.h"

using namespace platform;

namespace print {

namespace {
void print_copy(const Value& odnosnik, int ktory_rodz, const std::string& jaka_cena, int egz,
                Value& byl_kom3, const std::string& odn_przes, const Value& lCzyDpl,
                const Value& nSeryjny, Value* plik_cfg) {
    druk_fakt(odnosnik, Value(static_cast<double>(ktory_rodz)), Value(jaka_cena),
              Value(static_cast<double>(egz)), &byl_kom3, Value(odn_przes), lCzyDpl, nSeryjny,
              plik_cfg);
}
}  // namespace

Seam<void(const Value&, int, const std::string&, int, Value&, const std::string&, const Value&,
          const Value&, Value*)>
    batch_copy_printer{&print_copy};

}  // namespace print
