/*
 * Supplies the user guide of the games window in two languages and joins its hand-wrapped lines
 * into paragraphs. games_help_text picks one of two built-in texts; reflow_help_text walks a given
 * text once, line by line, and asks a few small classifiers whether a line begins something new or
 * carries on the one above. The two functions do not call each other: what ties them is the layout
 * of the text, that is its indentation, bullets, arrows, rules and closing colons. An edit to that
 * layout therefore changes how a guide is reflowed. Nothing is remembered between calls.
 */
#include "gui/games/games_help_text.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace vemu {
namespace {

// The text starts right after the opening parenthesis, so it has no leading blank line. Quotes and
// backslashes need no escapes, but a closing parenthesis directly followed by a double quote would
// end the literal early. Wrapping matters: the lines of a paragraph must share one indentation,
// and the later lines of a bullet must sit two columns deeper than its mark, otherwise
// reflow_help_text leaves them on lines of their own. The Guess Next Move figures 5, 1 and 3 match
// the fallbacks in GuessNextMoveDialog's constructor; change them together.
const char* const kEnglish = R"(VEMU STUDY GAMES - USER GUIDE
════════════════════════════════════════════════════════════

📚 OVERVIEW
════════════════════════════════════════════════════════════

Vemu Study Games helps you learn from professional Go games by
playing them through yourself. Instead of only watching a game,
you guess where each move was played. Every wrong guess narrows
down the area where the right move is, so you always find it, and
the effort of guessing makes the shapes and ideas stick.

The window has two faces. Before a session you see the game list
with the filter, the mode buttons and a short summary of your
studies. During a session the list makes room for Board 2 (the
real position, with captures), the navigation buttons and the
Session box with the clock and your counters. In Full Study and
Sequential Memorization a second window with Board 1 (a book-like
diagram with numbered stones) opens on the left.

════════════════════════════════════════════════════════════

🎮 GAME MODES
════════════════════════════════════════════════════════════

📚 Full Study (Diagrams + Replay)
  Board 1 shows the game as a book diagram: the moves of the
  current span (25 moves by default) are numbered. Click on
  Board 1 where you think the next move was played.
  • A right guess places the move on both boards.
  • A wrong guess counts an attempt. Grey hint squares show the
    region that holds the right point: on Board 1 at once when
    its hints are on, on Board 2 from the configured attempt on.
  • After the last move of a diagram the next diagram begins.

🎯 Guess Next Move
  Only Board 2 is used. You guess the next move on the real
  position. The hint region starts large and shrinks with every
  wrong attempt. Example with the default settings (initial hint
  5, reduce by 1, auto-place after 3):
    1st wrong guess → a 5×5 square around the right point
    2nd wrong guess → a 4×4 square
    3rd wrong guess → the move is placed for you
  Use "⚙ Configure Guess Next Move..." in the Game menu to set the
  initial size, the reduction per attempt, when the move is
  placed automatically, and which colour you play.

🧠 Sequential Memorization
  The game is split into chunks (10 moves by default). First you
  watch a chunk with numbered stones and memorise it, then you
  place its moves from memory, one after the other. "◀ Back"
  lets you look at the chunk again. Set the chunk size with
  "⚙ Configure Sequential...".

🎓 Spaced Repetition
  A schedule of M games per session × N repetitions (5 × 5 by
  default). Every session brings one new game and revisits the
  previous ones; each repetition has its own help on Board 2
  and hides guessed move numbers or not (the defaults):
    Repetition 1 → hint square 5, guessed numbers hidden
    Repetition 2 → hint square 7, guessed numbers hidden
    Repetition 3 → hint square 8, guessed numbers hidden
    Repetition 4 → hint square 10, guessed numbers shown
    Repetition 5 → no hint, guessed numbers hidden
  Change them with "Edit Hints" during a session.
  You can pause at any move ("⏸ Pause Session") and continue
  later with "▶️ Continue Study", even after closing the program.
  "📊 Study Statistics" shows every session and game.

👁 View Game
  Replays the game click by click with the navigation buttons
  (⏮ ◀◀ ◀ ▶ ▶▶ ⏭) or automatically with "▶ Auto".

🎯 Joseki mode
  Corner patterns are studied in the Joseki mode of the main
  mode selector (close this window to get back to it). There the
  continuations of a corner position are marked A, B, C… and two
  training modes let you guess or replay whole variations.

════════════════════════════════════════════════════════════

🔍 GAME MANAGEMENT
════════════════════════════════════════════════════════════

Filtering
  Type in the "Filter:" box. A game stays in the list when the
  text appears in the Black or White player's name, in the event,
  or in the game's ID. Letter case does not matter, also for
  Cyrillic names; "12" finds games 12, 112 and 120 as well as
  "Meijin 12". "Clear" empties the filter.

Sorting
  Choose the key in "Sort by:" – id, black, white or date – and
  tick "Desc" for descending order. Games with equal keys keep
  their order, and games without a date come first in ascending
  order.

All games
  The list normally holds the 700 most recently added games. Tick
  "All games" to list and filter the whole collection; the label
  beside it tells how many games are shown of how many stored.

Importing (File menu)
  • "Import SGF File..." adds one game record.
  • "Import Folder..." adds every .sgf file of a folder (not of
    its subfolders).
  • "Import ZIP Archive..." adds every .sgf file inside an archive.
  Folder and archive imports show their progress and can be
  cancelled; games imported before Cancel stay in the collection.
  A game that is already in the collection (same moves) is not
  added again: a single file import reports it as a duplicate
  with the number of the game already stored.

"🎲 Random" selects a random game of the list for you.
A right click on a game opens a menu to study or view it; a double
click starts the current mode.

════════════════════════════════════════════════════════════

⚙️ SETTINGS
════════════════════════════════════════════════════════════

Open "⚙ Settings..." in the Game menu.
  • Diagram: how many moves each Board 1 diagram holds and
    whether guessed move numbers are hidden.
  • Board sizes: the size of Board 1 and Board 2 in pixels. A
    new Board 2 size applies at once; the window is placed again.
  • Hints: hint region on Board 1 (on/off, size), hint region on
    Board 2 (on/off, size, from which attempt on).
  • Attempts: how many wrong guesses a move allows.
Hint changes apply from the next hint of a running session.

════════════════════════════════════════════════════════════

📊 STATISTICS
════════════════════════════════════════════════════════════

