// The checks ADD and MODIFY make on an opening stock line before it is
// stored, in their order, with the exact texts of each (ADD and MODIFY word
// their margin warnings differently). A refusal names the message for the
// window's message line, the box that takes the focus and the box that
// shows "?"; a question is asked with Yes and No, No the default.
//
//   ADD:    stock type (agent), date, product, VAT (regime 3), the line,
//           negative margin; then the questions.
//   MODIFY: stock type (agent), product, VAT (regime 3), negative margin;
//           then the questions; then the line and the date.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "opening_stock/opening_kind.h"
#include "platform/money/money.h"

namespace pelm::stock_in {
struct LineCostInput;
}

namespace pelm::opening_stock {

enum class LineAction { Add, Modify };

// One stock batch as typed and as stored.
struct OpeningBatch {
  int mcode = 0;            // 0: no product chosen
  QDate vdate;              // in-date; invalid when the box holds no date
  QDate expiry;             // first of the expiry month; invalid when none
  QString batch;            // as typed (trimmed when checked and stored)
  std::int64_t qty = 0;
  std::int64_t free = 0;
  Money p_rate, s_rate1, s_rate2, mrp, mrp_in, excise;
  Percent p_tax, disc, tax_rate, scheme_disc, scheme_sale_percent;
  bool inclusive = false;
  QString scheme;
  int tax_type = 0;         // 0: none chosen
  int stk_status = 0;       // 0: none chosen
  std::optional<int> rack;  // the chosen rack's code
};

struct LineRefusal {
  QString text;   // for the message line; empty: no message
  QString focus;  // objectName of the control that takes the focus; empty: none
  QString mark;   // objectName of the box whose text becomes "?"; empty: none
  bool operator==(const LineRefusal&) const = default;
};

struct LineQuestion {
  QString title;
  QString text;
  bool stop_icon = false;  // else the question icon
  QString focus_on_no;     // empty: the focus stays where it is
};

// The line's latest earlier purchase (row 1 of the purchase history).
struct LastPurchase {
  Percent s_profit;  // 0 when it could not be computed
  Percent vat;
};

struct LineContext {
  StockKind kind = StockKind::Own;
  LineAction action = LineAction::Add;
  int vat_regime = 0;
  QString margin_label;  // the margin label as shown
};

std::optional<LineRefusal> check_before_questions(const OpeningBatch& b, const LineContext& c);
std::vector<LineQuestion> questions(const OpeningBatch& b, const LineContext& c,
                                    const std::optional<LastPurchase>& last);
std::optional<LineRefusal> check_after_questions(const OpeningBatch& b, const LineContext& c);

// The line checks shared by ADD and MODIFY (batch, expiry, quantity, figures
// too large for the file, MRPs, sale rate, the three lists), in their order.
std::optional<LineRefusal> validate_opening_line(const OpeningBatch& b);

// The batch's figures as the grid costs them.
stock_in::LineCostInput cost_input_of(const OpeningBatch& b);

}  // namespace pelm::opening_stock
