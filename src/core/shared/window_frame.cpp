// Frames of the windows inside the main window; see window_frame.h.
#include "core/shared/window_frame.h"

#include "core/shared/field_mark.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <algorithm>

namespace pelm::core {
namespace {

// The size a window asks for: the size it was given, never less than its
// own wish (its size hint), its set minimum or what its fields need.
QSize wanted_size(const QWidget* window) {
  const QSize given = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
  return given.expandedTo(window->sizeHint()).expandedTo(window->minimumSize()).expandedTo(window->minimumSizeHint());
}

// `size`, tall enough for a window whose height depends on its width (a
// help line that wraps) at that width.
QSize with_height_for_width(const QWidget* window, QSize size) {
  if (window->hasHeightForWidth()) size.setHeight(std::max(size.height(), window->heightForWidth(size.width())));
  return size;
}

// The scroll area between a frame and its window. Closing it asks the
// window, so a window that refuses to close keeps its frame; the window's
// caption is the frame's.
class WindowScroll : public QScrollArea {
 public:
  explicit WindowScroll(QWidget* window) : wanted_(wanted_size(window)) {
    setObjectName("window_scroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The scroll area itself never takes the focus from the window's fields.
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(window->windowTitle());
    setWidget(window);
    window->installEventFilter(this);
    // The field that takes the focus is brought into view, however it got
    // it (a click, Tab, or a window putting it there after ADD or SAVE).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { show_focused(now); });
  }

  // Scrolls `field` into view when it lies in this frame's window; after the
  // window's layout has settled, for a focus given while rows are added.
  void show_focused(QWidget* field) {
    if (!field || !widget() || !widget()->isAncestorOf(field)) return;
    ensureWidgetVisible(field, 8, 8);
    QPointer<QWidget> keep(field);
    QTimer::singleShot(0, this, [this, keep] {
      if (keep && keep->hasFocus() && widget() && widget()->isAncestorOf(keep)) ensureWidgetVisible(keep, 8, 8);
    });
  }

  // What the window asked for before it was put here (the scroll area
  // resizes it), never less than its fields need now.
  QSize wanted() const {
    return widget() ? with_height_for_width(widget(), wanted_.expandedTo(widget()->minimumSizeHint())) : wanted_;
  }
  QSize sizeHint() const override { return wanted(); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (widget() && !widget()->close()) e->ignore();
    else e->accept();
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == widget()) {
      if (e->type() == QEvent::WindowTitleChange) setWindowTitle(widget()->windowTitle());
      // The window shows more fields than before: its frame grows to hold them.
      if (e->type() == QEvent::LayoutRequest && !grow_pending_) {
        grow_pending_ = true;
        QTimer::singleShot(0, this, [this] {
          grow_pending_ = false;
          if (auto* frame = mdi_frame(this)) grow(frame);
        });
      }
    }
    return QScrollArea::eventFilter(o, e);
  }

 private:
  void grow(QMdiSubWindow* frame) {
    if (frame->isMinimized() || frame->isMaximized() || !frame->isVisible()) return;
    const QSize before = frame->size();
    fit_frame(frame);
    frame->resize(frame->size().expandedTo(before).boundedTo(frame->mdiArea()->viewport()->size()));
  }
  QSize wanted_;
  bool grow_pending_ = false;
};

}  // namespace

namespace {

// The frame fills the area in its normal state: a frame that is maximised
// and restored again hides itself for a moment, which sends the focus it
// holds on to a field of another window, and that window becomes the active
// one. Filled frames never change state, so activating one never moves
// another, and Cascade and Tile arrange them as any other.
class MaximiseOnActivation : public QObject {
 public:
  explicit MaximiseOnActivation(QWidget* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      // After the frame has placed it: a frame made later than the window's show.
      QTimer::singleShot(0, this, [this] {
        attach(mdi_frame(window_));
        fill();
      });
    }
    if (viewport_ && watched == viewport_ && event->type() == QEvent::Resize) {
      // A frame that fills the area goes on filling it as the area changes size.
      const auto* resize = static_cast<QResizeEvent*>(event);
      if (frame_ && frame_->geometry() == QRect(QPoint(0, 0), resize->oldSize())) fill();
    }
    return false;
  }

