// The invoice's "D.Notes" panel against the notes as they stand: notes
// converted into a bill in another window leave the panel when the invoice
// comes to the front again; the panel showed the notes as they were when the
// customer was left.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableWidget>
#include <string>

#include "core/shared/messages.h"
#include "core/shared/window_frame.h"
#include "delivery_notes/note_conversion.h"
#include "note_window_fixture.h"
#include "sale_invoice/invoice_window.h"

namespace pelm::delivery::test {
namespace {

class InvoiceNotesPanelTest : public NoteWindowFixture {
 protected:
  static void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // The panel's first column, one entry a row, separated by commas.
  static std::string notes_listed(QTableWidget* g3) {
    QStringList out;
    for (int r = 0; r < g3->rowCount(); ++r) out << (g3->item(r, 0) ? g3->item(r, 0)->text() : QString());
    return out.join(',').toStdString();
  }
};

TEST_F(InvoiceNotesPanelTest, NotesConvertedInAnotherWindowLeaveThePanel) {
  core::MessageRecorder messages(core::Answer::Yes);
  note({line(1, 2, "10.00", "5")});
  note({line(3, 5, "3.33", "0")});
  QMainWindow main;
  auto* area = new QMdiArea(&main);
  main.setCentralWidget(area);
  main.setGeometry(0, 0, 1024, 768);
  main.show();
  auto* w = new sale::InvoiceWindow(conn(), sale::kind_config(sale::InvoiceKind::Vat), 1);  // the frame owns it
  w->set_today(kBillDate);
  child<QLineEdit>(*w, "tex")->setText("10/05/26");
  QMdiSubWindow* invoice = core::add_framed(area, w);
  invoice->show();
  auto* other = new QWidget;
  QMdiSubWindow* elsewhere = area->addSubWindow(other);
  elsewhere->show();
  QApplication::setActiveWindow(&main);
  area->setActiveSubWindow(invoice);
  settle();

  child<QRadioButton>(*w, "Option1_0")->click();  // cash: no credit rule keeps the focus
  auto* customers = child<QComboBox>(*w, "combo_accounts");
  customers->setFocus();
  customers->setCurrentIndex(customers->findData(kCustomer));
  emit customers->activated(customers->currentIndex());
  settle();
  child<QLineEdit>(*w, "txt_bill_no")->setFocus();  // the customer box left
  settle();
  auto* g3 = child<QTableWidget>(*w, "g3");
  EXPECT_EQ(notes_listed(g3), "1,2");

  area->setActiveSubWindow(elsewhere);
  settle();
  BulkRequest req;
  req.parties = {kCustomer};
  req.from = QDate(2026, 4, 1);
  req.to = kBillDate;
  req.invoice_date = kBillDate;
  const auto run = convert_pending_notes(conn(), req);
  ASSERT_EQ(run.size(), 1u);
  ASSERT_TRUE(run[0].invoice.has_value());
  EXPECT_EQ(notes_listed(g3), "1,2") << "the invoice is not in front";

  area->setActiveSubWindow(invoice);
  settle();
  EXPECT_EQ(notes_listed(g3), "NO D.NOTES FOUND");
  // A third note saved meanwhile shows on the next return.
  area->setActiveSubWindow(elsewhere);
  note({line(1, 1, "10.00", "5")});
  area->setActiveSubWindow(invoice);
  settle();
  EXPECT_EQ(notes_listed(g3), "3");
}

}  // namespace
}  // namespace pelm::delivery::test
