#pragma once

#include <vector>

#include "storage/lessons/lessons_database.h"

namespace vemu {

// A few lessons of common corner sequences (the star point and the 3-4 point), written for a
// lessons file that is new, so that the lessons mode has something to study at once. Every
// variation starts with Black, alternates colours and is stored in the upper right corner.
std::vector<LessonData> starter_lessons();

// Stores starter_lessons() in `db`, in their order.
void add_starter_lessons(LessonsDatabase& db);

}  // namespace vemu
