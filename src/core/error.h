#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Brask {

/// The root of every exception that Brask throws.
class Error : public std::exception {
public:
    explicit Error(std::string message, std::exception_ptr cause = nullptr)
        : m_message(std::move(message)), m_cause(std::move(cause)) {}

    const std::string& Message() const { return m_message; }
    const std::exception_ptr& Cause() const { return m_cause; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
    std::exception_ptr m_cause;
};

#define BRASK_ERROR(Name, Base) \
    class Name : public Base {  \
    public:                     \
        using Base::Base;       \
    }

BRASK_ERROR(NullReferenceError, Error);
BRASK_ERROR(ArgumentError, Error);
BRASK_ERROR(OutOfRangeError, ArgumentError);
BRASK_ERROR(KeyNotFoundError, Error);
BRASK_ERROR(InvalidCastError, Error);
BRASK_ERROR(InvalidOperationError, Error);
BRASK_ERROR(NotSupportedError, Error);
BRASK_ERROR(DivideByZeroError, Error);
BRASK_ERROR(FormatError, Error);  ///< Text or bytes that do not have the expected form.
BRASK_ERROR(JsonError, FormatError);
BRASK_ERROR(IoError, Error);

/// The message of an exception, or "" for none.
std::string MessageOf(const std::exception_ptr& error);

/// "Type: message", followed by the chain of causes.
std::string DescribeError(const std::exception& error);

}  // namespace Brask
