// Internal: the nodes of a compiled expression and the frames of running code blocks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/value.h"

namespace platform::expr::detail {

// The parameters of one running code block; nested blocks keep their parent frame alive.
struct Env {
    std::vector<Value> slots;
    std::shared_ptr<Env> parent;
};
using EnvPtr = std::shared_ptr<Env>;

struct Node {
    virtual ~Node() = default;
    virtual Value eval(const EnvPtr& env) const = 0;
    virtual bool assignable() const { return false; }
    virtual void assign(const EnvPtr& env, Value v) const;
    // The storage of a variable, for passing it by reference; nullptr when it has none.
    virtual Value* ref(const EnvPtr& env) const;
    // Reads, changes through f and writes back, evaluating subexpressions once; gives the
    // new value.
    virtual Value update(const EnvPtr& env, const std::function<Value(const Value&)>& f) const;
};
using NodePtr = std::unique_ptr<Node>;

}  // namespace platform::expr::detail