 private:
  void attach(QMdiSubWindow* frame) {
    if (!frame || frame == frame_ || !frame->mdiArea()) return;
    frame_ = frame;
    if (viewport_) viewport_->removeEventFilter(this);
    QMdiArea* area = frame->mdiArea();
    viewport_ = area->viewport();
    viewport_->installEventFilter(this);
    // Filled when it becomes the active window in place of another; the
    // main window losing and regaining the focus (a menu, another program)
    // changes nothing, so a window arranged by Cascade stays so.
    active_ = area->currentSubWindow() == frame;
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* now) {
      if (!now) return;
      const bool was = active_;
      active_ = now == frame_;
      if (active_ && !was) fill();
    });
  }
  void fill() {
    if (!frame_ || !viewport_ || frame_->isMinimized() || frame_->isMaximized() || !frame_->isVisible()) return;
    frame_->setGeometry(QRect(QPoint(0, 0), viewport_->size()));
  }
  QWidget* window_;
  QPointer<QMdiSubWindow> frame_;
  QPointer<QWidget> viewport_;
  bool active_ = false;
};

}  // namespace

void maximise_on_activation(QWidget* window) { new MaximiseOnActivation(window); }

namespace {

class TopLeftWhenShown : public QObject {
 public:
  TopLeftWhenShown(QWidget* window, bool every_activation)
      : QObject(window), window_(window), every_activation_(every_activation) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) {
      QMdiSubWindow* frame = mdi_frame(window_);
      if (frame && frame != frame_) {
        frame_ = frame;
        frame->move(0, 0);
        if (every_activation_)
          connect(frame, &QMdiSubWindow::windowStateChanged, this,
                  [this](Qt::WindowStates was, Qt::WindowStates now) {
                    if ((now & Qt::WindowActive) && !(was & Qt::WindowActive)) to_top_left();
                  });
      }
      if (every_activation_) to_top_left();
    }
    return false;
  }

 private:
  void to_top_left() {
    if (frame_ && !frame_->isMaximized() && !frame_->isMinimized()) frame_->move(0, 0);
  }
  QWidget* window_;
  bool every_activation_;
  QPointer<QMdiSubWindow> frame_;
};

}  // namespace

void top_left_when_shown(QWidget* window, bool every_activation) { new TopLeftWhenShown(window, every_activation); }

namespace {

// A message shows for the event that caused it: once the clerk has gone on
// to another window, what the window left behind said it of the moment past.
class PassingMessages : public QObject {
 public:
  explicit PassingMessages(QMdiArea* area) : QObject(area), last_(area->activeSubWindow()) {
    setObjectName("passing_messages");
    connect(area, &QMdiArea::subWindowActivated, this, [this, area](QMdiSubWindow* now) {
      // No window active (a message box, another program) is no change of window.
      if (!now || now == last_) return;
      if (QWidget* left = framed_window(last_))
        for (QLabel* line : left->findChildren<QLabel*>())
          if (line->objectName() == "lbl_msg" || line->objectName() == "lbl_msg1" || line->objectName() == "err_msg")
            line->clear();
      last_ = now;
      if (auto* main = qobject_cast<QMainWindow*>(area->window())) {
        QStatusBar* status = main->statusBar();
        const auto owner = status->property(kStatusOwner).value<quintptr>();
        if (owner != 0 && owner != reinterpret_cast<quintptr>(now) &&
            status->currentMessage() == status->property(kStatusText).toString())
          status->clearMessage();
      }
    });
  }

 private:
  QPointer<QMdiSubWindow> last_;
};

// A drop-down list opens as wide as its longest item, within the screen,
// whatever the width of its box: a customer's name is read whole.
class WideDropDowns : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* popup = static_cast<QWidget*>(watched);
    auto* combo = popup->isWindow() ? qobject_cast<QComboBox*>(popup->parentWidget()) : nullptr;
    if (!combo || !combo->view() || combo->view()->window() != popup) return false;
    QAbstractItemView* view = combo->view();
    const int frame = popup->width() - view->viewport()->width();  // borders and the scroll bar
    int wanted = view->sizeHintForColumn(combo->modelColumn()) + frame;
    if (wanted <= popup->width()) return false;
    const QRect room = popup->screen() ? popup->screen()->availableGeometry() : QRect();
    QRect at = popup->geometry();
    if (room.isValid()) wanted = std::min(wanted, room.width());
    at.setWidth(wanted);
    if (room.isValid() && at.right() > room.right()) at.moveRight(room.right());
    popup->setGeometry(at);
    return false;
  }
};

