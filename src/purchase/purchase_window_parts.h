// The small widget makers the purchase window's source files share: boxes,
// lists and labels named as the window names them, and a label that acts
// when clicked. Only the purchase window's sources include this.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>

namespace pelm::purchase::parts {

inline const QColor kPanelColour(0xD3, 0xE3, 0xEB);  // &HEBE3D3
inline const QColor kListGrey(0xE0, 0xE0, 0xE0);

inline QLineEdit* box(QWidget* parent, const char* name, const QString& text = "0", int max_length = 0) {
  auto* b = new QLineEdit(text, parent);
  b->setObjectName(name);
  if (max_length > 0) b->setMaxLength(max_length);
  return b;
}

inline QComboBox* list(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

inline QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(name);
  return l;
}

// A label that acts when clicked (the window's label shortcuts).
class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, QWidget* parent, std::function<void()> on_click)
      : QLabel(text, parent), on_click_(std::move(on_click)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { on_click_(); }

 private:
  std::function<void()> on_click_;
};

// A message line that wraps a long text onto a second line within the
// width the layout gives it, and never widens or lengthens its panel for it
// (the panels are laid out for a 1024x768 screen).
class WrappedLine : public QLabel {
 public:
  // Room for `lines` lines, kept whatever it reads.
  WrappedLine(const QString& text, QWidget* parent, const char* name, int lines = 2) : QLabel(text, parent), lines_(lines) {
    setObjectName(name);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  bool hasHeightForWidth() const override { return false; }
  QSize minimumSizeHint() const override { return {40, lines_ * fontMetrics().lineSpacing()}; }
  QSize sizeHint() const override { return minimumSizeHint(); }

 private:
  int lines_;
};

// What the window's boxes read as.
inline std::string text_of(const QLineEdit* b) { return b->text().toStdString(); }
inline QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace pelm::purchase::parts
