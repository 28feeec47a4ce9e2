// The checks and questions of ADD and MODIFY on a purchase line: their
// order, the control each names and the exact texts, the agent window's
// differences, and what MODIFY leaves until after its questions.
#include <gtest/gtest.h>

#include "purchase/purchase_line_checks.h"

namespace pelm::purchase {
namespace {

Money m(const char* s) { return Money::parse(s).value(); }
Percent p(const char* s) { return Percent::parse(s).value(); }

// A line every check passes, in the own window at VAT regime 1.
LineDraft good_line() {
  LineDraft d;
  d.line.mcode = 7;
  d.line.batch = "B7";
  d.line.expiry = QDate(2029, 6, 1);
  d.line.qty = 10;
  d.line.rate = m("100");
  d.line.mrp = m("150");
  d.line.mrp_in = m("157.50");
  d.line.s_rate1 = m("120");
  d.line.tax_rate = p("5");
  d.supplier_chosen = d.bill_date_valid = d.ip_date_valid = true;
  d.inv_type_chosen = d.stock_type_chosen = d.rack_chosen = true;
  d.stock_type_index = 0;
  d.margin_label = "16.67";
  return d;
}

TEST(PurchaseLineChecksTest, AddRefusesTheFirstFaultWithItsTextAndControl) {
  struct Case {
    const char* what;
    void (*spoil)(LineDraft&);
    PurchaseRefusal expected;
  };
  const Case cases[] = {
      {"no supplier", [](LineDraft& d) { d.supplier_chosen = false; d.line.batch.clear(); },
       {"INVALID CUSTOMER NAME", "combo_accounts", ""}},
      {"no bill date", [](LineDraft& d) { d.bill_date_valid = false; }, {"INVALID DATE", "tex1", ""}},
      {"no I/P date", [](LineDraft& d) { d.ip_date_valid = false; }, {"INVALID DATE", "tex", ""}},
      {"no product", [](LineDraft& d) { d.line.mcode = 0; }, {"INVALID PRODUCT", "txt_product", "txt_product"}},
      {"no batch", [](LineDraft& d) { d.line.batch.clear(); }, {"INVALID BATCH NO.", "txt_batch", "txt_batch"}},
      {"no expiry", [](LineDraft& d) { d.line.expiry = {}; }, {"INVALID EXPIRY.", "tex_exp", ""}},
      {"no quantity", [](LineDraft& d) { d.line.qty = 0; }, {"INVALID QUANTITY.", "txt_p_qty", ""}},
      {"quantity too large", [](LineDraft& d) { d.line.qty = 10'000'000'000; }, {"INVALID DATA", "txt_p_qty", ""}},
      {"no MRP", [](LineDraft& d) { d.line.mrp = Money(); }, {"INVALID MRP.", "txt_mrp", "txt_mrp"}},
      {"MRP above MRP IN", [](LineDraft& d) { d.line.mrp = m("160"); },
       {"INVALID INCLUSIVE MRP.", "txt_mrp", "txt_mrp_in"}},
      {"no sale rate", [](LineDraft& d) { d.line.s_rate1 = Money(); },
       {"INVALID SALE RATE.", "txt_s_rate1", "txt_s_rate1"}},
      // A negative second rate was stored on the lot, a negative first one only asked about.
      {"a sale rate below 0", [](LineDraft& d) { d.line.s_rate1 = m("-120"); },
       {"INVALID DATA", "txt_s_rate1", "txt_s_rate1"}},
      {"a second rate below 0", [](LineDraft& d) { d.line.s_rate2 = m("-1"); },
       {"INVALID DATA", "txt_s_rate2", "txt_s_rate2"}},
      {"no tax type", [](LineDraft& d) { d.inv_type_chosen = false; }, {"INVALID SELECTION", "combo_inv_type", ""}},
      {"no rack", [](LineDraft& d) { d.rack_chosen = false; }, {"INVALID SELECTION", "combo_rak", ""}},
      // A rate regime 1 lacks was refused without a word, an earlier message standing.
      {"a rate regime 1 lacks", [](LineDraft& d) { d.line.tax_rate = p("12.5"); },
       {"INVALID TAX RATE", "txt_tax_rate", "txt_tax_rate"}},
  };
  for (const Case& c : cases) {
    LineDraft d = good_line();
    c.spoil(d);
    const auto r = check_before_questions(d, PurchaseKind::Own, 1);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(*r, c.expected) << c.what << ": " << r->text.toStdString() << " at " << r->focus.toStdString();
  }
  EXPECT_FALSE(check_before_questions(good_line(), PurchaseKind::Own, 1));
  // Regime 3 knows 0, 5 and 14 only, and says so before the line's checks.
  LineDraft d = good_line();
  d.line.tax_rate = p("12.5");
  d.line.batch.clear();
  EXPECT_EQ(check_before_questions(d, PurchaseKind::Own, 3),
            (PurchaseRefusal{"INVALID TAX RATE", "txt_tax_rate", "txt_tax_rate"}));
  // The agent window tests no regime's rates.
  d = good_line();
  d.line.tax_rate = p("12.5");
  d.stock_type_index = 12;
  EXPECT_FALSE(check_before_questions(d, PurchaseKind::Agent, 1));
}

TEST(PurchaseLineChecksTest, ModifyChecksTheLineOnlyAfterItsQuestions) {
  LineDraft d = good_line();
  d.adding = false;
  d.supplier_chosen = false;  // MODIFY does not look at the header
  d.line.batch.clear();
  EXPECT_FALSE(check_before_questions(d, PurchaseKind::Own, 1));
  EXPECT_EQ(check_after_questions(d, PurchaseKind::Own, 1),
            (PurchaseRefusal{"INVALID BATCH NO.", "txt_batch", "txt_batch"}));
  d.adding = true;
  d.supplier_chosen = true;
  EXPECT_FALSE(check_after_questions(d, PurchaseKind::Own, 1));
}

TEST(PurchaseLineChecksTest, TheAgentWindowRefusesOwnStockTypesAndNegativeMargins) {
  LineDraft d = good_line();
  d.stock_type_index = 11;
  EXPECT_EQ(check_before_questions(d, PurchaseKind::Agent, 1),
            (PurchaseRefusal{"INVALID SELECTION", "combo_stock_type", ""}));
  d.stock_type_index = 12;
  d.margin_label = "-5.56";
  EXPECT_EQ(check_before_questions(d, PurchaseKind::Agent, 1)->text,
            "WARING : NEGETIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.");
  d.adding = false;
  EXPECT_EQ(check_before_questions(d, PurchaseKind::Agent, 1)->text,
            "WARNING : NEGATIVE PROFIT MARGINS. PRODUCT WILL NOT BE ACCEPTED.");
  EXPECT_TRUE(line_questions(d, PurchaseKind::Agent, std::nullopt).empty());
}

TEST(PurchaseLineChecksTest, TheQuestionsCompareWithTheLatestPurchase) {
  LineDraft d = good_line();
  // No earlier purchase, a positive margin: nothing is asked.
  EXPECT_TRUE(line_questions(d, PurchaseKind::Own, std::nullopt).empty());
  // A negative margin is asked about; a caption that is no number reads 0.
  d.margin_label = "-5.56";
  auto asked = line_questions(d, PurchaseKind::Own, std::nullopt);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "NEGATIVE PROFIT MARGINS. PROCEED?");
  EXPECT_EQ(asked[0].icon, QuestionIcon::None);
  EXPECT_EQ(asked[0].focus_on_no, "txt_p_rate");
  d.margin_label = "INVALID PARAMETER";
  EXPECT_TRUE(line_questions(d, PurchaseKind::Own, std::nullopt).empty());
  EXPECT_TRUE(line_questions(d, PurchaseKind::Own, EarlierPurchase{Percent(), p("5")}).empty());

  // The margin and the rate differ from the latest purchase.
  d.margin_label = "16.67";
  asked = line_questions(d, PurchaseKind::Own, EarlierPurchase{p("20.83"), p("12.5")});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].title, "Pelm WARING");
  EXPECT_EQ(asked[0].text, "WARING : VARIATIONS IN PROFIT MARGINS.PROCEED? PRESENT MARGINE 16.67 % ");
  EXPECT_EQ(asked[1].title, " Pelm INCOSISTENT DATA");
  EXPECT_EQ(asked[1].text, "EARILER TAX RATE AND PRESENT TAX RATE DIFFERS. PROCEED?");
  EXPECT_EQ(asked[1].icon, QuestionIcon::Critical);
  EXPECT_EQ(asked[1].focus_on_no, "txt_tax_rate");
  d.adding = false;
  asked = line_questions(d, PurchaseKind::Own, EarlierPurchase{p("20.83"), p("12.5")});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "WANRING : DIFFERENCE IN PROFIT MARGINS. PRESENT MARGINE 16.67 PROCEED?");
  EXPECT_TRUE(asked[0].focus_on_no.isEmpty());
  EXPECT_EQ(asked[1].title, " Pelm : INCOSISTENT DATA");
  // The same margin to the paisa and the same rate: nothing is asked.
  EXPECT_TRUE(line_questions(d, PurchaseKind::Own, EarlierPurchase{p("16.67"), p("5")}).empty());
}

}  // namespace
}  // namespace pelm::purchase
