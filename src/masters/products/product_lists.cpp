// The product lists; see product_lists.h.
#include "masters/products/product_lists.h"

namespace pelm::masters {

// Turns a listing format into the report name, record selection and heading to print, without
// touching the database or keeping state. Only CreatedOnOrAfter uses the two date arguments: the
// selection is built from `from` and the heading from `typed_date`, so the caller must pass the
// same day in both.
ProductListRequest product_list_request(ProductListFormat format, const QDate& from, const QString& typed_date) {
  switch (format) {
    case ProductListFormat::Alphabetical:
      return {"prod_list", "{medicines.discontinue}=0", "Alphabetical List Of Products."};
    case ProductListFormat::ByManufacturer:
      return {"prod_list_man", "{medicines.discontinue}=0", "Manufacturerwise List of Products."};
    case ProductListFormat::ByCategory:
      return {"prod_list_cat", "{medicines.discontinue}=0", "Categorywise List of Products."};
    case ProductListFormat::Discontinued:
      return {"prod_list", "{medicines.discontinue}=1", "List Of Discontinued Products."};
    // "yyyy,M,d" writes no leading zeros: 5 March 2024 gives "date(2024,3,5)". An invalid date
    // would give "date()".
    case ProductListFormat::CreatedOnOrAfter:
      return {"prod_list_dtwise",
              "{medicines.item_cre} >= date(" + from.toString("yyyy,M,d").toStdString() + ")",
              "List of Products Added ON / AFTER " + typed_date + "."};
    case ProductListFormat::ByTaxRate:
      return {"prod_list_tax", "", "List Of Products WRT Tax Rate."};
    case ProductListFormat::CommonCode:
      return {"prod_list_com", "{medicines.discontinue}=0", "List Of Products WRT Common Code."};
  }
  return {};
}

}  // namespace pelm::masters
