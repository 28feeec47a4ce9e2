// The checks of ADD and MODIFY; see opening_checks.h.
#include "opening_stock/opening_checks.h"

#include "stock_in/line_rules.h"

namespace pelm::opening_stock {
namespace {

// Decides whether a typed opening stock line may be stored, and which doubts to put to the user
// first. It touches no database: the functions work on the batch, the line's context and the last
// purchase they are given. The tests are split around the questions: ADD has its line tests before
// them, MODIFY after them. Each check returns the first refusal it meets, with the box to focus
// and the box to mark, so the order of the tests decides which message the user sees.
constexpr const char* kInvalidSelection = "INVALID SELECTION";

// `mark` stays empty for refusals that move the focus without marking a box.
LineRefusal refuse(const char* text, const char* focus, const char* mark = "") { return {text, focus, mark}; }

bool agent_stock_type(int status) { return status == kAgentSalable || status == kAgentNonSalable; }

// The margin is read back from the label's text, so the test judges the figure the user sees. A
// margin of exactly zero passes.
std::optional<LineRefusal> negative_margin(const LineContext& c) {
  if (stock_in::margin_value(c.margin_label) >= Percent{}) return std::nullopt;
  return refuse(c.action == LineAction::Add ? "WARING : NEGETIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED."
                                            : "WARNING : NEGATIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.",
                "txt_p_rate");
}

}  // namespace

// The values are matched by position, so their order must follow the members of LineCostInput. The
// store's own check uses this function too, which keeps both tests on the same figures.
stock_in::LineCostInput cost_input_of(const OpeningBatch& b) {
  return {b.tax_type, b.qty, b.free, b.mrp, b.p_rate, b.p_tax, b.excise, b.disc, b.scheme_disc};
}

std::optional<LineRefusal> validate_opening_line(const OpeningBatch& b) {
  if (b.batch.trimmed().isEmpty()) return refuse("INVALID BATCH NO.", "txt_batch", "txt_batch");
  if (!b.expiry.isValid()) return refuse("INVALID EXPIRY.", "tex_exp");
  // Either quantity alone is enough: 0 sold and 5 free gives 5 and passes, 0 and 0 is refused.
  if (b.qty + b.free < 1) return refuse("INVALID QUANTITY.", "txt_p_qty");
  if (!stock_in::guarded_opening_cost(cost_input_of(b))) return refuse("INVALID DATA", stock_in::oversized_box(cost_input_of(b)));
  if (b.mrp.is_zero()) return refuse("INVALID MRP.", "txt_mrp", "txt_mrp");
  // The inclusive price may equal the MRP but not lie below it: 100.00 with 100.00 passes, 100.00
  // with 99.99 is refused. The focus goes to the MRP box while the inclusive one is marked.
  if (b.mrp_in.is_zero() || b.mrp > b.mrp_in) return refuse("INVALID INCLUSIVE MRP.", "txt_mrp", "txt_mrp_in");
  if (b.s_rate1.is_zero()) return refuse("INVALID SALE RATE.", "txt_s_rate1", "txt_s_rate1");
  if (b.tax_type < 1) return refuse(kInvalidSelection, "combo_inv_type");
  if (b.stk_status < 1) return refuse(kInvalidSelection, "combo_stock_type");
  if (!b.rack) return refuse(kInvalidSelection, "combo_rak");
  return std::nullopt;
}

std::optional<LineRefusal> check_before_questions(const OpeningBatch& b, const LineContext& c) {
  const bool add = c.action == LineAction::Add;
  // The agent window's list starts on an own-stock entry: the user must
  // choose one of the two agent entries.
  if (c.kind == StockKind::Agent && !agent_stock_type(b.stk_status)) return refuse("", "combo_stock_type");
  // Only ADD tests the in-date at this stage; for MODIFY it is tested in check_after_questions().
  if (add && !b.vdate.isValid()) return refuse("INVALID DATE", "tex");
  if (b.mcode == 0) return refuse("INVALID PRODUCT", "txt_product", "txt_product");
  if (!vat_rate_allowed(b.tax_rate, c.vat_regime, c.kind))
    return refuse("INVALID TAX RATE", "txt_tax_rate", "txt_tax_rate");
  if (add) {
    if (auto r = validate_opening_line(b)) return r;
  }
  // The margin comes last, so a missing or invalid entry is reported before the margin that may
  // result from it.
  return negative_margin(c);
}

std::vector<LineQuestion> questions(const OpeningBatch& b, const LineContext& c,
                                    const std::optional<LastPurchase>& last) {
  // Without an earlier purchase there is nothing to compare with, so no question is asked.
  if (!last) return {};
  std::vector<LineQuestion> out;
  const bool add = c.action == LineAction::Add;
  // Any difference counts, up or down: 20.00 against an earlier 20.01 already asks. Margin and tax
  // rate are compared separately, so a line can raise both questions, the margin first.
  if (stock_in::margin_value(c.margin_label) != last->s_profit) {
    if (add)
      out.push_back({"Pelm WARING", "WARING : VARIATIONS IN PROFIT MARGINS.PROCEED? PRESENT MARGINE " +
                                        c.margin_label + " % ",
                     false, "txt_p_rate"});
    else
      out.push_back({"Pelm WARNING",
                     "WANRING : DIFFERENCE IN PROFIT MARGINS. PRESENT MARGINE " + c.margin_label + " PROCEED?",
                     false, ""});
  }
  if (b.tax_rate != last->vat) {
    if (add)
      out.push_back({" Pelm INCOSISTENT DATA", "EARILER TAX RATE AND PRESENT TAX RATE DIFFERS. PROCEED?", true,
                     "txt_tax_rate"});
    else
      out.push_back({" Pelm : INCOSISTENT DATA", "DIFFERENCE IN PREVIOUS AND PRESENT TAX RATES. PROCEED?", true,
                     "txt_tax_rate"});
  }
  return out;
}

std::optional<LineRefusal> check_after_questions(const OpeningBatch& b, const LineContext& c) {
  // ADD has already passed these tests in check_before_questions(), so repeating them would change
  // nothing.
  if (c.action == LineAction::Add) return std::nullopt;
  if (auto r = validate_opening_line(b)) return r;
  // A batch without an in-date cannot be stored: MODIFY refuses it as ADD does.
  if (!b.vdate.isValid()) return refuse("INVALID DATE", "tex");
  return std::nullopt;
}

}  // namespace pelm::opening_stock
