// Built-ins on types and logic, block evaluation, the error handler and field blocks.
#include "platform/core/strings.h"
#include "platform/expr/builtins.h"
#include "platform/expr/data_env.h"

namespace platform::expr::builtin {

namespace {

const Builtin empty_("EMPTY", [](Args& a) -> Value { return Value(empty(a[0])); });

const Builtin valtype_("VALTYPE",
                       [](Args& a) -> Value { return Value(std::string(1, a[0].valtype())); });

const Builtin type_("TYPE",
                    [](Args& a) -> Value { return Value(type_of_text(text_arg(a, 0, "TYPE"))); });

const Builtin iif_("IIF", [](Args& a) -> Value {
    if (!a[0].is_log()) arg_error("IIF", a);
    return a[0].log() ? a[1] : a[2];
});

// EVAL(block, args...): arguments passed with @ receive what the block assigned to them.
const Builtin eval_("EVAL", [](Args& a) -> Value {
    if (!a[0].is_block()) throw Error(EG_NOMETHOD, "EVAL", "not a code block").with_args({a[0]});
    BlockPtr b = a[0].block();
    std::vector<Value> args;
    args.reserve(a.size());
    for (size_t i = 1; i < a.size(); ++i) args.push_back(a[i]);
    Value r = b->eval(args);
    for (size_t i = 1; i < a.size(); ++i)
        if (a.by_ref(i)) a[i] = args[i - 1];
    return r;
});

// ERRORBLOCK([block]): the installed error block; a block (or nil) given replaces it.
const Registrar errorblock_("ERRORBLOCK", [](Args& a) -> Value {
    if (a.size() == 0) return error_block();
    if (!a[0].is_block() && !a[0].is_nil()) arg_error("ERRORBLOCK", a);
    return set_error_block(a[0]);
});

const Registrar break_("BREAK", [](Args& a) -> Value { throw BreakSignal{a[0]}; });

// FIELDWBLOCK(name, area) / FIELDBLOCK(name): a block that reads the field, or assigns it when
// given a value. The field is looked up when the block runs.
Value field_block(const std::string& name, int area) {
    BlockPtr b = make_block(
        [name, area](std::span<Value> args) -> Value {
            DataEnvironment* de = data_environment();
            int ar = area > 0 ? area : (de ? de->current_area() : 0);
            int idx = (de && ar > 0) ? de->field_index(ar, name) : -1;
            if (idx < 0) throw Error(EG_NOVAR, name, "variable does not exist: " + name, 1003);
            if (!args.empty() && !args[0].is_nil()) {
                de->field_put(ar, idx, args[0]);
                return args[0];
            }
            return de->field_get(ar, idx);
        },
        "{|x| FIELDWBLOCK(" + name + ")}");
    return Value(b);
}

const Builtin fieldwblock_("FIELDWBLOCK", [](Args& a) -> Value {
    const std::string& name = text_arg(a, 0, "FIELDWBLOCK");
    int area = int_arg(a, 1, "FIELDWBLOCK", 0);
    if (area <= 0) arg_error("FIELDWBLOCK", a);
    return field_block(upper_ascii(alltrim(name)), area);
});

const Builtin fieldblock_("FIELDBLOCK", [](Args& a) -> Value {
    return field_block(upper_ascii(alltrim(text_arg(a, 0, "FIELDBLOCK"))), 0);
});

}  // namespace

}  // namespace platform::expr::builtin