  • The "Statistics Summary" under the list shows your total
    sessions, total time, average completion, average first-try
    successes and how many different games you studied.
  • "Statistics → View Statistics..." opens the overall figures,
    the day-by-day figures and the history of your sessions.
  • "Statistics → Daily Stats..." shows today's figures.
A session that runs over midnight counts for the day it started.

════════════════════════════════════════════════════════════

💡 TIPS & BEST PRACTICES
════════════════════════════════════════════════════════════

  • Study a little every day: 20 minutes daily help more than two
    hours once a week.
  • Before you click, say to yourself why the move is played
    there. A reason you can name is easier to remember.
  • Start with games of players whose style you like, and keep
    to one player for a while.
  • Lower the hint size as you get better, and try to make your
    first guess count.
  • Use spaced repetition for the games you want to know by heart.

════════════════════════════════════════════════════════════

⌨️ KEYBOARD SHORTCUTS
════════════════════════════════════════════════════════════

The window has no shortcuts of its own; the usual keys of the
widgets work:
  • Tab / Shift+Tab – move between the filter, the list and the
    buttons
  • ↑ / ↓, Page Up / Page Down, Home / End – move in the list
  • Space or Enter – press the focused button
  • Alt + the underlined letter – open a menu
The boards are used with the mouse.

════════════════════════════════════════════════════════════

❓ TROUBLESHOOTING
════════════════════════════════════════════════════════════

"Failed to import game: DUPLICATE_FOUND:…"
  The game is already in the collection; the number after the
  colon is its ID. Type it in the filter to find it.

"The file is not valid UTF-8 text"
  The record is saved in another encoding. Open it in a text
  editor and save it as UTF-8, then import it again.

The list does not show a game I imported
  With "All games" off only the 700 most recent games are listed;
  tick "All games", and check the filter box.

The boards are too big or too small for my screen
  The boards follow the size of their windows: make a window
  larger or smaller and its board follows. The board sizes in
  "⚙ Settings..." are the sizes the boards take when there is room.

Where are my games kept?
  In the file ".vemu/games.db" in your home folder; your study
  records and settings are kept beside the program.
)";

