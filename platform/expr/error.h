// Runtime errors as error objects, the error handler (ERRORBLOCK) and breaking out of an
// evaluation to a recovery point (BREAK / BEGIN SEQUENCE).
//
// An error found while an expression or block runs is "raised": when an error block is
// installed it is called with the error object; what it returns stands in for the result of
// the failed operation, unless it breaks out with BREAK(value), which unwinds to the nearest
// recovery point (`sequence` or a catch of BreakSignal). With no error block installed the
// error is thrown to the C++ caller as `Error`, except a division by zero, which gives 0 as
// the runtime's standard handler does.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::expr {

// Generic error codes of the error object (gen code), as the runtime numbers them.
enum GenCode : int {
    EG_ARG = 1,
    EG_BOUND = 2,
    EG_STROVERFLOW = 3,
    EG_NUMOVERFLOW = 4,
    EG_ZERODIV = 5,
    EG_NUMERR = 6,
    EG_SYNTAX = 7,
    EG_COMPLEXITY = 8,
    EG_MEM = 11,
    EG_NOFUNC = 12,
    EG_NOMETHOD = 13,
    EG_NOVAR = 14,
    EG_NOALIAS = 15,
    EG_NOVARMETHOD = 16,
    EG_BADALIAS = 17,
    EG_DUPALIAS = 18,
    EG_CREATE = 20,
    EG_OPEN = 21,
    EG_CLOSE = 22,
    EG_READ = 23,
    EG_WRITE = 24,
    EG_PRINT = 25,
    EG_UNSUPPORTED = 30,
    EG_LIMIT = 31,
    EG_CORRUPTION = 32,
    EG_DATATYPE = 33,
    EG_DATAWIDTH = 34,
    EG_NOTABLE = 35,
    EG_NOORDER = 36,
    EG_SHARED = 37,
    EG_UNLOCKED = 38,
    EG_READONLY = 39,
    EG_APPENDLOCK = 40,
    EG_LOCK = 41,
};

// The error object. Syntax errors of a text have gen code EG_SYNTAX and the operation "&".
class Error : public RuntimeError {
  public:
    Error(int gen_code, std::string operation, std::string description, int sub_code = 0,
          std::string subsystem = "BASE");
    // An error object for a RuntimeError thrown by a lower layer or a routine.
    static Error from(const RuntimeError& e, std::string_view operation = {});

    const std::string& subsystem() const { return subsystem_; }
    int sub_code() const { return sub_code_; }
    const std::string& filename() const { return filename_; }
    const std::vector<Value>& args() const { return args_; }
    int severity() const { return severity_; }
    bool can_substitute() const { return can_substitute_; }
    bool can_retry() const { return can_retry_; }
    bool can_default() const { return can_default_; }

    Error& with_args(std::vector<Value> args) {
        args_ = std::move(args);
        return *this;
    }
    Error& with_filename(std::string f) {
        filename_ = std::move(f);
        return *this;
    }
    Error& substitutable(bool on) {
        can_substitute_ = on;
        return *this;
    }
    Error& defaultable(bool on) {
        can_default_ = on;
        return *this;
    }
    // Set once the error has been through raise(), so it is not handed to the handler twice.
    bool raised() const { return raised_; }
    void mark_raised() { raised_ = true; }

  private:
    std::string subsystem_;
    int sub_code_;
    std::string filename_;
    std::vector<Value> args_;
    int severity_ = 2;
    bool can_substitute_ = true;
    bool can_retry_ = false;
    bool can_default_ = false;
    bool raised_ = false;
};

// Thrown by BREAK(value): unwinds to the nearest recovery point. Not a std::exception, so
// generic catch clauses for errors do not swallow it.
struct BreakSignal {
    Value value;
};

// An object that answers messages sent with `obj:name(...)`; assignment `obj:name := v` is sent
// as "_NAME" with one argument. Names arrive upper-cased.
class Sendable : public Object {
  public:
    virtual Value send(std::string_view message, std::vector<Value>& args) = 0;
};

// The error object as a value handed to error blocks; answers GENCODE, SUBCODE, SUBSYSTEM,
// OPERATION, DESCRIPTION, FILENAME, ARGS, SEVERITY, CANSUBSTITUTE, CANRETRY, CANDEFAULT, TRIES.
Value error_value(const Error& e);
// The Error carried by an error object value, or nullptr.
const Error* error_of(const Value& v);

// ERRORBLOCK: the installed error block (nil when none); installing returns the old one.
Value error_block();
Value set_error_block(Value block);

// Installs an error block for the life of the guard and restores the former one.
class ErrorBlockGuard {
  public:
    explicit ErrorBlockGuard(Value block) : old_(set_error_block(std::move(block))) {}
    ~ErrorBlockGuard() { set_error_block(std::move(old_)); }
    ErrorBlockGuard(const ErrorBlockGuard&) = delete;
    ErrorBlockGuard& operator=(const ErrorBlockGuard&) = delete;

  private:
    Value old_;
};

// Raises an error as described at the top; returns the value that stands in for the failed
// operation's result (only when the error block returned normally).
Value raise(const Error& e);

// BEGIN SEQUENCE body RECOVER USING x recover(x) END: runs body; a BREAK inside it (directly
// or from an error block) ends the body and gives recover(value), or the break value itself
// when there is no recover function.
Value sequence(const std::function<Value()>& body,
               const std::function<Value(const Value&)>& recover = {});

// A code block made of a C++ function (handlers installed from C++, blocks handed to
// routines that expect one).
BlockPtr make_block(std::function<Value(std::span<Value>)> fn, std::string text = "{||...}");

}  // namespace platform::expr