// Every drop-down list of the program opens as wide as its longest item
// (within the screen). Installed once, on the first window framed.
void widen_drop_downs() {
  static QPointer<WideDropDowns> installed;
  if (installed || !qApp) return;
  installed = new WideDropDowns(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace

int width_for_title(const QMdiSubWindow* frame) {
  const QString title = frame->windowTitle();
  if (title.isEmpty()) return 0;
  QStyle* style = frame->style();
  const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
  QStyleOptionTitleBar bar;
  bar.initFrom(frame);
  bar.text = title;
  bar.subControls = QStyle::SC_All;
  bar.titleBarFlags = frame->windowFlags();
  bar.titleBarState = frame->windowState();
  bar.state |= QStyle::State_Active;
  bar.rect = QRect(0, 0, std::max(frame->width() - 2 * border, 1), style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
  const int label = style->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, frame).width();
  // The title is drawn bold in the active frame: room for that, and a little over.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(title) + 8;
  return bar.rect.width() - label + text + 2 * border;
}

void show_whole(QLineEdit* box, const QString& longest) {
  // The text, the box's frame on both sides and the margins it keeps inside it.
  const QMargins inside = box->textMargins() + box->contentsMargins();
  const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
  const int wanted = box->fontMetrics().horizontalAdvance(longest) + 2 * frame + inside.left() + inside.right() + 6;
  box->setMinimumWidth(std::max(box->minimumWidth(), wanted));
  if (box->maximumWidth() < wanted) box->setMaximumWidth(wanted);
}

QMdiSubWindow* add_framed(QMdiArea* area, QWidget* window) {
  widen_drop_downs();
  if (!area->findChild<PassingMessages*>("passing_messages", Qt::FindDirectChildrenOnly)) new PassingMessages(area);
  // Read before the window gets a parent, which may change what it reports.
  auto* scroll = new WindowScroll(window);
  QMdiSubWindow* frame = area->addSubWindow(scroll);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  fit_frame(frame);
  return frame;
}

QMdiSubWindow* mdi_frame(const QWidget* window) {
  for (QWidget* w = window ? window->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) return frame;
    if (w->isWindow()) break;
  }
  return nullptr;
}

QWidget* framed_window(const QMdiSubWindow* frame) {
  if (!frame) return nullptr;
  if (auto* scroll = dynamic_cast<WindowScroll*>(frame->widget())) return scroll->widget();
  return frame->widget();
}

void fit_frame(QMdiSubWindow* frame) {
  QMdiArea* area = frame->mdiArea();
  QWidget* window = framed_window(frame);
  if (!area || !window) return;
  const QSize room = area->viewport()->size();
  auto* scroll = dynamic_cast<WindowScroll*>(frame->widget());
  const QSize needed = scroll ? scroll->wanted() : with_height_for_width(window, wanted_size(window));
  QSize size = frame->sizeHint();
  // A scroll bar appears in the other direction when the window is too big.
  const int bar = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (needed.height() > room.height() - (size.height() - needed.height())) size.rwidth() += bar;
  if (needed.width() > room.width() - (size.width() - needed.width())) size.rheight() += bar;
  // Wide enough to show its whole title ("Shelf Stock As On Given Data" read "Give...").
  size.setWidth(std::max(size.width(), width_for_title(frame)));
  // An area not shown yet has no size to keep to.
  if (!area->isVisible()) {
    frame->resize(size);
    return;
  }
  size = size.boundedTo(room);
  frame->resize(size);
  // Inside the visible area.
  QPoint at = frame->pos();
  at.setX(std::max(0, std::min(at.x(), room.width() - size.width())));
  at.setY(std::max(0, std::min(at.y(), room.height() - size.height())));
  frame->move(at);
}

namespace {

// The window the clerk works in, as far as the focus is concerned: the
// frame inside the main window, else the top-level window.
const QWidget* clerks_window(const QWidget* w) {
  if (const QMdiSubWindow* frame = mdi_frame(w)) return frame;
  return w->window();
}

}  // namespace

// `field` may take the focus back: the focus has not gone into another
// window (a pop-up list or a message box of its own does not count), and
// no other window of the main window's area has become the active one.
bool focus_may_return(const QWidget* field) {
  if (QMdiSubWindow* frame = mdi_frame(field)) {
    QMdiArea* area = frame->mdiArea();
    if (area && area->activeSubWindow() && area->activeSubWindow() != frame) return false;
  }
  const QWidget* now = QApplication::focusWidget();
  if (!now || now->window()->windowType() == Qt::Popup || QApplication::activeModalWidget()) return true;
  return clerks_window(now) == clerks_window(field);
}

void return_focus(QWidget* field, bool select_all) {
  QPointer<QWidget> keep(field);
  QTimer::singleShot(0, field, [keep, select_all] {
    if (!keep || !keep->isEnabled() || !focus_may_return(keep)) return;
    keep->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(keep.data()); edit && select_all) edit->selectAll();
  });
}

void close_window(QWidget* window) {
  if (auto* frame = mdi_frame(window)) frame->close();
  else window->close();
}

}  // namespace pelm::core
