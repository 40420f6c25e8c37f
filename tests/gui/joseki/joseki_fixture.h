#pragma once

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../shell/shell_fixture.h"
#include "core/util/random.h"
#include "gui/joseki/joseki_board_view.h"
#include "gui/joseki/joseki_mode.h"
#include "gui/joseki/joseki_navigator.h"
#include "gui/joseki/joseki_training.h"
#include "gui/shell/shell_widgets.h"
#include "gui/toolkit/canvas.h"
#include "storage/joseki/joseki_database.h"
#include "storage/joseki/vemu_joseki_tree.h"

namespace vemu::testing {

// The small joseki tree most tests use, stored in the top-left corner (ids in this order):
//   1 A  B(4,3)   root          with an English and a Ukrainian comment
//   2 B  B(3,3)   root
//   3    W(6,3)   after 1       with an English comment only
//   4    W(3,5)   after 1
//   5    W(0,0)   after 1       the tree's tenuki
//   6    W(4,5)   after 1
//   7    B(7,4)   after 3
//   8    B(3,6)   after 5
struct SmallTree {
  static void build(const std::filesystem::path& file) {
    VemuJosekiTree tree(file);
    const auto a = tree.add_child(std::nullopt, 4, 3);
    tree.add_child(std::nullopt, 3, 3);
    const auto w63 = tree.add_child(a, 6, 3);
    tree.add_child(a, 3, 5);
    const auto tenuki = tree.add_child(a, 0, 0);
    tree.add_child(a, 4, 5);
    tree.add_child(w63, 7, 4);
    tree.add_child(tenuki, 3, 6);
    tree.add_comment("c_a", "EN", "", "Approach from the side");
    tree.add_comment("c_a", "UK", "", "Підхід збоку");
    VemuJosekiTree::MoveUpdate key_a;
    key_a.comment_key = "c_a";
    tree.update_move(a, key_a);
    tree.add_comment("c_w", "EN", "", "Low pincer");
    VemuJosekiTree::MoveUpdate key_w;
    key_w.comment_key = "c_w";
    tree.update_move(w63, key_w);
  }
};

// One drawn letter: its board point and colour.
struct DrawnLabel {
  BoardPoint point;
  std::string color;
};

// A joseki screen test: the shell fixture's HOME, prompts and scheduler, a joseki tree file in
// the temporary HOME, and the screen built in a container of the selector window the way the
// shell builds it.
class JosekiTest : public ShellTest {
 protected:
  std::filesystem::path home() const { return home_.path().toStdString(); }
  std::filesystem::path tree_file() const { return home() / "test_joseki.db"; }
  std::filesystem::path settings_file() const { return home() / ".vemu" / "joseki_settings.json"; }

  void write_settings(const std::string& json) {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file()) << json;
  }

  JosekiMode& open_mode(const std::filesystem::path& db) {
    StudyMainWindow& window = window_ ? *window_ : open_window();
    shell::clear_frame(window.main_frame());
    flush_deletions();
    auto* layout = new QVBoxLayout(window.main_frame());
    auto* container = new QWidget(window.main_frame());
    container->setObjectName("mode_container");
    layout->addWidget(container);
    JosekiModeOptions options;
    options.db_path = db;
    options.collection = home() / "games.db";
    mode_ = new JosekiMode(container, nlohmann::json::object(), false, &window, options);
    return *mode_;
  }

  JosekiMode& open_small_tree() {
    SmallTree::build(tree_file());
    return open_mode(tree_file());
  }

  Canvas* canvas() { return mode_->view().canvas(); }
  JosekiNavigator& nav() { return mode_->navigator(); }

  // Clicks the board point as the student would.
  void click_point(int x, int y) {
    const auto pixel = mode_->view().canvas_point({x, y});
    ASSERT_TRUE(pixel.has_value());
    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(pixel->x()), static_cast<int>(pixel->y())));
  }

  // The letters on the board (the coloured ones, not their white halo), by letter.
  std::map<std::string, DrawnLabel> letters() {
    std::map<std::string, DrawnLabel> found;
    for (ItemId id : canvas()->find_withtag("move_label")) {
      const CanvasItemInfo info = canvas()->item(id);
      if (info.type != ItemType::Text || info.fill == "white") continue;
      const auto point = mode_->view().board_point_at(static_cast<int>(info.coords[0]),
                                                      static_cast<int>(info.coords[1]));
      found[info.text.toStdString()] = {point.value_or(BoardPoint{}), info.fill.toStdString()};
    }
    return found;
  }

  // The board points of the items carrying a tag (centres of their bounding boxes).
  std::vector<BoardPoint> points_of(const QString& tag) {
    std::vector<BoardPoint> points;
    for (ItemId id : canvas()->find_withtag(tag)) {
      const QPointF c = canvas()->bbox(id).center();
      if (auto p = mode_->view().board_point_at(static_cast<int>(c.x() + 0.5),
                                                static_cast<int>(c.y() + 0.5))) {
        points.push_back(*p);
      }
    }
    return points;
  }

  // The text of the last information box.
  std::string last_info_text() {
    const auto infos = prompts_.calls_of(PromptKind::Info);
    return infos.empty() ? std::string() : infos.back().text;
  }

  bool stone_at(int x, int y) { return nav().board().get_stone(x, y).has_value(); }

  QPointer<JosekiMode> mode_;
};

}  // namespace vemu::testing
