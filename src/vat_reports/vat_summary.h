// The VAT summary (covering sheet) of a period: sales by VAT class split into
// cash and credit bills with their discounts, MRP values and output VAT,
// inter-state sales and central sales tax, sales returns, purchases and
// purchase returns by class with their VAT, and the first and last cash and
// credit bill numbers. Each figure is named by the formula of the report
// file `vat_summary` that prints it. The accounts-book summary sums the
// accounted postings and bills only; the summary "with unaccounted" sums both
// books.
#pragma once

#include <QDate>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "platform/money/money.h"

namespace pelm::vat_reports {

struct VatSummary {
  std::vector<std::pair<std::string, Money>> figures;  // formula name, value; in the sheet's order
  long long ca_start_no = 0, ca_end_no = 0;           // own cash bills of the period (0 and 0 without any)
  long long cr_start_no = 0, cr_end_no = 0;           // own credit bills

  Money figure(const std::string& name) const;  // throws std::out_of_range for a name it does not hold
};

// `agent`: the agent trade's summary (ca_sale 1 throughout; its sales on
// 28, 29, 30, discounts on 31, 32, 33), with the agent bills' numbers.
VatSummary compute_vat_summary(pqxx::transaction_base& tx, const QDate& from, const QDate& to,
                               bool with_unaccounted, bool agent = false);

}  // namespace pelm::vat_reports
