#include "platform/expr/error.h"

#include <cctype>

namespace platform::expr {

Error::Error(int gen_code, std::string operation, std::string description, int sub_code,
             std::string subsystem)
    : RuntimeError(std::move(operation), std::move(description), gen_code),
      subsystem_(std::move(subsystem)),
      sub_code_(sub_code) {}

Error Error::from(const RuntimeError& e, std::string_view operation) {
    if (auto* err = dynamic_cast<const Error*>(&e)) return *err;
    std::string op = e.operation().empty() ? std::string(operation) : e.operation();
    int gen = e.gen_code() ? e.gen_code() : EG_ARG;
    return Error(gen, std::move(op), e.description());
}

namespace {

class ErrorObject : public Sendable {
  public:
    explicit ErrorObject(Error e) : err(std::move(e)) {}
    std::string class_name() const override { return "ERROR"; }
    Value send(std::string_view message, std::vector<Value>& args) override {
        (void)args;
        std::string m(message);
        for (char& c : m) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (m == "GENCODE") return Value(err.gen_code());
        if (m == "SUBCODE") return Value(err.sub_code());
        if (m == "SUBSYSTEM") return Value(err.subsystem());
        if (m == "OPERATION") return Value(err.operation());
        if (m == "DESCRIPTION") return Value(err.description());
        if (m == "FILENAME") return Value(err.filename());
        if (m == "SEVERITY") return Value(err.severity());
        if (m == "CANSUBSTITUTE") return Value(err.can_substitute());
        if (m == "CANRETRY") return Value(err.can_retry());
        if (m == "CANDEFAULT") return Value(err.can_default());
        if (m == "TRIES") return Value(0);
        if (m == "ARGS") return Value::array(err.args());
        if (m == "CLASSNAME") return Value(std::string("ERROR"));
        throw Error(EG_NOMETHOD, std::string(message), "no exported method", 1004);
    }
    Error err;
};

Value g_error_block;
// Set while an error block runs: an error inside the handler goes straight to C++.
int g_in_handler = 0;

}  // namespace

Value error_value(const Error& e) {
    return Value(ObjectPtr(std::make_shared<ErrorObject>(e)));
}

const Error* error_of(const Value& v) {
    if (!v.is_object()) return nullptr;
    auto* o = dynamic_cast<const ErrorObject*>(v.object().get());
    return o ? &o->err : nullptr;
}

Value error_block() {
    return g_error_block;
}

Value set_error_block(Value block) {
    Value old = std::move(g_error_block);
    g_error_block = std::move(block);
    return old;
}

namespace {
[[noreturn]] void throw_raised(const Error& e) {
    Error copy(e);
    copy.mark_raised();
    throw copy;
}
}  // namespace

Value raise(const Error& e) {
    if (g_in_handler == 0 && g_error_block.is_block()) {
        struct InHandler {
            InHandler() { ++g_in_handler; }
            ~InHandler() { --g_in_handler; }
        } in_handler;
        BlockPtr handler = g_error_block.block();  // the block may replace itself
        std::vector<Value> args{error_value(e)};
        Value r = handler->eval(args);
        if (e.can_substitute()) return r;
        throw_raised(e);
    }
    if (g_in_handler == 0 && g_error_block.is_nil() && e.gen_code() == EG_ZERODIV) return Value(0);
    throw_raised(e);
}

Value sequence(const std::function<Value()>& body,
               const std::function<Value(const Value&)>& recover) {
    try {
        return body();
    } catch (BreakSignal& b) {
        return recover ? recover(b.value) : b.value;
    }
}

namespace {
class FunctionBlock : public Block {
  public:
    FunctionBlock(std::function<Value(std::span<Value>)> fn, std::string text)
        : fn_(std::move(fn)), text_(std::move(text)) {}
    Value eval(std::span<Value> args) override { return fn_(args); }
    std::string text() const override { return text_; }

  private:
    std::function<Value(std::span<Value>)> fn_;
    std::string text_;
};
}  // namespace

BlockPtr make_block(std::function<Value(std::span<Value>)> fn, std::string text) {
    return std::make_shared<FunctionBlock>(std::move(fn), std::move(text));
}

}  // namespace platform::expr
