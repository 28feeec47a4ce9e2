// SAVE and the totals stay in view: every document window, opened in the
// main window on a 1024x768 screen, is walked through the states a clerk
// puts it in (a product's list and then its lots open, a lot taken, the
// lists put away, the purchase's summary and credit notes laid over it, the
// delivery note's pending notes widened) and in each of them the window
// needs no scrolling and its SAVE and totals lie wholly on the screen. The
// invoice once grew past the screen while its lot list was open.
#include "support/screen_1024x768.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <vector>

#include "core/mainwindow/window_registry.h"
#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "sample_session.h"

namespace pelm {
namespace {

class DocumentStates : public test::SampleSession {
 protected:
  core::MessageRecorder messages;
};

// One step a clerk takes in a window: its name, and what it does.
struct Step {
  const char* name;
  std::function<void(QWidget*)> take;
};

void click_label(QWidget* window, const QString& text) {
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->isVisible() && l->text() == text) {
      QTest::mouseClick(l, Qt::LeftButton);
      return;
    }
  ADD_FAILURE() << "no label \"" << text.toStdString() << "\"";
}

void key_in(QWidget* window, const char* box, const char* text, Qt::Key then) {
  auto* edit = window->findChild<QLineEdit*>(box);
  ASSERT_NE(edit, nullptr) << box;
  edit->setFocus();
  if (*text) QTest::keyClicks(edit, text);
  if (then != Qt::Key_unknown) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : edit, then);
}

// The window's party of the longest name, chosen as the mouse chooses it
// (a window that takes its party otherwise is left as it is).
void choose_party(QWidget* window) {
  auto* list = window->findChild<QComboBox*>("combo_accounts");
  if (!list || !list->isEnabled()) return;
  int longest = -1;
  for (int i = 0; i < list->count(); ++i)
    if (list->itemData(i).toInt() > 0 && (longest < 0 || list->itemText(i).size() > list->itemText(longest).size()))
      longest = i;
  if (longest < 0) return;
  list->setCurrentIndex(longest);
  emit list->activated(longest);
}

// The product's first lot chosen from its MRP list as the mouse chooses it.
void choose_lot(QWidget* window) {
  key_in(window, "txt_product", "PARAC", Qt::Key_Return);
  auto* mrps = window->findChild<QComboBox*>("combo_mrp");
  ASSERT_NE(mrps, nullptr);
  if (mrps->count() == 0) return;  // the agent's sample holds no such lot
  mrps->setCurrentIndex(0);
  emit mrps->activated(0);
}

std::vector<Step> line_steps() {
  return {{"at rest", [](QWidget*) {}},
          {"a party chosen", choose_party},
          {"the product list open", [](QWidget* w) { key_in(w, "txt_product", "PARAC", Qt::Key_unknown); }},
          {"its lots open", [](QWidget* w) { key_in(w, "txt_product", "", Qt::Key_Return); }},
          {"a lot taken", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
          {"the lists put away", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }}};
}

struct Document {
  const char* name;
  int instance;  // 0: a window of its own; n: instance n of a numbered kind
  std::vector<const char*> in_view;
  std::vector<Step> more;  // the window's own states, after the line's
};

