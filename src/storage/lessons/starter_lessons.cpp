/*
 * Builds a fixed set of lessons in memory and hands them to a lessons database. The tables give
 * plain corner coordinates; line() turns each table into coloured, mirrored moves, lesson() wraps
 * the variations with their texts, and starter_lessons() returns the finished list.
 * add_starter_lessons() passes that list on, one lesson at a time.
 */
#include "storage/lessons/starter_lessons.h"

#include <initializer_list>
#include <utility>

namespace vemu {
namespace {

// A variation written with the moves in the upper left corner, as (x, y) pairs played by Black
// and White in turn, and stored mirrored into the upper right corner.
LessonVariation line(std::initializer_list<std::pair<int, int>> points, std::string comment) {
  LessonVariation variation;
  // Colour depends on the place in the list alone, so leaving out one point would flip the colour
  // of every move after it.
  bool black = true;
  for (const auto& [x, y] : points) {
    // Counting lines from 1 on a 19-line board, 20 - x swaps left and right and keeps y: {3, 4}
    // becomes (17, 4).
    variation.moves.push_back({black ? "B" : "W", 20 - x, y});
    black = !black;
  }
  variation.comment = std::move(comment);
  return variation;
}

LessonData lesson(std::string title, std::string description, std::string difficulty,
                  std::string category, std::vector<LessonVariation> variations) {
  LessonData data;
  data.title = std::move(title);
  data.description = std::move(description);
  data.difficulty = std::move(difficulty);
  data.category = std::move(category);
  // Creator and tag are the same for every lesson built here, so they are set here and not passed
  // in.
  data.creator = "Teacher";
  data.tags = "starter";
  data.variations = std::move(variations);
  return data;
}

}  // namespace

// In the first lesson the second variation is the first with x and y exchanged, and the third
// repeats the first's nine moves before adding four. A correction to one of them has to be carried
// over to the others.
std::vector<LessonData> starter_lessons() {
  return {
      lesson("Star point: the 3-3 invasion / Зірка: вторгнення в 3-3",
             "White lives small in the corner, Black builds a wall. / Білі живуть у куті, чорні "
             "будують стіну.",
             "20-16 kyu", "4-4 Point",
             {line({{4, 4}, {3, 3}, {4, 3}, {3, 4}, {3, 5}, {2, 5}, {2, 6}, {2, 4}, {3, 6}},
                   "Чорні блокують з боку, де хочуть будувати; хане, блок і міцне з'єднання."),
              line({{4, 4}, {3, 3}, {3, 4}, {4, 3}, {5, 3}, {5, 2}, {6, 2}, {4, 2}, {6, 3}},
                   "Той самий порядок ходів, коли чорні блокують з іншого боку."),
              line({{4, 4},
                    {3, 3},
                    {4, 3},
                    {3, 4},
                    {3, 5},
                    {2, 5},
                    {2, 6},
                    {2, 4},
                    {3, 6},
                    {4, 2},
                    {5, 2},
                    {3, 2},
                    {5, 3}},
                   "Білі роблять хане по другій лінії; чорні блокують і захищають розріз.")}),
      lesson("Star point: the low approach / Зірка: низький підхід",
             "Three common answers to the knight's-move approach. / Три звичайні відповіді на "
             "підхід малим конем.",
             "15-11 kyu", "4-4 Point",
             {line({{4, 4}, {6, 3}, {3, 6}, {9, 3}},
                   "Чорні захищають кут ходом конем, білі розвиваються вздовж краю."),
              line({{4, 4}, {6, 3}, {9, 3}, {3, 3}, {4, 3}, {3, 4}, {3, 5}, {2, 5}, {2, 6}, {2, 4},
                    {3, 6}},
                   "Затиск на відстані двох пунктів; білі входять у 3-3, чорні блокують з боку "
                   "затиску."),
              line({{4, 4}, {6, 3}, {8, 3}, {6, 5}},
                   "Затиск на відстані одного пункту; білі виходять стрибком до центру.")}),
      lesson("3-4 point: the small knight's approach / Комоку: підхід малим конем",
             "Answers to the low approach against the 3-4 point. / Відповіді на низький підхід до "
             "комоку.",
             "15-11 kyu", "3-4 Point",
             {line({{4, 3}, {3, 5}, {4, 5}, {4, 6}, {4, 4}, {3, 7}},
                   "Чорні притискаються згори і відступають; білі захищають розріз."),
              line({{4, 3}, {3, 5}, {3, 8}, {5, 5}, {6, 3}},
                   "Низький затиск; білі виходять до центру, чорні закріплюють кут."),
              line({{4, 3}, {3, 5}, {5, 5}, {3, 8}},
                   "Чорні тиснуть ходом конем, білі розширюються вздовж краю.")}),
  };
}

void add_starter_lessons(LessonsDatabase& db) {
  // The contents of `db` are not looked at first, so a second call submits the same lessons again.
  // If create_lesson throws, the lessons after that one are not submitted.
  for (const LessonData& data : starter_lessons()) {
    db.create_lesson(data);
  }
}

}  // namespace vemu
