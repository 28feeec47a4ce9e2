// Checks of the stock documents' operations; see document_checks.h.
#include "document/document_checks.h"

namespace pelm::document {

// In paise: 999,999,999,999,999 / 100 = 9,999,999,999,999.99.
Money largest_amount() { return Money::from_paise(999'999'999'999'999); }

void require_storable(std::initializer_list<Money> amounts) {
  const Money largest = largest_amount();
  for (const Money& m : amounts)
    if (m > largest || m < -largest) throw MoneyOverflow();
}

FinancialYear year_of(const pqxx::field& dt1, const pqxx::field& dt2) {
  // A null column becomes an invalid QDate, and holds() then accepts every valid date.
  const auto day = [](const pqxx::field& f) {
    return f.is_null() ? QDate() : QDate::fromString(QString::fromStdString(f.as<std::string>()), Qt::ISODate);
  };
  return {day(dt1), day(dt2)};
}

FinancialYear financial_year(pqxx::transaction_base& tx) {
  // exec1 throws unless exactly one row comes back, so an empty `super` is an error, not a file
  // without a year.
  const auto r = tx.exec1("select dt1, dt2 from super limit 1");
  return year_of(r[0], r[1]);
}

bool inside_financial_year(pqxx::transaction_base& tx, const QDate& date) {
  return financial_year(tx).holds(date);
}

}  // namespace pelm::document
