/*
 * Wraps a Board1Manager and its canvas in a window of their own and writes the study's progress
 * under the board. Drawing and hints are passed on to the manager, whose controller also decides
 * which view is drawn and feeds the information line. The window can end in two ways, by a close
 * event or by destroy_window, and closing_ makes sure that on_close is called at most once and not
 * at all after destroy_window.
 */
#include "gui/games/diagram_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/util/logging.h"

namespace vemu {

DiagramWindow::DiagramWindow(QWidget* parent, int board1_size, CloseCallback on_close,
                             Board1Manager::ClickCallback on_click, StudyDatabase* study_db)
    : QWidget(parent, Qt::Window), on_close_(std::move(on_close)) {
  setObjectName(QStringLiteral("diagram_window"));
  setWindowTitle(QStringLiteral("Board 1: Static Diagram"));
  // The board's preferred size, with the strip for the overlap overlay beside it; a smaller
  // screen gets a smaller window, and the board follows the window's size.
  QSize size(board1_size + Board1Manager::kOverlayStripWidth + 20, board1_size + 20);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // An available area of 1366 x 768 limits the window to 1306 x 678, which leaves room for the
    // offset of 50 set by move() and for the window frame.
    size = size.boundedTo(screen->availableGeometry().size() - QSize(60, 90));
  }
  resize(size);
  move(50, 50);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  canvas_ = new Canvas(this, board1_size + Board1Manager::kOverlayStripWidth, board1_size);
  canvas_->setObjectName(QStringLiteral("board1_canvas"));
  canvas_->setAccessibleName(QStringLiteral("Board 1"));
  canvas_->set_background(QStringLiteral("#DCB35C"));
  canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // A minimum well below the preferred size lets the layout shrink the canvas on a small screen,
  // with the overlay strip still counted in.
  canvas_->setMinimumSize(200 + Board1Manager::kOverlayStripWidth, 200);
  layout->addSpacing(5);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  row->addWidget(canvas_);
  layout->addLayout(row, 1);
  layout->addSpacing(1);

  info_label_ = new QLabel(this);
  info_label_->setObjectName(QStringLiteral("diagram_info"));
  info_label_->setFont(QFont(QStringLiteral("Arial"), 9));
  info_label_->setAlignment(Qt::AlignCenter);
  info_label_->setContentsMargins(8, 0, 8, 2);
  layout->addWidget(info_label_);

  // Created last because it needs the finished canvas. As a member it is destroyed before QWidget
  // deletes its child widgets, so the canvas outlives it as it requires.
  manager_ = std::make_unique<Board1Manager>(canvas_, board1_size, std::move(on_click), study_db);
}

DiagramWindow::~DiagramWindow() = default;

void DiagramWindow::set_controller(GameStudyController* controller) {
  manager_->set_controller(controller);
}

void DiagramWindow::render_diagram() {
  const GameStudyController* controller = manager_->controller;
  if (controller != nullptr && controller->game_mode == "sequential_memorization") {
    manager_->render_sequential_diagram();
  } else {
    manager_->render_diagram();
  }
  // Called without a game record, so player names set by an earlier update_info disappear from the
  // line.
  update_info();
}

void DiagramWindow::update_info(const std::optional<Row>& game_info) {
  const GameStudyController* controller = manager_->controller;
  if (controller == nullptr) {
    return;
  }
  QStringList parts;
  if (game_info) {
    const std::string black = game_info->text_or("Black_Player", "Unknown");
    const std::string white = game_info->text_or("White_Player", "Unknown");
    parts << QString::fromStdString(black + " vs " + white);
  }
  // The line is built anew each time, for example "Move 12/230 | Diagram 2/8", with the players in
  // front when a record was given.
  const StudyProgressInfo info = controller->get_progress_info();
  parts << QStringLiteral("Move %1/%2").arg(info.current_move).arg(info.total_moves);
  parts << QStringLiteral("Diagram %1/%2").arg(info.current_diagram).arg(info.total_diagrams);
  info_label_->setText(parts.join(QStringLiteral(" | ")));
}

void DiagramWindow::show_hint() { manager_->show_hint(); }

void DiagramWindow::clear_hint() { manager_->clear_hint(); }

void DiagramWindow::destroy_window() {
  // Set first, so a close event that arrives before the deferred deletion does not report a close
  // to the session.
  closing_ = true;
  hide();
  deleteLater();
}

void DiagramWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (closing_) {
    return;
  }
  // Set before the callback, so a further close event raised while on_close_ runs returns early.
  // If the callback calls destroy_window, the second deleteLater does no harm.
  closing_ = true;
  log("diagram_window").info("DiagramWindow closing");
  if (on_close_) {
    on_close_();
  }
  // Deletion waits for the event loop, so the window still exists while this handler and its
  // callback finish.
  deleteLater();
}

}  // namespace vemu