// Follows the English guide section by section, so a change of substance belongs in both, and the
// same wrapping rules apply. Button and menu names stay in English inside «…»; a renamed control
// has to be changed here too. Rows such as "1-ша помилка → квадрат 5×5" keep their own lines
// because of the arrow: their digit is followed by a hyphen, not a dot, so the number test does
// not catch them.
const char* const kUkrainian = R"(VEMU STUDY GAMES - ПОСІБНИК КОРИСТУВАЧА
════════════════════════════════════════════════════════════

📚 ОГЛЯД
════════════════════════════════════════════════════════════

Vemu Study Games допомагає вчитися на професійних партіях го,
розігруючи їх самостійно. Замість того щоб лише переглядати
партію, ви вгадуєте, де було зіграно кожен хід. Кожна помилка
звужує область, де лежить правильний хід, тож ви завжди його
знайдете, а зусилля вгадування допомагає запам'ятати форми та
ідеї.

Вікно має два вигляди. До початку сесії ви бачите список партій
з фільтром, кнопки режимів і короткий підсумок навчання. Під час
сесії список поступається місцем Дошці 2 (справжня позиція із
захопленнями), кнопкам навігації та полю «Session» з годинником і
лічильниками. У режимах повного вивчення та послідовного
запам'ятовування ліворуч відкривається друге вікно з Дошкою 1
(книжкова діаграма з нумерованими каменями).

════════════════════════════════════════════════════════════

🎮 РЕЖИМИ ГРИ
════════════════════════════════════════════════════════════

📚 Повне вивчення (діаграми + відтворення)
  Дошка 1 показує партію як діаграму з книжки: ходи поточного
  відрізка (типово 25) пронумеровані. Клацніть на Дошці 1 там,
  де, на вашу думку, було зіграно наступний хід.
  • Правильна відповідь ставить хід на обидві дошки.
  • Неправильна рахується як спроба. Сірі квадрати підказки
    показують область із правильним пунктом: на Дошці 1 одразу,
    якщо її підказки увімкнені, на Дошці 2 — починаючи з
    заданої спроби.
  • Після останнього ходу діаграми починається наступна.

🎯 Вгадай наступний хід
  Використовується лише Дошка 2. Ви вгадуєте хід на справжній
  позиції. Область підказки спочатку велика й зменшується з
  кожною помилкою. Приклад із типовими налаштуваннями (початкова
  підказка 5, зменшення на 1, автоматичне розміщення після 3):
    1-ша помилка → квадрат 5×5 навколо правильного пункту
    2-га помилка → квадрат 4×4
    3-тя помилка → хід ставиться автоматично
  Пункт «⚙ Configure Guess Next Move...» у меню Game задає
  початковий розмір, зменшення за спробу, момент автоматичного
  розміщення та колір, яким ви граєте.

🧠 Послідовне запам'ятовування
  Партія ділиться на частини (типово по 10 ходів). Спочатку ви
  переглядаєте частину з нумерованими каменями й запам'ятовуєте
  її, потім ставите її ходи з пам'яті один за одним. Кнопка
  «◀ Back» дозволяє ще раз подивитися частину. Розмір частини
  задає «⚙ Configure Sequential...».

