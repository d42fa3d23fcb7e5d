/*
 * Copies, compares, writes and reads events together with the undo and redo events nested in them.
 * Writing produces the version 2 block. Reading looks at the opening word and takes the version 2
 * or the version 1 path, and both return to operator>> for nested events, so the two versions may
 * be mixed. The event is reset before its fields are read, so an absent tag leaves the default
 * value. The stream must be seekable, because the readers look ahead and go back.
 */
#include "kelo/gl/ui/wixel/event.h"

#include "kelo/kelo_assert.h"
#include "kelo/xml_tag_reader.h"
#include "kelo/xml_tag_writer.h"

#include <istream>
#include <ostream>
#include <sstream>

namespace kelo::wixel {

namespace {

// The bare name serves the tag reader and the closing line, so it must stay the same word as in
// v2_open.
constexpr const char* v2_tag = "wixel_event_v2";
constexpr const char* v2_open = "<wixel_event_v2>";
constexpr const char* v1_open = "<wixel_event>";
constexpr const char* v1_close = "</wixel_event>";

// Calls the copy constructor, which clones in turn, so a whole chain of nested events is
// duplicated.
std::unique_ptr<event> clone(const std::unique_ptr<event>& source)
{
    return source ? std::make_unique<event>(*source) : nullptr;
}

// Two absent events are equal, one absent and one present are not; otherwise the contents are
// compared, nested levels included.
bool same_nested(const std::unique_ptr<event>& a, const std::unique_ptr<event>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

}  // namespace

event::event(std::int32_t type_, std::int32_t id_, std::int32_t value)
    : type(type_), id(id_), value_type(value_int), d_value(value), i_value(value)
{
}

// i_value is left at 0: a value of 2.7 gives d_value 2.7 and no rounded int.
event::event(std::int32_t type_, std::int32_t id_, double value)
    : type(type_), id(id_), value_type(value_double), d_value(value)
{
}

// Written out because the unique_ptr members rule out a default copy. A new field has to be added
// here and in operator==, and in the writer and reader if it is to be stored; the compiler does
// not report one left out.
event::event(const event& other)
    : type(other.type), event_type(other.event_type), event_name(other.event_name), id(other.id),
      string_id(other.string_id), caller_id(other.caller_id), caller_string_id(other.caller_string_id),
      value_type(other.value_type), d_value(other.d_value), i_value(other.i_value), b_value(other.b_value),
      s_value(other.s_value), l_value(other.l_value), l_value_ids(other.l_value_ids),
      external_trigger(other.external_trigger), cue_trigger(other.cue_trigger), remote_event(other.remote_event),
      need_remote_update(other.need_remote_update), a_data(other.a_data), b_data(other.b_data),
      c_data(other.c_data), d_data(other.d_data), s_data(other.s_data), mouse_state(other.mouse_state),
      key_modifiers_state(other.key_modifiers_state), network_event(other.network_event),
      undo_event(clone(other.undo_event)), redo_event(clone(other.redo_event))
{
}

// The move frees the old nested events. In e = *e.undo_event the source is one of them, so it has
// to be copied in full before this event changes.
event& event::operator=(const event& other)
{
    if (this == &other)
        return *this;
    // Copy first: other may be one of this event's own nested events.
    event copy(other);
    *this = std::move(copy);
    return *this;
}

// Doubles are compared exactly, so an event holding a NaN is not equal even to itself.
bool operator==(const event& a, const event& b)
{
    return a.type == b.type && a.event_type == b.event_type && a.event_name == b.event_name && a.id == b.id &&
           a.string_id == b.string_id && a.caller_id == b.caller_id && a.caller_string_id == b.caller_string_id &&
           a.value_type == b.value_type && a.d_value == b.d_value && a.i_value == b.i_value &&
           a.b_value == b.b_value && a.s_value == b.s_value && a.l_value == b.l_value &&
           a.l_value_ids == b.l_value_ids && a.external_trigger == b.external_trigger &&
           a.cue_trigger == b.cue_trigger && a.remote_event == b.remote_event &&
           a.need_remote_update == b.need_remote_update && a.a_data == b.a_data && a.b_data == b.b_data &&
           a.c_data == b.c_data && a.d_data == b.d_data && a.s_data == b.s_data &&
           a.mouse_state == b.mouse_state && a.key_modifiers_state == b.key_modifiers_state &&
           a.network_event == b.network_event && same_nested(a.undo_event, b.undo_event) &&
           same_nested(a.redo_event, b.redo_event);
}

// ---- writing ---------------------------------------------------------------

std::ostream& operator<<(std::ostream& stream, const event& e)
{
    stream.precision(16);
    stream << v2_open << '\n';
    xml_tag_writer writer(stream);
    writer.write_tag("type", e.type)
        .write_tag("id", e.id)
        .write_tag("s_id", e.string_id)
        .write_tag("c_id", e.caller_id)
        .write_tag("cs_id", e.caller_string_id)
        .write_tag("v_type", e.value_type)
        .write_tag("d", e.d_value)
        .write_tag("i", e.i_value)
        .write_tag("b", e.b_value)
        .write_tag("s", e.s_value);
    // One tag per element, in order: {3, 5} gives two "lv" tags. An empty list writes none and
    // reads back empty, because reading starts from a default event.
    for (const std::int32_t value : e.l_value)
        writer.write_tag("lv", value);
    for (const std::int32_t value : e.l_value_ids)
        writer.write_tag("lvid", value);
    writer.write_tag("eet", e.external_trigger)
        .write_tag("ct", e.cue_trigger)
        .write_tag("re", e.remote_event)
        .write_tag("nru", e.need_remote_update)
        .write_tag("ad", e.a_data)
        .write_tag("bd", e.b_data)
        .write_tag("cd", e.c_data)
        .write_tag("dd", e.d_data)
        .write_tag("sd", e.s_data)
        .write_tag("et", e.event_type)
        .write_tag("en", e.event_name)
        .write_tag("ms", e.mouse_state)
        .write_tag("kms", e.key_modifiers_state)
        .write_tag("ne", e.network_event);
    // The nested events stay last in the block: writing one with operator<< leaves the stream at
    // precision 6, so doubles written after it would lose digits.
    if (e.undo_event && e.redo_event) {
        const event* undo = e.undo_event.get();
        const event* redo = e.redo_event.get();
        // "re" already named the remote flag above; the reader tells the two apart by their
        // content, not by their place.
        writer.write_tag("ue", undo).write_tag("re", redo);
    }
    stream << "</" << v2_tag << ">\n";
    stream.precision(6);
    return stream;
}

// ---- reading ---------------------------------------------------------------

namespace {

// True, with nothing consumed, when the next word opens an event block.
bool event_block_follows(std::istream& stream)
{
    // The position is taken before any blanks are skipped, so the later read starts exactly where
    // this one did.
    const auto start = stream.tellg();
    std::string word;
    stream >> word;
    // Must come before seekg, which does nothing while the fail bit is set, as it is when no word
    // was left to read.
    stream.clear();
    stream.seekg(start);
    return word == v2_open || word == v1_open;
}

void read_nested(std::istream& stream, std::unique_ptr<event>& slot)
{
    // The slot gets a default event even when no event block follows, since operator>> then leaves
    // its target unchanged.
    slot = std::make_unique<event>();
    stream >> *slot;
}

// An integer stored only when it could be read.
xml_tag_reader::handler checked_int(std::istream& stream, std::int32_t& field)
{
    // The handler holds references, so the stream and the field must outlive the reader it is
    // bound to.
    return [&stream, &field] {
        // A failed extraction writes 0 to its target, so the local variable shields the field:
        // with the text "abc", mouse_state stays -1 and does not become 0.
        std::int32_t value = 0;
        if (stream >> value)
            field = value;
    };
}

void read_v2(std::istream& stream, event& e)
{
    // The stream has to stand at the opening tag here, as try_read is given the tag's name and
    // looks for it itself.
    xml_tag_reader reader(stream);
    reader.try_read(v2_tag, [&] {
        reader.bind_handler("type", checked_int(stream, e.type))
            .bind("id", e.id)
            .bind("s_id", e.string_id)
            .bind("c_id", e.caller_id)
            .bind("cs_id", e.caller_string_id)
            .bind("v_type", e.value_type)
            .bind("d", e.d_value)
            .bind("i", e.i_value)
            .bind("b", e.b_value)
            .bind("s", e.s_value)
            .bind("lv", e.l_value)
            .bind("lvid", e.l_value_ids)
            .bind("eet", e.external_trigger)
            .bind("ct", e.cue_trigger)
            .bind("nru", e.need_remote_update)
            .bind("ad", e.a_data)
            .bind("bd", e.b_data)
            .bind("cd", e.c_data)
            .bind("dd", e.d_data)
            .bind("sd", e.s_data)
            .bind("et", e.event_type)
            .bind("en", e.event_name)
            .bind_handler("ms", checked_int(stream, e.mouse_state))
            .bind("kms", e.key_modifiers_state)
            .bind("ne", e.network_event)
            .bind_handler("ue", [&stream, &e] { read_nested(stream, e.undo_event); })
            // "re" is the remote flag early in the block and the redo event at its end.
            .bind_handler("re", [&stream, &e] {
                // The look-ahead consumes nothing, so whichever branch follows sees the whole
                // content.
                if (event_block_follows(stream)) {
                    read_nested(stream, e.redo_event);
                } else {
                    // Starts at 0, so text that is no number gives false; 1 gives true.
                    int value = 0;
                    stream >> value;
                    e.remote_event = value > 0;
                }
            });
    });
}

// Version 1 value forms.

void expect_closing(std::istream& stream, const std::string& closing)
{
    std::string token;
    stream >> token;
    // Put together at run time so that a failed check names the tag that was expected, which
    // differs from call to call.
    const std::string expression = "token == \"" + closing + "\"";
    kelo_assert(token == closing, expression.c_str(), KELO_DETAIL_STR(__FILE__), __LINE__, nullptr);
}

// The lines up to one that is exactly the closing tag, joined by line feeds.
std::string read_event_lines(std::istream& stream, const std::string& closing)
{
    // The opening tag was read as a word, which leaves its line feed in the stream. Without this
    // step every text would begin with an empty line.
    if (stream.peek() == '\n')
        stream.get();
    std::string value;
    std::string line;
    bool first = true;
    while (std::getline(stream, line)) {
        // The whole line must match, so a closing tag with blanks around it counts as text. If
        // none is found, the text runs to the end of the stream.
        if (line == closing)
            break;
        // A flag and not value.empty(), because the first line may itself be empty: an empty line
        // followed by "a" must give a line feed and then "a".
        if (!first)
            value += '\n';
        value += line;
        first = false;
    }
    return value;
}

std::vector<std::int32_t> read_int_words(std::istream& stream, const std::string& closing)
{
    std::vector<std::int32_t> values;
    std::string word;
    while (stream >> word && word != closing) {
        // Each word is parsed in a stream of its own, so a bad one is dropped without failing the
        // main stream: "4 x 7" gives 4 and 7.
        std::istringstream number(word);
        std::int32_t value = 0;
        if (number >> value)
            values.push_back(value);
    }
    return values;
}

template <class T>
void read_word_value(std::istream& stream, T& field, const std::string& closing)
{
    // Read as an int because extracting a bool fails on numbers other than 0 and 1; here 2 is
    // simply true.
    if constexpr (std::is_same_v<T, bool>) {
        int value = 0;
        stream >> value;
        field = value != 0;
    } else {
        stream >> field;
    }
    expect_closing(stream, closing);
}

// Handles one opening word of a version 1 block; false for a word it does not know.
bool read_v1_element(std::istream& stream, event& e, const std::string& word)
{
    // Three characters are the shortest opening tag, a one-letter name in brackets. Closing tags
    // and plain text are turned away here.
    if (word.size() < 3 || word.front() != '<' || word[1] == '/')
        return false;
    // Drops the first and last characters: for wixel_id the tag has 10 characters, and substr(1,
    // 8) leaves the name.
    const std::string name = word.substr(1, word.size() - 2);
    const std::string closing = "</" + name + ">";
    // Three ways to read a value: one word for numbers and flags, whole lines for strings, which
    // may hold blanks and line feeds, and a run of words for int lists. Each also consumes the
    // closing tag.
    const auto number = [&](auto& field) { read_word_value(stream, field, closing); };
    const auto lines = [&](std::string& field) { field = read_event_lines(stream, closing); };
    const auto words = [&](std::vector<std::int32_t>& field) { field = read_int_words(stream, closing); };

    if (name == "wixel_type") number(e.type);
    else if (name == "wixel_id") number(e.id);
    else if (name == "wixel_string_id") lines(e.string_id);
    else if (name == "caller_id") number(e.caller_id);
    else if (name == "caller_string_id") lines(e.caller_string_id);
    else if (name == "wixel_value_type") number(e.value_type);
    else if (name == "wixel_d_value") number(e.d_value);
    else if (name == "wixel_i_value") number(e.i_value);
    else if (name == "wixel_b_value") number(e.b_value);
    else if (name == "wixel_s_value") lines(e.s_value);
    else if (name == "wixel_l_value") words(e.l_value);
    else if (name == "wixel_l_value_ids") words(e.l_value_ids);
    else if (name == "wixel_external_trigger") number(e.external_trigger);
    else if (name == "wixel_cue_trigger") number(e.cue_trigger);
    else if (name == "wixel_remote_event") number(e.remote_event);
    else if (name == "wixel_need_remote_update") number(e.need_remote_update);
    else if (name == "wixel_a_data") number(e.a_data);
    else if (name == "wixel_b_data") number(e.b_data);
    else if (name == "wixel_c_data") number(e.c_data);
    else if (name == "wixel_d_data") number(e.d_data);
    else if (name == "wixel_s_data") lines(e.s_data);
    else if (name == "wixel_event_type") number(e.event_type);
    else if (name == "wixel_event_name") lines(e.event_name);
    else if (name == "wixel_mouse_state") number(e.mouse_state);
    else if (name == "key_modifiers_state") {
        stream >> e.key_modifiers_state;
        expect_closing(stream, closing);
    } else if (name == "wixel_network_event") number(e.network_event);
    else if (name == "wixel_undo_event" || name == "wixel_redo_event") {
        // The nested read ends after its own block, so the closing tag of the surrounding element
        // is still to be consumed.
        read_nested(stream, name == "wixel_undo_event" ? e.undo_event : e.redo_event);
        expect_closing(stream, closing);
    } else
        return false;
    return true;
}

void read_v1(std::istream& stream, event& e)
{
    std::string token;
    // Nested events consume their own closing tags, so the one that ends this loop belongs to this
    // event.
    while (stream.good() && token != v1_close) {
        if (!(stream >> token))
            break;
        // The result is ignored on purpose: an unknown element is passed over word by word until a
        // known opening tag turns up.
        read_v1_element(stream, e, token);
    }
    // Fails when the input ended before the block was closed.
    KELO_ASSERT(token == "</wixel_event>");
}

}  // namespace

std::istream& operator>>(std::istream& stream, event& e)
{
    // A stream that has already failed or reached its end leaves the event as it was.
    if (!stream.good())
        return stream;
    const auto start = stream.tellg();
    std::string word;
    stream >> word;
    if (word != v2_open && word != v1_open) {
        // The failed or end state is cleared so that the seek works and the caller can try to read
        // something else from the same place.
        stream.clear();
        stream.seekg(start);
        return stream;
    }
    // Done only once a block is certain, so a mismatch cannot wipe the caller's event. It also
    // keeps list values and nested events of an earlier read from lingering.
    e = event();
    if (word == v2_open) {
        // Version 2 goes back because its reader wants the opening tag; version 1 carries on
        // behind it, as read_v1 expects the first element next.
        stream.seekg(start);
        read_v2(stream, e);
    } else {
        read_v1(stream, e);
    }
    return stream;
}

}  // namespace kelo::wixel
