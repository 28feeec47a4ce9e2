// Makes the master windows known to the main window by their names. Called
// once at start, before the main window opens; the windows then use the
// logged-on user's connection.
#pragma once

namespace pelm::masters {

// rak rak_mod city city_mod area area_mod cre_pack mod_pak cat cat_mod
// mod_cat manf manf_mod man_grp
void register_windows();

// Each area registers its own windows; register_windows() calls them all.
void register_products_windows();
void register_accounts_windows();
void register_salesforce_windows();

}  // namespace pelm::masters
