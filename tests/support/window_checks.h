// What every window of the program is checked for as a clerk sees it:
// labels that show their access mark as typed, and visible controls lying
// over each other. Used by the tests that open every window.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

namespace pelm::test {

// A label's "&" marks its access key only when the label has a box to go
// to; without one the "&" is shown as typed and the key does nothing.
inline std::vector<std::string> bare_ampersands(QWidget* window) {
  static const QRegularExpression access_mark("&[^&\\s]");
  std::vector<std::string> found;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    QString text = label->text();
    text.replace("&&", "");
    if (label->isVisibleTo(window) && !Qt::mightBeRichText(text) && text.contains(access_mark) && !label->buddy())
      found.push_back(label->text().toStdString());
  }
  return found;
}

// A control whose children are its own parts, not controls of the window.
inline bool composite_control(const QWidget* w) {
  return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
         qobject_cast<const QTabBar*>(w);
}

// Every two visible children of one container of `container` (itself
// included, the parts of composite controls left out) that lie over each
// other, as "path: a and b".
inline void find_overlaps(const QWidget* container, const QString& path, QStringList& found) {
  std::vector<const QWidget*> shown;
  for (const QObject* o : container->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
    shown.push_back(w);
  }
  auto name = [](const QWidget* w) {
    return (w->objectName().isEmpty() ? QString("(unnamed)") : w->objectName()) + " " + w->metaObject()->className();
  };
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
      if (both.width() > 0 && both.height() > 0) found << path + ": " + name(shown[i]) + " and " + name(shown[j]);
    }
  for (const QWidget* w : shown)
    if (!composite_control(w))
      find_overlaps(w, path + "/" + (w->objectName().isEmpty() ? "-" : w->objectName()), found);
}

// Every visible control of `window` (labels and frames included, the parts
// of composite controls left out) that does not lie wholly inside `shown`,
// the part of the window in sight (its frame's viewport), nor inside the
// screen, as "objectName class".
inline QStringList controls_out_of_sight(QWidget* window, const QWidget* shown) {
  const QRect in_sight = QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
  const QRect screen = window->screen()->geometry();
  QStringList found;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->isWindow() || w->width() <= 0 || w->height() <= 0) continue;
    bool part = false;
    for (QWidget* p = w->parentWidget(); p && p != window && !part; p = p->parentWidget()) part = composite_control(p);
    if (part) continue;
    const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (!in_sight.contains(at) || !screen.contains(at))
      found << (w->objectName().isEmpty() ? QString("(unnamed)") : w->objectName()) + " " +
                   w->metaObject()->className() +
                   QString(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
  }
  return found;
}

// Every caption a clerk reads in `window`, each as "objectName: text": labels,
// buttons, check and option boxes, frame titles and grid headings.
inline QStringList captions(QWidget* window) {
  QStringList found;
  const auto add = [&](const QObject* o, const QString& text) {
    if (!text.trimmed().isEmpty()) found << (o->objectName().isEmpty() ? QString("-") : o->objectName()) + ": " + text;
  };
  for (QLabel* l : window->findChildren<QLabel*>()) add(l, l->text());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) add(b, b->text());
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) add(g, g->title());
  for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* m = v->model();
    if (!m || qobject_cast<QComboBox*>(v->parentWidget())) continue;
    for (int c = 0; c < m->columnCount(); ++c) add(v, m->headerData(c, Qt::Horizontal).toString());
  }
  return found;
}

}  // namespace pelm::test
