#pragma once

#include <string_view>

// The bodies of the fuzz targets. Each reads one arbitrary input the way the program reads a file
// of that kind and must neither crash nor leak an exception other than those its readers
// promise (which it catches). The fuzzers call them with generated inputs; the regression tests
// call them with every file of the seed corpus and of the inputs that once failed.
namespace vemu::fuzz {

// SGF reader summary, main-line replay with captures, the collection's scans (metadata, main
// line, digest, move count) and the static diagrams.
void sgf_reader(std::string_view data);
// Lesson variation texts: moves and comments of move nodes, variation records, and writing the
// moves that were read back as a variation.
void sgf_text_utilities(std::string_view data);
// A DGR diagram file converted to SGF.
void dgr_converter(std::string_view data);
// The joseki SGF dialect read into a tree and walked.
void joseki_sgf_parser(std::string_view data);
// A ZIP archive imported into a new collection, declared charsets converted.
void zip_import(std::string_view data);

}  // namespace vemu::fuzz
