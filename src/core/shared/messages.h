// Every message box of the program goes through show_message: the exact
// title and text, an icon, the buttons, and No as the default of questions.
// Tests install an answerer that records the message and answers it, so no
// modal box ever blocks a test.
#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace pelm::core {

enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Message {
  QString title;
  QString text;
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::Ok;
  QString details;  // the server's own words, behind "Show Details..."
  bool yes_default = false;  // a question whose default button is Yes
};

Answer show_message(const Message& message, QWidget* parent = nullptr);

// The width a message box keeps so that its whole title shows.
int title_room(const QString& title);

// Shorthands.
void inform(const QString& title, const QString& text, QWidget* parent = nullptr);
void warn(const QString& title, const QString& text, QWidget* parent = nullptr);
void fail(const QString& title, const QString& text, const QString& details = {}, QWidget* parent = nullptr);
bool ask(const QString& title, const QString& text, QWidget* parent = nullptr);  // Yes/No, default No

// A box of one line under `text`, with OK and Cancel, titled "Pelm": the box
// is named `box_name` and the line `line_name` (tests find them so);
// `setup` gives the line its echo mode or validator. What is typed, or
// nothing on Cancel.
std::optional<QString> ask_line(QWidget* parent, const char* box_name, const QString& text, const char* line_name,
                                const std::function<void(QLineEdit*)>& setup = {});

// Test hook: while set, messages are passed to it instead of being shown.
using Answerer = std::function<Answer(const Message&)>;
void set_answerer(Answerer answerer);

// Records every message and answers with a fixed answer (tests).
struct MessageRecorder {
  explicit MessageRecorder(Answer answer = Answer::Ok);
  ~MessageRecorder();
  std::vector<Message> seen;
  Answer answer;
  const Message* last() const { return seen.empty() ? nullptr : &seen.back(); }
};

}  // namespace pelm::core
