/*
 * Checks new nodes for a tag, reads single tagged elements through a temporary xml_tag_reader, and
 * streams number pairs as text.
 */
#include "kelo/xml_stream.h"

#include "kelo/kelo_assert.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace kelo {

xml_stream::xml_stream(std::string tag, std::string value) : tag_(std::move(tag)), value_(std::move(value))
{
    KELO_ASSERT(!tag_.empty(), "xml_stream::xml_stream : invalid tag");
}

bool xml_stream::read_object(std::istream& stream, const std::string& tag,
                             const std::function<void(xml_tag_reader&)>& registrar)
{
    xml_tag_reader reader(stream);
    return reader.try_read(tag, [&] {
        // An empty registrar binds nothing, so the element's content is skipped and the result is
        // still true.
        if (registrar)
            registrar(reader);
    });
}

std::istream& operator>>(std::istream& stream, unsigned (&pair)[2])
{
    return stream >> pair[0] >> pair[1];
}

std::ostream& operator<<(std::ostream& stream, const double (&pair)[2])
{
    // Stream extraction cannot read back the text of a NaN or an infinity, so 1.5 and NaN are
    // written as "1.5 0".
    const auto finite_or_zero = [](double value) { return std::isfinite(value) ? value : 0.0; };
    return stream << finite_or_zero(pair[0]) << ' ' << finite_or_zero(pair[1]);
}

}  // namespace kelo
