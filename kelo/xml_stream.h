#pragma once

#include "kelo/xml_tag_reader.h"
#include "kelo/xml_tag_writer.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kelo {

// A node of tagged content held through shared pointers (clipboard data keeps
// its content this way). The tag is never empty.
class xml_stream {
public:
    using ptr = std::shared_ptr<xml_stream>;

    explicit xml_stream(std::string tag, std::string value = {});

    // Reads the next element when its tag is the given one, with the handlers
    // that the registrar binds on the reader it is given; false, with nothing
    // consumed, when the next element is another one.
    static bool read_object(std::istream& stream, const std::string& tag,
                            const std::function<void(xml_tag_reader&)>& registrar);

    std::int32_t get_kind() const { return kind_; }
    const std::string& get_tag() const { return tag_; }
    const std::string& get_value() const { return value_; }
    void set_value(std::string value) { value_ = std::move(value); }
    const std::vector<ptr>& get_children() const { return children_; }
    void add_child(ptr child) { children_.push_back(std::move(child)); }

private:
    std::int32_t kind_ = 1;
    std::vector<ptr> children_;
    std::string tag_;
    std::string value_;
};

// Token style: two unsigned integers separated by white space, each read
// starting from the element's current value.
std::istream& operator>>(std::istream& stream, unsigned (&pair)[2]);
// Token style: the first value, a blank, the second; NaN and infinities as 0.
std::ostream& operator<<(std::ostream& stream, const double (&pair)[2]);

}  // namespace kelo