🎓 Інтервальне повторення
  Розклад із M партій на сесію × N повторень (типово 5 × 5).
  Кожна сесія додає одну нову партію й повертається до
  попередніх; кожне повторення має власну підказку на Дошці 2
  і ховає чи показує номери вгаданих ходів (типові значення):
    Повторення 1 → квадрат підказки 5, номери сховані
    Повторення 2 → квадрат підказки 7, номери сховані
    Повторення 3 → квадрат підказки 8, номери сховані
    Повторення 4 → квадрат підказки 10, номери видно
    Повторення 5 → без підказки, номери сховані
  Змінити їх можна кнопкою «Edit Hints» під час сесії.
  Сесію можна призупинити на будь-якому ході («⏸ Pause Session»)
  і продовжити пізніше через «▶️ Continue Study», навіть після
  закриття програми. «📊 Study Statistics» показує всі сесії та
  партії.

👁 Перегляд партії
  Відтворює партію хід за ходом кнопками навігації
  (⏮ ◀◀ ◀ ▶ ▶▶ ⏭) або автоматично кнопкою «▶ Auto».

🎯 Режим джосекі
  Кутові розіграші вивчаються в режимі джосекі головного вікна
  вибору режимів (закрийте це вікно, щоб повернутися до нього).
  Там продовження кутової позиції позначені літерами A, B, C…, а
  два тренувальні режими дозволяють вгадувати або відтворювати
  цілі варіанти.

════════════════════════════════════════════════════════════

🔍 КЕРУВАННЯ ІГРАМИ
════════════════════════════════════════════════════════════

Фільтр
  Введіть текст у поле «Filter:». Партія лишається в списку,
  якщо текст трапляється в імені гравця чорними чи білими, у
  назві турніру або в номері партії. Регістр літер не важливий,
  зокрема й для кирилиці; «12» знаходить партії 12, 112 і 120, а
  також «Meijin 12». Кнопка «Clear» очищає фільтр.

Сортування
  Оберіть ключ у «Sort by:» — id, black, white або date — і
  позначте «Desc» для спадного порядку. Партії з однаковим ключем
  зберігають свій порядок, а партії без дати стоять першими при
  зростаючому порядку.

Усі партії
  Зазвичай список містить 700 останніх доданих партій. Позначте
  «All games», щоб показати й фільтрувати всю колекцію; напис
  поруч показує, скільки партій видно з усіх збережених.

Імпорт (меню File)
  • «Import SGF File...» додає один запис партії.
  • «Import Folder...» додає всі файли .sgf з теки (без
    підтек).
  • «Import ZIP Archive...» додає всі файли .sgf з архіву.
  Імпорт теки чи архіву показує поступ і може бути скасований;
  партії, імпортовані до скасування, залишаються в колекції.
  Партія, яка вже є в колекції (ті самі ходи), не додається
  вдруге: імпорт одного файлу повідомляє про дублікат із номером
  уже збереженої партії.

«🎲 Random» вибирає для вас випадкову партію зі списку.
Клацання правою кнопкою на партії відкриває меню для вивчення чи
перегляду; подвійне клацання починає поточний режим.

════════════════════════════════════════════════════════════

⚙️ НАЛАШТУВАННЯ
════════════════════════════════════════════════════════════

Відкрийте «⚙ Settings...» у меню Game.
  • Діаграми: скільки ходів містить кожна діаграма Дошки 1 і чи
    ховати номери вгаданих ходів.
  • Розміри дошок: розмір Дошки 1 і Дошки 2 у пікселях. Новий
    розмір Дошки 2 діє одразу; вікно розміщується заново.
  • Підказки: область підказки на Дошці 1 (увімк./вимк.,
    розмір), на Дошці 2 (увімк./вимк., розмір, з якої спроби).
  • Спроби: скільки помилок дозволено на один хід.
Зміни підказок діють з наступної підказки поточної сесії.

════════════════════════════════════════════════════════════

📊 СТАТИСТИКА
════════════════════════════════════════════════════════════

  • «Statistics Summary» під списком показує загальну кількість
    сесій, загальний час, середнє завершення, середню кількість
    вгадувань з першої спроби та кількість різних вивчених
    партій.
  • «Statistics → View Statistics...» відкриває загальні
    показники, показники по днях та історію сесій.
  • «Statistics → Daily Stats...» показує показники за сьогодні.
Сесія, що триває після опівночі, зараховується дню її початку.

════════════════════════════════════════════════════════════

