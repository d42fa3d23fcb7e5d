#pragma once

#include <set>
#include <string>

// Where the installed fonts are: the system's font folders, asked through
// the platform's font service. Implemented under kelo/font/<service>/.
namespace kelo::font_lookup {

// The path of an installed font file of that name (letter case aside);
// "" when there is none.
std::string find_installed_file(const std::string& file_name);

// The regular face of an installed family ("DejaVu Sans"); "" when the
// family is not installed (no substitute is taken).
std::string find_installed_family(const std::string& family);

// Family names of the installed TrueType fonts of regular weight.
std::set<std::string> list_truetype_families();

}  // namespace kelo::font_lookup
