// The rules of an opening stock line as it is typed, as tables of cases:
// margin, MRP for tax by regime, scheme % on sale rate 1, the '+' VAT step,
// the accounts by VAT %, the line values, and the checks of ADD and MODIFY
// with their exact texts.
#include <gtest/gtest.h>

#include "opening_stock/opening_checks.h"
#include "stock_in/line_rules.h"

namespace pelm::opening_stock {
using namespace stock_in;
namespace {

Money m(const char* t) { return *Money::parse(t); }
Percent p(const char* t) { return *Percent::parse(t); }

// The cost is the rate less discount plus excise, and the margin is taken on the sale rate. 100 -
// 10 + 1.50 = 91.50, and (120 - 91.50) / 120 is 23.75 %. At a sale rate of 90 the same cost gives
// -1.50 / 90 = -1.67 %. Without a discount the cost is 101.50 and the margin 15.42 %.
TEST(OpeningLineRules, MarginOnSaleRate) {
  struct Case {
    const char *rate, *disc, *excise, *s_rate1;
    // Tells an empty discount box in which the user is still typing from one left empty: the first
    // counts as 0, the second makes the line invalid.
    bool disc_typed;
    const char* label;
  };
  const Case cases[] = {
      {"100", "10", "1.50", "120", false, "23.75"},
      {"100", "10", "1.50", "90", false, "-1.67"},
      {"0", "10", "1.50", "120", false, "INVALID PARAMETER"},   // purchase rate 0
      {"0.00", "10", "0", "0.00", false, ""},                   // a line not begun: no rates yet
      {"100", "10", "1.50", "0", false, "INVALID PARAMETER"},   // sale rate 0
      {"100", "10", "", "120", false, "INVALID PARAMETER"},     // excise not a number
      {"1oo", "10", "0", "120", false, "INVALID PARAMETER"},    // rate not a number
      {"100", "", "1.50", "120", false, "INVALID PARAMETER"},   // discount empty ...
      {"100", "", "1.50", "120", true, "15.42"},                // ... while it is typed: no discount
      {"100", "10", "1.50", "120abc", false, "23.75"},          // sale rate read leniently
  };
  for (const auto& c : cases)
    EXPECT_EQ(margin_label({c.rate, c.disc, c.excise, c.s_rate1, c.disc_typed}), c.label)
        << c.rate << " " << c.disc << " " << c.excise << " " << c.s_rate1;
  // A label that is no figure is read as a margin of zero, not as an error.
  EXPECT_EQ(margin_value("INVALID PARAMETER"), Percent{});
  EXPECT_EQ(margin_value("-1.67"), p("-1.67"));
}

// An MRP with tax included is divided by 1 + VAT / 100: 105 / 1.05 = 100.00 and 100 / 1.04 =
// 96.15. Without inclusion it passes through unchanged, and text that is no number gives 0.00.
TEST(OpeningLineRules, MrpForTaxByRegime) {
  struct Case {
    const char *mrp_in, *vat;
    bool inclusive;
    int regime;
    // Empty where the regime does not know the rate, so there is no figure to show: 4 % works
    // under regimes 0 and 3 but not under 2, and 14 % under 3 but not under 2.
    std::optional<QString> mrp;
  };
  const Case cases[] = {
      {"105", "5", true, 0, "100.00"},   {"105", "5", false, 0, "105.00"}, {"100", "4", true, 0, "96.15"},
      {"100", "4", true, 3, "96.15"},    {"100", "4", true, 2, std::nullopt},
      {"113.5", "13.5", true, 1, "100.00"}, {"113.5", "13.5", true, 2, std::nullopt},
      {"114", "14", true, 3, "100.00"},  {"114", "14", true, 2, std::nullopt},
      {"112.5", "12.5", true, 2, "100.00"}, {"99", "7", true, 0, std::nullopt},
      {"10.5", "0", true, 2, "10.50"},   {"10.5", "0", true, 3, "10.50"},  {"abc", "5", false, 1, "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mrp_for_tax(c.mrp_in, c.inclusive, c.vat, c.regime), c.mrp)
        << c.mrp_in << " " << c.vat << " regime " << c.regime;
}

TEST(OpeningLineRules, SchemeOnSaleRate) {
  // The scheme is taken after the discount: 100 less 10 % is 90, 5 % of that is 4.50, and 4.50 on
  // a sale rate of 120 is 3.75 %.
  EXPECT_EQ(scheme_sale_percent("100", "10", "5", "120"), "3.75");
  // Sale rate 0: the amount per unit itself.
  EXPECT_EQ(scheme_sale_percent("100", "10", "5", "0"), "4.50");
  // Kept to four places with halves to even first: 0.00125 x 100 / 1 ...
  EXPECT_EQ(scheme_sale_percent("0.25", "0", "0.05", "1"), "0.01");
  // Empty boxes count as zero, and the zero sale rate must not lead to a division.
  EXPECT_EQ(scheme_sale_percent("", "", "", ""), "0.00");
}

TEST(OpeningLineRules, VatStepByRegimeAndKind) {
  struct Case {
    StockKind kind;
    int regime;
    // The two lists run in parallel: the rate in `to` is the step from the one at the same place
    // in `from`, so both need the same length.
    std::vector<const char*> from;
    std::vector<std::optional<QString>> to;
  };
  // An empty result means that the step leaves the rate as it is.
  const std::optional<QString> same;
  // Own stock goes round three rates that depend on the regime, such as 0, 4, 12.5 and back to 0
  // under regime 0. Under regime 3 the rates 0, 5 and 14 stay put, while 12.5 and 13.5 fall back
  // to 0. Agent stock goes round 0, 4 and 12.5 under both regimes tried.
  const Case cases[] = {
      {StockKind::Own, 0, {"0", "4.00", "12.50", "5", "13.5", "14"}, {"4.00", "12.50", "0.00", "12.50", "0.00", same}},
      {StockKind::Own, 1, {"0", "5.00", "13.50", "4"}, {"5.00", "13.50", "0.00", "13.50"}},
      {StockKind::Own, 2, {"0", "5.00", "12.50"}, {"5.00", "12.50", "0.00"}},
      {StockKind::Own, 3, {"0", "5", "14", "12.5", "13.5"}, {same, same, same, "0.00", "0.00"}},
      {StockKind::Agent, 1, {"0", "4", "12.5", "5", "13.5"}, {"4.00", "12.50", "0.00", same, same}},
      {StockKind::Agent, 3, {"0", "4", "12.5", "14"}, {"4.00", "12.50", "0.00", same}},
  };
  for (const auto& c : cases)
    for (std::size_t i = 0; i < c.from.size(); ++i)
      EXPECT_EQ(next_vat_rate(c.from[i], c.regime, c.kind), c.to[i])
          << (c.kind == StockKind::Own ? "own" : "agent") << " regime " << c.regime << " from " << c.from[i];
}

TEST(OpeningLineRules, AccountsByVatAndKind) {
  using A = BatchAccounts;
  // The pair is the tax account, then the sale account.
  EXPECT_EQ(batch_accounts(p("4"), StockKind::Own), (A{12, 2}));
  EXPECT_EQ(batch_accounts(p("5"), StockKind::Own), (A{12, 2}));
  EXPECT_EQ(batch_accounts(p("12.5"), StockKind::Own), (A{13, 3}));
  EXPECT_EQ(batch_accounts(p("13.5"), StockKind::Own), (A{13, 3}));
  EXPECT_EQ(batch_accounts(p("14"), StockKind::Own), (A{13, 3}));
  EXPECT_EQ(batch_accounts(p("0"), StockKind::Own), (A{std::nullopt, 4}));
  // A rate outside the table gives neither account; it is not treated like 0 %, which still has a
  // sale account.
  EXPECT_EQ(batch_accounts(p("7"), StockKind::Own), A{});
  EXPECT_EQ(batch_accounts(p("4"), StockKind::Agent), (A{12, 2}));
  EXPECT_EQ(batch_accounts(p("12.5"), StockKind::Agent), (A{13, 3}));
  EXPECT_EQ(batch_accounts(p("0"), StockKind::Agent), (A{std::nullopt, 4}));
  // These rates have accounts for own stock but none for an agent's.
  for (const char* other : {"5", "13.5", "14"}) EXPECT_EQ(batch_accounts(p(other), StockKind::Agent), A{}) << other;
}

// The types differ in what the tax is worked out on: the discounted rate (88) times the quantity
// (10) or the quantity with the free units (12), or the MRP of 150 times 10 or 12. That gives 880,
// 1056, 1500 and 1800.
TEST(OpeningLineRules, LineValuesByTaxType) {
  struct Case {
    int type;
    std::optional<Money> tax_col_on, tax;
    Money total;
  };
  const Case cases[] = {
      {1, m("880"), m("44"), m("939")},
      {2, m("1056"), m("52.80"), m("947.80")},
      {3, m("1500"), m("75"), m("970")},
      {4, m("1800"), m("90"), m("985")},
      {5, std::nullopt, std::nullopt, m("895")},  // no tax: sub total less discount
  };
  for (const auto& c : cases) {
    // Scheme and discount are added, not taken one after the other: 10 % + 2 % of 1000 is 120. For
    // type 1 the total is 1015 - 120 + 44 = 939.
    const LineCost cost = cost_opening_line({c.type, 10, 2, m("150"), m("100"), p("5"), m("1.5"), p("10"), p("2")});
    EXPECT_EQ(cost.basic, m("1000")) << c.type;
    EXPECT_EQ(cost.excise, m("15")) << c.type;
    EXPECT_EQ(cost.sub_total, m("1015")) << c.type;
    EXPECT_EQ(cost.discount, m("120")) << c.type;
    EXPECT_EQ(cost.tax_col_on, c.tax_col_on) << c.type;
    EXPECT_EQ(cost.tax, c.tax) << c.type;
    EXPECT_EQ(cost.total, c.total) << c.type;
  }
  // The net rate is rounded to the paisa before it is multiplied out:
  // 10.05 less 3 % is 9.7485, taxed as 9.75.
  const LineCost cost = cost_opening_line({1, 3, 0, {}, m("10.05"), p("10"), {}, p("3"), {}});
  // 3 x 9.75 = 29.25, where the unrounded rate would give 29.2455. The tax of 2.925 then goes up
  // to 2.93.
  EXPECT_EQ(cost.tax_col_on, m("29.25"));
  EXPECT_EQ(cost.tax, m("2.93"));
  EXPECT_EQ(tax_rate_description(2, p("5")), "5.00 % ON TRP AND P.QTY+P.FQTY");
  EXPECT_EQ(tax_rate_description(5, p("5")), "");
}

// A line that passes the checks under regime 0, so that a test can spoil one field and know which
// one caused the refusal. The MRP fits the rate: 105 / 1.05 = 100.
OpeningBatch good_batch() {
  OpeningBatch b;
  b.mcode = 7;
  b.vdate = QDate(2026, 4, 1);
  b.expiry = QDate(2028, 3, 1);
  b.batch = " B12 ";
  b.qty = 10;
  b.p_rate = m("100");
  b.s_rate1 = m("120");
  b.mrp = m("100");
  b.mrp_in = m("105");
  b.tax_rate = p("5");
  b.tax_type = 1;
  b.stk_status = 1;
  b.rack = 3;
  return b;
}

TEST(OpeningLineChecks, RefusalsInOrderWithTheirTexts) {
  using Change = std::function<void(OpeningBatch&)>;
  struct Case {
    const char* what;
    Change change;
    // The text, the box that gets the focus, and a third box name that may be empty or differ from
    // the second, as in the MRP-in cases.
    LineRefusal refusal;
  };
  const Case cases[] = {
      {"no date", [](OpeningBatch& b) { b.vdate = {}; }, {"INVALID DATE", "tex", ""}},
      {"no product", [](OpeningBatch& b) { b.mcode = 0; }, {"INVALID PRODUCT", "txt_product", "txt_product"}},
      {"empty batch", [](OpeningBatch& b) { b.batch = "  "; }, {"INVALID BATCH NO.", "txt_batch", "txt_batch"}},
      {"no expiry", [](OpeningBatch& b) { b.expiry = {}; }, {"INVALID EXPIRY.", "tex_exp", ""}},
      {"no quantity", [](OpeningBatch& b) { b.qty = 0; }, {"INVALID QUANTITY.", "txt_p_qty", ""}},
      {"a quantity too large for the file", [](OpeningBatch& b) { b.qty = 9'223'372'036'854'775'000; },
       {"INVALID DATA", "txt_p_qty", ""}},
      {"a rate too large for the file", [](OpeningBatch& b) { b.qty = 5, b.p_rate = m("900000000000000"); },
       {"INVALID DATA", "txt_p_rate", ""}},
      {"no mrp", [](OpeningBatch& b) { b.mrp = {}; }, {"INVALID MRP.", "txt_mrp", "txt_mrp"}},
      {"mrp above mrp-in", [](OpeningBatch& b) { b.mrp = m("10.5"), b.mrp_in = m("10"); },
       {"INVALID INCLUSIVE MRP.", "txt_mrp", "txt_mrp_in"}},
      {"no mrp-in", [](OpeningBatch& b) { b.mrp_in = {}; }, {"INVALID INCLUSIVE MRP.", "txt_mrp", "txt_mrp_in"}},
      {"no sale rate", [](OpeningBatch& b) { b.s_rate1 = {}; },
       {"INVALID SALE RATE.", "txt_s_rate1", "txt_s_rate1"}},
      {"no tax type", [](OpeningBatch& b) { b.tax_type = 0; }, {"INVALID SELECTION", "combo_inv_type", ""}},
      {"no stock type", [](OpeningBatch& b) { b.stk_status = 0; }, {"INVALID SELECTION", "combo_stock_type", ""}},
      {"no rack", [](OpeningBatch& b) { b.rack.reset(); }, {"INVALID SELECTION", "combo_rak", ""}},
  };
  // Regime 0 and a positive margin, neither of which causes a refusal of its own.
  const LineContext add{StockKind::Own, LineAction::Add, 0, "23.75"};
  // Shows first that the unchanged batch passes; otherwise the refusals below could come from
  // something the cases did not touch.
  EXPECT_FALSE(check_before_questions(good_batch(), add));
  for (const auto& c : cases) {
    OpeningBatch b = good_batch();
    c.change(b);
    EXPECT_EQ(check_before_questions(b, add), c.refusal) << c.what;
  }
  // Free quantity alone is a quantity; MRP equal to MRP-in is accepted.
  OpeningBatch free_only = good_batch();
  // Sets both limits at once: no sale quantity but one free unit, and 10 against 10 for the
  // prices.
  free_only.qty = 0, free_only.free = 1, free_only.mrp = m("10"), free_only.mrp_in = m("10");
  EXPECT_FALSE(check_before_questions(free_only, add));
}

TEST(OpeningLineChecks, AddAndModifyWordTheirWarningsEachTheirOwnWay) {
  OpeningBatch b = good_batch();
  // The margin comes in with the context as a label and is not worked out from the batch, so a
  // loss can be tried on an otherwise good line.
  LineContext add{StockKind::Own, LineAction::Add, 0, "-1.67"};
  LineContext modify{StockKind::Own, LineAction::Modify, 0, "-1.67"};
  EXPECT_EQ(check_before_questions(b, add),
            (LineRefusal{"WARING : NEGETIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.", "txt_p_rate", ""}));
  EXPECT_EQ(check_before_questions(b, modify),
            (LineRefusal{"WARNING : NEGATIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.", "txt_p_rate", ""}));

  // A positive margin gets past the refusal, so the questions can be reached.
  add.margin_label = modify.margin_label = "20.00";
  // Both figures differ from the line, 23.75 against a margin of 20.00 and 12.5 % against 5 %, so
  // two questions are due, the margin first.
  const LastPurchase last{p("23.75"), p("12.5")};
  const auto asked_add = questions(b, add, last);
  ASSERT_EQ(asked_add.size(), 2u);
  EXPECT_EQ(asked_add[0].title, "Pelm WARING");
  EXPECT_EQ(asked_add[0].text, "WARING : VARIATIONS IN PROFIT MARGINS.PROCEED? PRESENT MARGINE 20.00 % ");
  EXPECT_EQ(asked_add[0].focus_on_no, "txt_p_rate");
  EXPECT_EQ(asked_add[1].title, " Pelm INCOSISTENT DATA");
  EXPECT_EQ(asked_add[1].text, "EARILER TAX RATE AND PRESENT TAX RATE DIFFERS. PROCEED?");
  EXPECT_TRUE(asked_add[1].stop_icon);
  const auto asked_modify = questions(b, modify, last);
  ASSERT_EQ(asked_modify.size(), 2u);
  EXPECT_EQ(asked_modify[0].title, "Pelm WARNING");
  EXPECT_EQ(asked_modify[0].text, "WANRING : DIFFERENCE IN PROFIT MARGINS. PRESENT MARGINE 20.00 PROCEED?");
  // After a No on the margin, MODIFY names no box, where ADD goes back to the purchase rate. On
  // the tax rate it is MODIFY that names its box.
  EXPECT_EQ(asked_modify[0].focus_on_no, "");
  EXPECT_EQ(asked_modify[1].title, " Pelm : INCOSISTENT DATA");
  EXPECT_EQ(asked_modify[1].text, "DIFFERENCE IN PREVIOUS AND PRESENT TAX RATES. PROCEED?");
  EXPECT_EQ(asked_modify[1].focus_on_no, "txt_tax_rate");
  // Nothing asked without history, or when margin and VAT agree with it.
  EXPECT_TRUE(questions(b, add, std::nullopt).empty());
  add.margin_label = "23.75";
  // Margin and VAT now both equal the last purchase.
  EXPECT_TRUE(questions(b, add, LastPurchase{p("23.75"), p("5")}).empty());
}

TEST(OpeningLineChecks, RegimeThreeRatesAndTheAgentStockType) {
  OpeningBatch b = good_batch();
  // Regime 3 does not accept 12.5 % for own stock, while regime 0 does, as the third check shows.
  b.tax_rate = p("12.5");
  const LineRefusal bad_rate{"INVALID TAX RATE", "txt_tax_rate", "txt_tax_rate"};
  EXPECT_EQ(check_before_questions(b, {StockKind::Own, LineAction::Add, 3, "1.00"}), bad_rate);
  EXPECT_EQ(check_before_questions(b, {StockKind::Own, LineAction::Modify, 3, "1.00"}), bad_rate);
  EXPECT_FALSE(check_before_questions(b, {StockKind::Own, LineAction::Add, 0, "1.00"}));
  // The agent window takes any rate, but only its own two stock types, and
  // refuses the others without a message.
  const LineContext agent{StockKind::Agent, LineAction::Add, 3, "1.00"};
  // good_batch() has stock type 1, which belongs to own stock; the refusal has an empty text but
  // still names the box.
  EXPECT_EQ(check_before_questions(b, agent), (LineRefusal{"", "combo_stock_type", ""}));
  b.stk_status = kAgentSalable;
  EXPECT_FALSE(check_before_questions(b, agent));
  // MODIFY checks the line only after the questions, and the date too.
  b.vdate = {};
  const LineContext modify{StockKind::Agent, LineAction::Modify, 3, "1.00"};
  EXPECT_FALSE(check_before_questions(b, modify));
  // The same missing date stops an ADD before the questions; for MODIFY both checks must be
  // called, or it would go unnoticed.
  EXPECT_EQ(check_after_questions(b, modify), (LineRefusal{"INVALID DATE", "tex", ""}));
}

}  // namespace
}  // namespace pelm::opening_stock