💡 ПОРАДИ ТА КРАЩІ ПРАКТИКИ
════════════════════════════════════════════════════════════

  • Займайтеся потроху щодня: 20 хвилин щодня корисніші за дві
    години раз на тиждень.
  • Перш ніж клацнути, скажіть собі, чому хід зіграно саме там.
    Причину, яку можна назвати, легше запам'ятати.
  • Почніть з партій гравців, чий стиль вам подобається, і
    тримайтеся одного гравця якийсь час.
  • Зменшуйте підказки, коли станете сильнішими, і намагайтеся
    влучати з першої спроби.
  • Використовуйте інтервальне повторення для партій, які
    хочете знати напам'ять.

════════════════════════════════════════════════════════════

⌨️ ГАРЯЧІ КЛАВІШІ
════════════════════════════════════════════════════════════

Вікно не має власних гарячих клавіш; працюють звичайні клавіші
елементів керування:
  • Tab / Shift+Tab — перехід між фільтром, списком і кнопками
  • ↑ / ↓, Page Up / Page Down, Home / End — рух у списку
  • Пробіл або Enter — натиснути кнопку у фокусі
  • Alt + підкреслена літера — відкрити меню
З дошками працюють мишею.

════════════════════════════════════════════════════════════

❓ УСУНЕННЯ ПРОБЛЕМ
════════════════════════════════════════════════════════════

«Failed to import game: DUPLICATE_FOUND:…»
  Партія вже є в колекції; число після двокрапки — її номер.
  Введіть його у фільтр, щоб її знайти.

«The file is not valid UTF-8 text»
  Запис збережено в іншому кодуванні. Відкрийте його в
  текстовому редакторі, збережіть як UTF-8 та імпортуйте знову.

Список не показує імпортовану партію
  Коли «All games» не позначено, у списку лише 700 останніх
  партій; позначте «All games» і перевірте поле фільтра.

Дошки завеликі чи замалі для мого екрана
  Дошки підлаштовуються під розмір своїх вікон: збільште чи
  зменште вікно, і дошка зміниться разом із ним. Розміри дошок у
  «⚙ Settings...» — це розміри, яких вони набувають, коли є місце.

Де зберігаються мої партії?
  У файлі «.vemu/games.db» у вашій домашній теці; записи
  навчання й налаштування зберігаються поруч із програмою.
)";

}  // namespace

// The comparison is exact and case-sensitive, so "EN", "en_US" and an empty string all select the
// Ukrainian guide. The chosen literal is copied into a new string that belongs to the caller. Its
// line breaks are those of the source, so a window that wraps text itself needs it passed through
// reflow_help_text.
std::string games_help_text(const std::string& language) {
  return language == "en" ? kEnglish : kUkrainian;
}

