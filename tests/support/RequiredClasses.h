#pragma once
// The classes the server must offer, written down once for all the tests: the
// widget classes in the order the main window registers them at start-up,
// and the entries the class registry then holds, in the order of its walk
// (each class followed by those of its ancestors not yet known). Every other
// test takes its classes from the catalogue itself, so that a class added
// there is tested with the others.
#include <string>
#include <vector>

namespace required {

inline const std::vector<std::string> kWidgetClasses{
    "TScrollBar", "TGroupBox", "TComboBox",  "TListBox",   "TEdit",        "TMemo",
    "TStaticText", "TButton",  "TCheckBox", "TToggleBox", "TRadioButton", "TLabel"};

inline const std::vector<std::string> kRegistryEntries{
    "TScrollBar",        "TCustomScrollBar", "TWinControl",   "TControl",       "TLCLComponent",   "TComponent",
    "TPersistent",       "TGroupBox",        "TCustomGroupBox", "TComboBox",    "TCustomComboBox", "TListBox",
    "TCustomListBox",    "TEdit",            "TCustomEdit",   "TMemo",          "TCustomMemo",     "TStaticText",
    "TCustomStaticText", "TButton",          "TCustomButton", "TButtonControl", "TCheckBox",       "TCustomCheckBox",
    "TToggleBox",        "TRadioButton",     "TLabel",        "TCustomLabel",   "TGraphicControl"};

}  // namespace required
