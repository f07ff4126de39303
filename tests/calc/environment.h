#pragma once

// Environment variables that a test changes, put back as they were when it ends: a variable that
// was set gets its old value again, one that was not set is removed. So a test may set or remove
// LC_ALL, LANG and the like freely and still leaves the process's environment as it found it.

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

class ScopedEnvironment
{
public:
    // Saves the named variables now; Set and Unset save any other variable before changing it.
    ScopedEnvironment(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            Save(name);
    }
    ~ScopedEnvironment()
    {
        // Latest first, so that a variable saved twice ends with its oldest value.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Put(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void Set(const char *name, const char *value)
    {
        Save(name);
        Put(name, value);
    }
    void Unset(const char *name)
    {
        Save(name);
        Put(name, nullptr);
    }

    // Sets or, for a null value, removes one variable.
    static void Put(const char *name, const char *value)
    {
#ifdef _WIN32
        _putenv_s(name, value ? value : ""); // an empty value removes the variable
#else
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }

private:
    void Save(const char *name)
    {
        for (const auto &saved : m_saved)
            if (saved.first == name)
                return;
        const char *value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace testenv
