// Tag-stream text arrives from other hosts (remote log messages) and from
// files: whatever the bytes, reading must end without a crash, a hang or
// unbounded recursion.
#include "kelo/log_manager.h"
#include "kelo/system/key_modifiers_state.h"
#include "kelo/timing/time.h"
#include "kelo/xml_stream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct fields {
    bool flag = false;
    int number = 0;
    std::int64_t id = 0;
    double ratio = 0.0;
    std::string text;
    std::vector<int> list;
    kelo::key_modifiers_state modifiers;
    kelo::time when;
};

void bind_fields(kelo::xml_tag_reader& reader, fields& f);

// A block whose children are the same fields again, read the way nested
// events and mesh servers are read: a handler binding more handlers.
void bind_nested(kelo::xml_tag_reader& reader, fields& f)
{
    reader.bind_handler("block", [&reader, &f] { bind_fields(reader, f); });
    reader.bind_handler("own", [&reader, &f] {
        kelo::xml_tag_reader inner(reader.get_stream());
        bind_fields(inner, f);
    });
}

void bind_fields(kelo::xml_tag_reader& reader, fields& f)
{
    reader.bind("b", f.flag).bind("i", f.number).bind("id", f.id).bind("d", f.ratio).bind("s", f.text);
    reader.bind("lv", f.list).bind("kms", f.modifiers).bind("time", f.when);
    bind_nested(reader, f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fields f;
    {
        std::istringstream in(text);
        kelo::xml_tag_reader reader(in);
        bind_fields(reader, f);
        reader.parse();
    }
    {
        std::istringstream in(text);
        kelo::xml_tag_reader reader(in);
        reader.try_read("wrapper", [&] { bind_fields(reader, f); });
    }
    {
        std::istringstream in(text);
        kelo::key_modifiers_state modifiers;
        in >> modifiers;
        unsigned pair[2] = {0, 0};
        using kelo::operator>>;
        in >> pair;
    }
    // Failed contract checks queue log messages; nothing else takes them here.
    kelo::log_manager::instance()->take_pending();
    return 0;
}
