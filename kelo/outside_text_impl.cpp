#include "kelo/outside_text.h"

#include "kelo/log_line.h"

#include <ostream>

namespace kelo {

std::string outside_text::quoted() const
{
    return bound_ == outside_bound::path ? quote_path(text_) : quote_for_log(text_, quoted_name_limit);
}

std::ostream& operator<<(std::ostream& out, const outside_text& text)
{
    return out << text.quoted();
}

}  // namespace kelo
