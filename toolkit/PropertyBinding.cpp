// Placeholder until the controls bind their properties: no access, no constructors.
#include "toolkit/PropertyBinding.h"

void BindPropertyAccess(std::string_view, TPropInfo&) {}
TComponentFactory ControlFactory(std::string_view) { return {}; }