TEST_F(DocumentStates, SaveAndTheTotalsStayInViewInEveryState) {
  core::MainWindow* main = open_main();
  ASSERT_NE(main, nullptr);
  const QRect screen = QApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(1024, 768));
  const std::vector<const char*> sold{"cmd_save", "inv_value", "tot_payable", "g1"};
  const std::vector<const char*> bought{"cmd_save", "txt_tot", "g1"};
  const Document documents[] = {
      {"Invoice", 1, sold, {}},
      {"Invoice_cform", 1, sold, {}},
      {"Invoice_CA", 1, sold, {}},
      {"delivery", 1, sold, {{"the pending notes widened", [](QWidget* w) {
                                auto* g3 = w->findChild<QTableWidget*>("g3");
                                ASSERT_NE(g3, nullptr);
                                QTest::mouseClick(g3->viewport(), Qt::LeftButton);
                              }}}},
      {"debit_note", 1, sold, {}},
      {"debit_note_CA", 1, sold, {}},
      {"credit_note", 0, bought, {{"its lot chosen again", choose_lot}}},
      {"credit_note_CA", 0, bought, {{"its lot chosen again", choose_lot}}},
      {"purchase", 0, bought,
       {{"the summary laid over", [](QWidget* w) { click_label(w, "SUMMARY"); }},
        {"the credit notes shown", [](QWidget* w) { click_label(w, "SHOW CR. NOTES"); }}}},
      {"purchase_CA", 0, bought, {{"the summary laid over", [](QWidget* w) { click_label(w, "SUMMARY"); }}}},
  };
  for (const Document& d : documents) {
    SCOPED_TRACE(d.name);
    QPointer<QWidget> window = d.instance ? main->windows().open_instance(d.name, d.instance, core::InstanceOpener::Menu)
                                          : main->windows().open(d.name, d.name);
    settle();
    ASSERT_TRUE(window && window->isVisible());
    QScrollArea* scroll = nullptr;
    for (QWidget* p = window->parentWidget(); p && !scroll; p = p->parentWidget())
      scroll = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(scroll, nullptr);
    std::vector<Step> steps = line_steps();
    steps.insert(steps.end(), d.more.begin(), d.more.end());
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.take(window);
      settle();
      QTest::qWait(30);
      ASSERT_TRUE(window) << "the window closed";
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "needs " << window->minimumSizeHint().height()
                                                           << " px of " << scroll->viewport()->height();
      EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "needs " << window->minimumSizeHint().width()
                                                             << " px of " << scroll->viewport()->width();
      for (const char* name : d.in_view) {
        auto* c = window->findChild<QWidget*>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->isVisible()) << name;
        const QRect in_scroll(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
        const QRect on_screen(c->mapToGlobal(QPoint(0, 0)), c->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(in_scroll)) << name << " out of view";
        EXPECT_TRUE(screen.contains(on_screen)) << name << " off the screen";
      }
      // Every heading of every list in sight reads whole.
      for (QTableWidget* grid : window->findChildren<QTableWidget*>()) {
        if (!grid->isVisible() || grid->horizontalHeader()->isHidden()) continue;
        for (int c = 0; c < grid->columnCount(); ++c) {
          const auto* heading = grid->horizontalHeaderItem(c);
          if (grid->isColumnHidden(c) || !heading || heading->text().trimmed().isEmpty()) continue;
          EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c))
              << grid->objectName().toStdString() << " \"" << heading->text().toStdString() << "\" cut short";
        }
      }
      // A chosen name too long for its list's box shows its start, not its end
      // ("EN CROSS PHARMACY >> THRISSUR" once).
      for (QComboBox* list : window->findChildren<QComboBox*>()) {
        QLineEdit* edit = list->lineEdit();
        if (!edit || !list->isVisible() || edit->hasFocus() || list->currentIndex() < 0) continue;
        if (edit->fontMetrics().horizontalAdvance(edit->text()) <= edit->contentsRect().width()) continue;
        EXPECT_EQ(edit->cursorPosition(), 0) << list->objectName().toStdString() << " shows the end of \""
                                             << edit->text().toStdString() << "\"";
      }
      // A lot chosen reads whole in its list ("MRP: 20.95 MRP IN" once).
      if (auto* mrps = window->findChild<QComboBox*>("combo_mrp"); mrps && mrps->isVisible() && mrps->currentIndex() >= 0) {
        QStyleOptionComboBox opt;
        opt.initFrom(mrps);
        opt.currentText = mrps->currentText();
        const QRect field = mrps->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, mrps);
        EXPECT_LE(mrps->fontMetrics().horizontalAdvance(mrps->currentText()), field.width())
            << mrps->currentText().toStdString() << " cut at " << field.width() << " px";
      }
      // A lot list shows at least three lots whole (one and a half once).
      if (auto* lots = window->findChild<QTableWidget*>("g2"); lots && lots->isVisible() && lots->rowCount() > 0) {
        const int row = lots->rowHeight(0);
        EXPECT_GE(lots->viewport()->height(), 3 * row)
            << "lots in view: " << lots->viewport()->height() << " px, a lot " << row << " px";
      }
      if (const QString dir = qEnvironmentVariable("PELM_SCREENSHOTS"); !dir.isEmpty())
        main->grab().save(QDir(dir).filePath(QString("%1 %2.png").arg(d.name, step.name)));
    }
    core::close_window(window);
    settle();
  }
}

}  // namespace
}  // namespace pelm
