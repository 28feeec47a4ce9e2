// The windows of racks, cities, areas, packings and product categories:
// their controls, texts and departures from the common pattern.
#include "masters/simple_master_windows.h"
#include "masters/simple_masters.h"

namespace pelm::masters {

// Gives the small masters' add and modify windows their control names, captions, help texts and
// switches. Each function returns a configuration by value, whose master points to a static
// declaration, so the pointer stays valid for the life of the window. What is left out keeps the
// default of AddWindowConfig or ModifyWindowConfig, and the named members must follow the order of
// that struct. List headings and widths pair up by position; widths are in twips, 1440 to the
// inch, so 5145 is about 3.6 inches.
AddWindowConfig rak_config() {
  return {
      .object_name = "rak",
      .caption = "Rack - Addnew",
      .master = &rack_master(),
      .name = {"Text1", "Rack ID", "Type Rack ID. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255},
      .hold_empty_name = true,
      .list_title = "Similar Rack ID",
      .list_headings = {"Rack ID"},
      .list_widths = {5145},
  };
}

// With QuestionFirst the user confirms before references are looked at. SAVE without a choice does
// nothing, as save_without_choice is unset, and a deleted rack is taken out of the list without
// rereading it.
ModifyWindowConfig rak_mod_config() {
  return {
      .object_name = "rak_mod",
      .caption = "Rack - Modify",
      .master = &rack_master(),
      .list_help = "Select Rack ID to be modified. Use F4 to Open / Close list.",
      .list_hold_text = "INVALID DATA",
      .name = {"Text1", "Rack ID", "Type name of Rak ID. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type anything to be noted about the rack. Max Len - 255", 255},
      .hold_empty_name_exactly = true,
      .name_hold_text = "INVALID DATA",
      .not_traced_text = "DETAILS OF THIS RACK CANNOT BE TRACED.",
      .delete_order = DeleteOrder::QuestionFirst,
      .question = "THIS RACK ID WILL BE PERMANENTLY DELETED. PROCEED  ?",
  };
}

// keep_extra_after_save makes save skip the clearing of the STD Code box, so cities sharing a code
// can be typed one after another.
AddWindowConfig city_config() {
  return {
      .object_name = "city",
      .caption = "City - Addnew",
      .master = &city_master(),
      .name = {"Text1", "City", "Type city name. Max Len - 50", 50},
      .extra = {"Text3", "STD Code", "", 50},
      .notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255},
      .hold_empty_name = true,
      .keep_extra_after_save = true,
      .list_title = "Similar Cities",
      .list_headings = {"City"},
      .list_widths = {5145},
  };
}

// Saving still rereads the list, as refill_after_save keeps its default of true. After a deletion
// the STD code stays in its box, because clear_extra_after_delete is left false.
ModifyWindowConfig city_mod_config() {
  return {
      .object_name = "city_mod",
      .caption = "City - Modify",
      .master = &city_master(),
      .list_help = "Select city to be modified. Use F4 to Open / Close list.",
      .list_hold_text = " INVALID SELECTION",
      .name = {"Text1", "City", "Type name of city. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "", 255},
      .extra = {"Text3", "STD Code", "", 50},
      .refill_on_activate = false,  // filled once, when opened
      .not_traced_text = "DETAILS OF THIS CITY CANNOT BE TRACED.",
      .question = "THIS CITY WILL BE PERMANENTLY DELETED. PROCEED  ?",
  };
}

// hold_empty_name is left off, so the focus may leave an empty name, unlike in the rack, city and
// packing add windows. The two columns take 2500 + 2000 = 4500 twips together.
AddWindowConfig area_config() {
  return {
      .object_name = "area",
      .caption = "Area - Addnew",
      .master = &area_master(),
      .help_line = "Label2",
      .name = {"Text1", "Area", "Type area name. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type in anything to be noted.  Max Len - 255", 255},
      .list_title = "Similar Areas",
      .list_headings = {"Area", "Tag"},
      .list_widths = {2500, 2000},
  };
}

// No list_hold_text is given, so SAVE can be reached with nothing chosen; save_without_choice
// answers that case and names Field::List, the selection list. DELETE without a choice stays
// silent.
ModifyWindowConfig area_mod_config() {
  return {
      .object_name = "area_mod",
      .caption = "Area - Modify",
      .master = &area_master(),
      .list_help = "Select area to be modified. Use F4 to Open / Close list.",
      .name = {"Text1", "Area", "Type name of area. Max Len - 50", 50},
      .notes = {"Text2", "Notes", "Type anything to be noted about the area. Max Len - 255", 255},
      .not_traced_text = "DETAILS OF THIS AREA CANNOT BE TRACED.",
      .save_without_choice =
          Refusal{"Pelm : INVALID SELECTION", "INVALID SELECTION", Severity::Information, Field::List},
      .question = "THIS AREA WILL BE PERMANENTLY DELETED. PROCEED  ?",
      .clear_extra_after_delete = true,
  };
}

// The one add window with a key filter on the window as well as on its boxes. Notes are put in
// proper case while typed.
AddWindowConfig cre_pack_config() {
  return {
      .object_name = "cre_pack",
      .caption = "Packing - Add New",
      .master = &packing_master(),
      .window_filter = KeyFilter::Add,
      .name = {"Text1", "Packing", "Type name Style of Packing. Max Len - 50.", 50, KeyFilter::Field},
      .notes = {"Text2", "Notes", "Type Notes. Max Len -255.", 255, KeyFilter::Field},
      .save_help = "Press 'Enter' or 'Space' to SAVE.",
      .hold_empty_name = true,
      .proper_case_notes = true,
      .list_name = "G1",
      .list_title = "Similar Packing",
      .list_headings = {"Packing", "Tag"},
      .list_widths = {1800, 2900},
      .list_sorts_on_click = true,
  };
}

// Filling also loads the first packing into the boxes. Answering No refills as well, which goes
// back to the first entry and drops unsaved text. Deleting the last remaining packing leaves the
// refill with an empty list, and NOTHING TO MODIFY is shown.
ModifyWindowConfig mod_pak_config() {
  return {
      .object_name = "mod_pak",
      .caption = "Packing - Modify",
      .master = &packing_master(),
      .help_line = "Label2",
      .window_filter = KeyFilter::Modify,
      .list_label = "Select ( &5 )",
      .list_help = "Select name of Packing style to be modified. Use F4 to Open / Close list.",
      .list_hold_text = "INVALID DATA",
      .list_keeps_help = true,
      .name = {"Text1(0)", "Name", "Type name of the Packing Style. Max Len - 50.", 50, KeyFilter::Field},
      .notes = {"Text1(3)", "Notes",
                "Type any other information to be noted along with this Packing Style. Max Len - 255.", 255,
                KeyFilter::Field},
      .save_help = "Press Enter / Space Bar to SAVE.",
      .save_keeps_help = true,
      .delete_name = "Command4",
      .delete_caption = "  &DELETE",
      .choose_first_on_fill = true,
      .nothing_text = "NOTHING TO MODIFY",
      .nothing_title = "Pelm : DATA NOT FOUND",
      .not_traced_text = "DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone(),
      .question = "DELETE THIS PACKING STYLE ?",
      .question_title = "Pelm : CONFIRMATION",
      .refill_after_no = true,
      .refill_after_delete = true,
  };
}

// After a save the focus rests on SAVE while the name box is empty; hold_empty_name has to stay
// off for that, since it keeps the focus in an empty name box.
AddWindowConfig cat_config() {
  return {
      .object_name = "cat",
      .caption = "Product Category - Addnew",
      .master = &product_category_master(),
      .help_line = "Label2",
      .initial_help = "One Line Help",
      .name = {"Text1", "Name", "Type Product Category name. Max Len - 50", 50, KeyFilter::ApostropheToBackquote},
      .notes = {"Text2", "Notes", "Type in anything to be noted about this Product Category.  Max Len - 255", 255},
      .focus_save_after_save = true,
      .list_title = "Similar Categories",
      .list_headings = {"Category"},
      .list_widths = {5145},
  };
}

// Deleting does reread the list, unlike saving, so a category renamed earlier then shows its new
// name. The name box uses the same key filter as in cat_config; keep the two alike so that names
// are typed the same way.
ModifyWindowConfig cat_mod_config() {
  return {
      .object_name = "cat_mod",
      .caption = "Product Category - Modify",
      .master = &product_category_master(),
      .initial_help = "One Line Help",
      .list_help = "Select name of Product Category to be modified. Use F4 to Open / Close list.",
      .list_hold_text = "INVALID SELECTION",
      .name = {"Text1", "Name", "Type name of Product Category. Max Len - 50", 50, KeyFilter::ApostropheToBackquote},
      .notes = {"Text2", "Notes", "Type anything to be noted about the Product Category. Max Len - 255", 255},
      .hold_empty_name_exactly = true,
      .name_hold_text = "INVALID NAME",
      .delete_help = "Press Enter / Space Bar to DELETE teb selected Medicine.",
      .not_traced_text = "DETAILS OF THIS CATEGORY COULD NOT BE FOUND",
      .refill_after_save = false,  // a renamed category keeps its old name in the list until reactivated
      .question = "THIS PRODUCT CATEGORY WILL BE PERMANENTLY DELETED. PROCEED  ?",
      .question_icon = false,
      .refill_after_delete = true,
  };
}

}  // namespace pelm::masters
