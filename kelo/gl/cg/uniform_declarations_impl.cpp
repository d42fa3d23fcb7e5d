/*
 * Finds uniform declarations with a small tokenizer and one pass over the tokens, without parsing
 * the rest of the GLSL. The tokenizer drops comments, records simple macros as it meets them and
 * expands later tokens from that table, so the scan sees only resolved names. The scan remembers
 * struct names and, at each uniform, reads a type followed by the names that share it. Since both
 * steps run front to back, a macro or struct has an effect only on what follows it. Incomplete
 * declarations at the end of the source yield nothing.
 */
#include "kelo/gl/cg/uniform_declarations.h"

#include <cctype>
#include <map>
#include <set>

namespace kelo::gl::cg {

namespace {

bool is_identifier_start(char c)
{
    // The cast is needed because a negative char is undefined behaviour in the <cctype> functions.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool is_identifier_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits source into identifiers, numbers and single punctuation characters;
// comments vanish and preprocessor lines feed the macro table instead.
class tokenizer {
public:
    // Keeps a reference, so the source must outlive the tokenizer. The tokens returned by run()
    // are copies and do not depend on it.
    explicit tokenizer(const std::string& source) : text_(source) {}

    std::vector<std::string> run()
    {
        std::vector<std::string> tokens;
        bool line_start = true;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                line_start = true;
                ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else if (text_.compare(at_, 2, "//") == 0) {
                skip_to_line_end();
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const std::size_t end = text_.find("*/", at_ + 2);
                // A comment that is never closed swallows the rest of the source.
                at_ = end == std::string::npos ? text_.size() : end + 2;
            } else if (c == '#' && line_start) {
                // A # counts as a directive only when nothing but spaces or comments precede it on
                // the line. directive() stops at the newline and leaves it for this loop.
                directive();
            } else {
                line_start = false;
                // Names are expanded as well as types. A token is never empty, since next_token()
                // takes at least one character and macro values are non-empty words; the scan
                // relies on that when it looks at a token's first character.
                tokens.push_back(expand(next_token()));
            }
        }
        return tokens;
    }

private:
    std::string next_token()
    {
        const std::size_t start = at_;
        if (is_identifier_start(text_[at_]) || std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // The dot is accepted so that 1.0 stays one token; a member access such as a.b becomes
            // one token too.
            while (at_ < text_.size() && (is_identifier_char(text_[at_]) || text_[at_] == '.'))
                ++at_;
        } else {
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }

    void skip_to_line_end()
    {
        while (at_ < text_.size() && text_[at_] != '\n')
            ++at_;
    }

    // The directive's line, joined over backslash-newlines.
    std::string directive_line()
    {
        std::string line;
        while (at_ < text_.size() && text_[at_] != '\n') {
            // Both characters are replaced by one space, so the words on either side of the break
            // stay separate and the directive goes on with the next line.
            if (text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
                at_ += 2;
                line += ' ';
                continue;
            }
            line += text_[at_++];
        }
        return line;
    }

    void directive()
    {
        // The first character is the # itself. Splitting at runs of spaces makes "# define" and
        // several spaces between name and value work alike.
        const std::vector<std::string> words = split_words(directive_line().substr(1));
        // Only a one-token object-like macro can name a type; others are left alone.
        if (words.size() == 3 && words[0] == "define" && words[1].find('(') == std::string::npos)
            macros_[words[1]] = words[2];
    }

    static std::vector<std::string> split_words(const std::string& line)
    {
        std::vector<std::string> words;
        std::string word;
        for (char c : line) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty())
            words.push_back(word);
        return words;
    }

    // Follows chains, so with A defined as B and B as vec3, A gives vec3. After 16 replacements
    // the token reached by then is returned.
    std::string expand(std::string token) const
    {
        // Bounded, so a macro naming itself cannot loop.
        for (int depth = 0; depth < 16; ++depth) {
            const auto found = macros_.find(token);
            if (found == macros_.end())
                break;
            token = found->second;
        }
        return token;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    std::map<std::string, std::string> macros_;
};

const std::set<std::string> qualifiers = {"lowp", "mediump", "highp", "const"};

// Skips an initialiser or a bracketed size up to the next ',' or ';' at depth 0.
std::size_t skip_to_separator(const std::vector<std::string>& tokens, std::size_t i)
{
    // Commas inside brackets do not separate declarations: in "a = vec3(1, 2, 3), b" the scan
    // stops at the comma before b. Without a separator the result is tokens.size(), which the
    // caller must check.
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "(" || t == "[" || t == "{")
            ++depth;
        else if (t == ")" || t == "]" || t == "}")
            --depth;
        else if (depth <= 0 && (t == "," || t == ";"))
            break;
    }
    return i;
}

}  // namespace

std::vector<uniform_declaration> find_uniform_declarations(const std::string& source)
{
    const std::vector<std::string> tokens = tokenizer(source).run();
    std::set<std::string> structs;
    std::vector<uniform_declaration> found;

    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "struct" && i + 1 < tokens.size() && is_identifier_start(tokens[i + 1][0])) {
            // Only the name is noted and the scan goes on into the body. A uniform is marked as a
            // struct only if the struct came earlier in the source.
            structs.insert(tokens[i + 1]);
            continue;
        }
        if (tokens[i] != "uniform")
            continue;
        std::size_t at = i + 1;
        while (at < tokens.size() && qualifiers.count(tokens[at]) != 0)
            ++at;
        // Asks for a type and at least one token after it, which makes the two reads of tokens[at]
        // below valid.
        if (at + 1 >= tokens.size() || !is_identifier_start(tokens[at][0]))
            continue;
        const std::string type = tokens[at++];
        if (tokens[at] == "{")  // a uniform block: no single parameters
            continue;
        // For "uniform float a, b[4], c = 1.0;" each turn takes one name and then skips to the
        // next separator, so a, b and c share the type float, and only b is followed by a bracket
        // and marked as an array.
        while (at < tokens.size() && is_identifier_start(tokens[at][0])) {
            uniform_declaration declaration;
            declaration.type = type;
            declaration.name = tokens[at++];
            declaration.is_struct = structs.count(type) != 0;
            declaration.is_array = at < tokens.size() && tokens[at] == "[";
            found.push_back(declaration);
            at = skip_to_separator(tokens, at);
            if (at >= tokens.size() || tokens[at] == ";")
                break;
            ++at;  // past ','
        }
        // Resumes at the token where the declaration ended; the loop's own increment then steps
        // over it, normally the semicolon.
        i = at;
    }
    return found;
}

}  // namespace kelo::gl::cg