namespace {

std::size_t indent_of(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  // A line of spaces only, or an empty one, reports its whole length, so the caller's
  // substr(indent) gives an empty body and the line counts as blank; handing npos on would make
  // substr throw. Tabs are not counted: a tab is already the first character of the body.
  return first == std::string::npos ? line.size() : first;
}

bool starts_with(const std::string& text, const std::string& prefix) {
  // compare cuts its range at the end of text, so a text shorter than the prefix simply compares
  // unequal: "-" against "- " gives false. The comparison is by bytes, which also suits multi-byte
  // marks such as "•" and "═".
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Expects the body without its indentation, as the mark must be at the very start. Numbered items
// are left out: stands_alone recognises them, but they do not get the two-column hanging indent
// that reflow_help_text gives these bullets.
bool is_list_item(const std::string& body) {
  return starts_with(body, "•") || starts_with(body, "- ");
}

// A line of a table such as "Repetition 1 → hint square 5" (an arrow outside a list item).
bool is_table_line(const std::string& body) {
  // List items are excluded because a bullet may mention a menu path. The item about "Statistics →
  // View Statistics..." has an arrow and runs on to a second line; taken for a table line, it
  // would be closed at once, and "the day-by-day figures" would be left on a line of its own.
  return !is_list_item(body) && body.find("→") != std::string::npos;
}

// A line that begins something of its own: a rule, a list item or a line of a table.
bool stands_alone(const std::string& body) {
  // A heading is not recognised here; reflow_help_text keeps it apart by its indentation. The
  // arrow may be anywhere in the line, so a wrapped paragraph line that contains "→" is split off
  // as well: keep arrows out of running text in the guides.
  if (body.empty() || starts_with(body, "═") || is_list_item(body) || is_table_line(body)) {
    return true;
  }
  // The cast matters because Cyrillic letters and symbols are stored in UTF-8 as bytes above 127,
  // which are negative where char is signed, and std::isdigit is undefined for negative values
  // other than EOF.
  std::size_t digits = 0;
  while (digits < body.size() && std::isdigit(static_cast<unsigned char>(body[digits]))) ++digits;
  // Only digits followed directly by a dot make a numbered item: "12. Save" stands alone, while
  // "5, reduce by 1" and a line of digits alone do not. A wrapped line that happens to start with
  // a figure and a full stop matches too, so break the guides' lines elsewhere.
  return digits > 0 && digits < body.size() && body[digits] == '.';
}

}  // namespace

// Each input line is either glued to the last output line or pushed as a new one. Two facts pass
// from one round to the next: whether the last output line is still open, and which indentation
// continues it. Text is not reordered; only line breaks and the indentation of glued lines
// disappear.
std::string reflow_help_text(const std::string& text) {
  std::vector<std::string> out;
  // Whether the last output line can be continued, and the indentation a line must have to
  // continue it.
  bool can_continue = false;
  // Has no meaning while can_continue is false. Because that flag starts false, the first line is
  // always pushed, which sets this value before it is needed and keeps out.back() from being
  // called on an empty vector.
  std::size_t continuation = 0;
  std::istringstream lines(text);
  std::string line;
  // getline drops the line break and does not tell whether the last line had one: "a\nb" and
  // "a\nb\n" both give two lines. That is why the end of text is looked at again below.
  while (std::getline(lines, line)) {
    const std::size_t indent = indent_of(line);
    const std::string body = line.substr(indent);
    // Equal indentation is what separates a heading from its paragraph. "Sorting" at column 0 sets
    // continuation to 0; the next line is indented by 2, so it starts a new output line and sets
    // continuation to 2; the lines below it, also at 2, are joined to that one.
    if (can_continue && !stands_alone(body) && indent == continuation) {
      // The break becomes one space. Appending body instead of line drops the indentation, which
      // would otherwise leave a gap inside the paragraph.
      out.back() += " " + body;
    } else {
      out.push_back(line);
      // A bullet's text begins two columns after its mark, so a "•" at indentation 2 accepts
      // wrapped lines at 4. A line at 2 after it starts a new paragraph, as "Folder and archive
      // imports show" does below the import list. The 2 counts columns, not bytes, since "•" takes
      // three bytes in UTF-8. Other lines, numbered ones included, continue at their own
      // indentation.
      continuation = indent + (is_list_item(body) ? 2 : 0);
    }
    // Taken anew in each round and only after the vector has grown, because push_back may move the
    // strings and leave an earlier reference dangling.
    const std::string& last = out.back();
    // Decides from the current line whether the next may join it. body.empty() has to come before
    // last.back(), which is undefined on an empty string. A line closing with ':' introduces what
    // stands below it, so "5, reduce by 1, auto-place after 3):" takes nothing more. List items
    // stay open, so that their wrapped lines can follow.
    can_continue =
        !(body.empty() || starts_with(body, "═") || last.back() == ':' || is_table_line(body));
  }
  std::string result;
  for (std::size_t i = 0; i < out.size(); ++i) {
    result += out[i];
    // The last line gets a break only when the input ended with one. So "a\nb" becomes "a b",
    // "a\nb\n" becomes "a b\n", and an empty text stays empty because the loop does not run.
    if (i + 1 < out.size() || (!text.empty() && text.back() == '\n')) result += '\n';
  }
  return result;
}

}  // namespace vemu
