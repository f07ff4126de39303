#pragma once

#include <exception>
#include <string>
#include <utility>

namespace calc {

// The root of every error the program raises: one message text, shown to the user as it stands.
class Exception : public std::exception
{
public:
    explicit Exception(std::string message) : m_message(std::move(message)) { }

    const std::string &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Raised when an input text does not denote a 32-bit integer.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

} // namespace calc
