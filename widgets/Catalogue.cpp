/*
 * Listing and registration both read StartUpClasses(), so the catalogue keeps no second list.
 */
#include "widgets/Catalogue.h"

#include "toolkit/ClassInfos.h"
#include "toolkit/ClassRegistry.h"

const std::vector<const TClassInfo*>& WidgetClasses() { return StartUpClasses(); }

void RegisterWidgetClasses() { RegisterClasses(WidgetClasses()); }
