// Small pieces of the stock-out windows (the sale invoice, delivery and
// debit notes): making named controls, the grids'
// headers and widths, the tax-type list, the
// class captions of the VAT regime and the colours of the bill kind.
#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "stock_out/customers.h"
#include "stock_out/sale_kind.h"

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QObject;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;
class QWidget;

namespace pelm::core {
class DateBox;
}

namespace pelm::sale::window_parts {

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}
QLabel* label(QWidget* parent, const char* name, const QString& text);
QLineEdit* box(QWidget* parent, const char* name);
QTableWidget* pick_grid(QWidget* parent, const char* name, const QStringList& headers);
// A grid cell showing `text`, right-aligned (figures) when `right`.
QTableWidgetItem* cell(const QString& text, bool right = false);
// The height `grid` needs to show `rows` rows whole under its heading, with
// the sideways scroll bar below them.
int rows_whole_height(const QTableWidget* grid, int rows);
// Drops the list of `combo` down once the event under way is done, if it
// still has the focus and something to list.
void drop_down_soon(QComboBox* combo);
// The supervisor's password typed into `box` after "Super User ": right,
// `unlocked` are enabled; wrong, they are disabled, "ACCESS DENIED" is said
// (under `title`) and the box takes the focus back. The box is emptied.
void check_supervisor_box(QLineEdit* box, const std::function<bool(const QString&)>& check,
                          std::initializer_list<QWidget*> unlocked, const QString& title, QWidget* parent);

void fill_combo(QComboBox* combo, const std::vector<ListItem>& items);
// The party chosen in `accounts`; 0 when none is, after "INVALID SELECTION"
// in `msg` and the focus back on the list.
int chosen_party(QComboBox* accounts, QLabel* msg);

// The instance strip: "ACTIVE", this window's number (`lbl_active`) and the
// switch labels 1 to `labels` (`ibl_ins1`, `ibl_ins2`, `Label30` ...), each
// boxed, with a hand cursor, watched by `filter`. Returns `lbl_active`.
QLabel* add_instance_strip(QBoxLayout* strip, QWidget* parent, int labels, QObject* filter);
// The instance a switch label opens; 0 for any other object.
int instance_switch(const QObject* label);
// Opens instance `n` of the window kind `kind` in the main window `from` stands in.
void open_instance(QWidget* from, const QString& kind, int n);

// "Salesman", "Medical Rep." and "Delivery Boy" with their lists
// (`combo_srep`, `combo_mrep`, `combo_del_boy`) in rows 0 to 2 of `grid`.
void add_people_lists(QGridLayout* grid, QWidget* parent, QComboBox*& srep, QComboBox*& mrep, QComboBox*& boy);

// Fills the three lists of add_people_lists, none chosen.
void fill_people(QComboBox* srep, QComboBox* mrep, QComboBox* boy, const std::vector<ListItem>& salesmen,
                 const std::vector<ListItem>& reps, const std::vector<ListItem>& boys);

// The head's line of the party and the number in row `r` from column `c`:
// the party's caption and list (`span` columns wide), `number_caption`
// (`Label1_2`) with the number box, "Date" (`label112`) with the date box,
// and the voucher number.
void add_number_line(QGridLayout* row, int r, int c, int span, QLabel* party_caption, QComboBox* party,
                     const QString& number_caption, QLineEdit* number, QLineEdit* date, QLineEdit* vno);

// The window's own column: its head, line entry, lines and foot stacked.
QVBoxLayout* window_column(QWidget* window, int margin, int spacing);
// A document's date box at the start: the financial year's bounds, today.
void start_date(core::DateBox* box, const QDate& today);

// The line grid's headings; the class columns name the rates of `vat_regime`
// (0 for the agent trade, whose classes keep their own figures).
QStringList line_headers(int vat_regime);
std::vector<int> line_widths();
QStringList product_headers(const QString& other_stock = "Non S. QTY");  // column 4 titled `other_stock`
QStringList lot_headers();

// The tax-type list of a kind: the four VAT types, or the six with the
// central-sales-tax one chosen.
QStringList tax_type_items(bool cst);
int default_tax_type_index(int opt_taxation_type);
int tax_type_index(int tax_type, bool cst);

// The captions beside the class totals for the regime (0 keeps the design's);
// the central-sales-tax and agent windows have captions of their own, the
// central-sales-tax window's low class naming the regime's rate.
void set_class_captions(QWidget* window, int vat_regime);
void set_kind_captions(QWidget* window, InvoiceKind kind, int vat_regime);
void set_invoice_totals_blank(QWidget* window);

// Colours of the design (given there as &HBBGGRR).
inline const QColor kCreditColour{0x98, 0xBE, 0xD1};     // &HD1BE98
inline const QColor kCashColour{0x8A, 0xAF, 0x7C};       // &H7CAF8A
inline const QColor kCashSavedColour{0x98, 0xFF, 0xF1};  // &HF1FF98
inline const QColor kChosenKind{0x80, 0xFF, 0x80};       // &H80FF80
inline const QColor kOtherKind{0x00, 0xC0, 0x00};        // &HC000
inline const QColor kNoStock{0xFF, 0xC0, 0xC0};          // &HC0C0FF
inline const QColor kFreeStock{0xC0, 0xFF, 0xC0};        // &HC0FFC0
inline const QColor kLowMargin{0xFF, 0x80, 0x80};        // &H8080FF
inline const QColor kLeftGrey{0xE0, 0xE0, 0xE0};         // &HE0E0E0

// The colours of the window and its frames for a credit bill, a cash bill,
// and a window just opened (or just cleared after saving a credit bill),
// by kind.
struct KindColours {
  QColor credit, cash, opening;
};
KindColours kind_colours(InvoiceKind kind);

}  // namespace pelm::sale::window_parts
