#pragma once

#include <string>

namespace kelo {

// Base of the program object: a name and two hooks that do nothing by default.
class named_object {
public:
    explicit named_object(std::string name) : name_(std::move(name)) {}
    virtual ~named_object() = default;

    virtual void on_open() {}
    // The program object closes here.
    virtual void on_close() {}

    const std::string& get_name() const { return name_; }

private:
    std::string name_;
};

}  // namespace kelo
