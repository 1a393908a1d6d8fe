#pragma once

#include <cstddef>
#include <string>

// A real PDF parser's verdict on a PDF in memory: every page's content read object by
// object, as a viewer reads it. Empty when qpdf read it all without a warning, else what
// it said. Kept free of Qt, so that it builds as C++17: qpdf's headers do not build as
// C++20 with clang 14 and the GNU library of Debian 12.
std::string pdfProblems(const char *data, std::size_t size);
