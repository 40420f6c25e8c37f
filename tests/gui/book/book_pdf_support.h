#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vemu::testing {

// The standard output of a shell command (the paths used in the tests need no quoting beyond
// single quotes).
inline std::string run_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline bool have_poppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The text of page `page` of a PDF, as poppler's pdftotext reads it (reading order, no layout).
inline std::string pdf_page_text(const std::filesystem::path& pdf, int page) {
  return run_output("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                    std::to_string(page) + " '" + pdf.string() + "' -");
}

// The page count pdfinfo reports, or -1.
inline int pdf_pages(const std::filesystem::path& pdf) {
  const std::string info = run_output("pdfinfo '" + pdf.string() + "'");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace vemu::testing
