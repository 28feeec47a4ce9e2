// The product lists: which report, record selection and heading each
// format of the listing window prints.
#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <string>

namespace pelm::masters {

enum class ProductListFormat { Alphabetical, ByManufacturer, ByCategory, Discontinued, CreatedOnOrAfter, ByTaxRate, CommonCode };

struct ProductListRequest {
  std::string report;     // in mas_rpts, without the laser suffix
  std::string selection;  // empty: every row
  QString heading;        // hd1, without quotes
};

// `typed_date` is the date as the user typed it (for the heading).
ProductListRequest product_list_request(ProductListFormat format, const QDate& from = {}, const QString& typed_date = {});

}  // namespace pelm::masters
