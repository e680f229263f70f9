// The bodies of the packaging services not built yet (declared in packaging/packaging.h).
#include "packaging/packaging.h"
#include "platform/core/value.h"

using platform::RuntimeError;

namespace packaging {

bool t_transaction() {
    throw RuntimeError("T_TRANSACTION", "the packaging accounts are not built yet");
}

bool t_commit(const platform::Value&) {
    return true;
}

bool t_niezreal(platform::Value& nr_tran) {
    nr_tran = platform::Value("");
    return false;
}

void t_rollback() {}

platform::Value inishkopak(const std::string&) {
    throw RuntimeError("INISHKOPAK", "the packaging balances are not built yet");
}

void freshshkopak(const platform::Value&, const std::string&) {
    throw RuntimeError("FRESHSHKOPAK", "the packaging balances are not built yet");
}

void shkopak(const platform::Value&, const std::string&) {
    throw RuntimeError("SHKOPAK", "the packaging balances are not built yet");
}

void clshkopak(const platform::Value&) {
    throw RuntimeError("CLSHKOPAK", "the packaging balances are not built yet");
}

void gg_wer_kop() {
    throw RuntimeError("GG_WER_KOP", "the packaging balances are not built yet");
}

void opakukontr() {
    throw RuntimeError("OPAKUKONTR", "the packaging balances are not built yet");
}

bool write_trpoz(const std::string&, const std::string&, int, double, const platform::Value&,
                 double, double, bool, bool) {
    throw RuntimeError("WRITE_TRPOZ", "the packaging items are not built yet");
}

platform::Value inishopak(const std::string&, bool, bool, bool) {
    throw platform::RuntimeError("INISHOPAK", "the packaging links are not built yet");
}
void freshshopak(const platform::Value&, const std::string&, bool, bool) {
    throw platform::RuntimeError("FRESHSHOPAK", "the packaging links are not built yet");
}
void shopak(const platform::Value&, const std::string&, const platform::Value&, bool, bool) {
    throw platform::RuntimeError("SHOPAK", "the packaging links are not built yet");
}
bool closeshopak(const platform::Value&) {
    return true;
}

bool del_opak_s(bool) {
    throw platform::RuntimeError("DEL_OPAK_S", "the packaging of documents is not built yet");
}
bool op_spr_ceny() {
    throw platform::RuntimeError("OP_SPR_CENY", "the packaging of documents is not built yet");
}
void shtymopak(int, int, int, int, bool, bool, bool, bool, const std::string&) {
    throw platform::RuntimeError("SHTYMOPAK", "the packaging of documents is not built yet");
}
void shtymoppow(int, int, int, int) {
    throw platform::RuntimeError("SHTYMOPPOW", "the packaging links are not built yet");
}
void op_zm_przyp(bool, bool) {
    throw platform::RuntimeError("OP_ZM_PRZYP", "the packaging of documents is not built yet");
}
void op_pok_przyp() {
    throw platform::RuntimeError("OP_POK_PRZYP", "the packaging of documents is not built yet");
}

}  // namespace packaging
