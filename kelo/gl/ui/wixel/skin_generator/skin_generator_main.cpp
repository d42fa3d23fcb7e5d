// Writes the project's skin images into the folder given as the only argument.

#include "kelo/gl/ui/wixel/skin_generator/skin_painter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <skin folder>\n", argc > 0 ? argv[0] : "kelo_skin_generator");
        return 2;
    }
    std::string error;
    if (!kelo::wixel::write_skin(argv[1], error)) {
        std::fprintf(stderr, "kelo_skin_generator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
