/*
 * Gives a variable a value for one object's lifetime, then restores the earlier value, or removes
 * the variable if it was unset before.
 */
#include "kelo/tests/support/environment_variable.h"

#include <stdlib.h>

namespace kelo::test {

scoped_environment_variable::scoped_environment_variable(const std::string& name, const std::string& value)
    : name_(name)
{
    // Copied before setenv, which may overwrite or free the text getenv points to.
    if (const char* was = ::getenv(name.c_str()))
        before_ = was;
    ::setenv(name.c_str(), value.c_str(), 1);
}

scoped_environment_variable::~scoped_environment_variable()
{
    if (before_)
        ::setenv(name_.c_str(), before_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace kelo::test
