#pragma once

#include "gui/toolkit/prompts.h"

namespace vemu {

// The dialog-driven entry of the DGR converter. A question box "Режим работы" asks
// "Выбрать файл (Yes) или папку (No)?". Yes opens a chooser for one DGR file and converts it,
// reporting "Готово" / "SGF сохранён для " and the file's name, or the error in an error box
// "Ошибка"; No opens a folder chooser and converts every DGR file in it, with the batch
// conversion's information boxes. Cancelling a chooser does nothing. Every box and chooser goes
// through `prompts`.
void run_gui(Prompts& prompts = vemu::prompts());

}  // namespace vemu
