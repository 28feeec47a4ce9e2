// Typing as a keyboard sends it: a capital (or any character typed with
// Shift) comes as Shift pressed, the key with Shift held, Shift released.
// QTest::keyClicks alone sends whole characters with no Shift key, which
// hides a control that mistakes the Shift key itself for a typed key.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace pelm::test {

inline bool typed_with_shift(QChar c) {
  static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
  return c.isUpper() || shifted.contains(c);
}

inline void type_as_keyboard(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    if (!typed_with_shift(c)) {
      QTest::keyClick(w, c.toLatin1());
      continue;
    }
    QTest::keyPress(w, Qt::Key_Shift);
    QTest::keyClick(w, c.toLatin1(), Qt::ShiftModifier);
    QTest::keyRelease(w, Qt::Key_Shift, Qt::ShiftModifier);
  }
}

}  // namespace pelm::test
