# Sources built on their own in a unity build (CMakeLists.txt, PELM_UNITY):
# each keeps, in its anonymous namespace, a helper of the same name as one
# of another source of its library or test program (`failed`, `text_of`,
# `kRightsItem`, `vat`, `m` ...), which one batch cannot hold twice, or names
# a namespace (`test::`) that another source's header makes mean another.
# Listed as <folder of the library> <source below src/>, then the tests as
# <folder of the test program> <source below tests/>.
set(PELM_UNITY_APART
    account_reports account_reports/interest_window.cpp
    account_reports/ledgers account_reports/ledgers/cash_book_window.cpp
    account_reports account_reports/trading_account.cpp
    core core/settings/month_lock.cpp
    core core/settings/narrations.cpp
    core core/settings/start_numbers.cpp
    credit_notes credit_notes/credit_note_window_panel.cpp
    credit_notes credit_notes/credit_note_window_pick.cpp
    debit_notes debit_notes/debit_saving.cpp
    maintenance maintenance/duplicate_ops.cpp
    maintenance maintenance/ser_calls_ops.cpp
    maintenance maintenance/year_carry.cpp
    opening_stock opening_stock/opening_window_grid.cpp
    opening_stock opening_stock/opening_window_pick.cpp
    purchase purchase/aiocd_import_window.cpp
    purchase purchase/purchase_returns.cpp
    purchase purchase/purchase_window_heads.cpp
    purchase purchase/purchase_window_pick.cpp
    purchase purchase/purchase_window_reopen.cpp
    purchase purchase/purchase_window_returns.cpp
    purchase purchase/purchase_window_summary.cpp
    sale_invoice sale_invoice/side_grid_width.cpp
    stock_in stock_in/batch_accounts.cpp
    stock_reports stock_reports/doc_sales.cpp
    stock_reports stock_reports/doc_windows.cpp
    stock_reports stock_reports/grid_sales.cpp
    stock_reports stock_reports/grid_windows.cpp
    stock_reports stock_reports/ims_files.cpp
    stock_reports stock_reports/min_stock_window.cpp
    stock_reports stock_reports/order_window.cpp
    stock_reports stock_reports/sales_reports.cpp
    stock_reports stock_reports/sales_windows.cpp)
set(PELM_UNITY_APART_TESTS
    account_reports account_reports/statements_test.cpp
    account_reports account_reports/turnover_test.cpp
    account_reports account_reports/year_end_test.cpp
    account_reports/ledgers account_reports/ledgers/bill_statement_test.cpp
    account_reports/ledgers account_reports/ledgers/cash_book_test.cpp
    account_reports/ledgers account_reports/ledgers/ledger_pages_test.cpp
    account_reports/ledgers account_reports/ledgers/opening_bills_test.cpp
    debit_notes debit_notes/debit_fill_test.cpp
    debit_notes debit_notes/debit_saving_test.cpp
    delivery_notes delivery_notes/note_tools_window_test.cpp
    opening_stock opening_stock/opening_batches_test.cpp
    posting posting/open_items_test.cpp
    purchase purchase/purchase_line_checks_test.cpp
    purchase purchase/purchase_print_test.cpp
    purchase purchase/purchase_reopen_test.cpp
    purchase purchase/purchase_saving_test.cpp
    purchase purchase/purchase_summary_test.cpp
    sale_invoice sale_invoice/invoice_credits_test.cpp
    sale_invoice sale_invoice/invoice_kinds_test.cpp
    sale_invoice sale_invoice/invoice_reopen_test.cpp
    sale_invoice sale_invoice/invoice_saving_test.cpp)
foreach(tree src tests)
  if(tree STREQUAL "src")
    set(apart ${PELM_UNITY_APART})
  else()
    set(apart ${PELM_UNITY_APART_TESTS})
  endif()
  while(apart)
    list(POP_FRONT apart folder source)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${tree}/${source} DIRECTORY ${CMAKE_SOURCE_DIR}/${tree}/${folder}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endwhile()
endforeach()
