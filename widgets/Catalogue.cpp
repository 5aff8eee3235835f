#include "widgets/Catalogue.h"

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"

const std::vector<const TClassInfo*>& WidgetClasses() { return StartUpClasses(); }

void RegisterWidgetClasses() { RegisterClasses(WidgetClasses()); }
