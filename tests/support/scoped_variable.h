#pragma once

// POSIX systems only (setenv).

#include <cstdlib>
#include <optional>
#include <string>

namespace speedvane::testing {

// Sets an environment variable, or unsets it when given none, for the life of the object.
class ScopedVariable {
  public:
    explicit ScopedVariable(const char* name, const char* value = nullptr) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace speedvane::testing
