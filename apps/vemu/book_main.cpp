// vemu-book: the drawing helper behind "vemu book", a game printed as pages of numbered diagrams
// in a PDF or one SVG per page. It is a program of its own so that vemu starts without the
// interface toolkit; vemu has checked the command line and the record before running it, and the
// helper checks them again (it may be run on its own).
#include <QGuiApplication>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "book_options.h"
#include "gui/book/book_writer.h"
#include "gui/toolkit/application.h"

namespace {

using Json = nlohmann::ordered_json;

int print_book(const vemu::cli::BookCommandOptions& options) {
  const std::string record = vemu::cli::check_book_command(options);
  int argc = 1;
  char name[] = "vemu-book";
  char* argv[] = {name, nullptr};
  vemu::prefer_offscreen_platform();
  QGuiApplication app(argc, argv);
  const vemu::BookOptions book{options.content(), options.layout()};
  const vemu::BookWriteResult result = options.format == "svg"
                                           ? vemu::write_book_svg(record, book, options.out)
                                           : vemu::write_book_pdf(record, book, options.out);
  Json files = Json::array();
  for (const auto& file : result.files) files.push_back(file.string());
  const Json report = {
      {"output", options.out}, {"format", options.format},    {"paper", options.paper},
      {"pages", result.pages}, {"diagrams", result.diagrams}, {"variations", result.variations},
      {"files", files}};
  std::cout << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Prints a game as a book of numbered diagrams."};
  app.name("vemu book");
  vemu::cli::BookCommandOptions options;
  vemu::cli::add_book_options(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "vemu book: " << e.what() << "\n";
    return 2;
  }
  try {
    return print_book(options);
  } catch (const std::exception& e) {
    std::cerr << "vemu book: " << e.what() << "\n";
    return 1;
  }
}
