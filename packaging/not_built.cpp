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

bool zrob_tymopak() {
    return false;
}

bool op_del_stare(const std::string&) {
    throw RuntimeError("OP_DEL_STARE", "the packaging of sales documents is not built yet");
}

bool opak2poz(const std::string&, const platform::Value&, bool, bool, bool, bool, bool) {
    throw RuntimeError("OPAK2POZ", "the packaging of sales documents is not built yet");
}

bool opak2dok(const std::string&, const std::string&, bool) {
    throw RuntimeError("OPAK2DOK", "the packaging balances are not built yet");
}

bool opak2kontr(const std::string&, const std::string&, int, double, double, double, bool) {
    throw RuntimeError("OPAK2KONTR", "the packaging balances are not built yet");
}

bool delopak0(const std::string&) {
    throw RuntimeError("DELOPAK0", "the packaging balances are not built yet");
}

}  // namespace packaging
