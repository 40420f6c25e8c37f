// Subcommands of the game-record area: sgf-summary, replay and dgr2sgf.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "command.h"
#include "core/board/go_board.h"
#include "core/dgr/dgr_converter.h"
#include "core/sgf/sgf_header_scan.h"
#include "core/sgf/sgf_parser.h"

namespace {

using Json = nlohmann::ordered_json;

void print_json(const Json& json) {
  std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Writes JSON in exactly the layout of Json::dump(2) without holding the whole document: a long
// record has millions of moves, and a document tree costs hundreds of bytes per move.
class JsonStream {
 public:
  explicit JsonStream(std::ostream& out) : out_(out) {}

  // A scalar value (number or string) at the current place.
  void value(const Json& json) {
    out_ << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  void value(int number) { out_ << number; }
  // Strings of plain printable ASCII, most points and colours, need no escaping.
  void value(std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!plain) return value(Json(text));
    out_ << '"' << text << '"';
  }

  // Objects and arrays may be opened without knowing how many items follow; an empty one is
  // written "[]" or "{}" as dump writes it.
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // Starts the next item of the array being written; its value follows.
  void item() { next_item(); }
  // Starts member `name` of the object being written; its value follows.
  void key(std::string_view name) {
    next_item();
    value(name);
    out_ << ": ";
  }
  template <typename Value>
  void member(std::string_view name, const Value& content) {
    key(name);
    value(content);
  }

 private:
  void open(char bracket) {
    out_ << bracket;
    empty_.push_back(true);
  }
  void close(char bracket) {
    const bool empty = empty_.back();
    empty_.pop_back();
    if (!empty) {
      out_ << '\n';
      indent();
    }
    out_ << bracket;
  }
  void next_item() {
    if (!empty_.back()) out_ << ',';
    empty_.back() = false;
    out_ << '\n';
    indent();
  }
  void indent() {
    for (std::size_t i = 0; i < empty_.size(); ++i) out_ << "  ";
  }

  std::ostream& out_;
  std::vector<bool> empty_;  // per open object or array: nothing written into it yet
};

// One move object of a line.
void write_move(JsonStream& json, char color, std::string_view point, int number) {
  json.item();
  json.begin_object();
  json.member("color", std::string_view(&color, 1));
  json.member("point", point);
  json.member("number", number);
  json.end_object();
}

// The moves of the line that starts at `start`: the chain of first children.
void write_line(JsonStream& json, const vemu::SGFNode& start) {
  json.begin_array();
  int number = 0;
  for (const vemu::SGFNode* node = &start; node != nullptr; node = node->first_child()) {
    const vemu::SGFNodeText text = vemu::SGFNodeText::of(*node);
    if (text.color != 0) write_move(json, text.color, text.point, ++number);
  }
  json.end_array();
}

// Prints the summary SGFParser::parse gives, streaming it from the tree: nothing is collected,
// so a record of any length costs its text and its tree.
int sgf_summary(const std::string& file) {
  const vemu::SGFParser::AdoptedTree read = vemu::SGFParser::adopt_tree(vemu::cli::read_file(file));
  const vemu::SGFNode* const root = read.root;
  // The header scans read the text as the tree adopted it: trimming takes only white space.
  const std::string_view text = read.tree ? read.tree->source() : std::string_view();
  JsonStream json(std::cout);
  const auto write_points = [&](auto&& scan) {
    json.begin_array();
    scan([&](std::string_view point) {
      json.item();
      json.value(point);
    });
    json.end_array();
  };
  json.begin_object();
  json.member("size", vemu::sgf_scan::board_size(text));
  json.key("stones");
  json.begin_object();
  for (const std::string_view color : {"B", "W"}) {
    json.key(color);
    const std::string id = std::string("A") + color.front();
    write_points([&](const vemu::sgf_scan::PointSink& sink) {
      vemu::sgf_scan::for_each_setup_point(text, id, sink);
    });
  }
  json.end_object();
  json.key("marks");
  json.begin_array();
  for (const std::string_view id : vemu::sgf_scan::kPointMarks) {
    bool open = false;
    vemu::sgf_scan::for_each_mark_point(text, id, [&](std::string_view point) {
      if (!open) {
        json.item();
        json.begin_object();
        json.member("type", id);
        json.key("points");
        json.begin_array();
        open = true;
      }
      json.item();
      json.value(point);
    });
    if (open) {
      json.end_array();
      json.end_object();
    }
  }
  vemu::sgf_scan::for_each_label(text, [&](std::string_view point, std::string_view label) {
    json.item();
    json.begin_object();
    json.member("type", std::string_view("LB"));
    json.key("points");
    json.begin_array();
    json.item();
    json.value(point);
    json.end_array();
    json.member("label", label);
    json.end_object();
  });
  json.end_array();

  json.key("moves");
  if (root) {
    write_line(json, vemu::SGFParser::main_line_start(*root));
  } else {
    json.begin_array();
    json.end_array();
  }
  json.key("variations");
  json.begin_array();
  if (root) {
    int number = 0;
    vemu::SGFLineEvents side_lines;
    side_lines.end_line = [&](const vemu::SGFNode& start, bool main_line) {
      if (main_line) return;
      json.item();
      json.begin_object();
      json.member("number", ++number);
      json.member("start_move", 0);
      json.key("moves");
      write_line(json, start);
      json.end_object();
    };
    vemu::SGFParser::walk_lines(*root, side_lines);
  }
  json.end_array();
  json.key("comments");
  json.begin_array();
  if (root) {
    vemu::SGFLineEvents comments;
    comments.visit = [&](const vemu::SGFNode&, const vemu::SGFNodeText& node, int moves_in_line) {
      if (!node.comment) return;
      json.item();
      json.begin_object();
      json.member("move_number", moves_in_line);
      json.member("text", *node.comment);
      json.end_object();
    };
    vemu::SGFParser::walk_lines(*root, comments);
  }
  json.end_array();
  json.end_object();
  std::cout << "\n";
  return 0;
}

int replay(const std::string& file) {
  const vemu::SGFParser::AdoptedTree read = vemu::SGFParser::adopt_tree(vemu::cli::read_file(file));
  vemu::GoBoard board(19, 19);
  const vemu::SGFNode* start = read.root ? &vemu::SGFParser::main_line_start(*read.root) : nullptr;
  for (const vemu::SGFNode* node = start; node != nullptr; node = node->first_child()) {
    const vemu::SGFNodeText move = vemu::SGFNodeText::of(*node);
    // Passes and unreadable points place nothing.
    if (move.color == 0 || move.point.size() != 2 || move.point == "tt") continue;
    const int x = move.point[0] - 'a' + 1;
    const int y = move.point[1] - 'a' + 1;
    board.set_stone(x, y, move.color == 'B' ? vemu::Stone::black() : vemu::Stone::white());
  }
  Json grid = Json::array();
  for (int y = 1; y <= 19; ++y) {
    std::string row;
    for (int x = 1; x <= 19; ++x) {
      const vemu::Stone stone = board.get_stone(x, y);
      row += stone.is_black() ? 'X' : stone.is_white() ? 'O' : '.';
    }
    grid.push_back(row);
  }
  const auto [black, white] = board.get_captures();
  print_json({{"grid", std::move(grid)}, {"captured_black", black}, {"captured_white", white}});
  return 0;
}

// Converts one DGR file, or every DGR file of a folder, to SGF beside it. The converter prints
// what it writes and each failure; the exit status is 1 when any file failed.
int dgr2sgf(const std::string& path) {
  if (std::filesystem::is_directory(path)) {
    const vemu::DgrBatchResult result = vemu::batch_convert_dgr(
        path, [](const std::string&, const std::string& text) { std::cout << text << "\n"; });
    return result.failures.empty() ? 0 : 1;
  }
  vemu::dgr_to_sgf(path);
  return 0;
}

// Declares the single FILE argument of a reading subcommand and runs `run` on it.
vemu::cli::Definer one_file(std::string what, std::string example, int (*run)(const std::string&)) {
  return [what = std::move(what), example = std::move(example), run](CLI::App& command) {
    auto file = std::make_shared<std::string>();
    command.add_option("FILE", *file, what)->required();
    command.footer("Example:\n  " + example);
    return [file, run] { return run(*file); };
  };
}

}  // namespace

VEMU_REGISTER_COMMAND(
    "dgr2sgf", "Convert a DGR diagram file, or every DGR file of a folder, to SGF beside it",
    [](CLI::App& command) -> vemu::cli::Runner {
      auto path = std::make_shared<std::string>();
      command.add_option("PATH", *path, "A .dgr file or a folder of them")->required();
      command.footer("Example:\n  vemu dgr2sgf ~/diagrams");
      return [path] { return dgr2sgf(*path); };
    });
VEMU_REGISTER_COMMAND("sgf-summary",
                      "Print what the SGF reader finds in a record: size, setup stones, marks, "
                      "main line, side lines, comments",
                      one_file("The SGF file to read", "vemu sgf-summary game.sgf", sgf_summary));
VEMU_REGISTER_COMMAND("replay",
                      "Play the main line on a 19x19 board and print the final position and "
                      "captures",
                      one_file("The SGF file to replay", "vemu replay game.sgf", replay));
