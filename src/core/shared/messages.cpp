/*
 * Shows the program's messages, asks for single lines of text and writes the status line. inform,
 * warn, fail and ask build a Message for show_message, which hands it to the installed answerer
 * or, without one, runs a modal box and turns the pressed button into an Answer. ask_line runs a
 * dialog of its own and does not consult the answerer. The two status line functions share two
 * properties on the main window's status bar, the owner's frame and the text: one sets them, the
 * other clears the line only while both still match.
 */
#include "core/shared/messages.h"

#include "core/shared/field_mark.h"
#include "core/shared/window_frame.h"
#include "platform/db/db_error.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QSpacerItem>

namespace pelm::core {
namespace {
// The one hook that set_answerer replaces and show_message reads. It is made on first use and
// starts empty, which means that real boxes are shown.
Answerer& answerer() {
  static Answerer a;
  return a;
}

QMessageBox::Icon to_qt(Icon icon) {
  switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

int title_room(const QString& title) {
  // The title bar's font is the desktop's; a bold application font with room
  // for the bar's icon and its buttons is a safe measure.
  QFont bold = QApplication::font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(title) + 160;
}

void set_answerer(Answerer a) { answerer() = std::move(a); }

Answer show_message(const Message& m, QWidget* parent) {
  // Comes before any widget is built, so with an answerer installed neither the parent nor the
  // buttons play a part, and the answer may be one the message has no button for.
  if (answerer()) return answerer()(m);
  QMessageBox box(to_qt(m.icon), m.title, m.text, QMessageBox::NoButton, parent);
  if (!m.details.isEmpty()) box.setDetailedText(m.details);
  // A message box is as wide as its text; a longer title would be cut off.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(title_room(m.title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                  0, 1, grid->columnCount());
  switch (m.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // The default can only be a button the box already has, so the standard buttons are set
      // first.
      box.setDefaultButton(m.yes_default ? QMessageBox::Yes : QMessageBox::No);
      break;
    case Buttons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::No);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Takes in the OK button, and also Esc or the close button on a box that has OK alone.
    default: return Answer::Ok;
  }
}

void inform(const QString& title, const QString& text, QWidget* parent) {
  show_message({title, text, Icon::Information, Buttons::Ok, {}}, parent);
}
void warn(const QString& title, const QString& text, QWidget* parent) {
  show_message({title, text, Icon::Warning, Buttons::Ok, {}}, parent);
}
void fail(const QString& title, const QString& text, const QString& details, QWidget* parent) {
  show_message({title, text, Icon::Critical, Buttons::Ok, details}, parent);
}
bool ask(const QString& title, const QString& text, QWidget* parent) {
  return show_message({title, text, Icon::Question, Buttons::YesNo, {}}, parent) == Answer::Yes;
}

// The installed function holds this recorder's address, so the recorder must stay where it was
// built while messages arrive. It reads `answer` at each message, so a test may change it between
// two.
MessageRecorder::MessageRecorder(Answer a) : answer(a) {
  set_answerer([this](const Message& m) {
    seen.push_back(m);
    return answer;
  });
}
// Empties the hook, so that no later message reaches a destroyed recorder; an answerer set before
// this one does not come back.
MessageRecorder::~MessageRecorder() { set_answerer({}); }

void clear_own_status_line(const QWidget* from) {
  for (const QWidget* w = from; w; w = w->parentWidget())
    if (auto* main = qobject_cast<const QMainWindow*>(w)) {
      QStatusBar* bar = main->statusBar();
      const QString own = bar->property(kStatusText).toString();
      // The line is left alone when another frame wrote last, when nothing is recorded, or when
      // the bar now shows a different text. The owner is compared as a number and not followed, so
      // the frame it names need not exist any more.
      if (bar->property(kStatusOwner).value<quintptr>() != reinterpret_cast<quintptr>(mdi_frame(from)) || own.isEmpty() ||
          bar->currentMessage() != own)
        return;
      bar->clearMessage();
      bar->setProperty(kStatusText, QString());
      return;
    }
}

// For example, (true, 12, 340) gives "CASH BILL NO. 12 SAVED.  V. NO 340".
QString bill_saved_text(bool cash, int bill_no, int vno) {
  return QString("%1 BILL NO. %2 SAVED.  V. NO %3").arg(cash ? "CASH" : "CREDIT").arg(bill_no).arg(vno);
}

// Climbs from `from` to the nearest main window; with none above it, the text is dropped silently.
void show_on_status_line(const QWidget* from, const QString& text) {
  for (const QWidget* w = from; w; w = w->parentWidget())
    if (auto* main = qobject_cast<const QMainWindow*>(w)) {
      main->statusBar()->showMessage(text);
      // Whose it is: it goes when another window comes to the front (window_frame.cpp).
      main->statusBar()->setProperty(kStatusOwner, QVariant::fromValue(reinterpret_cast<quintptr>(mdi_frame(from))));
      main->statusBar()->setProperty(kStatusText, text);
      return;
    }
}

std::optional<QString> ask_line(QWidget* parent, const char* box_name, const QString& text, const char* line_name,
                                const std::function<void(QLineEdit*)>& setup) {
  QDialog box(parent);
  box.setObjectName(box_name);
  box.setWindowTitle("Pelm");
  auto* label = new QLabel(text, &box);
  auto* line = new QLineEdit(&box);
  line->setObjectName(line_name);
  // Runs before the box is shown, so an echo mode or validator is in place for the first key.
  if (setup) setup(line);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(label);
  layout->addWidget(line);
  layout->addWidget(buttons);
  line->setFocus();
  // Cancel and Esc give nullopt, while OK on an empty line gives an empty string, so callers can
  // tell the two apart.
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return line->text();
}

}  // namespace pelm::core
