// The hooks of customers/hooks.h, installed by packaging.
#include "customers/hooks.h"

namespace customers::above {

// Gives the hooks declared extern in the header their one definition, so that callers and the
// installing area share the same objects; each is constructed with the name of its routine.
platform::Hook<platform::Value(const std::string& kontrahent)> inishkopak{"INISHKOPAK"};
platform::Hook<void(const platform::Value& przeglad, const std::string& kontrahent)> freshshkopak{
    "FRESHSHKOPAK"};
platform::Hook<void(const platform::Value& przeglad, const std::string& kontrahent, bool uwagi)>
    shkopak{"SHKOPAK"};
platform::Hook<void(const platform::Value& przeglad)> clshkopak{"CLSHKOPAK"};
platform::Hook<void()> gg_wer_kop{"GG_WER_KOP"};
platform::Hook<void()> opakukontr{"OPAKUKONTR"};

}  // namespace customers::above
