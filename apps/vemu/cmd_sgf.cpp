// Subcommands of the game-record area: sgf-summary, replay and dgr2sgf.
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

  // A value at the current depth, laid out as dump(2) lays out a nested value.
  void value(const Json& json) {
    const std::string text = json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string indent(depth_ * 2, ' ');
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
      out_.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
      out_.write(indent.data(), static_cast<std::streamsize>(indent.size()));
      from = at + 1;
    }
    out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
  }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  // An array of `count` items, `write(i)` writing item i as one value (or nested writes).
  template <typename WriteItem>
  void array(std::size_t count, const WriteItem& write) {
    if (count == 0) {
      out_ << "[]";
      return;
    }
    open('[');
    for (std::size_t i = 0; i < count; ++i) {
      next_item();
      write(i);
    }
    close(']');
  }
  // Starts member `name` of the object being written; its value follows.
  void key(const std::string& name) {
    next_item();
    out_ << Json(name).dump() << ": ";
  }

 private:
  void open(char bracket) {
    out_ << bracket;
    ++depth_;
    first_.push_back(true);
  }
  void close(char bracket) {
    --depth_;
    first_.pop_back();
    out_ << '\n' << std::string(depth_ * 2, ' ') << bracket;
  }
  void next_item() {
    if (!first_.back()) out_ << ',';
    first_.back() = false;
    out_ << '\n';
    for (std::size_t i = 0; i < depth_; ++i) out_ << "  ";
  }

  std::ostream& out_;
  std::size_t depth_ = 0;
  std::vector<bool> first_;
};

Json move_json(const vemu::SGFMove& move) {
  return {{"color", move.color}, {"point", move.point}, {"number", move.number}};
}

void write_moves(JsonStream& json, const std::vector<vemu::SGFMove>& moves) {
  json.array(moves.size(), [&](std::size_t i) { json.value(move_json(moves[i])); });
}

void write_points(JsonStream& json, const std::vector<std::string>& points) {
  json.array(points.size(), [&](std::size_t i) { json.value(points[i]); });
}

int sgf_summary(const std::string& file) {
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(file));
  JsonStream json(std::cout);
  json.begin_object();
  json.key("size");
  json.value(summary.size);
  json.key("stones");
  json.begin_object();
  json.key("B");
  write_points(json, summary.stones.black);
  json.key("W");
  write_points(json, summary.stones.white);
  json.end_object();
  json.key("marks");
  json.array(summary.marks.size(), [&](std::size_t i) {
    const vemu::SGFMark& mark = summary.marks[i];
    json.begin_object();
    json.key("type");
    json.value(mark.type);
    json.key("points");
    write_points(json, mark.points);
    if (mark.label) {
      json.key("label");
      json.value(*mark.label);
    }
    json.end_object();
  });
  json.key("moves");
  write_moves(json, summary.moves);
  json.key("variations");
  json.array(summary.variations.size(), [&](std::size_t i) {
    const vemu::SGFVariation& variation = summary.variations[i];
    json.begin_object();
    json.key("number");
    json.value(variation.number);
    json.key("start_move");
    json.value(variation.start_move);
    json.key("moves");
    write_moves(json, variation.moves);
    json.end_object();
  });
  json.key("comments");
  json.array(summary.comments.size(), [&](std::size_t i) {
    json.value({{"move_number", summary.comments[i].move_number},
                {"text", summary.comments[i].text}});
  });
  json.end_object();
  std::cout << "\n";
  return 0;
}

int replay(const std::string& file) {
  const vemu::SGFSummary summary = vemu::SGFParser().parse(vemu::cli::read_file(file));
  vemu::GoBoard board(19, 19);
  for (const vemu::SGFMove& move : summary.moves) {
    if (move.point.size() != 2 || move.point == "tt") continue;  // passes and unreadable points
    const int x = move.point[0] - 'a' + 1;
    const int y = move.point[1] - 'a' + 1;
    board.set_stone(x, y, move.color == "B" ? vemu::Stone::black() : vemu::Stone::white());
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
